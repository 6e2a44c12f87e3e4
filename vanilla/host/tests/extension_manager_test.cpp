/*
 * Checks how the shell extension manager loads, calls and unloads extensions, and what it does
 * when one of them fails. The first fixture hands the manager fake objects directly; the second,
 * built on it, lets the manager make them from registered classes named in the [Shell Extensions]
 * section. The manager reads that section when it is made, so a test writes the section first,
 * then makes a new manager, then acts. The fakes and scripted classes log the calls they receive,
 * and reading a shared log empties it, so tests often read one just to discard earlier calls.
 * Expected message boxes are queued before the call that shows them.
 */
#include "vanilla/host/clsShellExtensionManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;
using host_testing::LoadFake;
using Calls = std::vector<std::string>;

// Binary mode keeps "\r\n" as it stands in the file, which the trace checks rely on. A file that
// cannot be opened reads as an empty string.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The base for both groups of tests. It knows the extensions by name only; the fakes behind those
// names are attached by each test.
class ExtensionManager : public vanilla_testing::AppTest {
protected:
    // Each case starts as start-up leaves the manager: this test's table, nothing loaded.
    void SetUp() override {
        vanilla_testing::AppTest::SetUp();
        // Made after the base set-up, because the new manager reads the settings that belong to
        // this test.
        NewShellExtensionManager();
    }
    void TearDown() override {
        // The fakes go first and the manager lets go of the rest, both while the application's own
        // set-up is still in place.
        host_testing::UnloadAll({"DocSink", "AttribSink", "GeomSink", "Photo", "Laser", "Gps"});
        manager().UnloadAll();
        vanilla_testing::AppTest::TearDown();
    }
    // Fetched anew at each use: NewShellExtensionManager may replace the manager in the middle of
    // a test, and a reference kept from before would then point at the old one.
    clsShellExtensionManager& manager() { return ShellExtensionManager(); }
};

// Every member behaves as "no such extension" for a name nothing was loaded under.
TEST_F(ExtensionManager, AnExtensionThatIsNotLoadedIsAbsentToEveryMember) {
    const auto photo = LoadFake("Photo");
    // -1 says that no sink took the event, which callers must be able to tell from 0, a real
    // answer.
    EXPECT_EQ(manager().Fire("DocSink", "HookOpenDatabase"), -1);
    EXPECT_EQ(manager().GetResult("DocSink").vt, com::VT_EMPTY);
    EXPECT_FALSE(manager().isLoaded("DocSink"));
    EXPECT_FALSE(manager().GetInstance("DocSink"));
    manager().sendMsg("DocSink", "REFRESH");
    manager().Unload("DocSink");
    // An empty log means that Photo was not even asked whether it is active.
    EXPECT_TRUE(photo->calls.empty()) << "another extension is not reached";
    EXPECT_TRUE(manager().isLoaded("Photo"));
}

TEST_F(ExtensionManager, FireHandsTheEventAndItsValuesByReferenceAndAnswersTheSinksNumber) {
    const auto sink = LoadFake("DocSink");
    // The sink receives five pointers to the caller's own values, so what it writes through them
    // is seen by the caller.
    sink->onFire = [](const std::string& event, com::VARIANT* values[5]) {
        if (event != "UndoTagToText") return 0;
        // The sink answers through its first value.
        Variant text = Variant::from_utf8("Made by the sink");
        // The caller's first value, "in", is replaced here, and the check after Fire reads the new
        // text from the same array.
        com::VariantCopy(values[0], &text);
        return 7;
    };
    Variant values[2] = {Variant::from_utf8("in"), Variant(std::int32_t{-30})};
    EXPECT_EQ(manager().Fire("DocSink", "UndoTagToText", values, 2), 7);
    EXPECT_EQ(vb::CStr(values[0]), "Made by the sink");
    EXPECT_EQ(vb::CLng(values[1]), -30);
    // The log has "in" and not the sink's text, because the fake notes the call before it runs
    // onFire.
    EXPECT_EQ(sink->calls, (Calls{"Fire UndoTagToText in -30"})) << "the values past the count are missing";

    // Without onFire the fake answers with fireAnswer; 0 has to come back as 0 and not as a
    // declined event.
    sink->onFire = {};
    sink->fireAnswer = 0;
    EXPECT_EQ(manager().Fire("DocSink", "HookOpenDatabase"), 0);
    EXPECT_EQ(sink->calls.back(), "Fire HookOpenDatabase");
}

