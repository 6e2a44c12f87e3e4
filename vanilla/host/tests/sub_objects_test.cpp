// The application object's sub-objects: their interfaces' slot tables and alias names against
// their type libraries, and their members driven through the interface pointer and by name,
// on the real main window offscreen over real document databases.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "ifaces/OGISSHLL.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/ConfigurationAPI.h"
#include "vanilla/host/GpsAPI.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/host/LayersAPI.h"
#include "vanilla/host/UndoAPI.h"
#include "platform/dao/dao.h"
#include "platform/dao/faces.h"
#include "vanilla/docdb/tests/docdb_testing.h"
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

// Keeps the table's own order, so comparing the result with a written list checks order as well as
// spelling: a missing, extra or swapped member fails.
Words NamesOf(const com::MemberTable& table) {
    Words names;
    for (const com::Member& member : table.members()) names.push_back(member.name);
    return names;
}

// One row of the table test below: an interface, the face that serves it, and the member names
// that face must list.
struct FaceCase {
    const char* interfaceName;
    const host_faces::SubObjectFace& face;
    Words inSlotOrder;  // the first member after IDispatch's first
};

// Each interface's members in slot order, as extensions compiled against it call them; the
// class's own interface has them again under "<interface>_<member>".
TEST(SubObjectFaces, SlotTablesAndAliasesAgreeWithTheTypeLibraries) {
    // The names are written out by hand because slot order is binary layout: a member inserted in
    // the middle shifts each slot after it, and an extension compiled earlier would then call the
    // wrong one. Change a list here only together with its interface.
    const FaceCase cases[] = {
        {"IUndoAPI",
         UndoAPI::face(),
         {"AddNewRecordUpdate", "EditRecord", "DeleteRecord", "SerialiseFeature", "UndoExtractField"}},
        {"IConfigurationAPI",
         ConfigurationAPI::face(),
         {"MonitorResources", "tmpDir", "ExeDir", "HomeDir", "StatePath", "TrevastDir", "DocDBPath",
          "UpdateConfiguration", "SelectionsColourChange", "FocusColourChange", "DimensionColourChange",
          "ActiveDimensionColourChange", "UnitsChanged", "RegisterExportFilter", "RegisterImpExpFilter",
          "RegisterImportFilter", "SetDefaultExportFilter", "SetDefaultImportFilter"}},
        {"IGpsAPI",
         GpsAPI::face(),
         {"SetGPSInput", "GPSSave", "SetGPSMenu", "SetTransformMenu", "warn", "GPSEnabled", "GPSInput", "ReadOnly",
          "UsingGPS", "ChangeGPSMark", "GPSUnmark", "PositionGPSMark", "ScaleGPSMark", "SetGPSMark", "TurnGPSoff",
          "PositionMark", "ResetMarkVal"}},
        {"ILayersAPI",
         LayersAPI::face(),
         {"OrbelDoEvents", "SetDefaultLayer", "NewCurrentLayer", "RefreshLayerCombo", "CreateLayerReferencePropertyFor",
          "UpdateDeletionsReferenceProperty", "UpdateLayerReferenceProperty", "OverrideDefaultLayer",
          "RestoreDefaultLayer", "MakeRef", "GetFeatureLayerName", "GetLayerName", "LayersTable", "LayerConfigTable",
          "CreateLayer", "GetFeatureLayer", "GetLayerByName", "GetLayerCode", "LoadLayers",
          "GetTheConstructionsLayer", "theDeletionsLayer", "GetTheStationsLayer", "GetTheBacksightsLayer",
          "GetTheRastersLayer", "GetTheAnnotationsLayer", "GetTheSketchesLayer", "GetTheCameraLayer",
          "GetTheRefLinesLayer", "GetTheLasersLayer", "GetFeatureOldLayer", "RefreshLayers", "AddToLayersTable",
          "CreateLayerReferenceProperty", "LayerListOverflowWarning", "HookLayerIsActive", "MakeLayerDescFromDS"}},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.interfaceName);
        // Kept as a pointer because it is used twice: for its name here, and further down for its
        // identity with the library's second interface. The ASSERT guards the dereference that
        // follows.
        const com::InterfaceDesc* itf = c.face.members().interface_desc();
        ASSERT_NE(itf, nullptr);
        EXPECT_STREQ(itf->name, c.interfaceName);
        EXPECT_EQ(NamesOf(c.face.members()), c.inSlotOrder);
        // The helper returns its findings as a list of words. Comparing with an empty list, rather
        // than testing for emptiness, prints the differences themselves when the check fails.
        EXPECT_EQ(com::member_table_differences(c.face.members(), *itf), Words{});
        EXPECT_EQ(com::member_table_differences(c.face.aliases(), c.face.aliasInterface()), Words{});
        Words aliases;
        // For instance "IUndoAPI" and "EditRecord" give "IUndoAPI_EditRecord". The order stays
        // that of the slots, so the alias table has to follow the same sequence.
        for (const std::string& name : c.inSlotOrder) aliases.push_back(std::string(c.interfaceName) + "_" + name);
        EXPECT_EQ(NamesOf(c.face.aliases()), aliases);
        // Both names reach the same member; the library describes the class's own interface first.
        const com::TypeLibDesc& lib = c.face.library();
        // The sizes are asserted, not just expected, because the lines after them index into the
        // vectors.
        ASSERT_EQ(lib.coclasses.size(), 1u);
        // Addresses are compared here and below, so the library must refer to the very descriptor
        // the face uses; an equal copy would fail.
        EXPECT_EQ(com::default_interface(lib.coclasses[0], false), &c.face.aliasInterface());
        ASSERT_EQ(lib.interfaces.size(), 2u);
        EXPECT_EQ(lib.interfaces[1], itf);
        // The combined table holds the two sets of names one after the other in the same order.
        // With the five members of IUndoAPI, entry 1 pairs with entry 6, and both must have the
        // same invoke function.
        for (std::size_t i = 0; i < c.inSlotOrder.size(); ++i) {
            // Widening character by character is enough because the member names are plain ASCII.
            EXPECT_NE(c.face.all().id_of(std::u16string(c.inSlotOrder[i].begin(), c.inSlotOrder[i].end())), com::DISPID_UNKNOWN);
            EXPECT_EQ(c.face.all().members()[i].invoke, c.face.all().members()[i + c.inSlotOrder.size()].invoke);
        }
    }
}

