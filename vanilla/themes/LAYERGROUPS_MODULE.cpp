/*
 * Appends the rows of both layer group tables from the database at ConfigPath, one AppendRowsFrom
 * call per table.
 */
#include "vanilla/themes/LAYERGROUPS_MODULE.h"

#include "vanilla/docdb/DBMGR_MODULE.h"

namespace LAYERGROUPS_MODULE {

void CopyLayerGroupsTable() { DBMGR_MODULE::AppendRowsFrom("LayerGroups", DBMGR_MODULE::ConfigPath); }

void CopyLayerGroupMembersTable() { DBMGR_MODULE::AppendRowsFrom("LayerGroupMembers", DBMGR_MODULE::ConfigPath); }

}  // namespace LAYERGROUPS_MODULE
