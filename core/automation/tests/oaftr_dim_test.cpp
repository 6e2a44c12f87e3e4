// The feature face's dimension measurement and chainage members, driven by name as scripts
// drive them: the dimension check, lengths and bearings across the interface, the effect and
// ground-measurement rules, and chainage, offset and side of points in interface units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OACONSTR.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/tests/feature_testing.h"
#include "core/objects/DIM.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace oaftr_dim_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using featuretest::FeatureFace;

constexpr double PI = std::numbers::pi;

Variant R(double value) { return Variant(value); }
Variant L(std::int32_t value) { return Variant(value); }
Variant S(std::int16_t value) { return Variant(value); }
HRESULT Fails(auto&& call) { return com::failure_of(call); }

// A point result as a script holds it, read back in interface units.
struct XY {
    double x, y;
};
XY Read(const Variant& v) {
    Late point(Ptr<IDispatch>::query(v.vt == com::VT_UNKNOWN ? v.punkVal : nullptr, com::IID_IDispatch));
    EXPECT_TRUE(point);
    if (!point) return {NAN, NAN};
    return {point.get("X").dblVal, point.get("Y").dblVal};
}

// The unit factor for one scope, put back after it.
struct UnitFactor {
    explicit UnitFactor(double factor) : previous(GetUnitFactor()) { SetUnitFactor(factor); }
    ~UnitFactor() { SetUnitFactor(previous); }
    UnitFactor(const UnitFactor&) = delete;
    UnitFactor& operator=(const UnitFactor&) = delete;
    double previous;
};

// Two held lines and a dimension from A's vertex 1 (10, 0) to B's vertex 0 (40, 0), in
// metres: 30 m due east.
class FeatureDimension : public ::testing::Test, protected featuretest::HeldDocument {
protected:
    void SetUp() override {
        ASSERT_EQ(GetUnitFactor(), 1000.0);
        const std::vector<clsDPoint> a{M(0, 0), M(10, 0), M(20, 0)};
        const std::vector<clsDPoint> b{M(40, 0), M(40, 10)};
        lineA = Held(new clsPolyline(0, 3, a.data(), false));
        lineB = Held(new clsPolyline(0, 2, b.data(), false));
        dim = Held(new clsDimension(0, Ref(lineA, 1), Ref(lineB, 0)));
    }
    // Metres in interface units at the current factor.
    static double U(double metres) { return metres * 1e6 / GetUnitFactor(); }

    clsPolyline* lineA = nullptr;
    clsPolyline* lineB = nullptr;
    clsDimension* dim = nullptr;
};

// Every member but Length get refuses an object that is no dimension, and changes nothing.
TEST_F(FeatureDimension, OtherObjectsAreRefusedExceptForTheirLength) {
    Late face = FeatureFace(lineA);
    const Variant noShape = Variant::from_utf8("");
    struct Case {
        const char* member;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"CreateConstrainer", [&] { face.call("CreateConstrainer"); }},
        {"Length put", [&] { face.put("Length", R(5)); }},
        {"Bearing get", [&] { face.get("Bearing"); }},
        {"Bearing put", [&] { face.put("Bearing", R(1)); }},
        {"Effect get", [&] { face.get("Effect"); }},
        {"Effect put", [&] { face.put("Effect", L(1)); }},
        {"GroundMeasurement get", [&] { face.get("GroundMeasurement"); }},
        {"GroundMeasurement put", [&] { face.put("GroundMeasurement", R(5)); }},
        {"MadeReferenceMeasurement", [&] { face.get("MadeReferenceMeasurement"); }},
        {"IsFeatureInternal", [&] { face.call("IsFeatureInternal"); }},
        {"ChainAndOffset", [&] { face.call("ChainAndOffset", {R(1), R(1), L(0), L(0), noShape}); }},
        {"ChainageToPoint", [&] { face.call("ChainageToPoint", {R(1), R(1), S(0)}); }},
        {"OffsetToPoint", [&] { face.call("OffsetToPoint", {R(1), R(1), S(0)}); }},
        {"SideOfPoint", [&] { face.call("SideOfPoint", {R(1), R(1)}); }},
        {"VertexOffset", [&] { face.call("VertexOffset", {L(0), R(1), L(0)}); }},
    };
    for (const Case& c : cases) EXPECT_EQ(Fails(c.call), com::E_NOTIMPL) << c.member;

    // The polyline's own length: 20 m.
    EXPECT_DOUBLE_EQ(face.get("Length").dblVal, U(20));
    EXPECT_EQ(Vertex(lineA, 2), M(20, 0)) << "Length put moved nothing";
    // A dimension's length is the length of its line.
    EXPECT_DOUBLE_EQ(FeatureFace(dim).get("Length").dblVal, U(30));
}

