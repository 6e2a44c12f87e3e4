#include "vanilla/host/HOOKS_MODULE.h"

#include <gtest/gtest.h>

#include <geos_c.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>
#include <string>
#include <vector>

#include "platform/ini/ini.h"
#include "platform/registry/registry.h"
#include "platform/vb/convert.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/shapefile/DGNINFO_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Late;
using com::Variant;
using host_testing::LoadFake;
using Calls = std::vector<std::string>;

class Hooks : public docdb_testing::DocDbTest {
protected:
    void TearDown() override {
        // The engine's objects go before their document.
        feature = Late();
        host_testing::UnloadAll({"DocSink", "AttribSink"});
        HOOKS_MODULE::UpdateTriggerDepth = 0;
        UNDO_MODULE::UndoDatabase = {};
        FORMMGR_MODULE::CloseCustomDatabases();
        DocDbTest::TearDown();
    }
    // A new document with its layers, and one symbol in area 1 with its row.
    void OpenDocumentWithFeature() {
        OpenDocumentWithLayers();
        feature = host_testing::NewSymbol(map->Document());
        ASSERT_TRUE(feature);
        id = vb::CLng(feature.get("ID"));
        FEATURES_MODULE::AddFeatureRecord(feature, Late(), area, id, vb::CLng(feature.get("ClassID")));
    }
    // The document's FORMS.MDB with the PerLayer rows (layer name, form name), opened.
    void MakeFormsDatabase(const std::vector<std::array<const char*, 2>>& perLayer) {
        const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "FORMS.MDB");
        dao::TableDef def("PerLayer");
        def.add_field("LayerName", dao::FieldType::Text, 64).add_field("FormName", dao::FieldType::Text, 64);
        def.add_index(dao::IndexDef::make("LayerNameIDX", "LayerName"));
        db->tables().append(def);
        for (const auto& [layer, form] : perLayer)
            db->execute(std::string("INSERT INTO PerLayer (LayerName, FormName) VALUES ('") + layer + "', '" + form +
                        "')");
        db->close();
        FORMMGR_MODULE::InitFormsDatabase();
    }
    std::int32_t NamedLayer(const std::string& name) {
        std::int32_t layer = LAYERS_MODULE::CreateLayer();
        LAYERS_MODULE::RenameLayer(layer, name);
        return layer;
    }
    Late feature;
    std::int32_t area = 1, id = 0;
};

TEST_F(Hooks, UpdateTriggerTellsTheAttributeSinkOutsideImports) {
    OpenDocumentWithFeature();
    const auto sink = LoadFake("AttribSink");
    std::int32_t layer = 0;
    HOOKS_MODULE::HookUpdateTrigger(area, id, layer);
    EXPECT_EQ(sink->calls, (Calls{"Fire UpdateTrigger 1 " + std::to_string(id)}));
    EXPECT_EQ(HOOKS_MODULE::UpdateTriggerDepth, 0);

    TREVAST_MODULE::ImportRunning = true;
    HOOKS_MODULE::HookUpdateTrigger(area, id, layer);
    EXPECT_EQ(sink->calls.size(), 1u) << "an import refreshes and tells nobody";
    EXPECT_EQ(HOOKS_MODULE::UpdateTriggerDepth, 0);
}

// A sink whose update changes the feature again nests the hook: at every 250th level the
// user may break out, and the depth comes back to 0 when the chain has unwound.
TEST_F(Hooks, ANestedChainAsksEvery250LevelsAndBreaksOutOnYes) {
    struct Case {
        std::vector<int> answers;
        std::size_t fires;
    };
    for (const Case& c : {Case{{6}, 249}, Case{{7, 6}, 499}}) {
        SCOPED_TRACE(c.fires);
        if (!feature) OpenDocumentWithFeature();
        const auto sink = LoadFake("AttribSink");
        sink->onFire = [this](const std::string&, com::VARIANT*[5]) {
            std::int32_t a = area, f = id, layer = 0;
            HOOKS_MODULE::HookUpdateTrigger(a, f, layer);
            return 0;
        };
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            boxes().expect(c.answers[i], "Possible infinite loop in HookUpdateTrigger (current depth " +
                                             std::to_string(250 * (i + 1)) + "). Do you want to break out of loop?");
        std::int32_t layer = 0;
        HOOKS_MODULE::HookUpdateTrigger(area, id, layer);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(sink->calls.size(), c.fires);
        EXPECT_EQ(HOOKS_MODULE::UpdateTriggerDepth, 0);
    }
}

TEST_F(Hooks, ADepthBelowZeroIsReportedAndReset) {
    HOOKS_MODULE::UpdateTriggerDepth = -1;
    TREVAST_MODULE::ImportRunning = true;
    boxes().expect(1, "Recursion count error (<0) in HookUpdateTrigger");
    std::int32_t a = 1, f = 1, layer = 0;
    HOOKS_MODULE::HookUpdateTrigger(a, f, layer);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(HOOKS_MODULE::UpdateTriggerDepth, 0);
}

