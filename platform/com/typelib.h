// Type libraries as static tables: a module describes its library (LIBID, version, locale),
// its coclasses with their default and source interfaces, each interface's members in slot
// order, its enumerations and its records, once, as constant data. ITypeInfo hands a table
// entry to callers; IProvideClassInfo(2) answers a coclass's description and its default
// source interface.
//
// Member identifiers: the table's when given, else DISPID_AUTO, which stands for 0x60020000 +
// the index of the member's first entry (a property's get and put share the identifier).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/export.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace platform::com {

inline constexpr DISPID DISPID_AUTO = 0x7FFFFFFF;
inline constexpr DISPID DISPID_FIRST_AUTO = 0x60020000;

// Member kinds (the DISPATCH_ flag each answers).
inline constexpr WORD INVOKE_FUNC = DISPATCH_METHOD;
inline constexpr WORD INVOKE_PROPERTYGET = DISPATCH_PROPERTYGET;
inline constexpr WORD INVOKE_PROPERTYPUT = DISPATCH_PROPERTYPUT;
inline constexpr WORD INVOKE_PROPERTYPUTREF = DISPATCH_PROPERTYPUTREF;

// Parameter flags.
inline constexpr unsigned PARAM_BYREF = 0x1;
inline constexpr unsigned PARAM_OPTIONAL = 0x2;
// The result of a get or method: described, never passed by the caller.
inline constexpr unsigned PARAM_RETVAL = 0x4;

struct ParamDesc {
    const char* name;
    VARTYPE vt;
    unsigned flags = 0;
};

struct FuncDesc {
    const char* name;
    DISPID id;
    WORD kind;
    std::span<const ParamDesc> params = {};
    // The member's help string; a get and its put share one.
    const char* help = nullptr;
};

enum class InterfaceKind : unsigned char { Dual, DispatchOnly, Custom };

struct InterfaceDesc {
    const char* name;
    IID iid;
    InterfaceKind kind;
    std::span<const FuncDesc> members;  // slot order: the vtable's after IDispatch's seven
};

inline constexpr unsigned IMPLTYPEFLAG_FDEFAULT = 0x1;
inline constexpr unsigned IMPLTYPEFLAG_FSOURCE = 0x2;

struct ImplDesc {
    const InterfaceDesc* itf;
    unsigned flags = 0;
};

struct CoClassDesc {
    const char* name;
    CLSID clsid;
    bool creatable;
    std::span<const ImplDesc> interfaces;
    const char* help = nullptr;
    // An application object: callers reach its one instance without creating the class.
    bool appObject = false;
};

struct EnumValue {
    const char* name;
    std::int32_t value;
    const char* help = nullptr;
};

struct EnumDesc {
    const char* name;
    std::span<const EnumValue> values;  // values may repeat
};

struct FieldDesc {
    const char* name;
    VARTYPE vt;
};

struct RecordDesc {
    const char* name;
    GUID guid;
    std::span<const FieldDesc> fields;
};

struct TypeLibDesc {
    const char* name;
    GUID libid;
    WORD major;
    WORD minor;
    LCID lcid = 0x409;
    const char* help = nullptr;
    std::span<const CoClassDesc> coclasses = {};
    std::span<const InterfaceDesc* const> interfaces = {};
    std::span<const EnumDesc> enums = {};
    std::span<const RecordDesc> records = {};
};

// ASCII letters compared without their case: the one rule of member names.
PLATFORM_COM_API bool same_name(std::string_view a, std::string_view b);

// The identifier of members[i] under the rule above; M has `name` and `id`.
template <class M>
DISPID member_dispid(std::span<const M> members, std::size_t i) {
    if (members[i].id != DISPID_AUTO) return members[i].id;
    for (std::size_t j = 0; j < i; ++j)
        if (same_name(members[j].name, members[i].name))
            return members[j].id != DISPID_AUTO ? members[j].id : DISPID_FIRST_AUTO + static_cast<DISPID>(j);
    return DISPID_FIRST_AUTO + static_cast<DISPID>(i);
}