// A second dimension from a third line shares the end: the constrainer over the first finds
// it and can bilaterate.
TEST_F(FeatureDimension, CreateConstrainerGivesAMapConstrainerOverTheDimension) {
    const std::vector<clsDPoint> c{M(40, -20), M(50, -20)};
    clsPolyline* lineC = Held(new clsPolyline(0, 2, c.data(), false));
    Held(new clsDimension(0, Ref(lineC, 0), Ref(lineB, 0)));
    Variant made = FeatureFace(dim).call("CreateConstrainer");
    ASSERT_EQ(made.vt, com::VT_DISPATCH);
    ASSERT_TRUE(Ptr<IMapConstrainer>::query(made.pdispVal, IID_IMapConstrainer));
    Late constrainer(made);
    EXPECT_EQ(Late(constrainer.get("GetDependents")).get("Count").lVal, 1);
    EXPECT_EQ(constrainer.get("ConstraintCount").lVal, 1);
}

// Lengths scale by the unit factor; beyond 2e9 core units the core leaves the dimension.
TEST_F(FeatureDimension, LengthPutMovesTheEndAlongTheLine) {
    UnitFactor factor(250);
    Late face = FeatureFace(dim);
    face.put("Length", R(U(20)));
    EXPECT_DOUBLE_EQ(dim->GetMeasurement(), 20e6);
    EXPECT_EQ(Vertex(lineB, 0), M(30, 0));
    EXPECT_DOUBLE_EQ(face.get("Length").dblVal, U(20));

    face.put("Length", R(2.5e9 / GetUnitFactor()));
    EXPECT_DOUBLE_EQ(dim->GetMeasurement(), 20e6) << "above the limit";
}

// Radians at the interface: a half turn is the binary angle -2^31 and comes back as -pi.
TEST_F(FeatureDimension, BearingCrossesInRadians) {
    Late face = FeatureFace(dim);
    EXPECT_DOUBLE_EQ(face.get("Bearing").dblVal, 0.0);

    face.put("Bearing", R(PI / 2));
    EXPECT_EQ(dim->GetBearing(), BINARY_ANGLE_NORTH);
    EXPECT_EQ(Vertex(lineB, 0), M(10, 30)) << "the length kept";
    EXPECT_DOUBLE_EQ(face.get("Bearing").dblVal, PI / 2);

    face.put("Bearing", R(PI));
    EXPECT_EQ(dim->GetBearing(), BINARY_ANGLE_WEST);
    EXPECT_EQ(Vertex(lineB, 0), M(-20, 0));
    EXPECT_DOUBLE_EQ(face.get("Bearing").dblVal, -PI);

    // A quarter turn clockwise, given as three quarters the other way round.
    face.put("Bearing", R(3 * PI / 2));
    EXPECT_EQ(dim->GetBearing(), BINARY_ANGLE_SOUTH);
    EXPECT_DOUBLE_EQ(face.get("Bearing").dblVal, -PI / 2);
}

// The core's fallbacks apply and the put still succeeds.
TEST_F(FeatureDimension, EffectPutKeepsWhatTheCoreAllows) {
    clsSymbol* symbol = Held(new clsSymbol(0, M(50, 5)));
    clsDimension* internal = Held(new clsDimension(0, Ref(lineA, 0), Ref(lineA, 2)));
    clsDimension* toSymbol = Held(new clsDimension(0, Ref(lineA, 0), Ref(symbol, 0)));
    struct Case {
        clsDimension* dimension;
        std::int32_t asked, stored;
        const char* what;
    };
    const Case cases[] = {
        {dim, DIM_EFFECT_ROTATE_FEATURE, DIM_EFFECT_ROTATE_FEATURE, "between two lines"},
        {dim, DIM_EFFECT_MOVE_NODE, DIM_EFFECT_MOVE_NODE, "between two lines"},
        {internal, DIM_EFFECT_MOVE_FEATURE, DIM_EFFECT_MOVE_NODE, "on one feature"},
        {internal, DIM_EFFECT_ROTATE_FEATURE, DIM_EFFECT_MOVE_NODE, "on one feature"},
        {toSymbol, DIM_EFFECT_MOVE_NODE, DIM_EFFECT_MOVE_FEATURE, "to a one-point symbol"},
    };
    for (const Case& c : cases) {
        Late face = FeatureFace(c.dimension);
        EXPECT_EQ(Fails([&] { face.put("Effect", L(c.asked)); }), S_OK) << c.what;
        EXPECT_EQ(face.get("Effect").lVal, c.stored) << c.what << ", asked " << c.asked;
        EXPECT_EQ(c.dimension->GetEffect(), c.stored);
    }
}

