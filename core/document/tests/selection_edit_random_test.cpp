// Random edits of random selections through the document's own selection operations: undoing
// every step gives every feature and the set of keys back exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/document/tests/world_snapshot.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"

namespace selection_random {
namespace {

using world_snapshot::World;

// Moving a line that a conversion left off the precision grid puts it on the grid, which
// undoing the move cannot take back exactly (each rounding may cost a grid step): between
// steps the points need only agree to within a few grid steps; the document undone to its
// start agrees byte for byte.
constexpr double NEAR_ENOUGH = 4000.0;
constexpr std::int32_t ALL_TAPS = 0x7fffffff;

class SelectionEdits : public world_snapshot::RandomEditTest {
protected:
    void SetUp() override {
        RandomEditTest::SetUp();
        m_pDoc->SetHostQueryHandler([](clsQueryInfo& q) { q.answer1 = true; });
    }

    clsDPoint Point() { return M(Pick(200), Pick(200)); }

    std::vector<clsDrawnObject*> HeldFeatures() const { return world_snapshot::HeldFeatures(m_pDoc); }
    World Snapshot() const { return world_snapshot::Snapshot(m_pDoc); }

    clsDrawnObject* Make() {
        switch (Pick(6)) {
            case 0:
            case 1: {
                std::vector<clsDPoint> points(static_cast<std::size_t>(2 + Pick(6)));
                for (auto& p : points) p = Point();
                return NewLine(points, Pick(2) == 0);
            }
            case 2: {  // a square ring, which the polygon conversion nests
                const clsDPoint c = Point();
                const double r = 1 + Pick(40);
                return NewLine({c, M(c.x / 1e6 + r, c.y / 1e6), M(c.x / 1e6 + r, c.y / 1e6 + r),
                                M(c.x / 1e6, c.y / 1e6 + r)},
                               true);
            }
            case 3: {
                const clsDPoint c = Point();
                const double r = 1 + Pick(40);
                return Polygon({{c, M(c.x / 1e6 + r, c.y / 1e6), M(c.x / 1e6 + r, c.y / 1e6 + r)}}).release();
            }
            case 4:
                return new clsCircularArc(0, Point(), M(1 + Pick(30), 0).x, Deg(Pick(360)),
                                          static_cast<std::uint32_t>(Deg(10 + Pick(300))));
            default:
                return Pick(2) ? static_cast<clsDrawnObject*>(new clsSymbol(0, Point()))
                               : static_cast<clsDrawnObject*>(new clsText(0, "label", Point()));
        }
    }

    void Populate() {
        for (int i = 0; i < 10; ++i) {
            clsDrawnObject* f = Make();
            f->SetTimestamp(clsTimestamp(static_cast<std::uint32_t>(1000000 + Pick(1000000))));
            Held(f);
        }
    }

    void SelectSome() {
        clsSelection* active = m_pDoc->GetActiveSelection();
        if (Pick(4) == 0 && active->GetCount() > 0) return;  // keep what the last step left
        active->RemoveAll();
        const std::vector<clsDrawnObject*> held = HeldFeatures();
        if (held.empty()) return;
        const int wanted = Pick(5);
        for (int i = 0; i < wanted; ++i) m_pDoc->SelectFeature(held[static_cast<std::size_t>(Pick(static_cast<int>(held.size())))]);
    }

    void Step() {
        SelectSome();
        const clsDPoint offset = M(Pick(41) - 20, Pick(41) - 20);
        const int kind = Pick(17);
        m_Steps += std::to_string(kind) + "/" + std::to_string(m_pDoc->GetActiveSelection()->GetCount()) + " ";
        switch (kind) {
            case 0: m_pDoc->SelectionMove(offset); break;
            case 1: m_pDoc->SelectionCopy(offset); break;
            case 2: m_pDoc->SelectionFlip(static_cast<std::uint8_t>(Pick(2))); break;
            case 3: m_pDoc->SelectionReflect(Point(), Point()); break;
            case 4: m_pDoc->SelectionTransform(Point(), Point(), Point(), Point(), static_cast<std::uint8_t>(Pick(2))); break;
            case 5: m_pDoc->SelectionOpen(); break;
            case 6: m_pDoc->SelectionClose(); break;
            case 7: m_pDoc->SelectionSquare(); break;
            case 8:
                m_pDoc->SetVertexFilterLevel(Pick(3));
                m_pDoc->SelectionFilterVertices();
                break;
            case 9: m_pDoc->SelectionToRectilinear(static_cast<std::uint8_t>(Pick(2)), nullptr); break;
            case 10: m_pDoc->SelectionToCircles(); break;
            case 11: m_pDoc->SelectionToArcs(); break;
            case 12: m_pDoc->SelectionToPolylines(); break;
            case 13: m_pDoc->SelectionToPolygons(); break;
            case 14: m_pDoc->SelectionDelete(); break;
            case 15: {
                m_pDoc->TapAt(Point(), clsDSize(1000, 1000));
                m_pDoc->TapAt(Point(), clsDSize(1000, 1000));
                m_pDoc->TapsSelectionReflect();
                break;
            }
            default: m_pDoc->SelectionDeleteFromArea(memworld::MemoryWorld::DEFAULT_AREA); break;
        }
    }

