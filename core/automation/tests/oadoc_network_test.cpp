// The network members of MapDocument, late-bound: traversals started at a point and near the
// newest tap with their fixed modes, the route and polygon members' answers and statuses,
// the solver and traversal makers, the polygon split by taps, the line ends found at a point,
// the host array handles of the polygon conversion, and structuring through the face against
// the core on the same lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OASOLVER.h"
#include "core/automation/OATRAVERSE.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "platform/com/late.h"
#include "platform/com/safearray.h"

namespace oadocnetworktest {
namespace {

namespace com = platform::com;
using com::Late;
using com::Variant;

Variant V(double value) { return Variant(value); }
Variant L(std::int32_t value) { return Variant(value); }
// CreateTraverse is passed its trace rules as a short, which is what this helper is for.
Variant S(std::int16_t value) { return Variant(value); }
// Object arguments as a script passes them, each holding a reference of its own.
Variant U(IUnknown* object) {
    // The variant adopts a reference and releases it when it is destroyed. Adding one first leaves
    // the caller's own reference untouched.
    if (object) object->AddRef();
    return Variant::adopt(object);
}
// The same for an object passed as a dispatch pointer, as the tests do for collections, so that
// the variant carries that type and not a plain unknown.
Variant Dispatch(com::IDispatch* object) {
    if (object) object->AddRef();
    return Variant::adopt(object);
}

// Interface units (mm) to core units.
clsDPoint I(double x, double y) { return clsDPoint(x * 1000, y * 1000); }

// The class and vertices of every feature the document's world holds, sorted: two documents
// that structured the same lines alike compare equal, whatever their keys and stamps.
using Shape = std::pair<std::int32_t, std::vector<std::pair<double, double>>>;
// The callback is a plain function without captures, so the collected shapes travel through the
// context pointer. Vertices keep the order in which the feature stores them: the same line drawn
// the other way round counts as a different shape.
std::vector<Shape> ShapesOf(clsCoreDoc* doc) {
    struct Walk {
        std::vector<Shape> found;
    } walk;
    doc->GetWorldDataSource()->ForEachFeature(
        [](clsDrawnObject* f, void* context) -> std::int32_t {
            Shape shape{f->GetClassID(), {}};
            for (std::int32_t i = 0; i < f->GetCount(); ++i) {
                clsDPoint p;
                f->GetPoint(i, &p);
                shape.second.emplace_back(p.x, p.y);
            }
            static_cast<Walk*>(context)->found.push_back(std::move(shape));
            return 0;
        },
        &walk, memworld::Plane(), -1);
    // Pairs compare by class first and then by vertices, which gives both documents the same order
    // whatever order their worlds are walked in.
    std::sort(walk.found.begin(), walk.found.end());
    return walk.found;
}

// A current document with a memory world behind a late-bound MapDocument.
class NetworkMembers : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // I() multiplies by 1000, so expected coordinates hold only with this unit factor.
        ASSERT_EQ(GetUnitFactor(), 1000.0);
        face = com::Ptr<IMapDocument>::adopt(NewMapDocument(m_pDoc));
        ASSERT_TRUE(face);
        late = Late(static_cast<com::IDispatch*>(face.get()));
    }
    void TearDown() override {
        // Both references to the face are dropped before the base class tears down the document
        // the face was made on.
        late = Late();
        face = nullptr;
        DocumentTest::TearDown();
    }
    // The triangle (0, 0), (10000, 0), (5000, 10000) mm of three lines.
    void Triangle() {
        Held(NewLine({I(0, 0), I(10000, 0)}));
        Held(NewLine({I(10000, 0), I(5000, 10000)}));
        Held(NewLine({I(5000, 10000), I(0, 0)}));
    }
    // Replaces the taps left by an earlier step. They are pushed in the given order, so the last
    // point is the newest tap.
    void Tap(const std::vector<clsDPoint>& points) {
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : points) m_pDoc->GetTapStack()->Push(clsTap(p, 100000, 100000));
    }
    // The trace behind a traversal the call answered; null for none.
    static clsNetworkTrace* TraceOf(const Variant& answer) {
        return answer.vt == com::VT_DISPATCH ? GetTraceOfMapTraverse(answer.pdispVal) : nullptr;
    }
    // Members answer features as either pointer type. punkVal can be read for both because a
    // dispatch pointer is also an unknown pointer and shares its place in the union.
    static clsDrawnObject* FeatureOf(const Variant& answer) {
        return answer.vt == com::VT_UNKNOWN || answer.vt == com::VT_DISPATCH ? FeatureBehind(answer.punkVal)
                                                                            : nullptr;
    }

    com::Ptr<IMapDocument> face;
    Late late;
};

}  // namespace

