// The document's areas in the Areas table of TREVAST.MDB and one feature table per area
// ("Area0x" and the id in eight hex digits): the open area table the feature rows work on,
// the rows added and removed as the engine reports areas, the check of a new area's name,
// the current area and the questions about areas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vanilla/docdb/DBMGR_MODULE.h"

namespace platform::forms {
class Object;
}

namespace AREAS_MODULE {

// The open area table (index FeatureIDIDX) and its area; NoID when none was opened.
extern DBMGR_MODULE::RecordsetPtr OpenAreaTableRs;
extern std::int32_t OpenAreaID;
// The current area and its name.
extern std::int32_t CurrentAreaID;
extern std::string CurrentAreaName;

// The database that holds the area's feature table: area 1's lies in the working database,
// every other area's in TREVAST.MDB.
platform::dao::Database& AreaTableDatabase(std::int32_t areaID);
// A loaded area as the passes over every loaded area walk them.
struct LoadedArea {
    std::int32_t id;
    bool readOnly;  // a Null ReadOnly counts as writable
    std::string name;
};
// The Areas rows whose loaded is True, in table order, read through a dynaset so that rows
// written inside an open transaction are seen.
std::vector<LoadedArea> LoadedAreas();

// "Area0x" and the id's 32-bit two's complement in eight upper-case hex digits.
std::string AreaTableName(std::int32_t areaID);
// Makes the area's table the open area table; on a failure says so and opens area 1's
// table in its place, then raises the error.
void OpenAreaTable(std::int32_t& areaID);
// Whether a new area of that name may be created (asks when the name is taken).
bool CreateAreaOK(const std::string& name, std::int32_t areaID);
// Adds the Areas row, the area's change colour and its feature table; sets the id to 0 when
// the set-up fails.
void AddAreaRecord(std::string& name, std::int32_t& areaID);
// Removes a loaded area's row, its feature table, its references and its PerFeature rows.
void DeleteAreaRecords(std::int32_t areaID);
// The id of the first row of that name (NoID when none); `loaded` gets its loaded flag.
std::int32_t GetAreaByName(const std::string& name, std::int16_t& loaded);
bool AreaNameExists(const std::string& name);
// The name of a loaded area, "Unknown" otherwise.
std::string GetAreaName(std::int32_t areaID);
bool AreaIsReadOnly(std::int32_t areaID);
bool AreaChangedSinceExport(std::int32_t areaID);
void UpdateAreaExported(std::int32_t areaID);
std::int32_t GetCurrentArea();
// Returns the previous current area.
std::int32_t SetCurrentArea(std::int32_t areaID);
// Flags: 1 skips read-only areas, 2 skips area 1, 4 marks each name read-only or not.
inline constexpr std::uint8_t AreaListNoReadOnly = 1;
inline constexpr std::uint8_t AreaListNoDefault = 2;
inline constexpr std::uint8_t AreaListMarked = 4;
// Adds the loaded areas the document has to a list control (reached by member name:
// AddItem, NewIndex, ItemData).
void LoadAreaList(platform::forms::Object& list, std::uint8_t flags);
// The next selected area after `after` (NoID: from the first); NoID at the end.
std::int32_t NextSelectedArea(std::int32_t after);
// True when no loaded area's table has a row on the layer.
bool LayerHasNoFeatures(std::int32_t layerID);

}  // namespace AREAS_MODULE
