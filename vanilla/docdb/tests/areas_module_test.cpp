/*
 * Runs the Areas table's routines against real database files, checking the rows, tables, message
 * boxes and module state they leave. Rows are mostly written straight into the table through a
 * small spec, so a test can set up states that AddAreaRecord would not produce, such as a loaded
 * row without a feature table. The first fixture works with the document's tables alone; the
 * second also holds a live map document, which adding an area and listing areas need. The modules
 * keep their state in globals (the open recordsets, the current area, the restore, import and
 * demand load flags), so a test opens the document tables before touching them. Boxes are scripted
 * ahead of the call that shows them, and a pending count of 0 afterwards proves they appeared.
 */
#include "vanilla/docdb/AREAS_MODULE.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;
using DBMGR_MODULE::NoID;

// An Areas row written straight into the table.
struct AreasRowSpec {
    std::string name;
    std::int32_t id;
    // A row counts as loaded unless the test says otherwise, since the look-ups, lists and
    // removals pass over rows that are not.
    bool loaded = true;
    bool readOnly = false;
    bool selected = false;
    // Left empty, the field is not written at all, which gives the never exported or never changed
    // state.
    std::optional<DATE> exported = std::nullopt;
    std::optional<DATE> changed = std::nullopt;
};

// Appends to the shared AreasTable recordset, so the document's tables must be open. It makes
// neither the area's feature table nor an area in the engine; a test that needs them adds them
// itself.
void AreasPutRow(const AreasRowSpec& r) {
    dao::Recordset& areas = *DBMGR_MODULE::AreasTable;
    areas.add_new();
    areas["Name"].set_value(Variant::from_utf8(r.name));
    areas["AreaID"].set_value(Variant(r.id));
    areas["loaded"].set_value(Variant(r.loaded));
    areas["ReadOnly"].set_value(Variant(r.readOnly));
    areas["Selected"].set_value(Variant(r.selected));
    if (r.exported) areas["exported"].set_value(Variant::from_date(*r.exported));
    if (r.changed) areas["changed"].set_value(Variant::from_date(*r.changed));
    areas.update();
}

// The Areas row of the id as a set of fields (nothing when there is none).
std::optional<std::vector<Variant>> AreasRowOf(std::int32_t id) {
    const std::array<Variant, 1> key{Variant(id)};
    // Callers read the result by position: 0 Name, 1 NextObjectID, 2 exported, 3 ReadOnly, 4
    // loaded, 5 Created. A column put in the middle would shift those indexes.
    auto rs = DBMGR_MODULE::TrevastDB->open_recordset(
        "SELECT Name, NextObjectID, exported, ReadOnly, loaded, Created FROM Areas WHERE AreaID = ?",
        dao::Database::Kind::Dynaset, 0, key);
    if (rs->eof()) return std::nullopt;
    std::vector<Variant> out;
    // The values are collected before the recordset goes out of scope, so the row can be examined
    // after the area has been changed or removed.
    for (int i = 0; i < rs->fields().count(); ++i) out.push_back(rs->fields().at(i).value());
    return out;
}

// Counts by SQL on the named table and so does not disturb the position of OpenAreaTableRs.
long AreasRowCount(const std::string& table) {
    auto rs = DBMGR_MODULE::TrevastDB->open_recordset("SELECT Count(*) FROM " + dao::quote_name(table),
                                                      dao::Database::Kind::Dynaset);
    return vb::CLng(rs->fields().at(0).value());
}

// Writes through the database and not through OpenAreaTableRs, so the table need not be the open
// one, and its area may even be unloaded or have no row.
void AreasAddFeatureRow(const std::string& table, std::int32_t featureID, std::int32_t layerID) {
    DBMGR_MODULE::TrevastDB->execute("INSERT INTO " + dao::quote_name(table) + " (FeatureID, LayerID, StateFlags) VALUES (" +
                                     std::to_string(featureID) + ", " + std::to_string(layerID) + ", 0)");
}

// Builds the same three fields that AddAreaRecord gives a new table. The index must bear the name
// FeatureIDIDX because OpenAreaTable makes that one current.
void AreasMakeTable(const std::string& name) {
    dao::TableDef t(name);
    t.add_field("FeatureID", dao::FieldType::Long);
    t.add_field("LayerID", dao::FieldType::Long);
    t.add_field("StateFlags", dao::FieldType::Integer);
    t.add_index(dao::IndexDef::make("FeatureIDIDX", "FeatureID", true, true));
    DBMGR_MODULE::TrevastDB->tables().append(t);
}

