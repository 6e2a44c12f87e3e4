// Controls of the hosting layer on a form: extender, arrays with Index, mouse coordinates in
// the form's scale, the control's own members by name and its events.
#include <QMouseEvent>

#include "platform/window/widget.h"
#include "forms_testing.h"
#include "platform/com/automation.h"
#include "platform/com/connpt.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/window/control.h"

namespace formstest {
namespace {

namespace com = platform::com;
namespace win = platform::win;

// A control that paints nothing and counts its windows' messages.
class Blank final : public win::ControlObject<Blank> {
public:
    static com::InterfaceMap interface_map() {
        // No dispatch entry here: TheControlsMembersByNameAfterTheExtenders relies on that to see
        // how the host answers for a control that has no members by name.
        static constexpr com::InterfaceEntry map[] = {
            win::control_face<Blank, com::IID_IOleInPlaceObject>(),
            win::control_face<Blank, com::IID_IOleWindow>(),
            win::control_face<Blank, com::IID_IOleControl>(),
            win::control_face<Blank, IID_IOleObject>(),
        };
        return map;
    }
    void onDraw(win::HDC, const win::RECT&) override {}
};

com::Ptr<IUnknown> makeBlank() {
    // The returned pointer needs a reference of its own, since b gives up its hold when the
    // function returns.
    auto b = com::make_object<Blank>();
    return com::Ptr<IUnknown>::retain_raw(b->identity());
}

// A control with members, a class description and a default source interface: Bump(n)
// fires Stepped(n) with n by reference and keeps what the sinks left in it, then Said(text).
inline constexpr com::IID IID_ICounter{0x6E1D0001, 0x51A0, 0x4C3B, {1, 2, 3, 4, 5, 6, 7, 8}};
// Names the event interface in two places that must agree: kEvents, which describes it as the
// default source, and Counter::points, which offers the connection point. A host that reads the
// class description looks for a point under exactly this id.
inline constexpr com::IID DIID_CounterEvents{0x6E1D0002, 0x51A0, 0x4C3B, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr com::CLSID CLSID_Counter{0x6E1D0003, 0x51A0, 0x4C3B, {1, 2, 3, 4, 5, 6, 7, 8}};

constexpr com::ParamDesc kRetText[] = {{"value", com::VT_BSTR, com::PARAM_RETVAL}};
// Serves both the new value of Caption and the text carried by Said.
constexpr com::ParamDesc kText[] = {{"value", com::VT_BSTR}};
constexpr com::ParamDesc kAmount[] = {{"Amount", com::VT_I4}};
constexpr com::ParamDesc kByRefAmount[] = {{"Amount", com::VT_I4, com::PARAM_BYREF}};
// bump() fires by number alone, so the ids 1 and 2 here must match the ones it passes. The names
// "Stepped" and "Said" that reach an ObjectEvent handler have this table as their source.
constexpr com::FuncDesc kCounterEvents[] = {
    {"Stepped", 1, com::INVOKE_FUNC, kByRefAmount},
    {"Said", 2, com::INVOKE_FUNC, kText},
};
constexpr com::InterfaceDesc kEvents{"_CounterEvents", DIID_CounterEvents, com::InterfaceKind::DispatchOnly,
                                     kCounterEvents};
// The two flags together mark the interface as the class's default source: one the control calls
// out on rather than implements.
constexpr com::ImplDesc kCounterImpls[] = {{&kEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr com::CoClassDesc kCounterClass{"Counter", CLSID_Counter, true, kCounterImpls};

// Members by name come from member_table(), the description of the events from coclass_desc(), and
// the sinks live in points. The host needs all three: the first for get, put and call, the other
// two to connect and to turn event numbers into names.
class Counter final : public win::ControlObject<Counter, com::DispatchImpl<Counter>, com::ProvideClassInfoImpl<Counter>,
                                                com::IConnectionPointContainer> {
public:
    static com::InterfaceMap interface_map() {
        // IProvideClassInfo2 derives from IProvideClassInfo, so one face answers for both ids.
        static constexpr com::InterfaceEntry map[] = {
            win::control_face<Counter, com::IID_IOleInPlaceObject>(),
            win::control_face<Counter, com::IID_IOleWindow>(),
            win::control_face<Counter, com::IID_IOleControl>(),
            win::control_face<Counter, IID_IOleObject>(),
            com::own<Counter, com::IDispatch>(com::IID_IDispatch),
            com::own<Counter, com::IProvideClassInfo2>(com::IID_IProvideClassInfo),
            com::own<Counter, com::IProvideClassInfo2>(com::IID_IProvideClassInfo2),
            com::own<Counter, com::IConnectionPointContainer>(com::IID_IConnectionPointContainer),
        };
        return map;
    }
    static const com::CoClassDesc& coclass_desc() { return kCounterClass; }
    static const com::MemberTable& member_table() {
        // Caption stands twice under the id 1, told apart by get and put. The lambdas capture
        // nothing and reach the object through self, which has to be the Counter's own address: a
        // cast from void* adjusts nothing between base classes.
        static const com::Member members[] = {
            {"Caption", 1, com::INVOKE_PROPERTYGET, kRetText,
             [](void* self, const com::Call& c) {
                 c.return_text(static_cast<Counter*>(self)->caption);
                 return com::S_OK;
             }},
            {"Caption", 1, com::INVOKE_PROPERTYPUT, kText,
             [](void* self, const com::Call& c) {
                 // Copied into a string of the control's own, so the caption doesn't depend on the
                 // caller's argument after the call.
                 static_cast<Counter*>(self)->caption = std::u16string(c.text(0));
                 return com::S_OK;
             }},
            {"Bump", 2, com::INVOKE_FUNC, kAmount,
             [](void* self, const com::Call& c) {
                 static_cast<Counter*>(self)->bump(c.i4(0));
                 return com::S_OK;
             }},
            {"Fail", 3, com::INVOKE_FUNC, {},
             // Fails as the run time's "Invalid property value", whose number callers test.
             [](void*, const com::Call&) { return com::make_hresult(0x800A017Cu); }},
        };
        static const com::MemberTable table(members);
        return table;
    }
    com::HRESULT EnumConnectionPoints(com::IEnumConnectionPoints** out) override { return points.enumerate(out); }
    com::HRESULT FindConnectionPoint(com::REFIID iid, com::IConnectionPoint** out) override {
        return points.find(iid, out);
    }
    void onDraw(win::HDC, const win::RECT&) override {}

    // Runs the handlers before it returns, so a caller can read amount straight after. With a
    // handler that multiplies by ten, bump(3) leaves 30; with no sink connected, amount stays n.
    void bump(std::int32_t n) {
        amount = n;
        com::EventArgs stepped;
        // The address of the member goes out, not a copy, so what a sink writes lands in amount
        // itself.
        stepped.i4(&amount);
        points[0].fire(1, stepped);
        com::EventArgs said;
        said.value(com::Variant::from_utf8("bumped"));
        points[0].fire(2, said);
    }

    std::u16string caption = u"none";
    std::int32_t amount = 0;
    com::ConnectionPoints points{*this, {DIID_CounterEvents}};
};

com::Ptr<IUnknown> makeCounter() {
    auto c = com::make_object<Counter>();
    return com::Ptr<IUnknown>::retain_raw(c->identity());
}

// Goes through the IDispatch face because the cast down to Counter must start from a base it
// really has. h must host a Counter. The queried pointer is released at the end of the statement,
// so the reference returned owns nothing and lasts only as long as something else holds the
// control.
Counter& counterOf(const HostedControl& h) {
    return *static_cast<Counter*>(static_cast<com::IDispatch*>(
        com::Ptr<com::IDispatch>::query(h.object(), com::IID_IDispatch).get()));
}

using HostedTest = FormsTest;

TEST_F(HostedTest, PlacedWithExtenderAndMouseInTheFormsScale) {
    frmBare f(module, "frmMap");
    f.Load();
    auto& view = f.add<HostedControl>("tvxView", nullptr, makeBlank);
    view.setTypeName("View");
    ASSERT_NE(view.object(), nullptr);
    view.Move(1500, 750, 3000, 1500);  // twips
    const win::HWND cw = static_cast<win::HWND>(view.controlWindow());
    ASSERT_TRUE(win::IsWindow(cw));
    QWidget* control = win::Window::fromHandle(cw);
    EXPECT_EQ(view.widget()->parentWidget(), f.clientWidget());
    // At 15 twips to the pixel, 1500, 750, 3000 and 1500 give 100, 50, 200 and 100.
    EXPECT_EQ(view.widget()->geometry(), QRect(100, 50, 200, 100));
    EXPECT_EQ(control->size(), QSize(200, 100));  // the control fills its site
    EXPECT_EQ(TypeName(view), "View");

    std::vector<std::pair<double, double>> downs;
    view.MouseDown = [&](std::int16_t button, std::int16_t, double x, double y) {
        EXPECT_EQ(button, 1);
        downs.emplace_back(x, y);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 4), QPointF(10, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    f.setScaleMode(vbPixels);
    QCoreApplication::sendEvent(control, &press);
    // The handler gets the point in the form's coordinates: the control's origin plus the place
    // inside it. In twips that is 1500 + 10 * 15 = 1650 and 750 + 4 * 15 = 810; after the change
    // to pixels the same event gives 100 + 10 = 110 and 50 + 4 = 54.
    EXPECT_EQ(downs, (std::vector<std::pair<double, double>>{{1650, 810}, {110, 54}}));
    // Qt gives the second press of a double click as the double click alone: a press too.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 4), QPointF(10, 4), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(10, 4), QPointF(10, 4), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
    QCoreApplication::sendEvent(control, &dbl);
    EXPECT_EQ(downs.size(), 3u);
    view.setVisible(false);
    EXPECT_FALSE(view.widget()->isVisible());
}

TEST_F(HostedTest, ArraysMakeANewControlPerElement) {
    frmBare f(module, "frmMap");
    f.Load();
    auto& views = f.addArray<HostedControl>("dsView");
    views(0).create(makeBlank);
    std::vector<std::int16_t> indexes;
    // One handler serves the whole array, with the element's Index put before the event's own
    // arguments.
    views.handle(&HostedControl::MouseUp, [&](std::int16_t index, std::int16_t, std::int16_t, double, double) {
        indexes.push_back(index);
    });
    // No factory is passed here: the new element gets an object of its own from the one given to
    // element 0, and starts hidden.
    HostedControl& v1 = views.Load(1);
    ASSERT_NE(v1.object(), nullptr);
    EXPECT_NE(v1.object(), views(0).object());
    EXPECT_FALSE(v1.Visible());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win::Window::fromHandle(static_cast<win::HWND>(v1.controlWindow())), &release);
    EXPECT_EQ(indexes, (std::vector<std::int16_t>{1}));
    views.Unload(1);
}

TEST_F(HostedTest, TheControlsMembersByNameAfterTheExtenders) {
    frmBare f(module, "frmMap");
    f.Load();
    auto& c = f.add<HostedControl>("ctlCounter", nullptr, makeCounter);
    c.put("Caption", Variant::from_utf8("Scale"));
    // Read back in another case than it was put: member names ignore case.
    EXPECT_EQ(platform::vb::CStr(c.get("caption")), "Scale");
    EXPECT_EQ(counterOf(c).caption, u"Scale");
    c.call("Bump", {Variant(std::int32_t{4})});
    EXPECT_EQ(counterOf(c).amount, 4);
    // The extender's members stay the form's own.
    c.put("Tag", Variant::from_utf8("k"));
    // Counter's table has neither Tag nor Width, so these two can only be answered by the
    // extender. 600 twips are exactly 40 pixels, so the width comes back unrounded.
    c.put("Width", Variant(600.0));
    EXPECT_EQ(c.Tag(), "k");
    EXPECT_EQ(c.Width(), 600);
    EXPECT_TRUE(c.hasMember("Bump"));
    EXPECT_FALSE(c.hasMember("Nothing"));
    EXPECT_EQ(errorOf([&] { c.get("Nothing"); }), 438);
    // The error number is the low word of the failure code: 0x017C is 380.
    EXPECT_EQ(errorOf([&] { c.call("Fail"); }), 380);

    auto& blank = f.add<HostedControl>("ctlBlank", nullptr, makeBlank);
    EXPECT_EQ(errorOf([&] { blank.get("Caption"); }), 438);  // no dispatch at all
}

TEST_F(HostedTest, EventsArriveByNameAndByReferenceArgumentsGoBack) {
    frmBare f(module, "frmMap");
    f.Load();
    auto& counters = f.addArray<HostedControl>("ctlCounter");
    counters(0).create(makeCounter);
    std::vector<std::string> heard;
    counters.handle(&HostedControl::ObjectEvent,
                    [&](std::int16_t index, const std::string& name, std::vector<Variant>& args) {
                        // A failed ASSERT leaves only this handler, not the test.
                        ASSERT_EQ(args.size(), 1u);
                        // Noted before the argument is changed, so the log shows 3 while amount
                        // ends as 30.
                        heard.push_back(std::to_string(index) + " " + name + " " + platform::vb::CStr(args[0]));
                        if (name == "Stepped") args[0] = Variant(platform::vb::CLng(args[0]) * 10);
                    });
    // Loaded after the handler was set, and still heard under its own index.
    HostedControl& c1 = counters.Load(1);
    counterOf(c1).bump(3);
    EXPECT_EQ(counterOf(c1).amount, 30);
    counterOf(counters(0)).bump(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"1 Stepped 3", "1 Said bumped", "0 Stepped 2", "0 Said bumped"}));
    // An unloaded element lets go of the control's events.
    Counter& held = counterOf(c1);
    // Taken before the unload, while c1 is still valid; without it the Counter could be gone when
    // held is read below.
    const auto keep = com::Ptr<IUnknown>::retain_raw(c1.object());
    EXPECT_EQ(held.points[0].sink_count(), 1u);
    counters.Unload(1);
    // Pending events run first, so any release left to the event loop is done before the count is
    // read.
    doEvents();
    EXPECT_EQ(held.points[0].sink_count(), 0u);
    // Firing with no sinks must be harmless, and the log stays at the two entries for each of the
    // two earlier bumps.
    held.bump(1);
    EXPECT_EQ(heard.size(), 4u);
}

// The extender's GotFocus comes when the control's own window takes the focus, once per
// arrival, for each element of an array under its Index.
TEST_F(HostedTest, GotFocusWhenTheControlsWindowTakesTheFocus) {
    frmBare f(module, "frmMap");
    f.Load();
    auto& views = f.addArray<HostedControl>("tvxView");
    views(0).create(makeBlank);
    HostedControl& v1 = views.Load(1);
    v1.setVisible(true);
    std::vector<std::int16_t> focused;
    // Set only now, so focus changes during the set-up aren't counted.
    views.handle(&HostedControl::GotFocus, [&](std::int16_t index) { focused.push_back(index); });
    const auto windowOf = [](const HostedControl& h) { return static_cast<win::HWND>(h.controlWindow()); };
    win::SetFocus(windowOf(v1));
    win::SetFocus(windowOf(v1));  // no change, no event
    win::SetFocus(windowOf(views(0)));
    win::SetFocus(win::GetParent(windowOf(views(0))));  // the site's own window is not the control's
    win::SetFocus(windowOf(v1));
    // The first focus gives 1, the repeat nothing, the move to element 0 gives 0, the site's
    // window nothing, and the return to element 1 counts as a new arrival.
    EXPECT_EQ(focused, (std::vector<std::int16_t>{1, 0, 1}));
    views.Unload(1);
    doEvents();
}

}  // namespace
}  // namespace formstest
