// The application object's program state, databases and views: its slot table against its
// type library, and its members called through IOrbelGISAPI's slots and by name over the real
// main window offscreen and real document databases, also from an extension the extension
// manager loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ifaces/OGISSHLL.h"
#include "panelkit/FACES.h"
#include "phrasebook/DISPATCH.h"
#include "phrasebook/TRANSLATOR.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/typelib.h"
#include "platform/dao/dao.h"
#include "platform/dao/faces.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/editing/VERIFY_MODULE.h"
#include "vanilla/host/Trevast.h"
#include "vanilla/host/frmSDRLogExport.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// A result as "<type> <value>", the same for either road.
std::string Shown(const VARIANT& v) {
    switch (v.vt) {
        case com::VT_I2: return "i2 " + std::to_string(v.iVal);
        case com::VT_I4: return "i4 " + std::to_string(v.lVal);
        case com::VT_BOOL: return "bool " + std::to_string(v.boolVal);
        case com::VT_BSTR: return "text " + com::bstr_to_utf8(v.bstrVal);
        case com::VT_R8: return "r8 " + vb::CStr(v);
        case com::VT_DISPATCH: return v.pdispVal ? "object" : "Nothing";
        default: return "vt " + std::to_string(v.vt);
    }
}
std::string Got(com::HRESULT hr, std::int16_t v) { return hr == com::S_OK ? "i2 " + std::to_string(v) : "failed"; }
std::string Got(com::HRESULT hr, std::int32_t v) { return hr == com::S_OK ? "i4 " + std::to_string(v) : "failed"; }
std::string GotBool(com::HRESULT hr, com::VARIANT_BOOL v) {
    return hr == com::S_OK ? "bool " + std::to_string(v) : "failed";
}
std::string GotText(com::HRESULT hr, com::BSTR& v) {
    const std::string out = hr == com::S_OK ? "text " + com::bstr_to_utf8(v) : "failed";
    com::SysFreeString(v);
    v = nullptr;
    return out;
}

// Plain functions, not pointers to the members (a sanitized build misreads tables of those).
using Reader = std::string (*)(IOrbelGISAPI*);
using Writer = com::HRESULT (*)(IOrbelGISAPI*);
// The call is made before its value is read.
#define READ(T, member)                     \
    [](IOrbelGISAPI* p) -> std::string {    \
        T v{};                              \
        const com::HRESULT hr = p->member(&v); \
        return Got(hr, v);                  \
    }
#define READ_BOOL(member)                   \
    [](IOrbelGISAPI* p) -> std::string {    \
        com::VARIANT_BOOL v{};              \
        const com::HRESULT hr = p->member(&v); \
        return GotBool(hr, v);              \
    }
#define READ_TEXT(member)                   \
    [](IOrbelGISAPI* p) -> std::string {    \
        com::BSTR v = nullptr;              \
        const com::HRESULT hr = p->member(&v); \
        return GotText(hr, v);              \
    }

class AppState : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        object = com::make_object<Trevast>();
        api = com::Ptr<IOrbelGISAPI>::query(object.get(), IID_IOrbelGISAPI);
        late = Late(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch));
    }
    void TearDown() override {
        Reset();
        api = {};
        object = {};
        late = {};
        MainWindowTest::TearDown();
    }
    // What the tests change, as it was.
    static void Reset() {
        m::DocumentReadOnly = m::ClosingDown = m::InDoEvents = m::InMsgBox = false;
        m::MapSymbolsToLayers = true;
        DBMGR_MODULE::DocDBReadOnly = false;
        IMPORT_MODULE::Importing = false;
        IMPORT_MODULE::ImpSource.clear();
        m::aForm = nullptr;
        m::aString.clear();
        m::aValue = Variant();
        m::aCmdFlag = 0;
        m::SetActiveViewForm(nullptr);
        m::AppTranslator.reset();
    }
    com::Ptr<Trevast> object;
    com::Ptr<IOrbelGISAPI> api;
    Late late;
};

