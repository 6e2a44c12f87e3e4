#include "vanilla/host/clsShellExtensionManager.h"

#include <gtest/gtest.h>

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

class ExtensionManager : public vanilla_testing::AppTest {
protected:
    void TearDown() override {
        host_testing::UnloadAll({"DocSink", "AttribSink", "Photo", "Laser", "Gps"});
        vanilla_testing::AppTest::TearDown();
    }
    clsShellExtensionManager& manager() { return ShellExtensionManager(); }
};

// Every member behaves as "no such extension" for a name nothing was loaded under.
TEST_F(ExtensionManager, AnExtensionThatIsNotLoadedIsAbsentToEveryMember) {
    const auto photo = LoadFake("Photo");
    EXPECT_EQ(manager().Fire("DocSink", "HookOpenDatabase"), -1);
    EXPECT_EQ(manager().GetResult("DocSink").vt, com::VT_EMPTY);
    EXPECT_FALSE(manager().isLoaded("DocSink"));
    EXPECT_FALSE(manager().GetInstance("DocSink"));
    manager().sendMsg("DocSink", "REFRESH");
    manager().Unload("DocSink");
    EXPECT_TRUE(photo->calls.empty()) << "another extension is not reached";
    EXPECT_TRUE(manager().isLoaded("Photo"));
}

TEST_F(ExtensionManager, FireHandsTheEventAndItsValuesByReferenceAndAnswersTheSinksNumber) {
    const auto sink = LoadFake("DocSink");
    sink->onFire = [](const std::string& event, com::VARIANT* values[5]) {
        if (event != "UndoTagToText") return 0;
        // The sink answers through its first value.
        Variant text = Variant::from_utf8("Made by the sink");
        com::VariantCopy(values[0], &text);
        return 7;
    };
    Variant values[2] = {Variant::from_utf8("in"), Variant(std::int32_t{-30})};
    EXPECT_EQ(manager().Fire("DocSink", "UndoTagToText", values, 2), 7);
    EXPECT_EQ(vb::CStr(values[0]), "Made by the sink");
    EXPECT_EQ(vb::CLng(values[1]), -30);
    EXPECT_EQ(sink->calls, (Calls{"Fire UndoTagToText in -30"})) << "the values past the count are missing";

    sink->onFire = {};
    sink->fireAnswer = 0;
    EXPECT_EQ(manager().Fire("DocSink", "HookOpenDatabase"), 0);
    EXPECT_EQ(sink->calls.back(), "Fire HookOpenDatabase");
}

// A failing sink is not reported: its error's number is the answer.
TEST_F(ExtensionManager, AFailingFireAnswersTheErrorsNumber) {
    const auto sink = LoadFake("AttribSink");
    sink->fireFailure = com::make_hresult(0x800A017Cu);
    EXPECT_EQ(manager().Fire("AttribSink", "UpdateTrigger"), 380);
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ExtensionManager, NamesAreFoundWhateverTheirCase) {
    const auto photo = LoadFake("Photo");
    manager().sendMsg("PHOTO", "Photo.Close");
    EXPECT_EQ(photo->calls, (Calls{"IsActive", "Signal Photo.Close|"}));
    EXPECT_TRUE(manager().isLoaded("photo"));
    EXPECT_EQ(manager().GetInstance("pHoTo").get(), static_cast<com::IDispatch*>(photo.get()));
}

// sendMsg reaches an extension only while it says it is active.
TEST_F(ExtensionManager, SendMsgReachesOnlyAnActiveExtension) {
    const auto laser = LoadFake("Laser");
    laser->active = false;
    manager().sendMsg("Laser", "REFRESHPOSITION");
    EXPECT_EQ(laser->calls, (Calls{"IsActive"}));
    laser->active = true;
    manager().sendMsg("Laser", "REFRESHPOSITION");
    EXPECT_EQ(laser->calls, (Calls{"IsActive", "IsActive", "Signal REFRESHPOSITION|"}));
}

TEST_F(ExtensionManager, UnloadDeactivatesAndTerminatesAndLetsGo) {
    const auto laser = LoadFake("Laser");
    manager().Unload("LASER");
    // An active tool extension's window is looked up first, for the tool-window rule.
    EXPECT_EQ(laser->calls, (Calls{"IsActive", "MainForm", "Deactivate", "Terminate"}));
    EXPECT_FALSE(manager().isLoaded("Laser"));
    EXPECT_EQ(manager().Fire("Laser", "Anything"), -1);
}

