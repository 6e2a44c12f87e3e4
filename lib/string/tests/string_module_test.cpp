// cStringFunctions: the routines as one table of cases (the limits that used to loop forever
// among them), long texts, and the calls by name through the registered class.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lib/string/STRING_MODULE.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/tests/phrasebook_testing.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/vb/tests/vb_testing.h"

using namespace stringlib;
using platform::com::Variant;

using phrasebook_testing::numberText;
using phrasebook_testing::outcomeText;

namespace {

// Successive tokens of one text, joined by "|", with what is left after the last one.
template <class F>
std::string tokens(std::string a, int n, F take) {
    // Each call of take cuts its token off the front of a, which is this function's own copy.
    // "a\t\tb" taken three times gives "a|", "|" and "b|", and the empty brackets then show that
    // nothing is left.
    std::string out;
    for (int i = 0; i < n; ++i) out += take(a) + "|";
    return out + "[" + a + "]";
}

// The call is stored and not run while the table is built, so that an error it raises can be
// turned into text such as "error 5" and compared like any other result.
struct StringCase {
    const char* what;
    std::function<std::string()> call;
    std::string expected;
};

TEST(StringFunctions, Cases) {
    // The first two cases capture this by reference, so it must live until the loop below has run
    // them.
    const std::string tab = "\t";
    // ReverseString takes its groups from the end: "abcde" by 2 gives "de" and "bc", and the odd
    // "a" is dropped. CycleString turns right by the count modulo the length: 2147483647 modulo 6
    // is 1, so "f" alone moves to the front; a negative count turns left. It counts characters,
    // not UTF-8 bytes, as "äöü" shows.
    const StringCase cases[] = {
        {"token", [&] { return tokens("a" + tab + tab + "b", 3, [](std::string& a) { return token(a); }); }, "a||b|[]"},
        {"StrippedToken", [&] { return tokens("a" + tab + tab + " b ", 3, [](std::string& a) { return StrippedToken(a); }); },
         "a|b||[]"},
        {"Token2 with comma space", [] { return tokens("x, y", 1, [](std::string& a) { return Token2(a, ", "); }); },
         "x|[y]"},
        {"Token2 without separator", [] { return tokens("xy", 1, [](std::string& a) { return Token2(a, ";"); }); },
         "xy|[]"},
        {"Token2 with empty separator", [] { return tokens("xy", 1, [](std::string& a) { return Token2(a, ""); }); },
         "|[xy]"},
        {"Token2At twice",
         [] {
             std::int16_t pos = 1;
             // The call has its own statement because the operands of + may be evaluated in any
             // order, and pos must be read after the call has moved it from 1 to 5, just behind
             // the ";".
             std::string first = Token2At("k=v;w", ";", pos);
             std::string out = first + "@" + std::to_string(pos);
             // The last token leaves pos at 5, so it makes no difference here whether pos is read
             // before or after the call.
             return out + " " + Token2At("k=v;w", ";", pos) + "@" + std::to_string(pos);
         },
         "k=v@5 w@5"},
        {"Token2At below 1",
         [] {
             // Positions count from 1, so 0 is refused and not taken as the start of the text.
             std::int16_t pos = 0;
             return Token2At("a", ";", pos);
         },
         "error 5"},
        {"WithoutTrailingBackslash of two", [] { return WithoutTrailingBackslash("c:\\a\\\\"); }, "c:\\a\\"},
        {"WithoutTrailingBackslash of none", [] { return WithoutTrailingBackslash("c:\\a"); }, "c:\\a"},
        {"WithTrailingBackslash", [] { return WithTrailingBackslash("c:\\a"); }, "c:\\a\\"},
        {"WithTrailingBackslash kept", [] { return WithTrailingBackslash("c:\\"); }, "c:\\"},
        {"WithTrailingBackslash of empty", [] { return WithTrailingBackslash(""); }, "\\"},
        {"FormatNumber no long", [] { return FormatNumber(Variant(std::int32_t{2147483647})); }, ""},
        {"FormatNumber no double", [] { return FormatNumber(Variant(1E+308)); }, " "},
        {"FormatNumber 0", [] { return FormatNumber(Variant(0.0)); }, "0"},
        {"FormatNumber 2.5", [] { return FormatNumber(Variant(2.5)); }, "2.5"},
        {"IsAlpha of a space", [] { return std::to_string(IsAlpha(" ")); }, "0"},
        {"IsAlpha of ab", [] { return std::to_string(IsAlpha("ab")); }, "1"},
        {"IsAlpha of é", [] { return std::to_string(IsAlpha("é")); }, "0"},
        {"IsAlphaNum of z0", [] { return std::to_string(IsAlphaNum("z0")); }, "1"},
        {"IsDigit of empty", [] { return std::to_string(IsDigit("")); }, "1"},
        {"IsDigit of x", [] { return std::to_string(IsDigit("x")); }, "0"},
        {"OccurrencesOf a", [] { return std::to_string(OccurrencesOf("banana", "a")); }, "3"},
        {"OccurrencesOf two characters", [] { return std::to_string(OccurrencesOf("banana", "an")); }, "-1"},
        {"OccurrencesOf empty", [] { return std::to_string(OccurrencesOf("banana", "")); }, "-1"},
        {"Pad 7 to 3", [] { return Pad("7", 3, "0"); }, "007"},
        {"Pad longer", [] { return Pad("1234", 3, "0"); }, "1234"},
        {"Pad with empty char", [] { return Pad("7", 3, ""); }, "error 5"},
        {"Pad past 32767", [] { return Pad("7", 40000, "0"); }, "error 6"},
        {"RemoveChar", [] { return RemoveChar("a-b-c", "-"); }, "abc"},
        {"RemoveChar of two", [] { return RemoveChar("a-b-c", "-b"); }, "a-b-c"},
        {"RemoveNonAlpha", [] { return RemoveNonAlpha("a1_b2 c", "_"); }, "a_bc"},
        {"RemovePrevailingChars", [] { return RemovePrevailingChars("  x y"); }, "x y"},
        {"RemovePrevailingChars all", [] { return RemovePrevailingChars("0000", "0"); }, ""},
        {"ReverseString by 2", [] { return ReverseString("abcdef", 2); }, "efcdab"},
        {"ReverseString drops the lead", [] { return ReverseString("abcde", 2); }, "debc"},
        {"ReverseString by 1", [] { return ReverseString("abc", 1); }, "cba"},
        {"ReverseString by 0", [] { return ReverseString("abc", 0); }, "error 5"},
        {"ReverseString by -1", [] { return ReverseString("abc", -1); }, "error 5"},
        {"RInStr overlapping", [] { return std::to_string(RInStr("aaa", "aa")); }, "2"},
        {"RInStr none", [] { return std::to_string(RInStr("abc", "x")); }, "0"},
        {"SearchAndReplace again",
         [] {
             std::string s = "abb";
             // What was just replaced is searched again: "abb" becomes "ab", and that becomes "a".
             // A single pass would stop at "ab".
             SearchAndReplace(s, "ab", "a");
             return s;
         },
         "a"},
        {"SearchAndReplace empty search",
         [] {
             std::string s = "abb";
             // The empty text would stand in place of "error 5" if the call went through. Adding s
             // afterwards shows that the refused call left it unchanged.
             std::string r = outcomeText([&] { SearchAndReplace(s, "", "a"); return std::string(); });
             return r + " " + s;
         },
         "error 5 abb"},
        {"SearchAndReplace search in replace",
         [] {
             std::string s = "abb";
             // "bb" contains "b", so each replacement would leave something new to find and the
             // repeated search would never end.
             std::string r = outcomeText([&] { SearchAndReplace(s, "b", "bb"); return std::string(); });
             return r + " " + s;
         },
         "error 5 abb"},
        {"SubstituteChar", [] { return SubstituteChar("a.b.c", ".", ","); }, "a,b,c"},
        {"SubstituteChar equal pair", [] { return SubstituteChar("a.b", ".", "."); }, "a.b"},
        {"SubstituteChar empty old", [] { return SubstituteChar("a.b", "", ","); }, "a.b"},
        {"SubstituteChar empty new", [] { return SubstituteChar("a.b", ".", ""); }, "a.b"},
        {"CycleString 2", [] { return CycleString("abcdef", 2); }, "efabcd"},
        {"CycleString -1", [] { return CycleString("abcdef", -1); }, "bcdefa"},
        {"CycleString by the length", [] { return CycleString("abcdef", 6); }, "abcdef"},
        {"CycleString 0", [] { return CycleString("abcdef", 0); }, "abcdef"},
        {"CycleString many turns", [] { return CycleString("abcdef", 2147483647); }, "fabcde"},
        {"CycleString of empty", [] { return CycleString("", 3); }, ""},
        {"CycleString by characters", [] { return CycleString("äöü", 1); }, "üäö"},
    };
    // The locale must be pinned before the loop, since the cases run there and "2.5" depends on
    // the decimal sign.
    platform::vb::testing::PinnedLocale locale(platform::vb::testing::dotLocale());
    // EXPECT_EQ lets the remaining cases run after a failure, and c.what names the one that
    // failed.
    for (const StringCase& c : cases) EXPECT_EQ(outcomeText(c.call), c.expected) << c.what;
}

TEST(StringFunctions, TextsPastTheSixteenBitRangeOverflow) {
    // 40000 is above 32767, the largest std::int16_t.
    const std::string big(40000, 'a');
    // A valid start, so that a bad position, which gives error 5, cannot be the cause of the
    // failure.
    std::int16_t pos = 1;
    EXPECT_EQ(outcomeText([&] { return Token2At(big, ";", pos); }), "error 6");
    EXPECT_EQ(outcomeText([&] { return std::to_string(OccurrencesOf(big, "a")); }), "error 6");
    // Every character would be removed and the result would be empty, so the error concerns the
    // text passed in, not the one returned.
    EXPECT_EQ(outcomeText([&] { return RemoveChar(big, "a"); }), "error 6");
    EXPECT_EQ(outcomeText([&] { return std::to_string(RInStr(big, "a")); }), "error 6");
    EXPECT_EQ(outcomeText([&] { return CycleString(big, 1); }), "error 6");
}

TEST(StringFunctions, CreatingTheFirstObjectSetsTheLibraryTranslator) {
    // No STRING.LRT beside the library in the build tree.
    platform::testing::scriptedPrompter().expect(1, "Cannot open translation database '");
    // Creation alone tries to open the database, so the expected box has to be scripted before
    // this.
    cStringFunctions functions;
    EXPECT_NE(platform::testing::scriptedPrompter().boxes().at(0).text.find("STRING.LRT"), std::string::npos);
    EXPECT_EQ(libraryTranslator().databaseName(), "");  // a file that cannot be opened clears the name
}

TEST(StringFunctions, LateBoundCallsByName) {
    // Creation by the registered name meets the missing file too, so its box is also announced
    // first.
    platform::testing::scriptedPrompter().expect(1, "STRING.LRT");
    platform::com::Late s = phrasebook_testing::createRegistered(STRING_LIBRARY, "string.cStringFunctions");
    ASSERT_TRUE(s);
    using platform::vb::CStr;
    Variant a = Variant::from_utf8("x, y");
    Variant byRef;
    // A by-reference variant points at a without owning it, so a must outlive it. The routine can
    // then change the caller's text through it.
    byRef.vt = VT_BYREF | VT_VARIANT;
    byRef.pvarVal = &a;
    EXPECT_EQ(CStr(s.call("Token2", {byRef, Variant::from_utf8(", ")})), "x");
    // Token2 has cut "x, " off the original through the reference.
    EXPECT_EQ(CStr(a), "y");
    EXPECT_EQ(CStr(s.call("Pad", {Variant::from_utf8("7"), Variant(std::int32_t{3}), Variant::from_utf8("0")})), "007");
    // The second argument is left out here, and blanks are what is removed by default.
    EXPECT_EQ(CStr(s.call("RemovePrevailingChars", {Variant::from_utf8("  x")})), "x");
    EXPECT_EQ(platform::vb::CLng(s.call("RInStr", {Variant::from_utf8("aaa"), Variant::from_utf8("aa")})), 2);
    try {
        Variant subs = Variant::from_utf8("abb");
        s.call("SearchAndReplace", {subs, Variant::from_utf8(""), Variant::from_utf8("a")});
        ADD_FAILURE() << "no error";
    } catch (const platform::com::ComError& e) {
        // The low 16 bits carry error 5. A failing HRESULT is negative as a signed number, hence
        // the cast before comparing.
        EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x800A0005u);
    }
}

}  // namespace
