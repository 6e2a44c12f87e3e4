/*
 * Drives the connections dialog and the clsDatasources class against a live map document, a
 * registry INI file and a separate stub process. The fixture writes the registry and names it in
 * the program's INI file before a dialog loads, since loading reads it. Tests call the dialog's
 * event handlers directly and then compare its list and buttons with what the engine reports. Talk
 * with the stub goes through INI keys and window messages, so a test has to run the event loop
 * while it waits. Message boxes must be queued before the action that raises them.
 */
#include "vanilla/services/frmConnections.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/ini/ini.h"
#include "platform/sys/process.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/win/metrics.h"
#include "platform/win/window.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/clsDatasources.h"
#include "vanilla/services/INIFILE_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace win = platform::win;
using com::Variant;

// Three tile sources the engine can connect (its test source type 3, shown without a type
// icon), and the other types and flags, not connectable here.
constexpr const char* kRegistry =
    "[Plain]\nDescription=no type\n"
    "[Two]\nType=2\n"
    "[Catalogue]\nType=4\nPrivate=1\n"
    "[Odbc]\nType=5\n"
    "[Tiles]\nType=3\nConnect=tile.ntf 0 0 10 10\n"
    "[Locked]\nType=3\nConnect=tile.ntf 100 0 10 10\nPrivate=4\n"
    "[Pinned]\nType=3\nConnect=tile.ntf 200 0 10 10\nPrivate=12\n"
    "[Huge]\nType=1e30\nPrivate=99999999999\n";

