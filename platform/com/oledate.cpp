/*
 * Converts between calendar fields, OLE dates and time_t. The calendar arithmetic runs on a day
 * count from 1970, which EPOCH_1899 shifts to the count a DATE uses. The time_t functions go
 * through the two civil ones and so share their range checks.
 */
#include "platform/com/oledate.h"

#include <cerrno>
#include <cmath>
#include <cstdint>

namespace platform::com {

namespace {

// Days from 1 January 1970 to a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // The year is taken to start in March, so the leap day comes last and one formula gives the
    // days before a month: (153 * 1 + 2) / 5 = 31 before April.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365: the last day of an era, 146096, gives
    // (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table; ole_date_from_civil tests the month first.
int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

const std::int64_t EPOCH_1899 = days_from_civil(1899, 12, 30);

}  // namespace

std::optional<DATE> ole_date_from_civil(const CivilTime& t) {
    if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12) return std::nullopt;
    if (t.day < 1 || t.day > days_in_month(t.year, t.month)) return std::nullopt;
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    const auto days = static_cast<double>(days_from_civil(t.year, unsigned(t.month), unsigned(t.day)) - EPOCH_1899);
    const double fraction = (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
    // The fraction moves away from zero on both sides: 28 December 1899 at 18:00 is day -2 and
    // becomes -2.75.
    return days < 0 ? days - fraction : days + fraction;
}

std::optional<CivilTime> civil_from_ole_date(DATE d) {
    if (!(d >= OLE_DATE_MIN && d < OLE_DATE_LIMIT)) return std::nullopt;
    const double whole = std::trunc(d);
    auto days = static_cast<std::int64_t>(whole);
    auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(d - whole) * 86400.0));
    if (seconds >= 86400) {  // rounded up to the next midnight
        seconds -= 86400;
        // Later is always up, before the epoch too: -1.999999 rounds to the midnight that starts
        // day 0.
        ++days;
    }
    CivilTime t;
    civil_from_days(EPOCH_1899 + days, t.year, t.month, t.day);
    // Rounding up in the last second of 9999 lands in the year 10000.
    if (t.year > 9999) return std::nullopt;
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

std::optional<DATE> ole_date_from_time(std::time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    // A leap second, 60, is held at 59 because ole_date_from_civil would refuse it.
    return ole_date_from_civil({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                tm.tm_sec > 59 ? 59 : tm.tm_sec});
}

std::optional<std::time_t> time_from_ole_date(DATE d) {
    auto c = civil_from_ole_date(d);
    if (!c) return std::nullopt;
    std::tm tm{};
    tm.tm_year = c->year - 1900;
    tm.tm_mon = c->month - 1;
    tm.tm_mday = c->day;
    tm.tm_hour = c->hour;
    tm.tm_min = c->minute;
    tm.tm_sec = c->second;
    tm.tm_isdst = -1;
    errno = 0;
    std::time_t t = std::mktime(&tm);
    // -1 is also a real time, one second before 1970 in UTC, so errno, zeroed just before the
    // call, tells failure apart.
    if (t == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return t;
}

}  // namespace platform::com
