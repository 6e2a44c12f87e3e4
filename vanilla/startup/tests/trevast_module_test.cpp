/*
 * Runs the main module's functions against real settings files, databases and forms in a test home
 * folder: ending and failing, messages, folders, the error dialog, transactions and their traces,
 * the layer copy and window placement. An answer to a modal box or dialog is queued before the
 * call that shows it, and what was shown is checked after the call returns. The module keeps its
 * state in namespace variables, so a test sets them before the call, and several put them back at
 * their end. Written files are read back as raw bytes, through the module's own readers or by an
 * outside parser.
 */
#include "vanilla/startup/TREVAST_MODULE.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/bstr.h"
#include "platform/dao/dao.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "phrasebook/tests/lrt_fixture.h"
#include "platform/sys/faults.h"
#include "platform/sys/sys.h"
#include "platform/vb/interaction.h"
#include "vanilla/services/frmStdErr.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace m = TREVAST_MODULE;
using vanilla_testing::ProgramEnded;

// A translator over a small phrase database made for the test. Each row has the phrase in lower
// case as its key, then the English and the German text; a phrase without a row is shown as it was
// given. The active language is shared state, which this leaves at German.
std::shared_ptr<phrasebook::Translator> germanTranslator() {
    phrasebook_testing::LrtContents contents;
    contents.rows = {
        {"disk full", "Disk full", "Festplatte voll", std::nullopt},
        {"&retry", "&Retry", "&Wiederholen", std::nullopt},
    };
    phrasebook::activeLanguage() = "German";
    auto translator = std::make_shared<phrasebook::Translator>();
    translator->setDatabaseName(phrasebook_testing::makeLrt("ORBELGIS.LRT", contents));
    return translator;
}

using TrevastModuleTest = vanilla_testing::AppTest;

TEST_F(TrevastModuleTest, EndProgramRunsTheHookInPlaceOfTheEnd) {
    int calls = 0;
    // The hook throws rather than returns, so control leaves EndProgram at that point and the test
    // can go on after an end of the program.
    m::SetEndProgramHook([&] {
        ++calls;
        throw ProgramEnded{};
    });
    EXPECT_THROW(m::EndProgram(), ProgramEnded);
    EXPECT_EQ(calls, 1);
}

TEST_F(TrevastModuleTest, ErrorFatalShowsTheMessageOnceThenRaisesItForTheCallersHandler) {
    boxes().expect(1);
    try {
        m::ErrorFatal("CompoundAddFeature:Bad parameter `ObjectID'=-3");
        // Reached only if ErrorFatal returns, which would let a caller run on after a fatal error.
        ADD_FAILURE() << "no error raised";
    } catch (const platform::vb::VbError& e) {
        EXPECT_EQ(e.number(), -2147221504);
        EXPECT_EQ(e.description(), "CompoundAddFeature:Bad parameter `ObjectID'=-3");
    }
    // One answer was queued and one box must have come up: the raised error carries the same text
    // but does not show it a second time.
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].text, "CompoundAddFeature:Bad parameter `ObjectID'=-3");
    EXPECT_EQ(boxes().boxes()[0].style(), 48u);
    EXPECT_EQ(m::LastFatalError, "CompoundAddFeature:Bad parameter `ObjectID'=-3");
    // The last fatal error is a module variable, so it is emptied here to keep the text out of
    // later tests.
    m::LastFatalError.clear();
}

