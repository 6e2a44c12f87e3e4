/*
 * Most functions decode their UTF-8 arguments into one element per character, work on that by
 * index, and encode the result again, so no multi-byte character can be cut in half. Callers count
 * from 1 and the code from 0, which is why `start - 1` and `at + 1` recur. Arguments are checked
 * before any work, and a bad one leaves through raise. The searches, StrComp and Like pass both
 * texts through one preparation step, which folds case for Text compare. The trims and Space work
 * on bytes directly.
 */
#include "platform/vb/strings.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/vb/error.h"
#include "platform/vb/internal.h"

namespace platform::vb {

namespace detail {

// Goes by way of UTF-16, so a character above U+FFFF arrives as two units and is joined here: D83D
// DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Without the join it would count as two
// characters.
std::u32string chars(std::string_view text) {
    std::u16string units = com::utf16_from_utf8(text);
    std::u32string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // The converter pairs surrogates (a lone one is already U+FFFD).
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out += c;
    }
    return out;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Surrogates and values past the last code point have no UTF-8 form. Replacing them keeps
        // the output well formed, so ChrW(0xD800) gives U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Four, six and six bits: 0x20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// The C library's built-in UTF-8 locale carries the case tables whatever the user's locale.
locale_t caseLocale() {
    // Made once and kept for the life of the process. If the locale cannot be had this stays null,
    // and the two case functions then leave characters above 127 as they are.
    static locale_t loc = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

char32_t lowerChar(char32_t c) {
    // ASCII is mapped without the locale, so it works even when caseLocale() has none.
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    locale_t loc = caseLocale();
    return loc ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), loc)) : c;
}

char32_t upperChar(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    locale_t loc = caseLocale();
    return loc ? static_cast<char32_t>(::towupper_l(static_cast<wint_t>(c), loc)) : c;
}

// Replaces characters in place, one for one, so an index into the folded text is the same index in
// the original. Replace depends on this.
std::u32string folded(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out) c = foldChar(c);
    return out;
}

}  // namespace detail

using detail::chars;
using detail::utf8;

namespace {

// Windows-1252 from 128 to 159; the five codes it leaves free stand for themselves.
constexpr char32_t k1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

void checkStart(std::int64_t start) {
    if (start < 1) raise(err::InvalidCall);
}

// Functions that take -1 as "to the end" must test for it before calling this, since it would
// raise.
void checkLength(std::int64_t length) {
    if (length < 0) raise(err::InvalidCall);
}

// Both sides of a comparison must be prepared with the same `compare`, or folded text would meet
// unfolded.
std::u32string prepared(std::string_view s, CompareMethod compare) {
    auto c = chars(s);
    return compare == CompareMethod::Text ? detail::folded(c) : c;
}

// One step of a Like pattern: "*", or what matches exactly one character.
struct Atom {
    enum Kind { Star, Any, Digit, List, Char } kind;
    explicit Atom(Kind k, char32_t ch = 0) : kind(k), c(ch) {}
    char32_t c;
    bool negate = false;
    // "[a-cx]" is kept as "acxx": a single character is a range from itself to itself.
    std::u32string list;  // pairs of range ends
};

// The pattern's atoms; a "[" that is never closed or a range that runs backwards raises 93.
std::vector<Atom> atoms(const std::u32string& p) {
    std::vector<Atom> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (c == '*') {
            // A run of "*" matches what one does, so only the first is kept.
            if (out.empty() || out.back().kind != Atom::Star) out.emplace_back(Atom::Star);
        } else if (c == '?') {
            out.emplace_back(Atom::Any);
        } else if (c == '#') {
            out.emplace_back(Atom::Digit);
        } else if (c == '[') {
            // The first "]" after the bracket closes the list, so "]" cannot be a member of one.
            auto close = p.find(U']', i + 1);
            if (close == std::u32string::npos) raise(err::InvalidPattern);
            Atom a(Atom::List);
            std::size_t k = i + 1;
            if (k < close && p[k] == '!') {
                a.negate = true;
                ++k;
            }
            for (; k < close; ++k) {
                // A "-" makes a range only with a character on each side inside the brackets; in
                // "[a-]" and "[-a]" it stands for itself.
                if (k + 2 < close && p[k + 1] == '-') {
                    // The pattern is already folded for Text compare, so "[a-Z]" is a valid range
                    // there, while in Binary it raises because "a" (97) is above "Z" (90).
                    if (p[k] > p[k + 2]) raise(err::InvalidPattern);
                    a.list += p[k];
                    a.list += p[k + 2];
                    // With the loop's own step this passes all three characters of the range.
                    k += 2;
                } else {
                    a.list += p[k];
                    a.list += p[k];
                }
            }
            // An empty list stands for nothing.
            if (!a.list.empty()) out.push_back(std::move(a));
            i = close;
        } else {
            out.emplace_back(Atom::Char, c);
        }
    }
    return out;
}

