#include "orbel/STRUTIL.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What atol reads at the start of a value: spaces, a sign, digits; the 32-bit range at most.
std::int32_t ParseLong(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t v = 0;
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v <= limit) v = v * 10 + (text[i] - '0');
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace

// ---- Strings and paths ----

namespace {

// The number at the start of the text as atof reads it; the count of characters it took
// (white space before it included), 0 when no number stands there.
std::size_t ReadLeadingDouble(std::string_view text, double* value) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // from_chars would take a second sign; atof reads no number there.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0;
    double v = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (end == first) return 0;  // no number at all
    if (ec == std::errc::result_out_of_range) {
        // Underflow has a negative exponent, or no exponent and no digit but zeros before
        // the point ("0.000...1"); anything else overflowed.
        const std::string_view digits(first, static_cast<std::size_t>(end - first));
        const auto e = digits.find_first_of("eE");
        bool tiny;
        if (e != std::string_view::npos) {
            tiny = e + 1 < digits.size() && digits[e + 1] == '-';
        } else {
            const std::string_view whole = digits.substr(0, digits.find('.'));
            tiny = whole.find_first_of("123456789") == std::string_view::npos;
        }
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    *value = negative ? -v : v;
    return static_cast<std::size_t>(end - text.data());
}

}  // namespace

double ParseLeadingDouble(std::string_view text) {
    double v = 0;
    return ReadLeadingDouble(text, &v) ? v : 0.0;
}

bool ParseWholeDouble(std::string_view text, double* value) {
    double v = 0;
    std::size_t end = ReadLeadingDouble(text, &v);
    if (end == 0) return false;
    while (end < text.size() && IsCSpace(text[end])) ++end;
    if (end != text.size()) return false;
    if (value) *value = v;
    return true;
}

std::int32_t ReplaceAll(std::string& text, const char* oldText, const char* newText) {
    if (!oldText || !*oldText) return 0;
    const std::string_view from(oldText);
    const std::string_view to(newText ? newText : "");
    std::int32_t count = 0;
    for (auto p = text.find(from); p != std::string::npos; p = text.find(from, p + 1)) ++count;
    if (count == 0) return 0;
    std::string result;
    std::size_t start = 0;
    for (auto p = text.find(from); p != std::string::npos; p = text.find(from, start)) {
        result.append(text, start, p - start);
        result.append(to);
        start = p + from.size();
    }
    result.append(text, start, std::string::npos);
    text.swap(result);
    return count;
}

std::string AddTrailingBackslash(const std::string& text) {
    if (text.empty() || IsSeparator(text.back())) return text;
    return text + '/';
}

std::string MakeFullPath(const std::string& directory, const char* fileName) {
    if (!fileName) return {};
    const std::string name(fileName);
    if (name.size() >= 2 && (name[1] == ':' || (IsSeparator(name[0]) && IsSeparator(name[1])))) return name;
    // A Linux absolute path; a single backslash first still joins, as before.
    if (!name.empty() && name[0] == '/') return name;
    return AddTrailingBackslash(directory) + name;
}

