// Workspaces: each client's bars, files, scans and application object side by side on the
// one global library; calls bracketed by the workspace, nested calls, failures passed on;
// the faces against barkit's type library.
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "library_testing.h"
#include "panelkit/FACES.h"
#include "panelkit/barkit/FRMTOOLPALETTE.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"

// A namespace of its own: the unity build puts this file beside others with helpers of these names.
namespace barkit::testing::workspaces {
namespace {

// Runs two clients side by side on the one global library, each calling through its own
// workspace's face, and checks that their files, scans, managers and application objects stay
// apart. A workspace is current only while a call on it runs; afterwards the one before it
// returns, also when the call fails or is nested. Client::state looks behind the face at the
// stored fields, so tests can compare what a caller sees with what was kept. The last test
// compares the faces with the type library's tables.
com::Variant object(const DispatchPtr& p) { return com::Variant::adopt(DispatchPtr(p).detach()); }
com::Variant str(const std::string& s) { return com::Variant::from_utf8(s); }
std::string text(const com::Variant& v) { return platform::vb::CStr(v); }

template <class T>
com::Variant ref(VARTYPE vt, T* target) {
    // The variant carries only the address: target must live until the call returns, and vt must
    // match its type.
    com::Variant v;
    v.vt = static_cast<VARTYPE>(VT_BYREF | vt);
    v.byref = target;
    return v;
}

// A host form that can run code of the test when its Signal box changes (from inside the
// library call that set it).
struct frmClient : frmHost {
    using frmHost::frmHost;
    // Runs inside the library call that set the box, while that call's workspace is still current.
    std::function<void(const std::string&)> onSignal;

protected:
    void Signal_Change() override {
        // The word is copied first, because the callback may make calls that change the box again.
        const std::string word = Signal().Text();
        if (onSignal && !word.empty()) onSignal(word);
        // The base handler comes after the callback, so nested calls are finished before it deals
        // with this word.
        frmHost::Signal_Change();
    }
};

// A client of the library: its host form with bars and manager, its application object,
// its configuration file, and a workspace set up for them through the workspace's face.
struct Client {
    std::unique_ptr<frmClient> host;
    // Shared with appFace, so the application object lives as long as either of them holds it.
    std::shared_ptr<ScriptedApp> app = std::make_shared<ScriptedApp>();
    DispatchPtr appFace, hostFace;
    std::string barsFile;
    com::Late ws;
    // Not owning: valid only while ws keeps the workspace alive.
    ObctrlsWorkspace* state = nullptr;  // the workspace behind ws
};

// Two top bars, none named as in the other client's file, so a mix-up shows in the names. Layer is
// a combo, used for the list calls, and b.bmp is the second icon set.
const char kBarsA[] =
    "[Host.Toolbars]\nBarCount=2\nBar0=Name=Main;Home=Top;Visible=Yes\nBar1=Name=Edit;Home=Top;Visible=Yes\n"
    "[Toolbar.Main]\nButtonCount=2\nButton0=Open\nButton1=Layer\n"
    "[Toolbar.Edit]\nButtonCount=1\nButton0=Cut\n"
    "[Functions]\nOpen=PUSH,/Open,Open a file\nCut=PUSH,/Cut,Cut\nLayer=COMBO,Layer names,Layer\n"
    "IconSetCount=2\nIconSet0=a.bmp\nIconSet1=b.bmp\n";
// Three bars against the other client's two, so the managers' counts differ as well.
const char kBarsB[] =
    "[Host.Toolbars]\nBarCount=3\nBar0=Name=Plot;Home=Left;Visible=Yes\n"
    "Bar1=Name=Pan;Home=Top;Visible=Yes\nBar2=Name=Info;Home=Bottom;Visible=Yes\n"
    "[Toolbar.Plot]\nButtonCount=1\nButton0=Zoom\n"
    "[Toolbar.Pan]\nButtonCount=1\nButton0=Pan\n"
    "[Toolbar.Info]\nButtonCount=1\nButton0=Query\n"
    "[Functions]\nZoom=TOGGLE,/Zoom,Zoom\nPan=PUSH,/Pan,Pan\nQuery=PUSH,/Query,Query\n";

class ObctrlsWorkspaceTest : public formstest::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Set-up makes the bitmap folder current for the whole process, so the old folder is kept
        // here and restored in TearDown.
        folderBefore = std::filesystem::current_path();
        std::filesystem::create_directories(platform::testing::testHome() / "bitmaps");
        creation = com::Late(barkitApplicationObject(CLSID_WorkspaceCreation));
    }
    void TearDown() override {
        for (Client* c : {&a, &b}) {
            // Workspace and faces are released before the form is unloaded and destroyed, because
            // hostFace points at the form without keeping it alive. A client the test never set up
            // has no host, hence the check.
            c->ws = com::Late();
            c->appFace = {};
            c->hostFace = {};
            if (c->host && c->host->loaded()) c->host->Unload();
            c->host.reset();
        }
        creation = com::Late();
        // Outside workspace calls the global library works on its default workspace.
        EXPECT_EQ(globalLibrary().currentWorkspace(), globalLibrary().defaultWorkspace());
        std::filesystem::current_path(folderBefore);
        FormsTest::TearDown();
    }

