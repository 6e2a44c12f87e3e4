/*
 * Exercises the outline-editing routines on point runs built from known lines, corners and arcs,
 * so that expected results come from geometry rather than from stored output. The helpers at the
 * top generate the runs and measure directions and corners; the tests hand a run to one routine
 * and compare breaks, centres, angles or squared corners with the constructed shape. Coordinates
 * are in units of a thousandth of a millimetre, with M as one metre, so a tolerance of 1.0 is a
 * micrometre. Failure tests preload outputs with marker values to show that nothing was written,
 * and script a message box before the calls that raise one. Arrays the routines allocate are
 * released here with std::free.
 */
#include "orbel/GEORECT_EDIT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "orbel/DPOINT.h"
#include "orbel/GEORECT.h"
#include "orbel/tests/orbel_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

constexpr double DEG = PI / 180.0;

// The conversion takes half turns, hence the division by 180: 90 degrees goes in as 0.5 and comes
// out as a quarter of the full 32-bit circle.
BinaryAngle Degrees(double d) { return HalfTurnsToBinaryAngle(d / 180.0); }

// Walks from `from` along the legs (length in metres, direction in degrees), one point per
// `spacing` metres, the last point of each leg included once.
std::vector<clsDPoint> Legs(clsDPoint from, const std::vector<std::pair<double, double>>& legs, double spacing) {
    // The start point is seeded here so that each leg adds only the points after its own start.
    // Legs of 49 m and 50 m at 1 m spacing therefore give 1 + 49 + 50 = 100 points, with the
    // corner at index 49.
    std::vector<clsDPoint> pts{from};
    for (const auto& [length, degrees] : legs) {
        // At least one step is taken however coarse the spacing. Tests that want bare corners pass
        // a spacing of 1000: a 20 m leg rounds to 0 steps, is raised to 1, and yields just its end
        // point.
        const int steps = std::max(1, static_cast<int>(std::lround(length / spacing)));
        // Copied by value, because emplace_back below may reallocate the vector and would leave a
        // reference to its last element dangling.
        const clsDPoint start = pts.back();
        for (int k = 1; k <= steps; ++k) {
            // Measured from the start of the leg rather than from the previous point, so rounding
            // does not build up and the last step lands on the full length.
            const double d = length * M * k / steps;
            pts.emplace_back(start.x + d * std::cos(degrees * DEG), start.y + d * std::sin(degrees * DEG));
        }
    }
    return pts;
}

// Spaces n points evenly from fromDeg to toDeg, both ends included. n must be at least 2, since
// the step divides by n - 1. A fromDeg greater than toDeg walks the arc clockwise.
std::vector<clsDPoint> ArcPoints(double cx, double cy, double r, double fromDeg, double toDeg, int n) {
    std::vector<clsDPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (fromDeg + (toDeg - fromDeg) * i / (n - 1)) * DEG;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

double Direction(const clsDPoint& a, const clsDPoint& b) { return std::atan2(b.y - a.y, b.x - a.x); }

// An angle folded into [-45, 45) degrees modulo a quarter turn (radians).
double ModQuarter(double a) { return a - HALF_PI * std::floor((a + PI / 4) / HALF_PI); }

// Segments of a ring or an open run.
std::vector<std::pair<clsDPoint, clsDPoint>> Sides(const std::vector<clsDPoint>& p, bool ring) {
    std::vector<std::pair<clsDPoint, clsDPoint>> s;
    // Written as i + 1 < size because size() is unsigned: size() - 1 would wrap to a huge bound
    // for an empty vector.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) s.emplace_back(p[i], p[i + 1]);
    // The closing side assumes that the first point is not repeated at the end, otherwise it has
    // no length and no meaningful direction. A ring must also hold at least one point.
    if (ring) s.emplace_back(p.back(), p.front());
    return s;
}

// Checks the turn between neighbouring sides modulo a quarter turn, so left and right corners
// count alike, and so do sides that run straight on or double back. The tolerance is in radians.
void ExpectRightAngles(const std::vector<clsDPoint>& p, bool ring, const std::string& what) {
    const auto sides = Sides(p, ring);
    // An open run of n sides has n - 1 corners, while a ring has n, the last lying between the
    // final side and the first. The modulo below wraps that one: with 4 sides, i = 3 compares side
    // 3 with side 0.
    for (std::size_t i = 0; i + 1 < sides.size() + (ring ? 1 : 0); ++i) {
        const auto& [a, b] = sides[i];
        const auto& [c, d] = sides[(i + 1) % sides.size()];
        const double turn = ModQuarter(Direction(c, d) - Direction(a, b));
        EXPECT_NEAR(turn, 0.0, 1e-9) << what << " corner after side " << i;
    }
}

// Releases the two arrays of a DirectionBreaks when the scope ends. It holds only a pointer, so
// the record has to be declared before the guard and outlive it. Arrays still null are fine, as
// std::free ignores null.
struct FreeBreaks {
    DirectionBreaks* rec;
    ~FreeBreaks() {
        std::free(rec->breaks);
        std::free(rec->directions);
    }
};

// Runs the corner search and returns its break indices as a vector, or an empty vector on failure,
// in which case *directions keeps what it held. Callers can tell the two apart because a
// successful search includes both ends of the run.
std::vector<std::int32_t> BreaksOf(std::vector<clsDPoint>& pts, std::int16_t w, std::int16_t minimum,
                                   double tolDeg, std::vector<double>* directions = nullptr) {
    DirectionBreaks rec;
    rec.points = RunOf(pts);
    // Set up before the search so that the early return and the normal one both release the
    // arrays. The vectors copied out below are complete before the guard's destructor runs.
    FreeBreaks guard{&rec};
    if (FindDirectionBreaks(&rec, w, minimum, Degrees(tolDeg)) != 0) return {};
    // Directions belong to the sections between breaks, so there is one fewer than there are
    // breaks: breaks 0, 49, 99 come with two directions. They are in degrees, unlike the
    // tolerance, which is a BinaryAngle.
    if (directions) directions->assign(rec.directions, rec.directions + rec.breakCount - 1);
    return std::vector<std::int32_t>(rec.breaks, rec.breaks + rec.breakCount);
}

}  // namespace

