// Disposal: features destroyed for the host, dimensions deleted as an undo step, and the
// flush of what waits for the end of an edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/document/tests/notice_recorder.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"

namespace {

// Every notification the document's listeners hear, with the redraw rectangles.
using Heard = noticetest::Recorder;

// Sets a flag as it goes, so that tests see when it is destroyed.
class Watched : public clsPolyline {
public:
    Watched(bool* gone, const std::vector<clsDPoint>& points) : clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), false), m_pGone(gone) {}
    ~Watched() override { *m_pGone = true; }

private:
    bool* m_pGone;
};

class WatchedDimension : public clsDimension {
public:
    WatchedDimension(bool* gone, const clsFeaturePointRef& a, const clsFeaturePointRef& b)
        : clsDimension(0, a, b), m_pGone(gone) {}
    ~WatchedDimension() override { *m_pGone = true; }

private:
    bool* m_pGone;
};

class Disposal : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        m_pDoc->AddHandler(&heard, &Heard::Hear);
        line = Held(NewLine({M(0, 0), M(10, 0), M(10, 5)}));
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(&heard);
        DocumentTest::TearDown();
    }
    Heard heard;
    clsPolyline* line = nullptr;
};

}  // namespace

TEST_F(Disposal, ADestroyedFeatureStillReferencedWaitsForTheFlushAfterItsRelease) {
    bool gone = false;
    auto* feature = Held(new Watched(&gone, {M(1, 1), M(2, 2)}));
    const std::int32_t area = feature->GetAreaID(), id = feature->GetID();
    feature->AddRef();  // a wrapper holds it
    heard.codes.clear();
    m_pDoc->DestroyFeature(area, id);
    EXPECT_FALSE(gone);
    EXPECT_EQ(m_pDoc->TryFindFeature(id, area, nullptr), nullptr);
    EXPECT_TRUE(m_pDoc->IsParked(feature));
    // Announced inside the destroy operation.
    EXPECT_EQ(heard.codes, (std::vector<std::int32_t>{NOTIFY_OPERATION_BEGUN, NOTIFY_REMOVING, NOTIFY_REMOVED,
                                                      NOTIFY_OPERATION_ENDED}));
    EXPECT_EQ(m_pDoc->GetNewFeatures().GetCount(), 0);

    m_pDoc->FlushPendingFeatures();  // still referenced
    EXPECT_FALSE(gone);
    feature->Release();
    heard.codes.clear();
    m_pDoc->FlushPendingFeatures();  // nothing pending: purged, no redraw
    EXPECT_TRUE(gone);
    EXPECT_EQ(m_pDoc->GetParkedCount(), 0);
    EXPECT_TRUE(heard.codes.empty());

    // A key of no feature: no operation at all.
    m_pDoc->DestroyFeature(area, id);
    m_pDoc->DestroyFeature(UNASSIGNED_LONG, 1);
    EXPECT_TRUE(heard.codes.empty());
    EXPECT_TRUE(m_pDoc->HoldsFeature(line));
}

TEST_F(Disposal, ADestroyedDimensionIsOnlyMarkedAndLeavesAtTheFlush) {
    bool gone = false;
    auto* dimension = Held(new WatchedDimension(&gone, Ref(line, 0), Ref(line, 1)));
    ASSERT_TRUE(m_pDoc->GetDimensionList()->Contains(dimension));
    // The document that destroys it keeps it, current or not.
    GetCoreApp()->SetDoc(nullptr);
    m_pDoc->DestroyFeature(dimension->GetAreaID(), dimension->GetID());
    GetCoreApp()->SetDoc(m_pDoc);
    EXPECT_TRUE(dimension->IsMarkedDeleted());
    EXPECT_TRUE(m_pDoc->HoldsFeature(dimension));
    EXPECT_TRUE(m_pDoc->IsPending(dimension));
    EXPECT_EQ(heard.Count(NOTIFY_REDRAW), 0);

    Rectangle bounds;
    dimension->GetBounds(&bounds);
    // An object without an area waits too; the world is not asked about it.
    bool freeGone = false;
    auto* loose = new Watched(&freeGone, {M(-3, -4), M(-2, -1)});
    loose->SetAreaID(UNASSIGNED_AREA_ID);
    m_pDoc->AddPending(loose);
    m_pDoc->FlushPendingFeatures();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(freeGone);
    EXPECT_EQ(m_pDoc->GetPendingCount(), 0);
    EXPECT_EQ(m_pDoc->GetDimensionList()->GetCount(), 0) << "it left the list";
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 1);
    // One redraw over both.
    ASSERT_EQ(heard.redrawn.size(), 1u);
    const double left = M(-3, 0).x, bottom = M(0, -4).y;
    ExpectBounds(heard.redrawn[0], left, bottom, std::max(bounds.MaxX(), M(-2, 0).x) - left,
                 std::max(bounds.MaxY(), M(0, -1).y) - bottom);
}

TEST_F(Disposal, AFlushWaitsWhileAnUndoRuns) {
    // The record goes with its undone step: what it saw is kept outside it.
    std::int32_t pendingAfter = -1;
    struct Flushing : clsUndoRecord {
        clsCoreDoc* doc;
        std::int32_t* seen;
        Flushing(clsCoreDoc* d, std::int32_t* s) : doc(d), seen(s) {}
        std::int32_t Undo() override {
            doc->FlushPendingFeatures();
            *seen = doc->GetPendingCount();
            return 0;
        }
    };
    auto* record = new Flushing(m_pDoc, &pendingAfter);
    m_pDoc->GetUndoManager().Begin(10000);
    m_pDoc->GetUndoManager().Add(record);
    m_pDoc->GetUndoManager().End();
    auto* dimension = Held(new clsDimension(0, Ref(line, 0), Ref(line, 2)));
    dimension->MarkDeleted();
    ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(pendingAfter, 1);
    m_pDoc->FlushPendingFeatures();
    EXPECT_EQ(m_pDoc->GetPendingCount(), 0);
}

TEST_F(Disposal, DeletingADimensionIsOneUndoStepThatPutsItBack) {
    auto* dimension = Held(new clsDimension(0, Ref(line, 0), Ref(line, 1)));
    const std::int32_t area = dimension->GetAreaID(), id = dimension->GetID();
    EXPECT_EQ(m_pDoc->DeleteDimension(dimension), 0);
    EXPECT_EQ(m_pDoc->TryFindFeature(id, area, nullptr), nullptr);
    EXPECT_FALSE(m_pDoc->GetDimensionList()->Contains(dimension));
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCurrentCode(), UNDO_DELETE_DIMENSION);

    ASSERT_EQ(m_pDoc->GetUndoManager().Undo(), 0);
    EXPECT_EQ(m_pDoc->TryFindFeature(id, area, nullptr), dimension);
    EXPECT_TRUE(m_pDoc->GetDimensionList()->Contains(dimension));

    // Nothing but a held dimension: refused, nothing recorded.
    const std::int32_t depth = m_pDoc->GetUndoManager().GetCount();
    clsDimension loose;
    EXPECT_EQ(m_pDoc->DeleteDimension(&loose), -1);
    EXPECT_EQ(m_pDoc->DeleteDimension(line), -1);
    EXPECT_EQ(m_pDoc->DeleteDimension(nullptr), -1);
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), depth);
    EXPECT_TRUE(m_pDoc->HoldsFeature(line));
}
