// The file import: the batch, one file per scheduler tick, and the import of one file with its
// transaction, its dispatch by extension and what follows for the area it made.
#include "vanilla/startup/IMPORT_MODULE.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/object.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/shapefile/ARCVIEW_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/SAVE_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace IMPORT_MODULE {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
namespace pw = PLEASEWAIT_MODULE;
namespace sj = SCHEDULER_MODULE;
using com::Late;
using com::Variant;
using STDFMT_MODULE::StdFmtMsg;

std::string ImportFileList;
std::string ImportFolder;
std::string ImpSource;
std::int16_t ImportTotal = 0;
std::int16_t ImportDone = 0;
std::int16_t ImportLoaded = 0;
std::int16_t ImportAlreadyLoaded = 0;
std::int16_t ImportFailed = 0;
std::int16_t ImportSavedAt = -1;
std::int32_t ImportScale = 0;
bool Importing = false;
bool ImportAreaReadOnly = false;
std::int32_t LoadedArea = NoArea;
bool SuppressImportPan = false;

namespace {

constexpr std::int16_t kSystemModalExclamation = 4144;
constexpr std::int16_t kInformation = 64;
constexpr std::int32_t kAlreadyLoaded = -39;
constexpr double kLeastFreeBytes = 1048576;
constexpr const char* kEngineExtensions = ".TVX.NTF.DXF.ICF.ZIP";

Variant Text(std::string_view text) { return Variant::from_utf8(text); }

bool HoldsFolder(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The folder with the separator its text uses at its end ("/" when it uses none).
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && IsSeparator(folder.back())) return folder;
    const bool backslashes = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (backslashes ? '\\' : '/');
}

// The main window when it is there; asking for an instance would load it.
frmTrevast* LoadedMainWindow() {
    frmTrevast& main = forms::ThisModule().instance<frmTrevast>();
    return main.loaded() ? &main : nullptr;
}

bool AreaCreated() { return LoadedArea != NoArea && LoadedArea != 0; }

// The map engine reads the file into the data source its extension's source names when that
// one is connected and associated, else into the batch's.
std::int32_t EngineImport(const Late& document, const std::string& path, const std::string& extension) {
    const std::string candidate = vb::Right(extension, 3) + "Data";
    bool connected = false;
    vb::resumeNext([&] {
        connected = vb::CBool(ENGINECALL::Engine([&] { return document.call("IsConnected", {Text(candidate)}); }));
    });
    const bool associated = !extension.empty() && m::AssociatedExtensions.find(extension) != std::string::npos;
    const std::string source = associated && connected ? candidate : ImpSource;
    std::int32_t result = vb::CLng(ENGINECALL::Engine([&] {
        return document.call("ImportFileTo", {Text(path), Text(source), Variant(std::int32_t{-1})});
    }));
    // The engine answers its general failure when the main window refused the file's area;
    // the refusal is the already-loaded case.
    if (result != 0 && LoadedArea == 0) result = kAlreadyLoaded;
    m::StandardErrorHandler(result);
    return result;
}

// A new area: current unless it is read-only; shown and panned to unless the import is quiet.
void ShowArea(const Late& document, bool quiet) {
    const bool readOnly = AREAS_MODULE::AreaIsReadOnly(LoadedArea);
    if (!readOnly) AREAS_MODULE::SetCurrentArea(LoadedArea);
    const Late area = ENGINECALL::ObjectOf(
        ENGINECALL::Engine([&] { return document.get("Area", {Variant(LoadedArea)}); }));
    if (area && !quiet) {
        ENGINECALL::Engine([&] { area.put("ReadOnly", Variant(readOnly)); });
        if (frmTrevast* main = LoadedMainWindow()) {
            ENGINECALL::Engine([&] {
                main->tvxView().call("Refresh");
                const Late view = main->View();
                if (!view) return;
                if (!SuppressImportPan) {
                    const double x = vb::CDbl(area.get("SheetLeft")) + vb::CDbl(area.get("SheetWidth")) / 2;
                    const double y = vb::CDbl(area.get("SheetBottom")) + vb::CDbl(area.get("SheetHeight")) / 2;
                    view.call("PanTo", {Variant(x), Variant(y)});
                }
                const Late undo = ENGINECALL::ObjectOf(view.get("Undo"));
                if (undo) undo.call("ClearTransactions");
            });
        }
    }
}

