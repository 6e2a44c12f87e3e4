// IDispatch: the automation interface that VARIANTs carry as VT_DISPATCH, with its call
// record (DISPPARAMS), its exception record (EXCEPINFO) and the codes of late binding. The
// table-driven implementation of its members is `automation.h`.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/com.h"
#include "platform/com/export.h"

namespace platform::com {

struct PLATFORM_COM_API VARIANT;
using VARIANTARG = VARIANT;
using SCODE = std::int32_t;
using DISPID = std::int32_t;
using LCID = std::uint32_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;

inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_NULL{};

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = make_hresult(0x80020001u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = make_hresult(0x80020007u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = make_hresult(0x8002000Eu);

// The arguments of a call: rgvarg holds them last first; named arguments come first in
// rgvarg, their identifiers in rgdispidNamedArgs.
struct PLATFORM_COM_API DISPPARAMS {
    VARIANTARG* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// What a member that failed with DISP_E_EXCEPTION tells its caller; the caller frees the
// texts (clear_excepinfo).
struct PLATFORM_COM_API EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    DWORD dwHelpContext = 0;
    void* pvReserved = nullptr;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
    SCODE scode = 0;
};

// Frees the texts of an exception record and zeroes it.
PLATFORM_COM_API void clear_excepinfo(EXCEPINFO* info);

class ITypeInfo;

class PLATFORM_COM_API IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) = 0;
    // Names[0] is the member, the others its parameters; names match whatever their case.
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) = 0;

protected:
    ~IDispatch() = default;
};

// IDispatch served by Invoke alone, as event sinks and small test objects are: callers reach
// them by identifier, so type information and names are not offered (E_NOTIMPL).
class InvokeOnlyDispatch : public IDispatch {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

protected:
    ~InvokeOnlyDispatch() = default;
};

}  // namespace platform::com

using platform::com::DISPATCH_METHOD;
using platform::com::DISPATCH_PROPERTYGET;
using platform::com::DISPATCH_PROPERTYPUT;
using platform::com::DISPATCH_PROPERTYPUTREF;
using platform::com::DISPID;
using platform::com::DISPID_NEWENUM;
using platform::com::DISPID_PROPERTYPUT;
using platform::com::DISPID_UNKNOWN;
using platform::com::DISPID_VALUE;
using platform::com::DISPPARAMS;
using platform::com::DISP_E_BADPARAMCOUNT;
using platform::com::DISP_E_EXCEPTION;
using platform::com::DISP_E_MEMBERNOTFOUND;
using platform::com::DISP_E_NONAMEDARGS;
using platform::com::DISP_E_UNKNOWNINTERFACE;
using platform::com::DISP_E_UNKNOWNNAME;
using platform::com::EXCEPINFO;
using platform::com::IDispatch;
using platform::com::IID_IDispatch;
using platform::com::IID_NULL;
using platform::com::LCID;
