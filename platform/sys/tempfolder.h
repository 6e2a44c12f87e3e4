// Private folders for files that must not be seen or replaced by other users: a new folder
// with a name nobody else could have chosen, readable and writable by its owner only.
#pragma once

#include <filesystem>
#include <string>

#include "platform/sys/export.h"

namespace platform::sys {

// Makes a new folder "<prefix>XXXXXX" (random letters) under the parent, mode 0700, and puts
// its path in out. Answers 0 or the errno of the failure (the parent missing, a prefix that
// holds a separator: EINVAL). The caller removes the folder when done.
PLATFORM_SYS_API int makePrivateFolder(const std::filesystem::path& parent, const std::string& prefix,
                                       std::filesystem::path& out);

}  // namespace platform::sys
