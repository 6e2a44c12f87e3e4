// Moves in a stored document: a feature moved (translated, a vertex moved, dragged with the
// selection, scaled by a drag, its geometry edited) so that its bounds still fit its quadrant's
// cell, leave it for a sibling or a cell higher up, or shrink into a child's cell is filed in
// a cell that holds it and found by a rectangle query and a hit test at its new place and not at its
// old one: after the move, after its undo (the other way round) and after an update and a
// reopen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/FQUERY.h"
#include "core/document/UNDO.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/FTRINDEX.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/document_testing.h"
#include "orbel/DXFORM.h"

using namespace doctest_fixture;

namespace move_road {
namespace {

constexpr std::int32_t MOVED = 1;
constexpr std::int32_t ANCHOR = 2;
// Kilometres: the anchor's cells are 8 km (the root), the moved line's at least 125 m.
constexpr double KM = 1e9;

clsDPoint Km(double x, double y) { return clsDPoint(x * KM, y * KM); }

clsQuadtree* TreeOf(TestDocument& d) {
    auto* world = dynamic_cast<clsWorldDataset*>(d->GetWorldDataSource());
    if (!world) return nullptr;
    for (clsDataset* child : world->GetChildren())
        if (auto* native = dynamic_cast<clsNativeDataset*>(child)) return native->GetQuadtree();
    return nullptr;
}

clsDrawnObject* Moved(TestDocument& d) { return d->GetWorldDataSource()->FindFeature(MOVED, DEFAULT_AREA, nullptr); }

bool Holds(const clsFeatureList* list, std::int32_t id) {
    clsDrawnObject* o = nullptr;
    for (std::int32_t i = 0; list && list->GetAt(i, &o) == 0; ++i)
        if (o && o->GetID() == id && o->GetAreaID() == DEFAULT_AREA) return true;
    return false;
}

// A 2 m square about the point, as a rectangle feature query and as a hit test.
Rectangle Around(const clsDPoint& at) { return Rectangle(at.x - 1e6, at.y - 1e6, 2e6, 2e6); }

// Whether a run of the query (a clsFeatureQuery or a clsHitQuery) over the square finds it.
template <class Query>
bool Finds(TestDocument& d, const clsDPoint& at) {
    Query query;
    query.SetDocument(&d.doc());
    query.SetRect(Around(at));
    d->RunQuery(&query, -1);
    return Holds(query.GetResults(), MOVED);
}

// Found at `here` and not at `gone` (when given), filed once, in the cell the placement rule
// gives it now, and that cell the one its index names.
void ExpectPlaced(TestDocument& d, const clsDPoint& here, const clsDPoint* gone) {
    EXPECT_TRUE(Finds<clsFeatureQuery>(d, here));
    EXPECT_TRUE(Finds<clsHitQuery>(d, here));
    if (gone) {
        EXPECT_FALSE(Finds<clsFeatureQuery>(d, *gone));
        EXPECT_FALSE(Finds<clsHitQuery>(d, *gone));
    }
    clsQuadtree* tree = TreeOf(d);
    clsDrawnObject* moved = Moved(d);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(moved, nullptr);
    clsQuadrant* filed = tree->GetQuadrant(clsFeatureIndex(DEFAULT_AREA, tree).Lookup(MOVED));
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->FindFeature(MOVED, DEFAULT_AREA), moved);
    // Filed once: a re-filing leaves nothing behind.
    int filings = 0;
    tree->ForEachFeature(
        [](clsDrawnObject* feature, void* context) -> std::int32_t {
            if (feature->GetID() == MOVED && feature->GetAreaID() == DEFAULT_AREA) ++*static_cast<int*>(context);
            return 0;
        },
        &filings, nullptr, -1);
    EXPECT_EQ(filings, 1);
    Rectangle bounds;
    moved->GetBounds(&bounds);
    EXPECT_TRUE(filed->GetBounds().Encloses(bounds)) << "filed in a cell that does not hold it";
}

// Each move is one undo transaction, recorded as the document's own edits record it.
using Move = void (*)(TestDocument&, clsDrawnObject*);

void Translate(TestDocument& d, clsDrawnObject* f, const clsDPoint& by) {
    d->SelectFeature(f);
    d->SelectionMove(by);  // clears the selection
}

void MoveVertex(TestDocument& d, clsDrawnObject* f, std::int32_t vertex, const clsDPoint& to) {
    clsUndoManager& undo = d->GetUndoManager();
    clsDPoint old;
    f->GetPoint(vertex, &old);
    undo.Begin(UNDO_MOVE_FEATURES);
    undo.Add(new clsPointUndo(&d.doc(), f, old, vertex));
    clsFeaturePointRef ref;
    ref.Set(to, DEFAULT_AREA, MOVED, vertex);
    static_cast<clsFeature*>(f)->MovePointTo(ref);
    undo.End();
}

// As the view's drag: the selection's copies taken first, then a step per pointer move.
template <class Step>
void Drag(TestDocument& d, clsDrawnObject* f, int steps, Step step) {
    d->SelectFeature(f);
    clsUndoManager& undo = d->GetUndoManager();
    undo.AddAsTransaction(UNDO_MOVE_FEATURES, new clsSelectionUndo(&d.doc()));
    for (int i = 0; i < steps; ++i) step(f);
    d->ClearSelection();
}

template <class Edit>
void EditGeometry(TestDocument& d, clsDrawnObject* f, Edit edit) {
    d->GetUndoManager().AddAsTransaction(UNDO_MOVE_FEATURES, new clsFeatureChangeUndo(&d.doc(), f, 1));
    edit(static_cast<clsFeature*>(f));
}

// Small: 10 m square from (1010, 1010) m, in the 125 m cell from (1, 1) km. Long: 190 m
// along x from there, in the 250 m cell from (1, 1) km; its middle vertex ends the small one.
const std::vector<clsDPoint> kSmall = {Km(1.01, 1.01), Km(1.02, 1.02)};
const std::vector<clsDPoint> kLong = {Km(1.01, 1.01), Km(1.02, 1.02), Km(1.2, 1.02)};

// What the line before the move and the line after it have in common.
enum class Shared { nothing, oldPart, newPart };

struct Case {
    const char* what;
    std::vector<clsDPoint> start;
    Move move;
    clsDPoint before;  // on the line before the move, off it after unless the old part stays
    clsDPoint after;   // on the line after the move, off it before unless it was a part then
    Shared shared = Shared::nothing;
};

const Case kCases[] = {
    {"translated within its cell", kSmall, [](TestDocument& d, clsDrawnObject* f) { Translate(d, f, Km(0.05, 0.05)); },
     Km(1.015, 1.015), Km(1.065, 1.065)},
    {"translated into a sibling cell", kSmall,
     [](TestDocument& d, clsDrawnObject* f) { Translate(d, f, Km(0.15, 0)); }, Km(1.015, 1.015), Km(1.165, 1.015)},
    {"translated across its cell's edge", kSmall,
     [](TestDocument& d, clsDrawnObject* f) { Translate(d, f, Km(0.11, 0)); }, Km(1.015, 1.015), Km(1.125, 1.015)},
    {"translated into another branch", kSmall,
     [](TestDocument& d, clsDrawnObject* f) { Translate(d, f, Km(5, 3)); }, Km(1.015, 1.015), Km(6.015, 4.015)},
    {"a vertex moved within its cell", kSmall,
     [](TestDocument& d, clsDrawnObject* f) { MoveVertex(d, f, 1, Km(1.01, 1.11)); }, Km(1.015, 1.015),
     Km(1.01, 1.1)},
    {"a vertex moved out of its cell", kSmall,
     [](TestDocument& d, clsDrawnObject* f) { MoveVertex(d, f, 1, Km(1.21, 1.01)); }, Km(1.015, 1.015),
     Km(1.2, 1.01)},
    {"a vertex moved in, so it fits a child", kLong,
     [](TestDocument& d, clsDrawnObject* f) { MoveVertex(d, f, 2, Km(1.02, 1.03)); }, Km(1.15, 1.02),
     Km(1.02, 1.025)},
    // Steps of 10 m: one step lies across the edge, the later ones in the sibling.
    {"dragged into a sibling cell", kSmall,
     [](TestDocument& d, clsDrawnObject* f) {
         Drag(d, f, 15, [](clsDrawnObject* g) { static_cast<clsFeature*>(g)->TranslateBy(Km(0.01, 0)); });
     },
     Km(1.015, 1.015), Km(1.165, 1.015)},
    {"dragged across the edge and back into its cell", kSmall,
     [](TestDocument& d, clsDrawnObject* f) {
         int i = 0;
         Drag(d, f, 22, [&i](clsDrawnObject* g) {
             static_cast<clsFeature*>(g)->TranslateBy(Km(i++ < 12 ? 0.01 : -0.01, 0));
         });
     },
     Km(1.015, 1.015), Km(1.035, 1.015)},
    // Scaled by a drag of the handles, 5 steps about a pivot off the line.
    {"scaled up by a drag out of its cell", kSmall,
     [](TestDocument& d, clsDrawnObject* f) {
         Drag(d, f, 5, [](clsDrawnObject* g) {
             g->Transform(clsForwardTransform(2, 2, 0, Km(1, 1)), NOTIFY_TRANSFORMED);
         });
     },
     Km(1.015, 1.015), Km(1.5, 1.5)},
    {"scaled down by a drag into a child cell", kLong,
     [](TestDocument& d, clsDrawnObject* f) {
         Drag(d, f, 5, [](clsDrawnObject* g) {
             g->Transform(clsForwardTransform(0.5, 0.5, 0, Km(1, 1)), NOTIFY_TRANSFORMED);
         });
     },
     Km(1.15, 1.02), Km(1.0005, 1.0005)},
    {"a point added out of its cell", kSmall,
     [](TestDocument& d, clsDrawnObject* f) {
         EditGeometry(d, f, [](clsFeature* g) { g->AddPoint(Km(1.4, 1.02)); });
     },
     Km(1.015, 1.015), Km(1.3, 1.02), Shared::oldPart},
    {"its far point removed, so it fits a child", kLong,
     [](TestDocument& d, clsDrawnObject* f) {
         EditGeometry(d, f, [](clsFeature* g) { g->RemovePoint(2); });
     },
     Km(1.15, 1.02), Km(1.015, 1.015), Shared::newPart},
};

}  // namespace

