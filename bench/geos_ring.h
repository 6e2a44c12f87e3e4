// A closed GEOS ring over the points of a ring (the first point repeated at the end), for the
// benches that time a region against GEOS on the same rings.
#pragma once

#include <geos_c.h>

#include <vector>

#include "orbel/DPOINT.h"

inline GEOSGeometry* GeosRing(GEOSContextHandle_t handle, const std::vector<clsDPoint>& ring) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, static_cast<unsigned>(ring.size() + 1), 2);
    for (std::size_t i = 0; i <= ring.size(); ++i) {
        const clsDPoint& p = ring[i % ring.size()];
        GEOSCoordSeq_setXY_r(handle, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    return GEOSGeom_createLinearRing_r(handle, seq);
}
