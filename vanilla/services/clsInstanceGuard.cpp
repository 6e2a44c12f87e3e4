#include "vanilla/services/clsInstanceGuard.h"

#include <cerrno>
#include <limits>

#include "platform/sys/instancelock.h"

using namespace platform::com;

namespace {

HRESULT makeInstanceGuard(ModuleState& module, IUnknown*, IUnknown** object) {
    // A guard that cannot take the lock is no guard: refused here, so that the caller knows.
    const int rc = platform::sys::prepareInstanceLock(clsInstanceGuard::kLockName);
    if (rc != 0) return rc == EACCES || rc == EPERM ? E_ACCESSDENIED : E_FAIL;
    *object = (new clsInstanceGuard(module))->identity();
    (*object)->AddRef();
    return S_OK;
}

const ModuleClass guardClasses[] = {{CLSID_InstanceGuard, &makeInstanceGuard, false, nullptr}};

ModuleState& guardModule() {
    static ModuleState module(guardClasses);
    return module;
}

}  // namespace

InterfaceMap clsInstanceGuard::interface_map() {
    static const InterfaceEntry map[] = {own<clsInstanceGuard, IInstanceGuard>(IID_IInstanceGuard)};
    return map;
}

HRESULT clsInstanceGuard::CheckInstance(std::int32_t* hWnd, std::int32_t* result) {
    if (!hWnd || !result) return E_POINTER;
    const platform::sys::InstanceLockAnswer answer = platform::sys::acquireInstanceLock(kLockName);
    // A lock that cannot be read says nothing of another copy: this one goes on.
    if (answer.error != 0 || answer.otherHolder == 0) {
        *result = 0;
        return S_OK;
    }
    const std::int64_t holder = answer.otherHolder;
    *result = holder > 0 && holder <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(holder) : -1;
    return S_OK;
}

HRESULT clsInstanceGuard::ReleaseInstance(std::int32_t* value) {
    // The refused copy holds nothing, and the running copy's lock is its own.
    return value ? S_OK : E_POINTER;
}

HRESULT CreateProgramClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != CLSID_InstanceGuard) return REGDB_E_CLASSNOTREG;
    Ptr<IClassFactory> factory;
    const HRESULT hr = guardModule().get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory.put()));
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(nullptr, iid, out);
}
