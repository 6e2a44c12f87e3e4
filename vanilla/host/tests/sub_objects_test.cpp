// The application object's sub-objects: their interfaces' slot tables and alias names against
// their type libraries, and their members driven through the interface pointer and by name,
// on the real main window offscreen over real document databases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ifaces/OGISSHLL.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "vanilla/host/GpsAPI.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Words = std::vector<std::string>;

Words NamesOf(const com::MemberTable& table) {
    Words names;
    for (const com::Member& member : table.members()) names.push_back(member.name);
    return names;
}

struct FaceCase {
    const char* interfaceName;
    const host_faces::SubObjectFace& face;
    Words inSlotOrder;  // from slot 7
};

// Each interface's members in slot order, as extensions compiled against it call them; the
// class's own interface has them again under "<interface>_<member>".
TEST(SubObjectFaces, SlotTablesAndAliasesAgreeWithTheTypeLibraries) {
    const FaceCase cases[] = {
        {"IGpsAPI",
         GpsAPI::face(),
         {"SetGPSInput", "GPSSave", "SetGPSMenu", "SetTransformMenu", "warn", "GPSEnabled", "GPSInput", "ReadOnly",
          "UsingGPS", "ChangeGPSMark", "GPSUnmark", "PositionGPSMark", "ScaleGPSMark", "SetGPSMark", "TurnGPSoff",
          "PositionMark", "ResetMarkVal"}},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.interfaceName);
        const com::InterfaceDesc* itf = c.face.members().interface_desc();
        ASSERT_NE(itf, nullptr);
        EXPECT_STREQ(itf->name, c.interfaceName);
        EXPECT_EQ(NamesOf(c.face.members()), c.inSlotOrder);
        EXPECT_EQ(com::member_table_differences(c.face.members(), *itf), Words{});
        EXPECT_EQ(com::member_table_differences(c.face.aliases(), c.face.aliasInterface()), Words{});
        Words aliases;
        for (const std::string& name : c.inSlotOrder) aliases.push_back(std::string(c.interfaceName) + "_" + name);
        EXPECT_EQ(NamesOf(c.face.aliases()), aliases);
        // Both names reach the same member; the library describes the class's own interface first.
        const com::TypeLibDesc& lib = c.face.library();
        ASSERT_EQ(lib.coclasses.size(), 1u);
        EXPECT_EQ(com::default_interface(lib.coclasses[0], false), &c.face.aliasInterface());
        ASSERT_EQ(lib.interfaces.size(), 2u);
        EXPECT_EQ(lib.interfaces[1], itf);
        for (std::size_t i = 0; i < c.inSlotOrder.size(); ++i) {
            EXPECT_NE(c.face.all().id_of(std::u16string(c.inSlotOrder[i].begin(), c.inSlotOrder[i].end())), com::DISPID_UNKNOWN);
            EXPECT_EQ(c.face.all().members()[i].invoke, c.face.all().members()[i + c.inSlotOrder.size()].invoke);
        }
    }
}

class SubObjects : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        m::GPSInput = false;
        m::GPSMarkSerial = 0;
    }
    void TearDown() override {
        host_testing::UnloadAll({"Gps"});
        m::GPSEnabled = false;
        m::GPSInput = false;
        m::GPSMarkSerial = 0;
        document = {};
        MainWindowTest::TearDown();
    }
    bool MarkExists(std::int32_t serial) { return vb::CBool(document.call("MarkExists", {Variant(serial)})); }
    // The number of marks within 1 mm of the point.
    std::int32_t MarksAt(double x, double y) {
        const Late found(document.call("MarkersIn", {Variant(x - 1), Variant(y - 1), Variant(2.0), Variant(2.0)}));
        return vb::CLng(found.get("Count"));
    }
    Late document;
};