// None is -1, unscaled both ways; a put at or below 0 clears it.
TEST_F(FeatureDimension, GroundMeasurementOfNoneIsMinusOne) {
    UnitFactor factor(250);
    Late face = FeatureFace(dim);
    EXPECT_EQ(face.get("GroundMeasurement").dblVal, -1.0);
    for (const double none : {0.0, -5.0, -1.0}) {
        face.put("GroundMeasurement", R(U(60)));
        EXPECT_DOUBLE_EQ(dim->GetGroundMeasurement(), 60e6);
        EXPECT_DOUBLE_EQ(face.get("GroundMeasurement").dblVal, U(60));
        face.put("GroundMeasurement", R(none));
        EXPECT_EQ(dim->GetGroundMeasurement(), -1.0) << none;
        EXPECT_EQ(face.get("GroundMeasurement").dblVal, -1.0) << none;
    }
}

TEST_F(FeatureDimension, IsFeatureInternalWhenBothEndsLieOnOneFeature) {
    clsDimension* internal = Held(new clsDimension(0, Ref(lineA, 0), Ref(lineA, 2)));
    EXPECT_EQ(FeatureFace(internal).call("IsFeatureInternal").boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(FeatureFace(dim).call("IsFeatureInternal").boolVal, com::VARIANT_FALSE);
}

// Chain and offset in interface units; the angle in degrees, missing meaning square off the
// line on the given side, any other angle taken from east.
TEST_F(FeatureDimension, ChainAndOffsetPlacesThePoint) {
    UnitFactor factor(250);
    Late face = FeatureFace(dim);
    const Variant shape = Variant::from_utf8("Point A");
    struct Case {
        double chain;
        std::int32_t side, startAt;
        std::vector<Variant> angle;  // none: missing
        XY expected;                 // metres
        const char* what;
    };
    const Case cases[] = {
        {5, 0, 0, {}, {15, 2}, "missing angle, left"},
        {5, 1, 0, {}, {15, -2}, "missing angle, right"},
        {5, 0, 0, {R(90)}, {15, 2}, "90 degrees is square off the line"},
        {5, 1, 0, {R(0)}, {17, 0}, "0 degrees: east whatever the side"},
        {5, 0, 0, {R(180)}, {13, 0}, "180 degrees"},
        {5, 0, 0, {L(270)}, {15, -2}, "a long converts"},
        {-5, 0, 1, {}, {35, 2}, "from the end"},
    };
    EXPECT_FALSE(face.get("MadeReferenceMeasurement").boolVal);
    for (const Case& c : cases) {
        std::vector<Variant> args{R(U(c.chain)), R(U(2)), L(c.side), L(c.startAt), shape};
        for (const Variant& a : c.angle) args.push_back(a);
        Variant made;
        ASSERT_EQ(Fails([&] { made = face.call("ChainAndOffset", Late::Args(args)); }), S_OK) << c.what;
        const XY at = Read(made);
        EXPECT_NEAR(at.x, U(c.expected.x), 1e-6) << c.what;
        EXPECT_NEAR(at.y, U(c.expected.y), 1e-6) << c.what;
    }
    // Measured from the start with no ground measurement: the reference measurement is made.
    EXPECT_EQ(face.get("MadeReferenceMeasurement").boolVal, com::VARIANT_TRUE);

    // An angle that is no number: E_FAIL.
    EXPECT_EQ(Fails([&] {
                  face.call("ChainAndOffset", {R(U(5)), R(U(2)), L(0), L(0), shape, Variant::from_utf8("north")});
              }),
              E_FAIL);
}

// A point placed by chain and offset projects back to them, whatever the unit factor, from
// either end and with a ground measurement.
TEST_F(FeatureDimension, ChainageAndOffsetOfAPointRoundTrip) {
    struct Case {
        double factor;
        double chain, offset;  // metres
        std::int32_t side, startAt;
        double ground;  // metres; -1 none
    };
    const Case cases[] = {
        {250, 12, 3, 0, 0, -1}, {250, 12, 3, 1, 0, -1}, {250, -8, 4, 1, 1, -1},
        {4, 7, 1, 0, 0, 60},    {1e6, 25, 6, 1, 0, -1}, {1000, -3, 2, 0, 0, -1},
    };
    Late face = FeatureFace(dim);
    for (const Case& c : cases) {
        UnitFactor factor(c.factor);
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", chain " << c.chain << ", start at "
                                        << c.startAt << ", ground " << c.ground);
        face.put("GroundMeasurement", R(c.ground < 0 ? -1.0 : U(c.ground)));
        const XY at = Read(face.call("ChainAndOffset",
                                     {R(U(c.chain)), R(U(c.offset)), L(c.side), L(c.startAt), Variant::from_utf8("")}));
        const Variant x = R(at.x), y = R(at.y), start = S(static_cast<std::int16_t>(c.startAt));
        EXPECT_NEAR(face.call("ChainageToPoint", {x, y, start}).dblVal, U(c.chain), U(1e-6));
        EXPECT_NEAR(face.call("OffsetToPoint", {x, y, start}).dblVal, U(c.offset), U(1e-6));
        EXPECT_EQ(face.call("SideOfPoint", {x, y}).lVal, c.side);
    }
}

