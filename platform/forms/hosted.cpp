#include "platform/forms/hosted.h"

#include <QMouseEvent>

#include "platform/com/connpt.h"
#include "platform/com/late.h"
#include "platform/com/typelib.h"
#include "platform/forms/forms_internal.h"
#include "platform/window/control.h"
#include "platform/window/widget.h"

namespace platform::forms {

namespace {

// The value a by-reference argument points at.
Variant valueOf(const VARIANT& arg) {
    if (!(arg.vt & com::VT_BYREF)) return Variant(arg);
    const com::VARTYPE base = arg.vt & ~com::VT_BYREF;
    if (base == com::VT_VARIANT) return arg.pvarVal ? Variant(*arg.pvarVal) : Variant();
    Variant v;
    if (FAILED(com::VariantChangeType(&v, &arg, 0, base))) return Variant();
    return v;
}

// Stores a handler's value in the cell of a by-reference argument, in the cell's type; the
// cell's old BSTR or object is freed as the source owns what it holds. A value that does not
// convert leaves the cell alone.
void storeBack(VARIANT& arg, const Variant& value) {
    if (!(arg.vt & com::VT_BYREF) || !arg.byref) return;
    const com::VARTYPE base = arg.vt & ~com::VT_BYREF;
    if (base == com::VT_VARIANT) {
        com::VariantCopy(arg.pvarVal, &value);
        return;
    }
    Variant v;
    if (FAILED(com::VariantChangeType(&v, &value, 0, base))) return;
    switch (base) {
    case com::VT_I2: *arg.piVal = v.iVal; break;
    case com::VT_I4: *arg.plVal = v.lVal; break;
    case com::VT_R4: *arg.pfltVal = v.fltVal; break;
    case com::VT_R8: *arg.pdblVal = v.dblVal; break;
    case com::VT_BOOL: *arg.pboolVal = v.boolVal; break;
    case com::VT_UI1: *arg.pbVal = v.bVal; break;
    case com::VT_DATE: *arg.pdate = v.date; break;
    case com::VT_CY: *arg.pcyVal = v.cyVal; break;
    case com::VT_BSTR:
        com::SysFreeString(*arg.pbstrVal);
        *arg.pbstrVal = v.bstrVal;
        v.vt = com::VT_EMPTY;  // the cell owns it now
        break;
    case com::VT_DISPATCH:
        if (*arg.ppdispVal) (*arg.ppdispVal)->Release();
        *arg.ppdispVal = v.pdispVal;
        v.vt = com::VT_EMPTY;
        break;
    default: break;
    }
}

}  // namespace

// Hears the control's default source interface and hands each event to the control's
// ObjectEvent by name. The control lets go of it (detach) before it goes.
class HostedEventSink final : public com::ObjectBase<HostedEventSink, com::InvokeOnlyDispatch> {
public:
    HostedEventSink(HostedControl& owner, const com::InterfaceDesc& events) : owner_(&owner), events_(events) {}
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<HostedEventSink, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    void detach() { owner_ = nullptr; }

    com::HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS* params, com::VARIANT*,
                        com::EXCEPINFO*, com::UINT*) override {
        if (!owner_) return com::S_OK;
        const char* name = nameOf(id);
        if (!name) return com::DISP_E_MEMBERNOTFOUND;
        const com::UINT count = params ? params->cArgs : 0;
        std::vector<Variant> args;
        args.reserve(count);
        for (com::UINT i = count; i-- > 0;) args.push_back(valueOf(params->rgvarg[i]));
        const com::Ptr<HostedEventSink> hold = com::Ptr<HostedEventSink>::retain_raw(this);
        owner_->ObjectEvent.raise(owner_->indexOrNone(), std::string(name), args);
        // A handler may have unloaded the control; the cells are the source's all the same.
        for (com::UINT i = 0; i < count && i < args.size(); ++i) storeBack(params->rgvarg[count - 1 - i], args[i]);
        return com::S_OK;
    }

private:
    const char* nameOf(com::DISPID id) const {
        for (std::size_t i = 0; i < events_.members.size(); ++i)
            if (com::member_dispid(events_.members, i) == id) return events_.members[i].name;
        return nullptr;
    }
    HostedControl* owner_;
    const com::InterfaceDesc& events_;
};

