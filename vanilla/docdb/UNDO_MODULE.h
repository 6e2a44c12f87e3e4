// The row journal: every row the program adds, edits or deletes while a map operation is
// open goes through these three in place of the plain recordset calls, so that undoing the
// operation reverses the database with it. So far only the row change itself is made (no
// journal entry is written yet).
#pragma once

#include "platform/dao/dao.h"

namespace UNDO_MODULE {

// Stores the row the caller added (add_new, fields set) and makes it the current row.
void AddNewRecordUpdate(platform::dao::Database& db, platform::dao::Recordset& table);
// Puts the current row into edit mode; the caller sets fields and stores the row.
void EditRecord(platform::dao::Database& db, platform::dao::Recordset& table);
// Deletes the current row.
void DeleteRecord(platform::dao::Database& db, platform::dao::Recordset& table);

}  // namespace UNDO_MODULE
