/*
 * Turns a value and a pattern into text. Format replaces named formats by patterns and then sends
 * the value one of three ways: formatText for "@" and "&", formatNumber for digit places,
 * formatDate for date letters. Numbers are split into sections and items, rounded as decimal
 * digits and then laid into the places. Locale date and time patterns use other letters, so they
 * pass through formatPatternOf before formatDate reads them. Nothing is kept between calls; the
 * user's locale is looked up in each.
 */
#include "platform/vb/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/com/oledate.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vb/internal.h"

namespace platform::vb {

namespace {

// ---- patterns ----------------------------------------------------------------------------

// Splits at ";" outside quotes and escapes.
std::vector<std::string> sections(std::string_view p) {
    // Starts with one section, so even an empty pattern has a first one, which callers take
    // unchecked.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        // Quotes and backslashes stay in the sections, because the parsers that follow need them.
        // `0;"a;b";\;` gives the three sections `0`, `"a;b"` and `\;`.
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '\\' && i + 1 < p.size()) {
            out.back() += c;
            out.back() += p[++i];
            continue;
        }
        if (!quoted && c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// One element of a number section. The items keep the pattern's order, and formatNumber walks them
// several times: to measure, then to write.
struct Item {
    enum Kind { Zero, Hash, Point, Comma, Percent, Literal } kind;
    std::string text;  // literals
};

std::vector<Item> numberItems(std::string_view p) {
    std::vector<Item> items;
    // Joins neighbouring literals, so a multi-byte character that arrives byte by byte ends up
    // whole in one item.
    auto literal = [&](std::string_view t) {
        if (!items.empty() && items.back().kind == Item::Literal) items.back().text += t;
        else items.push_back({Item::Literal, std::string(t)});
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        switch (c) {
        case '0': items.push_back({Item::Zero, {}}); break;
        case '#': items.push_back({Item::Hash, {}}); break;
        case '.': items.push_back({Item::Point, {}}); break;
        case ',': items.push_back({Item::Comma, {}}); break;
        // Two items: the first scales the value, the second is the sign that gets printed.
        case '%': items.push_back({Item::Percent, {}}); literal("%"); break;
        case '\\':
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < p.size()) {
                // The escaped character whole, however many bytes it has.
                std::size_t n = 1;
                while (i + 1 + n < p.size() && (static_cast<unsigned char>(p[i + 1 + n]) & 0xC0) == 0x80) ++n;
                literal(p.substr(i + 1, n));
                i += n;
            }
            break;
        case '"': {
            auto close = p.find('"', i + 1);
            // A quote without its partner runs to the end of the section.
            if (close == std::string_view::npos) close = p.size();
            literal(p.substr(i + 1, close - i - 1));
            i = close;
            break;
        }
        default: literal(p.substr(i, 1)); break;
        }
    }
    return items;
}

bool isDigitItem(const Item& item) { return item.kind == Item::Zero || item.kind == Item::Hash; }

// The decimal digits of |x| to `fraction` places: the 15-digit decimal form rounded half away
// from zero.
void decimalDigits(double x, int fraction, std::string& whole, std::string& part) {
    char buffer[40];
    // One digit before the point and 14 after give 15 significant digits, which hides binary
    // noise. 1.005 is stored slightly below that, but its 15-digit form is 1.00500000000000, so
    // two places give 1.01 and not 1.00.
    auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(x), std::chars_format::scientific, 14);
    *written.ptr = '\0';
    std::string digits;
    digits += buffer[0];
    // Skips the first digit, already taken, and the point.
    const char* p = buffer + 2;
    while (*p && *p != 'e') digits += *p++;
    int exponent = std::atoi(p + 1);
    if (std::fabs(x) == 0) exponent = 0;
    // digits[i] has the weight 10^(exponent - i); keep those down to 10^-fraction.
    int keep = exponent + 1 + fraction;
    // The first digit lies at least two places below the last one wanted, so the value rounds to
    // zero whatever its digits are.
    if (keep < 0) {
        digits = "0";
        exponent = 0;
    } else {
        // With keep at 0 the first digit alone decides: 0.006 to two places keeps no digit, but
        // its 6 rounds up to 0.01.
        bool up = keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
        if (keep < static_cast<int>(digits.size())) digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            // Carries to the left through the nines.
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) ++digits[static_cast<std::size_t>(i)];
            else {
                // The carry ran out of digits. 9.99 to one place keeps "99", which turns to "00"
                // and then "100", and the raised exponent makes that 10.0.
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
        if (digits.empty()) {
            digits = "0";
            exponent = 0;
        }
    }
    // Lay the digits out around the point.
    whole.clear();
    // Filled with zeros first, so places for which no digit is left are already right.
    part.assign(static_cast<std::size_t>(fraction), '0');
    for (int i = 0; i < static_cast<int>(digits.size()); ++i) {
        int weight = exponent - i;
        if (weight >= 0) {
            // Leading zeros are dropped, so `whole` is empty for a value below 1; whether a "0"
            // shows there is up to the pattern.
            if (whole.empty() && digits[static_cast<std::size_t>(i)] == '0') continue;
            whole += digits[static_cast<std::size_t>(i)];
        } else if (-weight <= fraction) {
            // Weight -1 is the first place after the point, index 0.
            part[static_cast<std::size_t>(-weight - 1)] = digits[static_cast<std::size_t>(i)];
        }
    }
    // Large values have more whole places than the 15 digits kept: 1E20 has exponent 20, so six
    // zeros are added to make 21 digits.
    if (!whole.empty()) whole.append(static_cast<std::size_t>(std::max(0, exponent - static_cast<int>(digits.size()) + 1)), '0');
}

std::string formatNumber(double x, std::string_view pattern, const Locale& locale) {
    // Infinity and NaN have no digits to lay out, so they raise error 6.
    if (!std::isfinite(x)) raise(err::Overflow);
    auto all = sections(pattern);
    std::string section = all[0];
    bool sign = x < 0;
    // The section is chosen by the value before rounding: 0.001 counts as positive even if it will
    // show as 0. An empty section falls back on the first.
    if (all.size() >= 3 && x == 0 && !all[2].empty()) {
        section = all[2];
    } else if (x < 0 && all.size() >= 2 && !all[1].empty()) {
        section = all[1];
        // The negative section brings its own marks: -5 with "0;(0)" gives "(5)". The first
        // section used for a negative value gets a minus in front.
        sign = false;
    }
    auto items = numberItems(section);
    // Without a point this is the number of items, so the loops below take the whole section as
    // the part before the point.
    std::size_t point = items.size();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == Item::Point) {
            point = i;
            break;
        }
    // Grouping: a comma with a digit placeholder on either side before the point; commas
    // right of the last whole-number placeholder scale by a thousand each.
    int lastWhole = -1, firstWhole = -1;
    for (std::size_t i = 0; i < point; ++i)
        if (isDigitItem(items[i])) {
            if (firstWhole < 0) firstWhole = static_cast<int>(i);
            lastWhole = static_cast<int>(i);
        }
    bool grouping = false;
    double scale = 1;
    for (std::size_t i = 0; i < point; ++i) {
        if (items[i].kind != Item::Comma) continue;
        // In "#,##0," the first comma lies between places and groups, the last lies behind them
        // and divides: 1234567 becomes 1234.567 and shows as "1,235" where the separator is a
        // comma.
        if (firstWhole >= 0 && static_cast<int>(i) > firstWhole && static_cast<int>(i) < lastWhole) grouping = true;
        else if (lastWhole >= 0 && static_cast<int>(i) > lastWhole) scale *= 1000;
    }
    for (const auto& item : items)
        if (item.kind == Item::Percent) scale /= 100;
    // Each percent sign has divided the scale by 100, so 0.256 with "0.00%" becomes 25.6 and shows
    // as "25.60%".
    double value = std::fabs(x) / scale;
    int fraction = 0;
    for (std::size_t i = point; i < items.size(); ++i)
        if (isDigitItem(items[i])) ++fraction;
    std::string whole, part;
    decimalDigits(value, fraction, whole, part);
    // Digits a "0" asks for on the left.
    std::size_t minimum = 0;
    bool counting = false;
    for (std::size_t i = 0; i < point; ++i) {
        // Counting starts at the leftmost "0" and then takes in any "#" after it: "#0#" asks for
        // two digits, "0000" turns 7 into "0007", and "#" alone shows nothing for zero.
        if (items[i].kind == Item::Zero) counting = true;
        if (counting && isDigitItem(items[i])) ++minimum;
    }
    if (whole.size() < minimum) whole.insert(0, minimum - whole.size(), '0');
    // Trailing "#" places drop their zeros.
    std::vector<bool> shown(static_cast<std::size_t>(fraction), true);
    {
        // Walks the places from the right and stops at a "0" or at a digit that is not zero. 1.5
        // with "0.0##" has the digits "500"; the two "#" places go and "1.5" is left.
        int k = fraction - 1;
        for (std::size_t i = items.size(); i-- > point;) {
            if (!isDigitItem(items[i])) continue;
            if (items[i].kind == Item::Hash && part[static_cast<std::size_t>(k)] == '0') shown[static_cast<std::size_t>(k--)] = false;
            else break;
        }
    }
    // The choice yields a temporary string; binding it to the reference keeps it alive to the end
    // of the function.
    const std::string& dec = locale.decimalSeparator.empty() ? std::string(".") : locale.decimalSeparator;
    std::string out = sign ? "-" : "";
    // Whole-number placeholders from the right take one digit each; the leftmost takes the rest.
    int wholeSlots = 0;
    for (std::size_t i = 0; i < point; ++i)
        if (isDigitItem(items[i])) ++wholeSlots;
    std::size_t emitted = 0;
    int slot = 0;
    // Writes the next whole digits. Separators follow from how many digits are still to come, not
    // from where the pattern has its comma: in 1234567, six remain after the 1 and three after the
    // 4.
    auto emitDigits = [&](std::size_t n) {
        for (std::size_t k = 0; k < n && emitted < whole.size(); ++k) {
            out += whole[emitted++];
            std::size_t power = whole.size() - emitted;
            if (grouping && power > 0 && power % 3 == 0) out += locale.thousandSeparator;
        }
    };
    int fractionIndex = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (i < point) {
            if (isDigitItem(item)) {
                std::size_t remaining = whole.size() - emitted;
                int slotsLeft = wholeSlots - slot;
                // The first place takes what the others cannot hold: "12345" in the four places of
                // "#,##0" gives it two digits. A later place takes one digit only if enough remain
                // for it and all places to its right, so "5" lands in the last. Literals between
                // places stay put: 5551234 with "000-0000" gives "555-1234".
                std::size_t take = slot == 0 ? (remaining > static_cast<std::size_t>(slotsLeft - 1) ? remaining - static_cast<std::size_t>(slotsLeft - 1) : 0)
                                             : (remaining >= static_cast<std::size_t>(slotsLeft) ? 1 : 0);
                emitDigits(take);
                ++slot;
            } else if (item.kind == Item::Literal) {
                out += item.text;
            }
            continue;
        }
        switch (item.kind) {
        case Item::Point:
            // Further points in the section print nothing. The first prints even when no digit
            // follows, so 3 with "#.##" gives "3.".
            if (i == point) out += dec;
            break;
        case Item::Zero:
        case Item::Hash:
            // fractionIndex moves on for hidden places too, so it stays in step with `part` and
            // `shown`.
            if (shown[static_cast<std::size_t>(fractionIndex)]) out += part[static_cast<std::size_t>(fractionIndex)];
            ++fractionIndex;
            break;
        case Item::Literal: out += item.text; break;
        default: break;
        }
    }
    // A pattern without whole-number places still shows the whole part.
    if (wholeSlots == 0 && !whole.empty()) {
        // Where the point is: after the sign and the literals before it.
        std::size_t at = sign ? 1 : 0;
        for (std::size_t i = 0; i < point && i < items.size(); ++i)
            if (items[i].kind == Item::Literal) at += items[i].text.size();
        // 12.5 with ".00" has so far given ".50"; the digits go in front of the point and make
        // "12.50".
        out.insert(at, whole);
    }
    return out;
}

