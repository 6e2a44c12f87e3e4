// Windows published to other processes of the user (not exported): the handles of their own
// range, the handle files and the link that carries messages to their owners.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/window.h"

namespace platform::win::detail {

// Published handles have bit 30 set; the window table's own handles never do.
constexpr HWND kPublishedBit = 0x40000000u;
inline bool isPublishedHandle(HWND h) { return (h & 0xC0000000u) == kPublishedBit; }

// The local handle a handle names when this process published it; 0 otherwise.
HWND ownWindowOf(HWND published);

HWND publish(HWND local);
void withdraw(HWND published);
// The window's handle ended: its publication goes with it.
void windowEnded(HWND local);

// How long a send to another process may wait for the answer (negative: as long as it takes)
// and whether a sender on the loop's thread delivers the sends for its own windows meanwhile.
struct SendBounds {
    int timeoutMs = -1;
    bool serveOwn = true;
};

enum class SendOutcome { Answered, NoWindow, TimedOut };

// A message to a window of another process. NoWindow when no live window has the handle (its
// handle file is then gone too, if the owner has ended); TimedOut when the owner did not
// answer within the bound (it may still deliver the message).
SendOutcome sendToOtherProcess(HWND published, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                               std::intptr_t& result, SendBounds bounds = {});
// Whether another process has a live window under the handle, and that process.
bool probeOtherProcess(HWND published, std::int64_t& pid);

// The handles the user's other processes have published, as their files name them (live or
// stale), one process's together, by process id then handle.
struct PublishedElsewhere {
    HWND handle = 0;
    std::int64_t pid = 0;
};
std::vector<PublishedElsewhere> publishedByOtherProcesses();

}  // namespace platform::win::detail