// Gives each test a main window with an open document, and puts the program's GPS globals in a
// known state before and after it, since those outlive a single test.
class SubObjects : public mainwin_testing::MainWindowTest {
protected:
    // The order matters: the base class comes first, then the document is opened, and only then is
    // the global map document picked up in a reference of the fixture's own.
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        // A mark is drawn only while input is on, and a serial of 0 means there is no mark, so
        // each test starts with neither.
        m::GPSInput = false;
        m::GPSMarkSerial = 0;
    }
    void TearDown() override {
        // Covers a test that an ASSERT ended early, before it reached its own unload.
        host_testing::UnloadAll({"Gps"});
        m::GPSEnabled = false;
        m::GPSInput = false;
        m::GPSMarkSerial = 0;
        // The fixture's reference to the document is dropped before the base class takes its
        // window down, so that it does not keep the document alive through that.
        document = {};
        MainWindowTest::TearDown();
    }
    // Casting to a reference throws std::bad_cast if the current main form is of another type, so
    // a test stops there and does not go on with a wrong object.
    static frmTrevast& W() { return dynamic_cast<frmTrevast&>(*m::CurrentMainForm); }
    bool MarkExists(std::int32_t serial) { return vb::CBool(document.call("MarkExists", {Variant(serial)})); }
    // The number of marks within 1 mm of the point.
    std::int32_t MarksAt(double x, double y) {
        // The search area is a square given by a corner and its sides: for (100, 200) it starts at
        // (99, 199) and is 2 wide and 2 high.
        const Late found(document.call("MarkersIn", {Variant(x - 1), Variant(y - 1), Variant(2.0), Variant(2.0)}));
        return vb::CLng(found.get("Count"));
    }
    Late document;
};

// What one GPS session does to the map, through either way of calling.
struct GpsSteps {
    // Holding the steps as functions lets the session be written once and run for both ways of
    // calling; only the two factories below know how a call is made.
    std::function<void(std::int16_t)> setInput;
    std::function<std::int16_t()> input, usingGps;
    std::function<void(double, double, const char*)> setMark;
    std::function<void()> turnOff;
};

// The lambdas capture the bare pointer and take no reference, so the caller must keep the object
// alive for as long as the steps are used.
GpsSteps ThroughThePointer(IGpsAPI* gps) {
    // ASSERT_EQ returns from the function it stands in, so it fits only a lambda without a result,
    // and it ends this step, not the test. The getters below return a value and therefore use
    // EXPECT_EQ.
    return {[gps](std::int16_t v) { ASSERT_EQ(gps->put_SetGPSInput(&v), com::S_OK); },
            [gps] {
                // Starts at 7, which is neither 0 nor -1, so a getter that reports success without
                // writing its result fails the caller's comparison.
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
                // The mark name is passed by address and stays the caller's, so the string
                // allocated here is freed here once the call returns.
                com::BSTR name = com::bstr_from_utf8(mark);
                EXPECT_EQ(gps->SetGPSMark(&x, &y, &name), com::S_OK);
                com::SysFreeString(name);
            },
            [gps] { EXPECT_EQ(gps->TurnGPSoff(), com::S_OK); }};
}

// Uses the plain names for some members and the "IGpsAPI_" aliases for others, so one session goes
// through both sets of names.
GpsSteps ByName(Late gps) {
    return {[gps](std::int16_t v) { gps.put("SetGPSInput", Variant(v)); },
            [gps] { return static_cast<std::int16_t>(vb::CInt(gps.get("GPSInput"))); },
            [gps] { return static_cast<std::int16_t>(vb::CInt(gps.get("IGpsAPI_UsingGPS"))); },
            [gps](double x, double y, const char* mark) {
                gps.call("SetGPSMark", {Variant(x), Variant(y), Variant::from_utf8(mark)});
            },
            [gps] { gps.call("IGpsAPI_TurnGPSoff"); }};
}

// Both ways run the same session on one object, one after the other. The second relies on the
// first having ended with the input off and no mark, because SetUp does not run in between.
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
        // Loaded anew for each way, so the list of recorded calls belongs to this pass alone; the
        // matching unload is at the end of the loop.
        const auto gpsExtension = host_testing::LoadFake("Gps");
        m::GPSEnabled = true;
        const GpsSteps& s = way.steps;
        // No input: no mark.
        s.setMark(100, 200, "Marker1");
        // The input is off here for a different reason in each pass: SetUp cleared it before the
        // first, and turnOff at the end of the first cleared it before the second.
        EXPECT_EQ(m::GPSMarkSerial, 0);
        EXPECT_EQ(MarksAt(100, 200), 0);

        // The value put in is 1 and the value read back is -1, the Visual Basic True: the input is
        // kept as a truth value, not as the number given.
        s.setInput(1);
        EXPECT_EQ(s.input(), -1);
        EXPECT_EQ(s.usingGps(), s.input());
        s.setMark(100, 200, "Marker1");
        // Copied because turnOff sets the global to 0, and the old serial is still needed
        // afterwards to ask whether the mark has gone.
        const std::int32_t serial = m::GPSMarkSerial;
        // Asserted, since the checks on the mark mean nothing without a serial.
        ASSERT_NE(serial, 0);
        EXPECT_TRUE(MarkExists(serial));
        EXPECT_EQ(MarksAt(100, 200), 1);
        // A second position changes the shape only: the mark stays where it was.
        s.setMark(500, 600, "Marker2");
        // An unchanged serial shows that the existing mark was reused; the two counts show that no
        // second one appeared at the new point.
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
        // The record was emptied first, so the entry looked at next can only come from this second
        // call.
        s.turnOff();
        EXPECT_EQ(gpsExtension->calls.back(), "Activate DISABLEGPS");
        host_testing::UnloadAll({"Gps"});
    }
}