// A start takes a vertex of the network at the point (rounded to a millimetre), never one
// merely near it; a virtual trace also takes a point on a line. The square searched is only
// where candidates are gathered. Each start has a graph of its own, so the order is immaterial.
TEST_F(NetworkMembers, AStartFindsAVertexAtThePointOrWhenVirtualAPointOnALine) {
    Triangle();
    // 0.4 mm rounds to the corner at 0 and is found, while 10 mm away is not. (5000, 0) lies
    // halfway along the base and works for a virtual trace alone; 5 mm above the base even that
    // fails.
    struct Case {
        double x, y;  // mm
        bool found, virtualFound;
        double rootX, rootY;  // mm
    } const cases[] = {
        {0, 0, true, true, 0, 0},          {0.4, 0, true, true, 0, 0},     {10, -5, false, false, 0, 0},
        {0, -14, false, false, 0, 0},      {0, 10, false, false, 0, 0},    {0, -16, false, false, 0, 0},
        {-12, -12, false, false, 0, 0},    {5000, 5000, false, false, 0, 0}, {5000, 0, false, true, 5000, 0},
        {5000, 5, false, false, 0, 0},
    };
    // A fatal assertion inside this lambda leaves only the lambda, so the remaining cases still
    // run.
    const auto check = [&](const Case& k) {
        SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
        const Variant answer = late.call("TraceNetworkAt", {V(k.x), V(k.y)});
        clsNetworkTrace* trace = TraceOf(answer);
        ASSERT_EQ(trace != nullptr, k.found);
        if (trace) {
            EXPECT_EQ(trace->GetTraceRules(), trfTX | trfClean);
            ASSERT_NE(trace->GetRootJunction(), nullptr);
            EXPECT_EQ(trace->GetRootJunction()->GetNode().x, k.rootX * 1000);
            EXPECT_EQ(trace->GetRootJunction()->GetNode().y, k.rootY * 1000);
        }
        // TraceNetworkAt has no virtual mode, so the same point is tried on a traversal made with
        // that rule and started directly in the core, in core units.
        const Variant traverse = late.call("CreateTraverse", {S(trfTX | trfClean | trfVirtual)});
        clsNetworkTrace* virtualTrace = TraceOf(traverse);
        ASSERT_NE(virtualTrace, nullptr);
        ASSERT_EQ(virtualTrace->StartAt(clsDPoint(k.x * 1000, k.y * 1000, UNASSIGNED_DOUBLE, 3)), k.virtualFound);
        if (!k.virtualFound) return;
        EXPECT_EQ(virtualTrace->GetRootJunction()->GetNode().x, k.rootX * 1000);
        EXPECT_EQ(virtualTrace->GetRootJunction()->GetNode().y, k.rootY * 1000);
    };
    for (const Case& k : cases) check(k);
    // The second pass runs backwards over the same network. If the virtual start at (5000, 0) had
    // left its root behind as a vertex, the plain start there would now succeed.
    for (auto k = std::rbegin(cases); k != std::rend(cases); ++k) check(*k);
}

