#include "core/automation/OACONSTR.h"
// (OACONSTR: to be built)
