#include "vanilla/docdb/AREAS_MODULE.h"
// Bodies to come.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "platform/vb/error.h"

namespace AREAS_MODULE {

DBMGR_MODULE::RecordsetPtr OpenAreaTableRs{};
std::int32_t OpenAreaID{};
std::int32_t CurrentAreaID{};
std::string CurrentAreaName{};
std::string AreaTableName(std::int32_t areaID) { platform::vb::raise(5); }
void OpenAreaTable(std::int32_t& areaID) { platform::vb::raise(5); }
bool CreateAreaOK(const std::string& name, std::int32_t areaID) { platform::vb::raise(5); }
void AddAreaRecord(std::string& name, std::int32_t& areaID) { platform::vb::raise(5); }
void DeleteAreaRecords(std::int32_t areaID) { platform::vb::raise(5); }
std::int32_t GetAreaByName(const std::string& name, std::int16_t& loaded) { platform::vb::raise(5); }
bool AreaNameExists(const std::string& name) { platform::vb::raise(5); }
std::string GetAreaName(std::int32_t areaID) { platform::vb::raise(5); }
bool AreaIsReadOnly(std::int32_t areaID) { platform::vb::raise(5); }
bool AreaChangedSinceExport(std::int32_t areaID) { platform::vb::raise(5); }
void UpdateAreaExported(std::int32_t areaID) { platform::vb::raise(5); }
std::int32_t GetCurrentArea() { platform::vb::raise(5); }
std::int32_t SetCurrentArea(std::int32_t areaID) { platform::vb::raise(5); }
void LoadAreaList(platform::forms::Object& list, std::uint8_t flags) { platform::vb::raise(5); }
std::int32_t NextSelectedArea(std::int32_t after) { platform::vb::raise(5); }
bool LayerHasNoFeatures(std::int32_t layerID) { platform::vb::raise(5); }

}  // namespace AREAS_MODULE
