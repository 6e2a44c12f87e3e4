// What the run time's tests share: the two pinned locale records and Variant makers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/variant.h"
#include "platform/vb/error.h"
#include "platform/vb/locale.h"

namespace platform::vb::testing {

using com::Variant;

inline Variant V(double x) { return Variant(x); }
inline Variant V(int x) { return Variant(static_cast<std::int32_t>(x)); }
inline Variant V(const char* text) { return Variant::from_utf8(text); }
inline Variant V(bool b) { return Variant(b); }
inline Variant I2(int x) { return Variant(static_cast<std::int16_t>(x)); }

// English separators, day first.
inline Locale dotLocale() {
    Locale l;
    l.decimalSeparator = l.currencyDecimalSeparator = ".";
    l.thousandSeparator = l.currencyThousandSeparator = ",";
    l.currencyGrouping = "3;0";
    l.dateSeparator = "/";
    l.timeSeparator = ":";
    l.shortDatePattern = "dd/MM/yy";
    l.longTimePattern = "HH:mm:ss";
    l.amDesignator = "AM";
    l.pmDesignator = "PM";
    l.localeId = 0x809;
    l.monthNames = {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                    "October", "November", "December"};
    l.abbreviatedMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    l.dayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    l.abbreviatedDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return l;
}

// A decimal comma, "." grouping and dates, a four-digit year.
inline Locale commaLocale() {
    Locale l = dotLocale();
    l.decimalSeparator = l.currencyDecimalSeparator = ",";
    l.thousandSeparator = l.currencyThousandSeparator = ".";
    l.dateSeparator = ".";
    l.shortDatePattern = "dd.MM.yyyy";
    l.localeId = 0x407;
    l.monthNames = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
                    "Oktober", "November", "Dezember"};
    l.abbreviatedMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    l.dayNames = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    l.abbreviatedDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    return l;
}

// Pins a record for one scope and puts the one before back.
class PinnedLocale {
public:
    explicit PinnedLocale(Locale l) : saved_(userLocale()) { setUserLocale(std::move(l)); }
    ~PinnedLocale() { setUserLocale(saved_); }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;

private:
    Locale saved_;
};

// The number of the VbError the call raises; 0 when it raises none.
inline std::int32_t errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace platform::vb::testing
