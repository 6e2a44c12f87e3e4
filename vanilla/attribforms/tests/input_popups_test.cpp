// The input pop-ups over the input panel, answered offscreen as a user would: the text, number
// and date each asks for, centred on the point given, with the closing word and the result
// value they leave; and the floating input of a field, which writes back only what OK took.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "phrasebook/TYPECONV.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "vanilla/attribforms/FGSUPP_MODULE.h"
#include "vanilla/attribforms/IPSUPP_MODULE.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace ips = IPSUPP_MODULE;
namespace vb = platform::vb;
using com::Variant;

// How the user leaves the panel.
enum class Leave { OK, CancelButton, CloseBox };

// What the panel showed while it was up.
struct Seen {
    // Stays false until the panel's answer runs, so after a reset it tells a call that opened no
    // panel from one that did.
    bool shown = false;
    std::string text;
    bool okEnabled = false, multiLine = false, minShown = false, maxShown = false;
    double centreX = 0, centreY = 0;
};

// Fixture for pop-ups that block until the panel is left. A test first calls Answer, which lays
// down what the user will do, then calls the pop-up, and only afterwards looks at the returned
// word, at Result() and at what the answer noted in `seen`.
class InputPopupsTest : public vanilla_testing::AppTest {
protected:
    // Registers the widget module's classes before a test brings up a panel; the asserts end the
    // set-up at once if the module can't be loaded or registered, since `library` is dereferenced
    // next.
    void SetUp() override {
        AppTest::SetUp();
        std::string error;
        auto* library = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
        // A marker no row types or starts from: finding it afterwards shows that the pop-up left
        // the result value alone.
        ips::ReturnValue(Variant::from_utf8("before"));
    }
    // The panel answers: `entry` typed over its text (none: left as it is), then left as asked.
    void Answer(const char* entry, Leave leave, const std::string& golden = {}) {
        // The lambda runs later, inside the pop-up call. It copies the `entry` pointer and not the
        // characters, so the text must live until then, as string literals do; `golden` is copied
        // whole.
        answerModal<frmPopupIP>([this, entry, leave, golden](frmPopupIP& panel) {
            seen.shown = true;
            seen.multiLine = vb::CBool(panel.bedIP().get("MultiLine"));
            seen.minShown = panel.lblMinVal().Visible();
            seen.maxShown = panel.lblMaxVal().Visible();
            seen.centreX = panel.Left() + panel.Width() / 2;
            seen.centreY = panel.Top() + panel.Height() / 2;
            // The text and the state of OK are read after this, so they tell how the panel took
            // the entry; with a null entry they describe the starting text.
            if (entry) panel.setEditText(entry);
            seen.text = panel.EditText();
            seen.okEnabled = panel.cmdOK().Enabled();
            if (!golden.empty()) {
                // Lets pending events run before the picture is grabbed, so the panel is drawn
                // with the entry in it.
                forms::doEvents();
                EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(panel.widget()), golden));
            }
            // OK is pressed only if the panel enabled it. A refused entry falls through to the
            // Cancel button, so the modal call still ends: "11" against a limit of 10 is left by
            // Cancel even though the row asks for OK.
            if (leave == Leave::OK && seen.okEnabled) panel.cmdOK().setValue(true);
            else if (leave == Leave::CloseBox) panel.closeFromControlMenu();
            else panel.cmdCancel().setValue(true);
        });
    }
    static std::string Result() { return vb::CStr(ips::PopupResult()); }
    // Overwritten by each answer but not cleared between them; a test that may open no panel has
    // to reset it itself.
    Seen seen;
};

