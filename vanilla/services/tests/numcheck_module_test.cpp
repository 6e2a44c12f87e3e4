// Numeric input validation: the reasons as one table in a "." and a "," locale record (each
// on a thread of its own, where the record is read afresh), the messages with their range
// texts, and a failed check on a box that cannot take the focus.
#include "vanilla/services/NUMCHECK_MODULE.h"

#include <string>
#include <thread>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/locale.h"
#include "platform/vb/tests/vb_testing.h"
#include "platform/win/metrics.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace forms = platform::forms;
namespace nc = NUMCHECK_MODULE;
// As a bound it leaves that side open. A whole number is still held to the 32-bit range.
constexpr double kNoBound = nc::kNoLimit;

// One entry in both spellings with a single expected reason, since the locale may change how a
// number is written but not how it is judged.
struct NumberCase {
    const char* dot;    // the entry in a "." locale
    const char* comma;  // the same entry in a "," locale
    bool whole;
    double minimum, maximum;
    nc::NumberReason reason;
};
// Bounds are inclusive: 0 and 10 both pass in 0 to 10. Wholeness goes by value and not by
// spelling, so 12.0 passes where 12.5 fails. 2147483648 is one past the 32-bit range, so it is
// above the maximum as a whole number even without a bound, yet valid as a real one.
const NumberCase kNumberCases[] = {
    {"12", "12", true, 1, 100, nc::kNumberValid},
    {"12.5", "12,5", true, 1, 100, nc::kNotWhole},
    {"12.0", "12,0", true, kNoBound, kNoBound, nc::kNumberValid},
    {"12.5", "12,5", false, 1, 100, nc::kNumberValid},
    {"0", "0", false, 0, kNoBound, nc::kNumberValid},
    {"-0.001", "-0,001", false, 0, kNoBound, nc::kBelowMinimum},
    {"-0.001", "-0,001", false, 0, 10, nc::kBelowMinimum},
    {"10", "10", false, 0, 10, nc::kNumberValid},
    {"10.5", "10,5", false, 0, 10, nc::kAboveMaximum},
    {"abc", "abc", false, kNoBound, kNoBound, nc::kNotNumeric},
    {"abc", "abc", true, 0, 10, nc::kNotNumeric},
    {"", "", false, kNoBound, kNoBound, nc::kNotNumeric},
    {"-123456.789", "-123456,789", false, kNoBound, kNoBound, nc::kNumberValid},
    // The 32-bit range of a whole number.
    {"2147483647", "2147483647", true, kNoBound, kNoBound, nc::kNumberValid},
    {"-2147483648", "-2147483648", true, kNoBound, kNoBound, nc::kNumberValid},
    {"2147483648", "2147483648", true, kNoBound, kNoBound, nc::kAboveMaximum},
    {"-2147483649", "-2147483649", true, kNoBound, kNoBound, nc::kBelowMinimum},
    {"2147483648", "2147483648", false, kNoBound, kNoBound, nc::kNumberValid},
};

void runNumberCases(bool comma) {
    for (const NumberCase& c : kNumberCases) {
        const char* text = comma ? c.comma : c.dot;
        SCOPED_TRACE(std::string(text) + (comma ? " in \",\"" : " in \".\""));
        EXPECT_EQ(nc::NumberCheckReason(text, c.whole, c.minimum, c.maximum), c.reason);
        // Reporting is off, so a failure only answers false and no box has to be answered. The
        // tests that run this table do not use the fixture that records boxes.
        EXPECT_EQ(nc::ValidateNumber(text, c.whole, c.minimum, c.maximum, false, "Field"), c.reason == nc::kNumberValid);
    }
}

// Runs body on a new thread under the given locale. The locale is set before the thread starts,
// because the thread picks it up afresh, and put back only after the join, so the body cannot see
// the saved one halfway.
void onLocaleThread(const platform::vb::Locale& locale, void (*body)(bool), bool comma) {
    const platform::vb::Locale saved = platform::vb::userLocale();
    platform::vb::setUserLocale(locale);
    std::thread(body, comma).join();
    platform::vb::setUserLocale(saved);
}

TEST(NumberCheck, ReasonsInADotLocale) { onLocaleThread(platform::vb::testing::dotLocale(), runNumberCases, false); }
TEST(NumberCheck, ReasonsInACommaLocale) { onLocaleThread(platform::vb::testing::commaLocale(), runNumberCases, true); }

