// The import and export commands of the main window: the import dialog's selection handed to
// the import of files, and the chosen areas written to their files.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/late.h"
#include "platform/forms/commondialog.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/shapefile/frmSaveArea.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/EXPORT_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace sys = platform::sys;
namespace vb = platform::vb;
namespace fs = std::filesystem;
using com::Variant;

constexpr std::int16_t kCriticalStop = 16, kExclamationIcon = 48, kInformationIcon = 64;
constexpr char kTooManyFiles[] = "Too Many files selected. Try again with less";
constexpr char kUnexpectedOpenError[] = "An unexpected error occurred^nwhile opening a file:^n^1";
constexpr char kDiskFull[] = "Insufficient disk space to save ";
// What the default area's new sheet name may not hold.
constexpr char kSheetNameFormat[] = "$[!\\!. ,;:'\\[\\]+\xC2\xA3*=?<>|\\\\/\xC2\xAC]";

bool IsFolder(const std::string& path) {
    if (path.empty()) return false;
    try {
        return (vb::GetAttr(path) & vb::vbDirectory) != 0;
    } catch (const vb::VbError&) {
        vb::Err().Clear();
        return false;
    }
}

// The folder and a name in it as one path.
std::string InFolder(const std::string& folder, const std::string& name) {
    if (!folder.empty() && FILEPATH_MODULE::IsSeparator(folder.back())) return folder + name;
    return folder + (folder.find('\\') != std::string::npos ? "\\" : "/") + name;
}

// A path from the root, of a drive or of the tree.
bool IsAbsolute(const std::string& path) {
    return (!path.empty() && FILEPATH_MODULE::IsSeparator(path.front())) || (path.size() > 1 && path[1] == ':');
}

// A typed pattern becomes the folder it names (made current; none: the current one), a NUL
// and the names that match it, in the order they are listed.
std::string ExpandPattern(const std::string& pattern) {
    const std::size_t star = pattern.find('*');
    const std::size_t cut = pattern.find_last_of("\\/", star);
    if (cut != std::string::npos) vb::ChDir(cut == 0 ? pattern.substr(0, 1) : pattern.substr(0, cut));
    const std::string folder = vb::CurDir();
    std::string files = folder;
    for (std::string name = vb::Dir(InFolder(folder, pattern.substr(cut == std::string::npos ? 0 : cut + 1)));
         !name.empty(); name = vb::Dir())
        files += '\0' + name;
    return files;
}

// What an output held before the export wrote it: its files by name with their size and
// time, so that the full-disk check judges only what the export wrote.
struct OutputBefore {
    bool existed = false;
    bool folder = false;
    std::map<std::string, std::pair<std::uint64_t, std::int64_t>> files;
};

OutputBefore Survey(const std::string& output) {
    OutputBefore before;
    sys::EntryStatus status;
    const fs::path path = sys::fromText(output);
    if (sys::entryStatus(path, status) != 0) return before;
    before.existed = true;
    before.folder = status.isDirectory;
    if (!before.folder) return before;
    std::vector<sys::FolderEntry> entries;
    sys::listFolder(path, entries);
    for (const sys::FolderEntry& entry : entries) {
        sys::EntryStatus file;
        if (entry.isDirectory || sys::entryStatus(path / entry.name, file) != 0) continue;
        before.files[entry.name] = {file.size, file.modifiedNs};
    }
    return before;
}

// A full disk leaves files of no bytes: those this export wrote are removed (a folder the
// export made goes with them when nothing else is left in it); true when there were any.
bool RemoveEmptyOutput(const std::string& output, const OutputBefore& before) {
    const fs::path path = sys::fromText(output);
    sys::EntryStatus status;
    if (sys::entryStatus(path, status) != 0) return false;
    if (!status.isDirectory) {
        if (!status.isRegular || status.size != 0) return false;
        sys::removeFile(path);
        return true;
    }
    std::vector<sys::FolderEntry> entries;
    sys::listFolder(path, entries);
    bool removed = false;
    for (const sys::FolderEntry& entry : entries) {
        sys::EntryStatus file;
        if (entry.isDirectory || sys::entryStatus(path / entry.name, file) != 0 || !file.isRegular || file.size != 0)
            continue;
        const auto was = before.files.find(entry.name);
        const bool written = was == before.files.end() || was->second != std::pair{file.size, file.modifiedNs};
        if (!written) continue;
        sys::removeFile(path / entry.name);
        removed = true;
    }
    if (removed && !before.existed) sys::removeFolder(path);
    return removed;
}

