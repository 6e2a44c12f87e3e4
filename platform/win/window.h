// Windows as the engine addresses them: a 32-bit handle (a table slot and its generation, 0
// none, so forged and stale handles find nothing), the synchronous message call and posted
// messages. The windows themselves live in platform_window (Qt); they register here as
// message targets, so that code without a GUI can still address them.
#pragma once

#include <cstdint>

#include "platform/win/export.h"

namespace platform::win {

using HWND = std::uint32_t;

// What a handle stands for: the window's own delivery of a message.
class PLATFORM_WIN_API WindowTarget {
public:
    virtual ~WindowTarget() = default;
    // The message's answer; called on the loop's thread.
    virtual std::intptr_t deliver(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // The same from another thread: the target has the loop's thread deliver it and waits.
    virtual std::intptr_t deliverFromOtherThread(std::uint32_t message, std::uintptr_t wParam,
                                                 std::intptr_t lParam) = 0;
    // The owner attribute (GWL_HWNDPARENT) of a top-level window that lives outside the
    // window layer, such as a form: false when the target keeps none. The setter answers the
    // owner it had.
    virtual bool ownerWindow(HWND& owner) { (void)owner; return false; }
    virtual bool setOwnerWindow(HWND owner, HWND& previous) { (void)owner, (void)previous; return false; }
};

// A new handle for the target (0 when the table is full) and its end: the handle never
// finds anything again.
PLATFORM_WIN_API HWND registerWindowTarget(WindowTarget* target);
PLATFORM_WIN_API void unregisterWindowTarget(HWND window);
// The target of a live handle; null for 0, forged and stale handles. Borrowed: valid on the
// loop's thread until the window is destroyed.
PLATFORM_WIN_API WindowTarget* windowTarget(HWND window);

PLATFORM_WIN_API bool IsWindow(HWND window);

// Delivers the message to the window at once and returns its answer (the numbers of the
// original platform: message ids, wParam, lParam); re-entrant. From another thread the
// window's thread delivers it while the caller waits. 0 for a handle that is no window.
PLATFORM_WIN_API std::intptr_t SendMessage(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// Queues the message for the window on the loop (MessageLoop::post), from any thread, in
// order; it is delivered when the loop runs, and dropped when the window is gone by then.
// False for a handle that is no window now.
PLATFORM_WIN_API bool PostMessage(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

// ---- windows that other processes of the user address ----

// Publishes a window of this process under a handle that other processes of the same user can
// name (its decimal text goes on a command line or into a settings file); SendMessage and
// IsWindow in those processes then reach it. The same window always gets the same handle; 0
// when it cannot be published. The publication ends with the window, or with WithdrawWindow.
PLATFORM_WIN_API HWND PublishWindow(HWND window);
PLATFORM_WIN_API void WithdrawWindow(HWND published);
// The process that owns the window the handle names (this process for its own windows); 0
// when no live window has the handle.
PLATFORM_WIN_API std::int64_t GetWindowProcessId(HWND window);

// Test seam: the user id taken as the peer's at both ends of a message between processes
// (negative: the socket's own credentials).
PLATFORM_WIN_API void setWindowPeerUidForTests(long uid);

}  // namespace platform::win
