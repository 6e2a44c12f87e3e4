// The map window base: its messages as handler calls, the scroll positions, erasing, the
// off-screen copy and the double-buffered paint surface, over a bare platform window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/widget.h"
#include "core/view/MAPWIN.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/gdi/dc.h"

namespace {

using namespace viewtest;
namespace gdi = platform::gdi;

// A window base that records its handler calls.
class RecordingWindow : public clsMapWindow {
public:
    std::vector<std::string> calls;
    void OnHScroll(std::int32_t code, std::int32_t position) override { Add("h", code, position); }
    void OnVScroll(std::int32_t code, std::int32_t position) override { Add("v", code, position); }
    void OnSize(const clsDSize& size) override { Add("size", size.Width(), size.Height()); }
    void OnLButtonDown(const clsDPoint& p) override { Add("down", p.x, p.y); }
    void OnLButtonUp(const clsDPoint& p) override { Add("up", p.x, p.y); }
    void OnMouseMove(const clsDPoint& p) override { Add("move", p.x, p.y); }

private:
    // Both values are truncated to whole numbers, so a point of (-3.0, 7.0) is recorded as "move
    // -3 7" and the tests can compare plain strings.
    void Add(const char* what, double a, double b) {
        calls.push_back(std::string(what) + " " + std::to_string(static_cast<int>(a)) + " " +
                        std::to_string(static_cast<int>(b)));
    }
};

class MapWindowTest : public ::testing::Test {
protected:
    // The window must be attached before anything is sent to it. Draining afterwards clears the
    // messages left by its creation, so a test starts with none waiting. A failed ASSERT here also
    // keeps the test body from running on a null handle.
    void SetUp() override {
        window.SetWindow(BareWindow(120, 80));
        ASSERT_NE(window.GetWindow(), 0u);
        Drain();
    }
    // The class brush is shared by every map window of the process: leave it white, as a
    // new view expects.
    void TearDown() override {
        window.SetBackgroundColour(0xFFFFFF);
        Drain();
    }
    win::HWND hwnd() const { return window.GetWindow(); }
    double ClientWidth() const { return window.GetClientRectWorld().Width(); }
    // QRgb holds red in its high byte, while the colours given to SetBackgroundColour and
    // CreateSolidBrush hold it in the low one: 0x0000FF there reads back here as qRgb(255, 0, 0).
    QRgb PixelAt(int x, int y) const { return win::Window::fromHandle(hwnd())->clientImage().pixel(x, y); }

    RecordingWindow window;
};

}  // namespace