// Checks each folder getter against the program variable it answers, then the colour, resource
// monitor and import filter members, taking turns between the interface pointer and the names.
TEST_F(SubObjects, ConfigurationAnswersTheFoldersColoursAndFilters) {
    const com::Ptr<ConfigurationAPI> object = com::make_object<ConfigurationAPI>();
    const auto pointer = com::Ptr<IConfigurationAPI>::query(object.get(), IID_IConfigurationAPI);
    const Late byName(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch));
    ASSERT_TRUE(pointer);
    using Folder = com::HRESULT (IConfigurationAPI::*)(com::BSTR*);
    const struct {
        const char* name;
        Folder get;
        // A reference to the live program variable, not a copy: assigning through it changes what
        // the getter reads, even though the table itself is const.
        std::string& value;
    } folders[] = {{"tmpDir", &IConfigurationAPI::tmpDir, m::tmpDir},
                   {"ExeDir", &IConfigurationAPI::ExeDir, m::ExeDir},
                   {"HomeDir", &IConfigurationAPI::HomeDir, m::HomeDir},
                   {"StatePath", &IConfigurationAPI::StatePath, m::StatePath},
                   {"TrevastDir", &IConfigurationAPI::TrevastDir, m::TrevastDir},
                   {"DocDBPath", &IConfigurationAPI::DocDBPath, DBMGR_MODULE::DocDBPath}};
    // A folder of its own for each, so that a getter answering its neighbour's shows.
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        // The folders are globals that the rest of the program goes on using, so each is put back
        // at the end of its pass. The checks in between are EXPECTs, so a failed one does not skip
        // that.
        const std::string kept = f.value;
        f.value = std::string("/folders/") + f.name + "/";
        com::BSTR text = nullptr;
        // The built-in member-pointer operator needs a bare pointer on its left, hence get().
        EXPECT_EQ((pointer.get()->*f.get)(&text), com::S_OK);
        EXPECT_EQ(com::bstr_to_utf8(text), f.value);
        com::SysFreeString(text);
        EXPECT_EQ(vb::CStr(byName.call(std::string("IConfigurationAPI_") + f.name)), f.value);
        f.value = kept;
    }

    // The colours come from the configuration; the dimension window is not loaded for its colour.
    CONFIG_MODULE::SetConfigProperty("ColourSelected", Variant(std::int32_t{0x00FF00}));
    // The three colours differ, so a member that read its neighbour's setting would leave a wrong
    // value in its variable.
    CONFIG_MODULE::SetConfigProperty("ColourFocus", Variant(std::int32_t{0x0000FF}));
    CONFIG_MODULE::SetConfigProperty("ColourActiveDimension", Variant(std::int32_t{0xFF0000}));
    EXPECT_EQ(pointer->SelectionsColourChange(), com::S_OK);
    byName.call("FocusColourChange");
    EXPECT_EQ(m::SelectionColour, 0x00FF00);
    EXPECT_EQ(m::FocusColour, 0x0000FF);
    EXPECT_EQ(pointer->ActiveDimensionColourChange(), com::S_OK);
    EXPECT_EQ(vb::CLng(m::ActiveDimensionColour), 0xFF0000);
    // Goes through the forms loaded at this moment. It stands before the DimensionColourChange
    // call below, so it speaks only for the three colour changes made so far.
    for (std::int16_t i = 0; i < platform::forms::ThisModule().Forms().Count(); ++i)
        EXPECT_NE(platform::forms::ThisModule().Forms().Item(i).Name(), "frmDimension");
    CONFIG_MODULE::SetConfigProperty("ColourDimension", Variant(std::int32_t{0x123456}));
    byName.call("IConfigurationAPI_DimensionColourChange");
    EXPECT_EQ(vb::CLng(m::DimensionColour), 0x123456);

    // The resource monitor switched on through the pointer, off by name.
    com::VARIANT_BOOL on = com::VARIANT_TRUE;
    // The monitor is switched off again by the next call, so the test does not leave it running.
    ASSERT_EQ(pointer->MonitorResources(&on), com::S_OK);
    EXPECT_TRUE(m::ResourceMonitorOn());
    byName.call("MonitorResources", {Variant(false)});
    EXPECT_FALSE(m::ResourceMonitorOn());

    // A filter an extension registers, then chosen as the import dialog's default.
    const std::string importsBefore = IOBOX_MODULE::ImportFilterList, exportsBefore = IOBOX_MODULE::ExportFilterList;
    // The two filter lists and this index are globals too; they are saved here because registering
    // a filter has no counterpart that takes it off again in this test.
    const std::int16_t defaultBefore = IOBOX_MODULE::DefaultImportFilterIndex;
    Variant description = Variant::from_utf8("Survey files (*.svy)"), patterns = Variant::from_utf8("*.svy");
    ASSERT_EQ(pointer->RegisterImportFilter(&description, &patterns), com::S_OK);
    // This member adds to both lists, whereas RegisterImportFilter adds to the import list alone.
    // That is why the export list is checked for the log filter only.
    byName.call("RegisterImpExpFilter", {Variant::from_utf8("Log files (*.lgx)"), Variant::from_utf8("*.lgx")});
    // Each filter is stored as description, bar, pattern, with a bar between filters. Only the end
    // is compared, because filters registered earlier may stand in front.
    EXPECT_TRUE(IOBOX_MODULE::ImportFilterList.ends_with("Survey files (*.svy)|*.svy|Log files (*.lgx)|*.lgx"));
    EXPECT_TRUE(IOBOX_MODULE::ExportFilterList.ends_with("Log files (*.lgx)|*.lgx"));
    // The filter is chosen by its bare extension, in capitals, although its pattern was registered
    // as "*.svy": the match ignores case.
    byName.call("SetDefaultImportFilter", {Variant::from_utf8("SVY")});
    // A list of n filters holds 2n - 1 bars, so (bars + 1) / 2 is n. The survey filter is the last
    // but one, and the index counts from 1, so n - 1 is expected: with 9 bars there are 5 filters
    // and the index is 4.
    std::int16_t pairs = 0;
    for (char ch : IOBOX_MODULE::ImportFilterList) pairs += ch == '|';
    EXPECT_EQ(IOBOX_MODULE::DefaultImportFilterIndex, (pairs + 1) / 2 - 1);
    IOBOX_MODULE::ImportFilterList = importsBefore;
    IOBOX_MODULE::ExportFilterList = exportsBefore;
    IOBOX_MODULE::DefaultImportFilterIndex = defaultBefore;
}

