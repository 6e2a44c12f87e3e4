#include "vanilla/mainwin/frmTrevast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/frmStartupOptions.h"
#include "vanilla/startup/tests/calcarea_testing.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

using DocDbTestWithoutEngine = docdb_testing::DocDbTest;

class MainWindow : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        makeUnitsLibraryOnce();
        com::CoInitialize(nullptr);
        ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
    }
    void TearDown() override {
        feature = com::Late();
        host_testing::UnloadAll({"DocSink"});
        if (form_) {
            if (form_->loaded()) form_->Unload();
            form_.reset();
        }
        DocDbTest::TearDown();
        com::CoUninitialize();
    }
    frmTrevast& Window() {
        if (!form_) form_ = std::make_unique<frmTrevast>(forms::ThisModule());
        return *form_;
    }
    // The databases open, the window loaded and its document made, as a new document opens.
    void OpenDocument() {
        OpenNewDocumentTables();
        Window().Load();
        docdb_testing::CreateMapDocument(Document());
    }
    // The window unloaded and let go with its map control, so that the engine's document of
    // this start goes before the next start's files are made.
    void ReleaseWindow() {
        if (form_) mainwin_testing::UnloadWindow(*form_);
        form_.reset();
        TREVAST_MODULE::ActiveMapView = com::Late();
    }
    com::Late Document() const { return com::Late(TREVAST_MODULE::MapDocument); }
    bool EngineHasArea(std::int32_t id) const { return bool(com::Late(Document().get("Area", {Variant(id)}))); }
    // A new area of the default data source as a script makes it; its id, or nothing when
    // the engine did not make it.
    std::optional<std::int32_t> NewArea(const std::string& name) {
        const com::Late area(Document().call(
            "NewAreaIn", {Variant::from_utf8(name), Variant(std::int32_t{0}), Variant(std::int32_t{65535})}));
        if (!area) return std::nullopt;
        return vb::CLng(area.get("AreaID"));
    }
    bool HasAreasRow(std::int32_t id) {
        const std::array<Variant, 1> key{Variant(id)};
        return !DBMGR_MODULE::TrevastDB
                    ->open_recordset("SELECT AreaID FROM Areas WHERE AreaID = ?", dao::Database::Kind::Dynaset, 0, key)
                    ->eof();
    }
    bool HasTable(std::int32_t id) {
        return DBMGR_MODULE::TrevastDB->tables().contains(AREAS_MODULE::AreaTableName(id));
    }
    // The StateFlags of the feature's row in area 1's table; nothing without a row.
    std::optional<std::int32_t> RowFlags(std::int32_t id) {
        const std::array<Variant, 1> key{Variant(id)};
        const auto rows = DBMGR_MODULE::TrevastDB->open_recordset(
            "SELECT StateFlags FROM Area0x00000001 WHERE FeatureID = ?", dao::Database::Kind::Snapshot, 0, key);
        if (rows->eof()) return std::nullopt;
        return vb::CLng((*rows)["StateFlags"].value());
    }
    com::Late UndoManager() const { return com::Late(Document().get("Undo")); }
    // A symbol made as the user makes one, through the window's relays; its id.
    std::int32_t NewSymbol(std::int32_t area = 0) {
        feature = host_testing::NewSymbol(Document(), area);
        EXPECT_TRUE(feature);
        return feature ? vb::CLng(feature.get("ID")) : 0;
    }
    com::Late feature;

private:
    std::unique_ptr<frmTrevast> form_;
};

TEST_F(MainWindow, LoadingMakesTheMapControlsDocumentTheOpenDocument) {
    frmTrevast& window = Window();
    window.Load();
    ASSERT_NE(window.tvxView().object(), nullptr);
    ASSERT_TRUE(TREVAST_MODULE::MapDocument);
    EXPECT_EQ(TREVAST_MODULE::CurrentMainForm, &window);
    const com::Late view(window.tvxView().get("View"));
    const com::Late document(view.get("Document"));
    EXPECT_EQ(vb::CLng(document.get("ID")), vb::CLng(Document().get("ID")));
    window.Unload();
    EXPECT_FALSE(TREVAST_MODULE::MapDocument);
    EXPECT_EQ(TREVAST_MODULE::CurrentMainForm, nullptr);
}

// Without the engine registered the window has no map control and so no document; it
// loads all the same.
TEST_F(DocDbTestWithoutEngine, TheMainWindowLoadsWithoutAMapControl) {
    frmTrevast window(forms::ThisModule());
    window.Load();
    EXPECT_EQ(window.tvxView().object(), nullptr);
    EXPECT_FALSE(TREVAST_MODULE::MapDocument);
    EXPECT_EQ(TREVAST_MODULE::CurrentMainForm, &window);
    window.Unload();
    EXPECT_EQ(TREVAST_MODULE::CurrentMainForm, nullptr);
}

// The main window's document opening: [General] DocumentName read as a document through the
// main INI file, its databases opened; areas the engine makes reach the window's relay
// because the engine read [Compatibility] PreDatasetVB=0 from that file.
class MainWindowOpening : public MainWindow {
protected:
    // The windows these tests load open their document, as the start's load does.
    void SetUp() override {
        MainWindow::SetUp();
        frmTrevast::OpensAtLoad = true;
    }
    void TearDown() override {
        frmTrevast::OpensAtLoad = false;
        frmTrevast::FixedDocument = false;
        MainWindow::TearDown();
    }
    // A working copy of the tree's sample map, and ORBELGIS.INI naming its document (or
    // `name`); the document's path.
    std::string MakeDocument(const std::string& name = {}) { return mainwin_testing::MakeSampleDocument(copies_++, name); }
    int copies_ = 0;
};

TEST_F(MainWindowOpening, TheMainWindowOpensTheDocumentTheSettingsName) {
    const std::string path = MakeDocument();
    Window().Show(forms::ShowMode::Modeless);
    ASSERT_TRUE(TREVAST_MODULE::MapDocument);
    EXPECT_EQ(vb::CStr(Document().get("FileName")), path);
    EXPECT_EQ(TREVAST_MODULE::DocumentFilePath, path);
    EXPECT_FALSE(TREVAST_MODULE::DocumentRestoring);
    ASSERT_TRUE(DBMGR_MODULE::TrevastDB);
    EXPECT_EQ(DBMGR_MODULE::TrevastPath, TREVAST_MODULE::StatePath + "TREVAST.MDB");
    // The view shows the whole document, its edges inside the window's.
    const com::Late view = Window().View();
    const double left = vb::CDbl(view.get("Left")), bottom = vb::CDbl(view.get("Bottom"));
    const double right = left + vb::CDbl(view.get("Width")), top = bottom + vb::CDbl(view.get("Height"));
    const double docLeft = vb::CDbl(Document().get("Left")), docBottom = vb::CDbl(Document().get("Bottom"));
    const double docWidth = vb::CDbl(Document().get("Width")), docHeight = vb::CDbl(Document().get("Height"));
    ASSERT_GT(docWidth, 0);
    EXPECT_LT(left, docLeft);
    EXPECT_LT(bottom, docBottom);
    EXPECT_GT(right, docLeft + docWidth);
    EXPECT_GT(top, docBottom + docHeight);
    EXPECT_LT(std::min(right - left, top - bottom), 1.5 * std::max(docWidth, docHeight))
        << "no farther out than the extent asks";
    const std::optional<std::int32_t> id = NewArea("North");
    ASSERT_TRUE(id);
    EXPECT_TRUE(Window().AreaReportOK) << "the engine reports new areas to the program";
    EXPECT_TRUE(HasAreasRow(*id));
}

// What the user sees once the program has started on the sample: the whole map in the
// window, completely painted, with its menus and the layer box.
TEST_F(MainWindowOpening, TheSampleAsShownAtStartLooksAsTheGolden) {
    MakeDocument();
    Window().Show(forms::ShowMode::Modeless);
    ASSERT_TRUE(TREVAST_MODULE::MapDocument);
    Window().WaitForPaint();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(Window().widget()),
                                                 "mainwin_sample"));
}

