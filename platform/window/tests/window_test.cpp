// Windows offscreen: Qt's events become messages, painting and invalidation, scrolling,
// window device contexts, class fields, scroll bars, relations and handles.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/window/widget.h"
#include "platform/gdi/dc.h"
#include "platform/sys/clock.h"
#include "platform/window/tests/window_testing.h"

using namespace wintest;
namespace gdi = platform::gdi;

namespace {

QWidget* widgetOf(HWND h) {
    return Window::fromHandle(h);
}

// The position is given in client coordinates, but a Qt mouse event is relative to the whole
// widget, so a WS_BORDER window needs one pixel added on both axes: client (-3, -7) is sent as
// (-2, -6). Only WS_BORDER is allowed for. A window with WS_EX_CLIENTEDGE or another frame would
// need a larger offset here. The event goes straight to the widget, and the window's message
// appears in the log only after a drain().
void mouse(HWND h, QEvent::Type type, QPoint clientPos, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = widgetOf(h);
    const int b = static_cast<int>(GetWindowLong(h, GWL_STYLE) & WS_BORDER ? 1 : 0);
    const QPointF local = clientPos + QPoint(b, b);
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// The key event is sent directly to the widget of h, so Qt's own idea of the focus widget does not
// decide who gets it. The text is passed apart from the key code, because the tests need
// combinations such as Ctrl+Z with no text at all.
void key(HWND h, QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent e(type, qtKey, mods, text);
    QApplication::sendEvent(widgetOf(h), &e);
}

// Reads the retained client image, so x and y are client coordinates with no border offset. Tests
// that look at grab() instead see the whole widget and must add the frame width themselves.
gdi::Colour pixel(HWND h, int x, int y) {
    const QRgb c = Window::fromHandle(h)->clientImage().pixel(x, y);
    return gdi::RGB(qRed(c), qGreen(c), qBlue(c));
}

class DoubleClickWindows : public Windows {
protected:
    std::uint32_t classStyle() const override { return CS_DBLCLKS; }
};

}  // namespace

TEST_F(Windows, MouseEventsBecomeMessagesWithFlagsAndSignedCoordinates) {
    const HWND h = make();
    drain();
    struct Case {
        QEvent::Type type;
        Qt::MouseButton button;
        // The buttons held after the event, as Qt reports them: a press includes its own button
        // and a release no longer does.
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        QPoint at;
        std::uint32_t message;
        // Expected wParam, built from the held buttons and the modifiers. It describes the state
        // after the event, so releasing the left button with Control down gives MK_CONTROL alone,
        // without MK_LBUTTON.
        std::uintptr_t mk;
    };
    const Case cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {10, 20}, WM_LBUTTONDOWN, MK_LBUTTON},
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier, {11, 21}, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT},
        {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier, {12, 22}, WM_LBUTTONUP, MK_CONTROL},
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::NoModifier, {1, 2}, WM_RBUTTONDOWN, MK_RBUTTON},
        {QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, Qt::NoModifier, {1, 2}, WM_RBUTTONUP, 0},
        {QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton | Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
         {3, 4}, WM_MBUTTONDOWN, MK_MBUTTON | MK_LBUTTON | MK_SHIFT | MK_CONTROL},
        {QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, Qt::NoModifier, {3, 4}, WM_MBUTTONUP, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, because the counts below expect exactly one message and the right
        // and middle buttons repeat a position.
        log.clear();
        mouse(h, c.type, c.at, c.button, c.buttons, c.mods);
        // Sending the Qt event must not call the window procedure. The message waits as pending
        // input until drain() runs the loop, and the next two checks hold both halves of that
        // rule.
        EXPECT_TRUE(messagesOf(h, c.message).empty()) << "queued, not delivered at once";
        EXPECT_TRUE(MessageLoop::inputPending());
        drain();
        const auto got = messagesOf(h, c.message);
        ASSERT_EQ(got.size(), 1u) << c.message;
        EXPECT_EQ(got[0].wParam, c.mk) << c.message;
        EXPECT_EQ(GET_X_LPARAM(got[0].lParam), c.at.x());
        EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), c.at.y());
        // Without capture the cursor is asked first, for the client area.
        const auto cursor = messagesOf(h, WM_SETCURSOR);
        ASSERT_EQ(cursor.size(), 1u);
        // The low word of WM_SETCURSOR's lParam is the hit-test code. The high word, which names
        // the mouse message, is not checked here.
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(cursor[0].lParam)), static_cast<unsigned>(HTCLIENT));
    }
}