    // A client on a form of that name with that configuration file, set up and its bars built.
    void setUp(Client& c, const std::string& name, const char* bars) {
        c.host = std::make_unique<frmClient>(module, name);
        c.host->Load();
        c.host->fakeEmbedded(c.host->bar(0));
        c.barsFile = (platform::testing::testHome() / (name + ".INI")).string();
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the library reads it.
        std::ofstream(c.barsFile, std::ios::binary) << bars;
        c.appFace = panelkit::formsObjectFace(c.app);
        // The deleter does nothing because host owns the form; the face must be gone before host
        // is reset.
        c.hostFace = panelkit::formsObjectFace(std::shared_ptr<forms::Object>(c.host.get(), [](forms::Object*) {}));
        c.ws = com::Late(creation.call("NewObctrlsWorkspace").pdispVal);
        c.state = panelkit::implementationOf<ObctrlsWorkspace>(c.ws.object(), CLSID_ObctrlsWorkspace);
        // A fatal check ends only this function, not the test that called it.
        ASSERT_NE(c.state, nullptr);
        // The workspace needs its manager, file and bitmap folder, and then its application
        // object, before ObTSetup builds and registers bars with them.
        c.ws.call("InitialiseBARKIT", {object(c.host->manager().dispatch()), str(c.barsFile),
                                       str((platform::testing::testHome() / "bitmaps").string() + "/")});
        c.ws.putref("ShellApplicationObject", object(c.appFace));
        c.ws.call("ObTSetup", {object(c.hostFace), str("Host")});
        // Set up on the workspace, never on the library's own.
        EXPECT_EQ(c.state->configFile, c.barsFile);
        EXPECT_EQ(c.state->shellApplication.get(), c.appFace.get());
        // The default workspace's file name must still be empty, which shows that the calls above
        // did not fall through to it.
        EXPECT_EQ(globalLibrary().defaultWorkspace()->configFile, "");
    }
    // The name of the bar a scan stopped at, "" at its end.
    static std::string next(Client& c) {
        // An empty variant marks the end. Otherwise the scan has put its bar into aBar, from where
        // it is handed back to ask for the name.
        if (c.ws.call("OBTNextScan").vt == VT_EMPTY) return "";
        return text(c.ws.call("ObTBarName", {c.ws.get("aBar")}));
    }
    static int errorNumber(const std::function<void()>& f, std::string* description = nullptr) {
        try {
            f();
        } catch (const com::ComError& e) {
            // description is optional and is filled only on a failure; without one the caller's
            // string stays as it was.
            if (description) *description = e.description();
            return static_cast<int>(e.hr() & 0xFFFF);
        }
        return 0;
    }

