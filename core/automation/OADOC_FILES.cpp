// (to be built)
#include "core/automation/OADOC_internal.h"
