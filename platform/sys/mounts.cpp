#include "platform/sys/mounts.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace platform::sys {

namespace fs = std::filesystem;

namespace {

bool kernelFileSystem(std::string_view type) {
    static constexpr std::array<std::string_view, 22> kinds = {
        "proc",     "sysfs",    "devtmpfs",    "devpts",  "cgroup",    "cgroup2", "securityfs", "debugfs",
        "tracefs",  "mqueue",   "hugetlbfs",   "pstore",  "bpf",       "configfs", "fusectl",   "autofs",
        "binfmt_misc", "efivarfs", "nsfs",     "rpc_pipefs", "selinuxfs", "ramfs"};
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
}

bool underKernelFolder(const fs::path& folder) {
    auto part = folder.begin();
    if (part == folder.end() || *part != "/") return true;  // not absolute
    if (++part == folder.end()) return false;               // the root itself
    return *part == "proc" || *part == "sys" || *part == "dev";
}

}  // namespace

std::vector<fs::path> mountPointsFrom(std::string_view mountinfo) {
    std::vector<fs::path> points;
    std::istringstream table{std::string(mountinfo)};
    std::string line;
    while (std::getline(table, line)) {
        // id, parent id, device, root, mount point, options, optional fields, "-", type, ...
        std::istringstream fields(line);
        std::string id, parent, device, root, mount, word;
        if (!(fields >> id >> parent >> device >> root >> mount)) continue;
        while (fields >> word && word != "-") {
        }
        std::string type;
        if (word != "-" || !(fields >> type)) continue;
        if (kernelFileSystem(type)) continue;
        const fs::path folder = unescapeMountField(mount);
        if (underKernelFolder(folder)) continue;
        points.push_back(folder);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const bool octal = field[i] == '\\' && i + 3 < field.size() &&
                           field.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos;
        if (octal) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<fs::path> mountedFileSystems() {
    std::ifstream file("/proc/self/mountinfo");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<fs::path> points = mountPointsFrom(text);
    if (points.empty()) points.push_back("/");
    return points;
}

}  // namespace platform::sys
