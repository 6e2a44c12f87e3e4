/*
 * Pins down the behaviour of circular arcs: binary angle conversion, measurements, editing,
 * conversion to other features, state records, and the document and polyline calls that create
 * arcs. Arcs come from a small factory with a fixed centre and radius by default, are changed or
 * queried, and are compared with plain coordinates; a shared check then confirms that the stored
 * points still agree with angles, centre and radius. Angles are 32-bit fractions of a turn,
 * counter-clockwise from east, so sums wrap, and a sweep of 0 means a full circle. The creation
 * tests switch true arcs on and off, because that setting decides what gets made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/objects/CIRCARC.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DXFORM.h"
#include "orbel/GEORECT_ARC.h"

namespace {

constexpr double R = 10e6;  // ten metres: rounding to the millimetre stays far below the checks
// A full turn is 2^32 units, so 0x40000000 is 90 degrees.
constexpr BinaryAngle NORTH = 0x40000000;
// 270 degrees as an unsigned value, which reads as -90 degrees in the signed type.
constexpr BinaryAngle SOUTH = static_cast<BinaryAngle>(0xC0000000u);
// Sweeps are unsigned.
constexpr std::uint32_t QUARTER_TURN = 0x40000000u, HALF_TURN = 0x80000000u;

using Points = std::vector<clsDPoint>;

// Sweep 0 gives a full circle, not an empty arc. The identifier is fixed at 7, and tests further
// down rely on it when they fill point references or check what a converted feature carries over.
std::unique_ptr<clsCircularArc> Arc(BinaryAngle start, std::uint32_t sweep, double r = R,
                                    clsDPoint centre = clsDPoint()) {
    return std::make_unique<clsCircularArc>(7, centre, r, start, sweep);
}

::testing::AssertionResult NearXY(const clsDPoint& got, double x, double y, double tolerance = 2.0) {
    // Each axis is checked on its own, so the tolerance is a square and not a distance. A
    // tolerance of 0 demands exact equality, and a NaN coordinate fails because its comparison is
    // false.
    if (std::fabs(got.x - x) <= tolerance && std::fabs(got.y - y) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") instead of (" << x << ", " << y << ")";
}

// The arc's own invariants: ends at the start and end directions, interior points within
// the range, closed flag as a full circle.
void ExpectConsistent(const clsCircularArc& arc) {
    BinaryAngle start;
    std::uint32_t sweep;
    arc.GetAngles(&start, &sweep);
    const Points p = PointsOf(arc);
    // A failed assertion here leaves only this helper, and the calling test carries on. It has to
    // come before front() and back(), which need a point to exist.
    ASSERT_GE(p.size(), 2u);
    const clsDPoint c = arc.GetCentre();
    const double r = arc.GetRadius();
    // The end angle is added in unsigned arithmetic, where passing a full turn wraps: SOUTH plus a
    // half turn is 0xC0000000 + 0x80000000, which becomes 0x40000000, NORTH. Signed addition could
    // overflow, which is undefined. For a circle the sweep is 0, so both ends are expected at the
    // same place.
    const double s = BinaryAngleToRadians(start), e = BinaryAngleToRadians(static_cast<BinaryAngle>(
                                                      static_cast<std::uint32_t>(start) + sweep));
    // The tolerance of 1000 is one millimetre in these units, the step to which points are stored.
    EXPECT_TRUE(NearXY(p.front(), c.x + r * std::cos(s), c.y + r * std::sin(s), 1000));
    EXPECT_TRUE(NearXY(p.back(), c.x + r * std::cos(e), c.y + r * std::sin(e), 1000));
    const BinaryAngle end = static_cast<BinaryAngle>(static_cast<std::uint32_t>(start) + sweep);
    // The two ends are left out: rounding can put them a hair outside the range, and they were
    // compared by position above.
    for (std::size_t i = 1; i + 1 < p.size(); ++i) EXPECT_TRUE(InCircularRange(start, end, c.BinaryAngleTo(p[i])));
    EXPECT_EQ(arc.IsClosed(), arc.IsCircle());
}

// A document made current for the length of a test.
struct CurrentDocument {
    // Declared before previous on purpose: members are built in order of declaration, so the
    // document is complete when SetDoc receives its address.
    clsCoreDoc doc;
    clsCoreDoc* previous;
    explicit CurrentDocument(bool trueArcs) : previous(GetCoreApp()->SetDoc(&doc)) { doc.SetUseTrueArcs(trueArcs); }
    // Runs before doc is destroyed, so the application never holds a pointer to a dead document.
    // Nested or successive uses must end in reverse order for the right one to come back.
    ~CurrentDocument() { GetCoreApp()->SetDoc(previous); }
};

}  // namespace

// The signed range is uneven: INT32_MIN is exactly -180 degrees, while +180 cannot be reached and
// INT32_MAX stops one unit, 180 / 2^31 degrees, short of it.
TEST(BinaryAngle, ConversionsBetweenUnits) {
    struct Case {
        BinaryAngle a;
        double radians, degrees;
    } cases[] = {
        {0, 0.0, 0.0},
        {NORTH, PI / 2, 90.0},
        {INT32_MIN, -PI, -180.0},
        {SOUTH, -PI / 2, -90.0},
        {INT32_MAX, PI - PI / 2147483648.0, 180.0 - 180.0 / 2147483648.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(BinaryAngleToRadians(c.a), c.radians) << c.a;
        EXPECT_DOUBLE_EQ(BinaryAngleToDegrees(c.a), c.degrees) << c.a;
    }
    // Normalizing folds into the range from 0 up to but not including a full turn: -90 + 360 =
    // 270, and 1000 - 2 * 360 = 280.
    EXPECT_DOUBLE_EQ(NormalizeDegrees(-90.0), 270.0);
    EXPECT_DOUBLE_EQ(NormalizeDegrees(720.0), 0.0);
    EXPECT_DOUBLE_EQ(NormalizeDegrees(1000.0), 280.0);
    EXPECT_DOUBLE_EQ(NormalizeRadians(-PI / 2), 1.5 * PI);
    EXPECT_NEAR(NormalizeRadians(5 * PI), PI, 1e-12);
    EXPECT_EQ(NormalizeRadians(2 * PI), 0.0);
    // Adding 360 to -1e-300 rounds to exactly 360 in a double, so the result needs a second fold
    // to stay below the upper limit.
    EXPECT_EQ(NormalizeDegrees(-1e-300), 0.0);  // the tiniest negative does not come back as 360
    EXPECT_TRUE(std::isnan(NormalizeDegrees(std::nan(""))));
}

// A circle still stores two points, its start and its end, which coincide. The zero tolerances ask
// for exact values.
TEST(CircularArc, DefaultIsSmallFullCircle) {
    clsCircularArc arc;
    EXPECT_EQ(arc.GetClassID(), CLASSID_CIRCULAR_ARC);
    EXPECT_TRUE(arc.IsKindOf(CLASSID_FEATURE));
    EXPECT_TRUE(arc.IsCircle());
    EXPECT_DOUBLE_EQ(arc.GetRadius(), 1000.0);
    const Points p = PointsOf(arc);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(NearXY(p[0], 1000, 0, 0));
    EXPECT_TRUE(NearXY(p[1], 1000, 0, 0));
    EXPECT_TRUE(arc.IsClosed());
    clsDPoint centre;
    // Index -1 addresses the centre, which is not among the counted points; a return of 0 means
    // success.
    ASSERT_EQ(arc.GetPoint(-1, &centre), 0);
    EXPECT_TRUE(NearXY(centre, 0, 0, 0));
}

TEST(CircularArc, HalfCirclesPointsBoundsAndLength) {
    // West half from north to south, and east half across the wrap from south to north.
    struct Case {
        BinaryAngle start;
        double x0, y0, x1, y1, minX, maxX;
    } cases[] = {
        {NORTH, 0, R, 0, -R, -R, 0},
        {SOUTH, 0, -R, 0, R, 0, R},
    };
    for (const Case& c : cases) {
        auto arc = Arc(c.start, HALF_TURN);
        ExpectConsistent(*arc);
        const Points p = PointsOf(*arc);
        ASSERT_EQ(p.size(), 2u);
        EXPECT_TRUE(NearXY(p[0], c.x0, c.y0));
        EXPECT_TRUE(NearXY(p[1], c.x1, c.y1));
        Rectangle b;
        arc->GetBounds(&b);
        EXPECT_NEAR(b.MinX(), c.minX, 2);
        EXPECT_NEAR(b.MaxX(), c.maxX, 2);
        EXPECT_NEAR(b.MinY(), -R, 2);
        EXPECT_NEAR(b.MaxY(), R, 2);
        EXPECT_NEAR(arc->GetLength(), PI * R, 1);
        // The position is the lower left corner of the bounds, not the centre: (-R, -R) for the
        // west half and (0, -R) for the east half.
        clsDPoint position;
        arc->GetPosition(&position);
        EXPECT_TRUE(NearXY(position, c.minX, -R));
    }
    // A short arc's bounds still hold its centre.
    auto small = Arc(0x10000000, 0x10000000);
    Rectangle b;
    small->GetBounds(&b);
    EXPECT_DOUBLE_EQ(b.MinX(), 0.0);
    EXPECT_DOUBLE_EQ(b.MinY(), 0.0);
    EXPECT_LT(b.MaxY(), R);
}

TEST(CircularArc, SetAnglesDropsOnlyInteriorPointsOutsideTheRange) {
    auto arc = Arc(0, HALF_TURN);
    const double d45 = R / std::sqrt(2.0);
    // Inserted points lie on the arc and in order along it, at indices between the start and the
    // end.
    arc->InsertPoint(1, clsDPoint(d45, d45));    // 45 degrees
    arc->InsertPoint(2, clsDPoint(-d45, d45));   // 135 degrees
    ASSERT_EQ(arc->GetCount(), 4);
    // 90 + 22.5 degrees lies between the two inserted points, so the one at 45 stays, the one at
    // 135 goes, and the end moves: three points are left.
    arc->SetAngles(0, QUARTER_TURN + QUARTER_TURN / 4);    // to 112.5 degrees
    const Points p = PointsOf(*arc);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_TRUE(NearXY(p[1], d45, d45, 1000));  // stored to the millimetre
    ExpectConsistent(*arc);
    // A zero sweep turns the arc into a circle, and the point at 45 degrees goes too, leaving just
    // the coinciding start and end.
    arc->SetAngles(0, 0);
    EXPECT_TRUE(arc->IsCircle());
    EXPECT_EQ(arc->GetCount(), 2);
    ExpectConsistent(*arc);
}

// With argument 0 an open arc encloses nothing and yields 0, while a circle yields its full area.
// With argument 1 the arc is closed by its chord.
TEST(CircularArc, AreaByBranch) {
    EXPECT_NEAR(Arc(0, 0)->Area(0), PI * R * R, 1);
    EXPECT_EQ(Arc(0, QUARTER_TURN)->Area(0), 0.0);
    // The chord formula r^2/2 (theta - sin theta) on both sides of the half turn.
    for (std::uint32_t sweep : {QUARTER_TURN, HALF_TURN, HALF_TURN + QUARTER_TURN, 0xF0000000u}) {
        const double theta = static_cast<double>(sweep) * PI / 2147483648.0;
        // For a quarter turn this is R^2 / 2 * (pi / 2 - 1), about 0.29 R^2. Past the half turn
        // the sine is negative, so the term adds the triangle: three quarters give R^2 / 2 * (3 pi
        // / 2 + 1), about 2.86 R^2. The tolerance scales with R^2 because the areas do.
        EXPECT_NEAR(Arc(NORTH, sweep)->Area(1), R * R / 2 * (theta - std::sin(theta)), R * R * 1e-12) << sweep;
    }
}

TEST(CircularArc, LengthBetweenVerticesFollowsTheArc) {
    auto half = Arc(NORTH, HALF_TURN);
    const double d45 = R / std::sqrt(2.0);
    half->InsertPoint(1, clsDPoint(-d45, d45));  // a quarter of the way round
    EXPECT_NEAR(half->GetLengthBetween(0, 2), PI * R, 1);
    EXPECT_NEAR(half->GetLengthBetween(0, 1), PI * R / 4, 1);
    // Indices given in falling order still measure the stretch between them: the half circle pi R
    // less the first pi R / 4.
    EXPECT_NEAR(half->GetLengthBetween(2, 1), 3 * PI * R / 4, 1);
    // With three points, index 3 is past the end. It and the centre index -1 give 0 instead of a
    // length.
    EXPECT_EQ(half->GetLengthBetween(0, 3), 0.0);
    EXPECT_EQ(half->GetLengthBetween(-1, 1), 0.0);
    auto circle = Arc(SOUTH, 0);
    // Both vertices of a circle lie at the same spot, so the length must come from the indices and
    // not the positions: 0 to 1 is the whole way round, 1 to 1 is nothing.
    EXPECT_NEAR(circle->GetLengthBetween(0, 1), 2 * PI * R, 1);
    EXPECT_EQ(circle->GetLengthBetween(1, 1), 0.0);
}

TEST(CircularArc, FitToPointsPicksTheCounterClockwiseArcThroughTheMiddle) {
    const clsDPoint east(R, 0), north(0, R), west(-R, 0), south(0, -R);
    struct Case {
        clsDPoint p1, p2, p3;
        BinaryAngle start;
        std::uint32_t sweep;
    } cases[] = {
        {east, north, west, 0, HALF_TURN},              // counter-clockwise as given
        {west, north, east, 0, HALF_TURN},              // clockwise: starts at p3
        {north, west, south, NORTH, HALF_TURN},         // across the half turn
        {south, east, north, SOUTH, HALF_TURN},         // across the wrap
    };
    for (const Case& c : cases) {
        clsCircularArc arc;
        // The shift keeps the centre off the origin, so a fit that forgot to add it back would
        // show up.
        ASSERT_TRUE(arc.FitToPoints(c.p1 + clsDPoint(5e6, 3e6), c.p2 + clsDPoint(5e6, 3e6), c.p3 + clsDPoint(5e6, 3e6)));
        BinaryAngle start;
        std::uint32_t sweep;
        arc.GetAngles(&start, &sweep);
        // 1e4 units is about 1.5e-5 radians, or some 146 length units at radius R, which leaves
        // room for rounded input.
        EXPECT_NEAR(static_cast<double>(start), static_cast<double>(c.start), 1e4);
        EXPECT_NEAR(static_cast<double>(sweep), static_cast<double>(c.sweep), 1e4);
        EXPECT_TRUE(NearXY(arc.GetCentre(), 5e6, 3e6));
        EXPECT_NEAR(arc.GetRadius(), R, 2);
        ExpectConsistent(arc);
    }
    auto arc = Arc(0, QUARTER_TURN);
    // Points on one line have no circle through them. The fit reports false and must leave the
    // existing radius and points as they were.
    EXPECT_FALSE(arc->FitToPoints(clsDPoint(0, 0), clsDPoint(1e6, 1e6), clsDPoint(2e6, 2e6)));
    EXPECT_NEAR(arc->GetRadius(), R, 1);
    EXPECT_EQ(arc->GetCount(), 2);
}

TEST(CircularArc, MovePointToByIndex) {
    const double d45 = R / std::sqrt(2.0);
    struct Case {
        std::int32_t index;
        clsDPoint to;
        BinaryAngle start;
        std::uint32_t sweep;
        double radius;
    } cases[] = {
        {0, clsDPoint(0, R), NORTH, QUARTER_TURN, R},
        {1, clsDPoint(-2 * d45, -2 * d45), 0, HALF_TURN + QUARTER_TURN / 2, R},
        {7, clsDPoint(0, -R), 0, HALF_TURN + QUARTER_TURN, R},
    };
    for (const Case& c : cases) {
        auto arc = Arc(0, HALF_TURN);
        clsFeaturePointRef ref;
        ref.Set(c.to, 0, 7, c.index);
        EXPECT_EQ(arc->MovePointTo(ref), 0);
        BinaryAngle start;
        std::uint32_t sweep;
        arc->GetAngles(&start, &sweep);
        EXPECT_NEAR(static_cast<double>(start), static_cast<double>(c.start), 1e3) << c.index;
        EXPECT_NEAR(static_cast<double>(sweep), static_cast<double>(c.sweep), 1e3) << c.index;
        EXPECT_NEAR(arc->GetRadius(), c.radius, 2) << c.index;
        ExpectConsistent(*arc);
    }
    // An interior point only changes the radius.
    auto arc = Arc(0, HALF_TURN);
    arc->InsertPoint(1, clsDPoint(0, R));
    clsFeaturePointRef ref;
    ref.Set(clsDPoint(0, 2 * R), 0, 7, 1);
    arc->MovePointTo(ref);
    BinaryAngle start;
    std::uint32_t sweep;
    arc->GetAngles(&start, &sweep);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(sweep, HALF_TURN);
    EXPECT_NEAR(arc->GetRadius(), 2 * R, 2);
    // The centre moves the whole arc.
    ref.Set(clsDPoint(3e6, 4e6), 0, 7, -1);
    arc->MovePointTo(ref);
    EXPECT_TRUE(NearXY(arc->GetCentre(), 3e6, 4e6));
    EXPECT_TRUE(NearXY(PointsOf(*arc).front(), 3e6 + 2 * R, 4e6));
    // A full circle scales and turns so that its start lands on the point.
    auto circle = Arc(0, 0);
    ref.Set(clsDPoint(0, 3 * R), 0, 7, 0);
    circle->MovePointTo(ref);
    circle->GetAngles(&start, &sweep);
    // Unlike an open arc, the circle takes both direction and distance from the target: the start
    // goes to north and the radius to 3R, while the sweep stays 0.
    EXPECT_NEAR(static_cast<double>(start), NORTH, 1e3);
    EXPECT_EQ(sweep, 0u);
    EXPECT_NEAR(circle->GetRadius(), 3 * R, 2);
    EXPECT_TRUE(NearXY(PointsOf(*circle).front(), 0, 3 * R));
}

TEST(CircularArc, MirrorKeepsTheArcCounterClockwiseAndReversesItsPoints) {
    auto arc = Arc(0, QUARTER_TURN);  // east to north
    arc->Transform(clsTransform(-1, 0, 0, 1, 0, 0), 0);  // mirror in the y axis
    BinaryAngle start;
    std::uint32_t sweep;
    arc->GetAngles(&start, &sweep);
    // A reflection reverses the sense of rotation. East to north becomes west to north, which is
    // clockwise, so the ends swap: the arc now starts at north, the image of its old end, and
    // keeps its sweep exactly.
    EXPECT_NEAR(static_cast<double>(start), NORTH, 2);
    EXPECT_EQ(sweep, QUARTER_TURN);
    const Points p = PointsOf(*arc);
    EXPECT_TRUE(NearXY(p.front(), 0, R));
    EXPECT_TRUE(NearXY(p.back(), -R, 0));
    ExpectConsistent(*arc);
}

TEST(CircularArc, SetRadiusScalesAboutTheCentre) {
    auto arc = Arc(0, QUARTER_TURN, R, clsDPoint(1e6, 1e6));
    // Zero and NaN are ignored, so the radius is still R after both calls.
    arc->SetRadius(0.0);
    arc->SetRadius(std::nan(""));
    EXPECT_NEAR(arc->GetRadius(), R, 1);
    arc->SetRadius(2 * R);
    EXPECT_NEAR(arc->GetRadius(), 2 * R, 2);
    EXPECT_TRUE(NearXY(arc->GetCentre(), 1e6, 1e6));
    ExpectConsistent(*arc);
    // A negative radius takes its absolute value and reflects the arc through the centre: start 0
    // becomes 180 degrees, held as INT32_MIN, and the first point moves to the centre's west side.
    arc->SetRadius(-R);  // a half turn
    EXPECT_NEAR(arc->GetRadius(), R, 2);
    BinaryAngle start;
    std::uint32_t sweep;
    arc->GetAngles(&start, &sweep);
    EXPECT_NEAR(static_cast<double>(start), static_cast<double>(INT32_MIN), 2);
    EXPECT_TRUE(NearXY(PointsOf(*arc).front(), 1e6 - R, 1e6));
    ExpectConsistent(*arc);
}

// The count is held between 4 and 32767. Tolerances that cannot be met, namely zero, negative and
// NaN, give the upper limit. A tiny one such as 1e-9 would give a figure beyond 32 bits, so the
// limit has to apply before conversion to an integer.
TEST(CircularArc, GeometryPointCountIsHeldWithinTheGeneratorsRange) {
    auto arc = Arc(0, 0);
    struct Case {
        double tolerance;
        std::int32_t count;
    } cases[] = {
        {0.0, 32767}, {-5.0, 32767}, {std::nan(""), 32767}, {1e-9, 32767},
        {1e9, 4}, {std::numeric_limits<double>::infinity(), 4},
        {R / 10, 38},  // (2r - t) s / (0x7fffffff t) with s a full turn
    };
    for (const Case& c : cases) EXPECT_EQ(arc->GeometryPointCount(c.tolerance), c.count) << c.tolerance;
    clsPointListHolder holder;
    arc->CopyGeometryTo(&holder, R / 10);
    EXPECT_EQ(holder.GetList()->GetCount(), 38);
    // The same holder is filled again and the count is not a sum, so copying replaces earlier
    // contents.
    arc->CopyGeometryTo(&holder, 0.0);
    EXPECT_EQ(holder.GetList()->GetCount(), 32767);
}

TEST(CircularArc, ConversionsLeaveTheArcAndCarryItsIdentity) {
    auto arc = Arc(NORTH, HALF_TURN);
    arc->SetAreaID(3);
    std::unique_ptr<clsList> lines(arc->ToPolylines(2));
    ASSERT_EQ(lines->GetCount(), 1);
    clsFeature* f = nullptr;
    lines->GetAt(0, &f);
    // The list and the feature inside it are released separately, so each conversion result needs
    // an owner for both. The raw pointer is reused below and must be handed over before the next
    // GetAt.
    std::unique_ptr<clsFeature> line(f);
    EXPECT_EQ(line->GetClassID(), CLASSID_POLYLINE);
    // Two points were asked for, but the count does not go below four.
    EXPECT_EQ(line->GetCount(), 4);
    EXPECT_FALSE(line->IsClosed());
    EXPECT_EQ(line->GetID(), 7);
    EXPECT_EQ(line->GetAreaID(), 3);
    const Points p = PointsOf(*line);
    EXPECT_TRUE(NearXY(p.front(), 0, R));
    EXPECT_TRUE(NearXY(p.back(), 0, -R));

    // A conversion to the kind the feature already has returns null rather than a copy; the same
    // holds for ToCircles on a circle below.
    EXPECT_EQ(arc->ToArc(), nullptr);
    std::unique_ptr<clsList> circles(arc->ToCircles());
    ASSERT_EQ(circles->GetCount(), 1);
    circles->GetAt(0, &f);
    std::unique_ptr<clsCircularArc> circle(static_cast<clsCircularArc*>(f));
    EXPECT_TRUE(circle->IsCircle());
    EXPECT_EQ(circle->ToCircles(), nullptr);
    std::unique_ptr<clsCircularArc> almost(static_cast<clsCircularArc*>(circle->ToArc()));
    BinaryAngle start;
    std::uint32_t sweep;
    almost->GetAngles(&start, &sweep);
    EXPECT_EQ(start, NORTH);
    // A circle opened into an arc cannot keep sweep 0, so it gets the largest value there is, one
    // unit short of a full turn.
    EXPECT_EQ(sweep, 0xFFFFFFFFu);

    std::unique_ptr<clsList> ring(circle->ToPolylines(50));
    ring->GetAt(0, &f);
    std::unique_ptr<clsFeature> closed(f);
    EXPECT_TRUE(closed->IsClosed());
    EXPECT_GE(closed->GetCount(), 50);

    std::unique_ptr<clsFeature> box(arc->ToRectilinear(1, nullptr));
    const Points corners = PointsOf(*box);
    ASSERT_EQ(corners.size(), 4u);
    // The box follows the bounds of the west half, x from -R to 0 and y from -R to R; corner 0 is
    // the upper left and corner 2 the lower right.
    EXPECT_TRUE(NearXY(corners[0], -R, R));
    EXPECT_TRUE(NearXY(corners[2], 0, -R));
    EXPECT_TRUE(box->IsClosed());

    // Read again at the end to show that none of the conversions altered the source arc.
    BinaryAngle s0;
    arc->GetAngles(&s0, &sweep);
    EXPECT_EQ(s0, NORTH);
    EXPECT_EQ(sweep, HALF_TURN);
    EXPECT_EQ(arc->AsPolyRegion(), nullptr);
}

TEST(CircularArc, StateRecordAndRefusals) {
    auto arc = Arc(NORTH, HALF_TURN, R, clsDPoint(2e6, 1e6));
    arc->SetAreaID(5);
    // A null type asks for the default record, which is the same as naming the arc's own type. The
    // cast gives both list entries one type, without which the loop's list could not be deduced.
    for (const GUID* type : {static_cast<const GUID*>(nullptr), &CIRCULAR_ARC_STATE_TYPE}) {
        clsTrevastObjectState* state = nullptr;
        ASSERT_EQ(arc->GetState(&state, type), S_OK);
        // Fields are read by byte offset, so reordering or resizing a member of the record breaks
        // these checks even when the code that fills it still compiles.
        EXPECT_EQ(At<std::int32_t>(state, 0), 256);
        EXPECT_EQ(At<std::int32_t>(state, 4), 136);
        EXPECT_EQ(At<GUID>(state, 8), CIRCULAR_ARC_STATE_TYPE);
        EXPECT_EQ(At<std::int32_t>(state, 24), 5);
        EXPECT_EQ(At<std::int32_t>(state, 28), 7);
        EXPECT_TRUE(NearXY(At<clsDPoint>(state, 40), 2e6, 1e6, 0));
        EXPECT_NEAR(At<double>(state, 72), R, 1);
        EXPECT_EQ(At<BinaryAngle>(state, 80), NORTH);
        EXPECT_EQ(At<std::uint32_t>(state, 84), HALF_TURN);
        EXPECT_NEAR(At<Rectangle>(state, 88).MinX(), 2e6 - R, 2);
        EXPECT_EQ(arc->FreeState(state), S_OK);
    }
    clsTrevastObjectState* state = nullptr;
    const GUID other{1, 2, 3, {4}};
    // An unknown type is refused and the output pointer stays null, so there is nothing to free.
    EXPECT_EQ(arc->GetState(&state, &other), E_FAIL);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(arc->GetState(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(arc->FreeState(nullptr), E_INVALIDARG);
    // This record lives on the stack and was not handed out by the arc, so FreeState must refuse
    // it and not try to delete it.
    clsTrevastObjectState foreign;
    EXPECT_EQ(arc->FreeState(&foreign), E_FAIL);
    clsCircularArcState fresh;
    EXPECT_EQ(fresh.radius, 0.0);
    EXPECT_EQ(fresh.sweep, 0xFFFFFFFFu);
}

TEST(CircularArc, CentreTakesPartInNearestAndIndexOf) {
    auto arc = Arc(0, QUARTER_TURN);
    clsPointPair query;
    query.target = clsDPoint(1e6, 1e6);
    // The target is about 1.4e6 from the centre and 9.1e6 from either end, so the centre wins when
    // it takes part. The second argument 0 lets it in and -1 restricts the search to vertices.
    arc->IndexOfNearest(&query, 0);
    EXPECT_EQ(query.index, -1);
    clsPointPair without;
    without.target = clsDPoint(1e6, 1e6);
    arc->IndexOfNearest(&without, -1);
    EXPECT_GE(without.index, 0);
    clsFeaturePointRef ref;
    // Starts with vertex index 5 so that the -1 read back shows IndexOf wrote the centre's index
    // into the reference.
    ref.Set(clsDPoint(0, 0), 0, 7, 5);
    EXPECT_EQ(arc->IndexOf(&ref, 0), 0);
    EXPECT_EQ(ref.GetVertexIndex(), -1);
    std::unique_ptr<clsCircularArc> copy(static_cast<clsCircularArc*>(arc->Clone()));
    EXPECT_NEAR(copy->GetRadius(), R, 1);
    ExpectConsistent(*copy);
}

// Combines starts on both sides of the sign change with sweeps from 11.25 to 270 degrees. For
// example, 157.5 plus 90 degrees crosses the half turn, where the signed angle jumps from positive
// to negative.
TEST(CircularArc, PointsAlongRunFromStartToEndWhateverTheSweep) {
    for (BinaryAngle start : {0, NORTH, INT32_MIN, SOUTH, 0x70000000}) {
        for (std::uint32_t sweep : {QUARTER_TURN / 8, QUARTER_TURN, HALF_TURN, HALF_TURN + QUARTER_TURN}) {
            auto arc = Arc(start, sweep);
            std::unique_ptr<clsList> lines(arc->ToPolylines(9));
            clsFeature* f = nullptr;
            lines->GetAt(0, &f);
            std::unique_ptr<clsFeature> line(f);
            const Points along = PointsOf(*line), ends = PointsOf(*arc);
            ASSERT_EQ(along.size(), 9u);
            EXPECT_TRUE(NearXY(along.front(), ends.front().x, ends.front().y, 1000)) << start << " " << sweep;
            EXPECT_TRUE(NearXY(along.back(), ends.back().x, ends.back().y, 1000)) << start << " " << sweep;
            const BinaryAngle end = static_cast<BinaryAngle>(static_cast<std::uint32_t>(start) + sweep);
            // The ends alone would also match a line that went the other way round the circle. The
            // fifth of nine points is the middle one and tells the two apart.
            EXPECT_TRUE(InCircularRange(start, end, clsDPoint().BinaryAngleTo(along[4]))) << start << " " << sweep;
        }
    }
}

TEST(CoreDocArcs, TrueArcsGoTheWayThePolylineMakerGoes) {
    clsCoreDoc doc;
    const clsDPoint centre(1e6, 2e6);
    doc.SetUseTrueArcs(true);
    std::unique_ptr<clsFeature> made(doc.NewCircle(centre, R));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->GetClassID(), CLASSID_CIRCULAR_ARC);
    auto* circle = static_cast<clsCircularArc*>(made.get());
    EXPECT_TRUE(circle->IsCircle());
    EXPECT_NEAR(circle->GetRadius(), R, 1);
    EXPECT_TRUE(NearXY(circle->GetCentre(), 1e6, 2e6, 0));
    EXPECT_EQ(doc.NewCircle(centre, -1), nullptr);

    struct Case {
        BinaryAngle low, high;
        std::uint8_t shorter;
        BinaryAngle start;
        std::uint32_t sweep;
    } cases[] = {
        {0, NORTH, 1, 0, QUARTER_TURN},
        {0, NORTH, 0, NORTH, HALF_TURN + QUARTER_TURN},
        {-0x70000000, 0x70000000, 1, 0x70000000, 0x20000000},
        {-0x70000000, 0x70000000, 0, -0x70000000, 0xE0000000u},
        {SOUTH, NORTH, 0, SOUTH, HALF_TURN},
        {SOUTH, NORTH, 1, NORTH, HALF_TURN},
    };
    for (const Case& c : cases) {
        // Set on every pass, because the second half of the loop body leaves the setting off.
        doc.SetUseTrueArcs(true);
        std::unique_ptr<clsFeature> arcMade(doc.NewArc(centre, R, c.low, c.high, c.shorter));
        ASSERT_TRUE(arcMade);
        ASSERT_EQ(arcMade->GetClassID(), CLASSID_CIRCULAR_ARC);
        BinaryAngle start;
        std::uint32_t sweep;
        static_cast<clsCircularArc*>(arcMade.get())->GetAngles(&start, &sweep);
        EXPECT_EQ(start, c.start) << c.low << " " << c.high << " " << int(c.shorter);
        EXPECT_EQ(sweep, c.sweep) << c.low << " " << c.high << " " << int(c.shorter);
        // The polyline the document makes without true arcs runs along the same arc.
        doc.SetUseTrueArcs(false);
        std::unique_ptr<clsFeature> line(doc.NewArc(centre, R, c.low, c.high, c.shorter));
        ASSERT_TRUE(line);
        const Points p = PointsOf(*line);
        const BinaryAngle end = static_cast<BinaryAngle>(static_cast<std::uint32_t>(start) + sweep);
        // A point halfway along the polyline must fall within the true arc's range, so changing
        // the side chosen in one maker but not the other fails here.
        EXPECT_TRUE(InCircularRange(start, end, centre.BinaryAngleTo(p[p.size() / 2])));
    }
    doc.SetUseTrueArcs(true);
    EXPECT_EQ(doc.NewArc(centre, R, NORTH, NORTH, 1), nullptr);  // an empty arc
}

TEST(PolylineToArc, ThroughThreePointsWithTrueArcsFittedOtherwise) {
    const clsDPoint pts[3] = {clsDPoint(R, 0), clsDPoint(0, R), clsDPoint(-R, 0)};
    clsPolyline line(12, 3, pts, false);
    line.SetAreaID(4);
    EXPECT_EQ(line.ToArc(), nullptr);  // no document
    {
        // The inner scope ends this document's time as the current one before the next is
        // installed. ToArc takes the setting from the current document, not from an argument.
        CurrentDocument current(true);
        std::unique_ptr<clsFeature> made(line.ToArc());
        ASSERT_TRUE(made);
        ASSERT_EQ(made->GetClassID(), CLASSID_CIRCULAR_ARC);
        EXPECT_EQ(made->GetKey(), line.GetKey());
        auto* arc = static_cast<clsCircularArc*>(made.get());
        BinaryAngle start;
        std::uint32_t sweep;
        arc->GetAngles(&start, &sweep);
        EXPECT_NEAR(static_cast<double>(start), 0.0, 1e3);
        EXPECT_NEAR(static_cast<double>(sweep), static_cast<double>(HALF_TURN), 1e3);
        EXPECT_NEAR(arc->GetRadius(), R, 2);
        const clsDPoint flat[3] = {clsDPoint(0, 0), clsDPoint(1e6, 0), clsDPoint(2e6, 0)};
        clsPolyline straight(1, 3, flat, false);
        // Three points on one line give no arc, so the result is null even with true arcs on.
        EXPECT_EQ(straight.ToArc(), nullptr);
    }
    CurrentDocument current(false);
    std::unique_ptr<clsFeature> along(line.ToArc());
    ASSERT_TRUE(along);
    EXPECT_EQ(along->GetClassID(), CLASSID_POLYLINE);
    EXPECT_EQ(along->GetKey(), line.GetKey());
    // Without true arcs the result is a polyline whose vertices lie on the circle about the
    // origin, within a thousandth of the radius. It keeps the source's key, as the true arc did.
    for (const clsDPoint& q : PointsOf(*along)) EXPECT_NEAR(q.Distance(clsDPoint()), R, R * 1e-3);
}