// The interface's 211 members in slot order from 7, as the member table and the type
// library both give them.
TEST(AppObjectSlots, TheMemberTableAgreesWithTheTypeLibraryInSlotOrder) {
    const com::MemberTable& table = Trevast::api_members();
    EXPECT_EQ(table.members().size(), 211u);
    EXPECT_EQ(com::member_table_differences(table, Trevast::interface_desc()), std::vector<std::string>{});
    ASSERT_EQ(Trevast::type_library().interfaces.size(), 1u);
    const com::InterfaceDesc& described = *Trevast::type_library().interfaces[0];
    EXPECT_EQ(described.iid, IID_IOrbelGISAPI);
    EXPECT_EQ(com::member_table_differences(table, described), std::vector<std::string>{});
    ASSERT_EQ(described.members.size(), 211u);
    const struct {
        std::size_t slot;
        const char* name;
        com::WORD kind;
    } probes[] = {{7, "AttribsDB", com::INVOKE_PROPERTYGET},  {15, "BadComm", com::INVOKE_PROPERTYPUT},
                  {16, "BadComm", com::INVOKE_PROPERTYGET},   {98, "aForm", com::INVOKE_PROPERTYPUTREF},
                  {111, "InMsgBox", com::INVOKE_PROPERTYPUT}, {217, "Assert", com::INVOKE_FUNC}};
    for (const auto& p : probes) {
        SCOPED_TRACE(p.slot);
        EXPECT_EQ(std::string(described.members[p.slot - 7].name), p.name);
        EXPECT_EQ(described.members[p.slot - 7].kind, p.kind);
    }
    // InMsgBox can only be let.
    int inMsgBox = 0;
    for (const com::FuncDesc& f : described.members) inMsgBox += std::string_view(f.name) == "InMsgBox";
    EXPECT_EQ(inMsgBox, 1);
}

// A suite of its own, so that its process has dimensioned no verify selection yet: every
// index is the subscript error until the first ReDimVerifyID.
TEST(AppObjectVerifyUndimensioned, EveryIndexFailsBeforeTheFirstReDim) {
    const com::Ptr<Trevast> object = com::make_object<Trevast>();
    const auto api = com::Ptr<IOrbelGISAPI>::query(object.get(), IID_IOrbelGISAPI);
    const Late late(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch));
    const com::HRESULT subscript = phrasebook::vbHresult(9);
    for (std::int16_t index : {std::int16_t{0}, std::int16_t{1}}) {
        SCOPED_TRACE(index);
        std::int32_t id = 55;
        EXPECT_EQ(api->get_VerifyAreaID(&index, &id), subscript);
        EXPECT_EQ(id, 55);
        EXPECT_EQ(api->put_VerifyID(&index, 1), subscript);
        EXPECT_EQ(com::failure_of([&] { late.get("VerifyID", {Variant(index)}); }), subscript);
    }
}

