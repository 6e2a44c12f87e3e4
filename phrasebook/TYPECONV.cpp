/*
 * Reads the user's locale into a per-thread record and uses its separators to turn values into
 * numbers and numbers into text. The member functions hold no state; they reach the record through
 * localeSettings(), which fills it on the first call. English text is made by formatting in the
 * locale and passing the finished text through englishSeparators. The opposite way,
 * CDbl_EnglishFormat rewrites the separators into the locale's and hands the text to XDbl.
 */
#include "phrasebook/TYPECONV.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/locale.h"
#include "platform/vb/strings.h"

namespace vb = platform::vb;

namespace phrasebook {
namespace {

// An item the locale call cannot give stays empty.
std::string localeItem(vb::LCTYPE type) {
    // The first call has no buffer and only asks for the size, which counts the closing NUL; the
    // second fills the buffer. The extra zeroed byte guarantees an end for the string built from
    // the pointer.
    const int size = vb::GetLocaleInfoA(vb::LOCALE_USER_DEFAULT, type, nullptr, 0);
    if (size <= 0) return {};
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
    if (vb::GetLocaleInfoA(vb::LOCALE_USER_DEFAULT, type, buffer.data(), size) <= 0) return {};
    return std::string(buffer.data());
}

thread_local LocaleSettings tlsLocale;
thread_local std::string tlsLanguage;

}  // namespace

const LocaleSettings& localeSettings() {
    LocaleSettings& s = tlsLocale;
    if (!s.loaded) {
        // Set before the items are read, so an item that came back empty stays empty and is not
        // asked for again on this thread.
        s.loaded = true;
        s.localeId = static_cast<std::int32_t>(vb::GetUserDefaultLCID());
        s.decimalSeparator = localeItem(vb::LOCALE_SDECIMAL);
        s.currencySeparator = localeItem(vb::LOCALE_SMONDECIMALSEP);
        s.currencyGrouping = localeItem(vb::LOCALE_SMONGROUPING);
        s.currencyThousandSeparator = localeItem(vb::LOCALE_SMONTHOUSANDSEP);
        s.dateSeparator = localeItem(vb::LOCALE_SDATE);
        s.shortDatePattern = localeItem(vb::LOCALE_SSHORTDATE);
        s.thousandSeparator = localeItem(vb::LOCALE_STHOUSAND);
        s.timeSeparator = localeItem(vb::LOCALE_STIME);
    }
    return s;
}

// The reference gives direct write access to the same string that setActiveLanguage sets, on the
// calling thread only.
std::string& activeLanguage() { return tlsLanguage; }

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view with) {
    // An empty `find` also arises when the locale gave no separator; the text then passes through
    // unchanged.
    if (text.empty() || find.empty()) return std::string(text);
    return vb::Replace(text, find, with);
}

std::string TypeConversion::decimalSeparator() const { return localeSettings().decimalSeparator; }
std::string TypeConversion::CurrencySeparator() const { return localeSettings().currencySeparator; }
std::string TypeConversion::CurrencyGrouping() const { return localeSettings().currencyGrouping; }
std::string TypeConversion::CurrencyThousandSeparator() const { return localeSettings().currencyThousandSeparator; }
std::string TypeConversion::DateSeparator() const { return localeSettings().dateSeparator; }
std::string TypeConversion::ThousandSeparator() const { return localeSettings().thousandSeparator; }
std::string TypeConversion::TimeSeparator() const { return localeSettings().timeSeparator; }

bool TypeConversion::DecimalSeparatorProblem() const {
    const LocaleSettings& s = localeSettings();
    // One differing pair is enough. XDbl and XSng then convert by way of English text instead of
    // the direct conversion.
    return s.currencyThousandSeparator != s.thousandSeparator || s.currencySeparator != s.decimalSeparator;
}

double TypeConversion::XDbl(const VARIANT& x) const {
    if (DecimalSeparatorProblem()) return vb::Val(CStr_EnglishFormat(x));
    return vb::CDbl(x);
}

float TypeConversion::XSng(const VARIANT& x) const {
    if (!DecimalSeparatorProblem()) return vb::CSng(x);
    const double value = vb::Val(CStr_EnglishFormat(x));
    // A finite double beyond the float range, such as 1e39, must be stopped here because the cast
    // below would be undefined for it.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) vb::raise(vb::err::Overflow);
    return static_cast<float>(value);
}

