// Class objects published in this process for local-server activation, the message-filter
// role of outgoing calls, and the per-thread initialisation counts.
#include <thread>

#include <gtest/gtest.h>

#include "platform/com/callfilter.h"
#include "platform/com/classreg.h"
#include "platform/com/factory.h"
#include "platform/com/remote.h"
#include "platform/com/runtime.h"

using namespace platform::com;

namespace com_local_test {

// The two ids differ only in their last byte, 0x01 against 0x02, so a lookup has to compare the
// whole CLSID to tell the classes apart.
inline constexpr CLSID CLSID_Published{0x6A1C0E20, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01}};
inline constexpr CLSID CLSID_Other{0x6A1C0E20, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x02}};

// The map can stay empty because the tests ask these objects for nothing but IID_IUnknown, which
// the base class answers without an entry.
class Thing final : public ObjectBase<Thing, IUnknown> {
public:
    static InterfaceMap interface_map() { return {}; }
};

// A class object that counts what it made.
class Factory final : public ObjectBase<Factory, IClassFactory> {
public:
    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {own<Factory, IClassFactory>(IID_IClassFactory)};
        return map;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        // Aggregation is refused before the count goes up, so a refused request leaves made as it
        // was.
        if (outer) return CLASS_E_NOAGGREGATION;
        ++made;
        // The temporary pointer keeps the new object alive during QueryInterface and drops its own
        // reference at the end of the statement, leaving the caller's as the only one. Should the
        // query fail, the object goes away with the temporary.
        return make_object<Thing>()->QueryInterface(iid, out);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    int made = 0;
};

// Only the status comes back: the created object is released on return, so a test can call this
// repeatedly without holding anything. Asking for CLSCTX_LOCAL_SERVER alone means that only a
// local-server publication can satisfy it.
HRESULT createLocal(REFCLSID clsid) {
    Ptr<IUnknown> object;
    return CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, object.put_void());
}

