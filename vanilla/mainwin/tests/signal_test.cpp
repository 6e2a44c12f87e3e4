// The words of the main window's Signal box on the real window, document and view: how the
// text is read (capitals, whole, the box emptied after), the data-mode switch, the read-only
// refresh, the menus that follow the selection and the taps, the marquee cursor and buttons,
// the selection colours, the nested word of a broadcast and the words that reach the import,
// the toolbar dispatcher, the views and the extensions; the gazetteer build the set-up dialog
// starts with its word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/window/window.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/ntf_testing.h"
#include "vanilla/startup/tests/toolbar_testing.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
namespace ui = platform::ui;
namespace dao = platform::dao;
using com::Late;
using com::Variant;
using Words = std::vector<std::string>;

class SignalWords : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        W().tvxView().Move(0, 0, 6000, 4500);
        ENGINECALL::Engine([&] {
            W().View().call("ZoomTo", {Variant(1250.0), Variant(50000.0), Variant(50000.0)});
        });
        m::SetActiveViewForm(&W());
        SCREEN_MODULE::LoadAppCursors();
    }
    void TearDown() override {
        if (library) m::ObctrlsLibrary = {};
        library.reset();
        frmTrevast::DragMode = 0;
        frmTrevast::InkMode = 0;
        m::aString.clear();
        m::aCmdFlag = 0;
        m::OpMode = 0;
        m::DocumentReadOnly = false;
        DBMGR_MODULE::DocDBReadOnly = false;
        m::CurrentDatasourceGroup.clear();
        m::StoredPositionX = m::StoredPositionY = 0;
        m::CrossHairMarkSerial = 0;
        m::RotationPointShown = false;
        SCHEDULER_MODULE::SJRemove(SCHEDULER_MODULE::SJIMPORTFILES);
        IMPORT_MODULE::ImportFileList.clear();
        IMPORT_MODULE::ImportTotal = 0;
        IMPORT_MODULE::LoadedArea = IMPORT_MODULE::NoArea;
        document = {};
        MainWindowTest::TearDown();
    }
    frmTrevast& W() { return *window_; }
    // The words the window's Signal box is given from now on, each kept before the window
    // takes it.
    Words& Hear(frmTrevast& window) {
        window.Signal().Change = [this, &window] {
            if (!window.Signal().Text().empty()) heard.push_back(window.Signal().Text());
            window.Signal_Change();
        };
        return heard;
    }
    // The recording toolbar library in place of the real one.
    toolbar_testing::RecordingLibrary& Record() {
        library = com::make_object<toolbar_testing::RecordingLibrary>();
        m::ObctrlsLibrary = com::Ptr<com::IDispatch>::retain_raw(library.get());
        return *library;
    }
    void Tap(int count) {
        for (int i = 0; i < count; ++i)
            document.call("TapAt", {Variant(50000.0 + i * 10), Variant(50000.0), Variant(0.0)});
    }
    // A line in the middle of the view, selected.
    void SelectALine() {
        const Variant made = document.call("NewFeature", {Variant(std::int32_t{0xA0000})});
        const Late line = ENGINECALL::ObjectOf(made);
        for (double d : {0.0, 20.0}) line.call("AppendPoint", {Variant(50000 + d), Variant(50000 + d), Variant(0.0)});
        document.call("AddFeature", {made});
        document.call("SelectFeature", {line.get("AreaID"), line.get("ID")});
        ASSERT_GT(vb::CLng(document.get("SelectionSize")), 0);
    }
    std::uintptr_t Cursor() {
        return static_cast<std::uintptr_t>(win::GetClassLong(static_cast<win::HWND>(W().tvxView().controlWindow()),
                                                             win::GCL_HCURSOR));
    }
    Late document;
    Words heard;
    com::Ptr<toolbar_testing::RecordingLibrary> library;
};

