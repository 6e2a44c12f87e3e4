/*
 * Wraps one POSIX descriptor, turning failed system calls into a FileException with a coarse cause
 * and the exact errno. Open reports its own failures through a pointer, while the transfer, length
 * and lock calls throw. Reads and writes loop until the whole count is moved, so callers don't see
 * interrupted or short transfers. With a fault plan installed, a changing call first asks
 * FaultHook for a verdict: fail throws before anything is touched, cut makes the change (for a
 * write, part of it) and then throws. The descriptor and file name are the state shared by all
 * methods.
 */
#include "platform/sys/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/faultpoints.h"

namespace platform::sys {

namespace {
// The table is indexed by Cause, so its order must follow the enum's: a cause added in the middle
// needs its text at the same place. Name and errno text are left out when empty or 0; fileNotFound
// with ENOENT and "a.dat" gives "File not found: a.dat (No such file or directory)".
std::string describe(FileException::Cause cause, int err, const std::string& name) {
    static const char* const texts[] = {
        "No error", "Unspecified file error", "File not found", "Bad path",
        "Too many open files", "Access denied", "Invalid file", "Cannot remove current directory",
        "Directory full", "Bad seek", "Hardware I/O error", "Sharing violation",
        "Lock violation", "Disk full", "End of file"};
    std::string s = texts[cause];
    if (!name.empty()) s += ": " + name;
    if (err) s += std::string(" (") + std::strerror(err) + ")";
    return s;
}
}  // namespace

// The base class is built first, so describe reads fileName before the last initializer moves it
// away.
FileException::FileException(Cause cause, int osError, std::string fileName)
    : std::runtime_error(describe(cause, osError, fileName)),
      m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

// Several errnos fold into one cause, so a caller that must tell EACCES from EROFS has to look at
// m_lOsError. An errno not listed becomes genericException.
FileException::Cause FileException::causeFromErrno(int err) {
    switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return badPath;
    case EMFILE: case ENFILE: return tooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return sharingViolation;
    case EAGAIN: return lockViolation;
    case ENOSPC: case EFBIG: case EDQUOT: return diskFull;
    case EIO: return hardIO;
    case EINVAL: case ESPIPE: case EOVERFLOW: return badSeek;
    default: return genericException;
    }
}

// Closes the descriptor directly, since Close can throw and an exception must not leave a
// destructor. A failure of this close goes unseen; call Close first where it matters.
File::~File() {
    if (m_hFile != hFileNull) ::close(static_cast<int>(m_hFile));
}

// Takes the errno as an argument so that it is read before the exception's strings are built,
// which could change it.
void File::throwErrno(int err) const {
    throw FileException(FileException::causeFromErrno(err), err, m_strFileName);
}

bool File::Open(const std::string& fileName, unsigned flags, FileException* error) {
    // A File can be opened again without closing it first. A failure of this close is thrown, not
    // put in *error.
    if (m_hFile != hFileNull) Close();
    // Set before the attempt, so GetFilePath names the file even when the open fails.
    m_strFileName = fileName;
    int oflags = O_CLOEXEC;
    // The low two bits hold the access mode; modeRead is 0, so it has no bit to test and falls to
    // the default.
    switch (flags & 3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (flags & modeNoFollow) oflags |= O_NOFOLLOW;
    if (flags & modeAppend) oflags |= O_APPEND;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate)) oflags |= O_TRUNC;
    }
    // Stays at its default answer when no plan is installed or nothing is created; the test for
    // cut after the open relies on that.
    FaultHook::Answer fault;
    if ((flags & modeCreate) && faultsInstalled()) [[unlikely]] {
        fault = FaultHook::check(FileCall::create, fileName);
        if (fault.verdict == FaultHook::fail) {
            if (error) *error = FileException(FileException::causeFromErrno(fault.error), fault.error, fileName);
            return false;
        }
    }
    int fd = ::open(fileName.c_str(), oflags, 0666);
    if (fd < 0) {
        // Saved at once, because building the exception may overwrite errno.
        int err = errno;
        if (error) *error = FileException(FileException::causeFromErrno(err), err, fileName);
        return false;
    }
    // A cut creation has taken effect by now: the file exists, and is emptied if O_TRUNC was
    // given, yet the caller is told that it failed.
    if (fault.verdict == FaultHook::cut) {
        ::close(fd);
        if (error) *error = FileException(FileException::causeFromErrno(fault.error), fault.error, fileName);
        return false;
    }
    struct stat st {};
    // A read-only open of a folder succeeds on POSIX, while one for writing fails with EISDIR.
    // This check gives both the same answer, accessDenied with EISDIR.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error) *error = FileException(FileException::accessDenied, EISDIR, fileName);
        return false;
    }
    m_hFile = fd;
    return true;
}

