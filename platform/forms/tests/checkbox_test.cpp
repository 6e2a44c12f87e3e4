// The check box's mouse and keys: the order of a click, a MouseUp handler's value winning,
// the space bar's toggle and a KeyPress that swallows it.
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "forms_testing.h"

namespace formstest {
namespace {

using CheckBoxTest = FormsTest;

// A shown form with one check box, driven by events sent straight to its widget. build() must run
// before the other helpers, because box is null until then.
struct frmCheck : frmBare {
    using frmBare::frmBare;
    CheckBox* box = nullptr;
    QCheckBox* widget() { return static_cast<QCheckBox*>(box->widget()); }
    void build() {
        Load();
        box = &add<CheckBox>("chkVisible");
        Move(0, 0, 3000, 1500);
        box->Move(0, 0, 2000, 300);
        box->setCaption("Visible");
        Show();
    }
    // held is the button state after the event, as Qt reports it. A move names no button of its
    // own, so a drag shows only in held.
    void mouse(QEvent::Type type, Qt::MouseButtons held) {
        const QPointF at(widget()->rect().center());
        QMouseEvent e(type, at, widget()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &e);
    }
    void click() {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    }
    // The press carries the text " " as a real key would. Both halves are sent even when a
    // KeyPress handler swallows the key, so KeyUp can be checked too.
    void space() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QCoreApplication::sendEvent(widget(), &press);
        QCoreApplication::sendEvent(widget(), &release);
    }
    // Read from the widget, not from Value, so a test notices when the two fall out of step.
    Qt::CheckState shown() { return widget()->checkState(); }
};

TEST_F(CheckBoxTest, ClickOrderAndMouseUpDecides) {
    bool grey = false;
    frmCheck f(module);
    f.build();
    f.box->MouseDown = [&](std::int16_t b, std::int16_t, float, float) {
        // Each handler logs Value as it sees it, which places the toggle: MouseDown still reads 0,
        // MouseUp and Click already read 1.
        log.push_back("MouseDown " + std::to_string(b) + " " + std::to_string(f.box->Value()));
    };
    f.box->MouseMove = [&](std::int16_t b, std::int16_t, float x, float) {
        // The events are sent at the widget's centre, so x must come through above 0.
        log.push_back("MouseMove " + std::to_string(b) + (x > 0 ? " x" : " 0"));
    };
    f.box->MouseUp = [&](std::int16_t, std::int16_t, float, float) { log.push_back("MouseUp " + std::to_string(f.box->Value())); };
    f.box->Click = [&] { log.push_back("Click " + std::to_string(f.box->Value())); };
    f.mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    f.mouse(QEvent::MouseMove, Qt::LeftButton);
    f.mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(log, (Log{"MouseDown 1 0", "MouseMove 1 x", "MouseUp 1", "Click 1"}));
    EXPECT_EQ(f.shown(), Qt::Checked);
    log.clear();
    // The dialog's cycle: unchecked, checked, grey, unchecked, set from MouseUp.
    f.box->MouseMove = [](std::int16_t, std::int16_t, float, float) {};
    // Writes Value from inside MouseUp, after the toggle and before Click. grey is captured by
    // reference, so the test turns this on and off between clicks.
    f.box->MouseUp = [&](std::int16_t, std::int16_t, float, float) {
        log.push_back("MouseUp " + std::to_string(f.box->Value()));
        if (f.box->Value() == 0 && grey) f.box->setValue(2);
    };
    grey = true;
    f.click();  // 1 -> toggled to 0 -> the handler makes it grey
    EXPECT_EQ(f.box->Value(), 2);
    EXPECT_EQ(f.shown(), Qt::PartiallyChecked);
    // Starting from 1, MouseUp sees the toggled 0 and sets 2. Click then comes once, with the
    // final 2, and the 0 in between raises none.
    EXPECT_EQ(log, (Log{"MouseDown 1 1", "MouseUp 0", "Click 2"}));
    grey = false;
    f.click();  // grey -> unchecked
    EXPECT_EQ(f.box->Value(), 0);
    EXPECT_EQ(f.shown(), Qt::Unchecked);
    // The log still holds the previous click's entries, so this counts the one "Click 0" instead
    // of comparing the whole list.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Click 0"), 1);
}

TEST_F(CheckBoxTest, SpaceBarTogglesUnlessKeyPressSwallowsIt) {
    frmCheck f(module);
    f.build();
    f.box->Click = [&] { log.push_back("Click " + std::to_string(f.box->Value())); };
    std::int16_t swallow = 0;
    // The character arrives by reference; setting it to 0 cancels the key, and the box must then
    // keep its value.
    f.box->KeyPress = [&](std::int16_t& ascii) {
        if (swallow) ascii = 0;
    };
    f.box->KeyDown = [&](std::int16_t& code, std::int16_t) { log.push_back("KeyDown " + std::to_string(code)); };
    f.box->KeyUp = [&](std::int16_t& code, std::int16_t) { log.push_back("KeyUp " + std::to_string(code)); };
    struct Case {
        std::int16_t from, to;
        bool swallowed;
    };
    // The cases toggle both ways, take grey to unchecked, and swallow the key at 1, where from and
    // to are equal.
    for (const Case& c : {Case{0, 1, false}, Case{1, 0, false}, Case{2, 0, false}, Case{1, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.from) + (c.swallowed ? " swallowed" : ""));
        // Set before the log is cleared, so nothing the write itself raises can reach the
        // comparison.
        f.box->setValue(c.from);
        log.clear();
        swallow = c.swallowed;
        f.space();
        EXPECT_EQ(f.box->Value(), c.to);
        EXPECT_EQ(f.shown(), c.to == 1 ? Qt::Checked : c.to == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
        Log expected{"KeyDown 32"};
        // Click is expected between the two key events, and only when the value moved: the
        // swallowed case leaves just KeyDown and KeyUp.
        if (c.to != c.from) expected.push_back("Click " + std::to_string(c.to));
        expected.push_back("KeyUp 32");
        EXPECT_EQ(log, expected);
    }
}

}  // namespace
}  // namespace formstest
