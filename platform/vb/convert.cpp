/*
 * Converts VARIANTs to numbers, dates and text and back, mostly by the user's locale. A value is
 * first stripped of its reference, then read as a double, and the narrower types round and
 * range-check that double. Text takes one of two readers, a number scanner that rewrites it in
 * English notation or a date reader that splits it into tokens. Failures are raised as the
 * language's errors, while the yes-or-no and optional functions report text they cannot read
 * through their result.
 */
#include "platform/vb/convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

#include "platform/com/oledate.h"
#include "platform/sys/sys.h"
#include "platform/vb/error.h"
#include "platform/vb/internal.h"

namespace platform::vb {

namespace detail {

// Follows references to a plain value, through nested variants as well. The copy is shallow: a
// string or object pointer still belongs to the source, so the result must not be cleared or
// outlive it. A null reference reads as Empty.
VARIANT view(const VARIANT& v) {
    if (!(v.vt & VT_BYREF)) return v;
    VARIANT out{};
    VARTYPE t = v.vt & ~VT_BYREF;
    if (t == VT_VARIANT) return v.pvarVal ? view(*v.pvarVal) : out;
    out.vt = t;
    if (!v.byref) {
        out.vt = VT_EMPTY;
        return out;
    }
    switch (t) {
    case VT_UI1: out.bVal = *v.pbVal; break;
    case VT_I2: out.iVal = *v.piVal; break;
    case VT_I4: out.lVal = *v.plVal; break;
    case VT_R4: out.fltVal = *v.pfltVal; break;
    case VT_R8: out.dblVal = *v.pdblVal; break;
    case VT_BOOL: out.boolVal = *v.pboolVal; break;
    case VT_ERROR: out.scode = *v.pscode; break;
    case VT_CY: out.cyVal = *v.pcyVal; break;
    case VT_DATE: out.date = *v.pdate; break;
    case VT_BSTR: out.bstrVal = *v.pbstrVal; break;
    case VT_DISPATCH: out.pdispVal = *v.ppdispVal; break;
    case VT_UNKNOWN: out.punkVal = *v.ppunkVal; break;
    default: out.vt = t | VT_BYREF; out.byref = v.byref; break;  // arrays: no scalar reading
    }
    return out;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool startsWith(std::string_view s, std::size_t at, std::string_view what) {
    // An empty separator never matches, which is how callers switch off grouping.
    return !what.empty() && s.substr(at, what.size()) == what;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// &H / &O digits from `at` (past the prefix) as the 16- or 32-bit integer they spell; the
// count of characters read in `used`. Too many digits overflow (6).
double radixNumber(std::string_view s, std::size_t at, int radix, std::size_t& used) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    std::size_t i = at;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d = isDigit(c) ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
        // Characters that are no digit map to 99 and so end the number in either radix, as an 8
        // does in octal.
        if (d >= radix) break;
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        if (++digits > 22) raise(err::Overflow);
    }
    used = i - at;
    // Hex goes by the digits written: &HFFFF has four and becomes -1, while &H0FFFF has five and
    // stays 65535. Octal looks at the value too: &O177777 is -1, but &O200000 no longer fits 16
    // bits and gives 65536.
    bool short16 = radix == 16 ? digits <= 4 : (digits <= 6 && value <= 0xFFFF);
    if (short16) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    bool fits32 = radix == 16 ? digits <= 8 : value <= 0xFFFFFFFFu;
    if (!fits32) raise(err::Overflow);
    // The top bit is the sign here as well, so &HFFFFFFFF is -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

double parseEnglish(const std::string& text) {
    double out = 0;
    // from_chars takes "." as the decimal point whatever the C locale, which is why the text is
    // rewritten in English form first.
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow is the language's overflow.
        if (std::fabs(out) > 1) raise(err::Overflow);
        return 0;
    }
    return out;
}

// Reads a sign, digits with `thou` between them and one `dec` (written "."), and an exponent
// whose digits follow, into English text from `at`; where it stopped. `english` stays empty
// when no digit was read.
std::size_t scanDecimal(std::string_view s, std::size_t i, std::string_view dec, std::string_view thou,
                        std::string& english) {
    std::string& text = english;
    text.clear();
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        // A plus sign is dropped because from_chars does not accept one in front of a number.
        if (s[i] == '-') text += '-';
        ++i;
    }
    bool digits = false, point = false;
    while (i < s.size()) {
        if (isDigit(s[i])) {
            text += s[i++];
            digits = true;
        } else if (!point && startsWith(s, i, dec)) {
            text += '.';
            point = true;
            i += dec.size();
        } else if (!point && digits && startsWith(s, i, thou)) {
            // Separators are skipped after the first digit without checking the groups. With "."
            // for thousands and "," for decimals, "1.234,5" becomes "1234.5".
            i += thou.size();
        } else {
            break;
        }
    }
    // A lone sign or decimal separator is no number; the empty text tells the caller so.
    if (!digits) {
        text.clear();
        return i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        std::size_t mark = text.size();
        // "d" is written as "e" too, so "1d3" becomes "1e3".
        text += 'e';
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) text += s[j++];
        std::size_t first = j;
        while (j < s.size() && isDigit(s[j])) text += s[j++];
        // Without digits the exponent is taken back. "1E" leaves "1" with the position still on
        // the E, which localeNumber refuses as a leftover and Val ignores.
        if (j > first) i = j;
        else text.resize(mark);
    }
    return i;
}

}  // namespace

