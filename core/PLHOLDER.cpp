#include "core/PLHOLDER.h"
