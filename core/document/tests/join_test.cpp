// Joining two lines end to end by keys and merging lines at taps: the lines made, the
// points-added record, the refusals that change nothing, and one undo step each that puts
// both lines back as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/DIM.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "platform/testing/testing.h"

namespace jointest {
namespace {

// A tap's hit rectangle: 10 cm square.
constexpr double HIT = 100000;

// A points-added record as heard, with the keys of both lines.
struct Added {
    clsObjectKey master;
    std::int32_t index;
    std::int32_t count;
    clsObjectKey source;
    std::int32_t sourceIndex;
    bool operator==(const Added& o) const {
        return master == o.master && index == o.index && count == o.count && source == o.source &&
               sourceIndex == o.sourceIndex;
    }
};

class Join : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        active = m_pDoc->MakeDefaultSelection();
        m_pDoc->GetUndoManager().SetStackSize(0);
        m_pDoc->AddHandler(this, &Join::Hear);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(this);
        SelectionTest::TearDown();
    }
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Join*>(context);
        if (code == NOTIFY_OPERATION_BEGUN) self->begun.push_back(*static_cast<std::int32_t*>(parameter));
        if (code == NOTIFY_REBIND) {
            const auto* r = static_cast<clsPointsAddedFrom*>(parameter);
            self->added.push_back({r->object->GetKey(), r->first, r->count, r->source->GetKey(), r->sourceIndex});
        }
        if (code == NOTIFY_DOCUMENT_REQUEST) {
            auto* request = static_cast<clsValidationRequest*>(parameter);
            self->asked.push_back(request->operation);
            if (request->operation == VALIDATE_TAPS_MERGE)
                for (clsDrawnObject* f : ObjectsOf(request->features)) self->askedAbout.push_back(f->GetKey());
            if (self->reject) request->operation = 0;
        }
    }
    // A held line with a timestamp of its own, so that a restored one shows.
    clsDrawnObject* Line(const std::vector<clsDPoint>& points, bool closed = false) {
        clsDrawnObject* line = Held(NewLine(points, closed));
        line->SetTimestamp(clsTimestamp(1000 + ++made));
        return line;
    }
    // Held lines, those flagged selected, in order.
    std::vector<LineState> Lines(const std::vector<std::vector<clsDPoint>>& points, const std::vector<bool>& selected) {
        std::vector<LineState> lines;
        for (std::size_t i = 0; i < points.size(); ++i) {
            clsDrawnObject* line = Line(points[i]);
            if (i < selected.size() && selected[i]) m_pDoc->SelectFeature(line);
            lines.push_back(LineStateOf(line));
        }
        return lines;
    }
    void Tap(const std::vector<clsDPoint>& taps) {
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : taps) m_pDoc->GetTapStack()->Push(clsTap(p, HIT, HIT));
    }
    std::int32_t Merge(const clsDrawnObject* master, const clsDrawnObject* sub, std::int32_t mi, std::int32_t si) {
        return m_pDoc->FeaturesOSMerge(master->GetAreaID(), master->GetID(), sub->GetAreaID(), sub->GetID(), mi, si);
    }
    clsDrawnObject* Find(const LineState& s) const {
        return m_pDoc->TryFindFeature(s.key.GetID(), s.key.GetAreaID(), nullptr);
    }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }
    void Forget() {
        begun.clear();
        added.clear();
        asked.clear();
        askedAbout.clear();
    }
    // The join stands as one step of operation 209, the line kept is as wanted and the other
    // is gone; one undo then puts both back as they were, the one that went held again.
    void ExpectJoinedThenUndone(const LineState& kept, const LineState& gone, const std::vector<clsDPoint>& points,
                                bool closed, const char* what) {
        clsDrawnObject* line = Find(kept);
        ASSERT_NE(line, nullptr) << what;
        EXPECT_TRUE(Same(PointsOf(line), points)) << what;
        EXPECT_EQ(line->IsClosed(), closed) << what;
        EXPECT_EQ(Find(gone), nullptr) << what;
        EXPECT_EQ(begun, std::vector<std::int32_t>{OPERATION_TAPS_MERGE}) << what;
        EXPECT_EQ(Undo().GetCount(), 1) << what;
        EXPECT_EQ(Undo().GetCurrentCode(), UNDO_MERGE_LINES) << what;
        ASSERT_EQ(Undo().Undo(), 0) << what;
        EXPECT_TRUE(RestoredLine(kept, Find(kept))) << what;
        EXPECT_TRUE(RestoredLine(gone, Find(gone))) << what;
    }
    // Every line of the case out of the way of the next one.
    void Clear(const std::vector<LineState>& lines) {
        for (const LineState& s : lines)
            if (clsDrawnObject* f = Find(s)) m_pDoc->DeleteFeature(f);
        m_pDoc->ClearSelection();
        Undo().ClearTransactions();
        Forget();
    }

    clsSelection* active = nullptr;
    std::vector<std::int32_t> begun;
    std::vector<Added> added;
    std::vector<std::int32_t> asked;
    std::vector<clsObjectKey> askedAbout;
    bool reject = false;
    std::uint32_t made = 0;
};

