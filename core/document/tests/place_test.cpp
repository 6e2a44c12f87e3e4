// Placing features in areas: candidate areas, splitting lines among sheets, feature IDs and
// the edit protection of writeable regions and locks.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/AREA.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/objects_testing.h"

namespace place {
namespace {

using memworld::MemoryWorld;

// A current document whose world is in memory, with no host placing features unless a test
// answers the placement notice itself.
struct Place : ::testing::Test {
    // SetDoc returns the document it replaces, which is kept for the destructor. Members are built
    // in the order they are declared, so doc and world both exist by the time this runs. The
    // fixture's address is the handler's context, and the same pair of address and function is
    // needed to remove it.
    Place() : previous(GetCoreApp()->SetDoc(&doc)) { doc.AddHandler(this, &Place::Hear); }
    // The handler is removed before the members go. codes, pieces and answer are destroyed ahead
    // of doc, so a notice sent while doc is being torn down would otherwise reach dead members.
    ~Place() override {
        doc.RemoveHandler(this);
        GetCoreApp()->SetDoc(previous);
    }

    // A static function, so the fixture arrives through context. What parameter points to depends
    // on the code, and it is cast only after the code is known. Each notice is logged before an
    // answer runs, so the log keeps the order in which notices came.
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Place*>(context);
        self->codes.push_back(code);
        if (code == NOTIFY_ASSIGN_FEATURE && self->answer) self->answer(*static_cast<clsAssignmentNotice*>(parameter));
        if (code == NOTIFY_POLYLINE_PIECE) self->pieces.push_back(static_cast<clsDrawnObject*>(parameter));
    }
    // Counts since the test began or since it last cleared codes; tests clear the log just before
    // the call they want to watch.
    std::int32_t Count(std::int32_t code) const {
        return static_cast<std::int32_t>(std::count(codes.begin(), codes.end(), code));
    }
    // Answers the placement notice by dropping the base area from the list.
    void DropBaseArea() {
        // The answer stays in force for the rest of the test. It walks the list backwards because
        // RemoveAt moves later entries down, and going forwards would skip the one after a removed
        // entry. With the base area gone, a feature has to fit a real area or be refused.
        answer = [](clsAssignmentNotice& notice) {
            for (std::int32_t i = notice.areas->GetCount() - 1; i >= 0; --i) {
                std::int32_t id = 0;
                notice.areas->GetAt(i, &id);
                if (id == SYSTEM_AREA_ID) notice.areas->RemoveAt(i);
            }
        };
    }
    clsArea* Area(std::int32_t id, const Rectangle& sheet) {
        clsArea* area = world.MakeArea(id);
        area->SetSheetBounds(sheet);
        return area;
    }
    // Every feature the world holds in the area, by ID.
    std::vector<clsDrawnObject*> FeaturesOf(std::int32_t areaID) {
        struct Walk {
            std::int32_t area;
            std::vector<clsDrawnObject*> found;
        } walk{areaID, {}};
        doc.GetWorldDataSource()->ForEachFeature(
            [](clsDrawnObject* f, void* context) -> std::int32_t {
                // The callback can't capture anything, so the area sought and the results travel
                // through the context pointer. Returning 0 lets the walk go on to the next
                // feature.
                auto* w = static_cast<Walk*>(context);
                if (f->GetAreaID() == w->area) w->found.push_back(f);
                return 0;
            },
            &walk, memworld::Plane(), -1);
        // Sorted by ID so that what a test compares does not depend on the order in which the
        // world stores its features.
        std::sort(walk.found.begin(), walk.found.end(),
                  [](const clsDrawnObject* a, const clsDrawnObject* b) { return a->GetID() < b->GetID(); });
        return walk.found;
    }
    static clsPolyline* Line(const std::vector<clsDPoint>& points, bool closed = false) {
        auto* line = new clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), closed);
        // The unassigned area is what makes the document look for candidate areas. Tests that want
        // a fixed area overwrite it, as with SetAreaID(3). The line is allocated with new, and no
        // test here deletes it.
        line->SetAreaID(UNASSIGNED_LONG);
        return line;
    }
    static std::vector<clsDPoint> PointsOf(const clsDrawnObject* f) {
        std::vector<clsDPoint> out(static_cast<std::size_t>(f->GetCount()));
        for (std::int32_t i = 0; i < f->GetCount(); ++i) f->GetPoint(i, &out[static_cast<std::size_t>(i)]);
        return out;
    }
    static void Lock(clsDrawnObject* f) {
        const std::int32_t sets[] = {LOCK_PROPERTY_SET};
        clsProperty locked;
        locked.SetLocked(true);
        // The list of property sets is sized to the lock set first, so that Set has an entry to
        // fill.
        f->GetPropertyRef()->SetSize(1, sets);
        f->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &locked);
    }

    clsCoreDoc doc;
    // Built on doc, so it must stay declared after it; it is then also destroyed first.
    MemoryWorld world{doc, UNASSIGNED_LONG};
    clsCoreDoc* previous;
    std::vector<std::int32_t> codes;
    // Pointers as they came with the piece notices, without ownership.
    std::vector<clsDrawnObject*> pieces;
    // While this is empty the placement notice goes unanswered and the list of areas stays as the
    // document made it.
    std::function<void(clsAssignmentNotice&)> answer;
};

