// The string library's text routines (the members of cStringFunctions) and the library's
// own translator. Texts are UTF-8 counted in characters, positions from 1, comparisons
// binary. Routines that step through positions raise 6 on a text past 32,767 characters;
// failures throw vb::VbError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/string/export.h"
#include "platform/com/variant.h"

namespace phrasebook {
class Translator;
}

namespace stringlib {

using platform::com::VARIANT;

// The whole number and the real number that stand for a missing number.
inline constexpr std::int32_t kNoLong = 2147483647;
inline constexpr double kNoDouble = 1E+308;

// This thread's library translator (no database until a cStringFunctions is created).
STRING_API phrasebook::Translator& libraryTranslator();
// What creating a cStringFunctions does: the library translator's database becomes
// STRING.LRT in the library's folder (found whatever its case).
STRING_API void initStringFunctions();

STRING_API std::string token(std::string& a);
STRING_API std::string Token2(std::string& a, std::string_view t);
STRING_API std::string Token2At(std::string_view a, std::string_view t, std::int16_t& pos);
STRING_API std::string WithoutTrailingBackslash(std::string_view thePath);
STRING_API std::string WithTrailingBackslash(std::string_view aString);
STRING_API std::string FormatNumber(const VARIANT& value);
STRING_API bool IsAlpha(std::string_view c);
STRING_API bool IsAlphaNum(std::string_view c);
STRING_API bool IsDigit(std::string_view c);
STRING_API std::int16_t OccurrencesOf(std::string_view source, std::string_view c);
STRING_API std::string Pad(std::string_view t, std::int32_t padLen, std::string_view c);
STRING_API std::string RemoveChar(std::string_view theString, std::string_view theChar);
STRING_API std::string RemoveNonAlpha(std::string_view theString, std::string_view extra);
STRING_API std::string RemovePrevailingChars(std::string_view theString, std::string_view charsToRemove = " ");
// A chunk below 1 raises 5.
STRING_API std::string ReverseString(std::string_view s, std::int16_t chunk);
STRING_API std::int16_t RInStr(std::string_view s, std::string_view ss);
// An empty `search`, or one that `replace` contains, raises 5 and leaves `subs` as it was.
STRING_API void SearchAndReplace(std::string& subs, std::string_view search, std::string_view replace);
STRING_API std::string StrippedToken(std::string& a);
// An empty or equal pair gives the text unchanged.
STRING_API std::string SubstituteChar(std::string_view theString, std::string_view oldChar, std::string_view newChar);
STRING_API std::string CycleString(std::string_view s, std::int32_t shift);

// cStringFunctions for our own callers: creating one runs initStringFunctions.
class STRING_API cStringFunctions {
public:
    cStringFunctions() { initStringFunctions(); }
};

}  // namespace stringlib
