// Vertices inserted into the features nearest to taps and vertices under taps deleted: the
// shapes made, shared boundaries kept shared (against GEOS), the refusals that change
// nothing, one undo step each that restores every feature, and the operations opened.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/geos_testing.h"

namespace vertextest {
namespace {

// Stands for no limit: it is more taps than a test pushes.
constexpr std::int32_t ALL_TAPS = 0x7fffffff;
// A tap's hit rectangle: 10 cm square.
constexpr double HIT = 100000;

// The outermost operations the document began.
struct Begun {
    std::vector<std::int32_t> codes;
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        // The code is tested before the casts, since what the parameter points at depends on the
        // notice.
        if (code == NOTIFY_OPERATION_BEGUN) static_cast<Begun*>(context)->codes.push_back(*static_cast<std::int32_t*>(parameter));
    }
};

// A feature exactly as it was: every ordinate, the closed flag and the rings.
struct Shape {
    explicit Shape(const clsDrawnObject* f) : points(PointsOf(f)), closed(f->IsClosed()) {
        // Lines give a null cast and keep rings empty, so ring counts matter for polygons alone.
        // They tell apart two polygons that have the same flat list of points divided differently.
        if (const auto* polygon = dynamic_cast<const clsNTPolygon*>(f))
            for (std::int32_t r = 0; r < polygon->GetRingCount(); ++r) rings.push_back(polygon->GetRing(r).count);
    }
    std::vector<clsDPoint> points;
    bool closed;
    std::vector<std::int32_t> rings;
};

::testing::AssertionResult AsBefore(const clsDrawnObject* f, const Shape& before) {
    const Shape now(f);
    // Sizes are compared first, since the loop indexes both vectors by one count. Ordinates are
    // then compared without tolerance, so an undo has to restore them exactly.
    if (now.points.size() != before.points.size()) return ::testing::AssertionFailure() << now.points.size() << " points";
    for (std::size_t i = 0; i < now.points.size(); ++i)
        if (now.points[i].x != before.points[i].x || now.points[i].y != before.points[i].y)
            return ::testing::AssertionFailure() << "point " << i << " moved";
    if (now.closed != before.closed) return ::testing::AssertionFailure() << "closed flag changed";
    if (now.rings != before.rings) return ::testing::AssertionFailure() << "rings changed";
    return ::testing::AssertionSuccess();
}

// Ordinates to the micron, where Same allows a millimetre.
::testing::AssertionResult Exactly(const std::vector<clsDPoint>& got, const std::vector<clsDPoint>& want) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " points, not " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].x != want[i].x || got[i].y != want[i].y)
            return ::testing::AssertionFailure() << "point " << i << " at " << got[i].x << ", " << got[i].y;
    return ::testing::AssertionSuccess();
}

