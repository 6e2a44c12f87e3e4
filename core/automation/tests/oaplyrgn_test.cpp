// MapPolyRegion as scripts drive it, late-bound: point tests (against GEOS on the same
// rings), the booleans with regions, rectangles and circles (against GEOS), growing, bounds,
// the text form, the record array of ContainsPoints and the region as new features.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PREGION.h"
#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/memory_world.h"
#include "orbel/BASEKITS.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/safearray.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace oaplyrgn_test {
namespace {

namespace com = platform::com;
using com::failure_of;
using com::Late;
using com::Ptr;
using com::Variant;

constexpr HRESULT kInvalidObject = static_cast<HRESULT>(0x80040200u);

// The Variant's type follows the C++ type, so V passes a double and L a 32-bit integer; V(0) and
// L(0) are different arguments to a late-bound call.
Variant V(double value) { return Variant(value); }
Variant L(std::int32_t value) { return Variant(value); }
Variant Nothing() {
    Variant v;
    v.vt = com::VT_DISPATCH;
    v.pdispVal = nullptr;
    return v;
}
Variant Object(IDispatch* object) {
    Variant v;
    v.vt = com::VT_DISPATCH;
    v.pdispVal = object;
    // The Variant releases its object when it is destroyed, so it has to own a reference; the
    // caller's stays as it was. A null object is not allowed here.
    object->AddRef();
    return v;
}

// A region object that owns a new empty region, late-bound.
Late NewRegion() { return Late(Ptr<com::IDispatch>::adopt(NewMapPolyRegion(new clsPolyRegion(), true))); }
// Reaches the core region behind the object; the reference is good only as long as that region
// lives. Not for an object over no region, for which GetRegionOfMapPolyRegion answers null.
clsPolyRegion& CoreOf(const Late& region) { return *GetRegionOfMapPolyRegion(region.object()); }
std::string Text(const Late& region) { return com::bstr_to_utf8(region.get("AsString").bstrVal); }
bool Bool(const Late& on, const char* member, std::initializer_list<Variant> args) {
    const Variant got = on.call(member, args);
    EXPECT_EQ(got.vt, com::VT_BOOL) << member;
    return got.boolVal != 0;
}

// The bounds as the rectangle object reads them, interface units.
struct Box {
    double left, bottom, width, height;
};
Box BoundsOf(const Late& region) {
    const Late rect(region.get("Bounds"));
    return {rect.get("Left").dblVal, rect.get("Bottom").dblVal, rect.get("Width").dblVal, rect.get("Height").dblVal};
}

// A square of 100 mm with a hole of 20 mm in its middle, and a second square to its right.
Late Frame() {
    Late region = NewRegion();
    // The arguments are left, bottom, width and height: the outer ring runs from 0 to 100 on both
    // axes and the hole from 40 to 60.
    region.call("UnionRectImplicit", {V(0), V(0), V(100), V(100)});
    region.call("SubtractRectImplicit", {V(40), V(40), V(20), V(20)});
    return region;
}

// The region under the even-odd rule of its rings, as GEOS builds it.
class Reference : public geostest::GeosBase {
public:
    // Each ring is folded in by symmetric difference, which flips the state of the points it
    // covers. In the frame, (10, 10) mm lies in one ring and ends up inside; (50, 50) lies in two
    // and ends up outside. The caller has to destroy the result.
    GEOSGeometry* EvenOdd(const clsPolyRegion& region) const {
        GEOSGeometry* out = GEOSGeom_createEmptyPolygon_r(Handle());
        for (std::int32_t i = 0; i < region.GetRingCount(); ++i) {
            PointRun run{};
            region.GetRing(&run, i);
            GEOSGeometry* ring = Polygon({std::vector<clsDPoint>(run.points, run.points + run.count)});
            GEOSGeometry* next = GEOSSymDifference_r(Handle(), out, ring);
            // GEOS operations return a new geometry and leave their inputs to the caller, so the
            // old total and the ring are freed on each pass.
            Destroy(out);
            Destroy(ring);
            out = next;
        }
        return out;
    }
    GEOSGeometry* Point(double x, double y) const { return GEOSGeom_createPointFromXY_r(Handle(), x, y); }
};

TEST(MapPolyRegion, AnObjectOverNoRegionFailsEveryMemberAsAnInvalidObject) {
    const Late none(Ptr<com::IDispatch>::adopt(NewMapPolyRegion(nullptr, false)));
    const Late other = Frame();
    // None of these arguments would make a member over a real region fail; ContainsPoints with its
    // zero handle would only answer false. So the error can come from nothing but the missing
    // region.
    const std::vector<std::pair<const char*, std::vector<Variant>>> calls = {
        {"ContainsPoint", {V(1), V(1)}},
        {"ContainsPointInclusive", {V(1), V(1)}},
        {"IsPointOnEdge", {V(1), V(1)}},
        {"ContainsPoints", {V(0), L(1)}},
        {"Union", {Object(other.object())}},
        {"Subtract", {Object(other.object())}},
        {"Intersect", {Object(other.object())}},
        {"XOR", {Object(other.object())}},
        {"UnionRectImplicit", {V(0), V(0), V(1), V(1)}},
        {"UnionCircleImplicit", {V(0), V(0), V(1)}},
        {"SubtractRectImplicit", {V(0), V(0), V(1), V(1)}},
        {"SubtractCircleImplicit", {V(0), V(0), V(1)}},
        {"Empty", {}},
        {"GrowBy", {V(1)}},
    };
    for (const auto& [name, args] : calls) EXPECT_EQ(failure_of([&] { none.call(name, args); }), kInvalidObject) << name;
    for (const char* name : {"IsEmpty", "Bounds", "AsString", "AsFeatures"})
        EXPECT_EQ(failure_of([&] { none.get(name); }), kInvalidObject) << name;
    EXPECT_EQ(GetRegionOfMapPolyRegion(none.object()), nullptr);
}

TEST(MapPolyRegion, PointTestsKnowHolesEdgesAndUnassignedOrdinates) {
    const Late frame = Frame();
    // In these rows inclusive holds exactly where the point is inside or on an edge, the hole's
    // edge included. An unassigned ordinate makes all three answers false and is no failure.
    const struct {
        double x, y;
        int inside, inclusive, onEdge;  // -1: not asked (an edge point's strict answer)
    } cases[] = {
        {10, 10, 1, 1, 0},
        {50, 50, 0, 0, 0},     // in the hole
        {0, 50, -1, 1, 1},     // on the outer boundary
        {100, 100, -1, 1, 1},  // a corner
        {40, 50, -1, 1, 1},    // on the hole's boundary
        {150, 50, 0, 0, 0},
        {-0.4, 50, -1, 1, 1},  // within half the point's precision step (a millimetre)
        {-0.6, 50, 0, 0, 0},   // beyond it
        {-1.5, 50, 0, 0, 0},
        {UNASSIGNED_DOUBLE, 50, 0, 0, 0},
        {50, UNASSIGNED_DOUBLE, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        if (c.inside >= 0) {
            EXPECT_EQ(Bool(frame, "ContainsPoint", {V(c.x), V(c.y)}), c.inside == 1);
        }
        EXPECT_EQ(Bool(frame, "ContainsPointInclusive", {V(c.x), V(c.y)}), c.inclusive == 1);
        EXPECT_EQ(Bool(frame, "IsPointOnEdge", {V(c.x), V(c.y)}), c.onEdge == 1);
    }
}

TEST(MapPolyRegion, PointTestsAgreeWithGeosOnTheSameRings) {
    // A square with a hole and a disc over its corner.
    Late region = Frame();
    region.call("UnionCircleImplicit", {V(100), V(100), V(30)});
    const Reference geos;
    GEOSGeometry* area = geos.EvenOdd(CoreOf(region));
    GEOSGeometry* boundary = GEOSBoundary_r(geos.Handle(), area);
    int compared = 0;
    for (double x = -40.5; x <= 140; x += 3.7) {
        for (double y = -40.5; y <= 140; y += 4.1) {
            GEOSGeometry* p = geos.Point(x * 1000, y * 1000);
            double distance = 0;
            GEOSDistance_r(geos.Handle(), p, boundary, &distance);
            // Clear of the edges by more than two precision steps: nearer, the tests go by
            // the step, GEOS by the exact line.
            if (distance > 2000) {
                // GEOS answers 1 for true, 0 for false and 2 for an error, so a plain conversion
                // to bool would take an error for inside.
                const bool inside = GEOSContains_r(geos.Handle(), area, p) == 1;
                EXPECT_EQ(Bool(region, "ContainsPoint", {V(x), V(y)}), inside) << x << ", " << y;
                EXPECT_EQ(Bool(region, "ContainsPointInclusive", {V(x), V(y)}), inside) << x << ", " << y;
                EXPECT_FALSE(Bool(region, "IsPointOnEdge", {V(x), V(y)})) << x << ", " << y;
                ++compared;
            }
            geos.Destroy(p);
        }
    }
    // The grid has 49 by 45 points, 2205 in all, and those near an edge are skipped. Without this
    // floor a distance that never exceeded 2000 would let the test pass with nothing compared.
    EXPECT_GT(compared, 1500);
    // Every vertex lies on an edge, for both.
    const clsPolyRegion& core = CoreOf(region);
    for (std::int32_t i = 0; i < core.GetRingCount(); ++i) {
        PointRun run{};
        core.GetRing(&run, i);
        for (std::int32_t k = 0; k < run.count; ++k) {
            const clsDPoint& v = run.points[k];
            GEOSGeometry* p = geos.Point(v.x, v.y);
            EXPECT_EQ(GEOSIntersects_r(geos.Handle(), boundary, p), 1);
            EXPECT_TRUE(Bool(region, "IsPointOnEdge", {V(v.x / 1000), V(v.y / 1000)})) << v.x << ", " << v.y;
            geos.Destroy(p);
        }
    }
    geos.Destroy(boundary);
    geos.Destroy(area);
}

TEST(MapPolyRegion, BooleansOfNonEmptyRegionsAgreeWithGeos) {
    using GeosOp = GEOSGeometry* (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
    const struct {
        const char* member;
        GeosOp op;
    } cases[] = {
        {"Union", &GEOSUnion_r},
        {"Subtract", &GEOSDifference_r},
        {"Intersect", &GEOSIntersection_r},
        {"XOR", &GEOSSymDifference_r},
    };
    const Reference geos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        Late receiver = Frame();
        Late argument = NewRegion();
        // The disc spans 55 to 125 and sticks out on the right; the bar spans 45 to 55 by -20 to
        // 130, running through the hole and out at top and bottom. Both outer and hole edges are
        // thus crossed.
        argument.call("UnionCircleImplicit", {V(90), V(50), V(35)});
        argument.call("UnionRectImplicit", {V(45), V(-20), V(10), V(150)});
        GEOSGeometry* a = geos.EvenOdd(CoreOf(receiver));
        GEOSGeometry* b = geos.EvenOdd(CoreOf(argument));
        GEOSGeometry* expected = c.op(geos.Handle(), a, b);
        const std::string before = Text(argument);

        receiver.call(c.member, {Object(argument.object())});
        EXPECT_EQ(Text(argument), before) << "the argument is left alone";
        GEOSGeometry* got = geos.EvenOdd(CoreOf(receiver));
        // The area of the symmetric difference compares the covered surfaces, so ring order,
        // starting vertex and extra points on a straight edge make no difference.
        GEOSGeometry* difference = GEOSSymDifference_r(geos.Handle(), got, expected);
        double expectedArea = 0, differenceArea = 0;
        GEOSArea_r(geos.Handle(), expected, &expectedArea);
        GEOSArea_r(geos.Handle(), difference, &differenceArea);
        // Rules out a pass on an empty result: 1e8 square core units are 100 square millimetres.
        EXPECT_GT(expectedArea, 1e8);
        EXPECT_LT(differenceArea, expectedArea * 1e-9);
        for (GEOSGeometry* g : {a, b, expected, got, difference}) geos.Destroy(g);
    }
}

// Rectangles and circles: the implicit forms in interface units, UnionRect and SubtractRect
// in the core units the rectangle object holds.
TEST(MapPolyRegion, RectanglesAndCirclesJoinAndLeaveTheRegion) {
    Late region = NewRegion();
    region.call("UnionRectImplicit", {V(1), V(2), V(30), V(40)});
    Box b = BoundsOf(region);
    EXPECT_DOUBLE_EQ(b.left, 1);
    EXPECT_DOUBLE_EQ(b.bottom, 2);
    EXPECT_DOUBLE_EQ(b.width, 30);
    EXPECT_DOUBLE_EQ(b.height, 40);

    // In core units: 31 to 40 mm across and 2 to 12 mm up. It shares the edge at 31 with the first
    // rectangle, so the joined bounds run from 1 to 40, a width of 39.
    const Ptr<IMapRectangle> rect = Ptr<IMapRectangle>::adopt(NewMapRectangle(Rectangle(31000, 2000, 9000, 10000)));
    region.call("UnionRect", {Object(rect.get())});
    b = BoundsOf(region);
    EXPECT_DOUBLE_EQ(b.width, 39);
    EXPECT_TRUE(Bool(region, "ContainsPoint", {V(35), V(5)}));
    region.call("SubtractRect", {Object(rect.get())});
    EXPECT_FALSE(Bool(region, "ContainsPoint", {V(35), V(5)}));
    EXPECT_DOUBLE_EQ(BoundsOf(region).width, 30);

    region.call("UnionCircleImplicit", {V(100), V(100), V(10)});
    b = BoundsOf(region);
    EXPECT_NEAR(b.left + b.width, 110, 1e-3);
    EXPECT_NEAR(b.bottom + b.height, 110, 1e-3);
    EXPECT_TRUE(Bool(region, "ContainsPoint", {V(100), V(100)}));
    region.call("SubtractCircleImplicit", {V(100), V(100), V(5)});
    EXPECT_FALSE(Bool(region, "ContainsPoint", {V(100), V(100)}));
    EXPECT_TRUE(Bool(region, "ContainsPoint", {V(108), V(100)}));

    // A circle over the whole region takes all of it.
    region.call("SubtractCircleImplicit", {V(50), V(50), V(500)});
    EXPECT_TRUE(region.get("IsEmpty").boolVal);
}

TEST(MapPolyRegion, EmptyRegionsAndEmptyArgumentsChangeWhatTheRulesSay) {
    const Late frame = Frame();
    const std::string framed = Text(frame);
    const Late empty = NewRegion();
    // Only a union into an empty receiver changes anything. The other rows keep the receiver as it
    // was, which differs from set arithmetic in two of them: the frame intersected with an empty
    // region stays whole, and XOR on an empty region does not take over the argument.
    const struct {
        const char* what;
        bool receiverEmpty;
        const char* member;
        bool argumentEmpty;
        bool becomesFrame;  // else as it was
    } cases[] = {
        {"union into an empty region copies", true, "Union", false, true},
        {"union with an empty region", false, "Union", true, false},
        {"subtract an empty region", false, "Subtract", true, false},
        {"subtract from an empty region", true, "Subtract", false, false},
        {"intersect with an empty region", false, "Intersect", true, false},
        {"intersect an empty region", true, "Intersect", false, false},
        {"xor with an empty region", false, "XOR", true, false},
        {"xor on an empty region", true, "XOR", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The receiver is new for each row, while frame and empty serve all rows as arguments; the
        // checks after the loop would catch a call that altered them.
        Late receiver = c.receiverEmpty ? NewRegion() : Frame();
        const std::string before = Text(receiver);
        receiver.call(c.member, {Object(c.argumentEmpty ? empty.object() : frame.object())});
        EXPECT_EQ(Text(receiver), c.becomesFrame ? framed : before);
    }
    EXPECT_EQ(Text(frame), framed);
    EXPECT_TRUE(empty.get("IsEmpty").boolVal);

    // Growing by nothing, or an empty region, changes nothing; a real distance moves edges.
    Late grown = Frame();
    grown.call("GrowBy", {V(0)});
    EXPECT_EQ(Text(grown), framed);
    Late nothing = NewRegion();
    nothing.call("GrowBy", {V(5)});
    EXPECT_TRUE(nothing.get("IsEmpty").boolVal);
    // Growing moves the hole's edges inwards too: 40 to 60 becomes 45 to 55, so 43 is now covered
    // and 47 still open. Outside, 0 to 100 becomes -5 to 105.
    grown.call("GrowBy", {V(5)});
    Box b = BoundsOf(grown);
    EXPECT_NEAR(b.left, -5, 1e-3);
    EXPECT_NEAR(b.width, 110, 1e-3);
    EXPECT_TRUE(Bool(grown, "ContainsPoint", {V(43), V(50)})) << "the hole shrank to 10 mm";
    EXPECT_FALSE(Bool(grown, "ContainsPoint", {V(47), V(50)}));
    grown.call("GrowBy", {V(-5)});
    EXPECT_NEAR(BoundsOf(grown).width, 100, 1e-3);

    // Empty, and the null rectangle as its bounds.
    grown.call("Empty");
    EXPECT_TRUE(grown.get("IsEmpty").boolVal);
    b = BoundsOf(grown);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.bottom, 0);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
    EXPECT_EQ(Text(grown), "0");
}

TEST(MapPolyRegion, UnreadableArgumentsAnswerEFailAndChangeNothing) {
    Late region = Frame();
    const std::string before = Text(region);
    const Late none(Ptr<com::IDispatch>::adopt(NewMapPolyRegion(nullptr, false)));
    const Ptr<IMapRectangle> rect = Ptr<IMapRectangle>::adopt(NewMapRectangle(Rectangle(0, 0, 1000, 1000)));
    // Three ways to have no region: a null object, an object of another class, and the right class
    // with nothing behind it.
    const struct {
        const char* what;
        Variant argument;
    } regions[] = {{"Nothing", Nothing()}, {"a rectangle", Object(rect.get())}, {"over no region", Object(none.object())}};
    for (const auto& c : regions) {
        for (const char* member : {"Union", "Subtract", "Intersect", "XOR"})
            EXPECT_EQ(failure_of([&] { region.call(member, {c.argument}); }), E_FAIL) << member << " " << c.what;
    }
    const Variant rectangles[] = {Nothing(), Object(region.object())};
    for (const Variant& argument : rectangles) {
        for (const char* member : {"UnionRect", "SubtractRect"})
            EXPECT_EQ(failure_of([&] { region.call(member, {argument}); }), E_FAIL) << member;
    }
    EXPECT_EQ(Text(region), before);
}

TEST(MapPolyRegion, ObjectsOverOneRegionSeeEachOthersChanges) {
    // Declared before the objects, so it outlives them; they are made with false and must not
    // delete it.
    clsPolyRegion shared;
    const Late first(Ptr<com::IDispatch>::adopt(NewMapPolyRegion(&shared, false)));
    const Late second(Ptr<com::IDispatch>::adopt(NewMapPolyRegion(&shared, false)));
    first.call("UnionRectImplicit", {V(0), V(0), V(10), V(10)});
    EXPECT_TRUE(Bool(second, "ContainsPoint", {V(5), V(5)}));
    EXPECT_FALSE(shared.IsEmpty());
    // Receiver and argument are different objects over the same core region, so comparing the two
    // objects would not show that it is joined with itself. The single ring has to come out as
    // one.
    second.call("Union", {Object(first.object())});  // with itself
    EXPECT_EQ(shared.GetRingCount(), 1);
    EXPECT_TRUE(Bool(first, "ContainsPoint", {V(5), V(5)}));
}

TEST(MapPolyRegion, AsStringWritesWholeCoreUnitsFromEachRingsCorner) {
    // The number of rings, then for each its vertex count, its lower-left corner and the vertices
    // as offsets from that corner. The first ring's corner is 1000,2000, so its offset 3000,4000
    // is the vertex 4000,6000; the second ring is a triangle.
    const char* fixture = "2 4 1000,2000 0,0 0,4000 3000,4000 3000,0 3 -5000,-7000 0,0 4000,0 0,4000";
    const Late region(Ptr<com::IDispatch>::adopt(NewMapPolyRegion(new clsPolyRegion(std::string_view(fixture)), true)));
    EXPECT_EQ(Text(region), fixture);
    EXPECT_TRUE(Bool(region, "ContainsPoint", {V(2), V(3)}));
    EXPECT_TRUE(Bool(region, "ContainsPoint", {V(-4), V(-6)}));

    Late rounded = NewRegion();
    // In core units the corner is 0.4,-0.6, written 0,-1, and the size 10.2 by 1000. The offset 10
    // comes from the width 10.2; the right edge at 10.6, rounded first, would have given 11.
    rounded.call("UnionRectImplicit", {V(0.0004), V(-0.0006), V(0.0102), V(1)});
    // The ring as the clipper gives it back, rounded, the corner too.
    EXPECT_EQ(Text(rounded), "1 4 0,-1 0,1000 0,0 10,0 10,1000");
}

// One ContainsPoints record as a client lays it out.
#pragma pack(push, 1)
struct PointInfo {
    double x, y;
    std::int32_t inside;
};
#pragma pack(pop)
// Without the packing, the alignment of the doubles would usually pad the record to 24 bytes, a
// size ContainsPoints refuses.
static_assert(sizeof(PointInfo) == 20);

// A record array of the test's, destroyed with it; without data when asked.
struct Records {
    Records(std::size_t elementSize, std::int32_t lower, std::uint32_t count, bool withData = true) {
        // Descriptor and data are allocated in two steps, because element size and bounds have to
        // be filled in before the data is sized by them, and so that a test can leave the data
        // out.
        if (SafeArrayAllocDescriptor(1, &array) != S_OK) return;
        array->cbElements = static_cast<ULONG>(elementSize);
        array->rgsabound[0].lLbound = lower;
        array->rgsabound[0].cElements = count;
        if (count > 0 && withData) SafeArrayAllocData(array);
    }
    ~Records() { SafeArrayDestroy(array); }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    // Counts from 0 whatever the array's lower bound; the array must have data and 20-byte
    // records.
    PointInfo& at(std::size_t i) { return static_cast<PointInfo*>(array->pvData)[i]; }
    // The handle as a late-bound client passes it.
    Variant Handle() const { return V(static_cast<double>(reinterpret_cast<std::intptr_t>(array))); }
    SAFEARRAY* array = nullptr;
};

// Neither of the values the call writes, 0 and -1, so a record it skipped can be told from one it
// answered.
constexpr std::int32_t kUntouched = 7;

TEST(MapPolyRegion, ContainsPointsFillsTheInsideFieldOfEachRecord) {
    const Late frame = Frame();
    const PointInfo points[] = {{10, 10, kUntouched},  {50, 50, kUntouched},  {150, 0, kUntouched},
                                {90, 95, kUntouched},  {UNASSIGNED_DOUBLE, 5, kUntouched}};
    // Inside is written as -1, as in a VARIANT_BOOL, but into a 32-bit field. The second point
    // lies in the hole, the third beyond the right edge, and the unassigned one is answered 0
    // rather than refused.
    const std::int32_t inside[] = {-1, 0, 0, -1, 0};
    // The count is cut to the records there are, starting at the first one whatever the lower
    // bound. With a lower bound of 3, adding 0x7FFFFFFF would overflow 32 bits, so a plain sum
    // cannot give the end. Zero and negative counts touch nothing and still answer true.
    const struct {
        const char* what;
        std::int32_t lower, count, processed;
    } cases[] = {
        {"all", 0, 5, 5},
        {"a count past the array", 0, 1000, 5},
        {"the largest count", 3, 0x7FFFFFFF, 5},
        {"the first two", 0, 2, 2},
        {"from a lower bound of 3", 3, 4, 4},
        {"a count of 0", 0, 0, 0},
        {"a negative count", 0, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Records records(sizeof(PointInfo), c.lower, 5);
        for (std::size_t i = 0; i < 5; ++i) records.at(i) = points[i];
        // The handle is the array's address carried in a double, which is exact for addresses
        // below 2^53.
        EXPECT_TRUE(Bool(frame, "ContainsPoints", {records.Handle(), L(c.count)}));
        for (std::int32_t i = 0; i < 5; ++i) {
            // Packed fields are read by value: a reference to one would be misaligned.
            const std::int32_t got = records.at(i).inside;
            const double x = records.at(i).x, given = points[i].x;
            EXPECT_EQ(got, i < c.processed ? inside[i] : kUntouched) << i;
            EXPECT_EQ(x, given) << "inputs are left alone";
        }
    }

    // Unusable handles answer false and leave every record as it was.
    Records wrongSize(24, 0, 2), empty(sizeof(PointInfo), 0, 0), high(sizeof(PointInfo), 32767, 2);
    const struct {
        const char* what;
        Variant handle;
    } refused[] = {{"24-byte records", wrongSize.Handle()},
                   {"no records", empty.Handle()},
                   {"bounds past 32767", high.Handle()},
                   {"no handle", V(0)}};
    // A zero handle means no array and answers false; the values at the end of the test, which are
    // no addresses, fail the call instead.
    for (const auto& c : refused) EXPECT_FALSE(Bool(frame, "ContainsPoints", {c.handle, L(2)})) << c.what;
    // SafeArrayAllocData clears the memory it hands out, and integer 4 is at byte 16, where a
    // 20-byte record has its inside field; 0 means it was not written.
    EXPECT_EQ(static_cast<std::int32_t*>(wrongSize.array->pvData)[4], 0);

    // An element that cannot be reached is reported.
    Records noData(sizeof(PointInfo), 0, 3, false);
    platform::ui::ScriptedPrompter& prompter = platform::testing::scriptedPrompter();
    const std::size_t boxes = prompter.boxes().size();
    // The reply has to be queued before the call that opens the box. The prompter is shared, which
    // is why the boxes are counted from where they stood.
    prompter.expect(platform::ui::IDOK, "ContainsPoints: Array access error!");
    EXPECT_FALSE(Bool(frame, "ContainsPoints", {noData.Handle(), L(3)}));
    ASSERT_EQ(prompter.boxes().size(), boxes + 1);
    EXPECT_EQ(prompter.boxes().back().caption, CORE_ERROR_CAPTION);

    // A handle that is no address cannot cross.
    for (const double handle : {-8.0, 0.5, 1e300, std::nan("")})
        EXPECT_EQ(failure_of([&] { frame.call("ContainsPoints", {V(handle), L(1)}); }), E_INVALIDARG) << handle;
}

// The region's outer boundaries become NT polygons in the current document, one undo step
// "Create Feature" each.
class RegionFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests write millimetres and core units side by side, which only match at a factor of
        // 1000; with another one the fixture stops here.
        ASSERT_EQ(GetUnitFactor(), 1000.0);
        face = Late(Ptr<com::IDispatch>::adopt(NewMapDocument(&doc)));
    }
    // The framed square and a square apart from it.
    static Late TwoPieces() {
        Late region = Frame();
        // Starts at 200, well clear of the frame's edge at 100, so the region has two outer
        // boundaries and three rings.
        region.call("UnionRectImplicit", {V(200), V(0), V(50), V(50)});
        return region;
    }
    std::int32_t Steps() { return doc.GetUndoManager().GetCount(); }

    // Declared first and so destroyed last: the members below are built on it or hold its address.
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc};
    tapmembers::AddedFeatures added{doc};
    Late face;
};

