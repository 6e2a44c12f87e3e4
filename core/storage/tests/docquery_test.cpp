// The document's query run: the features of every dataset of its world in one run of the
// query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/GRAPHQ.h"
#include "core/storage/QUERY.h"
#include "core/storage/STGMGR.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "platform/testing/testing.h"

using stgtest::M;
using stgtest::NewLine;

namespace {

constexpr std::int32_t WORLD_AREA = MakeAreaID(0, 2);
constexpr std::int32_t RIVER_AREA = MakeAreaID(1, 1);

// Records what it is offered and how it is run; stops after a number of offers (and is
// cancelled then, when asked), or is cancelled from the start.
class Recorder : public clsQuery {
public:
    Recorder() { SetRect(Rectangle(M(-100, -100), 2e8, 2e8)); }
    bool IsCancelled() override { return cancelled; }
    void Begin() override {
        ++begins;
        clsQuery::Begin();
    }
    void End() override {
        ++ends;
        clsQuery::End();
    }
    bool Examine(clsDrawnObject* object) override {
        seen.push_back(object);
        const bool stop = stopAfter > 0 && seen.size() >= stopAfter;
        if (stop && cancelAtStop) cancelled = true;
        return stop;
    }

    std::size_t stopAfter = 0;
    bool cancelAtStop = false;
    bool cancelled = false;
    int begins = 0;
    int ends = 0;
    std::vector<clsDrawnObject*> seen;
};

// A current document with storages, whose own world holds two connected native datasets:
// two lines in the first one's area, and a third line, added through the document, in the
// second one's.
class DocumentQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pDoc = std::make_unique<clsCoreDoc>();
        m_pPreviousDoc = GetCoreApp()->SetDoc(m_pDoc.get());
        const auto home = platform::testing::testHome();
        m_pWork = NewStorageOfType("filesystem");
        m_pStorage = NewStorageOfType("filesystem");
        ASSERT_TRUE(m_pWork->Open((home / "work").string(), STG_OPEN_CREATE));
        ASSERT_TRUE(m_pStorage->Open((home / "doc").string(), STG_OPEN_CREATE));
        clsDocumentStorageAccess access;
        access.getStorages = [this](clsStorage** work, clsStorage** document, bool* readOnly) {
            if (work) *work = m_pWork.get();
            if (document) *document = m_pStorage.get();
            if (readOnly) *readOnly = false;
            return true;
        };
        access.destroyStream = [this](const std::string& path) { DestroyElementByPath(m_pWork.get(), path); };
        m_PreviousAccess = SetDocumentStorageAccess(std::move(access));

        world = dynamic_cast<clsWorldDataset*>(m_pDoc->GetWorldDataSource());
        ASSERT_NE(world, nullptr);
        source = Connect("Roads", 0);
        rivers = Connect("Rivers", 1);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(rivers, nullptr);
        std::int32_t id = 0;
        ASSERT_EQ(world->CreateArea("First", 0, 2, &id), DS_OK);
        ASSERT_EQ(id, WORLD_AREA);
        ASSERT_EQ(world->CreateArea("Second", 1, 1, &id), DS_OK);
        ASSERT_EQ(id, RIVER_AREA);
        first = NewLine(WORLD_AREA, 1, M(0, 0), M(10, 0));
        second = NewLine(WORLD_AREA, 2, M(20, 0), M(30, 5));
        ASSERT_EQ(world->AddFeature(first), DS_OK);
        ASSERT_EQ(world->AddFeature(second), DS_OK);
        river = NewLine(RIVER_AREA, 0, M(40, 0), M(50, 0));
        ASSERT_EQ(m_pDoc->AddFeature(river), 0);
        ASSERT_EQ(river->GetID(), 1);
    }
    // A native source connected to the world under the source ID.
    clsDatasource* Connect(const char* name, std::uint16_t sourceID) {
        auto* record = new clsDatasource;
        record->SetSourceName(name);
        record->SetConnectString("Native");
        record->SetType(DSTYPE_NATIVE);
        if (world->Connect(record) != DS_OK || record->GetSourceID() != sourceID) return nullptr;
        return record;
    }
    void TearDown() override {
        m_pDoc.reset();
        m_pWork->Close(0);
        m_pStorage->Close(0);
        SetDocumentStorageAccess(std::move(m_PreviousAccess));
        GetCoreApp()->SetDoc(m_pPreviousDoc);
    }

    clsCoreDoc& doc() { return *m_pDoc; }

    clsWorldDataset* world = nullptr;
    clsDatasource* source = nullptr;
    clsDatasource* rivers = nullptr;
    clsPolyline* first = nullptr;
    clsPolyline* second = nullptr;
    clsPolyline* river = nullptr;

