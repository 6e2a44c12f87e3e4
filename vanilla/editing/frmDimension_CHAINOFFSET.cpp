// The chain and offset card: a point at a chainage along the dimension and an offset beside
// it, the inverse from the first tap, the tie-out and the form's three symbol lists.
//
// Lengths go to the engine in millimetres; the fields show them in the current distance
// units. The ground measurement lives on the dimension (-1, or anything not above 0, means
// none) and scales chainages measured from the start.
#include <cstdint>
#include <string>

#include "lib/units/UNITS.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

// Named, not anonymous: the unity build puts this file beside others with helpers of these names.
namespace dimension_chain_offset {

constexpr const char* kGroundPattern = "######0.00#";
// The sixteen character places a ground measurement is right-aligned in.
constexpr const char* kAlignedPattern = "@@@@@@@@@@@@@@@@";
constexpr const char* kReferenceWarning =
    "Warning: You have already made reference measurements on this alignment before you performed the tie-out.";
// OK, information icon, system modal.
constexpr std::int16_t kWarningStyle = 4160;
constexpr std::int32_t kAlignmentCheck = 7;

double XVal(const std::string& text) { return phrasebook::TypeConversion().xval(Variant::from_utf8(text)); }
std::string Pattern(const Variant& value, const char* pattern) {
    return phrasebook::TypeConversion().XFormat(value, pattern);
}
std::string RightAligned(const std::string& text) { return Pattern(Variant::from_utf8(text), kAlignedPattern); }
// A ground measurement as the card shows it: in the current distance units, right-aligned.
std::string GroundText(double millimetres) {
    return RightAligned(Pattern(Variant(frmDimension::Units().FromMillimeters(millimetres)), kGroundPattern));
}

}  // namespace dimension_chain_offset

namespace co = dimension_chain_offset;

bool frmDimension::ValidateChainOffsetInput() {
    return FieldIsNumber(chainEdit(), "Chain") && FieldIsNumber(offsetEdit(), "Offset");
}

void frmDimension::ApplyChainOffset() {
    if (!Dimension || !ValidateChainOffsetInput()) return;
    const double chain = Units().ToMillimeters(FieldNumber(chainEdit()));
    const double offset = Units().ToMillimeters(FieldNumber(offsetEdit()));
    const double length = vb::CDbl(ENGINECALL::Engine([&] { return Dimension.get("Length"); }));
    const std::int16_t side = VALUE_MODULE::GetCheck(chainLeftSide()) ? 0 : 1;
    const std::int16_t startAt = VALUE_MODULE::GetCheck(chainFromStart()) ? 0 : 1;
    const std::string symbol = symbolChoice().Text();
    HOOKS_MODULE::HookChainAndOffset(chain, offset, length, side, startAt, symbol, Dimension);
    Modified = false;
}

void frmDimension::RefreshChainOffsetCard() {
    setCaption(STDFMT_MODULE::StdFmtMsg("Dimension - Chain & Offset"));
    if (!Dimension) return;
    RefreshLengthField(chainEdit());
    RefreshLengthField(offsetEdit());
    offsetEdit().setEnabled(true);
    chainLeftSide().setEnabled(true);
    chainRightSide().setEnabled(true);
    Frame1().setEnabled(true);
    const double ground = vb::CDbl(ENGINECALL::Engine([&] { return Dimension.get("GroundMeasurement"); }));
    if (!(ground > 0)) {
        alignmentUnitsLabel().setVisible(false);
        alignmentLabel().setCaption(STDFMT_MODULE::StdFmtMsg("Not Set"));
        return;
    }
    // A dimension with a tie-out after one without shows its unit again.
    alignmentUnitsLabel().setVisible(true);
    alignmentLabel().setCaption(vb::Trim(co::GroundText(ground)));
}

