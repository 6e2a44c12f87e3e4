#include "core/view/COREVIEW.h"
// (markup: to be built)
