// Components created by class or program name. Only classes registered in the store
// (HKEY_CLASSES_ROOT) can be created: a class's key names its module through
// InprocServer32, the module is loaded (ModuleLoader) and asked for its class object.
//
// Errors are COM's: CO_E_CLASSSTRING for a program name the store does not know,
// REGDB_E_CLASSNOTREG for a class it does not know (or knows with no in-process server),
// CO_E_DLLNOTFOUND when the class's module file is missing, CO_E_ERRORINDLL when that file is
// no loadable component module, and whatever the module answers (CLASS_E_CLASSNOTAVAILABLE
// for a class it does not serve, CLASS_E_NOAGGREGATION, E_INVALIDARG...). The out pointer is
// null after every failure.
//
// A version-independent program name is followed through its CLSID value, else through
// its CurVer key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/com.h"
#include "platform/com/runtime_export.h"

namespace platform::com {

// Where a class may run: in-process servers, and local servers published in this process.
using CLSCTX = std::uint32_t;
inline constexpr CLSCTX CLSCTX_INPROC_SERVER = 0x1;
inline constexpr CLSCTX CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr CLSCTX CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr CLSCTX CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr CLSCTX CLSCTX_SERVER = 0x15;
inline constexpr CLSCTX CLSCTX_ALL = 0x17;

class PLATFORM_COM_RUNTIME_API Runtime {
public:
    // Counted per thread: S_OK the first time, S_FALSE when already done; each init wants an
    // uninit. Creation does not depend on it.
    static HRESULT init();
    static void uninit();

    static HRESULT clsid_from_progid(std::string_view progid, CLSID& out);
    static HRESULT progid_from_clsid(REFCLSID clsid, std::string& out);
    static HRESULT class_object(REFCLSID clsid, REFIID iid, void** out);
    static HRESULT create(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out);
    static HRESULT create_by_progid(std::string_view progid, IUnknown* outer, REFIID iid, void** out);

    // ---- by context ----
    // CLSCTX_LOCAL_SERVER finds a class this process publishes (LocalClassRegistry), before
    // the store's in-process server when both are asked; other processes come with the
    // local-server link. A local class takes no outer object (CLASS_E_NOAGGREGATION).
    static HRESULT class_object(REFCLSID clsid, CLSCTX context, REFIID iid, void** out);
    static HRESULT create(REFCLSID clsid, CLSCTX context, IUnknown* outer, REFIID iid, void** out);

    // ---- initialisation counts ----
    // This thread's count of init (and of ole_init, which also counts an init).
    static long init_count();
    static HRESULT ole_init();
    static void ole_uninit();
    static long ole_init_count();
};

// The same under the names the components call.
PLATFORM_COM_RUNTIME_API HRESULT CoInitialize(void* reserved);
PLATFORM_COM_RUNTIME_API void CoUninitialize();
// Counted per thread like CoInitialize, which each also does (and undoes).
PLATFORM_COM_RUNTIME_API HRESULT OleInitialize(void* reserved);
PLATFORM_COM_RUNTIME_API void OleUninitialize();
PLATFORM_COM_RUNTIME_API HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out);
// *out is allocated with CoTaskMemAlloc; the caller frees it with CoTaskMemFree.
PLATFORM_COM_RUNTIME_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out);
// A context without CLSCTX_INPROC_SERVER or CLSCTX_LOCAL_SERVER finds no class
// (REGDB_E_CLASSNOTREG); the server information must be null.
PLATFORM_COM_RUNTIME_API HRESULT CoGetClassObject(REFCLSID clsid, CLSCTX context, void* serverInfo, REFIID iid,
                                                  void** out);
PLATFORM_COM_RUNTIME_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, CLSCTX context, REFIID iid,
                                                  void** out);

}  // namespace platform::com

using platform::com::CLSCTX;
using platform::com::CLSCTX_ALL;
using platform::com::CLSCTX_INPROC_HANDLER;
using platform::com::CLSCTX_INPROC_SERVER;
using platform::com::CLSCTX_LOCAL_SERVER;
using platform::com::CLSCTX_REMOTE_SERVER;
using platform::com::CLSCTX_SERVER;
using platform::com::CLSIDFromProgID;
using platform::com::CoCreateInstance;
using platform::com::CoGetClassObject;
using platform::com::CoInitialize;
using platform::com::CoUninitialize;
using platform::com::OleInitialize;
using platform::com::OleUninitialize;
using platform::com::ProgIDFromCLSID;