// Tells whether a "0" or "#" stands outside quotes and escapes. Format lets this outweigh date
// letters.
bool hasNumberPlaceholders(std::string_view p) {
    bool quoted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '"') quoted = !quoted;
        else if (!quoted && p[i] == '\\') ++i;
        else if (!quoted && (p[i] == '0' || p[i] == '#')) return true;
    }
    return false;
}

bool hasTextPlaceholders(std::string_view p) {
    bool quoted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '"') quoted = !quoted;
        else if (!quoted && p[i] == '\\') ++i;
        else if (!quoted && (p[i] == '@' || p[i] == '&')) return true;
    }
    return false;
}

// Text by "@" (a character or a blank) and "&" (a character or nothing): filled from the
// right unless "!" asks from the left; "<" and ">" lower and upper case; characters beyond the
// placeholders stay, before (or with "!", after) the rest.
std::string formatText(std::string text, std::string_view p) {
    // One element of the pattern: a place for text or a literal, never both.
    struct Part {
        char placeholder;  // '@', '&' or 0 for a literal
        std::string literal;
    };
    std::vector<Part> parts;
    bool fromLeft = false;
    int textCase = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '@' || c == '&') parts.push_back({c, {}});
        else if (c == '!') fromLeft = true;
        else if (c == '<') textCase = -1;
        else if (c == '>') textCase = 1;
        else if (c == '\\' && i + 1 < p.size()) parts.push_back({0, std::string(1, p[++i])});
        else if (c == '"') {
            const std::size_t end = p.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? p.size() : end;
            parts.push_back({0, std::string(p.substr(i + 1, stop - i - 1))});
            i = stop;
        } else parts.push_back({0, std::string(1, c)});
    }
    // The case is changed before the places are filled, so literals in the pattern keep theirs.
    // The last "<" or ">" in the pattern wins, wherever it stands.
    if (textCase < 0) text = LCase(text);
    else if (textCase > 0) text = UCase(text);
    // All start empty, which is already the right result for an "&" with no text left.
    std::vector<std::string> filled(parts.size());
    if (fromLeft) {
        std::size_t next = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (!parts[i].placeholder) filled[i] = parts[i].literal;
            else if (next < text.size()) filled[i] = std::string(1, text[next++]);
            else if (parts[i].placeholder == '@') filled[i] = " ";
        }
        std::string out;
        for (const std::string& f : filled) out += f;
        // "!@@@@" with "ab" gives "ab" and two blanks; text beyond the places follows at the end.
        return out + text.substr(next);
    }
    std::size_t left = text.size();
    // From the right: "@@@@" with "ab" puts two blanks first. "abcd" with "@-@" puts "d" and "c"
    // in the places, and the "ab" left over goes in front, giving "abc-d".
    for (std::size_t i = parts.size(); i-- > 0;) {
        if (!parts[i].placeholder) filled[i] = parts[i].literal;
        else if (left > 0) filled[i] = std::string(1, text[--left]);
        else if (parts[i].placeholder == '@') filled[i] = " ";
    }
    std::string out = text.substr(0, left);
    for (const std::string& f : filled) out += f;
    return out;
}

