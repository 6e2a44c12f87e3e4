// Free functions on points and point arrays: containment in rings, points on segments,
// perpendicular feet and distances, segment and interval overlap, ring area, orientation,
// perimeter and centroid, self-crossings of a ring and the cut of a stroke's loop.
// Stateless; inputs are borrowed, never kept; nothing here allocates.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/export.h"

// A borrowed run of consecutive points and its count. Functions that take the run as
// closed join the last point back to the first; the first point is not repeated.
struct ORBEL_CORE_API PointRun {
    clsDPoint* points = nullptr;
    std::int32_t count = 0;
};

// Answers of ClassifyPointInRing and the status of PointInPolygon.
inline constexpr std::int32_t RING_INSIDE = 0;
inline constexpr std::int32_t RING_OUTSIDE = 1;
inline constexpr std::int32_t RING_BOUNDARY = 2;

// The largest finite double: PointDist's answer for a point not beside the segment.
inline constexpr double NOT_BESIDE_SEGMENT = 1.7976931348623157e308;

// ---- Points, segments and intervals ----

// Two intervals, each low end first. Sharing only an end is no overlap; identical
// intervals overlap.
ORBEL_CORE_API bool IntervalsOverlap(double a1, double a2, double b1, double b2);
// Touching at an end counts; collinear overlap and zero-length segments do not.
ORBEL_CORE_API bool SegmentsIntersect(const clsDPoint& a1, const clsDPoint& a2, const clsDPoint& b1,
                                      const clsDPoint& b2);
// The largest pairwise distance equals the sum of the other two within a relative 5e-05.
ORBEL_CORE_API bool PointsCollinear(const clsDPoint& p1, const clsDPoint& p2, const clsDPoint& p3);
// Corners in order round the quadrilateral. A point exactly on an edge may fall either way.
ORBEL_CORE_API bool PointInQuadrilateral(const clsDPoint& p, const clsDPoint corners[4]);
// Within P's precision step of the segment a-b.
ORBEL_CORE_API bool PointOnSegment(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b);
// Foot of the perpendicular from p on the infinite line a-b (z null, precision 3); a copy
// of a when a and b are the same point. Returns out.
ORBEL_CORE_API clsDPoint* PerpendicularFoot(clsDPoint* out, const clsDPoint& p, const clsDPoint& a,
                                            const clsDPoint& b);
// Distance from p to the segment a-b; NOT_BESIDE_SEGMENT when the foot falls beyond an end.
ORBEL_CORE_API double PointDist(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b);
// Euclid on the magnitudes; a number with itself gives that number, negative or not.
ORBEL_CORE_API std::int32_t GreatestCommonDivisor(std::int32_t a, std::int32_t b);

// ---- Rings ----

// Half the magnitude of the shoelace sum; 0 for an empty run. The sum is taken relative to
// the first point, so a small ring far from the origin keeps its area to the last digits.
ORBEL_CORE_API double RingArea(const PointRun* run);
// True when the shoelace sum (relative to the first point) is negative (y up).
ORBEL_CORE_API bool IsRingClockwise(const PointRun* run);
ORBEL_CORE_API double RingPerimeter(const PointRun* run);
// Area-weighted centroid, the same for either orientation; the null point for no points
// or zero area, the point itself for one, the midpoint for two. Returns out.
ORBEL_CORE_API clsDPoint* PolygonCentroid(clsDPoint* out, const PointRun* run);
// Crossing-number test. status (may be null) gets RING_INSIDE, RING_OUTSIDE, or
// RING_BOUNDARY when p equals a vertex (then the answer is false).
ORBEL_CORE_API bool PointInPolygon(const PointRun* run, const clsDPoint& p, std::int32_t* status = nullptr);
// The crossing-number test with boundary detection: RING_INSIDE, RING_OUTSIDE or
// RING_BOUNDARY when p lies within half its precision step of the ring, exactly half a step
// included (to an edge as a segment, ends included: a point far along an edge's line is not
// on the edge, and one off a slanted edge or a corner is judged by its distance).
ORBEL_CORE_API std::int32_t ClassifyPointInRing(const PointRun* run, const clsDPoint& p);
// The boundary test of ClassifyPointInRing for one edge a-b: p within half its precision
// step of the segment. For edge indexes that must answer as the walk does.
ORBEL_CORE_API bool PointNearRingEdge(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b);
// One step of the crossing-number walk for an edge prev-cur that spans p's horizontal:
// flips inside when the edge crosses it at or right of p. Inline, and the walk's own, so
// that edge indexes answer bit for bit as the walk does.
inline void RingCrossingStep(const clsDPoint& prev, const clsDPoint& cur, const clsDPoint& p, bool& inside) {
    const bool xPrev = p.x <= prev.x;
    const bool xCur = p.x <= cur.x;
    if (xPrev == xCur) {
        if (xPrev) inside = !inside;
    } else if (p.x <= cur.x - (prev.x - cur.x) * (cur.y - p.y) / (prev.y - cur.y)) {
        inside = !inside;
    }
}
// Crossing pairs of the run taken as closed. Saturates at INT16_MAX rather than wrapping,
// so a tangled run never reads as free of crossings.
ORBEL_CORE_API std::int16_t CountSelfIntersections(const PointRun* run);
// The ink conversions' name: 0 free, 1 to 3 for CutSelfLoop, more beyond repair.
inline std::int16_t PolylineSelfIntersects(const PointRun* ring) { return CountSelfIntersections(ring); }
// Cuts the loop of a stroke that crosses itself one to three times, in place. True when
// the run had no crossing or was cut; false, unchanged, otherwise.
ORBEL_CORE_API bool CutSelfLoop(PointRun* run);