bool localeNumber(std::string_view text, const Locale& locale, double& out) {
    std::size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    std::string_view s = text.substr(b, e - b);
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        std::size_t used = 0;
        double v = radixNumber(s, 2, (s[1] == 'H' || s[1] == 'h') ? 16 : 8, used);
        // The prefix needs at least one digit, and nothing may follow: "&HFG" reads one digit of
        // two and is refused.
        if (used == 0 || used + 2 != s.size()) return false;
        out = v;
        return true;
    }
    // If the locale has no separator the reference binds to a temporary, which lives as long as
    // the reference does.
    const std::string& dec = locale.decimalSeparator.empty() ? std::string(".") : locale.decimalSeparator;
    std::string_view thou = locale.thousandSeparator;
    // When both separators are the same, the decimal meaning wins and grouping is off.
    if (thou == dec) thou = {};
    std::string english;
    std::size_t i = scanDecimal(s, 0, dec, thou, english);
    if (english.empty()) return false;
    // Unlike Val, this wants the whole text to be a number, so "12abc" is refused.
    if (i != s.size()) return false;
    out = parseEnglish(english);
    return true;
}

std::string generalNumber(double x, int digits, std::string_view decimalSeparator) {
    // Catches negative zero as well, which would otherwise print with a minus sign.
    if (x == 0 || std::isnan(x)) return "0";
    char buffer[64];
    // The limited precision hides binary noise: at 15 digits, 0.1 + 0.2 prints as 0.3. G changes
    // to an exponent for large values, so 1e15 prints as 1E+15.
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, x);
    std::string out;
    for (const char* p = buffer; *p; ++p) {
        if (*p == '.') out += decimalSeparator.empty() ? std::string_view(".") : decimalSeparator;
        else out += *p;
    }
    return out;
}

std::string dateText(DATE d, const Locale& locale) {
    double day = std::trunc(d);
    // The time of day is the size of the fraction even before day 0: -1.25 is day -1 at 06:00.
    double fraction = std::fabs(d - day);
    std::string datePattern = formatPatternOf(locale.shortDatePattern.empty() ? "dd/MM/yyyy" : locale.shortDatePattern);
    std::string timePattern = formatPatternOf(locale.longTimePattern.empty() ? "HH:mm:ss" : locale.longTimePattern);
    // Day 0 stands for no date, so 0.5 prints as its time alone.
    if (day == 0) return formatDate(d, timePattern, 1, 1, locale);
    // A time that rounds to midnight is the date alone.
    if (std::round(fraction * 86400.0) == 0) return formatDate(d, datePattern, 1, 1, locale);
    return formatDate(d, datePattern + " " + timePattern, 1, 1, locale);
}

}  // namespace detail

using detail::view;

