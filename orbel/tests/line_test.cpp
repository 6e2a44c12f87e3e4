/*
 * Exercises infinite lines and then bounded segments, with coordinates in microns and a precision
 * on each point that sets its step: 3 stands for 1000 microns, 4 for 10000. The line tests run
 * from construction and angles to intersection, nearness, offsets and distances; the segment tests
 * add what the two ends change, down to the side a point lies on. Parallelism is judged by a ratio
 * and nearness by the points' step, so the two tolerances are not interchangeable. Message boxes
 * go through one shared scripted prompter, where a test queues an expected box before the call
 * that raises it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "orbel/DPOINT.h"
#include "orbel/LINE.h"
#include "orbel/tests/orbel_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

// ---------------------------------------------------------------- lines

TEST(Line, ConstructionKeepsBaseAndUnitDirection) {
    // The offset (3000, 4000) has length 5000, which gives the unit direction (0.6, 0.8).
    clsLine line(clsDPoint(1000, 2000, 7, 5), clsDPoint(4000, 6000));
    EXPECT_EQ(line.BaseX(), 1000);
    EXPECT_EQ(line.BaseY(), 2000);
    EXPECT_DOUBLE_EQ(line.DirectionX(), 0.6);
    EXPECT_DOUBLE_EQ(line.DirectionY(), 0.8);

    line.SetThrough(clsDPoint(5, 5), clsDPoint(5, 5));  // no direction between equal points
    EXPECT_EQ(line.DirectionX(), 0);
    EXPECT_EQ(line.DirectionY(), 0);

    const clsLine given(clsDPoint(1, 2), 3, 4);  // stored as given
    EXPECT_EQ(given.DirectionX(), 3);
    EXPECT_EQ(given.DirectionY(), 4);

    line.SetPolar(clsDPoint(10, 20), BINARY_ANGLE_NORTH);
    EXPECT_EQ(line.BaseX(), 10);
    // An angle turned into a direction leaves a rounding residue, so these two are compared with a
    // tolerance instead of exactly.
    EXPECT_NEAR(line.DirectionX(), 0, 1e-12);
    EXPECT_NEAR(line.DirectionY(), 1, 1e-12);

    // The perpendicular is a quarter turn to the left, (x, y) to (-y, x). That takes only a swap
    // and a sign change, so exact comparison holds.
    const clsLine across = clsLine(clsDPoint(0, 0), 0.6, 0.8).PerpendicularThrough(clsDPoint(7, 8));
    EXPECT_EQ(across.BaseX(), 7);
    EXPECT_EQ(across.DirectionX(), -0.8);
    EXPECT_EQ(across.DirectionY(), 0.6);
    const clsLine along = clsLine(clsDPoint(0, 0), 0.6, 0.8).ParallelThrough(clsDPoint(7, 8));
    EXPECT_EQ(along.BaseY(), 8);
    EXPECT_EQ(along.DirectionX(), 0.6);
}

TEST(Line, BinaryAngleOfTheDirection) {
    struct Case { double x, y; BinaryAngle angle; };
    // Angles count counterclockwise from east in fractions of a full turn of 2^32: the diagonal is
    // an eighth of it, 0x20000000.
    const Case cases[] = {
        {1000, 0, 0}, {0, 1000, BINARY_ANGLE_NORTH}, {-1000, 0, BINARY_ANGLE_WEST},
        {0, -1000, BINARY_ANGLE_SOUTH}, {1000, 1000, 0x20000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsLine(clsDPoint(0, 0), clsDPoint(c.x, c.y)).GetBinaryAngle(), c.angle) << c.x << "," << c.y;
}

TEST(Line, IntersectMeetsCrossingLinesAndRefusesParallelOnes) {
    const clsLine east(clsDPoint(0, 0), clsDPoint(10, 0));
    const clsLine north(clsDPoint(5000, -5000), clsDPoint(5000, 5000));
    clsDPoint meet(1, 1, 42, 6);  // z and precision are not touched
    EXPECT_TRUE(east.Intersect(north, &meet));
    ExpectSamePoint(meet, 5000, 0, 42, 6);
    // The output point is optional; with null the call still answers whether the lines meet.
    EXPECT_TRUE(east.Intersect(north, nullptr));

    double x = -1, y = -1;
    // The lines y = x and x + y = 2000 meet at (1000, 1000).
    EXPECT_TRUE(clsLine(clsDPoint(0, 0), clsDPoint(1000, 1000)).IntersectPoint(clsLine(clsDPoint(0, 2000), clsDPoint(2000, 0)), &x, &y));
    EXPECT_DOUBLE_EQ(x, 1000);
    EXPECT_DOUBLE_EQ(y, 1000);
    // Either coordinate may be left out on its own.
    EXPECT_TRUE(east.IntersectPoint(north, nullptr, &y));

    // |cross| 1e-7 lies within 2e-05 of |dot| 1.
    const clsLine nearlyEast(clsDPoint(0, 100), 1, 1e-7);
    EXPECT_TRUE(east.IsParallel(nearlyEast));
    EXPECT_FALSE(east.Intersect(nearlyEast, &meet));
    // A line without direction is parallel to every line, and says nothing.
    const clsLine none(clsDPoint(3, 3), clsDPoint(3, 3));
    EXPECT_TRUE(none.IsParallel(north));
    EXPECT_TRUE(north.IsParallel(none));
    EXPECT_FALSE(none.Intersect(north, &meet));
    EXPECT_FALSE(east.IsParallel(north));
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(Line, IntersectOfShortUnnormalisedDirectionsReportsZeroDenominator) {
    auto& p = scriptedPrompter();
    // The box must be queued before Intersect runs, since that call raises it and needs the
    // scripted answer.
    p.expect(ui::IDOK, "Zero denominator for non-parallel lines");
    // The cross product is 1e-4 * 1e-4 = 1e-8 and the dot product is 0. Relative to the dot
    // product the lines are clearly not parallel, yet Intersect takes 1e-8 itself as zero, so the
    // two checks disagree and the box appears.
    const clsLine a(clsDPoint(0, 0), 1e-4, 0), b(clsDPoint(5, 5), 0, 1e-4);
    EXPECT_FALSE(a.IsParallel(b));
    clsDPoint meet(9, 9);
    EXPECT_FALSE(a.Intersect(b, &meet));
    // A refused intersection leaves the output as it was, including the default z of NUL and
    // precision of 3.
    ExpectSamePoint(meet, 9, 9, NUL, 3);
    ASSERT_EQ(p.boxes().size(), 1u);
    // The whole text is compared, location suffix included, so a change to that suffix alone fails
    // here.
    EXPECT_EQ(p.boxes()[0].text, "Zero denominator for non-parallel lines\nIn file: LINE At line: 79");
}

TEST(Line, PassesNearWithinHalfAStepWidenedForDiagonals) {
    // Points built from x and y alone have precision 3, so the band is half of 1000 microns on
    // both sides, with 500 itself still inside.
    const clsLine east(clsDPoint(0, 0), clsDPoint(10000, 0));
    EXPECT_TRUE(east.PassesNear(clsDPoint(5000, 499)));
    EXPECT_TRUE(east.PassesNear(clsDPoint(5000, -500)));
    EXPECT_FALSE(east.PassesNear(clsDPoint(5000, 501)));
    EXPECT_TRUE(east.PassesNear(clsDPoint(5000, 4000, NUL, 4)));  // a coarser point: 5000 band
    EXPECT_TRUE(east.PassesNear(clsDPoint(-1e9, 0)));               // the line is infinite

    // Diagonal: the band is (|dx| + |dy|) times half a step, about 707 microns.
    const clsLine diagonal(clsDPoint(0, 0), clsDPoint(10000, 10000));
    // Moving by (d * r, -d * r) goes exactly d microns at right angles to the diagonal. The band
    // is (0.7071 + 0.7071) * 500 = 707.1, so 700 is inside and 710 outside.
    const double r = std::sqrt(0.5);
    EXPECT_TRUE(diagonal.PassesNear(clsDPoint(5000 + 700 * r, 5000 - 700 * r)));
    EXPECT_FALSE(diagonal.PassesNear(clsDPoint(5000 + 710 * r, 5000 - 710 * r)));
}

TEST(Line, AxisCrossingsAndOpposition) {
    // The line is y = 2x - 1000, hence 500 on the x axis and -1000 on the y axis.
    const clsLine slope(clsDPoint(1000, 1000), clsDPoint(2000, 3000));
    double v = 0;
    EXPECT_TRUE(slope.XAtYZero(&v));
    EXPECT_DOUBLE_EQ(v, 500);
    EXPECT_TRUE(slope.YAtXZero(&v));
    EXPECT_DOUBLE_EQ(v, -1000);
    EXPECT_TRUE(slope.XAtYZero(nullptr));
    // A horizontal line has no single crossing with y = 0, nor a vertical one with x = 0, so both
    // calls refuse.
    EXPECT_FALSE(clsLine(clsDPoint(0, 5), clsDPoint(10, 5)).XAtYZero(&v));
    EXPECT_FALSE(clsLine(clsDPoint(5, 0), clsDPoint(5, 10)).YAtXZero(&v));

    struct Case { double ax, ay, bx, by; bool opposite; };
    // The sign of the dot product cannot reproduce this table: (0, -1) with (-1, 0) and (1, 1)
    // with (-1, 1) both give 0, but only the first pair counts as opposite. The 1e-7 pair shows
    // that a tiny x of differing sign does not make two northward directions opposite.
    const Case cases[] = {
        {0, 1, 0, -1, true},    {1, 0, 1, 0, false},      {1, 1, -1, 1, false},
        {1, 1, -1, -1, true},   {1, 0, -1, 0, true},      {1e-7, 1, -1e-7, 1, false},
        {0, -1, -1, 0, true},   {0, 1, 1, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsLine(clsDPoint(), c.ax, c.ay).PointsOpposite(clsLine(clsDPoint(), c.bx, c.by)), c.opposite)
            << c.ax << "," << c.ay << " vs " << c.bx << "," << c.by;
}

TEST(Line, PointsBuiltAlongAndAcrossTheDirection) {
    const clsLine line(clsDPoint(-50, -50), 0.6, 0.8);  // the base is not used
    const clsDPoint from(100, 200, 5, 6);
    // 100 + 0.6 * 1000 = 700 and 200 + 0.8 * 1000 = 1000. The result has the default z and
    // precision, not the 5 and 6 of the starting point.
    ExpectSamePoint(line.PointAt(from, 1000), 700, 1000, NUL, 3, "along");
    // Right of (0.6, 0.8) is (0.8, -0.6), giving 100 + 800 and 200 - 600; left reverses both
    // signs.
    ExpectSamePoint(line.PerpendicularPoint(from, 1000, true), 900, -400, NUL, 3, "right");
    ExpectSamePoint(line.PerpendicularPointRight(from, 1000), 900, -400, NUL, 3, "right");
    ExpectSamePoint(line.PerpendicularPoint(from, 1000, false), -700, 800, NUL, 3, "left");

    // PolarPoint is static, so the direction of the line it is called through plays no part; only
    // the angle counts.
    const clsDPoint north = line.PolarPoint(from, 1000, BINARY_ANGLE_NORTH);
    ExpectNearPoint(north, 100, 1200, 1e-9, "north");
    EXPECT_EQ(north.z, NUL);
    ExpectNearPoint(clsLine::PolarPoint(from, 1000, BINARY_ANGLE_WEST), -900, 200, 1e-9, "west");

    // The new base is the left perpendicular point from above, and the direction is carried over
    // unchanged.
    const clsLine offset = line.ParallelAtOffset(from, 1000, false);
    EXPECT_EQ(offset.BaseX(), -700);
    EXPECT_EQ(offset.BaseY(), 800);
    EXPECT_EQ(offset.DirectionX(), 0.6);
    EXPECT_EQ(offset.DirectionY(), 0.8);
}

TEST(Line, DistanceToMeasuresToTheFootAndToTheBaseWithoutDirection) {
    auto& p = scriptedPrompter();
    const clsLine east(clsDPoint(0, 0), clsDPoint(10000, 0));
    // The foot is (3000, 0), 4000 away. The next case lies on the other side and gives the same
    // value, so the distance has no sign.
    EXPECT_DOUBLE_EQ(east.DistanceTo(clsDPoint(3000, 4000)), 4000);
    EXPECT_DOUBLE_EQ(east.DistanceTo(clsDPoint(-3000, -4000)), 4000);
    EXPECT_DOUBLE_EQ(clsLine(clsDPoint(0, 0), clsDPoint(1000, 1000)).DistanceTo(clsDPoint(0, 2000)), std::sqrt(2e6));
    // Through two equal points: the distance to that point, not to the origin.
    const clsLine none(clsDPoint(5000, 5000), clsDPoint(5000, 5000));
    // The offset from the base is (3000, 4000), hence 5000.
    EXPECT_DOUBLE_EQ(none.DistanceTo(clsDPoint(8000, 9000)), 5000);
    EXPECT_DOUBLE_EQ(clsLine().DistanceTo(clsDPoint(3, 4)), 5);
    // A short direction given as is measures the same, with no box.
    EXPECT_DOUBLE_EQ(clsLine(clsDPoint(0, 0), 1e-4, 0).DistanceTo(clsDPoint(3000, 4000)), 4000);
    // Guarded as a point distance.
    EXPECT_DOUBLE_EQ(east.DistanceTo(clsDPoint(0, NUL)), 1e77);
    EXPECT_TRUE(p.boxes().empty());
}

// ---------------------------------------------------------------- segments

TEST(Segment, EndsAreKeptWholeAndCompareWithinPrecision) {
    const clsSegment s(clsDPoint(0, 0, 7, 2), clsDPoint(3000, 4000, NUL, 4));
    ExpectSamePoint(s.GetStart(), 0, 0, 7, 2);
    ExpectSamePoint(s.GetEnd(), 3000, 4000, NUL, 4);
    EXPECT_DOUBLE_EQ(s.Length(), 5000);
    EXPECT_DOUBLE_EQ(s.DirectionX(), 0.6);
    // The starts differ by 400 microns, and their precisions are 2 and 3. That is more than the
    // finer step of 100 but within half of the coarser 1000, so the coarser point decides.
    EXPECT_TRUE(s == clsSegment(clsDPoint(400, 0), clsDPoint(3000, 4000)));
    // Equality respects direction: the same two ends in reverse order are a different segment.
    EXPECT_FALSE(s == clsSegment(clsDPoint(3000, 4000), clsDPoint(0, 0)));
    const clsSegment empty;
    ExpectSamePoint(empty.GetStart(), 0, 0, NUL, 3);
    EXPECT_EQ(empty.Length(), 0);
}

TEST(Segment, ContainsOnTheLineWithinAStepOfTheEnds) {
    const clsSegment s(clsDPoint(0, 0), clsDPoint(10000, 0));
    struct Case { double x, y; bool in; const char* what; };
    const Case cases[] = {
        {5000, 0, true, "middle"},           {10500, 0, true, "half a step beyond the end"},
        {11500, 0, false, "a step and a half beyond"}, {-500, 0, true, "half a step behind the start"},
        {5000, 499, true, "within the band"}, {5000, 600, false, "off the line"},
    };
    for (const auto& c : cases) {
        // The point and the coordinate overloads must agree on every case.
        EXPECT_EQ(s.Contains(clsDPoint(c.x, c.y)), c.in) << c.what;
        EXPECT_EQ(s.Contains(c.x, c.y), c.in) << c.what;
    }
}

TEST(Segment, ContainsNearIsTheBoxTestOrNearAnEnd) {
    // The second argument is a squared distance, compared strictly. With 0 no end can be near
    // enough, so only the box can accept a point.
    const clsSegment s(clsDPoint(0, 0), clsDPoint(10000, 10000));
    EXPECT_TRUE(s.ContainsNear(clsDPoint(2000, 8000), 0));  // in the box, far off the line
    EXPECT_TRUE(s.ContainsNear(clsDPoint(10000, 0), 0));    // closed box
    EXPECT_FALSE(s.ContainsNear(clsDPoint(-1, 0), 0));
    EXPECT_TRUE(s.ContainsNear(clsDPoint(-1, 0), 4));        // squared distance 1 to the start
    EXPECT_TRUE(s.ContainsNear(clsDPoint(10001, 10001), 4)); // 2 to the end
    EXPECT_FALSE(s.ContainsNear(clsDPoint(-2, 0), 4));       // 4 is not below 4
}

// Crossing, touching, collinear overlap and parallel cases through both segment tests:
// the segment class works within the points' precision, the point-array test exactly.
TEST(Segment, IntersectionCases) {
    struct Case {
        const char* what;
        clsDPoint a1, a2, b1, b2;
        bool segment;   // clsSegment::Intersect
        bool exact;     // SegmentsIntersect
        double x, y;    // meeting point when segment is true
    };
    // The last row separates the two tests: the lines meet 400 microns past the end, within half a
    // step of 1000, so the segment class accepts it and the exact test does not. Collinear overlap
    // counts as no intersection in both, having no single meeting point.
    const Case cases[] = {
        {"crossing", {0, 0}, {10000, 10000}, {0, 10000}, {10000, 0}, true, true, 5000, 5000},
        {"touching end to end", {0, 0}, {10000, 0}, {10000, 0}, {20000, 5000}, true, true, 10000, 0},
        {"end touching the middle", {0, 0}, {10000, 0}, {5000, 0}, {5000, 5000}, true, true, 5000, 0},
        {"collinear overlap", {0, 0}, {10000, 0}, {5000, 0}, {15000, 0}, false, false, 0, 0},
        {"parallel", {0, 0}, {10000, 0}, {0, 1000}, {10000, 1000}, false, false, 0, 0},
        {"lines meet beyond the ends", {0, 0}, {10000, 0}, {20000, -5000}, {20000, 5000}, false, false, 0, 0},
        {"zero length", {0, 0}, {0, 0}, {-5000, 0}, {5000, 0}, false, false, 0, 0},
        {"short of the end by less than a step", {0, 0}, {10000, 0}, {10400, -5000}, {10400, 5000}, true, false, 10400, 0},
    };
    for (const auto& c : cases) {
        clsDPoint meet;
        EXPECT_EQ(clsSegment(c.a1, c.a2).Intersect(clsSegment(c.b1, c.b2), &meet), c.segment) << c.what;
        if (c.segment) ExpectNearPoint(meet, c.x, c.y, 1e-6, c.what);
        // Swapping the segments must not change the answer, here also with no output point.
        EXPECT_EQ(clsSegment(c.b1, c.b2).Intersect(clsSegment(c.a1, c.a2), nullptr), c.segment) << c.what;
        EXPECT_EQ(SegmentsIntersect(c.a1, c.a2, c.b1, c.b2), c.exact) << c.what;
        EXPECT_EQ(SegmentsIntersect(c.b2, c.b1, c.a1, c.a2), c.exact) << c.what << " reversed";
    }
}

TEST(Segment, IntersectWithTakesSharedEndsFirstThenTheTolerance) {
    const clsSegment s(clsDPoint(0, 0, 7, 2), clsDPoint(10000, 0, 8, 4));
    clsDPoint meet;
    // Collinear, yet the shared start answers at once, copied whole.
    EXPECT_TRUE(s.IntersectWith(clsSegment(clsDPoint(0, 0), clsDPoint(20000, 0)), 0, &meet));
    ExpectSamePoint(meet, 0, 0, 7, 2);
    // The point comes from the segment the call is made on, which is why z is 8 and precision 4.
    EXPECT_TRUE(s.IntersectWith(clsSegment(clsDPoint(5000, 0), clsDPoint(10000, 0)), 0, &meet));
    ExpectSamePoint(meet, 10000, 0, 8, 4);
    // Lines meeting 2 mm past the end: in with a 3 mm tolerance (squared), out without.
    const clsSegment plain(clsDPoint(0, 0), clsDPoint(10000, 0));
    const clsSegment beyond(clsDPoint(12000, -5000), clsDPoint(12000, 5000));
    // The meeting point is 2000 past the end, and 2000 squared, 4e6, is below the allowed 9e6.
    EXPECT_TRUE(plain.IntersectWith(beyond, 3000.0 * 3000.0, &meet));
    ExpectNearPoint(meet, 12000, 0, 1e-9);
    EXPECT_FALSE(plain.IntersectWith(beyond, 0, &meet));
    // Parallel lines have no meeting point to measure from, so even a huge tolerance does not
    // help.
    EXPECT_FALSE(plain.IntersectWith(clsSegment(clsDPoint(0, 1000), clsDPoint(10000, 1000)), 1e12, &meet));
}

TEST(Segment, SideOfTheDirection) {
    const clsSegment east(clsDPoint(0, 0), clsDPoint(10000, 0));
    struct Case { double x, y; std::int32_t side; const char* what; };
    // The codes are 0 for left, 1 for right and 2 for on the line. Near an end the point's
    // precision applies, so 300 microns off still gives 2; away from the ends a single micron is
    // enough to choose a side.
    const Case cases[] = {
        {5000, 5000, 0, "north is left"}, {5000, -5000, 1, "south is right"},
        {-5000, 0, 2, "behind the start"}, {20000, 0, 2, "ahead of the end"},
        {0, 0, 2, "the start"},           {10400, 300, 2, "the end within precision"},
        {-5000, 1, 0, "just left behind"},
    };
    for (const auto& c : cases) EXPECT_EQ(east.SideOf(clsDPoint(c.x, c.y)), c.side) << c.what;
    // Facing south-west turns the sides round: west is now on the right and south on the left.
    const clsSegment southWest(clsDPoint(0, 0), clsDPoint(-10000, -10000));
    EXPECT_EQ(southWest.SideOf(clsDPoint(-10000, 0)), 1);
    EXPECT_EQ(southWest.SideOf(clsDPoint(0, -10000)), 0);
}