// What follows a file that made an area; the import's transaction is committed whatever
// showing it did.
void FinishArea(const Late& document, bool quiet) {
    try {
        ShowArea(document, quiet);
    } catch (...) {
        DBMGR_MODULE::CloseDBForImport(false);
        throw;
    }
    DBMGR_MODULE::CloseDBForImport(false);
}

// No area: the import's changes go and the tables are as they were before it.
void AbandonImport() {
    DBMGR_MODULE::CloseDBForImport(true);
    DBMGR_MODULE::ReopenDocumentTables();
    if (DBMGR_MODULE::AreasTable) DBMGR_MODULE::TryMoveFirst(*DBMGR_MODULE::AreasTable);
}

// Saves the document during a batch; a failed save is reported and the batch goes on, its
// files stay imported in the databases.
void SaveDuringBatch() {
    const bool cancelled = pw::PleaseWaitCancelled;
    pw::PleaseWaitEnd();
    try {
        std::string message;
        SAVE_MODULE::SaveDocument(message);
        ImportSavedAt = ImportLoaded;
        sj::SJRemove(sj::SJAUTOSAVEQUICK);
    } catch (const vb::VbError& e) {
        forms::reportUncaught(e);
    }
    // The save's own please-wait window clears the cancel the summary still has to tell.
    pw::PleaseWaitCancelled = cancelled;
}

}  // namespace

bool StartFileImport(std::string_view fileText, std::string_view datasourceName, bool readOnly, bool addText) {
    m::AddTextOnImport = addText;
    m::ImportReadOnly = readOnly;
    m::NoChkDupLayer = INIFILE_MODULE::GetINIFileString("General", "NoChkDupLayer", "0") == "1";

    // The names keep their case; only the extension tests upper-case them. A dialog's buffer
    // may end in NULs of its own.
    std::string text(fileText);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        ImportFolder = WithSeparator(text.substr(0, nul));
        ImportFileList = text.substr(nul + 1);
    } else {
        std::size_t cut = std::string::npos;
        for (std::size_t i = text.size() >= 2 ? text.size() - 1 : 0; i-- > 0;)
            if (IsSeparator(text[i])) {
                cut = i;
                break;
            }
        ImportFolder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
        ImportFileList = cut == std::string::npos ? text : text.substr(cut + 1);
    }

    ImpSource = std::string(datasourceName);
    ImportTotal = ImportDone = ImportLoaded = ImportAlreadyLoaded = ImportFailed = 0;
    ImportSavedAt = -1;
    std::int32_t names = 0;
    if (!ImportFileList.empty()) {
        names = 1;
        for (const char c : ImportFileList) names += c == '\0';
    }
    ImportTotal = static_cast<std::int16_t>(std::min<std::int32_t>(names, std::numeric_limits<std::int16_t>::max()));
    if (ImportTotal == 0) return true;

    if (ImportTotal > 1) {
        pw::PleaseWaitBegin(StdFmtMsg("Preparing to import ^1 files", {Variant(ImportTotal)}));
        pw::PleaseWaitShowCancel(false);
        try {
            SAVE_MODULE::AutoSave();
        } catch (const vb::VbError& e) {
            forms::reportUncaught(e);
        }
    }

    std::string state = m::StatePath;
    if (state.size() > 1 && IsSeparator(state.back())) state.pop_back();
    if (!state.empty()) vb::resumeNext([&] { vb::ChDir(state); });

    m::GetActiveView();
    if (m::ActiveMapView) {
        vb::resumeNext([&] {
            ENGINECALL::Engine([&] {
                const Late view = m::ActiveMapView;
                ImportScale = static_cast<std::int32_t>(std::lround(vb::CDbl(view.get("Zoom"))));
                view.put("Zoom", Variant(500.0));
                const double zoom = vb::CDbl(view.get("Zoom"));
                m::StatusMsg(nullptr, "Scale", StdFmtMsg("1:^1", {Variant(std::trunc(zoom))}), false);
            });
        });
    }

    sj::SJAdd(Variant(std::int32_t{1}), sj::SJIMPORTFILES);
    return true;
}

