// The home `make run` starts the program in: the generator program's files read back by an
// independent reader, a second run over the first, and the tree's sample left as it was; the
// program started in process on that home, where the sample's areas and a new one may be
// edited; and `make run` itself under Xvfb, logging in as a user types.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QImage>

#include "platform/com/late.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/dao/tests/dao_testing.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/ini/ini.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/window.h"
#include "userkeeper/USERKEEPER_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/docdb/RUNHOME.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/editing/frmVerify.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/services/frmConfigGaz.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/startup/COMPNTS_MODULE.h"
#include "vanilla/startup/LOGIN_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmCurrentArea.h"
#include "vanilla/startup/frmLogin.h"

extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;

// What the generator program prints, and its exit code.
struct GeneratorRun {
    int code = -1;
    std::string printed;
};

GeneratorRun RunGenerator(const fs::path& program) {
    const fs::path out = platform::testing::testHome() / "make_runhome.out";
    const std::string command = "env QT_QPA_PLATFORM=offscreen '" + std::string(MAKE_RUNHOME_PROGRAM) + "' '" +
                                program.string() + "' '" + (platform::testing::testData() / "sample").string() +
                                "' >'" + out.string() + "' 2>&1";
    GeneratorRun run;
    run.code = std::system(command.c_str());
    platform::sys::readWholeFile(out, run.printed);
    return run;
}

std::map<fs::path, std::string> SampleBytes() {
    std::map<fs::path, std::string> bytes;
    const fs::path sample = platform::testing::testData() / "sample";
    for (const auto& entry : fs::recursive_directory_iterator(sample))
        if (entry.is_regular_file()) platform::sys::readWholeFile(entry.path(), bytes[entry.path().lexically_relative(sample)]);
    return bytes;
}

std::string Py(const std::string& text) { return "'" + text + "'"; }

}  // namespace

