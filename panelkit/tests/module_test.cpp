/*
 * Drives the built control module as a client would: through its exported functions, ProgIDs,
 * late-bound calls, connection points and type library. The fixture loads the module and creates
 * objects; a RecordingSink advised on a connection point notes the events, which are provoked by
 * sending Qt mouse and key events to the widgets of the C++ object behind the dispatch pointer.
 * Tests that create by ProgID must call DllRegisterServer first. The unload checks depend on
 * object lifetime, so clients are held in inner blocks or in a pointer that can be reset.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "panelkit/FACES.h"
#include "panelkit/OBLABEL.h"
#include "panelkit/OBTOOLBAR.h"
#include "panelkit_testing.h"
#include "platform/com/connpt.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/com/typelibload.h"
#include "platform/win/loop.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/registry/registry.h"
#include "platform/vb/convert.h"

namespace com = platform::com;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

namespace {

class ModuleTest : public formstest::FormsTest {
protected:
    // Finds an exported function by name. EXPECT is used here and in create because a fatal gtest
    // assertion cannot stand in a function that returns a value; when loading fails the caller
    // gets a null pointer.
    template <class F>
    F entry(const char* name) {
        std::string error;
        auto* module = com::ModuleLoader::load(PANELKIT_MODULE, &error);
        EXPECT_NE(module, nullptr) << error;
        return module ? module->function<F>(name) : nullptr;
    }
    // Asks for IDispatch only, so whatever a test does through the result goes by member name, as
    // in a scripting client. Ownership of the new reference moves into the Late.
    Late create(const char* progid) {
        com::Ptr<com::IDispatch> object;
        EXPECT_EQ(com::Runtime::create_by_progid(progid, nullptr, com::IID_IDispatch, object.put_void()), com::S_OK)
            << progid;
        return Late(std::move(object));
    }
};

// Each event's id and its arguments first to last as numbers, read during the call (a
// by-reference cell is the source's variable), with their types.
class RecordingSink final : public com::ObjectBase<RecordingSink, com::InvokeOnlyDispatch> {
public:
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<RecordingSink, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    // One event as it arrived. Types are kept beside the values because a by-reference integer and
    // a plain one record the same number, yet only the first lets a sink answer.
    struct Heard {
        com::DISPID id;
        std::vector<double> values;
        std::vector<com::VARTYPE> types;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
    std::function<void(com::DISPID, com::DISPPARAMS&)> onEvent;  // after recording

    com::HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS* params, VARIANT*,
                        com::EXCEPINFO*, com::UINT*) override {
        Heard h{id, {}, {}};
        // DISPPARAMS holds arguments last to first, so walking down from cArgs restores the
        // declared order. The test and the decrement are one expression because the index is
        // unsigned; with no arguments the body is skipped.
        for (com::UINT i = params->cArgs; i-- > 0;) {
            const VARIANT& a = params->rgvarg[i];
            h.types.push_back(a.vt);
            switch (a.vt) {
            case com::VT_BYREF | com::VT_I2: h.values.push_back(*a.piVal); break;
            case com::VT_I2: h.values.push_back(a.iVal); break;
            case com::VT_R4: h.values.push_back(a.fltVal); break;
            // Other types, such as the entry passed as VT_DISPATCH, have no number to compare, so
            // -999 marks their place and the type list tells what they were.
            default: h.values.push_back(-999); break;
            }
        }
        // Recorded before onEvent runs, so a sink's own change to a by-reference argument never
        // shows in its own record, only in that of a sink called later.
        heard.push_back(std::move(h));
        if (onEvent) onEvent(id, *params);
        return com::S_OK;
    }
};

// Returns null, with a failure already reported, when the object has no container or the lookup
// fails; callers therefore assert on the point before using it.
com::Ptr<com::IConnectionPoint> pointOf(const Late& object, const com::IID& iid) {
    const auto container = com::Ptr<com::IConnectionPointContainer>::query(object.object(),
                                                                          com::IID_IConnectionPointContainer);
    com::Ptr<com::IConnectionPoint> point;
    if (container) EXPECT_EQ(container->FindConnectionPoint(iid, point.put()), com::S_OK);
    else ADD_FAILURE() << "no connection point container";
    return point;
}

}  // namespace

TEST_F(ModuleTest, LabelByProgIdFiresItsEventsToAdvisedSinks) {
    ASSERT_EQ(entry<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    const Late label = create("panelkit.ObLabel");
    const auto point = pointOf(label, panelkit::DIID___ObLabel);
    ASSERT_TRUE(point);
    {
        const auto container = com::Ptr<com::IConnectionPointContainer>::query(label.object(),
                                                                              com::IID_IConnectionPointContainer);
        com::Ptr<com::IConnectionPoint> none;
        // Only an event interface has a connection point; the identifier of the label's ordinary
        // interface must be refused.
        EXPECT_EQ(container->FindConnectionPoint(panelkit::IID__ObLabel, none.put()), com::CONNECT_E_NOCONNECTION);
    }
    auto first = com::Ptr<RecordingSink>::retain_raw(new RecordingSink);
    auto second = com::Ptr<RecordingSink>::retain_raw(new RecordingSink);
    com::DWORD firstCookie = 0, secondCookie = 0;
    // The order of the two Advise calls matters: the sinks are called in that order, and the test
    // relies on the first one's change reaching the second.
    ASSERT_EQ(point->Advise(first->identity(), &firstCookie), com::S_OK);
    ASSERT_EQ(point->Advise(second->identity(), &secondCookie), com::S_OK);

    // The character goes by reference: the C++ handler's change reaches the first sink,
    // and the first sink's the second.
    auto& l = *panelkit::implementationOf<panelkit::ObLabel>(label.object(), panelkit::CLSID_ObLabel);
    l.KeyPress = [](std::int16_t& ascii) { ascii = 'b'; };
    first->onEvent = [](com::DISPID id, com::DISPPARAMS& p) {
        // KeyPress has a single argument, so it is element 0. The type is checked first because
        // piVal is meaningful only for a by-reference value.
        if (id == panelkit::evKeyPress && p.rgvarg[0].vt == (com::VT_BYREF | com::VT_I2)) *p.rgvarg[0].piVal = 'c';
    };
    QWidget* pic = l.Picture1().widget();
    using panelkit::testing::key;
    using panelkit::testing::mouse;
    mouse(pic, QEvent::MouseButtonPress, 3, 4);
    mouse(pic, QEvent::MouseButtonRelease, 5, 6);
    key(pic, QEvent::KeyPress, Qt::Key_A, "a");
    key(pic, QEvent::KeyRelease, Qt::Key_A, "a");

    constexpr com::VARTYPE I2 = com::VT_I2, R4 = com::VT_R4, RefI2 = com::VT_BYREF | com::VT_I2;
    const std::vector<com::VARTYPE> mouseTypes{I2, I2, R4, R4}, keyTypes{RefI2, I2};
    using H = RecordingSink::Heard;
    // A press and release give MouseDown, MouseUp, then Click, in that order. KeyPress shows 'b'
    // and not the typed 'a', as the C++ handler has run before any sink.
    const std::vector<H> expected{
        {panelkit::evMouseDown, {1, 0, 3, 4}, mouseTypes}, {panelkit::evMouseUp, {1, 0, 5, 6}, mouseTypes},
        {panelkit::evClick, {}, {}},                        {panelkit::evKeyDown, {65, 0}, keyTypes},
        {panelkit::evKeyPress, {'b'}, {RefI2}},             {panelkit::evKeyUp, {65, 0}, keyTypes},
    };
    EXPECT_EQ(first->heard, expected);
    auto expectedSecond = expected;
    // Element 4 is KeyPress, the one record in which the sinks differ: the character goes from 'a'
    // to 'b' in the handler and to 'c' in the first sink.
    expectedSecond[4].values = {'c'};
    EXPECT_EQ(second->heard, expectedSecond);

    // Once unadvised a sink hears nothing; the other goes on hearing.
    EXPECT_EQ(point->Unadvise(secondCookie), com::S_OK);
    second->heard.clear();
    first->heard.clear();
    mouse(l.Label1().widget(), QEvent::MouseButtonPress, 2, 1);
    mouse(l.Label1().widget(), QEvent::MouseButtonRelease, 2, 1);
    EXPECT_TRUE(second->heard.empty());
    // Down, up and click again, this time from the caption's widget rather than the picture's:
    // both feed the same events.
    ASSERT_EQ(first->heard.size(), 3u);
    EXPECT_EQ(first->heard[2].id, panelkit::evClick) << "a click on the caption";
    EXPECT_EQ(point->Unadvise(firstCookie), com::S_OK);
}

TEST_F(ModuleTest, ToolbarByProgIdFiresBothFamiliesToAdvisedSinks) {
    ASSERT_EQ(entry<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    const Late bar = create("panelkit.ObToolbar");
    // Selects the newer event family, whose names start with Bar and which passes the entry as
    // first argument. The property is switched between the two clicks below, so one sink hears
    // both families.
    bar.put("DeprecatedMode", Variant(false));
    bar.call("AddPushButton", {Variant::from_utf8("Open"), Variant::from_utf8(""), Variant::from_utf8("Open")});
    auto& b = *panelkit::implementationOf<panelkit::ObToolbar>(bar.object(), panelkit::CLSID_ObToolbar);
    const auto open = b.buttons()->item(Variant(1));
    const auto point = pointOf(bar, panelkit::DIID___ObToolbar);
    ASSERT_TRUE(point);
    auto sink = com::Ptr<RecordingSink>::retain_raw(new RecordingSink);
    com::DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink->identity(), &cookie), com::S_OK);
    bool entryGiven = true;
    sink->onEvent = [&](com::DISPID id, com::DISPPARAMS& p) {
        // BarClick, BarMouseDown and BarMouseUp by number. Arguments lie in reverse, so the entry,
        // declared first, sits at cArgs - 1. Comparing implementation pointers proves that it is
        // the very button added above and not a copy.
        if (id == 1 || id == 8 || id == 9)
            entryGiven = entryGiven && p.rgvarg[p.cArgs - 1].vt == com::VT_DISPATCH &&
                         panelkit::implementationOf<panelkit::Button>(p.rgvarg[p.cArgs - 1].pdispVal,
                                                                      panelkit::CLSID_Button) == open.get();
    };
    QWidget* surface = b.picBar().widget();
    const auto click = [&] {
        // The position is built from the entry's own corner, so the event must report 3 and 4
        // wherever the layout has put the button.
        panelkit::testing::mouse(surface, QEvent::MouseButtonPress, open->Left + 3, open->Top + 4);
        panelkit::testing::mouse(surface, QEvent::MouseButtonRelease, open->Left + 3, open->Top + 4);
    };
    click();
    bar.put("DeprecatedMode", Variant(true));
    click();

    constexpr com::VARTYPE D = com::VT_DISPATCH, I2 = com::VT_I2, R4 = com::VT_R4;
    using H = RecordingSink::Heard;
    // Here the click comes before the mouse up, unlike in the label. The second click leaves one
    // record only: in the older family a click on an entry gives Click, without arguments and
    // without mouse events beside it.
    const std::vector<H> expected{
        {8, {-999, 1, 0, 3, 4}, {D, I2, I2, R4, R4}},  // BarMouseDown, relative to the entry
        {1, {-999}, {D}},                              // BarClick
        {9, {-999, 1, 0, 3, 4}, {D, I2, I2, R4, R4}},  // BarMouseUp
        {13, {}, {}},                                  // Click, in the older family
    };
    EXPECT_EQ(sink->heard, expected);
    EXPECT_TRUE(entryGiven) << "the newer family names the entry";
    EXPECT_EQ(point->Unadvise(cookie), com::S_OK);
}

TEST_F(ModuleTest, ManagerByProgIdListsBarsItIsGiven) {
    ASSERT_EQ(entry<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    const Late manager = create("panelkit.ObToolbarManager");
    {
        const Late bar = create("panelkit.ObToolbar");
        // retain_raw and detach make one extra reference for the variant to own. Without it the
        // variant would release the reference that the bar variable still holds.
        manager.call("Add", {Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(bar.object()).detach()),
                             Variant::from_utf8("Main")});
        EXPECT_EQ(vb::CLng(manager.get("Count")), 1);
        EXPECT_EQ(Late(bar.get("Manager")).object(), manager.object()) << "the bar knows its manager";
        // The key was given as "Main", so finding it as "MAIN" shows that keys are compared
        // without regard to case.
        const Late listed(manager.get("item", {Variant::from_utf8("MAIN")}));
        EXPECT_EQ(vb::CLng(listed.get("buttonCount")), 0);
        manager.call("RegisterGlobalButton", {Variant::from_utf8("Zoom")});
        // The repeated name is deliberate: registering a global button twice is expected to go
        // through like the first time.
        manager.call("RegisterGlobalButton", {Variant::from_utf8("Zoom")});
    }
    EXPECT_EQ(vb::CLng(manager.get("Count")), 1) << "the list holds the bar";
    // A number selects by one-based position, where a string would be taken as a key.
    manager.call("Remove", {Variant(std::int32_t{1})});
    EXPECT_EQ(vb::CLng(manager.get("Count")), 0);
}

TEST_F(ModuleTest, ProgressBarByProgIdHasASilentPoint) {
    ASSERT_EQ(entry<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    const Late progress = create("panelkit.ObProgressBar");
    const auto point = pointOf(progress, panelkit::DIID___ObProgressBar);
    // The event interface has no members, yet the point must exist and accept a sink, so that a
    // client which advises every control does not fail on this one.
    ASSERT_TRUE(point);
    com::IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), com::S_OK);
    EXPECT_EQ(iid, panelkit::DIID___ObProgressBar);
    auto sink = com::Ptr<RecordingSink>::retain_raw(new RecordingSink);
    com::DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink->identity(), &cookie), com::S_OK);
    progress.put("Value", Variant(std::int16_t{40}));
    EXPECT_TRUE(sink->heard.empty());
    EXPECT_EQ(point->Unadvise(cookie), com::S_OK);
}

TEST_F(ModuleTest, TypeLibraryNamesEachClassesEventInterfaceAsItsDefaultSource) {
    com::Ptr<com::ITypeLib> lib;
    // Reads the library out of the module file itself, so this test needs no registration.
    ASSERT_EQ(com::LoadTypeLib(PANELKIT_MODULE, lib.put()), com::S_OK);
    struct Case {
        com::CLSID clsid;
        com::IID events;
        const char* name;
        std::vector<std::string> members;
    };
    // The order of the names is part of the contract, because each member's identifier is its
    // position plus one. Click stands thirteenth for the toolbar, the 13 the toolbar test hears; a
    // name inserted earlier would shift every later number for existing clients.
    const Case cases[] = {
        {panelkit::CLSID_ObToolbar, panelkit::DIID___ObToolbar, "__ObToolbar",
         {"BarClick", "BarDropDown", "BarChange", "BarSpinUp", "BarSpinDown", "BarChanged", "BarSizeChanged",
          "BarMouseDown", "BarMouseUp", "MouseDown", "MouseMove", "MouseUp", "Click", "Change", "SpinUp",
          "SpinDown", "changed", "SizeChanged"}},
        {panelkit::CLSID_ObLabel, panelkit::DIID___ObLabel, "__ObLabel",
         {"Click", "DblClick", "KeyDown", "KeyPress", "KeyUp", "MouseDown", "MouseMove", "MouseUp"}},
        {panelkit::CLSID_ObProgressBar, panelkit::DIID___ObProgressBar, "__ObProgressBar", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        com::Ptr<com::ITypeInfo> coclass, events;
        ASSERT_EQ(lib->GetTypeInfoOfGuid(c.clsid, coclass.put()), com::S_OK);
        // The true asks for the default source interface, the one a client hooks up to when it
        // names no other, rather than the default interface for calls.
        const com::InterfaceDesc* source = com::default_interface(*coclass->coclass_desc(), true);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->iid, c.events);
        EXPECT_STREQ(source->name, c.name);
        EXPECT_EQ(source->kind, com::InterfaceKind::DispatchOnly);
        ASSERT_EQ(lib->GetTypeInfoOfGuid(c.events, events.put()), com::S_OK) << "listed by its identifier";
        com::TYPEKIND kind{};
        EXPECT_EQ(events->GetTypeKind(&kind), com::S_OK);
        EXPECT_EQ(kind, com::TKIND_DISPATCH);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < source->members.size(); ++i) {
            names.emplace_back(source->members[i].name);
            EXPECT_EQ(source->members[i].id, static_cast<com::DISPID>(i + 1)) << names.back();
        }
        EXPECT_EQ(names, c.members);
    }

    // The label's arguments: the key code and the character by reference.
    com::Ptr<com::ITypeInfo> events;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(panelkit::DIID___ObLabel, events.put()), com::S_OK);
    std::vector<std::string> params;
    for (const com::FuncDesc& f : events->interface_desc()->members) {
        std::string line = f.name;
        // Each parameter becomes name, "&" when by reference, and type number: 2 is VT_I2 and 4 is
        // VT_R4. The reference mark comes from the flags, since the type alone is the same for
        // KeyCode and Shift.
        for (const com::ParamDesc& p : f.params)
            line += std::string(" ") + p.name + (p.flags & com::PARAM_BYREF ? "&" : "") + ":" + std::to_string(p.vt);
        params.push_back(line);
    }
    EXPECT_EQ(params, (std::vector<std::string>{"Click", "DblClick", "KeyDown KeyCode&:2 Shift:2", "KeyPress KeyAscii&:2",
                                                "KeyUp KeyCode&:2 Shift:2", "MouseDown Button:2 Shift:2 X:4 Y:4",
                                                "MouseMove Button:2 Shift:2 X:4 Y:4",
                                                "MouseUp Button:2 Shift:2 X:4 Y:4"}));
}

TEST_F(ModuleTest, RegistersCreatesEachControlByProgIdAndUnregisters) {
    ASSERT_EQ(entry<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    // Fetched before the block below, where a local variable named entry hides the fixture's
    // function. The block also ends the life of its objects, which the second unload check needs.
    const auto canUnload = entry<com::DllCanUnloadNowFunction>("DllCanUnloadNow");
    {
        const Late bar = create("panelkit.ObToolbar");
        const Late entry(bar.call("AddPushButton", {Variant::from_utf8("Open"), Variant::from_utf8("Std.Open"),
                                                    Variant::from_utf8("Open")}));
        EXPECT_EQ(vb::CLng(bar.get("buttonCount")), 1);
        EXPECT_EQ(vb::CStr(entry.get("Caption")), "Open");
        EXPECT_EQ(canUnload(), com::S_FALSE) << "objects live";

        const Late label = create("panelkit.ObLabel");
        EXPECT_EQ(vb::CStr(label.get("Caption")), "Label1");
        label.put("Caption", Variant::from_utf8("Ready"));
        label.put("BorderStyle", Variant(std::int32_t{3}));
        EXPECT_EQ(vb::CStr(label.get("Caption")), "Ready");
        EXPECT_EQ(vb::CLng(label.get("BorderStyle")), 3);
        // The font object and the flat FontName property must agree on the name, whatever the
        // default font is.
        EXPECT_EQ(vb::CStr(Late(label.get("Font")).get("Name")), vb::CStr(label.get("FontName")));

        const Late progress = create("panelkit.ObProgressBar");
        progress.put("Value", Variant(std::int16_t{150}));
        try {
            progress.get("Value");
            ADD_FAILURE() << "Value has no get";
        } catch (const com::ComError& e) {
            // DISP_E_MEMBERNOTFOUND: Value can be written but not read, so the late-bound get must
            // fail with this code.
            EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x80020003u);
        }
    }
    EXPECT_EQ(canUnload(), com::S_OK) << "every object has gone";

    ASSERT_EQ(entry<com::DllUnregisterServerFunction>("DllUnregisterServer")(), com::S_OK);
    for (const char* progid :
         {"panelkit.ObToolbar", "panelkit.ObLabel", "panelkit.ObProgressBar", "panelkit.ObToolbarManager"}) {
        com::Ptr<com::IDispatch> object;
        EXPECT_NE(com::Runtime::create_by_progid(progid, nullptr, com::IID_IDispatch, object.put_void()), com::S_OK)
            << progid;
    }
    const std::string lib = panelkit::LIBID_panelkit.to_string();
    // Unregistering removes the ProgIDs but is expected to leave the type library's key in place.
    EXPECT_TRUE(platform::registry::Key::open(platform::registry::HKEY_CLASSES_ROOT, "TypeLib\\" + lib + "\\1.0"))
        << "the type library stays registered";
}

// A client that closes on a key or a click lets go of the label inside the event: the
// widgets finish with it before it goes.
TEST_F(ModuleTest, ASinkMayLetGoOfTheLabelInsideAnEvent) {
    ASSERT_EQ(entry<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    const auto canUnload = entry<com::DllCanUnloadNowFunction>("DllCanUnloadNow");
    // The two cases stop at different points: letting go in KeyDown must hold back the KeyPress of
    // the same key stroke, and letting go in Click must silence the key sent afterwards.
    for (const com::DISPID closing : {panelkit::evKeyDown, panelkit::evClick}) {
        SCOPED_TRACE(closing);
        // Held by pointer so that the handler can drop the client's reference in the middle of an
        // event.
        auto label = std::make_unique<Late>(create("panelkit.ObLabel"));
        auto point = pointOf(*label, panelkit::DIID___ObLabel);
        auto sink = com::Ptr<RecordingSink>::retain_raw(new RecordingSink);
        com::DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink->identity(), &cookie), com::S_OK);
        sink->onEvent = [&](com::DISPID id, com::DISPPARAMS&) {
            if (id != closing) return;
            // The connection point goes too, so that the client keeps no reference to the label
            // through it.
            point.reset();
            label.reset();
        };
        auto& l = *panelkit::implementationOf<panelkit::ObLabel>(label->object(), panelkit::CLSID_ObLabel);
        QWidget* pic = l.Picture1().widget();
        panelkit::testing::mouse(pic, QEvent::MouseButtonPress, 3, 4);
        panelkit::testing::mouse(pic, QEvent::MouseButtonRelease, 3, 4);
        // In the Click case the label has been let go by now, yet its widget must still take this
        // key without harm, because destruction waits for the message loop.
        panelkit::testing::key(pic, QEvent::KeyPress, Qt::Key_A, "a");
        ASSERT_FALSE(label);
        EXPECT_EQ(sink->heard.back().id, closing) << "nothing reaches the sinks once the client has let go";
        EXPECT_EQ(canUnload(), com::S_FALSE) << "the label has not gone yet";
        // Runs the work left waiting, the label's destruction included; until then the module
        // still counts a live object and refuses to unload.
        platform::win::MessageLoop::runReady();
        EXPECT_EQ(canUnload(), com::S_OK) << "the label has gone";
    }
}
