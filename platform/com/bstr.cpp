/*
 * Implements BSTRs on the C heap, the conversions between UTF-16, UTF-8 and Windows-1252, and the
 * owning BStr class. A BSTR points at its text, with a 32-bit byte length just before it and a
 * zero character after it; the allocating functions build that frame through alloc_frame, and
 * SysFreeString steps back over the prefix to free it. A null BSTR reads as empty text throughout.
 * Malformed Unicode becomes U+FFFD instead of failing a conversion. The free functions report lack
 * of memory as null or 0, while BStr's constructors and from_utf8 throw std::bad_alloc.
 */
#include "platform/com/bstr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform::com {

namespace {

// The prefix counts bytes, not characters. "ab" takes 4 bytes of prefix holding the value 4, then
// 4 of text and 2 of terminator, 10 in all.
constexpr std::size_t PREFIX = sizeof(std::uint32_t);
constexpr std::size_t TERMINATOR = sizeof(OLECHAR);
// Keeps every byte length a 32-bit prefix can state, with room for the frame.
constexpr std::uint64_t MAX_BYTES = 0x7FFFFFF0u;

// Needs a non-null pointer made by alloc_frame, since it reads the four bytes in front of it.
std::uint32_t byte_length_of(BSTR s) {
    std::uint32_t n;
    std::memcpy(&n, reinterpret_cast<const char*>(s) - PREFIX, PREFIX);
    return n;
}

// A zeroed frame for bytes bytes, its prefix set; null when too large or out of memory.
BSTR alloc_frame(std::uint64_t bytes) {
    if (bytes > MAX_BYTES) return nullptr;
    // Zeroed memory supplies the terminator and clears any part of the text that the caller does
    // not fill.
    auto* block = static_cast<char*>(std::calloc(1, PREFIX + bytes + TERMINATOR));
    if (!block) return nullptr;
    auto n = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &n, PREFIX);
    return reinterpret_cast<BSTR>(block + PREFIX);
}

// Null data is allowed and gives a zeroed text of the requested length.
BSTR alloc_bytes(const void* data, std::uint64_t bytes) {
    BSTR s = alloc_frame(bytes);
    if (s && data && bytes) std::memcpy(s, data, bytes);
    return s;
}

std::size_t length_of(LPCOLESTR text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Walks a UTF-16 text one code point at a time; unpaired surrogates give U+FFFD.
template <class F>
void for_each_code_point(std::u16string_view t, F&& f) {
    for (std::size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        if (is_high_surrogate(c) && i + 1 < t.size() && is_low_surrogate(t[i + 1])) {
            // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600; the extra step of i then passes over the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            c = REPLACEMENT_CHARACTER;
        }
        // The visitor stops the walk by returning false.
        if (!f(c)) return;
    }
}

// Must agree with put_utf8, because utf8_from_utf16 sizes its buffer from this and then writes
// without checking.
std::size_t utf8_size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Writes one to four bytes and returns the position after them. U+20AC becomes E2 82 AC: the top
// four bits, then two groups of six.
char* put_utf8(char32_t c, char* out) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text) {
    if (!text) return nullptr;
    return alloc_bytes(text, std::uint64_t(length_of(text)) * sizeof(OLECHAR));
}

// The length is in characters and the text may contain zeros. Widening to 64 bits before
// multiplying keeps a large count from wrapping past the size limit.
BSTR SysAllocStringLen(const OLECHAR* text, UINT len) {
    return alloc_bytes(text, std::uint64_t(len) * sizeof(OLECHAR));
}

// The length is in bytes and may be odd; SysStringLen then rounds down, so 5 bytes count as 2
// characters.
BSTR SysAllocStringByteLen(const char* text, UINT len) { return alloc_bytes(text, len); }

void SysFreeString(BSTR text) {
    if (text) std::free(reinterpret_cast<char*>(text) - PREFIX);
}

