// Class factories and the state of a component module: the table of classes it serves, the
// count of its live objects and server locks, and the macro that gives a module its four
// standard entry points.
//
// A module defines its table and states it once:
//
//     const platform::com::ModuleClass classes[] = {{CLSID_Thing, &makeThing, false, script}};
//     ORB_COM_MODULE(classes)
//
// or, with a type library (typelib.h), ORB_COM_MODULE(classes, &library).
//
// The state lives in the module (each module counts its own objects and locks); the code
// behind it is platform_com_runtime's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/runtime_export.h"
#include "platform/sys/library.h"

namespace platform::com {

using BOOL = std::int32_t;

inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class PLATFORM_COM_RUNTIME_API IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

class ModuleState;
struct TypeLibDesc;

// One class a module serves.
struct ModuleClass {
    CLSID clsid;
    // Makes a new object that holds one reference for the caller; given an outer object,
    // the new object's inner (non-delegating) IUnknown. On failure, null and the reason.
    HRESULT (*create)(ModuleState& module, IUnknown* outer, IUnknown** object) = nullptr;
    // Whether an outer object may aggregate the class.
    bool aggregatable = false;
    // The registry script (RegScript) written on registration; null when there is none.
    const char* script = nullptr;
};

// The class object of one class. Owned by its module's state and kept for the module's
// life: its references are counted for the callers' sake but never destroy it, and they do
// not keep the module (a caller that keeps a class object locks the server).
class PLATFORM_COM_RUNTIME_API ClassFactory final : public IClassFactory {
public:
    ClassFactory(const ModuleClass& moduleClass, ModuleState& module) noexcept;
    ~ClassFactory();
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // An outer object is accepted only by an aggregatable class (else
    // CLASS_E_NOAGGREGATION) and only asking for IID_IUnknown (else E_INVALIDARG). The new
    // object goes when it does not give the interface asked for.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    // Unlocking a server that holds no lock is refused (E_UNEXPECTED): counts stay true.
    HRESULT LockServer(BOOL lock) override;

    HRESULT create(IUnknown* outer, REFIID iid, void** out) { return CreateInstance(outer, iid, out); }
    HRESULT lock(bool on) { return LockServer(on ? 1 : 0); }

private:
    const ModuleClass& class_;
    ModuleState& module_;
    std::atomic<ULONG> references_{0};
};

// What a component module knows of itself.
class PLATFORM_COM_RUNTIME_API ModuleState {
public:
    // A module with a type library registers it with its classes (and leaves it registered).
    explicit ModuleState(std::span<const ModuleClass> classes, const TypeLibDesc* typelib = nullptr);
    ~ModuleState();
    ModuleState(const ModuleState&) = delete;
    ModuleState& operator=(const ModuleState&) = delete;

    // Every live object of the module (see ModuleLock) and every server lock counts.
    void add_object() noexcept;
    void remove_object() noexcept;
    void lock_server() noexcept;
    bool unlock_server() noexcept;  // false, changing nothing, when no lock is held
    long objects() const noexcept { return objects_.load(); }
    long locks() const noexcept { return locks_.load(); }

    // The entry points.
    HRESULT get_class_object(REFCLSID clsid, REFIID iid, void** out);
    HRESULT can_unload_now() const noexcept;  // S_OK once no object and no lock is left
    HRESULT register_server();                // SELFREG_E_CLASS when a script fails
    HRESULT unregister_server();

    std::span<const ModuleClass> classes() const noexcept { return classes_; }
    // The module's type library; null when it has none.
    const TypeLibDesc* typelib() const noexcept { return typelib_; }
    // The module's file, found from this state's own address; empty when unknown.
    std::string path() const;

private:
    std::span<const ModuleClass> classes_;
    const TypeLibDesc* typelib_;
    std::vector<std::unique_ptr<ClassFactory>> factories_;
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};
};

// Held by each object of a module for as long as it lives.
class ModuleLock {
public:
    explicit ModuleLock(ModuleState& module) noexcept : module_(module) { module_.add_object(); }
    ~ModuleLock() { module_.remove_object(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;

private:
    ModuleState& module_;
};

// The entry points as a loader finds them.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
// The module's type-library table (typelibload.h finds it by this name), null for none.
using TypeLibraryFunction = const TypeLibDesc* (*)();
inline constexpr const char* kTypeLibraryEntry = "orb_type_library";

}  // namespace platform::com

using platform::com::BOOL;
using platform::com::IClassFactory;
using platform::com::IID_IClassFactory;

// The module's state over its class table, its four standard entry points and the entry
// that hands out its type-library table. Use once per module, at namespace scope, after the
// table.
#define ORB_COM_MODULE(classTable, ...)                                                      \
    namespace {                                                                              \
    ::platform::com::ModuleState orb_com_module_state{classTable __VA_OPT__(, __VA_ARGS__)};  \
    }                                                                                        \
    PLATFORM_MODULE_ENTRY ::platform::com::HRESULT DllGetClassObject(                        \
        ::platform::com::REFCLSID clsid, ::platform::com::REFIID iid, void** out) {          \
        return orb_com_module_state.get_class_object(clsid, iid, out);                       \
    }                                                                                        \
    PLATFORM_MODULE_ENTRY ::platform::com::HRESULT DllCanUnloadNow() {                       \
        return orb_com_module_state.can_unload_now();                                        \
    }                                                                                        \
    PLATFORM_MODULE_ENTRY ::platform::com::HRESULT DllRegisterServer() {                     \
        return orb_com_module_state.register_server();                                       \
    }                                                                                        \
    PLATFORM_MODULE_ENTRY ::platform::com::HRESULT DllUnregisterServer() {                   \
        return orb_com_module_state.unregister_server();                                     \
    }                                                                                        \
    PLATFORM_MODULE_ENTRY const ::platform::com::TypeLibDesc* orb_type_library() {            \
        return orb_com_module_state.typelib();                                               \
    }
