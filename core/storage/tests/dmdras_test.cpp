/*
 * Exercises the demand raster dataset, which connects to an image from a text string but imports
 * it only when something first needs the raster. Most tests build a DemandWorld first, which
 * supplies the current document and the image module, then connect a dataset with Connected(),
 * which hands the record over to it. They then use look-ups, walks and queries, and tell whether
 * an import took place from the module's count of opened files, IsLoaded() and a feature count
 * that goes from -1 to 1. The later tests cover failed imports, disconnecting and reconnecting,
 * saving and restoring through a world dataset, and which sender's raster notices are honoured.
 * DemandWorld has to outlive the datasets, so each test declares it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DLDREAD.h"
#include "core/storage/QUERY.h"
#include "core/storage/RASTER.h"
#include "core/storage/RASTERDS.h"
#include "core/storage/STG.h"
#include "core/storage/STGMGR.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/IMAGEIO.h"
#include "core/view/tests/image_module.h"
#include "platform/sys/clock.h"

using stgtest::PathIn;
using stgtest::QuietReports;
using stgtest::SameRect;

namespace {

// The source number given to the records made here. It is one half of the expected area ID: the
// catalogue tile numbered 9 must give MakeAreaID(5, 9).
constexpr std::uint16_t RASTER_SOURCE = 5;

// A current document (with an empty settings file) and the test image module listed under
// "Image" for as long as the object lives.
class DemandWorld {
public:
    // The settings file is written before its name goes to the document, and the image module is
    // opened before the manager lists its class. The checks are EXPECT because a constructor
    // cannot use the ASSERT forms, which return.
    DemandWorld() {
        const std::string ini = PathIn("dmdras.ini");
        std::ofstream(ini, std::ios::binary) << symtest::WithSymbolFiles("");
        m_Doc.SetIniFileName(ini.c_str());
        m_pPrevious = GetCoreApp()->SetDoc(&m_Doc);
        EXPECT_TRUE(m_Module.Open(IMAGE_TEST_MODULE)) << m_Module.error();
        GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", image_test::CLSID_TestImage);
    }
    // The body runs before any member is destroyed, so the manager's list is emptied and the
    // former document put back while the module and m_Doc still exist.
    ~DemandWorld() {
        GetModuleManager()->RemoveAll();
        GetCoreApp()->SetDoc(m_pPrevious);
    }
    // Image files are opened once per import.
    std::int32_t Opens() { return m_Module.log().opens; }

private:
    // Members are destroyed in reverse order, so the module goes before the document.
    clsCoreDoc m_Doc;
    // The document that was current before, handed back by SetDoc() and made current again at the
    // end.
    clsCoreDoc* m_pPrevious = nullptr;
    image_test::LoadedModule m_Module;
};

// An image the test module reads: its size as text.
std::string WriteImage(const char* name) {
    const std::string path = PathIn(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary) << "1000 500";
    return path;
}

// The type can be overridden so that a well-formed string can also be tried on a record of another
// type, which must be refused.
std::unique_ptr<clsDatasource> TilesRecord(const std::string& connection, std::int32_t type = DSTYPE_DEMAND_RASTER) {
    return stgtest::SourceRecord("tiles", connection, type, RASTER_SOURCE);
}

// The record's lowest free area number, as a fresh record gives it.
std::uint16_t FirstFreeNumber() {
    // Asking an unused record gives the expected number without writing it into the tests. The
    // number is narrowed to the 16 bits that MakeAreaID() is given.
    clsDatasource fresh;
    std::uint32_t number = 0;
    EXPECT_TRUE(fresh.TakeAreaNumber(&number));
    return static_cast<std::uint16_t>(number);
}

// The dataset connected to the image through the demand manager's form of string.
std::unique_ptr<clsDemandRaster> Connected(const std::string& image, clsDatasource** kept = nullptr) {
    auto dataset = std::make_unique<clsDemandRaster>();
    // The quotes let the path contain spaces. The four numbers become the sheet, multiplied by
    // 1000: 0 0 100 50 gives Rectangle(0, 0, 100000, 50000).
    auto record = TilesRecord("\"" + image + "\" 0 0 100 50");
    EXPECT_EQ(dataset->Connect(record.get()), DS_OK);
    // This must come before release(), after which record.get() is null. The pointer lent to the
    // caller belongs to the dataset and must not be deleted.
    if (kept) *kept = record.get();
    // A successful Connect() leaves the record with the dataset. Without the release both would
    // delete it.
    record.release();
    return dataset;
}

// Relies on the dataset having at most one area. With no area, the unassigned ID comes back
// instead of a null dereference.
std::int32_t AreaIDOf(clsDemandRaster& dataset) {
    clsArea* area = dataset.GetNextArea(nullptr);
    return area ? area->GetAreaID() : UNASSIGNED_AREA_ID;
}

// Records what it is offered and whether delivery was direct meanwhile.
class RecordingQuery : public clsQuery {
public:
    // Both lists are filled before the hook runs, so an offer made from within the hook would show
    // up as a further entry.
    bool Examine(clsDrawnObject* object) override {
        seen.push_back(object);
        directWhileSeen.push_back(GetDirect());
        if (hook) hook(object);
        return false;
    }
    std::vector<clsDrawnObject*> seen;
    // Runs parallel to seen: 1 for an object delivered while the load is making it, 0 for one
    // taken from the finished list.
    std::vector<std::int16_t> directWhileSeen;
    // Optional; lets a test act in the middle of a delivery, while the load is still under way.
    std::function<void(clsDrawnObject*)> hook;
};

// The context is the vector itself. Its address also serves as the key under which the handler is
// added and removed.
void RecordNotice(std::int32_t code, void*, void*, void* context, bool*) {
    static_cast<std::vector<std::int32_t>*>(context)->push_back(code);
}

// Adds to the caller's counter and never resets it, so a count carries over from one walk to the
// next.
std::int32_t CountRaster(clsDrawnObject*, void* context) {
    ++*static_cast<std::int32_t*>(context);
    return 0;
}

}  // namespace

// Runs a table of connection strings, each on a fresh dataset, and checks both what a good string
// yields and that a bad one leaves nothing behind.
TEST(DemandRaster, ConnectionStringForms) {
    DemandWorld world;
    const std::string image = WriteImage("img.txt");
    const std::string spaced = WriteImage("img two.txt");
    const std::string tile = WriteImage("tile.txt");
    const std::string catalogue = PathIn("tiles.dld");
    // Three entities, each for a purpose. Lists has a tile but is not of type DLD, so its number 4
    // must never turn up; Sheets is the one to be found, with number 9; Empty is of the right type
    // but has no tile.
    std::ofstream(catalogue, std::ios::binary) << "ENTITY ICF Lists\n"
                                                  "  RASTER "
                                               << tile
                                               << " ID 4\n"
                                                  "END\n"
                                                  "ENTITY DLD Sheets\n"
                                                  "  BOUNDS 1 2 3 4\n"
                                                  "  RASTER "
                                               << tile
                                               << " ID 9\n"
                                                  "END\n"
                                                  "ENTITY DLD Empty\n"
                                                  "END\n";
    Rectangle tileBounds;
    {
        // The expected sheet comes from the catalogue reader itself, so the test compares the
        // dataset with the reader and does not repeat the conversion of BOUNDS. The block ends the
        // reader before the cases use the catalogue.
        clsDLDCatalogueReader reader;
        ASSERT_TRUE(reader.Open(catalogue, 0));
        ASSERT_EQ(reader.FindEntity("Sheets", false), DLD_OK);
        ASSERT_EQ(reader.NextTile(), DLD_OK);
        tileBounds = reader.GetTileBounds();
    }
    const Rectangle written(0, 0, 100000, 50000);
    const std::int32_t lowest = FirstFreeNumber();

    // Path, area number and sheet are compared only where the status is DS_OK; the refused rows
    // just fill them in.
    struct Case {
        std::string connection;
        std::int32_t status;
        std::string path;
        std::int32_t areaNumber;
        Rectangle sheet;
        std::int32_t type = DSTYPE_DEMAND_RASTER;
    };
    // The number of fields picks the form. A path and four numbers make five fields and name an
    // image directly; fewer are read as a catalogue with an optional entity name. Entity names
    // match in any case, as "sheets" finds Sheets, and surplus spaces between fields do not count.
    const Case cases[] = {
        {"\"" + spaced + "\" 0 0 100 50", DS_OK, spaced, lowest, written},
        {image + " 0 0 100 50", DS_OK, image, lowest, written},
        {"  " + image + "   0 0 100 50 ", DS_OK, image, lowest, written},
        {catalogue + " Sheets", DS_OK, tile, 9, tileBounds},
        {"\"" + catalogue + "\" sheets", DS_OK, tile, 9, tileBounds},
        {catalogue, DS_OK, tile, 9, tileBounds},  // the first DLD entity with a tile
        {"", DS_WRONG_SOURCE, "", 0, {}},
        {"\"" + image + "\" 0 0 100", DS_WRONG_SOURCE, "", 0, {}},  // four fields: read as a catalogue
        {image + " 0 0 x 50", DS_WRONG_SOURCE, "", 0, {}},
        {image + "\" 0 0 100 50", DS_WRONG_SOURCE, "", 0, {}},  // a quote that opens nothing
        {"\"" + image + " 0 0 100 50", DS_WRONG_SOURCE, "", 0, {}},  // one that is not closed
        {"\"" + image + "\" nan 0 100 50", DS_WRONG_SOURCE, "", 0, {}},
        {catalogue + " Nobody", DS_WRONG_SOURCE, "", 0, {}},
        {catalogue + " Lists", DS_WRONG_SOURCE, "", 0, {}},  // not a DLD entity
        {catalogue + " Empty", DS_WRONG_SOURCE, "", 0, {}},  // no tile
        {PathIn("missing.dld") + " Sheets", DS_WRONG_SOURCE, "", 0, {}},
        {"\"" + image + "\" 0 0 100 50", DS_WRONG_SOURCE, "", 0, {}, DSTYPE_NATIVE_RASTER},  // another type of source
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection + " type " + std::to_string(c.type));
        clsDemandRaster dataset;
        auto record = TilesRecord(c.connection, c.type);
        QuietReports quiet;
        // CanConnect() judges the record's type alone, so even a malformed string gets DS_OK here.
        // The text is first judged by Connect().
        EXPECT_EQ(dataset.CanConnect(record.get()), c.type == DSTYPE_DEMAND_RASTER ? DS_OK : DS_WRONG_SOURCE);
        // Has to stop the test on a mismatch, since the status decides who owns the record from
        // here on.
        ASSERT_EQ(dataset.Connect(record.get()), c.status);
        if (c.status != DS_OK) {
            // Refused: nothing kept, the record is still the caller's.
            EXPECT_EQ(dataset.GetRecord(), nullptr);
            EXPECT_EQ(dataset.GetAreaCount(), 0);
            EXPECT_NE(dataset.GetConnectionStatus(), DS_OK);
            // A string that cannot be used must also be reported. For a record of another type
            // only the status is checked.
            if (c.type == DSTYPE_DEMAND_RASTER) {
                EXPECT_FALSE(quiet.Texts().empty());
            }
            continue;
        }
        // The dataset owns the record now; kept is only for comparing and for the repeated
        // connection attempts below.
        clsDatasource* kept = record.release();
        EXPECT_EQ(dataset.GetRecord(), kept);
        // Compared as paths and not as text, so a different but equivalent separator does not fail
        // the test.
        EXPECT_EQ(std::filesystem::path(dataset.GetImagePath()), std::filesystem::path(c.path));
        EXPECT_EQ(AreaIDOf(dataset), MakeAreaID(RASTER_SOURCE, static_cast<std::uint16_t>(c.areaNumber)));
        EXPECT_TRUE(SameRect(dataset.GetNextArea(nullptr)->GetSheetBounds(), c.sheet));
        // Once connected, even its own record is turned away, and the connection stays as it was.
        EXPECT_EQ(dataset.CanConnect(kept), DS_ALREADY_CONNECTED);
        EXPECT_EQ(dataset.Connect(kept), DS_ALREADY_CONNECTED);
        // Connecting reads nothing.
        EXPECT_FALSE(dataset.IsLoaded());
        EXPECT_TRUE(quiet.Texts().empty());
        // A catalogue reference names a tile that imports.
        EXPECT_EQ(dataset.EnsureLoaded(), DS_OK);
        EXPECT_EQ(dataset.GetFeatureCount(AreaIDOf(dataset)), 1);
    }
}

TEST(DemandRaster, LoadsOnFirstUseOnlyAndKeepsTheLastUse) {
    DemandWorld world;
    // With the manual clock the last use is an exact figure: 1000 at the first look-up, then 1250
    // after the clock moves on by 250.
    platform::sys::useManualClock(true);
    platform::sys::setManualTickCount(1000);
    auto dataset = Connected(WriteImage("img.txt"));
    const std::int32_t areaID = AreaIDOf(*dataset);

    // Questions that need no image load nothing.
    EXPECT_EQ(dataset->GetFeatureCount(areaID), -1);
    // areaID + 1 belongs to no area here, so the look-up and the removal are settled by the ID and
    // never reach the import. The resident look-up does have the right area but searches only what
    // is already loaded.
    EXPECT_EQ(dataset->FindFeature(1, areaID + 1, nullptr), nullptr);
    EXPECT_EQ(dataset->FindFeatureResident(1, areaID, nullptr), nullptr);
    EXPECT_EQ(dataset->RemoveFeatureByID(1, areaID + 1, nullptr), -3);
    EXPECT_EQ(dataset->GetAreaCount(), 1);
    EXPECT_FALSE(dataset->IsLoaded());
    EXPECT_EQ(world.Opens(), 0);
    // The last use stays 0 until something needs the image; the questions above did not count as
    // use.
    EXPECT_EQ(dataset->GetLastUse(), 0u);

    // The first look-up imports the image: one raster over the area's sheet.
    clsDrawnObject* raster = dataset->FindFeature(1, areaID, nullptr);
    ASSERT_NE(raster, nullptr);
    EXPECT_TRUE(raster->IsKindOf(CLASSID_RASTER));
    EXPECT_EQ(raster->GetAreaID(), areaID);
    EXPECT_TRUE(dataset->IsLoaded());
    EXPECT_EQ(world.Opens(), 1);
    EXPECT_EQ(dataset->GetLastUse(), 1000u);
    EXPECT_EQ(dataset->GetFeatureCount(areaID), 1);
    Rectangle rasterBounds;
    raster->GetBounds(&rasterBounds);
    // The raster covers the sheet given in the connection string, not the 1000 by 500 written in
    // the image file.
    EXPECT_TRUE(SameRect(rasterBounds, Rectangle(0, 0, 100000, 50000)));
    EXPECT_TRUE(SameRect(dataset->GetBounds(), rasterBounds));
    EXPECT_EQ(dataset->FindFeatureResident(1, areaID, nullptr), raster);
    // The dataset answers the raster's request for its cache: one without storage.
    ASSERT_NE(dataset->GetTileCache(), nullptr);
    EXPECT_EQ(static_cast<clsRaster*>(raster)->GetTileCache(), dataset->GetTileCache());

    // Later uses only refresh the last use.
    platform::sys::advanceManualClock(250);
    std::int32_t count = 0;
    EXPECT_EQ(dataset->ForEachFeature(&CountRaster, &count, Rectangle(), 1), DS_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(world.Opens(), 1);
    EXPECT_EQ(dataset->GetLastUse(), 1250u);
    EXPECT_EQ(dataset->Flush(), DS_OK);
    // The clock is switched by plain functions, with no object to undo it, so it is turned back
    // here for the tests that follow.
    platform::sys::useManualClock(false);
}

TEST(DemandRaster, QueriesLoadUnlessTheyRejectTheSource) {
    DemandWorld world;
    clsDatasource* record = nullptr;
    auto dataset = Connected(WriteImage("img.txt"), &record);

    // A query that skips the data source loads nothing.
    record->SetEnabled(false);
    RecordingQuery rejecting;
    EXPECT_EQ(dataset->RunQuery(&rejecting, 0), DS_OK);
    EXPECT_TRUE(rejecting.seen.empty());
    EXPECT_FALSE(dataset->IsLoaded());
    EXPECT_EQ(world.Opens(), 0);

    // A query that takes it waits for the load and sees the raster as it is made, delivered
    // directly meanwhile.
    record->SetEnabled(true);
    RecordingQuery waiting;
    EXPECT_EQ(dataset->RunQuery(&waiting, 0), DS_OK);
    EXPECT_TRUE(dataset->IsLoaded());
    ASSERT_EQ(waiting.seen.size(), 1u);
    // One offer, made while delivery was direct. The query must be back at 0 afterwards, as the
    // next line checks, or later deliveries would wrongly count as direct.
    EXPECT_EQ(waiting.directWhileSeen, (std::vector<std::int16_t>{1}));
    EXPECT_EQ(waiting.GetDirect(), 0);
    clsDrawnObject* raster = dataset->FindFeature(1, AreaIDOf(*dataset), nullptr);
    // The query was shown the very object the dataset keeps, not a copy of it.
    EXPECT_EQ(waiting.seen[0], raster);

    // The next query is answered from the list, without another import.
    RecordingQuery later;
    EXPECT_EQ(dataset->RunQuery(&later, 0), DS_OK);
    EXPECT_EQ(later.seen, (std::vector<clsDrawnObject*>{raster}));
    // Now 0: the raster was already in the list, so no load had to switch the query to direct
    // delivery.
    EXPECT_EQ(later.directWhileSeen, (std::vector<std::int16_t>{0}));
    EXPECT_EQ(world.Opens(), 1);
}

TEST(DemandRaster, FailedImportIsTriedAgainAtTheNextUse) {
    DemandWorld world;
    // Only the path is made; the file does not exist yet. Connecting still succeeds because it
    // does not read the image.
    const std::string image = PathIn("late.txt");
    auto dataset = Connected(image);
    const std::int32_t areaID = AreaIDOf(*dataset);

    QuietReports quiet;
    std::int32_t count = 0;
    // The failure shows in three ways: the walk and the query return a status other than DS_OK,
    // while the look-up can only return null.
    EXPECT_NE(dataset->ForEachFeature(&CountRaster, &count, Rectangle(), 1), DS_OK);
    EXPECT_EQ(dataset->FindFeature(1, areaID, nullptr), nullptr);
    RecordingQuery query;
    EXPECT_NE(dataset->RunQuery(&query, 0), DS_OK);
    // Direct delivery is switched off again on the failing path too.
    EXPECT_EQ(query.GetDirect(), 0);
    EXPECT_FALSE(dataset->IsLoaded());
    // Still -1 and not 0: the area outlives the failed import, which is what allows another try.
    EXPECT_EQ(dataset->GetFeatureCount(areaID), -1);

    // The image arrives: the next use imports it.
    WriteImage("late.txt");
    EXPECT_EQ(dataset->ForEachFeature(&CountRaster, &count, Rectangle(), 1), DS_OK);
    // The failed walk added nothing, so this 1 comes from the new import alone.
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(dataset->IsLoaded());
    EXPECT_EQ(dataset->GetFeatureCount(areaID), 1);
}

TEST(DemandRaster, DisconnectAndReconnectImportAgain) {
    DemandWorld world;
    clsDatasource* record = nullptr;
    auto dataset = Connected(WriteImage("img.txt"), &record);
    std::vector<std::int32_t> notices;
    dataset->AddHandler(&notices, &RecordNotice);
    const std::int32_t areaID = AreaIDOf(*dataset);
    // Reconnect() is for a dataset that holds a record but is not connected. A live connection is
    // left alone.
    EXPECT_EQ(dataset->Reconnect(), DS_ALREADY_CONNECTED);
    ASSERT_EQ(dataset->EnsureLoaded(), DS_OK);

    // Drops whatever the load announced, so the next comparison sees the notices of the
    // disconnection only.
    notices.clear();
    EXPECT_EQ(dataset->Disconnect(), DS_OK);
    // The order matters: the area is announced as dropped before the source is announced as
    // disconnected.
    EXPECT_EQ(notices, (std::vector<std::int32_t>{DSN_AREA_DROPPED, DSN_SOURCE_DISCONNECTED}));
    EXPECT_EQ(dataset->GetAreaCount(), 0);
    EXPECT_EQ(dataset->GetFeatureCount(areaID), 0);
    EXPECT_EQ(dataset->GetTileCache(), nullptr);
    EXPECT_FALSE(dataset->IsLoaded());
    // The record stays with the dataset after disconnecting. Reconnect() works from it, and the
    // borrowed pointer remains valid.
    EXPECT_EQ(dataset->GetRecord(), record);
    // Nothing is connected any more, but a record is held, hence DS_NOT_SUPPORTED. A dataset that
    // never had a record answers DS_WRONG_SOURCE, as the end of this test shows.
    EXPECT_EQ(dataset->Disconnect(), DS_NOT_SUPPORTED);

    // Twice, so a reconnection that kept anything of the last one would show.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        notices.clear();
        ASSERT_EQ(dataset->Reconnect(), DS_OK);
        // The area and the connection are announced, last, for a parent to map them.
        ASSERT_GE(notices.size(), 2u);
        EXPECT_EQ(std::vector<std::int32_t>(notices.end() - 2, notices.end()),
                  (std::vector<std::int32_t>{DSN_AREA_ADDED, DSN_SOURCE_CONNECTED}));
        EXPECT_EQ(dataset->GetRecord(), record);
        EXPECT_EQ(AreaIDOf(*dataset), areaID);  // the area number came back at the disconnect
        EXPECT_EQ(dataset->GetFeatureCount(areaID), -1);
        EXPECT_NE(dataset->FindFeature(1, areaID, nullptr), nullptr);
        // One import came before the loop and each round adds one: 2 after the first round, 3
        // after the second.
        EXPECT_EQ(world.Opens(), 1 + round);
        EXPECT_EQ(dataset->Disconnect(), DS_OK);
    }
    // The vector is declared after the dataset and so is destroyed first. The handler has to be
    // gone by then, or the dataset would hold the address of a dead vector.
    dataset->RemoveHandler(&notices);

    clsDemandRaster never;
    EXPECT_EQ(never.Reconnect(), DS_WRONG_SOURCE);
    EXPECT_EQ(never.Disconnect(), DS_WRONG_SOURCE);
}

TEST(DemandRaster, AreaCursorHandsOutTheOneAreaOnce) {
    DemandWorld world;
    auto dataset = Connected(WriteImage("img.txt"));
    clsArea* only = dataset->GetNextArea(nullptr);
    ASSERT_NE(only, nullptr);
    // Passing the last area asks for the one after it, and null ends the walk.
    EXPECT_EQ(dataset->GetNextArea(only), nullptr);
    EXPECT_EQ(dataset->GetArea(only->GetAreaID()), only);
    EXPECT_EQ(dataset->GetArea(only->GetAreaID() + 1), nullptr);

    // Far away from the sheet, so a cursor that filtered by the rectangle would find nothing.
    const Rectangle elsewhere(1e9, 1e9, 10, 10);
    std::unique_ptr<clsDatasetCursor> cursor(dataset->NewAreaCursor(&elsewhere));  // the rectangle is not used
    clsArea* area = nullptr;
    EXPECT_EQ(cursor->Next(&area), DS_OK);
    EXPECT_EQ(area, only);
    // The end also clears the caller's pointer, and asking again keeps giving the end instead of
    // starting over.
    EXPECT_EQ(cursor->Next(&area), AREA_CURSOR_END);
    EXPECT_EQ(area, nullptr);
    EXPECT_EQ(cursor->Next(&area), AREA_CURSOR_END);

    clsDemandRaster unconnected;
    std::unique_ptr<clsDatasetCursor> none(unconnected.NewAreaCursor(nullptr));
    EXPECT_EQ(none->Next(&area), AREA_CURSOR_END);
    EXPECT_EQ(unconnected.GetFeatureCount(UNASSIGNED_AREA_ID), 0);
    // With no connection there is nothing to load, which is a status of its own and not a failed
    // import.
    EXPECT_EQ(unconnected.EnsureLoaded(), DS_NOT_SUPPORTED);
}

TEST(DemandRaster, ImportedListWithAnythingButRastersIsRefusedWhole) {
    DemandWorld world;
    auto dataset = Connected(WriteImage("img.txt"));
    // The list stores pointers: the item size is that of a pointer, and Add() is given the address
    // of one.
    clsList created(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr);
    const clsDPoint points[] = {clsDPoint(0, 0), clsDPoint(10, 10)};
    clsDrawnObject* line = new clsPolyline(1, 2, points, false);
    created.Add(&line);
    EXPECT_EQ(dataset->AddImportedFeatures(&created, dataset->GetNextArea(nullptr)), DS_FAILED);
    // After a refusal the list still holds the line and the dataset took nothing, so the object
    // remains the caller's to delete.
    EXPECT_EQ(created.GetCount(), 1);
    EXPECT_EQ(dataset->GetRasters()->GetCount(), 0);
    delete line;
}

TEST(DemandRaster, FactoryMakesIt) {
    std::unique_ptr<clsDataset> dataset(CreateDataset(DSCLASS_DEMAND_RASTER, 77));
    ASSERT_NE(dataset, nullptr);
    EXPECT_EQ(dataset->GetID(), 77u);
    EXPECT_STREQ(dataset->GetTypeName(), "DSDmdRas");
    EXPECT_EQ(dataset->GetTypeID(), DSCLASS_DEMAND_RASTER);
    // The kind test covers the dataset's own class and the general raster class, but not the
    // native raster, which is a separate kind.
    EXPECT_TRUE(dataset->IsKindOf(DSCLASS_DEMAND_RASTER));
    EXPECT_TRUE(dataset->IsKindOf(DSCLASS_RASTER));
    EXPECT_FALSE(dataset->IsKindOf(DSCLASS_NATIVE_RASTER));
}

TEST(DemandRaster, AWorldRestoresItAndTheImageLoadsAgainOnFirstUse) {
    DemandWorld world;
    const std::string image = WriteImage("img.txt");
    // Held by pointer so that the world can be destroyed before its saved state is loaded into
    // another.
    auto parent = std::make_unique<clsWorldDataset>();
    auto record = std::make_unique<clsDatasource>();
    record->SetType(DSTYPE_DEMAND_RASTER);
    record->SetSourceName("tiles");
    record->SetConnectString("\"" + image + "\" 0 0 100 50");
    // The world is given only a record; it chooses and makes the child dataset from the record's
    // type.
    ASSERT_EQ(parent->Connect(record.get()), DS_OK);
    record.release();
    ASSERT_EQ(parent->GetChildren().size(), 1u);
    clsDataset* child = parent->GetChildren().front();
    ASSERT_EQ(child->GetTypeID(), DSCLASS_DEMAND_RASTER);
    // Area, child and source IDs are noted now because the objects are gone by the time the
    // restored ones are compared with them.
    const std::int32_t areaID = AreaIDOf(*static_cast<clsDemandRaster*>(child));
    const std::uint32_t childID = child->GetID();
    // The world knows the area and the source: it routes to the dataset.
    ASSERT_NE(parent->GetArea(areaID), nullptr);
    const std::uint16_t sourceID = child->GetNextDatasource(nullptr)->GetSourceID();
    EXPECT_EQ(parent->GetDatasource(sourceID), child->GetNextDatasource(nullptr));
    ASSERT_NE(parent->FindFeature(1, areaID, nullptr), nullptr);
    EXPECT_EQ(world.Opens(), 1);

    std::unique_ptr<clsStorage> storage = NewStorageOfType("filesystem");
    ASSERT_TRUE(storage->Open(PathIn("restore"), STG_OPEN_CREATE));
    ASSERT_EQ(parent->SaveState(storage.get()), DS_OK);
    {
        QuietReports quiet;
        // The world is destroyed while its child is still connected and loaded, which must not
        // cause any report.
        parent.reset();
        EXPECT_TRUE(quiet.Texts().empty());
    }

    // The second round loads what the restored world of the first round saved, so an ID that
    // drifted with each save would show.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        clsWorldDataset restored(DATASET_ALLOCATE_ID);
        ASSERT_EQ(restored.LoadState(storage.get()), DS_OK);
        ASSERT_EQ(restored.GetChildren().size(), 1u);
        auto* again = static_cast<clsDemandRaster*>(restored.GetChildren().front());
        EXPECT_EQ(again->GetTypeID(), DSCLASS_DEMAND_RASTER);
        EXPECT_EQ(again->GetID(), childID);
        // Loading the state brings back the child and its record but not the connection; that
        // takes the Reconnect() below.
        EXPECT_FALSE(again->IsConnected());
        ASSERT_NE(again->GetRecord(), nullptr);
        EXPECT_EQ(again->GetRecord()->GetSourceID(), sourceID);

        QuietReports quiet;
        ASSERT_EQ(restored.Reconnect(), DS_OK);
        EXPECT_TRUE(again->IsConnected());
        // The same area ID as when saved; nothing read yet.
        ASSERT_NE(restored.GetArea(areaID), nullptr);
        EXPECT_EQ(restored.GetDatasource(sourceID), again->GetRecord());
        EXPECT_EQ(again->GetFeatureCount(areaID), -1);
        // The first world imported once and each round adds one import, so the count is 1 then 2
        // in round one, and 2 then 3 in round two.
        EXPECT_EQ(world.Opens(), round);
        // The first use through the world imports the image again.
        clsDrawnObject* raster = restored.FindFeature(1, areaID, nullptr);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(raster->GetAreaID(), areaID);
        EXPECT_EQ(world.Opens(), round + 1);

        // A connected dataset keeps its record: loading the state again is refused.
        EXPECT_EQ(restored.LoadState(storage.get()), DS_STILL_CONNECTED);
        EXPECT_TRUE(again->IsConnected());
        // The refused load left everything in place: the same raster object is found, without
        // another import.
        EXPECT_EQ(restored.FindFeature(1, areaID, nullptr), raster);
        // Saved again and restored again in the next round: the area keeps its ID.
        ASSERT_EQ(restored.SaveState(storage.get()), DS_OK);
        EXPECT_EQ(restored.Disconnect(), DS_OK);
        EXPECT_TRUE(quiet.Texts().empty());
    }
    storage->Close(0);
}

TEST(DemandRaster, AnEmptyImportedListLeavesTheAreaAlone) {
    DemandWorld world;
    auto dataset = Connected(WriteImage("img.txt"));
    clsArea* area = dataset->GetNextArea(nullptr);
    // An arbitrary starting point, so that an area reset or renumbered by the empty list would be
    // noticed.
    area->SetNextFeatureID(17);
    const Rectangle features = area->GetFeatureBounds();
    const Rectangle sheet = area->GetSheetBounds();
    clsList created(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr);
    EXPECT_EQ(dataset->AddImportedFeatures(&created, area), DS_OK);
    EXPECT_EQ(area->PeekNextFeatureID(), 17u);
    EXPECT_TRUE(SameRect(area->GetFeatureBounds(), features));
    EXPECT_TRUE(SameRect(area->GetSheetBounds(), sheet));
    EXPECT_EQ(dataset->GetRasters()->GetCount(), 0);
    // A list with a raster moves it on past the raster's ID (the import numbered it from 17).
    ASSERT_EQ(dataset->EnsureLoaded(), DS_OK);
    ASSERT_EQ(dataset->GetRasters()->GetCount(), 1);
    clsDrawnObject* raster = nullptr;
    dataset->GetRasters()->GetAt(0, &raster);
    ASSERT_NE(raster, nullptr);
    EXPECT_GE(raster->GetID(), 17);
    // The next number lies directly after the raster's own: a raster numbered 17 leaves the area
    // at 18, so later features cannot get the same ID.
    EXPECT_EQ(area->PeekNextFeatureID(), static_cast<std::uint32_t>(raster->GetID()) + 1);
}

// Gives each display property of the raster a sequence the dataset never sets.
void MarkProperties(clsDrawnObject* raster) {
    // A sequence of 1 differs from the PROPERTY_ANY_SEQUENCE that styling sets, so a mark that has
    // vanished shows that the raster was styled. A failed ASSERT here leaves only this helper, not
    // the test that called it.
    clsPropertyList* list = raster->GetPropertyRef();
    ASSERT_GT(list->GetCount(), 0);
    for (std::int32_t i = 0; i < list->GetCount(); ++i) list->GetAt(i, nullptr)->SetSequence(1);
}
bool Marked(const clsDrawnObject* raster) {
    const clsPropertyList* list = raster->GetPropertyRef();
    for (std::int32_t i = 0; i < list->GetCount(); ++i)
        if (list->GetAt(i, nullptr)->GetSequence() != 1) return false;
    // An empty list does not count as marked, so losing the properties altogether cannot pass for
    // leaving them untouched.
    return list->GetCount() > 0;
}

TEST(DemandRaster, OnlyARastersOwnAnnouncementIsReadAsOne) {
    DemandWorld world;
    // Two property sets, so that the display properties show.
    const std::int32_t sets[] = {2, 3};
    GetCurrentDoc()->GetPropertyMap()->SetSize(2, sets);
    clsDatasource* record = nullptr;
    auto dataset = Connected(WriteImage("img.txt"), &record);
    const std::int32_t areaID = AreaIDOf(*dataset);

    // While the query waits for the load, another sender's announcement of the raster (the
    // import sink's has the same code) is neither offered nor styles the raster.
    RecordingQuery waiting;
    int foreignSent = 0;
    waiting.hook = [&](clsDrawnObject* raster) {
        // Only the first call sends the foreign notice. Should the dataset wrongly offer the
        // raster again, the hook would be entered once more from within; this stops the recursion
        // and still counts the call.
        if (foreignSent++) return;
        MarkProperties(raster);
        clsImageRasterNotice notice{static_cast<clsRaster*>(raster), 0};
        // The third argument is the sender. Here it is the query and not the raster named in the
        // notice, so the marks must survive.
        dataset->OnNotify(IMAGEFILE_NOTIFY_NEW_RASTER, &notice, &waiting, nullptr);
        EXPECT_TRUE(Marked(raster));
    };
    ASSERT_EQ(dataset->RunQuery(&waiting, 0), DS_OK);
    // A second offer would make this 2 and add another entry to seen.
    EXPECT_EQ(foreignSent, 1);
    ASSERT_EQ(waiting.seen.size(), 1u);
    clsDrawnObject* raster = dataset->FindFeature(1, areaID, nullptr);
    ASSERT_EQ(waiting.seen[0], raster);

    // Outside a load too; the raster's own announcement gives it the display properties (one
    // default property of any sequence per set).
    clsImageRasterNotice notice{static_cast<clsRaster*>(raster), 0};
    MarkProperties(raster);
    // Neither a missing sender nor the data source's record is the raster, so both notices are
    // ignored and the marks stay.
    dataset->OnNotify(IMAGEFILE_NOTIFY_NEW_RASTER, &notice, nullptr, nullptr);
    dataset->OnNotify(IMAGEFILE_NOTIFY_NEW_RASTER, &notice, record, nullptr);
    EXPECT_TRUE(Marked(raster));
    // Sender and announced raster are now the same object, so the marked properties are replaced.
    dataset->OnNotify(IMAGEFILE_NOTIFY_NEW_RASTER, &notice, raster, nullptr);
    const clsPropertyList* list = raster->GetPropertyRef();
    ASSERT_EQ(list->GetCount(), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        // GetAt() also reports the set a property belongs to: the first entry must be for set 2
        // and the second for set 3, in the order of the map.
        std::int32_t set = 0;
        EXPECT_EQ(list->GetAt(i, &set)->GetSequence(), PROPERTY_ANY_SEQUENCE);
        EXPECT_EQ(set, sets[i]);
    }
    // The query ended with its load, so even the raster's own announcement no longer reaches it.
    EXPECT_EQ(waiting.seen.size(), 1u);
}
