// The point value of the engine: a coordinate in microns with an optional height and a
// precision index p (the point is meaningful to a step of 10^p microns), plus the 32-bit
// binary angles in which directions are held.
#pragma once

#include <cmath>
#include <cstdint>

#include "orbel/BASEKITS.h"
#include "orbel/export.h"

// ---- Precision index ----
inline constexpr int PRECISION_COUNT = 9;
inline constexpr int DEFAULT_PRECISION = 3;  // a millimetre

// Step of index p in microns, and its inverse (multiplying beats dividing in hot loops).
inline constexpr double PrecisionStep[PRECISION_COUNT] = {1.0, 10.0, 100.0, 1000.0, 10000.0,
                                                          100000.0, 1000000.0, 10000000.0,
                                                          100000000.0};
inline constexpr double InversePrecisionStep[PRECISION_COUNT] = {1.0, 0.1, 0.01, 0.001, 0.0001,
                                                                 1e-05, 1e-06, 1e-07, 1e-08};

// An ordinate holding exactly UNASSIGNED_DOUBLE has no value.
inline constexpr bool IsNullOrdinate(double v) { return v == UNASSIGNED_DOUBLE; }

// Half away from zero to a whole number; 0 for a value that is not a number, and the
// 64-bit limits beyond them.
inline std::int64_t DRound(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2233720368547758e18) return INT64_MAX;
    if (v <= -9.2233720368547758e18) return INT64_MIN;
    return std::llround(v);
}
// The length of the vector (x, y).
inline double VectorLength(double x, double y) { return std::sqrt(x * x + y * y); }

// Squared distances that would overflow, or that involve a null ordinate, come back as this.
inline constexpr double DISTANCE_SQUARED_GUARD = 1e154;

// ---- Binary angles: signed 32 bits, 2^32 to the full turn, counter-clockwise from east ----
using BinaryAngle = std::int32_t;
inline constexpr BinaryAngle BINARY_ANGLE_EAST = 0;
inline constexpr BinaryAngle BINARY_ANGLE_NORTH = 0x40000000;               // 2^30
inline constexpr BinaryAngle BINARY_ANGLE_WEST = INT32_MIN;                  // -2^31
inline constexpr BinaryAngle BINARY_ANGLE_SOUTH = -0x40000000;              // -2^30

// An angle in half turns (any value; folded into [-1, 1)) as a binary angle: times 2^31,
// rounded half away from zero. Goes through 64 bits so that a value rounding to +2^31 wraps
// to -2^31. A value that is not finite gives 0.
ORBEL_CORE_API BinaryAngle HalfTurnsToBinaryAngle(double halfTurns);
// Degrees and radians (any value) the same way: 90 degrees is 2^30, 270 is -2^30, 180 and
// -180 are both -2^31.
inline BinaryAngle DegreesToBinaryAngle(double degrees) { return HalfTurnsToBinaryAngle(degrees / 180.0); }
inline BinaryAngle RadiansToBinaryAngle(double radians) {
    return HalfTurnsToBinaryAngle(radians / PI);
}
// The angle taken as signed, in radians: [-pi, pi).
// Radians in one unit of a binary angle (a half turn is 2^31 units).
inline constexpr double RADIANS_PER_BINARY_UNIT = PI / 2147483648.0;
ORBEL_CORE_API double BinaryAngleToRadians(BinaryAngle a);
// The angle taken as signed, in degrees: [-180, 180).
ORBEL_CORE_API double BinaryAngleToDegrees(BinaryAngle a);

// The direction of the vector (dx, dy) as a binary angle: atan2(dy, dx) with the rounding
// above. (0, 0) gives 0.
ORBEL_CORE_API BinaryAngle DirectionToBinaryAngle(double dx, double dy);

class ORBEL_CORE_API clsDPoint {
public:
    // Fields in this order; arrays of points are contiguous runs of these records.
    double x;
    double y;
    double z;
    std::int8_t precision;

    // Empty point: (0, 0), z null.
    clsDPoint() : x(0.0), y(0.0), z(UNASSIGNED_DOUBLE), precision(DEFAULT_PRECISION) {}
    explicit clsDPoint(int p) : x(0.0), y(0.0), z(UNASSIGNED_DOUBLE), precision(static_cast<std::int8_t>(p)) {}
    clsDPoint(double px, double py, double pz = UNASSIGNED_DOUBLE, int p = DEFAULT_PRECISION)
        : x(px), y(py), z(pz), precision(static_cast<std::int8_t>(p)) {}
    clsDPoint(const clsDPoint&) = default;
    clsDPoint& operator=(const clsDPoint&) = default;

    // ---- Access ----
    double X() const { return x; }
    double Y() const { return y; }
    double Z() const { return z; }
    int Precision() const { return precision; }
    void SetX(double v) { x = v; }
    void SetY(double v) { y = v; }
    void SetZ(double v) { z = v; }
    void SetXY(double px, double py) { x = px; y = py; }
    void Set(double px, double py, double pz) { x = px; y = py; z = pz; }
    // Stores the index only; the ordinates are not rounded.
    void SetPrecision(int p) { precision = static_cast<std::int8_t>(p); }
    double GetPrecisionStep() const { return PrecisionStep[precision]; }

    // Null ordinates are not looked at: a null z offset by 0 stays null.
    void Offset(double dx, double dy) { x += dx; y += dy; }
    void Offset(double dx, double dy, double dz) { x += dx; y += dy; z += dz; }

