// The undo records of feature edits, on a document with real features: each record's undo
// brings back exactly the state from before its edit; the edge cases of missing features,
// timestamps and what the records release when they go.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/document/tests/notice_recorder.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// A polyline that tells when it is destroyed.
class TrackedLine : public clsPolyline {
public:
    TrackedLine(const std::vector<clsDPoint>& points, bool* gone)
        : clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), false), m_gone(gone) {}
    ~TrackedLine() override {
        if (m_gone) *m_gone = true;
    }

private:
    bool* m_gone;
};

// What undo must bring back of a feature.
struct State {
    std::int32_t classID;
    std::int32_t areaID;
    std::int32_t id;
    Bytes geometry;
    bool closed;
    std::uint32_t timestamp;
    bool operator==(const State&) const = default;
};

// Vertices are compared in their encoded form, as one byte string, so the geometry takes part in
// the defaulted comparison. Handlers, reference counts and display properties are not part of a
// state; tests that care about those check them separately.
State StateOf(const clsDrawnObject* f) {
    return {f->GetClassID(), f->GetAreaID(),  f->GetID(), BytesOf(Encode(PointsOf(*f))), f->IsClosed(),
            f->GetTimestamp().GetValue()};
}

using Key = std::pair<std::int32_t, std::int32_t>;

using Listener = noticetest::Recorder;

// Three features in area 2 with timestamps of their own: an open line, a closed square
// and a dimension between the line's first two vertices.
class UndoRecords : public DocumentTest {
protected:
    // Runs again for each case of the table test below, so nothing of an earlier round may stay
    // behind: without the clear, m_Keys would grow by three keys each time.
    void SetUp() override {
        DocumentTest::SetUp();
        m_Keys.clear();
        m_pLine = Held(NewLine(kFive));
        m_pSquare = Held(NewLine(kSquare, true));
        m_pDim = Held(new clsDimension(0, Ref(m_pLine, 0), Ref(m_pLine, 1)));
        std::uint32_t stamp = 1000;
        for (clsDrawnObject* f : Features()) {
            // The line gets 1000, the square 2000 and the dimension 3000. Some tests pass these
            // values on as recorded stamps, and three different ones show when a stamp ends up on
            // the wrong feature.
            f->SetTimestamp(clsTimestamp(stamp));
            stamp += 1000;
            m_Keys.emplace_back(f->GetAreaID(), f->GetID());
        }
    }
    std::vector<clsDrawnObject*> Features() const { return {m_pLine, m_pSquare, m_pDim}; }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }

    // The state of the features under the first keys, and how many the document holds.
    std::pair<std::vector<State>, std::int32_t> Snapshot() const {
        // Features are looked up by key and not through the fixture's pointers, since an undo may
        // put a different object under an old key. A missing feature leaves a default State in its
        // place, so the positions in the vector still match between two snapshots.
        std::vector<State> states;
        for (const Key& key : m_Keys) {
            const clsDrawnObject* f = m_pDoc->TryFindFeature(key.second, key.first, nullptr);
            states.push_back(f ? StateOf(f) : State{});
        }
        // The count catches features outside m_Keys: in the add case the three states stay equal
        // and just the count goes from 3 to 4.
        return {states, m_pDoc->GetFeatureCount()};
    }
    // Takes a feature out as a delete does: it announces its removal and leaves the world.
    void TakeOut(clsDrawnObject* f) {
        // The announcement comes first, while the feature is still in the document. The object
        // itself outlives the call, as callers go on to read it or hand it to a record. A failed
        // ASSERT here leaves this helper and not the calling test.
        f->NotifyRemoved();
        ASSERT_EQ(m_pDoc->RemoveFromWorld(f), DOC_DONE);
    }
    static std::unique_ptr<clsFeatureList> ListOf(std::initializer_list<clsDrawnObject*> features) {
        // The list dies with the caller's scope, and in the table test that is before the undo
        // runs, so a record has to keep for itself what it needs from the list.
        auto list = std::make_unique<clsFeatureList>();
        for (clsDrawnObject* f : features) list->Add(f);
        return list;
    }

    clsPolyline* m_pLine = nullptr;
    clsPolyline* m_pSquare = nullptr;
    clsDimension* m_pDim = nullptr;
    std::vector<Key> m_Keys;
};

}  // namespace