// Takes a corner and a size in millimetres and scales them to units of a thousandth: Mm(10, 10,
// 50, 50) runs from 10000 to 60000 both ways.
Rectangle Mm(double x, double y, double w, double h) { return Rectangle(x * 1000, y * 1000, w * 1000, h * 1000); }

}  // namespace

TEST_F(Place, WithoutAnAnswerNewFeaturesGoToTheBaseArea) {
    Area(2, Mm(-100, -100, 200, 200));
    clsDrawnObject* made[] = {Line({P(0, 0), P(10, 10)}), new clsText(0, "T", P(1, 1)), new clsSymbol(0, P(2, 2)),
                              new clsNTPolygon()};
    // The texts, symbols and polygons were made without the Line helper, so they are set to the
    // unassigned area here.
    for (clsDrawnObject* f : made) f->SetAreaID(UNASSIGNED_LONG);
    // The candidate list is looked at before anything is placed. The base area comes last in it,
    // yet as long as it is in the list and nobody answers, it is the one that takes the feature.
    std::unique_ptr<clsList> candidates = doc.FindCandidateAreas(made[0], nullptr);
    ASSERT_EQ(candidates->GetCount(), 2) << "the sheet that holds it, then the base area";
    std::int32_t ids[2] = {};
    candidates->GetAt(0, &ids[0]);
    candidates->GetAt(1, &ids[1]);
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], SYSTEM_AREA_ID);
    // The four kinds of feature draw on one counter, so their IDs run from 1 to 4 in the order of
    // placing.
    std::int32_t expectedID = 1;
    for (clsDrawnObject* f : made) {
        ASSERT_EQ(doc.AssignFeatureUndoable(f, nullptr, UNDO_CREATE_FEATURE, 0), DOC_DONE);
        EXPECT_EQ(f->GetAreaID(), SYSTEM_AREA_ID);
        EXPECT_EQ(f->GetID(), expectedID++) << "the base area's counter";
        EXPECT_TRUE(doc.HoldsFeature(f));
    }
    // Each assignment made its own undo step, as no transaction was open.
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 4);
    // The base area's sheet grew over them.
    EXPECT_TRUE(doc.GetArea(SYSTEM_AREA_ID)->GetSheetBounds().Encloses(Mm(0, 0, 10, 10)));
}

TEST_F(Place, AnAreaWhoseCoverageHoldsTheLineTakesItWhole) {
    clsArea* area = Area(2, Mm(0, 0, 100, 100));
    // The sheet runs from 0 to 100 but the coverage only from 10 to 60, so the two can be told
    // apart: the first line lies within the coverage, the second, from 70 to 80, on the sheet
    // alone.
    memworld::SetRectangleRegion(area->GetCoverage(), Mm(10, 10, 50, 50));
    DropBaseArea();
    clsPolyline* line = Line({P(20, 20), P(30, 40), P(40, 20)});
    ASSERT_EQ(doc.AssignFeatureUndoable(line, nullptr, UNDO_CREATE_FEATURE, 0), DOC_DONE);
    EXPECT_EQ(line->GetAreaID(), 2);
    EXPECT_EQ(PointsOf(line), (std::vector<clsDPoint>{P(20, 20), P(30, 40), P(40, 20)}));
    EXPECT_EQ(doc.GetFeatureCount(), 1);
    // A line taken whole is not announced as a piece.
    EXPECT_EQ(Count(NOTIFY_POLYLINE_PIECE), 0);

    // A line outside the coverage but on the sheet is not a candidate: no area takes it.
    clsPolyline* outside = Line({P(70, 70), P(80, 80)});
    // Refusal does not discard the line: the document keeps it as pending, with its area back at
    // unassigned.
    EXPECT_EQ(doc.AssignFeatureUndoable(outside, nullptr, UNDO_CREATE_FEATURE, 0), DOC_REFUSED);
    EXPECT_EQ(Count(NOTIFY_NO_AREA), 1);
    EXPECT_TRUE(doc.IsPending(outside));
    EXPECT_EQ(outside->GetAreaID(), UNASSIGNED_LONG);
}

