/*
 * Builds the user's regional settings from the C library's locale data and hands them out as one
 * shared object. The first userLocale call reads the environment unless setUserLocale has already
 * put a locale in place; both work on the same held value under its mutex. The C library's time
 * patterns and grouping bytes are rewritten on the way in, so GetLocaleInfoA only has to pick a
 * stored text and copy it out.
 */
#include "platform/vb/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/sys/sys.h"

namespace platform::vb {

namespace {

// A C library time pattern ("%d/%m/%y") in the form the locale calls give ("dd/MM/yy").
std::string fromStrftime(std::string_view p) {
    std::string out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A lone % at the end has no conversion after it and is copied as it stands.
        if (p[i] != '%' || i + 1 == p.size()) {
            out += p[i];
            continue;
        }
        char c = p[++i];
        // Padding flags and the alternative forms read as the plain conversion.
        while ((c == '-' || c == '_' || c == '0' || c == '^' || c == '#' || c == 'E' || c == 'O') && i + 1 < p.size())
            c = p[++i];
        switch (c) {
        case 'd': out += "dd"; break;
        case 'e': out += "d"; break;
        case 'm': out += "MM"; break;
        case 'y': out += "yy"; break;
        case 'Y': out += "yyyy"; break;
        case 'b': case 'h': out += "MMM"; break;
        case 'B': out += "MMMM"; break;
        case 'a': out += "ddd"; break;
        case 'A': out += "dddd"; break;
        case 'D': out += "MM/dd/yy"; break;
        case 'F': out += "yyyy-MM-dd"; break;
        case 'H': out += "HH"; break;
        case 'k': out += "H"; break;
        case 'I': out += "hh"; break;
        case 'l': out += "h"; break;
        case 'M': out += "mm"; break;
        case 'S': out += "ss"; break;
        case 'p': case 'P': out += "tt"; break;
        // The composite conversions are written out in full, so a locale whose whole time format
        // is %r still yields fields and a separator for separatorOf to find.
        case 'r': out += "hh:mm:ss tt"; break;
        case 'R': out += "HH:mm"; break;
        case 'T': out += "HH:mm:ss"; break;
        case '%': out += '%'; break;
        default: break;  // zones and the rest have no place in these patterns
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // A dropped conversion can leave its blank behind: "%r %Z" gives "hh:mm:ss tt " before the
    // trim and "hh:mm:ss tt" after it.
    return out;
}

// The first character of a pattern that separates its fields.
std::string separatorOf(const std::string& pattern) {
    // Letters are fields, and blanks and quotes are passed over: "dd.MM.yyyy" gives ".". A pattern
    // without any other character gives an empty separator.
    for (char c : pattern)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ' && c != '\'') return std::string(1, c);
    return {};
}

// The C library's grouping bytes ("\3\3": threes, repeated) as "3;0".
std::string groupingOf(const char* g) {
    if (!g) return {};
    std::string out;
    // A zero byte ends the list and by the C convention means that the last group repeats, which
    // is why repeats starts as true.
    std::size_t n = std::strlen(g);
    bool repeats = true;
    std::string groups;
    for (std::size_t i = 0; i < n; ++i) {
        auto v = static_cast<unsigned char>(g[i]);
        // CHAR_MAX means no further grouping; it is 127 or 255 depending on whether char is
        // signed, and the test covers both. Bytes 3, 127 give "3" without the closing ";0", while
        // 3, 2 give "3;2;0".
        if (v == 0 || v >= 127) {
            repeats = false;
            break;
        }
        // A last group written twice is the repeated one.
        if (i + 1 == n && i > 0 && g[i] == g[i - 1]) break;
        if (!groups.empty()) groups += ';';
        groups += std::to_string(v);
    }
    if (groups.empty()) return {};
    return repeats ? groups + ";0" : groups;
}

// Copies the C library's text, with null read as empty, so that the result does not depend on the
// library's buffer or on the locale object being freed later.
std::string text(const char* s) { return s ? s : ""; }

struct Held {
    std::mutex mutex;
    std::optional<Locale> locale;
};

Held& held() {
    static Held h;
    return h;
}

}  // namespace

Locale Locale::fromEnvironment() {
    Locale out;
    // Only these categories come from the environment; the others in the new locale object are
    // those of the C locale.
    constexpr int mask = LC_NUMERIC_MASK | LC_MONETARY_MASK | LC_TIME_MASK;
    locale_t loc = ::newlocale(mask, "", static_cast<locale_t>(0));
    // newlocale fails when the environment names a locale that is not installed; the C locale then
    // supplies the texts. If that fails too, the caller gets a default-constructed Locale.
    if (!loc) loc = ::newlocale(mask, "C", static_cast<locale_t>(0));
    if (!loc) return out;
    // localeconv has no variant here that takes a locale, so loc is made current for a moment.
    // uselocale affects the calling thread only, and the previous locale must be back before loc
    // is freed.
    locale_t previous = ::uselocale(loc);
    if (const lconv* lc = ::localeconv()) {
        out.decimalSeparator = text(lc->decimal_point);
        out.thousandSeparator = text(lc->thousands_sep);
        out.currencyDecimalSeparator = text(lc->mon_decimal_point);
        out.currencyThousandSeparator = text(lc->mon_thousands_sep);
        out.currencyGrouping = groupingOf(lc->mon_grouping);
    }
    ::uselocale(previous);
    out.shortDatePattern = fromStrftime(text(::nl_langinfo_l(D_FMT, loc)));
    out.longTimePattern = fromStrftime(text(::nl_langinfo_l(T_FMT, loc)));
    // The separators are taken from the converted patterns, so both patterns must be set first.
    out.dateSeparator = separatorOf(out.shortDatePattern);
    out.timeSeparator = separatorOf(out.longTimePattern);
    out.amDesignator = text(::nl_langinfo_l(AM_STR, loc));
    out.pmDesignator = text(::nl_langinfo_l(PM_STR, loc));
    for (int i = 0; i < 12; ++i) {
        out.monthNames[i] = text(::nl_langinfo_l(static_cast<nl_item>(MON_1 + i), loc));
        out.abbreviatedMonthNames[i] = text(::nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), loc));
    }
    for (int i = 0; i < 7; ++i) {
        // DAY_1 is Sunday, so index 0 is Sunday, the same order as in usEnglish.
        out.dayNames[i] = text(::nl_langinfo_l(static_cast<nl_item>(DAY_1 + i), loc));
        out.abbreviatedDayNames[i] = text(::nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + i), loc));
    }
    ::freelocale(loc);
    // The first variable that is set and not empty decides, in the C library's own order of
    // precedence for numbers. The search stops there even if localeIdOf does not know the name.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        auto value = sys::getEnv(name);
        if (value && !value->empty()) {
            out.localeId = localeIdOf(*value);
            break;
        }
    }
    return out;
}

