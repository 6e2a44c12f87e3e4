// MapNTPolygonRing as a script drives it: a ring of its own filled point by point, a ring
// handed out over a polygon that reads and writes the polygon's vertices, the ring letting go
// of a polygon that is replaced, removed or destroyed, and a ring made by its program name
// in a client module and added to a polygon with AddRing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OARING.h"
#include "core/automation/tests/feature_testing.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "platform/com/late.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/sys/library.h"

// Declared by hand to register the engine's classes, so that the client module can look one up by
// its program name.
extern "C" platform::com::HRESULT DllRegisterServer();

namespace oaring_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// Core units are a thousand to the interface unit, so Core(12000, 10000) is what a script calls
// 12, 10. The third argument is left unassigned.
clsDPoint Core(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION); }

// A point argument in core units, as a script holds one.
Variant PointArg(const clsDPoint& p) { return Variant::adopt(static_cast<IDispatch*>(NewMapPoint(p))); }
Variant L(std::int32_t v) { return Variant(v); }

// The core point behind a point result; (-1, -1) for no point at all.
clsDPoint CoreOf(const Variant& v) {
    clsDPoint p(-1.0, -1.0, UNASSIGNED_DOUBLE, 0);
    // A variant of another type is passed on as null, since pdispVal has no meaning there.
    const auto point = Ptr<IMapPoint>::query(v.vt == com::VT_DISPATCH ? v.pdispVal : nullptr, IID_IMapPoint);
    MapPointToPoint(point.get(), &p);
    return p;
}
using featuretest::RingOf;
using featuretest::Shown;
using featuretest::Vertices;
std::string Shown(const Variant& v) { return Shown(CoreOf(v)); }

// Corner first, then width and height, not the opposite corner. Both go through Shown so that they
// are formatted like points.
std::string RectText(const Rectangle& r) {
    return Shown(Core(r.MinX(), r.MinY())) + " " + Shown(Core(r.Width(), r.Height()));
}
// Points(index) = point, as a script assigns it.
void PutPoint(const Late& ring, std::int32_t index, const Variant& point) {
    // The index travels apart from the value, as an indexed property put requires.
    const Variant at[] = {Variant(index)};
    ring.put("Points", point, at);
}

// The points of a MapPoints result, as "x,y" in core units.
std::vector<std::string> PointsIn(const Variant& v) {
    std::vector<std::string> out;
    const auto points = Ptr<IMapPoints>::query(v.vt == com::VT_DISPATCH ? v.pdispVal : nullptr, IID_IMapPoints);
    clsPointListHolder* holder = nullptr;
    if (!GetPointListOfMapPoints(points.get(), &holder) || !holder) return out;
    for (std::int32_t i = 0; i < holder->GetList()->GetCount(); ++i) {
        clsDPoint p;
        holder->GetList()->GetPoint(i, &p);
        out.push_back(Shown(p));
    }
    return out;
}

// Takes over the reference of a newly made ring, so the caller must not release it.
Late LateRing(IMapNTPolygonRing* ring) { return Late(Ptr<IDispatch>::adopt(ring)); }
// A new ring of its own through the engine's class table, as a client creates one.
Late NewOwnRing() {
    // Asks the module for its class factory directly, so no registration is needed, unlike the
    // program name test further down. The factory is tested before use because an EXPECT failure
    // does not stop the function.
    Ptr<com::IClassFactory> factory;
    EXPECT_EQ(GetCoreModuleState().get_class_object(CLSID_MapNTPolygonRing, com::IID_IClassFactory,
                                                    factory.put_void()),
              S_OK);
    Ptr<IDispatch> made;
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, com::IID_IDispatch, made.put_void()), S_OK);
    }
    return Late(made);
}
// An object argument holding its own reference.
Variant ObjectArg(const Late& object) {
    // The variant releases what it adopts, so a reference is added first and the Late keeps its
    // own. A null object passes through as a null argument.
    if (object.object()) object.object()->AddRef();
    return Variant::adopt(object.object());
}
std::int32_t LongOf(const Late& object, const char* name) { return object.get(name).lVal; }

Late FaceOf(clsDrawnObject* object) {
    void* out = nullptr;
    EXPECT_EQ(object->GetInterface(com::IID_IDispatch, &out), S_OK);
    return Late(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(out)));
}

