// The registry store: keys holding typed values in three hives, HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER, each a text file in the data folder, and HKEY_CLASSES_ROOT, a view of
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes. Keys and value names compare without regard to case
// and keep the case they were created with; subkeys and values enumerate in case-insensitive
// order. Every change is written at once, atomically, under a lock that other processes
// respect, and each call sees what other processes wrote before it.
//
// The Win32-named calls take UTF-8 text and answer the Windows result codes; they and their
// types and constants are also visible at global scope, as the components expect.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/export.h"

namespace platform::registry {

struct HKEY__;
using HKEY = HKEY__*;  // an open key; never dereferenced
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;

// The predefined keys: always open, never closed.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});

// Value types. Other numbers are kept as given, with their bytes.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_DATA = 13;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADKEY = 1010;
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr LONG ERROR_KEY_DELETED = 1018;

// Access rights: accepted, not enforced.
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Paths separate keys with '\' ('/' too); empty parts are ignored. A null or empty subkey
// names the key itself. A key name has 1 to 255 bytes and no control character (making one
// that has not answers ERROR_BADKEY), a path at most 512 keys below its hive's root.
PLATFORM_REGISTRY_API LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, DWORD samDesired,
                                        HKEY* result);
// Makes the missing keys of the path; *disposition says whether the last one was made.
PLATFORM_REGISTRY_API LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* className,
                                          DWORD options, DWORD samDesired, void* security, HKEY* result,
                                          DWORD* disposition);
PLATFORM_REGISTRY_API LONG RegCloseKey(HKEY key);
// A null or empty name is the key's default value. Without data, *dataSize receives the size;
// with a buffer too small, ERROR_MORE_DATA and *dataSize the size needed. Strings are stored
// with their terminating zero (added when the writer left it out), so it is counted here.
PLATFORM_REGISTRY_API LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type,
                                           BYTE* data, DWORD* dataSize);
PLATFORM_REGISTRY_API LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type,
                                         const BYTE* data, DWORD dataSize);
// Subkeys and values by index in case-insensitive order; ERROR_NO_MORE_ITEMS past the last.
// *nameSize is the buffer's size in bytes; on success the name's length without its zero, on
// ERROR_MORE_DATA the size needed with it. The class is always empty and the last write time
// is not kept (the pointer is left alone).
PLATFORM_REGISTRY_API LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                                        char* className, DWORD* classSize, void* lastWriteTime);
PLATFORM_REGISTRY_API LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                                        DWORD* type, BYTE* data, DWORD* dataSize);
PLATFORM_REGISTRY_API LONG RegDeleteValue(HKEY key, const char* valueName);
// Deletes the key with all its subkeys; an empty subkey deletes the open key itself (never a
// predefined one: ERROR_ACCESS_DENIED). Handles open on deleted keys answer ERROR_KEY_DELETED.
PLATFORM_REGISTRY_API LONG RegDeleteKey(HKEY key, const char* subKey);
// The default value of a subkey as text (REG_SZ): an existing key without one reads as "".
PLATFORM_REGISTRY_API LONG RegQueryValue(HKEY key, const char* subKey, char* data, LONG* dataSize);
// Sets the default value of a subkey, made when missing, to the text (type REG_SZ only;
// dataSize is not used: the text runs to its zero).
PLATFORM_REGISTRY_API LONG RegSetValue(HKEY key, const char* subKey, DWORD type, const char* data,
                                       DWORD dataSize);

// An open key for our own code: move-only, closed when it goes. Every method of a key that
// has been deleted fails (nullopt, false or empty).
class PLATFORM_REGISTRY_API Key {
public:
    static std::optional<Key> open(HKEY root, std::string_view path);    // nullopt when absent
    static std::optional<Key> create(HKEY root, std::string_view path);  // makes missing keys
    static bool exists(HKEY root, std::string_view path);
    static LONG deleteTree(HKEY root, std::string_view path);            // key and subkeys

    Key(Key&& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key();

    std::optional<Key> openSub(std::string_view path) const;
    std::optional<Key> createSub(std::string_view path) const;
    // REG_SZ or REG_EXPAND_SZ, up to its first zero; {} = the default value.
    std::optional<std::string> getString(std::string_view name = {}) const;
    std::optional<std::uint32_t> getDword(std::string_view name) const;
    bool setString(std::string_view name, std::string_view value, DWORD type = REG_SZ);
    bool setDword(std::string_view name, std::uint32_t value);
    bool setBinary(std::string_view name, std::span<const std::uint8_t> bytes);
    bool deleteValue(std::string_view name);
    std::vector<std::string> subkeys() const;     // names as created, case-insensitive order
    std::vector<std::string> valueNames() const;  // "" for the default value when set
    HKEY handle() const { return handle_; }

private:
    explicit Key(HKEY handle) : handle_(handle) {}
    HKEY handle_ = nullptr;
};

}  // namespace platform::registry

using platform::registry::BYTE;
using platform::registry::DWORD;
using platform::registry::HKEY;
using platform::registry::LONG;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_CURRENT_USER;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::REG_NONE;
using platform::registry::REG_SZ;
using platform::registry::REG_EXPAND_SZ;
using platform::registry::REG_BINARY;
using platform::registry::REG_DWORD;
using platform::registry::REG_MULTI_SZ;
using platform::registry::ERROR_SUCCESS;
using platform::registry::ERROR_FILE_NOT_FOUND;
using platform::registry::ERROR_ACCESS_DENIED;
using platform::registry::ERROR_INVALID_HANDLE;
using platform::registry::ERROR_INVALID_DATA;
using platform::registry::ERROR_INVALID_PARAMETER;
using platform::registry::ERROR_MORE_DATA;
using platform::registry::ERROR_NO_MORE_ITEMS;
using platform::registry::ERROR_BADKEY;
using platform::registry::ERROR_REGISTRY_IO_FAILED;
using platform::registry::ERROR_KEY_DELETED;
using platform::registry::KEY_READ;
using platform::registry::KEY_WRITE;
using platform::registry::KEY_ALL_ACCESS;
using platform::registry::REG_OPTION_NON_VOLATILE;
using platform::registry::REG_CREATED_NEW_KEY;
using platform::registry::REG_OPENED_EXISTING_KEY;
using platform::registry::RegOpenKeyEx;
using platform::registry::RegCreateKeyEx;
using platform::registry::RegCloseKey;
using platform::registry::RegQueryValueEx;
using platform::registry::RegSetValueEx;
using platform::registry::RegEnumKeyEx;
using platform::registry::RegEnumValue;
using platform::registry::RegDeleteValue;
using platform::registry::RegDeleteKey;
using platform::registry::RegQueryValue;
using platform::registry::RegSetValue;
