// The millisecond clock: the 32-bit tick count that wraps after about 49.7 days, its
// 64-bit form that never wraps (what timers schedule on), and Sleep. Tests switch to a
// manual clock that stands still until it is advanced; on it Sleep advances the clock at
// once instead of waiting.
#pragma once

#include <cstdint>

#include "platform/sys/export.h"

namespace platform::sys {

// Milliseconds since an arbitrary start, never going backwards, whichever clock is in use.
PLATFORM_SYS_API std::uint64_t tickCount64();

// The low 32 bits of tickCount64: wraps to 0 after 4294967295.
PLATFORM_SYS_API std::uint32_t GetTickCount();

// Waits ms milliseconds (0 only yields); on the manual clock advances it by ms instead.
PLATFORM_SYS_API void Sleep(std::uint32_t ms);

// On: the clock stops at its current reading and moves only through advanceManualClock,
// setManualTickCount and Sleep. Off: it runs again from where it stood, so a reading never
// goes backwards. Any thread may read the clock; tests switch it on one thread.
PLATFORM_SYS_API void useManualClock(bool on);
PLATFORM_SYS_API bool manualClockInUse();

// Moves the manual clock forward; nothing when the clock is not manual.
PLATFORM_SYS_API void advanceManualClock(std::uint64_t ms);

// Moves the manual clock forward to the first reading whose tick count is ticks (the
// present one when it already is), e.g. to a few milliseconds before the wrap.
PLATFORM_SYS_API void setManualTickCount(std::uint32_t ticks);

}  // namespace platform::sys