// Gives a placeholder for an index past the last box, so a failure message can ask for a box that
// never appeared.
std::string AreasBoxText(const platform::ui::ScriptedPrompter& p, std::size_t i) {
    return i < p.boxes().size() ? p.boxes()[i].text : std::string("(no box)");
}

using AreasTables = docdb_testing::DocDbTest;

// The id is written as its 32-bit pattern, padded to eight digits: 65538 is 0x10002 and gives
// 00010002, while -65536 gives FFFF0000 with no minus sign.
TEST(AreasNames, TableNameIsTheIdInEightUpperCaseHexDigits) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {1, "Area0x00000001"},   {255, "Area0x000000FF"},  {65538, "Area0x00010002"},
        {2147483646, "Area0x7FFFFFFE"}, {-1, "Area0xFFFFFFFF"}, {-65536, "Area0xFFFF0000"}};
    for (const auto& [id, name] : cases) EXPECT_EQ(AREAS_MODULE::AreaTableName(id), name) << id;
}

// Reports the set-up refuses or passes over before touching the engine.
TEST_F(AreasTables, AddAreaRecordPassesOverDefaultAndRefusesBadIds) {
    OpenNewDocumentTables();
    struct Case {
        std::string name;
        std::int32_t id;
        std::int32_t idAfter;
        const char* box;
    };
    // Default under id 1 keeps its id and shows no box. The ids 0 and NoID are both refused with a
    // box and come back as 0, the value a caller tests for failure.
    const Case cases[] = {{"Default", 1, 1, nullptr}, {"A", 0, 0, "Bad AreaID (0)"}, {"B", NoID, 0, "Bad AreaID (2147483647)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.box) boxes().expect(1, c.box);
        // Name and id are copied into variables because AddAreaRecord writes its results back
        // through both arguments.
        std::string name = c.name;
        std::int32_t id = c.id;
        AREAS_MODULE::AddAreaRecord(name, id);
        EXPECT_EQ(id, c.idAfter);
        EXPECT_EQ(boxes().pending(), 0u);
    }
    // Two boxes for three cases: the default area passed silently.
    EXPECT_EQ(boxes().boxes().size(), 2u);
    // Both ends are reported at once only by a recordset without rows.
    EXPECT_TRUE(DBMGR_MODULE::AreasTable->eof() && DBMGR_MODULE::AreasTable->bof()) << "no row added";
}

TEST_F(AreasTables, LookUpsByNameAndIdMindTheLoadedFlag) {
    OpenNewDocumentTables();
    AreasPutRow({.name = "Sheet \"7\"", .id = 7});
    AreasPutRow({.name = "O'Brien's", .id = 8, .readOnly = true});
    AreasPutRow({.name = "Gone", .id = 9, .loaded = false});
    struct Case {
        std::string name;
        std::int32_t id;
        std::int16_t loaded;
        bool exists;
    };
    // The unloaded row shows the difference between the two look-ups: GetAreaByName still finds id
    // 9 and reports loaded as 0, while AreaNameExists denies the name. The names with quotes must
    // match literally; pasted unescaped into a condition, the last one would match other rows.
    const Case byName[] = {{"Sheet \"7\"", 7, -1, true}, {"O'Brien's", 8, -1, true}, {"Gone", 9, 0, false},
                           {"Nowhere", NoID, 0, false}, {"x' OR '1'='1", NoID, 0, false}};
    for (const Case& c : byName) {
        SCOPED_TRACE(c.name);
        // Starting from 99, a value that is neither -1 nor 0, shows that the argument is written
        // even when no row is found.
        std::int16_t loaded = 99;
        EXPECT_EQ(AREAS_MODULE::GetAreaByName(c.name, loaded), c.id);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(AREAS_MODULE::AreaNameExists(c.name), c.exists);
    }
    EXPECT_EQ(AREAS_MODULE::GetAreaName(7), "Sheet \"7\"");
    EXPECT_EQ(AREAS_MODULE::GetAreaName(9), "Unknown") << "a row not loaded";
    EXPECT_EQ(AREAS_MODULE::GetAreaName(10), "Unknown");
    EXPECT_FALSE(AREAS_MODULE::AreaIsReadOnly(7));
    EXPECT_TRUE(AREAS_MODULE::AreaIsReadOnly(8));
    // An id without a row counts as editable, not as read-only.
    EXPECT_FALSE(AREAS_MODULE::AreaIsReadOnly(10));
}

TEST_F(AreasTables, ChangedSinceExportComparesWholeSeconds) {
    OpenNewDocumentTables();
    const DATE t = vb::DateSerial(2024, 5, 1) + vb::TimeSerial(10, 0, 0);
    // A DATE counts days, so a second is 1/86400 of a day. Sums of such fractions can differ in
    // their last bits, which a comparison of the raw values would take for a change.
    const DATE second = vb::TimeSerial(0, 0, 1);
    struct Case {
        const char* what;
        std::optional<DATE> exported, changed;
        bool result;
    };
    // A missing export time wins over everything and means changed; only after that does a missing
    // change time mean unchanged. With both present, the change must be later than the export.
    const Case cases[] = {{"never exported", std::nullopt, t, true},
                          {"never exported nor changed", std::nullopt, std::nullopt, true},
                          {"no change time", t, std::nullopt, false},
                          {"changed as exported", t, t, false},
                          {"changed before the export", t, t - 2 * second, false},
                          {"changed two seconds after", t, t + 2 * second, true}};
    std::int32_t id = 20;
    // The rows get the ids 20 to 25 in the order of the cases; the single checks further down rely
    // on 22 being the one without a change time and 25 the one changed two seconds later.
    for (const Case& c : cases) AreasPutRow({.name = c.what, .id = id++, .exported = c.exported, .changed = c.changed});
    id = 20;
    for (const Case& c : cases) EXPECT_EQ(AREAS_MODULE::AreaChangedSinceExport(id++), c.result) << c.what;
    EXPECT_TRUE(AREAS_MODULE::AreaChangedSinceExport(99)) << "no row";
    // The recordset standing on another row seeks the one asked for.
    EXPECT_TRUE(AREAS_MODULE::AreaChangedSinceExport(25));
    EXPECT_FALSE(AREAS_MODULE::AreaChangedSinceExport(22));

    // Area 20 had no export time and so counted as changed. The stamp is the present time, later
    // than its change in May 2024, which turns the answer round.
    AREAS_MODULE::UpdateAreaExported(20);
    EXPECT_FALSE(AREAS_MODULE::AreaChangedSinceExport(20)) << "exported now, changed before";
    AREAS_MODULE::UpdateAreaExported(99);  // no row: nothing
}

TEST_F(AreasTables, CurrentAreaMovesOnlyToALoadedRow) {
    OpenNewDocumentTables();
    AreasPutRow({.name = "Here", .id = 7});
    AreasPutRow({.name = "Locked", .id = 8, .readOnly = true});
    AreasPutRow({.name = "Gone", .id = 9, .loaded = false});
    // The return value is the area that was current before the call, and a refused move returns it
    // too. The result alone therefore does not tell success from refusal, hence the look at
    // GetCurrentArea next.
    EXPECT_EQ(AREAS_MODULE::SetCurrentArea(9), 1) << "not loaded: nothing changes";
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), 1);
    EXPECT_EQ(AREAS_MODULE::SetCurrentArea(42), 1) << "no row";
    EXPECT_EQ(AREAS_MODULE::CurrentAreaName, "Default");

    // This move succeeds and still returns 1, the area just left; the next move, to 7, returns 8.
    EXPECT_EQ(AREAS_MODULE::SetCurrentArea(8), 1);
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), 8);
    EXPECT_EQ(AREAS_MODULE::CurrentAreaName, "Locked");
    // The current area's ReadOnly field is carried into one bit of the read-only reasons: set on
    // entering area 8, taken out on entering area 7.
    EXPECT_TRUE(TREVAST_MODULE::ReadOnlyReasons() & TREVAST_MODULE::ReadOnlyReasonArea);
    // A move is also written to the document's DOCPROP.INI, so the file must agree with
    // GetCurrentArea after it.
    EXPECT_EQ(vanilla_testing::configparserCheck(TREVAST_MODULE::StatePath + "DOCPROP.INI",
                                                 "assert ini['General']['CurrentArea'] == '8'"),
              "");
    EXPECT_EQ(AREAS_MODULE::SetCurrentArea(7), 8);
    EXPECT_FALSE(TREVAST_MODULE::ReadOnlyReasons() & TREVAST_MODULE::ReadOnlyReasonArea);
    EXPECT_EQ(vanilla_testing::configparserCheck(TREVAST_MODULE::StatePath + "DOCPROP.INI",
                                                 "assert ini['General']['CurrentArea'] == '7'"),
              "");
    // A read-only document database makes every area but area 1 read-only.
    DBMGR_MODULE::DocDBReadOnly = true;
    // Area 7 is already current and its row is editable, so the bit can come only from the flag of
    // the database. A shortcut for an unchanged area would leave the old reason standing.
    AREAS_MODULE::SetCurrentArea(7);
    EXPECT_TRUE(TREVAST_MODULE::ReadOnlyReasons() & TREVAST_MODULE::ReadOnlyReasonArea);
    TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonArea, 0);
}