// A failing sink declines: -1, never its error's number, which callers would take for an
// answer; the failure is traced, one line each, and nothing is shown.
TEST_F(ExtensionManager, AFailingSinkDeclinesAndIsTraced) {
    const auto attrib = LoadFake("AttribSink");
    // The low word of this code, 0x017C, is 380, and that is the number the trace shows. The fake
    // gives no description, so the text ends with a blank after the number.
    attrib->fireFailure = com::make_hresult(0x800A017Cu);
    // Three kinds of failure are set up: a bare error code, an error with a description, and one
    // raised by a script rule.
    host_testing::RegisterRaisingExtension({"DocSink"});
    host_testing::RegisterScriptedSinks({"GeomSink"}, "EnquiryTag raise=13");
    const struct {
        const char* sink;
        const char* event;
        const char* trace;
    } cases[] = {
        {"AttribSink", "UpdateTrigger", "\"AttribSink Fire UpdateTrigger: error 380 \""},
        {"DocSink", "HookReadFile", "\"DocSink Fire HookReadFile: error 5 Fire raised\""},
        {"GeomSink", "EnquiryTag", "\"GeomSink Fire EnquiryTag: error 13 GeomSink Fire EnquiryTag raised error 13\""},
    };
    const std::filesystem::path trace = platform::testing::testHome() / "SINKS.TXT";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sink);
        // The trace is removed before each case, so that comparing the whole file proves that
        // exactly one line was written.
        std::filesystem::remove(trace);
        Variant values[1] = {Variant::from_utf8("C:\\in\\a.dat")};
        // The event's value is passed along but does not appear in the trace; only sink, event and
        // error do.
        EXPECT_EQ(manager().Fire(c.sink, c.event, values, 1), -1);
        EXPECT_EQ(FileText(trace), std::string(c.trace) + "\r\n");
    }
    EXPECT_EQ(host_testing::RaisingLog(), "Fire\n") << "nothing else asked of the raising one";
    EXPECT_EQ(boxes().pending(), 0u);
    // A failed event can occur in the middle of other work, so the trace file is the one place it
    // is reported; GetResult, by contrast, shows a box.
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(ExtensionManager, NamesAreFoundWhateverTheirCase) {
    const auto photo = LoadFake("Photo");
    // The name is matched without regard to case, but the message goes through as it was written.
    manager().sendMsg("PHOTO", "Photo.Close");
    EXPECT_EQ(photo->calls, (Calls{"IsActive", "Signal Photo.Close|"}));
    EXPECT_TRUE(manager().isLoaded("photo"));
    // The fake is cast to IDispatch so that the two pointers compared are to the same interface.
    EXPECT_EQ(manager().GetInstance("pHoTo").get(), static_cast<com::IDispatch*>(photo.get()));
}

// sendMsg reaches an extension only while it says it is active.
TEST_F(ExtensionManager, SendMsgReachesOnlyAnActiveExtension) {
    const auto laser = LoadFake("Laser");
    laser->active = false;
    manager().sendMsg("Laser", "REFRESHPOSITION");
    // The manager asks IsActive and stops there, so the inactive extension sees no Signal.
    EXPECT_EQ(laser->calls, (Calls{"IsActive"}));
    laser->active = true;
    manager().sendMsg("Laser", "REFRESHPOSITION");
    // The state is asked for again with each message and not remembered, so the change made above
    // takes effect at once.
    EXPECT_EQ(laser->calls, (Calls{"IsActive", "IsActive", "Signal REFRESHPOSITION|"}));
}

TEST_F(ExtensionManager, UnloadDeactivatesAndTerminatesAndLetsGo) {
    const auto laser = LoadFake("Laser");
    manager().Unload("LASER");
    // An active tool extension's window is looked up first, for the tool-window rule.
    EXPECT_EQ(laser->calls, (Calls{"IsActive", "MainForm", "Deactivate", "Terminate"}));
    EXPECT_FALSE(manager().isLoaded("Laser"));
    // Once unloaded, the name behaves like one that was never loaded. Where a class is configured
    // for it the event would load it again, as TheCallsOnOneExtensionComeInTheirOrder shows.
    EXPECT_EQ(manager().Fire("Laser", "Anything"), -1);
}

// Every loaded extension takes the broadcast, active or not; one that an earlier extension's
// Signal unloaded is passed over.
TEST_F(ExtensionManager, BroadcastReachesEveryExtensionStillLoaded) {
    const auto attrib = LoadFake("AttribSink");
    const auto doc = LoadFake("DocSink");
    const auto gps = LoadFake("Gps");
    // Made inactive to show that Broadcast does not ask: the other two logs hold no IsActive call
    // either.
    doc->active = false;
    // The manager walks by name: AttribSink, DocSink, Gps.
    attrib->onSignal = [](const std::string&) { ShellExtensionManager().Unload("DocSink"); };
    manager().Broadcast("OPENDATABASES", "p");
    EXPECT_EQ(attrib->calls, (Calls{"Signal OPENDATABASES|p"}));
    // DocSink is unloaded while the walk is under way, so the walk must cope with an entry whose
    // object is gone. There is no IsActive here, unlike for the laser, because the tool-window
    // rule does not concern a sink.
    EXPECT_EQ(doc->calls, (Calls{"Deactivate", "Terminate"}));
    // The walk goes on to Gps after the entry it passed over.
    EXPECT_EQ(gps->calls, (Calls{"Signal OPENDATABASES|p"}));
}

