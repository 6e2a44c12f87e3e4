/*
 * Keeps a process-wide registry of resource tables by module name and handle. Registering adds a
 * module under the lock; a lookup takes a shared reference to its table under the same lock, then
 * searches the table unlocked and returns a copy. That works because a table is const once
 * registered.
 */
#include "platform/win/resources.h"

#include <mutex>

#include "platform/sys/sys.h"
#include "platform/win/handle_table.h"

namespace platform::win {

namespace {

struct Module {
    std::string name;
    std::shared_ptr<const ResourceTable> table;
};

// The map owns the modules and the handle table points at them, so both must change together under
// the lock.
struct Registry {
    std::mutex lock;
    HandleTable<Module> handles;
    std::map<HINSTANCE, std::unique_ptr<Module>> modules;
};

Registry& registry() {
    // Built on first use. A static ModuleResources reaches it from its constructor, so the
    // registry is destroyed after that object.
    static Registry r;
    return r;
}

// The table behind a handle, kept alive for the caller even if the module goes meanwhile.
std::shared_ptr<const ResourceTable> tableOf(HINSTANCE module) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    const Module* m = r.handles.find(module);
    return m ? m->table : nullptr;
}

// The caller must hold the lock. Names are unique without regard to case, so the first match is
// the only one.
HINSTANCE byName(const Registry& r, std::string_view module) {
    for (const auto& [h, m] : r.modules)
        if (sys::equalsNoCase(m->name, module)) return h;
    return 0;
}

}  // namespace

HINSTANCE registerModuleResources(std::string_view module, ResourceTable table) {
    if (module.empty()) return 0;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Checked under the same lock as the insertion, so two threads cannot both register one name.
    if (byName(r, module)) return 0;
    auto m = std::make_unique<Module>(
        Module{std::string(module), std::make_shared<const ResourceTable>(std::move(table))});
    const HINSTANCE h = r.handles.add(m.get());
    // With no handle, m still owns the module and frees it on return.
    if (h) r.modules[h] = std::move(m);
    return h;
}

bool unregisterModuleResources(HINSTANCE module) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (!r.handles.remove(module)) return false;
    // Frees the module, but a lookup already holding its table can finish.
    r.modules.erase(module);
    return true;
}

HINSTANCE GetModuleHandle(std::string_view module) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return byName(r, module);
}

std::optional<std::string> findStringResource(HINSTANCE module, unsigned id) {
    auto t = tableOf(module);
    // Checked before the cast, which would turn 0x10001 into id 1.
    if (!t || id > 0xFFFF) return std::nullopt;
    auto it = t->strings.find(static_cast<std::uint16_t>(id));
    if (it == t->strings.end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<std::uint8_t>> findBitmapResource(HINSTANCE module, unsigned id) {
    auto t = tableOf(module);
    if (!t || id > 0xFFFF) return std::nullopt;
    auto it = t->bitmaps.find(static_cast<std::uint16_t>(id));
    if (it == t->bitmaps.end()) return std::nullopt;
    return it->second;
}

std::optional<CursorResource> findCursorResource(HINSTANCE module, unsigned id) {
    auto t = tableOf(module);
    if (!t || id > 0xFFFF) return std::nullopt;
    auto it = t->cursors.find(static_cast<std::uint16_t>(id));
    if (it == t->cursors.end()) return std::nullopt;
    return it->second;
}

int LoadString(HINSTANCE module, unsigned id, char* buffer, int size) {
    if (!buffer || size < 1) return 0;
    const auto s = findStringResource(module, id);
    // One byte is kept for the terminator: an 8-byte string with size 5 copies 4 bytes and returns
    // 4. A missing string gives an empty buffer and 0.
    const std::size_t n = s ? std::min(s->size(), static_cast<std::size_t>(size - 1)) : 0;
    if (n) s->copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

ModuleResources::ModuleResources(std::string_view module, ResourceTable table)
    : handle_(registerModuleResources(module, std::move(table))) {}

ModuleResources::~ModuleResources() {
    // The handle is 0 when registration was refused, so a duplicate does not remove the first
    // holder's module.
    if (handle_) unregisterModuleResources(handle_);
}

}  // namespace platform::win
