// Free functions on points and point arrays: containment in rings, points on segments,
// perpendicular feet and distances, segment and interval overlap, ring area, orientation,
// perimeter and centroid, self-crossings of a ring and the cut of a stroke's loop.
// Stateless; inputs are borrowed, never kept; nothing here allocates.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"

// A borrowed run of consecutive points and its count. Functions that take the run as
// closed join the last point back to the first; the first point is not repeated.
struct PointRun {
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
bool IntervalsOverlap(double a1, double a2, double b1, double b2);
// Touching at an end counts; collinear overlap and zero-length segments do not.
bool SegmentsIntersect(const clsDPoint& a1, const clsDPoint& a2, const clsDPoint& b1,
                       const clsDPoint& b2);
// The largest pairwise distance equals the sum of the other two within a relative 5e-05.
bool PointsCollinear(const clsDPoint& p1, const clsDPoint& p2, const clsDPoint& p3);
// Corners in order round the quadrilateral. A point exactly on an edge may fall either way.
bool PointInQuadrilateral(const clsDPoint& p, const clsDPoint corners[4]);
// Within P's precision step of the segment a-b.
bool PointOnSegment(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b);
// Foot of the perpendicular from p on the infinite line a-b (z null, precision 3); a copy
// of a when a and b are the same point. Returns out.
clsDPoint* PerpendicularFoot(clsDPoint* out, const clsDPoint& p, const clsDPoint& a,
                             const clsDPoint& b);
// Distance from p to the segment a-b; NOT_BESIDE_SEGMENT when the foot falls beyond an end.
double PointDist(const clsDPoint& p, const clsDPoint& a, const clsDPoint& b);
// Euclid on the magnitudes; 0 with 0 gives 0.
std::int32_t GreatestCommonDivisor(std::int32_t a, std::int32_t b);

// ---- Rings ----

// Half the magnitude of the shoelace sum; 0 for an empty run.
double RingArea(const PointRun* run);
// True when the shoelace sum is negative (y up).
bool IsRingClockwise(const PointRun* run);
double RingPerimeter(const PointRun* run);
// Area-weighted centroid, the same for either orientation; the null point for no points
// or zero area, the point itself for one, the midpoint for two. Returns out.
clsDPoint* PolygonCentroid(clsDPoint* out, const PointRun* run);
// Crossing-number test. status (may be null) gets RING_INSIDE, RING_OUTSIDE, or
// RING_BOUNDARY when p equals a vertex (then the answer is false).
bool PointInPolygon(const PointRun* run, const clsDPoint& p, std::int32_t* status = nullptr);
// RING_INSIDE, RING_OUTSIDE or RING_BOUNDARY (on an edge or a vertex, within precision).
std::int32_t ClassifyPointInRing(const PointRun* run, const clsDPoint& p);
// Crossing pairs of the run taken as closed. Saturates at INT16_MAX rather than wrapping,
// so a tangled run never reads as free of crossings.
std::int16_t CountSelfIntersections(const PointRun* run);
// Cuts the loop of a stroke that crosses itself one to three times, in place. True when
// the run had no crossing or was cut; false, unchanged, otherwise.
bool CutSelfLoop(PointRun* run);