// Gives each test a map document, the eight sources of kRegistry and helpers to run the stub.
// Process ids collected in started are killed at the end if still running.
class ConnectionsTest : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        std::string error;
        auto* library = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(library, nullptr) << error;
        // The widget library registers its classes here; this has to happen before a form that
        // uses its controls is created.
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
        OpenNewDocumentTables();
        // Result 0 is no error: its row has no message.
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber) VALUES (0)");
        WithMapDocument();
        docdb_testing::CreateMapDocument(map->Document());
        registry = TREVAST_MODULE::HomeDir + "sources.ini";
        std::ofstream(registry) << kRegistry;
        INIFILE_MODULE::SetINIFileString("Connections", "Registry", registry);
    }
    void TearDown() override {
        // A stub told to hang or wait does not end by itself, so a failed test would leave it
        // running.
        for (std::int64_t pid : started)
            if (platform::sys::processAlive(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
        DocDbTest::TearDown();
    }
    // Loads the form without showing it, so a test can go on working with it. The module hands out
    // its own instance, which stays loaded until it is closed or unloaded.
    frmConnections& dialog() {
        frmConnections& f = forms::ThisModule().instance<frmConnections>();
        f.Load();
        return f;
    }
    static std::int16_t indexOf(frmConnections& f, const std::string& name) {
        for (std::int16_t i = 0; i < f.EntryCount(); ++i)
            if (frmConnections::SourceName(f.Entry(i)) == name) return i;
        // Callers pass the result straight on as an index, so a wrong name in a test shows up as
        // entry -1.
        return -1;
    }
    static void select(frmConnections& f, const std::string& name) {
        f.setSelectedEntry(indexOf(f, name));
        // Called explicitly so that the buttons are brought up to date with the new selection.
        f.lstConnections_Click();
    }
    bool connected(const std::string& name) {
        return platform::vb::CBool(map->Document().call("IsConnected", {Variant::from_utf8(name)}));
    }
    static std::string general(const char* key) { return INIFILE_MODULE::GetINIFileString("General", key, ""); }

    // The stand-in registration program as the dialog's program, with its steps.
    void useStub(const std::string& steps) {
        // The stub reads its steps from a file in HomeDir and logs to another there, so the steps
        // must be written before it starts.
        INIFILE_MODULE::SetINIFileString("Connections", "DsEnrol", DSENROL_STUB);
        std::ofstream(TREVAST_MODULE::HomeDir + "dsenrol_stub.txt") << steps;
    }
    std::string stubLog() {
        std::ifstream in(TREVAST_MODULE::HomeDir + "dsenrol_stub.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the loop (which serves the stub's messages) until the stub logged the line.
    bool waitForLog(const std::string& line) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            // The line feed makes sure the whole line has been written and that a longer line with
            // the same beginning does not match.
            if (stubLog().find(line + "\n") != std::string::npos) return true;
            // The stub's messages are answered by this process; waiting without running the loop
            // would leave both sides stuck until the time limit.
            forms::doEvents();
        }
        ADD_FAILURE() << "the stub never logged '" << line << "'; its log:\n" << stubLog();
        return false;
    }
    std::int64_t startStub(frmConnections& f) {
        f.cmdNew_Click();
        // Recorded at once for TearDown. A pid of 0 means that nothing was started.
        if (f.StartedPid) started.push_back(f.StartedPid);
        return f.StartedPid;
    }

    std::string registry;
    std::vector<std::int64_t> started;
};

TEST_F(ConnectionsTest, EntriesCarryStateAndTypeIconsAndThePrivateFlags) {
    frmConnections& f = dialog();
    // An entry is a state character (1 connected, 2 not), a type icon character for some types,
    // then the name. A missing type and type 2 give icon 3, types 4 and 5 give 4 and 5, and type 3
    // gives none. "\x04" is a literal of its own because the C of Catalogue would otherwise be
    // read as another hex digit.
    struct Case {
        const char* name;
        std::string text;
        std::int32_t flags;
    } cases[] = {
        {"Plain", "\x02\x03Plain", 0},     {"Two", "\x02\x03Two", 0},   {"Catalogue", "\x02\x04" "Catalogue", 1},
        {"Odbc", "\x02\x05Odbc", 0},       {"Tiles", "\x02Tiles", 0},   {"Locked", "\x02Locked", 4},
        {"Pinned", "\x02Pinned", 12},     {"Huge", "\x02Huge", 0},  // numbers out of range count as 0
    };
    ASSERT_EQ(f.EntryCount(), 8);
    for (std::int16_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(f.Entry(i), cases[i].text) << "in the registry's order";
        // The flags are the Private key's number: 4 forbids connecting here, 8 forbids
        // disconnecting, and 12 is both. 99999999999 does not fit 32 bits and becomes 0.
        EXPECT_EQ(f.EntryFlags(i), cases[i].flags);
        EXPECT_EQ(frmConnections::SourceName(f.Entry(i)), cases[i].name);
    }
    EXPECT_EQ(frmConnections::SourceName("\x01"), "\x01") << "one character is always kept";
    // Control characters are stripped from the front, and stripping stops at the blank, which
    // belongs to the name.
    EXPECT_EQ(frmConnections::SourceName("\x01\x02 x"), " x");
    // The icon characters pick from the picture holder's strip of five 16-pixel icons.
    const com::Variant icons = f.lstConnections().get("Icons");
    ASSERT_EQ(icons.vt, com::VT_DISPATCH);
    // Picture sizes are in hundredths of a millimetre: 80 * 2540 / 96 = 2116.67, cut to 2116.
    EXPECT_EQ(platform::vb::CLng(com::Late(icons.pdispVal).get("Width")), 2116);  // 80 pixels at 96 dpi
}

TEST_F(ConnectionsTest, ButtonsAndDoubleClickFollowStateAndFlags) {
    frmConnections& f = dialog();
    // Connect and Disconnect enabled after selecting it, then after a double-click.
    struct Case {
        const char* name;
        bool connectBefore, disconnectBefore;
        bool connectedAfterDblClick;
        bool connectAfter, disconnectAfter;
    } cases[] = {
        {"Tiles", true, false, true, false, true},
        {"Locked", false, false, false, false, false},   // may not be connected here
        {"Pinned", false, false, false, false, false},   // 4 and 8: neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(f, c.name);
        EXPECT_EQ(f.cmdConnect().Enabled(), c.connectBefore);
        EXPECT_EQ(f.cmdDisconnect().Enabled(), c.disconnectBefore);
        // The double click toggles: it connects Tiles, but must leave Locked and Pinned alone
        // because of their flag 4.
        f.lstConnections_DblClick();
        EXPECT_EQ(connected(c.name), c.connectedAfterDblClick);
        EXPECT_EQ(f.Entry(indexOf(f, c.name))[0], c.connectedAfterDblClick ? '\x01' : '\x02');
        EXPECT_EQ(f.cmdConnect().Enabled(), c.connectAfter);
        EXPECT_EQ(f.cmdDisconnect().Enabled(), c.disconnectAfter);
    }
    // Connect from code does nothing on a source that may not be connected.
    select(f, "Locked");
    // The handler has to test the flag itself, since code can call it while the button is
    // disabled.
    f.cmdConnect_Click();
    EXPECT_FALSE(connected("Locked"));

    // A second double-click on a connected source disconnects it.
    select(f, "Tiles");
    f.lstConnections_DblClick();
    EXPECT_FALSE(connected("Tiles"));
    EXPECT_EQ(f.Entry(indexOf(f, "Tiles")), "\x02Tiles");
    EXPECT_TRUE(f.cmdConnect().Enabled());
    EXPECT_FALSE(f.cmdDisconnect().Enabled());
}

TEST_F(ConnectionsTest, DisconnectIsRefusedBySourcesThatForbidIt) {
    // Connected elsewhere (by the engine), it shows as connected but keeps Disconnect off.
    ASSERT_EQ(map->Document().call("ConnectTo", {Variant::from_utf8("Pinned")}).lVal, 0);
    // Loaded after the engine connected the source, so the state shown comes from the engine and
    // not from an action in the dialog.
    frmConnections& f = dialog();
    EXPECT_EQ(f.Entry(indexOf(f, "Pinned")), "\x01Pinned");
    select(f, "Pinned");
    EXPECT_FALSE(f.cmdDisconnect().Enabled());
    // Neither the handler called directly nor the double click may get round flag 8.
    f.cmdDisconnect_Click();
    f.lstConnections_DblClick();
    EXPECT_TRUE(connected("Pinned"));
}

TEST_F(ConnectionsTest, RefusedConnectionIsReportedAndTheEntryShowsTheEnginesState) {
    frmConnections& f = dialog();
    // This section has no Connect key, so the dialog offers the connection and the engine turns it
    // down.
    select(f, "Two");
    ASSERT_TRUE(f.cmdConnect().Enabled());
    // The engine tells of its own failure, then the standard report of its code.
    answerNextMessage(1, "Unsupported connection string");
    answerNextMessage(1, "Unidentified error!");
    f.cmdConnect_Click();
    EXPECT_FALSE(connected("Two"));
    EXPECT_EQ(f.Entry(indexOf(f, "Two")), "\x02\x03Two");
    EXPECT_TRUE(f.cmdConnect().Enabled());
    // The pointer must be back to normal after a failure too, or the program would go on looking
    // busy.
    EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
}

TEST_F(ConnectionsTest, RegistryMissingOrUnnamedGivesAnEmptyList) {
    for (const std::string& path : {std::string(), TREVAST_MODULE::HomeDir + "absent.ini"}) {
        SCOPED_TRACE(path);
        INIFILE_MODULE::SetINIFileString("Connections", "Registry", path);
        frmConnections& f = dialog();
        EXPECT_EQ(f.EntryCount(), 0);
        // Without this the next pass would get the form still loaded, and its Load would not read
        // the other path.
        f.Unload();
    }
}

TEST_F(ConnectionsTest, SignalWordRefreshReloadsInAnyCase) {
    frmConnections& f = dialog();
    // Added while the dialog is open, so the ninth entry can appear only through a reload.
    std::ofstream(registry, std::ios::app) << "[Later]\nType=5\n";
    f.Signal().setText("refresh");
    EXPECT_EQ(f.EntryCount(), 9);
    EXPECT_EQ(f.Entry(8), "\x02\x05Later");
    // The text is cleared after handling, so sending the same word again counts as a change once
    // more.
    EXPECT_EQ(f.Signal().Text(), "");
    f.Signal().setText("SOMETHINGELSE");
    EXPECT_EQ(f.Signal().Text(), "") << "other words go to the unhandled-signal routine";
}

TEST_F(ConnectionsTest, NotifyAnswersConnectedQuestionsOnly) {
    ASSERT_EQ(map->Document().call("ConnectTo", {Variant::from_utf8("Tiles")}).lVal, 0);
    frmConnections& f = dialog();
    // Question and answer share one INI key: "ICQ:" and a name goes in, and "1" or "0" replaces
    // it. An unknown source answers "0" like an unconnected one. Text without the prefix is left
    // as it was.
    struct Case {
        const char* signal;
        const char* answer;
    } cases[] = {
        {"ICQ:Tiles", "1"},   {"ICQ:Locked", "0"}, {"ICQ:Nowhere", "0"},
        {"", ""},             {"HELLO", "HELLO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        INIFILE_MODULE::SetINIFileString("General", "DsEnrolSignal", c.signal);
        // 513 is WM_LBUTTONDOWN. A press on the notify control tells the dialog to look at the INI
        // file; the message itself carries no data.
        win::SendMessage(f.NotifyHandle(), 513, 0, 0);
        EXPECT_EQ(general("DsEnrolSignal"), c.answer);
    }
    // Only a program the dialog started links: a handle read from the file without one
    // leaves the link none, and "&Edit Connections..." still starts.
    INIFILE_MODULE::SetINIFileString("General", "DsEnrolhWnd", std::to_string(f.ShutdownHandle()));
    win::SendMessage(f.NotifyHandle(), 513, 0, 0);
    EXPECT_EQ(f.LinkHandle, 0u);
    // Empty, non-numeric, negative and far too large texts must all end as no link, not as an
    // error.
    for (const char* text : {"", "x", "-5", "1e300"}) {
        SCOPED_TRACE(text);
        INIFILE_MODULE::SetINIFileString("General", "DsEnrolhWnd", text);
        win::SendMessage(f.NotifyHandle(), 513, 0, 0);
        EXPECT_EQ(f.LinkHandle, 0u);
    }
}

TEST_F(ConnectionsTest, EditConnectionsWithoutTheProgram) {
    frmConnections& f = dialog();
    INIFILE_MODULE::SetINIFileString("Connections", "DsEnrol", "");
    f.cmdNew_Click();  // an empty path does nothing
    EXPECT_EQ(f.StartedPid, 0);
    // The blanks and the semicolon must be taken as part of one file name and not reach a shell;
    // the message quotes the path whole.
    const std::string missing = TREVAST_MODULE::HomeDir + "no such; rm -rf x";
    INIFILE_MODULE::SetINIFileString("Connections", "DsEnrol", missing);
    answerNextMessage(1, "DataSource Registration utility '" + missing + "' not found");
    f.cmdNew_Click();
    EXPECT_EQ(f.StartedPid, 0);
    EXPECT_EQ(f.LinkHandle, 0u);
    // By default the program is looked for in the installation folder.
    INIFILE_MODULE::SetINIFileString("Connections", "DsEnrol", "");
    // A null value deletes the key. An empty path means that no program is wanted, while a missing
    // key brings in the default.
    WritePrivateProfileString("Connections", "DsEnrol", nullptr, TREVAST_MODULE::MainIniPath.c_str());
    // A fragment of the message is enough for the match; here it is the default path.
    answerNextMessage(1, TREVAST_MODULE::TrevastDir + "DSENROL.EXE");
    f.cmdNew_Click();
}

TEST_F(ConnectionsTest, ExchangeWithTheRegistrationProgram) {
    ASSERT_EQ(map->Document().call("ConnectTo", {Variant::from_utf8("Tiles")}).lVal, 0);
    frmConnections& f = dialog();
    useStub("ask Tiles\nask Plain\nask Nowhere\nrefresh\nwait\n");
    // Added after the dialog loaded, so the count rises from 8 to 9 only once the stub's refresh
    // step is served.
    std::ofstream(registry, std::ios::app) << "[Later]\nType=1\n";
    ASSERT_GT(startStub(f), 0);
    // The stub logs this at its last step, so the answers to the earlier ones are already in the
    // log.
    ASSERT_TRUE(waitForLog("waiting"));
    const std::string log = stubLog();
    EXPECT_NE(log.find("greeted\n"), std::string::npos);
    EXPECT_NE(log.find("answer Tiles=1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("answer Plain=0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("answer Nowhere=0\n"), std::string::npos) << log;
    EXPECT_EQ(f.EntryCount(), 9) << "the refresh reloaded the list";
    // Linked to the program's own shutdown button.
    EXPECT_NE(f.LinkHandle, 0u);
    // The handle came through the INI file; its owner must be the process that the dialog started.
    EXPECT_EQ(win::GetWindowProcessId(f.LinkHandle), f.StartedPid);
    // While linked, "&Edit Connections..." only beeps.
    const std::int32_t beeps = win::beepCount();
    const std::int64_t pid = f.StartedPid;
    f.cmdNew_Click();
    EXPECT_EQ(win::beepCount(), beeps + 1);
    EXPECT_EQ(f.StartedPid, pid);
    // Closing the dialog closes the program, whose Shutdown comes back during the click.
    f.cmdClose_Click();
    // Closing clicks the stub's shutdown button, and the stub's own Shutdown arrives before that
    // click returns. The dialog must cope with being called again while it closes.
    EXPECT_FALSE(f.loaded());
    EXPECT_NE(stubLog().find("shutdown pressed\nclosed\n"), std::string::npos) << stubLog();
    EXPECT_EQ(f.LinkHandle, 0u) << "the program's Shutdown arrived inside the closing click";
}

TEST_F(ConnectionsTest, ShutdownFromTheProgramEndsTheLink) {
    frmConnections& f = dialog();
    useStub("close\n");
    ASSERT_GT(startStub(f), 0);
    ASSERT_TRUE(waitForLog("closed"));
    EXPECT_EQ(f.LinkHandle, 0u);
}

TEST_F(ConnectionsTest, StaleLinkAfterTheProgramIsKilled) {
    frmConnections& f = dialog();
    useStub("hang\n");
    // The stub hangs after its greeting, so the link is made but no Shutdown will come to end it.
    const std::int64_t pid = startStub(f);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitForLog("hanging"));
    ASSERT_NE(f.LinkHandle, 0u);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // The system may take a moment to end the process. The limit of 2000 turns keeps a failure
    // from looping for ever.
    for (int i = 0; i < 2000 && platform::sys::processAlive(pid); ++i) forms::doEvents();
    ASSERT_FALSE(platform::sys::processAlive(pid));
    // "&Edit Connections..." works again: here it finds no program.
    INIFILE_MODULE::SetINIFileString("Connections", "DsEnrol", TREVAST_MODULE::HomeDir + "gone.exe");
    // An unchanged count shows that the click did not take the path for a linked program, which
    // beeps and starts nothing.
    const std::int32_t beeps = win::beepCount();
    answerNextMessage(1, "not found");
    f.cmdNew_Click();
    EXPECT_EQ(win::beepCount(), beeps);
    EXPECT_EQ(f.LinkHandle, 0u);
    // Closing sends nothing to the dead handle.
    f.cmdClose_Click();
    EXPECT_FALSE(f.loaded());
}

// A window of this process, published: a handle that is not the registration program's.
struct ForeignWindow final : win::WindowTarget {
    // Counts every message, so a single stray click shows. Calls from another thread are passed on
    // to the same counter.
    std::intptr_t deliver(std::uint32_t, std::uintptr_t, std::intptr_t) override { return ++hits; }
    std::intptr_t deliverFromOtherThread(std::uint32_t m, std::uintptr_t w, std::intptr_t l) override {
        return deliver(m, w, l);
    }
    int hits = 0;
};

TEST_F(ConnectionsTest, HandleOfAnotherProcessIsRefused) {
    ForeignWindow foreign;
    const win::HWND local = win::registerWindowTarget(&foreign);
    // Publishing gives a handle that other processes can use, so the refusal rests on who owns the
    // window and not on the handle being unusable.
    const win::HWND published = win::PublishWindow(local);
    ASSERT_NE(published, 0u);
    frmConnections& f = dialog();
    // The stub greets with this handle in place of its own.
    useStub("greetwith " + std::to_string(published) + "\nhang\n");
    ASSERT_GT(startStub(f), 0);
    ASSERT_TRUE(waitForLog("hanging"));
    EXPECT_EQ(f.LinkHandle, 0u);
    f.cmdClose_Click();
    EXPECT_EQ(foreign.hits, 0) << "the closing click went to a window that is not the program's";
    // Withdrawn and unregistered before foreign goes out of scope, as the registration holds its
    // address.
    win::WithdrawWindow(published);
    win::unregisterWindowTarget(local);
}

// Creates the object by its class name, as a component would. A failure here does not stop the
// test, so callers that need the object check it first.
com::Late MakeDatasources() {
    com::Ptr<com::IDispatch> made;
    EXPECT_EQ(CreateProgramObject("OrbelGIS.clsDatasources", com::IID_IDispatch, reinterpret_cast<void**>(made.put())),
              com::S_OK);
    return com::Late(made);
}

std::string RegistryValue(const std::string& file, const char* section, const char* key) {
    char buffer[256] = {};
    const auto n = GetPrivateProfileString(section, key, "<none>", buffer, sizeof buffer, file.c_str());
    return std::string(buffer, n);
}

TEST_F(ConnectionsTest, AddNewWritesTheWholeSectionAndConnects) {
    // Left in the section beforehand: Stale must be gone afterwards and Type must change from 5 to
    // 3, which shows that AddNew replaces the section and does not merge into it.
    WritePrivateProfileString("Fresh", "Stale", "left over", registry.c_str());
    WritePrivateProfileString("Fresh", "Type", "5", registry.c_str());
    com::Late sources = MakeDatasources();
    ASSERT_TRUE(sources);
    const Variant made = sources.call(
        "AddNew", {Variant::from_utf8("Fresh"), Variant(std::int32_t{3}), Variant::from_utf8("tile.ntf 300 0 10 10"),
                   Variant(std::int32_t{500}), Variant(std::int32_t{100000000}), Variant(std::int32_t{2500000}),
                   Variant(std::int32_t{77}), Variant(true), Variant(std::int32_t{3}), Variant(true), Variant(false),
                   Variant(true), Variant(false), Variant(true), Variant(std::int16_t{9}),
                   Variant::from_utf8("Made by a component")});
    ASSERT_EQ(made.vt, com::VT_DISPATCH);
    EXPECT_NE(made.pdispVal, nullptr) << "the engine's source of that name";
    EXPECT_TRUE(connected("Fresh"));
    // Scales joins the three scale arguments in the order of the call. Private becomes 8, the flag
    // that forbids disconnecting, and the dialog checks below depend on it.
    struct Key {
        const char* key;
        const char* value;
    } keys[] = {{"Type", "3"},         {"Description", "Made by a component"}, {"Connect", "tile.ntf 300 0 10 10"},
                {"ReadOnly", "0"},     {"ID", "77"},       {"Attributes", "3"},  {"Capabilities", "14"},
                {"AutoConnect", "1"},  {"Scales", "500,100000000,2500000"},      {"Priority", "9"},
                {"Private", "8"},      {"Stale", "<none>"}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(RegistryValue(registry, "Fresh", k.key), k.value);
    }
    // The dialog can no longer disconnect it.
    frmConnections& f = dialog();
    select(f, "Fresh");
    EXPECT_EQ(f.Entry(indexOf(f, "Fresh")), "\x01" "Fresh");
    EXPECT_FALSE(f.cmdDisconnect().Enabled());
    f.lstConnections_DblClick();
    EXPECT_TRUE(connected("Fresh"));
}

TEST_F(ConnectionsTest, QuilRemoveDisconnectsWhenConnectedAndRemovesTheSection) {
    ASSERT_EQ(map->Document().call("ConnectTo", {Variant::from_utf8("Tiles")}).lVal, 0);
    com::Late sources = MakeDatasources();
    // Tiles is connected and Locked is not; both must end up disconnected and without a section.
    for (const char* name : {"Tiles", "Locked"}) {
        SCOPED_TRACE(name);
        const Variant answer = sources.call("QuilRemove", {Variant::from_utf8(name)});
        EXPECT_EQ(answer.vt, com::VT_EMPTY);
        EXPECT_FALSE(connected(name));
        EXPECT_EQ(RegistryValue(registry, name, "Type"), "<none>");
    }
    EXPECT_EQ(RegistryValue(registry, "Pinned", "Type"), "3") << "others stay";
}

TEST_F(ConnectionsTest, WithoutARegistryTheClassSaysSoAndItsMembersFail) {
    INIFILE_MODULE::SetINIFileString("Connections", "Registry", "");
    answerNextMessage(1, "No entry for datasource registry in ini file");
    com::Late sources = MakeDatasources();
    // The missing registry is reported while the object is being made, yet the object exists; the
    // failure comes when a member is called.
    ASSERT_TRUE(sources);
    // Error 91 reaches the caller, for both members.
    for (const char* member : {"QuilRemove", "AddNew"}) {
        SCOPED_TRACE(member);
        try {
            // AddNew gets sixteen arguments, its full number, so the call fails on the registry
            // and not on the argument count.
            if (std::string(member) == "QuilRemove")
                sources.call(member, {Variant::from_utf8("Tiles")});
            else
                sources.call(member, std::vector<Variant>(16, Variant(std::int32_t{0})));
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            // A VB error number crosses COM as 0x800A0000 plus the number, and 0x5B is 91.
            EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x800A005Bu);
        }
    }
    EXPECT_EQ(RegistryValue(registry, "Tiles", "Type"), "3") << "the registry is untouched";
    com::Ptr<com::IDispatch> none;
    // The program's class factory does not offer clsIniFile, although the class exists inside the
    // program.
    EXPECT_EQ(CreateProgramObject("orbelgis.clsIniFile", com::IID_IDispatch, reinterpret_cast<void**>(none.put())),
              com::REGDB_E_CLASSNOTREG);
}

TEST_F(ConnectionsTest, FileConnectionsShowsTheDialogModally) {
    frmTrevast& main = forms::ThisModule().instance<frmTrevast>();
    main.Load();
    bool shown = false;
    // Queued first, because the menu command does not return until the dialog has closed. The
    // shown flag proves that the answer really ran.
    answerModal<frmConnections>([&](frmConnections& f) {
        shown = true;
        EXPECT_EQ(f.EntryCount(), 8);
        f.cmdClose_Click();
    });
    main.mnuFileConnections_Click();
    EXPECT_TRUE(shown);
}

}  // namespace
