#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/RINGTREE.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/star_rings.h"
#include "platform/testing/testing.h"

namespace mutate {
namespace {

using Ring = std::vector<clsDPoint>;
using Key = std::pair<std::int32_t, std::int32_t>;  // area ID, ID

constexpr std::int32_t READ_ONLY = memworld::MemoryWorld::READ_ONLY_AREA;

Key KeyOf(const clsDrawnObject* f) { return {f->GetAreaID(), f->GetID()}; }

// A square ring in metres, counter-clockwise from its lower-left corner.
Ring Sq(double x, double y, double side) { return {M(x, y), M(x + side, y), M(x + side, y + side), M(x, y + side)}; }

// The polygon's ring i, its points in order.
Ring RingOf(const clsNTPolygon* polygon, std::int32_t i) {
    const std::vector<clsDPoint> all = PointsOf(polygon);
    const clsRingRange r = polygon->GetRing(i);
    return Ring(all.begin() + r.first, all.begin() + r.first + r.count);
}

class Mutate : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        sel = m_pDoc->MakeDefaultSelection();
        m_pDoc->GetUndoManager().SetStackSize(0);
    }
    clsDrawnObject* Find(const Key& key) const { return m_pDoc->TryFindFeature(key.second, key.first, nullptr); }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }
    // The memory dataset that holds the key's area.
    memworld::MemoryDataset& DatasetOf(const Key& key) const {
        auto* dataset = dynamic_cast<memworld::MemoryDataset*>(m_pWorld->World()->FindDatasetOfArea(key.first));
        EXPECT_NE(dataset, nullptr);
        return *dataset;
    }
    std::size_t Heard(std::int32_t code) const { return docLog.Codes(code).size(); }
    // A held polyline (in the area given, else area 2), selected.
    clsPolyline* Line(const Ring& points, bool closed, std::int32_t area = UNASSIGNED_LONG) {
        clsPolyline* line = NewLine(points, closed);
        if (area != UNASSIGNED_LONG) line->SetAreaID(area);
        Held(line);
        m_pDoc->SelectFeature(line);
        return line;
    }
    // A held polygon of the rings, selected.
    clsNTPolygon* Poly(const std::vector<Ring>& rings, std::int32_t area = UNASSIGNED_LONG) {
        clsNTPolygon* polygon = Polygon(rings).release();
        if (area != UNASSIGNED_LONG) polygon->SetAreaID(area);
        Held(polygon);
        m_pDoc->SelectFeature(polygon);
        return polygon;
    }
    template <class T>
    T* Selected(T* object) {
        Held(object);
        m_pDoc->SelectFeature(object);
        return object;
    }

    clsSelection* sel = nullptr;
};

}  // namespace

// An operation with nothing to convert opens nothing, records nothing and tells nothing;
// rectilinear and arcs also stop before anything when a feature may not change.
TEST_F(Mutate, NothingConvertibleChangesNothing) {
    m_pWorld->MakeArea(READ_ONLY);
    struct Row {
        const char* name;
        std::function<void()> select;
        std::function<std::int32_t()> run;  // the result, 0 for the operations without one
        std::int32_t result;
    };
    const Row rows[] = {
        {"rectilinear of symbols",
         [&] {
             Selected(new clsSymbol(0, M(1, 1)));
             Selected(new clsSymbol(0, M(5, 5)));
         },
         [&] { return m_pDoc->SelectionToRectilinear(1, nullptr); }, DOC_FAILED},
        {"rectilinear of a line that may not change",
         [&] { Line({M(0, 0), M(10, 0.3), M(10.2, 10), M(0, 10)}, true, READ_ONLY); },
         [&] { return m_pDoc->SelectionToRectilinear(1, nullptr); }, DOC_FAILED},
        {"arcs of a line that may not change", [&] { Line({M(0, 0), M(5, 4), M(10, 0)}, false, READ_ONLY); },
         [&] {
             m_pDoc->SelectionToArcs();
             return 0;
         },
         0},
        {"circles of a symbol and a text",
         [&] {
             Selected(new clsSymbol(0, M(1, 1)));
             Selected(new clsText(0, "T", M(3, 3)));
         },
         [&] {
             m_pDoc->SelectionToCircles();
             return 0;
         },
         0},
        {"polylines of polylines", [&] { Line(Sq(0, 0, 10), true); },
         [&] {
             m_pDoc->SelectionToPolylines();
             return 0;
         },
         0},
        {"polygons of a two-point line and a symbol",
         [&] {
             Line({M(0, 0), M(10, 0)}, false);
             Selected(new clsSymbol(0, M(1, 1)));
         },
         [&] {
             m_pDoc->SelectionToPolygons();
             return 0;
         },
         0},
    };
    for (const Row& row : rows) {
        m_pDoc->ClearSelection();
        row.select();
        const std::vector<clsDrawnObject*> before = m_pDoc->SelectedFeatures();
        const std::int32_t features = m_pDoc->GetFeatureCount();
        docLog.heard.clear();
        EXPECT_EQ(row.run(), row.result) << row.name;
        EXPECT_EQ(Undo().GetCount(), 0) << row.name;
        EXPECT_EQ(Heard(NOTIFY_OPERATION_BEGUN), 0u) << row.name;
        EXPECT_EQ(Heard(NOTIFY_COMMITTED) + Heard(NOTIFY_WRAPPER_REATTACH), 0u) << row.name;
        EXPECT_EQ(m_pDoc->SelectedFeatures(), before) << row.name;
        EXPECT_EQ(m_pDoc->GetFeatureCount(), features) << row.name;
        for (clsDrawnObject* f : before) EXPECT_TRUE(m_pDoc->HoldsFeature(f)) << row.name;
    }
}