TEST_F(Place, ALineOverTwoSheetsIsSplitAndClipped) {
    Area(2, Mm(0, 0, 100, 100));
    Area(3, Mm(100, 0, 100, 100));
    DropBaseArea();
    // The sheets meet at x = 100, so the line from 50 to 150 is cut in the middle, and both parts
    // must hold the crossing point (100, 50).
    clsPolyline* line = Line({P(50, 50), P(150, 50)});
    ASSERT_EQ(doc.AssignFeatureUndoable(line, nullptr, UNDO_CREATE_FEATURE, 0), DOC_DONE);
    ASSERT_EQ(FeaturesOf(2).size(), 1u);
    ASSERT_EQ(FeaturesOf(3).size(), 1u);
    EXPECT_EQ(FeaturesOf(3)[0], line) << "the last area keeps the line itself";
    EXPECT_EQ(PointsOf(FeaturesOf(2)[0]), (std::vector<clsDPoint>{P(50, 50), P(100, 50)}));
    EXPECT_EQ(PointsOf(line), (std::vector<clsDPoint>{P(100, 50), P(150, 50)}));
    EXPECT_EQ(Count(NOTIFY_POLYLINE_PIECE), 2);
    // One undo takes both pieces back.
    ASSERT_EQ(doc.GetUndoManager().GetCount(), 1);
    doc.GetUndoManager().Undo();
    EXPECT_EQ(doc.GetFeatureCount(), 0);

    // A line of area 3 edited to reach area 2 stays in area 3 (clipped) and a copy goes to 2.
    clsPolyline* placed = Line({P(120, 50), P(150, 50)});
    placed->SetAreaID(3);
    ASSERT_EQ(doc.AddFeature(placed, nullptr), DOC_DONE);
    // Moving the first point from x = 120 to x = 20 makes the line run from area 2 into area 3, so
    // the commit has to split it again.
    placed->SetPoint(0, P(20, 50));
    // Emptied so that the count at the end covers the commit alone.
    pieces.clear();
    ASSERT_EQ(doc.CommitFeatureChange(placed, 0), DOC_DONE);
    EXPECT_TRUE(doc.HoldsFeature(placed));
    // The edited object keeps its identity and its area and is merely shortened, so pointers to it
    // stay good; the part in the other sheet is a new feature.
    EXPECT_EQ(placed->GetAreaID(), 3);
    EXPECT_EQ(PointsOf(placed), (std::vector<clsDPoint>{P(100, 50), P(150, 50)}));
    ASSERT_EQ(FeaturesOf(2).size(), 1u);
    EXPECT_EQ(PointsOf(FeaturesOf(2)[0]), (std::vector<clsDPoint>{P(20, 50), P(100, 50)}));
    EXPECT_EQ(pieces.size(), 2u);
}

TEST_F(Place, ALineThatLeftItsAreaMovesAsACopy) {
    Area(2, Mm(0, 0, 100, 100));
    Area(3, Mm(100, 0, 100, 100));
    DropBaseArea();
    clsPolyline* line = Line({P(120, 50), P(150, 50)});
    line->SetAreaID(3);
    ASSERT_EQ(doc.AddFeature(line, nullptr), DOC_DONE);
    const std::int32_t before = doc.GetUndoManager().GetCount();
    // Both points move to the left of x = 100, so unlike in the test before nothing is left in
    // area 3 for the original to keep.
    line->SetPoint(0, P(20, 50));
    line->SetPoint(1, P(50, 50));
    ASSERT_EQ(doc.CommitFeatureChange(line, 0), DOC_DONE);
    EXPECT_FALSE(doc.HoldsFeature(line)) << "the original is out, kept by the undo step";
    ASSERT_EQ(FeaturesOf(2).size(), 1u);
    EXPECT_EQ(PointsOf(FeaturesOf(2)[0]), (std::vector<clsDPoint>{P(20, 50), P(50, 50)}));
    EXPECT_TRUE(FeaturesOf(3).empty());
    // Taking out the original and adding the copy form one step, so a single undo reverses both.
    EXPECT_EQ(doc.GetUndoManager().GetCount(), before + 1);
    doc.GetUndoManager().Undo();
    // The same object comes back, not a copy of it.
    EXPECT_TRUE(doc.HoldsFeature(line));
    EXPECT_TRUE(FeaturesOf(2).empty());
}

