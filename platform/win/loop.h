// The message loop of the user-interface thread, as the engine drives it: one turn that
// handles what is waiting without waiting (pumpOnce, also from inside a handler: nested
// turns re-enter), a look at whether anything is waiting without handling it
// (inputPending), work posted from any thread, and the thread timers. The window system
// joins through a LoopHost the GUI installs; without one the loop has only its own posted
// work and timers. Tests switch to the manual clock and let time pass with advance.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/export.h"

namespace platform::win {

class PLATFORM_WIN_API LoopHost {
public:
    virtual ~LoopHost() = default;
    // Handles the window system's waiting events once, without waiting; true when it did any.
    virtual bool processEvents() = 0;
    // Whether the window system has an event waiting.
    virtual bool eventsPending() = 0;
    // Work was posted or the earliest timer changed, possibly from another thread: the host
    // has MessageLoop::runReady called on the loop's thread soon, and again after
    // MessageLoop::millisecondsToNextTimer. Called with the loop's lock held: it only
    // schedules, never calls into the loop.
    virtual void wake() = 0;
    // The set of watched descriptors changed (on the loop's thread): the host calls
    // MessageLoop::serveReadable when one of MessageLoop::watchedDescriptors is readable.
    virtual void watchesChanged() {}
};

// Installs a host (null: none) and returns the one it replaces.
PLATFORM_WIN_API std::unique_ptr<LoopHost> installLoopHost(std::unique_ptr<LoopHost> host);

class PLATFORM_WIN_API MessageLoop {
public:
    // Queues work for the loop's thread; any thread may post. Posted work runs in the order
    // posted, before the timers of the same turn.
    static void post(std::function<void()> task);

    // Whether posted work, a window-system event or a due timer is waiting. Nothing is taken
    // from the queue. On the manual clock a look that finds nothing lets 1 ms pass, as a
    // real look takes time, so that a wait that peeks until a tick count ends.
    static bool inputPending();

    // One turn: the window system's waiting events, then runReady. Never waits. True when
    // anything ran.
    static bool pumpOnce();

    // The work posted before the call, then each due timer once. True when anything ran.
    static bool runReady();

    // Milliseconds until the earliest timer is due (0 when it is due now), -1 without timers.
    static std::int64_t millisecondsToNextTimer();

    // Whether the caller runs on the loop's thread: the thread that installed the host;
    // without a host every thread is.
    static bool onLoopThread();

    // Switches the clock of platform/sys (GetTickCount, Sleep and the timers) to manual or
    // back to the running clock.
    static void useManualClock(bool on);

    // Watches a descriptor: callback runs on the loop's thread, in a turn, whenever the
    // descriptor is readable or hung up, until the watch is removed (also from inside the
    // callback). The loop never reads the descriptor itself. Answers the watch's id (never 0).
    static std::uint64_t watchReadable(int fd, std::function<void()> callback);
    static void removeWatch(std::uint64_t id);
    // The descriptors watched now, for the host.
    static std::vector<int> watchedDescriptors();
    // Runs the callback of each watched descriptor that is readable now, once; true when any
    // ran. A turn (pumpOnce) includes it.
    static bool serveReadable();

    // Lets ms milliseconds pass with the loop running. On the manual clock the clock moves
    // from one due time to the next and every timer fires at its due time, in order; on the
    // running clock the call waits, running each turn as work arrives or timers fall due.
    static void advance(unsigned ms);
};

namespace detail {
// For the timers (not exported): the earliest due time may have changed.
void loopScheduleChanged();
}  // namespace detail

}  // namespace platform::win
