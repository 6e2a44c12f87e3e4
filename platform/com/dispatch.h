// IDispatch: the automation interface that VARIANTs carry as VT_DISPATCH, with the standard
// members that late binding and events call (GetIDsOfNames, Invoke).
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/com.h"
#include "platform/com/export.h"

namespace platform::com {

struct VARIANT;
class ITypeInfo;

using DISPID = std::int32_t;
using LCID = std::uint32_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

// Invoke's kinds of call.
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;

// The arguments of a call, last first (rgvarg[0] is the last argument).
struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

// What a member that failed with DISP_E_EXCEPTION says; the caller frees the texts.
struct EXCEPINFO {
    WORD wCode = 0;
    WORD wReserved = 0;
    BSTR bstrSource = nullptr;
    BSTR bstrDescription = nullptr;
    BSTR bstrHelpFile = nullptr;
    DWORD dwHelpContext = 0;
    void* pvReserved = nullptr;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
    std::int32_t scode = 0;
};

inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class PLATFORM_COM_API IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) = 0;

protected:
    ~IDispatch() = default;
};

}  // namespace platform::com

using platform::com::DISPATCH_METHOD;
using platform::com::DISPATCH_PROPERTYGET;
using platform::com::DISPATCH_PROPERTYPUT;
using platform::com::DISPATCH_PROPERTYPUTREF;
using platform::com::DISPID;
using platform::com::DISPPARAMS;
using platform::com::DWORD;
using platform::com::EXCEPINFO;
using platform::com::IDispatch;
using platform::com::IID_IDispatch;
using platform::com::LCID;
using platform::com::LOCALE_USER_DEFAULT;
using platform::com::WORD;
