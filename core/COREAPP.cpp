#include "core/COREAPP.h"
