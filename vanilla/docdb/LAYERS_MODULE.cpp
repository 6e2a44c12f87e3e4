#include "vanilla/docdb/LAYERS_MODULE.h"
// Bodies to come.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "platform/vb/error.h"

namespace LAYERS_MODULE {

std::int16_t NextDefaultCode{};
std::int16_t DefaultLayerNumber{};
void AddDefaultLayerRow(platform::dao::Recordset& layers) { platform::vb::raise(5); }
void CheckNewLayerID() { platform::vb::raise(5); }
void AddToLayersTable(std::string& definition) { platform::vb::raise(5); }
std::int32_t CreateLayer() { platform::vb::raise(5); }
void RenameLayer(std::int32_t& layerID, const std::string& newName) { platform::vb::raise(5); }
void RenameLayerGroup(std::int32_t& groupID, const std::string& newName) { platform::vb::raise(5); }
bool CodeInUse(std::int16_t code) { platform::vb::raise(5); }
std::string QuoteSQL(const std::string& text) { platform::vb::raise(5); }
std::int32_t GetLayerByName(const std::string& name) { platform::vb::raise(5); }
std::int32_t GetLayerCode(std::int32_t layerID) { platform::vb::raise(5); }
std::string GetLayerName(std::int32_t layerID) { platform::vb::raise(5); }
std::int16_t LayerIsLocked(std::int32_t& layerID) { platform::vb::raise(5); }
bool LayerIsHitable(std::int32_t& layerID) { platform::vb::raise(5); }
void InitLayersTable() { platform::vb::raise(5); }
std::int32_t CurrentLayerID{};
std::int32_t ConstructionsLayerID{};
std::int32_t DeletionsLayerID{};
std::int32_t StationsLayerID{};
std::int32_t BackSightsLayerID{};
std::int32_t RastersLayerID{};
std::int32_t AnnotationsLayerID{};
std::int32_t CameraImageLayerID{};
std::int32_t ReferenceLinesLayerID{};
std::int32_t LasersLayerID{};
std::int32_t OverrideStack[OverrideSlots]{};
std::int16_t OverrideDepth{};
void FindSystemLayers() { platform::vb::raise(5); }
std::int32_t GetCurrentLayer() { platform::vb::raise(5); }
void SetDefaultLayer(std::int32_t& layerID) { platform::vb::raise(5); }
void OverrideDefaultLayer(std::int32_t& layerID) { platform::vb::raise(5); }
void RestoreDefaultLayer() { platform::vb::raise(5); }
void NextUnlockedLayer() { platform::vb::raise(5); }
void RefreshLayers() { platform::vb::raise(5); }

}  // namespace LAYERS_MODULE
