#include "orbel/DRECT.h"
