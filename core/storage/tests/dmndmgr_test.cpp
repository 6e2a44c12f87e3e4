// The demand manager: catalogue connection strings, DLD and table catalogues (in a dotted
// folder), the reports of bad catalogues and missing tiles, the swapping settings, paging
// tiles in and out under the limits, the order in which a query reaches the tiles, feature
// operations forwarded to the tiles, and a catalogue connected through the document's world.
#include "core/document/tests/symbol_files.h"
#include "core/storage/DMNDMGR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/QUERY.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "core/view/tests/image_module.h"
#include "platform/dao/dao.h"
#include "platform/sys/clock.h"

using platform::sys::File;
using stgtest::FileBytes;
using stgtest::QuietReports;
using stgtest::SetFileBytes;

namespace {

namespace fs = std::filesystem;
namespace dao = platform::dao;

// The source ID that ManagerRecord gives each record and TileArea builds the tiles' area IDs from.
// SOURCE + 1 stands for a source the manager under test does not hold.
constexpr std::uint16_t SOURCE = 9;
// The type of the tests' drawing queries. The manager treats it apart from VIEW_QUERY_TYPE and
// QUERY_TYPE: in the page-in test the limit ends a run of this type, while switching
// TileAutoPageIn off leaves it alone.
constexpr std::int32_t DRAWING = 0x2B0000;

// The catalogue's folder: its name holds dots, which must not cut the catalogue's name.
std::string Folder() {
    const fs::path folder = platform::testing::testHome() / "maps.v2.d";
    fs::create_directories(folder);
    return folder.string();
}
// Goes through Folder(), so the folder exists before a test writes its first file. Files stay
// there from one test to the next, which is why tests remove files that must be absent or must
// start out new.
std::string InFolder(const std::string& name) { return Folder() + "/" + name; }

// A current document whose settings file holds the text, with the image test module listed.
class World {
public:
    // Writes the settings file before the document is pointed at it, and makes the document
    // current before any manager is built. Declare a World ahead of the manager: the manager's
    // settings come from the current document, and locals are destroyed in reverse order, so the
    // manager goes while the document still stands.
    explicit World(const std::string& settings = "") {
        SetFileBytes(InFolder("doc.ini"), symtest::WithSymbolFiles(settings));
        m_pPrevious = GetCoreApp()->SetDoc(&m_Doc);
        m_Doc.SetIniFileName(InFolder("doc.ini").c_str());
        EXPECT_TRUE(m_Module.Open(IMAGE_TEST_MODULE)) << m_Module.error();
        GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", image_test::CLSID_TestImage);
    }
    // The order matters. The module list is emptied while m_Module still holds the library, since
    // members are destroyed after this body, the last declared first. The former document is put
    // back before m_Doc goes. The clock and the tap flag outlive the World, so both are reset for
    // the next test.
    ~World() {
        GetModuleManager()->RemoveAll();
        GetCoreApp()->SetDoc(m_pPrevious);
        platform::sys::useManualClock(false);
        SetTapInProgress(false);
    }

