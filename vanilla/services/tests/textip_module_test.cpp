// The text input call and its panel: the format codes and character-set groups as one table,
// typed keys sent to the panel's edit box against the filter and OK's validity, placement
// beside a near control at the screen's edges, and the value written back by target kind.
#include "vanilla/services/TEXTIP_MODULE.h"

#include <functional>
#include <string>

#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/win/metrics.h"
#include "platform/window/window.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace ip = TEXTIP_MODULE;
using com::Variant;

// Answers an empty pointer when the class cannot be made. The two ProgIDs used here have to be
// registered first, which the fixture's SetUp does.
com::Ptr<com::IUnknown> MakeTestControl(const char* progid) {
    com::Ptr<com::IUnknown> control;
    if (com::Runtime::create_by_progid(progid, nullptr, com::IID_IUnknown, reinterpret_cast<void**>(control.put())) !=
        com::S_OK)
        control = {};
    return control;
}

// A form holding one control of each kind TextIP may edit.
class TextIPHost : public forms::Form {
public:
    explicit TextIPHost(forms::Module& module) : Form("TextIPHost", module) {}
    // These pointers own nothing: the form keeps the controls that add() returns. They are null
    // until createControls has run, so a test must Load or Show the host before it uses them.
    forms::Label* label = nullptr;
    forms::TextBox* text = nullptr;
    forms::CommandButton* button = nullptr;
    forms::HostedControl* edit = nullptr;
    forms::HostedControl* spin = nullptr;

protected:
    void createControls() override {
        Move(0, 0, 9000, 6000);
        label = &add<forms::Label>("lblValue");
        label->Move(120, 120, 1215, 255);
        text = &add<forms::TextBox>("txtValue");
        text->Move(1500, 1500, 1215, 495);
        button = &add<forms::CommandButton>("cmdValue");
        button->Move(120, 3000, 1215, 375);
        // The control is made by a function the host form calls, so building the HostedControl
        // does not yet need the class.
        edit = &add<forms::HostedControl>("bedValue", nullptr, [] { return MakeTestControl("ObEdit.ObEdit"); });
        edit->setTypeName("ObEdit");
        edit->Move(120, 3600, 1215, 375);
        spin = &add<forms::HostedControl>("spnValue", nullptr, [] { return MakeTestControl("ObSpin.ObSpin"); });
        spin->setTypeName("ObSpin");
        spin->Move(120, 4200, 1215, 375);
    }
};

// What the panel showed while it was up.
struct PanelSeen {
    // text and okEnabled are read after the test's own action, the other values before it. If the
    // action closes the panel, these two keep their starting values.
    std::string text;
    bool okEnabled = false;
    bool multiLine = false;
    // -1 shows that the property was not read, which tells a panel that never came up from one
    // whose value is 0.
    std::int32_t scrollBars = -1;
    std::int32_t charSet = -1;
    bool minShown = false, maxShown = false;
    double left = 0, top = 0, width = 0, height = 0;
};

// Registers the form widgets library before a test runs, so that its controls can be created by
// ProgID, and offers the helpers that type into the panel and run a whole call.
class TextIPTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        std::string error;
        auto* library = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(library, nullptr) << error;
        // Loading the library is not enough: its classes can be found by ProgID only after it has
        // registered itself.
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    }

    static void type(frmPopupIP& panel, const std::string& keys) {
        const auto edit = static_cast<win::HWND>(panel.EditWindow());
        ASSERT_NE(edit, 0u);
        // SendMessage returns after the key has been handled, so text and beep count can be read
        // right away. The cast keeps a byte above 127 from turning negative, and a character of
        // several bytes would arrive as several keys.
        for (char c : keys) win::SendMessage(edit, win::WM_CHAR, static_cast<unsigned char>(c), 0);
    }

    // Runs TextIP with `act` done on the panel while it is up (then Cancel unless act closed
    // it); answers TextIP's result and what the panel showed.
    bool run(std::string format, double minimum, double maximum, ip::TextIPTarget target, PanelSeen& seen,
             const std::function<void(frmPopupIP&)>& act = {}, forms::Control* nearControl = nullptr,
             forms::Control* offsetControl = nullptr) {
        // The answer must be set up before TextIP is called, since that call returns only when the
        // panel has closed. The captured references stay valid because the panel closes within
        // this call.
        answerModal<frmPopupIP>([&](frmPopupIP& panel) {
            seen.multiLine = vb::CBool(panel.bedIP().get("MultiLine"));
            seen.scrollBars = vb::CLng(panel.bedIP().get("ScrollBars"));
            seen.charSet = vb::CLng(panel.bedIP().get("CharSet"));
            seen.minShown = panel.lblMinLabel().Visible() && panel.lblMinVal().Visible();
            seen.maxShown = panel.lblMaxLabel().Visible() && panel.lblMaxVal().Visible();
            seen.left = panel.Left(), seen.top = panel.Top();
            seen.width = panel.Width(), seen.height = panel.Height();
            if (act) act(panel);
            // After an OK or Cancel pressed by `act` there is no open panel to read, and a second
            // press of Cancel must not follow.
            if (panel.loaded() && panel.Visible()) {
                seen.text = panel.EditText();
                seen.okEnabled = panel.cmdOK().Enabled();
                panel.cmdCancel().setValue(true);
            }
        });
        // TextIP empties the format string it is given. run takes it by value, so callers can pass
        // a literal but cannot see what is left of it.
        return ip::TextIP("Value", format, minimum, maximum, target, nearControl, offsetControl);
    }
};