TEST_F(AreasTables, NextSelectedAreaWalksTheSelectedRowsInIdOrder) {
    OpenNewDocumentTables();
    EXPECT_EQ(AREAS_MODULE::NextSelectedArea(NoID), NoID) << "an empty table";
    // The rows go in out of order and 20 is left unselected, so neither insertion order nor a
    // plain walk over all the ids gives the expected result.
    for (std::int32_t id : {30, 10, 20, 40}) AreasPutRow({.name = "A", .id = id, .selected = id != 20});
    AreasPutRow({.name = "Unselected", .id = 50});
    std::vector<std::int32_t> walk;
    // NoID both starts the walk and ends it: NoID gives 10, then 30, then 40, then NoID again.
    for (std::int32_t id = AREAS_MODULE::NextSelectedArea(NoID); id != NoID; id = AREAS_MODULE::NextSelectedArea(id)) {
        walk.push_back(id);
        // Stops the test if the walk fails to move on, which would otherwise loop without end.
        ASSERT_LT(walk.size(), 10u);
    }
    EXPECT_EQ(walk, (std::vector<std::int32_t>{10, 30, 40}));
    // The search is for the next selected id above the one given, so a walk can go on although the
    // row it stood on is gone.
    EXPECT_EQ(AREAS_MODULE::NextSelectedArea(25), 30) << "after an id without a row";
}