// Words are read in capitals and whole; the box is empty afterwards whatever it held.
TEST_F(SignalWords, TheTextIsReadInCapitalsWholeAndTheBoxIsEmptiedAfter) {
    const struct {
        const char* text;
        bool refreshes;  // the read-only refresh ran
    } cases[] = {
        {"READONLY", true},   {"readonly", true},  {"ReadOnly", true},   {" READONLY", false},
        {"READONLY ", false}, {"", false},         {"SKBSTATE", false},  {"NOSUCHWORD", false},
        {"READ ONLY", false}, {"READONLYX", false},
    };
    m::DocumentReadOnly = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        W().mnuFileReadonly().setChecked(false);
        W().mnuEdit().setEnabled(true);
        W().Signal().setText(c.text);
        EXPECT_EQ(W().mnuFileReadonly().Checked(), c.refreshes);
        EXPECT_EQ(W().mnuEdit().Enabled(), !c.refreshes);
        EXPECT_EQ(W().Signal().Text(), "");
    }
    // The same word twice in a row acts twice.
    W().mnuFileReadonly().setChecked(false);
    W().Signal().setText("READONLY");
    EXPECT_TRUE(W().mnuFileReadonly().Checked());
}

// The layer words keep working in any case.
TEST_F(SignalWords, TheLayerWordsAreTakenInAnyCase) {
    for (const char* word : {"refreshlayers", "NEWCURRENTLAYER", "RefreshLayers"}) {
        W().Signal().setText(word);
        EXPECT_EQ(W().LayerSignal, word);
        EXPECT_EQ(W().Signal().Text(), "");
    }
}

// The read-only refresh: the check mark and the Edit, Tools and Taps menus always; the File
// menu's four entries only outside the viewing mode.
TEST_F(SignalWords, TheReadOnlyRefreshFollowsTheModeAndBothFlags) {
    const struct {
        const char* what;
        std::int16_t mode;
        bool readOnly, databasesReadOnly;
        bool checked, menus, import, save;
    } cases[] = {
        {"capture, writable", 3, false, false, false, true, true, true},
        {"capture, read-only", 3, true, false, true, false, false, false},
        {"capture, databases read-only", 3, false, true, false, true, false, true},
        {"view, read-only: the File entries left", 0, true, true, true, false, true, true},
    };
    forms::Menu& folder = W().MenuEntry("mnuFileImportDirectory");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (forms::Menu* item : {&W().mnuFileImport(), &W().mnuFileSave(), &W().mnuFileUnload(), &folder})
            item->setEnabled(true);
        m::OpMode = c.mode;
        m::DocumentReadOnly = c.readOnly;
        DBMGR_MODULE::DocDBReadOnly = c.databasesReadOnly;
        W().Signal().setText("ReadOnly");
        EXPECT_EQ(W().mnuFileReadonly().Checked(), c.checked);
        for (forms::Menu* menu : {&W().mnuEdit(), &W().mnuTools(), &W().mnuTaps()})
            EXPECT_EQ(menu->Enabled(), c.menus) << menu->Name();
        EXPECT_EQ(W().mnuFileImport().Enabled(), c.import);
        EXPECT_EQ(W().mnuFileUnload().Enabled(), c.import);
        EXPECT_EQ(folder.Enabled(), c.import);
        EXPECT_EQ(W().mnuFileSave().Enabled(), c.save);
    }
}

