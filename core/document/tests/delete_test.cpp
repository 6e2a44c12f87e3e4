// Deleting features, a list and the selection: one undo step per call that puts every
// deleted feature back with its identity, locked features skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/document/tests/notice_recorder.h"
#include "core/document/tests/selection_testing.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "platform/testing/testing.h"

namespace deletetest {
namespace {

class Deleting : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        active = m_pDoc->MakeDefaultSelection();
        m_pDoc->GetUndoManager().SetStackSize(0);
        m_pDoc->AddHandler(&heard, &noticetest::Recorder::Hear);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(&heard);
        SelectionTest::TearDown();
    }
    // Held features have the document's property sets, the lock set among them.
    static void Lock(clsDrawnObject* f) {
        clsProperty locked;
        locked.SetLocked(true);
        f->GetPropertyRef()->Set(LOCK_PROPERTY_SET, &locked);
    }
    clsDrawnObject* LineIn(std::int32_t areaID, double y) {
        m_pWorld->MakeArea(areaID);
        clsDrawnObject* line = NewLine({M(0, y), M(10, y)});
        line->SetAreaID(areaID);
        return Held(line);
    }
    bool InWorld(const clsDrawnObject* f) const { return m_pDoc->HoldsFeature(f); }
    std::int32_t Transactions() { return m_pDoc->GetUndoManager().GetCount(); }

    clsSelection* active = nullptr;
    noticetest::Recorder heard;
};

TEST_F(Deleting, NothingToDeleteOpensNothing) {
    clsDrawnObject* locked = HeldLine(0, 0);
    Lock(locked);
    clsFeatureList empty;
    clsFeatureList onlyLocked;
    onlyLocked.Add(locked);
    const std::function<void()> calls[] = {
        [&] { m_pDoc->SelectionDelete(); },
        [&] { m_pDoc->DeleteFeatures(&empty); },
        [&] { m_pDoc->DeleteFeatures(nullptr); },
        [&] { m_pDoc->DeleteFeatures(&onlyLocked); },
        [&] { m_pDoc->DeleteFeature(locked); },
        [&] { m_pDoc->DeleteFeature(nullptr); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        heard.codes.clear();
        calls[i]();
        EXPECT_EQ(heard.Count(NOTIFY_OPERATION_BEGUN), 0) << i;
        EXPECT_EQ(Transactions(), 0) << i;
        EXPECT_TRUE(InWorld(locked)) << i;
    }
    onlyLocked.RemoveAll();
}

TEST_F(Deleting, ALockedFeatureStaysSelectedAndOneUndoBringsTheOthersBack) {
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* b = HeldLine(0, 20);
    clsDrawnObject* c = HeldLine(0, 40);
    Lock(b);
    for (clsDrawnObject* f : {a, b, c}) m_pDoc->SelectFeature(f);
    const clsObjectKey keyA = a->GetKey(), keyC = c->GetKey();
    heard.codes.clear();
    m_pDoc->SelectionDelete();
    EXPECT_FALSE(InWorld(a));
    EXPECT_FALSE(InWorld(c));
    EXPECT_TRUE(InWorld(b));
    EXPECT_EQ(active->GetCount(), 1);
    EXPECT_TRUE(active->Contains(b));
    EXPECT_EQ(heard.Count(NOTIFY_LOCKED_REFUSED), 1);
    EXPECT_EQ(heard.Count(NOTIFY_OPERATION_BEGUN), 1);
    ASSERT_EQ(Transactions(), 1);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetText(), "Delete Features");

    ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    // The very objects come back under their keys.
    EXPECT_EQ(m_pDoc->TryFindFeature(keyA.GetID(), keyA.GetAreaID(), nullptr), a);
    EXPECT_EQ(m_pDoc->TryFindFeature(keyC.GetID(), keyC.GetAreaID(), nullptr), c);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 3);
}

// Every variant is one operation 100 and one "Delete Features" step, a single feature too.
TEST_F(Deleting, EveryVariantIsOneDeleteFeaturesStep) {
    struct Case {
        const char* name;
        std::function<void(clsCoreDoc*, std::vector<clsDrawnObject*>&)> run;
        std::size_t deleted;  // of three lines in area 3
    };
    const Case cases[] = {
        {"feature", [](clsCoreDoc* d, std::vector<clsDrawnObject*>& f) { d->DeleteFeature(f[1]); }, 1},
        {"list",
         [](clsCoreDoc* d, std::vector<clsDrawnObject*>& f) {
             clsFeatureList list;
             list.Add(f[0]);
             list.Add(f[2]);
             d->DeleteFeatures(&list);
             list.RemoveAll();
         },
         2},
        {"selection",
         [](clsCoreDoc* d, std::vector<clsDrawnObject*>& f) {
             for (clsDrawnObject* x : f) d->SelectFeature(x);
             d->SelectionDelete();
         },
         3},
        {"selection of area",
         [](clsCoreDoc* d, std::vector<clsDrawnObject*>& f) {
             for (clsDrawnObject* x : f) d->SelectFeature(x);
             d->SelectionDeleteFromArea(3);
         },
         3},
    };
    for (const Case& c : cases) {
        std::vector<clsDrawnObject*> lines{LineIn(3, 0), LineIn(3, 20), LineIn(3, 40)};
        const std::int32_t before = m_pDoc->GetFeatureCount();
        const std::int32_t steps = Transactions();
        heard.codes.clear();
        c.run(m_pDoc, lines);
        EXPECT_EQ(m_pDoc->GetFeatureCount(), before - static_cast<std::int32_t>(c.deleted)) << c.name;
        EXPECT_EQ(heard.Count(NOTIFY_OPERATION_BEGUN), 1) << c.name;
        EXPECT_EQ(heard.Count(NOTIFY_OPERATION_ENDED), 1) << c.name;
        ASSERT_EQ(Transactions(), steps + 1) << c.name;
        EXPECT_EQ(m_pDoc->GetUndoManager().GetCurrentCode(), UNDO_DELETE_FEATURES) << c.name;
        EXPECT_EQ(m_pDoc->GetUndoManager().GetText(), "Delete Features") << c.name;
        m_pDoc->GetUndoManager().Undo();
        EXPECT_EQ(m_pDoc->GetFeatureCount(), before) << c.name;
        for (clsDrawnObject* f : lines) m_pDoc->DestroyFeature(f->GetAreaID(), f->GetID());
        active->RemoveAll();
    }
}