    clsCoreDoc& doc() { return m_Doc; }

private:
    clsCoreDoc m_Doc;
    clsCoreDoc* m_pPrevious = nullptr;
    image_test::LoadedModule m_Module;
};

// TileEntry files: a small NTF sheet for a vector tile, an image of the test module for a raster.
std::string VectorTile(const std::string& name) {
    // Read from the test data once, on the first call, then written out anew for each name. An
    // empty result means the sheet was not read, and the check below reports that in each test
    // that uses it.
    static const std::string bytes = FileBytes((fs::path(NTF_TESTDATA) / "sheet.ntf").string());
    EXPECT_FALSE(bytes.empty());
    SetFileBytes(InFolder(name), bytes);
    return InFolder(name);
}
std::string RasterTile(const std::string& name) {
    SetFileBytes(InFolder(name), "1000 500");
    return InFolder(name);
}

// The catalogue's millimetres become micro-units in the areas: x = 10 gives MinX 10000, and the 10
// x 10 size gives a width of 10000. The id is written to the catalogue and becomes the number in
// the tile's area ID.
struct TileEntry {
    const char* kind;  // "VECTOR" or "RASTER"
    std::string path;
    int x;  // millimetres; every tile 10 x 10
    int id;
};

// A DLD catalogue of one entity "Sheets" (and an ICF entity and an empty one).
std::string WriteCatalogue(const std::string& name, const std::vector<TileEntry>& tiles) {
    // The ICF entity comes first on purpose: a connection that names no entity must pass over it
    // and reach "Sheets", while one that names "Pictures" must be refused. With no tiles given,
    // "Sheets" is written as an entity without files.
    std::string text = "ENTITY ICF Pictures\n  BOUNDS 0 0 1 1\n  RASTER p.tif ID 3\nEND\nENTITY DLD Sheets\n";
    for (const TileEntry& t : tiles)
        text += "  BOUNDS " + std::to_string(t.x) + " 0 10 10\n  " + t.kind + " " + t.path + " ID " +
                std::to_string(t.id) + "\n";
    text += "END\nENTITY DLD Empty\nEND\n";
    SetFileBytes(InFolder(name), text);
    return InFolder(name);
}

// The caller owns the record until a Connect answers DS_OK. The type has to be
// DSTYPE_DEMAND_MANAGER, as another type is refused with DS_WRONG_SOURCE, and the name "Tiles" is
// the one the expected reports quote.
std::unique_ptr<clsDatasource> ManagerRecord(const std::string& connection) {
    auto record = std::make_unique<clsDatasource>();
    record->SetType(DSTYPE_DEMAND_MANAGER);
    record->SetSourceName("Tiles");
    record->SetConnectString(connection);
    record->SetRenderMetrics(0, 0, 0, 100);
    record->SetSourceID(SOURCE);
    return record;
}

// Connects the manager to a new record (the manager's once taken); the status.
std::int32_t ConnectTo(clsDemandManager& manager, const std::string& connection) {
    auto record = ManagerRecord(connection);
    const std::int32_t status = manager.Connect(record.get());
    // Ownership passes with DS_OK alone. On any other status, DS_ALREADY_CONNECTED included, the
    // unique_ptr deletes the new record here; releasing it before the check would leak it.
    if (status == DS_OK) record.release();
    return status;
}

// The number is the tile's ID in a DLD catalogue. The table catalogue of these tests has no ID
// column, and its tiles are numbered from 0.
std::int32_t TileArea(int id) { return MakeAreaID(SOURCE, static_cast<std::uint16_t>(id)); }

// Three vector tiles side by side, IDs 1 to 3.
std::string ThreeVectorTiles() {
    // The tiles touch without overlapping: 0 to 10, 10 to 20 and 20 to 30 mm, which is 0 to 30000
    // in micro-units. ALL spans exactly that, so a query over ALL meets the three of them.
    return WriteCatalogue("three.dld", {{"VECTOR", VectorTile("a.ntf"), 0, 1},
                                        {"VECTOR", VectorTile("b.ntf"), 10, 2},
                                        {"VECTOR", VectorTile("c.ntf"), 20, 3}});
}

// Vector tiles 1 to n, each a copy of the sheet placed where its features lie (400 km east,
// 200 km north), so that a bounds hint taken from the catalogue holds them.
const Rectangle SHEET(4e11, 2e11, 1e6, 1e6);
// One BOUNDS line serves all the VECTOR lines that follow it, so the n tiles lie on top of each
// other. 400000000 mm is 4e11 micro-units and 1000 mm is 1e6, which makes the tiles' bounds equal
// to SHEET.
std::string SheetTiles(const std::string& name, int n) {
    std::string text = "ENTITY DLD Sheets\n  BOUNDS 400000000 200000000 1000 1000\n";
    for (int id = 1; id <= n; ++id)
        text += "  VECTOR " + VectorTile("s" + std::to_string(id) + ".ntf") + " ID " + std::to_string(id) + "\n";
    SetFileBytes(InFolder(name), text + "END\n");
    return InFolder(name);
}

// A feature of the sheet, and a new line of the area.
constexpr std::int32_t SHEET_FEATURE = 2;
// The line belongs to the caller until an Add call answers DS_OK; after a refusal the caller has
// to delete it. It starts at the corner of SHEET and so lies within the tiles' bounds.
clsDrawnObject* SheetLine(std::int32_t areaID, std::int32_t id) {
    return stgtest::NewLine(areaID, id, clsDPoint(4e11, 2e11), clsDPoint(4e11 + 1000, 2e11 + 500));
}

// TileEntry 2, a raster whose file name holds a double quote: its record's connection string does
// not parse, so its child cannot connect. The file is not looked for.
const char* const UNCHECKED = "[General]\nDLDDontCheckFilesExist=1\n";
// A tile's connection string puts the path in double quotes, so a quote inside the name breaks it.
// Use this with the UNCHECKED settings: with the file check on, the missing file would be dropped
// while the catalogue is read, and the page-in would not be reached.
std::string BrokenTile(const std::string& name) {
    SetFileBytes(InFolder(name), "ENTITY DLD Sheets\n  BOUNDS 400000000 200000000 1000 1000\n  RASTER " +
                                     InFolder("q\"uote.txt") + " ID 2\nEND\n");
    return InFolder(name);
}

// Records the area of every object it is offered, once per run of one area.
class AreaQuery : public clsQuery {
public:
    explicit AreaQuery(std::int32_t type, const Rectangle& rect) : m_nType(type) { SetRect(rect); }
    std::int32_t GetType() const override { return m_nType; }
    // Only a change of area adds to areas: objects of areas 1, 1, 2 give {1, 2}, but 1, 2, 1 gives
    // {1, 2, 1}. A comparison with the expected list therefore checks the order of the tiles and
    // also that each was asked in one go. ids takes each object offered.
    bool Examine(clsDrawnObject* object) override {
        if (areas.empty() || areas.back() != object->GetAreaID()) areas.push_back(object->GetAreaID());
        ids.push_back(object->GetID());
        return false;
    }
    // Cancelled once this many areas were met (never while negative).
    bool IsCancelled() override { return cancelAfter >= 0 && static_cast<int>(areas.size()) >= cancelAfter; }
    std::vector<std::int32_t> areas;
    std::vector<std::int32_t> ids;
    // With 0 the query counts as cancelled from the start, since an empty areas already satisfies
    // size >= 0. With 1 it turns cancelled as soon as the first object has been offered.
    int cancelAfter = -1;

private:
    std::int32_t m_nType;
};

const Rectangle ALL(0, 0, 30000, 10000);

// GetChildOfArea looks without paging in; ResolveDataset here would load the very tiles being
// counted. The result is in ascending ID, not in order of use, so it shows which tiles are held
// but not which would be freed next.
std::vector<int> PagedIn(clsDemandManager& manager, int tiles) {
    std::vector<int> ids;
    for (int id = 1; id <= tiles; ++id)
        if (manager.GetChildOfArea(TileArea(id))) ids.push_back(id);
    return ids;
}

bool Has(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

void RecordHeard(std::int32_t code, void* parameter, void*, void* context, bool*) {
    // The context must be the very vector type handed to AddHandler, as nothing checks the cast.
    // The parameter is read as an area map for DSN_EXCHANGE_AREA_MAPS alone; other codes are
    // logged with detail 0.
    auto* log = static_cast<std::vector<std::pair<std::int32_t, std::int32_t>>*>(context);
    std::int32_t detail = 0;
    if (code == DSN_EXCHANGE_AREA_MAPS && parameter) detail = static_cast<clsDatasetMap*>(parameter)->GetCount();
    log->push_back({code, detail});
}

}  // namespace

TEST(DemandManager, ConnectionStringsNameTheCatalogueByTheFileNamesExtension) {
    struct Case {
        std::string text;
        bool ok;
        std::string file;
        bool dld;
        std::string entity;
    };
    // The extension is looked for in the file name, not in the whole path: for "/d/maps.v2/tiles
    // Grid", cutting at the last dot would give "/d/maps.MDB". A .dld in any case gives a DLD
    // catalogue, anything else becomes .MDB, and both come back in capitals. Fields after the
    // entity are ignored.
    const Case cases[] = {
        {"tiles", true, "tiles.MDB", false, ""},  // one field: a table
        {"/d/maps.v2/tiles Grid", true, "/d/maps.v2/tiles.MDB", false, "Grid"},  // dotted folder, no extension
        {"/d/maps.v2/tiles.dld", true, "/d/maps.v2/tiles.DLD", true, ""},
        {"/d/maps.v2/tiles.Dld Roads extra", true, "/d/maps.v2/tiles.DLD", true, "Roads"},
        {"\"/d/a b.v2/tiles.dld\" Roads", true, "/d/a b.v2/tiles.DLD", true, "Roads"},
        {"c:\\maps.v2\\tiles.mdb Grid", true, "c:\\maps.v2\\tiles.MDB", false, "Grid"},
        {"  tiles.xyz Grid", true, "tiles.MDB", false, "Grid"},
        {"", false, "", false, ""},
        {"   ", false, "", false, ""},
        {"\"/d/tiles.dld", false, "", false, ""},   // unclosed quote
        {"x \"/d/tiles.dld\"", false, "", false, ""},  // the quotes must open it
        {"/d/maps.v2/.dld", false, "", false, ""},  // no file name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clsDemandManager::Catalogue catalogue;
        ASSERT_EQ(clsDemandManager::ParseConnection(c.text, &catalogue), c.ok);
        // A refused string leaves nothing to compare: the test makes no demand on what the
        // catalogue holds then.
        if (!c.ok) continue;
        EXPECT_EQ(catalogue.file, c.file);
        EXPECT_EQ(catalogue.isDLD, c.dld);
        EXPECT_EQ(catalogue.entity, c.entity);
    }
}

// One manager goes through the whole life cycle twice: connect, look up, page in, disconnect,
// reconnect, disconnect. The second round starts with the first round's record still held, so it
// also checks that a disconnected manager takes a new record in its place.
TEST(DemandManager, ADLDCatalogueInADottedFolderGivesOneAreaPerTile) {
    World world;
    const std::string catalogue =
        WriteCatalogue("Tiles.dld", {{"VECTOR", VectorTile("a.ntf"), 0, 4}, {"RASTER", RasterTile("r.txt"), 10, 7}});
    clsDemandManager manager;
    std::vector<std::pair<std::int32_t, std::int32_t>> heard;
    manager.AddHandler(&heard, &RecordHeard);
    // The catalogue is found whatever the case of its name, given with or without entity.
    for (const std::string& connection : {InFolder("TILES.DLD"), InFolder("tiles.dld") + " Sheets"}) {
        SCOPED_TRACE(connection);
        // Drops what the previous round's Reconnect and last Disconnect sent, so that the count of
        // four below covers this connection alone.
        heard.clear();
        ASSERT_EQ(ConnectTo(manager, connection), DS_OK);
        EXPECT_EQ(manager.GetConnectionStatus(), DS_OK);
        EXPECT_EQ(manager.GetAreaCount(), 2);
        // The union of the two tiles: 0 to 10000 and 10000 to 20000 micro-units.
        EXPECT_EQ(manager.GetBounds().Width(), 20000);
        // The whole area map, each tile as an area, then the connection reach the listeners.
        ASSERT_EQ(heard.size(), 4u);
        EXPECT_EQ(heard[0], std::make_pair(DSN_EXCHANGE_AREA_MAPS, 2));
        EXPECT_EQ(heard[1].first, DSN_AREA_ADDED);
        EXPECT_EQ(heard[2].first, DSN_AREA_ADDED);
        EXPECT_EQ(heard[3].first, DSN_SOURCE_CONNECTED);
        struct Expect {
            int id;
            std::int32_t kind;
            const char* title;
            double x;
        };
        // The IDs 4 and 7 come from the catalogue, not from the position in it, and the title is
        // the file name without folder and extension. Tile 7 lies at 10 mm, hence x 10000.
        for (const Expect& e : {Expect{4, AREA_TILE_VECTOR, "a", 0}, Expect{7, AREA_TILE_RASTER, "r", 10000}}) {
            clsArea* tile = manager.GetArea(TileArea(e.id));
            ASSERT_NE(tile, nullptr) << e.id;
            EXPECT_EQ(tile->GetTileKind(), e.kind);
            EXPECT_EQ(tile->GetSheetName(), e.title);
            EXPECT_EQ(tile->GetSheetBounds().MinX(), e.x);
            EXPECT_EQ(tile->GetFeatureBounds().Width(), 10000);
            EXPECT_EQ(manager.FindDatasetOfArea(TileArea(e.id)), &manager);
            // The tile's number is already reserved in the record, so a second area of the source
            // cannot be given the same ID. Disconnect has to hand it back, which is checked
            // further down.
            EXPECT_FALSE(manager.GetRecord()->ReserveAreaNumber(static_cast<std::uint32_t>(e.id)));
        }
        // The same tile number under another source ID must find nothing: the look-up goes by the
        // whole area ID.
        EXPECT_EQ(manager.GetArea(MakeAreaID(SOURCE + 1, 4)), nullptr);
        // The cursor gives the tiles a rectangle meets.
        const Rectangle window(12000, 1000, 100, 100);
        std::unique_ptr<clsDatasetCursor> cursor(manager.NewAreaCursor(&window));
        clsArea* area = nullptr;
        // The window covers x 12000 to 12100. Tile 4 ends at 10000 and tile 7 runs from 10000 to
        // 20000, so the cursor has one tile to give and then its end. The cursor is the caller's
        // to delete.
        ASSERT_EQ(cursor->Next(&area), DS_OK);
        EXPECT_EQ(area->GetAreaID(), TileArea(7));
        EXPECT_EQ(cursor->Next(&area), AREA_CURSOR_END);
        // A connected manager refuses a further record and keeps its own; ConnectTo deletes the
        // refused one. The checks that follow still work on the first record.
        EXPECT_EQ(ConnectTo(manager, connection), DS_ALREADY_CONNECTED);

        // From here the log also takes in whatever paging in tile 4 sends. The checks after
        // Disconnect therefore count back from the end of the log and ask for at least four
        // entries, not exactly four.
        heard.clear();
        ASSERT_NE(manager.ResolveDataset(TileArea(4)), nullptr);
        // A paged-in tile's record carries the name and bounds the catalogue gave the tile.
        std::unique_ptr<clsDatasource> tileRecord(manager.MakeTileDatasource(manager.GetArea(TileArea(4))));
        ASSERT_NE(tileRecord, nullptr);
        EXPECT_EQ(tileRecord->GetSourceName(), "a");
        const std::string connect = tileRecord->GetConnectString();
        const std::string place = "\" 0.000 0.000 10.000 10.000";
        // Only the end is compared, as the path before it depends on the test folder. The min
        // keeps the start at 0 when the string is shorter than the expected end; a plain
        // subtraction would wrap around and make substr throw.
        EXPECT_EQ(connect.substr(connect.size() - std::min(connect.size(), place.size())), place) << connect;
        ASSERT_EQ(manager.Disconnect(), DS_OK);
        EXPECT_EQ(manager.GetAreaCount(), 0);
        EXPECT_EQ(manager.GetAreaMap().GetCount(), 0);
        EXPECT_EQ(manager.GetMRUCount(), 0);
        // Each tile leaves as an area, then the source's areas and the source go.
        ASSERT_GE(heard.size(), 4u);
        EXPECT_EQ(heard[heard.size() - 4].first, DSN_AREA_DROPPED);
        EXPECT_EQ(heard[heard.size() - 3].first, DSN_AREA_DROPPED);
        EXPECT_EQ(heard[heard.size() - 2].first, DSN_SOURCE_AREAS_DROPPED);
        EXPECT_EQ(heard.back().first, DSN_SOURCE_CONNECTED + 1);
        // The record stays for Reconnect, its tile numbers given back.
        ASSERT_TRUE(manager.GetRecord()->ReserveAreaNumber(7));
        // The reservation was only a probe. Left in place, it would hold the number that tile 7
        // needs when Reconnect reads the catalogue again.
        manager.GetRecord()->ReleaseAreaNumber(7);
        ASSERT_EQ(manager.Reconnect(), DS_OK);
        EXPECT_EQ(manager.GetAreaCount(), 2);
        ASSERT_EQ(manager.Disconnect(), DS_OK);
    }
}

TEST(DemandManager, BadCataloguesAreReportedAndTheRecordStaysTheCallers) {
    World world;
    WriteCatalogue("cat.dld", {});
    const std::string tile = VectorTile("a.ntf");
    // The tile named here exists, as does the one in line.dld, so the bad BOUNDS line or the
    // malformed line is the sole reason to fail.
    SetFileBytes(InFolder("bounds.dld"), "ENTITY DLD Sheets\n  BOUNDS 0 0 ten 10\n  VECTOR " + tile + " ID 1\nEND\n");
    SetFileBytes(InFolder("line.dld"), "ENTITY DLD Sheets\n  BOUNDS 0 0 10 10\n  WHAT\n  VECTOR " + tile + " ID 1\nEND\n");
    const std::string db = InFolder("grid.mdb");
    // The table catalogue test writes a database of the same name in the same folder. Removing it
    // gives create() a free path and makes the later count of one table hold.
    fs::remove(db);
    {
        auto created = dao::Engine::instance().create(db);
        // The table has a field X and no FileName, so it can be opened but cannot serve as a
        // catalogue. It is closed before the manager tries it.
        dao::TableDef table("Grid");
        table.add_field("X", dao::FieldType::Long);
        created->tables().append(table);
        created->close();
    }
    struct Case {
        std::string connection;
        std::string report;
    };
    // Each report is a part of the expected text, since the rest depends on the case. File names
    // appear with the extension in capitals, as ParseConnection returns them. The names with DROP
    // must fail like any unknown table, and the reopened database below shows that the table is
    // still there.
    const Case cases[] = {
        {"\"" + InFolder("cat.dld"), "Error in Connect String (\"" + InFolder("cat.dld") + ") of Data-Source (Tiles)"},
        {InFolder("none.dld"), "DLD File (" + InFolder("none.DLD") + ") was not found for Data-Source 'Tiles'"},
        {InFolder("cat.dld") + " Roads", "Failed to find entity 'Roads' in DLD file '" + InFolder("cat.DLD")},
        {InFolder("cat.dld") + " Pictures", "DLD File for Data-Source 'Tiles' contains non-DLD entity."},
        {InFolder("cat.dld") + " Sheets", "No files found in DLD File for Data-Source 'Tiles'"},
        {InFolder("cat.dld") + " Empty", "No files found in DLD File for Data-Source 'Tiles'"},
        {InFolder("bounds.dld") + " Sheets", "Failed to retreive bounds information for entity 'Sheets' in DLD file '" +
                                                 InFolder("bounds.DLD") + "' for Data-Source 'Tiles'"},
        {InFolder("line.dld"), "DLD File for Data-Source 'Tiles' contains malformed line."},
        {InFolder("none.mdb") + " Grid", "Failed to open database: "},
        {InFolder("grid"), "Failed to open database: "},  // one field: a table of no name
        {InFolder("grid") + " Nothing", "Failed to open database: "},
        {InFolder("grid") + " Grid", "Failed to open database: "},  // no FileName field
        // Names from outside are names, never statement text.
        {"\"" + InFolder("grid.mdb") + "\" Grid\";DROP", "Failed to open database: "},
        {InFolder("grid.mdb") + " Grid];DROP", "Failed to open database: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        QuietReports reports;
        clsDemandManager manager;
        // The record is held here and not passed through ConnectTo, so that it can be seen to stay
        // the caller's: after the failure the manager has no record, and the unique_ptr deletes
        // it. Connect answers DS_FAILED, while GetConnectionStatus goes on to say
        // DS_NOT_SUPPORTED.
        auto record = ManagerRecord(c.connection);
        EXPECT_EQ(manager.Connect(record.get()), DS_FAILED);
        EXPECT_EQ(manager.GetRecord(), nullptr);
        EXPECT_EQ(manager.GetConnectionStatus(), DS_NOT_SUPPORTED);
        EXPECT_EQ(manager.GetAreaCount(), 0);
        // One failure gives one report: a lower layer that added its own message would show up
        // here as a second text.
        ASSERT_EQ(reports.Texts().size(), 1u);
        EXPECT_NE(reports.Texts()[0].find(c.report), std::string::npos) << reports.Texts()[0];
    }
    // A problem after the first tile only ends the list of tiles, unreported.
    {
        QuietReports reports;
        // The same WHAT line fails the whole connection in line.dld, where no tile has been read
        // yet. Here tile 1 is already in the list, so the connection stands and tile 2, after the
        // bad line, is left out.
        SetFileBytes(InFolder("late.dld"), "ENTITY DLD Sheets\n  BOUNDS 0 0 10 10\n  VECTOR " + tile +
                                               " ID 1\n  WHAT\n  VECTOR " + tile + " ID 2\nEND\n");
        clsDemandManager manager;
        ASSERT_EQ(ConnectTo(manager, InFolder("late.dld")), DS_OK);
        EXPECT_EQ(manager.GetAreaCount(), 1);
        EXPECT_TRUE(reports.Texts().empty());
    }
    // The table is still there, unchanged.
    auto db2 = dao::Engine::instance().open(db, dao::OpenFlags{.read_only = true});
    EXPECT_TRUE(db2->tables().contains("Grid"));
    EXPECT_EQ(db2->tables().count(), 1);
    db2->close();
    // Only DSTYPE_DEMAND_MANAGER is taken.
    clsDemandManager manager;
    auto record = ManagerRecord(InFolder("cat.dld"));
    clsDatasource other;
    other.SetType(DSTYPE_DEMAND_VECTOR);
    // The record lives on the stack, which works because a refused record is not taken over.
    EXPECT_EQ(manager.Connect(&other), DS_WRONG_SOURCE);
    EXPECT_EQ(manager.CanConnect(&other), DS_WRONG_SOURCE);
    // CanConnect does not judge the catalogue's content: cat.dld lists no tiles under "Sheets" and
    // still gets DS_OK. Connect may fail after it.
    EXPECT_EQ(manager.CanConnect(record.get()), DS_OK);
}

TEST(DemandManager, MissingTilesAreReportedOneByOneUnlessTheChecksAreOff) {
    for (const bool checks : {true, false}) {
        SCOPED_TRACE(checks);
        World world(checks ? "" : "[General]\nDLDDontCheckFilesExist=1\n");
        // The folder outlives a run, so the two files are removed explicitly to be sure they are
        // missing. The first and the last tile are the missing ones, which shows that a gap does
        // not end the reading of the list.
        fs::remove(InFolder("gone1.ntf"));
        fs::remove(InFolder("gone2.ntf"));
        const std::string catalogue = WriteCatalogue("holes.dld", {{"VECTOR", InFolder("gone1.ntf"), 0, 1},
                                                                   {"VECTOR", VectorTile("here.ntf"), 10, 2},
                                                                   {"VECTOR", InFolder("gone2.ntf"), 20, 3}});
        QuietReports reports;
        clsDemandManager manager;
        ASSERT_EQ(ConnectTo(manager, catalogue), DS_OK);
        // With the check off, missing files still become areas and connecting reports nothing. An
        // area is then no proof that its file exists.
        if (!checks) {
            EXPECT_EQ(manager.GetAreaCount(), 3);
            EXPECT_TRUE(reports.Texts().empty());
            continue;
        }
        EXPECT_EQ(manager.GetAreaCount(), 1);
        EXPECT_NE(manager.GetArea(TileArea(2)), nullptr);
        ASSERT_EQ(reports.Texts().size(), 2u);
        // The report gives the file name in capitals although the catalogue has it in lower case,
        // so the expected text must be in capitals too.
        EXPECT_TRUE(Has(reports.Texts(), "/GONE1.NTF' does not exist - ignoring"));
        EXPECT_TRUE(Has(reports.Texts(), "/GONE2.NTF' does not exist - ignoring"));
    }
}

TEST(DemandManager, ATableCatalogueGivesTilesInMicroUnitsOfDoubleArithmetic) {
    World world;
    const std::string db = InFolder("grid.mdb");
    fs::remove(db);
    {
        auto created = dao::Engine::instance().create(db);
        dao::TableDef table("Grid");
        for (const char* name : {"X", "Y", "Width", "Height"}) table.add_field(name, dao::FieldType::Long);
        table.add_field("FileName", dao::FieldType::Text, 255);
        table.add_field("FileType", dao::FieldType::Text, 50);
        created->tables().append(table);
        auto rs = created->open_recordset("Grid");
        struct Row {
            int x, y, w, h;
            std::string file, type;
        };
        // The numbers are metres: x = 5000 becomes 5e9 micro-units, more than the 4294967296
        // values of 32 bits. The type need not be the bare word nor in a fixed case, as "Vector
        // data" and "raster" are both accepted. The third row lies at the origin, so counting it
        // in would pull the catalogue's MinX down to 0.
        const Row rows[] = {
            {5000, 1000, 3000, 2000, VectorTile("v.ntf"), "Vector data"},
            {8000, 1000, 3000, 2000, RasterTile("r.txt"), "raster"},
            {0, 0, 1, 1, InFolder("odd.ntf"), "Other"},  // neither: skipped
        };
        for (const Row& r : rows) {
            rs->add_new();
            (*rs)["X"].set_value(dao::Variant(r.x));
            (*rs)["Y"].set_value(dao::Variant(r.y));
            (*rs)["Width"].set_value(dao::Variant(r.w));
            (*rs)["Height"].set_value(dao::Variant(r.h));
            (*rs)["FileName"].set_value(dao::Variant::from_utf8(r.file));
            (*rs)["FileType"].set_value(dao::Variant::from_utf8(r.type));
            rs->update();
        }
        rs->close();
        created->close();
    }
    QuietReports reports;
    clsDemandManager manager;
    // The file is found whatever its case; no extension means a table.
    ASSERT_EQ(ConnectTo(manager, InFolder("GRID") + " grid"), DS_OK);
    // A row of an unknown file type is passed over without a report.
    EXPECT_TRUE(reports.Texts().empty());
    EXPECT_EQ(manager.GetAreaCount(), 2);
    // 5 km is past what 32 bits of micro-units hold.
    const Rectangle bounds = manager.GetBounds();
    // The two tiles run from 5000 to 8000 m and from 8000 to 11000 m, together 6000 m or 6e9
    // micro-units wide. Both are 2000 m high at the same y, hence 2e9.
    EXPECT_DOUBLE_EQ(bounds.MinX(), 5e9);
    EXPECT_DOUBLE_EQ(bounds.Width(), 6e9);
    EXPECT_DOUBLE_EQ(bounds.Height(), 2e9);
    clsArea* vector = manager.GetArea(TileArea(0));
    clsArea* raster = manager.GetArea(TileArea(1));
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(vector->GetTileKind(), AREA_TILE_VECTOR);
    EXPECT_EQ(raster->GetTileKind(), AREA_TILE_RASTER);
    EXPECT_EQ(vector->GetFileName(), InFolder("v.ntf"));
    EXPECT_DOUBLE_EQ(raster->GetSheetBounds().MinX(), 8e9);
    // A paged-in tile connects with its own record.
    std::unique_ptr<clsDatasource> tileRecord(manager.MakeTileDatasource(raster));
    ASSERT_NE(tileRecord, nullptr);
    EXPECT_EQ(tileRecord->GetType(), DSTYPE_DEMAND_RASTER);
    // Within its parent the tile's record uses the tile number, here 1, as its source ID, and
    // names the manager's source as the parent. The priority of 101 belongs to the tile's own
    // record, not to the manager's.
    EXPECT_EQ(tileRecord->GetSourceID(), 1);
    EXPECT_EQ(tileRecord->GetParentSourceID(), SOURCE);
    EXPECT_EQ(tileRecord->GetPriority(), 101);
    EXPECT_EQ(tileRecord->GetSourceName(), "r");
    // The connection string gives the place in millimetres with three decimals, whatever kind of
    // catalogue the tile came from: 8000 m is 8000000.000. The path is quoted so that it may hold
    // spaces.
    EXPECT_EQ(tileRecord->GetConnectString(),
              "\"" + InFolder("r.txt") + "\" 8000000.000 1000000.000 3000000.000 2000000.000");
    clsDataset* child = manager.ResolveDataset(TileArea(1));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTypeID(), DSCLASS_DEMAND_RASTER);
    // The child shows the tile's own area.
    EXPECT_EQ(child->GetNextArea(nullptr), raster);
}

TEST(DemandManager, SwappingSettingsAreClampedFromBelow) {
    struct Case {
        const char* settings;
        std::int16_t min, max;
        std::int32_t limit;
        std::uint32_t lifetime;
        bool autoPageIn;
    };
    // The lifetime is given in seconds and kept in milliseconds: 60 gives 60000, and 5 is raised
    // to the least value of 15000. The maximum is kept at least one above the minimum, so 5 and 3
    // become 5 and 6, and 0 and 0 become 1 and 2. Nothing is cut from above: a page-in limit of 9
    // stands beside a maximum of 8.
    const Case cases[] = {
        {"", 1, 8, 4, 45000, true},
        {"[Swapping]\nTileNominalLifetime=5\n", 1, 8, 4, 15000, true},
        {"[Swapping]\nTileMinPagedIn=5\nTileMaxPagedIn=3\n", 5, 6, 4, 45000, true},
        {"[Swapping]\nTileMinPagedIn=0\nTileMaxPagedIn=0\nTilePageInQueryLimit=0\nTileAutoPageIn=0\n", 1, 2, 1, 45000,
         false},
        {"[Swapping]\nTileNominalLifetime=60\nTilePageInQueryLimit=9\n", 1, 8, 9, 60000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // A new World for each case, built before the manager, so that the manager sees this
        // case's settings file and not the last one.
        World world(c.settings);
        clsDemandManager manager;
        const clsTileSettings& s = manager.GetSettings();
        EXPECT_EQ(s.minPagedIn, c.min);
        EXPECT_EQ(s.maxPagedIn, c.max);
        EXPECT_EQ(s.pageInQueryLimit, c.limit);
        EXPECT_EQ(s.nominalLifetime, c.lifetime);
        EXPECT_EQ(s.autoPageIn, c.autoPageIn);
    }
    World world("[Swapping]\nTilePageInQueryLimit=7\n");
    clsDemandManager manager;
    // The option's name is matched in any case, and the number travels inside the pointer itself:
    // nothing is dereferenced, so no storage has to outlive the call.
    manager.SetOption("pageinquerylimit", reinterpret_cast<void*>(std::intptr_t{3}));
    EXPECT_EQ(manager.GetSettings().pageInQueryLimit, 3);
    // A value of -1 drops the override and returns to the settings file's 7, not to the default of
    // 4.
    manager.SetOption("PageInQueryLimit", reinterpret_cast<void*>(std::intptr_t{-1}));
    EXPECT_EQ(manager.GetSettings().pageInQueryLimit, 7);
}

TEST(DemandManager, AtTheMaximumTheLeastRecentlyUsedUnlockedTileIsFreedFirst) {
    World world("[Swapping]\nTileMaxPagedIn=2\n");
    clsDemandManager manager;
    ASSERT_EQ(ConnectTo(manager, ThreeVectorTiles()), DS_OK);
    AreaQuery query(DRAWING, ALL);
    query.Begin();
    ASSERT_EQ(manager.RunQuery(&query, 0), DS_OK);
    query.End();
    // Each tile was asked, the first freed to make room for the third.
    EXPECT_EQ(query.areas, (std::vector<std::int32_t>{TileArea(1), TileArea(2), TileArea(3)}));
    // Tiles 1 and 2 fill the two places; tile 3 needs room, and tile 1 is the one used longest
    // ago. Freeing a tile does not undo its part in the query, which had already been offered its
    // features.
    EXPECT_EQ(PagedIn(manager, 3), (std::vector<int>{2, 3}));
    EXPECT_EQ(manager.GetMRUCount(), 2);

    // A locked child is passed over, forced or not.
    clsDataset* first = manager.ResolveDataset(TileArea(1));
    ASSERT_NE(first, nullptr);
    // Locking keeps the child from being freed, so the pointer in first stays usable through the
    // steps below until the Unlock.
    first->Lock();
    EXPECT_EQ(PagedIn(manager, 3), (std::vector<int>{1, 3}));  // tile 2 was the oldest unlocked
    manager.ResolveDataset(TileArea(2));
    // Tile 1 was used before tile 3 and would be next to go, but it is locked, so tile 3 makes
    // room for tile 2.
    EXPECT_EQ(PagedIn(manager, 3), (std::vector<int>{1, 2}));
    platform::sys::useManualClock(true);
    // Moves the time past the lifetime of both tiles, so that the lock, and not a recent use, is
    // what keeps tile 1 in.
    platform::sys::advanceManualClock(manager.GetSettings().nominalLifetime + 1000);
    EXPECT_FALSE(manager.DoIdleWork());  // one freed, down to the minimum
    EXPECT_EQ(PagedIn(manager, 3), (std::vector<int>{1}));
    // Tile 1 is the sole tile left and it is locked, so there is nothing to free with either
    // argument.
    EXPECT_FALSE(manager.FreeOneTile(true));
    EXPECT_FALSE(manager.FreeOneTile(false));
    EXPECT_EQ(PagedIn(manager, 3), (std::vector<int>{1}));
    first->Unlock();
    // FreeOneTile does not keep the minimum: with the lock gone it frees the last tile, below the
    // minimum of 1 at which DoIdleWork stops.
    EXPECT_TRUE(manager.FreeOneTile(false));
    EXPECT_TRUE(PagedIn(manager, 3).empty());
}

TEST(DemandManager, IdleWorkFreesOneExpiredTileAtATimeDownToTheMinimum) {
    World world("[Swapping]\nTileMinPagedIn=1\nTileMaxPagedIn=5\n");
    // Switched on before the first tile is paged in, so that the times of use and the later checks
    // come from the same clock, and nothing expires through a slow run.
    platform::sys::useManualClock(true);
    clsDemandManager manager;
    ASSERT_EQ(ConnectTo(manager, ThreeVectorTiles()), DS_OK);
    for (int id : {1, 2, 3}) ASSERT_NE(manager.ResolveDataset(TileArea(id)), nullptr);
    // The answer says whether more tiles than the minimum are still held, not whether one was
    // freed: here none was and it is true, because three are in. Further down it is false once one
    // tile is left.
    EXPECT_TRUE(manager.DoIdleWork());  // nothing expired yet
    EXPECT_EQ(manager.GetMRUCount(), 3);
    platform::sys::advanceManualClock(manager.GetSettings().nominalLifetime + 1);
    manager.ResolveDataset(TileArea(1));  // used again: not expired
    EXPECT_TRUE(manager.DoIdleWork());
    // After the renewed use the order is 2, 3, 1. Tiles 2 and 3 have both expired, but one call
    // frees just the older of them, tile 2; tile 3 goes with the next call.
    EXPECT_EQ(PagedIn(manager, 3), (std::vector<int>{1, 3}));
    EXPECT_FALSE(manager.DoIdleWork());
    EXPECT_EQ(PagedIn(manager, 3), (std::vector<int>{1}));
    // At the minimum of 1 the tile would stay even if it had expired, and repeated calls change
    // nothing.
    EXPECT_FALSE(manager.DoIdleWork());
    EXPECT_EQ(PagedIn(manager, 3), (std::vector<int>{1}));
}

TEST(DemandManager, AQueryAsksRasterTilesFirstThenPagedInOnesThenByAreaID) {
    World world;
    const std::string catalogue = WriteCatalogue("mixed.dld", {{"VECTOR", VectorTile("a.ntf"), 0, 1},
                                                               {"RASTER", RasterTile("r.txt"), 0, 2},
                                                               {"VECTOR", VectorTile("c.ntf"), 0, 3}});
    clsDemandManager manager;
    ASSERT_EQ(ConnectTo(manager, catalogue), DS_OK);
    // Paging in tile 3 ahead of the query is what should move it before tile 1; without this step
    // the two vector tiles would come in the order of their area IDs.
    ASSERT_NE(manager.ResolveDataset(TileArea(3)), nullptr);
    // The view's query over the tiles, while the view searches what a tap hit.
    SetTapInProgress(true);
    // The three tiles share the same bounds and the rectangle lies inside them, so each is met and
    // the order seen is the manager's own choice. The tap flag set above is cleared by the World's
    // destructor.
    AreaQuery query(VIEW_QUERY_TYPE, Rectangle(1000, 1000, 5000, 5000));
    query.Begin();
    ASSERT_EQ(manager.RunQuery(&query, 0), DS_OK);
    query.End();
    EXPECT_EQ(query.areas, (std::vector<std::int32_t>{TileArea(2), TileArea(3), TileArea(1)}));
}

TEST(DemandManager, TheDrawingQueryStopsAtThePageInLimitAndAutoPageInOffPagesNothingForTheView) {
    struct Case {
        const char* settings;
        std::int32_t type;
        std::int16_t flags;
        std::int32_t status;
        std::vector<int> paged;
    };
    // The limit needs both the drawing type and flag 0x40: leaving out either lets the run page in
    // all three tiles. A limit of 3 is met exactly by three tiles and does not count as a stop.
    // With TileAutoPageIn=0 the view's query pages nothing in and still answers DS_OK, while a
    // drawing query pages in as before.
    const Case cases[] = {
        {"[Swapping]\nTilePageInQueryLimit=2\n", DRAWING, 0x40, DS_STOP, {1, 2}},
        {"[Swapping]\nTilePageInQueryLimit=2\n", DRAWING, 0, DS_OK, {1, 2, 3}},
        {"[Swapping]\nTilePageInQueryLimit=2\n", QUERY_TYPE, 0x40, DS_OK, {1, 2, 3}},
        {"[Swapping]\nTilePageInQueryLimit=3\n", DRAWING, 0x40, DS_OK, {1, 2, 3}},
        {"[Swapping]\nTileAutoPageIn=0\n", VIEW_QUERY_TYPE, 0, DS_OK, {}},
        {"[Swapping]\nTileAutoPageIn=0\n", DRAWING, 0, DS_OK, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " type " + std::to_string(c.type) + " flags " + std::to_string(c.flags));
        World world(c.settings);
        clsDemandManager manager;
        ASSERT_EQ(ConnectTo(manager, ThreeVectorTiles()), DS_OK);
        AreaQuery query(c.type, ALL);
        query.Begin();
        EXPECT_EQ(manager.RunQuery(&query, c.flags), c.status);
        query.End();
        EXPECT_EQ(PagedIn(manager, 3), c.paged);
        // Tiles paged in before count for no run: the next run pages in up to the limit again.
        if (c.status == DS_STOP) {
            // Tiles 1 and 2 are still in from the stopped run, so this one has a single tile to
            // page in, within the limit of 2, and ends with DS_OK. A caller can thus complete a
            // stopped query by running it again.
            AreaQuery again(c.type, ALL);
            again.Begin();
            EXPECT_EQ(manager.RunQuery(&again, c.flags), DS_OK);
            again.End();
            EXPECT_EQ(PagedIn(manager, 3), (std::vector<int>{1, 2, 3}));
        }
    }
}

TEST(DemandManager, ForEachFeaturePagesInAtOnceLaterOrNever) {
    struct Case {
        std::int16_t mode;
        std::vector<int> paged;
    };
    // Modes 0, 1 and -1 all end with the three tiles in. Mode 2 visits just what is paged in
    // already, which is why tile 2 is resolved first: without it the count would stay at 0.
    for (const Case& c : {Case{0, {1, 2, 3}}, Case{1, {1, 2, 3}}, Case{-1, {1, 2, 3}}, Case{2, {2}}}) {
        SCOPED_TRACE(c.mode);
        World world;
        clsDemandManager manager;
        ASSERT_EQ(ConnectTo(manager, ThreeVectorTiles()), DS_OK);
        ASSERT_NE(manager.ResolveDataset(TileArea(2)), nullptr);
        std::int32_t count = 0;
        // A lambda without captures converts to a plain function pointer, so the counter is
        // reached through the context. Returning 0 keeps the walk going.
        auto counter = [](clsDrawnObject*, void* context) -> std::int32_t {
            ++*static_cast<std::int32_t*>(context);
            return 0;
        };
        EXPECT_EQ(manager.ForEachFeature(counter, &count, ALL, c.mode), DS_OK);
        EXPECT_EQ(PagedIn(manager, 3), c.paged);
        EXPECT_GT(count, 0);
        // Loading the tiles leaves them where the catalogue put them.
        std::int32_t again = 0;
        EXPECT_EQ(manager.ForEachFeature(counter, &again, ALL, c.mode), DS_OK);
        EXPECT_EQ(again, count);
        // The first non-zero answer ends the walk.
        auto stopper = [](clsDrawnObject*, void*) -> std::int32_t { return 42; };
        // The callback's value comes back unchanged as the result of the walk, so a caller has to
        // pick values it can tell from the status codes.
        EXPECT_EQ(manager.ForEachFeature(stopper, nullptr, ALL, c.mode), 42);
    }
}

TEST(DemandManager, TheFactoryMakesItAndItsStateKeepsTheRecord) {
    World world;
    std::unique_ptr<clsDataset> made(CreateDataset(DSCLASS_DEMAND_MANAGER, 77));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetID(), 77u);
    EXPECT_STREQ(made->GetTypeName(), "DSDMgr");
    EXPECT_TRUE(made->IsKindOf(DSCLASS_DEMAND_MANAGER));
    EXPECT_TRUE(made->IsKindOf(DSCLASS_CONTAINER));
    EXPECT_FALSE(made->IsKindOf(DSCLASS_WORLD));
    EXPECT_EQ(made->GetAreaCount(), 0);
    // There is no record yet, so there is nothing to reconnect with. Later the same call works
    // after a Disconnect, because that keeps the record.
    EXPECT_EQ(made->Reconnect(), DS_WRONG_SOURCE);

    auto& manager = static_cast<clsDemandManager&>(*made);
    const std::string catalogue = ThreeVectorTiles();
    ASSERT_EQ(ConnectTo(manager, catalogue), DS_OK);
    clsDatasource* record = manager.GetRecord();
    EXPECT_EQ(manager.GetNextDatasource(nullptr), record);
    EXPECT_EQ(manager.GetNextDatasource(record), nullptr);
    EXPECT_EQ(manager.GetDatasource(SOURCE), record);
    // While connected, the record cannot be taken back: the refusal leaves it with the manager,
    // and the checks below go on using it.
    EXPECT_EQ(manager.ReleaseDatasource(record), DS_STILL_CONNECTED);
    EXPECT_EQ(manager.DisconnectSource(SOURCE + 1), DS_WRONG_SOURCE);
    EXPECT_EQ(manager.ReconnectSource(SOURCE + 1), DS_WRONG_SOURCE);

    const std::string path = InFolder("state.bin");
    {
        // The block file works on inner and must go first; declared second, it is destroyed first.
        // The flush comes before the scope ends, so the state is on disk when the second scope
        // opens the file for reading.
        File inner;
        ASSERT_TRUE(inner.Open(path, File::modeCreate | File::modeReadWrite));
        clsBlockFile file(&inner);
        EXPECT_EQ(manager.SaveStateTo(&file), DS_OK);
        // Loading over a connected manager is refused before it can replace the record in use.
        EXPECT_EQ(manager.LoadStateFrom(&file), DS_STILL_CONNECTED);
        file.Flush();
    }
    ASSERT_EQ(manager.DisconnectSource(SOURCE), DS_OK);
    clsDemandManager loaded;
    {
        File inner;
        ASSERT_TRUE(inner.Open(path, File::modeRead));
        clsBlockFile file(&inner);
        ASSERT_EQ(loaded.LoadStateFrom(&file), DS_OK);
    }
    EXPECT_EQ(loaded.GetID(), 77u);
    ASSERT_NE(loaded.GetRecord(), nullptr);
    EXPECT_EQ(loaded.GetRecord()->GetConnectString(), catalogue);
    // The saved state brings back the ID and the record, not the connection: the catalogue is read
    // again here, and that gives the three areas.
    ASSERT_EQ(loaded.ReconnectSource(SOURCE), DS_OK);
    EXPECT_EQ(loaded.GetAreaCount(), 3);
}

TEST(DemandManager, TheDocumentsWorldConnectsACatalogueAndRoutesIntoItsTiles) {
    World world;
    auto* worldDS = static_cast<clsWorldDataset*>(world.doc().GetWorldDataSource());
    ASSERT_NE(worldDS, nullptr);
    const std::string catalogue = SheetTiles("world.dld", 2);
    auto record = ManagerRecord(catalogue);
    ASSERT_EQ(worldDS->Connect(record.get()), DS_OK);
    // The world has taken the record with DS_OK, so the unique_ptr must let go of it, just as
    // ConnectTo does for a manager of its own.
    record.release();
    // The world has made a child dataset to fit the record's type; the cast checks that it is a
    // demand manager. The pointer is used to the end of the test, across the disconnect and the
    // reconnect, as the world keeps the child.
    auto* manager = dynamic_cast<clsDemandManager*>(worldDS->FindDatasetOfSource(SOURCE));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(worldDS->GetChildren().size(), 1u);
    EXPECT_TRUE(worldDS->GetSourceIDs().IsUsed(SOURCE));
    const Rectangle bounds = worldDS->GetBounds();
    EXPECT_EQ(std::vector<double>({bounds.MinX(), bounds.MinY(), bounds.Width(), bounds.Height()}),
              std::vector<double>({4e11, 2e11, 1e6, 1e6}));
    // Every tile is in the world's area map (held by the manager) and among the document's areas.
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        clsArea* tile = manager->GetArea(TileArea(id));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(worldDS->FindDatasetOfArea(TileArea(id)), manager);
        EXPECT_EQ(worldDS->GetArea(TileArea(id)), tile);
        EXPECT_EQ(world.doc().GetArea(TileArea(id)), tile);
    }
    // Connecting makes the areas known without paging in a child; the query below is what loads
    // the tiles.
    EXPECT_TRUE(PagedIn(*manager, 2).empty());