TEST_F(Place, FeatureIDsComeFromThePoolOrTheCounter) {
    // The second argument chooses how an area numbers its features: area 4 has a pool of free IDs,
    // area 5 a counter.
    world.MakeArea(4, true);
    world.MakeArea(5, false);
    struct Case {
        const char* what;
        std::int32_t area;
        std::int32_t given;
        std::int32_t expected;
    } const cases[] = {
        {"pool, none given", 4, 0, 1},
        {"pool, a free ID given", 4, 5, 5},
        {"pool, a taken ID given: the next free", 4, 5, 2},
        {"pool, unassigned", 4, UNASSIGNED_LONG, 3},
        {"counter never used", 5, 0, 1},
        {"counter, an ID given is kept", 5, 5, 5},
        {"counter goes on past it", 5, 0, 6},
    };
    for (const Case& c : cases) {
        auto* f = new clsSymbol(c.given, P(1, 1));
        f->SetAreaID(c.area);
        f->SetID(c.given);
        ASSERT_EQ(doc.AddFeature(f, nullptr), DOC_DONE) << c.what;
        EXPECT_EQ(f->GetID(), c.expected) << c.what;
        // The feature must also be found under the number it was given, so the world's index and
        // the object agree.
        EXPECT_EQ(doc.TryFindFeature(c.expected, c.area, nullptr), f) << c.what;
    }
    // A key already taken in a counter area: the world refuses it and nothing changes.
    clsSymbol twin(5, P(1, 1));
    twin.SetAreaID(5);
    // The twin lives on the stack, so the document must not keep it after the failure;
    // HoldsFeature checks that. Unlike in the pool, a taken ID is not exchanged for a free one
    // here.
    EXPECT_NE(doc.AddFeature(&twin, nullptr), DOC_DONE);
    EXPECT_FALSE(doc.HoldsFeature(&twin));
    // A missing area is refused.
    clsSymbol lost(0, P(1, 1));
    lost.SetAreaID(77);
    // No area 77 was made. The refusal differs from the twin's failure, which the world reports
    // when the key is already in use.
    EXPECT_EQ(doc.AddFeature(&lost, nullptr), DOC_REFUSED);
}

TEST_F(Place, ALockedFeatureIsRefusedOnceAndItsStepUndone) {
    clsPolyline* line = Line({P(0, 0), P(10, 0)});
    ASSERT_EQ(doc.AssignFeatureUndoable(line, nullptr, UNDO_CREATE_FEATURE, 0), DOC_DONE);
    Lock(line);
    // The record has to be made before the point is moved, because it holds the state that an undo
    // returns to.
    doc.GetUndoManager().AddAsTransaction(UNDO_FEATURE_CHANGE, new clsFeatureChangeUndo(&doc, line, 1));
    line->SetPoint(1, P(50, 50));
    codes.clear();
    // The last argument asks for the newest step to be undone on refusal. Two steps are then back
    // to one, the creation, and the point returns from (50, 50) to (10, 0).
    EXPECT_FALSE(doc.CheckFeatureEditable(line, Rectangle(), true));
    EXPECT_EQ(Count(NOTIFY_LOCKED_REFUSED), 1);
    // A locked feature is reported as locked and not also as outside the writeable region, so a
    // host hears of one cause.
    EXPECT_EQ(Count(NOTIFY_OUTSIDE_WRITEABLE), 0);
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 1) << "the change was undone";
    EXPECT_EQ(PointsOf(line)[1], P(10, 0));
}

TEST_F(Place, TextsAndSymbolsHaveARegionOfTheirOwn) {
    memworld::MemoryDataset& dataset = world.Dataset(0);
    world.MakeArea(2);
    memworld::SetRectangleRegion(dataset.WriteableRegion(), Mm(0, 0, 100, 100));
    auto* text = new clsText(0, "T", P(50, 50));
    text->SetAreaID(2);
    ASSERT_EQ(doc.AddFeature(text, nullptr), DOC_DONE);
    // The target spans 80 to 85, within the general region that ends at 100 but beyond the region
    // for texts and symbols that ends at 60. The outcome thus depends on which of the two is
    // asked.
    const Rectangle moved = Mm(80, 80, 5, 5);  // inside the general region only
    struct Case {
        const char* what;
        bool textRegion;
        bool suppress;
        std::int32_t expected;
    } const cases[] = {
        {"no region of its own: the general one", false, false, DOC_DONE},
        {"no region of its own: suppressing changes nothing", false, true, DOC_DONE},
        {"outside its own region", true, false, DOC_REFUSED},
        {"outside its own region, suppressed", true, true, DOC_DONE},
    };
    for (const Case& c : cases) {
        // The region is set or emptied anew for each case, so nothing carries over from the case
        // before.
        if (c.textRegion)
            memworld::SetRectangleRegion(dataset.TextAndSymbolRegion(), Mm(0, 0, 60, 60));
        else
            dataset.TextAndSymbolRegion().Empty();
        doc.SetSuppressUpdateRegion(c.suppress);
        EXPECT_EQ(doc.CheckEditRegion(text, moved, 0, 0), c.expected) << c.what;
    }
    // Suppressing leaves the general region alone.
    dataset.TextAndSymbolRegion().Empty();
    doc.SetSuppressUpdateRegion(true);
    // From 150 to 155 the text is beyond the general region as well, and suppression doesn't help
    // there.
    EXPECT_EQ(doc.CheckEditRegion(text, Mm(150, 150, 5, 5), 0, 0), DOC_REFUSED);
}