// Every loaded extension takes the broadcast, active or not; one that an earlier extension's
// Signal unloaded is passed over.
TEST_F(ExtensionManager, BroadcastReachesEveryExtensionStillLoaded) {
    const auto attrib = LoadFake("AttribSink");
    const auto doc = LoadFake("DocSink");
    const auto gps = LoadFake("Gps");
    doc->active = false;
    // The manager walks by name: AttribSink, DocSink, Gps.
    attrib->onSignal = [](const std::string&) { ShellExtensionManager().Unload("DocSink"); };
    manager().Broadcast("OPENDATABASES", "p");
    EXPECT_EQ(attrib->calls, (Calls{"Signal OPENDATABASES|p"}));
    EXPECT_EQ(doc->calls, (Calls{"Deactivate", "Terminate"}));
    EXPECT_EQ(gps->calls, (Calls{"Signal OPENDATABASES|p"}));
}

TEST_F(ExtensionManager, GetResultAnswersTheSinksValueAndReportsAFailure) {
    const auto sink = LoadFake("DocSink");
    sink->result = Variant::from_utf8("C:\\data\\extra.mdb");
    EXPECT_EQ(vb::CStr(manager().GetResult("DocSink")), "C:\\data\\extra.mdb");
    sink->failGetResult = true;
    boxes().expect(1, "Error in GetReturn.");
    EXPECT_EQ(manager().GetResult("DocSink").vt, com::VT_EMPTY);
    EXPECT_EQ(boxes().pending(), 0u);
}

}  // namespace

// ---- loading by [Shell Extensions] ----

// A main window and two tool windows; the main window keeps the words its Signal box took.
class LoadWindow : public platform::forms::Form {
public:
    explicit LoadWindow(std::string name) : Form(std::move(name), platform::forms::ThisModule()) {}
    std::vector<std::string> words;

protected:
    void Signal_Change() override {
        const std::string word = Signal().Text();
        if (!word.empty()) words.push_back(word);
        Signal().setText("");
    }
};

class ExtensionLoad : public ExtensionManager {
protected:
    void SetUp() override {
        ExtensionManager::SetUp();
        main.Load();
        TREVAST_MODULE::CurrentMainForm = &main;
        laser.setCaption("Laser Window");
        station.setCaption("Station Window");
    }
    void TearDown() override {
        host_testing::UnloadAll({"Options", "TotalStation"});
        TREVAST_MODULE::CurrentToolForm = nullptr;
        TREVAST_MODULE::ToolFormRefused = false;
        TREVAST_MODULE::TrevastApp = {};
        ExtensionManager::TearDown();
    }
    LoadWindow main{"frmLoadMain"}, laser{"frmLoadLaser"}, station{"frmLoadStation"};
};

TEST_F(ExtensionLoad, LoadMakesTheListedClassHandsItTheApplicationAndActivatesIt) {
    const auto application = com::make_object<host_testing::FakeExtension>();
    TREVAST_MODULE::TrevastApp = com::Ptr<com::IDispatch>::retain_raw(application.get());
    host_testing::RegisterTestExtension({"Options"});
    INIFILE_MODULE::SetINIFileString("Shell Extensions", "Gps", "NoSuch.Extension");
    INIFILE_MODULE::SetINIFileString("Shell Extensions", "Photo", "");
    const struct {
        const char* name;
        bool loads;
    } cases[] = {{"Options", true}, {"options", true}, {"Gps", false}, {"Photo", false}, {"Tablebrowse", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const com::Ptr<com::IDispatch> made = manager().Load(c.name);
        EXPECT_EQ(static_cast<bool>(made), c.loads);
        EXPECT_EQ(manager().isLoaded(c.name), c.loads);
        if (c.loads) {
            EXPECT_EQ(made.get(), manager().GetInstance(c.name).get()) << "kept, and made once";
        }
    }
    EXPECT_EQ(host_testing::TestExtensionCalls("Options"), "ShellApplicationObject object;Activate");
    EXPECT_EQ(boxes().pending(), 0u);
}

TEST_F(ExtensionLoad, AnExtensionThatFailsToActivateIsLetGo) {
    host_testing::RegisterTestExtension({"Options"}, 0, com::make_hresult(0x800A0005u));
    EXPECT_FALSE(manager().Load("Options"));
    EXPECT_FALSE(manager().isLoaded("Options"));
}

// One instrument tool window at a time: a second one is refused, its extension let go.
TEST_F(ExtensionLoad, ToolExtensionsLoadOnlyWhileNoOtherToolWindowIsOpen) {
    host_testing::RegisterTestExtension({"Laser"}, laser.hWnd());
    ASSERT_TRUE(manager().Load("Laser"));
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, &laser);
    EXPECT_TRUE(laser.Visible()) << "shown";
    EXPECT_EQ(main.words, (Calls{"REFORMAT"}));

    host_testing::RegisterTestExtension({"TotalStation"}, station.hWnd());
    answerNextMessage(1, "The Laser Window form must be closed before this operation can be completed.");
    EXPECT_FALSE(manager().Load("TotalStation"));
    EXPECT_FALSE(manager().isLoaded("TotalStation"));
    EXPECT_FALSE(station.Visible());
    EXPECT_TRUE(TREVAST_MODULE::ToolFormRefused);
    EXPECT_EQ(boxes().pending(), 0u);

    // The laser goes: its window is no longer the tool window, and the station may come.
    manager().Unload("Laser");
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, nullptr);
    EXPECT_EQ(main.words, (Calls{"REFORMAT", "REFORMAT"}));
    EXPECT_TRUE(manager().Load("TotalStation"));
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, &station);
}