// "/" and ":" do not count as date letters, so a pattern of separators alone is no date pattern
// for a value that is not already a date.
bool hasDateTokens(std::string_view p) {
    bool quoted = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == '\\') ++i;
        else if (!quoted && std::string_view("dDwWmMqQyYhHnNsStTcC").find(c) != std::string_view::npos) return true;
    }
    return false;
}

std::string two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// `at` must not lie beyond the end of `s`: the subtraction is unsigned and would wrap.
bool startsNoCase(std::string_view s, std::size_t at, std::string_view what) {
    return s.size() - at >= what.size() && sys::equalsNoCase(s.substr(at, what.size()), what);
}

}  // namespace

namespace detail {

// Rewrites a locale's date or time pattern in Format's letters, where months are "m" and minutes
// "n". "HH:mm:ss" becomes "hh:nn:ss" and "h:mm tt" becomes "h:nn AMPM".
std::string formatPatternOf(std::string_view p) {
    std::string out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        std::size_t run = 1;
        while (i + run < p.size() && p[i + run] == c) ++run;
        switch (c) {
        case 'M': out.append(run, 'm'); break;
        case 'm': out.append(run, 'n'); break;
        // Both clocks become "h"; formatDate goes by the designator to tell 12 from 24 hours.
        case 'H': case 'h': out.append(std::min<std::size_t>(run, 2), 'h'); break;
        case 't': out += run >= 2 ? "AMPM" : "A/P"; break;
        case 'y': out += run <= 2 ? "yy" : "yyyy"; break;
        // The cap of four matters: a run of five "d" would make formatDate expand the short date
        // pattern inside itself without end.
        case 'd': out.append(std::min<std::size_t>(run, 4), 'd'); break;
        case 's': out.append(run, 's'); break;
        case '\'': {
            auto close = p.find('\'', i + 1);
            if (close == std::string_view::npos) close = p.size();
            out += '"';
            out += p.substr(i + 1, close - i - 1);
            out += '"';
            // The loop's own step moves past the closing quote, so the run length must not be
            // added as well.
            i = close;
            continue;
        }
        default:
            // Other letters are literals of the locale pattern.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '"' || c == '\\') {
                for (std::size_t k = 0; k < run; ++k) {
                    // Escaped one by one, so that formatDate prints them and does not take, say, a
                    // "w" for the weekday.
                    out += '\\';
                    out += c;
                }
            } else {
                // "/" and ":" pass as they are and still turn into the locale's separators in
                // formatDate.
                out.append(run, c);
            }
            break;
        }
        i += run - 1;
    }
    // A 12-hour locale pattern says so with its designator; h alone is the 24-hour clock.
    return out;
}

