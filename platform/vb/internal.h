// What only platform_vb's own files share: texts as characters and the simple case rules.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/vb/locale.h"

namespace platform::vb::detail {

// UTF-8 to characters and back (ill-formed bytes become U+FFFD, as BSTRs do).
std::u32string chars(std::string_view text);
std::string utf8(std::u32string_view text);

// Simple one-to-one case mappings (C.UTF-8's tables; ASCII when they are missing).
char32_t lowerChar(char32_t c);
char32_t upperChar(char32_t c);
// The form keys, Like and text compare match on.
inline char32_t foldChar(char32_t c) { return lowerChar(upperChar(c)); }
std::u32string folded(std::u32string_view text);

// A by-reference value read through (the view owns nothing; never clear it).
VARIANT view(const VARIANT& v);

// A text in the locale's number form ("1.234,5"), blanks around it allowed; false when it
// is no number.
bool localeNumber(std::string_view text, const Locale& locale, double& out);
// The general format: `digits` significant digits, exponent form below 1E-4 and from
// 1E+digits, the locale's decimal separator.
std::string generalNumber(double x, int digits, std::string_view decimalSeparator);
// A date as text (short date, long time, or one of them alone).
std::string dateText(DATE d, const Locale& locale);

// Dates by a pattern of Format ("dd/mm/yyyy hh:nn").
std::string formatDate(DATE d, std::string_view pattern, int firstDay, int firstWeek, const Locale& locale);
// A pattern of the locale calls ("dd/MM/yy", "h:mm:ss tt") as a pattern of Format.
std::string formatPatternOf(std::string_view localePattern);

}  // namespace platform::vb::detail
