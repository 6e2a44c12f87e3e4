// The statement scanner: the one small, forgiving reader of the engine's own text lines
// (symbol files, catalogue lines, connection lines, region point lists). A format of
// literals, blanks and conversions is walked against the line; each conversion stores one
// value through the next pointer argument. A malformed number never fails the scan: it
// reads as 0 and callers judge a line only by the count of conversions.
#pragma once

#include <cstdint>

#include "core/export.h"

// Conversions: %f %e %g %E %G store a double (any size modifier); %d %i %u a 32-bit
// integer; %x %X a 32-bit integer (without a modifier the low 16 bits, sign-extended);
// %c a char; %s the text up to the format character that follows it (the rest of the line
// when it ends the format) and a terminating zero; %n the count of input characters
// consumed. Flags and widths are ignored. Numbers are read in the English format whatever
// the locale. A blank in the format skips any run of blanks and tabs; any other literal
// must match exactly. The number of conversions performed; the scan stops at a mismatch
// and when the line ends.
ORBEL_API std::int32_t ScanLine(const char* line, const char* format, ...);

// The first character of text not in the set (the terminating zero at the latest).
ORBEL_API const char* SkipCharsInSet(const char* text, const char* set);

// The hexadecimal digits at the start of the text (no 0x prefix); overflow wraps.
ORBEL_API std::uint32_t ParseHex(const char* text);