TEST_F(ExtensionManager, GetResultAnswersTheSinksValueAndReportsAFailure) {
    const auto sink = LoadFake("DocSink");
    sink->result = Variant::from_utf8("C:\\data\\extra.mdb");
    EXPECT_EQ(vb::CStr(manager().GetResult("DocSink")), "C:\\data\\extra.mdb");
    sink->failGetResult = true;
    boxes().expect(1, "Error in GetReturn.");
    // After the failure the caller gets an empty value and not the text of the call before.
    EXPECT_EQ(manager().GetResult("DocSink").vt, com::VT_EMPTY);
    EXPECT_EQ(boxes().pending(), 0u);
}

}  // namespace

// ---- loading by [Shell Extensions] ----

// A main window and two tool windows; the main window keeps the words its Signal box took.
class LoadWindow : public platform::forms::Form {
public:
    explicit LoadWindow(std::string name) : Form(std::move(name), platform::forms::ThisModule()) {}
    // The words in the order they arrived; a word that comes twice is kept twice.
    std::vector<std::string> words;

protected:
    // Clearing the box lets the same word count as a change the next time it is sent. The clearing
    // is a change too, and the test for empty text keeps it from adding a blank word or clearing
    // again without end.
    void Signal_Change() override {
        const std::string word = Signal().Text();
        if (!word.empty()) words.push_back(word);
        Signal().setText("");
    }
};

// Adds what real loading needs: an application object to hand to extensions, a main window that
// hears about layout changes, and two windows that can act as instrument tool windows.
class ExtensionLoad : public ExtensionManager {
protected:
    void SetUp() override {
        ExtensionManager::SetUp();
        // The application object every newly made extension receives first, seen in the logs as
        // "ShellApplicationObject object". retain_raw takes a reference of its own beside the
        // fixture's.
        TREVAST_MODULE::TrevastApp = com::Ptr<com::IDispatch>::retain_raw(application.get());
        main.Load();
        // Tool windows coming and going are announced to the current main form, where LoadWindow
        // records them.
        TREVAST_MODULE::CurrentMainForm = &main;
        // The captions matter: the refusal message names the open window by its caption, "The
        // Laser Window form must be closed".
        laser.setCaption("Laser Window");
        station.setCaption("Station Window");
    }
    void TearDown() override {
        // Only the names that the base teardown does not cover.
        host_testing::UnloadAll({"Options", "TotalStation", "Gazetteer", "Tablebrowse"});
        // A test's hook may hold references to that test's local variables, so it is removed
        // before anything else can fire an event.
        host_testing::SetSinkHook({});
        // These globals may refer to windows and objects that are members of this fixture, so they
        // are cleared before the fixture is destroyed.
        TREVAST_MODULE::CurrentToolForm = nullptr;
        TREVAST_MODULE::ToolFormRefused = false;
        TREVAST_MODULE::TrevastApp = {};
        ExtensionManager::TearDown();
    }
    // The [Shell Extensions] section holds these lines alone ("\r\n" between).
    static void WriteSection(std::string_view lines) {
        // The old section is deleted first, because the text below is appended and would otherwise
        // add a second section of the same name.
        INIFILE_MODULE::DeleteINISection("Shell Extensions", TREVAST_MODULE::MainIniPath);
        // Written as a user writes it: the settings calls would merge keys of one name.
        std::ofstream(TREVAST_MODULE::MainIniPath, std::ios::binary | std::ios::app)
            << "[Shell Extensions]\r\n" << lines << "\r\n";
    }
    // The test extension's calls since the last look, ";" between.
    static std::string TestLog() {
        // Turns "Initialize\nActivate\n" into "Initialize;Activate". The last line feed is dropped
        // first so that no ";" is left at the end, and the check for an empty log guards pop_back,
        // which needs at least one character.
        std::string log = host_testing::TestExtensionLog();
        if (!log.empty()) log.pop_back();
        for (char& c : log)
            if (c == '\n') c = ';';
        return log;
    }
    // The handles of laser and station are given to test extensions as their main windows, and a
    // tool extension is tied to its form that way.
    LoadWindow main{"frmLoadMain"}, laser{"frmLoadLaser"}, station{"frmLoadStation"};
    // Held by the fixture for the whole test, beside the reference in TrevastApp.
    const com::Ptr<host_testing::FakeExtension> application = com::make_object<host_testing::FakeExtension>();
};