// The GPS menu items of the main window and the mark's own members.
TEST_F(SubObjects, GpsMenuItemsAndTheMarksMembersActOnTheMainWindow) {
    const com::Ptr<GpsAPI> object = com::make_object<GpsAPI>();
    const auto pointer = com::Ptr<IGpsAPI>::query(object.get(), IID_IGpsAPI);
    const Late byName(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch));
    // Looks the control up by name and casts it to a menu; a control of another kind throws
    // std::bad_cast.
    const auto menu = [this](const char* name) -> platform::forms::Menu& {
        return dynamic_cast<platform::forms::Menu&>(W().Controls(name));
    };
    using Let = com::HRESULT (IGpsAPI::*)(com::VARIANT_BOOL*);
    // Pairs each property with the menu item it governs. Three of them enable their item; "warn"
    // sets a check mark instead.
    const struct {
        const char* member;
        Let let;
        const char* item;
        bool checks;  // else enables
    } items[] = {{"GPSSave", &IGpsAPI::put_GPSSave, "mnuGPSSave", false},
                 {"SetGPSMenu", &IGpsAPI::put_SetGPSMenu, "mnuGPS", false},
                 {"SetTransformMenu", &IGpsAPI::put_SetTransformMenu, "mnuGPSTransform", false},
                 {"warn", &IGpsAPI::put_warn, "mnuGPSIgnorWarn", true}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.member);
        // Reads the item afresh at each call, so one expression serves before and after a change.
        const auto state = [&] { return item.checks ? menu(item.item).Checked() : menu(item.item).Enabled(); };
        // In each pass the call by name writes the opposite of what the pointer has just written,
        // so it has to make a visible change. The last pass leaves the item off.
        for (const bool on : {true, false, true}) {
            // A VARIANT_BOOL is a 16-bit number whose true value is -1, so the C++ bool is
            // translated and not passed as it is.
            com::VARIANT_BOOL value = on ? com::VARIANT_TRUE : com::VARIANT_FALSE;
            ASSERT_EQ((pointer.get()->*item.let)(&value), com::S_OK);
            EXPECT_EQ(state(), on);
            byName.put(item.member, Variant(!on));
            EXPECT_EQ(state(), !on);
        }
    }

    // The mark moves and takes a serial handed back; ReadOnly is the document's mode.
    m::GPSInput = true;
    byName.call("SetGPSMark", {Variant(100.0), Variant(200.0), Variant::from_utf8("Marker1")});
    const std::int32_t serial = m::GPSMarkSerial;
    double x = 300, y = 400;
    // Starts as false, so the true expected below must have been written by the call.
    com::VARIANT_BOOL moved = 0;
    ASSERT_EQ(pointer->PositionMark(&x, &y, &moved), com::S_OK);
    EXPECT_EQ(moved, com::VARIANT_TRUE);
    EXPECT_EQ(MarksAt(300, 400), 1);
    byName.call("PositionGPSMark", {Variant(700.0), Variant(800.0)});
    EXPECT_EQ(MarksAt(700, 800), 1);
    // The old place must be empty as well: that tells a move from a second mark being drawn.
    EXPECT_EQ(MarksAt(300, 400), 0);
    std::int16_t none = 0;
    ASSERT_EQ(pointer->ResetMarkVal(&none), com::S_OK);
    EXPECT_EQ(m::GPSMarkSerial, 0);
    // The serial is handed back as a 16-bit number, so a large one would lose its upper half:
    // 70000 would arrive as 4464. The expectation is therefore cut down in the same way.
    byName.call("ResetMarkVal", {Variant(static_cast<std::int16_t>(serial))});
    EXPECT_EQ(m::GPSMarkSerial, static_cast<std::int16_t>(serial));
    // Puts the full serial back, because GPSUnmark has to find the mark that was really drawn.
    m::GPSMarkSerial = serial;
    EXPECT_EQ(pointer->GPSUnmark(), com::S_OK);
    EXPECT_FALSE(MarkExists(serial));
    for (const bool readOnly : {true, false}) {
        // The last pass sets this to false, so the document is not left read-only.
        m::DocumentReadOnly = readOnly;
        // 7 is neither of the two truth values, so an answer that was not written shows up.
        com::VARIANT_BOOL answer = 7;
        ASSERT_EQ(pointer->get_ReadOnly(&answer), com::S_OK);
        EXPECT_EQ(answer, readOnly ? com::VARIANT_TRUE : com::VARIANT_FALSE);
        EXPECT_EQ(vb::CBool(byName.get("IGpsAPI_ReadOnly")), readOnly);
    }
}

