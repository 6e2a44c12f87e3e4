#include "core/automation/OAAREAPROP.h"

// ---- to be built ----
IMapAreaProperty* NewMapAreaProperty(std::int32_t, const clsAreaProperty&, clsCoreView*) { return nullptr; }
