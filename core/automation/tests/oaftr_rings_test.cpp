// The ring members of the feature face as a script drives them over an NT polygon: counting
// and reaching rings, ring bounds, the ring of a vertex and of a point, building rings from
// points already in the list or from a collection, deleting a ring in one undo step, ring
// indexes outside the table, other kinds refused, and cleanness against GEOS's validity.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OARING.h"
#include "core/automation/tests/feature_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oaftr_rings_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using featuretest::FeatureFace;
using featuretest::OperationLog;
using Ring = std::vector<clsDPoint>;

// Coordinates are core units. Under the factor of 1000 the fixture requires, a script's 1 is 1000
// here, so P(5000, 0) is what a script would write as (5, 0).
clsDPoint P(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION); }
Variant L(std::int32_t v) { return Variant(v); }
using featuretest::RingOf;
using featuretest::Shown;
using featuretest::Vertices;

// A polygon of the rings, in order, ring 0 the exterior.
clsNTPolygon* NewPolygon(const std::vector<Ring>& rings) {
    // The rings are laid end to end in one point list. A ring's start is the number of points
    // already laid, so its range has to be taken before its points are inserted: rings of 4, 4 and
    // 3 points give 0+4, 4+4 and 8+3.
    std::vector<clsDPoint> points;
    std::vector<clsRingRange> table;
    for (const Ring& ring : rings) {
        table.emplace_back(static_cast<std::int32_t>(points.size()), static_cast<std::int32_t>(ring.size()));
        points.insert(points.end(), ring.begin(), ring.end());
    }
    // Both vectors die on return, while the tests go on reading the polygon's table and points.
    // The caller receives a bare pointer and has to hand it on, as the tests do with Held.
    return new clsNTPolygon(0, table.data(), static_cast<std::int32_t>(table.size()),
                            static_cast<std::int32_t>(points.size()), points.data());
}

// The exterior (points 0-3), a square hole round the origin (4-7) and a triangular hole (8-10).
const Ring kExterior = {P(-20000, -20000), P(60000, -20000), P(60000, 40000), P(-20000, 40000)};
// All three rings run counter-clockwise, the holes as well as the exterior, and none repeats its
// first point at the end, so the counts are 4, 4 and 3.
const Ring kSquareHole = {P(-5000, -5000), P(5000, -5000), P(5000, 5000), P(-5000, 5000)};
const Ring kTriangleHole = {P(20000, 10000), P(40000, 10000), P(30000, 30000)};

// An overload for a whole ring beside the imported one for a single point, which the loop calls.
// Points are compared as texts such as "5000,5000", so a failure prints readable coordinates.
std::vector<std::string> Shown(const Ring& ring) {
    std::vector<std::string> out;
    for (const clsDPoint& p : ring) out.push_back(Shown(p));
    return out;
}
// The ring table as "first+count ...".
std::string TableOf(const clsNTPolygon& polygon) {
    // Entries are printed as they are stored, with no check against the point list, so a defective
    // ring shows up as it is: "-5+20" starts at -5 and counts 20.
    std::string out;
    for (std::int32_t r = 0; r < polygon.GetRingCount(); ++r) {
        if (!out.empty()) out += ' ';
        out += std::to_string(polygon.GetRing(r).first) + "+" + std::to_string(polygon.GetRing(r).count);
    }
    return out;
}

// The variant takes over the reference that NewMapPoint returns, so nothing else has to release
// the point.
Variant PointArg(const clsDPoint& p) { return Variant::adopt(static_cast<IDispatch*>(NewMapPoint(p))); }
// No reference is added: the variant adopts the caller's own. One raw pointer may therefore be
// passed here only once, and the caller must not release it afterwards.
Variant ObjectArg(IDispatch* object) { return Variant::adopt(object); }
// An object variant holding a null pointer, which is how Nothing arrives from a script. A default
// Variant would not do, as its type would not be that of an object.
Variant Nothing() {
    Variant v;
    v.vt = com::VT_DISPATCH;
    v.pdispVal = nullptr;
    return v;
}

