/*
 * Runs the native dataset through connecting, importing, flushing, reconnecting and unloading, on
 * work and document storages kept either in folders or in single files. The fixture makes a
 * document current, points the document's storage access at two storages it owns, and listens to
 * the dataset's notices. Tests add areas and lines through its helpers, then compare three views
 * of the result: the area's index, a walk of the tree, and the notices and reports heard. What
 * survives a reconnect is what was flushed, so the order Flush, Disconnect, Reconnect runs through
 * many of the tests. A further group makes the disk fail in the middle of a flush.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/exchange/NTFREAD.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "orbel/COREVAR.h"
#include "core/storage/DATASRC.h"
#include "core/storage/FTRINDEX.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/PROGRESS.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/STGMGR.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "platform/testing/testing.h"

namespace {

using stgtest::BoundsOf;
using stgtest::Created;
using stgtest::NewLine;
using stgtest::QuietReports;
using stgtest::SameRect;
using stgtest::Saw;

// Source ID of the records and part of the area IDs expected below. It has to differ from zero,
// since source 0 gets the shared writeable regions instead of its own.
constexpr std::uint16_t NATIVE_SOURCE = 3;

// Counts texts, not occurrences: a text that holds the part twice still counts once.
int CountSeen(const std::vector<std::string>& texts, const std::string& part) {
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                          [&](const std::string& text) { return text.find(part) != std::string::npos; }));
}

// A current document with work and document storages of the given type, and what stands in
// for the world dataset: the document's world finds the areas in the dataset.
class NativeDatasetTest : public ::testing::TestWithParam<const char*> {
protected:
    // The document, the storages and the access to them are all in place before the dataset is
    // made, because it reaches its storages through that access.
    void SetUp() override {
        m_pDoc = new clsCoreDoc;
        // Reads the member at each call, so a test may replace the dataset and the document's
        // world finds areas in the new one.
        stgtest::UseAreaWorld(*m_pDoc, [this] { return static_cast<clsDataset*>(dataset.get()); });
        m_pPreviousDoc = GetCoreApp()->SetDoc(m_pDoc);
        OpenStorages();
        clsDocumentStorageAccess access;
        // Looks at the members when called, so storages closed and opened again are picked up
        // without setting the access anew. A caller may pass null for what it does not want; the
        // answer is false while no document storage is open.
        access.getStorages = [this](clsStorage** work, clsStorage** document, bool* readOnly) {
            if (work) *work = m_pWork.get();
            if (document) *document = m_pDocument.get();
            if (readOnly) *readOnly = false;
            return m_pDocument != nullptr;
        };
        // Paths are taken in the work storage only; the document storage is left as it is.
        access.destroyStream = [this](const std::string& path) { DestroyElementByPath(m_pWork.get(), path); };
        m_PreviousAccess = SetDocumentStorageAccess(std::move(access));
        dataset = std::make_unique<clsNativeDataset>();
        dataset->AddHandler(this, &NativeDatasetTest::Heard);
    }
    // Undoes SetUp backwards: the dataset goes while its storages and document still exist, and
    // the document is deleted only once it is no longer the current one.
    void TearDown() override {
        dataset.reset();
        CloseStorages();
        SetDocumentStorageAccess(std::move(m_PreviousAccess));
        GetCoreApp()->SetDoc(m_pPreviousDoc);
        delete m_pDoc;
    }

    // A null parameter falls back to the folder storage.
    const char* StorageType() const { return GetParam() ? GetParam() : "filesystem"; }
    // The names are the same at each call, so a second call within a test opens what the first one
    // left on disk; the reconnect test depends on this. A failed assertion here ends only this
    // helper, not the test that called it.
    void OpenStorages() {
        const auto home = platform::testing::testHome();
        const std::string suffix = std::string(StorageType()) == "qdf" ? ".qdf" : "";
        m_pWork = NewStorageOfType(StorageType());
        m_pDocument = NewStorageOfType(StorageType());
        ASSERT_TRUE(m_pWork && m_pDocument);
        ASSERT_TRUE(m_pWork->Open((home / ("work" + suffix)).string(), STG_OPEN_CREATE));
        ASSERT_TRUE(m_pDocument->Open((home / ("doc" + suffix)).string(), STG_OPEN_CREATE));
    }
    // Copes with storages that were never made. The pointers are cleared as well, so the storage
    // access answers false until OpenStorages runs again.
    void CloseStorages() {
        if (m_pWork) m_pWork->Close(0);
        if (m_pDocument) m_pDocument->Close(0);
        m_pWork.reset();
        m_pDocument.reset();
    }

    // The context is the pointer given to AddHandler, which brings this static function back to
    // the fixture. Only the codes are kept, in the order they arrive.
    static void Heard(std::int32_t code, void*, void*, void* context, bool*) {
        auto* self = static_cast<NativeDatasetTest*>(context);
        self->notices.push_back(code);
    }

    // The caller owns the record returned. A Connect that answers DS_OK takes it over; after any
    // other answer it is still the caller's to delete.
    static clsDatasource* Source(const char* connection, std::int32_t type = DSTYPE_NATIVE,
                                 std::uint16_t sourceID = NATIVE_SOURCE) {
        return stgtest::SourceRecord("Roads", connection, type, sourceID).release();
    }
    void Connect() { ASSERT_EQ(dataset->Connect(Source("Native")), DS_OK); }
    // Without a number the pool picks one: the first areas of a fresh source get 1, 2 and so on. A
    // refusal fails the test but does not stop it.
    std::int32_t NewArea(const char* name, std::uint16_t number = ANY_AREA_NUMBER) {
        std::int32_t id = 0;
        EXPECT_EQ(dataset->CreateArea(name, NATIVE_SOURCE, number, &id), DS_OK);
        return id;
    }
    // Lines of the area with IDs first .. first + n - 1, side by side.
    std::int32_t Import(std::int32_t areaID, std::int32_t first, std::int32_t n, double x0 = 0) {
        // Line i starts at x0 + i * 2e6 and is 1e6 wide, so gaps of 1e6 stay between neighbours.
        // 300 lines from 0 end at 299 * 2e6 + 1e6 = 5.99e8.
        Created created;
        for (std::int32_t i = 0; i < n; ++i) created.Add(NewLine(areaID, first + i, x0 + i * 2e6, 1e6 * (i % 7), 1e6, 5e5));
        const std::int32_t result = dataset->AddImportedFeatures(&created.list, dataset->GetArea(areaID));
        // The dataset takes the accepted lines out of the list, so this helper suits only imports
        // that are expected to succeed whole.
        EXPECT_EQ(created.list.GetCount(), 0);
        return result;
    }
    // Reads the area's index, not the tree, and keeps the index's order, so two results can be
    // compared directly. The list is the caller's to delete, and a null one gives no IDs.
    std::vector<std::int32_t> IndexedIDs(std::int32_t areaID) {
        std::vector<std::int32_t> ids;
        std::unique_ptr<clsList> list(dataset->GetAreaFeatureIDs(areaID));
        for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
            std::int32_t id = 0;
            list->GetAt(i, &id);
            ids.push_back(id);
        }
        return ids;
    }
    // Every feature as key -> bounds, through a walk of the whole tree.
    std::map<std::pair<std::int32_t, std::int32_t>, Rectangle> Features() {
        // Keyed by area and feature ID, so a feature stored twice shows up once here; duplicates
        // need the multi-reference check instead.
        std::map<std::pair<std::int32_t, std::int32_t>, Rectangle> all;
        dataset->ForEachFeature(
            [](clsDrawnObject* feature, void* context) -> std::int32_t {
                (*static_cast<std::map<std::pair<std::int32_t, std::int32_t>, Rectangle>*>(context))
                    [{feature->GetAreaID(), feature->GetID()}] = BoundsOf(feature);
                return 0;
            },
            &all, Rectangle(-1e12, -1e12, 2e12, 2e12), -1);
        // The rectangle of the walk reaches from -1e12 to 1e12 on both axes, well beyond the
        // coordinates the tests use.
        return all;
    }

    // Tests may put another dataset here. The document's world follows by itself, but notices are
    // heard only after AddHandler is called on the new one.
    std::unique_ptr<clsNativeDataset> dataset;
    // Codes since the start of the test or the last clear; tests clear it just before the step
    // whose notices they compare.
    std::vector<std::int32_t> notices;
    // Owned by the fixture through a plain pointer and deleted in TearDown.
    clsCoreDoc* m_pDoc = nullptr;
    // Holds the state stream and the saved state, which makes it the storage the fault tests
    // replace.
    std::unique_ptr<clsStorage> m_pWork;
    std::unique_ptr<clsStorage> m_pDocument;

private:
    // What was current before the test, put back in TearDown so that tests do not affect one
    // another.
    clsCoreDoc* m_pPreviousDoc = nullptr;
    clsDocumentStorageAccess m_PreviousAccess;
};

// Runs each test of the fixture twice, once for each kind of storage.
INSTANTIATE_TEST_SUITE_P(Storages, NativeDatasetTest, ::testing::Values("filesystem", "qdf"));

// Needs neither document nor storage, so it stands outside the fixture. The kind test holds for
// the class itself and for the root class, but not for the world class.
TEST(NativeDatasetFactory, MakesANativeDatasetWithTheIDGiven) {
    std::unique_ptr<clsDataset> made(CreateDataset(DSCLASS_NATIVE, 4));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeName(), "DSNative");
    EXPECT_EQ(made->GetID(), 4u);
    EXPECT_TRUE(made->IsKindOf(DSCLASS_NATIVE));
    EXPECT_TRUE(made->IsKindOf(DSCLASS_ROOT));
    EXPECT_FALSE(made->IsKindOf(DSCLASS_WORLD));
}

TEST_P(NativeDatasetTest, ConnectRefusesDrivePathsAndNamesNoStorageTakes) {
    struct Case {
        const char* connection;
        std::int32_t type;
        std::int32_t result;
        bool reported;
    };
    // The accepted case has to stay last: once connected, the dataset would answer
    // DS_ALREADY_CONNECTED to whatever follows. The wrong source type is refused without a report,
    // unlike the bad names.
    const Case cases[] = {
        {"C:\\DATA", DSTYPE_NATIVE, DS_FAILED, true},
        {"d:/maps", DSTYPE_NATIVE, DS_FAILED, true},
        {"a/b", DSTYPE_NATIVE, DS_FAILED, true},
        {"..", DSTYPE_NATIVE, DS_FAILED, true},
        {"", DSTYPE_NATIVE, DS_FAILED, true},
        {"Default", DSTYPE_DEMAND_VECTOR, DS_WRONG_SOURCE, false},
        {"Default", DSTYPE_NATIVE, DS_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        QuietReports reports;
        std::unique_ptr<clsDatasource> source(Source(c.connection, c.type));
        EXPECT_EQ(dataset->Connect(source.get()), c.result);
        // Only a successful Connect takes the record; after a refusal the unique_ptr still deletes
        // it.
        if (c.result == DS_OK) source.release();
        EXPECT_EQ(Saw(reports.Texts(), "Unsupported connection string"), c.reported);
    }
    EXPECT_EQ(dataset->GetConnectionStatus(), DS_OK);
    EXPECT_EQ(dataset->GetAreaCount(), 0);
    std::unique_ptr<clsDatasource> another(Source("Other"));
    // A second record is refused even though its name is a good one, and it remains the test's
    // own.
    EXPECT_EQ(dataset->Connect(another.get()), DS_ALREADY_CONNECTED);
    EXPECT_EQ(dataset->CanConnect(another.get()), DS_ALREADY_CONNECTED);
    // A single notice after all these attempts: refused connections announce nothing.
    EXPECT_EQ(notices, std::vector<std::int32_t>{DSN_SOURCE_CONNECTED});
}

// Nothing is connected here, so there is neither a tree nor a record. Calls that need the tree
// answer DS_NOT_SUPPORTED, while Disconnect and Reconnect, which need a record, answer
// DS_WRONG_SOURCE.
TEST_P(NativeDatasetTest, OperationsWithoutTreeAnswerNotSupported) {
    EXPECT_EQ(dataset->AddFeature(nullptr), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->ForEachFeature(nullptr, nullptr, Rectangle(0, 0, 1, 1), -1), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->FindFeature(1, 1, nullptr), nullptr);
    EXPECT_EQ(dataset->Flush(), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->GetConnectionStatus(), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->Disconnect(), DS_WRONG_SOURCE);
    EXPECT_EQ(dataset->Reconnect(), DS_WRONG_SOURCE);
    std::int32_t id = 0;
    EXPECT_EQ(dataset->CreateArea("a", NATIVE_SOURCE, 1, &id), DS_NOT_SUPPORTED);
    EXPECT_EQ(id, UNASSIGNED_AREA_ID);
    EXPECT_TRUE(SameRect(dataset->GetBounds(), Rectangle(0, 0, 0, 0)));
}

TEST_P(NativeDatasetTest, AreaNumbersComeFromTheSourcesPool) {
    Connect();
    struct Case {
        std::uint16_t source;
        std::uint16_t number;
        std::int32_t result;
        std::int32_t id;
    };
    // The rows share one pool and build on each other. The first free choice takes 1 and the
    // request takes 7, so asking for either again is refused; the next free choice gives 2, not 8.
    // A source the dataset does not hold is refused before numbers matter.
    const Case cases[] = {
        {NATIVE_SOURCE, ANY_AREA_NUMBER, DS_OK, MakeAreaID(NATIVE_SOURCE, 1)},
        {NATIVE_SOURCE, 7, DS_OK, MakeAreaID(NATIVE_SOURCE, 7)},
        {NATIVE_SOURCE, 7, DS_NO_AREA_NUMBER, UNASSIGNED_AREA_ID},
        {NATIVE_SOURCE, 1, DS_NO_AREA_NUMBER, UNASSIGNED_AREA_ID},
        {NATIVE_SOURCE, ANY_AREA_NUMBER, DS_OK, MakeAreaID(NATIVE_SOURCE, 2)},
        {NATIVE_SOURCE + 1, ANY_AREA_NUMBER, DS_WRONG_SOURCE, UNASSIGNED_AREA_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::int32_t id = 0;
        EXPECT_EQ(dataset->CreateArea("sheet", c.source, c.number, &id), c.result);
        EXPECT_EQ(id, c.id);
        if (c.result == DS_OK) {
            clsArea* area = dataset->GetArea(c.id);
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->GetTileKind(), AREA_TILE_VECTOR);
            EXPECT_EQ(area->GetSheetName(), "sheet");
            EXPECT_TRUE(dataset->HasArea(c.id));
        }
    }
    // The three accepted rows; refused ones leave no area behind.
    EXPECT_EQ(dataset->GetAreaCount(), 3);
}

TEST_P(NativeDatasetTest, GetNextAreaAndCursorsWalkTheAreasInOrder) {
    Connect();
    // With no areas yet, the walk ends at once.
    EXPECT_EQ(dataset->GetNextArea(nullptr), nullptr);
    clsArea* areas[3];
    for (int i = 0; i < 3; ++i) {
        areas[i] = dataset->GetArea(NewArea("s"));
        // Sheets 50 wide, starting at x = 0, 100 and 200, with gaps between them for the window
        // below to tell apart.
        areas[i]->SetSheetBounds(Rectangle(i * 100.0, 0, 50, 50));
    }
    // An area the dataset does not hold: asking for the one after it starts again at the first
    // area.
    clsArea stranger("x", 99, false);
    const std::pair<clsArea*, clsArea*> steps[] = {
        {nullptr, areas[0]}, {areas[0], areas[1]}, {areas[2], nullptr}, {&stranger, areas[0]}};
    for (const auto& [given, next] : steps) EXPECT_EQ(dataset->GetNextArea(given), next);

    // Covers x from 120 to 220 and y from 10 to 20, so it meets the sheets at 100 to 150 and 200
    // to 250 and misses the one at 0 to 50.
    const Rectangle window(120, 10, 100, 10);
    std::unique_ptr<clsDatasetCursor> cursor(dataset->NewAreaCursor(&window));
    std::vector<clsArea*> met;
    clsArea* area = nullptr;
    while (cursor->Next(&area) == 0) met.push_back(area);
    EXPECT_EQ(met, (std::vector<clsArea*>{areas[1], areas[2]}));
    // Calling on past the end repeats the end code and clears the pointer, so no stale area is
    // left in it.
    EXPECT_EQ(cursor->Next(&area), AREA_CURSOR_END);
    EXPECT_EQ(area, nullptr);
    // Without a window the cursor passes over every area.
    std::unique_ptr<clsDatasetCursor> all(dataset->NewAreaCursor(nullptr));
    int n = 0;
    while (all->Next(&area) == 0) ++n;
    EXPECT_EQ(n, 3);
}

TEST_P(NativeDatasetTest, CharacteristicSizeFollowsTheMeanSizeAndTheExtent) {
    Connect();
    struct Case {
        const char* what;
        std::vector<Rectangle> lines;  // origin and size of each line; a negative width: no points
        std::int16_t before;
        std::int16_t after;
    };
    // The size is worked out only while the area's is 0: the area set to 4 keeps 4 whatever its
    // lines are. Lines without points give nothing to measure, so that area stays at 0, and an
    // empty import changes nothing.
    const Case cases[] = {
        // Mean width + mean height 1e9, extent 1e9: a = b = 1.
        {"unit", {{0, 0, 5e8, 5e8}, {0, 0, 5e8, 5e8}, {0, 0, 5e8, 5e8}}, 0, 1},
        // Mean 2e6 (a = -8) over an extent of 8e9 (b = 4): d = 12, three steps up.
        {"spread", {{0, 0, 1e6, 1e6}, {4e9 - 1e6, 4e9 - 1e6, 1e6, 1e6}}, 0, -5},
        {"set before", {{0, 0, 5e8, 5e8}}, 4, 4},
        {"degenerate", {{0, 0, -1, 0}, {0, 0, -1, 0}}, 0, 0},
        {"no polylines", {}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new area for each case, so feature IDs can start at 1 again and sizes do not carry
        // over.
        const std::int32_t areaID = NewArea(c.what);
        clsArea* area = dataset->GetArea(areaID);
        area->SetCharacteristicSize(c.before);
        Created created;
        std::int32_t id = 1;
        for (const Rectangle& r : c.lines) {
            if (r.Width() >= 0) {
                created.Add(NewLine(areaID, id++, r.MinX(), r.MinY(), r.Width(), r.Height()));
                continue;
            }
            // A polyline without points, which has no bounds of its own to add to the mean or the
            // extent.
            auto* empty = new clsPolyline(id++);
            empty->SetAreaID(areaID);
            created.Add(empty);
        }
        EXPECT_EQ(dataset->AddImportedFeatures(&created.list, area), DS_OK);
        EXPECT_EQ(area->GetCharacteristicSize(), c.after);
        // The case without lines has no feature 1 to look up.
        if (!c.lines.empty()) {
            clsDrawnObject* first = dataset->FindFeature(1, areaID, nullptr);
            ASSERT_NE(first, nullptr);
            // The import also hands the area's size to its lines, whether it was worked out or set
            // before.
            EXPECT_EQ(first->GetCharSize(), c.after);
            // The next ID follows the highest one imported: three lines numbered 1 to 3 leave 4.
            EXPECT_EQ(area->PeekNextFeatureID(), static_cast<std::uint32_t>(c.lines.size() + 1));
        }
    }
}

// 40000 is above 32767, the most a signed 16-bit count can hold; wrapped round it would be -25536
// and upset both the mean and the feature counts.
TEST_P(NativeDatasetTest, FortyThousandPolylinesCountBeyondSixteenBits) {
    Connect();
    const std::int32_t areaID = NewArea("big");
    Created created;
    // Lines of 1e6 x 1e6, half at each of two opposite corners of 4e9 x 4e9: mean 2e6,
    // extent 8e9, so -5 as above. Two places keep the tree to a few quadrants.
    for (std::int32_t i = 0; i < 40000; ++i) {
        // The far corner is set back by the line's own size, so the outer edge falls exactly on
        // 4e9, as the bounds checked below expect.
        const double corner = i % 2 == 0 ? 0 : 4e9 - 1e6;
        created.Add(NewLine(areaID, i + 1, corner, corner, 1e6, 1e6));
    }
    clsArea* area = dataset->GetArea(areaID);
    ASSERT_EQ(dataset->AddImportedFeatures(&created.list, area), DS_OK);
    EXPECT_EQ(area->GetCharacteristicSize(), -5);
    EXPECT_EQ(dataset->GetFeatureCount(areaID), 40000);
    // The unassigned ID asks for the total over all areas, here the same as the one area's count.
    EXPECT_EQ(dataset->GetFeatureCount(UNASSIGNED_AREA_ID), 40000);
    EXPECT_TRUE(SameRect(area->GetFeatureBounds(), Rectangle(0, 0, 4e9, 4e9)));
    EXPECT_TRUE(SameRect(area->GetSheetBounds(), Rectangle(0, 0, 4e9, 4e9)));
}

TEST_P(NativeDatasetTest, AFeatureTheTreeRefusesAndThoseAfterItStayTheListOwners) {
    Connect();
    const std::int32_t areaID = NewArea("a");
    clsArea* area = dataset->GetArea(areaID);
    Created created;
    created.Add(NewLine(areaID, 1, 0, 0, 1e6, 1e6));
    // No quadrant takes a line without finite bounds.
    created.Add(NewLine(areaID, 2, std::numeric_limits<double>::infinity(), 0, 1e6, 1e6));
    // Spans x from 5e6 to 6e6 and so gives the right edge of the area bounds checked at the end,
    // although it is not filed in the tree.
    created.Add(NewLine(areaID, 3, 5e6, 0, 1e6, 1e6));
    QuietReports reports;
    EXPECT_EQ(dataset->AddImportedFeatures(&created.list, area), DS_FAILED);
    ASSERT_EQ(created.list.GetCount(), 2);
    clsDrawnObject* left = nullptr;
    created.list.GetAt(0, &left);
    // The refused line is now at the head of the list, with the untried one behind it.
    EXPECT_EQ(left->GetID(), 2);
    EXPECT_NE(dataset->FindFeature(1, areaID, nullptr), nullptr);
    EXPECT_EQ(dataset->FindFeature(3, areaID, nullptr), nullptr);
    // The refused line does not spoil the area's bounds.
    EXPECT_TRUE(SameRect(area->GetFeatureBounds(), Rectangle(0, 0, 6e6, 1e6)));
}

TEST_P(NativeDatasetTest, FlushDisconnectAndReconnectGiveBackAreasFeaturesAndIndex) {
    Connect();
    const std::int32_t first = NewArea("first");
    const std::int32_t second = NewArea("second", 9);
    ASSERT_EQ(Import(first, 1, 300), DS_OK);
    // Starts at 7e8, clear of the first area's lines, which end at 5.99e8.
    ASSERT_EQ(Import(second, 10, 50, 7e8), DS_OK);
    // A feature added on its own after the import.
    clsPolyline* extra = NewLine(second, 500, -3e8, -2e8, 1e5, 1e5);
    // Lies to the left of and below everything imported, so the dataset's bounds have to grow to
    // take it in.
    ASSERT_EQ(dataset->AddFeature(extra), 0);
    EXPECT_NE(std::count(notices.begin(), notices.end(), DSN_BOUNDS_CHANGED), 0);

    // Copies of the keys and bounds, taken now because Disconnect drops the features themselves.
    // 300 + 50 + 1 lines make 351.
    const auto features = Features();
    ASSERT_EQ(features.size(), 351u);
    const auto firstIDs = IndexedIDs(first);
    const auto secondIDs = IndexedIDs(second);
    ASSERT_EQ(firstIDs.size(), 300u);
    ASSERT_EQ(secondIDs.size(), 51u);
    const Rectangle bounds = dataset->GetBounds();
    // Plain values of an area, since the area objects do not outlive the Disconnect they are
    // compared across.
    struct AreaState {
        std::int32_t id;
        std::string name;
        Rectangle featureBounds;
        std::uint32_t nextID;
    };
    std::vector<AreaState> areas;
    for (clsArea* a = dataset->GetNextArea(nullptr); a; a = dataset->GetNextArea(a))
        areas.push_back({a->GetAreaID(), a->GetSheetName(), a->GetFeatureBounds(), a->PeekNextFeatureID()});

    // Disconnect alone does not write the tree; without this Flush the Reconnect below would find
    // no state stream.
    ASSERT_EQ(dataset->Flush(), DS_OK);
    notices.clear();
    ASSERT_EQ(dataset->Disconnect(), DS_OK);
    // Each area is announced as dropped before the source itself is, so a listener can let go of
    // areas first.
    EXPECT_EQ(notices, (std::vector<std::int32_t>{DSN_AREA_DROPPED, DSN_AREA_DROPPED, DSN_SOURCE_DISCONNECTED}));
    EXPECT_EQ(dataset->GetAreaCount(), 0);
    EXPECT_EQ(GetAreaInDoc(m_pDoc, first), nullptr);
    // Everything written reaches the files: the storages are closed and opened again.
    CloseStorages();
    // Opens the same files through new storage objects, which the storage access hands to the
    // dataset on its next request.
    OpenStorages();

    // Works from the record, which the dataset keeps after a Disconnect.
    ASSERT_EQ(dataset->Reconnect(), DS_OK);
    std::vector<AreaState> again;
    for (clsArea* a = dataset->GetNextArea(nullptr); a; a = dataset->GetNextArea(a))
        again.push_back({a->GetAreaID(), a->GetSheetName(), a->GetFeatureBounds(), a->PeekNextFeatureID()});
    // Stops the test here if the counts differ, since the loop below indexes both vectors by the
    // same position.
    ASSERT_EQ(again.size(), areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
        EXPECT_EQ(again[i].id, areas[i].id);
        EXPECT_EQ(again[i].name, areas[i].name);
        EXPECT_TRUE(SameRect(again[i].featureBounds, areas[i].featureBounds));
        // The ID counter has to come back too, or new features could be given IDs that are already
        // in use.
        EXPECT_EQ(again[i].nextID, areas[i].nextID);
    }
    EXPECT_TRUE(SameRect(dataset->GetBounds(), bounds));
    EXPECT_EQ(IndexedIDs(first), firstIDs);
    EXPECT_EQ(IndexedIDs(second), secondIDs);
    EXPECT_EQ(dataset->GetFeatureCount(UNASSIGNED_AREA_ID), 351);
    const auto read = Features();
    ASSERT_EQ(read.size(), features.size());
    for (const auto& [key, rect] : features) {
        auto it = read.find(key);
        ASSERT_NE(it, read.end()) << key.first << ":" << key.second;
        EXPECT_TRUE(SameRect(it->second, rect));
    }
    // Looks up the line that was added singly: it must be in the index as well as in the tree that
    // was walked above.
    clsDrawnObject* found = dataset->FindFeature(500, second, nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(SameRect(BoundsOf(found), Rectangle(-3e8, -2e8, 1e5, 1e5)));
}

TEST_P(NativeDatasetTest, ASavedStateCarriesTheRecordANewDatasetReconnectsWith) {
    Connect();
    const std::int32_t areaID = NewArea("kept", 5);
    ASSERT_EQ(Import(areaID, 1, 12), DS_OK);
    ASSERT_EQ(dataset->Flush(), DS_OK);
    ASSERT_EQ(dataset->SaveState(m_pWork.get()), DS_OK);
    // A connected dataset refuses to load a state over the one it has.
    EXPECT_EQ(dataset->LoadState(m_pWork.get()), DS_STILL_CONNECTED);
    const std::uint32_t savedID = dataset->GetID();
    // Gone before the next dataset loads, as between two sessions on the same storages.
    dataset.reset();

    dataset = std::make_unique<clsNativeDataset>();
    dataset->AddHandler(this, &NativeDatasetTest::Heard);
    ASSERT_EQ(dataset->LoadState(m_pWork.get()), DS_OK);
    EXPECT_EQ(dataset->GetID(), savedID);
    // Loading brings back the record with its name and connection string, but the features come
    // only with the Reconnect that follows.
    clsDatasource* source = dataset->GetDatasource(NATIVE_SOURCE);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetSourceName(), "Roads");
    EXPECT_EQ(source->GetConnectString(), "Native");
    ASSERT_EQ(dataset->Reconnect(), DS_OK);
    EXPECT_EQ(dataset->GetFeatureCount(areaID), 12);
    // The pool remembers the area's number.
    std::int32_t id = 0;
    // Number 5 was taken before the state was saved; a pool that started empty would hand it out
    // again, and two areas would share one ID.
    EXPECT_EQ(dataset->CreateArea("again", NATIVE_SOURCE, 5, &id), DS_NO_AREA_NUMBER);
}

// Without a Flush there is no state stream to read, so Reconnect fails and the dataset behaves as
// if it had never been connected, apart from the record it still holds.
TEST_P(NativeDatasetTest, ReconnectWithoutStateStaysDisconnected) {
    Connect();
    NewArea("lost");
    ASSERT_EQ(dataset->Disconnect(), DS_OK);
    QuietReports reports;
    EXPECT_EQ(dataset->Reconnect(), DS_FAILED);
    EXPECT_TRUE(Saw(reports.Texts(), "No quadtree state stream found."));
    EXPECT_EQ(dataset->GetConnectionStatus(), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->GetAreaCount(), 0);
    // The record stays until it is released.
    clsDatasource* source = dataset->GetDatasource(NATIVE_SOURCE);
    ASSERT_NE(source, nullptr);
    // Releasing hands the record back to the caller, who then has to delete it.
    EXPECT_EQ(dataset->ReleaseDatasource(source), DS_OK);
    delete source;
    EXPECT_EQ(dataset->GetDatasource(NATIVE_SOURCE), nullptr);
}

TEST_P(NativeDatasetTest, ADamagedStateStreamIsRefusedWhole) {
    Connect();
    ASSERT_EQ(Import(NewArea("a"), 1, 20), DS_OK);
    ASSERT_EQ(dataset->Flush(), DS_OK);
    ASSERT_EQ(dataset->Disconnect(), DS_OK);
    {
        // Takes the name from the connection string in Connect, which makes it open the dataset's
        // own stream.
        clsStorageManager manager("Native");
        std::unique_ptr<platform::sys::File> stream = manager.OpenWorkStream(NATIVE_STATE_STREAM);
        ASSERT_TRUE(stream);
        // Cuts the stream in half, so that reading begins well and fails on the way.
        stream->SetLength(stream->GetLength() / 2);
        stream->Close();
    }
    notices.clear();
    QuietReports reports;
    EXPECT_EQ(dataset->Reconnect(), DS_FAILED);
    EXPECT_TRUE(Saw(reports.Texts(), "Unable to read quadtree state stream"));
    EXPECT_EQ(dataset->GetAreaCount(), 0);
    EXPECT_EQ(GetAreaInDoc(m_pDoc, MakeAreaID(NATIVE_SOURCE, 1)), nullptr);
    // The area was read and announced before the damage was met, so it has to be withdrawn with a
    // notice of its own; listeners are not left with an area that is gone.
    EXPECT_EQ(notices, (std::vector<std::int32_t>{DSN_AREA_ADDED, DSN_AREA_DROPPED}));
}

// The single-file storage takes a data file that fails; the folder storage has no such hook.
class NativeDatasetFullDiskTest : public NativeDatasetTest {};
// Leaves out the folder storage, to which no failing data file can be given.
INSTANTIATE_TEST_SUITE_P(SingleFile, NativeDatasetFullDiskTest, ::testing::Values("qdf"));

TEST_P(NativeDatasetFullDiskTest, AFlushThatFillsTheDiskFailsAndLeavesNoHalfState) {
    // The disk fills at the stream's first room (no content file yet, nothing to report), or
    // once the state is being written.
    for (const auto& [failAfter, reported] : {std::pair{1, 0}, std::pair{3, 1}}) {
        SCOPED_TRACE(failAfter);
        auto plan = std::make_shared<stgtest::FaultPlan>();
        // Closes the storage from SetUp, or from the pass before, and puts one in its place whose
        // data file follows the plan.
        m_pWork->Close(0);
        m_pWork = std::make_unique<clsQdfFile>(stgtest::Faulty(plan));
        // A file of its own for each pass, so the second does not open what the first wrote.
        const std::string name = "faulty" + std::to_string(failAfter) + ".qdf";
        ASSERT_TRUE(m_pWork->Open((platform::testing::testHome() / name).string(), STG_OPEN_CREATE));
        // A fresh dataset for each pass, because the one before keeps its record after Disconnect.
        dataset = std::make_unique<clsNativeDataset>();
        Connect();
        ASSERT_EQ(Import(NewArea("a"), 1, 20), DS_OK);
        // Counted from the writes made so far, so that the failure falls within Flush and not in
        // opening the file or importing.
        plan->failAt = plan->writes + failAfter;
        {
            QuietReports reports;
            EXPECT_EQ(dataset->Flush(), DS_FAILED);
            EXPECT_EQ(CountSeen(reports.Texts(), "Quadtree commit failed!"), reported);
        }
        // Still connected, with everything in memory.
        EXPECT_EQ(dataset->GetConnectionStatus(), DS_OK);
        // A failed flush must not cost the features: all 20 are still reachable through the tree.
        EXPECT_EQ(Features().size(), 20u);
        ASSERT_EQ(dataset->Disconnect(), DS_OK);
        // The file works again from here, so the Reconnect below fails for want of a stream and
        // not because of the disk.
        plan->dead = false;
        plan->failAt = 0;
        QuietReports reports;
        // Finding no stream at all shows that the failed flush left no partly written state to be
        // read later.
        EXPECT_EQ(dataset->Reconnect(), DS_FAILED);
        EXPECT_TRUE(Saw(reports.Texts(), "No quadtree state stream found."));
    }
}

// The three areas use the same feature IDs, 1 to 40, so only the area ID tells their features
// apart. The kept and emptied lines lie on top of each other, and the unloaded ones, shifted by
// 1e6, fall in the gaps between them; all are mixed in the same part of the tree.
TEST_P(NativeDatasetTest, EmptyAndUnloadTakeOnlyTheirAreasFeatures) {
    Connect();
    const std::int32_t kept = NewArea("kept");
    const std::int32_t emptied = NewArea("emptied");
    const std::int32_t unloaded = NewArea("unloaded");
    ASSERT_EQ(Import(kept, 1, 40), DS_OK);
    ASSERT_EQ(Import(emptied, 1, 40), DS_OK);
    ASSERT_EQ(Import(unloaded, 1, 40, 1e6), DS_OK);
    // Someone still holds a feature of the emptied area.
    clsDrawnObject* held = dataset->FindFeature(5, emptied, nullptr);
    ASSERT_NE(held, nullptr);
    // The extra reference is what brings on the report below. The feature is destroyed in spite of
    // it, so the pointer is not used after EmptyArea.
    held->AddRef();
    {
        QuietReports reports;
        EXPECT_EQ(dataset->EmptyArea(emptied), DS_OK);
        // Reports name a feature as area ID, colon, feature ID.
        EXPECT_TRUE(Saw(reports.Texts(), "Feature " + std::to_string(emptied) + ":5 ref'd on destruction"));
        EXPECT_TRUE(Saw(reports.Texts(), "clsNativeDataset::UnloadFeatures"));
        EXPECT_FALSE(Saw(reports.Texts(), "still in qtree"));
    }
    // Emptying removes the features and keeps the area, while unloading further down removes both.
    EXPECT_TRUE(dataset->HasArea(emptied));
    EXPECT_EQ(dataset->GetFeatureCount(emptied), 0);
    EXPECT_EQ(dataset->FindFeature(6, emptied, nullptr), nullptr);

    notices.clear();
    EXPECT_EQ(dataset->UnloadArea(unloaded), DS_OK);
    EXPECT_FALSE(dataset->HasArea(unloaded));
    EXPECT_EQ(std::count(notices.begin(), notices.end(), DSN_AREA_DROPPED), 1);
    // The drop is announced during the unloading; the last notice heard is one of progress.
    EXPECT_EQ(notices.back(), PROGRESS_NOTICE);
    EXPECT_EQ(GetAreaInDoc(m_pDoc, unloaded), nullptr);
    EXPECT_EQ(dataset->GetFeatureCount(kept), 40);
    EXPECT_EQ(Features().size(), 40u);
    // Its number is free again.
    EXPECT_EQ(NewArea("again", AreaNumberOfArea(unloaded)), unloaded);
    // The new area under the old ID starts empty, so no index entries of the unloaded one were
    // left behind.
    EXPECT_EQ(dataset->GetFeatureCount(unloaded), 0);
    EXPECT_EQ(dataset->EmptyArea(MakeAreaID(NATIVE_SOURCE, 77)), DS_NOT_SUPPORTED);
}

TEST_P(NativeDatasetTest, OptionsBulkModeAndTheMultiReferenceCheck) {
    Connect();
    {
        QuietReports reports;
        // Option names are matched without regard to case, and so is the value. The mode is a
        // count: ON takes it from 0 to 1.
        dataset->SetOption("bulkmode", const_cast<char*>("ON"));
        EXPECT_EQ(dataset->GetQuadtree()->GetBulkCount(), 1);
        dataset->SetOption("BulkMode", const_cast<char*>("off"));
        // One off more than there were ons: the count goes from 1 to 0 to -1, and only the step
        // below zero is reported.
        dataset->SetOption("BulkMode", const_cast<char*>("off"));
        EXPECT_EQ(dataset->GetQuadtree()->GetBulkCount(), -1);
        EXPECT_EQ(CountSeen(reports.Texts(), "BulkMode < 0 (-1)"), 1);
        // This option reads its value through a pointer to a 32-bit integer, not from text.
        std::int32_t limit = 40;
        dataset->SetOption("PageInQueryLimit", &limit);
        EXPECT_EQ(dataset->GetQuadtree()->GetPageInQueryLimit(), 40);
        // A negative limit brings back the default.
        limit = -1;
        dataset->SetOption("PageInQueryLimit", &limit);
        EXPECT_EQ(dataset->GetQuadtree()->GetPageInQueryLimit(), QT_DEFAULT_PAGE_IN_QUERY_LIMIT);
        dataset->SetOption("NoSuchOption", nullptr);
    }
    const std::int32_t areaID = NewArea("a");
    ASSERT_EQ(Import(areaID, 1, 10), DS_OK);
    struct Case {
        const char* option;
        int copies;  // extra copies of features stored elsewhere
        std::vector<std::string> reports;
    };
    const std::string sheet = std::to_string(areaID);
    // The cases share one dataset, so the copies added by the third are still there for the
    // fourth, which adds none and yet finds both errors. The silent form drops only the message
    // that all is well; errors are reported by either form.
    const Case cases[] = {
        {"DebugCheckForMultiRefsSilent", 0, {}},
        {"DebugCheckForMultiRefs", 0, {"No Errors detected in 'Roads'"}},
        {"debugcheckformultirefs", 2,
         {"Feature " + sheet + ":3 is stored more than once", "Feature " + sheet + ":4 is stored more than once",
          "Dataset 'Roads' storage contains 2 multi-ref errors"}},
        {"DebugCheckForMultiRefsSilent", 0,
         {"Feature " + sheet + ":3 is stored more than once", "Feature " + sheet + ":4 is stored more than once",
          "Dataset 'Roads' storage contains 2 multi-ref errors"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // A copy under a feature's key, far away, lands in another quadrant.
        for (int i = 0; i < c.copies; ++i)
            ASSERT_EQ(dataset->AddFeature(NewLine(areaID, 3 + i, 9e9 + i * 1e6, 9e9, 1e5, 1e5)), 0);
        QuietReports reports;
        dataset->SetOption(c.option, nullptr);
        // Compares the total as well, so a report beyond those listed fails the case.
        EXPECT_EQ(reports.Texts().size(), c.reports.size());
        for (const std::string& text : c.reports) EXPECT_EQ(CountSeen(reports.Texts(), text), 1) << text;
    }
}

// Reset clears the area's index and leaves the features in the tree, from which the rebuild has to
// find them all again. The count falls to 0 in between because it is answered from the index.
TEST_P(NativeDatasetTest, RebuildFeatureIndexIndexesEveryFeatureAgain) {
    Connect();
    const std::int32_t areaID = NewArea("a");
    ASSERT_EQ(Import(areaID, 1, 25), DS_OK);
    const auto ids = IndexedIDs(areaID);
    clsFeatureIndex(areaID, dataset->GetQuadtree()).Reset();
    EXPECT_EQ(dataset->GetFeatureCount(areaID), 0);
    EXPECT_TRUE(dataset->RebuildFeatureIndex(true));
    EXPECT_EQ(IndexedIDs(areaID), ids);
}

TEST_P(NativeDatasetTest, WriteableRegionsAreItsOwnOnlyForASourceOtherThanZero) {
    // Without a record: the shared empty regions.
    const clsPolyRegion* emptyRegion = dataset->GetWriteableRegion();
    const clsPolyRegion* emptyText = dataset->GetWriteableRegionTextAndSymbols();
    EXPECT_NE(emptyRegion, emptyText);
    for (const std::uint16_t id : {std::uint16_t{0}, NATIVE_SOURCE}) {
        SCOPED_TRACE(id);
        dataset = std::make_unique<clsNativeDataset>();
        ASSERT_EQ(dataset->Connect(Source("Native", DSTYPE_NATIVE, id)), DS_OK);
        const bool own = id != 0;
        // Selects the const overloads, which must give the same regions as the others.
        const clsNativeDataset& constant = *dataset;
        EXPECT_EQ(dataset->GetWriteableRegion() == emptyRegion, !own);
        EXPECT_EQ(dataset->GetWriteableRegionTextAndSymbols() == emptyText, !own);
        EXPECT_EQ(constant.GetWriteableRegion(), dataset->GetWriteableRegion());
        EXPECT_EQ(constant.GetWriteableRegionTextAndSymbols(), dataset->GetWriteableRegionTextAndSymbols());
        // Regions and text regions stay apart in both cases, shared or own.
        EXPECT_NE(dataset->GetWriteableRegion(), dataset->GetWriteableRegionTextAndSymbols());
    }
}

// Calls the handler directly with the request the tree would send. The answer is the manager
// written into the request, with the handled flag set.
TEST_P(NativeDatasetTest, StorageRequestsAreAnsweredWithTheDatasetsManager) {
    Connect();
    clsStorageRequest request;
    bool handled = false;
    dataset->OnNotify(QTN_STORAGE_REQUEST, &request, nullptr, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(request.manager, dataset->GetStorageManager());
    ASSERT_NE(request.manager, nullptr);
    EXPECT_EQ(request.manager->GetName(), "Native");
    // The first quadtree is that of the connected dataset, and null again once it has
    // disconnected.
    EXPECT_EQ(clsNativeDataset::GetFirstQuadtree(), dataset->GetQuadtree());
    ASSERT_EQ(dataset->Disconnect(), DS_OK);
    EXPECT_EQ(clsNativeDataset::GetFirstQuadtree(), nullptr);
}

std::string NTFSheet() { return (std::filesystem::path(NTF_TESTDATA) / "sheet.ntf").string(); }

TEST_P(NativeDatasetTest, AnNTFFileImportsThroughTheReaderIntoAnAreaItNames) {
    Connect();
    clsNTFReader reader;
    // A first reading of the file, only to learn the section name the import is expected to give
    // the area.
    ASSERT_EQ(reader.Open(NTFSheet().c_str(), 0), 0);
    const std::string section = reader.ReadSectionReference();
    reader.Close();
    std::int32_t areaID = 0;
    ASSERT_EQ(dataset->ImportFile(NTFSheet().c_str(), NATIVE_SOURCE, ANY_AREA_NUMBER, nullptr, &areaID), DS_OK);
    EXPECT_EQ(areaID, MakeAreaID(NATIVE_SOURCE, 1));
    clsArea* area = dataset->GetArea(areaID);
    ASSERT_NE(area, nullptr);
    // The reader keeps the section field as it stands, blanks and all.
    std::string name = area->GetSheetName();
    // Trims both ends. A name of blanks only is emptied by the first erase, and the second then
    // has nothing to remove.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, section);
    // Makes sure the comparison above is with a name from inside the file and not with its path.
    EXPECT_NE(section, NTFSheet());
    EXPECT_GT(dataset->GetFeatureCount(areaID), 0);
    // The index's count against a walk of the tree: the two agree only if each imported feature is
    // filed and indexed under a key of its own.
    EXPECT_EQ(static_cast<std::size_t>(dataset->GetFeatureCount(areaID)), Features().size());
}

// The import into the held area succeeds with either setting; the setting decides only whether the
// options are filled in.
TEST_P(NativeDatasetTest, ImportingIntoAHeldAreaWithFeaturesSetsOptionsOnlyWhenAllowed) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        const std::string ini = (platform::testing::testHome() / "doc.ini").string();
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the document is given its name.
        std::ofstream(ini) << symtest::WithSymbolFiles(std::string("[General]\nAllowImportIfNotEmpty=") +
                                                       (allowed ? "1" : "0") + "\n");
        m_pDoc->SetIniFileName(ini.c_str());
        // A new dataset for each pass, with an empty pool, so that area number 4 can be taken
        // again.
        dataset = std::make_unique<clsNativeDataset>();
        dataset->AddHandler(this, &NativeDatasetTest::Heard);
        Connect();
        const std::int32_t held = NewArea("held", 4);
        ASSERT_EQ(Import(held, 1000, 5), DS_OK);
        clsNamedValueArray options;
        std::int32_t areaID = 0;
        // Names a number already in use. CreateArea would refuse it, but the import goes into the
        // area that holds it.
        ASSERT_EQ(dataset->ImportFile(NTFSheet().c_str(), NATIVE_SOURCE, 4, &options, &areaID), DS_OK);
        EXPECT_EQ(areaID, held);
        EXPECT_EQ(dataset->GetAreaCount(), 1);
        // More than the five lines from before: the import adds to them and does not replace them.
        EXPECT_GT(dataset->GetFeatureCount(held), 5);
        if (!allowed) {
            EXPECT_EQ(options.GetCount(), 0);
            continue;
        }
        const clsNamedValue* empty = options.Find("EMPTY", CV_ANY);
        const clsNamedValue* first = options.Find("MINFEATUREID", CV_ANY);
        // A name that is not found gives the address of NullNamedValue and not a null pointer, so
        // that is what to compare with.
        ASSERT_NE(empty, &NullNamedValue);
        ASSERT_NE(first, &NullNamedValue);
        EXPECT_EQ(empty->AsByte(), 0);
        // The held lines are numbered 1000 to 1004, so the first ID free for imported features is
        // 1005.
        EXPECT_EQ(first->AsLong(), 1005);
    }
}

}  // namespace
