// The link between features imported from design files and their external attribute
// database. So far the database handle, which the document's set-up does not open yet.
#pragma once

#include <memory>

#include "platform/dao/dao.h"

namespace DGNINFO_MODULE {

// The external attribute database; unset while it is not open.
extern std::shared_ptr<platform::dao::Database> ExtAttrDB;

}  // namespace DGNINFO_MODULE
