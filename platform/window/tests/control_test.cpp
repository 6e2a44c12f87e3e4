// Control hosting offscreen: a test control in a container, its window and views, the
// site's units and ambients, event freezing.
#include "platform/window/widget.h"
#include "platform/gdi/dc.h"
#include "platform/window/control.h"
#include "platform/window/tests/window_testing.h"

namespace controltest {

using namespace wintest;
namespace com = platform::com;
namespace gdi = platform::gdi;

// Green all over with a red box in the middle half; it changes the colours of the device
// context it is given, which Draw must hand back as they were.
class TestControl final : public ControlObject<TestControl> {
public:
    // The table is static because the returned map goes on being used after this function ends.
    // Its ten entries are the same interfaces that StandardFacesAnswerAsAControlDoes queries one
    // by one, so an entry dropped here fails there.
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {
            control_face<TestControl, com::IID_IViewObjectEx>(),
            control_face<TestControl, com::IID_IViewObject2>(),
            control_face<TestControl, com::IID_IViewObject>(),
            control_face<TestControl, com::IID_IOleInPlaceObjectWindowless>(),
            control_face<TestControl, com::IID_IOleInPlaceObject>(),
            control_face<TestControl, com::IID_IOleWindow>(),
            control_face<TestControl, com::IID_IOleInPlaceActiveObject>(),
            control_face<TestControl, com::IID_IOleControl>(),
            control_face<TestControl, IID_IOleObject>(),
            control_face<TestControl, com::IID_IDataObject>(),
        };
        return map;
    }

    // All offsets are taken from b, so the picture scales with the bounds and works at any origin.
    // With bounds of 64 x 48 the red box runs from (16, 12) up to but not including (48, 36),
    // which is why the tests expect red at (32, 24) and green at (2, 2).
    void onDraw(HDC dc, const RECT& b) override {
        ++draws;
        gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc);
        const gdi::Handle green = gdi::CreateSolidBrush(gdi::RGB(0, 128, 0));
        const gdi::Handle red = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
        d->FillRect(b, green);
        const int w = b.right - b.left, h = b.bottom - b.top;
        d->FillRect({b.left + w / 4, b.top + h / 4, b.right - w / 4, b.bottom - h / 4}, red);
        // Left changed on purpose: the draw test reads the background colour before and after
        // Draw, and this line is what makes the two differ if Draw does not restore it.
        d->SetBkColor(gdi::RGB(1, 2, 3));
        // The brushes are made anew for each draw, so they have to go here, after the last fill
        // that uses them, or every repaint would leave two behind.
        gdi::DeleteObject(green);
        gdi::DeleteObject(red);
    }

    // Counts the calls that reached onDraw. Tests use it to prove that the window paints through
    // this method and that a refused Draw never gets this far.
    int draws = 0;
};

// Rebuilds the colour from its channels, which drops Qt's alpha and gives a value that can be
// compared with GetPixel and gdi::RGB. It reads the window's image as it stands, so the caller has
// to have the window painted first.
gdi::Colour clientPixel(HWND h, int x, int y) {
    const QRgb c = Window::fromHandle(h)->clientImage().pixel(x, y);
    return gdi::RGB(qRed(c), qGreen(c), qBlue(c));
}

// A memory device context holding a colour bitmap of w x h.
struct MemoryDc {
    // The bitmap is made compatible with the screen and not with the new memory device context: in
    // GDI a fresh memory device context holds a monochrome bitmap, and a match for that would lose
    // the colours.
    MemoryDc(int w, int h) {
        auto screen = gdi::DeviceContext::display();
        bitmap = gdi::CreateCompatibleBitmap(screen.get(), w, h);
        dc = gdi::DeviceContext::memory();
        // The bitmap that was selected before is kept so that the destructor can put it back.
        old = dc->SelectObject(bitmap);
    }
    // The order matters. GDI does not delete a bitmap while it is selected into a device context,
    // so the old one goes back in first, then the device context ends, and only then is the bitmap
    // deleted.
    ~MemoryDc() {
        dc->SelectObject(old);
        dc.reset();
        gdi::DeleteObject(bitmap);
    }
    gdi::Handle bitmap = 0, old = 0;
    // The unique_ptr also keeps the struct from being copied, so the bitmap handle has one owner
    // and is deleted once.
    std::unique_ptr<gdi::DeviceContext> dc;
};

