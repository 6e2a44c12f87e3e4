// The main window's services on the real window, engine and document databases: its menus
// looked up, tidied, switched off and on; the click-select; the create/edit forms; the
// locked-layer test; the rulebase layer; the options pages; the checks; GPS; swapbits; the
// gazetteer build's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "phrasebook/tests/phrasebook_testing.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/tests/vb_testing.h"
#include "platform/window/host.h"
#include "platform/window/window.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/frmSymbolCreateEdit.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmToolbarSetup.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/frmComponents.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

class WindowServices : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        document = Late(m::MapDocument);
    }
    void TearDown() override {
        document = {};
        host_testing::UnloadAll({"Options", "Gps"});
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = loaded.Count() - 1; i >= 0; --i) {
            forms::Form& form = loaded.Item(i);
            if (form.Name() == "frmTextCreateEdit" || form.Name() == "frmSymbolCreateEdit") form.Unload();
        }
        frmTrevast::LastRBFSC = -1;
        frmTrevast::DragMode = 0;
        frmTrevast::PenModeFlag = false;
        m::GPSEnabled = false;
        MainWindowTest::TearDown();
    }
    frmTrevast& W() { return *window_; }
    // A menu item of the window added under `parent`, as later commands add theirs.
    forms::Menu& Item(const std::string& name, const std::string& caption, forms::Menu& parent) {
        return W().addMenu(name, caption, &parent);
    }
    Late document;
};

