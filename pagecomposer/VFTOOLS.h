// The tools that act on the map a view frame shows rather than on the frame: zoom the map to
// a dragged band (40), pick a map point as the frame's corner, centre or grid origin (41 to
// 43), drag the map (44) and set the frame's mask to a dragged band (45). Each acts on the
// view frame under its press; over no frame it does nothing and shows the no-frame cursor.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "pagecomposer/PCLINK.h"
#include "pagecomposer/PCTOOL.h"
#include "platform/gdi/gdi.h"

namespace pagecomposer {

class clsViewFrameGraphic;

// Tool identifiers.
inline constexpr std::int32_t toolVFZoomMarquee = 40, toolVFPickupOrg = 41, toolVFPickupCentre = 42;
inline constexpr std::int32_t toolVFPickupGrid = 43, toolVFDragScroll = 44, toolVFMaskMarquee = 45;

class clsViewFrameTool : public clsTool {
public:
    clsViewFrameTool(clsPlotView* view, int cursor);
    ~clsViewFrameTool() override;

    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnSetCursor(std::int32_t x, std::int32_t y) override;

    // The topmost graphic under the pick square when it is a view frame whose extent holds
    // the point; otherwise none.
    clsViewFrameGraphic* FindFrameAt(std::int32_t x, std::int32_t y) const;
    // The map point under a device point in the target, wherever it lies; false without a
    // target, without a centre or at a scale of 0 or less.
    bool TargetMapPoint(const clsDPoint& device, clsDPoint* out) const;
    // The frame under the press of the action under way (none once it is gone).
    clsViewFrameGraphic* GetTarget() const { return m_Target.Get(); }
    platform::win::HCURSOR GetNoFrameCursor() const { return m_hNoFrame; }

protected:
    // The band's device corners as a paper rectangle, normalised.
    Rectangle BandToPaper(const platform::gdi::RectL& band) const;

private:
    // Held weakly: a handler of the Action events may delete the frame mid-drag.
    clsWeakLink<clsViewFrameGraphic> m_Target;
    platform::win::HCURSOR m_hNoFrame = 0;
};

// The zoom and mask tools: a band tracker draws the band from press to release.
class clsViewFrameBandTool : public clsViewFrameTool {
public:
    using clsViewFrameTool::clsViewFrameTool;
    ~clsViewFrameBandTool() override;

    bool IsTracking() const override;
    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) override;

protected:
    // What the band released over the target does; the band is off the screen by then.
    virtual void ApplyBand(clsViewFrameGraphic& target, const platform::gdi::RectL& band) = 0;

private:
    void DropTracker(std::uint32_t keys, std::int32_t x, std::int32_t y);
    clsTool* m_pTracker = nullptr;
};

// Tool 40: the map inside a band of more than 5 device units each way fills the frame in its
// tighter direction; the scale stays within 50 to 500000000.
class clsViewFrameZoomTool final : public clsViewFrameBandTool {
public:
    explicit clsViewFrameZoomTool(clsPlotView* view);

protected:
    void ApplyBand(clsViewFrameGraphic& target, const platform::gdi::RectL& band) override;
};

// Tools 41 to 43: the map point under the release becomes the frame's lower-left corner
// (mode 0), its centre (1) or its view grid's origin (2).
class clsViewFramePickTool final : public clsViewFrameTool {
public:
    clsViewFramePickTool(clsPlotView* view, std::int32_t mode);
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    std::int32_t GetMode() const { return m_nMode; }

private:
    std::int32_t m_nMode;
};

// Tool 44: the map follows the pointer; the frame shows its kept picture moved while it is
// dragged and asks for a new one once, after a drag that moved it.
class clsViewFramePanTool final : public clsViewFrameTool {
public:
    explicit clsViewFramePanTool(clsPlotView* view);
    // A tool replaced in the middle of a drag gives the frame its pan back.
    ~clsViewFramePanTool() override;
    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) override;

private:
    // Map units.
    clsDPoint m_SavedCentre{UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 0};
    clsDPoint m_StartPoint{UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 0};
};

// Tool 45: the band, in paper millimetres from the frame's lower-left corner, becomes the
// frame's mask, whatever its size.
class clsViewFrameMaskTool final : public clsViewFrameBandTool {
public:
    explicit clsViewFrameMaskTool(clsPlotView* view);

protected:
    void ApplyBand(clsViewFrameGraphic& target, const platform::gdi::RectL& band) override;
};

}  // namespace pagecomposer
