// The automation document's process-wide values. So far the polygon interior test mode:
// whether a hit query counts a tap inside a polygon as a hit. Every hit query takes the
// mode when it is built; the document property TestPolygonInteriors reads and writes it.
#pragma once

#include <cstdint>

#include "core/export.h"

enum PolygonInteriorModes : std::int32_t {
    piNever = 1,
    piAlways = 2,
    piIfSolid = 3,
};

// Shared by every document; piIfSolid at start. A put stores any value without a check.
extern ORBEL_API std::int32_t PolygonInteriorMode;