std::string GetFileNamePart(const std::string& path) {
    const auto p = path.find_last_of("\\/");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string GetFileTitle(const std::string& path) {
    const std::string name = GetFileNamePart(path);
    return name.substr(0, name.find('.'));
}

std::string GetExtensionAlternative(const std::string& path) {
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    const std::string after = path.substr(dot + 1);
    if (const auto bar = after.rfind('|'); bar != std::string::npos) {
        std::string extension(1, '.');
        extension.append(after, bar + 1);
        return extension;
    }
    if (after.find_first_of("\\/") != std::string::npos) return {};
    return path.substr(dot);
}

std::string GuidToString(const GUID& id) { return id.to_string(); }

// ---- clsKeyValueText ----

void clsKeyValueText::UpperCase(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::int64_t clsKeyValueText::FindKey(const std::string& upperText, const std::string& key) const {
    if (key.empty()) return -1;
    // Only a whole key at the start of an entry counts: never the tail of a longer key
    // nor a "KEY=" inside a value.
    for (auto p = upperText.find(key); p != std::string::npos; p = upperText.find(key, p + 1)) {
        const std::size_t after = p + key.size();
        if ((p == 0 || upperText[p - 1] == Separator) && after < upperText.size() && upperText[after] == '=')
            return static_cast<std::int64_t>(p);
    }
    return -1;
}

// The first entry at or after from that has a key and "=" (entries without are stepped
// over, so an empty or malformed entry neither ends the iteration nor spills into a key).
bool clsKeyValueText::EntryFrom(const std::string& upper, std::size_t from, std::string& key,
                                std::size_t& entry) const {
    for (std::size_t p = from; p < upper.size();) {
        std::size_t end = upper.find(Separator, p);
        if (end == std::string::npos) end = upper.size();
        const std::size_t eq = upper.find('=', p);
        if (eq != std::string::npos && eq < end && eq > p) {
            key = upper.substr(p, eq - p);
            entry = p;
            return true;
        }
        p = end + 1;
    }
    return false;
}

bool clsKeyValueText::GetValueFrom(std::string& key, std::string& value, std::int64_t hint) {
    value.clear();
    std::string upper = Text;
    UpperCase(upper);
    std::size_t entry = 0;
    std::size_t keyLength = 0;
    constexpr std::string_view next = "+++";
    if (key.empty()) {
        if (!EntryFrom(upper, 0, key, entry)) return false;
        keyLength = key.size();
    } else if (key.size() > next.size() && key.compare(key.size() - next.size(), next.size(), next) == 0) {
        // The "+++" goes first: when the key is not found the buffer keeps the bare key.
        key.resize(key.size() - next.size());
        std::string previous = key;
        UpperCase(previous);
        // The entry iteration knows where its last entry was; anyone else starts from the
        // first entry of the key.
        std::int64_t at = -1;
        if (hint >= 0 && static_cast<std::size_t>(hint) < upper.size() &&
            (hint == 0 || upper[static_cast<std::size_t>(hint) - 1] == Separator) &&
            upper.compare(static_cast<std::size_t>(hint), previous.size(), previous) == 0 &&
            static_cast<std::size_t>(hint) + previous.size() < upper.size() &&
            upper[static_cast<std::size_t>(hint) + previous.size()] == '=')
            at = hint;
        else
            at = FindKey(upper, previous);
        if (at < 0) return false;
        key.clear();
        const std::size_t end = upper.find(Separator, static_cast<std::size_t>(at));
        if (end == std::string::npos || !EntryFrom(upper, end + 1, key, entry)) return false;
        keyLength = key.size();
    } else {
        std::string wanted = key;
        UpperCase(wanted);
        const std::int64_t at = FindKey(upper, wanted);
        if (at < 0) return false;
        entry = static_cast<std::size_t>(at);
        keyLength = wanted.size();
    }
    const std::size_t start = entry + keyLength + 1;
    const std::size_t end = Text.find(Separator, start);
    value = Text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    m_nEntry = static_cast<std::int64_t>(entry);
    return true;
}

bool clsKeyValueText::GetValue(std::string& key, std::string& value) { return GetValueFrom(key, value, -1); }

bool clsKeyValueText::Lookup(const char* key, std::string& value) {
    CurrentKey = key ? key : "";
    // CurrentKey itself is the key buffer: an empty key leaves the first entry's key in it.
    if (!GetValueFrom(CurrentKey, value, -1)) {
        m_nEntry = -1;
        return false;
    }
    return true;
}

bool clsKeyValueText::GetString(const char* key, std::string& value) { return Lookup(key, value); }

std::int32_t clsKeyValueText::GetLong(const char* key) {
    std::string value;
    return Lookup(key, value) ? ParseLong(value) : 0;
}

double clsKeyValueText::GetDouble(const char* key) {
    std::string value;
    return Lookup(key, value) ? ParseLeadingDouble(value) : 0.0;
}

bool clsKeyValueText::HasKey(const char* key) {
    std::string value;
    return Lookup(key, value);
}

void clsKeyValueText::ResetEntries() {
    CurrentKey.clear();
    m_nEntry = -1;
}

bool clsKeyValueText::NextEntry(std::string& key, std::string& value) {
    key = CurrentKey;
    if (!key.empty()) key += "+++";
    const bool found = GetValueFrom(key, value, m_nEntry);
    // Whatever the lookup left in the key goes back: after the last entry that is the empty
    // key, so the call after the false one starts again at the first entry.
    CurrentKey = key;
    if (!found) m_nEntry = -1;
    return found;
}

const char* clsKeyValueText::NextToken(char separator) {
    static char buffer[KEYVALUE_TOKEN_BUFFER];
    if (separator) Separator = separator;
    const std::size_t size = Text.size();
    std::size_t start = TokenCursor < 0 ? 0 : static_cast<std::size_t>(TokenCursor);
    if (start >= size) {
        TokenCursor = static_cast<std::int64_t>(size);
        buffer[0] = '\0';
        return buffer;
    }
    std::size_t end = Text.find(Separator, start);
    if (end == std::string::npos) end = size;
    // A token longer than the buffer is cut; the cursor still moves past all of it.
    const std::size_t length = std::min(end - start, sizeof buffer - 1);
    std::memcpy(buffer, Text.data() + start, length);
    buffer[length] = '\0';
    TokenCursor = static_cast<std::int64_t>(end < size ? end + 1 : size);
    return buffer;
}
