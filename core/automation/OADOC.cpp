#include "core/automation/OADOC.h"

std::int32_t PolygonInteriorMode = piIfSolid;
