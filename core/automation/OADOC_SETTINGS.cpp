#include "core/automation/OADOC_internal.h"
// (OADOC_SETTINGS: to be built)
