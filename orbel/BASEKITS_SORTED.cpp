#include "orbel/BASEKITS_SORTED.h"
