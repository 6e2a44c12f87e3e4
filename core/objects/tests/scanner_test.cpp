#include "core/objects/SCANNER.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// Two words, as the symbol file reads a definition line.
struct WordsCase {
    const char* line;
    const char* format;
    std::int32_t count;
    const char* first;
    const char* second;
};

TEST(ScanLine, WordsStopAtTheCharacterAfterTheConversion) {
    const WordsCase cases[] = {
        {"DEFINE VECTOR Tree one", "DEFINE %s %s", 2, "VECTOR", "Tree one"},
        {"define x", "DEFINE %s", 0, "", ""},                       // literals are case-sensitive
        {"DEFINE\tVECTOR Tree", "DEFINE %s %s", 2, "VECTOR", "Tree"}, // a format blank skips a tab
        {"A\tB C", "%s %s", 2, "A\tB", "C"},                         // %s stops at a blank, not a tab
        {" 'big tree' rest of it", " '%s' %s", 2, "big tree", "rest of it"},
        {"", "%s %s", 0, "", ""},
        {"DEF", "DEFINE %s", 0, "", ""},  // the line ends inside a literal
        {"X", "X%s", 0, "", ""},          // the line is used up before the conversion
    };
    for (const WordsCase& c : cases) {
        char first[64] = "";
        char second[64] = "";
        EXPECT_EQ(ScanLine(c.line, c.format, first, second), c.count) << c.line;
        EXPECT_STREQ(first, c.first) << c.line;
        EXPECT_STREQ(second, c.second) << c.line;
    }
}

struct NumbersCase {
    const char* line;
    const char* format;
    std::int32_t count;
    double a, b, c;
};

TEST(ScanLine, NumbersNeverFailTheScan) {
    const NumbersCase cases[] = {
        {" 12,abc 5", " %f,%f %f", 3, 12.0, 0.0, 0.0},  // a missing number reads 0 and stays put
        {"1.5 -2.25e1 +3", "%lf %lf %lf", 3, 1.5, -22.5, 3.0},
        {"1,5 2", "%f %f", 2, 1.0, 0.0, 0.0},           // a comma is no decimal point; a format
                                                        // blank needs no input blank
        {".5 -.25 7.", "%g %g %g", 3, 0.5, -0.25, 7.0},
        {"1e999 -1e999 1e-999", "%f %f %f", 3, HUGE_VAL, -HUGE_VAL, 0.0},
        {"--3 x", "%f %f", 2, 0.0, 0.0, 0.0},
    };
    for (const NumbersCase& c : cases) {
        double a = -1, b = -1, d = -1;
        EXPECT_EQ(ScanLine(c.line, c.format, &a, &b, &d), c.count) << c.line;
        if (c.count >= 1) {
            EXPECT_EQ(a, c.a) << c.line;
        }
        if (c.count >= 2) {
            EXPECT_EQ(b, c.b) << c.line;
        }
        if (c.count >= 3) {
            EXPECT_EQ(d, c.c) << c.line;
        }
    }
}

TEST(ScanLine, IntegersHexCharactersAndCounts) {
    std::int32_t i = 0, j = 0, k = 0;
    EXPECT_EQ(ScanLine("0xFFFF", "0x%x", &i), 1);
    EXPECT_EQ(i, -1);  // low 16 bits, sign-extended
    EXPECT_EQ(ScanLine("0xFFFF", "0x%lx", &i), 1);
    EXPECT_EQ(i, 65535);
    EXPECT_EQ(ScanLine("0x12345678", "0x%lX", &i), 1);
    EXPECT_EQ(i, 0x12345678);

    EXPECT_EQ(ScanLine("-42 17x 5", "%d %ld %i", &i, &j, &k), 3);  // no digit at 'x': 0, counted
    EXPECT_EQ(i, -42);
    EXPECT_EQ(j, 17);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(ScanLine("4294967297", "%u", &i), 1);  // wraps to 32 bits
    EXPECT_EQ(i, 1);

    std::int32_t offset = -1;
    EXPECT_EQ(ScanLine("USE Big Tree", " USE %n", &offset), 1);
    EXPECT_EQ(offset, 4);

    char c = 0;
    EXPECT_EQ(ScanLine("a=q", "a=%c", &c), 1);
    EXPECT_EQ(c, 'q');
    EXPECT_EQ(ScanLine("50% 3", "50%% %d", &i), 1);  // %% is a literal percent sign
    EXPECT_EQ(i, 3);
    j = -1;
    EXPECT_EQ(ScanLine("7 8", "%5.2d %q%d", &i, &j), 2);  // widths ignored; %q stores nothing
    EXPECT_EQ(i, 7);
    EXPECT_EQ(j, 8);
}

// The "C" locale comes back however the test ends.
struct CLocaleAtExit {
    ~CLocaleAtExit() { std::setlocale(LC_ALL, "C"); }
};

TEST(ScanLine, ReadsEnglishNumbersUnderACommaLocale) {
    const CLocaleAtExit restore;
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8"};
    const char* set = nullptr;
    for (const char* name : names)
        if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
    if (!set) GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated (scripts/install-deps.sh makes it)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale really uses a decimal comma

    double a = 0, b = 0;
    std::int32_t n = 0;
    EXPECT_EQ(ScanLine("1.5 2,5", "%f %f", &a, &b), 2);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 2.0);  // the comma ends the number
    EXPECT_EQ(ScanLine("-1234.125e-1,7", "%f,%d", &a, &n), 2);
    EXPECT_EQ(a, -123.4125);
    EXPECT_EQ(n, 7);
}

TEST(ScanHelpers, SkipCharsInSetAndParseHex) {
    const char* text = "  \t x";
    EXPECT_EQ(SkipCharsInSet(text, " \t"), text + 4);
    EXPECT_EQ(*SkipCharsInSet("aaa", "a"), '\0');
    EXPECT_EQ(ParseHex("1aF g"), 0x1AFu);
    EXPECT_EQ(ParseHex("0x10"), 0u);  // no 0x prefix
    EXPECT_EQ(ParseHex("123456789"), 0x23456789u);  // overflow wraps
    EXPECT_EQ(ParseHex(""), 0u);
}

}  // namespace