// A layer whose features have an attribute form keeps its features; any other change, and
// every change to Deletions, is let through and marks the row modified.
TEST_F(Hooks, ALayerChangeIsRefusedOnlyForALayerWithAnAttributeForm) {
    OpenDocumentWithFeature();
    MakeFormsDatabase({{"Road Names", "RoadForm"}});
    const std::int32_t roads = NamedLayer("Road_Names");  // read with its "_" as a blank
    const std::int32_t plain = NamedLayer("Fences");
    struct Case {
        const char* name;
        std::int32_t to;
        bool refused;
    };
    for (const Case& c : {Case{"attribute form", roads, true}, Case{"no form", plain, false},
                          Case{"deletions", LAYERS_MODULE::DeletionsLayerID, false}}) {
        SCOPED_TRACE(c.name);
        FEATURES_MODULE::SetFeatureFlags(Late(), area, id, 0);
        std::int32_t from = LAYERS_MODULE::ConstructionsLayerID, to = c.to;
        if (c.refused) boxes().expect(1, "Sorry, Can't change layer of a feature with database attributes");
        HOOKS_MODULE::HookLayerChange(area, id, from, to);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(to, c.refused ? from : c.to);
        EXPECT_EQ((FEATURES_MODULE::GetFeatureFlags(Late(), area, id) & FEATURES_MODULE::FlagModified) != 0,
                  !c.refused);
    }
}

TEST_F(Hooks, FeatureStateChangedMarksTheRowNewOutsideImports) {
    OpenDocumentWithFeature();
    for (bool importing : {true, false}) {
        SCOPED_TRACE(importing);
        TREVAST_MODULE::ImportRunning = importing;
        FEATURES_MODULE::SetFeatureFlags(Late(), area, id, FEATURES_MODULE::FlagModified);
        HOOKS_MODULE::HookFeatureStateChanged(feature, Late());
        EXPECT_EQ(FEATURES_MODULE::GetFeatureFlags(Late(), area, id),
                  importing ? FEATURES_MODULE::FlagModified : FEATURES_MODULE::FlagModified | FEATURES_MODULE::FlagNew);
    }
}

// The two databases of the document by name, whatever its case; any other name only through
// the document sink, which hands its database over by the file's path.
TEST_F(Hooks, DatabaseNameToHandleKnowsTheTwoDatabasesAndAsksTheSink) {
    OpenNewDocumentTables();
    MakeFormsDatabase({});
    dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB")->close();
    ATTRMGR_MODULE::InitAttribDatabase();
    struct Case {
        const char* name;
        std::shared_ptr<dao::Database> expected;
    };
    for (const Case& c : {Case{"attribs.mdb", ATTRMGR_MODULE::AttribsDB}, Case{"Forms.MDB", FORMMGR_MODULE::FormsDB},
                          Case{"OTHER.MDB", nullptr}}) {
        SCOPED_TRACE(c.name);
        UNDO_MODULE::UndoDatabase = {};
        std::string name = c.name;
        HOOKS_MODULE::HookDatabaseNameToHandle(name);
        EXPECT_EQ(UNDO_MODULE::UndoDatabase, c.expected);
    }

    const std::string extra = DBMGR_MODULE::DocDBPath + "EXTRA.MDB";
    {
        const auto db = dao::Engine::instance().create(extra);
        db->tables().append(dao::TableDef("Marks").add_field("ID", dao::FieldType::Long));
        db->close();
    }
    const auto sink = LoadFake("DocSink");
    sink->result = Variant::from_utf8(extra);
    struct SinkCase {
        std::int32_t answer;
        bool taken;
    };
    for (const SinkCase& c : {SinkCase{0, false}, SinkCase{-1, false}, SinkCase{1, true}}) {
        SCOPED_TRACE(c.answer);
        sink->fireAnswer = c.answer;
        UNDO_MODULE::UndoDatabase = FORMMGR_MODULE::FormsDB;
        std::string name = "FORMS.MDB";
        HOOKS_MODULE::HookDatabaseNameToHandle(name);
        EXPECT_EQ(sink->calls[sink->calls.size() - (c.taken ? 2 : 1)], "Fire HookDatabaseNameToHandle FORMS.MDB");
        ASSERT_TRUE(UNDO_MODULE::UndoDatabase);
        EXPECT_EQ(UNDO_MODULE::UndoDatabase->tables().contains("Marks"), c.taken);
    }
}

}  // namespace

namespace {

// An unloaded area's rows leave every attribute table keyed by area, the other areas' rows
// and the tables without an AreaID column stay, and DocSink hears of it.
TEST_F(Hooks, UnloadAreaClearsTheAreasAttributeRowsAndTellsDocSink) {
    OpenNewDocumentTables();
    MakeFormsDatabase({});
    {
        const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB");
        db->tables().append(dao::TableDef("Sketches").add_field("AreaID", dao::FieldType::Long).add_field(
            "TIFF", dao::FieldType::Text, 64));
        db->tables().append(dao::TableDef("Pipes").add_field("areaid", dao::FieldType::Long).add_field(
            "FeatureID", dao::FieldType::Long));
        db->tables().append(dao::TableDef("Codes").add_field("Code", dao::FieldType::Long));
        for (const char* row : {"INSERT INTO Sketches VALUES (7, 'a.tif')", "INSERT INTO Sketches VALUES (8, 'b.tif')",
                                "INSERT INTO Pipes VALUES (7, 1)", "INSERT INTO Pipes VALUES (7, 2)",
                                "INSERT INTO Codes VALUES (7)"})
            db->execute(row);
        db->close();
    }
    ATTRMGR_MODULE::InitAttribDatabase();
    const auto sink = LoadFake("DocSink");
    HOOKS_MODULE::HookUnloadArea(7);
    const std::string file = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
    EXPECT_EQ(docdb_testing::sqlite3_cli(file, "SELECT AreaID FROM Sketches"), "8");
    EXPECT_EQ(docdb_testing::sqlite3_cli(file, "SELECT COUNT(*) FROM Pipes"), "0");
    EXPECT_EQ(docdb_testing::sqlite3_cli(file, "SELECT COUNT(*) FROM Codes"), "1");
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"Fire HookUnloadArea 7"}));

    // Without the attribute database only DocSink is told.
    FORMMGR_MODULE::CloseCustomDatabases();
    HOOKS_MODULE::HookUnloadArea(8);
    EXPECT_EQ(sink->calls.back(), "Fire HookUnloadArea 8");
}