TEST_F(MapWindowTest, MessagesBecomeHandlerCallsWithSignedWords) {
    // Mouse coordinates are signed 16-bit words, so 65535 arrives as -1. The scroll messages carry
    // the code in the low word of wParam and the position in the high word: SB_THUMBTRACK is 5,
    // which with 1200 gives "h 5 1200".
    struct Case {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        const char* call;
    } cases[] = {
        {win::WM_MOUSEMOVE, 0, win::MAKELPARAM(-3, 7), "move -3 7"},  // captured, left of the window
        {win::WM_LBUTTONDOWN, 1, win::MAKELPARAM(10, -2), "down 10 -2"},
        {win::WM_LBUTTONUP, 0, win::MAKELPARAM(65535, 20), "up -1 20"},
        {win::WM_HSCROLL, static_cast<std::uintptr_t>(win::MAKELPARAM(win::SB_THUMBTRACK, 1200)), 0, "h 5 1200"},
        {win::WM_VSCROLL, static_cast<std::uintptr_t>(win::MAKELPARAM(win::SB_LINEDOWN, 0)), 0, "v 1 0"},
        {win::WM_SIZE, 0, win::MAKELPARAM(300, 200), "size 300 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        window.calls.clear();
        // SendMessage returns only after the window procedure has run, so the call is already
        // recorded when the next line counts it.
        EXPECT_EQ(win::SendMessage(hwnd(), c.message, c.wParam, c.lParam), 0);
        ASSERT_EQ(window.calls.size(), 1u);
        EXPECT_EQ(window.calls[0], c.call);
    }
    window.calls.clear();
    EXPECT_EQ(window.WindowProc(win::WM_USER + 5, 1, 2), 0) << "unknown messages answer 0";
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(MapWindowTest, ScrollPositionsAreClampedAndABarNotShownIsHidden) {
    window.ShowScrollBars(true, true);
    // Positions are held to 0..32767: 40000 comes back as 32767 and -5 as 0, while 16384 passes
    // unchanged.
    for (auto [asked, set] : {std::pair{40000, 32767}, {-5, 0}, {16384, 16384}}) {
        window.SetHScrollPos(asked);
        window.SetVScrollPos(asked);
        EXPECT_EQ(window.GetHScrollPos(), set) << asked;
        EXPECT_EQ(window.GetVScrollPos(), set) << asked;
    }
    // Starting from -1 shows that GetScrollRange really wrote the zeros expected further down.
    int low = -1, high = -1;
    win::GetScrollRange(hwnd(), win::SB_HORZ, &low, &high);
    EXPECT_EQ(high, clsMapWindow::SCROLL_RANGE);
    // With the horizontal bar switched off, setting a position leaves its range at 0 to 0, and an
    // empty range is what hides the bar.
    window.ShowScrollBars(false, true);
    window.SetHScrollPos(100);
    win::GetScrollRange(hwnd(), win::SB_HORZ, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
}

TEST_F(MapWindowTest, DoubleBufferedWindowsAreNotErasedAndTheirPaintReachesThePixels) {
    window.SetBackgroundColour(0x0000FF);  // red
    EXPECT_NE(window.GetClassBackgroundBrush(), 6);
    EXPECT_FALSE(window.IsDoubleBuffered());
    const win::HDC dc = win::GetDC(hwnd());
    EXPECT_NE(window.WindowProc(win::WM_ERASEBKGND, dc, 0), 0) << "erased by the default";
    EXPECT_EQ(PixelAt(5, 5), qRgb(255, 0, 0));

    // Requests are counted, not latched: two raised and one withdrawn leave 1, so buffering stays
    // on.
    window.SetDoubleBuffer(true);
    window.SetDoubleBuffer(true);
    window.SetDoubleBuffer(false);
    EXPECT_TRUE(window.IsDoubleBuffered()) << "one request is still raised";
    // Paint the window blue, then let a double-buffered paint of a strip fill its bitmap.
    const gdi::Handle blue = gdi::CreateSolidBrush(0xFF0000);
    // Blue differs from the red class brush, so each later pixel tells whether the erase or the
    // paint touched it.
    gdi::DeviceContext::fromHandle(dc)->FillRect(gdi::RectL{0, 0, 120, 80}, blue);
    gdi::DeleteObject(blue);
    EXPECT_EQ(window.WindowProc(win::WM_ERASEBKGND, dc, 0), 0);
    EXPECT_EQ(PixelAt(5, 5), qRgb(0, 0, 255)) << "not erased";
    win::ReleaseDC(hwnd(), dc);
    // The right and bottom edges are exclusive: (59, 29) is the last pixel inside the strip and
    // (60, 30) the first one outside.
    const win::RECT strip{20, 10, 60, 30};
    win::InvalidateRect(hwnd(), &strip, true);
    // UpdateWindow sends WM_PAINT at once, without a message loop, so the pixels can be read
    // straight away.
    win::UpdateWindow(hwnd());
    EXPECT_EQ(PixelAt(30, 20), qRgb(255, 0, 0)) << "the bitmap, filled with the class brush, was copied";
    EXPECT_EQ(PixelAt(5, 5), qRgb(0, 0, 255)) << "outside the paint nothing changed";
    EXPECT_EQ(PixelAt(59, 29), qRgb(255, 0, 0));
    EXPECT_EQ(PixelAt(60, 30), qRgb(0, 0, 255));
}

TEST_F(MapWindowTest, ErasingCopiesFromTheOffscreenCopyOrFillsWithTheClassBrush) {
    window.SetBackgroundColour(0x00FF00);  // green
    const win::HDC dc = win::GetDC(hwnd());
    gdi::DeviceContext* context = gdi::DeviceContext::fromHandle(dc);
    const gdi::Handle red = gdi::CreateSolidBrush(0x0000FF);
    context->FillRect(gdi::RectL{0, 0, 120, 80}, red);
    // The copy takes what the window shows at this moment, so the red fill has to come first and
    // the white one after it.
    window.ResetOffscreen(true);  // a red copy
    ASSERT_NE(window.GetOffscreen(), 0);
    // No double buffer has been requested in this test, so the 0 is due to the copy alone.
    EXPECT_EQ(window.WindowProc(win::WM_ERASEBKGND, 0, 0), 0) << "the copy stands for the background";
    const gdi::Handle white = gdi::CreateSolidBrush(0xFFFFFF);
    context->FillRect(gdi::RectL{0, 0, 120, 80}, white);
    {
        // The inner block ends the surface's life before the pixels are checked. Of the two points
        // read, (10, 10) lies in its rectangle and turns red, while (70, 10) lies outside and
        // stays white.
        clsPaintSurface surface(&window, dc, {0, 0, 50, 50}, true);
        Rectangle clip;
        surface.GetClipRect(&clip);
        EXPECT_EQ(clip.Width(), ClientWidth());
    }
    EXPECT_EQ(context->GetPixel(10, 10), 0x0000FFu) << "from the copy";
    EXPECT_EQ(context->GetPixel(70, 10), 0xFFFFFFu);

    // Dropping the copy leaves the class brush as the source for the next erase, hence green
    // below.
    window.ResetOffscreen(false);
    EXPECT_EQ(window.GetOffscreen(), 0);
    window.SetDoubleBuffer(true);
    {
        clsPaintSurface surface(&window, dc, {60, 0, 100, 40}, true);
        Rectangle clip;
        surface.GetClipRect(&clip);  // the paint context's, not the bitmap's
        EXPECT_EQ(clip.Width(), ClientWidth());
        EXPECT_NE(surface.GetDC(), dc);
    }
    EXPECT_EQ(context->GetPixel(70, 10), 0x00FF00u) << "filled with the class brush";
    // Still red from the first surface, since the second rectangle starts at x = 60.
    EXPECT_EQ(context->GetPixel(10, 10), 0x0000FFu);
    gdi::DeleteObject(red);
    gdi::DeleteObject(white);
    win::ReleaseDC(hwnd(), dc);
}

TEST_F(MapWindowTest, CaptureIsReleasedOnlyWhenThisWindowHasIt) {
    // Capture belongs to one window at a time, so releasing it unconditionally would take it from
    // this other window.
    const win::HWND other = BareWindow(10, 10);
    win::SetCapture(other);
    window.ReleaseCapture();
    EXPECT_EQ(win::GetCapture(), other);
    win::SetCapture(hwnd());
    window.ReleaseCapture();
    EXPECT_EQ(win::GetCapture(), 0u);
    win::DestroyWindow(other);
}

TEST_F(MapWindowTest, InvalidatedViewRectanglesTruncateTowardZero) {
    Drain();
    struct Case {
        // The edges are summed first and truncated afterwards. In the first case the left edge
        // -0.5 becomes 0, where rounding down would give -1, and the top is 30.7 - 20.2 = 10.5, so
        // 10. In the second the right edge is 10.99 + 5.02 = 16.01, so 16; truncating the parts
        // first would give 15.
        Rectangle rect;  // origin at the left and bottom, height up
        win::RECT expected;
    } cases[] = {
        {Rectangle(-0.5, 30.7, 20.9, -20.2), {0, 10, 20, 30}},
        {Rectangle(10.99, 40.5, 5.02, -0.6), {10, 39, 16, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.left);
        // Update areas accumulate, so the previous one is cleared to let GetUpdateRect report this
        // case's rectangle alone.
        win::ValidateRect(hwnd(), nullptr);
        window.InvalidateRect(c.rect, false);
        win::RECT r{};
        ASSERT_TRUE(win::GetUpdateRect(hwnd(), &r, false));
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    }
    win::ValidateRect(hwnd(), nullptr);
}

TEST_F(MapWindowTest, ADoubleBufferReleaseWithoutARequestCountsBelowZero) {
    // Two releases take the count to -2, and the three requests then bring it to -1, 0 and 1.
    // Buffering is on only above zero, so an unmatched release cancels a later request.
    window.SetDoubleBuffer(false);
    window.SetDoubleBuffer(false);
    window.SetDoubleBuffer(true);
    EXPECT_FALSE(window.IsDoubleBuffered()) << "the count is -1";
    window.SetDoubleBuffer(true);
    EXPECT_FALSE(window.IsDoubleBuffered());
    window.SetDoubleBuffer(true);
    EXPECT_TRUE(window.IsDoubleBuffered());
}