// A list of an extension's own, filled by its member names.
class ExtensionList final : public com::ObjectBase<ExtensionList, com::DispatchImpl<ExtensionList, com::IDispatch>> {
public:
    // IDispatch is the only interface listed, so whoever fills this list has to reach its members
    // by name.
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ExtensionList, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    // The tables are static: built on the first call and shared by all lists. The lambdas capture
    // nothing, so the object they work on comes in as their first argument.
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc text[] = {{"Item", VT_BSTR}};
        static constexpr ParamDesc index[] = {{"result", VT_I2, PARAM_RETVAL}};
        static constexpr ParamDesc data[] = {{"Index", VT_I2}, {"value", VT_I4}};
        static const Member members[] = {
            {"Clear", DISPID_AUTO, INVOKE_FUNC, {},
             [](void* s, const Call&) {
                 static_cast<ExtensionList*>(s)->items.clear();
                 return S_OK;
             }},
            {"AddItem", DISPID_AUTO, INVOKE_FUNC, text,
             [](void* s, const Call& c) {
                 // A new row carries the number 0 until ItemData is put for it.
                 static_cast<ExtensionList*>(s)->items.push_back({phrasebook::textArg(c.arg(0)), 0});
                 return S_OK;
             }},
            {"NewIndex", DISPID_AUTO, INVOKE_PROPERTYGET, index,
             [](void* s, const Call& c) {
                 c.result->vt = VT_I2;
                 // The index of the row added last: 2 when there are three rows. For an empty list
                 // the subtraction wraps round and the conversion to 16 bits gives -1, meaning no
                 // row.
                 c.result->iVal = static_cast<std::int16_t>(static_cast<ExtensionList*>(s)->items.size() - 1);
                 return S_OK;
             }},
            {"ItemData", DISPID_AUTO, INVOKE_PROPERTYPUT, data,
             [](void* s, const Call& c) {
                 // The index is the first argument and the new value the last. at() throws for an
                 // index outside the list, and a negative one becomes a huge unsigned number and
                 // throws as well.
                 static_cast<ExtensionList*>(s)->items.at(static_cast<std::size_t>(c.i2(0))).second = c.i4(1);
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
    std::vector<std::pair<std::string, std::int32_t>> items;
};

TEST_F(SubObjects, LayerWordsAndListsReachTheMainWindowAndAnExtensionsList) {
    const com::Ptr<LayersAPI> object = com::make_object<LayersAPI>();
    const auto pointer = com::Ptr<ILayersAPI>::query(object.get(), IID_ILayersAPI);
    const Late byName(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch));
    // Emptied first, so the word found afterwards was put there by this call.
    W().LayerSignal.clear();
    ASSERT_EQ(pointer->NewCurrentLayer(), com::S_OK);
    EXPECT_EQ(W().LayerSignal, "NEWCURRENTLAYER");

    const com::Ptr<ExtensionList> list = com::make_object<ExtensionList>();
    // A row that was there before the call: LoadLayers must clear the list, or this row would stay
    // and be held against the name of layer 0.
    list->items.push_back({"stale", 0});
    const auto listFace = com::Ptr<com::IDispatch>::query(list.get(), com::IID_IDispatch);
    // adopt takes over a reference without adding one, so one is added for the variant to release.
    // Without it the variant would give up the reference that listFace still counts on.
    listFace->AddRef();
    byName.call("LoadLayers", {Variant::adopt(listFace.get()), Variant(std::int16_t{0})});
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(list->items.empty());
    // Set once the constructions layer is met, which shows that the list includes this special
    // layer and not only valid names.
    bool constructions = false;
    for (const auto& [text, id] : list->items) {
        EXPECT_EQ(text, LAYERS_MODULE::GetLayerName(id));
        constructions = constructions || id == LAYERS_MODULE::ConstructionsLayerID;
    }
    EXPECT_TRUE(constructions);
    // Through the pointer the same list comes again, not added to.
    const std::size_t count = list->items.size();
    Variant given = Variant::adopt(listFace.get());
    listFace->AddRef();
    ASSERT_EQ(pointer->LoadLayers(&given, Variant(std::int16_t{0})), com::S_OK);
    // If the second call had added to the list instead of refilling it, the count would have
    // doubled.
    EXPECT_EQ(list->items.size(), count);
}

// An extension's row changes on a database the program handed out, in a real SQLite file.
TEST_F(SubObjects, UndoChangesTheRowsOfTheFacesItIsHanded) {
    namespace dao = platform::dao;
    // The folder name must end in a separator, as the file name is simply joined on. A file left
    // by an earlier run is removed next, so the database starts out empty.
    const std::string file = m::HomeDir + "EXTENSION.MDB";
    std::filesystem::remove(file);
    std::shared_ptr<dao::Database> db = dao::Engine::instance().create(file);
    dao::TableDef t("Items");
    t.add_field("ID", dao::FieldType::Long)
        .add_field("Name", dao::FieldType::Text, 30)
        .add_index(dao::IndexDef::make("PrimaryKey", "ID", true, true));
    // The table has to be in the database before a recordset can be opened on it.
    db->tables().append(t);
    com::Ptr<com::IDispatch> dbFace = dao::DatabaseObject::make(db);
    com::Ptr<com::IDispatch> rsFace = dao::RecordsetObject::make(db->open_recordset("Items"));
    // Late bound to the same recordset that is handed to the undo object: the test fills in the
    // fields here, and the object writes the row they belong to.
    Late records(rsFace);
    const auto field = [&](const char* name) { return Late(Late(records.get("Fields")).get("Item", {Variant::from_utf8(name)})); };
    // Wraps a face as an argument, adding the reference that the variant will release.
    const auto face = [](const com::Ptr<com::IDispatch>& p) {
        p->AddRef();
        return Variant::adopt(p.get());
    };

    const com::Ptr<UndoAPI> object = com::make_object<UndoAPI>();
    const auto pointer = com::Ptr<IUndoAPI>::query(object.get(), IID_IUndoAPI);
    const Late byName(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch));
    ASSERT_TRUE(pointer);
    // Borrowed pointers, needed as variables because the interface takes them by address. They are
    // valid only while dbFace and rsFace hold their objects.
    com::IDispatch* dbArg = dbFace.get();
    com::IDispatch* rsArg = rsFace.get();
    for (const auto& [id, name] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
        // AddNew and the two puts only fill the new row's buffer; AddNewRecordUpdate is what
        // writes it to the table.
        records.call("AddNew");
        field("ID").put("Value", Variant(std::int32_t{id}));
        field("Name").put("Value", Variant::from_utf8(name));
        // The first row is written through the pointer and the second by its alias name.
        if (id == 1)
            ASSERT_EQ(pointer->AddNewRecordUpdate(&dbArg, &rsArg), com::S_OK);
        else
            byName.call("IUndoAPI_AddNewRecordUpdate", {face(dbFace), face(rsFace)});
    }
    // The added row is the current one: edited, then the first one deleted.
    EXPECT_EQ(vb::CLng(field("ID").get("Value")), 2);
    // EditRecord opens the current row, number 2, for changes; the test then sets the field and
    // writes it with Update itself.
    byName.call("EditRecord", {face(dbFace), face(rsFace)});
    field("Name").put("Value", Variant::from_utf8("edited"));
    records.call("Update");
    // Goes back to row 1, so that the deletion takes that one and leaves the edited row.
    records.call("MoveFirst");
    ASSERT_EQ(pointer->DeleteRecord(&dbArg, &rsArg), com::S_OK);
    // Read by a separate SQLite client, so it shows what has reached the file and not what the
    // recordset holds in memory.
    EXPECT_EQ(docdb_testing::sqlite3_cli(file, "SELECT ID, Name FROM Items ORDER BY ID"), "2|edited");

    // Anything but the program's own faces is refused.
    com::IDispatch* none = nullptr;
    // The temporary wrapper goes at the end of the line, but the global map document keeps the
    // object alive.
    com::IDispatch* other = Late(m::MapDocument).object();
    // A null object gives Visual Basic error 91, object variable not set; a real object of a
    // foreign kind, below, gives 13, type mismatch.
    EXPECT_EQ(pointer->EditRecord(&dbArg, &none), phrasebook::vbHresult(91));
    EXPECT_EQ(pointer->EditRecord(&other, &rsArg), phrasebook::vbHresult(13));
    // Here both objects are the program's own but in each other's place. For the call by name only
    // the failure is checked, not its code.
    EXPECT_NE(com::failure_of([&] { byName.call("DeleteRecord", {face(rsFace), face(dbFace)}); }), com::S_OK);
    // The same content as before the refused calls: none of them changed a row on its way to
    // failing.
    EXPECT_EQ(docdb_testing::sqlite3_cli(file, "SELECT ID, Name FROM Items ORDER BY ID"), "2|edited");

    // A feature's undo text names it; the same through either way of calling.
    const Late symbol = host_testing::NewSymbol(document);
    ASSERT_TRUE(symbol);
    // CLng makes both variants hold a Long, which the lVal reads below depend on.
    Variant area(vb::CLng(symbol.get("AreaID"))), feature(vb::CLng(symbol.get("ID")));
    com::BSTR text = nullptr;
    ASSERT_EQ(pointer->SerialiseFeature(&area, &feature, &text), com::S_OK);
    const std::string undoText = com::bstr_to_utf8(text);
    com::SysFreeString(text);
    EXPECT_TRUE(undoText.starts_with("AreaID=" + std::to_string(area.lVal) + m::Separator + "FeatureID=" +
                                     std::to_string(feature.lVal) + m::Separator + "OldTime="))
        << undoText;
    // Compares the whole text, so the part after "OldTime=", which is not checked above, must also
    // agree between the two ways.
    EXPECT_EQ(vb::CStr(byName.call("IUndoAPI_SerialiseFeature", {Variant(area), Variant(feature)})), undoText);
    // Its arguments come by value: taking a field off changes nothing the caller holds.
    const Variant given = Variant::from_utf8(undoText);
    // failure_of turns the outcome of a call by name into a result code, S_OK when nothing was
    // raised.
    EXPECT_EQ(com::failure_of([&] {
                  byName.call("UndoExtractField", {Variant(given), Variant::from_utf8(""), Variant(),
                                                   Variant::from_utf8(m::Separator)});
              }),
              com::S_OK);
    EXPECT_EQ(vb::CStr(given), undoText);

    // Both holders of the recordset let go first, then the database face, and only then is the
    // database closed.
    records = Late();
    rsFace = {};
    dbFace = {};
    db->close();
}

// An extension of its own module, made from its program name, calls the layers and GPS members
// through the interface pointers it asks the objects for and, separately, by name.
TEST_F(SubObjects, AnExtensionDrivesThemThroughThePointerAndByName) {
    const auto module = host_testing::TestModule(HOST_TEST_SUBOBJECT_CLIENT_MODULE);
    // Registration comes before the lookup: the program name below can be turned into a class id
    // only once the module is known.
    host_testing::RegisterModule(module);
    com::CLSID clsid{};
    ASSERT_EQ(com::CLSIDFromProgID(u"HostTest.SubObjectClient", &clsid), com::S_OK);
    com::IDispatch* made = nullptr;
    ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                                    reinterpret_cast<void**>(&made)),
              com::S_OK);
    // The created object arrives with one reference that belongs to the caller; adopt takes it
    // over, so it is released with the client.
    const Late client(com::Ptr<com::IDispatch>::adopt(made));
    const auto face = [](const com::Ptr<com::IDispatch>& p) {
        p->AddRef();
        return Variant::adopt(p.get());
    };
    // The object is made in a temporary that ends with this statement; the reference taken by the
    // query keeps it alive.
    const auto layers = com::Ptr<com::IDispatch>::query(com::make_object<LayersAPI>().get(), com::IID_IDispatch);
    const auto gps = com::Ptr<com::IDispatch>::query(com::make_object<GpsAPI>().get(), com::IID_IDispatch);
    // The client prints the failure code as an unsigned decimal number, and a result code that
    // signals failure is negative as a signed one: -1, for example, would read 4294967295.
    const std::string overflow = std::to_string(static_cast<std::uint32_t>(phrasebook::vbHresult(6)));
    // The client is told which way to call, and must report the same text for both.
    for (const char* way : {"pointer", "name"}) {
        SCOPED_TRACE(way);
        // 131071 is 65536 + 65535, which the reference test below gets for group 1 and number -1.
        // The failed call shows that an overflow reaches the extension as an error and not as a
        // wrapped number.
        EXPECT_EQ(vb::CStr(client.call("Drive", {face(layers), Variant::from_utf8(way)})),
                  "MakeRef 131071\nMakeRef 5\nMakeRef failed " + overflow + "\nConstructions " +
                      std::to_string(LAYERS_MODULE::ConstructionsLayerID) + "\nActive -1\n");
        EXPECT_EQ(vb::CStr(client.call("Drive", {face(gps), Variant::from_utf8(way)})),
                  "SetGPSMark done\nSetGPSMark done\nInput -1 -1\nTurnGPSoff done\nInput 0\n");
        // The mark it made is gone with GPS turned off.
        EXPECT_EQ(m::GPSMarkSerial, 0);
        EXPECT_EQ(MarksAt(100, 200), 0);
    }
}