// ---- Snapping and window sums ----

TEST(SnapAngleToDivisions, RoundsTheDifferenceFromTheBaseToWholeSteps) {
    struct Case { BinaryAngle a; BinaryAngle base; std::int32_t count; BinaryAngle want; };
    // In the wrapping case the steps are quarter turns, and INT32_MAX - 10 is nearest to two of
    // them, 2^31, which as a signed 32-bit value is INT32_MIN. In the case with both angles near
    // the half turn, the difference wraps to 11 units, which rounds to no steps and gives back the
    // base.
    const Case cases[] = {
        {QUARTER - 1000, 0, 4, QUARTER},
        {-QUARTER + 1000, 0, 4, -QUARTER},
        {12345, 0, 0, 12345},                                     // no divisions
        {12345, 99, -3, 12345},
        {INT32_MAX - 10, 0, 4, INT32_MIN},                        // wraps through the half turn
        {QUARTER + 100, QUARTER / 4, 4, QUARTER + QUARTER / 4},   // steps counted from the base
        {INT32_MIN + 5, INT32_MAX - 5, 4, INT32_MAX - 5},         // difference taken as 32 bits
        {Degrees(115.0), 0, 3, Degrees(120.0)},                   // a step that is no power of 2
    };
    for (const auto& c : cases) {
        const AngleDivisions div{c.base, c.count};
        // One unit of slack covers steps that are not whole numbers, such as a third of 2^32. The
        // comparison is made in doubles, so a half turn with the wrong sign would fail by 2^32
        // instead of passing as the same angle.
        EXPECT_NEAR(SnapAngleToDivisions(c.a, &div), c.want, 1) << c.a << " base " << c.base << " count " << c.count;
    }
}

TEST(MovingAverage, GivesWindowSumsOrTheScaledPointsOfAShortRun) {
    std::vector<clsDPoint> src;
    // The offset in x and the square in y give windows at different indices different sums, so a
    // result shifted by one index would show up.
    for (int i = 0; i < 10; ++i) src.emplace_back(i * 1000.0 + (i % 3) * 7.0, i * i * 10.0);
    PointRun in = RunOf(src);

    // A null points member makes the routine allocate the result, which is why it is freed at the
    // end of the test. The short-run part below passes its own buffer instead.
    PointRun sums{nullptr, 0};
    ASSERT_EQ(MovingAverage(3, 3, &in, &sums), 0);
    ASSERT_NE(sums.points, nullptr);
    // A window of 3 fits into 10 points at 10 - 3 + 1 = 8 positions.
    ASSERT_EQ(sums.count, 8);
    for (int i = 0; i < 8; ++i) {
        const double mx = (src[i].x + src[i + 1].x + src[i + 2].x) / 3, my = (src[i].y + src[i + 1].y + src[i + 2].y) / 3;
        // The output is the sum over the window, not the average, despite the routine's name.
        // Whoever needs a mean point has to divide by the window size.
        EXPECT_NEAR(sums.points[i].x, 3 * mx, 1e-6) << i;
        EXPECT_NEAR(sums.points[i].y, 3 * my, 1e-6) << i;
        EXPECT_EQ(sums.points[i].z, UNASSIGNED_DOUBLE);
        EXPECT_EQ(sums.points[i].Precision(), 3);
    }

    // Fewer points than the minimum, or than the window (whatever minimum the caller gave):
    // the points times the window, never a read past the run.
    for (std::int16_t minimum : {20, 2}) {
        std::vector<clsDPoint> dst(10);
        PointRun out{dst.data(), 0};
        // Two separate ways to be short with 10 points: a minimum of 20 with a window of 3, and a
        // minimum of 2 that is met but with a window of 12 that does not fit.
        const std::int16_t w = minimum == 20 ? 3 : 12;
        // Here -1 does not mean that the output is empty: all 10 points are still written, scaled
        // by the window. Point 4, with x = 4007, becomes 12021 for a window of 3, keeping the same
        // scale as real window sums.
        EXPECT_EQ(MovingAverage(w, minimum, &in, &out), -1) << minimum;
        ASSERT_EQ(out.count, 10);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(dst[i].x, src[i].x * w) << i;
    }
    std::free(sums.points);
}

