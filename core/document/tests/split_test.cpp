// Splitting lines by index, at a vertex under the tap and next to the tap: the pieces made,
// the refusals that change nothing, a refused piece that leaves the line whole, one undo step
// that puts everything back, and dimensions that follow the far part.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/geos_testing.h"
#include "core/storage/RASTER.h"
#include "platform/testing/testing.h"

namespace splittest {
namespace {

using platform::testing::scriptedPrompter;

// Far more taps than a test puts on the stack, so a call that is given this number works with
// whatever is there.
constexpr std::int32_t ALL_TAPS = 0x7fffffff;

// Points (exactly), closed flag and time stamp: what a line must get back.
using LineState = std::tuple<std::vector<std::pair<double, double>>, bool, std::uint32_t>;

// The coordinates are copied out as plain doubles and compared without tolerance, so an undo that
// brings a vertex back even slightly moved is caught.
LineState StateOf(const clsDrawnObject* line) {
    std::vector<std::pair<double, double>> xy;
    for (const clsDPoint& p : PointsOf(line)) xy.emplace_back(p.x, p.y);
    return {xy, line->IsClosed(), line->GetTimestamp().GetValue()};
}

// Holds what the split tests share: lines with a recognisable time stamp, a stack with a single
// tap, a log of begun operations, and the check that one undo brings everything back.
class Split : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        active = m_pDoc->MakeDefaultSelection();
        Undo().SetStackSize(0);
        // The document exists only after the base SetUp. The fixture itself is the context, which
        // is how the static Hear finds its log and how RemoveHandler names the entry.
        m_pDoc->AddHandler(this, &Split::Hear);
    }
    void TearDown() override {
        // Unhooked while the document is still there, before the base class takes the fixture
        // down.
        m_pDoc->RemoveHandler(this);
        SelectionTest::TearDown();
    }
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        // The code is tested first, because parameter is read as a 32-bit number for this one
        // notification and may be something else for others.
        if (code == NOTIFY_OPERATION_BEGUN)
            static_cast<Split*>(context)->begun.push_back(*static_cast<std::int32_t*>(parameter));
    }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }
    // A held line with a time stamp of its own, so that a restored stamp shows.
    clsDrawnObject* HeldLine(const std::vector<clsDPoint>& points, bool closed = false) {
        clsDrawnObject* line = Held(NewLine(points, closed));
        line->SetTimestamp(clsTimestamp(4321));
        return line;
    }
    // Leaves exactly one tap on the stack, whatever was there before. The default hit size serves
    // taps placed right on a vertex; tests that tap beside a line pass a larger one.
    void Tap(const clsDPoint& p, double hit = 100000) {
        m_pDoc->ClearTaps();
        m_pDoc->GetTapStack()->Push(clsTap(p, hit, hit));
    }
    // One split step, opened as the outermost operation 212, and undoing it puts the line
    // back and takes the piece (if any) out.
    void ExpectOneStepUndone(clsDrawnObject* line, const LineState& before, std::int32_t features) {
        // Compared as a whole list, so a nested operation that reported itself as well would fail
        // here. It is read before the undo, which must not be able to add to it.
        EXPECT_EQ(begun, std::vector<std::int32_t>{OPERATION_TAPS_SPLIT});
        // The ASSERTs end this helper and not the calling test, which goes on with its next step.
        ASSERT_EQ(Undo().GetCount(), 1);
        EXPECT_EQ(Undo().GetCurrentCode(), UNDO_SPLIT_LINE);
        ASSERT_EQ(Undo().Undo(), 0);
        EXPECT_EQ(StateOf(line), before);
        // The count is taken after the undo, so it shows that the piece has left the document.
        EXPECT_EQ(m_pDoc->GetFeatureCount(), features);
    }
    // The piece a split made: none where none is expected, else the points expected.
    static void ExpectPiece(clsDrawnObject* piece, const std::vector<clsDPoint>& expected) {
        if (expected.empty()) {
            EXPECT_EQ(piece, nullptr);
        } else {
            ASSERT_NE(piece, nullptr);
            EXPECT_TRUE(Same(PointsOf(piece), expected));
        }
    }
    // Back to an empty document for the next case.
    void Forget(clsDrawnObject* line) {
        // The selection goes first, so that it does not refer to a line that is being deleted.
        m_pDoc->ClearSelection();
        m_pDoc->DeleteFeature(line);
        // Cleared after the deletion, so that anything the deletion may have recorded goes as
        // well; the next case expects exactly one step.
        Undo().ClearTransactions();
        begun.clear();
    }

    clsSelection* active = nullptr;
    // Codes of the operations heard since the last clear. A refused split must leave it empty,
    // which shows that it was refused before an operation was opened.
    std::vector<std::int32_t> begun;
};