void ImportFiles(bool setUp) {
    const std::size_t nul = ImportFileList.find('\0');
    std::string path = ImportFileList.substr(0, nul);
    ImportFileList = nul == std::string::npos ? std::string() : ImportFileList.substr(nul + 1);
    if (!HoldsFolder(path)) path = ImportFolder + path;
    ++ImportDone;

    const std::string shortened = FILEPATH_MODULE::ShortenPath(path, 35);
    if (ImportTotal > 1 && !setUp)
        pw::PleaseWaitBegin(StdFmtMsg("Loading file ^1 of ^2:^n^3",
                                      {Variant(ImportDone), Variant(ImportTotal), Text(shortened)}));
    else if (!setUp)
        pw::PleaseWaitBegin(StdFmtMsg("Loading file^n^1", {Text(shortened)}));
    else
        pw::PleaseWaitBegin(StdFmtMsg("Building layer list..."));
    pw::PleaseWaitShowCancel(ImportDone < ImportTotal && !setUp);

    const std::int32_t result = ImportFile(path, m::ImportReadOnly, setUp);
    // Read now: the unload below and the save open please-wait windows of their own.
    const bool cancelled = !setUp && pw::PleaseWaitCancelCheck();
    if (result == 0)
        ++ImportLoaded;
    else if (result == kAlreadyLoaded)
        ++ImportAlreadyLoaded;
    else
        ++ImportFailed;

    if (result == -1 && AreaCreated()) {
        std::int32_t area = LoadedArea;
        bool mappingFiles = false;
        try {
            m::UnloadArea(area, mappingFiles);
        } catch (const vb::VbError& e) {
            forms::reportUncaught(e);
        }
        pw::PleaseWaitCancelled = pw::PleaseWaitCancelled || cancelled;
    }

    if (!setUp) {
        std::int32_t interval = 10;
        vb::resumeNext([&] { interval = vb::CLng(CONFIG_MODULE::GetConfigProperty("GeneralImportFCInterval")); });
        // An interval below 1 saves at the batch's end and at a cancel only.
        const bool intervalDue = interval > 0 && ImportLoaded % interval == 0;
        if (ImportLoaded > 0 &&
            (intervalDue || ImportDone == ImportTotal || (cancelled && ImportSavedAt != ImportLoaded)))
            SaveDuringBatch();
    }

    vb::resumeNext([] { LAYERS_MODULE::SetDefaultLayer(LAYERS_MODULE::ConstructionsLayerID); });

    if (ImportDone < ImportTotal && !cancelled) {
        sj::SJAdd(Variant(std::int32_t{1}), sj::SJIMPORTFILES);
        return;
    }

    // The set-up leaves the scale as the user had it.
    if (!setUp) {
        m::GetActiveView();
        if (m::ActiveMapView) {
            vb::resumeNext([] {
                const Late view = m::ActiveMapView;
                double x = 0, y = 0;
                ENGINECALL::Engine([&] {
                    x = vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2;
                    y = vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2;
                });
                m::ZoomViewTo(view, static_cast<float>(ImportScale), x, y);
            });
        }
    }
    pw::PleaseWaitEnd();
    if (!setUp) ReportImportSummary();
    if (frmTrevast* main = LoadedMainWindow()) vb::resumeNext([&] { main->FocusMap(); });
    vb::resumeNext([] { m::ClearTaps(); });
    ImportTotal = 0;
}

