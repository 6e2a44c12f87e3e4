// The main window's interface set-up after each opening (and for each floating view): its
// pointer settings, colouring, menus of the working mode, the Extensions menu the DocSink
// extension gives, the scale list and the status counts.
#include "vanilla/mainwin/frmTrevast.h"

#include "lib/string/STRING_MODULE.h"
#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmToolbarSetup.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

void frmTrevast::createInterfaceControls() {
    // The menu and its array are in the menu tree, hidden until an extension gives entries.
    mnuExtensions_ = &MenuEntry("mnuExtensions");
    mnuExtFirst_->handle(&forms::Menu::Click, [this](std::int16_t index) { mnuExtFirst_Click(index); });
}

forms::Menu& frmTrevast::mnuExtensions() {
    touch();
    return *mnuExtensions_;
}

forms::Menu& frmTrevast::mnuExtFirst(std::int16_t index) {
    touch();
    return (*mnuExtFirst_)(index);
}

std::int16_t frmTrevast::mnuExtFirstCount() {
    touch();
    std::int16_t count = 0;
    for (std::int16_t i = mnuExtFirst_->LBound(); i <= mnuExtFirst_->UBound(); ++i)
        if (mnuExtFirst_->exists(i)) ++count;
    return count;
}

void frmTrevast::mnuExtFirst_Click(std::int16_t index) {
    namespace m = TREVAST_MODULE;
    forms::Menu& item = (*mnuExtFirst_)(index);
    // The tag holds the command text, the entry number, then what the extension added.
    std::string rest = item.Tag();
    const std::string command = stringlib::Token2(rest, m::Separator);
    const std::string numberField = stringlib::Token2(rest, m::Separator);
    // A number that is no 16-bit integer raises before the tag is touched, so nothing is lost.
    const std::int16_t number = numberField.empty() ? std::int16_t{-1} : vb::CInt(Variant::from_utf8(numberField));
    item.setTag(rest);
    Variant values[2] = {Variant(number), Variant::from_utf8(command)};
    if (ShellExtensionManager().Fire("DocSink", "mnuExtFirst_Click", values, 2) < 0) return;
    // The extension gives the entry back (or changes it) as the first item of a collection.
    const com::Late entries = ENGINECALL::ObjectOf(ShellExtensionManager().GetResult("DocSink"));
    if (!entries) return;
    com::Late entry;
    vb::resumeNext([&] { entry = ENGINECALL::ObjectOf(entries.call("Item", {Variant(std::int32_t{1})})); });
    if (entry) SCREEN_MODULE::SetMainMenu(&item, entry);
}

void frmTrevast::InitUserInterface() {
    namespace m = TREVAST_MODULE;
    const bool floating = IsFloatingView();
    dragToleranceX = 5;
    dragToleranceY = 4;
    autoScrollBandX = 0.15f;
    autoScrollBandY = 0.1f;
    autoScrollSpeed = 0.2f;
    PendingSpinScale = -1;
    const com::Late view = View();
    if (!floating) PenModeFlag = false;
    if (view)
        ENGINECALL::Engine([&] { view.put("PenMode", Variant(std::int32_t{floating && PenModeFlag ? 1 : 0})); });
    ShowScale();
    CheckColouringItem(mnuViewAttribByLayer());
    if (view)
        ENGINECALL::Engine([&] {
            view.put("PropertySet", Variant(std::int32_t{100}));
            view.put("ByteAlign", Variant(true));
        });
    // The recent documents are built while the main window loads alone.
    LoadMRU(*this);
    SetUpModeToolbars(floating);
    ApplyModeMenus(floating);
    // The extensions set up their part of the window's interface; forms are no automation
    // objects yet, so they are given the window's handle.
    Variant window(static_cast<std::int32_t>(hWnd()));
    if (ShellExtensionManager().Fire("DocSink", "INITUSERINTERFACE", &window, 1) != 0) {
        mnuExtensions_->setVisible(false);
    } else {
        BuildExtensionsMenu();
    }
    RebuildScaleList();
    m::UpdateTapsStatus(-1);
    m::UpdateSelectionStatus(-1);
    if (!floating) LAYERS_MODULE::RefreshLayers();
    if (m::GPSEnabled) m::GPSMessage("REFRESHTOOLBAR");
    if (!floating) forms::ThisModule().instance<frmToolbarSetup>().Signal().setText("REMAPINI");
}

void frmTrevast::BuildExtensionsMenu() {
    // What an earlier opening added goes first.
    if (mnuExtFirstCount() >= 2) {
        (*mnuExtFirst_)(0).setVisible(true);
        for (std::int16_t i = mnuExtFirst_->UBound(); i > 0; --i)
            if (mnuExtFirst_->exists(i)) mnuExtFirst_->Unload(i);
    }
    const Variant result = ShellExtensionManager().GetResult("DocSink");
    const com::Late entries = ENGINECALL::ObjectOf(result);
    if (entries) {
        std::int32_t count = 0;
        vb::resumeNext([&] { count = vb::CLng(entries.get("Count")); });
        std::int16_t next = 1;
        for (std::int32_t i = 1; i <= count; ++i) {
            com::Late menuEntry;
            vb::resumeNext([&] { menuEntry = ENGINECALL::ObjectOf(entries.call("Item", {Variant(i)})); });
            if (!menuEntry) continue;
            // A menu entry says whether it is a top-level menu; other members are passed over.
            bool topLevel = false;
            if (!vb::resumeNext([&] { topLevel = vb::CBool(menuEntry.get("isTopLevel")); })) continue;
            if (topLevel) {
                SCREEN_MODULE::SetMainMenu(mnuExtensions_, menuEntry);
                continue;
            }
            forms::Menu* item = nullptr;
            vb::resumeNext([&] { item = &mnuExtFirst_->Load(next); });
            if (!item) continue;
            SCREEN_MODULE::SetMainMenu(item, menuEntry);
            ++next;
        }
    }
    if (mnuExtFirstCount() >= 2) {
        (*mnuExtFirst_)(0).setVisible(false);
        mnuExtensions_->setVisible(true);
    } else {
        mnuExtensions_->setVisible(false);
    }
}