TEST_F(WindowServices, TopMenuExistsComparesTheCaptionWithItsAccelerator) {
    const struct {
        const char* caption;
        bool found;
    } cases[] = {{"&File", true}, {"File", false}, {"&Help", true}, {"&file", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(W().TopMenuExists(c.caption), c.found) << c.caption;
    // A hidden top-level menu is not on the bar.
    EXPECT_FALSE(W().TopMenuExists("&GPS"));
}

TEST_F(WindowServices, RedundantSeparatorsAreHiddenAndTheOthersStay) {
    // A menu of its own, after the window's: Help's last item stands before its title.
    forms::Menu& menu = W().addMenu("mnuTestMenu", "&Test");
    forms::Menu& opening = Item("mnuTestSepA", "-", menu);
    Item("mnuTestCut", "Cu&t", menu);
    forms::Menu& first = Item("mnuTestSepB", "-", menu);
    forms::Menu& second = Item("mnuTestSepC", "-", menu);
    Item("mnuTestHidden", "&Hidden", menu).setVisible(false);
    forms::Menu& third = Item("mnuTestSepD", "-", menu);
    Item("mnuTestLast", "&Last", menu);
    forms::Menu& bottom = Item("mnuTestSepE", "-", menu);
    W().HideRedundantSeparators();
    // Right below the menu's title.
    EXPECT_FALSE(opening.Visible());
    EXPECT_TRUE(first.Visible());
    EXPECT_FALSE(second.Visible());
    // A hidden item between two separators does not part them.
    EXPECT_FALSE(third.Visible());
    // One at the bottom of a menu stays.
    EXPECT_TRUE(bottom.Visible());
}

TEST_F(WindowServices, AWindowCanHideEveryMenuEntry) {
    W().HideAllMenus();
    for (forms::Menu* menu : {&W().mnuFile(), &W().mnuEdit(), &W().mnuEditUndo(), &W().mnuHelp()})
        EXPECT_FALSE(menu->Visible()) << menu->Name();
    EXPECT_FALSE(W().TopMenuExists("&File"));
}

TEST_F(WindowServices, DisabledMenusStayDisabledUntilEnabled) {
    const std::vector<forms::Menu*> menus = {&W().mnuFile(), &W().mnuEdit(),  &W().mnuView(),
                                             &W().mnuOptions(), &W().mnuTools(), &W().mnuTaps(),
                                             &W().mnuTrace(), &W().mnuGPS(),  &W().mnuHelp()};
    W().DisableMenus();
    EXPECT_TRUE(W().MenusDisabled);
    for (forms::Menu* menu : menus) EXPECT_FALSE(menu->Enabled()) << menu->Name();
    // A selection's change renews the Tools and Taps items, never their menus.
    std::int32_t none = 0;
    W().tvxView_SelectionChanged(none);
    EXPECT_FALSE(W().mnuTools().Enabled());
    W().EnableMenus();
    EXPECT_FALSE(W().MenusDisabled);
    for (forms::Menu* menu : menus) EXPECT_TRUE(menu->Enabled()) << menu->Name();
}

// The pointer's offset from the tap point decides between a click and a drag.
TEST_F(WindowServices, AMouseUpNearTheTapSelectsThereAndAFurtherOneDoesNot) {
    const Late feature = host_testing::NewSymbol(document, 0, 100, 100);
    ASSERT_TRUE(feature);
    const Late view = W().View();
    view.call("ZoomTo", {Variant(100.0), Variant(100.0), Variant(100.0)});
    // The view's centre shows the symbol.
    const auto hwnd = static_cast<win::HWND>(W().tvxView().controlWindow());
    win::RECT client{};
    ASSERT_TRUE(win::GetClientRect(hwnd, &client));
    const std::int32_t tx = (client.right - client.left) / 2, ty = (client.bottom - client.top) / 2;
    const struct {
        int dx, dy;
        bool selects;
    } cases[] = {{4, 3, true}, {5, 0, false}, {0, 4, false}, {-4, -3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        document.call("SelectionClear");
        frmTrevast::DragMode = 7;
        W().TapX = tx;
        W().TapY = ty;
        win::POINT at{tx + c.dx, ty + c.dy};
        win::ClientToScreen(hwnd, &at);
        win::setInjectedCursorPos(at);
        W().SelectAtMouseUp();
        EXPECT_EQ(frmTrevast::DragMode, 0);
        EXPECT_EQ(vb::CLng(document.get("SelectionSize")), c.selects ? 1 : 0);
        EXPECT_FALSE(vb::CBool(view.get("DoubleBuffer")));
    }
}

TEST_F(WindowServices, TheCreateAndEditFormsGetTheirWordAndTheirOwner) {
    // The symbol dialog's spinners are the form controls' spin.
    std::string error;
    auto* widgets = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
    ASSERT_NE(widgets, nullptr) << error;
    ASSERT_EQ(widgets->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    W().ShowTextCreate(W(), false);
    EXPECT_EQ(forms::ThisModule().instance<frmTextCreateEdit>().LastSignal, "Create");
    W().ShowTextCreate(W(), true);
    EXPECT_EQ(forms::ThisModule().instance<frmTextCreateEdit>().LastSignal, "CreateOneShot");
    W().ShowTextEdit(W());
    frmTextCreateEdit& text = forms::ThisModule().instance<frmTextCreateEdit>();
    EXPECT_EQ(text.LastSignal, "Edit");
    EXPECT_TRUE(text.Visible());
    EXPECT_EQ(text.Signal().Text(), "");
    EXPECT_EQ(frmTrevast::TextFormOwner, &W());
    W().ShowSymbolCreate(W());
    EXPECT_EQ(forms::ThisModule().instance<frmSymbolCreateEdit>().LastSignal, "Create");
    EXPECT_EQ(frmTrevast::SymbolFormOwner, &W());
}

// A tap on a text opens it in the editor; none there, two overlapping or only a symbol open
// nothing. The square is six pixels of the view wide about the point.
TEST_F(WindowServices, EditTextAtOpensTheOneTextUnderThePoint) {
    const Late view = W().View();
    view.put("ByteAlign", Variant(false));
    view.call("ZoomTo", {Variant(1000.0), Variant(5000.0), Variant(5000.0)});
    const double pixel = vb::CDbl(view.call("ToMapX", {Variant(std::int32_t{1})})) - vb::CDbl(view.get("Left"));
    ASSERT_GT(pixel, 0);
    const auto text = [&](double x, double y) {
        const Variant made = document.call("NewFeature", {Variant(std::int32_t{0x3E0000})});
        const Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        feature.call("MoveTo", {Variant(x), Variant(y)});
        feature.put("Text", Variant::from_utf8("A"));
        document.call("AddFeature", {made});
        return feature;
    };
    const Late one = text(4000, 4000);
    text(6000, 6000);
    text(6000 + pixel, 6000);
    host_testing::NewSymbol(document, 0, 3000, 3000);
    struct Case {
        const char* name;
        double x, y;
        bool opens;
    };
    const Case cases[] = {
        {"no feature there", 2000, 2000, false},
        {"only a symbol", 3000, 3000, false},
        {"two overlapping texts", 6000 + pixel / 2, 6000, false},
        {"just outside the square, left of the text", 4000 - 4 * pixel, 4000, false},
        {"the one text, two pixels off", 4000 + 2 * pixel, 4000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m::TargetFeature = {};
        frmTrevast::TextFormOwner = nullptr;
        W().EditTextAt(c.x, c.y);
        EXPECT_EQ(frmTrevast::TextFormOwner == &W(), c.opens);
        EXPECT_EQ(static_cast<bool>(m::TargetFeature), c.opens);
    }
    EXPECT_EQ(vb::CLng(m::TargetFeature.get("ID")), vb::CLng(one.get("ID")));
    frmTextCreateEdit& editor = forms::ThisModule().instance<frmTextCreateEdit>();
    EXPECT_EQ(editor.LastSignal, "Edit");
    // The editor takes the text it was handed and shows what it says.
    ASSERT_TRUE(editor.Feature);
    EXPECT_EQ(vb::CLng(editor.Feature.get("ID")), vb::CLng(one.get("ID")));
    EXPECT_EQ(editor.lblText().Caption(), "A");
    W().ShowTextCreate(W(), false);
    EXPECT_FALSE(editor.Feature) << "a new text edits nothing";
    EXPECT_EQ(editor.lblText().Caption(), "A") << "the text stays for the next one";
    // A feature handed over that has no text shows none.
    m::TargetFeature = host_testing::NewSymbol(document, 0, 3000, 3000);
    W().ShowTextEdit(W());
    EXPECT_TRUE(editor.Feature);
    EXPECT_EQ(editor.lblText().Caption(), "");
    m::TargetFeature = {};
}

// The palette set-up's least form keeps what it was told, loaded by the writing.
TEST_F(WindowServices, ThePaletteSetUpTakesItsWord) {
    frmToolbarSetup& setup = forms::ThisModule().instance<frmToolbarSetup>();
    setup.Signal().setText("REMAPINI");
    EXPECT_TRUE(setup.loaded());
    EXPECT_EQ(setup.LastSignal, "REMAPINI");
    EXPECT_EQ(setup.Signal().Text(), "");
    setup.Unload();
}

TEST_F(WindowServices, PointerModesResetAndTheOptionsAreAlwaysThere) {
    frmTrevast::DragMode = 17;
    frmTrevast::PenModeFlag = true;
    frmTrevast::ResetPointerModes(Variant(1), Variant::from_utf8("x"));
    EXPECT_EQ(frmTrevast::DragMode, 0);
    EXPECT_FALSE(frmTrevast::PenModeFlag);
    EXPECT_TRUE(frmTrevast::OptionsExtensionAvailable());
    EXPECT_TRUE(frmTrevast::PreOpenCheck());
}

TEST_F(WindowServices, ASelectionOnALockedLayerMayNotBeModified) {
    // Nothing selected.
    EXPECT_TRUE(W().ModifySelectionOK(true));
    const Late open = host_testing::NewSymbol(document, 0, 100, 100);
    const Late held = host_testing::NewSymbol(document, 0, 200, 200);
    ASSERT_TRUE(open && held);
    std::int32_t locked = LAYERS_MODULE::GetOrCreateLayer("Fences");
    FEATURES_MODULE::SetFeatureLayer(held, vb::CLng(held.get("ID")), vb::CLng(held.get("AreaID")), locked);
    dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
    layers.set_index("LayerIDIDX");
    ASSERT_TRUE(layers.seek("=", Variant(locked)));
    layers.edit();
    layers["Locked"].set_value(Variant(true));
    layers.update();
    document.call("SelectFeature", {open.get("AreaID"), open.get("ID")});
    EXPECT_TRUE(W().ModifySelectionOK(true));
    document.call("SelectFeature", {held.get("AreaID"), held.get("ID")});
    const std::size_t shown = boxes().boxes().size();
    EXPECT_FALSE(W().ModifySelectionOK(false));
    EXPECT_EQ(boxes().boxes().size(), shown);
    boxes().expect(1, "At least one of the features in the selection is on a Locked layer, and cannot be moved.");
    EXPECT_FALSE(W().ModifySelectionOK(true));
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().style(), 16u);
}

TEST_F(WindowServices, TheRulebaseLayerAndItsFormRowAreMadeOnce) {
    frmTrevast::LastRBFSC = 4711;
    const auto count = [](dao::Database& db, const std::string& sql) {
        return vb::CLng((*db.open_recordset(sql, dao::Database::Kind::Snapshot))["n"].value());
    };
    const std::int32_t first = W().GetLayerForRBFSC();
    ASSERT_GT(first, 0);
    EXPECT_EQ(LAYERS_MODULE::GetLayerName(first), "4711");
    EXPECT_EQ(W().GetLayerForRBFSC(), first);
    EXPECT_EQ(count(*DBMGR_MODULE::TrevastDB, "SELECT COUNT(*) AS n FROM Layers WHERE Name = '4711'"), 1);
    if (FORMMGR_MODULE::FormsDB) {
        EXPECT_EQ(count(*FORMMGR_MODULE::FormsDB,
                        "SELECT COUNT(*) AS n FROM PerLayer WHERE layerName = '4711' AND FormName = '4711'"),
                  1);
    }
}

// The real Options extension, loaded by its [Shell Extensions] line, keeps each page word the
// window opens it on; the host's own activation (no word) leaves the page as it was.
TEST_F(WindowServices, TheOptionsExtensionKeepsThePageItIsOpenedOn) {
    std::string error;
    auto* module = com::ModuleLoader::load(OPTIONS_MODULE_FILE, &error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_EQ(module->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    host_testing::UnloadAll({"Options"});
    INIFILE_MODULE::SetINIFileString("Shell Extensions", "Options", "Orbel.Options, options");
    ShellExtensionManager().Configure("Options", "Orbel.Options");
    for (const char* word : {"GRID", "AUTOSAVE", "UNI"}) {
        SCOPED_TRACE(word);
        W().ShowOptionsPage(word);
        const com::Ptr<com::IDispatch> options = ShellExtensionManager().GetInstance("Options");
        ASSERT_TRUE(options) << "loaded on first use";
        EXPECT_EQ(vb::CStr(com::Late(options).get("Page")), word);
        EXPECT_TRUE(vb::CBool(com::Late(options).get("IsActive")));
    }
    com::Late(ShellExtensionManager().GetInstance("Options")).call("Activate");
    EXPECT_EQ(vb::CStr(com::Late(ShellExtensionManager().GetInstance("Options")).get("Page")), "UNI");
    host_testing::UnloadAll({"Options"});
}

TEST_F(WindowServices, AnOptionsPageGoesToTheOptionsExtension) {
    const com::Ptr<host_testing::FakeExtension> options = host_testing::LoadFake("Options");
    W().ShowOptionsPage("TAPSTACK");
    ASSERT_FALSE(options->calls.empty());
    EXPECT_EQ(options->calls.back(), "Activate TAPSTACK");
    // Without the extension nothing is shown or raised.
    host_testing::UnloadAll({"Options"});
    const std::size_t shown = boxes().boxes().size();
    W().ShowOptionsPage("GRID");
    EXPECT_EQ(boxes().boxes().size(), shown);
}

// GPS for the opened document: named, switched on and creatable.
TEST_F(WindowServices, GpsIsEnabledOnlyWhenNamedSwitchedOnAndCreatable) {
    const struct {
        const char* name;
        const char* extension;  // [Shell Extensions] Gps
        const char* gps;        // [General] GPS
        bool loaded;            // the fake is loaded
        bool enabled;
        const char* message;    // part of the one message; "" none
    } cases[] = {
        {"not named", "", "1", false, false, "GPS will NOT be enabled"},
        {"switched off", "Gps.Missing", "0", false, false, ""},
        {"not creatable", "Gps.Missing", "1", false, false, "has not been installed"},
        {"loaded", "Gps.Missing", "1", true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        INIFILE_MODULE::SetINIFileString("Shell Extensions", "Gps", c.extension);
        INIFILE_MODULE::SetINIFileString("General", "GPS", c.gps);
        com::Ptr<host_testing::FakeExtension> gps;
        if (c.loaded) gps = host_testing::LoadFake("Gps");
        m::GPSEnabled = !c.enabled;
        const std::size_t shown = boxes().boxes().size();
        if (*c.message) boxes().expect(1, c.message);
        W().EnableGps();
        EXPECT_EQ(m::GPSEnabled, c.enabled);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().boxes().size(), shown + (*c.message ? 1u : 0u));
        if (gps) {
            EXPECT_NE(std::find(gps->calls.begin(), gps->calls.end(), "Activate INIT"), gps->calls.end());
            host_testing::UnloadAll({"Gps"});
        }
    }
}

TEST_F(WindowServices, TheChecksTellWhetherTheTablesHoldRows) {
    // A missing component database is the caller's error.
    std::filesystem::remove(frmComponents::DatabasePath());
    EXPECT_NE(vanilla_testing::raisedError([] { frmTrevast::componentsEntryExists(); }), 0);
    // No forms database open.
    const std::shared_ptr<dao::Database> forms = FORMMGR_MODULE::FormsDB;
    FORMMGR_MODULE::FormsDB.reset();
    EXPECT_EQ(vanilla_testing::raisedError([] { frmTrevast::attribEntryExists(); }), 91);
    FORMMGR_MODULE::FormsDB = forms;
}

TEST_F(WindowServices, SwapbitsTurnsThePairsRoundAndRefusesShortTexts) {
    const struct {
        const char* text;
        const char* swapped;
    } cases[] = {
        {"1A2B3C4D", "4D3C2B1A"},
        {"00000001", "01000000"},
        // Longer: the first pair is the text's last two, the rest past eight stays.
        {"1A2B3C4DEF", "EF3C2B1AEF"},
    };
    for (const auto& c : cases) EXPECT_EQ(frmTrevast::swapbits(c.text), c.swapped) << c.text;
    EXPECT_EQ(frmTrevast::swapbits(frmTrevast::swapbits("DEADBEEF")), "DEADBEEF");
    for (const char* shortText : {"", "1A2B3C4"})
        EXPECT_EQ(vanilla_testing::raisedError([&] { frmTrevast::swapbits(shortText); }), 5) << shortText;
}

}  // namespace

// The gazetteer build's table: each record's text, X and Y become a row under the fields
// the settings name; a text that is only a number is kept only with AddPureNumerics; a
// record whose coordinates are no numbers, or one with no table open, writes nothing.
TEST_F(WindowServices, GazetteerRecordsBecomeRowsOfTheBuildsTable) {
    namespace fs = std::filesystem;
    const std::string path = m::HomeDir + "gaz.mdb";
    {
        const std::shared_ptr<dao::Database> db = dao::Engine::instance().create(path, "");
        dao::TableDef table("Places");
        table.add_field("Name", dao::FieldType::Text, 255);
        table.add_field("East", dao::FieldType::Double);
        table.add_field("North", dao::FieldType::Double);
        db->tables().append(table);
        db->close();
    }
    bool ok = true;
    std::string fields = "Church\x01" "1\x01" "2";
    W().AddGazetteerRecord(fields, ok);
    EXPECT_FALSE(ok) << "no table open";

    INIFILE_MODULE::SetINIFileString("Gazetteer", "Database", m::HomeDir + "none.mdb");
    EXPECT_FALSE(W().OpenGazetteerTable());
    EXPECT_FALSE(W().GazetteerTableOpen());
    EXPECT_FALSE(W().GazetteerOpenError.empty());
    for (const auto& [key, value] : {std::pair{"Database", path}, {"Table", std::string("Places")},
                                     {"TextFieldName", std::string("Name")}, {"XFieldName", std::string("East")},
                                     {"YFieldName", std::string("North")}})
        INIFILE_MODULE::SetINIFileString("Gazetteer", key, value);
    ASSERT_TRUE(W().OpenGazetteerTable()) << W().GazetteerOpenError;

    const struct Case {
        const char* what;
        std::string fields;
        bool pureNumerics;
        bool ok;
    } cases[] = {
        {"a name, English coordinates", "Church\x01" "1234.5\x01" "678.25", false, true},
        {"a number skipped", "12\x01" "1\x01" "2", false, false},
        {"a number kept", "12\x01" "3\x01" "4", true, true},
        {"no coordinates", "Mill\x01" "abc\x01" "2", true, false},
        {"no Y", "Mill\x01" "3", true, false},
        {"thousands in the English way", "Wood\x01" "1,234.5\x01" "2", false, true},
        {"a further field passed over", "Farm\x01" "-5\x01" "6\x01" "extra", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m::AddPureNumerics = c.pureNumerics;
        std::string record = c.fields;
        W().AddGazetteerRecord(record, ok);
        EXPECT_EQ(ok, c.ok);
    }
    // The user's locale writes numbers with a decimal comma; the records' stay English.
    std::string record = "Bridge\x01" "1234.5\x01" "2.75";
    phrasebook_testing::onFreshThread(platform::vb::testing::commaLocale(), [&] { W().AddGazetteerRecord(record, ok); });
    EXPECT_TRUE(ok);
    m::AddPureNumerics = true;
    W().CloseGazetteerTable();
    EXPECT_FALSE(W().GazetteerTableOpen());
    EXPECT_EQ(docdb_testing::sqlite3_cli(path, "SELECT Name, East, North FROM Places ORDER BY rowid"),
              "Church|1234.5|678.25\n12|3.0|4.0\nWood|1234.5|2.0\nFarm|-5.0|6.0\nBridge|1234.5|2.75");
}
