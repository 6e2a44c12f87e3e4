// Attribute records and tables: the document's attribute database (ATTRIBS.MDB) in the
// document database folder, unset for a document without one. FORMMGR_MODULE's
// CloseCustomDatabases closes it with the forms database.
#pragma once

#include <memory>

#include "platform/dao/dao.h"

namespace ATTRMGR_MODULE {

extern std::shared_ptr<platform::dao::Database> AttribsDB;

// Opens the attribute database when the file is there (shared, writable).
void InitAttribDatabase();

}  // namespace ATTRMGR_MODULE
