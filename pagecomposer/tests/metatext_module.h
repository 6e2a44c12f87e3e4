// The meta-text test module: a counting server registered under the "MetaText Servers"
// category and a stray one registered without it. Each logs what was asked of it, module-wide,
// read and emptied through the module's two log entries.
#pragma once

#include <string>

#include "platform/com/com.h"
#include "platform/com/loader.h"

namespace metatext_test {

inline constexpr const char* kCountingProgId = "Orbel.CountingTags.1";
inline constexpr const char* kStrayProgId = "Orbel.StrayTags.1";
inline constexpr CLSID CLSID_CountingTags{0x3C61D0A1, 0x52E4, 0x4B7E, {0x9A, 0x10, 0x6E, 0x21, 0x0B, 0x44, 0x7D, 0x91}};
inline constexpr CLSID CLSID_StrayTags{0x3C61D0A2, 0x52E4, 0x4B7E, {0x9A, 0x10, 0x6E, 0x21, 0x0B, 0x44, 0x7D, 0x91}};

// The log's entries, joined by "; ".
using LogFunction = const char* (*)();
using ClearFunction = void (*)();
inline constexpr const char* kLogEntry = "metatext_test_log";
inline constexpr const char* kClearEntry = "metatext_test_clear";

// The tag the counting server hands back no translation for.
inline constexpr const char* kSilentTag = "<SILENT>";

// The module loaded and registered in this test's registry, with its log entries; the
// functions are null when that failed (the reason in `error`).
struct Module {
    LogFunction log = nullptr;
    ClearFunction clear = nullptr;
    std::string error;
};

#ifdef METATEXT_TEST_MODULE
inline Module LoadModule() {
    Module out;
    auto* library = platform::com::ModuleLoader::load(METATEXT_TEST_MODULE, &out.error);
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

}  // namespace metatext_test
