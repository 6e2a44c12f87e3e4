#include "core/GENPLIST.h"
