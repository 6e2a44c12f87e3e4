// Live tests under Xvfb with the xcb platform (link platform_live_input): a second X client
// that presses keys and buttons and moves the pointer as a user would, through XTest, and
// waits that let the program's loop run in real time meanwhile, as it runs for a user.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "platform/win/loop.h"

namespace platform::testing {

// Each call returns once the server has done it.
class FakeUser {
public:
    FakeUser() : c_(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(c_)) root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~FakeUser() { xcb_disconnect(c_); }
    FakeUser(const FakeUser&) = delete;
    FakeUser& operator=(const FakeUser&) = delete;

    bool connected() const { return root_ != 0; }
    // The keycode of a keysym on this server (0xFF1B Escape, 0xFFC1 F4, ...); 0 for none.
    // shifted, when given, tells whether the keysym is the key's shifted one.
    xcb_keycode_t keycode(xcb_keysym_t keysym, bool* shifted = nullptr) {
        const xcb_setup_t* s = xcb_get_setup(c_);
        auto* r = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, s->min_keycode, static_cast<std::uint8_t>(s->max_keycode - s->min_keycode + 1)),
            nullptr);
        if (!r) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        xcb_keycode_t found = 0;
        for (int k = 0; k <= s->max_keycode - s->min_keycode && !found; ++k)
            for (int j = 0; j < r->keysyms_per_keycode && !found; ++j)
                if (syms[k * r->keysyms_per_keycode + j] == keysym) {
                    found = static_cast<xcb_keycode_t>(s->min_keycode + k);
                    if (shifted) *shifted = j == 1;
                }
        std::free(r);
        return found;
    }
    xcb_keycode_t escape() { return keycode(0xFF1B); }
    void key(xcb_keycode_t code, bool down) {
        xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    // Buttons as X numbers them: 1 left, 2 middle, 3 right.
    void button(bool down, std::uint8_t number = 1) {
        xcb_test_fake_input(c_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
        sync();
    }
    // To a point of the screen.
    void moveTo(int x, int y) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                            static_cast<std::int16_t>(y), 0);
        sync();
    }
    void click(int x, int y, std::uint8_t number = 1) {
        moveTo(x, y);
        button(true, number);
        button(false, number);
    }
    // A viewable window whose title (WM_NAME) is the text, anywhere in the tree; 0 for none.
    xcb_window_t findWindow(const std::string& title) { return findBelow(root_, title); }
    // Gives the window the keyboard, as a user's click on it would.
    void focus(xcb_window_t window) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        sync();
    }
    // Types the text key by key: printable ASCII (with Shift where the keyboard needs it), Tab
    // for '\t' and Return for '\n'. False at a character the keyboard has no key for.
    bool type(const std::string& text) {
        for (char c : text) {
            const xcb_keysym_t keysym = c == '\t'   ? 0xFF09
                                        : c == '\n' ? 0xFF0D
                                                    : static_cast<xcb_keysym_t>(static_cast<unsigned char>(c));
            if (keysym < 0xFF00 && (keysym < 0x20 || keysym > 0x7E)) return false;
            bool shifted = false;
            const xcb_keycode_t code = keycode(keysym, &shifted);
            const xcb_keycode_t shift = shifted ? keycode(0xFFE1) : 0;
            if (!code || (shifted && !shift)) return false;
            if (shift) key(shift, true);
            key(code, true);
            key(code, false);
            if (shift) key(shift, false);
        }
        return true;
    }

private:
    xcb_window_t findBelow(xcb_window_t parent, const std::string& title) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr);
        if (!tree) return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        xcb_window_t found = 0;
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const xcb_window_t child = children[i];
            auto* name = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, child, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
            auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, child), nullptr);
            if (name && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                std::string(static_cast<const char*>(xcb_get_property_value(name)),
                            static_cast<std::size_t>(xcb_get_property_value_length(name))) == title)
                found = child;
            std::free(name);
            std::free(attributes);
            if (!found) found = findBelow(child, title);
        }
        std::free(tree);
        return found;
    }
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

// Runs the loop (Qt's events, posted messages, timers) for ms of real time.
inline void runLoopFor(unsigned ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        platform::win::MessageLoop::pumpOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
    platform::win::MessageLoop::pumpOnce();
}

// Runs the loop until the widget's top-level window is on the screen (false after 5 s).
inline bool runLoopUntilExposed(QWidget* widget) {
    QWidget* top = widget->window();
    for (int i = 0; i < 500; ++i) {
        if (top->windowHandle() && top->windowHandle()->isExposed()) {
            runLoopFor(20);  // its first paint
            return true;
        }
        runLoopFor(10);
    }
    return false;
}

}  // namespace platform::testing
