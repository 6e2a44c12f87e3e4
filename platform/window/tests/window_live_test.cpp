// Live input and the busy cursor against a real X server (run under Xvfb): the key state
// and pointer read without pumping, the wait cursor set by a worker while the loop's
// thread sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <QApplication>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/window.h"
#include "platform/window/tests/window_testing.h"

using namespace platform::win;
using wintest::app;

namespace {

// A second client that presses keys and moves the pointer as a user would.
class FakeUser {
public:
    FakeUser() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~FakeUser() { xcb_disconnect(c_); }
    // The keycode of Escape on this server.
    xcb_keycode_t escape() {
        const xcb_setup_t* s = xcb_get_setup(c_);
        auto* r = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, s->min_keycode, static_cast<std::uint8_t>(s->max_keycode - s->min_keycode + 1)),
            nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        xcb_keycode_t found = 0;
        for (int k = 0; k <= s->max_keycode - s->min_keycode && !found; ++k)
            for (int j = 0; j < r->keysyms_per_keycode; ++j)
                if (syms[k * r->keysyms_per_keycode + j] == 0xFF1B) found = static_cast<xcb_keycode_t>(s->min_keycode + k);
        std::free(r);
        return found;
    }
    void key(xcb_keycode_t code, bool down) {
        xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }
    void button(bool down) {
        xcb_test_fake_input(c_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }
    void moveTo(int x, int y) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

}  // namespace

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