TEST_F(RegionFeatures, AsFeaturesAddsEachPolygonAsItsOwnUndoStep) {
    // AsFeatures adds to the current document, which this makes doc; without one nothing is added,
    // as the next test shows.
    const tapmembers::CurrentScope current(&doc);
    const Late region = TwoPieces();
    const Late features(region.get("AsFeatures"));
    ASSERT_EQ(features.get("Count").lVal, 2);
    ASSERT_EQ(added.features.size(), 2u);
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(doc.GetUndoManager().GetText(), "Create Feature");
    // Which polygon comes first is left open, hence the sorted comparison: one ring for the plain
    // square, two for the frame.
    std::vector<std::int32_t> rings;
    for (clsDrawnObject* f : added.features) {
        EXPECT_TRUE(doc.HoldsFeature(f));
        // Checked first, because the static_cast below is valid only for this type.
        ASSERT_NE(dynamic_cast<clsNTPolygon*>(f), nullptr);
        rings.push_back(static_cast<clsNTPolygon*>(f)->GetRingCount());
        EXPECT_EQ(f->GetAreaID(), memworld::MemoryWorld::DEFAULT_AREA);
    }
    std::sort(rings.begin(), rings.end());
    EXPECT_EQ(rings, (std::vector<std::int32_t>{1, 2})) << "the framed square keeps its hole";
    EXPECT_FALSE(region.get("IsEmpty").boolVal) << "the region stays";

    // Undone one feature at a time.
    const Late undo(face.get("Undo"));
    undo.call("Undo");
    EXPECT_EQ(Steps(), 1);
    undo.call("Undo");
    EXPECT_EQ(Steps(), 0);
    // The collection still holds its features, undone or not.
    EXPECT_EQ(features.get("Count").lVal, 2);
    const Variant first = features.call("ItemByIndex", {L(0)});
    EXPECT_EQ(first.vt, com::VT_DISPATCH);
}

TEST_F(RegionFeatures, FeaturesNoDocumentTakesAreLeftOut) {
    // Without a current document nothing is added, and nothing leaks.
    const tapmembers::CurrentScope none(nullptr);
    EXPECT_EQ(Late(TwoPieces().get("AsFeatures")).get("Count").lVal, 0);
    EXPECT_TRUE(added.features.empty());

    // An empty region gives an empty collection.
    const tapmembers::CurrentScope current(&doc);
    // With doc current, the 0 can only come from the region having no rings.
    EXPECT_EQ(Late(NewRegion().get("AsFeatures")).get("Count").lVal, 0);
    EXPECT_EQ(Steps(), 0);
}

}  // namespace
}  // namespace oaplyrgn_test