    // ---- Arithmetic: results keep this point's precision; null in gives null out ----
    clsDPoint operator+(const clsDPoint& o) const {
        return clsDPoint(Sum(x, o.x), Sum(y, o.y), Sum(z, o.z), precision);
    }
    clsDPoint operator-(const clsDPoint& o) const {
        return clsDPoint(Difference(x, o.x), Difference(y, o.y), Difference(z, o.z), precision);
    }
    clsDPoint& operator+=(const clsDPoint& o) { return *this = *this + o; }
    clsDPoint& operator-=(const clsDPoint& o) { return *this = *this - o; }
    clsDPoint operator*(double f) const {
        return clsDPoint(Product(x, f), Product(y, f), Product(z, f), precision);
    }
    // Division by zero is the caller's concern.
    clsDPoint operator/(double f) const {
        return clsDPoint(Quotient(x, f), Quotient(y, f), Quotient(z, f), precision);
    }
    clsDPoint& operator*=(double f) { return *this = *this * f; }
    clsDPoint& operator/=(double f) { return *this = *this / f; }
    clsDPoint operator-() const {
        return clsDPoint(Product(x, -1.0), Product(y, -1.0), Product(z, -1.0), precision);
    }
    // a (1 - t) + b t per ordinate; t is not limited to 0..1.
    clsDPoint Interpolate(const clsDPoint& o, double t) const {
        return clsDPoint(Between(x, o.x, t), Between(y, o.y, t), Between(z, o.z, t), precision);
    }

    // ---- Comparison ----
    // Both null: equal; one null: not; else |a - b| strictly below the step of index p.
    static bool EqualWithinPrecision(double a, double b, int p) {
        const bool na = IsNullOrdinate(a), nb = IsNullOrdinate(b);
        if (na || nb) return na && nb;
        return std::fabs(a - b) < PrecisionStep[p];
    }
    // The coarser index of the two points decides.
    int CoarserPrecision(const clsDPoint& o) const { return precision > o.precision ? precision : o.precision; }
    // x and y only; z never takes part.
    bool EqualsXY(const clsDPoint& o) const {
        const int p = CoarserPrecision(o);
        return EqualWithinPrecision(x, o.x, p) && EqualWithinPrecision(y, o.y, p);
    }
    bool operator==(const clsDPoint& o) const { return EqualsXY(o); }
    bool operator!=(const clsDPoint& o) const { return !EqualsXY(o); }
    bool Equals3D(const clsDPoint& o) const { return EqualsXY(o) && EqualWithinPrecision(z, o.z, CoarserPrecision(o)); }

    // ---- Rounding, in place; null ordinates are left alone ----
    void Round();              // to whole microns, half away from zero
    void Truncate();           // towards zero
    void RoundToPrecision();   // to the nearest multiple of the step, half away from zero
    void FloorToPrecision();   // down to a multiple of the step

    // ---- Measures ----
    // dx^2 + dy^2, or DISTANCE_SQUARED_GUARD when that would overflow or an ordinate is null.
    double DistanceSquared(const clsDPoint& o) const;
    // At most 1e77 (the root of the guard).
    double Distance(const clsDPoint& o) const { return std::sqrt(DistanceSquared(o)); }
    // No guard: meaningless when a z is null.
    double Distance3D(const clsDPoint& o) const;
    // Direction from this point to the other; 0 when the two are equal (operator==).
    BinaryAngle BinaryAngleTo(const clsDPoint& o) const;

private:
    static double Sum(double a, double b) { return IsNullOrdinate(a) || IsNullOrdinate(b) ? UNASSIGNED_DOUBLE : a + b; }
    static double Difference(double a, double b) { return IsNullOrdinate(a) || IsNullOrdinate(b) ? UNASSIGNED_DOUBLE : a - b; }
    static double Product(double a, double f) { return IsNullOrdinate(a) ? UNASSIGNED_DOUBLE : a * f; }
    static double Quotient(double a, double f) { return IsNullOrdinate(a) ? UNASSIGNED_DOUBLE : a / f; }
    static double Between(double a, double b, double t) {
        return IsNullOrdinate(a) || IsNullOrdinate(b) ? UNASSIGNED_DOUBLE : a * (1.0 - t) + b * t;
    }
};

// The integer point of device and raster work (pixels): three signed 32-bit values.
class ORBEL_CORE_API clsLPoint {
public:
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;

    clsLPoint() = default;
    clsLPoint(std::int32_t px, std::int32_t py, std::int32_t pz) : x(px), y(py), z(pz) {}
    clsLPoint(const clsLPoint&) = default;
    clsLPoint& operator=(const clsLPoint&) = default;

    std::int32_t X() const { return x; }
    std::int32_t Y() const { return y; }

    // Plane distance, z ignored; the root of the largest double where the sum would
    // overflow (never for 32-bit values; kept for callers that test for it).
    double Distance(const clsLPoint& o) const {
        constexpr double ceiling = 1.3407807929942596e154;  // sqrt of the largest double
        const double dx = std::fabs(static_cast<double>(x) - o.x);
        const double dy = std::fabs(static_cast<double>(y) - o.y);
        if (dx >= ceiling || dy >= ceiling) return ceiling;
        if (1.7976931348623157e308 - dx * dx < dy * dy) return ceiling;
        return std::sqrt(dx * dx + dy * dy);
    }
};
