// Structuring feature by feature, merging two lines at a common end, taking the overlaps out
// of a polygon's neighbours, polygons from host arrays and the linked-feature question.
// Areas and overlaps are checked against GEOS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/automation/OAHAD.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/STRCTRER.h"
#include "core/objects/tests/geos_testing.h"
#include "core/objects/tests/objects_testing.h"
#include "core/document/tests/world_snapshot.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace {

using platform::testing::scriptedPrompter;

// A document whose edit check refuses the features named.
class TopoDoc : public clsCoreDoc {
public:
    // Matched by address alone, so a test can refuse one feature and leave its neighbours to the
    // real check.
    std::set<const clsDrawnObject*> refused;
    bool CheckFeatureEditable(clsDrawnObject* feature, const Rectangle& affected, bool undoOnFailure) override {
        // Answers before the base class is asked, so a refused feature never reaches the base
        // check or whatever it does with undoOnFailure.
        if (refused.count(feature)) return false;
        return clsCoreDoc::CheckFeatureEditable(feature, affected, undoOnFailure);
    }
};

// Every held feature by key: class, closed flag, time stamp, points and the ring table.
struct TopoState {
    world_snapshot::State state;
    // First index and point count of each ring, empty for anything but a polygon. Without it, the
    // same points divided into different rings would compare equal.
    std::vector<std::pair<std::int32_t, std::int32_t>> rings;
    bool operator==(const TopoState& other) const { return state == other.state && rings == other.rings; }
};
using TopoWorld = std::map<std::pair<std::int32_t, std::int32_t>, TopoState>;

// Gives each test a document over an in-memory world and makes it the application's current
// document for the length of the test. The helpers add features to both, take snapshots to compare
// around an undo, and count undo steps.
class TopoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The world is built on the document, so the document comes first. The fixture owns it
        // through a bare pointer until TearDown.
        m_pDoc = new TopoDoc;
        m_pWorld = std::make_unique<memworld::MemoryWorld>(*m_pDoc);
        m_pPrevious = GetCoreApp()->SetDoc(m_pDoc);
        // A size of 0 does not turn undo off: the tests below count the steps recorded after this
        // and undo them.
        m_pDoc->GetUndoManager().SetStackSize(0);
    }
    void TearDown() override {
        // The world refers to the document, so it has to go before the document is deleted.
        m_pWorld.reset();
        delete m_pDoc;
        GetCoreApp()->SetDoc(m_pPrevious);
    }
    template <class T>
    T* Held(T* object, std::int32_t areaID = UNASSIGNED_LONG) {
        // The area is made in the world before the object is put into it. Without an area ID the
        // object keeps the area it was created with.
        if (areaID != UNASSIGNED_LONG) {
            m_pWorld->MakeArea(areaID);
            object->SetAreaID(areaID);
        }
        EXPECT_EQ(AddToDoc(*m_pDoc, *m_pWorld, object), 0);
        return object;
    }
    clsPolyline* HeldLine(const std::vector<clsDPoint>& points, bool closed = false) {
        return Held(NewLine(points, closed));
    }
    clsNTPolygon* HeldPolygon(const std::vector<std::vector<clsDPoint>>& rings,
                              std::int32_t areaID = UNASSIGNED_LONG) {
        // The polygon leaves its smart pointer here because the document holds it from now on; the
        // test keeps a bare pointer for looking at it.
        return Held(Polygon(rings).release(), areaID);
    }
    bool IsHeld(const clsDrawnObject* feature) const { return m_pDoc->HoldsFeature(feature); }
    // The strict comparison, meant for undo: a feature that came back with the same points under
    // another ID would count as a difference. Shapes is the one for results whose IDs may differ.
    TopoWorld Take() const {
        TopoWorld world;
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc)) {
            TopoState s{world_snapshot::StateOf(f), {}};
            if (const auto* polygon = dynamic_cast<const clsNTPolygon*>(f))
                for (std::int32_t r = 0; r < polygon->GetRingCount(); ++r)
                    s.rings.emplace_back(polygon->GetRing(r).first, polygon->GetRing(r).count);
            world[{f->GetAreaID(), f->GetID()}] = s;
        }
        return world;
    }
    // The geometry of every held feature, without keys (new pieces take new IDs).
    std::vector<std::vector<clsDPoint>> Shapes() const {
        std::vector<std::vector<clsDPoint>> out;
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc)) out.push_back(PointsOf(f));
        // Sorting by points, x before y, makes two lists comparable element by element whatever
        // order the features are held in. Points within a shape keep their order, so a line turned
        // round counts as another shape.
        const auto less = [](const std::vector<clsDPoint>& a, const std::vector<clsDPoint>& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const clsDPoint& p, const clsDPoint& q) {
                return p.x != q.x ? p.x < q.x : p.y < q.y;
            });
        };
        std::sort(out.begin(), out.end(), less);
        return out;
    }
    std::int32_t Steps() { return m_pDoc->GetUndoManager().GetCount(); }

    TopoDoc* m_pDoc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> m_pWorld;
    clsCoreDoc* m_pPrevious = nullptr;
};

// The operations the document opens, by code, outermost only.
struct OperationCodes {
    // Listens from here to the end of its scope, so it has to be created just before the call
    // under test and must not outlive the document.
    explicit OperationCodes(clsCoreDoc* d) : doc(d) { doc->AddHandler(this, Hear); }
    ~OperationCodes() { doc->RemoveHandler(this); }
    // The handler is registered under this object's address. A copy would never be registered, yet
    // its destructor would still ask the document to remove it.
    OperationCodes(const OperationCodes&) = delete;
    OperationCodes& operator=(const OperationCodes&) = delete;
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        // The parameter points to the operation's code for this notice only, so the code is
        // checked before the parameter is read.
        if (code == NOTIFY_OPERATION_BEGUN) static_cast<OperationCodes*>(context)->begun.push_back(*static_cast<std::int32_t*>(parameter));
    }
    clsCoreDoc* doc;
    std::vector<std::int32_t> begun;
};

