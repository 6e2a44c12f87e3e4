#include "vanilla/docdb/AREAS_MODULE.h"
// Bodies to come: until then each does nothing.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace AREAS_MODULE {

DBMGR_MODULE::RecordsetPtr OpenAreaTableRs{};
std::int32_t OpenAreaID{};
std::int32_t CurrentAreaID{};
std::string CurrentAreaName{};
std::string AreaTableName(std::int32_t areaID) { return {}; }
void OpenAreaTable(std::int32_t& areaID) {}
bool CreateAreaOK(const std::string& name, std::int32_t areaID) { return false; }
void AddAreaRecord(std::string& name, std::int32_t& areaID) {}
void DeleteAreaRecords(std::int32_t areaID) {}
std::int32_t GetAreaByName(const std::string& name, std::int16_t& loaded) { return 0; }
bool AreaNameExists(const std::string& name) { return false; }
std::string GetAreaName(std::int32_t areaID) { return {}; }
bool AreaIsReadOnly(std::int32_t areaID) { return false; }
bool AreaChangedSinceExport(std::int32_t areaID) { return false; }
void UpdateAreaExported(std::int32_t areaID) {}
std::int32_t GetCurrentArea() { return 0; }
std::int32_t SetCurrentArea(std::int32_t areaID) { return 0; }
void LoadAreaList(platform::forms::Object& list, std::uint8_t flags) {}
std::int32_t NextSelectedArea(std::int32_t after) { return 0; }
bool LayerHasNoFeatures(std::int32_t layerID) { return false; }

}  // namespace AREAS_MODULE