// The reference number's arithmetic and the answers that need no document.
TEST(LayersAPIMembers, MakeRefAndHookLayerIsActive) {
    const com::Ptr<LayersAPI> object = com::make_object<LayersAPI>();
    const auto pointer = com::Ptr<ILayersAPI>::query(object.get(), IID_ILayersAPI);
    const Late byName(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch));
    ASSERT_TRUE(pointer);
    // The expected value is group * 65536 plus the lower 16 bits of ref taken as unsigned. So {1,
    // -1} gives 65536 + 65535 = 131071, {0, -32768} gives 32768, and {32767, 65535} gives
    // 2147418112 + 65535 = 2147483647.
    const struct {
        std::int32_t group, ref;
        std::int64_t expected;  // beyond 32 bits: overflow
    } refs[] = {{1, -1, 131071}, {0, 5, 5}, {0, -32768, 32768}, {-1, 0, -65536}, {32767, 65535, 2147483647},
                {32768, 0, 2147483648}, {-32768, 0, -2147483648}, {-32769, 65535, -2147483649LL + 65536 - 65536}};
    for (const auto& r : refs) {
        SCOPED_TRACE(std::to_string(r.group) + ", " + std::to_string(r.ref));
        // Both limits count as fitting. The table has a row exactly on each of them and one that
        // is a single step beyond each.
        const bool fits = r.expected >= INT32_MIN && r.expected <= INT32_MAX;
        std::int32_t group = r.group, ref = r.ref, result = 0;
        const com::HRESULT hr = pointer->MakeRef(&group, &ref, &result);
        // The call by name has no result code to return, so it is run inside failure_of; the value
        // is compared only where one is expected.
        const com::HRESULT late = com::failure_of([&] {
            const Variant answer = byName.call("MakeRef", {Variant(r.group), Variant(r.ref)});
            if (fits) {
                EXPECT_EQ(vb::CLng(answer), r.expected);
            }
        });
        if (fits) {
            EXPECT_EQ(hr, com::S_OK);
            EXPECT_EQ(result, r.expected);
            EXPECT_EQ(late, com::S_OK);
        } else {
            EXPECT_EQ(hr, phrasebook::vbHresult(6));
            EXPECT_NE(late, com::S_OK);
        }
    }
    // The answer is true for 0 and -1 as well as for ordinary numbers, and no document is open
    // here, so it does not depend on a layer being found.
    for (const std::int32_t id : {0, -1, 7, 2147483647}) {
        com::VARIANT_BOOL active = 0;
        EXPECT_EQ(pointer->HookLayerIsActive(Variant(id), &active), com::S_OK);
        EXPECT_EQ(active, com::VARIANT_TRUE);
        EXPECT_TRUE(vb::CBool(byName.call("ILayersAPI_HookLayerIsActive", {Variant(id)})));
    }
}

