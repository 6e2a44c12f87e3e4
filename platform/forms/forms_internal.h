// What only the forms package's own files share.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include <QMouseEvent>
#include <string>

#include "platform/gdi/font.h"

class QKeyEvent;
class QMenuBar;
class QWidget;

namespace platform::forms {
class CommandButton;
class Form;
class FormsCollection;

namespace detail {
// Twips to whole pixels for the widget (15 a pixel).
inline int pixels(double twips) { return static_cast<int>(std::lround(twips / 15)); }
// The form our code last activated (null none).
Form*& activeForm();
std::vector<FormsCollection*>& allCollections();
// Gives a top-level widget another owner (null none) keeping its visibility and geometry.
void reparentTopLevel(QWidget* widget, QWidget* owner);
QMenuBar* menuBarOf(Form& form);
// The Button and Shift arguments of the language's mouse and key events.
inline std::int16_t mouseButtonOf(const QMouseEvent& m) {
    const auto b = m.buttons() | m.button();
    return static_cast<std::int16_t>(b & Qt::LeftButton ? 1 : b & Qt::RightButton ? 2 : 0);
}
inline std::int16_t shiftOf(Qt::KeyboardModifiers mods) {
    std::int16_t shift = 0;
    if (mods & Qt::ShiftModifier) shift |= 1;
    if (mods & Qt::ControlModifier) shift |= 2;
    if (mods & Qt::AltModifier) shift |= 4;
    return shift;
}
// The key the language's KeyPress sees: the character code, with Ctrl+letter as 1-26 (0
// for a key that types nothing).
int keyAsciiOf(const QKeyEvent& e);
// The client area after the menu bar changed.
void relayout(Form& form);
// The form's command buttons in creation order.
std::vector<CommandButton*> buttonsOf(Form& form);
// The font of a form or a picture box for its printed text: points at 96 pixels an inch as
// the em height, sizes past the language's 2160 points drawn at 2160.
gdi::LogFont logFontOf(const std::string& name, double points, bool bold, bool italic, bool underline,
                       bool strikethru);
}  // namespace detail
}  // namespace platform::forms