TEST_F(FeatureDimension, SideOfPointIsTwoOnTheLine) {
    Late face = FeatureFace(dim);
    struct Case {
        XY at;  // metres
        std::int32_t side;
    };
    for (const Case c : {Case{{25, 0}, 2}, Case{{10, 0}, 2}, Case{{50, 0}, 2}, Case{{25, 5}, 0}, Case{{25, -5}, 1}})
        EXPECT_EQ(face.call("SideOfPoint", {R(U(c.at.x)), R(U(c.at.y))}).lVal, c.side) << c.at.x << ", " << c.at.y;
}

// Square off the end segment at either end; the index is clamped to the dimension's points.
TEST_F(FeatureDimension, VertexOffsetClampsTheIndex) {
    UnitFactor factor(250);
    Late face = FeatureFace(dim);
    struct Case {
        std::int32_t index, side;
        XY expected;  // metres
    };
    for (const Case c : {Case{0, 0, {10, 3}}, Case{1, 1, {40, -3}}, Case{-4, 1, {10, -3}}, Case{99, 0, {40, 3}}}) {
        const XY at = Read(face.call("VertexOffset", {L(c.index), R(U(3)), L(c.side)}));
        EXPECT_NEAR(at.x, U(c.expected.x), 1e-6) << c.index;
        EXPECT_NEAR(at.y, U(c.expected.y), 1e-6) << c.index;
    }
}

// A network dimension passes the check: it reads as any dimension and ignores length and
// bearing as its core does.
TEST_F(FeatureDimension, NetworkDimensionsAreDimensions) {
    auto* path = Held(new clsNetworkDimensionBase(0, Ref(lineA, 0), Ref(lineA, 1), Ref(lineA, 2)));
    Late face = FeatureFace(path);
    EXPECT_DOUBLE_EQ(face.get("Length").dblVal, U(20));
    EXPECT_EQ(Fails([&] { face.put("Length", R(U(5))); }), S_OK);
    EXPECT_EQ(Fails([&] { face.put("Bearing", R(PI / 2)); }), S_OK);
    EXPECT_EQ(Vertex(lineA, 2), M(20, 0));
    EXPECT_EQ(face.call("IsFeatureInternal").boolVal, com::VARIANT_TRUE);
    EXPECT_EQ(face.call("SideOfPoint", {R(U(5)), R(U(1))}).lVal, 0);
}

// A dimension without points (as a damaged file may leave one) answers every member.
TEST_F(FeatureDimension, ADimensionWithoutPointsAnswersEveryMember) {
    auto* empty = Held(new clsDimension());
    ASSERT_EQ(empty->GetCount(), 0);
    Late face = FeatureFace(empty);
    EXPECT_EQ(face.get("Length").dblVal, 0.0);
    face.put("Length", R(5));
    face.put("Bearing", R(1));
    EXPECT_EQ(face.get("Bearing").dblVal, 0.0);
    Read(face.call("ChainAndOffset", {R(1), R(1), L(0), L(0), Variant::from_utf8("")}));
    Read(face.call("VertexOffset", {L(3), R(1), L(0)}));
    EXPECT_EQ(face.call("ChainageToPoint", {R(1), R(1), S(0)}).dblVal, 0.0);
    EXPECT_EQ(face.call("OffsetToPoint", {R(1), R(1), S(1)}).dblVal, 0.0);
    face.call("SideOfPoint", {R(1), R(1)});
    EXPECT_EQ(empty->GetCount(), 0);
}

}  // namespace
}  // namespace oaftr_dim_test