Locale Locale::usEnglish() {
    Locale l;
    l.decimalSeparator = l.currencyDecimalSeparator = ".";
    l.thousandSeparator = l.currencyThousandSeparator = ",";
    l.currencyGrouping = "3;0";
    l.dateSeparator = "/";
    l.timeSeparator = ":";
    l.shortDatePattern = "M/d/yyyy";
    l.longTimePattern = "h:mm:ss tt";
    l.amDesignator = "AM";
    l.pmDesignator = "PM";
    l.localeId = 0x409;
    l.monthNames = {"January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
    l.abbreviatedMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    l.dayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    l.abbreviatedDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return l;
}

std::int32_t localeIdOf(std::string_view name) {
    struct Id {
        const char* name;
        std::int32_t id;
    };
    static constexpr Id kIds[] = {
        {"en_us", 0x409}, {"en_gb", 0x809}, {"en_au", 0xC09}, {"en_ca", 0x1009}, {"en_nz", 0x1409},
        {"en_ie", 0x1809}, {"en_za", 0x1C09}, {"de_de", 0x407}, {"de_ch", 0x807}, {"de_at", 0xC07},
        {"fr_fr", 0x40C}, {"fr_be", 0x80C}, {"fr_ca", 0xC0C}, {"fr_ch", 0x100C}, {"nl_nl", 0x413},
        {"nl_be", 0x813}, {"it_it", 0x410}, {"es_es", 0xC0A}, {"pt_br", 0x416}, {"pt_pt", 0x816},
        {"da_dk", 0x406}, {"sv_se", 0x41D}, {"nb_no", 0x414}, {"fi_fi", 0x40B}, {"pl_pl", 0x415},
        {"ja_jp", 0x411},
    };
    // The encoding and modifier are cut off and case and hyphens evened out to match the table:
    // "de-DE.UTF-8" becomes "de_de" and gives 0x407. A name that is not listed, such as "C", gives
    // 0x400.
    std::string key = sys::lowerAscii(name.substr(0, name.find_first_of(".@")));
    for (char& c : key)
        if (c == '-') c = '_';
    for (const auto& id : kIds)
        if (key == id.name) return id.id;
    return 0x400;
}

const Locale& userLocale() {
    auto& h = held();
    std::lock_guard lock(h.mutex);
    // Reading under the lock means that threads arriving together on first use build the locale
    // once. Later changes to the environment are not picked up.
    if (!h.locale) h.locale = Locale::fromEnvironment();
    return *h.locale;
}

void setUserLocale(Locale locale) {
    auto& h = held();
    std::lock_guard lock(h.mutex);
    h.locale = std::move(locale);
}

LCID GetUserDefaultLCID() { return static_cast<LCID>(userLocale().localeId); }

int GetLocaleInfoA(LCID id, LCTYPE type, char* data, int size) {
    const Locale& l = userLocale();
    // Only the user's own locale can be asked for, by its id or by either default constant;
    // another id gives 0.
    if (id != LOCALE_USER_DEFAULT && id != LOCALE_SYSTEM_DEFAULT && id != static_cast<LCID>(l.localeId)) return 0;
    const std::string* item = nullptr;
    switch (type) {
    case LOCALE_SDECIMAL: item = &l.decimalSeparator; break;
    case LOCALE_STHOUSAND: item = &l.thousandSeparator; break;
    case LOCALE_SMONDECIMALSEP: item = &l.currencyDecimalSeparator; break;
    case LOCALE_SMONTHOUSANDSEP: item = &l.currencyThousandSeparator; break;
    case LOCALE_SMONGROUPING: item = &l.currencyGrouping; break;
    case LOCALE_SDATE: item = &l.dateSeparator; break;
    case LOCALE_STIME: item = &l.timeSeparator; break;
    case LOCALE_SSHORTDATE: item = &l.shortDatePattern; break;
    case LOCALE_S1159: item = &l.amDesignator; break;
    case LOCALE_S2359: item = &l.pmDesignator; break;
    case LOCALE_STIMEFORMAT: item = &l.longTimePattern; break;
    default: return 0;
    }
    // The count includes the closing zero, so a "." needs 2 bytes. Size 0 asks for this count
    // without writing; a null or too small buffer gives 0 and is left untouched, never partly
    // filled.
    int needed = static_cast<int>(item->size()) + 1;
    if (size == 0) return needed;
    if (!data || size < needed) return 0;
    std::memcpy(data, item->c_str(), static_cast<std::size_t>(needed));
    return needed;
}

}  // namespace platform::vb
