// Starting shell extensions by name, the one-tool-window rule and the layer dialog's library
// object, over recording fake extensions, the host's test extension loaded by its
// [Shell Extensions] line and the real layerpanel library.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ifaces/LAYERDLG.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"
#include "platform/win/window.h"
#include "vanilla/host/OrbelShellInterface.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using host_testing::FakeExtension;
using host_testing::LoadFake;
using ExtensionCalls = std::vector<std::string>;

// A window that keeps the words written into its Signal box.
class ExtensionsWindow : public forms::Form {
public:
    // The caption is only stored here and reaches the window in Form_Load, so a window must be
    // loaded before a message can name it, as in "The Laser Window form must be closed".
    ExtensionsWindow(std::string name, std::string caption)
        : Form(std::move(name), forms::ThisModule()), caption_(std::move(caption)) {}
    std::vector<std::string> words;

protected:
    void Form_Load() override { setCaption(caption_); }
    // The box is emptied after each word, so the same word sent twice is a change both times and
    // is kept twice. The test for an empty word keeps the clearing itself out of the list.
    void Signal_Change() override {
        const std::string word = Signal().Text();
        if (!word.empty()) words.push_back(word);
        Signal().setText("");
    }

private:
    std::string caption_;
};

// Gives the module a main window, two instrument windows to compete for the single tool window
// place, and a fake application object to hand to extensions. The module keeps these in globals,
// so a test works on shared state that TearDown has to clear.
class ExtensionsTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        main.Load();
        m::CurrentMainForm = &main;
        laser.Load();
        station.Load();
        application = com::make_object<FakeExtension>();
        // The global takes a reference of its own beside the fixture's, and TearDown drops it by
        // assigning an empty pointer.
        m::TrevastApp = com::Ptr<com::IDispatch>::retain_raw(application.get());
    }
    void TearDown() override {
        // Lists the extension names the tests below use, so that one left loaded by a test that
        // stopped at an ASSERT does not reach the next test.
        host_testing::UnloadAll({"Options", "Tablebrowse", "Gazetteer", "Gps", "Laser", "TotalStation"});
        // The module keeps the library it made and returns it on later calls; without the release
        // the next test would get this one's object.
        m::ReleaseStyleEditorLib();
        m::CurrentToolForm = nullptr;
        m::ToolFormRefused = false;
        m::GPSEnabled = false;
        m::TrevastApp = {};
        AppTest::TearDown();
    }
    // Windows stores the owner as a bare handle, so the form is found by comparing that handle
    // with the loaded forms. The result is null when there is no owner or the owner is not one of
    // this module's loaded forms.
    static forms::Form* OwnerOf(forms::Form& f) {
        const auto owner = static_cast<win::HWND>(win::GetWindowLong(f.hWnd(), win::GWL_HWNDPARENT));
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (loaded.Item(i).hWnd() == owner) return &loaded.Item(i);
        return nullptr;
    }
    // Loads the built library and calls its own registration function, after which its object can
    // be created. It returns void because the ASSERT macros need that.
    static void RegisterLayerPanel() {
        std::string error;
        auto* library = com::ModuleLoader::load(LAYERPANEL_MODULE_FILE, &error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    }

    // Members rather than locals of SetUp, because CurrentMainForm keeps the plain address of main
    // while the test runs.
    ExtensionsWindow main{"frmExtensionsMain", "Main"};
    ExtensionsWindow laser{"frmExtensionsLaser", "Laser Window"};
    ExtensionsWindow station{"frmExtensionsStation", "Station Window"};
    com::Ptr<FakeExtension> application;
};

