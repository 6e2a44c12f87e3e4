// The main window's toolbar events and its pop-up menus: a toolbar's click, change and spin
// events handed to the toolbar commands, a press beside the buttons opening the Toolbar
// pop-up, the pop-up's docking, floating and closing, the Scale pop-up's entries and
// Options > Units.
#include "vanilla/mainwin/frmTrevast.h"

#include <cstdint>
#include <string>

#include "lib/string/STRING_MODULE.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

namespace {

// Compared for equality with a button's type, while kButtonDown is tested as a bit, since other
// flags may be set beside it.
constexpr std::int16_t kPushOrToggle = 10;
constexpr std::int16_t kButtonDown = 128;

// Sets the type by hand so that the library receives a Single (VT_R4) and no other numeric type.
Variant Single(float value) {
    Variant v;
    v.vt = com::VT_R4;
    v.fltVal = value;
    return v;
}

Variant Text(const std::string& text) { return Variant::from_utf8(text); }

// The bar as an object argument for the library. detach gives up the reference and adopt takes it
// over, so it is released once, with the variant.
Variant Face(panelkit::ObToolbar& bar) { return Variant::adopt(bar.dispatch().detach()); }

// The library's current bar becomes this one, as every toolbar event sets it.
void SetCurrentBar(panelkit::ObToolbar& bar) {
    namespace m = TREVAST_MODULE;
    // Without the library there is no current bar to set, and the toolbar events go on to their
    // command regardless.
    if (!m::ObctrlsLibrary) return;
    const Variant face = Face(bar);
    ENGINECALL::Engine([&] { com::Late(m::ObctrlsLibrary).putref("aBar", face); });
}

// Reads a named property of a bar as text. The default serves twice: it is the answer when the
// library is absent, and it goes along with the call for a property that is not set.
std::string BarProperty(panelkit::ObToolbar& bar, const char* key, const char* defaultValue) {
    namespace m = TREVAST_MODULE;
    if (!m::ObctrlsLibrary) return defaultValue;
    const Variant face = Face(bar);
    return ENGINECALL::Engine([&] {
        return vb::CStr(com::Late(m::ObctrlsLibrary).call("ObTGetProp", {face, Text(key), Text(defaultValue)}));
    });
}

}  // namespace

// Connects the events of the toolbars and menus to this window. The handlers capture this, so they
// must not fire once the window is gone.
void frmTrevast::createBarControls() {
    // Every bar the library loads copies element 0's handlers.
    bar_->handle(&panelkit::ObToolbar::Click, [this](std::int16_t index) { bar_Click(index); });
    bar_->handle(&panelkit::ObToolbar::Change, [this](std::int16_t index, float value) { bar_Change(index, value); });
    // Differs from the event above by more than its case: Change runs the button's tag with
    // "_Change" added, while changed runs the bare tag, as a click does.
    bar_->handle(&panelkit::ObToolbar::changed, [this](std::int16_t index, float value) { bar_changed(index, value); });
    bar_->handle(&panelkit::ObToolbar::SpinUp, [this](std::int16_t index, float change) { bar_SpinUp(index, change); });
    bar_->handle(&panelkit::ObToolbar::SpinDown,
                 [this](std::int16_t index, float change) { bar_SpinDown(index, change); });
    bar_->handle(&panelkit::ObToolbar::MouseDown,
                 [this](std::int16_t index, std::int16_t button, std::int16_t shift, float x, float y) {
                     bar_MouseDown(index, button, shift, x, y);
                 });
    mnuScaleList_->handle(&forms::Menu::Click, [this](std::int16_t index) { mnuScaleList_Click(index); });
    MenuEntry("mnuScaleCentre").Click = [this] { mnuScaleCentre_Click(); };
    // Cancel only closes the pop-up.
    MenuEntry("mnuToolbarFloat").Click = [this] { mnuToolbarFloat_Click(); };
    // The four docking entries share one handler. The texts are the values stored in the bar's
    // Home property, which bar_MouseDown compares to set the check marks.
    MenuEntry("mnuToolbarTop").Click = [this] { mnuToolbarDock("Top"); };
    MenuEntry("mnuToolbarLeft").Click = [this] { mnuToolbarDock("Left"); };
    MenuEntry("mnuToolbarRight").Click = [this] { mnuToolbarDock("Right"); };
    MenuEntry("mnuToolbarBottom").Click = [this] { mnuToolbarDock("Bottom"); };
    MenuEntry("mnuToolbarClose").Click = [this] { mnuToolbarClose_Click(); };
    MenuEntry("mnuOptionsUnits").Click = [this] { mnuOptionsUnits_Click(); };
}

// ---- the toolbar events ----