TEST_F(TrevastModuleTest, MsgBoxSubTranslatesOnlyOnceATranslatorExists) {
    // The answers are used in this order, one for each box: 6 before there is a translator, 7
    // after, 2 for the phrase without a translation.
    boxes().expect(6).expect(7).expect(2);
    EXPECT_EQ(m::MsgBoxSub("Disk full", 4 + 48), 6);
    EXPECT_EQ(m::MsgBoxAnswer, 6);
    // From here the same English text comes up in German, although the caller passes nothing
    // different.
    m::AppTranslator = germanTranslator();
    EXPECT_EQ(m::MsgBoxSub("Disk full", 4 + 48), 7);
    // MsgBoxFn answers what the box left in MsgBoxAnswer.
    EXPECT_EQ(m::MsgBoxFn("Not in the database", 1), 2);
    EXPECT_EQ(m::MsgBoxAnswer, 2);

    const auto& shown = boxes().boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Disk full");
    EXPECT_EQ(shown[1].text, "Festplatte voll");
    EXPECT_EQ(shown[2].text, "Not in the database");
    // The style reaches the box unchanged: 4 + 48 = 52.
    EXPECT_EQ(shown[0].style(), 52u);
    EXPECT_EQ(shown[2].style(), 1u);
    // Titled with the program's title.
    EXPECT_EQ(shown[0].caption, platform::vb::App().Title());
}

// The environment variable keeps its value of before the test.
struct EnvGuard {
    // Keeps the pointer and not a copy of the name, so the name must outlive the guard, as a
    // string literal does.
    explicit EnvGuard(const char* n) : name(n), saved(platform::sys::getEnv(n)) {}
    ~EnvGuard() {
        // A variable that was not set is removed again rather than set to an empty text, since
        // code may tell the two apart.
        if (saved) platform::sys::setEnv(name, *saved);
        else platform::sys::unsetEnv(name);
    }
    const char* name;
    std::optional<std::string> saved;
};

TEST_F(TrevastModuleTest, InitFoldersSetsEveryFolderWithItsSeparator) {
    namespace fs = std::filesystem;
    const fs::path root = platform::testing::testHome();
    fs::create_directories(root / "home");
    const std::string home = (root / "home").string() + "/";
    // The folder is given with its separator and must be set before InitFolders, which takes the
    // home and program folders from it.
    m::SetProgramFolder(home);
    EnvGuard tmp("TMP"), temp("TEMP");

    // TMP comes first and gains a separator: "/t1" gives "/t1/". An empty TMP counts as none, so
    // TEMP is taken, and its separator is not doubled. With neither set, the system's temporary
    // folder is used.
    const struct {
        const char *tmpVar, *tempVar, *iniName;  // iniName nullptr: no ORBELGIS.INI
        std::string tmpDir;
    } cases[] = {
        {"/t1", "/t2", nullptr, "/t1/"},
        // Found whatever its case on disk.
        {"", "/t2/", "orbelgis.ini", "/t2/"},
        {nullptr, nullptr, "ORBELGIS.INI", platform::sys::tempFolder().string() + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iniName ? c.iniName : "none");
        for (auto [name, value] : {std::pair{"TMP", c.tmpVar}, std::pair{"TEMP", c.tempVar}}) {
            if (value) platform::sys::setEnv(name, value);
            else platform::sys::unsetEnv(name);
        }
        // The home folder is emptied for each case, otherwise the settings file of one case would
        // be found by the next.
        for (const auto& entry : fs::directory_iterator(root / "home")) fs::remove(entry.path());
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // InitFolders looks for it.
        if (c.iniName) std::ofstream(root / "home" / c.iniName) << "[General]\n";
        m::InitFolders();
        // The path carries the spelling found on disk, "orbelgis.ini" in the second case, and is
        // empty when there is no such file.
        EXPECT_EQ(m::MainIniPath, c.iniName ? home + c.iniName : std::string());
        EXPECT_EQ(m::HomeDir, home);
        EXPECT_EQ(m::ExeDir, home);
        EXPECT_EQ(fs::current_path(), root / "home") << "the program folder is current";
        EXPECT_EQ(m::tmpDir, c.tmpDir);
        EXPECT_EQ(m::WindowsDir, platform::sys::dataFolder().string() + "/");
        EXPECT_FALSE(m::ProgramDirReadOnly);
        EXPECT_FALSE(fs::exists(root / "home" / "temp.txt")) << "the probe is removed";
    }
    // An empty folder takes back the one set above, and ProgramFolder answers the system's own
    // again.
    m::SetProgramFolder("");
    EXPECT_EQ(m::ProgramFolder(), platform::sys::programFolder().string() + "/");
}

