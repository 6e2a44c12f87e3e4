// Recoding a feature to another layer, marking it deleted and restoring it, deleting and
// destroying features and compound objects, each step the user can undo inside a tagged
// transaction of the document's undo manager; and the checks the editing and enquiry forms
// make before they change a feature.
#pragma once

#include <cstdint>

#include "platform/com/late.h"

namespace RECODE_MODULE {

using platform::com::Late;

void RecodeFeature(const Late& feature, std::int32_t areaID, std::int32_t featureID, std::int32_t& newLayerID);
// True when a recode between the layers is allowed; otherwise says why.
bool CanRecodeFeature(std::int32_t fromLayerID, std::int32_t toLayerID);
void RecodeToDeleted(const Late& feature, std::int32_t featureID, std::int32_t areaID, std::int32_t oldLayerID);
void RestoreDeletedFeature(const Late& feature, std::int32_t featureID, std::int32_t areaID);
bool FeatureReassign(std::int32_t areaID, std::int32_t featureID);
void FeatureDelete(std::int32_t areaID, std::int32_t featureID);
void DeleteFeatureTree(const Late& undoManager, std::int32_t areaID, std::int32_t featureID);
void FeatureDestroy(std::int32_t areaID, std::int32_t featureID);
// True when the document's read-only state forbids changing the feature.
bool IsReadOnlyFeature(const Late& feature);
// False for a locked feature or one the engine says may not be changed.
bool FeatureIsUpdatable(const Late& feature, bool showMessage);

}  // namespace RECODE_MODULE
