// The application object's members on areas, features, layers and symbols, called through
// its interface pointer and by name, on the real main window offscreen over real document
// databases: taps put by mouse messages on the map control, attribute rows in a SQLite file
// of their own read back with sqlite3, the database viewer a recording extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ifaces/OGISSHLL.h"
#include "panelkit/FACES.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/sys/clock.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/host/Trevast.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using docdb_testing::sqlite3_cli;

constexpr std::int32_t kTextClass = 0x3E0000;
constexpr const char* kNoFeature = "There is no suitable feature near the tap.";
constexpr const char* kNoLayer = "OrbelGIS cannot change the layer of the selected feature because the attributes you "
                                 "have chosen are not associated with any particular layer.";

class TrevastFeatures : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        Open(0);
        document = Late(m::MapDocument);
        view = W().View();
        pixel = ZoomedTapView();
        document.put("TapSnappingModes", Variant(std::int32_t{1}));
        // The clicks move the manual clock on; no auto-save is to ask in between.
        CONFIG_MODULE::SetConfigProperty("AutoSaveEnabled", Variant(false));
        forms_testing::MakeFormsDatabase();
        object = com::make_object<Trevast>();
        api = com::Ptr<IOrbelGISAPI>::query(object.get(), IID_IOrbelGISAPI);
        byName = Late(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch));
        ASSERT_TRUE(api);
        viewer = host_testing::LoadFake("Tablebrowse");
    }
    void TearDown() override {
        platform::sys::useManualClock(false);
        host_testing::UnloadAll({"Tablebrowse"});
        viewer = {};
        FORMMGR_MODULE::FormsDB.reset();
        api = {};
        byName = {};
        object = {};
        document = {};
        view = {};
        ToolbarWindowTest::TearDown();
    }
    static platform::ui::ScriptedPrompter& Prompter() { return platform::testing::scriptedPrompter(); }
    static std::int32_t Id(const Late& feature) { return vb::CLng(feature.get("ID")); }
    static std::int32_t Area(const Late& feature) { return vb::CLng(feature.get("AreaID")); }

    // A text at the point, added as the user adds one.
    Late Text(double x, double y) {
        const Variant made = document.call("NewFeature", {Variant(kTextClass)});
        const Late feature = ENGINECALL::ObjectOf(made);
        feature.call("MoveTo", {Variant(x), Variant(y)});
        feature.put("Text", Variant::from_utf8("A"));
        document.call("AddFeature", {made});
        return feature;
    }
    // A click a little up and right of the point, where a text there is hit.
    void Click(double x, double y) {
        platform::sys::useManualClock(true);
        mainwin_testing::ClickMapAt(W(), x + 2 * pixel, y + 2 * pixel);
        platform::sys::useManualClock(false);
    }
    std::int32_t Taps() { return vb::CLng(document.get("TapCount")); }
    // The feature gone from the map again, so that the next case's tap finds its own.
    void Remove(const Late& feature) {
        document.call("DeleteFeature", {Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(feature.object()).detach())});
    }

    // The attribute database: the table Trees with its rows, (AreaID, FeatureID) each.
    std::string Attributes(const std::vector<std::pair<int, int>>& rows) {
        const std::string path = m::HomeDir + "SURVEY.MDB";
        std::filesystem::remove(path);
        const auto db = dao::Engine::instance().create(path);
        dao::TableDef trees("Trees");
        trees.add_field("AreaID", dao::FieldType::Long).add_field("FeatureID", dao::FieldType::Long);
        trees.add_field("Species", dao::FieldType::Text, 40).add_field("TreeID", dao::FieldType::Long);
        // The row journal finds a row by a unique index.
        trees.add_index(dao::IndexDef::make("PrimaryKey", "TreeID", true));
        db->tables().append(trees);
        int n = 0;
        for (const auto& [area, id] : rows) {
            ++n;
            db->execute("INSERT INTO Trees (AreaID, FeatureID, Species, TreeID) VALUES (" + std::to_string(area) + ", " +
                        std::to_string(id) + ", 'tree" + std::to_string(n) + "', " + std::to_string(n) + ")");
        }
        db->close();
        return path;
    }
    static std::string Rows(const std::string& path) {
        return sqlite3_cli(path, "SELECT group_concat(AreaID || ':' || FeatureID, ' ') FROM "
                                 "(SELECT AreaID, FeatureID FROM Trees ORDER BY rowid)");
    }
    static std::string LayerOf(const Late& feature) {
        return sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT LayerID FROM " + AREAS_MODULE::AreaTableName(Area(feature)) +
                                                          " WHERE FeatureID = " + std::to_string(Id(feature)));
    }
    static void FormsRow(const char* sql, const std::string& a, const std::string& b) {
        auto query = FORMMGR_MODULE::FormsDB->query(sql);
        query->set_param("pA", Variant::from_utf8(a));
        query->set_param("pB", Variant::from_utf8(b));
        query->execute();
    }
    // The form kept for the table, and the layer kept for the form.
    static void TableForm(const std::string& table, const std::string& form) {
        FormsRow("PARAMETERS [pA] Text, [pB] Text; INSERT INTO FormNames (TableName, FormName) VALUES ([pA], [pB])",
                 table, form);
    }
    static void FormLayer(const std::string& form, const std::string& layer) {
        FormsRow("PARAMETERS [pA] Text, [pB] Text; INSERT INTO PerLayer (FormName, LayerName) VALUES ([pA], [pB])",
                 form, layer);
    }

    // The member through the interface pointer, or by name.
    void Assign(bool pointer, const std::string& path, const std::string& statement, bool changeLayer = false) {
        if (pointer) {
            com::BSTR p = com::bstr_from_utf8(path), s = com::bstr_from_utf8(statement);
            com::VARIANT_BOOL change = changeLayer ? com::VARIANT_TRUE : com::VARIANT_FALSE;
            EXPECT_EQ(api->AssignAttributesToFeature(&p, &s, &change), com::S_OK);
            com::SysFreeString(p);
            com::SysFreeString(s);
        } else {
            byName.call("AssignAttributesToFeature",
                        {Variant::from_utf8(path), Variant::from_utf8(statement), Variant(changeLayer)});
        }
    }
    int Refreshes() const {
        int n = 0;
        for (const std::string& call : viewer->calls) n += call == "Signal REFRESH|";
        return n;
    }

    com::Ptr<Trevast> object;
    com::Ptr<IOrbelGISAPI> api;
    Late byName;
    com::Ptr<host_testing::FakeExtension> viewer;
    Late document, view;
    double pixel = 0;
};

