// The control hosted in real windows offscreen: mouse and key routing with and without a
// control site, the scroll bars, the off-screen buffer's rules, the printing flag, the
// stock properties' request-edit, the window styles and persistence.
#include <gtest/gtest.h>

#include "pagecomposer/tests/control_testing.h"
#include <algorithm>

#include "pagecomposer/RECTGR.h"
#include "platform/com/persist.h"
#include "platform/testing/golden.h"
#include "platform/window/widget.h"

using namespace pagecomposer;
using namespace pagecomposer_testing;

namespace {

constexpr com::DISPID kClick = 1, kDoubleClick = 2, kMouseDown = 3, kMouseUp = 5, kKeyDown = 6, kKeyPress = 7,
                      kKeyUp = 8;

using Ids = std::vector<com::DISPID>;
using Log = std::vector<std::string>;

// A property sink that refuses or grants edits and records what changed.
struct PropertySink final : com::ObjectBase<PropertySink, com::IPropertyNotifySink> {
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<PropertySink, com::IPropertyNotifySink>(com::IID_IPropertyNotifySink)};
        return map;
    }
    com::HRESULT OnChanged(com::DISPID id) override {
        changed.push_back(id);
        return com::S_OK;
    }
    // S_FALSE is a success code in COM, so a plain failure check would miss the refusal; the
    // setters hand the same value back to their caller.
    com::HRESULT OnRequestEdit(com::DISPID) override { return refuse ? com::S_FALSE : com::S_OK; }
    bool refuse = false;
    std::vector<com::DISPID> changed;
};

// A client site without a control site: nothing converts positions.
struct BareSite final : com::ObjectBase<BareSite, com::IOleClientSite> {
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<BareSite, com::IOleClientSite>(com::IID_IOleClientSite)};
        return map;
    }
    com::HRESULT GetAmbientProperty(com::DISPID, com::VARIANT*) override { return com::E_NOTIMPL; }
};

}  // namespace

// Each case sends its messages to the client point 10,20 and compares both logs whole, so an extra
// event fails as much as a missing one. The two logs differ on purpose: the right and middle
// buttons raise events but leave the tool log empty, while the left button reaches both.
TEST_F(HostedControl, MouseAndKeysReachTheEventsAndTheView) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> messages;
        bool withoutSite;
        Ids events;
        Log tool;
    };
    // Without a control site no position can be converted, so the down, up and click events go
    // missing. The double click event still comes, and the tool still hears "down 10,20" and "up".
    // A double click replaces the second press, so its case shows an "up" at the tool with no
    // "down" before it.
    const Case cases[] = {
        {"left click", {win::WM_LBUTTONDOWN, win::WM_LBUTTONUP}, false, {kMouseDown, kMouseUp, kClick},
         {"down 10,20", "up"}},
        {"left click without a site", {win::WM_LBUTTONDOWN, win::WM_LBUTTONUP, win::WM_LBUTTONDBLCLK}, true,
         {kDoubleClick}, {"down 10,20", "up"}},
        {"double click", {win::WM_LBUTTONDBLCLK, win::WM_LBUTTONUP}, false, {kDoubleClick, kMouseUp, kClick}, {"up"}},
        {"right click", {win::WM_RBUTTONDOWN, win::WM_RBUTTONUP}, false, {kMouseDown, kMouseUp, kClick}, {}},
        {"middle click", {win::WM_MBUTTONDOWN, win::WM_MBUTTONUP, win::WM_MBUTTONDBLCLK}, false,
         {kMouseDown, kMouseUp, kClick, kDoubleClick}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both logs grow across messages, and the tool's log is shared by the whole process, so
        // each case has to start from empty ones.
        sink.events.clear();
        ToolLog().clear();
        com::Ptr<com::IOleClientSite> site;
        auto bare = com::make_object<BareSite>();
        if (c.withoutSite) {
            // This holds a reference of our own to the container's site, so that it can be given
            // back after the control has been pointed at the bare one.
            site = com::Ptr<com::IOleClientSite>::retain_raw(control->clientSite());
            control->SetClientSite(bare.get());
        }
        for (std::uint32_t m : c.messages) Send(m, 0, At(10, 20));
        // The later cases expect converted positions, so the container's site has to be back
        // before the loop goes on.
        if (c.withoutSite) control->SetClientSite(site.get());
        EXPECT_EQ(sink.ids(), c.events);
        EXPECT_EQ(ToolLog(), c.tool);
    }
    // The buttons: 1 left, 2 right, 4 middle; a move carries those held down.
    sink.events.clear();
    Send(win::WM_RBUTTONDOWN, 0, At(1, 1));
    // The middle button was never sent down, so its share of the result comes from the flags of
    // this message.
    Send(win::WM_MOUSEMOVE, win::MK_RBUTTON | win::MK_MBUTTON, At(2, 2));
    ASSERT_EQ(sink.events.size(), 2u);
    // The sink stores arguments in declared order, so args[0] is the button: 2 for the right one
    // pressed, then 2 + 4 = 6 for right and middle held together.
    EXPECT_EQ(sink.events[0].args[0].iVal, 2);
    EXPECT_EQ(sink.events[1].args[0].iVal, 6);
    EXPECT_EQ(ToolLog().back(), "move");
}

