// Live input and the busy cursor against a real X server (run under Xvfb): the key state
// and pointer read without pumping, the wait cursor set by a worker while the loop's
// thread sleeps, and clicks sent through XTest as the windows receive them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "platform/testing/live_input.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/stdcontrols.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"
#include "platform/window/tests/window_testing.h"

using namespace platform::win;
using platform::testing::FakeUser;
using platform::testing::runLoopFor;
using wintest::app;

TEST(LiveInput, AsyncKeyStateAndPointerWithoutPumping) {
    app();
    ASSERT_TRUE(liveInputFromServer());
    FakeUser user;
    const xcb_keycode_t esc = user.escape();
    ASSERT_NE(esc, 0);
    EXPECT_FALSE(GetAsyncKeyState(VK_ESCAPE) < 0);
    user.key(esc, true);
    EXPECT_TRUE(GetAsyncKeyState(VK_ESCAPE) < 0);  // no pump in between
    EXPECT_FALSE(GetKeyState(VK_ESCAPE) < 0) << "no message handled yet";
    user.key(esc, false);
    EXPECT_FALSE(GetAsyncKeyState(VK_ESCAPE) < 0);
    user.button(true);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) < 0);
    user.button(false);
    EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) < 0);
    user.moveTo(40, 50);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p, (POINT{40, 50}));
}

TEST(LiveInput, BusyCursorFromAWorkerWhileTheLoopSleeps) {
    app();
    ASSERT_TRUE(RegisterClass({"LiveBusy", 0, LoadCursor(IDC_ARROW), 6}));
    const HWND h = CreateWindowEx(0, "LiveBusy", WS_VISIBLE, 10, 10, 100, 100);
    ASSERT_NE(h, 0u);
    for (int i = 0; i < 10; ++i) MessageLoop::pumpOnce();
    std::atomic<bool> shownByWorker{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        showBusyCursorFromAnyThread(true);
        shownByWorker = busyCursorShown();
    });
    // The loop's thread is blocked all along.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    worker.join();
    EXPECT_TRUE(shownByWorker);
    showBusyCursorFromAnyThread(false);
    EXPECT_FALSE(busyCursorShown());
    // Never under capture.
    SetCapture(h);
    std::thread([] { showBusyCursorFromAnyThread(true); }).join();
    EXPECT_FALSE(busyCursorShown());
    ReleaseCapture();
    DestroyWindow(h);
    for (int i = 0; i < 5; ++i) MessageLoop::pumpOnce();
}

namespace {

bool isButtonMessage(std::uint32_t id) { return id >= WM_LBUTTONDOWN && id <= WM_MBUTTONDBLCLK; }

// The screen point of a window's client point.
POINT onScreen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
}

// count clicks of an X button at a window's client point, gap ms apart, the loop running.
void clickAt(FakeUser& user, HWND h, int x, int y, int count, unsigned gap, std::uint8_t button = 1) {
    const POINT p = onScreen(h, x, y);
    for (int i = 0; i < count; ++i) {
        if (i) runLoopFor(gap);
        user.click(p.x, p.y, button);
    }
    runLoopFor(100);
}

}  // namespace

