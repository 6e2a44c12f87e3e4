// Taps merged onto the end of a line and taps inserted into a line: the shapes made, the
// refusals that change nothing, one undo step each that restores the line, and the
// operations opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/TAPCURVE.h"
#include "core/document/UNDO.h"
#include "core/document/tests/line_edit_testing.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/FEATURE.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"

namespace taplinestest {
namespace {

constexpr std::int32_t ALL_TAPS = 0x7fffffff;

// The four tap operations under test. A merge continues a line from one of its ends; an insertion
// replaces a stretch within it.
enum class Op { PolylineMerge, CurveMerge, PolylineInsert, CurveInsert };

using line_edit_testing::Snapshot;
using line_edit_testing::Unchanged;

class TapLines : public line_edit_testing::LineEditTest {
protected:
    void SetUp() override {
        LineEditTest::SetUp();
        active = m_pDoc->MakeDefaultSelection();
    }
    clsDrawnObject* HeldLine(const std::vector<clsDPoint>& points, bool closed = false) {
        return Held(NewLine(points, closed));
    }
    // Applies one operation to all taps. The filter reaches only the two curve calls; the polyline
    // ones have no such argument.
    std::int32_t Run(Op op, std::int32_t filter = 0) {
        switch (op) {
            case Op::PolylineMerge: return m_pDoc->TapsToPolylineAndMerge(ALL_TAPS);
            case Op::CurveMerge: return m_pDoc->TapsToCurveAndMerge(ALL_TAPS, filter);
            case Op::PolylineInsert: return m_pDoc->TapsToPolylineAndInsert(ALL_TAPS);
            case Op::CurveInsert: return m_pDoc->TapsToCurveAndInsert(ALL_TAPS, filter);
        }
        return 0;
    }

    clsSelection* active = nullptr;
};

const clsDPoint A = M(0, 0), B = M(10, 0), C = M(20, 0), D = M(30, 0);

}  // namespace

// The first tap picks the end and is not added again. At the last vertex the further taps are
// appended in order; at the first they go in front, reversed, so A, t1, t2 gives t2, t1, A, B, C.
// A last tap on the other end closes the line instead of repeating its vertex.
TEST_F(TapLines, TapsContinueALineAtTheEndUnderTheFirstTap) {
    const clsDPoint t1 = M(20, 10), t2 = M(30, 15);
    struct Case {
        const char* what;
        std::vector<clsDPoint> taps;
        std::vector<clsDPoint> points;
        bool closed;
    } const cases[] = {
        {"from the last vertex", {C, t1}, {A, B, C, t1}, false},
        {"from end to end", {C, A}, {A, B, C}, true},
        {"from the first vertex", {A, t1, t2}, {t2, t1, A, B, C}, false},
        {"from the last vertex back to the first", {C, t1, A}, {A, B, C, t1}, true},
    };
    for (const Case& k : cases) {
        clsDrawnObject* line = HeldLine({A, B, C});
        line->SetTimestamp(clsTimestamp(4321));
        const Snapshot before(line);
        // The undo and the deletion of the former case may have been heard too, so the list is
        // emptied to compare the merge alone.
        heard.begun.clear();
        Tap(k.taps);
        ASSERT_EQ(Run(Op::PolylineMerge), DOC_DONE) << k.what;
        EXPECT_TRUE(Same(PointsOf(line), k.points)) << k.what;
        EXPECT_EQ(line->IsClosed(), k.closed) << k.what;
        EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_TAPS_MERGE_POLYLINE}) << k.what;
        EXPECT_EQ(Undo().GetCount(), 1) << k.what;
        EXPECT_EQ(Undo().GetCurrentCode(), UNDO_JOIN_MERGE) << k.what;
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(k.taps.size())) << "the taps stay";
        ASSERT_EQ(Undo().Undo(), 0);
        EXPECT_TRUE(Unchanged(line, before)) << k.what;
        // Out of the way of the next case.
        m_pDoc->DeleteFeature(line);
        // Each case expects exactly one step, which holds only because the history is emptied
        // here.
        Undo().ClearTransactions();
    }
}

