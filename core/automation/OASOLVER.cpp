#include "core/automation/OASOLVER.h"
// (OASOLVER: to be built)