TEST(LiveInput, QuickClicksReachEveryWindowAsPressesOrDoubleClicksByItsClass) {
    app();
    FakeUser user;
    ASSERT_TRUE(user.connected());
    ASSERT_TRUE(RegisterClass({"LiveClickHost", 0, LoadCursor(IDC_ARROW), 6}));
    ASSERT_TRUE(RegisterClass({"LiveClickPlain", 0, LoadCursor(IDC_ARROW), 6}));
    ASSERT_TRUE(RegisterClass({"LiveClickDouble", CS_DBLCLKS, LoadCursor(IDC_ARROW), 6}));
    const HWND host = CreateWindowEx(0, "LiveClickHost", WS_VISIBLE, 40, 40, 300, 200);
    ASSERT_NE(host, 0u);
    ASSERT_TRUE(platform::testing::runLoopUntilExposed(Window::fromHandle(host)));

    constexpr std::uint32_t D = WM_LBUTTONDOWN, U = WM_LBUTTONUP, DD = WM_LBUTTONDBLCLK;
    constexpr std::uint32_t RD = WM_RBUTTONDOWN, RU = WM_RBUTTONUP, RDD = WM_RBUTTONDBLCLK;
    struct Case {
        const char* className;
        std::uint32_t style;
        int clicks;
        unsigned gap;
        std::uint8_t button;
        std::vector<std::uint32_t> messages;
    };
    const Case cases[] = {
        // A class without double clicks gets every press.
        {"LiveClickPlain", 0, 2, 120, 1, {D, U, D, U}},
        {"LiveClickPlain", 0, 3, 120, 1, {D, U, D, U, D, U}},
        {"LiveClickPlain", 0, 2, 120, 3, {RD, RU, RD, RU}},
        // One that asks gets the second press as the double click, the third as a press.
        {"LiveClickDouble", 0, 2, 120, 1, {D, U, DD, U}},
        {"LiveClickDouble", 0, 3, 120, 1, {D, U, DD, U, D, U}},
        {"LiveClickDouble", 0, 2, 120, 3, {RD, RU, RDD, RU}},
        {"LiveClickDouble", 0, 2, 650, 1, {D, U, D, U}},  // slower than the double-click time
        // The standard controls ask for them.
        {LISTBOX_CLASS, LBS_NOTIFY, 2, 120, 1, {D, U, DD, U}},
        {EDIT_CLASS, 0, 3, 120, 1, {D, U, DD, U, D, U}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.clicks) + " clicks of button " +
                     std::to_string(c.button) + " " + std::to_string(c.gap) + " ms apart");
        std::vector<std::uint32_t> got;
        auto note = [&got](HWND, const Message& m, bool& handled) {
            if (isButtonMessage(m.id)) got.push_back(m.id);
            handled = false;
            return std::intptr_t{0};
        };
        const HWND w = CreateWindowEx(0, c.className, WS_CHILD | WS_VISIBLE | c.style, 20, 20, 120, 80, host, 0, note);
        ASSERT_NE(w, 0u);
        SetMessageFilter(w, note);  // a standard control's own procedure asks no handler
        runLoopFor(650);  // no click before counts, for Qt or for us
        clickAt(user, w, 30, 10, c.clicks, c.gap, c.button);
        EXPECT_EQ(got, c.messages);
        if (GetCapture()) ReleaseCapture();
        DestroyWindow(w);
    }
    DestroyWindow(host);
    runLoopFor(20);
}

TEST(LiveInput, ADoubleClickOnAListItemSelectsItThenNotifiesOnce) {
    app();
    FakeUser user;
    ASSERT_TRUE(RegisterClass({"LiveListParent", 0, LoadCursor(IDC_ARROW), 6}));
    std::vector<std::uint32_t> notices;
    const HWND parent = CreateWindowEx(0, "LiveListParent", WS_VISIBLE, 40, 40, 200, 200, 0, 0,
                                       [&notices](HWND, const Message& m, bool& handled) {
                                           const auto code = HIWORD(m.wParam);
                                           if (m.id == WM_COMMAND && (code == LBN_SELCHANGE || code == LBN_DBLCLK))
                                               notices.push_back(code);
                                           handled = false;
                                           return std::intptr_t{0};
                                       });
    const HWND list = CreateWindowEx(0, LISTBOX_CLASS, WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 10, 150, 150, parent);
    ASSERT_NE(list, 0u);
    for (const char* item : {"one", "two", "three", "four"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<std::intptr_t>(item));
    ASSERT_TRUE(platform::testing::runLoopUntilExposed(Window::fromHandle(parent)));
    const int itemHeight = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(itemHeight, 0);
    clickAt(user, list, 20, 2 * itemHeight + itemHeight / 2, 2, 120);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(notices, (std::vector<std::uint32_t>{LBN_SELCHANGE, LBN_DBLCLK}));
    DestroyWindow(parent);
    runLoopFor(20);
}

// What a script's typist does (xtype): finds the program's window by its title, gives it the
// keyboard and types, shifted characters and Tab included.
TEST(LiveInput, TextTypedIntoAWindowFoundByItsTitle) {
    app();
    FakeUser user;
    QWidget window;
    window.setWindowTitle("Typed In By A Script");
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    second->move(0, 40);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(platform::testing::runLoopUntilExposed(&window));
    EXPECT_EQ(user.findWindow("No Such Window"), 0u);
    const xcb_window_t found = user.findWindow("Typed In By A Script");
    ASSERT_NE(found, 0u);
    EXPECT_EQ(found, static_cast<xcb_window_t>(window.winId()));
    user.focus(found);
    runLoopFor(50);
    first->setFocus();
    ASSERT_TRUE(user.type("Sample User-1\tpass_WORD\n"));
    runLoopFor(100);
    EXPECT_EQ(first->text().toStdString(), "Sample User-1");
    EXPECT_EQ(second->text().toStdString(), "pass_WORD");
    EXPECT_FALSE(user.type("\x01"));
}