TEST_F(TapLines, NoSingleEditableLineEndUnderTheFirstTapChangesNothing) {
    clsDrawnObject* open = HeldLine({A, B, C});
    clsDrawnObject* ring = HeldLine({M(0, 50), M(10, 50), M(10, 60)}, true);
    m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
    clsDrawnObject* readOnly = NewLine({M(0, 80), M(10, 80)});
    // The line's end is found by the tap, but its area makes the edit check refuse it, hence
    // DOC_REFUSED and not MERGE_END_NOT_FOUND.
    readOnly->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
    Held(readOnly);
    // A second tap away from all three lines, so that the first alone decides the answer.
    const clsDPoint far = M(5, 30);
    struct Case {
        const char* what;
        std::vector<clsDPoint> taps;
        std::int32_t result;
    } const cases[] = {
        {"middle vertex", {B, far}, MERGE_END_NOT_FOUND},
        {"end of a closed line", {M(0, 50), far}, MERGE_END_NOT_FOUND},
        {"nothing there", {M(5, 5), far}, MERGE_END_NOT_FOUND},
        // Writeable nowhere near here: the read-only area's line is refused by the edit check.
        {"read-only area", {M(10, 80), far}, DOC_REFUSED},
        {"one tap", {C}, CAPTURE_TOO_FEW},
    };
    const Snapshot openBefore(open), ringBefore(ring), readOnlyBefore(readOnly);
    for (const Case& k : cases) {
        Tap(k.taps);
        EXPECT_EQ(Run(Op::PolylineMerge), k.result) << k.what;
    }
    EXPECT_TRUE(Unchanged(open, openBefore));
    EXPECT_TRUE(Unchanged(ring, ringBefore));
    EXPECT_TRUE(Unchanged(readOnly, readOnlyBefore));
    // These refusals come before an operation or an undo step is opened, unlike the insertion
    // refused by the writeable region further down, which has begun by then.
    EXPECT_TRUE(heard.begun.empty());
    EXPECT_EQ(Undo().GetCount(), 0);
}

TEST_F(TapLines, ALockedLineIsNoCandidate) {
    // The lock set is the set the queries filter by; at any sequence it is current.
    m_pDoc->SetCurrentSequence(2, 1);
    clsDrawnObject* line = HeldLine({A, B, C});
    // Writes the line's property anew with only the lock differing, so that a change in the answer
    // can come from nothing else.
    auto style = [&](bool locked) {
        clsProperty property;
        property.SetVisible(true);
        property.SetHitable(true);
        property.SetLocked(locked);
        property.SetSequence(ANY_SEQUENCE);
        line->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &property);
    };
    // One set of taps serves both runs, since a merge leaves the taps in place and the undo brings
    // the line's end back to C.
    Tap({C, M(25, 5)});
    style(false);
    ASSERT_EQ(Run(Op::PolylineMerge), DOC_DONE) << "found while it may change";
    ASSERT_EQ(Undo().Undo(), 0);
    style(true);
    const Snapshot before(line);
    // A locked line is passed over in the search, so the answer is that no end was found, not
    // DOC_REFUSED as for a read-only area.
    EXPECT_EQ(Run(Op::PolylineMerge), MERGE_END_NOT_FOUND);
    EXPECT_TRUE(Unchanged(line, before));
    EXPECT_EQ(Undo().GetCount(), 0);
}

