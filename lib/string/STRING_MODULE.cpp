/*
 * Cuts, searches, filters and rewrites UTF-8 text for the automation members and for C++ callers.
 * Routines that look at single characters walk the views made by splitCharacters, while those that
 * work with positions use the 1-based calls of platform::vb. The token readers keep their progress
 * with the caller: token and Token2 shorten the text they are given, and Token2At moves a position
 * instead. The translator is separate state, one per thread, and initStringFunctions has to run on
 * a thread before that thread's translator has this library's database.
 */
#include "lib/string/STRING_MODULE.h"

#include <filesystem>
#include <vector>

#include "lib/string/internal.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"

namespace vb = platform::vb;

namespace stringlib {
namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kLettersAndDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kDigits = "0123456789";

// The characters of a text; 6 past 32,767 of them.
std::vector<std::string_view> characters(std::string_view s) {
    // The views point into s, so the text must outlive the list.
    std::vector<std::string_view> out = splitCharacters(s);
    // Called only for its range check; the result is not needed.
    vb::position16(static_cast<std::int64_t>(out.size()));
    return out;
}

bool contains(std::string_view set, std::string_view c) { return vb::InStr(set, c) > 0; }

}  // namespace

std::vector<std::string_view> splitCharacters(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= s.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character, and any other byte starts a new one.
        // For "aÖ" (61 C3 96) the cut falls before C3 and at the end, giving two views. The end
        // test must come first, or s[i] would be read at the end position. An empty text gives an
        // empty list.
        if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            out.push_back(s.substr(start, i - start));
            start = i;
        }
    }
    return out;
}

phrasebook::Translator& libraryTranslator() {
    thread_local phrasebook::Translator translator;
    return translator;
}

void initStringFunctions() {
    const std::filesystem::path file = std::filesystem::path(vb::App().Path()) / "STRING.LRT";
    libraryTranslator().setDatabaseName(platform::sys::findPath(file).string());
}

std::string token(std::string& a) { return Token2(a, "\t"); }

std::string Token2(std::string& a, std::string_view t) {
    // An empty separator returns nothing and leaves the text as it was, so a loop that waits for
    // the text to run out must not pass one.
    if (t.empty()) return {};
    const std::size_t p = a.find(t);
    // The last piece: the whole text is returned and the caller's is emptied, which is how a
    // reading loop ends.
    if (p == std::string::npos) return std::exchange(a, std::string());
    std::string head = a.substr(0, p);
    a.erase(0, p + t.size());
    return head;
}

std::string Token2At(std::string_view a, std::string_view t, std::int16_t& pos) {
    if (pos < 1) vb::raise(vb::err::InvalidCall);
    // Checks the length before any position is narrowed to 16 bits.
    vb::Len16(a);
    const std::int32_t p = vb::InStr(pos, a, t);
    // With no further separator the rest is returned and pos stays put. For "a;b" from 1, the
    // first call returns "a" and sets pos to 3; the second returns "b" and leaves 3.
    if (p == 0) return vb::Mid(a, pos);
    std::string piece = vb::Mid(a, pos, p - pos);
    pos = vb::position16(static_cast<std::int64_t>(p) + vb::Len(t));
    return piece;
}

std::string WithoutTrailingBackslash(std::string_view thePath) {
    if (!thePath.empty() && thePath.back() == '\\') thePath.remove_suffix(1);
    return std::string(thePath);
}

std::string WithTrailingBackslash(std::string_view aString) {
    std::string out(aString);
    if (out.empty() || out.back() != '\\') out += '\\';
    return out;
}

std::string FormatNumber(const VARIANT& value) {
    using platform::com::Variant;
    if (vb::Compare(value, Variant(kNoLong)) == 0) return {};
    if (vb::Compare(value, Variant(kNoDouble)) == 0) return " ";
    return phrasebook::TypeConversion().XFormat(value);
}

bool IsAlpha(std::string_view c) { return vb::InStr(kLetters, c) > 0; }
bool IsAlphaNum(std::string_view c) { return vb::InStr(kLettersAndDigits, c) > 0; }
bool IsDigit(std::string_view c) { return vb::InStr(kDigits, c) > 0; }

std::int16_t OccurrencesOf(std::string_view source, std::string_view c) {
    // -1 tells a search text that is not exactly one character from a true count of 0.
    if (vb::Len(c) != 1) return -1;
    std::int16_t n = 0;
    for (std::string_view ch : characters(source))
        if (ch == c) ++n;
    return n;
}

std::string Pad(std::string_view t, std::int32_t padLen, std::string_view c) {
    // The number of fill characters, placed on the left: "7" padded to 3 with "0" needs 2 and
    // gives "007". A text already long enough returns before padLen and c are checked.
    const std::int32_t n = padLen - vb::Len(t);
    if (n <= 0) return std::string(t);
    vb::position16(padLen);
    if (c.empty()) vb::raise(vb::err::InvalidCall);
    return vb::String(n, c) + std::string(t);
}

