// Numbers typed into text boxes, checked before a dialog uses them: numeric, whole when a
// whole number is asked for, and within optional limits. A failed check can tell the user
// why in one of four messages naming the field, and puts the focus back into the box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::forms {
class Control;
}

namespace NUMCHECK_MODULE {

// A limit of this value is no limit.
inline constexpr double kNoLimit = 1E308;

// Why a check failed (0: it passed).
enum NumberReason : std::int16_t {
    kNumberValid = 0,
    kNotNumeric = 1,
    kBelowMinimum = 2,
    kAboveMaximum = 3,
    kNotWhole = 4,
};

// The reason the text fails, or kNumberValid. A whole-number entry beyond the 32-bit range
// is above the maximum when positive and below the minimum when negative.
NumberReason NumberCheckReason(std::string_view text, bool wholeNumber, double minimum, double maximum);
// "Please enter a value between ..." for the limits given; empty when neither is.
std::string NumberRangeText(double minimum, double maximum);
// The message that reports `reason` for the field; empty for kNumberValid.
std::string NumberCheckMessage(NumberReason reason, std::string_view fieldName, double minimum, double maximum);

// True when the text is valid; a failed check with `report` beeps and shows its message
// (information icon).
bool ValidateNumber(std::string_view text, bool wholeNumber, double minimum, double maximum, bool report,
                    std::string_view fieldName);
// ValidateNumber of a label's Caption or any other control's Text; a failed check gives the
// control the focus (a control that cannot take it is left as it is).
bool CheckNumericInput(platform::forms::Control& control, bool wholeNumber, double minimum, double maximum,
                       bool report, std::string_view fieldName);

}  // namespace NUMCHECK_MODULE
