#include "vanilla/docdb/REFPROPS_MODULE.h"
// Bodies to come: until then each does nothing.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace REFPROPS_MODULE {

std::int32_t MakeRef(std::int16_t kind, std::int32_t id) { return 0; }
void CreateLayerReferenceProperty() {}
void CreateLayerReferencePropertyFor(std::int32_t& layerID) {}
void CreateLayerReferenceProperties() {}
void UpdateLayerRefProp() {}
void UpdateLayerReferenceProperty(std::int32_t& layerID) {}
void UpdateDeletionsReferenceProperty() {}
void UpdateAreaReferenceProperty(std::int32_t areaID) {}
void UpdatePropertiesForReadOnly() {}

}  // namespace REFPROPS_MODULE