TEST_F(Windows, UnderCaptureCoordinatesGoNegativeAndGetKeyStateIsAsOfTheMessage) {
    // The border makes the widget and client origins differ, so this also checks that the frame is
    // subtracted from positions that lie outside the window.
    const HWND h = make(WS_VISIBLE | WS_BORDER);
    drain();
    // SetCapture answers the window that held the capture before, and nobody did.
    EXPECT_EQ(SetCapture(h), 0u);
    EXPECT_EQ(GetCapture(), h);
    log.clear();
    bool leftDownInHandler = false;
    onMessage = [&](HWND, const Message& m, bool& handled) {
        // No press is ever sent in this test. The button is known only from the buttons of the
        // move event, so GetKeyState can be right only if the state travels with the message. It
        // is sampled inside the handler for that reason. A negative result means the key is down.
        if (m.id == WM_MOUSEMOVE) leftDownInHandler = GetKeyState(VK_LBUTTON) < 0;
        // The hook only watches: with handled left false, the message still gets its normal
        // processing.
        handled = false;
        return std::intptr_t{0};
    };
    mouse(h, QEvent::MouseMove, {-3, -7}, Qt::NoButton, Qt::LeftButton);
    drain();
    const auto moves = messagesOf(h, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), -3);  // not 65533
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), -7);
    // Each coordinate takes 16 bits in two's complement: -3 is stored as 0x10000 - 3 = 0xFFFD.
    // Read without its sign that would be 65533, so the reader must sign-extend the word.
    EXPECT_EQ(static_cast<std::uint32_t>(moves[0].lParam) & 0xFFFF, 0xFFFDu);
    EXPECT_TRUE(leftDownInHandler);
    EXPECT_TRUE(messagesOf(h, WM_SETCURSOR).empty()) << "no cursor questions under capture";
    EXPECT_TRUE(ReleaseCapture());
    // The first call gave the capture up, so there is nothing left to release.
    EXPECT_FALSE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(Windows, KeysBecomeVirtualKeyCodesAndCharacters) {
    const HWND h = make();
    // Focus is set and its messages are drained before the cases start, since each case compares
    // the window's full list of messages and not just the key messages.
    SetFocus(h);
    drain();
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        QString text;
        // The virtual key names the key and not the character, so A with and without Shift has the
        // same code 'A', while the character is 'A' or 'a'.
        int vk;
        int character;  // 0: no WM_CHAR
    };
    // Control with a letter gives the letter's place in the alphabet as its character: Z is 26 and
    // A is 1. The Ctrl+Z case has empty text, so the character has to come from the key itself,
    // while Ctrl+A arrives with the text already holding 1. Keys such as End and Delete give no
    // character at all.
    const Case cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 8, 8},
        {Qt::Key_Return, Qt::NoModifier, "\r", 13, 13},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27, 27},
        {Qt::Key_End, Qt::NoModifier, "", 35, 0},
        {Qt::Key_Home, Qt::NoModifier, "", 36, 0},
        {Qt::Key_Left, Qt::NoModifier, "", 37, 0},
        {Qt::Key_Up, Qt::NoModifier, "", 38, 0},
        {Qt::Key_Right, Qt::NoModifier, "", 39, 0},
        {Qt::Key_Down, Qt::NoModifier, "", 40, 0},
        {Qt::Key_Delete, Qt::NoModifier, "", 46, 0},
        {Qt::Key_A, Qt::NoModifier, "a", 'A', 'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 'A', 'A'},
        {Qt::Key_Z, Qt::ControlModifier, "", 'Z', 26},
        {Qt::Key_A, Qt::ControlModifier, "\x01", 'A', 1},
        {Qt::Key_7, Qt::NoModifier, "7", '7', '7'},
    };
    for (const Case& c : cases) {
        log.clear();
        key(h, QEvent::KeyPress, c.qtKey, c.mods, c.text);
        key(h, QEvent::KeyRelease, c.qtKey, c.mods, c.text);
        drain();
        // The character must come between the key going down and coming up, so the list is
        // compared in order. The window receives nothing else for one keystroke.
        std::vector<std::uint32_t> expected{WM_KEYDOWN};
        if (c.character) expected.push_back(WM_CHAR);
        expected.push_back(WM_KEYUP);
        EXPECT_EQ(ids(h), expected) << c.vk;
        const auto down = messagesOf(h, WM_KEYDOWN);
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down[0].wParam, static_cast<std::uintptr_t>(c.vk));
        // Without this guard the index 0 would read from an empty list for the keys that make no
        // character.
        if (c.character) {
            EXPECT_EQ(messagesOf(h, WM_CHAR)[0].wParam, static_cast<std::uintptr_t>(c.character)) << c.vk;
        }
        EXPECT_EQ(messagesOf(h, WM_KEYUP)[0].wParam, static_cast<std::uintptr_t>(c.vk));
    }
}

