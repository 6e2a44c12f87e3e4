// Polygons and routes found through the network: the answers that make nothing, the choice of
// where the walk round a face starts, the boundary lines a polygon replaces (never one the edit
// check refuses), the refused assignment that leaves everything as it was, the polygon and the
// route through taps, the interrupt keys and the pauses of the visual feedback; and on random
// planar arrangements, each face's polygon against GEOS's polygonize.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/document/UNDO.h"
#include "core/document/tests/line_edit_testing.h"
#include "core/document/tests/network_testing.h"
#include "core/document/tests/world_snapshot.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/geos_testing.h"
#include "core/view/INTERRUPT.h"
#include "core/view/SURFACE.h"
#include "platform/sys/clock.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"

namespace tracetest {
namespace {

using line_edit_testing::OperationsHeard;
using network_testing::NetworkTest;
using network_testing::RecordingSurface;
using XY = std::pair<double, double>;

// The distinct corners of a feature, x and y.
std::set<XY> Corners(const clsDrawnObject* feature) {
    std::set<XY> corners;
    for (const clsDPoint& p : PointsOf(feature)) corners.insert({p.x, p.y});
    return corners;
}

std::set<XY> CornersOf(const std::vector<clsDPoint>& points) {
    std::set<XY> corners;
    for (const clsDPoint& p : points) corners.insert({p.x, p.y});
    return corners;
}

class Trace : public NetworkTest {
protected:
    static constexpr double TAP_SIZE = 100000;  // 10 cm

    void SetUp() override {
        NetworkTest::SetUp();
        Undo().SetStackSize(0);
        heard.doc = m_pDoc;
        m_pDoc->AddHandler(&heard, &OperationsHeard::Hear);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(&heard);
        NetworkTest::TearDown();
    }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }
    // Taps at the points, oldest first, in place of those there.
    void Tap(const std::vector<clsDPoint>& points, double size = TAP_SIZE) {
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : points) m_pDoc->GetTapStack()->Push(clsTap(p, size, size));
    }
    // A named line in the area.
    clsDrawnObject* LineIn(const std::string& name, std::int32_t areaID, const std::vector<clsDPoint>& points) {
        m_pWorld->MakeArea(areaID);
        clsDrawnObject* line = NewLine(points);
        line->SetAreaID(areaID);
        Held(line);
        names[line] = name;
        return line;
    }
    // The triangle (0, 0), (10, 0), (5, 10) of three lines.
    void Triangle() {
        Line("ab", {M(0, 0), M(10, 0)});
        Line("bc", {M(10, 0), M(5, 10)});
        Line("ca", {M(5, 10), M(0, 0)});
    }
    // The names of the named lines the document holds, in name order.
    std::string HeldNames() const {
        std::set<std::string> held;
        for (const auto& [line, name] : names)
            if (m_pDoc->HoldsFeature(line)) held.insert(name);
        std::string text;
        for (const std::string& name : held) text += (text.empty() ? "" : " ") + name;
        return text;
    }
    void ExpectNothingMade(const world_snapshot::World& before) {
        EXPECT_EQ(Undo().GetCount(), 0);
        const world_snapshot::World now = world_snapshot::Snapshot(m_pDoc);
        EXPECT_TRUE(now == before) << world_snapshot::Difference(now, before);
    }
    // One step of the label was left; undoing it gives back the world as it was.
    void ExpectOneStepUndone(std::int32_t label, const world_snapshot::World& before) {
        ASSERT_EQ(Undo().GetCount(), 1);
        EXPECT_EQ(Undo().GetCurrentCode(), label);
        ASSERT_EQ(Undo().Undo(), 0);
        const world_snapshot::World now = world_snapshot::Snapshot(m_pDoc);
        EXPECT_TRUE(now == before) << world_snapshot::Difference(now, before);
    }

    OperationsHeard heard;
};

