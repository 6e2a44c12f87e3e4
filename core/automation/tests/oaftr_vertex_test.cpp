// The feature face's vertex members as a script drives them: counting, searching and
// measuring vertices, containment, crossings with a line (against GEOS), vertex edits, whole
// moves, transforms by handed-out number and the move to the newest tap.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/tests/feature_testing.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/document/TAPSTACK.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/tests/view_document_testing.h"
#include "orbel/DXFORM.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oaftr_vertex_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// This value plays two parts: IndexOf and IndexOfNearest answer it when no vertex qualifies, and
// MovePointTo takes it as the last-point marker instead of refusing it.
constexpr std::int32_t NO_INDEX = 0x7fffffff;

// Points are in core units, a thousand to the interface unit of the script arguments, so P(2000,
// 0) is the vertex a script finds with R(2), R(0). Without a z the point carries
// UNASSIGNED_DOUBLE, which SameXYZ compares like a number.
clsDPoint P(double x, double y, double z = UNASSIGNED_DOUBLE) { return clsDPoint(x, y, z, DEFAULT_PRECISION); }
Variant R(double v) { return Variant(v); }
Variant I(std::int32_t v) { return Variant(v); }
// The variant borrows the address and does not own it, so the double must outlive the call that
// writes through it.
Variant RefTo(double* at) {
    Variant v;
    v.vt = com::VT_BYREF | com::VT_R8;
    v.pdblVal = at;
    return v;
}

// Two rings: a square of four points, then a triangle.
clsNTPolygon* NewPolygon() {
    const clsDPoint points[] = {P(0, 0),         P(10000, 0),     P(10000, 10000), P(0, 10000),
                                P(20000, 20000), P(30000, 20000), P(25000, 30000)};
    // A range is a first index and a count into the flat point array: {4, 3} covers points 4 to 6.
    // Together the ranges must account for the seven points passed below.
    const clsRingRange rings[] = {{0, 4}, {4, 3}};
    return new clsNTPolygon(0, rings, 2, 7, points);
}
clsSymbol* NewSymbol() { return new clsSymbol(0, P(5000, 5000)); }

using featuretest::FaceOf;
// Lets a test drive a returned object by name whether the result is typed as IDispatch or as
// IUnknown; the latter is first asked for its IDispatch.
Late LateOf(const Variant& v) {
    if (v.vt == com::VT_DISPATCH) return Late(v);
    return Late(Ptr<IDispatch>::query(v.vt == com::VT_UNKNOWN ? v.punkVal : nullptr, com::IID_IDispatch));
}
// Turns a late call's outcome into an HRESULT, S_OK when it succeeds, so that a refusal can be
// compared like a value.
HRESULT Fails(const std::function<void()>& call) { return com::failure_of(call); }