// The area's sheet name as it was, given back on every way out of an area's export.
class KeptSheetName {
public:
    void keep(const com::Late& area, std::string name) {
        area_ = area;
        name_ = std::move(name);
    }
    void restore() {
        if (!name_) return;
        const std::string name = *name_;
        name_.reset();
        ENGINECALL::Engine([&] { area_.put("SheetName", Variant::from_utf8(name)); });
    }
    ~KeptSheetName() {
        try {
            restore();
        } catch (const vb::VbError&) {
            vb::Err().Clear();
        }
    }

private:
    com::Late area_;
    std::optional<std::string> name_;
};

}  // namespace

void frmTrevast::FileImport(std::int32_t& result) {
    namespace m = TREVAST_MODULE;
    result = 0;
    try {
        m::IDFlags = 768;
        if (INIFILE_MODULE::GetINIFileString("Gazetteer", "AddTextOnImport", "1") == "1") m::IDFlags += 1048576;
        m::IDDialogTitle = STDFMT_MODULE::StdFmtMsg("Import File(s)");
        m::IDFileName.clear();
        m::IDFilters = IOBOX_MODULE::ImportFilterList;
        m::IDSources = m::GetSourcesSupporting(2);
        m::IDSourceIndex = 0;
        m::IDInitDir = INIFILE_MODULE::GetINIFileString("General", "DefaultImportPath", "");
        std::string selection;
        for (;;) {
            bool onError = true;
            try {
                m::ImportDialog(onError);
            } catch (const vb::VbError& e) {
                if (e.number() == vb::err::CdlCancel) {
                    vb::Err().Clear();
                    return;
                }
                if (e.number() != vb::err::CdlBufferTooSmall) throw;
                vb::Err().Clear();
                m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kTooManyFiles), kCriticalStop);
                return;
            }
            // One path (or a pattern that matches a file), then NULs; or the folder, a NUL and
            // the names, each ended by a NUL.
            const std::string& text = m::IDFileName;
            const std::size_t nul = text.find('\0');
            std::string first = text.substr(0, nul);
            // A pattern with no folder of its own is looked for where the dialog opened.
            if (first.find('*') != std::string::npos && !IsAbsolute(first) && !m::IDInitDir.empty())
                first = InFolder(m::IDInitDir, first);
            const std::string rest = nul == std::string::npos ? std::string() : text.substr(nul + 1);
            bool valid = false;
            if (FILEPATH_MODULE::FileExists(first)) {
                selection = first;
                valid = rest.empty() || rest.front() == '\0';
            } else {
                std::string names;
                bool all = true;
                std::size_t count = 0;
                for (std::size_t start = 0; start < rest.size();) {
                    const std::size_t end = std::min(rest.find('\0', start), rest.size());
                    const std::string name = rest.substr(start, end - start);
                    if (name.empty()) break;
                    if (!FILEPATH_MODULE::FileExists(InFolder(first, name))) all = false;
                    names += '\0' + name;
                    ++count;
                    start = end + 1;
                }
                valid = all && count > 0;
                selection = first + names;
            }
            if (valid) break;
            // A folder opens the dialog again in it; the path keeps its case.
            if (IsFolder(first)) {
                m::IDInitDir = first;
                m::IDFileName.clear();
            }
        }
        const bool readOnly = (m::IDFlags & 1) != 0;
        const bool addText = (m::IDFlags & 0x100000) != 0;
        if (selection.find('*') != std::string::npos) selection = ExpandPattern(selection);
        INIFILE_MODULE::SetINIFileString("General", "DefaultImportPath",
                                         FILEPATH_MODULE::ExtractFilePath(selection));
        const std::size_t dot = selection.find('.');
        INIFILE_MODULE::SetINIFileString("General", "DefaultImportFilter",
                                         dot == std::string::npos ? std::string()
                                                                  : vb::UCase(selection.substr(dot + 1, 3)));
        IOBOX_MODULE::DefaultImportFilterIndex = m::IDFilterIndex;
        result = IMPORT_MODULE::StartFileImport(selection, m::IDSource, readOnly, addText) ? -1 : 0;
        // A window that cannot take the focus (hidden, say) keeps the batch all the same.
        vb::resumeNext([this] { FocusMap(); });
        m::ClearTaps();
        std::int32_t constructions = LAYERS_MODULE::ConstructionsLayerID;
        LAYERS_MODULE::SetDefaultLayer(constructions);
    } catch (const vb::VbError& e) {
        vb::Err().Clear();
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kUnexpectedOpenError, {Variant::from_utf8(e.description())}),
                     kExclamationIcon);
        result = 0;
    }
}