TEST_F(Windows, DoubleClicksOnlyForClassesThatAskForThem) {
    // The time limit is tested to the millisecond, at 500 and 501, so time may move only when the
    // test advances it. The real clock is switched back on at the end of the test.
    MessageLoop::useManualClock(true);
    const HWND plain = make();
    drain();
    // How the second press arrives: as Qt's widgets get it (the double click alone), as
    // QTest sends it (its press, then the double click) or as a plain press.
    enum class Second { DblClickAlone, PressThenDblClick, Press };
    // Plays one click at (10, 10), then a second one at the given place after the pause, and
    // returns the ids of the messages that h received. A count above 2 adds more plain clicks with
    // the same pause before each. The log is cleared first, so the results of successive calls do
    // not mix.
    auto clicks = [&](HWND h, QPoint second, unsigned pause, Second how, int count = 2) {
        log.clear();
        mouse(h, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
        mouse(h, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
        // This is the only time that passes between the first and the second press, so the pause
        // is the exact interval being judged.
        platform::sys::advanceManualClock(pause);
        // The two conditions overlap for PressThenDblClick, which sends both events for one
        // physical press. The expected lists still hold a single button-down message for it, so
        // the pair has to be folded into one.
        if (how != Second::DblClickAlone) mouse(h, QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::LeftButton);
        if (how != Second::Press) mouse(h, QEvent::MouseButtonDblClick, second, Qt::LeftButton, Qt::LeftButton);
        mouse(h, QEvent::MouseButtonRelease, second, Qt::LeftButton, Qt::NoButton);
        for (int i = 2; i < count; ++i) {  // further clicks come as plain presses from Qt
            platform::sys::advanceManualClock(pause);
            mouse(h, QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::LeftButton);
            mouse(h, QEvent::MouseButtonRelease, second, Qt::LeftButton, Qt::NoButton);
        }
        drain();
        // Without capture, WM_SETCURSOR comes along with the mouse messages. It is left out so
        // that the lists show button messages only.
        std::vector<std::uint32_t> out;
        for (std::uint32_t id : ids(h))
            if (id != WM_SETCURSOR) out.push_back(id);
        return out;
    };
    const std::vector<std::uint32_t> pairs{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
    const std::vector<std::uint32_t> dbl{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};

    // The class style decides whether double clicks are reported, so a second class is registered
    // next to the fixture's own, under a name derived from it.
    ASSERT_TRUE(RegisterClass({className + "Dbl", CS_DBLCLKS, 0, 0}));
    // This window gets its own procedure, which writes to the same log as the fixture. Without
    // that, ids() would find nothing for it. It leaves each message unhandled.
    const HWND dblWindow = CreateWindowEx(0, className + "Dbl", WS_VISIBLE, 0, 0, 50, 50, 0, 0,
                                          [this](HWND hw, const Message& m, bool& handled) {
                                              log.push_back({hw, m});
                                              handled = false;
                                              return std::intptr_t{0};
                                          });
    made.push_back(dblWindow);
    drain();
    struct Case {
        bool asks;  // the class has CS_DBLCLKS
        QPoint second;
        unsigned pause;
        Second how;
        bool isDouble;
    };
    // The limits are inclusive. From a first click at (10, 10), a second at (12, 8) is 2 pixels
    // away on both axes and still counts, while (13, 10) and (10, 7) are 3 away on one axis and do
    // not. A pause of 500 ms counts and 501 does not.
    const Case cases[] = {
        // Without CS_DBLCLKS every press is a press, however Qt sends it.
        {false, {10, 10}, 100, Second::DblClickAlone, false},
        {false, {10, 10}, 100, Second::PressThenDblClick, false},
        {false, {10, 10}, 100, Second::Press, false},
        // With it: within 4 x 4 pixels and 500 ms, whether Qt saw a double click or not.
        {true, {10, 10}, 100, Second::DblClickAlone, true},
        {true, {12, 8}, 500, Second::DblClickAlone, true},
        {true, {10, 10}, 100, Second::PressThenDblClick, true},
        {true, {10, 10}, 450, Second::Press, true},
        {true, {13, 10}, 100, Second::DblClickAlone, false},
        {true, {10, 7}, 100, Second::DblClickAlone, false},
        {true, {10, 10}, 501, Second::DblClickAlone, false},
    };
    for (const Case& c : cases) {
        // One second is more than the 500 ms limit, so the last click of the previous case cannot
        // pair with the first click of this one.
        platform::sys::advanceManualClock(1000);  // no earlier click counts
        EXPECT_EQ(clicks(c.asks ? dblWindow : plain, c.second, c.pause, c.how), c.isDouble ? dbl : pairs)
            << c.asks << " " << c.second.x() << "," << c.second.y() << " after " << c.pause << " how "
            << static_cast<int>(c.how);
    }

    // A third quick click is a press again, and a fourth makes the next double click.
    platform::sys::advanceManualClock(1000);
    // With 120 ms between clicks, each press is close enough in time to the one before it. The
    // third is still a plain press because a double click uses up both of its presses, and a new
    // pair starts with the third. The fourth becomes a double click even though Qt sends it as an
    // ordinary press.
    EXPECT_EQ(clicks(dblWindow, {10, 10}, 120, Second::DblClickAlone, 4),
              (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                          WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    platform::sys::advanceManualClock(1000);
    EXPECT_EQ(clicks(plain, {10, 10}, 120, Second::DblClickAlone, 3),
              (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                          WM_LBUTTONUP}));
    MessageLoop::useManualClock(false);
}

TEST_F(Windows, InvalidationsGiveOneEraseAndOnePaintOverTheUnion) {
    const HWND h = make(WS_VISIBLE, 120, 100);
    drain();
    RECT clipBox{};
    int paints = 0;
    // The hook paints for itself and leaves other messages to the normal processing. It keeps the
    // clip box of the last paint in clipBox, which the checks after each drain() read.
    onMessage = [&](HWND hw, const Message& m, bool& handled) {
        if (m.id != WM_PAINT) {
            handled = false;
            return std::intptr_t{0};
        }
        ++paints;
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hw, &ps);
        gdi::DeviceContext::fromHandle(dc)->GetClipBox(&clipBox);
        // The rectangle told to the painter and the bounds the device context clips to must agree,
        // or a painter that trusts rcPaint would draw too little or too much.
        EXPECT_EQ(clipBox, ps.rcPaint);
        EndPaint(hw, &ps);
        handled = true;
        return std::intptr_t{0};
    };
    struct Case {
        bool eraseFirst, eraseSecond;
        int erases;
    };
    // Erase requests add up until the paint: if either invalidation asks for it, there is one
    // WM_ERASEBKGND, and if both ask there is still only one.
    for (const Case c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 1}}) {
        log.clear();
        paints = 0;
        const RECT a{10, 10, 30, 20}, b{50, 40, 70, 60};
        InvalidateRect(h, &a, c.eraseFirst);
        InvalidateRect(h, &b, c.eraseSecond);
        drain();
        EXPECT_EQ(messagesOf(h, WM_ERASEBKGND).size(), static_cast<std::size_t>(c.erases));
        EXPECT_EQ(paints, 1);
        // The clip box is the smallest rectangle round both areas: left and top come from a, right
        // and bottom from b.
        EXPECT_EQ(clipBox, (RECT{10, 10, 70, 60}));
    }
    // Everything, and outside the client area nothing.
    log.clear();
    InvalidateRect(h, nullptr, false);
    // The client area is 120 x 100, so this rectangle lies wholly outside it. It asks for an
    // erase, but since it adds no area its request is dropped too, and the paint that follows is
    // the unerased one of the full client area.
    const RECT outside{200, 200, 300, 300};
    InvalidateRect(h, &outside, true);
    drain();
    EXPECT_EQ(clipBox, (RECT{0, 0, 120, 100}));
    EXPECT_TRUE(messagesOf(h, WM_ERASEBKGND).empty());
    // Swapped corners, and doubles truncated toward zero.
    struct Sides {
        double l, t, r, b;
        RECT box;
    };
    // The second case is cut to (30, 40, 20, 10) and then has its corners put in order, giving
    // (20, 10, 30, 40). In the third, -5.5 and -7.2 become -5 and -7, which clipping to the client
    // area raises to 0. Truncation also shows in 5.99, which becomes 5 and not 6.
    for (const Sides& c : {Sides{-0.9, 0.9, 10.7, 5.99, {0, 0, 10, 5}}, Sides{30.5, 40.2, 20.9, 10.1, {20, 10, 30, 40}},
                           Sides{-5.5, -7.2, 3.3, 2.8, {0, 0, 3, 2}}}) {
        EXPECT_TRUE(InvalidateRect(h, c.l, c.t, c.r, c.b, false));
        drain();
        EXPECT_EQ(clipBox, c.box) << c.l << " " << c.t << " " << c.r << " " << c.b;
    }
    // Nothing invalid: no paint at all.
    paints = 0;
    drain();
    EXPECT_EQ(paints, 0);
}

TEST_F(Windows, DefaultEraseFillsTheUpdateRegionWithTheClassBrush) {
    const HWND h = make(WS_VISIBLE, 60, 40);
    drain();
    EXPECT_EQ(pixel(h, 5, 5), gdi::RGB(255, 255, 255));  // COLOR_WINDOW
    const gdi::Handle red = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
    // SetClassLong answers the old value. A class background can be a system colour index plus one
    // instead of a brush: COLOR_WINDOW is 5, hence 6.
    EXPECT_EQ(SetClassLong(h, GCL_HBRBACKGROUND, red), 6);
    const RECT r{10, 10, 20, 20};
    InvalidateRect(h, &r, true);
    drain();
    EXPECT_EQ(pixel(h, 10, 10), gdi::RGB(255, 0, 0));
    EXPECT_EQ(pixel(h, 19, 19), gdi::RGB(255, 0, 0));
    // Right and bottom are exclusive, so the erased area ends at pixel 19 and pixel 20 keeps its
    // old colour.
    EXPECT_EQ(pixel(h, 20, 20), gdi::RGB(255, 255, 255));
    // The class must stop referring to the brush before the brush is deleted, since a later erase
    // would otherwise use a dead handle.
    SetClassLong(h, GCL_HBRBACKGROUND, 6);
    gdi::DeleteObject(red);
}

TEST_F(Windows, UpdateWindowPaintsAtOnce) {
    const HWND h = make();
    drain();
    log.clear();
    const RECT r{0, 0, 5, 5};
    InvalidateRect(h, &r, false);
    // UpdateWindow does not wait for the loop: the paint is already in the log on the next line,
    // before any drain().
    UpdateWindow(h);
    EXPECT_EQ(messagesOf(h, WM_PAINT).size(), 1u);
    drain();
    EXPECT_EQ(messagesOf(h, WM_PAINT).size(), 1u);  // nothing left for the loop
    // The update region is empty now, and an empty region means no WM_PAINT, so the count stays at
    // one.
    UpdateWindow(h);
    EXPECT_EQ(messagesOf(h, WM_PAINT).size(), 1u);
}

TEST_F(Windows, WindowDcDrawingShowsInAGrabWithoutALoopTurn) {
    const HWND h = make(WS_VISIBLE | WS_BORDER, 60, 40);
    drain();
    // The baseline for the comparison at the end. It is taken before any drawing, frame included.
    const QImage before = Window::fromHandle(h)->grab().toImage();
    const HDC hdc = GetDC(h);
    auto* dc = gdi::DeviceContext::fromHandle(hdc);
    ASSERT_NE(dc, nullptr);
    dc->SetROP2(gdi::R2_XORPEN);
    const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 1, gdi::RGB(255, 255, 255));
    // The earlier pen is kept because it has to be selected again before the new one is deleted. A
    // pen should not be deleted while a device context still holds it.
    const gdi::Handle old = dc->SelectObject(pen);
    dc->MoveToEx(5, 10, nullptr);
    dc->LineTo(30, 10);
    // No loop turn: the grab shows the line (white XOR white = black), border offset 1.
    QImage shown = Window::fromHandle(h)->grab().toImage();
    EXPECT_EQ(shown.pixel(1 + 5, 1 + 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(shown.pixel(1 + 29, 1 + 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(shown.pixel(1 + 30, 1 + 10) & 0xFFFFFF, 0xFFFFFFu);  // LineTo leaves out its end
    dc->MoveToEx(5, 10, nullptr);
    // The line is black after the first pass, and black XOR white is white again, so the same
    // stroke removes itself.
    dc->LineTo(30, 10);  // XOR twice restores
    dc->SelectObject(old);
    gdi::DeleteObject(pen);
    EXPECT_EQ(ReleaseDC(h, hdc), 1);
    // The device context was given back on the line before, so its handle no longer counts.
    EXPECT_EQ(ReleaseDC(h, hdc), 0);
    EXPECT_EQ(Window::fromHandle(h)->grab().toImage(), before);
}

// The overlay is shown over the retained image without entering it, and stays through the
// window's own painting.
TEST_F(Windows, AnOverlayIsShownOverThePaintingAndLeavesTheImage) {
    const HWND h = make(WS_VISIBLE | WS_BORDER, 60, 40);
    drain();
    // Two baselines: the client image is the window's own content, and the grab is what is shown.
    // The overlay may change the second but never the first.
    const QImage image = Window::fromHandle(h)->clientImage();
    const QImage before = Window::fromHandle(h)->grab().toImage();
    ASSERT_TRUE(SetWindowOverlay(h, [](HDC hdc) {
        gdi::DeviceContext::fromHandle(hdc)->FillRect(RECT{10, 10, 20, 20}, gdi::GetStockObject(gdi::BLACK_BRUSH));
    }));
    // Looks at two client points, shifted by the one-pixel border: (15, 15) lies inside the
    // overlay's square and must be black, (25, 15) lies to its right and must not be. The second
    // point rules out a window that has simply gone black.
    const auto shownBlack = [&] {
        const QImage shown = Window::fromHandle(h)->grab().toImage();
        return (shown.pixel(1 + 15, 1 + 15) & 0xFFFFFF) == 0u && (shown.pixel(1 + 25, 1 + 15) & 0xFFFFFF) != 0u;
    };
    EXPECT_TRUE(shownBlack());
    EXPECT_EQ(Window::fromHandle(h)->clientImage(), image) << "the image is the window's own";
    // A full repaint with erase would wipe the square if it had been drawn into the image, so this
    // shows that the overlay is put on again afterwards.
    InvalidateRect(h, nullptr, true);
    UpdateWindow(h);
    EXPECT_TRUE(shownBlack()) << "over the window's repaint";
    // An empty function takes the overlay away, and the grab must then match the first one pixel
    // for pixel.
    EXPECT_TRUE(SetWindowOverlay(h, {}));
    EXPECT_EQ(Window::fromHandle(h)->grab().toImage(), before);
    EXPECT_FALSE(SetWindowOverlay(0, {}));
}

TEST_F(Windows, ScrollWindowMovesPixelsAndInvalidatesTheStrip) {
    const HWND h = make(WS_VISIBLE, 80, 60);
    drain();
    const HDC hdc = GetDC(h);
    const RECT square{20, 20, 30, 30};
    gdi::DeviceContext::fromHandle(hdc)->FillRect(square, gdi::GetStockObject(gdi::BLACK_BRUSH));
    ReleaseDC(h, hdc);
    struct Case {
        int dx, dy;
        RECT strip;
    };
    // The strip is the part that the moved pixels leave behind. Moving right by 5 uncovers columns
    // 0 to 4, and moving up by 3 uncovers the last three rows, 57 to 59 of 60.
    for (const Case c : {Case{5, 0, {0, 0, 5, 60}}, Case{0, -3, {0, 57, 80, 60}}}) {
        ScrollWindow(h, c.dx, c.dy);
        RECT update{};
        EXPECT_TRUE(GetUpdateRect(h, &update, false));
        EXPECT_EQ(update, c.strip);
        // The strip is painted before the next scroll. Otherwise the second update rectangle would
        // also take in the first strip.
        drain();
    }
    // The square moved by (5, -3).
    EXPECT_EQ(pixel(h, 25, 17), gdi::RGB(0, 0, 0));
    // The square covered 20 to 29 on both axes, so it now covers columns 25 to 34 and rows 17 to
    // 26. The corners (25, 17) and (34, 26) are black, and the three neighbours checked next are
    // just outside.
    EXPECT_EQ(pixel(h, 34, 26), gdi::RGB(0, 0, 0));
    EXPECT_EQ(pixel(h, 24, 17), gdi::RGB(255, 255, 255));
    EXPECT_EQ(pixel(h, 35, 26), gdi::RGB(255, 255, 255));
    EXPECT_EQ(pixel(h, 25, 27), gdi::RGB(255, 255, 255));
}

TEST_F(Windows, ClassCursorAndBrushServeEveryWindowOfTheClass) {
    const HWND a = make();
    const HWND b = make();
    drain();
    const HCURSOR arrow = LoadCursor(IDC_ARROW), cross = LoadCursor(IDC_CROSS);
    // The cursor is set through one window and read through the other, because the field belongs
    // to the class and not to the window. The answer is the cursor that was there before.
    EXPECT_EQ(SetClassLong(a, GCL_HCURSOR, static_cast<std::intptr_t>(cross)), static_cast<std::intptr_t>(arrow));
    EXPECT_EQ(GetClassLong(b, GCL_HCURSOR), static_cast<std::intptr_t>(cross));
    // The default answer to WM_SETCURSOR sets the class cursor.
    SetCursor(arrow);
    // The low word of lParam is the hit-test code and the high word the mouse message that caused
    // the question. An answer of 1 says that the cursor has been set.
    EXPECT_EQ(SendMessage(b, WM_SETCURSOR, b, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(GetCursor(), cross);
    EXPECT_EQ(SendMessage(b, WM_SETCURSOR, b, MAKELPARAM(2, WM_MOUSEMOVE)), 0);  // not the client area
    // Puts the class cursor back, this time through the other window.
    EXPECT_EQ(SetClassLong(b, GCL_HCURSOR, static_cast<std::intptr_t>(arrow)), static_cast<std::intptr_t>(cross));
    EXPECT_EQ(GetClassLong(a, GCL_HBRBACKGROUND), 6);
    EXPECT_EQ(GetClassLong(a, -99), 0);
}

TEST_F(Windows, CursorsAnswerTheOldOneAndSystemCursorsStay) {
    const int ids[] = {IDC_ARROW, IDC_WAIT, IDC_CROSS, IDC_SIZEWE, IDC_SIZENS};
    for (int id : ids) {
        const HCURSOR c = LoadCursor(id);
        ASSERT_NE(c, 0u) << id;
        // Loading the same system cursor twice gives the same handle, which is why DestroyCursor
        // below refuses it: other users may hold it.
        EXPECT_EQ(LoadCursor(id), c) << "shared";
        EXPECT_EQ(cursorId(c), id);
        EXPECT_FALSE(DestroyCursor(c));
        EXPECT_EQ(cursorId(c), id);
    }
    EXPECT_EQ(LoadCursor(12345), 0u);
    const HCURSOR wait = LoadCursor(IDC_WAIT);
    const HCURSOR before = SetCursor(wait);
    EXPECT_EQ(SetCursor(LoadCursor(IDC_SIZENS)), wait);
    // SetCursor still answers the current cursor when it refuses the new one, so the return value
    // alone does not tell a caller that the change failed.
    EXPECT_EQ(SetCursor(0x00123456u), LoadCursor(IDC_SIZENS)) << "a forged cursor changes nothing";
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_SIZENS));
    SetCursor(before);
}

TEST_F(Windows, ScrollBarsHideAtAnEmptyRangeAndTheClientGrows) {
    const HWND h = make(WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 100, 80);
    drain();
    RECT client{};
    GetClientRect(h, &client);
    // Each bar takes 16 pixels: 100 - 16 = 84 wide and 80 - 16 = 64 high.
    EXPECT_EQ(client, (RECT{0, 0, 84, 64}));
    // Hiding one bar in the WM_SIZE of the other's hiding re-enters WM_SIZE.
    onMessage = [&](HWND hw, const Message& m, bool& handled) {
        if (m.id == WM_SIZE && LOWORD(static_cast<std::uintptr_t>(m.lParam)) == 100 && GetScrollPos(hw, SB_HORZ) == 0)
            SetScrollRange(hw, SB_HORZ, 0, 0, true);
        handled = false;
        return std::intptr_t{0};
    };
    log.clear();
    // Hiding the vertical bar widens the client to 100 x 64. The hook then hides the horizontal
    // bar from inside that WM_SIZE, which sends a nested one with 100 x 80. The hook's condition
    // holds for the nested message too, but the range is already empty, so its call changes no
    // size and the recursion ends there.
    SetScrollRange(h, SB_VERT, 0, 0, true);
    std::vector<std::pair<int, int>> sizes;
    for (const Message& m : messagesOf(h, WM_SIZE))
        sizes.emplace_back(LOWORD(static_cast<std::uintptr_t>(m.lParam)), HIWORD(static_cast<std::uintptr_t>(m.lParam)));
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{100, 64}, {100, 80}}));
    GetClientRect(h, &client);
    EXPECT_EQ(client, (RECT{0, 0, 100, 80}));
    onMessage = nullptr;
    // Shown again with a range; positions are clamped to it.
    SetScrollRange(h, SB_VERT, 0, 32767, true);
    GetClientRect(h, &client);
    EXPECT_EQ(client, (RECT{0, 0, 84, 80}));
    // The answer is the old position, 0, and not the one just set. The request for 40000 is cut to
    // the upper end of the range, 32767.
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 40000, true), 0);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 32767);
    EXPECT_EQ(SetScrollPos(h, SB_VERT, -5, true), 32767);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
    // Hides the bar although its range is not empty, and the client gets the 16 pixels back as it
    // does with an empty range.
    ShowScrollBar(h, SB_VERT, false);
    GetClientRect(h, &client);
    EXPECT_EQ(client, (RECT{0, 0, 100, 80}));
}

