// The scale bar: a text frame that follows one view frame, its target. It writes the
// target's scale as a ratio and draws a strip of alternately filled divisions along the
// bottom of its frame with distance labels in a chosen unit. Its text is its own: never
// edited, set only while it draws.
#pragma once

#include <cstdint>
#include <string>

#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/VIEWFRAME.h"

namespace pagecomposer {

// The label suffix of a unit ("m", "km" ...); empty for a value outside the table.
const char* UnitSuffix(std::int32_t units);

class clsScalebarGraphic : public clsTextGraphic {
public:
    explicit clsScalebarGraphic(std::string name = "Scalebar");
    clsScalebarGraphic(const Rectangle& rect, std::string name);
    // Leaves the target's notifier first.
    ~clsScalebarGraphic() override;
    clsScalebarGraphic(const clsScalebarGraphic&) = delete;
    clsScalebarGraphic& operator=(const clsScalebarGraphic&) = delete;

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidScalebar; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidScalebar || clsTextGraphic::IsKindOf(cid); }
    // The style, then no fill, no outline and no shadow.
    void ApplyDefaults(const GraphicStyle& style) override;
    // The text frame's answer; a miss over the bar strip is 1.
    std::int16_t HitTest(const Rectangle& probe) const override;
    void Draw(DrawContext& context) override;
    // Follows the target's changes and lets it go when it is deleted.
    void OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) override;

    // ---- editing is off ----
    void BeginEdit(const clsDPoint* at) override { (void)at; }
    void EndEdit() override {}
    bool OnKeyDown(std::int32_t key) override { (void)key; return false; }
    bool OnChar(std::int32_t character) override { (void)character; return false; }
    void PasteClipboard(clsPlotView* view) override { (void)view; }
    void SetText(const std::string& text) override { (void)text; }
    bool IsMetaText() const override { return false; }
    std::string GetShownText() const override { return std::string(); }

    using clsTextGraphic::CopyFrom;
    // Style, units and divisions, the other's target (without a change notice), then the
    // text frame's.
    clsScalebarGraphic& CopyFrom(const clsScalebarGraphic& other);

    // None, or a view frame alive; a target deleted without its notice reads as none.
    clsViewFrameGraphic* GetTarget() const;
    // Leaves the old target's notifier, joins the new one's; then Changed.
    void SetTarget(clsViewFrameGraphic* target);

    // ScalebarStyleConstants: bits 0-1 bar and text, bar only, text only; bit 2 labels above.
    std::int32_t GetScalebarStyle() const { return m_nStyle; }
    // Stores, then Changed.
    void SetScalebarStyle(std::int32_t style);
    // UnitConstants.
    std::int32_t GetScalebarUnits() const { return m_nUnits; }
    // Stores; Changed unless drawing.
    void SetUnits(std::int32_t units);
    // One division in the units; 0 lets the scale choose.
    double GetScalebarDivisions() const { return m_dDivisions; }
    // Stores; Changed unless drawing.
    void SetDivisions(double divisions);

    // The length of one division in the units at a scale.
    double GetInterval(double scale) const;

private:
    void DrawBar(DrawContext& context, double scale, double interval);

    clsFrameTarget m_Target;
    std::int32_t m_nStyle = sbBoth;
    std::int32_t m_nUnits = unMetres;
    double m_dDivisions = 10.0;
    bool m_bDrawing = false;
};

}  // namespace pagecomposer