// The customer start values of [Tesmar Startup]: the view centred on X, Y at the scale Level
// (held within the zoom limits, so a Level of 0 shows the nearest scale allowed); without
// the section the document starts whole, the start position 0, 0 and no group taken.
TEST_F(MainWindowOpening, TheStartValuesPlaceTheViewAndTheirDefaultsApply) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        bool whole;
        double x, y, scale;
    } cases[] = {
        {"all given", {{"Layer", "Map"}, {"X", "1000"}, {"Y", "2000"}, {"Level", "2500"}}, false, 1000, 2000, 2500},
        {"a scale below the least", {{"Layer", "Map"}, {"X", "10"}, {"Y", "20"}, {"Level", "10"}}, false, 10, 20, 50},
        {"a scale above the most", {{"Layer", "Map"}, {"Level", "9000000"}}, false, 0, 0, 5000000},
        {"the layer alone", {{"Layer", "Roads"}}, false, 0, 0, 50},
        {"no section", {}, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument();
        for (const auto& [key, value] : c.keys) INIFILE_MODULE::SetINIFileString("Tesmar Startup", key, value);
        Window().Show(forms::ShowMode::Modeless);
        ASSERT_TRUE(TREVAST_MODULE::MapDocument);
        const com::Late view = Window().View();
        const double left = vb::CDbl(view.get("Left")), bottom = vb::CDbl(view.get("Bottom"));
        const double right = left + vb::CDbl(view.get("Width")), top = bottom + vb::CDbl(view.get("Height"));
        if (c.whole) {
            // The whole document in the window.
            EXPECT_LE(left, vb::CDbl(Document().get("Left")));
            EXPECT_GE(right, vb::CDbl(Document().get("Left")) + vb::CDbl(Document().get("Width")));
            EXPECT_TRUE(TREVAST_MODULE::CurrentDatasourceGroup.empty());
        } else {
            // The start position in the view, at the start scale.
            EXPECT_LT(left, c.x);
            EXPECT_GT(right, c.x);
            EXPECT_LT(bottom, c.y);
            EXPECT_GT(top, c.y);
            EXPECT_NEAR(vb::CDbl(view.get("Zoom")), c.scale, c.scale * 1e-6);
            EXPECT_EQ(TREVAST_MODULE::CurrentDatasourceGroup, c.keys.front().second);
        }
        EXPECT_EQ(TREVAST_MODULE::StoredPositionX, c.x);
        EXPECT_EQ(TREVAST_MODULE::StoredPositionY, c.y);
        ReleaseWindow();
        DBMGR_MODULE::CloseDocumentTables();
        TREVAST_MODULE::CurrentDatasourceGroup.clear();
        TREVAST_MODULE::StoredPositionX = TREVAST_MODULE::StoredPositionY = 0;
        TREVAST_MODULE::ActiveViewForm = nullptr;
    }
}

// The start-up options around the opening: asked when [General] QueryRestoreState is "1" or
// after an unclean exit, their answers acted on, the state folder cleared of the program's
// files and given the standard databases, TRANS.TXT gone and the document's mode written.
class MainWindowOptions : public MainWindowOpening {
protected:
    void TearDown() override {
        TREVAST_MODULE::OpMode = 0;
        TREVAST_MODULE::CleanLastExit = true;
        TREVAST_MODULE::OpenDocumentReadOnly = false;
        MainWindowOpening::TearDown();
    }
    // The options dialog, whenever it is shown, is answered by `answer`; the shows counted.
    void AnswerOptions(std::function<void(frmStartupOptions&)> answer) {
        answerModal<frmStartupOptions>([this, answer](frmStartupOptions& options) {
            ++shown;
            answer(options);
        });
    }
    int shown = 0;
};

TEST_F(MainWindowOptions, TheOptionsAreAskedByTheSettingOrAfterAnUncleanExit) {
    namespace m = TREVAST_MODULE;
    const struct {
        const char* query;
        bool clean;
        bool asked;
    } cases[] = {{"1", true, true}, {"0", true, false}, {"0", false, true}, {"", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("QueryRestoreState=") + c.query + (c.clean ? "" : ", safe mode"));
        const std::string path = MakeDocument();
        INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", c.query);
        m::CleanLastExit = c.clean;
        shown = 0;
        std::string caption;
        AnswerOptions([&](frmStartupOptions& options) {
            caption = options.optReopenDocument().Caption();
            EXPECT_TRUE(options.optReopenDocument().Value());
            EXPECT_EQ(options.optReopenDocument().Tag(), path);
            EXPECT_FALSE(options.optRestorePrevious().Visible()) << "no state of the document is there";
            EXPECT_FALSE(options.optRestoreAutosave().Visible());
            options.cmdOK().setValue(true);
        });
        Window().Show(forms::ShowMode::Modeless);
        EXPECT_EQ(shown, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(caption, "Reopen sample.doc");
        }
        EXPECT_EQ(vb::CStr(Document().get("FileName")), path) << "the preselected reopening";
        EXPECT_FALSE(m::OpenDocumentReadOnly);
        ReleaseWindow();
        // The next opening copies the standard databases over these.
        DBMGR_MODULE::CloseDocumentTables();
    }
}

TEST_F(MainWindowOptions, TheReadOnlyChoiceIsTheUsersReasonAndOtherwiseTheDocumentsState) {
    namespace m = TREVAST_MODULE;
    // The user's choice is stored with the configuration and carried into the next start:
    // the writable start comes first. Only the capture mode opens documents for changes.
    m::OpMode = 3;
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "opened read-only" : "opened for changes");
        MakeDocument();
        INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "1");
        AnswerOptions([&](frmStartupOptions& options) {
            options.cmdOK().setTag(chosen ? "True" : "False");
            options.cmdOK().setValue(true);
        });
        Window().Show(forms::ShowMode::Modeless);
        EXPECT_EQ(m::ReadOnlyReasons(), chosen ? m::ReadOnlyReasonConfig : 0);
        EXPECT_EQ(Window().mnuFileReadonly().Checked(), chosen);
        EXPECT_TRUE(Window().mnuFileReadonly().Enabled());
        if (m::ReadOnlyReasons() != 0) m::SetReadOnlyFlag(m::ReadOnlyReasons(), 0);
        ReleaseWindow();
        DBMGR_MODULE::CloseDocumentTables();
    }
}

TEST_F(MainWindowOptions, ExitEndsTheStartWithoutOpening) {
    namespace m = TREVAST_MODULE;
    const std::string path = MakeDocument();
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "1");
    AnswerOptions([](frmStartupOptions& options) { options.cmdExit().setValue(true); });
    EXPECT_THROW(Window().Show(forms::ShowMode::Modeless), vanilla_testing::ProgramEnded);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(m::ClosingDown);
    EXPECT_NE(m::DocumentFilePath, path);
    EXPECT_FALSE(DBMGR_MODULE::TrevastDB);
    EXPECT_TRUE(std::filesystem::exists(m::StatePath + "TREVAST.MDB")) << "the state folder is left alone";
    m::ClosingDown = false;
}

