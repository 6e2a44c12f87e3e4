/*
 * Checks Format on numbers, text, dates and week numbers under two pinned locale records, one with
 * "." and one with "," as the decimal separator. Number results are written once for the "."
 * record and derived for the other by swapping separators; date results are listed for both, since
 * names and patterns differ as well. A PinnedLocale is created before the calls it governs and
 * lasts for its scope, so expected texts do not depend on the machine's settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "vb_testing.h"

namespace platform::vb {
namespace {

using namespace testing;

// The "," record's text for the "." record's: the two separators trade places.
std::string swapped(std::string s) {
    // Both characters are decided in one pass, so "1,234.57" becomes "1.234,57". Replacing one
    // after the other would turn the first ones back again.
    for (char& c : s) c = c == '.' ? ',' : c == ',' ? '.' : c;
    return s;
}

// The expected text is the one for the "." record.
struct NumberCase {
    const char* pattern;
    double value;
    const char* dot;
};

// Every pattern with a positive, a negative, a zero and a 5 at the rounding place (rounded
// away from zero, on the 15-digit decimal form: 1.005 is 1.01).
const NumberCase kNumbers[] = {
    {"0.0", 1234.5678, "1234.6"}, {"0.0", -1234.5678, "-1234.6"}, {"0.0", 0, "0.0"}, {"0.0", 2.25, "2.3"},
    {"0.0", -2.25, "-2.3"},
    {"00", 1234.5678, "1235"}, {"00", -1234.5678, "-1235"}, {"00", 0, "00"}, {"00", 2.5, "03"}, {"00", -2.5, "-03"},
    {"##", 1234.5678, "1235"}, {"##", -1234.5678, "-1235"}, {"##", 0, ""}, {"##", 2.5, "3"}, {"##", 0.4, ""},
    {"####", 1234.5678, "1235"}, {"####", -7.5, "-8"}, {"####", 0, ""}, {"####", 0.5, "1"},
    {"000.00", 1234.5678, "1234.57"}, {"000.00", -1234.5678, "-1234.57"}, {"000.00", 0, "000.00"},
    {"000.00", 1.005, "001.01"}, {"000.00", -1.005, "-001.01"},
    {"0.##", 1234.5678, "1234.57"}, {"0.##", -1234.5678, "-1234.57"}, {"0.##", 0, "0."}, {"0.##", 1.005, "1.01"},
    {"0.##", 1.5, "1.5"}, {"0.##", 2, "2."},
    {"####0.000", 1234.5678, "1234.568"}, {"####0.000", -1234.5678, "-1234.568"}, {"####0.000", 0, "0.000"},
    {"####0.000", 0.0005, "0.001"}, {"####0.000", -0.0005, "-0.001"},
    {"######0.00#", 1234.5678, "1234.568"}, {"######0.00#", -1.5, "-1.50"}, {"######0.00#", 0, "0.00"},
    {"######0.00#", 2.0005, "2.001"},
    {"##0.00#", 12.3456, "12.346"}, {"##0.00#", -12.3, "-12.30"}, {"##0.00#", 0, "0.00"}, {"##0.00#", 2.0005, "2.001"},
    {"0.0############", 1234.5678, "1234.5678"}, {"0.0############", -1.0 / 3, "-0.3333333333333"},
    {"0.0############", 0, "0.0"}, {"0.0############", 5e-14, "0.0000000000001"},
    {"0000000;-000000", 1234.5678, "0001235"}, {"0000000;-000000", -1234.5678, "-001235"},
    {"0000000;-000000", 0, "0000000"}, {"0000000;-000000", -2.5, "-000003"},
    {"###,###,###,###,###.00", 1234.5678, "1,234.57"}, {"###,###,###,###,###.00", -1234.5678, "-1,234.57"},
    {"###,###,###,###,###.00", 0, ".00"}, {"###,###,###,###,###.00", 1234567.005, "1,234,567.01"},
    {"###,###,###,###,###.00", 123456789012.5, "123,456,789,012.50"},
    {"##0.00", 1234.5678, "1234.57"}, {"##0.00", -0.125, "-0.13"}, {"##0.00", 0, "0.00"}, {"##0.00", 0.125, "0.13"},
    {"#0.0000", 1234.5678, "1234.5678"}, {"#0.0000", -3, "-3.0000"}, {"#0.0000", 0, "0.0000"},
    {"#0.0000", 0.00005, "0.0001"},
    {"####000", 1234.5678, "1235"}, {"####000", -2.5, "-003"}, {"####000", 0, "000"}, {"####000", 2.5, "003"},
    // Named patterns, sections, scaling, literals.
    {"Fixed", 1234.5678, "1234.57"}, {"Standard", -1234.5678, "-1,234.57"}, {"Standard", 0, "0.00"},
    {"Percent", 0.12345, "12.35%"}, {"General Number", 1234.5678, "1234.5678"}, {"General Number", -0.5, "-0.5"},
    {"0.00;(0.00);\\z\\e\\r\\o", -1.5, "(1.50)"}, {"0.00;(0.00);\\z\\e\\r\\o", 0, "zero"},
    {"0.00;(0.00);\\z\\e\\r\\o", 1.5, "1.50"}, {"#,##0,", 1234567, "1,235"},
    {"\"EUR \"0.00", 2.5, "EUR 2.50"}, {".00", 12.5, "12.50"},
};

// "#" shows no digit for a leading zero, so 0.4 under "##" is empty, while "0" forces one. A
// decimal point in the pattern stays even with nothing after it: 2 under "0.##" is "2.". A second
// section formats negatives with its own sign, so -2.5 under "0000000;-000000" is "-000003". A
// comma at the end divides by a thousand: 1234567 under "#,##0," becomes 1234.567 and then
// "1,235".
TEST(Format, NumberPatternsInBothRecords) {
    for (bool comma : {false, true}) {
        // Pinned anew on each pass, so one record is in force for the whole table before the other
        // takes over.
        PinnedLocale pinned(comma ? commaLocale() : dotLocale());
        for (const auto& c : kNumbers) {
            std::string expected = comma ? swapped(c.dot) : c.dot;
            // Literal texts keep their own characters.
            if (std::string(c.pattern).find('"') != std::string::npos && comma) expected = "EUR 2,50";
            EXPECT_EQ(Format(V(c.value), c.pattern), expected)
                << c.pattern << " of " << c.value << (comma ? " in the \",\" record" : "");
        }
    }
}

TEST(Format, WithoutAPatternAndOnOtherValues) {
    PinnedLocale pinned(commaLocale());
    // Even without a pattern the decimal separator comes from the locale. Empty and Null both give
    // an empty text.
    EXPECT_EQ(Format(V(2.5)), "2,5");
    EXPECT_EQ(Format(V(true)), "True");
    EXPECT_EQ(Format(Variant()), "");
    EXPECT_EQ(Format(Variant::null()), "");
    EXPECT_EQ(Format(V("12,5"), "0.00"), "12,50");  // numeric text in the locale
    // Text that is no number passes through a number pattern unchanged instead of raising an
    // error.
    EXPECT_EQ(Format(V("abc"), "0.00"), "abc");
    EXPECT_EQ(Format(I2(-1), "0"), "-1");
}

// Text placeholders: "@" a character or a blank, "&" a character or nothing, filled from the
// right unless "!"; a number is formatted as its text.
TEST(Format, TextPlaceholders) {
    // The "." record matters for the last check, where a number first becomes text.
    PinnedLocale pinned(dotLocale());
    struct Case {
        const char* value;
        const char* pattern;
        const char* expected;
    };
    // Text longer than its placeholders is kept whole, not cut. Filling from the right puts "1234"
    // of "5551234" into the last four places and leaves "555" before the dash. ">" and "<" change
    // the case of the text, and a backslash makes the next character a literal.
    const Case cases[] = {
        {"76.5", "@@@@@@@@", "    76.5"},
        {"76.5", "!@@@@@@@@", "76.5    "},
        {"abc", "&&&&&", "abc"},
        {"abcdef", "@@@", "abcdef"},
        {"abcdef", "!@@@", "abcdef"},
        {"5551234", "@@@-@@@@", "555-1234"},
        {"abc", ">@@@", "ABC"},
        {"ABC", "<@\\-@@", "a-bc"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(V(c.value), c.pattern), c.expected) << c.pattern;
    // The number becomes the four characters "76.5", so two of the six places are blank.
    EXPECT_EQ(Format(V(76.5), "@@@@@@"), "  76.5");
}

TEST(Format, DatesWithTheLocaleSeparators) {
    // Adding the two serials is right here because the date lies after day 0.
    DATE d = DateSerial(2024, 3, 5) + TimeSerial(14, 7, 9);  // a Tuesday
    // "/" stands for the locale's date separator, so it turns into "." in the second column. Named
    // patterns such as "Short Date" take their whole layout from the locale, including the length
    // of the year, and day and month names take its language.
    struct Case {
        const char* pattern;
        const char* dot;
        const char* comma;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024", "05.03.2024"},
        {"yyyy/mm/dd hh:nn", "2024/03/05 14:07", "2024.03.05 14:07"},
        {"hh:nn:ss", "14:07:09", "14:07:09"},
        {"dd", "05", "05"},
        {"d/m/yy", "5/3/24", "5.3.24"},
        {"Short Date", "05/03/24", "05.03.2024"},
        {"Long Time", "14:07:09", "14:07:09"},
        {"Short Time", "14:07", "14:07"},
        {"General Date", "05/03/24 14:07:09", "05.03.2024 14:07:09"},
        {"ddd d mmm yyyy", "Tue 5 Mar 2024", "Di 5 Mär 2024"},
        {"dddd, mmmm", "Tuesday, March", "Dienstag, März"},
        {"hh:mm", "14:07", "14:07"},  // m right after h is the minute
        {"h:nn AM/PM", "2:07 PM", "2:07 PM"},
        {"h:nn am/pm", "2:07 pm", "2:07 pm"},
        {"h:nn a/p", "2:07 p", "2:07 p"},
        {"q y w ww", "1 65 3 10", "1 65 3 10"},
        {"\"day\" d", "day 5", "day 5"},
    };
    for (bool comma : {false, true}) {
        PinnedLocale pinned(comma ? commaLocale() : dotLocale());
        for (const auto& c : cases)
            EXPECT_EQ(Format(Variant::from_date(d), c.pattern), comma ? c.comma : c.dot) << c.pattern;
        // A number is a date to a date pattern.
        EXPECT_EQ(Format(V(DateSerial(2024, 3, 5)), "dd/mm/yyyy"), comma ? "05.03.2024" : "05/03/2024");
        // A date without a pattern comes out as "General Date" does.
        EXPECT_EQ(Format(Variant::from_date(d)), comma ? "05.03.2024 14:07:09" : "05/03/24 14:07:09");
    }
    // A record with a 12-hour long time and "." between time parts. "Long Time" follows its
    // pattern, and the ":" written there still turns into the record's separator. "hh:nn" has no
    // AM/PM mark, so it keeps the 24-hour 14.
    Locale twelve = dotLocale();
    twelve.timeSeparator = ".";
    twelve.longTimePattern = "h:mm:ss tt";
    PinnedLocale pinned(twelve);
    EXPECT_EQ(Format(Variant::from_date(d), "Long Time"), "2.07.09 PM");
    EXPECT_EQ(Format(Variant::from_date(d), "hh:nn"), "14.07");
}

TEST(Format, WeeksFollowTheFirstDayAndWeek) {
    PinnedLocale pinned(dotLocale());
    // The two numbers after the pattern are the first day of the week and the rule for the first
    // week. The same Tuesday falls in week 9 or 10 depending on them.
    Variant d = Variant::from_date(DateSerial(2024, 3, 5));
    EXPECT_EQ(Format(d, "w", 2), "2");       // Monday first
    EXPECT_EQ(Format(d, "ww", 1, 3), "9");   // the first whole week starts on 7 January
    EXPECT_EQ(Format(d, "ww", 2, 2), "10");  // the first week of four days
    Variant jan1 = Variant::from_date(DateSerial(2021, 1, 1));  // a Friday
    // With Monday first, the week of this Friday has only three days in 2021, fewer than the four
    // it needs to be that year's first. Under rule 1 the week holding 1 January is week 1 whatever
    // its length.
    EXPECT_EQ(Format(jan1, "ww", 2, 2), "53");  // still the last week of 2020
    EXPECT_EQ(Format(jan1, "ww", 1, 1), "1");
    // Days of the week run from 1 to 7, so 8 is refused with an error.
    EXPECT_THROW(Format(d, "ww", 8), VbError);
}

}  // namespace
}  // namespace platform::vb
