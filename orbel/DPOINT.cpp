/*
 * Snaps ordinates to whole microns or to a step grid, measures between points and turns directions
 * into 32-bit binary angles. The rounding methods change the point in place and pass over null
 * ordinates, because arithmetic on the marker would make it look like a real value. Directions go
 * through atan2 into half turns and then through HalfTurnsToBinaryAngle, which does the folding
 * and rounding.
 */
#include "orbel/DPOINT.h"

#include <cfloat>

namespace {

// Half away from zero, kept in doubles so that huge ordinates cannot overflow an integer.
double RoundHalfAway(double v) { return v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5); }

double RoundToStep(double v, double step, double inverse) {
    const double half = step / 2;
    // Half a step is added away from zero before cutting: with step 1000, 1700 becomes 2200, then
    // 2.2, then 2, and so 2000.
    return v > 0 ? std::trunc((v + half) * inverse) * step : std::trunc((v - half) * inverse) * step;
}

double FloorToStep(double v, double step) {
    double whole;
    const double fraction = std::modf(v / step, &whole);
    // modf cuts towards zero, so a negative remainder needs one step more: -25 with step 10 splits
    // into -2 and -0.5, and the result is -30.
    if (fraction < 0) whole -= 1;
    return whole * step;
}

}  // namespace

BinaryAngle HalfTurnsToBinaryAngle(double halfTurns) {
    if (!std::isfinite(halfTurns)) return 0;
    // Bring far values near first so the loops below run at most once.
    if (halfTurns >= 3 || halfTurns < -3) halfTurns = std::fmod(halfTurns, 2.0);
    while (halfTurns >= 1) halfTurns -= 2;
    while (halfTurns < -1) halfTurns += 2;
    // In [-2^31, 2^31]; +2^31 (and a value just below it rounding up) must wrap to -2^31.
    const auto rounded = static_cast<std::int64_t>(RoundHalfAway(halfTurns * 2147483648.0));
    return static_cast<BinaryAngle>(static_cast<std::uint32_t>(rounded));
}

double BinaryAngleToRadians(BinaryAngle a) { return static_cast<double>(a) * PI / 2147483648.0; }

double BinaryAngleToDegrees(BinaryAngle a) { return static_cast<double>(a) * 180.0 / 2147483648.0; }

BinaryAngle DirectionToBinaryAngle(double dx, double dy) {
    return HalfTurnsToBinaryAngle(std::atan2(dy, dx) / PI);
}

void clsDPoint::Round() {
    if (!IsNullOrdinate(x)) x = RoundHalfAway(x);
    if (!IsNullOrdinate(y)) y = RoundHalfAway(y);
    if (!IsNullOrdinate(z)) z = RoundHalfAway(z);
}

void clsDPoint::Truncate() {
    if (!IsNullOrdinate(x)) x = std::trunc(x);
    if (!IsNullOrdinate(y)) y = std::trunc(y);
    if (!IsNullOrdinate(z)) z = std::trunc(z);
}

void clsDPoint::RoundToPrecision() {
    // The index goes into both tables unchecked, so precision must be 0 to 8.
    const double step = PrecisionStep[precision], inverse = InversePrecisionStep[precision];
    if (!IsNullOrdinate(x)) x = RoundToStep(x, step, inverse);
    if (!IsNullOrdinate(y)) y = RoundToStep(y, step, inverse);
    if (!IsNullOrdinate(z)) z = RoundToStep(z, step, inverse);
}

void clsDPoint::FloorToPrecision() {
    const double step = PrecisionStep[precision];
    if (!IsNullOrdinate(x)) x = FloorToStep(x, step);
    if (!IsNullOrdinate(y)) y = FloorToStep(y, step);
    if (!IsNullOrdinate(z)) z = FloorToStep(z, step);
}

double clsDPoint::DistanceSquared(const clsDPoint& o) const {
    const double dx = std::fabs(x - o.x), dy = std::fabs(y - o.y);
    if (dx >= DISTANCE_SQUARED_GUARD || dy >= DISTANCE_SQUARED_GUARD) return DISTANCE_SQUARED_GUARD;
    // Each square is below 1e308 here, but two of them can pass DBL_MAX, so the room left is
    // compared instead of the sum.
    if (DBL_MAX - dx * dx <= dy * dy) return DISTANCE_SQUARED_GUARD;
    return dx * dx + dy * dy;
}

double clsDPoint::Distance3D(const clsDPoint& o) const {
    const double dx = x - o.x, dy = y - o.y, dz = z - o.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

BinaryAngle clsDPoint::BinaryAngleTo(const clsDPoint& o) const {
    // Equality allows for the coarser step, so at precision 3 a point 400 microns due north gives
    // 0, not north.
    if (*this == o) return 0;
    return DirectionToBinaryAngle(o.x - x, o.y - y);
}