std::int32_t ImportFile(std::string_view pathText, bool readOnly, bool quiet) {
    const std::string path(pathText);
    LoadedArea = NoArea;
    const Late document(m::MapDocument);
    if (!quiet && document) {
        vb::resumeNext([&] {
            const Variant quadrants =
                ENGINECALL::Engine([&] { return document.get("NumPagedInQuadrants"); });
            m::StatusMsg(nullptr, "Msg", StdFmtMsg("Loading: ^1.  Quadrants: ^2", {Text(path), quadrants}), false);
        });
    }
    if (!FILEPATH_MODULE::FileExists(path)) {
        m::MsgBoxSub(
            StdFmtMsg("The file ^1 does not exist and could therefore not be opened, try again.", {Text(path)}),
            kSystemModalExclamation);
        return -1;
    }

    std::int32_t result = -1;
    const auto finish = [&] {
        m::ImportNextFeatureID = 0;
        if (result != kAlreadyLoaded) {
            vb::resumeNext([] { HOOKS_MODULE::SetWritableRegion(); });
            vb::resumeNext([] { LAYERS_MODULE::RefreshLayers(); });
        }
        Importing = false;
        if (result != 0 && result != kAlreadyLoaded) result = -1;
        return result;
    };

    // The file system the document's databases lie on must keep room for what the file adds.
    const double free = m::DocumentFolderFreeSpace();
    platform::sys::FileStatus status;
    const double size = platform::sys::fileStatus(platform::sys::findPath(platform::sys::fromText(path)).string(),
                                                  status) == 0
                            ? static_cast<double>(status.size)
                            : 0;
    if (free >= 0 && !(free >= kLeastFreeBytes && free >= 2 * size)) {
        m::MsgBoxSub(StdFmtMsg("File import cancelled due to low disk space (only ^1 KB left.)",
                               {Variant(std::floor(free / 1024))}),
                     kSystemModalExclamation);
        pw::PleaseWaitEnd();
        return finish();
    }
    if (!document) return finish();

    bool inTransaction = false;
    try {
        DBMGR_MODULE::OpenDBForImport();
        inTransaction = true;
        if (INIFILE_MODULE::GetINIFileString("FileFilters", "IgnoreIDs", "0") == "1") m::ImportNextFeatureID = 1;
        m::ImportRunning = true;
        Importing = true;
        ImportAreaReadOnly = readOnly;

        const std::string extension = vb::UCase(vb::Right(path, 4));
        const double x = vb::Val(INIFILE_MODULE::GetINIFileString("General", "Xoffset", "0"));
        const double y = vb::Val(INIFILE_MODULE::GetINIFileString("General", "Yoffset", "0"));
        ENGINECALL::Engine([&] { document.call("SetImportOffset", {Variant(x), Variant(y)}); });

        if ((!extension.empty() && std::string_view(kEngineExtensions).find(extension) != std::string_view::npos) ||
            IsModuleImportFormat(extension))
            result = EngineImport(document, path, extension);
        else if (extension == ".SHX" || extension == ".SHP")
            result = ARCVIEW_MODULE::aiImportFile(path, ImpSource);
        else
            result = HOOKS_MODULE::HookReadFile(path, "", ImpSource);

        m::ImportRunning = false;
        m::ImportNextFeatureID = 0;
        if (AreaCreated()) {
            inTransaction = false;
            FinishArea(document, quiet);
        } else {
            inTransaction = false;
            AbandonImport();
        }
    } catch (const vb::VbError& e) {
        // A reader or the engine broke off: what it did inside the transaction goes with it.
        m::ImportRunning = false;
        result = -1;
        forms::reportUncaught(e);
        if (inTransaction) vb::resumeNext([] { AbandonImport(); });
    }
    return finish();
}

void ReportImportSummary() {
    const std::int16_t done = ImportDone, total = ImportTotal;
    const bool cancelled = pw::PleaseWaitCancelled;
    std::string text;
    if (done == 0)
        text = StdFmtMsg(cancelled ? "File import cancelled." : "File import finished.");
    else if (done > 1)
        text = StdFmtMsg(cancelled ? "File import cancelled after ^1 files of ^2." : "File import finished after ^1 files of ^2.",
                         {Variant(done), Variant(total)});
    else if (total == 1)
        text = cancelled ? StdFmtMsg("File import cancelled.") : std::string();
    else
        text = StdFmtMsg(cancelled ? "File import cancelled after 1 file of ^1." : "File import finished after 1 file of ^1.",
                         {Variant(total)});

    const auto append = [&](std::int16_t count, const char* one, const char* several) {
        if (count == 1) {
            if (total != 1)
                text += StdFmtMsg(one);
            else
                text.clear();
        } else if (count > 1) {
            text += StdFmtMsg(several, {Variant(count)});
        }
    };
    append(ImportAlreadyLoaded, "^n1 file was already loaded.", "^n^1 files were already loaded.");
    append(ImportFailed, "^n1 file could not be imported.", "^n^1 files could not be imported.");
    if (!text.empty()) m::MsgBoxSub(text, kInformation);
}

bool IsModuleImportFormat(std::string_view extension) {
    const std::string formats = m::ModuleImportFormats;
    if (formats.find("*.*") != std::string::npos) return true;
    const std::string upper = vb::UCase(extension);
    return !upper.empty() && formats.find(upper) != std::string::npos;
}