    com::Late creation;
    Client a, b;
    std::filesystem::path folderBefore;
};

TEST_F(ObctrlsWorkspaceTest, NewWorkspacesAreDistinctEmptyAndTheirFieldsPlainStorage) {
    const com::Variant first = creation.call("NewObctrlsWorkspace");
    // The second workspace comes from a separately created object, so both ways of getting one are
    // covered.
    const com::Variant second = com::Late(WorkspaceCreation::create()).call("NewObctrlsWorkspace");
    ASSERT_EQ(first.vt, VT_DISPATCH);
    ASSERT_NE(first.pdispVal, nullptr);
    EXPECT_NE(first.pdispVal, second.pdispVal);
    // The variants above hold the workspaces, so these plain pointers stay valid to the end of the
    // test.
    auto* one = panelkit::implementationOf<ObctrlsWorkspace>(first.pdispVal, CLSID_ObctrlsWorkspace);
    auto* two = panelkit::implementationOf<ObctrlsWorkspace>(second.pdispVal, CLSID_ObctrlsWorkspace);
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    EXPECT_NE(one, globalLibrary().defaultWorkspace().get());

    com::Late ws(first.pdispVal);
    for (const char* field : {"aBarIndex", "aSpinUp", "aSpinDown", "IsFloating"})
        EXPECT_EQ(platform::vb::CDbl(ws.get(field)), 0) << field;
    EXPECT_EQ(ws.get("aBar").pdispVal, nullptr);
    EXPECT_EQ(text(ws.call("BarsConfigFile")), "");
    EXPECT_EQ(one->configFile, "");
    EXPECT_EQ(one->bitmapsDir, "");
    EXPECT_FALSE(one->toolbarManager || one->shellApplication || one->translator);
    EXPECT_EQ(one->scanIndex, 0);
    EXPECT_EQ(one->scanForm, nullptr);

    // Fields keep what a client writes and reach nothing else.
    ws.put("IsFloating", com::Variant(std::int16_t{5}));
    ws.put("aSpinUp", com::Variant(2.5f));
    EXPECT_EQ(platform::vb::CInt(ws.get("IsFloating")), 5);
    EXPECT_EQ(platform::vb::CDbl(ws.get("aSpinUp")), 2.5);
    // Only the first workspace was written: neither the second nor the global library may show the
    // 2.5.
    EXPECT_EQ(two->aSpinUp, 0);
    EXPECT_EQ(globalLibrary().aSpinUp(), 0);

    // One application object of each class; the library's is not the one serving workspaces,
    // so what a client sets up on it stays off the workspaces' default.
    EXPECT_EQ(barkitApplicationObject(CLSID_WorkspaceCreation).get(), creation.object());
    const auto libraryObject = [] {
        return panelkit::implementationOf<ObctrlsLibrary>(barkitApplicationObject(CLSID_ObctrlsLibrary).get(),
                                                          CLSID_ObctrlsLibrary);
    };
    ASSERT_NE(libraryObject(), nullptr);
    // Two separate requests have to return the same object.
    EXPECT_EQ(libraryObject(), libraryObject());
    EXPECT_NE(libraryObject(), &globalLibrary());
    // A workspace is not an application object, so the request comes back empty; new ones are made
    // by NewObctrlsWorkspace.
    EXPECT_FALSE(barkitApplicationObject(CLSID_ObctrlsWorkspace));
}

