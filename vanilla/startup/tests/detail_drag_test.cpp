// The detail sheet's map interaction and the drags the map windows share: the edge-scroll
// amounts and the marquee box as pure functions, the pan and magnifier passes of clsViewDrag
// under both windows' options, the rubber band's outline, and the window's handlers driven by
// taps and mouse events on the manual clock.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/win/clipboard.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/VIEWDRAG_MODULE.h"
#include "vanilla/startup/frmDetailSheet.h"
#include "vanilla/startup/tests/detail_sheet_testing.h"

namespace {

namespace m = TREVAST_MODULE;
namespace vd = VIEWDRAG_MODULE;
namespace win = platform::win;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;
using detail_sheet_testing::DetailSheetTest;

// A view of 400 by 300 pixels showing 100000 by 75000 map units: bands of 60 and 30 pixels.
TEST(EdgeScroll, TheAmountsFollowThePointerInTheBandsAndTheTime) {
    const vd::EdgeScrollSettings s;
    const struct {
        const char* name;
        double px, py, dt;
        bool noX, noY;
        double dx, dy;
    } cases[] = {
        {"middle", 200, 150, 1, false, false, 0, 0},
        {"left edge, a second", 0, 150, 1, false, false, -20000, 0},
        {"half way into the left band, half a second", 30, 150, 0.5, false, false, -5000, 0},
        {"right edge", 400, 150, 1, false, false, 20000, 0},
        {"beyond the right edge: faster", 460, 150, 1, false, false, 40000, 0},
        {"top edge", 200, 0, 1, false, false, 0, 15000},
        {"bottom edge", 200, 300, 1, false, false, 0, -15000},
        {"top-left corner", 0, 0, 1, false, false, -20000, 15000},
        {"the first pass", 0, 0, 0, false, false, 0, 0},
        {"horizontal scrolling off", 0, 0, 1, true, false, 0, 15000},
        {"vertical scrolling off", 0, 0, 1, false, true, -20000, 0},
        {"just outside the band", 61, 150, 1, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vd::EdgeScroll e = vd::EdgeScrollAmounts(s, 400, 300, 100000, 75000, c.px, c.py, c.dt, c.noX, c.noY);
        // The bands and the speed are single precision.
        EXPECT_NEAR(e.dx, c.dx, 1e-2);
        EXPECT_NEAR(e.dy, c.dy, 1e-2);
    }
}

// The box in pixels is the same whichever corner the drag began at.
TEST(Marquee, TheBoxInPixelsIsTheSameFromEitherCorner) {
    const struct {
        std::int32_t x0, y0, x1, y1;
        vd::PixelBox box;
    } cases[] = {
        {150, 300, 1650, 1500, {10, 20, 100, 80}},
        {1650, 1500, 150, 300, {10, 20, 100, 80}},
        {1650, 300, 150, 1500, {10, 20, 100, 80}},
        {157, 307, 157, 307, {10, 20, 0, 0}},
        {0, 0, 22, 8, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const vd::PixelBox b = vd::MarqueePixels(c.x0, c.y0, c.x1, c.y1, 15, 15);
        EXPECT_EQ(b.left, c.box.left);
        EXPECT_EQ(b.top, c.box.top);
        EXPECT_EQ(b.width, c.box.width);
        EXPECT_EQ(b.height, c.box.height);
    }
}

class DetailDrag : public DetailSheetTest {
protected:
    void SetUp() override {
        DetailSheetTest::SetUp();
        platform::sys::useManualClock(true);
        window = &OpenOnThree();
        view = window->View();
        view.put("Zoom", Variant(1250.0));
    }
    void TearDown() override {
        platform::sys::useManualClock(false);
        DetailSheetTest::TearDown();
    }
    // The pointer moved to (x, y) in view pixels, the left button held.
    void Move(std::int32_t x, std::int32_t y) { window->dsView_MouseMove(1, 0, float(x * 15), float(y * 15)); }
    void Up(std::int32_t x, std::int32_t y) { window->dsView_MouseUp(1, 0, float(x * 15), float(y * 15)); }
    // A tap answered as the window answers it: "count x".
    std::string Tap(std::int32_t x, std::int32_t y, bool hold) {
        std::int32_t count = 1, cx = x;
        window->dsView_Tap(count, hold, cx, y);
        return std::to_string(count) + " " + std::to_string(cx);
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            platform::sys::advanceManualClock(frmDetailSheet::kDragTickMs);
            window->tmrDrag_Timer();
        }
    }
    double Width() { return vb::CDbl(view.get("Width")); }
    // One pixel of the view's client area in map units.
    double Pixel() {
        win::RECT r{};
        win::GetClientRect(static_cast<win::HWND>(window->dsView().controlWindow()), &r);
        return Width() / double(r.right - r.left);
    }
    double Left() { return vb::CDbl(view.get("Left")); }
    double Bottom() { return vb::CDbl(view.get("Bottom")); }
    frmDetailSheet* window = nullptr;
    com::Late view;
};

// The view is 400 by 300 pixels (6000 by 4500 twips): bands of 60 and 30 pixels.
TEST_F(DetailDrag, TapsAndDragsActByTheToolMode) {
    ASSERT_EQ(window->dsView().Width(), 6000);
    // A tap without Hold does nothing.
    EXPECT_EQ(Tap(200, 150, false), "1 200");
    EXPECT_EQ(window->ToolMode, 0);

    // A held tap in the middle starts a pan with cursor 126; the pan starts only once the
    // pointer has moved 5 pixels across or 4 down from the press.
    EXPECT_EQ(Tap(200, 150, true), "111 126");
    EXPECT_EQ(window->ToolMode, frmDetailSheet::kPanPressed);
    const double left = Left(), bottom = Bottom(), pixel = Pixel();
    Move(203, 152);
    EXPECT_EQ(window->ToolMode, frmDetailSheet::kPanPressed) << "not yet";
    Move(190, 150);
    EXPECT_EQ(window->ToolMode, frmDetailSheet::kPanning);
    Ticks(2);
    // The map point held follows the pointer: ten pixels left moves the view ten pixels east.
    // The window's view draws byte-aligned: its origin keeps to steps of 8 pixels while it
    // follows the pointer (the edge scroll turns the alignment off).
    EXPECT_NEAR(Left(), left + 10 * pixel, 8 * pixel);
    EXPECT_NEAR(Bottom(), bottom, 8 * pixel);

    // Held in the left band, the map scrolls on by itself (east, as a drag to the left
    // does), faster nearer the edge: the band is 60 pixels of the control's 400.
    Move(30, 150);
    Ticks(1);
    const double a = Left();
    Ticks(50);
    const double halfway = Left() - a;
    Move(0, 150);
    Ticks(1);
    const double b = Left();
    Ticks(50);
    const double atEdge = Left() - b;
    EXPECT_GT(halfway, 0) << "it scrolls while the pointer rests";
    EXPECT_NEAR(atEdge, 2 * halfway, 2 * pixel);
    // Full speed at the edge: 0.2 of the view's width a second.
    EXPECT_NEAR(atEdge, 0.2 * Width() * 0.8, 2 * pixel);
    Up(0, 150);
    EXPECT_EQ(window->ToolMode, 0);
    EXPECT_FALSE(window->tmrDrag().Enabled());

    // Undo after the pan puts the view back where it was before it.
    window->ExecuteCommand("UNDO", 0);
    EXPECT_NEAR(Left(), left, 8 * pixel);
    EXPECT_NEAR(Bottom(), bottom, 8 * pixel);
}

// A pan that begins in a band does not scroll in that band's direction; a press three pixels
// from the top-left corner pans once the pointer has moved five pixels.
TEST_F(DetailDrag, APanBegunInABandDoesNotScrollThatWay) {
    const double pixel = Pixel();
    const struct {
        const char* name;
        std::int32_t pressX, pressY, moveX, moveY;
        bool noScrollX, noScrollY;
    } cases[] = {
        {"begun in the left band", 20, 150, 10, 150, true, false},
        {"begun in the top band", 200, 10, 200, 2, false, true},
        {"three pixels from the corner", 3, 3, 8, 3, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double left = Left(), bottom = Bottom();
        Tap(c.pressX, c.pressY, true);
        Move(c.moveX, c.moveY);
        ASSERT_EQ(window->ToolMode, frmDetailSheet::kPanning);
        EXPECT_EQ(window->Drag.noScrollX, c.noScrollX);
        EXPECT_EQ(window->Drag.noScrollY, c.noScrollY);
        // Held in the band: only the pointer's own movement moves the map (in the
        // byte-aligned steps of 8 pixels).
        Ticks(20);
        EXPECT_NEAR(Left() - left, (c.pressX - c.moveX) * pixel, 8 * pixel);
        EXPECT_NEAR(Bottom() - bottom, (c.moveY - c.pressY) * pixel, 8 * pixel);
        Up(c.moveX, c.moveY);
    }
}

// A held tap in the magnifier drags it with cursor 129; the release ends the drag.
TEST_F(DetailDrag, AHeldTapInTheMagnifierDragsIt) {
    window->ExecuteCommand("MAGNIFIER", 0);
    ASSERT_GT(vb::CDbl(view.get("Magnification")), 0);
    const double pixel = Pixel();
    const double mx = vb::CDbl(view.get("MagnifierX")), my = vb::CDbl(view.get("MagnifierY"));
    EXPECT_EQ(Tap(200, 150, true), "111 129");
    EXPECT_EQ(window->ToolMode, frmDetailSheet::kMagnifierDrag);
    Move(220, 140);
    Ticks(3);
    Up(220, 140);
    EXPECT_EQ(window->ToolMode, 0);
    EXPECT_NEAR(vb::CDbl(view.get("MagnifierX")), mx + 20 * pixel, 2 * pixel);
    EXPECT_NEAR(vb::CDbl(view.get("MagnifierY")), my + 10 * pixel, 2 * pixel);
    EXPECT_GT(vb::CDbl(view.get("Magnification")), 0) << "the magnifier stays";
}

// M switches the magnifier on at the pointer and off again; at a zoom of 50 or less it beeps
// and stays off.
TEST_F(DetailDrag, KeyMSwitchesTheMagnifierAtThePointer) {
    INIFILE_MODULE::SetINIFileString("Tesmar Misc", "Magnifier", "2");
    win::POINT at{100, 50};
    win::ClientToScreen(static_cast<win::HWND>(window->dsView().controlWindow()), &at);
    win::setInjectedCursorPos(at);
    const struct {
        double zoom;
        const char* key;
        double factor;
    } cases[] = {{1250, "M", 2}, {1250, "m", 0}, {50, "M", 0}, {75, "m", 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + c.key);
        view.put("Zoom", Variant(c.zoom));
        std::int16_t key = c.key[0];
        window->dsView_KeyPress(key);
        EXPECT_DOUBLE_EQ(vb::CDbl(view.get("Magnification")), c.factor);
        if (c.factor > 0) {
            const double x = vb::CDbl(view.call("ToMapXAt", {Variant(std::int32_t{100}), Variant(std::int32_t{50})}));
            EXPECT_NEAR(vb::CDbl(view.get("MagnifierX")), x, 2 * Pixel());
        }
    }
}

// The marquee zoom shows the same rectangle whichever way the box is drawn; the copy view
// released without a move copies an empty region. After any box the tool ends: mode 0, the
// arrow, its button up.
TEST_F(DetailDrag, TheMarqueeZoomsOrCopiesAndEndsTheTool) {
    auto& library = UseRecordingLibrary();
    const double zoom = vb::CDbl(view.get("Zoom"));
    const double centreX = Left() + Width() / 2, centreY = Bottom() + vb::CDbl(view.get("Height")) / 2;
    struct Shown {
        double left, bottom, zoom;
    };
    std::vector<Shown> shown;
    const struct {
        std::int32_t x0, y0, x1, y1;
    } boxes[] = {{100, 75, 300, 225}, {300, 225, 100, 75}};
    for (const auto& b : boxes) {
        view.call("ZoomTo", {Variant(zoom), Variant(centreX), Variant(centreY)});
        window->ExecuteCommand("MARQUEEZOOM", 1);
        ASSERT_EQ(window->ToolMode, frmDetailSheet::kMarqueeZoomArmed);
        Tap(b.x0, b.y0, true);
        EXPECT_EQ(window->ToolMode, frmDetailSheet::kMarqueeZoomDrawing);
        Move((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
        Move(b.x1, b.y1);
        library.calls.clear();
        Up(b.x1, b.y1);
        EXPECT_EQ(window->ToolMode, 0);
        EXPECT_EQ(CursorOf(*window), SCREEN_MODULE::MapCursors[4]);
        EXPECT_NE(std::find(library.calls.begin(), library.calls.end(), "ObSetFunctionState form MarqueeZoom False"),
                  library.calls.end());
        shown.push_back({Left(), Bottom(), vb::CDbl(view.get("Zoom"))});
    }
    EXPECT_LT(shown[0].zoom, zoom) << "zoomed in";
    EXPECT_DOUBLE_EQ(shown[0].zoom, shown[1].zoom);
    // The same rectangle, within the byte alignment's step at the new scale.
    const double step = 8 * shown[0].zoom * 4 / 15;
    EXPECT_NEAR(shown[0].left, shown[1].left, step);
    EXPECT_NEAR(shown[0].bottom, shown[1].bottom, step);

    // Copy view released where it was armed, without a box: an empty region, the tool ended.
    {
        const auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        win::SetClipboardData(win::CF_TEXT, "older");
    }
    window->ExecuteCommand("COPYVIEW", 1);
    ASSERT_EQ(window->ToolMode, frmDetailSheet::kCopyViewArmed);
    Up(50, 50);
    {
        const auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        EXPECT_FALSE(clipboard->has(win::CF_DIB));
        EXPECT_FALSE(clipboard->has(win::CF_TEXT)) << "emptied";
    }
    EXPECT_EQ(window->ToolMode, 0);
    EXPECT_EQ(CursorOf(*window), SCREEN_MODULE::MapCursors[4]);
}

// The pan and magnifier passes under the two windows' options, over one view.
TEST_F(DetailDrag, TheSharedDragHelperKeepsEachWindowsOptions) {
    struct Options {
        const char* name;
        bool refineAtTimeout, passWithoutAnchor;
    };
    const Options both[] = {{"detail sheet", false, false}, {"main window", true, true}};
    const double pixel = Pixel();
    for (const Options& o : both) {
        SCOPED_TRACE(o.name);
        vd::clsViewDrag d;
        d.refineAtTimeout = o.refineAtTimeout;
        d.passWithoutAnchor = o.passWithoutAnchor;
        double t = 0.5;
        d.clock = [&] { return t; };
        // Band, speed and thresholds alike.
        EXPECT_FLOAT_EQ(d.settings.bandX, 0.15f);
        EXPECT_FLOAT_EQ(d.settings.bandY, 0.1f);
        EXPECT_FLOAT_EQ(d.settings.speed, 0.2f);
        d.BeginPan(view, 200, 150);
        for (const auto& [x, y, starts] : std::vector<std::tuple<int, int, bool>>{
                 {203, 153, false}, {205, 150, true}, {200, 154, true}, {196, 147, false}, {195, 150, true}})
            EXPECT_EQ(d.PanShouldStart(x, y), starts) << x << "," << y;
        // One pass at the left edge for half a second moves the view east by 0.2 x 0.5 of
        // its width.
        d.StartPan(view, 200, 150, 400, 300);
        d.PanPass(view, 200, 150, 400, 300);
        const double left = Left();
        t += 0.5;
        d.PanPass(view, 0, 150, 400, 300);
        EXPECT_NEAR(Left() - left, 0.2 * 0.5 * Width(), 2 * pixel);
        // A pass without an anchor: the main window's passes over it, the detail sheet's pans.
        d.anchorX = -1;
        const double before = Left();
        d.PanPass(view, 220, 150, 400, 300);
        if (o.passWithoutAnchor)
            EXPECT_DOUBLE_EQ(Left(), before);
        else
            EXPECT_NE(Left(), before);

        // The magnifier: a slow full paint turns to quick paints; at rest for exactly the
        // time-out the main window refines, the detail sheet only after more than it.
        view.put("Magnification", Variant(2.0));
        d.anchorX = d.anchorY = 0;
        d.BeginMagnifier(view, 0.125);
        d.MagnifierPass(view, 100, 100);
        EXPECT_TRUE(d.fullPaint) << "a fast full paint";
        d.slow = true;
        d.MagnifierPass(view, 110, 100);
        EXPECT_FALSE(d.fullPaint) << "a quick paint once they are slow";
        t += 0.125;
        d.MagnifierPass(view, 110, 100);
        EXPECT_EQ(d.fullPaint, o.refineAtTimeout);
        t += 0.001;
        d.MagnifierPass(view, 110, 100);
        EXPECT_TRUE(d.fullPaint);
        d.EndMagnifier(view);
        view.put("Magnification", Variant(0.0));
    }
}

// The outline drawn twice leaves the view's pixels as they were; mid-drag it looks as the
// golden.
TEST_F(DetailDrag, TheRubberBandDrawnTwiceLeavesThePixels) {
    window->Move(0, 0, 6200, 5400);
    window->LayoutSheet();
    window->ExecuteCommand("WHOLEAREA", 0);
    platform::forms::doEvents();
    const auto grab = [&] { return platform::testing::grabFromWidget(window->widget()); };
    const QImage before = grab();
    vd::clsRubberBand band;
    band.window = window->dsView().controlWindow();
    band.Begin(300, 300);
    band.Drag(3000, 2400);
    const QImage drawn = grab();
    EXPECT_NE(drawn, before) << "an outline is there";
    // The control repaints under the band: the outline stays on its layer.
    const auto hwnd = static_cast<win::HWND>(band.window);
    win::InvalidateRect(hwnd, nullptr, true);
    win::UpdateWindow(hwnd);
    EXPECT_EQ(grab(), drawn) << "kept through the control's repaint";
    band.Erase();
    EXPECT_EQ(grab(), before) << "byte-identical after the second drawing";

    // The window's own marquee mid-drag.
    window->ExecuteCommand("MARQUEEZOOM", 1);
    Tap(60, 40, true);
    Move(150, 100);
    Move(260, 190);
    EXPECT_TRUE(platform::testing::matchesGolden(grab(), "detail_marquee"));
    Up(260, 190);
}


// Real presses and moves on the map control's window, the loop's time let pass on the manual
// clock: the held press reaches the window as a Tap, its answer shows cursor 126, the move
// starts the pan, the drag timer runs its passes, the release ends it.
TEST_F(DetailDrag, PressesOnTheControlsWindowPanTheSheet) {
    const auto hwnd = static_cast<win::HWND>(window->dsView().controlWindow());
    ASSERT_TRUE(win::IsWindow(hwnd));
    const win::HCURSOR arrow = win::LoadCursor(win::IDC_ARROW);
    win::SetCursor(arrow);
    const double left = Left(), pixel = Pixel();
    win::injectedKeys().press(win::VK_LBUTTON);
    win::SendMessage(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(200, 150));
    win::MessageLoop::advance(600);  // held past the select time-out: the Tap with Hold
    EXPECT_EQ(window->ToolMode, frmDetailSheet::kPanPressed);
    EXPECT_NE(win::GetCursor(), arrow) << "the pan cursor the answer asked for";
    win::SendMessage(hwnd, win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(170, 150));
    win::MessageLoop::advance(100);
    EXPECT_EQ(window->ToolMode, frmDetailSheet::kPanning);
    EXPECT_TRUE(window->tmrDrag().Enabled());
    win::injectedKeys().release(win::VK_LBUTTON);
    win::SendMessage(hwnd, win::WM_LBUTTONUP, 0, win::MAKELPARAM(170, 150));
    win::MessageLoop::advance(50);
    EXPECT_EQ(window->ToolMode, 0);
    EXPECT_FALSE(window->tmrDrag().Enabled());
    EXPECT_NEAR(Left(), left + 30 * pixel, 8 * pixel);
}

}  // namespace
