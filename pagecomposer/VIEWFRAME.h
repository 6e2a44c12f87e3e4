// The view frame: the rectangle on a plot page that shows a piece of the map. It holds the
// frame's mapping between paper and map (centre, scale, rotation), its own view grid, a
// mask, the areas to show and the render state; scale bars and north arrows follow it.
// In preview and print it asks the running map engine for a picture of its extent and keeps
// it until something that changes the picture changes.
#pragma once

#include <cstdint>
#include <string>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "pagecomposer/MAPPIC.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/RECTGR.h"
#include "platform/gdi/gdi.h"
#include "platform/window/messages.h"

namespace pagecomposer {


// Sent by a view frame whose centre was set; the argument is a ViewCentreChange.
inline constexpr std::int32_t ntViewCentreChanged = 0x60001;

class clsViewFrameGraphic;

struct ViewCentreChange {
    clsViewFrameGraphic* frame = nullptr;
    clsDPoint oldCentre;
    clsDPoint newCentre;
};

class clsViewFrameGraphic : public clsRectGraphic, public clsViewGridFrame {
public:
    explicit clsViewFrameGraphic(std::string name = "View");
    clsViewFrameGraphic(const Rectangle& rect, std::string name);
    ~clsViewFrameGraphic() override;
    clsViewFrameGraphic(const clsViewFrameGraphic&) = delete;
    clsViewFrameGraphic& operator=(const clsViewFrameGraphic&) = delete;

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidViewFrame; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidViewFrame || clsRectGraphic::IsKindOf(cid); }
    // The style, then a solid white fill.
    void ApplyDefaults(const GraphicStyle& style) override;
    // Grown on every side by the widest grid label when the grid is annotated.
    void GetDrawExtent(Rectangle* out) const override;
    // The rectangle's answer; a miss whose probe overlaps the extent is 2.
    std::int16_t HitTest(const Rectangle& probe) const override;
    // Home and the arrow keys pan the map; true when the key was used.
    bool OnKeyDown(std::int32_t key) override;
    void Draw(DrawContext& context) override;
    // A scale of 0 takes the one given.
    void ApplyDefaultScale(std::int32_t scale) override;
    void OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) override;

    using clsRectGraphic::CopyFrom;
    // Scale, centre, the engine's three values, both area texts and the grid, then the
    // rectangle's; binding, rotation, mask and render state start afresh.
    clsViewFrameGraphic& CopyFrom(const clsViewFrameGraphic& other);

    // ---- the frame's values ----
    clsViewGrid& GetViewGrid() { return m_ViewGrid; }
    const clsViewGrid& GetViewGrid() const { return m_ViewGrid; }

    const clsDPoint& GetViewCentre() const { return m_Centre; }
    // Sends ntViewCentreChanged, not ntGraphicChanged.
    void SetViewCentre(const clsDPoint& centre);
    bool HasCentre() const override;

    std::int32_t GetViewScale() const { return m_nViewScale; }
    void SetViewScale(std::int32_t scale);
    std::int32_t GetViewBinding() const { return m_nViewBinding; }
    // Stored as given.
    void SetViewBinding(std::int32_t binding);
    double GetViewRotation() const { return m_dViewRotation; }
    void SetViewRotation(double degrees);

    // Paper millimetres from the origin of the frame's extent; all zero is no mask.
    const Rectangle& GetMask() const { return m_Mask; }
    void SetMask(const Rectangle& mask);
    void ClearMask();
    bool HasMask() const;

    std::int16_t GetViewVectorSymbolScaling() const { return m_nVectorSymbolScaling; }
    void SetViewVectorSymbolScaling(std::int16_t value);
    std::int16_t GetViewBitmapSymbolScaling() const { return m_nBitmapSymbolScaling; }
    void SetViewBitmapSymbolScaling(std::int16_t value);
    // Hundredths of a millimetre.
    std::int16_t GetViewMinLineThickness() const { return m_nMinLineThickness; }
    void SetViewMinLineThickness(std::int16_t value);

    const std::string& GetSelectedAreas() const { return m_strSelectedAreas; }
    void SetSelectedAreas(const std::string& areas);
    const std::string& GetVisibleAreas() const { return m_strVisibleAreas; }
    // Asks the engine where the selected areas lie (the document without any) and centres
    // the frame there; unless noZoom, the scale fits them in. Nothing without a server.
    void ShowSelectedAreas(bool noZoom);

    // ---- render state ----
    bool IsRenderNeeded() const { return m_bRenderNeeded; }
    void SetRenderNeeded() { m_bRenderNeeded = true; }
    double GetRenderedScale() const { return m_dRenderedScale; }
    const clsDPoint& GetRenderedCentre() const { return m_RenderedCentre; }
    // Pan tools dragging this frame.
    std::int16_t GetPanCount() const { return m_nPanCount; }
    void SetPanCount(std::int16_t count) { m_nPanCount = count; }
    bool HasPicture() const;
    // The scale the engine is asked for: S / z for a bound frame with a centre on a
    // magnified sheet, else S.
    double GetRequestScale(const DrawContext& context) const;
    // Asks for a picture when printing, when the sheet was magnified past the last one's
    // scale, or when render is needed; not while a pan drags the kept one.
    void EnsurePicture(DrawContext& context);
    // One request to the context's map server; true when the engine answered success.
    bool GetPicture(DrawContext& context);
    void DiscardPicture();

    // ---- paper and map ----
    // The map point under a paper point; with insideOnly, no value off the frame.
    clsDPoint PaperToMap(const clsDPoint& paper, bool insideOnly) const;
    clsDPoint MapToPaper(const clsDPoint& map) const;
    // The centre that puts the map point on the frame's lower-left corner (rotation aside).
    void SetCornerAt(const clsDPoint& map);
    clsDPoint GetCornerMap() const override;

    // ---- what the view grid reads ----
    double ViewScale() const override { return m_nViewScale; }
    Rectangle GetFrameExtent() const override;
    std::uint32_t GetTextColour() const override { return GetStyle().TextColour; }
    std::int32_t GetLineStyle() const override { return GetStyle().LineStyle; }

