// The active view and the floating views: the mark "*" on the active map window's caption,
// the view found through it, the further instances of the main window and the map views'
// class cursor.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/win/loop.h"
#include "platform/window/window.h"
#include "vanilla/mainwin/frmBitmaps.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace forms = platform::forms;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace vb = platform::vb;
namespace win = platform::win;
using com::Variant;

// GetActiveView fills this from a search of the captions and it then stays as it was until the
// next such call. ActiveView() asks ActiveViewForm afresh instead and leaves this variable alone.
platform::com::Late ActiveMapView;

namespace {

// The instances FloatingViewCreate made that have not gone yet.
std::vector<std::unique_ptr<frmTrevast>>& FloatingInstances() {
    // Built on the first call, so it does not depend on the order in which globals are
    // initialised. The vector holds pointers, so a reference to an instance stays valid when the
    // vector grows.
    static std::vector<std::unique_ptr<frmTrevast>> instances;
    return instances;
}

bool BeginsWith(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

// The mark moves to the window (without the edition's group search).
void MarkActive(forms::Form* window) {
    // The old mark goes before the new one is set, so marking the form that is already active
    // strips the star and puts it back: "Map*" becomes "Map" and then "Map*" again, never "Map**".
    if (ActiveViewForm) {
        const std::string caption = ActiveViewForm->Caption();
        if (!caption.empty() && caption.back() == '*') ActiveViewForm->setCaption(caption.substr(0, caption.size() - 1));
    }
    // A null window is allowed: the old mark is gone, no form is active and ActiveView() answers
    // empty.
    ActiveViewForm = window;
    if (!window) return;
    const std::string caption = window->Caption();
    if (caption.empty() || caption.back() != '*') window->setCaption(caption + "*");
}

// Every loaded map window, in the forms' order.
std::vector<frmTrevast*> LoadedMapWindows() {
    std::vector<frmTrevast*> windows;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (auto* map = dynamic_cast<frmTrevast*>(&loaded.Item(i))) windows.push_back(map);
    return windows;
}

}  // namespace

void GetActiveView() {
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        forms::Form& form = loaded.Item(i);
        // The first starred caption ends the search even when its form is no map window;
        // ActiveMapView is then emptied, not looked for further on.
        if (form.Caption().find('*') == std::string::npos) continue;
        auto* map = dynamic_cast<frmTrevast*>(&form);
        ActiveMapView = map ? map->View() : com::Late();
        return;
    }
    ActiveMapView = {};
}

com::Late ActiveView() {
    // The cast gives null for a null form as well as for a form of another class, so both answer
    // an empty view.
    auto* map = dynamic_cast<frmTrevast*>(ActiveViewForm);
    return map && map->loaded() ? map->View() : com::Late();
}

void SetActiveViewForm(platform::forms::Form* window) {
    // The mark moves first, so the group search runs with ActiveViewForm already changed.
    MarkActive(window);
    FindVisibleDatasourceGroup();
}

std::string FloatingViewCaption() { return STDFMT_MODULE::StdFmtMsg("Subview"); }

void OpenFloatingView(platform::com::Late& sourceView, double x, double y, std::int16_t screenX,
                      std::int16_t screenY) {
    constexpr std::int16_t kExclamation = 48;
    const std::string caption = FloatingViewCaption();
    // Counted before the new window exists. With a maximum of 4, the fourth view opens at a count
    // of 3 and the fifth is refused at 4. The prefix test also counts the active one, whose
    // caption ends in the star.
    std::int16_t open = 0;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (BeginsWith(loaded.Item(i).Caption(), caption)) ++open;
    if (open >= MaxFloatingViews) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The maximum number of floating views allowed is ^1.",
                                           {Variant(MaxFloatingViews)}),
                  kExclamation);
        return;
    }
    // The downcast holds because FloatingViewCreate makes nothing but frmTrevast instances. It
    // hands the window over unloaded, hence the Load before the view is asked for.
    auto& window = static_cast<frmTrevast&>(FloatingViewCreate());
    window.Load();
    const com::Late view = window.View();
    window.setCaption(caption);
    const std::int32_t propertySet = vb::CLng(ENGINECALL::Engine([&] { return sourceView.get("PropertySet"); }));
    ENGINECALL::Engine([&] { view.put("PropertySet", Variant(propertySet)); });
    window.CheckColouringItems(propertySet);
    // Twips as doubles: a position on a wide screen leaves the 16-bit range.
    const double width = forms::Screen().Width() / 3, height = forms::Screen().Height() / 3;
    // The window is centred on the screen point. On a screen 28800 twips wide at 15 twips per
    // pixel, the width is 9600; screenX 960 is 14400 twips, so left is 14400 - 4800 = 9600.
    const double left = double(screenX) * SCREEN_MODULE::ScreenTwipsPerPixelX - width / 2;
    const double top = double(screenY) * SCREEN_MODULE::ScreenTwipsPerPixelY - height / 2;
    window.Move(left, top, width, height);
    const float zoom = static_cast<float>(vb::CDbl(ENGINECALL::Engine([&] { return sourceView.get("Zoom"); })));
    ZoomViewTo(view, zoom, x, y);
    window.Signal().setText("SHOWZOOM");
    window.EnableSelectionMenus();
    window.mnuOptions().setVisible(false);
    window.mnuTrace().setVisible(false);
    // The opening zoom is no step of the new view's to undo.
    ENGINECALL::Engine([&] { com::Late(view.get("Undo")).call("ClearTransactions"); });
    RefreshFormControls(window);
    TOPMOST_MODULE::ShowTopmost(window);
    // Marks the window without the group search of SetActiveViewForm; the current group is shown
    // explicitly below.
    MarkActive(&window);
    KeepFormOnScreen(window);
    // A window that cannot take the focus is still open and marked, so the error is dropped and
    // the group steps below still run.
    try {
        window.FocusMap();
    } catch (const vb::VbError&) {
    }
    ShowDatasourceGroup(CurrentDatasourceGroup, false);
    EnableGroupButtonsAt(StoredPositionX, StoredPositionY, true);
}

