// The hooks of the file formats the map engine neither reads nor writes itself: the file
// dialogs' filters of a new document, reading and writing such files (the CLIFF exchange,
// DocSink, the shapefile and ASCII exchanges) and the layer-code check before an NTF export.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/cliff/ASCII_MODULE.h"
#include "vanilla/cliff/CLIFF_MODULE.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/shapefile/ARCVIEW_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace HOOKS_MODULE {

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;

constexpr std::int16_t kInformation = 64;
constexpr std::int16_t kSystemModal = 4096;
// The largest layer code an NTF file holds.
constexpr std::int32_t kNTFCodeLimit = 9999;

// The last four characters are upper-cased before the comparison, so "plan.cli" and "PLAN.Cli"
// both match. A name shorter than four characters gives less than ".CLI" and does not.
bool IsCLIFF(std::string_view fileName) { return vb::UCase(vb::Right(fileName, 4)) == ".CLI"; }

// Empty counts as null here too, so one test covers both before a value goes to CBool, CLng or
// CStr.
bool IsNull(const Variant& v) { return v.vt == com::VT_NULL || v.vt == com::VT_EMPTY; }

// A filter entry made from its description alone: the pattern is what its parentheses hold.
void Register(void (*add)(std::string_view, std::string_view), const char* description) {
    // For "DXF Files (*.dxf)" the pattern handed on is "*.dxf", so a description must carry its
    // pattern in parentheses.
    add(description, FILEPATH_MODULE::PatternFromFilterDesc(description));
}

}  // namespace

void HookInitialiseDocument() {
    namespace io = IOBOX_MODULE;
    // Rebuilt for each document, so that a second opening does not offer every filter twice.
    io::ImportFilterList.clear();
    io::ExportFilterList.clear();
    for (const char* description :
         {"DXF Files (*.dxf)", "Import Control Files (*.icf)", "Compressed files (*.zip)", "DWG Files (*.dwg)"})
        Register(io::RegisterImportFilter, description);
    // DXF again: the export list gets it, the import list keeps its first.
    for (const char* description : {"NTF Files (*.ntf)", "DXF Files (*.dxf)", "ArcView ShapeFiles (*.shp)",
                                    "CLIFF files (*.cli)", "DGN Files (*.dgn)"})
        Register(io::RegisterImpExpFilter, description);
    TREVAST_MODULE::RegisterModules();
    ASCII_MODULE::RegisterASCIIFilters();
    ShellExtensionManager().Fire("DocSink", "HookInitialiseDocument");
    // Registered after the modules, the ASCII definitions and the sink have added theirs. A filter
    // registered below this line would follow "All Files" in the import list.
    Register(io::RegisterImportFilter, "All Files (*.*)");
    // Both defaults are set once the last filter is registered. The INI value is lower-cased
    // first, so "DXF" is passed on as "dxf"; without the key it is "ntf".
    io::SetDefaultImportFilter(vb::LCase(INIFILE_MODULE::GetINIFileString("General", "DefaultImportFilter", "ntf")));
    io::SetDefaultExportFilter(vb::LCase(INIFILE_MODULE::GetINIFileString("General", "DefaultExportFilter", "ntf")));
}

// The readers are tried in a fixed order and the first that applies ends the search. The options
// reach only the sink, and importSource only the CLIFF import.
std::int32_t HookReadFile(std::string_view fileName, std::string_view options, std::string_view importSource) {
    if (IsCLIFF(fileName)) return CLIFF_MODULE::ImportCLIFF(fileName, false, importSource);
    Variant values[2] = {Variant::from_utf8(fileName), Variant::from_utf8(options)};
    // Only -1 passes the file on to the ASCII import. An answer of 0 or 3 from the sink counts as
    // read, and the caller gets 0 in both cases, not the sink's own number.
    if (ShellExtensionManager().Fire("DocSink", "HookReadFile", values, 2) != -1) return 0;
    return ASCII_MODULE::importASCIIFile(fileName);
}

