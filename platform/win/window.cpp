#include "platform/win/window.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <optional>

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

using detail::SendOutcome;

// Delivery to a window of this process from another thread, waiting at most timeoutMs: the
// target's own delivery from another thread waits for as long as the loop takes. A late
// answer is dropped; the window still gets the message.
SendOutcome deliverWithin(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                          unsigned timeoutMs, bool topLevelOnly, std::intptr_t& answer) {
    auto done = std::make_shared<std::promise<std::optional<std::intptr_t>>>();
    std::future<std::optional<std::intptr_t>> future = done->get_future();
    MessageLoop::post([done, window, message, wParam, lParam, topLevelOnly] {
        // Looked up on the loop's thread: the window may have gone, or become a child.
        WindowTarget* target = ownTarget(window);
        if (!target || (topLevelOnly && !target->topLevel())) {
            done->set_value(std::nullopt);
            return;
        }
        try {
            done->set_value(target->deliver(message, wParam, lParam));
        } catch (...) {
            // The sender gets 0; the fault stays the loop's, as with any posted work.
            done->set_value(0);
            throw;
        }
    });
    if (future.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return SendOutcome::TimedOut;
    try {
        const std::optional<std::intptr_t> got = future.get();
        if (!got) return SendOutcome::NoWindow;
        answer = *got;
        return SendOutcome::Answered;
    } catch (const std::future_error&) {  // the loop dropped the work undone
        return SendOutcome::NoWindow;
    }
}

// One window's share of SendMessageTimeout.
SendOutcome sendWithin(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                       unsigned flags, unsigned timeoutMs, bool topLevelOnly, std::intptr_t& answer) {
    if (WindowTarget* target = ownTarget(window)) {
        if (!MessageLoop::onLoopThread())
            return deliverWithin(window, message, wParam, lParam, timeoutMs, topLevelOnly, answer);
        // The caller's own thread: called at once, as SendMessage does, with no time-out.
        if (topLevelOnly && !target->topLevel()) return SendOutcome::NoWindow;
        answer = target->deliver(message, wParam, lParam);
        return SendOutcome::Answered;
    }
    if (!detail::isPublishedHandle(window)) return SendOutcome::NoWindow;
    // The section name is a pointer into this process.
    if (message == WM_SETTINGCHANGE) lParam = 0;
    const detail::SendBounds bounds{static_cast<int>(std::min<unsigned>(timeoutMs, INT_MAX)), !(flags & SMTO_BLOCK)};
    return detail::sendToOtherProcess(window, message, wParam, lParam, answer, bounds);
}

}  // namespace

HWND registerWindowTarget(WindowTarget* target) {
    if (!target) return 0;
    HWND h = windows().add(target);
    // The broadcast handle names no one window: its slot moves on to another generation.
    while (h == HWND_BROADCAST) {
        windows().remove(h);
        h = windows().add(target);
    }
    return h;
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
        if (detail::isPublishedHandle(window) &&
            detail::sendToOtherProcess(window, message, wParam, lParam, result) == SendOutcome::Answered)
            return result;
        return 0;  // no window takes it: an unhandled message answers 0
    }
    if (!MessageLoop::onLoopThread()) return target->deliverFromOtherThread(message, wParam, lParam);
    return target->deliver(message, wParam, lParam);
}

std::intptr_t SendMessageTimeout(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                                unsigned flags, unsigned timeoutMs, std::uintptr_t* result) {
    if (result) *result = 0;
    std::intptr_t answer = 0;
    if (window != HWND_BROADCAST) {
        if (sendWithin(window, message, wParam, lParam, flags, timeoutMs, false, answer) != SendOutcome::Answered)
            return 0;
        if (result) *result = static_cast<std::uintptr_t>(answer);
        return 1;
    }
    // A snapshot: windows made by a window procedure meanwhile are not reached, and those
    // destroyed meanwhile are looked up again and skipped.
    for (HWND h : windows().handles()) sendWithin(h, message, wParam, lParam, flags, timeoutMs, true, answer);
    std::int64_t hung = 0;
    for (const detail::PublishedElsewhere& w : detail::publishedByOtherProcesses()) {
        if ((flags & SMTO_ABORTIFHUNG) && hung && w.pid == hung) continue;
        if (sendWithin(w.handle, message, wParam, lParam, flags, timeoutMs, false, answer) == SendOutcome::TimedOut)
            hung = w.pid;
    }
    return 1;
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
