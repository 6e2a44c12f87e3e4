/*
 * Exercises the object framework with small classes: a base whose interface map is chained into a
 * derived class's map, an inner object made on demand to serve one interface, and a pooled object
 * that outlives its last reference. A query searches a static map of entries, and the tests judge
 * it by the pointer returned and the reference count left behind. Constructors, destructors and
 * hooks keep global counters, which each test that reads them resets first. A counted answer must
 * be released by its receiver, while a raw identity answer must not.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/object.h"

using namespace platform::com;

namespace {

// These first four identifiers differ only in their last byte, so a lookup that compared less than
// the whole value would return the wrong face.
constexpr IID IID_IAlpha{0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr IID IID_IBeta{0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr IID IID_IGamma{0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
constexpr IID IID_IBaseOnly{0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 4}};
constexpr CLSID CLSID_Thing{0x22222222, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
// Stands in no map, so a query for it has to fail; it is not IID_IUnknown, which asks for the
// identity.
constexpr IID IID_Unknown{0x33333333, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

struct IAlpha : IUnknown {
    virtual int Alpha() = 0;
};
struct IBeta : IUnknown {
    virtual int Beta() = 0;
};
struct IGamma : IUnknown {
    virtual int Gamma() = 0;
};

// An inner object serving IGamma for its outer object; counts its makings and AddRefs.
int g_innerMade = 0;
// Goes up in the constructor and down in the destructor, so 0 at the end shows that no inner
// object outlived its outer one.
int g_innerAlive = 0;
int g_innerAddRefHook = 0;

class Inner : public InnerBase<Inner, IGamma> {
public:
    explicit Inner(IUnknown* outer) : InnerBase(outer) { ++g_innerMade; ++g_innerAlive; }
    ~Inner() override { --g_innerAlive; }
    int Gamma() override { return 3; }
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<Inner, IGamma>(IID_IGamma)};
        return map;
    }

protected:
    void on_add_ref() override { ++g_innerAddRefHook; }
};

int g_alive = 0;

// A base class with a face of its own, chained into the derived class's map.
class Base : public ObjectBase<Base, IAlpha, IBeta> {
public:
    Base() { ++g_alive; }
    ~Base() override { --g_alive; }
    int Alpha() override { return 1; }
    int Beta() override { return 20; }
    static InterfaceMap interface_map() {
        // Both identifiers lead to the same IBeta face. IID_IAlpha is absent although Base
        // implements Alpha, so a Thing answers it from its own map.
        static const InterfaceEntry map[] = {own<Base, IBeta>(IID_IBeta), own<Base, IBeta>(IID_IBaseOnly)};
        return map;
    }
};

class Thing : public Base {
public:
    int implementation = 42;
    // Empty until IID_IGamma is first asked for, then holds the object from MakeGamma for later
    // queries; as a member, it lets go when the Thing is destroyed.
    Ptr<IUnknown> gammaSlot;

    // Yields the address of a plain int, not of an interface, so the receiver must not call
    // Release through it.
    static void* Self(Thing& t) { return &t.implementation; }
    static IUnknown* MakeGamma(Thing&, IUnknown* outer) { return make_inner<Inner>(outer); }
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<Thing, IAlpha>(IID_IAlpha),
            inner<Thing, &Thing::gammaSlot, &Thing::MakeGamma>(IID_IGamma),
            raw_identity<Thing, &Thing::Self>(CLSID_Thing),
            chain<Thing, Base>(),
        };
        return map;
    }
    // interface_map is static and so not chosen virtually; this override makes queries search
    // Thing's map, which reaches Base's through the chain entry.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return query_interface_map(this, interface_map(), identity(), iid, out);
    }
};

}  // namespace

TEST(ComObject, QueryInterfaceTable) {
    // detach gives up the reference without releasing it and adopt takes it without adding one, so
    // the count stays 1.
    Ptr<IAlpha> thing = Ptr<IAlpha>::adopt(make_object<Thing>().detach());
    Thing* impl = static_cast<Thing*>(thing.get());
    ASSERT_EQ(impl->ref_count(), 1u);

    struct Case {
        const IID& iid;
        HRESULT hr;
        ULONG countAfter;  // while the answer is held
        const char* what;
    };
    const Case cases[] = {
        {IID_IUnknown, S_OK, 2, "identity"},
        {IID_IAlpha, S_OK, 2, "own face"},
        {IID_IBeta, S_OK, 2, "chained base face"},
        {IID_IBaseOnly, S_OK, 2, "chained base entry under a second identifier"},
        {IID_IGamma, S_OK, 2, "inner face, counted on the outer"},
        {CLSID_Thing, S_OK, 1, "raw identity, uncounted"},
        {IID_Unknown, E_NOINTERFACE, 1, "unknown"},
    };
    for (const Case& c : cases) {
        // Starts as a non-null value, so a null afterwards proves that the failed query cleared
        // it.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(impl->QueryInterface(c.iid, &out), c.hr) << c.what;
        EXPECT_EQ(impl->ref_count(), c.countAfter) << c.what;
        // A held count of 2 marks a counted answer, which is an interface and must be given back;
        // the raw answer points at an int and must not be cast.
        if (c.hr == S_OK && c.countAfter == 2) static_cast<IUnknown*>(out)->Release();
        if (c.hr == E_NOINTERFACE) {
            EXPECT_EQ(out, nullptr) << c.what;
        }
        EXPECT_EQ(impl->ref_count(), 1u) << c.what;
    }
    // Refused even though the map holds the identifier, because there is nowhere to put the
    // answer.
    EXPECT_EQ(impl->QueryInterface(IID_IAlpha, nullptr), E_POINTER);

    // What the answers point at.
    auto beta = Ptr<IBeta>::query(thing.get(), IID_IBeta);
    EXPECT_EQ(beta->Beta(), 20);
    EXPECT_EQ(thing->Alpha(), 1);
    void* raw = nullptr;
    impl->QueryInterface(CLSID_Thing, &raw);
    EXPECT_EQ(raw, &impl->implementation);
}

TEST(ComObject, IdentityIsOnePointerFromEveryFace) {
    auto thing = make_object<Thing>();
    auto unknown = Ptr<IUnknown>::query(thing->identity(), IID_IUnknown);
    for (const IID* iid : {&IID_IAlpha, &IID_IBeta, &IID_IGamma}) {
        auto face = Ptr<IUnknown>::query(thing->identity(), *iid);
        ASSERT_TRUE(face);
        // COM compares IUnknown pointers to tell whether two faces belong to one object, so even
        // the face served by the separate Inner has to lead back to the outer identity.
        EXPECT_EQ(Ptr<IUnknown>::query(face.get(), IID_IUnknown), unknown);
    }
}

TEST(ComObject, InnerFaceIsMadeOnceAndForwardsToItsOuter) {
    g_innerMade = g_innerAlive = g_innerAddRefHook = 0;
    {
        auto thing = make_object<Thing>();
        EXPECT_EQ(g_innerMade, 0);  // lazily
        auto gamma = Ptr<IGamma>::query(thing->identity(), IID_IGamma);
        auto again = Ptr<IGamma>::query(thing->identity(), IID_IGamma);
        EXPECT_EQ(g_innerMade, 1);
        EXPECT_EQ(gamma, again);
        EXPECT_EQ(gamma->Gamma(), 3);
        // One for thing and one each for gamma and again; gammaSlot's own hold adds nothing here,
        // or the outer would keep itself alive.
        EXPECT_EQ(thing->ref_count(), 3u);  // the outer counts its inner faces
        EXPECT_GE(g_innerAddRefHook, 2);
        // The inner face answers the outer's faces.
        auto alpha = Ptr<IAlpha>::query(gamma.get(), IID_IAlpha);
        ASSERT_TRUE(alpha);
        EXPECT_EQ(alpha->Alpha(), 1);
    }
    EXPECT_EQ(g_innerAlive, 0);  // released with its outer
}

TEST(ComObject, CountsAndDestruction) {
    g_alive = 0;
    Thing* impl = new Thing;
    EXPECT_EQ(impl->ref_count(), 0u);  // 0 at birth
    EXPECT_EQ(impl->AddRef(), 1u);
    EXPECT_EQ(impl->AddRef(), 2u);
    EXPECT_EQ(impl->Release(), 1u);
    EXPECT_EQ(g_alive, 1);
    // Deletes the object, so only the returned value and the global may be read from here on.
    EXPECT_EQ(impl->Release(), 0u);
    EXPECT_EQ(g_alive, 0);
}

namespace {

// A pooled object parks itself when its last reference goes and is taken again from the pool.
std::vector<class Pooled*> g_pool;
int g_pooledMade = 0;

class Pooled : public ObjectBase<Pooled, IAlpha> {
public:
    Pooled() { ++g_pooledMade; }
    int Alpha() override { return 7; }
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<Pooled, IAlpha>(IID_IAlpha)};
        return map;
    }
    // Takes the most recently parked object, or makes one. A new object has count 0 and a parked
    // one 1, so the caller's first AddRef gives 1 or 2.
    static Pooled* Take() {
        if (g_pool.empty()) return new Pooled;
        Pooled* p = g_pool.back();
        g_pool.pop_back();
        return p;
    }

protected:
    // Runs in place of deletion when the last reference goes. The pool keeps a bare pointer, and
    // park supplies what Release reports.
    ULONG on_final_release() override {
        g_pool.push_back(this);
        return park();
    }
};

}  // namespace

TEST(ComObject, PooledFinalReleaseParksAtOneAndIsReused) {
    g_pool.clear();
    g_pooledMade = 0;
    Pooled* first = Pooled::Take();
    EXPECT_EQ(first->AddRef(), 1u);
    EXPECT_EQ(first->AddRef(), 2u);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(first->Release(), 1u);  // parked: reports 1
    ASSERT_EQ(g_pool.size(), 1u);
    EXPECT_EQ(first->ref_count(), 1u);

    Pooled* second = Pooled::Take();
    EXPECT_EQ(second, first);
    EXPECT_EQ(g_pooledMade, 1);
    EXPECT_EQ(second->AddRef(), 2u);
    // Falls from 2 to 1 without parking; the next Release would reach 0, so it parks the object
    // again and also reports 1.
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(second->Release(), 1u);
    // Deleted directly, since a Release would only park the object again.
    for (Pooled* p : g_pool) delete p;  // unload frees the parked objects
    g_pool.clear();
}

TEST(ComObject, PtrOwnership) {
    g_alive = 0;
    {
        Ptr<IAlpha> a = Ptr<IAlpha>::adopt(make_object<Thing>().detach());
        Thing* impl = static_cast<Thing*>(a.get());
        Ptr<IAlpha> copy = a;
        EXPECT_EQ(impl->ref_count(), 2u);
        Ptr<IAlpha> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(impl->ref_count(), 2u);
        auto borrowed = Ptr<IAlpha>::retain_raw(a.get());
        EXPECT_EQ(impl->ref_count(), 3u);
        // reset reports the count left after its release, here 3 down to 2.
        EXPECT_EQ(borrowed.reset(), 2u);
        // Empties moved without releasing, so the count stays 2 and the Release below falls to the
        // test.
        IAlpha* raw = moved.detach();
        EXPECT_EQ(impl->ref_count(), 2u);
        raw->Release();
        // A null source and an unanswered identifier both give an empty Ptr.
        EXPECT_FALSE(Ptr<IBeta>::query(nullptr, IID_IBeta));
        EXPECT_FALSE(Ptr<IBeta>::query(a.get(), IID_Unknown));
    }
    EXPECT_EQ(g_alive, 0);
}