const clsDPoint A = M(0, 0), B = M(10, 0), C = M(20, 0), D = M(30, 5), E = M(40, 0);

}  // namespace

// ---- FeaturesOSMerge ----

TEST_F(Join, TheSubContinuesTheMasterAtTheEndsNamed) {
    struct Case {
        const char* what;
        std::vector<clsDPoint> master;
        std::vector<clsDPoint> sub;
        bool subClosed;
        std::int32_t mi, si;
        std::vector<clsDPoint> points;
        bool closed;
        std::int32_t index, count, sourceIndex;
    } const cases[] = {
        {"last to first", {A, B, C}, {C, D, E}, false, 2, 0, {A, B, C, D, E}, false, 3, 2, 1},
        {"last to last: the sub is turned", {A, B, C}, {E, D, C}, false, 2, 2, {A, B, C, D, E}, false, 3, 2, 1},
        {"first to last", {C, B, A}, {E, D, C}, false, 0, 2, {E, D, C, B, A}, false, 0, 2, 0},
        {"first to first: the sub is turned", {C, B, A}, {C, D, E}, false, 0, 0, {E, D, C, B, A}, false, 0, 2, 0},
        {"the far ends meet", {A, B, C}, {C, D, A}, false, 2, 0, {A, B, C, D}, true, 3, 1, 1},
        {"the far ends meet at the first point", {C, B, A}, {A, D, C}, false, 0, 2, {D, C, B, A}, true, 0, 1, 1},
        {"index 1 is the last point", {A, B, C}, {C, D, E}, false, 1, 0, {A, B, C, D, E}, false, 3, 2, 1},
        {"a closed sub keeps its order", {A, B, C}, {C, D, E}, true, 2, 2, {A, B, C, D, E}, false, 3, 2, 1},
    };
    for (const Case& k : cases) {
        const LineState master = LineStateOf(Line(k.master));
        const LineState sub = LineStateOf(Line(k.sub, k.subClosed));
        ASSERT_EQ(Merge(Find(master), Find(sub), k.mi, k.si), DOC_DONE) << k.what;
        EXPECT_EQ(asked, std::vector<std::int32_t>{VALIDATE_TAPS_MERGE}) << k.what;
        EXPECT_EQ(askedAbout, (std::vector<clsObjectKey>{master.key, sub.key})) << k.what;
        const std::vector<Added> record = {{master.key, k.index, k.count, sub.key, k.sourceIndex}};
        EXPECT_EQ(added, record) << k.what;
        ExpectJoinedThenUndone(master, sub, k.points, k.closed, k.what);
        Clear({master, sub});
    }
}

TEST_F(Join, ARefusedJoinChangesNothing) {
    const LineState master = LineStateOf(Line({A, B, C}));
    const LineState sub = LineStateOf(Line({C, D, E}));
    const LineState single = LineStateOf(Line({M(0, 30)}));
    clsDrawnObject* text = Held(new clsText(0, "name", M(5, 5)));
    clsDrawnObject* polygon = Held(Polygon({{M(0, 40), M(10, 40), M(10, 50)}}).release());
    clsDrawnObject* m = Find(master);
    clsDrawnObject* s = Find(sub);
    struct Case {
        const char* what;
        const clsDrawnObject* master;
        const clsDrawnObject* sub;
        bool reject;
        std::int32_t result;
    } const cases[] = {
        {"the host clears the answer", m, s, true, MERGE_REJECTED},
        {"a text", text, s, false, MERGE_TOO_FEW},
        {"an NT polygon", m, polygon, false, MERGE_TOO_FEW},
        {"a line joined to itself", m, m, false, MERGE_TOO_FEW},
        {"a line of one point", m, Find(single), false, MERGE_TOO_FEW},
    };
    for (const Case& k : cases) {
        reject = k.reject;
        EXPECT_EQ(Merge(k.master, k.sub, 2, 0), k.result) << k.what;
    }
    EXPECT_EQ(m_pDoc->FeaturesOSMerge(m->GetAreaID(), 999, s->GetAreaID(), s->GetID(), 2, 0), MERGE_TOO_FEW)
        << "no such key";
    EXPECT_EQ(asked.size(), 1u) << "only the host's refusal came as far as asking";
    EXPECT_TRUE(RestoredLine(master, Find(master)));
    EXPECT_TRUE(RestoredLine(sub, Find(sub)));
    EXPECT_TRUE(RestoredLine(single, Find(single)));
    EXPECT_TRUE(begun.empty());
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(Undo().GetCount(), 0);
}