TEST_F(Trace, AnswersThatMakeNothing) {
    Triangle();
    // Two lines that meet only at a node with dead ends all round.
    Line("stem", {M(100, 0), M(110, 0)});
    Line("root spur", {M(100, 0), M(100, 10)});
    Line("east spur", {M(110, 0), M(120, 0)});
    Line("north spur", {M(110, 0), M(110, 10)});
    // Apart from the rest.
    Line("island", {M(0, 50), M(10, 50)});
    Held(new clsSymbol(0, M(30, 0)));
    enum Operation { FIND_POLYGON, TRACE_POLYGON, FIND_ROUTE };
    const struct {
        const char* what;
        Operation operation;
        std::vector<clsDPoint> taps;
        std::int32_t status;
    } cases[] = {
        {"a polygon round a face from one tap", FIND_POLYGON, {M(5, 0)}, CAPTURE_TOO_FEW},
        {"a polygon through two taps", TRACE_POLYGON, {M(5, 0), M(7.5, 5)}, CAPTURE_TOO_FEW},
        {"a route from one tap", FIND_ROUTE, {M(5, 0)}, CAPTURE_TOO_FEW},
        {"empty ground", FIND_POLYGON, {M(5, 3), M(40, 40)}, LINE_NOT_FOUND},
        {"a symbol only", FIND_POLYGON, {M(5, 3), M(30, 0)}, LINE_NOT_FOUND},
        {"dead ends all round", FIND_POLYGON, {M(105, 5), M(105, 0)}, DOC_FAILED},
        {"a route to a line apart", FIND_ROUTE, {M(5, 0), M(5, 50)}, ROUTE_NOT_FOUND},
        {"a polygon through a tap off the network", TRACE_POLYGON, {M(5, 0), M(7.5, 5), M(40, 40)},
         ROUTE_TAP_OFF_NETWORK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
        heard.begun.clear();
        Tap(c.taps);
        m_pDoc->SetErrorStatus(77);
        clsFeature* made = c.operation == FIND_POLYGON    ? m_pDoc->FindPolygon(-1, false)
                           : c.operation == TRACE_POLYGON ? m_pDoc->TracePolygon(-1, false)
                                                          : m_pDoc->FindRoute(false);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.status);
        EXPECT_TRUE(heard.begun.empty());
        ExpectNothingMade(before);
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(c.taps.size()));
    }
}

TEST_F(Trace, TheTriangleBecomesAPolygonInOneStep) {
    Triangle();
    const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
    for (const std::int32_t deleteUtilised : {0, -1}) {
        SCOPED_TRACE(deleteUtilised);
        heard.begun.clear();
        Tap({M(5, 3), M(5, 0)});
        clsFeature* polygon = m_pDoc->FindPolygon(deleteUtilised, false);
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_DONE);
        EXPECT_EQ(polygon->GetClassID(), CLASSID_NT_POLYGON);
        EXPECT_TRUE(m_pDoc->HoldsFeature(polygon));
        EXPECT_DOUBLE_EQ(polygon->Area(0), 50 * METRE * METRE);
        EXPECT_EQ(Corners(polygon), CornersOf({M(0, 0), M(10, 0), M(5, 10)}));
        EXPECT_EQ(HeldNames(), deleteUtilised ? "" : "ab bc ca");
        EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_POLYGON_FROM_TRACE});
        // One undo: the lines back, the polygon gone.
        ExpectOneStepUndone(UNDO_POLYGON_FROM_TRACE, before);
        EXPECT_EQ(HeldNames(), "ab bc ca");
    }
}

TEST_F(Trace, OnlyLinesWhollyOnThePolygonOfTheAreaAskedForAndEditableGo) {
    const struct {
        const char* what;
        std::int32_t abArea;
        std::int32_t deleteUtilised;
        const char* kept;
    } cases[] = {
        {"the lines of area 3", 3, 3, "bc ca"},
        {"the lines of the default area", 3, memworld::MemoryWorld::DEFAULT_AREA, "ab ca"},
        {"every area", 3, -1, "ca"},
        {"a line of a read-only area stays", memworld::MemoryWorld::READ_ONLY_AREA, -1, "ab ca"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LineIn("ab", c.abArea, {M(0, 0), M(10, 0)});
        Line("bc", {M(10, 0), M(5, 10)});
        // It runs on beyond the triangle: never utilised.
        Line("ca", {M(5, 10), M(0, 0), M(-5, -5)});
        const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
        Tap({M(5, 3), M(5, 0)});
        clsFeature* polygon = m_pDoc->FindPolygon(c.deleteUtilised, false);
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_DONE);
        EXPECT_TRUE(m_pDoc->HoldsFeature(polygon));
        EXPECT_EQ(HeldNames(), c.kept);
        ExpectOneStepUndone(UNDO_POLYGON_FROM_TRACE, before);
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc))
            m_pDoc->DestroyFeature(f->GetAreaID(), f->GetID());
        names.clear();
        Undo().ClearTransactions();
    }
}