// A document that is not the fixed one: its reopening clears the state folder of the
// program's files and starts from the standard databases; the cleared VERSION.INF makes the
// version unknown, which is asked about.
TEST_F(MainWindowOptions, TheOpeningClearsTheStateFolderOfTheProgramsFilesOnly) {
    namespace m = TREVAST_MODULE;
    const std::string path = MakeDocument();
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "0");
    INIFILE_MODULE::SetINIFileString("General", "DocumentName", "");
    INIFILE_MODULE::SetINIFileString("MRU", "File0", path);
    for (const char* name : {"DOCPROP.INI", "ATTRIBS.MDB", "DBINUSE.XXX", "notes.txt", "mine.qdf"})
        std::ofstream(m::StatePath + name) << "[General]\r\nOld=1\r\n";
    std::ofstream(m::StatePath + "TRANS.TXT") << "\"trace\"\r\n";
    boxes().expect(6, "by a different version of OrbelGIS (<unknown>)");
    Window().Show(forms::ShowMode::Modeless);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(frmTrevast::FixedDocument);
    ASSERT_FALSE(vb::CStr(Document().get("FileName")).empty());
    for (const char* gone : {"ATTRIBS.MDB", "DBINUSE.XXX"})
        EXPECT_FALSE(std::filesystem::exists(m::StatePath + gone)) << gone;
    for (const char* kept : {"notes.txt", "mine.qdf", "TREVAST.MDB", "CONFIG.MDB"})
        EXPECT_TRUE(std::filesystem::exists(m::StatePath + kept)) << kept;
    EXPECT_FALSE(std::filesystem::exists(m::StatePath + "TRANS.TXT"));
    // DOCPROP.INI is the document's afresh, with its mode.
    EXPECT_EQ(vanilla_testing::configparserCheck(m::StatePath + "DOCPROP.INI",
                                                 "assert ini.sections() == ['General'], ini.sections()\n"
                                                 "assert dict(ini['General']) == {'DocumentMode': '0'}"),
              "");
}

TEST_F(MainWindowOptions, BrowseOpensTheChosenDocumentInItsOwnFolder) {
    namespace m = TREVAST_MODULE;
    namespace fs = std::filesystem;
    MakeDocument();
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "1");
    // Another copy of the sample in a folder of the user's own, beside the user's files.
    const fs::path folder = m::HomeDir + "Maps";
    fs::create_directories(folder / "sub");
    fs::copy_file(m::HomeDir + "work/sample.doc", folder / "Other.doc");
    std::ofstream(folder / "letter.txt") << "the user's";
    std::ofstream(folder / "old.qdf") << "the user's";
    const std::string other = (folder / "Other.doc").string();
    AnswerOptions([&](frmStartupOptions& options) {
        boxes().expectFileDialog([&](const platform::ui::FileDialogRequest& request) {
            auto answer = platform::ui::FileDialogAnswer::choose(request, other);
            answer.checks.at(0) = true;
            return answer;
        });
        options.cmdBrowse().setValue(true);
        EXPECT_EQ(options.Tag(), "BROWSE");
        options.cmdOK().setValue(true);
    });
    // A folder the program never kept a state in: the version is not known.
    boxes().expect(6, "by a different version of OrbelGIS (<unknown>)");
    Window().Show(forms::ShowMode::Modeless);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(vb::CStr(Document().get("FileName")), other);
    EXPECT_EQ(m::DocumentFilePath, other);
    EXPECT_TRUE(m::OpenDocumentReadOnly) << "the read-only box was ticked";
    const std::string state = (folder / "").string();
    EXPECT_EQ(m::StatePath, state);
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Paths", "State", ""), state);
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("MRU", "File0", ""), other);
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("General", "DocumentName", ""), other);
    EXPECT_EQ(DBMGR_MODULE::TrevastPath, state + "TREVAST.MDB");
    for (const char* kept : {"letter.txt", "old.qdf", "Other.doc", "sub"})
        EXPECT_TRUE(fs::exists(folder / kept)) << kept;
}

// The installation's run-time forms (RTFORMS.LFS in the home folder), which every new
// document takes a copy of.
void MakeInstalledRunTimeForms() {
    const std::shared_ptr<dao::Database> forms =
        dao::Engine::instance().create(TREVAST_MODULE::HomeDir + "RTFORMS.LFS");
    dao::TableDef table("Forms");
    table.add_field("FormID", dao::FieldType::Long).add_field("Name", dao::FieldType::Text, 64);
    forms->tables().append(table);
    forms->close();
}

TEST_F(MainWindowOptions, ANewDocumentIsCreatedUnderItsCompletedName) {
    namespace m = TREVAST_MODULE;
    namespace fs = std::filesystem;
    MakeDocument();
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "1");
    const fs::path folder = m::HomeDir + "NewMaps";
    fs::create_directories(folder);
    // A new document connects the registered data sources: none here.
    std::ofstream(m::HomeDir + "DSENROL.INI") << "";
    INIFILE_MODULE::SetINIFileString("Connections", "Registry", m::HomeDir + "DSENROL.INI");
    MakeInstalledRunTimeForms();
    AnswerOptions([&](frmStartupOptions& options) {
        boxes().expectFileDialog([&](const platform::ui::FileDialogRequest& request) {
            return platform::ui::FileDialogAnswer::choose(request, (folder / "Fresh.Map.qdf").string());
        });
        options.optCreateNewDocument().setValue(true);
        options.cmdOK().setValue(true);
    });
    Window().Show(forms::ShowMode::Modeless);
    const std::string name = (folder / "Fresh.qdf").string();
    EXPECT_EQ(m::DocumentFilePath, name);
    EXPECT_EQ(vb::CStr(Document().get("FileName")), name);
    EXPECT_EQ(m::StatePath, (folder / "").string());
    EXPECT_TRUE(fs::exists(folder / "TREVAST.MDB"));
    EXPECT_FALSE(m::OpenDocumentReadOnly);
    // A fixed document keeps the run-time forms copied beside it, open behind the schema.
    EXPECT_TRUE(fs::exists(folder / "RTFORMS.LFS"));
    EXPECT_EQ(vb::CStr(Document().get("PackedFiles")), "");
    EXPECT_TRUE(FORMMGR_MODULE::SchemaOpen);
}

// A document that is not fixed carries the run-time forms inside it: packed when it is made,
// written back to the state folder when its working state is restored.
TEST_F(MainWindowOptions, ANewDocumentNotFixedCarriesItsRunTimeForms) {
    namespace m = TREVAST_MODULE;
    namespace fs = std::filesystem;
    MakeDocument();
    INIFILE_MODULE::SetINIFileString("General", "DocumentName", "");
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "1");
    std::ofstream(m::HomeDir + "DSENROL.INI") << "";
    INIFILE_MODULE::SetINIFileString("Connections", "Registry", m::HomeDir + "DSENROL.INI");
    MakeInstalledRunTimeForms();
    const fs::path folder = m::HomeDir + "NewMaps";
    fs::create_directories(folder);
    AnswerOptions([&](frmStartupOptions& options) {
        boxes().expectFileDialog([&](const platform::ui::FileDialogRequest& request) {
            return platform::ui::FileDialogAnswer::choose(request, (folder / "Loose.qdf").string());
        });
        options.optCreateNewDocument().setValue(true);
        options.cmdOK().setValue(true);
    });
    Window().Show(forms::ShowMode::Modeless);
    EXPECT_EQ(vb::CStr(Document().get("PackedFiles")), "RTFORMS.LFS");
    EXPECT_TRUE(FORMMGR_MODULE::SchemaOpen);
    EXPECT_TRUE(fs::exists(m::StatePath + "RTFORMS.LFS"));
}

