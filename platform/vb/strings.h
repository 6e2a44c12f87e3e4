// The run time's text functions. Texts are UTF-8 and counted in characters, never bytes;
// positions count from 1. A position below 1 (or a negative length) raises 5. Codes 128 to
// 255 of Chr and Asc are the Windows-1252 characters ("£" is 163). Text compare and Like
// fold case with the simple one-to-one mappings, character by character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vb/export.h"

namespace platform::vb {

enum class CompareMethod { Binary = 0, Text = 1 };

PLATFORM_VB_API std::int32_t Len(std::string_view s);
// The length as a 16-bit position: past 32767 characters raises 6.
PLATFORM_VB_API std::int16_t Len16(std::string_view s);
// A 32-bit position kept in a 16-bit variable: outside -32768..32767 raises 6.
PLATFORM_VB_API std::int16_t position16(std::int64_t position);

PLATFORM_VB_API std::string Left(std::string_view s, std::int64_t length);
PLATFORM_VB_API std::string Right(std::string_view s, std::int64_t length);
// From `start` to the end when `length` is -1.
PLATFORM_VB_API std::string Mid(std::string_view s, std::int64_t start, std::int64_t length = -1);
// The Mid statement: overwrites characters of `target` from `start` with those of
// `replacement`, at most `length` (-1: all of it), never changing the length of `target`.
PLATFORM_VB_API void MidAssign(std::string& target, std::int64_t start, std::string_view replacement,
                               std::int64_t length = -1);

// The position of `find` in `s` from `start`, 0 when it is not there.
PLATFORM_VB_API std::int32_t InStr(std::int64_t start, std::string_view s, std::string_view find,
                                   CompareMethod compare = CompareMethod::Binary);
inline std::int32_t InStr(std::string_view s, std::string_view find, CompareMethod compare = CompareMethod::Binary) {
    return InStr(1, s, find, compare);
}
// The last position of `find` that ends at or before `start` (-1: the end of `s`).
PLATFORM_VB_API std::int32_t InStrRev(std::string_view s, std::string_view find, std::int64_t start = -1,
                                      CompareMethod compare = CompareMethod::Binary);
// -1, 0 or 1.
PLATFORM_VB_API int StrComp(std::string_view a, std::string_view b, CompareMethod compare = CompareMethod::Binary);
// "*" any run, "?" one character, "#" one digit, "[a-z]" one of a list, "[!a-z]" one not
// in it; "[" that is never closed raises 93.
PLATFORM_VB_API bool Like(std::string_view s, std::string_view pattern, CompareMethod compare = CompareMethod::Binary);

PLATFORM_VB_API std::string UCase(std::string_view s);
PLATFORM_VB_API std::string LCase(std::string_view s);
// Spaces only, as the language trims.
PLATFORM_VB_API std::string Trim(std::string_view s);
PLATFORM_VB_API std::string LTrim(std::string_view s);
PLATFORM_VB_API std::string RTrim(std::string_view s);
PLATFORM_VB_API std::string Space(std::int64_t count);
// `count` copies of the first character of `c` (5 when it is empty), or of Chr(code).
PLATFORM_VB_API std::string String(std::int64_t count, std::string_view c);
PLATFORM_VB_API std::string String(std::int64_t count, std::int32_t code);
// The text from `start` on with `find` replaced at most `count` times (-1: every time).
PLATFORM_VB_API std::string Replace(std::string_view s, std::string_view find, std::string_view with,
                                    std::int64_t start = 1, std::int64_t count = -1,
                                    CompareMethod compare = CompareMethod::Binary);

// Codes 0-255 (Windows-1252 above 127); other codes raise 5.
PLATFORM_VB_API std::string Chr(std::int32_t code);
// The Windows-1252 code of the first character ("?" for one it lacks); 5 for "".
PLATFORM_VB_API std::int32_t Asc(std::string_view s);
// Any character by its code (a negative 16-bit code counts from 65536).
PLATFORM_VB_API std::string ChrW(std::int32_t code);
PLATFORM_VB_API std::int32_t AscW(std::string_view s);

}  // namespace platform::vb
