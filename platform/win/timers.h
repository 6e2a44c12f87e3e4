// Window-less thread timers: a callback run by the message loop (MessageLoop::pumpOnce)
// each time its period has passed, on the clock of platform/sys (manual in tests).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/export.h"

namespace platform::win {

using TimerCallback = std::function<void(std::uintptr_t id)>;

// Periods below this are raised to it, as Windows timers do; above the maximum
// they are cut to it.
inline constexpr unsigned TIMER_MINIMUM_MS = 10;
inline constexpr unsigned TIMER_MAXIMUM_MS = 0x7FFFFFFF;

// Arms a timer that first fires ms after now and then every ms, and answers its id (never 0,
// always below 0x10000: ids wrap and skip live ones; 0 when all 65535 are live).
// reuse: the id of a live timer to restart instead, with the new period and callback,
// counted from now; an id that is no live timer is ignored and a new id made. An empty
// callback makes nothing and answers 0.
//
// A tick is a message: a timer whose time passed while the loop did not run fires once when
// the loop runs again (no backlog), then every period from that moment. The next tick is
// scheduled before the callback runs, so a callback that kills or restarts its own timer
// has the last word. Timers due together fire in the order of their due times, then of
// arming. Call on the thread that runs the loop.
PLATFORM_WIN_API std::uintptr_t startThreadTimer(unsigned ms, TimerCallback callback, std::uintptr_t reuse = 0);

// Stops a timer, also from inside its own callback: it never fires again. False when the id
// is no live timer.
PLATFORM_WIN_API bool killThreadTimer(std::uintptr_t id);

// The multimedia timer's resolution, asked for around work that wants fine ticks: always
// granted (TIMERR_NOERROR) and changing nothing, as the loop's timers keep their own clock.
inline constexpr unsigned TIMERR_NOERROR = 0;
PLATFORM_WIN_API unsigned timeBeginPeriod(unsigned ms);
PLATFORM_WIN_API unsigned timeEndPeriod(unsigned ms);

namespace detail {
// For the loop (not exported): runs each timer that is due now, at most once, and answers
// whether any ran; the earliest due time of the live timers (tickCount64 scale), if any.
bool fireDueTimers();
bool nextTimerDue(std::uint64_t& due);
}  // namespace detail

}  // namespace platform::win
