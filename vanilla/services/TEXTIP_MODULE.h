// TextIP asks for one value in the small input panel (frmPopupIP) that opens beside the
// control being edited. A format control string describes the value: N numeric, I integer,
// U and L force the case of typed letters, M several lines, S nothing, and $[...] a set of
// characters that may (or with $[!...] may not) be typed, with \ escapes and a-b ranges.
// Optional limits bound a number or the length of a text; 1E308 is no limit. On OK the
// value goes back into the caller's variable or control.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace platform::forms {
class Control;
}

namespace TEXTIP_MODULE {

// ---- shared with the input panel, reset by every call ----

// Bit 0 whole numbers only, bit 1 numeric, bit 2 force upper case, bit 3 force lower case.
extern std::int16_t TextIPFlags;
// The characters that may be typed (empty: any) and those that may not.
extern std::string TextIPAllowed;
extern std::string TextIPExcluded;
// The lowest and highest value (numeric input) or shortest and longest length (text input).
extern double TextIPMinimum;
extern double TextIPMaximum;

inline constexpr std::int16_t kIntegerOnly = 1;
inline constexpr std::int16_t kNumeric = 2;
inline constexpr std::int16_t kForceUpper = 4;
inline constexpr std::int16_t kForceLower = 8;
inline constexpr double kNoLimit = 1E308;

// The pen recogniser's alphabets the edit box is given: everything, or digits and
// punctuation (N and I).
inline constexpr std::int32_t kCharSetAll = 0x43FF;
inline constexpr std::int32_t kCharSetNumeric = 0x400C;

inline constexpr const char* kBadFormatMessage = "Bad format control string passed to TextIP()";
inline constexpr const char* kUnsupportedTargetMessage = "Only TextBox & Label controls supported";

// What TextIP edits: a variable, or a control (a label, a text box, an ObEdit or an ObSpin).
struct TextIPTarget {
    platform::com::Variant* variable = nullptr;
    platform::forms::Control* control = nullptr;
    TextIPTarget(platform::com::Variant& v) : variable(&v) {}
    TextIPTarget(platform::forms::Control& c) : control(&c) {}
};

// Shows the panel modally with the caption (translated) and the value of the target; True
// when the user confirmed with OK (the value is then in the target). The format is consumed.
// A format error beeps, says so and shows the panel with what was read before it; a target
// that holds Null raises 94.
bool TextIP(std::string_view caption, std::string& format, double minimum, double maximum, TextIPTarget target,
            platform::forms::Control* nearControl = nullptr, platform::forms::Control* offsetControl = nullptr);

// Reads the character-set group at the front of the format ("$[" set "]") into
// TextIPAllowed (or, negated, TextIPExcluded); the format keeps what follows the group.
// False when the group has no closing bracket.
bool ParseTextIPFormat(std::string& format);

// Whether the text may be confirmed under the current settings: numeric (and without a
// decimal separator for whole numbers) within the limits, or a text whose length lies
// within them; and its last character is not an excluded one.
bool TextIPValid(const std::string& text);

}  // namespace TEXTIP_MODULE