std::string RemoveChar(std::string_view theString, std::string_view theChar) {
    const auto chars = characters(theString);
    if (vb::Len(theChar) != 1) return std::string(theString);
    std::string out;
    for (std::string_view ch : chars)
        if (ch != theChar) out += ch;
    return out;
}

std::string RemoveNonAlpha(std::string_view theString, std::string_view extra) {
    std::string out;
    for (std::string_view ch : characters(theString))
        if (contains(kLetters, ch) || contains(extra, ch)) out += ch;
    return out;
}

std::string RemovePrevailingChars(std::string_view theString, std::string_view charsToRemove) {
    const auto chars = characters(theString);
    std::size_t i = 0;
    // Counted in bytes, not characters, because substr below cuts by bytes.
    std::size_t skipped = 0;
    while (i < chars.size() && contains(charsToRemove, chars[i])) skipped += chars[i++].size();
    return std::string(theString.substr(skipped));
}

std::string ReverseString(std::string_view s, std::int16_t chunk) {
    if (chunk < 1) vb::raise(vb::err::InvalidCall);
    const auto chars = characters(s);
    std::string out;
    // Takes chunks from the end and keeps the order inside each: "abcdef" by 2 gives "efcdab". The
    // signed index is needed so that p can fall below 0 and end the loop.
    for (std::int64_t p = static_cast<std::int64_t>(chars.size()) - chunk; p >= 0; p -= chunk)
        for (std::int64_t i = p; i < p + chunk; ++i) out += chars[static_cast<std::size_t>(i)];
    return out;
}

std::int16_t RInStr(std::string_view s, std::string_view ss) {
    vb::Len16(s);
    std::int32_t last = 0;
    // Searching on from hit + 1 also finds overlapping matches: "aa" in "aaa" is found at 1 and
    // then 2, so 2 is returned. The bound on hit stops the loop once it passes the text's end.
    for (std::int32_t hit = vb::InStr(1, s, ss); hit > 0 && hit <= vb::Len(s); hit = vb::InStr(hit + 1, s, ss))
        last = hit;
    return static_cast<std::int16_t>(last);
}

void SearchAndReplace(std::string& subs, std::string_view search, std::string_view replace) {
    // Either would never end: the replacement would be found again forever.
    if (search.empty() || replace.find(search) != std::string_view::npos) vb::raise(vb::err::InvalidCall);
    vb::Len16(subs);
    // Works on a copy, so a length error part way leaves the caller's text untouched.
    std::string work = subs;
    // Each search restarts at the beginning, so matches formed by an earlier replacement count
    // too: removing "ab" from "aabb" leaves "ab" and then nothing.
    for (std::size_t p = work.find(search); p != std::string::npos; p = work.find(search)) {
        work.replace(p, search.size(), replace);
        vb::Len16(work);
    }
    subs = std::move(work);
}

std::string StrippedToken(std::string& a) {
    // Skips empty pieces, so leading tabs do not matter: "<tab><tab>x<tab>y" gives "x" and leaves
    // "y". Trimming comes last, so a piece of blanks is not skipped but returned empty.
    std::string piece = token(a);
    while (piece.empty() && !a.empty()) piece = token(a);
    return vb::Trim(piece);
}

std::string SubstituteChar(std::string_view theString, std::string_view oldChar, std::string_view newChar) {
    // Called for its length check alone, so an overlong text raises even when the pair would
    // change nothing.
    characters(theString);
    if (oldChar.empty() || newChar.empty()) return std::string(theString);
    const std::string oldFirst = vb::Left(oldChar, 1), newFirst = vb::Left(newChar, 1);
    // The same first character would be found again at the same place forever.
    if (oldFirst == newFirst) return std::string(theString);
    std::string out(theString);
    // Looks for the whole of oldChar but overwrites only the first character of each match: "abab"
    // with "ab" and "x" becomes "xbxb". Searching again from p is enough, since that place no
    // longer matches.
    for (std::int32_t p = vb::InStr(1, out, oldChar); p > 0; p = vb::InStr(p, out, oldChar))
        vb::MidAssign(out, p, newFirst, 1);
    return out;
}

std::string CycleString(std::string_view s, std::int32_t shift) {
    const std::int64_t d = static_cast<std::int64_t>(characters(s).size());
    if (d == 0) return std::string(s);
    // Turns any shift into a left rotation of 0 to d - 1. "abcde" shifted by 2 gives e = 3 and so
    // "deabc"; by -1 it gives e = 1 and "bcdea". Widening before the negation keeps the lowest
    // 32-bit shift from overflowing.
    std::int64_t e = (-static_cast<std::int64_t>(shift)) % d;
    if (e < 0) e += d;
    return vb::Right(s, d - e) + vb::Left(s, e);
}

}  // namespace stringlib