TEST_F(UndoRecords, EachRecordsUndoBringsBackTheStateFromBeforeItsEdit) {
    const clsTransform flip(-1, 0, 0, 1, 0, 0);
    struct Case {
        const char* name;
        std::function<void()> edit;  // records, then changes
    };
    const Case cases[] = {
        {"change",
         [this] {
             // One record answers for three kinds of change at once: a moved vertex, a sixth
             // vertex and the closed flag. It has to be made first, as it copies the feature as it
             // stands.
             Undo().Add(new clsFeatureChangeUndo(m_pDoc, m_pLine, 1));
             m_pLine->SetPoint(1, M(5, 5));
             m_pLine->AddPoint(M(40, 40));
             m_pLine->SetClosed(true);
         }},
        {"list change",
         [this] {
             auto list = ListOf({m_pLine, m_pSquare, m_pDim});
             Undo().Add(new clsFeatureListChangeUndo(m_pDoc, list.get()));
             m_pSquare->Transform(clsTransform(1, 0, 0, 1, 3e6, 0), 0);
             m_pLine->RemovePoint(4);
         }},
        {"selection before a drag",
         [this] {
             // The record below receives the document and no list, so the features have to be
             // selected before it is made.
             m_pDoc->SelectFeature(m_pLine);
             m_pDoc->SelectFeature(m_pSquare);
             Undo().Add(new clsSelectionUndo(m_pDoc));
             m_pSquare->Transform(clsTransform(1, 0, 0, 1, 3e6, 0), 0);
             m_pLine->SetPoint(0, M(-5, -5));
         }},
        {"vertex 3",
         [this] {
             Undo().Add(new clsPointUndo(m_pDoc, m_pLine, Vertex(m_pLine, 3), 3));
             m_pLine->SetPoint(3, M(25, 25));
             m_pLine->SetTimestamp(clsTimestamp(99));
         }},
        {"whole object",
         [this] {
             clsDPoint at;
             m_pSquare->GetPosition(&at);
             Undo().Add(new clsPointUndo(m_pDoc, m_pSquare, at, UNDO_WHOLE_OBJECT));
             m_pSquare->MoveTo(M(100, 100));
         }},
        {"add",
         [this] {
             clsPolyline* added = Held(NewLine({M(0, 50), M(10, 50)}));
             // Here the change comes first: the record names a feature that is already in the
             // document, and undoing takes it out.
             Undo().Add(new clsAddUndo(m_pDoc, added));
         }},
        {"delete",
         [this] {
             auto list = ListOf({m_pLine, m_pSquare});
             Undo().Add(new clsDeleteUndo(m_pDoc, list.get()));
             Undo().Add(new clsReinsertUndo(m_pDoc, list.get()));
             TakeOut(m_pLine);
             TakeOut(m_pSquare);
         }},
        {"delete one",
         [this] {
             Undo().Add(new clsDeleteUndo(m_pDoc, m_pSquare));
             TakeOut(m_pSquare);
         }},
        {"dimension delete",
         [this] {
             // The order is reversed here: the dimension has left the world before its record
             // takes it over.
             TakeOut(m_pDim);
             Undo().Add(new clsDimensionDeleteUndo(m_pDoc, m_pDim));
         }},
        {"replace",
         [this] {
             // The square becomes a feature of another class under the same key.
             clsPolyline* square = m_pSquare;
             TakeOut(square);
             // This form of the record keeps the square object itself, which is why the square is
             // taken out but not released.
             Undo().Add(new clsFeatureReplaceUndo(m_pDoc, square, 0));
             auto* mutated = new clsFeature(square->GetID(), 2, kFive.data(), false);
             mutated->SetAreaID(square->GetAreaID());
             ASSERT_EQ(m_pDoc->AddToWorld(mutated), DOC_DONE);
         }},
        {"replace by copy",
         [this] {
             // The copy has to be made while the line still exists. After ReleaseFeature the
             // pointer is not used again, so the new feature takes its ID and area from m_Keys.
             Undo().Add(new clsFeatureReplaceUndo(m_pDoc, m_pLine, 1));
             clsPolyline* line = m_pLine;
             TakeOut(line);
             m_pDoc->ReleaseFeature(line);
             auto* mutated = new clsFeature(m_Keys[0].second, 2, kSquare.data(), true);
             mutated->SetAreaID(m_Keys[0].first);
             ASSERT_EQ(m_pDoc->AddToWorld(mutated), DOC_DONE);
         }},
        {"flip",
         [this, &flip] {
             auto list = ListOf({m_pLine, m_pSquare});
             Undo().Add(new clsTransformUndo(m_pDoc, list.get(), nullptr, &flip));
             m_pLine->Transform(flip, NOTIFY_TRANSFORMED);
             m_pSquare->Transform(flip, NOTIFY_TRANSFORMED);
         }},
        {"close",
         [this] {
             auto list = ListOf({m_pLine});
             // 1000 is the line's own stamp from SetUp, and the false passed below is its closed
             // flag before the edit. The vector ends with the lambda, so the undo can't go back to
             // it.
             const std::vector<std::uint32_t> stamps{1000};
             Undo().Add(new clsClosedFlagUndo(m_pDoc, list.get(), false, &stamps));
             m_pLine->SetClosed(true);
             m_pLine->SetTimestamp(clsTimestamp(7));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp once, so a round first tears that document down and builds a
        // new one; an earlier case then can't colour a later one. The last document is left for
        // gtest's own TearDown.
        TearDown();
        SetUp();
        const auto before = Snapshot();
        Undo().Begin(UNDO_FEATURE_CHANGE);
        c.edit();
        Undo().End();
        // An edit without effect would let the comparison after the undo pass for nothing.
        ASSERT_NE(Snapshot(), before) << "the edit changed nothing";
        ASSERT_EQ(Undo().Undo(), 0);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(m_pDoc->GetDimensionList()->GetCount(), 1);
    }
}

// The record is driven directly, without the undo manager. With its feature gone it has to report
// -1 and stay silent; the listener is attached after the deletion, so a notice it hears would come
// from the undo.
TEST_F(UndoRecords, UndoingAnAddOfAFeatureSinceDeletedChangesNothing) {
    clsPolyline* added = Held(NewLine({M(0, 50), M(10, 50)}));
    clsAddUndo record(m_pDoc, added);
    m_pDoc->DestroyFeature(added->GetAreaID(), added->GetID());
    const auto before = Snapshot();
    Listener heard;
    m_pDoc->AddHandler(&heard, &Listener::Hear);
    EXPECT_EQ(record.Undo(), -1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(heard.codes.empty());
    m_pDoc->RemoveHandler(&heard);
}

TEST_F(UndoRecords, UndoingAnAddAnnouncesTheRemovalRedrawsAndParksWhatIsReferenced) {
    clsPolyline* added = Held(NewLine({M(0, 50), M(10, 50)}));
    Rectangle bounds;
    added->GetBounds(&bounds);
    added->AddRef();  // someone else still refers to it
    Listener heard;
    m_pDoc->AddHandler(&heard, &Listener::Hear);
    clsAddUndo record(m_pDoc, added);
    EXPECT_EQ(record.Undo(), 0);
    // The order is part of the check: REMOVING, REMOVED, then the redraw, which carries the bounds
    // the feature had before the undo.
    EXPECT_EQ(heard.codes, (std::vector<std::int32_t>{NOTIFY_REMOVING, NOTIFY_REMOVED, NOTIFY_REDRAW}));
    ASSERT_EQ(heard.redrawn.size(), 1u);
    ExpectSameRect(heard.redrawn[0], bounds);
    EXPECT_FALSE(m_pDoc->HoldsFeature(added));
    EXPECT_TRUE(m_pDoc->IsParked(added));
    added->Release();
    m_pDoc->PurgeReferencedList();
    EXPECT_EQ(m_pDoc->GetParkedCount(), 0);
    m_pDoc->RemoveHandler(&heard);
}

TEST_F(UndoRecords, UndoingADeleteOfThreePutsThemBackAsNewInTheOpenOperation) {
    bool gone = false;
    auto* third = Held(new TrackedLine({M(0, 60), M(5, 60)}, &gone));
    auto list = ListOf({m_pLine, m_pSquare, third});
    Undo().Begin(10202);
    Undo().Add(new clsDeleteUndo(m_pDoc, list.get()));
    Undo().Add(new clsReinsertUndo(m_pDoc, list.get()));
    for (clsDrawnObject* f : {static_cast<clsDrawnObject*>(m_pLine), static_cast<clsDrawnObject*>(m_pSquare),
                              static_cast<clsDrawnObject*>(third)})
        TakeOut(f);
    Undo().End();
    // Emptying the list leaves the records to rely on what they kept. Of the four features just
    // the dimension remains in the document.
    list->RemoveAll();
    ASSERT_EQ(m_pDoc->GetFeatureCount(), 1);

    Listener heard;
    m_pDoc->AddHandler(&heard, &Listener::Hear);
    // The new-feature list is read while this operation is open, so the checks come before
    // EndOperation.
    m_pDoc->BeginOperation(10202);
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 4);
    EXPECT_EQ(m_pDoc->GetNewFeatures().GetCount(), 3);
    for (clsDrawnObject* f : {static_cast<clsDrawnObject*>(m_pLine), static_cast<clsDrawnObject*>(m_pSquare),
                              static_cast<clsDrawnObject*>(third)}) {
        EXPECT_TRUE(m_pDoc->HoldsFeature(f));
        EXPECT_TRUE(m_pDoc->GetNewFeatures().Contains(f));
    }
    EXPECT_EQ(heard.Count(NOTIFY_FEATURE_ADDED), 3);
    m_pDoc->EndOperation();
    m_pDoc->RemoveHandler(&heard);
    EXPECT_FALSE(gone);
}

TEST_F(UndoRecords, AFlipUndoneAfterOneFeatureWentFlipsTheOthersBackWithTheirOwnTimestamps) {
    const clsTransform flip(1, 0, 0, -1, 0, 0);
    clsPolyline* third = Held(NewLine({M(0, 60), M(5, 70)}));
    third->SetTimestamp(clsTimestamp(3000));
    const State line = StateOf(m_pLine), thirdBefore = StateOf(third);
    auto list = ListOf({m_pLine, m_pSquare, third});
    // The stamps given run out before the features: the last one keeps its own.
    const std::vector<std::uint32_t> stamps{1000, 2000};
    // The message comes up while the record is being constructed, so the answer has to be scripted
    // first.
    scriptedPrompter().expect(ui::IDOK, "Timestamps out of synch in undo construction!");
    Undo().AddAsTransaction(10212, new clsTransformUndo(m_pDoc, list.get(), &stamps, &flip));
    list->RemoveAll();
    for (clsDrawnObject* f : {static_cast<clsDrawnObject*>(m_pLine), static_cast<clsDrawnObject*>(m_pSquare),
                              static_cast<clsDrawnObject*>(third)})
        f->Transform(flip, NOTIFY_TRANSFORMED);
    // With the square gone from the middle, the stamps must stay with their features: the third
    // has to keep 3000 and not slide into the square's 2000.
    m_pDoc->DestroyFeature(m_pSquare->GetAreaID(), m_pSquare->GetID());

    Listener heard;
    m_pLine->AddHandler(&heard, &Listener::Hear);
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_EQ(StateOf(m_pLine), line);
    EXPECT_EQ(StateOf(third), thirdBefore);
    EXPECT_EQ(heard.Count(NOTIFY_TRANSFORMED), 1);
    EXPECT_EQ(heard.codes.back(), NOTIFY_COMMITTED);
    m_pLine->RemoveHandler(&heard);
}

TEST_F(UndoRecords, APointMoveUndoneTouchesOnlyWhatItRecorded) {
    // Vertex 3 alone: the other vertices stay where the later edit put them.
    clsPointUndo vertex(m_pDoc, m_pLine, Vertex(m_pLine, 3), 3);
    m_pLine->SetPoint(3, M(25, 25));
    m_pLine->SetPoint(0, M(-5, 0));
    Listener heard;
    m_pLine->AddHandler(&heard, &Listener::Hear);
    EXPECT_EQ(vertex.Undo(), 0);
    // Vertex 3 is back at (20, 10) from (25, 25), while vertex 0 keeps the unrecorded (-5, 0).
    EXPECT_TRUE(Same(PointsOf(m_pLine), {M(-5, 0), M(10, 0), M(20, 0), M(20, 10), M(30, 10)}));
    EXPECT_EQ(heard.codes.back(), NOTIFY_COMMITTED);
    EXPECT_EQ(heard.Count(NOTIFY_POINT_MOVED), 1) << "the feature's move-point operation";
    m_pLine->RemoveHandler(&heard);

    // A symbol keeps the recorded point as its stored insertion point.
    auto* symbol = Held(new clsSymbol(0, M(50, 5)));
    // The recorded point (40, 5) differs from the symbol's place (50, 5). Making the record
    // already writes it into the symbol as the spare point; the undo then moves vertex 0 there.
    clsPointUndo moved(m_pDoc, symbol, M(40, 5), UNDO_WHOLE_OBJECT);
    EXPECT_TRUE(symbol->GetSparePoint() == M(40, 5));
    EXPECT_EQ(moved.Undo(), 0);
    EXPECT_TRUE(Vertex(symbol, 0) == M(40, 5));
    // A copy is kept with the insertion point the symbol has now.
    clsFeatureChangeUndo copied(m_pDoc, symbol, 1);
    EXPECT_TRUE(symbol->GetSparePoint() == M(40, 5));
    ASSERT_NE(copied.GetCopy(), nullptr);
    EXPECT_TRUE(static_cast<const clsSymbol*>(copied.GetCopy())->GetSparePoint() == M(40, 5));

    // A whole arc goes back to where it was: its position is its bounds' corner, while its
    // MoveTo places its centre.
    auto* arc = Held(new clsCircularArc(0, M(70, 5), M(3, 0).x, Deg(10), static_cast<std::uint32_t>(Deg(120))));
    clsDPoint position;
    arc->GetPosition(&position);
    const std::vector<clsDPoint> arcBefore = PointsOf(arc);
    clsPointUndo arcMoved(m_pDoc, arc, position, UNDO_WHOLE_OBJECT);
    // The centre moves to (75, 3). Handing the recorded corner straight to MoveTo would put the
    // centre on that corner, so the undo has to allow for the offset between the two.
    arc->TranslateBy(M(5, -2));
    EXPECT_EQ(arcMoved.Undo(), 0);
    EXPECT_TRUE(Same(PointsOf(arc), arcBefore));
    EXPECT_TRUE(arc->GetCentre() == M(70, 5));

    clsPointUndo gone(m_pDoc, m_pSquare, M(0, 0), 0);
    m_pDoc->DestroyFeature(m_pSquare->GetAreaID(), m_pSquare->GetID());
    EXPECT_EQ(gone.Undo(), -1);
}

TEST_F(UndoRecords, RestoredFeaturesHaveTheirDisplayPropertiesWorkedOutAgain) {
    const std::int32_t sets[] = {3};
    m_pLine->GetPropertyRef()->SetSize(1, sets);
    clsProperty evaluated;
    evaluated.SetSequence(5);
    m_pLine->GetPropertyRef()->Set(3, &evaluated);
    // The recorded vertex equals the present one, so the undo moves nothing; what shows is the
    // display entry, whose sequence falls from 5 to 0.
    clsPointUndo record(m_pDoc, m_pLine, Vertex(m_pLine, 1), 1);
    EXPECT_EQ(record.Undo(), 0);
    EXPECT_EQ(m_pLine->GetPropertyRef()->Find(3)->GetSequence(), 0);

    // Copies resolve as live features do: one without entries gets the document's list; the
    // entries a feature has are its own and stay.
    const std::int32_t docSets[] = {2, 3};
    // The document's list has two entries. The line's copy keeps its own single entry, the square
    // has none and its copy takes the two, and the dimension's copy stays at 0.
    m_pDoc->GetPropertyMap()->SetSize(2, docSets);
    clsFeatureChangeUndo withEntries(m_pDoc, m_pLine, 1);
    clsFeatureChangeUndo without(m_pDoc, m_pSquare, 1);
    clsFeatureChangeUndo dimension(m_pDoc, m_pDim, 1);
    EXPECT_EQ(withEntries.GetCopy()->GetPropertyRef()->GetCount(), 1);
    EXPECT_EQ(without.GetCopy()->GetPropertyRef()->GetCount(), 2);
    EXPECT_EQ(dimension.GetCopy()->GetPropertyRef()->GetCount(), 0) << "a dimension copy is left alone";
}

TEST_F(UndoRecords, AReplacementUndoneHandsTheWrappersTheLiveAndSavedPair) {
    clsPolyline* square = m_pSquare;
    TakeOut(square);
    clsFeatureReplaceUndo record(m_pDoc, square, 0);
    auto* mutated = new clsFeature(square->GetID(), 2, kFive.data(), false);
    mutated->SetAreaID(square->GetAreaID());
    ASSERT_EQ(m_pDoc->AddToWorld(mutated), DOC_DONE);

    struct PairSeen {
        clsObjectReplacement pair{nullptr, nullptr};
        static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
            // The parameter is cast once the code is known. The pair is copied out, so it can be
            // checked after the callback has returned; without the notice both pointers stay null
            // and the checks fail.
            if (code == NOTIFY_WRAPPER_REATTACH) static_cast<PairSeen*>(context)->pair = *static_cast<clsObjectReplacement*>(parameter);
        }
    } seen;
    mutated->AddHandler(&seen, &PairSeen::Callback);
    mutated->AddRef();  // a wrapper's hold keeps it until it lets go
    EXPECT_EQ(record.Undo(), 0);
    EXPECT_EQ(seen.pair.oldObject, mutated);
    EXPECT_EQ(seen.pair.newObject, square);
    // The undo hands the square back to the document and keeps nothing, which is why a second undo
    // returns -1.
    EXPECT_EQ(record.GetSaved(), nullptr);
    EXPECT_EQ(m_pDoc->TryFindFeature(square->GetID(), square->GetAreaID(), nullptr), square);
    EXPECT_TRUE(m_pDoc->IsParked(mutated));
    mutated->RemoveHandler(&seen);
    mutated->Release();
    m_pDoc->PurgeReferencedList();
    EXPECT_EQ(record.Undo(), -1) << "nothing left to put back";
}

TEST_F(UndoRecords, DestroyedRecordsReleaseWhatTheyOwnAndNeverWhatTheyOnlyName) {
    bool deletedGone = false, referencedGone = false, namedGone = false;
    auto* deleted = Held(new TrackedLine({M(0, 60), M(5, 60)}, &deletedGone));
    auto* referenced = Held(new TrackedLine({M(0, 70), M(5, 70)}, &referencedGone));
    auto both = ListOf({deleted, referenced});
    Undo().Begin(10202);
    Undo().Add(new clsDeleteUndo(m_pDoc, both.get()));
    Undo().Add(new clsReinsertUndo(m_pDoc, both.get()));
    TakeOut(deleted);
    TakeOut(referenced);
    Undo().End();
    both->RemoveAll();
    referenced->AddRef();

    // A reinsert record alone names features it does not own.
    TrackedLine named({M(0, 80), M(5, 80)}, &namedGone);
    auto only = ListOf({&named});
    Undo().AddAsTransaction(10202, new clsReinsertUndo(m_pDoc, only.get()));
    only->RemoveAll();

    // Clearing destroys the records. The delete record lets go of both features: one is destroyed
    // at once, the other is parked because of the extra reference and goes with the purge after
    // Release.
    Undo().ClearTransactions();
    EXPECT_TRUE(deletedGone);
    EXPECT_FALSE(referencedGone);
    EXPECT_TRUE(m_pDoc->IsParked(referenced));
    EXPECT_FALSE(namedGone);
    referenced->Release();
    m_pDoc->PurgeReferencedList();
    EXPECT_TRUE(referencedGone);
}

TEST_F(UndoRecords, ADimensionAddUndoneIsMarkedDeletedAndRedrawn) {
    auto* made = Held(new clsDimension(0, Ref(m_pSquare, 0), Ref(m_pSquare, 1)));
    clsDimensionAddUndo record(m_pDoc, made);
    Listener heard;
    made->AddHandler(&heard, &Listener::Hear);
    EXPECT_EQ(record.Undo(), 0);
    // The undone dimension is marked deleted and is pending with the document. A feature of
    // another class, as the line below, makes the undo return -1.
    EXPECT_TRUE(made->IsMarkedDeleted());
    EXPECT_TRUE(m_pDoc->IsPending(made));
    EXPECT_EQ(heard.Count(NOTIFY_REDRAW), 1);
    made->RemoveHandler(&heard);
    clsDimensionAddUndo notADimension(m_pDoc, m_pLine);
    EXPECT_EQ(notADimension.Undo(), -1);
}

TEST_F(UndoRecords, ADimensionTheWorldRefusesStaysWithItsRecord) {
    TakeOut(m_pDim);
    auto* record = new clsDimensionDeleteUndo(m_pDoc, m_pDim);
    // Another object took the dimension's key meanwhile.
    auto* squatter = new clsFeature(m_pDim->GetID(), 2, kFive.data(), false);
    squatter->SetAreaID(m_pDim->GetAreaID());
    ASSERT_EQ(m_pDoc->AddToWorld(squatter), DOC_DONE);
    // The key is taken, so the world refuses the dimension. The record must then still count it as
    // its own, or nothing would release it.
    EXPECT_EQ(record->Undo(), -1);
    EXPECT_EQ(record->GetCount(), 1);
    EXPECT_FALSE(m_pDoc->HoldsFeature(m_pDim));
    delete record;  // releases the dimension, which lets go of its targets
    // The dimension's references to the line's vertices had raised the count; back at 1, they are
    // gone.
    EXPECT_EQ(m_pLine->GetRefCount(), 1) << "only the document's hold";
}
