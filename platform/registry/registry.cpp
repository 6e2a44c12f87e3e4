#include "platform/registry/registry.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <span>
#include <utility>
#include <unordered_map>

#include "platform/registry/hive.h"
#include "platform/sys/sys.h"

namespace platform::registry {

namespace {

using namespace detail;

using Path = std::vector<std::string>;  // folded names from the hive's root

// HKEY_CLASSES_ROOT is this key of HKEY_LOCAL_MACHINE, made with these names when missing.
const std::string_view classesRoot[] = {"SOFTWARE", "Classes"};

struct OpenKey {
    HiveFile* hive = nullptr;
    Path path;
    bool deleted = false;  // the key was deleted while open; it stays so even when made again
};

// What a handle stands for.
struct Target {
    HiveFile* hive = nullptr;
    Path path;
    bool predefined = false;     // predefined keys always exist
    OpenKey* open = nullptr;     // null for predefined keys
};

// The parts of a subkey path, empty ones dropped.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> names;
    for (std::size_t start = 0; start <= path.size();) {
        const auto end = std::min(path.find_first_of("\\/", start), path.size());
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

const Node* find(const Node& from, std::span<const std::string> path) {
    const Node* node = &from;
    for (const auto& name : path)
        if (!(node = node->child(name))) return nullptr;
    return node;
}

Node* find(Node& from, std::span<const std::string> path) {
    return const_cast<Node*>(find(static_cast<const Node&>(from), path));
}

// What a change did, and what to do once it is saved.
struct Change {
    bool changed = false;
    std::function<void()> then;
};

class Store {
public:
    std::mutex mutex;

    std::optional<Target> resolve(HKEY key) {
        if (key == HKEY_LOCAL_MACHINE) return Target{&hive("HKEY_LOCAL_MACHINE"), {}, true};
        if (key == HKEY_CURRENT_USER) return Target{&hive("HKEY_CURRENT_USER"), {}, true};
        if (key == HKEY_CLASSES_ROOT) {
            Path path;
            for (const auto name : classesRoot) path.push_back(fold(name));
            return Target{&hive("HKEY_LOCAL_MACHINE"), std::move(path), true};
        }
        const auto it = open_.find(reinterpret_cast<std::uintptr_t>(key));
        if (it == open_.end()) return std::nullopt;
        return Target{it->second.hive, it->second.path, false, &it->second};
    }

    HKEY add(HiveFile* hive, Path path) {
        // Numbers are never used again, so a closed handle stays invalid.
        if (next_ >= 0x80000000u && next_ <= 0x80000002u) next_ = 0x80000003u;  // the predefined keys
        const auto value = next_++;
        open_.emplace(value, OpenKey{hive, std::move(path)});
        return reinterpret_cast<HKEY>(value);
    }

    bool close(HKEY key) { return open_.erase(reinterpret_cast<std::uintptr_t>(key)) == 1; }

    void markDeleted(const HiveFile* hive, const Path& path) {
        for (auto& [value, key] : open_)
            if (key.hive == hive && key.path.size() >= path.size() && std::equal(path.begin(), path.end(), key.path.begin()))
                key.deleted = true;
    }

private:
    // The hive of that name in the current data folder.
    HiveFile& hive(const std::string& name) {
        auto file = sys::dataFolder() / "registry" / (name + ".txt");
        auto& slot = hives_[file];
        if (!slot) slot = std::make_unique<HiveFile>(name, file);
        return *slot;
    }

    std::map<fs::path, std::unique_ptr<HiveFile>> hives_;
    std::unordered_map<std::uintptr_t, OpenKey> open_;
    std::uintptr_t next_ = 0x10000;
};

// Never destroyed: keys held by other static objects may still be closed at exit.
Store& store() {
    static Store& s = *new Store;
    return s;
}

// Runs read(node, target) on the key the handle stands for, as the hive's file now has it.
template <class F>
LONG readKey(HKEY key, F&& read) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto target = s.resolve(key);
    if (!target) return ERROR_INVALID_HANDLE;
    if (target->open && target->open->deleted) return ERROR_KEY_DELETED;
    target->hive->refresh();
    const Node empty;
    const Node* node = find(target->hive->root(), target->path);
    if (!node) {
        if (!target->predefined) {
            target->open->deleted = true;  // by another process
            return ERROR_KEY_DELETED;
        }
        node = &empty;
    }
    return read(*node, *target);
}

// Runs change(root, node, target, change) under the hive's lock, on the file as it is now,
// and saves when something changed. A predefined key that is not there yet is made when
// makeRoot says so, else it reads as empty.
template <class F>
LONG changeKey(HKEY key, bool makeRoot, F&& change) {
    auto& s = store();
    std::lock_guard lock(s.mutex);
    auto target = s.resolve(key);
    if (!target) return ERROR_INVALID_HANDLE;
    if (target->open && target->open->deleted) return ERROR_KEY_DELETED;
    FileLock fileLock;
    if (const LONG r = fileLock.acquire(target->hive->lockFile()); r != ERROR_SUCCESS) return r;
    HiveFile& hive = *target->hive;
    hive.refresh();
    if (!hive.readable()) return ERROR_ACCESS_DENIED;
    Change done;
    Node& root = hive.root();
    Node empty;
    Node* node = find(root, target->path);
    if (!node) {
        if (!target->predefined) {
            target->open->deleted = true;
            return ERROR_KEY_DELETED;
        }
        node = &empty;
        if (makeRoot) {
            node = &root;
            for (const auto name : classesRoot) node = &node->ensureChild(name);
            done.changed = true;
        }
    }
    const LONG result = change(root, *node, *target, done);
    if (result != ERROR_SUCCESS) {
        if (done.changed) hive.forget();
        return result;
    }
    if (done.changed) {
        if (const LONG saved = hive.save(); saved != ERROR_SUCCESS) {
            hive.forget();
            return saved;
        }
    }
    if (done.then) done.then();
    return ERROR_SUCCESS;
}

void setValueOf(Node& node, std::string_view name, DWORD type, std::vector<BYTE> data, Change& done) {
    auto [it, added] = node.values.try_emplace(fold(name));
    Value& value = it->second;
    if (!added && value.type == type && value.data == data) return;
    if (added) value.name = std::string(name);  // an existing value keeps its name's case
    value.type = type;
    value.data = std::move(data);
    done.changed = true;
}

bool validKeyNames(const std::vector<std::string_view>& names) {
    return std::all_of(names.begin(), names.end(), validKeyName);
}

// The key at names below node (depth keys below its hive's root), made with every key missing
// on the way; null when it would lie deeper than the store allows. made tells whether the
// last key was made.
Node* ensureKeys(Node& node, std::size_t depth, const std::vector<std::string_view>& names, Change& done,
                 bool& made) {
    if (depth + names.size() > maxDepth) return nullptr;
    Node* at = &node;
    made = false;
    for (const auto name : names) {
        at = &at->ensureChild(name, &made);
        done.changed |= made;
    }
    return at;
}

LONG openKey(HKEY key, std::string_view subKey, HKEY* result) {
    const auto names = splitPath(subKey);
    return readKey(key, [&](const Node& node, Target& target) {
        Path path = target.path;
        const Node* at = &node;
        for (const auto name : names) {
            path.push_back(fold(name));
            if (!(at = at->child(path.back()))) return ERROR_FILE_NOT_FOUND;
        }
        *result = names.empty() && target.predefined ? key : store().add(target.hive, std::move(path));
        return ERROR_SUCCESS;
    });
}

LONG createKey(HKEY key, std::string_view subKey, HKEY* result, DWORD* disposition) {
    const auto names = splitPath(subKey);
    if (!validKeyNames(names)) return ERROR_BADKEY;
    return changeKey(key, true, [&](Node&, Node& node, Target& target, Change& done) {
        bool made = false;
        if (!ensureKeys(node, target.path.size(), names, done, made)) return ERROR_BADKEY;
        Path path = target.path;
        for (const auto name : names) path.push_back(fold(name));
        done.then = [&, hive = target.hive, path = std::move(path), predefined = target.predefined, made]() mutable {
            *result = names.empty() && predefined ? key : store().add(hive, std::move(path));
            if (disposition) *disposition = made ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        };
        return ERROR_SUCCESS;
    });
}

LONG queryValue(HKEY key, std::string_view name, Value& out) {
    return readKey(key, [&](const Node& node, Target&) {
        const auto it = node.values.find(fold(name));
        if (it == node.values.end()) return ERROR_FILE_NOT_FOUND;
        out = it->second;
        return ERROR_SUCCESS;
    });
}

LONG setValue(HKEY key, std::string_view name, DWORD type, std::vector<BYTE> data) {
    if (name.size() > maxValueName || name.find('\0') != std::string_view::npos) return ERROR_INVALID_PARAMETER;
    data = normalizeData(type, std::move(data));
    return changeKey(key, true, [&](Node&, Node& node, Target&, Change& done) {
        setValueOf(node, name, type, std::move(data), done);
        return ERROR_SUCCESS;
    });
}

LONG deleteValue(HKEY key, std::string_view name) {
    return changeKey(key, false, [&](Node&, Node& node, Target&, Change& done) {
        if (node.values.erase(fold(name)) == 0) return ERROR_FILE_NOT_FOUND;
        done.changed = true;
        return ERROR_SUCCESS;
    });
}

LONG deleteKey(HKEY key, std::string_view subKey) {
    const auto names = splitPath(subKey);
    return changeKey(key, false, [&](Node& root, Node&, Target& target, Change& done) {
        if (names.empty() && target.predefined) return ERROR_ACCESS_DENIED;
        Path path = target.path;
        for (const auto name : names) path.push_back(fold(name));
        if (path.empty()) return ERROR_ACCESS_DENIED;  // a hive's root
        Node* parent = find(root, std::span(path).first(path.size() - 1));
        if (!parent || parent->children.erase(path.back()) == 0) return ERROR_FILE_NOT_FOUND;
        done.changed = true;
        done.then = [hive = target.hive, path = std::move(path)] { store().markDeleted(hive, path); };
        return ERROR_SUCCESS;
    });
}

// The index-th subkey or value in case-insensitive order.
LONG subkeyAt(HKEY key, DWORD index, std::string& name) {
    return readKey(key, [&](const Node& node, Target&) {
        if (index >= node.children.size()) return ERROR_NO_MORE_ITEMS;
        name = std::next(node.children.begin(), index)->second->name;
        return ERROR_SUCCESS;
    });
}

LONG valueAt(HKEY key, DWORD index, Value& value) {
    return readKey(key, [&](const Node& node, Target&) {
        if (index >= node.values.size()) return ERROR_NO_MORE_ITEMS;
        value = std::next(node.values.begin(), index)->second;
        return ERROR_SUCCESS;
    });
}

// Copies a name and its zero into a caller's buffer of *size bytes.
LONG giveName(const std::string& name, char* buffer, DWORD* size) {
    if (*size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

std::string_view text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

}  // namespace

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD, DWORD, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return openKey(key, text(subKey), result);
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, DWORD, void*, HKEY* result,
                    DWORD* disposition) {
    if (!result || !subKey) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return createKey(key, subKey, result, disposition);
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    auto& s = store();
    std::lock_guard lock(s.mutex);
    return s.close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize) {
    if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    Value value;
    if (const LONG r = queryValue(key, text(valueName), value); r != ERROR_SUCCESS) return r;
    if (type) *type = value.type;
    if (!dataSize) return ERROR_SUCCESS;
    const auto size = static_cast<DWORD>(value.data.size());
    if (data && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (data && size) std::memcpy(data, value.data.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    return setValue(key, text(valueName), type, data ? std::vector<BYTE>(data, data + dataSize) : std::vector<BYTE>());
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                  DWORD* classSize, void*) {
    if (!name || !nameSize || reserved || (className && !classSize)) return ERROR_INVALID_PARAMETER;
    std::string found;
    if (const LONG r = subkeyAt(key, index, found); r != ERROR_SUCCESS) return r;
    if (const LONG r = giveName(found, name, nameSize); r != ERROR_SUCCESS) return r;
    if (className && *classSize) *className = '\0';
    if (classSize) *classSize = 0;
    return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* dataSize) {
    if (!name || !nameSize || reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    Value value;
    if (const LONG r = valueAt(key, index, value); r != ERROR_SUCCESS) return r;
    const auto size = static_cast<DWORD>(value.data.size());
    if (type) *type = value.type;
    const bool dataFits = !data || *dataSize >= size;
    if (*nameSize < value.name.size() + 1 || !dataFits) {
        if (*nameSize < value.name.size() + 1) *nameSize = static_cast<DWORD>(value.name.size() + 1);
        if (dataSize) *dataSize = size;
        return ERROR_MORE_DATA;
    }
    giveName(value.name, name, nameSize);
    if (data && size) std::memcpy(data, value.data.data(), size);
    if (dataSize) *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, const char* valueName) { return deleteValue(key, text(valueName)); }

LONG RegDeleteKey(HKEY key, const char* subKey) {
    if (!subKey) return ERROR_INVALID_PARAMETER;
    return deleteKey(key, subKey);
}

LONG RegQueryValue(HKEY key, const char* subKey, char* data, LONG* dataSize) {
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    const auto names = splitPath(text(subKey));
    std::string value;
    const LONG r = readKey(key, [&](const Node& node, Target&) {
        const Node* at = &node;
        for (const auto name : names)
            if (!(at = at->child(fold(name)))) return ERROR_FILE_NOT_FOUND;
        const auto it = at->values.find("");
        if (it == at->values.end()) return ERROR_SUCCESS;  // a key without a default value reads as ""
        if (it->second.type != REG_SZ && it->second.type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
        const auto& bytes = it->second.data;
        value.assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), BYTE{0}));
        return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS || !dataSize) return r;
    const auto size = static_cast<LONG>(value.size() + 1);
    if (data && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (data) std::memcpy(data, value.c_str(), value.size() + 1);
    *dataSize = size;
    return ERROR_SUCCESS;
}

LONG RegSetValue(HKEY key, const char* subKey, DWORD type, const char* data, DWORD) {
    if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
    const auto names = splitPath(text(subKey));
    if (!validKeyNames(names)) return ERROR_BADKEY;
    return changeKey(key, true, [&](Node&, Node& node, Target& target, Change& done) {
        bool made = false;
        Node* at = ensureKeys(node, target.path.size(), names, done, made);
        if (!at) return ERROR_BADKEY;
        setValueOf(*at, "", REG_SZ, normalizeData(REG_SZ, bytesOf(data)), done);
        return ERROR_SUCCESS;
    });
}

// The class for our own code.

std::optional<Key> Key::open(HKEY root, std::string_view path) {
    HKEY handle = nullptr;
    if (openKey(root, path, &handle) != ERROR_SUCCESS) return std::nullopt;
    return Key(handle);
}

std::optional<Key> Key::create(HKEY root, std::string_view path) {
    HKEY handle = nullptr;
    if (createKey(root, path, &handle, nullptr) != ERROR_SUCCESS) return std::nullopt;
    return Key(handle);
}

bool Key::exists(HKEY root, std::string_view path) { return open(root, path).has_value(); }

LONG Key::deleteTree(HKEY root, std::string_view path) { return deleteKey(root, path); }

Key::Key(Key&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Key& Key::operator=(Key&& other) noexcept {
    if (this != &other) {
        if (handle_) RegCloseKey(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Key::~Key() {
    if (handle_) RegCloseKey(handle_);
}

std::optional<Key> Key::openSub(std::string_view path) const { return open(handle_, path); }

std::optional<Key> Key::createSub(std::string_view path) const { return create(handle_, path); }

std::optional<std::string> Key::getString(std::string_view name) const {
    Value value;
    if (queryValue(handle_, name, value) != ERROR_SUCCESS || (value.type != REG_SZ && value.type != REG_EXPAND_SZ))
        return std::nullopt;
    return std::string(value.data.begin(), std::find(value.data.begin(), value.data.end(), BYTE{0}));
}

std::optional<std::uint32_t> Key::getDword(std::string_view name) const {
    Value value;
    if (queryValue(handle_, name, value) != ERROR_SUCCESS || value.type != REG_DWORD || value.data.size() != 4)
        return std::nullopt;
    const auto& d = value.data;
    return std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 | std::uint32_t(d[3]) << 24;
}

bool Key::setString(std::string_view name, std::string_view value, DWORD type) {
    return setValue(handle_, name, type, bytesOf(value)) == ERROR_SUCCESS;
}

bool Key::setDword(std::string_view name, std::uint32_t value) {
    return setValue(handle_, name, REG_DWORD, dwordBytes(value)) == ERROR_SUCCESS;
}

bool Key::setBinary(std::string_view name, std::span<const std::uint8_t> bytes) {
    return setValue(handle_, name, REG_BINARY, {bytes.begin(), bytes.end()}) == ERROR_SUCCESS;
}

bool Key::deleteValue(std::string_view name) { return registry::deleteValue(handle_, name) == ERROR_SUCCESS; }

std::vector<std::string> Key::subkeys() const {
    std::vector<std::string> names;
    readKey(handle_, [&](const Node& node, Target&) {
        for (const auto& [folded, child] : node.children) names.push_back(child->name);
        return ERROR_SUCCESS;
    });
    return names;
}

std::vector<std::string> Key::valueNames() const {
    std::vector<std::string> names;
    readKey(handle_, [&](const Node& node, Target&) {
        for (const auto& [folded, value] : node.values) names.push_back(value.name);
        return ERROR_SUCCESS;
    });
    return names;
}

}  // namespace platform::registry
