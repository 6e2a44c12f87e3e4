#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orbel/BASEKITS_AUTOLINK.h"

namespace {

constexpr CLSID CLSID_FakeClass{0x5A5A5A5A, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
constexpr IID IID_Refused{0x5A5A5A5A, 1, 2, {3, 4, 5, 6, 7, 8, 9, 11}};

std::vector<std::string> g_log;
int g_wrappersMade = 0;
int g_wrappersAlive = 0;

class FakeObject;

// A concrete automation class: IUnknown and its class identifier; refuses IID_Refused.
class FakeWrapper : public clsWrapperBase {
public:
    explicit FakeWrapper(bool makesObjects = false) : m_bMakesObjects(makesObjects) {
        ++g_wrappersMade;
        ++g_wrappersAlive;
    }
    ~FakeWrapper() override { --g_wrappersAlive; }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == CLSID_FakeClass) return QueryCoreObject(this, iid, out, 0);
        if (iid == IID_IUnknown) {
            AddRef();
            *out = static_cast<IUnknown*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return clsWrapperBase::AddRef(); }
    ULONG Release() override {
        ULONG n = clsWrapperBase::Release();
        if (n == 0) delete this;
        return n;
    }
    clsAutomationLink* CreateObject() override;

    FakeObject* made = nullptr;

private:
    bool m_bMakesObjects;
};

// A core object with a core count, as the drawn object keeps it: the attached wrapper holds
// one reference. Its destructor tells an attached wrapper, as the drawn object's does.
class FakeObject : public clsAutomationLink {
public:
    explicit FakeObject(std::string name, clsWrapperPool* pool = nullptr, bool makesWrappers = true)
        : m_name(std::move(name)), m_pPool(pool), m_bMakesWrappers(makesWrappers) {}
    ~FakeObject() override {
        if (m_pWrapper) m_pWrapper->ObjectDestroyed();
    }

    std::int32_t AttachWrapper(clsWrapperBase* wrapper) override {
        SetWrapper(wrapper);
        ++coreCount;
        g_log.push_back(m_name + " attach");
        return 0;
    }
    clsWrapperBase* DetachWrapper() override {
        clsWrapperBase* previous = clsAutomationLink::DetachWrapper();
        if (previous) {
            --coreCount;
            g_log.push_back(m_name + " detach");
        }
        return previous;
    }
    clsWrapperBase* CreateWrapper() override { return m_bMakesWrappers ? new FakeWrapper : nullptr; }
    clsWrapperPool* GetWrapperPool() override { return m_pPool; }

    int coreCount = 0;

private:
    std::string m_name;
    clsWrapperPool* m_pPool;
    bool m_bMakesWrappers;
};

clsAutomationLink* FakeWrapper::CreateObject() {
    if (!m_bMakesObjects) return nullptr;
    made = new FakeObject("made");
    return made;
}

IUnknown* Interface(clsAutomationLink& object, REFIID iid = IID_IUnknown) {
    void* out = nullptr;
    EXPECT_EQ(object.GetInterface(iid, &out), S_OK);
    return static_cast<IUnknown*>(out);
}

class AutomationLink : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_wrappersMade = g_wrappersAlive = 0;
    }
    // Declared first: outlives the objects, and frees its parked wrappers at the end.
    clsWrapperPool pool;
};

}  // namespace

TEST_F(AutomationLink, FirstInterfaceMakesAWrapperThatParksAndIsReused) {
    FakeObject a("a", &pool), b("b", &pool);
    IUnknown* unknown = Interface(a);
    auto* wrapper = static_cast<clsWrapperBase*>(unknown);
    EXPECT_EQ(g_wrappersMade, 1);
    EXPECT_EQ(wrapper->GetRefCount(), 2u);  // the attachment and the client
    EXPECT_EQ(a.coreCount, 1);
    EXPECT_EQ(a.GetWrapper(), wrapper);
    EXPECT_EQ(wrapper->GetObject(), &a);

    EXPECT_EQ(unknown->Release(), 1u);  // parked: detached, count 1
    EXPECT_EQ(wrapper->GetRefCount(), 1u);
    EXPECT_EQ(wrapper->GetObject(), nullptr);
    EXPECT_EQ(a.GetWrapper(), nullptr);
    EXPECT_EQ(a.coreCount, 0);
    EXPECT_EQ(pool.GetCount(), 1);

    IUnknown* again = Interface(b);  // another object of the class takes the spare
    EXPECT_EQ(again, unknown);
    EXPECT_EQ(g_wrappersMade, 1);
    EXPECT_EQ(pool.GetCount(), 0);
    EXPECT_EQ(wrapper->GetRefCount(), 2u);
    EXPECT_EQ(b.coreCount, 1);
    again->Release();
    EXPECT_EQ(g_wrappersAlive, 1);  // parked until the pool goes
}

