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
    // Whether a broadcast reaches the window: top-level windows only. A target outside the
    // window layer stands for a top-level window (a form).
    virtual bool topLevel() const { return true; }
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

// The handle that names every top-level window at once; no window is ever given it.
inline constexpr HWND HWND_BROADCAST = 0xFFFF;
// A setting changed: wParam the system-parameter code or 0, lParam the name of the changed
// section or setting (a NUL-terminated text) or 0.
inline constexpr std::uint32_t WM_SETTINGCHANGE = 0x001A;

// SendMessageTimeout's flags. SMTO_BLOCK: a sender on the loop's thread delivers nothing else
// while it waits; SMTO_ABORTIFHUNG: a process that let one window's time-out pass is passed
// over for its other windows.
inline constexpr unsigned SMTO_NORMAL = 0x0000;
inline constexpr unsigned SMTO_BLOCK = 0x0001;
inline constexpr unsigned SMTO_ABORTIFHUNG = 0x0002;

// SendMessage, waiting at most timeoutMs for each window's answer. A window of the caller's
// own thread is called directly, without a time-out. One window: nonzero when it answered
// in time, its answer in *result; 0 when it did not or no window has the handle (*result 0).
// HWND_BROADCAST: the message goes to every top-level window of this process, then to every
// window the user's other processes have published, and the answer is nonzero with *result
// 0; a window that does not answer in time is passed over (its process may still deliver it
// later). A section name in lParam of WM_SETTINGCHANGE reaches only this process's windows:
// the other processes get 0, "something changed", since a pointer means nothing there.
PLATFORM_WIN_API std::intptr_t SendMessageTimeout(HWND window, std::uint32_t message, std::uintptr_t wParam,
                                                  std::intptr_t lParam, unsigned flags, unsigned timeoutMs,
                                                  std::uintptr_t* result);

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
