/*
 * Turns GUIDs into text and back, and hashes them for unordered containers. parse takes the braced
 * form in either letter case, while to_string writes upper case, so a round trip normalises the
 * text.
 */
#include "platform/com/com.h"

#include <cstdio>

namespace platform::com {

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<GUID> GUID::parse(std::string_view t) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (t.size() != 38 || t.front() != '{' || t.back() != '}') return std::nullopt;
    // Only the four expected hyphens are checked here; stray ones are caught by the byte count
    // after the loop.
    if (t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-') return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t n = 0;
    for (std::size_t i = 1; i < 37;) {
        // Skips a hyphen wherever a pair would begin. An extra one uses up room for digits, so
        // fewer than 16 bytes come out and the text is refused.
        if (t[i] == '-') { ++i; continue; }
        int hi = hex_value(t[i]), lo = hex_value(t[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    if (n != 16) return std::nullopt;
    GUID g;
    // Built by shifts, not by copying memory, so the result doesn't depend on the host's byte
    // order: "00000001" gives Data1 = 1.
    g.Data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
              (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
    return g;
}

std::string GUID::to_string() const {
    // 38 characters and the terminating zero.
    char buf[39];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(Data1), unsigned(Data2), unsigned(Data3), Data4[0], Data4[1],
                  Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
    return buf;
}

}  // namespace platform::com

std::size_t std::hash<platform::com::GUID>::operator()(const platform::com::GUID& g) const noexcept {
    std::uint64_t a = (std::uint64_t(g.Data1) << 32) | (std::uint64_t(g.Data2) << 16) | g.Data3;
    std::uint64_t b = 0;
    for (auto byte : g.Data4) b = (b << 8) | byte;
    // Multiplying b first keeps equal halves from cancelling to zero in the XOR.
    return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
}