// The Tools, Edit and Taps entries follow the selection and the taps.
TEST_F(SignalWords, TheMenuWordsFollowTheSelectionAndTheTaps) {
    toolbar_testing::RecordingLibrary& bars = Record();
    forms::Menu& area = W().MenuEntry("mnuToolsArea");
    forms::Menu& toolsItem = W().MenuEntry("mnuToolsClose");
    const Words editItems = {"mnuEditCut", "mnuEditDeselectall", "mnuEditDelObj", "mnuEditDuplicate"};
    const auto editEnabled = [&] {
        int n = 0;
        for (const std::string& name : editItems) n += W().MenuEntry(name).Enabled();
        return n;
    };

    // Three taps, nothing selected: "&Tools" greyed, yet the area calculator offered.
    Tap(3);
    W().Signal().setText("TOOLSMENU");
    EXPECT_FALSE(toolsItem.Enabled());
    EXPECT_TRUE(area.Enabled());
    W().Signal().setText("EditMenu");
    EXPECT_EQ(editEnabled(), 0);
    bars.calls.clear();
    W().Signal().setText("TAPSMENU");
    EXPECT_TRUE(W().MenuEntry("mnuTapsClear").Enabled());
    EXPECT_EQ(bars.calls, Words{"ObSetButtonEnable TAPSCLEARLAST True"});

    // Two taps: the polygon word takes the calculator away.
    m::ClearTaps();
    Tap(2);
    W().Signal().setText("TAPSPOLYGON");
    EXPECT_FALSE(area.Enabled());

    // No taps: the Taps entries and their button greyed.
    m::ClearTaps();
    bars.calls.clear();
    W().Signal().setText("tapsmenu");
    EXPECT_FALSE(W().MenuEntry("mnuTapsClear").Enabled());
    EXPECT_EQ(bars.calls, Words{"ObSetButtonEnable TAPSCLEARLAST False"});

    // A selection: everything of the selection enabled.
    SelectALine();
    W().Signal().setText("TOOLSMENU");
    EXPECT_TRUE(toolsItem.Enabled());
    EXPECT_TRUE(area.Enabled());
    W().Signal().setText("EDITMENU");
    EXPECT_EQ(editEnabled(), 4);
}

// Each marquee word takes the cursor, pen mode and toggle buttons from the armed mode, not
// from the word.
TEST_F(SignalWords, TheMarqueeWordsFollowTheArmedMode) {
    toolbar_testing::RecordingLibrary& bars = Record();
    const auto& cursors = SCREEN_MODULE::MapCursors;
    ASSERT_NE(cursors[0], 0u) << "the engine's cursors are loaded";
    const struct {
        const char* word;
        std::int16_t ink, drag;
        std::size_t cursor;  // index in MapCursors (4 the arrow)
        std::int32_t penMode;
        Words pressed;  // the toggles pressed
    } cases[] = {
        {"ANNOTATE", 1, 0, 3, 1, {"Annotate"}},
        // The ink mode chooses the cursor first; each toggle follows its own mode.
        {"LassoSelect", 2, 7, 2, 1, {"LassoSelect", "MarqueeSelect"}},
        {"MARQUEESELECT", 0, 7, 0, 0, {"MarqueeSelect"}},
        {"COPYVIEW", 0, 15, 0, 0, {"CopyView"}},
        {"ALLUSEMARQUEE", 0, 17, 0, 2, {}},
        {"MARQUEEZOOM", 0, 12, 1, 0, {"MarqueeZoom"}},
        {"NOCAPTURE", 0, 0, 4, 0, {}},
        {"ANNOTATE", 0, 0, 4, 0, {}},   // the word alone arms nothing
        {"nocapture", 0, 6, 4, 0, {}},  // a marquee being drawn is no armed one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " ink " + std::to_string(c.ink) + " drag " + std::to_string(c.drag));
        frmTrevast::InkMode = c.ink;
        frmTrevast::DragMode = c.drag;
        W().View().put("PenMode", Variant(std::int32_t{5}));
        bars.calls.clear();
        W().Signal().setText(c.word);
        EXPECT_EQ(Cursor(), static_cast<std::uintptr_t>(cursors[c.cursor]));
        EXPECT_EQ(vb::CLng(W().View().get("PenMode")), c.penMode);
        Words expected;
        for (const char* function : {"Annotate", "LassoSelect", "MarqueeSelect", "MarqueeZoom", "CopyView"})
            expected.push_back(std::string("ObSetFunctionState form ") + function +
                               (std::count(c.pressed.begin(), c.pressed.end(), function) ? " True" : " False"));
        EXPECT_EQ(bars.calls, expected);
    }
}

