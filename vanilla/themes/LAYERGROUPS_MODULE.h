// Layer groups: the copies of the configuration database's LayerGroups and
// LayerGroupMembers into a new document's database.
#pragma once

namespace LAYERGROUPS_MODULE {

void CopyLayerGroupsTable();
void CopyLayerGroupMembersTable();

}  // namespace LAYERGROUPS_MODULE
