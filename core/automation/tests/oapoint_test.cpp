/*
 * Checks the map point and map rectangle objects that automation clients hold, in three bindings:
 * free-standing, tied to an entry of a point list, and tied to a vertex of a feature. Most tests
 * build an object from core units, drive it late-bound as a script would, and then compare either
 * the interface units it answers or the core point that MapPointToPoint reads back. The unit
 * factor and the stack of released spare objects are shared between tests, so a test that changes
 * the factor does it through a scope that restores it. The last test leaves the process's own
 * calls behind and has a separately loaded module create the class by its registered name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/tests/points_testing.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/POLYLINE.h"
#include "core/view/COREAPP.h"
#include "orbel/NOTIFY.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/sys/library.h"
#include "platform/testing/testing.h"

// Declared by hand so that the last test can register the class before a client looks it up by
// name.
extern "C" platform::com::HRESULT DllRegisterServer();

namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// Sets the unit factor for one test and puts the previous one back.
struct UnitFactorScope {
    // The initialiser reads the old factor before the body sets the new one. In the other order
    // the scope would save its own value and the change would leak into later tests.
    explicit UnitFactorScope(double factor) : previous(GetUnitFactor()) { SetUnitFactor(factor); }
    // Runs on an early return from a failed ASSERT as well, so a failing test does not hand its
    // factor to the next one.
    ~UnitFactorScope() { SetUnitFactor(previous); }
    double previous;
};

}  // namespace

// Follows one point through its typed interface and then through the core reader. With 1000 core
// units to one interface unit, 2500 reads as 2.5 and -4000 as -4, while the unassigned z comes
// back as it is.
TEST(MapPoint, MembersAnswerInterfaceUnitsAndTheReaderCorePoints) {
    // The expected numbers in this test and in the others that set no factor depend on 1000, so a
    // factor left behind by another test shows up here.
    EXPECT_EQ(GetUnitFactor(), 1000.0);
    IMapPoint* point = NewMapPoint(clsDPoint(2500.0, -4000.0, UNASSIGNED_DOUBLE, 5));
    ASSERT_NE(point, nullptr);
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(point->get_X(&x), S_OK);
    EXPECT_EQ(point->get_Y(&y), S_OK);
    EXPECT_EQ(point->get_Z(&z), S_OK);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, -4.0);
    EXPECT_EQ(z, UNASSIGNED_DOUBLE);
    EXPECT_EQ(point->get_X(nullptr), E_POINTER);

    // A put is in interface units; the reader hands back core units, precision kept.
    EXPECT_EQ(point->put_Z(0.25), S_OK);
    // The unassigned value must be stored without scaling: 1e308 times 1000 would overflow to
    // infinity, and the point would no longer count as having no x.
    EXPECT_EQ(point->put_X(UNASSIGNED_DOUBLE), S_OK);
    // Starts from values that the point does not hold, so the checks below pass only if the reader
    // really wrote.
    clsDPoint read(-1.0, -1.0);
    ASSERT_TRUE(MapPointToPoint(point, &read));
    EXPECT_EQ(read.x, UNASSIGNED_DOUBLE);
    EXPECT_EQ(read.y, -4000.0);
    EXPECT_EQ(read.z, 250.0);
    EXPECT_EQ(read.precision, 5);

    // Starts as a non-null pointer, so finding null afterwards proves that the refused query
    // cleared its output.
    void* other = &other;
    EXPECT_EQ(point->QueryInterface(IID_IMapRectangle, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    point->Release();
}

// Both readers report failure by returning false and must leave the caller's value as it was, so a
// caller can preset a default.
TEST(MapPoint, ReadersLeaveTheOutputAloneForNullOrForeignObjects) {
    clsDPoint out(-1.0, -2.0);
    EXPECT_FALSE(MapPointToPoint(nullptr, &out));
    // Another origin's point, even one that answers the face, is not read.
    Ptr<IMapPoints> foreign = pointstest::OwnedPoints({clsDPoint(1, 1)});
    // The cast passes a live object of another class, so this refusal cannot come from the null
    // check above. The reader has to recognise its own objects before it touches any of their
    // data.
    EXPECT_FALSE(MapPointToPoint(reinterpret_cast<IMapPoint*>(foreign.get()), &out));
    EXPECT_EQ(out.x, -1.0);
    EXPECT_EQ(out.y, -2.0);
    // The four numbers are left, bottom, width and height, not two corners, which is why Height is
    // 4 below.
    Rectangle r(1.0, 2.0, 3.0, 4.0);
    EXPECT_FALSE(MapRectangleToRectangle(nullptr, &r));
    EXPECT_EQ(r.MinX(), 1.0);
    EXPECT_EQ(r.Height(), 4.0);
}

// Repeats the unit checks for a rectangle under a factor of 1e6, so a conversion with 1000 fixed
// in the code would fail: a left edge of 1e6 core units has to read as 1.
TEST(MapRectangle, MembersFollowTheUnitFactor) {
    const UnitFactorScope metres(1e6);
    IMapRectangle* rectangle = NewMapRectangle(Rectangle(1e6, 2e6, 3e6, 4e6));
    ASSERT_NE(rectangle, nullptr);
    double left = 0, bottom = 0, width = 0, height = 0;
    EXPECT_EQ(rectangle->get_Left(&left), S_OK);
    EXPECT_EQ(rectangle->get_Bottom(&bottom), S_OK);
    EXPECT_EQ(rectangle->get_Width(&width), S_OK);
    EXPECT_EQ(rectangle->get_Height(&height), S_OK);
    EXPECT_EQ(left, 1.0);
    EXPECT_EQ(bottom, 2.0);
    EXPECT_EQ(width, 3.0);
    EXPECT_EQ(height, 4.0);

    // A put converts the other way, 10 to 10e6 core units, and the reads after it show that the
    // left, bottom and height stay as they were.
    EXPECT_EQ(rectangle->put_Width(10.0), S_OK);
    EXPECT_EQ(rectangle->get_Width(&width), S_OK);
    EXPECT_EQ(width, 10.0);
    // The reader hands back the core units held.
    Rectangle read;
    ASSERT_TRUE(MapRectangleToRectangle(rectangle, &read));
    EXPECT_EQ(read.MinX(), 1e6);
    EXPECT_EQ(read.MinY(), 2e6);
    EXPECT_EQ(read.Width(), 10e6);
    EXPECT_EQ(read.Height(), 4e6);
    EXPECT_EQ(rectangle->Release(), 1u) << "parked for the next rectangle";
}

namespace {

// Compared with plain equality in these tests, because the value has to pass through the members
// unscaled.
constexpr double kNone = UNASSIGNED_DOUBLE;

// A free-standing point late-bound, as a script holds one.
Late LatePoint(const clsDPoint& core) { return Late(Ptr<com::IDispatch>::adopt(NewMapPoint(core))); }

// Takes the double out of the variant without looking at its type, so use it for members that
// answer a double, such as X, Y and Z.
double Number(const Late& point, const char* name) { return point.get(name).dblVal; }

// Reads the core point behind a late-bound one, which gives tests the precision as well as the
// unscaled ordinates. The cast requires an object that really is an IMapPoint. If the read fails,
// the expectation is recorded and (-1, -1) is returned.
clsDPoint CoreOf(const Late& point) {
    clsDPoint out(-1.0, -1.0);
    EXPECT_TRUE(MapPointToPoint(static_cast<IMapPoint*>(point.object()), &out));
    return out;
}

// What a script passes for Nothing.
Variant Nothing() { return Variant::adopt(static_cast<com::IDispatch*>(nullptr)); }

Variant Text(const char16_t* text) { return Variant(std::u16string_view(text)); }

}  // namespace

// Runs each member on a fresh point and then reads all three ordinates, so an ordinate that should
// have stayed put is checked along with the ones that moved.
TEST(MapPoint, MembersThatMoveThePoint) {
    struct Case {
        const char* what;
        clsDPoint start;  // core units
        std::function<void(const Late&)> act;
        double x, y, z;  // interface units read back
    };
    // Lies at (4, 6, 8) in interface units. It is declared before the table because the last case
    // captures it by reference.
    const Late other = LatePoint(clsDPoint(4000, 6000, 8000, 5));
    // Rounding and truncating work on core units, not on the interface numbers: -1000.9 rounds to
    // -1001, which reads as -1.001, and truncates to -1000, which reads as -1. An offset adds to a
    // z that is there, 10 + 5 = 15, but an unassigned z stays unassigned even when DZ is given.
    const Case cases[] = {
        {"Set without Z leaves z unassigned", clsDPoint(0, 0, 5000),
         [](const Late& p) { p.call("Set", {Variant(1.0), Variant(2.0)}); }, 1, 2, kNone},
        {"Set with a missing Z", clsDPoint(0, 0, 5000),
         [](const Late& p) { p.call("Set", {Variant(1.0), Variant(2.0), Variant::missing()}); }, 1, 2, kNone},
        {"Set with Z 1e308", clsDPoint(0, 0, 5000),
         [](const Late& p) { p.call("Set", {Variant(1.0), Variant(2.0), Variant(kNone)}); }, 1, 2, kNone},
        {"Set with a Z as text", clsDPoint(),
         [](const Late& p) { p.call("Set", {Variant(1.0), Variant(2.0), Text(u"3")}); }, 1, 2, 3},
        {"Offset without DZ leaves z", clsDPoint(0, 0, 10000),
         [](const Late& p) { p.call("Offset", {Variant(1.0), Variant(1.0)}); }, 1, 1, 10},
        {"Offset with DZ", clsDPoint(0, 0, 10000),
         [](const Late& p) { p.call("Offset", {Variant(1.0), Variant(1.0), Variant(5.0)}); }, 1, 1, 15},
        {"Offset of an unassigned z", clsDPoint(),
         [](const Late& p) { p.call("Offset", {Variant(1.0), Variant(1.0), Variant(5.0)}); }, 1, 1, kNone},
        {"Round half away from zero", clsDPoint(1000.4, -1000.9),
         [](const Late& p) { p.call("Round"); }, 1, -1.001, kNone},
        {"Truncate toward zero", clsDPoint(1000.4, -1000.9),
         [](const Late& p) { p.call("Truncate"); }, 1, -1, kNone},
        {"put X keeps y and z", clsDPoint(1000, 2000, 3000),
         [](const Late& p) { p.put("X", Variant(7.5)); }, 7.5, 2, 3},
        {"SetFrom nothing gives the empty point", clsDPoint(1000, 2000, 3000),
         [](const Late& p) { p.call("SetFrom", {Nothing()}); }, 0, 0, kNone},
        {"SetFrom another point", clsDPoint(),
         [&](const Late& p) {
             // The variant adopts a reference, so an extra one is taken first. Without it,
             // clearing the argument would release the reference that the other point still relies
             // on.
             p.call("SetFrom", {Variant::adopt(Ptr<com::IDispatch>::retain_raw(other.object()).detach())});
         },
         4, 6, 8},
    };
    for (const Case& c : cases) {
        const Late point = LatePoint(c.start);
        c.act(point);
        EXPECT_DOUBLE_EQ(Number(point, "X"), c.x) << c.what;
        EXPECT_DOUBLE_EQ(Number(point, "Y"), c.y) << c.what;
        EXPECT_EQ(Number(point, "Z"), c.z) << c.what;
    }
    // SetFrom keeps the other's precision; Set starts from the default one.
    const Late point = LatePoint(clsDPoint(0, 0, kNone, 1));
    // Here the precision goes from 1 to 5 with the copied point. The Set that follows must not
    // inherit that 5, so the order of the two calls matters.
    point.call("SetFrom", {Variant::adopt(Ptr<com::IDispatch>::retain_raw(other.object()).detach())});
    EXPECT_EQ(CoreOf(point).precision, 5);
    point.call("Set", {Variant(1.0), Variant(2.0)});
    EXPECT_EQ(CoreOf(point).precision, DEFAULT_PRECISION);
}

// The angle is in degrees and the distance in interface units. From (1, 2), an angle of 450 is one
// whole turn plus 90 and so ends at (1, 12), just as 90 does; z is left alone.
TEST(MapPoint, PolarOffsetsCountCounterClockwiseFromEastInWholeTurns) {
    struct Case {
        double angle, dx, dy;
    } const cases[] = {{0, 10, 0}, {90, 0, 10}, {450, 0, 10}, {180, -10, 0}, {-90, 0, -10}};
    for (const Case& c : cases) {
        const Late point = LatePoint(clsDPoint(1000, 2000, 3000));
        point.call("OffsetPolar", {Variant(c.angle), Variant(10.0)});
        // A tolerance is needed because the sine and cosine of angles such as 90 degrees are not
        // exact in floating point.
        EXPECT_NEAR(Number(point, "X"), 1 + c.dx, 1e-9) << c.angle;
        EXPECT_NEAR(Number(point, "Y"), 2 + c.dy, 1e-9) << c.angle;
        EXPECT_EQ(Number(point, "Z"), 3) << c.angle;
    }
}

TEST(MapPoint, MeasuresAndComparisons) {
    const Late origin = LatePoint(clsDPoint(1000, 1000));  // (1, 1), z unassigned
    // NewMapPoint hands its caller a reference and the variant adopts it, so these temporary
    // points need no release by hand. The arguments are interface units, scaled here by the
    // default factor.
    const auto other = [](double x, double y) {
        return Variant::adopt(static_cast<com::IDispatch*>(NewMapPoint(clsDPoint(x * 1000, y * 1000))));
    };
    struct Case {
        const char* what;
        std::function<Variant()> ask;
        double expected;
    };
    // Bearings run from -180 to 180 degrees, and due west answers -180. Nothing counts as (0, 0),
    // so from (1, 1) the step is (-1, -1), which gives a bearing of -135 and a distance of the
    // square root of 2. From (1, 1) to (4, 5) the sides are 3 and 4, hence 5.
    const Case cases[] = {
        {"bearing to itself", [&] { return origin.call("BearingTo", {Variant(1.0), Variant(1.0)}); }, 0},
        {"bearing due west", [&] { return origin.call("BearingTo", {Variant(-4.0), Variant(1.0)}); }, -180},
        {"bearing due north", [&] { return origin.call("BearingTo", {Variant(1.0), Variant(9.0)}); }, 90},
        {"bearing due south", [&] { return origin.call("BearingTo", {Variant(1.0), Variant(-9.0)}); }, -90},
        {"bearing to a point", [&] { return origin.call("BearingToPoint", {other(1, 5)}); }, 90},
        {"bearing to nothing is to (0, 0)", [&] { return origin.call("BearingToPoint", {Nothing()}); }, -135},
        {"plane distance", [&] { return origin.call("DistanceTo", {Variant(4.0), Variant(5.0)}); }, 5},
        {"distance to a point", [&] { return origin.call("DistanceToPoint", {other(4, 5)}); }, 5},
        {"distance to nothing is to (0, 0)", [&] { return origin.call("DistanceToPoint", {Nothing()}); },
         std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        const Variant result = c.ask();
        EXPECT_NEAR(result.dblVal, c.expected, 1e-9) << c.what;
    }

    // In space, an unassigned z against a given one answers a huge but finite distance.
    const double far = origin.call("DistanceTo", {Variant(1.0), Variant(1.0), Variant(0.0)}).dblVal;
    // The z gap of 1e308 core units is 1e305 interface units. Squaring that directly would
    // overflow to infinity, so the distance has to be worked out in a way that avoids it.
    EXPECT_TRUE(std::isfinite(far));
    EXPECT_NEAR(far, 1e305, 1e292);
    const Late high = LatePoint(clsDPoint(0, 0, 0));
    // An ordinary distance in space for comparison: 4 + 9 + 36 is 49, whose root is 7.
    EXPECT_DOUBLE_EQ(high.call("DistanceTo", {Variant(2.0), Variant(3.0), Variant(6.0)}).dblVal, 7.0);

    struct Coincidence {
        const char* what;
        std::vector<Variant> args;
        bool expected;
    };
    // The first pair is 0.9 and 0.8 away along the axes, about 1.2 in a straight line, and still
    // matches, while a point exactly 1.0 away does not. The test is therefore not one of plane
    // distance.
    const Coincidence coincidences[] = {
        {"within the precision step", {Variant(1.9), Variant(0.2)}, true},
        {"a whole step off", {Variant(2.0), Variant(1.0)}, false},
        {"unassigned z matches unassigned", {Variant(1.0), Variant(1.0), Variant(kNone)}, true},
        {"unassigned z does not match a value", {Variant(1.0), Variant(1.0), Variant(0.0)}, false},
    };
    for (const Coincidence& c : coincidences)
        EXPECT_EQ(origin.call("IsCoincident", c.args).boolVal != 0, c.expected) << c.what;
}

// Midpoints are new objects: they take the source's precision of 5 and leave the source as it was.
// With a Z of 20 given, the middle of 10 and 20 is 15.
TEST(MapPoint, NewPointsBetweenKeepTheirSourceAlone) {
    const Late point = LatePoint(clsDPoint(0, 0, 10000, 5));
    // Without Z the middle has no z: the source's z is not mixed with a made-up one.
    const Late middle(point.call("MidPoint", {Variant(2.0), Variant(4.0)}));
    EXPECT_DOUBLE_EQ(Number(middle, "X"), 1);
    EXPECT_DOUBLE_EQ(Number(middle, "Y"), 2);
    EXPECT_EQ(Number(middle, "Z"), kNone);
    EXPECT_EQ(CoreOf(middle).precision, 5);
    const Late spatial(point.call("MidPoint", {Variant(2.0), Variant(4.0), Variant(20.0)}));
    EXPECT_DOUBLE_EQ(Number(spatial, "Z"), 15);

    // The fraction is measured from the source: a quarter of the way from (0, 0, 10) to (4, 8, 0)
    // is (1, 2, 7.5).
    const Late quarter(point.call(
        "MidPointBetween", {Variant::adopt(static_cast<com::IDispatch*>(NewMapPoint(clsDPoint(4000, 8000, 0)))),
                            Variant(0.25)}));
    EXPECT_DOUBLE_EQ(Number(quarter, "X"), 1);
    EXPECT_DOUBLE_EQ(Number(quarter, "Y"), 2);
    EXPECT_DOUBLE_EQ(Number(quarter, "Z"), 7.5);
    const Late half(point.call("MidPointBetween", {Nothing()}));  // to (0, 0), no z
    EXPECT_DOUBLE_EQ(Number(half, "X"), 0);
    EXPECT_EQ(Number(half, "Z"), kNone);
    EXPECT_DOUBLE_EQ(Number(point, "Z"), 10);
}

// Under a factor of 1e6 the point goes from (1, 2, 3) to (2, 3, 4) by the offset, and to (2, 5, 4)
// by the polar move of 2 at 90 degrees. The checks after that start from this position, so the
// order of the calls matters.
TEST(MapPoint, MovesAndMeasuresFollowTheUnitFactor) {
    const UnitFactorScope metres(1e6);
    const Late point = LatePoint(clsDPoint(1e6, 2e6, 3e6));  // (1, 2, 3)
    point.call("Offset", {Variant(1.0), Variant(1.0), Variant(1.0)});
    point.call("OffsetPolar", {Variant(90.0), Variant(2.0)});
    const clsDPoint core = CoreOf(point);
    EXPECT_DOUBLE_EQ(core.x, 2e6);
    EXPECT_NEAR(core.y, 5e6, 1e-6);
    EXPECT_DOUBLE_EQ(core.z, 4e6);
    // From (2, 5) to (5, 9) the sides are 3 and 4. With a Z given, the next call sees a difference
    // of 6 - 4 = 2 in z alone.
    EXPECT_NEAR(point.call("DistanceTo", {Variant(5.0), Variant(9.0)}).dblVal, 5.0, 1e-9);
    EXPECT_NEAR(point.call("DistanceTo", {Variant(2.0), Variant(5.0), Variant(6.0)}).dblVal, 2.0, 1e-9);
    const Variant origin = Variant::adopt(static_cast<com::IDispatch*>(NewMapPoint(clsDPoint(-1e6, 1e6))));
    EXPECT_NEAR(point.call("DistanceToPoint", {origin}).dblVal, 5.0, 1e-9);
    EXPECT_TRUE(point.call("IsCoincident", {Variant(2.0), Variant(5.0)}).boolVal != 0);
    const Late middle(point.call("MidPoint", {Variant(4.0), Variant(7.0), Variant(6.0)}));
    EXPECT_NEAR(Number(middle, "X"), 3.0, 1e-9);
    EXPECT_NEAR(Number(middle, "Y"), 6.0, 1e-9);
    EXPECT_NEAR(Number(middle, "Z"), 5.0, 1e-9);
    point.call("Round");  // the polar move leaves x a hair off 2e6
    EXPECT_EQ(com::bstr_to_utf8(point.call("ToString").bstrVal), "(2,5)");
}

// The required arguments are valid in each call, so the failure can come only from the optional
// one. Set and Offset must convert it before they store anything, or x and y would already have
// moved when the call fails.
TEST(MapPoint, OptionalNumbersThatDoNotConvertFailAndChangeNothing) {
    const Late point = LatePoint(clsDPoint(1000, 2000, 3000));
    // Text as such is not refused, since Set accepts "3" as a Z in an earlier test; this text
    // fails because it is not a number.
    const Variant bad = Text(u"high");
    const std::function<void()> calls[] = {
        [&] { point.call("Set", {Variant(5.0), Variant(5.0), bad}); },
        [&] { point.call("Offset", {Variant(5.0), Variant(5.0), bad}); },
        [&] { point.call("IsCoincident", {Variant(1.0), Variant(2.0), bad}); },
        [&] { point.call("DistanceTo", {Variant(1.0), Variant(2.0), bad}); },
        [&] { point.call("MidPoint", {Variant(1.0), Variant(2.0), bad}); },
        [&] { point.call("MidPointBetween", {Nothing(), bad}); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(com::failure_of(call), E_FAIL);
        const clsDPoint now = CoreOf(point);
        EXPECT_EQ(now.x, 1000.0);
        EXPECT_EQ(now.y, 2000.0);
        EXPECT_EQ(now.z, 3000.0);
    }
}

// The text holds x and y in interface units and leaves z out, as the case with a z of 7000 shows.
// A third needs sixteen digits to read back as the same double, and an unassigned y is printed as
// the number it is.
TEST(MapPoint, ToStringGivesTheShortestNumbersThatReadBack) {
    struct Case {
        clsDPoint core;
        const char* text;
    } const cases[] = {
        {clsDPoint(1500, -2000), "(1.5,-2)"},
        {clsDPoint(100, 0, 7000), "(0.1,0)"},
        {clsDPoint(1000.0 / 3.0, kNone), "(0.3333333333333333,1e+308)"},
        {clsDPoint(-1e15, 1e-3), "(-1e+12,1e-06)"},
    };
    for (const Case& c : cases) {
        const Late point = LatePoint(c.core);
        const Variant text = point.call("ToString");
        // Stops the test here on another type, because bstrVal has a meaning only when the variant
        // holds a string.
        ASSERT_EQ(text.vt, com::VT_BSTR);
        EXPECT_EQ(com::bstr_to_utf8(text.bstrVal), c.text);
    }
}

// Released points go onto a stack of spares and keep their addresses. First is parked before
// second, so the next new point is second and the one after it is first. Creating another point in
// between would upset both address checks.
TEST(MapPoint, ReleasedPointsAreReusedLastInFirstOut) {
    IMapPoint* first = NewMapPoint(clsDPoint(1000, 1000));
    IMapPoint* second = NewMapPoint(clsDPoint(2000, 2000));
    EXPECT_EQ(second->AddRef(), 2u);
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(first->Release(), 1u);   // parked, not destroyed
    EXPECT_EQ(second->Release(), 1u);
    IMapPoint* again = NewMapPoint(clsDPoint(3000, 4000, 5000, 6));
    EXPECT_EQ(again, second);
    clsDPoint read;
    ASSERT_TRUE(MapPointToPoint(again, &read));
    EXPECT_EQ(read.x, 3000.0);
    EXPECT_EQ(read.z, 5000.0);
    EXPECT_EQ(read.precision, 6);
    // The parked state must not leave a reference behind: a reused point starts at 1 like a new
    // one, so AddRef answers 2.
    EXPECT_EQ(again->AddRef(), 2u);  // the caller's reference is the only one
    again->Release();

    // The class factory hands the next spare out reset to the empty point.
    Ptr<com::IClassFactory> factory;
    ASSERT_EQ(GetCoreModuleState().get_class_object(CLSID_MapPoint, com::IID_IClassFactory, factory.put_void()), S_OK);
    Ptr<IMapPoint> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IMapPoint, made.put_void()), S_OK);
    // Second is in use again, so first is now on top of the stack. It last held (1000, 1000),
    // which is why the checks below look for the empty point.
    EXPECT_EQ(made.get(), first);
    ASSERT_TRUE(MapPointToPoint(made.get(), &read));
    EXPECT_EQ(read.x, 0.0);
    EXPECT_EQ(read.y, 0.0);
    EXPECT_EQ(read.z, kNone);
    Ptr<IUnknown> inner;
    // A non-null outer object asks for aggregation, which the factory has to refuse.
    EXPECT_EQ(factory->CreateInstance(made.get(), IID_IUnknown, inner.put_void()), com::CLASS_E_NOAGGREGATION);
    again->Release();
}

// Covers a point that holds no ordinates of its own but reads and writes entry number index of a
// list. An index inside the list edits, an index equal to the count appends, and a negative one is
// refused on writing.
TEST(MapListPoint, ReadsAndWritesItsEntryAndNothingBeforeTheList) {
    clsPointListHolder holder;
    const clsDPoint points[] = {clsDPoint(1000, 2000), clsDPoint(3000, 4000, 5000)};
    ASSERT_EQ(holder.Create(2, points), 0);
    Ptr<IMapPoints> owner = pointstest::OwnedPoints({});
    // AddRef answers the count after adding, so one is taken off and the extra reference is
    // released at once. The same pattern below measures the count without changing it.
    const ULONG held = owner->AddRef() - 1;
    owner->Release();
    {
        // The third argument is the collection that the point keeps alive. The other points in
        // this block are made without one, so the count rises by exactly one.
        const Late second(Ptr<com::IDispatch>::adopt(NewMapListPoint(&holder, 1, owner.get())));
        EXPECT_EQ(owner->AddRef() - 1, held + 1);  // the point keeps its collection
        owner->Release();
        EXPECT_DOUBLE_EQ(Number(second, "Z"), 5);
        second.call("Offset", {Variant(1.0), Variant(1.0)});
        EXPECT_EQ(pointstest::PointsOf(holder)[1], clsDPoint(4000, 5000));

        // Past the end: reads the empty point, a write appends.
        const Late past(Ptr<com::IDispatch>::adopt(NewMapListPoint(&holder, 2)));
        EXPECT_EQ(Number(past, "Z"), kNone);
        past.call("Set", {Variant(7.0), Variant(8.0)});
        ASSERT_EQ(pointstest::PointsOf(holder).size(), 3u);
        EXPECT_EQ(pointstest::PointsOf(holder)[2], clsDPoint(7000, 8000));

        // Before the list: the empty point, and writes refused.
        const Late before(Ptr<com::IDispatch>::adopt(NewMapListPoint(&holder, -1)));
        EXPECT_EQ(Number(before, "X"), 0.0);
        EXPECT_EQ(Number(before, "Z"), kNone);
        // A single property and a method that changes the whole point are both tried, since each
        // of them must refuse before it reaches the list.
        EXPECT_EQ(com::failure_of([&] { before.put("X", Variant(1.0)); }), E_INVALIDARG);
        EXPECT_EQ(com::failure_of([&] { before.call("Round"); }), E_INVALIDARG);
        EXPECT_EQ(pointstest::PointsOf(holder).size(), 3u);
    }
    // The late-bound points ended with the block above, so the reference to the collection has to
    // be gone by now.
    EXPECT_EQ(owner->AddRef() - 1, held);
    owner->Release();

    // Without a holder every member fails.
    const Late unbound(Ptr<com::IDispatch>::adopt(NewMapListPoint(nullptr, 0)));
    // A missing holder answers E_FAIL even on reading, unlike a negative index, which reads as the
    // empty point and answers E_INVALIDARG on writing.
    EXPECT_EQ(com::failure_of([&] { unbound.get("X"); }), E_FAIL);
    EXPECT_EQ(com::failure_of([&] { unbound.call("ToString"); }), E_FAIL);
}

namespace {

// The codes a drawn object tells while it lives.
struct CodesHeard {
    // The object's own address is registered as the handler key and context. It must therefore
    // stay where it is and end before the drawn object does, because the destructor calls back
    // into that object.
    explicit CodesHeard(clsDrawnObject* object) : m_pObject(object) { object->AddHandler(this, &Hear); }
    ~CodesHeard() { m_pObject->RemoveHandler(this); }
    static void Hear(std::int32_t code, void*, void*, void* context, bool*) {
        static_cast<CodesHeard*>(context)->codes.push_back(code);
    }
    clsDrawnObject* m_pObject;
    std::vector<std::int32_t> codes;
};

}  // namespace

// Covers points bound to a vertex of a feature. Index 0x7FFFFFFF stands for the last vertex, here
// the third with y 3. Other indexes past the end, such as 3, fail on reading and do not give an
// empty point as a list entry would.
TEST(MapVertexPoint, WritesThroughTheFeatureAndFailsOnceItIsGone) {
    const clsDPoint points[] = {clsDPoint(0, 0), clsDPoint(1000, 0), clsDPoint(2000, 3000)};
    // Made on the heap because the test has to destroy it while the points bound to it are still
    // held.
    auto* feature = new clsLinealFeature(0, 3, points, false);
    const Late second(Ptr<com::IDispatch>::adopt(NewMapPointOfFeature(feature, 1)));
    const Late last(Ptr<com::IDispatch>::adopt(NewMapPointOfFeature(feature, 0x7FFFFFFF)));
    const Late missing(Ptr<com::IDispatch>::adopt(NewMapPointOfFeature(feature, 3)));
    EXPECT_DOUBLE_EQ(Number(last, "Y"), 3);
    EXPECT_EQ(com::failure_of([&] { missing.get("X"); }), E_FAIL);
    {
        // The inner block removes this handler before the feature is deleted further down.
        CodesHeard heard(feature);
        second.call("Set", {Variant(5.0), Variant(6.0)});
        clsDPoint p;
        feature->GetPoint(1, &p);
        EXPECT_EQ(p, clsDPoint(5000, 6000));
        // Searches for the code instead of comparing the whole list, so the feature may tell other
        // codes as well.
        EXPECT_NE(std::find(heard.codes.begin(), heard.codes.end(), NOTIFY_POINT_MOVED), heard.codes.end());
    }
    // The feature goes while the points still hold its wrapper.
    platform::testing::scriptedPrompter().expect(1, "ref'd on destruction");
    // The expected prompt comes up during this delete, so it has to be scripted beforehand.
    delete feature;
    EXPECT_EQ(com::failure_of([&] { second.get("X"); }), E_FAIL);
    EXPECT_EQ(com::failure_of([&] { last.call("Offset", {Variant(1.0), Variant(1.0)}); }), E_FAIL);
    EXPECT_EQ(com::failure_of([&] { second.call("ToString"); }), E_FAIL);
    clsDPoint out(-1, -1);
    // The object is still one of the engine's own points, but with its feature gone there is
    // nothing to read, so the reader refuses and keeps the output.
    EXPECT_FALSE(MapPointToPoint(static_cast<IMapPoint*>(second.object()), &out));
    EXPECT_EQ(out.x, -1.0);
}

// Registration has to come first, since the client module finds the class by name. The module is
// loaded at run time and reached through one exported function.
TEST(MapPoint, AClientModuleCreatesTheRegisteredClassByName) {
    ASSERT_EQ(DllRegisterServer(), S_OK);
    platform::sys::NativeLibrary module;
    ASSERT_TRUE(module.open(MAPPOINT_CLIENT_MODULE)) << module.error();
    using Drive = int (*)(const char*, char*, int);
    // The compiler cannot check this cast, so the Drive type has to match the exported function: a
    // class name, a buffer and its size, with 0 returned for success.
    auto drive = reinterpret_cast<Drive>(module.symbol("module_drive_mappoint"));
    ASSERT_NE(drive, nullptr) << module.error();
    // Both the plain name and the one with a version number must lead to the class.
    for (const char* name : {"MapPoint.MapPoint", "MapPoint.MapPoint.1"}) {
        // Declared inside the loop, so text left by the first name cannot make the second one
        // pass.
        char text[64] = {};
        EXPECT_EQ(drive(name, text, sizeof text), 0) << name;
        EXPECT_STREQ(text, "(2.5,-1) 1E+308") << name;
    }
}
