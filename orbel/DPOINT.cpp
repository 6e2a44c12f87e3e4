#include "orbel/DPOINT.h"