bool matches(const Atom& a, char32_t t) {
    switch (a.kind) {
    case Atom::Any: return true;
    case Atom::Digit: return t >= '0' && t <= '9';
    case Atom::Char: return t == a.c;
    case Atom::List: {
        bool in = false;
        for (std::size_t k = 0; k + 1 < a.list.size() && !in; k += 2) in = t >= a.list[k] && t <= a.list[k + 1];
        // Inside the list and not negated, or outside it and negated.
        return in != a.negate;
    }
    default: return false;
    }
}

}  // namespace

// Counts the bytes that start a character. For plain ASCII that equals the size and is the answer
// without decoding; "é" has two bytes and one start, so it goes through chars.
std::int32_t Len(std::string_view s) {
    std::int32_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    // Ill-formed bytes count as the characters they become.
    if (n != 0 && static_cast<std::size_t>(n) != s.size()) return static_cast<std::int32_t>(chars(s).size());
    return n;
}

std::int16_t Len16(std::string_view s) { return position16(Len(s)); }

// Takes 64 bits so that the range is tested before the value is narrowed.
std::int16_t position16(std::int64_t position) {
    if (position < -32768 || position > 32767) raise(err::Overflow);
    return static_cast<std::int16_t>(position);
}

std::string Left(std::string_view s, std::int64_t length) {
    checkLength(length);
    auto c = chars(s);
    return utf8(std::u32string_view(c).substr(0, static_cast<std::size_t>(std::min<std::int64_t>(length, c.size()))));
}

std::string Right(std::string_view s, std::int64_t length) {
    checkLength(length);
    auto c = chars(s);
    // Clamping to the text's size keeps `c.size() - n` from wrapping below zero.
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(length, c.size()));
    return utf8(std::u32string_view(c).substr(c.size() - n));
}

std::string Mid(std::string_view s, std::int64_t start, std::int64_t length) {
    checkStart(start);
    if (length != -1) checkLength(length);
    auto c = chars(s);
    // A start past the end is no error here, unlike in MidAssign. The cast is sound because
    // checkStart has ruled out negatives.
    if (static_cast<std::uint64_t>(start) > c.size()) return {};
    std::size_t from = static_cast<std::size_t>(start - 1);
    std::size_t n = length == -1 ? c.size() - from : static_cast<std::size_t>(std::min<std::int64_t>(length, c.size() - from));
    return utf8(std::u32string_view(c).substr(from, n));
}

void MidAssign(std::string& target, std::int64_t start, std::string_view replacement, std::int64_t length) {
    checkStart(start);
    if (length != -1) checkLength(length);
    auto c = chars(target);
    if (static_cast<std::uint64_t>(start) > c.size()) raise(err::InvalidCall);
    auto r = chars(replacement);
    std::size_t from = static_cast<std::size_t>(start - 1);
    // The shorter of the replacement and the room left: "xyz" put at 3 in "abcd" copies two
    // characters and gives "abxy". The character count stays, though the byte count may change.
    std::size_t n = std::min(r.size(), c.size() - from);
    if (length != -1) n = std::min<std::size_t>(n, static_cast<std::size_t>(length));
    std::copy_n(r.begin(), n, c.begin() + static_cast<std::ptrdiff_t>(from));
    target = utf8(c);
}