// The table is read when the manager is made, in the section's order: the program name is
// the value up to a first ",", as it stands; an empty line is told and passed over, a second
// line of a key is not read (the settings list a key once, its first line). Lines written
// later are not seen.
TEST_F(ExtensionLoad, TheTableIsReadOnceFromTheSectionInItsOrder) {
    // An empty list registers the classes without attaching any sink, so the manager has to make
    // them from the section's lines.
    host_testing::RegisterScriptedSinks({});
    WriteSection(
        "DocSink=HostTest.DocSink, sink words\r\nOptions=\r\nAttribSink=HostTest.AttribSink\r\n"
        "docsink=NoSuch.Sink\r\nGps=HostTest.Extension , gps\r\n");
    // Queued before the manager is made, since the box appears while it reads the section.
    answerNextMessage(1, "Incomplete shell module configuration for module Options");
    NewShellExtensionManager();
    EXPECT_EQ(boxes().pending(), 0u);
    // Written after the manager has read the section, so Photo must stay unavailable below.
    INIFILE_MODULE::SetINIFileString("Shell Extensions", "Photo", "HostTest.Extension");

    // "DOCSINK" finds the first line, so the later "docsink=NoSuch.Sink" took no effect. The
    // program name for Gps keeps its final blank, because the value is cut at the comma and not
    // trimmed.
    const struct {
        const char* name;
        bool available;
        const char* progID;
    } cases[] = {{"DocSink", true, "HostTest.DocSink"},    {"DOCSINK", true, "HostTest.DocSink"},
                 {"AttribSink", true, "HostTest.AttribSink"}, {"Options", false, ""},
                 {"Gps", true, "HostTest.Extension "},     {"Photo", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager().IsAvailable(c.name), c.available);
        const com::Ptr<ShellExtensionInfo> entry = manager().GetFullInstance(c.name);
        // A name without a usable line has no entry at all, and the lookup answers null for it.
        EXPECT_EQ(entry ? entry->ProgID : "", c.progID);
    }
    // The section's order, not the names'.
    manager().SetupFire("AttribSink");
    manager().SetupFire("DocSink");
    // Discards the calls made while loading, which leaves the broadcast alone in the log.
    host_testing::SinkLog();
    manager().Broadcast("REFRESH");
    EXPECT_EQ(host_testing::SinkLog(), "DocSink Signal \"REFRESH\" \"\"\nAttribSink Signal \"REFRESH\" \"\"\n");
}

