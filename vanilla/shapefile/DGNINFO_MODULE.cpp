#include "vanilla/shapefile/DGNINFO_MODULE.h"

namespace DGNINFO_MODULE {

std::shared_ptr<platform::dao::Database> ExtAttrDB;

}  // namespace DGNINFO_MODULE
