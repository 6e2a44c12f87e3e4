/*
 * Date arithmetic, clock reading and a few maths functions over DATE values. Calculations go
 * through two integer forms, a day number with the second of that day (partsOf, dateOf) or one
 * count of seconds (absoluteSeconds, fromAbsolute), because a DATE below 0 does not run evenly as
 * a number. Now, Date, Time and Timer rest on nowPrecise, which reads the system clock or the pin
 * that pinClock sets for all threads. The helpers raise 6 for a DATE they cannot read and 5 for
 * one they cannot build.
 */
#include "platform/vb/datetime.h"

#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/com/oledate.h"
#include "platform/sys/clock.h"
#include "platform/sys/sys.h"
#include "platform/vb/error.h"

namespace platform::vb {

namespace {

// `at` and `tick` belong together: the pinned date and the millisecond count when it was set. The
// mutex covers both, so a reader cannot pair a new date with an old count.
struct Pin {
    std::mutex mutex;
    std::optional<DATE> at;
    std::uint64_t tick = 0;
};

Pin& pin() {
    static Pin p;
    return p;
}

// A DATE as a day number (30 December 1899 is 0, the day before -1) and the second of that
// day, rounded to the second.
struct Parts {
    std::int64_t day;
    std::int64_t second;
};

// The fraction counts forward in time even below 0, so -1.25 is day -1 at 06:00: ceil gives -1 and
// the absolute remainder 0.25 gives 21600 seconds. Flooring would give day -2 at 18:00.
Parts partsOf(DATE d) {
    if (!(d > com::OLE_DATE_MIN - 1 && d < com::OLE_DATE_LIMIT)) raise(err::Overflow);
    double whole = d < 0 ? std::ceil(d) : std::floor(d);
    double fraction = std::fabs(d - whole);
    auto day = static_cast<std::int64_t>(whole);
    auto second = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
    // Rounding can reach a full day: 23:59:59.6 becomes 86400 and is carried to second 0 of the
    // next day.
    if (second >= 86400) {
        ++day;
        second -= 86400;
    }
    return {day, second};
}

// The reverse of partsOf: below day 0 the time is subtracted, so day -1 with 21600 seconds gives
// -1.25.
DATE dateOf(std::int64_t day, double seconds) {
    double fraction = seconds / 86400.0;
    DATE d = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
    if (!(d >= com::OLE_DATE_MIN && d < com::OLE_DATE_LIMIT)) raise(err::InvalidCall);
    return d;
}

std::int64_t absoluteSeconds(DATE d) {
    auto p = partsOf(d);
    return p.day * 86400 + p.second;
}

// Division rounding down, where C++ rounds towards zero: floorDiv(-1, 12) is -1, which puts month
// index -1 into the year before.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

DATE fromAbsolute(std::int64_t seconds) {
    std::int64_t day = floorDiv(seconds, 86400);
    return dateOf(day, static_cast<double>(seconds - day * 86400));
}

com::CivilTime civilOf(DATE d) {
    auto c = com::civil_from_ole_date(d);
    if (!c) raise(err::Overflow);
    return *c;
}

std::int64_t dayNumber(int year, int month, int day) {
    auto d = com::ole_date_from_civil({year, month, day, 0, 0, 0});
    if (!d) raise(err::InvalidCall);
    return static_cast<std::int64_t>(*d);
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

// 0 for Sunday.
int sundayBased(std::int64_t day) { return static_cast<int>(((day + 6) % 7 + 7) % 7); }

void checkFirsts(int firstDay, int firstWeek) {
    if (firstDay < 0 || firstDay > 7 || firstWeek < 0 || firstWeek > 3) raise(err::InvalidCall);
}

// Finds the first day of week 1 and counts sevens from there. 1 January 2000 is a Saturday, so
// with weeks from Sunday lead is 6: firstWeek 1 starts week 1 on 26 December 1999, firstWeek 2 (at
// least four days in the new year) on 2 January.
int weekOfYear(std::int64_t day, int year, int firstDay, int firstWeek) {
    std::int64_t jan1 = dayNumber(year, 1, 1);
    int lead = (sundayBased(jan1) - (firstDay - 1) + 7) % 7;  // days of week 1 before 1 January
    std::int64_t start;  // first day of week 1
    if (firstWeek == 1) start = jan1 - lead;
    else if (firstWeek == 2) start = lead <= 3 ? jan1 - lead : jan1 + (7 - lead);
    else start = lead == 0 ? jan1 : jan1 + (7 - lead);
    // A day before week 1 is numbered in the year before: with firstWeek 2 and weeks from Sunday,
    // 1 January 2000 lies 363 days after 3 January 1999, and 363 / 7 + 1 gives week 52.
    if (day < start) return weekOfYear(day, year - 1, firstDay, firstWeek);
    return static_cast<int>((day - start) / 7 + 1);
}

std::string lowerInterval(std::string_view interval) { return sys::lowerAscii(interval); }

DATE nowPrecise() {
    auto& p = pin();
    {
        std::lock_guard lock(p.mutex);
        if (p.at) return *p.at + static_cast<double>(sys::tickCount64() - p.tick) / 86400000.0;
    }
    std::timespec ts{};
    std::timespec_get(&ts, TIME_UTC);
    auto d = com::ole_date_from_time(ts.tv_sec);
    if (!d) return 0;
    // The milliseconds are added away from zero, since the time of day in a negative DATE grows
    // that way.
    return *d + (*d >= 0 ? 1 : -1) * static_cast<double>(ts.tv_nsec / 1000000) / 86400000.0;
}

}  // namespace

void pinClock(std::optional<DATE> at) {
    auto& p = pin();
    std::lock_guard lock(p.mutex);
    p.at = at;
    p.tick = sys::tickCount64();
}

DATE Now() {
    // Whole seconds, as the language's clock has them.
    double precise = nowPrecise();
    double whole = precise < 0 ? std::ceil(precise) : std::floor(precise);
    auto seconds = static_cast<std::int64_t>(std::floor(std::fabs(precise - whole) * 86400.0 + 1e-7));
    return dateOf(static_cast<std::int64_t>(whole), static_cast<double>(std::min<std::int64_t>(seconds, 86399)));
}

DATE Date() {
    auto p = partsOf(Now());
    return static_cast<double>(p.day);
}

DATE Time() { return static_cast<double>(partsOf(Now()).second) / 86400.0; }

float Timer() {
    double precise = nowPrecise();
    double whole = precise < 0 ? std::ceil(precise) : std::floor(precise);
    double seconds = std::fabs(precise - whole) * 86400.0;
    // Hundredths, and never 86400 itself: midnight is 0.
    seconds = std::floor(seconds * 100.0 + 0.5) / 100.0;
    // 86399.996 rounds to 86400.00 and so becomes 0.
    if (seconds >= 86400.0) seconds -= 86400.0;
    return static_cast<float>(seconds);
}

DATE DateSerial(std::int32_t year, std::int32_t month, std::int32_t day) {
    std::int64_t y = year;
    // The two-digit window applies before months carry over: year 99, month 13 is first 1999, then
    // January 2000.
    if (y >= 0 && y < 100) y += y < 30 ? 2000 : 1900;
    std::int64_t m = static_cast<std::int64_t>(month) - 1;
    y += floorDiv(m, 12);
    m = m - floorDiv(m, 12) * 12 + 1;
    // Checked here so that a year out of range raises 6; dayNumber would raise 5.
    if (y < 100 || y > 9999) raise(err::Overflow);
    // Days count from the first of the month, so they carry in both directions: for March 2024,
    // day 0 is one before 1 March, 29 February.
    std::int64_t n = dayNumber(static_cast<int>(y), static_cast<int>(m), 1) + (static_cast<std::int64_t>(day) - 1);
    if (n < static_cast<std::int64_t>(com::OLE_DATE_MIN) || n >= static_cast<std::int64_t>(com::OLE_DATE_LIMIT))
        raise(err::Overflow);
    return static_cast<double>(n);
}

DATE TimeSerial(std::int32_t hour, std::int32_t minute, std::int32_t second) {
    std::int64_t total = static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 + second;
    return fromAbsolute(total);
}

DATE DateAdd(std::string_view interval, double number, DATE date) {
    auto i = lowerInterval(interval);
    auto n = static_cast<std::int64_t>(std::trunc(number));
    if (!(std::fabs(number) < 1e12)) raise(err::InvalidCall);
    if (i == "yyyy" || i == "q" || i == "m") {
        std::int64_t months = n * (i == "yyyy" ? 12 : i == "q" ? 3 : 1);
        auto c = civilOf(date);
        auto p = partsOf(date);
        // 31 January 2023 plus one month: total is 2023 * 12 + 0 + 1 = 24277, which splits into
        // year 2023 and month 2, and the day drops from 31 to 28.
        std::int64_t total = static_cast<std::int64_t>(c.year) * 12 + (c.month - 1) + months;
        std::int64_t y = floorDiv(total, 12);
        int m = static_cast<int>(total - y * 12) + 1;
        if (y < 100 || y > 9999) raise(err::InvalidCall);
        int d = std::min(c.day, daysIn(static_cast<int>(y), m));
        return dateOf(dayNumber(static_cast<int>(y), m, d), static_cast<double>(p.second));
    }
    // Needs no initial value: the last branch raises, and raise always throws.
    std::int64_t seconds;
    if (i == "y" || i == "d" || i == "w") seconds = n * 86400;
    else if (i == "ww") seconds = n * 7 * 86400;
    else if (i == "h") seconds = n * 3600;
    else if (i == "n") seconds = n * 60;
    else if (i == "s") seconds = n;
    else raise(err::InvalidCall);
    return fromAbsolute(absoluteSeconds(date) + seconds);
}

std::int64_t DateDiff(std::string_view interval, DATE a, DATE b, int firstDay, int firstWeek) {
    checkFirsts(firstDay, firstWeek);
    if (firstDay == 0) firstDay = 1;
    auto i = lowerInterval(interval);
    if (i == "yyyy" || i == "q" || i == "m") {
        auto x = civilOf(a), y = civilOf(b);
        if (i == "yyyy") return y.year - x.year;
        if (i == "q") return (y.year * 4 + (y.month - 1) / 3) - (x.year * 4 + (x.month - 1) / 3);
        return (y.year * 12 + y.month) - (x.year * 12 + x.month);
    }
    auto pa = partsOf(a), pb = partsOf(b);
    if (i == "y" || i == "d") return pb.day - pa.day;
    // Whole spans of seven days, cut towards zero, whereas "ww" counts week starts passed: from a
    // Saturday to the next day "w" is 0 and, with weeks from Sunday, "ww" is 1.
    if (i == "w") return (pb.day - pa.day) / 7;
    if (i == "ww") {
        auto weekStart = [&](std::int64_t day) { return day - (sundayBased(day) - (firstDay - 1) + 7) % 7; };
        return (weekStart(pb.day) - weekStart(pa.day)) / 7;
    }
    std::int64_t sa = pa.day * 86400 + pa.second, sb = pb.day * 86400 + pb.second;
    // From 23:59:59 on day -1 (second -1) to midnight of day 0, floorDiv gives 0 - (-1) = 1 hour;
    // plain division would give 0.
    if (i == "h") return floorDiv(sb, 3600) - floorDiv(sa, 3600);
    if (i == "n") return floorDiv(sb, 60) - floorDiv(sa, 60);
    if (i == "s") return sb - sa;
    raise(err::InvalidCall);
}

std::int32_t DatePart(std::string_view interval, DATE date, int firstDay, int firstWeek) {
    checkFirsts(firstDay, firstWeek);
    if (firstDay == 0) firstDay = 1;
    // weekOfYear takes a value other than 1 or 2 as the first full week, so 0 has to become 1
    // before the call.
    if (firstWeek == 0) firstWeek = 1;
    auto i = lowerInterval(interval);
    auto c = civilOf(date);
    if (i == "yyyy") return c.year;
    if (i == "q") return (c.month - 1) / 3 + 1;
    if (i == "m") return c.month;
    if (i == "d") return c.day;
    if (i == "h") return c.hour;
    if (i == "n") return c.minute;
    if (i == "s") return c.second;
    auto day = partsOf(date).day;
    if (i == "y") return static_cast<std::int32_t>(day - dayNumber(c.year, 1, 1) + 1);
    if (i == "w") return Weekday(date, firstDay);
    if (i == "ww") return weekOfYear(day, c.year, firstDay, firstWeek);
    raise(err::InvalidCall);
}

std::int32_t Year(DATE d) { return civilOf(d).year; }
std::int32_t Month(DATE d) { return civilOf(d).month; }
std::int32_t Day(DATE d) { return civilOf(d).day; }
std::int32_t Hour(DATE d) { return civilOf(d).hour; }
std::int32_t Minute(DATE d) { return civilOf(d).minute; }
std::int32_t Second(DATE d) { return civilOf(d).second; }

std::int32_t Weekday(DATE d, int firstDay) {
    if (firstDay == 0) firstDay = 1;
    if (firstDay < 1 || firstDay > 7) raise(err::InvalidCall);
    // Day 0 is a Saturday (sundayBased 6): counted from Sunday it is 7, from Monday (firstDay 2)
    // it is (6 - 1 + 7) % 7 + 1 = 6.
    return (sundayBased(partsOf(d).day) - (firstDay - 1) + 7) % 7 + 1;
}

double Sqr(double x) {
    if (x < 0) raise(err::InvalidCall);
    return std::sqrt(x);
}

double Log(double x) {
    if (!(x > 0)) raise(err::InvalidCall);
    return std::log(x);
}

double Exp(double x) {
    double r = std::exp(x);
    // exp(709) still fits a double, exp(710) does not; a very negative x gives 0 without an error.
    if (std::isinf(r)) raise(err::Overflow);
    return r;
}

double Atn(double x) { return std::atan(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Abs(double x) { return std::fabs(x); }
std::int32_t Sgn(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

}  // namespace platform::vb