// A word whose action broadcasts has the broadcast's word handled at once, inside it; the
// outer word still empties the box.
TEST_F(SignalWords, ANestedWordIsHandledInsideTheOuterOne) {
    toolbar_testing::RecordingLibrary& bars = Record();
    Words& words = Hear(W());
    frmTrevast::DragMode = 12;
    W().View().put("PenMode", Variant(std::int32_t{2}));
    W().Signal().setText("EndCapture");
    EXPECT_EQ(words, (Words{"EndCapture", "NOCAPTURE"}));
    EXPECT_EQ(frmTrevast::DragMode, 0);
    // The nested marquee word released the buttons and put the arrow back.
    EXPECT_EQ(Cursor(), static_cast<std::uintptr_t>(SCREEN_MODULE::MapCursors[4]));
    EXPECT_EQ(vb::CLng(W().View().get("PenMode")), 0);
    EXPECT_EQ(std::count(bars.calls.begin(), bars.calls.end(), "ObSetFunctionState form MarqueeZoom False"), 1);
    EXPECT_EQ(W().Signal().Text(), "");

    // A broadcast reaches the window like any loaded form.
    words.clear();
    m::Broadcast("ShowRotation");
    EXPECT_EQ(words, Words{"ShowRotation"});
    EXPECT_EQ(W().Signal().Text(), "");
}

