/*
 * Checks conversions, comparisons and the locale calls against fixed locale records, so the
 * results do not hang on the machine's settings. One table of calls is run twice, once with a
 * record that has "." for its decimal separator and once with ",", and each row gives the text
 * expected in both. Errors are turned into text as well, so a row can expect a failure in one
 * record and a value in the other. The last test reads the real environment and puts back the
 * variable it changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/locale.h"
#include "vb_testing.h"

namespace platform::vb {
namespace {

using namespace testing;

// Each case runs in the "." record and in the "," record; `comma` is the answer there.
struct Both {
    const char* what;
    // Run only once a record is pinned; building the table converts nothing.
    std::function<std::string()> call;
    std::string dot, comma;
};

// A result as text, or "error N".
std::string result(const std::function<std::string()>& call) {
    // Only VbError becomes text; any other exception goes on to the test framework and fails the
    // test.
    try {
        return call();
    } catch (const VbError& e) {
        return "error " + std::to_string(e.number());
    }
}

std::string num(double x) {
    char b[64];
    // Seventeen significant digits tell any two doubles apart, so a result that is off in its last
    // bit shows.
    std::snprintf(b, sizeof b, "%.17g", x);
    return b;
}

// The separators explain most of the rows whose answers differ. In the "." record the comma of
// "12,5" is a thousands mark and is dropped, giving 125; in the "," record it is the decimal mark,
// giving 12.5, which CInt rounds to the even 12. CCur shows the stored integer, the amount times
// 10000: "2,5" is 250000 as 25 and 25000 as 2.5. Val and Str answer alike in both, as they do not
// follow the record.
TEST(Conversion, OneTableInBothRecords) {
    // Rounding comes before the range check: 32767.5 goes to the even 32768 and overflows, while
    // -32768.5 goes to -32768 and fits. Hex of 255.5 is that of 256, "100". Hex digits that fill
    // 16 or 32 bits are read as signed, so &HFFFF is -1 but &H10000 is 65536. The two-digit year
    // row packs two years in one number: 20291930 says that 29 is 2029 and 30 is 1930.
    const Both cases[] = {
        // Val reads the English form in every locale.
        {"Val blanks", [] { return num(Val("  1 2 3")); }, "123", "123"},
        {"Val tabs, LF", [] { return num(Val("\t-1\n2")); }, "-12", "-12"},
        {"Val &HFFFF", [] { return num(Val("&HFFFF")); }, "-1", "-1"},
        {"Val &H10", [] { return num(Val("&H10")); }, "16", "16"},
        {"Val &HFFFFFFFF", [] { return num(Val("&HFFFFFFFF")); }, "-1", "-1"},
        {"Val &H10000", [] { return num(Val("&H10000")); }, "65536", "65536"},
        {"Val &H123456789", [] { return num(Val("&H123456789")); }, "error 6", "error 6"},
        {"Val &O17", [] { return num(Val("&O17")); }, "15", "15"},
        {"Val 1e3", [] { return num(Val("1e3")); }, "1000", "1000"},
        {"Val 1,5", [] { return num(Val("1,5")); }, "1", "1"},
        {"Val -.5", [] { return num(Val("-.5")); }, "-0.5", "-0.5"},
        {"Val 1.5.3", [] { return num(Val("1.5.3")); }, "1.5", "1.5"},
        {"Val 12abc", [] { return num(Val("12abc")); }, "12", "12"},
        {"Val abc", [] { return num(Val("abc")); }, "0", "0"},
        {"Val 1e", [] { return num(Val("1e")); }, "1", "1"},
        // Half to even, 6 past the range.
        {"CInt 2.5", [] { return std::to_string(CInt(V(2.5))); }, "2", "2"},
        {"CInt 3.5", [] { return std::to_string(CInt(V(3.5))); }, "4", "4"},
        {"CInt -2.5", [] { return std::to_string(CInt(V(-2.5))); }, "-2", "-2"},
        {"CInt 32767.5", [] { return std::to_string(CInt(V(32767.5))); }, "error 6", "error 6"},
        {"CInt -32768.5", [] { return std::to_string(CInt(V(-32768.5))); }, "-32768", "-32768"},
        {"CInt True", [] { return std::to_string(CInt(V(true))); }, "-1", "-1"},
        {"CInt 12,5", [] { return std::to_string(CInt(V("12,5"))); }, "125", "12"},
        {"CLng 2147483647.5", [] { return std::to_string(CLng(V(2147483647.5))); }, "error 6", "error 6"},
        // The user's locale.
        {"CDbl 12,5", [] { return num(CDbl(V("12,5"))); }, "125", "12.5"},
        {"CDbl 1.234,5", [] { return num(CDbl(V("1.234,5"))); }, "error 13", "1234.5"},
        {"CDbl -1,234.5", [] { return num(CDbl(V(" -1,234.5 "))); }, "-1234.5", "error 13"},
        {"CDbl &H10", [] { return num(CDbl(V("&H10"))); }, "16", "16"},
        {"CDbl True", [] { return num(CDbl(V("True"))); }, "-1", "-1"},
        {"CSng 1e39", [] { return num(CSng(V(1e39))); }, "error 6", "error 6"},
        {"CCur 2,5", [] { return std::to_string(CCur(V("2,5")).int64); }, "250000", "25000"},
        {"CBool 0", [] { return std::to_string(CBool(V("0"))); }, "0", "0"},
        {"CBool x", [] { return std::to_string(CBool(V("x"))); }, "error 13", "error 13"},
        {"IsNumeric 12,5", [] { return std::to_string(IsNumeric(V("12,5"))); }, "1", "1"},
        {"IsNumeric 12.5", [] { return std::to_string(IsNumeric(V("12.5"))); }, "1", "1"},
        {"IsNumeric 1.5,5", [] { return std::to_string(IsNumeric(V("1,5.5"))); }, "1", "0"},
        {"IsNumeric abc", [] { return std::to_string(IsNumeric(V("abc"))); }, "0", "0"},
        {"IsNumeric empty text", [] { return std::to_string(IsNumeric(V(""))); }, "0", "0"},
        {"IsNumeric Empty", [] { return std::to_string(IsNumeric(Variant())); }, "1", "1"},
        // Hex$ and Oct$: 16 bits for an Integer, else a rounded Long.
        {"Hex -1", [] { return Hex(I2(-1)); }, "FFFF", "FFFF"},
        {"Hex -1&", [] { return Hex(V(-1)); }, "FFFFFFFF", "FFFFFFFF"},
        {"Hex 255.5", [] { return Hex(V(255.5)); }, "100", "100"},
        {"Oct 8", [] { return Oct(V(8)); }, "10", "10"},
        // Null and what is no number.
        {"CInt Null", [] { return std::to_string(CInt(Variant::null())); }, "error 94", "error 94"},
        {"CDbl Null", [] { return num(CDbl(Variant::null())); }, "error 94", "error 94"},
        {"CStr Null", [] { return CStr(Variant::null()); }, "error 94", "error 94"},
        {"Hex Null", [] { return Hex(Variant::null()); }, "error 94", "error 94"},
        {"CInt abc", [] { return std::to_string(CInt(V("abc"))); }, "error 13", "error 13"},
        {"CDbl abc", [] { return num(CDbl(V("abc"))); }, "error 13", "error 13"},
        // Values as text.
        {"CStr 2.5", [] { return CStr(V(2.5)); }, "2.5", "2,5"},
        {"CStr True", [] { return CStr(V(true)); }, "True", "True"},
        {"CStr Empty", [] { return CStr(Variant()); }, "", ""},
        {"CStr 1/3", [] { return CStr(V(1.0 / 3)); }, "0.333333333333333", "0,333333333333333"},
        {"CStr 0.1+0.2", [] { return CStr(V(0.1 + 0.2)); }, "0.3", "0,3"},
        {"CStr 15 digits", [] { return CStr(V(123456789012345.0)); }, "123456789012345", "123456789012345"},
        {"CStr 1e15", [] { return CStr(V(1e15)); }, "1E+15", "1E+15"},
        {"CStr 1e-5", [] { return CStr(V(0.00001)); }, "1E-05", "1E-05"},
        {"CStr -0.0001", [] { return CStr(V(-0.0001)); }, "-0.0001", "-0,0001"},
        {"CStr Single 0.1", [] { return CStr(Variant(static_cast<double>(0.1f))); }, "0.100000001490116", "0,100000001490116"},
        {"CStr currency", [] { Variant v(V(0)); v.vt = VT_CY; v.cyVal.int64 = -12345; return CStr(v); }, "-1.2345", "-1,2345"},
        {"CStr date and time", [] { return CStr(Variant::from_date(DateSerial(2024, 3, 5) + TimeSerial(14, 7, 9))); },
         "05/03/24 14:07:09", "05.03.2024 14:07:09"},
        {"CStr date", [] { return CStr(Variant::from_date(DateSerial(2024, 3, 5))); }, "05/03/24", "05.03.2024"},
        {"CStr time", [] { return CStr(Variant::from_date(TimeSerial(9, 5, 0))); }, "09:05:00", "09:05:00"},
        // Dates from text, day first in both records; "/", "-" and "." all separate.
        {"CDate", [] { return CStr(Variant::from_date(CDate(V("5/3/2024")))); }, "05/03/24", "05.03.2024"},
        {"CDate dots", [] { return CStr(Variant::from_date(CDate(V("05.03.2024 14:07")))); }, "05/03/24 14:07:00", "05.03.2024 14:07:00"},
        {"CDate year first", [] { return CStr(Variant::from_date(CDate(V("2024-03-05")))); }, "05/03/24", "05.03.2024"},
        {"CDate two-digit year", [] { return num(Year(CDate(V("1/1/29"))) * 10000 + Year(CDate(V("1/1/30")))); }, "20291930", "20291930"},
        {"CDate name, PM", [] { return CStr(Variant::from_date(CDate(V("5 March 2024 2:07 PM")))); },
         "05/03/24 14:07:00", "error 13"},  // the month's name is the record's
        {"CDate abc", [] { return num(CDate(V("abc"))); }, "error 13", "error 13"},
        {"IsDate 31/02", [] { return std::to_string(IsDate(V("31/02/2024"))); }, "0", "0"},
        {"IsDate 29/02", [] { return std::to_string(IsDate(V("29/02/2024"))); }, "1", "1"},
        {"IsDate 29/02/2023", [] { return std::to_string(IsDate(V("29/02/2023"))); }, "0", "0"},
        {"IsDate 25:00", [] { return std::to_string(IsDate(V("25:00"))); }, "0", "0"},
        // Str$ is English everywhere.
        {"Str 5", [] { return Str(V(5)); }, " 5", " 5"},
        {"Str -2.5", [] { return Str(V(-2.5)); }, "-2.5", "-2.5"},
    };
    // The name is carried along to choose the expected column and to say in a failure message
    // which record was pinned.
    for (const auto& [locale, name] : {std::pair{dotLocale(), "."}, std::pair{commaLocale(), ","}}) {
        // Declared inside the loop so that each pass has its own pinned record, in place before
        // the first call runs.
        PinnedLocale pinned(locale);
        for (const auto& c : cases)
            EXPECT_EQ(result(c.call), std::string(name) == "." ? c.dot : c.comma) << c.what << " in the \"" << name << "\" record";
    }
}

TEST(Conversion, IntFixAndComparisonWithTrueAsMinusOne) {
    // Int goes down to the next whole number and Fix cuts towards zero, so they part only on
    // negative fractions.
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Fix(-2.5), -2);
    EXPECT_EQ(Int(2.5), 2);
    // True is stored as -1, so it equals -1 and not 1.
    EXPECT_EQ(Compare(V(-1), V(true)), 0);
    EXPECT_NE(Compare(V(1), V(true)), 0);
    EXPECT_EQ(Compare(I2(0), V(false)), 0);
    EXPECT_EQ(Compare(V(2.5), V(3)), -1);
    EXPECT_EQ(Compare(V("a"), V(1)), 1);  // a number is below any text
    // Empty takes the other side's kind: it equals 0 beside a number and "" beside a text.
    EXPECT_EQ(Compare(Variant(), V(0)), 0);
    EXPECT_EQ(Compare(Variant(), V("")), 0);
    // Binary compare goes by code, and "a" (97) is above "A" (65).
    EXPECT_EQ(Compare(V("abc"), V("ABC")), 1);
    EXPECT_EQ(Compare(V("abc"), V("ABC"), CompareMethod::Text), 0);
    // Null has no order, so there is no value at all instead of -1, 0 or 1; a caller must test for
    // that before using the result.
    EXPECT_EQ(Compare(Variant::null(), V(1)), std::nullopt);
}

TEST(Locale, LocaleCallsAnswerFromTheRecord) {
    PinnedLocale pinned(commaLocale());
    EXPECT_EQ(GetUserDefaultLCID(), 0x407u);
    int size = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0);
    // Ten characters of "dd.MM.yyyy" and the NUL.
    EXPECT_EQ(size, 11);
    // Filled with "x" so that a NUL left unwritten would show up in the comparison below.
    std::string buffer(static_cast<std::size_t>(size), 'x');
    // The user's own id is accepted as well as LOCALE_USER_DEFAULT.
    EXPECT_EQ(GetLocaleInfoA(0x407, LOCALE_SSHORTDATE, buffer.data(), size), size);
    EXPECT_STREQ(buffer.c_str(), "dd.MM.yyyy");
    // One byte short is refused outright and answers 0.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer.data(), size - 1), 0);
    // Just room for the separator and its NUL.
    char one[2];
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, one, 2), 2);
    EXPECT_STREQ(one, ",");
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, one, 2), 0);
    EXPECT_EQ(GetLocaleInfoA(0x409, LOCALE_SDECIMAL, one, 2), 0);  // not the user's
    // "_" and "-" both part language from country, and an encoding or "@" suffix does not change
    // the id. "C" and an unknown name fall back to 0x400.
    for (auto [name, id] : {std::pair{"en_US.UTF-8", 0x409}, {"en_GB", 0x809}, {"de_DE@euro", 0x407},
                            {"fr-FR", 0x40C}, {"nl_NL.utf8", 0x413}, {"C", 0x400}, {"xx_YY", 0x400}})
        EXPECT_EQ(localeIdOf(name), id) << name;
}

TEST(Locale, TheEnvironmentIsReadIntoTheRecord) {
    // The C locale is the one every system has.
    std::optional<std::string> saved;
    // Copied into a string because the pointer from getenv may no longer hold after setenv.
    if (const char* v = std::getenv("LC_ALL")) saved = v;
    // LC_ALL overrides the separate LC_ variables, so this one setting decides every category that
    // is read.
    setenv("LC_ALL", "C", 1);
    Locale l = Locale::fromEnvironment();
    // Put back before the checks, and unset if it was not set before, so later tests find the
    // environment unchanged.
    if (saved) setenv("LC_ALL", saved->c_str(), 1);
    else unsetenv("LC_ALL");
    EXPECT_EQ(l.decimalSeparator, ".");
    EXPECT_EQ(l.thousandSeparator, "");  // the C locale has none: the item is empty
    // Month first, because the C locale writes its dates as %m/%d/%y.
    EXPECT_EQ(l.shortDatePattern, "MM/dd/yy");
    EXPECT_EQ(l.dateSeparator, "/");
    EXPECT_EQ(l.longTimePattern, "HH:mm:ss");
    EXPECT_EQ(l.timeSeparator, ":");
    EXPECT_EQ(l.monthNames[0], "January");
    EXPECT_EQ(l.abbreviatedDayNames[0], "Sun");
    // "C" names no language or country, so the id is the fallback that localeIdOf gives.
    EXPECT_EQ(l.localeId, 0x400);
}

}  // namespace
}  // namespace platform::vb
