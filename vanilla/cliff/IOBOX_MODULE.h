// The IO box tables: ExportList and RequestList of TREVAST.MDB and ConfigParameters of
// CONFIG.MDB, open while the document tables are; the import and export filter lists the
// file dialogs offer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/dao.h"

namespace IOBOX_MODULE {

extern std::shared_ptr<platform::dao::Recordset> ExportListTable;
extern std::shared_ptr<platform::dao::Recordset> RequestListTable;
extern std::shared_ptr<platform::dao::Recordset> ConfigParametersTable;

// Opens the three tables when not open, each database too when it is not ("Fatal: Unable
// to open database " and the path when it cannot).
void OpenIOBoxTables();
void CloseIOBoxTables();

// The IO box settings, the texts of ConfigParameters' first row: this installation's id
// towards the host system, the host's control (held twice, the second the current one), input
// and output folders, the IO box, lock, import and export folders and the IO box's log file.
extern std::string UnitID;
extern std::string HostControl_Path;
extern std::string CurrentHostControl_Path;
extern std::string HostIn_Path;
extern std::string HostOut_Path;
extern std::string IOBox_Path;
extern std::string Lock_Path;
extern std::string Import_Path;
extern std::string Export_Path;
extern std::string IOBox_Log;
// Reads the settings from ConfigParameters' first row, opening the IO box tables when they are
// not open. An empty table raises 3021 and a Null value 94, the settings then as they were.
void LoadIOBoxPaths();

// The entries of an IO box list (ExportListTable, RequestListTable), each its name, a blank
// and its status, in the order of the names; none while the list is not open.
std::vector<std::string> ListEntries(const std::shared_ptr<platform::dao::Recordset>& table);

// The file dialogs' filter lists: description and patterns pairs, "|" between every part
// ("CLIFF files (*.CLI)|*.CLI|..."); empty while nothing is registered.
extern std::string ImportFilterList;
extern std::string ExportFilterList;
// The import dialog's first filter: a 1-based pair position of ImportFilterList; 1 at start.
extern std::int16_t DefaultImportFilterIndex;

// Adds a pair (the text the dialog shows, the patterns it filters by) at the list's end, or to
// the end of both lists; a list that has those patterns already (whatever their case) stays
// as it is.
void RegisterImportFilter(std::string_view description, std::string_view patterns);
void RegisterExportFilter(std::string_view description, std::string_view patterns);
void RegisterImpExpFilter(std::string_view description, std::string_view patterns);
// The first import pair whose patterns are "*." and the extension (whatever its case) becomes
// the default, and the import dialog's filter; with none, or an empty extension, both stay.
void SetDefaultImportFilter(std::string_view extension);
// The same for the export list: the pair becomes the export dialog's filter
// (EXPORT_MODULE::ExportFilterIndex).
void SetDefaultExportFilter(std::string_view extension);

}  // namespace IOBOX_MODULE
