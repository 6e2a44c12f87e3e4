// The start-up sequence: the real Main over a program folder and a data folder of the test's
// own, up to the main window, with the login answered and every message box scripted.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "phrasebook/TYPECONV.h"
#include "phrasebook/tests/lrt_fixture.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/sys/clock.h"
#include "platform/sys/faults.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "lib/units/UNITS.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "platform/window/window.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "userkeeper/USERKEEPER_MODULE.h"
#include "vanilla/startup/LOGIN_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmLogin.h"

// Declared by hand, so it must be kept in step with the definition: with C linkage the linker does
// not notice a different signature.
extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace {

namespace fs = std::filesystem;
namespace m = TREVAST_MODULE;
namespace sys = platform::sys;
using vanilla_testing::ProgramEnded;

// The environment variable as it was before the case.
struct SavedVariable {
    // Keeps the pointer, not a copy of the name, so the name must outlive the object; the test
    // passes string literals.
    explicit SavedVariable(const char* n) : name(n), value(sys::getEnv(n)) {}
    // A variable that was not set is removed again instead of being set to an empty text, so both
    // states come back as they were, also when a test leaves early.
    ~SavedVariable() {
        if (value) sys::setEnv(name, *value);
        else sys::unsetEnv(name);
    }
    const char* name;
    std::optional<std::string> value;
};

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// the same as an empty file, so callers that must tell them apart check for the file first.
std::string WholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets up what Main needs to reach the main window: a program folder, a translator database, a
// user database and an answer for the login dialog. Each case then changes only the part it is
// about.
class MainTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The start-up sequence alone: the main window shows without opening a document.
        frmTrevast::OpensAtStart = false;
        // Comes before the engine is registered and is paired with CoUninitialize at the end of
        // TearDown.
        platform::com::CoInitialize(nullptr);
        ASSERT_EQ(OrbelRegisterEngine(), platform::com::S_OK);
        program = platform::testing::testHome() / "program";
        fs::create_directories(program);
        m::SetProgramFolder(vanilla_testing::folderText(program));
        // The translator's database; its absence would be a message of its own.
        phrasebook_testing::LrtContents lrt;
        // English is the language expected when none is chosen; German is there for the case that
        // names it in LANGUAGE.INI.
        lrt.languages = {{"English", 1}, {"German", 2}};
        phrasebook_testing::makeLrt("program/ORBELGIS.LRT", lrt);
        // The login's user database, and the user the login dialog is answered with.
        const std::string users = (platform::testing::testHome() / "users.mdb").string();
        ASSERT_TRUE(userkeeper::CreateUserDatabase(users));
        ASSERT_TRUE(userkeeper::AddUser(users, "surveyor", kPassword, false, 46000));
        std::ofstream(program / "USERKEEPER.INI") << "[Database]\r\nDatabase=" << users << "\r\n";
        // The answer serves each login of the test, however often Main runs. A case that puts
        // another in its place has to set this one again.
        answerModal<frmLogin>(LogIn);
        // The login's pause passes on the manual clock.
        sys::useManualClock(true);
        // The cases' temporary folder.
        temp = platform::testing::testHome() / "temp";
        fs::create_directories(temp);
        // Main takes its temporary folder from the environment, so the copies it makes land in a
        // folder the cases can inspect.
        sys::setEnv("TMP", temp.string());
        vanilla_testing::resetStartupState();
    }
    void TearDown() override {
        // A static switch shared by the whole process, so it is turned on again for tests that
        // expect the window to open a document.
        frmTrevast::OpensAtStart = true;
        AppTest::TearDown();
        sys::useManualClock(false);
        LOGIN_MODULE::LoggedInUser.clear();
        vanilla_testing::resetStartupState();
        m::SetProgramFolder("");
        platform::com::CoUninitialize();
    }
    // Replaces the whole file. An empty text leaves an empty file, which is a different case from
    // having no ORBELGIS.INI.
    void WriteIni(const std::string& text) { std::ofstream(program / "ORBELGIS.INI", std::ios::trunc) << text; }
    static std::string IniValue(const std::string& file, const char* section, const char* key) {
        return platform::vb::CStr(INIFILE_MODULE::QuilGetINIFileValue(file, section, key, "<none>"));
    }
    // Runs Main; true when it ended the program.
    static bool MainEnds() {
        // The end of the program arrives as a ProgramEnded exception; any other exception goes on
        // to the test. A false result only says that Main returned: it also does so after
        // reporting a setting it could not read, with no main window up.
        try {
            m::Main();
        } catch (const ProgramEnded&) {
            return true;
        }
        return false;
    }
    // The window must also be the one CurrentMainForm points to, not merely be visible.
    static bool MainWindowShown() {
        frmTrevast& window = platform::forms::ThisModule().instance<frmTrevast>();
        return window.loaded() && window.Visible() && m::CurrentMainForm == &window;
    }
    // The forms a run left, closed without the main window's clean end: as a killed program
    // leaves its files.
    void Crash() {
        // Unloading the main window writes the clean-exit marker into this file. Its text is
        // therefore read before the forms go and written back after, so the next start finds
        // LastExitOK as a killed program would leave it. If there was no file, nothing is put
        // back.
        const bool there = fs::exists(program / "ORBELGIS.INI");
        const std::string ini = there ? WholeFile(program / "ORBELGIS.INI") : std::string();
        // The loop unloads the last form until none is left, so every loaded form must agree to
        // go; one that refuses would keep it running.
        platform::forms::FormsCollection& loaded = platform::forms::ThisModule().Forms();
        while (loaded.Count() > 0) loaded.Item(static_cast<std::int16_t>(loaded.Count() - 1)).Unload();
        // Written in binary, as it was read, so the line ends do not change on the way through.
        if (there) std::ofstream(program / "ORBELGIS.INI", std::ios::trunc | std::ios::binary) << ini;
        // The start-up globals would otherwise survive into the next run, which a new process
        // would not see.
        vanilla_testing::resetStartupState();
    }

    static constexpr const char* kPassword = "field-work";
    // The login dialog answered as the user logs in.
    static void LogIn(frmLogin& login) {
        // The blank and the capital are deliberate: the row is stored as "surveyor", and a case
        // checks that LoggedInUser keeps the name as typed.
        login.txtUser().setText(" Surveyor");
        login.txtPassword().setText(kPassword);
        login.cmdOK().setValue(true);
    }
    fs::path program;
    fs::path temp;
};