TEST_F(Place, WithoutWriteableRegionsOnlyTheBaseAreaCanBeEdited) {
    // With no region left, edits outside the base area have nothing that could permit them.
    world.Dataset(0).WriteableRegion().Empty();
    world.MakeArea(2);
    clsPolyline* base = Line({P(0, 0), P(10, 0)});
    ASSERT_EQ(doc.AssignFeatureUndoable(base, nullptr, UNDO_CREATE_FEATURE, 0), DOC_DONE);
    EXPECT_EQ(base->GetAreaID(), SYSTEM_AREA_ID);
    EXPECT_TRUE(doc.CheckFeatureEditable(base, Mm(0, 0, 5, 5), false)) << "the lock test alone";

    clsPolyline* kept = Line({P(0, 0), P(10, 0)});
    // A preset area skips the choice among candidates, so what refuses the line is the region
    // test.
    kept->SetAreaID(2);
    codes.clear();
    EXPECT_EQ(doc.AssignFeatureUndoable(kept, nullptr, UNDO_CREATE_FEATURE, 0), DOC_REFUSED);
    EXPECT_EQ(Count(NOTIFY_OUTSIDE_WRITEABLE), 1);
    EXPECT_TRUE(doc.IsPending(kept));
    // The refusal also takes away the area the line came with, so a later attempt starts from an
    // unplaced line.
    EXPECT_EQ(kept->GetAreaID(), UNASSIGNED_LONG);
    // Without a feature the rectangle is tested alone, and it too is refused.
    EXPECT_EQ(doc.CheckEditRegion(nullptr, Mm(0, 0, 1, 1), 0, 0), DOC_REFUSED);
    clsText text(0, "T", P(1, 1));
    text.SetAreaID(2);
    // An empty rectangle does not skip the test for a text: the text's own bounds are tested in
    // its place.
    EXPECT_EQ(doc.CheckEditRegion(&text, Rectangle(), 0, 0), DOC_REFUSED) << "its bounds reach the test";
    clsNTPolygon polygon;
    polygon.SetAreaID(2);
    // The polygon has no points and therefore no bounds, so with an empty rectangle there is
    // nothing to test and the edit goes through.
    EXPECT_EQ(doc.CheckEditRegion(&polygon, Rectangle(), 0, 0), DOC_DONE) << "nothing reaches a region test";
}

namespace {

// The rectangle a vertex move asks about.
struct Recording : clsCoreDoc {
    // Stands in for the real check: it keeps the rectangle and agrees, so the test needs no world
    // and sees just what the vertex move computed.
    bool CheckFeatureEditable(clsDrawnObject*, const Rectangle& affected, bool) override {
        asked = affected;
        return true;
    }
    Rectangle asked;
};

}  // namespace

TEST(PlaceVertexMove, TheRectangleTakesTheNeighboursWrappingWhenClosed) {
    const clsDPoint a = P(0, 0), b = P(10, 0), c = P(10, 10), d = P(0, 10), to = P(5, 20);
    struct Case {
        // An open line has no neighbour beyond its ends, so the end vertex stands in for itself; a
        // closed one wraps round. For the last vertex this shows in the lower edge: d, to and c
        // give y from 10 to 20, and a at (0, 0) stretches that to 0 to 20.
        bool closed;
        std::int32_t vertex;
        std::vector<clsDPoint> around;
    } const cases[] = {
        {false, 0, {a, to, a, b}}, {true, 0, {a, to, d, b}},  // first vertex
        {false, 3, {d, to, c, d}}, {true, 3, {d, to, c, a}},  // last vertex
        {false, 1, {b, to, a, c}},
    };
    Recording doc;
    const clsDPoint points[] = {a, b, c, d};
    for (const Case& c : cases) {
        // Within the loop c is the case and hides the corner point c; the corners were copied into
        // points before that.
        clsPolyline line(1, 4, points, c.closed);
        clsDPoint old;
        line.GetPoint(c.vertex, &old);
        EXPECT_TRUE(doc.CheckVertexMoveAllowed(&line, c.vertex, old, to, false));
        // The expected rectangle is the bounding box of the vertex, its target and its two
        // neighbours. The cast is there because the constructor takes a pointer to non-const
        // points.
        const Rectangle expected(const_cast<clsDPoint*>(c.around.data()), 4);
        EXPECT_EQ(doc.asked.MinX(), expected.MinX()) << c.closed << " " << c.vertex;
        EXPECT_EQ(doc.asked.MinY(), expected.MinY()) << c.closed << " " << c.vertex;
        EXPECT_EQ(doc.asked.MaxX(), expected.MaxX()) << c.closed << " " << c.vertex;
        EXPECT_EQ(doc.asked.MaxY(), expected.MaxY()) << c.closed << " " << c.vertex;
    }
}

