// Whole files: reading one, replacing one so that readers see the old or the new one, never
// a part, and the exclusive lock that writers of one file hold while they read, change and
// replace it.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/sys/export.h"

namespace platform::sys {

// The file a write to path replaces: through a symbolic link (or a chain of them), the file
// it names, so that the link stays; otherwise path itself (a dangling link included).
PLATFORM_SYS_API std::filesystem::path linkedFile(const std::filesystem::path& path);

// Reads a whole regular file into out. 0 on success, else the errno of the failure: EISDIR
// for a folder, EINVAL for anything else that is no regular file (a pipe or a device is
// never waited on). When openFile is given, the file stays open on success and its
// descriptor goes there (the caller closes it), with its status in *status when given.
PLATFORM_SYS_API int readWholeFile(const std::filesystem::path& path, std::string& out,
                                   int* openFile = nullptr, struct stat* status = nullptr);

// A name for a temporary file beside file (`.NAME.<pid>.<n>.tmp`), new at each call within
// the process; the caller creates it exclusively and tries another name if it exists.
PLATFORM_SYS_API std::filesystem::path temporaryBeside(const std::filesystem::path& file);

// Writes bytes to a new temporary file beside the target (`.NAME.<pid>.<n>.tmp`), gives it
// the old file's mode, flushes it to disk and renames it over the target (over the file a
// symbolic link names). 0 on success, else the errno of the failure, with the reason in
// *error when given; then nothing is left behind and the target is untouched. When
// openFile is given, the new file stays open and its descriptor goes there (the caller
// closes it): it holds the inode of the version written.
PLATFORM_SYS_API int replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                           std::string* error = nullptr, int* openFile = nullptr);

// Puts a finished temporary file (beside the target) in the target's place: gives it the
// old file's mode and renames it over target itself (resolve a link with linkedFile first).
// 0 or the errno of the failure; then the temporary is still there for the caller to remove.
PLATFORM_SYS_API int replaceFileWith(const std::filesystem::path& target, const std::filesystem::path& temporary);

// An exclusive advisory lock (flock) on a folder or a lock file, held until destroyed; the
// lock file is made when create is set (its folder must exist). Another process (or
// another opening in this one) that asks for it waits.
class PLATFORM_SYS_API ExclusiveLock {
public:
    ExclusiveLock() = default;  // holds nothing
    explicit ExclusiveLock(const std::filesystem::path& path, bool create = false);
    ~ExclusiveLock();
    ExclusiveLock(ExclusiveLock&& other) noexcept;
    ExclusiveLock& operator=(ExclusiveLock&& other) noexcept;
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    bool locked() const { return fd_ >= 0; }
    // When not locked: the errno of the failure and a sentence saying what failed.
    int errorCode() const { return errorCode_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    int errorCode_ = 0;
    std::string error_;
};

}  // namespace platform::sys