// Exact comparison without a tolerance; the points' precision is left out. The sizes are compared
// first because this form of std::equal reads as many elements from b as a has.
bool SameXYZ(const std::vector<clsDPoint>& a, const std::vector<clsDPoint>& b) {
    const auto same = [](const clsDPoint& p, const clsDPoint& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}
// Equal x falls back to y, so crossings stacked on one vertical line still get a definite order
// when two lists are sorted for comparison.
bool ByXThenY(const clsDPoint& p, const clsDPoint& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }

// A MapPoint argument in core units, as a script holds one.
Variant MapPointArg(const clsDPoint& p) { return Variant::adopt(static_cast<IUnknown*>(NewMapPoint(p))); }

class VertexMembers : public ::testing::Test, protected featuretest::HeldDocument {
protected:
    // The expected numbers rest on a factor of 1000. A fatal failure in SetUp keeps the test body
    // from running, so a different factor shows up here once and not as many wrong coordinates.
    void SetUp() override { ASSERT_EQ(GetUnitFactor(), 1000.0); }
};

// ---- Receiver checks ----

TEST_F(VertexMembers, EachKindIsRefusedExactlyWhereTheChecksSay) {
    // The enumerators index both objects and Row::answers, so the three must keep the same order.
    enum Kind { LINE, POLYGON, SYMBOL, DIMENSION };
    struct Row {
        const char* member;
        std::vector<Variant> args;
        HRESULT answers[4];  // line, polygon, symbol, dimension
    };
    const HRESULT OK = S_OK, NI = com::E_NOTIMPL;
    // The rows run in this order on the same objects and their edits pile up: the line starts with
    // three vertices, the four adding rows bring it to seven, and Remove takes it to six. A row
    // that needs an untouched object has to stand before Add.
    const Row rows[] = {
        {"Count", {}, {OK, OK, OK, OK}},
        {"IndexOf", {R(1), R(1)}, {OK, OK, OK, NI}},
        {"IndexOfNearest", {R(1), R(1)}, {OK, OK, OK, NI}},
        {"SegmentNearest", {R(1), R(1)}, {OK, OK, OK, NI}},
        {"DistanceTo", {R(1), R(1)}, {OK, OK, OK, NI}},
        {"SpanLength", {I(0), I(1)}, {OK, OK, OK, NI}},
        {"ContainsPoint", {R(1), R(1)}, {OK, OK, OK, OK}},
        {"OccurancesOf", {R(1), R(1), R(1e308)}, {OK, OK, OK, NI}},
        {"GetIntersections", {MapPointArg(P(0, 0)), MapPointArg(P(1, 1))}, {OK, OK, OK, OK}},
        {"Add", {R(1), R(1)}, {OK, OK, OK, NI}},
        {"Add3D", {R(1), R(1), R(1)}, {OK, OK, OK, NI}},
        {"AppendPoint", {R(1), R(1), R(1)}, {OK, OK, OK, NI}},
        {"InsertPointAt", {R(1), R(1), R(1), I(0)}, {OK, OK, OK, NI}},
        {"MovePointTo", {R(1), R(1), R(1), I(0)}, {OK, OK, OK, NI}},
        {"Remove", {I(0)}, {OK, OK, OK, NI}},
        {"TranslateBy", {R(1), R(1)}, {OK, OK, OK, NI}},
        // No number names a transform here: a feature is refused the number itself.
        {"Transform", {I(12345)}, {com::E_INVALIDARG, com::E_INVALIDARG, com::E_INVALIDARG, NI}},
        // No tap: only the symbol gets that far.
        {"MoveToTap", {}, {NI, NI, E_FAIL, NI}},
    };
    auto* dimension = new clsDimension();
    clsDrawnObject* objects[] = {Held(NewLine({P(0, 0), P(1000, 0), P(1000, 1000)})), Held(NewPolygon()),
                                 Held(NewSymbol()), dimension};
    for (int kind : {LINE, POLYGON, SYMBOL, DIMENSION}) {
        Late face = FaceOf(objects[kind]);
        for (const Row& row : rows) {
            // Count is a property and has to be read with get, while the others are methods.
            // Wrapping the literal in std::string compares the text and not two pointers.
            const HRESULT hr = row.member == std::string("Count")
                                   ? Fails([&] { face.get("Count"); })
                                   : Fails([&] { face.call(row.member, std::span<const Variant>(row.args)); });
            EXPECT_EQ(hr, row.answers[kind]) << row.member << " on kind " << kind;
        }
    }
    // Unlike the other three objects the dimension was not passed to Held, so the test frees it.
    // The face over it went out of scope with the last turn of the outer loop.
    delete dimension;
}

// ---- Searches and measures ----

TEST_F(VertexMembers, SearchesAndMeasuresAnswerInInterfaceUnits) {
    // Vertices with z, so that a search can be seen to leave z out.
    auto* line = Held(NewLine({P(0, 0, 7000), P(2000, 0, 7000), P(2000, 2000, 7000)}));
    // The last argument closes the line without repeating its first point, so it has four vertices
    // and an inside.
    auto* square = Held(NewLine({P(0, 0), P(2000, 0), P(2000, 2000), P(0, 2000)}, true));
    auto* polygon = Held(NewPolygon());
    auto* symbol = Held(NewSymbol());
    auto* empty = Held(NewLine({}));
    // With nothing to measure the distance is LARGEST_DOUBLE in core units, and it is converted
    // like a real distance, so a script reads the constant divided by the unit factor.
    const double largest = LARGEST_DOUBLE / 1000;
    struct Case {
        const char* what;
        clsDrawnObject* object;
        const char* member;
        std::vector<Variant> args;
        double result;
        double dist = -1;  // the distance out when asked for (not -1)
    };
    // Worked in core units: the query at x 1000.5 is 999.5 from vertex 1 and 1000.5 from vertex 0,
    // so index 1 wins and 999.5 rounds down to 999, read as 0.999. The point (2500, 1500) lies 500
    // from segment 1 at x = 2000, read as 0.5. The span from 0 to 2 is 2000 + 2000, read as 4.
    const Case cases[] = {
        {"IndexOf within the point precision, z left out", line, "IndexOf", {R(1.9999), R(0.0001)}, 1},
        {"IndexOf without a match", line, "IndexOf", {R(1), R(1)}, NO_INDEX},
        {"IndexOfNearest: the same distance gives the lower index", line, "IndexOfNearest", {R(1), R(0)}, 0, 1.0},
        {"IndexOfNearest: the distance rounded down to a whole core unit", line, "IndexOfNearest",
         {R(1.0005), R(0)}, 1, 0.999},
        {"IndexOfNearest without points", empty, "IndexOfNearest", {R(1), R(1)}, NO_INDEX, largest},
        {"SegmentNearest", line, "SegmentNearest", {R(2.5), R(1.5)}, 1, 0.5},
        {"SegmentNearest on a symbol", symbol, "SegmentNearest", {R(1), R(1)}, -1, largest},
        {"DistanceTo", line, "DistanceTo", {R(3), R(1)}, 1.0},
        {"DistanceTo on a symbol", symbol, "DistanceTo", {R(1), R(1)}, largest},
        {"SpanLength", line, "SpanLength", {I(0), I(2)}, 4.0},
        {"OccurancesOf", square, "OccurancesOf", {R(2), R(0), R(1e308)}, 1},
    };
    for (const Case& c : cases) {
        Late face = FaceOf(c.object);
        double dist = -1;
        std::vector<Variant> args = c.args;
        // The distance is an optional trailing argument, so it is passed just in the cases that
        // expect one. It points at this turn's local, which is why the argument list is copied and
        // built afresh.
        if (c.dist != -1) args.push_back(RefTo(&dist));
        const Variant v = face.call(c.member, std::span<const Variant>(args));
        // Indices come back as 32-bit integers and lengths as doubles, so the type decides which
        // union member is read. A 32-bit index, NO_INDEX included, converts to double without
        // loss.
        EXPECT_DOUBLE_EQ(v.vt == com::VT_R8 ? v.dblVal : v.lVal, c.result) << c.what;
        if (c.dist != -1) {
            EXPECT_DOUBLE_EQ(dist, c.dist) << c.what;
        }
    }
    // The distance may be left out.
    EXPECT_EQ(FaceOf(line).call("IndexOfNearest", {R(2), R(2)}).lVal, 2);

    struct Inside {
        const char* what;
        clsDrawnObject* object;
        double x, y;
        bool inside;
    };
    // The coordinates are interface units: (5, 5) is core (5000, 5000), inside the polygon's first
    // ring, which spans 0 to 10000, and (15, 5) is beyond it. For the symbol (5, 5) is its very
    // own position, and still not an inside.
    const Inside insides[] = {
        {"an open line holds no point, not even one on it", line, 1, 0, false},
        {"a closed line holds its inside", square, 1, 1, true},
        {"an NT polygon holds its ring's inside", polygon, 5, 5, true},
        {"an NT polygon's outside", polygon, 15, 5, false},
        {"a symbol has no inside", symbol, 5, 5, false},
    };
    for (const Inside& c : insides)
        EXPECT_EQ(FaceOf(c.object).call("ContainsPoint", {R(c.x), R(c.y)}).boolVal != 0, c.inside) << c.what;
}

// Indices above 32767 do not fit a signed 16-bit integer: 39999 would come back as -25537. The
// 40000 vertices make such a narrowing visible in the search results and in Count.
TEST_F(VertexMembers, VertexSearchesCountPastSixteenBits) {
    std::vector<clsDPoint> points;
    for (int i = 0; i < 40000; ++i) points.push_back(P(i * 10000.0, 0));
    Late face = FaceOf(Held(NewLine(points)));
    EXPECT_EQ(face.call("IndexOfNearest", {R(399990), R(0)}).lVal, 39999);
    // Vertices stand 10 interface units apart, so x = 399985 lies midway between vertices 39998
    // and 39999. That is the last segment, numbered after its first vertex.
    EXPECT_EQ(face.call("SegmentNearest", {R(399985), R(1)}).lVal, 39998);
    EXPECT_EQ(face.get("Count").lVal, 40000);
}

// ---- Edits ----

TEST_F(VertexMembers, EditsChangeThePointsAndSayWhatChanged) {
    struct Case {
        const char* what;
        // A factory and not a finished object, so that each case edits fresh points and no edit
        // shows up in the next case.
        std::function<clsDrawnObject*()> make;
        std::function<void(Late&)> edit;
        std::vector<clsDPoint> after;
        std::int32_t change;  // the notification that tells of it
    };
    const auto line = [&] { return Held(NewLine({P(0, 0), P(1000, 0)})); };
    // A z of 1e308 stands for no z: InsertPointAt with 7, 1, 1e308 stores P(7000, 1000), whose z
    // is UNASSIGNED_DOUBLE. A real z is scaled like x and y, so AppendPoint's 4 becomes 4000.
    const Case cases[] = {
        {"AppendPoint scales every ordinate", line, [](Late& f) { f.call("AppendPoint", {R(2), R(3), R(4)}); },
         {P(0, 0), P(1000, 0), P(2000, 3000, 4000)}, NOTIFY_POINTS_ADDED},
        {"InsertPointAt before a vertex", line, [](Late& f) { f.call("InsertPointAt", {R(7), R(1), R(1e308), I(1)}); },
         {P(0, 0), P(7000, 1000), P(1000, 0)}, NOTIFY_POINTS_ADDED},
        {"InsertPointAt Count appends", line, [](Late& f) { f.call("InsertPointAt", {R(5), R(5), R(1e308), I(2)}); },
         {P(0, 0), P(1000, 0), P(5000, 5000)}, NOTIFY_POINTS_ADDED},
        {"MovePointTo", line, [](Late& f) { f.call("MovePointTo", {R(3), R(3), R(1e308), I(0)}); },
         {P(3000, 3000), P(1000, 0)}, NOTIFY_POINT_MOVED},
        {"Remove", line, [](Late& f) { f.call("Remove", {I(0)}); }, {P(1000, 0)}, NOTIFY_POINTS_REMOVED},
        {"TranslateBy", line, [](Late& f) { f.call("TranslateBy", {R(1), R(-1)}); },
         {P(1000, -1000), P(2000, -1000)}, NOTIFY_MOVED},
        {"Remove on an NT polygon's ring of four", [&] { return Held(NewPolygon()); },
         [](Late& f) { f.call("Remove", {I(1)}); },
         {P(0, 0), P(10000, 10000), P(0, 10000), P(20000, 20000), P(30000, 20000), P(25000, 30000)},
         NOTIFY_POINTS_REMOVED},
    };
    for (const Case& c : cases) {
        clsDrawnObject* object = c.make();
        Late face = FaceOf(object);
        NotificationLog log(object);
        // Log and step count are taken after the object and its face exist, so that what follows
        // can be put down to the edit alone.
        const std::int32_t steps = current.doc.GetUndoManager().GetCount();
        c.edit(face);
        EXPECT_TRUE(SameXYZ(PointsOf(*object), c.after)) << c.what;
        // Asks for at least one such notification; others may come with it, and their number and
        // order are left open.
        EXPECT_NE(std::ranges::count(log.Codes(), c.change), 0) << c.what;
        EXPECT_EQ(current.doc.GetUndoManager().GetCount(), steps) << c.what << ": no undo step";
    }
    auto* polygon = Held(NewPolygon());
    // Taking a point from the first ring lowers its count from 4 to 3 and must lower the second
    // ring's start from 4 to 3 too. With the old start that ring would lose (20000, 20000) and
    // reach past the six points left.
    FaceOf(polygon).call("Remove", {I(0)});
    ASSERT_EQ(polygon->GetRingCount(), 2);
    EXPECT_EQ(polygon->GetRing(0).count, 3);
    EXPECT_EQ(polygon->GetRing(1).first, 3) << "the later ring moves down";
}

// Add makes vertex 2 and Add3D vertex 3 of a line that had two. The later move of index 2 must
// therefore show in the first point handed out, which reads 9 in interface units where the list
// holds 9000.
TEST_F(VertexMembers, AddHandsOutAPointBoundToTheNewVertex) {
    auto* line = Held(NewLine({P(0, 0), P(1000, 0)}));
    Late face = FaceOf(line);
    Late added = LateOf(face.call("Add", {R(2), R(3)}));
    EXPECT_DOUBLE_EQ(added.get("X").dblVal, 2.0);
    Late added3D = LateOf(face.call("Add3D", {R(4), R(5), R(6)}));
    EXPECT_DOUBLE_EQ(added3D.get("Z").dblVal, 6.0);
    EXPECT_TRUE(SameXYZ(PointsOf(*line), {P(0, 0), P(1000, 0), P(2000, 3000), P(4000, 5000, 6000)}));
    // Bound, not a copy: moving the vertex moves what the point reads.
    face.call("MovePointTo", {R(9), R(9), R(1e308), I(2)});
    EXPECT_DOUBLE_EQ(added.get("X").dblVal, 9.0);
}

TEST_F(VertexMembers, ANegativeVertexIndexIsRefusedAndChangesNothing) {
    auto* line = Held(NewLine({P(0, 0), P(1000, 0), P(1000, 1000)}));
    Late face = FaceOf(line);
    const std::vector<clsDPoint> before = PointsOf(*line);
    NotificationLog log(line);
    // SpanLength is tried with a negative index in either position, since a check of just one end
    // would let the other through.
    const HRESULT answers[] = {
        Fails([&] { face.call("Remove", {I(-1)}); }),
        Fails([&] { face.call("MovePointTo", {R(5), R(5), R(1e308), I(-1)}); }),
        Fails([&] { face.call("InsertPointAt", {R(5), R(5), R(1e308), I(-2)}); }),
        Fails([&] { face.call("SpanLength", {I(0), I(-1)}); }),
        Fails([&] { face.call("SpanLength", {I(-5), I(1)}); }),
    };
    for (std::size_t i = 0; i < std::size(answers); ++i) EXPECT_EQ(answers[i], com::E_INVALIDARG) << i;
    // Points and log are compared before the last-point call below, because that call is accepted.
    // An empty log shows that the refusals come before listeners are told anything.
    EXPECT_TRUE(SameXYZ(PointsOf(*line), before));
    EXPECT_TRUE(log.heard.empty());
    // The last-point marker is no negative index.
    EXPECT_EQ(Fails([&] { face.call("MovePointTo", {R(5), R(5), R(1e308), I(NO_INDEX)}); }), S_OK);
}

// ---- Transforms ----

TEST_F(VertexMembers, TransformTakesOnlyTheNumberOfAHandedOutTransform) {
    auto* line = Held(NewLine({P(0, 0), P(1000, 0)}));
    Late face = FaceOf(line);
    const std::vector<clsDPoint> before = PointsOf(*line);
    // The first four numbers leave directions and lengths alone and the last two shift by (500,
    // 700). The shift is in core units and is not scaled by the unit factor: (1000, 0) becomes
    // (1500, 700).
    const clsTransform shift(1, 0, 0, 1, 500, 700);
    // Declared outside the block so that the number outlives its handout and can be tried again
    // once it names nothing.
    std::int32_t gone = 0;
    {
        const clsTransformHandout handout(shift);
        gone = handout.GetNumber();
        EXPECT_NE(gone, 0);
        // Numbers that are no handout, among them the transform's own address.
        const std::int32_t forged[] = {0, -1, gone + 1,
                                       static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&shift))};
        for (std::int32_t n : forged) {
            // The address cut down to 32 bits could happen to equal the real number; such a value
            // would rightly be accepted, so it is skipped.
            if (n == gone) continue;
            EXPECT_EQ(Fails([&] { face.call("Transform", {I(n)}); }), com::E_INVALIDARG) << n;
        }
        EXPECT_TRUE(SameXYZ(PointsOf(*line), before));

        // Attached after the refused numbers, so the notification it finds belongs to the accepted
        // call.
        NotificationLog log(line);
        face.call("Transform", {I(gone)});
        EXPECT_TRUE(SameXYZ(PointsOf(*line), {P(500, 700), P(1500, 700)}));
        EXPECT_NE(std::ranges::count(log.Codes(), NOTIFY_TRANSFORMED), 0);
    }
    // Its handout over, the number names nothing.
    EXPECT_EQ(Fails([&] { face.call("Transform", {I(gone)}); }), com::E_INVALIDARG);
    EXPECT_EQ(FindHandedOutTransform(gone), nullptr);

    // C++ callers hand the transform itself.
    Ptr<IMapFeature> feature;
    ASSERT_EQ(line->GetInterface(IID_IMapFeature, feature.put_void()), S_OK);
    // No handout is alive at this point, so this path does not depend on one. The shift adds to
    // the one already applied: (500, 700) becomes (1000, 1400).
    EXPECT_EQ(Transform(feature.get(), shift), S_OK);
    EXPECT_TRUE(SameXYZ(PointsOf(*line), {P(1000, 1400), P(2000, 1400)}));
    EXPECT_EQ(Transform(nullptr, shift), E_FAIL);
}

