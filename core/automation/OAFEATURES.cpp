// (to be built)
#include "core/automation/OAFEATURES.h"