// Four points on one straight line, 10 m apart, so each vertex of a result can be told by its
// letter.
const clsDPoint A = M(0, 0), B = M(10, 0), C = M(20, 0), D = M(30, 0);

}  // namespace

TEST_F(Split, AnOpenLineIsCutInTwoAndAClosedOneOpened) {
    // The split vertex belongs to both results. Cut at 2, an open A B C D becomes A B C and C D,
    // while the closed line turns into C D A B C: five points, starting and ending at the split
    // vertex.
    struct Case {
        const char* what;
        bool closed;
        std::int32_t index;
        std::vector<clsDPoint> line;
        std::vector<clsDPoint> piece;  // none for a closed line
    } const cases[] = {
        {"open at 2", false, 2, {A, B, C}, {C, D}},
        {"open at 1", false, 1, {A, B}, {B, C, D}},
        {"closed at 2", true, 2, {C, D, A, B, C}, {}},
        {"closed at 0", true, 0, {A, B, C, D, A}, {}},
        {"closed at 3", true, 3, {D, A, B, C, D}, {}},
    };
    // Every case starts from an empty document, which is why one feature is expected where no
    // piece is made and again after each undo.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clsDrawnObject* line = HeldLine({A, B, C, D}, k.closed);
        const LineState before = StateOf(line);
        clsDrawnObject* piece = line;  // must be overwritten
        ASSERT_EQ(m_pDoc->SplitFeatureAtIndex(line, k.index, &piece), DOC_DONE);
        EXPECT_TRUE(Same(PointsOf(line), k.line));
        // Holds for both kinds: an open line stays open, and a closed one has been opened at the
        // split vertex.
        EXPECT_FALSE(line->IsClosed());
        if (k.piece.empty()) {
            EXPECT_EQ(piece, nullptr);
            EXPECT_EQ(m_pDoc->GetFeatureCount(), 1);
        } else {
            ASSERT_NE(piece, nullptr);
            EXPECT_TRUE(Same(PointsOf(piece), k.piece));
            EXPECT_EQ(piece->GetClassID(), CLASSID_POLYLINE);
            EXPECT_FALSE(piece->IsClosed());
            // The area's next ID: the line was the last feature it took.
            EXPECT_EQ(piece->GetAreaID(), line->GetAreaID());
            EXPECT_EQ(piece->GetID(), line->GetID() + 1);
            EXPECT_TRUE(m_pDoc->HoldsFeature(piece));
        }
        ExpectOneStepUndone(line, before, 1);
        Forget(line);
    }
}

TEST_F(Split, AnIndexAtAnEndOrOffTheLineChangesNothing) {
    clsDrawnObject* open = HeldLine({A, B, C, D});
    clsDrawnObject* ring = HeldLine({A, B, C, D}, true);
    // Indexes 0 and 3 are ends of the open line, where one side would be left with a single point.
    // On the ring they are ordinary vertices, so it is refused only outside 0 to 3. For 0x7fffffff
    // even index + 1 would not fit in 32 bits.
    struct Case {
        clsDrawnObject* line;
        std::int32_t index;
    } const cases[] = {{open, 0}, {open, 3}, {open, -1}, {open, 4}, {open, 0x7fffffff}, {ring, -1}, {ring, 4}};
    const LineState openBefore = StateOf(open), ringBefore = StateOf(ring);
    for (const Case& k : cases) {
        // Preset to a real feature, so the null expected afterwards must have been written by the
        // refused call.
        clsDrawnObject* piece = open;
        EXPECT_EQ(m_pDoc->SplitFeatureAtIndex(k.line, k.index, &piece), BAD_FEATURE_POINT) << k.index;
        EXPECT_EQ(piece, nullptr);
    }
    EXPECT_EQ(StateOf(open), openBefore);
    EXPECT_EQ(StateOf(ring), ringBefore);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 2);
    EXPECT_TRUE(begun.empty());
    EXPECT_EQ(Undo().GetCount(), 0);
}