// ---- Crossings with a line ----

class Geos {
public:
    Geos() : h(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(h); }
    // The object owns its GEOS context, and a copy would finish the same context a second time.
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    // GEOS's crossing points of the two lines, sorted by x then y.
    std::vector<clsDPoint> Crossings(const std::vector<clsDPoint>& a, const std::vector<clsDPoint>& b) {
        GEOSGeometry* first = Line(a);
        GEOSGeometry* second = Line(b);
        GEOSGeometry* both = GEOSIntersection_r(h, first, second);
        std::vector<clsDPoint> out;
        const int n = GEOSGetNumGeometries_r(h, both);
        for (int i = 0; i < n; ++i) {
            const GEOSGeometry* g = GEOSGetGeometryN_r(h, both, i);
            // Stretches where the two lines run along each other come back as line strings; only
            // single crossing points are compared.
            if (GEOSGeomTypeId_r(h, g) != GEOS_POINT) continue;
            double x = 0, y = 0;
            GEOSGeomGetX_r(h, g, &x);
            GEOSGeomGetY_r(h, g, &y);
            out.push_back(P(x, y));
        }
        // The parts read in the loop belong to the intersection result, so it may be destroyed
        // only after their coordinates have been copied out.
        for (GEOSGeometry* g : {first, second, both}) GEOSGeom_destroy_r(h, g);
        std::ranges::sort(out, ByXThenY);
        return out;
    }

private:
    // The line string takes over the coordinate sequence, so the caller destroys the geometry
    // alone. The sequence has two dimensions, which leaves z out of the comparison.
    GEOSGeometry* Line(const std::vector<clsDPoint>& points) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(points.size()), 2);
        for (unsigned i = 0; i < points.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, i, points[i].x, points[i].y);
        return GEOSGeom_createLineString_r(h, seq);
    }
    GEOSContextHandle_t h;
};

