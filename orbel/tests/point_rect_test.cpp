/*
 * Pins down the arithmetic of points, rectangles, sizes and pixel rectangles, mostly with tables
 * of cases whose text is printed on failure. Points carry a precision index and may hold null
 * ordinates, and the tests fix how both travel through each operation. Rectangles are an origin
 * point plus a width and height, so many cases ask what happens to the origin's z and precision as
 * well as to the edges. Boundary cases matter most here: touching edges, zero or negative sizes,
 * nulls and values close to overflow. Operations that change their object are run on copies of the
 * table's entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/tests/point_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {



// Compares exactly, without a tolerance, so expected values must be ones the arithmetic reaches
// without rounding error. Failures are reported at these lines, so pass a text that names the
// case.
void ExpectRect(const Rectangle& r, double x, double y, double w, double h, const std::string& what = {}) {
    EXPECT_EQ(r.MinX(), x) << what;
    EXPECT_EQ(r.MinY(), y) << what;
    EXPECT_EQ(r.Width(), w) << what;
    EXPECT_EQ(r.Height(), h) << what;
}

}  // namespace

// ---------------------------------------------------------------- points

TEST(DPoint, ConstructionAndAccessors) {
    // A default point has x and y 0 but z null, and precision index 3.
    ExpectSamePoint(clsDPoint(), 0, 0, NUL, 3);
    ExpectSamePoint(clsDPoint(6), 0, 0, NUL, 6);
    ExpectSamePoint(clsDPoint(1, 2, 3, 0), 1, 2, 3, 0);
    clsDPoint p(1, 2, 3, 5);
    p.SetPrecision(0);  // the index only: nothing is rounded
    ExpectSamePoint(p, 1, 2, 3, 0);
    p.Set(7, 8, 9);
    ExpectSamePoint(p, 7, 8, 9, 0);
    // The step is ten to the power of the index: index 4 gives 10000 and index 3 gives 1000.
    EXPECT_EQ(clsDPoint(4).GetPrecisionStep(), 10000.0);
    clsDPoint q;
    q.Offset(1, 2, 0);  // a null z offset by 0 stays null
    ExpectSamePoint(q, 1, 2, NUL, 3);
}

TEST(DPoint, ArithmeticCarriesNullsAndTheLeftPrecision) {
    // The two points differ in both respects under test: only b has a z, and the indexes are 3 and
    // 0. Adding them in both orders shows that z is null either way while the precision follows
    // the left operand.
    const clsDPoint a(1, 2, NUL, 3), b(10, 20, 5, 0);
    ExpectSamePoint(a + b, 11, 22, NUL, 3, "a+b");
    ExpectSamePoint(b + a, 11, 22, NUL, 0, "b+a");
    ExpectSamePoint(b - a, 9, 18, NUL, 0, "b-a");
    ExpectSamePoint(b * 2, 20, 40, 10, 0, "b*2");
    ExpectSamePoint(a * 2, 2, 4, NUL, 3, "a*2 keeps null z");
    ExpectSamePoint(b / 4, 2.5, 5, 1.25, 0, "b/4");
    ExpectSamePoint(-a, -1, -2, NUL, 3, "-a");
    // A null spoils its own ordinate only: x stays null while y is 4 + 20 = 24 and z is 1 + 5 = 6.
    ExpectSamePoint(clsDPoint(NUL, 4, 1, 2) + b, NUL, 24, 6, 2, "null x");
    // Interpolation is a + t * (b - a), so x is 1 + 0.5 * 9 = 5.5. The parameter is not clamped: t
    // = 2 in the next line lands at twice b.
    ExpectSamePoint(a.Interpolate(b, 0.5), 5.5, 11, NUL, 3, "midpoint");
    ExpectSamePoint(clsDPoint(0, 0, 0, 1).Interpolate(b, 2), 20, 40, 10, 1, "t beyond 1");
    // The compound operators run as a chain on one point. Adding a makes z null, and subtracting b
    // afterwards does not bring the 5 back.
    clsDPoint c = b;
    c += a;
    ExpectSamePoint(c, 11, 22, NUL, 0, "+=");
    c -= b;
    ExpectSamePoint(c, 1, 2, NUL, 0, "-=");
    c *= 3;
    ExpectSamePoint(c, 3, 6, NUL, 0, "*=");
    c /= 3;
    ExpectSamePoint(c, 1, 2, NUL, 0, "/=");
}

// Two ordinates are equal when they differ by less than the larger of the two steps. With indexes
// 3 and 0 the step is 1000, so 999 apart is equal and 1000 apart is not. This equality is not
// transitive: 0, 999 and 1998 match their neighbours but not each other.
TEST(DPoint, EqualityIsWithinTheCoarserStep) {
    struct Case { clsDPoint a, b; bool equal, equal3D; const char* what; };
    const Case cases[] = {
        {{0, 0, NUL, 3}, {999, 0, NUL, 0}, true, true, "999 apart, coarser step 1000"},
        {{0, 0, NUL, 0}, {999, 0, NUL, 3}, true, true, "either side may be the coarser"},
        {{0, 0, NUL, 3}, {1000, 0, NUL, 0}, false, false, "1000 apart is not below the step"},
        {{0, 0, NUL, 0}, {0, 0.999, NUL, 0}, true, true, "step 1 at index 0"},
        {{0, 0, NUL, 0}, {0, 1, NUL, 0}, false, false, "a whole micron at index 0"},
        {{0, 0, NUL, 8}, {99999999, -99999999, NUL, 3}, true, true, "a hundred metres"},
        {{NUL, 0, NUL, 3}, {NUL, 0, NUL, 3}, true, true, "both x null"},
        {{NUL, 0, NUL, 3}, {0, 0, NUL, 3}, false, false, "one x null"},
        {{0, 0, NUL, 3}, {NUL, 0, NUL, 3}, false, false, "the other x null"},
        {{0, 0, 5, 3}, {0, 0, NUL, 3}, true, false, "z is not compared by =="},
        {{0, 0, 5, 3}, {0, 0, 2000, 3}, true, false, "z apart by more than the step"},
        {{0, 0, 5, 3}, {0, 0, 900, 3}, true, true, "z within the step"},
    };
    // ==, EqualsXY and != must agree on every row. Only Equals3D looks at z, where a null matches
    // nothing but another null.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a.EqualsXY(c.b), c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
        EXPECT_EQ(c.a.Equals3D(c.b), c.equal3D) << c.what;
    }
    // Nulls match each other even at index 0, the finest step used here.
    EXPECT_TRUE(clsDPoint::EqualWithinPrecision(NUL, NUL, 0));
}

// Round and RoundToPrecision send halves away from zero, Truncate goes towards zero and
// FloorToPrecision goes down. At step 1000, -1500 is -1.5 steps and rounds to -2000. At step
// 10000, -25000 is -2.5 steps and floors to -30000. The value 1e20 lies beyond the 64-bit integer
// range, so rounding through such an integer would break it.
TEST(DPoint, Rounding) {
    enum Op { ROUND, TRUNCATE, TO_PRECISION, FLOOR };
    struct Case { Op op; int p; double in, out; };
    const Case cases[] = {
        {ROUND, 3, 2.5, 3}, {ROUND, 3, -2.5, -3}, {ROUND, 3, 2.4999, 2}, {ROUND, 3, -0.4, 0},
        {ROUND, 3, 1e20 + 0.0, 1e20},
        {TRUNCATE, 3, 2.9, 2}, {TRUNCATE, 3, -2.9, -2},
        {TO_PRECISION, 3, 1500, 2000}, {TO_PRECISION, 3, -1500, -2000}, {TO_PRECISION, 3, 1499, 1000},
        {TO_PRECISION, 3, 0, 0}, {TO_PRECISION, 3, -1499, -1000}, {TO_PRECISION, 0, 2.5, 3},
        {TO_PRECISION, 6, 2500000, 3000000}, {TO_PRECISION, 6, 3000000, 3000000},
        {FLOOR, 3, -1, -1000}, {FLOOR, 3, 1999, 1000}, {FLOOR, 3, -1000, -1000}, {FLOOR, 3, 0, 0},
        {FLOOR, 4, -25000, -30000}, {FLOOR, 6, 7000000, 7000000},
    };
    for (const auto& c : cases) {
        // The same value goes into x and y, so an operation that handled only one of them would
        // fail.
        clsDPoint pt(c.in, c.in, NUL, c.p);
        switch (c.op) {
            case ROUND: pt.Round(); break;
            case TRUNCATE: pt.Truncate(); break;
            case TO_PRECISION: pt.RoundToPrecision(); break;
            case FLOOR: pt.FloorToPrecision(); break;
        }
        const std::string what = "op " + std::to_string(c.op) + " p " + std::to_string(c.p) + " of " + std::to_string(c.in);
        ExpectSamePoint(pt, c.out, c.out, NUL, c.p, what);  // null z left alone
    }
    // The null x survives all four operations. After the first one, y is 1000, which is whole and
    // on the grid, so the other three must leave it alone.
    clsDPoint nulls(NUL, 1499, NUL, 3);
    nulls.RoundToPrecision();
    ExpectSamePoint(nulls, NUL, 1000, NUL, 3);
    nulls.FloorToPrecision();
    nulls.Round();
    nulls.Truncate();
    ExpectSamePoint(nulls, NUL, 1000, NUL, 3);
}

TEST(DPoint, Distances) {
    // About 1.34e154, the largest value whose square still fits a double. Half of it in both
    // directions gives a squared distance of half the maximum, which must come out as computed,
    // not as the cap.
    const double big = std::sqrt(std::numeric_limits<double>::max());
    struct Case { clsDPoint a, b; double squared, distance; const char* what; };
    const Case cases[] = {
        {{0, 0}, {3000, 4000}, 25e6, 5000, "3-4-5"},
        {{3000, 4000}, {0, 0}, 25e6, 5000, "either way"},
        {{0, 0}, {NUL, 0}, 1e154, 1e77, "a null x"},
        {{0, NUL}, {0, 0}, 1e154, 1e77, "a null y on this side"},
        {{0, 0}, {1e154, 0}, 1e154, 1e77, "dx at the guard"},
        {{0, 0}, {0.99e154, 0.99e154}, 1e154, 1e77, "sum would overflow"},
        {{0, 0}, {big / 2, big / 2}, big * big / 2, std::sqrt(big * big / 2), "large but fits"},
    };
    // Null ordinates and offsets from 1e154 up give the fixed squared distance 1e154, whose root
    // is 1e77. The sum is guarded too: 0.99e154 squared is about 0.98e308, which fits, but twice
    // that exceeds the limit of about 1.8e308.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.a.DistanceSquared(c.b), c.squared) << c.what;
        EXPECT_DOUBLE_EQ(c.a.Distance(c.b), c.distance) << c.what;
    }
    // 4 + 9 + 36 = 49, so the distance is 7.
    EXPECT_DOUBLE_EQ(clsDPoint(0, 0, 0).Distance3D(clsDPoint(2, 3, 6)), 7);
}

// A full turn is 2^32 units, so signed 32-bit angles wrap naturally. East is 0 and north is 2^30.
// West would be +2^31, which does not fit and becomes INT32_MIN. South-west is -0.75 of a half
// turn: -0.75 * 2^31 = -1610612736.
TEST(DPoint, BinaryAngles) {
    struct Case { double dx, dy; std::int32_t angle; const char* what; };
    const Case cases[] = {
        {1000, 0, 0, "east"},
        {0, 1000, 1073741824, "north 2^30"},
        {-1000, 0, INT32_MIN, "west -2^31"},
        {0, -1000, -1073741824, "south -2^30"},
        {1000, 1000, 536870912, "north-east 2^29"},
        {-1000, -1000, -1610612736, "south-west"},
        {-1e9, 1e-3, INT32_MIN, "just short of west from the north rounds to +2^31 and wraps"},
        {-1e9, -1e-3, INT32_MIN, "just short of west from the south"},
        {999, 0, 0, "within the step: equal points"},
        {0, -999, 0, "within the step, south"},
    };
    // Starting away from the origin shows that the angle depends on the difference of the points
    // alone. Both points have index 3, so an offset under 1000 in both axes makes them equal and
    // the angle 0.
    for (const auto& c : cases) {
        EXPECT_EQ(clsDPoint(500, -700).BinaryAngleTo(clsDPoint(500 + c.dx, -700 + c.dy)), c.angle) << c.what;
    }
    // Index 0 makes 999 microns a real direction.
    EXPECT_EQ(clsDPoint(0, 0, NUL, 0).BinaryAngleTo(clsDPoint(0, 999, NUL, 0)), 1073741824);
    EXPECT_EQ(DirectionToBinaryAngle(-1, -0.0), INT32_MIN);  // atan2 gives -pi here
    // A zero direction has no angle and gives 0.
    EXPECT_EQ(DirectionToBinaryAngle(0, 0), 0);

    // The input is in half turns, each worth 2^31 units. Whole turns drop out, so 2.5 acts as 0.5
    // and gives 2^30. Rounding comes before wrapping: 1 - 1e-12 is only about 0.002 units short of
    // a half turn, rounds up to 2^31 and wraps to INT32_MIN. Fractions of a unit round with halves
    // away from zero. NaN and infinity give 0.
    struct Turn { double halfTurns; std::int32_t angle; };
    const Turn turns[] = {
        {0, 0}, {0.5, 1073741824}, {-0.5, -1073741824}, {1, INT32_MIN}, {-1, INT32_MIN},
        {1 - 1.0 / 2147483648.0, INT32_MAX}, {1 - 1e-12, INT32_MIN}, {2.5, 1073741824},
        {-2.5, -1073741824}, {3, INT32_MIN}, {1e12 + 0.5, 1073741824},
        {0.75 / 2147483648.0, 1}, {-0.5 / 2147483648.0, -1}, {0.25 / 2147483648.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& t : turns) EXPECT_EQ(HalfTurnsToBinaryAngle(t.halfTurns), t.angle) << t.halfTurns;
}

// ---------------------------------------------------------------- rectangles

TEST(Rectangle, ConstructionAndCorners) {
    ExpectRect(Rectangle(), 0, 0, 0, 0);
    EXPECT_EQ(Rectangle().Origin().Precision(), 3);

    // The box runs from the smallest to the largest ordinates: x from -1 to 5 and y from -2 to 7,
    // hence width 6 and height 9. Its origin belongs to no single input point, so z is null and
    // the precision 3, although the inputs have z 9 and index 0.
    const clsDPoint pts[] = {{5, -2, 9, 0}, {-1, 7, 9, 0}, {3, 3, 9, 0}};
    const Rectangle box(pts, 3);
    ExpectRect(box, -1, -2, 6, 9);
    ExpectSamePoint(box.Origin(), -1, -2, NUL, 3);
    // A count of 0 gives an empty rectangle whether or not the pointer is null.
    EXPECT_TRUE(Rectangle(pts, 0).IsEmpty());
    EXPECT_TRUE(Rectangle(nullptr, 0).IsEmpty());
    ExpectRect(Rectangle(pts, 1), 5, -2, 0, 0);

    // Two corners: the first point whole, sizes not normalised.
    const Rectangle corners(clsDPoint(10, 10, 4, 1), clsDPoint(4, 12));
    ExpectRect(corners, 10, 10, -6, 2);
    ExpectSamePoint(corners.Origin(), 10, 10, 4, 1);

    // Only the bottom left corner is the stored origin, so it alone keeps z 3 and index 5. The
    // other corners and the centre are new points with null z and index 3.
    const Rectangle r(clsDPoint(1, 2, 3, 5), 10, 20);
    ExpectSamePoint(r.BottomLeft(), 1, 2, 3, 5);
    ExpectSamePoint(r.BottomRight(), 11, 2, NUL, 3);
    ExpectSamePoint(r.TopLeft(), 1, 22, NUL, 3);
    ExpectSamePoint(r.TopRight(), 11, 22, NUL, 3);
    ExpectSamePoint(r.Centre(), 6, 12, NUL, 3);
    EXPECT_EQ(r.MaxX(), 11);
    EXPECT_EQ(r.MaxY(), 22);
}

TEST(Rectangle, EdgeMovesInflateAndScale) {
    // SetMin and SetMax move one edge and let the size absorb the change: the right edge is at 10
    // + 30 = 40, so moving the left edge to 0 makes the width 40. SetOrigin moves the whole
    // rectangle and keeps its size.
    Rectangle r(10, 20, 30, 40);
    r.SetMinX(0);  // right edge stays at 40
    r.SetMinY(25);  // top edge stays at 60
    ExpectRect(r, 0, 25, 40, 35);
    r.SetMaxX(50);
    r.SetMaxY(30);
    ExpectRect(r, 0, 25, 50, 5);
    r.SetOrigin(1, 1);
    ExpectRect(r, 1, 1, 50, 5);
    // Inflate takes the growth for each side, so the width becomes 50 + 2 * 2 = 54. Deflate takes
    // the total to remove and moves the origin by half of it: -1 + 27 = 26 and -2 + 5.5 = 3.5.
    r.Inflate(2, 3);
    ExpectRect(r, -1, -2, 54, 11);
    r.Deflate(clsDSize(54, 11));
    ExpectRect(r, 26, 3.5, 0, 0);

    // Scaling multiplies the origin as well as the size, z included, and a null ordinate stays
    // null.
    const Rectangle scaled = Rectangle(clsDPoint(2, NUL, 7), 3, 4) * 1000;
    ExpectSamePoint(scaled.Origin(), 2000, NUL, 7000, 3);
    EXPECT_EQ(scaled.Width(), 3000);
    EXPECT_EQ(scaled.Height(), 4000);

    // A negative size means the origin is on the far side: x becomes 10 - 4 = 6 and the width 4,
    // covering the same area.
    Rectangle n(10, 10, -4, -6);
    n.Normalize();
    ExpectRect(n, 6, 4, 4, 6);
    Rectangle keep(10, 10, 4, 6);
    keep.Normalize();
    ExpectRect(keep, 10, 10, 4, 6);
}

// Union ignores a rectangle only when x, y, width and height are all 0. A zero-sized one elsewhere
// still counts, which is why (1, 1) and (3, 3) together give a 2 by 2 box. This is narrower than
// IsEmpty, which looks at the sizes alone.
TEST(Rectangle, UnionTreatsAllZeroAsEmpty) {
    struct Case { Rectangle a, b, expected; const char* what; };
    const Case cases[] = {
        {{}, {10, 10, 5, 5}, {10, 10, 5, 5}, "empty into"},
        {{10, 10, 5, 5}, {}, {10, 10, 5, 5}, "empty from"},
        {{0, 0, 0, 0}, {3, 4, 1, 1}, {3, 4, 1, 1}, "a point at (0, 0) counts as empty"},
        {{0, 0, 10, 10}, {5, -5, 20, 2}, {0, -5, 25, 15}, "grows each way"},
        {{0, 0, 10, 10}, {2, 2, 1, 1}, {0, 0, 10, 10}, "inside changes nothing"},
        {{1, 1, 0, 0}, {3, 3, 0, 0}, {1, 1, 2, 2}, "two points off the origin"},
    };
    for (const auto& c : cases) {
        Rectangle r = c.a;
        r.Union(c.b);
        ExpectRect(r, c.expected.MinX(), c.expected.MinY(), c.expected.Width(), c.expected.Height(), c.what);
    }
    Rectangle keeps(clsDPoint(0, 0, 7, 1), 0, 0);  // all-zero: takes x, y and size only
    keeps.Union(Rectangle(clsDPoint(5, 6, 8, 4), 1, 1));
    ExpectSamePoint(keeps.Origin(), 5, 6, 7, 1);
    // Taking in empty rectangles is normal use and shows no message.
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(Rectangle, UnionWithNullOrdinateReportsAndKeepsTheRectangle) {
    auto& p = scriptedPrompter();
    // The null value is caught with either sign, and in a size as well as in the origin.
    const Rectangle dodgy[] = {{NUL, 0, 1, 1}, {0, -NUL, 1, 1}, {0, 0, NUL, 1}};
    for (const auto& other : dodgy) {
        // Queued before Union because the box appears during the call. Only the start of the
        // message is given here. The full text, with its file and position, is checked at the end.
        p.expect(ui::IDOK, "Rectangle::Union - input dodgy?");
        Rectangle r(10, 10, 5, 5);
        r.Union(other);
        ExpectRect(r, 10, 10, 5, 5);
    }
    ASSERT_EQ(p.boxes().size(), 3u);
    EXPECT_EQ(p.boxes()[0].text, "Rectangle::Union - input dodgy?\nIn file: DRECT At line: 72");
}

// Intersect overwrites the rectangle with the common part, or with zeros when there is none. The
// overlap needs real width and height, so shared edges and zero-width rectangles do not count.
// Negative sizes are read as the range they span: 15 with size -10 covers 5 to 15, which leaves 5
// to 10 in common with 0 to 10.
TEST(Rectangle, Intersect) {
    struct Case { Rectangle a, b; bool overlap; Rectangle expected; const char* what; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}, "corner overlap"},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}, "inside"},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, {0, 0, 0, 0}, "touching edges"},
        {{0, 0, 10, 10}, {10, 10, 5, 5}, false, {0, 0, 0, 0}, "touching corners"},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, false, {0, 0, 0, 0}, "apart"},
        {{0, 0, 10, 10}, {3, -5, 0, 20}, false, {0, 0, 0, 0}, "zero width"},
        {{10, 10, -10, -10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}, "negative sizes are reversed ranges"},
        {{0, 0, 10, 10}, {15, 15, -10, -10}, true, {5, 5, 5, 5}, "the other reversed"},
    };
    for (const auto& c : cases) {
        Rectangle r = c.a;
        EXPECT_EQ(r.Intersect(c.b), c.overlap) << c.what;
        ExpectRect(r, c.expected.MinX(), c.expected.MinY(), c.expected.Width(), c.expected.Height(), c.what);
    }
    // The first call moves x and y but keeps z 4 and index 6. The second starts from that clipped
    // result, not from the original rectangle.
    Rectangle kept(clsDPoint(0, 0, 4, 6), 10, 10);
    EXPECT_TRUE(kept.Intersect(Rectangle(5, 5, 10, 10)));
    ExpectSamePoint(kept.Origin(), 5, 5, 4, 6);
    EXPECT_FALSE(kept.Intersect(Rectangle(100, 100, 1, 1)));
    ExpectSamePoint(kept.Origin(), 0, 0, 0, 6);  // z 0, not null; precision kept
}

TEST(Rectangle, PointAndRectangleTests) {
    const Rectangle r(0, 0, 10, 10);
    // The code adds 1 for above, 2 for below, 4 for right and 8 for left, so a point above and to
    // the left has 8 + 1 = 9. Points on an edge have code 0, in line with Contains but not with
    // ContainsStrictly.
    struct PointCase { double x, y; bool contains, strictly; std::int16_t code; };
    const PointCase points[] = {
        {5, 5, true, true, 0},     {10, 5, true, false, 0},  {0, 0, true, false, 0},
        {0, 10, true, false, 0},   {10.001, 5, false, false, 4}, {-1, 5, false, false, 8},
        {5, 11, false, false, 1},  {5, -1, false, false, 2}, {-1, 11, false, false, 9},
        {11, -1, false, false, 6}, {11, 11, false, false, 5}, {-1, -1, false, false, 10},
    };
    for (const auto& c : points) {
        const clsDPoint p(c.x, c.y);
        EXPECT_EQ(r.Contains(p), c.contains) << c.x << "," << c.y;
        EXPECT_EQ(r.ContainsStrictly(p), c.strictly) << c.x << "," << c.y;
        EXPECT_EQ(r.OutCode(p), c.code) << c.x << "," << c.y;
    }

    // The tests differ in how they treat shared edges and flat rectangles. Touches accepts a
    // shared edge on any side and OverlapsStrictly on none. Overlaps accepts it only on the left
    // and below, where the other ends exactly at this one's minimum. The bottom edge row has no
    // height, so it fails OverlapsStrictly but passes OverlapsOrEncloses because it is enclosed.
    struct RectCase {
        Rectangle other;
        bool containsRect, containsStrictly, encloses, overlaps, touches, overlapsStrictly, overlapsOrEncloses;
        const char* what;
    };
    const RectCase rects[] = {
        {{2, 2, 3, 3}, true, true, true, true, true, true, true, "inside"},
        {{0, 0, 10, 10}, true, false, true, true, true, true, true, "itself"},
        {{0, 0, 10, 0}, true, false, true, true, true, false, true, "its bottom edge"},
        {{10, 0, 5, 5}, false, false, false, false, true, false, false, "touches on the right"},
        {{-5, 0, 5, 5}, false, false, false, true, true, false, false, "touches on the left: Overlaps"},
        {{0, -5, 5, 5}, false, false, false, true, true, false, false, "touches below: Overlaps"},
        {{0, 10, 5, 5}, false, false, false, false, true, false, false, "touches above"},
        {{5, 5, 10, 10}, false, false, false, true, true, true, true, "crosses a corner"},
        {{-5, -5, 20, 20}, false, false, false, true, true, true, true, "covers"},
        {{20, 0, 5, 5}, false, false, false, false, false, false, false, "apart"},
    };
    for (const auto& c : rects) {
        EXPECT_EQ(r.ContainsRect(c.other), c.containsRect) << c.what;
        EXPECT_EQ(r.ContainsRectStrictly(c.other), c.containsStrictly) << c.what;
        EXPECT_EQ(r.Encloses(c.other), c.encloses) << c.what;
        EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.what;
        EXPECT_EQ(r.Touches(c.other), c.touches) << c.what;
        EXPECT_EQ(r.OverlapsStrictly(c.other), c.overlapsStrictly) << c.what;
        EXPECT_EQ(r.OverlapsOrEncloses(c.other), c.overlapsOrEncloses) << c.what;
    }
    // Overlaps is not symmetric.
    EXPECT_FALSE(Rectangle(0, 0, 10, 10).Overlaps(Rectangle(10, 0, 5, 5)));
    // Seen from here, the other ends at x = 10, where this one begins: the touching on the left
    // that Overlaps accepts.
    EXPECT_TRUE(Rectangle(10, 0, 5, 5).Overlaps(Rectangle(0, 0, 10, 10)));
    // Both corner pairs cover both x and both y values, so a reversed rectangle is enclosed.
    EXPECT_TRUE(r.Encloses(Rectangle(2, 8, 3, -3)));
    // The second corner is at x = 8 - 9 = -1, outside 0 to 10, so the rectangle is not enclosed.
    EXPECT_FALSE(r.Encloses(Rectangle(8, 2, -9, 3)));

    // Empty means both sizes are 0, wherever the origin lies. A line with only one zero size is
    // not empty.
    EXPECT_TRUE(Rectangle(5, 5, 0, 0).IsEmpty());
    EXPECT_FALSE(Rectangle(0, 0, 0, 1).IsEmpty());
    // One size of 1e307 or more is enough to count as infinite.
    EXPECT_TRUE(Rectangle(0, 0, 1e307, 1).IsInfinite());
    EXPECT_TRUE(Rectangle(0, 0, 1, 1e308).IsInfinite());
    EXPECT_FALSE(Rectangle(0, 0, 9.9e306, 9.9e306).IsInfinite());
}

// Pieces come in a fixed order, left, bottom, right, top, and those without area are left out.
// Around a hole they form a pinwheel: the left piece runs up to the top and the bottom piece runs
// under the hole. For the 10 by 10 hole their areas are 1600 + 600 + 2100 + 5600 = 9900, which is
// 10000 less the hole.
TEST(Rectangle, SubtractTilesWhatIsLeft) {
    struct Case { Rectangle other; std::vector<Rectangle> pieces; const char* what; };
    const Case cases[] = {
        {{30, 0, 100, 100}, {{0, 0, 30, 100}}, "itself shifted right"},
        {{20, 20, 10, 10},
         {{0, 20, 20, 80}, {0, 0, 30, 20}, {30, 0, 70, 30}, {20, 30, 80, 70}},
         "a hole: four pieces"},
        {{-10, -10, 200, 200}, {}, "covered"},
        {{0, 0, 100, 100}, {}, "itself"},
        {{200, 200, 10, 10}, {{0, 0, 100, 100}}, "apart"},
        {{100, 0, 10, 10}, {{0, 0, 100, 100}}, "touching on the right does not overlap"},
        {{-50, 0, 50, 100}, {{0, 0, 100, 100}}, "touching on the left overlaps but takes nothing"},
        {{-30, 0, 60, 100}, {{30, 0, 70, 100}}, "the left part covered"},
        {{40, -10, 20, 200}, {{0, 0, 40, 100}, {60, 0, 40, 100}}, "a band across keeps both sides"},
        {{-10, 40, 200, 20}, {{0, 0, 100, 40}, {0, 60, 100, 40}}, "a band along keeps both sides"},
        {{20, 50, 10, 100}, {{0, 50, 20, 50}, {0, 0, 30, 50}, {30, 0, 70, 100}}, "sticks out at the top"},
        {{50, 20, 0, 10}, {{0, 20, 50, 80}, {0, 0, 50, 20}, {50, 0, 50, 30}, {50, 30, 50, 70}},
         "a zero-width other leaves all of it"},
    };
    const Rectangle r(clsDPoint(0, 0, 5, 2), 100, 100);
    for (const auto& c : cases) {
        // Four is the most pieces any row yields. The array is declared inside the loop, so pieces
        // of an earlier case cannot linger in it.
        Rectangle out[4];
        const int n = r.Subtract(c.other, out);
        ASSERT_EQ(n, static_cast<int>(c.pieces.size())) << c.what;
        double area = 0;
        for (int i = 0; i < n; ++i) {
            const auto& e = c.pieces[i];
            ExpectRect(out[i], e.MinX(), e.MinY(), e.Width(), e.Height(), c.what);
            // Pieces inherit z and precision from the rectangle being cut, not from the one taken
            // away.
            EXPECT_EQ(out[i].Origin().z, 5) << c.what;
            EXPECT_EQ(out[i].Origin().Precision(), 2) << c.what;
            area += out[i].Width() * out[i].Height();
            for (int j = 0; j < i; ++j) {
                // Intersect changes its object, so it works on a copy. No overlap between pairs,
                // together with the right total area, shows that the pieces tile the remainder.
                Rectangle overlap = out[i];
                EXPECT_FALSE(overlap.Intersect(out[j])) << c.what << " pieces " << j << " and " << i;
            }
        }
        // What is left is this rectangle minus the overlap with the other.
        Rectangle common = r;
        // Without an overlap common is zeroed and nothing is covered. That includes the zero-width
        // case, where four pieces still add up to the full 10000.
        const double covered = common.Intersect(c.other) ? common.Width() * common.Height() : 0;
        EXPECT_DOUBLE_EQ(area, 100 * 100 - covered) << c.what;
        // Callers read pieces up to the first of width 0.
        if (n < 4) {
            // With all four slots in use there is no terminator, so callers must also stop at
            // four.
            EXPECT_EQ(out[n].Width(), 0) << c.what;
        }
    }
}

// The minimum edges go down to the grid and the maximum edges go up, so the result covers the
// input. In the first row x runs from 1500 to 1510 and becomes 1000 to 2000, while y runs from -1
// to 9 and becomes -1000 to 1000. An edge already on the grid stays, so a zero height at 0 remains
// zero.
TEST(Rectangle, SnapToPrecisionCoversTheRectangle) {
    struct Case { Rectangle in; int p; Rectangle out; };
    const Case cases[] = {
        {{1500, -1, 10, 10}, 3, {1000, -1000, 1000, 2000}},
        {{1000, 2000, 3000, 4000}, 3, {1000, 2000, 3000, 4000}},  // on the grid already
        {{-2500, -2500, 5000, 5000}, 3, {-3000, -3000, 6000, 6000}},
        {{0.4, 0.6, 0.1, 0.1}, 0, {0, 0, 1, 1}},
        {{1234567, 0, 1, 0}, 6, {1000000, 0, 1000000, 0}},
    };
    for (const auto& c : cases) {
        Rectangle r = c.in;
        r.SnapToPrecision(c.p);
        ExpectRect(r, c.out.MinX(), c.out.MinY(), c.out.Width(), c.out.Height(), "p " + std::to_string(c.p));
        // Snapping also stores the index it used, replacing the one the origin had.
        EXPECT_EQ(r.Origin().Precision(), c.p);
        EXPECT_TRUE(r.ContainsRect(c.in));
    }
}

// Both ends are changed in place to the part inside. The segment from (-10, 50) to (50, 170) rises
// 2 for each 1 across, so it enters at (0, 70) and leaves at (15, 100). The one from (-50, 50) to
// (50, 200) is already at y = 125 when x reaches 0, so it misses the rectangle though neither end
// rules it out alone.
TEST(Rectangle, ClipSegment) {
    const Rectangle r(0, 0, 100, 100);
    struct Case { clsDPoint a, b; bool inside; double ax, ay, bx, by; const char* what; };
    const Case cases[] = {
        {{10, 10}, {90, 20}, true, 10, 10, 90, 20, "inside untouched"},
        {{50, 50}, {50, 150}, true, 50, 50, 50, 100, "inside to above the top"},
        {{50, -50}, {50, 50}, true, 50, 0, 50, 50, "from below"},
        {{-50, 50}, {150, 50}, true, 0, 50, 100, 50, "across both sides"},
        {{-10, -10}, {110, 110}, true, 0, 0, 100, 100, "diagonal through the corners"},
        {{-10, 50}, {50, 170}, true, 0, 70, 15, 100, "cuts the top-left corner"},
        {{-10, 150}, {150, 150}, false, 0, 0, 0, 0, "all above"},
        {{-50, 50}, {50, 200}, false, 0, 0, 0, 0, "passes the corner outside"},
    };
    for (const auto& c : cases) {
        clsDPoint a = c.a, b = c.b;
        EXPECT_EQ(r.ClipSegment(a, b), c.inside) << c.what;
        // The ends are not compared after a miss. The zeros in those rows are only fillers.
        if (!c.inside) continue;
        EXPECT_DOUBLE_EQ(a.x, c.ax) << c.what;
        EXPECT_DOUBLE_EQ(a.y, c.ay) << c.what;
        EXPECT_DOUBLE_EQ(b.x, c.bx) << c.what;
        EXPECT_DOUBLE_EQ(b.y, c.by) << c.what;
    }
    // A moved end is a new point: z null, precision 3.
    clsDPoint a(50, 50, 7, 0), b(50, 150, 7, 0);
    // The first end is inside and keeps its z and precision, so one clipped segment can have ends
    // of different precision.
    ASSERT_TRUE(r.ClipSegment(a, b));
    ExpectSamePoint(a, 50, 50, 7, 0);
    ExpectSamePoint(b, 50, 100, NUL, 3);
}

// Edges and corners belong to the rectangle here, unlike in Intersect. Three parallel segments
// test the top left corner: at x = 0 they reach y = 95, 100 and 101, and only the last one misses.
// A null ordinate gives false even when the other end is inside, and a segment of no length is
// treated as a point.
TEST(Rectangle, SegmentIntersects) {
    const Rectangle r(0, 0, 100, 100);
    struct Case { clsDPoint a, b; bool meets; const char* what; };
    const Case cases[] = {
        {{10, 10}, {20, 20}, true, "inside"},
        {{50, 50}, {500, 50}, true, "one end inside"},
        {{-50, 50}, {150, 50}, true, "crosses"},
        {{-50, -50}, {150, 150}, true, "diagonal through"},
        {{-10, 150}, {150, 150}, false, "all above"},
        {{-50, 50}, {50, 200}, false, "passes the corner outside"},
        {{-10, 85}, {10, 105}, true, "clips the corner"},
        {{-10, 90}, {10, 110}, true, "through the corner point"},
        {{-10, 91}, {10, 111}, false, "just misses the corner"},
        {{NUL, 50}, {50, 50}, false, "null ordinate (outside end)"},
        {{-50, 50}, {150, NUL}, false, "null y"},
        {{100, 50}, {100, 50}, true, "a point on the edge"},
    };
    for (const auto& c : cases) EXPECT_EQ(r.SegmentIntersects(c.a, c.b), c.meets) << c.what;
}

TEST(Rectangle, SizesAndPixelRectangles) {
    // The width goes 3 + 1 - 0 = 4 and the height 4 + 1 - 2 = 3, and doubling gives 8 and 6. The
    // product is a new size.
    clsDSize s(3, 4);
    s += clsDSize(1, 1);
    s -= clsDSize(0, 2);
    const clsDSize t = s * 2;
    EXPECT_EQ(t.Width(), 8);
    EXPECT_EQ(t.Height(), 6);

    // Right and Bottom are sums of origin and size: 10 + 30 = 40 and 20 + 40 = 60. They are read
    // from the copy to show that it carries both parts.
    const clsLRect lr(clsLPoint(10, 20, 0), clsLSize(30, 40));
    const clsLRect copy(lr);
    EXPECT_EQ(copy.Left(), 10);
    EXPECT_EQ(copy.Top(), 20);
    EXPECT_EQ(copy.Right(), 40);
    EXPECT_EQ(copy.Bottom(), 60);  // y grows downwards
    EXPECT_EQ(copy.Width(), 30);
    EXPECT_EQ(copy.Height(), 40);
    // 32-bit sums wrap instead of overflowing.
    EXPECT_EQ(clsLRect(clsLPoint(INT32_MAX, 0, 0), clsLSize(1, 0)).Right(), INT32_MIN);
}
