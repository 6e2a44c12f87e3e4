// A closed GEOS ring over the points of a ring (the first point repeated at the end), and a
// prepared polygon of an outer ring and one hole, for the benches that time a region against
// GEOS on the same rings.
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

// The polygon of the outer ring with one hole, prepared, in a GEOS context of its own; the
// geometries a bench adds go through the same handle.
struct GeosHoledPolygon {
    GEOSContextHandle_t handle = GEOS_init_r();
    GEOSGeometry* polygon = nullptr;
    const GEOSPreparedGeometry* prepared = nullptr;

    GeosHoledPolygon(const std::vector<clsDPoint>& outer, const std::vector<clsDPoint>& hole) {
        GEOSGeometry* holes[] = {GeosRing(handle, hole)};
        polygon = GEOSGeom_createPolygon_r(handle, GeosRing(handle, outer), holes, 1);
        prepared = GEOSPrepare_r(handle, polygon);
    }
    ~GeosHoledPolygon() {
        GEOSPreparedGeom_destroy_r(handle, prepared);
        GEOSGeom_destroy_r(handle, polygon);
        GEOS_finish_r(handle);
    }
    GeosHoledPolygon(const GeosHoledPolygon&) = delete;
    GeosHoledPolygon& operator=(const GeosHoledPolygon&) = delete;
};
