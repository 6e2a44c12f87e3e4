// Module resources: each module (the engine, a component library) has one table of strings,
// bitmaps and cursors by 16-bit ID, registered when the module loads (a static
// ModuleResources in the module) and dropped when it unloads. A module is then addressed by
// its HINSTANCE, found by name with GetModuleHandle. A missing table and a missing entry
// answer alike. Bitmaps and cursor pictures are packed DIB bytes; platform_gdi
// (LoadBitmap) and platform_window (LoadCursor) turn them into objects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/export.h"

namespace platform::win {

// A module's handle: a table slot and generation, 0 none (forged and stale find nothing).
using HINSTANCE = std::uint32_t;

struct CursorResource {
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint8_t> picture;  // packed DIB
    std::vector<std::uint8_t> mask;     // packed 1-bit DIB, white = see-through; may be empty
};

struct ResourceTable {
    std::map<std::uint16_t, std::string> strings;
    std::map<std::uint16_t, std::vector<std::uint8_t>> bitmaps;  // packed DIBs
    std::map<std::uint16_t, CursorResource> cursors;
};

// Registers a module's table under its name (ASCII case folded); 0 for an empty name or a
// name already registered.
PLATFORM_WIN_API HINSTANCE registerModuleResources(std::string_view module, ResourceTable table);
PLATFORM_WIN_API bool unregisterModuleResources(HINSTANCE module);
// The module registered under a name, 0 when none is.
PLATFORM_WIN_API HINSTANCE GetModuleHandle(std::string_view module);

// Entries by ID; nullopt for a missing module, an ID beyond 16 bits or a missing entry.
PLATFORM_WIN_API std::optional<std::string> findStringResource(HINSTANCE module, unsigned id);
PLATFORM_WIN_API std::optional<std::vector<std::uint8_t>> findBitmapResource(HINSTANCE module,
                                                                             unsigned id);
PLATFORM_WIN_API std::optional<CursorResource> findCursorResource(HINSTANCE module, unsigned id);

// Copies at most size - 1 bytes of the string and a terminating zero; answers the bytes
// copied, 0 when the string is missing (the buffer then holds an empty string) or size < 1.
PLATFORM_WIN_API int LoadString(HINSTANCE module, unsigned id, char* buffer, int size);

// Registers the table for the life of the object: a module keeps one as a static, so its
// resources come and go with it.
class PLATFORM_WIN_API ModuleResources {
public:
    ModuleResources(std::string_view module, ResourceTable table);
    ~ModuleResources();
    ModuleResources(const ModuleResources&) = delete;
    ModuleResources& operator=(const ModuleResources&) = delete;
    HINSTANCE handle() const { return handle_; }

private:
    HINSTANCE handle_ = 0;
};

}  // namespace platform::win