TEST(LocalClassRegistry, PublishCreateRevokeThenCreationIsRefused) {
    Ptr<Factory> factory = make_object<Factory>();
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_Published, factory.get(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    EXPECT_NE(cookie, 0u);
    // Held by the publication, and by its socket server too when a Qt loop runs here.
    EXPECT_GE(factory->ref_count(), 2u);

    EXPECT_EQ(createLocal(CLSID_Published), S_OK);
    Ptr<IUnknown> object;
    // With both contexts allowed the creation still ends at the publication, since the class is
    // registered for the local server only.
    EXPECT_EQ(Runtime::create(CLSID_Published, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown,
                              object.put_void()),
              S_OK);
    // One instance came from createLocal and one from Runtime::create, so the count is 2.
    EXPECT_EQ(factory->made, 2);
    Ptr<IClassFactory> classObject;
    EXPECT_EQ(CoGetClassObject(CLSID_Published, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, classObject.put_void()),
              S_OK);
    EXPECT_EQ(classObject.get(), static_cast<IClassFactory*>(factory.get()));
    // This reference has to go now: the check after the revocation expects the test's own pointer
    // to be the last one, with a count of 1.
    classObject.reset();

    // Not for in-process activation, and never aggregated.
    struct Outer final : IUnknown {
        HRESULT QueryInterface(REFIID, void** out) override { *out = nullptr; return E_NOINTERFACE; }
        // The object lives on the stack, so the counts are constants and nothing is ever deleted
        // through Release.
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    } outer;
    const struct {
        const char* what;
        CLSCTX context;
        IUnknown* outer;
        HRESULT expected;
    } refusals[] = {
        {"in-process only", CLSCTX_INPROC_SERVER, nullptr, REGDB_E_CLASSNOTREG},
        {"with an outer object", CLSCTX_LOCAL_SERVER, &outer, CLASS_E_NOAGGREGATION},
    };
    for (const auto& r : refusals) {
        // Starts non-null, so finding null afterwards shows that the refused call cleared it.
        void* out = &outer;
        EXPECT_EQ(CoCreateInstance(CLSID_Published, r.outer, r.context, IID_IUnknown, &out), r.expected) << r.what;
        EXPECT_EQ(out, nullptr) << r.what;
    }

    // A second publication of the class is refused; the first stays in force.
    Ptr<Factory> second = make_object<Factory>();
    // Starts at 99, so the 0 checked below must have been written by the refused registration.
    DWORD secondCookie = 99;
    EXPECT_EQ(CoRegisterClassObject(CLSID_Published, second.get(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                    &secondCookie),
              CO_E_OBJISREG);
    EXPECT_EQ(static_cast<std::uint32_t>(CO_E_OBJISREG), 0x800401FBu);
    EXPECT_EQ(secondCookie, 0u);
    // A refused publication keeps no reference to the object it was offered.
    EXPECT_EQ(second->ref_count(), 1u);
    EXPECT_EQ(createLocal(CLSID_Published), S_OK);
    // Two instances before and one now give 3. The refused requests in the table added none, and
    // getting the class object does not create an instance.
    EXPECT_EQ(factory->made, 3);
    EXPECT_EQ(second->made, 0);

    // An unknown cookie changes nothing.
    EXPECT_EQ(CoRevokeClassObject(cookie + 1000), CO_E_OBJNOTREG);
    // Zero is never taken for a live publication; the successful registration above gave a nonzero
    // cookie.
    EXPECT_EQ(CoRevokeClassObject(0), CO_E_OBJNOTREG);
    EXPECT_TRUE(LocalClassRegistry::is_published(CLSID_Published));

    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // Revoking gives up every reference taken by the publication, leaving only the test's own
    // pointer.
    EXPECT_EQ(factory->ref_count(), 1u);
    EXPECT_EQ(createLocal(CLSID_Published), CO_E_SERVER_EXEC_FAILURE);  // no process serves it
    // A cookie works once; after the revocation it is as unknown as one that was never issued.
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);

    // Published again: a new cookie.
    DWORD again = 0;
    // The object refused earlier can be published now that the class is free. This call goes
    // straight to the registry, which takes the cookie by reference and needs no context.
    EXPECT_EQ(LocalClassRegistry::publish(CLSID_Published, second.get(), REGCLS_MULTIPLEUSE, again), S_OK);
    EXPECT_NE(again, cookie);
    EXPECT_EQ(LocalClassRegistry::revoke(again), S_OK);
}

TEST(LocalClassRegistry, RefusesBadPublications) {
    Ptr<Factory> factory = make_object<Factory>();
    DWORD cookie = 5;
    const struct {
        const char* what;
        IUnknown* object;
        CLSCTX context;
        DWORD kind;
        DWORD* cookie;
    } cases[] = {
        {"no object", nullptr, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie},
        {"single use", factory.get(), CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie},
        {"in-process context", factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie},
        {"no cookie", factory.get(), CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, nullptr},
    };
    // Each row spoils one argument and keeps the others valid, so E_INVALIDARG can be put down to
    // that argument.
    for (const auto& c : cases) {
        EXPECT_EQ(CoRegisterClassObject(CLSID_Other, c.object, c.context, c.kind, c.cookie), E_INVALIDARG) << c.what;
        EXPECT_FALSE(LocalClassRegistry::is_published(CLSID_Other)) << c.what;
    }
    // The cookie began at 5, so a refused call must have written the 0.
    EXPECT_EQ(cookie, 0u);
    // None of the refusals kept the factory.
    EXPECT_EQ(factory->ref_count(), 1u);
}

HRESULT makeThing(ModuleState&, IUnknown*, IUnknown** object) {
    *object = make_object<Thing>().detach();
    // The detach above hands the new object's first reference to the caller, who must release it.
    return S_OK;
}

TEST(LocalClassRegistry, APublicationEndsWithItsModule) {
    const ModuleClass classes[] = {{CLSID_Other, &makeThing}};
    {
        // Declared before classObject so that it is destroyed after it: the local reference goes
        // first, then the module's end takes the publication down. No revoke is called here.
        ModuleState module(classes);
        Ptr<IUnknown> classObject;
        ASSERT_EQ(module.get_class_object(CLSID_Other, IID_IUnknown, classObject.put_void()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(LocalClassRegistry::publish(CLSID_Other, classObject.get(), REGCLS_MULTIPLEUSE, cookie), S_OK);
        EXPECT_EQ(createLocal(CLSID_Other), S_OK);
    }
    EXPECT_FALSE(LocalClassRegistry::is_published(CLSID_Other));
    // The outcome is the same as after an explicit revocation: nobody serves the class any more.
    EXPECT_EQ(createLocal(CLSID_Other), CO_E_SERVER_EXEC_FAILURE);
}

TEST(CallFilter, ScopesRegisterAndRevokeTheThreadsFilter) {
    const HTASK callee = nullptr;
    // Without a filter: messages are handled, a rejected call is cancelled at once.
    EXPECT_FALSE(current_message_filter());
    EXPECT_EQ(outgoing_call_pending(callee, 60000, 0), PENDINGMSG_WAITDEFPROCESS);
    EXPECT_EQ(outgoing_call_rejected(callee, 0, SERVERCALL_RETRYLATER), RETRY_CANCEL);

    // Both filters get the same limit of 5000 but opposite flags. The answers below show quiet
    // giving up once the limit is reached, while patient goes on waiting even at 60000.
    Ptr<CallFilter> quiet = make_object<CallFilter>(false, true, 5000);
    Ptr<CallFilter> patient = make_object<CallFilter>(true, false, 5000);
    {
        CallFilterScope outerScope(quiet.get());
        // One reference is the test's and one belongs to the registration that the scope holds.
        EXPECT_EQ(quiet->ref_count(), 2u);
        // The limit is inclusive: at 4999 the call still waits, at 5000 it is cancelled. By the
        // COM convention a rejected-call answer of 100 or more is a delay in milliseconds before
        // the retry.
        const struct {
            DWORD elapsed;
            DWORD pending, rejected;
        } answers[] = {{0, PENDINGMSG_WAITNOPROCESS, 100}, {4999, PENDINGMSG_WAITNOPROCESS, 100},
                       {5000, PENDINGMSG_CANCELCALL, RETRY_CANCEL}};
        for (const auto& a : answers) {
            EXPECT_EQ(outgoing_call_pending(callee, a.elapsed, 0), a.pending) << a.elapsed;
            EXPECT_EQ(outgoing_call_rejected(callee, a.elapsed, SERVERCALL_RETRYLATER), a.rejected) << a.elapsed;
        }
        {
            // The inner filter replaces the outer one instead of adding to it: at 60000 quiet
            // would cancel, yet the answers are patient's.
            CallFilterScope innerScope(patient.get());
            EXPECT_EQ(outgoing_call_pending(callee, 60000, 0), PENDINGMSG_WAITDEFPROCESS);
            EXPECT_EQ(outgoing_call_rejected(callee, 60000, SERVERCALL_RETRYLATER), 100u);
        }
        // Leaving the inner scope puts the outer filter back, so scopes must end in the reverse
        // order of their creation, as block nesting ensures.
        EXPECT_EQ(current_message_filter().get(), static_cast<IMessageFilter*>(quiet.get()));
        EXPECT_EQ(patient->ref_count(), 1u);
        // Each thread has its own filter.
        bool otherHasNone = false;
        // The thread is joined at once, so the captured flag is written before it is read and
        // outlives its user.
        std::thread([&] { otherHasNone = !current_message_filter(); }).join();
        EXPECT_TRUE(otherHasNone);
    }
    EXPECT_FALSE(current_message_filter());
    EXPECT_EQ(quiet->ref_count(), 1u);
}

TEST(Initialisation, CountsAreBalancedPerThread) {
    // A fresh thread starts with counts of zero, whatever earlier tests did on the main thread.
    std::thread([] {
        EXPECT_EQ(Runtime::init_count(), 0);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        // S_FALSE is still a success and is counted, so it needs its own CoUninitialize.
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(OleInitialize(nullptr), S_OK);  // the first OLE one; counts a COM one too
        EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
        // Two COM and two OLE initialisations make 4, since each OLE one also counts as a COM one.
        EXPECT_EQ(Runtime::init_count(), 4);
        EXPECT_EQ(Runtime::ole_init_count(), 2);

        // Starts at -1, so the 0 below must come from the other thread.
        long otherCount = -1;
        std::thread([&] { otherCount = Runtime::init_count(); }).join();
        EXPECT_EQ(otherCount, 0);

        OleUninitialize();
        OleUninitialize();
        OleUninitialize();  // one too many: nothing to undo
        EXPECT_EQ(Runtime::ole_init_count(), 0);
        // The two matched OLE calls took the count from 4 to 2. Had the surplus one also undone a
        // COM initialisation, this would be 1.
        EXPECT_EQ(Runtime::init_count(), 2);
        CoUninitialize();
        CoUninitialize();
        // One more than the two that remain: the count stops at zero and does not go negative,
        // which would spoil the next initialisation.
        CoUninitialize();
        EXPECT_EQ(Runtime::init_count(), 0);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);  // a fresh start
        CoUninitialize();
    }).join();
}

}  // namespace com_local_test