TEST_F(TrevastFeatures, AssignAttributesFillsTheFirstFreeRowForTheFeatureUnderTheTap) {
    // The first tap of the run may have its own word about the units' translations.
    Click(1000, 1000);
    document.call("TapsClear");
    const std::size_t boxes = Prompter().boxes().size();
    for (const bool pointer : {true, false}) {
        SCOPED_TRACE(pointer ? "through the pointer" : "by name");
        viewer->calls.clear();
        const Late tree = Text(5000, 5000);
        const std::string ids = std::to_string(Area(tree)) + ":" + std::to_string(Id(tree));
        const std::string path = Attributes({{3, 9}, {-1, -1}, {-1, 4}, {-1, -1}});
        Click(5000, 5000);
        ASSERT_EQ(Taps(), 1);
        Assign(pointer, path, "  select * from trees where Species <> ''");
        EXPECT_EQ(Rows(path), "3:9 " + ids + " -1:4 -1:-1");
        EXPECT_EQ(Taps(), 0);
        EXPECT_EQ(Refreshes(), 1);
        // One undo group of its own, closed.
        const Late undo(document.get("Undo"));
        EXPECT_EQ(vb::CLng(undo.get("Tag")), -18);
        EXPECT_FALSE(vb::CBool(undo.get("TransactionIsOpen")));
        // The next one needs a tap of its own; then it takes the next free row.
        Click(5000, 5000);
        Assign(pointer, path, "SELECT Species FROM Trees");
        EXPECT_EQ(Rows(path), "3:9 " + ids + " -1:4 " + ids);
        EXPECT_EQ(Refreshes(), 2);
        Remove(tree);
    }
    for (std::size_t i = boxes; i < Prompter().boxes().size(); ++i) ADD_FAILURE() << Prompter().boxes()[i].text;
}

TEST_F(TrevastFeatures, AssignAttributesChangesNothingWithoutOneFeatureATableAndAFreeRow) {
    const struct {
        const char* what;
        int texts;  // at the tap
        const char* statement;
        std::vector<std::pair<int, int>> rows;
        const char* message;
    } cases[] = {
        {"nothing under the tap", 0, "SELECT * FROM Trees", {{-1, -1}}, kNoFeature},
        {"two features under the tap", 2, "SELECT * FROM Trees", {{-1, -1}}, kNoFeature},
        {"a table the database does not have", 1, "SELECT * FROM Shrubs", {{-1, -1}}, nullptr},
        {"no FROM", 1, "SELECT Trees", {{-1, -1}}, nullptr},
        {"no free row", 1, "SELECT * FROM Trees", {{-1, 5}, {6, -1}, {2, 3}}, nullptr},
        {"an empty table", 1, "SELECT * FROM Trees", {}, nullptr},
    };
    for (const auto& c : cases) {
        for (const bool pointer : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (pointer ? " through the pointer" : " by name"));
            viewer->calls.clear();
            std::vector<Late> texts;
            for (int i = 0; i < c.texts; ++i) texts.push_back(Text(5000, 5000));
            const std::string path = Attributes(c.rows);
            const std::string before = Rows(path);
            Click(5000, 5000);
            ASSERT_EQ(Taps(), 1);
            const std::size_t boxes = Prompter().boxes().size();
            if (c.message) Prompter().expect(1, c.message);
            Assign(pointer, path, c.statement, true);
            EXPECT_EQ(Prompter().pending(), 0u);
            ASSERT_EQ(Prompter().boxes().size(), boxes + (c.message ? 1 : 0));
            if (c.message) {
                EXPECT_EQ(Prompter().boxes().back().icon, platform::ui::Icon::Information);
            }
            EXPECT_EQ(Rows(path), before);
            EXPECT_EQ(Taps(), 0);
            EXPECT_EQ(Refreshes(), 0);
            for (const Late& t : texts)
                Remove(t);
        }
    }
}