TEST_F(AreasTables, NextSelectedAreaWithoutSelectedRowsEndsAtOnce) {
    OpenNewDocumentTables();
    AreasPutRow({.name = "A", .id = 3});
    AreasPutRow({.name = "B", .id = 4});
    EXPECT_EQ(AREAS_MODULE::NextSelectedArea(NoID), NoID);
}

TEST_F(AreasTables, LayerHasNoFeaturesCountsTheLoadedAreasTables) {
    OpenNewDocumentTables();
    EXPECT_TRUE(AREAS_MODULE::LayerHasNoFeatures(5)) << "no area loaded";
    AreasPutRow({.name = "A", .id = 7});
    AreasPutRow({.name = "Gone", .id = 8, .loaded = false});
    AreasMakeTable("Area0x00000007");
    AreasMakeTable("Area0x00000008");
    AreasAddFeatureRow("Area0x00000007", 1, 5);
    // Layer 6 is used only in the table of area 8, which is not loaded, so the layer must still be
    // reported as empty.
    AreasAddFeatureRow("Area0x00000008", 1, 6);
    EXPECT_FALSE(AREAS_MODULE::LayerHasNoFeatures(5));
    EXPECT_TRUE(AREAS_MODULE::LayerHasNoFeatures(6)) << "only a table whose area is not loaded";
    EXPECT_TRUE(AREAS_MODULE::LayerHasNoFeatures(9));
    // Rows written inside an open transaction count too.
    TREVAST_MODULE::ObBeginTrans("test");
    AreasAddFeatureRow("Area0x00000007", 2, 9);
    EXPECT_FALSE(AREAS_MODULE::LayerHasNoFeatures(9));
    // Ends the transaction opened under the same name and drops the row on layer 9 with it.
    TREVAST_MODULE::ObRollback("test");
}

// A table that cannot be opened: the message, area 1's table in its place under id 1, and
// the error for the caller, so that nothing of the failed area is written into area 1's.
TEST_F(AreasTables, AFailedOpenFallsBackToAreaOneAndRaises) {
    OpenNewDocumentTables();
    std::int32_t one = 1;
    AREAS_MODULE::OpenAreaTable(one);
    ASSERT_EQ(AREAS_MODULE::OpenAreaID, 1);
    // The box is scripted before the call because the failing open shows it before it raises the
    // error.
    boxes().expect(1, "An error has occurred in OpenAreaTable: ");
    std::int32_t five = 5;
    EXPECT_NE(vanilla_testing::raisedError([&] { AREAS_MODULE::OpenAreaTable(five); }), 0);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, platform::ui::Icon::Exclamation);
    ASSERT_TRUE(AREAS_MODULE::OpenAreaTableRs);
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->name(), "Area0x00000001");
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->index(), "FeatureIDIDX");
    // The id has to name the table really open. If it stayed at 5, the next request for area 5
    // would look already met and its rows would go into area 1's table.
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 1);
    // Once the table is there, asking again opens it: no early return on area 1's table.
    AreasMakeTable("Area0x00000005");
    AreasAddFeatureRow("Area0x00000005", 3, 1);
    // The variable is reused after the failure, and the checks below show that the failed call
    // left it at 5.
    AREAS_MODULE::OpenAreaTable(five);
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->name(), "Area0x00000005");
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 5);
    EXPECT_EQ(vb::CLng((*AREAS_MODULE::OpenAreaTableRs)["FeatureID"].value()), 3) << "on its first row";
    // The same area again keeps the recordset and makes FeatureIDIDX current again.
    const dao::Recordset* held = AREAS_MODULE::OpenAreaTableRs.get();
    AREAS_MODULE::OpenAreaTableRs->set_index("");
    AREAS_MODULE::OpenAreaTable(five);
    // The same pointer means the recordset was kept and not opened anew.
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs.get(), held);
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->index(), "FeatureIDIDX");
    // Through the failure and the reopening, area 1's table received no row.
    EXPECT_EQ(AreasRowCount("Area0x00000001"), 0);
}