TEST_F(AutomationLink, TwoRequestsOnOneObjectShareTheWrapper) {
    FakeObject a("a", &pool);
    IUnknown* first = Interface(a);
    IUnknown* second = Interface(a);
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<clsWrapperBase*>(first)->GetRefCount(), 3u);
    EXPECT_EQ(a.coreCount, 1);
    EXPECT_EQ(second->Release(), 2u);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(a.coreCount, 0);
}

TEST_F(AutomationLink, WithoutPoolTheLastReleaseDestroysTheWrapper) {
    FakeObject a("a");
    IUnknown* unknown = Interface(a);
    EXPECT_EQ(unknown->Release(), 1u);  // the count after the first step down
    EXPECT_EQ(g_wrappersAlive, 0);
    EXPECT_EQ(a.GetWrapper(), nullptr);
    EXPECT_EQ(a.coreCount, 0);
}

TEST_F(AutomationLink, ClassIdentifierGivesTheCoreObjectUncounted) {
    FakeObject a("a", &pool);
    IUnknown* unknown = Interface(a);
    auto* wrapper = static_cast<clsWrapperBase*>(unknown);

    void* core = nullptr;
    EXPECT_EQ(unknown->QueryInterface(CLSID_FakeClass, &core), S_OK);
    EXPECT_EQ(core, static_cast<clsAutomationLink*>(&a));
    EXPECT_EQ(wrapper->GetRefCount(), 2u);
    EXPECT_EQ(a.coreCount, 1);
    // Asked of the object itself: the same object, and its wrapper keeps its count.
    EXPECT_EQ(a.GetInterface(CLSID_FakeClass, &core), S_OK);
    EXPECT_EQ(core, static_cast<clsAutomationLink*>(&a));
    EXPECT_EQ(wrapper->GetRefCount(), 2u);

    EXPECT_EQ(clsWrapperBase::QueryCoreObject(nullptr, CLSID_FakeClass, &core, 0), S_FALSE);
    EXPECT_EQ(clsWrapperBase::QueryCoreObject(wrapper, CLSID_FakeClass, nullptr, 0), S_FALSE);
    unknown->Release();
    // Parked (detached): S_OK with no object.
    core = &a;
    EXPECT_EQ(clsWrapperBase::QueryCoreObject(wrapper, CLSID_FakeClass, &core, 0), S_OK);
    EXPECT_EQ(core, nullptr);
}

