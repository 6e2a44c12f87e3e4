#include "platform/forms/hosted.h"

#include <QMouseEvent>

#include "platform/forms/forms_internal.h"
#include "platform/window/control.h"
#include "platform/window/widget.h"

namespace platform::forms {

// Mouse input on the control's window, told to the form in its scale; the control still
// gets it.
class HostedMouseFilter : public QObject {
public:
    HostedMouseFilter(HostedControl& c, QObject* parent) : QObject(parent), control_(c) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        const auto t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        auto* w = static_cast<QWidget*>(watched);
        const QPoint p = w->mapTo(control_.widget(), m->position().toPoint());
        const std::int16_t button = detail::mouseButtonOf(*m), shift = detail::shiftOf(m->modifiers());
        const double x = control_.toScaleX(p.x()), y = control_.toScaleY(p.y());
        const std::int16_t index = control_.indexOrNone();
        if (t == QEvent::MouseButtonPress) control_.MouseDown.raise(index, button, shift, x, y);
        else if (t == QEvent::MouseButtonRelease) control_.MouseUp.raise(index, button, shift, x, y);
        else control_.MouseMove.raise(index, button, shift, x, y);
        return false;
    }

private:
    HostedControl& control_;
};

HostedControl::HostedControl(Form& form, std::string name, Control* container, Factory factory)
    : Control(form, std::move(name), container) {
    site_ = std::make_unique<win::ControlContainer>(80, 32, win::ContainerUnits::twips);
    win::Window* w = win::Window::fromHandle(site_->window());
    // The site's window lives inside the form's client area, not as a window of its own.
    w->setParent(nullptr);
    setWidget(w);
    if (factory) create(std::move(factory));
}

HostedControl::~HostedControl() {
    // The site destroys its window (the widget) and closes the control.
    site_.reset();
}

HRESULT HostedControl::create(Factory factory) {
    factory_ = std::move(factory);
    object_ = factory_ ? factory_() : com::Ptr<IUnknown>();
    const HRESULT hr = site_->embed(object_.get());
    if (FAILED(hr)) {
        object_.reset();
        return hr;
    }
    if (win::Window* cw = win::Window::fromHandle(static_cast<win::HWND>(controlWindow())))
        cw->installEventFilter(new HostedMouseFilter(*this, cw));
    return hr;
}

std::uintptr_t HostedControl::controlWindow() const {
    return win::GetWindow(site_->window(), win::GW_CHILD);
}

double HostedControl::toScaleX(int pixelX) const { return Left() + pixelX * double(kTwipsPerPixel) / scale(); }
double HostedControl::toScaleY(int pixelY) const { return Top() + pixelY * double(kTwipsPerPixel) / scale(); }

void HostedControl::sizeChanged() {
    // The site's window follows its widget: WM_SIZE moves the control to fill it.
    if (site_) win::MoveWindow(site_->window(), widget()->x(), widget()->y(), widget()->width(), widget()->height(), true);
}

std::unique_ptr<Control> HostedControl::cloneElement(std::int16_t index) const {
    return cloneAs<HostedControl>(index);
}

void HostedControl::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& h = static_cast<const HostedControl&>(from);
    MouseDown.setIndexed(h.MouseDown.indexed());
    MouseUp.setIndexed(h.MouseUp.indexed());
    MouseMove.setIndexed(h.MouseMove.indexed());
    typeName_ = h.typeName_;
    if (h.factory_) create(h.factory_);
}

}  // namespace platform::forms
