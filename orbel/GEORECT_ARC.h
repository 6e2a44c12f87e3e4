// Circles, circular and elliptical arcs and smooth curves on points: angle ranges, the
// circle through three points, arcs turned into points, line and circle intersections,
// arcs carried through a transform and a curve fitted through points.
// Stateless; output goes into the caller's arrays and records, except the list of
// FitCurveThroughPoints, which the caller then owns.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/export.h"

class clsList;
class clsTransform;

// Answer of CircleFromThreePoints for points on one line.
inline constexpr std::int32_t CIRCLE_POINTS_COLLINEAR = -5;
// Answer of the arc routines when they refuse their input (nothing is written, count 0).
inline constexpr std::int32_t ARC_INPUT_REFUSED = -1;

// The start and end pair of EllipticalArcRequest that means the whole ellipse.
inline constexpr BinaryAngle WHOLE_ELLIPSE_START = INT32_MIN;
inline constexpr BinaryAngle WHOLE_ELLIPSE_END = INT32_MAX;

// Most points an arc routine writes: its count is 16 bits. A step so fine that it would
// ask for more is widened to this many evenly spaced points.
inline constexpr std::int16_t ARC_MAX_POINTS = 32767;

// DistanceToArc's answer for a point outside the arc's sector: the largest finite double.
inline constexpr double OUTSIDE_ARC_SECTOR = 1.7976931348623157e308;

// Record of CircleFromThreePoints: three points in; centre (x and y), radius and the
// direction from the centre to each point out.
struct ORBEL_CORE_API clsThreePointCircle {
    clsDPoint points[3];
    clsDPoint centre;
    double radius = 0.0;
    BinaryAngle angles[3] = {0, 0, 0};
};

// Record of ArcToPoints. Only x and y of the output points are written.
struct ORBEL_CORE_API EllipticalArcRequest {
    clsDPoint centre;
    double a = 0.0;               // semi-axis along the rotation direction
    double b = 0.0;               // the other semi-axis
    BinaryAngle rotation = 0;     // direction of the first axis
    BinaryAngle start = 0;        // WHOLE_ELLIPSE_START with WHOLE_ELLIPSE_END: the whole ellipse
    BinaryAngle end = 0;
    std::uint8_t minor = 0;       // non-zero: the shorter arc between the directions
    std::uint8_t circle = 0;      // non-zero: b is taken equal to a
    clsDPoint* points = nullptr;  // room for every point produced
    std::uint8_t byCount = 0;     // non-zero: count points; zero: step by `step`
    BinaryAngle step = 0;         // parameter step when not by count; must be positive
    std::int16_t count = 0;       // in: wanted points (by count); out: points written
};

// Record of CircularArcToPoints; angles in radians. Only x and y are written.
struct ORBEL_CORE_API CircularArcRequest {
    clsDPoint centre;
    double radius = 0.0;
    double start = 0.0;
    double end = 0.0;
    clsDPoint* points = nullptr;
    std::uint8_t byCount = 0;
    double step = 0.0;            // angle step when not by count; must be positive
    std::int16_t count = 0;       // in: wanted points (by count); out: points written
};

// ---- Angle ranges ----

// c within the counter-clockwise range from a to b, both ends included; the range wraps
// through the half turn when b < a.
ORBEL_CORE_API bool InCircularRange(BinaryAngle a, BinaryAngle b, BinaryAngle c);
// 1 when value lies on the way from lo up to hi round the period [periodStart, periodEnd)
// (ends included), -1 otherwise (and for an empty or unbounded period).
ORBEL_CORE_API std::int32_t ValueInPeriodicRange(double lo, double hi, double value, double periodEnd,
                                                 double periodStart);

// ---- Points and arcs (the arc runs counter-clockwise from S to E about C) ----

ORBEL_CORE_API bool PointInArcSector(const clsDPoint& p, const clsDPoint& s, const clsDPoint& e,
                                     const clsDPoint& c);
// Within S's precision step of the circle and inside the sector.
ORBEL_CORE_API bool PointOnArc(const clsDPoint& p, const clsDPoint& s, const clsDPoint& e, const clsDPoint& c);
// Distance from the circle, or OUTSIDE_ARC_SECTOR.
ORBEL_CORE_API double DistanceToArc(const clsDPoint& p, const clsDPoint& s, const clsDPoint& e,
                                    const clsDPoint& c);
// The point of the circle about c through r in the direction of d (z null, precision 3).
// Returns out.
ORBEL_CORE_API clsDPoint* ProjectToCircle(clsDPoint* out, const clsDPoint& d, const clsDPoint& r,
                                          const clsDPoint& c);
// 0, or CIRCLE_POINTS_COLLINEAR with the record unchanged.
ORBEL_CORE_API std::int32_t CircleFromThreePoints(clsThreePointCircle* rec);

// ---- Arcs to points ----

// The parameter t of the ellipse x = rx sin t, y = ry sin(t + phase) whose point lies in
// the direction (radians).
ORBEL_CORE_API double EllipseParameterAngle(double rx, double ry, double phase, double direction);
// Points along an elliptical arc or the whole ellipse, counter-clockwise. 0, or
// ARC_INPUT_REFUSED (count 0) for a step that is not positive or a negative count.
ORBEL_CORE_API std::int32_t ArcToPoints(EllipticalArcRequest* request);
// Points along a circular arc, evenly spaced, the last exactly at the end angle (a full
// circle repeats its first point; a step longer than the arc gives none). 0, or ARC_INPUT_REFUSED (count 0) for a step that is
// not positive and finite, angles that are not finite or a count too small for an arc.
ORBEL_CORE_API std::int32_t CircularArcToPoints(CircularArcRequest* request);

// ---- Intersections ----

// Real roots of a x^2 + b x + c = 0 (none when a is 0): out[0] = (-b + sqrt d)/2a, then
// out[1] = (-b - sqrt d)/2a for two.
ORBEL_CORE_API std::int32_t SolveQuadratic(double a, double b, double c, double out[2]);
// The line y = m x + q, or x = x0 when vertical, with the circle
// x^2 + y^2 + 2D x + 2E y + F = 0; points z null, precision 3.
ORBEL_CORE_API std::int32_t LineCircleRoots(double m, double q, double x0, bool vertical, double D, double E,
                                            double F, clsDPoint out[2]);
// The infinite line through p0 and p1 with the circle.
ORBEL_CORE_API std::int32_t IntersectLineCircle(const clsDPoint& p0, const clsDPoint& p1, const clsDPoint& centre,
                                                double radius, clsDPoint out[2]);
// 0 for circles apart, nested or degenerate; 1 when they touch; else 2.
ORBEL_CORE_API std::int32_t IntersectCircles(const clsDPoint centres[2], const double radii[2], clsDPoint out[2]);

// ---- Arcs through a transform ----

// Maps centre, radius and start of the arc (start, sweep counter-clockwise) through t; the
// sweep is kept. True when the transform mirrors the arc: it then starts at the image of
// its old end.
ORBEL_CORE_API bool TransformArc(clsDPoint* centre, double* radius, BinaryAngle* start, std::uint32_t sweep,
                                 const clsTransform& t);

// ---- Curves ----

// A smooth curve of cubic pieces through the n points, every given point kept: a new list
// of addresses of new clsDPoint (the caller deletes the points and the list) stored in
// *out. 0, or -1 (nothing handed out) below 3 points or when memory runs out.
ORBEL_CORE_API std::int32_t FitCurveThroughPoints(bool finish, std::int32_t n, const clsDPoint* points,
                                                  clsList** out);