using Hosting = Windows;

TEST_F(Hosting, EmbeddedControlIsAChildAtTheContainersSizeAndGoesWithIt) {
    auto control = com::make_object<TestControl>();
    EXPECT_EQ(control->window(), 0u) << "no window before activation";
    {
        // The container lives in an inner scope so that its destructor runs while the control is
        // still held by the test; the checks after the brace look at what that destructor left.
        ControlContainer container(120, 90);
        ASSERT_EQ(container.embed(control->identity()), S_OK);
        const HWND w = control->window();
        ASSERT_TRUE(IsWindow(w));
        EXPECT_EQ(GetParent(w), container.window());
        EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_CHILD);
        RECT client{}, outer{};
        GetClientRect(w, &client);
        GetClientRect(container.window(), &outer);
        EXPECT_EQ(client, (RECT{0, 0, 120, 90}));
        EXPECT_EQ(outer, client);
        EXPECT_TRUE(container.site().inPlaceActive());

        com::SIZEL extent{};
        ASSERT_EQ(control->GetExtent(com::DVASPECT_CONTENT, &extent), S_OK);
        EXPECT_EQ(extent, (com::SIZEL{3175, 2381}));  // 120 x 90 px in HIMETRIC, truncated
        // This reference must end with the inner scope too. If it outlived the brace, the
        // reference count checked afterwards would be above 1 even though the container had let
        // go.
        auto window = com::Ptr<com::IOleWindow>::query(control->identity(), com::IID_IOleWindow);
        com::OLE_HWND answered = 0;
        EXPECT_EQ(window->GetWindow(&answered), S_OK);
        EXPECT_EQ(answered, w);

        // The control follows the container's client area.
        MoveWindow(container.window(), 0, 0, 200, 100, true);
        // Lets anything the move left in the queue run before the sizes are read.
        drain();
        GetClientRect(w, &client);
        EXPECT_EQ(client, (RECT{0, 0, 200, 100}));
        ASSERT_EQ(control->GetExtent(com::DVASPECT_CONTENT, &extent), S_OK);
        // 200 * 2540 / 96 is 5291.67 and 100 * 2540 / 96 is 2645.83; both are cut, not rounded.
        EXPECT_EQ(extent, (com::SIZEL{5291, 2645}));

        // Removing ends the activation but not the control, which the test's own reference keeps
        // alive.
        container.remove();
        EXPECT_FALSE(IsWindow(w));
        EXPECT_EQ(control->window(), 0u);
        EXPECT_EQ(control->clientSite(), nullptr);
        EXPECT_FALSE(container.site().inPlaceActive());
        // Shows that removal left both sides fit for another embedding, and leaves the control
        // active so that the closing brace tests the destructor with something to take down.
        ASSERT_EQ(container.embed(control->identity()), S_OK);  // again, then the container goes
        EXPECT_TRUE(IsWindow(control->window()));
    }
    EXPECT_EQ(control->window(), 0u);
    EXPECT_EQ(control->clientSite(), nullptr);
    EXPECT_EQ(control->ref_count(), 1u) << "the container let the control go";

    // The container's window destroyed under an active control: the control's window goes
    // with it, and the control can be placed again.
    ControlContainer first(30, 20), second(40, 30);
    // Here only the container's window is destroyed, without a call to remove(), while the
    // container object itself lives on. The control has to give up its window by itself for the
    // second embed to succeed.
    ASSERT_EQ(first.embed(control->identity()), S_OK);
    const HWND old = control->window();
    DestroyWindow(first.window());
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(control->window(), 0u);
    ASSERT_EQ(second.embed(control->identity()), S_OK);
    EXPECT_EQ(GetParent(control->window()), second.window());
    RECT client{};
    GetClientRect(control->window(), &client);
    // The two containers differ in size, so 40 x 30 can only have come from the second.
    EXPECT_EQ(client, (RECT{0, 0, 40, 30}));
}

