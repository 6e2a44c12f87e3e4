#include "platform/com/typelibload.h"

#include <string>

#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/sys/sys.h"

namespace platform::com {

namespace {

class TypeLibObject final : public ObjectBase<TypeLibObject, ITypeLib> {
public:
    TypeLibObject(const TypeLibDesc& lib, DllGetClassObjectFunction classObject)
        : lib_(lib), classObject_(classObject) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<TypeLibObject, ITypeLib>(IID_ITypeLib)};
        return map;
    }

    UINT GetTypeInfoCount() override {
        return static_cast<UINT>(lib_.coclasses.size() + lib_.interfaces.size());
    }
    HRESULT GetTypeInfo(UINT index, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index < lib_.coclasses.size()) return make_type_info(&lib_.coclasses[index], maker(), out);
        index -= static_cast<UINT>(lib_.coclasses.size());
        if (index < lib_.interfaces.size()) return make_type_info(lib_.interfaces[index], out);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* out) override {
        if (!out) return E_POINTER;
        if (index < lib_.coclasses.size()) {
            *out = TKIND_COCLASS;
            return S_OK;
        }
        index -= static_cast<UINT>(lib_.coclasses.size());
        if (index >= lib_.interfaces.size()) return TYPE_E_ELEMENTNOTFOUND;
        *out = lib_.interfaces[index]->kind == InterfaceKind::Custom ? TKIND_INTERFACE : TKIND_DISPATCH;
        return S_OK;
    }
    HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (const CoClassDesc* coclass = find_coclass(lib_, guid)) return make_type_info(coclass, maker(), out);
        for (const InterfaceDesc* itf : lib_.interfaces)
            if (itf->iid == guid) return make_type_info(itf, out);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const TypeLibDesc* library_desc() override { return &lib_; }

private:
    // The module's class object for the class, then its CreateInstance.
    InstanceMaker maker() const {
        return [get = classObject_](REFCLSID clsid, IUnknown* outer, REFIID iid, void** out) -> HRESULT {
            void* object = nullptr;
            HRESULT hr = get(clsid, IID_IClassFactory, &object);
            if (FAILED(hr)) return hr;
            if (!object) return E_UNEXPECTED;
            auto* factory = static_cast<IClassFactory*>(object);
            hr = factory->CreateInstance(outer, iid, out);
            factory->Release();
            return hr;
        };
    }

    const TypeLibDesc& lib_;
    DllGetClassObjectFunction classObject_;
};

}  // namespace

HRESULT LoadTypeLib(std::string_view modulePath, ITypeLib** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        std::string error;
        sys::NativeLibrary* module = ModuleLoader::load(modulePath, &error);
        if (!module) {
            sys::debugOutput("type library: " + std::string(modulePath) + ": " + error + "\n");
            return TYPE_E_CANTLOADLIBRARY;
        }
        auto table = module->function<TypeLibraryFunction>(kTypeLibraryEntry);
        auto classObject = module->function<DllGetClassObjectFunction>("DllGetClassObject");
        const TypeLibDesc* lib = table ? table() : nullptr;
        if (!lib || !classObject) return TYPE_E_CANTLOADLIBRARY;
        *out = make_object<TypeLibObject>(*lib, classObject).detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::com
