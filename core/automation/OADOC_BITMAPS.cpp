#include "core/automation/OADOC_internal.h"
// (OADOC_BITMAPS: to be built)