// A listener that lets no area take a new feature.
void RefuseEveryArea(std::int32_t code, void* parameter, void*, void*, bool*) {
    if (code == NOTIFY_ASSIGN_FEATURE) static_cast<clsAssignmentNotice*>(parameter)->areas->RemoveAll();
}

TEST_F(Trace, ARefusedAssignmentLeavesEveryLineAndNoStep) {
    Triangle();
    // The memory world's own choice of area out of the way.
    m_pWorld->SetDefaultArea(UNASSIGNED_LONG);
    int refuser = 0;
    m_pDoc->AddHandler(&refuser, &RefuseEveryArea);
    const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);

    Tap({M(5, 3), M(5, 0)});
    EXPECT_EQ(m_pDoc->FindPolygon(-1, false), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_POLYGON_FROM_TRACE});
    ExpectNothingMade(before);
    EXPECT_EQ(HeldNames(), "ab bc ca");

    Tap({M(5, 0), M(7.5, 5), M(2.5, 5)});
    EXPECT_EQ(m_pDoc->TracePolygon(-1, false), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    ExpectNothingMade(before);

    // The refused route is still the answer: the pending list holds it, not the world.
    Tap({M(5, 0), M(5, 10)});
    clsFeature* refused = m_pDoc->FindRoute(false);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetClassID(), CLASSID_POLYLINE);
    EXPECT_FALSE(m_pDoc->HoldsFeature(refused));
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    ExpectNothingMade(before);

    // Inside a caller's step only this call's records go: the caller's stay.
    clsDrawnObject* ab = world_snapshot::HeldFeatures(m_pDoc).front();
    Undo().Begin(UNDO_DELETE_FEATURES);
    Undo().Add(new clsFeatureChangeUndo(m_pDoc, ab, 1));
    Tap({M(5, 3), M(5, 0)});
    EXPECT_EQ(m_pDoc->FindPolygon(-1, false), nullptr);
    Undo().End();
    ASSERT_EQ(Undo().GetCount(), 1);
    EXPECT_EQ(Undo().GetNewest()->GetCount(), 1);
    EXPECT_EQ(HeldNames(), "ab bc ca");
    m_pDoc->RemoveHandler(&refuser);
}

// Two squares side by side: S1 (0, 0) to (10, 10) and S2 (10, 0) to (20, 10). One line runs
// along S1's foot, up the shared side and along S2's top; the others close them.
class TraceTwoSquares : public Trace {
protected:
    void SetUp() override {
        Trace::SetUp();
        Line("P", {M(0, 0), M(10, 0), M(10, 10), M(20, 10)});
        Line("Q1", {M(0, 0), M(0, 10), M(10, 10)});
        Line("Q2", {M(10, 0), M(20, 0), M(20, 10)});
    }
};

TEST_F(TraceTwoSquares, TheWalkStartsByTheNewestTap) {
    const std::vector<clsDPoint> s1 = {M(0, 0), M(10, 0), M(10, 10), M(0, 10)};
    const std::vector<clsDPoint> s2 = {M(10, 0), M(20, 0), M(20, 10), M(10, 10)};
    const std::vector<clsDPoint> both = {M(0, 0), M(10, 0), M(20, 0), M(20, 10), M(10, 10), M(0, 10)};
    const struct {
        const char* what;
        clsDPoint a, b;  // the earlier tap and the newest
        std::vector<clsDPoint> corners;
        double area;     // square metres
    } cases[] = {
        {"a node: turning left from the way between the taps", M(12, 2), M(10, 0), s2, 100},
        {"a vertex of one line: its segment", M(2, 8), M(0, 10), s1, 100},
        // The face the earlier tap is in: here the outside of both.
        {"the first segment of a longer line: from its nearer end", M(5, -1), M(5, 0), both, 200},
        // From the first vertex along the line: S1, not the outside the earlier tap is in.
        {"the segment before the last vertex: the side of the earlier tap", M(15, 11), M(15, 10), s1, 100},
        {"the segment before the last vertex, the other side", M(15, 9), M(15, 10), s2, 100},
    };
    const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tap({c.a, c.b});
        clsFeature* polygon = m_pDoc->FindPolygon(0, false);
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(Corners(polygon), CornersOf(c.corners));
        EXPECT_DOUBLE_EQ(polygon->Area(0), c.area * METRE * METRE);
        ExpectOneStepUndone(UNDO_POLYGON_FROM_TRACE, before);
    }
}