TEST_F(ObctrlsWorkspaceTest, TwoWorkspacesBuildFromTheirOwnFilesAndKeepTheirOwnScans) {
    setUp(a, "frmA", kBarsA);
    setUp(b, "frmB", kBarsB);
    // Written before the scans and calls below and read again at the end, to show that none of
    // them touch it.
    a.ws.put("aBarIndex", com::Variant(std::int16_t{7}));
    EXPECT_EQ(LibraryTest::commands(a.host->bar(0)), "Open Layer");
    EXPECT_EQ(LibraryTest::commands(a.host->bar(1)), "Cut");
    EXPECT_FALSE(a.host->hasBar(2));
    EXPECT_EQ(LibraryTest::commands(b.host->bar(0)), "Zoom");
    EXPECT_EQ(LibraryTest::commands(b.host->bar(2)), "Query");
    EXPECT_EQ(a.host->manager().Count(), 2);
    EXPECT_EQ(b.host->manager().Count(), 3);
    EXPECT_EQ(text(a.ws.get("BarsConfigFile")), a.barsFile);
    EXPECT_EQ(text(b.ws.get("BarsConfigFile")), b.barsFile);
    EXPECT_EQ(globalLibrary().BarsConfigFile(), "");

    // Scans interleaved: each goes on where it stood.
    a.ws.call("ObTBeginScan", {object({})});
    // With no form given the scan covers every bar of this workspace's manager, and none of the
    // other client's.
    EXPECT_EQ(next(a), "Main");
    b.ws.call("ObTBeginScan", {object(b.hostFace)});
    EXPECT_EQ(next(b), "Plot");
    EXPECT_EQ(next(b), "Pan");
    EXPECT_EQ(next(a), "Edit");
    // Two steps have been taken, and the other client's steps in between did not move this index.
    EXPECT_EQ(a.state->scanIndex, 2);
    EXPECT_EQ(next(b), "Info");
    EXPECT_EQ(next(a), "");
    // Reaching the end clears aBar, so the last bar is not left behind as the current one.
    EXPECT_EQ(a.ws.get("aBar").pdispVal, nullptr);
    EXPECT_EQ(b.state->scanForm, b.host.get());

    // Configuration values go to the workspace's own file; spin steps to its own fields.
    a.ws.call("SetConfigValue", {str("Extra"), str("Key"), str("A")});
    // The key was written to the first client's file only, so the second gets its default back.
    EXPECT_EQ(text(b.ws.call("GetConfigValue", {str("Extra"), str("Key"), str("none")})), "none");
    EXPECT_EQ(text(a.ws.call("GetConfigValue", {str("Extra"), str("Key"), str("none")})), "A");
    b.ws.put("aSpinDown", com::Variant(0.5f));
    EXPECT_EQ(a.state->aSpinDown, 0);
    EXPECT_EQ(b.state->aSpinDown, 0.5f);
    // Unloading empties one manager, from 2 to 0, while the other keeps its three bars.
    a.ws.call("ObTUnloadBars", {object(a.hostFace)});
    EXPECT_EQ(a.host->manager().Count(), 0);
    EXPECT_EQ(b.host->manager().Count(), 3);
    // Never read or written by the library.
    EXPECT_EQ(platform::vb::CInt(a.ws.get("aBarIndex")), 7);
}