// A rough rectangle is squared in place under the closed label: same object, same key,
// still selected; one undo gives the old corners back. A symbol beside it stays.
TEST_F(Mutate, RectilinearSquaresInPlaceAndUndoes) {
    const Ring rough = {M(0, 0), M(10, 0.3), M(10.2, 10), M(0, 10)};
    clsPolyline* line = Line(rough, true);
    clsSymbol* symbol = Selected(new clsSymbol(0, M(50, 50)));
    const Key key = KeyOf(line);
    EXPECT_EQ(m_pDoc->SelectionToRectilinear(1, nullptr), DOC_DONE);
    ASSERT_EQ(Undo().GetCount(), 1);
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_TO_CLOSED_RECTILINEAR);
    EXPECT_EQ(Find(key), line);
    EXPECT_TRUE(sel->Contains(line));
    EXPECT_TRUE(sel->Contains(symbol));
    const Ring squared = PointsOf(line);
    ASSERT_GE(squared.size(), 4u);
    for (std::size_t i = 0; i < squared.size(); ++i) {
        const clsDPoint& a = squared[i];
        const clsDPoint& b = squared[(i + 1) % squared.size()];
        const clsDPoint& c = squared[(i + 2) % squared.size()];
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        EXPECT_LT(std::fabs(dot), 1e-4 * a.Distance(b) * b.Distance(c)) << "corner " << i + 1 << " is square";
    }
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_TRUE(Same(PointsOf(line), rough));
}

// The same class changes in place: the object, its selection and its key stay, the old extent
// is redrawn and the change told; the undo step puts the old geometry back.
TEST_F(Mutate, SameClassChangesInPlace) {
    const Ring before = {M(0, 0), M(10, 0), M(10, 10)};
    clsPolyline* line = Line(before, false);
    const Rectangle oldBounds = RegionOf(line);
    const Key key = KeyOf(line);
    const Ring after = {M(0, 0), M(20, 5), M(30, 0), M(40, 5)};
    clsPolyline* made = NewLine(after, false);
    line->GiveIdentityTo(made);
    docLog.heard.clear();
    m_pDoc->MutateFeature(line, made, 1);
    EXPECT_EQ(Find(key), line);
    EXPECT_TRUE(Same(PointsOf(line), after));
    EXPECT_EQ(sel->GetCount(), 1);
    EXPECT_TRUE(sel->Contains(line));
    const auto redraws = docLog.Of(NOTIFY_REDRAW);
    EXPECT_TRUE(std::any_of(redraws.begin(), redraws.end(),
                            [&](const SelectionHeard& h) { return SameRegion(h.region, oldBounds); }));
    EXPECT_EQ(Heard(NOTIFY_COMMITTED), 1u);
    EXPECT_EQ(Heard(NOTIFY_WRAPPER_REATTACH), 0u);
    ASSERT_EQ(Undo().GetCount(), 1);
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_FEATURE_CHANGE);
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_EQ(Find(key), line);
    EXPECT_TRUE(Same(PointsOf(line), before));
}

