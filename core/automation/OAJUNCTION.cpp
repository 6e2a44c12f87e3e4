#include "core/automation/OAJUNCTION.h"
// (OAJUNCTION: to be built)
