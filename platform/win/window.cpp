#include "platform/win/window.h"

#include <unistd.h>

#include "platform/win/handle_table.h"
#include "platform/win/loop.h"
#include "platform/win/published.h"

namespace platform::win {

namespace {

// Ten generation bits: bit 30 stays free for published handles. Never destroyed: the
// published windows' connection threads may look up a handle while the process exits.
HandleTable<WindowTarget, 10>& windows() {
    static auto* t = new HandleTable<WindowTarget, 10>;
    return *t;
}

// A handle of this process: its own, or one it published.
WindowTarget* ownTarget(HWND window) {
    if (detail::isPublishedHandle(window)) window = detail::ownWindowOf(window);
    return window ? windows().find(window) : nullptr;
}

}  // namespace

HWND registerWindowTarget(WindowTarget* target) {
    return target ? windows().add(target) : 0;
}

void unregisterWindowTarget(HWND window) {
    if (windows().remove(window)) detail::windowEnded(window);
}

WindowTarget* windowTarget(HWND window) {
    return ownTarget(window);
}

bool IsWindow(HWND window) {
    if (ownTarget(window)) return true;
    std::int64_t pid = 0;
    return detail::isPublishedHandle(window) && detail::probeOtherProcess(window, pid);
}

std::intptr_t SendMessage(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    WindowTarget* target = ownTarget(window);
    if (!target) {
        std::intptr_t result = 0;
        if (detail::isPublishedHandle(window) && detail::sendToOtherProcess(window, message, wParam, lParam, result))
            return result;
        return 0;  // no window takes it: an unhandled message answers 0
    }
    if (!MessageLoop::onLoopThread()) return target->deliverFromOtherThread(message, wParam, lParam);
    return target->deliver(message, wParam, lParam);
}

bool PostMessage(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Only this process's windows take posted messages.
    if (!ownTarget(window)) return false;
    MessageLoop::post([=] {
        // Looked up again: the window may have gone while the message waited.
        if (WindowTarget* target = ownTarget(window)) target->deliver(message, wParam, lParam);
    });
    return true;
}

HWND PublishWindow(HWND window) {
    if (detail::isPublishedHandle(window)) return detail::ownWindowOf(window) && ownTarget(window) ? window : 0;
    return windows().find(window) ? detail::publish(window) : 0;
}

void WithdrawWindow(HWND published) {
    if (detail::isPublishedHandle(published)) detail::withdraw(published);
}

std::int64_t GetWindowProcessId(HWND window) {
    if (ownTarget(window)) return static_cast<std::int64_t>(::getpid());
    std::int64_t pid = 0;
    if (detail::isPublishedHandle(window) && detail::probeOtherProcess(window, pid)) return pid;
    return 0;
}

}  // namespace platform::win
