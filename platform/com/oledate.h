// Automation dates (DATE): days since 30 December 1899 as a double, the time of day as the
// fraction. Before that day the whole part counts back and the fraction still runs forward
// from midnight: -1.25 is 29 December 1899 at 06:00. Calendar: proleptic Gregorian, years
// 100 to 9999.
#pragma once

#include <ctime>
#include <optional>

#include "platform/com/export.h"
#include "platform/com/variant.h"

namespace platform::com {

// A calendar date and time of day, to the second.
struct PLATFORM_COM_API CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

inline constexpr DATE OLE_DATE_MIN = -657434.0;  // 1 January 100
inline constexpr DATE OLE_DATE_LIMIT = 2958466.0;  // 1 January 10000, first date beyond the range

// Nothing for fields out of range (month 1-12, a day of that month, 0-23, 0-59, 0-59) or a
// year outside 100-9999.
PLATFORM_COM_API std::optional<DATE> ole_date_from_civil(const CivilTime& t);
// The date and time, rounded to the nearest second; nothing for NaN or outside the range.
PLATFORM_COM_API std::optional<CivilTime> civil_from_ole_date(DATE d);

// Through local time: a time in seconds since 1970 read as the local calendar time
// (localtime), and back through mktime with daylight saving left for mktime to decide.
// Nothing when the C library cannot represent the time.
PLATFORM_COM_API std::optional<DATE> ole_date_from_time(std::time_t t);
PLATFORM_COM_API std::optional<std::time_t> time_from_ole_date(DATE d);

}  // namespace platform::com
