// Merging the selection's open lines, nearest ends first, in one undo step that puts every
// line back as it was; random chains checked against GEOS's line merging; and snapping a
// point to the nearest vertex of an editable feature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/TAPSTACK.h"
#include "core/document/UNDO.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/HDETECT.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/geos_testing.h"
#include "platform/testing/testing.h"

namespace mergetest {
namespace {

using Metres = std::vector<std::pair<double, double>>;  // metres

std::vector<clsDPoint> InMetres(const Metres& run) { return PointsOf(run, METRE); }

// The feature's own display property with the lock set or cleared, good for every sequence
// so that the queries' property filter reads it as it is.
void SetLocked(clsDrawnObject* f, bool on) {
    clsProperty property = *f->GetEffectiveProperty(LOCK_PROPERTY_SET);
    property.SetLocked(on);
    property.SetSequence(ANY_SEQUENCE);
    f->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &property);
}

class Merging : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        active = m_pDoc->MakeDefaultSelection();
        m_pDoc->GetUndoManager().SetStackSize(0);
        m_pDoc->AddHandler(this, &Merging::Hear);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(this);
        SelectionTest::TearDown();
    }
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_OPERATION_BEGUN && parameter)
            static_cast<Merging*>(context)->begun.push_back(*static_cast<std::int32_t*>(parameter));
    }
    // A held, selected line with a timestamp of its own, so that a restored one shows.
    clsDrawnObject* Selected(const std::vector<clsDPoint>& points, bool closed = false) {
        clsDrawnObject* line = Held(NewLine(points, closed));
        line->SetTimestamp(clsTimestamp(1000 + ++made));
        m_pDoc->SelectFeature(line);
        return line;
    }
    clsDrawnObject* Find(const LineState& s) const {
        return m_pDoc->TryFindFeature(s.key.GetID(), s.key.GetAreaID(), nullptr);
    }
    std::int32_t Transactions() { return m_pDoc->GetUndoManager().GetCount(); }
    void Tap(double x, double y) { m_pDoc->TapAt(M(x, y), clsDSize(METRE, METRE)); }

    clsSelection* active = nullptr;
    std::vector<std::int32_t> begun;
    std::uint32_t made = 0;
};

