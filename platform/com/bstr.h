// BSTR: length-prefixed UTF-16 text made and freed only by the Sys* functions below, and
// our own UTF-8 <-> UTF-16 conversions (8-bit text in memory is UTF-8 throughout the tree).
//
// Layout: a 32-bit byte length, then the characters, then a 16-bit zero. The BSTR points at
// the first character. A null BSTR reads as the empty string everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/com.h"
#include "platform/com/export.h"

namespace platform::com {

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using UINT = std::uint32_t;
using INT = std::int32_t;

// Null for a null text or when out of memory.
PLATFORM_COM_API BSTR SysAllocString(LPCOLESTR text);
// len characters copied from text, or zeroed when text is null; terminated.
PLATFORM_COM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT len);
// len bytes kept as they are (8-bit text carried in a BSTR), or zeroed when text is null.
PLATFORM_COM_API BSTR SysAllocStringByteLen(const char* text, UINT len);
PLATFORM_COM_API void SysFreeString(BSTR text);
// Characters, rounded down for a byte BSTR of odd length; 0 for null.
PLATFORM_COM_API UINT SysStringLen(BSTR text);
PLATFORM_COM_API UINT SysStringByteLen(BSTR text);
// Replace *target by a new copy (the source may lie inside the old string). 1 on success,
// 0 when out of memory (the old string is then kept). A null text with SysReAllocString
// gives the empty string; with SysReAllocStringLen it keeps the old characters that fit
// and zeroes the rest.
PLATFORM_COM_API INT SysReAllocString(BSTR* target, LPCOLESTR text);
PLATFORM_COM_API INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT len);

// The characters of a BSTR (empty for null).
PLATFORM_COM_API std::u16string_view bstr_view(BSTR text);

// ---- UTF-8 <-> UTF-16 ----
// Ill-formed input never fails: every maximal ill-formed UTF-8 subsequence and every
// unpaired surrogate becomes U+FFFD. Embedded zeros are kept.
inline constexpr char16_t REPLACEMENT_CHARACTER = u'\uFFFD';
PLATFORM_COM_API std::u16string utf16_from_utf8(std::string_view text);
PLATFORM_COM_API std::string utf8_from_utf16(std::u16string_view text);
// Bytes that utf8_from_utf16 gives for this text.
PLATFORM_COM_API std::size_t utf8_length(std::u16string_view text);
// Writes the UTF-8 form into out, whole characters only, at most capacity bytes, no
// terminator; returns the bytes written.
PLATFORM_COM_API std::size_t utf8_from_utf16_into(std::u16string_view text, char* out, std::size_t capacity);

// A new BSTR with the UTF-16 form of the text (caller frees); the UTF-8 form of a BSTR.
PLATFORM_COM_API BSTR bstr_from_utf8(std::string_view text);
PLATFORM_COM_API std::string bstr_to_utf8(BSTR text);

// ---- Windows-1252 <-> UTF-16 ----
// For components that keep narrow text as Windows-1252 bytes (one byte a character, 0-255).
// The five codes 1252 leaves free (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for themselves; a
// character 1252 lacks becomes "?".
PLATFORM_COM_API BSTR bstr_from_1252(std::string_view text);
PLATFORM_COM_API std::string bstr_to_1252(BSTR text);

// Owns one BSTR (or none, which reads as the empty string).
class PLATFORM_COM_API BStr {
public:
    BStr() noexcept = default;
    explicit BStr(std::u16string_view text);
    static BStr from_utf8(std::string_view text);
    // Takes over a BSTR that the caller owned.
    static BStr adopt(BSTR text) noexcept;

    BStr(const BStr& other);  // deep copy, byte length kept
    BStr(BStr&& other) noexcept : s_(other.detach()) {}
    BStr& operator=(BStr other) noexcept {
        std::swap(s_, other.s_);
        return *this;
    }
    ~BStr() { SysFreeString(s_); }

    BSTR get() const noexcept { return s_; }
    // Frees the string held and gives the address for an out-parameter.
    BSTR* receive() noexcept;
    // Hands the string to the caller, who frees it.
    BSTR detach() noexcept;
    // A new BSTR with the same bytes for the caller (null for none).
    BSTR copy() const;
    // Frees the string held and takes over another.
    void reset(BSTR text = nullptr) noexcept;

    bool is_null() const noexcept { return s_ == nullptr; }
    bool empty() const noexcept { return SysStringByteLen(s_) == 0; }
    UINT length() const noexcept { return SysStringLen(s_); }
    UINT byte_length() const noexcept { return SysStringByteLen(s_); }
    std::u16string_view view() const noexcept { return bstr_view(s_); }
    std::string utf8() const { return utf8_from_utf16(view()); }

    // By characters; null equals empty.
    friend bool operator==(const BStr& a, const BStr& b) noexcept { return a.view() == b.view(); }

private:
    BSTR s_ = nullptr;
};

}  // namespace platform::com

// Global vocabulary.
using platform::com::BSTR;
using platform::com::INT;
using platform::com::LPCOLESTR;
using platform::com::LPOLESTR;
using platform::com::OLECHAR;
using platform::com::SysAllocString;
using platform::com::SysAllocStringByteLen;
using platform::com::SysAllocStringLen;
using platform::com::SysFreeString;
using platform::com::SysReAllocString;
using platform::com::SysReAllocStringLen;
using platform::com::SysStringByteLen;
using platform::com::SysStringLen;
using platform::com::UINT;
