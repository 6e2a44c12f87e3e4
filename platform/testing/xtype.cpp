// xtype [--window <title>] [--timeout <seconds>] <text>: types the text on the X server of
// $DISPLAY as a user at the keyboard would (XTest); with a window title it first waits for a
// viewable window of that title and gives it the keyboard. For scripts that drive a program
// under Xvfb, such as `make run` logging in to the main program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/testing/live_input.h"

int main(int argc, char** argv) {
    std::string title;
    std::string text;
    bool haveText = false;
    double timeout = 30;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            title = argv[++i];
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeout = std::atof(argv[++i]);
        } else if (!haveText) {
            text = argv[i];
            haveText = true;
        } else {
            haveText = false;
            break;
        }
    }
    if (!haveText) {
        std::fprintf(stderr, "usage: xtype [--window <title>] [--timeout <seconds>] <text>\n");
        return 2;
    }
    platform::testing::FakeUser user;
    if (!user.connected()) {
        std::fprintf(stderr, "xtype: cannot reach the X server\n");
        return 1;
    }
    if (!title.empty()) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        xcb_window_t window = 0;
        while (!(window = user.findWindow(title)) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!window) {
            std::fprintf(stderr, "xtype: no window \"%s\" within %g s\n", title.c_str(), timeout);
            return 1;
        }
        // The program takes the keyboard once its window is mapped and has painted.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        user.focus(window);
    }
    if (!user.type(text)) {
        std::fprintf(stderr, "xtype: the keyboard has no key for a character of the text\n");
        return 1;
    }
    return 0;
}
