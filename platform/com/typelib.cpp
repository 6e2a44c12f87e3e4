/*
 * Answers lookups in constant type tables and wraps a table entry as a COM object. The
 * make_type_info overloads meet in hand_out, which builds a TypeInfoObject over either an
 * interface or a coclass entry, so exactly one of its two pointers is set and its methods branch
 * on coclass_. The object keeps plain pointers into the tables, which must outlive it.
 */
#include "platform/com/typelib.h"

namespace platform::com {

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds ASCII letters whatever the locale: 'Q' is 81, and 81 - 65 + 97 gives 113, 'q'.
        // Other bytes must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

const CoClassDesc* find_coclass(const TypeLibDesc& lib, REFCLSID clsid) {
    for (const CoClassDesc& c : lib.coclasses)
        if (c.clsid == clsid) return &c;
    return nullptr;
}

// The direction must match as well as the default flag, since a coclass can mark one default among
// its own interfaces and another among its sources. The first match in table order wins.
const InterfaceDesc* default_interface(const CoClassDesc& coclass, bool source) {
    for (const ImplDesc& impl : coclass.interfaces) {
        bool isSource = (impl.flags & IMPLTYPEFLAG_FSOURCE) != 0;
        if ((impl.flags & IMPLTYPEFLAG_FDEFAULT) && isSource == source) return impl.itf;
    }
    return nullptr;
}

namespace {

class TypeInfoObject final : public ObjectBase<TypeInfoObject, ITypeInfo> {
public:
    TypeInfoObject(const InterfaceDesc* itf, const CoClassDesc* coclass, InstanceMaker maker)
        : itf_(itf), coclass_(coclass), maker_(std::move(maker)) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<TypeInfoObject, ITypeInfo>(IID_ITypeInfo)};
        return map;
    }

    HRESULT GetTypeKind(TYPEKIND* out) override {
        if (!out) return E_POINTER;
        // Dual and DispatchOnly interfaces both report TKIND_DISPATCH.
        if (coclass_) *out = TKIND_COCLASS;
        else *out = itf_->kind == InterfaceKind::Custom ? TKIND_INTERFACE : TKIND_DISPATCH;
        return S_OK;
    }
    HRESULT GetGuid(GUID* out) override {
        if (!out) return E_POINTER;
        *out = coclass_ ? coclass_->clsid : itf_->iid;
        return S_OK;
    }
    HRESULT GetName(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = bstr_from_utf8(coclass_ ? coclass_->name : itf_->name);
        return S_OK;
    }
    const CoClassDesc* coclass_desc() override { return coclass_; }
    const InterfaceDesc* interface_desc() override { return itf_; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!coclass_) return TYPE_E_WRONGTYPEKIND;
        // Calling an empty std::function throws, so a coclass described without a maker is
        // answered here.
        if (!maker_) return E_NOTIMPL;
        return maker_(coclass_->clsid, outer, iid, out);
    }

private:
    const InterfaceDesc* itf_;
    const CoClassDesc* coclass_;
    InstanceMaker maker_;
};

HRESULT hand_out(const InterfaceDesc* itf, const CoClassDesc* coclass, InstanceMaker maker, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // With both null, the object's methods would dereference a null itf_.
    if (!itf && !coclass) return E_INVALIDARG;
    *out = make_object<TypeInfoObject>(itf, coclass, std::move(maker)).detach();
    return S_OK;
}

}  // namespace

HRESULT make_type_info(const InterfaceDesc* itf, ITypeInfo** out) { return hand_out(itf, nullptr, nullptr, out); }
HRESULT make_type_info(const CoClassDesc* coclass, ITypeInfo** out) { return hand_out(nullptr, coclass, nullptr, out); }
HRESULT make_type_info(const CoClassDesc* coclass, InstanceMaker maker, ITypeInfo** out) {
    return hand_out(nullptr, coclass, std::move(maker), out);
}

// The result is cleared before the kind is checked, so a failed call leaves GUID_NULL and not an
// old value.
HRESULT default_source_guid(const CoClassDesc& coclass, DWORD kind, GUID* out) {
    if (!out) return E_POINTER;
    *out = GUID_NULL;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    const InterfaceDesc* source = default_interface(coclass, true);
    if (!source) return E_FAIL;
    *out = source->iid;
    return S_OK;
}

}  // namespace platform::com