TEST_F(Hosting, DrawIntoAMemoryDcEqualsTheWindowsPixels) {
    auto control = com::make_object<TestControl>();
    ControlContainer container(64, 48);
    ASSERT_EQ(container.embed(control->identity()), S_OK);
    const HWND w = control->window();
    // Paints now, so that clientPixel below reads a drawn image.
    UpdateWindow(w);
    drain();
    ASSERT_GT(control->draws, 0) << "the window painted through the draw operation";

    MemoryDc memory(64, 48);
    const gdi::Colour bk = memory.dc->GetBkColor();
    auto view = com::Ptr<com::IViewObject>::query(control->identity(), com::IID_IViewObject);
    // The bounds equal the window's client area, so both pictures put the red box on the same
    // pixels and can be compared one to one.
    const com::RECTL bounds{0, 0, 64, 48};
    ASSERT_EQ(view->Draw(com::DVASPECT_CONTENT, -1, memory.dc->handle(), &bounds), S_OK);
    EXPECT_EQ(memory.dc->GetBkColor(), bk) << "the device context comes back as given";
    // Counting the mismatches gives one failure with a number in it, where a check per pixel could
    // print 3072 of them.
    int differing = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) differing += memory.dc->GetPixel(x, y) != clientPixel(w, x, y);
    EXPECT_EQ(differing, 0);
    // Two blank images would also be equal, so one point in the box and one outside pin the
    // colours down.
    EXPECT_EQ(clientPixel(w, 32, 24), gdi::RGB(255, 0, 0));
    EXPECT_EQ(clientPixel(w, 2, 2), gdi::RGB(0, 128, 0));
}

TEST_F(Hosting, ControlNeverActivatedHasNoWindowAndStillDraws) {
    auto control = com::make_object<TestControl>();
    auto window = com::Ptr<com::IOleWindow>::query(control->identity(), com::IID_IOleWindow);
    // A start value other than 0 shows that the failing call clears its answer.
    com::OLE_HWND answered = 99;
    EXPECT_EQ(window->GetWindow(&answered), E_FAIL);
    EXPECT_EQ(answered, 0u);
    auto inPlace = com::Ptr<com::IOleInPlaceObject>::query(control->identity(), com::IID_IOleInPlaceObject);
    const com::RECTL r{0, 0, 10, 10};
    EXPECT_EQ(inPlace->SetObjectRects(&r, &r), com::OLE_E_NOT_INPLACEACTIVE);
    // No site: nothing to activate in.
    EXPECT_EQ(control->DoVerb(com::OLEIVERB_INPLACEACTIVATE, nullptr, 0, &r), E_UNEXPECTED);
    EXPECT_EQ(control->window(), 0u);

    MemoryDc memory(40, 20);
    auto view = com::Ptr<com::IViewObjectEx>::query(control->identity(), com::IID_IViewObjectEx);
    const com::RECTL bounds{0, 0, 40, 20};
    ASSERT_EQ(view->Draw(com::DVASPECT_CONTENT, -1, memory.dc->handle(), &bounds), S_OK);
    // For 40 x 20 the box covers x from 10 to 29 and y from 5 to 14.
    EXPECT_EQ(memory.dc->GetPixel(20, 10), gdi::RGB(255, 0, 0));
    EXPECT_EQ(memory.dc->GetPixel(1, 1), gdi::RGB(0, 128, 0));
    EXPECT_EQ(control->window(), 0u) << "drawing made no window";
    // Refusals leave the device context alone.
    EXPECT_EQ(view->Draw(2 /* thumbnail */, -1, memory.dc->handle(), &bounds), com::DV_E_DVASPECT);
    EXPECT_EQ(view->Draw(com::DVASPECT_CONTENT, -1, memory.dc->handle(), nullptr), E_INVALIDARG);
    EXPECT_EQ(view->Draw(com::DVASPECT_CONTENT, -1, 0x7FFF1234, &bounds), E_INVALIDARG);
    // Only the first Draw was counted: the three refusals came before onDraw was called.
    EXPECT_EQ(control->draws, 1);
}

