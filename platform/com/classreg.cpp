#include "platform/com/classreg.h"

#include <mutex>
#include <new>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/remote.h"

namespace platform::com {

namespace {

struct Publication {
    DWORD cookie;
    CLSID clsid;
    Ptr<IUnknown> object;
    IUnknown* identity;  // compared only, never called
};

struct Table {
    std::mutex lock;
    std::vector<Publication> entries;
    DWORD nextCookie = 1;
};

// Never destroyed: the class objects it holds belong to modules whose own teardown revokes
// them (revoke_object); what is left at exit is still reachable, not a leak.
Table& table() {
    static Table* t = new Table;
    return *t;
}

IUnknown* identityOf(IUnknown* object) {
    Ptr<IUnknown> id = Ptr<IUnknown>::query(object, IID_IUnknown);
    return id ? id.get() : object;
}

}  // namespace

HRESULT LocalClassRegistry::publish(REFCLSID clsid, IUnknown* classObject, DWORD kind, DWORD& cookie) {
    cookie = 0;
    if (!classObject || kind != REGCLS_MULTIPLEUSE) return E_INVALIDARG;
    Table& t = table();
    try {
        IUnknown* identity = identityOf(classObject);
        std::lock_guard guard(t.lock);
        for (const Publication& p : t.entries)
            if (p.clsid == clsid) return CO_E_OBJISREG;
        t.entries.push_back({t.nextCookie, clsid, Ptr<IUnknown>::retain_raw(classObject), identity});
        cookie = t.nextCookie++;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Other processes of the user reach it through its socket.
    HRESULT served = remote::serve(clsid, classObject);
    if (FAILED(served)) {
        DWORD failed = cookie;
        cookie = 0;
        revoke(failed);
        return served;
    }
    return S_OK;
}

HRESULT LocalClassRegistry::revoke(DWORD cookie) {
    Table& t = table();
    Ptr<IUnknown> gone;  // released outside the lock: its owner may publish or revoke
    CLSID clsid{};
    {
        std::lock_guard guard(t.lock);
        for (auto it = t.entries.begin(); it != t.entries.end(); ++it)
            if (it->cookie == cookie) {
                gone = std::move(it->object);
                clsid = it->clsid;
                t.entries.erase(it);
                break;
            }
    }
    if (!gone) return CO_E_OBJNOTREG;
    remote::stop_serving(clsid);
    return S_OK;
}

void LocalClassRegistry::revoke_object(IUnknown* classObject) {
    if (!classObject) return;
    Table& t = table();
    std::vector<Ptr<IUnknown>> gone;
    std::vector<CLSID> classes;
    {
        std::lock_guard guard(t.lock);
        for (auto it = t.entries.begin(); it != t.entries.end();)
            if (it->identity == classObject || it->object.get() == classObject) {
                gone.push_back(std::move(it->object));
                classes.push_back(it->clsid);
                it = t.entries.erase(it);
            } else {
                ++it;
            }
    }
    for (const CLSID& clsid : classes) remote::stop_serving(clsid);
}

HRESULT LocalClassRegistry::class_object(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Ptr<IUnknown> object;
    {
        Table& t = table();
        std::lock_guard guard(t.lock);
        for (const Publication& p : t.entries)
            if (p.clsid == clsid) object = p.object;
    }
    if (!object) return REGDB_E_CLASSNOTREG;
    HRESULT result = object->QueryInterface(iid, out);
    if (FAILED(result)) *out = nullptr;
    return result;
}

bool LocalClassRegistry::is_published(REFCLSID clsid) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    for (const Publication& p : t.entries)
        if (p.clsid == clsid) return true;
    return false;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, CLSCTX context, DWORD kind, DWORD* cookie) {
    if (!cookie) return E_INVALIDARG;
    *cookie = 0;
    if (!(context & CLSCTX_LOCAL_SERVER)) return E_INVALIDARG;
    return LocalClassRegistry::publish(clsid, classObject, kind, *cookie);
}

HRESULT CoRevokeClassObject(DWORD cookie) { return LocalClassRegistry::revoke(cookie); }

}  // namespace platform::com
