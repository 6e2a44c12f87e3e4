#include "platform/win/metrics.h"

#include <atomic>

#include "platform/win/display.h"

namespace platform::win {

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return displayProfile().widthPixels;
    case SM_CYSCREEN: return displayProfile().heightPixels;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_PENWINDOWS: return displayProfile().penWindows;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
    }
}

unsigned GetDoubleClickTime() {
    return 500;
}

std::int32_t GetDialogBaseUnits() {
    return 8 | 16 << 16;
}

namespace {

std::atomic<std::int32_t> beeps{0};
std::atomic<std::uint32_t> lastBeep{0};

}  // namespace

bool MessageBeep(std::uint32_t type) {
    lastBeep = type;
    ++beeps;
    return true;
}

std::int32_t beepCount() { return beeps; }
std::uint32_t lastBeepType() { return lastBeep; }

}  // namespace platform::win
