// The end of a document's life in the main window: the save decision and its questions, the
// release of the document, the window's placement kept for the next start, and the end of the
// data-source registration program this run started.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/sys/folder.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/frmConnections.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr std::int16_t kOK = 1, kCancel = 2, kYes = 6, kNo = 7;
constexpr std::int16_t kOKCancel = 1, kYesNoCancel = 3, kYesNo = 4;
constexpr std::int16_t kCritical = 16, kQuestion = 32, kExclamation = 48, kSecondDefault = 256;

std::string Msg(const char* text, std::initializer_list<Variant> args = {}) {
    return STDFMT_MODULE::StdFmtMsg(text, args);
}

// A setting's number; a text that is no number is 0, and one out of range is held at the
// nearest bound (never converted past what an integer holds).
std::int32_t SettingNumber(const char* key, const char* defaultValue) {
    const double value = vb::Val(INIFILE_MODULE::GetINIFileString("General", key, defaultValue));
    if (!(value == value)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), -1e9, 1e9));
}

}  // namespace

bool frmTrevast::IsUntitledDocument() {
    namespace m = TREVAST_MODULE;
    return vb::LCase(m::DocumentFilePath) == vb::LCase(m::StatePath + "untitled.qdf");
}

bool frmTrevast::CloseDocument(bool exiting) {
    namespace m = TREVAST_MODULE;
    if (!m::MapDocument) return true;
    m::ClosingDown = true;
    m::UnloadOtherForms();
    const com::Late document(m::MapDocument);
    std::int16_t answer = kNo;
    std::int32_t saveType = 2;
    bool updatable = true;
    if (ViewReady) {
        std::int32_t autoSave = SettingNumber("AutoSaveOnExit", "0");
        saveType = SettingNumber("ExitSaveType", "2");
        answer = 0;
        // Never losing the work asks nothing of the engine.
        if (autoSave >= 0) updatable = vb::CBool(ENGINECALL::Engine([&] { return document.get("Updatable"); }));
        if (!updatable) {
            if (vb::CBool(ENGINECALL::Engine([&] { return document.get("ReadOnly"); }))) {
                const std::int16_t ok = m::MsgBoxFn(
                    Msg("The document cannot be updated - if you^ncontinue your changes will be lost. Continue?"),
                    kOKCancel + kCritical + kSecondDefault);
                if (ok == kOK) autoSave = -1; else answer = kCancel;
            } else {
                const std::int16_t keep = m::MsgBoxFn(Msg("The document cannot be updated - save state?"),
                                                      kYesNoCancel + kExclamation + kSecondDefault);
                if (keep == kYes) {
                    autoSave = 1;
                    saveType = 0;
                } else if (keep == kNo) {
                    autoSave = -1;
                } else {
                    answer = kCancel;
                }
            }
        }
        const Variant what(std::int32_t{saveType == 0 ? 0 : 1});
        if (answer == kCancel) {
        } else if (autoSave == 1) {
            answer = kYes;
        } else if (autoSave == -1) {
            answer = kNo;
        } else {
            answer = exiting ? static_cast<std::int16_t>(m::MsgBoxTitleFn(
                                   Msg("Do you wish to save your ^1{work|changes} before exiting?", {what}),
                                   kYesNoCancel + kQuestion, Msg("Exit OrbelGIS")))
                             : m::MsgBoxFn(Msg("Do you wish to save your ^1{work|changes}?", {what}),
                                           kYesNoCancel + kQuestion);
            if (answer == kNo) {
                const Variant since(std::int32_t{FixedDocument ? 0 : 1});
                if (m::MsgBoxFn(Msg("Are you SURE you want to lose all of^nyour ^1{work|changes} since your last "
                                    "^2{checkpoint|save}?",
                                    {what, since}),
                                kYesNo + kQuestion) == kNo)
                    answer = kCancel;
            }
        }
    }
    SCREEN_MODULE::UpdateAllWindows();
    // A close the user called off leaves the program running, and says so to the extensions.
    const auto cancelled = [&] {
        m::ClosingDown = false;
        return false;
    };
    if (answer != kYes && answer != kNo) return cancelled();
    const bool untitled = IsUntitledDocument();
    if (answer == kYes) {
        if (!updatable) {
            // A document that cannot be updated is never saved: Yes keeps its working state.
            ENGINECALL::Engine([&] { document.call("SaveState"); });
        } else if (untitled) {
            if (FileSaveAs() && !IsUntitledDocument()) {
                PromoteExternalSig();
            } else if (m::MsgBoxFn(Msg("The untitled document has not been saved. You will lose all^nof your "
                                       "^1{work|changes} if you continue. Do you wish to continue?",
                                       {Variant(std::int32_t{saveType == 0 ? 0 : 1})}),
                                   kYesNo + kQuestion) == kNo) {
                return cancelled();
            }
        } else {
            if (!(exiting && saveType == 0)) {
                std::string message;
                SAVE_MODULE::SaveDocument(message);
                PromoteExternalSig();
            }
            if (exiting && (saveType == 0 || saveType == 2)) ENGINECALL::Engine([&] { document.call("SaveState"); });
        }
    }
    if (untitled) RemoveFromMRU(m::StatePath + "untitled.qdf");
    m::UnloadOtherForms();
    SCHEDULER_MODULE::SJRemove(SCHEDULER_MODULE::SJAUTOSAVECHECK);
    ShellExtensionManager().UnloadAll();
    // The layer dialog's library stays: it is loaded once at the start, and the next
    // document's layer samples draw with it.
    m::MapDocument = {};
    m::ActiveMapView = com::Late();
    // No feature of the document is held past it.
    m::TargetFeature = com::Late();
    vb::resumeNext([&] {
        if (tvxView().object()) tvxView().put("FileName", Variant::from_utf8(""));
    });
    setCaption(kTitle);
    if (DBMGR_MODULE::TrevastDB) DBMGR_MODULE::CloseDocumentDatabases();
    ViewReady = false;
    m::ClosingDown = false;
    return true;
}

void frmTrevast::SaveWindowState() {
    // A minimised window is kept as a normal one: the next start never opens minimised.
    if (WindowState() == forms::vbMinimized) setWindowState(forms::vbNormal);
    const auto write = [](const char* key, double value) {
        INIFILE_MODULE::SetINIFileString("MainView", key, vb::CStr(Variant(value)));
    };
    write("WinState", WindowState() == forms::vbMaximized ? 2 : 0);
    write("Left", Left());
    write("Top", Top());
    write("Width", Width());
    write("Height", Height());
}

void frmTrevast::KillDsEnrol() {
    forms::ThisModule().instance<frmConnections>().EndRegistrationProgram();
}