// An exterior ring of five points and a hole of four.
clsNTPolygon* NewPolygon() {
    // Vertices 0 to 4 are the exterior and 5 to 8 the hole; each range is the first vertex and the
    // count. The caller deletes the polygon unless a document has taken it.
    const clsDPoint points[] = {Core(0, 0),         Core(40000, 0),     Core(40000, 40000), Core(20000, 50000),
                                Core(0, 40000),     Core(10000, 10000), Core(20000, 10000), Core(20000, 20000),
                                Core(10000, 20000)};
    const clsRingRange rings[] = {{0, 5}, {5, 4}};
    return new clsNTPolygon(0, rings, 2, 9, points);
}

// ---- A ring of its own ----

TEST(MapNTPolygonRing, ARingOfItsOwnIsFilledPointByPoint) {
    // Coordinates are rounded to whole thousands as they are stored: 5400 becomes 5000 and 8600
    // becomes 9000.
    Late ring = NewOwnRing();
    EXPECT_EQ(LongOf(ring, "Count"), 0);
    EXPECT_EQ(LongOf(ring, "StartIndex"), 0);
    // Stored at a millimetre's precision.
    for (const clsDPoint& p : {Core(1000, 2000), Core(5400, 2000), Core(5000, 8600)}) ring.call("Append", {PointArg(p)});
    EXPECT_EQ(LongOf(ring, "Count"), 3);
    EXPECT_EQ(LongOf(ring, "StartIndex"), 0);
    EXPECT_EQ(Shown(ring.get("Points", {L(1)})), "5000,2000");
    // Outside the list: the empty point, and a put there appends.
    EXPECT_EQ(Shown(ring.get("Points", {L(5)})), "0,0");
    EXPECT_EQ(Shown(ring.get("Points", {L(-1)})), "0,0");
    // Index 5 with three points appends at index 3 and leaves no gap, whereas the put at 0
    // replaces the first point.
    PutPoint(ring, 5, PointArg(Core(7000, 7000)));
    EXPECT_EQ(LongOf(ring, "Count"), 4);
    PutPoint(ring, 0, PointArg(Core(2000, 2000)));
    EXPECT_EQ(PointsIn(ring.get("PointsList")),
              (std::vector<std::string>{"2000,2000", "5000,2000", "5000,9000", "7000,7000"}));
    Rectangle bounds;
    ASSERT_TRUE(EngineRectangleOf(ring.get("Bounds").punkVal, &bounds));
    EXPECT_EQ(RectText(bounds), RectText(Rectangle(2000, 2000, 5000, 7000)));
    // A missing or foreign point is the empty point.
    ring.call("Append", {Variant::adopt(static_cast<IDispatch*>(nullptr))});
    ring.call("Append", {Variant::adopt(static_cast<IDispatch*>(NewMapRectangle(Rectangle(5, 5, 5, 5))))});
    EXPECT_EQ(Shown(ring.get("Points", {L(4)})), "0,0");
    EXPECT_EQ(Shown(ring.get("Points", {L(5)})), "0,0");
    // Both bad arguments were appended as points rather than dropped: four points became six.
    EXPECT_EQ(LongOf(ring, "Count"), 6);
}

TEST(MapNTPolygonRing, PointsHandedOutAreCopies) {
    auto* polygon = NewPolygon();
    Late ref = LateRing(NewMapNTPolygonRing(polygon, 1));
    Late own = NewOwnRing();
    own.call("Append", {PointArg(Core(1000, 1000))});
    // For both kinds of ring, one list is fetched and edited, by moving its first point and by
    // appending, and then a fresh list must equal the one taken before. An edit that reached the
    // ring would show there.
    for (Late* ring : {&own, &ref}) {
        const std::vector<std::string> before = PointsIn(ring->get("PointsList"));
        Late list(ring->get("PointsList"));
        Late(list.call("Item", {L(0)})).put("X", Variant(99.0));
        list.call("AppendPoint", {Variant(1.0), Variant(1.0), Variant(1.0)});
        EXPECT_EQ(PointsIn(ring->get("PointsList")), before);
    }
    // A free point of the ring of its own is a copy too.
    Late(own.get("Points", {L(0)})).put("X", Variant(99.0));
    EXPECT_EQ(Shown(own.get("Points", {L(0)})), "1000,1000");
    EXPECT_EQ(RingOf(*polygon, 1),
              (std::vector<std::string>{"10000,10000", "20000,10000", "20000,20000", "10000,20000"}));
    // Assigning an empty Late releases the ring while the polygon is still alive.
    ref = Late();
    delete polygon;
}