TEST_F(ExtensionsTest, ActivateExtensionLoadsOrActivatesAgainAndSaysFalseOnlyForMemory) {
    // The calls column shows who activates. A loaded "Options" logs the application object and
    // then Activate. For "Tablebrowse" the host logs Set, Initialize and Activate while loading,
    // and ActivateExtension adds only the application object, so there is one Activate in both.
    const struct {
        const char* what;
        const char* name;
        std::function<void()> arrange;
        bool answer;
        const char* message;  // "" none
        std::string calls;    // of the extension then loaded under the name, ";" between
    } cases[] = {
        {"a loaded one is fetched, given the application again and activated", "Options",
         [] { LoadFake("Options"); }, true, "", "ShellApplicationObject object;Activate"},
        {"one the host cannot load: told, nothing is called", "Gazetteer", [] {}, true,
         "Shell module Gazetteer could not be loaded.", "(not loaded)"},
        {"one the host loads is activated by the host alone", "Tablebrowse",
         [] { host_testing::RegisterTestExtension({"Tablebrowse"}); }, true, "",
         "Set ShellApplicationObject object;Initialize;Activate;ShellApplicationObject object"},
        {"out of memory: false, no message", "Options",
         [] { LoadFake("Options")->activateFailure = com::E_OUTOFMEMORY; }, false, "",
         "ShellApplicationObject object;Activate"},
        {"another failure is told and answers true", "Options",
         [] { LoadFake("Options")->activateFailure = com::make_hresult(0x800A0005u); }, true,
         "An error occurred while attempting to run the Options: Invalid procedure call or argument",
         "ShellApplicationObject object;Activate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Holding the instance from before the call keeps it alive for reading its log, and makes
        // the comparison of addresses below sure to mean the same object.
        const com::Ptr<com::IDispatch> before = ShellExtensionManager().GetInstance(c.name);
        if (*c.message) answerNextMessage(1, c.message);
        EXPECT_EQ(m::ActivateExtension(c.name), c.answer);
        EXPECT_EQ(boxes().pending(), 0u);
        const com::Ptr<com::IDispatch> after = ShellExtensionManager().GetInstance(c.name);
        if (before) {
            EXPECT_EQ(after.get(), before.get()) << "not loaded again";
            std::string calls;
            // The cast holds because an extension present before the call was put there by
            // LoadFake in the case's arrange step.
            for (const std::string& call : static_cast<FakeExtension*>(before.get())->calls)
                calls += (calls.empty() ? "" : ";") + call;
            EXPECT_EQ(calls, c.calls);
        } else {
            // Here the host did the loading, or failed to, so there is no fake to ask and the test
            // module's log is read by name.
            EXPECT_EQ(host_testing::TestExtensionCalls(c.name), c.calls);
        }
        EXPECT_EQ(m::IsExtensionLoaded(c.name), static_cast<bool>(after));
        // "Options" occurs in three cases. Unloading it gives the next one a new fake with an
        // empty log and no failure left set.
        host_testing::UnloadAll({c.name});
    }
}

// One instrument tool window at a time; the main window's owned windows follow the tool window
// while it is open.
TEST_F(ExtensionsTest, OnlyOneToolWindowIsOpenAtATime) {
    ExtensionsWindow dialog{"frmExtensionsDialog", "Dialog"};
    dialog.Load();
    // The rule moves windows owned by the main window, so the dialog must be one before the first
    // tool window opens.
    win::SetWindowLong(dialog.hWnd(), win::GWL_HWNDPARENT, static_cast<std::intptr_t>(main.hWnd()));
    // reformats is the total since the start of the test, not the number added by the last step.
    const auto state = [&](forms::Form* tool, forms::Form* dialogOwner, std::size_t reformats, bool refused) {
        EXPECT_EQ(m::CurrentToolForm, tool);
        EXPECT_EQ(OwnerOf(dialog), dialogOwner);
        EXPECT_EQ(main.words, ExtensionCalls(reformats, "REFORMAT"));
        EXPECT_EQ(m::ToolFormRefused, refused);
        EXPECT_EQ(boxes().pending(), 0u);
    };
    // With no tool window open, an unload report changes nothing and sends the main window no
    // REFORMAT.
    m::ToolFormUnloaded(&laser);
    m::ToolFormUnloaded(nullptr);
    state(nullptr, &main, 0, false);

    // Opening the first tool window passes the dialog from main to laser and sends the main window
    // one REFORMAT.
    EXPECT_TRUE(m::CheckToolFormClosed(laser));
    state(&laser, &laser, 1, false);

    answerNextMessage(1, "The Laser Window form must be closed before this operation can be completed.");
    // A refusal sets only the flag: laser stays the current tool window, the dialog stays with it
    // and the count stays at 1.
    EXPECT_FALSE(m::CheckToolFormClosed(station));
    state(&laser, &laser, 1, true);

    // Asking again for the open window succeeds and clears the flag of the refusal before it,
    // without a second REFORMAT.
    EXPECT_TRUE(m::CheckToolFormClosed(laser)) << "the same window again";
    state(&laser, &laser, 1, false);

    // Only an unload of the current tool window counts; reports for another window or for null are
    // ignored.
    m::ToolFormUnloaded(&station);
    m::ToolFormUnloaded(nullptr);
    state(&laser, &laser, 1, false);

    // The dialog goes back to main, and this second change of layout brings the total to 2.
    m::ToolFormUnloaded(&laser);
    state(nullptr, &main, 2, false);
}

// Through the host: the total station asked for while the laser's window is open is refused
// and let go; only the laser's window stays open.
TEST_F(ExtensionsTest, TheTotalStationWaitsForTheLasersWindow) {
    // Passing the handle ties the test extension to the fixture's window, so the window's
    // visibility tells whether the extension was let through.
    host_testing::RegisterTestExtension({"Laser"}, laser.hWnd());
    EXPECT_TRUE(m::ActivateExtension("Laser"));
    EXPECT_TRUE(laser.Visible());
    host_testing::RegisterTestExtension({"TotalStation"}, station.hWnd());
    answerNextMessage(1, "The Laser Window form must be closed before this operation can be completed.");
    EXPECT_TRUE(m::ActivateExtension("TotalStation")) << "nothing came back: true all the same";
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(m::IsExtensionLoaded("TotalStation"));
    EXPECT_FALSE(station.Visible());
    EXPECT_TRUE(m::IsExtensionLoaded("Laser"));
    EXPECT_EQ(m::CurrentToolForm, &laser);
}

TEST_F(ExtensionsTest, TheFirstGpsMessageLoadsAndInitialisesTheExtensionOnce) {
    // While GPS is disabled the message is dropped in silence: no loading is tried and no box
    // appears.
    m::GPSMessage("INIT");
    EXPECT_FALSE(m::IsExtensionLoaded("Gps")) << "GPS is not enabled";
    m::GPSEnabled = true;
    answerNextMessage(1, "Shell module Gps could not be loaded.");
    m::GPSMessage("INIT");
    EXPECT_FALSE(m::IsExtensionLoaded("Gps")) << "not listed: told, and the message is dropped";
    EXPECT_EQ(boxes().pending(), 0u);

    host_testing::RegisterTestExtension({"Gps"});
    m::GPSMessage("INIT");
    m::GPSMessage("RESET");
    // The first three entries come from the host loading the extension. INIT then adds one more
    // Initialize and its own Activate, while RESET adds only an Activate, so the second message
    // finds the extension ready.
    EXPECT_EQ(host_testing::TestExtensionCalls("Gps"),
              "Set ShellApplicationObject object;Initialize;Activate;Initialize;Activate INIT;Activate RESET");
}

// Over the test module's stand-in, registered under the library's program name.
TEST_F(ExtensionsTest, TheStyleEditorLibraryIsMadeOnceAndHandedOneShellUntilReleased) {
    EXPECT_THROW(m::GetStyleEditorLib(), platform::vb::VbError) << "not registered: the failure reaches the caller";
    host_testing::RegisterTestExtension({});
    // Reading the record also restarts its counts, which is why made is 1 again after the second
    // library and not 2. This first read discards what was counted before.
    host_testing::TestStyleLibraries();
    // first is held to the end of the test, so the second library cannot be given the same address
    // and the comparison after the release is meaningful.
    const com::Ptr<IStyleEditorLibrary> first = m::GetStyleEditorLib();
    ASSERT_TRUE(first);
    EXPECT_EQ(m::GetStyleEditorLib().get(), first.get());
    host_testing::StyleLibraryRecord record = host_testing::TestStyleLibraries();
    EXPECT_EQ(record.made, 1);
    EXPECT_EQ(record.initialised, 1) << "through the interface's slot";
    EXPECT_NE(dynamic_cast<OrbelShellInterface*>(record.lastShell), nullptr) << "a new host shell object";

    m::ReleaseStyleEditorLib();
    const com::Ptr<IStyleEditorLibrary> second = m::GetStyleEditorLib();
    EXPECT_NE(second.get(), first.get());
    // Saved now because the next read replaces the record and with it lastShell.
    IOrbelShell* const firstShell = record.lastShell;
    record = host_testing::TestStyleLibraries();
    EXPECT_EQ(record.made, 1);
    EXPECT_EQ(record.initialised, 1);
    EXPECT_NE(record.lastShell, firstShell) << "a new shell for the new library";
    host_testing::ForgetTestStyleLibraryShell();
}

// The real library, registered from its build: the program holds its object.
TEST_F(ExtensionsTest, GetStyleEditorLibMakesTheLayerDialogsLibrary) {
    // Must come before the first request, since GetStyleEditorLib throws while the library is not
    // registered.
    RegisterLayerPanel();
    const com::Ptr<IStyleEditorLibrary> library = m::GetStyleEditorLib();
    ASSERT_TRUE(library);
    EXPECT_EQ(m::GetStyleEditorLib().get(), library.get());
    void* editor = nullptr;
    // The library object is not itself a style editor. A refused QueryInterface hands out no
    // reference, so there is nothing to release.
    EXPECT_EQ(library->QueryInterface(IID_IStyleEditor, &editor), com::E_NOINTERFACE);
}

}  // namespace