// The master is checked at the point of the index given, even where that is not the end
// joined; an index past its points stands for its last point. A sub that is turned is
// checked over its whole extent.
TEST_F(Join, TheEditChecksLookWhereTheJoinReaches) {
    // Away from the origin, which the writeable region leaves out.
    const clsDPoint a = M(100, 0), b = M(110, 50), c = M(120, 0), d = M(130, 0), e = M(140, 0);
    memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), Rectangle(M(95, -5), M(145, 5)));
    struct Case {
        const char* what;
        std::vector<clsDPoint> sub;
        std::int32_t mi, si;
        std::int32_t result;
    } const cases[] = {
        {"the end joined", {c, d, e}, 2, 0, DOC_DONE},
        {"index 1 checks the middle vertex", {c, d, e}, 1, 0, DOC_REFUSED},
        {"an index past the points", {c, d, e}, 7, 0, DOC_DONE},
        {"a turned sub reaching out", {e, M(130, 50), c}, 2, 2, DOC_REFUSED},
    };
    for (const Case& k : cases) {
        const LineState master = LineStateOf(Line({a, b, c}));
        const LineState sub = LineStateOf(Line(k.sub));
        EXPECT_EQ(Merge(Find(master), Find(sub), k.mi, k.si), k.result) << k.what;
        if (k.result == DOC_DONE) {
            ExpectJoinedThenUndone(master, sub, {a, b, c, d, e}, false, k.what);
        } else {
            EXPECT_TRUE(RestoredLine(master, Find(master))) << k.what;
            EXPECT_TRUE(RestoredLine(sub, Find(sub))) << k.what;
            EXPECT_TRUE(asked.empty()) << k.what;
            EXPECT_EQ(Undo().GetCount(), 0) << k.what;
        }
        Clear({master, sub});
    }
}

TEST_F(Join, TheMasterTakesOverTheFocusFromTheSub) {
    clsDrawnObject* master = Line({A, B, C});
    clsDrawnObject* sub = Line({C, D, E});
    m_pDoc->SelectOnly(sub, true);
    ASSERT_EQ(m_pDoc->GetModObject(), sub);
    ASSERT_EQ(Merge(master, sub, 2, 0), DOC_DONE);
    EXPECT_EQ(m_pDoc->GetModObject(), master);
    EXPECT_FALSE(active->ContainsKey(LineStateOf(sub).key));
}

// A world that keeps the sub leaves the join in place and answers the removal's code; the
// step still puts both lines back, the sub in its own order.
TEST_F(Join, ASubTheWorldKeepsLeavesTheJoin) {
    const LineState master = LineStateOf(Line({A, B, C}));
    const LineState sub = LineStateOf(Line({E, D, C}));
    m_pWorld->Dataset(0).failRemove = true;
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "could not be deleted");
    EXPECT_EQ(Merge(Find(master), Find(sub), 2, 2), DOC_FAILED);
    m_pWorld->Dataset(0).failRemove = false;
    EXPECT_TRUE(Same(PointsOf(Find(master)), {A, B, C, D, E}));
    ASSERT_NE(Find(sub), nullptr) << "still the world's";
    EXPECT_EQ(Undo().GetCount(), 1);
    ASSERT_EQ(Undo().Undo(), 0);
    EXPECT_TRUE(RestoredLine(master, Find(master)));
    EXPECT_TRUE(RestoredLine(sub, Find(sub)));
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 2);
}

// ---- TapsMerge ----