// A feature whose points the engine changed in place is marked modified.
TEST_F(Hooks, PointsReversedMarksTheRowModified) {
    OpenDocumentWithFeature();
    FEATURES_MODULE::SetFeatureFlags(Late(), area, id, 0);
    HOOKS_MODULE::HookFeaturePointsReversed(feature);
    EXPECT_EQ(FEATURES_MODULE::GetFeatureFlags(Late(), area, id), FEATURES_MODULE::FlagModified);
}

// The host's tap commands over the engine's document: lines made from taps, the symbol shape
// of [General] DefaultSymbol in the document's symbol file, the Errors table's texts.
class HostTapCommands : public Hooks {
protected:
    void SetUp() override {
        const std::filesystem::path symbols = platform::testing::testHome() / "symbols";
        std::filesystem::create_directories(symbols);
        std::ofstream(symbols / "orbelgis.sym", std::ios::binary) << "DEFINE VECTOR Seed\r\nCIRCLE 0,0 1\r\nEND\r\n";
        Hooks::SetUp();
        OpenDocumentWithLayers();
        INIFILE_MODULE::SetINIFileString("General", "DefaultSymbol", "Seed");
        for (const char* row : {"0, ''", "-1, 'Some failure'"})
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") +
                                            row + ")");
    }
    Late Document() { return map->Document(); }
    void TapAt(double x, double y) { Document().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    void Line(double x1, double y1, double x2, double y2) {
        TapAt(x1, y1);
        TapAt(x2, y2);
        ASSERT_EQ(vb::CLng(Document().call("TapsToPolyline")), 0);
        Document().call("TapsClear");
    }
    // The symbols of the document: shape and position.
    std::vector<std::string> Symbols() {
        std::vector<std::string> found;
        const Late all = ENGINECALL::ObjectOf(Document().call(
            "FeaturesIntersecting", {Variant(-1E12), Variant(-1E12), Variant(2E12), Variant(2E12), Variant(2)}));
        all.call("SelectByClass", {Variant(std::int32_t{0xB0000})});
        all.call("First");
        for (Late f = ENGINECALL::ObjectOf(all.call("Next")); f; f = ENGINECALL::ObjectOf(all.call("Next"))) {
            const Late at = ENGINECALL::ObjectOf(f.call("Points", {Variant(std::int32_t{0})}));
            found.push_back(vb::CStr(f.get("ShapeName")) + " " + std::to_string(std::lround(vb::CDbl(at.get("X")))) +
                            "," + std::to_string(std::lround(vb::CDbl(at.get("Y")))));
        }
        return found;
    }
    std::size_t Boxes() const { return platform::testing::scriptedPrompter().boxes().size(); }
    // The positions of the document's symbols, in the order the engine lists them.
    std::vector<std::array<double, 2>> SymbolsAt() {
        std::vector<std::array<double, 2>> found;
        const Late all = ENGINECALL::ObjectOf(Document().call(
            "FeaturesIntersecting", {Variant(-1E12), Variant(-1E12), Variant(2E12), Variant(2E12), Variant(2)}));
        all.call("SelectByClass", {Variant(std::int32_t{0xB0000})});
        all.call("First");
        for (Late f = ENGINECALL::ObjectOf(all.call("Next")); f; f = ENGINECALL::ObjectOf(all.call("Next"))) {
            const Late at = ENGINECALL::ObjectOf(f.call("Points", {Variant(std::int32_t{0})}));
            found.push_back({vb::CDbl(at.get("X")), vb::CDbl(at.get("Y"))});
        }
        return found;
    }
};

// Two crossing lines, one tap on each: the crossing gets the default symbol and the taps go.
// Taps on nothing report the engine's status and stay.
TEST_F(HostTapCommands, IntersectionMakesTheDefaultSymbolAtTheCrossing) {
    Line(0, 0, 1000, 1000);
    Line(0, 1000, 1000, 0);
    TapAt(5000, 5000);
    TapAt(6000, 5000);
    boxes().expect(1, "Some failure");
    HOOKS_MODULE::IntersectLines(2);
    EXPECT_EQ(TapCount(), 2);
    EXPECT_TRUE(Symbols().empty());

    Document().call("TapsClear");
    TapAt(250, 250);
    TapAt(250, 750);
    const std::size_t before = Boxes();
    HOOKS_MODULE::IntersectLines(2);
    EXPECT_EQ(Boxes(), before);
    EXPECT_EQ(TapCount(), 0);
    EXPECT_EQ(Symbols(), std::vector<std::string>{"Seed 500,500"});
}

// The merge hands its status to the report: taps on nothing are told and stay.
TEST_F(HostTapCommands, MergeReportsItsStatus) {
    TapAt(100, 100);
    boxes().expect(1, "Some failure");
    HOOKS_MODULE::MergeTaps();
    EXPECT_EQ(TapCount(), 1);
}

// The ink ends the capture: the view's pen mode and the ink mode go back to 0, also when the
// engine refuses the ink (a handle it does not know).
TEST_F(HostTapCommands, ScribbleEndsTheCapture) {
    const Late view(Late(com::Ptr<com::IDispatch>::query(map->Control(), com::IID_IDispatch)).get("View"));
    for (const std::int16_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        view.put("PenMode", Variant(std::int32_t{1}));
        frmTrevast::InkMode = mode;
        std::int32_t ink = 0;
        vb::resumeNext([&] { HOOKS_MODULE::HookScribble(view, ink); });
        EXPECT_EQ(vb::CLng(view.get("PenMode")), 0);
        EXPECT_EQ(frmTrevast::InkMode, 0);
    }
}

}  // namespace

