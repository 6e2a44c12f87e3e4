// What the files of the point kinds (GENPLIST, BIGPLIST, COMPLIST, PLHOLDER) share,
// included by them only; other code uses GENPLIST.h.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/objects/GENPLIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

// Makes *array (of *capacity points) hold at least n points, replacing it by a new array
// from AllocPointArray when it is missing or too small; false when that allocation fails.
ORBEL_API bool EnsurePointArray(clsDPoint** array, std::int32_t* capacity, std::int32_t n);

// i taken into 0..count-1 (count > 0): the point kinds' index wrap.
inline std::int32_t WrapIndex(std::int32_t i, std::int32_t count) {
    const std::int32_t r = i % count;
    return r < 0 ? r + count : r;
}

// The move of MoveTo: x and y by the distance from the bounds origin to the target. An
// ordinate unassigned in either, or in the point moved, comes out unassigned; heights stay
// (the bounds origin has no z to take a difference from).
struct PointShift {
    double dx, dy;
    PointShift(const clsDPoint& origin, const clsDPoint& target)
        : dx(IsNullOrdinate(target.x) || IsNullOrdinate(origin.x) ? UNASSIGNED_DOUBLE : target.x - origin.x),
          dy(IsNullOrdinate(target.y) || IsNullOrdinate(origin.y) ? UNASSIGNED_DOUBLE : target.y - origin.y) {}
    void Apply(clsDPoint& p) const {
        p.x = IsNullOrdinate(p.x) || IsNullOrdinate(dx) ? UNASSIGNED_DOUBLE : p.x + dx;
        p.y = IsNullOrdinate(p.y) || IsNullOrdinate(dy) ? UNASSIGNED_DOUBLE : p.y + dy;
    }
};

// Bounds of points from..to of an array of n (both taken modulo n; from > to wraps past
// the end); `whole` when the indexes are equal or there are no points.
ORBEL_API Rectangle RangeBoundsOf(const clsDPoint* points, std::int32_t n, std::int32_t from, std::int32_t to,
                                  const Rectangle& whole);
// Length along points from..to of an array of n (both taken modulo n; when to <= from the
// way goes on past the last point round to `to`); 0 without points.
ORBEL_API double LengthAlong(const clsDPoint* points, std::int32_t n, std::int32_t from, std::int32_t to);
