// A command button's MouseDown on the press, before its Click; a text box's DblClick.
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "forms_testing.h"

namespace formstest {
namespace {

using PressTest = FormsTest;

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
        log.push_back("MouseDown " + std::to_string(b) + (x > 0 && y > 0 ? " inside" : " outside"));
    };
    cmd.Click = [&] { log.push_back("Click"); };
    QWidget* button = cmd.widget();
    mouse(button, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(log, (Log{"MouseDown 1 inside"}));
    mouse(button, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(log, (Log{"MouseDown 1 inside", "Click"}));
    log.clear();
    int doubles = 0;
    txt.DblClick = [&] { ++doubles; };
    QWidget* edit = txt.widget();
    mouse(edit, QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(edit, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(doubles, 0);
    mouse(edit, QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(edit, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(doubles, 1);
}

}  // namespace
}  // namespace formstest