// Another class is swapped in the world under the key; every selection follows, the
// document hears the replacement once although the old feature has left the world, and
// one undo swaps them back.
TEST_F(Mutate, AnotherClassReplacesTheFeatureEverywhere) {
    clsPolyline* line = Line(Sq(0, 0, 10), true);
    clsSelection* other = m_pDoc->NewSelection("Other");
    other->Add(line);
    const Key key = KeyOf(line);
    clsFeature* polygon = line->ToNTPolygon();
    ASSERT_NE(polygon, nullptr);
    docLog.heard.clear();
    m_pDoc->MutateFeature(line, polygon, 1);
    EXPECT_EQ(Find(key), polygon);
    EXPECT_FALSE(m_pDoc->HoldsFeature(line));
    EXPECT_EQ(sel->FindObject(key.second, key.first), polygon);
    EXPECT_EQ(other->FindObject(key.second, key.first), polygon);
    EXPECT_EQ(Heard(NOTIFY_WRAPPER_REATTACH), 1u);
    EXPECT_EQ(Heard(NOTIFY_COMMITTED), 1u);
    ASSERT_EQ(Undo().GetCount(), 1);
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_FEATURE_CHANGE);
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_EQ(Find(key), line);
    EXPECT_EQ(sel->FindObject(key.second, key.first), line);
    EXPECT_EQ(other->FindObject(key.second, key.first), line);
}

// A world that will not give up the old feature: reported; the document, every selection
// and the undo steps stay as they were, nothing is told and the new feature goes.
TEST_F(Mutate, ARefusedRemovalChangesNothing) {
    clsPolyline* line = Line(Sq(0, 0, 10), true);
    clsSelection* other = m_pDoc->NewSelection("Other");
    other->Add(line);
    const Key key = KeyOf(line);
    const Ring points = PointsOf(line);
    NotificationLog told(line);
    DatasetOf(key).failRemove = true;
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "could not be replaced");
    docLog.heard.clear();
    m_pDoc->MutateFeature(line, line->ToNTPolygon(), 1);
    DatasetOf(key).failRemove = false;
    EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
    EXPECT_EQ(Find(key), line);
    EXPECT_TRUE(Same(PointsOf(line), points));
    EXPECT_EQ(sel->GetCount(), 1);
    EXPECT_EQ(sel->FindObject(key.second, key.first), line);
    EXPECT_EQ(other->FindObject(key.second, key.first), line);
    EXPECT_EQ(Undo().GetCount(), 0);
    EXPECT_TRUE(docLog.heard.empty());
    EXPECT_TRUE(told.heard.empty());
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 1);
}

// A refused outer line stays a line, and so do the lines that were to be its holes.
TEST_F(Mutate, ARefusedPolygonKeepsTheLinesOfItsHoles) {
    // The inner line in a dataset of its own, which would let it go.
    m_pWorld->MakeArea(READ_ONLY);
    clsPolyline* outer = Line(Sq(0, 0, 30), true);
    clsPolyline* inner = Line(Sq(10, 10, 10), true, READ_ONLY);
    ASSERT_NE(&DatasetOf(KeyOf(outer)), &DatasetOf(KeyOf(inner)));
    DatasetOf(KeyOf(outer)).failRemove = true;
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "could not be replaced");
    m_pDoc->SelectionToPolygons();
    DatasetOf(KeyOf(outer)).failRemove = false;
    EXPECT_EQ(Find(KeyOf(outer)), outer);
    EXPECT_EQ(Find(KeyOf(inner)), inner);
    EXPECT_EQ(sel->GetCount(), 2);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 2);
}

// A world that takes the old feature out but will not take the new one, nor the old one
// back: the old feature is kept by a delete step that puts it back.
TEST_F(Mutate, AFeatureTheWorldWillNotTakeBackIsKeptByTheUndoStep) {
    clsPolyline* line = Line(Sq(0, 0, 10), true);
    const Key key = KeyOf(line);
    DatasetOf(key).failAdd = true;
    platform::testing::scriptedPrompter()
        .expect(platform::ui::IDOK, "could not be replaced")
        .expect(platform::ui::IDOK, "could not be put back");
    m_pDoc->MutateFeature(line, line->ToNTPolygon(), 1);
    DatasetOf(key).failAdd = false;
    EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
    EXPECT_EQ(Find(key), nullptr);
    EXPECT_EQ(sel->GetCount(), 0);
    ASSERT_EQ(Undo().GetCount(), 1);
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_EQ(Find(key), line);
}