// The points of a MapPoints in core units, as its list holds them.
std::vector<clsDPoint> CorePoints(const Variant& points) {
    auto face = Ptr<IMapPoints>::query(points.vt == com::VT_DISPATCH ? points.pdispVal : nullptr, IID_IMapPoints);
    clsPointListHolder* holder = nullptr;
    // This check does not stop the helper, so the loop tests holder and list before using them; a
    // failed lookup ends in an empty vector.
    EXPECT_TRUE(GetPointListOfMapPoints(face.get(), &holder));
    std::vector<clsDPoint> out;
    for (std::int32_t i = 0; holder && holder->GetList() && i < holder->GetList()->GetCount(); ++i) {
        clsDPoint p;
        holder->GetList()->GetPoint(i, &p);
        out.push_back(p);
    }
    return out;
}

TEST_F(VertexMembers, GetIntersectionsFindsGeosCrossingsInTheLinesSegmentOrder) {
    // A zigzag that meets the probe at x = 5, then -5, then 0, then 0.5 (in thousands), and
    // a diagonal probe for crossings off the grid. Listed points are rounded to their
    // precision, a whole interface unit: GEOS's crossings are met within half of one.
    const double k = 1e6;
    // Against y = 0, segment 0 crosses at 5k, segment 2 at -5k and segment 4 at 0. The last one
    // runs from (0, k) to (2k, -3k) and meets it a quarter of the way along, at k / 2. These x
    // values are out of sorted order on purpose: sorting would be noticed.
    const std::vector<clsDPoint> zigzag = {P(5 * k, -k), P(5 * k, k), P(-5 * k, k), P(-5 * k, -k),
                                           P(0, -k),     P(0, k),     P(2 * k, -3 * k)};
    auto* line = Held(NewLine(zigzag));
    Late face = FaceOf(line);
    Geos geos;
    struct Case {
        const char* what;
        clsDPoint a, b;
        std::vector<double> xs;  // the crossings' x in the order expected
    };
    // An empty list of x means that the order is not checked; number and place of the crossings
    // are still held against GEOS.
    const Case cases[] = {
        {"across every fold", P(-10 * k, 0), P(10 * k, 0), {5 * k, -5 * k, 0, k / 2}},
        {"the other way round: the same order", P(10 * k, 0), P(-10 * k, 0), {5 * k, -5 * k, 0, k / 2}},
        {"diagonal", P(-10 * k, -0.9 * k), P(10 * k, 0.9 * k), {}},
        {"a probe ending short of the line", P(-10 * k, 0), P(-6 * k, 0), {}},
        {"outside the line's extent", P(-10 * k, 50 * k), P(10 * k, 50 * k), {}},
    };
    for (const Case& c : cases) {
        const std::vector<clsDPoint> found =
            CorePoints(face.call("GetIntersections", {MapPointArg(c.a), MapPointArg(c.b)}));
        // A sorted copy serves the comparison with GEOS, while the list as found is kept for the
        // check of the segment order.
        std::vector<clsDPoint> sorted = found;
        std::ranges::sort(sorted, ByXThenY);
        const std::vector<clsDPoint> expected = geos.Crossings(zigzag, {c.a, c.b});
        // Fatal, because the loop below indexes the sorted list by the size of the expected one.
        ASSERT_EQ(sorted.size(), expected.size()) << c.what;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(sorted[i].x, expected[i].x, 500) << c.what << " " << i;
            EXPECT_NEAR(sorted[i].y, expected[i].y, 500) << c.what << " " << i;
        }
        for (std::size_t i = 0; i < c.xs.size() && i < found.size(); ++i)
            EXPECT_DOUBLE_EQ(found[i].x, c.xs[i]) << c.what << " in segment order";
    }
    // Anything but a polyline yields no crossings, even where its outline meets the line.
    auto* polygon = Held(NewPolygon());
    EXPECT_TRUE(
        CorePoints(FaceOf(polygon).call("GetIntersections", {MapPointArg(P(-1000, 5000)), MapPointArg(P(20000, 5000))}))
            .empty());
}

