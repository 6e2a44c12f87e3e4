/*
 * Links a control written in code to Qt and to its stored properties. A private surface widget
 * turns mouse events into UserControl_ handler calls, while initNew, load and save call the
 * property handlers, the last two with a bag that holds only values differing from their defaults.
 * Errors raised in the property handlers are caught here and reported, so they don't reach the
 * caller. PropertyChanged collects lower-cased names in changed_, and load and save empty that set
 * once their handler has run.
 */
#include "platform/forms/usercontrol.h"

#include <QMouseEvent>
#include <QWidget>

#include <utility>

#include "platform/com/bstr.h"
#include "platform/forms/forms_internal.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"

namespace platform::forms {

namespace {
// Empty matches only Empty, so a stored 0 is not mistaken for a missing default. A string never
// equals a non-string: with default 5, the value "5" is still written and keeps its type.
bool sameValue(const Variant& a, const Variant& b) {
    if (a.vt == VT_EMPTY || b.vt == VT_EMPTY) return a.vt == b.vt;
    const auto c = vb::Compare(a, b);
    return c && *c == 0 && ((a.vt == VT_BSTR) == (b.vt == VT_BSTR));
}
}  // namespace

PropertyBag::PropertyBag() : bag_(com::PropertyBag::make()) {}

bool PropertyBag::holds(std::string_view name) const {
    Variant v;
    const std::u16string n = com::utf16_from_utf8(std::string(name));
    return SUCCEEDED(bag_->Read(n.c_str(), &v, nullptr));
}

Variant PropertyBag::ReadProperty(std::string_view name, const Variant& defaultValue) const {
    Variant v;
    const std::u16string n = com::utf16_from_utf8(std::string(name));
    if (FAILED(bag_->Read(n.c_str(), &v, nullptr))) return defaultValue;
    return v;
}

void PropertyBag::WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue) {
    // Each save writes a new bag, so a default is simply left out.
    if (sameValue(value, defaultValue)) return;
    // Write takes a pointer to a non-const Variant, so it gets a local copy rather than the
    // caller's value.
    Variant v(value);
    const std::u16string n = com::utf16_from_utf8(std::string(name));
    bag_->Write(n.c_str(), &v);
}

// The control's own surface: its mouse input goes to the control's handlers, in the
// language's order (MouseDown, MouseUp, Click; DblClick and MouseUp for a double click).
class UserControlSurface : public QWidget {
public:
    explicit UserControlSurface(UserControl& control) : control_(control) {}

protected:
    void mousePressEvent(QMouseEvent* m) override { mouse(&UserControl::UserControl_MouseDown, *m); }
    void mouseMoveEvent(QMouseEvent* m) override { mouse(&UserControl::UserControl_MouseMove, *m); }
    void mouseReleaseEvent(QMouseEvent* m) override {
        mouse(&UserControl::UserControl_MouseUp, *m);
        // Qt sends press, release, double-click, release. The flag set by the double-click
        // swallows the Click of the second release and is cleared by the same exchange, so the
        // next single click reports normally.
        if (!std::exchange(afterDouble_, false)) runGuarded([&] { control_.UserControl_Click(); });
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        afterDouble_ = true;
        runGuarded([&] { control_.UserControl_DblClick(); });
    }

private:
    void mouse(void (UserControl::*handler)(std::int16_t, std::int16_t, float, float), const QMouseEvent& m) {
        runGuarded([&] {
            (control_.*handler)(detail::mouseButtonOf(m), detail::shiftOf(m.modifiers()),
                                static_cast<float>(m.position().x() * kTwipsPerPixel),
                                static_cast<float>(m.position().y() * kTwipsPerPixel));
        });
    }
    UserControl& control_;
    bool afterDouble_ = false;
};

UserControl::UserControl(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container) {
    setWidget(new UserControlSurface(*this));
}

void UserControl::setVisible(bool v) {
    // Read before the base call changes it: Hide is raised only on the step from visible to
    // hidden, not when a hidden control is hidden again.
    const bool was = Visible();
    Control::setVisible(v);
    if (was && !v) runGuarded([&] { UserControl_Hide(); });
}

void UserControl::initNew() {
    try {
        UserControl_InitProperties();
    } catch (const vb::VbError& e) {
        reportUncaught(e);
    }
}

void UserControl::load(const PropertyBag& bag) {
    try {
        UserControl_ReadProperties(bag);
    } catch (const vb::VbError& e) {
        reportUncaught(e);
    }
    // Cleared after the handler, so PropertyChanged calls made while properties are being read
    // don't leave the control marked as changed.
    changed_.clear();
}

void UserControl::save(PropertyBag& bag) {
    try {
        UserControl_WriteProperties(bag);
    } catch (const vb::VbError& e) {
        reportUncaught(e);
    }
    changed_.clear();
}

void UserControl::PropertyChanged(std::string_view name) { changed_.insert(sys::lowerAscii(std::string(name))); }

bool UserControl::changed(std::string_view name) const { return changed_.count(sys::lowerAscii(std::string(name))) != 0; }

AmbientProperties UserControl::Ambient() const {
    AmbientProperties a;
    // Without a client widget on the form, the application's default font stands in.
    const QFont f = form_.clientWidget() ? form_.clientWidget()->font() : QFont();
    a.FontName = f.family().toStdString();
    a.FontSize = f.pointSizeF();
    return a;
}

// Accepts 0 to 4; the range check comes before align_ is touched.
void UserControl::setAlign(std::int16_t a) {
    if (a < 0 || a > 4) vb::raise(vb::err::InvalidProperty);
    align_ = a;
}

void UserControl::copyFrom(const Control& from) {
    Control::copyFrom(from);
    // The cast is unchecked, so the source must itself be a UserControl.
    align_ = static_cast<const UserControl&>(from).align_;
}

const MemberMap& UserControl::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Align", getter<&UserControl::Align>, putter<&UserControl::setAlign>},
    });
    return table;
}

}  // namespace platform::forms
