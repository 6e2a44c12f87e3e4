// The run time's conversions. `Val` reads the English form only ("." as decimal point,
// whatever the locale); the C* functions, IsNumeric and IsDate read and write in the user's
// locale (userLocale()). Null raises 94, a value that is no number (or no date) 13, a
// result out of the target's range 6. Fractions become integers half to even.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/vb/export.h"
#include "platform/vb/locale.h"
#include "platform/vb/strings.h"

namespace platform::vb {

// The leading number of a text: blanks, tabs and line feeds are skipped wherever they
// stand; a sign, digits with one "." and an exponent, or &H / &O with up to 4 hex digits
// (6 octal) as a 16-bit and up to 8 (11) as a 32-bit signed integer; 0 when the text starts
// with no number.
PLATFORM_VB_API double Val(std::string_view text);

PLATFORM_VB_API std::int16_t CInt(const VARIANT& value);
PLATFORM_VB_API std::int32_t CLng(const VARIANT& value);
PLATFORM_VB_API float CSng(const VARIANT& value);
PLATFORM_VB_API double CDbl(const VARIANT& value);
PLATFORM_VB_API CY CCur(const VARIANT& value);
PLATFORM_VB_API DATE CDate(const VARIANT& value);
PLATFORM_VB_API bool CBool(const VARIANT& value);
// A value as text: True/False, Empty "", numbers in the general format (15 significant
// digits, 7 for a Single), dates in the locale's short date and long time (the date alone
// at midnight, the time alone on day 0).
PLATFORM_VB_API std::string CStr(const VARIANT& value);
PLATFORM_VB_API bool IsNumeric(const VARIANT& value);
PLATFORM_VB_API bool IsDate(const VARIANT& value);
// A date and time read from text as CDate reads it, but in `locale`'s order and names
// instead of the user's; nothing when the text is no date.
PLATFORM_VB_API std::optional<DATE> readDate(std::string_view text, const Locale& locale);

// Rounding down and towards zero.
PLATFORM_VB_API double Int(double x);
PLATFORM_VB_API double Fix(double x);
// Upper-case hex and octal digits; a negative 16-bit value (Integer, Byte, Boolean) in 16
// bits, anything else rounded to a 32-bit Long.
PLATFORM_VB_API std::string Hex(const VARIANT& value);
PLATFORM_VB_API std::string Oct(const VARIANT& value);
// A number in the English form, with a leading space when it is not negative.
PLATFORM_VB_API std::string Str(const VARIANT& value);

// Two values compared as the language compares Variants: numbers (True as -1, dates as
// their serial number, Empty as 0) by value, texts by `compare`, a number below any text.
// Nothing when either is Null.
PLATFORM_VB_API std::optional<int> Compare(const VARIANT& a, const VARIANT& b,
                                           CompareMethod compare = CompareMethod::Binary);

}  // namespace platform::vb
