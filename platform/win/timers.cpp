#include "platform/win/timers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/win/loop.h"

namespace platform::win {

namespace {

struct Timer {
    std::uint64_t period = 0;
    std::uint64_t due = 0;
    std::uint64_t armed = 0;  // arming order, for timers due together
    // Shared so that a callback that kills its own timer keeps running on a live object.
    std::shared_ptr<TimerCallback> callback;
};

constexpr std::uintptr_t kMaxTimerId = 0xFFFF;

struct TimerTable {
    std::mutex lock;
    std::map<std::uintptr_t, Timer> timers;
    std::uintptr_t lastId = 0;
    std::uint64_t arming = 0;
};

// Never destroyed: the engine kills its timers while the process ends, after a table made
// on first use would be gone.
TimerTable& table() {
    static TimerTable* t = new TimerTable;
    return *t;
}

}  // namespace

std::uintptr_t startThreadTimer(unsigned ms, TimerCallback callback, std::uintptr_t reuse) {
    if (!callback) return 0;
    const unsigned period = std::clamp(ms, TIMER_MINIMUM_MS, TIMER_MAXIMUM_MS);
    TimerTable& t = table();
    std::uintptr_t id = 0;
    {
        std::lock_guard guard(t.lock);
        if (reuse != 0 && t.timers.count(reuse)) {
            id = reuse;
        } else {
            // Ids stay below 0x10000, as callers keep them in 16 bits: the next one after
            // the last, wrapping, skipping live ones.
            for (std::uintptr_t tries = 0; tries < kMaxTimerId; ++tries) {
                const std::uintptr_t next = t.lastId % kMaxTimerId + 1;
                t.lastId = next;
                if (!t.timers.count(next)) {
                    id = next;
                    break;
                }
            }
            if (id == 0) return 0;  // every id is live
        }
        Timer& timer = t.timers[id];
        timer.period = period;
        timer.due = sys::tickCount64() + period;
        timer.armed = ++t.arming;
        timer.callback = std::make_shared<TimerCallback>(std::move(callback));
    }
    detail::loopScheduleChanged();
    return id;
}

bool killThreadTimer(std::uintptr_t id) {
    TimerTable& t = table();
    std::lock_guard guard(t.lock);
    return t.timers.erase(id) != 0;
}

unsigned timeBeginPeriod(unsigned) { return TIMERR_NOERROR; }
unsigned timeEndPeriod(unsigned) { return TIMERR_NOERROR; }

namespace detail {

bool fireDueTimers() {
    TimerTable& t = table();
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uintptr_t>> due;
    {
        std::lock_guard guard(t.lock);
        const std::uint64_t now = sys::tickCount64();
        for (const auto& [id, timer] : t.timers)
            if (timer.due <= now) due.emplace_back(timer.due, timer.armed, id);
    }
    std::sort(due.begin(), due.end());
    bool fired = false;
    for (const auto& [when, armed, id] : due) {
        std::shared_ptr<TimerCallback> callback;
        {
            std::lock_guard guard(t.lock);
            // An earlier callback of this round may have killed or restarted it.
            auto it = t.timers.find(id);
            const std::uint64_t now = sys::tickCount64();
            if (it == t.timers.end() || it->second.due > now) continue;
            it->second.due = now + it->second.period;
            callback = it->second.callback;
        }
        (*callback)(id);
        fired = true;
    }
    if (fired) loopScheduleChanged();
    return fired;
}

bool nextTimerDue(std::uint64_t& due) {
    TimerTable& t = table();
    std::lock_guard guard(t.lock);
    if (t.timers.empty()) return false;
    due = std::min_element(t.timers.begin(), t.timers.end(), [](const auto& a, const auto& b) {
              return a.second.due < b.second.due;
          })->second.due;
    return true;
}

}  // namespace detail

}  // namespace platform::win