class NumberCheckTest : public vanilla_testing::AppTest {};

TEST_F(NumberCheckTest, ReportedFailuresBeepAndNameTheFieldWithTheRange) {
    struct Case {
        const char* text;
        bool whole;
        double minimum, maximum;
        std::string message;
    };
    // The second line of a range message depends on which bounds are given: both give "between",
    // one gives "no lower than" or "no higher than". With neither, as for 2147483648, the message
    // stops after the line break. -2147483649 lies outside the 32-bit range too, but the text
    // names the caller's -5 and 5.
    const Case cases[] = {
        {"x", false, 0, 10, "'Scale' input value is not numeric. Please enter another value."},
        {"-0.001", false, 0, 10,
         "'Scale' input value is below the minimum allowed.\rPlease enter a value between 0 and 10"},
        {"-1", false, 0, kNoBound, "'Scale' input value is below the minimum allowed.\rPlease enter a value no lower than 0"},
        {"11", false, kNoBound, 10,
         "'Scale' input value is above the maximum allowed.\rPlease enter a value no higher than 10"},
        {"2147483648", true, kNoBound, kNoBound, "'Scale' input value is above the maximum allowed.\r"},
        {"-2147483649", true, -5, 5,
         "'Scale' input value is below the minimum allowed.\rPlease enter a value between -5 and 5"},
        {"1.5", true, 0, 10,
         "'Scale' input value has been entered as a real number when an integer value was expected. Please enter "
         "another value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Beeps and boxes add up over the cases, so each case compares with the count taken just
        // before its call.
        const int beeps = platform::win::beepCount();
        const std::size_t before = boxes().boxes().size();
        answerNextMessage(1);
        EXPECT_FALSE(nc::ValidateNumber(c.text, c.whole, c.minimum, c.maximum, true, "Scale"));
        EXPECT_EQ(platform::win::beepCount() - beeps, 1);
        // An assertion and not an expectation, because the lines below use the last box and need
        // it to be the one from this call.
        ASSERT_EQ(boxes().boxes().size(), before + 1);
        // The formatter's line break is a carriage return.
        EXPECT_EQ(boxes().boxes().back().text, c.message);
        // Only bits 4 to 7 of the style are compared; the other bits are left open.
        EXPECT_EQ(boxes().boxes().back().style() & 0xF0u, 64u);
    }
    // A valid entry shows nothing.
    const std::size_t before = boxes().boxes().size();
    // Reporting is on, yet no answer is queued, since a valid entry must not bring up a box.
    EXPECT_TRUE(nc::ValidateNumber("12", true, 1, 100, true, "Scale"));
    EXPECT_EQ(boxes().boxes().size(), before);
}

class NumberBoxes : public forms::Form {
public:
    explicit NumberBoxes(forms::Module& module) : Form("NumberBoxes", module) {}
    // Both pointers are null until createControls() has run, so the test shows the form before it
    // uses them.
    forms::TextBox* box = nullptr;
    forms::Label* label = nullptr;

protected:
    void createControls() override {
        box = &add<forms::TextBox>("txtNumber");
        label = &add<forms::Label>("lblNumber");
    }
};

TEST_F(NumberCheckTest, CheckNumericInputReadsTheControlAndSurvivesABoxWithoutFocus) {
    NumberBoxes& f = forms::ThisModule().instance<NumberBoxes>();
    f.Show();
    f.box->setText("7");
    f.label->setCaption("abc");
    EXPECT_TRUE(nc::CheckNumericInput(*f.box, true, 0, 10, true, "Count"));
    // Reporting is off for this failure, so nothing is queued for it; only the result is of
    // interest.
    EXPECT_FALSE(nc::CheckNumericInput(*f.label, false, kNoBound, kNoBound, false, "Count")) << "a label's caption";
    f.box->setText("70");
    // A disabled box cannot take the focus. 70 is above 10, so the check fails on it and must
    // still show its message and return false.
    f.box->setEnabled(false);
    answerNextMessage(1, "'Count' input value is above the maximum allowed.");
    EXPECT_FALSE(nc::CheckNumericInput(*f.box, true, 0, 10, true, "Count"));
    EXPECT_EQ(boxes().pending(), 0u);
    // The form is the module's own instance and not a local of the test, so it is unloaded here
    // explicitly.
    f.Unload();
}

}  // namespace
