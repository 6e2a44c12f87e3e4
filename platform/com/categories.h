// Component categories and user type names, kept in the registry store as the category
// manager keeps them:
//   Component Categories\{CATID}           "409" (the locale in hexadecimal) = description
//   CLSID\{CLSID}\Implemented Categories\{CATID}
//   CLSID\{CLSID}\Required Categories\{CATID}
//   CLSID\{CLSID}\AuxUserType\1, 2, 3     default value = full name, short name, application
// all under HKEY_CLASSES_ROOT (HKLM\SOFTWARE\Classes). Lists come in the store's order of
// names (case-insensitive), which callers show, so it is part of the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/runtime_export.h"

namespace platform::com {

using LCID = std::uint32_t;
using DWORD = std::uint32_t;

inline constexpr HRESULT REGDB_E_WRITEREGDB = make_hresult(0x80040151u);
inline constexpr HRESULT REGDB_E_KEYMISSING = make_hresult(0x80040152u);

// The forms of a user type name, as the store numbers them.
inline constexpr DWORD USERCLASSTYPE_FULL = 1;
inline constexpr DWORD USERCLASSTYPE_SHORT = 2;
inline constexpr DWORD USERCLASSTYPE_APPNAME = 3;

class PLATFORM_COM_RUNTIME_API Categories {
public:
    // A category with its description in one locale (other locales' descriptions stay).
    static HRESULT register_category(const GUID& catid, LCID lcid, std::string_view description);
    // The category's key with all its descriptions.
    static HRESULT unregister_category(const GUID& catid);
    // The description in that locale, else in any locale it has; nothing for an unknown
    // category.
    static std::optional<std::string> description(const GUID& catid, LCID lcid = 0x409);
    static std::vector<GUID> categories();

    // What a class implements and what it requires of its container. Registering adds to
    // what is there; unregistering takes away only the categories named.
    static HRESULT register_implemented(REFCLSID clsid, std::span<const GUID> catids);
    static HRESULT register_required(REFCLSID clsid, std::span<const GUID> catids);
    static HRESULT unregister_implemented(REFCLSID clsid, std::span<const GUID> catids);
    static HRESULT unregister_required(REFCLSID clsid, std::span<const GUID> catids);
    static std::vector<GUID> implemented(REFCLSID clsid);
    static std::vector<GUID> required(REFCLSID clsid);

    // The registered classes that implement the category and require nothing beyond the
    // categories offered (none offered: only classes that require none), in CLSID order.
    static std::vector<CLSID> classes_implementing(const GUID& catid, std::span<const GUID> offered = {});

    // The user type name of a form (1 to 3); nothing when the class has none of that form.
    static std::optional<std::string> user_type(REFCLSID clsid, DWORD form);
    // E_INVALIDARG for a form outside 1 to 3.
    static HRESULT set_user_type(REFCLSID clsid, DWORD form, std::string_view name);
};

}  // namespace platform::com
