#include "core/BIGPLIST.h"
