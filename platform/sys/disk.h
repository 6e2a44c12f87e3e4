// The file system that holds a path: its mount point and the bytes free on it. A path that
// does not exist yet counts as the nearest folder above it that does.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/sys/export.h"

namespace platform::sys {

// The bytes an unprivileged caller may still write there (what df shows as available),
// 64-bit. 0 on success, else the errno of the failed status call.
PLATFORM_SYS_API int freeSpace(const std::filesystem::path& path, std::uint64_t& bytes);

// The folder where that file system is mounted (the deepest mount whose folder holds the
// path, after links are resolved); "/" when the mount table cannot be read.
PLATFORM_SYS_API std::filesystem::path mountPoint(const std::filesystem::path& path);

}  // namespace platform::sys