TEST_F(AutomationLink, RequestFailures) {
    // Out missing; no wrapper to be had.
    FakeObject a("a", &pool), none("none", nullptr, false);
    EXPECT_EQ(a.GetInterface(IID_IUnknown, nullptr), E_INVALIDARG);
    void* out = &a;
    EXPECT_EQ(none.GetInterface(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // A new wrapper refusing the interface goes back to the pool, the object as before.
    out = &a;
    EXPECT_EQ(a.GetInterface(IID_Refused, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(a.GetWrapper(), nullptr);
    EXPECT_EQ(a.coreCount, 0);
    EXPECT_EQ(pool.GetCount(), 1);
    clsWrapperBase* spare = pool.PopWrapper();
    EXPECT_EQ(spare->GetRefCount(), 1u);
    EXPECT_EQ(spare->GetObject(), nullptr);
    pool.PushWrapper(spare);

    // Without a pool it is destroyed.
    FakeObject b("b");
    EXPECT_EQ(b.GetInterface(IID_Refused, &out), E_NOINTERFACE);
    EXPECT_EQ(b.GetWrapper(), nullptr);
    EXPECT_EQ(b.coreCount, 0);
    EXPECT_EQ(g_wrappersAlive, 1);  // the parked one only

    // An attached wrapper's refusal leaves the attachment.
    IUnknown* unknown = Interface(a);
    EXPECT_EQ(a.GetInterface(IID_Refused, &out), E_NOINTERFACE);
    EXPECT_EQ(a.GetWrapper(), static_cast<clsWrapperBase*>(unknown));
    unknown->Release();
}

TEST_F(AutomationLink, ReattachingDropsTheFirstObjectsReferenceFirst) {
    FakeObject a("a", &pool), b("b", &pool);
    IUnknown* unknown = Interface(a);
    auto* wrapper = static_cast<clsWrapperBase*>(unknown);
    g_log.clear();
    EXPECT_EQ(wrapper->AttachObject(&b), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a detach", "b attach"}));
    EXPECT_EQ(a.coreCount, 0);
    EXPECT_EQ(a.GetWrapper(), nullptr);
    EXPECT_EQ(b.coreCount, 1);
    EXPECT_EQ(b.GetWrapper(), wrapper);
    EXPECT_EQ(wrapper->GetRefCount(), 2u);  // counts are the wrapper's, untouched

    EXPECT_EQ(wrapper->DetachObject(), &b);
    EXPECT_EQ(b.coreCount, 0);
    EXPECT_EQ(wrapper->DetachObject(), nullptr);
    unknown->Release();  // no object: destroyed, not parked
    EXPECT_EQ(g_wrappersAlive, 0);
}

TEST_F(AutomationLink, FreeStandingWrapperMakesItsObjectOnFirstReference) {
    auto* wrapper = new FakeWrapper(true);
    EXPECT_EQ(wrapper->AddRef(), 2u);  // the object's attachment and the caller
    ASSERT_NE(wrapper->made, nullptr);
    FakeObject* made = wrapper->made;
    EXPECT_EQ(wrapper->GetObject(), made);
    EXPECT_EQ(made->coreCount, 1);
    EXPECT_EQ(wrapper->Release(), 1u);  // no pool: detached and destroyed
    EXPECT_EQ(g_wrappersAlive, 0);
    EXPECT_EQ(made->coreCount, 0);
    delete made;
}

TEST_F(AutomationLink, ObjectDestroyedUnderAClientReference) {
    auto* a = new FakeObject("a", &pool);
    IUnknown* unknown = Interface(*a);
    auto* wrapper = static_cast<clsWrapperBase*>(unknown);
    delete a;  // tells the wrapper, which must not call back
    EXPECT_EQ(wrapper->GetObject(), nullptr);
    void* core = &core;
    EXPECT_EQ(unknown->QueryInterface(CLSID_FakeClass, &core), S_OK);
    EXPECT_EQ(core, nullptr);
    EXPECT_EQ(wrapper->GetRefCount(), 2u);
    EXPECT_EQ(unknown->Release(), 1u);  // no object, so no pool: destroyed
    EXPECT_EQ(g_wrappersAlive, 0);
    EXPECT_EQ(pool.GetCount(), 0);
}

TEST_F(AutomationLink, PoolFreesItsParkedWrappersWhenDestroyed) {
    {
        clsWrapperPool local;
        FakeObject a("a", &local), b("b", &local);
        IUnknown* first = Interface(a);
        IUnknown* second = Interface(b);
        first->Release();
        second->Release();
        EXPECT_EQ(local.GetCount(), 2);
        EXPECT_EQ(g_wrappersAlive, 2);
    }
    EXPECT_EQ(g_wrappersAlive, 0);
}

TEST(GetObjectInterface, NullObjectGivesNullAndFalse) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(GetObjectInterface(nullptr, IID_IUnknown, &out), S_FALSE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GetObjectInterface(nullptr, IID_IUnknown, nullptr), S_FALSE);

    FakeObject a("a");
    EXPECT_EQ(GetObjectInterface(&a, IID_IUnknown, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
}