TEST_F(TrevastFeatures, AssignAttributesMovesTheFeatureToTheLayerOfTheTablesForm) {
    const std::int32_t quoted = LAYERS_MODULE::GetOrCreateLayer("Bob's Trees");
    TableForm("Trees", "Tree's Form");
    FormLayer("Tree's Form", "Bob's Trees");
    TableForm("Hedges", "Hedge Form");
    FormLayer("Hedge Form", "No Such Layer");
    TableForm("Walls", "Wall Form");
    TableForm("Oak's", "Tree's Form");
    const struct {
        const char* table;
        bool changeLayer;
        bool moves;
        const char* message;
        bool refresh;
    } cases[] = {
        {"Trees", true, true, nullptr, true},
        {"Oak's", true, true, nullptr, true},
        {"Trees", false, false, nullptr, true},
        // A form kept on a layer the document does not have leaves the feature where it is.
        {"Hedges", true, false, nullptr, true},
        // A form kept on no layer.
        {"Walls", true, false, nullptr, false},
        // A table without a form.
        {"Fences", true, false, kNoLayer, false},
    };
    for (const auto& c : cases) {
        for (const bool pointer : {true, false}) {
            SCOPED_TRACE(std::string(c.table) + (c.changeLayer ? " moving" : "") + (pointer ? " through the pointer" : " by name"));
            viewer->calls.clear();
            const Late tree = Text(5000, 5000);
            const std::string layer = LayerOf(tree);
            ASSERT_NE(layer, "");
            ASSERT_NE(layer, std::to_string(quoted));
            const std::string path = m::HomeDir + "SURVEY.MDB";
            std::filesystem::remove(path);
            {
                const auto db = dao::Engine::instance().create(path);
                dao::TableDef table(c.table);
                table.add_field("AreaID", dao::FieldType::Long).add_field("FeatureID", dao::FieldType::Long);
                table.add_index(dao::IndexDef::make("PrimaryKey", "AreaID", true));
                db->tables().append(table);
                db->execute("INSERT INTO " + dao::quote_name(c.table) + " (AreaID, FeatureID) VALUES (-1, -1)");
                db->close();
            }
            Click(5000, 5000);
            if (c.message) Prompter().expect(1, c.message);
            Assign(pointer, path, std::string("SELECT * FROM ") + c.table, c.changeLayer);
            EXPECT_EQ(Prompter().pending(), 0u);
            if (c.message) {
                EXPECT_EQ(Prompter().boxes().back().icon, platform::ui::Icon::Exclamation);
            }
            EXPECT_EQ(sqlite3_cli(path, "SELECT AreaID || ':' || FeatureID FROM \"" + std::string(c.table) + "\""),
                      std::to_string(Area(tree)) + ":" + std::to_string(Id(tree)));
            EXPECT_EQ(LayerOf(tree), c.moves ? std::to_string(quoted) : layer);
            EXPECT_EQ(Refreshes(), c.refresh ? 1 : 0);
            Remove(tree);
        }
    }
}

// A failure on the way is told in a box of its own and ends the member's undo group.
TEST_F(TrevastFeatures, AssignAttributesTellsAFailureAndEndsItsUndoGroup) {
    const Late tree = Text(5000, 5000);
    const std::string path = Attributes({{-1, -1}});
    for (const bool pointer : {true, false}) {
        SCOPED_TRACE(pointer ? "through the pointer" : "by name");
        // A missing database.
        Click(5000, 5000);
        Prompter().expect(1);
        Assign(pointer, m::HomeDir + "MISSING.MDB", "SELECT * FROM Trees");
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_EQ(Prompter().boxes().back().icon, platform::ui::Icon::Exclamation);
        // Without the viewer loaded its refresh fails once the row is written: the group is
        // ended all the same.
        host_testing::UnloadAll({"Tablebrowse"});
        Click(5000, 5000);
        Prompter().expect(1);
        Assign(pointer, path, "SELECT * FROM Trees");
        viewer = host_testing::LoadFake("Tablebrowse");
        EXPECT_EQ(Prompter().pending(), 0u);
        EXPECT_EQ(Prompter().boxes().back().icon, platform::ui::Icon::Exclamation);
        EXPECT_EQ(Rows(path), std::to_string(Area(tree)) + ":" + std::to_string(Id(tree)));
        EXPECT_FALSE(vb::CBool(Late(document.get("Undo")).get("TransactionIsOpen")));
        sqlite3_cli(path, "UPDATE Trees SET AreaID = -1, FeatureID = -1");
    }
}

