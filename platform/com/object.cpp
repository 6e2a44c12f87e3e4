/*
 * Counts an object's references down to its end, and answers QueryInterface by walking a map in
 * order, recursing into base maps.
 */
#include "platform/com/object.h"

namespace platform::com {

ObjectCore::~ObjectCore() = default;

ULONG ObjectCore::core_release() {
    if (count_ == 0) return 0;  // an unbalanced Release must not wrap the count
    if (--count_ != 0) return count_;
    // The default deletes this object, so no member may be touched afterwards.
    return on_final_release();
}

ULONG ObjectCore::on_final_release() {
    delete this;
    return 0;
}

HRESULT query_interface_map(void* self, InterfaceMap map, IUnknown* identity, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
        identity->AddRef();
        *out = identity;
        return S_OK;
    }
    for (const InterfaceEntry& entry : map) {
        // Handled before the comparison below, because a Chain entry's iid is null.
        if (entry.kind == InterfaceEntry::Kind::Chain) {
            HRESULT hr = query_interface_map(entry.to_base(self), entry.chain(), identity, iid, out);
            // Only a miss continues the walk; any other answer from the base is final.
            if (hr != E_NOINTERFACE) return hr;
            continue;
        }
        if (*entry.iid != iid) continue;
        switch (entry.kind) {
        case InterfaceEntry::Kind::Own:
            entry.add_ref(self);
            *out = entry.get(self);
            return S_OK;
        case InterfaceEntry::Kind::RawIdentity:
            *out = entry.get(self);
            return S_OK;
        case InterfaceEntry::Kind::Inner: {
            Ptr<IUnknown>* slot = entry.slot(self);
            // The slot adopts make's one reference; after a null, the next request tries again.
            if (!*slot) *slot = Ptr<IUnknown>::adopt(entry.make(self, identity));
            if (!*slot) return E_NOINTERFACE;
            // An InnerBase face passes its AddRef to the outer object, so the caller's reference
            // counts there.
            return (*slot)->QueryInterface(iid, out);
        }
        case InterfaceEntry::Kind::Chain:
            break;
        }
    }
    return E_NOINTERFACE;
}

}  // namespace platform::com
