#include "platform/sys/atomicfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform::sys {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

int readWholeFile(const fs::path& path, std::string& out, int* openFile, struct stat* status) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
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

bool replaceFileAtomically(const fs::path& target, std::string_view bytes, std::string* error, int* openFile) {
    const fs::path file = linkedFile(target);
    struct stat old {};
    const bool keepMode = ::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    fs::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = temporaryBeside(file);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int err = errno;
        if (error) *error = reason("cannot write " + temp.string(), err);
        errno = err;
        return false;
    }
    const auto fail = [&](const std::string& what) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        if (error) *error = reason(what, err);
        errno = err;
        return false;
    };
    if (keepMode) (void)::fchmod(fd, old.st_mode & 07777);  // best effort, as a copy would
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) return fail("cannot write " + temp.string());
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail("cannot replace " + file.string());
    if (openFile) *openFile = fd;
    else ::close(fd);  // the data is on disk already: a late close error loses nothing
    return true;
}

ExclusiveLock::ExclusiveLock(const fs::path& path, bool create)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666)) {
    if (fd_ < 0) {
        errorCode_ = errno;
        error_ = reason("cannot open " + path.string(), errorCode_);
        return;
    }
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
