/*
 * Serves a component module's classes: it finds the class object for a CLSID, creates instances
 * through it, counts what keeps the module loaded, and writes or removes the registry scripts.
 * ModuleState builds one ClassFactory per entry of the class table, and each factory refers back
 * to its entry and to the state, so the table must outlive the state. Objects and server locks are
 * counted apart, and can_unload_now needs both at zero. Factory references don't enter into that
 * answer.
 */
#include "platform/com/factory.h"

#include "platform/com/classreg.h"

#include <new>

#include "platform/com/loader.h"
#include "platform/com/regscript.h"
#include "platform/com/typelibreg.h"
#include "platform/sys/sys.h"

namespace platform::com {

// ---- ClassFactory ----

ClassFactory::ClassFactory(const ModuleClass& moduleClass, ModuleState& module) noexcept
    : class_(moduleClass), module_(module) {}

ClassFactory::~ClassFactory() = default;

HRESULT ClassFactory::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ClassFactory::AddRef() { return ++references_; }

ULONG ClassFactory::Release() {
    // The module owns the factory; an unbalanced Release must not wrap the count.
    ULONG count = references_.load();
    // A failed exchange reloads count, so the test for zero is made afresh against the current
    // value before each try.
    while (count > 0 && !references_.compare_exchange_weak(count, count - 1)) {
    }
    // count still holds the value before the decrement: from 2 the answer is 1, and from 0 it
    // stays 0.
    return count > 0 ? count - 1 : 0;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer && !class_.aggregatable) return CLASS_E_NOAGGREGATION;
    // While aggregating, the outer object needs the inner object's own IUnknown; any other
    // interface would already delegate to the outer one.
    if (outer && iid != IID_IUnknown) return E_INVALIDARG;
    if (!class_.create) return E_UNEXPECTED;
    IUnknown* object = nullptr;
    HRESULT result;
    // Exceptions from the creator stop here, since callers of a COM method expect an HRESULT and
    // may not be able to unwind.
    try {
        result = class_.create(module_, outer, &object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
    if (FAILED(result)) {
        // Covers a creator that reports failure yet has handed out an object, whose reference
        // would otherwise leak.
        if (object) object->Release();
        return result;
    }
    // Success without an object is turned into a failure, as the query below would go through a
    // null pointer.
    if (!object) return E_UNEXPECTED;
    // The creator's reference goes: when the interface was refused, so does the object.
    result = object->QueryInterface(iid, out);
    // After a successful query the caller's reference keeps the object alive, so this leaves
    // exactly one.
    object->Release();
    if (FAILED(result)) *out = nullptr;
    return result;
}

HRESULT ClassFactory::LockServer(BOOL lock) {
    if (lock) {
        module_.lock_server();
        return S_OK;
    }
    return module_.unlock_server() ? S_OK : E_UNEXPECTED;
}

// ---- ModuleState ----

ModuleState::ModuleState(std::span<const ModuleClass> classes, const TypeLibDesc* typelib)
    : classes_(classes), typelib_(typelib) {
    factories_.reserve(classes_.size());
    // Factories are made in table order, so factories_[i] belongs to classes_[i]; get_class_object
    // relies on that pairing.
    for (const auto& moduleClass : classes_) factories_.push_back(std::make_unique<ClassFactory>(moduleClass, *this));
}

ModuleState::~ModuleState() {
    // Publications of the module's class objects end with the module.
    for (auto& factory : factories_) LocalClassRegistry::revoke_object(factory.get());
}

void ModuleState::add_object() noexcept { ++objects_; }

void ModuleState::remove_object() noexcept { --objects_; }

void ModuleState::lock_server() noexcept { ++locks_; }

bool ModuleState::unlock_server() noexcept {
    long count = locks_.load();
    // Same loop as in ClassFactory::Release: the count is lowered only from a positive value, so
    // an unlock too many answers false and can't push it below zero.
    while (count > 0 && !locks_.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0;
}

HRESULT ModuleState::can_unload_now() const noexcept {
    return objects_.load() == 0 && locks_.load() == 0 ? S_OK : S_FALSE;
}

HRESULT ModuleState::get_class_object(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The first entry with the CLSID wins; a later duplicate is never reached. The factory itself
    // decides whether it has the interface asked for.
    for (std::size_t i = 0; i < classes_.size(); ++i)
        if (classes_[i].clsid == clsid) return factories_[i]->QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

std::string ModuleState::path() const { return module_path_of(this); }

namespace {

// Every class's script with the module's path put in. Reasons go to the debugger output.
bool parseScripts(const ModuleState& module, std::vector<RegScript>& scripts) {
    std::string modulePath = module.path();
    // Scripts refer to the module's file as MODULE, so without a path none can be filled in and
    // the whole run is refused.
    if (modulePath.empty()) {
        sys::debugOutput("component registration: the module's own file is not known\n");
        return false;
    }
    for (const auto& moduleClass : module.classes()) {
        // A class without a script is left out of registration but can still be created through
        // its factory.
        if (!moduleClass.script) continue;
        std::string error;
        auto script = RegScript::parse(moduleClass.script, {{"MODULE", modulePath}}, &error);
        if (!script) {
            sys::debugOutput("component registration: the script of " + moduleClass.clsid.to_string() + " in " +
                             modulePath + ": " + error + "\n");
            return false;
        }
        scripts.push_back(std::move(*script));
    }
    return true;
}

// Every script is parsed before any is written or removed, so a broken one changes nothing.
HRESULT runScripts(const ModuleState& module, bool remove) {
    try {
        std::vector<RegScript> scripts;
        if (!parseScripts(module, scripts)) return SELFREG_E_CLASS;
        for (const auto& script : scripts) {
            std::string error;
            // The first script that fails ends the run; those before it keep their effect, and the
            // reason goes only to the debugger output.
            if (FAILED(remove ? script.remove(&error) : script.apply(&error))) {
                sys::debugOutput(std::string(remove ? "component unregistration: " : "component registration: ") +
                                 error + "\n");
                return SELFREG_E_CLASS;
            }
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

HRESULT ModuleState::register_server() {
    HRESULT hr = runScripts(*this, false);
    // The type library comes last, and only when the scripts succeeded; its own result then
    // becomes the answer.
    if (SUCCEEDED(hr) && typelib_) hr = register_type_library(*typelib_, path());
    return hr;
}

HRESULT ModuleState::unregister_server() { return runScripts(*this, true); }

}  // namespace platform::com
