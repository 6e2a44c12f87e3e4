// Little-endian fields of stored formats, written and read byte by byte (never by casting a
// struct), so a file reads the same on any machine.
#pragma once

#include <cstdint>

namespace platform::sys {

inline void putLE16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void putLE32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void putLE64(std::uint8_t* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint16_t getLE16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

inline std::uint32_t getLE32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

inline std::uint64_t getLE64(const std::uint8_t* at) {
    return std::uint64_t{getLE32(at)} | std::uint64_t{getLE32(at + 4)} << 32;
}

}  // namespace platform::sys
