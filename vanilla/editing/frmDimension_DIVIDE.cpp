// The divide card (equal units marked by points or division lines) and the parallel card
// (a feature parallel to the dimension at an offset).
//
// The engine puts what Divide makes on the current default layer, so the card makes the
// layer it wants current for the one call and gives the previous one back however the call
// ends: a layer left pushed would send every later feature of the session astray.
#include <cstdint>
#include <string>

#include "lib/units/UNITS.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/NUMCHECK_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Variant;

// Named, not anonymous: the unity build puts this file beside others with helpers of these names.
namespace dimension_divide {

constexpr std::int32_t kPointsOnLine = 0;
constexpr std::int32_t kDivisionLines = 1;
constexpr std::int32_t kParallelCheck = 10;
constexpr const char* kLineLayer = "General Line Detail";

// The layer made the default one while it lives, when it is pushed at all.
class TemporaryLayer {
public:
    TemporaryLayer(std::int32_t layer, bool push) : pushed_(push) {
        if (pushed_) LAYERS_MODULE::OverrideDefaultLayer(layer);
    }
    ~TemporaryLayer() {
        if (pushed_) LAYERS_MODULE::RestoreDefaultLayer();
    }
    TemporaryLayer(const TemporaryLayer&) = delete;
    TemporaryLayer& operator=(const TemporaryLayer&) = delete;

private:
    bool pushed_;
};

}  // namespace dimension_divide

namespace dv = dimension_divide;

bool frmDimension::ValidateDivideInput() {
    return NUMCHECK_MODULE::CheckNumericInput(bedUnits(), true, 2, NUMCHECK_MODULE::kNoLimit, true, "Units");
}

void frmDimension::ApplyDivide() {
    if (!Dimension || !ValidateDivideInput()) return;
    const std::int32_t units = vb::CLng(Variant(FieldNumber(bedUnits())));
    if (VALUE_MODULE::GetCheck(optPointsOnLine())) {
        const std::string shape = dividePointChoice().Text();
        {
            dv::TemporaryLayer layer(m::LayerForSymbolKind(shape), true);
            std::int32_t result = ENGINECALL::Engine([&] {
                return vb::CLng(Dimension.call(
                    "Divide", {Variant(units), Variant(dv::kPointsOnLine), Variant::from_utf8(shape)}));
            });
            m::StandardErrorHandler(result);
        }
        Modified = false;
        return;
    }
    forms::ComboBox& lines = divideLineChoice();
    const std::int16_t selected = lines.ListIndex();
    // An item of layer 0 divides on the default layer as it is.
    const std::int32_t chosen = selected >= 0 ? lines.ItemData(selected) : 0;
    dv::TemporaryLayer layer(chosen, chosen != 0);
    std::int32_t result = ENGINECALL::Engine([&] {
        return vb::CLng(
            Dimension.call("Divide", {Variant(units), Variant(dv::kDivisionLines), Variant::from_utf8("")}));
    });
    m::StandardErrorHandler(result);
    // Modified stays as it is: the same division lines can be cut again without an edit.
}

void frmDimension::FillDivideLineLayers() {
    forms::ComboBox& lines = divideLineChoice();
    if (lines.ListCount() > 0) lines.Clear();
    std::int16_t options = 0;
    LAYERS_MODULE::LoadLayers(lines, options);
    // Item 0 when the document has no such layer.
    VALUE_MODULE::SelectListText(lines, dv::kLineLayer);
}

void frmDimension::RefreshDivideCard() {
    setCardCaption("Dimension - Divide");
    if (!ConvertingUnits) setEditText(bedUnits(), "  0");
}

bool frmDimension::ValidateParallelInput() { return FieldIsNumber(parallelOffsetField(), "Offset"); }

void frmDimension::ApplyParallel() {
    if (!Dimension || !ValidateParallelInput()) return;
    const double offset = Units().ToMillimeters(FieldNumber(parallelOffsetField()));
    const std::int32_t side = VALUE_MODULE::GetCheck(parallelSideLeft()) ? 0 : 1;
    const double length = vb::CDbl(ENGINECALL::Engine([&] { return Dimension.get("Length"); }));
    if (!HOOKS_MODULE::HookToleranceCheck(dv::kParallelCheck, offset, length)) {
        std::int32_t check = dv::kParallelCheck;
        m::ShowTolerance(check, offset, length);
        if (!m::ToleranceAccepted) return;
    }
    // What the engine answers is not looked at: a parallel it could not make simply is not there.
    ENGINECALL::Engine([&] { Dimension.call("CreateParallel", {Variant(offset), Variant(side)}); });
    Modified = false;
}

void frmDimension::RefreshParallelCard() {
    setCardCaption("Dimension - Parallel");
    RefreshLengthField(parallelOffsetField());
}
