/*
 * Drives the scheduler's job table against a manual clock, so due times can be checked to the
 * millisecond. The first three tests work on the table directly, by writing slots or by adding and
 * taking jobs; the last two load the main window and let its timer do the taking. Advancing the
 * clock alone just makes jobs due, while Loop::advance and doEvents also give the timer its chance
 * to tick. The table is shared state that outlasts a single case, so cases clear it, remove their
 * kind or let their job run out.
 */
#include "vanilla/startup/SCHEDULER_MODULE.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/com/runtime.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace sj = SCHEDULER_MODULE;
namespace com = platform::com;
using com::Variant;
using Loop = platform::win::MessageLoop;

// Signed, so that a due time already past gives a negative difference rather than a huge one.
std::int64_t ClockNow() { return static_cast<std::int64_t>(platform::sys::tickCount64()); }

// The clock manual; the main window loaded when a case asks for its timer.
class SchedulerTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        vanilla_testing::AppTest::SetUp();
        Loop::useManualClock(true);
        com::CoInitialize(nullptr);
    }
    void TearDown() override {
        // A test may have unloaded the window itself. Unloading comes while the manual clock and
        // COM are still up.
        if (window && window->loaded()) window->Unload();
        window.reset();
        Loop::useManualClock(false);
        com::CoUninitialize();
        vanilla_testing::AppTest::TearDown();
    }
    void LoadWindow() {
        window = std::make_unique<frmTrevast>(platform::forms::ThisModule());
        window->Load();
    }
    // Every job due now, in the order the timer's ticks would take them.
    static std::string TakeAllDue() {
        std::string ran;
        // Kind 0 means that nothing is due. The loop ends with periodic jobs too, because taking
        // one moves its due time past the present.
        for (std::int16_t kind = sj::SJTakeDue(); kind != 0; kind = sj::SJTakeDue())
            ran += (ran.empty() ? "" : " ") + std::to_string(kind);
        return ran;
    }
    static int SlotsOf(std::int16_t kind) {
        int n = 0;
        for (const sj::ScheduledJob& job : sj::Jobs) n += job.Kind == kind;
        return n;
    }
    std::unique_ptr<frmTrevast> window;
};

}  // namespace

