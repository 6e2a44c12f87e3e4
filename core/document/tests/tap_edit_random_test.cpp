// Random edits by taps over a small network of lines: merging taps onto an end, inserting taps
// into a line, juts, joins end to end, merging at taps, splits, and vertices inserted and
// deleted. Each undo gives the document back exactly as it was before its edit, so undoing
// everything gives the starting document back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/document/tests/world_snapshot.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/tests/objects_testing.h"

namespace tap_edit_random {
namespace {

using world_snapshot::World;

constexpr std::int32_t ALL_TAPS = 0x7fffffff;
// Lines run between the points of a 10 m grid, 100 m across; taps hit within 10 cm.
constexpr int GRID = 10;
constexpr int CELLS = 10;
constexpr double HIT = 100000;

class TapEdits : public world_snapshot::RandomEditTest {
protected:
    clsDPoint GridPoint() { return M(GRID * Pick(CELLS + 1), GRID * Pick(CELLS + 1)); }

    std::vector<clsDrawnObject*> Lines() const {
        std::vector<clsDrawnObject*> lines;
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc))
            if (f->IsKindOf(CLASSID_POLYLINE) && f->GetCount() >= 2) lines.push_back(f);
        return lines;
    }
    clsDrawnObject* AnyLine() {
        const std::vector<clsDrawnObject*> lines = Lines();
        return lines.empty() ? nullptr : lines[static_cast<std::size_t>(Pick(static_cast<int>(lines.size())))];
    }

    // Walks over the grid; one line in five comes back to close a ring.
    void Populate() {
        for (int i = 0; i < 7; ++i) {
            const std::vector<clsDPoint> points = GridWalk(2, 4, GRID, CELLS);
            const bool closed = points.size() >= 4 && Pick(5) == 0;
            clsDrawnObject* line = NewLine(points, closed);
            line->SetTimestamp(clsTimestamp(static_cast<std::uint32_t>(1000000 + Pick(1000000))));
            Held(line);
        }
    }

    // A vertex of the line: any, or an end.
    clsDPoint VertexOf(const clsDrawnObject* line, bool end) {
        const std::int32_t n = line->GetCount();
        const std::int32_t i = end ? (Pick(2) ? 0 : n - 1) : Pick(n);
        clsDPoint p;
        line->GetPoint(i, &p);
        return p;
    }
    // A point on one of the line's segments, at a whole number of millimetres, sometimes a
    // little beside it.
    clsDPoint OnLine(const clsDrawnObject* line) {
        const std::int32_t n = line->GetCount();
        const std::int32_t s = Pick(line->IsClosed() ? n : n - 1);
        clsDPoint a, b;
        line->GetPoint(s, &a);
        line->GetPoint((s + 1) % n, &b);
        const double t = (1 + Pick(99)) / 100.0;
        clsDPoint p(std::round((a.x + (b.x - a.x) * t) / 1000) * 1000, std::round((a.y + (b.y - a.y) * t) / 1000) * 1000);
        if (Pick(3) == 0) p.x += (Pick(2) ? 1 : -1) * 20000.0;
        return p;
    }
    // A tap about a line: on a vertex, on an end, on a segment, or anywhere on the grid.
    clsDPoint About(const clsDrawnObject* line) {
        switch (Pick(4)) {
            case 0: return VertexOf(line, false);
            case 1: return VertexOf(line, true);
            case 2: return OnLine(line);
            default: return GridPoint();
        }
    }

    void Tap(const std::vector<clsDPoint>& points) {
        m_pDoc->ClearTaps();
        for (const clsDPoint& p : points) m_pDoc->TapAt(p, clsDSize(HIT, HIT));
    }

    // Some lines selected, to settle ambiguous taps, or none.
    void SelectSome() {
        clsSelection* active = m_pDoc->GetActiveSelection();
        active->RemoveAll();
        for (int i = Pick(3); i > 0; --i)
            if (clsDrawnObject* line = AnyLine()) m_pDoc->SelectFeature(line);
    }

