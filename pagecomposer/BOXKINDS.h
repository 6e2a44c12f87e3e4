// The boxed graphic kinds whose own work is still to come, in their least forms: a view
// frame, a scale bar and a north arrow (rectangles with their class ids). The create tool
// makes them; each kind's unit takes its class over when it lands.
#pragma once

#include <string>
#include <type_traits>

#include "pagecomposer/RECTGR.h"
#include "pagecomposer/TEXTGR.h"

namespace pagecomposer {

template <std::int32_t Cid, class Base>
class clsLeastBoxGraphic final : public Base {
public:
    clsLeastBoxGraphic(const Rectangle& rect, std::string name) : Base(rect, std::move(name)) {}
    clsGraphic* Clone() const override {
        auto* copy = new clsLeastBoxGraphic(Rectangle(), this->GetName());
        copy->clsRectGraphic::CopyFrom(*this);
        if constexpr (std::is_base_of_v<clsTextGraphic, Base>) {
            copy->SetText(this->GetText());
            copy->SetFontSpec(this->GetFontSpec());
            copy->SetTextAlign(this->GetTextAlign());
        }
        return copy;
    }
    std::int32_t ClassID() const override { return Cid; }
    bool IsKindOf(std::int32_t cid) const override { return cid == Cid || Base::IsKindOf(cid); }
};

using clsViewFrameGraphic = clsLeastBoxGraphic<cidViewFrame, clsRectGraphic>;
using clsScalebarGraphic = clsLeastBoxGraphic<cidScalebar, clsRectGraphic>;
using clsNorthArrowGraphic = clsLeastBoxGraphic<cidNorthArrow, clsRectGraphic>;

}  // namespace pagecomposer