TEST_F(Trace, APolygonAndARouteThroughTheTaps) {
    Triangle();
    const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
    // Through a point along each side and back to the first.
    Tap({M(5, 0), M(7.5, 5), M(2.5, 5)});
    clsFeature* polygon = m_pDoc->TracePolygon(-1, false);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_DONE);
    EXPECT_EQ(polygon->GetClassID(), CLASSID_NT_POLYGON);
    EXPECT_EQ(Corners(polygon), CornersOf({M(5, 0), M(10, 0), M(7.5, 5), M(5, 10), M(2.5, 5), M(0, 0)}));
    EXPECT_DOUBLE_EQ(polygon->Area(0), 50 * METRE * METRE);
    EXPECT_EQ(HeldNames(), "");
    ExpectOneStepUndone(UNDO_POLYGON_FROM_TRACE, before);

    heard.begun.clear();
    Tap({M(5, 0), M(5, 10)});
    clsFeature* route = m_pDoc->FindRoute(false);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_DONE);
    EXPECT_EQ(route->GetClassID(), CLASSID_POLYLINE);
    EXPECT_FALSE(route->IsClosed());
    EXPECT_TRUE(m_pDoc->HoldsFeature(route));
    const std::vector<clsDPoint> points = PointsOf(route);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points.front(), M(5, 0));
    EXPECT_EQ(points.back(), M(5, 10));
    EXPECT_EQ(HeldNames(), "ab bc ca");
    EXPECT_TRUE(heard.begun.empty());
    ExpectOneStepUndone(UNDO_CREATE_FEATURE, before);
}

TEST_F(Trace, AnInterruptKeyHeldDownEndsTheWalk) {
    Triangle();
    const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);
    ParseInterruptKeycodes("27");
    auto keys = std::make_unique<platform::win::KeyStateTable>();
    keys->press(platform::win::VK_ESCAPE);
    auto previous = platform::win::installKeyStateSource(std::move(keys));
    Tap({M(5, 3), M(5, 0)});
    EXPECT_EQ(m_pDoc->FindPolygon(-1, false), nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_FAILED);
    ExpectNothingMade(before);
    platform::win::installKeyStateSource(std::move(previous));
    EXPECT_NE(m_pDoc->FindPolygon(-1, false), nullptr);
    ParseInterruptKeycodes(nullptr);
}

class TraceFeedback : public Trace {
protected:
    void SetUp() override {
        Trace::SetUp();
        platform::win::MessageLoop::useManualClock(true);
        previous = SetViewSurfaceMaker([this](clsCoreView*) -> std::unique_ptr<clsViewSurface> {
            return std::make_unique<RecordingSurface>(&log);
        });
    }
    void TearDown() override {
        SetViewSurfaceMaker(previous);
        platform::win::MessageLoop::useManualClock(false);
        Trace::TearDown();
    }
    // The tick of the first surface let go: one step of two points drawn and its junction.
    std::uint32_t FirstStepDone() const {
        for (const std::string& line : log)
            if (line.find(" released") != std::string::npos)
                return static_cast<std::uint32_t>(std::stoul(line.substr(1)));
        return 0;
    }
    std::vector<std::string> log;
    ViewSurfaceMaker previous;
};

