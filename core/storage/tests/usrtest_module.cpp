// User-object test components (see usrtest_module.h). Each component is an outer object that
// aggregates the engine's MapUserObject and hands it itself as the user object's outer object,
// as a host's component does.
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "core/automation/OABAG.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPUSER.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/tests/usrtest_module.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/sys/library.h"

namespace {

using namespace platform::com;
using usrtest::Kind;

usrtest::Log g_log;

// Records the loading of the module, so that a test can show it never happened.
struct LoadMarker {
    LoadMarker() {
        if (const char* home = std::getenv("ORBEL_HOME")) std::ofstream(std::string(home) + "/" + usrtest::kLoadMarker) << "loaded\n";
    }
} g_marker;

class Component final : public IMapObjectExtension,
                        public IMapPersistPropertyBag,
                        public IMapPersistStream,
                        public usrtest::IUsrTestControl {
public:
    Component(ModuleState& module, int index) : lock_(module), index_(index) {
        state_.kind = usrtest::kClasses[index].kind;
    }
    ~Component() {
        if (inner_) inner_->Release();
    }

    // Once the component holds its first reference: the queries and the outer object's
    // reference below count on it.
    void Aggregate() {
        if (state_.kind == Kind::NoInner) return;
        Ptr<IClassFactory> factory;
        if (FAILED(GetCoreModuleState().get_class_object(CLSID_MapUserObject, IID_IClassFactory, factory.put_void())))
            return;
        IUnknown* self = static_cast<IMapObjectExtension*>(this);
        if (FAILED(factory->CreateInstance(self, IID_IUnknown, reinterpret_cast<void**>(&inner_)))) return;
        if (state_.kind == Kind::NoIdentity) {
            // An inner object that has lost its drawn object answers none.
            void* drawn = nullptr;
            inner_->QueryInterface(CLSID_MapUserObject, &drawn);
            delete static_cast<clsUserObject*>(drawn);
            return;
        }
        // The drawn object holds the component; the component holds the inner object.
        Ptr<IMapUserObject> user = Ptr<IMapUserObject>::query(inner_, IID_IMapUserObject);
        if (user) user->put_Outer(self);
    }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const Kind kind = state_.kind;
        if (iid == IID_IUnknown || iid == IID_IMapObjectExtension)
            *out = static_cast<IMapObjectExtension*>(this);
        else if (iid == usrtest::IID_IUsrTestControl)
            *out = static_cast<usrtest::IUsrTestControl*>(this);
        else if (iid == IID_IMapPersistPropertyBag && (kind == Kind::Bag || kind == Kind::Both))
            *out = static_cast<IMapPersistPropertyBag*>(this);
        else if (iid == IID_IMapPersistStream && (kind == Kind::Stream || kind == Kind::Both))
            *out = static_cast<IMapPersistStream*>(this);
        else if (inner_)
            return inner_->QueryInterface(iid, out);  // the engine's faces
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        const ULONG c = --count_;
        if (c == 0) delete this;
        return c;
    }

    HRESULT get_TypeName(BSTR* name) override {
        *name = bstr_from_utf8(usrtest::kClasses[index_].progid);
        return S_OK;
    }
    HRESULT get_Inner(IUnknown** inner) override {
        *inner = inner_;
        if (!inner_) return E_FAIL;
        inner_->AddRef();
        return S_OK;
    }

    // The bag.
    HRESULT Save(IMapPropertyBag* bag) override {
        ++state_.bagSaves;
        for (auto& [name, value] : state_.values) {
            BStr key(name);
            bag->Write(key.get(), &value);
        }
        return S_OK;
    }
    HRESULT Load(IMapPropertyBag* bag) override {
        ++state_.bagLoads;
        state_.values.clear();
        for (const char16_t* name : usrtest::kBagNames) {
            BStr key{std::u16string_view(name)};
            Variant value;
            if (SUCCEEDED(bag->Read(key.get(), &value))) state_.values.emplace_back(name, std::move(value));
        }
        return S_OK;
    }
    // The stream: an i32 length, then the bytes.
    HRESULT Save(IMapStream* stream) override {
        ++state_.streamSaves;
        const auto length = static_cast<std::int32_t>(state_.bytes.size());
        stream->Write(&length, 4);
        return stream->Write(state_.bytes.data(), length);
    }
    HRESULT Load(IMapStream* stream) override {
        ++state_.streamLoads;
        std::int32_t length = 0;
        if (FAILED(stream->Read(&length, 4)) || length < 0 || length > 1 << 20) return E_FAIL;
        std::string bytes(static_cast<std::size_t>(length), '\0');
        if (FAILED(stream->Read(bytes.data(), length))) return E_FAIL;
        state_.bytes = std::move(bytes);
        return S_OK;
    }

    usrtest::State* GetState() override { return &state_; }

private:
    ModuleLock lock_;
    int index_;
    usrtest::State state_;
    IUnknown* inner_ = nullptr;  // the MapUserObject's own IUnknown
    ULONG count_ = 0;
};

template <int Index>
HRESULT make(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = nullptr;
    if (usrtest::kClasses[Index].kind == Kind::NoCreate) return E_OUTOFMEMORY;
    auto* component = new Component(module, Index);
    *object = static_cast<IMapObjectExtension*>(component);
    (*object)->AddRef();
    component->Aggregate();
    return S_OK;
}

template <int... I>
constexpr auto MakeTable(std::integer_sequence<int, I...>) {
    return std::array<ModuleClass, sizeof...(I)>{ModuleClass{usrtest::ClassID(I), &make<I>, false, nullptr}...};
}

const auto classes = MakeTable(std::make_integer_sequence<int, usrtest::kClassCount>{});

ModuleState state{classes};

}  // namespace

PLATFORM_MODULE_ENTRY HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    for (int i = 0; i <= usrtest::kClassCount; ++i)
        if (clsid == usrtest::ClassID(i)) ++g_log.classObjectRequests[i];
    return state.get_class_object(clsid, iid, out);
}
PLATFORM_MODULE_ENTRY HRESULT DllCanUnloadNow() { return state.can_unload_now(); }
PLATFORM_MODULE_ENTRY usrtest::Log* usrtest_log() { return &g_log; }