PLATFORM_COM_API const CoClassDesc* find_coclass(const TypeLibDesc& lib, REFCLSID clsid);
// The interface a coclass marks default (source or not); null when none is.
PLATFORM_COM_API const InterfaceDesc* default_interface(const CoClassDesc& coclass, bool source);

// ---- ITypeInfo: one table entry ----
inline constexpr IID IID_ITypeInfo{0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

enum TYPEKIND { TKIND_ENUM = 0, TKIND_RECORD = 1, TKIND_INTERFACE = 3, TKIND_DISPATCH = 4, TKIND_COCLASS = 5 };

class PLATFORM_COM_API ITypeInfo : public IUnknown {
public:
    virtual HRESULT GetTypeKind(TYPEKIND* out) = 0;
    virtual HRESULT GetGuid(GUID* out) = 0;
    virtual HRESULT GetName(BSTR* out) = 0;  // a new BSTR for the caller
    // The table entry itself (null when the description is of the other sort).
    virtual const CoClassDesc* coclass_desc() = 0;
    virtual const InterfaceDesc* interface_desc() = 0;
    // A new object of the described class, asked for an interface: through the module whose
    // library gave the description. TYPE_E_WRONGTYPEKIND for an interface's description;
    // E_NOTIMPL for a coclass described without its module.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;

protected:
    ~ITypeInfo() = default;
};

inline constexpr HRESULT TYPE_E_WRONGTYPEKIND = make_hresult(0x8002802Au);

// Where a coclass's description makes its objects (the module that gave the library).
using InstanceMaker = std::function<HRESULT(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out)>;

// A description object for a table entry. E_INVALIDARG for null; E_POINTER for a null out.
PLATFORM_COM_API HRESULT make_type_info(const InterfaceDesc* itf, ITypeInfo** out);
PLATFORM_COM_API HRESULT make_type_info(const CoClassDesc* coclass, ITypeInfo** out);
PLATFORM_COM_API HRESULT make_type_info(const CoClassDesc* coclass, InstanceMaker maker, ITypeInfo** out);

// ---- IProvideClassInfo(2) ----
inline constexpr IID IID_IProvideClassInfo{0xB196B283, 0xBAB4, 0x101A,
                                           {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo2{0xA6BC3AC0, 0xDBAA, 0x11CE,
                                            {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

class PLATFORM_COM_API IProvideClassInfo : public IUnknown {
public:
    virtual HRESULT GetClassInfo(ITypeInfo** out) = 0;

protected:
    ~IProvideClassInfo() = default;
};

class PLATFORM_COM_API IProvideClassInfo2 : public IProvideClassInfo {
public:
    // GUIDKIND_DEFAULT_SOURCE_DISP_IID only (else E_INVALIDARG); E_FAIL and GUID_NULL for a
    // class without a default source interface.
    virtual HRESULT GetGUID(DWORD kind, GUID* out) = 0;

protected:
    ~IProvideClassInfo2() = default;
};

PLATFORM_COM_API HRESULT default_source_guid(const CoClassDesc& coclass, DWORD kind, GUID* out);

// Both faces for D, which gives `static const CoClassDesc& coclass_desc()`. Map
// IProvideClassInfo and IProvideClassInfo2 to this one face.
template <class D>
class ProvideClassInfoImpl : public IProvideClassInfo2 {
public:
    HRESULT GetClassInfo(ITypeInfo** out) override { return make_type_info(&D::coclass_desc(), out); }
    HRESULT GetGUID(DWORD kind, GUID* out) override { return default_source_guid(D::coclass_desc(), kind, out); }
};

}  // namespace platform::com

using platform::com::IID_IProvideClassInfo;
using platform::com::IID_IProvideClassInfo2;
using platform::com::IID_ITypeInfo;
using platform::com::IProvideClassInfo;
using platform::com::IProvideClassInfo2;
using platform::com::ITypeInfo;