// DATAMODE: the view's centre becomes the start position, the cross-hair goes there, the
// text after the first colon (in capitals) becomes the data mode and its decision scale is
// applied.
TEST_F(SignalWords, TheDataModeSwitchTakesTheTextAfterTheFirstColon) {
    std::ofstream(m::MainIniPath, std::ios::app) << "\r\n[Tesmar Decision]\r\nMAP=2500\r\n250=4000\r\nA:B=3000\r\n";
    const struct {
        const char* text;
        const char* mode;
        double scale;
    } cases[] = {
        {"datamode:map", "MAP", 2500},
        {"DATAMODE", "", 10000},  // no colon: the empty mode, the default scale
        {"DATAMODEXYZ:250", "250", 4000},  // only the first eight characters tell
        {"DataMode:a:b", "A:B", 3000},  // the cut is at the first colon only
        {"DATAMODE:LV", "LV", 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Late view = W().View();
        view.call("ZoomTo", {Variant(1250.0), Variant(51000.0), Variant(49000.0)});
        const double x = vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2;
        const double y = vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2;
        m::StoredPositionX = m::StoredPositionY = 0;
        W().Signal().setText(c.text);
        EXPECT_EQ(m::CurrentDatasourceGroup, c.mode);
        EXPECT_DOUBLE_EQ(m::StoredPositionX, x);
        EXPECT_DOUBLE_EQ(m::StoredPositionY, y);
        EXPECT_NEAR(vb::CDbl(view.get("Zoom")), c.scale, 0.5);
        ASSERT_NE(m::CrossHairMarkSerial, 0);
        EXPECT_TRUE(vb::CBool(document.call("MarkExists", {Variant(m::CrossHairMarkSerial)})));
        EXPECT_FALSE(m::ActiveMapView) << "the view is let go";
        EXPECT_EQ(W().Signal().Text(), "");
    }
}

// The last loaded area's sheet fills the view; without such an area nothing moves.
TEST_F(SignalWords, ZoomToLastLoadedShowsTheAreasSheet) {
    const Late made(document.call("NewAreaIn", {Variant::from_utf8("Survey"), Variant(std::int32_t{0}),
                                                Variant(std::int32_t{65535})}));
    ASSERT_TRUE(made);
    made.put("SheetLeft", Variant(20000.0));
    made.put("SheetBottom", Variant(30000.0));
    made.put("SheetWidth", Variant(4000.0));
    made.put("SheetHeight", Variant(3000.0));
    const Late view = W().View();
    IMPORT_MODULE::LoadedArea = IMPORT_MODULE::NoArea;
    const double zoom = vb::CDbl(view.get("Zoom"));
    W().Signal().setText("ZOOMTOLASTLOADED");
    EXPECT_DOUBLE_EQ(vb::CDbl(view.get("Zoom")), zoom) << "no area loaded last";

    IMPORT_MODULE::LoadedArea = vb::CLng(made.get("AreaID"));
    W().Signal().setText("ZoomToLastLoaded");
    const double left = vb::CDbl(view.get("Left")), bottom = vb::CDbl(view.get("Bottom"));
    const double width = vb::CDbl(view.get("Width")), height = vb::CDbl(view.get("Height"));
    // The sheet fills the view in its binding dimension (the scale a whole number).
    EXPECT_NEAR(std::min(width / 4000.0, height / 3000.0), 1.0, 0.01);
    // Centred to within a few pixels of the view.
    EXPECT_NEAR(left + width / 2, 22000.0, 10);
    EXPECT_NEAR(bottom + height / 2, 31500.0, 10);
}

// UPDATESEL puts the configured colours on the Default selection's three property sets.
TEST_F(SignalWords, UpdateSelColoursTheSelectionsPropertySets) {
    CONFIG_MODULE::SetConfigProperty("ColourFocus", Variant(std::int32_t{0x00FF00}));
    CONFIG_MODULE::SetConfigProperty("ColourSelected", Variant(std::int32_t{0x0000FF}));
    // Before the view settings registered the sets there is nothing to colour, and no error.
    W().Signal().setText("UpdateSel");
    for (const std::int32_t set : {100, 3, 102}) document.call("RegisterPropertySet", {Variant(set)});
    document.call("CommitPropertySets");
    W().Signal().setText("UpdateSel");
    const Late selection(document.call("GetSelection", {Variant::from_utf8("Default")}));
    for (const std::int32_t set : {100, 3, 102}) {
        SCOPED_TRACE(set);
        EXPECT_EQ(vb::CLng(Late(selection.call("GetFocusProperty", {Variant(set)})).get("Color")), 0x00FF00);
        EXPECT_EQ(vb::CLng(Late(selection.call("GetProperty", {Variant(set)})).get("Color")), 0x0000FF);
    }
}

// EXECUTECOMMAND runs the command named before the "|" and leaves only that name.
TEST_F(SignalWords, ExecuteCommandRunsTheTagBeforeTheBar) {
    W().Show(forms::ShowMode::Modeless);  // the dispatcher gives the map the focus
    Words ran;
    W().MenuEntry("mnuViewZoomIn2").Click = [&] { ran.push_back("zoom in"); };
    m::aString = "ZOOMIN|more|text";
    m::aCmdFlag = 0;
    W().Signal().setText("ExecuteCommand");
    EXPECT_EQ(ran, Words{"zoom in"});
    EXPECT_EQ(m::aString, "ZOOMIN");
}

// The few words with one plain action each.
TEST_F(SignalWords, TheSimpleWordsRunTheirActions) {
    // The rotation point's check mark.
    for (const bool shown : {true, false}) {
        m::RotationPointShown = shown;
        W().Signal().setText("SHOWROTATION");
        EXPECT_EQ(W().mnuViewShowRP().Checked(), shown);
    }
    // A closed extension window unloads its extension.
    for (const char* name : {"TotalStation", "Laser", "Photo"}) {
        SCOPED_TRACE(name);
        host_testing::LoadFake(name);
        ASSERT_TRUE(ShellExtensionManager().GetInstance(name));
        const std::string word = vb::UCase(std::string(name) == "TotalStation" ? "Station" : name) + "CLOSED";
        W().Signal().setText(word);
        EXPECT_FALSE(ShellExtensionManager().GetInstance(name));
    }
}

// The taps' distance read-out is the main window's, also when a floating view hears UNITS.
TEST_F(SignalWords, UnitsShowsTheDistanceOnTheMainWindow) {
    Late view = W().View();
    m::OpenFloatingView(view, 50000, 50000, 200, 200);
    auto* floating = dynamic_cast<frmTrevast*>(m::ActiveViewForm);
    ASSERT_TRUE(floating && floating != &W());
    auto& panel = dynamic_cast<forms::Label&>(W().Controls("TapsDistance"));
    panel.setCaption("stale");
    floating->Signal().setText("units");
    EXPECT_EQ(panel.Caption().rfind("Dist: ", 0), 0u) << panel.Caption();
    floating->Unload();
}

// FILEOPEN: an import that reports false leaves the window open; one that reports true closes
// the window that heard the word, a floating view alone.
TEST_F(SignalWords, FileOpenClosesOnlyTheWindowWhoseImportSucceeded) {
    m::SetFreeSpaceSource([] { return 1e12; });
    boxes().expectFileDialog([](const ui::FileDialogRequest&) { return ui::FileDialogAnswer::cancel(); });
    W().Signal().setText("FILEOPEN");
    EXPECT_TRUE(W().loaded()) << "cancelled";
    EXPECT_EQ(W().Signal().Text(), "");

    const std::string file = m::HomeDir + "Roads.ntf";
    std::ofstream(file) << "x";
    Late view = W().View();
    m::OpenFloatingView(view, 50000, 50000, 200, 200);
    auto* floating = dynamic_cast<frmTrevast*>(m::ActiveViewForm);
    ASSERT_TRUE(floating && floating != &W());
    boxes().expectFileDialog([file](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, file); });
    floating->Signal().setText("FileOpen");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(floating->loaded()) << "the view that heard it closed";
    EXPECT_TRUE(W().loaded()) << "the main window stays";
}

}  // namespace