TEST_F(Windows, EveryScrollGestureEndsWithEndScroll) {
    const HWND h = make(WS_VISIBLE | WS_VSCROLL, 60, 200);
    SetScrollRange(h, SB_VERT, 0, 32767, true);
    // A position near the middle leaves room on both sides of the thumb, so both page areas exist
    // and can be clicked.
    SetScrollPos(h, SB_VERT, 16000, true);
    drain();
    QScrollBar* bar = scrollBarWidget(h, SB_VERT);
    ASSERT_NE(bar, nullptr);
    // Asks the style where a part of the bar lies, using the bar's present values, so the clicks
    // hit the right part whatever the style's layout is.
    auto rectOf = [&](QStyle::SubControl part) {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        opt.upsideDown = false;
        opt.subControls = QStyle::SC_All;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
    };
    // A move event names no button as its cause. Only the set of held buttons tells that it is
    // part of a drag.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, bar->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    auto codes = [&] {
        std::vector<int> out;
        // The low word of wParam is the scroll code. The high word holds the thumb position and is
        // read separately below.
        for (const Message& m : messagesOf(h, WM_VSCROLL)) out.push_back(static_cast<int>(LOWORD(m.wParam)));
        return out;
    };
    struct Case {
        QStyle::SubControl part;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{QStyle::SC_ScrollBarAddLine, {SB_LINEDOWN, SB_ENDSCROLL}},
                          Case{QStyle::SC_ScrollBarSubLine, {SB_LINEUP, SB_ENDSCROLL}},
                          Case{QStyle::SC_ScrollBarAddPage, {SB_PAGEDOWN, SB_ENDSCROLL}},
                          Case{QStyle::SC_ScrollBarSubPage, {SB_PAGEUP, SB_ENDSCROLL}}}) {
        log.clear();
        const QPoint at = rectOf(c.part).center();
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
        drain();
        EXPECT_EQ(codes(), c.expected) << c.part;
        // Nothing in this test answers WM_VSCROLL by moving the thumb, so the position must still
        // be 16000. That also gives each case the same geometry to click on.
        EXPECT_EQ(GetScrollPos(h, SB_VERT), 16000) << "the window moves the thumb, not the bar";
    }
    // A thumb drag: tracking while it moves, the position at release, then the end.
    log.clear();
    const QPoint from = rectOf(QStyle::SC_ScrollBarSlider).center();
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(0, 20), Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(0, 40), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(0, 40), Qt::NoButton);
    drain();
    const auto got = codes();
    // At least one tracking message, the final position and the end. The indexing from the back
    // below relies on this minimum. The number of tracking messages is left open.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[got.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(got.back(), SB_ENDSCROLL);
    for (std::size_t i = 0; i + 2 < got.size(); ++i) EXPECT_EQ(got[i], SB_THUMBTRACK);
    const auto all = messagesOf(h, WM_VSCROLL);
    // The third entry from the end is the last tracking message and the second from the end is the
    // release, so both must name the same place. The drag went downwards, so that place is beyond
    // 16000.
    const unsigned last = HIWORD(all[all.size() - 3].wParam), at = HIWORD(all[all.size() - 2].wParam);
    EXPECT_EQ(at, last);
    EXPECT_GT(at, 16000u);
    EXPECT_LE(at, 32767u);
}