// ---- A ring of a polygon ----

// The vertices each point move told of, as "first+count".
std::vector<std::string> MovesHeard(const NotificationLog& log) {
    // Other notifications in the log are passed over, so a test states just the vertex moves:
    // "5+1" is one vertex starting at 5.
    std::vector<std::string> out;
    for (const auto& h : log.heard) {
        if (h.code != NOTIFY_POINT_MOVED) continue;
        out.push_back(std::to_string(h.record.first) + "+" + std::to_string(h.record.count));
    }
    return out;
}

TEST(MapNTPolygonRing, ARingOfAPolygonReadsAndWritesItsVertices) {
    auto* polygon = NewPolygon();
    {
        Late hole = LateRing(NewMapNTPolygonRing(polygon, 1));
        // StartIndex is where the ring begins in the polygon's single vertex list, so ring index 1
        // means vertex 6. The same sum makes index -1 vertex 4, where a ring of its own would
        // answer the empty point.
        EXPECT_EQ(LongOf(hole, "StartIndex"), 5);
        EXPECT_EQ(LongOf(hole, "Count"), 4);
        Rectangle bounds;
        ASSERT_TRUE(EngineRectangleOf(hole.get("Bounds").punkVal, &bounds));
        EXPECT_EQ(RectText(bounds), RectText(Rectangle(10000, 10000, 10000, 10000)));
        EXPECT_EQ(PointsIn(hole.get("PointsList")), RingOf(*polygon, 1));

        // Points(0) is vertex 5, bound to the polygon: moving it moves the vertex, and the
        // polygon tells its views.
        NotificationLog log(polygon);
        // Unlike a point from a ring of its own, this one writes through. X is in interface units,
        // so 12 moves the vertex to 12000.
        const Variant vertex = hole.get("Points", {L(0)});
        EXPECT_EQ(Shown(vertex), "10000,10000");
        Late(vertex).put("X", Variant(12.0));
        EXPECT_EQ(Vertices(*polygon, 5, 1), (std::vector<std::string>{"12000,10000"}));
        // A put through the ring moves vertex StartIndex + Index, the ring table unchanged.
        PutPoint(hole, 1, PointArg(Core(21000, 11000)));
        EXPECT_EQ(MovesHeard(log), (std::vector<std::string>{"5+1", "6+1"}));
        EXPECT_EQ(RingOf(*polygon, 1),
                  (std::vector<std::string>{"12000,10000", "21000,11000", "20000,20000", "10000,20000"}));
        EXPECT_EQ(polygon->GetCount(), 9);
        // The index is handed on to the polygon: Points(-1) of the hole is the exterior's last.
        EXPECT_EQ(Shown(hole.get("Points", {L(-1)})), "0,40000");
    }
    // The block above has ended, so the ring, its point and the log are gone before the polygon
    // is.
    delete polygon;
}

// The expected table lists both rings as first and count after the append. Appending to the
// exterior inserts at 0 + 5 = 5 and shifts the hole to start at 6; appending to the hole inserts
// at 5 + 4 = 9.
TEST(MapNTPolygonRing, AppendGrowsItsRingInsideThePolygon) {
    struct Case {
        std::int32_t ring;
        std::vector<clsRingRange> table;
        std::int32_t at;  // where the new point lands
    };
    const Case cases[] = {
        {0, {{0, 6}, {6, 4}}, 5},   // the exterior grows, the hole moves up by one
        {1, {{0, 5}, {5, 5}}, 9},   // the last ring grows at the end of the list
        {2, {{0, 5}, {5, 4}}, -1},  // no such ring: nothing is inserted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ring);
        auto* polygon = NewPolygon();
        {
            Late ring = LateRing(NewMapNTPolygonRing(polygon, c.ring));
            // A second ring over the hole, made before the append, shows that StartIndex follows
            // the polygon: once the exterior has grown it answers 6, not 5.
            Late hole = LateRing(NewMapNTPolygonRing(polygon, 1));
            ring.call("Append", {PointArg(Core(30000, 30000))});
            EXPECT_EQ(polygon->GetCount(), c.at < 0 ? 9 : 10);
            ASSERT_EQ(polygon->GetRingCount(), 2);
            for (std::int32_t r = 0; r < 2; ++r) {
                EXPECT_EQ(polygon->GetRing(r).first, c.table[r].first);
                EXPECT_EQ(polygon->GetRing(r).count, c.table[r].count);
            }
            EXPECT_EQ(LongOf(hole, "StartIndex"), c.table[1].first);
            if (c.at >= 0) {
                EXPECT_EQ(Vertices(*polygon, c.at, 1), (std::vector<std::string>{"30000,30000"}));
            }
        }
        delete polygon;
    }
}