TEST(RunHome, GeneratedFilesReadBackByConfigparser) {
    const std::map<fs::path, std::string> before = SampleBytes();
    const std::string program = vanilla_testing::folderText(platform::testing::testHome() / "program");
    fs::create_directories(program);
    const GeneratorRun run = RunGenerator(program);
    ASSERT_EQ(run.code, 0) << run.printed;
    EXPECT_NE(run.printed.find(std::string("User name: ") + RUNHOME::SampleUserName + "\nPassword: " +
                               RUNHOME::SamplePassword + "\n"),
              std::string::npos)
        << run.printed;

    const std::string run_folder = program + "run/";
    EXPECT_EQ(vanilla_testing::configparserCheck(
                  program + "ORBELGIS.INI",
                  "assert ini['Compatibility']['PreDatasetVB'] == '0', 'PreDatasetVB'\n"
                  "assert ini['Connections']['Registry'] == " + Py(program + "DSENROL.INI") + ", 'Registry'\n"
                  "assert ini['General']['DocumentName'] == " + Py(run_folder + "sample/sample.doc") + ", 'DocumentName'\n"
                  "assert ini['General']['QueryRestoreState'] == '0', 'QueryRestoreState'\n"
                  "assert ini['Paths']['Databases'] == " + Py(run_folder + "databases/") + ", 'Databases'\n"
                  "assert ini['Paths']['State'] == " + Py(run_folder + "sample/state/") + ", 'State'\n"
                  // The engine's own settings name the working copy's files, not the tree's.
                  "assert ini['Paths']['Symbols'] == " + Py(run_folder + "sample") + ", 'Symbols'\n"
                  "assert ini['Paths']['SymbolFile'] == 'sample.sym', 'SymbolFile'\n"
                  "assert ini['General']['DocumentStorageType'] == 'qdf', 'DocumentStorageType'\n"
                  // The component check lists the engine alone, and no module.
                  "assert dict(ini['COMPONENTS']) == {'Engine': 'TREVAST.OCX'}, 'COMPONENTS'\n"
                  "assert 'MODULES' not in ini, 'MODULES'\n"),
              "");
    EXPECT_EQ(vanilla_testing::configparserCheck(program + "DSENROL.INI",
                                                 "s = ini[" + Py(RUNHOME::RegisteredSourceName) + "]\n"
                                                 "assert s['Attributes'] == '3', 'Attributes'\n"
                                                 "assert s['AutoConnect'] == '1', 'AutoConnect'\n"
                                                 "assert s['Type'] == '1', 'Type'\n"
                                                 "assert s['ReadOnly'] == '0', 'ReadOnly'\n"
                                                 "assert s['ID'] == 'Auto', 'ID'\n"),
              "");
    EXPECT_EQ(vanilla_testing::configparserCheck(program + "LANGUAGE.INI",
                                                 "assert ini['Language']['ActiveLanguage'] == 'English'\n"),
              "");
    EXPECT_EQ(vanilla_testing::configparserCheck(
                  program + "USERKEEPER.INI",
                  "assert ini['Database']['Database'] == " + Py(run_folder + "USERS.MDB") + "\n"),
              "");
    // The one user, its password kept as a hash that the typed password matches.
    const std::string users =
        dao_testing::sqlite3_cli(run_folder + "USERS.MDB", "SELECT UserName, Expirable, Password FROM Users");
    EXPECT_EQ(users.substr(0, users.find("$")), std::string(RUNHOME::SampleUserName) + "|0|") << users;
    const std::string hash = users.substr(users.find('|', users.find('|') + 1) + 1);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << users;
    EXPECT_TRUE(userkeeper::PasswordMatches(hash.substr(0, hash.find('\n')), RUNHOME::SamplePassword));
    // The component record, empty, so that the first opening records without a question.
    EXPECT_EQ(dao_testing::sqlite3_cli(program + "COMPNTS.MDB", "SELECT COUNT(*) FROM Components"), "0");
    // The translator's database: English, with nothing to translate.
    EXPECT_EQ(dao_testing::sqlite3_cli(program + "ORBELGIS.LRT", "SELECT Language, LanguageID FROM Languages"),
              "English|1");
    EXPECT_EQ(dao_testing::sqlite3_cli(program + "ORBELGIS.LRT", "SELECT COUNT(*) FROM StringTranslations"), "0");
    for (const char* file : {"databases/EMPTY.MDB", "databases/TREVAST.MDB", "databases/CONFIG.MDB",
                             "databases/ATTRIBS.MDB", "sample/state/TREVAST.MDB", "sample/state/CONFIG.MDB",
                             "sample/state/ATTRIBS.MDB", "databases/FORMS.MDB", "sample/state/FORMS.MDB",
                             "sample/sample.doc",
                             // The main window's toolbars, read from the databases folder.
                             "databases/BARS.INI", "databases/BARS16.BMP"})
        EXPECT_TRUE(fs::is_regular_file(run_folder + file)) << file;
    // The installation's forms: the engine's kinds each enquired in its built-in form, the
    // working copy's the same; a new document copies the templates' forms and attributes.
    EXPECT_EQ(dao_testing::sqlite3_cli(run_folder + "sample/state/FORMS.MDB",
                                       "SELECT group_concat(printf('%X', ClassID) || '=' || FormName, ' ') FROM PerClass"),
              "A0000=PolylineEnquiry 940000=PolygonEnquiry 3E0000=TextEnquiry 510000=TextEnquiry "
              "B0000=SymbolEnquiry 520000=CircleArcEnquiry 290000=Dimension 410000=NetDimension "
              "900000=NetDimension");
    EXPECT_EQ(platform::ini::readString(program + "ORBELGIS.INI", "Paths", "InitialCustomDBs"),
              run_folder + "databases/");
    // The database the copy carries: the configuration's layers, then one for each of the
    // sample's styles, and a row on one of them for each of the sample's features.
    const std::string carried = RUNHOME::CarriedDatabasePath(program);
    EXPECT_EQ(dao_testing::sqlite3_cli(carried, "SELECT Name FROM Layers WHERE LayerID > 100 ORDER BY LayerID"),
              "Grid\nSheet\nStreets\nBuildings\nPark\nStreet Names\nDimensions\nTrees");
    EXPECT_EQ(dao_testing::sqlite3_cli(carried, "SELECT COUNT(*) FROM Layers WHERE LayerID < 100"),
              dao_testing::sqlite3_cli(run_folder + "databases/CONFIG.MDB", "SELECT COUNT(*) FROM Layers"));
    EXPECT_EQ(dao_testing::sqlite3_cli(carried, "SELECT COUNT(*), MIN(LayerID), MAX(LayerID) FROM Area0x00000001"),
              "76|101|108");
    // The working copy's document differs from the tree's (its source's Attributes); the
    // tree's sample is as it was.
    EXPECT_EQ(SampleBytes(), before);
    std::string copy;
    platform::sys::readWholeFile(run_folder + "sample/sample.doc", copy);
    EXPECT_NE(copy, before.at("sample.doc"));
}

