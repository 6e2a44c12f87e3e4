#include "platform/win/window.h"

#include <unistd.h>

#include "platform/win/handle_table.h"
#include "platform/win/loop.h"

namespace platform::win {

namespace {

HandleTable<WindowTarget>& windows() {
    static HandleTable<WindowTarget> t;
    return t;
}

}  // namespace

HWND registerWindowTarget(WindowTarget* target) {
    return target ? windows().add(target) : 0;
}

void unregisterWindowTarget(HWND window) {
    windows().remove(window);
}

WindowTarget* windowTarget(HWND window) {
    return windows().find(window);
}

bool IsWindow(HWND window) {
    return windows().find(window) != nullptr;
}

std::intptr_t SendMessage(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    WindowTarget* target = windows().find(window);
    if (!target) return 0;  // no window takes it: an unhandled message answers 0
    if (!MessageLoop::onLoopThread()) return target->deliverFromOtherThread(message, wParam, lParam);
    return target->deliver(message, wParam, lParam);
}

bool PostMessage(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!IsWindow(window)) return false;
    MessageLoop::post([=] {
        // Looked up again: the window may have gone while the message waited.
        if (WindowTarget* target = windows().find(window)) target->deliver(message, wParam, lParam);
    });
    return true;
}

HWND PublishWindow(HWND window) { return IsWindow(window) ? window : 0; }

void WithdrawWindow(HWND) {}

std::int64_t GetWindowProcessId(HWND window) { return IsWindow(window) ? static_cast<std::int64_t>(::getpid()) : 0; }

}  // namespace platform::win
