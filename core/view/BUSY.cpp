#include "core/view/BUSY.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "platform/ini/ini.h"
#include "platform/sys/clock.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

namespace {

constexpr std::uint16_t TICK_INTERVAL = 100;  // milliseconds
constexpr std::int16_t POST_TICK = 1;

// One set per process. The depths are the user-interface thread's alone; what the watcher
// reads or writes is atomic.
struct BusyManager {
    std::int16_t busyDepth = 0;
    std::int16_t suspendDepth = 0;
    std::thread::id ownerThread;
    std::atomic<platform::win::HWND> owner{0};
    std::atomic<std::int16_t> postTick{POST_TICK};
    std::atomic<std::int16_t> cursorTick{3};
    std::atomic<std::int16_t> tickCount{0};
    std::atomic<std::int16_t> resetLock{0};
    std::atomic<bool> running{false};
    std::atomic<bool> suspended{false};
    std::atomic<bool> cursorShown{false};
    std::atomic<std::uint32_t> ticksTaken{0};
    std::thread watcher;
    // Wakes the watcher early when it is to stop.
    std::mutex wakeLock;
    std::condition_variable wake;
    // Showing and hiding come from both threads.
    std::mutex cursorLock;

    ~BusyManager() { StopWatcher(); }

    void StopWatcher() {
        {
            std::lock_guard guard(wakeLock);
            suspended = false;
            running = false;
        }
        wake.notify_all();
        if (watcher.joinable()) watcher.join();
    }
};

BusyManager& Busy() {
    static BusyManager manager;
    return manager;
}

// Waits until the clock reads due or the watcher is stopped; false when stopped. On the
// manual clock the wait follows the clock the test moves, never moving it itself.
bool WaitUntil(BusyManager& m, std::uint64_t due) {
    std::unique_lock lock(m.wakeLock);
    for (;;) {
        if (!m.running) return false;
        const std::uint64_t now = platform::sys::tickCount64();
        if (now >= due) return true;
        const auto slice = platform::sys::manualClockInUse() ? std::chrono::milliseconds(1)
                                                             : std::chrono::milliseconds(due - now);
        m.wake.wait_for(lock, slice);
    }
}

void Tick(BusyManager& m) {
    if (m.suspended || m.resetLock != 0) return;
    std::int16_t count = m.tickCount;
    // Wraps at 65536, as the count always has.
    const auto next = static_cast<std::int16_t>(static_cast<std::uint16_t>(count) + 1u);
    // The user-interface thread restarting the count meanwhile wins: this tick is not counted.
    if (!m.tickCount.compare_exchange_strong(count, next)) return;
    if (next == m.postTick) {
        platform::win::PostMessage(m.owner, WM_BUSY_TICK, 0, 0);
    } else if (next == m.cursorTick) {
        ShowBusyCursor(true);
    }
}

void WatcherLoop(std::uint64_t firstDue) {
    BusyManager& m = Busy();
    std::uint64_t due = firstDue;
    while (WaitUntil(m, due)) {
        Tick(m);
        // Counted once the tick's work is done, so a test that waits for it sees that work.
        m.ticksTaken.fetch_add(1);
        due += TICK_INTERVAL;
        // A watcher held up for more than a tick takes one at once, not all it missed.
        const std::uint64_t now = platform::sys::tickCount64();
        if (now >= due + TICK_INTERVAL) due = now;
    }
}

}  // namespace

void BeginBusy(platform::win::HWND owner, std::thread::id ownerThread, std::int32_t hourglass,
               std::int32_t hourglassTimer) {
    BusyManager& m = Busy();
    if (m.busyDepth++ != 0) return;
    m.ownerThread = ownerThread == std::thread::id{} ? std::this_thread::get_id() : ownerThread;
    const std::int16_t post = m.postTick;
    auto cursor = static_cast<std::int16_t>(hourglass > 0 ? hourglassTimer : 0);
    if (cursor > 0 && cursor < post + 1) cursor = static_cast<std::int16_t>(post + 1);
    m.cursorTick = cursor;
    m.owner = owner;
    m.tickCount = 0;
    m.resetLock = 0;
    m.suspendDepth = 0;
    m.suspended = false;
    m.ticksTaken = 0;
    m.running = true;
    try {
        m.watcher = std::thread(WatcherLoop, platform::sys::tickCount64() + TICK_INTERVAL);
    } catch (const std::system_error&) {
        // Busy without a watcher: nothing is posted and no cursor shown.
        m.running = false;
    }
}

void BeginBusyFromSettings(platform::win::HWND owner) {
    BeginBusy(owner, std::this_thread::get_id(),
              static_cast<std::int32_t>(GetProfileInt(BUSY_SETTINGS_SECTION, "Hourglass", BUSY_DEFAULT_HOURGLASS)),
              static_cast<std::int32_t>(
                  GetProfileInt(BUSY_SETTINGS_SECTION, "HourglassTimer", BUSY_DEFAULT_HOURGLASS_TIMER)));
}

void EndBusy() {
    BusyManager& m = Busy();
    if (m.busyDepth == 0) return;
    if (--m.busyDepth != 0) return;
    // A suspended watcher is resumed before it is stopped, so the end never waits for ever.
    m.suspendDepth = 0;
    m.StopWatcher();
    m.watcher = std::thread();
    // The wait cursor stays on every window of ours until taken away; the watcher is gone.
    ShowBusyCursor(false);
}

void SuspendBusy() {
    BusyManager& m = Busy();
    if (m.busyDepth == 0) return;
    if (m.suspendDepth++ == 0) m.suspended = true;
}

void ResumeBusy() {
    BusyManager& m = Busy();
    if (m.busyDepth == 0 || m.suspendDepth == 0) return;
    if (--m.suspendDepth == 0) m.suspended = false;
}

void ResetBusyTimer() {
    BusyManager& m = Busy();
    m.resetLock.fetch_add(1);
    const std::int16_t cursor = m.cursorTick;
    if (!m.cursorShown) {
        m.tickCount = 0;
    } else if (m.tickCount < cursor) {
        ShowBusyCursor(false);
        m.tickCount = 0;
    } else {
        // Still late: ask again, one tick short of the cursor.
        m.tickCount = static_cast<std::int16_t>(cursor - 1);
        platform::win::PostMessage(m.owner, WM_BUSY_TICK, 0, 0);
    }
    m.resetLock.fetch_sub(1);
}

platform::win::HCURSOR SetBusyCursor(platform::win::HCURSOR cursor) {
    static std::atomic<platform::win::HCURSOR> busyCursor{0};
    const platform::win::HCURSOR previous = busyCursor.exchange(cursor);
    if (!Busy().cursorShown && cursor) platform::win::SetCursor(cursor);
    return previous;
}

void ShowBusyCursor(bool show) {
    BusyManager& m = Busy();
    std::lock_guard guard(m.cursorLock);
    if (show == m.cursorShown) return;
    // Nothing is shown while a window has the mouse capture: the platform call refuses then.
    platform::win::showBusyCursorFromAnyThread(show);
    m.cursorShown = show && platform::win::busyCursorShown();
}

BusyState GetBusyState() {
    BusyManager& m = Busy();
    return {m.busyDepth, m.suspendDepth, m.postTick, m.cursorTick, m.tickCount, m.running, m.cursorShown};
}

std::uint32_t GetBusyTicksTaken() {
    return Busy().ticksTaken;
}