// The virtual rule is part of the fixed modes because the start may fall between two vertices: a
// tap at (4000, 20) starts the trace at (4000, 0) on the base.
TEST_F(NetworkMembers, TraceNetworkNearTapStartsAtTheTapOrTheNearestSegmentPoint) {
    Triangle();
    EXPECT_EQ(TraceOf(late.call("TraceNetworkNearTap")), nullptr) << "no taps";
    struct Case {
        const char* what;
        clsDPoint tap;
        bool found;
        double x, y;  // root, core units
    } const cases[] = {
        {"on a vertex", I(0, 0), true, 0, 0},
        {"beside a segment", I(4000, 20), true, 4000 * 1000.0, 0},
        {"nothing under the tap", I(5000, 4000), false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Tap({k.tap});
        const Variant answer = late.call("TraceNetworkNearTap");
        clsNetworkTrace* trace = TraceOf(answer);
        ASSERT_EQ(trace != nullptr, k.found);
        // Finding nothing is the expected result for such a row, and there is no root to look at.
        if (!trace) continue;
        EXPECT_EQ(trace->GetTraceRules(), trfTX | trfClean | trfVirtual);
        ASSERT_NE(trace->GetRootJunction(), nullptr);
        // The point on the segment is computed, so it may differ by one core unit, a thousandth of
        // a millimetre.
        EXPECT_NEAR(trace->GetRootJunction()->GetNode().x, k.x, 1.0);
        EXPECT_NEAR(trace->GetRootJunction()->GetNode().y, k.y, 1.0);
    }
}

TEST_F(NetworkMembers, MakersAnswerAnUnstartedTraversalAndAnEmptySolver) {
    const Variant traverse = late.call("CreateTraverse", {S(trfTX | trfSelfIsect)});
    clsNetworkTrace* trace = TraceOf(traverse);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->GetTraceRules(), trfTX | trfSelfIsect);
    // There is no root until the traversal is started, so a client has to start it before
    // following the network.
    EXPECT_EQ(trace->GetRootJunction(), nullptr);

    const Variant solver = late.call("CreateSolver");
    ASSERT_EQ(solver.vt, com::VT_DISPATCH);
    const Late s(solver.pdispVal);
    EXPECT_EQ(s.get("StackSize").lVal, 0);
    EXPECT_EQ(s.get("LastError").lVal, 0);
}

// A listener that lets no area take a new feature.
void RefuseEveryArea(std::int32_t code, void* parameter, void*, void*, bool*) {
    // The handler is called for other notices too, so the code is checked before the parameter is
    // cast. With the list emptied no area is left to take the feature.
    if (code == NOTIFY_ASSIGN_FEATURE) static_cast<clsAssignmentNotice*>(parameter)->areas->RemoveAll();
}

TEST_F(NetworkMembers, FindRouteMakesOneLineAndStillAnswersARefusedOne) {
    Triangle();
    m_pDoc->GetUndoManager().SetStackSize(0);
    Tap({I(0, 0), I(5000, 10000)});
    clsDrawnObject* line = FeatureOf(late.call("FindRoute"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetClassID(), CLASSID_POLYLINE);
    // The line is already part of the document when the call returns; the client does not have to
    // add it.
    EXPECT_TRUE(m_pDoc->HoldsFeature(line));
    EXPECT_EQ(m_pDoc->GetErrorStatus(), 0);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCurrentCode(), UNDO_CREATE_FEATURE);

    m_pWorld->SetDefaultArea(UNASSIGNED_LONG);
    // Its address serves as the key under which the handler is added and removed; the value is
    // never read.
    int refuser = 0;
    m_pDoc->AddHandler(&refuser, &RefuseEveryArea);
    Tap({I(0, 0), I(10000, 0)});
    const Variant answer = late.call("FindRoute", {L(0)});
    clsDrawnObject* refused = FeatureOf(answer);
    // Removed before the first fatal assertion, which would leave the test with the handler still
    // registered under the address of a local variable.
    m_pDoc->RemoveHandler(&refuser);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetClassID(), CLASSID_POLYLINE);
    EXPECT_FALSE(m_pDoc->HoldsFeature(refused));
    // A refused line is not lost: it waits as pending in the document and the client still gets
    // it, with the status as the sign that it was not stored.
    EXPECT_TRUE(m_pDoc->IsPending(refused));
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    // Once the document disposes of it the client's reference fails instead of reaching it.
    m_pDoc->FlushPendingFeatures();
    EXPECT_EQ(FeatureOf(answer), nullptr);
    com::Ptr<com::IDispatch> disposed;
    // The interface object outlives the feature, because the variant holds a reference to it. It
    // still answers QueryInterface, and only a member that needs the feature fails.
    ASSERT_EQ(answer.punkVal->QueryInterface(com::IID_IDispatch, disposed.put_void()), S_OK);
    EXPECT_EQ(com::failure_of([&] { Late(disposed.get()).get("ClassID"); }), E_FAIL);

    // No route: null, with the search's status.
    m_pDoc->ClearTaps();
    EXPECT_EQ(FeatureOf(late.call("FindRoute")), nullptr);
    EXPECT_NE(m_pDoc->GetErrorStatus(), 0);
}