// Each property reads the program's state of its name, through the slot and by name.
TEST_F(AppState, PropertiesReadTheProgramsState) {
    namespace layers = LAYERS_MODULE;
    const struct Case {
        const char* name;
        std::function<void()> set;
        Reader pointer;
        std::string expected;
        bool method = false;
    } cases[] = {
        {"ReadOnly", [] { m::DocumentReadOnly = true; }, READ_BOOL(ReadOnly), "bool -1"},
        {"OpMode", [] { m::OpMode = 3; }, READ(std::int16_t, get_OpMode), "i2 3"},
        {"VerifyNum", [] { VERIFY_MODULE::SetVerifyNum(4); }, READ(std::int16_t, get_VerifyNum), "i2 4"},
        {"SJCLEARBKGNDPANEL", [] {}, READ_TEXT(SJCLEARBKGNDPANEL), "text 5"},
        {"GetCurrentLayer", [] { layers::CurrentLayerID = 4242; }, READ(std::int32_t, GetCurrentLayer), "i4 4242",
         true},
        {"MapSymbolsToLayer", [] { m::MapSymbolsToLayers = false; }, READ(std::int16_t, MapSymbolsToLayer), "i2 0"},
        {"MapSymbolsToLayer", [] { m::MapSymbolsToLayers = true; }, READ(std::int16_t, MapSymbolsToLayer), "i2 -1"},
        {"LoadedArea", [] { IMPORT_MODULE::LoadedArea = 12; }, READ(std::int32_t, get_LoadedArea), "i4 12"},
        {"DebugState", [] {}, READ_BOOL(DebugState), "bool 0"},
        {"GetCurrentArea", [] { AREAS_MODULE::CurrentAreaID = 77; }, READ(std::int32_t, GetCurrentArea), "i4 77",
         true},
        {"Importing", [] { IMPORT_MODULE::Importing = true; }, READ_BOOL(Importing), "bool -1"},
        {"anAreaID", [] { m::anAreaID = 21; }, READ(std::int32_t, get_anAreaID), "i4 21"},
        {"anID", [] { m::anID = 22; }, READ(std::int32_t, get_anID), "i4 22"},
        {"ImpSource", [] { IMPORT_MODULE::ImpSource = "Survey"; }, READ_TEXT(get_ImpSource), "text Survey"},
        {"theConstructionsLayer", [] { layers::ConstructionsLayerID = 9001; }, READ(std::int32_t, theConstructionsLayer),
         "i4 9001"},
        {"theAnnotationsLayer", [] { layers::AnnotationsLayerID = 9002; }, READ(std::int32_t, theAnnotationsLayer),
         "i4 9002"},
        {"theBacksightsLayer", [] { layers::BackSightsLayerID = 9003; }, READ(std::int32_t, theBacksightsLayer),
         "i4 9003"},
        {"theDeletionsLayer", [] { layers::DeletionsLayerID = 9004; }, READ(std::int32_t, theDeletionsLayer),
         "i4 9004"},
        {"theLasersLayer", [] { layers::LasersLayerID = 9005; }, READ(std::int32_t, theLasersLayer), "i4 9005"},
        {"theRastersLayer", [] { layers::RastersLayerID = 9006; }, READ(std::int32_t, theRastersLayer), "i4 9006"},
        {"theRefLinesLayer", [] { layers::ReferenceLinesLayerID = 9007; }, READ(std::int32_t, theRefLinesLayer),
         "i4 9007"},
        {"theStationsLayer", [] { layers::StationsLayerID = 9008; }, READ(std::int32_t, theStationsLayer), "i4 9008"},
        {"theCameraLayer", [] { layers::CameraImageLayerID = 9009; }, READ(std::int32_t, theCameraLayer), "i4 9009"},
        {"theSketchesLayer", [] { layers::SketchesLayerID = 9010; }, READ(std::int32_t, theSketchesLayer), "i4 9010"},
        {"Shutdown", [] { m::ClosingDown = true; }, READ_BOOL(get_Shutdown), "bool -1"},
        {"InDoEvents", [] { m::InDoEvents = true; }, READ_BOOL(get_InDoEvents), "bool -1"},
        {"DocDBIsReadOnly", [] { DBMGR_MODULE::DocDBReadOnly = true; }, READ_BOOL(get_DocDBIsReadOnly), "bool -1"},
        {"ApplicationDirectory", [] {}, READ_TEXT(ApplicationDirectory), "text " + m::TrevastDir},
        {"StateDirectory", [] {}, READ_TEXT(StateDirectory), "text " + m::StatePath},
        {"Separator", [] {}, READ_TEXT(Separator), "text \x01"},
        {"HOSTCSI", [] {}, READ_TEXT(HOSTCSI), "text \x18"},
        {"HOSTTAB", [] {}, READ_TEXT(HOSTTAB), "text \x19"},
        {"sfxBlink", [] {}, READ(std::int32_t, sfxBlink), "i4 2"},
        {"sfxNone", [] {}, READ(std::int32_t, sfxNone), "i4 1"},
        {"aString", [] { m::aString = "left for a form"; }, READ_TEXT(get_aString), "text left for a form"},
        {"aCmdFlag", [] { m::aCmdFlag = 1; }, READ(std::int16_t, get_aCmdFlag), "i2 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_EQ(c.pointer(api.get()), c.expected);
        EXPECT_EQ(Shown(c.method ? late.call(c.name) : late.get(c.name)), c.expected);
        Reset();
    }
    // The value is a copy: the program's later change does not reach what was handed out.
    m::aValue = Variant(2.5);
    Variant copy;
    ASSERT_EQ(api->get_aValue(&copy), com::S_OK);
    m::aValue = Variant(7.0);
    EXPECT_EQ(Shown(copy), "r8 2.5");
    EXPECT_EQ(Shown(late.get("aValue")), "r8 7");
}

// Each let writes the program's state, through the slot and by name.
TEST_F(AppState, LetsWriteTheProgramsState) {
    const struct Case {
        const char* name;
        Variant value;
        Writer pointer;
        std::function<std::string()> state;
        std::string expected;
    } cases[] = {
        {"OpMode", Variant(std::int16_t{2}), [](IOrbelGISAPI* p) { return p->put_OpMode(2); },
         [] { return std::to_string(m::OpMode); }, "2"},
        {"VerifyNum", Variant(std::int16_t{3}), [](IOrbelGISAPI* p) { return p->put_VerifyNum(3); },
         [] { return std::to_string(VERIFY_MODULE::VerifyNum()); }, "3"},
        {"LoadedArea", Variant(std::int32_t{31}), [](IOrbelGISAPI* p) { return p->put_LoadedArea(31); },
         [] { return std::to_string(IMPORT_MODULE::LoadedArea); }, "31"},
        {"anAreaID", Variant(std::int32_t{5}), [](IOrbelGISAPI* p) { return p->put_anAreaID(5); },
         [] { return std::to_string(m::anAreaID); }, "5"},
        {"anID", Variant(std::int32_t{6}), [](IOrbelGISAPI* p) { return p->put_anID(6); },
         [] { return std::to_string(m::anID); }, "6"},
        {"InMsgBox", Variant(true),
         [](IOrbelGISAPI* p) {
             com::VARIANT_BOOL on = com::VARIANT_TRUE;
             return p->InMsgBox(&on);
         },
         [] { return std::to_string(m::InMsgBox); }, "1"},
        {"ImpSource", Variant::from_utf8("Field survey"),
         [](IOrbelGISAPI* p) {
             com::BSTR source = com::bstr_from_utf8("Field survey");
             const com::HRESULT hr = p->put_ImpSource(&source);
             com::SysFreeString(source);
             return hr;
         },
         [] { return IMPORT_MODULE::ImpSource; }, "Field survey"},
        {"Shutdown", Variant(true), [](IOrbelGISAPI* p) { return p->put_Shutdown(com::VARIANT_TRUE); },
         [] { return std::to_string(m::ClosingDown); }, "1"},
        {"InDoEvents", Variant(true),
         [](IOrbelGISAPI* p) {
             com::VARIANT_BOOL on = com::VARIANT_TRUE;
             return p->put_InDoEvents(&on);
         },
         [] { return std::to_string(m::InDoEvents); }, "1"},
        {"DocDBIsReadOnly", Variant(true),
         [](IOrbelGISAPI* p) {
             com::VARIANT_BOOL on = com::VARIANT_TRUE;
             return p->put_DocDBIsReadOnly(&on);
         },
         [] { return std::to_string(DBMGR_MODULE::DocDBReadOnly); }, "1"},
        {"aString", Variant::from_utf8("typed"),
         [](IOrbelGISAPI* p) {
             com::BSTR text = com::bstr_from_utf8("typed");
             const com::HRESULT hr = p->put_aString(text);
             com::SysFreeString(text);
             return hr;
         },
         [] { return m::aString; }, "typed"},
        {"aCmdFlag", Variant(std::int16_t{1}), [](IOrbelGISAPI* p) { return p->put_aCmdFlag(1); },
         [] { return std::to_string(m::aCmdFlag); }, "1"},
        {"aValue", Variant(2.5), [](IOrbelGISAPI* p) { return p->put_aValue(Variant(2.5)); },
         [] { return Shown(m::aValue); }, "r8 2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        m::OpMode = 0;
        EXPECT_EQ(c.pointer(api.get()), com::S_OK);
        EXPECT_EQ(c.state(), c.expected);
        Reset();
        late.put(c.name, c.value);
        EXPECT_EQ(c.state(), c.expected);
    }
    // The flag kept for the extensions alone: one road sets what the other reads.
    ASSERT_EQ(api->put_BadComm(com::VARIANT_TRUE), com::S_OK);
    EXPECT_EQ(Shown(late.get("BadComm")), "bool -1");
    late.put("BadComm", Variant(false));
    com::VARIANT_BOOL bad = com::VARIANT_TRUE;
    ASSERT_EQ(api->get_BadComm(&bad), com::S_OK);
    EXPECT_EQ(bad, com::VARIANT_FALSE);
}

// The verify selection: ReDimVerifyID takes its bounds in either order and loses the old
// entries; an index outside the range is the subscript error on either road.
TEST_F(AppState, VerifySelectionIsAddressedWithinItsRange) {
    const com::HRESULT subscript = phrasebook::vbHresult(9);
    std::int16_t a = 3, b = 1;
    ASSERT_EQ(api->ReDimVerifyID(&a, &b), com::S_OK);
    for (std::int16_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(api->put_VerifyAreaID(&i, 100 + i), com::S_OK);
        const Variant index[] = {Variant(i)};
        late.put("VerifyID", Variant(std::int32_t{200 + i}), index);
    }
    for (std::int16_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(VERIFY_MODULE::VerifyAreaID(i), 100 + i);
        std::int32_t id = 0;
        ASSERT_EQ(api->get_VerifyID(&i, &id), com::S_OK);
        EXPECT_EQ(id, 200 + i);
        EXPECT_EQ(vb::CLng(late.get("VerifyAreaID", {Variant(i)})), 100 + i);
    }
    for (std::int16_t outside : {std::int16_t{0}, std::int16_t{4}}) {
        SCOPED_TRACE(outside);
        std::int32_t id = 55;
        EXPECT_EQ(api->get_VerifyID(&outside, &id), subscript);
        EXPECT_EQ(id, 55);
        EXPECT_EQ(api->put_VerifyAreaID(&outside, 1), subscript);
        EXPECT_EQ(com::failure_of([&] { late.get("VerifyAreaID", {Variant(outside)}); }), subscript);
        const Variant index[] = {Variant(outside)};
        EXPECT_EQ(com::failure_of([&] { late.put("VerifyID", Variant(std::int32_t{1}), index); }), subscript);
    }
    // Dimensioned again by name, 2 to 5: the entries are new and empty.
    late.call("ReDimVerifyID", {Variant(std::int16_t{2}), Variant(std::int16_t{5})});
    std::int16_t two = 2, five = 5, one = 1;
    std::int32_t id = 9;
    ASSERT_EQ(api->get_VerifyAreaID(&two, &id), com::S_OK);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(api->get_VerifyID(&five, &id), com::S_OK);
    EXPECT_EQ(api->get_VerifyID(&one, &id), subscript);
}

// GeneralSaveLayout is the configuration value read as a number after a "0".
TEST_F(AppState, GeneralSaveLayoutReadsTheSettingAsANumber) {
    const struct {
        Variant setting;
        com::VARIANT_BOOL expected;
    } cases[] = {{Variant::from_utf8(""), com::VARIANT_FALSE},   {Variant(), com::VARIANT_FALSE},
                 {Variant::from_utf8("0"), com::VARIANT_FALSE},  {Variant::from_utf8("abc"), com::VARIANT_FALSE},
                 {Variant::from_utf8("1"), com::VARIANT_TRUE},   {Variant::from_utf8("12"), com::VARIANT_TRUE},
                 {Variant(std::int16_t{1}), com::VARIANT_TRUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.setting));
        CONFIG_MODULE::SetConfigProperty("GeneralSaveLayout", c.setting);
        com::VARIANT_BOOL answer = 7;
        ASSERT_EQ(api->GeneralSaveLayout(&answer), com::S_OK);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(late.get("GeneralSaveLayout").boolVal, c.expected);
    }
}

// The databases are the program's own open objects: an extension's edit through them is the
// program's, and lands in the file. Closed, they are Nothing.
TEST_F(AppState, DatabasesAreTheProgramsOwnOpenObjects) {
    com::IDispatch* raw = nullptr;
    ASSERT_EQ(api->TrevastDB(&raw), com::S_OK);
    const Late database(com::Ptr<com::IDispatch>::adopt(raw));
    ASSERT_TRUE(database);
    EXPECT_EQ(platform::dao::databaseBehind(database.object()), DBMGR_MODULE::TrevastDB.get());
    const Late config(late.get("ConfigDB"));
    EXPECT_EQ(platform::dao::databaseBehind(config.object()), DBMGR_MODULE::ConfigDB.get());

    // The Areas table handed out is the program's recordset: the extension's new row, and its
    // edit of that row through a recordset of its own, are read back by the program and by
    // sqlite3.
    const Late areas(late.get("AreasTable"));
    ASSERT_EQ(platform::dao::recordsetBehind(areas.object()), DBMGR_MODULE::AreasTable.get());
    const auto set = [](const Late& rs, const char* field, const Variant& value) {
        Late(Late(rs.get("Fields")).get("Item", {Variant::from_utf8(field)})).put("Value", value);
    };
    areas.call("AddNew");
    set(areas, "AreaID", Variant(std::int32_t{7}));
    set(areas, "Name", Variant::from_utf8("Outside"));
    set(areas, "loaded", Variant(true));
    set(areas, "ReadOnly", Variant(false));
    set(areas, "Selected", Variant(false));
    areas.call("Update");
    EXPECT_EQ(AREAS_MODULE::GetAreaName(7), "Outside");
    const Late table(database.call("OpenRecordset", {Variant::from_utf8("SELECT * FROM Areas WHERE AreaID = 7"), Variant(std::int32_t{2})}));
    ASSERT_TRUE(table);
    table.call("Edit");
    set(table, "Name", Variant::from_utf8("Edited Outside"));
    table.call("Update");
    table.call("Close");
    EXPECT_EQ(AREAS_MODULE::GetAreaName(7), "Edited Outside");
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT Name FROM Areas WHERE AreaID = 7"),
              "Edited Outside");
    // The new area can be made current: the areas' own switch records it in DOCPROP.INI.
    std::int32_t area = 7;
    ASSERT_EQ(api->SetCurrentArea(&area), com::S_OK);
    EXPECT_EQ(vb::CLng(late.call("GetCurrentArea")), 7);
    EXPECT_EQ(vb::CStr(m::GetDocumentProperty("General", "CurrentArea", "")), "7");
    m::SetReadOnlyFlag(m::ReadOnlyReasonArea, 0);

    // Nothing while closed, on either road.
    ATTRMGR_MODULE::AttribsDB.reset();
    DBMGR_MODULE::CloseDocumentTables();
    for (const char* name : {"AttribsDB", "TrevastDB", "AreasTable", "ConfigDB"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Shown(late.get(name)), "Nothing");
    }
    raw = reinterpret_cast<com::IDispatch*>(1);
    ASSERT_EQ(api->AreasTable(&raw), com::S_OK);
    EXPECT_EQ(raw, nullptr);
}

