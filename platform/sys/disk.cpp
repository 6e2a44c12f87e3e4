#include "platform/sys/disk.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sys/mounts.h"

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
