#include "vanilla/attribforms/ATTRMGR_MODULE.h"

#include "vanilla/attribforms/FORMMGR_MODULE.h"

namespace ATTRMGR_MODULE {

std::shared_ptr<platform::dao::Database> AttribsDB;
std::string AttribsDBPath;

void InitAttribDatabase() { FORMMGR_MODULE::OpenCustomDatabase(AttribsDB, AttribsDBPath, "ATTRIBS.MDB"); }

}  // namespace ATTRMGR_MODULE
