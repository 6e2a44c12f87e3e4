// Folders and the entries in them, as the folder storage needs them: listing, status with
// the modification time to the nanosecond, making one folder level, removing, and renames
// that either refuse an existing target or move a file across filesystems.
// Every call answers 0 or the errno of the failure; nothing throws. Those that change the
// folder are fault points of the test hook (faults.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/export.h"

namespace platform::sys {

struct PLATFORM_SYS_API FolderEntry {
    std::string name;
    bool isDirectory = false;  // through a symbolic link
    bool isLink = false;
};

// The entries of a folder other than "." and "..", sorted by name (bytes). An entry whose
// status cannot be read (a dangling link) is listed as a file.
PLATFORM_SYS_API int listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& out);

struct PLATFORM_SYS_API EntryStatus {
    bool isDirectory = false;  // through a symbolic link, as the next four
    bool isRegular = false;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // since the epoch
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool isLink = false;  // the entry itself is a symbolic link
};
// Through symbolic links; a dangling link answers 0 with only isLink set. ENOENT when
// nothing is there.
PLATFORM_SYS_API int entryStatus(const std::filesystem::path& path, EntryStatus& out);

// Makes the last level only: the parent must exist. EEXIST when something is there.
PLATFORM_SYS_API int makeFolder(const std::filesystem::path& path);
// A second name for an existing file (a hard link); EEXIST when something has that name.
PLATFORM_SYS_API int makeHardLink(const std::filesystem::path& existing, const std::filesystem::path& link);
// Puts the folder's entries (names made, renamed or removed in it) on the disk, as a file's
// flush does its bytes; a flush of the fault hook.
PLATFORM_SYS_API int flushFolder(const std::filesystem::path& folder);
// A file (or link) / an empty folder.
PLATFORM_SYS_API int removeFile(const std::filesystem::path& path);
PLATFORM_SYS_API int removeFolder(const std::filesystem::path& path);

// Whether this process may make files in the folder: a new file is made there (exclusively,
// a hidden name) and removed again, so that ownership, permission bits, access lists and a
// read-only mount all count as they would for the real change. 0, or the errno of the
// creation. The creation is a fault point (create), through which tests refuse it.
PLATFORM_SYS_API int probeFolderWritable(const std::filesystem::path& folder);

// Renames a file or folder; EEXIST when the target exists (a target that is the same entry
// under another case of its name is no obstacle: the name changes in place). Never replaces.
PLATFORM_SYS_API int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a file, replacing a file at the target. Across filesystems (EXDEV) the bytes are
// copied to a temporary file beside the target, flushed, renamed over it, and only then is
// the source removed; a failure leaves the source and the target as they were.
PLATFORM_SYS_API int moveFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::sys
