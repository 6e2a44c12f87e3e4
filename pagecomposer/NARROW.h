// The north arrow: a box that follows one view frame, its target, and draws an arrow to
// the north of the map shown there, turned with the frame's rotation.
#pragma once

#include <cstdint>
#include <string>

#include "pagecomposer/RECTGR.h"
#include "pagecomposer/VIEWFRAME.h"

namespace pagecomposer {

class clsNorthArrowGraphic : public clsRectGraphic {
public:
    explicit clsNorthArrowGraphic(std::string name = "NorthArrow");
    clsNorthArrowGraphic(const Rectangle& rect, std::string name);
    // Leaves the target's notifier first.
    ~clsNorthArrowGraphic() override;
    clsNorthArrowGraphic(const clsNorthArrowGraphic&) = delete;
    clsNorthArrowGraphic& operator=(const clsNorthArrowGraphic&) = delete;

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidNorthArrow; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidNorthArrow || clsRectGraphic::IsKindOf(cid); }
    // The style, then a solid fill, a solid line and no shadow.
    void ApplyDefaults(const GraphicStyle& style) override;
    std::int16_t HitTest(const Rectangle& probe) const override { return clsRectGraphic::HitTest(probe); }
    void BeginEdit(const clsDPoint* at) override { (void)at; }
    void EndEdit() override {}
    void Draw(DrawContext& context) override;
    // Follows the target's changes and lets it go when it is deleted.
    void OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) override;

    using clsRectGraphic::CopyFrom;
    // The other's target, then the rectangle's; the letter and the outline stay.
    clsNorthArrowGraphic& CopyFrom(const clsNorthArrowGraphic& other);

    // None, or a view frame alive; a target deleted without its notice reads as none.
    clsViewFrameGraphic* GetTarget() const;
    // Leaves the old target's notifier, joins the new one's; then Changed.
    void SetTarget(clsViewFrameGraphic* target);

    // Any text but the empty one draws the N. No notice.
    const std::string& GetNorthArrowLetter() const { return m_strLetter; }
    void SetNorthArrowLetter(const std::string& letter) { m_strLetter = letter; }
    // The box's fill and outline around the arrow. No notice.
    bool GetNorthArrowOutline() const { return m_bOutline; }
    void SetNorthArrowOutline(bool outline) { m_bOutline = outline; }

private:
    bool m_bDrawing = false;
    clsFrameTarget m_Target;
    std::string m_strLetter = "N";
    bool m_bOutline = true;
};

}  // namespace pagecomposer
