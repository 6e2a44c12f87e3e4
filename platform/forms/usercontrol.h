// Controls written in code the way the language writes them: a `UserControl` keeps its
// properties in a `PropertyBag` (read with defaults; a value equal to its default is not
// written), is told InitProperties when new and ReadProperties when loaded, says
// PropertyChanged, sees its container through Ambient and itself as the form sees it
// through Extender, and raises events of its own.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/com/object.h"
#include "platform/com/persist.h"
#include "platform/forms/control.h"

namespace platform::forms {

class PLATFORM_FORMS_API PropertyBag {
public:
    PropertyBag();
    // The stored value, or the default when the bag does not hold the name.
    Variant ReadProperty(std::string_view name, const Variant& defaultValue = {}) const;
    // Stores the value unless it equals the default.
    void WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue = {});
    bool holds(std::string_view name) const;
    std::size_t count() const { return bag_->size(); }
    // The OLE bag behind it.
    com::PropertyBag& bag() const { return *bag_; }

private:
    com::Ptr<com::PropertyBag> bag_;
};

// What the container tells a user control: run mode, and its font.
struct AmbientProperties {
    bool UserMode = true;
    std::string FontName;
    double FontSize = 8.25;
};

class PLATFORM_FORMS_API UserControl : public Control {
public:
    UserControl(Form& form, std::string name, Control* container);
    QWidget* clientArea() const override { return widget(); }

    // A new instance (InitProperties), or one made from a bag (ReadProperties).
    void initNew();
    void load(const PropertyBag& bag);
    // WriteProperties into a bag; clears the changed flags.
    void save(PropertyBag& bag);

    AmbientProperties Ambient() const;
    // The control as its form sees it: Name, Index, Tag, Visible, position, Parent.
    Control& Extender() { return *this; }
    const Control& Extender() const { return *this; }
    std::int16_t Align() const { return align_; }
    void setAlign(std::int16_t a);
    // Whether a property was changed since the last save, and which.
    bool changed() const { return !changed_.empty(); }
    bool changed(std::string_view name) const;

    void setVisible(bool v) override;

    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void PropertyChanged(std::string_view name);
    virtual void UserControl_InitProperties() {}
    virtual void UserControl_ReadProperties(const PropertyBag& bag) { (void)bag; }
    virtual void UserControl_WriteProperties(PropertyBag& bag) { (void)bag; }
    // Input on the control's own surface, where no constituent control covers it (the
    // surface takes no focus, so no keys): the mouse, X and Y in twips; Click after the
    // button is let go, DblClick in place of the second click. Hide when it becomes invisible.
    virtual void UserControl_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void UserControl_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void UserControl_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void UserControl_Click() {}
    virtual void UserControl_DblClick() {}
    virtual void UserControl_Hide() {}
    void copyFrom(const Control& from) override;

private:
    friend class UserControlSurface;
    std::set<std::string> changed_;
    std::int16_t align_ = 0;
};

}  // namespace platform::forms