namespace {

constexpr std::int16_t kExclamation = 48;

// The shortest English decimal text (no exponent) that reads back to the same double.
std::string NumberText(double value) {
    // The longest fixed text of a double (the smallest subnormal) fits.
    char text[1200];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    return std::string(text, end);
}

// The text after the last separator; the whole text when it has none.
std::string NamePart(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// A file of the run time's numbers, closed however the writing ends.
class OutputFile {
public:
    explicit OutputFile(std::string_view path) : number_(vb::FreeFile()) { vb::Open(path, vb::OpenMode::Output, number_); }
    ~OutputFile() { vb::Close(number_); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    std::int16_t number() const { return number_; }

private:
    std::int16_t number_;
};

// The temporary default layer, put back however the import ends.
class LayerOverride {
public:
    explicit LayerOverride(std::int32_t layer) { LAYERS_MODULE::OverrideDefaultLayer(layer); }
    ~LayerOverride() { vb::resumeNext([] { LAYERS_MODULE::RestoreDefaultLayer(); }); }
    LayerOverride(const LayerOverride&) = delete;
    LayerOverride& operator=(const LayerOverride&) = delete;
};

// One reference: false when it stays in the table.
bool ImportCliffRaster(platform::dao::Recordset& rasters, const std::string& rasterFolder) {
    // The file test takes wildcards: a reference holding one would find some other image.
    const auto exists = [](const std::string& path) {
        return path.find_first_of("*?") == std::string::npos && FILEPATH_MODULE::FileExists(path);
    };
    std::string image = vb::CStr(rasters["FileName"].value());
    if (!exists(image)) {
        image = rasterFolder + NamePart(image);
        if (!exists(image)) {
            m::MsgBoxSub(StdFmtMsg("This CLIFF file references raster file '^1', but this file cannot be found.",
                                   {Text(image)}),
                         kExclamation);
            return false;
        }
    }
    const double x = vb::CDbl(rasters["X"].value());
    const double y = vb::CDbl(rasters["Y"].value());
    const double width = vb::CDbl(rasters["Width"].value());
    const double height = vb::CDbl(rasters["Height"].value());
    const std::int32_t layer = vb::CLng(rasters["Layer"].value());

    // "name.tiff" gives "name..ICF": the list is written and imported under that one name.
    const std::string icf = image.substr(0, image.size() >= 4 ? image.size() - 4 : 0) + ".ICF";
    {
        // Opening for output replaces a list that is there; Print ends each line with CR LF.
        OutputFile list(icf);
        const std::string text = CliffRasterList(image, x, y, width, height);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            vb::Print(list.number(), std::string_view(text).substr(at, end - at));
            at = end + 2;
        }
    }

    std::int32_t result = -1;
    {
        const LayerOverride onLayer(layer);
        pw::PleaseWaitBegin(StdFmtMsg("Importing raster file: ^1", {Text(NamePart(image))}));
        ImpSource = "Default Raster";
        result = ImportFile(icf, false, false);
    }
    // A raster that did not come in keeps its reference for a later attempt.
    if (result != 0 && result != kAlreadyLoaded) return false;
    rasters.remove();
    return true;
}

}  // namespace

std::string CliffRasterList(std::string_view imagePath, double x, double y, double width, double height) {
    std::string text = "#OrbelGIS ICF V2.0\r\nUNITS mm\r\nPATH ";
    text += FILEPATH_MODULE::ParentDirectory(imagePath);
    text += "\r\nBOUNDS ";
    for (const double value : {x, y, width, height}) text += NumberText(value) + " ";
    text += "\r\nRASTER " + NamePart(imagePath) + "\r\n";
    return text;
}

void ImportCliffRasters() {
    const std::shared_ptr<platform::dao::Database> attribs = ATTRMGR_MODULE::AttribsDB;
    // Until a CLIFF import made the table there is nothing to do.
    if (!attribs || !attribs->tables().contains("Rasters")) return;
    const auto report = [](const vb::VbError& e) {
        m::MsgBoxSub(StdFmtMsg("An error has occurred while importing: ^1.", {Text(e.description())}), kInformation);
    };
    std::unique_ptr<platform::dao::Recordset> rasters;
    try {
        rasters = attribs->open_recordset("Rasters");
    } catch (const vb::VbError& e) {
        report(e);
        return;
    }
    const std::string folder = INIFILE_MODULE::GetINIFileString("CLIFF", "RasterDirectory", "");
    if (rasters->eof()) {
        rasters->close();
        return;
    }
    if (folder.empty()) {
        m::MsgBoxSub(StdFmtMsg("There are raster files associated with this CLIFF file, but they cannot be imported "
                               "because the RasterDirectory entry in the INI file has not been configured."),
                     kInformation);
        rasters->close();
        return;
    }
    const std::string rasterFolder = WithSeparator(folder);
    while (!rasters->eof()) {
        try {
            ImportCliffRaster(*rasters, rasterFolder);
        } catch (const vb::VbError& e) {
            // That row stays; the others are tried all the same.
            report(e);
        }
        try {
            rasters->move_next();
        } catch (const vb::VbError& e) {
            report(e);
            break;
        }
    }
    // Later drops and imports go into the default source again.
    ImpSource = "Default";
    vb::resumeNext([&] { rasters->close(); });
}

}  // namespace IMPORT_MODULE
