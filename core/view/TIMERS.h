// The engine's periodic background work: tasks due at a tick count of the millisecond
// clock, run on one window-less thread timer armed for the task due first and re-armed
// after every firing. The core application owns the scheduler and stops it while its
// timers are suspended.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"

// A piece of background work. The scheduler runs it once its due time has come and keeps
// it while Run answers a new due time.
class ORBEL_API clsTimerTask {
public:
    explicit clsTimerTask(std::uint32_t dueTime) : m_nDueTime(dueTime) {}
    virtual ~clsTimerTask() = default;
    clsTimerTask(const clsTimerTask&) = delete;
    clsTimerTask& operator=(const clsTimerTask&) = delete;

    // Whether the task is the one the key names (for whoever keeps tasks; the scheduler
    // never asks).
    virtual bool Match(std::uintptr_t key) const = 0;
    // Does the work and answers the next due time (tick count); 0 when the task is done.
    virtual std::uint32_t Run() = 0;

    std::uint32_t GetDueTime() const { return m_nDueTime; }
    void SetDueTime(std::uint32_t dueTime) { m_nDueTime = dueTime; }

private:
    std::uint32_t m_nDueTime;  // tick count
};

// Longest delay a timer is armed with: a task due later is looked at again after it.
inline constexpr std::uint32_t TIMER_SCHEDULER_MAX_DELAY = 65535;

class ORBEL_API clsTimerScheduler {
public:
    clsTimerScheduler() = default;
    // Kills the armed timer and destroys every task.
    ~clsTimerScheduler();
    clsTimerScheduler(const clsTimerScheduler&) = delete;
    clsTimerScheduler& operator=(const clsTimerScheduler&) = delete;

    // Takes the task and re-arms (a stopped scheduler runs again). Null adds nothing.
    void AddTask(std::unique_ptr<clsTimerTask> task);
    // Arms the timer for the task due first (delay 0..65535 ms), replacing an armed one;
    // nothing without tasks.
    void Reschedule();
    // Kills the armed timer; the tasks stay and wait for Reschedule or AddTask.
    void Stop();
    // Runs every due task once, in the order they were added; a task that answers 0 is
    // destroyed, the others wait for their new due time. Then re-arms.
    void Fire();

    // The armed thread timer; 0 none (stopped or fired), -1 before the first arming.
    std::int32_t GetTimerID() const { return m_nTimerID; }
    // The delay of the last arming, in milliseconds.
    std::uint32_t GetArmedDelay() const { return m_nArmedDelay; }
    std::int32_t GetTaskCount() const { return static_cast<std::int32_t>(m_Tasks.size()); }

    // The thread timer's callback: with the trace switch off, kills the timer it came from
    // and fires the current core application's scheduler.
    static void TimerProc(std::uintptr_t timerID);

private:
    void KillArmedTimer();

    std::int32_t m_nTimerID = -1;
    std::uint32_t m_nArmedDelay = 0;
    std::vector<std::unique_ptr<clsTimerTask>> m_Tasks;
};
