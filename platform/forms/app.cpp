/*
 * Pumps one turn of the event loop on request, and answers for the screen, the printers and the
 * place of windows on the screen. Screen, Printers and Printer return function-local statics, so
 * each is built at its first use and shared by its callers. The active form is kept in a slot
 * handed out by reference: code that writes through it changes what ActiveForm answers. The
 * hourglass setting is mirrored into Qt's stack of override cursors.
 */
#include "platform/forms/app.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/forms_internal.h"
#include "platform/print/printers.h"
#include "platform/sys/clock.h"
#include "platform/win/display.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"

namespace platform::forms {

std::int16_t doEvents() {
    if (QApplication::instance()) win::installQtLoopHost();
    const bool ran = win::MessageLoop::pumpOnce();
    // Forms unloaded from their own close events go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The sleep hangs on the pump's answer alone: widgets deleted just above do not count as work.
    if (!ran) sys::Sleep(1);
    return openFormCount();
}

double ScreenObject::Width() const { return win::displayProfile().widthPixels * double(kTwipsPerPixel); }
double ScreenObject::Height() const { return win::displayProfile().heightPixels * double(kTwipsPerPixel); }

void ScreenObject::setMousePointer(std::int16_t pointer) {
    // Takes 0 to 15 and 99; 16 or -1 raises before anything has changed.
    if (pointer < 0 || (pointer > 15 && pointer != 99)) vb::raise(vb::err::InvalidProperty);
    const bool wasBusy = mousePointer_ == vbHourglass, busy = pointer == vbHourglass;
    mousePointer_ = pointer;
    // Override cursors stack up in Qt, so only a step into or out of the hourglass may push or
    // pop. Setting 11 twice pushes once; going from 1 to 2 touches no cursor. Without an
    // application the value is only stored.
    if (!QApplication::instance() || wasBusy == busy) return;
    if (busy) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else QApplication::restoreOverrideCursor();
}

ScreenObject& Screen() {
    static ScreenObject s;
    return s;
}

std::int16_t PrintersCollection::Count() const {
    return static_cast<std::int16_t>(print::printers().size());
}

PrinterObject PrintersCollection::operator()(std::int16_t index) const {
    // One copy of the list serves the bounds check and the read, so the index stays valid and the
    // strings can be moved out.
    auto list = print::printers();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) vb::raise(vb::err::Subscript);
    auto& r = list[static_cast<std::size_t>(index)];
    return {std::move(r.deviceName), std::move(r.driverName), std::move(r.port)};
}

PrintersCollection& Printers() {
    static PrintersCollection p;
    return p;
}

PrinterObject ProgramPrinter::current() const {
    if (chosen_) return *chosen_;
    auto r = print::defaultPrinter();
    return {std::move(r.deviceName), std::move(r.driverName), std::move(r.port)};
}

ProgramPrinter& Printer() {
    static ProgramPrinter p;
    return p;
}

namespace detail {

Form*& activeForm() {
    static Form* f = nullptr;
    return f;
}

void reparentTopLevel(QWidget* widget, QWidget* owner) {
    // Leaving early when the owner is already right spares a visible window a needless hide and
    // show.
    if (!widget || widget->parentWidget() == owner) return;
    // setParent hides the widget and drops its window flags: both come back.
    const bool visible = widget->isVisible();
    const QRect geometry = widget->geometry();
    Qt::WindowFlags flags = widget->windowFlags() | Qt::Window;
    // The X server is told of an owner (WM_TRANSIENT_FOR) only for dialog windows: an owned
    // form is one, a form without an owner a plain window again.
    const Qt::WindowType type = Qt::WindowType(int(flags & Qt::WindowType_Mask));
    // Only the type bits are swapped. A tool window or popup keeps its type; a plain widget (type
    // 0) became Qt::Window when the flag was added above.
    if (type == Qt::Window || type == Qt::Dialog) flags = (flags & ~Qt::WindowType_Mask) | (owner ? Qt::Dialog : Qt::Window);
    widget->setParent(owner, flags);
    widget->setGeometry(geometry);
    if (visible) widget->show();
}

}  // namespace detail
bool PointerOver(const Control& control) {
    const QWidget* own = control.widget();
    if (!own) return false;
    const win::POINT p = win::cursorPos();
    const QPoint screen(p.x, p.y);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // A point on a title bar or border is inside the frame but outside the client rect, so the
        // next test passes that window over.
        if (!top->isVisible() || !top->frameGeometry().contains(screen)) continue;
        const QPoint local = top->mapFromGlobal(screen);
        if (!top->rect().contains(local)) continue;
        QWidget* at = top->childAt(local);
        // childAt gives null where no child lies, and then the window itself is what was hit.
        return (at ? at : top) == own;
    }
    return false;
}

}  // namespace platform::forms

namespace platform::forms {

Form* ScreenObject::ActiveForm() const { return detail::activeForm(); }

bool ParentClientToScreen(const Control& control, int& x, int& y) {
    x = y = 0;
    const QWidget* own = control.widget();
    // A widget without a parent is answered like no widget: false, and 0, 0.
    const QWidget* parent = own ? own->parentWidget() : nullptr;
    if (!parent) return false;
    const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
    x = origin.x();
    y = origin.y();
    return true;
}

bool ClientToScreen(const Control& control, int& x, int& y) {
    const QWidget* own = control.widget();
    if (!own) return false;
    const QPoint at = own->mapToGlobal(QPoint(x, y));
    x = at.x();
    y = at.y();
    return true;
}

}  // namespace platform::forms