TEST(MoveRoad, AMovedFeatureIsFiledAndFoundAtItsNewPlaceOnlyAfterUndoAndReopen) {
    const DocumentSettings settings{"qdf", "qdf", "", true};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const clsDPoint* oldOnly = c.shared == Shared::oldPart ? nullptr : &c.before;
        const clsDPoint* newOnly = c.shared == Shared::newPart ? nullptr : &c.after;
        stgtest::QuietReports quiet;
        ResetHome();
        {
            TestDocument d(settings);
            ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
            // The anchor goes first: its size makes the root 8 km square from the origin.
            clsPolyline* anchor = stgtest::NewLine(DEFAULT_AREA, ANCHOR, Km(0.1, 0.1), Km(0.2, 0.1));
            anchor->SetCharSize(3);
            ASSERT_EQ(d->GetWorldDataSource()->AddFeature(anchor), 0);
            auto* line = new clsPolyline(MOVED, static_cast<std::int32_t>(c.start.size()), c.start.data(), false);
            line->SetAreaID(DEFAULT_AREA);
            line->SetCharSize(-3);
            ASSERT_EQ(d->GetWorldDataSource()->AddFeature(line), 0);
            ASSERT_TRUE(d->UpdateDocument("", true));
            {
                SCOPED_TRACE("before");
                ExpectPlaced(d, c.before, newOnly);
            }
            c.move(d, Moved(d));
            {
                SCOPED_TRACE("moved");
                ExpectPlaced(d, c.after, oldOnly);
            }
            ASSERT_EQ(d->GetUndoManager().Undo(), 0);
            {
                SCOPED_TRACE("undone");
                ExpectPlaced(d, c.before, newOnly);
            }
            c.move(d, Moved(d));
            ASSERT_TRUE(d->UpdateDocument("", true));
        }
        TestDocument d(settings);
        ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
        ASSERT_TRUE(d->RestoreState());
        SCOPED_TRACE("reopened");
        ExpectPlaced(d, c.after, oldOnly);
    }
}

}  // namespace move_road
