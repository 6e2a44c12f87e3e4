// The other process of the published-window tests: publishes one window, prints its handle
// and runs its loop until asked to quit, or until its parent is gone. With --qt the loop is
// Qt's, joined to the message loop as the program joins it. With --deaf it publishes three
// windows, prints their handles on one line and never runs its loop: nothing is answered.
#include <QApplication>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/win/loop.h"
#include "platform/win/window.h"
#include "platform/window/host.h"
#include "win_window_messages.h"

using namespace platform::win;
using namespace win_window_messages;

namespace {

bool quitAsked = false;
std::thread::id uiThread;

class HelperWindow final : public WindowTarget {
public:
    std::intptr_t deliver(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        switch (message) {
        case kAdd: return static_cast<std::intptr_t>(wParam) + lParam;
        case kCallBack:
            // Sends back to the window the sender named while that sender waits for this answer.
            return SendMessage(static_cast<HWND>(wParam), kAnswerBack, 0, lParam) * 10;
        case kHang: std::this_thread::sleep_for(std::chrono::milliseconds(lParam)); return 1;
        case kQuit: quitAsked = true; return 7;
        case kOnUiThread: return std::this_thread::get_id() == uiThread ? 1 : 0;
        case WM_SETTINGCHANGE:
            ++settingChanges;
            lastSetting = {wParam, lParam};
            return 0;
        case kSettingChanges: return settingChanges;
        case kLastSettingWParam: return static_cast<std::intptr_t>(lastSetting.first);
        case kLastSettingLParam: return lastSetting.second;
        default: return 0;
        }
    }
    std::intptr_t deliverFromOtherThread(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        return deliver(message, wParam, lParam);
    }

private:
    int settingChanges = 0;
    std::pair<std::uintptr_t, std::intptr_t> lastSetting;
};

}  // namespace

int main(int argc, char** argv) {
    uiThread = std::this_thread::get_id();
    const bool qt = argc > 1 && std::strcmp(argv[1], "--qt") == 0;
    const bool deaf = argc > 1 && std::strcmp(argv[1], "--deaf") == 0;
    std::unique_ptr<QApplication> app;
    if (qt) {
        app = std::make_unique<QApplication>(argc, argv);
        installQtLoopHost();
    }
    if (const char* uid = std::getenv("ORBEL_WIN_HELPER_PEER_UID")) setWindowPeerUidForTests(std::atol(uid));
    HelperWindow window;
    const HWND local = registerWindowTarget(&window);
    const HWND published = PublishWindow(local);
    if (!published) {
        std::printf("0\n");
        return 1;
    }
    const pid_t parent = ::getppid();
    if (deaf) {
        HelperWindow more[2];
        std::printf("%u", published);
        for (HelperWindow& w : more) std::printf(" %u", PublishWindow(registerWindowTarget(&w)));
        std::printf("\n");
        std::fflush(stdout);
        while (::getppid() == parent) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 0;
    }
    std::printf("%u\n", published);
    std::fflush(stdout);
    if (qt) {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (quitAsked || ::getppid() != parent) app->quit();
        });
        watch.start(5);
        app->exec();
    }
    while (!quitAsked && ::getppid() == parent) {
        if (!MessageLoop::runReady()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    unregisterWindowTarget(local);
    return 0;
}
