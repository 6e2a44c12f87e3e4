#include "core/automation/OADOC_internal.h"
// (OADOC_CONSTRUCT: to be built)