// ---- The move to the newest tap ----

TEST_F(VertexMembers, MoveToTapWithoutATapFailsAndLeavesTheFeature) {
    auto* symbol = Held(NewSymbol());
    // With a tap on the stack the call could succeed, so the empty stack is made sure of before
    // E_FAIL is read as its consequence.
    ASSERT_EQ(current.doc.GetTapStack()->GetCount(), 0);
    EXPECT_EQ(Fails([&] { FaceOf(symbol).call("MoveToTap"); }), E_FAIL);
    EXPECT_TRUE(SameXYZ(PointsOf(*symbol), {P(5000, 5000)}));
}

// Taps are made through a view here, so this test needs a view with its document and not just the
// held document of the fixture above.
class TapThenMove : public viewtest::ViewOverDocument<clsCoreView> {};

TEST_F(TapThenMove, MoveToTapTakesTheNewestTapOfTheViewsDocument) {
    auto* symbol = new clsSymbol(0, P(1000, 1000));
    ASSERT_EQ(AddToDoc(*doc, *world, symbol), 0);
    Late face = FaceOf(symbol);
    // Set before the first tap, because the symbol is expected exactly at the tapped pixel's
    // position and a snapped tap could lie elsewhere.
    doc->SetTapSnappingModes(snapFree);
    view->TapAt(viewtest::Pixel(40, 80), true, false, false);
    view->TapAt(viewtest::Pixel(100, 50), true, false, false);
    ASSERT_EQ(doc->TapCount(), 2);
    EXPECT_EQ(Fails([&] { face.call("MoveToTap"); }), S_OK);
    clsDPoint at;
    symbol->GetPoint(0, &at);
    // Two taps at different pixels tell newest from oldest: taking the older one would put the
    // symbol at the position of pixel (40, 80).
    EXPECT_EQ(at.x, viewtest::At(100, 50).x);
    EXPECT_EQ(at.y, viewtest::At(100, 50).y);
    EXPECT_EQ(doc->TapCount(), 2) << "the taps stay";
}

}  // namespace
}  // namespace oaftr_vertex_test
