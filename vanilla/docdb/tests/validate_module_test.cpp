#include "vanilla/docdb/VALIDATE_MODULE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/docdb/tests/fake_area_ids.h"
#include "vanilla/docdb/tests/progress_testing.h"
#include "vanilla/host/tests/host_testing.h"

namespace {

namespace com = platform::com;
namespace fs = std::filesystem;
namespace vb = platform::vb;
namespace v = VALIDATE_MODULE;
using com::Variant;

using fake_area_ids::FakeDocument;

// ---- the fixture ----

class Validation : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        OpenNewDocumentTables();
        LAYERS_MODULE::InitLayersTable();
        LAYERS_MODULE::FindSystemLayers();
        ASSERT_NE(LAYERS_MODULE::ConstructionsLayerID, 0);
        AddArea(1, "Default", true);
    }
    void TearDown() override {
        TREVAST_MODULE::MapDocument = {};
        v::CoreFeatureDB.reset();
        v::UncheckedAreas.clear();
        v::ValidateChangesLogged = false;
        v::ValidationTotal = 0;
        DocDbTest::TearDown();
    }
    static void Exec(const std::string& sql) { DBMGR_MODULE::TrevastDB->execute(sql); }
    // An Areas row and, unless told otherwise, the area's feature table.
    static void AddArea(std::int32_t id, const std::string& name, bool loaded, bool table = true) {
        Exec("INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) VALUES ('" + name + "', " +
             std::to_string(id) + ", -1, " + (loaded ? "True" : "False") + ", False)");
        if (table && id != 1) FEATURES_MODULE::CreateAreaTable(id);
    }
    static void AddRow(std::int32_t area, std::int32_t id, std::int32_t layer, std::int32_t flags = 0) {
        Exec("INSERT INTO " + AREAS_MODULE::AreaTableName(area) + " (FeatureID, LayerID, StateFlags) VALUES (" +
             std::to_string(id) + ", " + std::to_string(layer) + ", " + std::to_string(flags) + ")");
    }
    // The area's rows as the file holds them: "id:layer:flags" by id, blank-separated.
    static std::string Rows(std::int32_t area) {
        std::string out = docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath,
            "SELECT group_concat(r, ' ') FROM (SELECT FeatureID || ':' || LayerID || ':' || ifnull(StateFlags, 'null') "
            "AS r FROM \"" + AREAS_MODULE::AreaTableName(area) + "\" ORDER BY FeatureID)");
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    static std::string LogPath() { return TREVAST_MODULE::HomeDir + "validate.log"; }
    static std::string CorePath() { return TREVAST_MODULE::HomeDir + "core.mdb"; }
    static std::string LogBytes() {
        std::ifstream in(LogPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool ProgressShown() {
        platform::forms::FormsCollection& loaded = platform::forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (loaded.Item(i).Name() == "frmPleaseWait") return true;
        return false;
    }
    // The fake engine as the open document.
    FakeDocument& UseFakeEngine() {
        fake_ = com::make_object<FakeDocument>();
        TREVAST_MODULE::MapDocument = com::Ptr<com::IDispatch>::query(fake_.get(), com::IID_IDispatch);
        return *fake_;
    }
    void ExpectNoErrorsMessage() { answerNextMessage(1, "No errors detected. Core and Database synchronized."); }
    // The second line is checked once the box has been shown (ExpectChangesShown).
    void ExpectChangesMessage() { answerNextMessage(1, "Changes have been made to synchronise the core and database."); }
    void ExpectChangesShown() {
        ASSERT_FALSE(boxes().boxes().empty());
        EXPECT_NE(boxes().boxes()[0].text.find("See '" + LogPath() + "' for details"), std::string::npos);
    }
    // The validation ran to its end: the dialog closed, core.mdb gone, one message shown with
    // the icon.
    void ExpectCleanEnd(platform::ui::Icon icon = platform::ui::Icon::Information) {
        EXPECT_FALSE(ProgressShown());
        EXPECT_FALSE(fs::exists(CorePath()));
        EXPECT_FALSE(v::CoreFeatureDB);
        EXPECT_EQ(boxes().pending(), 0u);
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().boxes()[0].icon, icon);
        EXPECT_EQ(boxes().boxes()[0].buttons, platform::ui::Buttons::OK);
    }

private:
    com::Ptr<FakeDocument> fake_;
};