TEST_F(SubObjects, LayersAnswerTheDocumentsLayersAndSpecialLayers) {
    const com::Ptr<LayersAPI> object = com::make_object<LayersAPI>();
    const auto pointer = com::Ptr<ILayersAPI>::query(object.get(), IID_ILayersAPI);
    const Late byName(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch));
    namespace layers = LAYERS_MODULE;
    // Distinct ids, so that a getter answering its neighbour's shows.
    std::int32_t* const specials[] = {&layers::ConstructionsLayerID, &layers::DeletionsLayerID,
                                      &layers::StationsLayerID,      &layers::BackSightsLayerID,
                                      &layers::RastersLayerID,       &layers::AnnotationsLayerID,
                                      &layers::SketchesLayerID,      &layers::CameraImageLayerID,
                                      &layers::ReferenceLinesLayerID, &layers::LasersLayerID};
    // The ten here, in the loops and in the getter table belong together. Both tables must also
    // keep the same order, since entry i of one is checked against entry i of the other.
    std::int32_t kept[10];
    for (int i = 0; i < 10; ++i) {
        // The real id is saved and a marked one written in its place: the stations layer, entry 2,
        // becomes 9003.
        kept[i] = *specials[i];
        *specials[i] = 9001 + i;
    }
    // Plain functions, not pointers to the members: one compiler's sanitized build misreads
    // a table of pointers to virtual members.
    using Getter = com::HRESULT (*)(ILayersAPI*, std::int32_t*);
    const struct {
        const char* name;
        Getter get;
    } getters[] = {
        {"GetTheConstructionsLayer", [](ILayersAPI* p, std::int32_t* id) { return p->GetTheConstructionsLayer(id); }},
        {"theDeletionsLayer", [](ILayersAPI* p, std::int32_t* id) { return p->theDeletionsLayer(id); }},
        {"GetTheStationsLayer", [](ILayersAPI* p, std::int32_t* id) { return p->GetTheStationsLayer(id); }},
        {"GetTheBacksightsLayer", [](ILayersAPI* p, std::int32_t* id) { return p->GetTheBacksightsLayer(id); }},
        {"GetTheRastersLayer", [](ILayersAPI* p, std::int32_t* id) { return p->GetTheRastersLayer(id); }},
        {"GetTheAnnotationsLayer", [](ILayersAPI* p, std::int32_t* id) { return p->GetTheAnnotationsLayer(id); }},
        {"GetTheSketchesLayer", [](ILayersAPI* p, std::int32_t* id) { return p->GetTheSketchesLayer(id); }},
        {"GetTheCameraLayer", [](ILayersAPI* p, std::int32_t* id) { return p->GetTheCameraLayer(id); }},
        {"GetTheRefLinesLayer", [](ILayersAPI* p, std::int32_t* id) { return p->GetTheRefLinesLayer(id); }},
        {"GetTheLasersLayer", [](ILayersAPI* p, std::int32_t* id) { return p->GetTheLasersLayer(id); }}};
    // Only EXPECTs are used in this loop, so a wrong getter does not keep the real ids from being
    // put back afterwards.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(getters[i].name);
        std::int32_t id = 0;
        EXPECT_EQ(getters[i].get(pointer.get(), &id), com::S_OK);
        EXPECT_EQ(id, 9001 + i);
        EXPECT_EQ(vb::CLng(byName.call(getters[i].name)), 9001 + i);
    }
    // Restored before any layer is created or made current, since those calls work on the
    // document's real layers.
    for (int i = 0; i < 10; ++i) *specials[i] = kept[i];

    // A new layer through the pointer, found by name and made current by name.
    std::int32_t made = 0;
    ASSERT_EQ(pointer->CreateLayer(&made), com::S_OK);
    ASSERT_GT(made, 0);
    // The layer members take the id as a variant by address, so one variable serves all the
    // pointer calls below.
    Variant id(made);
    com::BSTR name = nullptr;
    ASSERT_EQ(pointer->GetLayerName(&id, &name), com::S_OK);
    const std::string madeName = com::bstr_to_utf8(name);
    com::SysFreeString(name);
    EXPECT_FALSE(madeName.empty());
    // The round trip: the id gave the name, and the name must lead back to the same id.
    EXPECT_EQ(vb::CLng(byName.call("GetLayerByName", {Variant::from_utf8(madeName)})), made);
    EXPECT_EQ(vb::CStr(byName.call("GetLayerName", {Variant(made)})), madeName);
    EXPECT_EQ(vb::CStr(byName.call("ILayersAPI_GetLayerName", {Variant(made)})), madeName);
    // The code's value is not known beforehand; the test asks only that both ways answer the same
    // one.
    std::int32_t code = 0;
    ASSERT_EQ(pointer->GetLayerCode(&id, &code), com::S_OK);
    EXPECT_EQ(vb::CLng(byName.call("ILayersAPI_GetLayerCode", {Variant(made)})), code);
    const std::int32_t before = layers::CurrentLayerID;
    // If the new layer were current already, the override below would change nothing and prove
    // nothing.
    ASSERT_NE(before, made);
    byName.call("OverrideDefaultLayer", {Variant(made)});
    EXPECT_EQ(layers::CurrentLayerID, made);
    // Restoring goes back to the layer that was current before the override, whereas
    // SetDefaultLayer below makes the new one current with no override to undo.
    EXPECT_EQ(pointer->RestoreDefaultLayer(), com::S_OK);
    EXPECT_EQ(layers::CurrentLayerID, before);
    EXPECT_EQ(pointer->SetDefaultLayer(&id), com::S_OK);
    EXPECT_EQ(layers::CurrentLayerID, made);
    // The program's own open tables, shared: the extension's move is the program's, and the
    // face leaves the table open when it goes.
    for (const auto& [name, table] : {std::pair{"LayersTable", DBMGR_MODULE::LayersTable},
                                      std::pair{"LayerConfigTable", DBMGR_MODULE::LayerConfigTable}}) {
        SCOPED_TRACE(name);
        // The table is dereferenced below, so a missing one must stop the test here.
        ASSERT_TRUE(table);
        com::IDispatch* raw = nullptr;
        // The string_view makes this a comparison of the text; comparing the two char pointers
        // would compare addresses.
        ASSERT_EQ(std::string_view(name) == "LayersTable" ? pointer->LayersTable(&raw) : pointer->LayerConfigTable(&raw),
                  com::S_OK);
        // The getter hands over a reference with the pointer, and adopt takes charge of it without
        // adding another.
        com::Ptr<com::IDispatch> face = com::Ptr<com::IDispatch>::adopt(raw);
        // The recordset behind the face must be the same object as the program's, not a clone with
        // a position of its own.
        EXPECT_EQ(platform::dao::recordsetBehind(face.get()), table.get());
        const Late byNameFace = ENGINECALL::ObjectOf(byName.call(name));
        EXPECT_EQ(platform::dao::recordsetBehind(byNameFace.object()), table.get());
        // A table with no rows is at its beginning and its end at once, and there is no first row
        // to move to.
        if (!(table->bof() && table->eof())) {
            table->move_first();
            Late(face).call("MoveNext");
            // After one step from the first row, a table with a single row is at its end and a
            // longer one is not; in either case the face and the program's table must agree.
            EXPECT_EQ(vb::CBool(Late(face).get("EOF")), table->eof());
            EXPECT_FALSE(table->bof());
        }
        face.reset();
        EXPECT_TRUE(table->is_open());
    }
}

}  // namespace
