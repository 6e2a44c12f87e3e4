// A polyline split by a line: the least the dimension's split division needs. The cut is a
// segment (a finite line); the polyline is cut where the segment crosses it, the part left
// of the cut's direction is handed out as a new polyline and the polyline keeps the rest.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/DPOINT.h"

class clsPolyline;

// Results besides 0.
inline constexpr std::int32_t SPLIT_MISSED = -3;   // the cut does not divide the polyline
inline constexpr std::int32_t SPLIT_FAILED = -1;   // nothing to cut (no polyline, too few points)

// Cuts the polyline with the segment from cutStart to cutEnd. Segment i runs from point i to
// point i + 1 (to point 0 for the last of a closed polyline); the search for a crossing starts
// at startSegment (outside the segments: at 0) and wraps round. An open polyline is cut at the
// first crossing that leaves a segment on either side; a closed one at that crossing and the
// next one round, into two closed rings. A crossing where the polyline only runs along the
// cut does not count.
// On 0, *piece is a new polyline (the caller's) holding the part left of the cut (at the
// crossing, for an open polyline), made as a clone of the polyline with ID 0, and the
// polyline's points are replaced by the part right of it through its own point operations
// (with their notifications). SPLIT_MISSED when the cut does not divide it, SPLIT_FAILED
// without a polyline or with fewer than two points; on either the polyline is unchanged and
// *piece null.
ORBEL_API std::int32_t SplitPolylineByLine(clsPolyline* polyline, const clsDPoint& cutStart, const clsDPoint& cutEnd,
                                           std::int32_t startSegment, clsPolyline** piece);