// A polygon of three rings becomes three circles: the first takes the polygon's key and
// place in the selection, the others are new features of its area. One undo gives the
// polygon back and takes the two away.
TEST_F(Mutate, CirclesKeepTheIdentityOnTheFirst) {
    clsNTPolygon* polygon = Poly({Sq(0, 0, 30), Sq(5, 5, 5), Sq(15, 15, 5)});
    const Key key = KeyOf(polygon);
    m_pDoc->SelectionToCircles();
    ASSERT_EQ(Undo().GetCount(), 1);
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_TO_CIRCLES);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 3);
    clsDrawnObject* first = Find(key);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsKindOf(CLASSID_CIRCULAR_ARC));
    EXPECT_EQ(sel->GetCount(), 1);
    EXPECT_EQ(sel->FindObject(key.second, key.first), first);
    const auto& added = m_pDoc->GetNewFeatures();
    ASSERT_EQ(added.GetCount(), 2);
    for (std::int32_t i = 0; i < added.GetCount(); ++i) {
        clsDrawnObject* circle = nullptr;
        added.GetAt(i, &circle);
        EXPECT_TRUE(circle->IsKindOf(CLASSID_CIRCULAR_ARC));
        EXPECT_EQ(circle->GetAreaID(), key.first);
        EXPECT_NE(circle->GetID(), key.second);
        EXPECT_TRUE(m_pDoc->HoldsFeature(circle));
    }
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_EQ(Find(key), polygon);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 1);
    EXPECT_EQ(sel->FindObject(key.second, key.first), polygon);
}

// Circles and polylines check nothing before; the check after finds the new features where
// they may not change and undoes the whole step.
TEST_F(Mutate, ThePostCheckUndoesCirclesAndPolylines) {
    m_pWorld->MakeArea(READ_ONLY);
    struct Row {
        const char* name;
        std::vector<Ring> rings;
        bool polylines;
    };
    const Row rows[] = {
        {"circles", {Sq(0, 0, 30), Sq(5, 5, 5), Sq(15, 15, 5)}, false},
        {"polylines", {Sq(0, 0, 30), Sq(5, 5, 5)}, true},
    };
    for (const Row& row : rows) {
        m_pDoc->ClearSelection();
        clsNTPolygon* polygon = Poly(row.rings, READ_ONLY);
        const Key key = KeyOf(polygon);
        const std::int32_t features = m_pDoc->GetFeatureCount();
        docLog.heard.clear();
        if (row.polylines)
            m_pDoc->SelectionToPolylines();
        else
            m_pDoc->SelectionToCircles();
        EXPECT_EQ(Heard(NOTIFY_OPERATION_BEGUN), 1u) << row.name << ": it went ahead";
        EXPECT_GE(Heard(NOTIFY_OUTSIDE_WRITEABLE), 1u) << row.name;
        EXPECT_EQ(Undo().GetCount(), 0) << row.name << ": the step was undone";
        EXPECT_EQ(Find(key), polygon) << row.name;
        EXPECT_EQ(m_pDoc->GetFeatureCount(), features) << row.name;
        EXPECT_EQ(sel->FindObject(key.second, key.first), polygon) << row.name;
    }
}

// Ring containment: a node without points holds everything; a vertex shared with the other
// ring is judged by the midpoint of the edge leaving it.
TEST(RingNode, ContainsJudgesSharedVerticesByTheOutgoingEdge) {
    const Ring square = Sq(0, 0, 10);
    // A notch from the top edge down to (5, 3).
    const Ring notched = {M(0, 0), M(10, 0), M(10, 10), M(5, 3), M(0, 10)};
    struct Row {
        const char* name;
        Ring outer, inner;
        bool contains;
    };
    const Row rows[] = {
        {"inside", square, Sq(2, 2, 3), true},
        {"touching a corner from inside", square, {M(0, 0), M(5, 2), M(2, 5)}, true},
        {"across the notch between two shared corners", notched, {M(5, 1), M(10, 10), M(0, 10)}, false},
        {"in the notch's side, one corner shared", notched, {M(10, 10), M(8, 2), M(9, 2)}, true},
        {"sharing only a corner from outside", square, Sq(10, 10, 10), false},
        {"disjoint", square, Sq(20, 0, 5), false},
        {"holding the other", Sq(2, 2, 3), square, false},
    };
    for (const Row& row : rows) {
        const clsPolygonRingNode outer(nullptr, row.outer.data(), static_cast<std::int32_t>(row.outer.size()));
        const clsPolygonRingNode inner(nullptr, row.inner.data(), static_cast<std::int32_t>(row.inner.size()));
        EXPECT_EQ(outer.Contains(&inner), row.contains) << row.name;
    }
    const clsPolygonRingNode root;
    const clsPolygonRingNode any(nullptr, square.data(), static_cast<std::int32_t>(square.size()));
    EXPECT_TRUE(root.Contains(&any));
    EXPECT_TRUE(any.OwnsPoints());
}

