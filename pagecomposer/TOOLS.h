// The mouse tools of the plot view: tracking with and without a band, zoom to a rectangle,
// select in a rectangle, style pick-up, select-move-resize with its trackers (selection
// move, handle drag), creating a graphic from a dragged rectangle, and drawing a line or a
// polyline point by point. Tool identifiers are those of InstallTool.
#pragma once

#include <cstdint>
#include <vector>

#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/PCLINK.h"
#include "pagecomposer/PCTOOL.h"
#include "platform/win/resources.h"

namespace pagecomposer {

// Tool identifiers.
inline constexpr std::int32_t toolNothing = 0, toolTrack = 1, toolTrackBand = 2, toolZoomMarquee = 3;
inline constexpr std::int32_t toolSelectIn = 4, toolPickup = 5, toolSelect = 10, toolSelectPlus = 11;
inline constexpr std::int32_t toolRectangle = 20, toolLine = 21, toolPolyline = 22, toolEllipse = 23;
inline constexpr std::int32_t toolTextFrame = 24, toolMetaText = 25, toolViewFrame = 26, toolPicture = 27;
inline constexpr std::int32_t toolScalebar = 28, toolNorthArrow = 29;

// The cursor resources of the module.
inline constexpr int kCursorViewFrame = 207, kCursorDragScroll = 209, kCursorPickup = 210;
inline constexpr int kCursorZoom = 211, kCursorRect = 212, kCursorEllipse = 213, kCursorLine = 214;
inline constexpr int kCursorText = 215, kCursorMask = 219, kCursorRendering = 221;
// The module whose table holds the cursors (registered at first use).
platform::win::HINSTANCE ToolCursorModule();

// Tools 1 and 2: report a drag; with the band, every move too, the band drawn inverted.
class clsTrackTool : public clsTool {
public:
    clsTrackTool(clsPlotView* view, bool band, int cursor = 0);
    ~clsTrackTool() override;
    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) override;

protected:
    // The band shown is the one taken away, wherever the release lies.
    void ShowBand();
    void HideBand();

private:
    bool m_bBand;
    bool m_bShown = false;
    platform::gdi::RectL m_Shown{};
};

// Tool 3: zooms to the band (more than 5 pixels each way), between 10 and 400.
class clsZoomTool final : public clsTrackTool {
public:
    explicit clsZoomTool(clsPlotView* view);
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
};

// Tool 4, and the select tool's tracker: selects in the band (more than 1 pixel each way).
class clsSelectInRectTool final : public clsTrackTool {
public:
    clsSelectInRectTool(clsPlotView* view, std::int32_t mode);
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;

private:
    std::int32_t m_nMode;
};

// Tool 5: the style (and a text frame's font and alignment) under the press become the
// template's defaults.
class clsPickupTool final : public clsTool {
public:
    explicit clsPickupTool(clsPlotView* view) : clsTool(view) {}
    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
};

// Moves the selection with the pointer (snapped); refuses a press off the selection.
class clsSelectionMoveTool final : public clsTool {
public:
    explicit clsSelectionMoveTool(clsPlotView* view);
    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) override;

private:
    void Follow(bool keep);
    clsDPoint m_Last;
};

// Drags one handle of a graphic (snapped); refuses a press on no handle.
class clsHandleDragTool final : public clsTool {
public:
    clsHandleDragTool(clsPlotView* view, clsGraphic* graphic);
    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) override;

private:
    void Follow(bool keep);
    clsWeakLink<clsGraphic> m_Graphic;
    std::int16_t m_nHandle = -1;
    clsDPoint m_Last;
};

// A tool that runs a tracker for one press-to-release.
class clsTrackerHost : public clsTool {
public:
    using clsTool::clsTool;
    ~clsTrackerHost() override { DropTracker(); }
    bool IsTracking() const override { return m_pTracker && m_pTracker->IsTracking(); }
    bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) override;

protected:
    void TakeTracker(clsTool* tracker);
    void DropTracker();
    clsTool* m_pTracker = nullptr;
};

// Tools 10 and 11: select, move and resize; extend mode for every press of 11 and for a
// press of 10 with Ctrl.
class clsSelectTool final : public clsTrackerHost {
public:
    clsSelectTool(clsPlotView* view, bool alwaysExtend) : clsTrackerHost(view), m_bAlwaysExtend(alwaysExtend) {}
    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;

private:
    bool m_bAlwaysExtend;
};

// Tools 20 and 23 to 29: a graphic of the class on a dragged rectangle of 1 mm or more.
class clsCreateTool final : public clsTrackerHost {
public:
    clsCreateTool(clsPlotView* view, std::int32_t cid, int cursor);
    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;

private:
    std::int32_t m_nClass;
};

// A new graphic of the class on the rectangle (paper), with the class's base name.
clsGraphic* MakeGraphicOfClass(std::int32_t cid, const Rectangle& rect);

// Tools 21 and 22: a line of 2 points or a polyline of up to 1000, point by point; closed
// when it ends on its first point, open when Escape ends it.
class clsLineTool final : public clsTool {
public:
    clsLineTool(clsPlotView* view, bool straight);
    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) override;
    bool Cancel() override;
    std::size_t PointCount() const { return m_Points.size(); }

private:
    void FinishFigure();
    void XorSegment(const clsDPoint& from, const clsDPoint& to);

    bool m_bStraight;
    std::size_t m_nMax;
    std::vector<clsDPoint> m_Points;
};

}  // namespace pagecomposer
