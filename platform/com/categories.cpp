#include "platform/com/categories.h"

#include <algorithm>
#include <cstdio>

#include "platform/registry/registry.h"

namespace platform::com {

namespace {

using registry::HKEY_CLASSES_ROOT;
using registry::Key;

constexpr const char* kCategories = "Component Categories";
constexpr const char* kImplemented = "Implemented Categories";
constexpr const char* kRequired = "Required Categories";

std::string classPath(REFCLSID clsid) { return "CLSID\\" + clsid.to_string(); }

std::string localeName(LCID lcid) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(lcid));
    return text;
}

HRESULT addUnder(REFCLSID clsid, const char* list, std::span<const GUID> catids) {
    try {
        auto key = Key::create(HKEY_CLASSES_ROOT, classPath(clsid) + "\\" + list);
        if (!key) return REGDB_E_WRITEREGDB;
        for (const GUID& catid : catids)
            if (!key->createSub(catid.to_string())) return REGDB_E_WRITEREGDB;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT removeUnder(REFCLSID clsid, const char* list, std::span<const GUID> catids) {
    try {
        const std::string path = classPath(clsid) + "\\" + list;
        for (const GUID& catid : catids) {
            registry::LONG r = Key::deleteTree(HKEY_CLASSES_ROOT, path + "\\" + catid.to_string());
            if (r != registry::ERROR_SUCCESS && r != registry::ERROR_FILE_NOT_FOUND) return REGDB_E_WRITEREGDB;
        }
        // The list's key goes with its last category.
        if (auto key = Key::open(HKEY_CLASSES_ROOT, path); key && key->subkeys().empty() && key->valueNames().empty())
            Key::deleteTree(HKEY_CLASSES_ROOT, path);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// The GUIDs among a key's subkey names; other names are not categories and are passed over.
std::vector<GUID> guidsUnder(const std::string& path) {
    std::vector<GUID> out;
    if (auto key = Key::open(HKEY_CLASSES_ROOT, path))
        for (const auto& name : key->subkeys())
            if (auto guid = GUID::parse(name)) out.push_back(*guid);
    return out;
}

}  // namespace

HRESULT Categories::register_category(const GUID& catid, LCID lcid, std::string_view description) {
    try {
        auto key = Key::create(HKEY_CLASSES_ROOT, std::string(kCategories) + "\\" + catid.to_string());
        if (!key || !key->setString(localeName(lcid), description)) return REGDB_E_WRITEREGDB;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Categories::unregister_category(const GUID& catid) {
    registry::LONG r = Key::deleteTree(HKEY_CLASSES_ROOT, std::string(kCategories) + "\\" + catid.to_string());
    return r == registry::ERROR_SUCCESS || r == registry::ERROR_FILE_NOT_FOUND ? S_OK : REGDB_E_WRITEREGDB;
}

std::optional<std::string> Categories::description(const GUID& catid, LCID lcid) {
    auto key = Key::open(HKEY_CLASSES_ROOT, std::string(kCategories) + "\\" + catid.to_string());
    if (!key) return std::nullopt;
    if (auto text = key->getString(localeName(lcid))) return text;
    for (const auto& name : key->valueNames())
        if (!name.empty())
            if (auto text = key->getString(name)) return text;
    return std::string();
}

std::vector<GUID> Categories::categories() { return guidsUnder(kCategories); }

HRESULT Categories::register_implemented(REFCLSID clsid, std::span<const GUID> catids) {
    return addUnder(clsid, kImplemented, catids);
}
HRESULT Categories::register_required(REFCLSID clsid, std::span<const GUID> catids) {
    return addUnder(clsid, kRequired, catids);
}
HRESULT Categories::unregister_implemented(REFCLSID clsid, std::span<const GUID> catids) {
    return removeUnder(clsid, kImplemented, catids);
}
HRESULT Categories::unregister_required(REFCLSID clsid, std::span<const GUID> catids) {
    return removeUnder(clsid, kRequired, catids);
}
std::vector<GUID> Categories::implemented(REFCLSID clsid) {
    return guidsUnder(classPath(clsid) + "\\" + kImplemented);
}
std::vector<GUID> Categories::required(REFCLSID clsid) { return guidsUnder(classPath(clsid) + "\\" + kRequired); }

std::vector<CLSID> Categories::classes_implementing(const GUID& catid, std::span<const GUID> offered) {
    std::vector<CLSID> out;
    for (const CLSID& clsid : guidsUnder("CLSID")) {
        auto has = implemented(clsid);
        if (std::find(has.begin(), has.end(), catid) == has.end()) continue;
        auto wants = required(clsid);
        bool served = std::all_of(wants.begin(), wants.end(), [&](const GUID& w) {
            return std::find(offered.begin(), offered.end(), w) != offered.end();
        });
        if (served) out.push_back(clsid);
    }
    return out;
}

std::optional<std::string> Categories::user_type(REFCLSID clsid, DWORD form) {
    if (form < USERCLASSTYPE_FULL || form > USERCLASSTYPE_APPNAME) return std::nullopt;
    auto key = Key::open(HKEY_CLASSES_ROOT, classPath(clsid) + "\\AuxUserType\\" + std::to_string(form));
    if (!key) return std::nullopt;
    auto name = key->getString();
    if (!name || name->empty()) return std::nullopt;
    return name;
}

HRESULT Categories::set_user_type(REFCLSID clsid, DWORD form, std::string_view name) {
    if (form < USERCLASSTYPE_FULL || form > USERCLASSTYPE_APPNAME) return E_INVALIDARG;
    try {
        auto key = Key::create(HKEY_CLASSES_ROOT, classPath(clsid) + "\\AuxUserType\\" + std::to_string(form));
        if (!key || !key->setString({}, name)) return REGDB_E_WRITEREGDB;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::com
