#include "vanilla/docdb/COMPOUND_MODULE.h"

namespace COMPOUND_MODULE {

bool OpenCompoundTables() { return true; }

void CloseCompoundTables() {}

}  // namespace COMPOUND_MODULE
