// A client module for the user-object tests: a component as a host writes one. It knows the
// engine only by the registry and the published identifiers, creates MapUserObject by program
// name or class identifier, alone or aggregated in a component of its own, and drives it
// late-bound.
#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/sys/library.h"

namespace com = platform::com;

namespace {

// The published face of MapUserObject (dual); its IDispatch is the feature face.
constexpr IID kIMapUserObject{0x954F6212, 0x9C85, 0x9463, {0xDB, 0x11, 0x9B, 0xA7, 0x5E, 0xD9, 0x80, 0xEF}};
constexpr std::int32_t kUserObjectClass = 0x910000;

int g_LiveComponents = 0;

// A name in braces is a class identifier, anything else a program name.
HRESULT ClassOf(const char* name, CLSID* clsid) {
    const std::string text(name ? name : "");
    if (!text.empty() && text.front() == '{') {
        const auto parsed = CLSID::parse(text);
        if (!parsed) return com::E_INVALIDARG;
        *clsid = *parsed;
        return S_OK;
    }
    const std::u16string wide(text.begin(), text.end());
    return com::CLSIDFromProgID(wide.c_str(), clsid);
}

// Late-bound through IDispatch: the feature face answers for the object's own core object.
HRESULT CheckFeatureFace(IUnknown* object) {
    auto dispatch = com::Ptr<com::IDispatch>::query(object, com::IID_IDispatch);
    if (!dispatch) return com::E_NOINTERFACE;
    std::int32_t classID = 0;
    const HRESULT hr = com::failure_of([&] { classID = com::Late(dispatch).get("ClassID").lVal; });
    if (FAILED(hr)) return hr;
    return classID == kUserObjectClass ? S_OK : E_FAIL;
}

// The component: its identity is the one the engine hands out for its user object, and it
// passes every face it does not know to the MapUserObject it aggregates.
class Component final : public IUnknown {
public:
    Component() { ++g_LiveComponents; }
    ~Component() {
        --g_LiveComponents;
        if (inner_) inner_->Release();
    }

    HRESULT Aggregate(REFCLSID clsid) {
        return com::CoCreateInstance(clsid, this, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                     reinterpret_cast<void**>(&inner_));
    }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return com::E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return inner_ ? inner_->QueryInterface(iid, out) : com::E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        const ULONG count = --count_;
        if (count == 0) delete this;
        return count;
    }

private:
    IUnknown* inner_ = nullptr;
    ULONG count_ = 1;
};

}  // namespace

// Creates MapUserObject alone by `name` and hands out its IUnknown (one reference) in *out.
// 0 when every step succeeded, else the failing HRESULT.
PLATFORM_MODULE_ENTRY int module_create_userobject(const char* name, IUnknown** out) {
    *out = nullptr;
    CLSID clsid{};
    HRESULT hr = ClassOf(name, &clsid);
    if (FAILED(hr)) return hr;
    com::Ptr<IUnknown> made;
    hr = com::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, made.put_void());
    if (FAILED(hr)) return hr;
    hr = CheckFeatureFace(made.get());
    if (FAILED(hr)) return hr;
    // The user-object face sees the new, empty object.
    auto face = com::Ptr<com::IDispatch>::query(made.get(), kIMapUserObject);
    if (!face) return com::E_NOINTERFACE;
    std::int32_t count = -1;
    hr = com::failure_of([&] { count = com::Late(face).get("PointCount").lVal; });
    if (FAILED(hr)) return hr;
    if (count != 0) return E_FAIL;
    *out = made.detach();
    return 0;
}

// Makes a component that aggregates MapUserObject (made by `name`) and becomes its user
// object's outer object; hands out the component's identity (one reference) in *out.
PLATFORM_MODULE_ENTRY int module_make_component(const char* name, IUnknown** out) {
    *out = nullptr;
    CLSID clsid{};
    HRESULT hr = ClassOf(name, &clsid);
    if (FAILED(hr)) return hr;
    auto* component = new Component;
    com::Ptr<IUnknown> held = com::Ptr<IUnknown>::adopt(component);
    hr = component->Aggregate(clsid);
    if (FAILED(hr)) return hr;
    hr = CheckFeatureFace(component);
    if (FAILED(hr)) return hr;
    auto face = com::Ptr<com::IDispatch>::query(component, kIMapUserObject);
    if (!face) return com::E_NOINTERFACE;
    com::Variant outer;
    outer.vt = com::VT_UNKNOWN;
    outer.punkVal = component;
    component->AddRef();
    hr = com::failure_of([&] {
        const com::Late late(face);
        late.put("Outer", outer);
        const com::Variant back = late.get("Outer");
        if (back.punkVal != static_cast<IUnknown*>(component)) throw com::ComError(E_FAIL, "", "");
    });
    if (FAILED(hr)) return hr;
    *out = held.detach();
    return 0;
}

PLATFORM_MODULE_ENTRY int module_live_components() { return g_LiveComponents; }
