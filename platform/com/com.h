// COM vocabulary: result codes, GUIDs and IUnknown, as the engine's components use them.
// The core names (HRESULT, GUID, IUnknown, S_OK, ...) are also visible at global scope,
// as they are on the platform the components were designed for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/export.h"

namespace platform::com {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;

// Codes are written as unsigned hex because a value with the top bit set doesn't fit a signed
// 32-bit literal. The cast keeps the bits, so that top bit becomes the sign: 0x80004005u turns
// into -2147467259, which is how SUCCEEDED and FAILED tell the two sorts apart.
constexpr HRESULT make_hresult(std::uint32_t v) { return static_cast<HRESULT>(v); }

inline constexpr HRESULT S_OK = 0;
// A success code that isn't zero: SUCCEEDED(S_FALSE) is true, while a comparison with S_OK fails.
// The enumerators answer it when they deliver or skip fewer elements than asked, so a caller that
// needs the full count must compare with S_OK.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = make_hresult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = make_hresult(0x80004002u);
inline constexpr HRESULT E_POINTER = make_hresult(0x80004003u);
inline constexpr HRESULT E_ABORT = make_hresult(0x80004004u);
inline constexpr HRESULT E_FAIL = make_hresult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = make_hresult(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = make_hresult(0x80070005u);
inline constexpr HRESULT E_HANDLE = make_hresult(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = make_hresult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = make_hresult(0x80070057u);
// Answered by connection points in two cases: the source has no point for the requested interface,
// or the cookie given to Unadvise isn't advised there.
inline constexpr HRESULT CONNECT_E_NOCONNECTION = make_hresult(0x80040200u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = make_hresult(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = make_hresult(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = make_hresult(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = make_hresult(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = make_hresult(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = make_hresult(0x800401F9u);
// Same number as CONNECT_E_ADVISELIMIT in connpt.h, so the value alone doesn't say which is meant;
// the call that returned it does.
inline constexpr HRESULT SELFREG_E_CLASS = make_hresult(0x80040201u);
inline constexpr HRESULT RPC_E_CALL_CANCELED = make_hresult(0x80010002u);
inline constexpr HRESULT RPC_E_DISCONNECTED = make_hresult(0x80010108u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = make_hresult(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = make_hresult(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = make_hresult(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = make_hresult(0x80020006u);
inline constexpr HRESULT DISP_E_EXCEPTION = make_hresult(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = make_hresult(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = make_hresult(0x8002000Bu);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = make_hresult(0x80029C4Au);
inline constexpr HRESULT CTL_E_GETNOTSUPPORTED = make_hresult(0x800A018Au);

// Tests the sign only, so positive codes such as S_FALSE count as success. Don't replace it with a
// test for zero.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// 16 bytes, compared and hashed by value. Text form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
struct PLATFORM_COM_API GUID {
    // The fields take 4 + 2 + 2 + 8 bytes and need no padding, which gives the 16 bytes. Their
    // zero defaults make GUID{} the null value that is_null compares with.
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    // Single bytes in written order: the first two form the fourth group of the text form, the
    // other six the last group.
    std::array<std::uint8_t, 8> Data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;

    // Accepts the 38-character braced form in either letter case; nothing else.
    static std::optional<GUID> parse(std::string_view text);
    // Upper-case braced form, 38 characters.
    std::string to_string() const;
    bool is_null() const { return *this == GUID{}; }
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
// In text form {00000000-0000-0000-C000-000000000046}.
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }

// Memory that one component allocates and another frees (strings handed out by the
// runtime's calls). CoTaskMemFree accepts null.
PLATFORM_COM_API void* CoTaskMemAlloc(std::size_t size);
// Only for memory from CoTaskMemAlloc; blocks from new or another allocator must go back to their
// own.
PLATFORM_COM_API void CoTaskMemFree(void* memory);

// The root interface. Reference counts are 32-bit; Release returns the new count.
class PLATFORM_COM_API IUnknown {
public:
    // On success the caller owns one reference to what out receives and must Release it.
    // Implementations therefore AddRef before they return S_OK.
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    // After giving up its own reference a caller must not touch the object again, since that may
    // have been the last one.
    virtual ULONG Release() = 0;

protected:
    // Protected and not virtual: deleting through an IUnknown pointer doesn't compile, so holders
    // can end an object's life only through Release.
    ~IUnknown() = default;
};

}  // namespace platform::com

// Lets GUID be the key of unordered containers. The hash must stay consistent with operator==:
// equal GUIDs have to give equal hashes, so a change to what is compared needs a matching change
// here.
template <>
struct PLATFORM_COM_API std::hash<platform::com::GUID> {
    std::size_t operator()(const platform::com::GUID& g) const noexcept;
};

// Global vocabulary.
using platform::com::CLSID;
using platform::com::FAILED;
using platform::com::GUID;
using platform::com::GUID_NULL;
using platform::com::HRESULT;
using platform::com::IID;
using platform::com::IID_IUnknown;
using platform::com::IsEqualGUID;
using platform::com::IUnknown;
using platform::com::REFCLSID;
using platform::com::REFIID;
using platform::com::SUCCEEDED;
using platform::com::ULONG;
using platform::com::S_OK;
using platform::com::S_FALSE;
using platform::com::E_NOTIMPL;
using platform::com::E_NOINTERFACE;
using platform::com::E_POINTER;
using platform::com::E_ABORT;
using platform::com::E_FAIL;
using platform::com::E_UNEXPECTED;
using platform::com::E_ACCESSDENIED;
using platform::com::E_HANDLE;
using platform::com::E_OUTOFMEMORY;
using platform::com::E_INVALIDARG;
using platform::com::CLASS_E_NOAGGREGATION;
using platform::com::CLASS_E_CLASSNOTAVAILABLE;
using platform::com::REGDB_E_CLASSNOTREG;
using platform::com::CO_E_CLASSSTRING;
using platform::com::CO_E_DLLNOTFOUND;
using platform::com::CO_E_ERRORINDLL;
using platform::com::SELFREG_E_CLASS;
using platform::com::CoTaskMemAlloc;
using platform::com::CoTaskMemFree;
