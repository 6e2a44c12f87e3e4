// (to be built)
#include "core/automation/OAGRID.h"