// Keeps reading until count bytes are in or the end is reached, so a short result means the end.
// An error after some bytes throws, and the number already read is lost to the caller.
std::uint32_t File::Read(void* buffer, std::uint32_t count) {
    // Tested here because a count of 0 makes no system call that could notice the closed file.
    if (m_hFile == hFileNull) throw FileException(FileException::invalidFile, EBADF, m_strFileName);
    std::uint32_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(static_cast<int>(m_hFile), p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::uint32_t>(n);
    }
    return done;
}

std::uint32_t File::ReadAt(void* buffer, std::uint32_t count, std::uint64_t position) {
    if (m_hFile == hFileNull) throw FileException(FileException::invalidFile, EBADF, m_strFileName);
    std::uint32_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        // Each round shifts both the buffer and the file position by done, as pread leaves the
        // descriptor's own position alone.
        ssize_t n = ::pread(static_cast<int>(m_hFile), p + done, count - done, static_cast<off_t>(position + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno);
        }
        if (n == 0) break;
        done += static_cast<std::uint32_t>(n);
    }
    return done;
}

void File::Write(const void* buffer, std::uint32_t count) {
    if (m_hFile == hFileNull) throw FileException(FileException::invalidFile, EBADF, m_strFileName);
    const int fd = static_cast<int>(m_hFile);
    const auto* p = static_cast<const char*>(buffer);
    if (faultsInstalled()) [[unlikely]] {
        const FaultHook::Answer fault = FaultHook::check(FileCall::write, m_strFileName);
        if (fault.verdict == FaultHook::fail) throwErrno(fault.error);
        // Must come before any byte is written: loseUnflushedWrites has to bring back what the
        // file holds now.
        FaultHook::changing(fd);
        if (fault.verdict == FaultHook::cut) {
            // A torn write: the whole sectors it reached are on the file, the rest is not.
            const off_t at = ::lseek(fd, 0, SEEK_CUR);
            // Rounds the end of the write down to a sector border. From position 700, 1000 bytes
            // would end at 1700, so end is 1536 and 836 bytes are written; from 100, 200 bytes
            // give end 0 and nothing is written.
            const std::uint64_t end = (static_cast<std::uint64_t>(at) + count) / 512 * 512;
            if (at >= 0 && end > static_cast<std::uint64_t>(at))
                writeAll(p, static_cast<std::uint32_t>(end - static_cast<std::uint64_t>(at)));
            throwErrno(fault.error);
        }
    }
    writeAll(p, count);
}

void File::WriteAt(const void* buffer, std::uint32_t count, std::uint64_t position) {
    if (m_hFile == hFileNull) throw FileException(FileException::invalidFile, EBADF, m_strFileName);
    const auto* p = static_cast<const char*>(buffer);
    if (faultsInstalled()) [[unlikely]] {
        const FaultHook::Answer fault = FaultHook::check(FileCall::write, m_strFileName);
        if (fault.verdict == FaultHook::fail) throwErrno(fault.error);
        FaultHook::changing(static_cast<int>(m_hFile));
        if (fault.verdict == FaultHook::cut) {
            // The same rounding as in Write, but from the given position, so no lseek is needed.
            const std::uint64_t end = (position + count) / 512 * 512;
            if (end > position) writeAllAt(p, static_cast<std::uint32_t>(end - position), position);
            throwErrno(fault.error);
        }
    }
    writeAllAt(p, count, position);
}

// Repeats pwrite for what is left after a short write. When a later round fails, the bytes of the
// earlier rounds stay in the file.
void File::writeAllAt(const char* p, std::uint32_t count, std::uint64_t position) {
    std::uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(static_cast<int>(m_hFile), p + done, count - done, static_cast<off_t>(position + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno);
        }
        done += static_cast<std::uint32_t>(n);
    }
}

// The loop behind Write, advancing the descriptor's position as it goes; after a failure the
// position stands behind the bytes that did get written.
void File::writeAll(const char* p, std::uint32_t count) {
    std::uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(static_cast<int>(m_hFile), p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno);
        }
        done += static_cast<std::uint32_t>(n);
    }
}