// Both polygon members make a triangle of three lines; deleteUtilised (a long, 0 when
// missing) takes its lines out: all for a negative value, those of that area for a positive
// one (none here: the lines are in the default area). Each case has a triangle of its own.
TEST_F(NetworkMembers, PolygonMembersMakeThePolygonAndPassDeleteUtilised) {
    // A positive value names an area. DEFAULT_AREA + 1 is one that none of the triangle's lines
    // belongs to, so nothing may be removed for it.
    const Variant every = L(-1), otherArea = L(memworld::MemoryWorld::DEFAULT_AREA + 1);
    struct Case {
        const char* member;
        // TracePolygon gets a tap on the middle of each side. FindPolygon gets one inside the
        // triangle, then one on its base.
        std::vector<std::pair<double, double>> taps;  // mm, from the triangle's first corner
        const Variant* deleteUtilised;  // none: missing
        bool removed;
    } const cases[] = {
        {"TracePolygon", {{5000, 0}, {7500, 5000}, {2500, 5000}}, nullptr, false},
        {"TracePolygon", {{5000, 0}, {7500, 5000}, {2500, 5000}}, &every, true},
        {"FindPolygon", {{5000, 3000}, {5000, 0}}, nullptr, false},
        {"FindPolygon", {{5000, 3000}, {5000, 0}}, &every, true},
        {"FindPolygon", {{5000, 3000}, {5000, 0}}, &otherArea, false},
    };
    // Counts the lines alone; the new polygon has a class of its own and does not disturb the
    // difference.
    const auto polylines = [this] {
        const std::vector<Shape> all = ShapesOf(m_pDoc);
        return std::count_if(all.begin(), all.end(), [](const Shape& f) { return f.first == CLASSID_POLYLINE; });
    };
    double dx = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.member << " " << (k.deleteUtilised ? k.deleteUtilised->lVal : 0));
        Held(NewLine({I(dx, 0), I(dx + 10000, 0)}));
        Held(NewLine({I(dx + 10000, 0), I(dx + 5000, 10000)}));
        Held(NewLine({I(dx + 5000, 10000), I(dx, 0)}));
        std::vector<clsDPoint> taps;
        for (const auto& [x, y] : k.taps) taps.push_back(I(dx + x, y));
        Tap(taps);
        // Each triangle is 10000 mm wide, so a step of 20000 leaves a gap and no polygon can run
        // into the lines of an earlier case.
        dx += 20000;
        const auto before = polylines();
        const Variant answer = k.deleteUtilised ? late.call(k.member, {*k.deleteUtilised}) : late.call(k.member);
        clsDrawnObject* polygon = FeatureOf(answer);
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(polygon->GetClassID(), CLASSID_NT_POLYGON);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), 0);
        // The three sides are gone or all of them are still there; a partial removal fails as
        // well.
        EXPECT_EQ(polylines(), k.removed ? before - 3 : before);
    }
}

// Wrong objects raise an error, while a lack of taps merely gives null, so a script has to check
// the answer as well as the call.
TEST_F(NetworkMembers, SplitPolygonUsingTapsNeedsTwoTapsAndAPolygon) {
    clsNTPolygon* square = Held(Polygon({{I(0, 0), I(100, 0), I(100, 100), I(0, 100)}}).release());
    clsDrawnObject* line = Held(NewLine({I(0, 200), I(100, 200)}));
    // A single tap cannot make a cut. The second one, set later, completes a vertical line at x =
    // 50 that begins and ends 10 mm outside the square.
    Tap({I(50, -10)});
    EXPECT_EQ(com::failure_of([&] { late.call("SplitPolygonUsingTaps", {U(nullptr)}); }), E_FAIL);
    com::Ptr<IUnknown> polygonFace, lineFace;
    ASSERT_EQ(GetObjectInterface(square, IID_IUnknown, polygonFace.put_void()), S_OK);
    ASSERT_EQ(GetObjectInterface(line, IID_IUnknown, lineFace.put_void()), S_OK);
    EXPECT_EQ(FeatureOf(late.call("SplitPolygonUsingTaps", {U(polygonFace.get())})), nullptr) << "one tap";
    Tap({I(50, -10), I(50, 110)});
    EXPECT_EQ(com::failure_of([&] { late.call("SplitPolygonUsingTaps", {U(lineFace.get())}); }), E_FAIL);
    // The document's own face is a valid object but has no feature behind it.
    EXPECT_EQ(com::failure_of([&] { late.call("SplitPolygonUsingTaps", {U(late.object())}); }), E_FAIL);
    clsDrawnObject* piece = FeatureOf(late.call("SplitPolygonUsingTaps", {U(polygonFace.get())}));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetClassID(), CLASSID_NT_POLYGON);
}