// Takes metres and scales them to document units, which is why areas are divided by METRE squared
// before they are compared with plain numbers.
std::vector<clsDPoint> Pts(const std::vector<std::pair<double, double>>& xy) { return PointsOf(xy, METRE); }

// The corners run from (x0, y0) along the x axis first, and the first corner is not repeated at
// the end.
std::vector<clsDPoint> Box(double x0, double y0, double x1, double y1) {
    return Pts({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

}  // namespace

// ---- Merging two lines at a common end ----

TEST_F(TopoTest, MergeFeaturesJoinsAtTheCommonEndAndOneUndoPutsBothBack) {
    // Points 1 to 5 of a zigzag, in metres.
    const auto at = [](int k) { return M(k, k % 2); };
    // The numbers are zigzag points, and the rows pair every end of the master with every end of
    // the other. The master keeps its direction; the other is turned when like ends meet, so {5,
    // 4, 3} joins {1, 2, 3} as 4, 5.
    struct Case {
        const char* name;
        std::vector<int> master, other;
        int point;
        std::vector<int> merged;
    } cases[] = {
        {"end to start", {1, 2, 3}, {3, 4, 5}, 3, {1, 2, 3, 4, 5}},
        {"end to end: the other turned", {1, 2, 3}, {5, 4, 3}, 3, {1, 2, 3, 4, 5}},
        {"start to end", {1, 2, 3}, {5, 4, 1}, 1, {5, 4, 1, 2, 3}},
        {"start to start: the other turned", {1, 2, 3}, {1, 4, 5}, 1, {5, 4, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<clsDPoint> mp, op, want;
        for (int k : c.master) mp.push_back(at(k));
        for (int k : c.other) op.push_back(at(k));
        for (int k : c.merged) want.push_back(at(k));
        clsPolyline* master = HeldLine(mp);
        clsPolyline* other = HeldLine(op);
        const std::int32_t otherID = other->GetID();
        const TopoWorld before = Take();

        // The other hands its points over to the master, which tells where they came from.
        struct Heard {
            clsFeatureHandOverRecord handOver{};
            clsPointsAddedFrom added{};
            static void Other(std::int32_t code, void* p, void*, void* context, bool*) {
                // The record is copied out during the call, since the test looks at it only after
                // the merge has returned.
                if (code == NOTIFY_POINTS_TAKEN_OVER) static_cast<Heard*>(context)->handOver = *static_cast<clsFeatureHandOverRecord*>(p);
            }
            static void Master(std::int32_t code, void* p, void*, void* context, bool*) {
                if (code == NOTIFY_REBIND) static_cast<Heard*>(context)->added = *static_cast<clsPointsAddedFrom*>(p);
            }
        } heard;
        // One object listens at both lines, with a function for each, so both records end up side
        // by side.
        other->AddHandler(&heard, &Heard::Other);
        master->AddHandler(&heard, &Heard::Master);
        OperationCodes operations(m_pDoc);
        EXPECT_EQ(m_pDoc->MergeFeatures(master, other, at(c.point).x, at(c.point).y), DOC_DONE);
        // Only the master is left to unregister from, as the other has gone from the document by
        // now.
        master->RemoveHandler(&heard);

        EXPECT_TRUE(Same(PointsOf(master), want));
        EXPECT_FALSE(m_pDoc->TryFindFeature(otherID, 2, nullptr));
        EXPECT_EQ(operations.begun, std::vector<std::int32_t>{OPERATION_MERGE_FEATURES});
        EXPECT_EQ(m_pDoc->GetUndoManager().GetNewest()->GetLabel(), UNDO_MERGE_LINES);
        // Joined at the master's start, the new points begin at index 0; joined at its end, they
        // follow its three points and begin at 3. The count is 2 either way, because the common
        // point is not added a second time.
        const std::int32_t first = c.point == 1 ? 0 : 3;
        EXPECT_EQ(heard.handOver.object, master);
        EXPECT_EQ(heard.handOver.second, other);
        EXPECT_EQ(heard.handOver.first, first);
        EXPECT_EQ(heard.handOver.count, 2);
        EXPECT_EQ(heard.added.source, other);
        EXPECT_EQ(heard.added.first, first);
        EXPECT_EQ(heard.added.count, 2);

        EXPECT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
        EXPECT_EQ(Take(), before);
        m_pDoc->GetUndoManager().ClearTransactions();
        m_pDoc->DestroyFeature(master->GetAreaID(), master->GetID());
        // The undo has put the other back under its old ID. It is named by that ID here, not by
        // the pointer taken before the merge. Both lines have to go so that the next row starts
        // from an empty document.
        m_pDoc->DestroyFeature(2, otherID);
    }
}

TEST_F(TopoTest, MergeFeaturesThatCannotJoinOpensNothing) {
    clsPolyline* a = HeldLine({M(1, 0), M(2, 1), M(3, 0)});
    clsPolyline* b = HeldLine({M(3, 0), M(4, 1), M(5, 0)});
    clsPolyline* ring = HeldLine({M(3, 0), M(3, 5), M(6, 5)}, true);
    // Never added to the document, so the test keeps ownership and deletes it at the end.
    clsPolyline* loose = NewLine({M(3, 0), M(9, 9)});
    // Passes through the common point with its middle vertex, so neither of its ends can be joined
    // there.
    clsPolyline* tail = HeldLine({M(9, 9), M(3, 0), M(8, 8)});
    const TopoWorld before = Take();
    struct Case {
        const char* name;
        clsDrawnObject* master;
        clsDrawnObject* other;
        clsDPoint point;
        std::int32_t result;
    } cases[] = {
        {"the same line twice", a, a, M(3, 0), DOC_FAILED},
        {"a middle vertex of the master", a, b, M(2, 1), DOC_FAILED},
        {"no vertex at all", a, b, M(7, 7), DOC_FAILED},
        {"a middle vertex of the other", a, tail, M(3, 0), DOC_FAILED},
        {"a closed other", a, ring, M(3, 0), DOC_FAILED},
        {"an other the document does not hold", a, loose, M(3, 0), DOC_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperationCodes operations(m_pDoc);
        EXPECT_EQ(m_pDoc->MergeFeatures(c.master, c.other, c.point.x, c.point.y), c.result);
        // The merge has to turn a row down before it opens an operation: no notice goes out,
        // nothing held changes and no undo step appears.
        EXPECT_TRUE(operations.begun.empty());
        EXPECT_EQ(Take(), before);
        EXPECT_EQ(Steps(), 0);
    }
    // Refused by the edit check: nothing opened either.
    m_pDoc->refused.insert(b);
    OperationCodes operations(m_pDoc);
    EXPECT_EQ(m_pDoc->MergeFeatures(a, b, M(3, 0).x, M(3, 0).y), DOC_REFUSED);
    EXPECT_TRUE(operations.begun.empty());
    EXPECT_EQ(Take(), before);
    delete loose;
}

TEST_F(TopoTest, MergeFeaturesKeepsBothWhenTheWorldKeepsTheOther) {
    clsPolyline* a = HeldLine({M(1, 0), M(2, 1), M(3, 0)});
    // Ends where the first line ends, so this pair would merge if the world let the other line go.
    clsPolyline* b = HeldLine({M(5, 0), M(4, 1), M(3, 0)});
    const TopoWorld before = Take();
    m_pWorld->Dataset(0).failRemove = true;
    // The failed removal is reported to the user once, and the prompter has to be told to expect
    // that before the merge runs.
    scriptedPrompter().expect(1, "could not be deleted");
    EXPECT_EQ(m_pDoc->MergeFeatures(a, b, M(3, 0).x, M(3, 0).y), DOC_FAILED);
    m_pWorld->Dataset(0).failRemove = false;
    EXPECT_EQ(Take(), before);
    // The merge got as far as trying to delete the other line, and still leaves no step that would
    // undo nothing.
    EXPECT_EQ(Steps(), 0);
}

// ---- Structuring ----

TEST_F(TopoTest, FeatureByFeatureGivesWhatOneRunOverEverythingGives) {
    // Half a metre is more than the 0.3 m by which the given lines overshoot, so the second round
    // brings the tolerance into play.
    for (const double tolerance : {0.0, 0.5 * METRE}) {
        SCOPED_TRACE(tolerance);
        std::vector<clsDrawnObject*> given;
        for (int k = 0; k < 4; ++k) {
            // Puts four groups 1000 m apart along x, every second one raised by 700 m, so that the
            // lines of one group stay clear of the next.
            const double x = 1000.0 * k, y = 700.0 * (k % 2);
            HeldLine(Pts({{x + 5, y - 5}, {x + 5, y + 5}}));
            HeldPolygon({Box(x + 2, y + 2, x + 8, y + 8)});
            // A given line over the cross and into the square, overshooting by 0.3 m.
            given.push_back(HeldLine(Pts({{x - 0.3, y}, {x + 10, y}, {x + 10, y + 4}, {x + 6, y + 4}})));
            // In odd groups a second given line crosses the first at (x + 3, y). Six lines are
            // given in all, but they form only four neighbourhoods.
            if (k % 2) given.push_back(HeldLine(Pts({{x + 3, y - 3}, {x + 3, y + 9}})));
        }
        clsFeatureList list;
        for (clsDrawnObject* f : given) list.Add(f);
        const TopoWorld before = Take();
        const std::vector<std::vector<clsDPoint>> shapesBefore = Shapes();

        OperationCodes operations(m_pDoc);
        ASSERT_EQ(m_pDoc->StructureFeaturesWithExisting(&list, tolerance), DOC_DONE);
        // One operation per neighbourhood, one undo step for them all.
        EXPECT_EQ(operations.begun.size(), 4u);
        EXPECT_EQ(Steps(), 1);
        const std::vector<std::vector<clsDPoint>> byFeature = Shapes();
        // Makes sure structuring did something; two runs that both changed nothing would agree as
        // well.
        EXPECT_NE(byFeature, shapesBefore);
        EXPECT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
        EXPECT_EQ(Take(), before);

        // The same lines structured at once with every line and polygon of the document.
        std::vector<clsDrawnObject*> everything;
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc)) everything.push_back(f);
        // The undo has restored the starting point, so this run works on the same ground. Its
        // result is compared by shape, as the pieces may carry other IDs.
        clsStructurer(m_pDoc, tolerance).Structure(everything, given);
        EXPECT_EQ(Shapes(), byFeature);

        // The next tolerance needs an empty document and no earlier undo steps, since it expects
        // exactly one step of its own.
        m_pDoc->GetUndoManager().ClearTransactions();
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc)) m_pDoc->DestroyFeature(f->GetAreaID(), f->GetID());
    }
}

TEST_F(TopoTest, FeaturesCoveringTheirGroundAndSingleFeaturesRunOnce) {
    HeldLine(Pts({{5, -5}, {5, 5}}));
    HeldLine(Pts({{1005, -5}, {1005, 5}}));
    clsPolyline* near = HeldLine(Pts({{0, 0}, {10, 1}}));
    clsPolyline* far = HeldLine(Pts({{1000, 0}, {1010, 1}}));
    // Runs from x 0 to 1010 and so bridges the gap between the two short lines.
    clsPolyline* across = HeldLine(Pts({{0, 2}, {1010, 20}}));
    struct Case {
        const char* name;
        std::vector<clsDrawnObject*> given;
        std::size_t operations;
    } cases[] = {
        {"one feature", {near}, 1},
        {"two far apart", {near, far}, 2},
        {"one of them spans the ground", {near, across}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsFeatureList list;
        for (clsDrawnObject* f : c.given) list.Add(f);
        const TopoWorld before = Take();
        OperationCodes operations(m_pDoc);
        ASSERT_EQ(m_pDoc->StructureFeaturesWithExisting(&list, 0.0), DOC_DONE);
        EXPECT_EQ(operations.begun.size(), c.operations);
        // However many operations the run opens, the user gets a single step to undo.
        EXPECT_EQ(Steps(), 1);
        EXPECT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
        EXPECT_EQ(Take(), before);
    }
    // The one-feature form wraps the feature in a list.
    ASSERT_EQ(m_pDoc->StructureFeatureWithExisting(near, 0.0), DOC_DONE);
    // The line from (0, 0) to (10, 1) meets the one at x = 5 at height 0.5. It is split there, and
    // the given object keeps the piece from the crossing onwards.
    EXPECT_EQ(PointsOf(near), Pts({{5, 0.5}, {10, 1}}));
    // A null feature is answered with a failure and not wrapped in a list.
    EXPECT_EQ(m_pDoc->StructureFeatureWithExisting(nullptr, 0.0), DOC_FAILED);
}

TEST_F(TopoTest, StructuringMeetsOnlyEditableLinesAndPolygons) {
    // The editable filter reads the lock of set 2's property: the set's sequence is known.
    const std::int32_t sets[] = {LOCK_PROPERTY_SET};
    m_pDoc->GetPropertyMap()->SetSize(1, sets);
    m_pDoc->SetCurrentSequence(LOCK_PROPERTY_SET, 1);
    // Each line's own property of the set, good for every sequence.
    const auto look = [](clsDrawnObject* f, bool locked) {
        // Works on a copy of the property in effect and stores it as the feature's own, so locking
        // one line does not lock the others.
        clsProperty property = *f->GetEffectiveProperty(LOCK_PROPERTY_SET);
        property.SetLocked(locked);
        property.SetSequence(ANY_SEQUENCE);
        f->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &property);
    };
    clsPolyline* open = HeldLine(Pts({{5, -5}, {5, 5}}));
    clsPolyline* locked = HeldLine(Pts({{7, -5}, {7, 5}}));
    clsPolyline* line = HeldLine(Pts({{0, 0}, {10, 0}}));
    look(open, false);
    look(locked, true);
    look(line, false);
    clsFeatureList list;
    list.Add(line);
    ASSERT_EQ(m_pDoc->StructureFeaturesWithExisting(&list, 0.0), DOC_DONE);
    // The crossing at (5, 0) splits both lines, and each object keeps the piece that starts there.
    // The locked line at x = 7 stays whole, and the given line runs through it to x = 10 unsplit.
    EXPECT_EQ(PointsOf(open), Pts({{5, 0}, {5, 5}}));
    EXPECT_EQ(PointsOf(locked), Pts({{7, -5}, {7, 5}}));
    EXPECT_EQ(PointsOf(line), Pts({{5, 0}, {10, 0}}));
    // Two pieces of the open line, two of the given line and the locked one make five.
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 5);
}