class TapVertices : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        m_pDoc->MakeDefaultSelection();
        // A size of 0 does not switch undo off: the tests find one step after an edit and undo it.
        m_pDoc->GetUndoManager().SetStackSize(0);
        m_pDoc->AddHandler(&begun, &Begun::Hear);
    }
    void TearDown() override {
        // The handler's context is a member of this fixture, so the handler goes before the base's
        // TearDown runs.
        m_pDoc->RemoveHandler(&begun);
        SelectionTest::TearDown();
    }
    // Taps in tapping order: the last is tap 0.
    void Tap(const std::vector<clsDPoint>& taps) {
        // The operations heard so far are forgotten too, so features have to be made before the
        // tap for their operations not to count. Undo steps are not cleared here.
        m_pDoc->ClearTaps();
        begun.codes.clear();
        for (const clsDPoint& p : taps) m_pDoc->GetTapStack()->Push(clsTap(p, HIT, HIT));
    }
    clsDrawnObject* HeldLine(const std::vector<clsDPoint>& points, bool closed = false) {
        return Held(NewLine(points, closed));
    }
    clsDrawnObject* HeldPolygon(const std::vector<std::vector<clsDPoint>>& rings) {
        // The unique_ptr gives up the polygon and Held takes it over.
        return Held(static_cast<clsDrawnObject*>(Polygon(rings).release()));
    }
    clsDrawnObject* ReadOnlyLine(const std::vector<clsDPoint>& points) {
        // The area has to exist, and be set on the line, before Held puts the line into the
        // document; the area is part of the key it is found by.
        m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
        clsDrawnObject* line = NewLine(points);
        line->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
        return Held(line);
    }
    // Out of the way of the next case.
    void Forget(const std::vector<clsDrawnObject*>& features) {
        for (clsDrawnObject* f : features) m_pDoc->DeleteFeature(f);
        // Cleared after the deletions, so that no step of theirs is left to spoil the next case's
        // count of one.
        Undo().ClearTransactions();
    }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }
    // Nothing opened and nothing to undo.
    ::testing::AssertionResult NoStep() {
        if (!begun.codes.empty()) return ::testing::AssertionFailure() << "operation " << begun.codes[0] << " begun";
        if (Undo().GetCount() != 0) return ::testing::AssertionFailure() << Undo().GetCount() << " undo steps";
        return ::testing::AssertionSuccess();
    }
    // Exactly one step of that code, under that outermost operation.
    ::testing::AssertionResult OneStep(std::int32_t operation, std::int32_t label) {
        // The whole list is compared, so a second outermost operation fails the check just as a
        // missing one does. The step's label is a code of its own, separate from the operation's.
        if (begun.codes != std::vector<std::int32_t>{operation})
            return ::testing::AssertionFailure() << begun.codes.size() << " operations begun";
        if (Undo().GetCount() != 1) return ::testing::AssertionFailure() << Undo().GetCount() << " undo steps";
        if (Undo().GetCurrentCode() != label) return ::testing::AssertionFailure() << "label " << Undo().GetCurrentCode();
        return ::testing::AssertionSuccess();
    }

    Begun begun;
};

const clsDPoint A = M(0, 0), B = M(10, 0), C = M(20, 0), D = M(30, 0);

}  // namespace

// ---- Inserting ----

TEST_F(TapVertices, ATapPutsAVertexAtTheFootOrAtTheTapItself) {
    // The tap (3, 1.3) lies about 1.3 cm off the slanted line. With exact the vertex goes to the
    // tap and bends the line; otherwise it goes to the foot of the perpendicular, (7 * 3 + 3 *
    // 1.3) / 58 = 0.4293 of the way along.
    const clsDPoint slantEnd = M(7, 3);
    struct Case {
        const char* what;
        std::vector<clsDPoint> line;
        std::vector<clsDPoint> taps;
        bool exact;
        std::vector<clsDPoint> points;
        // Counts vertices made, not taps handled: the second of two taps at one place finds a
        // vertex there and adds none.
        std::int32_t inserted;
    } const cases[] = {
        // The foot (3.00517, 1.28793) to the millimetre.
        {"the foot", {A, slantEnd}, {M(3, 1.3)}, false, {A, M(3.005, 1.288), slantEnd}, 1},
        {"exact", {A, slantEnd}, {M(3, 1.3)}, true, {A, M(3, 1.3), slantEnd}, 1},
        {"two taps on one line", {A, B, C}, {M(5, 0.02), M(15, -0.02)}, false, {A, M(5, 0), B, M(15, 0), C}, 2},
        {"two taps at one place", {A, B, C}, {M(5, 0.02), M(5, 0.02)}, false, {A, M(5, 0), B, C}, 1},
    };
    for (const Case& k : cases) {
        clsDrawnObject* line = HeldLine(k.line);
        const Shape before(line);
        Tap(k.taps);
        // A status left over from earlier must be replaced by the call.
        m_pDoc->SetErrorStatus(-5);
        EXPECT_EQ(m_pDoc->TapsInsertPoints(ALL_TAPS, k.exact), k.inserted) << k.what;
        EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_DONE) << k.what;
        EXPECT_TRUE(Exactly(PointsOf(line), k.points)) << k.what;
        EXPECT_EQ(m_pDoc->TapCount(), 0) << k.what;
        // Even two insertions make one step, so the single Undo below has to take both out.
        EXPECT_TRUE(OneStep(OPERATION_TAPS_INSERT_POINTS, UNDO_INSERT_POINTS)) << k.what;
        ASSERT_EQ(Undo().Undo(), 0);
        EXPECT_TRUE(AsBefore(line, before)) << k.what;
        Forget({line});
    }
}

