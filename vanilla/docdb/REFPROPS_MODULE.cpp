#include "vanilla/docdb/REFPROPS_MODULE.h"
// Bodies to come.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "platform/vb/error.h"

namespace REFPROPS_MODULE {

std::int32_t MakeRef(std::int16_t kind, std::int32_t id) { platform::vb::raise(5); }
void CreateLayerReferenceProperty() { platform::vb::raise(5); }
void CreateLayerReferencePropertyFor(std::int32_t& layerID) { platform::vb::raise(5); }
void CreateLayerReferenceProperties() { platform::vb::raise(5); }
void UpdateLayerRefProp() { platform::vb::raise(5); }
void UpdateLayerReferenceProperty(std::int32_t& layerID) { platform::vb::raise(5); }
void UpdateDeletionsReferenceProperty() { platform::vb::raise(5); }
void UpdateAreaReferenceProperty(std::int32_t areaID) { platform::vb::raise(5); }
void UpdatePropertiesForReadOnly() { platform::vb::raise(5); }

}  // namespace REFPROPS_MODULE