// Makes one pass over the pattern to settle the clock and a second to write. For the locale's
// short date and long time it calls itself once more with the translated pattern, which by its
// construction cannot ask for those again.
std::string formatDate(DATE d, std::string_view p, int firstDay, int firstWeek, const Locale& locale) {
    auto civil = com::civil_from_ole_date(d);
    // A value outside the range of dates raises error 5.
    if (!civil) raise(err::InvalidCall);
    const auto& t = *civil;
    // A designator anywhere makes the hours 12-hour.
    bool twelve = false;
    {
        bool quoted = false;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (p[i] == '"') quoted = !quoted;
            else if (!quoted && p[i] == '\\') ++i;
            else if (!quoted && (startsNoCase(p, i, "AM/PM") || startsNoCase(p, i, "A/P") || startsNoCase(p, i, "AMPM")))
                twelve = true;
        }
    }
    std::string out;
    // Tells whether "m" means minutes. Separators and literals leave it set, which is how "hh:mm"
    // gets its minutes; date letters and "n" or "s" clear it.
    bool afterHour = false;
    for (std::size_t i = 0; i < p.size();) {
        char c = p[i];
        char lc = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::size_t run = 1;
        bool letter = lc >= 'a' && lc <= 'z';
        while (i + run < p.size() && (p[i + run] == c || (letter && (p[i + run] | 0x20) == lc))) ++run;
        if (c == '"') {
            auto close = p.find('"', i + 1);
            if (close == std::string_view::npos) close = p.size();
            out += p.substr(i + 1, close - i - 1);
            // For a quote that is never closed this goes one past the end, which also ends the
            // loop.
            i = close + 1;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < p.size()) out += p[i + 1];
            i += 2;
            continue;
        }
        // Designators are tested before single letters; otherwise the "M" in them would print the
        // month or the minute. The case of the first letter sets the case of the result.
        if (startsNoCase(p, i, "AM/PM")) {
            bool upper = c == 'A';
            std::string s = t.hour < 12 ? "AM" : "PM";
            out += upper ? s : LCase(s);
            i += 5;
            continue;
        }
        if (startsNoCase(p, i, "A/P")) {
            bool upper = c == 'A';
            std::string s = t.hour < 12 ? "A" : "P";
            out += upper ? s : LCase(s);
            i += 3;
            continue;
        }
        if (startsNoCase(p, i, "AMPM")) {
            const std::string& s = t.hour < 12 ? locale.amDesignator : locale.pmDesignator;
            // A locale without designators falls back on the English ones.
            out += s.empty() ? (t.hour < 12 ? "AM" : "PM") : s;
            i += 4;
            continue;
        }
        // Midnight and noon both show as 12, and 13 as 1.
        int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        int hour = twelve ? hour12 : t.hour;
        switch (lc) {
        case 'd':
            if (run == 1) out += std::to_string(t.day);
            else if (run == 2) out += two(t.day);
            else if (run == 3) out += locale.abbreviatedDayNames[static_cast<std::size_t>(Weekday(d, 1) - 1)];
            else if (run == 4) out += locale.dayNames[static_cast<std::size_t>(Weekday(d, 1) - 1)];
            else out += formatDate(std::trunc(d), formatPatternOf(locale.shortDatePattern), firstDay, firstWeek, locale);
            afterHour = false;
            break;
        case 'w':
            // The weekday's number is counted from firstDay, whereas the names above always count
            // from Sunday, the order of the name lists.
            if (run == 1) out += std::to_string(Weekday(d, firstDay));
            else out += std::to_string(DatePart("ww", d, firstDay, firstWeek));
            afterHour = false;
            break;
        case 'm':
            // At 14:05 in March "hh:mm" gives "14:05", while "mm hh" gives "03 14". Three or more
            // letters are the month's name even after an hour.
            if (afterHour && run <= 2) {
                out += run == 1 ? std::to_string(t.minute) : two(t.minute);
            } else if (run == 1) out += std::to_string(t.month);
            else if (run == 2) out += two(t.month);
            else if (run == 3) out += locale.abbreviatedMonthNames[static_cast<std::size_t>(t.month - 1)];
            else out += locale.monthNames[static_cast<std::size_t>(t.month - 1)];
            afterHour = false;
            break;
        // Months 1 to 3 give 1; May gives (5 - 1) / 3 + 1 = 2.
        case 'q': out += std::to_string((t.month - 1) / 3 + 1); break;
        case 'y':
            // One letter is the day of the year, two or three the year's last two digits, four or
            // more the full year.
            if (run == 1) out += std::to_string(DatePart("y", d, firstDay, firstWeek));
            else if (run < 4) out += two(t.year % 100);
            else out += std::to_string(t.year);
            afterHour = false;
            break;
        case 'h':
            out += run == 1 ? std::to_string(hour) : two(hour);
            afterHour = true;
            break;
        case 'n': out += run == 1 ? std::to_string(t.minute) : two(t.minute); afterHour = false; break;
        case 's': out += run == 1 ? std::to_string(t.second) : two(t.second); afterHour = false; break;
        case 't':
            // Passes the time of day alone. Fewer than five letters mean nothing here and are
            // copied.
            if (run >= 5) out += formatDate(d - std::trunc(d), formatPatternOf(locale.longTimePattern), firstDay, firstWeek, locale);
            else out.append(run, c);
            break;
        case 'c': out += dateText(d, locale); break;
        case '/': for (std::size_t k = 0; k < run; ++k) out += locale.dateSeparator; break;
        case ':': for (std::size_t k = 0; k < run; ++k) out += locale.timeSeparator; break;
        default: out.append(p.substr(i, run)); break;
        }
        i += run;
    }
    return out;
}

}  // namespace detail