// What one GPS session does to the map, through either way of calling.
struct GpsSteps {
    std::function<void(std::int16_t)> setInput;
    std::function<std::int16_t()> input, usingGps;
    std::function<void(double, double, const char*)> setMark;
    std::function<void()> turnOff;
};

GpsSteps ThroughThePointer(IGpsAPI* gps) {
    return {[gps](std::int16_t v) { ASSERT_EQ(gps->put_SetGPSInput(&v), com::S_OK); },
            [gps] {
                std::int16_t v = 7;
                EXPECT_EQ(gps->get_GPSInput(&v), com::S_OK);
                return v;
            },
            [gps] {
                std::int16_t v = 7;
                EXPECT_EQ(gps->get_UsingGPS(&v), com::S_OK);
                return v;
            },
            [gps](double x, double y, const char* mark) {
                com::BSTR name = com::bstr_from_utf8(mark);
                EXPECT_EQ(gps->SetGPSMark(&x, &y, &name), com::S_OK);
                com::SysFreeString(name);
            },
            [gps] { EXPECT_EQ(gps->TurnGPSoff(), com::S_OK); }};
}

GpsSteps ByName(Late gps) {
    return {[gps](std::int16_t v) { gps.put("SetGPSInput", Variant(v)); },
            [gps] { return static_cast<std::int16_t>(vb::CInt(gps.get("GPSInput"))); },
            [gps] { return static_cast<std::int16_t>(vb::CInt(gps.get("IGpsAPI_UsingGPS"))); },
            [gps](double x, double y, const char* mark) {
                gps.call("SetGPSMark", {Variant(x), Variant(y), Variant::from_utf8(mark)});
            },
            [gps] { gps.call("IGpsAPI_TurnGPSoff"); }};
}

TEST_F(SubObjects, GpsMarkFollowsTheGpsInputAndGoesWithTurnGPSoff) {
    const com::Ptr<GpsAPI> object = com::make_object<GpsAPI>();
    const auto pointer = com::Ptr<IGpsAPI>::query(object.get(), IID_IGpsAPI);
    ASSERT_TRUE(pointer);
    const struct {
        const char* way;
        GpsSteps steps;
    } ways[] = {{"through the interface pointer", ThroughThePointer(pointer.get())},
                {"by name", ByName(Late(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch)))}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const auto gpsExtension = host_testing::LoadFake("Gps");
        m::GPSEnabled = true;
        const GpsSteps& s = way.steps;
        // No input: no mark.
        s.setMark(100, 200, "Marker1");
        EXPECT_EQ(m::GPSMarkSerial, 0);
        EXPECT_EQ(MarksAt(100, 200), 0);

        s.setInput(1);
        EXPECT_EQ(s.input(), -1);
        EXPECT_EQ(s.usingGps(), s.input());
        s.setMark(100, 200, "Marker1");
        const std::int32_t serial = m::GPSMarkSerial;
        ASSERT_NE(serial, 0);
        EXPECT_TRUE(MarkExists(serial));
        EXPECT_EQ(MarksAt(100, 200), 1);
        // A second position changes the shape only: the mark stays where it was.
        s.setMark(500, 600, "Marker2");
        EXPECT_EQ(m::GPSMarkSerial, serial);
        EXPECT_EQ(MarksAt(100, 200), 1);
        EXPECT_EQ(MarksAt(500, 600), 0);

        s.turnOff();
        EXPECT_FALSE(MarkExists(serial));
        EXPECT_EQ(m::GPSMarkSerial, 0);
        EXPECT_EQ(s.input(), 0);
        EXPECT_EQ(s.usingGps(), 0);
        EXPECT_EQ(gpsExtension->calls.back(), "Activate DISABLEGPS");

        // Without a mark it still tells the extension.
        gpsExtension->calls.clear();
        s.turnOff();
        EXPECT_EQ(gpsExtension->calls.back(), "Activate DISABLEGPS");
        host_testing::UnloadAll({"Gps"});
    }
}

}  // namespace