// ---- Letting go of the polygon ----

// Every member of a detached ring answers S_OK, writes nothing and changes nothing.
void ExpectDetached(IMapNTPolygonRing* ring, const clsNTPolygon* polygonOrNull) {
    // Without a polygon to compare, as after its deletion, just the results and out arguments are
    // checked.
    const std::vector<std::string> before = polygonOrNull ? Vertices(*polygonOrNull, 0, polygonOrNull->GetCount())
                                                          : std::vector<std::string>{};
    // Made-up addresses, kept in raw pointers because a Ptr would try to release them. They must
    // come back unchanged, which shows that no member wrote a result.
    auto* const sentinelRect = reinterpret_cast<IMapRectangle*>(0x10);
    auto* const sentinelPoint = reinterpret_cast<IMapPoint*>(0x20);
    auto* const sentinelPoints = reinterpret_cast<IMapPoints*>(0x30);
    IMapRectangle* rect = sentinelRect;
    IMapPoint* point = sentinelPoint;
    IMapPoints* points = sentinelPoints;
    std::int32_t start = 77, count = 77;
    // Far outside the polygon, so a vertex or an appended point written by mistake would show in
    // the comparison.
    const Ptr<IMapPoint> moved = Ptr<IMapPoint>::adopt(NewMapPoint(Core(90000, 90000)));
    EXPECT_EQ(ring->get_Bounds(&rect), S_OK);
    EXPECT_EQ(ring->get_StartIndex(&start), S_OK);
    EXPECT_EQ(ring->get_Count(&count), S_OK);
    EXPECT_EQ(ring->get_Points(0, &point), S_OK);
    EXPECT_EQ(ring->put_Points(0, moved.get()), S_OK);
    EXPECT_EQ(ring->get_PointsList(&points), S_OK);
    EXPECT_EQ(ring->Append(moved.get()), S_OK);
    EXPECT_EQ(rect, sentinelRect);
    EXPECT_EQ(point, sentinelPoint);
    EXPECT_EQ(points, sentinelPoints);
    EXPECT_EQ(start, 77);
    EXPECT_EQ(count, 77);
    if (polygonOrNull) {
        EXPECT_EQ(Vertices(*polygonOrNull, 0, polygonOrNull->GetCount()), before);
    }
}

class RingOfAHeldPolygon : public ::testing::Test {
protected:
    // Hands back a polygon that the document's world now holds, so tests on this fixture do not
    // delete it.
    clsNTPolygon* Held() {
        clsNTPolygon* polygon = NewPolygon();
        EXPECT_EQ(AddToDoc(current.doc, current.world, polygon), 0);
        return polygon;
    }
    CurrentDoc current;
};