// ---- with the map document ----

class AreasWithDocument : public docdb_testing::DocDbTest {
protected:
    // The map document has to exist before the document tables are opened, and the base class
    // prepares its own state before either.
    void SetUp() override {
        DocDbTest::SetUp();
        control_ = std::make_unique<docdb_testing::MapControl>();
        docdb_testing::CreateMapDocument(control_->Document());
        OpenNewDocumentTables();
    }
    // Not the mirror of SetUp: the base class tears down first, while the map control and its
    // document still exist.
    void TearDown() override {
        DocDbTest::TearDown();
        control_.reset();
    }
    com::Late Document() const { return control_->Document(); }
    // A new area of the default data source (source 0) made in the engine; its id.
    std::int32_t NewEngineArea(const std::string& name) {
        // The engine chooses the id, so a test has to read it from the returned area and cannot
        // assume one. A test that needs an Areas row for it adds the row itself.
        const com::Late area(Document().call(
            "NewAreaIn", {Variant::from_utf8(name), Variant(std::int32_t{0}), Variant(std::int32_t{65535})}));
        return vb::CLng(area.get("AreaID"));
    }
    std::unique_ptr<docdb_testing::MapControl> control_;
};

TEST_F(AreasWithDocument, AddAreaRecordStoresTheRowAndMakesTheAreasTable) {
    // Taken before the call as the lower bound for the export time, which is checked with one
    // second of slack because a stored time may lose its fraction.
    const DATE before = vb::Now();
    std::string name = "  ";
    std::int32_t id = 7;
    AREAS_MODULE::AddAreaRecord(name, id);
    ASSERT_EQ(id, 7);
    // A name of blanks alone is replaced, and the replacement is handed back to the caller as well
    // as stored.
    EXPECT_EQ(name, "NoName");
    const auto row = AreasRowOf(7);
    ASSERT_TRUE(row);
    EXPECT_EQ(vb::CStr((*row)[0]), "NoName");
    EXPECT_EQ(vb::CLng((*row)[1]), -1);
    ASSERT_EQ((*row)[2].vt, com::VT_DATE);
    EXPECT_GE((*row)[2].date, before - vb::TimeSerial(0, 0, 1));
    EXPECT_FALSE(vb::CBool((*row)[3])) << "a source of attributes 3 may be edited";
    EXPECT_TRUE(vb::CBool((*row)[4]));
    // Equal times mean that a new area starts as unchanged since its export.
    EXPECT_EQ((*row)[5].date, (*row)[2].date) << "created when exported";
    const dao::TableDef table = DBMGR_MODULE::TrevastDB->tables().find("Area0x00000007");
    ASSERT_EQ(table.fields.size(), 3u);
    EXPECT_EQ(table.fields[0].name, "FeatureID");
    EXPECT_EQ(table.fields[0].type, dao::FieldType::Long);
    EXPECT_EQ(table.fields[1].type, dao::FieldType::Long);
    EXPECT_EQ(table.fields[2].type, dao::FieldType::Integer);
    ASSERT_EQ(table.indexes.size(), 1u);
    EXPECT_EQ(table.indexes[0].name, "FeatureIDIDX");
    EXPECT_TRUE(table.indexes[0].primary);
    // Adding an area also leaves its table as the open one, so features can be written without
    // another OpenAreaTable.
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 7);
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->name(), "Area0x00000007");
    EXPECT_EQ(boxes().boxes().size(), 0u);
}

