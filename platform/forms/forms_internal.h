// What only the forms package's own files share.
#pragma once

#include <cmath>
#include <vector>

class QMenuBar;
class QWidget;

namespace platform::forms {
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
// The client area after the menu bar changed.
void relayout(Form& form);
}  // namespace detail
}  // namespace platform::forms