    // One edit; its answer.
    std::int32_t Step() {
        clsDrawnObject* line = AnyLine();
        clsDrawnObject* other = AnyLine();
        if (!line || !other) return 0;
        SelectSome();
        const int kind = Pick(11);
        m_Steps += std::to_string(kind) + " ";
        switch (kind) {
            case 0:
                Tap({VertexOf(line, true), GridPoint(), About(other)});
                return m_pDoc->TapsToPolylineAndMerge(ALL_TAPS);
            case 1:
                Tap({OnLine(line), GridPoint(), OnLine(line)});
                return m_pDoc->TapsToPolylineAndInsert(ALL_TAPS);
            case 2:
                Tap({About(line), About(line)});
                return m_pDoc->TapsToRectangularJut((1 + Pick(5)) * 1e6 * (Pick(4) ? 1 : -1), Pick(2),
                                                    static_cast<std::uint8_t>(Pick(2)));
            case 3:
                return m_pDoc->FeaturesOSMerge(line->GetAreaID(), line->GetID(), other->GetAreaID(), other->GetID(),
                                               Pick(2), Pick(2));
            case 4:
                Tap({VertexOf(line, true)});
                return m_pDoc->TapsOSMerge(1);
            case 5:
                m_pDoc->SetMergeParams(Pick(3), 0);
                if (Pick(2))
                    Tap({VertexOf(line, true), VertexOf(other, true)});
                else
                    Tap({VertexOf(line, true)});
                return m_pDoc->TapsMerge(1);
            case 6: {
                Tap({VertexOf(line, false)});
                clsDrawnObject* made = nullptr;
                return m_pDoc->TapsSplit(1, &made);
            }
            case 7: {
                Tap({About(line)});
                clsDrawnObject* made = nullptr;
                return m_pDoc->TapsSplitNear(1, &made);
            }
            case 8: {
                clsDrawnObject* made = nullptr;
                return m_pDoc->SplitFeatureAtIndex(line, Pick(line->GetCount() + 1) - (Pick(8) == 0 ? 1 : 0), &made);
            }
            case 9:
                Tap({About(line), About(other)});
                return m_pDoc->TapsInsertPoints(Pick(2) + 1, Pick(2) == 0);
            default:
                Tap({VertexOf(line, false), VertexOf(other, false)});
                return m_pDoc->TapsDeletePoints(Pick(2) + 1);
        }
    }

    std::string m_Steps;  // the kind of each step
};

TEST_F(TapEdits, EachUndoGivesTheDocumentBeforeItsEdit) {
    clsUndoManager& undo = m_pDoc->GetUndoManager();
    int changed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        StartRound(seed);
        m_Steps.clear();
        Populate();
        std::vector<std::pair<std::int32_t, World>> before;  // transactions and features before each step
        const int steps = 1 + Pick(30);
        for (int i = 0; i < steps; ++i) {
            before.emplace_back(undo.GetCount(), world_snapshot::Snapshot(m_pDoc));
            const std::int32_t result = Step();
            // A refusal leaves no step behind and changes nothing.
            if (result < 0 && result != DOC_FAILED) {
                ASSERT_EQ(undo.GetCount(), before.back().first) << "seed " << seed << "; steps " << m_Steps;
                ASSERT_TRUE(world_snapshot::Snapshot(m_pDoc) == before.back().second)
                    << "seed " << seed << "; steps " << m_Steps;
            }
            if (undo.GetCount() > before.back().first) ++changed;
        }
        for (int i = steps - 1; i >= 0; --i) {
            while (undo.GetCount() > before[static_cast<std::size_t>(i)].first) ASSERT_EQ(undo.Undo(), 0);
            const World now = world_snapshot::Snapshot(m_pDoc);
            const World& then = before[static_cast<std::size_t>(i)].second;
            ASSERT_TRUE(now == then) << "seed " << seed << ", step " << i << ": "
                                     << world_snapshot::Difference(now, then) << "; steps " << m_Steps;
        }
    }
    // The taps reach the lines: most seeds change something.
    EXPECT_GT(changed, 1000);
}

}  // namespace
}  // namespace tap_edit_random
