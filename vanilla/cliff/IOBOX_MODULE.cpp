/*
 * Holds three recordsets open over two databases, copies one configuration row into global
 * settings, and keeps the filter lists of the file dialogs. Opening borrows a database handle of
 * the document tables when that is open and otherwise opens one held here; closing ends the
 * recordsets first, then only the handles held here. Loading the settings opens the tables on
 * demand. The filter lists are plain strings searched by pair position, so a filter must be
 * registered before it can become a default.
 */
#include "vanilla/cliff/IOBOX_MODULE.h"

#include <string>

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/EXPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace IOBOX_MODULE {

std::shared_ptr<platform::dao::Recordset> ExportListTable;
std::shared_ptr<platform::dao::Recordset> RequestListTable;
std::shared_ptr<platform::dao::Recordset> ConfigParametersTable;
std::string ImportFilterList;
std::string ExportFilterList;
std::int16_t DefaultImportFilterIndex = 1;

namespace {

// Handles of our own on a database the document tables have not opened.
std::shared_ptr<platform::dao::Database> ownTrevast, ownConfig;

// The shared handle wins while it is open. The own one is opened once and reused until
// CloseIOBoxTables. The dereference at the end relies on Raise leaving by exception, as own is
// still null when the open failed.
platform::dao::Database& Opened(const std::shared_ptr<platform::dao::Database>& shared,
                                std::shared_ptr<platform::dao::Database>& own, const std::string& path) {
    if (shared && shared->is_open()) return *shared;
    if (!own) {
        try {
            own = platform::dao::Engine::instance().open(path);
        } catch (const platform::vb::VbError&) {
            platform::vb::Err().Raise(3024, "IOBOX", "Fatal: Unable to open database " + path);
        }
    }
    return *own;
}

// A table that is already set is kept, so OpenIOBoxTables can be called repeatedly.
void Open(std::shared_ptr<platform::dao::Recordset>& table, platform::dao::Database& db, const char* name) {
    if (!table) table = db.open_recordset(name);
}

// Also takes a recordset that is null or already closed. The reset lets the next Open fetch it
// anew.
void Close(std::shared_ptr<platform::dao::Recordset>& table) {
    if (table && table->is_open()) table->close();
    table.reset();
}

}  // namespace

void OpenIOBoxTables() {
    using namespace DBMGR_MODULE;
    platform::dao::Database& trevast = Opened(TrevastDB, ownTrevast, TrevastPath);
    Open(ExportListTable, trevast, "ExportList");
    Open(RequestListTable, trevast, "RequestList");
    Open(ConfigParametersTable, Opened(ConfigDB, ownConfig, ConfigPath), "ConfigParameters");
}

std::string UnitID, HostControl_Path, CurrentHostControl_Path, HostIn_Path, HostOut_Path, IOBox_Path, Lock_Path,
    Import_Path, Export_Path, IOBox_Log;

void LoadIOBoxPaths() {
    if (!ConfigParametersTable) OpenIOBoxTables();
    platform::dao::Recordset& table = *ConfigParametersTable;
    table.move_first();
    if (table.eof()) platform::vb::Err().Raise(3021, "IOBOX", "No current record.");
    // All read before any is kept, so a row that fails leaves the settings whole.
    const auto text = [&](const char* field) { return platform::vb::CStr(table[field].value()); };
    std::string values[] = {text("UnitID"),     text("HostControl_Path"), text("HostIn_Path"),
                            text("HostOut_Path"), text("IOBox_Path"),     text("Lock_Path"),
                            text("Import_Path"),  text("Export_Path"),    text("IOBox_Log")};
    UnitID = std::move(values[0]);
    // Copied, not moved, because the next line needs the same value for the current path.
    HostControl_Path = values[1];
    CurrentHostControl_Path = std::move(values[1]);
    HostIn_Path = std::move(values[2]);
    HostOut_Path = std::move(values[3]);
    IOBox_Path = std::move(values[4]);
    Lock_Path = std::move(values[5]);
    Import_Path = std::move(values[6]);
    Export_Path = std::move(values[7]);
    IOBox_Log = std::move(values[8]);
}

std::vector<std::string> ListEntries(const std::shared_ptr<platform::dao::Recordset>& table) {
    std::vector<std::string> entries;
    if (!table || !table->is_open()) return entries;
    // The index gives the order by name. The walk uses the caller's own recordset, so afterwards
    // its index is changed and its position is past the last row.
    table->set_index("NameIDX");
    if (table->record_count() == 0) return entries;
    for (table->move_first(); !table->eof(); table->move_next())
        entries.push_back(VALUE_MODULE::ChangeNul((*table)["Name"].value()) + " " +
                          VALUE_MODULE::ChangeNul((*table)["Status"].value()));
    return entries;
}

void CloseIOBoxTables() {
    Close(ExportListTable);
    Close(RequestListTable);
    Close(ConfigParametersTable);
    // Databases borrowed from the document tables are not closed here; their owner may still be
    // using them.
    for (auto* own : {&ownTrevast, &ownConfig}) {
        if (*own) (*own)->close();
        own->reset();
    }
}

namespace {

namespace vb = platform::vb;

// The 1-based position of the first pair whose patterns (its second part) are these, whatever
// their case: the file dialogs match patterns so, "*.dxf" and "*.DXF" are one entry. 0: none.
std::int16_t PairOf(std::string_view list, std::string_view patterns) {
    if (list.empty()) return 0;
    const std::string wanted = vb::UCase(patterns);
    // Parts alternate, description then patterns.
    std::int32_t part = 0;
    for (std::size_t start = 0;; ++part) {
        const std::size_t bar = list.find('|', start);
        // For the last part bar is npos; substr then cuts at the end of the list, so that part is
        // still compared before the search gives up.
        if (part % 2 == 1 && vb::UCase(list.substr(start, bar - start)) == wanted)
            return static_cast<std::int16_t>(part / 2 + 1);
        if (bar == std::string_view::npos) return 0;
        start = bar + 1;
    }
}

void AddFilter(std::string& list, std::string_view description, std::string_view patterns) {
    if (PairOf(list, patterns) != 0) return;
    if (!list.empty()) list += '|';
    list.append(description).append("|").append(patterns);
}

// The first pair whose patterns are exactly "*." and the extension; 0 for none or an empty
// extension.
std::int16_t PairOfExtension(std::string_view list, std::string_view extension) {
    // The whole pattern text is compared: "dxf" finds "*.dxf" but not a pair registered as
    // "*.dxf;*.dwg".
    return extension.empty() ? std::int16_t{0} : PairOf(list, "*." + std::string(extension));
}

}  // namespace

void RegisterImportFilter(std::string_view description, std::string_view patterns) {
    AddFilter(ImportFilterList, description, patterns);
}

void RegisterExportFilter(std::string_view description, std::string_view patterns) {
    AddFilter(ExportFilterList, description, patterns);
}

void RegisterImpExpFilter(std::string_view description, std::string_view patterns) {
    // Each list checks for duplicates by itself, so the pair may be added to one and skipped in
    // the other, and its positions may differ.
    RegisterImportFilter(description, patterns);
    RegisterExportFilter(description, patterns);
}

void SetDefaultImportFilter(std::string_view extension) {
    const std::int16_t pair = PairOfExtension(ImportFilterList, extension);
    if (pair == 0) return;
    DefaultImportFilterIndex = pair;
    // The dialog's current filter moves together with the default, so the two agree after a
    // successful call.
    TREVAST_MODULE::IDFilterIndex = DefaultImportFilterIndex;
}

void SetDefaultExportFilter(std::string_view extension) {
    const std::int16_t pair = PairOfExtension(ExportFilterList, extension);
    if (pair != 0) EXPORT_MODULE::ExportFilterIndex = pair;
}

}  // namespace IOBOX_MODULE
