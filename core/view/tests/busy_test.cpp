/*
 * Drives the busy watcher, which counts ticks of a manual clock, posts a tick message to an owner
 * window and shows the busy cursor once the count reaches the cursor tick. Tick() moves the clock
 * and waits for the watcher, while Pump() lets the test's thread handle the posted messages, whose
 * handler restarts the count. A test plays a blocked thread by calling Tick() without Pump(). The
 * busy state is shared by the process, so every level begun has to be ended before the next test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/view/BUSY.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/ini/ini.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"
#include "platform/win/window.h"
#include "platform/window/host.h"

namespace {

using platform::win::MessageLoop;

// The owner window: counts the busy ticks it is handed and, when answering, restarts the
// count as the control's handler does.
class BusyOwner final : public platform::win::WindowTarget {
public:
    // The counters are declared before the handle, so they are initialised before registration
    // makes this object reachable.
    BusyOwner() : m_hWindow(platform::win::registerWindowTarget(this)) {}
    ~BusyOwner() override { platform::win::unregisterWindowTarget(m_hWindow); }
    std::intptr_t deliver(std::uint32_t message, std::uintptr_t, std::intptr_t) override {
        if (message == WM_BUSY_TICK) {
            ++ticks;
            if (answering) ResetBusyTimer();
        }
        return 0;
    }
    std::intptr_t deliverFromOtherThread(std::uint32_t message, std::uintptr_t w, std::intptr_t l) override {
        return deliver(message, w, l);
    }
    platform::win::HWND Handle() const { return m_hWindow; }

    int ticks = 0;
    bool answering = true;

private:
    platform::win::HWND m_hWindow;
};

// The manual clock; each Tick lets one tick interval pass and waits for the watcher to
// take it. Whatever a test begins it ends.
class BusyCursor : public ::testing::Test {
protected:
    void SetUp() override { MessageLoop::useManualClock(true); }
    // EndBusy drops one level at a time, so a test that stopped early may need several. This has
    // to happen before the manual clock goes and before the fixture destroys the owner the watcher
    // posts to.
    void TearDown() override {
        while (GetBusyState().busyDepth > 0) EndBusy();
        MessageLoop::useManualClock(false);
    }

    void Tick() {
        // Read before the clock moves; read afterwards, it might already include the tick being
        // waited for.
        const std::uint32_t before = GetBusyTicksTaken();
        platform::sys::advanceManualClock(100);
        // The limit is in real time, because the manual clock stands still while this loop waits.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (GetBusyTicksTaken() == before && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // A fatal failure here leaves only this helper; the calling test goes on.
        ASSERT_NE(GetBusyTicksTaken(), before) << "the watcher took no tick";
    }
    // The user-interface thread handles what waits for it (the posted ticks).
    static void Pump() { MessageLoop::runReady(); }

    // Each test gets a new fixture and with it a new owner, so its tick count starts at 0.
    BusyOwner owner;
};

TEST_F(BusyCursor, SettingsGiveTheCursorTick) {
    struct Case {
        std::int32_t hourglass, timer, cursorTick;
    };
    // Below the post tick the cursor tick is raised past it; no hourglass means 0, which the
    // count reaches only after wrapping.
    const Case cases[] = {{50, 3, 3}, {50, 1, 2}, {50, 2, 2}, {50, 7, 7}, {0, 3, 0}, {-5, 3, 0}, {50, 0, 0}};
    for (const Case& c : cases) {
        // Every case needs its own outermost begin, since a nested one would keep the settings of
        // the case before.
        BeginBusy(owner.Handle(), {}, c.hourglass, c.timer);
        EXPECT_EQ(GetBusyState().cursorTick, c.cursorTick) << c.hourglass << " " << c.timer;
        EXPECT_EQ(GetBusyState().postTick, 1);
        EndBusy();
    }
}

TEST_F(BusyCursor, SettingsComeFromWinIni) {
    BeginBusyFromSettings(owner.Handle());
    EXPECT_EQ(GetBusyState().cursorTick, 3) << "the default HourglassTimer";
    EndBusy();
    WritePrivateProfileString("Trevast", "HourglassTimer", "1", nullptr);
    BeginBusyFromSettings(owner.Handle());
    EXPECT_EQ(GetBusyState().cursorTick, 2);
    EndBusy();
    // HourglassTimer is still 1 here and would give 2, so the 0 below can come only from
    // Hourglass.
    WritePrivateProfileString("Trevast", "Hourglass", "0", nullptr);
    BeginBusyFromSettings(owner.Handle());
    EXPECT_EQ(GetBusyState().cursorTick, 0);
    EndBusy();
}

TEST_F(BusyCursor, AnAnsweringThreadNeverGetsTheCursor) {
    BeginBusy(owner.Handle(), {}, 50, 3);
    // Each round counts to 1, which posts the tick, and the answer sets the count back to 0. It
    // never gets to 3, however many rounds follow.
    for (int i = 0; i < 10; ++i) {
        Tick();
        Pump();
    }
    EXPECT_EQ(owner.ticks, 10) << "each restart is posted again one tick later";
    EXPECT_FALSE(GetBusyState().cursorShown);
    EXPECT_FALSE(platform::win::busyCursorShown());
}

TEST_F(BusyCursor, ABlockedThreadGetsTheCursorUntilItAnswersInTime) {
    BeginBusy(owner.Handle(), {}, 50, 3);
    // Nothing is pumped during these three ticks: the first posts the message, the third brings
    // the count to the cursor tick.
    Tick();
    Tick();
    EXPECT_FALSE(GetBusyState().cursorShown);
    Tick();
    EXPECT_TRUE(GetBusyState().cursorShown);
    EXPECT_TRUE(platform::win::busyCursorShown());
    // The tick posted before the cursor came is late: the count goes one short of the
    // cursor tick and the tick is asked for again.
    Pump();
    // The tick that was asked for again is not handled in the same pump; it waits for the next
    // one.
    EXPECT_EQ(owner.ticks, 1);
    EXPECT_TRUE(GetBusyState().cursorShown);
    // One short of the cursor tick: 3 - 1 = 2.
    EXPECT_EQ(GetBusyState().tickCount, 2);
    // Answered before the next tick: the cursor goes.
    Pump();
    EXPECT_EQ(owner.ticks, 2);
    EXPECT_FALSE(GetBusyState().cursorShown);
    EXPECT_FALSE(platform::win::busyCursorShown());
    EXPECT_EQ(GetBusyState().tickCount, 0);
}

TEST_F(BusyCursor, TheCursorTickCountsFromTheSettings) {
    struct Case {
        std::int32_t hourglass, timer;
        int ticksToCursor;  // 0: none within ten ticks
    };
    const Case cases[] = {{50, 1, 2}, {50, 5, 5}, {0, 3, 0}};
    for (const Case& c : cases) {
        BeginBusy(owner.Handle(), {}, c.hourglass, c.timer);
        int shownAt = 0;
        // Stops at the first tick that shows the cursor; the limit of ten serves the case where
        // none is expected.
        for (int i = 1; i <= 10 && shownAt == 0; ++i) {
            Tick();
            if (GetBusyState().cursorShown) shownAt = i;
        }
        EXPECT_EQ(shownAt, c.ticksToCursor) << c.hourglass << " " << c.timer;
        EndBusy();
        EXPECT_FALSE(platform::win::busyCursorShown()) << "the end takes the cursor away";
        // Handles the ticks this case left posted, so that none of them reaches the next case.
        Pump();
    }
}

TEST_F(BusyCursor, NoCursorUnderTheMouseCapture) {
    const platform::win::HWND window = viewtest::BareWindow(40, 30);
    platform::win::SetCapture(window);
    BeginBusy(owner.Handle(), {}, 50, 3);
    // One tick more than the three that would otherwise bring the cursor.
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_FALSE(GetBusyState().cursorShown);
    EXPECT_FALSE(platform::win::busyCursorShown());
    EndBusy();
    platform::win::ReleaseCapture();
    platform::win::DestroyWindow(window);
}

TEST_F(BusyCursor, NestedLevelsKeepTheOuterSettings) {
    BeginBusy(owner.Handle(), {}, 50, 3);
    BeginBusy(owner.Handle(), {}, 50, 7);
    EXPECT_EQ(GetBusyState().busyDepth, 2);
    EXPECT_EQ(GetBusyState().cursorTick, 3);
    EndBusy();
    EXPECT_TRUE(GetBusyState().watcherRunning) << "only the outermost end stops the watcher";
    // Beyond the running flag, this proves the watcher still takes ticks after the inner end, as
    // Tick() fails if it does not.
    Tick();
    EndBusy();
    EXPECT_FALSE(GetBusyState().watcherRunning);
    EXPECT_EQ(GetBusyState().busyDepth, 0);
    EndBusy();
    EXPECT_EQ(GetBusyState().busyDepth, 0) << "an end without a begin does nothing";
}

TEST_F(BusyCursor, ASuspendedWatcherCountsNothingAndEndsAtOnce) {
    SuspendBusy();
    EXPECT_EQ(GetBusyState().suspendDepth, 0) << "only while busy";
    BeginBusy(owner.Handle(), {}, 50, 3);
    SuspendBusy();
    SuspendBusy();
    // A suspended watcher still takes each tick, or Tick() would fail; it just leaves the count
    // and the owner alone.
    for (int i = 0; i < 4; ++i) Tick();
    Pump();
    EXPECT_EQ(GetBusyState().tickCount, 0);
    EXPECT_EQ(owner.ticks, 0);
    EXPECT_FALSE(GetBusyState().cursorShown);
    ResumeBusy();
    Tick();
    EXPECT_EQ(GetBusyState().tickCount, 0) << "still suspended one level";
    ResumeBusy();
    // One resume more than there were suspensions: the depth stays at 0 and does not go negative.
    ResumeBusy();
    EXPECT_EQ(GetBusyState().suspendDepth, 0);
    Tick();
    EXPECT_EQ(GetBusyState().tickCount, 1);
    // The outermost end of a suspended watcher returns: it resumes the watcher first.
    SuspendBusy();
    EndBusy();
    EXPECT_FALSE(GetBusyState().watcherRunning);
    EXPECT_EQ(GetBusyState().suspendDepth, 0);
}

}  // namespace

TEST_F(BusyCursor, ADocumentGoingEndsOneLevel) {
    BeginBusy(owner.Handle(), {}, 50, 3);
    BeginBusy(owner.Handle(), {}, 50, 3);
    // Destroying a document ends one busy level, whoever began it; here no document did.
    delete new clsCoreDoc;
    EXPECT_EQ(GetBusyState().busyDepth, 1);
    EXPECT_TRUE(GetBusyState().watcherRunning);
    delete new clsCoreDoc;
    EXPECT_EQ(GetBusyState().busyDepth, 0);
    EXPECT_FALSE(GetBusyState().watcherRunning);
    delete new clsCoreDoc;  // at rest: nothing to end
    EXPECT_EQ(GetBusyState().busyDepth, 0);
}

TEST_F(BusyCursor, ASetBusyCursorIsCurrentAtOnceOnlyWhileNoneShows) {
    const platform::win::HCURSOR arrow = platform::win::LoadCursor(platform::win::IDC_ARROW);
    const platform::win::HCURSOR cross = platform::win::LoadCursor(platform::win::IDC_CROSS);
    platform::win::SetCursor(arrow);
    // The stored cursor outlasts the test, so the previous one is kept and put back at the end.
    const platform::win::HCURSOR before = SetBusyCursor(cross);
    EXPECT_EQ(platform::win::GetCursor(), cross);

    // Showing: stored for the watcher, the current cursor left alone.
    BeginBusy(owner.Handle(), {}, 50, 3);
    Tick();
    Tick();
    Tick();
    ASSERT_TRUE(GetBusyState().cursorShown);
    // Makes the current cursor differ from the stored one, so that a change to either can be told
    // apart.
    platform::win::SetCursor(arrow);
    EXPECT_EQ(SetBusyCursor(arrow), cross);
    EXPECT_EQ(platform::win::GetCursor(), arrow);
    EXPECT_EQ(SetBusyCursor(cross), arrow);
    // The telling check: cross is stored now, yet arrow is still the current cursor.
    EXPECT_EQ(platform::win::GetCursor(), arrow);
    EndBusy();
    SetBusyCursor(before);
}