// Inserting in any order gives the same nesting: a ring that comes later and holds earlier
// ones takes them over.
TEST(RingNode, InsertNestsWhateverTheOrder) {
    const std::vector<Ring> rings = {Sq(0, 0, 30), Sq(5, 5, 20), Sq(10, 10, 10), Sq(40, 0, 5)};
    std::vector<std::size_t> order = {0, 1, 2, 3};
    do {
        clsPolygonRingNode root;
        std::vector<clsPolygonRingNode*> nodes(rings.size());
        for (std::size_t i : order) {
            nodes[i] = new clsPolygonRingNode(nullptr, rings[i].data(), static_cast<std::int32_t>(rings[i].size()));
            ASSERT_TRUE(root.Insert(nodes[i]));
        }
        EXPECT_EQ(nodes[0]->GetParent(), &root);
        EXPECT_EQ(nodes[1]->GetParent(), nodes[0]);
        EXPECT_EQ(nodes[2]->GetParent(), nodes[1]);
        EXPECT_EQ(nodes[3]->GetParent(), &root);
        EXPECT_EQ(root.GetChildren().size(), 2u);
    } while (std::next_permutation(order.begin(), order.end()));
    const Ring outside = Sq(100, 100, 1);
    clsPolygonRingNode ring(nullptr, rings[2].data(), 4);
    clsPolygonRingNode far(nullptr, outside.data(), 4);
    EXPECT_FALSE(ring.Insert(&far));
    EXPECT_TRUE(ring.GetChildren().empty());
}

// Nested rings: outer rings keep their lines' identities as polygons with their holes, the
// lines of holes are deleted, a ring inside a hole is a polygon of its own; an open line of
// three points is a ring as it is; one undo step for everything.
TEST_F(Mutate, PolygonsFromNestedRings) {
    struct Row {
        const char* name;
        std::vector<Ring> rings;
        std::vector<bool> closed;
        std::vector<std::int32_t> ringsOf;  // per line: rings of its polygon, 0 deleted
    };
    const Row rows[] = {
        {"two nested", {Sq(0, 0, 30), Sq(10, 10, 10)}, {true, true}, {2, 0}},
        {"inner listed first", {Sq(10, 10, 10), Sq(0, 0, 30)}, {true, true}, {0, 2}},
        {"three nested", {Sq(0, 0, 30), Sq(5, 5, 20), Sq(10, 10, 10)}, {true, true, true}, {2, 0, 1}},
        {"two holes and a neighbour",
         {Sq(0, 0, 30), Sq(2, 2, 5), Sq(20, 20, 5), Sq(40, 0, 5)},
         {true, true, true, true},
         {3, 0, 0, 1}},
        {"open line of three points", {{M(0, 0), M(10, 0), M(5, 8)}}, {false}, {1}},
        {"hole touching a corner", {Sq(0, 0, 10), {M(0, 0), M(5, 2), M(2, 5)}}, {true, true}, {2, 0}},
    };
    for (const Row& row : rows) {
        m_pDoc->ClearSelection();
        std::vector<clsPolyline*> lines;
        for (std::size_t i = 0; i < row.rings.size(); ++i) lines.push_back(Line(row.rings[i], row.closed[i]));
        std::vector<Key> keys;
        for (clsPolyline* line : lines) keys.push_back(KeyOf(line));
        const std::int32_t transactions = Undo().GetCount();
        m_pDoc->SelectionToPolygons();
        ASSERT_EQ(Undo().GetCount(), transactions + 1) << row.name;
        EXPECT_EQ(Undo().GetNewest()->GetLabel(), UNDO_TO_POLYGONS) << row.name;
        std::int32_t made = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            clsDrawnObject* now = Find(keys[i]);
            if (row.ringsOf[i] == 0) {
                EXPECT_EQ(now, nullptr) << row.name << ": line " << i << " deleted";
                continue;
            }
            ++made;
            ASSERT_NE(now, nullptr) << row.name;
            ASSERT_TRUE(now->IsKindOf(CLASSID_NT_POLYGON)) << row.name;
            auto* polygon = static_cast<clsNTPolygon*>(now);
            EXPECT_EQ(polygon->GetRingCount(), row.ringsOf[i]) << row.name << ": line " << i;
            EXPECT_TRUE(Same(RingOf(polygon, 0), row.rings[i])) << row.name << ": the line's points as they are";
            EXPECT_EQ(sel->FindObject(keys[i].second, keys[i].first), polygon) << row.name;
        }
        EXPECT_EQ(sel->GetCount(), made) << row.name;
        EXPECT_EQ(Undo().Undo(), 0) << row.name;
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Find(keys[i]), lines[i]) << row.name;
    }
}