TEST_F(AreasWithDocument, ReadOnlyComesFromTheSourceTheImportAndItsRequest) {
    struct Case {
        const char* what;
        std::int16_t attributes;
        bool importRunning;
        const char* mode;
        bool importReadOnly;
        bool readOnly;
    };
    // A source whose attributes are not 3 makes the area read-only whatever else holds. With 3,
    // only a running import can do so, either outside CAPTURE or when read-only was asked for; the
    // last case shows the request ignored when no import runs.
    const Case cases[] = {{"editable source", 3, false, "VIEW", false, false},
                          {"source of other attributes", 2, false, "VIEW", false, true},
                          {"import outside capture", 3, true, "VIEW", false, true},
                          {"import in capture", 3, true, "CAPTURE", false, false},
                          {"import asked for read-only", 3, true, "CAPTURE", true, true},
                          {"a request outside an import", 3, false, "VIEW", true, false}};
    std::int32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The source must be changed before AddAreaRecord runs, as the ReadOnly field is settled
        // when the row is made.
        com::Late(Document().call("DatasourceFor", {Variant(id)})).put("Attributes", Variant(c.attributes));
        TREVAST_MODULE::ImportRunning = c.importRunning;
        TREVAST_MODULE::WorkingMode = c.mode;
        IMPORT_MODULE::ImportAreaReadOnly = c.importReadOnly;
        std::string name = c.what;
        std::int32_t areaID = id;
        AREAS_MODULE::AddAreaRecord(name, areaID);
        ASSERT_EQ(areaID, id);
        EXPECT_EQ(AREAS_MODULE::AreaIsReadOnly(id), c.readOnly);
        ++id;
    }
}

TEST_F(AreasWithDocument, AnAreaAddedWhileRestoringIsChangedUntilExported) {
    TREVAST_MODULE::DocumentRestoring = true;
    std::string name = "Restored";
    std::int32_t id = 12;
    AREAS_MODULE::AddAreaRecord(name, id);
    ASSERT_EQ(id, 12);
    // While a document is being restored the export time stays null, so the area counts as changed
    // until UpdateAreaExported stamps it.
    EXPECT_EQ((*AreasRowOf(12))[2].vt, com::VT_NULL);
    EXPECT_TRUE(AREAS_MODULE::AreaChangedSinceExport(12));
    AREAS_MODULE::UpdateAreaExported(12);
    EXPECT_FALSE(AREAS_MODULE::AreaChangedSinceExport(12));
}

// A table an interrupted removal left behind gives way when its area comes back.
TEST_F(AreasWithDocument, AReturningAreaReplacesATableNoRowOwns) {
    // The name is that of area 13, hexadecimal D. The table holds a row on layer 4, but no Areas
    // row refers to it.
    AreasMakeTable("Area0x0000000D");
    AreasAddFeatureRow("Area0x0000000D", 1, 4);
    std::string name = "Back";
    std::int32_t id = 13;
    AREAS_MODULE::AddAreaRecord(name, id);
    ASSERT_EQ(id, 13) << AreasBoxText(boxes(), 0);
    EXPECT_EQ(AreasRowCount("Area0x0000000D"), 0);
    // Area 13 is now loaded and its table is counted, so this holds only if the old row on layer 4
    // went with the old table.
    EXPECT_TRUE(AREAS_MODULE::LayerHasNoFeatures(4));
}

// A set-up that fails leaves nothing behind, so the same area may come again.
TEST_F(AreasWithDocument, AFailedSetUpSaysSoAndKeepsNoRow) {
    std::string name = "Nowhere";
    std::int32_t id = 0x50001;  // a data source the document does not have
    boxes().expect(1, "Error while setting up new area:\r");
    AREAS_MODULE::AddAreaRecord(name, id);
    // An id of 0 tells the caller that the area was not set up; the checks below show that neither
    // row nor table remains.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(AreasRowOf(0x50001));
    EXPECT_FALSE(DBMGR_MODULE::TrevastDB->tables().contains("Area0x00050001"));
}

// A set-up that breaks off after the row is stored (here the file, written elsewhere, holds
// an index under the table's name) takes the row out again.
TEST_F(AreasWithDocument, ASetUpThatBreaksOffTakesItsRowOut) {
    // The tables are closed while the sqlite3 tool changes the file and opened again afterwards,
    // so that the program works on the changed file.
    DBMGR_MODULE::CloseDocumentTables();
    // SQLite keeps tables and indexes in one namespace, so an index named like the table of area
    // 14 (hexadecimal E) makes creating that table fail. The row is stored by then, which puts the
    // failure in the middle of the set-up.
    const std::string sql = "CREATE INDEX \"Area0x0000000E\" ON \"Areas\"(\"Name\")";
    ASSERT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, sql), "");
    DBMGR_MODULE::OpenDocumentTables();
    std::string name = "Clash";
    std::int32_t id = 14;
    boxes().expect(1, "Error while setting up new area:");
    AREAS_MODULE::AddAreaRecord(name, id);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(AreasRowOf(14));
}