TEST(MovingAverage, RefusesAWindowBelowOne) {
    std::vector<clsDPoint> src(5);
    PointRun in = RunOf(src);
    for (std::int16_t w : {0, -4}) {
        // The box has to be scripted before the call that raises it. The minimum of 0 in that call
        // rules out the short-run path, so the refusal is due to the window alone.
        scriptedPrompter().expect(ui::IDOK, "MovingAverage");
        PointRun out{nullptr, 0};
        EXPECT_EQ(MovingAverage(w, 0, &in, &out), -1);
        EXPECT_EQ(out.points, nullptr);
    }
}

// ---- Corners ----

TEST(FindDirectionBreaks, StraightLinesHaveOnlyTheirEnds) {
    struct Case { const char* what; double heading; int n; std::int16_t w; };
    const Case cases[] = {
        {"east, smoothed", 0.0, 100, 3},
        {"west, across the half turn", 180.0, 100, 3},
        {"north-east, short run unsmoothed", 45.0, 15, 3},
        {"widest half window never wraps", 30.0, 100, INT16_MAX},
    };
    for (const auto& c : cases) {
        std::vector<clsDPoint> pts;
        for (int i = 0; i < c.n; ++i) {
            const double wobble = (i % 2 ? 1 : -1) * 2000.0;  // 2 mm either side of the line
            const double along = i * M;
            // The wobble is applied at right angles to the heading, along (-sin, cos).
            // Neighbouring points differ by 4 mm sideways over 1 m, a swing of about 0.23 degrees,
            // far below the 20 degree tolerance, so no inner break is justified.
            pts.emplace_back(5e11 + along * std::cos(c.heading * DEG) - wobble * std::sin(c.heading * DEG),
                             2e11 + along * std::sin(c.heading * DEG) + wobble * std::cos(c.heading * DEG));
        }
        std::vector<double> dirs;
        const auto breaks = BreaksOf(pts, c.w, 20, 20.0, &dirs);
        EXPECT_EQ(breaks, (std::vector<std::int32_t>{0, c.n - 1})) << c.what;
        ASSERT_EQ(dirs.size(), 1u) << c.what;
        // Compared through the cosine so that 180 and -180 degrees count as the same heading. A
        // cosine within 1e-6 of 1 still pins the direction to about 0.08 degrees.
        EXPECT_NEAR(std::cos((dirs[0] - c.heading) * DEG), 1.0, 1e-6) << c.what;
    }
}

TEST(FindDirectionBreaks, AnLHasOneBreakAtItsCorner) {
    // Two legs of 49 m, a point each metre: the corner is point 49.
    for (int minimum : {20, 1000}) {
        std::vector<clsDPoint> pts = Legs(clsDPoint(1000 * M, 2000 * M), {{49, 10}, {50, 100}}, 1.0);
        ASSERT_EQ(pts.size(), 100u);
        std::vector<double> dirs;
        const auto breaks = BreaksOf(pts, 3, static_cast<std::int16_t>(minimum), 20.0, &dirs);
        ASSERT_EQ(breaks.size(), 3u) << minimum;
        EXPECT_EQ(breaks[0], 0);
        EXPECT_NEAR(breaks[1], 49, 1) << minimum;  // give or take the half window
        EXPECT_EQ(breaks[2], 99);
        ASSERT_EQ(dirs.size(), 2u);
        // A corner found one point away would tilt a 49 m section by about 1.2 degrees (1 m
        // sideways over 49 m), which the tolerance of 1.5 allows for.
        EXPECT_NEAR(dirs[0], 10.0, 1.5);
        EXPECT_NEAR(dirs[1], 100.0, 1.5);
    }
}

TEST(FindDirectionBreaks, RefusesWhatItCannotWorkOnAndWritesNothing) {
    std::vector<clsDPoint> line = Legs(clsDPoint(0, 0), {{30, 0}}, 1.0);
    std::vector<clsDPoint> one{clsDPoint(5, 5)};
    struct Case { const char* what; std::vector<clsDPoint>* pts; std::int16_t w; BinaryAngle tol; bool box; };
    const Case cases[] = {
        {"negative half window", &line, -2, Degrees(5.0), true},
        {"a single point", &one, 3, Degrees(5.0), false},
    };
    for (const auto& c : cases) {
        // Only the negative half window raises a message box. A run of one point is turned down
        // silently, and the count after the loop confirms that a single box appeared over both
        // cases.
        if (c.box) scriptedPrompter().expect(ui::IDOK, "FindDirectionBreaks");
        DirectionBreaks rec;
        rec.points = RunOf(*c.pts);
        EXPECT_EQ(FindDirectionBreaks(&rec, c.w, 20, c.tol), -1) << c.what;
        // The record keeps its empty state on failure, so there is nothing to free here and no
        // guard is needed.
        EXPECT_EQ(rec.breakCount, 0) << c.what;
        EXPECT_EQ(rec.breaks, nullptr) << c.what;
        EXPECT_EQ(rec.directions, nullptr) << c.what;
    }
    EXPECT_EQ(scriptedPrompter().boxes().size(), 1u);
}

