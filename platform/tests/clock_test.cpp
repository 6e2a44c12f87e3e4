#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sys/clock.h"

using namespace platform::sys;

namespace {

struct ManualClock {
    ManualClock() { useManualClock(true); }
    ~ManualClock() { useManualClock(false); }
};

}  // namespace

TEST(Clock, ManualClockStandsStillAndMovesOnlyWhenTold) {
    ManualClock manual;
    const std::uint64_t start = tickCount64();
    EXPECT_EQ(tickCount64(), start);
    advanceManualClock(250);
    EXPECT_EQ(tickCount64(), start + 250);
    Sleep(1000);  // advances instead of waiting
    EXPECT_EQ(tickCount64(), start + 1250);
    Sleep(0);
    EXPECT_EQ(tickCount64(), start + 1250);
    EXPECT_EQ(GetTickCount(), static_cast<std::uint32_t>(start + 1250));
}

TEST(Clock, TickCountWrapsWhileTheLongCountGoesOn) {
    ManualClock manual;
    setManualTickCount(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    const std::uint64_t before = tickCount64();
    advanceManualClock(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(tickCount64(), before + 0x20);
    // Unsigned 32-bit differences stay right across the wrap, as callers compute them.
    EXPECT_EQ(static_cast<std::uint32_t>(GetTickCount() - 0xFFFFFFF0u), 0x20u);
}

TEST(Clock, SettingTheTickCountNeverGoesBack) {
    ManualClock manual;
    setManualTickCount(1000);
    const std::uint64_t at1000 = tickCount64();
    setManualTickCount(1000);  // already there
    EXPECT_EQ(tickCount64(), at1000);
    setManualTickCount(999);  // only forward: almost a whole wrap later
    EXPECT_EQ(GetTickCount(), 999u);
    EXPECT_EQ(tickCount64(), at1000 + 0xFFFFFFFFull);
}

TEST(Clock, SwitchingClocksNeverGoesBack) {
    const std::uint64_t before = tickCount64();
    useManualClock(true);
    EXPECT_TRUE(manualClockInUse());
    EXPECT_GE(tickCount64(), before);
    advanceManualClock(10'000'000);  // far ahead of the running clock
    const std::uint64_t stood = tickCount64();
    useManualClock(false);
    EXPECT_FALSE(manualClockInUse());
    EXPECT_GE(tickCount64(), stood);
    // Ignored on the running clock: a step this large would show however slow the machine.
    advanceManualClock(10'000'000);
    EXPECT_LT(tickCount64(), stood + 10'000'000);
}

TEST(Clock, RunningClockSleepWaitsAtLeastTheTime) {
    const std::uint64_t before = tickCount64();
    Sleep(20);
    EXPECT_GE(tickCount64() - before, 20u);
}
