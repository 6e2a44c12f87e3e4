// Class objects that this process makes available to local-server activation
// (CoRegisterClassObject / CoRevokeClassObject). A publication holds its class object until
// it is revoked, or until the module that serves the class unloads. Activations with
// CLSCTX_LOCAL_SERVER from this process find the published classes (Runtime,
// CoCreateInstance, CoGetClassObject); other processes of the user reach them through the
// local-server link (remote.h), served on the publishing thread's Qt loop.
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/runtime.h"
#include "platform/com/runtime_export.h"

namespace platform::com {

using DWORD = std::uint32_t;

// Publication kinds; only the multiple-use one is served.
inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;
inline constexpr DWORD REGCLS_MULTI_SEPARATE = 2;

inline constexpr HRESULT CO_E_OBJISREG = make_hresult(0x800401FBu);
inline constexpr HRESULT CO_E_OBJNOTREG = make_hresult(0x800401FCu);

class PLATFORM_COM_RUNTIME_API LocalClassRegistry {
public:
    // Publishes a class object (AddRef'd, kept until revoked) and answers its cookie, never 0
    // and never given twice. A class already published: CO_E_OBJISREG, the first publication
    // kept. Any kind but REGCLS_MULTIPLEUSE, or a null object: E_INVALIDARG. Served by another
    // process of the user already: CO_E_OBJISREG; a socket folder not the user's alone and
    // not made so: E_ACCESSDENIED. The cookie is 0 after a failure.
    static HRESULT publish(REFCLSID clsid, IUnknown* classObject, DWORD kind, DWORD& cookie);
    // Ends a publication and releases its class object. An unknown cookie: CO_E_OBJNOTREG,
    // nothing changed.
    static HRESULT revoke(DWORD cookie);
    // The published class object's interface; REGDB_E_CLASSNOTREG when the class is not
    // published.
    static HRESULT class_object(REFCLSID clsid, REFIID iid, void** out);
    // Ends every publication of this class object (its module is going).
    static void revoke_object(IUnknown* classObject);
    static bool is_published(REFCLSID clsid);
};

// The same under the names the components call. The context must include
// CLSCTX_LOCAL_SERVER (else E_INVALIDARG); a null cookie pointer is E_INVALIDARG.
PLATFORM_COM_RUNTIME_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, CLSCTX context,
                                                       DWORD kind, DWORD* cookie);
PLATFORM_COM_RUNTIME_API HRESULT CoRevokeClassObject(DWORD cookie);

}  // namespace platform::com

using platform::com::CO_E_OBJISREG;
using platform::com::CO_E_OBJNOTREG;
using platform::com::CoRegisterClassObject;
using platform::com::CoRevokeClassObject;
using platform::com::REGCLS_MULTIPLEUSE;
using platform::com::REGCLS_MULTI_SEPARATE;
using platform::com::REGCLS_SINGLEUSE;