TEST_F(SchedulerTest, NextDueTakesTheEarliestExceptThatTheHigherOrderedKindWins) {
    struct Case {
        const char* name;
        std::vector<sj::ScheduledJob> table;
        // A slot index, not a kind; -1 when no slot is taken.
        std::int16_t next;
    };
    // Order beats time just between related kinds: quick due at 100 in slot 0 and full due at 900
    // in slot 1 give slot 1. Against plain kind 5 the earlier time decides.
    const Case cases[] = {
        {"empty", {}, -1},
        {"earlier due", {{300, 0, 5}, {100, 0, 6}}, 1},
        {"equal due keeps the lower slot", {{100, 0, 6}, {100, 0, 5}}, 0},
        {"free slots are passed over", {{0, 0, 0}, {0, 0, 0}, {40, 0, 6}}, 2},
        {"full before an earlier quick", {{100, 0, 16386}, {900, 0, 16387}}, 1},
        {"full stays before a later quick", {{900, 0, 16387}, {100, 0, 16386}}, 0},
        {"import before the auto-save", {{10, 0, 16385}, {5000, 0, 16400}}, 1},
        {"a plain kind goes by time", {{100, 0, 16416}, {50, 0, 5}}, 1},
        {"a plain kind after the candidate", {{50, 0, 5}, {100, 0, 16416}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (sj::ScheduledJob& job : sj::Jobs) job = {};
        // Written straight into the slots, since the expected answers depend on which slot holds
        // which job.
        for (std::size_t i = 0; i < c.table.size(); ++i) sj::Jobs[i] = c.table[i];
        EXPECT_EQ(sj::SJNextDue(), c.next);
    }
}

TEST_F(SchedulerTest, TheTableRunsJobsInOrderReplacesAKindAndRefusesAnEleventh) {
    struct Case {
        const char* name;
        std::function<std::string()> script;  // what ran, and when
        std::string ran;
    };
    const auto add = [](std::int32_t when, std::int16_t kind) { sj::SJAdd(Variant(when), kind); };
    const auto wait = [](std::uint64_t ms) { platform::sys::advanceManualClock(ms); };
    const Case cases[] = {
        {"a kind added again counts from now",
         [&] {
             // Due at 1000 at first; added again at 600 it is due at 1600. So 999 ms later, at
             // 1599, nothing runs, and one more millisecond releases it.
             add(1000, 5);
             wait(600);
             add(1000, 5);
             wait(999);
             std::string ran = "at 999: " + TakeAllDue() + "; slots " + std::to_string(SlotsOf(5));
             wait(1);
             return ran + "; at 1000: " + TakeAllDue();
         },
         "at 999: ; slots 1; at 1000: 5"},
        {"equal due times run in slot order",
         [&] {
             // Kind 7 takes the lower slot and so runs first; the kind's number does not break the
             // tie.
             add(500, 7);
             add(500, 3);
             wait(500);
             return TakeAllDue();
         },
         "7 3"},
        {"the full auto-save before an earlier quick one",
         [&] {
             // At 100 the quick job is due, but the full one is chosen ahead of it and is not due
             // before 5000, so nothing is taken. The quick job waits 4900 ms and then follows the
             // full one.
             add(100, sj::SJAUTOSAVEQUICK);
             add(5000, sj::SJAUTOSAVEFULL);
             wait(100);
             std::string ran = "at 100: " + TakeAllDue();
             wait(4900);
             return ran + "; at 5000: " + TakeAllDue();
         },
         "at 100: ; at 5000: 16387 16386"},
        {"an eleventh job is refused with a warning",
         [&] {
             platform::testing::scriptedPrompter().expect(1, "WARNING - Too many scheduled jobs.");
             // Kinds 1 to 10 fill the table, due at 101 to 110 ms, and the eleventh finds no free
             // slot.
             for (std::int16_t kind = 1; kind <= 11; ++kind) add(100 + kind, kind);
             std::string ran = sj::IsJobScheduled(11) ? "11 kept" : "11 refused";
             wait(200);
             return ran + ": " + TakeAllDue();
         },
         "11 refused: 1 2 3 4 5 6 7 8 9 10"},
        {"a periodic job stays and moves on",
         [&] {
             // A negative time makes the job periodic, here every 300 ms with the first run after
             // 300.
             add(-300, 9);
             wait(300);
             std::string ran = TakeAllDue();
             return ran + "; next in " + std::to_string(sj::Jobs[0].Due - ClockNow()) + "; kept " +
                    std::to_string(SlotsOf(9));
         },
         "9; next in 300; kept 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slot order and Jobs[0] count in these cases, so each starts from an empty table.
        for (sj::ScheduledJob& job : sj::Jobs) job = {};
        EXPECT_EQ(c.script(), c.ran);
        // Proves that the scripted warning really was shown.
        EXPECT_EQ(platform::testing::scriptedPrompter().pending(), 0u);
    }
}

TEST_F(SchedulerTest, AWhenThatIsNoNumberOfMillisecondsRaisesAndAddsNothing) {
    struct Case {
        const char* name;
        Variant when;
        // 13 for a value of the wrong type, 6 for one too large for 32 bits, 0 for none.
        std::int32_t error;
    };
    const Case cases[] = {
        {"a date", Variant::from_date(45000.5), 13},
        {"a word", Variant::from_utf8("soon"), 13},
        {"beyond 32 bits", Variant(1e12), 6},
        {"a number in text", Variant::from_utf8("250"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sj::SJRemove(5);
        EXPECT_EQ(vanilla_testing::raisedError([&] { sj::SJAdd(c.when, 5); }), c.error);
        EXPECT_EQ(sj::IsJobScheduled(5), c.error == 0);
    }
}

// Through the main window's timer: a job runs when it is due, never early, also past the
// timer's longest interval and across the wrap of the 32-bit tick count.
TEST_F(SchedulerTest, TheMainWindowsTimerRunsEachJobWhenItIsDue) {
    struct Case {
        const char* name;
        std::int32_t delay;
        std::uint32_t startTicks;  // 0: wherever the clock stands
        std::int32_t interval;     // the timer's, as armed
        std::uint64_t runsAt;
    };
    // With 100000 the first interval is capped at 65535, leaving 34465 ms to wait without running
    // the job early. The last case starts 41 ms before the 32-bit count wraps, so its job falls
    // due 59 ms after the wrap.
    const Case cases[] = {
        // The shortest interval; the window system's timers tick no sooner than 10 ms.
        {"no delay", 0, 0, 1, 10},
        {"an auto-save's delay", 1200, 0, 1200, 1200},
        {"beyond the timer's longest interval", 100000, 0, 65535, 100000},
        {"across the wrap of the tick count", 100, 0xFFFFFFFFu - 40, 100, 100},
    };
    LoadWindow();
    platform::forms::Timer& timer = window->tmrSchedJob();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.startTicks) platform::sys::setManualTickCount(c.startTicks);
        sj::SJAdd(Variant(c.delay), 5);
        EXPECT_TRUE(timer.Enabled());
        EXPECT_EQ(timer.Interval(), c.interval);
        // Stops one millisecond short to show that the job has not run yet; the next step must run
        // it.
        Loop::advance(static_cast<unsigned>(c.runsAt - 1));
        EXPECT_TRUE(sj::IsJobScheduled(5));
        Loop::advance(1);
        EXPECT_FALSE(sj::IsJobScheduled(5));
        // With no job left the timer is switched off, and the next case's SJAdd has to arm it
        // again.
        EXPECT_FALSE(timer.Enabled());
    }
}

TEST_F(SchedulerTest, APeriodicJobLateByThreeAndAHalfPeriodsRunsOnceAndKeepsItsBeat) {
    LoadWindow();
    platform::forms::Timer& timer = window->tmrSchedJob();
    sj::SJAdd(Variant(-10000), 5);
    // Relies on the job having taken the first slot.
    const std::int64_t firstDue = sj::Jobs[0].Due;
    // The clock runs on while the loop does not: the tick comes late, once.
    platform::sys::advanceManualClock(10000 + 35000);
    platform::forms::doEvents();
    // At 45000 the beats at 10000, 20000, 30000 and 40000 have passed. The next is 50000, which is
    // firstDue + 40000 and 5000 ms away; counting from the late tick would give 55000.
    EXPECT_EQ(sj::Jobs[0].Due, firstDue + 40000);
    EXPECT_EQ(timer.Interval(), 5000);
    // On time it moves on by one period, not by none.
    Loop::advance(5000);
    EXPECT_EQ(sj::Jobs[0].Due, firstDue + 50000);
    EXPECT_EQ(timer.Interval(), 10000);
    EXPECT_TRUE(timer.Enabled());
    // The main window's unload ends the auto-save check.
    sj::SJAdd(Variant(-10000), sj::SJAUTOSAVECHECK);
    window->Unload();
    EXPECT_FALSE(sj::IsJobScheduled(sj::SJAUTOSAVECHECK));
    // Unloading removes the auto-save check alone; other jobs stay in the table without a window.
    EXPECT_TRUE(sj::IsJobScheduled(5));
}
