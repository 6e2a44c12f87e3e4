// (to be built)
#include "core/automation/OAMARKPROP.h"