// Points that are no line (a text's place, an arc's, a ring's corners, a raster's corners)
// are not cut by index: a piece of them would be no such object.
TEST_F(Split, WhatIsNoLineIsNotSplitByIndex) {
    const clsDPoint corners[4] = {A, B, M(10, 10), M(0, 10)};
    // Held takes a bare pointer, so the polygon is released from its owner first. The text is
    // tried at index 0, yet the answer must still be the wrong type and not a bad point: the type
    // decides before the index does.
    struct Case {
        const char* what;
        clsDrawnObject* object;
        std::int32_t index;
    } const cases[] = {
        {"text", Held(new clsText(0, "label", B)), 0},
        {"arc", Held(new clsCircularArc(0, B, 1e6, 0, QUARTER)), 1},
        {"polygon", Held(Polygon({kSquare}).release()), 1},
        {"raster", Held(new clsRaster(0, 4, corners, "aerial.tif")), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<clsDPoint> before = PointsOf(k.object);
        // Kept as well as the points, since opening a closed object could change this flag while
        // its corners stayed the same.
        const bool closed = k.object->IsClosed();
        clsDrawnObject* piece = k.object;
        EXPECT_EQ(m_pDoc->SplitFeatureAtIndex(k.object, k.index, &piece), BAD_FEATURE_TYPE);
        EXPECT_EQ(piece, nullptr);
        EXPECT_TRUE(Same(PointsOf(k.object), before));
        EXPECT_EQ(k.object->IsClosed(), closed);
    }
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 4);
    EXPECT_TRUE(begun.empty());
    EXPECT_EQ(Undo().GetCount(), 0);
}

// Random open lines split at a random inner vertex: the two pieces meet at that vertex, run
// on as the line did, and GEOS finds their union to be the line.
TEST_F(Split, RandomLinesSplitIntoPiecesWhoseUnionIsTheLine) {
    const geostest::GeosBase geos;
    GEOSContextHandle_t h = geos.Handle();
    // Each round seeds a generator of its own and names the seed in the trace, so a failing line
    // can be made again without the rounds before it.
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        std::vector<clsDPoint> points;
        // On the millimetre grid, which the line keeps exactly.
        for (int i = pick(3, 40); i > 0; --i) points.push_back(P(pick(0, 100000), pick(0, 100000)));
        const auto count = static_cast<std::int32_t>(points.size());
        // Inner vertices only: with three points the range is 1 to 1, with forty it is 1 to 38.
        const std::int32_t at = pick(1, count - 2);
        clsDrawnObject* line = HeldLine(points);
        const LineState before = StateOf(line);
        clsDrawnObject* piece = nullptr;
        ASSERT_EQ(m_pDoc->SplitFeatureAtIndex(line, at, &piece), DOC_DONE);
        ASSERT_NE(piece, nullptr);
        const std::vector<clsDPoint> near = PointsOf(line), far = PointsOf(piece);
        // The end iterator is exclusive, hence the + 1. Five points split at 2 leave 0, 1, 2 on
        // the line and 2, 3, 4 on the piece.
        EXPECT_TRUE(Same(near, {points.begin(), points.begin() + at + 1}));
        EXPECT_TRUE(Same(far, {points.begin() + at, points.end()}));

        // Both sides noded: a line that crosses itself is compared as the lines it is made of.
        GEOSGeometry* whole = geos.Line(points);
        GEOSGeometry* noded = GEOSUnaryUnion_r(h, whole);
        GEOSGeometry* first = geos.Line(near);
        GEOSGeometry* second = geos.Line(far);
        GEOSGeometry* joined = GEOSUnion_r(h, first, second);
        // GEOS answers 1 for equal, 0 for different and 2 for an error, so the result is compared
        // with 1 and not merely taken as true.
        EXPECT_EQ(GEOSEquals_r(h, joined, noded), 1);
        for (GEOSGeometry* g : {whole, noded, first, second, joined}) geos.Destroy(g);

        ExpectOneStepUndone(line, before, 1);
        Forget(line);
    }
}

