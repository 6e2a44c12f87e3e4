#include "platform/win/loop.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/sys/clock.h"
#include "platform/win/timers.h"

namespace platform::win {

namespace {

struct LoopState {
    std::mutex lock;
    std::condition_variable woken;  // for advance on the running clock
    std::deque<std::function<void()>> queue;
    // Replaced and used on the loop's thread; wake is also called from posting threads,
    // under the lock.
    std::unique_ptr<LoopHost> host;
    std::thread::id hostThread;
};

LoopState& loop() {
    static LoopState s;
    return s;
}

LoopHost* host() {
    LoopState& s = loop();
    std::lock_guard guard(s.lock);
    return s.host.get();
}

void wakeHost() {
    LoopState& s = loop();
    std::lock_guard guard(s.lock);
    if (s.host) s.host->wake();
    s.woken.notify_all();
}

bool timerDueNow() {
    std::uint64_t due = 0;
    return detail::nextTimerDue(due) && due <= sys::tickCount64();
}

}  // namespace

std::unique_ptr<LoopHost> installLoopHost(std::unique_ptr<LoopHost> next) {
    std::unique_ptr<LoopHost> previous;
    {
        LoopState& s = loop();
        std::lock_guard guard(s.lock);
        previous = std::exchange(s.host, std::move(next));
        s.hostThread = std::this_thread::get_id();
    }
    wakeHost();
    return previous;
}

void MessageLoop::post(std::function<void()> task) {
    if (!task) return;
    {
        LoopState& s = loop();
        std::lock_guard guard(s.lock);
        s.queue.push_back(std::move(task));
    }
    wakeHost();
}

bool MessageLoop::inputPending() {
    bool waiting = false;
    {
        LoopState& s = loop();
        std::lock_guard guard(s.lock);
        waiting = !s.queue.empty();
    }
    if (!waiting) {
        LoopHost* h = host();
        waiting = (h && h->eventsPending()) || timerDueNow();
    }
    if (!waiting && sys::manualClockInUse()) sys::advanceManualClock(1);
    return waiting;
}

bool MessageLoop::pumpOnce() {
    LoopHost* h = host();
    const bool events = h && h->processEvents();
    return runReady() || events;
}

bool MessageLoop::runReady() {
    LoopState& s = loop();
    std::size_t count = 0;
    {
        std::lock_guard guard(s.lock);
        count = s.queue.size();
    }
    // One at a time, so work posted meanwhile waits for the next turn and a task that
    // throws leaves the rest queued.
    bool ran = false;
    for (; count > 0; --count) {
        std::function<void()> task;
        {
            std::lock_guard guard(s.lock);
            if (s.queue.empty()) break;
            task = std::move(s.queue.front());
            s.queue.pop_front();
        }
        task();
        ran = true;
    }
    return detail::fireDueTimers() || ran;
}

std::int64_t MessageLoop::millisecondsToNextTimer() {
    std::uint64_t due = 0;
    if (!detail::nextTimerDue(due)) return -1;
    const std::uint64_t now = sys::tickCount64();
    return due <= now ? 0 : static_cast<std::int64_t>(due - now);
}

bool MessageLoop::onLoopThread() {
    LoopState& s = loop();
    std::lock_guard guard(s.lock);
    return !s.host || s.hostThread == std::this_thread::get_id();
}

void MessageLoop::useManualClock(bool on) {
    sys::useManualClock(on);
    wakeHost();
}

void MessageLoop::advance(unsigned ms) {
    const std::uint64_t end = sys::tickCount64() + ms;
    pumpOnce();
    if (sys::manualClockInUse()) {
        for (;;) {
            std::uint64_t due = 0;
            const std::uint64_t now = sys::tickCount64();
            if (!detail::nextTimerDue(due) || due > end || now >= end) break;
            if (due > now) sys::advanceManualClock(due - now);
            // Every due timer fires and moves at least its period ahead; stop if none did.
            if (!pumpOnce() && due <= now) break;
        }
        const std::uint64_t now = sys::tickCount64();
        if (now < end) {
            sys::advanceManualClock(end - now);
            pumpOnce();
        }
        return;
    }
    LoopState& s = loop();
    for (;;) {
        const std::uint64_t now = sys::tickCount64();
        if (now >= end) break;
        std::uint64_t wait = end - now;
        std::uint64_t due = 0;
        if (detail::nextTimerDue(due)) wait = std::min(wait, due > now ? due - now : 0);
        {
            std::unique_lock guard(s.lock);
            s.woken.wait_for(guard, std::chrono::milliseconds(wait), [&] { return !s.queue.empty(); });
        }
        pumpOnce();
    }
}

namespace detail {

void loopScheduleChanged() {
    wakeHost();
}

}  // namespace detail

}  // namespace platform::win