// The demand-load set-up's open dialog and the DLD menu's loader share the import's messages.
void frmTrevast::mnuFileDemandLoadSetup_Click() {
    namespace m = TREVAST_MODULE;
    forms::CommonDialog& dialog = *com_;
    try {
        dialog.setFileName("");
        dialog.setFilter(m::BuildImportFilterList());
        dialog.setFilterIndex(0);
        dialog.setFlags(2052);
        dialog.setCancelError(true);
        dialog.setDialogTitle(STDFMT_MODULE::StdFmtMsg("Select File For Demand Load Setup"));
        dialog.setInitDir(INIFILE_MODULE::GetINIFileString("General", "DefaultImportPath", ""));
        dialog.ShowOpen();
    } catch (const vb::VbError& e) {
        vb::Err().Clear();
        if (e.number() == vb::err::CdlBufferTooSmall)
            m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kTooManyFiles), kCriticalStop);
        else if (e.number() != vb::err::CdlCancel)
            m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kUnexpectedOpenError, {Variant::from_utf8(e.description())}),
                         kExclamationIcon);
        m::DemandLoadRunning = false;
        return;
    }
    try {
        const bool addText =
            vb::CInt(Variant::from_utf8(INIFILE_MODULE::GetINIFileString("Gazetteer", "AddTextOnImport", "1"))) != 0;
        m::DemandLoadSetup(dialog.FileName(), "Default", false, addText);
    } catch (const vb::VbError&) {
        vb::Err().Clear();
        m::DemandLoadRunning = false;
    }
}

void frmTrevast::mnuDLDLoadFiles_Click() {
    namespace m = TREVAST_MODULE;
    const com::Late view = View();
    if (!view) return;
    const double scale = vb::CDbl(ENGINECALL::Engine([&] { return view.get("Zoom"); }));
    if (scale >= m::MaxDLDImportScale) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Scale is above ^1", {Variant(m::MaxDLDImportScale)}), kExclamationIcon);
        return;
    }
    m::LoadDLDFilesInView(view);
}