TEST_F(ObctrlsWorkspaceTest, ByReferenceArgumentsReachTheCallerAsOnTheLibrary) {
    setUp(a, "frmA", kBarsA);
    // A library of its own over the same form and manager answers the same calls.
    ObctrlsLibrary own;
    // Same manager, file and bitmap folder as the workspace, so both must give the same answers.
    own.InitialiseBARKIT(a.host->manager().dispatch().get(), a.barsFile, a.state->bitmapsDir);
    own.ShellApplicationObject(a.appFace.get());
    com::Late library(own.dispatch());
    a.ws.call("ObAddFunctionListItem", {object({}), str("Layer"), str("North"), com::Variant(7)});
    a.ws.call("ObAddFunctionListItem", {object({}), str("Layer"), str("South"), com::Variant(9)});
    // Selects by data value: 9 belongs to South, so reading the current item must give South and
    // 9.
    a.ws.call("ObSetItemIndexByData", {object(a.hostFace), str("Layer"), com::Variant(9)});

    // The start values differ from the expected answers, so an argument that was not written back
    // shows up.
    struct Result {
        std::string item = "kept";
        std::int32_t data = -5;
        std::int16_t number = -1, found = 0;
        std::int16_t area[4] = {-1, -1, -1, -1};
    };
    const auto run = [&](com::Late& face, Result& r) {
        // The string is handed over as a raw BSTR because the call may replace it. Whatever raw
        // holds afterwards is adopted, so the final string is freed once: it goes in as kept and
        // comes back as South.
        BSTR raw = com::BStr::from_utf8(r.item).detach();
        face.call("ObGetFunctionListItem", {object(a.hostFace), str("Layer"), ref(VT_BSTR, &raw), ref(VT_I4, &r.data)});
        r.item = com::BStr::adopt(raw).utf8();
        r.found = platform::vb::CInt(face.call("GetIconSetNumber", {str("b.bmp"), ref(VT_I2, &r.number)}));
        face.call("ObTLayout", {object(a.hostFace), ref(VT_I2, &r.area[0]), ref(VT_I2, &r.area[1]),
                                ref(VT_I2, &r.area[2]), ref(VT_I2, &r.area[3])});
    };
    Result onWorkspace, onLibrary;
    run(a.ws, onWorkspace);
    run(library, onLibrary);
    EXPECT_EQ(onWorkspace.item, "South");
    EXPECT_EQ(onWorkspace.data, 9);
    EXPECT_EQ(onWorkspace.number, 1);
    // -1 is True as an integer in Visual Basic; b.bmp is listed as IconSet1, which gives the
    // number 1.
    EXPECT_EQ(onWorkspace.found, -1);
    EXPECT_GT(onWorkspace.area[1], 0);  // below the top bars
    EXPECT_EQ(onWorkspace.item, onLibrary.item);
    EXPECT_EQ(onWorkspace.data, onLibrary.data);
    EXPECT_EQ(onWorkspace.number, onLibrary.number);
    EXPECT_EQ(onWorkspace.found, onLibrary.found);
    EXPECT_EQ(std::vector<std::int16_t>(onWorkspace.area, onWorkspace.area + 4),
              std::vector<std::int16_t>(onLibrary.area, onLibrary.area + 4));
}

