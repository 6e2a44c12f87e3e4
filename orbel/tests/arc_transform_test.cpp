/*
 * Checks the arc, circle, intersection, curve fitting and transform routines against values worked
 * out by hand or with plain trigonometry. Angles come in two forms: signed 32-bit binary angles,
 * where the integer range is one full turn, and radians as doubles for the circular arcs. The arc
 * tests fill a request record, let a shared runner point it at an array of marker points, and then
 * read back the status, the written count and the untouched marker behind the last point. Refused
 * input needs a scripted answer queued before the call, because the routines report it through a
 * message box. The transform tests map points forward and back, and count how often the inverse is
 * recomputed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "orbel/GEORECT.h"
#include "orbel/GEORECT_ARC.h"
#include "orbel/tests/point_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {


// A full turn is 2^32 units, so 2^30 is 90 degrees. The half turn, 2^31, does not fit as a
// positive value and appears as INT32_MIN throughout these tests.
constexpr BinaryAngle QUARTER = 0x40000000;
constexpr BinaryAngle EIGHTH = 0x20000000;

// A point that no routine writes: shows a record left as it was.
const clsDPoint SENTINEL(-123456.0, -654321.0, 77.0, 3);

// 2^31 units make PI radians, so QUARTER gives PI / 2 and a negative angle gives negative radians,
// down to -PI for INT32_MIN.
double RadiansOf(BinaryAngle a) { return a * (PI / 2147483648.0); }

// Measured in the plane: z takes no part, which matters because the routines often leave or set z
// to NUL.
double DistanceBetween(const clsDPoint& a, const clsDPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Difference of two binary angles, the short way round, in units.
std::int64_t AngleApart(BinaryAngle a, BinaryAngle b) {
    // The subtraction runs unsigned so that it wraps instead of overflowing, and reading the
    // result as signed picks the short way. For 0x70000000 and -0x70000000 the difference is
    // 0xE0000000, read as -0x20000000: 45 degrees apart across the half turn, not 315.
    const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    // Widened to 64 bits before the sign is dropped, since a difference of exactly half a turn is
    // INT32_MIN and has no positive 32-bit counterpart.
    return std::llabs(static_cast<std::int64_t>(d));
}

// Compares x and y only; tests that care about z or the precision check them separately. A
// tolerance of 0 asks for exact equality.
void ExpectNearPoint(const clsDPoint& got, double x, double y, double tolerance, const std::string& what = {}) {
    EXPECT_NEAR(got.x, x, tolerance) << what;
    EXPECT_NEAR(got.y, y, tolerance) << what;
}

// Every chord of the run (closing chord left out) is the same length.
void ExpectEvenChords(const std::vector<clsDPoint>& p, int n, double tolerance) {
    // Two points are needed before p[0] and p[1] may be read. A failed ASSERT leaves only this
    // helper, so the calling test goes on after it.
    ASSERT_GE(n, 2);
    const double first = DistanceBetween(p[0], p[1]);
    for (int k = 1; k + 1 < n; ++k) EXPECT_NEAR(DistanceBetween(p[k], p[k + 1]), first, tolerance) << "chord " << k;
}

// Counts the ComputeInverse calls, to see which changes skip it.
class CountingTransform : public clsTransform {
public:
    using clsTransform::clsTransform;
    // Counts and then passes the call on, so the inverse stays correct for the checks that follow.
    // A call made while the base class is still being constructed does not reach this override.
    void ComputeInverse() override {
        ++calls;
        clsTransform::ComputeInverse();
    }
    int calls = 0;
};

// One infinite or NaN inverse coefficient is enough to fail, so a division by a zero determinant
// cannot slip through unnoticed.
bool AllInverseFinite(const clsTransform& t) {
    return std::isfinite(t.IA()) && std::isfinite(t.IB()) && std::isfinite(t.IC()) && std::isfinite(t.ID()) &&
           std::isfinite(t.ITx()) && std::isfinite(t.ITy());
}

}  // namespace

// ---------------------------------------------------------------- angle ranges

TEST(ArcAngles, InCircularRangeWrapsThroughTheHalfTurn) {
    // The range runs counter-clockwise from a to b, so swapping the ends selects the other part of
    // the circle. From QUARTER to -QUARTER it passes 180 degrees, where the integer jumps from
    // INT32_MAX to INT32_MIN, and both of those must be inside. Equal ends mean that one angle,
    // not a full turn.
    struct Case { BinaryAngle a, b, c; bool in; };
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
    // The answer is 1 inside and -1 outside, ends included. When lo is above hi the range passes
    // the end of the period: 8 to 2 in a ring of 0 to 10 holds 9 and 0 but not 5.
    struct Case { double lo, hi, value, periodEnd, periodStart; std::int32_t result; };
    // In the rows with the period reversed, positions are fractions counted from periodStart 10
    // down to 0: 8 lies at 0.2, 2 at 0.8 and 5 at 0.5, so 5 is inside, while 9 at 0.1 is not.
    const Case cases[] = {
        {2, 5, 3, 10, 0, 1},   {2, 5, 7, 10, 0, -1}, {8, 2, 9, 10, 0, 1},  {8, 2, 0, 10, 0, 1},
        {8, 2, 5, 10, 0, -1},  {2, 5, 2, 10, 0, 1},  {2, 5, 5, 10, 0, 1},  {5, 2, 3, 10, 0, -1},
        {14, 17, 15, 20, 10, 1},  // a ring that starts at index 10
        {18, 12, 11, 20, 10, 1},  {18, 12, 15, 20, 10, -1},
        {1, 2, 3, 4, 4, -1},      // an empty period: no way round
        {8, 2, 5, 0, 10, 1},      // a period given from its end: the fractions run the other way
        {8, 2, 9, 0, 10, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueInPeriodicRange(c.lo, c.hi, c.value, c.periodEnd, c.periodStart), c.result)
            << c.lo << " " << c.hi << " " << c.value << " " << c.periodEnd << " " << c.periodStart;
}

TEST(ArcAngles, SectorOnArcAndDistance) {
    // A quarter circle of radius 10000 about the origin, counter-clockwise from east to north.
    // Passing the ends in the other order names the remaining three quarters.
    const clsDPoint c(0, 0), s(10000, 0), e(0, 10000);
    EXPECT_TRUE(PointInArcSector(clsDPoint(7071, 7071), s, e, c));
    EXPECT_FALSE(PointInArcSector(clsDPoint(-7071, 7071), s, e, c));
    // The other way round the arc runs through west and south.
    EXPECT_TRUE(PointInArcSector(clsDPoint(-7071, -7071), e, s, c));

    EXPECT_TRUE(PointOnArc(clsDPoint(7071, 7071), s, e, c));        // 0.2 micron off
    // This point is about 11031 from the centre, some 1031 outside the radius, although its
    // direction lies well inside the sector.
    EXPECT_FALSE(PointOnArc(clsDPoint(7800, 7800), s, e, c));       // 1 mm out: beyond the step
    EXPECT_FALSE(PointOnArc(clsDPoint(7071, -7071), s, e, c));      // on the circle, off the arc

    // The first point is 20000 from the centre and the second 5000, so the distance to the arc
    // comes out positive from outside and from inside alike.
    EXPECT_NEAR(DistanceToArc(clsDPoint(14142.1356, 14142.1356), s, e, c), 10000, 1e-3);
    EXPECT_NEAR(DistanceToArc(clsDPoint(3000, 4000), s, e, c), 5000, 1e-9);
    // A point whose direction misses the sector gets the largest double, not the distance to the
    // nearer end of the arc.
    EXPECT_EQ(DistanceToArc(clsDPoint(-5000, -5000), s, e, c), std::numeric_limits<double>::max());

    // Starts with a z and a precision that differ from the expected ones, so the checks below
    // prove that the whole point is rewritten and not just x and y.
    clsDPoint out(5.0, 5.0, 9.0, 0);
    // The circle is given by a point on it and its centre, here radius 500 about (100, 100). The
    // projected point lies at 45 degrees, so both coordinates become 100 + 353.55.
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
    // The angles are the directions from the found centre to the three points, in the order given.
    // The third one points west, which is the half turn and therefore INT32_MIN.
    EXPECT_EQ(rec.angles[0], 0);
    EXPECT_EQ(rec.angles[1], QUARTER);
    EXPECT_EQ(rec.angles[2], INT32_MIN);

    // Map-sized coordinates, and the branch where the first two points share their x.
    struct Case { double cx, cy, r; BinaryAngle a[3]; };
    // In the second row the angles QUARTER and -QUARTER put the first two points directly above
    // each other. The first row has a radius of 2.5e6 at coordinates near 5e9, where neighbouring
    // doubles are about 1e-6 apart, hence tolerances that grow with the radius.
    const Case cases[] = {
        {5.2e9, -3.1e9, 2.5e6, {0x12345678, -0x3000000, 0x70000000}},
        {1000, 2000, 500, {QUARTER, -QUARTER, 0}},
        {-7, 3, 0.25, {-0x60000000, 0x10000000, 0x50000000}},
    };
    for (const auto& c : cases) {
        clsThreePointCircle r;
        for (int k = 0; k < 3; ++k)
            r.points[k] = clsDPoint(c.cx + c.r * std::cos(RadiansOf(c.a[k])), c.cy + c.r * std::sin(RadiansOf(c.a[k])));
        ASSERT_EQ(CircleFromThreePoints(&r), 0) << c.cx;
        ExpectNearPoint(r.centre, c.cx, c.cy, c.r * 1e-6, std::to_string(c.cx));
        EXPECT_NEAR(r.radius, c.r, c.r * 1e-6);
        // 2000 units are about 3e-6 radians, which leaves room for the rounding of large
        // coordinates.
        for (int k = 0; k < 3; ++k) EXPECT_LE(AngleApart(r.angles[k], c.a[k]), 2000) << k;
    }
}

TEST(ThreePointCircle, CollinearPointsLeaveTheRecord) {
    clsThreePointCircle rec;
    rec.points[0] = clsDPoint(0, 0);
    rec.points[1] = clsDPoint(1000, 1000);
    rec.points[2] = clsDPoint(3000, 3000);
    // Preset values show that a refused call writes neither centre nor radius.
    rec.centre = SENTINEL;
    rec.radius = 42;
    EXPECT_EQ(CircleFromThreePoints(&rec), CIRCLE_POINTS_COLLINEAR);
    EXPECT_EQ(rec.centre.x, SENTINEL.x);
    EXPECT_EQ(rec.radius, 42);
    // Two equal points fix no circle either, and they are reported with the same code as three
    // points on a line.
    rec.points[2] = rec.points[1];  // two points the same
    EXPECT_EQ(CircleFromThreePoints(&rec), CIRCLE_POINTS_COLLINEAR);
}

// ---------------------------------------------------------------- elliptical arcs

namespace {

// One call of an arc routine into a fresh array of `room` sentinel points.
template <class Request>
struct RoutineRun {
    // Owns the array that request.points refers to. Moving a run keeps that pointer valid because
    // the vector hands over its storage, but in a copied run the pointer would still refer to the
    // first run's array.
    std::vector<clsDPoint> points;
    Request request;
    std::int32_t result = 0;
};

// The request is taken by value, so the caller's record keeps its count and can be used again;
// what the routine wrote back is found in the returned copy. Tests ask for more room than the
// expected count so that the extra marker point reveals a write past the end.
template <class Request>
RoutineRun<Request> RunRoutine(Request request, int room, std::int32_t (*routine)(Request*)) {
    RoutineRun<Request> run;
    run.points.assign(static_cast<std::size_t>(room), SENTINEL);
    // Must follow the assign, which allocates the storage; any pointer the caller had put into the
    // request is replaced here.
    request.points = run.points.data();
    run.result = routine(&request);
    // Copied only after the call, because the routine reports the number of points by overwriting
    // count.
    run.request = request;
    return run;
}

using ArcRun = RoutineRun<EllipticalArcSpec>;
ArcRun RunArc(EllipticalArcSpec request, int room) { return RunRoutine(request, room, ArcToPoints); }

// The centre (1000, 2000) is fixed here, and the expected coordinates in the tests below are built
// on it.
EllipticalArcSpec CircleArc(double r, BinaryAngle start, BinaryAngle end, bool minor) {
    EllipticalArcSpec s;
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
    // The points run counter-clockwise through sweep degrees beginning at from. With minor off,
    // the arc from 0 to QUARTER takes the remaining 270 degrees and so begins at the end
    // direction, 90. At exactly half a turn neither way is shorter, and both such rows here run
    // from start to end.
    struct Case { BinaryAngle start, end; bool minor; double from, sweep; };  // degrees
    const Case cases[] = {
        {0, QUARTER, true, 0, 90},                       // east to north, straight up at the end
        {0, QUARTER, false, 90, 270},                    // the longer way
        {0x60000000, -0x60000000, true, 135, 90},        // across the half turn
        {-QUARTER, QUARTER, false, -90, 180},            // half turn: south through east
        {QUARTER, -QUARTER, true, 90, 180},              // north through west
    };
    for (const auto& c : cases) {
        EllipticalArcSpec s = CircleArc(10000, c.start, c.end, c.minor);
        s.byCount = 1;
        s.count = 5;
        const ArcRun run = RunArc(s, 6);
        ASSERT_EQ(run.result, 0);
        ASSERT_EQ(run.request.count, 5);
        for (int k = 0; k < 5; ++k) {
            // Five points include both ends and therefore make four steps: the first row gives 0,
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
    // The count is the whole number of steps in the sweep plus one. A quarter holds 16 steps of
    // 0x04000000, giving 17 points; it holds 10.67 steps of 0x06000000, giving 10 + 1 = 11; a step
    // longer than the arc gives 0 + 1 = 1.
    const Case cases[] = {{0x04000000, 17}, {0x06000000, 11}, {QUARTER, 2}, {0x7fffffff, 1}};
    for (const auto& c : cases) {
        EllipticalArcSpec s = CircleArc(10000, 0, QUARTER, true);
        s.step = c.step;
        const ArcRun run = RunArc(s, 40);
        ASSERT_EQ(run.result, 0);
        ASSERT_EQ(run.request.count, c.count) << c.step;
        const int last = c.count - 1;
        // The last point is the exact end of the arc, not a multiple of the step. With 11 points
        // the tenth lies at 75.9 degrees and the last at 90, so the final gap is longer than the
        // 8.4 degree step. When only one point is made, it is this end.
        ExpectNearPoint(run.points[static_cast<std::size_t>(last)], 1000, 12000, 1e-6, "end");
        for (int k = 0; k < last; ++k) {
            const double t = k * RadiansOf(c.step);
            ExpectNearPoint(run.points[static_cast<std::size_t>(k)], 1000 + 10000 * std::cos(t), 2000 + 10000 * std::sin(t), 1e-6);
        }
        EXPECT_EQ(run.points[static_cast<std::size_t>(c.count)].x, SENTINEL.x);
    }
}

TEST(EllipticalArc, RotatedEllipseArcStaysOnTheEllipseBetweenItsDirections) {
    EllipticalArcSpec s;
    s.centre = clsDPoint(-5000, 7000);
    s.a = 20000;
    s.b = 10000;
    s.rotation = 0x10000000;  // 22.5 degrees
    // The directions run from -22.5 to 112.5 degrees, 135 degrees in all, so the minor arc is the
    // one from start to end.
    s.start = -0x10000000;
    s.end = 0x50000000;
    s.minor = 1;
    s.byCount = 1;
    s.count = 9;
    const ArcRun run = RunArc(s, 9);
    ASSERT_EQ(run.request.count, 9);
    const double rho = RadiansOf(s.rotation);
    // The smallest angle lets the first point pass the order check. Comparing plain integers works
    // only because this arc does not cross the half turn.
    BinaryAngle previous = INT32_MIN;
    for (int k = 0; k < 9; ++k) {
        const clsDPoint& p = run.points[static_cast<std::size_t>(k)];
        const double dx = p.x - s.centre.x, dy = p.y - s.centre.y;
        // Turns the offset from the centre back by the rotation, which gives coordinates along the
        // ellipse's own axes for the equation below.
        const double u = dx * std::cos(rho) + dy * std::sin(rho), v = -dx * std::sin(rho) + dy * std::cos(rho);
        EXPECT_NEAR((u / s.a) * (u / s.a) + (v / s.b) * (v / s.b), 1.0, 1e-9) << k;
        const BinaryAngle direction = s.centre.BinaryAngleTo(p);
        // start and end are directions seen from the centre, as BinaryAngleTo gives them, not
        // parameter angles of the ellipse. The 100 units allow for rounding at the two ends, where
        // a point may fall just outside the range.
        EXPECT_TRUE(InCircularRange(s.start, s.end, direction) || AngleApart(direction, s.start) < 100 ||
                    AngleApart(direction, s.end) < 100) << k;
        EXPECT_GT(direction, previous) << "counter-clockwise at " << k;
        previous = direction;
    }
    EXPECT_LT(AngleApart(s.centre.BinaryAngleTo(run.points[0]), s.start), 100);
    EXPECT_LT(AngleApart(s.centre.BinaryAngleTo(run.points[8]), s.end), 100);
}

TEST(EllipticalArc, WholeEllipseByEvenCountMirrorsItsHalves) {
    EllipticalArcSpec s;
    s.centre = clsDPoint(300, -400);
    s.a = 20000;
    s.b = 10000;
    s.rotation = EIGHTH;
    // This pair of values asks for the whole ellipse. The eight points are then all different: the
    // first is not repeated to close the ring.
    s.start = WHOLE_ELLIPSE_START;
    s.end = WHOLE_ELLIPSE_END;
    s.byCount = 1;
    s.count = 8;
    const ArcRun run = RunArc(s, 9);
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.request.count, 8);
    // The first point lies along the first axis; the last four mirror the first four.
    ExpectNearPoint(run.points[0], 300 + 20000 * std::cos(PI / 4), -400 + 20000 * std::sin(PI / 4), 1e-6);
    // With an even count, point k + 4 lies opposite point k through the centre, so its offset from
    // (300, -400) has the reverse sign in both coordinates.
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(run.points[static_cast<std::size_t>(k + 4)].x - 300, -(run.points[static_cast<std::size_t>(k)].x - 300));
        EXPECT_DOUBLE_EQ(run.points[static_cast<std::size_t>(k + 4)].y + 400, -(run.points[static_cast<std::size_t>(k)].y + 400));
    }
    // The run is const while PointRun takes a plain pointer, hence the cast; the array itself was
    // not created const.
    PointRun ring{const_cast<clsDPoint*>(run.points.data()), 8};
    EXPECT_FALSE(IsRingClockwise(&ring));
    EXPECT_EQ(run.points[8].x, SENTINEL.x);
}

TEST(EllipticalArc, WholeCircleByOddCountOrStepIsEvenAndComplete) {
    struct Case { bool byCount; std::int16_t count; BinaryAngle step; int expected; };
    // By step, the count is the whole number of steps in a full turn: 2^32 / 0x05000000 is 51.2,
    // so 51 points. There is no extra point for the end, unlike in a partial arc.
    const Case cases[] = {
        {true, 7, 0, 7}, {true, 1, 0, 1}, {true, 64, 0, 64}, {false, 0, 0x04444444, 60}, {false, 0, 0x05000000, 51},
    };
    for (const auto& c : cases) {
        EllipticalArcSpec s = CircleArc(5000, WHOLE_ELLIPSE_START, WHOLE_ELLIPSE_END, false);
        s.byCount = c.byCount ? 1 : 0;
        s.count = c.count;
        s.step = c.step;
        const ArcRun run = RunArc(s, c.expected + 1);
        ASSERT_EQ(run.request.count, c.expected);
        for (int k = 0; k < c.expected; ++k) {
            // The spacing follows from the final count and not from the requested step: 51 points
            // lie 7.06 degrees apart although the step was 7.03, so no shorter gap is left at the
            // end.
            const double t = TWO_PI * k / c.expected;
            ExpectNearPoint(run.points[static_cast<std::size_t>(k)], 1000 + 5000 * std::cos(t), 2000 + 5000 * std::sin(t), 1e-6,
                            "count " + std::to_string(c.expected) + " point " + std::to_string(k));
        }
        EXPECT_EQ(run.points[static_cast<std::size_t>(c.expected)].x, SENTINEL.x);
    }
}

TEST(EllipticalArc, StepsAreRefusedOrBounded) {
    EllipticalArcSpec s = CircleArc(5000, 0, QUARTER, true);
    for (BinaryAngle step : {0, -5}) {
        // One answer is queued for each refused call, and it has to be in place before the routine
        // runs.
        scriptedPrompter().expect(ui::IDOK, "ArcToPoints");
        s.step = step;
        // A leftover count that must not survive: a refused request reports 0 points.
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
    // Even when the count is capped, the last point is the end of the arc, straight above the
    // centre by the radius of 5000.
    ExpectNearPoint(run.points.back(), 1000, 7000, 1e-6);
    s = CircleArc(5000, WHOLE_ELLIPSE_START, WHOLE_ELLIPSE_END, false);
    s.step = 1;
    run = RunArc(s, ARC_MAX_POINTS);
    EXPECT_EQ(run.request.count, ARC_MAX_POINTS);
}

// ---------------------------------------------------------------- circular arcs

namespace {

using CircularRun = RoutineRun<CircularArcSpec>;
CircularRun RunCircular(CircularArcSpec request, int room) {
    return RunRoutine(request, room, CircularArcToPoints);
}

}  // namespace

TEST(CircularArc, FullCircleByCountClosesWithEqualChords) {
    CircularArcSpec s;
    s.centre = clsDPoint(1e6, 2e6);
    s.radius = 25000;
    s.start = 0.3;
    // Angles are radians here. The full circle by count includes the closing point, so 64 points
    // make 63 chords and the last point equals the first, unlike the whole ellipse above.
    s.end = 0.3;  // an end not past the start goes round once
    s.byCount = 1;
    s.count = 64;
    const CircularRun run = RunCircular(s, 65);
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(run.request.count, 64);
    EXPECT_EQ(run.points[63], run.points[0]);
    ExpectEvenChords(run.points, 64, 1e-6);
    ExpectNearPoint(run.points[63], 1e6 + 25000 * std::cos(0.3), 2e6 + 25000 * std::sin(0.3), 1e-9);
    EXPECT_EQ(run.points[64].x, SENTINEL.x);
}

TEST(CircularArc, PartialArcsGiveThePartsCountsEvenlySpaced) {
    struct Case { double start, end; bool byCount; std::int16_t count; double step; int expected; };
    // A partial arc by count gives one point fewer than asked: a count of 5 over 90 degrees gives
    // points at 0, 30, 60 and 90. By step, the whole number of steps is itself the number of
    // points, so PI / 8 gives the same four. The 3 * PI row spreads 540 degrees over six points,
    // 108 degrees apart.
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
        CircularArcSpec s;
        s.radius = 1000;
        s.start = c.start;
        s.end = c.end;
        s.byCount = c.byCount ? 1 : 0;
        s.count = c.count;
        s.step = c.step;
        const CircularRun run = RunCircular(s, 12);
        ASSERT_EQ(run.result, 0);
        ASSERT_EQ(run.request.count, c.expected) << c.start << " " << c.end;
        // The raw end angle can be used unreduced because cosine and sine repeat: -41.5 * PI
        // points the same way as HALF_PI.
        ExpectNearPoint(run.points[static_cast<std::size_t>(c.expected - 1)], 1000 * std::cos(c.end), 1000 * std::sin(c.end), 1e-9);
        // A single point is the end of the arc, so there is no start point to check and no chord
        // to measure.
        if (c.expected > 1) {
            ExpectNearPoint(run.points[0], 1000 * std::cos(c.start), 1000 * std::sin(c.start), 1e-9);
            ExpectEvenChords(run.points, c.expected, 1e-9);
        }
        EXPECT_EQ(run.points[static_cast<std::size_t>(c.expected)].x, SENTINEL.x);
    }

    // A step longer than the arc: no points, and nothing written before the array either.
    CircularArcSpec s;
    s.radius = 1000;
    s.end = HALF_PI;
    s.step = PI;
    s.count = 9;
    // The routine gets the middle of three marker points. With a count of 0, writing the end point
    // at index count - 1 would land in the first one.
    std::vector<clsDPoint> room(3, SENTINEL);
    s.points = room.data() + 1;
    // A valid step that is longer than the arc counts as success with no points, whereas the
    // unusable steps in the next test are refused.
    EXPECT_EQ(CircularArcToPoints(&s), 0);
    EXPECT_EQ(s.count, 0);
    for (const auto& p : room) EXPECT_EQ(p.x, SENTINEL.x);
}

TEST(CircularArc, UnusableStepsCountsAndAnglesAreRefused) {
    struct Case { bool byCount; std::int16_t count; double step, start, end; };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // By count at least 2 is needed, since one point fewer is produced. The start of 1e300 is
    // finite but still refused: doubles of that size lie so far apart that adding a turn changes
    // nothing.
    const Case cases[] = {
        {false, 9, 0, 0, 1},   {false, 9, -0.1, 0, 1}, {false, 9, nan, 0, 1}, {false, 9, inf, 0, 1},
        {true, 1, 0, 0, 1},    {true, 0, 0, 0, 1},     {true, -3, 0, 0, 1},   {true, 5, 0, nan, 1},
        {true, 5, 0, 0, -inf}, {true, 5, 0, 1e300, 0},
    };
    for (const auto& c : cases) {
        scriptedPrompter().expect(ui::IDOK, "CircularArcToPoints");
        CircularArcSpec s;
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
    // No queued answer may be left over, so every refused request above did show its box.
    EXPECT_EQ(scriptedPrompter().pending(), 0u);

    CircularArcSpec s;
    s.radius = 10;
    s.start = 0;
    s.end = 1;
    // One radian at this step would need 1e12 points. The step is positive and finite, so the
    // request is not refused but capped.
    s.step = 1e-12;
    const CircularRun run = RunCircular(s, ARC_MAX_POINTS);
    EXPECT_EQ(run.request.count, ARC_MAX_POINTS);
}

// ---------------------------------------------------------------- intersections

TEST(Intersections, QuadraticLineAndCircle) {
    double roots[2] = {0, 0};
    // The roots of x^2 - 3x + 2 come larger first, and a double root is reported once. With a
    // leading coefficient of 0 the answer is 0 roots, although x + 1 = 0 has a solution.
    EXPECT_EQ(SolveQuadratic(1, -3, 2, roots), 2);
    EXPECT_EQ(roots[0], 2);
    EXPECT_EQ(roots[1], 1);
    EXPECT_EQ(SolveQuadratic(1, 2, 1, roots), 1);
    EXPECT_EQ(roots[0], -1);
    EXPECT_EQ(SolveQuadratic(1, 0, 1, roots), 0);
    EXPECT_EQ(SolveQuadratic(0, 1, 1, roots), 0);

    struct Case { clsDPoint p0, p1; int n; double x0, y0, x1, y1; };
    // The two points only fix the direction of an endless line: in the first row they span x from
    // -1 to 1, yet the crossings lie at 4 and -4. The expected order of the two crossings is part
    // of the check.
    const Case cases[] = {
        {{-1, 3}, {1, 3}, 2, 4, 3, -4, 3},     // horizontal
        {{3, 0}, {3, 1}, 2, 3, 4, 3, -4},      // vertical
        {{0, 5}, {9, 5}, 1, 0, 5, 0, 0},       // tangent
        {{0, 6}, {9, 6}, 0, 0, 0, 0, 0},       // apart
        {{10, 10}, {11, 11}, 2, 5 / std::sqrt(2.0), 5 / std::sqrt(2.0), -5 / std::sqrt(2.0), -5 / std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        // Starting from marker points with another z and precision shows that found crossings
        // carry NUL and 3.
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
    // In the last row the crossings are (3, 4) and (3, -4), only 8 apart, and they are merged into
    // one; a thousand times larger, as in the row before it, the same figure gives two.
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
        // Checks the touching point only. The small pair of circles also gives one point, but its
        // place is left open here.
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
    // A mirrored arc still has to run counter-clockwise, so its new start is the image of its old
    // end. Mirrored in the x axis, the quarter from 0 to 90 degrees becomes 0 to -90, and the
    // start is reported as -QUARTER.
    const Case cases[] = {
        {clsTransform(clsDPoint(5, 5), 2, 2, EIGHTH), false, EIGHTH, 200000},
        {clsTransform(1, 0, 0, -1, 0, 0), true, -QUARTER, 100000},        // mirrored in the x axis
        {clsTransform(-1, 0, 0, 1, 50, 0), true, QUARTER, 100000},        // mirrored in the y axis
    };
    for (const auto& c : cases) {
        // The odd z and precision must come through unchanged, since only x and y of the centre
        // are mapped.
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
    // A sweep of 0 stands for the full circle. The mirror has determinant -1 and answers true; the
    // quarter turn below has determinant 1 and answers false.
    EXPECT_TRUE(TransformArc(&centre, &radius, &start, 0, clsTransform(1, 0, 0, -1, 0, 0)));
    EXPECT_LE(AngleApart(start, -EIGHTH), 1);
    EXPECT_FALSE(TransformArc(&centre, &radius, &start, 0, clsTransform(0, -1, 1, 0, 0, 0)));
}

// ---------------------------------------------------------------- curves

namespace {

// Takes over the list: the elements are pointers to separately allocated points, so each point is
// copied out and deleted, and then the list itself. The caller must not touch the list afterwards.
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
    // The search goes on behind the last match, so the given points must appear in their order and
    // a repeated point needs a match of its own. The comparison is exact: fitting has to pass
    // given points through unrounded. A missing point leaves the position alone, and later ones
    // are still looked for.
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
    EXPECT_EQ(list->GetElementSize(), static_cast<std::int32_t>(sizeof(clsDPoint*)));
    const auto curve = TakeCurve(list);
    ASSERT_GT(curve.size(), 3u);
    EXPECT_EQ(curve.front().x, 0);
    EXPECT_EQ(curve.back().x, 1000000);
    const auto at = FindGiven(curve, given);
    EXPECT_EQ(at[0], 0);
    EXPECT_GT(at[1], 0);
    EXPECT_EQ(at[2], static_cast<int>(curve.size()) - 1);
    EXPECT_EQ(curve[1].z, NUL);
    EXPECT_EQ(curve[1].Precision(), 3);
}

TEST(CurveFit, PointsOfACircleGiveACurveOnIt) {
    const double r = 1e6;
    std::vector<clsDPoint> given;
    for (int k = 0; k < 10; ++k) given.emplace_back(r * std::cos(k * 0.3), r * std::sin(k * 0.3));
    // With finish set the curve must be dense, over 30 points for 10 given, and stay within 200 of
    // the radius of 1e6. Without it, only the presence and order of the given points are required.
    for (bool finish : {true, false}) {
        clsList* list = nullptr;
        ASSERT_EQ(FitCurveThroughPoints(finish, 10, given.data(), &list), 0);
        const auto curve = TakeCurve(list);
        for (int at : FindGiven(curve, given)) EXPECT_GE(at, 0) << finish;  // every point kept, in order
        if (finish) {
            EXPECT_GT(curve.size(), 30u);
            for (const auto& p : curve) EXPECT_NEAR(std::hypot(p.x, p.y), r, r * 2e-4);
        }
    }
}

TEST(CurveFit, StraightRunsAddNothingAndShortRunsAreRefused) {
    const std::vector<clsDPoint> line = {{0, 0}, {1000, 1000}, {2000, 2000}, {5000, 5000}};
    clsList* list = nullptr;
    ASSERT_EQ(FitCurveThroughPoints(true, 4, line.data(), &list), 0);
    EXPECT_EQ(TakeCurve(list).size(), 4u);

    // A made-up address that is only compared and never followed; it shows that a refused call
    // leaves the caller's pointer alone.
    clsList* untouched = reinterpret_cast<clsList*>(0x1);
    EXPECT_EQ(FitCurveThroughPoints(true, 2, line.data(), &untouched), -1);
    EXPECT_EQ(untouched, reinterpret_cast<clsList*>(0x1));
}

// ---------------------------------------------------------------- transforms

TEST(Transform, CoefficientsPointsAndRoundTrips) {
    const clsTransform identity;
    const clsDPoint p(12.5, -3.25, 8.0, 6);
    const clsDPoint q = identity.TransformPoint(p);
    EXPECT_EQ(q.x, 12.5);
    EXPECT_EQ(q.y, -3.25);
    EXPECT_EQ(q.z, 8.0);
    EXPECT_EQ(q.Precision(), 6);

    const clsTransform t(2, 1, -1, 3, 100, 200);
    // Fixes the order of the coefficients: x becomes 2x + 1y + 100 and y becomes -1x + 3y + 200,
    // so (1, 1) maps to (103, 202).
    ExpectNearPoint(t.TransformPoint(clsDPoint(1, 1)), 103, 202, 0);
    EXPECT_NEAR(t.GetScale(), std::sqrt(5.0), 1e-15);

    // Map-sized points and random affine mappings: back within the precision step.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coefficient(-3, 3), offset(-1e9, 1e9), coordinate(-1e11, 1e11);
    for (int i = 0; i < 200; ++i) {
        clsTransform m(coefficient(rng), coefficient(rng), coefficient(rng), coefficient(rng), offset(rng), offset(rng));
        // Nearly flat mappings are left out, because their inverse would magnify rounding beyond
        // the precision step.
        if (std::fabs(m.A() * m.D() - m.B() * m.C()) < 0.1) continue;
        ASSERT_TRUE(m.IsInvertible());
        clsDPoint points[2] = {clsDPoint(coordinate(rng), coordinate(rng), 5.0, i % 9), clsDPoint(0, 0)};
        const clsDPoint original[2] = {points[0], points[1]};
        m.TransformPointsInPlace(points, 2);
        // Input and output are the same array, so this also covers mapping in place. The originals
        // were copied beforehand for that reason.
        m.InverseTransformPoints(points, points, 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(points[k] == original[k]) << i;
            EXPECT_EQ(points[k].z, original[k].z);
            EXPECT_EQ(points[k].Precision(), original[k].Precision());
        }
    }
}

TEST(Transform, NoChangeSkipsTheInverse) {
    struct Case { const char* what; void (*change)(CountingTransform&); int calls; };
    // Only the combined operations skip the work when nothing changes; the Linear ones, Translate
    // and Set recompute the inverse even for neutral arguments. Invert and SetIdentity do without
    // a computation although they change the mapping.
    const Case cases[] = {
        {"Scale(1, 1)", [](CountingTransform& t) { t.Scale(1, 1); }, 0},
        {"Rotate(0)", [](CountingTransform& t) { t.Rotate(0); }, 0},
        {"ScaleRotate(1, 1, 0)", [](CountingTransform& t) { t.ScaleRotate(1, 1, 0); }, 0},
        {"ScaleLinear(1, 1)", [](CountingTransform& t) { t.ScaleLinear(1, 1); }, 1},
        {"RotateLinear(0)", [](CountingTransform& t) { t.RotateLinear(0); }, 1},
        {"Translate", [](CountingTransform& t) { t.Translate(clsDPoint(0, 0)); }, 1},
        {"Set", [](CountingTransform& t) { t.Set(clsTransform()); }, 1},
        {"Invert", [](CountingTransform& t) { t.Invert(); }, 0},
        {"SetIdentity", [](CountingTransform& t) { t.SetIdentity(); }, 0},
    };
    for (const auto& c : cases) {
        CountingTransform t(2, 1, -1, 3, 100, 200);
        // Reset after construction, so that only the operation under test is counted.
        t.calls = 0;
        const clsTransform before(t);
        c.change(t);
        EXPECT_EQ(t.calls, c.calls) << c.what;
        // Wrapping what in a string compares the text; comparing the bare pointers would compare
        // addresses.
        if (c.calls == 0 && std::string(c.what) != "Invert" && std::string(c.what) != "SetIdentity") {
            EXPECT_EQ(t.A(), before.A()) << c.what;
            EXPECT_EQ(t.Ty(), before.Ty()) << c.what;
            EXPECT_EQ(t.ITx(), before.ITx()) << c.what;
        }
    }
}

TEST(Transform, RotationsScalesAndComposition) {
    clsTransform r;
    r.Rotate(QUARTER);
    // The tolerance of 0 demands an exact quarter turn: computed through cos(PI / 2), x would come
    // out near 6e-17 instead of 0.
    ExpectNearPoint(r.TransformPoint(clsDPoint(1, 0)), 0, 1, 0);
    clsTransform shifted;
    shifted.Translate(clsDPoint(5, 0));
    // Rotate acts after the mapping so far and therefore turns the offset too, from (5, 0) to (0,
    // 5).
    shifted.Rotate(QUARTER);
    EXPECT_EQ(shifted.Tx(), 0);
    EXPECT_EQ(shifted.Ty(), 5);

    const clsDPoint pivot(1000, -2000);
    clsTransform about;
    about.ScaleRotateAbout(2, 2, 0, pivot);
    ExpectNearPoint(about.TransformPoint(pivot), 1000, -2000, 0);
    ExpectNearPoint(about.TransformPoint(clsDPoint(1010, -1990)), 1020, -1980, 1e-12);

    // The two building constructors against their definitions.
    const clsDPoint p(37, -11);
    for (const auto& [sx, sy, angle] : {std::tuple{1.0, 1.0, EIGHTH}, std::tuple{2.0, 3.0, 0},
                                       std::tuple{2.0, -0.5, 0x12345678}}) {
        const double co = std::cos(RadiansOf(angle)), si = std::sin(RadiansOf(angle));
        // The place of the point among the arguments selects the constructor. Given first, it is
        // added before scaling and turning; given last, it is the fixed point, and the turn comes
        // before the scale. With unequal scales the two orders give different results.
        const clsTransform params(pivot, sx, sy, angle);  // R S (p + P)
        const double ux = sx * (p.x + pivot.x), uy = sy * (p.y + pivot.y);
        ExpectNearPoint(params.TransformPoint(p), co * ux - si * uy, si * ux + co * uy, 1e-9);
        const clsTransform around(sx, sy, angle, pivot);  // P + S R (p - P)
        const double vx = p.x - pivot.x, vy = p.y - pivot.y;
        ExpectNearPoint(around.TransformPoint(p), pivot.x + sx * (co * vx - si * vy), pivot.y + sy * (si * vx + co * vy), 1e-9);
        // ScaleRotate: scale first, then turn.
        clsTransform sr;
        sr.ScaleRotate(sx, sy, angle);
        ExpectNearPoint(sr.TransformPoint(p), co * sx * p.x - si * sy * p.y, si * sx * p.x + co * sy * p.y, 1e-9);
    }

    // Multiply: the other after this one.
    clsTransform first(2, 1, -1, 3, 100, 200);
    const clsTransform second(0.5, -2, 1, 1, -7, 9);
    // Worked out before Multiply, which changes first itself.
    const clsDPoint expected = second.TransformPoint(first.TransformPoint(p));
    first.Multiply(second);
    ExpectNearPoint(first.TransformPoint(p), expected.x, expected.y, 1e-9);

    // Invert swaps the mapping and its inverse.
    clsTransform inv(2, 0, 0, 4, 10, 20);
    inv.Invert();
    ExpectNearPoint(inv.TransformPoint(clsDPoint(12, 24)), 1, 1, 1e-12);
    ExpectNearPoint(clsTransform(inv).TransformPoint(clsDPoint(12, 24)), 1, 1, 1e-12);

    clsTransform linear(1, 0, 0, 1, 5, 6);
    // The Linear operations leave the offset alone: (1, 1) is scaled to (2, 3) and turned to (-3,
    // 2), and only then is the unchanged (5, 6) added.
    linear.ScaleLinear(2, 3);
    linear.RotateLinear(QUARTER);
    ExpectNearPoint(linear.TransformPoint(clsDPoint(1, 1)), -3 + 5, 2 + 6, 1e-12);
}

TEST(Transform, RectanglesAndSizes) {
    clsTransform eighth;
    eighth.Rotate(EIGHTH);
    // The result is the upright box around the turned square: its corners reach 7.07 to either
    // side and 14.14 up.
    const Rectangle box = eighth.TransformRect(Rectangle(0, 0, 10, 10));
    EXPECT_NEAR(box.MinX(), -7.0710678, 1e-6);
    EXPECT_NEAR(box.MinY(), 0, 1e-12);
    EXPECT_NEAR(box.Width(), 14.1421356, 1e-6);
    EXPECT_NEAR(box.Height(), 14.1421356, 1e-6);
    EXPECT_EQ(box.Origin().z, NUL);
    EXPECT_EQ(box.Origin().Precision(), 3);

    const Rectangle flipped = clsTransform().TransformRectFlipY(Rectangle(5, 10, 20, 30));
    EXPECT_EQ(flipped.MinX(), 5);
    // The flipped rectangle starts at the former far edge, 10 + 30 = 40, and its negative height
    // runs back to 10.
    EXPECT_EQ(flipped.MinY(), 40);
    EXPECT_EQ(flipped.Width(), 20);
    EXPECT_EQ(flipped.Height(), -30);

    const clsTransform scale(2, 0, 0, 4, 100, 0);
    Rectangle back;
    scale.InverseTransformRect(&back, Rectangle(100, 0, 20, 40));
    EXPECT_EQ(back.MinX(), 0);
    EXPECT_EQ(back.Width(), 10);
    EXPECT_EQ(back.Height(), 10);

    clsTransform quarter(2, 0, 0, 2, 0, 0);
    quarter.Rotate(QUARTER);
    // A size has no position or sign: 10 by 4 is doubled to 20 by 8, and the quarter turn swaps it
    // to 8 by 20.
    const clsDSize size = quarter.TransformSize(clsDSize(10, 4));
    EXPECT_NEAR(size.Width(), 8, 1e-12);
    EXPECT_NEAR(size.Height(), 20, 1e-12);
    clsDSize inverse;
    quarter.InverseTransformSize(&inverse, clsDSize(8, 20));
    EXPECT_NEAR(inverse.Width(), 10, 1e-12);
    EXPECT_NEAR(inverse.Height(), 4, 1e-12);
}

TEST(Transform, ScaleRotationDecomposition) {
    struct Case { double sx, sy; BinaryAngle angle; };
    // Mirroring is reported as a negative sy with sx staying positive. The last row must come back
    // as a half turn with scales of 1, not as scales of -1 without a turn.
    const Case cases[] = {{1, 1, 0}, {2, 3, EIGHTH}, {0.5, -2, 0x30000000}, {4, -4, -0x70000000}, {1, 1, INT32_MIN}};
    for (const auto& c : cases) {
        clsTransform t;
        t.ScaleRotate(c.sx, c.sy, c.angle);
        t.Translate(clsDPoint(1e7, -3e7));  // the offset takes no part
        double sx = 0, sy = 0;
        BinaryAngle angle = 0;
        t.GetScaleRotation(&sx, &sy, &angle);
        EXPECT_NEAR(sx, c.sx, 1e-12) << c.angle;
        EXPECT_NEAR(sy, c.sy, 1e-12) << c.angle;
        EXPECT_LE(AngleApart(angle, c.angle), 1) << c.angle;
    }
    EXPECT_EQ(UnitPointX.x, 1);
    EXPECT_EQ(UnitPointY.y, 1);
    EXPECT_EQ(UnitPointY.z, NUL);
}

TEST(Transform, SingularMappingGivesNoNonFiniteInverse) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double a, b, c, d, tx, ty; };
    // The rows cover a zero determinant (1 * 4 - 2 * 2), an all-zero matrix, an infinite
    // coefficient, and one whose determinant of 1e-400 underflows to 0 although its coefficients
    // are not zero.
    const Case cases[] = {{1, 2, 2, 4, 0, 0}, {0, 0, 0, 0, 5, 5}, {inf, 0, 0, 1, 0, 0}, {1e-200, 0, 0, 1e-200, 0, 0}};
    for (const auto& c : cases) {
        clsTransform t(c.a, c.b, c.c, c.d, c.tx, c.ty);
        EXPECT_FALSE(t.IsInvertible()) << c.a;
        EXPECT_TRUE(AllInverseFinite(t)) << c.a;
        clsDPoint p(3, 4);
        t.InverseTransformPoints(&p, &p, 1);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.a;
        // A singular state is not permanent: usable coefficients make the same object invertible
        // again.
        t.SetCoefficients(1, 0, 0, 1, 0, 0);
        EXPECT_TRUE(t.IsInvertible());
    }
    clsTransform flat;
    flat.Scale(0, 1);
    EXPECT_FALSE(flat.IsInvertible());
    EXPECT_TRUE(AllInverseFinite(flat));
    EXPECT_FALSE(clsTransform(flat).IsInvertible());
}

TEST(Transform, DeviceAndShortPoints) {
    struct Case { double x, y; std::int32_t limit; std::int32_t dx, dy; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both coordinates are halved together, first until x fits and then until y does, which keeps
    // their proportion. From (10, 300000) it takes four halvings to reach y = 18750, and x has
    // shrunk to 0 by then. Halving rounds down, which is why -1 never reaches 0.
    const Case cases[] = {
        {12.9, -7.9, 32767, 12, -7},                 // whole parts, towards zero
        {100000, 50000, 32767, 25000, 12500},        // halved while x is too large
        {-100000, 3, 32767, -25000, 0},
        {10, 300000, 32767, 0, 18750},               // then while y is
        {-1, -900000, 32767, -1, -28125},            // -1 stays -1
        {1e30, 5e29, 32767, 0, 0},                   // beyond 32 bits: saturates, then halves
        {nan, 5, 32767, 0, 0},                       // no number: y takes it up too
        {50, 60, -4, 0, 0},                          // a limit below zero still ends
    };
    const clsTransform identity;
    for (const auto& c : cases) {
        std::int32_t x = 99, y = 99;
        identity.ToDevicePoint(clsDPoint(c.x, c.y), &x, &y, c.limit);
        // The expected values in the table are not used for this row. Instead x must lie in the
        // upper half of the allowed range, so it was not halved more than needed, and y must still
        // be half of x.
        if (c.x == 1e30) {
            EXPECT_LE(std::abs(x), 32767);
            EXPECT_GT(x, 16383);
            EXPECT_NEAR(static_cast<double>(y) / x, 0.5, 1e-3);
        } else {
            EXPECT_EQ(x, c.dx) << c.x << ", " << c.y;
            EXPECT_EQ(y, c.dy) << c.x << ", " << c.y;
        }
    }
    const clsLPoint device = clsTransform(0.5, 0, 0, -0.5, 100, 100).ToDevicePoint(clsDPoint(20, 20), 32767);
    EXPECT_EQ(device.X(), 110);
    EXPECT_EQ(device.Y(), 90);

    // Against the plain halving loop, over the whole 32-bit range and assorted limits.
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX), limits(1, 70000);
    for (int i = 0; i < 20000; ++i) {
        // The varying shifts spread the values over many sizes, and every third x is -1, the value
        // that halving leaves unchanged.
        const std::int32_t x0 = i % 3 ? any(rng) >> (i % 29) : -1, y0 = any(rng) >> (i % 31);
        const std::int32_t limit = i % 5 ? 32767 : limits(rng);
        // The reference runs in 64 bits so that negating INT32_MIN does not overflow.
        std::int64_t rx = x0, ry = y0;
        while ((rx < 0 ? -rx : rx) > limit && rx != -1) { rx >>= 1; ry >>= 1; }
        while ((ry < 0 ? -ry : ry) > limit && ry != -1) { rx >>= 1; ry >>= 1; }
        std::int32_t x = x0, y = y0;
        LimitDevicePoint(&x, &y, limit);
        ASSERT_EQ(x, rx) << x0 << ", " << y0 << " within " << limit;
        ASSERT_EQ(y, ry) << x0 << ", " << y0 << " within " << limit;
    }

    std::int32_t x = INT32_MIN, y = INT32_MAX;
    LimitDevicePoint(&x, &y, 32767);
    EXPECT_LE(std::abs(x), 32767);
    EXPECT_LE(std::abs(y), 32767);

    std::int32_t s[2] = {0, 0};
    identity.ToShortPoint(clsDPoint(70000.5, -70000.5), s);
    // Only the low 16 bits of the whole part are kept, with their sign: 70000 - 65536 = 4464, and
    // -4464 on the negative side. There is no halving here, unlike for device points.
    EXPECT_EQ(s[0], 4464);
    EXPECT_EQ(s[1], -4464);
    identity.ToShortPoint(clsDPoint(-3.7, 32767), s);
    EXPECT_EQ(s[0], -3);
    EXPECT_EQ(s[1], 32767);
}

TEST(ForwardTransform, KeepsItsConstructionInverse) {
    clsForwardTransform f(2, 0, 0, 2, 10, 0);
    // Later changes affect only the forward mapping. The inverse still belongs to 2x + 10 and 2y,
    // so (30, 40) leads back to (10, 20).
    f.Translate(clsDPoint(1000, 1000));
    f.Scale(5, 5);
    clsDPoint p(30, 40);
    f.InverseTransformPoints(&p, &p, 1);
    ExpectNearPoint(p, 10, 20, 1e-12);  // the inverse of (2x + 10, 2y)

    clsForwardTransform copy(f);
    // The copy carries the fixed inverse along, and even setting new coefficients does not renew
    // it.
    copy.SetCoefficients(1, 0, 0, 1, 0, 0);
    clsDPoint q(30, 40);
    copy.InverseTransformPoints(&q, &q, 1);
    ExpectNearPoint(q, 10, 20, 1e-12);

    // A plain copy is a plain transform again.
    clsTransform plain(f);
    // Copied into the base type, the object recomputes its inverse on a change again, so the
    // identity gives the point back unchanged.
    plain.SetCoefficients(1, 0, 0, 1, 0, 0);
    clsDPoint r(30, 40);
    plain.InverseTransformPoints(&r, &r, 1);
    ExpectNearPoint(r, 30, 40, 0);

    // Forward-only transforms may be singular without complaint.
    clsForwardTransform flat(clsDPoint(0, 0), 0, 0, 0);
    ExpectNearPoint(flat.TransformPoint(clsDPoint(5, 5)), 0, 0, 0);
}

TEST(ViewTransform, WorldAndDevice) {
    clsViewTransform view;
    EXPECT_EQ(view.GetScale(), 1.0);
    EXPECT_EQ(view.GetRatioX(), 1.0);
    view.SetOrigin(clsDPoint(1000, 2000));
    view.SetScale(2);
    view.SetUnitSizes(1, 1);
    clsDPoint device;
    // The scale is the number of world units per device unit: (1010 - 1000) / 2 = 5 and (2020 -
    // 2000) / 2 = 10.
    view.WorldToDevice(&device, clsDPoint(1010, 2020, 3.0, 5));
    ExpectNearPoint(device, 5, 10, 0);
    EXPECT_EQ(device.z, 3.0);
    EXPECT_EQ(device.Precision(), 5);
    clsDPoint world;
    view.DeviceToWorld(&world, clsDPoint(5, 10));
    ExpectNearPoint(world, 1010, 2020, 0);

    // The unit sizes multiply the device result, and the ratio is the scale divided by the unit
    // size: 2 / 0.5 = 4 and 2 / 4 = 0.5. For (1040, 2001) this gives 40 / 4 = 10 and 1 / 0.5 = 2.
    view.SetUnitSizes(0.5, 4);
    EXPECT_EQ(view.GetRatioX(), 4);
    EXPECT_EQ(view.GetRatioY(), 0.5);
    view.WorldToDevice(&device, clsDPoint(1040, 2001));
    ExpectNearPoint(device, 10, 2, 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    scriptedPrompter().expect(ui::IDOK, "SetScale");
    view.SetScale(0);
    scriptedPrompter().expect(ui::IDOK, "SetUnitSizes");
    view.SetUnitSizes(nan, 1);
    // Refused values leave the earlier scale and unit sizes in force, so the view's transform
    // stays invertible.
    EXPECT_EQ(view.GetScale(), 2);
    EXPECT_EQ(view.GetUnitX(), 0.5);
    EXPECT_TRUE(view.GetTransform().IsInvertible());
    EXPECT_EQ(scriptedPrompter().boxes().size(), 2u);
}

TEST(LPoint, Distance) {
    // The third component is ignored: 0 and 99 still give the plain 3-4-5 triangle.
    EXPECT_EQ(clsLPoint(0, 0, 0).Distance(clsLPoint(3, 4, 99)), 5.0);
    // The differences of 2^32 - 1 do not fit into 32 bits, so this passes only when they are taken
    // in a wider type.
    EXPECT_NEAR(clsLPoint(INT32_MIN, INT32_MIN, 0).Distance(clsLPoint(INT32_MAX, INT32_MAX, 0)),
                std::sqrt(2.0) * 4294967295.0, 1e-3);
}