TEST_F(TapLines, TwoLinesEndingUnderTheTapNeedTheSelectionToChoose) {
    const clsDPoint x = M(0, 0);
    clsDrawnObject* east = HeldLine({x, M(10, 0)});
    clsDrawnObject* north = HeldLine({M(0, 10), x});
    // Both lines end at x, one with its first vertex and one with its last, so the tap alone
    // cannot tell them apart.
    Tap({x, M(-5, -5)});
    EXPECT_EQ(Run(Op::PolylineMerge), MERGE_END_NOT_FOUND) << "neither selected";
    m_pDoc->SelectFeature(east);
    m_pDoc->SelectFeature(north);
    // The selection decides only when exactly one of the candidates is in it; both are as
    // ambiguous as neither.
    EXPECT_EQ(Run(Op::PolylineMerge), MERGE_END_NOT_FOUND) << "both selected";
    EXPECT_EQ(Undo().GetCount(), 0);
    m_pDoc->ClearSelection();
    m_pDoc->SelectFeature(north);
    ASSERT_EQ(Run(Op::PolylineMerge), DOC_DONE);
    // x is the last vertex of north, so the new point goes to its end, while east must stay as it
    // was although it shares that point.
    EXPECT_TRUE(Same(PointsOf(north), {M(0, 10), x, M(-5, -5)}));
    EXPECT_TRUE(Same(PointsOf(east), {x, M(10, 0)}));
}

TEST_F(TapLines, TooFewOrUnfitTapsAnswerBeforeAnything) {
    HeldLine({A, B, C, D});
    // Curves and insertions need three taps, whereas a polyline merge is content with two. A curve
    // also refuses a tap repeated next to itself and a last tap equal to the first; the polyline
    // insertion accepts such a loop, as "one vertex twice" in a later table shows.
    struct Case {
        Op op;
        std::vector<clsDPoint> taps;
        std::int32_t result;
    } const cases[] = {
        {Op::CurveMerge, {D, M(40, 5)}, CURVE_TOO_FEW_TAPS},
        {Op::CurveMerge, {D, M(40, 5), D}, TAPS_UNFIT_FOR_CURVE},
        {Op::CurveMerge, {D, M(40, 5), M(40, 5)}, TAPS_UNFIT_FOR_CURVE},
        {Op::PolylineInsert, {B, C}, CAPTURE_TOO_FEW},
        {Op::CurveInsert, {B, C}, CURVE_TOO_FEW_TAPS},
        {Op::CurveInsert, {B, M(15, 5), B}, TAPS_UNFIT_FOR_CURVE},
        {Op::PolylineInsert, {B, M(15, 5), M(15, 50)}, LINE_NOT_FOUND},
        {Op::CurveInsert, {B, M(15, 5), M(15, 50)}, LINE_NOT_FOUND},
    };
    for (const Case& k : cases) {
        Tap(k.taps);
        EXPECT_EQ(Run(k.op), k.result) << static_cast<int>(k.op) << " with " << k.taps.size() << " taps";
    }
    EXPECT_TRUE(heard.begun.empty());
    EXPECT_EQ(Undo().GetCount(), 0);
}

TEST_F(TapLines, ACurveMergedOnFollowsTheVertexFilterLevelNotTheFilter) {
    const std::vector<clsDPoint> taps = {C, M(25, 4), M(30, 2), M(35, 8), M(40, 3)};
    // Merges the taps as a curve onto a fresh line and returns the points. It then undoes the
    // merge and deletes the line, so that the next call finds a single line ending at C and an
    // empty history.
    auto merged = [&](std::int32_t level, std::int32_t filter) {
        clsDrawnObject* line = HeldLine({A, B, C});
        m_pDoc->SetVertexFilterLevel(level);
        heard.begun.clear();
        Tap(taps);
        EXPECT_EQ(Run(Op::CurveMerge, filter), DOC_DONE);
        EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_TAPS_MERGE_CURVE});
        EXPECT_EQ(Undo().GetCount(), 1);
        EXPECT_EQ(Undo().GetCurrentCode(), UNDO_CURVE_MERGE);
        // Read before the undo, which puts the three old points back.
        std::vector<clsDPoint> points = PointsOf(line);
        EXPECT_FALSE(line->IsClosed());
        Undo().Undo();
        EXPECT_TRUE(Same(PointsOf(line), {A, B, C})) << "undone";
        m_pDoc->DeleteFeature(line);
        Undo().ClearTransactions();
        return points;
    };
    for (std::int32_t level : {0, 2}) {
        // The expected curve is built with the same two functions, fitting and then thinning by
        // level, so the test checks how the merge uses them and not the shape of the curve.
        std::vector<clsDPoint> curve = FitCurveThroughTaps(taps.data(), static_cast<std::int32_t>(taps.size()));
        ThinFittedPoints(level, &curve);
        // C is left out because the curve starts at the first tap, which lies on C; otherwise that
        // point would stand twice.
        std::vector<clsDPoint> want = {A, B};
        want.insert(want.end(), curve.begin(), curve.end());
        // Filters of 0, 2 and -1 must all give the same points, so that the level alone steers the
        // thinning.
        EXPECT_TRUE(Same(merged(level, 0), want)) << level;
        EXPECT_TRUE(Same(merged(level, 2), want)) << level;
        EXPECT_TRUE(Same(merged(level, -1), want)) << level;
    }
}

