// What the captures from taps share: the recent taps, the assignment of a new feature in an
// operation of its own, the thinning levels (also the document's vertex filter levels), the
// test that taps can carry a curve, the curve fitted through them and its thinning.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "orbel/DPOINT.h"

class clsCoreDoc;
class clsDrawnObject;
class clsTapStack;

// The m most recent taps, oldest first, where m is n held to the taps there are; empty when
// fewer than `least` are there.
ORBEL_API std::vector<clsDPoint> RecentTaps(const clsTapStack& taps, std::int32_t n, std::int32_t least);

// A new feature assigned, with no area given, in an operation and undo step of its own: the
// assignment's result.
ORBEL_API std::int32_t AssignNew(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t operation,
                                 std::int32_t label);

// One level of thinning: the half window, the least number of points before smoothing and
// the angle (degrees) below which a turn is no corner.
struct clsThinningLevel {
    std::int16_t window;
    std::int16_t minimum;
    double degrees;
};

inline constexpr std::int32_t LOWEST_THINNING_LEVEL = 0;
inline constexpr std::int32_t HIGHEST_THINNING_LEVEL = 2;

// The level 0, 1 or 2; none for any other.
ORBEL_API const clsThinningLevel* ThinningLevel(std::int32_t level);
// The level's angle as a binary angle.
ORBEL_API BinaryAngle ThinningAngle(const clsThinningLevel& level);

// Whether m points (at least 3) can carry a curve: no point repeats the one before it or
// the one before that (equal at the coarser precision of the two).
ORBEL_API bool CurvePointsFit(const clsDPoint* points, std::int32_t m);

// The points of a smooth curve through the m points, from the first through every one to the
// last (the final span fitted too); empty when no curve could be fitted.
ORBEL_API std::vector<clsDPoint> FitCurveThroughTaps(const clsDPoint* points, std::int32_t m);

// Keeps only the corners of the points at the level (0 to 2), in order; any other level, or
// a search that finds none, leaves them as they are.
ORBEL_API void ThinFittedPoints(std::int32_t level, std::vector<clsDPoint>* points);