// ---- Taking the overlaps out of a polygon's neighbours ----

TEST_F(TopoTest, RationaliseTableOfCases) {
    // The polygon gives way only to another that lies inside it: a 2 by 2 box takes 4 out of 100
    // and leaves 96 with a second ring. Otherwise the other is cut: of the strip from x 5 to 15,
    // the part beyond 10 stays, 5 by 2 = 10.
    struct Case {
        const char* name;
        std::vector<clsDPoint> other;
        bool otherStays;
        std::int32_t polygonRings;
        double polygonArea, otherArea;  // square metres
    } cases[] = {
        {"identical: the other goes", Box(0, 0, 10, 10), false, 1, 100, 0},
        {"inside: a hole", Box(2, 2, 4, 4), true, 2, 96, 4},
        {"half over: trimmed", Box(5, 2, 15, 4), true, 1, 100, 10},
        {"apart: nothing", Box(20, 0, 30, 10), true, 1, 100, 100},
        {"touching: nothing", Box(10, 0, 20, 10), true, 1, 100, 100},
    };
    const double m2 = METRE * METRE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsNTPolygon* polygon = HeldPolygon({Box(0, 0, 10, 10)});
        clsNTPolygon* other = HeldPolygon({c.other});
        const TopoWorld before = Take();
        clsFeatureList others;
        others.Add(other);
        others.Add(polygon);  // passed over
        OperationCodes operations(m_pDoc);
        ASSERT_EQ(m_pDoc->RationalisePolygons(polygon, &others), DOC_DONE);
        EXPECT_EQ(operations.begun, std::vector<std::int32_t>{OPERATION_RATIONALISE_POLYGONS});
        EXPECT_EQ(IsHeld(other), c.otherStays);
        EXPECT_EQ(polygon->GetRingCount(), c.polygonRings);
        EXPECT_NEAR(polygon->Area(0) / m2, c.polygonArea, 1e-6);
        // The other is read only in rows where it stays; in the first row the document no longer
        // holds it.
        if (c.otherStays) {
            EXPECT_NEAR(other->Area(0) / m2, c.otherArea, 1e-6);
        }
        const bool changed = Take() != before;
        // An operation is opened in every row, but one that changes nothing, as for polygons that
        // merely touch, leaves no undo step.
        EXPECT_EQ(Steps(), changed ? 1 : 0);
        if (changed) {
            EXPECT_EQ(m_pDoc->GetUndoManager().GetNewest()->GetLabel(), UNDO_RATIONALISE_POLYGONS);
            EXPECT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
        }
        EXPECT_EQ(Take(), before);
        // Each row counts steps from zero and expects only its own two polygons, so both the undo
        // stack and the document are emptied.
        m_pDoc->GetUndoManager().ClearTransactions();
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc)) m_pDoc->DestroyFeature(f->GetAreaID(), f->GetID());
    }
}