namespace {

// Rings that never cross: each cell holds a square, a jagged star or a circle, and within
// it (clear of its edges) a smaller cell that may hold more; cells side by side are apart.
struct RingPlan {
    Ring points;          // as the line or the circle's polyline has them
    clsDPoint centre;     // a circle's
    double radius = 0;    // 0: a line
    bool closed = true;
};

void FillCell(std::mt19937& rng, double x, double y, double side, std::int32_t depth, std::vector<RingPlan>* out) {
    std::uniform_int_distribution<int> across(1, 2), kind(0, 2), count(8, 20), coin(0, 1);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const int k = across(rng);
    const double cell = side / k;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            if (chance(rng) > 0.75) continue;
            const double cx = x + (i + 0.5) * cell, cy = y + (j + 0.5) * cell;
            const double outer = cell * 0.45;
            RingPlan plan;
            double clear = 0;  // half the side of the square that lies clear inside the ring
            switch (kind(rng)) {
                case 0:
                    plan.points = Sq(cx - outer, cy - outer, 2 * outer);
                    clear = outer * 0.9;
                    break;
                case 1: {
                    const std::int32_t n = count(rng);
                    plan.points = JaggedStar(n, static_cast<std::uint32_t>(rng()), outer * 0.6e6, outer * 1e6,
                                             cx * 1e6, cy * 1e6);
                    clear = outer * 0.6 * std::cos(std::numbers::pi / n) * 0.9 / std::numbers::sqrt2;
                    break;
                }
                default:
                    plan.centre = M(cx, cy);
                    plan.radius = outer * 1e6;
                    clear = outer * std::cos(std::numbers::pi / 64) * 0.9 / std::numbers::sqrt2;
                    break;
            }
            if (plan.radius == 0) {
                if (coin(rng)) std::reverse(plan.points.begin(), plan.points.end());
                std::rotate(plan.points.begin(), plan.points.begin() + static_cast<std::ptrdiff_t>(rng() % plan.points.size()),
                            plan.points.end());
                plan.closed = coin(rng) == 1;
            }
            out->push_back(plan);
            if (depth > 0 && clear > 0) FillCell(rng, cx - clear, cy - clear, 2 * clear, depth - 1, out);
        }
}

// The ring a circle's first polyline gives, as the conversion takes it.
Ring CircleRing(clsFeature* circle) {
    clsList* list = circle->ToPolylines(ARC_POLYLINE_POINTS);
    Ring ring;
    for (clsDrawnObject* line : ObjectsOf(list)) {
        if (ring.empty()) ring = PointsOf(line);
        delete line;
    }
    delete list;
    return ring;
}

}  // namespace

