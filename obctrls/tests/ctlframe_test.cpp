// The control framework: the library's registration and class objects, the type library's
// order, a small control on the framework (its interface set, aggregation, persistence,
// SetData, connection points, events, verbs, routing, ambients) and the property-set reader.
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "obctrls/CTLFRAME.h"
#include "obctrls/tests/obctrls_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/loader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/registry/registry.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace ctlframe_test {

using namespace obtest;
namespace win = platform::win;
using com::HRESULT;
using com::Ptr;

// ---- a control on the framework ----

inline constexpr com::IID IID_ITestCtl{0x6C7D0001, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
// These identifiers belong to the test control alone. They differ only in the last digit of the
// first field, 1 for the interface, 2 for the events and 3 for the class, so each must stay
// distinct for the lookups below to tell them apart.
inline constexpr com::IID DIID_TestCtlEvents{0x6C7D0002, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr com::CLSID CLSID_TestCtl{0x6C7D0003, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// The protected destructor stops a delete through the interface pointer; a control ends only when
// its last reference is released.
class ITestCtl : public com::IDispatch {
protected:
    ~ITestCtl() = default;
};

// Shared parameter lists: a getter has one entry flagged as the return value, a putter one plain
// entry. The function table and the member table both point at these, so the two cannot disagree
// on a type.
constexpr com::ParamDesc retBstr[] = {{"value", com::VT_BSTR, com::PARAM_RETVAL}};
constexpr com::ParamDesc inBstr[] = {{"value", com::VT_BSTR}};
constexpr com::ParamDesc retBool[] = {{"value", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc inBool[] = {{"value", com::VT_BOOL}};
constexpr com::ParamDesc retI4[] = {{"value", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc inI4[] = {{"value", com::VT_I4}};
constexpr com::ParamDesc retDisp[] = {{"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc inDisp[] = {{"value", com::VT_DISPATCH}};

// The type description of the interface. testMembers below repeats these rows in the same order
// with the same names, ids, kinds and parameters, so a row added here needs its partner there.
// Font is set by reference because its value is an object.
constexpr com::FuncDesc testFuncs[] = {
    {"Text", -517, com::INVOKE_PROPERTYGET, retBstr},   {"Text", -517, com::INVOKE_PROPERTYPUT, inBstr},
    {"Sorted", 6, com::INVOKE_PROPERTYGET, retBool},    {"Sorted", 6, com::INVOKE_PROPERTYPUT, inBool},
    {"TabWidth", 16, com::INVOKE_PROPERTYGET, retI4},   {"TabWidth", 16, com::INVOKE_PROPERTYPUT, inI4},
    {"Font", -512, com::INVOKE_PROPERTYGET, retDisp},   {"Font", -512, com::INVOKE_PROPERTYPUTREF, inDisp},
};
constexpr com::InterfaceDesc testInterface{"ITestCtl", IID_ITestCtl, com::InterfaceKind::Dual, testFuncs};
constexpr com::InterfaceDesc testEvents{"_TestCtlEvents", DIID_TestCtlEvents, com::InterfaceKind::DispatchOnly, {}};
// The default flag alone marks the main interface; default together with source marks the outgoing
// one. GetGUID finds the event interface through that second row, which the interface set test
// checks.
constexpr com::ImplDesc testImpls[] = {
    {&testInterface, com::IMPLTYPEFLAG_FDEFAULT},
    {&testEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr com::CoClassDesc testClass{"TestCtl", CLSID_TestCtl, true, testImpls};
// The properties that persistence covers. Their order here is the order in which a save writes
// them: the property bag test expects Text, Sorted, TabWidth and, having no font, nothing for the
// fourth row.
constexpr com::PropertyMapEntry testProperties[] = {
    {"Text", -517}, {"Sorted", 6}, {"TabWidth", 16}, {"Font", -512}};

// Built on first use and shared by the tests in this program, so its object count may not start at
// zero; a test compares against a count it took itself. The class list is empty because controls
// are made directly through CreateControl, not through a class object.
com::ModuleState& testModule() {
    static com::ModuleState module{std::span<const com::ModuleClass>{}};
    return module;
}

// The smallest control that exercises the framework: four properties, a child list box and two
// routing tables. What the framework calls is written into applied and routed, so a test can check
// both that a call came and in which order.
class TestCtl final : public clsOrbelControl<TestCtl, ITestCtl> {
public:
    // The braces list the event interfaces that get a connection point. FindConnectionPoint
    // succeeds for this one and answers CONNECT_E_NOCONNECTION for another.
    TestCtl(com::ModuleState& module, com::IUnknown* outer)
        : clsOrbelControl(module, outer, {DIID_TestCtlEvents}) {}

    static const com::CoClassDesc& coclass_desc() { return testClass; }
    static const com::CLSID& class_id() { return CLSID_TestCtl; }
    static const com::IID& default_iid() { return IID_ITestCtl; }
    static const com::MemberTable& member_table();
    static std::span<const com::PropertyMapEntry> property_map() { return testProperties; }
    static std::span<const MessageRoute<TestCtl>> main_map();
    static std::span<const MessageRoute<TestCtl>> list_map();
    // The child list box, made while the control's window handles WM_CREATE. It is 0 until the
    // control has been embedded in a container.
    win::HWND list = 0;

    void onDraw(win::HDC, const win::RECT&) override {}
    // SetData calls this for every entry the dictionary names, also for one that never got a
    // value. The type is therefore tested before boolVal is read: an entry without a value is
    // recorded but leaves sorted as it was. A stored 0xFFFF reads as -1, which counts as true.
    void ApplyPropertySetValue(const std::string& name, const com::VARIANT& value) {
        applied.push_back(name);
        if (name == "Sorted" && value.vt == com::VT_BOOL) sorted = value.boolVal != 0;
    }

    // The stream tests rely on these starting values: a control saved untouched must load
    // elsewhere as "first" and 8.
    std::u16string text = u"first";
    bool sorted = false;
    std::int32_t tabWidth = 8;
    std::vector<std::string> applied;
    std::vector<std::string> routed;
};

// The cast from void* adjusts nothing, so the pointer must have been a TestCtl* when it lost its
// type. With several interface bases in the object, a pointer to one of them could give a wrong
// address here.
TestCtl& self(void* p) {
    return *static_cast<TestCtl*>(p);
}

// One handler for each getter and putter. A putter marks the control dirty after it stores the
// value, which is what IsDirty later reports; a getter leaves the flag alone.
constexpr com::Member testMembers[] = {
    {"Text", -517, com::INVOKE_PROPERTYGET, retBstr,
     [](void* s, const com::Call& c) {
         c.return_text(self(s).text);
         return com::S_OK;
     }},
    {"Text", -517, com::INVOKE_PROPERTYPUT, inBstr,
     [](void* s, const com::Call& c) {
         self(s).text = c.text(0);
         self(s).set_dirty(true);
         return com::S_OK;
     }},
    {"Sorted", 6, com::INVOKE_PROPERTYGET, retBool,
     [](void* s, const com::Call& c) {
         c.return_bool(self(s).sorted);
         return com::S_OK;
     }},
    {"Sorted", 6, com::INVOKE_PROPERTYPUT, inBool,
     [](void* s, const com::Call& c) {
         self(s).sorted = c.boolean(0);
         self(s).set_dirty(true);
         return com::S_OK;
     }},
    {"TabWidth", 16, com::INVOKE_PROPERTYGET, retI4,
     [](void* s, const com::Call& c) {
         c.return_i4(self(s).tabWidth);
         return com::S_OK;
     }},
    {"TabWidth", 16, com::INVOKE_PROPERTYPUT, inI4,
     [](void* s, const com::Call& c) {
         self(s).tabWidth = c.i4(0);
         self(s).set_dirty(true);
         return com::S_OK;
     }},
    {"Font", -512, com::INVOKE_PROPERTYGET, retDisp,
     [](void* s, const com::Call& c) {
         auto disp = Ptr<com::IDispatch>::query(self(s).CurrentFont(), com::IID_IDispatch);
         c.result->vt = com::VT_DISPATCH;
         // detach passes the reference to the caller's result. Without it the smart pointer would
         // release the font on return and leave the result pointing at an object it does not own.
         c.result->pdispVal = disp.detach();
         return com::S_OK;
     }},
    {"Font", -512, com::INVOKE_PROPERTYPUTREF, inDisp,
     [](void* s, const com::Call& c) {
         // The argument arrives as a dispatch pointer, while the control keeps its font as an
         // IFont, hence the query before it is handed over.
         self(s).SetFont(Ptr<com::IFont>::query(c.dispatch(0), com::IID_IFont));
         self(s).set_dirty(true);
         return com::S_OK;
     }},
};

// The table is built once, on the first call, and shared by all instances. It holds no control
// state; each handler gets its control as the first argument.
const com::MemberTable& TestCtl::member_table() {
    static const com::MemberTable table(testMembers, &testInterface);
    return table;
}

// Takes effect only once a test passes it to RouteContainedWindow with the list's handle. Until
// then the list box runs on its own processing alone.
std::span<const MessageRoute<TestCtl>> TestCtl::list_map() {
    static constexpr MessageRoute<TestCtl> map[] = {
        {win::WM_LBUTTONDOWN,
         [](TestCtl& c, const win::Message&, bool& handled) -> std::intptr_t {
             c.routed.push_back("list down");
             handled = false;  // the list still selects
             return 0;
         }},
    };
    return map;
}

std::span<const MessageRoute<TestCtl>> TestCtl::main_map() {
    // Entries are tried from the top and the first match takes the message unless it sets handled
    // to false. An entry that leaves handled alone has therefore dealt with the message, and its
    // return value is the result the sender sees.
    static constexpr MessageRoute<TestCtl> map[] = {
        {win::WM_CREATE,
         [](TestCtl& c, const win::Message&, bool&) -> std::intptr_t {
             // LBS_NOTIFY makes the list box send WM_COMMAND to its parent when the selection
             // changes; without that style the WM_COMMAND entry below would never see a selection.
             // The parent is the control's own window, so its handle has to be known by the time
             // WM_CREATE arrives.
             c.list = win::CreateWindowEx(0, win::LISTBOX_CLASS, win::WS_CHILD | win::WS_VISIBLE | win::LBS_NOTIFY, 0, 0,
                                          60, 40, c.window() ? c.window() : 0);
             return 0;
         }},
        {win::WM_COMMAND,
         [](TestCtl& c, const win::Message& m, bool&) -> std::intptr_t {
             // The high word of wParam is the notification code and the low word the child's
             // identifier. LBN_SELCHANGE is 1, so a wParam of 0x00010000 means a selection change
             // from child 0; other codes are swallowed without an event.
             if (((m.wParam >> 16) & 0xFFFF) == win::LBN_SELCHANGE) c.FireEvent(-600);  // Click
             return 0;
         }},
        {win::WM_SETFOCUS, &TestCtl::OnFocusMessage},
        {win::WM_KILLFOCUS, &TestCtl::OnFocusMessage},
        {win::WM_CHAR,
         [](TestCtl& c, const win::Message& m, bool&) -> std::intptr_t {
             c.routed.push_back("char " + std::to_string(m.wParam));
             // A result that default processing would not give, so the routing test can tell that
             // this handler's own return value reached the sender.
             return 7;
         }},
        {win::WM_CHAR,
         [](TestCtl& c, const win::Message&, bool&) -> std::intptr_t {
             // A second entry for the same message, there to be passed over. If routing went on
             // after the first match, "second" would turn up in routed and the routing test would
             // fail.
             c.routed.push_back("second");
             return 0;
         }},
        {win::WM_KEYUP,
         [](TestCtl& c, const win::Message&, bool& handled) -> std::intptr_t {
             c.routed.push_back("keyup");
             // Clearing handled lets the message go on to default processing, although this entry
             // has already recorded it.
             handled = false;
             return 0;
         }},
    };
    return map;
}

// Makes a control that stands alone. CreateControl hands back one reference, which adopt takes
// over without adding another.
Ptr<TestCtl> newControl() {
    com::IUnknown* unknown = nullptr;
    EXPECT_EQ(CreateControl<TestCtl>(testModule(), nullptr, &unknown), com::S_OK);
    // The object has many interface bases, each with its own IUnknown, so the cast goes back
    // through IOleObject, the face the identity pointer belongs to. This holds only without an
    // outer object: an aggregated control returns a separate inner unknown, and the same casts
    // would give a wrong address.
    return Ptr<TestCtl>::adopt(static_cast<TestCtl*>(static_cast<com::IOleObject*>(unknown)));
}

com::Variant get(TestCtl& c, com::DISPID id) {
    com::DISPPARAMS none{};
    com::Variant out;
    EXPECT_EQ(c.Invoke(id, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr), com::S_OK);
    return out;
}

using FrameworkControl = Controls;

// Fixes which interfaces the control offers and which it refuses, so that a face added or lost in
// the framework shows up here. It then checks the answers a control gives before it has a window
// or a site.
TEST_F(FrameworkControl, AnswersExactlyTheControlInterfaceSet) {
    auto control = newControl();
    const com::IID present[] = {IID_ITestCtl,
                                com::IID_IDispatch,
                                com::IID_IViewObjectEx,
                                com::IID_IViewObject2,
                                com::IID_IViewObject,
                                com::IID_IOleInPlaceObjectWindowless,
                                com::IID_IOleInPlaceObject,
                                com::IID_IOleWindow,
                                com::IID_IOleInPlaceActiveObject,
                                com::IID_IOleControl,
                                com::IID_IOleObject,
                                com::IID_IDataObject,
                                com::IID_IPersistPropertyBag,
                                com::IID_IPersistStorage,
                                com::IID_IPersistStreamInit,
                                com::IID_IProvideClassInfo,
                                com::IID_IProvideClassInfo2,
                                com::IID_IConnectionPointContainer};
    for (const com::IID& iid : present) {
        void* out = nullptr;
        EXPECT_EQ(control->QueryInterface(iid, &out), com::S_OK) << iid.to_string();
        // A successful query adds a reference, so each one is released again; otherwise the
        // control would outlive the test.
        if (out) static_cast<com::IUnknown*>(out)->Release();
    }
    // Property pages, quick activation and error information are not offered.
    const com::IID absent[] = {{0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}},
                               {0xCF51ED10, 0x62FE, 0x11CF, {0xBF, 0x86, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0x36}},
                               {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}}};
    for (const com::IID& iid : absent) {
        // Starts as a non-null value so that the check below proves the refusal wrote null rather
        // than left the variable alone.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(control->QueryInterface(iid, &out), com::E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }

    auto info = Ptr<com::IProvideClassInfo2>::query(control->identity(), com::IID_IProvideClassInfo2);
    com::GUID guid{};
    EXPECT_EQ(info->GetGUID(com::GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid), com::S_OK);
    EXPECT_EQ(guid, DIID_TestCtlEvents);
    // Filled with a real identifier first, so that the zero check after the failed call shows the
    // output was cleared and was not merely zero from the start.
    guid = CLSID_TestCtl;
    EXPECT_EQ(info->GetGUID(2, &guid), com::E_FAIL);
    EXPECT_TRUE(guid.is_null()) << "zeroed";
    EXPECT_EQ(info->GetGUID(com::GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr), com::E_POINTER);

    // The standard parts' own answers.
    com::OLE_HWND window = 1;
    // window was set to 1 beforehand, so the 0 below proves the failing call still wrote its
    // output.
    EXPECT_EQ(control->GetWindow(&window), com::E_UNEXPECTED) << "no window yet";
    EXPECT_EQ(window, 0u);
    com::DWORD status = 0;
    EXPECT_EQ(control->GetViewStatus(&status), com::S_OK);
    // The value combines the two view status bits, opaque (1) and solid background (2).
    EXPECT_EQ(status, 3u);
    EXPECT_EQ(control->TranslateAccelerator(0x100, 65, 0), com::E_NOTIMPL);
    EXPECT_EQ(control->OnAmbientPropertyChange(-709), com::S_OK);
    com::SIZEL extent{};
    EXPECT_EQ(control->GetExtent(com::DVASPECT_CONTENT, &extent), com::S_OK);
    // Extents are in hundredths of a millimetre, 2540 to the inch, so two inches give 5080.
    EXPECT_EQ(extent, (com::SIZEL{5080, 5080})) << "two inches square when built";
    // Only the content aspect has an extent. 4 is the icon aspect, which the control does not
    // draw.
    EXPECT_EQ(control->GetExtent(4, &extent), com::DV_E_DVASPECT);

    // The one event interface; anything else is no connection.
    auto points = Ptr<com::IConnectionPointContainer>::query(control->identity(), com::IID_IConnectionPointContainer);
    Ptr<com::IConnectionPoint> point;
    EXPECT_EQ(points->FindConnectionPoint(DIID_TestCtlEvents, point.put()), com::S_OK);
    Ptr<com::IConnectionPoint> none;
    EXPECT_EQ(points->FindConnectionPoint(IID_IPropertyNotifySink, none.put()), com::CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(none);
}

// Checks the counting rules of aggregation: the interfaces of an aggregated control count and
// identify through the outer object, while the inner unknown keeps a count and an identity of its
// own.
TEST_F(FrameworkControl, AggregatedControlDelegatesToItsOuterObject) {
    // The outer object: a plain sink that answers IDispatch, holding the inner unknown.
    auto outer = com::make_object<EventSink>();
    com::IUnknown* inner = nullptr;
    // Taken as a starting point because the module is shared with other tests; only the change by
    // one means anything.
    const long before = testModule().objects();
    ASSERT_EQ(CreateControl<TestCtl>(testModule(), outer->identity(), &inner), com::S_OK);
    EXPECT_EQ(testModule().objects(), before + 1) << "a live control holds the module";
    // Read after creation, so that whatever the creation itself did to the outer count is already
    // included and the next query accounts for exactly one more.
    const auto outerCount = outer->ref_count();

    Ptr<com::IOleObject> ole;
    ASSERT_EQ(inner->QueryInterface(com::IID_IOleObject, ole.put_void()), com::S_OK);
    EXPECT_EQ(outer->ref_count(), outerCount + 1) << "faces count on the outer object";
    Ptr<com::IUnknown> identity;
    ASSERT_EQ(ole->QueryInterface(com::IID_IUnknown, identity.put_void()), com::S_OK);
    EXPECT_EQ(identity.get(), outer->identity()) << "the outer object is the identity";
    Ptr<com::IUnknown> own;
    // IUnknown asked of the inner unknown is the exception to delegation: it must answer itself,
    // or the outer object could never reach and release what it holds.
    ASSERT_EQ(inner->QueryInterface(com::IID_IUnknown, own.put_void()), com::S_OK);
    EXPECT_EQ(own.get(), inner);
    // The extra references have to go before the last release. own counts on the inner object,
    // while ole and identity count on the outer one. With own gone the inner count is back at the
    // one reference from CreateControl, so Release returns 0 and the control is destroyed.
    own.reset();
    ole.reset();
    identity.reset();
    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(testModule().objects(), before);
}

TEST_F(FrameworkControl, PropertyBagLoadsWhatItHasAndClearsDirty) {
    auto control = newControl();
    // Values unlike the defaults, so that a property missing from the bag can be seen to be kept
    // rather than reset to false and 8.
    control->sorted = true;
    control->tabWidth = 12;
    control->set_dirty(true);
    auto bag = com::PropertyBag::make();
    com::Variant text(std::u16string_view(u"loaded"));
    bag->Write(u"Text", &text);  // Sorted and TabWidth missing
    auto persist = Ptr<com::IPersistPropertyBag>::query(control->identity(), com::IID_IPersistPropertyBag);
    ASSERT_EQ(persist->Load(bag.get(), nullptr), com::S_OK);
    EXPECT_EQ(control->text, u"loaded");
    EXPECT_TRUE(control->sorted) << "kept";
    EXPECT_EQ(control->tabWidth, 12) << "kept";
    // The flag was set by hand before the load, so a clean control here means that loading itself
    // clears it.
    EXPECT_FALSE(control->dirty());

    // The two ones ask Save to clear the dirty flag and to write all properties.
    auto saved = com::PropertyBag::make();
    ASSERT_EQ(persist->Save(saved.get(), 1, 1), com::S_OK);
    ASSERT_EQ(saved->size(), 3u) << "no font: the empty object is not written";
    EXPECT_EQ(saved->name(0), u"Text");
    EXPECT_EQ(saved->name(1), u"Sorted");
    EXPECT_EQ(saved->name(2), u"TabWidth");
}

// Pins the stream layout: a version word, the width and height of the extent, then the property
// values. It is checked byte by byte first and then by loading it back, so a change that breaks
// streams already saved cannot pass because save and load changed together.
TEST_F(FrameworkControl, StreamCarriesTheVersionAndTheContainersExtent) {
    auto control = newControl();
    const com::SIZEL size{3000, 1200};
    ASSERT_EQ(control->SetExtent(com::DVASPECT_CONTENT, &size), com::S_OK);
    auto stream = com::MemStream::make();
    auto persist = Ptr<com::IPersistStreamInit>::query(control->identity(), com::IID_IPersistStreamInit);
    control->set_dirty(true);
    ASSERT_EQ(persist->Save(stream.get(), 1), com::S_OK);
    // The save was asked to clear the flag, and the control was dirty just before, so S_FALSE
    // shows that it did.
    EXPECT_EQ(persist->IsDirty(), com::S_FALSE);
    const auto& bytes = stream->bytes();
    // Twelve bytes are three 32-bit words: version at 0, width at 4, height at 8. The check stops
    // the test before the reads below could run past a shorter stream.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(platform::sys::getLE32(bytes.data()), 0x0202u);
    EXPECT_EQ(platform::sys::getLE32(bytes.data() + 4), 3000u);
    EXPECT_EQ(platform::sys::getLE32(bytes.data() + 8), 1200u);

    // Loaded into another control: its extent and properties follow.
    auto other = newControl();
    // Changed from the default so that reading 8 afterwards proves the value came from the stream.
    other->tabWidth = 1;
    // Saving left the position at the end; without the seek the load would find nothing to read.
    stream->Seek(0, com::STREAM_SEEK_SET, nullptr);
    auto otherPersist = Ptr<com::IPersistStreamInit>::query(other->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(otherPersist->Load(stream.get()), com::S_OK);
    EXPECT_EQ(other->ControlExtent(), size);
    EXPECT_EQ(other->tabWidth, 8);

    // A version above 0x0202 has no extent: the values follow the version word at once.
    std::vector<std::uint8_t> newer(bytes.begin(), bytes.end());
    // Turns the saved stream into one without an extent. The new version goes over the height at
    // offset 8 and the first 8 bytes are then dropped, so what remains is 0x0203 followed directly
    // by the property values.
    platform::sys::putLE32(newer.data() + 8, 0x0203);
    newer.erase(newer.begin(), newer.begin() + 8);
    auto third = newControl();
    const com::SIZEL kept{111, 222};
    // An extent found nowhere in the stream. It must survive the load; a reader that still took
    // two words for the extent would overwrite it and read the values from the wrong place.
    third->SetExtent(com::DVASPECT_CONTENT, &kept);
    auto newerStream = com::MemStream::make(std::make_shared<std::vector<std::uint8_t>>(newer));
    auto thirdPersist = Ptr<com::IPersistStreamInit>::query(third->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(thirdPersist->Load(newerStream.get()), com::S_OK);
    EXPECT_EQ(third->ControlExtent(), kept);
    EXPECT_EQ(third->text, u"first");
    EXPECT_EQ(third->tabWidth, 8);
}

// Fonts are objects, so the stream has to carry enough to build an equal one. The loaded control
// must hold a font of its own that compares equal, not a pointer to the saved one.
TEST_F(FrameworkControl, FontTravelsThroughTheStreamAsItsDescription) {
    auto control = newControl();
    com::FONTDESC desc;
    desc.lpstrName = u"Helv";
    // Font sizes are currency values scaled by 10000, so 120000 is 12 points.
    desc.cySize.int64 = 120000;
    Ptr<com::IFont> font;
    ASSERT_EQ(com::OleCreateFontIndirect(&desc, com::IID_IFont, font.put_void()), com::S_OK);
    control->SetFont(font);
    auto stream = com::MemStream::make();
    auto persist = Ptr<com::IPersistStreamInit>::query(control->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(persist->Save(stream.get(), 1), com::S_OK);
    auto other = newControl();
    stream->Seek(0, com::STREAM_SEEK_SET, nullptr);
    auto otherPersist = Ptr<com::IPersistStreamInit>::query(other->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(otherPersist->Load(stream.get()), com::S_OK);
    ASSERT_NE(other->CurrentFont(), nullptr);
    EXPECT_NE(other->CurrentFont(), font.get());
    EXPECT_EQ(other->CurrentFont()->IsEqual(font.get()), com::S_OK);
}

// Saving twice into one storage must replace the stream rather than add to it or fail because it
// is already there. The two texts differ, so loading shows which save won.
TEST_F(FrameworkControl, StorageSavesInContentsAndASecondSaveReplacesIt) {
    auto control = newControl();
    auto storage = com::MemStorage::make();
    auto persist = Ptr<com::IPersistStorage>::query(control->identity(), com::IID_IPersistStorage);
    ASSERT_EQ(persist->Save(storage.get(), 0), com::S_OK);
    control->text = u"second";
    ASSERT_EQ(persist->Save(storage.get(), 0), com::S_OK);
    auto other = newControl();
    auto otherPersist = Ptr<com::IPersistStorage>::query(other->identity(), com::IID_IPersistStorage);
    ASSERT_EQ(otherPersist->Load(storage.get()), com::S_OK);
    EXPECT_EQ(other->text, u"second");
    auto empty = com::MemStorage::make();
    // A storage without the expected stream fails with the storage's own error code, unlike
    // SetData, which answers E_FAIL in the same situation.
    EXPECT_EQ(otherPersist->Load(empty.get()), com::STG_E_FILENOTFOUND);
}

// A set naming Sorted (identifier 2) and TabWidth (3), with the values where the case says.
Bytes SortedSet(bool valueFirst) {
    // Builds the same property set in two orders. The value is a type word, a 16-bit true (0xFFFF)
    // and two bytes that fill it up to a multiple of four. TabWidth gets a name but no value, so
    // both orders also contain an entry that stays empty.
    Bytes value;
    value.u32(com::VT_BOOL).u16(0xFFFF).u16(0);
    Bytes dictionary = Dictionary({{2, "Sorted"}, {3, "TabWidth"}});
    if (valueFirst) return PropertySetBytes({{2, value}, {0, dictionary}});
    return PropertySetBytes({{0, dictionary}, {2, value}});
}

// The set is read in the order it is stored, and a value finds its entry only if the dictionary
// has already named it. With the value first there is no entry for identifier 2 yet, so it is
// dropped and sorted stays false.
TEST_F(FrameworkControl, SetDataAppliesValuesNamedBeforeThem) {
    struct Case {
        const char* name;
        bool valueFirst;
        bool sorted;
    } cases[] = {{"dictionary first", false, true}, {"value first", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = newControl();
        auto stream = StreamOf(SortedSet(c.valueFirst));
        com::STGMEDIUM medium{com::TYMED_ISTREAM, static_cast<com::IStream*>(stream.get()), nullptr};
        // Compared after the call, which is told to release the medium. An equal count shows that
        // the caller still owns its reference and that the control kept none.
        const auto count = stream->ref_count();
        EXPECT_EQ(control->SetData(nullptr, &medium, 1), com::S_OK);
        EXPECT_EQ(control->sorted, c.sorted);
        // Both names arrive in either order, TabWidth included, although it has no value; the
        // count of calls follows the dictionary, not the values.
        EXPECT_EQ(control->applied, (std::vector<std::string>{"Sorted", "TabWidth"})) << "every named entry";
        EXPECT_EQ(stream->ref_count(), count) << "the medium is never released";
    }

    // Through a storage's "Contents"; other media and a storage without it fail.
    auto control = newControl();
    auto storage = com::MemStorage::make();
    Ptr<com::IStream> contents;
    ASSERT_EQ(storage->CreateStream(u"Contents", com::STGM_CREATE | com::STGM_READWRITE, 0, 0, contents.put()),
              com::S_OK);
    const Bytes set = SortedSet(false);
    // The property set goes into the stream name that the control's own storage save uses, but
    // holds a property set rather than the saved control. SetData opens the stream by that name.
    contents->Write(set.b.data(), static_cast<com::ULONG>(set.size()), nullptr);
    com::STGMEDIUM viaStorage{com::TYMED_ISTORAGE, static_cast<com::IStorage*>(storage.get()), nullptr};
    EXPECT_EQ(control->SetData(nullptr, &viaStorage, 0), com::S_OK);
    EXPECT_TRUE(control->sorted);
    auto bare = com::MemStorage::make();
    com::STGMEDIUM noContents{com::TYMED_ISTORAGE, static_cast<com::IStorage*>(bare.get()), nullptr};
    EXPECT_EQ(control->SetData(nullptr, &noContents, 0), com::E_FAIL);
    com::STGMEDIUM file{com::TYMED_FILE, nullptr, nullptr};
    EXPECT_EQ(control->SetData(nullptr, &file, 0), com::E_FAIL);

    // A damaged set still answers S_OK.
    Bytes broken = SortedSet(false);
    // Forty bytes end inside the section's format identifier, before the section offset at byte
    // 44, so no section can be found at all. The result is still S_OK: SetData does not pass on
    // the reader's failure.
    broken.b.resize(40);
    auto brokenStream = StreamOf(broken);
    com::STGMEDIUM damaged{com::TYMED_ISTREAM, static_cast<com::IStream*>(brokenStream.get()), nullptr};
    EXPECT_EQ(control->SetData(nullptr, &damaged, 0), com::S_OK);
}

// Two sinks on the same connection point must each get the event once with the same arguments, and
// freezing events does not hold it back.
TEST_F(FrameworkControl, EventsReachEverySinkAlsoWhileFrozen) {
    auto control = newControl();
    auto first = com::make_object<EventSink>();
    auto second = com::make_object<EventSink>();
    auto points = Ptr<com::IConnectionPointContainer>::query(control->identity(), com::IID_IConnectionPointContainer);
    Ptr<com::IConnectionPoint> point;
    ASSERT_EQ(points->FindConnectionPoint(DIID_TestCtlEvents, point.put()), com::S_OK);
    com::DWORD a = 0, b = 0;
    ASSERT_EQ(point->Advise(first->identity(), &a), com::S_OK);
    ASSERT_EQ(point->Advise(second->identity(), &b), com::S_OK);
    control->FreezeEvents(true);
    std::int16_t key = 65, shift = 1;
    com::EventArgs args;
    // The arguments are given in the order of the event's signature but stored in reverse, as
    // dispatch calls require. The key is given first and so ends up at index 1, the shift state at
    // index 0.
    args.i2(&key).i2(&shift);
    control->FireEvent(-602, args);
    control->FreezeEvents(false);
    for (auto* sink : {first.get(), second.get()}) {
        ASSERT_EQ(sink->events.size(), 1u);
        EXPECT_EQ(sink->events[0].id, -602);
        ASSERT_EQ(sink->events[0].args.size(), 2u);
        EXPECT_EQ(sink->events[0].args[1].vt, com::VT_BYREF | com::VT_I2) << "by reference, first argument last";
    }
    // Both connections are ended so that the control no longer refers to the sinks when the test
    // lets go of them.
    point->Unadvise(a);
    point->Unadvise(b);
}

// The primary verb depends on the container's UserMode ambient: false asks the site for its
// property frame, true activates in place. A site without the ambient counts as user mode, which
// the third case checks.
TEST_F(FrameworkControl, PrimaryVerbInDesignModeAsksForThePropertyFrame) {
    struct Case {
        const char* name;
        bool hasUserMode;
        bool userMode;
        int frames;
    } cases[] = {{"design mode", true, false, 1}, {"user mode", true, true, 0}, {"no ambient", false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = newControl();
        auto site = com::make_object<FakeSite>();
        site->hasUserMode = c.hasUserMode;
        site->userMode = c.userMode;
        control->SetClientSite(site.get());
        const HRESULT hr = control->DoVerb(com::OLEIVERB_PRIMARY, nullptr, 0, nullptr);
        // The site counts the requests for a property frame, so 1 means the design mode path ran
        // and 0 that the verb went to activation.
        EXPECT_EQ(site->propertyFrames, c.frames);
        // Without an in-place site the activation fails: the control tried to activate.
        if (c.frames == 0) EXPECT_TRUE(FAILED(hr));
        else EXPECT_EQ(hr, com::S_OK);
        // Drops the control's hold on the site before either goes away at the end of the pass.
        control->SetClientSite(nullptr);
    }

    // In a container (user mode) the primary verb activates in place; the other verbs.
    auto control = newControl();
    // A real container this time, because in-place activation needs a site that the fake one does
    // not provide.
    win::ControlContainer container(80, 40);
    ASSERT_EQ(container.embed(control->identity()), com::S_OK);
    ASSERT_TRUE(win::IsWindow(control->window()));
    EXPECT_EQ(control->DoVerb(com::OLEIVERB_OPEN, nullptr, 0, nullptr), com::S_OK);
    EXPECT_EQ(control->DoVerb(OLEIVERB_DISCARDUNDOSTATE, nullptr, 0, nullptr), com::S_OK);
    EXPECT_EQ(control->DoVerb(OLEIVERB_PROPERTIES, nullptr, 0, nullptr), com::E_NOTIMPL)
        << "the container's site has no property frame";
    EXPECT_EQ(control->DoVerb(5, nullptr, 0, nullptr), com::E_NOTIMPL);
    // Hiding has to come before the last primary verb: only a control that was hidden can show
    // that the primary verb makes it visible again.
    EXPECT_EQ(control->DoVerb(com::OLEIVERB_HIDE, nullptr, 0, nullptr), com::S_OK);
    EXPECT_FALSE(win::IsWindowVisible(control->window()));
    EXPECT_EQ(control->DoVerb(com::OLEIVERB_PRIMARY, nullptr, 0, nullptr), com::S_OK);
    EXPECT_TRUE(win::IsWindowVisible(control->window()));
}

TEST_F(FrameworkControl, RoutingTableTakesTheFirstEntryAndPassesOnWhatItClears) {
    auto control = newControl();
    win::ControlContainer container(80, 40);
    ASSERT_EQ(container.embed(control->identity()), com::S_OK);
    const win::HWND w = control->window();
    // 7 comes from the first WM_CHAR entry; the second would have returned 0.
    EXPECT_EQ(win::SendMessage(w, win::WM_CHAR, 65, 0), 7);
    win::SendMessage(w, win::WM_KEYUP, 65, 0);
    // WM_KEYUP is recorded although it was passed on, and "second" is missing, so both rules of
    // the table show in one list.
    EXPECT_EQ(control->routed, (std::vector<std::string>{"char 65", "keyup"}));

    // The framework's focus handlers tell the site and leave the rest to the default.
    win::SetFocus(w);
    drain();
    // The WM_SETFOCUS entry of the table uses the framework's own handler. The container's site
    // learns of the focus only through that handler, so dropping the entry would leave this false.
    EXPECT_TRUE(container.site().controlHasFocus());
}

// Follows one click through both tables: the list's table sees the button first, the list box then
// selects, and its notification comes back to the control's main table, which fires the event.
TEST_F(FrameworkControl, ContainedWindowRoutesThroughItsTableAndNotifiesTheControl) {
    auto control = newControl();
    win::ControlContainer container(80, 60);
    ASSERT_EQ(container.embed(control->identity()), com::S_OK);
    ASSERT_TRUE(win::IsWindow(control->list));
    EXPECT_EQ(win::GetParent(control->list), control->window());
    // Must come after embedding, since the list exists only once the control's window has been
    // created.
    control->RouteContainedWindow(control->list, TestCtl::list_map());
    // The list needs an item, or the click would have nothing to select and no notification would
    // follow.
    win::SendMessage(control->list, win::LB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>("one"));
    auto sink = com::make_object<EventSink>();
    auto points = Ptr<com::IConnectionPointContainer>::query(control->identity(), com::IID_IConnectionPointContainer);
    Ptr<com::IConnectionPoint> point;
    points->FindConnectionPoint(DIID_TestCtlEvents, point.put());
    com::DWORD cookie = 0;
    point->Advise(sink->identity(), &cookie);
    // The position packs y in the high word and x in the low word, so 0x00020002 is the point (2,
    // 2), inside the first row.
    win::SendMessage(control->list, win::WM_LBUTTONDOWN, win::MK_LBUTTON, 0x00020002);
    win::SendMessage(control->list, win::WM_LBUTTONUP, 0, 0x00020002);
    EXPECT_EQ(control->routed, (std::vector<std::string>{"list down"}));
    // Index 0 is the only item. It can be selected only if the routed handler passed the button
    // press on, so this guards the line that clears handled.
    EXPECT_EQ(win::SendMessage(control->list, win::LB_GETCURSEL, 0, 0), 0) << "the list's own processing followed";
    ASSERT_EQ(sink->events.size(), 1u) << "the notification came back through the main table";
    EXPECT_EQ(sink->events[0].id, -600);
    point->Unadvise(cookie);
}

// The control copies the container's font the first time it needs one and keeps that copy. A later
// change to the ambient font must not alter it.
TEST_F(FrameworkControl, FontIsACloneOfTheAmbientTakenOnce) {
    auto control = newControl();
    EXPECT_EQ(control->CurrentFont(), nullptr) << "no site, no font";
    auto site = com::make_object<FakeSite>();
    com::FONTDESC desc;
    desc.lpstrName = u"Arial";
    desc.cySize.int64 = 100000;
    ASSERT_EQ(com::OleCreateFontIndirect(&desc, com::IID_IDispatch, site->font.put_void()), com::S_OK);
    control->SetClientSite(site.get());
    com::IFont* font = control->CurrentFont();
    ASSERT_NE(font, nullptr);
    auto ambient = Ptr<com::IFont>::query(site->font.get(), com::IID_IFont);
    EXPECT_NE(font, ambient.get()) << "a clone";
    EXPECT_EQ(font->IsEqual(ambient.get()), com::S_OK);
    // Changes the original after the copy was taken. The pointer stays the same and the two no
    // longer compare equal, which together rule out both a shared font and a fresh copy on each
    // call.
    ambient->put_Bold(1);
    EXPECT_EQ(control->CurrentFont(), font) << "kept, not followed";
    EXPECT_EQ(font->IsEqual(ambient.get()), com::S_FALSE);
    control->SetClientSite(nullptr);
}

// ---- the property-set reader ----

Bytes Lpstrs(const std::vector<std::string>& texts) {
    // Writes a vector of strings: the combined type word, the number of elements, then each string
    // behind its length. The length counts the closing zero, so "one" is stored with 4.
    Bytes v;
    v.u32(com::VT_VECTOR | com::VT_LPSTR).u32(static_cast<std::uint32_t>(texts.size()));
    for (const auto& t : texts) v.u32(static_cast<std::uint32_t>(t.size() + 1)).text(t);
    return v;
}

TEST(PropertySet, ReadsVectorsSkipsUnknownTypesAndWidensTexts) {
    Bytes date;
    // A type the reader does not take over, placed ahead of the other values. If skipping it upset
    // the position, the values after it would come out wrong.
    date.u32(7 /* VT_DATE */).zeros(8);
    Bytes i4;
    // 0xFFFFFFFE is -2 as a signed 32-bit number, so the check below also shows that the sign
    // survives.
    i4.u32(com::VT_I4).u32(0xFFFFFFFE);
    Bytes bstr;
    // The set stores the text in single bytes although its type is BSTR; the reader has to widen
    // it. The length 5 is four letters and the closing zero.
    bstr.u32(com::VT_BSTR).u32(5).text("Helv");
    Bytes r8;
    r8.u32(com::VT_R8);
    const double half = 0.5;
    std::uint64_t bits;
    // Copies the bit pattern of the double so that it can be written as two 32-bit words, low word
    // first. For 0.5 the pattern is 0x3FE0000000000000, giving 0 and then 0x3FE00000.
    std::memcpy(&bits, &half, 8);
    r8.u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
    const Bytes set = PropertySetBytes({{0, Dictionary({{2, "List"}, {3, "When"}, {4, "Count"}, {5, "Face"},
                                                        {6, "Half"}})},
                                        {2, Lpstrs({"one", "two", "three"})},
                                        {3, date},
                                        {4, i4},
                                        {5, bstr},
                                        {6, r8}});
    PropertySetData data;
    auto stream = StreamOf(set);
    EXPECT_EQ(data.Load(stream.get()), com::S_OK);
    // Six properties went in, but the dictionary with identifier 0 only supplies names and is no
    // entry of its own, which leaves five.
    ASSERT_EQ(data.Entries().size(), 5u);

    const PropertySetEntry* list = data.FindByName("List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_nCount, 3);
    EXPECT_EQ(list->m_vt, com::VT_LPSTR);
    com::VARIANT v = list->GetAt(0);
    ASSERT_EQ(v.vt, com::VT_LPSTR);
    EXPECT_STREQ(v.pszVal, "one");
    v = list->GetAt(2);
    EXPECT_STREQ(v.pszVal, "three");
    // An index equal to the count, or a negative one, gives an empty value instead of reading
    // outside the entry's block.
    EXPECT_EQ(list->GetAt(3).vt, com::VT_EMPTY);
    EXPECT_EQ(list->GetAt(-1).vt, com::VT_EMPTY);

    const PropertySetEntry* when = data.FindByName("When");
    ASSERT_NE(when, nullptr);
    // The entry still exists because the dictionary named it; only its type stays 0 and it holds
    // no element.
    EXPECT_EQ(when->m_vt, 0) << "a date is skipped";
    EXPECT_EQ(when->GetAt(0).vt, com::VT_EMPTY);

    com::Variant count;
    // The raw result is stored through the base type so that the wrapper holds it. That matters
    // for the BSTR below, which has to be freed, and not for the strings above, which sit in a
    // plain VARIANT.
    static_cast<com::VARIANT&>(count) = data.FindByName("Count")->GetAt(0);
    EXPECT_EQ(count.vt, com::VT_I4);
    EXPECT_EQ(count.lVal, -2) << "read after the skipped date";
    com::Variant face;
    static_cast<com::VARIANT&>(face) = data.FindByName("Face")->GetAt(0);
    ASSERT_EQ(face.vt, com::VT_BSTR);
    EXPECT_EQ(com::bstr_view(face.bstrVal), u"Helv");
    com::Variant h;
    static_cast<com::VARIANT&>(h) = data.FindByName("Half")->GetAt(0);
    EXPECT_EQ(h.vt, com::VT_R8);
    EXPECT_EQ(h.dblVal, 0.5);
}

// Damaged sets: each keeps what came before the damage, reads nothing past the stream and
// allocates nothing the stream cannot hold.
TEST(PropertySet, DamagedSetsKeepWhatIsSoundAndNeverReadPastTheStream) {
    const Bytes good = PropertySetBytes({{0, Dictionary({{2, "Sorted"}, {3, "List"}})}, {2, [] {
                                              Bytes v;
                                              v.u32(com::VT_BOOL).u16(0xFFFF).u16(0);
                                              return v;
                                          }()},
                                         {3, Lpstrs({"a", "b"})}});
    // The first section starts after a 28-byte header, a 16-byte format identifier and a 4-byte
    // offset. The cases below patch the section count at 24 and that offset at 44.
    const std::size_t section = 48;
    // A section opens with its size and its property count, 4 bytes each; the list of identifier
    // and offset pairs follows.
    const std::size_t list = section + 8;
    // Each pair is 8 bytes with the offset in its second half, counted from the start of the
    // section. The dictionary is the first pair, so its offset is at list + 4.
    const std::size_t dictionaryAt = section + platform::sys::getLE32(good.b.data() + list + 4);
    // The string vector is the third pair, 16 bytes into the list, so its offset is at list + 20.
    const std::size_t vectorAt = section + platform::sys::getLE32(good.b.data() + list + 16 + 4);
    // Each case overwrites one field of a sound set and states what must remain. For example, list
    // + 12 is the offset of the second pair, the Sorted value: spoiling it leaves both names and
    // the strings that come later, but Sorted without a value. An overlong first name, by
    // contrast, leaves no entry at all.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::size_t entries;
        bool sortedRead;
        bool listRead;
    } cases[] = {
        {"sound", [](Bytes&) {}, 2, true, true},
        {"huge section count", [](Bytes& b) { b.put32(24, 0x7FFFFFFF); }, 0, false, false},
        {"section past the end", [](Bytes& b) { b.put32(44, 0xFFFFFFF0); }, 0, false, false},
        {"huge property count", [&](Bytes& b) { b.put32(section + 4, 0x20000000); }, 0, false, false},
        {"value offset past the end", [&](Bytes& b) { b.put32(list + 12, 0x7FFFFFF0); }, 2, false, true},
        {"huge name count", [&](Bytes& b) { b.put32(dictionaryAt, 0xFFFFFFFF); }, 2, true, true},
        {"name longer than the stream", [&](Bytes& b) { b.put32(dictionaryAt + 8, 0xFFFFFFF0); }, 0, false, false},
        {"huge vector count", [&](Bytes& b) { b.put32(vectorAt + 4, 0x40000000); }, 2, true, false},
        {"text longer than the stream", [&](Bytes& b) { b.put32(vectorAt + 8, 0xFFFFFFFF); }, 2, true, false},
        {"cut inside the vector", [&](Bytes& b) { b.b.resize(vectorAt + 10); }, 2, true, false},
        {"cut inside the header", [](Bytes& b) { b.b.resize(26); }, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that damage from one does not carry over into the next.
        Bytes b = good;
        c.damage(b);
        PropertySetData data;
        auto stream = StreamOf(b);
        const HRESULT hr = data.Load(stream.get());
        // Any damage makes the load report failure, even where entries were kept. The result and
        // the contents are separate answers, and a caller may use the entries after a failure.
        EXPECT_EQ(SUCCEEDED(hr), std::string(c.name) == "sound");
        EXPECT_EQ(data.Entries().size(), c.entries);
        const PropertySetEntry* sorted = data.FindByName("Sorted");
        // The pointer is tested first because some cases leave no entry of that name. An entry
        // that is named but has no value has a count other than 1 and so also reads as false.
        EXPECT_EQ(sorted && sorted->m_nCount == 1, c.sortedRead);
        const PropertySetEntry* listEntry = data.FindByName("List");
        EXPECT_EQ(listEntry && listEntry->m_nCount == 2, c.listRead);
        // No block may be larger than the whole stream. This catches memory being reserved from a
        // stored count such as 0x40000000 before checking that the stream can hold that much.
        for (const auto& e : data.Entries()) EXPECT_LE(e->m_Data.size(), b.size());
    }
}

TEST(PropertySet, ReadsFromTheStreamsPositionAndFromAStorage) {
    Bytes prefixed;
    // Five bytes in front, an offset that is not a multiple of four. Offsets inside the set count
    // from where the set begins, so its section must be found at 5 + 48 = 53 and not at 48.
    prefixed.zeros(5);
    const Bytes set = SortedSet(false);
    prefixed.b.insert(prefixed.b.end(), set.b.begin(), set.b.end());
    auto stream = StreamOf(prefixed);
    stream->Seek(5, com::STREAM_SEEK_SET, nullptr);
    PropertySetData data;
    EXPECT_EQ(data.Load(stream.get()), com::S_OK);
    ASSERT_NE(data.FindByName("Sorted"), nullptr);
    EXPECT_EQ(data.FindByName("Sorted")->m_nCount, 1);
    EXPECT_EQ(data.FindById(3)->m_vt, 0) << "named, never given a value";
    PropertySetData none;
    EXPECT_EQ(none.Load(nullptr), com::E_FAIL);
}

// ---- the library ----

// Every key and value under a key, one line each, the module's path as <module>.
void Dump(const std::string& path, const std::string& shown, const std::string& modulePath,
          std::vector<std::string>& lines) {
    auto key = platform::registry::Key::open(platform::registry::HKEY_CLASSES_ROOT, path);
    // A missing key adds no line and is not an error here; the comparison of the whole list then
    // shows what is absent.
    if (!key) return;
    lines.push_back(shown);
    for (const auto& name : key->valueNames()) {
        // A value that cannot be read as a string shows as "?", so it still takes up a line in the
        // list.
        std::string v = key->getString(name).value_or("?");
        // The module's path differs from one build directory to another, so it is replaced before
        // comparing. The test for an empty path matters: an empty string is found at position 0 of
        // any value, and the marker would be put in front of every one.
        if (auto at = v.find(modulePath); !modulePath.empty() && at != std::string::npos)
            v.replace(at, modulePath.size(), "<module>");
        // A key's default value has an empty name and is shown as "@".
        lines.push_back(shown + " : " + (name.empty() ? "@" : name) + " = '" + v + "'");
    }
    // Subkeys follow their parent's own values, one whole branch at a time, which is the order the
    // expected list uses. Both the real path and the shown one grow by the same name.
    for (const auto& sub : key->subkeys()) Dump(path + "\\" + sub, shown + "\\" + sub, modulePath, lines);
}

// These tests load the built module and call it through its exported functions, as a COM client
// would, rather than through classes linked into the test.
class Library : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        std::string error;
        module_ = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(module_, nullptr) << error;
    }
    // Looks up an exported function by name and returns it as the given function type. The type is
    // not checked against the export, so it must match the function's real signature.
    template <class F>
    F entry(const char* name) {
        auto f = module_->function<F>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // Resolved to its canonical form, because the expected values are compared with the path as
    // the module registered it.
    std::string modulePath() const { return std::filesystem::weakly_canonical(FORMWIDGETS_MODULE_FILE).string(); }
    platform::sys::NativeLibrary* module_ = nullptr;
};

TEST_F(Library, RegistersExactlyTheKeysOfEachClassAndUnregistersThem) {
    ASSERT_EQ(entry<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    const std::string clsid = CLSID_ObCombo.to_string();
    std::vector<std::string> lines;
    Dump("ObCombo.ObCombo.1", "ObCombo.ObCombo.1", modulePath(), lines);
    Dump("ObCombo.ObCombo", "ObCombo.ObCombo", modulePath(), lines);
    Dump("CLSID\\" + clsid, clsid, modulePath(), lines);
    const std::string lib = LIBID_FormWidgets.to_string();
    // The complete list is compared, so a key too many fails just as a missing one does. The order
    // is that of the walk: each key, then its values, then its subkeys.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ObCombo.ObCombo.1",
                         "ObCombo.ObCombo.1 : @ = 'ObCombo Class'",
                         "ObCombo.ObCombo.1\\CLSID",
                         "ObCombo.ObCombo.1\\CLSID : @ = '" + clsid + "'",
                         "ObCombo.ObCombo",
                         "ObCombo.ObCombo : @ = 'ObCombo Class'",
                         "ObCombo.ObCombo\\CurVer",
                         "ObCombo.ObCombo\\CurVer : @ = 'ObCombo.ObCombo.1'",
                         clsid,
                         clsid + " : @ = 'ObCombo Class'",
                         clsid + "\\Control",
                         clsid + "\\InprocServer32",
                         clsid + "\\InprocServer32 : @ = '<module>'",
                         clsid + "\\InprocServer32 : ThreadingModel = 'Apartment'",
                         clsid + "\\Insertable",
                         clsid + "\\MiscStatus",
                         clsid + "\\MiscStatus : @ = '0'",
                         clsid + "\\MiscStatus\\1",
                         clsid + "\\MiscStatus\\1 : @ = '131473'",
                         clsid + "\\ProgID",
                         clsid + "\\ProgID : @ = 'ObCombo.ObCombo.1'",
                         clsid + "\\Programmable",
                         clsid + "\\ToolboxBitmap32",
                         clsid + "\\ToolboxBitmap32 : @ = '<module>, 209'",
                         clsid + "\\TypeLib",
                         clsid + "\\TypeLib : @ = '" + lib + "'",
                         clsid + "\\Version",
                         clsid + "\\Version : @ = '1.0'",
                         clsid + "\\VersionIndependentProgID",
                         clsid + "\\VersionIndependentProgID : @ = 'ObCombo.ObCombo'",
                     }));
    // The others alike, each with its own bitmap.
    const std::map<std::string, std::string> bitmaps{{"ObList", "214"}, {"ObGrid", "211"}, {"ObEdit", "210"},
                                                     {"ObSpin", "215"}};
    for (const ControlClassInfo& c : FormWidgetsClasses()) {
        auto key = platform::registry::Key::open(platform::registry::HKEY_CLASSES_ROOT,
                                                 "CLSID\\" + c.clsid->to_string() + "\\ToolboxBitmap32");
        ASSERT_TRUE(key) << c.name;
        // Classes in the map must name their own bitmap. A class outside it is still required to
        // have the key and its versioned program name.
        if (bitmaps.count(c.name)) {
            EXPECT_EQ(key->getString(), modulePath() + ", " + bitmaps.at(c.name));
        }
        auto progId = platform::registry::Key::open(platform::registry::HKEY_CLASSES_ROOT,
                                                    std::string(c.name) + "." + c.name + ".1");
        EXPECT_TRUE(progId) << c.name;
    }
    EXPECT_TRUE(platform::registry::Key::open(platform::registry::HKEY_CLASSES_ROOT, "TypeLib\\" + lib + "\\1.0"));

    ASSERT_EQ(entry<com::DllUnregisterServerFunction>("DllUnregisterServer")(), com::S_OK);
    for (const ControlClassInfo& c : FormWidgetsClasses()) {
        const std::string name = c.name;
        // The three roots under which a class registers itself; with these gone, their subkeys are
        // gone too.
        for (const std::string& gone : {name + "." + name + ".1", name + "." + name, "CLSID\\" + c.clsid->to_string()})
            EXPECT_FALSE(platform::registry::Key::open(platform::registry::HKEY_CLASSES_ROOT, gone)) << gone;
    }
    // Unregistering must remove only the module's own keys and leave the shared parent that other
    // servers use.
    EXPECT_TRUE(platform::registry::Key::open(platform::registry::HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_TRUE(platform::registry::Key::open(platform::registry::HKEY_CLASSES_ROOT, "TypeLib\\" + lib + "\\1.0"))
        << "the type library stays registered";
}

TEST_F(Library, ClassObjectsAreCachedAndTheModuleUnloadsWhenIdle) {
    auto get = entry<com::DllGetClassObjectFunction>("DllGetClassObject");
    for (const ControlClassInfo& c : FormWidgetsClasses()) {
        Ptr<IClassFactory> first, second;
        ASSERT_EQ(get(*c.clsid, IID_IClassFactory, first.put_void()), com::S_OK) << c.name;
        ASSERT_EQ(get(*c.clsid, IID_IClassFactory, second.put_void()), com::S_OK);
        // Two requests give the same pointer, so the class object is kept between calls and not
        // built each time.
        EXPECT_EQ(first.get(), second.get()) << "one class object per class";
    }
    // The class objects are still cached at this point, so S_OK shows that the cache does not keep
    // the module loaded.
    EXPECT_EQ(entry<com::DllCanUnloadNowFunction>("DllCanUnloadNow")(), com::S_OK);
    Ptr<IClassFactory> factory;
    get(CLSID_ObCombo, IID_IClassFactory, factory.put_void());
    factory->LockServer(1);
    EXPECT_EQ(entry<com::DllCanUnloadNowFunction>("DllCanUnloadNow")(), com::S_FALSE);
    factory->LockServer(0);
    // factory still holds its reference here. The module is idle all the same: the server lock
    // counts, a held class object does not.
    EXPECT_EQ(entry<com::DllCanUnloadNowFunction>("DllCanUnloadNow")(), com::S_OK);
}

TEST_F(Library, LoadingKeepsTheLinePatternAsAModuleResource) {
    // The module registered its table when it was loaded: resource 202 is the checkerboard.
    const win::HINSTANCE module = win::GetModuleHandle(FORMWIDGETS_MODULE);
    ASSERT_NE(module, 0u);
    const platform::gdi::Handle bitmap = platform::gdi::LoadBitmap(module, IDB_LINEPATTERN);
    ASSERT_NE(bitmap, 0);
    auto dc = platform::gdi::DeviceContext::memory();
    // The bitmap that was selected before is kept, because a bitmap cannot be deleted while a
    // device context has it selected. It is put back below, before the delete.
    const auto old = dc->SelectObject(bitmap);
    // Every other pixel set: each pixel differs from its right and lower neighbours.
    const bool cornerSet = dc->GetPixel(0, 0) == platform::gdi::RGB(0, 0, 0);
    // Either colour may be in the corner; only the alternation is fixed. Pixel (1, 0) has the odd
    // sum 1 and must differ from the corner, (1, 1) has the sum 2 and must match it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dc->GetPixel(x, y) == platform::gdi::RGB(0, 0, 0), ((x + y) % 2 == 0) == cornerSet) << x << "," << y;
    dc->SelectObject(old);
    platform::gdi::DeleteObject(bitmap);
}

TEST(FormWidgetsTypeLibrary, ListsItsEntriesInTheLibrarysOrder) {
    const auto order = FormWidgetsTypeOrder();
    // Returns -1 for a name that is not in the order. As last also starts at -1 and the comparison
    // is strict, an unknown name fails even as the first of its list.
    auto position = [&](std::string_view name) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] == name) return static_cast<int>(i);
        return -1;
    };
    // Each kind's list follows the one order, and every entry is in it.
    int last = -1;
    for (const auto& e : FormWidgetsLibrary.enums) {
        // Strictly greater, so a name listed twice fails as well as one out of order.
        EXPECT_GT(position(e.name), last) << e.name;
        last = position(e.name);
    }
    last = -1;
    for (const auto* i : FormWidgetsLibrary.interfaces) {
        EXPECT_GT(position(i->name), last) << i->name;
        last = position(i->name);
    }
    last = -1;
    for (const auto& c : FormWidgetsLibrary.coclasses) {
        EXPECT_GT(position(c.name), last) << c.name;
        last = position(c.name);
        // The position of the class in the array, found from its address, picks the row of
        // FormWidgetsClasses. The loop must therefore go by reference, since a copy would have an
        // unrelated address, and both tables must list the classes in the same order.
        EXPECT_EQ(com::default_interface(c, true)->iid, *FormWidgetsClasses()[&c - FormWidgetsLibrary.coclasses.data()].events);
    }
    // The loops above show that each listed entry has a place in the order; equal totals add that
    // the order has no names to spare.
    EXPECT_EQ(FormWidgetsLibrary.enums.size() + FormWidgetsLibrary.interfaces.size() +
                  FormWidgetsLibrary.coclasses.size(),
              order.size());
    EXPECT_STREQ(FormWidgetsLibrary.help, "Orbel Custom Controls 1.0");
}

}  // namespace ctlframe_test
