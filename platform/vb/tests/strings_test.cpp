/*
 * Pins down the string functions on UTF-8 text: positions and lengths count characters from 1,
 * case folding depends on the compare method, and character codes go through Windows-1252. Failing
 * calls are run through errorOf, which turns the raised VbError into its number so that it can be
 * compared in a table.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/vb/strings.h"
#include "vb_testing.h"

namespace platform::vb {
namespace {

using namespace testing;

TEST(Strings, CharactersCountOnceWhateverTheirBytes) {
    // Five characters in eleven bytes, so a result counted in bytes would fail nearly all the
    // checks that follow.
    const std::string s = "aé€😀b";  // 1, 2, 3 and 4 bytes
    EXPECT_EQ(Len(s), 5);
    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Left(s, 2), "aé");
    EXPECT_EQ(Right(s, 2), "😀b");
    EXPECT_EQ(Mid(s, 3, 2), "€😀");
    EXPECT_EQ(Mid(s, 4), "😀b");
    EXPECT_EQ(Mid(s, 9), "");
    EXPECT_EQ(Left(s, 99), s);
    EXPECT_EQ(InStr(s, "€"), 3);
    EXPECT_EQ(InStr(4, s, "b"), 5);
    EXPECT_EQ(InStrRev(s, "é"), 2);
    // The match at 5 would cover characters 5 and 6, past the start of 5, so the one at 2 is
    // found.
    EXPECT_EQ(InStrRev("abcabc", "bc", 5), 2);  // the match must end by the start
    EXPECT_EQ(InStr("abc", ""), 1);
    EXPECT_EQ(InStr(5, "abc", "a"), 0);
    std::string target = "añoxx";
    // Three of the four characters are used: they replace "ñox" at positions 2 to 4 and leave the
    // last x.
    MidAssign(target, 2, "ÑOS!", 3);
    EXPECT_EQ(target, "aÑOSx");
    // Two characters remain from position 4, so "12" goes in and "34" is dropped.
    MidAssign(target, 4, "1234");  // never longer
    EXPECT_EQ(target, "aÑO12");
    EXPECT_EQ(UCase("straße ñ"), "STRAßE Ñ");  // one-to-one mappings only
    EXPECT_EQ(LCase("ÀÉÎ"), "àéî");
    EXPECT_EQ(Trim("  a b \t "), "a b \t");
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(String(3, "€x"), "€€€");
    EXPECT_EQ(String(2, 163), "££");
    EXPECT_EQ(Replace("aXbxc", "x", "-"), "aXb-c");
    EXPECT_EQ(Replace("aXbxc", "x", "-", 1, -1, CompareMethod::Text), "a-b-c");
    // The result begins at position 3, which leaves "bxcx", and the count of 1 stops after the
    // first x.
    EXPECT_EQ(Replace("aXbxcx", "x", "€", 3, 1), "b€cx");  // from the start on
    EXPECT_EQ(Replace("abc", "", "-"), "abc");
}

TEST(Strings, TextCompareFoldsCase) {
    EXPECT_EQ(InStr("Grüße", "ÜSS"), 0);
    // The capital ẞ has to fold to the single character ß, or the match and its position would be
    // lost.
    EXPECT_EQ(InStr("GRÜẞE", "üß", CompareMethod::Text), 3);
    EXPECT_EQ(InStr(1, "Map Layer", "LAYER", CompareMethod::Text), 5);
    EXPECT_EQ(InStrRev("aXax", "X", -1, CompareMethod::Text), 4);
    // Binary order goes by code: "a" is 97 and "A" is 65, so the lower-case text is the greater.
    EXPECT_EQ(StrComp("abc", "ABC"), 1);
    EXPECT_EQ(StrComp("abc", "ABC", CompareMethod::Text), 0);
    EXPECT_EQ(StrComp("a", "b", CompareMethod::Text), -1);
    EXPECT_EQ(StrComp("Ä", "a", CompareMethod::Text), 1);
}

TEST(Strings, Like) {
    // Each row carries two expected results, binary for the default comparison and text_ for the
    // one that ignores case. The rows with many stars end in a letter the text lacks; a matcher
    // that retried each star against each position would take far too long on them, above all on
    // the 100000 letters of the last row.
    struct Case {
        std::string text;
        const char* pattern;
        bool binary, text_;
    } cases[] = {
        {"abc", "a*", true, true},       {"abc", "A*", false, true},   {"abc", "a?c", true, true},
        {"ac", "a?c", false, false},     {"a1c", "a#c", true, true},   {"abc", "a#c", false, false},
        {"b", "[a-c]", true, true},      {"d", "[a-c]", false, false}, {"d", "[!a-c]", true, true},
        {"B", "[a-c]", false, true},     {"x*y", "x[*]y", true, true}, {"x?y", "x[?]y", true, true},
        {"a#", "a[#]", true, true},      {"", "*", true, true},        {"", "?", false, false},
        {"ab", "a[]b", true, true},      {"é", "?", true, true},       {"Ünïcode", "ü*E", false, true},
        {"aaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false, false},
        {"file.qdf", "*.QDF", false, true}, {"a]", "a]", true, true},   {"abcbd", "a*b?", true, true},
        {"abcbd", "a*bd", true, true},   {"abcbe", "a*bd", false, false}, {"x", "[[]", false, false},
        {"[", "[[]", true, true},        {"a-", "a[-]", true, true},
        {std::string(100000, 'a'), "*a*a*a*a*a*a*b", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Like(c.text, c.pattern), c.binary) << c.text << " Like " << c.pattern;
        EXPECT_EQ(Like(c.text, c.pattern, CompareMethod::Text), c.text_) << c.text << " Like " << c.pattern << " (text)";
    }
    // A bracket left open and a range that runs backwards raise an error instead of simply not
    // matching.
    EXPECT_EQ(errorOf([] { Like("a", "[a"); }), err::InvalidPattern);
    EXPECT_EQ(errorOf([] { Like("a", "[z-a]"); }), err::InvalidPattern);
}

TEST(Strings, CodesThroughWindows1252) {
    EXPECT_EQ(Chr(163), "£");
    EXPECT_EQ(Asc("£"), 163);
    EXPECT_EQ(Chr(172), "¬");
    EXPECT_EQ(Chr(128), "€");
    EXPECT_EQ(Asc("€"), 128);
    EXPECT_EQ(Asc("Ÿ"), 159);
    // Just the first character counts.
    EXPECT_EQ(Asc("A€"), 65);
    EXPECT_EQ(Asc("Ω"), '?');  // not in the code page
    // Built with an explicit length, because the literal "\0" would convert to an empty string.
    EXPECT_EQ(Chr(0), std::string(1, '\0'));
    // Every code 1-255 is one character and comes back.
    for (int code = 1; code <= 255; ++code) {
        EXPECT_EQ(Len(Chr(code)), 1) << code;
        EXPECT_EQ(Asc(Chr(code)), code) << code;
    }
    EXPECT_EQ(ChrW(0x20AC), "€");
    // The whole code point comes back, not the first half of a UTF-16 pair.
    EXPECT_EQ(AscW("😀"), 0x1F600);
    // A negative code is taken as its 16-bit pattern, so -1 is 0xFFFF.
    EXPECT_EQ(ChrW(-1), "\uFFFF");
}

TEST(Strings, PositionsAreCheckedAsTheLanguageDoes) {
    // The error is 5 for an argument out of its range and 6 for a number too large for its type:
    // 3000000000 exceeds the 2147483647 of a 32-bit Long, and 32768 the 32767 of a 16-bit Integer.
    struct Case {
        const char* what;
        std::function<void()> call;
        std::int32_t error;
    } cases[] = {
        {"Mid 0", [] { Mid("abc", 0); }, 5},
        {"Mid length -2", [] { Mid("abc", 1, -2); }, 5},
        {"Left -1", [] { Left("abc", -1); }, 5},
        {"Right -1", [] { Right("abc", -1); }, 5},
        {"InStr 0", [] { InStr(0, "abc", "a"); }, 5},
        {"InStrRev 0", [] { InStrRev("abc", "a", 0); }, 5},
        {"Replace start 0", [] { Replace("abc", "a", "b", 0); }, 5},
        {"Space -1", [] { Space(-1); }, 5},
        {"Space past a Long", [] { Space(3000000000LL); }, 6},
        {"String of nothing", [] { String(2, ""); }, 5},
        {"Chr 256", [] { Chr(256); }, 5},
        {"Chr -1", [] { Chr(-1); }, 5},
        {"Asc empty", [] { Asc(""); }, 5},
        {"AscW empty", [] { AscW(""); }, 5},
        {"Mid statement past the end", [] { std::string s = "ab"; MidAssign(s, 3, "x"); }, 5},
        {"Len16 past 32767", [] { Len16(std::string(32768, 'a')); }, 6},
        {"position16 32768", [] { position16(32768); }, 6},
    };
    // A call that raises nothing yields 0 and so fails its row.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.error) << c.what;
    EXPECT_EQ(Len16(std::string(32767, 'a')), 32767);
    // Each \xC3 is a lead byte without its continuation and counts as one: 20000 + 12767 = 32767,
    // just within the limit.
    EXPECT_EQ(Len16(std::string(20000, 'a') + std::string(12767, '\xC3')), 32767);  // ill-formed bytes count as characters
}

}  // namespace
}  // namespace platform::vb