TEST_F(MainWindowOptions, AWorkingStateIsOfferedForItsOwnDocumentOnly) {
    namespace m = TREVAST_MODULE;
    const std::string path = MakeDocument();
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "0");
    // A run that kept its working state for the next start.
    {
        SCOPED_TRACE("the first start");
        frmTrevast first(forms::ThisModule());
        first.Show(forms::ShowMode::Modeless);
        ASSERT_EQ(vb::CStr(Document().get("FileName")), path);
        ENGINECALL::Engine([&] { Document().call("SaveState"); });
        first.Unload();
        DBMGR_MODULE::CloseDocumentTables();
    }
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "1");
    bool offered = false;
    AnswerOptions([&](frmStartupOptions& options) {
        offered = options.optRestorePrevious().Visible() && options.optRestorePrevious().Value();
        EXPECT_FALSE(options.optRestoreAutosave().Visible());
        options.cmdOK().setValue(true);
    });
    // Another document named: the state would be lost; No ends the start.
    const std::string other = m::HomeDir + "work/other.doc";
    std::filesystem::copy_file(path, other);
    INIFILE_MODULE::SetINIFileString("General", "DocumentName", other);
    boxes().expect(7, "working state document. Continuing will result in the");
    {
        SCOPED_TRACE("another document");
        frmTrevast second(forms::ThisModule());
        EXPECT_THROW(second.Show(forms::ShowMode::Modeless), vanilla_testing::ProgramEnded);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().boxes().back().style(), 52u);
        EXPECT_EQ(shown, 0);
        if (second.loaded()) second.Unload();
        m::CurrentMainForm = nullptr;
        m::ClosingDown = false;
    }
    // Its own document: offered and preselected, and the state folder is not cleared.
    INIFILE_MODULE::SetINIFileString("General", "DocumentName", path);
    std::ofstream(m::StatePath + "VERSION.INF") << "the state's";
    SCOPED_TRACE("its own document");
    // The state folder's VERSION.INF, kept, names a version not this one's: asked.
    boxes().expect(6, "different version of OrbelGIS (the state's)");
    frmTrevast third(forms::ThisModule());
    third.Show(forms::ShowMode::Modeless);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(std::filesystem::exists(m::StatePath + "VERSION.INF")) << "a state restored is not cleared";
    third.Unload();
}

TEST_F(MainWindowOptions, AComponentCheckThatFailsAbandonsTheOpening) {
    namespace m = TREVAST_MODULE;
    const std::string path = MakeDocument();
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "0");
    std::filesystem::remove(m::ExeDir + "COMPNTS.MDB");
    frmTrevast window(forms::ThisModule());
    boxes().expect(1, "An error has occurred in CheckComponentsSetup: ");
    boxes().expect(1, frmTrevast::kLoadFailure);
    EXPECT_THROW(window.Load(), vanilla_testing::ProgramEnded);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(m::MapDocument) << "the map document is let go";
    EXPECT_EQ(vb::CStr(window.tvxView().get("FileName")), "") << "the engine holds no document";
    EXPECT_FALSE(DBMGR_MODULE::TrevastDB);
    if (window.loaded()) window.Unload();
    m::CurrentMainForm = nullptr;
    m::ClosingDown = false;
}

// A new document (the fixed document's file is not there yet) starts from the standard
// databases.
TEST_F(MainWindowOptions, AStandardDatabaseThatCannotBeCopiedFailsTheLoad) {
    namespace m = TREVAST_MODULE;
    MakeDocument(m::HomeDir + "work/fresh.qdf");
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "0");
    std::filesystem::remove(m::TrevastDir + "CONFIG.MDB");
    frmTrevast window(forms::ThisModule());
    boxes().expect(1, "copying " + m::TrevastDir + "CONFIG.MDB");
    boxes().expect(1, "Failure initialising standard databases");
    boxes().expect(1, frmTrevast::kLoadFailure);
    EXPECT_THROW(window.Load(), vanilla_testing::ProgramEnded);
    EXPECT_EQ(boxes().pending(), 0u);
    if (window.loaded()) window.Unload();
    m::CurrentMainForm = nullptr;
    m::ClosingDown = false;
}

// The start without the dialog ([General] QueryRestoreState 0, a clean last exit) on the
// fixed document as it stands: the road taken, the questions asked, the outcome.
TEST_F(MainWindowOptions, TheStartTakesTheRoadTheFilesAndAnswersGive) {
    namespace m = TREVAST_MODULE;
    namespace fs = std::filesystem;
    m::OpMode = 3;
    // A new document connects the registered data sources: none here.
    std::ofstream(m::HomeDir + "DSENROL.INI") << "";
    const struct Row {
        const char* what;
        const char* document;  // in the work folder; "" the sample's document
        const char* version;   // VERSION.INF written into the state folder, nullptr the engine's
        std::vector<std::pair<int, std::string>> boxes;
        bool opened;
        bool ended;
    } rows[] = {
        // The file is no document: making one there deletes it, so the user is asked each time,
        // the file named; No asks again.
        {"a fixed file that is no document is asked about, named", "notes.txt", nullptr,
         {{7, "notes.txt"}, {6, "notes.txt"}}, true, false},
        {"the sample reopened", "", nullptr, {}, true, false},
        {"a state of another version, opened after a Yes", "", "0.1", {{6, "different version of OrbelGIS (0.1)"}},
         true, false},
        // Declined: the document is let go at once, so that nothing saves it at the end.
        {"a state of another version, declined", "", "0.1", {{7, "different version of OrbelGIS (0.1)"}}, false,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string sample = MakeDocument();
        const std::string work = fs::path(sample).parent_path().string() + "/";
        const std::string name = *row.document ? work + row.document : sample;
        if (*row.document) INIFILE_MODULE::SetINIFileString("General", "DocumentName", name);
        if (std::string(row.document) == "notes.txt") std::ofstream(name) << "the user's";
        if (row.version) std::ofstream(m::StatePath + "VERSION.INF", std::ios::trunc) << row.version << "\r\n";
        INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "0");
        INIFILE_MODULE::SetINIFileString("Connections", "Registry", m::HomeDir + "DSENROL.INI");
        for (const auto& [answer, text] : row.boxes) boxes().expect(answer, text);
        frmTrevast window(forms::ThisModule());
        if (row.ended) {
            EXPECT_THROW(window.Load(), vanilla_testing::ProgramEnded);
        } else {
            window.Load();
        }
        EXPECT_EQ(boxes().pending(), 0u) << "no failure message follows a question the user answered";
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(bool(m::MapDocument), row.opened);
        EXPECT_EQ(bool(DBMGR_MODULE::TrevastDB), row.opened) << "a failed opening closes the databases";
        if (row.opened) {
            EXPECT_EQ(vb::LCase(vb::CStr(Document().get("FileName"))), vb::LCase(name));
            EXPECT_EQ(INIFILE_MODULE::GetINIFileString("MRU", "File0", ""), name);
            EXPECT_TRUE(window.initErrorReported == false);
            std::int16_t mode = 0;
            EXPECT_FALSE(window.OpenDocument("", mode)) << "a document is open already";
        } else {
            EXPECT_TRUE(window.initErrorReported);
        }
        if (window.loaded()) {
            window.tvxView().put("FileName", Variant::from_utf8(""));
            window.Unload();
        }
        DBMGR_MODULE::CloseDocumentTables();
        m::CurrentMainForm = nullptr;
        m::ActiveMapView = com::Late();
        m::ClosingDown = false;
    }
}

// In the viewing mode every document opens read-only.
TEST_F(MainWindowOptions, TheViewingModeOpensReadOnly) {
    namespace m = TREVAST_MODULE;
    MakeDocument();
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "0");
    m::OpMode = 0;
    Window().Show(forms::ShowMode::Modeless);
    ASSERT_TRUE(m::MapDocument);
    EXPECT_EQ(m::ReadOnlyReasons() & m::ReadOnlyReasonConfig, m::ReadOnlyReasonConfig);
    m::SetReadOnlyFlag(m::ReadOnlyReasons(), 0);
}

TEST_F(MainWindow, TheMainWindowsUnloadMarksACleanExit) {
    namespace m = TREVAST_MODULE;
    std::ofstream(m::MainIniPath) << "[General]\nLastExitOK=0\n";
    frmTrevast other(forms::ThisModule());
    Window().Load();
    other.Load();
    other.Unload();
    const auto marker = [] {
        return vb::CStr(INIFILE_MODULE::QuilGetINIFileValue(m::MainIniPath, "General", "LastExitOK", ""));
    };
    EXPECT_EQ(marker(), "0") << "a further window is no main window";
    Window().Unload();
    EXPECT_EQ(marker(), "1");
}

