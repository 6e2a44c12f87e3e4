// The machine's memory figures from the kernel's /proc/meminfo, as 64-bit byte counts:
// physical memory, and the swap space standing in for the page file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/sys/export.h"

namespace platform::sys {

struct MemoryFigures {
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;  // what can be given to programs without swapping
    std::uint64_t totalPageFile = 0;      // swap
    std::uint64_t availablePageFile = 0;
};

// The figures of a meminfo text ("Name:   value kB" lines). Available memory is
// MemAvailable; an older kernel without it gives MemFree + Buffers + Cached. Lines that are
// missing or unreadable count 0.
PLATFORM_SYS_API MemoryFigures memoryFiguresFrom(std::string_view meminfo);

// Reads the file (the kernel's by default). 0 on success, else the errno of the failed open
// (the figures are then all 0).
PLATFORM_SYS_API int readMemoryFigures(MemoryFigures& figures,
                                       const std::filesystem::path& file = "/proc/meminfo");

}  // namespace platform::sys