TEST(RunHome, AGeneratorRunRenewsTheWorkingCopy) {
    const std::string program = vanilla_testing::folderText(platform::testing::testHome() / "program");
    fs::create_directories(program);
    ASSERT_EQ(RunGenerator(program).code, 0);
    const std::string copy = RUNHOME::WorkingCopyFolder(program);
    // What a run of the program leaves: working state, a changed document and settings.
    fs::create_directories(copy + "state/WORK.STG");
    std::ofstream(copy + "state/LOCAL.MDB") << "left";
    std::ofstream(copy + "sample.doc", std::ios::app) << "a stale working copy";
    std::ofstream(program + "ORBELGIS.INI", std::ios::app) << "[General]\nLastExitOK=0\n";
    std::string first;
    platform::sys::readWholeFile(RUNHOME::DatabasesFolder(program) + "CONFIG.MDB", first);

    const GeneratorRun again = RunGenerator(program);
    ASSERT_EQ(again.code, 0) << again.printed;
    EXPECT_FALSE(fs::exists(copy + "state/WORK.STG"));
    EXPECT_FALSE(fs::exists(copy + "state/LOCAL.MDB"));
    EXPECT_TRUE(fs::is_regular_file(copy + "state/TREVAST.MDB"));
    std::string document;
    platform::sys::readWholeFile(copy + "sample.doc", document);
    EXPECT_EQ(document.find("a stale working copy"), std::string::npos);
    EXPECT_EQ(vanilla_testing::configparserCheck(program + "ORBELGIS.INI",
                                                 "assert 'LastExitOK' not in ini['General'], 'LastExitOK'\n"),
              "");
}

namespace {

namespace com = platform::com;
namespace m = TREVAST_MODULE;

// The program started in process on a generated home: the login answered as the sample
// user types it, its pause passed on the manual clock; the document databases' state goes
// as the document tests' does.
class RunHomeProgram : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        com::CoInitialize(nullptr);
        makeUnitsLibraryOnce();
        ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
        // The form controls' classes, as the program registers the library beside it (the
        // toolbars' layer list is their combo).
        std::string error;
        auto* controls = com::ModuleLoader::load(ORBEL_BINARY_ROOT "/vanilla/formwidgets.so", &error);
        ASSERT_NE(controls, nullptr) << error;
        ASSERT_EQ(controls->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
        program = vanilla_testing::folderText(platform::testing::testHome() / "program");
        fs::create_directories(program);
        const GeneratorRun run = RunGenerator(program);
        ASSERT_EQ(run.code, 0) << run.printed;
        m::SetProgramFolder(program);
        // The program's own folder holds the modules its settings list (the DXF import).
        setenv("ORBEL_MODULE_PATH", ORBEL_BINARY_ROOT "/vanilla", 1);
        answerModal<frmLogin>([](frmLogin& login) {
            login.txtUser().setText(RUNHOME::SampleUserName);
            login.txtPassword().setText(RUNHOME::SamplePassword);
            login.cmdOK().setValue(true);
        });
        platform::sys::useManualClock(true);
        vanilla_testing::resetStartupState();
    }
    void TearDown() override {
        DocDbTest::TearDown();
        platform::sys::useManualClock(false);
        LOGIN_MODULE::LoggedInUser.clear();
        vanilla_testing::resetStartupState();
        m::SetProgramFolder("");
        unsetenv("ORBEL_MODULE_PATH");
        com::CoUninitialize();
    }
    // Main on the home, then the default configuration set the document tests read; the main
    // window, or none.
    frmTrevast* StartOnHome() {
        m::Main();
        auto* window = dynamic_cast<frmTrevast*>(m::CurrentMainForm);
        if (window) LoadDefaultConfigSet();
        return window;
    }
    std::string program;
};

std::vector<std::int32_t> AreaIDs(const com::Late& document) {
    std::vector<std::int32_t> ids;
    com::Late(document.get("Areas")).for_each([&](const com::Variant& id) { ids.push_back(platform::vb::CLng(id)); });
    return ids;
}

// A new area of the document's own source (0) made through the engine's face, numbered as
// asked (65535: the next free number).
com::Late NewAreaOfTheDocument(const com::Late& document, const char* name, std::int32_t number = 65535) {
    return com::Late(document.call("NewAreaIn", {com::Variant::from_utf8(name), com::Variant(std::int32_t{0}),
                                                 com::Variant(number)}));
}

std::int32_t AttributesOfArea(const com::Late& document, std::int32_t areaID) {
    const com::Late source(document.call("DatasourceFor", {com::Variant(areaID)}));
    return source ? platform::vb::CLng(source.get("Attributes")) : -1;
}

}  // namespace