TEST_F(MainWindow, TheSignalBoxKeepsTheLayerWords) {
    frmTrevast& window = Window();
    for (const char* word : {"NewCurrentLayer", "RefreshLayers"}) {
        window.Signal().setText(word);
        EXPECT_EQ(window.LayerSignal, word);
    }
    window.Signal().setText("SomethingElse");
    EXPECT_EQ(window.LayerSignal, "RefreshLayers");
    // A broadcast reaches it like any loaded form.
    TREVAST_MODULE::Broadcast("NewCurrentLayer");
    EXPECT_EQ(window.LayerSignal, "NewCurrentLayer");
}

TEST_F(MainWindow, ANewAreaGetsItsRowAndTableAndARemovedOneLosesThem) {
    OpenDocument();
    EXPECT_EQ(boxes().boxes().size(), 0u) << "the default area is the document's own";
    const std::optional<std::int32_t> id = NewArea("Sheet");
    ASSERT_TRUE(id);
    EXPECT_TRUE(EngineHasArea(*id));
    EXPECT_TRUE(Window().AreaReportOK);
    EXPECT_TRUE(HasAreasRow(*id));
    EXPECT_TRUE(HasTable(*id));
    EXPECT_EQ(AREAS_MODULE::GetAreaName(*id), "Sheet");
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, *id);

    EXPECT_EQ(vb::CLng(Document().call("UnloadArea", {Variant(*id)})), 0);
    EXPECT_FALSE(EngineHasArea(*id));
    EXPECT_FALSE(HasAreasRow(*id));
    EXPECT_FALSE(HasTable(*id));
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 1);
}

// A name already in use answered No: the engine drops the area.
TEST_F(MainWindow, AVetoedAreaIsNotMade) {
    OpenDocument();
    const std::optional<std::int32_t> first = NewArea("Sheet");
    ASSERT_TRUE(first);
    boxes().expect(7, "Area called 'Sheet' already exists in datasource 'Default'.");
    const std::optional<std::int32_t> second = NewArea("Sheet");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(second);
    EXPECT_FALSE(Window().AreaReportOK);
    EXPECT_FALSE(EngineHasArea(*first + 1));
    EXPECT_FALSE(HasAreasRow(*first + 1));
    boxes().expect(6, "already exists in datasource 'Default'");
    const std::optional<std::int32_t> third = NewArea("Sheet");
    ASSERT_TRUE(third);
    EXPECT_TRUE(EngineHasArea(*third));
    EXPECT_TRUE(HasAreasRow(*third));
}

// An area removed during an import: its transaction is committed before the databases
// reopen and begun again afterwards.
TEST_F(MainWindow, ARemovalDuringAnImportCommitsAndBeginsAgain) {
    OpenDocument();
    const std::optional<std::int32_t> id = NewArea("Imported");
    ASSERT_TRUE(id);
    TREVAST_MODULE::ObBeginTrans("test");
    TREVAST_MODULE::ImportRunning = true;
    Document().call("UnloadArea", {Variant(*id)});
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 1);
    TREVAST_MODULE::ObRollback("test");
    EXPECT_FALSE(HasAreasRow(*id)) << "the removal was committed";
    EXPECT_FALSE(HasTable(*id));
}

// A further report for an area whose table cannot be opened: the error reaches the form's
// handler and area 1's table, open in its place, gets nothing of that area.
TEST_F(MainWindow, AFailedTableOpenOfAReportReachesTheHandler) {
    OpenDocument();
    const std::optional<std::int32_t> id = NewArea("Broken");
    ASSERT_TRUE(id);
    std::int32_t one = 1;
    AREAS_MODULE::OpenAreaTable(one);
    DBMGR_MODULE::TrevastDB->tables().remove(AREAS_MODULE::AreaTableName(*id));
    std::vector<std::int32_t> uncaught;
    forms::setUncaughtErrorHandler([&](const vb::VbError& e) { uncaught.push_back(e.number()); });
    boxes().expect(1, "An error has occurred in OpenAreaTable: ");
    std::string name = "Broken";
    std::int32_t areaID = *id;
    EXPECT_NE(vanilla_testing::raisedError([&] {
                  std::int32_t info = frmTrevast::kAreaOpened;
                  Window().tvxView_UpdateArea(info, name, areaID);
              }),
              0);
    boxes().expect(1, "An error has occurred in OpenAreaTable: ");
    std::vector<Variant> args{Variant(frmTrevast::kAreaOpened), Variant::from_utf8(name), Variant(*id)};
    Window().tvxView().ObjectEvent.raise(-1, "UpdateArea", args);
    EXPECT_EQ(vb::CLng(args[2]), *id) << "the id goes back as it came";
    EXPECT_EQ(uncaught.size(), 1u) << "the relay's error went to the handler";
    // An emptied area's report opens no table.
    EXPECT_EQ(vb::CLng(Document().call("EmptyArea", {Variant(*id)})), 0);
    EXPECT_EQ(uncaught.size(), 1u);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 1);
    EXPECT_TRUE(AREAS_MODULE::OpenAreaTableRs->eof() && AREAS_MODULE::OpenAreaTableRs->bof());
}

// A feature the engine reports as created gets its row, marked new.
TEST_F(MainWindow, ACreatedFeatureGetsItsRowMarkedNew) {
    OpenDocument();
    const std::int32_t id = NewSymbol(1);
    ASSERT_TRUE(RowFlags(id));
    EXPECT_EQ(*RowFlags(id), FEATURES_MODULE::FlagNew);
}

// The user's capture: the engine's transaction opens and closes round the new row, the Undo
// item names the step, and undoing it takes the row away with the feature and closes the
// feature's enquiry form.
TEST_F(MainWindow, ACapturedFeaturesUndoTakesItsRowAway) {
    OpenDocument();
    LAYERS_MODULE::InitLayersTable();
    LAYERS_MODULE::FindSystemLayers();
    const std::int32_t id = NewSymbol();
    ASSERT_TRUE(RowFlags(id));
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
    const std::string step = vb::CStr(UndoManager().get("Text"));
    ASSERT_GE(vb::CLng(UndoManager().get("Tag")), 0);
    EXPECT_FALSE(step.empty());
    EXPECT_EQ(Window().mnuEditUndo().Caption(), "Undo " + step);
    EXPECT_TRUE(Window().mnuEditUndo().Enabled());

    std::int32_t area = 1, featureID = id;
    forms::Form enquiry("frmEnquiry", forms::ThisModule());
    enquiry.setTag(TREVAST_MODULE::EnquiryTag(area, featureID));
    enquiry.Load();
    feature = com::Late();
    Window().mnuEditUndo().click();
    EXPECT_FALSE(RowFlags(id)) << "the row went with the feature";
    EXPECT_EQ(Document().call("TryFindFeature", {Variant(area), Variant(id)}).punkVal, nullptr);
    EXPECT_FALSE(enquiry.loaded()) << "the feature's enquiry form closed";
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
}

// An open area calculation follows every point, closing and boolean edit the control reports:
// the engine's own reports of a moved and an inserted point, and the others as raised.
TEST_F(MainWindow, TheAreaCalculatorFollowsTheEdits) {
    OpenDocument();
    NewSymbol(1);
    RecordingCalcArea calculator;
    feature.call("MovePointTo", {Variant(150.0), Variant(120.0), Variant(0.0), Variant(std::int32_t{0})});
    EXPECT_FALSE(calculator.words.empty()) << "a moved point";
    const struct {
        const char* event;
        std::size_t count;
    } raised[] = {{"FeaturePointsAdded", 3},       {"FeaturePointsAddedFrom", 5}, {"FeaturePointsDeleted", 3},
                  {"FeaturePointsMoved", 3},       {"FeatureClosedFlagChanged", 2},
                  {"PolygonBooleanOperation", 3},  {"FeaturePointsCycled", 2}};
    for (const auto& r : raised) {
        SCOPED_TRACE(r.event);
        calculator.words.clear();
        std::vector<Variant> args(r.count, Variant(std::int32_t{0}));
        Window().tvxView().ObjectEvent.raise(-1, r.event, args);
        const bool follows = std::string(r.event) != "FeaturePointsCycled";
        EXPECT_EQ(calculator.words, follows ? std::vector<std::string>{"Refresh"} : std::vector<std::string>{});
    }
}

