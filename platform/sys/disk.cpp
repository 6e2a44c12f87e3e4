#include "platform/sys/disk.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::sys {

namespace fs = std::filesystem;

namespace {

// The path made absolute and resolved, cut back to the part that exists.
fs::path existingPart(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path.empty() ? fs::path(".") : path, ec);
    if (ec) p = path;
    while (true) {
        fs::path real = fs::canonical(p, ec);
        if (!ec) return real;
        if (!p.has_relative_path()) return p;
        p = p.parent_path();
    }
}

// The mount table writes blanks, tabs, new lines and backslashes as three octal digits.
std::string unescapeMountField(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           field.find_first_not_of("01234567", i + 1) >= i + 4;
        if (octal) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool holds(const fs::path& folder, const fs::path& path) {
    auto f = folder.begin(), p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *f != *p) return false;
    }
    return true;
}

}  // namespace

int freeSpace(const fs::path& path, std::uint64_t& bytes) {
    bytes = 0;
    struct statvfs st {};
    if (::statvfs(existingPart(path).c_str(), &st) != 0) return errno ? errno : EIO;
    bytes = static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
    return 0;
}

fs::path mountPoint(const fs::path& path) {
    const fs::path target = existingPart(path);
    std::ifstream table("/proc/self/mountinfo");
    fs::path best = "/";
    std::size_t bestDepth = 0;
    std::string line;
    while (std::getline(table, line)) {
        // id, parent id, device, root within the file system, mount point, ...
        std::istringstream fields(line);
        std::string id, parent, device, root, mount;
        if (!(fields >> id >> parent >> device >> root >> mount)) continue;
        const fs::path folder = unescapeMountField(mount);
        if (!holds(folder, target)) continue;
        const std::size_t depth = static_cast<std::size_t>(std::distance(folder.begin(), folder.end()));
        // A later mount on the same folder hides the earlier one.
        if (depth >= bestDepth) {
            best = folder;
            bestDepth = depth;
        }
    }
    return best;
}

}  // namespace platform::sys