// A text result of the pointer's call, the text freed.
std::string Taken(com::HRESULT hr, com::BSTR& text) {
    EXPECT_EQ(hr, com::S_OK);
    std::string out = com::bstr_to_utf8(text);
    com::SysFreeString(text);
    text = nullptr;
    return out;
}
std::string Ok(com::HRESULT hr) { return hr == com::S_OK ? "ok" : "failed " + std::to_string(hr); }
std::string Bool(com::VARIANT_BOOL v) { return v == com::VARIANT_TRUE ? "True" : v == com::VARIANT_FALSE ? "False" : "?"; }
std::string Bool(const Variant& v) { return v.vt == com::VT_BOOL ? Bool(v.boolVal) : "not a Boolean"; }
std::string Number(const Variant& v) { return vb::CStr(v); }

// Each forwarder through the interface pointer and by name, and what the program holds
// afterwards, against the feature's own rows and the layers' table.
TEST_F(TrevastFeatures, ForwardersReachTheProgramsAreasFeaturesAndLayers) {
    const Late tree = Text(5000, 5000);
    std::int32_t area = Area(tree), id = Id(tree);
    const Variant aid(area), fid(id);
    ASSERT_EQ(area, 1);
    const std::int32_t hedges = LAYERS_MODULE::GetOrCreateLayer("Hedgerows");
    const std::int32_t walls = LAYERS_MODULE::GetOrCreateLayer("Dry Walls");
    const Variant nothing = Variant::adopt(static_cast<com::IDispatch*>(nullptr));
    Variant feature = Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(tree.object()).detach());
    com::BSTR text = nullptr;
    DBMGR_MODULE::TrevastDB->execute("DELETE FROM Areas WHERE AreaID IN (1, 2)");
    DBMGR_MODULE::TrevastDB->execute("INSERT INTO Areas (Name, AreaID, loaded, ReadOnly) VALUES ('Parish', 1, -1, 0)");
    DBMGR_MODULE::TrevastDB->execute("INSERT INTO Areas (Name, AreaID, loaded, ReadOnly) VALUES ('Archive', 2, -1, -1)");
    const std::string areaName = "Parish";
    struct Case {
        const char* member;
        std::function<std::string()> pointer, byName;
        std::string expected;
        std::function<std::string()> after = {};  // the program's state afterwards; none: the result alone
        std::string afterPointer = {};
        std::string afterName = {};
    };
    // A station symbol's row is its own: by name the second feature becomes one.
    const Late station = Text(7000, 7000);
    const Variant sid(Id(station));
    const auto stationRows = [&] {
        return sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT COUNT(*) FROM Stations WHERE AreaID = " + std::to_string(area) +
                                                          " AND FeatureID IN (" + std::to_string(id) + ", " +
                                                          std::to_string(Id(station)) + ")");
    };
    const std::vector<Case> cases = {
        {"AreaTableName", [&] { return Taken(api->AreaTableName(&area, &text), text); },
         [&] { return Number(byName.call("AreaTableName", {aid})); }, "Area0x00000001"},
        {"GetAreaName",
         [&] {
             const std::string first = Taken(api->GetAreaName(area, &text), text);
             return first + "," + Taken(api->GetAreaName(0x7777, &text), text);
         },
         [&] {
             const std::string first = Number(byName.call("GetAreaName", {aid}));
             return first + "," + Number(byName.call("GetAreaName", {Variant(0x7777)}));
         },
         areaName + ",Unknown"},
        {"GetAreaByName",
         [&] {
             com::BSTR name = com::bstr_from_utf8(areaName);
             std::int16_t loaded = 7;
             std::int32_t found = 0;
             const com::HRESULT hr = api->GetAreaByName(&name, &loaded, &found);
             com::SysFreeString(name);
             return Ok(hr) + " " + std::to_string(found) + " " + std::to_string(loaded);
         },
         [&] {
             std::int16_t loaded = 7;
             Variant cell;
             cell.vt = com::VT_BYREF | com::VT_I2;
             cell.piVal = &loaded;
             const Variant found = byName.call("GetAreaByName", {Variant::from_utf8(areaName), cell});
             cell.vt = com::VT_EMPTY;
             return "ok " + Number(found) + " " + std::to_string(loaded);
         },
         "ok 1 -1"},
        {"AreaIsReadOnly",
         [&] {
             com::VARIANT_BOOL v = 7, w = 7;
             std::int32_t archive = 2;
             const std::string first = Ok(api->AreaIsReadOnly(&area, &v)), second = Ok(api->AreaIsReadOnly(&archive, &w));
             return first + Bool(v) + second + Bool(w);
         },
         [&] {
             return "ok" + Bool(byName.call("AreaIsReadOnly", {aid})) + "ok" +
                    Bool(byName.call("AreaIsReadOnly", {Variant(std::int32_t{2})}));
         },
         "okFalseokTrue"},
        {"GetLayerName and GetLayersName",
         [&] {
             const std::string first = Taken(api->GetLayerName(hedges, &text), text);
             return first + "," + Taken(api->GetLayersName(walls, &text), text);
         },
         [&] {
             const std::string first = Number(byName.call("GetLayerName", {Variant(hedges)}));
             return first + "," + Number(byName.call("GetLayersName", {Variant(walls)}));
         },
         "Hedgerows,Dry Walls"},
        {"GetLayerByName",
         [&] {
             com::BSTR name = com::bstr_from_utf8("Dry Walls");
             std::int32_t v = 0;
             const com::HRESULT hr = api->GetLayerByName(&name, &v);
             com::SysFreeString(name);
             return Ok(hr) + std::to_string(v);
         },
         [&] { return "ok" + Number(byName.call("GetLayerByName", {Variant::from_utf8("Dry Walls")})); },
         "ok" + std::to_string(walls)},
        {"SetFeatureLayer then GetFeatureLayer",
         [&] {
             Variant none = nothing;
             std::int32_t layer = hedges, got = 0;
             const std::string set = Ok(api->SetFeatureLayer(&none, &id, &area, &layer));
             const std::string get = Ok(api->GetFeatureLayer(&feature, &id, &area, &got));
             return set + get + (got == hedges ? "" : " got " + std::to_string(got));
         },
         [&] {
             byName.call("SetFeatureLayer", {nothing, fid, aid, Variant(walls)});
             const std::int32_t got = vb::CLng(byName.call("GetFeatureLayer", {feature, fid, aid}));
             return std::string("okok") + (got == walls ? "" : " got " + std::to_string(got));
         },
         "okok", [&] { return LayerOf(tree); }, std::to_string(hedges), std::to_string(walls)},
        {"GetFeatureFlags",
         [&] {
             std::int16_t v = 7;
             const std::string hr = Ok(api->GetFeatureFlags(nothing, &area, &id, &v));
             return hr + std::to_string(v);
         },
         [&] { return "ok" + Number(byName.call("GetFeatureFlags", {feature, Variant(0), Variant(0)})); },
         "ok" + std::to_string(FEATURES_MODULE::GetFeatureFlags(Late(), area, id))},
        {"FeatureGetTimestamp",
         [&] {
             com::DATE v = 0;
             const std::string hr = Ok(api->FeatureGetTimestamp(area, id, &v));
             return hr + std::to_string(v);
         },
         [&] {
             const Variant v = byName.call("FeatureGetTimestamp", {aid, fid});
             return std::string(v.vt == com::VT_DATE ? "ok" : "not a date") + std::to_string(v.date);
         },
         "ok" + std::to_string(COMPOUND_MODULE::FeatureGetTimestamp(area, id))},
        {"GetFeatureBounds",
         [&] {
             double l = 7, b = 7, w = 7, h = 7;
             Variant missing;
             missing.vt = com::VT_ERROR;
             missing.scode = com::DISP_E_PARAMNOTFOUND;
             const std::string hr = Ok(api->GetFeatureBounds(area, id, &l, &b, &w, &h, missing));
             return hr + " " + std::to_string(l) + " " + std::to_string(b) + " " + std::to_string(w) + " " + std::to_string(h);
         },
         [&] {
             double l = 7, b = 7, w = 7, h = 7;
             Variant cells[4];
             double* outs[4] = {&l, &b, &w, &h};
             for (int i = 0; i < 4; ++i) {
                 cells[i].vt = com::VT_BYREF | com::VT_R8;
                 cells[i].pdblVal = outs[i];
             }
             byName.call("GetFeatureBounds", {aid, fid, cells[0], cells[1], cells[2], cells[3], aid});
             for (Variant& c : cells) c.vt = com::VT_EMPTY;
             return "ok " + std::to_string(l) + " " + std::to_string(b) + " " + std::to_string(w) + " " + std::to_string(h);
         },
         [&] {
             double l = 0, b = 0, w = 0, h = 0;
             EXPECT_TRUE(COMPOUND_MODULE::GetFeatureBounds(area, id, l, b, w, h));
             EXPECT_GT(w + h, 0);
             return "ok " + std::to_string(l) + " " + std::to_string(b) + " " + std::to_string(w) + " " + std::to_string(h);
         }()},
        {"ExtractSymbolDetails",
         [&] {
             com::BSTR entry = com::bstr_from_utf8("Oak\\\\Trees\\\\TreeForm"), shape = nullptr, layer = nullptr,
                       form = nullptr;
             const std::string hr = Ok(api->ExtractSymbolDetails(&entry, &shape, &layer, &form));
             com::SysFreeString(entry);
             const std::string a = Taken(com::S_OK, shape), b = Taken(com::S_OK, layer);
             return hr + " " + a + "|" + b + "|" + Taken(com::S_OK, form);
         },
         [&] {
             com::BSTR outs[3] = {nullptr, nullptr, nullptr};
             Variant cells[3];
             for (int i = 0; i < 3; ++i) {
                 cells[i].vt = com::VT_BYREF | com::VT_BSTR;
                 cells[i].pbstrVal = &outs[i];
             }
             byName.call("ExtractSymbolDetails", {Variant::from_utf8("Oak\\\\Trees\\\\TreeForm"), cells[0], cells[1], cells[2]});
             for (Variant& c : cells) c.vt = com::VT_EMPTY;
             const std::string a = Taken(com::S_OK, outs[0]), b = Taken(com::S_OK, outs[1]);
             return "ok " + a + "|" + b + "|" + Taken(com::S_OK, outs[2]);
         },
         "ok Oak|Trees|TreeForm"},
        {"CreateLayer",
         [&] {
             std::int32_t v = 0;
             const std::string hr = Ok(api->CreateLayer(&v));
             return hr + (v > walls && LAYERS_MODULE::GetLayerName(v) != "" ? " new" : " not new");
         },
         [&] {
             const std::int32_t v = vb::CLng(byName.call("CreateLayer"));
             return std::string("ok") + (v > walls && LAYERS_MODULE::GetLayerName(v) != "" ? " new" : " not new");
         },
         "ok new"},
        {"LayerIsHitable",
         [&] {
             std::int32_t layer = hedges;
             com::VARIANT_BOOL v = 7;
             const std::string hr = Ok(api->LayerIsHitable(&layer, &v));
             return hr + Bool(v);
         },
         [&] { return "ok" + Bool(byName.call("LayerIsHitable", {Variant(hedges)})); },
         [&] {
             std::int32_t layer = hedges;
             return std::string("ok") + (LAYERS_MODULE::LayerIsHitable(layer) ? "True" : "False");
         }()},
        {"EnquiryTag",
         [&] { return Taken(api->EnquiryTag(area, id, &text), text); },
         [&] { return Number(byName.call("EnquiryTag", {aid, fid})); },
         m::EnquiryTag(area, id)},
        {"SerialiseFeature",
         [&] { return Taken(api->SerialiseFeature(&area, &id, &text), text); },
         [&] { return Number(byName.call("SerialiseFeature", {aid, fid})); },
         UNDO_MODULE::SerialiseFeature(area, id)},
        {"GetRendererStyles",
         [&] { return Taken(api->GetRendererStyles(&text), text); },
         [&] { return Number(byName.call("GetRendererStyles")); },
         m::GetRendererStyles()},
        {"CreateAreaOK",
         [&] {
             com::BSTR name = com::bstr_from_utf8("Brand New Area");
             Variant source(std::int32_t{0x20002}), v;
             const std::string hr = Ok(api->CreateAreaOK(&name, &source, &v));
             com::SysFreeString(name);
             return hr + Bool(v);
         },
         [&] { return "ok" + Bool(byName.call("CreateAreaOK", {Variant::from_utf8("Brand New Area"), Variant(0x20002)})); },
         "okTrue"},
        {"UpdateAreaExported",
         [&] {
             sqlite3_cli(DBMGR_MODULE::TrevastPath, "UPDATE Areas SET exported = NULL");
             return Ok(api->UpdateAreaExported(&area));
         },
         [&] {
             sqlite3_cli(DBMGR_MODULE::TrevastPath, "UPDATE Areas SET exported = NULL");
             byName.call("UpdateAreaExported", {aid});
             return std::string("ok");
         },
         "ok",
         [&] {
             return sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                "SELECT COUNT(*) FROM Areas WHERE exported IS NOT NULL AND AreaID = " + std::to_string(area));
         },
         "1", "1"},
        {"AddToStations",
         [&] {
             Variant a(area), f(id);
             return Ok(api->AddToStations(&a, &f));
         },
         [&] {
             byName.call("AddToStations", {aid, sid});
             return std::string("ok");
         },
         "ok", stationRows, "1", "2"},
        {"DeleteBacksight",
         [&] { return Ok(api->DeleteBacksight(&area, &id)); },
         [&] {
             byName.call("DeleteBacksight", {aid, sid});
             return std::string("ok");
         },
         "ok", stationRows, "2", "2"},
        {"OpenAreaTable",
         [&] { return Ok(api->OpenAreaTable(&area)); },
         [&] {
             byName.call("OpenAreaTable", {aid});
             return std::string("ok");
         },
         "ok", [] { return std::to_string(AREAS_MODULE::OpenAreaID) + " " + DBMGR_MODULE::Opened(AREAS_MODULE::OpenAreaTableRs).name(); },
         "1 Area0x00000001", "1 Area0x00000001"},
        {"FeatureIsDeleted, IsReadOnlyFeature",
         [&] {
             com::VARIANT_BOOL deleted = 7, readOnly = 7;
             const std::string a = Ok(api->FeatureIsDeleted(&feature, 0, 0, &deleted));
             const std::string b = Ok(api->IsReadOnlyFeature(&feature, &readOnly));
             return a + b + Bool(deleted) + Bool(readOnly);
         },
         [&] {
             const std::string deleted = Bool(byName.call("FeatureIsDeleted", {nothing, aid, fid}));
             return "okok" + deleted + Bool(byName.call("IsReadOnlyFeature", {feature}));
         },
         "okokFalseFalse"},
        {"StoreLayerConfig",
         [&] {
             com::VARIANT_BOOL v = 7;
             const std::string hr = Ok(api->StoreLayerConfig(&v));
             return hr + Bool(v);
         },
         [&] { return "ok" + Bool(byName.call("StoreLayerConfig")); }, "okTrue"},
        {"UpdateDeletionsReferenceProperty, SetupClassProperties",
         [&] { const std::string first = Ok(api->UpdateDeletionsReferenceProperty());
             return first + Ok(api->SetupClassProperties()); },
         [&] {
             byName.call("UpdateDeletionsReferenceProperty");
             byName.call("SetupClassProperties");
             return std::string("okok");
         },
         "okok"},
        {"RefreshFeature, UndoExtractField",
         [&] {
             Variant none = nothing;
             std::int32_t set = 3;
             const std::string first = Ok(api->RefreshFeature(&none, &area, &id, &set));
             return first + Ok(api->UndoExtractField(Variant::from_utf8("A=1"), Variant(), Variant(), Variant::from_utf8(m::Separator)));
         },
         [&] {
             byName.call("RefreshFeature", {feature, aid, fid, Variant(3)});
             byName.call("UndoExtractField", {Variant::from_utf8("A=1"), Variant(), Variant(), Variant::from_utf8(m::Separator)});
             return std::string("okok");
         },
         "okok"},
    };
    const bool symbolsToLayers = m::MapSymbolsToLayers;
    m::MapSymbolsToLayers = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(c.pointer(), c.expected) << "through the pointer";
        if (c.after) {
            EXPECT_EQ(c.after(), c.afterPointer) << "through the pointer";
        }
        EXPECT_EQ(c.byName(), c.expected) << "by name";
        if (c.after) {
            EXPECT_EQ(c.after(), c.afterName) << "by name";
        }
    }
    m::MapSymbolsToLayers = symbolsToLayers;

    // The feature deleted through each way.
    for (const bool pointer : {true, false}) {
        SCOPED_TRACE(pointer ? "through the pointer" : "by name");
        const Late gone = Text(6000, 6000);
        std::int32_t a = Area(gone), f = Id(gone);
        if (pointer) {
            EXPECT_EQ(api->DeleteFeature(&a, &f), com::S_OK);
        } else {
            byName.call("DeleteFeature", {Variant(a), Variant(f)});
        }
        EXPECT_TRUE(FEATURES_MODULE::FeatureIsDeleted(Late(), a, f));
    }

    // A failure of the operation reaches the caller: a table the document does not have.
    std::int32_t missing = 0x7777;
    Prompter().expect(1);
    EXPECT_NE(api->OpenAreaTable(&missing), com::S_OK);
    EXPECT_EQ(Prompter().pending(), 0u);
}

