#include "core/automation/OASHAPES.h"
// (OASHAPES: to be built)
