// GEOS as an independent reference in tests: a context of its own and the geometries built
// from our points (lines, rings, polygons, rectangles). Only tests link GEOS.
#pragma once

#include <geos_c.h>

#include <vector>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

namespace geostest {

class GeosBase {
public:
    GeosBase() : m_h(GEOS_init_r()) {}
    ~GeosBase() { GEOS_finish_r(m_h); }
    GeosBase(const GeosBase&) = delete;
    GeosBase& operator=(const GeosBase&) = delete;

    GEOSContextHandle_t Handle() const { return m_h; }
    // The points, and the first again when closed.
    GEOSCoordSequence* Sequence(const std::vector<clsDPoint>& points, bool closed) const {
        const std::size_t n = points.size() + (closed ? 1 : 0);
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(m_h, static_cast<unsigned>(n), 2);
        for (std::size_t k = 0; k < n; ++k)
            GEOSCoordSeq_setXY_r(m_h, seq, static_cast<unsigned>(k), points[k % points.size()].x,
                                 points[k % points.size()].y);
        return seq;
    }
    GEOSGeometry* Line(const std::vector<clsDPoint>& points, bool closed = false) const {
        return GEOSGeom_createLineString_r(m_h, Sequence(points, closed));
    }
    // The first ring is the shell, the others its holes.
    GEOSGeometry* Polygon(const std::vector<std::vector<clsDPoint>>& rings) const {
        std::vector<GEOSGeometry*> linear;
        for (const auto& ring : rings) linear.push_back(GEOSGeom_createLinearRing_r(m_h, Sequence(ring, true)));
        return GEOSGeom_createPolygon_r(m_h, linear[0], linear.data() + 1, static_cast<unsigned>(linear.size() - 1));
    }
    GEOSGeometry* Box(const Rectangle& r) const {
        return Polygon({{clsDPoint(r.MinX(), r.MinY()), clsDPoint(r.MinX(), r.MaxY()), clsDPoint(r.MaxX(), r.MaxY()),
                         clsDPoint(r.MaxX(), r.MinY())}});
    }
    void Destroy(GEOSGeometry* g) const { GEOSGeom_destroy_r(m_h, g); }

private:
    GEOSContextHandle_t m_h;
};

}  // namespace geostest