TEST_F(Deleting, DeletingFromAnAreaLeavesTheOthersSelected) {
    clsDrawnObject* mine = LineIn(3, 0);
    clsDrawnObject* other = LineIn(4, 20);
    m_pDoc->SelectFeature(mine);
    m_pDoc->SelectFeature(other);
    heard.codes.clear();
    m_pDoc->SelectionDeleteFromArea(5);  // no selected feature is there
    EXPECT_EQ(heard.Count(NOTIFY_OPERATION_BEGUN), 0);
    EXPECT_EQ(Transactions(), 0);
    EXPECT_EQ(active->GetCount(), 2);

    m_pDoc->SelectionDeleteFromArea(3);
    EXPECT_FALSE(InWorld(mine));
    EXPECT_TRUE(InWorld(other));
    EXPECT_EQ(active->GetCount(), 1);
    EXPECT_TRUE(active->Contains(other));
}

// A deleted feature leaves every selection holding it; undoing puts it back into the world
// before it is announced as put back.
TEST_F(Deleting, UndoReinsertsBeforeTheFeaturesAreAnnounced) {
    clsDrawnObject* a = HeldLine(0, 0);
    clsDrawnObject* b = HeldLine(0, 20);
    clsSelection* named = m_pDoc->NewSelection("named");
    named->Add(a);
    m_pDoc->SelectFeature(a);
    m_pDoc->SelectFeature(b);
    m_pDoc->SelectionDelete();
    EXPECT_EQ(named->GetCount(), 0);
    EXPECT_EQ(active->GetCount(), 0);

    struct Announced {
        clsCoreDoc* doc;
        std::vector<bool> heldWhenAnnounced;
        static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code != NOTIFY_FEATURE_ADDED || !parameter) return;
            auto* self = static_cast<Announced*>(context);
            self->heldWhenAnnounced.push_back(
                self->doc->HoldsFeature(static_cast<clsFeatureAdded*>(parameter)->feature));
        }
    } announced{m_pDoc, {}};
    m_pDoc->AddHandler(&announced, &Announced::Hear);
    m_pDoc->GetUndoManager().Undo();
    m_pDoc->RemoveHandler(&announced);
    EXPECT_EQ(announced.heldWhenAnnounced, (std::vector<bool>{true, true}));
    EXPECT_TRUE(InWorld(a));
    EXPECT_TRUE(InWorld(b));
}

// What the document does not hold is not its to delete: an object of no world is left to
// its owner, and a step dropped from the undo stack destroys what it deleted.
TEST_F(Deleting, OnlyHeldFeaturesGoAndDroppedStepsFreeThem) {
    clsPolyline* loose = NewLine({M(0, 0), M(1, 1)});
    clsDrawnObject* held = HeldLine(0, 10);
    clsFeatureList list;
    list.Add(loose);
    list.Add(held);
    m_pDoc->DeleteFeatures(&list);
    list.RemoveAll();
    EXPECT_FALSE(InWorld(held));
    EXPECT_EQ(loose->GetCount(), 2) << "still the caller's";
    delete loose;

    m_pDoc->GetUndoManager().SetStackSize(1);
    m_pDoc->DeleteFeature(HeldLine(0, 30));  // drops the first step and what it kept
    EXPECT_EQ(Transactions(), 1);
}

// A world that will not let a feature go keeps it: no record takes it, the step puts back
// only what went, and nothing is destroyed twice.
TEST_F(Deleting, AFeatureTheWorldKeepsStaysTheWorlds) {
    clsDrawnObject* kept = HeldLine(0, 0);
    clsDrawnObject* also = HeldLine(0, 20);
    clsFeatureList list;
    list.Add(kept);
    list.Add(also);
    m_pWorld->Dataset(0).failRemove = true;
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "could not be deleted");
    m_pDoc->DeleteFeature(kept);
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "could not be deleted");
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "could not be deleted");
    m_pDoc->DeleteFeatures(&list);
    m_pWorld->Dataset(0).failRemove = false;
    list.RemoveAll();
    EXPECT_TRUE(InWorld(kept));
    EXPECT_TRUE(InWorld(also));
    ASSERT_EQ(Transactions(), 2);
    while (m_pDoc->GetUndoManager().Undo() == 0) {
    }
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 2);
    // Dropping the steps destroys nothing of the world's; the feature still deletes.
    m_pDoc->GetUndoManager().ClearTransactions();
    EXPECT_EQ(m_pDoc->GetParkedCount(), 0);
    m_pDoc->DeleteFeature(kept);
    EXPECT_FALSE(InWorld(kept));
}

}  // namespace
}  // namespace deletetest
