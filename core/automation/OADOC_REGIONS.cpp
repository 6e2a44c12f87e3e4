#include "core/automation/OADOC_internal.h"
// (OADOC_REGIONS: to be built)
