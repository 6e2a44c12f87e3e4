/*
 * Looks a name up in two places, in order: a process-wide map of factories, then the COM
 * registration. Each use of the map upper-cases the name and holds the one lock. The check and the
 * creation go through the same two helpers, so they agree on which names qualify.
 */
#include "platform/forms/embed.h"

#include <map>
#include <mutex>

#include "platform/com/categories.h"
#include "platform/com/runtime.h"
#include "platform/vb/error.h"

namespace platform::forms {

namespace {

constexpr std::int32_t kCannotCreateEmbedded = 31032;

struct Registered {
    std::mutex lock;
    std::map<std::string, EmbeddableClasses::Factory> factories;  // by upper-case name
};

// Made on first use and not deleted, so a call made while the process exits still finds the map.
Registered& registered() {
    static Registered* r = new Registered;
    return *r;
}

std::string upper(std::string_view s) {
    std::string u(s);
    // Only ASCII letters are folded, whatever the locale; other bytes, UTF-8 ones among them, must
    // match exactly.
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// Returns a copy, so the factory runs after the lock is released; an empty function means none.
EmbeddableClasses::Factory factoryOf(std::string_view progID) {
    Registered& r = registered();
    std::lock_guard hold(r.lock);
    const auto it = r.factories.find(upper(progID));
    return it == r.factories.end() ? EmbeddableClasses::Factory() : it->second;
}

// The class a program name stands for, when its registration puts it in the category.
bool categorisedClass(std::string_view progID, CLSID& clsid) {
    // `clsid` may be filled even when the answer is false, so callers use it only on true.
    if (progID.empty() || FAILED(com::Runtime::clsid_from_progid(progID, clsid))) return false;
    for (const GUID& catid : com::Categories::implemented(clsid))
        if (catid == CATID_OrbelFormComponents) return true;
    return false;
}

[[noreturn]] void cannotCreate() {
    throw vb::VbError(kCannotCreateEmbedded, {}, "Unable to create embedded object");
}

}  // namespace

void EmbeddableClasses::add(std::string progID, Factory factory) {
    Registered& r = registered();
    std::lock_guard hold(r.lock);
    r.factories[upper(progID)] = std::move(factory);
}

void EmbeddableClasses::remove(std::string_view progID) {
    Registered& r = registered();
    std::lock_guard hold(r.lock);
    r.factories.erase(upper(progID));
}

HRESULT EmbeddableClasses::register_category() {
    return com::Categories::register_category(CATID_OrbelFormComponents, 0x409, kFormComponentsDescription);
}

bool EmbeddableClasses::allowed(std::string_view progID) {
    if (factoryOf(progID)) return true;
    CLSID clsid{};
    return categorisedClass(progID, clsid);
}

com::Ptr<IUnknown> EmbeddableClasses::create(std::string_view progID) {
    if (const Factory f = factoryOf(progID)) {
        com::Ptr<IUnknown> made = f();
        // A factory that returns null ends in the same error as a name that is not allowed.
        if (!made) cannotCreate();
        return made;
    }
    CLSID clsid{};
    if (!categorisedClass(progID, clsid)) cannotCreate();
    com::Ptr<IUnknown> made;
    if (FAILED(com::Runtime::create(clsid, nullptr, IID_IUnknown, reinterpret_cast<void**>(made.put()))) || !made)
        cannotCreate();
    return made;
}

}  // namespace platform::forms