void frmDimension::cmdInverseCO_Click() {
    const Late document(m::MapDocument);
    if (!document || !Dimension) return;
    double chain = 0, offset = 0;
    std::int32_t side = 0, status = 0;
    const bool tapped = ENGINECALL::Engine([&] {
        if (vb::CLng(document.get("TapCount")) == 0) return false;
        const Late tap = ENGINECALL::ObjectOf(document.call("TapsRetrieve", {Variant(std::int32_t{0})}));
        const Variant x = tap.get("X"), y = tap.get("Y");
        const Variant startAt = VALUE_MODULE::IfThenElse(Variant(VALUE_MODULE::GetCheck(chainFromStart())),
                                                         Variant(std::int16_t{0}), Variant(std::int16_t{1}));
        chain = vb::CDbl(Dimension.call("ChainageToPoint", {x, y, startAt}));
        status = vb::CLng(document.get("ErrorStatus"));
        if (status != 0) return true;
        offset = vb::CDbl(Dimension.call("OffsetToPoint", {x, y, startAt}));
        side = vb::CLng(Dimension.call("SideOfPoint", {x, y}));
        return true;
    });
    if (!tapped) return;
    if (status != 0) {
        m::StandardErrorHandler(status);
        return;
    }
    setEditText(chainEdit(), Units().FromMillimetersTxt(chain));
    setEditText(offsetEdit(), Units().FromMillimetersTxt(offset));
    VALUE_MODULE::SetCheck(side == 0 ? chainLeftSide() : chainRightSide(), -1);
}

void frmDimension::EnterGroundMeasurement() {
    if (!Dimension) return;
    const double ground = vb::CDbl(ENGINECALL::Engine([&] { return Dimension.get("GroundMeasurement"); }));
    // Shown and read in the current distance units, so that confirming the shown value keeps it.
    const Variant shown = ground > 0 ? Variant(Units().FromMillimeters(ground)) : Variant(0.0);
    Variant entered = Variant::from_utf8(co::Pattern(shown, ground > 0 ? co::kGroundPattern : "0000.000"));
    std::string format = "N";
    using TEXTIP_MODULE::kNoLimit;
    if (!TEXTIP_MODULE::TextIP("Enter Ground Measurement", format, kNoLimit, kNoLimit, entered, &alignmentLabel()))
        return;
    // The entered text is read as a number first: the pattern is a number's.
    const double typed = phrasebook::TypeConversion().xval(entered);
    const std::string aligned = co::RightAligned(co::Pattern(Variant(typed), co::kGroundPattern));
    const double measured = Units().ToMillimeters(co::XVal(aligned));
    const double length = vb::CDbl(ENGINECALL::Engine([&] { return Dimension.get("Length"); }));
    if (!HOOKS_MODULE::HookToleranceCheck(co::kAlignmentCheck, measured, length)) {
        std::int32_t check = co::kAlignmentCheck;
        m::ShowTolerance(check, measured, length);
        if (!m::ToleranceAccepted) return;
    }
    alignmentUnitsLabel().setVisible(true);
    ENGINECALL::Engine([&] { Dimension.put("GroundMeasurement", Variant(measured)); });
    alignmentLabel().setCaption(co::GroundText(measured));
    if (vb::CBool(ENGINECALL::Engine([&] { return Dimension.get("MadeReferenceMeasurement"); })))
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(co::kReferenceWarning), co::kWarningStyle);
    RefreshCurrentCard();
}

void frmDimension::FillShapeLists() {
    forms::ComboBox& divide = dividePointChoice();
    divide.Clear();
    AddDocumentShapes(divide);
    for (forms::ComboBox* list : {&symbolChoice(), &cboPlusSymbol()}) {
        list->Clear();
        // The document's own "Tap" shape stands in the list once, among the others.
        if (!m::DocumentIncludesShape("Tap")) list->AddItem("Tap");
        AddDocumentShapes(*list);
        VALUE_MODULE::SelectListText(*list, "Tap");
    }
}

void frmDimension::AddDocumentShapes(forms::ListControl& list) {
    const Late document(m::MapDocument);
    if (document) {
        ENGINECALL::Engine([&] {
            const Late shapes = ENGINECALL::ObjectOf(document.call("ShapeDictionary", {Variant(std::int32_t{1})}));
            if (!shapes) return;
            const std::int32_t count = vb::CLng(shapes.get("Count"));
            for (std::int32_t i = 0; i < count; ++i) list.AddItem(vb::CStr(shapes.call("Next")));
        });
    }
    // An empty list has no item 0 to select.
    if (list.ListCount() > 0) list.setListIndex(0);
}

// The common apply rule: modified or fresh applies, else a beep.
void frmDimension::cmdChainOffsetApply_Click() { ApplyCurrentCard(); }

void frmDimension::wireChainOffsetCard() {
    c_.symbolChoice->DropDown = [this] {
        SymbolIndexAtDropDown = c_.symbolChoice->ListIndex();
        FieldChanged();
    };
}