TEST_F(ObctrlsWorkspaceTest, AFailureIsPassedOnAndTheNextCallWorksOnItsOwnWorkspace) {
    setUp(a, "frmA", kBarsA);
    setUp(b, "frmB", kBarsB);
    // Calls on this face are not bracketed by a workspace, so they run on the default one.
    com::Late library(globalLibrary().dispatch());
    struct Case {
        const char* name;
        // Takes the face as an argument, so the same call can be made on the workspace and on the
        // library.
        std::function<void(com::Late&)> call;
        int number;
    };
    const Case cases[] = {
        {"no application object", [](com::Late& f) { f.putref("ShellApplicationObject", object({})); }, 20000},
        {"no bar", [](com::Late& f) { f.call("ObTIsVisible", {object({})}); }, 91},
        {"a bar where a form belongs",
         [&](com::Late& f) { f.call("ObTUnloadBars", {object(a.host->bar(0).dispatch())}); }, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string onWorkspace, onLibrary;
        EXPECT_EQ(errorNumber([&] { c.call(a.ws); }, &onWorkspace), c.number);
        // The failed call must have put the default workspace back before its error reached the
        // caller.
        EXPECT_EQ(globalLibrary().currentWorkspace(), globalLibrary().defaultWorkspace());
        EXPECT_EQ(errorNumber([&] { c.call(library); }, &onLibrary), c.number);
        // The description has to match as well as the number, so the workspace adds nothing to the
        // library's error.
        EXPECT_EQ(onWorkspace, onLibrary);
        EXPECT_EQ(text(b.ws.get("BarsConfigFile")), b.barsFile);
        // Each round starts a new scan, so Plot is the right first answer every time.
        b.ws.call("ObTBeginScan", {object({})});
        EXPECT_EQ(next(b), "Plot");
    }
    // The failing workspace kept what it had.
    EXPECT_EQ(a.state->shellApplication.get(), a.appFace.get());
    EXPECT_EQ(a.host->manager().Count(), 2);
}

TEST_F(ObctrlsWorkspaceTest, NestedCallsEachSeeTheirOwnWorkspace) {
    setUp(a, "frmA", kBarsA);
    setUp(b, "frmB", kBarsB);
    std::vector<std::string> seen;  // the current file, in the order the calls ran
    const auto current = [&] {
        // The global library answers with the current workspace's file, so the file name tells
        // which workspace is current.
        const std::string f = globalLibrary().BarsConfigFile();
        seen.push_back(f == a.barsFile ? "A" : f == b.barsFile ? "B" : "default");
    };
    // Hiding a bar of A signals A's form, from inside A's call: there B and A are called in
    // turn, and a failure of B's is caught.
    a.host->onSignal = [&](const std::string& word) {
        // Other words are ignored, so seen holds only entries made during a reformat.
        if (word != "REFORMAT") return;
        current();
        EXPECT_EQ(text(b.ws.get("BarsConfigFile")), b.barsFile);
        current();
        EXPECT_EQ(errorNumber([&] { b.ws.call("ObTIsVisible", {object({})}); }), 91);
        current();
        // A call on the first workspace from inside one of its own calls: ending the inner one
        // must not end the outer.
        EXPECT_EQ(text(a.ws.get("BarsConfigFile")), a.barsFile);
        // Hiding this bar signals the second form, whose handler then runs inside a call within a
        // call.
        b.ws.call("ObTSetVisible", {object(b.hostFace), object(b.host->bar(1).dispatch()), com::Variant(false)});
        current();
    };
    b.host->onSignal = [&](const std::string& word) {
        if (word == "REFORMAT") current();
    };
    a.ws.call("ObTSetVisible", {object(a.hostFace), object(a.host->bar(1).dispatch()), com::Variant(false)});
    current();
    // In order: on entry, after the nested read, after the caught failure, inside the second
    // client's hide, back in the first client's call, and after all calls have ended.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "A", "A", "B", "A", "default"}));
    EXPECT_FALSE(a.host->bar(1).Visible());
    EXPECT_FALSE(b.host->bar(1).Visible());
}

TEST_F(ObctrlsWorkspaceTest, APaletteFloatedThroughAWorkspaceDocksBackIntoThatWorkspacesManager) {
    setUp(a, "frmA", kBarsA);
    setUp(b, "frmB", kBarsB);
    ObToolbar& docked = a.host->bar(1);
    a.ws.call("ObTFloat", {object(a.hostFace), object(docked.dispatch())});
    EXPECT_FALSE(docked.Visible());
    // Two docked bars and the palette's make 3. The other manager also holds 3, but those are its
    // own docked bars.
    ASSERT_EQ(a.host->manager().Count(), 3);
    EXPECT_EQ(b.host->manager().Count(), 3);
    EXPECT_EQ(a.app->log, std::vector<std::string>{"Broadcast(REFRESHTOOLBAR)"});
    ObToolbar* floated = panelkit::implementationOf<ObToolbar>(
        a.host->manager().ItemAsObject(com::Variant(std::int32_t{3})).get(), panelkit::CLSID_ObToolbar);
    ASSERT_NE(floated, nullptr);
    auto& palette = static_cast<frmToolPalette&>(floated->Parent());
    // The palette refers to the global library, not to a workspace, yet its commands and its
    // closing must still reach the workspace that floated it.
    EXPECT_EQ(palette.barLibrary, &globalLibrary());
    EXPECT_EQ(LibraryTest::commands(*floated), "Cut");
    a.ws.call("ObTBeginScan", {object(a.hostFace)});
    EXPECT_EQ(next(a), "Main");
    EXPECT_EQ(next(a), "Edit");
    // The second Edit is the palette's bar, registered after the docked ones; only there is
    // IsFloating expected to be -1.
    EXPECT_EQ(next(a), "Edit");
    EXPECT_EQ(a.state->IsFloating, -1);

    // Its commands, raised outside any workspace call, go to the form and application object
    // that floated it, and its bar becomes that workspace's current bar.
    a.host->words.clear();
    // The entry is selected before the click is raised, because the click itself does not name the
    // command.
    floated->buttonIndex(floated->buttons()->item(str("Cut"))->Index());
    floated->Click.raise(-1);
    EXPECT_EQ(a.host->words, std::vector<std::string>{"ExecuteCommand"});
    EXPECT_EQ(text(a.app->values["aString"]), "Cut");
    EXPECT_TRUE(b.app->values.empty());
    // aBar holds a face, so the object behind it is looked up before it is compared with the bar.
    EXPECT_EQ(panelkit::implementationOf<ObToolbar>(a.state->aBar.get(), panelkit::CLSID_ObToolbar), floated);
    EXPECT_EQ(globalLibrary().defaultWorkspace()->aBar, nullptr);

    // Closed outside any workspace call: it docks back through the workspace that floated it.
    a.host->words.clear();
    palette.Unload();
    // Docking back used the floating workspace for a while; the default must be current again
    // afterwards.
    EXPECT_EQ(globalLibrary().currentWorkspace(), globalLibrary().defaultWorkspace());
    EXPECT_EQ(a.host->manager().Count(), 2);
    EXPECT_EQ(b.host->manager().Count(), 3);
    EXPECT_TRUE(docked.Visible());
    EXPECT_EQ(text(a.ws.call("ObTGetProp", {object(docked.dispatch()), str("State"), str("")})), "Docked");
    // The palette's last position is kept with the docked bar after closing.
    EXPECT_NE(text(a.ws.call("ObTGetProp", {object(docked.dispatch()), str("FloatPos"), str("")})), "");
    EXPECT_EQ(a.host->words, std::vector<std::string>{"REFORMAT"});
    EXPECT_EQ(globalLibrary().defaultWorkspace()->configFile, "");
}

TEST_F(ObctrlsWorkspaceTest, FacesAgreeWithTheTypeLibrary) {
    // The comparison returns a list of differences, so an empty list means that the table and the
    // interface agree.
    EXPECT_EQ(com::member_table_differences(ObctrlsWorkspaceMembers(), ObctrlsWorkspaceInterface()),
              std::vector<std::string>{});
    EXPECT_EQ(com::member_table_differences(WorkspaceCreationMembers(), WorkspaceCreationInterface()),
              std::vector<std::string>{});

    // The fields first, then the library's members up to ObTIsVisible, as the library has them.
    const auto& ws = ObctrlsWorkspaceInterface().members;
    const auto& lib = ObctrlsLibraryInterface.members;
    // Reading and writing a property are separate entries, so five fields make ten. aBar holds an
    // object and is set by reference, hence PROPERTYPUTREF.
    const std::pair<const char*, com::WORD> fields[] = {
        {"aBarIndex", com::INVOKE_PROPERTYGET}, {"aBarIndex", com::INVOKE_PROPERTYPUT},
        {"aBar", com::INVOKE_PROPERTYGET},      {"aBar", com::INVOKE_PROPERTYPUTREF},
        {"aSpinUp", com::INVOKE_PROPERTYGET},   {"aSpinUp", com::INVOKE_PROPERTYPUT},
        {"aSpinDown", com::INVOKE_PROPERTYGET}, {"aSpinDown", com::INVOKE_PROPERTYPUT},
        {"IsFloating", com::INVOKE_PROPERTYGET}, {"IsFloating", com::INVOKE_PROPERTYPUT},
    };
    const std::size_t kFields = std::size(fields);
    // 10 field entries and 42 library members make 52. A fatal check, because the loops below
    // index by these sizes.
    ASSERT_EQ(ws.size(), kFields + 42);
    for (std::size_t i = 0; i < kFields; ++i) {
        EXPECT_STREQ(ws[i].name, fields[i].first) << i;
        EXPECT_EQ(ws[i].kind, fields[i].second) << i;
    }
    for (std::size_t i = kFields; i < ws.size(); ++i) {
        const com::FuncDesc& w = ws[i];
        // Shifted by the fields: entry 10 is compared with library member 0, BarsConfigFile, and
        // entry 51 with member 41, ObTIsVisible.
        const com::FuncDesc& l = lib[i - kFields];
        SCOPED_TRACE(l.name);
        EXPECT_STREQ(w.name, l.name);
        EXPECT_EQ(w.kind, l.kind);
        // Must match before the loop, which uses one index for both parameter lists.
        ASSERT_EQ(w.params.size(), l.params.size());
        for (std::size_t p = 0; p < w.params.size(); ++p) {
            EXPECT_STREQ(w.params[p].name, l.params[p].name);
            EXPECT_EQ(w.params[p].vt, l.params[p].vt);
            EXPECT_EQ(w.params[p].flags, l.params[p].flags);
        }
    }
    EXPECT_STREQ(ws.front().name, "aBarIndex");
    EXPECT_STREQ(ws[kFields].name, "BarsConfigFile");
    EXPECT_STREQ(ws.back().name, "ObTIsVisible");
    // Members after ObTIsVisible exist on the library only, so the workspace knows no id for their
    // names.
    EXPECT_EQ(ObctrlsWorkspaceMembers().id_of(u"ObTReleaseBars"), DISPID_UNKNOWN);
    EXPECT_EQ(ObctrlsWorkspaceMembers().id_of(u"ObTDisableFloatingMenu"), DISPID_UNKNOWN);

    const com::TypeLibDesc& tlb = barkitLibrary();
    EXPECT_STREQ(tlb.name, "BARKIT");
    struct Class {
        const com::CLSID& clsid;
        const com::InterfaceDesc* itf;
        const com::IID& iid;
        bool creatable, appObject;
    };
    const Class classes[] = {
        {CLSID_ObctrlsLibrary, &ObctrlsLibraryInterface, IID__ObctrlsLibrary, true, true},
        {CLSID_ObctrlsWorkspace, &ObctrlsWorkspaceInterface(), IID__ObctrlsWorkspace, false, false},
        {CLSID_WorkspaceCreation, &WorkspaceCreationInterface(), IID__WorkspaceCreation, true, true},
    };
    for (const Class& c : classes) {
        const com::CoClassDesc* coclass = com::find_coclass(tlb, c.clsid);
        ASSERT_NE(coclass, nullptr);
        SCOPED_TRACE(coclass->name);
        // Compared by address: the class must refer to this very interface description, not to an
        // equal copy.
        EXPECT_EQ(com::default_interface(*coclass, false), c.itf);
        EXPECT_EQ(c.itf->iid, c.iid);
        // The workspace class is neither creatable nor an application object, so clients have to
        // go through WorkspaceCreation, which is both.
        EXPECT_EQ(coclass->creatable, c.creatable);
        EXPECT_EQ(coclass->appObject, c.appObject);
    }
    // The faces answer their interfaces and describe themselves by them.
    const com::Variant workspace = creation.call("NewObctrlsWorkspace");
    // The workspace variant holds its object through the loop; the pairs carry only plain
    // pointers.
    for (const auto& [face, iid] : {std::pair{workspace.pdispVal, IID__ObctrlsWorkspace},
                                    std::pair{creation.object(), IID__WorkspaceCreation}}) {
        com::Ptr<com::IDispatch> asked;
        EXPECT_EQ(face->QueryInterface(iid, asked.put_void()), S_OK);
        com::Ptr<com::ITypeInfo> info;
        ASSERT_EQ(face->GetTypeInfo(0, 0, info.put()), S_OK);
        // The type information must describe the specific interface, not just plain IDispatch.
        EXPECT_EQ(info->interface_desc()->iid, iid);
    }
}

}  // namespace
}  // namespace barkit::testing::workspaces
