#include "core/automation/OASRCPROP.h"

// ---- to be built ----
IMapDatasourceProperty* NewMapDatasourceProperty(std::uint16_t, const clsDatasourceProperty&, clsCoreView*) {
    return nullptr;
}
