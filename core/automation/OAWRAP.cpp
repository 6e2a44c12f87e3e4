#include "core/automation/OAWRAP.h"

using platform::com::InterfaceEntry;
using platform::com::InterfaceMap;

namespace {

// The class-identifier entry: the attached core object, uncounted.
template <class W>
void* CoreObjectOf(W& wrapper) {
    void* object = nullptr;
    clsWrapperBase::QueryCoreObject(&wrapper, CLSID_MapObject, &object, 0);
    return object;
}

}  // namespace

// ---- clsObjectWrapper ----

clsObjectWrapper::~clsObjectWrapper() { clsObjectWrapper::DetachObject(); }

HRESULT clsObjectWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), this, iid, out);
}

ULONG clsObjectWrapper::AddRef() { return clsWrapperBase::AddRef(); }

ULONG clsObjectWrapper::Release() {
    ULONG count = clsWrapperBase::Release();
    if (count == 0) delete this;
    return count;
}

std::int32_t clsObjectWrapper::AttachObject(clsAutomationLink* object) {
    return clsWrapperBase::AttachObject(object);
}

clsAutomationLink* clsObjectWrapper::DetachObject() { return clsWrapperBase::DetachObject(); }

void clsObjectWrapper::OnNotify(std::int32_t, void*, void*) {}

void clsObjectWrapper::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool*) {
    static_cast<clsObjectWrapper*>(context)->OnNotify(code, parameter, sender);
}

HRESULT clsObjectWrapper::ObjectOrFail(clsDrawnObject** object) const {
    clsDrawnObject* attached = GetDrawnObject();
    if (object) *object = attached;
    return attached ? S_OK : E_FAIL;
}

clsDrawnObject* clsObjectWrapper::GetDrawnObject() const { return nullptr; }

InterfaceMap clsObjectWrapper::interface_map() {
    static const InterfaceEntry map[] = {
        platform::com::raw_identity<clsObjectWrapper, &CoreObjectOf<clsObjectWrapper>>(CLSID_MapObject),
    };
    return map;
}

// ---- clsFeatureWrapper, clsPolylineWrapper ----

HRESULT clsFeatureWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), this, iid, out);
}

InterfaceMap clsFeatureWrapper::interface_map() {
    static const InterfaceEntry map[] = {
        platform::com::raw_identity<clsFeatureWrapper, &CoreObjectOf<clsFeatureWrapper>>(CLSID_MapFeature),
        platform::com::chain<clsFeatureWrapper, clsObjectWrapper>(),
    };
    return map;
}

HRESULT clsPolylineWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), this, iid, out);
}

InterfaceMap clsPolylineWrapper::interface_map() {
    static const InterfaceEntry map[] = {
        platform::com::raw_identity<clsPolylineWrapper, &CoreObjectOf<clsPolylineWrapper>>(CLSID_MapPolyline),
        platform::com::chain<clsPolylineWrapper, clsFeatureWrapper>(),
    };
    return map;
}

// ---- factories and pools ----

clsWrapperBase* NewMapObjectWrapper() { return new clsObjectWrapper; }
clsWrapperBase* NewMapFeatureWrapper() { return new clsFeatureWrapper; }
clsWrapperBase* NewMapPolylineWrapper() { return new clsPolylineWrapper; }

clsWrapperPool* GetObjectWrapperPool() {
    static clsWrapperPool pool;
    return &pool;
}

clsWrapperPool* GetFeatureWrapperPool() {
    static clsWrapperPool pool;
    return &pool;
}

clsWrapperPool* GetPolylineWrapperPool() {
    static clsWrapperPool pool;
    return &pool;
}
