// The raster dataset base and the native raster dataset: connection, areas, the area cursor,
// images imported into areas, and the feature state and tiles kept across a reconnection.
#include "core/document/tests/symbol_files.h"
#include "core/storage/RASTERDS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/RASTER.h"
#include "core/storage/STGMGR.h"
#include "core/storage/tests/module_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/tests/image_module.h"
#include "orbel/COREVAR.h"
#include "platform/sys/file.h"
#include "platform/testing/testing.h"

namespace {

using stgtest::Created;
using stgtest::ImageModule;
using stgtest::METRE;
using stgtest::PathIn;
using stgtest::QuietReports;
using stgtest::SameRect;
using stgtest::Saw;

// Becomes the upper 16 bits of the source's area IDs: number 3 gives 0x00050003.
constexpr std::uint16_t PHOTO_SOURCE = 5;

// A record of the photos, for a dataset to take.
clsDatasource* Photos(const char* connection, std::int32_t type = DSTYPE_NATIVE_RASTER,
                      std::uint16_t sourceID = PHOTO_SOURCE) {
    // Gives up ownership: Connect takes the record when it answers DS_OK, and a refused record is
    // still the caller's to delete.
    return stgtest::SourceRecord("Photos", connection, type, sourceID).release();
}

// A current document with work and document storages, and what stands in for the world
// dataset: the document's world finds the areas in the dataset.
class NativeRasterTest : public ::testing::Test {
protected:
    // The order matters: document and storages must be reachable before the dataset is made and
    // connected. The finder reads the dataset member when it is called, so a test may replace the
    // dataset, and until one exists the finder answers null.
    void SetUp() override {
        m_pDoc = new clsCoreDoc;
        stgtest::UseAreaWorld(*m_pDoc, [this] { return static_cast<clsDataset*>(dataset.get()); });
        const std::string ini = PathIn("rasterds.ini");
        std::ofstream(ini, std::ios::binary) << symtest::WithSymbolFiles("");
        m_pDoc->SetIniFileName(ini.c_str());
        m_pPreviousDoc = GetCoreApp()->SetDoc(m_pDoc);
        const auto home = platform::testing::testHome();
        m_pWork = NewStorageOfType("filesystem");
        m_pDocument = NewStorageOfType("filesystem");
        ASSERT_TRUE(m_pWork && m_pDocument);
        ASSERT_TRUE(m_pWork->Open((home / "work").string(), STG_OPEN_CREATE));
        ASSERT_TRUE(m_pDocument->Open((home / "doc").string(), STG_OPEN_CREATE));
        clsDocumentStorageAccess access;
        access.getStorages = [this](clsStorage** work, clsStorage** document, bool* readOnly) {
            if (work) *work = m_pWork.get();
            if (document) *document = m_pDocument.get();
            if (readOnly) *readOnly = false;
            return m_pDocument != nullptr;
        };
        access.destroyStream = [this](const std::string& path) { DestroyElementByPath(m_pWork.get(), path); };
        m_PreviousAccess = SetDocumentStorageAccess(std::move(access));
        dataset = std::make_unique<clsNativeRaster>();
        dataset->AddHandler(this, &NativeRasterTest::Heard);
    }
    // Runs backwards: the dataset goes while its storages and the document still exist, and the
    // access, whose lambdas point here, is taken out before the fixture ends. GoogleTest calls
    // this also when SetUp stopped at a failed assertion, hence the null checks on the storages.
    void TearDown() override {
        dataset.reset();
        if (m_pWork) m_pWork->Close(0);
        if (m_pDocument) m_pDocument->Close(0);
        m_pWork.reset();
        m_pDocument.reset();
        SetDocumentStorageAccess(std::move(m_PreviousAccess));
        GetCoreApp()->SetDoc(m_pPreviousDoc);
        delete m_pDoc;
    }

    static void Heard(std::int32_t code, void*, void*, void* context, bool*) {
        auto* self = static_cast<NativeRasterTest*>(context);
        // Codes pile up in order of arrival, so a test that looks at one step clears the list
        // before it.
        self->notices.push_back(code);
    }

    void Connect() { ASSERT_EQ(dataset->Connect(Photos("Rasters")), DS_OK); }
    std::int32_t NewArea(const char* name, std::uint16_t number = ANY_AREA_NUMBER) {
        std::int32_t id = 0;
        EXPECT_EQ(dataset->CreateArea(name, PHOTO_SOURCE, number, &id), DS_OK);
        return id;
    }
    std::vector<clsArea*> Areas() {
        std::vector<clsArea*> areas;
        for (clsArea* area = dataset->GetNextArea(nullptr); area; area = dataset->GetNextArea(area))
            areas.push_back(area);
        return areas;
    }