std::string Format(const VARIANT& raw, std::string_view pattern, int firstDay, int firstWeek) {
    // 0 for either setting is taken as 1.
    if (firstDay == 0) firstDay = 1;
    if (firstWeek == 0) firstWeek = 1;
    if (firstDay < 1 || firstDay > 7 || firstWeek < 1 || firstWeek > 3) raise(err::InvalidCall);
    VARIANT v = detail::view(raw);
    const Locale& locale = userLocale();
    if (v.vt == VT_NULL) {
        auto all = sections(pattern);
        // Formats 0 with the fourth section: zero has no whole digits of its own, so a section of
        // plain literals comes out as just its text.
        return all.size() >= 4 ? formatNumber(0, all[3], locale) : std::string();
    }
    // Owns the translated locale pattern. `pattern` is only a view and would dangle without it.
    std::string named;
    if (sys::equalsNoCase(pattern, "General Number")) {
        if (!IsNumeric(v)) return CStr(v);
        return detail::generalNumber(CDbl(v), 15, locale.decimalSeparator);
    }
    if (sys::equalsNoCase(pattern, "Fixed")) pattern = "0.00";
    else if (sys::equalsNoCase(pattern, "Standard")) pattern = "#,##0.00";
    else if (sys::equalsNoCase(pattern, "Percent")) pattern = "0.00%";
    else if (sys::equalsNoCase(pattern, "General Date")) pattern = "c";
    else if (sys::equalsNoCase(pattern, "Short Date")) pattern = named = detail::formatPatternOf(locale.shortDatePattern);
    else if (sys::equalsNoCase(pattern, "Long Time")) pattern = named = detail::formatPatternOf(locale.longTimePattern);
    else if (sys::equalsNoCase(pattern, "Short Time")) pattern = "hh:nn";
    // Also reached when the locale's own pattern is empty.
    if (pattern.empty()) return CStr(v);
    // Text places outweigh digits and date letters, and sections after the first are ignored.
    if (hasTextPlaceholders(pattern)) return formatText(CStr(v), sections(pattern).front());

    // A pattern with neither digit places nor date letters counts as a number pattern.
    bool number = hasNumberPlaceholders(pattern) || !hasDateTokens(pattern);
    if (v.vt == VT_BSTR) {
        // Text is tested for a number first: "12.5" with "0.00" gives "12.50", and with date
        // letters it is converted to a date.
        if (IsNumeric(v)) {
            if (number) return formatNumber(CDbl(v), pattern, locale);
            return detail::formatDate(CDate(v), pattern, firstDay, firstWeek, locale);
        }
        if (!number && IsDate(v)) return detail::formatDate(CDate(v), pattern, firstDay, firstWeek, locale);
        // Text that is neither keeps itself.
        return CStr(v);
    }
    // A date shows as one unless the pattern has digit places; "0.00" gives its serial number
    // instead.
    if (v.vt == VT_DATE && !hasNumberPlaceholders(pattern)) return detail::formatDate(v.date, pattern, firstDay, firstWeek, locale);
    if (!number) return detail::formatDate(CDate(v), pattern, firstDay, firstWeek, locale);
    return formatNumber(CDbl(v), pattern, locale);
}

}  // namespace platform::vb