// The enquiry form opened on the active view for a feature the document has; nothing for one
// it does not have.
TEST_F(TrevastFeatures, ShowEnquiryForOpensTheFeaturesEnquiryOnTheActiveView) {
    forms_testing::ClassForm(kTextClass, "TextEnquiry");
    m::SetActiveViewForm(&W());
    const Late text = Text(5000, 5000);
    const auto enquiries = [] {
        int n = 0;
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i) n += loaded.Item(i).Tag().starts_with("Enq0x");
        return n;
    };
    const auto closeEnquiries = [] {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        m::ClosingDown = true;
        for (std::int16_t i = loaded.Count() - 1; i >= 0; --i)
            if (loaded.Item(i).Tag().starts_with("Enq0x")) loaded.Item(i).Unload();
        m::ClosingDown = false;
    };
    for (const bool pointer : {true, false}) {
        SCOPED_TRACE(pointer ? "through the pointer" : "by name");
        std::int32_t area = Area(text), id = Id(text), unknown = 0x7777;
        if (pointer) {
            EXPECT_EQ(api->ShowEnquiryFor(&area, &unknown), com::S_OK);
        } else {
            byName.call("ShowEnquiryFor", {Variant(area), Variant(unknown)});
        }
        EXPECT_EQ(enquiries(), 0);
        if (pointer) {
            EXPECT_EQ(api->ShowEnquiryFor(&area, &id), com::S_OK);
        } else {
            byName.call("ShowEnquiryFor", {Variant(area), Variant(id)});
        }
        EXPECT_EQ(enquiries(), 1);
        ASSERT_TRUE(m::FindEnquiry(area, id));
        EXPECT_TRUE(m::aForm->Visible());
        closeEnquiries();
    }
    m::SetActiveViewForm(nullptr);
}