// Each transaction report sets the journal's state; only the end renews the Undo item.
TEST_F(MainWindow, NewUndoReportsSetTheJournalsState) {
    OpenDocument();
    struct Case {
        std::int32_t code;
        std::int16_t state;
    };
    Window().mnuEditUndo().setCaption("stale");
    for (const Case& c : {Case{frmTrevast::kUndoBegun, 1}, Case{frmTrevast::kUndoStarted, 2},
                          Case{0x110004, 2}, Case{frmTrevast::kUndoEnded, 0}}) {
        SCOPED_TRACE(c.code);
        std::int32_t code = c.code, lp = 0;
        Window().tvxView_NewUndo(code, lp);
        EXPECT_EQ(UNDO_MODULE::GetUndoState(), c.state);
        EXPECT_EQ(Window().mnuEditUndo().Caption() == "stale", c.code != frmTrevast::kUndoEnded);
    }
    // The engine's own reports: the journal holds the manager while its transaction is open.
    UndoManager().call("Begin", {Variant(std::int32_t{-14})});
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 1);
    EXPECT_TRUE(UNDO_MODULE::UndoManager);
    UndoManager().call("end");
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
    EXPECT_FALSE(UNDO_MODULE::UndoManager);
}

// A relay that fails hands its error to the form's handler; the engine goes on.
TEST_F(MainWindow, AFailingRelayReachesTheFormsHandler) {
    OpenDocument();
    std::vector<std::int32_t> uncaught;
    forms::setUncaughtErrorHandler([&](const vb::VbError& e) { uncaught.push_back(e.number()); });
    DBMGR_MODULE::CloseDocumentTables();
    boxes().expect(1, "An error has occurred in OpenAreaTable: ");
    feature = host_testing::NewSymbol(Document(), 1);
    ASSERT_TRUE(feature);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(uncaught, std::vector<std::int32_t>{91});
    EXPECT_NE(Document().call("TryFindFeature", {Variant(std::int32_t{1}), feature.get("ID")}).punkVal, nullptr);
}

// The Undo item for the program's own tags: the journal's text, or the document sink's for a
// tag the journal does not name; nothing to undo leaves it disabled.
TEST_F(MainWindow, TheUndoItemNamesTheProgramsTagsThroughTheJournal) {
    OpenDocument();
    const auto add = [&](std::int32_t tag) {
        UndoManager().call("AddAsTransaction", {Variant(tag), Variant::from_utf8("")});
    };
    add(-14);
    EXPECT_EQ(Window().mnuEditUndo().Caption(), "Undo Plus Measurement");
    EXPECT_TRUE(Window().mnuEditUndo().Enabled());

    const auto sink = host_testing::LoadFake("DocSink");
    sink->onFire = [](const std::string& event, com::VARIANT* values[5]) {
        if (event != "UndoTagToText") return 0;
        Variant text = Variant::from_utf8("Sink step");
        com::VariantCopy(values[1], &text);
        return 0;
    };
    add(-40);
    EXPECT_EQ(Window().mnuEditUndo().Caption(), "Undo Sink step");

    UndoManager().call("ClearTransactions");
    Window().RefreshUndoItems();
    EXPECT_EQ(Window().mnuEditUndo().Caption(), "Undo ");
    EXPECT_FALSE(Window().mnuEditUndo().Enabled());
}

// The engine hands the program's entries back through the Undo event: the journal carries
// them out with the window's view.
TEST_F(MainWindow, UndoneEntriesReachTheJournal) {
    OpenDocument();
    frmDimension& dimension = forms::ThisModule().instance<frmDimension>();
    dimension.Load();
    UndoManager().call("AddAsTransaction", {Variant(std::int32_t{-14}), Variant::from_utf8("")});
    UndoManager().call("AddAsTransaction", {Variant(std::int32_t{-76}), Variant::from_utf8("Roads")});
    TREVAST_MODULE::LastDatasource = "Map";
    Window().mnuEditUndo().click();
    EXPECT_EQ(TREVAST_MODULE::LastDatasource, "Roads");
    EXPECT_EQ(dimension.Refreshes, 0);
    Window().mnuEditUndo().click();
    EXPECT_EQ(dimension.Refreshes, 1);
    TREVAST_MODULE::LastDatasource.clear();
}

// A feature the engine frees for good loses its row; one it renumbers keeps its row under the
// new id.
TEST_F(MainWindow, FreedAndRenumberedFeaturesTakeTheirRowsAlong) {
    OpenDocument();
    const std::int32_t id = NewSymbol(1);
    ASSERT_TRUE(RowFlags(id));
    feature.call("ChangeID", {Variant(std::int32_t{1}), Variant(std::int32_t{900})});
    ASSERT_EQ(vb::CLng(feature.get("ID")), 900);
    EXPECT_FALSE(RowFlags(id));
    EXPECT_TRUE(RowFlags(900));

    feature = com::Late();
    Document().call("DestroyFeature", {Variant(std::int32_t{1}), Variant(std::int32_t{900})});
    EXPECT_FALSE(RowFlags(900));
}

// A removed area's compound objects go with its records.
TEST_F(MainWindow, ARemovedAreaLosesItsCompoundObjects) {
    OpenDocument();
    const std::optional<std::int32_t> id = NewArea("Sheet");
    ASSERT_TRUE(id);
    ASSERT_EQ(COMPOUND_MODULE::CompoundCreate(*id, -1), -1);
    EXPECT_TRUE(COMPOUND_MODULE::FeatureIsCompound(*id, -1));
    Document().call("UnloadArea", {Variant(*id)});
    const std::array<Variant, 1> key{Variant(*id)};
    EXPECT_TRUE(DBMGR_MODULE::TrevastDB
                    ->open_recordset("SELECT AreaID FROM CompoundObjects WHERE AreaID = ?",
                                     dao::Database::Kind::Snapshot, 0, key)
                    ->eof());
}

// A recode between two ordinary layers runs in an engine transaction of its own: undoing it
// through the Undo item gives the feature's row back as it was stored.
TEST_F(MainWindow, UndoingARecodeGivesTheRowBackAsStored) {
    OpenDocument();
    LAYERS_MODULE::InitLayersTable();
    LAYERS_MODULE::FindSystemLayers();
    std::int32_t fences = LAYERS_MODULE::CreateLayer();
    std::int32_t walls = LAYERS_MODULE::CreateLayer();
    LAYERS_MODULE::SetDefaultLayer(walls);
    const std::int32_t id = NewSymbol(1);
    const auto rows = [&] {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                          "SELECT quote(FeatureID), quote(LayerID), quote(StateFlags), typeof(StateFlags) FROM "
                                          "Area0x00000001 ORDER BY FeatureID");
    };
    const std::string before = rows();
    ASSERT_EQ(FEATURES_MODULE::GetFeatureLayer(com::Late(), id, 1), walls);
    RECODE_MODULE::RecodeFeature(feature, 1, id, fences);
    ASSERT_EQ(FEATURES_MODULE::GetFeatureLayer(com::Late(), id, 1), fences);
    EXPECT_NE(rows(), before);
    EXPECT_EQ(Window().mnuEditUndo().Caption(), "Undo Recode Feature");
    Window().mnuEditUndo().click();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(UNDO_MODULE::GetUndoState(), 0);
}

