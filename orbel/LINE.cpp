#include "orbel/LINE.h"
