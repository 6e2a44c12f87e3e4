#include "vanilla/host/clsShellExtensionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vb/convert.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"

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
    EXPECT_EQ(laser->calls, (Calls{"Deactivate", "Terminate"}));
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
