/*
 * Checks plane geometry on points and angles: angle ranges, circles through three points, arcs
 * turned into runs of points, intersections, arcs under a transform and curves fitted through
 * points. Angles come as signed 32-bit binary angles with 2^32 units to a turn, which the
 * elliptical arcs take, or as radians, which the circular arcs take. Most arc tests fill a
 * request, run it through a helper into an array of marker points, then read back the count and
 * look for markers that should have survived. Refused arc input raises a message box, scripted
 * before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "orbel/GEORECT.h"
#include "orbel/GEORECT_ARC.h"
#include "orbel/tests/orbel_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// A point that no routine writes: shows a record left as it was.
const clsDPoint SENTINEL(-123456.0, -654321.0, 77.0, 3);

// Measures in the plane only; z plays no part.
double DistanceBetween(const clsDPoint& a, const clsDPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Every chord of the run (closing chord left out) is the same length.
void ExpectEvenChords(const std::vector<clsDPoint>& p, int n, double tolerance) {
    // The first chord is the yardstick, so two points must exist before p[1] is read. With exactly
    // two there is nothing to compare and the check passes.
    ASSERT_GE(n, 2);
    const double first = DistanceBetween(p[0], p[1]);
    for (int k = 1; k + 1 < n; ++k) EXPECT_NEAR(DistanceBetween(p[k], p[k + 1]), first, tolerance) << "chord " << k;
}


}  // namespace

// ---------------------------------------------------------------- angle ranges

TEST(ArcAngles, InCircularRangeWrapsThroughTheHalfTurn) {
    struct Case { BinaryAngle a, b, c; bool in; };
    // The range runs counter-clockwise from a to b, so swapping the ends gives the other part of
    // the circle. From 90 to -90 degrees it passes through 180 and leaves 0 outside. Equal ends
    // hold that one angle, not a whole turn.
    const Case cases[] = {
        {QUARTER, -QUARTER, INT32_MAX, true},    // wraps through the half turn
        {-QUARTER, QUARTER, INT32_MAX, false},
        {-QUARTER, QUARTER, 0, true},
        {QUARTER, -QUARTER, 0, false},
        {QUARTER, -QUARTER, INT32_MIN, true},
        {QUARTER, -QUARTER, QUARTER, true},      // both ends inside
        {QUARTER, -QUARTER, -QUARTER, true},
        {QUARTER, -QUARTER, QUARTER - 1, false},
        {QUARTER, -QUARTER, -QUARTER + 1, false},
        {5, 5, 5, true},
        {5, 5, 6, false},
    };
    for (const auto& c : cases) EXPECT_EQ(InCircularRange(c.a, c.b, c.c), c.in) << c.a << " " << c.b << " " << c.c;
}

TEST(ArcAngles, ValueInPeriodicRangeWalksRoundARing) {
    struct Case { double lo, hi, value, periodEnd, periodStart; std::int32_t result; };
    // A low end above the high end means the range passes the seam of the ring: from 8 to 2 on a
    // ring of 10 holds 9 and 0 but not 5. Both ends count as inside.
    const Case cases[] = {
        {2, 5, 3, 10, 0, 1},   {2, 5, 7, 10, 0, -1}, {8, 2, 9, 10, 0, 1},  {8, 2, 0, 10, 0, 1},
        {8, 2, 5, 10, 0, -1},  {2, 5, 2, 10, 0, 1},  {2, 5, 5, 10, 0, 1},  {5, 2, 3, 10, 0, -1},
        {14, 17, 15, 20, 10, 1},  // a ring that starts at index 10
        {18, 12, 11, 20, 10, 1},  {18, 12, 15, 20, 10, -1},
        {1, 2, 3, 4, 4, -1},      // an empty period: no way round
        {8, 2, 5, 0, 10, 1},      // a period given from its end: the fractions run the other way
        {8, 2, 9, 0, 10, -1},
    };
    // The rows with a reversed period follow from fractions (value - start) / (end - start). With
    // start 10 and end 0, the range 8 to 2 becomes 0.2 to 0.8, so 5 at 0.5 is inside and 9 at 0.1
    // is not.
    for (const auto& c : cases)
        EXPECT_EQ(ValueInPeriodicRange(c.lo, c.hi, c.value, c.periodEnd, c.periodStart), c.result)
            << c.lo << " " << c.hi << " " << c.value << " " << c.periodEnd << " " << c.periodStart;
}

TEST(ArcAngles, SectorOnArcAndDistance) {
    const clsDPoint c(0, 0), s(10000, 0), e(0, 10000);
    // The sector runs counter-clockwise from the start point to the end point as seen from the
    // centre, here east to north.
    EXPECT_TRUE(PointInArcSector(clsDPoint(7071, 7071), s, e, c));
    EXPECT_FALSE(PointInArcSector(clsDPoint(-7071, 7071), s, e, c));
    // The other way round the arc runs through west and south.
    EXPECT_TRUE(PointInArcSector(clsDPoint(-7071, -7071), e, s, c));

    EXPECT_TRUE(PointOnArc(clsDPoint(7071, 7071), s, e, c));        // 0.2 micron off
    // The point is about 11031 from the centre, some 1031 beyond the radius, although its
    // direction falls within the arc.
    EXPECT_FALSE(PointOnArc(clsDPoint(7800, 7800), s, e, c));       // 1 mm out: beyond the step
    EXPECT_FALSE(PointOnArc(clsDPoint(7071, -7071), s, e, c));      // on the circle, off the arc

    // Distance is measured along the ray from the centre: this point is 20000 out and the radius
    // is 10000.
    EXPECT_NEAR(DistanceToArc(clsDPoint(14142.1356, 14142.1356), s, e, c), 10000, 1e-3);
    EXPECT_NEAR(DistanceToArc(clsDPoint(3000, 4000), s, e, c), 5000, 1e-9);
    // Outside the sector the largest double comes back and not the distance to the nearer end, so
    // a caller must not take it for a length.
    EXPECT_EQ(DistanceToArc(clsDPoint(-5000, -5000), s, e, c), std::numeric_limits<double>::max());

    clsDPoint out(5.0, 5.0, 9.0, 0);
    // The second point only supplies the radius, 600 - 100 = 500 from the centre (100, 100). The
    // first lies in the direction (1, 1), so the result is 500 / sqrt(2) from the centre on each
    // axis. The z and precision that out held before are replaced.
    EXPECT_EQ(ProjectToCircle(&out, clsDPoint(1100, 1100), clsDPoint(100, 600), clsDPoint(100, 100)), &out);
    ExpectNearPoint(out, 100 + 500 / std::sqrt(2.0), 100 + 500 / std::sqrt(2.0), 1e-6);
    EXPECT_EQ(out.z, NUL);
    EXPECT_EQ(out.Precision(), 3);
}

// ---------------------------------------------------------------- circle through three points

TEST(ThreePointCircle, UnitCircleAndOffsetCircles) {
    clsThreePointCircle rec;
    rec.points[0] = clsDPoint(1, 0);
    rec.points[1] = clsDPoint(0, 1);
    rec.points[2] = clsDPoint(-1, 0);
    ASSERT_EQ(CircleFromThreePoints(&rec), 0);
    ExpectNearPoint(rec.centre, 0, 0, 1e-12);
    EXPECT_NEAR(rec.radius, 1, 1e-12);
    EXPECT_EQ(rec.angles[0], 0);
    EXPECT_EQ(rec.angles[1], QUARTER);
    // The half turn is reported as INT32_MIN, the only form it has in 32 signed bits.
    EXPECT_EQ(rec.angles[2], INT32_MIN);

    // Map-sized coordinates, and the branch where the first two points share their x.
    struct Case { double cx, cy, r; BinaryAngle a[3]; };
    // The second row starts with the angles 90 and -90 degrees, which puts the first two points on
    // one vertical line. In the last row squared coordinates reach 1e24, where doubles are about
    // 1.3e8 apart, so a solution built on raw squares could miss the centre by more than the 1
    // unit allowed.
    const Case cases[] = {
        {5.2e9, -3.1e9, 2.5e6, {0x12345678, -0x3000000, 0x70000000}},
        {1000, 2000, 500, {QUARTER, -QUARTER, 0}},
        {-7, 3, 0.25, {-0x60000000, 0x10000000, 0x50000000}},
        // A 1 m circle as survey coordinates in microns have it, ever further from the origin.
        {0, 0, 1e6, {0x12345678, -0x3000000, 0x70000000}},
        {1e7, 2e7, 1e6, {0x12345678, -0x3000000, 0x70000000}},
        {5e11, 1e12, 1e6, {0x12345678, -0x3000000, 0x70000000}},
    };
    for (const auto& c : cases) {
        clsThreePointCircle r;
        for (int k = 0; k < 3; ++k)
            r.points[k] = clsDPoint(c.cx + c.r * std::cos(RadiansOf(c.a[k])), c.cy + c.r * std::sin(RadiansOf(c.a[k])));
        ASSERT_EQ(CircleFromThreePoints(&r), 0) << c.cx;
        ExpectNearPoint(r.centre, c.cx, c.cy, c.r * 1e-6, std::to_string(c.cx));
        EXPECT_NEAR(r.radius, c.r, c.r * 1e-6);
        // The slack of 2000 units is about 2.9e-6 radians, which leaves room for the error of up
        // to 1e-6 of the radius accepted in the centre.
        for (int k = 0; k < 3; ++k) EXPECT_LE(AngleApart(r.angles[k], c.a[k]), 2000) << k;
    }
}

TEST(ThreePointCircle, CollinearPointsLeaveTheRecord) {
    clsThreePointCircle rec;
    rec.points[0] = clsDPoint(0, 0);
    rec.points[1] = clsDPoint(1000, 1000);
    rec.points[2] = clsDPoint(3000, 3000);
    rec.centre = SENTINEL;
    rec.radius = 42;
    // Failure is reported through the result alone. The centre and radius set beforehand must
    // survive, so a caller can keep its earlier circle.
    EXPECT_EQ(CircleFromThreePoints(&rec), CIRCLE_POINTS_COLLINEAR);
    EXPECT_EQ(rec.centre.x, SENTINEL.x);
    EXPECT_EQ(rec.radius, 42);
    // Two equal points fix no single circle, and they are reported in the same way as three on a
    // line.
    rec.points[2] = rec.points[1];  // two points the same
    EXPECT_EQ(CircleFromThreePoints(&rec), CIRCLE_POINTS_COLLINEAR);
}

// ---------------------------------------------------------------- elliptical arcs

namespace {

// One call of an arc routine into a fresh array of `room` sentinel points.
template <class Request>
struct RoutineRun {
    // Owns the array that request.points refers to. Moving the run keeps that pointer good, since
    // the vector hands over its buffer; a copied run would have a request still pointing into the
    // array of the first.
    std::vector<clsDPoint> points;
    Request request;
    std::int32_t result = 0;
};

template <class Request>
RoutineRun<Request> RunRoutine(Request request, int room, std::int32_t (*routine)(Request*)) {
    RoutineRun<Request> run;
    // The room must cover all the points the routine will write, plus one where a test checks that
    // the slot after the last is untouched.
    run.points.assign(static_cast<std::size_t>(room), SENTINEL);
    // The request came in by value, so neither this pointer nor the count written by the routine
    // reaches the caller's own request.
    request.points = run.points.data();
    run.result = routine(&request);
    // Copied after the call, because the routine writes the final count back into the request.
    run.request = request;
    return run;
}

using ArcRun = RoutineRun<EllipticalArcRequest>;
// Wraps ArcToPoints, so that the caller gets the points and the updated request together.
ArcRun RunArc(EllipticalArcRequest request, int room) { return RunRoutine(request, room, ArcToPoints); }

// All these arcs share the centre (1000, 2000), so the point at angle 0 is (1000 + r, 2000) and
// the one at a quarter turn (1000, 2000 + r).
EllipticalArcRequest CircleArc(double r, BinaryAngle start, BinaryAngle end, bool minor) {
    EllipticalArcRequest s;
    s.centre = clsDPoint(1000, 2000);
    s.a = r;
    s.b = 0;  // the circle byte takes a for both
    s.circle = 1;
    s.start = start;
    s.end = end;
    s.minor = minor ? 1 : 0;
    return s;
}

}  // namespace

TEST(EllipticalArc, PartialCircleByCountRunsBetweenTheDirections) {
    struct Case { BinaryAngle start, end; bool minor; double from, sweep; };  // degrees
    // Points run counter-clockwise whichever way is chosen, so the longer way from 0 to 90 degrees
    // starts at the end direction, 90, and sweeps 270 back to the start. In the two half-turn rows
    // neither way is shorter, and the run goes from start to end.
    const Case cases[] = {
        {0, QUARTER, true, 0, 90},                       // east to north, straight up at the end
        {0, QUARTER, false, 90, 270},                    // the longer way
        {0x60000000, -0x60000000, true, 135, 90},        // across the half turn
        {-QUARTER, QUARTER, false, -90, 180},            // half turn: south through east
        {QUARTER, -QUARTER, true, 90, 180},              // north through west
    };
    for (const auto& c : cases) {
        EllipticalArcRequest s = CircleArc(10000, c.start, c.end, c.minor);
        s.byCount = 1;
        s.count = 5;
        const ArcRun run = RunArc(s, 6);
        ASSERT_EQ(run.result, 0);
        ASSERT_EQ(run.request.count, 5);
        for (int k = 0; k < 5; ++k) {
            // Five points have four gaps between them, so the first case has its points at 0,
            // 22.5, 45, 67.5 and 90 degrees.
            const double deg = c.from + k * c.sweep / 4;
            ExpectNearPoint(run.points[static_cast<std::size_t>(k)], 1000 + 10000 * std::cos(deg * PI / 180),
                            2000 + 10000 * std::sin(deg * PI / 180), 1e-6,
                            std::to_string(c.start) + " " + std::to_string(c.end) + " point " + std::to_string(k));
            EXPECT_EQ(run.points[static_cast<std::size_t>(k)].z, SENTINEL.z);  // only x and y written
        }
        EXPECT_EQ(run.points[5].x, SENTINEL.x);
    }
}

TEST(EllipticalArc, PartialArcByStepCountsTruncatedStepsPlusOne) {
    struct Case { BinaryAngle step; int count; };
    // A quarter turn holds 0x40000000 / 0x06000000 = 10.67 steps, cut to 10, plus one for the
    // start, so 11 points. A step longer than the arc leaves 0 + 1 = 1.
    const Case cases[] = {{0x04000000, 17}, {0x06000000, 11}, {QUARTER, 2}, {0x7fffffff, 1}};
    for (const auto& c : cases) {
        EllipticalArcRequest s = CircleArc(10000, 0, QUARTER, true);
        s.step = c.step;
        const ArcRun run = RunArc(s, 40);
        ASSERT_EQ(run.result, 0);
        ASSERT_EQ(run.request.count, c.count) << c.step;
        const int last = c.count - 1;
        // The last point is put on the end direction whatever the step. With 11 points the tenth
        // is at 9 steps and the last at 10.67, so the final gap is 1.67 steps long; a single point
        // is the end, not the start.
        ExpectNearPoint(run.points[static_cast<std::size_t>(last)], 1000, 12000, 1e-6, "end");
        for (int k = 0; k < last; ++k) {
            const double t = k * RadiansOf(c.step);
            ExpectNearPoint(run.points[static_cast<std::size_t>(k)], 1000 + 10000 * std::cos(t), 2000 + 10000 * std::sin(t), 1e-6);
        }
        EXPECT_EQ(run.points[static_cast<std::size_t>(c.count)].x, SENTINEL.x);
    }
}

TEST(EllipticalArc, RotatedEllipseArcStaysOnTheEllipseBetweenItsDirections) {
    EllipticalArcRequest s;
    s.centre = clsDPoint(-5000, 7000);
    s.a = 20000;
    s.b = 10000;
    s.rotation = 0x10000000;  // 22.5 degrees
    // Start and end are directions seen from the centre, not parameters of the ellipse. This start
    // lies 45 degrees before the first axis, and with a twice b the matching parameter is about
    // -63.4 degrees.
    s.start = -0x10000000;
    s.end = 0x50000000;
    s.minor = 1;
    s.byCount = 1;
    s.count = 9;
    const ArcRun run = RunArc(s, 9);
    ASSERT_EQ(run.request.count, 9);
    const double rho = RadiansOf(s.rotation);
    // Works as a lower bound because the arc runs from -22.5 to 112.5 degrees and does not cross
    // the half turn, where binary angles jump from positive to negative.
    BinaryAngle previous = INT32_MIN;
    for (int k = 0; k < 9; ++k) {
        const clsDPoint& p = run.points[static_cast<std::size_t>(k)];
        const double dx = p.x - s.centre.x, dy = p.y - s.centre.y;
        // Turns the offset back by the rotation, so that u and v are measured along the ellipse's
        // own axes and the plain ellipse equation applies.
        const double u = dx * std::cos(rho) + dy * std::sin(rho), v = -dx * std::sin(rho) + dy * std::cos(rho);
        EXPECT_NEAR((u / s.a) * (u / s.a) + (v / s.b) * (v / s.b), 1.0, 1e-9) << k;
        const BinaryAngle direction = s.centre.BinaryAngleTo(p);
        // The end points may round to just outside the range, so 100 units, about 1.5e-7 radians,
        // are allowed at either end.
        EXPECT_TRUE(InCircularRange(s.start, s.end, direction) || AngleApart(direction, s.start) < 100 ||
                    AngleApart(direction, s.end) < 100) << k;
        EXPECT_GT(direction, previous) << "counter-clockwise at " << k;
        previous = direction;
    }
    EXPECT_LT(AngleApart(s.centre.BinaryAngleTo(run.points[0]), s.start), 100);
    EXPECT_LT(AngleApart(s.centre.BinaryAngleTo(run.points[8]), s.end), 100);
}

TEST(EllipticalArc, WholeEllipseByEvenCountMirrorsItsHalves) {
    EllipticalArcRequest s;
    s.centre = clsDPoint(300, -400);
    s.a = 20000;
    s.b = 10000;
    s.rotation = EIGHTH;
    // These two constants ask for the whole ellipse. The run is then an open ring that does not
    // repeat its first point, so a count of 8 gives 8 different points.
    s.start = WHOLE_ELLIPSE_START;
    s.end = WHOLE_ELLIPSE_END;
    s.byCount = 1;
    s.count = 8;
    const ArcRun run = RunArc(s, 9);
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.request.count, 8);
    // The first point lies along the first axis; the last four mirror the first four.
    ExpectNearPoint(run.points[0], 300 + 20000 * std::cos(PI / 4), -400 + 20000 * std::sin(PI / 4), 1e-6);
    for (int k = 0; k < 4; ++k) {
        // The centre (300, -400) is taken off first, since the halves mirror through the centre
        // and not through the origin.
        EXPECT_DOUBLE_EQ(run.points[static_cast<std::size_t>(k + 4)].x - 300, -(run.points[static_cast<std::size_t>(k)].x - 300));
        EXPECT_DOUBLE_EQ(run.points[static_cast<std::size_t>(k + 4)].y + 400, -(run.points[static_cast<std::size_t>(k)].y + 400));
    }
    // PointRun holds a pointer to changeable points while run is const here, so the cast is needed
    // to pass the array on.
    PointRun ring{const_cast<clsDPoint*>(run.points.data()), 8};
    EXPECT_FALSE(IsRingClockwise(&ring));
    EXPECT_EQ(run.points[8].x, SENTINEL.x);
}

TEST(EllipticalArc, WholeCircleByOddCountOrStepIsEvenAndComplete) {
    struct Case { bool byCount; std::int16_t count; BinaryAngle step; int expected; };
    // A step only sets the count: 0x05000000 goes 51.2 times into 2^32, which gives 51 points.
    // Unlike an open arc there is no extra one, because the end of a full turn is the start again.
    const Case cases[] = {
        {true, 7, 0, 7}, {true, 1, 0, 1}, {true, 64, 0, 64}, {false, 0, 0x04444444, 60}, {false, 0, 0x05000000, 51},
    };
    for (const auto& c : cases) {
        EllipticalArcRequest s = CircleArc(5000, WHOLE_ELLIPSE_START, WHOLE_ELLIPSE_END, false);
        s.byCount = c.byCount ? 1 : 0;
        s.count = c.count;
        s.step = c.step;
        const ArcRun run = RunArc(s, c.expected + 1);
        ASSERT_EQ(run.request.count, c.expected);
        for (int k = 0; k < c.expected; ++k) {
            // The points are spread evenly over the turn and not laid out by the step: with 51
            // they are 360 / 51 = 7.06 degrees apart, although the step asked for was 7.03.
            const double t = TWO_PI * k / c.expected;
            ExpectNearPoint(run.points[static_cast<std::size_t>(k)], 1000 + 5000 * std::cos(t), 2000 + 5000 * std::sin(t), 1e-6,
                            "count " + std::to_string(c.expected) + " point " + std::to_string(k));
        }
        EXPECT_EQ(run.points[static_cast<std::size_t>(c.expected)].x, SENTINEL.x);
    }
}

TEST(EllipticalArc, StepsAreRefusedOrBounded) {
    EllipticalArcRequest s = CircleArc(5000, 0, QUARTER, true);
    for (BinaryAngle step : {0, -5}) {
        scriptedPrompter().expect(ui::IDOK, "ArcToPoints");
        s.step = step;
        // Set to a value other than 0, so that the check below proves that a refusal clears the
        // count.
        s.count = 99;
        const ArcRun run = RunArc(s, 2);
        EXPECT_EQ(run.result, ARC_INPUT_REFUSED);
        EXPECT_EQ(run.request.count, 0);
        EXPECT_EQ(run.points[0].x, SENTINEL.x);
    }
    // A step of one unit would ask for a quarter of 2^32 points: the count stays 16-bit.
    s.step = 1;
    ArcRun run = RunArc(s, ARC_MAX_POINTS);
    ASSERT_EQ(run.request.count, ARC_MAX_POINTS);
    // Cutting the count must not cut the arc: the last point is still the end at 90 degrees,
    // (1000, 2000 + 5000).
    ExpectNearPoint(run.points.back(), 1000, 7000, 1e-6);
    s = CircleArc(5000, WHOLE_ELLIPSE_START, WHOLE_ELLIPSE_END, false);
    // On a whole turn this step would ask for 2^32 points, a number that does not even fit in 32
    // bits.
    s.step = 1;
    run = RunArc(s, ARC_MAX_POINTS);
    EXPECT_EQ(run.request.count, ARC_MAX_POINTS);
}

// ---------------------------------------------------------------- circular arcs

namespace {

using CircularRun = RoutineRun<CircularArcRequest>;
// The counterpart of RunArc for circular requests, with the same rules for the room and the
// markers.
CircularRun RunCircular(CircularArcRequest request, int room) {
    return RunRoutine(request, room, CircularArcToPoints);
}

}  // namespace

TEST(CircularArc, FullCircleByCountClosesWithEqualChords) {
    CircularArcRequest s;
    s.centre = clsDPoint(1e6, 2e6);
    s.radius = 25000;
    s.start = 0.3;
    s.end = 0.3;  // an end not past the start goes round once
    s.byCount = 1;
    s.count = 64;
    const CircularRun run = RunCircular(s, 65);
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.request.count, 64);
    // A full circle is closed here: the last point repeats the first, so 64 points give 63 chords.
    // The whole ellipse of ArcToPoints stays open instead.
    EXPECT_EQ(run.points[63], run.points[0]);
    ExpectEvenChords(run.points, 64, 1e-6);
    ExpectNearPoint(run.points[63], 1e6 + 25000 * std::cos(0.3), 2e6 + 25000 * std::sin(0.3), 1e-9);
    EXPECT_EQ(run.points[64].x, SENTINEL.x);
}

TEST(CircularArc, PartialArcsGiveThePartsCountsEvenlySpaced) {
    struct Case { double start, end; bool byCount; std::int16_t count; double step; int expected; };
    // Four steps of PI / 8 fill the quarter, but four points have three gaps, so they end up 30
    // degrees apart instead of 22.5. The row from -20 PI to -41.5 PI has a sweep of -21.5 PI,
    // which wraps to half of PI.
    const Case cases[] = {
        {0, HALF_PI, true, 5, 0, 4},                 // by count: count - 1 points
        {0, HALF_PI, true, 2, 0, 1},                 // just the end point
        {0, HALF_PI, false, 0, PI / 8, 4},           // by step: the truncated number of steps
        {0, HALF_PI, false, 0, PI / 16, 8},
        {0, HALF_PI, false, 0, PI / 3, 1},           // one step and a half: just the end point
        {3 * HALF_PI, HALF_PI, true, 7, 0, 6},       // end below start: wraps once
        {-20 * PI, -41.5 * PI, true, 3, 0, 2},
        {0, 3 * PI, true, 7, 0, 6},                  // an end given beyond a turn is the sweep asked for
    };
    for (const auto& c : cases) {
        CircularArcRequest s;
        s.radius = 1000;
        s.start = c.start;
        s.end = c.end;
        s.byCount = c.byCount ? 1 : 0;
        s.count = c.count;
        s.step = c.step;
        const CircularRun run = RunCircular(s, 12);
        ASSERT_EQ(run.result, 0);
        ASSERT_EQ(run.request.count, c.expected) << c.start << " " << c.end;
        // The end is checked in all rows because a run of one point consists of the end alone.
        ExpectNearPoint(run.points[static_cast<std::size_t>(c.expected - 1)], 1000 * std::cos(c.end), 1000 * std::sin(c.end), 1e-9);
        // With a single point the start is not part of the run, so there is nothing to compare it
        // with.
        if (c.expected > 1) {
            ExpectNearPoint(run.points[0], 1000 * std::cos(c.start), 1000 * std::sin(c.start), 1e-9);
            ExpectEvenChords(run.points, c.expected, 1e-9);
        }
        EXPECT_EQ(run.points[static_cast<std::size_t>(c.expected)].x, SENTINEL.x);
    }

    // A step longer than the arc: no points, and nothing written before the array either.
    CircularArcRequest s;
    s.radius = 1000;
    s.end = HALF_PI;
    s.step = PI;
    s.count = 9;
    std::vector<clsDPoint> room(3, SENTINEL);
    // Points at the middle of three markers, so that a write at index count - 1, which is -1 for
    // no points, would land in room[0] and show.
    s.points = room.data() + 1;
    // An arc shorter than one step is a normal empty result: it returns 0 and raises no box,
    // unlike the refused input in the next test.
    EXPECT_EQ(CircularArcToPoints(&s), 0);
    EXPECT_EQ(s.count, 0);
    for (const auto& p : room) EXPECT_EQ(p.x, SENTINEL.x);
}

TEST(CircularArc, UnusableStepsCountsAndAnglesAreRefused) {
    struct Case { bool byCount; std::int16_t count; double step, start, end; };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A count of 1 is refused because count - 1 would leave no points. The last row has a finite
    // start, but near 1e300 neighbouring doubles are far more than a turn apart, so it names no
    // direction.
    const Case cases[] = {
        {false, 9, 0, 0, 1},   {false, 9, -0.1, 0, 1}, {false, 9, nan, 0, 1}, {false, 9, inf, 0, 1},
        {true, 1, 0, 0, 1},    {true, 0, 0, 0, 1},     {true, -3, 0, 0, 1},   {true, 5, 0, nan, 1},
        {true, 5, 0, 0, -inf}, {true, 5, 0, 1e300, 0},
    };
    for (const auto& c : cases) {
        scriptedPrompter().expect(ui::IDOK, "CircularArcToPoints");
        CircularArcRequest s;
        s.radius = 10;
        s.byCount = c.byCount ? 1 : 0;
        s.count = c.count;
        s.step = c.step;
        s.start = c.start;
        s.end = c.end;
        const CircularRun run = RunCircular(s, 2);
        EXPECT_EQ(run.result, ARC_INPUT_REFUSED) << c.count << " " << c.step;
        EXPECT_EQ(run.request.count, 0);
        EXPECT_EQ(run.points[0].x, SENTINEL.x);
    }
    // Shows that each scripted answer was used, so each refused row did raise its box.
    EXPECT_EQ(scriptedPrompter().pending(), 0u);

    CircularArcRequest s;
    s.radius = 10;
    s.start = 0;
    s.end = 1;
    // A tiny positive step is accepted, though it would make 1e12 steps; the count is held to the
    // maximum instead.
    s.step = 1e-12;
    const CircularRun run = RunCircular(s, ARC_MAX_POINTS);
    EXPECT_EQ(run.request.count, ARC_MAX_POINTS);
}

// ---------------------------------------------------------------- intersections

TEST(Intersections, QuadraticLineAndCircle) {
    double roots[2] = {0, 0};
    // The larger root comes first: (3 + 1) / 2 = 2, then (3 - 1) / 2 = 1. A double root is counted
    // once.
    EXPECT_EQ(SolveQuadratic(1, -3, 2, roots), 2);
    EXPECT_EQ(roots[0], 2);
    EXPECT_EQ(roots[1], 1);
    EXPECT_EQ(SolveQuadratic(1, 2, 1, roots), 1);
    EXPECT_EQ(roots[0], -1);
    EXPECT_EQ(SolveQuadratic(1, 0, 1, roots), 0);
    // With a zero leading coefficient no root is given, although x + 1 = 0 has one, so callers
    // must handle the linear case themselves.
    EXPECT_EQ(SolveQuadratic(0, 1, 1, roots), 0);

    struct Case { clsDPoint p0, p1; int n; double x0, y0, x1, y1; };
    // The two points define an endless line and not a segment: the last row crosses the circle
    // although both its points lie outside. Where there are two results, the one with the larger x
    // comes first, or with the larger y on a vertical line.
    const Case cases[] = {
        {{-1, 3}, {1, 3}, 2, 4, 3, -4, 3},     // horizontal
        {{3, 0}, {3, 1}, 2, 3, 4, 3, -4},      // vertical
        {{0, 5}, {9, 5}, 1, 0, 5, 0, 0},       // tangent
        {{0, 6}, {9, 6}, 0, 0, 0, 0, 0},       // apart
        {{10, 10}, {11, 11}, 2, 5 / std::sqrt(2.0), 5 / std::sqrt(2.0), -5 / std::sqrt(2.0), -5 / std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        clsDPoint out[2] = {SENTINEL, SENTINEL};
        ASSERT_EQ(IntersectLineCircle(c.p0, c.p1, clsDPoint(0, 0), 5, out), c.n) << c.p0.x;
        if (c.n >= 1) ExpectNearPoint(out[0], c.x0, c.y0, 1e-12);
        if (c.n == 2) ExpectNearPoint(out[1], c.x1, c.y1, 1e-12);
        if (c.n >= 1) {
            EXPECT_EQ(out[0].z, NUL);
            EXPECT_EQ(out[0].Precision(), 3);
        }
    }
    // Off the origin, through the general circle equation.
    clsDPoint out[2];
    ASSERT_EQ(IntersectLineCircle(clsDPoint(0, 2000), clsDPoint(1, 2000), clsDPoint(1000, 2000), 500, out), 2);
    ExpectNearPoint(out[0], 1500, 2000, 1e-9);
    ExpectNearPoint(out[1], 500, 2000, 1e-9);
}

TEST(Intersections, TwoCircles) {
    struct Case { clsDPoint c1; double r0, r1; int n; };
    // In the fifth row the crossing points have x = 6000 / 2 = 3000 and y = sqrt(5000^2 - 3000^2)
    // = 4000, and the one with positive y comes first. In the last row they are (3, 4) and (3,
    // -4), only 8 apart.
    const Case cases[] = {
        {{10000, 0}, 5000, 5000, 1},   // touching
        {{12000, 0}, 5000, 5000, 0},   // apart
        {{1000, 0}, 5000, 2000, 0},    // one inside the other
        {{0, 0}, 5000, 5000, 0},       // the same circle: nothing to tell
        {{6000, 0}, 5000, 5000, 2},
        {{6, 0}, 5, 5, 1},             // two points within a millimetre count as one
    };
    for (const auto& c : cases) {
        const clsDPoint centres[2] = {clsDPoint(0, 0), c.c1};
        const double radii[2] = {c.r0, c.r1};
        clsDPoint out[2];
        EXPECT_EQ(IntersectCircles(centres, radii, out), c.n) << c.c1.x;
        // The radius test leaves out the tiny pair, which also gives one point but nowhere near
        // (5000, 0).
        if (c.n == 1 && c.r0 > 5) ExpectNearPoint(out[0], 5000, 0, 1e-9);
        if (c.n == 2) {
            ExpectNearPoint(out[0], 3000, 4000, 1e-9);
            ExpectNearPoint(out[1], 3000, -4000, 1e-9);
            EXPECT_EQ(out[0].z, NUL);
        }
    }
}

// ---------------------------------------------------------------- arcs through a transform

TEST(TransformArcs, KeepsOrReversesTheSense) {
    // Quarter arc east to north, radius 100 mm about (100, 200).
    struct Case { clsTransform t; bool reversed; BinaryAngle start; double radius; };
    // A reversed arc gets a new start so that it still runs counter-clockwise. Mirrored in the x
    // axis, 0 to 90 degrees becomes 0 to -90, and the arc now starts at the image of its old end,
    // -90. In the y axis it becomes 180 to 90 and starts at 90.
    const Case cases[] = {
        {clsTransform(clsDPoint(5, 5), 2, 2, EIGHTH), false, EIGHTH, 200000},
        {clsTransform(1, 0, 0, -1, 0, 0), true, -QUARTER, 100000},        // mirrored in the x axis
        {clsTransform(-1, 0, 0, 1, 50, 0), true, QUARTER, 100000},        // mirrored in the y axis
    };
    for (const auto& c : cases) {
        clsDPoint centre(100, 200, 7.0, 4);
        double radius = 100000;
        BinaryAngle start = 0;
        EXPECT_EQ(TransformArc(&centre, &radius, &start, QUARTER, c.t), c.reversed);
        const clsDPoint expected = c.t.TransformPoint(clsDPoint(100, 200));
        ExpectNearPoint(centre, expected.x, expected.y, 1e-9);
        EXPECT_EQ(centre.z, 7.0);
        EXPECT_EQ(centre.Precision(), 4);
        EXPECT_NEAR(radius, c.radius, 1e-9);
        EXPECT_LE(AngleApart(start, c.start), 1);
    }
    // A full circle has no middle: the mapping's orientation decides.
    clsDPoint centre(0, 0);
    double radius = 10000;
    BinaryAngle start = EIGHTH;
    // The sweep of 0 stands for the full circle. The start of 45 degrees is mirrored to -45, and
    // the call writes it back into start.
    EXPECT_TRUE(TransformArc(&centre, &radius, &start, 0, clsTransform(1, 0, 0, -1, 0, 0)));
    EXPECT_LE(AngleApart(start, -EIGHTH), 1);
    // This mapping is a plain quarter turn with determinant 0 * 0 - (-1) * 1 = 1, so the sense is
    // kept.
    EXPECT_FALSE(TransformArc(&centre, &radius, &start, 0, clsTransform(0, -1, 1, 0, 0, 0)));
}

// ---------------------------------------------------------------- curves

namespace {

// Takes over the list. It holds pointers to points allocated one by one, so each point is copied
// out and deleted before the list itself goes; the caller must not use the list afterwards.
std::vector<clsDPoint> TakeCurve(clsList* list) {
    std::vector<clsDPoint> out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsDPoint* p = nullptr;
        EXPECT_EQ(list->GetAt(i, &p), LIST_DONE);
        out.push_back(*p);
        delete p;
    }
    delete list;
    return out;
}

// Index of each given point in the curve, in order; -1 when one is missing.
std::vector<int> FindGiven(const std::vector<clsDPoint>& curve, const std::vector<clsDPoint>& given) {
    std::vector<int> at;
    std::size_t from = 0;
    for (const auto& g : given) {
        int found = -1;
        for (std::size_t i = from; i < curve.size(); ++i)
            if (curve[i].x == g.x && curve[i].y == g.y) {
                found = static_cast<int>(i);
                from = i + 1;
                break;
            }
        at.push_back(found);
    }
    return at;
}

}  // namespace

TEST(CurveFit, ThreePointsKeepEndsAndMiddle) {
    const std::vector<clsDPoint> given = {{0, 0}, {500000, 300000}, {1000000, 0}};
    clsList* list = nullptr;
    ASSERT_EQ(FitCurveThroughPoints(true, 3, given.data(), &list), 0);
    ASSERT_NE(list, nullptr);
    // The elements are pointers to points and not the points themselves, which TakeCurve relies on
    // when it deletes them.
    EXPECT_EQ(list->GetElementSize(), static_cast<std::int32_t>(sizeof(clsDPoint*)));
    const auto curve = TakeCurve(list);
    ASSERT_GT(curve.size(), 3u);
    EXPECT_EQ(curve.front().x, 0);
    EXPECT_EQ(curve.back().x, 1000000);
    const auto at = FindGiven(curve, given);
    EXPECT_EQ(at[0], 0);
    // Index 0 belongs to the first given point, and a missing middle point would give -1, so this
    // covers both its presence and its place.
    EXPECT_GT(at[1], 0);
    EXPECT_EQ(at[2], static_cast<int>(curve.size()) - 1);
    EXPECT_EQ(curve[1].z, NUL);
    EXPECT_EQ(curve[1].Precision(), 3);
}

TEST(CurveFit, PointsOfACircleGiveACurveOnIt) {
    const double r = 1e6;
    std::vector<clsDPoint> given;
    for (int k = 0; k < 10; ++k) given.emplace_back(r * std::cos(k * 0.3), r * std::sin(k * 0.3));
    for (bool finish : {true, false}) {
        clsList* list = nullptr;
        ASSERT_EQ(FitCurveThroughPoints(finish, 10, given.data(), &list), 0);
        const auto curve = TakeCurve(list);
        // With or without the finish flag, the given points must all be there in their order; only
        // the finished curve is also checked for its shape.
        for (int at : FindGiven(curve, given)) EXPECT_GE(at, 0) << finish;  // every point kept, in order
        if (finish) {
            EXPECT_GT(curve.size(), 30u);
            // The points are 0.3 radians apart, so a straight chord dips r * (1 - cos(0.15)),
            // about 1.1 percent of r, inside the circle. The tolerance of 0.02 percent therefore
            // fails points added along the chords.
            for (const auto& p : curve) EXPECT_NEAR(std::hypot(p.x, p.y), r, r * 2e-4);
        }
    }
}

TEST(CurveFit, StraightRunsAddNothingAndShortRunsAreRefused) {
    const std::vector<clsDPoint> line = {{0, 0}, {1000, 1000}, {2000, 2000}, {5000, 5000}};
    clsList* list = nullptr;
    ASSERT_EQ(FitCurveThroughPoints(true, 4, line.data(), &list), 0);
    // On a straight line no points are needed in between, so the curve is just the four given
    // ones.
    EXPECT_EQ(TakeCurve(list).size(), 4u);

    // A marker address that is only compared and never followed: a refused call must leave the
    // caller's pointer alone, not even setting it to null.
    clsList* untouched = reinterpret_cast<clsList*>(0x1);
    EXPECT_EQ(FitCurveThroughPoints(true, 2, line.data(), &untouched), -1);
    EXPECT_EQ(untouched, reinterpret_cast<clsList*>(0x1));
}
