/*
 * Exercises affine mappings x' = a x + b y + tx, y' = c x + d y + ty against hand-worked numbers
 * or formulas written out in the tests. A transform carries its inverse beside its coefficients,
 * and much of the checking is about when that inverse is recomputed, swapped, kept or refused as
 * singular. Random inputs come from fixed seeds, so a failing case comes up again. View settings
 * that are refused raise a message box, whose answer is scripted just before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "orbel/tests/orbel_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// Counts the ComputeInverse calls, to see which changes skip it.
class CountingTransform : public clsTransform {
public:
    using clsTransform::clsTransform;
    void ComputeInverse() override {
        ++calls;
        // Without the base call the inverse would stay that of the earlier coefficients after a
        // counted change.
        clsTransform::ComputeInverse();
    }
    // Initialised only after the base constructor has finished, and a virtual call made inside
    // that constructor reaches the base version, so building the object leaves the count at 0.
    int calls = 0;
};

// Looks at all six inverse coefficients, since one infinite or NaN entry is enough to spoil points
// mapped back through them.
bool AllInverseFinite(const clsTransform& t) {
    return std::isfinite(t.IA()) && std::isfinite(t.IB()) && std::isfinite(t.IC()) && std::isfinite(t.ID()) &&
           std::isfinite(t.ITx()) && std::isfinite(t.ITy());
}

}  // namespace

// ---------------------------------------------------------------- transforms

TEST(Transform, CoefficientsPointsAndRoundTrips) {
    const clsTransform identity;
    // The z and the precision differ from the NUL and 3 that computed points get elsewhere in
    // these tests, so carrying over can be told from resetting.
    const clsDPoint p(12.5, -3.25, 8.0, 6);
    const clsDPoint q = identity.TransformPoint(p);
    EXPECT_EQ(q.x, 12.5);
    EXPECT_EQ(q.y, -3.25);
    EXPECT_EQ(q.z, 8.0);
    EXPECT_EQ(q.Precision(), 6);

    // Pins down which coefficient goes where: (1, 1) gives x = 2 + 1 + 100 = 103 and y = -1 + 3 +
    // 200 = 202, so a and b belong to x, c and d to y.
    const clsTransform t(2, 1, -1, 3, 100, 200);
    ExpectNearPoint(t.TransformPoint(clsDPoint(1, 1)), 103, 202, 0);
    EXPECT_NEAR(t.GetScale(), std::sqrt(5.0), 1e-15);

    // Map-sized points and random affine mappings: back within the precision step.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coefficient(-3, 3), offset(-1e9, 1e9), coordinate(-1e11, 1e11);
    for (int i = 0; i < 200; ++i) {
        clsTransform m(coefficient(rng), coefficient(rng), coefficient(rng), coefficient(rng), offset(rng), offset(rng));
        // A determinant near zero magnifies rounding on the way back, so such mappings are left
        // out.
        if (std::fabs(m.A() * m.D() - m.B() * m.C()) < 0.1) continue;
        ASSERT_TRUE(m.IsInvertible());
        clsDPoint points[2] = {clsDPoint(coordinate(rng), coordinate(rng), 5.0, i % 9), clsDPoint(0, 0)};
        const clsDPoint original[2] = {points[0], points[1]};
        // Source and target are the same array here and in the inverse call, so both coordinates
        // of a point must be read before either is written.
        m.TransformPointsInPlace(points, 2);
        m.InverseTransformPoints(points, points, 2);
        for (int k = 0; k < 2; ++k) {
            // Uses the points' own equality, not that of the doubles: near 1e11 neighbouring
            // doubles lie about 1.5e-5 apart, so an exact return cannot be expected.
            EXPECT_TRUE(points[k] == original[k]) << i;
            EXPECT_EQ(points[k].z, original[k].z);
            EXPECT_EQ(points[k].Precision(), original[k].Precision());
        }
    }
}

// Scale, Rotate and ScaleRotate notice neutral arguments and leave the inverse alone, whereas the
// linear forms and Translate recompute it even then. Invert and SetIdentity change the mapping but
// have the new inverse at hand, so they cost no computation either.
TEST(Transform, NoChangeSkipsTheInverse) {
    // The lambdas in the rows capture nothing, so each converts to this plain function pointer;
    // one with a capture would not compile.
    struct Case { const char* what; void (*change)(CountingTransform&); int calls; };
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
        t.calls = 0;
        const clsTransform before(t);
        c.change(t);
        EXPECT_EQ(t.calls, c.calls) << c.what;
        // Invert and SetIdentity are left out because their coefficients do change: the
        // determinant is 2 * 3 - 1 * -1 = 7, so Invert turns a from 2 into 3/7.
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
    // A tolerance of 0 asks for a cosine of exactly 0 at the quarter turn; the cosine of pi / 2 as
    // a double is about 6e-17 and would fail.
    ExpectNearPoint(r.TransformPoint(clsDPoint(1, 0)), 0, 1, 0);
    clsTransform shifted;
    shifted.Translate(clsDPoint(5, 0));
    // The turn applies after all the transform already does, offset included, so the offset (5, 0)
    // swings round to (0, 5).
    shifted.Rotate(QUARTER);
    EXPECT_EQ(shifted.Tx(), 0);
    EXPECT_EQ(shifted.Ty(), 5);

    const clsDPoint pivot(1000, -2000);
    clsTransform about;
    about.ScaleRotateAbout(2, 2, 0, pivot);
    ExpectNearPoint(about.TransformPoint(pivot), 1000, -2000, 0);
    // The point lies (10, 10) from the pivot and must end (20, 20) from it, while the pivot itself
    // stays put.
    ExpectNearPoint(about.TransformPoint(clsDPoint(1010, -1990)), 1020, -1980, 1e-12);

    // The two building constructors against their definitions.
    const clsDPoint p(37, -11);
    // Only the last row has both an uneven scale and a turn, so it alone tells scaling before
    // turning from the other order. The braced list needs one common tuple type, so the scales
    // must be written as doubles.
    for (const auto& [sx, sy, angle] : {std::tuple{1.0, 1.0, EIGHTH}, std::tuple{2.0, 3.0, 0},
                                       std::tuple{2.0, -0.5, 0x12345678}}) {
        const double co = std::cos(RadiansOf(angle)), si = std::sin(RadiansOf(angle));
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
    // Has to be worked out before Multiply changes first. The point (37, -11) goes to (163, 130)
    // and from there to (-185.5, 302).
    const clsDPoint expected = second.TransformPoint(first.TransformPoint(p));
    first.Multiply(second);
    ExpectNearPoint(first.TransformPoint(p), expected.x, expected.y, 1e-9);

    // Invert swaps the mapping and its inverse.
    clsTransform inv(2, 0, 0, 4, 10, 20);
    inv.Invert();
    ExpectNearPoint(inv.TransformPoint(clsDPoint(12, 24)), 1, 1, 1e-12);
    // A copy has to take over the swapped state: (12 - 10) / 2 = 1 and (24 - 20) / 4 = 1.
    ExpectNearPoint(clsTransform(inv).TransformPoint(clsDPoint(12, 24)), 1, 1, 1e-12);

    clsTransform linear(1, 0, 0, 1, 5, 6);
    // The linear forms leave the offset alone: (1, 1) is scaled to (2, 3), turned to (-3, 2) and
    // only then shifted by (5, 6).
    linear.ScaleLinear(2, 3);
    linear.RotateLinear(QUARTER);
    ExpectNearPoint(linear.TransformPoint(clsDPoint(1, 1)), -3 + 5, 2 + 6, 1e-12);
}

TEST(Transform, RectanglesAndSizes) {
    clsTransform eighth;
    eighth.Rotate(EIGHTH);
    // The result is the upright box around the turned corners, about (0, 0), (7.07, 7.07), (0,
    // 14.14) and (-7.07, 7.07), so it is larger than the square itself.
    const Rectangle box = eighth.TransformRect(Rectangle(0, 0, 10, 10));
    EXPECT_NEAR(box.MinX(), -7.0710678, 1e-6);
    EXPECT_NEAR(box.MinY(), 0, 1e-12);
    EXPECT_NEAR(box.Width(), 14.1421356, 1e-6);
    EXPECT_NEAR(box.Height(), 14.1421356, 1e-6);
    EXPECT_EQ(box.Origin().z, NUL);
    EXPECT_EQ(box.Origin().Precision(), 3);

    // The origin moves to the opposite edge, 10 + 30 = 40, and the height turns negative, so the
    // same area is covered. MinY then returns the stored origin, which is the upper edge.
    const Rectangle flipped = clsTransform().TransformRectFlipY(Rectangle(5, 10, 20, 30));
    EXPECT_EQ(flipped.MinX(), 5);
    EXPECT_EQ(flipped.MinY(), 40);
    EXPECT_EQ(flipped.Width(), 20);
    EXPECT_EQ(flipped.Height(), -30);

    const clsTransform scale(2, 0, 0, 4, 100, 0);
    Rectangle back;
    // The offset counts for the corner, (100 - 100) / 2 = 0, but not for the sides, 20 / 2 and 40
    // / 4.
    scale.InverseTransformRect(&back, Rectangle(100, 0, 20, 40));
    EXPECT_EQ(back.MinX(), 0);
    EXPECT_EQ(back.Width(), 10);
    EXPECT_EQ(back.Height(), 10);
    ExpectRect(scale.InverseTransformRectCopy(Rectangle(100, 0, 20, 40)), 0, 0, 10, 10);

    clsTransform quarter(2, 0, 0, 2, 0, 0);
    quarter.Rotate(QUARTER);
    // As a vector (10, 4) would become (-8, 20); a size drops the sign and gives 8 by 20.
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
    // The rows keep sx positive, because negating both scales and adding a half turn builds the
    // same matrix and only one of the two answers can come back. A mirror therefore shows up as a
    // negative sy.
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

TEST(Transform, BinaryAngleOfVectorGivesTheRotationBack) {
    const BinaryAngle angles[] = {0, 1, -1, EIGHTH, QUARTER, -QUARTER, 0x30000000, -0x70000000,
                                  INT32_MAX, INT32_MIN, 0x12345678};
    for (BinaryAngle angle : angles) {
        clsTransform turned;
        turned.Rotate(angle);
        // Compared without slack, even for angles of one unit, about 1.5e-9 radians, so a
        // conversion that cut off instead of rounding could miss.
        EXPECT_EQ(BinaryAngleOfVector(turned), angle) << angle;
        // The same sense as the points turn: (1, 0) goes to the angle's direction.
        const clsDPoint east = turned.TransformPoint(clsDPoint(1000, 0));
        EXPECT_LE(AngleApart(DirectionToBinaryAngle(east.x, east.y), angle), 1) << angle;
        // A uniform scale and a translation change nothing.
        clsTransform scaled(clsDPoint(-5e6, 7e6), 3, 3, angle);
        EXPECT_EQ(BinaryAngleOfVector(scaled), angle) << angle;
    }
    // By hand: only a and b count; both zeros of b give the half turn; no row, no angle.
    struct Case { double a, b, c, d; BinaryAngle expect; };
    // The angle is the direction of (a, -b), so the first row gives (0, 1), a quarter turn. For a
    // = -1 the sign of the zero could lead to plus or minus half a turn, but plus 2^31 units do
    // not fit in 32 signed bits, so both must end at INT32_MIN.
    const Case cases[] = {{0, -1, 1, 0, QUARTER},  {0, 1, -1, 0, -QUARTER}, {-1, 0.0, 0, 1, INT32_MIN},
                          {-1, -0.0, 0, 1, INT32_MIN}, {2, -2, 0, 5, EIGHTH},  {0, 0, 1, 1, 0},
                          {std::nan(""), 1, 0, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(BinaryAngleOfVector(clsTransform(c.a, c.b, c.c, c.d, 0, 0)), c.expect) << c.a << " " << c.b;
}

TEST(Transform, SingularMappingGivesNoNonFiniteInverse) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double a, b, c, d, tx, ty; };
    // The determinant of the third row is infinite rather than zero, and that of the last, 1e-400,
    // underflows to 0 in a double.
    const Case cases[] = {{1, 2, 2, 4, 0, 0}, {0, 0, 0, 0, 5, 5}, {inf, 0, 0, 1, 0, 0}, {1e-200, 0, 0, 1e-200, 0, 0}};
    for (const auto& c : cases) {
        clsTransform t(c.a, c.b, c.c, c.d, c.tx, c.ty);
        EXPECT_FALSE(t.IsInvertible()) << c.a;
        EXPECT_TRUE(AllInverseFinite(t)) << c.a;
        clsDPoint p(3, 4);
        // Mapping back through a singular transform is still allowed; the coordinates must be
        // finite, but which ones is left open.
        t.InverseTransformPoints(&p, &p, 1);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.a;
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
    // Both coordinates are halved together. For (10, 300000) y takes four halvings, 150000, 75000,
    // 37500 and 18750, while x runs through 5, 2, 1 and 0.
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
        // No row expects 99, so an output that was never written shows up.
        std::int32_t x = 99, y = 99;
        identity.ToDevicePoint(clsDPoint(c.x, c.y), &x, &y, c.limit);
        // Here x must land in the upper half of the limit and y must stay half of x; clamping each
        // coordinate on its own would make them equal.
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
        const std::int32_t x0 = i % 3 ? any(rng) >> (i % 29) : -1, y0 = any(rng) >> (i % 31);
        const std::int32_t limit = i % 5 ? 32767 : limits(rng);
        // Held in 64 bits, because negating INT32_MIN overflows 32.
        std::int64_t rx = x0, ry = y0;
        // The right shift rounds downwards, so -3 becomes -2 and -1 stays -1. With a limit below
        // 1, only the test for -1 could end such a loop.
        while ((rx < 0 ? -rx : rx) > limit && rx != -1) { rx >>= 1; ry >>= 1; }
        while ((ry < 0 ? -ry : ry) > limit && ry != -1) { rx >>= 1; ry >>= 1; }
        std::int32_t x = x0, y = y0;
        LimitDevicePoint(&x, &y, limit);
        ASSERT_EQ(x, rx) << x0 << ", " << y0 << " within " << limit;
        ASSERT_EQ(y, ry) << x0 << ", " << y0 << " within " << limit;
    }

    // By the loop above, 16 shifts still leave x at -32768, one beyond the limit, so a 17th
    // follows and gives -16384 and 16383.
    std::int32_t x = INT32_MIN, y = INT32_MAX;
    LimitDevicePoint(&x, &y, 32767);
    EXPECT_LE(std::abs(x), 32767);
    EXPECT_LE(std::abs(y), 32767);

    std::int32_t s[2] = {0, 0};
    // The fraction is dropped towards zero, then the low 16 bits are read as a signed number:
    // 70000 - 65536 = 4464.
    identity.ToShortPoint(clsDPoint(70000.5, -70000.5), s);
    EXPECT_EQ(s[0], 4464);
    EXPECT_EQ(s[1], -4464);
    identity.ToShortPoint(clsDPoint(-3.7, 32767), s);
    EXPECT_EQ(s[0], -3);
    EXPECT_EQ(s[1], 32767);
}

TEST(ForwardTransform, KeepsItsConstructionInverse) {
    clsForwardTransform f(2, 0, 0, 2, 10, 0);
    // Translate and Scale reach only the forward mapping. The inverse still undoes the
    // constructor's values: (30 - 10) / 2 = 10 and 40 / 2 = 20.
    f.Translate(clsDPoint(1000, 1000));
    f.Scale(5, 5);
    clsDPoint p(30, 40);
    f.InverseTransformPoints(&p, &p, 1);
    ExpectNearPoint(p, 10, 20, 1e-12);  // the inverse of (2x + 10, 2y)

    clsForwardTransform copy(f);
    // The copy has taken over the frozen inverse too, so new coefficients leave it as it was.
    copy.SetCoefficients(1, 0, 0, 1, 0, 0);
    clsDPoint q(30, 40);
    copy.InverseTransformPoints(&q, &q, 1);
    ExpectNearPoint(q, 10, 20, 1e-12);

    // A plain copy is a plain transform again.
    clsTransform plain(f);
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
    // Device is (world - origin) / scale * unit size: (1010 - 1000) / 2 = 5 and (2020 - 2000) / 2
    // = 10 while both unit sizes are 1.
    view.WorldToDevice(&device, clsDPoint(1010, 2020, 3.0, 5));
    ExpectNearPoint(device, 5, 10, 0);
    EXPECT_EQ(device.z, 3.0);
    EXPECT_EQ(device.Precision(), 5);
    clsDPoint world;
    view.DeviceToWorld(&world, clsDPoint(5, 10));
    ExpectNearPoint(world, 1010, 2020, 0);

    view.SetUnitSizes(0.5, 4);
    // The ratios answer crosswise: X gives the second unit size and Y the first.
    EXPECT_EQ(view.GetRatioX(), 4);
    EXPECT_EQ(view.GetRatioY(), 0.5);
    // With the unit sizes, x is 40 / 2 * 0.5 = 10 and y is 1 / 2 * 4 = 2.
    view.WorldToDevice(&device, clsDPoint(1040, 2001));
    ExpectNearPoint(device, 10, 2, 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    scriptedPrompter().expect(ui::IDOK, "SetScale");
    view.SetScale(0);
    scriptedPrompter().expect(ui::IDOK, "SetUnitSizes");
    // NaN needs its own case beside zero, as a comparison such as "not above zero" written with <=
    // is false for it.
    view.SetUnitSizes(nan, 1);
    EXPECT_EQ(view.GetScale(), 2);
    EXPECT_EQ(view.GetUnitX(), 0.5);
    EXPECT_TRUE(view.GetTransform().IsInvertible());
    EXPECT_EQ(scriptedPrompter().boxes().size(), 2u);
}
