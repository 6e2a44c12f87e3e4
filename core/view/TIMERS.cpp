#include "core/view/TIMERS.h"

#include <algorithm>

#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/clock.h"
#include "platform/win/timers.h"

namespace {

// Due times are compared as signed differences from now, so the tick count's wrap after
// 49.7 days orders them correctly.
std::int32_t MillisecondsUntil(std::uint32_t dueTime, std::uint32_t now) {
    return static_cast<std::int32_t>(dueTime - now);
}

// The trace stays off while tasks run and comes back however Fire is left.
class clsTraceOff {
public:
    clsTraceOff() { TraceEnabled = 0; }
    ~clsTraceOff() { TraceEnabled = 1; }
    clsTraceOff(const clsTraceOff&) = delete;
    clsTraceOff& operator=(const clsTraceOff&) = delete;
};

}  // namespace

clsTimerScheduler::~clsTimerScheduler() { KillArmedTimer(); }

// -1 (never armed) names no timer, so only a real ID is killed.
void clsTimerScheduler::KillArmedTimer() {
    if (m_nTimerID > 0) platform::win::killThreadTimer(static_cast<std::uint32_t>(m_nTimerID));
}

void clsTimerScheduler::AddTask(std::unique_ptr<clsTimerTask> task) {
    if (!task) return;
    m_Tasks.push_back(std::move(task));
    Reschedule();
}

void clsTimerScheduler::Reschedule() {
    if (m_Tasks.empty()) return;
    const std::uint32_t now = platform::sys::GetTickCount();
    std::int32_t soonest = MillisecondsUntil(m_Tasks.front()->GetDueTime(), now);
    for (const auto& task : m_Tasks) soonest = std::min(soonest, MillisecondsUntil(task->GetDueTime(), now));
    m_nArmedDelay = static_cast<std::uint32_t>(std::clamp<std::int32_t>(soonest, 0, TIMER_SCHEDULER_MAX_DELAY));
    KillArmedTimer();
    m_nTimerID = static_cast<std::int32_t>(platform::win::startThreadTimer(m_nArmedDelay, &clsTimerScheduler::TimerProc));
}

void clsTimerScheduler::Stop() {
    KillArmedTimer();
    m_nTimerID = 0;
}

void clsTimerScheduler::Fire() {
    m_nTimerID = 0;
    const std::uint32_t now = platform::sys::GetTickCount();
    // A task may add tasks while it runs: the ones due are picked before any runs.
    std::vector<clsTimerTask*> due;
    for (const auto& task : m_Tasks)
        if (MillisecondsUntil(task->GetDueTime(), now) <= 0) due.push_back(task.get());
    for (clsTimerTask* task : due) task->SetDueTime(task->Run());
    for (clsTimerTask* task : due) {
        auto it = std::find_if(m_Tasks.begin(), m_Tasks.end(), [task](const auto& held) { return held.get() == task; });
        if (it != m_Tasks.end() && (*it)->GetDueTime() == 0) m_Tasks.erase(it);
    }
    Reschedule();
}

void clsTimerScheduler::TimerProc(std::uintptr_t timerID) {
    clsTraceOff quiet;
    platform::win::killThreadTimer(timerID);
    if (clsCoreApp* app = GetCoreApp()) app->GetTimerScheduler()->Fire();
}
