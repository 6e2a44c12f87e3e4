// The intrinsic controls: events from code in one table, keys, captions, lists, timers,
// menus, control arrays, late binding and the picture box's drawing.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "forms_testing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/ini/ini.h"
#include "platform/print/printers.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/win/display.h"

namespace formstest {
namespace {

using platform::vb::VbError;


// One form holding a control of each kind, each logging its events.
class frmAll : public Form {
public:
    frmAll(Module& m, Log& log) : Form("frmAll", m), log_(log) {}
    // These stay null until createControls runs, so a test calls Load before it touches any of
    // them. The form owns the controls; the pointers are only shortcuts to what add and addMenu
    // returned.
    TextBox* txt = nullptr;
    Label* lbl = nullptr;
    CommandButton* cmd = nullptr;
    CheckBox* chk = nullptr;
    Frame* fra = nullptr;
    PictureBox* pic = nullptr;
    ListBox* lst = nullptr;
    ComboBox* cbo = nullptr;
    Timer* tmr = nullptr;
    Menu *mnuFile = nullptr, *mnuFileOpen = nullptr, *mnuFileSep = nullptr, *mnuPopup = nullptr, *mnuPopupA = nullptr;

protected:
    // Containers and parent menus come first, because their pointers are passed on as they are at
    // that moment: fra must be set before txtName is added, and mnuFile before its two items.
    void createControls() override {
        fra = &add<Frame>("fraCard");
        txt = &add<TextBox>("txtName", fra);
        lbl = &add<Label>("lblName");
        cmd = &add<CommandButton>("cmdOK");
        chk = &add<CheckBox>("chkAll");
        pic = &add<PictureBox>("picView");
        lst = &add<ListBox>("lstItems");
        cbo = &add<ComboBox>("cboDrop");
        tmr = &add<Timer>("tmrPoll");
        mnuFile = &addMenu("mnuFile", "&File");
        mnuFileOpen = &addMenu("mnuFileOpen", "&Open", mnuFile);
        // A caption of a single hyphen makes the item a separator, which the menu test checks on
        // its action.
        mnuFileSep = &addMenu("mnuFileSep", "-", mnuFile);
        mnuPopup = &addMenu("mnuPopup", "Popup");
        mnuPopupA = &addMenu("mnuPopupA", "A", mnuPopup);
        // Hidden at the top level, so it is left off the bar and serves only as the menu given to
        // PopupMenu. It still counts among the form's controls.
        mnuPopup->setVisible(false);
        // Builds a handler that appends a fixed text to the log. The text is captured by value,
        // since the handler lives on long after this call has returned.
        auto logs = [this](std::string what) { return [this, what] { log_.push_back(what); }; };
        txt->Change = logs("txt Change");
        // The key is logged as it arrived, then changed through the reference. 'b' (98) becomes
        // 66, 'B'; 'x' becomes 0, which drops the key and also fails the range test below, so it
        // is not turned into anything else. 26 is the character of Ctrl+Z.
        txt->KeyPress = [this](std::int16_t& k) {
            log_.push_back("KeyPress " + std::to_string(k));
            if (k == 'x' || k == 26) k = 0;        // swallowed
            if (k >= 'a' && k <= 'z') k -= 32;     // upper-cased
        };
        cmd->Click = logs("cmd Click");
        lbl->Change = logs("lbl Change");
        chk->Click = logs("chk Click");
        lst->Click = logs("lst Click");
        cbo->Click = logs("cbo Click");
        cbo->Change = logs("cbo Change");
        mnuFileOpen->Click = logs("mnuFileOpen Click");
        mnuPopupA->Click = logs("mnuPopupA Click");
    }

private:
    Log& log_;
};

using ControlsTest = FormsTest;

// Each row sets one property by name and lists exactly the events that must follow. The rows share
// one form, so their order matters: a row that repeats the value before it expects an empty log
// because nothing changed.
TEST_F(ControlsTest, EventsFromCodeOncePerRealChange) {
    frmAll f(module, log);
    f.Load();
    f.lst->AddItem("a");
    f.lst->AddItem("b");
    f.cbo->AddItem("x");
    f.cbo->AddItem("y");
    struct Case {
        const char* control;
        const char* property;
        Variant value;
        Log events;
    };
    // State carries over from row to row. "abc" is set twice and only the first raises Change; the
    // empty text then counts as a change again. For the combo box, choosing an index raises Click
    // while setting its text raises Change.
    const std::vector<Case> cases = {
        {"txtName", "Text", Variant::from_utf8("abc"), {"txt Change"}},
        {"txtName", "Text", Variant::from_utf8("abc"), {}},
        {"txtName", "Text", Variant::from_utf8(""), {"txt Change"}},
        {"chkAll", "Value", Variant(std::int16_t(1)), {"chk Click"}},
        {"chkAll", "Value", Variant(std::int16_t(1)), {}},
        {"chkAll", "Value", Variant(std::int16_t(2)), {"chk Click"}},
        {"lstItems", "ListIndex", Variant(std::int16_t(1)), {"lst Click"}},
        {"lstItems", "ListIndex", Variant(std::int16_t(1)), {}},
        {"lstItems", "ListIndex", Variant(std::int16_t(-1)), {"lst Click"}},
        {"cboDrop", "ListIndex", Variant(std::int16_t(0)), {"cbo Click"}},
        {"cboDrop", "Text", Variant::from_utf8("typed"), {"cbo Change"}},
        {"cboDrop", "Text", Variant::from_utf8("typed"), {}},
        {"cmdOK", "Value", Variant(true), {"cmd Click"}},
        {"lblName", "Caption", Variant::from_utf8("&Name"), {"lbl Change"}},
        {"lblName", "Caption", Variant::from_utf8("&Name"), {}},
    };
    for (const Case& c : cases) {
        // Only the log is reset for each row; the controls keep what earlier rows gave them.
        log.clear();
        f.Controls(c.control).put(c.property, c.value);
        EXPECT_EQ(log, c.events) << c.control << "." << c.property << " = " << platform::vb::CStr(c.value);
    }
    // Qt's own first-insert selection never reaches a handler, and lists start with none.
    EXPECT_EQ(f.cbo->ListIndex(), 0);
    // The table left the list box at -1, so Clear finds nothing selected and has no Click to
    // raise.
    log.clear();
    f.lst->Clear();
    EXPECT_EQ(f.lst->ListIndex(), -1);
    EXPECT_TRUE(log.empty());
    // errorOf gives the number of the error raised, or 0 when there was none. The table shows 1
    // and 2 accepted for a check box; 3 is refused with 380, as is an index the emptied list
    // doesn't have.
    EXPECT_EQ(errorOf([&] { f.chk->setValue(3); }), 380);
    EXPECT_EQ(errorOf([&] { f.lst->setListIndex(5); }), 380);
}

// Option buttons: one set per container, the form's own counting as one; True raises Click,
// False none; a user's click sets the button.
class frmOptionGroup : public Form {
public:
    frmOptionGroup(Module& m, Log& log) : Form("frmOptionGroup", m), log_(log) {}
    // optA and optB sit on the form itself and make one set; optInner is alone in the frame and
    // makes another.
    OptionButton *optA = nullptr, *optB = nullptr, *optInner = nullptr;

protected:
    void createControls() override {
        optA = &add<OptionButton>("optA");
        optB = &add<OptionButton>("optB");
        Frame& frame = add<Frame>("fraInner");
        optInner = &add<OptionButton>("optInner", &frame);
        // The pointer is captured by value, so each handler keeps its own button after the loop
        // variable is gone.
        for (OptionButton* o : {optA, optB, optInner})
            o->Click = [this, o] { log_.push_back(o->Name() + " Click"); };
    }

private:
    Log& log_;
};

// Follows one set through changes by code, by name and by a click, checking after each that the
// Value property and the Qt button's checked state agree.
TEST_F(ControlsTest, OptionButtonsSetOneOfTheirContainer) {
    frmOptionGroup f(module, log);
    f.Load();
    f.Show();
    f.optInner->setValue(true);
    // The log shows optA's Click only after optInner's: choosing a button in one container says
    // nothing to the set in another.
    f.optA->setValue(true);
    EXPECT_EQ(log, (Log{"optInner Click", "optA Click"}));
    log.clear();
    // Setting optB clears optA silently. The log later holds optB's Click alone, with no event for
    // the button that lost its mark.
    f.Controls("optB").put("Value", Variant(true));
    EXPECT_FALSE(f.optA->Value());
    EXPECT_TRUE(f.optB->Value());
    EXPECT_TRUE(f.optInner->Value()) << "another container's button stays";
    EXPECT_FALSE(static_cast<QAbstractButton*>(f.optA->widget())->isChecked());
    // Clearing the chosen button by code leaves the set with none chosen and logs nothing, so the
    // log still holds just the Click from the earlier put.
    f.optB->setValue(false);
    EXPECT_EQ(log, (Log{"optB Click"}));
    EXPECT_FALSE(static_cast<QAbstractButton*>(f.optB->widget())->isChecked());
    log.clear();
    // Goes through Qt's own click, the path a user's press takes, rather than through setValue.
    static_cast<QAbstractButton*>(f.optA->widget())->click();
    EXPECT_TRUE(f.optA->Value());
    EXPECT_EQ(log, (Log{"optA Click"}));
    f.optA->setCaption("&Alpha");
    EXPECT_EQ(platform::vb::CStr(f.Controls("optA").get("Caption")), "&Alpha");
}

// Keys are sent straight to the Qt edit, so they pass through the KeyPress handler of frmAll
// before the edit acts on them. sendEvent returns only when the event has been handled, so the
// text and the log can be read at once.
TEST_F(ControlsTest, TextBoxKeyAsciiByReferenceAndUserEdits) {
    frmAll f(module, log);
    f.Load();
    f.Show();
    auto* edit = static_cast<QLineEdit*>(f.txt->widget());
    for (auto [key, text] : {std::pair{Qt::Key_B, "b"}, std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_1, "1"}}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(edit, &e);
    }
    // Carries no text, yet the handler must still receive it as 26. It sets the key to 0, so the
    // edit's own undo doesn't run and "B1" stays.
    QKeyEvent ctrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::sendEvent(edit, &ctrlZ);
    EXPECT_EQ(f.txt->Text(), "B1");  // x swallowed, b upper-cased
    // KeyPress comes before the Change it causes. 98 is 'b' as typed, before the handler
    // upper-cased it; 120 is 'x', which has no Change after it because the key was dropped.
    EXPECT_EQ(log, (Log{"KeyPress 98", "txt Change", "KeyPress 120", "KeyPress 49", "txt Change", "KeyPress 26"}));
    // The limit holds for text set by code too: the surplus is cut off and no error is raised.
    f.txt->setMaxLength(2);
    f.txt->setText("abcdef");
    EXPECT_EQ(f.txt->Text(), "ab");
}

// A multi-line box: its lines come back with CR LF whatever break they were set with; Enter
// presses the form's default button and Ctrl+Enter types a break; its bars are as set.
TEST_F(ControlsTest, MultiLineTextBoxBreaksLinesAndLeavesEnterToTheDefaultButton) {
    frmBare f(module);
    f.Load();
    auto& memo = f.add<TextBox>("txtText");
    // Decides which Qt widget stands behind the box, so it is set before the widget is fetched
    // further down. A pointer taken earlier could belong to the single-line edit.
    memo.setMultiLine(true);
    // 2 means a vertical bar only, as the two policies checked below show.
    memo.setScrollBars(2);
    auto& ok = f.add<CommandButton>("cmdOK");
    ok.setDefault(true);
    int pressed = 0;
    ok.Click = [&] { ++pressed; };
    memo.Change = [&] { log.push_back("Change"); };
    f.Show();
    auto* edit = qobject_cast<QPlainTextEdit*>(memo.widget());
    // qobject_cast gives null for another widget class; the assert stops the test before the
    // pointer is used.
    ASSERT_TRUE(edit);
    EXPECT_TRUE(memo.MultiLine());
    EXPECT_EQ(memo.ScrollBars(), 2);
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // One break of each kind: LF, CR and CR LF. The Qt edit holds every one as a single LF, and
    // Text later gives every one back as CR LF.
    memo.setText("one\ntwo\rthree\r\nfour");
    EXPECT_EQ(edit->toPlainText().toStdString(), "one\ntwo\nthree\nfour");
    // Focus goes to the box and the cursor to the end of the text, so that what is typed next is
    // appended after "four".
    memo.SetFocus();
    edit->moveCursor(QTextCursor::End);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(edit, &enter);
    EXPECT_EQ(pressed, 1) << "Enter is the default button's";
    // The same key with Ctrl held reaches the text. The break and the 5 that follows give "four",
    // CR LF, "5" at the end, and the button's count stays at 1.
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(edit, &ctrlEnter);
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QCoreApplication::sendEvent(edit, &five);
    EXPECT_EQ(memo.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n5");
    EXPECT_EQ(pressed, 1);
    int doubled = 0;
    memo.DblClick = [&] { ++doubled; };
    // Sent to the viewport and not to the edit, because a Qt scroll area receives its mouse events
    // there.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &twice);
    EXPECT_EQ(doubled, 1);
    memo.setMaxLength(3);
    memo.setText("abcdef");
    EXPECT_EQ(edit->toPlainText().toStdString(), "abc");
    // A single-line box is a line edit; a bar code outside 0-3 is refused.
    EXPECT_TRUE(qobject_cast<QLineEdit*>(f.add<TextBox>("txtOne").widget()));
    EXPECT_THROW(memo.setScrollBars(4), VbError);
}

// The same contract as for the text box, kept by a combo box whose typing field is a child line
// edit.
TEST_F(ControlsTest, EditableComboBoxKeyAsciiByReference) {
    frmBare f(module);
    f.Load();
    auto& cbo = f.add<ComboBox>("cboScale");
    // The third argument is the style; 2 makes a drop-down list, which can be chosen from but not
    // typed into.
    auto& drop = f.add<ComboBox>("cboList", nullptr, std::int16_t(2));
    f.Show();
    cbo.KeyPress = [&](std::int16_t& k) {
        log.push_back("KeyPress " + std::to_string(k));
        // The first test turns 'x' into 0, which the second then leaves alone; 'b' comes out as
        // 'B'.
        if (k == 'x') k = 0;
        if (k == 'b') k = 'B';
    };
    // Reads the text inside the handler, so the log proves that it is already updated when Change
    // is raised: "B" after the first key, "B1" after the third.
    cbo.Change = [&] { log.push_back("Change " + cbo.Text()); };
    QLineEdit* edit = cbo.widget()->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    for (auto [key, text] : {std::pair{Qt::Key_B, "b"}, std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_1, "1"}}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QCoreApplication::sendEvent(edit, &e);
    }
    EXPECT_EQ(cbo.Text(), "B1");
    EXPECT_EQ(log, (Log{"KeyPress 98", "Change B", "KeyPress 120", "KeyPress 49", "Change B1"}));
    // A drop-down list has no field to type into.
    EXPECT_FALSE(drop.widget()->findChild<QLineEdit*>());
}

// DropDown comes as the list opens, before anything is chosen in it, so the index read
// there is the one before the choice.
TEST_F(ControlsTest, ComboBoxDropDownComesBeforeTheListOpens) {
    frmBare f(module);
    f.Load();
    auto& drop = f.add<ComboBox>("cboList", nullptr, std::int16_t(2));
    for (const char* item : {"Tap", "Peg", "Post"}) drop.AddItem(item);
    // Index 1 is "Peg", the value the handler must still see when the list is about to open.
    drop.setListIndex(1);
    f.Show();
    auto* combo = static_cast<QComboBox*>(drop.widget());
    std::vector<std::int16_t> seen;
    // Records the index and checks that the list is still hidden. The vector is compared
    // afterwards, so a handler that never ran, or ran twice, fails the test too.
    drop.DropDown = [&] {
        seen.push_back(drop.ListIndex());
        EXPECT_FALSE(combo->view()->isVisible()) << "not yet open";
    };
    combo->showPopup();
    EXPECT_EQ(seen, (std::vector<std::int16_t>{1}));
    combo->hidePopup();
}

// The box shows its own PasswordChar for each character, whatever the style's mask is, and
// the text again once the character is cleared.
TEST_F(ControlsTest, TextBoxMasksWithItsPasswordChar) {
    frmAll f(module, log);
    f.Load();
    f.Show();
    auto* edit = static_cast<QLineEdit*>(f.txt->widget());
    // Six characters but seven bytes in UTF-8, as the accented letter takes two. The mask must be
    // repeated per character, so six are expected, not seven.
    f.txt->setText("s\u00e9cret");
    // The cases run on the same box, so the empty one also proves that an earlier mask is removed.
    // The last mask is itself a two-byte character in UTF-8.
    for (auto [mask, shown] : {std::pair{"*", "******"}, std::pair{"#", "######"}, std::pair{"", "s\u00e9cret"},
                               std::pair{"\u00b7", "\u00b7\u00b7\u00b7\u00b7\u00b7\u00b7"}}) {
        f.txt->setPasswordChar(mask);
        EXPECT_EQ(edit->displayText().toStdString(), shown) << "PasswordChar \"" << mask << "\"";
        // The mask changes only what is displayed; reading Text gives the real content in every
        // case.
        EXPECT_EQ(f.txt->Text(), "s\u00e9cret");
    }
}

TEST_F(ControlsTest, CaptionsListsAndCapacity) {
    frmAll f(module, log);
    f.Load();
    struct Case {
        const char* caption;
        const char* shown;
    };
    // A doubled ampersand shows as one and a single one is dropped. In "a&&&b" the first two give
    // "&" and the third only marks the b, leaving "a&b". A lone "&" shows nothing. Caption returns
    // the text as it was set.
    for (Case c : {Case{"&Name", "Name"}, Case{"Fish && Chips", "Fish & Chips"}, Case{"a&&&b", "a&b"}, Case{"&", ""}}) {
        f.lbl->setCaption(c.caption);
        EXPECT_EQ(f.lbl->shownText(), c.shown) << c.caption;
        EXPECT_EQ(f.lbl->Caption(), c.caption);
    }
    // Sorting is on before anything is added, so every item is placed as it arrives. "pear" goes
    // in first, "Apple" before it, and "fig" between them at index 1, which NewIndex reports.
    f.lst->setSorted(true);
    for (const char* s : {"pear", "Apple", "fig"}) f.lst->AddItem(s);
    EXPECT_EQ(f.lst->List(0), "Apple");
    EXPECT_EQ(f.lst->NewIndex(), 1);  // fig
    f.lst->setItemData(f.lst->NewIndex(), 42);
    EXPECT_EQ(f.lst->ItemData(1), 42);
    // An index outside the list reads as an empty text from List but raises 381 from ItemData.
    EXPECT_EQ(f.lst->List(9), "");
    EXPECT_EQ(errorOf([&] { f.lst->ItemData(9); }), 381);
    // The list already holds three items, so the next AddItem fails with error 7 and the count
    // stays at three.
    f.lst->setCapacity(3);
    EXPECT_EQ(errorOf([&] { f.lst->AddItem("full"); }), 7);
    EXPECT_EQ(f.lst->ListCount(), 3);
    // A user's selection raises Click once.
    log.clear();
    // Works on the Qt list directly, as a user's selection would, and not through setListIndex.
    // Row 2 is "pear" in sorted order.
    f.lst->listWidget()->setCurrentRow(2);
    EXPECT_EQ(log, (Log{"lst Click"}));
    EXPECT_EQ(f.lst->Text(), "pear");
}

// Compares one pixel at the label's middle before and after each change of BackStyle, with the
// back colour set from the start, so that only the style can make the difference.
TEST_F(ControlsTest, ALabelOfBackStyleOneShowsItsBackColour) {
    frmBare f(module);
    f.Load();
    f.Move(0, 0, 3000, 2000);
    auto& swatch = f.add<Label>("lblSwatch");
    // In twips, at 15 to the pixel: the label starts at pixel 20,20 and is 60 by 40, so its middle
    // is at 50,40, the point sampled below.
    swatch.Move(300, 300, 900, 600);
    swatch.setBackColor(0x0000FF);
    f.Show();
    // Pending paint events are run first, or the picture could still show the old state. The point
    // is mapped from the client area to the whole form, because the picture is of the whole form.
    const auto centre = [&] {
        QCoreApplication::processEvents();
        const QImage shot = platform::testing::grabFromWidget(f.widget());
        const QPoint at = f.clientWidget()->mapTo(f.widget(), QPoint(50, 40));
        return shot.pixelColor(at);
    };
    const QColor transparent = centre();
    EXPECT_NE(transparent, QColor(255, 0, 0)) << "transparent by default";
    swatch.setBackStyle(1);
    EXPECT_EQ(centre(), QColor(255, 0, 0));
    EXPECT_EQ(fromVariant<std::int16_t>(swatch.get("BackStyle")), 1);
    // Load must carry the style of element 0 over to the new element.
    auto& copy = f.addArray<Label>("lblCell");
    copy(0).setBackStyle(1);
    EXPECT_EQ(copy.Load(1).BackStyle(), 1);
    swatch.setBackStyle(0);
    EXPECT_EQ(centre(), transparent);
    EXPECT_EQ(errorOf([&] { swatch.setBackStyle(2); }), 380);
}

TEST_F(ControlsTest, MenusCheckedSeparatorsPopupAndControls) {
    frmAll f(module, log);
    f.Load();
    // mnuFile is a top-level menu with items of its own, and it refuses a check mark with 387; its
    // item mnuFileOpen takes one.
    EXPECT_EQ(errorOf([&] { f.mnuFile->setChecked(true); }), 387);
    f.mnuFileOpen->setChecked(true);
    EXPECT_TRUE(f.mnuFileOpen->action()->isChecked());
    EXPECT_TRUE(f.mnuFileSep->action()->isSeparator());
    EXPECT_EQ(TypeName(f.Controls("mnuFileOpen")), "Menu");
    EXPECT_TRUE(TypeOf<Menu>(f.Controls("mnuFile")));
    EXPECT_FALSE(TypeOf<Menu>(f.Controls("txtName")));
    // Menu items are in the flat Controls list; the hidden top-level menu is not on the bar.
    int menus = 0;
    // TypeOf gives a bool, which adds 1 for each menu found. The five are the two top-level menus,
    // the hidden one included, and their three items.
    for (std::int16_t i = 0; i < f.Controls().Count(); ++i) menus += TypeOf<Menu>(f.Controls().Item(i));
    EXPECT_EQ(menus, 5);
    f.mnuFileOpen->action()->trigger();
    // Stands in for the user: it is given the menu to pop up and returns the item chosen, here
    // mnuPopupA, whose Click then reaches the log.
    setPopupHandler([&](Menu& m) { return m.items().at(0); });
    f.PopupMenu(*f.mnuPopup);
    // The handler is kept beyond the call, and its lambda belongs to this test, so it is taken
    // away again.
    setPopupHandler({});
    EXPECT_EQ(log, (Log{"mnuFileOpen Click", "mnuPopupA Click"}));
    // The bar takes room from the client area.
    f.Show();
    EXPECT_LT(f.ScaleHeight(), f.Height());
}

TEST_F(ControlsTest, TimersAndDoEvents) {
    // Time now moves only when the test moves it. The switch is global to the message loop, so it
    // is turned off again at the end of the test.
    platform::win::MessageLoop::useManualClock(true);
    frmAll f(module, log);
    f.Load();
    int ticks = 0;
    f.tmr->Tick = [&] { ++ticks; };
    f.tmr->setEnabled(true);  // Interval 0: silent even when enabled
    platform::win::MessageLoop::advance(1000);
    EXPECT_EQ(ticks, 0);
    // 65536 is one more than 16 bits can hold; the interval is refused with 380 and the timer
    // stays silent.
    EXPECT_EQ(errorOf([&] { f.tmr->setInterval(65536); }), 380);
    f.tmr->setInterval(100);
    // Ticks fall at 100, 200 and 300 ms, which leaves 50 ms of the next period already run.
    platform::win::MessageLoop::advance(350);
    EXPECT_EQ(ticks, 3);
    // Setting the interval restarts the count.
    platform::win::MessageLoop::advance(30);
    // 80 ms of the period have passed by now, so without a restart the next tick would come after
    // 20 ms more. Setting even the same value starts a full 100 ms again: nothing at 99, a tick at
    // 100.
    f.tmr->setInterval(100);
    platform::win::MessageLoop::advance(99);
    EXPECT_EQ(ticks, 3);
    platform::win::MessageLoop::advance(1);
    EXPECT_EQ(ticks, 4);
    // Ticks missed while nothing ran do not queue: one tick, once the loop runs.
    platform::sys::advanceManualClock(1000);
    // The clock was moved by ten intervals without running the loop. This one call delivers a
    // single tick, taking the count from 4 to 5 and not to 14.
    doEvents();
    EXPECT_EQ(ticks, 5);
    f.tmr->setEnabled(false);
    platform::win::MessageLoop::advance(1000);
    EXPECT_EQ(ticks, 5);
    // doEvents with nothing to run lets 1 ms pass (a busy wait ends) and counts open forms.
    const auto before = platform::sys::tickCount64();
    // The loaded form counts as open although it was never shown, so the result is at least 1.
    EXPECT_GE(doEvents(), 1);
    EXPECT_GE(platform::sys::tickCount64() - before, 1u);
    platform::win::MessageLoop::useManualClock(false);
}

TEST_F(ControlsTest, ScreenMetricsAndHourglass) {
    // 15 twips to the pixel is 1440 twips to the inch at 96 pixels. The pixel figures in the other
    // tests rest on this.
    EXPECT_EQ(Screen().TwipsPerPixelX(), 15);
    EXPECT_EQ(Screen().TwipsPerPixelY(), 15);
    EXPECT_EQ(Screen().Width(), platform::win::displayProfile().widthPixels * 15.0);
    Screen().setMousePointer(vbHourglass);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Going back to the default must remove the override altogether, not set an arrow over it: Qt
    // then reports no override cursor at all. It belongs to the whole application, so it would
    // otherwise stay for later tests.
    Screen().setMousePointer(vbDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A fixed system printer list while a case runs, and the program's printer back on the
// default afterwards.
class FixedSystemPrinters {
public:
    // Installing a source hands back the one it replaces, which is kept here so that the
    // destructor can put it back.
    explicit FixedSystemPrinters(std::vector<platform::print::PrinterRecord> list)
        : previous_(platform::print::installPrinterSource(
              std::make_unique<platform::print::FixedPrinters>(std::move(list)))) {}
    ~FixedSystemPrinters() {
        // The program's printer lets go of any printer picked from the fixed list before that list
        // is replaced.
        Printer().followDefault();
        platform::print::installPrinterSource(std::move(previous_));
    }

private:
    std::unique_ptr<platform::print::PrinterSource> previous_;
};

TEST(PrintersAndPrinter, TheListAndTheProgramsPrinter) {
    // A named object, so the fixed list stays in place until the test ends; a temporary would be
    // undone at the end of this statement. Each record gives device, driver and port.
    const FixedSystemPrinters system({{"Alpha", "CUPS", "Alpha"}, {"Beta", "CUPS", "Beta"}});
    // An entry of the Devices section has the printer's name as its key and "driver,port" as its
    // value. It adds a printer to the list the system gives.
    ASSERT_EQ(WriteProfileString("Devices", "Delta", "HPPCL5E,LPT1:"), 1);
    // The expected order: the system's printers first, then the one from WIN.INI, then a PDF
    // printer that this test never adds.
    const struct {
        const char* device;
        const char* driver;
        const char* port;
    } listed[] = {{"Alpha", "CUPS", "Alpha"}, {"Beta", "CUPS", "Beta"}, {"Delta", "HPPCL5E", "LPT1:"},
                  {"Orbel PDF", "Orbel", "PDF:"}};
    ASSERT_EQ(Printers().Count(), 4);
    for (std::int16_t i = 0; i < Printers().Count(); ++i) {
        const PrinterObject p = Printers()(i);
        EXPECT_EQ(p.DeviceName(), listed[i].device) << i;
        EXPECT_EQ(p.DriverName(), listed[i].driver) << i;
        EXPECT_EQ(p.Port(), listed[i].port) << i;
    }
    // With four printers the valid indexes are 0 to 3; both neighbours of that range raise 9.
    EXPECT_EQ(errorOf([] { Printers()(4); }), 9);
    EXPECT_EQ(errorOf([] { Printers()(-1); }), 9);

    // The default printer until a program sets one; WIN.INI is read at each use.
    EXPECT_TRUE(Printer().followsDefault());
    EXPECT_EQ(Printer().DeviceName(), "Orbel PDF");
    // Here the value holds all three parts, "device,driver,port". No call on the printer object is
    // needed for the change to show.
    ASSERT_EQ(WriteProfileString("windows", "device", "Beta,CUPS,Beta"), 1);
    EXPECT_EQ(Printer().DeviceName(), "Beta");
    EXPECT_EQ(Printer().DriverName(), "CUPS");
    EXPECT_EQ(Printer().Port(), "Beta");

    // Set Printer = Printers(0): WIN.INI no longer moves it, until it follows the default again.
    Printer().set(Printers()(0));
    ASSERT_EQ(WriteProfileString("windows", "device", "Delta,HPPCL5E,LPT1:"), 1);
    EXPECT_FALSE(Printer().followsDefault());
    EXPECT_EQ(Printer().DeviceName(), "Alpha");
    // Picks up the line written while the printer was set by hand, which had no effect until now.
    Printer().followDefault();
    EXPECT_EQ(Printer().DeviceName(), "Delta");
    EXPECT_EQ(Printer().DriverName(), "HPPCL5E");
    EXPECT_EQ(Printer().Port(), "LPT1:");
}

TEST_F(ControlsTest, ExtenderTwipsAndColours) {
    frmAll f(module, log);
    f.Load();
    // In twips, rounded to the nearest pixel: 2800 / 15 is 186.67 and becomes 187, while 120, 1215
    // and 495 come out evenly as 8, 81 and 33. Left returns the 2800 it was given, not a value
    // worked back from the pixels.
    f.cmd->Move(2800, 120, 1215, 495);
    EXPECT_EQ(f.cmd->Left(), 2800);
    EXPECT_EQ(f.cmd->widget()->geometry(), QRect(187, 8, 81, 33));
    // -15 is one pixel to the left, and -1 rounds to pixel 0 while Top still reads -1. The size
    // was omitted and stays as it was.
    f.cmd->Move(-15, -1);  // negative positions are positions, not omitted arguments
    EXPECT_EQ(f.cmd->Top(), -1);
    EXPECT_EQ(f.cmd->widget()->geometry(), QRect(-1, 0, 81, 33));
    EXPECT_EQ(errorOf([&] { f.cmd->Move(0, 0, -1); }), 380);
    f.cmd->setBackColor(0x0000FF);  // red in BGR
    EXPECT_EQ(f.cmd->widget()->palette().color(QPalette::Button), QColor(255, 0, 0));
    // The high bit marks a system colour, with its number, 8, in the low bits. The value is too
    // large for a positive 32-bit integer, hence the cast.
    f.cmd->setForeColor(static_cast<std::int32_t>(0x80000008u));  // window text: black
    EXPECT_EQ(f.cmd->widget()->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    // Inside a picture box in pixels, positions are pixels of it.
    f.pic->setScaleMode(vbPixels);
    auto& inner = f.add<Label>("lblInner", f.pic);
    // The container's scale decides the unit: 10 is pixel 10 here, where the same number on the
    // form would be less than one pixel.
    inner.Move(10, 20, 30, 40);
    EXPECT_EQ(inner.widget()->geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(inner.widget()->parentWidget(), f.pic->widget());
    // A control that isn't part of an array has no Index and raises 343.
    EXPECT_EQ(errorOf([&] { f.cmd->Index(); }), 343);
}

// --- control arrays ---

class frmArrays : public Form {
public:
    frmArrays(Module& m, Log& log) : Form("frmArrays", m), log_(log) {}
    ControlArray<TextBox>* txt = nullptr;
    ControlArray<Menu>* mnuExt = nullptr;
    Frame* fra = nullptr;
    Menu* mnuTools = nullptr;

protected:
    void createControls() override {
        fra = &add<Frame>("fraCard");
        // The array starts with element 0, which is set up here and later serves as the pattern
        // for every element that is loaded.
        txt = &addArray<TextBox>("txtField", fra);
        (*txt)(0).setTag("field");
        (*txt)(0).Move(100, 200, 1500, 300);
        // One handler serves the whole array, including elements loaded later, and is told which
        // of them raised the event.
        txt->handle(&TextBox::Change, [this](std::int16_t index) { log_.push_back("Change " + std::to_string(index)); });
        mnuTools = &addMenu("mnuTools", "&Tools");
        mnuExt = &addArray<Menu>("mnuExt", mnuTools);
        (*mnuExt)(0).setCaption("-");
        // Added after the array, so that elements loaded later have an item behind them and must
        // be put in before it.
        addMenu("mnuToolsOptions", "&Options", mnuTools);
    }

private:
    Log& log_;
};

TEST_F(ControlsTest, ControlArraysLoadCopiesInvisibleInTheSameContainer) {
    frmArrays f(module, log);
    f.Load();
    // The new element takes its container, tag and position from element 0 but starts out
    // invisible.
    TextBox& t1 = f.txt->Load(1);
    EXPECT_FALSE(t1.Visible());
    EXPECT_EQ(t1.Container(), f.fra);
    EXPECT_EQ(t1.widget()->parentWidget(), f.fra->widget());
    EXPECT_EQ(t1.Tag(), "field");
    EXPECT_EQ(t1.Left(), 100);
    EXPECT_EQ(t1.Index(), 1);
    // The three errors differ: 360 for loading an index already in use, 362 for unloading an
    // element made with the form, and 340 for reaching one that doesn't exist.
    EXPECT_EQ(errorOf([&] { f.txt->Load(1); }), 360);
    EXPECT_EQ(errorOf([&] { f.txt->Unload(0); }), 362);
    EXPECT_EQ(errorOf([&] { (*f.txt)(2); }), 340);
    // Events carry the element's Index.
    (*f.txt)(0).setText("a");
    t1.setText("b");
    EXPECT_EQ(log, (Log{"Change 0", "Change 1"}));
    // A walk stops at the first missing element.
    f.txt->Load(2);
    // Leaves a loaded element removed again, so the walk below must end at 2 and the upper bound
    // must fall back to 1.
    f.txt->Unload(2);
    std::int16_t n = 0;
    while (f.txt->exists(n)) ++n;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f.txt->UBound(), 1);
}

TEST_F(ControlsTest, MenuArraysKeepTheirPlaceAndLoadByNameFromAnotherComponent) {
    frmArrays f(module, log);
    f.Load();
    // Another component reaches the array by name, late-bound: Load frm.mnuExt(1).
    Object& asSeen = f;
    // The cast is valid because the array was declared to hold Menu elements.
    Menu& m1 = static_cast<Menu&>(LoadElement(asSeen.object("mnuExt"), 1));
    m1.setCaption("Ext one");
    m1.setVisible(true);
    LoadElement(asSeen.object("mnuExt"), 2).put("Caption", Variant::from_utf8("Ext two"));
    EXPECT_EQ(errorOf([&] { LoadElement(asSeen.object("mnuExt"), 2); }), 360);
    // With an index among the arguments the name gives one element of the array; without it, the
    // array itself, as in the LoadElement calls.
    EXPECT_EQ(asSeen.object("mnuExt", {Variant(std::int16_t(2))}).get("Caption").bstrVal != nullptr, true);
    std::vector<std::string> order;
    for (Menu* m : f.mnuTools->items()) order.push_back(m->Caption());
    // Items in the order of the Controls list; on the menu itself, elements stay together.
    const auto actions = f.mnuTools->action()->menu()->actions();
    ASSERT_EQ(actions.size(), 4);
    // The loaded items stand between the separator, element 0, and the Options item, although they
    // were added to the menu after both.
    EXPECT_EQ(actions[1]->text().toStdString(), "Ext one");
    EXPECT_EQ(actions[2]->text().toStdString(), "Ext two");
    EXPECT_EQ(actions[3]->text().toStdString(), "&Options");
    // Once both loaded elements are gone, the menu is back to the separator and Options.
    UnloadElement(asSeen.object("mnuExt"), 2);
    UnloadElement(asSeen.object("mnuExt"), 1);
    EXPECT_EQ(f.mnuTools->action()->menu()->actions().size(), 2);
    EXPECT_EQ(errorOf([&] { UnloadElement(asSeen.object("fraCard"), 1); }), 343);
}

// --- late binding ---

TEST_F(ControlsTest, LateBoundWalkOverEveryKindWithErrorsSkipped) {
    frmAll f(module, log);
    f.Load();
    f.lst->AddItem("one");
    std::vector<std::string> seen;
    // Shaped like a translation walk: each property by name, errors ignored.
    for (std::int16_t i = 0; i < f.Controls().Count(); ++i) {
        Object& c = f.Controls().Item(i);
        for (const char* name : {"Caption", "ToolTipText", "Text"}) {
            // Each property has its own block. An error in get or put ends that block before the
            // name is noted, so seen lists only properties that could be both read and written,
            // and the walk goes on with the next name.
            platform::vb::resumeNext([&] {
                Variant v = c.get(name);
                c.put(name, v);
                seen.push_back(TypeName(c) + "." + name);
            });
        }
        platform::vb::resumeNext([&] {
            const std::int16_t n = fromVariant<std::int16_t>(c.get("ListCount"));
            // List takes the row as an argument both ways: each entry is read by index and written
            // back to the same row.
            for (std::int16_t k = 0; k < n; ++k) c.put("List", c.get("List", {Variant(k)}), {Variant(k)});
            seen.push_back(TypeName(c) + ".List");
        });
    }
    auto has = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) != seen.end(); };
    EXPECT_TRUE(has("Label.Caption"));
    EXPECT_TRUE(has("Menu.Caption"));
    EXPECT_TRUE(has("TextBox.Text"));
    EXPECT_TRUE(has("ListBox.List"));
    EXPECT_TRUE(has("ComboBox.Text"));
    EXPECT_FALSE(has("TextBox.Caption"));
    // Skipping an error doesn't clear it. Err still holds the last one, 438, raised for a property
    // the control doesn't have.
    EXPECT_EQ(platform::vb::Err().Number(), 438);
    EXPECT_EQ(errorOf([&] { f.Controls("txtName").get("Nonsense"); }), 438);
    // Methods can be called by name too; 0 means that no error was raised, and the count confirms
    // that the item went in.
    EXPECT_EQ(errorOf([&] { f.Controls("lstItems").call("AddItem", {Variant::from_utf8("two")}); }), 0);
    EXPECT_EQ(f.lst->ListCount(), 2);
    EXPECT_EQ(fromVariant<std::string>(f.get("Caption")), "frmAll");
    // An unknown control name raises 730, unlike the 438 for an unknown property of a known
    // control.
    EXPECT_EQ(errorOf([&] { f.Controls("nothing"); }), 730);
}

// --- drawing ---

TEST_F(ControlsTest, LinesDrawTheirSegmentTakeNoInputAndCopyIntoArrays) {
    frmBare f(module, "frmLines");
    f.Show();
    const QColor red(255, 0, 0), blue(0, 0, 255);
    auto& level = f.add<LineShape>("linLevel");
    level.setBorderColor(0x0000FF);
    // At 15 twips to the pixel the line runs from x 100 to x 10 at y 20, the two end pixels
    // checked below. With a width of one, the rows at 19 and 21 must stay clear.
    level.setX1(1500);  // given right to left: the same segment
    level.setY1(300);
    level.setX2(150);
    level.setY2(300);
    // Centred on x 150 with a width of three, so columns 149 to 151 are blue. The checks outside
    // it leave one pixel free on each side, at 147 and 153.
    auto& thick = f.add<LineShape>("linThick");
    thick.setBorderColor(0xFF0000);
    thick.setBorderWidth(3);
    thick.setX1(2250);
    thick.setY1(150);
    thick.setX2(2250);
    thick.setY2(1500);
    const QImage image = f.clientWidget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 20), red);
    EXPECT_EQ(image.pixelColor(100, 20), red);  // both ends are drawn
    EXPECT_NE(image.pixelColor(50, 19), red);
    EXPECT_NE(image.pixelColor(50, 21), red);
    for (int x : {149, 150, 151}) EXPECT_EQ(image.pixelColor(x, 50), blue) << x;
    EXPECT_NE(image.pixelColor(147, 50), blue);
    EXPECT_NE(image.pixelColor(153, 50), blue);
    // A line lets the mouse through to whatever lies beneath it.
    EXPECT_TRUE(level.widget()->testAttribute(Qt::WA_TransparentForMouseEvents));