namespace {

// A date from text in the locale's order of day, month and year; a time with ":" (or the
// locale's separator) and AM/PM. Month names count as the month.
bool localeDate(std::string_view text, const Locale& locale, DATE& out) {
    // digits keeps how long a number was written, leading zeros included, because the value alone
    // cannot show that.
    struct Token {
        enum { Number, Word, Sep } kind;
        std::string text;
        int value = 0;
        int digits = 0;
    };
    std::vector<Token> tokens;
    auto chars = detail::chars(text);
    for (std::size_t i = 0; i < chars.size();) {
        char32_t c = chars[i];
        if (c >= '0' && c <= '9') {
            Token t{Token::Number, {}};
            long long v = 0;
            while (i < chars.size() && chars[i] >= '0' && chars[i] <= '9') {
                v = v * 10 + (chars[i] - '0');
                // Stops long runs of digits before the sum or the later cast to int can overflow.
                if (v > 1000000) return false;
                ++t.digits;
                ++i;
            }
            t.value = static_cast<int>(v);
            tokens.push_back(t);
        } else if (c == ' ' || c == '\t' || c == ',') {
            // Blanks and commas only divide tokens and leave none of their own.
            ++i;
        } else if (detail::lowerChar(c) != detail::upperChar(c)) {
            // A character counts as a letter when its lower and upper case differ; others become
            // separators.
            std::u32string word;
            while (i < chars.size() && detail::lowerChar(chars[i]) != detail::upperChar(chars[i])) word += chars[i++];
            while (i < chars.size() && chars[i] == '.') ++i;  // "Jan." and "a.m." read as words
            tokens.push_back({Token::Word, detail::utf8(detail::folded(word))});
        } else {
            tokens.push_back({Token::Sep, detail::utf8(std::u32string(1, c))});
            ++i;
        }
    }
    auto isTimeSep = [&](const std::string& s) { return s == ":" || (!locale.timeSeparator.empty() && s == locale.timeSeparator); };
    std::vector<int> dateParts;
    int monthByName = 0;
    std::vector<int> timeParts;
    int ampm = 0;  // 1 AM, 2 PM
    std::vector<int> dateDigits;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Word) {
            auto same = [&](const std::string& name) {
                return !name.empty() && detail::utf8(detail::folded(detail::chars(name))) == t.text;
            };
            bool found = false;
            for (int m = 0; m < 12 && !found; ++m)
                if (same(locale.monthNames[m]) || same(locale.abbreviatedMonthNames[m])) {
                    // Two month names in one text are refused.
                    if (monthByName) return false;
                    monthByName = m + 1;
                    found = true;
                }
            // Months are tried first, so a word that names a month is not taken for an AM/PM mark
            // or a weekday.
            if (found) continue;
            if (same(locale.amDesignator) || t.text == "am" || t.text == "a") ampm = 1;
            else if (same(locale.pmDesignator) || t.text == "pm" || t.text == "p") ampm = 2;
            else {
                bool day = false;
                // A weekday name is accepted and ignored, without checking it against the date; an
                // unknown word refuses the text.
                for (int d = 0; d < 7; ++d) day = day || same(locale.dayNames[d]) || same(locale.abbreviatedDayNames[d]);
                if (!day) return false;
            }
            continue;
        }
        if (t.kind == Token::Sep) continue;
        // A number is part of the time when a time separator stands on either side of it: in
        // "5/3/2024 10:30" these are 10 and 30.
        bool inTime = (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Sep && isTimeSep(tokens[i + 1].text)) ||
                      (i > 0 && tokens[i - 1].kind == Token::Sep && isTimeSep(tokens[i - 1].text));
        // Lets a bare hour such as "3 PM" count as time although no separator touches it.
        if (!inTime && i + 1 < tokens.size() && tokens[i + 1].kind == Token::Word && timeParts.empty() &&
            (tokens[i + 1].text == "am" || tokens[i + 1].text == "pm" ||
             tokens[i + 1].text == detail::utf8(detail::folded(detail::chars(locale.amDesignator))) ||
             tokens[i + 1].text == detail::utf8(detail::folded(detail::chars(locale.pmDesignator)))))
            inTime = true;
        if (inTime) timeParts.push_back(t.value);
        else {
            dateParts.push_back(t.value);
            dateDigits.push_back(t.digits);
        }
    }
    if (dateParts.empty() && !monthByName && timeParts.empty()) return false;
    if (timeParts.size() > 3 || dateParts.size() > 3) return false;

    // These defaults are day 0 of the OLE calendar, so a time alone yields only a fraction:
    // "10:30" gives 0.4375.
    int year = 1899, month = 12, day = 30;
    if (!dateParts.empty() || monthByName) {
        // The order of day, month and year in the short date pattern.
        std::string order;
        // Takes the first appearance of each letter, so "dd/MM/yyyy" gives "dmy". A pattern
        // without all three falls back to "mdy".
        for (char c : locale.shortDatePattern) {
            char k = c == 'd' ? 'd' : (c == 'M' || c == 'm') ? 'm' : (c == 'y' || c == 'Y') ? 'y' : 0;
            if (k && order.find(k) == std::string::npos) order += k;
        }
        if (order.size() != 3) order = "mdy";
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        int y = -1, m = monthByName ? monthByName : -1, d = -1;
        std::vector<int> parts = dateParts;
        // Three numbers of which the first has three or more digits are read year first, so
        // "2024-03-05" means 5 March in every locale.
        if (!dateDigits.empty() && dateDigits[0] >= 3 && parts.size() == 3) order = "ymd";
        // A month given by name needs no slot: "5 March 2024" under "dmy" leaves "dy" for 5 and
        // 2024.
        std::string slots;
        for (char k : order)
            if (!(k == 'm' && monthByName)) slots += k;
        if (parts.size() == slots.size()) {
            for (std::size_t i = 0; i < parts.size(); ++i) (slots[i] == 'y' ? y : slots[i] == 'm' ? m : d) = parts[i];
        } else if (parts.size() + 1 == slots.size()) {
            // No year: this year.
            std::size_t p = 0;
            // The numbers keep the locale's order with the year left out, so "3/4" is 3 April
            // under "dmy" and 4 March under "mdy".
            for (char k : slots)
                if (k != 'y') (k == 'm' ? m : d) = parts[p++];
            y = local.tm_year + 1900;
        } else {
            return false;
        }
        // A month above 12 that would be valid as a day is swapped: "3/25/2024" under "dmy"
        // becomes 25 March.
        if (m > 12 && d >= 1 && d <= 12 && !monthByName) std::swap(m, d);
        // Two-digit years split at 30: 29 is 2029 and 30 is 1930.
        if (y >= 0 && y < 100) y += y < 30 ? 2000 : 1900;
        year = y;
        month = m;
        day = d;
    }
    int hour = 0, minute = 0, second = 0;
    if (!timeParts.empty()) {
        // One number is a time only with AM or PM, so "10:" is refused.
        if (timeParts.size() == 1 && !ampm) return false;
        hour = timeParts[0];
        if (timeParts.size() > 1) minute = timeParts[1];
        if (timeParts.size() > 2) second = timeParts[2];
        if (ampm) {
            if (hour < 1 || hour > 12) return false;
            // The remainder turns 12 into 0 first, so 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
            hour = hour % 12 + (ampm == 2 ? 12 : 0);
        }
    } else if (ampm) {
        return false;
    }
    // Most fields have not been range-checked up to here; an empty answer from the conversion
    // refuses the text.
    auto date = com::ole_date_from_civil({year, month, day, hour, minute, second});
    if (!date) return false;
    out = *date;
    return true;
}

