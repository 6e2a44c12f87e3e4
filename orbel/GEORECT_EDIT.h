// The editing routines of the point-array geometry: smoothing a run, finding the corners of
// a wobbly line, fitting circles and arcs to points, and squaring outlines (to a dominant
// side or a reference direction, or to axes snapped to allowed directions).
// Stateless. Unlike the other point-array functions these allocate work arrays; the arrays
// some of them hand back belong to the caller and are released with std::free.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/GEORECT.h"
#include "orbel/export.h"

// Allowed directions: base and the count equal divisions of the full turn through it.
struct ORBEL_CORE_API AngleDivisions {
    BinaryAngle base = 0;
    std::int32_t count = 0;  // 0 or less: no snapping
};

// In and out of FindDirectionBreaks. On success breaks and directions are new arrays owned
// by the caller (std::free); on failure nothing here is written.
struct ORBEL_CORE_API DirectionBreaks {
    std::int32_t breakCount = 0;
    std::int32_t* breaks = nullptr;   // ascending point indexes, first 0 and last n - 1
    double* directions = nullptr;     // breakCount entries, the first breakCount - 1 used:
                                      // degrees (-180..180) of each section
    PointRun points;                  // input
};

// States of SegmentSquaring.
inline constexpr std::uint8_t SQUARING_FREE = 0;
inline constexpr std::uint8_t SQUARING_ALIGNED = 1;
inline constexpr std::uint8_t SQUARING_FIXED = 2;
inline constexpr std::uint8_t SQUARING_DEGENERATE = 4;

// Work record of SquarePoints, one per segment. The line a·x + b·y + c = 0 has b = 1 when
// it runs nearer the x direction, else a = 1; the unit direction has a positive x part.
struct ORBEL_CORE_API SegmentSquaring {
    double length = 0.0;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double ux = 0.0;
    double uy = 0.0;
    clsDPoint midpoint;
    std::uint8_t state = SQUARING_FREE;
};

// Flags of SquarePoints.
inline constexpr std::int16_t SQUARE_TO_REFERENCE = 1;  // square to the direction refA -> refB
inline constexpr std::int16_t SQUARE_PART = 2;          // a part is squared (no effect here)
inline constexpr std::int16_t SQUARE_WHOLE = 4;         // a whole feature: no sideways limit

// Window sums over w points: dst gets w times the moving mean (src.count - w + 1 sums) and
// 0 comes back. With fewer points than the minimum (or than w), dst gets src's points times
// w, dst.count = src.count, and -1 comes back. A null dst->points gets a new array of
// src.count points (caller frees it). A window below 1 is refused (-1, dst untouched).
ORBEL_CORE_API std::int32_t MovingAverage(std::int16_t w, std::int16_t minimum, const PointRun* src, PointRun* dst);

// a snapped to the nearest of the divisions; unchanged when there are none.
ORBEL_CORE_API BinaryAngle SnapAngleToDivisions(BinaryAngle a, const AngleDivisions* divisions);

// The corners of rec->points: half window w (smoothing over w + 1 points when the run has at
// least `minimum`), angle tolerance tol. 0, or -1 with nothing written.
ORBEL_CORE_API std::int32_t FindDirectionBreaks(DirectionBreaks* rec, std::int16_t w, std::int16_t minimum, BinaryAngle tol);

// Keeps only the corners of pts (in place); *count becomes their number. 0 or -1.
ORBEL_CORE_API std::int32_t ReduceToDirectionBreaks(clsDPoint* pts, std::int32_t* count, std::int16_t w,
                                                    std::int16_t minimum, BinaryAngle tol);

// The mean of the points (z null, precision 3); the null point for none. Returns out.
ORBEL_CORE_API clsDPoint* MeanPoint(clsDPoint* out, const clsDPoint* pts, std::int32_t n);

// The circle through the corners of a run (its ends and middle point when it shows no
// corner), refined towards equal distances. 0, or -1 (also for three corners on a line);
// the outputs are written only on success.
ORBEL_CORE_API std::int32_t FitCircleToPoints(const PointRun* run, clsDPoint* centre, double* radius);

// The circular arc from the first to the last point of a run that best passes its corners:
// centre, radius, the binary angles of the ends, and arcChoice 1 when the arc through the
// points is the shorter of the two between the end directions. 0 or -1; the outputs are
// written only on success.
ORBEL_CORE_API std::int32_t FitArcToPoints(const PointRun* run, clsDPoint* centre, double* radius, BinaryAngle* start,
                                           BinaryAngle* end, std::uint8_t* arcChoice);

// Squares an outline in place: sides nearly parallel or perpendicular to a dominant side
// (or to refA -> refB with SQUARE_TO_REFERENCE) are made exactly so and the corners are
// recomputed. The count is 32-bit so that long runs are never cut short. 0, or -1 with the
// points unchanged.
ORBEL_CORE_API std::int32_t SquarePoints(std::int16_t flags, clsDPoint* pts, std::int32_t n, std::uint8_t closed,
                                         const clsDPoint& refA, const clsDPoint& refB);

// Squares an outline to four axes at right angles along its dominant direction snapped to
// the divisions. out gets a new array (caller frees it) and its count; the input is not
// changed. 0, or -1 with out untouched.
ORBEL_CORE_API std::int32_t SquareToSnappedAxes(const PointRun* run, PointRun* out, const AngleDivisions* divisions,
                                                std::uint8_t closed);