TEST_F(TopoTest, RationaliseKeepsEveryPieceInItsAreaAndUndoTakesThemBack) {
    // A strip right across the polygon in area 3 falls into two pieces; a polygon in area 4
    // with a hole nothing fills loses nothing over the hole.
    clsNTPolygon* polygon = HeldPolygon({Box(0, 0, 10, 10), Box(6, 6, 8, 8)});
    // 20 m long and 2 m high. The polygon covers the 10 m in the middle, so a piece of 5 by 2 is
    // left at each end.
    clsNTPolygon* strip = HeldPolygon({Box(-5, 3, 15, 5)}, 3);
    clsNTPolygon* overHole = HeldPolygon({Box(7, 7, 12, 12)}, 4);
    const TopoWorld before = Take();
    clsFeatureList others;
    others.Add(strip);
    others.Add(overHole);
    ASSERT_EQ(m_pDoc->RationalisePolygons(polygon, &others), DOC_DONE);
    const double m2 = METRE * METRE;
    // Summed by area ID, because one polygon may end up as several features. A piece put into the
    // wrong area would shift two of the sums.
    std::map<std::int32_t, double> areaOf;
    std::int32_t inArea3 = 0;
    for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc)) {
        if (f->GetAreaID() == 3) ++inArea3;
        // Only polygons are held in this test, which the cast relies on.
        areaOf[f->GetAreaID()] += static_cast<clsNTPolygon*>(f)->Area(0) / m2;
    }
    EXPECT_EQ(inArea3, 2);
    EXPECT_NEAR(areaOf[3], 20.0, 1e-6);        // both ends of the strip
    // The 5 by 5 box covers 3 by 3 of the polygon's outer box. Of that, 1 by 1 lies over the hole
    // and stays, giving 25 - 9 + 1 = 17.
    EXPECT_NEAR(areaOf[4], 25.0 - 9.0 + 1.0, 1e-6);  // less the polygon's part, the hole's kept
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(Take(), before);
}