TEST_F(Split, ADatasetThatRefusesThePieceLeavesTheLineWhole) {
    clsDrawnObject* line = HeldLine({A, B, C, D});
    const LineState before = StateOf(line);
    // Makes the dataset refuse the piece, a failure that comes when the split is already under way
    // and not in its first checks.
    m_pWorld->Dataset(0).failAdd = true;
    scriptedPrompter().expect(1, "Unexpected failure to Add new feature.");
    clsDrawnObject* piece = line;
    EXPECT_EQ(m_pDoc->SplitFeatureAtIndex(line, 2, &piece), DOC_FAILED);
    EXPECT_EQ(piece, nullptr);
    EXPECT_EQ(StateOf(line), before);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 1) << "no piece";
    // The failed split must close what it opened as well as empty it; the next two checks cover
    // the open transaction and the operation depth.
    EXPECT_EQ(Undo().GetCount(), 0) << "no step left";
    EXPECT_FALSE(Undo().IsTransactionOpen());
    EXPECT_EQ(m_pDoc->GetOperationDepth(), 0);

    // Joined to a caller's step, the split takes back its own records only.
    m_pWorld->Dataset(0).failAdd = false;
    clsDrawnObject* other = HeldLine({M(0, 5), M(10, 5)});
    m_pWorld->Dataset(0).failAdd = true;
    Undo().Begin(UNDO_SPLIT_LINE);
    // The one record that belongs to the caller. It must outlive the failed split.
    Undo().Add(new clsFeatureChangeUndo(m_pDoc, other, 1));
    scriptedPrompter().expect(1, "Unexpected failure to Add new feature.");
    EXPECT_EQ(m_pDoc->SplitFeatureAtIndex(line, 1, &piece), DOC_FAILED);
    EXPECT_EQ(StateOf(line), before);
    ASSERT_TRUE(Undo().IsTransactionOpen());
    // The transaction is still the caller's and still open. A count of 1 shows that the records of
    // the split are gone and the caller's is not.
    EXPECT_EQ(Undo().GetNewest()->GetCount(), 1);
    Undo().End();
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 2);
}

TEST_F(Split, ADimensionOnTheFarPartFollowsItOntoThePiece) {
    clsDrawnObject* line = HeldLine({A, B, C, D});
    // Split at 1, the line keeps A B and the piece gets B C D. Both points of this dimension move,
    // and their vertex numbers drop by one: C from 2 to 1, D from 3 to 2.
    auto* far = Held(new clsDimension(0, Ref(line, 2), Ref(line, 3)));
    // Has one point on each side of the cut, so its two references end up on different features.
    auto* across = Held(new clsDimension(0, Ref(line, 0), Ref(line, 3)));
    const LineState before = StateOf(line);
    clsDrawnObject* piece = nullptr;
    ASSERT_EQ(m_pDoc->SplitFeatureAtIndex(line, 1, &piece), DOC_DONE);
    ASSERT_NE(piece, nullptr);
    // Each reference still names its point, now on the feature that holds it.
    struct Expect {
        clsDimension* dimension;
        std::int32_t ref;
        clsDrawnObject* on;
        clsDPoint point;
    } const expected[] = {{far, 0, piece, C}, {far, 1, piece, D}, {across, 0, line, A}, {across, 1, piece, D}};
    for (const Expect& e : expected) {
        const clsFeaturePointRef ref = e.dimension->GetRef(e.ref);
        EXPECT_FALSE(e.dimension->IsMarkedDeleted());
        EXPECT_EQ(ref.GetKey(), e.on->GetKey()) << e.ref;
        EXPECT_TRUE(Same({ref.GetPoint()}, {e.point})) << e.ref;
        // Looks the vertex up again by its number on the new feature. A reference that changed its
        // key but kept the old number would fail here, even if the point it carries were right.
        EXPECT_TRUE(Same({Vertex(e.on, ref.GetVertexIndex())}, {e.point})) << e.ref;
    }
    // The changes to the dimensions belong to the same step as the split, so a single undo also
    // puts their references back.
    ASSERT_EQ(Undo().GetCount(), 1);
    ASSERT_EQ(Undo().Undo(), 0);
    EXPECT_EQ(StateOf(line), before);
    for (clsDimension* dimension : {far, across}) {
        EXPECT_FALSE(dimension->IsMarkedDeleted());
        for (const clsFeaturePointRef& ref : dimension->GetRefs()) EXPECT_EQ(ref.GetKey(), line->GetKey());
    }
    EXPECT_TRUE(Same({far->GetRef(0).GetPoint(), far->GetRef(1).GetPoint()}, {C, D}));
}

