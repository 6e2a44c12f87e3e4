// The busy cursor: a watcher thread of its own ticks while the user-interface thread is busy
// and posts the busy tick to the owner window; the window's handler restarts the count. When
// the count runs up to the cursor tick unanswered, the watcher shows the wait cursor; a tick
// answered in time takes it away. Process-wide and nested: the outermost begin starts the
// watcher, the matching end stops it.
#pragma once

#include <cstdint>
#include <thread>

#include "core/export.h"
#include "platform/win/window.h"
#include "platform/window/messages.h"

// The busy tick, posted to the owner window with wParam 0 and lParam 0. Hosts rely on the
// number (the control handles it).
inline constexpr std::uint32_t WM_BUSY_TICK = 0x42A;

// The WIN.INI section and keys the starters read the two settings from, with their defaults.
inline constexpr const char* BUSY_SETTINGS_SECTION = "Trevast";
inline constexpr std::int32_t BUSY_DEFAULT_HOURGLASS = 50;
inline constexpr std::int32_t BUSY_DEFAULT_HOURGLASS_TIMER = 3;

// Begins one level. The outermost begin takes the owner window and thread (the thread whose
// input the cursor stands for; a default id for the calling one), works out the cursor tick (hourglassTimer
// when hourglass is above 0, else 0; at least one past the post tick) and starts the watcher.
// A nested begin changes nothing but the depth.
ORBEL_API void BeginBusy(platform::win::HWND owner, std::thread::id ownerThread, std::int32_t hourglass, std::int32_t hourglassTimer);
// BeginBusy with the two settings read from WIN.INI in the data folder.
ORBEL_API void BeginBusyFromSettings(platform::win::HWND owner);
// Ends one level; nothing when not busy. The outermost end resumes a suspended watcher,
// stops it and waits for it to finish.
ORBEL_API void EndBusy();
// Only while busy: the outermost suspend stops the watcher's counting until the matching
// resume.
ORBEL_API void SuspendBusy();
ORBEL_API void ResumeBusy();
// The owner window's handler of the busy tick, on the user-interface thread: restarts the
// count; with the cursor shown, takes it away when the tick came in time, else asks again.
ORBEL_API void ResetBusyTimer();
// Shows the busy cursor (not while a window has the mouse capture) or takes it away.
ORBEL_API void ShowBusyCursor(bool show);
// Sets the cursor the watcher stands for while the user-interface thread is busy and
// answers the one set before (0: the platform's wait cursor). When the watcher is not
// showing its cursor, the new one is made current at once.
ORBEL_API platform::win::HCURSOR SetBusyCursor(platform::win::HCURSOR cursor);

// For tests: the manager's state as the user-interface thread sees it.
struct BusyState {
    std::int32_t busyDepth;
    std::int32_t suspendDepth;
    std::int32_t postTick;
    std::int32_t cursorTick;
    std::int32_t tickCount;
    bool watcherRunning;
    bool cursorShown;
};
ORBEL_API BusyState GetBusyState();
// For tests: the number of ticks the watcher has taken since the outermost begin (counted or
// not), so that a test on the manual clock can wait for the watcher to catch up.
ORBEL_API std::uint32_t GetBusyTicksTaken();
