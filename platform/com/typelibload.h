// A component module's type library, found from the module's file: the module hands out its
// static table (typelib.h) through the entry ORB_COM_MODULE gives it, and the library object
// walks that table. Descriptions of its coclasses create their objects through that module,
// whether or not the module is registered.
#pragma once

#include <string_view>

#include "platform/com/com.h"
#include "platform/com/runtime_export.h"
#include "platform/com/typelib.h"

namespace platform::com {

inline constexpr IID IID_ITypeLib{0x00020402, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class PLATFORM_COM_RUNTIME_API ITypeLib : public IUnknown {
public:
    // The coclasses in table order, then the interfaces.
    virtual UINT GetTypeInfoCount() = 0;
    // TYPE_E_ELEMENTNOTFOUND for an index past the end.
    virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** out) = 0;
    virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* out) = 0;
    virtual HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** out) = 0;
    // The table itself.
    virtual const TypeLibDesc* library_desc() = 0;

protected:
    ~ITypeLib() = default;
};

inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = make_hresult(0x8002802Bu);

// The library of the module at a path (or module name, as ModuleLoader resolves it).
// TYPE_E_CANTLOADLIBRARY when the module cannot be loaded or has no library.
PLATFORM_COM_RUNTIME_API HRESULT LoadTypeLib(std::string_view modulePath, ITypeLib** out);

}  // namespace platform::com

using platform::com::IID_ITypeLib;
using platform::com::ITypeLib;
using platform::com::LoadTypeLib;