// The rows cover an untouched text, a number replaced by text, a long limit that turns the box
// multi-line (200 does, 10 and 3 don't), both ways of cancelling and an entry over its limit.
TEST_F(InputPopupsTest, TheTextPopupAnswersItsWordAndOnlyOKChangesTheResult) {
    const struct {
        Variant value;
        std::int16_t maxLength;
        const char* entry;
        Leave leave;
        const char* word;
        const char* result;
        bool multiLine;
    } cases[] = {
        {Variant::from_utf8("Oak"), 10, nullptr, Leave::OK, "OK", "Oak", false},
        {Variant(std::int32_t{42}), 10, "Ash tree", Leave::OK, "OK", "Ash tree", false},
        {Variant::from_utf8("Oak"), 200, "a longer note", Leave::OK, "OK", "a longer note", true},
        {Variant::from_utf8("Oak"), 10, "Elm", Leave::CancelButton, "Cancel", "before", false},
        {Variant::from_utf8("Oak"), 10, "Elm", Leave::CloseBox, "Cancel", "before", false},
        // Longer than allowed: OK stays disabled and the user cancels.
        {Variant::from_utf8("Oak"), 3, "Birch", Leave::OK, "Cancel", "before", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vb::CStr(c.value) + " -> " + (c.entry ? c.entry : "(as it is)"));
        // Needed for each row: after an OK row the result holds that row's text, and a cancelled
        // row could no longer show that it changed nothing.
        ips::ReturnValue(Variant::from_utf8("before"));
        Answer(c.entry, c.leave);
        EXPECT_EQ(ips::PopupText(6000, 4000, c.value, c.maxLength), c.word);
        EXPECT_EQ(Result(), c.result);
        EXPECT_EQ(seen.multiLine, c.multiLine);
        EXPECT_NEAR(seen.centreX, 6000, 15);
        EXPECT_NEAR(seen.centreY, 4000, 15);
        // The panel must be unloaded however it was left, so that no row meets the text or state
        // of the one before.
        EXPECT_FALSE(forms::ThisModule().instance<frmPopupIP>().loaded());
    }
}

// Both limits bound the number whatever the flags show; the starting value is the result until
// OK; the Cancel button answers "CANCEL", the close box "Cancel".
TEST_F(InputPopupsTest, TheNumericPopupKeepsItsLimitsAndTellsItsCancelsApart) {
    // The limits are the same for all rows, and the flags vary what is shown and taken: 2 goes
    // with the lower label, 4 with the upper, 6 with both. 7.5 lies within 0 to 10, yet it is
    // taken with flags 6 and refused with 1 | 2.
    const Variant low(std::int32_t{0}), high(std::int32_t{10});
    const struct {
        const char* entry;
        std::int16_t flags;
        Leave leave;
        const char* word;
        const char* result;
        bool minShown, maxShown;
    } cases[] = {
        {" 7 ", 0, Leave::OK, "OK", "7", false, false},
        {"7.5", 6, Leave::OK, "OK", "7.5", true, true},
        {"7.5", 1 | 2, Leave::OK, "CANCEL", "5", true, false},
        {"11", 4, Leave::OK, "CANCEL", "5", false, true},
        {"-1", 0, Leave::OK, "CANCEL", "5", false, false},
        {"7", 0, Leave::CancelButton, "CANCEL", "5", false, false},
        {"7", 0, Leave::CloseBox, "Cancel", "5", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " flags " + std::to_string(c.flags));
        Answer(c.entry, c.leave);
        // No marker is set before this call, because the pop-up itself puts the starting value 5
        // into the result; a cancelled row therefore expects "5", whatever the last row left.
        EXPECT_EQ(ips::PopupNumeric(6000, 4000, Variant(std::int32_t{5}), low, high, c.flags), c.word);
        EXPECT_EQ(Result(), c.result);
        EXPECT_EQ(seen.minShown, c.minShown);
        EXPECT_EQ(seen.maxShown, c.maxShown);
    }
    // The starting text is the value as the type converter writes it.
    Answer(nullptr, Leave::CancelButton);
    ips::PopupNumeric(6000, 4000, Variant(2.5), low, high, 0);
    EXPECT_EQ(seen.text, phrasebook::TypeConversion().XFormat(Variant(2.5)));
}