// The value as a number in the user's locale; raises 94 for Null and 13 for what is none.
double numberOf(const VARIANT& raw) {
    VARIANT v = view(raw);
    switch (v.vt) {
    case VT_EMPTY: return 0;
    case VT_NULL: raise(err::InvalidNull);
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    // True is -1 as a number, whatever non-zero value the variant stores.
    case VT_BOOL: return v.boolVal ? -1 : 0;
    // Currency is a count of ten-thousandths: 12345 stands for 1.2345.
    case VT_CY: return static_cast<double>(v.cyVal.int64) / 10000.0;
    case VT_DATE: return v.date;
    case VT_BSTR: {
        double out = 0;
        std::string text = com::utf8_from_utf16(com::bstr_view(v.bstrVal));
        if (detail::localeNumber(text, userLocale(), out)) return out;
        // "True" and "False" are numbers too.
        if (sys::equalsNoCase(Trim(text), "True")) return -1;
        if (sys::equalsNoCase(Trim(text), "False")) return 0;
        raise(err::TypeMismatch);
    }
    default: raise(err::TypeMismatch);
    }
}

std::int64_t integerOf(const VARIANT& value, double lo, double hi) {
    // Rounding comes before the range check and sends halves to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4. For CInt, 32767.4 therefore passes and 32767.5 overflows.
    double r = com::round_half_even(numberOf(value));
    // Written as a negation so that NaN, which fails every comparison, raises too instead of
    // reaching the cast.
    if (!(r >= lo && r <= hi)) raise(err::Overflow);
    return static_cast<std::int64_t>(r);
}