void FloatingViewMenu(platform::com::Late& sourceView) {
    // The stored position is the map point to zoom at; the window itself goes to the middle of the
    // screen.
    OpenCentredFloatingView(sourceView, static_cast<float>(StoredPositionX), static_cast<float>(StoredPositionY));
}

void OpenCentredFloatingView(platform::com::Late& sourceView, float x, float y) {
    // Half the screen in twips, turned into pixels because OpenFloatingView expects pixels and
    // multiplies back: 28800 / 2 / 15 = 960.
    const std::int16_t centreX =
        vb::CInt(Variant(forms::Screen().Width() / 2 / SCREEN_MODULE::ScreenTwipsPerPixelX));
    const std::int16_t centreY =
        vb::CInt(Variant(forms::Screen().Height() / 2 / SCREEN_MODULE::ScreenTwipsPerPixelY));
    OpenFloatingView(sourceView, x, y, centreX, centreY);
}

platform::forms::Form& FloatingViewCreate() {
    auto& instances = FloatingInstances();
    instances.push_back(std::make_unique<frmTrevast>(forms::ThisModule()));
    return *instances.back();
}

void ReleaseFloatingView(platform::forms::Form& window) {
    auto& instances = FloatingInstances();
    // Matched by address. A window that is not in the list, such as one already released, is left
    // untouched.
    const auto it = std::find_if(instances.begin(), instances.end(),
                                 [&](const std::unique_ptr<frmTrevast>& held) { return held.get() == &window; });
    if (it == instances.end()) return;
    // Ownership is taken out before the erase; erasing a pointer that still owned the window would
    // delete it on the spot, in the middle of its unload.
    frmTrevast* going = it->release();
    instances.erase(it);
    // The unload is still running on the instance: it goes at the loop's next turn, unless
    // it was loaded again meanwhile.
    win::MessageLoop::post([going] {
        // A window loaded again goes back into the list, so its next unload finds it there and
        // releases it in the same way.
        if (going->loaded())
            FloatingInstances().emplace_back(going);
        else
            delete going;
    });
}

void RefreshFormControls(platform::forms::Form& window) {
    window.Refresh();
    forms::ControlsCollection& controls = window.Controls();
    const std::int16_t count = controls.Count();
    for (std::int16_t i = 0; i < count; ++i) {
        // The try stands inside the loop, so a control that raises an error is passed over and the
        // remaining ones are still refreshed.
        try {
            forms::Control& control = controls.Item(i);
            // A map control redraws the map itself; repainting it here would only cost time.
            if (forms::TypeName(control) == "OrbelView") continue;
            control.Refresh();
        } catch (const vb::VbError&) {
        }
    }
}

void SetViewClassCursor(std::uint32_t& cursor) {
    for (frmTrevast* window : LoadedMapWindows()) {
        const auto view = static_cast<win::HWND>(window->tvxView().controlWindow());
        // The cursor belongs to the window class, so the change reaches other windows of that
        // class too. A control without a window is skipped.
        if (view) win::SetClassLong(view, win::GCL_HCURSOR, static_cast<std::intptr_t>(cursor));
    }
}

void RestoreViewClassCursor() {
    // The program's own cursor is preferred; the system arrow serves when that entry is zero.
    std::uint32_t arrow = SCREEN_MODULE::MapCursors[4] ? SCREEN_MODULE::MapCursors[4] : win::LoadCursor(win::IDC_ARROW);
    SetViewClassCursor(arrow);
}

com::Late MainMapControl() {
    auto* main = dynamic_cast<frmTrevast*>(CurrentMainForm);
    if (!main || !main->loaded()) return {};
    return com::Late(com::Ptr<com::IDispatch>::query(main->tvxView().object(), com::IID_IDispatch));
}

forms::Form& MainForm() {
    // Without a current main form the module's frmTrevast instance stands in, so the caller gets a
    // form either way.
    if (CurrentMainForm) return *CurrentMainForm;
    return forms::ThisModule().instance<frmTrevast>();
}

com::Late MainMapView() {
    auto* main = dynamic_cast<frmTrevast*>(CurrentMainForm);
    return main && main->loaded() ? main->View() : com::Late();
}

gdi::Image ImageOfPicture(const com::Variant& picture) {
    // Whatever fails on the way, be it a Variant without an object, an object that is no picture
    // or a handle that is no bitmap, ends in an empty image and not in an error.
    if (picture.vt != com::VT_DISPATCH || !picture.pdispVal) return {};
    const auto face = com::Ptr<com::IPicture>::query(picture.pdispVal, com::IID_IPicture);
    if (!face) return {};
    com::OLE_HANDLE handle = 0;
    if (face->get_Handle(&handle) != com::S_OK) return {};
    const auto bitmap = gdi::objectAs<gdi::BitmapObject>(static_cast<gdi::Handle>(handle), gdi::OBJ_BITMAP);
    return bitmap ? bitmap->image : gdi::Image();
}

com::Variant SymbolPaletteEditPicture() {
    return forms::ThisModule().instance<frmBitmaps>().PictureObject("picSymPalEdit");
}

}  // namespace TREVAST_MODULE
