// The reference properties the program registers with the map document: one per layer and
// a locked copy of it, the colours of deleted and not deleted features, and each area's
// change colour, kept in step with the Layers table and the configuration.
#pragma once

#include <cstdint>

namespace REFPROPS_MODULE {

// Reference kinds: a layer's property, its locked copy, the deletion colours, an area's
// change colour.
inline constexpr std::int16_t RefLayer = 1;
inline constexpr std::int16_t RefLockedLayer = 2;
inline constexpr std::int16_t RefDeletion = 3;
inline constexpr std::int16_t RefAreaChange = 4;

// kind * 65536 + id, a negative id taken as id + 65536; raises 6 (overflow) beyond 32 bits.
std::int32_t MakeRef(std::int16_t kind, std::int32_t id);
// For the current row of the Layers recordset: makes sure of both properties, then sets them.
void CreateLayerReferenceProperty();
void CreateLayerReferencePropertyFor(std::int32_t& layerID);
// The deletion colours, every loaded area's change colour, every layer.
void CreateLayerReferenceProperties();
// Sets the layer's two properties from the current row of the Layers recordset.
void UpdateLayerRefProp();
// Finds the layer's row and does the same; nothing for a layer the table lacks.
void UpdateLayerReferenceProperty(std::int32_t& layerID);
void UpdateDeletionsReferenceProperty();
void UpdateAreaReferenceProperty(std::int32_t areaID);
// The flags of every layer's property from the table and the read-only mode.
void UpdatePropertiesForReadOnly();

}  // namespace REFPROPS_MODULE