TEST_F(Windows, BordersEdgesAndBarsShapeTheClientArea) {
    struct Case {
        std::uint32_t style, ex;
        RECT client;
        int offset;
    };
    // A border takes 1 pixel on each side, a client edge 2, and both together 3. The last case
    // also loses 16 pixels of width to the bar: 100 - 6 - 16 = 78, and 80 - 6 = 74.
    const Case cases[] = {
        {0, 0, {0, 0, 100, 80}, 0},
        {WS_BORDER, 0, {0, 0, 98, 78}, 1},
        {0, WS_EX_CLIENTEDGE, {0, 0, 96, 76}, 2},
        {WS_BORDER | WS_VSCROLL, WS_EX_CLIENTEDGE, {0, 0, 78, 74}, 3},
    };
    for (const Case& c : cases) {
        const HWND h = make(WS_VISIBLE | c.style, 100, 80, 0, c.ex, 40, 30);
        RECT client{}, window{};
        GetClientRect(h, &client);
        EXPECT_EQ(client, c.client) << c.style;
        GetWindowRect(h, &window);
        EXPECT_EQ(window.right - window.left, 100);
        POINT p{0, 0};
        // Maps the client's origin to the screen. Its distance from the window's corner is the
        // frame width, which the bar does not change as it stands on the right.
        ClientToScreen(h, &p);
        EXPECT_EQ(p.x, window.left + c.offset);
        EXPECT_EQ(p.y, window.top + c.offset);
        ScreenToClient(h, &p);
        EXPECT_EQ(p, (POINT{0, 0}));
    }
}

