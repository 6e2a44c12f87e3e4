#include "vanilla/host/HOOKS_MODULE.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>
#include <string>
#include <vector>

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
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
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
        vb::resumeNext([&] { HOOKS_MODULE::HookScribble(view, 0); });
        EXPECT_EQ(vb::CLng(view.get("PenMode")), 0);
        EXPECT_EQ(frmTrevast::InkMode, 0);
    }
}

}  // namespace