TEST_F(TapLines, TapsReplaceTheStretchBetweenTheirEnds) {
    const clsDPoint q = M(15, 5), q1 = M(17, 5), q2 = M(13, 5);
    // Near the line, within the hit rectangle.
    const clsDPoint p = M(5, 0.03), r = M(25, -0.03);
    const std::vector<clsDPoint> line4 = {A, B, C, D};
    // Taps round a corner of this ring cut out the 2 m across it and keep the 38 m the other way.
    // When the corner is vertex 0, the list afterwards starts at (10, 0) and the taps stand at its
    // end, alike for both tapping directions.
    const std::vector<clsDPoint> square = {M(0, 0), M(10, 0), M(10, 10), M(0, 10)};
    // Vertices between the two end taps go and the taps take their place, turned round if they run
    // against the line: C, q1, q2, B ends as A, B, q2, q1, C, D. End taps beside the line are put
    // onto it, so p at (5, 0.03) enters as (5, 0), while the taps between keep their place. When
    // both ends are the same vertex, nothing is dropped and the loop hangs on it.
    struct Case {
        const char* what;
        std::vector<clsDPoint> line;
        bool closed;
        std::vector<clsDPoint> taps;
        std::vector<clsDPoint> points;
    } const cases[] = {
        {"on vertices", line4, false, {B, q, C}, {A, B, q, C, D}},
        {"inside segments", line4, false, {p, q, r}, {A, M(5, 0), q, M(25, 0), D}},
        {"backwards", line4, false, {C, q1, q2, B}, {A, B, q2, q1, C, D}},
        {"one vertex twice", line4, false, {B, q, B}, {A, B, q, B, C, D}},
        {"round a corner", square, true, {M(9, 0), M(11, -1), M(10, 1)},
         {M(0, 0), M(9, 0), M(11, -1), M(10, 1), M(10, 10), M(0, 10)}},
        {"round the first corner", square, true, {M(1, 0), M(-1, -1), M(0, 1)},
         {M(10, 0), M(10, 10), M(0, 10), M(0, 1), M(-1, -1), M(1, 0)}},
        {"round the first corner backwards", square, true, {M(0, 1), M(-1, -1), M(1, 0)},
         {M(10, 0), M(10, 10), M(0, 10), M(0, 1), M(-1, -1), M(1, 0)}},
    };
    for (const Case& k : cases) {
        clsDrawnObject* line = HeldLine(k.line, k.closed);
        line->SetTimestamp(clsTimestamp(4321));
        const Snapshot before(line);
        heard.begun.clear();
        Tap(k.taps);
        EXPECT_EQ(m_pDoc->FindLineUnderEndTaps(static_cast<std::int32_t>(k.taps.size())), line) << k.what;
        ASSERT_EQ(Run(Op::PolylineInsert), DOC_DONE) << k.what;
        EXPECT_TRUE(Same(PointsOf(line), k.points)) << k.what;
        EXPECT_EQ(line->IsClosed(), k.closed) << k.what;
        EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_INSERT_POINTS}) << k.what;
        EXPECT_EQ(Undo().GetCount(), 1) << k.what;
        EXPECT_EQ(Undo().GetCurrentCode(), UNDO_JOIN_INSERT) << k.what;
        ASSERT_EQ(Undo().Undo(), 0);
        EXPECT_TRUE(Unchanged(line, before)) << k.what;
        m_pDoc->DeleteFeature(line);
        Undo().ClearTransactions();
    }
}

