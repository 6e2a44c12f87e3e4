/*
 * Drives the message loop by hand and compares what ran, in which order and at which millisecond,
 * with a written log. The Loop fixture puts the loop on the manual clock, and timers started
 * through arm() log themselves and are killed in TearDown; those started directly with
 * startThreadTimer must be killed by the test or by their own callback. Time moves in two ways:
 * MessageLoop::advance fires timers as it passes their due times, while platform::sys::Sleep moves
 * the clock without running the loop, so the next pumpOnce finds work overdue. One test runs
 * outside the fixture, on the running clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/win/loop.h"
#include "platform/win/timers.h"

using namespace platform::win;
using platform::sys::tickCount64;

namespace {

// Every test here runs on the manual clock; times in the logs are relative to its start.
class Loop : public ::testing::Test {
protected:
    // The manual clock must be on before start_ is read, because now() later subtracts start_ from
    // a reading of that same clock.
    void SetUp() override {
        MessageLoop::useManualClock(true);
        start_ = tickCount64();
    }
    void TearDown() override {
        // The callbacks hold a pointer to this fixture, so none may outlive the test. An id can be
        // listed twice after a restart or be dead already; killing it again just returns false.
        for (std::uintptr_t id : armed_) killThreadTimer(id);
        MessageLoop::useManualClock(false);
    }
    std::uint64_t now() const { return tickCount64() - start_; }

    // Arms a timer that logs "name@time" on each tick.
    std::uintptr_t arm(unsigned ms, std::string name, std::uintptr_t reuse = 0) {
        // The name is copied into the callback because arm() has returned long before the first
        // tick. With reuse 0 a new id is given; the id of a live timer restarts that timer
        // instead.
        std::uintptr_t id = startThreadTimer(
            ms, [this, name](std::uintptr_t) { log.push_back(name + "@" + std::to_string(now())); }, reuse);
        armed_.push_back(id);
        return id;
    }

    std::vector<std::string> log;

private:
    std::uint64_t start_ = 0;
    std::vector<std::uintptr_t> armed_;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(Loop, TimersFireInOrderAtTheirDueTimes) {
    arm(30, "a");
    arm(20, "b");
    arm(50, "c");
    // A timer due exactly when the advance ends still fires: b and c both log at 100, b first
    // because it was armed first.
    MessageLoop::advance(100);
    // Due together at 60: the order of arming.
    EXPECT_EQ(log, (Log{"b@20", "a@30", "b@40", "c@50", "a@60", "b@60", "b@80", "a@90", "b@100", "c@100"}));
    EXPECT_EQ(now(), 100u);
}

TEST_F(Loop, LateTimerFiresOnceThenEveryPeriodFromThen) {
    arm(10, "t");
    platform::sys::Sleep(55);  // the loop does not run meanwhile
    // The ticks missed at 10, 20, 30, 40 and 50 shrink to a single one at 55. The next period
    // counts from 55 and not from 50, hence 65 and 75 in the log.
    EXPECT_TRUE(MessageLoop::pumpOnce());
    EXPECT_FALSE(MessageLoop::pumpOnce());
    MessageLoop::advance(25);
    EXPECT_EQ(log, (Log{"t@55", "t@65", "t@75"}));
}

TEST_F(Loop, RestartUnderTheSameIdReplacesPeriodAndCallback) {
    const std::uintptr_t id = arm(10, "old");
    MessageLoop::advance(25);
    EXPECT_EQ(arm(100, "new", id), id);
    // The restart happened at 25, so the new timer is due at 125; this stops at 124, one
    // millisecond short. The next 101 end at 225, exactly on the second tick.
    MessageLoop::advance(99);
    EXPECT_EQ(log, (Log{"old@10", "old@20"}));
    MessageLoop::advance(101);
    EXPECT_EQ(log, (Log{"old@10", "old@20", "new@125", "new@225"}));
}

TEST_F(Loop, RestartFromItsOwnCallbackTakesTheNewPeriod) {
    // The callback replaces itself while it runs; the old one finishes on a live object.
    std::string tag = "first";
    std::function<void(std::uintptr_t)> replacement = [&](std::uintptr_t) { log.push_back("second@" + std::to_string(now())); };
    // The tag is captured by copy and read after the restart, so the loop has to keep this closure
    // alive until it returns, although its timer already holds another callback.
    const std::uintptr_t id = startThreadTimer(10, [&, tag](std::uintptr_t self) {
        EXPECT_EQ(startThreadTimer(50, replacement, self), self);
        log.push_back(tag + "@" + std::to_string(now()));
    });
    // Restarted at 10 with a period of 50, the timer ticks at 60 and 110; the following tick at
    // 160 lies beyond the end.
    MessageLoop::advance(120);
    killThreadTimer(id);
    EXPECT_EQ(log, (Log{"first@10", "second@60", "second@110"}));
}

TEST_F(Loop, TimerKilledInItsOwnCallbackNeverFiresAgain) {
    int ticks = 0;
    startThreadTimer(10, [&](std::uintptr_t self) {
        ++ticks;
        EXPECT_TRUE(killThreadTimer(self));
    });
    MessageLoop::advance(1000);
    EXPECT_EQ(ticks, 1);
}

TEST_F(Loop, TimerKilledByAnEarlierCallbackOfTheSameTurnDoesNotFire) {
    std::uintptr_t victim = 0;
    // Both timers fall due at 10 and the killer, armed first, runs first. It captures victim by
    // reference because that id is known only after the second start.
    startThreadTimer(10, [&](std::uintptr_t self) {
        log.push_back("killer");
        killThreadTimer(victim);
        killThreadTimer(self);
    });
    victim = startThreadTimer(10, [&](std::uintptr_t) { log.push_back("victim"); });
    MessageLoop::advance(100);
    EXPECT_EQ(log, (Log{"killer"}));
}

TEST_F(Loop, CallbackRearmingItselfUnderANewIdKeepsTicking) {
    // The scheduler's way: kill the timer it was called for, arm a new one for the next task.
    std::vector<unsigned> delays{30, 5, 70};
    std::vector<std::uint64_t> fired;
    // The function captures itself by reference to arm itself again, so it must outlive every
    // timer it starts.
    std::function<void(std::uintptr_t)> callback = [&](std::uintptr_t self) {
        fired.push_back(now());
        killThreadTimer(self);
        if (!delays.empty()) {
            const unsigned next = delays.front();
            delays.erase(delays.begin());
            EXPECT_NE(startThreadTimer(next, callback), 0u);
        }
    };
    startThreadTimer(20, callback);
    // The first call comes at 20, then 20+30=50, 50+10=60 and 60+70=130. The fourth call finds no
    // delays left and arms nothing, which ends the chain.
    MessageLoop::advance(500);
    // The 5 ms delay is raised to the minimum period.
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{20, 50, 60, 130}));
}

TEST_F(Loop, TimerIdsAndRefusals) {
    EXPECT_EQ(startThreadTimer(10, nullptr), 0u);
    const std::uintptr_t a = arm(10, "a");
    const std::uintptr_t b = arm(10, "b", 0xDEAD);  // no live timer: a new id
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, a);
    EXPECT_NE(b, 0xDEADu);
    EXPECT_FALSE(killThreadTimer(0xDEAD));
    EXPECT_TRUE(killThreadTimer(a));
    EXPECT_FALSE(killThreadTimer(a));
    EXPECT_NE(arm(10, "c", a), a);  // a killed id is no longer live
    // Only b and c are still live, both armed at 0 with 10 ms to go; after 4 ms, 6 remain.
    EXPECT_EQ(MessageLoop::millisecondsToNextTimer(), 10);
    MessageLoop::advance(4);
    EXPECT_EQ(MessageLoop::millisecondsToNextTimer(), 6);
}

TEST_F(Loop, PostedWorkRunsInOrderBeforeTimersAndOnlyWhatWasWaiting) {
    arm(10, "timer");
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) MessageLoop::post([&, i] { log.push_back("post" + std::to_string(i)); });
    });
    // Joining here fixes the order: the worker's three posts are queued before "outer". The log
    // needs no lock, since the worker only queues the lambdas and pumpOnce runs them on this
    // thread.
    worker.join();
    MessageLoop::post([&] {
        log.push_back("outer");
        MessageLoop::post([&] { log.push_back("next turn"); });
    });
    platform::sys::Sleep(10);
    // "outer" posts while this turn is running, and that work is left for the next turn, so the
    // timer gets its tick in between.
    EXPECT_TRUE(MessageLoop::pumpOnce());
    EXPECT_EQ(log, (Log{"post0", "post1", "post2", "outer", "timer@10"}));
    EXPECT_TRUE(MessageLoop::pumpOnce());
    EXPECT_EQ(log.back(), "next turn");
    EXPECT_FALSE(MessageLoop::pumpOnce());
}

TEST_F(Loop, InputPendingLooksWithoutTakingAnything) {
    EXPECT_FALSE(MessageLoop::inputPending());
    int ran = 0;
    MessageLoop::post([&] { ++ran; });
    EXPECT_TRUE(MessageLoop::inputPending());
    EXPECT_TRUE(MessageLoop::inputPending());
    EXPECT_EQ(ran, 0);
    MessageLoop::pumpOnce();
    EXPECT_EQ(ran, 1);

    arm(10, "t");
    platform::sys::Sleep(10);
    EXPECT_TRUE(MessageLoop::inputPending());  // a due timer waits as a message
    EXPECT_TRUE(log.empty());
}

TEST_F(Loop, WaitThatPeeksUntilATickCountEnds) {
    // A pause that only looks at the queue: on the manual clock each empty look takes 1 ms.
    const std::uint32_t end = platform::sys::GetTickCount() + 40;
    int looks = 0;
    while (platform::sys::GetTickCount() < end) {
        EXPECT_FALSE(MessageLoop::inputPending());
        ++looks;
    }
    EXPECT_EQ(looks, 40);
    arm(10, "t");
    // Armed at 40, the timer is due at 50, and the looking itself carries the clock there. Its
    // callback has still not run, so the log stays empty.
    while (!MessageLoop::inputPending()) {
    }
    EXPECT_EQ(now(), 50u);
    EXPECT_TRUE(log.empty());
}

TEST_F(Loop, NestedTurnsRunFromInsideACallback) {
    const std::uintptr_t id = startThreadTimer(10, [&](std::uintptr_t self) {
        killThreadTimer(self);
        MessageLoop::post([&] { log.push_back("inner post"); });
        // This is a turn of its own, so it runs the work posted just above before the callback
        // goes on.
        MessageLoop::pumpOnce();
        log.push_back("callback done");
    });
    ASSERT_NE(id, 0u);
    MessageLoop::advance(10);
    EXPECT_EQ(log, (Log{"inner post", "callback done"}));
}

namespace {

// A host that counts its calls through pointers to the test's locals, because the loop takes
// ownership of the object. Those locals must live until the host is removed.
struct FakeHost : LoopHost {
    int* wakes;
    int* processed;
    bool* pending;
    FakeHost(int* w, int* p, bool* e) : wakes(w), processed(p), pending(e) {}
    bool processEvents() override {
        ++*processed;
        // Reports whether an event was pending and clears it in one step: for true the assignment
        // yields false, negated to true; for false nothing is written and the answer is false.
        return *pending && !(*pending = false);
    }
    bool eventsPending() override { return *pending; }
    void wake() override { ++*wakes; }
};

}  // namespace

TEST_F(Loop, HostEventsJoinTheTurnAndPostsWakeTheHost) {
    int wakes = 0, processed = 0;
    bool pending = false;
    auto previous = installLoopHost(std::make_unique<FakeHost>(&wakes, &processed, &pending));
    EXPECT_EQ(previous, nullptr);
    // Counting starts from here, so wakes made during the installation do not matter.
    const int afterInstall = wakes;

    std::thread([] { MessageLoop::post([] {}); }).join();
    EXPECT_EQ(wakes, afterInstall + 1);
    arm(10, "t");  // a new earliest timer
    EXPECT_EQ(wakes, afterInstall + 2);

    MessageLoop::pumpOnce();
    EXPECT_EQ(processed, 1);
    pending = true;
    EXPECT_TRUE(MessageLoop::inputPending());
    EXPECT_TRUE(MessageLoop::pumpOnce());
    EXPECT_FALSE(pending);
    // Removing the host hands it back, and it is destroyed at the end of this statement, before
    // the locals it points to.
    EXPECT_NE(installLoopHost(nullptr), nullptr);
}

// Real time passes here, so only lower bounds can be checked.
TEST(LoopRunningClock, AdvanceRunsTimersAsTimePasses) {
    int ticks = 0;
    const std::uintptr_t id = startThreadTimer(10, [&](std::uintptr_t) { ++ticks; });
    const std::uint64_t before = tickCount64();
    MessageLoop::advance(35);
    EXPECT_GE(tickCount64() - before, 35u);
    EXPECT_GE(ticks, 1);  // at least one; how many depends on the machine's load
    killThreadTimer(id);
}

TEST_F(Loop, ThreadTimerIdsStayBelow0x10000AndSkipLiveOnes) {
    // 70,000 starts wrap the ids; one timer kept live all along is never handed out again.
    const std::uintptr_t kept = arm(1000, "kept");
    std::uintptr_t highest = 0;
    bool reusedKept = false;
    // Each timer is killed at once, so at most two are live at a time, and 70,000 starts exceed
    // the 65,535 nonzero ids below 0x10000.
    for (int i = 0; i < 70000; ++i) {
        const std::uintptr_t id = startThreadTimer(1000, [](std::uintptr_t) {});
        ASSERT_NE(id, 0u);
        highest = std::max(highest, id);
        reusedKept = reusedKept || id == kept;
        killThreadTimer(id);
    }
    EXPECT_LT(highest, 0x10000u);
    EXPECT_EQ(highest, 0xFFFFu);  // the ids did wrap
    EXPECT_FALSE(reusedKept);
}