// The cases the manager's callers meet, each on a table read afresh.
TEST_F(ExtensionLoad, LoadingUnloadingAndMessagesFollowTheExtensionsState) {
    using Act = std::function<std::string()>;
    // Asks the manager at the time of the call, so one helper can report the state before and
    // after a step.
    const auto loaded = [this](const char* name) { return manager().isLoaded(name) ? "loaded" : "not loaded"; };
    const struct {
        const char* what;
        const char* section;
        std::vector<const char*> messages;  // in the order shown, each a part of the text
        Act act;
        std::string seen;
    } cases[] = {
        {"a Photo line's words after the comma are its own", "Photo=HostTest.Extension, image words", {},
         [&] {
             // Load stands in a statement of its own because the operands of + may be evaluated in
             // either order, and the log must be read after the loading.
             const std::string made = manager().Load("Photo") ? "made; " : "none; ";
             return made + TestLog();
         },
         "made; Set ShellApplicationObject object;Initialize;Activate"},
        {"an empty Photo line is told and Photo is not available", "Photo=",
         {"Incomplete shell module configuration for module Photo"},
         [&] { return std::string(manager().IsAvailable("Photo") ? "available" : "not available"); }, "not available"},
        {"Fire to DocSink without a line: -1, nothing shown", "Photo=HostTest.Extension",
         {}, [&] { return std::to_string(manager().Fire("DocSink", "HookOpenDatabase")); }, "-1"},
        {"Fire to DocSink whose class is not registered: -1, nothing shown", "DocSink=NoSuch.Sink", {},
         [&] { return std::to_string(manager().Fire("DocSink", "HookOpenDatabase")) + " " + loaded("DocSink"); },
         "-1 not loaded"},
        {"a class that cannot be made is told unless quiet", "Gps=HostTest.Extension , gps",
         {"Failed to get instance of module: 'HostTest.Extension '. Orbel GIS has not been installed properly."},
         [&] {
             // The quiet attempt comes first and must show nothing; the one queued answer is then
             // used up by the second. The blank at the end of the program name makes it a class
             // that was not registered.
             const bool quietly = static_cast<bool>(manager().Load("Gps", true));
             const bool loudly = static_cast<bool>(manager().Load("Gps"));
             return std::string(quietly || loudly ? "made" : "none") + "; icon " +
                    std::to_string(boxes().boxes().back().style());
         },
         "none; icon 64"},
        {"a name not configured is told unless quiet", "Photo=HostTest.Extension",
         {"Shell module Options could not be loaded."},
         [&] { return std::string(manager().Load("Options", true) || manager().Load("Options") ? "made" : "none"); },
         "none"},
        {"the total station while another tool window is open: let go right after Activate",
         "TotalStation=HostTest.Extension", {"The Laser Window form must be closed before this operation"},
         [&] {
             // The extension reports the station window as its own, so the refusal comes from the
             // laser window being open and not from a window that cannot be found.
             host_testing::RegisterTestExtension({}, station.hWnd());
             // Makes the laser window the current tool window without loading a laser extension.
             TREVAST_MODULE::CheckToolFormClosed(laser);
             const std::string made = manager().Load("TotalStation") ? "made; " : "none; ";
             const std::string state = loaded("TotalStation");
             // The log shows why the extension is let go so late: its window can only be asked for
             // once it has been activated.
             return made + state + "; " + TestLog();
         },
         "none; not loaded; Set ShellApplicationObject object;Initialize;Activate;IsActive;MainForm;Deactivate;Terminate"},
        {"the laser asked for again while active: told, and its window comes up again", "Laser=HostTest.Extension",
         {"Only one laser interface can be active at one time."},
         [&] {
             host_testing::RegisterTestExtension({}, laser.hWnd());
             const com::Ptr<com::IDispatch> first = manager().Load("Laser");
             // Hidden by hand, so that a visible window below can only be the work of the second
             // Load.
             laser.Hide();
             TestLog();
             // The test of first keeps two failed loads, both null, from counting as the same
             // extension.
             const bool same = first && manager().Load("Laser").get() == first.get();
             const std::string calls = TestLog();
             return std::string(same ? "the same; " : "another; ") + (laser.Visible() ? "shown; " : "hidden; ") +
                    calls;
         },
         "the same; shown; IsActive;IsActive;MainForm"},
        {"the image interface asked for again while active: told, the running one answered",
         "Photo=HostTest.Extension", {"The Image Interface form is already active (Perhaps minimised?)."},
         [&] {
             const com::Ptr<com::IDispatch> first = manager().Load("Photo");
             TestLog();
             // Photo is not bound to a tool window, so the second Load asks only IsActive, where
             // the laser is also asked for its window.
             const bool same = first && manager().Load("Photo").get() == first.get();
             const std::string calls = TestLog();
             return std::string(same ? "the same; " : "another; ") + calls;
         },
         "the same; IsActive"},
        {"sendMsg passes over a loaded extension that is not active; Broadcast reaches it",
         "Options=HostTest.Extension", {},
         [&] {
             // The last argument makes the extension answer that it is not active.
             host_testing::RegisterTestExtension({}, 0, com::S_OK, 0);
             manager().Load("Options");
             TestLog();
             manager().sendMsg("Options", "PAGE");
             manager().Broadcast("REFRESH");
             // The PAGE message left only its IsActive question in the log; the broadcast follows
             // without one.
             return TestLog();
         },
         "IsActive;Signal REFRESH|"},
        {"UnloadAll remembers the active ones; AppSuspend forgets nothing; AppResume brings those back",
         "Options=HostTest.Extension\r\nGazetteer=HostTest.Extension\r\nTablebrowse=HostTest.Extension", {},
         [&] {
             manager().Load("Options");
             // The three names share one class, so the registration in force at the time of each
             // Load decides how that extension behaves. Tablebrowse gets the inactive one, and the
             // active one is put back for Gazetteer.
             host_testing::RegisterTestExtension({}, 0, com::S_OK, 0);
             manager().Load("Tablebrowse");
             host_testing::RegisterTestExtension({});
             manager().Load("Gazetteer");
             manager().UnloadAll();
             // Nothing is loaded by now; if suspending rebuilt the list of remembered names,
             // Options and Gazetteer would be lost here.
             manager().AppSuspend();
             TestLog();
             // Two extensions are made anew, which gives the three loading calls twice.
             // Tablebrowse was inactive when it was unloaded and stays away.
             manager().AppResume();
             const std::string calls = TestLog();
             return std::string(loaded("Options")) + ", " + loaded("Gazetteer") + ", " + loaded("Tablebrowse") + "; " +
                    calls;
         },
         "loaded, loaded, not loaded; Set ShellApplicationObject object;Initialize;Activate;"
         "Set ShellApplicationObject object;Initialize;Activate"},
        {"AppSuspend unloads and remembers nothing", "Options=HostTest.Extension", {},
         [&] {
             manager().Load("Options");
             manager().AppSuspend();
             // Resuming adds nothing to the log, which ends with the Terminate from the
             // suspending.
             manager().AppResume();
             const std::string calls = TestLog();
             return std::string(loaded("Options")) + "; " + calls;
         },
         "not loaded; Set ShellApplicationObject object;Initialize;Activate;Deactivate;Terminate"},
        {"CanBeLoaded leaves Gps loaded and activated", "Gps=HostTest.Extension, gps", {},
         [&] {
             // The question is answered by really loading the extension, so a caller who only
             // wants to ask finds it running afterwards.
             const std::string can = manager().CanBeLoaded("Gps") ? "can; " : "cannot; ";
             const std::string calls = TestLog();
             return can + loaded("Gps") + "; " + calls;
         },
         "can; loaded; Set ShellApplicationObject object;Initialize;Activate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back a plain, active extension, as the case before may have registered an inactive
        // one or one with a window.
        host_testing::RegisterTestExtension({});
        WriteSection(c.section);
        for (const char* message : c.messages) answerNextMessage(1, message);
        // Section and answers must both be in place by now, because reading an incomplete line
        // shows its box at once.
        NewShellExtensionManager();
        TestLog();
        EXPECT_EQ(c.act(), c.seen);
        EXPECT_EQ(boxes().pending(), 0u);
        manager().UnloadAll();
        // A case may have set the tool window by hand, with no extension whose unloading would
        // clear it. Left set, it would refuse the tool extensions of later cases.
        TREVAST_MODULE::ToolFormUnloaded(TREVAST_MODULE::CurrentToolForm);
        TREVAST_MODULE::ToolFormRefused = false;
    }
}

// The calls on one extension come in this order: the application object, Initialize and
// Activate at its loading; then its events, results and words; Deactivate and Terminate at
// its unloading. DeactivateAll lets it go after Deactivate alone.
TEST_F(ExtensionLoad, TheCallsOnOneExtensionComeInTheirOrder) {
    // The rule names no sink, only an event, its answer and the result that GetResult hands out
    // afterwards.
    host_testing::RegisterScriptedSinks({}, "HookOpenDatabase answer=0 result=\"done\"");
    WriteSection("DocSink=HostTest.DocSink");
    NewShellExtensionManager();
    // Nothing loads the sink beforehand: the first event does, which is why the log starts with
    // the application object.
    EXPECT_EQ(manager().Fire("DocSink", "HookOpenDatabase"), 0);
    EXPECT_EQ(vb::CStr(manager().GetResult("DocSink")), "done");
    manager().Broadcast("OPENDATABASES");
    // Compare the two messages in the log: the broadcast arrives directly, while sendMsg asks
    // IsActive first.
    manager().sendMsg("DocSink", "REFRESH");
    manager().Unload("DocSink");
    EXPECT_FALSE(manager().isLoaded("DocSink"));
    EXPECT_EQ(host_testing::SinkLog(),
              "DocSink ShellApplicationObject object\nDocSink Initialize\nDocSink Activate\n"
              "DocSink Fire HookOpenDatabase\nDocSink GetResult\nDocSink Signal \"OPENDATABASES\" \"\"\n"
              "DocSink IsActive\nDocSink Signal \"REFRESH\" \"\"\nDocSink Deactivate\nDocSink Terminate\n");

    EXPECT_EQ(manager().Fire("DocSink", "HookOpenDatabase"), 0) << "loaded again on the next event";
    host_testing::SinkLog();
    manager().DeactivateAll();
    EXPECT_FALSE(manager().isLoaded("DocSink"));
    // There is no Terminate here, in contrast to Unload above, and yet the extension no longer
    // counts as loaded.
    EXPECT_EQ(host_testing::SinkLog(), "DocSink Deactivate\n");
}

// An extension whose every member raises loads all the same: its failures are ignored, its
// IsActive reads as False, its GetResult is told.
TEST_F(ExtensionLoad, AnExtensionThatRaisesEverywhereIsLoadedAndIgnored) {
    host_testing::RegisterRaisingExtension({});
    WriteSection("Options=HostTest.Raising\r\nLaser=HostTest.Raising");
    NewShellExtensionManager();
    EXPECT_TRUE(manager().Load("Options"));
    // Each step of the loading is tried although the one before it failed.
    EXPECT_EQ(host_testing::RaisingLog(), "ShellApplicationObject\nInitialize\nActivate\n");
    // An active laser without a window is let go again, as
    // AToolExtensionWithoutAWindowOfTheProgramIsLetGo shows. Here the failed IsActive counts as
    // False, so the window is not asked for.
    EXPECT_TRUE(manager().Load("Laser")) << "not active: no tool window asked for";
    manager().sendMsg("Options", "PAGE");
    manager().Broadcast("REFRESH");
    boxes().expect(1, "Error in GetReturn. GetResult raised\n");
    EXPECT_EQ(manager().GetResult("Options").vt, com::VT_EMPTY);
    manager().Unload("Laser");
    // Options remains. The laser was let go although its Deactivate and Terminate raised.
    EXPECT_EQ(manager().LoadedCount(), 1);
    host_testing::RaisingLog();
    manager().UnloadAll();
    // UnloadAll asks IsActive first, to know which extensions to bring back, and a failure there
    // or in Deactivate does not keep Terminate from being called.
    EXPECT_EQ(host_testing::RaisingLog(), "IsActive\nDeactivate\nTerminate\n");
    EXPECT_EQ(boxes().pending(), 0u);
}

// A member the extension lacks is a failure like any other: ignored, False for IsActive, a
// declined and traced event.
TEST_F(ExtensionManager, MembersAnExtensionLacksAreIgnored) {
    // A window object has hWnd alone.
    const auto window = com::make_object<host_testing::WindowObject>(7u);
    manager().Attach("Gazetteer", com::Ptr<com::IDispatch>::retain_raw(window.get()));
    // The configured class cannot be made, so the Load below succeeds only by answering the object
    // already attached.
    manager().Configure("Gazetteer", "HostTest.Unregistered");
    EXPECT_TRUE(manager().Load("Gazetteer"));
    manager().sendMsg("Gazetteer", "GAZTAB:Map");
    manager().Broadcast("REFRESH");
    EXPECT_EQ(manager().Fire("Gazetteer", "Anything"), -1);
    // Error 438 is Visual Basic's number for a member that an object does not have.
    EXPECT_EQ(FileText(platform::testing::testHome() / "SINKS.TXT"),
              "\"Gazetteer Fire Anything: error 438 Object doesn't support this property or method: Fire\"\r\n");
    manager().Unload("Gazetteer");
    EXPECT_FALSE(manager().isLoaded("Gazetteer"));
    // Not one of the failed calls showed a box, whether it came from the loading, the messages or
    // the event.
    EXPECT_TRUE(boxes().boxes().empty());
}

// The entry's members by name, as the application object's callers read them.
TEST_F(ExtensionLoad, TheEntryAnswersByName) {
    host_testing::RegisterTestExtension({});
    WriteSection("Photo=HostTest.Extension");
    NewShellExtensionManager();
    TestLog();
    // Looked up in lower case, but the entry's Name below is spelled as in the section.
    const com::Ptr<ShellExtensionInfo> entry = manager().GetFullInstance("photo");
    ASSERT_TRUE(entry);
    // Calls go through IDispatch by name, as a script would make them, and not through the C++
    // class.
    const com::Late info(com::Ptr<com::IDispatch>::retain_raw(entry.get()));
    EXPECT_EQ(vb::CStr(info.get("Name")), "Photo");
    EXPECT_FALSE(vb::CBool(info.call("isLoaded")));
    const Variant made = info.call("Load", {Variant(true)});
    EXPECT_EQ(made.vt, com::VT_DISPATCH);
    // The entry and the manager must hand out the very same object, not two instances of one
    // class.
    EXPECT_EQ(com::Late(info.get("Instance")).object(), manager().GetInstance("Photo").get());
    EXPECT_TRUE(vb::CBool(info.call("IsActive")));
    info.call("Unload");
    EXPECT_FALSE(manager().isLoaded("Photo"));
    // After the unloading Instance is still an object value, but one that refers to nothing.
    EXPECT_EQ(info.get("Instance").pdispVal, nullptr);
    EXPECT_EQ(TestLog(), "Set ShellApplicationObject object;Initialize;Activate;IsActive;Deactivate;Terminate");
    // Gps has no line in this section, so it has no entry.
    EXPECT_FALSE(manager().GetFullInstance("Gps"));
}

// One instrument tool window at a time: a second one is refused, its extension let go.
TEST_F(ExtensionLoad, ToolExtensionsLoadOnlyWhileNoOtherToolWindowIsOpen) {
    host_testing::RegisterTestExtension({"Laser"}, laser.hWnd());
    ASSERT_TRUE(manager().Load("Laser"));
    // Loading takes the window from the extension's handle, makes it the current tool window,
    // shows it and tells the main window to lay itself out again with REFORMAT.
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, &laser);
    EXPECT_TRUE(laser.Visible()) << "shown";
    EXPECT_EQ(main.words, (Calls{"REFORMAT"}));

    host_testing::RegisterTestExtension({"TotalStation"}, station.hWnd());
    answerNextMessage(1, "The Laser Window form must be closed before this operation can be completed.");
    // The refused extension is let go completely, and the caller gets null, just as for a class
    // that cannot be made.
    EXPECT_FALSE(manager().Load("TotalStation"));
    EXPECT_FALSE(manager().isLoaded("TotalStation"));
    EXPECT_FALSE(station.Visible());
    EXPECT_TRUE(TREVAST_MODULE::ToolFormRefused);
    EXPECT_EQ(boxes().pending(), 0u);

    // The laser goes: its window is no longer the tool window, and the station may come.
    manager().Unload("Laser");
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, nullptr);
    // Two words in all: one for the laser window's coming and one for its going. The refused
    // station caused none.
    EXPECT_EQ(main.words, (Calls{"REFORMAT", "REFORMAT"}));
    // The same registration that was refused above now loads, so a refusal leaves no lasting mark
    // on the extension.
    EXPECT_TRUE(manager().Load("TotalStation"));
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, &station);
}