TEST_F(TopoTest, RationaliseTakesOutOthersOverAHoleAnEarlierOneMade) {
    // Two others inside, overlapping each other: the second one's vertices lie partly in
    // the hole the first one made, and it still leaves the polygon.
    clsNTPolygon* polygon = HeldPolygon({Box(0, 0, 10, 10)});
    clsNTPolygon* first = HeldPolygon({Box(2, 2, 5, 5)});
    clsNTPolygon* second = HeldPolygon({Box(4, 4, 7, 7)});
    clsFeatureList others;
    others.Add(first);
    others.Add(second);
    ASSERT_EQ(m_pDoc->RationalisePolygons(polygon, &others), DOC_DONE);
    // The two boxes share the square from 4 to 5 on both axes, so the polygon loses 9 + 9 - 1 = 17
    // and keeps 83.
    EXPECT_NEAR(polygon->Area(0) / (METRE * METRE), 100.0 - 9.0 - 9.0 + 1.0, 1e-6);
    EXPECT_NEAR(first->Area(0) / (METRE * METRE), 9.0, 1e-6);
    // Both others keep their full 9: the overlap between the two of them is left alone, as only
    // overlaps with the polygon are taken out.
    EXPECT_NEAR(second->Area(0) / (METRE * METRE), 9.0, 1e-6);
}

TEST_F(TopoTest, RationaliseLeavesOutWhatTheEditCheckRefuses) {
    clsNTPolygon* polygon = HeldPolygon({Box(0, 0, 10, 10)});
    clsNTPolygon* inside = HeldPolygon({Box(2, 2, 4, 4)});
    clsNTPolygon* over = HeldPolygon({Box(5, 6, 15, 8)});
    clsFeatureList others;
    others.Add(inside);
    others.Add(over);
    const TopoWorld before = Take();

    // Refusing the polygon itself ends the whole call with DOC_REFUSED before any operation is
    // opened.
    m_pDoc->refused = {polygon};
    OperationCodes refusedPolygon(m_pDoc);
    EXPECT_EQ(m_pDoc->RationalisePolygons(polygon, &others), DOC_REFUSED);
    EXPECT_TRUE(refusedPolygon.begun.empty());
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(Steps(), 0);

    // Replaces the earlier set, so the polygon may be edited again. A refused neighbour is merely
    // left out, and the call still succeeds for the rest.
    m_pDoc->refused = {inside};
    ASSERT_EQ(m_pDoc->RationalisePolygons(polygon, &others), DOC_DONE);
    EXPECT_EQ(polygon->GetRingCount(), 1);  // no hole for the refused one
    // The strip from x 5 to 15 is still trimmed to the part beyond 10, 5 by 2 = 10.
    EXPECT_NEAR(over->Area(0) / (METRE * METRE), 10.0, 1e-6);
    EXPECT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(Take(), before);
}

namespace {

double GeosArea(const geostest::GeosBase& g, const GEOSGeometry* geometry) {
    double area = 0.0;
    GEOSArea_r(g.Handle(), geometry, &area);
    return area;
}

// The caller owns the returned geometry and has to destroy it through the same GEOS handle.
GEOSGeometry* GeosOf(const geostest::GeosBase& g, const clsNTPolygon* polygon) {
    std::vector<std::vector<clsDPoint>> rings;
    clsDPoint* buffer = nullptr;
    std::int32_t capacity = 0;
    for (std::int32_t r = 0; r < polygon->GetRingCount(); ++r) {
        // The buffer starts null with no capacity and is used again for each ring, so the points
        // are copied out before the next call and the buffer is freed once after the loop.
        const std::int32_t n = polygon->GetRingPoints(r, buffer, capacity);
        rings.emplace_back(buffer, buffer + n);
    }
    clsPointRing::FreePoints(buffer);
    return g.Polygon(rings);
}

// The union of every held polygon.
GEOSGeometry* GeosUnion(const geostest::GeosBase& g, clsCoreDoc* doc) {
    std::vector<GEOSGeometry*> parts;
    for (clsDrawnObject* f : world_snapshot::HeldFeatures(doc))
        if (auto* polygon = dynamic_cast<clsNTPolygon*>(f)) parts.push_back(GeosOf(g, polygon));
    // The collection takes over the parts, so destroying it frees them as well. The union is a
    // separate geometry that belongs to the caller.
    GEOSGeometry* all = GEOSGeom_createCollection_r(g.Handle(), GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                    static_cast<unsigned>(parts.size()));
    // Ground covered by several polygons counts once in the union, which is what lets the covered
    // area be compared before and after overlaps are removed.
    GEOSGeometry* merged = GEOSUnaryUnion_r(g.Handle(), all);
    g.Destroy(all);
    return merged;
}

}  // namespace