bool HookExportFile(std::int32_t& areaID, std::string_view fileName) {
    const Variant changes = CONFIG_MODULE::GetConfigProperty("ExportChangesOnly");
    // The null test comes first so that CBool never sees a null setting; an unset property
    // therefore means a full export. Only the CLIFF branch uses the result.
    const bool changesOnly = !IsNull(changes) && vb::CBool(changes);
    bool written = false;
    if (IsCLIFF(fileName)) {
        // A ".CLI" name is not offered to the other writers: when this gives false, the message
        // below follows directly.
        written = CLIFF_MODULE::ExportCLIFF(areaID, fileName, changesOnly);
    } else {
        Variant values[2] = {Variant(areaID), Variant::from_utf8(fileName)};
        // The || stops at the first writer that takes the file. With the sink in front, an
        // extension can claim any name that is not ".CLI", even a shapefile's; moving it back
        // would let the built-in writers go first.
        written = ShellExtensionManager().Fire("DocSink", "HookExportFile", values, 2) != -1 ||
                  ARCVIEW_MODULE::aiExportFile(areaID, fileName) || ASCII_MODULE::exportASCIIFile(areaID, fileName);
    }
    if (!written)
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Sorry, unrecognised file format. Can't export."),
                                  kInformation + kSystemModal);
    return written;
}

// Takes the layer ids in use from the area's own table and looks each up in the Layers table, so a
// layer with a high code that the area does not use does not stop the export.
bool CheckNTFLayerCodes(std::int32_t areaID) {
    // DISTINCT keeps this to one row for each layer rather than one for each feature. The table
    // name differs by area and is quoted as an identifier, because SQL cannot bind a table name as
    // a parameter.
    auto used = AREAS_MODULE::AreaTableDatabase(areaID).open_recordset(
        "SELECT DISTINCT LayerID FROM " + dao::quote_name(AREAS_MODULE::AreaTableName(areaID)),
        dao::Database::Kind::Snapshot);
    // A reference to the recordset DBMGR_MODULE holds, not a private copy: the index chosen here
    // and the record reached by the last seek stay set on it afterwards. Seek needs the index
    // selected first.
    dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
    layers.set_index("LayerIDIDX");
    std::vector<std::int32_t> collected;
    std::string names;
    for (; !used->eof(); used->move_next()) {
        const Variant id = (*used)["LayerID"].value();
        if (IsNull(id)) continue;
        const std::int32_t layerID = vb::CLng(id);
        // An id with no row in Layers has no code to judge and is passed over.
        if (!layers.seek("=", Variant(layerID))) continue;
        const Variant code = layers["Code"].value();
        const Variant pseudo = layers["Pseudo"].value();
        // Code 9999 passes and 10000 is collected, unless Pseudo is true. A null code passes; a
        // null Pseudo counts as not pseudo, so the code still decides.
        if (IsNull(code) || vb::CLng(code) <= kNTFCodeLimit || (!IsNull(pseudo) && vb::CBool(pseudo))) continue;
        if (std::find(collected.begin(), collected.end(), layerID) != collected.end()) continue;
        collected.push_back(layerID);
        const Variant name = layers["Name"].value();
        // Each name brings its own line end, since the message text runs on directly after ^1:
        // "Roads" and "Walls" give "Roads\rWalls\r", and "For NTF export" starts a new line. A
        // null name leaves a blank line.
        names += (IsNull(name) ? std::string() : vb::CStr(name)) + "\r";
    }
    if (collected.empty()) return false;
    TREVAST_MODULE::MsgBoxSub(
        STDFMT_MODULE::StdFmtMsg("The following layers have Layer Codes greater than 9999:\r^1For NTF export to "
                                 "function correctly, these should be changed via the Layer Control. Cancelling "
                                 "export.",
                                 {Variant::from_utf8(names)}),
        kInformation);
    return true;
}

}  // namespace HOOKS_MODULE
