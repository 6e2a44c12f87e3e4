// The Edit menu through the real main window's items over the engine's document and real
// SQLite attribute and forms databases: Duplicate's questions and its attribute copy (bound to
// the row it added, never to a stale detached row), its failure message, the deletion of
// compound objects, the palettes' windows and the soft keyboard against a stand-in keyboard
// program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/ini/ini.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmFillStyles.h"
#include "vanilla/mainwin/frmToolbarSetup.h"
#include "vanilla/themes/frmEditLayerGroups.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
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

class EditMenu : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        // The whole plane may be changed.
        document.call("ClearUpdateRegion");
        document.call("AddToUpdateRegion", {Variant(-1E11), Variant(-1E11), Variant(2E11), Variant(2E11)});
    }
    void TearDown() override {
        m::PenWindows = false;
        for (forms::Form* form : {static_cast<forms::Form*>(&forms::ThisModule().instance<frmFillStyles>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmToolbarSetup>())})
            form->Unload();
        document = {};
        ATTRMGR_MODULE::AttribsDB.reset();
        MainWindowTest::TearDown();
    }
    void Click(const char* item) { window_->MenuEntry(item).Click.raise(-1); }
    std::int32_t Count() {
        const Late all = ENGINECALL::ObjectOf(document.call(
            "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E9), Variant(2E9), Variant(2)}));
        return vb::CLng(all.get("Count"));
    }
    std::int32_t SelectionSize() { return vb::CLng(document.get("SelectionSize")); }
    void Select(const Late& f) { document.call("SelectFeature", {f.get("AreaID"), f.get("ID")}); }
    static std::int32_t Area(const Late& f) { return vb::CLng(f.get("AreaID")); }
    static std::int32_t Id(const Late& f) { return vb::CLng(f.get("ID")); }
    Late FirstSelected() {
        const Late selection = ENGINECALL::ObjectOf(document.get("Selection"));
        selection.call("First");
        return ENGINECALL::ObjectOf(selection.call("Next"));
    }

    // The forms database maps the layers "Hydrants" and "Pumps" to forms of the tables of
    // their names; the attribute database holds Hydrants alone, with a stale detached row (ids
    // 0 and 0, left by an earlier duplicate) before the rows given.
    void AttributeTables(const std::vector<std::string>& rows) {
        if (!formsMade) {
            const auto db = dao::Engine::instance().create(DBMGR_MODULE::DocDBPath + "FORMS.MDB");
            dao::TableDef perLayer("PerLayer");
            perLayer.add_field("LayerName", dao::FieldType::Text, 64).add_field("FormName", dao::FieldType::Text, 64);
            perLayer.add_index(dao::IndexDef::make("LayerNameIDX", "LayerName"));
            db->tables().append(perLayer);
            dao::TableDef formNames("FormNames");
            formNames.add_field("FormName", dao::FieldType::Text, 64).add_field("TableName", dao::FieldType::Text, 64);
            formNames.add_index(dao::IndexDef::make("FormNameIDX", "FormName"));
            db->tables().append(formNames);
            for (const char* layer : {"Hydrants", "Pumps"}) {
                db->execute(std::string("INSERT INTO PerLayer (LayerName, FormName) VALUES ('") + layer + "', '" +
                            layer + "Form')");
                db->execute(std::string("INSERT INTO FormNames (FormName, TableName) VALUES ('") + layer + "Form', '" +
                            layer + "')");
            }
            db->close();
            formsMade = true;
        }
        FORMMGR_MODULE::InitFormsDatabase();
        attribPath = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
        std::filesystem::remove(attribPath);
        ATTRMGR_MODULE::AttribsDB = dao::Engine::instance().create(attribPath);
        dao::TableDef hydrants("Hydrants");
        hydrants.add_field("AreaID", dao::FieldType::Long);
        hydrants.add_field("FeatureID", dao::FieldType::Long);
        hydrants.add_field("Colour", dao::FieldType::Text, 20);
        ATTRMGR_MODULE::AttribsDB->tables().append(hydrants);
        ATTRMGR_MODULE::AttribsDB->execute("INSERT INTO Hydrants (AreaID, FeatureID, Colour) VALUES (0, 0, 'stale')");
        for (const std::string& row : rows)
            ATTRMGR_MODULE::AttribsDB->execute("INSERT INTO Hydrants (AreaID, FeatureID, Colour) VALUES (" + row + ")");
    }
    std::string Rows() const {
        return docdb_testing::sqlite3_cli(attribPath,
                                          "SELECT group_concat(AreaID || ':' || FeatureID || ':' || Colour, ' ') "
                                          "FROM (SELECT * FROM Hydrants ORDER BY rowid)");
    }
    Late Hydrant(double x, const char* layer = "Hydrants") {
        const Late f = host_testing::NewSymbol(document, 0, x, 100);
        FEATURES_MODULE::SetFeatureLayer(f, Id(f), Area(f), LAYERS_MODULE::GetOrCreateLayer(layer));
        return f;
    }

    Late document;
    std::string attribPath;
    bool formsMade = false;
};

// One selected feature: the attribute question comes only for a row of its layer's table;
// Yes gives the copy's row the new feature's ids (the stale detached row stays as it was),
// No leaves the table alone; the feature is copied every time. A layer whose table the
// attribute database lacks is told as the duplicate's error.
TEST_F(EditMenu, DuplicatingOneFeatureOffersItsAttributes) {
    const char* kQuestion = "Do you wish to copy the attributes for this 'Hydrants' feature?";
    struct Case {
        const char* what;
        const char* layer;   // its form's table is the layer's name
        bool ownRow;         // the feature has its row
        int answer;          // 0: no question
        bool copied;         // the feature is copied
        std::string rows;    // "<own>" and "<dup>" stand for the feature's and the duplicate's ids
        const char* error = nullptr;
    } const cases[] = {
        {"Yes copies the row to the duplicate", "Hydrants", true, 6, true, "0:0:stale <own>:red <dup>:red"},
        {"No copies the feature alone", "Hydrants", true, 7, true, "0:0:stale <own>:red"},
        {"no row of its own, no question", "Hydrants", false, 0, true, "0:0:stale 9:9:blue"},
        {"its layer's table missing: told, nothing copied", "Pumps", true, 0, false, "0:0:stale <own>:red",
         "An error has occurred while duplicating the selected feature(s): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document.call("SelectionClear");
        const Late feature = Hydrant(100, c.layer);
        const std::string own = std::to_string(Area(feature)) + ":" + std::to_string(Id(feature));
        AttributeTables({c.ownRow ? std::to_string(Area(feature)) + ", " + std::to_string(Id(feature)) + ", 'red'"
                                  : std::string("9, 9, 'blue'")});
        Select(feature);
        const std::int32_t before = Count();
        if (c.answer != 0) boxes().expect(c.answer, kQuestion);
        if (c.error) boxes().expect(1, c.error);
        Click("mnuEditDuplicate");
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(Count(), before + (c.copied ? 1 : 0));
        std::string rows = c.rows;
        if (const auto at = rows.find("<own>"); at != std::string::npos) rows.replace(at, 5, own);
        if (const auto at = rows.find("<dup>"); at != std::string::npos) {
            const Late duplicate = FirstSelected();
            ASSERT_TRUE(duplicate);
            ASSERT_NE(Id(duplicate), Id(feature));
            rows.replace(at, 5, std::to_string(Area(duplicate)) + ":" + std::to_string(Id(duplicate)));
        }
        EXPECT_EQ(Rows(), rows);
        ATTRMGR_MODULE::AttribsDB->close();
        ATTRMGR_MODULE::AttribsDB.reset();
    }
}

// Nothing selected is refused; two features never offer attributes; 99 are copied without a
// question, 100 only after Yes (No copies nothing).
TEST_F(EditMenu, DuplicateAsksOnlyAboveNinetyNineFeatures) {
    boxes().expect(1, "The Duplicate function requires at least one feature to be selected.");
    Click("mnuEditDuplicate");
    EXPECT_EQ(boxes().boxes().back().style(), 48u);

    AttributeTables({});
    std::vector<Late> features;
    for (int i = 0; i < 100; ++i) {
        features.push_back(Hydrant(100.0 + 10 * i));
        ATTRMGR_MODULE::AttribsDB->execute("INSERT INTO Hydrants (AreaID, FeatureID, Colour) VALUES (" +
                                           std::to_string(Area(features.back())) + ", " +
                                           std::to_string(Id(features.back())) + ", 'red')");
    }
    const auto selectFirst = [&](int n) {
        document.call("SelectionClear");
        for (int i = 0; i < n; ++i) Select(features[static_cast<std::size_t>(i)]);
    };
    const std::string rows = Rows();
    const std::size_t shown = boxes().boxes().size();
    std::int32_t count = Count();
    for (int n : {2, 99}) {
        SCOPED_TRACE(n);
        selectFirst(n);
        Click("mnuEditDuplicate");
        EXPECT_EQ(Count(), count + n);
        EXPECT_EQ(SelectionSize(), n) << "the copies are the selection";
        count = Count();
    }
    EXPECT_EQ(boxes().boxes().size(), shown) << "no question below 100";
    const char* kLarge = "It may take a while to duplicate 100 features, do you wish to continue?";
    selectFirst(100);
    boxes().expect(7, kLarge);
    Click("mnuEditDuplicate");
    EXPECT_EQ(Count(), count);
    EXPECT_EQ(boxes().boxes().back().style(), 36u);
    boxes().expect(6, kLarge);
    Click("mnuEditDuplicate");
    EXPECT_EQ(Count(), count + 100);
    EXPECT_EQ(Rows(), rows) << "no attribute row was copied";
}

// Delete Object: refused without a selection and when the first selected feature is part of
// no compound object (whatever follows it); otherwise the whole object goes and the selection
// is cleared.
TEST_F(EditMenu, DeleteObjectTakesTheFirstSelectedFeaturesCompound) {
    // An area of their own, its records made by the window's area report.
    const Late made(document.call("NewAreaIn", {Variant::from_utf8("North"), Variant(std::int32_t{0}),
                                                Variant(std::int32_t{65535})}));
    ASSERT_TRUE(made);
    const std::int32_t area = vb::CLng(made.get("AreaID"));
    // Made in this order, so that the plain features come before and after the members
    // whichever order the selection keeps.
    const Late plain = host_testing::NewSymbol(document, area, 100, 100);
    const Late member = host_testing::NewSymbol(document, area, 200, 200);
    const Late other = host_testing::NewSymbol(document, area, 300, 300);
    const Late later = host_testing::NewSymbol(document, area, 400, 400);
    const std::int32_t object = COMPOUND_MODULE::CompoundCreate(area, DBMGR_MODULE::NoID);
    ASSERT_NE(object, DBMGR_MODULE::NoID);
    COMPOUND_MODULE::CompoundAddFeature(area, object, Area(member), Id(member));
    COMPOUND_MODULE::CompoundAddFeature(area, object, Area(other), Id(other));

    boxes().expect(1, "There are no compound objects currently selected which could be deleted.");
    Click("mnuEditDelObj");
    EXPECT_EQ(boxes().boxes().back().style(), 0u);

    Select(plain);
    Select(member);
    boxes().expect(1, "This command is used to delete compound objects, but your selection contains features which "
                      "are not part of a compound object.");
    Click("mnuEditDelObj");
    EXPECT_EQ(boxes().boxes().back().style(), 48u);
    EXPECT_EQ(SelectionSize(), 2);
    EXPECT_FALSE(FEATURES_MODULE::FeatureIsDeleted(Late(), Area(member), Id(member)));

    document.call("SelectionClear");
    Select(member);
    Select(later);
    Click("mnuEditDelObj");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(SelectionSize(), 0);
    EXPECT_TRUE(FEATURES_MODULE::FeatureIsDeleted(Late(), Area(member), Id(member)));
    EXPECT_TRUE(FEATURES_MODULE::FeatureIsDeleted(Late(), Area(other), Id(other)));
    EXPECT_FALSE(FEATURES_MODULE::FeatureIsDeleted(Late(), Area(later), Id(later))) << "only the first decides";
}

// Delete is the user's delete command (nothing selected is told); Deselect All clears this
// window's view's selection; the palettes' entries show their windows, the symbol palette's
// set-up told REFRESH first.
TEST_F(EditMenu, DeleteDeselectAllAndThePalettes) {
    boxes().expect(1, "There is nothing selected to delete.");
    Click("mnuEditCut");
    Select(host_testing::NewSymbol(document, 0, 100, 100));
    ASSERT_EQ(SelectionSize(), 1);
    Click("mnuEditDeselectall");
    EXPECT_EQ(SelectionSize(), 0);

    Click("mnuEditFillStyles");
    frmFillStyles& fills = forms::ThisModule().instance<frmFillStyles>();
    EXPECT_TRUE(fills.loaded() && fills.Visible());
    forms::doEvents();
    EXPECT_TRUE(
        platform::testing::matchesGolden(platform::testing::grabFromWidget(fills.widget()), "fill_styles_shown"));
    Click("mnuEditSymbolPalette");
    frmToolbarSetup& setup = forms::ThisModule().instance<frmToolbarSetup>();
    EXPECT_TRUE(setup.loaded() && setup.Visible());
    EXPECT_EQ(setup.LastSignal, "REFRESH");
}

// Layer Groups shows the layer-group editor modally; Save Layer Setup to Startup asks first and
// on Yes alone puts the document's colour schemes into the start-up database.
TEST_F(EditMenu, TheLayerGroupEditorAndTheStartupSave) {
    bool shown = false;
    answerModal<frmEditLayerGroups>([&](frmEditLayerGroups& w) {
        shown = true;
        EXPECT_EQ(w.Caption(), "Edit Layer Groups");
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(w.widget()),
                                                     "edit_layer_groups_shown"));
        w.cmdClose().setValue(true);
    });
    Click("mnuEditLayerGroups");
    EXPECT_TRUE(shown);

    const std::string startup = DBMGR_MODULE::StartupConfigPath;
    const auto schemes = [&] {
        return docdb_testing::sqlite3_cli(startup, "SELECT group_concat(Name, ',') FROM LayerSchemes");
    };
    const std::string before = schemes();
    DBMGR_MODULE::ConfigDB->execute("INSERT INTO LayerSchemes (Name, IsCurrent, IsDefault) VALUES ('Dusk', False, False)");
    const char* kQuestion =
        "This will save the current document's Colour Schemes, Layer-Groups, and Layers to the startup database. This "
        "will mean that new documents will have the same colour schemes, layer groups and layers as this document. Do "
        "you wish to continue?";
    boxes().expect(7, kQuestion);
    Click("mnuEditSaveLayerInfoToStartup");
    EXPECT_EQ(boxes().boxes().back().style(), 52u);
    EXPECT_EQ(schemes(), before) << "No leaves the start-up database as it was";
    boxes().expect(6, kQuestion);
    Click("mnuEditSaveLayerInfoToStartup");
    EXPECT_NE(schemes().find("Dusk"), std::string::npos);
    EXPECT_EQ(boxes().pending(), 0u);
}