    // A drawing query through the world pages both tiles in and meets their features.
    AreaQuery query(DRAWING, SHEET);
    query.Begin();
    ASSERT_EQ(worldDS->RunQuery(&query, 0), DS_OK);
    query.End();
    EXPECT_EQ(query.areas, (std::vector<std::int32_t>{TileArea(1), TileArea(2)}));
    EXPECT_EQ(PagedIn(*manager, 2), (std::vector<int>{1, 2}));
    ASSERT_FALSE(query.ids.empty());
    // The last object offered came from tile 2, as areas ends with it. Both tiles are copies of
    // one sheet, so the area ID in the look-up below, and not the feature's ID, decides which tile
    // is asked.
    const std::int32_t feature = query.ids.back();

    // Looked up by area through the world, a freed tile is paged in again and loads its file
    // again (its first import renamed the tile area's file).
    while (manager->FreeOneTile(true)) {
    }
    clsDrawnObject* found = worldDS->FindFeature(feature, TileArea(2), nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetAreaID(), TileArea(2));
    // The loop above has emptied the manager, so finding the feature has paged in the one tile it
    // was asked for and left tile 1 alone.
    EXPECT_EQ(PagedIn(*manager, 2), (std::vector<int>{2}));
    EXPECT_EQ(worldDS->FindFeature(feature, TileArea(3), nullptr), nullptr);