TEST_F(Windows, TheSunkenEdgeFillsEveryFramePixel) {
    // Two rings: grey above and left with white below and right outside, black and light
    // grey inside; a plain border adds a black ring round both. The client stays white.
    const QColor grey(128, 128, 128), white(255, 255, 255), black(0, 0, 0), light(192, 192, 192);
    for (const std::uint32_t style : {0u, static_cast<std::uint32_t>(WS_BORDER)}) {
        SCOPED_TRACE(style);
        const HWND h = make(WS_VISIBLE | style, 30, 20, 0, WS_EX_CLIENTEDGE);
        const QImage shot = Window::fromHandle(h)->grab().toImage();
        // With a border, b moves both rings inwards by one pixel. Counted from the right edge, the
        // outer ring is at w - 1 - b, the inner one at w - 2 - b, and the client ends at w - 3 -
        // b: without a border these are columns 29, 28 and 27.
        const int b = style ? 1 : 0, w = 30, ht = 20;
        if (b) {
            EXPECT_EQ(shot.pixelColor(0, 0), black);
            EXPECT_EQ(shot.pixelColor(w - 1, ht - 1), black);
        }
        EXPECT_EQ(shot.pixelColor(b + 5, b), grey);
        EXPECT_EQ(shot.pixelColor(b, b + 5), grey);
        EXPECT_EQ(shot.pixelColor(w - 1 - b, b + 5), white) << "the last column";
        EXPECT_EQ(shot.pixelColor(b + 5, ht - 1 - b), white) << "the last row";
        EXPECT_EQ(shot.pixelColor(w - 1 - b, ht - 1 - b), white);
        EXPECT_EQ(shot.pixelColor(b + 5, b + 1), black);
        EXPECT_EQ(shot.pixelColor(w - 2 - b, b + 5), light);
        EXPECT_EQ(shot.pixelColor(b + 5, ht - 2 - b), light);
        // The client's last column and row are its own.
        EXPECT_EQ(shot.pixelColor(w - 3 - b, ht - 3 - b), white);
        EXPECT_EQ(shot.pixelColor(b + 2, b + 2), white);
    }
}

