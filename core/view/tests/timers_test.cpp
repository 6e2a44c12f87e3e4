#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <algorithm>
#include <vector>

#include "core/view/COREAPP.h"
#include "core/view/TIMERS.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"
#include "platform/win/timers.h"

using platform::win::MessageLoop;

namespace {

// What the tasks did, as "name@ms" for each run (ms since the test began) and "~name" when
// a task is destroyed; each run answers the next entry of its plan (an offset from now,
// 0: done).
struct TaskLog {
    std::uint32_t start = 0;
    std::vector<std::string> entries;
    std::vector<std::uint8_t> traceInRun;
};

class PlannedTask : public clsTimerTask {
public:
    PlannedTask(TaskLog& log, std::string name, std::int32_t dueIn, std::vector<std::int32_t> plan)
        : clsTimerTask(platform::sys::GetTickCount() + static_cast<std::uint32_t>(dueIn)),
          m_Log(log), m_strName(std::move(name)), m_Plan(std::move(plan)) {}
    ~PlannedTask() override { m_Log.entries.push_back("~" + m_strName); }
    bool Match(std::uintptr_t key) const override { return key == m_strName.size(); }
    std::uint32_t Run() override {
        const std::uint32_t now = platform::sys::GetTickCount();
        m_Log.entries.push_back(m_strName + "@" + std::to_string(now - m_Log.start));
        m_Log.traceInRun.push_back(TraceEnabled);
        if (m_nRuns >= m_Plan.size() || m_Plan[m_nRuns] == 0) return 0;
        return now + static_cast<std::uint32_t>(m_Plan[m_nRuns++]);
    }

private:
    TaskLog& m_Log;
    std::string m_strName;
    std::vector<std::int32_t> m_Plan;
    std::size_t m_nRuns = 0;
};

using Entries = std::vector<std::string>;

// The manual clock; the application's scheduler, whose timer the callback fires, must be
// left without tasks.
class TimerScheduler : public ::testing::Test {
protected:
    void SetUp() override {
        MessageLoop::useManualClock(true);
        log.start = platform::sys::GetTickCount();
        ASSERT_EQ(App()->GetTaskCount(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(App()->GetTaskCount(), 0);
        App()->Stop();
        MessageLoop::useManualClock(false);
    }
    static clsTimerScheduler* App() { return GetCoreApp()->GetTimerScheduler(); }
    std::unique_ptr<clsTimerTask> Task(const char* name, std::int32_t dueIn, std::vector<std::int32_t> plan = {}) {
        return std::make_unique<PlannedTask>(log, name, dueIn, std::move(plan));
    }
    TaskLog log;
};

}  // namespace

TEST_F(TimerScheduler, ArmsForTheTaskDueFirstWithTheDelayClamped) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> dueIns;
        std::uint32_t delay;
    };
    const Case cases[] = {
        {"due in the past", {-500}, 0},
        {"due now", {0}, 0},
        {"due soon", {250}, 250},
        {"due in 100 s", {100000}, 65535},
        {"the earliest of several, added last", {5000, 900, 100}, 100},
        {"a past one among later ones", {700, -20, 300}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsTimerScheduler scheduler;
        EXPECT_EQ(scheduler.GetTimerID(), -1);
        scheduler.Reschedule();  // nothing to arm
        EXPECT_EQ(scheduler.GetTimerID(), -1);
        for (std::int32_t dueIn : c.dueIns) scheduler.AddTask(Task("t", dueIn));
        EXPECT_GT(scheduler.GetTimerID(), 0);
        EXPECT_EQ(scheduler.GetArmedDelay(), c.delay);
        // The platform raises a delay below its minimum to it.
        EXPECT_EQ(MessageLoop::millisecondsToNextTimer(),
                  std::max<std::int64_t>(c.delay, platform::win::TIMER_MINIMUM_MS));
    }
    // Each scheduler killed its timer and destroyed its tasks.
    EXPECT_EQ(MessageLoop::millisecondsToNextTimer(), -1);
    EXPECT_EQ(log.entries.size(), 1u + 1 + 1 + 1 + 3 + 3);
    EXPECT_TRUE(log.traceInRun.empty());
}

TEST_F(TimerScheduler, FireRunsWhatIsDueDestroysTheFinishedAndRearms) {
    clsTimerScheduler scheduler;
    scheduler.AddTask(Task("once", -5));
    scheduler.AddTask(Task("again", 0, {300, 700, 0}));
    scheduler.AddTask(Task("later", 1000));
    scheduler.Fire();
    EXPECT_EQ(log.entries, (Entries{"once@0", "again@0", "~once"}));
    EXPECT_EQ(scheduler.GetTaskCount(), 2);
    EXPECT_EQ(scheduler.GetArmedDelay(), 300u);
    EXPECT_GT(scheduler.GetTimerID(), 0);

    log.entries.clear();
    platform::sys::advanceManualClock(300);
    scheduler.Fire();
    EXPECT_EQ(log.entries, (Entries{"again@300"}));
    EXPECT_EQ(scheduler.GetArmedDelay(), 700u);  // "later"
    platform::sys::advanceManualClock(700);
    scheduler.Fire();
    EXPECT_EQ(log.entries, (Entries{"again@300", "again@1000", "later@1000", "~again", "~later"}));
    EXPECT_EQ(scheduler.GetTaskCount(), 0);
    // Nothing left: the timer stays unarmed.
    EXPECT_EQ(scheduler.GetTimerID(), 0);
}

// A task due in 100 s: the timer fires after 65.535 s with nothing due, re-arms for the rest,
// and the task runs on the next firing; the timer runs one task at a time on the loop.
TEST_F(TimerScheduler, ALongWaitIsCutIntoArmingsOfAtMostTheMaximum) {
    App()->AddTask(Task("far", 100000));
    EXPECT_EQ(App()->GetArmedDelay(), 65535u);
    MessageLoop::advance(65535);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_GT(App()->GetTimerID(), 0);
    EXPECT_EQ(App()->GetArmedDelay(), 100000u - 65535u);
    MessageLoop::advance(100000 - 65535 - 1);
    EXPECT_TRUE(log.entries.empty());
    MessageLoop::advance(1);
    EXPECT_EQ(log.entries, (Entries{"far@100000", "~far"}));
    EXPECT_EQ(App()->GetTimerID(), 0);
    EXPECT_EQ(MessageLoop::millisecondsToNextTimer(), -1);
}

TEST_F(TimerScheduler, StopKeepsTheTasksQuietUntilAddTaskArmsAgain) {
    App()->AddTask(Task("a", 100));
    App()->Stop();
    EXPECT_EQ(App()->GetTimerID(), 0);
    MessageLoop::advance(1000);
    EXPECT_TRUE(log.entries.empty());
    App()->AddTask(Task("b", 50));
    EXPECT_EQ(App()->GetArmedDelay(), 0u);  // "a" is overdue
    MessageLoop::advance(10);
    EXPECT_EQ(log.entries, (Entries{"a@1010", "~a"}));
    MessageLoop::advance(40);
    EXPECT_EQ(log.entries, (Entries{"a@1010", "~a", "b@1050", "~b"}));
}

TEST_F(TimerScheduler, DueTimesAcrossTheTickCountWrap) {
    platform::sys::setManualTickCount(0xFFFFFFFFu - 99);
    log.start = platform::sys::GetTickCount();
    App()->AddTask(Task("after", 300, {200, 0}));  // due at tick 200 after the wrap
    App()->AddTask(Task("before", 60));             // due before the wrap
    EXPECT_EQ(App()->GetArmedDelay(), 60u);
    MessageLoop::advance(60);
    EXPECT_EQ(log.entries, (Entries{"before@60", "~before"}));
    EXPECT_EQ(App()->GetArmedDelay(), 240u);
    MessageLoop::advance(240);
    EXPECT_LT(platform::sys::GetTickCount(), 1000u);
    EXPECT_EQ(log.entries, (Entries{"before@60", "~before", "after@300"}));
    // Its next due time lies after the wrap too.
    EXPECT_EQ(App()->GetArmedDelay(), 200u);
    MessageLoop::advance(200);
    EXPECT_EQ(log.entries, (Entries{"before@60", "~before", "after@300", "after@500", "~after"}));
}

TEST_F(TimerScheduler, TheTraceIsOffWhileTasksRunAndOnAfterwards) {
    ASSERT_EQ(TraceEnabled, 1);
    App()->AddTask(Task("a", 20, {30, 0}));
    App()->AddTask(Task("b", 20));
    MessageLoop::advance(50);
    EXPECT_EQ(log.entries, (Entries{"a@20", "b@20", "~b", "a@50", "~a"}));
    EXPECT_EQ(log.traceInRun, (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(TraceEnabled, 1);
}

// Suspending (as imports and exports do, through the guard) stops the application's
// scheduler; only the last resume re-arms it, and what fell due meanwhile runs then.
TEST_F(TimerScheduler, SuspendedTimersStopTheSchedulerUntilTheLastResume) {
    App()->AddTask(Task("tick", 100, {100, 0}));
    auto transfer = [&] {
        clsTimersSuspended held;
        EXPECT_EQ(App()->GetTimerID(), 0);
        {
            clsTimersSuspended nested;
            MessageLoop::advance(150);
        }
        EXPECT_EQ(App()->GetTimerID(), 0);  // still held by the outer one
        MessageLoop::advance(150);
        throw 1;
    };
    EXPECT_THROW(transfer(), int);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(GetCoreApp()->AreTimersSuspended());
    EXPECT_EQ(App()->GetArmedDelay(), 0u);
    MessageLoop::advance(10);
    EXPECT_EQ(log.entries, (Entries{"tick@310"}));
    MessageLoop::advance(100);
    EXPECT_EQ(log.entries, (Entries{"tick@310", "tick@410", "~tick"}));

    // A resume without a suspension arms nothing.
    GetCoreApp()->ResumeTimers();
    EXPECT_EQ(App()->GetTimerID(), 0);
}
