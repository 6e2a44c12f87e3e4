// The plus card (right-angled offsets chained from the dimension), the rectangle card (a
// rectangle on the dimension as base line) and the square card.
//
// The dimension keeps the pluses' leg, count and total itself; the card only hands it each
// measurement in millimetres and shows what it counted. A plus with a shape is one undo step:
// the leg's move and the symbol go back together.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

// Named, not anonymous: the unity build puts this file beside others with helpers of these names.
namespace dimension_plus {

constexpr std::int32_t kUndoPlusMeasurement = -14;
// The engine's answer when the tolerance check declined the rectangle: Apply may be pressed
// again without an edit.
constexpr std::int32_t kRectangleDeclined = -24;
// OK, information icon.
constexpr std::int16_t kZeroWidthStyle = 64;
constexpr const char* kTapShape = "Tap";

}  // namespace dimension_plus

namespace plus = dimension_plus;

// ---- plus ----

bool frmDimension::ValidatePlusInput() { return FieldIsNumber(measurementField(), "Offset"); }

void frmDimension::ApplyPlus() {
    if (!Dimension || !ValidatePlusInput()) return;
    const double measurement = Units().ToMillimeters(FieldNumber(measurementField()));
    const std::string shape = cboPlusSymbol().Text();
    const std::int32_t side = VALUE_MODULE::GetCheck(plusSideLeft()) ? 0 : 1;
    const bool symbol = shape != plus::kTapShape;
    ENGINECALL::Engine([&] {
        const Late document(m::MapDocument);
        Late undo;
        if (symbol) {
            undo = ENGINECALL::ObjectOf(document.get("Undo"));
            undo.call("Begin", {Variant(plus::kUndoPlusMeasurement)});
            undo.call("AddAsTransaction", {Variant(plus::kUndoPlusMeasurement), Variant::from_utf8("")});
        }
        try {
            const Late point =
                ENGINECALL::ObjectOf(Dimension.call("PlusPoint", {Variant(measurement), Variant(side)}));
            document.call("TapAt", {point.get("X"), point.get("Y"), point.get("Z")});
            // -1, -1: at the tap just placed.
            if (symbol) m::CreateInstrumentSymbol(shape, 1.0, 1.0, 0, -1.0, -1.0);
        } catch (...) {
            // A failing engine leaves no step open behind it.
            if (undo) {
                undo.call("Abort");
                undo.call("End");
            }
            throw;
        }
        if (undo) undo.call("End");
    });
    ENGINECALL::Engine([&] {
        lblPlusCount().setCaption(phrasebook::TypeConversion().XFormat(Dimension.call("GetPlusCount")));
        lblPlusTotal().setCaption(
            Units().FromMillimetersTxt(vb::CDbl(Dimension.call("GetPlusTotalMeasurement"))));
    });
    Modified = false;
}

void frmDimension::RefreshPlusCard() {
    setCardCaption("Dimension - Plus");
    if (!Dimension) return;
    RefreshLengthField(measurementField());
    ENGINECALL::Engine([&] {
        lblPlusCount().setCaption(phrasebook::TypeConversion().XFormat(Dimension.call("GetPlusCount")));
        lblPlusTotal().setCaption(
            Units().FromMillimetersTxt(vb::CDbl(Dimension.call("GetPlusTotalMeasurement"))));
    });
}

void frmDimension::cmdPlusReset_Click() {
    if (!Dimension) return;
    ENGINECALL::Engine([&] { Dimension.call("ResetPlusInfo"); });
    RefreshPlusCard();
}

// ---- rectangle ----

bool frmDimension::ValidateRectangleInput() {
    if (!FieldIsNumber(widthField(), "Width")) return false;
    if (FieldNumber(widthField()) != 0) return true;
    platform::win::MessageBeep(0);
    m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Width field must be non-zero!"), plus::kZeroWidthStyle);
    return false;
}

void frmDimension::ApplyRectangle() {
    if (!Dimension) return;
    std::int32_t result = 0;
    if (VALUE_MODULE::GetCheck(useSelectedChoice())) {
        result = vb::CLng(ENGINECALL::Engine([&] { return Dimension.call("RectangleTap"); }));
    } else {
        if (!ValidateRectangleInput()) return;
        const double width = Units().ToMillimeters(FieldNumber(widthField()));
        const std::int32_t side = VALUE_MODULE::GetCheck(rectangleSideLeft()) ? 0 : 1;
        result = vb::CLng(
            ENGINECALL::Engine([&] { return Dimension.call("Rectangle", {Variant(width), Variant(side)}); }));
    }
    m::StandardErrorHandler(result);
    if (result != plus::kRectangleDeclined) Modified = false;
}

void frmDimension::useSelectedChoice_Click() {
    const bool typed = !VALUE_MODULE::GetCheck(useSelectedChoice());
    widthField().setEnabled(typed);
    fmeSide().setEnabled(typed);
    FieldChanged();
}

void frmDimension::RefreshRectangleCard() {
    setCardCaption("Dimension - Rectangle");
    if (!Dimension) return;
    RefreshLengthField(widthField());
}

// ---- square ----

void frmDimension::RefreshSquareCard() {
    setCardCaption("Dimension - Square");
    if (!Dimension) return;
    // Only a network dimension has segments to mark.
    const bool network = ENGINECALL::Engine([&] { return IsNetworkDimension(Dimension); });
    if (!network) applySquareToAll().setValue(true);
    fraApplyTo().setEnabled(network);
}

void frmDimension::ApplySquare() {
    if (!Dimension) return;
    const Variant whole(VALUE_MODULE::GetCheck(applySquareToAll()));
    const bool self = VALUE_MODULE::GetCheck(squareToSelf());
    std::int32_t result = vb::CLng(ENGINECALL::Engine([&] {
        return self ? Dimension.call("SquareToSelf", {whole}) : Dimension.call("SquareToAlignment", {whole});
    }));
    m::StandardErrorHandler(result);
}

// ---- events ----

void frmDimension::wirePlusCards() {
    for (forms::HostedControl* edit : {c_.measurementField, c_.widthField})
        edit->ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
            if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0) FieldChanged();
        };
    for (forms::OptionButton* option :
         {c_.plusSideLeft, c_.plusSideRight, c_.rectangleSideLeft, c_.rectangleSideRight, c_.squareToSelf,
          c_.squareToAlignment, c_.applySquareToAll, c_.applySquareToDim})
        option->Click = [this] { FieldChanged(); };
    c_.cboPlusSymbol->DropDown = [this] { FieldChanged(); };
    c_.useSelectedChoice->Click = [this] { useSelectedChoice_Click(); };
}
