// The attributes card (the dimension's length and bearing, and the effect of changing them)
// and the checks card (a ground measurement against the dimension, and the check shots).
//
// Both fields are read with xval: the locale's own conversion took "24.990" for 24990 on a
// decimal-comma locale and moved the point kilometres.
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
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using platform::com::Late;
using platform::com::Variant;

// Named, not anonymous: the unity build puts this file beside others with helpers of these names.
namespace dimension_attributes {

// Below this (in the current units) a length is refused; the message rounds it up.
constexpr double kShortestLength = 0.0006;
constexpr const char* kTooShort =
    "Sorry, a dimension can not be less than 0.001, please try entering a higher value.";
constexpr const char* kRotationByLength = "Only Rotation by change of length is supported";
// OK with the exclamation icon; OK with the information icon.
constexpr std::int16_t kExclamation = 48;
constexpr std::int16_t kInformation = 64;

constexpr std::int32_t kEffectMoveNode = 0;
constexpr std::int32_t kEffectMoveFeature = 1;
constexpr std::int32_t kEffectRotateFeature = 2;
// The undo journal names them "Move Feature", "Move Node" and "Rotate Feature".
constexpr std::int32_t kUndoMoveFeature = -21;
constexpr std::int32_t kUndoMoveNode = -22;
constexpr std::int32_t kUndoRotateFeature = -23;

constexpr const char* kLengthPattern = "###0.000";
constexpr const char* kLengthPlaces = "@@@@@@@@  ";
constexpr const char* kStartPattern = "0000.000";
constexpr const char* kMeasuredErrorPattern = "##0.00#";
constexpr const char* kReportedErrorPattern = "##0.000";
constexpr const char* kErrorPlaces = "@@@@@@@";

// A number this card wrote into a caption, read back in the convention it was written in:
// the patterns write the locale's separator.
double CaptionNumber(const std::string& caption) { return vb::CDbl(Variant::from_utf8(caption)); }
std::string Pattern(const Variant& value, const char* pattern) {
    return phrasebook::TypeConversion().XFormat(value, pattern);
}
std::string Placed(const Variant& value, const char* pattern, const char* places) {
    return Pattern(Variant::from_utf8(Pattern(value, pattern)), places);
}
std::string Placed(double value, const char* pattern, const char* places) { return Placed(Variant(value), pattern, places); }
// A length in millimetres as the checks card shows it: in the current units, right-aligned.
std::string LengthText(double millimetres) {
    return Placed(frmDimension::Units().FromMillimeters(millimetres), kLengthPattern, kLengthPlaces);
}

}  // namespace dimension_attributes

namespace attr = dimension_attributes;

std::string frmDimension::BearingText(const Late& dimension) {
    if (IsNetworkDimension(dimension)) return "n/a";
    return Units().FromRadiansTxt(vb::CDbl(dimension.get("Bearing")));
}

void frmDimension::RefreshAttributeCard() {
    setCardCaption("Dimension - Attributes");
    if (!Dimension) return;
    std::int32_t effect = -1;
    ENGINECALL::Engine([&] {
        setEditText(bedLength(), Units().FromMillimetersTxt(vb::CDbl(Dimension.get("Length"))));
        setEditText(bedBearing(), BearingText(Dimension));
        effect = vb::CLng(Dimension.get("Effect"));
    });
    forms::OptionButton* const options[] = {&optMoveNode(), &optMoveFeature(), &optRotateFeature()};
    for (std::int32_t code = attr::kEffectMoveNode; code <= attr::kEffectRotateFeature; ++code)
        options[code]->setValue(code == effect);
}