TEST(FindDirectionBreaks, ATurnBeyondAToleranceOfZeroOrLessIsACorner) {
    // An exact L, unsmoothed: 30 m east then 30 m north, a point each metre.
    std::vector<clsDPoint> l;
    for (int i = 0; i <= 30; ++i) l.emplace_back(i * M, 0);
    // Starts at 1 because the corner is already in the run as point 30. The whole run is 61
    // points, indices 0 to 60.
    for (int j = 1; j <= 30; ++j) l.emplace_back(30 * M, j * M);
    std::vector<double> dirs;
    EXPECT_EQ(BreaksOf(l, 3, 1000, 0.0, &dirs), (std::vector<std::int32_t>{0, 30, 60}));
    // Exact equality is possible since the legs lie on the axes and the minimum of 1000 keeps the
    // run unsmoothed.
    EXPECT_EQ(dirs, (std::vector<double>{0.0, 90.0}));
    // Below zero every step turns: still breaks from 0 to the last index, ascending.
    const auto breaks = BreaksOf(l, 3, 1000, -5.0);
    // The number of breaks is left open for a negative tolerance; only the properties that callers
    // index by are fixed: both ends present and ascending order.
    ASSERT_GE(breaks.size(), 3u);
    EXPECT_EQ(breaks.front(), 0);
    EXPECT_EQ(breaks.back(), 60);
    EXPECT_TRUE(std::is_sorted(breaks.begin(), breaks.end()));
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(ReduceToDirectionBreaks, KeepsTheCornersInPlace) {
    std::vector<clsDPoint> pts = Legs(clsDPoint(0, 0), {{30, 0}, {30, 90}, {30, 180}}, 1.0);
    // The reduction overwrites the array from its front, so the originals are needed for
    // comparison. The vector itself keeps its 91 elements; only count tells how many are still
    // meaningful.
    const std::vector<clsDPoint> before = pts;
    std::int32_t count = static_cast<std::int32_t>(pts.size());
    ASSERT_EQ(ReduceToDirectionBreaks(pts.data(), &count, 3, 20, Degrees(20.0)), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(pts[0], before[0]);
    EXPECT_EQ(pts[3], before.back());
    // The allowance is just over the 1 m point spacing, so a corner may be found one point early
    // or late but not two.
    EXPECT_NEAR(pts[1].x, 30 * M, 1.01 * M);
    EXPECT_NEAR(pts[1].y, 0, 1.01 * M);
    EXPECT_NEAR(pts[2].x, 30 * M, 1.01 * M);
    EXPECT_NEAR(pts[2].y, 30 * M, 1.01 * M);

    // A run of one point is refused and the count is left as it was, so a caller that ignores the
    // -1 still holds a count that matches its array.
    std::int32_t tooFew = 1;
    EXPECT_EQ(ReduceToDirectionBreaks(pts.data(), &tooFew, 3, 20, Degrees(20.0)), -1);
    EXPECT_EQ(tooFew, 1);
}

TEST(MeanPoint, IsTheMeanOfThePoints) {
    // The sums are 20 in x and 60 in y, so the mean is (5, 15). The first point alone carries a z,
    // and the result's z must still be unassigned.
    const clsDPoint pts[] = {clsDPoint(0, 0, 7, 0), clsDPoint(10, 0), clsDPoint(10, 20), clsDPoint(0, 40)};
    clsDPoint out;
    EXPECT_EQ(MeanPoint(&out, pts, 4), &out);
    EXPECT_EQ(out.x, 5.0);
    EXPECT_EQ(out.y, 15.0);
    EXPECT_EQ(out.z, UNASSIGNED_DOUBLE);
    EXPECT_EQ(out.Precision(), 3);
    MeanPoint(&out, pts + 1, 1);
    EXPECT_EQ(out.x, 10.0);
    EXPECT_EQ(out.y, 0.0);
    // With no points there is no mean: the output is overwritten with the unassigned value rather
    // than keeping the previous result or dividing by zero.
    MeanPoint(&out, pts, 0);
    EXPECT_EQ(out.x, UNASSIGNED_DOUBLE);
}

// ---- Circles and arcs ----

TEST(FitArcToPoints, ReturnsTheCircleAndEndsOfTheArcThroughThePoints) {
    const double cx = 512000 * M, cy = 168000 * M, r = 20 * M;
    struct Case { const char* what; double from, to; int n; std::uint8_t choice; };
    // The angles are ordered along the run, so the clockwise quarter starts at 90 and ends at 0.
    // The choice byte comes out as 1 for the sweeps of 90 and 50 degrees and as 0 for the 270
    // degree one.
    const Case cases[] = {
        {"quarter counter-clockwise", 0, 90, 50, 1},
        {"quarter clockwise", 90, 0, 50, 1},
        {"three quarters", 0, 270, 120, 0},
        {"a short run unsmoothed", 30, 80, 12, 1},
    };
    for (const auto& c : cases) {
        std::vector<clsDPoint> pts = ArcPoints(cx, cy, r, c.from, c.to, c.n);
        PointRun run = RunOf(pts);
        clsDPoint centre;
        double radius = 0;
        BinaryAngle start = 0, end = 0;
        // Preset to a value that no case expects, so a choice that was never written fails the
        // check.
        std::uint8_t choice = 9;
        ASSERT_EQ(FitArcToPoints(&run, &centre, &radius, &start, &end, &choice), 0) << c.what;
        EXPECT_NEAR(centre.x, cx, 1.0) << c.what;
        EXPECT_NEAR(centre.y, cy, 1.0) << c.what;
        EXPECT_NEAR(radius, r, 1.0) << c.what;
        // 64 binary units are about 0.000005 degrees, since the full circle is 2^32 units.
        EXPECT_NEAR(static_cast<double>(start), static_cast<double>(Degrees(c.from)), 64.0) << c.what;
        EXPECT_NEAR(static_cast<double>(end), static_cast<double>(Degrees(c.to)), 64.0) << c.what;
        EXPECT_EQ(choice, c.choice) << c.what;
    }
}

TEST(FitArcToPoints, AStraightRunHasNoArcAndWritesNothing) {
    std::vector<clsDPoint> pts = Legs(clsDPoint(0, 0), {{40, 25}}, 1.0);
    PointRun run = RunOf(pts);
    // Distinct marker values in the outputs make a partial write before the failure visible.
    clsDPoint centre(1, 2);
    double radius = 3;
    BinaryAngle start = 4, end = 5;
    std::uint8_t choice = 6;
    EXPECT_EQ(FitArcToPoints(&run, &centre, &radius, &start, &end, &choice), -1);
    EXPECT_EQ(centre.x, 1);
    EXPECT_EQ(radius, 3);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(choice, 6);
}

TEST(FitCircleToPoints, ConvergesOnAFullCircleCoarseOrFine) {
    const double cx = 400000 * M, cy = 300000 * M, r = 15 * M;
    for (int n : {100, 360}) {
        // Stops one step short of the full turn so that the first point is not repeated. For n =
        // 100 the run goes from 10 to 366.4 degrees in steps of 3.6.
        std::vector<clsDPoint> pts = ArcPoints(cx, cy, r, 10, 10 + 360.0 * (n - 1) / n, n);
        PointRun run = RunOf(pts);
        clsDPoint centre;
        double radius = 0;
        ASSERT_EQ(FitCircleToPoints(&run, &centre, &radius), 0) << n;
        EXPECT_NEAR(centre.x, cx, 100.0) << n;  // within a tenth of a millimetre
        EXPECT_NEAR(centre.y, cy, 100.0) << n;
        EXPECT_NEAR(radius, r, 100.0) << n;
        EXPECT_EQ(centre.z, UNASSIGNED_DOUBLE);
    }
}

TEST(FitCircleToPoints, ThreeCornersGiveTheirCircleAndCollinearOnesNone) {
    // A right angle of unsmoothed points: the circle through its ends and corner.
    std::vector<clsDPoint> corner = Legs(clsDPoint(0, 0), {{4, 0}, {4, 90}}, 1.0);
    PointRun run = RunOf(corner);
    clsDPoint centre;
    double radius = 0;
    ASSERT_EQ(FitCircleToPoints(&run, &centre, &radius), 0);
    // The run's corners are (0,0), (4,0) and (4,4) metres. With a right angle at the middle one,
    // the line joining the ends is a diameter, which gives the centre (2,2) and the radius
    // sqrt(8), about 2.83 m.
    EXPECT_NEAR(centre.x, 2 * M, 1e-3);
    EXPECT_NEAR(centre.y, 2 * M, 1e-3);
    EXPECT_NEAR(radius, std::sqrt(8.0) * M, 1e-3);

    // Out and back on one line: three corners on a line have no circle.
    std::vector<clsDPoint> back = Legs(clsDPoint(0, 0), {{4, 0}, {2, 180}}, 1.0);
    run = RunOf(back);
    // These markers serve both failing calls below, as neither may write to them.
    centre = clsDPoint(7, 7);
    radius = 7;
    EXPECT_EQ(FitCircleToPoints(&run, &centre, &radius), -1);
    EXPECT_EQ(centre.x, 7);
    EXPECT_EQ(radius, 7);

    // A straight run shows no corner: no circle either (not the one on the ends' chord).
    std::vector<clsDPoint> line = Legs(clsDPoint(0, 0), {{40, 25}}, 1.0);
    run = RunOf(line);
    EXPECT_EQ(FitCircleToPoints(&run, &centre, &radius), -1);
    EXPECT_EQ(radius, 7);
}

// ---- Squaring ----

namespace {

// The direction the squared long sides should take: the longest side turned by the
// length-weighted mean of every side's signed deviation from its family of axes.
double WeightedMeanDirection(const std::vector<clsDPoint>& p, bool ring) {
    // The run must have at least one side, because the longest is looked up by index without a
    // check. On equal lengths the first side stays the base.
    const auto sides = Sides(p, ring);
    std::size_t base = 0;
    for (std::size_t i = 1; i < sides.size(); ++i)
        if (sides[i].first.Distance(sides[i].second) > sides[base].first.Distance(sides[base].second)) base = i;
    const double baseDir = Direction(sides[base].first, sides[base].second);
    double lengths = 0, turned = 0;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const double len = sides[i].first.Distance(sides[i].second);
        // The base side adds its length here but no deviation below, so it pulls the mean towards
        // itself. Sines are averaged and turned back with asin: sides of 20 m and 15 m differing
        // by 0.7 degrees give 15 / 35 of that, a turn of about 0.3 degrees.
        lengths += len;
        if (i != base) turned += len * std::sin(ModQuarter(Direction(sides[i].first, sides[i].second) - baseDir));
    }
    return baseDir + std::asin(turned / lengths);
}

}  // namespace

TEST(SquarePoints, AQuadrilateralTwoDegreesOffBecomesARectangleAlongTheWeightedMean) {
    // Sides of about 20 m and 10 m, each turned up to 2 degrees the same way from a
    // rectangle's (the closing side by less than one).
    const clsDPoint origin(512000 * M, 168000 * M);
    std::vector<clsDPoint> quad{origin};
    const double lengths[3] = {20.5, 10, 20.3}, angles[3] = {0, 92, 181};
    for (int i = 0; i < 3; ++i)
        quad.emplace_back(quad.back().x + lengths[i] * M * std::cos(angles[i] * DEG),
                          quad.back().y + lengths[i] * M * std::sin(angles[i] * DEG));
    const double want = WeightedMeanDirection(quad, true);
    // The deviations are 2, 1 and about 0.9 degrees, and weighted by length they give a mean near
    // 0.8. If they cancelled out, the expected direction would equal the longest side's own, and
    // the test could not tell a weighted mean from no turn at all.
    ASSERT_GT(ModQuarter(want), 0.5 * DEG);  // all four sides pull the same way

    struct Case { const char* what; std::uint8_t closed; bool repeatFirst; };
    // An outline counts as closed either through the closed byte or because its last point equals
    // its first. Both forms must lead to the same rectangle.
    const Case cases[] = {{"closed byte", 1, false}, {"first point repeated", 0, true}};
    for (const auto& c : cases) {
        std::vector<clsDPoint> pts = quad;
        if (c.repeatFirst) pts.push_back(pts.front());
        ASSERT_EQ(SquarePoints(SQUARE_WHOLE, pts.data(), static_cast<std::int32_t>(pts.size()), c.closed, clsDPoint(),
                               clsDPoint()), 0) << c.what;
        // The repeated point has to move together with the first, or squaring would open the ring.
        // It is then dropped, since the ring check adds the closing side itself and would
        // otherwise meet one without length.
        if (c.repeatFirst) {
            EXPECT_EQ(pts.back().x, pts.front().x) << c.what;
            EXPECT_EQ(pts.back().y, pts.front().y) << c.what;
            pts.pop_back();
        }
        ExpectRightAngles(pts, true, c.what);
        EXPECT_NEAR(ModQuarter(Direction(pts[0], pts[1]) - want), 0.0, 1e-9) << c.what;
        // The squared outline stays where it was: every corner within half a metre.
        for (std::size_t i = 0; i < quad.size(); ++i) EXPECT_LT(pts[i].Distance(quad[i]), 0.5 * M) << c.what << i;
    }
}

TEST(SquarePoints, AShortSideKeepsItsOwnDirection) {
    // Open: 20 m at 0.3 degrees, a 0.4 m jog at 60 degrees, 15 m at 1 degree.
    std::vector<clsDPoint> pts = Legs(clsDPoint(0, 0), {{20, 0.3}, {0.4, 60}, {15, 1}}, 1000.0);
    ASSERT_EQ(pts.size(), 4u);
    const std::vector<clsDPoint> before = pts;
    ASSERT_EQ(SquarePoints(0, pts.data(), 4, 0, clsDPoint(), clsDPoint()), 0);
    EXPECT_NEAR(Direction(pts[1], pts[2]), Direction(before[1], before[2]), 1e-9);
    // The two long sides end up parallel, although the jog between them keeps them on separate
    // lines.
    EXPECT_NEAR(Direction(pts[0], pts[1]), Direction(pts[2], pts[3]), 1e-12);
    // The short side takes no part: the long ones alone decide the direction.
    const double l0 = before[0].Distance(before[1]), l2 = before[2].Distance(before[3]);
    // The longest side, at 0.3 degrees, is the base. The 15 m side deviates by 0.7 degrees, so the
    // common direction comes out at about 0.6.
    const double base = Direction(before[0], before[1]);
    EXPECT_NEAR(Direction(pts[0], pts[1]),
                base + std::asin(l2 * std::sin(Direction(before[2], before[3]) - base) / (l0 + l2)), 1e-9);
    // The open ends are the feet of the first and last points on the new lines.
    EXPECT_LT(pts[0].Distance(before[0]), 0.2 * M);
    EXPECT_LT(pts[3].Distance(before[3]), 0.2 * M);
}

TEST(SquarePoints, SquaresToAReferenceDirectionInOnePass) {
    const clsDPoint refA(1000 * M, 1000 * M);
    const clsDPoint refB(refA.x + 30 * M * std::cos(30 * DEG), refA.y + 30 * M * std::sin(30 * DEG));
    // Closed: sides 10, 5, 10, 5 m, each within 3 degrees of the reference's axes.
    std::vector<clsDPoint> ring = Legs(clsDPoint(0, 0), {{10, 31}, {5, 118}, {10, 212}}, 1000.0);
    // The reference alone sets the axes here; the sides' own mean plays no part. Sides at 31, 118
    // and 212 degrees go to 30, 120 and 210.
    ASSERT_EQ(SquarePoints(SQUARE_TO_REFERENCE, ring.data(), 4, 1, refA, refB), 0);
    for (const auto& [a, b] : Sides(ring, true))
        EXPECT_NEAR(ModQuarter(Direction(a, b) - 30 * DEG), 0.0, 1e-9);

    // Open: the 20 m side 10 degrees off lies beyond the 1.25 m tolerance and keeps its line.
    std::vector<clsDPoint> open = Legs(clsDPoint(0, 0), {{10, 31}, {20, 40}, {10, 121}}, 1000.0);
    const std::vector<clsDPoint> before = open;
    // Ten degrees over 20 m is about 3.5 m sideways, whereas one degree over 10 m is only 0.17 m.
    // The outer sides therefore turn to the reference axes while the middle one stays.
    ASSERT_EQ(SquarePoints(SQUARE_TO_REFERENCE, open.data(), 4, 0, refA, refB), 0);
    EXPECT_NEAR(Direction(open[0], open[1]), 30 * DEG, 1e-9);
    EXPECT_NEAR(Direction(open[1], open[2]), Direction(before[1], before[2]), 1e-9);
    EXPECT_NEAR(Direction(open[2], open[3]), 120 * DEG, 1e-9);
}

TEST(SquarePoints, FailuresAndDegenerateOutlinesLeaveThePointsAlone) {
    std::vector<clsDPoint> quad = Legs(clsDPoint(0, 0), {{10, 1}, {5, 91}, {10, 181}}, 1000.0);
    const std::vector<clsDPoint> before = quad;
    // Compares x and y exactly, since a refused call must not even rewrite a point with rounding.
    // The argument may not hold more points than the saved copy.
    auto unchanged = [&](const std::vector<clsDPoint>& now) {
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i].x != before[i].x || now[i].y != before[i].y) return false;
        return true;
    };
    // A reference without direction.
    EXPECT_EQ(SquarePoints(SQUARE_TO_REFERENCE, quad.data(), 4, 1, clsDPoint(5, 5), clsDPoint(5, 5)), -1);
    EXPECT_TRUE(unchanged(quad));
    // A count that is no count.
    scriptedPrompter().expect(ui::IDOK, "SquarePoints");
    EXPECT_EQ(SquarePoints(0, quad.data(), -4, 1, clsDPoint(), clsDPoint()), -1);
    EXPECT_TRUE(unchanged(quad));
    // Every point the same: nothing to square, nothing changes.
    std::vector<clsDPoint> same(5, clsDPoint(7 * M, 8 * M));
    // This returns 0, not -1: an outline without extent counts as done, unlike a reference without
    // direction, which is an error.
    EXPECT_EQ(SquarePoints(0, same.data(), 5, 1, clsDPoint(), clsDPoint()), 0);
    for (const auto& p : same) EXPECT_EQ(p.x, 7 * M);
}