void frmTrevast::bar_Click(std::int16_t index) {
    namespace m = TREVAST_MODULE;
    // Reset on each click, then set to 1 only for a push or toggle button that is now down. Other
    // button types therefore run their command with 0, whatever the previous click left.
    m::aCmdFlag = 0;
    panelkit::ObToolbar& clicked = bar()(index);
    if (clicked.ButtonType() == kPushOrToggle && (clicked.PushButtonFlags() & kButtonDown) != 0) m::aCmdFlag = 1;
    // Comes before the command, so that code which asks the library for its current bar finds the
    // one clicked.
    SetCurrentBar(clicked);
    std::string tag = vb::CStr(clicked.ButtonTag());
    RunToolbarCommand(tag, m::aCmdFlag);
    // A command that left the bar without a current button gives the main window's map the
    // focus; a bar the command unloaded is passed over.
    if (!bar().exists(index) || &bar()(index) != &clicked) return;
    // The tag is read again because the command may have changed the current button. The focus
    // goes to the current main form, which need not be this window; if there is none, or it is of
    // another type, the cast gives null and the focus stays.
    if (vb::CStr(clicked.ButtonTag()).empty())
        if (auto* main = dynamic_cast<frmTrevast*>(m::CurrentMainForm)) main->FocusMap();
}

// The new value travels in the shared aValue, since the command receives just a tag and a flag. It
// must be stored before the command runs. A tag "ZOOM" runs "ZOOM_Change".
void frmTrevast::bar_Change(std::int16_t index, float value) {
    TREVAST_MODULE::aValue = Single(value);
    panelkit::ObToolbar& changedBar = bar()(index);
    SetCurrentBar(changedBar);
    std::string tag = vb::CStr(changedBar.ButtonTag()) + "_Change";
    std::int16_t down = 0;
    RunToolbarCommand(tag, down);
}

// Follows the same steps as bar_Change but leaves the tag as it is, so the command cannot tell
// this event from a click on an unpressed button by its arguments.
void frmTrevast::bar_changed(std::int16_t index, float value) {
    TREVAST_MODULE::aValue = Single(value);
    panelkit::ObToolbar& changedBar = bar()(index);
    SetCurrentBar(changedBar);
    std::string tag = vb::CStr(changedBar.ButtonTag());
    std::int16_t down = 0;
    RunToolbarCommand(tag, down);
}

namespace {

// The step of the last spin, whichever way it went, in both of the library's values.
void SetSpinSteps(float change) {
    namespace m = TREVAST_MODULE;
    if (!m::ObctrlsLibrary) return;
    ENGINECALL::Engine([&] {
        const com::Late library(m::ObctrlsLibrary);
        library.put("aSpinUp", Single(change));
        library.put("aSpinDown", Single(change));
    });
}

}  // namespace

// The step is stored before the command runs. As both library values receive the same step, the
// suffix "_SpinUp" or "_SpinDown" is what tells the command the direction.
void frmTrevast::bar_SpinUp(std::int16_t index, float change) {
    SetSpinSteps(change);
    panelkit::ObToolbar& spun = bar()(index);
    SetCurrentBar(spun);
    std::string tag = vb::CStr(spun.ButtonTag()) + "_SpinUp";
    std::int16_t down = 0;
    RunToolbarCommand(tag, down);
}

void frmTrevast::bar_SpinDown(std::int16_t index, float change) {
    SetSpinSteps(change);
    panelkit::ObToolbar& spun = bar()(index);
    SetCurrentBar(spun);
    std::string tag = vb::CStr(spun.ButtonTag()) + "_SpinDown";
    std::int16_t down = 0;
    RunToolbarCommand(tag, down);
}

// Prepares the pop-up for the bar under the mouse and shows it. The menu handlers learn which bar
// is meant from PopupToolbar, so they depend on running before PopupMenu returns and the member is
// cleared.
void frmTrevast::bar_MouseDown(std::int16_t index, std::int16_t, std::int16_t, float, float) {
    namespace m = TREVAST_MODULE;
    PopupToolbar = &bar()(index);
    // Cleared however the pop-up ends.
    struct Clear {
        frmTrevast& window;
        // A destructor also covers an error raised by one of the library calls below, which would
        // otherwise leave a pointer to a bar that may later be unloaded.
        ~Clear() { window.PopupToolbar = nullptr; }
    } clear{*this};
    // The name is upper-cased before it becomes part of the configuration section: a bar named
    // "Main" is looked up under "Toolbar.MAIN".
    const std::string name = vb::UCase(BarProperty(*PopupToolbar, "Name", ""));
    const std::string home = vb::UCase(BarProperty(*PopupToolbar, "Home", "Top"));
    std::string floatable = "True";
    if (m::ObctrlsLibrary)
        floatable = ENGINECALL::Engine([&] {
            return vb::CStr(com::Late(m::ObctrlsLibrary)
                                .call("GetConfigValue", {Text("Toolbar." + name), Text("Floatable"), Text("True")}));
        });
    // Any setting other than "True", in whatever case, hides the entry. The menu is shared by the
    // bars, so this and the marks below are set afresh at each press.
    MenuEntry("mnuToolbarFloat").setVisible(vb::UCase(floatable) == "TRUE");
    MenuEntry("mnuToolbarLeft").setChecked(home == "LEFT");
    MenuEntry("mnuToolbarTop").setChecked(home == "TOP");
    MenuEntry("mnuToolbarRight").setChecked(home == "RIGHT");
    MenuEntry("mnuToolbarBottom").setChecked(home == "BOTTOM");
    // Left and Right need a bar that can stand upright, and the default NO leaves them disabled
    // for one that does not say so. Top and Bottom are not restricted here.
    MenuEntry("mnuToolbarLeft").setEnabled(vb::UCase(BarProperty(*PopupToolbar, "Allowvertical", "NO")) == "YES");
    MenuEntry("mnuToolbarRight").setEnabled(vb::UCase(BarProperty(*PopupToolbar, "Allowvertical", "NO")) == "YES");
    PopupMenu(MenuEntry("mnuToolbar"));
}