namespace {

// The ids an engine list holds, walked as the hook walks it.
std::vector<std::int32_t> ListedIds(const Late& list) {
    std::vector<std::int32_t> ids;
    list.call("First");
    for (std::int32_t id = vb::CLng(list.call("Next")); id != -1; id = vb::CLng(list.call("Next"))) ids.push_back(id);
    return ids;
}

// The engine's own list of candidate areas is left holding the one area the feature goes
// into, which the feature is given: its own, else its parent's, else the current area, area
// 1 when the document does not hold that. Read-only, the list is emptied and the feature
// keeps what it had. (A dimension's area: the map control's own events, hooks_events_test.)
TEST_F(Hooks, AssignFeatureLeavesOneAreaInTheEnginesList) {
    OpenDocumentWithLayers();
    const Late document = map->Document();
    const Late survey(ENGINECALL::ObjectOf(document.call(
        "NewAreaIn", {Variant::from_utf8("Survey"), Variant(std::int32_t{0}), Variant(std::int32_t{65535})})));
    ASSERT_TRUE(survey);
    const std::int32_t a = vb::CLng(survey.get("AreaID"));
    feature = host_testing::NewSymbol(document, a);  // the parent
    ASSERT_EQ(vb::CLng(feature.get("AreaID")), a);
    constexpr std::int32_t none = HOOKS_MODULE::kNoArea;
    struct Case {
        const char* name;
        std::int32_t classID, own;
        bool withParent;
        std::int32_t current;
        bool readOnly;
        std::vector<std::int32_t> listed;
    };
    const Case cases[] = {
        {"its own area", 0xB0000, 1, false, a, false, {1}},
        {"no area: the current one", 0xB0000, none, false, a, false, {a}},
        {"no area: its parent's", 0xA0000, none, true, 1, false, {a}},
        {"its own area before its parent's", 0xB0000, 1, true, a, false, {1}},
        {"a current area not in the document", 0xB0000, none, false, 77, false, {1}},
        {"read-only", 0xB0000, none, false, a, true, {}},
        {"read-only, its own area", 0xB0000, a, true, a, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Late made = ENGINECALL::ObjectOf(document.call("NewFeature", {Variant(c.classID)}));
        ASSERT_TRUE(made);
        if (c.own != none) made.put("AreaID", Variant(c.own));
        // The engine's candidates, more than one.
        const Late list = ENGINECALL::ObjectOf(document.call("AreasContaining", {Variant(100.0), Variant(100.0)}));
        ASSERT_TRUE(list);
        for (std::int32_t extra : {5, 6}) list.call("Add", {Variant(extra)});
        AREAS_MODULE::CurrentAreaID = c.current;
        TREVAST_MODULE::DocumentReadOnly = c.readOnly;
        HOOKS_MODULE::HookAssignFeature(list, made, c.withParent ? feature : Late());
        TREVAST_MODULE::DocumentReadOnly = false;
        EXPECT_EQ(ListedIds(list), c.listed);
        EXPECT_EQ(vb::CLng(made.get("AreaID")), c.readOnly ? c.own : c.listed.at(0));
    }
    AREAS_MODULE::CurrentAreaID = 1;
}

// In the selection mode that edits one object at a time, a created feature becomes the
// document's modified object in place of the one before; in other modes nothing changes.
TEST_F(Hooks, FeatureStateChangedMakesTheNewFeatureTheModifiedObjectInMode2) {
    OpenDocumentWithFeature();
    const Late document = map->Document();
    const Late other = host_testing::NewSymbol(document, 1, 300, 300);
    ASSERT_TRUE(other);
    for (const std::int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        document.put("NewSelectMode", Variant(mode));
        document.call("SetModObj", {Variant(std::int32_t{1}), other.get("ID")});
        HOOKS_MODULE::HookFeatureStateChanged(feature, Late());
        const Late modified = ENGINECALL::ObjectOf(document.get("ModObj"));
        ASSERT_TRUE(modified);
        EXPECT_EQ(vb::CLng(modified.get("ID")), mode == 2 ? id : vb::CLng(other.get("ID")));
    }
    document.call("ClearModObj");
}

// A table name from the attribute database is a name in the statement, whatever it holds: a
// "]" in it neither breaks the delete nor reaches another table.
TEST_F(Hooks, UnloadAreaQuotesTheTableNamesItFinds) {
    OpenNewDocumentTables();
    MakeFormsDatabase({});
    {
        const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB");
        db->tables().append(dao::TableDef("Odd] Name").add_field("AreaID", dao::FieldType::Long));
        db->tables().append(dao::TableDef("Odd").add_field("AreaID", dao::FieldType::Long));
        db->close();
    }
    const std::string file = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
    docdb_testing::sqlite3_cli(file, "INSERT INTO \"Odd] Name\" VALUES (7); INSERT INTO \"Odd] Name\" VALUES (8);"
                                     "INSERT INTO Odd VALUES (8);");
    ATTRMGR_MODULE::InitAttribDatabase();
    HOOKS_MODULE::HookUnloadArea(7);
    EXPECT_EQ(docdb_testing::sqlite3_cli(file, "SELECT group_concat(AreaID) FROM \"Odd] Name\""), "8");
    EXPECT_EQ(docdb_testing::sqlite3_cli(file, "SELECT group_concat(AreaID) FROM Odd"), "8");
}

// The checkpoint list the caller ends with ";" gets the document's forms and attribute
// databases it has, the last without ";"; a sink's list is taken as it leaves it.
TEST_F(Hooks, CheckpointListIsExtendedByteForByte) {
    OpenNewDocumentTables();
    const std::string d = DBMGR_MODULE::DocDBPath;
    const std::string caller = d + "TREVAST.MDB;" + d + "CONFIG.MDB;";
    struct Case {
        const char* name;
        std::vector<const char*> present;
        const char* sinkAdds;  // null: no sink
        std::string list;
    };
    const Case cases[] = {
        {"both", {"FORMS.MDB", "ATTRIBS.MDB"}, nullptr, caller + d + "FORMS.MDB;" + d + "ATTRIBS.MDB"},
        {"forms only", {"FORMS.MDB"}, nullptr, caller + d + "FORMS.MDB"},
        {"attributes only", {"ATTRIBS.MDB"}, nullptr, caller + d + "ATTRIBS.MDB"},
        {"extended by the sink", {"FORMS.MDB", "ATTRIBS.MDB"}, ";/data/extra.bin",
         caller + d + "FORMS.MDB;" + d + "ATTRIBS.MDB;/data/extra.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"FORMS.MDB", "ATTRIBS.MDB"}) std::filesystem::remove(d + file);
        for (const char* file : c.present) dao::Engine::instance().create(d + file)->close();
        com::Ptr<host_testing::FakeExtension> sink;
        if (c.sinkAdds) {
            sink = LoadFake("DocSink");
            sink->onFire = [&](const std::string&, com::VARIANT* values[5]) {
                const std::string mine = host_testing::ArgText(*values[0]) + c.sinkAdds;
                com::VariantClear(values[0]);
                Variant::from_utf8(mine).detach(values[0]);
                return 0;
            };
        }
        std::string list = caller;
        EXPECT_TRUE(HOOKS_MODULE::HookBeginCheckPointDatabases(list));
        EXPECT_EQ(list, c.list);
        host_testing::UnloadAll({"DocSink"});
    }
}

// The custom databases of a new document come from [Paths] InitialCustomDBs (the home folder
// without it): the two databases and the run-time forms file, each that is there; a copy that
// fails is told and answers False, and a sink that answers 1 or more reports the reset as
// not done.
TEST_F(Hooks, ClearDatabasesCopiesTheInitialDatabases) {
    namespace fs = std::filesystem;
    OpenNewDocumentTables();
    const std::string custom = TREVAST_MODULE::HomeDir + "custom/";
    fs::create_directories(custom);
    const std::string d = DBMGR_MODULE::DocDBPath;
    struct Case {
        const char* name;
        bool configured;  // [Paths] InitialCustomDBs names `custom` (without its "/")
        std::vector<const char*> there;
        std::int32_t sinkAnswer;  // 99: no sink
        bool blocked;             // the target FORMS.MDB is a folder
        bool answer;
        std::vector<const char*> copied;
    };
    const Case cases[] = {
        {"both databases", true, {"FORMS.MDB", "ATTRIBS.MDB"}, 99, false, true, {"FORMS.MDB", "ATTRIBS.MDB"}},
        {"with the forms file", true, {"FORMS.MDB", "ATTRIBS.MDB", "RTFORMS.LFS"}, 99, false, true,
         {"FORMS.MDB", "ATTRIBS.MDB", "RTFORMS.LFS"}},
        {"none there", true, {}, 99, false, true, {}},
        {"from the home folder", false, {"ATTRIBS.MDB"}, 99, false, true, {"ATTRIBS.MDB"}},
        {"a failing copy", true, {"FORMS.MDB", "ATTRIBS.MDB"}, 99, true, false, {}},
        {"the sink answers 0", true, {"ATTRIBS.MDB"}, 0, false, true, {"ATTRIBS.MDB"}},
        {"the sink declines", true, {"ATTRIBS.MDB"}, -1, false, true, {"ATTRIBS.MDB"}},
        {"the sink answers 1", true, {"ATTRIBS.MDB"}, 1, false, false, {"ATTRIBS.MDB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = c.configured ? custom : TREVAST_MODULE::HomeDir;
        for (const char* file : {"FORMS.MDB", "ATTRIBS.MDB", "RTFORMS.LFS"}) {
            fs::remove_all(d + file);
            fs::remove(custom + file);
            fs::remove(TREVAST_MODULE::HomeDir + file);
        }
        for (const char* file : c.there) std::ofstream(source + file) << file;
        const std::string folder = custom.substr(0, custom.size() - 1);
        platform::ini::WritePrivateProfileString("Paths", "InitialCustomDBs", c.configured ? folder.c_str() : nullptr,
                                                 TREVAST_MODULE::MainIniPath.c_str());
        if (c.blocked) {
            fs::create_directories(d + "FORMS.MDB/inside");
            boxes().expect(1, "copying " + source + "FORMS.MDB");
        }
        com::Ptr<host_testing::FakeExtension> sink;
        if (c.sinkAnswer != 99) {
            sink = LoadFake("DocSink");
            sink->fireAnswer = c.sinkAnswer;
        }
        EXPECT_EQ(HOOKS_MODULE::HookClearDatabases(), c.answer);
        EXPECT_EQ(boxes().pending(), 0u);
        if (c.blocked) {
            EXPECT_NE(boxes().boxes().back().text.find("to " + d + "FORMS.MDB"), std::string::npos);
            EXPECT_EQ(boxes().boxes().back().style(), 48u);
        }
        for (const char* file : {"FORMS.MDB", "ATTRIBS.MDB", "RTFORMS.LFS"}) {
            const bool wanted = std::find_if(c.copied.begin(), c.copied.end(), [&](const char* f) {
                                    return std::string(f) == file;
                                }) != c.copied.end();
            std::ifstream in(d + file);
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, wanted ? file : "") << file;
        }
        if (sink) {
            EXPECT_EQ(sink->calls, (Calls{"Fire HookClearDatabases"}));
        }
        host_testing::UnloadAll({"DocSink"});
        fs::remove_all(d + "FORMS.MDB");
    }
}

}  // namespace

namespace {

// GEOS's crossing of two lines, each given by two points and taken as long as needed.
std::array<double, 2> GeosCrossing(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    GEOSContextHandle_t h = GEOS_init_r();
    // Long enough that a crossing far out lies on both.
    const auto line = [&](const std::array<double, 4>& l) {
        const double dx = l[2] - l[0], dy = l[3] - l[1];
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
        GEOSCoordSeq_setXY_r(h, seq, 0, l[0] - 1e5 * dx, l[1] - 1e5 * dy);
        GEOSCoordSeq_setXY_r(h, seq, 1, l[2] + 1e5 * dx, l[3] + 1e5 * dy);
        return GEOSGeom_createLineString_r(h, seq);
    };
    GEOSGeometry* first = line(a);
    GEOSGeometry* second = line(b);
    GEOSGeometry* both = GEOSIntersection_r(h, first, second);
    std::array<double, 2> at{NAN, NAN};
    if (GEOSGeomTypeId_r(h, both) == GEOS_POINT) {
        GEOSGeomGetX_r(h, both, &at[0]);
        GEOSGeomGetY_r(h, both, &at[1]);
    }
    for (GEOSGeometry* g : {first, second, both}) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
    return at;
}

// Intersect and Trisect at the taps put the default symbol where GEOS crosses the lines (for
// three, the centre of the small triangle their crossings make) and take the taps away;
// parallel lines report the engine's error and make nothing; a crossing more than 1 km from
// the newest tap is asked about first, and No keeps the taps.
TEST_F(HostTapCommands, IntersectionsLieWhereGeosCrossesTheLines) {
    using Line4 = std::array<double, 4>;
    struct Case {
        const char* name;
        std::vector<Line4> lines;
        std::vector<std::array<double, 2>> taps;
        std::int16_t mode;
        int farAnswer;  // 0: no question
        bool made;
    };
    const Line4 l1{0, 0, 1000, 700}, l2{100, 900, 900, 50}, l3{0, 402, 1000, 399};
    const Case cases[] = {
        {"two lines, a tap on each", {l1, l2}, {{200, 140}, {740, 220}}, 2, 0, true},
        {"two lines, one tap at their crossing", {l1, l2}, {{571, 400}}, 2, 0, true},
        {"three lines, one tap", {l1, l2, l3}, {{571, 400}}, 3, 0, true},
        {"parallel lines", {{0, 0, 1000, 0}, {0, 100, 1000, 100}}, {{300, 0}, {600, 100}}, 2, 0, false},
        {"2 km away, Yes", {{0, 0, 100000, 0}, {0, 100, 100000, 95}}, {{300, 0}, {600, 100}}, 2, 6, true},
        {"2 km away, No", {{0, 0, 100000, 0}, {0, 100, 100000, 95}}, {{300, 0}, {600, 100}}, 2, 7, false},
    };
    double shift = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in a place of its own, away from the features of the others.
        shift += 1e6;
        for (const Line4& l : c.lines) Line(l[0] + shift, l[1], l[2] + shift, l[3]);
        for (const auto& t : c.taps) TapAt(t[0] + shift, t[1]);
        std::array<double, 2> expected = GeosCrossing(c.lines[0], c.lines[1]);
        if (c.lines.size() == 3) {
            const auto p1 = GeosCrossing(c.lines[1], c.lines[2]), p2 = GeosCrossing(c.lines[2], c.lines[0]);
            for (int k = 0; k < 2; ++k) expected[k] = ((p2[k] + p1[k]) / 2 - expected[k]) * 2.0 / 3.0 + expected[k];
        }
        if (c.farAnswer) boxes().expect(c.farAnswer, HOOKS_MODULE::kFarIntersection);
        if (!c.made && !c.farAnswer) boxes().expect(1);
        const std::size_t before = SymbolsAt().size();
        HOOKS_MODULE::IntersectLines(c.mode);
        EXPECT_EQ(boxes().pending(), 0u);
        const auto symbols = SymbolsAt();
        EXPECT_EQ(TapCount(), c.made ? 0 : static_cast<std::int32_t>(c.taps.size()));
        ASSERT_EQ(symbols.size(), before + (c.made ? 1 : 0));
        // The engine keeps whole units.
        if (c.made) {
            EXPECT_EQ(symbols.back()[0], std::round(expected[0]) + shift);
            EXPECT_EQ(symbols.back()[1], std::round(expected[1]));
        }
        Document().call("TapsClear");
    }
}

}  // namespace

namespace {

// Lines of the sinks' log that start with the text.
std::size_t LogLinesStarting(const std::string& log, const std::string& start) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = log.find('\n', at);
        if (log.compare(at, start.size(), start) == 0) ++count;
        at = end == std::string::npos ? log.size() : end + 1;
    }
    return count;
}

// A sink whose UpdateTrigger changes the feature again, 600 deep through the registered
// sink: asked at 250 and 500 (No both times), every level tells the sink with the area and
// feature, and the depth is 0 again when the chain has unwound.
TEST_F(Hooks, UpdateTriggerRuns600DeepThroughTheSink) {
    OpenDocumentWithFeature();
    host_testing::RegisterScriptedSinks({"AttribSink"}, "AttribSink.UpdateTrigger answer=0");
    std::int32_t deepest = 0;
    host_testing::SetSinkHook([&](std::string_view, std::string_view event, com::VARIANT*[5]) {
        deepest = std::max(deepest, HOOKS_MODULE::UpdateTriggerDepth);
        if (event != "UpdateTrigger" || HOOKS_MODULE::UpdateTriggerDepth >= 600) return;
        std::int32_t a = area, f = id, layer = 0;
        HOOKS_MODULE::HookUpdateTrigger(a, f, layer);
    });
    for (const char* depth : {"250", "500"})
        boxes().expect(7, std::string("Possible infinite loop in HookUpdateTrigger (current depth ") + depth +
                              "). Do you want to break out of loop?");
    std::int32_t layer = 0;
    HOOKS_MODULE::HookUpdateTrigger(area, id, layer);
    host_testing::SetSinkHook({});
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(deepest, 600);
    EXPECT_EQ(HOOKS_MODULE::UpdateTriggerDepth, 0);
    const std::string log = host_testing::SinkLog();
    EXPECT_EQ(LogLinesStarting(log, "AttribSink Fire UpdateTrigger 1 " + std::to_string(id) + "\n"), 600u);
    EXPECT_EQ(LogLinesStarting(log, "AttribSink Fire "), 600u);
}

// A sink that raises declines: every hook goes on as without a sink, GetResult is not asked
// and nothing is shown.
TEST_F(Hooks, ARaisingSinkIsDeclinedByEveryHook) {
    OpenDocumentWithFeature();
    MakeFormsDatabase({});
    host_testing::RegisterRaisingExtension({"DocSink", "AttribSink"});
    const std::size_t shown = boxes().boxes().size();

    // The home's initial ATTRIBS.MDB is copied in.
    EXPECT_TRUE(HOOKS_MODULE::HookClearDatabases());
    UNDO_MODULE::UndoDatabase = {};
    std::string name = "forms.mdb";
    HOOKS_MODULE::HookDatabaseNameToHandle(name);
    EXPECT_EQ(UNDO_MODULE::UndoDatabase, FORMMGR_MODULE::FormsDB);
    const std::string d = DBMGR_MODULE::DocDBPath;
    std::string list = d + "TREVAST.MDB;";
    EXPECT_TRUE(HOOKS_MODULE::HookBeginCheckPointDatabases(list));
    EXPECT_EQ(list, d + "TREVAST.MDB;" + d + "FORMS.MDB;" + d + "ATTRIBS.MDB");
    HOOKS_MODULE::HookUnloadArea(9);
    HOOKS_MODULE::HookInitialise();
    HOOKS_MODULE::HookOpenDatabase();
    std::int32_t layer = 0;
    HOOKS_MODULE::HookUpdateTrigger(area, id, layer);
    EXPECT_EQ(HOOKS_MODULE::UpdateTriggerDepth, 0);
    HOOKS_MODULE::HookCloseDatabases();

    EXPECT_EQ(boxes().boxes().size(), shown);
    // The opening and the closing of the attribute tables are told to the attribute sink as well.
    std::string fired;
    for (int i = 0; i < 10; ++i) fired += "Fire\n";
    EXPECT_EQ(host_testing::RaisingLog(), fired);
}

}  // namespace