constexpr double kNone = ip::kNoLimit;

// Tells a text from a number held in a Variant: CStr gives "42" for both, so comparing the text
// alone would miss a value written back with the wrong type.
std::string kindOf(const Variant& v) {
    return v.vt == com::VT_BSTR ? "String" : v.vt == com::VT_R8 ? "Double" : "other";
}

std::string charsFrom(int first, int last) {
    std::string s;
    // Both ends are included, so 'a' to 'z' gives 26 letters. The counter is an int, so the loop
    // also ends when `last` is the highest char value.
    for (int c = first; c <= last; ++c) s += static_cast<char>(c);
    return s;
}

TEST_F(TextIPTest, FormatCodesAndGroupsSetTheSharedSettings) {
    struct Case {
        const char* format;
        std::int16_t flags;
        std::string allowed, excluded;
        bool multiLine;
        std::int32_t charSet;
        bool bad;
    };
    const Case cases[] = {
        {"N", 2, "0123456789-.", "", false, ip::kCharSetNumeric, false},
        {"I", 3, "0123456789-", "", false, ip::kCharSetNumeric, false},
        {"U", 4, "", "", false, ip::kCharSetAll, false},
        {"L", 8, "", "", false, ip::kCharSetAll, false},
        {"S", 0, "", "", false, ip::kCharSetAll, false},
        {"UM", 4, "", "", true, ip::kCharSetAll, false},
        {"$[a-z]", 0, charsFrom('a', 'z'), "", false, ip::kCharSetAll, false},
        {"$[!a-c]", 0, "", "abc", false, ip::kCharSetAll, false},
        {"$[\\]]", 0, "]", "", false, ip::kCharSetAll, false},
        {"$[]", 0, "", "", false, ip::kCharSetAll, false},
        {"$[x\\-\\[\\\\\\!]", 0, "x-[\\!", "", false, ip::kCharSetAll, false},
        {"$[a-]", 0, "a", "", false, ip::kCharSetAll, false},
        {"$[0-2A]$[Z]", 0, "012AZ", "", false, ip::kCharSetAll, false},
        // Codes after a group still read; a negated group takes what N allowed.
        {"$[a-z]U", 4, charsFrom('a', 'z'), "", false, ip::kCharSetAll, false},
        {"N$[!5]", 2, "", "0123456789-.5", false, ip::kCharSetNumeric, false},
        // A range running backwards ends the walk there.
        {"$[z-ab]L", 8, "za", "", false, ip::kCharSetAll, false},
        {"$[!\\!. ,;:'\\[\\]+\xC2\xA3*=?<>|\\\\/\xC2\xAC]", 0, "", "!. ,;:'[]+\xC2\xA3*=?<>|\\/\xC2\xAC", false,
         ip::kCharSetAll, false},
        // Errors: what was read before stays, the rest is passed over.
        {"X", 0, "", "", false, ip::kCharSetAll, true},
        {"NXU", 2, "0123456789-.", "", false, ip::kCharSetNumeric, true},
        {"$a", 0, "", "", false, ip::kCharSetAll, true},
        {"U$[abc", 4, "", "", false, ip::kCharSetAll, true},
        {"n", 0, "", "", false, ip::kCharSetAll, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The count runs on through the whole process, so a case compares the difference and not
        // the total.
        const int beeps = win::beepCount();
        if (c.bad) answerNextMessage(1, ip::kBadFormatMessage);
        Variant target = Variant::from_utf8("");
        PanelSeen seen;
        std::string format = c.format;
        // run() is not used here, because it would hide the emptied format string that is checked
        // below.
        answerModal<frmPopupIP>([&](frmPopupIP& panel) {
            seen.multiLine = vb::CBool(panel.bedIP().get("MultiLine"));
            seen.charSet = vb::CLng(panel.bedIP().get("CharSet"));
            panel.cmdCancel().setValue(true);
        });
        EXPECT_FALSE(ip::TextIP("Value", format, kNone, kNone, target, nullptr, nullptr));
        EXPECT_EQ(format, "") << "the format is consumed";
        // The flags and both character sets are module-wide and still hold their values after the
        // panel has closed, which is what lets the test read them here.
        EXPECT_EQ(ip::TextIPFlags, c.flags);
        EXPECT_EQ(ip::TextIPAllowed, c.allowed);
        EXPECT_EQ(ip::TextIPExcluded, c.excluded);
        EXPECT_EQ(seen.multiLine, c.multiLine);
        EXPECT_EQ(seen.charSet, c.charSet);
        EXPECT_EQ(win::beepCount() - beeps, c.bad ? 1 : 0);
        // Shows that the message expected for a bad format really came up; an answer left over
        // would also be picked up by the next case.
        EXPECT_EQ(boxes().pending(), 0u);
    }
}

TEST_F(TextIPTest, GroupParserKeepsWhatFollowsAndAnswersFalseWithoutAClosingBracket) {
    ip::TextIPAllowed = "q";
    ip::TextIPExcluded.clear();
    // The parser sees $[a\]b]NU. The escaped bracket belongs to the group and the second one
    // closes it, so a, ] and b are added to the "q" already there and NU is left for the caller.
    std::string format = "$[a\\]b]NU";
    EXPECT_TRUE(ip::ParseTextIPFormat(format));
    EXPECT_EQ(format, "NU");
    EXPECT_EQ(ip::TextIPAllowed, "qa]b") << "a group adds to what is allowed";
    // The only closing bracket is escaped, so the group never ends. The a and b read on the way
    // must not reach the allowed set.
    format = "$[ab\\]";
    EXPECT_FALSE(ip::ParseTextIPFormat(format));
    EXPECT_EQ(ip::TextIPAllowed, "qa]b");
}

TEST_F(TextIPTest, TypedKeysAndOkFollowTheFormatAndLimits) {
    struct Case {
        const char* what;
        const char* format;
        double minimum, maximum;
        const char* typed;
        const char* pasted;  // then written into the box as a whole, when given
        std::string text;
        bool ok;
        int refused;
    };
    const Case cases[] = {
        {"integer refuses the separator", "I", kNone, kNone, "1.5", nullptr, "15", true, 1},
        {"a pasted fraction keeps OK off", "I", kNone, kNone, "", "1.5", "1.5", false, 0},
        {"numbers take the separator", "N", kNone, kNone, "-1.5", nullptr, "-1.5", true, 0},
        {"numbers refuse letters", "N", kNone, kNone, "1a", nullptr, "1", true, 1},
        {"above the maximum", "N", 0, 10, "11", nullptr, "11", false, 0},
        {"within the limits", "N", 0, 10, "10", nullptr, "10", true, 0},
        {"below the minimum", "N", 5, kNone, "4", nullptr, "4", false, 0},
        {"not a number", "N", kNone, kNone, "-", nullptr, "-", false, 0},
        {"upper case", "UM", kNone, kNone, "ab", nullptr, "AB", true, 0},
        {"lower case", "L", kNone, kNone, "AbC", nullptr, "abc", true, 0},
        {"a range allows only it", "$[a-z]", kNone, kNone, "aB1z", nullptr, "az", true, 2},
        {"a negated range forbids it", "$[!a-c]", kNone, kNone, "abcd", nullptr, "d", true, 3},
        {"only an escaped bracket", "$[\\]]", kNone, kNone, "]a", nullptr, "]", true, 1},
        {"case forced after the group", "$[a-z]U", kNone, kNone, "ab", nullptr, "", true, 2},
        {"a bad format leaves the box free", "X", kNone, kNone, "a!", nullptr, "a!", true, 0},
        {"the ninth character of eight", "", kNone, 8, "123456789", nullptr, "12345678", true, 1},
        {"backspace at the maximum", "", kNone, 8, "123456789\b", nullptr, "1234567", true, 1},
        {"too short", "", 2, kNone, "a", nullptr, "a", false, 0},
        {"an excluded last character", "$[!.]", kNone, kNone, "", "a.", "a.", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.format) == "X") answerNextMessage(1, ip::kBadFormatMessage);
        Variant target = Variant::from_utf8("");
        PanelSeen seen;
        int refused = 0;
        run(c.format, c.minimum, c.maximum, target, seen, [&](frmPopupIP& panel) {
            panel.setEditText("");
            // Counted from here, with the panel already up, so the beep for a bad format is not
            // taken for a refused key.
            const int beeps = win::beepCount();
            type(panel, c.typed);
            refused = win::beepCount() - beeps;
            if (c.pasted) panel.setEditText(c.pasted);
        });
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.okEnabled, c.ok);
        EXPECT_EQ(refused, c.refused);
    }
}