    // A tap as a pointer gives it: between millimetres, half a micron off a whole micron, so
    // that some round up and some down.
    clsDPoint Tap() { return clsDPoint(Pick(200000000) + 0.5, Pick(200000000) + 0.5); }
    void TapAnew(int n) {
        m_pDoc->ClearTaps();
        for (int i = 0; i < n; ++i) m_pDoc->TapAt(Tap(), clsDSize(1000, 1000));
    }

    // Lines, polygons, symbols, texts, arcs and circles placed from taps, with no undo step
    // left behind.
    void PlaceFromTaps() {
        for (int i = 0; i < 12; ++i) {
            switch (Pick(6)) {
                case 0:
                    TapAnew(2 + Pick(5));
                    m_pDoc->TapsToPolyline(ALL_TAPS);
                    break;
                case 1:
                    TapAnew(3 + Pick(3));
                    m_pDoc->TapsToNTPolygon(ALL_TAPS);
                    break;
                case 2:
                    TapAnew(1 + Pick(2));
                    m_pDoc->CreateSymbolsAtTaps(nullptr, 1.0, 1.0, 0, ALL_TAPS);
                    break;
                case 3:
                    Held(new clsText(0, "label", Tap()));
                    break;
                case 4:
                    TapAnew(3);
                    m_pDoc->TapsToArc();
                    break;
                default:
                    TapAnew(1);
                    m_pDoc->TapsToCircle(1, 1e6 + Pick(20000000) + 0.5);
                    break;
            }
        }
        m_pDoc->ClearTaps();
        m_pDoc->GetUndoManager().ClearTransactions();
        for (clsDrawnObject* f : HeldFeatures())
            f->SetTimestamp(clsTimestamp(static_cast<std::uint32_t>(1000000 + Pick(1000000))));
    }

    // Up to four held features; arcs only when asked, as an arc's centre and radius go through
    // the trigonometry of a flip and come back close, not exact.
    void SelectSomeOf(bool arcs) {
        clsSelection* active = m_pDoc->GetActiveSelection();
        active->RemoveAll();
        std::vector<clsDrawnObject*> held;
        for (clsDrawnObject* f : HeldFeatures())
            if (arcs || !f->IsKindOf(CLASSID_CIRCULAR_ARC)) held.push_back(f);
        if (held.empty()) return;
        for (int i = Pick(5); i > 0; --i)
            m_pDoc->SelectFeature(held[static_cast<std::size_t>(Pick(static_cast<int>(held.size())))]);
    }

    // A move, copy or flip, which the next steps build on: by whole metres or by the difference
    // of two taps.
    void BuildingStep() {
        const int kind = Pick(3);
        SelectSomeOf(kind != 2);
        const clsDPoint offset = Pick(2) ? M(Pick(41) - 20, Pick(41) - 20) : Tap() - Tap();
        m_Steps += std::to_string(kind) + "/" + std::to_string(m_pDoc->GetActiveSelection()->GetCount()) + " ";
        switch (kind) {
            case 0: m_pDoc->SelectionMove(offset); break;
            case 1: m_pDoc->SelectionCopy(offset); break;
            default: m_pDoc->SelectionFlip(static_cast<std::uint8_t>(Pick(2))); break;
        }
    }

    // A reflection about the line through two taps, or a turn about a tap (the selection's lines
    // set the scale, which the host is asked to keep).
    void Turn() {
        SelectSomeOf(true);
        m_Steps += "turn/" + std::to_string(m_pDoc->GetActiveSelection()->GetCount()) + " ";
        const clsDPoint from = Tap();
        if (Pick(2))
            m_pDoc->SelectionReflect(from, Tap());
        else
            m_pDoc->SelectionTransform(from, Tap(), from, Tap(), 0);
    }