// The count reaches back from the newest tap: 3 spans taps on two different lines, and 1 takes
// just (5, 20) on the upper one. A count of zero or beyond the stack finds nothing.
TEST_F(TapLines, EndTapsOnTwoLinesFindNoLine) {
    HeldLine({A, B});
    clsDrawnObject* upper = HeldLine({M(0, 20), M(10, 20)});
    Tap({M(5, 0), M(5, 10), M(5, 20)});
    EXPECT_EQ(m_pDoc->FindLineUnderEndTaps(3), nullptr);
    EXPECT_EQ(Run(Op::PolylineInsert), LINE_NOT_FOUND);
    EXPECT_EQ(m_pDoc->FindLineUnderEndTaps(1), upper) << "first and last tap are one";
    EXPECT_EQ(m_pDoc->FindLineUnderEndTaps(4), nullptr) << "more taps than there are";
    EXPECT_EQ(m_pDoc->FindLineUnderEndTaps(0), nullptr);
}

TEST_F(TapLines, OnlyAPolylineTakesInsertedPoints) {
    const std::vector<clsDPoint> corners = {A, B, M(10, 10)};
    // The insertion is called directly to get past the tap search. A plain clsFeature, a null line
    // and a line of one vertex all fail before an operation or a step is opened.
    auto* plain = Held(new clsFeature(0, 3, corners.data(), false));
    clsDrawnObject* single = HeldLine({M(0, 40)});
    std::vector<clsDPoint> points = {A, M(5, 5), B};
    EXPECT_EQ(m_pDoc->InsertPointsIntoLine(3, points.data(), plain, UNDO_JOIN_INSERT), DOC_FAILED);
    EXPECT_EQ(m_pDoc->InsertPointsIntoLine(3, points.data(), nullptr, UNDO_JOIN_INSERT), DOC_FAILED);
    EXPECT_EQ(m_pDoc->InsertPointsIntoLine(3, points.data(), single, UNDO_JOIN_INSERT), DOC_FAILED);
    EXPECT_TRUE(heard.begun.empty());
    EXPECT_EQ(Undo().GetCount(), 0);
}

TEST_F(TapLines, ACurveInsertedRunsInsideItsOwnOperation) {
    clsDrawnObject* line = HeldLine({A, B, C, D});
    const std::vector<clsDPoint> taps = {M(5, 0), M(12, 4), M(18, 6), M(25, 0)};
    std::vector<clsDPoint> results[2];
    for (std::int32_t filter : {0, 2}) {
        heard.begun.clear();
        heard.open.clear();
        Tap(taps);
        ASSERT_EQ(Run(Op::CurveInsert, filter), DOC_DONE);
        EXPECT_EQ(heard.begun, std::vector<std::int32_t>{OPERATION_TAPS_INSERT_CURVE});
        // An entry of heard.open is the outer code times 1000 plus the inner one, while begun here
        // holds only the outer operation. This entry therefore shows the insertion nested in the
        // curve's operation.
        EXPECT_NE(std::find(heard.open.begin(), heard.open.end(),
                            OPERATION_TAPS_INSERT_CURVE * 1000 + OPERATION_INSERT_POINTS),
                  heard.open.end())
            << "the insertion inside";
        // The nested insertion leaves no step of its own; there is one, under the curve's code.
        EXPECT_EQ(Undo().GetCount(), 1);
        EXPECT_EQ(Undo().GetCurrentCode(), UNDO_CURVE_INSERT);
        // Taken before the undo; the filters 0 and 2 land in slots 0 and 1.
        results[filter / 2] = PointsOf(line);
        Undo().Undo();
        EXPECT_TRUE(Same(PointsOf(line), {A, B, C, D}));
    }
    EXPECT_TRUE(Same(results[0], results[1])) << "the filter argument plays no part";
    const std::vector<clsDPoint>& curved = results[0];
    // Guards the indexing below and asks for at least one curve point, as A, (5, 0), (25, 0) and D
    // already make 4.
    ASSERT_GE(curved.size(), 5u);
    EXPECT_TRUE(Same({curved.front(), curved[1]}, {A, M(5, 0)}));
    EXPECT_TRUE(Same({curved[curved.size() - 2], curved.back()}, {M(25, 0), D}));
}