// The engine's own document: a row the engine lacks is removed, an engine feature without a
// row gets one on Constructions; rows marked deleted and compound objects' rows stay, an area
// that is not loaded is not looked at. Each change is one CR LF line of the log.
TEST_F(Validation, EachSideMissingAFeatureIsMendedAndLogged) {
    WithMapDocument();
    docdb_testing::CreateMapDocument(map->Document());
    std::vector<std::int32_t> engine;
    for (int i = 0; i < 3; ++i) {
        const com::Late made = host_testing::NewSymbol(map->Document(), 1, 100 + 10 * i, 100);
        ASSERT_TRUE(made);
        engine.push_back(vb::CLng(made.get("ID")));
    }
    const std::int32_t roads = 10, kept = engine[0], alsoKept = engine[1], noRow = engine[2];
    const std::int32_t gone = noRow + 100, deleted = noRow + 101;
    AddRow(1, kept, roads);
    AddRow(1, alsoKept, roads, FEATURES_MODULE::FlagModified);
    AddRow(1, gone, roads, FEATURES_MODULE::FlagNew);
    AddRow(1, deleted, roads, FEATURES_MODULE::FlagDeleted);
    AddRow(1, -1, roads);
    AddArea(7, "Seven", false);
    AddRow(7, 3, roads);
    const std::string sevenBefore = Rows(7);
    // What an earlier run left behind goes first.
    std::ofstream(CorePath()) << "not a database";
    std::ofstream(LogPath()) << "an earlier run\r\n";

    ExpectChangesMessage();
    v::ValidateDocument();

    const std::string c = std::to_string(LAYERS_MODULE::ConstructionsLayerID);
    const auto row = [](std::int32_t id, const std::string& layer, const std::string& flags) {
        return std::to_string(id) + ":" + layer + ":" + flags;
    };
    EXPECT_EQ(Rows(1), row(-1, "10", "0") + " " + row(kept, "10", "0") + " " + row(alsoKept, "10", "2") + " " +
                           row(noRow, c, "null") + " " + row(deleted, "10", "-32768"));
    EXPECT_EQ(Rows(7), sevenBefore);
    EXPECT_EQ(LogBytes(), "Feature " + std::to_string(gone) +
                              " in Area 1 (Default) found in database but not in core. Removed.\r\n"
                              "Feature " + std::to_string(noRow) +
                              " in area 1 (Default) found in core but not in database. Added.\r\n");
    EXPECT_TRUE(v::ValidateChangesLogged);
    ExpectChangesShown();
    ExpectCleanEnd();
}

TEST_F(Validation, AnAgreeingDocumentLogsNothing) {
    FakeDocument& engine = UseFakeEngine();
    engine.ids[1] = {4, 9};
    AddRow(1, 4, 10);
    AddRow(1, 9, 10);
    std::ofstream(LogPath()) << "an earlier run\r\n";
    ExpectNoErrorsMessage();
    v::ValidateDocument();
    EXPECT_EQ(Rows(1), "4:10:0 9:10:0");
    EXPECT_FALSE(fs::exists(LogPath())) << "the earlier log is gone, no new one made";
    ExpectCleanEnd();
}

// An area whose ids the engine cannot give, or whose table cannot be read, is left out of
// both checks: none of its rows is taken for one the engine lacks. The other areas are
// checked as ever.
TEST_F(Validation, AnAreaThatCannotBeReadKeepsItsRows) {
    FakeDocument& engine = UseFakeEngine();
    engine.ids[1] = {4};
    engine.failing.insert(5);
    engine.ids[6] = {1, 2};
    AddArea(5, "Five", true);
    AddRow(5, 1, 10);
    AddRow(5, 2, 10);
    AddArea(6, "Six", true, false);  // no table
    AddRow(1, 8, 10);

    ExpectChangesMessage();
    v::ValidateDocument();
    EXPECT_EQ(Rows(5), "1:10:0 2:10:0");
    EXPECT_FALSE(DBMGR_MODULE::TrevastDB->tables().contains(AREAS_MODULE::AreaTableName(6)));
    EXPECT_EQ(Rows(1), "4:" + std::to_string(LAYERS_MODULE::ConstructionsLayerID) + ":null");
    EXPECT_EQ(LogBytes(),
              "Feature 8 in Area 1 (Default) found in database but not in core. Removed.\r\n"
              "Feature 4 in area 1 (Default) found in core but not in database. Added.\r\n");
    ExpectChangesShown();
    ExpectCleanEnd();
}

