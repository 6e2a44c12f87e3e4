#include "core/document/COREDOC.h"
