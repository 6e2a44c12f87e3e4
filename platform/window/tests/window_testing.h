// The windows' test fixture: one QApplication with the Qt loop host, a class per test and
// a log of the messages windows receive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>

#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

namespace wintest {

using namespace platform::win;

// The first call creates the application and later calls return the same one. QApplication keeps
// references to argc and argv for as long as it lives, so they are static, and the application
// itself is never deleted.
inline QApplication& app() {
    static int argc = 1;
    static char name[] = "platform_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        auto* created = new QApplication(argc, argv);
        installQtLoopHost();
        return created;
    }();
    return *a;
}

struct Logged {
    HWND window;
    Message m;
};

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // Registered classes outlive the test, and RegisterClass refuses a name it already holds.
        // The serial gives each test a class of its own: TestClass1, then TestClass2.
        static int serial = 0;
        className = "TestClass" + std::to_string(++serial);
        ASSERT_TRUE(RegisterClass({className, classStyle(), LoadCursor(IDC_ARROW), 6 /* COLOR_WINDOW + 1 */}));
    }
    void TearDown() override {
        // A handle the test has already destroyed is passed over, as DestroyWindow returns false
        // for it. The drain comes last, so queued messages can run while the log that the handlers
        // write to still exists.
        for (HWND h : made) DestroyWindow(h);
        ReleaseCapture();
        drain();
    }
    virtual std::uint32_t classStyle() const { return 0; }

    // A window of the test's class that logs what it gets (answering through the default).
    HWND make(std::uint32_t style = WS_VISIBLE, int w = 100, int h = 80, HWND parent = 0, std::uint32_t ex = 0,
              int x = 0, int y = 0) {
        HWND hw = CreateWindowEx(ex, className, style, x, y, w, h, parent, 0,
                                 [this](HWND hw, const Message& m, bool& handled) {
                                     log.push_back({hw, m});
                                     if (onMessage) return onMessage(hw, m, handled);
                                     handled = false;
                                     return std::intptr_t{0};
                                 });
        // Children are left out because destroying their parent destroys them too.
        if (hw && !(style & WS_CHILD)) made.push_back(hw);
        return hw;
    }
    // Lets the loop run what is waiting.
    static void drain() {
        for (int i = 0; i < 5; ++i) MessageLoop::pumpOnce();
    }
    // An id of 0 takes all messages of the window, in the order they were logged.
    std::vector<Message> messagesOf(HWND h, std::uint32_t id) const {
        std::vector<Message> out;
        for (const Logged& l : log)
            if (l.window == h && (id == 0 || l.m.id == id)) out.push_back(l.m);
        return out;
    }
    std::vector<std::uint32_t> ids(HWND h) const {
        std::vector<std::uint32_t> out;
        for (const Logged& l : log)
            if (l.window == h) out.push_back(l.m.id);
        return out;
    }

    std::string className;
    std::vector<HWND> made;
    std::vector<Logged> log;
    std::function<std::intptr_t(HWND, const Message&, bool&)> onMessage;
};

}  // namespace wintest