bool isNumberType(VARTYPE t) {
    // Empty counts as a number, being 0. Text is left out even if it spells one, which Compare
    // relies on.
    return t == VT_EMPTY || t == VT_UI1 || t == VT_I2 || t == VT_I4 || t == VT_R4 || t == VT_R8 || t == VT_BOOL ||
           t == VT_CY || t == VT_DATE;
}

// Reads the string field without looking at the type, so callers must have seen VT_BSTR first.
std::string textOf(const VARIANT& v) { return com::utf8_from_utf16(com::bstr_view(v.bstrVal)); }

}  // namespace

// Reads as much of the front as makes a number and ignores the rest: "12abc" gives 12 and "abc"
// gives 0. Blanks go first, even between digits, so "1 234" is 1234.
double Val(std::string_view text) {
    using namespace detail;
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        std::size_t used = 0;
        return radixNumber(s, 2, (s[1] == 'H' || s[1] == 'h') ? 16 : 8, used);
    }
    std::string english;
    // The point is fixed and grouping off whatever the locale, so "1,234" gives 1.
    scanDecimal(s, 0, ".", {}, english);
    if (english.empty()) return 0;
    return parseEnglish(english);
}

std::int16_t CInt(const VARIANT& value) { return static_cast<std::int16_t>(integerOf(value, -32768, 32767)); }

std::int32_t CLng(const VARIANT& value) {
    return static_cast<std::int32_t>(integerOf(value, -2147483648.0, 2147483647.0));
}

float CSng(const VARIANT& value) {
    double d = numberOf(value);
    // Only finite values are checked; an infinity passes through and stays one.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) raise(err::Overflow);
    return static_cast<float>(d);
}

double CDbl(const VARIANT& value) { return numberOf(value); }

CY CCur(const VARIANT& value) {
    double r = com::round_half_even(numberOf(value) * 10000.0);
    // The bounds lie just inside the 64-bit range, because a double at 2^63 would already be too
    // large for the cast.
    if (!(r >= -9.223372036854775e18 && r <= 9.223372036854775e18)) raise(err::Overflow);
    return CY{static_cast<std::int64_t>(r)};
}

DATE CDate(const VARIANT& raw) {
    VARIANT v = view(raw);
    if (v.vt == VT_BSTR) {
        DATE out = 0;
        std::string text = textOf(v);
        // The date reading comes first and the number is the fallback: "45000" alone is no date,
        // so it becomes day 45000.
        if (localeDate(text, userLocale(), out)) return out;
        double number = 0;
        if (!detail::localeNumber(text, userLocale(), number)) raise(err::TypeMismatch);
        v = VARIANT{};
        v.vt = VT_R8;
        v.dblVal = number;
    }
    double d = numberOf(v);
    // The upper limit is itself excluded, and the negated form also refuses NaN.
    if (!(d >= com::OLE_DATE_MIN && d < com::OLE_DATE_LIMIT)) raise(err::Overflow);
    return d;
}

bool CBool(const VARIANT& value) { return numberOf(value) != 0; }

