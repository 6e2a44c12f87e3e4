// The main window's working modes: the menu entries the modes show and hide, and the menus
// of VIEW, REDLINE, QUERY and CAPTURE applied to a window.
#include "vanilla/mainwin/frmTrevast.h"

#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr std::int16_t kView = 0, kRedline = 1, kQuery = 2, kCapture = 3;

// An entry of a mode's hide table: the entry's name and the modes that hide it.
struct HiddenIn {
    const char* name;
    bool view, redline, query;
};

// The File entries and the top-level menus, hidden before Save's state is set.
constexpr HiddenIn kFirstGroup[] = {
    {"mnuEdit", true, false, false},
    {"mnuTools", true, true, true},
    {"mnuTaps", true, false, false},
    {"mnuTrace", true, true, true},
    {"mnuGPS", true, true, true},
    {"mnuDLD", true, false, false},
    {"mnuFileReadonly", true, false, false},
    {"mnuFileCurrentArea", true, false, false},
    {"mnuFileCheckpoint", true, true, true},
    {"mnuFileExport", true, false, false},
    {"mnuFileExportStationLog", true, true, true},
    {"mnuFileValidate", true, true, true},
};

// The Edit, View, Options, Taps and Help entries, hidden after it.
constexpr HiddenIn kSecondGroup[] = {
    {"mnuEditDuplicate", false, true, true},
    {"mnuEditDelDim", false, true, true},
    {"mnuEditSep2", false, true, true},
    {"mnuEditDelObj", false, true, true},
    {"mnuViewDatabase", true, true, false},
    {"mnuViewAttrib", true, false, false},
    {"mnuViewAttribByLayer", true, false, false},
    {"mnuViewAttribDateRange", true, false, false},
    {"mnuViewAttribDeletions", true, false, false},
    {"mnuViewShowRP", true, false, false},
    {"mnuViewSep3", true, true, true},
    {"mnuViewSep5", true, true, true},
    {"mnuOptionsExport", true, false, false},
    {"mnuOptionsDateRange", true, false, false},
    {"mnuOptionsSelections", true, false, false},
    {"mnuOptionsComm", true, false, false},
    {"mnuOptionsCopyLast", true, true, false},
    {"mnuOptionsSetattributes", false, true, false},
    {"mnuTapsDimension", false, true, true},
    {"mnuTapsInsertPoints", false, true, true},
    {"mnuTapsInsert", false, true, true},
    {"mnuTapsJutRecess", false, true, true},
    {"mnuTapsInsertPolyline", false, true, true},
    {"mnuTapsInsertCurve", false, true, true},
    {"mnuTapsMerge", false, true, true},
    {"mnuTapsJoinMerge", false, true, true},
    {"mnuTapsCurveMerge", false, true, true},
    {"mnuTapsMergeLink", false, true, true},
    {"mnuTapsMergeAvg", false, true, true},
    {"mnuTapsMergeMove", false, true, true},
    {"mnuTapsIsect", false, true, true},
    {"mnuTapsIntersect", false, true, true},
    {"mnuTapsTrisect", false, true, true},
    {"mnuTapsExtendCutback", false, true, true},
    {"mnuTapsDeletePoints", false, true, true},
    {"mnuTapsSplitatnode", false, true, true},
    {"mnuTapsDeletepart", false, true, true},
    {"mnuTapsAdjustBackdrop", false, true, true},
    {"mnuTapsReflectselection", false, true, true},
    {"mnuTapsToCircleCR", false, true, true},
    {"mnuTapsSep2", false, true, true},
    {"mnuTapsSelect", false, true, true},
    {"mnuTapsPhoto", false, true, true},
    {"mnuTapsImage", false, true, true},
    {"mnuTapsSep1", false, false, true},
    {"mnuGPSHelp", true, true, true},
    {"mnuHelpLaser", true, true, true},
};

}  // namespace

forms::Menu& frmTrevast::MenuEntry(const std::string& name) {
    touch();
    return dynamic_cast<forms::Menu&>(Controls(name));
}

