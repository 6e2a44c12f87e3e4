// TypeConversion: the conversions run as one table in a "." and a "," locale record, the
// short date pattern, the active language shared by the objects of a thread, and the calls
// by name through the registered class.
#include <gtest/gtest.h>

#include <charconv>
#include <functional>
#include <optional>
#include <string>

#include "phrasebook/TYPECONV.h"
#include "phrasebook/tests/phrasebook_testing.h"
#include "platform/vb/convert.h"
#include "platform/vb/tests/vb_testing.h"

using namespace phrasebook;
using namespace platform::vb::testing;
using platform::com::Variant;
using phrasebook_testing::onFreshThread;

using phrasebook_testing::numberText;
using phrasebook_testing::outcomeText;

namespace {

// One row of the conversion table: a label for failure messages, the call to make, and its
// expected text in each locale. Results are compared as text, so numbers, strings and errors fit
// in one table.
struct ConversionCase {
    const char* what;
    std::function<std::string(const TypeConversion&)> call;
    // An empty string here would still be compared; an absent value skips the row.
    std::optional<std::string> dot, comma;  // nothing: not asked in that locale
};

const ConversionCase kConversions[] = {
    {"xval of the Double 2.5", [](auto& t) { return numberText(t.xval(V(2.5))); }, "2.5", "2.5"},
    {"xval of the text 2.5", [](auto& t) { return numberText(t.xval(V("2.5"))); }, "2.5", "2"},
    {"xval of 1,234.5", [](auto& t) { return numberText(t.xval(V("1,234.5"))); }, "1", "1.234"},
    {"xval of 1,5", [](auto& t) { return numberText(t.xval(V("1,5"))); }, "1", "1.5"},
    {"xval of -12,75", [](auto& t) { return numberText(t.xval(V("-12,75"))); }, "-12", "-12.75"},
    {"xval of 1.234,5", [](auto& t) { return numberText(t.xval(V("1.234,5"))); }, "1.234", "1"},
    {"xval of &H10", [](auto& t) { return numberText(t.xval(V("&H10"))); }, "16", "16"},
    {"xval of +5", [](auto& t) { return numberText(t.xval(V("+5"))); }, "5", "0"},
    {"xval of blanks around", [](auto& t) { return numberText(t.xval(V("  7,5  "))); }, "7", "7.5"},
    {"xval of Null", [](auto& t) { return numberText(t.xval(Variant::null())); }, "error 94", "error 94"},
    {"CStr_EnglishFormat of 0.001", [](auto& t) { return t.CStr_EnglishFormat(V(0.001)); }, "0.001", "0.001"},
    {"CStr_EnglishFormat of 1234.5", [](auto& t) { return t.CStr_EnglishFormat(V(1234.5)); }, "1234.5", "1234.5"},
    {"CStr_EnglishFormat of Null", [](auto& t) { return t.CStr_EnglishFormat(Variant::null()); }, "error 94",
     "error 94"},
    {"CDbl_EnglishFormat of 0.001", [](auto& t) { return numberText(t.CDbl_EnglishFormat("0.001")); }, "0.001", "0.001"},
    {"CDbl_EnglishFormat of 1,234.5", [](auto& t) { return numberText(t.CDbl_EnglishFormat("1,234.5")); }, "1234.5",
     "1234.5"},
    {"CDbl_EnglishFormat of no number", [](auto& t) { return numberText(t.CDbl_EnglishFormat("x")); }, "error 13",
     "error 13"},
    {"XDbl of the locale's 3,5", [](auto& t) { return numberText(t.XDbl(V("3,5"))); }, std::nullopt, "3.5"},
    {"XDbl of the locale's 3.5", [](auto& t) { return numberText(t.XDbl(V("3.5"))); }, "3.5", std::nullopt},
    {"XDbl of no number", [](auto& t) { return numberText(t.XDbl(V("abc"))); }, "error 13", "error 13"},
    {"XDbl of Null", [](auto& t) { return numberText(t.XDbl(Variant::null())); }, "error 94", "error 94"},
    {"XSng of 0.5", [](auto& t) { return numberText(t.XSng(V(0.5))); }, "0.5", "0.5"},
    {"XFormat with grouping",
     [](auto& t) { return t.XFormat(V(1234.5), "###,###,###,###,###.00"); }, "1,234.50", "1.234,50"},
    {"XFormat without a pattern", [](auto& t) { return t.XFormat(V(2.25)); }, "2.25", "2,25"},
    {"XFormat ##0.00", [](auto& t) { return t.XFormat(V(90.0), "##0.00"); }, "90.00", "90,00"},
    {"XFormat_EnglishFormat with grouping",
     [](auto& t) { return t.XFormat_EnglishFormat(V(1234567.5), "#,##0.000"); }, "1,234,567.500", "1,234,567.500"},
    {"XFormat_EnglishFormat ##000.0000 of -90",
     [](auto& t) { return t.XFormat_EnglishFormat(V(-90.0), "##000.0000"); }, "-090.0000", "-090.0000"},
    {"XFormat_EnglishFormat without a pattern", [](auto& t) { return t.XFormat_EnglishFormat(V(2.25)); }, "2.25",
     "2.25"},
    {"DecimalSeparatorProblem", [](auto& t) { return std::string(t.DecimalSeparatorProblem() ? "T" : "F"); },
     "F", "F"},
    {"separators", [](auto& t) { return t.decimalSeparator() + t.ThousandSeparator() + t.CurrencySeparator() +
                                        t.CurrencyThousandSeparator() + t.DateSeparator() + t.TimeSeparator(); },
     ".,.,/:", ",.,..:"},
    {"CurrencyGrouping", [](auto& t) { return t.CurrencyGrouping(); }, "3;0", "3;0"},
};

// Runs the rows against one object. Call it on a thread whose locale record has not been read yet,
// because the first read settles the separators for that thread.
void runConversions(bool comma) {
    TypeConversion t;
    for (const ConversionCase& c : kConversions) {
        const std::optional<std::string>& expected = comma ? c.comma : c.dot;
        if (!expected) continue;
        // The call is wrapped in a lambda so that outcomeText runs it and can turn an error into
        // text. EXPECT_EQ lets the remaining rows run after a mismatch.
        EXPECT_EQ(outcomeText([&] { return c.call(t); }), *expected) << c.what << (comma ? " in \",\"" : " in \".\"");
    }
}

TEST(TypeConversion, ConversionsInADotLocale) { onFreshThread(dotLocale(), [] { runConversions(false); }); }
TEST(TypeConversion, ConversionsInACommaLocale) { onFreshThread(commaLocale(), [] { runConversions(true); }); }

// Changes the user locale after the first read and expects the old separators to stay in force on
// this thread.
TEST(TypeConversion, RecordIsReadOnceAndKeptForTheThread) {
    onFreshThread(dotLocale(), [] {
        TypeConversion t;
        EXPECT_EQ(t.decimalSeparator(), ".");
        platform::vb::setUserLocale(commaLocale());
        EXPECT_EQ(t.decimalSeparator(), ".");
        // With the kept "." record the comma ends the number, giving 2; a record read again would
        // give 2.5.
        EXPECT_EQ(numberText(t.xval(V("2,5"))), "2");
    });
}

// Money separators that differ from the number ones send XDbl through the English text.
TEST(TypeConversion, DecimalSeparatorProblemReadsTheEnglishText) {
    auto locale = commaLocale();
    // The number separators stay "," and "."; a different currency grouping character is enough to
    // make DecimalSeparatorProblem true.
    locale.currencyThousandSeparator = " ";
    onFreshThread(locale, [] {
        TypeConversion t;
        EXPECT_TRUE(t.DecimalSeparatorProblem());
        EXPECT_EQ(numberText(t.XDbl(V(2.5))), "2.5");
        // On this path text that is no number gives 0, where the table above expects error 13 from
        // the same call.
        EXPECT_EQ(numberText(t.XDbl(V("abc"))), "0");
        EXPECT_EQ(numberText(t.XSng(V(0.25))), "0.25");
    });
}

// A year of one or two letters is widened to four, a four-letter year stays as it is, and a
// pattern without a year gives error 5.
TEST(TypeConversion, ShortDateWithFourDigitYear) {
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {{"dd/MM/yy", "dd/MM/yyyy"}, {"yy-MM-dd", "yyyy-MM-dd"}, {"M/d/yyyy", "M/d/yyyy"},
                 {"d.M.y", "d.M.yyyy"},      {"dd/MM", "error 5"}};
    for (const auto& c : cases) {
        auto locale = dotLocale();
        locale.shortDatePattern = c.pattern;
        // Each pattern needs its own thread, since a thread that has read its record would not see
        // the next pattern.
        onFreshThread(locale, [&] {
            EXPECT_EQ(outcomeText([] { return TypeConversion().ShortDateWithFourDigitYear(); }), c.expected) << c.pattern;
        });
    }
}

// Replacement is a single pass from left to right. Inserted text is not searched again, so a
// replacement that contains the search text still ends: three letters become six.
TEST(TypeConversion, ReplaceText) {
    EXPECT_EQ(ReplaceText("a.b.c", ".", ","), "a,b,c");
    EXPECT_EQ(ReplaceText("aaa", "a", "aa"), "aaaaaa");  // goes on after each replacement
    EXPECT_EQ(ReplaceText("", ".", ","), "");
    // An empty search text matches nothing and leaves the input unchanged.
    EXPECT_EQ(ReplaceText("a.b", "", ","), "a.b");
}

// The language belongs to the thread, not to the object: b exists before the change and still sees
// it, while a second thread starts with an empty one.
TEST(TypeConversion, ActiveLanguageIsSharedByTheThreadsObjects) {
    onFreshThread(dotLocale(), [] {
        TypeConversion a, b;
        EXPECT_EQ(b.ActiveLanguage(), "");
        a.setActiveLanguage("German");
        EXPECT_EQ(b.ActiveLanguage(), "German");
        // Joining at once is required, because destroying a joinable std::thread ends the program.
        std::thread([] { EXPECT_EQ(TypeConversion().ActiveLanguage(), ""); }).join();
    });
}

// Makes the calls through IDispatch by name, covering conversion of arguments, an omitted optional
// argument, a property put and the error path.
TEST(TypeConversion, LateBoundCallsByName) {
    onFreshThread(commaLocale(), [] {
        platform::com::Late t = phrasebook_testing::createRegistered(PHRASEBOOK_MODULE, "phrasebook.TypeConversion");
        // ASSERT leaves the lambda here, so the calls below do not run on an empty object.
        ASSERT_TRUE(t);
        EXPECT_EQ(platform::vb::CStr(t.get("decimalSeparator")), ",");
        // Reads dblVal without a conversion, so this also depends on the result being a VT_R8.
        EXPECT_DOUBLE_EQ(t.call("xval", {V("1,5")}).dblVal, 1.5);
        EXPECT_EQ(platform::vb::CStr(t.call("XFormat", {V(1234.5), V("#,##0.00")})), "1.234,50");
        // The pattern is left out; the invoker then sees the missing-argument marker and formats
        // as the direct call without a pattern does.
        EXPECT_EQ(platform::vb::CStr(t.call("XFormat", {V(2.5)})), "2,5");
        EXPECT_DOUBLE_EQ(t.call("CDbl_EnglishFormat", {V("0.001")}).dblVal, 0.001);
        t.put("ActiveLanguage", V("French"));
        // A separately built object on the same thread sees the value put by name, so both routes
        // share one state.
        EXPECT_EQ(TypeConversion().ActiveLanguage(), "French");
        try {
            t.call("XDbl", {V("abc")});
            ADD_FAILURE() << "no error";
        } catch (const platform::com::ComError& e) {
            // 0x800A000D is VB error 13 as an HRESULT: the low word 0x000D is 13. The cast to
            // unsigned avoids comparing a negative HRESULT with the constant.
            EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x800A000Du);
        }
    });
}

}  // namespace
