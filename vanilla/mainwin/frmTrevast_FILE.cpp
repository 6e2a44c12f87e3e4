// The File menu of the main window: New, Open, the recent documents, Save, Save As and the
// project manager's entries that the DocSink extension answers, and the entries that hand
// over to a dialog, a program or a routine in one step.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/sys/process.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "vanilla/cliff/frmExportList.h"
#include "vanilla/cliff/frmRequestList.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/host/frmSDRLogExport.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/frmConfigGaz.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmStartupOptions.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr std::int16_t kExclamation = 48, kInformation = 64;
// The window state a started program is asked for: normal, with the focus.
constexpr int kNormalWindow = 1;
constexpr char kDocumentExtension[] = ".qdf";
constexpr char kNotADocument[] = "^1 is not a valid OrbelGIS document.";
constexpr char kUnableToOpen[] = "Unable to open document ^n^1";

std::string Msg(const char* text, std::initializer_list<Variant> args = {}) {
    return STDFMT_MODULE::StdFmtMsg(text, args);
}

bool SamePath(const std::string& a, const std::string& b) { return vb::LCase(a) == vb::LCase(b); }

// A file or a folder of that path is there (a document may be a folder storage); any failure
// to tell counts as none.
bool PathExists(const std::string& path) {
    if (path.empty()) return false;
    bool there = false;
    vb::resumeNext([&] { there = !vb::Dir(path, vb::vbDirectory).empty(); });
    return there;
}

// A folder with its closing separator dropped, for comparing folders.
std::string FolderKey(std::string folder) {
    while (folder.size() > 1 && FILEPATH_MODULE::IsSeparator(folder.back())) folder.pop_back();
    for (char& c : folder)
        if (c == '\\') c = '/';
    return vb::LCase(folder);
}

bool ShowDialog(forms::CommonDialog& dialog, std::int16_t action) { return frmTrevast::ShowFileDialog(dialog, action); }

}  // namespace

bool frmTrevast::ShowFileDialog(forms::CommonDialog& dialog, std::int16_t action) {
    try {
        dialog.setAction(action);
        return true;
    } catch (const vb::VbError& e) {
        if (e.number() != vb::err::CdlCancel) throw;
        vb::Err().Clear();
        return false;
    }
}

bool frmTrevast::InStateFolder(const std::string& name, const std::string& fileTitle) {
    return SamePath(TREVAST_MODULE::StatePath + fileTitle, name) ||
           FolderKey(SaveAsFolder(name)) == FolderKey(TREVAST_MODULE::StatePath);
}

void frmTrevast::createFileControls() {
    const auto wire = [this](const char* name, void (frmTrevast::*handler)()) {
        MenuEntry(name).Click = [this, handler] { (this->*handler)(); };
    };
    wire("mnuFileNew", &frmTrevast::mnuFileNew_Click);
    wire("mnuFileOpen", &frmTrevast::mnuFileOpen_Click);
    wire("mnuFileSaveas", &frmTrevast::mnuFileSaveas_Click);
    wire("mnuFileQuilManage", &frmTrevast::mnuFileQuilManage_Click);
    wire("mnuFileQuilSave", &frmTrevast::mnuFileQuilSave_Click);
    wire("mnuFileQuilSaveAs", &frmTrevast::mnuFileQuilSaveAs_Click);
    wire("mnuFileQuilExport", &frmTrevast::mnuFileQuilExport_Click);
    wire("mnuFileImportDirectory", &frmTrevast::mnuFileImportDirectory_Click);
    wire("mnuFileExportStationLog", &frmTrevast::mnuFileExportStationLog_Click);
    wire("mnuFileIoboxExport", &frmTrevast::mnuFileIoboxExport_Click);
    wire("mnuFileEditRequestList", &frmTrevast::mnuFileEditRequestList_Click);
    wire("mnuFileLaunchIOBox", &frmTrevast::mnuFileLaunchIOBox_Click);
    wire("mnuFileBuildGazetteer", &frmTrevast::mnuFileBuildGazetteer_Click);
    wire("mnuFileSaveLayers", &frmTrevast::mnuFileSaveLayers_Click);
    wire("mnuFilePrintsetup", &frmTrevast::mnuFilePrintsetup_Click);
    mnuFileMRU_->handle(&forms::Menu::Click, [this](std::int16_t index) { mnuFileMRU_Click(index); });
}

// ---- the document: new, open, the recent documents ----

void frmTrevast::mnuFileNew_Click() {
    namespace m = TREVAST_MODULE;
    DisableMenus();
    if (!CloseDocument(false)) {
        EnableMenus();
        return;
    }
    ShellExtensionManager().UnloadAll();
    const std::string name = FixedDocument ? std::string() : m::StatePath + "untitled.qdf";
    std::int16_t mode = kOpenCreate | kOpenDeleteFirst;
    if (!OpenDocument(name, mode)) {
        // An opening that told the user why it stopped (or that the user stopped) is not
        // told again.
        if (!initErrorReported)
            m::MsgBoxSub(Msg("Unable to create new document ^n^1", {Variant::from_utf8(name)}), kExclamation);
        // For the main window this ends the program. The window's menus go with it.
        Unload();
        if (!loaded()) return;
    }
    EnableMenus();
}