TEST_F(Place, AFailingNestedAssignmentKeepsTheCallersRecords) {
    world.MakeArea(2);
    world.MakeArea(MemoryWorld::READ_ONLY_AREA);
    clsPolyline* edited = Line({P(0, 0), P(10, 0)});
    ASSERT_EQ(doc.AssignFeatureUndoable(edited, nullptr, UNDO_CREATE_FEATURE, 0), DOC_DONE);
    // Occupies the key of ID 1 in area 2, so that a second feature with that key must fail.
    auto* taken = new clsSymbol(1, P(3, 3));
    taken->SetAreaID(2);
    ASSERT_EQ(doc.AddFeature(taken, nullptr), DOC_DONE);
    clsUndoManager& undo = doc.GetUndoManager();
    // Taken after the set-up, so the later counts measure the caller's transaction alone.
    const std::int32_t before = undo.GetCount();

    // From here the assignments find a transaction open and add their records to it instead of
    // starting steps of their own.
    undo.Begin(UNDO_FEATURE_CHANGE);
    // Recorded ahead of the SetPoint, so that it remembers the point at (10, 0).
    undo.Add(new clsFeatureChangeUndo(&doc, edited, 1));
    edited->SetPoint(1, P(40, 40));
    auto* made = Line({P(1, 1), P(2, 2)});
    ASSERT_EQ(doc.AssignFeatureUndoable(made, nullptr, UNDO_CREATE_FEATURE, 0), DOC_DONE);
    // Area and ID are noted now, so that the search after the undo doesn't have to read them from
    // a line that has left the world.
    const std::int32_t madeArea = made->GetAreaID(), madeID = made->GetID();
    // Refused (-22) and failed (the key is another's) assignments joined to the open step.
    auto* refused = new clsSymbol(0, P(4, 4));
    refused->SetAreaID(MemoryWorld::READ_ONLY_AREA);
    EXPECT_EQ(doc.AssignFeatureUndoable(refused, nullptr, UNDO_CREATE_FEATURE, 0), DOC_REFUSED);
    clsSymbol twin(1, P(5, 5));
    twin.SetAreaID(2);
    const std::int32_t failed = doc.AssignFeatureUndoable(&twin, nullptr, UNDO_CREATE_FEATURE, 0);
    EXPECT_NE(failed, DOC_DONE);
    // A failure in the world carries a code other than a refusal, and callers can tell the two
    // apart.
    EXPECT_NE(failed, DOC_REFUSED);
    // Neither failure may close or undo the transaction, since it belongs to the caller and still
    // holds two good records.
    EXPECT_TRUE(undo.IsTransactionOpen());
    undo.End();
    ASSERT_EQ(undo.GetCount(), before + 1) << "one step, the caller's";
    // The refused symbol and the failed twin must leave no record behind, or the undo would try to
    // take back features that were never added.
    EXPECT_EQ(undo.GetNewest()->GetCount(), 2) << "the change and the line made";
    EXPECT_TRUE(doc.IsPending(refused));

    // One undo gives everything back.
    undo.Undo();
    EXPECT_EQ(PointsOf(edited)[1], P(10, 0));
    EXPECT_EQ(doc.TryFindFeature(madeID, madeArea, nullptr), nullptr) << "the line made is gone";
    // This symbol was added before the transaction began, so the undo must leave it, and the
    // twin's failure must not have pushed it out.
    EXPECT_EQ(doc.TryFindFeature(1, 2, nullptr), taken);
    EXPECT_EQ(undo.GetCount(), before);
}

// ---- Splitting against GEOS ----

namespace {

class Geos : public geostest::GeosBase {
public:
    // The length of the line's part inside the box and its number of parts, and how far our
    // pieces' vertices lie from it at most.
    void Compare(const std::vector<clsDPoint>& line, const Rectangle& box,
                 const std::vector<std::vector<clsDPoint>>& pieces, double* expectedLength, int* expectedParts,
                 double* ourLength, double* distance) const {
        GEOSGeometry* l = Line(line);
        GEOSGeometry* b = Box(box);
        // The intersection of the whole line gives the number of parts and the shape that
        // distances are measured to; the expected length is summed separately. An empty
        // intersection counts as no parts.
        GEOSGeometry* inside = GEOSIntersection_r(Handle(), l, b);
        // Segment by segment: the intersection of the whole line would merge stretches the
        // line runs along twice, which the pieces keep.
        *expectedLength = 0;
        // A line that runs from A to B and back to A inside the box shows the difference: by
        // segments its length counts twice, as in our pieces, while the intersection of the whole
        // line would count it once.
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            GEOSGeometry* segment = Line({line[i], line[i + 1]});
            GEOSGeometry* part = GEOSIntersection_r(Handle(), segment, b);
            double n = 0;
            GEOSLength_r(Handle(), part, &n);
            *expectedLength += n;
            Destroy(part);
            Destroy(segment);
        }
        *expectedParts = GEOSisEmpty_r(Handle(), inside) ? 0 : GEOSGetNumGeometries_r(Handle(), inside);
        // GEOS geometries are freed by hand. The pieces are collected here and destroyed at the
        // end of the method together with the other shapes.
        std::vector<GEOSGeometry*> parts;
        *ourLength = 0;
        for (const auto& piece : pieces) {
            parts.push_back(Line(piece));
            double n = 0;
            GEOSLength_r(Handle(), parts.back(), &n);
            *ourLength += n;
        }
        *distance = 0;
        for (const auto& piece : pieces)
            for (const clsDPoint& p : piece) {
                // The vertex farthest from the clipped line decides, so one misplaced point is
                // found even when the total length happens to fit. With no pieces the distance
                // stays 0.
                GEOSGeometry* point = GEOSGeom_createPointFromXY_r(Handle(), p.x, p.y);
                double d = 0;
                GEOSDistance_r(Handle(), point, inside, &d);
                *distance = std::max(*distance, d);
                Destroy(point);
            }
        for (GEOSGeometry* part : parts) Destroy(part);
        Destroy(inside);
        Destroy(l);
        Destroy(b);
    }

};

}  // namespace