// Gives the HRESULT the call ended with, S_OK when it went through, so a test can also use it to
// show that a call was quietly accepted.
HRESULT Fails(const Late& face, const char* name, std::vector<Variant> args = {}) {
    return com::failure_of([&] { face.call(name, Late::Args(args)); });
}
// The same for a property read: RingCount, ExteriorRing and IsClean are fetched with get, not
// called.
HRESULT FailsToGet(const Late& face, const char* name) {
    return com::failure_of([&] { face.get(name); });
}

// The held polygon's points in order.
std::vector<std::string> AllPoints() {
    // The rings come in the order HeldPolygon passes them, so the result can be compared with the
    // polygon's whole vertex list, 0 to 10.
    std::vector<std::string> out;
    for (const Ring* ring : {&kExterior, &kSquareHole, &kTriangleHole}) {
        for (const clsDPoint& p : *ring) out.push_back(Shown(p));
    }
    return out;
}

// A ring object result as (StartIndex, Count).
std::string RingShown(const Variant& ring) {
    // The variant keeps its own reference, so the late-bound wrapper must take another. The text
    // has the same form as TableOf's entries, which lets a ring object be checked against the
    // table.
    Late r(Ptr<IDispatch>::retain_raw(ring.pdispVal));
    return std::to_string(r.get("StartIndex").lVal) + "+" + std::to_string(r.get("Count").lVal);
}

using featuretest::Lock;

// The scripted document; points cross in millimetres.
class FeatureRings : public ::testing::Test, protected featuretest::ScriptedDocument {
protected:
    // A fatal failure here skips the test body. The factor matters because the expected
    // coordinates are written out in core units: with any other factor, an appended (1, 1) would
    // not become 1000,1000.
    void SetUp() override {
        ASSERT_EQ(GetUnitFactor(), 1000.0);
        ASSERT_TRUE(face);
    }
    // Each call makes a new polygon of 11 points in three rings. Tests that change the polygon
    // call it once per case, so no case builds on the one before.
    clsNTPolygon* HeldPolygon() { return Held(NewPolygon({kExterior, kSquareHole, kTriangleHole})); }
};

// ---- Reading rings ----

TEST_F(FeatureRings, RingsOfAPolygonWithTwoHoles) {
    clsNTPolygon* polygon = HeldPolygon();
    Late f = FeatureFace(polygon);
    EXPECT_EQ(f.get("RingCount").lVal, 3);
    EXPECT_EQ(RingShown(f.get("ExteriorRing")), "0+4");
    EXPECT_EQ(RingShown(f.call("Ring", {L(0)})), "0+4");
    EXPECT_EQ(RingShown(f.call("Ring", {L(2)})), "8+3");
    // The ring object is bound to the polygon: its points are the polygon's vertices.
    const Variant held = f.call("Ring", {L(1)});
    Late hole(Ptr<IDispatch>::retain_raw(held.pdispVal));
    clsDPoint corner;
    // The index counts within the ring, not along the polygon: point 2 of ring 1 is vertex 4 + 2 =
    // 6 of the list, the corner (5000, 5000).
    ASSERT_TRUE(MapPointToPoint(Ptr<IMapPoint>::query(hole.get("Points", {L(2)}).pdispVal, IID_IMapPoint).get(),
                                &corner));
    EXPECT_EQ(Shown(corner), "5000,5000");

    Rectangle bounds;
    ASSERT_TRUE(EngineRectangleOf(f.call("RingBounds", {L(2)}).punkVal, &bounds));
    // The triangle's x runs from 20000 to 40000 and its y from 10000 to 30000. The apex at (30000,
    // 30000) sets only the top.
    EXPECT_EQ(Shown(P(bounds.MinX(), bounds.MinY())) + " " + Shown(P(bounds.MaxX(), bounds.MaxY())),
              "20000,10000 40000,30000");
    ASSERT_TRUE(EngineRectangleOf(f.call("RingBounds", {L(0)}).punkVal, &bounds));
    EXPECT_EQ(Shown(P(bounds.MinX(), bounds.MinY())) + " " + Shown(P(bounds.MaxX(), bounds.MaxY())),
              "-20000,-20000 60000,40000");
}

