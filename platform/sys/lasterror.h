// The calling thread's last error code, as the calls that answer failure without a code
// leave it (the printing calls): 0 until a call sets one.
#pragma once

#include <cstdint>

#include "platform/sys/export.h"

namespace platform::sys {

inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_PRINT_CANCELLED = 63;
inline constexpr std::uint32_t ERROR_INVALID_PRINTER_NAME = 1801;

PLATFORM_SYS_API std::uint32_t GetLastError();
PLATFORM_SYS_API void SetLastError(std::uint32_t code);

}  // namespace platform::sys
