#include "orbel/BASEKITS_BLOCK.h"
