// Operating-system services: environment, folders, file status and the path rules
// shared by the whole tree (both separators on input, names found whatever their case).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/export.h"

namespace platform::sys {

namespace fs = std::filesystem;

// Environment.
PLATFORM_SYS_API std::optional<std::string> getEnv(const char* name);  // nullopt when unset
PLATFORM_SYS_API void setEnv(const char* name, const std::string& value);
PLATFORM_SYS_API void unsetEnv(const char* name);

// The system's temporary folder (TMPDIR, else /tmp), without a trailing separator.
PLATFORM_SYS_API fs::path tempFolder();
// The folder of the running executable.
PLATFORM_SYS_API fs::path programFolder();
// The process's current folder; empty when it cannot be read.
PLATFORM_SYS_API fs::path currentFolder();
// Makes a folder the process's current folder: 0, or the errno of the failure.
PLATFORM_SYS_API int setCurrentFolder(const fs::path& folder);
// Whether the current folder is the one `folder` names as the system spells it (absolute,
// without symbolic links, "." or "..", doubled or trailing separators): making it current
// again would change nothing. Cheaper than doing so; false when the current folder cannot
// be read.
PLATFORM_SYS_API bool isCurrentFolder(std::string_view folder);
// The path made absolute against the current folder; as given when that cannot be read.
PLATFORM_SYS_API fs::path absolutePath(const fs::path& path);
// The data folder: $ORBEL_HOME, else ~/.local/share/orbel. Created when missing.
PLATFORM_SYS_API fs::path dataFolder();

struct PLATFORM_SYS_API FileStatus {
    bool isDirectory = false;
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::time_t accessed = 0;
    std::time_t created = 0;  // status change time on this platform
    std::uint32_t mode = 0;
};
// 0 on success, else the errno of the failed status call (ENOENT when nothing is there).
PLATFORM_SYS_API int fileStatus(const std::string& path, FileStatus& out);

// Path text as the components write it: '\' and '/' both separate; a leading drive
// designator ("C:") is dropped; the result uses '/'.
PLATFORM_SYS_API std::string normalizeSeparators(std::string_view text);
PLATFORM_SYS_API fs::path fromText(std::string_view text);
// The text after the last separator of either kind; the whole text when there is none.
PLATFORM_SYS_API std::string_view lastComponent(std::string_view path);
// Resolves a path component by component, matching names without regard to ASCII case
// when the exact name is not there. Components that match nothing are kept as given,
// so a file that does not exist yet is created with the case the caller asked for.
PLATFORM_SYS_API fs::path findPath(const fs::path& path);

// ASCII letters only, so that names compare the same in every locale.
PLATFORM_SYS_API bool equalsNoCase(std::string_view a, std::string_view b);
PLATFORM_SYS_API std::string lowerAscii(std::string_view text);

// Debugger output. Goes nowhere unless a sink is set or ORBEL_DEBUG_OUTPUT is set in the
// environment (then standard error).
PLATFORM_SYS_API void debugOutput(std::string_view text);
using DebugSink = std::function<void(std::string_view)>;
PLATFORM_SYS_API DebugSink setDebugSink(DebugSink sink);  // returns the previous sink

}  // namespace platform::sys
