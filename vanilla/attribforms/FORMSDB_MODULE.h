// The document's forms database (FORMS.MDB) and attribute database (ATTRIBS.MDB), in the
// document database folder. A document without them has them unset.
#pragma once

#include <memory>

#include "platform/dao/dao.h"

namespace FORMSDB_MODULE {

extern std::shared_ptr<platform::dao::Database> FormsDB;
extern std::shared_ptr<platform::dao::Database> AttribsDB;

// Each opens its database when the file is there (shared, writable).
void InitFormsDatabase();
void InitAttribDatabase();
// Closes both.
void CloseCustomDatabases();

}  // namespace FORMSDB_MODULE