TEST_F(TapLines, AStretchOutsideTheWriteableRegionLeavesTheLineAsItWas) {
    // The taps lie inside the region, the stretch between them climbs out of it.
    clsDrawnObject* line = HeldLine({A, B, M(10, 20), M(20, 20), M(20, 0), D});
    line->SetTimestamp(clsTimestamp(4321));
    // The region spans y from -10 to 5 m, while the old stretch between the end taps climbs to 20
    // m. Replacing it would change the line outside the region, so the edit is refused even though
    // the taps lie inside.
    memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), Rectangle(M(-100, -10), M(100, 5)));
    const Snapshot before(line);
    // Both operations run on the same line, so the second relies on the first having left it
    // untouched.
    for (Op op : {Op::PolylineInsert, Op::CurveInsert}) {
        heard.begun.clear();
        heard.open.clear();
        Tap({M(5, 0), M(12, -2), M(18, -1), M(25, 0)});
        EXPECT_EQ(Run(op), DOC_REFUSED);
        EXPECT_TRUE(Unchanged(line, before));
        EXPECT_EQ(Undo().GetCount(), 0) << "no step left";
        // The refusal comes after the operation has begun, so the way out must close both the
        // transaction and the operation.
        EXPECT_FALSE(Undo().IsTransactionOpen());
        EXPECT_EQ(m_pDoc->GetOperationDepth(), 0);
        // The polyline insertion is itself the outermost operation, so its code stands as both
        // outer and inner.
        EXPECT_NE(std::find(heard.open.begin(), heard.open.end(),
                            (op == Op::CurveInsert ? OPERATION_TAPS_INSERT_CURVE * 1000 : OPERATION_INSERT_POINTS * 1000) +
                                OPERATION_INSERT_POINTS),
                  heard.open.end())
            << "the insertion had begun";
    }

    // Joined to a caller's step, the refusal takes back its own records only.
    clsDrawnObject* other = HeldLine({M(0, -5), M(10, -5)});
    Undo().Begin(UNDO_JOIN_INSERT);
    // The caller's own record is in the open step before the insertion joins it, and must survive
    // the refusal.
    Undo().Add(new clsFeatureChangeUndo(m_pDoc, other, 1));
    std::vector<clsDPoint> points = {M(5, 0), M(12, -2), M(25, 0)};
    EXPECT_EQ(m_pDoc->InsertPointsIntoLine(3, points.data(), line, UNDO_JOIN_INSERT), DOC_REFUSED);
    EXPECT_TRUE(Unchanged(line, before));
    ASSERT_TRUE(Undo().IsTransactionOpen());
    // Only the caller's record is left, and the step stays open, because closing it belongs to
    // whoever began it; End then makes one step of it.
    EXPECT_EQ(Undo().GetNewest()->GetCount(), 1);
    Undo().End();
    EXPECT_EQ(Undo().GetCount(), 1);
}

}  // namespace taplinestest
