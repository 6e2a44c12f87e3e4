#include "core/automation/OADOC_internal.h"
// (OADOC_NETWORK: to be built)
