// VARIANT: the automation value with its VT_ type codes, its scalar types (VARIANT_BOOL,
// DATE, CY, SCODE) and the calls that initialise, clear, copy and convert it.
//
// Ownership: a VARIANT owns its BSTR, its interface reference and its SAFEARRAY; by-reference
// (VT_BYREF) values own nothing. VariantClear frees what is owned, VariantCopy copies deeply
// (new BSTR, AddRef, array copy).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/export.h"

namespace platform::com {

using VARTYPE = std::uint16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using SCODE = std::int32_t;
using DATE = double;  // days since 30 December 1899, time of day as the fraction

// Currency: a 64-bit count of ten-thousandths.
struct PLATFORM_COM_API CY {
    std::int64_t int64;
};

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
// Any non-zero VARIANT_BOOL is true; what we hand out is always -1 or 0.
constexpr VARIANT_BOOL variant_bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_CY = 6;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_UNKNOWN = 13;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_LPSTR = 30;  // property sets only, never in a VARIANT
inline constexpr VARTYPE VT_VECTOR = 0x1000;
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;
inline constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

inline constexpr HRESULT DISP_E_BADVARTYPE = make_hresult(0x80020008u);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = make_hresult(0x8002000Du);

// VariantChangeType flag: booleans become "True"/"False" rather than "-1"/"0".
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;

struct SAFEARRAY;

struct PLATFORM_COM_API VARIANT {
    VARTYPE vt;
    std::uint16_t wReserved1, wReserved2, wReserved3;
    union {
        std::int32_t lVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        std::uint8_t* pbVal;
        std::int16_t* piVal;
        std::int32_t* plVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        char* pszVal;  // VT_LPSTR: text owned by whoever handed the value out (property sets)
        void* byref;
    };
};
using VARIANTARG = VARIANT;

// Sets VT_EMPTY.
PLATFORM_COM_API void VariantInit(VARIANTARG* v);
// Frees what the VARIANT owns and sets VT_EMPTY. DISP_E_BADVARTYPE (VARIANT untouched) for
// a type code that cannot be held; DISP_E_ARRAYISLOCKED for an array in use.
PLATFORM_COM_API HRESULT VariantClear(VARIANTARG* v);
// Clears dest, then copies src deeply. By-reference values copy the reference.
PLATFORM_COM_API HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// Converts src (by-reference values are read through) into type vt in dest; dest may be src.
// Numbers in text are read and written in the English format. Results: DISP_E_TYPEMISMATCH
// (no such conversion, text that is not a number, VT_NULL to a value), DISP_E_OVERFLOW (out
// of the target's range), DISP_E_BADVARTYPE (a target type that cannot be held). On failure
// dest is left as it was.
PLATFORM_COM_API HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);

// An optional argument that was not passed: VT_ERROR holding DISP_E_PARAMNOTFOUND, or VT_EMPTY.
PLATFORM_COM_API bool is_missing(const VARIANT& v);

// Round half to even, as every conversion of a fraction to an integer type does here.
PLATFORM_COM_API double round_half_even(double x);

// A VARIANT that clears itself.
class PLATFORM_COM_API Variant : public VARIANT {
public:
    Variant() noexcept { VariantInit(this); }
    explicit Variant(std::int32_t value) noexcept;
    explicit Variant(std::int16_t value) noexcept;
    explicit Variant(double value) noexcept;
    explicit Variant(bool value) noexcept;  // VT_BOOL
    explicit Variant(std::u16string_view text);
    // A bare literal would otherwise take the bool constructor.
    explicit Variant(const char16_t* text) : Variant(std::u16string_view(text)) {}
    Variant(const char*) = delete;  // UTF-8 goes through from_utf8
    explicit Variant(const VARIANT& other);  // deep copy
    static Variant from_utf8(std::string_view text);
    static Variant from_date(DATE value) noexcept;
    static Variant error(SCODE code) noexcept;
    static Variant null() noexcept;
    // What a caller passes for an omitted optional argument.
    static Variant missing() noexcept { return error(DISP_E_PARAMNOTFOUND); }
    // Takes over an interface reference the caller holds.
    static Variant adopt(IDispatch* object) noexcept;
    static Variant adopt(IUnknown* object) noexcept;

    Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() { VariantClear(this); }

    void clear() noexcept { VariantClear(this); }
    HRESULT change_type(VARTYPE type, USHORT flags = 0) { return VariantChangeType(this, this, flags, type); }
    // Hands the value to a VARIANT of the caller (which must be clear); this one becomes empty.
    void detach(VARIANT* out) noexcept;
};

}  // namespace platform::com

// Global vocabulary.
using platform::com::CY;
using platform::com::DATE;
using platform::com::DISP_E_ARRAYISLOCKED;
using platform::com::DISP_E_BADVARTYPE;
using platform::com::DISP_E_BADINDEX;
using platform::com::DISP_E_OVERFLOW;
using platform::com::DISP_E_PARAMNOTFOUND;
using platform::com::DISP_E_TYPEMISMATCH;
using platform::com::LONG;
using platform::com::SCODE;
using platform::com::USHORT;
using platform::com::VARIANT;
using platform::com::VARIANT_ALPHABOOL;
using platform::com::VARIANT_BOOL;
using platform::com::VARIANT_FALSE;
using platform::com::VARIANT_TRUE;
using platform::com::VARIANTARG;
using platform::com::VARTYPE;
using platform::com::VariantChangeType;
using platform::com::VariantClear;
using platform::com::VariantCopy;
using platform::com::VariantInit;
using platform::com::VT_ARRAY;
using platform::com::VT_BOOL;
using platform::com::VT_BSTR;
using platform::com::VT_BYREF;
using platform::com::VT_CY;
using platform::com::VT_DATE;
using platform::com::VT_DISPATCH;
using platform::com::VT_EMPTY;
using platform::com::VT_ERROR;
using platform::com::VT_I2;
using platform::com::VT_I4;
using platform::com::VT_LPSTR;
using platform::com::VT_NULL;
using platform::com::VT_R4;
using platform::com::VT_R8;
using platform::com::VT_TYPEMASK;
using platform::com::VT_UI1;
using platform::com::VT_UNKNOWN;
using platform::com::VT_VARIANT;
using platform::com::VT_VECTOR;
