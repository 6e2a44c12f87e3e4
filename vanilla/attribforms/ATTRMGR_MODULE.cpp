#include "vanilla/attribforms/ATTRMGR_MODULE.h"

#include "vanilla/attribforms/FORMMGR_MODULE.h"

namespace ATTRMGR_MODULE {

std::shared_ptr<platform::dao::Database> AttribsDB;
std::string AttribsDBPath;

void InitAttribDatabase() { FORMMGR_MODULE::OpenCustomDatabase(AttribsDB, AttribsDBPath, "ATTRIBS.MDB"); }

bool FG_IsDigit(std::string_view c) { return std::string_view("0123456789").find(c) != std::string_view::npos; }

}  // namespace ATTRMGR_MODULE
