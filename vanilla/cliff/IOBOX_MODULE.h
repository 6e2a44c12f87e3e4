// The IO box tables: ExportList and RequestList of TREVAST.MDB and ConfigParameters of
// CONFIG.MDB, open while the document tables are; the import and export filter lists the
// file dialogs offer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dao/dao.h"

namespace IOBOX_MODULE {

extern std::shared_ptr<platform::dao::Recordset> ExportListTable;
extern std::shared_ptr<platform::dao::Recordset> RequestListTable;
extern std::shared_ptr<platform::dao::Recordset> ConfigParametersTable;

// Opens the three tables when not open, each database too when it is not ("Fatal: Unable
// to open database " and the path when it cannot).
void OpenIOBoxTables();
void CloseIOBoxTables();

// The file dialogs' filter lists: description and patterns pairs, "|" between every part
// ("CLIFF files (*.CLI)|*.CLI|..."); empty while nothing is registered.
extern std::string ImportFilterList;
extern std::string ExportFilterList;
// The import dialog's first filter: a 1-based pair position of ImportFilterList; 1 at start.
extern std::int16_t DefaultImportFilterIndex;

// Adds a pair (the text the dialog shows, the patterns it filters by) at the list's end.
void RegisterImportFilter(std::string_view description, std::string_view patterns);
void RegisterExportFilter(std::string_view description, std::string_view patterns);
// The first import pair whose patterns are "*." and the extension (whatever its case) becomes
// the default; with none, or an empty extension, the default stays.
void SetDefaultImportFilter(std::string_view extension);

}  // namespace IOBOX_MODULE