TEST_F(RunHomeProgram, TheSampleOpensWhereItsAreasAndANewOneMayBeEdited) {
    m::Main();
    auto* window = dynamic_cast<frmTrevast*>(m::CurrentMainForm);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->loaded());
    EXPECT_EQ(LOGIN_MODULE::LoggedInUser, RUNHOME::SampleUserName);
    const com::Late document(m::MapDocument);
    ASSERT_TRUE(document);
    EXPECT_EQ(platform::vb::CStr(document.get("FileName")), RUNHOME::DocumentPath(program));

    const std::vector<std::int32_t> areas = AreaIDs(document);
    ASSERT_FALSE(areas.empty());
    for (std::int32_t id : areas) EXPECT_EQ(AttributesOfArea(document, id), RUNHOME::EditableAttributes) << id;
    // The capture toolbars of the home's configuration, with the one layer list (filled from
    // the document's Layers rows).
    ASSERT_TRUE(window->mnuViewToolbars().Visible());
    EXPECT_EQ(window->mnuViewToolbarsList(0).Caption(), "Navigate");
    EXPECT_EQ(window->CurrentLayerLists().size(), 1u);
    // Settings read as their defaults, as the document tests have them (the configuration
    // sets come with the document's opening).
    LoadDefaultConfigSet();

    // A new area of the document's own source, made by the engine through its face, reaches
    // the main window's relay, which keeps it and records it editable.
    std::vector<std::string> heard;
    auto relay = window->tvxView().ObjectEvent;
    window->tvxView().ObjectEvent = [&](const std::string& name, std::vector<com::Variant>& args) {
        if (name == "UpdateArea" && args.size() == 3)
            heard.push_back(std::to_string(platform::vb::CLng(args[0])) + " " + platform::vb::CStr(args[1]));
        relay.raise(-1, name, args);
    };
    const com::Late area = NewAreaOfTheDocument(document, "Survey");
    window->tvxView().ObjectEvent = relay;
    ASSERT_TRUE(area);
    const std::int32_t id = platform::vb::CLng(area.get("AreaID"));
    EXPECT_EQ(heard, (std::vector<std::string>{std::to_string(frmTrevast::kAreaCreated) + " Survey"}));
    EXPECT_TRUE(window->AreaReportOK);
    EXPECT_EQ(AttributesOfArea(document, id), RUNHOME::EditableAttributes);
    EXPECT_EQ(AREAS_MODULE::GetAreaName(id), "Survey");
    EXPECT_FALSE(AREAS_MODULE::AreaIsReadOnly(id));
}

TEST_F(RunHomeProgram, TheFirstOpeningRecordsTheEngineWithoutAQuestion) {
    m::Main();
    const com::Late document(m::MapDocument);
    ASSERT_TRUE(document);
    std::string loaded = platform::vb::CStr(document.get("LoadedModules"));
    const std::size_t shown = boxes().boxes().size();
    EXPECT_TRUE(COMPNTS_MODULE::CheckComponentsSetup(loaded));
    EXPECT_EQ(boxes().boxes().size(), shown);
    const std::string engine = frmSplash::GetCorePath();
    ASSERT_FALSE(engine.empty());
    // The engine's file as the splash finds it, and the DXF import module the settings list.
    EXPECT_EQ(dao_testing::sqlite3_cli(program + "COMPNTS.MDB",
                                       "SELECT ModuleName, ModulePath, Version FROM Components ORDER BY ModuleName"),
              "drawex_in.so|" ORBEL_BINARY_ROOT "/vanilla|1.0.0.0\nTREVAST.OCX|" +
                  fs::path(engine).parent_path().string() + "|" + frmSplash::GetFileVersion(engine));
    EXPECT_FALSE(COMPNTS_MODULE::IsModuleRecorded("TREVAST"));
}

namespace {

// Pixels of the picture dark enough for the map's lines and names (the main window draws the
// sample in the engine's default black; its frame and menus are grey and white).
// Pixels drawn in ink: one channel at least well below the window's light greys.
int InkPixels(const QImage& picture) {
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (std::min({qRed(p), qGreen(p), qBlue(p)}) < 64) ++ink;
        }
    return ink;
}

std::string Git(const std::string& arguments) {
    const std::string command = "git -C '" + std::string(ORBEL_SOURCE_ROOT) + "' " + arguments + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

}  // namespace

// What a user without a display gets from `make run`: the script generates the home, starts
// the program under Xvfb, types the sample login into its login window and has the main
// window's first complete paint written. The tree's sample stays as checked out; the working
// copy in the build tree holds the working state of the open.
TEST(MakeRun, ShowsTheSampleInTheMainWindowUnderXvfb) {
    const fs::path build = ORBEL_BINARY_ROOT;
    const fs::path printed = platform::testing::testHome() / "run.out";
    // Compared with the tree as it stands, so that work not yet committed does not count.
    const std::string before = Git("status --porcelain testdata");
    const std::string command = "cd '" + std::string(ORBEL_SOURCE_ROOT) + "' && env -u DISPLAY ORBEL_HOME='" +
                                (platform::testing::testHome() / "data").string() + "' bash scripts/run.sh '" +
                                build.string() + "' >'" + printed.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string said;
    platform::sys::readWholeFile(printed, said);
    const fs::path shot = build / "orbelgis-screenshot.png";
    EXPECT_NE(said.find(std::string("User name: ") + RUNHOME::SampleUserName), std::string::npos) << said;
    EXPECT_NE(said.find(shot.string() + "\n"), std::string::npos) << said;
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(shot.string()))) << said;
    EXPECT_GE(picture.width(), 400);
    // The sheet's grid, streets and buildings: over 12,000 pixels of ink; the window with an
    // empty map has under 2,000 (its frame, menus and scroll bars).
    EXPECT_GT(InkPixels(picture), 5000);
    EXPECT_EQ(Git("status --porcelain testdata"), before);
    const std::string program = vanilla_testing::folderText(build / "vanilla");
    EXPECT_TRUE(fs::exists(RUNHOME::StateFolder(program) + "WORK.STG")) << RUNHOME::StateFolder(program);
}

