#include "vanilla/themes/LAYERGROUPS_MODULE.h"

#include <string>

#include "vanilla/docdb/DBMGR_MODULE.h"

namespace LAYERGROUPS_MODULE {

namespace {

// Every row of the configuration database's table appended to the document database's.
void CopyFromConfig(const char* table) {
    using namespace DBMGR_MODULE;
    std::string path = ConfigPath;
    // Inside a quoted literal a quote is doubled.
    for (std::size_t at = path.find('\''); at != std::string::npos; at = path.find('\'', at + 2)) path.insert(at, "'");
    auto& db = LocalPath.empty() ? TrevastDB : WorkDB;
    db->execute(std::string("INSERT INTO ") + table + " SELECT * FROM " + table + " IN '" + path + "'");
}

}  // namespace

void CopyLayerGroupsTable() { CopyFromConfig("LayerGroups"); }
void CopyLayerGroupMembersTable() { CopyFromConfig("LayerGroupMembers"); }

}  // namespace LAYERGROUPS_MODULE