TEST_F(InputPopupsTest, TheDatePopupStartsFromTheDateOrTodayAndTakesOnlyADate) {
    const phrasebook::TypeConversion conversion;
    // A date value counts days with the time as a fraction, so adding the two parts gives 14:30 on
    // that day. With flags 0 the panel shows the day alone, with flags 1 it appends the time.
    const Variant christmas = Variant::from_date(vb::DateSerial(2026, 12, 25) + vb::TimeSerial(14, 30, 0));
    const std::string day = conversion.XFormat(christmas, conversion.ShortDateWithFourDigitYear());
    const std::string today = conversion.XFormat(Variant::from_date(vb::Date()), conversion.ShortDateWithFourDigitYear());
    const struct {
        Variant value;
        std::int16_t flags;
        const char* entry;
        // What the panel's box holds when it is left: the starting text where `entry` is null,
        // otherwise the entry, even one that is refused.
        std::string shown;
        const char* word;
        std::string result;
    } cases[] = {
        {christmas, 0, nullptr, day, "OK", day},
        {christmas, 1, nullptr, day + " 14:30", "OK", day + " 14:30"},
        {Variant::from_utf8("no date"), 0, nullptr, today, "OK", today},
        {christmas, 0, "31/31/2026x", "31/31/2026x", "Cancel", "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ips::ReturnValue(Variant::from_utf8("before"));
        Answer(c.entry, Leave::OK);
        // Kept in a variable because the result to expect depends on it.
        const std::string word = ips::PopupDate(6000, 4000, c.value, c.flags);
        EXPECT_EQ(seen.text, c.shown);
        EXPECT_EQ(word, c.word);
        // The starting value stands until OK.
        EXPECT_EQ(Result(), word == "OK" ? c.result : vb::CStr(c.value));
    }
}

struct frmField : forms::Form {
    explicit frmField(forms::Module& m) : Form("frmField", m) {}
};

// The field's pop-up by its input type: OK writes what it took as the field shows it, Cancel
// and a companion of another field leave the field alone.
TEST_F(InputPopupsTest, TheFloatingInputWritesBackOnlyWhatOKTook) {
    frmField form(forms::ThisModule());
    // With the box placed below, the pop-up's centre is expected at 3000 + 600 + 1200 / 2 = 4200
    // across and 2000 + 600 + 300 / 2 = 2750 down.
    form.Move(3000, 2000, 6000, 4000);
    auto& box = form.add<forms::TextBox>("txtField");
    box.Move(600, 600, 1200, 300);
    auto& label = form.add<forms::Label>("lblField");
    const phrasebook::TypeConversion conversion;
    const struct {
        forms::Control* field;
        const char* before;
        // In these rows type 0 takes text, 1 and 3 numbers and 4 a date, while 9 opens nothing. An
        // index other than 0 opens nothing either, even with a valid type.
        std::int16_t iptype, index;
        const char* entry;
        Leave leave;
        std::string after;
    } cases[] = {
        {&box, "Oak", 0, 0, "Ash", Leave::OK, "Ash"},
        {&label, "Oak", 0, 0, "Elm", Leave::OK, "Elm"},
        {&box, "3", 1, 0, "8", Leave::OK, "8"},
        {&box, "3", 3, 0, "2.25", Leave::OK, conversion.XFormat(Variant(2.25))},
        {&box, "3", 1, 0, "8", Leave::CancelButton, "3"},
        {&box, "3", 1, 1, "8", Leave::OK, "3"},
        {&box, "3", 9, 0, "8", Leave::OK, "3"},
        {&box, "", 4, 0, "2026-12-25", Leave::OK,
         conversion.XFormat(Variant::from_date(vb::DateSerial(2026, 12, 25)), conversion.ShortDateWithFourDigitYear())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " as " + std::to_string(c.iptype) + " -> " + c.entry);
        // Null for the label, whose text is its caption; the same test picks the property to fill
        // here and to read back below.
        auto* text = dynamic_cast<forms::TextBox*>(c.field);
        text ? text->setText(c.before) : label.setCaption(c.before);
        // Rows that open no panel never run the answer, so without this `shown` would still be
        // true from an earlier row.
        seen = {};
        Answer(c.entry, c.leave);
        FGSUPP_MODULE::FG_FloatIP(c.index, 0, *c.field, c.iptype, Variant(std::int32_t{0}), Variant(std::int32_t{10}));
        EXPECT_EQ(text ? text->Text() : label.Caption(), c.after);
        EXPECT_EQ(seen.shown, c.index == 0 && c.iptype <= 5);
        if (seen.shown && c.field == &box) {
            EXPECT_NEAR(seen.centreX, form.Left() + box.Left() + box.Width() / 2, 15);
            EXPECT_NEAR(seen.centreY, form.Top() + box.Top() + box.Height() / 2, 15);
        }
    }
}

// Compares the panel's picture with the stored one, with "7" typed and both limit labels showing
// (flags 6). The comparison happens inside the answer, before Cancel, so the returned word doesn't
// matter.
TEST_F(InputPopupsTest, TheNumericPopupLooksAsItShould) {
    Answer("7", Leave::CancelButton, "input_popup_numeric");
    ips::PopupNumeric(6000, 4000, Variant(std::int32_t{5}), Variant(std::int32_t{0}), Variant(std::int32_t{10}), 6);
}

}  // namespace