private:
    void DrawStatusText(DrawContext& context, const std::string& text);
    // Hatches outer outside inner (densely next to inner) and outlines inner in red; device
    // rectangles, nothing when they are the same.
    void DrawMaskHatch(DrawContext& context, const platform::gdi::RectL& outer, const platform::gdi::RectL& inner);
    void DrawPicture(DrawContext& context);

    clsViewGrid m_ViewGrid;
    clsDPoint m_Centre{UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 0};
    std::int32_t m_nViewScale = 1250;
    std::int32_t m_nViewBinding = pvbDocument;
    double m_dViewRotation = 0.0;
    platform::win::HCURSOR m_hBusyCursor = 0;
    clsMetafileHolder m_Picture;
    Rectangle m_Mask;
    double m_dRenderedScale = 0.0;
    clsDPoint m_RenderedCentre{UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 0};
    bool m_bRenderNeeded = true;
    std::int16_t m_nPanCount = 0;
    std::int16_t m_nVectorSymbolScaling = 1;
    std::int16_t m_nBitmapSymbolScaling = 0;
    std::int16_t m_nMinLineThickness = 10;
    std::string m_strSelectedAreas;
    std::string m_strVisibleAreas;
    bool m_bDrawing = false;
};

// The view frame a scale bar or a north arrow follows: its notices reach the follower while
// it follows, and a frame deleted without its notice reads as none.
class clsFrameTarget {
public:
    clsViewFrameGraphic* Get() const { return m_Target.Get(); }
    // Leaves the frame followed so far, then follows target (null: none).
    void Follow(clsGraphic* follower, clsViewFrameGraphic* target);

private:
    clsWeakLink<clsViewFrameGraphic> m_Target;
};

}  // namespace pagecomposer