// A closed file needs no test of its own here: lseek on -1 gives EBADF, hence invalidFile. A
// target before the start, such as Seek(-10, begin), gives EINVAL, hence badSeek.
std::uint64_t File::Seek(std::int64_t offset, SeekPosition from) {
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(static_cast<int>(m_hFile), offset, whence);
    if (r < 0) throwErrno(errno);
    return static_cast<std::uint64_t>(r);
}

std::uint64_t File::GetPosition() const {
    off_t r = ::lseek(static_cast<int>(m_hFile), 0, SEEK_CUR);
    if (r < 0) throwErrno(errno);
    return static_cast<std::uint64_t>(r);
}

// Asks fstat rather than seeking to the end, so the position stays where it is.
std::uint64_t File::GetLength() const {
    struct stat st {};
    if (::fstat(static_cast<int>(m_hFile), &st) != 0) throwErrno(errno);
    return static_cast<std::uint64_t>(st.st_size);
}

void File::SetLength(std::uint64_t length) {
    const int fd = static_cast<int>(m_hFile);
    FaultHook::Answer fault;
    // A closed file skips the hook, so it isn't counted as a change; ftruncate then fails with
    // EBADF.
    if (faultsInstalled() && m_hFile != hFileNull) [[unlikely]] {
        fault = FaultHook::check(FileCall::setLength, m_strFileName);
        if (fault.verdict == FaultHook::fail) throwErrno(fault.error);
        FaultHook::changing(fd);
    }
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) throwErrno(errno);
    // The new length is already in force here; only the answer is a failure.
    if (fault.verdict == FaultHook::cut) throwErrno(fault.error);
}

void File::Flush() {
    if (m_hFile == hFileNull) return;
    const int fd = static_cast<int>(m_hFile);
    FaultHook::Answer fault;
    if (faultsInstalled()) [[unlikely]] {
        fault = FaultHook::check(FileCall::flush, m_strFileName);
        // Thrown before flushed is called, so the bytes written since the last flush still count
        // as unflushed.
        if (fault.verdict == FaultHook::fail) throwErrno(fault.error);
    }
    // EINVAL comes from descriptors that cannot be synced, such as a pipe, and is not treated as a
    // failure.
    if (!faultsInstalled() && ::fsync(fd) != 0 && errno != EINVAL) throwErrno(errno);
    if (faultsInstalled()) [[unlikely]] {
        // Recorded before a cut throws: the flush counts as made although the caller hears that it
        // failed.
        FaultHook::flushed(fd);
        if (fault.verdict == FaultHook::cut) throwErrno(fault.error);
    }
}

void File::LockRange(std::uint64_t position, std::uint64_t count) {
    // The braces zero l_pid too, which the F_OFD commands require.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(position);
    fl.l_len = static_cast<off_t>(count);
    // Does not wait: a range held elsewhere fails at once. The lock belongs to the open file
    // description, so two separate opens conflict even within one process, while a duplicate
    // shares the lock. A count of 0 reaches to the end of the file, however far it grows.
    if (::fcntl(static_cast<int>(m_hFile), F_OFD_SETLK, &fl) != 0)
        throw FileException(FileException::lockViolation, errno, m_strFileName);
}

void File::UnlockRange(std::uint64_t position, std::uint64_t count) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(position);
    fl.l_len = static_cast<off_t>(count);
    if (::fcntl(static_cast<int>(m_hFile), F_OFD_SETLK, &fl) != 0)
        throw FileException(FileException::lockViolation, errno, m_strFileName);
}

// Both Files share one open file description, so a seek or read through one moves the position of
// the other. Each has its own descriptor and closes it independently. A closed File gives a closed
// copy with the same name.
std::unique_ptr<File> File::Duplicate() const {
    auto copy = std::make_unique<File>();
    if (m_hFile != hFileNull) {
        int fd = ::fcntl(static_cast<int>(m_hFile), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) throwErrno(errno);
        copy->m_hFile = fd;
    }
    copy->m_strFileName = m_strFileName;
    return copy;
}

void File::Close() {
    if (m_hFile == hFileNull) return;
    int fd = static_cast<int>(m_hFile);
    // Cleared before the close, so that when it throws the destructor doesn't close the same
    // number again, which might by then belong to another file.
    m_hFile = hFileNull;
    if (::close(fd) != 0) throwErrno(errno);
}

void File::Abort() {
    if (m_hFile == hFileNull) return;
    ::close(static_cast<int>(m_hFile));
    m_hFile = hFileNull;
}

}  // namespace platform::sys