// The progress each step gives: every 50th id written and every 100th row examined, and
// each change, as whole percentages of the rows of the loaded tables (52 here), at most 100.
TEST_F(Validation, ProgressCountsTheTablesRows) {
    FakeDocument& engine = UseFakeEngine();
    for (std::int32_t id = 1; id <= 100; ++id) engine.ids[1].push_back(id);
    for (std::int32_t id = 1; id <= 50; ++id) AddRow(1, id, 10);
    AddRow(1, 901, 10);
    AddRow(1, 902, 10);
    std::vector<progress_testing::ProgressStep> steps;
    auto previous = progress_testing::RecordProgress(steps);
    ExpectChangesMessage();
    v::ValidateDocument();
    platform::win::installKeyStateSource(std::move(previous));

    using progress_testing::ValuesUnder;
    EXPECT_EQ(ValuesUnder(steps, "Creating database of core features"), (std::vector<int>{96, 100}));
    EXPECT_EQ(ValuesUnder(steps, "Checking Database against Core"), (std::vector<int>{96, 98}));
    std::vector<int> added{96, 98};
    added.resize(51, 100);  // 48 more changes, then the 100th row
    EXPECT_EQ(ValuesUnder(steps, "Checking Core against Database"), added);
    ExpectCleanEnd();
}

// What the row walk reported, from the tables and the engine's ids: each table's rows in
// their stored order looked up in the engine's ids, then each area's ids in order looked up
// among the rows that stayed; the progress as that walk gave it.
struct WalkReport {
    std::string log;
    std::map<std::int32_t, std::string> rows;  // by area, as Rows gives them
    std::vector<int> checked, added;            // progress under each check's caption
};

WalkReport ValidateByWalk(const std::map<std::int32_t, std::vector<std::int32_t>>& engine,
                          const std::vector<std::pair<std::int32_t, std::string>>& loaded) {
    struct Row {
        std::int32_t id, layer;
        std::string flags;
    };
    std::map<std::int32_t, std::vector<Row>> tables;
    long total = 0;
    for (const auto& [area, name] : loaded) {
        auto rows = AREAS_MODULE::AreaTableDatabase(area).open_recordset(AREAS_MODULE::AreaTableName(area));
        for (; !rows->eof(); rows->move_next()) {
            const Variant flags = (*rows)["StateFlags"].value();
            tables[area].push_back({vb::CLng((*rows)["FeatureID"].value()), vb::CLng((*rows)["LayerID"].value()),
                                    flags.vt == com::VT_NULL ? "null" : std::to_string(vb::CLng(flags))});
        }
        total += static_cast<long>(tables[area].size());
    }
    const auto percent = [&](long done) {
        return static_cast<int>(std::min(100.0, std::nearbyint(static_cast<double>(done) * 100.0 / total)));
    };
    WalkReport out;
    long examined = 0;
    for (const auto& [area, name] : loaded) {
        const auto found = engine.find(area);
        std::set<std::int32_t> ids;
        if (found != engine.end()) ids.insert(found->second.begin(), found->second.end());
        std::vector<Row> kept;
        for (const Row& row : tables[area]) {
            if (row.id < 0 || ids.contains(row.id)) {
                kept.push_back(row);
            } else {
                if (row.flags != "null" && (std::stoi(row.flags) & 0x8000) != 0) {
                    kept.push_back(row);
                } else {
                    out.log += "Feature " + std::to_string(row.id) + " in Area " + std::to_string(area) + " (" + name +
                               ") found in database but not in core. Removed.\r\n";
                }
                out.checked.push_back(percent(examined));
            }
            if (++examined % 100 == 0) out.checked.push_back(percent(examined));
        }
        tables[area] = kept;
    }
    examined = 0;
    for (const auto& [area, name] : loaded) {
        const auto found = engine.find(area);
        if (found == engine.end()) continue;
        std::set<std::int32_t> have;
        for (const Row& row : tables[area]) have.insert(row.id);
        for (const std::int32_t id : std::set<std::int32_t>(found->second.begin(), found->second.end())) {
            if (!have.contains(id)) {
                tables[area].push_back({id, LAYERS_MODULE::ConstructionsLayerID, "null"});
                out.log += "Feature " + std::to_string(id) + " in area " + std::to_string(area) + " (" + name +
                           ") found in core but not in database. Added.\r\n";
                out.added.push_back(percent(examined));
            }
            if (++examined % 100 == 0) out.added.push_back(percent(examined));
        }
    }
    for (auto& [area, rows] : tables) {
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
        std::string text;
        for (const Row& row : rows)
            text += (text.empty() ? "" : " ") + std::to_string(row.id) + ":" + std::to_string(row.layer) + ":" +
                    row.flags;
        out.rows[area] = text;
    }
    return out;
}