void frmTrevast::mnuFileOpen_Click() {
    namespace m = TREVAST_MODULE;
    forms::CommonDialog& dialog = com();
    dialog.setFileName("*.qdf");
    dialog.setFilter("OrbelGIS Document|*.qdf");
    dialog.setDefaultExt("*.qdf");
    dialog.setFilterIndex(0);
    dialog.setFlags(4098);
    dialog.setCancelError(true);
    dialog.setDialogTitle(Msg("Open Document"));
    dialog.setInitDir(INIFILE_MODULE::GetINIFileString("General", "DefaultImportPath", ""));
    if (!ShowDialog(dialog, 1)) return;
    const std::string file = dialog.FileName();
    if (!OpenChosenDocument(file)) return;
    // The dialog's read-only box is the user's read-only mode.
    const bool readOnly = (dialog.Flags() & forms::CommonDialog::cdlOFNReadOnly) != 0;
    m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, readOnly ? -1 : 0);
}

void frmTrevast::mnuFileMRU_Click(std::int16_t index) {
    namespace m = TREVAST_MODULE;
    // Entry 0 stands for the open document.
    if (index == 0) return;
    const std::string path = MRUPath(index);
    if (!PathExists(path)) {
        m::MsgBoxSub(Msg("File not found"), kExclamation);
        return;
    }
    // The opening takes the settings of the document's state afresh: the user's read-only
    // mode is put back as it was.
    const bool readOnly = (m::ReadOnlyReasons() & m::ReadOnlyReasonConfig) != 0;
    if (OpenChosenDocument(path)) m::SetReadOnlyFlag(m::ReadOnlyReasonConfig, readOnly ? -1 : 0);
}

bool frmTrevast::OpenChosenDocument(const std::string& file) {
    namespace m = TREVAST_MODULE;
    std::int32_t version = -1;
    if (!m::IsDocumentFile(file, version)) {
        m::MsgBoxSub(Msg(kNotADocument, {Variant::from_utf8(file)}), kExclamation);
        return false;
    }
    if (!CloseDocument(false)) return false;
    std::int16_t mode = kOpenReopen;
    if (OpenDocument(file, mode)) return true;
    if (!initErrorReported) m::MsgBoxSub(Msg(kUnableToOpen, {Variant::from_utf8(file)}), kExclamation);
    // For the main window this ends the program.
    Unload();
    return false;
}

// ---- saving under the same name and another ----

void frmTrevast::mnuFileSave_Click() {
    if (IsUntitledDocument()) {
        mnuFileSaveas_Click();
        return;
    }
    std::string message;
    SAVE_MODULE::SaveDocument(message);
}

void frmTrevast::mnuFileQuilSave_Click() {
    if (IsUntitledDocument()) {
        mnuFileQuilSaveAs_Click();
        return;
    }
    std::string message;
    SAVE_MODULE::SaveDocument(message);
}

bool frmTrevast::FileSaveAs() {
    mnuFileSaveas_Click();
    return !IsUntitledDocument();
}

std::string frmTrevast::SaveAsFolder(const std::string& name) {
    std::string folder = FILEPATH_MODULE::ParentDirectory(name);
    // The root keeps its separator.
    if (folder.size() > 1) folder.pop_back();
    // A drive's root.
    if (!folder.empty() && folder.back() == ':') folder += '\\';
    return folder;
}