namespace {

// Each hook's event to its sink, as the sink takes it: the name and the values in order.
TEST_F(Hooks, EachHookFiresItsEventWithItsValues) {
    OpenDocumentWithFeature();
    MakeFormsDatabase({});
    host_testing::RegisterScriptedSinks({"DocSink", "AttribSink"}, "* answer=-1");
    const std::string d = DBMGR_MODULE::DocDBPath;
    struct Case {
        const char* name;
        std::function<void()> hook;
        std::string log;
    };
    const Case cases[] = {
        {"HookInitialise", [] { HOOKS_MODULE::HookInitialise(); }, "DocSink Fire HookInitialise\n"},
        {"HookOpenDatabase", [] { HOOKS_MODULE::HookOpenDatabase(); }, "DocSink Fire HookOpenDatabase\n"},
        {"HookUnloadArea", [] { HOOKS_MODULE::HookUnloadArea(12); }, "DocSink Fire HookUnloadArea 12\n"},
        {"HookBeginCheckPointDatabases",
         [&] {
             std::string list = d + "TREVAST.MDB;";
             HOOKS_MODULE::HookBeginCheckPointDatabases(list);
         },
         "DocSink Fire HookBeginCheckPointDatabases \"" + d + "TREVAST.MDB;" + d + "FORMS.MDB\"\n"},
        {"HookClearDatabases", [] { HOOKS_MODULE::HookClearDatabases(); }, "DocSink Fire HookClearDatabases\n"},
        {"HookDatabaseNameToHandle",
         [] {
             std::string name = "Other.mdb";
             HOOKS_MODULE::HookDatabaseNameToHandle(name);
         },
         "DocSink Fire HookDatabaseNameToHandle \"Other.mdb\"\n"},
        {"HookUpdateTrigger",
         [&] {
             std::int32_t layer = 3;
             HOOKS_MODULE::HookUpdateTrigger(area, id, layer);
         },
         "AttribSink Fire UpdateTrigger 1 " + std::to_string(id) + "\n"},
        {"HookCloseDatabases", [] { HOOKS_MODULE::HookCloseDatabases(); },
         "AttribSink Fire CloseAttribTables\nDocSink Fire HookCloseDatabases\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hook();
        EXPECT_EQ(host_testing::SinkLog(), c.log);
    }
}

}  // namespace

namespace {

// A point by chain and offset along a dimension: tapped for "Tap", else a symbol of that
// shape made there; either way where the dimension's own ChainAndOffset puts it.
TEST_F(HostTapCommands, ChainAndOffsetTapsOrPlacesASymbolAtThePoint) {
    TapAt(0, 0);
    TapAt(1000, 0);
    const Late dimension = ENGINECALL::ObjectOf(Document().call("CreateDimension", {Variant(std::int32_t{0})}));
    ASSERT_TRUE(dimension);
    Document().call("TapsClear");
    const Late expected = ENGINECALL::ObjectOf(dimension.call(
        "ChainAndOffset", {Variant(300.0), Variant(50.0), Variant(std::int32_t{0}), Variant(std::int32_t{0}),
                           Variant::from_utf8("Tap"), Variant::missing()}));
    const double x = vb::CDbl(expected.get("X")), y = vb::CDbl(expected.get("Y"));
    ASSERT_NEAR(std::hypot(x - 300, y), 50, 1);

    HOOKS_MODULE::HookChainAndOffset(300, 50, 0, 0, 0, "Tap", dimension);
    ASSERT_EQ(TapCount(), 1);
    const Late tap = ENGINECALL::ObjectOf(Document().call("TapsRetrieve", {Variant(std::int32_t{0})}));
    EXPECT_EQ(vb::CDbl(tap.get("X")), x);
    EXPECT_EQ(vb::CDbl(tap.get("Y")), y);
    EXPECT_TRUE(SymbolsAt().empty());

    Document().call("TapsClear");
    HOOKS_MODULE::HookChainAndOffset(300, 50, 0, 0, 0, "Seed", dimension);
    EXPECT_EQ(SymbolsAt(), (std::vector<std::array<double, 2>>{{x, y}}));
}

}  // namespace

namespace {

// The external attribute-link database closes with the document's databases and opens again
// with them; none opened before, none after.
TEST_F(Hooks, TheAttributeLinkDatabaseClosesAndOpensWithTheOthers) {
    OpenNewDocumentTables();
    MakeFormsDatabase({});
    HOOKS_MODULE::HookCloseDatabases();
    HOOKS_MODULE::HookOpenDatabase();
    EXPECT_FALSE(DGNINFO_MODULE::ExtAttrDB);
    const std::string link = TREVAST_MODULE::HomeDir + "LINKS.MDB";
    dao::Engine::instance().create(link)->close();
    ASSERT_TRUE(DGNINFO_MODULE::OpenExtAttrDB(link));
    HOOKS_MODULE::HookCloseDatabases();
    EXPECT_FALSE(DGNINFO_MODULE::ExtAttrDB && DGNINFO_MODULE::ExtAttrDB->is_open());
    EXPECT_FALSE(FORMMGR_MODULE::FormsDB && FORMMGR_MODULE::FormsDB->is_open());
    HOOKS_MODULE::HookOpenDatabase();
    ASSERT_TRUE(DGNINFO_MODULE::ExtAttrDB);
    EXPECT_TRUE(DGNINFO_MODULE::ExtAttrDB->is_open());
    EXPECT_EQ(DGNINFO_MODULE::ExtAttrDBPath, link);
    DGNINFO_MODULE::CloseExtAttrDB();
}

}  // namespace

namespace {

// The sink's events and the databases' broadcasts in a log, the other signals left out.
std::string DatabaseEvents(const std::string& log) {
    std::string kept;
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = std::min(log.find('\n', at), log.size());
        const std::string line = log.substr(at, end - at);
        if (line.find(" Fire ") != std::string::npos || line.find("DATABASES") != std::string::npos)
            kept += line + "\n";
        at = end + 1;
    }
    return kept;
}

// A document's databases open with their hook before the document's initialisation is told,
// and close with theirs before the broadcast that they closed.
TEST_F(Hooks, TheDocumentDatabasesOpenAndCloseInTheirOrder) {
    WithMapDocument();
    docdb_testing::CreateMapDocument(map->Document());
    for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"})
        std::filesystem::copy_file(TREVAST_MODULE::TrevastDir + file, TREVAST_MODULE::StatePath + file,
                                   std::filesystem::copy_options::overwrite_existing);
    for (const char* file : {"FORMS.MDB", "TMP_FORM.MDB", "ATTRIBS.MDB"})
        std::filesystem::copy_file(TREVAST_MODULE::TrevastDir + "EMPTY.MDB", TREVAST_MODULE::StatePath + file,
                                   std::filesystem::copy_options::overwrite_existing);
    CONFIG_MODULE::SetConfigLoaded();
    makeUnitsLibraryOnce();
    host_testing::RegisterScriptedSinks({"DocSink"}, "* answer=-1");
    TREVAST_MODULE::LoadViewSettings();
    EXPECT_EQ(DatabaseEvents(host_testing::SinkLog()), "DocSink Fire HookInitialiseDocument\n");
    TREVAST_MODULE::LoadDocumentSettings();
    EXPECT_EQ(DatabaseEvents(host_testing::SinkLog()), "DocSink Fire HookOpenDatabase\nDocSink Fire HookInitialise\n");
    DBMGR_MODULE::CloseDocumentDatabases();
    EXPECT_EQ(DatabaseEvents(host_testing::SinkLog()),
              "DocSink Fire HookCloseDatabases\nDocSink Signal \"CLOSEDATABASES\" \"\"\n");
    TREVAST_MODULE::MonitorResources(false);
    FORMMGR_MODULE::CloseFormSchema();
}

}  // namespace