TEST_F(TopoTest, RandomNeighboursNoLongerOverlapThePolygonAndTheGroundStaysCovered) {
    geostest::GeosBase g;
    // The fixed seed repeats the draws from run to run, so the traced round number is enough to
    // find a failing case again.
    std::mt19937 random(55);
    // Draws whole tenths: metres(-300, 900) gives values from -30.0 to 90.0.
    const auto metres = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random) / 10.0; };
    const auto quad = [&](double x0, double y0, double x1, double y1) {
        // A convex quadrilateral: a box with its corners moved a little along its sides.
        const double d = (x1 - x0) / 8;
        // For the box from 0 to 100, d is 12.5 and the corners are (12.5, 0), (100, 12.5), (87.5,
        // 100) and (0, 87.5). The slanted edges make the cuts fall on points that need rounding.
        return Pts({{x0 + d, y0}, {x1, y0 + d}, {x1 - d, y1}, {x0, y1 - d}});
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        clsNTPolygon* polygon = HeldPolygon({quad(0, 0, 100, 100)});
        clsFeatureList others;
        const int count = std::uniform_int_distribution<int>(2, 6)(random);
        for (int k = 0; k < count; ++k) {
            const double x = metres(-300, 900), y = metres(-300, 900);
            // Sides of 5 to 50 m with corners from -30 to 90 give neighbours inside the polygon,
            // across its edge and outside it, and they may overlap one another too.
            const double w = metres(50, 500), h = metres(50, 500);
            others.Add(HeldPolygon({quad(x, y, x + w, y + h)}));
        }
        const TopoWorld before = Take();
        GEOSGeometry* unionBefore = GeosUnion(g, m_pDoc);
        // Taking out an overlap leaves that ground to one of the two polygons, so the union should
        // keep this area.
        const double covered = GeosArea(g, unionBefore);
        g.Destroy(unionBefore);

        ASSERT_EQ(m_pDoc->RationalisePolygons(polygon, &others), DOC_DONE);
        // Rounding to the millimetre leaves slivers no wider than that along the edges.
        const double sliver = 400.0 * METRE * MILLIMETRE;
        GEOSGeometry* mine = GeosOf(g, polygon);
        // Goes over what is held now and not over the list given, so pieces made by the run are
        // checked as well.
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc)) {
            if (f == polygon) continue;
            GEOSGeometry* theirs = GeosOf(g, static_cast<clsNTPolygon*>(f));
            GEOSGeometry* both = GEOSIntersection_r(g.Handle(), mine, theirs);
            EXPECT_LT(GeosArea(g, both), sliver) << "feature " << f->GetID();
            g.Destroy(both);
            g.Destroy(theirs);
        }
        g.Destroy(mine);
        GEOSGeometry* unionAfter = GeosUnion(g, m_pDoc);
        EXPECT_NEAR(GeosArea(g, unionAfter), covered, sliver);
        g.Destroy(unionAfter);

        // A round in which no neighbour overlaps the polygon changes nothing and leaves no step,
        // so zero is accepted too.
        EXPECT_LE(Steps(), 1);
        if (Steps() == 1) {
            EXPECT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
        }
        EXPECT_EQ(Take(), before);
        m_pDoc->GetUndoManager().ClearTransactions();
        for (clsDrawnObject* f : world_snapshot::HeldFeatures(m_pDoc)) m_pDoc->DestroyFeature(f->GetAreaID(), f->GetID());
    }
}

// ---- Polygons from host arrays ----

namespace {

// Starts from a bare descriptor so that the element size can be anything, 16 bytes for a point or
// a wrong one on purpose. The caller owns the array and destroys it with SafeArrayDestroy.
SAFEARRAY* HostArrayOf(std::size_t elementSize, std::uint32_t count) {
    SAFEARRAY* array = nullptr;
    if (SafeArrayAllocDescriptor(1, &array) != S_OK) return nullptr;
    array->cbElements = static_cast<ULONG>(elementSize);
    array->rgsabound[0].lLbound = 0;
    array->rgsabound[0].cElements = count;
    // With a count of zero no data is allocated, which gives an array that has a descriptor but no
    // elements behind it.
    if (count > 0) SafeArrayAllocData(array);
    return array;
}

// The five arrays of PolygonToFeatures, the result arrays filled with a mark.
struct PolygonArrays {
    // Negative, so it cannot be mistaken for the index of a point.
    static constexpr std::int16_t MARK = -7;
    PolygonArrays(const std::vector<std::vector<clsDPoint>>& rings, std::uint32_t resultRoom = 200,
                  std::uint32_t positionRoom = 40) {
        std::vector<clsDPoint> all;
        std::vector<std::int16_t> starts;
        for (const auto& ring : rings) {
            // A ring starts at the number of points before it: two rings of four corners give 0
            // and 4.
            starts.push_back(static_cast<std::int16_t>(all.size()));
            all.insert(all.end(), ring.begin(), ring.end());
        }
        points = HostArrayOf(16, static_cast<std::uint32_t>(all.size()));
        for (std::size_t i = 0; i < all.size(); ++i) {
            // An element is x and y as two doubles, 16 bytes in all; the z of the point is not
            // passed on.
            const double xy[2] = {all[i].x, all[i].y};
            std::memcpy(static_cast<char*>(points->pvData) + 16 * i, xy, 16);
        }
        pointCount = static_cast<std::int32_t>(all.size());
        // At least one element is allocated, so there is a valid target for the copy even without
        // any rings.
        parts = HostArrayOf(2, static_cast<std::uint32_t>(std::max<std::size_t>(starts.size(), 1)));
        std::memcpy(parts->pvData, starts.data(), 2 * starts.size());
        partCount = static_cast<std::int32_t>(starts.size());
        results = HostArrayOf(16, resultRoom);
        resultCount = static_cast<std::int32_t>(resultRoom);
        // Every byte gets the same value, which NothingWritten later looks for to tell whether the
        // call touched the array.
        std::memset(results->pvData, 0x7F, 16 * resultRoom);
        positions = HostArrayOf(2, positionRoom);
        positionCount = static_cast<std::int32_t>(positionRoom);
        for (std::uint32_t i = 0; i < positionRoom; ++i) static_cast<std::int16_t*>(positions->pvData)[i] = MARK;
        suggestions = HostArrayOf(8, 1);
    }
    ~PolygonArrays() {
        // Destroys whatever the members point to by then. An array swapped in during a test goes
        // with this object, and the one swapped out belongs to whoever holds it.
        for (SAFEARRAY* a : {points, parts, results, positions, suggestions}) SafeArrayDestroy(a);
    }
    PolygonArrays(const PolygonArrays&) = delete;
    PolygonArrays& operator=(const PolygonArrays&) = delete;