// What the standard error dialog showed: its texts and its buttons, in array order.
struct Button {
    std::string tag, caption;
    double left;
    bool visible;
};
struct Dialog {
    std::string module, routine, description;
    std::vector<Button> buttons;
};

class ShowStdErrTest : public vanilla_testing::AppTest {
protected:
    // Answers the dialog with the button at `index`, keeping what it showed.
    void press(std::int16_t index) {
        // This only queues the answer. The lambda runs once ShowStdErr has the dialog up, so press
        // must come before that call, and exitAnswer is read at that later moment.
        answerModal<frmStdErr>([this, index](frmStdErr& d) {
            shown = {d.lblModule().Caption(), d.lblRoutine().Caption(), d.lblDescription().Caption(), {}};
            auto& cmd = d.cmd();
            // The bounds are inclusive and taken from the live array, so shown.buttons gets one
            // entry for each button the dialog has at that moment.
            for (std::int16_t i = cmd.LBound(); i <= cmd.UBound(); ++i)
                shown.buttons.push_back({cmd(i).Tag(), cmd(i).Caption(), cmd(i).Left(), cmd(i).Visible()});
            // Queued before the click because the click itself brings up the exit question; with
            // exitAnswer at 0 no question is expected.
            if (exitAnswer) answerNextMessage(exitAnswer, "Are you sure that you wish to exit Trevast?");
            // Setting the value presses the button and ends the dialog, so everything worth
            // keeping has been read before this.
            cmd(index).setValue(true);
        });
    }
    // Replaced as a whole by each dialog answered through press. A dialog closed in another way
    // leaves the earlier contents here.
    Dialog shown;
    // How the exit question is answered when the pressed button is E&xit.
    int exitAnswer = 0;
};

TEST_F(ShowStdErrTest, XdiGivesThreeButtonsRightToLeftAndTheMiddleAnswersD) {
    // The pending error supplies the start of the description, "Division by zero (11)"; the text
    // passed by the caller follows it.
    platform::vb::Err().set(platform::vb::VbError(11));
    // Index 1 is the second letter of "XDI", so the answer is "D". Button indexes follow the order
    // of the letters.
    press(1);
    EXPECT_EQ(m::ShowStdErr("AREAS", "OpenAreaTable", "while opening", "XDI"), "D");
    EXPECT_EQ(shown.module, "AREAS");
    EXPECT_EQ(shown.routine, "OpenAreaTable");
    // Re-flowed: one line, ending with a space.
    EXPECT_EQ(shown.description, "Division by zero (11) while opening ");
    ASSERT_EQ(shown.buttons.size(), 3u);
    EXPECT_EQ(shown.buttons[0].tag + shown.buttons[1].tag + shown.buttons[2].tag, "XDI");
    EXPECT_EQ(shown.buttons[0].caption, "E&xit");
    EXPECT_EQ(shown.buttons[1].caption, "&Debug");
    EXPECT_EQ(shown.buttons[2].caption, "&Ignore");
    // Each further button stands its width and 8 pixels left of the one before.
    for (std::size_t i = 1; i < 3; ++i) {
        // Positions are in twips: 855 for the width and 120 for the gap make 975 a step, so the
        // third button stands 1950 left of the first.
        EXPECT_DOUBLE_EQ(shown.buttons[i].left, shown.buttons[i - 1].left - 855 - 120);
        EXPECT_TRUE(shown.buttons[i].visible);
    }
    // The dialog is gone once it has answered.
    EXPECT_FALSE(platform::forms::ThisModule().instance<frmStdErr>().loaded());
}

