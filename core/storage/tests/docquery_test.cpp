// The document's query run: its held features and the features of its world's datasets in
// one run of the query.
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
constexpr std::int32_t HELD_AREA = MakeAreaID(9, 1);

// Records what it is offered and how it is run; stops after a number of offers, or is
// cancelled from the start.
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
        return stopAfter > 0 && seen.size() >= stopAfter;
    }

    std::size_t stopAfter = 0;
    bool cancelled = false;
    int begins = 0;
    int ends = 0;
    std::vector<clsDrawnObject*> seen;
};

// A current document with storages, whose own world holds a connected native dataset with
// two lines in its area; the document's table holds a third line of an area of its own.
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
        auto* record = new clsDatasource;
        record->SetSourceName("Roads");
        record->SetConnectString("Native");
        record->SetType(DSTYPE_NATIVE);
        ASSERT_EQ(world->Connect(record), DS_OK);
        source = record;
        std::int32_t id = 0;
        ASSERT_EQ(world->CreateArea("First", 0, 2, &id), DS_OK);
        ASSERT_EQ(id, WORLD_AREA);
        first = NewLine(WORLD_AREA, 1, M(0, 0), M(10, 0));
        second = NewLine(WORLD_AREA, 2, M(20, 0), M(30, 5));
        ASSERT_EQ(world->AddFeature(first), DS_OK);
        ASSERT_EQ(world->AddFeature(second), DS_OK);
        ASSERT_EQ(m_pDoc->AddArea(HELD_AREA, true), 0);
        held = NewLine(HELD_AREA, 1, M(40, 0), M(50, 0));
        ASSERT_EQ(m_pDoc->AddFeature(held, 0), 0);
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
    clsPolyline* first = nullptr;
    clsPolyline* second = nullptr;
    clsPolyline* held = nullptr;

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

TEST_F(DocumentQueryTest, OneRunOffersHeldAndWorldFeaturesOnceEach) {
    Recorder query;
    EXPECT_EQ(doc().RunQuery(&query, -1), DS_OK);
    EXPECT_EQ(query.begins, 1);
    EXPECT_EQ(query.ends, 1);
    const std::vector<clsDrawnObject*> all = Sorted({first, second, held});
    EXPECT_EQ(Sorted(query.seen), all);

    // A world feature that the table holds as well is still offered once.
    ASSERT_EQ(doc().AddArea(WORLD_AREA, true), 0);
    ASSERT_EQ(doc().AddFeature(first, 0), 0);
    ASSERT_TRUE(doc().HoldsFeature(first));
    Recorder again;
    EXPECT_EQ(doc().RunQuery(&again, -1), DS_OK);
    EXPECT_EQ(Sorted(again.seen), all);
    // The table alone owns it from here on.
    ASSERT_EQ(world->RemoveFeature(first), DS_OK);
    Recorder after;
    doc().RunQuery(&after, -1);
    EXPECT_EQ(Sorted(after.seen), all);
}

TEST_F(DocumentQueryTest, AStoppedQueryEndsTheWholeRun) {
    struct Case {
        std::size_t stopAfter;
        bool cancelled;
        std::size_t offered;
    };
    // Held features come first; the world's lines after them.
    for (const Case& c : {Case{1, false, 1}, Case{2, false, 2}, Case{0, true, 0}, Case{0, false, 3}}) {
        Recorder query;
        query.stopAfter = c.stopAfter;
        query.cancelled = c.cancelled;
        const std::int32_t result = doc().RunQuery(&query, -1);
        EXPECT_EQ(query.seen.size(), c.offered) << c.stopAfter << c.cancelled;
        EXPECT_EQ(query.begins, 1);
        EXPECT_EQ(query.ends, 1);
        if (c.offered < 2) {
            EXPECT_EQ(result, c.stopAfter == 0 && !c.cancelled ? DS_OK : DS_STOP);
        }
        if (c.offered > 0) {
            EXPECT_EQ(query.seen[0], held);
        }
        // Stopped at a world line: the line's dataset offers no more.
        if (c.stopAfter == 2) {
            EXPECT_TRUE(query.seen[1] == first || query.seen[1] == second);
        }
    }
}

TEST_F(DocumentQueryTest, ADatasetWhoseSourceTheQueryDoesNotWantIsPassedOver) {
    source->SetEnabled(false);
    Recorder query;
    EXPECT_EQ(doc().RunQuery(&query, -1), DS_OK);
    EXPECT_EQ(query.seen, std::vector<clsDrawnObject*>{held});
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
