#include "orbel/BASEKITS_AUTOLINK.h"

// ---- clsAutomationLink ----

clsAutomationLink::~clsAutomationLink() { m_pWrapper = nullptr; }

std::int32_t clsAutomationLink::SetWrapper(clsWrapperBase* wrapper) {
    m_pWrapper = wrapper;
    return 0;
}

clsWrapperBase* clsAutomationLink::DetachWrapper() {
    clsWrapperBase* previous = m_pWrapper;
    m_pWrapper = nullptr;
    return previous;
}

clsWrapperPool* clsAutomationLink::GetWrapperPool() { return nullptr; }

std::int32_t clsAutomationLink::AttachWrapper(clsWrapperBase* wrapper) { return SetWrapper(wrapper); }

namespace {

// A wrapper left with only its attachment's count of 1 detaches and parks in the pool; without
// a pool, or when the pool cannot take it, its own Release brings it to 0 and destroys it.
void ParkOrDestroy(clsWrapperBase* wrapper, clsWrapperPool* pool) {
    wrapper->DetachObject();
    if (!pool || pool->PushWrapper(wrapper) != 0) wrapper->Release();
}

// A reference added to the interface handed out and dropped at once: the inner face that
// answered takes the wrapper's current object on AddRef. A class identifier's answer is this
// object itself (or null), no interface, and is left alone.
void TouchAnswer(const clsAutomationLink* self, HRESULT hr, void* answer) {
    if (FAILED(hr) || !answer || answer == static_cast<const void*>(self)) return;
    auto* face = static_cast<IUnknown*>(answer);
    face->AddRef();
    face->Release();
}

}  // namespace

HRESULT clsAutomationLink::GetInterface(REFIID iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (m_pWrapper) {
        const HRESULT hr = m_pWrapper->QueryInterface(iid, out);
        TouchAnswer(this, hr, *out);
        return hr;
    }

    clsWrapperPool* pool = GetWrapperPool();
    clsWrapperBase* wrapper = pool ? pool->PopWrapper() : nullptr;
    if (!wrapper) wrapper = CreateWrapper();
    if (!wrapper) return E_NOINTERFACE;

    if (wrapper->AttachObject(this) < 0) {
        if (pool)
            pool->PushWrapper(wrapper);
        else if (wrapper->GetRefCount() == 0)
            delete wrapper;
        return E_NOINTERFACE;
    }
    // A new wrapper: its first reference stands for the attachment.
    if (wrapper->GetRefCount() == 0) wrapper->AddRef();
    if (!m_pWrapper) {
        ParkOrDestroy(wrapper, pool);
        return E_NOINTERFACE;
    }
    HRESULT hr = wrapper->QueryInterface(iid, out);
    // A wrapper that could not serve its first request goes back where it came from.
    if (FAILED(hr)) {
        *out = nullptr;
        ParkOrDestroy(wrapper, pool);
        return hr;
    }
    TouchAnswer(this, hr, *out);
    return hr;
}

HRESULT GetObjectInterface(clsAutomationLink* object, REFIID iid, void** out) {
    if (object) return object->GetInterface(iid, out);
    if (out) *out = nullptr;
    return S_FALSE;
}

// ---- clsWrapperBase ----

clsWrapperBase::~clsWrapperBase() { clsWrapperBase::DetachObject(); }

ULONG clsWrapperBase::AddRef() {
    if (!m_pObject) {
        if (clsAutomationLink* object = CreateObject()) {
            AttachObject(object);
            ++m_nRefCount;
        }
    }
    return ++m_nRefCount;
}

ULONG clsWrapperBase::Release() {
    if (m_nRefCount == 0) return 0;  // unbalanced: the count never wraps
    const ULONG count = --m_nRefCount;
    if (count == 1) ParkOrDestroy(this, m_pObject ? m_pObject->GetWrapperPool() : nullptr);  // may destroy this
    return count;
}

std::int32_t clsWrapperBase::AttachObject(clsAutomationLink* object) {
    if (m_pObject) m_pObject->DetachWrapper();
    m_pObject = object;
    if (object) object->AttachWrapper(this);
    return 0;
}

clsAutomationLink* clsWrapperBase::DetachObject() {
    clsAutomationLink* previous = m_pObject;
    if (previous) previous->DetachWrapper();
    m_pObject = nullptr;
    return previous;
}

clsAutomationLink* clsWrapperBase::CreateObject() { return nullptr; }

void clsWrapperBase::ObjectDestroyed() { m_pObject = nullptr; }

HRESULT clsWrapperBase::QueryCoreObject(clsWrapperBase* wrapper, REFIID, void** out, std::uintptr_t) {
    if (!wrapper || !out) return S_FALSE;
    *out = wrapper->m_pObject;
    return S_OK;
}

// ---- clsWrapperPool ----

clsWrapperPool::clsWrapperPool() : clsStack(static_cast<std::int16_t>(sizeof(clsWrapperBase*))) {}

clsWrapperPool::~clsWrapperPool() {
    while (clsWrapperBase* wrapper = PopWrapper()) wrapper->Release();
}

std::int32_t clsWrapperPool::PushWrapper(clsWrapperBase* wrapper) { return Push(&wrapper); }

clsWrapperBase* clsWrapperPool::PopWrapper() {
    clsWrapperBase* wrapper = nullptr;
    if (Pop(&wrapper) != 0) return nullptr;
    return wrapper;
}