// Two squares sharing the edge x = 10: the vertex goes into both, the common boundary is as
// long as the path through the vertex and the squares do not overlap.
TEST_F(TapVertices, AVertexOnASharedBoundaryGoesIntoBothPolygons) {
    const geostest::GeosBase geos;
    GEOSContextHandle_t h = geos.Handle();
    auto measure = [&](const clsDrawnObject* west, const clsDrawnObject* east, double* shared, double* overlap) {
        GEOSGeometry* w = geos.Polygon({PointsOf(west)});
        GEOSGeometry* e = geos.Polygon({PointsOf(east)});
        GEOSGeometry* wb = GEOSBoundary_r(h, w);
        GEOSGeometry* eb = GEOSBoundary_r(h, e);
        // Intersecting the boundaries gives the common edge, whose length is measured;
        // intersecting the polygons gives the area they overlap in, which must be 0.
        GEOSGeometry* common = GEOSIntersection_r(h, wb, eb);
        GEOSGeometry* both = GEOSIntersection_r(h, w, e);
        GEOSLength_r(h, common, shared);
        GEOSArea_r(h, both, overlap);
        // GEOS leaves these geometries to the caller to free, so all six are destroyed here.
        for (GEOSGeometry* g : {w, e, wb, eb, common, both}) geos.Destroy(g);
    };
    // The tap is 3 cm east of the shared edge, within reach of both squares.
    const clsDPoint tap = M(10.03, 5);
    struct Case {
        bool exact;
        clsDPoint vertex;
    } const cases[] = {{false, M(10, 5)}, {true, tap}};
    for (const Case& k : cases) {
        clsDrawnObject* west = HeldPolygon({{M(0, 0), M(10, 0), M(10, 10), M(0, 10)}});
        clsDrawnObject* east = HeldPolygon({{M(10, 0), M(20, 0), M(20, 10), M(10, 10)}});
        const Shape westBefore(west), eastBefore(east);
        double sharedBefore = 0, overlap = 0;
        measure(west, east, &sharedBefore, &overlap);
        ASSERT_DOUBLE_EQ(sharedBefore, 10e6);

        Tap({tap});
        // One tap, two vertices: the result counts one for each polygon.
        EXPECT_EQ(m_pDoc->TapsInsertPoints(1, k.exact), 2) << k.exact;
        EXPECT_TRUE(Exactly(PointsOf(west), {M(0, 0), M(10, 0), k.vertex, M(10, 10), M(0, 10)})) << k.exact;
        // The west ring runs up the edge, so the vertex falls between two of its points. The east
        // ring meets the edge in its closing segment, from (10, 10) back to (10, 0), so the vertex
        // becomes its last point.
        EXPECT_TRUE(Exactly(PointsOf(east), {M(10, 0), M(20, 0), M(20, 10), M(10, 10), k.vertex})) << k.exact;
        double shared = 0;
        measure(west, east, &shared, &overlap);
        // For the exact vertex the path is two legs of sqrt(5^2 + 0.03^2) m, together about
        // 10.00018 m: 180 microns more than the straight edge, well above the tolerance of 1. Had
        // that vertex gone into one square alone, the shared length would fall short.
        const double path = M(10, 0).Distance(k.vertex) + k.vertex.Distance(M(10, 10));
        EXPECT_NEAR(shared, path, 1.0) << k.exact;
        EXPECT_EQ(overlap, 0.0) << k.exact;
        if (!k.exact) {
            EXPECT_DOUBLE_EQ(shared, sharedBefore);
        }

        EXPECT_TRUE(OneStep(OPERATION_TAPS_INSERT_POINTS, UNDO_INSERT_POINTS)) << k.exact;
        ASSERT_EQ(Undo().Undo(), 0);
        EXPECT_TRUE(AsBefore(west, westBefore)) << k.exact;
        EXPECT_TRUE(AsBefore(east, eastBefore)) << k.exact;
        Forget({west, east});
    }
}