// The document, its undo manager and shapes, the main window, its map control and view, the
// active view and the current form, as objects.
TEST_F(AppState, ViewsAndFormsAreThoseOfTheRunningProgram) {
    EXPECT_EQ(Late(late.get("Document")).object(), m::MapDocument.get());
    for (const char* name : {"undoMgr", "Shapes", "MainView", "tvxView", "MainForm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Shown(late.get(name)), "object");
    }
    com::IDispatch* raw = nullptr;
    ASSERT_EQ(api->MainForm(&raw), com::S_OK);
    const Late mainForm(com::Ptr<com::IDispatch>::adopt(raw));
    EXPECT_EQ(vb::CStr(mainForm.get("Name")), "frmTrevast");
    EXPECT_EQ(panelkit::formsObjectBehind(mainForm.object()), window_.get());

    // No window carries the active mark: Nothing; a form without a map control: Nothing; the
    // main window marked: its map view.
    EXPECT_EQ(Shown(late.get("ActiveView")), "Nothing");
    frmSDRLogExport plain(platform::forms::ThisModule());
    plain.Load();
    m::SetActiveViewForm(&plain);
    EXPECT_EQ(Shown(late.get("ActiveView")), "Nothing");
    m::SetActiveViewForm(window_.get());
    ASSERT_EQ(api->ActiveView(&raw), com::S_OK);
    const Late active(com::Ptr<com::IDispatch>::adopt(raw));
    ASSERT_TRUE(active);
    EXPECT_EQ(vb::CLng(active.get("ID")), vb::CLng(m::MainMapView().get("ID")));
    m::SetActiveViewForm(nullptr);
    plain.Unload();

    // The current form: set from a form's face, read back as the same window; anything that
    // is no form of the program is Nothing.
    ASSERT_EQ(api->putref_aForm(mainForm.object()), com::S_OK);
    EXPECT_EQ(m::aForm, window_.get());
    EXPECT_EQ(panelkit::formsObjectBehind(Late(late.get("aForm")).object()), window_.get());
    late.putref("aForm", Variant::adopt(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch).detach()));
    EXPECT_EQ(m::aForm, nullptr);
    EXPECT_EQ(Shown(late.get("aForm")), "Nothing");

    // The translator: Nothing while none is loaded; else one that translates as the program's.
    EXPECT_EQ(Shown(late.get("XDict")), "Nothing");
    m::AppTranslator = std::make_shared<phrasebook::Translator>();
    ASSERT_EQ(api->XDict(&raw), com::S_OK);
    const Late dictionary(com::Ptr<com::IDispatch>::adopt(raw));
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(vb::CStr(dictionary.call("Translate", {Variant::from_utf8("Layer")})), "Layer");

    // Without a document: the document is Nothing, and asking it for its shapes or its undo
    // manager is the run time's "no object" failure, handed on with nothing written.
    const com::Ptr<com::IDispatch> kept = m::MapDocument;
    m::MapDocument = {};
    EXPECT_EQ(Shown(late.get("Document")), "Nothing");
    for (const char* name : {"Shapes", "undoMgr"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(com::failure_of([&] { late.get(name); }), phrasebook::vbHresult(91));
    }
    raw = nullptr;
    EXPECT_EQ(api->Shapes(&raw), phrasebook::vbHresult(91));
    EXPECT_EQ(raw, nullptr);
    m::MapDocument = kept;
}

// An extension the manager loads is handed the application object and calls it through the
// interface pointer and, separately, by name; the program sees what it set.
TEST_F(AppState, AnExtensionDrivesTheStateThroughThePointerAndByName) {
    const auto module = host_testing::TestModule(HOST_TEST_APP_CLIENT_MODULE);
    host_testing::RegisterModule(module);
    m::TrevastApp = com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch);
    INIFILE_MODULE::SetINIFileString("Shell Extensions", "AppClient", "HostTest.AppClient");
    ShellExtensionManager().Configure("AppClient", "HostTest.AppClient");
    const Late client(ShellExtensionManager().Load("AppClient", true));
    ASSERT_TRUE(client);
    LAYERS_MODULE::ConstructionsLayerID = 9001;
    LAYERS_MODULE::CurrentLayerID = 9002;
    const std::string subscript = std::to_string(static_cast<std::uint32_t>(phrasebook::vbHresult(9)));
    for (const char* way : {"pointer", "name"}) {
        SCOPED_TRACE(way);
        m::OpMode = 0;
        m::InMsgBox = false;
        EXPECT_EQ(vb::CStr(client.call("Drive", {Variant::from_utf8(way)})),
                  "OpMode 2\nVerify 77 5 2\nVerify 4 failed " + subscript +
                      "\nMarkers 24 25 1\nLayers 9001 9002\naString left by " + way +
                      "\nDebugState 0\nInMsgBox set\n");
        EXPECT_EQ(m::OpMode, 2);
        EXPECT_EQ(VERIFY_MODULE::VerifyID(1), 77);
        EXPECT_EQ(VERIFY_MODULE::VerifyAreaID(3), 5);
        EXPECT_EQ(VERIFY_MODULE::VerifyNum(), 2);
        EXPECT_EQ(m::aString, std::string("left by ") + way);
        EXPECT_TRUE(m::InMsgBox);
    }
    // Its edit through the document database it asks for is read back by the program and by
    // sqlite3.
    platform::dao::Recordset& areas = *DBMGR_MODULE::AreasTable;
    areas.add_new();
    areas["AreaID"].set_value(Variant(std::int32_t{7}));
    areas["Name"].set_value(Variant::from_utf8("Sheet 7"));
    areas["loaded"].set_value(Variant(true));
    areas.update();
    for (const char* way : {"pointer", "name"}) {
        SCOPED_TRACE(way);
        const std::string name = std::string("Renamed by ") + way;
        EXPECT_EQ(vb::CStr(client.call("RenameArea", {Variant::from_utf8(way), Variant(std::int32_t{7}),
                                                      Variant::from_utf8(name)})),
                  "renamed");
        EXPECT_EQ(AREAS_MODULE::GetAreaName(7), name);
        EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT Name FROM Areas WHERE AreaID = 7"),
                  name);
    }
    host_testing::UnloadAll({"AppClient"});
    m::OpMode = 0;
}

}  // namespace
