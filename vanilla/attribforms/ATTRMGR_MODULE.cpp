#include "vanilla/attribforms/ATTRMGR_MODULE.h"

#include "vanilla/attribforms/FORMMGR_MODULE.h"

namespace ATTRMGR_MODULE {

std::shared_ptr<platform::dao::Database> AttribsDB;

void InitAttribDatabase() { FORMMGR_MODULE::OpenCustomDatabase(AttribsDB, "ATTRIBS.MDB"); }

}  // namespace ATTRMGR_MODULE