// A ring owns the vertices from its start up to, but not including, start plus count. The cases
// stand on both sides of each border: 3 and 4, 7 and 8, 10 and 11. Vertex 11 is one past the last,
// so it belongs to no ring and gives -1, as do negative and extreme values.
TEST_F(FeatureRings, RingOfAVertex) {
    Late f = FeatureFace(HeldPolygon());
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0},  {3, 0},  {4, 1},  {7, 1},       {8, 2},
                                                            {10, 2}, {11, -1}, {-1, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
    for (const auto& [vertex, ring] : cases) {
        EXPECT_EQ(f.call("RingIDOfPoint", {L(vertex)}).lVal, ring) << "vertex " << vertex;
    }
}

TEST_F(FeatureRings, RingContainingAPoint) {
    Late f = FeatureFace(HeldPolygon());
    struct Case {
        const char* what;
        Variant point;
        std::int32_t ring;
    };
    // Holes are answered before the exterior, although a point in a hole is also within the
    // exterior's outline; 0 means inside the exterior and in no hole. The last case passes ring 2
    // yet gets 1, the hole round the origin, so the answer does not come from where the passed
    // ring lies.
    const Case cases[] = {
        {"inside the square hole", PointArg(P(1000, 2000)), 1},
        {"inside the triangular hole", PointArg(P(30000, 15000)), 2},
        {"on the square hole's edge: inside it", PointArg(P(5000, 0)), 1},
        {"on a hole's vertex", PointArg(P(40000, 10000)), 2},
        {"inside the exterior, in no hole", PointArg(P(50000, 30000)), 0},
        {"on the exterior's edge", PointArg(P(60000, 0)), 0},
        {"outside", PointArg(P(70000, 0)), -1},
        // Read as (0, 0), which lies in the square hole.
        {"Nothing", Nothing(), 1},
        {"no point: a ring", f.call("Ring", {L(2)}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.call("RingIDContaining", {c.point}).lVal, c.ring);
    }
    // Without rings no point is inside.
    EXPECT_EQ(FeatureFace(Held(new clsNTPolygon(0))).call("RingIDContaining", {PointArg(P(0, 0))}).lVal, -1);
}

// ---- Ring indexes and receivers ----

TEST_F(FeatureRings, AnIndexOutsideTheTableIsRefusedAndRecordsNothing) {
    clsNTPolygon* polygon = HeldPolygon();
    Late f = FeatureFace(polygon);
    // The log and the step count are taken once the polygon is in place, so that only the refused
    // calls could change them.
    OperationLog log(current.doc);
    const std::int32_t transactions = Stack().GetCount();
    // With three rings the valid indexes are 0 to 2, so 3 is the nearest wrong one above and -1
    // the nearest below.
    for (std::int32_t index : {-1, 3, 4, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        for (const char* member : {"Ring", "RingBounds", "DeleteRing"}) {
            SCOPED_TRACE(member);
            EXPECT_EQ(Fails(f, member, {L(index)}), com::E_INVALIDARG);
        }
    }
    EXPECT_EQ(TableOf(*polygon), "0+4 4+4 8+3");
    EXPECT_EQ(polygon->GetCount(), 11);
    EXPECT_EQ(Stack().GetCount(), transactions);
    EXPECT_TRUE(log.events.empty());
    // An empty polygon has no ring 0 to reach either.
    Late empty = FeatureFace(Held(new clsNTPolygon(0)));
    // With a ring count of zero even index 0 is past the end, so it gets the same refusal.
    EXPECT_EQ(Fails(empty, "Ring", {L(0)}), com::E_INVALIDARG);
    EXPECT_EQ(Fails(empty, "DeleteRing", {L(0)}), com::E_INVALIDARG);
}

TEST_F(FeatureRings, EveryMemberIsRefusedOnAPolyline) {
    const Ring points = {P(0, 0), P(10000, 0), P(10000, 10000)};
    auto* line = Held(new clsPolyline(0, 3, points.data(), false));
    Late f = FeatureFace(line);
    // This is a bare reference until ObjectArg adopts it in the table below. It must be used in
    // just one row, or two variants would release the same reference.
    IMapPoints* own = NewOwnedMapPoints(points);
    struct Case {
        const char* member;
        std::vector<Variant> args;
        bool get;
    };
    // The arguments are ones a polygon would accept, so E_NOTIMPL can be put down to the
    // receiver's kind. The flag picks between reading a property and calling a method.
    const Case cases[] = {
        {"RingCount", {}, true},
        {"ExteriorRing", {}, true},
        {"IsClean", {}, true},
        {"Ring", {L(0)}, false},
        {"RingBounds", {L(0)}, false},
        {"AddRingIndirect", {L(2)}, false},
        {"AddRingIndirect", {L(2), L(0)}, false},
        {"AddRingFromPoints", {ObjectArg(own)}, false},
        {"RingIDOfPoint", {L(0)}, false},
        {"RingIDContaining", {PointArg(P(1, 1))}, false},
        {"DeleteRing", {L(0)}, false},
    };
    const std::int32_t transactions = Stack().GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(c.get ? FailsToGet(f, c.member) : Fails(f, c.member, c.args), com::E_NOTIMPL);
    }
    // The refusals must also leave no trace: the three points are as they were and no undo step
    // was added.
    EXPECT_EQ(Vertices(*line, 0, line->GetCount()), Shown(points));
    EXPECT_EQ(Stack().GetCount(), transactions);
}

// ---- Building rings ----

TEST_F(FeatureRings, AddRingIndirectRecordsPointsAlreadyInTheList) {
    struct Case {
        const char* what;
        std::vector<Variant> args;
        std::string table;  // after four points appended at 11 .. 14
    };
    // Without a start the ring is taken from the end of the list, at point count minus ring count:
    // 15 - 4 = 11 for the first case, and 15 - 20 = -5 for the last. With a start, that number is
    // used as given. Where the table stays at three rings the call still succeeds, it just adds
    // nothing.
    const Case cases[] = {
        {"no start: the last four points", {L(4)}, "0+4 4+4 8+3 11+4"},
        {"a start", {L(3), L(12)}, "0+4 4+4 8+3 12+3"},
        {"a start in a text", {L(2), Variant(std::u16string_view(u"13"))}, "0+4 4+4 8+3 13+2"},
        {"a start that is no number", {L(2), Variant(std::u16string_view(u"west"))}, "0+4 4+4 8+3"},
        {"the start that names none", {L(2), L(0x7fffffff)}, "0+4 4+4 8+3"},
        // Not checked against the points: kept as the caller gave it.
        {"more points than there are", {L(20)}, "0+4 4+4 8+3 -5+20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsNTPolygon* polygon = HeldPolygon();
        Late f = FeatureFace(polygon);
        // Appended points lengthen the list but join no ring: the rows that add nothing still end
        // with the three original entries. They are given in interface units.
        for (const clsDPoint& p : {P(1, 1), P(2, 1), P(2, 2), P(1, 2)}) {
            f.call("AppendPoint", {Variant(p.x), Variant(p.y), Variant(0.0)});
        }
        ASSERT_EQ(polygon->GetCount(), 15);
        const std::int32_t transactions = Stack().GetCount();
        // The call is made with copies, and the originals in the case table serve as the reference
        // when the text start is checked afterwards. Reading "13" as a number must not turn the
        // caller's string into one.
        const std::vector<Variant> args = c.args;  // the caller's copies stay the caller's
        f.call("AddRingIndirect", Late::Args(args));
        EXPECT_EQ(TableOf(*polygon), c.table);
        EXPECT_EQ(polygon->GetCount(), 15) << "no point moves";
        EXPECT_EQ(Stack().GetCount(), transactions);
        if (args.size() > 1 && args[1].vt == com::VT_BSTR) {
            EXPECT_TRUE(c.args[1].vt == com::VT_BSTR);
            EXPECT_EQ(com::bstr_to_utf8(args[1].bstrVal), com::bstr_to_utf8(c.args[1].bstrVal))
                << "the caller's text is left as it was";
        }
    }
    // The four points appended make the new ring, in interface units scaled to core units.
    clsNTPolygon* polygon = HeldPolygon();
    Late f = FeatureFace(polygon);
    for (const clsDPoint& p : {P(1, 1), P(2, 1), P(2, 2), P(1, 2)}) {
        f.call("AppendPoint", {Variant(p.x), Variant(p.y), Variant(0.0)});
    }
    f.call("AddRingIndirect", {L(4)});
    // Ring 3 starts at 11, the first appended point, and each coordinate has been multiplied by
    // 1000 on its way in.
    EXPECT_EQ(RingOf(*polygon, 3), (std::vector<std::string>{"1000,1000", "2000,1000", "2000,2000", "1000,2000"}));
}

TEST_F(FeatureRings, AddRingFromPoints) {
    const Ring hole = {P(45000, 0), P(55000, 0), P(50000, 10000)};
    struct Case {
        const char* what;
        // A function and not a ready object, because the second case needs the points of a polygon
        // that is only made inside the loop.
        std::function<IDispatch*(clsNTPolygon*)> points;
        HRESULT answer;
        std::vector<std::string> added;  // the new last ring; none when no ring is added
    };
    const Case cases[] = {
        {"a collection of its own", [&](clsNTPolygon*) { return static_cast<IDispatch*>(NewOwnedMapPoints(hole)); },
         S_OK, Shown(hole)},
        {"the polygon's own points: copied before they are appended",
         [](clsNTPolygon* p) { return static_cast<IDispatch*>(NewMapPointsOfFeature(p)); }, S_OK,
         AllPoints()},
        {"an empty collection", [](clsNTPolygon*) { return static_cast<IDispatch*>(NewOwnedMapPoints({})); }, S_OK,
         {}},
        {"Nothing", [](clsNTPolygon*) { return static_cast<IDispatch*>(nullptr); }, E_FAIL, {}},
        {"a point, not a collection",
         [](clsNTPolygon*) { return static_cast<IDispatch*>(NewMapPoint(P(1, 1))); }, E_FAIL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsNTPolygon* polygon = HeldPolygon();
        // Owns the object for the whole round, since both the early-bound and the late-bound call
        // below use it.
        Variant arg = ObjectArg(c.points(polygon));
        // Through the face itself, to see that a refusal writes no result.
        Ptr<IMapFeature> feature;
        ASSERT_EQ(polygon->GetInterface(IID_IMapFeature, feature.put_void()), S_OK);
        const auto points = Ptr<IMapPoints>::query(arg.pdispVal, IID_IMapPoints);
        std::int32_t result = 77;
        EXPECT_EQ(feature->AddRingFromPoints(points.get(), &result), c.answer);
        // A success writes 0, so the starting 77 can only survive if the call wrote nothing. An
        // empty collection counts as a success, though it adds no ring.
        EXPECT_EQ(result, c.answer == S_OK ? 0 : 77);
        const bool added = !c.added.empty();
        EXPECT_EQ(polygon->GetRingCount(), added ? 4 : 3);
        // Three points of the new hole make 14. The polygon's own 11 points make 22, and they form
        // one ring of 11, not copies of the three rings.
        EXPECT_EQ(polygon->GetCount(), 11 + static_cast<std::int32_t>(c.added.size()));
        if (added) {
            EXPECT_EQ(polygon->GetRing(3).first, 11);
            EXPECT_EQ(RingOf(*polygon, 3), c.added);
        }
        // And late-bound, as a script passes it.
        clsNTPolygon* other = HeldPolygon();
        // The argument was made from the first polygon, not from this one, so the second case does
        // not append a polygon to itself here. A failing call leaves the lambda before its inner
        // check, so the result 0 is asked for only where the call succeeds.
        const HRESULT late = com::failure_of([&] {
            EXPECT_EQ(FeatureFace(other).call("AddRingFromPoints", {arg}).lVal, 0);
        });
        EXPECT_EQ(late, c.answer);
        EXPECT_EQ(other->GetRingCount(), added ? 4 : 3);
    }
}

// A script's ring may lie past the points or count none; the table keeps it, and the members
// after it read no point that is not there. DeleteRing takes out a ring of no points; one
// past the points stays, as the point list refuses to remove what it does not hold.
TEST_F(FeatureRings, ARingOutsideThePointsIsADefect) {
    struct Case {
        std::vector<Variant> args;
        std::string ring;  // the entry added
        bool deleted;
    };
    // A missing start is 11 minus the count, kept in 32 bits: 11 - (-5) = 16, while 11 - INT_MIN
    // is 2147483659, which wraps round to -2147483637. Only the entries with a negative count can
    // be deleted; those with a positive count reach outside the points and stay.
    const Case cases[] = {
        {{L(-5)}, "16+-5", true},
        {{L(INT_MIN)}, "-2147483637+-2147483648", true},
        {{L(5), L(100)}, "100+5", false},
        {{L(5), L(-3)}, "-3+5", false},
        {{L(INT_MAX)}, "-2147483636+2147483647", false},
        {{L(3), L(INT_MAX - 1)}, "2147483646+3", false},
        {{L(INT_MAX), L(9)}, "9+2147483647", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ring);
        clsNTPolygon* polygon = HeldPolygon();
        Late f = FeatureFace(polygon);
        f.call("AddRingIndirect", Late::Args(c.args));
        EXPECT_EQ(TableOf(*polygon), "0+4 4+4 8+3 " + c.ring);
        EXPECT_EQ(f.get("IsClean").boolVal, com::VARIANT_FALSE);
        // The point lies in the exterior and in neither good hole, so the answer 0 shows that the
        // defective ring does not claim it.
        EXPECT_EQ(f.call("RingIDContaining", {PointArg(P(50000, 30000))}).lVal, 0);
        // From here to DeleteRing the results are not compared. What is asked is that each call
        // returns without failing, even for vertices outside the list.
        for (std::int32_t vertex : {0, 10, 12, INT_MAX, INT_MIN}) f.call("RingIDOfPoint", {L(vertex)});
        f.call("RingBounds", {L(3)});
        f.call("Area");
        f.call("Centroid");
        f.call("DeleteRing", {L(3)});
        EXPECT_EQ(TableOf(*polygon), c.deleted ? "0+4 4+4 8+3" : "0+4 4+4 8+3 " + c.ring);
        // Whether or not the entry went, all 11 points must remain, as none of them belonged to
        // it.
        EXPECT_EQ(Vertices(*polygon, 0, polygon->GetCount()), AllPoints());
    }
}

// ---- Deleting a ring ----

TEST_F(FeatureRings, DeleteRingRemovesTheRingAndItsPoints) {
    struct Case {
        std::int32_t index;
        std::string table;
        // The tables left by deleting ring 0 and ring 1 are equal, "0+4 4+3", so only the points
        // of ring 0 tell which of the two was removed.
        std::vector<std::string> ring0;
    };
    // The rings after the deleted one move down by its point count: without points 4 to 7, the
    // triangle's start falls from 8 to 4.
    const Case cases[] = {
        {1, "0+4 4+3", Shown(kExterior)},
        {2, "0+4 4+4", Shown(kExterior)},
        // The exterior goes too: the first hole becomes ring 0.
        {0, "0+4 4+3", Shown(kSquareHole)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        clsNTPolygon* polygon = HeldPolygon();
        OperationLog log(current.doc);
        FeatureFace(polygon).call("DeleteRing", {L(c.index)});
        EXPECT_EQ(TableOf(*polygon), c.table);
        EXPECT_EQ(RingOf(*polygon, 0), c.ring0);
        // One pair of events covers the whole deletion, the table entry and the points together.
        EXPECT_EQ(log.events, (std::vector<std::string>{"begin 225", "end 225"}));
        // One step under the outer label, holding the copy.
        const clsUndoTransaction* step = Stack().GetNewest();
        ASSERT_NE(step, nullptr);
        // The label is the same for each index, so deleting the exterior is also called deleting a
        // hole.
        EXPECT_EQ(step->GetLabel(), 10420);
        EXPECT_EQ(Stack().GetText(), "Delete Polygon Hole");
        ASSERT_EQ(step->GetCount(), 1);
        EXPECT_NE(dynamic_cast<clsFeatureChangeUndo*>(step->GetAt(0)), nullptr);
        EXPECT_FALSE(Stack().IsTransactionOpen());
    }
}

TEST_F(FeatureRings, UndoingDeleteRingRestoresThePolygonInOneStep) {
    clsNTPolygon* polygon = HeldPolygon();
    Late f = FeatureFace(polygon);
    const std::int32_t before = Stack().GetCount();
    f.call("DeleteRing", {L(1)});
    ASSERT_EQ(Stack().GetCount(), before + 1) << "the inner transaction joined the outer one";
    // A single undo has to bring back both the points and the table. The square hole returns as
    // ring 1, not at the end, and the triangle's start goes back from 4 to 8.
    UndoByScript();
    EXPECT_EQ(Stack().GetCount(), before);
    EXPECT_EQ(TableOf(*polygon), "0+4 4+4 8+3");
    EXPECT_EQ(RingOf(*polygon, 1), Shown(kSquareHole));
    EXPECT_EQ(RingOf(*polygon, 2), Shown(kTriangleHole));
}

TEST_F(FeatureRings, ALockedPolygonKeepsItsRings) {
    clsNTPolygon* polygon = HeldPolygon();
    Lock(polygon);
    OperationLog log(current.doc);
    const std::int32_t before = Stack().GetCount();
    // S_OK means that the script sees no error: on a locked polygon the call does nothing, and
    // only the unchanged table shows it.
    EXPECT_EQ(Fails(FeatureFace(polygon), "DeleteRing", {L(1)}), S_OK);
    EXPECT_EQ(TableOf(*polygon), "0+4 4+4 8+3");
    EXPECT_EQ(Stack().GetCount(), before);
    EXPECT_TRUE(log.events.empty());
}

// ---- Cleanness against GEOS ----

// GEOS's validity of the polygon of the rings; a ring GEOS cannot make (fewer than three
// points) makes it invalid.
bool GeosValid(const std::vector<Ring>& rings) {
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<GEOSGeometry*> made;
    bool all = true;
    for (const Ring& ring : rings) {
        // GEOS wants a closed ring, its last point equal to its first, while the engine's rings
        // leave that out; hence one more place than there are points.
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size() + 1), 2);
        // Running to size inclusive with the index modulo size writes the first point again at the
        // end: for four points, i = 4 takes point 0. The empty test keeps the modulo from dividing
        // by zero.
        for (std::size_t i = 0; i <= ring.size() && !ring.empty(); ++i) {
            GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), ring[i % ring.size()].x, ring[i % ring.size()].y);
        }
        GEOSGeometry* r = ring.size() < 3 ? nullptr : GEOSGeom_createLinearRing_r(h, seq);
        if (!r) {
            // GEOSGeom_createLinearRing_r takes the sequence over, so it is destroyed here only
            // when the ring was too short to be passed on.
            if (ring.size() < 3) GEOSCoordSeq_destroy_r(h, seq);
            all = false;
            break;
        }
        made.push_back(r);
    }
    bool valid = false;
    if (all && !made.empty()) {
        // The polygon takes over its shell and holes, so destroying it frees them all. They must
        // not be destroyed one by one as in the other branch, where no polygon was made.
        GEOSGeometry* polygon = GEOSGeom_createPolygon_r(h, made[0], made.data() + 1,
                                                         static_cast<unsigned>(made.size() - 1));
        // GEOS answers 1 for valid, 0 for invalid and 2 for an error, so anything but 1 counts as
        // not valid.
        valid = GEOSisValid_r(h, polygon) == 1;
        GEOSGeom_destroy_r(h, polygon);
    } else {
        for (GEOSGeometry* r : made) GEOSGeom_destroy_r(h, r);
    }
    // The context goes last, since destroying the geometries above still needs it.
    GEOS_finish_r(h);
    return valid;
}

