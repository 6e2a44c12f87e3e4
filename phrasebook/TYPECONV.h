// TypeConversion: numbers between the user's locale and the English format of files, values
// formatted by pattern, and the active language every translator reads. The locale record
// and the active language are held per thread, filled on first need and never refreshed;
// objects hold nothing of their own. Failures throw vb::VbError (94 Null, 13 no number,
// 5 a short date pattern without a year).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "phrasebook/export.h"
#include "platform/com/variant.h"

namespace phrasebook {

using platform::com::VARIANT;

struct LocaleSettings {
    bool loaded = false;
    std::string decimalSeparator;
    std::string currencySeparator;
    std::string currencyGrouping;
    std::string currencyThousandSeparator;
    std::string dateSeparator;
    std::string shortDatePattern;
    std::string thousandSeparator;
    std::string timeSeparator;
    std::int32_t localeId = 0;
};

// This thread's record, filled from the locale calls when it is not yet loaded.
PHRASEBOOK_API const LocaleSettings& localeSettings();
// This thread's active language ("Code" switches translation off).
PHRASEBOOK_API std::string& activeLanguage();

// Every occurrence of `find` replaced, left to right, going on after each replacement; an
// empty text or an empty `find` changes nothing.
PHRASEBOOK_API std::string ReplaceText(std::string_view text, std::string_view find, std::string_view with);

class PHRASEBOOK_API TypeConversion {
public:
    std::string decimalSeparator() const;
    std::string CurrencySeparator() const;
    std::string CurrencyGrouping() const;
    std::string CurrencyThousandSeparator() const;
    std::string DateSeparator() const;
    std::string ThousandSeparator() const;
    std::string TimeSeparator() const;
    double XDbl(const VARIANT& x) const;
    float XSng(const VARIANT& x) const;
    double xval(const VARIANT& v) const;
    std::string CStr_EnglishFormat(const VARIANT& value) const;
    double CDbl_EnglishFormat(std::string_view text) const;
    // XFormat with "." for the decimal and "," for the thousands whatever the locale, for
    // numbers written into files that other programs read.
    std::string XFormat_EnglishFormat(const VARIANT& expression, std::string_view fmt = {}, int firstDayOfWeek = 1,
                                      int firstWeekOfYear = 1) const;
    // No pattern: the general format.
    std::string XFormat(const VARIANT& expression, std::string_view fmt = {}, int firstDayOfWeek = 1,
                        int firstWeekOfYear = 1) const;
    bool DecimalSeparatorProblem() const;
    std::string ShortDateWithFourDigitYear() const;
    std::string ActiveLanguage() const;
    void setActiveLanguage(std::string name);
};

}  // namespace phrasebook