TEST(SquarePoints, ALongRunIsSquaredWhole) {
    // 40000 points a metre apart wobbling 1 mm about a line: more than a 16-bit count holds.
    const int n = 40000;
    std::vector<clsDPoint> pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(i * M, (i % 2) * 1000.0);
    ASSERT_EQ(SquarePoints(0, pts.data(), n, 0, clsDPoint(), clsDPoint()), 0);
    const clsDPoint& first = pts.front();
    const clsDPoint& last = pts.back();
    EXPECT_NEAR(last.x, (n - 1) * M, 1.0);
    // Samples both ends and the middle, where a count cut down to 16 bits would leave points
    // untouched. The line is taken through the squared first and last points, and the samples must
    // lie on it.
    for (int i : {1, 2, n / 2, n / 2 + 1, n - 2, n - 1}) {
        const double onLine = first.y + (last.y - first.y) * (pts[i].x - first.x) / (last.x - first.x);
        EXPECT_NEAR(pts[i].y, onLine, 1e-3) << i;
    }
    EXPECT_NEAR(pts[n / 2].y, 500.0, 10.0);  // through the mean of the wobble
}

// ---- Squaring to snapped axes ----

TEST(SquareToSnappedAxes, AClosedOutlineBecomesARectangleOnTheSnappedAxes) {
    struct Case { const char* what; double spacing; double heading; AngleDivisions div; double axis; };
    // AngleDivisions holds the base angle and the number of steps in a full turn: 36 steps are 10
    // degrees each, so 31 snaps to 30. A count of 0 leaves the direction found in the points as it
    // is.
    const Case cases[] = {
        {"smoothed, 31 degrees snapped to 10-degree steps", 0.5, 31.0, {0, 36}, 30.0},
        {"under 40 points, axis-aligned, no snapping", 2.0, 0.0, {0, 0}, 0.0},
    };
    for (const auto& c : cases) {
        const double h = c.heading;
        std::vector<clsDPoint> ring = Legs(clsDPoint(300000 * M, 100000 * M), {{30, h}, {14, h + 90}, {30, h + 180}, {14, h + 270}},
                                           c.spacing);
        ring.pop_back();  // the first point is not repeated
        const std::vector<clsDPoint> before = ring;
        PointRun in = RunOf(ring);
        PointRun out{nullptr, 0};
        ASSERT_EQ(SquareToSnappedAxes(&in, &out, &c.div, 1), 0) << c.what;
        ASSERT_EQ(out.count, 4) << c.what;
        // Copied first so that the allocated array can be released at once, before later checks
        // that might end the test early.
        std::vector<clsDPoint> corners(out.points, out.points + out.count);
        std::free(out.points);
        ExpectRightAngles(corners, true, c.what);
        for (const auto& [a, b] : Sides(corners, true))
            EXPECT_NEAR(ModQuarter(Direction(a, b) - c.axis * DEG), 0.0, 1e-6) << c.what;
        PointRun squared = RunOf(corners);
        // Right angles alone would also pass for a rectangle of the wrong size, so the area is
        // held to within 3 percent of 30 m by 14 m, which is 420 square metres.
        EXPECT_NEAR(RingArea(&squared), 30 * M * 14 * M, 0.03 * 30 * M * 14 * M) << c.what;
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ring[i].x, before[i].x) << c.what;  // input untouched
        if (c.spacing == 2.0) {
            // The result starts at the first corner met along the outline, the end of the 30 m
            // leg, and not at the run's starting point. This case needs no snapping and lies on
            // the axes, so the position can be checked to a micrometre.
            EXPECT_NEAR(corners[0].x, 300030 * M, 1.0);
            EXPECT_NEAR(corners[0].y, 100000 * M, 1.0);
        }
    }
}