TEST_F(Join, LinesMergeAtTheirEndsUnderTheTaps) {
    // Two lines, each tapped at the end that meets the other: b reversed to end there, a
    // read backwards to start there.
    const std::vector<clsDPoint> b = {M(10, 0), M(0, 0)};
    const std::vector<clsDPoint> a = {M(30, 0), M(20, 0), M(12, 0)};
    // Three lines ending at x: p and q above, r below.
    const clsDPoint x = M(50, 0), p0 = M(50, 10), q0 = M(60, 10), r0 = M(50, -10);
    struct Case {
        const char* what;
        std::vector<std::vector<clsDPoint>> lines;
        std::vector<bool> selected;
        std::vector<clsDPoint> taps;  // oldest first
        std::int32_t style;
        std::int32_t result;
        std::size_t kept = 0, gone = 0;  // lines by index
        std::vector<clsDPoint> points = {};
    } const cases[] = {
        {"style 0 keeps both ends", {a, b}, {}, {M(12, 0), M(10, 0)}, 0, DOC_DONE, 1, 0,
         {M(0, 0), M(10, 0), M(12, 0), M(20, 0), M(30, 0)}},
        {"style 1 drops the end of the line appended", {a, b}, {}, {M(12, 0), M(10, 0)}, 1, DOC_DONE, 1, 0,
         {M(0, 0), M(10, 0), M(20, 0), M(30, 0)}},
        {"style 2 meets halfway", {a, b}, {}, {M(12, 0), M(10, 0)}, 2, DOC_DONE, 1, 0,
         {M(0, 0), M(11, 0), M(20, 0), M(30, 0)}},
        {"one tap where two lines end", {{M(0, 20), x}, {p0, x}}, {}, {x}, 2, DOC_DONE, 1, 0, {p0, x, M(0, 20)}},
        {"two of three selected", {{p0, x}, {q0, x}, {r0, x}}, {true, false, true}, {x}, 0, DOC_DONE, 2, 0,
         {r0, x, p0}},
        {"three of three selected", {{p0, x}, {q0, x}, {r0, x}}, {true, true, true}, {x}, 0, MERGE_END_NOT_FOUND},
        {"one of three selected", {{p0, x}, {q0, x}, {r0, x}}, {false, true, false}, {x}, 0, MERGE_NO_SECOND_LINE},
        {"none of three selected", {{p0, x}, {q0, x}, {r0, x}}, {}, {x}, 0, MERGE_NO_SECOND_LINE},
        {"the older tap picks the line that stays", {{p0, x}, {q0, x}}, {}, {M(50, 5), x}, 0, DOC_DONE, 0, 1,
         {p0, x, q0}},
        {"the selection picks at the older tap", {{p0, x}, {q0, x}, {M(70, 0), M(52, 0)}}, {false, true, false},
         {x, M(52, 0)}, 0, DOC_DONE, 2, 1, {M(70, 0), M(52, 0), x, q0}},
        {"nothing selected at the older tap", {{p0, x}, {q0, x}, {M(70, 0), M(52, 0)}}, {}, {x, M(52, 0)}, 0,
         MERGE_END_NOT_FOUND},
        {"both ends of one line", {b}, {}, {M(0, 0), M(10, 0)}, 0, MERGE_NO_SECOND_LINE},
        {"no tap", {b}, {}, {}, 0, CAPTURE_TOO_FEW},
    };
    for (const Case& k : cases) {
        const std::vector<LineState> lines = Lines(k.lines, k.selected);
        m_pDoc->SetMergeParams(k.style, 3);
        Tap(k.taps);
        ASSERT_EQ(m_pDoc->TapsMerge(1), k.result) << k.what;
        if (k.result == DOC_DONE) {
            ExpectJoinedThenUndone(lines[k.kept], lines[k.gone], k.points, false, k.what);
        } else {
            for (const LineState& s : lines) EXPECT_TRUE(RestoredLine(s, Find(s))) << k.what;
            EXPECT_TRUE(begun.empty()) << k.what;
            EXPECT_EQ(Undo().GetCount(), 0) << k.what;
        }
        EXPECT_EQ(m_pDoc->TapCount(), static_cast<std::int32_t>(k.taps.size())) << "the taps stay";
        Clear(lines);
    }
}

TEST_F(Join, TheEndOfADimensionOrOfAClosedLineIsNoLineEnd) {
    clsDrawnObject* line = Line({A, B, C, E});
    Held(new clsDimension(0, Ref(line, 1), Ref(line, 2)));
    Line({M(0, 20), M(10, 20), M(10, 30)}, true);
    for (const clsDPoint& tap : {B, M(10, 20)}) {
        Tap({tap});
        EXPECT_EQ(m_pDoc->TapsMerge(1), MERGE_END_NOT_FOUND);
    }
    EXPECT_EQ(Undo().GetCount(), 0);
}

