// Attribute records and tables: the document's attribute database (ATTRIBS.MDB) in the
// document database folder, unset for a document without one. FORMMGR_MODULE's
// CloseCustomDatabases closes it with the forms database.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dao/dao.h"

namespace ATTRMGR_MODULE {

extern std::shared_ptr<platform::dao::Database> AttribsDB;
// Its path in the document database folder, set by InitAttribDatabase.
extern std::string AttribsDBPath;

// Sets the path and opens the attribute database when the file is there (shared; read-only
// while the document's databases are).
void InitAttribDatabase();

// Whether the text occurs in "0123456789" (so the empty text counts).
bool FG_IsDigit(std::string_view c);

}  // namespace ATTRMGR_MODULE
