// The main window's toolbars: the toolbar library set up with the window's manager, the bars
// of the working mode (a floating view's "SubView") and the Toolbars menu that lists them,
// the buttons that follow the taps, the Undo items and the tap-trail option, the toolbars'
// layer lists, and the Scale menu's list of the data mode's scales.
#include "vanilla/mainwin/frmTrevast.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "panelkit/OBTOOLBAR.h"
#include "panelkit/OBTOOLBARMANAGER.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

void frmTrevast::createToolbarControls() {
    tbmTheToolbarManager_ = &add<panelkit::ObToolbarManager>("tbmTheToolbarManager");
    tbmTheToolbarManager_->setVisible(false);
    bar_ = &addArray<panelkit::ObToolbar>("bar");
    (*bar_)(0).setVisible(false);
    // View > Toolbars, shown once the window has toolbars to list.
    mnuViewToolbars_ = FindMenu("mnuViewToolbars");
    if (!mnuViewToolbars_) {
        mnuViewToolbars_ = &addMenu("mnuViewToolbars", "Toolbars", mnuView_);
        mnuViewToolbars_->setVisible(false);
    }
    mnuViewToolbarsSep_ = FindMenu("mnuViewToolbarsSep");
    if (!mnuViewToolbarsSep_) {
        mnuViewToolbarsSep_ = &addMenu("mnuViewToolbarsSep", "-", mnuView_);
        mnuViewToolbarsSep_->setVisible(false);
    }
    mnuViewToolbarsList_ = &addArray<forms::Menu>("mnuViewToolbarsList", mnuViewToolbars_);
    (*mnuViewToolbarsList_)(0).setCaption("<toolbars>");
    // The bars' events and the pop-up menus' commands.
    createBarControls();
}

forms::Menu* frmTrevast::FindMenu(const std::string& name) {
    forms::ControlsCollection& controls = Controls();
    for (std::int16_t i = 0; i < controls.Count(); ++i)
        if (auto* menu = dynamic_cast<forms::Menu*>(&controls.Item(i));
            menu && vb::StrComp(menu->Name(), name, vb::CompareMethod::Text) == 0)
            return menu;
    return nullptr;
}

panelkit::ObToolbarManager& frmTrevast::tbmTheToolbarManager() {
    touch();
    return *tbmTheToolbarManager_;
}

forms::ControlArray<panelkit::ObToolbar>& frmTrevast::bar() {
    touch();
    return *bar_;
}

forms::Menu& frmTrevast::mnuViewToolbars() {
    touch();
    return *mnuViewToolbars_;
}

forms::Menu& frmTrevast::mnuViewToolbarsSep() {
    touch();
    return *mnuViewToolbarsSep_;
}

forms::Menu& frmTrevast::mnuViewToolbarsList(std::int16_t index) {
    touch();
    return (*mnuViewToolbarsList_)(index);
}

std::int16_t frmTrevast::mnuViewToolbarsListCount() {
    touch();
    std::int16_t count = 0;
    for (std::int16_t i = mnuViewToolbarsList_->LBound(); i <= mnuViewToolbarsList_->UBound(); ++i)
        if (mnuViewToolbarsList_->exists(i)) ++count;
    return count;
}

void frmTrevast::InitialiseToolbarLibrary() {
    namespace m = TREVAST_MODULE;
    barkit::ObctrlsLibrary& library = barkit::globalLibrary();
    // BARS.INI, its bitmaps and the translations lie in the databases folder; without the
    // translations there the tips stay as written, with no word about it.
    const std::string folder = m::TrevastDir;
    const std::string translations = folder + "ORBELGIS.LRT";
    std::error_code failed;
    const bool translated = std::filesystem::is_regular_file(platform::sys::findPath(translations), failed);
    library.InitialiseBARKIT(tbmTheToolbarManager_->dispatch().get(), folder + "BARS.INI", folder,
                             translated ? translations : std::string());
    if (m::TrevastApp) library.ShellApplicationObject(m::TrevastApp.get());
    m::ObctrlsLibrary = library.dispatch();
    ownsToolbarLibrary_ = true;
}

void frmTrevast::ReleaseToolbarLibrary() {
    namespace m = TREVAST_MODULE;
    if (m::ObctrlsLibrary) {
        const Variant window = m::ToolbarWindow(*this);
        // A bar that is gone already is nothing to forget.
        vb::resumeNext([&] { ENGINECALL::Engine([&] { com::Late(m::ObctrlsLibrary).call("ObTUnloadBars", {window}); }); });
    }
    if (!ownsToolbarLibrary_) return;
    ownsToolbarLibrary_ = false;
    m::ObctrlsLibrary = {};
}

std::string frmTrevast::ModeToolbarSet() {
    switch (TREVAST_MODULE::OpMode) {
        case 0: return "View.MainView";
        case 1: return "Redline.MainView";
        case 2: return "Query.MainView";
        case 3: return "Capture.MainView";
        default: return "";
    }
}