    // Disconnected through the world, the tiles leave the world's map and the document, and
    // the source ID is free again; reconnecting brings them back.
    ASSERT_EQ(worldDS->DisconnectSource(SOURCE), DS_OK);
    EXPECT_EQ(manager->GetMRUCount(), 0);
    EXPECT_EQ(worldDS->GetAreaMap().GetCount(), 0);
    EXPECT_FALSE(worldDS->GetSourceIDs().IsUsed(SOURCE));
    for (int id : {1, 2}) {
        EXPECT_EQ(worldDS->FindDatasetOfArea(TileArea(id)), nullptr);
        EXPECT_EQ(world.doc().GetArea(TileArea(id)), nullptr);
    }
    ASSERT_EQ(worldDS->Reconnect(), DS_OK);
    EXPECT_EQ(worldDS->FindDatasetOfArea(TileArea(2)), manager);
    // The areas may be new objects after the reconnect, so they are fetched again from both sides
    // and compared, not checked against pointers kept from before.
    EXPECT_EQ(world.doc().GetArea(TileArea(2)), manager->GetArea(TileArea(2)));
    EXPECT_TRUE(worldDS->GetSourceIDs().IsUsed(SOURCE));
}

TEST(DemandManager, FeatureOperationsReachTheTilesChildOrFailWithoutOne) {
    // Each operation on a feature of the area; 0 when it did its work.
    using Operation = std::int32_t (*)(clsDemandManager&, std::int32_t areaID);
    // The sheet's feature, or a stray line of the area when there is none to find.
    struct Target {
        // feature is the one to work on, whoever owns it. A line made here is owned by stray as
        // well, so it is freed with the Target when the operation is refused; a feature found in a
        // tile stays the tile's until it is removed.
        clsDrawnObject* feature;
        std::unique_ptr<clsDrawnObject> stray;
        Target(clsDemandManager& m, std::int32_t areaID) : feature(m.FindFeature(SHEET_FEATURE, areaID, nullptr)) {
            if (!feature) stray.reset(feature = SheetLine(areaID, SHEET_FEATURE));
        }
        // Once removed, the feature is the caller's; the answer 0 when it left the tile.
        std::int32_t Removed(clsDemandManager& m, std::int32_t areaID, std::int32_t status) {
            if (status != DS_OK) return status;
            // Looked up before the delete, and only among loaded features, so that the check
            // itself pages nothing in. The delete follows whether or not the feature was gone,
            // since a removal that answered DS_OK has handed it over.
            const bool gone = m.FindFeatureResident(SHEET_FEATURE, areaID, nullptr) == nullptr;
            delete feature;
            return gone ? DS_OK : -2;
        }
    };
    struct Case {
        const char* name;
        Operation run;
        // Look-ups and additions fail with DS_FAILED, removals with DS_NO_DATASET. The values -2
        // and -3 in the operations mark a call that claimed success without the expected effect,
        // so a failing case shows which step went wrong.
        std::int32_t refused;  // the answer when no child holds the area
    };
    const Case cases[] = {
        {"FindFeature",
         [](clsDemandManager& m, std::int32_t a) -> std::int32_t {
             clsDrawnObject* f = m.FindFeature(SHEET_FEATURE, a, nullptr);
             return f && f->GetAreaID() == a ? DS_OK : DS_FAILED;
         },
         DS_FAILED},
        {"FindFeatureResident",
         [](clsDemandManager& m, std::int32_t a) -> std::int32_t {
             if (!m.ResolveDataset(a)) return DS_FAILED;
             // Paged in, not loaded yet: a resident look-up loads nothing.
             if (m.FindFeatureResident(SHEET_FEATURE, a, nullptr)) return -2;
             m.FindFeature(SHEET_FEATURE, a, nullptr);
             return m.FindFeatureResident(SHEET_FEATURE, a, nullptr) ? DS_OK : -3;
         },
         DS_FAILED},
        {"AddFeature",
         [](clsDemandManager& m, std::int32_t a) -> std::int32_t {
             clsDrawnObject* line = SheetLine(a, 900);
             const std::int32_t status = m.AddFeature(line);
             if (status != DS_OK) {
                 delete line;
                 return status;
             }
             // Compares pointers: the tile has to hold the very line it was given, not a copy, and
             // so owns it from here on.
             return m.FindFeatureResident(900, a, nullptr) == line ? DS_OK : -2;
         },
         DS_FAILED},
        {"AddFeatures",
         [](clsDemandManager& m, std::int32_t a) -> std::int32_t {
             clsDrawnObject* lines[] = {SheetLine(a, 901), SheetLine(a, 902)};
             std::int32_t status = DS_OK;
             {
                 // The list has a scope of its own so that it is gone before the lines are deleted
                 // after a refusal. A refused list has taken none of its lines, so both are
                 // deleted.
                 clsFeatureList list;
                 for (clsDrawnObject* line : lines) list.Add(line);
                 status = m.AddFeatures(&list);
             }
             if (status != DS_OK) {
                 for (clsDrawnObject* line : lines) delete line;
                 return status;
             }
             return m.FindFeatureResident(902, a, nullptr) == lines[1] ? DS_OK : -2;
         },
         DS_FAILED},
        {"RemoveFeature",
         [](clsDemandManager& m, std::int32_t a) -> std::int32_t {
             Target target(m, a);
             return target.Removed(m, a, m.RemoveFeature(target.feature));
         },
         DS_NO_DATASET},
        {"RemoveFeatureByID",
         [](clsDemandManager& m, std::int32_t a) -> std::int32_t {
             Target target(m, a);
             return target.Removed(m, a, m.RemoveFeatureByID(SHEET_FEATURE, a, nullptr));
         },
         DS_NO_DATASET},
        {"RemoveFeatures",
         [](clsDemandManager& m, std::int32_t a) -> std::int32_t {
             Target target(m, a);
             std::int32_t status = DS_OK;
             {
                 clsFeatureList list;
                 list.Add(target.feature);
                 status = m.RemoveFeatures(&list);
             }
             return target.Removed(m, a, status);
         },
         DS_NO_DATASET},
    };
    // The tile's area; an area of the catalogue's source that no tile holds; another source's
    // area; a tile whose child cannot connect.
    enum Where { TileEntry, NoTile, OtherSource, Refused };
    for (const Case& c : cases) {
        // TileEntry is the enumerator here; inside this test it hides the struct of the same name.
        // Each operation runs at each place with a new World and manager, so no tile is in from
        // the case before.
        for (const Where where : {TileEntry, NoTile, OtherSource, Refused}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(where));
            World world(where == Refused ? UNCHECKED : "");
            QuietReports reports;
            clsDemandManager manager;
            ASSERT_EQ(ConnectTo(manager, where == Refused ? BrokenTile("ops.dld") : SheetTiles("ops.dld", 2)), DS_OK);
            const std::int32_t area = where == TileEntry || where == Refused ? TileArea(2)
                                      : where == NoTile                 ? TileArea(3)
                                                                        : MakeAreaID(SOURCE + 1, 2);
            EXPECT_EQ(c.run(manager, area), where == TileEntry ? DS_OK : c.refused);
            // A success pages in tile 2 alone. A failure must leave nothing behind, neither a
            // child nor an entry in the list of recently used tiles, even in the Refused case,
            // where a child was made and could not connect.
            EXPECT_EQ(PagedIn(manager, 2), where == TileEntry ? std::vector<int>{2} : std::vector<int>{});
            EXPECT_EQ(manager.GetMRUCount(), where == TileEntry ? 1 : 0);
        }
    }
}