UINT SysStringByteLen(BSTR text) { return text ? byte_length_of(text) : 0; }

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

// On failure it returns 0 and leaves the old string in place.
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT len) {
    if (!target) return 0;
    BSTR fresh = alloc_frame(std::uint64_t(len) * sizeof(OLECHAR));
    if (!fresh) return 0;
    if (text) {
        std::memcpy(fresh, text, std::size_t(len) * sizeof(OLECHAR));
    } else if (*target) {
        // Null text resizes the existing string: the common part is kept, and a longer result ends
        // in zeros from alloc_frame.
        std::memcpy(fresh, *target, std::min<std::size_t>(SysStringByteLen(*target), std::size_t(len) * 2));
    }
    SysFreeString(*target);  // only now: text may point into it
    *target = fresh;
    return 1;
}

INT SysReAllocString(BSTR* target, LPCOLESTR text) {
    // Null text gives an allocated empty string, not a null BSTR.
    static const OLECHAR empty[1] = {0};
    if (!text) text = empty;
    return SysReAllocStringLen(target, text, static_cast<UINT>(length_of(text)));
}

// The view borrows the BSTR's memory and is valid until that string is freed or reallocated. Null
// and empty strings look alike through it.
std::u16string_view bstr_view(BSTR text) {
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

std::u16string utf16_from_utf8(std::string_view text) {
    std::u16string out;
    // Enough for any input, since UTF-16 needs no more units than UTF-8 has bytes.
    out.reserve(text.size());
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned b0 = byte(i++);
        if (b0 < 0x80) {
            out.push_back(static_cast<char16_t>(b0));
            continue;
        }
        // Continuation count and the range allowed for the second byte (no overlongs,
        // no encoded surrogates, nothing above U+10FFFF).
        int need;
        // The usual continuation range; some lead bytes narrow it for the second byte. After E0,
        // for instance, a second byte below A0 would encode a character that fits in two bytes.
        unsigned lo = 0x80, hi = 0xBF;
        char32_t c;
        if (b0 >= 0xC2 && b0 <= 0xDF) { need = 1; c = b0 & 0x1F; }
        else if (b0 == 0xE0) { need = 2; lo = 0xA0; c = b0 & 0x0F; }
        else if (b0 >= 0xE1 && b0 <= 0xEF) { need = 2; if (b0 == 0xED) hi = 0x9F; c = b0 & 0x0F; }
        else if (b0 == 0xF0) { need = 3; lo = 0x90; c = b0 & 0x07; }
        else if (b0 >= 0xF1 && b0 <= 0xF3) { need = 3; c = b0 & 0x07; }
        else if (b0 == 0xF4) { need = 3; hi = 0x8F; c = b0 & 0x07; }
        else { out.push_back(REPLACEMENT_CHARACTER); continue; }
        bool complete = true;
        for (int k = 0; k < need; ++k) {
            // In E2 82 41 the byte 41 is no continuation, so the result is U+FFFD followed by "A";
            // i is not advanced past the 41.
            if (i >= text.size() || byte(i) < lo || byte(i) > hi) {  // the bad byte starts afresh
                complete = false;
                break;
            }
            c = (c << 6) | (byte(i++) & 0x3F);
            // The narrowed range applies to the second byte alone.
            lo = 0x80;
            hi = 0xBF;
        }
        if (!complete) {
            out.push_back(REPLACEMENT_CHARACTER);
        } else if (c >= 0x10000) {
            // Splits the 20 remaining bits over two units: 0x1F600 leaves 0xF600, giving D800 + 3D
            // and DC00 + 200.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// An unpaired surrogate counts 3 bytes, the size of the U+FFFD written for it.
std::size_t utf8_length(std::u16string_view text) {
    std::size_t n = 0;
    for_each_code_point(text, [&](char32_t c) { n += utf8_size(c); return true; });
    return n;
}

std::string utf8_from_utf16(std::u16string_view text) {
    std::string out(utf8_length(text), '\0');
    char* p = out.data();
    for_each_code_point(text, [&](char32_t c) { p = put_utf8(c, p); return true; });
    return out;
}

// Stops before the first code point that does not fit whole, and adds no terminator. With capacity
// 4, "a", U+20AC and "b" give 1 + 3 bytes, and "b" is dropped. As n stays within capacity, the
// subtraction cannot wrap.
std::size_t utf8_from_utf16_into(std::u16string_view text, char* out, std::size_t capacity) {
    std::size_t n = 0;
    for_each_code_point(text, [&](char32_t c) {
        if (utf8_size(c) > capacity - n) return false;
        n = static_cast<std::size_t>(put_utf8(c, out + n) - out);
        return true;
    });
    return n;
}

BSTR bstr_from_utf8(std::string_view text) {
    std::u16string w = utf16_from_utf8(text);
    return alloc_bytes(w.data(), std::uint64_t(w.size()) * sizeof(OLECHAR));
}

std::string bstr_to_utf8(BSTR text) { return utf8_from_utf16(bstr_view(text)); }

namespace {

// Windows-1252 from 128 to 159; the codes it leaves free stand for themselves.
constexpr char16_t k1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

}  // namespace

// Each byte gives exactly one character; only 128 to 159 need the table, so 0x80 becomes U+20AC.
BSTR bstr_from_1252(std::string_view text) {
    std::u16string w(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        w[i] = b >= 128 && b < 160 ? k1252[b - 128] : static_cast<char16_t>(b);
    }
    return alloc_bytes(w.data(), std::uint64_t(w.size()) * sizeof(OLECHAR));
}

// Characters without a Windows-1252 code stay "?", and a surrogate pair becomes two of them.
std::string bstr_to_1252(BSTR text) {
    std::u16string_view w = bstr_view(text);
    std::string out(w.size(), '?');
    for (std::size_t i = 0; i < w.size(); ++i) {
        char16_t c = w[i];
        if (c < 128 || (c >= 160 && c < 256)) {
            out[i] = static_cast<char>(c);
            continue;
        }
        for (int k = 0; k < 32; ++k)
            if (k1252[k] == c) out[i] = static_cast<char>(128 + k);
    }
    return out;
}

// ---- BStr ----

BStr::BStr(std::u16string_view text) : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
    // Even an empty text gets a block of its own, so null here means the allocation failed.
    if (!s_) throw std::bad_alloc();
}

BStr BStr::from_utf8(std::string_view text) {
    BStr b;
    b.s_ = bstr_from_utf8(text);
    if (!b.s_) throw std::bad_alloc();
    return b;
}

// Takes over the string without copying it, so the caller must not free it afterwards.
BStr BStr::adopt(BSTR text) noexcept {
    BStr b;
    b.s_ = text;
    return b;
}

BStr::BStr(const BStr& other) : s_(other.copy()) {
    // Copying a null string gives null, so a null copy is a failure only when the source held
    // something.
    if (other.s_ && !s_) throw std::bad_alloc();
}

// Meant for out parameters: the old string is freed first, since the callee overwrites the pointer
// without looking at it.
BSTR* BStr::receive() noexcept {
    reset();
    return &s_;
}

// Ownership passes to the caller, and the destructor is left with null.
BSTR BStr::detach() noexcept {
    BSTR s = s_;
    s_ = nullptr;
    return s;
}

// Copies by byte length, which preserves embedded zeros and an odd last byte. The caller owns the
// copy.
BSTR BStr::copy() const {
    return s_ ? SysAllocStringByteLen(reinterpret_cast<const char*>(s_), SysStringByteLen(s_)) : nullptr;
}

void BStr::reset(BSTR text) noexcept {
    // Resetting to the string already held would otherwise free it and keep the dangling pointer.
    if (text == s_) return;
    SysFreeString(s_);
    s_ = text;
}

}  // namespace platform::com