// Differences of every kind over two loaded areas of a few hundred rows, stored out of id
// order: rows the engine lacks (plain, marked deleted, compound), ids without a row (one
// given twice), an area not loaded. The log, the rows left and the progress are the row
// walk's.
TEST_F(Validation, TheReportIsTheRowWalks) {
    FakeDocument& engine = UseFakeEngine();
    AddArea(4, "Four", true);
    AddArea(9, "Nine", false);
    platform::dao::Workspace& workspace = platform::dao::Engine::instance().workspace();
    workspace.begin();  // the rows in one commit
    AddRow(9, 77, 10);
    engine.ids[9] = {78};
    for (std::int32_t i = 0; i < 260; ++i) {
        // Ids stored in a scrambled order; every 7th has no engine feature, every 11th of those
        // is marked deleted, every 13th row is a compound object's.
        const std::int32_t id = (i * 37) % 260 + 1;
        const std::int32_t stored = i % 13 == 0 ? -id : id;
        const bool stray = id % 7 == 0;
        AddRow(1, stored, 10, stray && id % 11 == 0 ? FEATURES_MODULE::FlagDeleted : FEATURES_MODULE::FlagModified);
        if (!stray && stored > 0) engine.ids[1].push_back(id);
    }
    for (std::int32_t id = 1000; id < 1060; id += 3) engine.ids[1].push_back(id);  // no rows
    engine.ids[1].push_back(engine.ids[1].front());                               // given twice
    for (std::int32_t i = 0; i < 120; ++i) {
        const std::int32_t id = 500 - 3 * i;
        AddRow(4, id, 10);
        if (i % 9 != 4) engine.ids[4].push_back(id);
    }
    for (std::int32_t id = 2000; id > 1990; --id) engine.ids[4].push_back(id);  // no rows, given backwards
    workspace.commit();

    const WalkReport expected = ValidateByWalk(engine.ids, {{1, "Default"}, {4, "Four"}});
    const std::string nineBefore = Rows(9);
    std::vector<progress_testing::ProgressStep> steps;
    auto previous = progress_testing::RecordProgress(steps);
    ExpectChangesMessage();
    v::ValidateDocument();
    platform::win::installKeyStateSource(std::move(previous));

    EXPECT_EQ(LogBytes(), expected.log);
    EXPECT_EQ(Rows(1), expected.rows.at(1));
    EXPECT_EQ(Rows(4), expected.rows.at(4));
    EXPECT_EQ(Rows(9), nineBefore);
    EXPECT_EQ(progress_testing::ValuesUnder(steps, "Checking Database against Core"), expected.checked);
    EXPECT_EQ(progress_testing::ValuesUnder(steps, "Checking Core against Database"), expected.added);
    ExpectChangesShown();
    ExpectCleanEnd();
}

// Areas whose differences lie at the ends of what SQLite answers: a table of one row found
// and of one row not, an empty table beside ids, differences in the first and last rows. The
// counts of rows examined, and so the progress, are the row walk's.
TEST_F(Validation, TheReportIsTheRowWalksAtTheEnds) {
    FakeDocument& engine = UseFakeEngine();
    engine.ids[1] = {5};
    AddRow(1, 5, 10);
    AddArea(2, "Two", true);
    engine.ids[2] = {1, 2};
    AddArea(3, "Three", true);
    AddRow(3, 7, 10);
    AddArea(4, "Four", true);
    for (const std::int32_t id : {3, 1, 2}) AddRow(4, id, 10);
    engine.ids[4] = {1, 9};

    const WalkReport expected = ValidateByWalk(engine.ids, {{1, "Default"}, {2, "Two"}, {3, "Three"}, {4, "Four"}});
    std::vector<progress_testing::ProgressStep> steps;
    auto previous = progress_testing::RecordProgress(steps);
    ExpectChangesMessage();
    v::ValidateDocument();
    platform::win::installKeyStateSource(std::move(previous));

    EXPECT_EQ(LogBytes(), expected.log);
    for (const std::int32_t area : {1, 2, 3, 4}) EXPECT_EQ(Rows(area), expected.rows.at(area)) << "area " << area;
    EXPECT_EQ(progress_testing::ValuesUnder(steps, "Checking Database against Core"), expected.checked);
    EXPECT_EQ(progress_testing::ValuesUnder(steps, "Checking Core against Database"), expected.added);
    ExpectChangesShown();
    ExpectCleanEnd();
}