TEST_F(Hosting, StandardFacesAnswerAsAControlDoes) {
    auto control = com::make_object<TestControl>();
    IUnknown* identity = control->identity();
    const IID* faces[] = {&com::IID_IViewObjectEx, &com::IID_IViewObject2, &com::IID_IViewObject,
                          &com::IID_IOleInPlaceObjectWindowless, &com::IID_IOleInPlaceObject, &com::IID_IOleWindow,
                          &com::IID_IOleInPlaceActiveObject, &com::IID_IOleControl, &IID_IOleObject,
                          &com::IID_IDataObject};
    for (const IID* iid : faces) {
        auto face = com::Ptr<IUnknown>::query(identity, *iid);
        ASSERT_TRUE(face) << iid->to_string();
        // COM's identity rule: asking any interface for IUnknown must give the same pointer, as
        // callers compare these pointers to tell whether two interfaces belong to one object.
        EXPECT_EQ(com::Ptr<IUnknown>::query(face.get(), IID_IUnknown).get(), identity) << iid->to_string();
    }
    // The client site is the container's side of the conversation, so a control must not answer
    // for it.
    EXPECT_FALSE(com::Ptr<IUnknown>::query(identity, IID_IOleClientSite));
    // Each Ptr in the loop gives its reference back at the end of its turn, so only the test's own
    // is left.
    EXPECT_EQ(control->ref_count(), 1u);

    com::DWORD status = 0;
    auto view = com::Ptr<com::IViewObjectEx>::query(identity, com::IID_IViewObjectEx);
    EXPECT_EQ(view->GetViewStatus(&status), S_OK);
    // Opaque is a promise that the whole rectangle gets painted, which the green fill in onDraw
    // keeps.
    EXPECT_EQ(status, com::VIEWSTATUS_OPAQUE);
    EXPECT_EQ(control->GetMiscStatus(com::DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);
    com::SIZEL extent{};
    EXPECT_EQ(view->GetExtent(com::DVASPECT_CONTENT, -1, &extent), S_OK);
    // The size before any container has set one: 5080 HIMETRIC is two inches, or 192 pixels at 96
    // to the inch.
    EXPECT_EQ(extent, (com::SIZEL{5080, 5080}));
    // One negative side is enough for the refusal, though the other is valid.
    const com::SIZEL negative{-1, 10};
    EXPECT_EQ(control->SetExtent(com::DVASPECT_CONTENT, &negative), E_INVALIDARG);

    auto data = com::Ptr<com::IDataObject>::query(identity, com::IID_IDataObject);
    com::FORMATETC format{3 /* metafile */, nullptr, com::DVASPECT_CONTENT, -1, 32};
    com::STGMEDIUM medium{};
    EXPECT_EQ(data->GetData(&format, &medium), com::DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&format), com::DV_E_FORMATETC);
}

