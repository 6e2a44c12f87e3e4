// Format$: a value as text by a pattern, in the user's locale.
//
// Text: "@" a character or a blank, "&" a character or nothing, filled from the right unless
// "!" (from the left), "<" and ">" lower and upper case.
// Numbers: "0" a digit or 0, "#" a digit or nothing, "." the decimal separator, "," between
// digit placeholders grouping by thousands (right of them, before the point: thousands
// scaling), "%" times 100, "\x" and "..." literals, up to three ";" sections (positive,
// negative, zero). The decimal form of 15 significant digits is rounded half away from zero.
// Dates: d dd ddd dddd ddddd, w ww, m mm mmm mmmm (minutes right after h or hh), q, y, yy
// yyyy, h hh n nn s ss, ttttt, c, AM/PM am/pm A/P a/p AMPM; "/" and ":" print the locale's
// separators. Named patterns: "General Number", "Fixed", "Standard", "Percent",
// "General Date", "Short Date", "Long Time", "Short Time". No pattern: the general format
// (as CStr). `firstDay` 1 is Sunday; `firstWeek` 1 the week of 1 January, 2 the first week
// of four days, 3 the first whole week (0 for either: the default).
#pragma once

#include <string>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/vb/export.h"

namespace platform::vb {

PLATFORM_VB_API std::string Format(const VARIANT& value, std::string_view pattern = {}, int firstDay = 1,
                                   int firstWeek = 1);

}  // namespace platform::vb