TEST_F(Windows, ChildrenParentsOwnersAndTheWalks) {
    // The client edge puts the client origin 2 pixels inside the window's corner, so a child
    // placed from the wrong corner would fail the position checks below.
    const HWND top = make(WS_VISIBLE, 200, 150, 0, WS_EX_CLIENTEDGE, 100, 100);
    const HWND first = make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 50, 40, top, 0, 10, 10);
    const HWND second = make(WS_CHILD | WS_VISIBLE, 50, 40, top, 0, 100, 10);
    const HWND hidden = make(WS_CHILD, 20, 20, top, 0, 0, 100);
    ASSERT_TRUE(first && second && hidden);
    EXPECT_EQ(GetParent(first), top);
    EXPECT_EQ(GetParent(top), 0u);
    // The newest child is in front.
    EXPECT_EQ(GetWindow(top, GW_CHILD), hidden);
    EXPECT_EQ(GetWindow(hidden, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), 0u);
    EXPECT_EQ(GetWindow(first, GW_HWNDPREV), second);
    // A child's place is in the parent's client area.
    RECT r{};
    GetWindowRect(first, &r);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    EXPECT_EQ(r.left, origin.x + 10);
    EXPECT_EQ(r.top, origin.y + 10);
    EXPECT_EQ(WindowFromPoint({origin.x + 15, origin.y + 15}), first);
    // The point is inside the hidden child, which covers (0, 100) to (20, 120), yet the parent
    // answers. After ShowWindow the same point finds the child.
    EXPECT_EQ(WindowFromPoint({origin.x + 5, origin.y + 105}), top) << "hidden children are passed over";
    // Column 75 lies in the gap between the first child, which ends at 60, and the second, which
    // starts at 100.
    EXPECT_EQ(WindowFromPoint({origin.x + 75, origin.y + 5}), top);
    EXPECT_FALSE(IsWindowVisible(hidden));
    ShowWindow(hidden, SW_SHOW);
    EXPECT_EQ(WindowFromPoint({origin.x + 5, origin.y + 105}), hidden);
    EnableWindow(first, false);
    EXPECT_EQ(WindowFromPoint({origin.x + 15, origin.y + 15}), top) << "disabled windows are passed over";
    EXPECT_FALSE(IsWindowEnabled(first));
    // EnableWindow answers whether the window was disabled before the call, so true here reports
    // the old state and not success.
    EXPECT_TRUE(EnableWindow(first, true));
    // Owners of top-level windows, and the z-order walk of ours.
    const HWND popup = make(WS_POPUP | WS_VISIBLE, 30, 30, 0, 0, 0, 0);
    // For a top-level window this field sets the owner, and the answer is the old owner, here
    // none. GetParent then reports the owner, although the popup is not a child.
    EXPECT_EQ(SetWindowLong(popup, GWL_HWNDPARENT, top), 0);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
    EXPECT_EQ(GetParent(popup), top);
    EXPECT_EQ(topLevelWindows().front(), popup);
    // The zeros for place and size are ignored because of the two flags, so only the z-order
    // changes.
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(topLevelWindows().front(), top);
    EXPECT_EQ(GetWindow(top, GW_HWNDNEXT), popup);
    // Size without moving: WM_SIZE with the new client size.
    log.clear();
    SetWindowPos(first, 0, 0, 0, 70, 45, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(messagesOf(first, WM_SIZE).size(), 1u);
    // This child has no frame, so its client size equals the window size of 70 x 45.
    EXPECT_EQ(messagesOf(first, WM_SIZE)[0].lParam, MAKELPARAM(70, 45));
    GetWindowRect(first, &r);
    EXPECT_EQ(r.left, origin.x + 10);
}

TEST_F(Windows, DestroyTellsParentsFirstAndChildrenLastAndEndsTheHandles) {
    const HWND top = make();
    const HWND child = make(WS_CHILD | WS_VISIBLE, 10, 10, top);
    const HWND grandchild = make(WS_CHILD | WS_VISIBLE, 5, 5, child);
    // Focus and capture are placed on two different descendants to show that destroying only the
    // top window gives up both.
    SetFocus(grandchild);
    SetCapture(child);
    log.clear();
    EXPECT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, std::uint32_t>> order;
    for (const Logged& l : log)
        if (l.m.id == WM_DESTROY || l.m.id == WM_NCDESTROY) order.emplace_back(l.window, l.m.id);
    // WM_DESTROY goes down the tree, so a parent can still reach its children when it is told.
    // WM_NCDESTROY comes back up, so it is the last of the two for each window and the top window
    // ends after its descendants.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, std::uint32_t>>{{top, WM_DESTROY},
                                                                  {child, WM_DESTROY},
                                                                  {grandchild, WM_DESTROY},
                                                                  {grandchild, WM_NCDESTROY},
                                                                  {child, WM_NCDESTROY},
                                                                  {top, WM_NCDESTROY}}));
    for (HWND h : {top, child, grandchild}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(DestroyWindow(h));
    }
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(GetCapture(), 0u);
    made.clear();
}