// ---- the main window's area relay on the engine of the generated home ----

namespace {

// The document databases' tables as their files hold them, the working database's after
// TREVAST.MDB's.
std::string DocumentTables() {
    std::string dump = dao_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, ".dump");
    if (!DBMGR_MODULE::LocalPath.empty() && fs::exists(DBMGR_MODULE::LocalPath))
        dump += "\n-- working database\n" + dao_testing::sqlite3_cli(DBMGR_MODULE::LocalPath, ".dump");
    return dump;
}

// The area reports the relay answered while it lives ("code name id", the id as answered),
// and the tables as they stood after each removal was handled.
class AreaReports {
public:
    explicit AreaReports(frmTrevast& window) : window_(window), relay_(window.tvxView().ObjectEvent) {
        window.tvxView().ObjectEvent = [this](const std::string& name, std::vector<com::Variant>& args) {
            relay_.raise(-1, name, args);
            if (name != "UpdateArea" || args.size() != 3) return;
            const std::int32_t code = platform::vb::CLng(args[0]);
            heard.push_back(std::to_string(code) + " " + platform::vb::CStr(args[1]) + " " +
                            std::to_string(platform::vb::CLng(args[2])));
            if (code == frmTrevast::kAreaRemoved) afterRemoval = DocumentTables();
        };
    }
    ~AreaReports() { window_.tvxView().ObjectEvent = relay_; }
    std::vector<std::string> heard;
    std::string afterRemoval;

private:
    frmTrevast& window_;
    decltype(std::declval<frmTrevast&>().tvxView().ObjectEvent) relay_;
};

bool HasAreasRow(std::int32_t id) {
    return dao_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                    "SELECT COUNT(*) FROM Areas WHERE AreaID = " + std::to_string(id)) == "1";
}

}  // namespace

TEST_F(RunHomeProgram, TheSystemAreasSecondUnloadReportAddsNothing) {
    frmTrevast* window = StartOnHome();
    ASSERT_NE(window, nullptr);
    const com::Late document(m::MapDocument);
    const com::Late system(document.get("Area", {com::Variant(std::int32_t{1})}));
    ASSERT_TRUE(system);
    // The sample's system area, and one whose sheet has a name of its own (no Default area's
    // name for the records to pass over).
    system.put("SheetName", com::Variant::from_utf8("Base"));
    AreaReports reports(*window);
    document.call("UnloadArea", {com::Variant(std::int32_t{1})});
    EXPECT_EQ(reports.heard, (std::vector<std::string>{std::to_string(frmTrevast::kAreaRemoved) + " Base 1",
                                                       std::to_string(frmTrevast::kAreaCreated) + " Base 1"}))
        << "the engine's two reports, the id answered unchanged";
    EXPECT_EQ(DocumentTables(), reports.afterRemoval) << "the second report added nothing";
    EXPECT_FALSE(HasAreasRow(1));
}

TEST_F(RunHomeProgram, AnOrdinaryAreasIdGivenAgainIsANewArea) {
    frmTrevast* window = StartOnHome();
    ASSERT_NE(window, nullptr);
    const com::Late document(m::MapDocument);
    const com::Late first = NewAreaOfTheDocument(document, "Survey");
    ASSERT_TRUE(first);
    const std::int32_t id = platform::vb::CLng(first.get("AreaID"));
    ASSERT_TRUE(HasAreasRow(id));
    AreaReports reports(*window);
    document.call("UnloadArea", {com::Variant(id)});
    EXPECT_FALSE(HasAreasRow(id));
    // The same number asked for again: the engine gives the area the same id.
    const com::Late again = NewAreaOfTheDocument(document, "Resurvey", id & 0xFFFF);
    ASSERT_TRUE(again);
    ASSERT_EQ(platform::vb::CLng(again.get("AreaID")), id);
    EXPECT_EQ(reports.heard, (std::vector<std::string>{std::to_string(frmTrevast::kAreaRemoved) + " Survey " + std::to_string(id),
                                                       std::to_string(frmTrevast::kAreaCreated) + " Resurvey " +
                                                           std::to_string(id)}));
    EXPECT_TRUE(window->AreaReportOK);
    EXPECT_TRUE(HasAreasRow(id));
    EXPECT_EQ(AREAS_MODULE::GetAreaName(id), "Resurvey");
    EXPECT_TRUE(DBMGR_MODULE::TrevastDB->tables().contains(AREAS_MODULE::AreaTableName(id)));
}

