#include "orbel/GEORECT.h"
