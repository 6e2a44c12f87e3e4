// The test components of userobject_component.h. Each aggregates MapUserObject, created by
// its program name, and becomes its outer object, as a host's component does.
#include <array>
#include <cstring>
#include <string>

#include "core/automation/OABAG.h"
#include "core/automation/tests/userobject_component.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"

namespace com = platform::com;
using com::BStr;
using com::Ptr;
using com::Variant;

namespace {

constexpr IID kIMapUserObject{0x954F6212, 0x9C85, 0x9463, {0xDB, 0x11, 0x9B, 0xA7, 0x5E, 0xD9, 0x80, 0xEF}};

// One class serves both programs: bag_ is fixed at construction and decides which persistence face
// QueryInterface admits to. Save and Load exist twice, told apart by their parameter. Requests the
// class does not answer itself go to inner_.
class Component final : public IMapObjectExtension,
                        public IMapPersistPropertyBag,
                        public IMapPersistStream,
                        public IMapSelfRender2,
                        public bagtest::IBagTestControl {
public:
    Component(com::ModuleState& module, bool bag) : lock_(module), bag_(bag) {}
    ~Component() {
        if (inner_) inner_->Release();
    }

    // Once the component holds its first reference.
    HRESULT Aggregate() {
        // A reference must already be held because an aggregated object's faces count on their
        // outer object: from a count of 0, taking and dropping face would go 0, 1, 0 and delete
        // the component in mid-call.
        CLSID clsid{};
        HRESULT hr = com::CLSIDFromProgID(u"MapUserObject.MapUserObject", &clsid);
        if (FAILED(hr)) return hr;
        IUnknown* self = static_cast<IMapObjectExtension*>(this);
        // COM allows only IID_IUnknown to be asked for when an outer object is passed. What comes
        // back is the inner object's one pointer that does not delegate here, so the destructor
        // can release it directly.
        hr = com::CoCreateInstance(clsid, self, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&inner_));
        if (FAILED(hr)) return hr;
        auto face = Ptr<com::IDispatch>::query(inner_, kIMapUserObject);
        if (!face) return com::E_NOINTERFACE;
        Variant outer;
        outer.vt = com::VT_UNKNOWN;
        outer.punkVal = self;
        self->AddRef();
        return com::failure_of([&] { com::Late(face).put("Outer", outer); });
    }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return com::E_POINTER;
        *out = nullptr;
        // Several bases carry their own IUnknown, and COM wants one identity pointer per object,
        // so IUnknown goes through IMapObjectExtension here, in Aggregate and in make.
        if (iid == IID_IUnknown || iid == IID_IMapObjectExtension)
            *out = static_cast<IMapObjectExtension*>(this);
        else if (iid == bagtest::IID_IBagTestControl)
            *out = static_cast<bagtest::IBagTestControl*>(this);
        else if (iid == IID_IMapPersistPropertyBag && bag_)
            *out = static_cast<IMapPersistPropertyBag*>(this);
        else if (iid == IID_IMapPersistStream && !bag_)
            *out = static_cast<IMapPersistStream*>(this);
        else if (iid == IID_IMapSelfRender2)
            *out = static_cast<IMapSelfRender2*>(this);
        else
            return inner_ ? inner_->QueryInterface(iid, out) : com::E_NOINTERFACE;
        // Counts only the component's own faces; the inner object has already counted whatever it
        // returned above.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        // Kept in a local because count_ is gone once the object deletes itself.
        const ULONG c = --count_;
        if (c == 0) delete this;
        return c;
    }

    HRESULT get_TypeName(BSTR* name) override {
        *name = com::bstr_from_utf8(bag_ ? bagtest::kBagProgID : bagtest::kStreamProgID);
        return S_OK;
    }
    HRESULT get_Inner(IUnknown** inner) override {
        *inner = inner_;
        if (!inner_) return E_FAIL;
        inner_->AddRef();
        return S_OK;
    }

    HRESULT Save(IMapPropertyBag* bag) override {
        ++state_.saves;
        const Variant name = Variant::from_utf8(state_.name);
        const Variant lower = Variant::from_utf8(state_.lowerName);
        const Variant count(state_.count);
        HRESULT hr = bag->Write(BStr(u"Name").get(), &name);
        if (SUCCEEDED(hr)) hr = bag->Write(BStr(u"name").get(), &lower);
        if (SUCCEEDED(hr)) hr = bag->Write(BStr(u"Count").get(), &count);
        return hr;
    }
    HRESULT Load(IMapPropertyBag* bag) override {
        ++state_.loads;
        Variant name, lower, count, other;
        HRESULT hr = bag->Read(BStr(u"Name").get(), &name);
        if (SUCCEEDED(hr)) hr = bag->Read(BStr(u"name").get(), &lower);
        if (SUCCEEDED(hr)) hr = bag->Read(BStr(u"Count").get(), &count);
        // Nothing is stored until all three entries have been read with exactly these types: a
        // count that comes back as VT_I2 fails the load and leaves the earlier values in place.
        if (FAILED(hr) || name.vt != com::VT_BSTR || lower.vt != com::VT_BSTR || count.vt != com::VT_I4) return E_FAIL;
        state_.name = com::bstr_to_utf8(name.bstrVal);
        state_.lowerName = com::bstr_to_utf8(lower.bstrVal);
        state_.count = count.lVal;
        state_.otherCase = bag->Read(BStr(u"NAME").get(), &other);
        return S_OK;
    }

    // The stream: a 4-byte length, then the bytes.
    HRESULT Save(IMapStream* stream) override {
        ++state_.saves;
        const auto length = static_cast<std::uint32_t>(state_.bytes.size());
        // For the bytes "abc" the stream gets the value 3 in four bytes and then three more, seven
        // in all.
        HRESULT hr = stream->Write(&length, 4);
        if (SUCCEEDED(hr)) hr = stream->Write(state_.bytes.data(), length);
        state_.emptyWrite = stream->Write(nullptr, 0);
        return hr;
    }
    HRESULT Load(IMapStream* stream) override {
        ++state_.loads;
        std::uint32_t length = 0;
        // The length is checked before it sizes the buffer: 1048576 passes, 1048577 fails.
        if (FAILED(stream->Read(&length, 4)) || length > 1u << 20) return E_FAIL;
        std::string bytes(length, '\0');
        if (FAILED(stream->Read(bytes.data(), length))) return E_FAIL;
        state_.bytes = std::move(bytes);
        char none = 0;
        state_.emptyRead = stream->Read(&none, 0);
        return S_OK;
    }

    // Keeps the transform, as a careless component would.
    HRESULT Draw(std::intptr_t, IMapTransform* transform, IMapView*, IMapProperty*) override {
        ++state_.draws;
        if (!transform) return E_FAIL;
        // Transform works in place, so the inputs are set afresh for each draw; otherwise a second
        // draw would transform the results of the first.
        state_.originX = state_.originY = 0;
        state_.x = 10.25;
        state_.y = 20.5;
        transform->Transform(&state_.originX, &state_.originY);
        transform->Transform(&state_.x, &state_.y);
        transform->get_Scale(&state_.scale);
        state_.kept = Ptr<IMapTransform>::retain_raw(transform);
        return S_OK;
    }

    // Points into the component and adds no reference, so it is good only while the caller holds
    // the component.
    bagtest::State* GetState() override { return &state_; }

private:
    // Declared first and so destroyed last: the transform kept in state_ is released before the
    // lock goes.
    com::ModuleLock lock_;
    bool bag_;
    bagtest::State state_;
    IUnknown* inner_ = nullptr;  // the MapUserObject's own IUnknown
    ULONG count_ = 0;
};

template <bool Bag>
HRESULT make(com::ModuleState& module, IUnknown*, IUnknown** object) {
    auto* component = new Component(module, Bag);
    *object = static_cast<IMapObjectExtension*>(component);
    (*object)->AddRef();
    // The reference taken above keeps the component alive through Aggregate. On failure the
    // Release below drops it and the component deletes itself; on success it passes to the caller.
    const HRESULT hr = component->Aggregate();
    if (FAILED(hr)) {
        (*object)->Release();
        *object = nullptr;
    }
    return hr;
}

const std::array<com::ModuleClass, 2> classes{com::ModuleClass{bagtest::kBagClass, &make<true>, false, nullptr},
                                              com::ModuleClass{bagtest::kStreamClass, &make<false>, false, nullptr}};

}  // namespace

ORB_COM_MODULE(classes)