TEST_F(ShowStdErrTest, EachLetterAloneUsesTheDesignButtonCaptionedFromTheLetter) {
    const struct {
        const char* letter;
        std::string caption;
    } cases[] = {
        {"R", "&Retry"}, {"I", "&Ignore"}, {"C", "&Cancel"}, {"X", "E&xit"},
        {"D", "&Debug"}, {"Q", frmStdErr::kDesignCaption},
    };
    // A three-button dialog first: nothing of it survives into the next one.
    press(0);
    // Three buttons come up here, so the single button expected in each case below also shows that
    // the two added ones are gone.
    EXPECT_EQ(m::ShowStdErr("M", "R", "", "RIC"), "R");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        // X alone asks before it ends the dialog; 6 confirms and the letter comes back as the
        // answer. The other letters ask nothing.
        exitAnswer = std::string(c.letter) == "X" ? 6 : 0;
        // A letter with no caption of its own, such as Q, keeps the design caption and is still
        // returned as the answer.
        EXPECT_EQ(m::ShowStdErr("M", "R", "", c.letter), c.letter);
        ASSERT_EQ(shown.buttons.size(), 1u);
        EXPECT_EQ(shown.buttons[0].tag, c.letter);
        EXPECT_EQ(shown.buttons[0].caption, c.caption);
    }
}

TEST_F(ShowStdErrTest, CaptionsAreTranslatedAndAClosedDialogAnswersNothing) {
    m::AppTranslator = germanTranslator();
    press(0);
    EXPECT_EQ(m::ShowStdErr("M", "R", "", "R"), "R");
    EXPECT_EQ(shown.buttons[0].caption, "&Wiederholen");

    // Closed through its close box: no letter was chosen.
    answerModal<frmStdErr>([](frmStdErr& d) { d.closeFromControlMenu(); });
    // Two buttons were offered, and the empty answer is neither of their letters, so a caller can
    // tell a closed dialog from a choice.
    EXPECT_EQ(m::ShowStdErr("M", "R", "", "XI"), "");
}

// ---- transactions, document properties, the layer copy ----