double TypeConversion::xval(const VARIANT& v) const {
    const std::string& separator = localeSettings().decimalSeparator;
    const std::string text = vb::CStr(v);
    if (separator == ".") return vb::Val(text);
    const std::string trimmed = vb::Trim(text);
    // The loop below would stop at "&" and leave nothing to read, so hexadecimal text goes to Val
    // whole.
    if (trimmed.rfind("&H", 0) == 0) return vb::Val(trimmed);
    std::string working;
    std::size_t i = 0;
    if (!trimmed.empty() && trimmed[0] == '-') {
        working += '-';
        i = 1;
    }
    // Digits are copied and the locale's decimal separator becomes "."; any other character ends
    // the number. With "," as separator, "-12,5 kg" gives "-12.5".
    while (i < trimmed.size()) {
        if (!separator.empty() && trimmed.compare(i, separator.size(), separator) == 0) {
            working += '.';
            i += separator.size();
        } else if (trimmed[i] >= '0' && trimmed[i] <= '9') {
            working += trimmed[i++];
        } else {
            break;
        }
    }
    return vb::Val(working);
}

namespace {

// A number's text in the locale with "." for the decimal and "," for the thousands. The
// locale's separators may be each other's ("1.234,5"): the decimal one is parked first.
std::string englishSeparators(std::string text) {
    const LocaleSettings& s = localeSettings();
    if (s.decimalSeparator == "." && s.thousandSeparator == ",") return text;
    // One character each (the usual case): swapped in one pass, as the replacements would.
    if (s.decimalSeparator.size() == 1 && s.thousandSeparator.size() == 1) {
        // Each character is changed at most once, so a "." just written is not taken for a
        // thousands mark: with "," as decimal, "1.234,5" becomes "1,234.5".
        for (char& c : text)
            if (c == s.decimalSeparator[0]) c = '.';
            else if (c == s.thousandSeparator[0]) c = ',';
        return text;
    }
    // The length is given because a plain "\0" literal would make an empty view, and the decimal
    // separator would be deleted instead of parked.
    text = ReplaceText(text, s.decimalSeparator, std::string_view("\0", 1));
    text = ReplaceText(text, s.thousandSeparator, ",");
    return ReplaceText(text, std::string_view("\0", 1), ".");
}

}  // namespace

std::string TypeConversion::CStr_EnglishFormat(const VARIANT& value) const {
    return englishSeparators(vb::CStr(value));
}

double TypeConversion::CDbl_EnglishFormat(std::string_view text) const {
    const LocaleSettings& s = localeSettings();
    // The decimal point is parked before "," is replaced, as the locale's thousands separator may
    // itself be ".". With German separators "1,234.5" ends as "1.234,5".
    std::string local = ReplaceText(text, ".", std::string_view("\0", 1));
    local = ReplaceText(local, ",", s.thousandSeparator);
    local = ReplaceText(local, std::string_view("\0", 1), s.decimalSeparator);
    return XDbl(platform::com::Variant::from_utf8(local));
}

std::string TypeConversion::XFormat(const VARIANT& expression, std::string_view fmt, int firstDayOfWeek,
                                    int firstWeekOfYear) const {
    return vb::Format(expression, fmt, firstDayOfWeek, firstWeekOfYear);
}

std::string TypeConversion::XFormat_EnglishFormat(const VARIANT& expression, std::string_view fmt, int firstDayOfWeek,
                                                  int firstWeekOfYear) const {
    // Format writes the locale's separators, so its result is rewritten and not the pattern.
    return englishSeparators(vb::Format(expression, fmt, firstDayOfWeek, firstWeekOfYear));
}

std::string TypeConversion::ShortDateWithFourDigitYear() const {
    std::string pattern = localeSettings().shortDatePattern;
    const std::string upper = vb::UCase(pattern);
    const std::size_t first = upper.find('Y');
    if (first == std::string::npos) vb::raise(vb::err::InvalidCall);
    const std::size_t last = upper.rfind('Y');
    // The distance is one less than the number of characters spanned: "dd.MM.yy" has its year at 6
    // and 7, distance 1, and becomes "dd.MM.yyyy"; a four-letter year has distance 3 and stays.
    if (last - first < 3) pattern.replace(first, last - first + 1, "yyyy");
    return pattern;
}

std::string TypeConversion::ActiveLanguage() const { return tlsLanguage; }
void TypeConversion::setActiveLanguage(std::string name) { tlsLanguage = std::move(name); }

}  // namespace phrasebook