// The edge cases: each row's lines selected in order, what each line is afterwards (no
// points: deleted), and one undo that puts every line back to the bit.
TEST_F(Merging, NearestEndsJoinAndOneUndoRestoresEveryLine) {
    struct Case {
        const char* name;
        std::vector<Metres> lines;
        std::vector<bool> closed;  // per line; missing: open
        std::vector<Metres> after;    // per line; empty: deleted
    };
    const Case cases[] = {
        {"end to start: the second appended to the first",
         {{{0, 0}, {10, 0}}, {{11, 0}, {20, 0}}},
         {},
         {{{0, 0}, {10, 0}, {11, 0}, {20, 0}}, {}}},
        {"start to start: the first reversed",
         {{{10, 0}, {20, 0}}, {{9, 0}, {0, 0}}},
         {},
         {{{20, 0}, {10, 0}, {9, 0}, {0, 0}}, {}}},
        {"end to end: the second taken backwards",
         {{{0, 0}, {10, 0}}, {{20, 0}, {11, 0}}},
         {},
         {{{0, 0}, {10, 0}, {11, 0}, {20, 0}}, {}}},
        {"start to end: both turned",
         {{{10, 0}, {20, 0}}, {{0, 0}, {9, 0}}},
         {},
         {{{20, 0}, {10, 0}, {9, 0}, {0, 0}}, {}}},
        {"coincident ends: the shared point twice",
         {{{0, 0}, {10, 0}}, {{10, 0}, {20, 5}}},
         {},
         {{{0, 0}, {10, 0}, {10, 0}, {20, 5}}, {}}},
        {"chain of three: one line remains",
         {{{0, 0}, {10, 0}}, {{30, 0}, {20, 0}}, {{11, 0}, {19, 0}}},
         {},
         {{}, {{30, 0}, {20, 0}, {19, 0}, {11, 0}, {10, 0}, {0, 0}}, {}}},
        {"triangle: the closing join is skipped",
         {{{0, 0}, {10, 0}}, {{10, 1}, {5, 8}}, {{5, 10}, {0, 2}}},
         {},
         {{{5, 8}, {10, 1}, {10, 0}, {0, 0}, {0, 2}, {5, 10}}, {}, {}}},
        {"a closed line is no candidate",
         {{{0, 0}, {1, 0}, {1, 1}}, {{0, 5}, {10, 5}}, {{11, 5}, {20, 5}}},
         {true},
         {{{0, 0}, {1, 0}, {1, 1}}, {{0, 5}, {10, 5}, {11, 5}, {20, 5}}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LineState> before;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            before.push_back(LineStateOf(Selected(InMetres(c.lines[i]), i < c.closed.size() && c.closed[i])));
        const std::int32_t steps = Transactions();
        begun.clear();
        m_pDoc->SelectionMerge();
        ASSERT_EQ(Transactions(), steps + 1);
        EXPECT_EQ(m_pDoc->GetUndoManager().GetText(), "Merge Lines");
        EXPECT_EQ(begun, std::vector<std::int32_t>{OPERATION_MERGE_SELECTION});
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            clsDrawnObject* now = Find(before[i]);
            if (c.after[i].empty()) {
                EXPECT_EQ(now, nullptr) << "line " << i;
                continue;
            }
            ASSERT_NE(now, nullptr) << "line " << i;
            EXPECT_TRUE(Same(PointsOf(now), InMetres(c.after[i]))) << "line " << i;
            EXPECT_EQ(now->IsClosed(), before[i].closed) << "line " << i;
        }
        ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(RestoredLine(before[i], Find(before[i]))) << i;
        m_pDoc->ClearSelection();
    }
}

// Nothing to merge, too many lines, or a line that may not change: no feature changes and
// no operation opens. The tap is used up whenever two open lines are selected.
TEST_F(Merging, NothingMergesWithoutTwoOpenLinesOrWithTooManyOrARefusal) {
    struct Case {
        const char* name;
        std::int32_t open;       // open lines selected, ten metres apart
        bool closedToo;          // a closed line selected as well
        std::int32_t refused;    // 0 none, 1 the second line locked, 2 in the read-only area
        std::int32_t taps;       // on the stack before
        std::int32_t tapsAfter;
        bool merges;
    };
    const Case cases[] = {
        {"none selected", 0, false, 0, 2, 2, false},
        {"one open line and a closed one", 1, true, 0, 2, 2, false},
        {"two lines take the newest tap", 2, false, 0, 2, 1, true},
        {"two lines without taps", 2, false, 0, 0, 0, true},
        {"the most that merge", MERGE_LINES_MAX, false, 0, 1, 0, true},
        {"one too many still takes the tap", MERGE_LINES_MAX + 1, false, 0, 1, 0, false},
        {"a locked line", 3, false, 1, 1, 0, false},
        {"a line in the read-only area", 3, false, 2, 1, 0, false},
    };
    m_pWorld->MakeArea(memworld::MemoryWorld::READ_ONLY_AREA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LineState> before;
        for (std::int32_t i = 0; i < c.open; ++i) {
            clsDrawnObject* line = NewLine({M(20.0 * i, 0), M(20.0 * i + 10, 0)});
            if (i == 1 && c.refused == 2) line->SetAreaID(memworld::MemoryWorld::READ_ONLY_AREA);
            line = Held(line);
            if (i == 1 && c.refused == 1) SetLocked(line, true);
            m_pDoc->SelectFeature(line);
            before.push_back(LineStateOf(line));
        }
        if (c.closedToo) m_pDoc->SelectFeature(Held(NewLine(kSquare, true)));
        m_pDoc->ClearTaps();
        for (std::int32_t t = 0; t < c.taps; ++t) Tap(t, 100);
        const clsDPoint oldest = m_pDoc->TapsRetrieve(c.taps - 1);
        const std::int32_t steps = Transactions();
        begun.clear();
        m_pDoc->SelectionMerge();
        EXPECT_EQ(m_pDoc->TapCount(), c.tapsAfter);
        if (c.tapsAfter > 0) {
            EXPECT_EQ(m_pDoc->TapsRetrieve(c.tapsAfter - 1).x, oldest.x);
        }
        EXPECT_EQ(Transactions(), steps + (c.merges ? 1 : 0));
        EXPECT_EQ(begun.size(), c.merges ? 1u : 0u);
        std::int32_t held = 0;
        for (const LineState& s : before) held += Find(s) ? 1 : 0;
        EXPECT_EQ(held, c.merges ? 1 : c.open);
        if (!c.merges) {
            for (const LineState& s : before) EXPECT_TRUE(RestoredLine(s, Find(s)));
        }
        m_pDoc->ClearSelection();
    }
}

// A world that will not let B go keeps it: both lines stay as they were, no undo record
// owns B, and dropping the step destroys nothing of the world's.
TEST_F(Merging, ALineTheWorldKeepsStaysAsItWas) {
    const LineState a = LineStateOf(Selected({M(0, 0), M(10, 0)}));
    const LineState b = LineStateOf(Selected({M(11, 0), M(20, 0)}));
    m_pWorld->Dataset(0).failRemove = true;
    // Both joins of the two lines (end to start, then start to end) try B and are told.
    platform::testing::scriptedPrompter()
        .expect(platform::ui::IDOK, "could not be deleted")
        .expect(platform::ui::IDOK, "could not be deleted");
    m_pDoc->SelectionMerge();
    m_pWorld->Dataset(0).failRemove = false;
    EXPECT_TRUE(RestoredLine(a, Find(a)));
    EXPECT_TRUE(RestoredLine(b, Find(b)));
    ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_TRUE(RestoredLine(a, Find(a)));
    EXPECT_TRUE(RestoredLine(b, Find(b)));
    m_pDoc->GetUndoManager().ClearTransactions();
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 2);
}