#ifdef SKBWRAP_STUB
// Without pen extensions the soft-keyboard entry does nothing and tells nobody; with them it
// shows a keyboard that is not shown (the program's "no keyboard" answer included) and hides
// one that is, its mark following, each time broadcasting SKBSTATE.
TEST_F(EditMenu, TheSoftKeyboardEntrySwitchesTheKeyboard) {
    namespace fs = std::filesystem;
    const std::string savedExeDir = m::ExeDir;
    m::ExeDir = vanilla_testing::folderText(fs::path(SKBWRAP_STUB).parent_path());
    const fs::path log = fs::path(m::MainIniPath).parent_path() / "skbwrap.log";
    fs::remove(log);
    frmToolbarSetup& listener = forms::ThisModule().instance<frmToolbarSetup>();
    listener.Load();
    listener.LastSignal.clear();
    forms::Menu& item = window_->MenuEntry("mnuEditSKB");
    const auto answers = [&](const char* type) {
        WritePrivateProfileString("SkbStub", nullptr, nullptr, m::MainIniPath.c_str());
        WritePrivateProfileString("SkbStub", "TYPE", type, m::MainIniPath.c_str());
    };
    const auto visibleRequests = [&] {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find("|SET_VISIBLE,") != std::string::npos) out.push_back(line.substr(line.rfind(',') + 1));
        return out;
    };

    m::PenWindows = false;
    Click("mnuEditSKB");
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(listener.LastSignal, "");

    m::PenWindows = true;
    const struct {
        const char* type;
        const char* request;
        bool checked;
    } steps[] = {{"SKB_NONE", "-1", true}, {"SKB_FULL", "0", false}};
    std::vector<std::string> expected;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.type);
        answers(s.type);
        listener.LastSignal.clear();
        Click("mnuEditSKB");
        expected.push_back(s.request);
        EXPECT_EQ(visibleRequests(), expected);
        EXPECT_EQ(item.Checked(), s.checked);
        EXPECT_EQ(listener.LastSignal, "SKBSTATE");
    }
    m::ExeDir = savedExeDir;
}
#endif

}  // namespace