    // Passes the counts kept beside the arrays, not the arrays' own bounds, so a test can make the
    // two disagree.
    std::int32_t Run() {
        return clsCoreDoc::PolygonToFeatures(points, pointCount, parts, partCount, results, resultCount, positions,
                                             positionCount, suggestions, suggestionCount);
    }
    // The points written before the first ring position left unmarked, and the positions.
    std::vector<std::int16_t> Positions() const {
        std::vector<std::int16_t> out;
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(positions->rgsabound[0].cElements); ++i) {
            const std::int16_t v = static_cast<std::int16_t*>(positions->pvData)[i];
            if (v == MARK) break;
            out.push_back(v);
        }
        return out;
    }
    // Reads n points without checking n against the array, so callers derive it from a closing
    // position, plus one because positions count from zero.
    std::vector<clsDPoint> Written(std::int32_t n) const {
        std::vector<clsDPoint> out;
        for (std::int32_t i = 0; i < n; ++i) {
            double xy[2];
            std::memcpy(xy, static_cast<char*>(results->pvData) + 16 * i, 16);
            out.emplace_back(xy[0], xy[1]);
        }
        return out;
    }
    bool NothingWritten() const {
        const auto* bytes = static_cast<const unsigned char*>(results->pvData);
        // Takes the length from the array itself, so it also fits a results array that a test has
        // replaced by a shorter one.
        for (std::uint32_t i = 0; i < 16 * results->rgsabound[0].cElements; ++i)
            if (bytes[i] != 0x7F) return false;
        return Positions().empty();
    }

    SAFEARRAY *points, *parts, *results, *positions, *suggestions;
    std::int32_t pointCount, partCount, resultCount, positionCount, suggestionCount = 0;
};

// The area the written polygons enclose: each top-level one from its first to its closing
// position, the rings bridged into it (whose positions lie within) and their turns included.
double WrittenArea(const PolygonArrays& a) {
    const std::vector<std::int16_t> positions = a.Positions();
    double total = 0.0;
    std::int32_t spanEnd = -1;
    // Positions come in pairs, the first and the closing point of a ring, so the loop steps by two
    // and passes over an unpaired last one.
    for (std::size_t r = 0; r + 1 < positions.size(); r += 2) {
        // A ring that begins within the span just measured is already part of that walk, and
        // measuring it again would count it twice. With {0, 10, 1, 5} only the run from 0 to 10 is
        // measured.
        if (positions[r] <= spanEnd) continue;
        spanEnd = positions[r + 1];
        const std::vector<clsDPoint> run = a.Written(spanEnd + 1);
        // The sum of cross products gives twice the signed area. A causeway walked there and back
        // cancels out, and a hole that turns against the outer ring subtracts itself.
        double area = 0.0;
        for (std::int32_t i = positions[r]; i < spanEnd; ++i)
            area += run[i].x * run[i + 1].y - run[i + 1].x * run[i].y;
        // The absolute value is taken for each top-level polygon, so rings that turn opposite ways
        // do not cancel each other.
        total += std::abs(area) / 2;
    }
    return total;
}

}  // namespace

