// The map control's input: its window messages, taps, freehand ink and keys.
#include "core/view/OCX.h"

// Until the input handling lands every message goes to the default processing.
std::intptr_t clsViewControl::OnWindowMessage(std::uint32_t, std::uintptr_t, std::intptr_t, bool& handled) {
    handled = false;
    return 0;
}
