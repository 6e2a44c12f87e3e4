// Window queries of the toolbar control.
#pragma once

#include <cstdint>

namespace panelkit {

// True when the two windows belong to one process, and when the handles are equal. -1
// stands for no window: against another handle, as a stale handle, it answers false.
bool SameProcess(std::int32_t hwnd1, std::int32_t hwnd2);

}  // namespace panelkit