TEST_F(AreasWithDocument, CreateAreaOKAsksWhenALoadedAreaHasTheName) {
    // The spec writes a row for area 1 too, so the first check below meets a loaded area of the
    // same name and id and must still not ask.
    AreasPutRow({.name = "Default", .id = 1});
    AreasPutRow({.name = "Sheet", .id = 2});
    AreasPutRow({.name = "Unloaded", .id = 3, .loaded = false});
    EXPECT_TRUE(AREAS_MODULE::CreateAreaOK("Default", 1)) << "area 1 under its own name";
    EXPECT_TRUE(AREAS_MODULE::CreateAreaOK("Fresh", 4));
    // The name of an unloaded area is free to use and raises no question.
    EXPECT_TRUE(AREAS_MODULE::CreateAreaOK("Unloaded", 4));
    EXPECT_EQ(boxes().boxes().size(), 0u);

    // The scripted answer 6 accepts the duplicate name and 7 refuses it, and CreateAreaOK returns
    // accordingly.
    boxes().expect(6, "Area called 'Sheet' already exists in datasource 'Default'. Do you want to create an area with a duplicate name?");
    EXPECT_TRUE(AREAS_MODULE::CreateAreaOK("Sheet", 5));
    boxes().expect(7, "already exists in datasource 'Default'");
    EXPECT_FALSE(AREAS_MODULE::CreateAreaOK("Sheet", 5));
    boxes().expect(6, "Area called 'Sheet' already exists in another datasource. Do you want to create an area with a duplicate name?");
    // The existing Sheet has id 2. Id 5 belongs to the same data source, whereas 0x30005 lies in
    // another, which changes the wording of the question but not the choice.
    EXPECT_TRUE(AREAS_MODULE::CreateAreaOK("Sheet", 0x30005));
    EXPECT_EQ(boxes().boxes().back().style(), 52u);
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(AreasWithDocument, ADemandLoadSetUpRefusesAUsedName) {
    AreasPutRow({.name = "Sheet", .id = 2});
    for (std::int32_t id : {5, 0x30005}) {
        TREVAST_MODULE::DemandLoadRunning = true;
        // Set again on both passes, because the refusal clears it and the check would otherwise
        // prove nothing the second time.
        TREVAST_MODULE::DemandLoadOK = true;
        boxes().expect(1, "Demand Load Setup cannot use a file that has already been used for import.");
        // During a demand load set-up the user gets no choice: a used name is refused whichever
        // data source the new id lies in.
        EXPECT_FALSE(AREAS_MODULE::CreateAreaOK("Sheet", id));
        EXPECT_FALSE(TREVAST_MODULE::DemandLoadOK);
    }
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(AreasWithDocument, DeleteAreaRecordsRemovesALoadedAreasRowsTableAndPerFeatureRows) {
    const std::int32_t id = NewEngineArea("Going");
    std::string name = "Going";
    std::int32_t added = id;
    AREAS_MODULE::AddAreaRecord(name, added);
    ASSERT_EQ(added, id);
    const std::string table = AREAS_MODULE::AreaTableName(id);
    AreasAddFeatureRow(table, 1, 2);
    // The forms database with rows of this area and another.
    auto forms = dao::Engine::instance().create(TREVAST_MODULE::StatePath + "FORMS.MDB");
    forms->tables().append(dao::TableDef("PerFeature").add_field("AreaID", dao::FieldType::Long).add_field("FeatureID", dao::FieldType::Long));
    forms->execute("INSERT INTO PerFeature (AreaID, FeatureID) VALUES (" + std::to_string(id) + ", 1)");
    forms->execute("INSERT INTO PerFeature (AreaID, FeatureID) VALUES (77, 1)");
    // The removal reaches the forms database through this module variable, so the test's own
    // database is put there for the call.
    FORMMGR_MODULE::FormsDB = forms;

    // Neither area 1 nor an id without a row leads to a removal; both calls return without an
    // error and the added area keeps its row.
    AREAS_MODULE::DeleteAreaRecords(1);
    AREAS_MODULE::DeleteAreaRecords(4242);
    EXPECT_TRUE(AreasRowOf(id));

    AREAS_MODULE::DeleteAreaRecords(id);
    EXPECT_FALSE(AreasRowOf(id));
    EXPECT_FALSE(DBMGR_MODULE::TrevastDB->tables().contains(table));
    // The removed area's table was the open one, so area 1's table has to take its place before
    // the old one can go.
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 1);
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->name(), "Area0x00000001");
    ASSERT_TRUE(DBMGR_MODULE::AreasTable) << "the document's tables open again";
    auto left = forms->open_recordset("SELECT AreaID FROM PerFeature", dao::Database::Kind::Dynaset);
    ASSERT_FALSE(left->eof());
    // Only the row of area 77 may remain: the removal picks the PerFeature rows by area, although
    // both rows have the same FeatureID.
    EXPECT_EQ(vb::CLng((*left)["AreaID"].value()), 77);
    left->move_next();
    EXPECT_TRUE(left->eof());
    // The module lets go of the database before it is closed, so the global does not keep a closed
    // one.
    FORMMGR_MODULE::FormsDB.reset();
    forms->close();
}

