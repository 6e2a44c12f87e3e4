/*
 * Checks the date, clock and maths functions against calendar values built by at(), which
 * dereferences the result of the OLE date conversion and so takes real dates only. Expected dates
 * are compared exactly as doubles, while clock readings with a fraction get a tolerance. Bad
 * arguments run inside errorOf, whose result is compared with the expected error number. The clock
 * test pins and advances a manual clock, then gives the system clock back before its last check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "platform/com/oledate.h"
#include "platform/sys/clock.h"
#include "platform/vb/datetime.h"
#include "vb_testing.h"

namespace platform::vb {
namespace {

using namespace testing;

// Straight from the calendar (a sum of DateSerial and TimeSerial is wrong before day 0).
DATE at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return *com::ole_date_from_civil({y, mo, d, h, mi, s}); }

// Most intervals count boundaries, however little time has passed: 10:00:59 to 10:01:00 is one
// minute, 10:00:00 to 10:00:59 none. "w" counts whole weeks, so the 13 days from 5 to 18 March
// give 1. Before day 0 plain subtraction fails: 29 December 1899 23:00 is -1.958 and 01:00 the
// next day is 0.042, a gap of 48 hours where 2 is right.
TEST(Dates, DateDiffCountsBoundariesCrossed) {
    struct Case {
        const char* interval;
        DATE a, b;
        std::int64_t expected;
    } cases[] = {
        {"n", at(2024, 3, 5, 10, 0, 59), at(2024, 3, 5, 10, 1, 0), 1},
        {"n", at(2024, 3, 5, 10, 0, 0), at(2024, 3, 5, 10, 0, 59), 0},
        {"n", at(2024, 3, 5, 10, 1, 0), at(2024, 3, 5, 10, 0, 59), -1},
        {"h", at(2024, 3, 5, 10, 59, 59), at(2024, 3, 5, 11, 0, 0), 1},
        {"s", at(2024, 3, 5, 23, 59, 59), at(2024, 3, 6), 1},
        {"d", at(2024, 3, 5, 23, 59, 59), at(2024, 3, 6), 1},
        {"y", at(2024, 3, 5), at(2024, 3, 15, 12), 10},
        {"w", at(2024, 3, 5), at(2024, 3, 18), 1},
        {"ww", at(2024, 3, 9), at(2024, 3, 10), 1},  // Saturday to Sunday
        {"m", at(2024, 1, 31), at(2024, 2, 1), 1},
        {"q", at(2024, 3, 31), at(2024, 4, 1), 1},
        {"yyyy", at(2023, 12, 31, 23, 59, 59), at(2024, 1, 1), 1},
        // Before 30 December 1899 the fraction still runs forward.
        {"d", at(1899, 12, 29), at(1899, 12, 31), 2},
        {"h", at(1899, 12, 29, 23), at(1899, 12, 30, 1), 2},
    };
    for (const auto& c : cases) EXPECT_EQ(DateDiff(c.interval, c.a, c.b), c.expected) << c.interval;
    EXPECT_EQ(DateDiff("ww", at(2024, 3, 10), at(2024, 3, 11), 2), 1);  // Sunday to Monday, Monday first
    EXPECT_EQ(errorOf([] { DateDiff("x", 0, 1); }), err::InvalidCall);
}

// Parts out of range carry: month 0 is December of the year before, day 0 the last day of the
// month before. Adding months cuts the day to the target month's length instead. Two-digit years
// split between 29 (2029) and 30 (1930).
TEST(Dates, SerialsCarryAndAddsKeepTheMonthEnd) {
    struct Case {
        DATE got, expected;
    } cases[] = {
        {DateSerial(2024, 13, 1), at(2025, 1, 1)},
        {DateSerial(2024, 3, 0), at(2024, 2, 29)},
        {DateSerial(2024, 0, 1), at(2023, 12, 1)},
        {DateSerial(2024, -11, 1), at(2023, 1, 1)},
        {DateSerial(29, 1, 1), at(2029, 1, 1)},
        {DateSerial(30, 1, 1), at(1930, 1, 1)},
        {TimeSerial(25, 0, 0), at(1899, 12, 31, 1)},
        {TimeSerial(0, 90, 0), at(1899, 12, 30, 1, 30)},
        {DateAdd("m", 1, at(2024, 1, 31, 8)), at(2024, 2, 29, 8)},
        {DateAdd("yyyy", 1, at(2024, 2, 29)), at(2025, 2, 28)},
        {DateAdd("q", -1, at(2024, 5, 31)), at(2024, 2, 29)},
        {DateAdd("n", 1, at(2024, 3, 5, 23, 59, 30)), at(2024, 3, 6, 0, 0, 30)},
        {DateAdd("d", -1, at(1899, 12, 30, 6)), at(1899, 12, 29, 6)},
        {DateAdd("ww", 2, at(2024, 3, 5)), at(2024, 3, 19)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    // One minute before day 0 is 29 December, 23:59. A bare -1/1440 would read as 00:01 on day 0,
    // because the fraction runs forward on negative dates too.
    EXPECT_EQ(Hour(TimeSerial(0, -1, 0)), 23);
    EXPECT_EQ(Day(TimeSerial(0, -1, 0)), 29);
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), err::Overflow);
    // 2024 + 8000 is past year 9999 as well, yet DateAdd reports an invalid call where DateSerial
    // overflows.
    EXPECT_EQ(errorOf([] { DateAdd("yyyy", 8000, at(2024, 1, 1)); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { DateAdd("x", 1, 0); }), err::InvalidCall);
}

TEST(Dates, PartsAndWeekdays) {
    DATE d = at(2024, 3, 5, 14, 7, 9);  // a Tuesday
    EXPECT_EQ(Year(d), 2024);
    EXPECT_EQ(Month(d), 3);
    EXPECT_EQ(Day(d), 5);
    EXPECT_EQ(Hour(d), 14);
    EXPECT_EQ(Minute(d), 7);
    EXPECT_EQ(Second(d), 9);
    EXPECT_EQ(Weekday(d), 3);
    EXPECT_EQ(Weekday(d, 2), 2);
    EXPECT_EQ(Weekday(at(1899, 12, 29)), 6);  // a Friday, before day 0
    // 31 + 29 + 5 days. For the week, 1 January 2024 is a Monday, so week 2 starts on Sunday 7
    // January and week 10 on 3 March.
    EXPECT_EQ(DatePart("y", d), 65);
    EXPECT_EQ(DatePart("ww", d), 10);
    EXPECT_EQ(DatePart("q", d), 1);
}

TEST(Dates, TimerWrapsAtMidnightOnTheManualClock) {
    sys::useManualClock(true);
    // Half a second before midnight: Timer keeps the fraction, Now drops it to whole seconds.
    pinClock(at(2024, 3, 5, 23, 59, 59) + 0.5 / 86400);
    EXPECT_NEAR(Timer(), 86399.5, 0.01);
    EXPECT_EQ(Now(), at(2024, 3, 5, 23, 59, 59));
    // The step is in milliseconds and lands at 00:00:00.5 on 6 March, so Timer restarts near zero
    // while the date moves on.
    sys::advanceManualClock(1000);
    EXPECT_NEAR(Timer(), 0.5, 0.01);
    EXPECT_EQ(Now(), at(2024, 3, 6));
    EXPECT_EQ(Date(), at(2024, 3, 6));
    EXPECT_EQ(Time(), 0);
    sys::advanceManualClock(3 * 3600 * 1000);
    EXPECT_NEAR(Timer(), 10800.5, 0.01);
    EXPECT_EQ(Time(), TimeSerial(3, 0, 0));
    pinClock(std::nullopt);
    sys::useManualClock(false);
    // Unpinned, the clock is the system's local time.
    auto system = com::ole_date_from_time(std::time(nullptr));
    ASSERT_TRUE(system);
    // Two seconds of slack, since the two readings are taken at different moments.
    EXPECT_NEAR(Now(), *system, 2.0 / 86400);
}

TEST(Dates, Maths) {
    EXPECT_DOUBLE_EQ(Atn(1) * 4, M_PI);
    EXPECT_DOUBLE_EQ(Sqr(2.25), 1.5);
    EXPECT_DOUBLE_EQ(Log(Exp(2)), 2);
    EXPECT_EQ(Sgn(-0.1), -1);
    EXPECT_EQ(Sgn(0), 0);
    EXPECT_EQ(Abs(-2), 2);
    EXPECT_NEAR(Sin(M_PI / 2) + Cos(0) + Tan(0), 2, 1e-12);
    EXPECT_EQ(errorOf([] { Sqr(-1); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { Log(0); }), err::InvalidCall);
    EXPECT_EQ(errorOf([] { Exp(1000); }), err::Overflow);
}

}  // namespace
}  // namespace platform::vb