TEST(DemandManager, FeatureCountsAddUpTheLoadedTilesOnly) {
    World world;
    clsDemandManager manager;
    ASSERT_EQ(ConnectTo(manager, SheetTiles("count.dld", 2)), DS_OK);
    EXPECT_EQ(manager.GetFeatureCount(UNASSIGNED_AREA_ID), 0);
    // Paged in, not loaded: the child's -1 is left out.
    ASSERT_NE(manager.ResolveDataset(TileArea(1)), nullptr);
    // Added as it is, the -1 of the unloaded child would make the sum -1. A total of 0 can
    // therefore mean no tiles in, or tiles in but not loaded.
    EXPECT_EQ(manager.GetFeatureCount(UNASSIGNED_AREA_ID), 0);
    ASSERT_NE(manager.FindFeature(SHEET_FEATURE, TileArea(1), nullptr), nullptr);
    const std::int32_t one = manager.GetFeatureCount(UNASSIGNED_AREA_ID);
    EXPECT_GT(one, 0);
    ASSERT_NE(manager.FindFeature(SHEET_FEATURE, TileArea(2), nullptr), nullptr);
    // Both tiles are copies of one sheet, so the sum over all areas is twice the count of one,
    // while asking for a single area gives that tile's own count.
    EXPECT_EQ(manager.GetFeatureCount(UNASSIGNED_AREA_ID), 2 * one);
    EXPECT_EQ(manager.GetFeatureCount(TileArea(2)), one);
}

