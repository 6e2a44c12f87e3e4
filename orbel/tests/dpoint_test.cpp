/*
 * Checks clsDPoint and the free rounding, length and angle helpers against worked values. A point
 * carries x, y, an optional z and a precision index, and the tests pin how null ordinates (NUL)
 * and that index travel through the operations. The larger tests are tables whose rows hold the
 * input and the expected result, so a new edge case is usually a new row. ExpectSamePoint takes x,
 * y, z and precision in that order. Equality, rounding to precision and the direction between two
 * points depend on the step, which is ten to the power of the index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "orbel/DPOINT.h"
#include "orbel/tests/orbel_testing.h"

// ---------------------------------------------------------------- points

TEST(DPoint, ConstructionAndAccessors) {
    ExpectSamePoint(clsDPoint(), 0, 0, NUL, 3);
    // A lone integer is taken as the precision index, not as x.
    ExpectSamePoint(clsDPoint(6), 0, 0, NUL, 6);
    ExpectSamePoint(clsDPoint(1, 2, 3, 0), 1, 2, 3, 0);
    clsDPoint p(1, 2, 3, 5);
    p.SetPrecision(0);  // the index only: nothing is rounded
    ExpectSamePoint(p, 1, 2, 3, 0);
    // Set writes the ordinates and leaves the index alone, so the 0 from SetPrecision is still
    // there.
    p.Set(7, 8, 9);
    ExpectSamePoint(p, 7, 8, 9, 0);
    EXPECT_EQ(clsDPoint(4).GetPrecisionStep(), 10000.0);
    clsDPoint q;
    q.Offset(1, 2, 0);  // a null z offset by 0 stays null
    ExpectSamePoint(q, 1, 2, NUL, 3);
}

TEST(DPoint, ArithmeticCarriesNullsAndTheLeftPrecision) {
    // The operands differ in precision so that a+b and b+a can be told apart: the index comes from
    // the left operand, while a null z on either side makes the resulting z null.
    const clsDPoint a(1, 2, NUL, 3), b(10, 20, 5, 0);
    ExpectSamePoint(a + b, 11, 22, NUL, 3, "a+b");
    ExpectSamePoint(b + a, 11, 22, NUL, 0, "b+a");
    ExpectSamePoint(b - a, 9, 18, NUL, 0, "b-a");
    ExpectSamePoint(b * 2, 20, 40, 10, 0, "b*2");
    ExpectSamePoint(a * 2, 2, 4, NUL, 3, "a*2 keeps null z");
    ExpectSamePoint(b / 4, 2.5, 5, 1.25, 0, "b/4");
    ExpectSamePoint(-a, -1, -2, NUL, 3, "-a");
    // Nulls spread per ordinate: x stays null, yet y is 4 + 20 = 24 and z is 1 + 5 = 6.
    ExpectSamePoint(clsDPoint(NUL, 4, 1, 2) + b, NUL, 24, 6, 2, "null x");
    ExpectSamePoint(a.Interpolate(b, 0.5), 5.5, 11, NUL, 3, "midpoint");
    // The parameter is not clamped to 0..1: with t = 2, x is 0 + 2 * (10 - 0) = 20.
    ExpectSamePoint(clsDPoint(0, 0, 0, 1).Interpolate(b, 2), 20, 40, 10, 1, "t beyond 1");
    clsDPoint c = b;
    c += a;
    ExpectSamePoint(c, 11, 22, NUL, 0, "+=");
    // Subtracting b again does not bring z back: once += has made it null, it stays null through
    // the remaining operators.
    c -= b;
    ExpectSamePoint(c, 1, 2, NUL, 0, "-=");
    c *= 3;
    ExpectSamePoint(c, 3, 6, NUL, 0, "*=");
    c /= 3;
    ExpectSamePoint(c, 1, 2, NUL, 0, "/=");
}

TEST(DPoint, EqualityIsWithinTheCoarserStep) {
    // The two indices may differ, and the larger one sets the tolerance. The difference must be
    // strictly below that step: with indices 3 and 0, 999 is equal and 1000 is not. A null
    // ordinate equals only another null.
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
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a.EqualsXY(c.b), c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
        // Equals3D adds z under the same rule: at step 1000, 5 and 900 are 895 apart and equal, 5
        // and 2000 are not.
        EXPECT_EQ(c.a.Equals3D(c.b), c.equal3D) << c.what;
    }
    EXPECT_TRUE(clsDPoint::EqualWithinPrecision(NUL, NUL, 0));
}

TEST(DPoint, Rounding) {
    enum Op { ROUND, TRUNCATE, TO_PRECISION, FLOOR };
    // Round and Truncate work on whole units whatever p is, so 2.5 gives 3 even at index 3. The
    // precision variants work on multiples of the step: 1500 / 1000 = 1.5 goes away from zero to
    // 2, giving 2000. Floor goes towards minus infinity, so -1 becomes -1000 and not 0.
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
        // The same value goes into x and y, so one row checks both ordinates.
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
    clsDPoint nulls(NUL, 1499, NUL, 3);
    nulls.RoundToPrecision();
    ExpectSamePoint(nulls, NUL, 1000, NUL, 3);
    // 1000 is already a whole number and a multiple of the step, so the three calls must change
    // nothing and must leave the nulls null.
    nulls.FloorToPrecision();
    nulls.Round();
    nulls.Truncate();
    ExpectSamePoint(nulls, NUL, 1000, NUL, 3);
}

TEST(DPoint, Distances) {
    // The root of the largest double, about 1.34e154. Halving it keeps each difference under the
    // 1e154 guard, and the two squares add up to half the largest double, which still fits.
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
    for (const auto& c : cases) {
        // A null ordinate, a difference at the guard or an overflowing sum gives 1e154 as the
        // squared distance, so the distance becomes its root, 1e77, rather than infinity.
        EXPECT_DOUBLE_EQ(c.a.DistanceSquared(c.b), c.squared) << c.what;
        EXPECT_DOUBLE_EQ(c.a.Distance(c.b), c.distance) << c.what;
    }
    EXPECT_DOUBLE_EQ(clsDPoint(0, 0, 0).Distance3D(clsDPoint(2, 3, 6)), 7);
}

TEST(DPoint, BinaryAngles) {
    // Angles run anticlockwise from east with 2^31 units to a half turn, so a full turn is 2^32
    // and wraps exactly in 32 bits. West would be +2^31, which does not fit, and is stored as
    // INT32_MIN.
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
    for (const auto& c : cases) {
        // The base is off the origin so that only the difference can matter. Both points have the
        // default index 3, hence 999 apart counts as the same point and gives angle 0.
        EXPECT_EQ(clsDPoint(500, -700).BinaryAngleTo(clsDPoint(500 + c.dx, -700 + c.dy)), c.angle) << c.what;
    }
    // Index 0 makes 999 microns a real direction.
    EXPECT_EQ(clsDPoint(0, 0, NUL, 0).BinaryAngleTo(clsDPoint(0, 999, NUL, 0)), 1073741824);
    EXPECT_EQ(DirectionToBinaryAngle(-1, -0.0), INT32_MIN);  // atan2 gives -pi here
    EXPECT_EQ(DirectionToBinaryAngle(0, 0), 0);

    // Whole turns drop out first: 2.5 half turns leave 0.5, which is 2^30. Rounding comes before
    // wrapping, so 1 - 1e-12 rounds up to 2^31 and becomes INT32_MIN. Half a unit rounds away from
    // zero, and NaN or infinity gives 0.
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

TEST(BinaryAngle, FromDegreesAndRadiansFoldLikeHalfTurns) {
    // 270 degrees folds to -90 and 450 to 90. One degree is 2^31 / 180 = 11930464.7, rounded to
    // 11930465.
    struct Case { double degrees; std::int32_t angle; };
    const Case cases[] = {
        {0, 0}, {90, 1073741824}, {-90, -1073741824}, {180, INT32_MIN}, {-180, INT32_MIN},
        {270, -1073741824}, {450, 1073741824}, {360, 0}, {1, 11930465}, {-1, -11930465},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DegreesToBinaryAngle(c.degrees), c.angle) << c.degrees;
        EXPECT_EQ(RadiansToBinaryAngle(c.degrees * PI / 180.0), c.angle) << c.degrees;
    }
}

TEST(LPoint, Distance) {
    // The z difference of 99 plays no part.
    EXPECT_EQ(clsLPoint(0, 0, 0).Distance(clsLPoint(3, 4, 99)), 5.0);
    // Each difference is 4294967295, more than a 32-bit integer holds, so the subtraction has to
    // be done in a wider type.
    EXPECT_NEAR(clsLPoint(INT32_MIN, INT32_MIN, 0).Distance(clsLPoint(INT32_MAX, INT32_MAX, 0)),
                std::sqrt(2.0) * 4294967295.0, 1e-3);
}

TEST(DPoint, DRoundGoesHalfAwayFromZeroAndVectorLength) {
    // Values beyond the 64-bit range stop at its nearest limit, and NaN gives 0.
    const std::pair<double, std::int64_t> cases[] = {{2.5, 3},  {-2.5, -3}, {2.4999, 2},         {-0.5, -1},
                                                     {1e19, INT64_MAX}, {-1e19, INT64_MIN}, {std::nan(""), 0}};
    for (const auto& [v, expected] : cases) EXPECT_EQ(DRound(v), expected) << v;
    EXPECT_DOUBLE_EQ(VectorLength(3, -4), 5);
}