void frmTrevast::SetUpModeToolbars(bool floatingView) {
    namespace m = TREVAST_MODULE;
    if (!m::ObctrlsLibrary) return;
    const com::Late library(m::ObctrlsLibrary);
    const Variant window = m::ToolbarWindow(*this);
    const auto text = [](const std::string& s) { return Variant::from_utf8(s); };
    if (loading) {
        std::string excluded = INIFILE_MODULE::GetINIFileString("General", "DisabledToolbars", "");
        // The GPS status bar has nothing to show without GPS.
        if (!m::GPSEnabled) excluded += "[GPSStatus]";
        const std::string set = floatingView ? "SubView" : ModeToolbarSet();
        ENGINECALL::Engine([&] { library.call("ObTSetup", {window, text(set), text(excluded)}); });
        std::int16_t count = 0;
        ENGINECALL::Engine([&] {
            library.call("ObTBeginScan", {window});
            while (vb::CBool(library.call("OBTNextScan"))) {
                const Variant bar = library.get("aBar");
                forms::Menu& item = count > 0 && !mnuViewToolbarsList_->exists(count)
                                        ? mnuViewToolbarsList_->Load(count)
                                        : (*mnuViewToolbarsList_)(count);
                item.setVisible(true);
                item.setCaption(vb::CStr(library.call("ObTBarName", {bar})));
                const std::string visible = vb::CStr(library.call("ObTGetProp", {bar, text("Visible"), text("No")}));
                item.setChecked(vb::UCase(visible) == "YES");
                mnuViewToolbars_->setVisible(true);
                mnuViewToolbarsSep_->setVisible(true);
                ++count;
            }
        });
    }
    const bool taps = m::MapDocument && vb::CLng(ENGINECALL::Engine([] {
                                            return com::Late(TREVAST_MODULE::MapDocument).get("TapCount");
                                        })) > 0;
    forms::Menu* viewUndo = FindMenu("mnuViewUndo");
    const bool undo = mnuEditUndo_->Enabled() || (viewUndo && viewUndo->Enabled());
    // An option the configuration lacks (none loaded yet) reads as off, without a word.
    std::int16_t trailState = 0;
    if (CONFIG_MODULE::ConfigCollection && CONFIG_MODULE::ConfigCollection->Find("TapStackTrail"))
        vb::resumeNext([&] { trailState = vb::CInt(CONFIG_MODULE::GetConfigProperty("TapStackTrail")); });
    ENGINECALL::Engine([&] {
        library.call("ObSetButtonEnable", {window, text("TAPSCLEARLAST"), Variant(taps)});
        library.call("ObSetButtonEnable", {window, text("UNDO"), Variant(undo)});
        library.call("ObSetFunctionState", {window, text("TAPSTRAIL"), Variant(trailState)});
    });
}

void frmTrevast::SetTapStackTrail(bool on) {
    CONFIG_MODULE::SetConfigProperty("TapStackTrail", Variant(on));
    CONFIG_MODULE::CommitConfig();
}

void frmTrevast::ToolbarFreeArea(double& left, double& top, double& right, double& bottom) {
    namespace m = TREVAST_MODULE;
    if (!m::ObctrlsLibrary) return;
    std::int16_t l = 0, t = 0, r = 0, b = 0;
    Variant vl, vt, vr, vb;
    for (Variant* v : {&vl, &vt, &vr, &vb}) v->vt = com::VT_BYREF | com::VT_I2;
    vl.piVal = &l;
    vt.piVal = &t;
    vr.piVal = &r;
    vb.piVal = &b;
    const Variant window = m::ToolbarWindow(*this);
    // A library that cannot lay the bars out leaves the area as it was.
    if (!vb::resumeNext(
            [&] { ENGINECALL::Engine([&] { com::Late(m::ObctrlsLibrary).call("ObTLayout", {window, vl, vt, vr, vb}); }); }))
        return;
    left = l;
    top = t;
    right = r;
    bottom = b;
}

std::vector<forms::Object*> frmTrevast::CurrentLayerLists() {
    return TREVAST_MODULE::ToolbarFunctionLists(*this, "CurrentLayer");
}

void frmTrevast::LayerListsSignal(const std::string& word) {
    for (forms::Object* list : CurrentLayerLists()) {
        if (word == "RefreshLayers") {
            // Without a document's tables there are no layers to list.
            if (DBMGR_MODULE::LayersTable)
                LAYERS_MODULE::RefreshLayerList(*list, LAYERS_MODULE::LayerDescSample);
            else
                list->call("Clear");
        } else {
            VALUE_MODULE::SelectListItemData(*list, LAYERS_MODULE::GetCurrentLayer());
        }
    }
}

void frmTrevast::RebuildScaleList() {
    touch();
    // Element 0 stays, hidden until the first entry takes it again.
    while (ScaleListCount >= 2) {
        --ScaleListCount;
        if (mnuScaleList_->exists(ScaleListCount)) mnuScaleList_->Unload(ScaleListCount);
    }
    ScaleListCount = 0;
    (*mnuScaleList_)(0).setVisible(false);
    // The scales of the current data mode, comma-separated; a trailing comma adds nothing.
    const std::string entries = TREVAST_MODULE::GetScaleListEntry();
    for (std::size_t at = 0; at < entries.size();) {
        const std::size_t comma = std::min(entries.find(',', at), entries.size());
        std::string entry = entries.substr(at, comma - at);
        AddScaleListItem(entry);
        at = comma + 1;
    }
}