// ---- At a vertex under the tap ----

TEST_F(Split, TheTapPicksOneLineThroughAnInnerVertex) {
    // A vertex that two lines share. A tap there is ambiguous until one of them is selected.
    const clsDPoint x = M(10, 50);
    clsDrawnObject* open = HeldLine({A, B, C, D});
    clsDrawnObject* ring = HeldLine({M(0, 20), M(10, 20), M(10, 30)}, true);
    clsDrawnObject* east = HeldLine({M(0, 50), x, M(20, 50)});
    clsDrawnObject* north = HeldLine({M(10, 40), x, M(10, 60)});
    Held(Polygon({{M(50, 0), M(60, 0), M(60, 10), M(50, 10)}}).release());
    const std::vector<clsDPoint> zigzag = {M(50, 30), M(60, 30), M(60, 40)};
    Held(new clsLinealFeature(0, 3, zigzag.data(), false));
    // The area is made first and set on the line before Held, so the line enters the document as
    // part of the read-only area.
    m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
    clsDrawnObject* readOnly = NewLine({M(0, 80), M(10, 80), M(20, 80)});
    readOnly->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
    Held(readOnly);

    // The lineal feature is refused for its type at an inner vertex, but at its end it is simply
    // not found. The kind of vertex is looked at before the type, so an end never reaches the type
    // check.
    struct Case {
        const char* what;
        clsDPoint tap;
        clsDrawnObject* select;  // made the only selected feature first
        std::int32_t result;
        clsDrawnObject* line;    // split, with these points left
        std::vector<clsDPoint> points;
    } const cases[] = {
        {"inner vertex", C, nullptr, DOC_DONE, open, {A, B, C}},
        {"vertex of a closed line", M(10, 20), nullptr, DOC_DONE, ring, {M(10, 20), M(10, 30), M(0, 20), M(10, 20)}},
        {"end of an open line", D, nullptr, LINE_NOT_FOUND, nullptr, {}},
        {"no vertex there", M(15, 0), nullptr, LINE_NOT_FOUND, nullptr, {}},
        {"two lines, neither selected", x, nullptr, LINE_NOT_FOUND, nullptr, {}},
        {"two lines, one selected", x, north, DOC_DONE, north, {M(10, 40), x}},
        {"closed polygon", M(60, 0), nullptr, BAD_FEATURE_TYPE, nullptr, {}},
        {"lineal feature", M(60, 30), nullptr, BAD_FEATURE_TYPE, nullptr, {}},
        {"end of a lineal feature", M(60, 40), nullptr, LINE_NOT_FOUND, nullptr, {}},
        {"read-only area", M(10, 80), nullptr, DOC_REFUSED, nullptr, {}},
    };
    // Taken once, before the first case. It serves them all because each split is undone before
    // the next tap.
    std::map<clsDrawnObject*, LineState> all;
    for (clsDrawnObject* f : {open, ring, east, north, readOnly}) all.emplace(f, StateOf(f));
    const std::int32_t features = m_pDoc->GetFeatureCount();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A selection left from an earlier case would decide between the two crossing lines and
        // spoil the row where neither is selected.
        m_pDoc->ClearSelection();
        if (k.select) m_pDoc->SelectFeature(k.select);
        Tap(k.tap);
        clsDrawnObject* piece = open;
        ASSERT_EQ(m_pDoc->TapsSplit(1, &piece), k.result);
        EXPECT_EQ(m_pDoc->TapCount(), 1) << "the tap stays";
        if (!k.line) {
            EXPECT_EQ(piece, nullptr);
            EXPECT_TRUE(begun.empty());
            EXPECT_EQ(Undo().GetCount(), 0);
            continue;
        }
        EXPECT_TRUE(Same(PointsOf(k.line), k.points));
        // Opening the ring gives no second feature; each of the other splits does.
        EXPECT_EQ(piece != nullptr, k.line != ring);
        ExpectOneStepUndone(k.line, all.at(k.line), features);
        Undo().ClearTransactions();
        begun.clear();
    }
    for (const auto& [f, state] : all) EXPECT_EQ(StateOf(f), state);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), features);
}