TEST_F(TextIPTest, NumericPanelStartsFromTheTargetOrTheMinimumAndShowsTheLimitsGiven) {
    struct Case {
        const char* what;
        Variant target;
        double minimum, maximum;
        std::string text;
        bool minShown, maxShown;
    };
    // A target that is not a number starts the box at the minimum, or at 0 when there is none. A
    // minimum of 0 is still a limit and is shown; only kNoLimit hides the label.
    const Case cases[] = {
        {"not numeric, no minimum", Variant::from_utf8("abc"), 0, 1e25, "0", true, true},
        {"not numeric, a minimum", Variant::from_utf8("abc"), 2.5, kNone, "2.5", true, false},
        {"not numeric, no limits", Variant::from_utf8("abc"), kNone, kNone, "0", false, false},
        {"numeric text trimmed", Variant::from_utf8("  42 "), kNone, 50, "42", false, true},
        {"a number", Variant(7.25), kNone, kNone, "7.25", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is const and TextIP needs a target it can write to, so the case's value is
        // copied.
        Variant target = c.target;
        PanelSeen seen;
        EXPECT_FALSE(run("N", c.minimum, c.maximum, target, seen));
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.minShown, c.minShown);
        EXPECT_EQ(seen.maxShown, c.maxShown);
        EXPECT_EQ(seen.width, forms::Screen().Width() / 3);
    }
    // A text panel shows no limits and is two thirds of the screen wide.
    Variant target = Variant::from_utf8("name");
    PanelSeen seen;
    // For a text format 1 and 8 limit the length, so they are not shown as values.
    run("", 1, 8, target, seen);
    EXPECT_EQ(seen.text, "name");
    EXPECT_FALSE(seen.minShown || seen.maxShown);
    EXPECT_EQ(seen.width, forms::Screen().Width() * 2 / 3);
    EXPECT_FALSE(forms::ThisModule().instance<frmPopupIP>().loaded()) << "the panel is unloaded before the call returns";
}