// Mouse input on the control's window, told to the form in its scale; the control still
// gets it. Qt hands the second press of a double click over as the double click alone: it
// is a press here too.
class HostedMouseFilter : public QObject {
public:
    HostedMouseFilter(HostedControl& c, QObject* parent) : QObject(parent), control_(c) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto t = e->type();
        if (t == QEvent::MouseButtonDblClick) t = QEvent::MouseButtonPress;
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
    site_->site().setFocusListener([this](bool gotFocus) {
        if (gotFocus) GotFocus.raise(indexOrNone());
    });
    if (factory) create(std::move(factory));
}

HostedControl::~HostedControl() {
    stopListening();
    site_->site().setFocusListener({});
    // The site destroys its window (the widget) and closes the control.
    site_.reset();
}

HRESULT HostedControl::create(Factory factory) {
    stopListening();
    factory_ = std::move(factory);
    object_ = factory_ ? factory_() : com::Ptr<IUnknown>();
    const HRESULT hr = site_->embed(object_.get());
    if (FAILED(hr)) {
        object_.reset();
        return hr;
    }
    if (win::Window* cw = win::Window::fromHandle(static_cast<win::HWND>(controlWindow())))
        cw->installEventFilter(new HostedMouseFilter(*this, cw));
    listen();
    return hr;
}

// The control's default source interface, named by its class description; a control that
// describes none, or fires none, is placed all the same and raises no ObjectEvent.
void HostedControl::listen() {
    auto info = com::Ptr<com::IProvideClassInfo2>::query(object_.get(), com::IID_IProvideClassInfo2);
    if (!info) return;
    com::IID source{};
    if (FAILED(info->GetGUID(com::GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source))) return;
    com::Ptr<com::ITypeInfo> type;
    if (FAILED(info->GetClassInfo(type.put())) || !type || !type->coclass_desc()) return;
    const com::InterfaceDesc* events = com::default_interface(*type->coclass_desc(), true);
    if (!events || !(events->iid == source)) return;
    auto points = com::Ptr<com::IConnectionPointContainer>::query(object_.get(), com::IID_IConnectionPointContainer);
    if (!points) return;
    com::Ptr<com::IConnectionPoint> point;
    if (FAILED(points->FindConnectionPoint(source, point.put())) || !point) return;
    auto sink = com::make_object<HostedEventSink>(*this, *events);
    com::DWORD cookie = 0;
    if (FAILED(point->Advise(static_cast<com::IDispatch*>(sink.get()), &cookie))) {
        sink->detach();
        return;
    }
    sink_ = std::move(sink);
    point_ = std::move(point);
    cookie_ = cookie;
}

void HostedControl::stopListening() {
    if (sink_) sink_->detach();
    if (point_) point_->Unadvise(cookie_);
    point_.reset();
    sink_.reset();
    cookie_ = 0;
}

bool HostedControl::hasUnlistedMember(std::string_view name) const {
    const com::Late control(com::Ptr<com::IDispatch>::query(object_.get(), com::IID_IDispatch));
    if (!control) return false;
    try {
        control.id_of(name);
        return true;
    } catch (const com::ComError&) {
        return false;
    }
}

bool HostedControl::unlistedMember(std::string_view name, Use use, Args args, const Variant* value, Variant& result) {
    if (!hasUnlistedMember(name)) return false;
    const com::Late control(com::Ptr<com::IDispatch>::query(object_.get(), com::IID_IDispatch));
    try {
        if (use == Use::put) control.put(name, *value, args);
        else result = use == Use::get ? control.get(name, args) : control.call(name, args);
    } catch (const com::ComError& e) {
        throw vb::VbError(vb::numberOf(e.hr()), e.source(), e.description());
    }
    return true;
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
    GotFocus.setIndexed(h.GotFocus.indexed());
    ObjectEvent.setIndexed(h.ObjectEvent.indexed());
    typeName_ = h.typeName_;
    if (h.factory_) create(h.factory_);
}

}  // namespace platform::forms