    EXPECT_EQ(errorOf([&] { thick.setBorderWidth(0); }), 380);
    // The name seen by late-bound code is "Line", not that of the C++ class.
    EXPECT_EQ(TypeName(level), "Line");
    EXPECT_EQ(fromVariant<double>(level.get("X1")), 1500);
    level.put("Y2", Variant(450.0));
    EXPECT_EQ(level.Y2(), 450);

    auto& lines = f.addArray<LineShape>("lin");
    lines(0).setX2(600);
    lines(0).setBorderWidth(2);
    // The copy takes its coordinates and width from element 0 and, like the text box array's
    // elements, starts invisible.
    LineShape& copy = lines.Load(1);
    EXPECT_FALSE(copy.Visible());
    EXPECT_EQ(copy.X2(), 600);
    EXPECT_EQ(copy.BorderWidth(), 2);
}

TEST_F(ControlsTest, PictureBoxLineAndPSetInPixels) {
    frmAll f(module, log);
    f.Load();
    // A box not drawn on shows its back colour in every pixel, the first one included.
    {
        PictureBox& fresh = f.add<PictureBox>("picFresh");
        fresh.Move(0, 0, 8 * 15, 8 * 15);
        const QImage& shown = platform::gdi::qimage(fresh.image());
        EXPECT_EQ(shown.pixelColor(0, 0), shown.pixelColor(7, 7));
    }
    f.pic->setScaleMode(vbPixels);
    // The box's own scale is in pixels now, but its place and size are still in the form's twips,
    // so 64 * 15 gives 64 pixels inside.
    f.pic->Move(0, 0, 64 * 15, 48 * 15);
    EXPECT_EQ(f.pic->ScaleWidth(), 64);
    Canvas& c = f.pic->canvas();
    c.setBackColor(0xFFFFFF);
    // Fills the box with the back colour just set, so the drawing starts on plain white.
    c.Cls();
    c.Line(2, 2, 60, 40, 0x0000FF);
    // The first flag draws a box with these corners instead of a line; the second, on the next
    // call, fills it too.
    c.Line(10, 30, 30, 45, 0xFF0000, true);
    c.Line(40, 5, 50, 15, 0x00FF00, true, true);
    for (int i = 0; i < 8; ++i) c.PSet(5 + i * 2, 44, 0);
    // Widens only what is drawn from here on: the single grey point below, not the lines and dots
    // above.
    c.setDrawWidth(3);
    c.PSet(56, 6, 0x808080);
    EXPECT_EQ(platform::gdi::qimage(f.pic->image()).pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(platform::gdi::qimage(f.pic->image()).pixelColor(60, 40), QColor(255, 0, 0));  // the end point is drawn
    EXPECT_EQ(platform::gdi::qimage(f.pic->image()).pixelColor(45, 10), QColor(0, 255, 0));
    // Drawing a point moves the current position to it.
    EXPECT_EQ(c.CurrentX(), 56);
    EXPECT_NE(f.pic->hDC(), 0u);
    // Compares the whole picture with a stored one, so any change to the drawing calls above needs
    // a new stored picture.
    EXPECT_TRUE(platform::testing::matchesGolden(platform::gdi::qimage(f.pic->image()), "forms_picture_line_pset"));
}

// The pointer passing over with no button held raises MouseMove, as a toolbar's hover
// looks need.
TEST_F(ControlsTest, PictureBoxHearsThePointerPassingOver) {
    frmAll f(module, log);
    f.Load();
    // With the box in pixels the handler gets the event's own 7 and 5; in twips they would be 105
    // and 75.
    f.pic->setScaleMode(vbPixels);
    std::vector<std::string> moves;
    f.pic->MouseMove = [&](std::int16_t button, std::int16_t, float x, float y) {
        moves.push_back(std::to_string(button) + " " + std::to_string(static_cast<int>(x)) + "," +
                        std::to_string(static_cast<int>(y)));
    };
    // Neither a button causing the event nor any held down, so the handler must be given 0 as its
    // button.
    QMouseEvent e(QEvent::MouseMove, QPointF(7, 5), f.pic->widget()->mapToGlobal(QPointF(7, 5)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.pic->widget(), &e);
    EXPECT_EQ(moves, std::vector<std::string>{"0 7,5"});
}

// A drop-down list opens as wide as its box, clipping a long entry, so a part of an entry
// pushed out of sight behind blanks stays out of sight.
TEST_F(ControlsTest, DropDownListOpensAsWideAsItsBox) {
    frmBare f(module);
    f.Load();
    auto& drop = f.add<ComboBox>("cboServers", nullptr, std::int16_t(2));
    drop.Move(120, 120, 2400, 315);
    drop.AddItem("Short");
    // The 500 blanks are far wider than the box, which is 160 pixels across (2400 / 15), so the
    // end of this entry lies well outside what can be seen.
    drop.AddItem("Name" + std::string(500, ' ') + "~Hidden.Id");
    f.Show();
    auto* combo = static_cast<QComboBox*>(drop.widget());
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    // The list must open in a window of its own; otherwise the width and position compared below
    // would be the form's.
    ASSERT_NE(popup, f.widget());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->width(), combo->width());
    EXPECT_EQ(popup->mapToGlobal(QPoint(0, 0)).x(), combo->mapToGlobal(QPoint(0, 0)).x());
    // Nothing of the long entry is drawn past its name: no ellipsis, no hidden end.
    const QImage rows = combo->view()->grab().toImage();
    const QRect row = combo->view()->visualRect(combo->model()->index(1, 0));
    // Counts dark pixels in the right half of the long entry's row, well past "Name". The row's
    // outer lines and the last two columns are left out, so that a border isn't taken for text.
    int inked = 0;
    for (int y = row.top() + 1; y < row.bottom(); ++y)
        for (int x = rows.width() / 2; x < rows.width() - 2; ++x)
            if (qGray(rows.pixel(x, y)) < 128) ++inked;
    EXPECT_EQ(inked, 0);
    combo->hidePopup();
    EXPECT_EQ(drop.List(1), "Name" + std::string(500, ' ') + "~Hidden.Id") << "the entry keeps its text";
}

}  // namespace
}  // namespace formstest