TEST_F(NetworkMembers, FeatureEndsAtTakesEveryClassWithoutCid) {
    Held(NewLine({I(0, 0), I(100, 0)}));
    Held(NewLine({I(0, 0), I(0, 100)}));
    // Passes through (50, 0) halfway along its length, as the first line does, so a search at that
    // point meets two lines and no end.
    Held(NewLine({I(50, -50), I(50, 50)}));
    // No answer object counts as zero, so the tests can compare numbers without regard to how an
    // empty result is passed.
    const auto count = [](const Variant& answer) -> std::int32_t {
        if (answer.vt != com::VT_DISPATCH || !answer.pdispVal) return 0;
        return Late(answer.pdispVal).get("Count").lVal;
    };
    EXPECT_EQ(count(late.call("FeatureEndsAt", {V(0), V(0), L(2)})), 2);
    EXPECT_EQ(count(late.call("FeatureEndsAt", {V(0), V(0), L(2), L(CLASSID_POLYLINE)})), 2);
    const Variant none = late.call("FeatureEndsAt", {V(0), V(0), L(2), L(CLASSID_NT_POLYGON)});
    // An empty variant and a null object both mean that nothing was found, and the test accepts
    // either.
    EXPECT_TRUE(none.vt == com::VT_EMPTY || (none.vt == com::VT_DISPATCH && !none.pdispVal));
    EXPECT_EQ(count(late.call("FeatureEndsAt", {V(50), V(0), L(2)})), 0) << "no end there";
}

TEST_F(NetworkMembers, PolygonToFeaturesGivesZeroForInvalidHandles) {
    SAFEARRAY* narrow = nullptr;
    ASSERT_EQ(SafeArrayAllocDescriptor(1, &narrow), S_OK);
    // The element size is set by hand to 4 bytes, too small for a point's coordinates, while the
    // count of 4 matches what the call below announces.
    narrow->cbElements = 4;
    narrow->rgsabound[0].cElements = 4;
    SafeArrayAllocData(narrow);
    // An address passes through a double unchanged as long as it is below 2^53.
    const double handle = static_cast<double>(reinterpret_cast<std::intptr_t>(narrow));
    const auto call = [&](double points) {
        return late.call("PolygonToFeatures", {V(points), L(4), V(0), L(1), V(0), L(8), V(0), L(2), V(0), L(0)});
    };
    EXPECT_EQ(call(0).lVal, 0) << "null handles";
    EXPECT_EQ(call(handle).lVal, 0) << "points of the wrong element size";
    // A handle of 0.5 cannot be turned into an address, so it raises an error, where a null or
    // unsuitable array just gives 0.
    EXPECT_EQ(com::failure_of([&] { call(0.5); }), E_INVALIDARG) << "no whole number";
    SafeArrayDestroy(narrow);
}

