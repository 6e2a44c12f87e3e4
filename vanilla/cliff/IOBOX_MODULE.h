// The IO box tables: ExportList and RequestList of TREVAST.MDB and ConfigParameters of
// CONFIG.MDB, open while the document tables are.
#pragma once

#include <memory>

#include "platform/dao/dao.h"

namespace IOBOX_MODULE {

extern std::shared_ptr<platform::dao::Recordset> ExportListTable;
extern std::shared_ptr<platform::dao::Recordset> RequestListTable;
extern std::shared_ptr<platform::dao::Recordset> ConfigParametersTable;

// Opens the three tables when not open, each database too when it is not ("Fatal: Unable
// to open database " and the path when it cannot).
void OpenIOBoxTables();
void CloseIOBoxTables();

}  // namespace IOBOX_MODULE
