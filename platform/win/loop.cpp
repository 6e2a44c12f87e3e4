/*
 * Runs one process-wide loop over a queue of posted tasks, watched descriptors, timers and an
 * optional host. A turn goes in a fixed order: host events, readable descriptors, tasks queued by
 * then, due timers. Posting and timer changes end in a wake that reaches both the host and a
 * waiting advance. The lock covers the queue and the host but is released before tasks, callbacks
 * and host event handling run, so these may post or start a nested turn.
 */
#include "platform/win/loop.h"

#include <poll.h>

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
    // Used on the loop's thread only.
    struct Watch {
        std::uint64_t id;
        int fd;
        std::shared_ptr<std::function<void()>> callback;
    };
    std::vector<Watch> watches;
    std::uint64_t lastWatch = 0;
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

// Takes the loop's lock, which is not recursive, so callers must have released it first.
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
    // Lets the new host schedule tasks and timers that were already waiting when it arrived.
    wakeHost();
    // Watches made before the host came.
    if (LoopHost* h = host(); h && !loop().watches.empty()) h->watchesChanged();
    return previous;
}

void MessageLoop::post(std::function<void()> task) {
    // An empty function would throw when runReady called it.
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
    // The clock moves after the timer check, so a timer due at 101 is not reported by a look at
    // 100; that look moves the clock to 101 and the next one reports it.
    if (!waiting && sys::manualClockInUse()) sys::advanceManualClock(1);
    return waiting;
}

bool MessageLoop::pumpOnce() {
    LoopHost* h = host();
    const bool events = h && h->processEvents();
    const bool served = serveReadable();
    // runReady stands first because || would skip it once events or served was true.
    return runReady() || events || served;
}

std::uint64_t MessageLoop::watchReadable(int fd, std::function<void()> callback) {
    if (fd < 0 || !callback) return 0;
    LoopState& s = loop();
    // Counting up before use makes the first id 1, leaving 0 to mean a refused watch.
    const std::uint64_t id = ++s.lastWatch;
    s.watches.push_back({id, fd, std::make_shared<std::function<void()>>(std::move(callback))});
    if (LoopHost* h = host()) h->watchesChanged();
    return id;
}

void MessageLoop::removeWatch(std::uint64_t id) {
    LoopState& s = loop();
    const auto before = s.watches.size();
    std::erase_if(s.watches, [id](const LoopState::Watch& w) { return w.id == id; });
    if (s.watches.size() != before)
        if (LoopHost* h = host()) h->watchesChanged();
}

std::vector<int> MessageLoop::watchedDescriptors() {
    std::vector<int> fds;
    for (const auto& w : loop().watches) fds.push_back(w.fd);
    return fds;
}

bool MessageLoop::serveReadable() {
    LoopState& s = loop();
    if (s.watches.empty()) return false;
    // Polls a snapshot, since callbacks may change the watch list; a watch added by a callback
    // waits for a later call.
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    for (const auto& w : s.watches) {
        fds.push_back({w.fd, POLLIN, 0});
        ids.push_back(w.id);
    }
    if (::poll(fds.data(), fds.size(), 0) <= 0) return false;
    bool ran = false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        // poll also reports hang-ups and errors that were not asked for, so any non-zero result
        // runs the callback.
        if (fds[i].revents == 0) continue;
        // A callback may remove any watch, its own included: look each one up again.
        auto it = std::find_if(s.watches.begin(), s.watches.end(),
                               [&](const LoopState::Watch& w) { return w.id == ids[i]; });
        if (it == s.watches.end()) continue;
        const auto callback = it->callback;  // lives through its own removal
        (*callback)();
        ran = true;
    }
    return ran;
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
            // A task may run a nested turn that takes the tasks counted here, so the queue can
            // empty before count reaches 0.
            if (s.queue.empty()) break;
            task = std::move(s.queue.front());
            s.queue.pop_front();
        }
        task();
        ran = true;
    }
    // The timers are fired before ran is looked at; the other way round, a turn with posted work
    // would skip them.
    return detail::fireDueTimers() || ran;
}

std::int64_t MessageLoop::millisecondsToNextTimer() {
    std::uint64_t due = 0;
    if (!detail::nextTimerDue(due)) return -1;
    const std::uint64_t now = sys::tickCount64();
    // The comparison comes first because the unsigned difference would wrap for an overdue timer.
    // Due 150 at 120 gives 30; due 100 at 120 gives 0.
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
            // With the clock at 0, advance(100) and a timer next due at 40 and then every 40, the
            // loop stops at 40 and 80; 120 lies past the end, so the last 20 ms are added below.
            if (!detail::nextTimerDue(due) || due > end || now >= end) break;
            if (due > now) sys::advanceManualClock(due - now);
            // Every due timer fires and moves at least its period ahead; stop if none did.
            if (!pumpOnce() && due <= now) break;
        }
        // Read again, as handlers may have moved the clock themselves, for instance through
        // inputPending.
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
        // Watched descriptors have no wake of their own here: look every millisecond.
        if (!s.watches.empty()) wait = std::min<std::uint64_t>(wait, 1);
        {
            std::unique_lock guard(s.lock);
            // The lock is released during the wait so other threads can post. Checking the queue
            // first means a task posted since the last turn ends the wait at once.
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
