#include "platform/sys/memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

namespace platform::sys {

namespace {

// The value of a "Name: n kB" line in bytes; false when the line is not one.
bool meminfoLineBytes(std::string_view line, std::string_view& name, std::uint64_t& bytes) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    name = line.substr(0, colon);
    std::string_view rest = line.substr(colon + 1);
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    rest.remove_prefix(start);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc()) return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    const std::size_t unit = rest.find_first_not_of(" \t");
    const bool kilobytes = unit != std::string_view::npos && rest.substr(unit, 2) == "kB";
    if (kilobytes) {
        if (value > UINT64_MAX / 1024) return false;
        value *= 1024;
    }
    bytes = value;
    return true;
}

}  // namespace

MemoryFigures memoryFiguresFrom(std::string_view meminfo) {
    MemoryFigures f;
    bool haveAvailable = false;
    std::uint64_t freeBytes = 0, buffers = 0, cached = 0;
    while (!meminfo.empty()) {
        const std::size_t eol = meminfo.find('\n');
        const std::string_view line = meminfo.substr(0, eol);
        meminfo.remove_prefix(eol == std::string_view::npos ? meminfo.size() : eol + 1);
        std::string_view name;
        std::uint64_t bytes = 0;
        if (!meminfoLineBytes(line, name, bytes)) continue;
        if (name == "MemTotal") f.totalPhysical = bytes;
        else if (name == "MemAvailable") f.availablePhysical = bytes, haveAvailable = true;
        else if (name == "MemFree") freeBytes = bytes;
        else if (name == "Buffers") buffers = bytes;
        else if (name == "Cached") cached = bytes;
        else if (name == "SwapTotal") f.totalPageFile = bytes;
        else if (name == "SwapFree") f.availablePageFile = bytes;
    }
    if (!haveAvailable) f.availablePhysical = freeBytes + buffers + cached;
    return f;
}

int readMemoryFigures(MemoryFigures& figures, const std::filesystem::path& file) {
    figures = {};
    // One read of a few kilobytes: the kernel makes the whole text at once.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno ? errno : EIO;
    std::string text;
    char buffer[8192];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    figures = memoryFiguresFrom(text);
    return 0;
}

}  // namespace platform::sys