TEST_F(Place, RandomLinesSplitAsGeosClipsThem) {
    const Geos geos;
    // The fixed seed makes a run of one build repeatable. The sequence may differ between
    // toolchains, since the language leaves open both the order in which call arguments are
    // evaluated and how the distribution uses the generator.
    std::mt19937 random(2024);
    // Whole millimetres: stored points keep them, and crossings are rounded to that grid, so
    // pieces may differ from GEOS's by half a step at their ends. A vertex within one step of
    // a sheet's edge counts as on it: lines are drawn with none so near.
    std::uniform_int_distribution<int> at(0, 200);
    // Rounding can move a crossing by half a step, 500, in x and in y at once, which is 500 times
    // the square root of 2, about 707.
    const double rounding = 0.5 * 1000 * std::sqrt(2.0);
    auto nearEdge = [](const clsDPoint& p, const Rectangle& r) {
        // alongX says that the point is level with the sheet, give or take a step, so that its
        // left and right edges matter; alongY does the same for the other two edges. With a left
        // edge at 10000, a point level with the sheet at x = 11000 is rejected and one at 12000 is
        // not.
        const bool alongX = p.y >= r.MinY() - 1000 && p.y <= r.MaxY() + 1000;
        const bool alongY = p.x >= r.MinX() - 1000 && p.x <= r.MaxX() + 1000;
        return (alongX && (std::abs(p.x - r.MinX()) <= 1000 || std::abs(p.x - r.MaxX()) <= 1000)) ||
               (alongY && (std::abs(p.y - r.MinY()) <= 1000 || std::abs(p.y - r.MaxY()) <= 1000));
    };
    DropBaseArea();
    // The two areas are made once with empty sheets, and each round gives them new bounds.
    Area(2, Rectangle());
    Area(3, Rectangle());
    for (int seed = 0; seed < 60; ++seed) {
        // Halving whole numbers up to 200 gives corners from 0 to 100 and sizes from 20 to 120
        // millimetres. The sheets may lie apart, overlap or contain one another, so a stretch of
        // line can belong to both.
        const Rectangle sheets[2] = {Mm(at(random) / 2, at(random) / 2, 20 + at(random) / 2, 20 + at(random) / 2),
                                     Mm(at(random) / 2, at(random) / 2, 20 + at(random) / 2, 20 + at(random) / 2)};
        doc.GetArea(2)->SetSheetBounds(sheets[0]);
        doc.GetArea(3)->SetSheetBounds(sheets[1]);
        std::vector<clsDPoint> points;
        // Gives lines of 2 to 7 points in turn.
        const int n = 2 + seed % 6;
        while (static_cast<int>(points.size()) < n) {
            const clsDPoint p = P(at(random), at(random));
            // A point too near an edge of either sheet is dropped and drawn again, so the loop
            // runs until n points are accepted.
            if (!nearEdge(p, sheets[0]) && !nearEdge(p, sheets[1])) points.push_back(p);
        }
        clsPolyline* line = Line(points);
        codes.clear();
        const std::int32_t result = doc.AssignFeatureUndoable(line, nullptr, UNDO_CREATE_FEATURE, 0);
        // Refusal is right when no sheet takes the line. Nothing was placed, so there is also
        // nothing to undo before the next round.
        if (result == DOC_REFUSED) {
            EXPECT_EQ(Count(NOTIFY_NO_AREA), 1) << seed;
            continue;
        }
        ASSERT_EQ(result, DOC_DONE) << seed;
        for (int k = 0; k < 2; ++k) {
            std::vector<std::vector<clsDPoint>> pieces;
            // The world was empty before this line, so whatever the area holds now is a piece of
            // it.
            for (clsDrawnObject* f : FeaturesOf(2 + k)) pieces.push_back(PointsOf(f));
            double expected = 0, ours = 0, distance = 0;
            int parts = 0;
            geos.Compare(points, sheets[k], pieces, &expected, &parts, &ours, &distance);
            // A part shorter than a step may be left out.
            const double ends = 2.0 * rounding * static_cast<double>(std::max<std::size_t>(pieces.size(), parts));
            // Every piece has two ends that rounding may move, about 1414 for a piece, so two
            // pieces allow some 2828. The larger of the two counts is used, so that a part left
            // out for being too short is allowed for as well.
            EXPECT_NEAR(ours, expected, ends + 1e-6) << "seed " << seed << " area " << 2 + k;
            if (!pieces.empty()) {
                EXPECT_LE(distance, rounding) << "seed " << seed << " area " << 2 + k;
            }
        }
        // Back to an empty world for the next line.
        doc.GetUndoManager().Undo();
        // Shows that one undo removes the pieces of both areas. It is an assertion because
        // leftovers would be counted as pieces of the next line.
        ASSERT_EQ(doc.GetFeatureCount(), 0) << seed;
    }
}

}  // namespace place