void frmTrevast::ApplyModeMenus(bool floatingView) {
    namespace m = TREVAST_MODULE;
    const com::Late document(m::MapDocument);
    std::int32_t taps = 0, selected = 0;
    bool updatable = false, documentReadOnly = false;
    if (document)
        ENGINECALL::Engine([&] {
            taps = vb::CLng(document.get("TapCount"));
            selected = vb::CLng(document.get("SelectionSize"));
            updatable = vb::CBool(document.get("Updatable"));
            documentReadOnly = vb::CBool(document.get("ReadOnly"));
        });
    SCREEN_MODULE::EnableMenuByCaption(*this, "Ta&ps", taps > 0 ? -1 : 0);
    SCREEN_MODULE::EnableMenuByCaption(*this, "&Tools", selected > 0 ? -1 : 0);
    const std::int16_t mode = m::OpMode;
    const auto hide = [&](const auto& table) {
        for (const HiddenIn& entry : table) {
            const bool hidden = mode == kView ? entry.view : mode == kRedline ? entry.redline : entry.query;
            if (hidden) HideMenuEntry(MenuEntry(entry.name));
        }
    };
    const auto floatingMenus = [&] {
        HideMenuEntry(*mnuFile_);
        HideMenuEntry(*mnuEdit_);
        HideMenuEntry(*mnuHelp_);
        if (m::RotationPointShown) mnuViewShowRP_->setChecked(true);
    };
    if (mode == kView || mode == kRedline || mode == kQuery) {
        hide(kFirstGroup);
        mnuFileSave_->setEnabled(updatable);
        hide(kSecondGroup);
        if (floatingView) floatingMenus();
        HideRedundantSeparators();
    } else if (mode == kCapture) {
        for (const char* name : {"mnuFileCheckpoint", "mnuFileCompact", "mnuFileSep0"})
            MenuEntry(name).setVisible(FixedDocument);
        for (const char* name : {"mnuFileNew", "mnuFileOpen", "mnuFileSave", "mnuFileSaveas", "mnuFileSep99"})
            MenuEntry(name).setVisible(!FixedDocument);
        for (const char* name : {"mnuFileCheckpoint", "mnuFileCompact", "mnuFileSave"})
            MenuEntry(name).setEnabled(updatable);
        const bool writable = !DBMGR_MODULE::DocDBReadOnly && !documentReadOnly;
        mnuFileImport_->setEnabled(writable);
        mnuFileUnload_->setEnabled(writable);
        if (floatingView) {
            floatingMenus();
            for (forms::Menu* menu : {mnuEdit_, mnuTools_, mnuTaps_}) menu->setEnabled(!m::DocumentReadOnly);
        }
        MenuEntry("mnuToolsSelToComp").setVisible(m::AllowSelectionToCompound);
        if (!m::GPSEnabled) {
            HideMenuEntry(MenuEntry("mnuGPSHelp"));
            HideMenuEntry(*mnuGPS_);
        }
    }
    const std::string trace = INIFILE_MODULE::GetINIFileString("General", "TraceNetworkEnabled", "0");
    if (mode == kCapture) {
        mnuTrace_->setVisible(trace == "1");
        MenuEntry("mnuTapsAddText").setVisible(true);
    }
    MenuEntry("mnuGPSSave").setChecked(false);
    const com::Late library(m::ObctrlsLibrary);
    const auto buttonEnable = [&](const char* function, bool enable) {
        if (!library) return;
        const Variant window = m::ToolbarWindow(*this);
        ENGINECALL::Engine(
            [&] { library.call("ObSetButtonEnable", {window, Variant::from_utf8(function), Variant(enable)}); });
    };
    if (mnuFilePrint_->Visible()) {
        mnuFilePrint_->setVisible(m::PageshowExists());
        HideRedundantSeparators();
        buttonEnable("Print", mnuFilePrint_->Visible());
    }
    if (m::PenWindows) buttonEnable("SKB", true);
}