TEST_F(AreasWithDocument, DeleteAreaRecordsLeavesARowThatIsNotLoaded) {
    AreasPutRow({.name = "Asleep", .id = 6, .loaded = false});
    AreasMakeTable("Area0x00000006");
    AREAS_MODULE::DeleteAreaRecords(6);
    // An unloaded area keeps both its row and its table.
    EXPECT_TRUE(AreasRowOf(6));
    EXPECT_TRUE(DBMGR_MODULE::TrevastDB->tables().contains("Area0x00000006"));
}

// A removal that breaks off (the area's table is missing) still leaves the document's
// tables open for whatever comes next.
TEST_F(AreasWithDocument, ABrokenRemovalReopensTheTablesBeforeItRaises) {
    AreasPutRow({.name = "Tableless", .id = 6});
    // The row exists but its table does not, so the removal breaks off at the table. The error
    // still reaches the caller, after the tables have been opened again.
    EXPECT_EQ(vanilla_testing::raisedError([] { AREAS_MODULE::DeleteAreaRecords(6); }), dao::err::NoInputTable);
    ASSERT_TRUE(DBMGR_MODULE::AreasTable);
    ASSERT_TRUE(DBMGR_MODULE::LayersTable);
    // The row was already removed when the error came and is not put back.
    EXPECT_FALSE(AreasRowOf(6));
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 1);
    EXPECT_EQ(AREAS_MODULE::OpenAreaTableRs->name(), "Area0x00000001");
}

TEST_F(AreasWithDocument, LoadAreaListAddsTheDocumentsLoadedAreasByFlags) {
    const std::int32_t two = NewEngineArea("Two");
    const std::int32_t three = NewEngineArea("Three");
    AreasPutRow({.name = "Default", .id = 1});
    AreasPutRow({.name = "Two", .id = two, .readOnly = true});
    AreasPutRow({.name = "Three", .id = three});
    // This row is loaded but has no area in the engine, and the next is not loaded; neither may
    // appear in the list.
    AreasPutRow({.name = "Not in the engine", .id = 40});
    AreasPutRow({.name = "Not loaded", .id = 41, .loaded = false});
    struct Case {
        std::uint8_t flags;
        std::vector<std::string> items;
        std::vector<std::int32_t> data;
    };
    // With the mark flag the item text gets one leading character: Chr(1) for an editable area,
    // Chr(2) for a read-only one. Code that reads names from such a list has to skip it.
    const std::string one = vb::Chr(1), ro = vb::Chr(2);
    const Case cases[] = {{0, {"Default", "Two", "Three"}, {1, two, three}},
                          {AREAS_MODULE::AreaListNoReadOnly, {"Default", "Three"}, {1, three}},
                          {AREAS_MODULE::AreaListNoDefault, {"Two", "Three"}, {two, three}},
                          {AREAS_MODULE::AreaListMarked, {one + "Default", ro + "Two", one + "Three"}, {1, two, three}}};
    platform::forms::Form form("frmAreasList", platform::forms::ThisModule());
    form.Load();
    auto& list = form.add<platform::forms::ListBox>("lstAreas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        list.Clear();
        list.AddItem("kept");
        AREAS_MODULE::LoadAreaList(list, c.flags);
        // The extra one is the item added beforehand, so the areas start at index 1; with flags 0
        // the count is 3 + 1 = 4.
        ASSERT_EQ(list.ListCount(), static_cast<std::int16_t>(c.items.size() + 1));
        EXPECT_EQ(list.List(0), "kept") << "the list is not cleared";
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(list.List(static_cast<std::int16_t>(i + 1)), c.items[i]);
            // ItemData carries the area's id, which identifies the area even when names repeat or
            // carry a mark.
            EXPECT_EQ(list.ItemData(static_cast<std::int16_t>(i + 1)), c.data[i]);
        }
    }
    form.Unload();
}

}  // namespace