TEST_F(TapVertices, NoVertexGoesWhereOneIsAlreadyThere) {
    clsDrawnObject* line = HeldLine({A, B, C});
    clsDrawnObject* cross = HeldLine({M(20, -10), C, M(20, 10)});
    const Shape lineBefore(line), crossBefore(cross);
    struct Case {
        const char* what;
        clsDPoint tap;
        bool exact;
    } const cases[] = {
        {"the foot on a vertex", M(10, 0.02), false},
        // Every near segment ends at the tap: no distance to go by.
        {"on a vertex", B, false},
        {"on a vertex, exact", B, true},
        {"on a vertex two lines share", C, false},
        {"on a vertex two lines share, exact", C, true},
    };
    for (const Case& k : cases) {
        Tap({k.tap});
        m_pDoc->SetErrorStatus(-5);
        EXPECT_EQ(m_pDoc->TapsInsertPoints(ALL_TAPS, k.exact), 0) << k.what;
        EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_DONE) << k.what;
        // The taps are used up though nothing was inserted, and no operation is opened for them.
        EXPECT_EQ(m_pDoc->TapCount(), 0) << k.what;
        EXPECT_TRUE(NoStep()) << k.what;
    }
    EXPECT_TRUE(AsBefore(line, lineBefore));
    EXPECT_TRUE(AsBefore(cross, crossBefore));
}

// The later tap is handled first: a line it finds is searched again for an earlier tap that
// lies away from every feature.
TEST_F(TapVertices, AFarTapCountsOnlyAfterALineWasFound) {
    const clsDPoint on = M(5, 0.02), away = M(15, 1);
    struct Case {
        const char* what;
        std::vector<clsDPoint> taps;
        std::vector<clsDPoint> points;
    } const cases[] = {
        {"away, then on the line", {away, on}, {A, M(5, 0), B, M(15, 0), C}},
        {"on the line, then away", {on, away}, {A, M(5, 0), B, C}},
    };
    for (const Case& k : cases) {
        clsDrawnObject* line = HeldLine({A, B, C});
        // In the first case (5, 0.02) is pushed last and so is tap 0: it finds the line, and (15,
        // 1), a metre off, is then put at its foot (15, 0). In the second case the far tap comes
        // first, with no line found yet, and is dropped.
        Tap(k.taps);
        // The line starts with three points, so the expected result is the points beyond those: 5
        // - 3 = 2 or 4 - 3 = 1.
        EXPECT_EQ(m_pDoc->TapsInsertPoints(ALL_TAPS, false), static_cast<std::int32_t>(k.points.size()) - 3) << k.what;
        EXPECT_TRUE(Exactly(PointsOf(line), k.points)) << k.what;
        Forget({line});
    }
}

