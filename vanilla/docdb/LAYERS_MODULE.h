// The Layers table of the document database as the program reads and writes it (default
// rows, layer definitions from imports, renames, look-ups, a new document's layer tables),
// the system layers and the current layer with its override stack, and the broadcast that
// tells every form the layers changed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/dao/dao.h"

namespace platform::forms {
class Object;
}

namespace LAYERS_MODULE {

// ---- the Layers table ----

// The database that holds the Layers table: the working database in read-only mode, else
// the document database.
platform::dao::Database& LayersDatabase();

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
// The id of the layer of that name; a missing one is made first (a new layer's defaults).
std::int32_t GetOrCreateLayer(const std::string& name);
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
// The sketches' layer: no look-up finds it, so it stays 0 (no layer).
extern std::int32_t SketchesLayerID;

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

// Description options: a line sample in front of the name; the text begins with code 1.
inline constexpr std::int16_t LayerDescSample = 1;
inline constexpr std::int16_t LayerDescLeadingMark = 2;

// The overflow warning has been shown in this run.
extern bool OverflowWarned;

// Fills a list or combo control (reached by member name: Clear, AddItem, NewIndex, ItemData)
// with the visible layers in name order, each item's data its LayerID; a LayerSink extension
// that answers 0 has filled it instead. A control that can take no more items (error 7) keeps
// what it took, and the overflow warning is shown.
void LoadLayers(platform::forms::Object& control, std::int16_t& options);
// LoadLayers, then the current layer's item selected.
void RefreshLayerList(platform::forms::Object& control, std::int16_t options);
// "WARNING: Due to Operating System limits ..." once per program run.
void LayerListOverflowWarning();
// The layer combo of a deleted feature's enquiry form: "Deletions" and the layer the feature
// had before ("Unknown Previous Layer", data 0, when that layer has gone).
void LoadEnquiryLayerCombo(platform::forms::Object& control, const platform::com::Late& feature, std::int32_t areaID,
                           std::int32_t featureID);
// The layer's list text ("" for an id no row has); of a row of a Layers recordset; of the
// shared Layers recordset's current row. A Null Color or OutlineStyle with a sample asked
// for is the caller's error.
std::string GetLayerDescription(std::int32_t& layerID, std::int16_t options);
std::string MakeLayerDescFromDS(platform::dao::Recordset& layers, std::int16_t options);
std::string MakeLayerDesc(std::int16_t options);
// Replaces the Layers, LayerGroups and LayerGroupMembers rows of the databases folder's
// CONFIG.MDB with the document's, less the pseudo layers and groups, in one transaction;
// False (and the standard tables as they were) when any step fails.
bool StoreLayerConfig();

// ---- deletion ----

// Deletes the layer's row and destroys its features in every loaded area, after the
// confirmations; refused while a read-only loaded area holds features on it. The document's
// undo history is cleared and Constructions made current. Errors are shown, not raised.
void DeleteLayer(std::int32_t& layerID);

}  // namespace LAYERS_MODULE