namespace place {

TEST_F(Place, NewFeaturesAreSelectedAsTheNewSelectModeSays) {
    clsSelection* active = doc.MakeDefaultSelection();
    ASSERT_NE(active, nullptr);
    clsPolyline* parent = Line({P(0, 0), P(5, 0)});
    ASSERT_EQ(doc.AssignFeatureUndoable(parent, nullptr, UNDO_CREATE_FEATURE, 0), DOC_DONE);
    struct Case {
        // Mode 0 leaves the selection alone, 1 makes the new line the sole member, and 2 and 3 add
        // it to what is there. Mode 4 depends on the parent: the line is added when the parent is
        // selected and left out when it isn't, hence its two rows.
        std::int32_t mode;
        bool parentSelected;
        bool selected;
        bool alone;  // the only member
    } const cases[] = {
        {0, true, false, false}, {1, true, true, true},  {2, true, true, false},
        {3, true, true, false},  {4, true, true, false},  {4, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty selection, as the lines of earlier cases stay in the
        // document.
        active->RemoveAll();
        if (c.parentSelected) doc.SelectFeature(parent);
        doc.SetNewSelectMode(c.mode);
        clsPolyline* line = Line({P(1, 1), P(2, 2)});
        // The parent is handed over with the new line, which is how mode 4 can look at whether it
        // is selected.
        ASSERT_EQ(doc.AssignFeatureUndoable(line, parent, UNDO_CREATE_FEATURE, 0), DOC_DONE);
        EXPECT_EQ(active->Contains(line), c.selected) << c.mode;
        if (c.selected) {
            EXPECT_EQ(active->GetCount() == 1, c.alone) << c.mode;
        }
    }
}

TEST_F(Place, TheSelectionIsCheckedAndReassignedInOrder) {
    clsSelection* active = doc.MakeDefaultSelection();
    world.MakeArea(2);
    world.MakeArea(MemoryWorld::READ_ONLY_AREA);
    clsPolyline* mine = Line({P(0, 0), P(5, 0)});
    mine->SetAreaID(2);
    clsPolyline* theirs = Line({P(0, 0), P(5, 0)});
    theirs->SetAreaID(MemoryWorld::READ_ONLY_AREA);
    ASSERT_EQ(doc.AddFeature(mine, nullptr), DOC_DONE);
    // AddFeature does not ask about writeable regions, so a feature can be put into the read-only
    // area here, where AssignFeatureUndoable would refuse it.
    ASSERT_EQ(doc.AddFeature(theirs, nullptr), DOC_DONE);
    doc.SelectFeature(mine);
    EXPECT_TRUE(doc.CheckSelectionEditable(false));
    doc.SelectFeature(theirs);
    codes.clear();
    // One feature that can't be edited is enough to fail the check for the whole selection, even
    // though the first one passes by itself.
    EXPECT_FALSE(doc.CheckSelectionEditable(false));
    EXPECT_EQ(Count(NOTIFY_OUTSIDE_WRITEABLE), 1);
    // Without a host answer both go to the base area (a list holding it is not checked), as
    // copies; the originals leave the world and the selection.
    EXPECT_EQ(doc.ReassignSelection(0), DOC_DONE);
    EXPECT_EQ(FeaturesOf(SYSTEM_AREA_ID).size(), 2u);
    EXPECT_EQ(active->GetCount(), 0);
    // An empty selection counts as done and not as refused, for the reassignment as for the commit
    // below.
    EXPECT_EQ(doc.ReassignSelection(0), DOC_DONE) << "nothing selected";
    EXPECT_EQ(doc.CommitSelectionChanges(0), DOC_DONE);
}

}  // namespace place

namespace place {

TEST(PlaceSelectionMode, CyclesThroughItsThreeModes) {
    clsCoreDoc doc;
    // The list begins with the mode of a new document, 0, so three steps show both the order of
    // the modes and the return from 2 to 0.
    std::vector<std::int32_t> seen{doc.GetSelectionMode()};
    for (int i = 0; i < 3; ++i) {
        doc.CycleSelectionMode();
        seen.push_back(doc.GetSelectionMode());
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2, 0}));
}

}  // namespace place