TEST(DemandManager, ATileWhoseChildCannotConnectIsNeverPagedIn) {
    World world(UNCHECKED);
    QuietReports reports;
    clsDemandManager manager;
    ASSERT_EQ(ConnectTo(manager, BrokenTile("refused.dld")), DS_OK);
    // The child made for the tile is destroyed again (nothing leaks), and every use fails.
    EXPECT_EQ(manager.PageIn(manager.GetArea(TileArea(2))), nullptr);
    EXPECT_EQ(manager.ResolveDataset(TileArea(2)), nullptr);
    // The catalogue's area still belongs to the manager although no child can be had for it.
    // FindDatasetOfArea tells who holds the area, and ResolveDataset tells whether it can be used.
    EXPECT_EQ(manager.FindDatasetOfArea(TileArea(2)), &manager);
    EXPECT_EQ(manager.ForEachFeature([](clsDrawnObject*, void*) -> std::int32_t { return 0; }, nullptr, SHEET, 0),
              DS_FAILED);
    AreaQuery query(DRAWING, SHEET);
    query.Begin();
    // The query passes over a tile that cannot be paged in and still answers DS_OK, whereas
    // ForEachFeature above reports DS_FAILED. The empty areas list is the sign that nothing was
    // met.
    EXPECT_EQ(manager.RunQuery(&query, 0), DS_OK);
    query.End();
    EXPECT_TRUE(query.areas.empty());
    EXPECT_EQ(manager.GetMRUCount(), 0);
    EXPECT_TRUE(Has(reports.Texts(), "Unsupported connection string"));

    // A tile of another kind gets no record and no child.
    auto* odd = new clsArea(InFolder("odd.xyz"), TileArea(7), false);
    EXPECT_EQ(manager.MakeTileDatasource(odd), nullptr);
    EXPECT_EQ(manager.PageIn(odd), nullptr);
    // The area was made by the test and not handed to the manager, which has refused it twice, so
    // the test gives up its own hold through Release.
    odd->Release();
}