TEST_F(RunHomeProgram, ANewAreaOfTheEditableSourceIsWritable) {
    frmTrevast* window = StartOnHome();
    ASSERT_NE(window, nullptr);
    const com::Late document(m::MapDocument);
    ASSERT_EQ(AttributesOfArea(document, 1), RUNHOME::EditableAttributes);
    const com::Late area = NewAreaOfTheDocument(document, "Survey");
    ASSERT_TRUE(area);
    const std::int32_t id = platform::vb::CLng(area.get("AreaID"));
    EXPECT_FALSE(AREAS_MODULE::AreaIsReadOnly(id));
    // The writable region brings the area object in line with its row.
    area.put("ReadOnly", com::Variant(true));
    HOOKS_MODULE::SetWritableRegion();
    EXPECT_FALSE(platform::vb::CBool(area.get("ReadOnly")));
    EXPECT_TRUE(boxes().boxes().empty() || boxes().boxes().back().text.find("writable region") == std::string::npos);
}

namespace {

// The form controls' library beside the program, registered as the program registers it.
void RegisterFormControls() {
    std::string error;
    auto* library = com::ModuleLoader::load(ORBEL_BINARY_ROOT "/vanilla/formwidgets.so", &error);
    ASSERT_NE(library, nullptr) << error;
    ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
}

}  // namespace

// What a user of `make run` does first: File > Current Area makes a new area over the
// document and makes it current, a line drawn then lands in it (its row on disk), and F on
// the map opens a floating view.
TEST_F(RunHomeProgram, ANewAreaIsMadeCurrentAndDrawnIntoAndFOpensAFloatingView) {
    RegisterFormControls();
    frmTrevast* window = StartOnHome();
    ASSERT_NE(window, nullptr);
    const com::Late document(m::MapDocument);

    window->mnuFileCurrentArea().click();
    frmCurrentArea& areas = forms::ThisModule().instance<frmCurrentArea>();
    ASSERT_TRUE(areas.loaded());
    areas.cmdNewArea().setValue(true);
    areas.lblAreaName().setCaption("Survey");
    areas.cmdCreate().setValue(true);
    std::int16_t loaded = 0;
    const std::int32_t id = AREAS_MODULE::GetAreaByName("Survey", loaded);
    ASSERT_GT(id, 1);
    areas.cmdOK1().setValue(true);
    EXPECT_FALSE(areas.loaded());
    ASSERT_EQ(AREAS_MODULE::GetCurrentArea(), id);
    EXPECT_EQ(m::ReadOnlyReasons(), 0);

    const com::Variant made = document.call("NewFeature", {com::Variant(std::int32_t{0xA0000})});
    const com::Late line(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
    const double x = platform::vb::CDbl(document.get("Left")) + 10, y = platform::vb::CDbl(document.get("Bottom")) + 10;
    line.call("AppendPoint", {com::Variant(x), com::Variant(y), com::Variant(0.0)});
    line.call("AppendPoint", {com::Variant(x + 50), com::Variant(y + 50), com::Variant(0.0)});
    document.call("AddFeature", {made});
    EXPECT_EQ(platform::vb::CLng(line.get("AreaID")), id);
    EXPECT_EQ(dao_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT COUNT(*) FROM " +
                                                                      AREAS_MODULE::AreaTableName(id) +
                                                                      " WHERE FeatureID = " +
                                                                      std::to_string(platform::vb::CLng(line.get("ID")))),
              "1");

    window->Show();
    platform::win::setInjectedCursorPos({200, 200});
    platform::win::SendMessage(static_cast<platform::win::HWND>(window->tvxView().controlWindow()),
                               platform::win::WM_CHAR, static_cast<std::uintptr_t>('F'), 0);
    frmTrevast* floating = nullptr;
    forms::FormsCollection& forms = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < forms.Count(); ++i)
        if (auto* view = dynamic_cast<frmTrevast*>(&forms.Item(i)); view && view->IsFloatingView()) floating = view;
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->Caption(), "Subview*");
    EXPECT_EQ(m::ActiveViewForm, floating);
    floating->Unload();
}

