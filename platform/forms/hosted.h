// A control of the hosting layer (an OLE control over platform/window) placed on a form: the
// form gives it the extender (name, index, tag, visibility, position in its scale), the
// ambients of the site (UserMode true) and mouse events with coordinates in its scale. The
// control's own members are reached by name after the extender's, and its events (those of
// its default source interface) arrive as ObjectEvent.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/forms/control.h"

namespace platform::com {
class IConnectionPoint;
}
namespace platform::win {
class ControlContainer;
}

namespace platform::forms {

class HostedEventSink;

class PLATFORM_FORMS_API HostedControl : public Control {
public:
    // Makes a new instance of the control (each array element gets its own).
    using Factory = std::function<com::Ptr<IUnknown>()>;

    HostedControl(Form& form, std::string name, Control* container, Factory factory = {});
    ~HostedControl() override;
    std::string typeName() const override { return typeName_; }
    void setTypeName(std::string n) { typeName_ = std::move(n); }

    // Places a control made by the factory; the first failing call's result.
    HRESULT create(Factory factory);
    IUnknown* object() const { return object_.get(); }
    // The control's own window (0 before it is in place).
    std::uintptr_t controlWindow() const;

    // Button, Shift, X, Y in the form's scale, from the control's window: MouseDown for every
    // press, the second of a double click too.
    Event<std::int16_t, std::int16_t, double, double> MouseDown;
    Event<std::int16_t, std::int16_t, double, double> MouseUp;
    Event<std::int16_t, std::int16_t, double, double> MouseMove;
    // The control's own window has received the keyboard focus (the extender's GotFocus).
    Event<> GotFocus;
    // An event of the control: its name and its arguments first to last. What a handler
    // stores in a by-reference argument goes back to the control.
    Event<const std::string&, std::vector<Variant>&> ObjectEvent;

    // A point of the control's window in its container's scale.
    double toScaleX(int pixelX) const;
    double toScaleY(int pixelY) const;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override;

protected:
    void copyFrom(const Control& from) override;
    void sizeChanged() override;
    // The control's members through its IDispatch; its failures as run-time errors.
    bool unlistedMember(std::string_view name, Use use, Args args, const Variant* value, Variant& result) override;
    bool hasUnlistedMember(std::string_view name) const override;

private:
    friend class HostedMouseFilter;
    friend class HostedEventSink;
    void listen();
    void stopListening();
    Factory factory_;
    std::unique_ptr<win::ControlContainer> site_;
    com::Ptr<IUnknown> object_;
    std::string typeName_ = "Object";
    com::Ptr<HostedEventSink> sink_;
    com::Ptr<com::IConnectionPoint> point_;  // where the sink is advised
    std::uint32_t cookie_ = 0;
};

}  // namespace platform::forms