// The first Escape, with no handler set, proves that the key normally reaches the tool as
// "cancel". Without that check the empty tool log further down would prove nothing.
TEST_F(HostedControl, AKeyDownSinkThatClearsTheKeyCodeKeepsEscapeFromTheTool) {
    Send(win::WM_KEYDOWN, 27);
    EXPECT_EQ(ToolLog(), Log{"cancel"});
    ToolLog().clear();
    sink.events.clear();
    sink.onEvent = [](com::DISPID id, com::DISPPARAMS* params) {
        // Arguments lie in rgvarg last first, so the key code, the first argument, is at cArgs -
        // 1. It comes by reference, and the control reads it again after the event: a zero there
        // means the key is used up.
        if (id == kKeyDown) *params->rgvarg[params->cArgs - 1].piVal = 0;
        if (id == kKeyPress) *params->rgvarg[0].piVal = 'z';
    };
    EXPECT_EQ(Send(win::WM_KEYDOWN, 27), 0);
    Send(win::WM_CHAR, 'a');
    // The release still raises its event, although the sink cleared the key code of the press.
    Send(win::WM_KEYUP, 27);
    EXPECT_TRUE(ToolLog().empty());
    EXPECT_EQ(sink.ids(), (Ids{kKeyDown, kKeyPress, kKeyUp}));
    // The sink records before it calls onEvent, so these are the values the control sent, 27 and
    // 'a', and not the 0 and 'z' written afterwards.
    EXPECT_EQ(sink.events[0].args[0].iVal, 27);
    EXPECT_EQ(sink.events[1].args[0].iVal, 'a');
}

TEST_F(HostedControl, BufferFollowsTheFocusAndSizeAndPrintingOnlyValidates) {
    win::SetFocus(Window());
    // UpdateWindow paints at once, but only when something is invalid, hence the pair before every
    // check that depends on a paint. The buffer is looked for after a paint made with the focus on
    // the control.
    win::InvalidateRect(Window(), nullptr, true);
    win::UpdateWindow(Window());
    EXPECT_TRUE(control->HasBuffer());
    // Focus to a window of our own thread keeps it; to one that is not ours drops it.
    Send(win::WM_KILLFOCUS, static_cast<std::uintptr_t>(container->window()));
    EXPECT_TRUE(control->HasBuffer());
    // The parameter names the window that gets the focus, here a made-up handle. The message is
    // sent by hand and moves no real focus, so the step below calls SetFocus(0) before it tests a
    // paint without focus.
    Send(win::WM_KILLFOCUS, 0x7FF00123u);
    EXPECT_FALSE(control->HasBuffer());
    // With the focus elsewhere the next paint goes straight to the screen.
    win::SetFocus(0);
    win::InvalidateRect(Window(), nullptr, true);
    win::UpdateWindow(Window());
    EXPECT_FALSE(control->HasBuffer());
    win::SetFocus(Window());
    win::InvalidateRect(Window(), nullptr, true);
    win::UpdateWindow(Window());
    EXPECT_TRUE(control->HasBuffer());
    // The size message drops the buffer by itself, and no paint follows before the check, so
    // nothing could have made a new one.
    Send(win::WM_SIZE, 0, At(400, 300));
    EXPECT_FALSE(control->HasBuffer());

    // A retired tool goes at the next paint; while printing no paint draws.
    view->InstallTool(3);
    // Replacing the tool does not delete the old one at once; it waits in the retired list. The
    // count therefore works as a probe for whether a paint really drew.
    ASSERT_EQ(plot->RetiredToolCount(), 1u);
    SetPrinting(true);
    win::InvalidateRect(Window(), nullptr, true);
    win::UpdateWindow(Window());
    win::RECT pending{};
    // An empty update region shows that the paint was answered by validating the window. If it
    // stayed invalid, Windows would go on asking for paints as long as the printing lasts.
    EXPECT_FALSE(win::GetUpdateRect(Window(), &pending, false));
    EXPECT_EQ(plot->RetiredToolCount(), 1u);
    // The flag belongs to no single control, so it has to be cleared here or it would still be set
    // for whatever runs next.
    SetPrinting(false);
    win::InvalidateRect(Window(), nullptr, true);
    win::UpdateWindow(Window());
    EXPECT_EQ(plot->RetiredToolCount(), 0u);
}