// ---- Random chains against GEOS ----

using Line = std::vector<std::pair<double, double>>;  // map units

// Consecutive repeats dropped, then the direction whose points come first in order.
Line Canonical(Line line) {
    line.erase(std::unique(line.begin(), line.end()), line.end());
    Line reversed(line.rbegin(), line.rend());
    return std::min(line, reversed);
}

std::vector<Line> Canonical(std::vector<Line> lines) {
    for (Line& line : lines) line = Canonical(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<Line> GeosMerged(const std::vector<std::vector<clsDPoint>>& pieces) {
    geostest::GeosBase geos;
    GEOSContextHandle_t h = geos.Handle();
    std::vector<GEOSGeometry*> lines;
    for (const auto& piece : pieces) lines.push_back(geos.Line(piece));
    GEOSGeometry* all =
        GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
    GEOSGeometry* merged = GEOSLineMerge_r(h, all);
    std::vector<Line> out;
    for (int i = 0; i < GEOSGetNumGeometries_r(h, merged); ++i) {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, GEOSGetGeometryN_r(h, merged, i));
        unsigned size = 0;
        GEOSCoordSeq_getSize_r(h, seq, &size);
        Line line;
        for (unsigned k = 0; k < size; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(h, seq, k, &x, &y);
            line.emplace_back(x, y);
        }
        out.push_back(line);
    }
    geos.Destroy(merged);
    geos.Destroy(all);
    return out;
}

// A random polyline cut into pieces at its vertices, shuffled and some turned, merges into
// what GEOS's line merging makes of the same pieces; one undo puts each piece back.
TEST_F(Merging, RandomChainsMergeAsGeosMergesThem) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const std::int32_t count = pick(3, 60);
        std::vector<clsDPoint> chain;
        // On the millimetre grid, which the lines keep exactly.
        for (std::int32_t i = 0; i < count; ++i) chain.push_back(P(pick(0, 1000000), pick(0, 1000000)));
        // Cuts at distinct inner vertices: every piece has two points or more.
        std::vector<std::int32_t> inner(static_cast<std::size_t>(count - 2));
        for (std::size_t i = 0; i < inner.size(); ++i) inner[i] = static_cast<std::int32_t>(i + 1);
        std::shuffle(inner.begin(), inner.end(), random);
        const std::int32_t cuts = pick(1, std::min<std::int32_t>(MERGE_LINES_MAX - 1, count - 2));
        std::vector<std::int32_t> at(inner.begin(), inner.begin() + cuts);
        at.push_back(0);
        at.push_back(count - 1);
        std::sort(at.begin(), at.end());
        std::vector<std::vector<clsDPoint>> pieces;
        for (std::size_t i = 0; i + 1 < at.size(); ++i) {
            std::vector<clsDPoint> piece(chain.begin() + at[i], chain.begin() + at[i + 1] + 1);
            if (pick(0, 1)) std::reverse(piece.begin(), piece.end());
            pieces.push_back(piece);
        }
        std::shuffle(pieces.begin(), pieces.end(), random);

        std::vector<LineState> before;
        std::vector<std::vector<clsDPoint>> held;
        for (const auto& piece : pieces) {
            before.push_back(LineStateOf(Selected(piece)));
            held.push_back(before.back().points);
        }
        m_pDoc->SelectionMerge();
        std::vector<Line> ours;
        for (const LineState& s : before)
            if (clsDrawnObject* f = Find(s)) {
                Line line;
                for (const clsDPoint& p : PointsOf(f)) line.emplace_back(p.x, p.y);
                ours.push_back(line);
            }
        EXPECT_EQ(Canonical(ours), Canonical(GeosMerged(held)));
        ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
        for (const LineState& s : before) ASSERT_TRUE(RestoredLine(s, Find(s)));
        // The pieces leave the document for the next seed.
        m_pDoc->ClearSelection();
        for (const LineState& s : before) m_pDoc->DeleteFeature(Find(s));
    }
}

