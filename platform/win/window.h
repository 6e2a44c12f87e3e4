// Windows as the engine addresses them: a handle and the synchronous message call. No
// window exists yet, so every window answers 0 to every message.
#pragma once

#include <cstdint>

#include "platform/win/export.h"

namespace platform::win {

// Opaque: only ever compared and passed on; null is no window.
struct WindowObject;
using HWND = WindowObject*;

// Delivers the message to the window and returns its answer (the numbers of the original
// platform: message ids, wParam, lParam).
PLATFORM_WIN_API std::intptr_t SendMessage(HWND window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace platform::win
