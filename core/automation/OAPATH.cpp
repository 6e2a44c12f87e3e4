#include "core/automation/OAPATH.h"
// (OAPATH: to be built)
