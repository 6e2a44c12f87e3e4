#include "platform/com/runtime.h"

#include <cstring>
#include <new>
#include <optional>

#include "platform/com/classreg.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/remote.h"
#include "platform/registry/registry.h"
#include "platform/sys/sys.h"

namespace platform::com {

namespace {

thread_local long initCount = 0;
thread_local long oleInitCount = 0;

// Version-independent names rarely lead to more than one other; a loop of CurVer keys
// must not run away.
constexpr int kMaxCurVerSteps = 8;

using registry::HKEY_CLASSES_ROOT;
using registry::Key;

std::optional<Key> classKey(REFCLSID clsid) { return Key::open(HKEY_CLASSES_ROOT, "CLSID\\" + clsid.to_string()); }

std::optional<std::string> defaultOfSub(const Key& key, std::string_view subkey) {
    auto sub = key.openSub(subkey);
    if (!sub) return std::nullopt;
    return sub->getString();
}

HRESULT clsidOf(std::string_view progid, CLSID& out, int steps) {
    // A separator would walk into other keys of the store.
    if (progid.empty() || progid.find_first_of("\\/") != std::string_view::npos) return CO_E_CLASSSTRING;
    auto key = Key::open(HKEY_CLASSES_ROOT, progid);
    if (!key) return CO_E_CLASSSTRING;
    if (auto text = defaultOfSub(*key, "CLSID"))
        if (auto clsid = GUID::parse(*text)) {
            out = *clsid;
            return S_OK;
        }
    if (steps < kMaxCurVerSteps)
        if (auto current = defaultOfSub(*key, "CurVer")) return clsidOf(*current, out, steps + 1);
    return CO_E_CLASSSTRING;
}

}  // namespace

HRESULT Runtime::init() { return initCount++ == 0 ? S_OK : S_FALSE; }

void Runtime::uninit() {
    if (initCount > 0) --initCount;
}

HRESULT Runtime::clsid_from_progid(std::string_view progid, CLSID& out) {
    try {
        CLSID found;
        HRESULT result = clsidOf(progid, found, 0);
        out = SUCCEEDED(result) ? found : GUID_NULL;
        return result;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Runtime::progid_from_clsid(REFCLSID clsid, std::string& out) {
    out.clear();
    try {
        auto key = classKey(clsid);
        if (!key) return REGDB_E_CLASSNOTREG;
        auto progid = defaultOfSub(*key, "ProgID");
        if (!progid || progid->empty()) return REGDB_E_CLASSNOTREG;
        out = std::move(*progid);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Runtime::class_object(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        auto key = classKey(clsid);
        if (!key) return REGDB_E_CLASSNOTREG;
        auto server = key->openSub("InprocServer32");
        if (!server) return REGDB_E_CLASSNOTREG;
        auto name = server->getString();
        auto file = name ? ModuleLoader::resolve(*name) : std::nullopt;
        if (!file) return CO_E_DLLNOTFOUND;
        std::string error;
        sys::NativeLibrary* module = ModuleLoader::open(*file, &error);
        auto entry = module ? module->function<DllGetClassObjectFunction>("DllGetClassObject") : nullptr;
        if (!entry) {
            sys::debugOutput("component " + clsid.to_string() + ": " + file->string() + " is no component module: " +
                             (module ? module->error() : error) + "\n");
            return CO_E_ERRORINDLL;
        }
        HRESULT result = entry(clsid, iid, out);
        if (FAILED(result)) *out = nullptr;
        return result;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Runtime::create(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT result = class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(result)) return result;
    result = factory->CreateInstance(outer, iid, out);
    factory->Release();
    if (FAILED(result)) *out = nullptr;
    return result;
}

HRESULT Runtime::create_by_progid(std::string_view progid, IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CLSID clsid;
    HRESULT result = clsid_from_progid(progid, clsid);
    return FAILED(result) ? result : create(clsid, outer, iid, out);
}

// ---- the Windows names ----

HRESULT CoInitialize(void*) { return Runtime::init(); }

void CoUninitialize() { Runtime::uninit(); }

HRESULT CLSIDFromProgID(LPCOLESTR progid, CLSID* out) {
    if (!progid || !out) return E_INVALIDARG;
    try {
        return Runtime::clsid_from_progid(utf8_from_utf16(progid), *out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    try {
        std::string progid;
        HRESULT result = Runtime::progid_from_clsid(clsid, progid);
        if (FAILED(result)) return result;
        std::u16string wide = utf16_from_utf8(progid);
        auto* copy = static_cast<OLECHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
        *out = copy;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CoGetClassObject(REFCLSID clsid, CLSCTX context, void* serverInfo, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (serverInfo) return E_INVALIDARG;
    return Runtime::class_object(clsid, context, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, CLSCTX context, REFIID iid, void** out) {
    return Runtime::create(clsid, context, outer, iid, out);
}

// ---- by context ----

HRESULT Runtime::class_object(REFCLSID clsid, CLSCTX context, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if ((context & CLSCTX_LOCAL_SERVER) && LocalClassRegistry::is_published(clsid)) {
        HRESULT result = LocalClassRegistry::class_object(clsid, iid, out);
        // Revoked in between: the in-process server may still serve it.
        if (result != REGDB_E_CLASSNOTREG || !(context & CLSCTX_INPROC_SERVER)) return result;
    } else if (context & CLSCTX_LOCAL_SERVER) {
        // Published by another process of the user; else the in-process server, when asked.
        HRESULT result = remote::class_object(clsid, iid, out);
        if (result != CO_E_SERVER_EXEC_FAILURE || !(context & CLSCTX_INPROC_SERVER)) return result;
    }
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    return class_object(clsid, iid, out);
}

HRESULT Runtime::create(REFCLSID clsid, CLSCTX context, IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if ((context & CLSCTX_LOCAL_SERVER) && LocalClassRegistry::is_published(clsid)) {
        if (outer) return CLASS_E_NOAGGREGATION;
        IClassFactory* factory = nullptr;
        HRESULT result = LocalClassRegistry::class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(result)) {
            result = factory->CreateInstance(nullptr, iid, out);
            factory->Release();
            if (FAILED(result)) *out = nullptr;
            return result;
        }
        if (result != REGDB_E_CLASSNOTREG || !(context & CLSCTX_INPROC_SERVER)) return result;
    } else if (context & CLSCTX_LOCAL_SERVER) {
        if (outer) return CLASS_E_NOAGGREGATION;
        HRESULT result = remote::create(clsid, iid, out);
        if (result != CO_E_SERVER_EXEC_FAILURE || !(context & CLSCTX_INPROC_SERVER)) return result;
    }
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    return create(clsid, outer, iid, out);
}

// ---- initialisation counts ----

long Runtime::init_count() { return initCount; }

HRESULT Runtime::ole_init() {
    HRESULT result = init();
    if (FAILED(result)) return result;
    return oleInitCount++ == 0 ? S_OK : S_FALSE;
}

void Runtime::ole_uninit() {
    // An uninit without an init changes nothing, here as for the plain count.
    if (oleInitCount == 0) return;
    --oleInitCount;
    uninit();
}

long Runtime::ole_init_count() { return oleInitCount; }

HRESULT OleInitialize(void*) { return Runtime::ole_init(); }

void OleUninitialize() { Runtime::ole_uninit(); }

}  // namespace platform::com
