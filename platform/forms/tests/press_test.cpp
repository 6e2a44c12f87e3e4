// A command button's MouseDown on the press, before its Click; a text box's DblClick and
// LostFocus; a text box of several lines.
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "forms_testing.h"

namespace formstest {
namespace {

using PressTest = FormsTest;

// The button is fixed to the left one; held is the set of buttons still down after the event, so a
// press passes LeftButton and a release NoButton. sendEvent delivers before it returns, so the
// caller can check the log on the next line.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButtons held) {
    const QPointF at(w->rect().center());
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(PressTest, ButtonMouseDownBeforeClickAndTextDblClick) {
    frmBare f(module);
    f.Load();
    auto& cmd = f.add<CommandButton>("cmdScale");
    auto& txt = f.add<TextBox>("txtWidth");
    f.Move(0, 0, 4000, 3000);
    cmd.Move(0, 0, 1200, 400);
    txt.Move(0, 600, 1200, 300);
    f.Show();
    cmd.MouseDown = [&](std::int16_t b, std::int16_t, float x, float y) {
        // The pointer is sent to the button's centre, so both coordinates must arrive positive; 1
        // is the left button.
        log.push_back("MouseDown " + std::to_string(b) + (x > 0 && y > 0 ? " inside" : " outside"));
    };
    cmd.Click = [&] { log.push_back("Click"); };
    QWidget* button = cmd.widget();
    mouse(button, QEvent::MouseButtonPress, Qt::LeftButton);
    // Checked between press and release: a MouseDown raised only together with Click would fail
    // here.
    EXPECT_EQ(log, (Log{"MouseDown 1 inside"}));
    mouse(button, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(log, (Log{"MouseDown 1 inside", "Click"}));
    log.clear();
    int doubles = 0;
    txt.DblClick = [&] { ++doubles; };
    QWidget* edit = txt.widget();
    // Events sent straight to a widget are not paired into double clicks by Qt, so an ordinary
    // click must count nothing and the double click is sent as its own event type.
    mouse(edit, QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(edit, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(doubles, 0);
    mouse(edit, QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(edit, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(doubles, 1);
}

TEST_F(PressTest, TextLostFocusWhenAnotherControlTakesTheFocusOnly) {
    frmBare f(module);
    f.Load();
    auto& first = f.add<TextBox>("txtFirst");
    auto& second = f.add<TextBox>("txtSecond");
    f.Move(0, 0, 4000, 3000);
    first.Move(0, 0, 1200, 300);
    second.Move(0, 600, 1200, 300);
    f.Show();
    // Qt gives a widget keyboard focus only while its window is active, so activation has to come
    // before the SetFocus calls.
    QApplication::setActiveWindow(f.widget());
    first.LostFocus = [&] { log.push_back("first lost"); };
    second.LostFocus = [&] { log.push_back("second lost"); };
    first.SetFocus();
    second.SetFocus();
    EXPECT_EQ(log, (Log{"first lost"}));
    // The window losing the activation is no move between its controls.
    QWidget other;
    other.show();
    // Qt's own focus leaves the second box here and returns on the next line, yet neither step may
    // be logged.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(f.widget());
    EXPECT_EQ(log, (Log{"first lost"}));
    // The second box must have the focus back by now, or this move would log nothing.
    first.SetFocus();
    EXPECT_EQ(log, (Log{"first lost", "second lost"}));
}

// The edit inserts the event's text, not its key code, so a letter needs both; Return works
// without text.
void pressKeyInto(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(w, &press);
}

TEST_F(PressTest, ATextBoxOfSeveralLinesKeepsItsBreaksAndLetsEnterPressTheDefaultButton) {
    frmBare f(module);
    f.Load();
    auto& txt = f.add<TextBox>("txtText");
    txt.setMultiLine(true);
    txt.setScrollBars(2);
    auto& cmd = f.add<CommandButton>("cmdOK");
    f.Move(0, 0, 4000, 3000);
    txt.Move(0, 0, 3000, 900);
    cmd.Move(0, 1200, 1200, 400);
    f.Show();
    QApplication::setActiveWindow(f.widget());
    // Fetched after setMultiLine, which decides the kind of widget; the pointer is used below, so
    // a null has to end the test.
    auto* area = qobject_cast<QPlainTextEdit*>(txt.widget());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(txt.MultiLine());
    // Scroll bar setting 2 is the vertical bar alone.
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_THROW(txt.setScrollBars(4), platform::vb::VbError);

    int changes = 0, clicks = 0;
    txt.Change = [&] { ++changes; };
    cmd.Click = [&] { ++clicks; };
    // The area holds a break as one character while Text gives it as two; the whole assignment
    // raises a single Change.
    txt.setText("one\r\ntwo");
    EXPECT_EQ(area->toPlainText(), "one\ntwo");
    EXPECT_EQ(changes, 1);
    txt.SetFocus();
    // Positions count a break as one character: the text is 7 long, so from 3 only 7 - 3 = 4 of
    // the 5 asked for remain.
    txt.setSelStart(3);
    txt.setSelLength(5);
    EXPECT_EQ(txt.SelLength(), 4) << "up to the text's end";
    // Without a default button Enter breaks the line; Ctrl+Enter always does.
    txt.setSelStart(7);
    pressKeyInto(area, Qt::Key_Return);
    pressKeyInto(area, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(txt.Text(), "one\r\ntwo\r\nx");
    cmd.setDefault(true);
    pressKeyInto(area, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(txt.Text(), "one\r\ntwo\r\nx") << "the button took it";
    // With the default button still set, Ctrl+Enter adds a break and the click count stays at 1.
    pressKeyInto(area, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(txt.Text(), "one\r\ntwo\r\nx\r\n");
    EXPECT_EQ(clicks, 1);
    // Back to one line: the text stays.
    txt.setMultiLine(false);
    EXPECT_FALSE(txt.MultiLine());
    EXPECT_EQ(txt.Text(), "one\r\ntwo\r\nx\r\n");
    // The widget is asked for again because the earlier pointer belongs to the several-line form.
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(txt.widget()), nullptr);
}

}  // namespace
}  // namespace formstest