// Each kind of place on an open and a closed line: only an inner vertex of an open line and
// any vertex of a closed one are split candidates; everywhere else no line is found.
TEST_F(Split, TheTapsAnswerByTheKindOfVertexUnderIt) {
    // Corners of a square. M(0, 5) is a gap when the line is open and lies on the closing segment
    // when it is closed; neither place is a vertex, so both give no line.
    const clsDPoint a = M(0, 0), b = M(10, 0), c = M(10, 10), d = M(0, 10);
    struct Case {
        const char* what;
        bool closed;
        clsDPoint tap;
        std::int32_t result;
        std::vector<clsDPoint> line;   // after a split
        std::vector<clsDPoint> piece;  // none for a closed line
    } const cases[] = {
        {"open, first end", false, a, LINE_NOT_FOUND, {}, {}},
        {"open, inner vertex", false, b, DOC_DONE, {a, b}, {b, c, d}},
        {"open, last inner vertex", false, c, DOC_DONE, {a, b, c}, {c, d}},
        {"open, last end", false, d, LINE_NOT_FOUND, {}, {}},
        {"open, between vertices", false, M(5, 0), LINE_NOT_FOUND, {}, {}},
        {"open, in the gap between its ends", false, M(0, 5), LINE_NOT_FOUND, {}, {}},
        {"open, off the line", false, M(5, 5), LINE_NOT_FOUND, {}, {}},
        {"closed, first vertex", true, a, DOC_DONE, {a, b, c, d, a}, {}},
        {"closed, inner vertex", true, c, DOC_DONE, {c, d, a, b, c}, {}},
        {"closed, last vertex", true, d, DOC_DONE, {d, a, b, c, d}, {}},
        {"closed, between vertices", true, M(5, 0), LINE_NOT_FOUND, {}, {}},
        {"closed, on the closing segment", true, M(0, 5), LINE_NOT_FOUND, {}, {}},
        {"closed, off the line", true, M(5, 5), LINE_NOT_FOUND, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clsDrawnObject* line = HeldLine({a, b, c, d}, k.closed);
        const LineState before = StateOf(line);
        Tap(k.tap);
        clsDrawnObject* piece = line;  // must be overwritten
        ASSERT_EQ(m_pDoc->TapsSplit(1, &piece), k.result);
        EXPECT_EQ(m_pDoc->TapCount(), 1) << "the tap stays";
        // A tap that finds no vertex to split at must leave no trace: no piece, no changed line,
        // no operation begun and no undo step.
        if (k.result != DOC_DONE) {
            EXPECT_EQ(piece, nullptr);
            EXPECT_EQ(StateOf(line), before);
            EXPECT_EQ(m_pDoc->GetFeatureCount(), 1);
            EXPECT_TRUE(begun.empty());
            EXPECT_EQ(Undo().GetCount(), 0);
        } else {
            EXPECT_TRUE(Same(PointsOf(line), k.line));
            EXPECT_FALSE(line->IsClosed());
            ExpectPiece(piece, k.piece);
            ExpectOneStepUndone(line, before, 1);
        }
        Forget(line);
    }
}

TEST_F(Split, NoTapsNoSplit) {
    // A line that could be split is there, so the refusals below are due to the taps alone.
    HeldLine({A, B, C, D});
    m_pDoc->ClearTaps();
    clsDrawnObject* piece = nullptr;
    EXPECT_EQ(m_pDoc->TapsSplit(1, &piece), CAPTURE_TOO_FEW);
    EXPECT_EQ(m_pDoc->TapsSplitNear(1, &piece), CAPTURE_TOO_FEW);
    Tap(B);
    // There is a tap on a splittable vertex now, but the caller allows none to be used. The number
    // asked for counts, not just what is on the stack.
    EXPECT_EQ(m_pDoc->TapsSplit(0, &piece), CAPTURE_TOO_FEW);
    EXPECT_EQ(m_pDoc->TapsSplitNear(0, &piece), CAPTURE_TOO_FEW);
    EXPECT_TRUE(begun.empty());
}

// ---- Next to the tap ----

TEST_F(Split, NextToTheTapALineIsSplitAtItsNearestPoint) {
    const std::vector<clsDPoint> square = {M(0, 0), M(10, 0), M(10, 10), M(0, 10)};
    // The tap at x = 5.0006 has its foot rounded to 5.001, a new vertex. At x = 10.0003 the foot
    // rounds to 10.000, which is B, so the line is split there and no vertex is added. On the
    // closing segment, M(0, 5) goes in after the last corner and the ring opens there with six
    // points.
    struct Case {
        const char* what;
        std::vector<clsDPoint> line;
        bool closed;
        clsDPoint tap;
        std::vector<clsDPoint> points;
        std::vector<clsDPoint> piece;
    } const cases[] = {
        // The foot of the perpendicular, rounded to the millimetre.
        {"beside a segment", {A, B, C}, false, M(5.0006, 0.3), {A, M(5.001, 0)}, {M(5.001, 0), B, C}},
        {"beside a vertex", {A, B, C}, false, M(10.0003, -0.2), {A, B}, {B, C}},
        {"beside the closing segment", square, true, M(0.2, 5),
         {M(0, 5), M(0, 0), M(10, 0), M(10, 10), M(0, 10), M(0, 5)}, {}},
        {"beside the first vertex of a ring", square, true, M(-0.0002, 0.0003),
         {M(0, 0), M(10, 0), M(10, 10), M(0, 10), M(0, 0)}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clsDrawnObject* line = HeldLine(k.line, k.closed);
        const LineState before = StateOf(line);
        // These taps lie up to 0.3 m away from the line, so they need a larger hit size than the
        // default.
        Tap(k.tap, 2e6);
        clsDrawnObject* piece = line;
        ASSERT_EQ(m_pDoc->TapsSplitNear(ALL_TAPS, &piece), DOC_DONE);
        // Unlike TapsSplit, which leaves its tap on the stack, a successful split next to the tap
        // uses the taps up.
        EXPECT_EQ(m_pDoc->TapCount(), 0) << "the taps go";
        EXPECT_TRUE(Same(PointsOf(line), k.points));
        EXPECT_FALSE(line->IsClosed());
        ExpectPiece(piece, k.piece);
        // The vertex put in and the split are one step.
        ExpectOneStepUndone(line, before, 1);
        Forget(line);
    }
}

TEST_F(Split, NextToTheTapTheNearestLineNotAtItsEndIsChosen) {
    clsDrawnObject* lower = HeldLine({M(0, 0), M(20, 0)});
    clsDrawnObject* upper = HeldLine({M(0, 2), M(20, 2)});
    clsDrawnObject* beyond = HeldLine({M(21, 1), M(30, 1)});
    const std::map<clsDrawnObject*, LineState> all = {
        {lower, StateOf(lower)}, {upper, StateOf(upper)}, {beyond, StateOf(beyond)}};
    // The selection breaks ties and nothing more. At M(10, 1) both lines are 1 m away and the
    // selected one wins. At M(10, 1.5) the upper line is 0.5 m away against 1.5 m, and it wins
    // although the lower one is selected.
    struct Case {
        const char* what;
        clsDPoint tap;
        clsDrawnObject* select;
        std::int32_t result;
        clsDrawnObject* line;  // split
    } const cases[] = {
        {"two at one distance: the first", M(10, 1), nullptr, DOC_DONE, lower},
        {"two at one distance: the selected", M(10, 1), upper, DOC_DONE, upper},
        {"the nearer", M(10, 1.5), lower, DOC_DONE, upper},
        // Nearest to each line at its end: no line to split there.
        {"past the ends", M(20.5, 1), nullptr, LINE_NOT_FOUND, nullptr},
        {"nothing near", M(10, 50), nullptr, LINE_NOT_FOUND, nullptr},
    };
    const std::int32_t features = m_pDoc->GetFeatureCount();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        m_pDoc->ClearSelection();
        if (k.select) m_pDoc->SelectFeature(k.select);
        Tap(k.tap, 4e6);
        clsDrawnObject* piece = nullptr;
        ASSERT_EQ(m_pDoc->TapsSplitNear(1, &piece), k.result);
        if (!k.line) {
            // Only a successful split takes the taps, so after a refusal the user's tap is still
            // there.
            EXPECT_EQ(m_pDoc->TapCount(), 1) << "the tap stays";
            EXPECT_TRUE(begun.empty());
            EXPECT_EQ(Undo().GetCount(), 0);
            continue;
        }
        // Each line has two points, so the split must have put a vertex in between: the line keeps
        // its first end and the new vertex, and the piece starts at that vertex.
        EXPECT_EQ(PointsOf(k.line).size(), 2u);
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(Same({Vertex(k.line, 1)}, {Vertex(piece, 0)}));
        ExpectOneStepUndone(k.line, all.at(k.line), features);
        Undo().ClearTransactions();
        begun.clear();
    }
    for (const auto& [f, state] : all) EXPECT_EQ(StateOf(f), state);
}

TEST_F(Split, NextToTheTapARefusedLineChangesNothing) {
    m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
    clsDrawnObject* line = NewLine({M(0, 80), M(20, 80)});
    line->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
    Held(line);
    const LineState before = StateOf(line);
    // Half a metre from the line and beside its middle, so the line is found; what stops the split
    // is its area.
    Tap(M(10, 80.5), 2e6);
    clsDrawnObject* piece = nullptr;
    EXPECT_EQ(m_pDoc->TapsSplitNear(1, &piece), DOC_REFUSED);
    EXPECT_EQ(StateOf(line), before);
    EXPECT_EQ(m_pDoc->TapCount(), 1);
    // The refusal comes before the vertex is put in and before an operation is opened, so there is
    // nothing to take back.
    EXPECT_TRUE(begun.empty());
    EXPECT_EQ(Undo().GetCount(), 0);
}

namespace {

// A line on which every tap falls on its first vertex, as a split at the tap might land on
// an end.
class FirstVertexLine : public clsPolyline {
public:
    using clsPolyline::clsPolyline;
    // Reports the first vertex as hit and adds nothing. The caller then goes on to split at index
    // 0, which an open line refuses with BAD_FEATURE_POINT, and so the failure happens after the
    // insertion step.
    std::int32_t InsertVertexNear(const clsDPoint&, clsDPoint* nearest, std::int32_t* index, double*, bool,
                                  bool) override {
        if (nearest) GetPoint(0, nearest);
        if (index) *index = 0;
        return FEATURE_ON_VERTEX;
    }
};

}  // namespace

// A split that fails after the vertex went in takes the whole step back and keeps the tap.
TEST_F(Split, NextToTheTapAFailedSplitTakesItsVertexBack) {
    struct Case {
        const char* what;
        bool endLine;   // a FirstVertexLine, else a dataset that refuses the piece
        std::int32_t result;
    } const cases[] = {
        {"piece refused", false, DOC_FAILED},
        {"split at an end", true, BAD_FEATURE_POINT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<clsDPoint> points = {A, B, C};
        clsDrawnObject* line = k.endLine ? Held(new FirstVertexLine(0, 3, points.data(), false)) : HeldLine(points);
        // Set here for both kinds, because the FirstVertexLine does not come through HeldLine.
        line->SetTimestamp(clsTimestamp(4321));
        const LineState before = StateOf(line);
        // Set after the line is in the document, since the dataset would otherwise refuse the line
        // itself.
        m_pWorld->Dataset(0).failAdd = !k.endLine;
        if (!k.endLine) scriptedPrompter().expect(1, "Unexpected failure to Add new feature.");
        // Expected in both cases. Where the piece is refused, two messages come: first the one
        // about adding, then this one about the split as a whole.
        scriptedPrompter().expect(1, "Unexpected failure of SplitFeatureAtIndex");
        Tap(M(5, 0.3), 2e6);
        clsDrawnObject* piece = line;
        EXPECT_EQ(m_pDoc->TapsSplitNear(1, &piece), k.result);
        EXPECT_EQ(piece, nullptr);
        // In the first case a vertex had gone in at M(5, 0) before the piece was refused. The old
        // points and time stamp show that it has been taken out again.
        EXPECT_EQ(StateOf(line), before);
        EXPECT_EQ(m_pDoc->GetFeatureCount(), 1);
        EXPECT_EQ(m_pDoc->TapCount(), 1) << "the tap stays";
        EXPECT_EQ(Undo().GetCount(), 0);
        EXPECT_FALSE(Undo().IsTransactionOpen());
        EXPECT_EQ(m_pDoc->GetOperationDepth(), 0);
        // Switched back before the next case, whose line has to go in through the same dataset.
        m_pWorld->Dataset(0).failAdd = false;
        Forget(line);
    }
}

}  // namespace splittest
