// COM objects: the counted pointer `Ptr<T>`, the interface map that answers QueryInterface,
// and the counting bases of outer (`ObjectBase`) and aggregated (`InnerBase`) objects.
//
// An interface map is a static array of `InterfaceEntry`, walked in order; the first entry
// whose identifier matches answers. IID_IUnknown is answered before the map, always with the
// same pointer (the object's identity). Kinds of entry:
//   own<D, I>(iid)            the object's own face I, counted;
//   inner<D>(iid, slot, make) a face served by an aggregated inner object, made on the first
//                             request and kept in the slot, so later requests give the same
//                             pointer; the inner object answers the identifier itself;
//   raw_identity<D>(id, get)  an uncounted pointer to an implementation (identity by class
//                             identifier): never AddRef'd, never to be released; S_OK even
//                             when the pointer is null (a detached wrapper);
//   chain<D, B>()             the map of a base class B, walked at that place.
// Everything runs on the one UI thread: counts are plain integers.
#pragma once

#include <span>
#include <tuple>
#include <utility>

#include "platform/com/com.h"
#include "platform/com/export.h"

namespace platform::com {

// A counted interface pointer. Copies AddRef, destruction and reset Release.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(const Ptr& other) : p_(other.p_) { if (p_) p_->AddRef(); }
    Ptr(Ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~Ptr() { reset(); }
    Ptr& operator=(Ptr other) noexcept { std::swap(p_, other.p_); return *this; }

    // Takes over a reference the caller owns.
    static Ptr adopt(T* p) { Ptr r; r.p_ = p; return r; }
    // Takes a reference of its own on a borrowed pointer.
    static Ptr retain_raw(T* p) { Ptr r; r.p_ = p; if (p) p->AddRef(); return r; }
    // QueryInterface on any object (null gives an empty pointer).
    static Ptr query(IUnknown* from, REFIID iid) {
        Ptr r;
        if (from) {
            void* out = nullptr;
            if (SUCCEEDED(from->QueryInterface(iid, &out))) r.p_ = static_cast<T*>(out);
        }
        return r;
    }

    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(p_, nullptr); }
    // Releases; the count that Release answered (0 when empty).
    ULONG reset() { T* p = std::exchange(p_, nullptr); return p ? p->Release() : 0; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For calls that write an interface pointer: empties this pointer first.
    T** put() { reset(); return &p_; }
    void** put_void() { reset(); return reinterpret_cast<void**>(&p_); }

    friend bool operator==(const Ptr& a, const Ptr& b) { return a.p_ == b.p_; }
    friend bool operator==(const Ptr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

struct InterfaceEntry;
using InterfaceMap = std::span<const InterfaceEntry>;

struct InterfaceEntry {
    enum class Kind : unsigned char { Own, Inner, RawIdentity, Chain };
    Kind kind;
    const IID* iid;  // null for Chain
    // Own and RawIdentity: the pointer to hand out, from the object's address.
    void* (*get)(void* self) = nullptr;
    // Own: AddRef through the face handed out (an inner face passes it to its outer).
    void (*add_ref)(void* self) = nullptr;
    // Inner: the slot that keeps the inner object's own (non-delegating) IUnknown, and the
    // maker of that object, given the controlling unknown; it answers one reference.
    Ptr<IUnknown>* (*slot)(void* self) = nullptr;
    IUnknown* (*make)(void* self, IUnknown* outer) = nullptr;
    // Chain: the base's map and the address of the base within the object.
    InterfaceMap (*chain)() = nullptr;
    void* (*to_base)(void* self) = nullptr;
};

// Answers a query from a map. `self` is the address the entries were made for; `identity`
// answers IID_IUnknown (and is the controlling unknown handed to the makers of inner objects).
// A null out gives E_POINTER; a miss E_NOINTERFACE and null.
PLATFORM_COM_API HRESULT query_interface_map(void* self, InterfaceMap map, IUnknown* identity, REFIID iid,
                                             void** out);

template <class D, class I>
constexpr InterfaceEntry own(const IID& iid) {
    return {InterfaceEntry::Kind::Own, &iid,
            [](void* self) -> void* { return static_cast<I*>(static_cast<D*>(self)); },
            [](void* self) { static_cast<I*>(static_cast<D*>(self))->AddRef(); }};
}

// `Slot` is a member of D of type Ptr<IUnknown>; `make(D&, outer)` answers the new inner
// object's own IUnknown with one reference, or null.
template <class D, Ptr<IUnknown> D::*Slot, IUnknown* (*Make)(D&, IUnknown*)>
constexpr InterfaceEntry inner(const IID& iid) {
    InterfaceEntry e{InterfaceEntry::Kind::Inner, &iid};
    e.slot = [](void* self) -> Ptr<IUnknown>* { return &(static_cast<D*>(self)->*Slot); };
    e.make = [](void* self, IUnknown* outer) -> IUnknown* { return Make(*static_cast<D*>(self), outer); };
    return e;
}

template <class D, void* (*Get)(D&)>
constexpr InterfaceEntry raw_identity(const IID& id) {
    return {InterfaceEntry::Kind::RawIdentity, &id,
            [](void* self) -> void* { return Get(*static_cast<D*>(self)); }};
}

template <class D, class B>
constexpr InterfaceEntry chain() {
    InterfaceEntry e{InterfaceEntry::Kind::Chain, nullptr};
    e.chain = [] { return B::interface_map(); };
    e.to_base = [](void* self) -> void* { return static_cast<B*>(static_cast<D*>(self)); };
    return e;
}

// The count of an object and what happens when it reaches 0.
class PLATFORM_COM_API ObjectCore {
public:
    ObjectCore() = default;
    ObjectCore(const ObjectCore&) = delete;
    ObjectCore& operator=(const ObjectCore&) = delete;
    virtual ~ObjectCore();

    ULONG ref_count() const { return count_; }

protected:
    ULONG core_add_ref() { return ++count_; }
    // At 0: answers on_final_release().
    ULONG core_release();
    // Called once the count reached 0; answers the count Release reports. The default
    // destroys the object and answers 0. A pooled object parks itself instead: it calls
    // park() (count 1) and answers 1.
    virtual ULONG on_final_release();
    ULONG park() { count_ = 1; return 1; }

private:
    ULONG count_ = 0;
};

// The base of an outer object with faces `Faces...` (each derived from IUnknown). D provides
// `static InterfaceMap interface_map()`. IUnknown is the first face. Count 0 after
// construction; make_object gives the first reference.
template <class D, class... Faces>
class ObjectBase : public Faces..., public ObjectCore {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return query_interface_map(static_cast<D*>(this), D::interface_map(), identity(), iid, out);
    }
    ULONG AddRef() override { return core_add_ref(); }
    ULONG Release() override { return core_release(); }

    IUnknown* identity() { return static_cast<First*>(this); }

private:
    using First = std::tuple_element_t<0, std::tuple<Faces...>>;
};

// The base of an aggregated inner object. Its faces pass QueryInterface, AddRef and Release to
// the controlling unknown (the outer object); its own count lives behind `non_delegating()`,
// the IUnknown that the outer object keeps in its slot and that answers the inner map.
// `on_add_ref` runs on each AddRef through a face (an inner face re-reads its state there).
template <class D, class... Faces>
class InnerBase : public Faces..., public ObjectCore {
public:
    explicit InnerBase(IUnknown* outer) : outer_(outer), unknown_(this) {}

    HRESULT QueryInterface(REFIID iid, void** out) override { return outer_->QueryInterface(iid, out); }
    ULONG AddRef() override { on_add_ref(); return outer_->AddRef(); }
    ULONG Release() override { return outer_->Release(); }

    IUnknown* outer() const { return outer_; }
    // The inner object's own IUnknown, for the outer object's slot.
    IUnknown* non_delegating() { return &unknown_; }

protected:
    virtual void on_add_ref() {}

private:
    struct NonDelegating final : IUnknown {
        explicit NonDelegating(InnerBase* o) : owner(o) {}
        HRESULT QueryInterface(REFIID iid, void** out) override {
            return query_interface_map(static_cast<D*>(owner), D::interface_map(), this, iid, out);
        }
        ULONG AddRef() override { return owner->core_add_ref(); }
        ULONG Release() override { return owner->core_release(); }
        InnerBase* owner;
    };
    IUnknown* outer_;
    NonDelegating unknown_;
};

// A new object with its first reference.
template <class T, class... Args>
Ptr<T> make_object(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->AddRef();
    return Ptr<T>::adopt(object);
}

// A new inner object for the slot of `outer`: its non-delegating IUnknown, one reference.
template <class T, class... Args>
IUnknown* make_inner(IUnknown* outer, Args&&... args) {
    T* object = new T(outer, std::forward<Args>(args)...);
    IUnknown* unknown = object->non_delegating();
    unknown->AddRef();
    return unknown;
}

}  // namespace platform::com