TEST(DemandManager, TheScaleFilterPassesOverSmallTilesAndACancelledQueryStops) {
    World world;
    // A tile of the catalogue's size and a small one inside it.
    const std::string catalogue = InFolder("scales.dld");
    // A second BOUNDS line takes over for the files after it: tile 1 gets 40 x 40 mm and tile 2
    // gets 2 x 2 mm, or 40000 and 2000 micro-units.
    SetFileBytes(catalogue, "ENTITY DLD Sheets\n  BOUNDS 0 0 40 40\n  VECTOR " + VectorTile("big.ntf") +
                                " ID 1\n  BOUNDS 1 1 2 2\n  VECTOR " + VectorTile("small.ntf") + " ID 2\nEND\n");
    struct Case {
        std::int16_t flags;
        double scale;
        int cancelAfter;
        std::int32_t status;
        std::vector<int> paged;
    };
    // The scales are set around the tile sizes of 2000 and 40000 micro-units: 15000 lies between
    // them, 100 below both and 50000 above both. A filtered tile is not paged in and does not
    // change the status. A cancelled query answers DS_STOP, and the next tile is not paged in.
    const Case cases[] = {
        {0x80, 15000, -1, DS_OK, {1}},      // the small tile lies below the scale
        {0x80, 100, -1, DS_OK, {1, 2}},     // a fine scale keeps it
        {0, 15000, -1, DS_OK, {1, 2}},      // without the flag the scale is not looked at
        {0x80, 50000, -1, DS_OK, {}},       // the whole catalogue is below the scale
        {0, 0, 1, DS_STOP, {1}},            // cancelled after the first tile
        {0, 0, 0, DS_STOP, {}},             // cancelled before any
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " scale " + std::to_string(c.scale) + " cancel " +
                     std::to_string(c.cancelAfter));
        // A new manager for each case: tiles still in from the case before would show up in
        // PagedIn and hide what this query did.
        clsDemandManager manager;
        ASSERT_EQ(ConnectTo(manager, catalogue), DS_OK);
        AreaQuery query(DRAWING, Rectangle(0, 0, 40000, 40000));
        query.SetScale(c.scale);
        query.cancelAfter = c.cancelAfter;
        query.Begin();
        EXPECT_EQ(manager.RunQuery(&query, c.flags), c.status);
        query.End();
        EXPECT_EQ(PagedIn(manager, 2), c.paged);
        std::vector<std::int32_t> areas;
        for (int id : c.paged) areas.push_back(TileArea(id));
        // The tiles paged in and the tiles that offered features must be the same ones, in order
        // of ID, so a tile loaded and then not asked would fail here.
        EXPECT_EQ(query.areas, areas);
    }
}