    std::string m_Steps;  // each step's kind and the size of its selection
};

// Undone step by step: after each step's transactions are undone the document is as it was
// before that step.
TEST_F(SelectionEdits, UndoingEveryStepGivesTheDocumentBack) {
    clsUndoManager& undo = m_pDoc->GetUndoManager();
    for (unsigned seed = 1; seed <= 300; ++seed) {
        StartRound(seed);
        m_Steps.clear();
        Populate();
        std::vector<std::pair<std::int32_t, World>> before;  // transactions and features before each step
        const int steps = 1 + Pick(30);
        for (int i = 0; i < steps; ++i) {
            before.emplace_back(undo.GetCount(), Snapshot());
            Step();
        }
        for (int i = steps - 1; i >= 0; --i) {
            while (undo.GetCount() > before[static_cast<std::size_t>(i)].first) ASSERT_EQ(undo.Undo(), 0);
            const World now = Snapshot();
            const World& then = before[static_cast<std::size_t>(i)].second;
            ASSERT_TRUE(i == 0 ? now == then : world_snapshot::NearlyEqual(now, then, NEAR_ENOUGH))
                << "seed " << seed << ", step " << i << ": " << world_snapshot::Difference(now, then)
                << "; steps " << m_Steps;
        }
    }
}

// Features placed from taps between millimetres, moved, copied and flipped step after step,
// and turned: undoing a step gives the document before it back byte for byte, so a move undone
// never leaves a feature a millimetre from where it was.
TEST_F(SelectionEdits, UndoingEditsOfFeaturesPlacedFromTapsGivesTheirBytesBack) {
    // The world, and each arc's centre and radius, which are stored with its points: a centre
    // that parted from the points would not show in them. A centre between millimetres moved
    // there and back may lose its last bit when it crosses a power of two, hence the nanometre.
    using Arcs = std::map<std::pair<std::int32_t, std::int32_t>, std::vector<double>>;
    const auto arcs = [this] {
        Arcs out;
        for (clsDrawnObject* f : HeldFeatures())
            if (f->IsKindOf(CLASSID_CIRCULAR_ARC)) {
                const auto* arc = static_cast<const clsCircularArc*>(f);
                out[{f->GetAreaID(), f->GetID()}] = {arc->GetCentre().x, arc->GetCentre().y, arc->GetRadius()};
            }
        return out;
    };
    const auto sameArcs = [](const Arcs& a, const Arcs& b) {
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i->first != j->first) return false;
            for (std::size_t k = 0; k < 3; ++k)
                if (!(std::abs(i->second[k] - j->second[k]) <= 1e-3)) return false;
        }
        return true;
    };
    clsUndoManager& undo = m_pDoc->GetUndoManager();
    int changed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        StartRound(seed);
        m_Steps.clear();
        PlaceFromTaps();
        struct Before {
            std::int32_t transactions;
            World world;
            Arcs arcs;
        };
        std::vector<Before> before;
        const int steps = 1 + Pick(12);
        for (int i = 0; i < steps; ++i) {
            before.push_back({undo.GetCount(), Snapshot(), arcs()});
            // A turn is taken back at once: a text turned off the axes and then flipped finds
            // its insertion point again from the rounded corners of its box.
            Turn();
            while (undo.GetCount() > before.back().transactions) ASSERT_EQ(undo.Undo(), 0);
            const World turned = Snapshot();
            ASSERT_TRUE(turned == before.back().world && sameArcs(arcs(), before.back().arcs))
                << "seed " << seed << ", turn " << i << ": " << world_snapshot::Difference(turned, before.back().world)
                << "; steps " << m_Steps;
            BuildingStep();
            if (undo.GetCount() > before.back().transactions) ++changed;
        }
        for (int i = steps - 1; i >= 0; --i) {
            const Before& then = before[static_cast<std::size_t>(i)];
            while (undo.GetCount() > then.transactions) ASSERT_EQ(undo.Undo(), 0);
            const World now = Snapshot();
            ASSERT_TRUE(now == then.world && sameArcs(arcs(), then.arcs))
                << "seed " << seed << ", step " << i << ": " << world_snapshot::Difference(now, then.world)
                << "; steps " << m_Steps;
        }
    }
    // The selections are seldom empty: most steps change something.
    EXPECT_GT(changed, 1000);
}

}  // namespace
}  // namespace selection_random