// A part of the warning's text, enough to recognise it.
constexpr const char* kSafeMode = "did not exit cleanly";

// Runs Main once or more per case, each with its own ORBELGIS.INI, files and scripted messages.
// The cases share the fixture's folders, so the loop at the end clears the settings files between
// them.
TEST_F(MainTest, EdgeCasesOfTheStartUpSequence) {
    // One case unsets both variables; their values from before the test return when it ends, even
    // if an assertion leaves it early.
    SavedVariable tmp("TMP"), tempVariable("TEMP");
    // This text ends with a separator, so file names can be joined to it directly.
    const std::string home = vanilla_testing::folderText(program);
    struct Case {
        const char* what;
        const char* ini;  // nullptr: no ORBELGIS.INI
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a program folder that takes no file runs on copies in the data and temporary folders",
         "[Functionality]\nMode=query\n",
         [&] {
             std::ofstream(program / "DSENROL.INI") << "[Sources]\n";
             std::ofstream(program / "COMPNTS.MDB") << "components";
             // An older copy in the data folder is replaced.
             const fs::path windows = sys::dataFolder() / "ORBELGIS.INI";
             // Its mode differs from the one in the program folder, so the OpMode check further
             // down tells which of the two files was read.
             std::ofstream(windows) << "[Functionality]\nMode=VIEW\n";
             // Makes the copy one hour older than the original; two files written in the same
             // moment would leave it open which is newer.
             fs::last_write_time(windows, fs::last_write_time(program / "ORBELGIS.INI") - std::chrono::hours(1));
             sys::FaultPlan plan;
             // The first file creation fails with EACCES and later ones succeed. With crash off
             // the call reports the error to its caller and the program runs on.
             plan.failAt = 1;
             plan.kinds = sys::fileCallBit(sys::FileCall::create);
             plan.crash = false;
             plan.error = EACCES;
             {
                 // The faults hold only inside this block, so the checks after it read and open
                 // files normally.
                 sys::ScopedFaults faults(plan);
                 EXPECT_FALSE(MainEnds());
                 ASSERT_TRUE(faults.plan.faulted);
                 // The failed call must be the trial file Main writes to learn whether the folder
                 // takes files; a failure elsewhere would prove nothing about that.
                 EXPECT_EQ(fs::path(faults.plan.log.front().path).filename(), "temp.txt");
             }
             EXPECT_TRUE(m::ProgramDirReadOnly);
             EXPECT_EQ(m::WindowsDir, vanilla_testing::folderText(sys::dataFolder()));
             EXPECT_EQ(m::MainIniPath, m::WindowsDir + "ORBELGIS.INI");
             // Mode "query" is 2, while the older copy's VIEW would have given 0.
             EXPECT_EQ(m::OpMode, 2) << "read from the copy";
             EXPECT_EQ(WholeFile(temp / "COMPNTS.MDB"), "components");
             EXPECT_EQ(WholeFile(temp / "DSENROL.INI"), "[Sources]\n");
             // The Registry entry points to the copy in the temporary folder and is written to the
             // copied INI file; the next check shows that the original was left alone.
             EXPECT_EQ(IniValue(m::MainIniPath, "Connections", "Registry"), m::tmpDir + "DSENROL.INI");
             EXPECT_EQ(IniValue(home + "ORBELGIS.INI", "Connections", "Registry"), "<none>");
             EXPECT_TRUE(MainWindowShown());
         }},
        {"a login refused ends the program before anything of start-up", "",
         [&] {
             answerModal<frmLogin>([](frmLogin& login) { login.cmdCancel().setValue(true); });
             EXPECT_TRUE(MainEnds());
             // Puts the normal answer back, since the cases after this one need to log in.
             answerModal<frmLogin>(LogIn);
             EXPECT_EQ(platform::forms::ThisModule().Forms().Count(), 0);
             EXPECT_EQ(m::ExeDir, "") << "the folders are not set";
             EXPECT_FALSE(m::AppTranslator);
         }},
        {"a read-only program folder without its ORBELGIS.INI cannot be copied: the report, the end",
         nullptr,
         [&] {
             // The folder counts as read-only as before, but this case has no ORBELGIS.INI to
             // copy, so the failure comes from the copying.
             sys::FaultPlan plan;
             plan.failAt = 1;
             plan.kinds = sys::fileCallBit(sys::FileCall::create);
             plan.crash = false;
             sys::ScopedFaults faults(plan);
             answerNextMessage(1, "An error has occurred in Main: File not found (Error #53). OrbelGIS cannot");
             EXPECT_TRUE(MainEnds());
             EXPECT_EQ(boxes().boxes().back().style(), 16u);
             EXPECT_FALSE(platform::forms::ThisModule().instance<frmTrevast>().loaded());
         }},
        {"a State that cannot be made: the message, the end", "",
         [&] {
             // A plain file called "taken" stands where the path needs a folder, so nothing can be
             // created below it.
             std::ofstream(program / "taken") << "a file";
             WriteIni("[Paths]\nState=" + home + "taken/state\n");
             // The expected text is built with StdFmtMsg from the same pattern and path, so the
             // check follows the formatter's own line break.
             answerNextMessage(1, STDFMT_MODULE::StdFmtMsg("Unable to create state directory^n^1",
                                                           {platform::com::Variant::from_utf8(home + "taken/state")}));
             EXPECT_TRUE(MainEnds());
             EXPECT_EQ(boxes().boxes().back().style(), 48u);
             EXPECT_FALSE(platform::forms::ThisModule().instance<frmTrevast>().loaded());
         }},
        {"without ORBELGIS.INI every setting is its default and nothing is written", nullptr,
         [&] {
             EXPECT_FALSE(MainEnds());
             EXPECT_EQ(LOGIN_MODULE::LoggedInUser, " Surveyor") << "as typed";
             EXPECT_EQ(m::MainIniPath, "");
             EXPECT_FALSE(m::ProgramDirReadOnly);
             EXPECT_EQ(m::OpMode, 0);
             EXPECT_EQ(m::WorkingMode, "VIEW");
             EXPECT_EQ(m::ExeDir, home);
             EXPECT_EQ(m::HomeDir, home);
             EXPECT_EQ(m::TrevastDir, home);
             // With no State entry the folder is TVXSTATE under the program folder, and Main
             // creates it.
             EXPECT_EQ(m::StatePath, home + "TVXSTATE/");
             EXPECT_TRUE(fs::is_directory(program / "TVXSTATE"));
             EXPECT_EQ(m::MaxDLDImportScale, 10000);
             EXPECT_TRUE(m::CleanLastExit);
             EXPECT_EQ(phrasebook::activeLanguage(), "English") << "no LANGUAGE.INI";
             EXPECT_TRUE(MainWindowShown());
             EXPECT_FALSE(fs::exists(program / "ORBELGIS.INI"));
             EXPECT_FALSE(fs::exists(sys::dataFolder() / "ORBELGIS.INI"));
         }},
        {"TMP and TEMP unset: the system's temporary folder", "",
         [&] {
             sys::unsetEnv("TMP");
             sys::unsetEnv("TEMP");
             EXPECT_FALSE(MainEnds());
             EXPECT_EQ(m::tmpDir, vanilla_testing::folderText(sys::tempFolder()));
             EXPECT_EQ(m::MainIniPath, home + "ORBELGIS.INI");
             // The marker is 0 while the program runs and becomes 1 at a clean end; a start that
             // finds 0 knows that the last run was cut short.
             EXPECT_EQ(IniValue(m::MainIniPath, "General", "LastExitOK"), "0");
             EXPECT_TRUE(MainWindowShown());
         }},
        {"modes are read whatever their case; any other is VIEW", "",
         [&] {
             // Each text is paired with its expected number. "Redline" gives 1 and then the name
             // REDLINE from kNames[1]; "edit" and the empty text are no known modes and give 0,
             // which is VIEW.
             const std::pair<const char*, std::int16_t> modes[] = {
                 {"capture", 3}, {"Redline", 1}, {"QUERY", 2}, {"view", 0}, {"edit", 0}, {"", 0}};
             for (const auto& [mode, number] : modes) {
                 SCOPED_TRACE(mode);
                 WriteIni(std::string("[Functionality]\nMode=") + mode + "\n");
                 EXPECT_FALSE(MainEnds());
                 EXPECT_EQ(m::OpMode, number);
                 static constexpr const char* kNames[] = {"VIEW", "REDLINE", "QUERY", "CAPTURE"};
                 EXPECT_EQ(m::WorkingMode, kNames[number]);
                 // Closes this run's forms and resets the globals, so that Main can start again
                 // for the next mode.
                 Crash();
                 // A run closed cleanly: no safe-mode warning next time.
                 WriteIni("");
             }
         }},
        {"State equal to Databases in any case and separator is refused", "",
         [&] {
             fs::create_directories(program / "Data");
             // Three spellings of one folder: without a closing separator, in capitals with a
             // slash, and in small letters with a backslash. A plain text comparison with the
             // Databases entry would miss the last two.
             for (const std::string& state : {home + "Data", home + "DATA/", vanilla_testing::folderText(program) + "data\\"}) {
                 SCOPED_TRACE(state);
                 WriteIni("[Paths]\nDatabases=" + home + "Data\nState=" + state + "\n[General]\nLastExitOK=1\n");
                 answerNextMessage(1, "The State entry in the [PATHS] section");
                 EXPECT_TRUE(MainEnds());
                 EXPECT_EQ(boxes().boxes().back().style(), 16u);
                 // The file said 1 before the start, and a start that goes on sets it to 0.
                 // Finding 1 shows that Main ended before it marked the run, so the next start
                 // does not warn.
                 EXPECT_EQ(IniValue(home + "ORBELGIS.INI", "General", "LastExitOK"), "1");
                 EXPECT_FALSE(platform::forms::ThisModule().instance<frmTrevast>().loaded());
                 Crash();
             }
         }},
        {"a deep State is made with its parents; AddTextOnUpdate and the other settings", "",
         [&] {
             WriteIni("[Paths]\nState=" + home + "a/b/c\n[Gazetteer]\nAddTextOnUpdate=0\n[General]\n"
                      "maxDLDimportscale=2500\nDLDimports=1,0,2\nAssociatedExtensions=.ntf;.dxf\n[DGN]\n"
                      "CreateFrammeLayers=1\nLogTagsets=2\n");
             std::ofstream(program / "LANGUAGE.INI") << "[Language]\nActiveLanguage=\n";
             EXPECT_FALSE(MainEnds());
             // The entry has no closing separator; Main adds one, so file names can be appended to
             // StatePath.
             EXPECT_EQ(m::StatePath, home + "a/b/c/");
             EXPECT_TRUE(fs::is_directory(program / "a" / "b" / "c"));
             EXPECT_FALSE(m::AddTextOnUpdate);
             // This setting is not in the file and so shows its default, next to AddTextOnUpdate,
             // which the file turns off.
             EXPECT_TRUE(m::AddPureNumerics);
             EXPECT_EQ(m::MaxDLDImportScale, 2500);
             // From "1,0,2" the 1 is expected in switch 0 and the 2 in switch 1; the 0 between
             // them does not take a switch of its own there.
             EXPECT_EQ(m::DLDImportSwitches[0], 1);
             EXPECT_EQ(m::DLDImportSwitches[1], 2);
             EXPECT_EQ(m::CreateFrammeLayers, 1);
             EXPECT_EQ(m::LogTagsets, 2);
             // The extensions are held in capitals, however the file spells them.
             EXPECT_EQ(m::AssociatedExtensions, ".NTF;.DXF");
             EXPECT_EQ(phrasebook::activeLanguage(), "English") << "an empty ActiveLanguage";
             EXPECT_TRUE(MainWindowShown());
         }},
        {"a maxDLDimportscale that is no number: the report, and no main window", "",
         [&] {
             WriteIni("[General]\nmaxDLDimportscale=large\n");
             answerNextMessage(1, "An error has occured in Main: Type mismatch (Error #13)");
             // Here Main reports the error and returns instead of ending the program, so the
             // result is false although no main window came up. ClosingDown and the unloaded
             // splash show that the start was given up.
             EXPECT_FALSE(MainEnds());
             EXPECT_EQ(boxes().boxes().back().style(), 16u);
             EXPECT_TRUE(m::ClosingDown);
             EXPECT_FALSE(platform::forms::ThisModule().instance<frmTrevast>().loaded());
             EXPECT_FALSE(platform::forms::ThisModule().instance<frmSplash>().loaded());
         }},
        {"a start after a crash warns, and so does the next one before a clean exit", "",
         [&] {
             std::ofstream(program / "LANGUAGE.INI") << "[Language]\nActiveLanguage=German\n";
             EXPECT_FALSE(MainEnds());
             // The INI file is empty at this point: a missing LastExitOK counts as a clean exit,
             // so a first start does not warn.
             EXPECT_TRUE(m::CleanLastExit);
             EXPECT_EQ(phrasebook::activeLanguage(), "German");
             Crash();
             // The second round shows that the warned start does not clear the marker: it was
             // itself cut off by Crash, so the next one must warn again.
             for (int start = 0; start < 2; ++start) {
                 SCOPED_TRACE(start);
                 answerNextMessage(1, kSafeMode);
                 EXPECT_FALSE(MainEnds());
                 EXPECT_FALSE(m::CleanLastExit);
                 EXPECT_EQ(boxes().boxes().back().style(), 48u);
                 EXPECT_TRUE(MainWindowShown());
                 Crash();
             }
             // A clean end writes the marker back.
             answerNextMessage(1, kSafeMode);
             EXPECT_FALSE(MainEnds());
             // Unloading the window directly, without Crash, is the clean end; here nothing puts
             // the old INI text back.
             platform::forms::ThisModule().instance<frmTrevast>().Unload();
             EXPECT_EQ(IniValue(home + "ORBELGIS.INI", "General", "LastExitOK"), "1");
             EXPECT_FALSE(platform::forms::ThisModule().instance<frmSplash>().loaded()) << "the splash goes with it";
             // No answer is queued, so a warning at this start would be an unexpected message and
             // fail the case.
             EXPECT_FALSE(MainEnds()) << "no warning after the clean end";
             EXPECT_TRUE(m::CleanLastExit);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing an error code keeps a failed removal from throwing; the files are often not
        // there.
        std::error_code ignored;
        fs::remove(program / "ORBELGIS.INI", ignored);
        fs::remove(program / "LANGUAGE.INI", ignored);
        fs::remove(sys::dataFolder() / "ORBELGIS.INI", ignored);
        // Set again for each case, because one of them unsets it.
        sys::setEnv("TMP", temp.string());
        // A null text means no file at all, while an empty one still writes an empty file.
        if (c.ini) WriteIni(c.ini);
        // Any message the case does not expect fails it.
        c.run();
        // An answer left in the queue means that an expected message did not appear, and it could
        // otherwise be used up by the next case.
        EXPECT_EQ(boxes().pending(), 0u) << "a message that did not come";
        Crash();
    }
}

// The application object start-up makes answers the start-up state by name, and the units
// object InitUnits hands it reports a change of units through it to every window.
TEST_F(MainTest, TheApplicationObjectGivesTheStartUpStateAndHearsTheUnits) {
    WriteIni("[Functionality]\nMode=Capture\n");
    ASSERT_FALSE(MainEnds());
    ASSERT_TRUE(m::TrevastApp);
    ASSERT_TRUE(m::INewApp);
    const platform::com::Late app(m::TrevastApp);
    // Each name is paired with the address of the global it should report, so the values are
    // compared as Main left them, without repeating any path here.
    for (const auto& [member, value] : {std::pair{"ExeDir", &m::ExeDir}, std::pair{"tmpDir", &m::tmpDir},
                                        std::pair{"HomeDir", &m::HomeDir}, std::pair{"TrevastDir", &m::TrevastDir},
                                        std::pair{"StatePath", &m::StatePath}, std::pair{"Separator", &m::Separator}})
        EXPECT_EQ(platform::vb::CStr(app.get(member)), *value) << member;
    // Mode "Capture" from the INI file above is number 3.
    EXPECT_EQ(platform::vb::CInt(app.get("OpMode")), 3);

    // The units library looks for its labels' translations once; the build tree has none.
    makeUnitsLibraryOnce();
    auto& units = CONFIG_MODULE::UnitsLibrary();
    // A unit is chosen by hand first, because InitUnits is expected to set metres and degrees
    // itself, whatever was in use.
    units.setCurrentDistanceUnits(units::DistanceType{2});
    m::InitUnits();
    EXPECT_EQ(units.CurrentDistanceUnits(), units::DISTANCE_METERS);
    EXPECT_EQ(units.CurrentAngleUnits(), units::ANGLE_DEGREES);
    // The main window's Signal box hears the word (and keeps no layer word for it).
    frmTrevast& window = platform::forms::ThisModule().instance<frmTrevast>();
    std::vector<std::string> heard;
    // The handler notes the text at each change, so the check below covers the number of reports
    // as well as their wording.
    window.Signal().Change = [&] { heard.push_back(window.Signal().Text()); };
    units.UpdateUnits();
    EXPECT_EQ(heard, std::vector<std::string>{"Units"});
    // Takes the application object away from the units library again, so that later unit changes
    // are not reported through this test's application.
    units.setUnitsClientInterface({});
}

// A form that will not go while it is told to stay.
class frmStubborn : public platform::forms::Form {
public:
    explicit frmStubborn(platform::forms::Module& module) : Form("frmStubborn", module) {}
    bool stay = true;

protected:
    // A cancel value other than 0 refuses the unload. Clearing stay lets the form go at the next
    // attempt.
    void Form_QueryUnload(std::int16_t& cancel, std::int16_t) override { cancel = stay ? 1 : 0; }
};

// Checks the two services that run at shut-down, UnloadOtherForms and DestroyCursors, on a program
// that has really started, and shows that each leaves alone what is still in use.
TEST_F(MainTest, TheShutDownServicesClearUp) {
    ASSERT_FALSE(MainEnds());
    namespace screen = SCREEN_MODULE;
    screen::LoadAppCursors();
    // The cursors must exist first; otherwise finding zeros after DestroyCursors would prove
    // nothing.
    for (int i = 0; i < 4; ++i) ASSERT_NE(screen::MapCursors[static_cast<std::size_t>(i)], 0u) << i;

    // The other forms go, the refusing one stays and the walk ends; the splash and main
    // windows stay.
    frmStubborn stubborn(platform::forms::ThisModule());
    stubborn.Load();
    // The walk ends at a refusal, so this form can be found gone only if the walk reaches it
    // before the stubborn one. It is loaded second for that.
    platform::forms::ThisModule().instance<frmMsgBox>().Load();
    m::UnloadOtherForms();
    EXPECT_TRUE(stubborn.loaded());
    EXPECT_FALSE(platform::forms::ThisModule().instance<frmMsgBox>().loaded());
    EXPECT_TRUE(platform::forms::ThisModule().instance<frmSplash>().loaded());
    EXPECT_TRUE(MainWindowShown());
    // From here the form agrees to be unloaded, so the closing of the forms at the end of the test
    // is not refused.
    stubborn.stay = false;

    // The map cursors go; the view's class takes the arrow.
    m::DestroyCursors();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(screen::MapCursors[static_cast<std::size_t>(i)], 0u) << i;
    const auto view = static_cast<platform::win::HWND>(
        platform::forms::ThisModule().instance<frmTrevast>().tvxView().controlWindow());
    ASSERT_NE(view, 0u);
    // Entry 4 is the arrow, which lies outside the four map cursors destroyed above. The window
    // class must point to it, or the view would go on using a cursor that no longer exists.
    EXPECT_EQ(platform::win::GetClassLong(view, platform::win::GCL_HCURSOR),
              static_cast<std::intptr_t>(screen::MapCursors[4]));
}

}  // namespace
