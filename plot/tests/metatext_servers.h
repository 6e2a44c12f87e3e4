// The meta-text property dialog's test module: two servers registered under the "MetaText
// Servers" category, one offering three tags (one of them "Input", which only the designer's
// own server prompts for) and one offering none. Each logs when it is made and freed,
// module-wide, read and emptied through the module's two log entries.
#pragma once

#include <string>

#include "platform/com/com.h"
#include "platform/com/loader.h"

namespace metatext_servers {

inline constexpr const char* kThreeTagsProgId = "Orbel.ThreeTags.1";
inline constexpr const char* kNoTagsProgId = "Orbel.NoTags.1";
inline constexpr CLSID CLSID_ThreeTags{0x5B0E7C31, 0x1D2A, 0x4F60, {0x8C, 0x3B, 0x21, 0x9A, 0x47, 0x0E, 0x6D, 0x12}};
inline constexpr CLSID CLSID_NoTags{0x5B0E7C32, 0x1D2A, 0x4F60, {0x8C, 0x3B, 0x21, 0x9A, 0x47, 0x0E, 0x6D, 0x12}};
// Their short user type names and the three tags, in the server's order.
inline constexpr const char* kThreeTagsName = "Three Tags";
inline constexpr const char* kNoTagsName = "No Tags";
inline constexpr const char* kThreeTags = "<DRAWING>,<SHEET>,Input";

using LogFunction = const char* (*)();
using ClearFunction = void (*)();
inline constexpr const char* kLogEntry = "metatext_servers_log";
inline constexpr const char* kClearEntry = "metatext_servers_clear";

// The module loaded and registered in this test's registry, with its log entries; the
// functions are null when that failed (the reason in `error`).
struct Module {
    LogFunction log = nullptr;
    ClearFunction clear = nullptr;
    std::string error;
};

#ifdef METATEXT_SERVERS_MODULE
inline Module LoadModule() {
    Module out;
    auto* library = platform::com::ModuleLoader::load(METATEXT_SERVERS_MODULE, &out.error);
    if (!library) return out;
    auto registerServer = library->function<platform::com::HRESULT (*)()>("DllRegisterServer");
    if (!registerServer || registerServer() != platform::com::S_OK) {
        out.error = "registration failed";
        return out;
    }
    out.log = library->function<LogFunction>(kLogEntry);
    out.clear = library->function<ClearFunction>(kClearEntry);
    if (out.clear) out.clear();
    return out;
}
#endif

}  // namespace metatext_servers