std::string trevastReadFile(const std::string& path) {
    // Binary mode keeps each "\r\n" as it was written, so the tests can compare line ends exactly.
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(TrevastModuleTest, TransactionsCountTheirNestingAndTraceItAboveDebugLevelOne) {
    const std::string trace = m::HomeDir + "TRANS.TXT";
    // The engine's own depth is compared with the module's count, since the two are kept
    // separately and must move together.
    auto& ws = platform::dao::Engine::instance().workspace();
    for (const char* level : {"1", "2"}) {
        SCOPED_TRACE(level);
        std::filesystem::remove(trace);
        // Truncating leaves only this level in the settings file, and the next transaction call
        // picks it up without a new InitFolders.
        std::ofstream(m::MainIniPath, std::ios::trunc) << "[Debug]\nDebugLevel=" << level << "\n";
        m::ObBeginTrans("InitLayersTable");
        m::ObBeginTrans("DBMGR::OpenDBForImport");
        EXPECT_EQ(m::TransactionLevel(), 2);
        EXPECT_EQ(ws.depth(), 2);
        m::ObCommitTrans("DBMGR::CloseDBForImport");
        // A rollback takes off one level just as a commit does, so the count runs 1, 2, 1, 0.
        m::ObRollback("InitLayersTable");
        EXPECT_EQ(m::TransactionLevel(), 0);
        EXPECT_EQ(ws.depth(), 0);
        // Nothing to end: the engine's error, and neither the count nor the trace moves.
        EXPECT_EQ(vanilla_testing::raisedError([] { m::ObCommitTrans("X"); }), 3034);
        EXPECT_EQ(m::TransactionLevel(), 0);
        if (std::string(level) == "1") {
            EXPECT_FALSE(std::filesystem::exists(trace));
            continue;
        }
        // Each line is quoted and gives the level after its step, so the first begin reads 1 and
        // the last rollback 0. The failed commit adds no fifth line.
        EXPECT_EQ(trevastReadFile(trace),
                  "\"BeginTrans in InitLayersTable;TransactionLevel = 1\"\r\n"
                  "\"BeginTrans in DBMGR::OpenDBForImport;TransactionLevel = 2\"\r\n"
                  "\"CommitTrans in DBMGR::CloseDBForImport;TransactionLevel = 1\"\r\n"
                  "\"Rollback in InitLayersTable;TransactionLevel = 0\"\r\n");
    }
}

TEST_F(TrevastModuleTest, TraceLinesAppendInTheHomeFolderAndAReadOnlyHomeLosesThemQuietly) {
    const std::string trace = m::HomeDir + "TRACE.TXT";
    std::string name = "TRACE.TXT";
    m::WriteTraceLine(name, "first");
    // The name is an in-out argument: it comes back as the full path, which is why it is set
    // afresh before each further call.
    EXPECT_EQ(name, trace);
    name = "TRACE.TXT";
    m::WriteTraceLine(name, "second; \"quoted\"");
    // Quotes inside the text are written as they are, not doubled.
    EXPECT_EQ(trevastReadFile(trace), "\"first\"\r\n\"second; \"quoted\"\"\r\n");
    std::filesystem::remove(trace);
    // At level 2 transactions are traced, so a missing TRANS.TXT below is due to the read-only
    // folder and not to the setting.
    std::ofstream(m::MainIniPath, std::ios::trunc) << "[Debug]\nDebugLevel=2\n";
    {
        platform::sys::FaultPlan plan;
        // The home folder refuses writes until the end of this block, when the scoped faults go;
        // the files are looked for after that.
        plan.readOnly = {m::HomeDir};
        platform::sys::ScopedFaults faults(plan);
        name = "TRACE.TXT";
        m::WriteTraceLine(name, "lost");
        // The transactions go on, untraced.
        m::ObBeginTrans("Test::ReadOnlyHome");
        EXPECT_EQ(m::TransactionLevel(), 1);
        m::ObCommitTrans("Test::ReadOnlyHome");
        EXPECT_EQ(faults.plan.total(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(trace));
    EXPECT_FALSE(std::filesystem::exists(m::HomeDir + "TRANS.TXT"));
    // A document's settings start the count afresh, whatever it stood at.
    m::ObBeginTrans("Test::Settings");
    // Only the module's count goes back to 0; the engine's transaction stays open. The commit
    // below therefore succeeds and takes the count to -1.
    m::ResetTransactionLevel();
    EXPECT_EQ(m::TransactionLevel(), 0);
    m::ObCommitTrans("Test::Settings");
    EXPECT_EQ(trevastReadFile(m::HomeDir + "TRANS.TXT"),
              "\"BeginTrans in Test::Settings;TransactionLevel = 1\"\r\n"
              "\"CommitTrans in Test::Settings;TransactionLevel = -1\"\r\n");
    m::ResetTransactionLevel();
    EXPECT_EQ(m::TransactionLevel(), 0);
}

TEST_F(TrevastModuleTest, SetDocumentPropertyWritesDocpropIniInTheStateFolder) {
    // The state path must end in its separator, because the file name is joined straight onto it.
    m::StatePath = m::HomeDir + "TVXSTATE/";
    std::filesystem::create_directories(m::StatePath);
    m::SetDocumentProperty("General", "CurrentArea", "65537");
    // The second value replaces the first: the check finds "3", and a single General section.
    m::SetDocumentProperty("General", "CurrentArea", "3");
    m::SetDocumentProperty("View", "Scale", "1250");
    EXPECT_EQ(vanilla_testing::configparserCheck(m::StatePath + "DOCPROP.INI",
                                                 "assert ini['General']['CurrentArea'] == '3'\n"
                                                 "assert ini['View']['Scale'] == '1250'\n"
                                                 "assert ini.sections() == ['General', 'View']"),
              "");
}

TEST_F(TrevastModuleTest, CopyLayersTableAppendsTheNineStartupLayersToTheWritableLayers) {
    namespace dbmgr = DBMGR_MODULE;
    // The start-up CONFIG.MDB in a folder whose name needs its quote doubled in SQL.
    const std::string home = m::HomeDir + "it's/";
    std::filesystem::create_directories(home);
    MDBGEN::MakeTemplateDatabases(home);
    dbmgr::StartupConfigPath = home + "CONFIG.MDB";
    // The first pass works on the main document, with one database behind both handles. The second
    // has a local database to write to, while the main one is the read-only template.
    for (bool local : {false, true}) {
        SCOPED_TRACE(local);
        // The name differs in each pass because copy_file fails when its target exists.
        const std::string doc = m::HomeDir + (local ? "LOCAL.MDB" : "TREVAST.MDB");
        std::filesystem::copy_file(home + "TREVAST.MDB", doc);
        dbmgr::TrevastDB = platform::dao::Engine::instance().open(home + "TREVAST.MDB", {.read_only = true});
        dbmgr::WorkDB = platform::dao::Engine::instance().open(doc);
        // The work database takes the place of the template opened above, so reads and writes go
        // to the same document.
        if (!local) dbmgr::TrevastDB = dbmgr::WorkDB;
        dbmgr::LocalPath = local ? doc : "";
        m::CopyLayersTable();
        auto layers = dbmgr::WorkDB->open_recordset("Layers");
        EXPECT_EQ(layers->record_count(), 9);
        EXPECT_EQ(platform::com::bstr_to_utf8((*layers)["Name"].value().bstrVal), "Constructions");
        layers->close();
        dbmgr::TrevastDB->close();
        dbmgr::WorkDB->close();
        dbmgr::TrevastDB.reset();
        dbmgr::WorkDB.reset();
    }
    // The second pass left the local path set; emptied, it no longer points later code to a local
    // database.
    dbmgr::LocalPath.clear();
}


// A plain window to place: its design puts it at left 300, top 400, 3000 x 2000.
class PlacedForm : public platform::forms::Form {
public:
    // The name is a parameter so that two forms can stand side by side under different names.
    explicit PlacedForm(platform::forms::Module& module, std::string name = "frmPlaced")
        : Form(std::move(name), module) {}
    void design() { Move(300, 400, 3000, 2000); }
};

TEST_F(TrevastModuleTest, PositionTakesTwoNumbersAndHandsBackTheRest) {
    struct Case {
        const char* stored;  // null: no entry
        double top, left;
        const char* further;
    };
    // The entry holds the top first, then the left. Both parts must be numbers or the form keeps
    // its designed 400 and 300: "100,x" does not move the top to 100. What follows the first "|"
    // is handed back either way, further bars included.
    const Case cases[] = {
        {"100,200", 100, 200, ""},
        {"100,200|grid|wide", 100, 200, "grid|wide"},
        {"-45,1e3", -45, 1000, ""},
        {"abc,200|kept", 400, 300, "kept"},
        {"100,x", 400, 300, ""},
        {"100", 400, 300, ""},
        {"|only", 400, 300, "only"},
        {nullptr, 400, 300, ""},
    };
    PlacedForm form(platform::forms::ThisModule());
    for (const Case& c : cases) {
        const std::string label = c.stored ? c.stored : "(none)";
        INIFILE_MODULE::SetINIFileString("Dialogs", "Placed", c.stored ? c.stored : "");
        // Puts the form back at its designed place, so a case that must not move it cannot pass or
        // fail by the position of the case before.
        form.design();
        // The old text shows that the argument is overwritten even when there is nothing further
        // to hand back.
        std::string further = "stale";
        m::Position(form, c.stored ? "Placed" : "Missing", further);
        EXPECT_EQ(form.Top(), c.top) << label;
        EXPECT_EQ(form.Left(), c.left) << label;
        EXPECT_EQ(form.Width(), 3000) << label;
        EXPECT_EQ(form.Height(), 2000) << label;
        EXPECT_EQ(further, c.further) << label;
    }
    form.Unload();
}

TEST_F(TrevastModuleTest, SavePositionWritesOnlyWhileLayoutsAreSaved) {
    PlacedForm form(platform::forms::ThisModule());
    form.design();
    m::SaveLayout = true;
    m::SavePosition(form, "Placed", "grid=1");
    // The designed left 300 and top 400 are stored top first, and the further text follows a bar.
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", "Placed", "-"), "400,300|grid=1");

    // Not saving: the entry keeps the last stored place, and the next load still finds it.
    m::SaveLayout = false;
    form.Move(15, 30);
    m::SavePosition(form, "Placed", "other");
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", "Placed", "-"), "400,300|grid=1");
    std::string further;
    // Reading does not depend on SaveLayout: the form moved to top 30 goes back to the stored 400.
    m::Position(form, "Placed", further);
    EXPECT_EQ(form.Top(), 400);
    EXPECT_EQ(further, "grid=1");

    m::SaveLayout = true;
    form.Move(22.5, 1500);
    m::SavePosition(form, "Placed", "");
    // Without further text no bar is written, and a fraction of a twip is kept.
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", "Placed", "-"), "1500,22.5");
    m::SaveLayout = false;
    form.Unload();
}

TEST_F(TrevastModuleTest, KeepFormOnScreenPullsANormalWindowOntoTheScreen) {
    namespace forms = platform::forms;
    // The expected places are worked out from the real screen size, so the cases hold on any
    // display larger than the test window.
    const double sw = forms::Screen().Width(), sh = forms::Screen().Height();
    struct Case {
        const char* what;
        double left, top, width;
        std::int16_t state;
        double wantLeft, wantTop;
        std::int16_t wantState;
    };
    // Below and right, the left edge sw - 1000 plus the width 3000 passes the screen by 2000, so
    // it goes back to sw - 3000. For the wide window the same step gives sw - (sw + 1000) = -1000,
    // and it stays there. A maximised window is left alone, while a minimised one is first made
    // normal and then moved.
    const Case cases[] = {
        {"inside", 300, 400, 3000, forms::vbNormal, 300, 400, forms::vbNormal},
        {"above and left", -10, -300, 3000, forms::vbNormal, 0, 0, forms::vbNormal},
        {"below and right", sw - 1000, sh - 500, 3000, forms::vbNormal, sw - 3000, sh - 2000, forms::vbNormal},
        // Left is not negative at first, then the right edge moves it below 0.
        {"wider than the screen", 500, 400, sw + 1000, forms::vbNormal, -1000, 400, forms::vbNormal},
        {"maximised", -300, -300, 3000, forms::vbMaximized, -300, -300, forms::vbMaximized},
        {"minimised", -300, -300, 3000, forms::vbMinimized, 0, 0, forms::vbNormal},
    };
    for (const Case& c : cases) {
        PlacedForm form(forms::ThisModule());
        form.Move(c.left, c.top, c.width, 2000);
        // The state is set after the move, so the left and top of the case are in place before the
        // form is maximised or minimised.
        form.setWindowState(c.state);
        m::KeepFormOnScreen(form);
        EXPECT_EQ(form.Left(), c.wantLeft) << c.what;
        EXPECT_EQ(form.Top(), c.wantTop) << c.what;
        EXPECT_EQ(form.WindowState(), c.wantState) << c.what;
        form.Unload();
    }
}

TEST_F(TrevastModuleTest, SetActiveViewFormMovesTheMarkAndUnhandledSignalsChangeNothing) {
    PlacedForm main(platform::forms::ThisModule(), "frmMainView");
    PlacedForm floating(platform::forms::ThisModule(), "frmFloatingView");
    main.setCaption("Map");
    // This caption already ends in the mark, so making the form active must not add a second one.
    floating.setCaption("View 2*");
    m::SetActiveViewForm(&main);
    EXPECT_EQ(main.Caption(), "Map*");
    m::SetActiveViewForm(&floating);
    EXPECT_EQ(main.Caption(), "Map");
    EXPECT_EQ(floating.Caption(), "View 2*");
    EXPECT_EQ(m::ActiveViewForm, &floating);
    // Choosing the view that is already active neither drops its mark nor doubles it.
    m::SetActiveViewForm(&floating);
    EXPECT_EQ(floating.Caption(), "View 2*");

    floating.Signal().setText("NOSUCHWORD");
    // A word no handler knows stays in the signal box, and the caption is untouched.
    m::UnhandledSignal("", floating);
    EXPECT_EQ(floating.Signal().Text(), "NOSUCHWORD");
    EXPECT_EQ(floating.Caption(), "View 2*");
    // The module holds a plain pointer to a form local to this test, so it is cleared before the
    // forms are unloaded and destroyed.
    m::ActiveViewForm = nullptr;
    main.Unload();
    floating.Unload();
}

}  // namespace