TEST(SquareToSnappedAxes, AnOpenLBecomesThreePointsAndAClosedOneIsRefused) {
    std::vector<clsDPoint> l = Legs(clsDPoint(0, 0), {{30, 8}, {30, 98}}, 1.0);
    PointRun in = RunOf(l);
    // Four divisions from zero are the coordinate axes, so the legs at 8 and 98 degrees snap to 0
    // and 90.
    const AngleDivisions div{0, 4};
    PointRun out{nullptr, 0};
    ASSERT_EQ(SquareToSnappedAxes(&in, &out, &div, 0), 0);
    ASSERT_EQ(out.count, 3);
    EXPECT_NEAR(out.points[0].y, out.points[1].y, 1e-3);  // along x, then along y
    EXPECT_NEAR(out.points[1].x, out.points[2].x, 1e-3);
    EXPECT_NEAR(out.points[0].x, 0, 1e-3);                 // the ends are projected, not moved along
    EXPECT_NEAR(out.points[2].y, l.back().y, 1e-3);
    std::free(out.points);

    // A made-up address and count that a refused call must leave alone. The pointer is never read
    // or freed here; the count at the end shows that neither failure touched the output.
    PointRun untouched{reinterpret_cast<clsDPoint*>(0x10), 77};
    EXPECT_EQ(SquareToSnappedAxes(&in, &untouched, &div, 1), -1);  // a ring needs four corners
    std::vector<clsDPoint> line = Legs(clsDPoint(0, 0), {{60, 20}}, 1.0);
    PointRun straight = RunOf(line);
    EXPECT_EQ(SquareToSnappedAxes(&straight, &untouched, &div, 0), -1);  // one section only
    EXPECT_EQ(untouched.count, 77);
}