    std::unique_ptr<clsNativeRaster> dataset;
    std::vector<std::int32_t> notices;
    clsCoreDoc* m_pDoc = nullptr;
    std::unique_ptr<clsStorage> m_pWork;
    std::unique_ptr<clsStorage> m_pDocument;

private:
    clsCoreDoc* m_pPreviousDoc = nullptr;
    clsDocumentStorageAccess m_PreviousAccess;
};

}  // namespace

// A native raster is of the raster kind and the root kind but not of DSCLASS_NATIVE, although the
// names suggest it, so code asking for that kind passes it by.
TEST(NativeRasterFactory, MakesANativeRasterWithTheIDGiven) {
    std::unique_ptr<clsDataset> made(CreateDataset(DSCLASS_NATIVE_RASTER, 9));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetTypeName(), "DSNtvRas");
    EXPECT_EQ(made->GetID(), 9u);
    for (const std::uint32_t type : {DSCLASS_NATIVE_RASTER, DSCLASS_RASTER, DSCLASS_ROOT})
        EXPECT_TRUE(made->IsKindOf(type)) << type;
    EXPECT_FALSE(made->IsKindOf(DSCLASS_NATIVE));
    EXPECT_FALSE(made->IsKindOf(DSCLASS_DEMAND_RASTER));
}

