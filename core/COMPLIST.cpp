#include "core/COMPLIST.h"
