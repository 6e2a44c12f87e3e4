// The import dialog (the engine's open-file dialog with the data-source list and the two
// boxes, bound from the engine's library by name) with its settings, and the import of the
// IO box's available requests.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/loader.h"
#include "platform/dao/dao.h"
#include "platform/forms/form.h"
#include "platform/sys/library.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

std::string IDDialogTitle;
std::int32_t IDFlags = 0;
std::string IDFilters;
std::int16_t IDFilterIndex = 0;
std::string IDSources;
std::int32_t IDSourceIndex = 0;
std::string IDInitDir;
std::string IDFileName;
std::string IDFileTitle;
std::string IDSource;
std::string ImportDialogLibrary = "TREVAST.OCX";
std::shared_ptr<platform::dao::Recordset> AvailableRequests;

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace sys = platform::sys;
namespace vb = platform::vb;
using com::Variant;

using ShowImportDialogFunction = std::int32_t (*)(void* owner, const char* title, const char* filter,
                                                  std::int16_t* filterIndex, const char* sourceList,
                                                  std::int16_t sourceIndex, const char* initialFolder,
                                                  std::uint32_t* flags, char* file, std::uint16_t fileSize,
                                                  char* fileTitle, std::uint16_t fileTitleSize, char* source,
                                                  std::uint16_t sourceSize);

// The dialog's entry, bound at the first call from the library as named then; a library or
// export not found raises and is looked for again at the next call. Libraries stay loaded,
// as the module loader keeps its modules.
ShowImportDialogFunction BoundDialog() {
    static std::string boundFrom;
    static ShowImportDialogFunction bound = nullptr;
    if (bound && boundFrom == ImportDialogLibrary) return bound;
    bound = nullptr;
    // A module file the loader finds (beside the program, on the module path), else the
    // system's search, which also finds the engine the program is linked with.
    sys::NativeLibrary* library = nullptr;
    if (const auto file = com::ModuleLoader::resolve(ImportDialogLibrary)) {
        library = com::ModuleLoader::open(*file);
    } else {
        static std::map<std::string, std::unique_ptr<sys::NativeLibrary>> searched;
        const std::string name = com::ModuleLoader::alias(ImportDialogLibrary);
        std::unique_ptr<sys::NativeLibrary>& held = searched[name];
        if (!held) held = std::make_unique<sys::NativeLibrary>();
        if (held->isOpen() || held->open(name)) library = held.get();
    }
    if (!library)
        vb::Err().Raise(vb::err::FileNotFound, "ImportDialog", "File not found: " + ImportDialogLibrary);
    bound = library->function<ShowImportDialogFunction>("ShowImportDialog2");
    if (!bound)
        vb::Err().Raise(453, "ImportDialog",
                        "Can't find DLL entry point ShowImportDialog2 in " + ImportDialogLibrary);
    boundFrom = ImportDialogLibrary;
    return bound;
}

// A buffer's text up to its first NUL.
std::string UpToNul(const std::string& buffer) { return buffer.substr(0, buffer.find('\0')); }

constexpr std::int16_t kSystemModalExclamation = 4144;

// The request list's entry takes the status word; name and word go to the database as values.
void SetRequestStatus(const std::string& name, const char* status) {
    const auto update = DBMGR_MODULE::TrevastDB->query(
        "PARAMETERS [pStatus] Text (20), [pName] Text (255); "
        "UPDATE RequestList SET Status = [pStatus] WHERE Name = [pName]");
    update->set_param("pStatus", Variant::from_utf8(status));
    update->set_param("pName", Variant::from_utf8(name));
    update->execute();
}

}  // namespace

std::int32_t ImportDialog(bool& OnError) {
    const ShowImportDialogFunction show = BoundDialog();
    // The source index goes to the dialog as a 16-bit number.
    if (IDSourceIndex < -32768 || IDSourceIndex > 32767) vb::raise(vb::err::Overflow);
    std::string file(ImportDialogBufferSize, '\0'), title(ImportDialogBufferSize, '\0'),
        source(ImportDialogBufferSize, '\0');
    void* owner = CurrentMainForm ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(CurrentMainForm->hWnd()))
                                  : nullptr;
    std::uint32_t flags = static_cast<std::uint32_t>(IDFlags);
    constexpr auto size = static_cast<std::uint16_t>(ImportDialogBufferSize);
    const std::int32_t result =
        show(owner, IDDialogTitle.c_str(), IDFilters.c_str(), &IDFilterIndex, IDSources.c_str(),
             static_cast<std::int16_t>(IDSourceIndex), IDInitDir.c_str(), &flags, file.data(), size, title.data(),
             size, source.data(), size);
    IDFlags = static_cast<std::int32_t>(flags);
    if (OnError && result != -1)
        vb::Err().Raise(result == 0 ? vb::err::CdlCancel : vb::err::CdlBufferTooSmall, "ImportDialog");
    IDFileName = file;
    IDFileTitle = UpToNul(title);
    IDSource = UpToNul(source);
    return result;
}

void ImportAvailableRequests(const com::Late&) {
    if (!DBMGR_MODULE::TrevastDB) vb::raise(vb::err::ObjectNotSet);
    const Variant available[] = {Variant::from_utf8("AVAILABLE")};
    AvailableRequests.reset();
    AvailableRequests = DBMGR_MODULE::TrevastDB->open_recordset("SELECT Name FROM RequestList WHERE Status = ?",
                                                                dao::Database::Kind::Snapshot,
                                                                dao::Database::ReadOnlyOption, available);
    IOBOX_MODULE::LoadIOBoxPaths();
    if (AvailableRequests->bof() && AvailableRequests->eof()) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("No available files to import!"), kSystemModalExclamation);
        AvailableRequests->close();
        AvailableRequests.reset();
        return;
    }
    std::vector<std::string> names;
    for (AvailableRequests->move_first(); !AvailableRequests->eof(); AvailableRequests->move_next())
        names.push_back(vb::CStr((*AvailableRequests)["Name"].value()));
    AvailableRequests->move_first();

    // The entries are files of the IO box's import folder, given with it.
    std::string folder = IOBOX_MODULE::Import_Path;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += folder.find('\\') != std::string::npos ? '\\' : '/';
    std::string files = folder;
    for (const std::string& name : names) files += '\0' + name;
    const bool addText = INIFILE_MODULE::GetINIFileString("Gazetteer", "AddTextOnImport", "1") == "1";
    IMPORT_MODULE::StartFileImport(files, "Default", false, addText);

    // The batch runs here, step after step, so that each entry's status follows its own import;
    // events run between the steps as they would between the scheduler's ticks.
    namespace im = IMPORT_MODULE;
    for (const std::string& name : names) {
        SCHEDULER_MODULE::SJRemove(SCHEDULER_MODULE::SJIMPORTFILES);
        if (im::ImportTotal == 0) break;  // the batch ended early (cancelled)
        const std::int16_t loaded = im::ImportLoaded, already = im::ImportAlreadyLoaded;
        im::ImportFiles(false);
        SCHEDULER_MODULE::SJRemove(SCHEDULER_MODULE::SJIMPORTFILES);
        const bool imported = im::ImportLoaded != loaded || im::ImportAlreadyLoaded != already;
        SetRequestStatus(name, imported ? "IMPORTED" : "FAILED");
        SCREEN_MODULE::OrbelDoEvents();
    }
}

}  // namespace TREVAST_MODULE