// Deleting a compound object of five features is one step: undoing it gives every row of
// the area, the objects and the tree back as stored.
TEST_F(MainWindow, UndoingACompoundsDeletionGivesEveryRowBack) {
    OpenDocument();
    LAYERS_MODULE::InitLayersTable();
    LAYERS_MODULE::FindSystemLayers();
    std::int32_t walls = LAYERS_MODULE::CreateLayer();
    LAYERS_MODULE::SetDefaultLayer(walls);
    ASSERT_EQ(COMPOUND_MODULE::CompoundCreate(1, -1), -1);
    std::vector<com::Late> members;
    for (int i = 0; i < 5; ++i) {
        NewSymbol(1);
        members.push_back(feature);
        COMPOUND_MODULE::CompoundAddFeature(1, -1, 1, vb::CLng(feature.get("ID")));
    }
    const auto rows = [&] {
        std::string all;
        for (const char* sql : {"SELECT quote(FeatureID), quote(LayerID), quote(StateFlags) FROM Area0x00000001 "
                                "ORDER BY FeatureID",
                                "SELECT * FROM CompoundObjects ORDER BY AreaID, ObjectID",
                                "SELECT * FROM ObjectTree ORDER BY 1, 2, 3, 4"})
            all += docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, sql) + "--\n";
        return all;
    };
    const std::string before = rows();
    RECODE_MODULE::FeatureDelete(1, -1);
    EXPECT_NE(rows(), before);
    Window().mnuEditUndo().click();
    EXPECT_EQ(rows(), before);
    members.clear();
}

// A recode to Constructions asks the engine to reassign the feature first.
TEST_F(MainWindow, ARecodeToConstructionsIsUndoneToo) {
    OpenDocument();
    LAYERS_MODULE::InitLayersTable();
    LAYERS_MODULE::FindSystemLayers();
    std::int32_t walls = LAYERS_MODULE::CreateLayer();
    LAYERS_MODULE::SetDefaultLayer(walls);
    const std::int32_t id = NewSymbol(1);
    std::int32_t constructions = LAYERS_MODULE::ConstructionsLayerID;
    RECODE_MODULE::RecodeFeature(feature, 1, id, constructions);
    EXPECT_EQ(FEATURES_MODULE::GetFeatureLayer(com::Late(), id, 1), constructions);
    Window().mnuEditUndo().click();
    EXPECT_EQ(FEATURES_MODULE::GetFeatureLayer(com::Late(), id, 1), walls);
}

}  // namespace

// Closing the document: [General] AutoSaveOnExit and ExitSaveType against the user's
// answers give the questions, whether the document file is written and the answer; a
// cancelled close keeps the document and clears the closing flag.
TEST_F(MainWindowOpening, ClosingAsksAndSavesAsConfigured) {
    namespace m = TREVAST_MODULE;
    namespace fs = std::filesystem;
    constexpr int kYes = 6, kNo = 7, kCancel = 2;
    const struct Row {
        const char* what;
        const char* autoSave;
        const char* saveType;
        bool exiting;
        std::vector<std::pair<int, std::string>> answers;
        bool closed;
        bool saved;
    } rows[] = {
        {"saved unasked", "1", "1", false, {}, true, true},
        {"never saved", "-1", "2", true, {}, true, false},
        {"asked, Yes saves", "0", "2", false, {{kYes, "Do you wish to save your changes?"}}, true, true},
        {"exiting to keep the state only", "0", "0", true, {{kYes, "save your work before exiting?"}}, true, false},
        {"exiting, saved and the state kept", "0", "2", true, {{kYes, "save your changes before exiting?"}}, true, true},
        {"No, and sure", "0", "2", false,
         {{kNo, "save your changes?"}, {kYes, "your changes since your last checkpoint?"}}, true, false},
        {"No, and not sure", "0", "2", true, {{kNo, "before exiting"}, {kNo, "Are you SURE"}}, false, false},
        {"cancelled", "0", "1", true, {{kCancel, "before exiting"}}, false, false},
        {"a number past any integer asks", "1e99", "1", false, {{kCancel, "save your changes?"}}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = MakeDocument();
        Window().Show(forms::ShowMode::Modeless);
        ASSERT_TRUE(m::MapDocument);
        INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", row.autoSave);
        INIFILE_MODULE::SetINIFileString("General", "ExitSaveType", row.saveType);
        const auto written = fs::last_write_time(path);
        for (const auto& [answer, text] : row.answers) boxes().expect(answer, text);
        EXPECT_EQ(Window().CloseDocument(row.exiting), row.closed);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().pendingFileDialogs(), 0u);
        EXPECT_FALSE(m::ClosingDown);
        EXPECT_EQ(bool(m::MapDocument), !row.closed);
        EXPECT_EQ(bool(DBMGR_MODULE::TrevastDB), !row.closed) << "the databases go with the document";
        EXPECT_EQ(fs::last_write_time(path) != written, row.saved);
        if (row.closed) {
            // The active view's mark may follow the title.
            EXPECT_EQ(Window().Caption().rfind(frmTrevast::kTitle, 0), 0u);
        }
        INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "-1");
        ReleaseWindow();
        DBMGR_MODULE::CloseDocumentTables();
        // The close leaves the other forms loaded for now; the next row starts without them.
        m::UnloadOtherForms();
        m::ActiveViewForm = nullptr;
    }
}

// The main window's unload: called off by the user it leaves the window and its document;
// done, it writes the clean-exit marker, the customer data source and the placement.
TEST_F(MainWindowOpening, TheMainWindowsUnloadCanBeCalledOffAndKeepsThePlacement) {
    namespace m = TREVAST_MODULE;
    MakeDocument();
    Window().Show(forms::ShowMode::Modeless);
    ASSERT_TRUE(m::MapDocument);
    INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "0");
    INIFILE_MODULE::SetINIFileString("General", "LastExitOK", "0");
    boxes().expect(2, "before exiting");
    Window().Unload();
    EXPECT_TRUE(Window().loaded());
    EXPECT_TRUE(m::MapDocument);
    EXPECT_FALSE(m::ClosingDown);
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("General", "LastExitOK", ""), "0");

    Window().Move(1200, 900, 8000, 6000);
    m::LastDatasource = "Map";
    INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "-1");
    Window().Unload();
    EXPECT_FALSE(Window().loaded());
    const auto read = [](const char* section, const char* key) {
        return INIFILE_MODULE::GetINIFileString(section, key, "?");
    };
    EXPECT_EQ(read("General", "LastExitOK"), "1");
    EXPECT_EQ(read("Tesmar Misc", "LastDatasource"), "Map");
    EXPECT_EQ(read("MainView", "WinState"), "0");
    EXPECT_EQ(read("MainView", "Left"), "1200");
    EXPECT_EQ(read("MainView", "Top"), "900");
    EXPECT_EQ(read("MainView", "Width"), "8000");
    EXPECT_EQ(read("MainView", "Height"), "6000");
    m::LastDatasource.clear();
}

// The placement read back: a minimised window is kept as a normal one; a stored size not
// above an eighth of the screen's, and "NA", leave the window's own.
TEST_F(MainWindow, TheWindowPlacementIsKeptAndReadBack) {
    frmTrevast& window = Window();
    window.Move(600, 450, 9000, 7000);
    window.setWindowState(forms::vbMinimized);
    window.SaveWindowState();
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("MainView", "WinState", "?"), "0");
    EXPECT_EQ(window.WindowState(), forms::vbNormal);
    INIFILE_MODULE::SetINIFileString("MainView", "Width", vb::CStr(Variant(forms::Screen().Width() / 8)));
    INIFILE_MODULE::SetINIFileString("MainView", "Height", "NA");
    window.Move(0, 0, 7000, 5000);
    window.RestoreWindowState();
    EXPECT_EQ(window.Width(), 7000);
    EXPECT_EQ(window.Height(), 5000);
}

namespace {

// The map document as the close asks it: whether it may be updated, whether it is read-only,
// and each SaveState counted. Nothing else of a document is asked on these roads.
class ClosingDocument final
    : public com::ObjectBase<ClosingDocument, com::DispatchImpl<ClosingDocument, com::IDispatch>> {
public:
    bool updatable = true, readOnly = false;
    int statesKept = 0;

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ClosingDocument, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc flag[] = {{"value", VT_BOOL, PARAM_RETVAL}};
        static const auto self = [](void* s) -> ClosingDocument& { return *static_cast<ClosingDocument*>(s); };
        static const Member members[] = {
            {"Updatable", DISPID_AUTO, INVOKE_PROPERTYGET, flag,
             [](void* s, const Call& c) { return c.return_bool(self(s).updatable), S_OK; }},
            {"ReadOnly", DISPID_AUTO, INVOKE_PROPERTYGET, flag,
             [](void* s, const Call& c) { return c.return_bool(self(s).readOnly), S_OK; }},
            {"SaveState", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return ++self(s).statesKept, S_OK; }},
        };
        static const MemberTable table(members);
        return table;
    }
};

}  // namespace