TEST_F(ExtensionLoad, AToolExtensionWithoutAWindowOfTheProgramIsLetGo) {
    host_testing::RegisterTestExtension({"Laser"});
    EXPECT_FALSE(manager().Load("Laser"));
    EXPECT_FALSE(manager().isLoaded("Laser"));
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, nullptr);
}

// Unload tells the tool-window rule only while the extension is active.
TEST_F(ExtensionLoad, UnloadOfAnInactiveToolExtensionLeavesTheToolWindow) {
    const auto laserFake = LoadFake("Laser");
    laserFake->mainWindow = laser.hWnd();
    ASSERT_TRUE(TREVAST_MODULE::CheckToolFormClosed(laser));
    laserFake->active = false;
    manager().Unload("Laser");
    EXPECT_EQ(TREVAST_MODULE::CurrentToolForm, &laser);
    EXPECT_EQ(laserFake->calls, (Calls{"IsActive", "Deactivate", "Terminate"}));
}

// The scripted sinks that other tests drive the hooks with: rules by sink and event, answers,
// values handed back, results, raised errors and the shared log.
TEST_F(ExtensionLoad, ScriptedSinksAnswerFromTheirScript) {
    host_testing::RegisterScriptedSinks({"DocSink", "AttribSink"}, R"(
        # the first use only
        DocSink.UndoTagToText answer=3 a1="by the ""sink""" result=Object("tag") once
        DocSink.UndoTagToText answer=4 result=2.5
        *.UpdateTrigger answer=0 resultraise=5
        AttribSink.* raise=380
    )");
    int hooked = 0;
    host_testing::SetSinkHook([&](std::string_view sink, std::string_view event, com::VARIANT*[5]) {
        if (sink == "DocSink" && event == "UndoTagToText") ++hooked;
    });
    Variant values[2] = {Variant::from_utf8("in"), Variant(std::int32_t{9})};
    EXPECT_EQ(manager().Fire("DocSink", "UndoTagToText", values, 2), 3);
    EXPECT_EQ(vb::CStr(values[0]), "by the \"sink\"");
    EXPECT_EQ(vb::CStr(com::Late(manager().GetResult("DocSink")).get("Name")), "tag");
    EXPECT_EQ(manager().Fire("DocSink", "UndoTagToText", values, 2), 4);
    EXPECT_EQ(vb::CDbl(manager().GetResult("DocSink")), 2.5);
    EXPECT_EQ(manager().Fire("DocSink", "HookOpenDatabase"), -1) << "no rule: declined";
    EXPECT_EQ(manager().GetResult("DocSink").vt, com::VT_EMPTY);
    EXPECT_EQ(manager().Fire("DocSink", "UpdateTrigger"), 0);
    boxes().expect(1, "Error in GetReturn.");
    EXPECT_EQ(manager().GetResult("DocSink").vt, com::VT_EMPTY);
    EXPECT_NE(manager().Fire("AttribSink", "FindEnquiry"), 0);
    EXPECT_EQ(hooked, 2);
    EXPECT_EQ(host_testing::SinkLog(),
              "DocSink Fire UndoTagToText \"in\" 9\nDocSink GetResult\n"
              "DocSink Fire UndoTagToText \"by the \"sink\"\" 9\nDocSink GetResult\n"
              "DocSink Fire HookOpenDatabase\nDocSink GetResult\n"
              "DocSink Fire UpdateTrigger\nDocSink GetResult\nAttribSink Fire FindEnquiry\n");
    host_testing::SetSinkHook({});
    EXPECT_EQ(boxes().pending(), 0u);
}

// The raising extension fails every member; the manager's callers go on.
TEST_F(ExtensionLoad, TheRaisingExtensionRaisesOnEveryMember) {
    host_testing::RegisterRaisingExtension({"Gps"});
    manager().Broadcast("REFRESH");
    manager().sendMsg("Gps", "INIT");
    EXPECT_THROW(com::Late(manager().GetInstance("Gps")).call("ConnectToDB"), com::ComError);
    EXPECT_EQ(host_testing::RaisingLog(), "Signal\nIsActive\nConnectToDB\n");
}