// The form handed over opens the symbol dialog, which takes the word; it is not shown by this.
TEST_F(TrevastFeatures, ShowSymbolCreateEditNamesTheOpenerAndSignalsTheDialog) {
    frmSymbolCreateEdit& dialog = forms::ThisModule().instance<frmSymbolCreateEdit>();
    frmTrevast::SymbolFormOwner = nullptr;
    const auto face = panelkit::formsObjectFace(std::shared_ptr<forms::Object>(std::shared_ptr<void>(), &W()));
    com::IDispatch* window = face.get();
    com::BSTR word = com::bstr_from_utf8("REFRESHSHAPES");
    EXPECT_EQ(api->ShowSymbolCreateEdit(&window, &word), com::S_OK);
    com::SysFreeString(word);
    EXPECT_EQ(frmTrevast::SymbolFormOwner, &W());
    EXPECT_EQ(dialog.LastSignal, "REFRESHSHAPES");
    EXPECT_FALSE(dialog.Visible());

    // Nothing is no opener; by name.
    byName.call("ShowSymbolCreateEdit", {Variant::adopt(static_cast<com::IDispatch*>(nullptr)), Variant::from_utf8("READONLY")});
    EXPECT_EQ(frmTrevast::SymbolFormOwner, nullptr);
    EXPECT_EQ(dialog.LastSignal, "READONLY");
    EXPECT_FALSE(dialog.Visible());

    // An object that is none of the program's forms is refused, and the dialog hears nothing.
    com::IDispatch* notAForm = com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch).get();
    word = com::bstr_from_utf8("REFRESH");
    EXPECT_NE(api->ShowSymbolCreateEdit(&notAForm, &word), com::S_OK);
    com::SysFreeString(word);
    EXPECT_EQ(dialog.LastSignal, "READONLY");

    // "Create" is the word that shows it.
    face->AddRef();
    byName.call("ShowSymbolCreateEdit", {Variant::adopt(face.get()), Variant::from_utf8("Create")});
    EXPECT_EQ(frmTrevast::SymbolFormOwner, &W());
    EXPECT_TRUE(dialog.Visible());
    dialog.Unload();
    EXPECT_EQ(frmTrevast::SymbolFormOwner, nullptr);
}

