// The document's forms database (FORMS.MDB) and attribute database (ATTRIBS.MDB), in the
// document database folder. A document without them has them unset.
#pragma once

#include <memory>
#include <string>

#include "platform/dao/dao.h"

namespace FORMSDB_MODULE {

extern std::shared_ptr<platform::dao::Database> FormsDB;
extern std::shared_ptr<platform::dao::Database> AttribsDB;

// Each opens its database when the file is there (shared, writable).
void InitFormsDatabase();
void InitAttribDatabase();
// Closes both.
void CloseCustomDatabases();

// The form configured for the features of the layer (PerLayer, the name read with each "_" as
// a blank); "" when there is none or no forms database is open.
std::string GetFormNameForLayer(const std::string& layerName);

}  // namespace FORMSDB_MODULE