// ---- Snapping ----

// The point is searched in the square of the size about it; only a vertex of an editable
// feature inside the square moves it.
TEST_F(Merging, SnappingTakesTheNearestEditableVertexInsideTheSquare) {
    // The editable filter reads the lock of the display property that the hit query's
    // default property set (2) gives each feature: the set's sequence must be known.
    m_pDoc->SetCurrentSequence(LOCK_PROPERTY_SET, 1);
    struct Case {
        const char* name;
        std::vector<Metres> lines;  // held in this order
        std::int32_t locked;     // index of a line locked for editing, -1 none
        bool readOnlyDocument;
        std::pair<double, double> point;
        std::pair<double, double> expected;
        std::int32_t foundLine;  // FindNearestVertexInRect's feature, -1 none
        std::int32_t foundIndex;
    };
    const Case cases[] = {
        {"no feature in the square", {{{50, 50}, {60, 50}}}, -1, false, {0, 0}, {0, 0}, -1, 0},
        {"the line crosses, its vertex lies outside", {{{-100, 0}, {100, 0}}}, -1, false, {0, 0}, {0, 0}, 0, 0},
        {"a vertex inside", {{{-100, 0}, {0.5, 0.25}, {100, 0}}}, -1, false, {0, 0}, {0.5, 0.25}, 0, 1},
        {"the nearer of two vertices", {{{-0.75, 0}, {0.5, 0.25}, {0.5, 50}}}, -1, false, {0, 0}, {0.5, 0.25}, 0, 1},
        {"a tie goes to the first result",
         {{{0.5, 0}, {0.5, 50}}, {{-0.5, 0}, {-0.5, 50}}},
         -1,
         false,
         {0, 0},
         {0.5, 0},
         0,
         0},
        {"a locked feature is not snapped to", {{{0.5, 0}, {0.5, 50}}}, 0, false, {0, 0}, {0, 0}, -1, 0},
        {"the editable one beside a locked one",
         {{{0.25, 0}, {0.25, 50}}, {{-0.5, 0}, {-0.5, 50}}},
         0,
         false,
         {0, 0},
         {-0.5, 0},
         1,
         0},
        {"the same line unlocked is snapped to", {{{0.5, 0}, {0.5, 50}}}, -1, false, {0, 0}, {0.5, 0}, 0, 0},
        {"a read-only document snaps to nothing", {{{0.5, 0}, {0.5, 50}}}, -1, true, {0, 0}, {0, 0}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<clsDrawnObject*> lines;
        for (const Metres& run : c.lines) {
            lines.push_back(Held(NewLine(InMetres(run))));
            SetLocked(lines.back(), false);
        }
        if (c.locked >= 0) SetLocked(lines[static_cast<std::size_t>(c.locked)], true);
        m_pDoc->SetReadOnly(c.readOnlyDocument);
        const clsDSize size(2 * METRE, 2 * METRE);
        const clsDPoint point = M(c.point.first, c.point.second);
        const clsDPoint snapped = m_pDoc->SnapToNearestVertex(point, size);
        EXPECT_EQ(snapped.x, c.expected.first * METRE);
        EXPECT_EQ(snapped.y, c.expected.second * METRE);

        clsFeaturePoint record;
        record.exclude = lines[0];  // cleared by the search
        const Rectangle square(point.x - METRE, point.y - METRE, 2 * METRE, 2 * METRE);
        EXPECT_EQ(m_pDoc->FindNearestVertexInRect(&record, square), c.foundLine >= 0);
        if (c.foundLine >= 0) {
            EXPECT_EQ(record.feature, lines[static_cast<std::size_t>(c.foundLine)]);
            EXPECT_EQ(record.index, c.foundIndex);
        }
        m_pDoc->SetReadOnly(false);
        for (clsDrawnObject* line : lines) m_pDoc->DeleteFeature(line);
        // A locked line refuses deletion: unlock it first.
        for (clsDrawnObject* line : lines)
            if (m_pDoc->HoldsFeature(line)) {
                SetLocked(line, false);
                m_pDoc->DeleteFeature(line);
            }
    }
}

}  // namespace
}  // namespace mergetest