// The given point is the lower left corner, and the ring runs counter-clockwise from there.
Ring Square(double x, double y, double side) {
    return {P(x, y), P(x + side, y), P(x + side, y + side), P(x, y + side)};
}

TEST_F(FeatureRings, IsCleanAgreesWithGeosValidityButWhereNamed) {
    const Ring outer = Square(0, 0, 100000);
    struct Case {
        const char* what;
        std::vector<Ring> rings;
        // The engine's answer, not GEOS's.
        bool clean;
        // Why GEOS judges otherwise; null when it agrees.
        const char* differs;
    };
    // Ring order matters. The square from 10000 to 70000 with a later one from 30000 to 35000 is
    // not clean, because the later one's vertices lie inside the earlier. Swapped, the later
    // square's corners all lie outside the small one and nothing is found. In the plus, the
    // outlines cross at (40000, 40000) and three more places, but none of these is a vertex of
    // either hole.
    const Case cases[] = {
        {"a square", {outer}, true, nullptr},
        {"a hole touching nothing inside the exterior", {outer, Square(20000, 20000, 10000)}, true, nullptr},
        {"two separate holes", {outer, Square(10000, 10000, 10000), Square(50000, 50000, 20000)}, true, nullptr},
        {"a hole of two points", {outer, {P(20000, 20000), P(30000, 30000)}}, false, nullptr},
        {"an exterior of two points", {{P(0, 0), P(10000, 0)}}, false, nullptr},
        {"a crossing exterior (bow tie)", {{P(0, 0), P(10000, 10000), P(10000, 0), P(0, 10000)}}, false, nullptr},
        {"a crossing hole",
         {outer, {P(20000, 20000), P(40000, 40000), P(40000, 20000), P(20000, 40000)}},
         false,
         nullptr},
        {"a hole outside the exterior", {outer, Square(200000, 0, 10000)}, false, nullptr},
        {"a hole half outside", {outer, Square(90000, 40000, 20000)}, false, nullptr},
        {"a later hole with a vertex inside an earlier one",
         {outer, Square(10000, 10000, 30000), Square(30000, 30000, 30000)},
         false,
         nullptr},
        {"a small hole inside a later, larger one",
         {outer, Square(30000, 30000, 5000), Square(10000, 10000, 60000)},
         true,
         "holes are compared one way: a later hole's vertices inside an earlier hole"},
        {"a large hole holding a later, smaller one",
         {outer, Square(10000, 10000, 60000), Square(30000, 30000, 5000)},
         false,
         nullptr},
        {"two holes crossing as a plus, no vertex inside the other",
         {outer,
          {P(40000, 10000), P(60000, 10000), P(60000, 90000), P(40000, 90000)},
          {P(10000, 40000), P(90000, 40000), P(90000, 60000), P(10000, 60000)}},
         true,
         "holes are compared by their vertices, not by crossing edges"},
        {"a hole whose vertices lie inside a U but whose edge crosses its notch",
         {{P(0, 0), P(100000, 0), P(100000, 100000), P(60000, 100000), P(60000, 20000), P(40000, 20000),
           P(40000, 100000), P(0, 100000)},
          {P(10000, 50000), P(90000, 50000), P(90000, 60000), P(10000, 60000)}},
         true,
         "a hole is tested against the exterior by its vertices, not its edges"},
        {"a hole the same as the exterior",
         {outer, outer},
         true,
         "a vertex on a vertex of the exterior counts as inside, and the rings' edges are not compared"},
        {"two holes touching at a corner", {outer, Square(10000, 10000, 20000), Square(30000, 30000, 20000)}, true,
         nullptr},
        {"a hole with a vertex on another hole's edge",
         {outer, Square(10000, 10000, 20000), {P(30000, 20000), P(50000, 10000), P(50000, 30000)}},
         true,
         nullptr},
        {"a hole touching the exterior's edge at a vertex",
         {outer, {P(0, 50000), P(20000, 40000), P(20000, 60000)}},
         false,
         "the plain crossing test puts that vertex outside the exterior"},
        {"a hole along the exterior's edge", {outer, {P(0, 20000), P(20000, 20000), P(20000, 40000), P(0, 40000)}},
         false, nullptr},
        {"an exterior touching itself at a vertex",
         {{P(0, 0), P(100000, 0), P(50000, 50000), P(100000, 100000), P(0, 100000), P(50000, 50000)}},
         false,
         nullptr},
        {"an exterior with a vertex repeated",
         {{P(0, 0), P(100000, 0), P(100000, 0), P(100000, 100000), P(0, 100000)}},
         false,
         "the edge of no length counts as the ring crossing itself"},
        {"an exterior of three points in a line",
         {{P(0, 0), P(10000, 0), P(20000, 0)}},
         true,
         "a ring of no area is not looked for"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Late f = FeatureFace(Held(NewPolygon(c.rings)));
        EXPECT_EQ(f.get("IsClean").boolVal, c.clean ? com::VARIANT_TRUE : com::VARIANT_FALSE);
        // Where a reason is given GEOS must say the opposite, so the case also fails if the two
        // come to agree and the reason no longer holds.
        EXPECT_EQ(GeosValid(c.rings), c.differs ? !c.clean : c.clean);
    }
    // No rings: nothing to find.
    EXPECT_EQ(FeatureFace(Held(new clsNTPolygon(0))).get("IsClean").boolVal, com::VARIANT_TRUE);
}

}  // namespace
}  // namespace oaftr_rings_test