void frmTrevast::FileExport(bool askFileName, bool& areasChosen) {
    namespace m = TREVAST_MODULE;
    namespace ex = EXPORT_MODULE;
    using STDFMT_MODULE::StdFmtMsg;
    constexpr std::int16_t kYesNo = 4, kYes = 6;
    try {
        if (!areasChosen && frmSaveArea::SelectAreas(StdFmtMsg("Export..."), askFileName, 8)) return;
        const com::Late document(m::MapDocument);
        std::int32_t areaID = AREAS_MODULE::NextSelectedArea(DBMGR_MODULE::NoID);
        while (areaID != DBMGR_MODULE::NoID) {
            const com::Late area =
                ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(document.get("Area", {Variant(areaID)})); });
            if (!area) vb::raise(vb::err::ObjectNotSet);
            std::string output = vb::CStr(ENGINECALL::Engine([&] { return area.get("FileName"); }));
            forms::CommonDialog& dialog = com();
            if (askFileName) {
                const std::string sheet = vb::CStr(ENGINECALL::Engine([&] { return area.get("SheetName"); }));
                dialog.setFileName(output);
                dialog.setFilter(IOBOX_MODULE::ExportFilterList);
                dialog.setFilterIndex(ex::ExportFilterIndex);
                dialog.setDefaultExt("NTF");
                dialog.setCancelError(true);
                dialog.setFlags(6);
                dialog.setDialogTitle(StdFmtMsg("Export Area ^1", {Variant::from_utf8(sheet)}));
                dialog.setInitDir(INIFILE_MODULE::GetINIFileString("General", "DefaultExportPath", ""));
                dialog.setAction(2);
                if (!dialog.FileName().empty()) output = dialog.FileName();
            }
            // An existing file stays until the new one has replaced it.
            INIFILE_MODULE::SetINIFileString("General", "DefaultExportPath", FILEPATH_MODULE::ExtractFilePath(output));
            const std::string extension = vb::UCase(vb::Right(output, 3));
            if (extension.size() == 3 && std::string_view(".NTF.CLI").find(extension) != std::string_view::npos &&
                !ex::ExportOneFilePerArea) {
                const std::int16_t answer = m::MsgBoxFn(
                    StdFmtMsg("Multiple areas cannot presently be written to a single ^1 file. Do you want to write "
                              "them to individual files?",
                              {Variant::from_utf8(extension)}),
                    kYesNo + kInformationIcon);
                if (answer != kYes) return;
                ex::ExportOneFilePerArea = true;
                continue;
            }
            INIFILE_MODULE::SetINIFileString("General", "DefaultExportFilter", extension);
            ex::ExportFilterIndex = dialog.FilterIndex();

            const bool ntf = vb::UCase(output).find(".NTF") != std::string::npos;
            KeptSheetName kept;
            if (ntf && areaID == 1) {
                kept.keep(area, vb::CStr(ENGINECALL::Engine([&] { return area.get("SheetName"); })));
                std::string name = FILEPATH_MODULE::ExtractFileName(output);
                name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
                while (name.empty() || vb::UCase(name) == "DEFAULT") {
                    Variant value = Variant::from_utf8(name);
                    std::string format = kSheetNameFormat;
                    if (!TEXTIP_MODULE::TextIP(StdFmtMsg("Please supply a new name for the default area"), format, 1,
                                               10, value))
                        return;
                    name = vb::CStr(value);
                }
                ENGINECALL::Engine([&] { area.put("SheetName", Variant::from_utf8(name)); });
            }
            if (ntf && HOOKS_MODULE::CheckNTFLayerCodes(areaID)) return;

            const OutputBefore before = Survey(output);
            bool written = false;
            try {
                written = ex::ExportAreas(areaID, output);
            } catch (const vb::VbError& e) {
                vb::Err().Clear();
                PLEASEWAIT_MODULE::PleaseWaitEnd();
                m::MsgBoxSub(StdFmtMsg("An error occurred while exporting '^1': ^2",
                                       {Variant::from_utf8(output), Variant::from_utf8(e.description())}),
                             kExclamationIcon);
                return;
            }
            kept.restore();
            if (!written) continue;
            if (RemoveEmptyOutput(output, before)) m::MsgBoxSub(StdFmtMsg(kDiskFull), kExclamationIcon);
        }
    } catch (const vb::VbError& e) {
        vb::Err().Clear();
        PLEASEWAIT_MODULE::PleaseWaitEnd();
        if (e.number() == vb::err::CdlCancel) return;
        m::MsgBoxSub(StdFmtMsg("An unexpected error occurred during a file save: ^1.",
                               {Variant::from_utf8(e.description())}),
                     kExclamationIcon);
    }
}