std::string CStr(const VARIANT& raw) {
    VARIANT v = view(raw);
    const Locale& locale = userLocale();
    switch (v.vt) {
    case VT_EMPTY: return {};
    case VT_NULL: raise(err::InvalidNull);
    case VT_BOOL: return v.boolVal ? "True" : "False";
    case VT_UI1: return std::to_string(v.bVal);
    case VT_I2: return std::to_string(v.iVal);
    case VT_I4: return std::to_string(v.lVal);
    // A float carries about seven digits; printing 15 would show 0.1 as 0.100000001490116.
    case VT_R4: return detail::generalNumber(v.fltVal, 7, locale.decimalSeparator);
    case VT_R8: return detail::generalNumber(v.dblVal, 15, locale.decimalSeparator);
    case VT_CY: {
        // Exactly, from the count of ten-thousandths.
        std::int64_t n = v.cyVal.int64;
        // Negating as unsigned keeps the lowest 64-bit value correct, which has no positive
        // counterpart.
        std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        std::string out = (n < 0 ? "-" : "") + std::to_string(magnitude / 10000);
        // Adding 10000 keeps leading zeros: for a count of 10500 the rest is 500, "10500" without
        // its first digit is "0500", and the trimmed result is 1.05.
        std::string fraction = std::to_string(10000 + magnitude % 10000).substr(1);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        if (!fraction.empty()) out += (locale.decimalSeparator.empty() ? "." : locale.decimalSeparator) + fraction;
        return out;
    }
    case VT_DATE: return detail::dateText(v.date, locale);
    case VT_BSTR: return textOf(v);
    case VT_ERROR: return "Error " + std::to_string(v.scode);
    default: raise(err::TypeMismatch);
    }
}

bool IsNumeric(const VARIANT& raw) {
    VARIANT v = view(raw);
    if (v.vt == VT_BSTR) {
        double out = 0;
        return detail::localeNumber(textOf(v), userLocale(), out);
    }
    // A date is not numeric here although numberOf can read it, while Empty is.
    return isNumberType(v.vt) && v.vt != VT_DATE;
}

bool IsDate(const VARIANT& raw) {
    VARIANT v = view(raw);
    if (v.vt == VT_DATE) return true;
    if (v.vt != VT_BSTR) return false;
    DATE out = 0;
    return localeDate(textOf(v), userLocale(), out);
}

std::optional<DATE> readDate(std::string_view text, const Locale& locale) {
    DATE out = 0;
    if (!localeDate(text, locale, out)) return std::nullopt;
    return out;
}

// Int goes down and Fix towards zero, so -2.5 gives -3 and -2.
double Int(double x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }

namespace {

std::string radixText(const VARIANT& raw, int radix) {
    VARIANT v = view(raw);
    if (v.vt == VT_NULL) raise(err::InvalidNull);
    std::uint32_t bits;
    // The width follows the type, as negative numbers show their bit pattern: -1 is FFFF as a
    // 16-bit value and FFFFFFFF as a 32-bit one. Wider types are rounded by CLng, which may
    // overflow.
    if (v.vt == VT_I2 || v.vt == VT_BOOL || v.vt == VT_UI1) bits = static_cast<std::uint16_t>(CInt(v));
    else bits = static_cast<std::uint32_t>(CLng(v));
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, radix == 16 ? "%X" : "%o", bits);
    return buffer;
}

}  // namespace

std::string Hex(const VARIANT& value) { return radixText(value, 16); }
std::string Oct(const VARIANT& value) { return radixText(value, 8); }

std::string Str(const VARIANT& raw) {
    VARIANT v = view(raw);
    double x = numberOf(v);
    std::string text = detail::generalNumber(x, v.vt == VT_R4 ? 7 : 15, ".");
    // The blank holds the place of the sign, so 5 gives " 5" and -5 gives "-5". The point does not
    // follow the locale.
    return x < 0 ? text : " " + text;
}

std::optional<int> Compare(const VARIANT& rawA, const VARIANT& rawB, CompareMethod compare) {
    VARIANT a = view(rawA), b = view(rawB);
    // Null on either side leaves no order, which the empty result reports.
    if (a.vt == VT_NULL || b.vt == VT_NULL) return std::nullopt;
    bool textA = a.vt == VT_BSTR, textB = b.vt == VT_BSTR;
    if (textA && textB) return StrComp(textOf(a), textOf(b), compare);
    // Empty acts as "" against text, but as 0 when the other side is a number.
    if (textA && b.vt == VT_EMPTY) return StrComp(textOf(a), "", compare);
    if (textB && a.vt == VT_EMPTY) return StrComp("", textOf(b), compare);
    // Text ranks above a number without being converted, so "1" against 5 gives 1.
    if (textA && isNumberType(b.vt)) return 1;
    if (textB && isNumberType(a.vt)) return -1;
    // Two values without text are compared as doubles; a type numberOf cannot read raises there.
    double x = numberOf(a), y = numberOf(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace platform::vb
