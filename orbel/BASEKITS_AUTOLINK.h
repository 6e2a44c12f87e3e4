// The link between a core object and its automation wrapper.
//
// A core object (`clsAutomationLink`, the base of the drawn object) makes its wrapper on the
// first interface request, from its class's pool of spare wrappers or through its factory,
// and records it. The wrapper (`clsWrapperBase`, the base of every automation class of a
// drawn object) holds the attached core object and a COM count of which the attachment
// itself holds one. While attached, the wrapper holds one core reference on the object: the
// drawn object takes it in its `AttachWrapper` override and drops it in its `DetachWrapper`
// override; this base takes and drops none.
//
// When the last client reference goes (count back to 1) the wrapper detaches and parks in
// its class's pool with count 1, or destroys itself when the class has no pool. Pools are
// never emptied while the program runs; each frees its parked wrappers when it is destroyed
// at unload.
#pragma once

#include <cstdint>

#include "orbel/BASEKITS_LIST.h"
#include "orbel/export.h"
#include "platform/com/com.h"

class clsWrapperBase;
class clsWrapperPool;

class ORBEL_CORE_API clsAutomationLink {
public:
    clsAutomationLink() = default;
    clsAutomationLink(const clsAutomationLink&) = delete;
    clsAutomationLink& operator=(const clsAutomationLink&) = delete;
    // Clears the wrapper pointer without releasing or telling the wrapper. A drawn object's
    // destructor tells an attached wrapper first (clsWrapperBase::ObjectDestroyed).
    virtual ~clsAutomationLink();

    // Stores the pointer; 0.
    virtual std::int32_t SetWrapper(clsWrapperBase* wrapper);
    // Clears the pointer and answers the wrapper it held (null when none); releases nothing.
    // A drawn object's override also drops the wrapper's core reference when there was one.
    virtual clsWrapperBase* DetachWrapper();
    // The wrapper's interface, making and attaching a wrapper when none is attached.
    // E_INVALIDARG without out; E_NOINTERFACE when no wrapper can be had or attached;
    // otherwise the wrapper's QueryInterface answer (out null on failure). An interface
    // handed out gets one AddRef and Release, so the inner face that answered takes the
    // wrapper's current object; a class identifier's answer (this object, uncounted) does not.
    virtual HRESULT GetInterface(REFIID iid, void** out);
    // A new wrapper of the class's automation type, count 0; null when none can be made.
    virtual clsWrapperBase* CreateWrapper() = 0;
    // The class's pool of spare wrappers; none in the base.
    virtual clsWrapperPool* GetWrapperPool();
    // What a wrapper calls when it attaches to this object. The base stores the pointer
    // (SetWrapper); a drawn object's override also takes a core reference.
    virtual std::int32_t AttachWrapper(clsWrapperBase* wrapper);

    clsWrapperBase* GetWrapper() const { return m_pWrapper; }

protected:
    clsWrapperBase* m_pWrapper = nullptr;
};

// The null-safe GetInterface: without an object, a given out becomes null and the answer is
// S_FALSE.
ORBEL_CORE_API HRESULT GetObjectInterface(clsAutomationLink* object, REFIID iid, void** out);

class ORBEL_CORE_API clsWrapperBase : public IUnknown {
public:
    clsWrapperBase() = default;
    clsWrapperBase(const clsWrapperBase&) = delete;
    clsWrapperBase& operator=(const clsWrapperBase&) = delete;

    // The concrete automation class supplies QueryInterface, and AddRef and Release that
    // count through the two below and destroy the wrapper when the count reaches 0:
    //     ULONG Release() override {
    //         ULONG n = clsWrapperBase::Release();
    //         if (n == 0) delete this;
    //         return n;
    //     }
    // Without an object, asks CreateObject for one, attaches it and counts 1 for the
    // attachment; then counts 1 for the caller. The new count.
    ULONG AddRef() override;
    // Counts 1 down. When only the attachment is left (1): with an object whose class has a
    // pool, parks in that pool and detaches, keeping count 1; otherwise detaches and calls
    // the own Release once more (count 0: the concrete class destroys the wrapper). Answers
    // the count after the first step down; `this` may be gone on return.
    ULONG Release() override;

    // Detaches the object (without Release of the wrapper).
    virtual ~clsWrapperBase();
    // Detaches the attached object (its DetachWrapper), stores the new one and, when not
    // null, calls its AttachWrapper. 0.
    virtual std::int32_t AttachObject(clsAutomationLink* object);
    // Calls the attached object's DetachWrapper, clears the pointer; the previous object.
    virtual clsAutomationLink* DetachObject();
    // A fresh core object for a wrapper that clients create themselves; none in the base.
    virtual clsAutomationLink* CreateObject();

    // The attached object is being destroyed: forget it without calling back into it and
    // without taking its core reference back. Afterwards the wrapper is detached, so its
    // members answer E_FAIL, and its last client reference destroys it.
    virtual void ObjectDestroyed();

    // The interface-map entry under an automation class's own class identifier: the address
    // of the attached core object (a clsAutomationLink*, not an interface; no reference) in
    // out and S_OK, null and S_OK when detached; S_FALSE without wrapper or out. `extra` is
    // the map entry's word, unused.
    static HRESULT QueryCoreObject(clsWrapperBase* wrapper, REFIID iid, void** out, std::uintptr_t extra);

    ULONG GetRefCount() const { return m_nRefCount; }
    clsAutomationLink* GetObject() const { return m_pObject; }

protected:
    ULONG m_nRefCount = 0;
    clsAutomationLink* m_pObject = nullptr;
};

// One class's pool of spare wrappers: a stack of wrapper pointers. Parked wrappers are
// detached with count 1, owned by the pool; the destructor releases each (unload).
class ORBEL_CORE_API clsWrapperPool : public clsStack {
public:
    clsWrapperPool();
    ~clsWrapperPool() override;

    std::int32_t PushWrapper(clsWrapperBase* wrapper);
    // The most recently parked wrapper, or null when the pool is empty.
    clsWrapperBase* PopWrapper();
};