// ---- the Toolbar pop-up ----

void frmTrevast::mnuToolbarDock(const std::string& home) {
    namespace m = TREVAST_MODULE;
    // PopupToolbar is null outside a pop-up, and then there is no bar to dock.
    if (!PopupToolbar || !m::ObctrlsLibrary) return;
    // Choosing the side the bar is already on ends here, which spares the window a new layout.
    if (vb::UCase(BarProperty(*PopupToolbar, "Home", "Top")) == vb::UCase(home)) return;
    const Variant face = Face(*PopupToolbar);
    ENGINECALL::Engine([&] { com::Late(m::ObctrlsLibrary).call("ObTSetProp", {face, Text("Home"), Text(home)}); });
    // The property alone does not move the bar; the layout is requested through the signal
    // control's text. It has to follow the property so that the new side is already stored.
    Signal().setText("REFORMAT");
}

void frmTrevast::mnuToolbarFloat_Click() {
    namespace m = TREVAST_MODULE;
    if (!PopupToolbar || !m::ObctrlsLibrary) return;
    const Variant window = m::ToolbarWindow(*this), face = Face(*PopupToolbar);
    ENGINECALL::Engine([&] { com::Late(m::ObctrlsLibrary).call("ObTFloat", {window, face}); });
}

void frmTrevast::mnuToolbarClose_Click() {
    namespace m = TREVAST_MODULE;
    if (!PopupToolbar || !m::ObctrlsLibrary) return;
    // The bar must be one of this window's.
    bool own = false;
    // The array may have gaps, so each index is tested before it is used. Bars are compared by
    // address, because PopupToolbar points at the element itself.
    for (std::int16_t i = bar_->LBound(); i <= bar_->UBound() && !own; ++i)
        own = bar_->exists(i) && &(*bar_)(i) == PopupToolbar;
    if (!own) return;
    // Kept in its own case, unlike in bar_MouseDown, because it is compared exactly with the menu
    // captions below.
    const std::string name = BarProperty(*PopupToolbar, "Name", "");
    const Variant window = m::ToolbarWindow(*this), face = Face(*PopupToolbar);
    ENGINECALL::Engine([&] { com::Late(m::ObctrlsLibrary).call("ObTSetVisible", {window, face, Variant(false)}); });
    // Hiding the bar does not touch the View menu's list, so its check mark is removed here. The
    // search stops at the first entry with that caption.
    for (std::int16_t i = mnuViewToolbarsList_->LBound(); i <= mnuViewToolbarsList_->UBound(); ++i)
        if (mnuViewToolbarsList_->exists(i) && (*mnuViewToolbarsList_)(i).Caption() == name) {
            (*mnuViewToolbarsList_)(i).setChecked(false);
            break;
        }
}

// ---- the Scale pop-up and Options > Units ----

void frmTrevast::mnuScaleList_Click(std::int16_t index) {
    // The scale is held in the entry's Tag, so the caption may read differently. In an entry with
    // META the number is the third part: "META:Plan:5000" loses its first two parts and leaves
    // "5000".
    std::string scale = mnuScaleList(index).Tag();
    if (scale.find("META") != std::string::npos) {
        stringlib::Token2(scale, ":");
        stringlib::Token2(scale, ":");
    }
    // The entry is a number or nothing happens: a broken entry neither zooms nor moves the view.
    const Variant text = Variant::from_utf8(vb::Trim(scale));
    // CSng raises an error on text that is not numeric, so the test has to come first. An empty
    // entry is not numeric either and ends here.
    if (!vb::IsNumeric(text)) return;
    ZoomToScale(vb::CSng(text));
    // Called after the zoom, so that it runs with the new scale in force.
    TREVAST_MODULE::LoadDecisionScale();
}

// Makes the same closing call as a choice from the scale list, but without zooming first.
void frmTrevast::mnuScaleCentre_Click() { TREVAST_MODULE::LoadDecisionScale(); }

void frmTrevast::mnuOptionsUnits_Click() { ShowOptionsPage("UNI"); }