// The feature's form made and left in aForm; a symbol at the tap; a list that is no object
// refused as the layers' list fill refuses it.
TEST_F(TrevastFeatures, FormsSymbolsAndListsGoToTheirOwners) {
    forms_testing::ClassForm(kTextClass, "TextEnquiry");
    const Late text = Text(5000, 5000);
    for (const bool pointer : {true, false}) {
        SCOPED_TRACE(pointer ? "through the pointer" : "by name");
        m::aForm = nullptr;
        std::int32_t area = Area(text), id = Id(text);
        if (pointer) {
            EXPECT_EQ(api->GetFormForFeature(&area, &id), com::S_OK);
        } else {
            byName.call("GetFormForFeature", {Variant(area), Variant(id)});
        }
        ASSERT_NE(m::aForm, nullptr);
        m::ClosingDown = true;
        m::aForm->Unload();
        m::ClosingDown = false;
        m::aForm = nullptr;

        const std::size_t symbols = mainwin_testing::DocumentFeatures(document, 0xB0000).size();
        document.call("TapAt", {Variant(1000.0), Variant(1000.0), Variant(0.0)});
        std::int32_t code = 7;
        if (pointer) {
            com::BSTR shape = com::bstr_from_utf8("NoSuchShape");
            EXPECT_EQ(api->CreateSymbols(shape, 1, 1, 0, &code), com::S_OK);
            com::SysFreeString(shape);
        } else {
            code = vb::CLng(byName.call("CreateSymbols", {Variant::from_utf8("NoSuchShape"), Variant(1.0), Variant(1.0), Variant(0.0)}));
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(mainwin_testing::DocumentFeatures(document, 0xB0000).size(), symbols + 1);
        EXPECT_EQ(Taps(), 0);
        document.call("TapsClear");

        Variant none = Variant::adopt(static_cast<com::IDispatch*>(nullptr));
        if (pointer) {
            EXPECT_EQ(api->LoadLayers(&none, 0), com::make_hresult(0x800A005Bu));
        } else {
            EXPECT_ANY_THROW(byName.call("LoadLayers", {none, Variant(std::int32_t{0})}));
        }
    }
}

}  // namespace