// ---- the gazetteer build ----

class GazetteerBuild : public SignalWords {
protected:
    void SetUp() override {
        SignalWords::SetUp();
        folder = m::HomeDir + "gazfiles";
        std::filesystem::create_directories(folder);
        for (const char* name : {"a.ntf", "b.ntf"})
            std::ofstream(folder + "/" + name, std::ios::binary) << ntf_testing::NtfText("SHEET", 0, 0, 0);
        std::ofstream(folder + "/bad.ntf") << "x";
        std::ofstream(folder + "/notes.txt") << "x";
        database = m::HomeDir + "gaz.mdb";
    }
    void TearDown() override {
        m::GazBuildPath.clear();
        m::GazBuildFiles.clear();
        m::GazBuildFileCount = 0;
        m::AddPureNumerics = true;
        m::IDFlags = 0;
        SignalWords::TearDown();
    }
    // The gazetteer database with its table Places (Name, East, North), keyed when asked.
    void MakeDatabase(bool keyed) {
        const std::shared_ptr<dao::Database> db = dao::Engine::instance().create(database, "");
        dao::TableDef table("Places");
        table.add_field("Name", dao::FieldType::Text, 255);
        table.add_field("East", dao::FieldType::Double);
        table.add_field("North", dao::FieldType::Double);
        if (keyed) table.add_index(dao::IndexDef::make("PrimaryKey", "Name", true, true));
        db->tables().append(table);
        db->close();
    }
    void Configure() {
        for (const auto& [key, value] : {std::pair{"Database", database}, {"Table", std::string("Places")},
                                         {"TextFieldName", std::string("Name")}, {"XFieldName", std::string("East")},
                                         {"YFieldName", std::string("North")}})
            INIFILE_MODULE::SetINIFileString("Gazetteer", key, value);
    }
    // The build as the set-up dialog starts it, its one message expected.
    void Build(const std::string& files, double count, const std::string& message) {
        m::GazBuildPath = folder;
        m::GazBuildFiles = files;
        m::GazBuildFileCount = count;
        const std::size_t shown = boxes().boxes().size();
        answerNextMessage(1, message);
        W().Signal().setText("BUILD_GAZETTEER");
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().boxes().size(), shown + 1) << "one message";
        EXPECT_FALSE(W().GazetteerTableOpen());
        EXPECT_EQ(W().Signal().Text(), "");
    }
    std::string folder, database;
};

