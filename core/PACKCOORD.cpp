#include "core/PACKCOORD.h"