// In `make run`: a click on the outline of one of the sample's buildings and the Enquiry
// button open the building's form; Taps > Polygon > Convert makes it a polygon, a polygon
// made from clicks over its corner and Taps > Polygon > Union make the two the building's one
// polygon, and one undo parts them again.
TEST_F(RunHomeProgram, ATapEnquiryOpensAFormAndTwoTappedPolygonsUnite) {
    namespace vb = platform::vb;
    using com::Late;
    using com::Variant;
    RegisterFormControls();
    frmTrevast* window = StartOnHome();
    ASSERT_NE(window, nullptr);
    window->Show();
    CONFIG_MODULE::SetConfigProperty("AutoSaveEnabled", Variant(false));
    const Late document(m::MapDocument);
    document.put("TapSnappingModes", Variant(std::int32_t{1}));
    const auto features = [&](std::int32_t classID) {
        return mainwin_testing::DocumentFeatures(document, classID);
    };
    // The largest of the buildings, closed outlines on their layer.
    Late building;
    double left = 0, bottom = 0, width = 0, height = 0;
    for (const Late& f : features(0xA0000)) {
        if (FEATURES_MODULE::GetFeatureLayerName(f, 0, 0) != "Buildings" || !vb::CBool(f.get("ClosedFlag"))) continue;
        const Late bounds = ENGINECALL::ObjectOf(f.get("Bounds"));
        const double w = vb::CDbl(bounds.get("Width")), h = vb::CDbl(bounds.get("Height"));
        if (w * h <= width * height) continue;
        building = f;
        left = vb::CDbl(bounds.get("Left"));
        bottom = vb::CDbl(bounds.get("Bottom"));
        width = w;
        height = h;
    }
    ASSERT_TRUE(building);
    std::int32_t areaID = vb::CLng(building.get("AreaID")), id = vb::CLng(building.get("ID"));
    const std::size_t polygons = features(0x940000).size();
    const double cx = left + width / 2, cy = bottom + height / 2, dx = width / 2, dy = height / 2;
    // The building fills the view's middle.
    window->View().call("ZoomTo", {Variant(std::max(width, height) / 50), Variant(cx), Variant(cy)});
    platform::sys::useManualClock(true);
    struct RealClock {
        ~RealClock() { platform::sys::useManualClock(false); }
    } realClock;
    const auto click = [&](double x, double y) { mainwin_testing::ClickMapAt(*window, x, y); };

    // On the left side, near the grid line across the building's middle.
    click(left, cy);
    ASSERT_EQ(vb::CLng(document.get("TapCount")), 1);
    // The picker offers both features the tap hit, by layer: the building is taken.
    std::vector<std::string> offered;
    answerModal<frmVerify>([&](frmVerify& picker) {
        const std::int32_t n = vb::CLng(picker.List().get("ListCount"));
        std::int16_t chosen = -1;
        for (std::int32_t i = 0; i < n; ++i) {
            offered.push_back(vb::CStr(picker.List().get("List", {Variant(i)})));
            if (offered.back().find("Buildings") != std::string::npos) chosen = static_cast<std::int16_t>(i);
        }
        picker.List().put("ListIndex", Variant(chosen));
        picker.cmdOK_Click();
    });
    std::string tag = "TAPSENQUIRY";
    std::int16_t down = 0;
    window->RunToolbarCommand(tag, down);
    EXPECT_EQ(offered.size(), 2u);
    ASSERT_NE(m::aForm, nullptr);
    EXPECT_TRUE(m::aForm->loaded());
    EXPECT_EQ(m::aForm->Tag(), m::EnquiryTag(areaID, id));
    m::aForm->Unload();

    window->MenuEntry("mnuTapsPolygonConvertPolygon").Click.raise(-1);
    const Late converted = ENGINECALL::ObjectOf(document.call("Feature", {Variant(areaID), Variant(id)}));
    ASSERT_TRUE(converted);
    ASSERT_EQ(vb::CLng(converted.get("ClassID")), 0x940000);
    // Areas in user square units, as the bounds are.
    const double before = vb::CDbl(converted.call("Area2"));
    // A square over the building's top right corner, then a tap in each polygon.
    for (const auto& [x, y] : {std::pair{cx + dx / 2, cy + dy / 2}, std::pair{cx + 1.5 * dx, cy + dy / 2},
                               std::pair{cx + 1.5 * dx, cy + 1.5 * dy}, std::pair{cx + dx / 2, cy + 1.5 * dy}})
        click(x, y);
    window->MenuEntry("mnuTapsPolygonCreatePolygon").Click.raise(-1);
    ASSERT_EQ(features(0x940000).size(), polygons + 2);
    click(cx - dx / 2, cy - dy / 2);
    click(cx + 1.25 * dx, cy + 1.25 * dy);
    window->MenuEntry("mnuTapsPolygonOperationUnion").Click.raise(-1);
    EXPECT_EQ(vb::CLng(document.get("TapCount")), 0);
    ASSERT_EQ(features(0x940000).size(), polygons + 1);
    const auto areaOf = [&] {
        return vb::CDbl(ENGINECALL::ObjectOf(document.call("Feature", {Variant(areaID), Variant(id)})).call("Area2"));
    };
    // The square's part outside the building joined it.
    EXPECT_GT(areaOf(), before);
    EXPECT_LT(areaOf(), before + width * height / 4);
    window->mnuEditUndo().click();
    EXPECT_EQ(features(0x940000).size(), polygons + 2);
    EXPECT_NEAR(areaOf(), before, before * 1e-9);
}