// With nothing selected the nearest line sets the distance, 1 cm, and gets the vertex. A selected
// line sets it instead: with the upper one selected the distance is 3 cm, which the nearer lower
// line does not have, so it gets nothing. With both selected 1 cm is again the least.
TEST_F(TapVertices, ASelectedLineAmongSeveralSetsTheDistance) {
    // The tap lies 1 cm from the lower line and 3 cm from the upper one.
    clsDrawnObject* lower = HeldLine({A, B});
    clsDrawnObject* upper = HeldLine({M(0, 0.04), M(10, 0.04)});
    struct Case {
        const char* what;
        std::vector<clsDrawnObject*> selected;
        bool lowerGets;
        bool upperGets;
    } const cases[] = {
        {"none selected", {}, true, false},
        {"the farther selected", {upper}, false, true},
        {"both selected", {lower, upper}, true, false},
    };
    for (const Case& k : cases) {
        const Shape lowerBefore(lower), upperBefore(upper);
        m_pDoc->ClearSelection();
        for (clsDrawnObject* f : k.selected) m_pDoc->SelectFeature(f);
        Tap({M(5, 0.01)});
        EXPECT_EQ(m_pDoc->TapsInsertPoints(1, false), 1) << k.what;
        EXPECT_EQ(lower->GetCount(), k.lowerGets ? 3 : 2) << k.what;
        EXPECT_EQ(upper->GetCount(), k.upperGets ? 3 : 2) << k.what;
        if (k.upperGets) {
            EXPECT_TRUE(Exactly(PointsOf(upper), {M(0, 0.04), M(5, 0.04), M(10, 0.04)})) << k.what;
        }
        ASSERT_EQ(Undo().Undo(), 0);
        EXPECT_TRUE(AsBefore(lower, lowerBefore)) << k.what;
        EXPECT_TRUE(AsBefore(upper, upperBefore)) << k.what;
        Undo().ClearTransactions();
    }
}

// The editable line of a shared pair comes first in key order: a refusal of the other still
// leaves it untouched.
TEST_F(TapVertices, ARefusedInsertionChangesNothing) {
    clsDrawnObject* editable = HeldLine({A, B});
    clsDrawnObject* readOnly = ReadOnlyLine({A, B});
    const Shape editableBefore(editable), readOnlyBefore(readOnly);
    Tap({M(5, 0.02), M(2, 0.02)});
    // A result of 0 also comes back when the tap hits an existing vertex, so the error status is
    // what tells a refusal apart. The taps are gone even so, unlike after a refused deletion.
    EXPECT_EQ(m_pDoc->TapsInsertPoints(ALL_TAPS, false), 0);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    EXPECT_EQ(m_pDoc->TapCount(), 0);
    EXPECT_TRUE(NoStep());
    EXPECT_TRUE(AsBefore(editable, editableBefore));
    EXPECT_TRUE(AsBefore(readOnly, readOnlyBefore));
}

// ---- Deleting ----

TEST_F(TapVertices, TheVertexUnderATapGoesUnlessItsPartWouldBeTooSmall) {
    const std::vector<clsDPoint> triangle = {A, B, M(10, 10)};
    const std::vector<clsDPoint> square = {A, B, M(10, 10), M(0, 10)};
    struct Case {
        const char* what;
        std::vector<clsDPoint> line;
        bool closed;
        clsDPoint tap;
        // An open line keeps at least two points and a closed one three: the triangle stays whole,
        // while the square may lose A and becomes a closed triangle.
        std::vector<clsDPoint> points;  // none: nothing goes
    } const cases[] = {
        {"middle vertex", {A, B, C}, false, B, {A, C}},
        {"last vertex", {A, B, C}, false, C, {A, B}},
        {"first vertex", {A, B, C, D}, false, A, {B, C, D}},
        {"two-point line", {A, B}, false, A, {}},
        {"closed triangle", triangle, true, B, {}},
        {"closed square", square, true, A, {B, M(10, 10), M(0, 10)}},
    };
    for (const Case& k : cases) {
        clsDrawnObject* line = HeldLine(k.line, k.closed);
        const Shape before(line);
        Tap({k.tap});
        // A part too small to lose a vertex is no error: the result is still DOC_DONE and the tap
        // is used up, but no step is made.
        EXPECT_EQ(m_pDoc->TapsDeletePoints(ALL_TAPS), DOC_DONE) << k.what;
        EXPECT_EQ(m_pDoc->TapCount(), 0) << k.what;
        if (k.points.empty()) {
            EXPECT_TRUE(AsBefore(line, before)) << k.what;
            EXPECT_TRUE(NoStep()) << k.what;
        } else {
            EXPECT_TRUE(Exactly(PointsOf(line), k.points)) << k.what;
            EXPECT_EQ(line->IsClosed(), k.closed) << k.what;
            EXPECT_TRUE(OneStep(OPERATION_TAPS_DELETE_POINTS, UNDO_DELETE_POINTS)) << k.what;
            ASSERT_EQ(Undo().Undo(), 0);
            EXPECT_TRUE(AsBefore(line, before)) << k.what;
        }
        Forget({line});
    }
}

