/*
 * Reads whole files, swaps in new versions and takes flock locks, reporting failures as errno
 * values. A replacement resolves links, creates a temporary file in the same folder, copies the
 * old mode, writes, flushes and renames, in that order, so the name does not point at data that
 * has yet to reach the disk. Creating, writing, flushing and renaming first ask the installed
 * fault plan, when there is one. The functions take no lock themselves: writers that read, change
 * and replace one file hold an ExclusiveLock around the whole sequence.
 */
#include "platform/sys/atomicfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/sys/faultpoints.h"
#include "platform/sys/folder.h"

namespace platform::sys {

namespace fs = std::filesystem;

namespace {

// One write call may take only part of the data, so the rest is sent until none is left. On false,
// errno still tells the cause.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const auto n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string reason(const std::string& what, int err) { return what + " (" + std::strerror(err) + ")"; }

// The bytes of a new file and their flush, each a fault point. 0 or the errno.
int writeAndFlush(int fd, const fs::path& path, std::string_view bytes) {
    FaultHook::Answer fault;
    if (faultsInstalled()) [[unlikely]] {
        fault = FaultHook::check(FileCall::write, path.string());
        if (fault.verdict == FaultHook::fail) return fault.error;
        FaultHook::changing(fd);
        // A cut leaves a torn file: of 1300 bytes, 1300 / 512 * 512 = 1024 are written, and of 100
        // none.
        if (fault.verdict == FaultHook::cut) {
            (void)writeAll(fd, bytes.substr(0, bytes.size() / 512 * 512));  // the whole sectors only
            return fault.error;
        }
    }
    if (!writeAll(fd, bytes)) return errno;
    if (faultsInstalled()) [[unlikely]] {
        fault = FaultHook::check(FileCall::flush, path.string());
        if (fault.verdict == FaultHook::fail) return fault.error;
    }
    // Under a fault plan the real fsync is skipped; FaultHook::flushed marks the data as on disk
    // instead.
    if (!faultsInstalled() && ::fsync(fd) != 0) return errno;
    if (faultsInstalled()) [[unlikely]] {
        FaultHook::flushed(fd);
        if (fault.verdict == FaultHook::cut) return fault.error;
    }
    return 0;
}

int renameOver(const fs::path& from, const fs::path& to) {
    return hookedCall(FileCall::rename, from, to, [&] { return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno; });
}

}  // namespace

int readWholeFile(const fs::path& path, std::string& out, int* openFile, struct stat* status) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    // The type is checked on the open descriptor, so it belongs to the very file that is read,
    // even if the path changes meanwhile.
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
    // A failed open leaves out as it was, while a later failure leaves it empty or partly filled.
    out.clear();
    char chunk[65536];
    while (!err) {
        const auto n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
    if (err || !openFile) {
        ::close(fd);
        return err;
    }
    *openFile = fd;
    if (status) *status = st;
    return 0;
}

fs::path linkedFile(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(path, ec))
        if (auto resolved = fs::weakly_canonical(path, ec); !ec) return resolved;
    return path;
}

fs::path temporaryBeside(const fs::path& file) {
    static std::atomic<unsigned> serial{0};
    // The same folder keeps the later rename within one file system, where it can be atomic.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // Appended piece by piece: GCC's -Wrestrict misreads a chain of string additions.
    std::string name = ".";
    name += file.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '.';
    name += std::to_string(serial++);
    name += ".tmp";
    return folder / name;
}

int replaceFileAtomically(const fs::path& target, std::string_view bytes, std::string* error, int* openFile) {
    const fs::path file = linkedFile(target);
    struct stat old {};
    const bool keepMode = ::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    fs::path temp;
    int fd = -1;
    int err = 0;
    FaultHook::Answer created;
    // Only a name already taken leads to another try, for example one left by an earlier process
    // with the same pid.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = temporaryBeside(file);
        // Retries do not ask the plan again, so one replacement counts as one create.
        if (attempt == 0 && faultsInstalled()) [[unlikely]] {
            created = FaultHook::check(FileCall::create, temp.string());
            if (created.verdict == FaultHook::fail) {
                err = created.error;
                break;
            }
        }
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (err = errno) != EEXIST) break;
    }
    // A cut after creation leaves the empty temporary file on disk and still reports the error.
    if (fd >= 0 && created.verdict == FaultHook::cut) {
        ::close(fd);
        fd = -1;
        err = created.error;
    }
    if (fd < 0) {
        if (error) *error = reason("cannot write " + temp.string(), err);
        return err;
    }
    const auto fail = [&](const std::string& what, int cause) {
        ::close(fd);
        removeFile(temp);
        if (error) *error = reason(what, cause);
        return cause;
    };
    // The mode is set before the rename, so no reader meets the new version with the default one.
    if (keepMode) (void)::fchmod(fd, old.st_mode & 07777);  // best effort, as a copy would
    if (const int cause = writeAndFlush(fd, temp, bytes)) return fail("cannot write " + temp.string(), cause);
    if (const int cause = renameOver(temp, file)) return fail("cannot replace " + file.string(), cause);
    if (openFile) *openFile = fd;
    else ::close(fd);  // the data is on disk already: a late close error loses nothing
    return 0;
}

// Nothing is flushed here; data that must outlast a power cut has to be flushed by the caller
// first.
int replaceFileWith(const fs::path& target, const fs::path& temporary) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::chmod(temporary.c_str(), old.st_mode & 07777);
    return renameOver(temporary, target);
}

ExclusiveLock::ExclusiveLock(const fs::path& path, bool create)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666)) {
    if (fd_ < 0) {
        errorCode_ = errno;
        error_ = reason("cannot open " + path.string(), errorCode_);
        return;
    }
    // flock blocks until the lock is free; a signal only interrupts the wait, so it starts again.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        errorCode_ = errno;
        error_ = reason("cannot lock " + path.string(), errorCode_);
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

ExclusiveLock::~ExclusiveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

// The source is left with -1, so its destructor cannot close the descriptor and release the lock.
ExclusiveLock::ExclusiveLock(ExclusiveLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), errorCode_(other.errorCode_), error_(std::move(other.error_)) {}

ExclusiveLock& ExclusiveLock::operator=(ExclusiveLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        errorCode_ = other.errorCode_;
        error_ = std::move(other.error_);
    }
    return *this;
}

}  // namespace platform::sys
