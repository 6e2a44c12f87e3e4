/*
 * Runs clsCoreDoc against an in-memory world and checks operations, adding and assigning features,
 * moves between areas, edit checks, undo records, the helpers for the current document, refresh
 * notices and import options. Most tests share a fixture that joins one document to one world with
 * a writable default area and a read-only one, then read back the result code, the undo stack, the
 * pending list and the codes a listener heard. Ownership decides how each test is built: an added
 * feature belongs to the world, a refused assignment waits in the document's pending list, and a
 * failed one stays with the caller.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/ATTRMAP.h"
#include "core/view/COREAPP.h"
#include "orbel/COREVAR.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// The fixture gives this to its world as the default area, so features that arrive without an area
// of their own end up here.
constexpr std::int32_t AREA = 7;
constexpr std::int32_t READ_ONLY_AREA = memworld::MemoryWorld::READ_ONLY_AREA;

// A three-point feature; it tells when it is destroyed.
class Tracked : public clsFeature {
public:
    // The vector returned by Points() lives until the base constructor has returned, so the
    // pointer from data() may be read only during that call.
    Tracked(std::int32_t id, bool* gone) : clsFeature(id, 3, Points().data(), false), m_gone(gone) {}
    // The flag is written through a pointer, so the bool must outlive the feature. The tests
    // declare their flags outside the block that holds the document for this reason.
    ~Tracked() override {
        if (m_gone) *m_gone = true;
    }
    static std::vector<clsDPoint> Points() { return {P(0, 0), P(10, 0), P(10, 10)}; }

private:
    bool* m_gone;
};

// The same as a polyline: a plain feature with no rectangle meets no writeable-region test,
// a polyline does.
class TrackedPolyline : public clsPolyline {
public:
    TrackedPolyline(std::int32_t id, bool* gone) : clsPolyline(id, 3, Tracked::Points().data(), false), m_gone(gone) {}
    ~TrackedPolyline() override {
        if (m_gone) *m_gone = true;
    }

private:
    bool* m_gone;
};

// A polyline of the read-only area.
clsPolyline* NewReadOnlyLine(std::int32_t id = 0) {
    clsPolyline* line = NewLine(Tracked::Points(), false, id);
    // This only marks the object. The line is in no document yet, and the caller owns it until it
    // is added or becomes pending.
    line->SetAreaID(READ_ONLY_AREA);
    return line;
}

// Every notification a listener hears, with an integer parameter where one is given.
struct HeardCodes {
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> values;
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<HeardCodes*>(context);
        self->codes.push_back(code);
        const bool operation = code == NOTIFY_OPERATION_BEGUN || code == NOTIFY_OPERATION_ENDED;
        // The parameter is read as an integer only for the two operation codes. Other codes may
        // carry another type or nothing, so they store 0, which keeps both vectors the same
        // length.
        self->values.push_back(operation ? *static_cast<std::int32_t*>(parameter) : 0);
    }
    std::int32_t Count(std::int32_t code) const {
        std::int32_t n = 0;
        for (std::int32_t c : codes) n += c == code;
        return n;
    }
};

// A document whose world has a writable default area and a read-only one.
struct DocFixture : ::testing::Test {
    // The default area comes with the world's constructor; the read-only one has to be made before
    // a test can put anything in it.
    DocFixture() { world.MakeArea(READ_ONLY_AREA); }
    // A feature the document holds, in the default area.
    clsFeature* Held(std::int32_t id = 0) {
        // Ownership passes to the world with the add, so tests use the returned pointer without
        // deleting it. An ID of 0 asks the area for its next one.
        auto* f = new clsFeature(id, 3, Tracked::Points().data(), false);
        EXPECT_EQ(AddToDoc(doc, world, f), DOC_DONE);
        return f;
    }
    // The world is built on a reference to the document, so the document must be declared first.
    // Members are destroyed in reverse order, which takes the world down while the document still
    // exists.
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc, AREA};
};

using CoreDoc = DocFixture;
using FeatureUndo = DocFixture;

}  // namespace

TEST_F(CoreDoc, NestedOperationsBroadcastOnceWithTheOuterCode) {
    HeardCodes heard;
    doc.AddHandler(&heard, &HeardCodes::Callback);
    // Starting from -1 shows that the zeros below were written by GetOperations and were not there
    // before.
    std::int32_t outer = -1, inner = -1;
    doc.GetOperations(&outer, &inner);
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(inner, 0);

    doc.BeginOperation(200);
    // The second Begin takes the depth to 2. Only the step from 0 to 1 and the one back to 0 are
    // broadcast, so code 209 can be read with GetOperations but no listener hears it.
    doc.BeginOperation(209);
    doc.GetOperations(&outer, &inner);
    EXPECT_EQ(outer, 200);
    EXPECT_EQ(inner, 209);
    doc.EndOperation();
    EXPECT_EQ(heard.Count(NOTIFY_OPERATION_ENDED), 0);
    doc.EndOperation();

    EXPECT_EQ(heard.codes, (std::vector<std::int32_t>{NOTIFY_OPERATION_BEGUN, NOTIFY_OPERATION_ENDED}));
    // The end repeats the outer code: 200 at the begin and 200 at the end, although 209 was the
    // last operation opened.
    EXPECT_EQ(heard.values, (std::vector<std::int32_t>{200, 200}));

    // The answer has to be queued before the call that raises the box. An End without a Begin
    // tells the user, leaves the depth at 0 instead of going to -1, and broadcasts nothing.
    scriptedPrompter().expect(ui::IDOK, "EndOperation called without Begin");
    doc.EndOperation();
    EXPECT_EQ(heard.codes.size(), 2u);
    EXPECT_EQ(doc.GetOperationDepth(), 0);
    doc.RemoveHandler(&heard);
}

TEST_F(CoreDoc, ChangedFeaturesAreRecordedOncePerOperationAndOnlyFeatures) {
    clsFeature* f = Held();
    clsDrawnObject plain;

    // Outside an operation there is no list to record into, so the call raises a box and the list
    // stays empty.
    scriptedPrompter().expect(ui::IDOK, "AddToChangedFeatures called outside operation");
    doc.AddToChangedFeatures(f);
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 0);

    doc.BeginOperation(15);
    // A null argument asks whether anything at all has changed in the open operation.
    EXPECT_FALSE(doc.IsChangedInOperation(nullptr));
    doc.AddToChangedFeatures(&plain);
    EXPECT_FALSE(doc.IsChangedInOperation(nullptr)) << "not a feature";
    doc.AddToChangedFeatures(f);
    // The second add of the same feature is dropped, which is why the count below is 1 and not 2.
    doc.AddToChangedFeatures(f);
    EXPECT_TRUE(doc.IsChangedInOperation(nullptr));
    EXPECT_TRUE(doc.IsChangedInOperation(f));
    EXPECT_FALSE(doc.IsChangedInOperation(&plain));
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 1);

    // The listeners of the end read the list, and it stays readable (copies) until the next
    // outermost begin.
    struct EndReader {
        clsCoreDoc* doc;
        // With -1 as the start, a listener that was never called differs from one that saw an
        // empty list.
        std::int32_t seen = -1;
        static void Callback(std::int32_t code, void*, void*, void* context, bool*) {
            auto* self = static_cast<EndReader*>(context);
            // The count is taken inside the notification, so it shows what a listener can read
            // while the operation is ending.
            if (code == NOTIFY_OPERATION_ENDED) self->seen = self->doc->GetChangedFeatures().GetCount();
        }
    } reader{&doc};
    doc.AddHandler(&reader, &EndReader::Callback);
    doc.EndOperation();
    doc.RemoveHandler(&reader);
    EXPECT_EQ(reader.seen, 1);
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 1);
    // The answer depends on an open operation, not on the list alone: the list still holds one
    // entry here.
    EXPECT_FALSE(doc.IsChangedInOperation(f)) << "no operation open";
    doc.BeginOperation(16);
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 0);
    doc.EndOperation();
}

TEST_F(CoreDoc, FeaturesTakeTheNextIdOfTheirAreaAndTheWorldOwnsThem) {
    bool gone[3] = {false, false, false};
    auto* a = new Tracked(0, &gone[0]);
    auto* b = new Tracked(UNASSIGNED_LONG, &gone[1]);
    // The three IDs cover the three cases: 0 and UNASSIGNED_LONG both ask for a new ID, while 5 is
    // a wish of the caller.
    auto* c = new Tracked(5, &gone[2]);
    {
        clsCoreDoc owner;
        memworld::MemoryWorld ownerWorld{owner, AREA};
        ASSERT_EQ(AddToDoc(owner, ownerWorld, a), DOC_DONE);
        // The order of the adds matters. The first feature gets 1, then the given 5 lifts the
        // counter past itself, so the unassigned one added last gets 6 and not 2.
        ASSERT_EQ(AddToDoc(owner, ownerWorld, c), DOC_DONE);
        ASSERT_EQ(AddToDoc(owner, ownerWorld, b), DOC_DONE);
        EXPECT_EQ(a->GetAreaID(), AREA);
        EXPECT_EQ(a->GetID(), 1) << "the area's counter starts at 1";
        EXPECT_EQ(c->GetID(), 5) << "a given ID is kept";
        EXPECT_EQ(b->GetID(), 6) << "the counter moved past the given ID";
        EXPECT_EQ(a->GetRefCount(), 1) << "the world holds one reference";
        EXPECT_EQ(owner.TryFindFeature(5, AREA, nullptr), c);
        // A feature's key is its ID together with its area, so ID 5 is not found under another
        // area.
        EXPECT_EQ(owner.TryFindFeature(5, SYSTEM_AREA_ID, nullptr), nullptr);
        EXPECT_EQ(owner.AddFeature(a, nullptr), DOC_FAILED) << "held already";
        EXPECT_EQ(owner.GetFeatureCount(), 3);
    }
    // Leaving the block destroys the world and then the document. The world held the only
    // reference to each feature, so all three destructors must have run.
    EXPECT_TRUE(gone[0] && gone[1] && gone[2]);
}

TEST_F(CoreDoc, AnAreaWithAPoolHandsOutItsLowestFreeId) {
    constexpr std::int32_t POOLED = 9;
    // The second argument gives the area a pool of IDs. Without one, a counter hands out IDs and
    // moves past any given one.
    ASSERT_NE(world.MakeArea(POOLED, true), nullptr);
    struct Case {
        const char* what;
        std::int32_t id;  // given
        std::int32_t got;
    };
    // The rows build on each other, as all features stay in the same document. After 1 and 4 are
    // taken, the gaps 2 and 3 are filled first, and only then does 5 follow.
    const Case cases[] = {
        {"ID 0", 0, 1},
        {"a free ID is kept", 4, 4},
        {"unassigned", UNASSIGNED_LONG, 2},
        {"a taken ID is replaced", 4, 3},
        {"the lowest free above the taken ones", 0, 5},
    };
    for (const Case& c : cases) {
        auto* f = new clsFeature(c.id, 3, Tracked::Points().data(), false);
        // The area has to be set before the add, because the ID is drawn from the feature's own
        // area.
        f->SetAreaID(POOLED);
        ASSERT_EQ(doc.AddFeature(f, nullptr), DOC_DONE) << c.what;
        EXPECT_EQ(f->GetID(), c.got) << c.what;
        EXPECT_EQ(doc.TryFindFeature(c.got, POOLED, nullptr), f) << c.what;
    }
    EXPECT_EQ(doc.GetFeatureCount(), 5);
}

TEST_F(CoreDoc, AddFeatureRefusals) {
    struct Case {
        const char* what;
        std::int32_t area;  // the feature's own
        std::int32_t id;
        std::int32_t result;
    };
    // This holds the key that one of the rows below tries to use a second time.
    clsFeature* taken = Held(4);
    ASSERT_EQ(taken->GetID(), 4);
    // DOC_REFUSED stands for an area that cannot take the feature, DOC_FAILED for a key in use.
    // The default area has no pool, so the taken ID 4 is not replaced by a free one as it would be
    // there.
    const Case cases[] = {
        {"unknown area", 99, 0, DOC_REFUSED},
        {"no area: the document has no default one", UNASSIGNED_LONG, 0, DOC_REFUSED},
        {"key taken: the world refuses it", AREA, 4, DOC_FAILED},
        {"system area", SYSTEM_AREA_ID, 0, DOC_DONE},
        // The writeable region guards assignments and edits, not the add itself.
        {"read-only area", READ_ONLY_AREA, 0, DOC_DONE},
    };
    for (const Case& c : cases) {
        // The pointer owns the feature until the document has taken it. After DOC_DONE it is
        // released, since the world would otherwise share the object with a second owner; in the
        // other cases it is deleted at the end of the pass.
        auto f = std::make_unique<clsFeature>(c.id);
        f->SetAreaID(c.area);
        EXPECT_EQ(doc.AddFeature(f.get(), nullptr), c.result) << c.what;
        if (c.result == DOC_DONE)
            f.release();
        else
            EXPECT_FALSE(doc.HoldsFeature(f.get())) << c.what;
    }
    EXPECT_EQ(doc.TryFindFeature(4, AREA, nullptr), taken) << "the holder of the taken key stays";
    EXPECT_EQ(doc.AddFeature(nullptr, nullptr), DOC_FAILED);
}

TEST_F(CoreDoc, AssignFeatureUndoableKeepsOneTransactionUnderItsLabel) {
    auto* f = new clsFeature(0, 3, Tracked::Points().data(), false);
    // The feature comes without an area, and the last argument 0 leaves the protection check on.
    // The call opens and closes its own transaction, so exactly one step is on the stack
    // afterwards.
    EXPECT_EQ(doc.AssignFeatureUndoable(f, nullptr, UNDO_CREATE_FEATURE, 0), DOC_DONE);
    EXPECT_TRUE(doc.HoldsFeature(f));
    EXPECT_EQ(f->GetAreaID(), AREA) << "the host's placement names the area";
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 1);
    EXPECT_EQ(doc.GetUndoManager().GetCurrentCode(), UNDO_CREATE_FEATURE);
    EXPECT_FALSE(doc.GetUndoManager().IsTransactionOpen());

    // With no host answer the document puts a new feature in the base area.
    world.SetDefaultArea(UNASSIGNED_LONG);
    auto* g = new clsFeature();
    // Passing a feature that lies in AREA does not pull the new one there; it still goes to the
    // base area.
    EXPECT_EQ(doc.AssignFeatureUndoable(g, f, UNDO_CREATE_TEXT, 0), DOC_DONE);
    EXPECT_EQ(g->GetAreaID(), SYSTEM_AREA_ID);
    EXPECT_EQ(doc.GetUndoManager().GetCurrentCode(), UNDO_CREATE_TEXT);
}

TEST_F(CoreDoc, ARefusedAssignmentIsAbortedAndTheFeatureWaitsUnassigned) {
    // The flags are declared outside the block, because the features write to them while the
    // document is destroyed.
    bool gone[2] = {false, false};
    {
        clsCoreDoc owner;
        memworld::MemoryWorld ownerWorld{owner};
        ownerWorld.MakeArea(READ_ONLY_AREA);
        // A polyline is needed here: a plain feature without a rectangle would skip the region
        // test and be accepted.
        auto* f = new TrackedPolyline(0, &gone[0]);
        f->SetAreaID(READ_ONLY_AREA);
        owner.BeginOperation(15);
        // The refusal aborts the transaction, takes the area off the feature and puts it in the
        // pending list. The caller must not delete it afterwards.
        EXPECT_EQ(owner.AssignFeatureUndoable(f, nullptr, UNDO_CREATE_FEATURE, 0), DOC_REFUSED);
        EXPECT_TRUE(owner.IsChangedInOperation(f)) << "the operation around the change sees it";
        owner.EndOperation();
        EXPECT_EQ(owner.GetUndoManager().GetCount(), 0) << "aborted";
        EXPECT_FALSE(owner.GetUndoManager().IsTransactionOpen());
        EXPECT_EQ(f->GetAreaID(), UNASSIGNED_LONG);
        EXPECT_FALSE(owner.HoldsFeature(f));
        EXPECT_TRUE(owner.IsPending(f));
        // Adding a pending object again succeeds without a second entry, so the document frees it
        // once.
        EXPECT_TRUE(owner.AddPending(f)) << "already there";
        EXPECT_EQ(owner.GetPendingCount(), 1);

        // A new feature the writeable region does not reach is refused, unless protection
        // is skipped.
        const clsDPoint far = P(500, 500);
        // The writeable region is now a small rectangle at P(500, 500), while the shape runs from
        // P(0, 0) to P(10, 10), so the two do not touch.
        memworld::SetRectangleRegion(ownerWorld.Dataset(0).WriteableRegion(), Rectangle(far.x, far.y, 1, 1));
        auto* outside = new TrackedPolyline(UNASSIGNED_LONG, &gone[1]);
        EXPECT_EQ(owner.AssignFeatureUndoable(outside, nullptr, UNDO_CREATE_FEATURE, 0), DOC_REFUSED);
        EXPECT_TRUE(owner.IsPending(outside));
        auto* g = NewLine(Tracked::Points());
        // The same points as the refused polyline: only the last argument, now 1, makes the
        // difference, because it skips the protection.
        EXPECT_EQ(owner.AssignFeatureUndoable(g, nullptr, UNDO_CREATE_FEATURE, 1), DOC_DONE);
        EXPECT_EQ(g->GetAreaID(), memworld::MemoryWorld::DEFAULT_AREA);
        EXPECT_EQ(owner.GetUndoManager().GetCount(), 1);
    }
    EXPECT_TRUE(gone[0] && gone[1]) << "pending objects belong to the document";
}

TEST_F(CoreDoc, AnotherAssignmentErrorUndoesTheClosedTransaction) {
    clsFeature* held = Held(4);
    // An older transaction is put on the stack so that taking back too much would show. The failed
    // assignment may remove only its own step.
    doc.GetUndoManager().AddAsTransaction(UNDO_FEATURE_CHANGE, new clsFeatureChangeUndo(&doc, held, 1));
    const std::int32_t before = doc.GetUndoManager().GetCount();
    // This feature lives on the stack, so it must never become pending: the document would then
    // own and free it. A failed assignment, unlike a refused one, leaves it with the caller.
    clsFeature clash(4);
    clash.SetAreaID(AREA);
    EXPECT_EQ(doc.AssignFeatureUndoable(&clash, nullptr, UNDO_CREATE_FEATURE, 0), DOC_FAILED);
    EXPECT_EQ(doc.GetUndoManager().GetCount(), before) << "only the assignment's own step went";
    EXPECT_EQ(doc.GetUndoManager().GetCurrentCode(), UNDO_FEATURE_CHANGE);
    EXPECT_FALSE(doc.IsPending(&clash));
    EXPECT_EQ(clash.GetID(), 4) << "the caller keeps the feature as it was";
    EXPECT_EQ(doc.TryFindFeature(4, AREA, nullptr), held);
}

TEST_F(CoreDoc, AFailingNestedAssignmentKeepsTheCallersRecords) {
    clsFeature* moved = Held();
    clsDPoint old;
    moved->GetPoint(1, &old);
    clsUndoManager& undo = doc.GetUndoManager();
    // The caller's transaction stays open across the three assignments below, so each of them
    // joins it instead of starting its own.
    undo.Begin(UNDO_FEATURE_CHANGE);
    // The old point is read and recorded before SetPoint changes it; the record would otherwise
    // bring back the new place.
    undo.Add(new clsPointUndo(&doc, moved, old, 1));
    moved->SetPoint(1, P(40, 40));
    auto* placed = new clsFeature();
    ASSERT_EQ(doc.AssignFeatureUndoable(placed, moved, UNDO_CREATE_FEATURE, 0), DOC_DONE);
    ASSERT_EQ(placed->GetAreaID(), AREA);
    // The ID is kept aside because the undo below removes the feature, and its pointer should not
    // be read after that.
    const std::int32_t placedID = placed->GetID();
    // Refused (a read-only area) and failed (a key taken): neither takes the caller's work.
    clsPolyline* refused = NewReadOnlyLine();
    // The refusal drops what this assignment added but must not abort the open transaction, which
    // already holds the move and the placed feature.
    EXPECT_EQ(doc.AssignFeatureUndoable(refused, nullptr, UNDO_CREATE_FEATURE, 0), DOC_REFUSED);
    clsFeature clash(placed->GetID());
    clash.SetAreaID(AREA);
    EXPECT_EQ(doc.AssignFeatureUndoable(&clash, nullptr, UNDO_CREATE_FEATURE, 0), DOC_FAILED);
    EXPECT_TRUE(undo.IsTransactionOpen());
    undo.End();
    ASSERT_EQ(undo.GetCount(), 1);
    EXPECT_EQ(undo.GetCurrentCode(), UNDO_FEATURE_CHANGE) << "joined, not aborted";
    // Four calls recorded something or tried to. The move and the successful assignment remain,
    // the refused and the failed one leave no record, so the count is 2.
    EXPECT_EQ(undo.GetNewest()->GetCount(), 2) << "the move and the placed feature";
    EXPECT_TRUE(doc.HoldsFeature(placed));

    ASSERT_EQ(undo.Undo(), 0);  // one undo takes back everything the caller did
    EXPECT_EQ(doc.TryFindFeature(placedID, AREA, nullptr), nullptr) << "the placed feature went";
    clsDPoint now;
    moved->GetPoint(1, &now);
    EXPECT_EQ(now, old);
    // The pending list is not part of the transaction, so the undo leaves the refused line where
    // it was.
    EXPECT_TRUE(doc.IsPending(refused));
}

TEST_F(CoreDoc, ReassignMovesACopyToTheAreaThatTakesItAndTheOriginalLeaves) {
    // This feature gets ID 1 in AREA, and the next one gets ID 1 in the base area. The equal IDs
    // make sure that a move cannot simply keep the old number.
    clsFeature* f = Held();
    clsFeature* base = new clsFeature(0, 3, Tracked::Points().data(), false);
    base->SetAreaID(SYSTEM_AREA_ID);
    ASSERT_EQ(doc.AddFeature(base, nullptr), DOC_DONE);
    ASSERT_EQ(base->GetID(), 1);
    const std::int32_t id = f->GetID();

    // Where the host keeps it in its area nothing moves.
    EXPECT_EQ(doc.ReassignFeature(f, 0), DOC_DONE);
    // The document still finds the same object under the same key, and no undo step is written for
    // a move that did not happen.
    EXPECT_EQ(doc.TryFindFeature(id, AREA, nullptr), f);
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 0);

    // Without a host answer the base area takes it: a copy under the area's next ID.
    world.SetDefaultArea(UNASSIGNED_LONG);
    doc.BeginOperation(15);
    // The base area already uses ID 1, so the copy is stored under 2. The original leaves the
    // document but stays alive in the undo record, which is why its pointer can still be compared
    // below.
    EXPECT_EQ(doc.ReassignFeature(f, 0), DOC_DONE);
    doc.EndOperation();
    EXPECT_FALSE(doc.HoldsFeature(f)) << "the original left; its undo record keeps it";
    EXPECT_EQ(doc.TryFindFeature(id, AREA, nullptr), nullptr);
    clsDrawnObject* copy = doc.TryFindFeature(2, SYSTEM_AREA_ID, nullptr);
    ASSERT_NE(copy, nullptr) << "the taken ID 1 is not handed out again";
    EXPECT_NE(copy, f);
    EXPECT_EQ(doc.TryFindFeature(1, SYSTEM_AREA_ID, nullptr), base);
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 1);
    EXPECT_EQ(doc.GetUndoManager().GetCurrentCode(), UNDO_REASSIGN_AREA);
    // The undo swaps the two again: the copy goes, and the original comes back as the same object
    // under its old key.
    ASSERT_EQ(doc.GetUndoManager().Undo(), 0);
    EXPECT_EQ(doc.TryFindFeature(id, AREA, nullptr), f) << "undo puts the original back";
    EXPECT_EQ(doc.TryFindFeature(2, SYSTEM_AREA_ID, nullptr), nullptr);

    // No area takes it: told, refused, nothing moves.
    struct Refuser {
        std::int32_t noArea = 0;
        static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
            // Emptying the list in the notice leaves no candidate, not even the base area. That
            // differs from a host that gives no answer, where the base area takes the feature.
            if (code == NOTIFY_ASSIGN_FEATURE) static_cast<clsAssignmentNotice*>(parameter)->areas->RemoveAll();
            if (code == NOTIFY_NO_AREA) ++static_cast<Refuser*>(context)->noArea;
        }
    } refuser;
    doc.AddHandler(&refuser, &Refuser::Hear);
    EXPECT_EQ(doc.ReassignFeature(f, 0), DOC_REFUSED);
    doc.RemoveHandler(&refuser);
    // The listener is told once that no area was found, and the feature keeps its place and its
    // key.
    EXPECT_EQ(refuser.noArea, 1);
    EXPECT_EQ(doc.TryFindFeature(id, AREA, nullptr), f);
}

TEST_F(CoreDoc, ReassignInAReadOnlyAreaIsRefusedUnlessProtectionIsSkipped) {
    clsPolyline* line = NewReadOnlyLine();
    ASSERT_EQ(doc.AddFeature(line, nullptr), DOC_DONE);
    // A feature that would stay in its own area is still tested against the protection, so the
    // read-only area refuses even a move to itself.
    EXPECT_EQ(doc.ReassignFeature(line, 0), DOC_REFUSED);
    // With the protection skipped the call succeeds, but the line stays in its area, so no undo
    // step follows.
    EXPECT_EQ(doc.ReassignFeature(line, 1), DOC_DONE) << "protection skipped";
    EXPECT_EQ(doc.TryFindFeature(line->GetID(), READ_ONLY_AREA, nullptr), line);
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 0);
    EXPECT_EQ(doc.ReassignFeature(nullptr, 0), DOC_FAILED);
}

TEST_F(CoreDoc, ReassigningAFeatureTheWorldDoesNotHoldChangesNothing) {
    // A feature on the stack that was never added. The call has to notice this before it makes a
    // copy, or the world would gain a feature without losing one.
    clsFeature loose;
    const std::int32_t count = doc.GetFeatureCount();
    EXPECT_EQ(doc.ReassignFeature(&loose, 0), DOC_FAILED);
    EXPECT_EQ(doc.GetFeatureCount(), count) << "no copy of it is stored";
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 0);
}

TEST_F(CoreDoc, CommitIsOneReassignStepOrNoneWhenRefused) {
    clsFeature* f = Held();
    doc.BeginOperation(15);
    // The commit succeeds without a step on the stack, yet it records the feature as changed in
    // the open operation.
    EXPECT_EQ(doc.CommitFeatureChange(f, 0), DOC_DONE);
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 0) << "it stays in its area: nothing to undo";
    EXPECT_TRUE(doc.IsChangedInOperation(f)) << "a committed feature counts as changed";
    doc.EndOperation();

    // A commit that moves it is one step.
    world.SetDefaultArea(UNASSIGNED_LONG);
    // Now the feature moves to the base area. The step carries the code of the commit,
    // UNDO_REASSIGN_FEATURE, where a direct ReassignFeature leaves UNDO_REASSIGN_AREA.
    EXPECT_EQ(doc.CommitFeatureChange(f, 0), DOC_DONE);
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 1);
    EXPECT_EQ(doc.GetUndoManager().GetCurrentCode(), UNDO_REASSIGN_FEATURE);
    EXPECT_FALSE(doc.HoldsFeature(f));
    world.SetDefaultArea(AREA);

    clsPolyline* line = NewReadOnlyLine();
    ASSERT_EQ(doc.AddFeature(line, nullptr), DOC_DONE);
    EXPECT_EQ(doc.CommitFeatureChange(line, 0), DOC_REFUSED);
    // The one step is that of the earlier commit. The refused one added nothing and left no
    // transaction open.
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 1);
    EXPECT_FALSE(doc.GetUndoManager().IsTransactionOpen());
}

TEST_F(CoreDoc, ModifyChecksFollowTheLockAndTheArea) {
    clsFeature* f = Held();
    auto* annotation = new clsFeature(0, 3, Tracked::Points().data(), false);
    annotation->SetAreaID(SYSTEM_AREA_ID);
    ASSERT_EQ(doc.AddFeature(annotation, nullptr), DOC_DONE);
    // With this empty rectangle a plain feature meets no region test, so the first checks depend
    // on the lock alone.
    const Rectangle none;

    EXPECT_EQ(doc.CanModifyFeature(f, 0), 1);
    EXPECT_EQ(doc.CheckEditRegion(f, none, 0, 0), DOC_DONE);
    EXPECT_TRUE(doc.CheckFeatureEditable(f, none, false));
    EXPECT_TRUE(doc.CheckFeatureEditable(annotation, none, false));

    // A locked own property of the lock set.
    const std::int32_t sets[] = {LOCK_PROPERTY_SET};
    clsProperty locked;
    locked.SetLocked(true);
    // The lock counts in the writable area and in the base area alike, so both features go through
    // the same steps.
    for (clsFeature* x : {f, annotation}) {
        x->GetPropertyRef()->SetSize(1, sets);
        x->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &locked);
        EXPECT_EQ(doc.CanModifyFeature(x, 0), 0);
        EXPECT_FALSE(doc.CheckFeatureEditable(x, none, false));
    }
    EXPECT_EQ(doc.CheckEditRegion(f, none, 0, 0), DOC_DONE) << "without the lock check";
    // The third argument turns the lock check on: the same locked feature passes with 0 and is
    // refused with 1.
    EXPECT_EQ(doc.CheckEditRegion(f, none, 1, 0), DOC_REFUSED);
    EXPECT_EQ(doc.CanModifyFeature(nullptr, 0), 0);

    // A read-only area refuses whatever the lock says; the vertex form decides alike. A
    // plain feature meets the region through a rectangle, a polyline by itself.
    std::unique_ptr<clsPolyline> readOnly(NewReadOnlyLine());
    // The lock check is off here, so the refusal comes from the read-only area alone. The line is
    // never added, which leaves its ownership with the unique_ptr.
    EXPECT_EQ(doc.CheckEditRegion(readOnly.get(), none, 0, 0), DOC_REFUSED);
    clsFeature plain(0, 3, Tracked::Points().data(), false);
    plain.SetAreaID(READ_ONLY_AREA);
    Rectangle bounds;
    plain.GetBounds(&bounds);
    // The same kind of feature that passes without a rectangle is refused once its bounds are
    // given, because these are tested against the region.
    EXPECT_EQ(doc.CheckEditRegion(&plain, bounds, 0, 0), DOC_REFUSED);
    HeardCodes heard;
    doc.AddHandler(&heard, &HeardCodes::Callback);
    EXPECT_FALSE(doc.CheckFeatureEditable(readOnly.get(), none, false));
    doc.RemoveHandler(&heard);
    EXPECT_EQ(heard.Count(NOTIFY_OUTSIDE_WRITEABLE), 1);
    EXPECT_FALSE(doc.CheckVertexMoveAllowed(readOnly.get(), 0, P(0, 0), P(1, 1), false));
    // The vertex form needs no rectangle from the caller: it refuses even the plain feature in the
    // read-only area.
    EXPECT_FALSE(doc.CheckVertexMoveAllowed(&plain, 0, P(0, 0), P(1, 1), false));
    clsFeature writable(0, 3, Tracked::Points().data(), true);
    writable.SetAreaID(AREA);
    // The first and last vertex are tried as well as the middle one, so that the ends of the point
    // list are covered.
    for (std::int32_t vertex : {0, 1, 2})
        EXPECT_TRUE(doc.CheckVertexMoveAllowed(&writable, vertex, P(0, 0), P(1, 1), false)) << vertex;
}

TEST_F(FeatureUndo, ARefusedEditWithCancelPutsTheCopyBack) {
    clsFeature* f = Held();
    const std::int32_t sets[] = {LOCK_PROPERTY_SET};
    clsProperty locked;
    locked.SetLocked(true);
    f->GetPropertyRef()->SetSize(1, sets);
    f->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &locked);
    // The record copies the feature while point 1 is still P(10, 0). Taken after the SetPoint
    // below, it would restore the edited place.
    doc.GetUndoManager().AddAsTransaction(UNDO_FEATURE_CHANGE, new clsFeatureChangeUndo(&doc, f, 1));
    f->SetPoint(1, P(50, 50));

    HeardCodes heard;
    doc.AddHandler(&heard, &HeardCodes::Callback);
    // The last argument asks for the edit to be cancelled on refusal, so the newest transaction is
    // undone and the stack goes from 1 to 0.
    EXPECT_FALSE(doc.CheckFeatureEditable(f, Rectangle(), true));
    doc.RemoveHandler(&heard);
    EXPECT_EQ(heard.Count(NOTIFY_LOCKED_REFUSED), 1) << "the lock refused it, told once";
    EXPECT_EQ(heard.Count(NOTIFY_OUTSIDE_WRITEABLE), 0);
    EXPECT_EQ(doc.GetUndoManager().GetCount(), 0);
    clsDPoint p;
    ASSERT_EQ(f->GetPoint(1, &p), 0);
    EXPECT_EQ(p.x, P(10, 0).x);
    EXPECT_EQ(p.y, P(10, 0).y);
    EXPECT_EQ(doc.TryFindFeature(f->GetID(), AREA, nullptr), f) << "the live object keeps its identity";
}

TEST_F(FeatureUndo, ChangeRecordRestoresTheLiveFeatureAndAnnouncesIt) {
    clsFeature* f = Held();
    // With flag 1 the record makes its own copy of the feature, so later edits of the live object
    // do not reach it.
    auto* record = new clsFeatureChangeUndo(&doc, f, 1);
    ASSERT_NE(record->GetCopy(), nullptr);
    EXPECT_NE(record->GetCopy(), f);
    doc.GetUndoManager().AddAsTransaction(UNDO_FEATURE_CHANGE, record);

    // Two kinds of change are made, a fourth point and the closed state, so the undo has to
    // restore the whole feature and not just its points.
    f->AddPoint(P(0, 10));
    f->SetClosed(true);
    HeardCodes fromFeature, fromDoc;
    // The handlers are added after the edits, so the counts below cover only what the undo itself
    // sends.
    f->AddHandler(&fromFeature, &HeardCodes::Callback);
    doc.AddHandler(&fromDoc, &HeardCodes::Callback);

    EXPECT_EQ(doc.GetUndoManager().Undo(), 0);
    EXPECT_EQ(f->GetCount(), 3);
    EXPECT_FALSE(f->IsClosed());
    EXPECT_EQ(fromFeature.Count(NOTIFY_COMMITTED), 1);
    EXPECT_EQ(fromDoc.Count(NOTIFY_REDRAW), 1);
    f->RemoveHandler(&fromFeature);
    doc.RemoveHandler(&fromDoc);
}

TEST_F(FeatureUndo, ChangeRecordOfAVanishedFeatureDoesNothing) {
    clsFeature* f = Held();
    // Flag 0: the record takes over the copy it is given.
    auto* copy = static_cast<clsFeature*>(f->Clone(nullptr));
    ASSERT_NE(copy, nullptr);
    // The record finds its feature by the key in its copy. With 42 there is no match, so Undo
    // returns -1 and leaves the live feature with its three points.
    copy->SetID(42);  // a key the document does not hold
    clsFeatureChangeUndo record(&doc, copy, 0);
    EXPECT_EQ(record.GetCopy(), copy);
    EXPECT_EQ(record.Undo(), -1);
    EXPECT_EQ(f->GetCount(), 3);

    // A record made from no feature at all can still be undone without effect; it returns -1 as
    // well.
    clsFeatureChangeUndo none(&doc, nullptr, 1);
    EXPECT_EQ(none.Undo(), -1);
}

TEST_F(FeatureUndo, PointRecordPutsBackAVertexOrTheWholePosition) {
    clsFeature* f = Held();
    const std::uint32_t stamp = 12345;
    // The stamp is set before the records are made, and the vertex undo must leave the feature
    // with the value 12345.
    f->SetTimestamp(clsTimestamp(stamp));
    clsPointUndo vertex(&doc, f, P(10, 0), 1);
    // UNDO_WHOLE_OBJECT takes the place of a vertex index. The stored point is then the position
    // the whole feature goes back to.
    clsPointUndo whole(&doc, f, P(0, 0), UNDO_WHOLE_OBJECT);

    f->SetPoint(1, P(30, 30));
    HeardCodes heard;
    f->AddHandler(&heard, &HeardCodes::Callback);
    EXPECT_EQ(vertex.Undo(), 0);
    clsDPoint p;
    f->GetPoint(1, &p);
    EXPECT_EQ(p.x, P(10, 0).x);
    EXPECT_EQ(p.y, P(10, 0).y);
    EXPECT_EQ(f->GetTimestamp().GetValue(), stamp);
    EXPECT_EQ(heard.Count(NOTIFY_COMMITTED), 1);

    f->MoveTo(P(100, 100));
    // The feature stands at P(100, 100) and is moved back to P(0, 0), which brings point 2 back to
    // P(10, 10) along with the rest.
    EXPECT_EQ(whole.Undo(), 0);
    f->GetPosition(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    f->GetPoint(2, &p);
    EXPECT_EQ(p.x, P(10, 10).x) << "the shape moved as a whole";
    f->RemoveHandler(&heard);

    // The object itself exists, yet the undo fails, because the record looks the feature up in the
    // document by its key.
    clsFeature loose(77);  // a key the document does not hold
    loose.SetAreaID(AREA);
    clsPointUndo missing(&doc, &loose, P(0, 0), 0);
    EXPECT_EQ(missing.Undo(), -1);
}

TEST(CurrentDoc, HelpersReachTheCurrentDocumentUntilItGoes) {
    clsCoreApp* app = GetCoreApp();
    ASSERT_NE(app, nullptr);
    auto doc = std::make_unique<clsCoreDoc>();
    auto world = std::make_unique<memworld::MemoryWorld>(*doc, AREA);
    EXPECT_EQ(app->SetDoc(doc.get()), nullptr);
    EXPECT_EQ(GetCurrentDoc(), doc.get());

    auto* f = new clsFeature();
    f->SetAreaID(AREA);
    EXPECT_EQ(AddFeatureToCurrentDoc(f, 0), 0);
    EXPECT_EQ(TryFindFeatureInCurrentDoc(f->GetID(), AREA, nullptr), f);
    EXPECT_EQ(TryFindFeatureInCurrentDoc(f->GetID(), AREA), f);
    EXPECT_EQ(TryFindFeatureInCurrentDoc(f->GetID() + 1, AREA), nullptr);
    // This helper takes the area before the ID, while the others here take the ID first. Both are
    // plain integers, so swapped arguments compile and simply find nothing, as the next check
    // shows.
    EXPECT_EQ(FindFeatureInCurrentDoc(AREA, f->GetID()), f);  // area first
    EXPECT_EQ(FindFeatureInCurrentDoc(f->GetID(), AREA), nullptr);
    EXPECT_EQ(FindFeatureQuietInCurrentDoc(f->GetID(), AREA), f);
    EXPECT_EQ(FindFeatureQuietInCurrentDoc(f->GetID() + 1, AREA), nullptr);

    auto* refused = new clsFeature();
    // The document has no area 99, so the add returns -1 and the test still owns the feature until
    // it is made pending.
    refused->SetAreaID(99);
    EXPECT_EQ(AddFeatureToCurrentDoc(refused, 0), -1);
    AddPendingToCurrentDoc(refused);  // the document owns it from here
    AddPendingToCurrentDoc(refused);
    EXPECT_EQ(doc->GetPendingCount(), 1);

    // The world goes first because it was built on a reference to the document.
    world.reset();
    // Destroying the document also clears the current one, so GetCurrentDoc does not return a
    // dangling pointer.
    doc.reset();
    EXPECT_EQ(GetCurrentDoc(), nullptr) << "a destroyed document is not current";
}

TEST(CurrentDoc, ADocumentThatGoesFreesTheAttributeMaps) {
    auto doc = std::make_unique<clsCoreDoc>();
    LoadPropertyMap(nullptr, nullptr);  // no settings file: an empty set, loaded all the same
    ASSERT_NE(GetAttributeMapSet(), nullptr);
    // SetDoc is not called in this test, so it is the destruction itself that frees the map set,
    // whether or not the document is current.
    doc.reset();
    EXPECT_EQ(GetAttributeMapSet(), nullptr) << "the next import loads the maps again";
}

TEST(CurrentDoc, AChangeTheDocumentRefusesStillClosesItsOperation) {
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc};
    world.MakeArea(READ_ONLY_AREA);
    // BeginChange and EndChange get no document from the caller, so they can reach this one only
    // while it is current.
    GetCoreApp()->SetDoc(&doc);
    // A new object (unassigned ID) is refused its area; a stored one is refused its edit.
    for (const bool stored : {false, true}) {
        HeardCodes heard;
        doc.AddHandler(&heard, &HeardCodes::Callback);
        // The line is not added to the document. Only its ID, 3 or unassigned, decides whether it
        // counts as stored or as new.
        clsDrawnObject* slot = NewReadOnlyLine(stored ? 3 : UNASSIGNED_LONG);
        ASSERT_EQ(clsDrawnObject::BeginChange(&slot, nullptr, true), 0);
        EXPECT_EQ(doc.GetOperationDepth(), 1);
        // EndChange returns 0 although the document refused the change. The operation opened by
        // BeginChange must be closed all the same, or the depth would stay at 1 and later ends
        // would not be broadcast.
        EXPECT_EQ(clsDrawnObject::EndChange(&slot, nullptr, nullptr), 0);
        EXPECT_EQ(doc.GetOperationDepth(), 0) << stored;
        EXPECT_EQ(heard.Count(NOTIFY_OPERATION_ENDED), 1) << stored;
        EXPECT_EQ(doc.IsPending(slot), !stored);
        // The listener lives for one pass of the loop, so it has to be removed before it goes out
        // of scope.
        doc.RemoveHandler(&heard);
        // The new object became pending and belongs to the document. The stored one did not, so
        // the test has to free it.
        if (stored) delete slot;
    }
    // The document is a local variable, so the application must not keep pointing to it for later
    // tests.
    GetCoreApp()->SetDoc(nullptr);
}

TEST(CoreDocPropertySets, SequencesAndTheRefreshNotice) {
    clsCoreDoc doc;
    EXPECT_EQ(doc.GetCurrentSequence(2), UNKNOWN_SEQUENCE);
    // The value 71 is cut to its low six bits: 71 - 64 = 7. Each property set has its own
    // sequence, so set 3 stays unknown.
    doc.SetCurrentSequence(2, 64 + 7);  // six bits are kept
    EXPECT_EQ(doc.GetCurrentSequence(2), 7);
    EXPECT_EQ(doc.GetCurrentSequence(3), UNKNOWN_SEQUENCE);

    struct HeardCodes {
        int notices = 0;
        clsPropertyRefresh last{};
        static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
            // The parameter is a clsPropertyRefresh only under this code, so the test on the code
            // has to come before the cast.
            if (code != NOTIFY_REFRESH_PROPERTIES) return;
            ++static_cast<HeardCodes*>(context)->notices;
            // The notice is copied, so it can be examined after RefreshProperties has returned.
            static_cast<HeardCodes*>(context)->last = *static_cast<clsPropertyRefresh*>(parameter);
        }
    } heard;
    doc.AddHandler(&heard, &HeardCodes::Hear);
    clsFeatureList list;
    doc.RegisterPropertySet(2);
    clsCoreView* view = doc.GetCurrentView();
    // The notice names a view, so one is tied to property set 2 before the refresh. With one view
    // a refresh sends one notice.
    doc.AddPropertySetView(2, view);
    doc.SetCurrentSequence(2, 7);
    doc.RefreshProperties(2, &list);  // empty: nothing is sent
    doc.RefreshProperties(2, nullptr);
    EXPECT_EQ(heard.notices, 0);
    clsFeature feature(1);
    list.Add(&feature);
    doc.RefreshProperties(2, &list);
    EXPECT_EQ(heard.notices, 1);
    EXPECT_EQ(heard.last.view, view);
    EXPECT_EQ(heard.last.list, &list);
    EXPECT_EQ(heard.last.propertySet, 2);
    EXPECT_EQ(heard.last.sequence, 7);
    // The feature is declared after the list and is therefore destroyed before it. Emptying the
    // list first keeps it from holding a pointer to a feature that is gone.
    list.RemoveAll();
    doc.RemoveHandler(&heard);
}

TEST(CoreDocImportOptions, InOrderAndTheHelmertTextAppliesToOneImport) {
    clsCoreDoc doc;
    doc.SetImportUnits(0.5);
    doc.SetUseTrueArcs(true);
    // This text is good for one import only; the second build below must no longer contain it.
    doc.SetHelmertText("SIMILARITYFIT.1,1,2,3,4");
    const auto names = [](const clsNamedValueArray& options) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < options.GetCount(); ++i)
            out.emplace_back(static_cast<const clsNamedValue*>(options.ElementPtr(i))->GetName());
        return out;
    };
    clsNamedValueArray first;
    doc.BuildImportOptions(&first);
    // The comparison covers the order as well as the names. The Helmert entry comes last and is
    // present only while a text is set.
    EXPECT_EQ(names(first), (std::vector<std::string>{"UNITS", "READZ", "UNITSPERMETRE", "EXPLODEDXFBLOCKS",
                                                      "INIFILEPATH", "USETRUEARCS", "HELMERTPARAMETERS"}));
    EXPECT_EQ(first.Find("UNITS", CV_DOUBLE)->Value.Double, 0.5);
    EXPECT_EQ(first.Find("UNITSPERMETRE", CV_DOUBLE)->Value.Double, 1000000.0);
    EXPECT_EQ(first.Find("READZ", CV_BYTE)->Value.Byte, 1);
    EXPECT_EQ(first.Find("USETRUEARCS", CV_BYTE)->Value.Byte, 1);
    EXPECT_EQ(first.Find("EXPLODEDXFBLOCKS", CV_BYTE)->Value.Byte, 0);
    EXPECT_STREQ(first.Find("HELMERTPARAMETERS", CV_ANY)->GetText(), "SIMILARITYFIT.1,1,2,3,4");
    clsNamedValueArray second;
    doc.BuildImportOptions(&second);
    // The first build used up the text, so the second has six options instead of seven, and the
    // document's own text is empty.
    EXPECT_EQ(second.GetCount(), 6);
    EXPECT_EQ(doc.GetHelmertText(), "");
}
