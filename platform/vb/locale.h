// The user's regional settings as the run time's conversions and formats use them, read
// once per process from the environment's locale (LC_NUMERIC, LC_MONETARY, LC_TIME) on
// first need; an item that cannot be read is empty. Patterns are in the form the locale
// calls of the components read: short date as "dd/MM/yy", long time as "HH:mm:ss" or
// "h:mm:ss tt". Tests pin a record with setUserLocale, never the installed locales.
//
// GetUserDefaultLCID and GetLocaleInfoA answer from the same record, so code that reads its
// separators through them sees what the conversions use.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/vb/export.h"

namespace platform::vb {

struct PLATFORM_VB_API Locale {
    std::string decimalSeparator;
    std::string currencyDecimalSeparator;
    std::string currencyGrouping;  // "3;0": groups of three, repeated
    std::string currencyThousandSeparator;
    std::string dateSeparator;
    std::string shortDatePattern;
    std::string thousandSeparator;
    std::string timeSeparator;
    std::int32_t localeId = 0x400;
    // What dates and times are written with.
    std::string longTimePattern;
    std::string amDesignator, pmDesignator;
    std::array<std::string, 12> monthNames, abbreviatedMonthNames;
    std::array<std::string, 7> dayNames, abbreviatedDayNames;  // Sunday first

    // The read of the environment's locale (what userLocale() holds until a test pins one).
    static Locale fromEnvironment();
    // US English (month first, English names, AM and PM) whatever the environment says: the
    // form the database engine reads the dates written in its SQL in.
    static Locale usEnglish();
};

PLATFORM_VB_API const Locale& userLocale();
PLATFORM_VB_API void setUserLocale(Locale locale);

// The locale id of a locale name ("de_DE.UTF-8", "en-GB"), 0x400 when the table lacks it.
PLATFORM_VB_API std::int32_t localeIdOf(std::string_view name);

using LCID = std::uint32_t;
using LCTYPE = std::uint32_t;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0F;
inline constexpr LCTYPE LOCALE_SMONDECIMALSEP = 0x16;
inline constexpr LCTYPE LOCALE_SMONTHOUSANDSEP = 0x17;
inline constexpr LCTYPE LOCALE_SMONGROUPING = 0x18;
inline constexpr LCTYPE LOCALE_SDATE = 0x1D;
inline constexpr LCTYPE LOCALE_STIME = 0x1E;
inline constexpr LCTYPE LOCALE_SSHORTDATE = 0x1F;
inline constexpr LCTYPE LOCALE_S1159 = 0x28;
inline constexpr LCTYPE LOCALE_S2359 = 0x29;
inline constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;

PLATFORM_VB_API LCID GetUserDefaultLCID();
// The item as text with its NUL. A size of 0 answers the size needed; a buffer too small,
// an unknown item or a locale other than the user's answer 0.
PLATFORM_VB_API int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size);

}  // namespace platform::vb