TEST_F(Join, OnlyPlainPolylinesMergeAtTaps) {
    // A kind of polyline that is not the plain one.
    struct PolylineKind : clsPolyline {
        using clsPolyline::clsPolyline;
        std::int32_t GetClassID() const override { return CLASSID_POLYLINE + 1; }
    };
    const clsDPoint x = M(10, 0);
    const clsDPoint kindPoints[] = {M(0, 0), x};
    Held(new PolylineKind(0, 2, kindPoints, false));
    Line({x, M(20, 0)});
    Tap({x});
    EXPECT_EQ(m_pDoc->TapsMerge(1), BAD_FEATURE_TYPE);
    EXPECT_EQ(Undo().GetCount(), 0);
}

// A world that keeps the second line leaves both lines as they were and no step behind,
// and the merge does not answer as if it had been done.
TEST_F(Join, ALineTheWorldKeepsIsNotMerged) {
    const LineState b = LineStateOf(Line({M(0, 0), M(10, 0)}));
    const LineState a = LineStateOf(Line({M(12, 0), M(20, 0)}));
    Tap({M(12, 0), M(10, 0)});
    m_pWorld->Dataset(0).failRemove = true;
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "could not be deleted");
    EXPECT_EQ(m_pDoc->TapsMerge(1), DOC_FAILED);
    m_pWorld->Dataset(0).failRemove = false;
    EXPECT_TRUE(RestoredLine(a, Find(a)));
    EXPECT_TRUE(RestoredLine(b, Find(b)));
    EXPECT_EQ(Undo().GetCount(), 0);
    EXPECT_FALSE(Undo().IsTransactionOpen());
    EXPECT_EQ(m_pDoc->GetOperationDepth(), 0);
}

// ---- TapsOSMerge ----

TEST_F(Join, TheTwoLinesEndingAtTheTapAreJoined) {
    const clsDPoint x = M(10, 0), p0 = M(0, 0), q0 = M(10, 10), r0 = M(20, 0);
    struct Case {
        const char* what;
        std::vector<std::vector<clsDPoint>> lines;
        std::vector<bool> selected;
        std::vector<clsDPoint> taps;
        std::int32_t result;
        std::size_t kept = 0, gone = 0;
        std::vector<clsDPoint> points = {};
    } const cases[] = {
        {"the nearest stays", {{p0, x}, {q0, x}}, {}, {x}, DOC_DONE, 0, 1, {p0, x, q0}},
        {"only the second-nearest selected stays", {{p0, x}, {q0, x}}, {false, true}, {x}, DOC_DONE, 1, 0,
         {q0, x, p0}},
        {"two of three selected", {{p0, x}, {q0, x}, {r0, x}}, {false, true, true}, {x}, DOC_DONE, 1, 2,
         {q0, x, r0}},
        {"three, none selected", {{p0, x}, {q0, x}, {r0, x}}, {}, {x}, MERGE_TOO_FEW},
        {"one line", {{p0, x}}, {}, {x}, MERGE_TOO_FEW},
        {"no tap", {{p0, x}, {q0, x}}, {}, {}, CAPTURE_TOO_FEW},
    };
    for (const Case& k : cases) {
        const std::vector<LineState> lines = Lines(k.lines, k.selected);
        Tap(k.taps);
        ASSERT_EQ(m_pDoc->TapsOSMerge(1), k.result) << k.what;
        if (k.result == DOC_DONE) {
            EXPECT_EQ(asked, std::vector<std::int32_t>{VALIDATE_TAPS_MERGE}) << k.what;
            ExpectJoinedThenUndone(lines[k.kept], lines[k.gone], k.points, false, k.what);
        } else {
            for (const LineState& s : lines) EXPECT_TRUE(RestoredLine(s, Find(s))) << k.what;
            EXPECT_TRUE(asked.empty()) << k.what;
            EXPECT_EQ(Undo().GetCount(), 0) << k.what;
        }
        Clear(lines);
    }
    Tap({x});
    EXPECT_EQ(m_pDoc->TapsOSMerge(0), CAPTURE_TOO_FEW) << "no tap asked for";
}

TEST_F(Join, CountLineEndsAtCountsFirstAndLastVertices) {
    const clsDPoint x = M(10, 0);
    clsFeatureList lines;
    lines.Add(Line({M(0, 0), x}));
    lines.Add(Line({x, M(10, 10)}));
    lines.Add(Line({M(0, 5), x, M(20, 5)}));
    lines.Add(Line({M(0, 9), M(5, 9)}));
    EXPECT_EQ(clsCoreDoc::CountLineEndsAt(&lines, x), 2);
    EXPECT_EQ(clsCoreDoc::CountLineEndsAt(nullptr, x), 0);
    lines.RemoveAll();
}

}  // namespace jointest