// The upper end of the range tells whether a bar is there: 10000 when shown, 0 when hidden. One
// direction is read before the change and the other after it, and no paint or new window is needed
// in between.
TEST_F(HostedControl, ScrollBarsHideAtOnceOnceTheViewExists) {
    int lo = -1, hi = -1;
    win::GetScrollRange(Window(), win::SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 10000);
    EXPECT_EQ(control->put_ScrollBars(0), com::S_OK);
    win::GetScrollRange(Window(), win::SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(CurrentControl(), control.get());
    // The busy tick is answered with 1; the view is opaque on a solid background.
    EXPECT_EQ(Send(0x42A), 1);
    com::DWORD status = 0;
    EXPECT_EQ(control->GetViewStatus(&status), com::S_OK);
    // The status is a sum of flags: 1 for opaque plus 2 for a solid background.
    EXPECT_EQ(status, 3u);
}

// Sets the properties before the control has a window and leaves the view unread. The fixture's
// view and plot stay null here, so tests of this class must not use them or Tool().
class ControlBeforeItsView : public HostedControl {
protected:
    void Configure() override {
        // SetUp looks at this after embedding, so changing it in Configure is early enough.
        readView = false;
        control->put_ScrollBars(0);
        control->put_BorderStyle(1);
        control->put_Appearance(0);
    }
};

// Two kinds of delay are checked. Border and appearance become window styles when the window is
// made, and the scroll bar setting is applied when the view is first asked for.
TEST_F(ControlBeforeItsView, ScrollBarsAndStylesTakeEffectLater) {
    int lo = -1, hi = -1;
    EXPECT_NE(win::GetWindowLong(Window(), win::GWL_STYLE) & win::WS_BORDER, 0);
    EXPECT_EQ(win::GetWindowLong(Window(), win::GWL_EXSTYLE) & win::WS_EX_CLIENTEDGE, 0);
    // Changed while the window exists: nothing visible until it is made again.
    control->put_Appearance(1);
    EXPECT_NE(win::GetWindowLong(Window(), win::GWL_STYLE) & win::WS_BORDER, 0);

    IPageshow* raw = nullptr;
    ASSERT_EQ(control->get_View(&raw), com::S_OK);
    // get_View returns a reference that the caller owns; adopt takes it over without adding
    // another, so it is released once.
    com::Ptr<IPageshow> later = com::Ptr<IPageshow>::adopt(raw);
    // lo and hi started at -1, so the 0 found here was written by the call and is not a leftover.
    win::GetScrollRange(Window(), win::SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 0);
    // -1 is the automation value for true. The view exists by now, so the change shows at once.
    control->put_ScrollBars(-1);
    win::GetScrollRange(Window(), win::SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 10000);
}

// First a sink refuses every edit, then it grants them. The values set in the second half are the
// ones that the three kinds of storage must give back.
TEST_F(HostedControl, StockPropertiesAskFirstAndPersistInOrder) {
    auto props = com::make_object<PropertySink>();
    com::Ptr<com::IConnectionPoint> notify;
    control->FindConnectionPoint(com::IID_IPropertyNotifySink, notify.put());
    ASSERT_TRUE(notify);
    com::DWORD c = 0;
    ASSERT_EQ(notify->Advise(props.get(), &c), com::S_OK);
    props->refuse = true;
    EXPECT_EQ(control->put_BackColor(0x123456), com::S_FALSE);
    EXPECT_EQ(control->put_Enabled(0), com::S_FALSE);
    OLE_COLOR colour = 0;
    control->get_BackColor(&colour);
    // The colour from before the attempt: a setter that stored first and asked afterwards would
    // show 0x123456 here.
    EXPECT_EQ(colour, 0x00DCFFFFu);
    EXPECT_TRUE(props->changed.empty());
    props->refuse = false;
    EXPECT_EQ(control->put_BackColor(0x123456), com::S_OK);
    EXPECT_EQ(control->put_Enabled(0), com::S_OK);
    EXPECT_EQ(control->put_BorderStyle(0), com::S_OK);
    EXPECT_EQ(control->put_Appearance(0), com::S_OK);
    EXPECT_EQ(control->put_ScrollBars(0), com::S_OK);
    // Five setters ran but four identifiers arrive, in call order: BackColor, Enabled,
    // BorderStyle, Appearance. ScrollBars is no stock property and tells the sink nothing.
    EXPECT_EQ(props->changed, (std::vector<com::DISPID>{-501, -514, -504, -520}));
    notify->Unadvise(c);

    // Property bag: the five names in their order, read back by a fresh control.
    auto bag = com::PropertyBag::make();
    ASSERT_EQ(control->Save(bag.get(), true, true), com::S_OK);
    // A shorter bag must stop the test, because the loop below reads five names by index.
    ASSERT_EQ(bag->size(), 5u);
    const char16_t* names[] = {u"ScrollBars", u"BackColor", u"Enabled", u"BorderStyle", u"Appearance"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(bag->name(i), names[i]);
    // The locals start at values other than the expected ones, so a getter that writes nothing
    // fails the check too.
    auto check = [](PageComposer& copy) {
        OLE_COLOR back = 0;
        VARIANT_BOOL enabled = -1, bars = -1;
        std::int32_t border = -1, appearance = -1;
        copy.get_BackColor(&back);
        copy.get_Enabled(&enabled);
        copy.get_ScrollBars(&bars);
        copy.get_BorderStyle(&border);
        copy.get_Appearance(&appearance);
        EXPECT_EQ(back, 0x123456u);
        EXPECT_EQ(enabled, 0);
        EXPECT_EQ(bars, 0);
        EXPECT_EQ(border, 0);
        EXPECT_EQ(appearance, 0);
    };
    auto fromBag = com::make_object<PageComposer>();
    ASSERT_EQ(fromBag->Load(bag.get(), nullptr), com::S_OK);
    check(*fromBag);

    auto stream = com::MemStream::make();
    ASSERT_EQ(control->Save(stream.get(), true), com::S_OK);
    // Saving leaves the position behind the last byte; without going back to the start, Load would
    // find nothing to read.
    stream->Seek(0, 0, nullptr);
    auto fromStream = com::make_object<PageComposer>();
    ASSERT_EQ(fromStream->Load(stream.get()), com::S_OK);
    check(*fromStream);

    auto storage = com::MemStorage::make();
    ASSERT_EQ(control->Save(storage.get(), false), com::S_OK);
    auto fromStorage = com::make_object<PageComposer>();
    ASSERT_EQ(fromStorage->Load(storage.get()), com::S_OK);
    check(*fromStorage);
}

namespace {

// An A3 landscape page with its margins and a row of boxes in every fill, with and without
// shadows, zoomed to fit the control.
class SamplePage : public HostedControl {
protected:
    // The base has to run first: plot, view and the window used below exist only after the control
    // has been embedded.
    void SetUp() override {
        HostedControl::SetUp();
        PlotTemplate& tpl = plot->GetTemplate();
        tpl.New("");
        clsPage& page = *tpl.GetPage();
        page.SetPaperExtent(420, 297);
        for (auto set : {&clsPage::SetLeftMargin, &clsPage::SetRightMargin, &clsPage::SetTopMargin,
                         &clsPage::SetBottomMargin})
            (page.*set)(15);
        // Ten columns, one for each fill, and three rows. The last column ends at 30 + 9 * 37 + 28
        // = 391 and the last row at 40 + 2 * 80 + 60 = 260, both inside the margins of 15 on a 420
        // x 297 page.
        for (int fill = 0; fill < 10; ++fill)
            for (int row = 0; row < 3; ++row) {
                auto* box = new clsRectGraphic(Rectangle(30 + fill * 37, 40 + row * 80, 28, 60), "Box");
                GraphicStyle& s = box->GetStyle();
                s.FillStyle = fill;
                s.ForeColour = 0x0000C0;
                // Row 0 has a background and no shadow, row 1 a shadow and no background, row 2
                // both, with a dashed outline. Line style 104 is a pen of 104 - 99 = 5 tenths of a
                // millimetre.
                s.BackColour = row == 1 ? kNoColour : 0xC0F0FF;
                s.LineStyle = row == 2 ? lsDash : 104;
                s.LineColour = 0x800000;
                s.ShadowColour = row == 0 ? kNoColour : 0x808080;
                tpl.AddGraphic(box, true);
            }
        win::RECT client{};
        win::GetClientRect(Window(), &client);
        // Pixels become millimetres at 96 dpi and then a share of the page. A full 400 x 300
        // client area would give 105.8 / 420 = 0.252 across and 79.4 / 297 = 0.267 up; the smaller
        // one, less 5 percent for a rim, makes a zoom of about 23.9.
        const double across = client.right * 25.4 / 96 / 420, up = client.bottom * 25.4 / 96 / 297;
        view->put_Zoom(100 * std::min(across, up) * 0.95);
        view->PanTo(210, 148.5);
        // The grab must not run while paints for the new zoom and position are still pending.
        win::waitForPaint(container->window());
    }
};

}  // namespace

TEST_F(SamplePage, ShowsThePageItsMarginsAndEveryStyle) {
    auto* window = win::Window::fromHandle(container->window());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window), "pagecomposer-page-400x300"));
}