std::int32_t InStr(std::int64_t start, std::string_view s, std::string_view find, CompareMethod compare) {
    checkStart(start);
    auto hay = prepared(s, compare);
    auto needle = prepared(find, compare);
    // Empty `find` may also start just past the end: in "abc" a start of 4 answers 4, and 5
    // answers 0.
    if (static_cast<std::uint64_t>(start) > hay.size() + (needle.empty() ? 1 : 0)) return 0;
    if (needle.empty()) return static_cast<std::int32_t>(start);
    auto at = hay.find(needle, static_cast<std::size_t>(start - 1));
    return at == std::u32string::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

std::int32_t InStrRev(std::string_view s, std::string_view find, std::int64_t start, CompareMethod compare) {
    if (start != -1) checkStart(start);
    auto hay = prepared(s, compare);
    auto needle = prepared(find, compare);
    std::size_t end = start == -1 ? hay.size() : static_cast<std::size_t>(start);
    if (end > hay.size()) return 0;
    if (needle.empty()) return static_cast<std::int32_t>(end);
    // Must precede the subtraction below, which is unsigned.
    if (needle.size() > end) return 0;
    // The last index where a match still ends in time. For "bc" in "abcabc" with start 5 that is
    // 3, so the match at index 4 is passed over and the answer is 2.
    auto at = hay.rfind(needle, end - needle.size());
    return at == std::u32string::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

int StrComp(std::string_view a, std::string_view b, CompareMethod compare) {
    auto x = prepared(a, compare), y = prepared(b, compare);
    // Ordered by code point, not by any language's rules, so in Binary "B" (66) comes before "a"
    // (97).
    int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool Like(std::string_view s, std::string_view pattern, CompareMethod compare) {
    auto text = prepared(s, compare);
    auto steps = atoms(prepared(pattern, compare));
    // Every atom but "*" takes one character, so going back to the last "*" and letting it
    // take one more is enough (no memory beyond the two positions).
    std::size_t t = 0, a = 0, starAtom = std::string::npos, starText = 0;
    while (t < text.size()) {
        if (a < steps.size() && steps[a].kind == Atom::Star) {
            // The star first takes nothing; its place and the text position are kept for a later
            // retry.
            starAtom = a++;
            starText = t;
        } else if (a < steps.size() && matches(steps[a], text[t])) {
            ++a;
            ++t;
        } else if (starAtom != std::string::npos) {
            // For "abab" Like "*ab" the atoms run out after the first "ab", so the star is widened
            // to one character, then two, and the second "ab" reaches the end.
            a = starAtom + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (a < steps.size() && steps[a].kind == Atom::Star) ++a;
    // Atoms left over here need characters the text no longer has.
    return a == steps.size();
}

std::string UCase(std::string_view s) {
    auto c = chars(s);
    for (char32_t& x : c) x = detail::upperChar(x);
    return utf8(c);
}

std::string LCase(std::string_view s) {
    auto c = chars(s);
    for (char32_t& x : c) x = detail::lowerChar(x);
    return utf8(c);
}

std::string LTrim(std::string_view s) {
    // No decoding is needed: bytes of multi-byte characters are all above 127, so byte 32 is a
    // space.
    auto b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
    auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string Space(std::int64_t count) {
    checkLength(count);
    if (count > INT32_MAX) raise(err::Overflow);
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string String(std::int64_t count, std::string_view c) {
    checkLength(count);
    if (count > INT32_MAX) raise(err::Overflow);
    auto first = chars(c);
    if (first.empty()) raise(err::InvalidCall);
    std::string one = utf8(first.substr(0, 1)), out;
    // Sized in bytes, as the repeated character may take up to four.
    out.reserve(one.size() * static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) out += one;
    return out;
}

// Chr runs first, so a code outside 0 to 255 raises 5 whatever the count.
std::string String(std::int64_t count, std::int32_t code) { return String(count, Chr(code)); }

std::string Replace(std::string_view s, std::string_view find, std::string_view with, std::int64_t start,
                    std::int64_t count, CompareMethod compare) {
    checkStart(start);
    if (count < -1) raise(err::InvalidCall);
    auto text = chars(s);
    if (static_cast<std::uint64_t>(start) > text.size()) return {};
    // What lies before `start` is dropped from the result too: replacing "b" by "x" in "abcabc"
    // from 3 gives "caxc".
    text.erase(0, static_cast<std::size_t>(start - 1));
    auto needle = prepared(find, compare);
    if (needle.empty() || count == 0) return utf8(text);
    // Matches are found in the folded copy, but the kept parts are taken from `text`, so their
    // case survives.
    auto hay = compare == CompareMethod::Text ? detail::folded(text) : text;
    auto replacement = chars(with);
    std::u32string out;
    std::size_t at = 0;
    for (std::int64_t done = 0; count == -1 || done < count; ++done) {
        auto hit = hay.find(needle, at);
        if (hit == std::u32string::npos) break;
        out.append(text, at, hit - at);
        out += replacement;
        // The search resumes after the match and never looks into replacements: "aa" to "b" in
        // "aaa" gives "ba".
        at = hit + needle.size();
    }
    out.append(text, at);
    return utf8(out);
}

std::string Chr(std::int32_t code) {
    if (code < 0 || code > 255) raise(err::InvalidCall);
    char32_t c = code >= 128 && code < 160 ? k1252[code - 128] : static_cast<char32_t>(code);
    return utf8(std::u32string(1, c));
}

std::int32_t Asc(std::string_view s) {
    auto c = chars(s);
    if (c.empty()) raise(err::InvalidCall);
    char32_t x = c[0];
    // Codes 128 to 159 are left to the table, where U+20AC gives 128. U+0080 is not in it and
    // gives "?".
    if (x < 128 || (x >= 160 && x < 256)) return static_cast<std::int32_t>(x);
    for (int i = 0; i < 32; ++i)
        if (k1252[i] == x) return 128 + i;
    return '?';
}

std::string ChrW(std::int32_t code) {
    // -1 becomes 65535; anything below -32768 stays negative and raises.
    if (code < 0 && code >= -32768) code += 65536;
    if (code < 0 || code > 0x10FFFF) raise(err::InvalidCall);
    return utf8(std::u32string(1, static_cast<char32_t>(code)));
}

std::int32_t AscW(std::string_view s) {
    auto c = chars(s);
    if (c.empty()) raise(err::InvalidCall);
    // The whole code point, so it can exceed 65535 and is never negative.
    return static_cast<std::int32_t>(c[0]);
}

}  // namespace platform::vb
