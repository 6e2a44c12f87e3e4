#include "orbel/BASEKITS_LIST.h"