TEST_F(NetworkMembers, StructuringThroughTheFaceEqualsTheCoreInOneUndoStep) {
    // Draws two lines that cross at (50, 50) and lists them. Both documents get the same input
    // this way, so any difference in the result comes from the path taken.
    const auto cross = [](clsCoreDoc& doc, memworld::MemoryWorld& world, clsFeatureList* list) {
        for (const auto& points : {std::vector<clsDPoint>{I(0, 50), I(100, 50)},
                                   std::vector<clsDPoint>{I(50, 0), I(50, 100)}}) {
            clsPolyline* line = NewLine(points);
            EXPECT_EQ(AddToDoc(doc, world, line), 0);
            list->Add(line);
        }
    };
    // The core on a document of its own.
    std::vector<Shape> expected;
    {
        clsCoreDoc other;
        memworld::MemoryWorld world(other);
        // The other document has to be the current one while it is worked on. The previous one is
        // put back before the block ends and destroys this one.
        clsCoreDoc* previous = GetCoreApp()->SetDoc(&other);
        clsFeatureList lines;
        cross(other, world, &lines);
        // 1000 core units are the same distance as the 1.0 mm passed through the face below.
        other.StructureFeatures(&lines, 1000.0);
        expected = ShapesOf(&other);
        GetCoreApp()->SetDoc(previous);
    }
    auto* lines = new clsFeatureList;
    cross(*m_pDoc, *m_pWorld, lines);
    m_pDoc->GetUndoManager().SetStackSize(0);
    const com::Ptr<IMapFeatures> collection = com::Ptr<IMapFeatures>::adopt(
        NewMapFeatures(lines, true, MAPFEATURES_BY_REFERENCE));
    ASSERT_TRUE(collection);
    late.call("StructureFeatures", {Dispatch(collection.get()), V(1.0)});
    EXPECT_EQ(ShapesOf(m_pDoc), expected);
    // Guards the comparison above: if neither path had split the lines, both documents would hold
    // the same two and still compare equal.
    EXPECT_GT(expected.size(), 2u) << "the lines were split";
    // Splitting two lines touches several features, yet one undo has to take all of it back.
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), 1);

    EXPECT_EQ(com::failure_of([&] { late.call("StructureFeatures", {Dispatch(late.object()), V(1.0)}); }), E_FAIL);
    EXPECT_EQ(com::failure_of([&] { late.call("MergeFeatures", {U(nullptr), U(nullptr), V(0), V(0)}); }), E_FAIL);
}

// The object members take only this engine's features and collections of the right kind;
// rationalising reaches the core in its own undo step.
TEST_F(NetworkMembers, ObjectMembersTakeOnlyThisEnginesObjectsOfTheRightKind) {
    clsNTPolygon* big = Held(Polygon({{I(0, 0), I(100, 0), I(100, 100), I(0, 100)}}).release());
    // Lies wholly inside the big square, from 40 to 60 in both directions.
    clsNTPolygon* small = Held(Polygon({{I(40, 40), I(60, 40), I(60, 60), I(40, 60)}}).release());
    clsDrawnObject* line = Held(NewLine({I(0, 200), I(100, 200)}));
    com::Ptr<IUnknown> bigFace, smallFace, lineFace;
    ASSERT_EQ(GetObjectInterface(big, IID_IUnknown, bigFace.put_void()), S_OK);
    ASSERT_EQ(GetObjectInterface(small, IID_IUnknown, smallFace.put_void()), S_OK);
    ASSERT_EQ(GetObjectInterface(line, IID_IUnknown, lineFace.put_void()), S_OK);
    auto* list = new clsFeatureList;
    list->Add(small);
    const com::Ptr<IMapFeatures> others =
        com::Ptr<IMapFeatures>::adopt(NewMapFeatures(list, true, MAPFEATURES_BY_REFERENCE));
    ASSERT_TRUE(others);
    IUnknown* foreign = late.object();
    // Each of the first three rows spoils one argument and keeps the other valid, so the failure
    // can be traced to it: a line where a polygon is needed, an object that is no feature, and an
    // object that is no collection.
    struct Case {
        const char* member;
        std::vector<Variant> arguments;
    } const cases[] = {
        {"RationalisePolygons", {U(lineFace.get()), Dispatch(others.get())}},
        {"RationalisePolygons", {U(foreign), Dispatch(others.get())}},
        {"RationalisePolygons", {U(bigFace.get()), Dispatch(late.object())}},
        {"StructureFeaturesWithExisting", {Dispatch(late.object()), V(1.0)}},
        {"StructureFeatureWithExisting", {U(foreign), V(1.0)}},
        {"MergeFeatures", {U(lineFace.get()), U(foreign), V(0), V(200)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.member);
        EXPECT_EQ(com::failure_of([&] { late.call(k.member, k.arguments); }), E_FAIL);
    }
    m_pDoc->GetUndoManager().SetStackSize(0);
    // The same member with both arguments right. The undo code shows that the call got through to
    // the core.
    late.call("RationalisePolygons", {U(bigFace.get()), Dispatch(others.get())});
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCurrentCode(), UNDO_RATIONALISE_POLYGONS);
}

}  // namespace oadocnetworktest