// One dataset goes through the whole table, so a refused connection must leave it free for the
// next, and the accepted one has to come last. CanConnect looks at the source type and leaves the
// string to Connect, which is why a bad string still gets DS_OK from it.
TEST_F(NativeRasterTest, ConnectionStringsNameAStorageInsideTheDocument) {
    struct Case {
        const char* connection;
        std::int32_t type;
        std::int32_t result;
        bool reported;
    };
    const Case cases[] = {
        {"C:Photos", DSTYPE_NATIVE_RASTER, DS_FAILED, true},
        {"C:\\Photos", DSTYPE_NATIVE_RASTER, DS_FAILED, true},
        {"Photos\\2020", DSTYPE_NATIVE_RASTER, DS_FAILED, true},
        {"a/b", DSTYPE_NATIVE_RASTER, DS_FAILED, true},
        {"..", DSTYPE_NATIVE_RASTER, DS_FAILED, true},
        {"", DSTYPE_NATIVE_RASTER, DS_FAILED, true},
        {"Rasters", DSTYPE_NATIVE, DS_WRONG_SOURCE, false},
        {"Rasters", DSTYPE_NATIVE_RASTER, DS_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        QuietReports reports;
        std::unique_ptr<clsDatasource> source(Photos(c.connection, c.type));
        EXPECT_EQ(dataset->CanConnect(source.get()), c.type == DSTYPE_NATIVE_RASTER ? DS_OK : DS_WRONG_SOURCE);
        EXPECT_EQ(dataset->Connect(source.get()), c.result);
        // The dataset owns the record from here; after a refusal the unique_ptr still does and
        // deletes it.
        if (c.result == DS_OK) source.release();
        EXPECT_EQ(Saw(reports.Texts(), std::string("Unsupported connection string:\n") + c.connection), c.reported);
    }
    EXPECT_EQ(dataset->GetConnectionStatus(), DS_OK);
    EXPECT_EQ(dataset->GetAreaCount(), 0);
    EXPECT_EQ(dataset->GetNextArea(nullptr), nullptr);
    EXPECT_EQ(dataset->GetFeatureCount(UNASSIGNED_AREA_ID), 0);
    std::unique_ptr<clsDatasource> another(Photos("Other"));
    EXPECT_EQ(dataset->CanConnect(another.get()), DS_ALREADY_CONNECTED);
    // The refused attempts sent no notices: the one entry is from the last row.
    EXPECT_EQ(notices, std::vector<std::int32_t>{DSN_SOURCE_CONNECTED});
}

// Two answers are told apart: what needs an open connection gives DS_NOT_SUPPORTED, while
// Disconnect and Reconnect, with no record held, give DS_WRONG_SOURCE. A feature count of -1 means
// not connected, where a connected and empty dataset gives 0.
TEST_F(NativeRasterTest, NotConnectedTheFeatureOperationsAnswerNotSupported) {
    EXPECT_EQ(dataset->AddFeature(nullptr), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->RemoveFeatureByID(1, 1, nullptr), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->ForEachFeature(nullptr, nullptr, Rectangle(0, 0, 1, 1), -1), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->RunQuery(nullptr, 0), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->FindFeature(1, 1, nullptr), nullptr);
    EXPECT_EQ(dataset->GetFeatureCount(UNASSIGNED_AREA_ID), -1);
    EXPECT_TRUE(SameRect(dataset->GetBounds(), Rectangle(0, 0, 0, 0)));
    EXPECT_EQ(dataset->GetConnectionStatus(), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->Flush(), DS_NOT_SUPPORTED);
    EXPECT_EQ(dataset->Disconnect(), DS_WRONG_SOURCE);
    EXPECT_EQ(dataset->Reconnect(), DS_WRONG_SOURCE);
    std::int32_t id = 0;
    EXPECT_EQ(dataset->CreateArea("a", PHOTO_SOURCE, 1, &id), DS_NOT_SUPPORTED);
    // The ID is set on failure as well, so a caller does not go on with an old value.
    EXPECT_EQ(id, UNASSIGNED_AREA_ID);
}

// The rows depend on each other through the record's pool. The first takes 3, so the free choice
// gives 1, then 2, and then 4 because 3 is used; asking for 3 again fails. The ID is the source
// shifted up 16 bits with the number below it: 5 and 3 give 0x00050003.
TEST_F(NativeRasterTest, AreaIDsTakeTheSourceAndANumberFromItsPool) {
    Connect();
    struct Case {
        std::uint16_t source;
        std::uint16_t number;
        std::int32_t result;
        std::int32_t id;
    };
    const Case cases[] = {
        {PHOTO_SOURCE, 3, DS_OK, 0x00050003},
        {PHOTO_SOURCE, ANY_AREA_NUMBER, DS_OK, 0x00050001},
        {PHOTO_SOURCE, 3, DS_NO_AREA_NUMBER, UNASSIGNED_AREA_ID},
        {PHOTO_SOURCE, ANY_AREA_NUMBER, DS_OK, 0x00050002},
        {PHOTO_SOURCE, ANY_AREA_NUMBER, DS_OK, 0x00050004},
        {PHOTO_SOURCE + 1, ANY_AREA_NUMBER, DS_WRONG_SOURCE, UNASSIGNED_AREA_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::int32_t id = 0;
        EXPECT_EQ(dataset->CreateArea("sheet", c.source, c.number, &id), c.result);
        EXPECT_EQ(id, c.id);
        if (c.result == DS_OK) {
            ASSERT_NE(dataset->GetArea(c.id), nullptr);
            EXPECT_EQ(dataset->GetArea(c.id)->GetTileKind(), AREA_TILE_RASTER);
        }
    }
    EXPECT_EQ(static_cast<std::uint32_t>(DS_NO_AREA_NUMBER), 0xf78cfff5u);
    EXPECT_EQ(dataset->GetAreaCount(), 4);
}

TEST_F(NativeRasterTest, GetNextAreaAndTheCursorWalkTheAreaList) {
    Connect();
    const std::int32_t ids[] = {NewArea("a"), NewArea("b"), NewArea("c")};
    // Sheets side by side: 0-10, 20-30, 40-50.
    for (int i = 0; i < 3; ++i) dataset->GetArea(ids[i])->SetSheetBounds(Rectangle(i * 20.0, 0, 10, 10));
    clsArea* first = dataset->GetArea(ids[0]);
    clsArea* last = dataset->GetArea(ids[2]);
    // An area the dataset does not hold. GetNextArea starts again at the first one instead of
    // ending, so a walk must not go on from an area that was dropped in the meantime.
    clsArea stranger("", 0x70001, false);
    EXPECT_EQ(dataset->GetNextArea(nullptr), first);
    EXPECT_EQ(dataset->GetNextArea(first), dataset->GetArea(ids[1]));
    EXPECT_EQ(dataset->GetNextArea(last), nullptr);
    EXPECT_EQ(dataset->GetNextArea(&stranger), first);

    struct Case {
        const char* what;
        std::unique_ptr<Rectangle> rect;
        std::vector<std::int32_t> expected;
    };
    // Filled by push_back because a Case holds a unique_ptr and cannot be copied from an
    // initializer list.
    std::vector<Case> cases;
    cases.push_back({"all", nullptr, {ids[0], ids[1], ids[2]}});
    // From 15 to 25 the rectangle meets just the sheet at 20 to 30; the next one, from 25 to 45,
    // also meets the sheet at 40 to 50.
    cases.push_back({"middle", std::make_unique<Rectangle>(15, 2, 10, 2), {ids[1]}});
    cases.push_back({"last two", std::make_unique<Rectangle>(25, 2, 20, 2), {ids[1], ids[2]}});
    cases.push_back({"none", std::make_unique<Rectangle>(100, 100, 5, 5), {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cursor belongs to the caller. A null rectangle selects the whole list.
        std::unique_ptr<clsDatasetCursor> cursor(dataset->NewAreaCursor(c.rect.get()));
        std::vector<std::int32_t> seen;
        clsArea* area = nullptr;
        while (cursor->Next(&area) == 0) seen.push_back(area->GetAreaID());
        EXPECT_EQ(seen, c.expected);
        // The end clears the out pointer and can be asked for again with the same answer.
        EXPECT_EQ(area, nullptr);
        EXPECT_EQ(cursor->Next(&area), AREA_CURSOR_END);
    }
    // Without an area list there is nothing to walk.
    clsNativeRaster idle;
    std::unique_ptr<clsDatasetCursor> cursor(idle.NewAreaCursor(nullptr));
    // Starts out non-null to show that the cursor clears it even on a first call that finds
    // nothing.
    clsArea* area = first;
    EXPECT_EQ(cursor->Next(&area), AREA_CURSOR_END);
    EXPECT_EQ(area, nullptr);
}

// A record changes hands at two points: Connect takes it and ReleaseDatasource gives it back.
// Disconnect in between keeps it, so that Reconnect can use it. Release is refused while
// connected, and a record the dataset does not hold gets DS_NOT_MINE whatever the state.
TEST_F(NativeRasterTest, ReleaseDatasourceHandsTheRecordBackOnlyWhenDisconnected) {
    clsDatasource* record = Photos("Rasters");
    std::unique_ptr<clsDatasource> stranger(Photos("Other"));
    EXPECT_EQ(dataset->ReleaseDatasource(record), DS_NOT_MINE);  // none held yet
    ASSERT_EQ(dataset->Connect(record), DS_OK);
    struct Case {
        clsDatasource* record;
        std::int32_t result;
    };
    for (const Case& c : {Case{stranger.get(), DS_NOT_MINE}, Case{record, DS_STILL_CONNECTED}}) {
        EXPECT_EQ(dataset->ReleaseDatasource(c.record), c.result);
    }
    EXPECT_EQ(dataset->DisconnectSource(PHOTO_SOURCE + 1), DS_WRONG_SOURCE);
    EXPECT_EQ(dataset->DisconnectSource(PHOTO_SOURCE), DS_OK);
    EXPECT_EQ(dataset->GetDatasource(PHOTO_SOURCE), record);  // kept across Disconnect
    EXPECT_EQ(dataset->ReleaseDatasource(stranger.get()), DS_NOT_MINE);
    EXPECT_EQ(dataset->ReleaseDatasource(record), DS_OK);
    EXPECT_EQ(dataset->GetDatasource(PHOTO_SOURCE), nullptr);
    delete record;
}

namespace {

// What a raster dataset holds, compared after a reconnection: the areas with their bounds,
// each raster with its bounds, and every tile with its image bytes (a checksum).
using RasterSnapshot = std::vector<std::string>;

// Numbers are printed with six decimals, so smaller differences do not count when snapshots are
// compared.
std::string Describe(const Rectangle& r) {
    return std::to_string(r.MinX()) + "," + std::to_string(r.MinY()) + " " + std::to_string(r.Width()) + "x" +
           std::to_string(r.Height());
}

// The length and a checksum stand for the bytes, which keeps a failed comparison readable. Each
// byte is mixed in before the multiplication, so the order of the bytes counts too; the unsigned
// arithmetic simply wraps.
std::string Describe(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t sum = 1469598103934665603ull;
    for (std::uint8_t b : bytes) sum = (sum ^ b) * 1099511628211ull;
    return std::to_string(bytes.size()) + " bytes #" + std::to_string(sum);
}

// Gives the first raster of the area or null. The lambda captures nothing and gets its state
// through the context pointer; returning 1 ends the walk and 0 goes on. The cast holds because
// this dataset refuses imported features that are not rasters.
clsRaster* RasterOf(clsDataset* dataset, std::int32_t areaID) {
    struct Find {
        std::int32_t areaID;
        clsRaster* found = nullptr;
    } find{areaID};
    dataset->ForEachFeature(
        [](clsDrawnObject* feature, void* context) -> std::int32_t {
            auto* f = static_cast<Find*>(context);
            if (feature->GetAreaID() != f->areaID) return 0;
            f->found = static_cast<clsRaster*>(feature);
            return 1;
        },
        &find, Rectangle(), -1);
    return find.found;
}

// The tile's image bytes, loaded through its raster as drawing does.
std::vector<std::uint8_t> TileBytes(clsRaster* raster, clsRasterTile* tile) {
    // The image is copied while the lock is held, since the cache may unload it once the tile is
    // unlocked. An empty vector stands for a tile that could not be loaded.
    if (!raster->LockTile(tile)) return {};
    std::vector<std::uint8_t> bytes = tile->GetPackedImage();
    raster->UnlockTile(tile);
    return bytes;
}

// The lines follow the dataset's own order, so equal snapshots also mean that areas, rasters and
// tiles came back in the same sequence. Rasters are gathered first and their tiles loaded after
// the walk has ended.
RasterSnapshot Take(clsNativeRaster* dataset) {
    RasterSnapshot s;
    for (clsArea* area = dataset->GetNextArea(nullptr); area; area = dataset->GetNextArea(area))
        s.push_back("area " + std::to_string(area->GetAreaID()) + " " + area->GetSheetName() + " sheet " +
                    Describe(area->GetSheetBounds()) + " features " + Describe(area->GetFeatureBounds()));
    std::vector<clsRaster*> rasters;
    dataset->ForEachFeature(
        [](clsDrawnObject* feature, void* context) -> std::int32_t {
            static_cast<std::vector<clsRaster*>*>(context)->push_back(static_cast<clsRaster*>(feature));
            return 0;
        },
        &rasters, Rectangle(), -1);
    for (clsRaster* raster : rasters) {
        Rectangle r;
        raster->GetBounds(&r);
        const std::string key = std::to_string(raster->GetAreaID()) + ":" + std::to_string(raster->GetID());
        s.push_back("raster " + key + " " + Describe(r));
        for (clsRasterTile* tile : raster->GetTileList())
            s.push_back("tile " + key + "/" + std::to_string(tile->GetTileIndex()) + " " +
                        Describe(TileBytes(raster, tile)));
    }
    return s;
}

}  // namespace

// Adds the image module that importing and lazy tiling need. As a member it exists before SetUp
// and outlasts TearDown, so it is there for the dataset's whole life.
class NativeRasterImportTest : public NativeRasterTest {
protected:
    // A synthetic image of 400 x 200 pixels over (x, 0) to (x + 100, 50), imported into a new
    // area: its tiles at three scales are cut from the image, marked to be written, either at
    // the import or, with lazy tiling, as they are drawn.
    std::int32_t Import(const char* name, double x, bool lazy = true) {
        const std::string path = PathIn(name);
        std::ofstream(path) << "400 200";
        clsNamedValueArray options;
        clsVariant bounds(CV_RECTANGLE);
        bounds.Value.Rect = Rectangle(x * METRE, 0, 100 * METRE, 50 * METRE);
        options.SetValue(clsNamedValue("BOUNDS", bounds));
        options.SetValue(clsNamedValue("LAZYTILING", MakeBoolVariant(lazy)));
        std::int32_t id = 0;
        EXPECT_EQ(dataset->ImportFile(path.c_str(), PHOTO_SOURCE, ANY_AREA_NUMBER, &options, &id), DS_OK);
        clsRaster* raster = RasterOf(dataset.get(), id);
        EXPECT_NE(raster, nullptr);
        // An empty list stands in for a missing raster, so the failed expectation above does not
        // turn into a null access.
        for (clsRasterTile* tile : raster ? raster->GetTileList() : std::vector<clsRasterTile*>{}) {
            if (!lazy) {
                EXPECT_TRUE(tile->HasImage());
                EXPECT_TRUE(tile->IsDirty());
                continue;
            }
            // One window for each tile, ended before the next, as a second cannot be begun while
            // one is active. The lock cuts the tile from the image, and after the unlock the dirty
            // tile waits to be written.
            EXPECT_TRUE(raster->BeginLazyTiling(raster->GetTileRect(tile)));
            EXPECT_TRUE(raster->LockTile(tile));
            EXPECT_TRUE(tile->IsDirty());
            raster->UnlockTile(tile);
            clsRaster::EndLazyTiling();
        }
        return id;
    }
    ImageModule module;
};

// Flush stores what the dataset holds, Disconnect drops the objects but keeps the record, and
// Reconnect reads them back through it. The snapshot is taken before the flush, so it compares
// freshly cut tiles with stored ones.
TEST_F(NativeRasterImportTest, FlushDisconnectAndReconnectGiveBackAreasRastersAndTiles) {
    Connect();
    const std::int32_t first = Import("first.txt", 0);
    const std::int32_t second = Import("second.txt", 200);
    ASSERT_EQ(first, MakeAreaID(PHOTO_SOURCE, 1));
    ASSERT_EQ(second, MakeAreaID(PHOTO_SOURCE, 2));
    EXPECT_EQ(dataset->GetFeatureCount(UNASSIGNED_AREA_ID), 2);
    EXPECT_EQ(dataset->GetFeatureCount(first), 1);
    ASSERT_NE(RasterOf(dataset.get(), first), nullptr);
    EXPECT_FALSE(RasterOf(dataset.get(), first)->GetTileList().empty());
    EXPECT_TRUE(SameRect(dataset->GetArea(first)->GetFeatureBounds(), Rectangle(0, 0, 100 * METRE, 50 * METRE)));
    const RasterSnapshot before = Take(dataset.get());
    ASSERT_EQ(before.size(), 2u + 2u + 8u);

    ASSERT_EQ(dataset->Flush(), DS_OK);
    ASSERT_EQ(dataset->Disconnect(), DS_OK);
    EXPECT_EQ(dataset->GetAreaCount(), 0);
    EXPECT_EQ(dataset->GetConnectionStatus(), DS_NOT_SUPPORTED);
    EXPECT_EQ(GetAreaInCurrentDoc(first), nullptr);  // dropped from the document with the dataset

    notices.clear();
    ASSERT_EQ(dataset->Reconnect(), DS_OK);
    // The areas are announced before the connection is, so a listener finds them in place when
    // DSN_SOURCE_CONNECTED arrives.
    EXPECT_EQ(notices, (std::vector<std::int32_t>{DSN_AREA_ADDED, DSN_AREA_ADDED, DSN_SOURCE_CONNECTED}));
    EXPECT_EQ(Take(dataset.get()), before);
    // The area numbers are still the record's: a new area takes the next one.
    EXPECT_EQ(NewArea("third"), MakeAreaID(PHOTO_SOURCE, 3));
    EXPECT_EQ(dataset->Reconnect(), DS_ALREADY_CONNECTED);
}

// Here ImportFile itself cuts the tiles, so they are loaded and dirty before anything is drawn.
// Removing the source afterwards proves that what comes back was read from the streams.
TEST_F(NativeRasterImportTest, TilesCutAtImportAreWrittenByTheFlushAndComeBackWithoutTheirImage) {
    Connect();
    const std::int32_t area = Import("sheet.txt", 0, false);
    const RasterSnapshot before = Take(dataset.get());
    ASSERT_EQ(before.size(), 1u + 1u + 4u);
    ASSERT_EQ(dataset->Flush(), DS_OK);
    ASSERT_EQ(dataset->Disconnect(), DS_OK);
    // Nothing can be cut again: the tiles come from their streams or not at all.
    ASSERT_TRUE(std::filesystem::remove(PathIn("sheet.txt")));
    ASSERT_EQ(dataset->Reconnect(), DS_OK);
    EXPECT_EQ(Take(dataset.get()), before);
    clsRaster* raster = RasterOf(dataset.get(), area);
    ASSERT_NE(raster, nullptr);
    for (clsRasterTile* tile : raster->GetTileList())
        EXPECT_TRUE(dataset->GetStorageManager()->StreamExists(
            RasterTileStreamName(raster->GetRasterNumber(), tile->GetTileIndex())));
}

// The change is made after the last Flush, so Disconnect has to write the dirty tile.
TEST_F(NativeRasterImportTest, ATileMarkedUpAfterTheFlushKeepsItsMarkUpAcrossReconnect) {
    Connect();
    const std::int32_t area = Import("photo.txt", 0);
    ASSERT_EQ(dataset->Flush(), DS_OK);
    clsRaster* raster = RasterOf(dataset.get(), area);
    ASSERT_NE(raster, nullptr);
    clsRasterTile* tile = raster->GetTileList().front();
    ASSERT_TRUE(raster->LockTile(tile));
    std::vector<std::uint8_t> marked = tile->Detach();
    // Makes sure that the last two bytes exist and lie well past the header. Exclusive or with
    // 0xFF changes them whatever they were.
    ASSERT_GT(marked.size(), 100u);
    marked.back() ^= 0xFF;
    marked[marked.size() - 2] ^= 0xFF;
    ASSERT_EQ(tile->Attach(marked), 0);
    // Set by hand, since the mark is what tells the cache that the tile has to be written.
    tile->SetDirty(true);
    raster->UnlockTile(tile);
    const RasterSnapshot before = Take(dataset.get());

    ASSERT_EQ(dataset->Disconnect(), DS_OK);
    ASSERT_EQ(dataset->Reconnect(), DS_OK);
    EXPECT_EQ(Take(dataset.get()), before);
    // The old raster went with the disconnection, so the pointer has to be looked up again.
    raster = RasterOf(dataset.get(), area);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(TileBytes(raster, raster->GetTileList().front()), marked);
}

namespace {

// A raster of 1 x 1 metre at (x, 0), of the area, without tiles.
clsRaster* SmallRaster(std::int32_t areaID, std::int32_t id, double x) {
    const clsDPoint corners[4] = {clsDPoint(x * METRE, 0), clsDPoint(x * METRE, METRE), clsDPoint((x + 1) * METRE, METRE),
                                  clsDPoint((x + 1) * METRE, 0)};
    // The caller owns the raster until a dataset takes it. The source name needs no file behind
    // it, as there are no tiles to load.
    auto* raster = new clsRaster(id, 4, corners, "none.txt");
    raster->SetAreaID(areaID);
    return raster;
}

std::vector<std::uint8_t> StreamBytes(clsStorageManager& manager, const char* name) {
    std::unique_ptr<platform::sys::File> stream = manager.OpenStreamForRead(name);
    std::vector<std::uint8_t> bytes;
    if (!stream) return bytes;
    bytes.resize(static_cast<std::size_t>(stream->GetLength()));
    // The second resize keeps just the bytes that Read delivered.
    bytes.resize(stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    stream->Close();
    return bytes;
}

void SetStreamBytes(clsStorageManager& manager, const char* name, const std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<platform::sys::File> stream = manager.CreateStream(name);
    ASSERT_NE(stream, nullptr);
    // Emptied first, or shorter content would leave the end of the old stream behind it.
    stream->SetLength(0);
    stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    stream->Close();
}

}  // namespace

// The dataset takes over the features and empties the list, so nothing is left for the list's
// owner to delete. A single foreign feature makes it refuse the call before anything is moved, and
// the raster numbered 11 stays with the caller too.
TEST_F(NativeRasterTest, ImportedRastersJoinTheirAreaAndAnythingElseIsRefusedWhole) {
    Connect();
    const std::int32_t area = NewArea("sheet");
    {
        Created created;
        created.Add(SmallRaster(area, 4, 0));
        created.Add(SmallRaster(area, 9, 3));
        ASSERT_EQ(dataset->AddImportedFeatures(&created.list, dataset->GetArea(area)), DS_OK);
        EXPECT_EQ(created.list.GetCount(), 0);
    }
    EXPECT_EQ(dataset->GetFeatureCount(area), 2);
    EXPECT_NE(dataset->FindFeature(9, area, nullptr), nullptr);
    // One past the highest imported ID, 9, even though 5 to 8 are free, so that a new feature does
    // not take an ID in use.
    EXPECT_EQ(dataset->GetArea(area)->PeekNextFeatureID(), 10u);
    // The union of 0 to 1 and 3 to 4 metres, gap included.
    EXPECT_TRUE(SameRect(dataset->GetArea(area)->GetFeatureBounds(), Rectangle(0, 0, 4 * METRE, METRE)));
    EXPECT_TRUE(SameRect(dataset->GetBounds(), Rectangle(0, 0, 4 * METRE, METRE)));

    // A list holding anything but rasters is left as it came.
    Created mixed;
    mixed.Add(SmallRaster(area, 11, 0));
    const clsDPoint points[] = {clsDPoint(0, 0), clsDPoint(METRE, METRE)};
    mixed.Add(new clsPolyline(12, 2, points, false));
    EXPECT_EQ(dataset->AddImportedFeatures(&mixed.list, dataset->GetArea(area)), DS_FAILED);
    EXPECT_EQ(mixed.list.GetCount(), 2);
    EXPECT_EQ(dataset->GetFeatureCount(area), 2);
}

// An area with source 0 is the system area. Unloading takes its features and leaves the area and
// its number in place; an ordinary area goes altogether, with DSN_AREA_DROPPED sent and its number
// free again.
TEST_F(NativeRasterTest, UnloadAreaDropsAnAreaButOnlyEmptiesTheSystemArea) {
    struct Case {
        const char* what;
        std::uint16_t source;
        bool kept;
    };
    for (const Case& c : {Case{"system area", 0, true}, Case{"ordinary area", PHOTO_SOURCE, false}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new dataset. The handler belonged to the old one and has to be
        // added again.
        dataset = std::make_unique<clsNativeRaster>();
        dataset->AddHandler(this, &NativeRasterTest::Heard);
        ASSERT_EQ(dataset->Connect(Photos("Rasters", DSTYPE_NATIVE_RASTER, c.source)), DS_OK);
        std::int32_t id = 0;
        ASSERT_EQ(dataset->CreateArea("sheet", c.source, 1, &id), DS_OK);
        ASSERT_EQ(dataset->GetArea(id)->IsSystemArea(), c.kept);
        Created created;
        created.Add(SmallRaster(id, 1, 0));
        ASSERT_EQ(dataset->AddImportedFeatures(&created.list, dataset->GetArea(id)), DS_OK);
        notices.clear();
        EXPECT_EQ(dataset->UnloadArea(id), DS_OK);
        EXPECT_EQ(dataset->GetFeatureCount(UNASSIGNED_AREA_ID), 0);
        EXPECT_EQ(dataset->GetArea(id) != nullptr, c.kept);
        std::int32_t again = 0;
        // A kept area keeps its number; a dropped one gives it back.
        EXPECT_EQ(dataset->CreateArea("again", c.source, 1, &again), c.kept ? DS_NO_AREA_NUMBER : DS_OK);
        const bool dropped = std::find(notices.begin(), notices.end(), DSN_AREA_DROPPED) != notices.end();
        EXPECT_EQ(dropped, !c.kept);
        // An ID that names no area is refused and does not count as already empty.
        EXPECT_EQ(dataset->UnloadArea(0x7777), DS_NOT_SUPPORTED);
        EXPECT_EQ(dataset->EmptyArea(0x7777), DS_NOT_SUPPORTED);
    }
}

// Disconnect does not write the state stream, so without a Flush there is nothing to reconnect
// from. A stream cut short may fail after some areas are already read; these must be dropped
// again, each with its notice, so that listeners and the document keep no area of a dataset that
// is not connected.
TEST_F(NativeRasterTest, AMissingOrDamagedStateLeavesTheDatasetDisconnected) {
    Connect();
    Created created;
    for (int i = 0; i < 3; ++i) {
        const std::int32_t id = NewArea("sheet");
        created.Add(SmallRaster(id, 1, i * 2));
        ASSERT_EQ(dataset->AddImportedFeatures(&created.list, dataset->GetArea(id)), DS_OK);
    }
    {
        QuietReports reports;
        ASSERT_EQ(dataset->Disconnect(), DS_OK);
        EXPECT_EQ(dataset->Reconnect(), DS_FAILED);  // never flushed
        EXPECT_TRUE(Saw(reports.Texts(), "No state stream found."));
        EXPECT_EQ(dataset->GetConnectionStatus(), DS_NOT_SUPPORTED);
    }
    // The failed Reconnect leaves the dataset free for a new record, whose area numbers start at 1
    // again.
    ASSERT_EQ(dataset->Connect(Photos("Rasters")), DS_OK);
    for (int i = 0; i < 3; ++i) {
        const std::int32_t id = NewArea("sheet");
        created.Add(SmallRaster(id, 1, i * 2));
        ASSERT_EQ(dataset->AddImportedFeatures(&created.list, dataset->GetArea(id)), DS_OK);
    }
    ASSERT_EQ(dataset->Flush(), DS_OK);
    ASSERT_EQ(dataset->Disconnect(), DS_OK);
    clsStorageManager manager("Rasters");
    const std::vector<std::uint8_t> whole = StreamBytes(manager, RASTER_STATE_STREAM);
    ASSERT_GT(whole.size(), 40u);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* report;
    };
    const Case cases[] = {
        {"foreign", {'j', 'u', 'n', 'k'}, "Unable to read state stream"},
        {"cut short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 30), "Unable to read state stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetStreamBytes(manager, RASTER_STATE_STREAM, c.bytes);
        QuietReports reports;
        notices.clear();
        EXPECT_EQ(dataset->Reconnect(), DS_FAILED);
        EXPECT_TRUE(Saw(reports.Texts(), c.report));
        EXPECT_EQ(dataset->GetConnectionStatus(), DS_NOT_SUPPORTED);
        EXPECT_EQ(dataset->GetAreaCount(), 0);
        // Whatever area was announced is taken back.
        EXPECT_EQ(std::count(notices.begin(), notices.end(), DSN_AREA_ADDED),
                  std::count(notices.begin(), notices.end(), DSN_AREA_DROPPED));
        EXPECT_EQ(GetAreaInCurrentDoc(MakeAreaID(PHOTO_SOURCE, 1)), nullptr);
    }
    // The failures cost nothing but the connection: with the whole stream back the same record
    // connects again.
    SetStreamBytes(manager, RASTER_STATE_STREAM, whole);
    ASSERT_EQ(dataset->Reconnect(), DS_OK);
    EXPECT_EQ(dataset->GetAreaCount(), 3);
    EXPECT_EQ(dataset->GetFeatureCount(UNASSIGNED_AREA_ID), 3);
}

// The area numbers travel inside the record: number 4 is still in use after loading, so a new area
// cannot be given the ID of an old one.
TEST_F(NativeRasterTest, TheStateIsTheIDAndTheRecordAndIsNotLoadedWhileConnected) {
    Connect();
    NewArea("sheet", 4);
    ASSERT_EQ(dataset->SaveState(m_pDocument.get()), DS_OK);
    // Made with another ID, so the match below shows that loading replaced it.
    clsNativeRaster loaded(77);
    ASSERT_EQ(loaded.LoadState(m_pDocument.get()), DS_OK);
    EXPECT_EQ(loaded.GetID(), dataset->GetID());
    clsDatasource* record = loaded.GetDatasource(PHOTO_SOURCE);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetConnectString(), "Rasters");
    EXPECT_TRUE(record->GetAreaNumbers().IsUsed(4));
    // A connected dataset refuses, because the loaded record would take the place of the one in
    // use.
    EXPECT_NE(dataset->LoadState(m_pDocument.get()), DS_OK);
}
