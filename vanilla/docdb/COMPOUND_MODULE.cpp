#include "vanilla/docdb/COMPOUND_MODULE.h"

namespace COMPOUND_MODULE {

using DBMGR_MODULE::NoID;

DBMGR_MODULE::RecordsetPtr CompoundObjectsTable;
DBMGR_MODULE::RecordsetPtr ObjectTreeTable;

bool OpenCompoundTables() { return true; }
bool OpenObjectTree() { return true; }
void CloseCompoundTables() {}
void CloseObjectTree() {}
bool CreateObjectTree() { return false; }
void MigrateCompoundLinks() {}

std::int32_t AreaGetNextObjectID(std::int32_t) { return NoID; }
std::int32_t CompoundCreate(std::int32_t, std::int32_t) { return NoID; }
void CompoundAddFeature(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void RemoveFromObjectTree(std::int32_t, std::int32_t) {}
bool FeatureIsCompound(std::int32_t, std::int32_t id) { return id < 0; }
bool FeatureParent(std::int32_t areaID, std::int32_t id, std::int32_t& parentAreaID, std::int32_t& parentID) {
    parentAreaID = areaID;
    parentID = id;
    return false;
}
void GetTopLevelFeature(std::int32_t areaID, std::int32_t id, std::int32_t& topAreaID, std::int32_t& topID) {
    topAreaID = areaID;
    topID = id;
}

void CompoundChildrenIterate(std::int16_t& context, std::int32_t, std::int32_t) { context = -1; }
bool CompoundChildrenNext(std::int16_t, std::int32_t& areaID, std::int32_t& id) {
    areaID = id = NoID;
    return false;
}
void CompoundChildrenStop(std::int16_t) {}
std::int16_t CompoundChildrenCount(std::int32_t, std::int32_t) { return 0; }
void DeleteAreaCompounds(std::int32_t) {}

double FeatureGetTimestamp(std::int32_t, std::int32_t) { return 0; }
void FeatureSetTimeStamp(std::int32_t, std::int32_t, double) {}
void FeatureTouch(std::int32_t, std::int32_t) {}
void MarkObjectChanged(std::int32_t, std::int32_t) {}
bool FeatureExists(std::int32_t, std::int32_t) { return false; }

void RefreshCompoundChildren(std::int32_t, std::int32_t, std::int32_t) {}
void RefreshCompoundDescendants(std::int32_t, std::int32_t, std::int32_t) {}

}  // namespace COMPOUND_MODULE