// The close of a document that cannot be updated (read-only or not) and of the untitled
// one: the questions asked, whether the working state is kept, and the answer. Such a
// document is never saved; the untitled one's Save As is cancelled here, so its loss is
// asked about.
TEST_F(MainWindow, ClosingADocumentThatCannotBeUpdatedOrIsUntitledAsksAsConfigured) {
    namespace m = TREVAST_MODULE;
    constexpr int kOK = 1, kCancel = 2, kYes = 6, kNo = 7;
    const struct Row {
        const char* what;
        bool updatable, readOnly, untitled;
        const char* autoSave;
        bool exiting;
        std::vector<std::pair<int, std::string>> answers;
        bool closed;
        int statesKept;
    } rows[] = {
        {"read-only, OK", false, true, false, "0", true, {{kOK, "changes will be lost. Continue?"}}, true, 0},
        {"read-only, Cancel", false, true, false, "0", true, {{kCancel, "changes will be lost"}}, false, 0},
        {"read-only, saved unasked is asked all the same", false, true, false, "1", false,
         {{kOK, "changes will be lost"}}, true, 0},
        {"read-only, never saved asks nothing", false, true, false, "-1", true, {}, true, 0},
        {"not updatable, Yes keeps the state", false, false, false, "0", false,
         {{kYes, "cannot be updated - save state?"}}, true, 1},
        {"not updatable, Yes on exit", false, false, false, "0", true, {{kYes, "save state?"}}, true, 1},
        {"not updatable, No", false, false, false, "0", true, {{kNo, "save state?"}}, true, 0},
        {"not updatable, Cancel", false, false, false, "0", true, {{kCancel, "save state?"}}, false, 0},
        {"untitled, Yes and lose it", true, false, true, "0", true,
         {{kYes, "before exiting?"}, {kYes, "The untitled document has not been saved"}}, true, 0},
        {"untitled, Yes and keep it", true, false, true, "0", false,
         {{kYes, "save your changes?"}, {kNo, "has not been saved"}}, false, 0},
        {"untitled, saved unasked", true, false, true, "1", true, {{kYes, "has not been saved"}}, true, 0},
        {"untitled, No and sure", true, false, true, "0", true,
         {{kNo, "before exiting?"}, {kYes, "since your last save?"}}, true, 0},
    };
    Window().Load();
    const std::string untitledPath = m::StatePath + "untitled.qdf";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto document = com::make_object<ClosingDocument>();
        document->updatable = row.updatable;
        document->readOnly = row.readOnly;
        m::MapDocument = com::Ptr<com::IDispatch>::query(document.get(), com::IID_IDispatch);
        m::DocumentFilePath = row.untitled ? untitledPath : m::HomeDir + "docs/map.tvx";
        frmTrevast::ViewReady = true;
        INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", row.autoSave);
        INIFILE_MODULE::SetINIFileString("General", "ExitSaveType", "2");
        for (const auto& [answer, text] : row.answers) boxes().expect(answer, text);
        // The untitled document's Yes runs Save As, whose dialog the user cancels.
        if (row.untitled && !row.answers.empty() && row.answers[0].first == kYes)
            boxes().expectFileDialog(platform::ui::FileDialogAnswer::cancel());
        // A feature a form was working on.
        m::TargetFeature = com::Late(m::MapDocument);
        EXPECT_EQ(Window().CloseDocument(row.exiting), row.closed);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().pendingFileDialogs(), 0u);
        EXPECT_FALSE(m::ClosingDown);
        EXPECT_EQ(bool(m::MapDocument), !row.closed);
        EXPECT_EQ(bool(m::TargetFeature), !row.closed) << "let go with the document";
        EXPECT_EQ(document->statesKept, row.statesKept);
        m::MapDocument = {};
        m::TargetFeature = {};
    }
    frmTrevast::ViewReady = false;
}

// ExitSaveType 0 on exit keeps the working state and leaves the document file as it was;
// the clean end, the customer source and the placement stand in ORBELGIS.INI for any
// reader, and the next start offers the previous session, preselected.
TEST_F(MainWindowOptions, AnExitKeepingTheWorkOffersThePreviousSessionNextTime) {
    namespace m = TREVAST_MODULE;
    namespace fs = std::filesystem;
    const std::string path = MakeDocument();
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "0");
    {
        SCOPED_TRACE("the first start");
        frmTrevast first(forms::ThisModule());
        first.Show(forms::ShowMode::Modeless);
        ASSERT_EQ(vb::CStr(Document().get("FileName")), path);
        INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "1");
        INIFILE_MODULE::SetINIFileString("General", "ExitSaveType", "0");
        INIFILE_MODULE::SetINIFileString("General", "LastExitOK", "0");
        m::LastDatasource = "Map";
        first.Move(1200, 900, 9000, 7000);
        const auto written = fs::last_write_time(path);
        first.Unload();
        EXPECT_FALSE(first.loaded());
        EXPECT_EQ(fs::last_write_time(path), written) << "the document file is not saved";
        DBMGR_MODULE::CloseDocumentTables();
        m::LastDatasource.clear();
    }
    EXPECT_EQ(vanilla_testing::configparserCheck(
                  m::MainIniPath,
                  "assert ini['General']['LastExitOK'] == '1', ini['General']['LastExitOK']\n"
                  "assert ini['Tesmar Misc']['LastDatasource'] == 'Map', dict(ini['Tesmar Misc'])\n"
                  "v = dict(ini['MainView'])\n"
                  "assert {k: v[k] for k in ('WinState', 'Left', 'Top', 'Width', 'Height')} == "
                  "{'WinState': '0', 'Left': '1200', 'Top': '900', 'Width': '9000', 'Height': '7000'}, v"),
              "");
    INIFILE_MODULE::SetINIFileString("General", "QueryRestoreState", "1");
    INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "-1");
    bool offered = false;
    AnswerOptions([&](frmStartupOptions& options) {
        offered = options.optRestorePrevious().Visible() && options.optRestorePrevious().Value();
        EXPECT_EQ(options.optRestorePrevious().Caption(), "Restore the previous session");
        options.cmdOK().setValue(true);
    });
    SCOPED_TRACE("the next start");
    frmTrevast next(forms::ThisModule());
    next.Show(forms::ShowMode::Modeless);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(offered);
    next.Unload();
}

// After a save the state folder's external-files signature is renewed: the old EXTERNAL.SIG
// goes, and a POSSIBLE.SIG there takes its name.
TEST_F(MainWindow, TheExternalSignatureIsRenewedFromThePossibleOne) {
    namespace m = TREVAST_MODULE;
    namespace fs = std::filesystem;
    const std::string external = m::StatePath + "EXTERNAL.SIG", possible = m::StatePath + "POSSIBLE.SIG";
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const struct Case {
        const char* what;
        bool external, possible;
        std::optional<std::string> after;
    } cases[] = {
        {"both: the possible one takes over", true, true, "possible"},
        {"only the old one: it goes", true, false, std::nullopt},
        {"only the possible one: it takes the name", false, true, "possible"},
        {"neither: nothing", false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(external);
        fs::remove(possible);
        if (c.external) std::ofstream(external) << "old";
        if (c.possible) std::ofstream(possible) << "possible";
        frmTrevast::PromoteExternalSig();
        EXPECT_FALSE(fs::exists(possible));
        EXPECT_EQ(fs::exists(external), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(read(external), *c.after);
        }
    }
}