TEST_F(TraceFeedback, EachOperationPausesAsItSays) {
    Triangle();
    enum Operation { FIND_POLYGON, TRACE_POLYGON, FIND_ROUTE };
    const struct {
        Operation operation;
        std::vector<clsDPoint> taps;
        std::uint32_t step;
    } cases[] = {
        {FIND_POLYGON, {M(5, 3), M(5, 0)}, 30},
        {TRACE_POLYGON, {M(5, 0), M(7.5, 5), M(2.5, 5)}, 30},
        {FIND_ROUTE, {M(5, 0), M(5, 10)}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        for (const bool show : {false, true}) {
            log.clear();
            Tap(c.taps);
            const std::uint32_t start = platform::sys::GetTickCount();
            clsFeature* made = c.operation == FIND_POLYGON    ? m_pDoc->FindPolygon(0, show)
                               : c.operation == TRACE_POLYGON ? m_pDoc->TracePolygon(0, show)
                                                              : m_pDoc->FindRoute(show);
            ASSERT_NE(made, nullptr);
            if (show) {
                EXPECT_EQ(FirstStepDone(), start + 2 * c.step + 150);
            } else {
                EXPECT_TRUE(log.empty());
                EXPECT_EQ(platform::sys::GetTickCount(), start);
            }
            Undo().Undo();
        }
    }
}

// ---- Random planar arrangements against GEOS ----

// A grid of nodes 10 m apart, each moved by up to 1.5 m (on the millimetre grid), every side
// of every cell and some cells' diagonals, less some sides; the sides of a row or column are
// run together into longer lines here and there.
struct Arrangement {
    static constexpr int COLUMNS = 5, ROWS = 4;
    std::vector<clsDPoint> nodes;
    std::vector<std::vector<int>> lines;  // node numbers

    static Arrangement Random(std::mt19937& random) {
        Arrangement a;
        std::uniform_int_distribution<int> jitter(-1500, 1500);
        for (int y = 0; y < ROWS; ++y)
            for (int x = 0; x < COLUMNS; ++x)
                a.nodes.emplace_back(10e6 * x + 1000.0 * jitter(random), 10e6 * y + 1000.0 * jitter(random));
        std::bernoulli_distribution drop(0.15), diagonal(0.35), join(0.5), slope(0.5);
        const auto node = [](int x, int y) { return y * COLUMNS + x; };
        // Rows, then columns: runs of sides kept, joined into one line or cut into single sides.
        for (int pass = 0; pass < 2; ++pass) {
            const int runs = pass == 0 ? ROWS : COLUMNS;
            const int length = pass == 0 ? COLUMNS : ROWS;
            for (int r = 0; r < runs; ++r) {
                std::vector<int> run;
                for (int k = 0; k < length; ++k) {
                    const int n = pass == 0 ? node(k, r) : node(r, k);
                    const bool cut = k + 1 == length || drop(random) || !join(random);
                    run.push_back(n);
                    if (!cut) continue;
                    if (run.size() > 1) a.lines.push_back(run);
                    // A dropped side starts the next run at the next node.
                    run = k + 1 < length && !drop(random) ? std::vector<int>{n} : std::vector<int>{};
                }
            }
        }
        for (int y = 0; y + 1 < ROWS; ++y)
            for (int x = 0; x + 1 < COLUMNS; ++x)
                if (diagonal(random))
                    a.lines.push_back(slope(random) ? std::vector<int>{node(x, y), node(x + 1, y + 1)}
                                                    : std::vector<int>{node(x + 1, y), node(x, y + 1)});
        return a;
    }
    std::vector<clsDPoint> Points(const std::vector<int>& line) const {
        std::vector<clsDPoint> points;
        for (int n : line) points.push_back(nodes[static_cast<std::size_t>(n)]);
        return points;
    }
};

class TraceAgainstGeos : public Trace, protected geostest::GeosBase {
protected:
    // The exterior ring's points of a polygon without holes, the closing point left out; empty
    // for one with holes or a ring that touches itself.
    std::vector<clsDPoint> SimpleShell(const GEOSGeometry* polygon) const {
        if (GEOSGetNumInteriorRings_r(Handle(), polygon) != 0) return {};
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(Handle(), GEOSGetExteriorRing_r(Handle(), polygon));
        unsigned size = 0;
        GEOSCoordSeq_getSize_r(Handle(), seq, &size);
        std::vector<clsDPoint> ring;
        for (unsigned k = 0; k + 1 < size; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(Handle(), seq, k, &x, &y);
            ring.emplace_back(x, y);
        }
        if (CornersOf(ring).size() != ring.size()) return {};
        return ring;
    }
    bool Inside(const GEOSGeometry* polygon, const clsDPoint& p) const {
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(Handle(), p.x, p.y);
        const bool inside = GEOSContains_r(Handle(), polygon, point) == 1;
        Destroy(point);
        return inside;
    }
};

TEST_F(TraceAgainstGeos, EachFaceIsTheFacePolygonizeGives) {
    std::mt19937 random(20240531);
    int faces = 0;
    for (int round = 0; round < 6; ++round) {
        const Arrangement arrangement = Arrangement::Random(random);
        std::vector<clsDrawnObject*> lines;
        std::vector<GEOSGeometry*> geometries;
        for (const auto& line : arrangement.lines) {
            const std::vector<clsDPoint> points = arrangement.Points(line);
            lines.push_back(NetworkTest::Line("line " + std::to_string(lines.size()), points));
            // Polygonize takes noded lines: one for each segment.
            for (std::size_t k = 0; k + 1 < points.size(); ++k)
                geometries.push_back(geostest::GeosBase::Line({points[k], points[k + 1]}));
        }
        GEOSGeometry* found =
            GEOSPolygonize_r(Handle(), geometries.data(), static_cast<unsigned>(geometries.size()));
        const world_snapshot::World before = world_snapshot::Snapshot(m_pDoc);

        for (int i = 0; i < GEOSGetNumGeometries_r(Handle(), found); ++i) {
            const GEOSGeometry* face = GEOSGetGeometryN_r(Handle(), found, i);
            const std::vector<clsDPoint> shell = SimpleShell(face);
            if (shell.empty()) continue;
            std::set<std::pair<XY, XY>> edges;
            for (std::size_t k = 0; k < shell.size(); ++k) {
                const clsDPoint &p = shell[k], &q = shell[(k + 1) % shell.size()];
                edges.insert({{p.x, p.y}, {q.x, q.y}});
                edges.insert({{q.x, q.y}, {p.x, p.y}});
            }
            const std::set<XY> corners = CornersOf(shell);
            // The newest tap at the middle of a side of the face, the earlier one just inside;
            // not on the segment before the last vertex of a longer line with the face on its
            // left, where the walk starts at the line's other end.
            bool tapped = false;
            std::string expected;
            for (std::size_t l = 0; l < lines.size() && !tapped; ++l) {
                const std::vector<clsDPoint> points = PointsOf(lines[l]);
                const auto n = static_cast<std::int32_t>(points.size());
                for (std::int32_t s = 0; s + 1 < n && !tapped; ++s) {
                    const clsDPoint &p = points[static_cast<std::size_t>(s)],
                                    &q = points[static_cast<std::size_t>(s) + 1];
                    if (!edges.count({{p.x, p.y}, {q.x, q.y}})) continue;
                    const clsDPoint b((p.x + q.x) / 2, (p.y + q.y) / 2);
                    const double length = p.Distance(q);
                    // 5 cm to the left of the segment's direction, or to its right.
                    const clsDPoint left(b.x - (q.y - p.y) / length * 50000, b.y + (q.x - p.x) / length * 50000);
                    const clsDPoint right(2 * b.x - left.x, 2 * b.y - left.y);
                    const bool onLeft = Inside(face, left);
                    if (s == n - 2 && n > 2 && onLeft) continue;
                    Tap({onLeft ? left : right, b}, 10000);
                    tapped = true;
                }
            }
            ASSERT_TRUE(tapped);
            // The lines the polygon takes the place of: along a side of it, every vertex on it.
            std::set<std::string> utilised;
            for (clsDrawnObject* line : lines) {
                const std::vector<clsDPoint> points = PointsOf(line);
                bool along = false, on = true;
                for (std::size_t k = 0; k < points.size(); ++k) {
                    on = on && corners.count({points[k].x, points[k].y});
                    if (k + 1 < points.size())
                        along = along || edges.count({{points[k].x, points[k].y}, {points[k + 1].x, points[k + 1].y}});
                }
                if (along && on) utilised.insert(NameOf(line));
            }
            std::set<std::string> kept;
            for (clsDrawnObject* line : lines)
                if (!utilised.count(NameOf(line))) kept.insert(NameOf(line));

            SCOPED_TRACE("round " + std::to_string(round) + ", face " + std::to_string(i));
            clsFeature* polygon = m_pDoc->FindPolygon(-1, false);
            ASSERT_NE(polygon, nullptr);
            double area = 0;
            GEOSArea_r(Handle(), face, &area);
            EXPECT_NEAR(polygon->Area(0), area, 1e-6 * area);
            EXPECT_EQ(Corners(polygon), corners);
            std::set<std::string> held;
            for (clsDrawnObject* line : lines)
                if (m_pDoc->HoldsFeature(line)) held.insert(NameOf(line));
            EXPECT_EQ(held, kept);
            ExpectOneStepUndone(UNDO_POLYGON_FROM_TRACE, before);
            ++faces;
        }
        Destroy(found);
        for (GEOSGeometry* g : geometries) Destroy(g);
        for (clsDrawnObject* line : lines) m_pDoc->DestroyFeature(line->GetAreaID(), line->GetID());
        names.clear();
        Undo().ClearTransactions();
    }
    EXPECT_GT(faces, 40);
}

}  // namespace
}  // namespace tracetest