TEST_F(TextIPTest, PanelOpensBesideTheNearControlAndMovesAtTheScreenEdges) {
    TextIPHost& host = forms::ThisModule().instance<TextIPHost>();
    host.Move(3000, 1500);
    host.Show();
    int ox = -1, oy = -1;
    // Gives the screen position, in pixels, of the client area that holds the control. At 15 twips
    // a pixel the form's 3000, 1500 becomes 200, 100.
    ASSERT_TRUE(forms::ParentClientToScreen(*host.text, ox, oy));
    EXPECT_EQ(ox, 200);
    EXPECT_EQ(oy, 100);
    const double sw = forms::Screen().Width(), sh = forms::Screen().Height();
    forms::TextBox& near = *host.text;
    struct Case {
        const char* what;
        double left, top;  // the near control's place in the form
        bool offset;
        bool leftSide, above;
    };
    // The near control is 1215 by 495 twips and the form stands at 3000, 1500. A left of sw - 3000
    // - 1215 therefore puts the control's right edge exactly on the screen's edge, and the bottom
    // cases do the same with its height.
    const Case cases[] = {
        {"lower right corner", 1500, 1500, false, false, false},
        {"with an offset container", 1500, 1500, true, false, false},
        {"at the right edge", sw - 3000 - 1215, 1500, false, true, false},
        {"at the bottom edge", 1500, sh - 1500 - 495, false, false, true},
        {"in the lower right corner of the screen", sw - 3000 - 1215, sh - 1500 - 495, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        near.Move(c.left, c.top);
        Variant target = Variant(1.0);
        PanelSeen seen;
        // A number's panel, a third of the screen wide.
        run("N", kNone, kNone, target, seen, {}, &near, c.offset ? host.label : nullptr);
        // The panel overlaps the control's lower right corner by 150 twips across and 75 down. For
        // the first case that is 1500 + 3000 + 1215 - 150 = 5565 and 1500 + 1500 + 495 - 75 =
        // 3420.
        double left = c.left + 200 * 15 + 1215 - 150, top = c.top + 100 * 15 + 495 - 75;
        // The offset control stands for a container, so its own place is added: the label at 120,
        // 120 moves the panel to 5685, 3540.
        if (c.offset) left += host.label->Left(), top += host.label->Top();
        // On the other side the panel's right edge lies 150 twips inside the control's left edge:
        // from 5565 the edge moves to 5565 + 300 - 1215 = 4650, with the control starting at 4500.
        // The line below does the same upwards, with 75 twips of overlap.
        if (c.leftSide) left = left - seen.width + 300 - 1215;
        if (c.above) top = top - seen.height + 150 - 495;
        EXPECT_DOUBLE_EQ(seen.left, left);
        EXPECT_DOUBLE_EQ(seen.top, top);
        if (c.leftSide) {
            EXPECT_LE(seen.left + seen.width, 3000 + c.left + 150);
        }
        if (c.above) {
            EXPECT_LE(seen.top + seen.height, 1500 + c.top + 75);
        }
    }
}

TEST_F(TextIPTest, PanelWithoutANearControlIsCentredOnTheActiveForm) {
    TextIPHost& host = forms::ThisModule().instance<TextIPHost>();
    host.Move(1500, 1500, 9000, 6000);
    host.Show();
    host.SetFocus();
    Variant target = Variant::from_utf8("x");
    PanelSeen seen;
    // The centring depends on which form is active, so this is settled before the call; otherwise
    // a focus problem would look like a wrong position.
    ASSERT_EQ(forms::Screen().ActiveForm(), &host);
    run("N", kNone, kNone, target, seen);
    // Half of what the form has left over, plus the form's own place on the screen. With no form
    // active the second part falls away and the screen's size takes the form's place.
    EXPECT_DOUBLE_EQ(seen.left, (9000 - seen.width) / 2 + 1500);
    EXPECT_DOUBLE_EQ(seen.top, (6000 - seen.height) / 2 + 1500);
    // No form active: centred on the screen.
    host.Hide();
    ASSERT_EQ(forms::Screen().ActiveForm(), nullptr);
    run("N", kNone, kNone, target, seen);
    EXPECT_DOUBLE_EQ(seen.left, (forms::Screen().Width() - seen.width) / 2);
    EXPECT_DOUBLE_EQ(seen.top, (forms::Screen().Height() - seen.height) / 2);
}

TEST_F(TextIPTest, OkWritesTheValueBackByTargetKind) {
    TextIPHost& host = forms::ThisModule().instance<TextIPHost>();
    // Loading creates the controls without showing the form, which is enough for writing values
    // into them.
    host.Load();
    host.label->setCaption("old");
    host.text->setText("old");
    host.button->setCaption("old");
    host.edit->put("Text", Variant::from_utf8("old"));
    host.spin->put("Value", Variant(std::int32_t{3}));
    Variant textVariable = Variant::from_utf8("old");
    Variant numberVariable = Variant(1.0);
    struct Case {
        const char* what;
        ip::TextIPTarget target;
        const char* format;
        std::function<std::string()> read;
        std::string expected;
        bool unsupported;
    };
    // The two variables show that the format decides the type written back: the text format leaves
    // a String and N a Double. The command button is a target TextIP cannot write to, so it keeps
    // "old" and a message appears.
    const Case cases[] = {
        {"a text variable", ip::TextIPTarget(textVariable), "",
         [&] { return kindOf(textVariable) + " " + vb::CStr(textVariable); }, "String 42", false},
        {"a numeric variable", ip::TextIPTarget(numberVariable), "N",
         [&] { return kindOf(numberVariable) + " " + vb::CStr(numberVariable); }, "Double 42", false},
        {"a label", ip::TextIPTarget(*host.label), "", [&] { return host.label->Caption(); }, "42", false},
        {"a text box", ip::TextIPTarget(*host.text), "N", [&] { return host.text->Text(); }, "42", false},
        {"an edit box", ip::TextIPTarget(*host.edit), "", [&] { return vb::CStr(host.edit->get("Text")); }, "42",
         false},
        {"a spin button", ip::TextIPTarget(*host.spin), "N", [&] { return vb::CStr(host.spin->get("Value")); }, "42",
         false},
        {"a command button", ip::TextIPTarget(*host.button), "", [&] { return host.button->Caption(); }, "old", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.unsupported) answerNextMessage(1, ip::kUnsupportedTargetMessage);
        PanelSeen seen;
        const bool answer = run(c.format, kNone, kNone, c.target, seen, [](frmPopupIP& panel) {
            panel.setEditText("42");
            panel.cmdOK().setValue(true);
        });
        // The answer says that OK was pressed and not that a value was stored: it is true for the
        // command button as well.
        EXPECT_TRUE(answer);
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(boxes().pending(), 0u);
    }
    const auto& shown = boxes().boxes();
    ASSERT_FALSE(shown.empty());
    // The mask keeps the icon part of the style and drops the button part in the low four bits.
    EXPECT_EQ(shown.back().style() & 0xF0u, 64u) << "the information icon";
}

TEST_F(TextIPTest, CancelLeavesTheTargetAndClearEmptiesTheBox) {
    Variant target = Variant::from_utf8("keep");
    PanelSeen seen;
    std::string cleared = "?";
    EXPECT_FALSE(run("", kNone, kNone, target, seen, [&](frmPopupIP& panel) {
        type(panel, "xyz");
        panel.cmdClear().setValue(true);
        cleared = panel.EditText();
        type(panel, "abc");
        // Result already reads "Cancel" before a button is pressed, so a panel closed in another
        // way than by OK counts as cancelled.
        EXPECT_EQ(panel.Result, "Cancel");
        // The panel is closed inside the action, so run() does not press Cancel a second time. The
        // form object can still be asked for its text on the next line.
        panel.cmdCancel().setValue(true);
        EXPECT_EQ(panel.EditText(), "") << "Cancel empties the box";
    }));
    EXPECT_EQ(cleared, "");
    EXPECT_EQ(vb::CStr(target), "keep");
}

TEST_F(TextIPTest, NullTargetIsAnErrorForTheCaller) {
    Variant target = Variant::null();
    std::string format = "N";
    // 94 is Visual Basic's "Invalid use of Null". No panel answer is set up, because the error has
    // to come before the panel is shown.
    EXPECT_EQ(vanilla_testing::raisedError([&] { ip::TextIP("Value", format, kNone, kNone, target); }), 94);
    EXPECT_FALSE(forms::ThisModule().instance<frmPopupIP>().loaded());
}

TEST_F(TextIPTest, PenAlphabetOnlyHintsTheInputMethod) {
    // The panel is used directly, without a TextIP call around it, so this test has to set up the
    // shared state and unload the panel itself.
    frmPopupIP& panel = forms::ThisModule().instance<frmPopupIP>();
    const auto edit = static_cast<win::HWND>(panel.EditWindow());
    ASSERT_NE(edit, 0u);
    panel.bedIP().put("CharSet", Variant(ip::kCharSetNumeric));
    EXPECT_EQ(win::GetInputMethodHints(edit), win::IMH_PREFER_NUMBERS);
    // The hint refuses nothing: letters still arrive.
    ip::TextIPAllowed.clear();
    ip::TextIPExcluded.clear();
    ip::TextIPFlags = 0;
    ip::TextIPMaximum = kNone;
    panel.setEditText("");
    type(panel, "ab");
    EXPECT_EQ(panel.EditText(), "ab");
    panel.bedIP().put("CharSet", Variant(ip::kCharSetAll));
    EXPECT_EQ(win::GetInputMethodHints(edit), win::IMH_NONE);
    panel.Unload();
}

}  // namespace