// Each shape of the file list reads its files and counts those that cannot be read.
TEST_F(GazetteerBuild, EachShapeReadsItsFilesAndCountsThem) {
    MakeDatabase(false);
    Configure();
    const struct {
        const char* what;
        std::string files;
        double count;
        const char* message;
    } cases[] = {
        {"the folder, then two names", folder + " \"a.ntf\" \"b.ntf\"", 2,
         "Gazetteer build is finished. 2 out of 2 files were read during the build."},
        {"two names without the folder", "\"a.ntf\" \"b.ntf\"", 2,
         "Gazetteer build is finished. 2 out of 2 files were read during the build."},
        {"a pattern", "*.*", 5,
         "4 out of 5 files were read during the build. 1 out of 5 files could not be read."},
        {"a pattern that matches nothing", "*.dxf", 4, "0 out of 4 files were read during the build."},
        {"one file", folder + "/b.ntf", 1, "1 out of 1 files were read during the build."},
        {"one file that is no NTF", folder + "/notes.txt", 1.4, "1 out of 1 files could not be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.files, c.count, c.message);
    }
    EXPECT_NE(m::IDFlags & 1048576, 0) << "the next import adds its texts";
}

// Missing settings, a database that will not open and a keyed table stop the build with their
// own message and nothing else.
TEST_F(GazetteerBuild, ABuildThatCannotRunSaysWhy) {
    Build("*.ntf", 3, "OrbelGIS is unable to perform a Gazetteer Build.");
    Configure();
    Build("*.ntf", 3, "OrbelGIS is unable to add Gazetteer data to database '" + database + "'.  The following error");
    MakeDatabase(true);
    Build("*.ntf", 3, "as it contains at least one unique index.");
}

// The map control's GAZETTEER records become rows while the table is open; the first one not
// added stops the rest until the next build.
TEST_F(GazetteerBuild, TheRecordsBecomeRowsUntilOneIsRefused) {
    MakeDatabase(false);
    Configure();
    ASSERT_TRUE(W().OpenGazetteerTable()) << W().GazetteerOpenError;
    m::AddPureNumerics = false;
    for (const char* fields : {"Church\x01" "10\x01" "20\x01", "12\x01" "1\x01" "2\x01", "Mill\x01" "3\x01" "4\x01"}) {
        std::vector<Variant> args = {Variant::from_utf8("Gazetteer"), Variant::from_utf8(fields),
                                     Variant(std::int32_t{0x7FFFFFFF})};
        W().tvxView_ObjectEvent("AttrRecord", args);
    }
    EXPECT_TRUE(W().GazetteerStop);
    W().CloseGazetteerTable();
    EXPECT_EQ(docdb_testing::sqlite3_cli(database, "SELECT Name, East, North FROM Places"), "Church|10.0|20.0");
    // The next build starts afresh.
    Build("*.dxf", 1, "0 out of 1 files were read");
    EXPECT_FALSE(W().GazetteerStop);
}

// The transaction is committed and begun again after every 50th file, not before.
TEST_F(GazetteerBuild, EveryFiftiethFileRenewsTheTransaction) {
    MakeDatabase(false);
    Configure();
    INIFILE_MODULE::SetINIFileString("Debug", "DebugLevel", "2");
    for (const int files : {49, 50}) {
        SCOPED_TRACE(files);
        folder = m::HomeDir + "many" + std::to_string(files);
        std::filesystem::create_directories(folder);
        for (int i = 0; i < files; ++i) std::ofstream(folder + "/" + std::to_string(i) + ".txt") << "x";
        std::filesystem::remove(m::HomeDir + "TRANS.TXT");
        const std::string n = std::to_string(files);
        Build("*.txt", files, n + " out of " + n + " files were read during the build. " + n + " out of " + n +
                                  " files could not be read.");
        std::ifstream trace(m::HomeDir + "TRANS.TXT", std::ios::binary);
        Words lines;
        for (std::string line; std::getline(trace, line);)
            if (line.find("BuildGazetteer") != std::string::npos) lines.push_back(line.substr(0, line.find(' ')));
        const Words once = {"\"BeginTrans", "\"CommitTrans"};
        const Words twice = {"\"BeginTrans", "\"CommitTrans", "\"BeginTrans", "\"CommitTrans"};
        EXPECT_EQ(lines, files == 50 ? twice : once);
    }
}

// A word whose action raises still leaves the box empty: the error goes on to the uncaught
// handler, and the same word written again acts again.
TEST_F(GazetteerBuild, AWordWhoseActionRaisesStillEmptiesTheBox) {
    std::vector<std::int32_t> uncaught;
    const auto previous = forms::setUncaughtErrorHandler([&](const vb::VbError& e) { uncaught.push_back(e.number()); });
    m::GazBuildFileCount = 1e6;  // beyond a 16-bit count
    W().Signal().setText("BUILD_GAZETTEER");
    EXPECT_EQ(uncaught, std::vector<std::int32_t>{6});
    EXPECT_EQ(W().Signal().Text(), "");
    forms::setUncaughtErrorHandler(previous);
    Build("*.ntf", 2, "OrbelGIS is unable to perform a Gazetteer Build.");
}
