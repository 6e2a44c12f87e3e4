// Between the windows and the loop host of platform_window (not exported).
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/window/widget.h"

namespace platform::win::detail {

// Key and button state as of the message being handled (GetKeyState).
std::bitset<256>& messageKeyState();
// Whether a window of ours has the mouse capture; read from any thread.
bool captureHeld();
// Native ids of our visible top-level windows, for the busy cursor; any thread.
std::vector<std::uint32_t> topLevelNativeIds();
// Shows what window device contexts drew since the last flush (peeks without a loop turn).
void flushLiveDrawing();
// Input turned into queued messages so far, to tell whether a look at Qt found any.
std::uint64_t inputQueuedCount();
// The pointer in screen coordinates as live input reads it.
bool liveCursorPos(int& x, int& y);

}  // namespace platform::win::detail

namespace platform::win {
class Window;
}

namespace platform::win::detail {

// The standard window CreateWindowEx makes for a class name ("ListBox", "ComboBox"), its
// class registered; null for any other name (stdcontrols.cpp).
Window* makeStandardWindow(std::string_view className);

}  // namespace platform::win::detail
