// Compound objects: groups of map features and other compound objects, kept in the document
// database only (CompoundObjects, one row per object; ObjectTree, one row per membership).
// A compound object has a negative id within its area and a feature row like any feature.
// Also the walks that refresh the features below a compound object.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/com/late.h"

#include "vanilla/docdb/DBMGR_MODULE.h"

namespace COMPOUND_MODULE {

// The open CompoundObjects (index PrimaryKey) and ObjectTree (index FeatureUIDIDX) tables.
extern DBMGR_MODULE::RecordsetPtr CompoundObjectsTable;
extern DBMGR_MODULE::RecordsetPtr ObjectTreeTable;
// The child iterators a walk may hold at once.
inline constexpr int IteratorSlots = 10;

// ---- opening and closing ----

// True when ObjectTree could be opened.
bool OpenCompoundTables();
bool OpenObjectTree();
void CloseCompoundTables();
void CloseObjectTree();
// Makes ObjectTree for a document of the older layout, after the user agrees; True when it
// is open at the end.
bool CreateObjectTree();
// Moves the older layout's ParentID links into ObjectTree.
void MigrateCompoundLinks();
// Adds ObjectTree's two key pairs to a configuration database's FeatureReferences, so that a
// renumbered feature's tree rows follow it.
void RegisterObjectTreeReferences(platform::dao::Database& config);

// ---- objects and members ----

// A new compound id for the area (-1, -2, ...); NoID when the area has no Areas row.
std::int32_t AreaGetNextObjectID(std::int32_t areaID);
// A new compound object (the wanted negative id when it is free); NoID on failure.
std::int32_t CompoundCreate(std::int32_t areaID, std::int32_t wanted);
void CompoundAddFeature(std::int32_t objectAreaID, std::int32_t objectID, std::int32_t memberAreaID,
                        std::int32_t memberID);
void RemoveFromObjectTree(std::int32_t areaID, std::int32_t id);
bool FeatureIsCompound(std::int32_t areaID, std::int32_t id);
// True when the member has a parent; otherwise the outputs echo the member.
bool FeatureParent(std::int32_t areaID, std::int32_t id, std::int32_t& parentAreaID, std::int32_t& parentID);
void GetTopLevelFeature(std::int32_t areaID, std::int32_t id, std::int32_t& topAreaID, std::int32_t& topID);

// ---- the children of a compound object ----

// Iterate, Next until False, Stop. The context is a slot number, -1 for none.
void CompoundChildrenIterate(std::int16_t& context, std::int32_t areaID, std::int32_t objectID);
bool CompoundChildrenNext(std::int16_t context, std::int32_t& areaID, std::int32_t& id);
void CompoundChildrenStop(std::int16_t context);
std::int16_t CompoundChildrenCount(std::int32_t areaID, std::int32_t objectID);
// Removes the area's compound objects and every tree row whose member or parent lies in it.
void DeleteAreaCompounds(std::int32_t areaID);

// ---- timestamps and existence ----

// The time of the last change as a day number (a compound object: its newest member's).
double FeatureGetTimestamp(std::int32_t areaID, std::int32_t id);
// A compound object's own time of change, its members left out (what FeatureSetTimeStamp
// writes for it).
double CompoundLastChanged(std::int32_t areaID, std::int32_t id);
void FeatureSetTimeStamp(std::int32_t areaID, std::int32_t id, double time);
// The present time as the timestamp; the row and its compound parents marked modified.
void FeatureTouch(std::int32_t areaID, std::int32_t id);
void MarkObjectChanged(std::int32_t areaID, std::int32_t id);
// True when the area's feature table has a row for the id.
bool FeatureExists(std::int32_t areaID, std::int32_t id);

// ---- refreshing ----

// PropertyChanged to every map feature below the object (the feature itself for one).
void RefreshCompoundChildren(std::int32_t areaID, std::int32_t id, std::int32_t propertySet);
// RefreshFeature for the feature and everything below it.
void RefreshCompoundDescendants(std::int32_t areaID, std::int32_t id, std::int32_t propertySet);

// ---- compound objects in the map view ----

// The class id of a compound object.
inline constexpr std::int32_t CompoundClassID = -1;
// The map feature's ClassID; 0 when the document has no such feature; -1 for a compound object.
std::int32_t FeatureClassID(std::int32_t areaID, std::int32_t id);

// The features below an object, as the last outermost CollectLeafFeatures left them: map
// features only, depth first. The capacity grows by 8 entries at a time (16 bits).
struct LeafEntry {
    std::int32_t AreaID = 0;
    std::int32_t ID = 0;
};
struct LeafList {
    std::int16_t count = 0;
    std::int16_t capacity = 0;
    std::vector<LeafEntry> entries;
    std::int32_t depth = 0;
};
extern LeafList LeafFeatures;
// An outermost call empties the list first; a feature adds itself, a compound object its
// children in the order the child walk gives them.
void CollectLeafFeatures(std::int32_t areaID, std::int32_t id);

// The bounds of a feature, or the union of the features below a compound object that the
// filter takes (omitted: the area id; 0: every area; low 8 bits 0: every area that shares the
// upper 24 bits). False with four zeros when none is found.
bool GetFeatureBounds(std::int32_t areaID, std::int32_t id, double& left, double& bottom, double& width,
                      double& height, std::optional<std::int32_t> areaFilter = std::nullopt);
// Blinks every feature below the object (the feature itself for one) in the view, one after
// another, `count` passes; each call to the view's BlinkFeature blinks once.
void BlinkFeature(const platform::com::Late& view, std::int32_t areaID, std::int32_t id, std::int32_t delay,
                  std::int16_t count);
// A compound object of the current area holding the selected features that belong to no
// compound object yet; the caller's reference is released. Nothing is made when every one
// has a parent; when the object cannot be made, no member is added and the error is raised.
void CreateCompoundFromSelection(platform::com::Late& selection);

}  // namespace COMPOUND_MODULE
