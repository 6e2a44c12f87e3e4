// The Layers table of the document database as the program reads and writes it (default
// rows, layer definitions from imports, renames, look-ups, a new document's layer tables),
// the system layers and the current layer with its override stack, and the broadcast that
// tells every form the layers changed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/dao.h"

namespace LAYERS_MODULE {

// ---- the Layers table ----

// Program-lifetime counters of the default rows: the next code and the number in the next
// name (both re-initialised from the table's row count while the code is 0).
extern std::int16_t NextDefaultCode;
extern std::int16_t DefaultLayerNumber;

// Starts a new row on the recordset with the defaults of a new layer; not stored.
void AddDefaultLayerRow(platform::dao::Recordset& layers);
// Warns when the id of the row stored last is 65535 or more.
void CheckNewLayerID();
// Adds a layer definition (tokens "name=value,type" separated by the character of code 1)
// as a new row or merges it into the row of its code, then makes its reference property.
void AddToLayersTable(std::string& definition);
// Stores a new default layer, broadcasts RefreshLayers and returns its id.
std::int32_t CreateLayer();
// Renames through the undo journal and in every layer scheme; broadcasts RefreshLayers.
void RenameLayer(std::int32_t& layerID, const std::string& newName);
void RenameLayerGroup(std::int32_t& groupID, const std::string& newName);
bool CodeInUse(std::int16_t code);
// Every single quote doubled.
std::string QuoteSQL(const std::string& text);
// 0, 0, "" or False when there is no such layer.
std::int32_t GetLayerByName(const std::string& name);
std::int32_t GetLayerCode(std::int32_t layerID);
std::string GetLayerName(std::int32_t layerID);
std::int16_t LayerIsLocked(std::int32_t& layerID);
bool LayerIsHitable(std::int32_t& layerID);
// A new document's layer tables (in one transaction, rolled back on a failure), then the
// Constructions layer made the default layer.
void InitLayersTable();

// ---- system layers and the current layer ----

extern std::int32_t CurrentLayerID;
extern std::int32_t ConstructionsLayerID;
extern std::int32_t DeletionsLayerID;
extern std::int32_t StationsLayerID;
extern std::int32_t BackSightsLayerID;
extern std::int32_t RastersLayerID;
extern std::int32_t AnnotationsLayerID;
extern std::int32_t CameraImageLayerID;
extern std::int32_t ReferenceLinesLayerID;
extern std::int32_t LasersLayerID;

// The stack of overridden current layers: 21 slots.
inline constexpr int OverrideSlots = 21;
extern std::int32_t OverrideStack[OverrideSlots];
extern std::int16_t OverrideDepth;

// Looks the system layers up by name; the current layer becomes Constructions.
void FindSystemLayers();
std::int32_t GetCurrentLayer();
// Makes the layer current and broadcasts NewCurrentLayer, unless it is the Deletions layer
// or current already.
void SetDefaultLayer(std::int32_t& layerID);
// Pushes the current layer and makes the given one current; no broadcast.
void OverrideDefaultLayer(std::int32_t& layerID);
// Pops the last pushed layer back; nothing on an empty stack.
void RestoreDefaultLayer();
// When the current layer is locked: Constructions or the next usable layer becomes current.
void NextUnlockedLayer();

// ---- lists ----

// Broadcasts RefreshLayers to every form and extension.
void RefreshLayers();

}  // namespace LAYERS_MODULE
