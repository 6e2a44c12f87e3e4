#include "platform/win/window.h"

namespace platform::win {

std::intptr_t SendMessage(HWND, std::uint32_t, std::uintptr_t, std::intptr_t) {
    // There are no windows to take the message; an unhandled message answers 0.
    return 0;
}

}  // namespace platform::win
