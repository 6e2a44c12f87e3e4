#include "vanilla/docdb/LAYERS_MODULE.h"
// Bodies to come: until then each does nothing.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace LAYERS_MODULE {

std::int16_t NextDefaultCode{};
std::int16_t DefaultLayerNumber{};
void AddDefaultLayerRow(platform::dao::Recordset& layers) {}
void CheckNewLayerID() {}
void AddToLayersTable(std::string& definition) {}
std::int32_t CreateLayer() { return 0; }
void RenameLayer(std::int32_t& layerID, const std::string& newName) {}
void RenameLayerGroup(std::int32_t& groupID, const std::string& newName) {}
bool CodeInUse(std::int16_t code) { return false; }
std::string QuoteSQL(const std::string& text) { return {}; }
std::int32_t GetLayerByName(const std::string& name) { return 0; }
std::int32_t GetLayerCode(std::int32_t layerID) { return 0; }
std::string GetLayerName(std::int32_t layerID) { return {}; }
std::int16_t LayerIsLocked(std::int32_t& layerID) { return 0; }
bool LayerIsHitable(std::int32_t& layerID) { return false; }
void InitLayersTable() {}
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
void FindSystemLayers() {}
std::int32_t GetCurrentLayer() { return 0; }
void SetDefaultLayer(std::int32_t& layerID) {}
void OverrideDefaultLayer(std::int32_t& layerID) {}
void RestoreDefaultLayer() {}
void NextUnlockedLayer() {}
void RefreshLayers() {}

}  // namespace LAYERS_MODULE