private:
    std::unique_ptr<clsCoreDoc> m_pDoc;
    clsCoreDoc* m_pPreviousDoc = nullptr;
    std::unique_ptr<clsStorage> m_pWork;
    std::unique_ptr<clsStorage> m_pStorage;
    clsDocumentStorageAccess m_PreviousAccess;
};

std::vector<clsDrawnObject*> Sorted(std::vector<clsDrawnObject*> objects) {
    std::sort(objects.begin(), objects.end());
    return objects;
}

TEST_F(DocumentQueryTest, OneRunOffersTheFeaturesOfEveryDatasetOnceEach) {
    Recorder query;
    EXPECT_EQ(doc().RunQuery(&query, -1), DS_OK);
    EXPECT_EQ(query.begins, 1);
    EXPECT_EQ(query.ends, 1);
    EXPECT_EQ(Sorted(query.seen), Sorted({first, second, river}));

    // The document finds what it added in the world, and a feature taken out of the world
    // is no longer offered.
    EXPECT_TRUE(doc().HoldsFeature(river));
    EXPECT_EQ(doc().GetFeatureCount(), 3);
    ASSERT_EQ(world->RemoveFeature(first), DS_OK);
    EXPECT_FALSE(doc().HoldsFeature(first));
    Recorder after;
    EXPECT_EQ(doc().RunQuery(&after, -1), DS_OK);
    EXPECT_EQ(Sorted(after.seen), Sorted({second, river}));
    delete first;
}

// A true answer of Examine ends the offers of its dataset only (the native dataset answers
// -1); a query cancelled ends the whole run.
TEST_F(DocumentQueryTest, AStopEndsItsDatasetAndACancelTheWholeRun) {
    struct Case {
        std::size_t stopAfter;
        bool cancelAtStop;
        bool cancelled;
        std::size_t offered;
        std::int32_t result;
    };
    // The roads come first, in data-source order; the river after them.
    for (const Case& c : {Case{1, false, false, 2, -1}, Case{2, false, false, 3, -1}, Case{1, true, false, 1, DS_STOP},
                          Case{0, false, true, 0, DS_STOP}, Case{0, false, false, 3, DS_OK}}) {
        SCOPED_TRACE(testing::Message() << c.stopAfter << c.cancelAtStop << c.cancelled);
        Recorder query;
        query.stopAfter = c.stopAfter;
        query.cancelAtStop = c.cancelAtStop;
        query.cancelled = c.cancelled;
        EXPECT_EQ(doc().RunQuery(&query, -1), c.result);
        EXPECT_EQ(query.seen.size(), c.offered);
        EXPECT_EQ(query.begins, 1);
        EXPECT_EQ(query.ends, 1);
        if (c.offered > 0) {
            EXPECT_TRUE(query.seen[0] == first || query.seen[0] == second);
        }
        // The river's dataset runs after the roads', a stop in theirs notwithstanding.
        if (c.offered > c.stopAfter) {
            EXPECT_EQ(query.seen.back(), river);
        }
    }
}

TEST_F(DocumentQueryTest, ADatasetWhoseSourceTheQueryDoesNotWantIsPassedOver) {
    source->SetEnabled(false);
    Recorder query;
    EXPECT_EQ(doc().RunQuery(&query, -1), DS_OK);
    EXPECT_EQ(query.seen, std::vector<clsDrawnObject*>{river});
    source->SetEnabled(true);
}

TEST_F(DocumentQueryTest, TheGraphPointQueryFindsALineOfAWorldDataset) {
    clsGraphPointQuery query(&doc(), GRAPHQ_WITHIN_TOLERANCE);
    query.SetPoint(M(30, 5.1), 0.2e6);
    doc().RunQuery(&query, -1);
    ASSERT_TRUE(query.Search());
    ASSERT_EQ(query.GetResults().size(), 1u);
    EXPECT_EQ(query.GetResults()[0].feature, second);
    EXPECT_EQ(query.GetResults()[0].place, M(30, 5));
}

}  // namespace