TEST_F(ExtensionLoad, AToolExtensionWithoutAWindowOfTheProgramIsLetGo) {
    // Registered without a window handle, so no form of the program can be found for it although
    // it is active.
    host_testing::RegisterTestExtension({"Laser"});
    EXPECT_FALSE(manager().Load("Laser"));
    EXPECT_FALSE(manager().isLoaded("Laser"));
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, nullptr);
}

// Unload tells the tool-window rule only while the extension is active.
TEST_F(ExtensionLoad, UnloadOfAnInactiveToolExtensionLeavesTheToolWindow) {
    const auto laserFake = LoadFake("Laser");
    // The fake is tied to the laser window, so Unload could clear the tool window if it asked.
    laserFake->mainWindow = laser.hWnd();
    // Takes the tool-window place directly; true means that no other window was holding it.
    ASSERT_TRUE(TREVAST_MODULE::CheckToolFormClosed(laser));
    laserFake->active = false;
    manager().Unload("Laser");
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, &laser);
    // MainForm is not in the list: with the extension inactive, its window is not looked up and
    // the tool window stays as it was.
    EXPECT_EQ(laserFake->calls, (Calls{"IsActive", "Deactivate", "Terminate"}));
}

// Fire and GetResult carry a sink's answers both ways, over the scripted sinks that other
// tests drive the hooks with: rules by sink and event, answers, values handed back, results
// (an object among them), raised errors and the shared log.
TEST_F(ExtensionLoad, ScriptedSinksAnswerFromTheirScript) {
    // The first rule that fits an event is used, and "once" removes a rule after its first use. A
    // "*" stands for any sink or any event, and a doubled quote inside a text means a single one.
    host_testing::RegisterScriptedSinks({"DocSink", "AttribSink"}, R"(
        # the first use only
        DocSink.UndoTagToText answer=3 a1="by the ""sink""" result=Object("tag") once
        DocSink.UndoTagToText answer=4 result=2.5
        *.UpdateTrigger answer=0 resultraise=5
        AttribSink.* raise=380
    )");
    int hooked = 0;
    // The hook sees events as they arrive and only counts; the answers still come from the script.
    host_testing::SetSinkHook([&](std::string_view sink, std::string_view event, com::VARIANT*[5]) {
        if (sink == "DocSink" && event == "UndoTagToText") ++hooked;
    });
    Variant values[2] = {Variant::from_utf8("in"), Variant(std::int32_t{9})};
    EXPECT_EQ(manager().Fire("DocSink", "UndoTagToText", values, 2), 3);
    EXPECT_EQ(vb::CStr(values[0]), "by the \"sink\"");
    EXPECT_EQ(vb::CStr(com::Late(manager().GetResult("DocSink")).get("Name")), "tag");
    // The rule marked "once" is spent, so the second rule answers 4. The first value now goes in
    // as the text that the sink wrote the time before, which the log below shows.
    EXPECT_EQ(manager().Fire("DocSink", "UndoTagToText", values, 2), 4);
    EXPECT_EQ(vb::CDbl(manager().GetResult("DocSink")), 2.5);
    EXPECT_EQ(manager().Fire("DocSink", "HookOpenDatabase"), -1) << "no rule: declined";
    // The result 2.5 of the earlier event is not handed out again after an event that no rule
    // answered.
    EXPECT_EQ(manager().GetResult("DocSink").vt, com::VT_EMPTY);
    // The event itself succeeds with 0; only fetching its result raises, and that is the failure
    // shown in a box.
    EXPECT_EQ(manager().Fire("DocSink", "UpdateTrigger"), 0);
    boxes().expect(1, "Error in GetReturn.");
    EXPECT_EQ(manager().GetResult("DocSink").vt, com::VT_EMPTY);
    EXPECT_EQ(manager().Fire("AttribSink", "FindEnquiry"), -1) << "raised: declined";
    // Only the two UndoTagToText events count, so the hook was called once for each of them.
    EXPECT_EQ(hooked, 2);
    EXPECT_EQ(host_testing::SinkLog(),
              "DocSink Fire UndoTagToText \"in\" 9\nDocSink GetResult\n"
              "DocSink Fire UndoTagToText \"by the \"sink\"\" 9\nDocSink GetResult\n"
              "DocSink Fire HookOpenDatabase\nDocSink GetResult\n"
              "DocSink Fire UpdateTrigger\nDocSink GetResult\nAttribSink Fire FindEnquiry\n");
    // Removed while hooked still exists, because the hook refers to that local variable.
    host_testing::SetSinkHook({});
    EXPECT_EQ(boxes().pending(), 0u);
}

// The raising extension fails every member; the manager's callers go on.
TEST_F(ExtensionLoad, TheRaisingExtensionRaisesOnEveryMember) {
    host_testing::RegisterRaisingExtension({"Gps"});
    // Signal raises, but Broadcast swallows the error. The next call stops after IsActive, whose
    // failure reads as not active, so the log holds a single Signal.
    manager().Broadcast("REFRESH");
    manager().sendMsg("Gps", "INIT");
    // The manager's own calls hide such failures; a caller who takes the instance and calls it
    // directly gets the exception.
    EXPECT_THROW(com::Late(manager().GetInstance("Gps")).call("ConnectToDB"), com::ComError);
    EXPECT_EQ(host_testing::RaisingLog(), "Signal\nIsActive\nConnectToDB\n");
}