// With no loaded area neither check changes anything, and the dialog is closed all the same.
TEST_F(Validation, NoLoadedAreaChangesNothing) {
    FakeDocument& engine = UseFakeEngine();
    engine.ids[1] = {4};
    Exec("UPDATE Areas SET loaded = False");
    AddRow(1, 8, 10);
    ExpectNoErrorsMessage();
    v::ValidateDocument();
    EXPECT_EQ(Rows(1), "8:10:0");
    EXPECT_FALSE(fs::exists(LogPath()));
    ExpectCleanEnd();
}

// A failure in a check closes the dialog, closes and deletes core.mdb and shows the error's
// description; what was not yet changed stays.
TEST_F(Validation, AFailureInACheckIsReportedAndCoreIsDeleted) {
    FakeDocument& engine = UseFakeEngine();
    engine.ids[1] = {4};
    engine.ids[5] = {};
    AddRow(1, 4, 10);
    AddArea(5, "Five", true, false);
    // A table of the area's name without the state flags: a row the engine lacks cannot be
    // told deleted or not.
    platform::dao::TableDef bare(AREAS_MODULE::AreaTableName(5));
    bare.add_field("FeatureID", platform::dao::FieldType::Long).add_field("LayerID", platform::dao::FieldType::Long);
    bare.add_index(platform::dao::IndexDef::make("FeatureIDIDX", "FeatureID", true, true));
    DBMGR_MODULE::TrevastDB->tables().append(bare);
    Exec("INSERT INTO " + AREAS_MODULE::AreaTableName(5) + " (FeatureID, LayerID) VALUES (3, 10)");

    answerNextMessage(1, "An error has occurred in ValidateDocument: Item not found in this collection.");
    v::ValidateDocument();
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT FeatureID, LayerID FROM " +
                                                                        AREAS_MODULE::AreaTableName(5)),
              "3|10");
    EXPECT_EQ(Rows(1), "4:10:0");
    ExpectCleanEnd(platform::ui::Icon::Exclamation);
}

// A row without a FeatureID (a table written elsewhere, without its index) cannot be looked
// up: the validation stops with the run time's error for a Null, and no row is removed.
TEST_F(Validation, ARowWithoutAFeatureIDIsReportedAndNothingRemoved) {
    FakeDocument& engine = UseFakeEngine();
    engine.ids[1] = {4};
    AddRow(1, 4, 10);
    AddArea(5, "Five", true, false);
    engine.ids[5] = {};
    platform::dao::TableDef bare(AREAS_MODULE::AreaTableName(5));
    bare.add_field("FeatureID", platform::dao::FieldType::Long)
        .add_field("LayerID", platform::dao::FieldType::Long)
        .add_field("StateFlags", platform::dao::FieldType::Long);
    DBMGR_MODULE::TrevastDB->tables().append(bare);
    Exec("INSERT INTO " + AREAS_MODULE::AreaTableName(5) + " (LayerID, StateFlags) VALUES (11, 0)");
    Exec("INSERT INTO " + AREAS_MODULE::AreaTableName(5) + " (FeatureID, LayerID, StateFlags) VALUES (3, 10, 0)");

    answerNextMessage(1, "An error has occurred in ValidateDocument: Invalid use of Null");
    v::ValidateDocument();
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT ifnull(FeatureID, 'null'), LayerID FROM " +
                                                                        AREAS_MODULE::AreaTableName(5)),
              "null|11\n3|10");
    EXPECT_EQ(Rows(1), "4:10:0");
    ExpectCleanEnd(platform::ui::Icon::Exclamation);
}

// With the document databases closed nothing is opened or changed: no core.mdb, the last log
// kept; the closed database is reported.
TEST_F(Validation, AClosedDocumentDatabaseIsReportedAndNothingChanges) {
    FakeDocument& engine = UseFakeEngine();
    engine.ids[1] = {4};
    std::ofstream(LogPath()) << "an earlier run\r\n";
    DBMGR_MODULE::CloseDocumentTables();
    const int open = platform::dao::Engine::instance().workspace().database_count();
    answerNextMessage(1, "An error has occurred in ValidateDocument: Object variable or With block variable not set");
    v::ValidateDocument();
    EXPECT_EQ(platform::dao::Engine::instance().workspace().database_count(), open);
    EXPECT_EQ(LogBytes(), "an earlier run\r\n");
    ExpectCleanEnd(platform::ui::Icon::Exclamation);
}

}  // namespace