TEST(PolygonToFeatures, OneHoleRunsRoundTheOuterRingAlongTheCausewayAndBack) {
    PolygonArrays a({Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), Pts({{4, 4}, {6, 4}, {6, 6}, {4, 6}})});
    ASSERT_EQ(a.Run(), 0);
    // The outer run spans points 0 to 10 and the hole 1 to 5 within it. The walk starts at (0, 0),
    // goes round the hole from (4, 4), returns to (0, 0) and only then follows the outer ring, so
    // (0, 0) appears three times among the eleven points.
    EXPECT_EQ(a.Positions(), (std::vector<std::int16_t>{0, 10, 1, 5}));
    EXPECT_EQ(a.Written(11),
              Pts({{0, 0}, {4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
}

TEST(PolygonToFeatures, OutputCoversTheOuterRingsLessTheHoles) {
    geostest::GeosBase g;
    const std::vector<std::vector<std::vector<clsDPoint>>> fixtures = {
        {Box(0, 0, 10, 10), Box(1, 1, 3, 3), Box(5, 5, 8, 9)},
        {Box(0, 0, 10, 10), Box(20, 0, 30, 10), Box(22, 2, 24, 4)},
        {Box(0, 0, 30, 30), Box(5, 5, 25, 25), Box(10, 10, 20, 20)},  // an island in the hole
        {Pts({{0, 0}, {20, 5}, {40, 0}, {30, 20}, {40, 40}, {20, 30}, {0, 40}, {10, 20}}),
         Pts({{15, 15}, {25, 15}, {20, 22}})},
    };
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        SCOPED_TRACE(f);
        const auto& rings = fixtures[f];
        // GEOS: the even-odd ground of the rings.
        GEOSGeometry* ground = g.Polygon({rings[0]});
        // The symmetric difference, taken ring by ring, flips the ground inside each ring. For the
        // island this gives 900 - 400 + 100 = 600 square metres.
        for (std::size_t r = 1; r < rings.size(); ++r) {
            GEOSGeometry* ring = g.Polygon({rings[r]});
            GEOSGeometry* next = GEOSSymDifference_r(g.Handle(), ground, ring);
            // The difference is a new geometry, so the previous ground and the ring are destroyed
            // before it takes their place.
            g.Destroy(ground);
            g.Destroy(ring);
            ground = next;
        }
        PolygonArrays a(rings);
        ASSERT_EQ(a.Run(), 0);
        EXPECT_NEAR(WrittenArea(a), GeosArea(g, ground), 1e-3 * GeosArea(g, ground));
        g.Destroy(ground);
    }
}

TEST(PolygonToFeatures, HostileArraysAndCountsWriteNothing) {
    const std::vector<std::vector<clsDPoint>> rings = {Box(0, 0, 10, 10), Box(4, 4, 6, 6)};
    // Each row spoils one aspect of arrays that are otherwise valid, and whatever the result code,
    // nothing may have been written.
    struct Case {
        const char* name;
        // A wrong element size, a missing array or an impossible count of points, parts or
        // suggestions gives 0. Bad part starts and too little room for the output give -1.
        std::int32_t result;
        bool reported;
        std::function<void(PolygonArrays&)> spoil;
    };
    // Eight elements, as many as the two boxes have points, so only the element size is wrong.
    SAFEARRAY* wrongSize = HostArrayOf(12, 8);
    SAFEARRAY* empty = HostArrayOf(16, 0);
    const Case cases[] = {
        {"points of the wrong size", 0, false, [&](PolygonArrays& a) { std::swap(a.points, wrongSize); }},
        {"no results array", 0, false, [&](PolygonArrays& a) { std::swap(a.results, empty); }},
        {"more points than the array", 0, true, [](PolygonArrays& a) { a.pointCount = 9; }},
        {"more parts than the array", 0, true, [](PolygonArrays& a) { a.partCount = 3; }},
        {"more suggestions than the array", 0, true, [](PolygonArrays& a) { a.suggestionCount = 2; }},
        {"a negative count", 0, true, [](PolygonArrays& a) { a.pointCount = -1; }},
        {"parts out of order", -1, true,
         [](PolygonArrays& a) { static_cast<std::int16_t*>(a.parts->pvData)[1] = 0; }},
        {"a part past the points", -1, true,
         [](PolygonArrays& a) { static_cast<std::int16_t*>(a.parts->pvData)[1] = 40; }},
        {"results too small", -1, false, [](PolygonArrays& a) { a.resultCount = 5; }},
        {"result count past the array", -1, false,
         [](PolygonArrays& a) {
             // The count claims 100000 while the array holds 5, so the call has to go by the
             // array's real size. The 80 bytes are those five elements, filled again for
             // NothingWritten.
             a.resultCount = 100000;
             SafeArrayDestroy(a.results);
             a.results = HostArrayOf(16, 5);
             std::memset(a.results->pvData, 0x7F, 80);
         }},
        {"ring positions too few", -1, false, [](PolygonArrays& a) { a.positionCount = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonArrays a(rings);
        c.spoil(a);
        if (c.reported) scriptedPrompter().expect(1, "PolylineToFeatures: Array access error!");
        EXPECT_EQ(a.Run(), c.result);
        // Nothing pending means that an expected message really was shown.
        EXPECT_EQ(scriptedPrompter().pending(), 0u);
        EXPECT_TRUE(a.NothingWritten());
        // What the spoiling took out goes back to be destroyed by its owner.
        if (a.points == wrongSize || a.results == empty) {
            if (a.points == wrongSize) std::swap(a.points, wrongSize);
            if (a.results == empty) std::swap(a.results, empty);
        }
    }
    SafeArrayDestroy(wrongSize);
    SafeArrayDestroy(empty);
}

// ---- The linked-feature question ----

TEST_F(TopoTest, LinkedFeaturesComeFromTheHostsTriplets) {
    clsPolyline* dragged = HeldLine(Pts({{0, 0}, {10, 0}}));
    clsPolyline* fence = HeldLine(Pts({{10, 0}, {10, 10}}));
    clsPolyline* gate = HeldLine(Pts({{10, 0}, {20, 0}}));
    // A known value, so the last check can tell that the stamp comes from the feature and not from
    // the host's numbers.
    fence->SetTimestamp(clsTimestamp(12345));
    struct Host {
        std::vector<std::int32_t> asked;
        std::vector<std::int32_t> answer;
        static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
            auto* request = static_cast<clsLinkedFeatureRequest*>(parameter);
            // The operation is read only after the code has shown that the parameter is a request
            // of this kind.
            if (code != NOTIFY_DOCUMENT_REQUEST || request->operation != REQUEST_LINKED_FEATURES) return;
            auto* self = static_cast<Host*>(context);
            // Question and answer share one list, so the question is copied before the answer is
            // appended behind it.
            self->asked = *request->words;
            request->words->insert(request->words->end(), self->answer.begin(), self->answer.end());
        }
    } host;
    m_pDoc->AddHandler(&host, &Host::Hear);
    struct Case {
        const char* name;
        // Triplets of area, ID and value. The dragged feature's own key and the unknown ID 999 are
        // skipped one by one, but four words do not divide into triplets, so the whole list is
        // dropped, its sound first triplet included.
        std::vector<std::int32_t> answer;
        std::vector<std::pair<clsDrawnObject*, std::int32_t>> stamps;
    } cases[] = {
        {"two linked features", {2, fence->GetID(), 0, 2, gate->GetID(), 7}, {{fence, 0}, {gate, 7}}},
        {"its own key and a missing feature skipped",
         {2, dragged->GetID(), 1, 2, 999, 0, 2, gate->GetID(), 0},
         {{gate, 0}}},
        {"a malformed list ignored", {2, fence->GetID(), 0, 2}, {}},
        {"no answer", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.answer = c.answer;
        std::vector<clsFeatureStamp> found;
        m_pDoc->CollectLinkedFeatures(dragged, 1, &found);
        // The question is itself a triplet: the dragged feature's area and ID, then the value
        // passed to the call.
        EXPECT_EQ(host.asked, (std::vector<std::int32_t>{2, dragged->GetID(), 1}));
        ASSERT_EQ(found.size(), c.stamps.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].feature, c.stamps[i].first);
            EXPECT_EQ(found[i].value, c.stamps[i].second);
            EXPECT_EQ(found[i].timestamp, found[i].feature->GetTimestamp().GetValue());
        }
    }
    std::vector<clsFeatureStamp> found{{gate, 3, 4}};
    host.answer = {2, fence->GetID(), 5};
    m_pDoc->CollectLinkedFeatures(dragged, 0, &found);
    ASSERT_EQ(found.size(), 2u);  // appended to what the list held
    EXPECT_EQ(found[1].timestamp, 12345u);
    // The host is a local of this test while the document lives on until TearDown, so the handler
    // has to be removed here.
    m_pDoc->RemoveHandler(&host);
}