// File > Import in `make run`: the drawing beside the sample, chosen in the import dialog,
// comes in as a new area of its own through the DXF import module, its features in the
// document database and in the engine's area.
TEST_F(RunHomeProgram, FileImportBringsTheSampleDrawingIntoANewArea) {
    // The home captures; this run views.
    ASSERT_NE(platform::ini::WritePrivateProfileString("Functionality", "Mode", "VIEW",
                                                       (program + "ORBELGIS.INI").c_str()),
              0);
    frmTrevast* window = StartOnHome();
    ASSERT_NE(window, nullptr);
    const std::string drawing = program + "roads.dxf";
    fs::copy_file(ORBEL_SOURCE_ROOT "/testdata/sample/roads.dxf", drawing);
    std::string filters;
    boxes().expectFileDialog([&](const platform::ui::FileDialogRequest& request) {
        filters = request.filter;
        return platform::ui::FileDialogAnswer::choose(request, drawing);
    });
    window->mnuFileImport().click();
    EXPECT_NE(filters.find("*.dxf"), std::string::npos) << filters;
    for (int turn = 0; turn < 100 && IMPORT_MODULE::ImportTotal != 0; ++turn) platform::win::MessageLoop::advance(5);
    ASSERT_EQ(IMPORT_MODULE::ImportTotal, 0);
    EXPECT_EQ(IMPORT_MODULE::ImportLoaded, 1);

    std::int16_t loaded = 0;
    // The engine names a drawing's area after the file as it was given.
    const std::int32_t id = AREAS_MODULE::GetAreaByName(drawing, loaded);
    ASSERT_NE(id, DBMGR_MODULE::NoID) << dao_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT * FROM Areas");
    ASSERT_GT(id, 1);
    // Outside capture the program's imports are read-only: the area is loaded, Default stays
    // current.
    EXPECT_TRUE(AREAS_MODULE::AreaIsReadOnly(id));
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), 1);
    // Three lines, a polyline, a text and a point.
    const std::string rows = "SELECT COUNT(*) FROM " + AREAS_MODULE::AreaTableName(id);
    EXPECT_EQ(dao_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, rows), "6");
    const com::Late area(com::Late(m::MapDocument).get("Area", {com::Variant(id)}));
    ASSERT_TRUE(area);
    EXPECT_TRUE(platform::vb::CBool(area.get("ReadOnly")));
    EXPECT_GT(platform::vb::CDbl(area.get("FeaturesWidth")), 0);
}

// File > Build Gazetteer on the home: the sample's place names beside the working copy, all
// three files chosen, fill the gazetteer table the settings name.
TEST_F(RunHomeProgram, TheSamplePlaceNamesBuildTheGazetteer) {
    using namespace std::string_literals;
    frmTrevast* window = StartOnHome();
    ASSERT_NE(window, nullptr);
    window->MenuEntry("mnuFileBuildGazetteer").click();
    frmConfigGaz& dialog = platform::forms::ThisModule().instance<frmConfigGaz>();
    std::string places = RUNHOME::PlacesFolder(program);
    places.pop_back();
    boxes().expectFileDialog([&](const platform::ui::FileDialogRequest& request) {
        return platform::ui::FileDialogAnswer::choose(request,
                                                      places + "\0village.ntf\0farms.ntf\0river.ntf"s);
    });
    dialog.lblFilename().Click.raise(-1);
    answerNextMessage(1, "Gazetteer build is finished. 3 out of 3 files were read during the build.");
    dialog.cmdBuild().setValue(true);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(dao_testing::sqlite3_cli(RUNHOME::GazetteerPath(program),
                                       "SELECT Name FROM Gazetteer WHERE Name IN ('Church', '42', 'Weir Pool') ORDER BY Name"),
              "42\nChurch\nWeir Pool");
    EXPECT_EQ(dao_testing::sqlite3_cli(RUNHOME::GazetteerPath(program), "SELECT COUNT(*) FROM Gazetteer"), "9");
}
