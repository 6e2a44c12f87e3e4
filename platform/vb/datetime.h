// Dates, times and the clock as the language has them: DATE values (days since 30 December
// 1899, the time as the fraction; platform/com/oledate.h), local time. `Timer` counts the
// seconds since midnight as a Single and wraps there. Tests pin the clock to a date and
// time (pinClock); with the manual millisecond clock of platform_sys it then moves only as
// that clock is advanced.
//
// Intervals: "yyyy" years, "q" quarters, "m" months, "y" and "d" days, "w" weekdays (weeks
// for DateDiff), "ww" weeks, "h" hours, "n" minutes, "s" seconds; another raises 5.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/vb/export.h"

namespace platform::vb {

PLATFORM_VB_API DATE Now();
PLATFORM_VB_API DATE Date();
PLATFORM_VB_API DATE Time();
PLATFORM_VB_API float Timer();

// From here the clock reads `at` and runs on the millisecond clock (platform/sys/clock.h);
// nothing gives the system's clock back.
PLATFORM_VB_API void pinClock(std::optional<DATE> at);

// Out-of-range parts carry over (month 13 is January of the next year, day 0 the last day of
// the month before); years 0-29 are 2000-2029, 30-99 1930-1999. Outside the date range: 6.
PLATFORM_VB_API DATE DateSerial(std::int32_t year, std::int32_t month, std::int32_t day);
PLATFORM_VB_API DATE TimeSerial(std::int32_t hour, std::int32_t minute, std::int32_t second);
// Adding months keeps the day, or the month's last day when it has fewer.
PLATFORM_VB_API DATE DateAdd(std::string_view interval, double number, DATE date);
// The count of interval boundaries crossed from `a` to `b` (10:00:59 to 10:01:00 is one minute).
PLATFORM_VB_API std::int64_t DateDiff(std::string_view interval, DATE a, DATE b, int firstDay = 1, int firstWeek = 1);
PLATFORM_VB_API std::int32_t DatePart(std::string_view interval, DATE date, int firstDay = 1, int firstWeek = 1);

PLATFORM_VB_API std::int32_t Year(DATE d);
PLATFORM_VB_API std::int32_t Month(DATE d);
PLATFORM_VB_API std::int32_t Day(DATE d);
PLATFORM_VB_API std::int32_t Hour(DATE d);
PLATFORM_VB_API std::int32_t Minute(DATE d);
PLATFORM_VB_API std::int32_t Second(DATE d);
// 1 for `firstDay` (1 Sunday ... 7 Saturday).
PLATFORM_VB_API std::int32_t Weekday(DATE d, int firstDay = 1);

// Maths: Sqr and Log of what they cannot take raise 5, Exp past the range 6.
PLATFORM_VB_API double Sqr(double x);
PLATFORM_VB_API double Log(double x);
PLATFORM_VB_API double Exp(double x);
PLATFORM_VB_API double Atn(double x);
PLATFORM_VB_API double Sin(double x);
PLATFORM_VB_API double Cos(double x);
PLATFORM_VB_API double Tan(double x);
PLATFORM_VB_API double Abs(double x);
PLATFORM_VB_API std::int32_t Sgn(double x);

}  // namespace platform::vb