void frmTrevast::mnuFileSaveas_Click() {
    namespace m = TREVAST_MODULE;
    if (ShellExtensionManager().Fire("DocSink", "PM_Realworld") == 0) {
        mnuFileQuilSaveAs_Click();
        return;
    }
    forms::CommonDialog& dialog = com();
    std::string name;
    for (;;) {
        dialog.setFileName("*.qdf");
        dialog.setFilter("*.qdf");
        dialog.setDefaultExt("qdf");
        dialog.setFilterIndex(0);
        dialog.setFlags(6);
        dialog.setCancelError(true);
        dialog.setDialogTitle(Msg("Save Document As"));
        dialog.setInitDir(INIFILE_MODULE::GetINIFileString("General", "DefaultExportPath", ""));
        if (!ShowDialog(dialog, 2)) return;
        // Only the file's own dots count: a dot in a folder never moves the target elsewhere.
        name = frmStartupOptions::CompleteDocumentName(dialog.FileName(), dialog.Filter());
        const std::string folder = SaveAsFolder(name);
        if (!FILEPATH_MODULE::DirIsWritable(folder)) {
            m::MsgBoxSub(Msg("OrbelGIS cannot save this document, because directory '^1' is Read-Only.",
                             {Variant::from_utf8(folder)}),
                         kInformation);
            return;
        }
        if (SamePath(name, m::DocumentFilePath)) return;
        // Any name in the state folder is refused: the folder is cleared when another
        // document opens, and the document would go with it.
        if (InStateFolder(name, dialog.FileTitle())) {
            m::MsgBoxSub(Msg("Files cannot be saved to the current state directory! Please enter another file path "
                             "and name"),
                         kExclamation);
        } else if (!SamePath(name.size() >= 4 ? name.substr(name.size() - 4) : name, kDocumentExtension)) {
            m::MsgBoxSub(Msg("Illegal file extension."), kExclamation);
        } else {
            break;
        }
        if (FILEPATH_MODULE::FileExists(name))
            m::MsgBoxSub(Msg("^1 already exists, try another name please", {Variant::from_utf8(vb::UCase(name))}),
                         kExclamation);
    }
    SaveDocumentAs(name);
}

void frmTrevast::mnuFileQuilSaveAs_Click() {
    namespace m = TREVAST_MODULE;
    clsShellExtensionManager& extensions = ShellExtensionManager();
    if (extensions.Fire("DocSink", "PM_SaveAsDialog") != 0) return;
    std::string name;
    if (extensions.Fire("DocSink", "PM_GetSaveName") == 0) name = vb::CStr(extensions.GetResult("DocSink"));
    if (name.empty()) return;
    // A folder storage of that name counts as a project too: it is never overwritten.
    if (PathExists(name)) {
        if (SamePath(name, m::DocumentFilePath)) {
            std::string message;
            SAVE_MODULE::SaveDocument(message);
        } else {
            vb::MsgBox(Msg("Another project has already been saved under this name. Cannot overwrite!"), kExclamation);
        }
        return;
    }
    SaveDocumentAs(name);
}

void frmTrevast::SaveDocumentAs(const std::string& name) {
    namespace m = TREVAST_MODULE;
    const com::Late document(m::MapDocument);
    ENGINECALL::Engine([&] { document.call("DeleteDocument", {Variant::from_utf8(name)}); });
    // The name as chosen: the file system tells case (comparisons ignore it).
    ENGINECALL::Engine([&] { document.call("MoveDocument", {Variant::from_utf8(name), Variant(true)}); });
    m::DocumentFilePath = vb::CStr(ENGINECALL::Engine([&] { return document.get("FileName"); }));
    setCaption(vb::App().Title());
    (*mnuFileMRU_)(0).setCaption("");
    CompactMRU();
    AddToMRU(m::DocumentFilePath);
    std::string message;
    SAVE_MODULE::SaveDocument(message);
}

// ---- the entries that act in one step ----

void frmTrevast::mnuFileQuilManage_Click() { ShellExtensionManager().Fire("DocSink", "PM_OpenProjects"); }

void frmTrevast::mnuFileQuilExport_Click() { ShellExtensionManager().Fire("DocSink", "PM_ExportProjects"); }

void frmTrevast::mnuFileImportDirectory_Click() {
    std::int32_t result = 0;
    FileImport(result);
}

void frmTrevast::mnuFileExportStationLog_Click() {
    TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmSDRLogExport>());
}

void frmTrevast::mnuFileIoboxExport_Click() {
    TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmExportList>());
}

void frmTrevast::mnuFileEditRequestList_Click() {
    TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmRequestList>());
}

void frmTrevast::mnuFileLaunchIOBox_Click() {
    namespace m = TREVAST_MODULE;
    // The program by its name in the databases folder, or else without the extension, as
    // programs here are named; never through a shell.
    std::int64_t pid = 0;
    int failed = platform::sys::startProgramDetached({m::TrevastDir + "iobox.exe"}, kNormalWindow, pid);
    if (failed) failed = platform::sys::startProgramDetached({m::TrevastDir + "iobox"}, kNormalWindow, pid);
    if (failed)
        m::MsgBoxSub(Msg("Error occurred while starting IOBox.^nPlease ensure file 'iobox.exe' is^nin the appropriate "
                         "directory."),
                     kExclamation);
}

void frmTrevast::mnuFileBuildGazetteer_Click() {
    frmConfigGaz& gazetteer = forms::ThisModule().instance<frmConfigGaz>();
    gazetteer.Signal().setText("BUILD");
    TOPMOST_MODULE::ShowTopmost(gazetteer);
}

void frmTrevast::mnuFileSaveLayers_Click() { HOOKS_MODULE::EmptyHook0(); }

void frmTrevast::mnuFilePrintsetup_Click() {
    forms::CommonDialog& dialog = com();
    dialog.setCancelError(true);
    ShowDialog(dialog, 5);
}