// Random sets of non-crossing rings against GEOS: an outer ring (even depth of containment)
// becomes a polygon under its line's key whose holes are the rings it directly contains,
// with GEOS's area; every other line is deleted. Undone, every line is back.
TEST_F(Mutate, PolygonsAgreeWithGeosOnRandomRingSets) {
    geostest::GeosBase geos;
    std::mt19937 rng(20261218);
    std::int32_t deepest = 0, circles = 0, open = 0, holes = 0;
    for (int set = 0; set < 200; ++set) {
        m_pDoc->ClearSelection();
        std::vector<RingPlan> plans;
        while (plans.empty()) FillCell(rng, set * 1000.0, 0, 900, 3, &plans);
        std::vector<clsDrawnObject*> made;
        std::vector<Ring> rings;
        for (const RingPlan& plan : plans) {
            // The rings as the held features have them.
            if (plan.radius > 0) {
                clsFeature* circle = m_pDoc->NewCircle(plan.centre, plan.radius);
                ASSERT_NE(circle, nullptr);
                made.push_back(Selected(circle));
                rings.push_back(CircleRing(circle));
                ++circles;
            } else {
                made.push_back(Line(plan.points, plan.closed));
                open += plan.closed ? 0 : 1;
                rings.push_back(PointsOf(made.back()));
            }
        }
        const std::size_t n = made.size();
        std::vector<Key> keys;
        for (clsDrawnObject* f : made) keys.push_back(KeyOf(f));
        // GEOS: each ring's parent is the smallest ring holding it.
        std::vector<GEOSGeometry*> shells;
        std::vector<double> areas(n);
        for (std::size_t i = 0; i < n; ++i) {
            shells.push_back(geos.Polygon({rings[i]}));
            GEOSArea_r(geos.Handle(), shells[i], &areas[i]);
        }
        std::vector<int> parent(n, -1);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (i != j && GEOSContains_r(geos.Handle(), shells[j], shells[i]) == 1 &&
                    (parent[i] < 0 || areas[j] < areas[static_cast<std::size_t>(parent[i])]))
                    parent[i] = static_cast<int>(j);
        for (GEOSGeometry* g : shells) geos.Destroy(g);
        auto depth = [&](std::size_t i) {
            int d = 0;
            for (int p = parent[i]; p >= 0; p = parent[static_cast<std::size_t>(p)]) ++d;
            return d;
        };
        m_pDoc->SelectionToPolygons();
        std::int32_t outerCount = 0;
        for (std::size_t i = 0; i < n; ++i) {
            deepest = std::max(deepest, depth(i));
            clsDrawnObject* now = Find(keys[i]);
            if (depth(i) % 2 == 1) {
                ++holes;
                EXPECT_EQ(now, nullptr) << "set " << set << ": a hole's line is deleted";
                continue;
            }
            ++outerCount;
            ASSERT_NE(now, nullptr) << "set " << set;
            ASSERT_TRUE(now->IsKindOf(CLASSID_NT_POLYGON)) << "set " << set;
            auto* polygon = static_cast<clsNTPolygon*>(now);
            std::vector<Ring> expected = {rings[i]};
            std::set<std::pair<double, double>> holeStarts;
            for (std::size_t j = 0; j < n; ++j)
                if (parent[j] == static_cast<int>(i)) {
                    expected.push_back(rings[j]);
                    holeStarts.insert({rings[j][0].x, rings[j][0].y});
                }
            ASSERT_EQ(polygon->GetRingCount(), static_cast<std::int32_t>(expected.size())) << "set " << set;
            EXPECT_TRUE(Same(RingOf(polygon, 0), rings[i])) << "set " << set;
            std::set<std::pair<double, double>> gotStarts;
            for (std::int32_t r = 1; r < polygon->GetRingCount(); ++r) {
                const Ring hole = RingOf(polygon, r);
                gotStarts.insert({hole[0].x, hole[0].y});
            }
            EXPECT_EQ(gotStarts, holeStarts) << "set " << set;
            GEOSGeometry* reference = geos.Polygon(expected);
            double area = 0;
            GEOSArea_r(geos.Handle(), reference, &area);
            geos.Destroy(reference);
            EXPECT_NEAR(polygon->Area(0), area, area * 1e-9) << "set " << set;
        }
        EXPECT_EQ(sel->GetCount(), outerCount) << "set " << set;
        ASSERT_EQ(Undo().Undo(), 0);
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(Find(keys[i]), made[i]) << "set " << set;
        // Each set stays out of the next one's way.
        for (clsDrawnObject* f : made) m_pDoc->DeleteFeature(f);
    }
    // The sets reached rings inside holes, and held circles, open lines and holes enough.
    EXPECT_GE(deepest, 3);
    EXPECT_GT(circles, 1000);
    EXPECT_GT(open, 1000);
    EXPECT_GT(holes, 2000);
}

}  // namespace mutate
