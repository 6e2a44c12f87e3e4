// What the NT polygon's own files (NTPOLY, NTPOLY_REL) share, included by them only;
// other code uses NTPOLY.h.
#pragma once

#include <cstdint>

#include "core/objects/NTPOLY.h"

// A ring's run within n points; a run that does not lie within them (a ring table out of
// step with the points) counts as no points, so nothing reads beyond them.
inline PointRun RingRunOf(const clsDPoint* points, std::int32_t n, const clsRingRange& ring) {
    if (!ring.LiesWithin(n)) return {};
    return PointRun{const_cast<clsDPoint*>(points) + ring.first, ring.count};
}
