#include "vanilla/docdb/UNDO_MODULE.h"

namespace UNDO_MODULE {

void AddNewRecordUpdate(platform::dao::Database&, platform::dao::Recordset& table) {
    table.update();
    table.go_to(table.last_modified());
}

void EditRecord(platform::dao::Database&, platform::dao::Recordset& table) { table.edit(); }

void DeleteRecord(platform::dao::Database&, platform::dao::Recordset& table) { table.remove(); }

}  // namespace UNDO_MODULE
