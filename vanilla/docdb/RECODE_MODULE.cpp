#include "vanilla/docdb/RECODE_MODULE.h"

namespace RECODE_MODULE {

void RecodeFeature(const Late&, std::int32_t, std::int32_t, std::int32_t&) {}
bool CanRecodeFeature(std::int32_t, std::int32_t) { return true; }
void RecodeToDeleted(const Late&, std::int32_t, std::int32_t, std::int32_t) {}
void RestoreDeletedFeature(const Late&, std::int32_t, std::int32_t) {}
bool FeatureReassign(std::int32_t, std::int32_t) { return false; }
void FeatureDelete(std::int32_t, std::int32_t) {}
void DeleteFeatureTree(const Late&, std::int32_t, std::int32_t) {}
void FeatureDestroy(std::int32_t, std::int32_t) {}
bool IsReadOnlyFeature(const Late&) { return false; }
bool FeatureIsUpdatable(const Late&, bool) { return true; }

}  // namespace RECODE_MODULE