void frmDimension::ApplyAttributes() {
    if (!Dimension) return;
    if (!FieldIsNumber(bedLength(), "Length") || !FieldIsNumber(bedBearing(), "Bearing")) return;
    const double typed = FieldNumber(bedLength());
    if (typed < attr::kShortestLength) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(attr::kTooShort), attr::kExclamation);
        return;
    }
    const double length = Units().ToMillimeters(typed);
    const double bearing = Units().ToRadians(FieldNumber(bedBearing()));
    std::int32_t effect = attr::kEffectRotateFeature, tag = attr::kUndoRotateFeature;
    if (optMoveFeature().Value()) {
        effect = attr::kEffectMoveFeature;
        tag = attr::kUndoMoveFeature;
    } else if (optMoveNode().Value()) {
        effect = attr::kEffectMoveNode;
        tag = attr::kUndoMoveNode;
    } else if (BearingEdited) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(attr::kRotationByLength), attr::kInformation);
        BearingEdited = false;
    }
    ENGINECALL::Engine([&] {
        Dimension.put("Effect", Variant(effect));
        if (BearingEdited && LengthEdited) {
            // Both values are one step the user takes back at once.
            const Late undo = ENGINECALL::ObjectOf(Late(m::MapDocument).get("Undo"));
            undo.call("Begin", {Variant(tag)});
            try {
                Dimension.put("Bearing", Variant(bearing));
                Dimension.put("Length", Variant(length));
            } catch (...) {
                undo.call("end");
                throw;
            }
            undo.call("end");
        } else if (BearingEdited) {
            Dimension.put("Bearing", Variant(bearing));
        } else if (LengthEdited) {
            Dimension.put("Length", Variant(length));
        }
    });
    RefreshAttributeCard();
    Modified = BearingEdited = LengthEdited = false;
}

void frmDimension::RefreshChecksCard() {
    setCardCaption("Dimension - Checks");
    if (!Dimension) return;
    const double length = vb::CDbl(ENGINECALL::Engine([&] { return Dimension.get("Length"); }));
    labAlignmentLength().setCaption(attr::LengthText(length));
    labGroundMeasurement().setCaption(STDFMT_MODULE::StdFmtMsg("Not Set   "));
    labErrorType().setCaption(STDFMT_MODULE::StdFmtMsg("Measure A Distance"));
    labError().setCaption(STDFMT_MODULE::StdFmtMsg(" 00.000"));
    labLocation().setCaption(STDFMT_MODULE::StdFmtMsg("None"));
}

void frmDimension::EnterCheckMeasurement() {
    if (!Dimension) return;
    forms::Label& ground = labGroundMeasurement();
    const std::string shown = ground.Caption();
    Variant entered = Variant::from_utf8(vb::IsNumeric(Variant::from_utf8(shown))
                                             ? attr::Pattern(Variant(attr::CaptionNumber(shown)), attr::kStartPattern)
                                             : std::string(attr::kStartPattern));
    std::string format = "N";
    using TEXTIP_MODULE::kNoLimit;
    if (!TEXTIP_MODULE::TextIP("Enter Ground Measurement", format, kNoLimit, kNoLimit, entered, &ground)) return;
    // The panel gives a numeric entry back as its number.
    ground.setCaption(attr::Placed(entered, attr::kLengthPattern, attr::kLengthPlaces));
    // What is shown is what is compared.
    const double measured = Units().ToMillimeters(attr::CaptionNumber(ground.Caption()));
    const double length = vb::CDbl(ENGINECALL::Engine([&] { return Dimension.get("Length"); }));
    labErrorType().setCaption(STDFMT_MODULE::StdFmtMsg("Measure A Distance"));
    labError().setCaption(attr::Placed((measured - length) / 1000, attr::kMeasuredErrorPattern, attr::kErrorPlaces));
}

void frmDimension::RunCheck(std::int32_t checkType, const char* caption) {
    if (!Dimension) return;
    const std::string before = labErrorType().Caption();
    labErrorType().setCaption(STDFMT_MODULE::StdFmtMsg(caption));
    std::int32_t err = vb::CLng(ENGINECALL::Engine([&] { return Dimension.call("Check", {Variant(checkType)}); }));
    m::StandardErrorHandler(err);
    if (err != 0) labErrorType().setCaption(before);
}

void frmDimension::Command11_Click() { RunCheck(0, "   Check Shot"); }
void frmDimension::Command14_Click() { RunCheck(1, "Shoot A Straight"); }

void frmDimension::UpdateCheckValues() {
    labError().setCaption(attr::Placed(m::CheckError / 1000, attr::kReportedErrorPattern, attr::kErrorPlaces));
    labLocation().setCaption(STDFMT_MODULE::StdFmtMsg("^1{Left|Right|In Line}", {Variant(m::CheckSide)}));
}