TEST_F(TapVertices, AVertexOfAPolygonRingGoesFromThatRing) {
    const std::vector<clsDPoint> outer = {A, M(100, 0), M(100, 100), M(0, 100)};
    const std::vector<clsDPoint> hole = {M(40, 40), M(60, 40), M(60, 60), M(50, 65), M(40, 60)};
    clsDrawnObject* polygon = HeldPolygon({outer, hole});
    const Shape before(polygon);
    // Writeable only round the hole: its first vertex's neighbours are its own last and
    // second vertices, not the outer ring's last.
    memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), Rectangle(M(30, 30), M(70, 70)));
    Tap({M(40, 40)});
    ASSERT_EQ(m_pDoc->TapsDeletePoints(1), DOC_DONE);
    EXPECT_TRUE(Exactly(PointsOf(polygon), {A, M(100, 0), M(100, 100), M(0, 100), M(60, 40), M(60, 60), M(50, 65),
                                            M(40, 60)}));
    // The hole goes from five points to four, while the outer ring keeps its four.
    EXPECT_EQ(static_cast<clsNTPolygon*>(polygon)->GetRing(1).count, 4);
    EXPECT_TRUE(OneStep(OPERATION_TAPS_DELETE_POINTS, UNDO_DELETE_POINTS));
    ASSERT_EQ(Undo().Undo(), 0);
    EXPECT_TRUE(AsBefore(polygon, before));

    // An outer vertex reaches outside the region.
    Tap({M(100, 100)});
    EXPECT_EQ(m_pDoc->TapsDeletePoints(1), DOC_REFUSED);
    EXPECT_TRUE(AsBefore(polygon, before));
}

TEST_F(TapVertices, AVertexTwoLinesShareGoesFromOneOfThem) {
    clsDrawnObject* first = HeldLine({A, B, C});
    clsDrawnObject* second = HeldLine({M(10, -10), B, M(10, 10)});
    // The first case relies on this order of IDs.
    ASSERT_LT(first->GetID(), second->GetID());
    struct Case {
        const char* what;
        std::vector<clsDrawnObject*> selected;
        clsDrawnObject* loses;
    } const cases[] = {
        {"none selected: the first in key order", {}, first},
        {"the second selected", {second}, second},
        {"both selected", {first, second}, first},
    };
    for (const Case& k : cases) {
        const Shape firstBefore(first), secondBefore(second);
        m_pDoc->ClearSelection();
        for (clsDrawnObject* f : k.selected) m_pDoc->SelectFeature(f);
        Tap({B});
        EXPECT_EQ(m_pDoc->TapsDeletePoints(1), DOC_DONE) << k.what;
        // One tap takes one vertex from one line, so the other line keeps its vertex at B and its
        // three points.
        EXPECT_EQ(first->GetCount(), k.loses == first ? 2 : 3) << k.what;
        EXPECT_EQ(second->GetCount(), k.loses == second ? 2 : 3) << k.what;
        ASSERT_EQ(Undo().Undo(), 0);
        EXPECT_TRUE(AsBefore(first, firstBefore)) << k.what;
        EXPECT_TRUE(AsBefore(second, secondBefore)) << k.what;
        Undo().ClearTransactions();
    }
}