TEST_F(Windows, FocusMessagesNameTheOtherWindow) {
    const HWND a = make();
    const HWND b = make();
    SetFocus(0);
    log.clear();
    EXPECT_EQ(SetFocus(a), 0u);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    ASSERT_EQ(messagesOf(a, WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(messagesOf(a, WM_SETFOCUS)[0].wParam, 0u);
    ASSERT_EQ(messagesOf(a, WM_KILLFOCUS).size(), 1u);
    // wParam of WM_KILLFOCUS names the window that gains the focus, and wParam of WM_SETFOCUS the
    // one that loses it, or 0 if there was none.
    EXPECT_EQ(messagesOf(a, WM_KILLFOCUS)[0].wParam, b);
    EXPECT_EQ(messagesOf(b, WM_SETFOCUS)[0].wParam, a);
    // A disabled window takes no focus.
    EnableWindow(a, false);
    // The answer 0 means refusal here, as the previous holder was b and keeps the focus.
    EXPECT_EQ(SetFocus(a), 0u);
    EXPECT_EQ(GetFocus(), b);
}

TEST_F(Windows, ForgedAndStaleHandlesFailEverywhere) {
    const HWND live = make();
    const HWND stale = make();
    DestroyWindow(stale);
    // Four kinds of bad handle: null, one whose window has ended, the number next to a live one,
    // and a live one with a high bit set. The last must fail too, so a lookup may not ignore the
    // upper bits of the handle.
    for (HWND h : {HWND{0}, stale, live + 1, live | 0x40000000u}) {
        RECT r{};
        POINT p{};
        EXPECT_FALSE(GetClientRect(h, &r)) << h;
        EXPECT_FALSE(ClientToScreen(h, &p));
        EXPECT_FALSE(InvalidateRect(h, nullptr, true));
        EXPECT_EQ(GetDC(h), 0);
        EXPECT_EQ(SetTimer(h, 1, 100), 0u);
        EXPECT_EQ(SetCapture(h), 0u);
        EXPECT_EQ(GetClassLong(h, GCL_HCURSOR), 0);
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_EQ(Window::fromHandle(h), nullptr);
    }
    EXPECT_FALSE(RegisterClass({className, 0, 0, 0})) << "a taken name";
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", 0, 0, 0, 10, 10), 0u);
    EXPECT_EQ(CreateWindowEx(0, className, WS_CHILD, 0, 0, 10, 10, stale), 0u) << "a child needs a live parent";
}

TEST_F(Windows, CreateRefusedByItsProcedure) {
    onMessage = [](HWND, const Message& m, bool& handled) {
        // Claims WM_CREATE alone and answers it with -1, which refuses the creation. Other
        // messages stay unhandled.
        handled = m.id == WM_CREATE;
        return std::intptr_t{handled ? -1 : 0};
    };
    EXPECT_EQ(make(), 0u);
    // The caller gets 0 and never learns the handle, so it is taken from the first log entry. The
    // window did exist for a while, which is why WM_DESTROY and WM_NCDESTROY follow the refused
    // WM_CREATE.
    EXPECT_EQ(ids(log.empty() ? 0 : log.front().window),
              (std::vector<std::uint32_t>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

namespace {
// A window of its own class, as views and controls derive theirs.
class CountingWindow : public Window {
public:
    // Answers WM_USER with a number that grows by one on each call, so a test can see that the
    // message reached this very object. Other messages are passed on by clearing handled.
    std::intptr_t windowProc(const Message& m, bool& handled) override {
        if (m.id == WM_USER) {
            handled = true;
            return ++count;
        }
        handled = false;
        return 0;
    }
    int count = 0;
};
}  // namespace

TEST_F(Windows, SubclassObjectsStayWithTheirOwnerAfterTheWindowEnds) {
    const HWND parent = make();
    auto child = std::make_unique<CountingWindow>();
    // The object itself is the window here: its windowProc gets the messages, and the unique_ptr
    // keeps ownership even though the window has a parent.
    ASSERT_TRUE(child->createWindow(className, WS_CHILD | WS_VISIBLE, 0, 0, 0, 20, 20, parent));
    const HWND h = child->handle();
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1);
    EXPECT_EQ(Window::fromHandle(h), child.get());
    DestroyWindow(parent);  // the child's window ends, its object stays
    made.clear();
    drain();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(child->handle(), 0u);
    // A Qt parent deletes its child widgets along with itself. The object must therefore be
    // detached when its window ends, or it would be deleted once by the parent and again by the
    // unique_ptr.
    EXPECT_EQ(child->parentWidget(), nullptr);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    child.reset();  // the owner deletes it
    // A live one deleted by its owner ends its window too.
    auto other = std::make_unique<CountingWindow>();
    ASSERT_TRUE(other->createWindow(className, WS_VISIBLE, 0, 0, 0, 20, 20));
    const HWND o = other->handle();
    other.reset();
    EXPECT_FALSE(IsWindow(o));
}

TEST_F(Windows, PaintingNeverLeavesTheUpdateRegion) {
    const HWND h = make(WS_VISIBLE, 60, 40);
    drain();
    onMessage = [&](HWND hw, const Message& m, bool& handled) {
        handled = m.id == WM_PAINT;
        if (!handled) return std::intptr_t{0};
        PAINTSTRUCT ps;
        auto* dc = gdi::DeviceContext::fromHandle(BeginPaint(hw, &ps));
        dc->SelectClipRgn(0);  // removes what was selected, not the update region
        // Saving and restoring the state must not lift the limit either, so it is tried before the
        // fill, which covers the full 60 x 40 client area.
        const int saved = dc->SaveDC();
        dc->RestoreDC(saved);
        dc->FillRect({0, 0, 60, 40}, gdi::GetStockObject(gdi::BLACK_BRUSH));
        EndPaint(hw, &ps);
        return std::intptr_t{0};
    };
    const RECT r{10, 10, 20, 15};
    InvalidateRect(h, &r, false);
    drain();
    // The update rectangle covers columns 10 to 19 and rows 10 to 14. Two opposite corners of it
    // are black, and the pixels just right of it, left of it and below it are still white.
    EXPECT_EQ(pixel(h, 10, 10), gdi::RGB(0, 0, 0));
    EXPECT_EQ(pixel(h, 19, 14), gdi::RGB(0, 0, 0));
    EXPECT_EQ(pixel(h, 20, 14), gdi::RGB(255, 255, 255));
    EXPECT_EQ(pixel(h, 9, 10), gdi::RGB(255, 255, 255));
    EXPECT_EQ(pixel(h, 10, 15), gdi::RGB(255, 255, 255));
}
