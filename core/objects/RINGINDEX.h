// An edge index over the rings of a polygon, so that containment asked many times of the
// same rings costs far less than a walk over every edge. The answers are exactly those of
// orbel's PointInPolygon and ClassifyPointInRing on the ring's run, bit for bit: the index
// only picks which edges the walk's own per-edge tests must look at.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/DPOINT.h"

class ORBEL_API clsRingEdgeIndex {
public:
    // Copies the points; rings are consecutive runs of them as the ring table holds them.
    // A ring whose run does not lie within the points is kept as a ring of no points.
    clsRingEdgeIndex(const clsDPoint* points, std::int32_t pointCount, const clsRingRange* rings,
                     std::int32_t ringCount);
    ~clsRingEdgeIndex();
    clsRingEdgeIndex(const clsRingEdgeIndex&) = delete;
    clsRingEdgeIndex& operator=(const clsRingEdgeIndex&) = delete;

    std::int32_t RingCount() const { return static_cast<std::int32_t>(m_rings.size()); }
    // Exactly PointInPolygon's answer (return value and status) on ring i's run; a ring
    // number outside 0..RingCount()-1 answers as a ring of no points (outside).
    bool PointInPolygon(std::int32_t ring, const clsDPoint& p, std::int32_t* status = nullptr) const;
    // Exactly ClassifyPointInRing's answer on ring i's run.
    std::int32_t ClassifyPointInRing(std::int32_t ring, const clsDPoint& p) const;

private:
    struct Ring;
    template <bool EdgesCount>
    std::int32_t Walk(std::int32_t ring, const clsDPoint& p) const;

    std::vector<clsDPoint> m_points;
    std::vector<std::unique_ptr<Ring>> m_rings;
};
