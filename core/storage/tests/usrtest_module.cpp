// User-object test components (see usrtest_module.h). Each component is an outer object whose
// inner object stands in for the engine's MapUserObject: asked for that class's identifier it
// answers a drawn user object, which holds the component as its outer object.
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "core/automation/OABAG.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/tests/usrtest_module.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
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

// Answers the user object's class identifier with the drawn object, uncounted.
class Inner final : public IUnknown {
public:
    explicit Inner(clsUserObject* user) : user_(user) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == CLSID_MapUserObject && user_) {
            *out = user_;
            return S_OK;
        }
        if (iid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        const ULONG c = --count_;
        if (c == 0) delete this;
        return c;
    }

private:
    clsUserObject* user_;  // owned by whoever holds the drawn object
    ULONG count_ = 0;
};

class Component final : public IMapObjectExtension,
                        public IMapPersistPropertyBag,
                        public IMapPersistStream,
                        public usrtest::IUsrTestControl {
public:
    Component(ModuleState& module, int index) : lock_(module), index_(index) {
        state_.kind = usrtest::kClasses[index].kind;
        if (state_.kind == Kind::NoInner) return;
        clsUserObject* user = nullptr;
        if (state_.kind != Kind::NoIdentity) user = clsUserObject::Create();
        inner_ = new Inner(user);
        inner_->AddRef();
        // The drawn object holds the component; the component only points at it.
        if (user) user->SetOuter(static_cast<IMapObjectExtension*>(this));
    }
    ~Component() {
        if (inner_) inner_->Release();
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
    Inner* inner_ = nullptr;
    ULONG count_ = 0;
};

template <int Index>
HRESULT make(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = nullptr;
    if (usrtest::kClasses[Index].kind == Kind::NoCreate) return E_OUTOFMEMORY;
    auto* component = new Component(module, Index);
    *object = static_cast<IMapObjectExtension*>(component);
    (*object)->AddRef();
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