TEST_F(Hosting, FreezeEventsCountsHolds) {
    auto control = com::make_object<TestControl>();
    auto ole = com::Ptr<com::IOleControl>::query(control->identity(), com::IID_IOleControl);
    struct Step {
        bool freeze;
        int count;
    };
    // The count stops at 0: after the unmatched release the next freeze gives 1. Had it gone to
    // -1, that freeze would give 0 and events would not be held.
    const Step steps[] = {{true, 1}, {true, 2}, {false, 1}, {false, 0}, {false, 0} /* unmatched */, {true, 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(ole->FreezeEvents(s.freeze), S_OK);
        EXPECT_EQ(control->freezeCount(), s.count);
        EXPECT_EQ(control->eventsFrozen(), s.count > 0);
    }
}

TEST_F(Hosting, SiteConvertsBetweenHimetricAndContainerUnits) {
    EXPECT_EQ(com::pixels_to_himetric(96), 2540);
    EXPECT_EQ(com::pixels_to_himetric(1), 26);
    // Fractions are cut: one pixel is 26.46 HIMETRIC and becomes 26. Going back, 26 is 0.98 of a
    // pixel and becomes 0, so a round trip can lose a pixel.
    EXPECT_EQ(com::pixels_to_himetric(-1), -26);
    EXPECT_EQ(com::himetric_to_pixels(2540), 96);
    EXPECT_EQ(com::himetric_to_pixels(26), 0);

    ControlContainer container(10, 10);
    // Both points are filled in before the call and checked after it, since the direction flag
    // decides which one is written and the other must stay as it was.
    struct Case {
        ContainerUnits units;
        std::uint32_t flags;
        com::POINTL himetric;
        com::POINTF units_in;
        HRESULT result;
        com::POINTL himetricOut;
        com::POINTF unitsOut;
    };
    constexpr auto toC = XFORMCOORDS_POSITION | XFORMCOORDS_HIMETRICTOCONTAINER;
    constexpr auto toH = XFORMCOORDS_SIZE | XFORMCOORDS_CONTAINERTOHIMETRIC;
    // In the second row 15 twips are one pixel, 15 * 2540 / 1440 = 26.46, cut to 26. The last two
    // rows name no direction and both directions; each is refused with both points untouched.
    const Case cases[] = {
        // 96 px -> 2540 HIMETRIC -> 1440 twips and back.
        {ContainerUnits::twips, toC, {2540, -1270}, {}, S_OK, {2540, -1270}, {1440.f, -720.f}},
        {ContainerUnits::twips, toH, {}, {1440.f, 15.f}, S_OK, {2540, 26}, {1440.f, 15.f}},
        {ContainerUnits::pixels, toC, {2540, 2540 * 3}, {}, S_OK, {2540, 7620}, {96.f, 288.f}},
        {ContainerUnits::pixels, toH, {}, {96.f, -1.f}, S_OK, {2540, -26}, {96.f, -1.f}},
        {ContainerUnits::twips, XFORMCOORDS_POSITION, {1, 1}, {2.f, 2.f}, E_INVALIDARG, {1, 1}, {2.f, 2.f}},
        {ContainerUnits::twips, toC | toH, {1, 1}, {2.f, 2.f}, E_INVALIDARG, {1, 1}, {2.f, 2.f}},
    };
    for (const Case& c : cases) {
        container.site().setUnits(c.units);
        // Fresh copies, because TransformCoords writes through the pointers and the table must
        // keep its inputs.
        com::POINTL h = c.himetric;
        com::POINTF u = c.units_in;
        EXPECT_EQ(container.site().TransformCoords(&h, &u, c.flags), c.result) << c.flags;
        EXPECT_EQ(h.x, c.himetricOut.x) << c.flags;
        EXPECT_EQ(h.y, c.himetricOut.y) << c.flags;
        EXPECT_FLOAT_EQ(u.x, c.unitsOut.x) << c.flags;
        EXPECT_FLOAT_EQ(u.y, c.unitsOut.y) << c.flags;
    }
}

TEST_F(Hosting, SiteAnswersUserModeHearsTheFocusAndAmbientChangesRepaint) {
    auto control = com::make_object<TestControl>();
    ControlContainer container(50, 50);
    ASSERT_EQ(container.embed(control->identity()), S_OK);

    com::Variant value;
    EXPECT_EQ(control->clientSite()->GetAmbientProperty(DISPID_AMBIENT_USERMODE, &value), S_OK);
    EXPECT_EQ(value.vt, com::VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
    // The variant still holds the boolean from the call before, so finding it empty afterwards
    // shows that a failed query clears it.
    EXPECT_EQ(control->clientSite()->GetAmbientProperty(-701 /* back colour */, &value), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(value.vt, com::VT_EMPTY);

    // An ambient change draws the control again with the new ambients.
    UpdateWindow(control->window());
    RECT dirty{};
    // Nothing may be waiting for paint at this point, or the update region found below could be
    // left over from embedding.
    EXPECT_FALSE(GetUpdateRect(control->window(), &dirty, false));
    auto ole = com::Ptr<com::IOleControl>::query(control->identity(), com::IID_IOleControl);
    EXPECT_EQ(ole->OnAmbientPropertyChange(-1 /* several */), S_OK);
    EXPECT_TRUE(GetUpdateRect(control->window(), &dirty, false));
    EXPECT_EQ(dirty, (RECT{0, 0, 50, 50}));

    EXPECT_FALSE(container.site().controlHasFocus());
    SetFocus(control->window());
    drain();
    EXPECT_TRUE(container.site().controlHasFocus());
    // The container's own window is not the control, so moving the focus there has to count as the
    // control losing it.
    SetFocus(container.window());
    drain();
    EXPECT_FALSE(container.site().controlHasFocus());
}

}  // namespace controltest
