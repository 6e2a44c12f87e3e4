// Windows published to other processes of the user (not exported): the handles of their own
// range, the handle files and the link that carries messages to their owners.
#pragma once

#include <cstdint>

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

// A message to a window of another process: false when no live window has the handle (its
// handle file is then gone too, if the owner has ended).
bool sendToOtherProcess(HWND published, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                        std::intptr_t& result);
// Whether another process has a live window under the handle, and that process.
bool probeOtherProcess(HWND published, std::int64_t& pid);

}  // namespace platform::win::detail
