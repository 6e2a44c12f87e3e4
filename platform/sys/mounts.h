// The mounted file systems that hold files: the stand-in for a machine's list of drives.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/export.h"

namespace platform::sys {

// The mount points of a mountinfo text, in path order, each once. Left out: the kernel's own
// file systems (proc, sysfs, cgroup, devpts, ...) and whatever is mounted under /proc, /sys
// and /dev.
PLATFORM_SYS_API std::vector<std::filesystem::path> mountPointsFrom(std::string_view mountinfo);

// The same of this process's mount table; just "/" when the table cannot be read.
PLATFORM_SYS_API std::vector<std::filesystem::path> mountedFileSystems();

// A field of a mount table as it stands: the table writes blanks, tabs, new lines and
// backslashes as a backslash and three octal digits.
std::string unescapeMountField(std::string_view field);

}  // namespace platform::sys