// Each change must leave the polygon readable, as ExpectDetached goes over its vertices
// afterwards.
TEST_F(RingOfAHeldPolygon, ItLetsGoWhenThePolygonIsReplacedOrRemoved) {
    struct Case {
        const char* what;
        std::function<void(clsNTPolygon*)> change;
    };
    const Case cases[] = {
        {"made into a polyline",
         [](clsNTPolygon* p) {
             Late face = FaceOf(p);
             face.call("Mutate", {L(CLASSID_POLYLINE)});
             face.call("EndChange");  // the replacement goes into the world
         }},
        {"moved to another area", [](clsNTPolygon* p) { p->NotifyReassigned(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsNTPolygon* polygon = Held();
        const Ptr<IMapNTPolygonRing> ring = Ptr<IMapNTPolygonRing>::adopt(NewMapNTPolygonRing(polygon, 0));
        // Counted with the ring already attached. Fewer is asked rather than one fewer, so it does
        // not matter if the change also drops other listeners.
        const std::int32_t listeners = polygon->GetNotifier().GetHandlerCount();
        c.change(polygon);
        EXPECT_LT(polygon->GetNotifier().GetHandlerCount(), listeners) << "the ring stopped listening";
        ExpectDetached(ring.get(), polygon);
    }
}

TEST(MapNTPolygonRing, ItLetsGoOfAPolygonDestroyedWithoutANotice) {
    auto* polygon = NewPolygon();
    const Ptr<IMapNTPolygonRing> ring = Ptr<IMapNTPolygonRing>::adopt(NewMapNTPolygonRing(polygon, 1));
    Late late(Ptr<IDispatch>::query(ring.get(), com::IID_IDispatch));
    delete polygon;
    ExpectDetached(ring.get(), nullptr);
    EXPECT_EQ(late.get("Count").vt, com::VT_I4);
    // The typed get_Count leaves its argument untouched, yet a script sees a number, 0, in place
    // of an unset value.
    EXPECT_EQ(LongOf(late, "Count"), 0) << "late-bound, a result never written reads as none";
    // The last release does not reach the polygon (the sanitizer build checks).
}

TEST(MapNTPolygonRing, EveryOtherNotificationLeavesItAttached) {
    auto* polygon = NewPolygon();
    auto* other = NewPolygon();
    {
        Late ring = LateRing(NewMapNTPolygonRing(polygon, 0));
        // The polygon appears here as the replacement, not as the object replaced, so the ring
        // over it has nothing to let go of.
        clsObjectReplacement replacedOther{other, polygon};
        polygon->Notify(NOTIFY_WRAPPER_REATTACH, &replacedOther);  // another object replaced
        polygon->Notify(NOTIFY_REMOVED, other);                    // another object removed
        polygon->Notify(NOTIFY_REMOVING, polygon);
        polygon->Notify(NOTIFY_REMOVED, nullptr);
        FaceOf(polygon).call("Touch");
        // Late-bound, a detached ring would answer 0, so the 5 proves it is still attached.
        EXPECT_EQ(LongOf(ring, "Count"), 5);
    }
    delete other;
    delete polygon;
}

// ---- Identity ----

TEST(MapNTPolygonRing, BothRingsAnswerTheClassIdentifierWithThemselvesUncounted) {
    auto* polygon = NewPolygon();
    const Ptr<IMapNTPolygonRing> ref = Ptr<IMapNTPolygonRing>::adopt(NewMapNTPolygonRing(polygon, 0));
    Late own = NewOwnRing();
    const auto ownRing = Ptr<IMapNTPolygonRing>::query(own.object(), IID_IMapNTPolygonRing);
    for (IMapNTPolygonRing* ring : {ref.get(), ownRing.get()}) {
        void* self = nullptr;
        // AddRef followed by Release leaves the count as it was and returns it, which is how the
        // count is read before and after the query.
        ring->AddRef();
        const ULONG count = ring->Release();
        // The pointer from this query carries no reference, so self must be neither released nor
        // adopted.
        ASSERT_EQ(ring->QueryInterface(CLSID_MapNTPolygonRing, &self), S_OK);
        EXPECT_NE(self, nullptr);
        ring->AddRef();
        EXPECT_EQ(ring->Release(), count) << "no reference added";
        const auto errors = Ptr<com::ISupportErrorInfo>::query(ring, com::IID_ISupportErrorInfo);
        ASSERT_TRUE(errors);
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IMapNTPolygonRing), S_OK);
    }
    // No polygon, no ring: the maker returns null rather than a detached object.
    EXPECT_EQ(NewMapNTPolygonRing(nullptr, 0), nullptr);
    delete polygon;
}

// ---- AddRing ----

class AddRingTest : public RingOfAHeldPolygon {};

TEST_F(AddRingTest, ARingMadeByItsProgramNameInAClientModuleIsAdded) {
    // Registration comes first, since the client module makes its ring from the program name.
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // Declared in the outer scope because the function pointer is valid while the library stays
    // loaded.
    platform::sys::NativeLibrary module;
    ASSERT_TRUE(module.open(RING_CLIENT_MODULE)) << module.error();
    using Drive = int (*)(const char*, IDispatch*, const double*, int, char*, int);
    // The cast is unchecked, so Drive has to match the module's function exactly: name, polygon,
    // coordinates, point count, text buffer, buffer size.
    auto drive = reinterpret_cast<Drive>(module.symbol("module_add_ring"));
    ASSERT_NE(drive, nullptr) << module.error();
    for (const char* name : {"MapNTPolygonRing.MapNTPolygonRing", "MapNTPolygonRing.MapNTPolygonRing.1"}) {
        SCOPED_TRACE(name);
        clsNTPolygon* polygon = Held();
        Late face = FaceOf(polygon);
        const double xy[] = {31, 31, 35, 31, 33, 35};  // interface units
        char text[64] = {};
        ASSERT_EQ(drive(name, face.object(), xy, 3, text, sizeof text), 0);
        EXPECT_STREQ(text, "0 0 3") << "Count when made, StartIndex, Count when filled";
        // Each name gets a new polygon, so there are 3 rings both times: the two it had plus one
        // starting at vertex 9, after its own nine.
        ASSERT_EQ(polygon->GetRingCount(), 3);
        EXPECT_EQ(polygon->GetRing(2).first, 9);
        EXPECT_EQ(RingOf(*polygon, 2), (std::vector<std::string>{"31000,31000", "35000,31000", "33000,35000"}));
        EXPECT_EQ(RingOf(*polygon, 0).size(), 5u);
    }
    CLSID clsid{};
    ASSERT_EQ(com::CLSIDFromProgID(u"MapNTPolygonRing.MapNTPolygonRing", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MapNTPolygonRing);
}

TEST_F(AddRingTest, ArgumentsAndReceivers) {
    struct Case {
        const char* what;
        // Built from the polygon at the time of the call, because one row passes a ring of the
        // very polygon it is added to.
        std::function<Variant(clsNTPolygon*)> ring;
        bool onLine;
        HRESULT answer;
        std::vector<std::string> added;  // the new last ring; none when nothing is added
    };
    const auto own = [](std::vector<clsDPoint> points) {
        Late ring = NewOwnRing();
        for (const clsDPoint& p : points) ring.call("Append", {PointArg(p)});
        // The local Late ends here, so the argument needs the reference that ObjectArg adds.
        return ObjectArg(ring);
    };
    const Case cases[] = {
        {"a ring of its own", [&](clsNTPolygon*) { return own({Core(1000, 1000), Core(2000, 1000), Core(2000, 2000)}); },
         false, S_OK, {"1000,1000", "2000,1000", "2000,2000"}},
        {"an empty ring: a ring of no points", [&](clsNTPolygon*) { return own({}); }, false, S_OK, {}},
        {"the polygon's own hole, copied",
         [](clsNTPolygon* p) { return Variant::adopt(static_cast<IDispatch*>(NewMapNTPolygonRing(p, 1))); }, false,
         S_OK, {"10000,10000", "20000,10000", "20000,20000", "10000,20000"}},
        {"no ring", [](clsNTPolygon*) { return Variant::adopt(static_cast<IDispatch*>(nullptr)); }, false, E_FAIL, {}},
        {"a point, not a ring", [](clsNTPolygon*) { return PointArg(Core(1, 1)); }, false, E_FAIL, {}},
        {"on a polyline", [&](clsNTPolygon*) { return own({Core(1000, 1000)}); }, true, com::E_NOTIMPL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsNTPolygon* polygon = Held();
        clsDrawnObject* receiver = polygon;
        if (c.onLine) {
            // The polyline becomes the receiver, but the polygon is still checked: it must keep
            // its two rings.
            receiver = NewLine({Core(0, 0), Core(1000, 0)});
            ASSERT_EQ(AddToDoc(current.doc, current.world, receiver), 0);
        }
        const std::int32_t points = receiver->GetCount();
        // Yields S_OK when the call does not throw, so successes and failures go through one
        // comparison.
        const HRESULT hr = com::failure_of([&] { FaceOf(receiver).call("AddRing", {c.ring(polygon)}); });
        EXPECT_EQ(hr, c.answer);
        const bool adds = c.answer == S_OK;
        EXPECT_EQ(polygon->GetRingCount(), adds ? 3 : 2);
        // An empty ring still counts as a ring: the polygon goes to 3 rings with 9 vertices.
        // Copying the hole gives 13.
        EXPECT_EQ(receiver->GetCount(), points + static_cast<std::int32_t>(c.added.size()));
        if (adds) {
            EXPECT_EQ(polygon->GetRing(2).first, 9);
            EXPECT_EQ(RingOf(*polygon, 2), c.added);
        }
    }
}

}  // namespace
}  // namespace oaring_test
