/*
 * Decides whether typed text is a usable number and, when asked, tells the user why it is not.
 * CheckNumericInput takes the text out of a control and hands it to ValidateNumber, which leaves
 * the decision to NumberCheckReason and the wording to NumberCheckMessage and NumberRangeText. The
 * same two limits travel through the whole chain, so the message names the range the value was
 * tested against. No state is kept between calls.
 */
#include "vanilla/services/NUMCHECK_MODULE.h"

#include "phrasebook/TYPECONV.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/win/metrics.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace NUMCHECK_MODULE {

namespace com = platform::com;
namespace vb = platform::vb;

// The tests run in a fixed order and the first failure is the answer: numeric, then whole, then
// the limits. With wholeNumber set and a minimum of 10, the entry 2.5 is therefore kNotWhole and
// not kBelowMinimum.
NumberReason NumberCheckReason(std::string_view text, bool wholeNumber, double minimum, double maximum) {
    const com::Variant entry = com::Variant::from_utf8(std::string(text));
    if (!vb::IsNumeric(entry)) return kNotNumeric;
    const double value = phrasebook::TypeConversion().xval(entry);
    if (wholeNumber) {
        try {
            // CLng rounds, so a fraction shows up as a difference: 2.5 becomes 2 and fails, while
            // 3.0 stays 3 and passes.
            if (static_cast<double>(vb::CLng(entry)) != value) return kNotWhole;
        } catch (const vb::VbError& e) {
            // Beyond the 32-bit range: reported against the side it lies on.
            if (e.number() != 6) throw;
            // This answer does not depend on the limits given: 3000000000 is kAboveMaximum even
            // when maximum is kNoLimit.
            return value < 0 ? kBelowMinimum : kAboveMaximum;
        }
    }
    // Both limits are inclusive. kNoLimit has to be ruled out first, because taken as a real
    // minimum 1E308 would reject practically every number.
    if (minimum != kNoLimit && value < minimum) return kBelowMinimum;
    if (maximum != kNoLimit && value > maximum) return kAboveMaximum;
    return kNumberValid;
}

std::string NumberRangeText(double minimum, double maximum) {
    using STDFMT_MODULE::StdFmtMsg;
    // The limits are compared with kNoLimit exactly, as in NumberCheckReason, so a limit is named
    // here just when it was enforced there.
    const bool hasMin = minimum != kNoLimit, hasMax = maximum != kNoLimit;
    if (hasMin && hasMax)
        return StdFmtMsg("Please enter a value between ^1 and ^2", {com::Variant(minimum), com::Variant(maximum)});
    if (hasMin) return StdFmtMsg("Please enter a value no lower than ^1", {com::Variant(minimum)});
    if (hasMax) return StdFmtMsg("Please enter a value no higher than ^1", {com::Variant(maximum)});
    return {};
}

std::string NumberCheckMessage(NumberReason reason, std::string_view fieldName, double minimum, double maximum) {
    using STDFMT_MODULE::StdFmtMsg;
    const com::Variant name = com::Variant::from_utf8(std::string(fieldName));
    // kNumberValid leaves the switch and ends at the empty string below.
    switch (reason) {
    case kNotNumeric:
        return StdFmtMsg("'^1' input value is not numeric. Please enter another value.", {name});
    case kBelowMinimum:
        // The range text is built from both limits, so an entry that is too low also learns the
        // upper limit where there is one.
        return StdFmtMsg("'^1' input value is below the minimum allowed.^n^2",
                         {name, com::Variant::from_utf8(NumberRangeText(minimum, maximum))});
    case kAboveMaximum:
        return StdFmtMsg("'^1' input value is above the maximum allowed.^n^2",
                         {name, com::Variant::from_utf8(NumberRangeText(minimum, maximum))});
    case kNotWhole:
        return StdFmtMsg("'^1' input value has been entered as a real number when an integer value was expected. "
                         "Please enter another value.",
                         {name});
    case kNumberValid:
        break;
    }
    return {};
}

bool ValidateNumber(std::string_view text, bool wholeNumber, double minimum, double maximum, bool report,
                    std::string_view fieldName) {
    const NumberReason reason = NumberCheckReason(text, wholeNumber, minimum, maximum);
    if (reason == kNumberValid) return true;
    // report decides only whether the user is told; the result is the same either way.
    if (report) {
        const std::string message = NumberCheckMessage(reason, fieldName, minimum, maximum);
        platform::win::MessageBeep(0);
        TREVAST_MODULE::MsgBoxSub(message, 64);
    }
    return false;
}

bool CheckNumericInput(platform::forms::Control& control, bool wholeNumber, double minimum, double maximum,
                       bool report, std::string_view fieldName) {
    namespace forms = platform::forms;
    std::string text;
    // A label keeps its text in Caption. The last branch reads Text by name, which lets controls
    // of other types be checked without being known here.
    if (auto* label = dynamic_cast<forms::Label*>(&control)) text = label->Caption();
    else if (auto* box = dynamic_cast<forms::TextBox*>(&control)) text = box->Text();
    else text = vb::CStr(control.get("Text"));
    const bool valid = ValidateNumber(text, wholeNumber, minimum, maximum, report, fieldName);
    if (!valid) {
        // The focus moves after the check has reported, and it moves even when report is false.
        // Only a VbError from SetFocus is dropped here.
        try {
            control.SetFocus();
        } catch (const vb::VbError&) {
            // A disabled or hidden box cannot take the focus; the answer stands.
        }
    }
    return valid;
}

}  // namespace NUMCHECK_MODULE
