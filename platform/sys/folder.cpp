/*
 * Answers questions about folder entries and changes them through direct system calls, handing
 * back 0 or the errno. Listing and status go straight to the system, while each changing function
 * wraps its work in a lambda given to hookedCall, so that a fault plan can step in. Renames and
 * moves keep their real work in helpers, and a move that meets a filesystem border falls back to a
 * flushed copy. Temporary and probe names combine the process id with an atomic counter, which
 * keeps threads and processes apart.
 */
#include "platform/sys/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/sys/faultpoints.h"

namespace platform::sys {

namespace fs = std::filesystem;

namespace {

// Leaves isLink alone, since the status passed in may be that of a link's target. Seconds are
// widened before the multiplication: 2 s and 5 ns give 2000000005.
void fill(const struct stat& st, EntryStatus& out) {
    out.isDirectory = S_ISDIR(st.st_mode);
    out.isRegular = S_ISREG(st.st_mode);
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
}

// Copies the bytes of from into a new file beside to, flushed, then renames it over to.
int copyOver(const fs::path& from, const fs::path& to) {
    static std::atomic<unsigned> serial{0};
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the check below then
    // refuses it with EINVAL, as it does anything that isn't a regular file.
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno;
    struct stat st {};
    const int statErr = ::fstat(in, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (statErr) {
        ::close(in);
        return statErr;
    }
    // The temporary has to be in the target's own folder, since rename cannot cross filesystems. A
    // bare name like "a.dat" has no parent path, hence ".".
    const fs::path folder = to.has_parent_path() ? to.parent_path() : fs::path(".");
    fs::path temp;
    int out = -1;
    // For target "a.dat" and process 1234 the first name is ".a.dat.1234.0.tmp". A name already
    // taken moves on to the next number, up to 100 tries; another error ends the loop at once.
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
        // Appended piece by piece: gcc 12 at -O2 misreads "literal" + string&& (-Wrestrict).
        std::string name(".");
        name += to.filename().string();
        name += '.';
        name += std::to_string(::getpid());
        name += '.';
        name += std::to_string(serial++);
        name += ".tmp";
        temp = folder / name;
        // O_EXCL makes sure the file is new, so the unlink after a failure can only hit our own.
        // It gets the source's permission bits, less the umask.
        out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    int err = 0;
    char chunk[65536];
    for (;;) {
        const auto n = ::read(in, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        // One write may take only part of the chunk, so done moves on until all n bytes are out.
        // After EINTR err is still 0 and the same piece is tried again.
        for (ssize_t done = 0; done < n && !err;) {
            const auto w = ::write(out, chunk + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno != EINTR) err = errno;
                continue;
            }
            done += w;
        }
        if (err) break;
    }
    // The bytes must be on the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (!err && ::fsync(out) != 0) err = errno;
    // A close can be the first to report a failed write on some filesystems, so its error stops
    // the rename as well. An earlier error is kept.
    if (::close(out) != 0 && !err) err = errno;
    ::close(in);
    if (!err && ::rename(temp.c_str(), to.c_str()) != 0) err = errno;
    // Whatever failed, the temporary goes and the target still has its old contents.
    if (err) ::unlink(temp.c_str());
    return err;
}

}  // namespace

int listFolder(const fs::path& folder, std::vector<FolderEntry>& out) {
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return errno;
    const int fd = ::dirfd(dir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is reset each round because a failed fstatat below may have set it.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry e;
        e.name = name;
        struct stat st {};
        // Two looks at each entry: the first sees the link itself, the second what it points to.
        // Both go by the open folder's descriptor, so no path is built and a rename of the folder
        // meanwhile does no harm.
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) e.isLink = true;
        if (::fstatat(fd, entry->d_name, &st, 0) == 0) e.isDirectory = S_ISDIR(st.st_mode);
        out.push_back(std::move(e));
    }
    // Read before closedir can change it. After a reading error the entries found so far are still
    // in out, so check the result before taking the list as complete.
    const int err = errno;
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return err;
}

int entryStatus(const fs::path& path, EntryStatus& out) {
    out = EntryStatus{};
    struct stat st {};
    // lstat comes first because only it can tell that the entry is a link; for a link, stat then
    // overwrites st with the target's status.
    if (::lstat(path.c_str(), &st) != 0) return errno;
    if (S_ISLNK(st.st_mode)) {
        out.isLink = true;
        if (::stat(path.c_str(), &st) != 0) return 0;  // dangling
    }
    fill(st, out);
    return 0;
}

int makeFolder(const fs::path& path) {
    return hookedCall(FileCall::create, path, {}, [&] { return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno; });
}

// On Linux link does not follow a symbolic link: the new name is then a second name for the link
// itself. Both names must be on one filesystem, otherwise the answer is EXDEV.
int makeHardLink(const fs::path& existing, const fs::path& link) {
    return hookedCall(FileCall::create, existing, link,
                      [&] { return ::link(existing.c_str(), link.c_str()) == 0 ? 0 : errno; });
}

int flushFolder(const fs::path& folder) {
    return hookedCall(FileCall::flush, folder, {}, [&] {
        // Opened even when a plan is installed and fsync is skipped, so a missing folder is still
        // an error in tests.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return errno;
        // Some filesystems cannot flush a folder (EINVAL): their entries are as durable as they get.
        int err = !faultsInstalled() && ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
        ::close(fd);
        return err;
    });
}

// For a symbolic link the link goes and its target stays. A folder is refused with EISDIR on
// Linux.
int removeFile(const fs::path& path) {
    return hookedCall(FileCall::remove, path, {}, [&] { return ::unlink(path.c_str()) == 0 ? 0 : errno; });
}

int removeFolder(const fs::path& path) {
    return hookedCall(FileCall::remove, path, {}, [&] { return ::rmdir(path.c_str()) == 0 ? 0 : errno; });
}

namespace {

int renameNoReplaceNow(const fs::path& from, const fs::path& to) {
    struct stat a {}, b {};
    // The same entry under another spelling (a filesystem that folds case): rename in place.
    if (::lstat(from.c_str(), &a) == 0 && ::lstat(to.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino && from.filename() != to.filename())
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    // The kernel checks and renames in one step, so no other process can put something at the
    // target in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    // These two mean that the filesystem or the kernel doesn't know the flag. EINVAL also stands
    // for a folder moved into itself; if the target is free, the plain rename below then gives the
    // same error again.
    if (err != EINVAL && err != ENOSYS) return err;
    // A filesystem without the no-replace rename: look first (not atomic, the best there is).
    if (::lstat(to.c_str(), &b) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int moveFileNow(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    // Only a filesystem border leads to copying; other failures are final. copyOver takes regular
    // files alone, so a folder cannot be moved across and gives EINVAL.
    if (errno != EXDEV) return errno;
    if (const int err = copyOver(from, to)) return err;
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

}  // namespace

int probeFolderWritable(const fs::path& folder) {
    static std::atomic<unsigned> serial{0};
    auto probeName = [&] {
        std::string name = ".orbel-probe.";
        name += std::to_string(::getpid());
        name += '.';
        name += std::to_string(serial++);
        return folder / name;
    };
    // The hook is given this first name, even if the loop has to go on to a later one.
    fs::path probe = probeName();
    return hookedCall(FileCall::create, probe, {}, [&] {
        for (int attempt = 0; attempt < 100; ++attempt, probe = probeName()) {
            // O_EXCL guarantees that the file unlinked below is the one made here, not somebody's
            // existing file.
            const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            // A taken name says nothing about the right to write, so the next number is tried; any
            // other errno is the answer.
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) return errno;
            ::close(fd);
            ::unlink(probe.c_str());
            return 0;
        }
        return EEXIST;
    });
}

int renameNoReplace(const fs::path& from, const fs::path& to) {
    return hookedCall(FileCall::rename, from, to, [&] { return renameNoReplaceNow(from, to); });
}

// One rename to the hook, even when the bytes are copied: copyOver calls the system directly, so
// its writes and flush are not counted separately.
int moveFile(const fs::path& from, const fs::path& to) {
    return hookedCall(FileCall::rename, from, to, [&] { return moveFileNow(from, to); });
}

}  // namespace platform::sys