TEST_F(TapVertices, EachTapDeletesFromTheFeatureFoundAtIt) {
    clsDrawnObject* south = HeldLine({A, B, C, D});
    clsDrawnObject* north = HeldLine({M(0, 50), M(10, 50), M(20, 50), M(30, 50)});
    const Shape southBefore(south), northBefore(north);
    // A tap away from every vertex and a second tap on a vertex already gone are passed by.
    Tap({M(10, 50), B, M(5, 20), M(20, 50), B});
    // Taps are handled from the last pushed: B leaves the south line, (20, 50) the north one, (5,
    // 20) finds nothing, the second B finds no vertex any more, and (10, 50) leaves the north
    // line.
    EXPECT_EQ(m_pDoc->TapsDeletePoints(ALL_TAPS), DOC_DONE);
    EXPECT_TRUE(Exactly(PointsOf(south), {A, C, D}));
    EXPECT_TRUE(Exactly(PointsOf(north), {M(0, 50), M(30, 50)}));
    EXPECT_EQ(m_pDoc->TapCount(), 0);
    EXPECT_TRUE(OneStep(OPERATION_TAPS_DELETE_POINTS, UNDO_DELETE_POINTS));
    ASSERT_EQ(Undo().Undo(), 0);
    EXPECT_TRUE(AsBefore(south, southBefore));
    EXPECT_TRUE(AsBefore(north, northBefore));

    // Only the first two taps.
    Tap({M(10, 50), B, M(20, 50)});
    // The first two are the last two pushed, (20, 50) and B; (10, 50) stays on the stack, so the
    // north line keeps that vertex.
    EXPECT_EQ(m_pDoc->TapsDeletePoints(2), DOC_DONE);
    EXPECT_TRUE(Exactly(PointsOf(south), {A, C, D}));
    EXPECT_TRUE(Exactly(PointsOf(north), {M(0, 50), M(10, 50), M(30, 50)}));
    EXPECT_EQ(m_pDoc->TapCount(), 1);
}

TEST_F(TapVertices, NoVertexUnderTheTapsOrARefusalKeepsTheTaps) {
    clsDrawnObject* line = HeldLine({A, B, C});
    clsDrawnObject* readOnly = ReadOnlyLine({M(0, 80), M(10, 80), M(20, 80)});
    const Shape lineBefore(line), readOnlyBefore(readOnly);
    struct Case {
        const char* what;
        std::vector<clsDPoint> taps;
        std::int32_t n;
        std::int32_t result;
    } const cases[] = {
        {"beside a segment", {M(5, 0.02)}, ALL_TAPS, LINE_NOT_FOUND},
        {"nothing there", {M(5, 30)}, ALL_TAPS, LINE_NOT_FOUND},
        {"no taps", {}, ALL_TAPS, LINE_NOT_FOUND},
        {"none asked for", {B}, 0, LINE_NOT_FOUND},
        {"read-only area", {B, M(10, 80)}, ALL_TAPS, DOC_REFUSED},
    };
    for (const Case& k : cases) {
        Tap(k.taps);
        EXPECT_EQ(m_pDoc->TapsDeletePoints(k.n), k.result) << k.what;
        // Unlike a finished deletion, these results leave the taps in place. In the read-only case
        // the deletion at B, which alone would be allowed, is not carried out either: the refusal
        // covers the whole call.
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(k.taps.size())) << k.what;
        EXPECT_TRUE(NoStep()) << k.what;
    }
    // Checked once after all cases, as a change made by one of them would still show here.
    EXPECT_TRUE(AsBefore(line, lineBefore));
    EXPECT_TRUE(AsBefore(readOnly, readOnlyBefore));
}

}  // namespace vertextest
