#include "platform/sys/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <map>
#include <mutex>
#include <string>

#include "platform/sys/sys.h"

namespace platform::sys {

namespace {

std::mutex& lockMutex() {
    static std::mutex m;
    return m;
}

// Descriptors of the locks this process holds, by name; kept open for as long as held.
std::map<std::string, int, std::less<>>& heldLocks() {
    static auto* held = new std::map<std::string, int, std::less<>>;
    return *held;
}

bool validLockName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The run folder, made when missing; it must be the user's own and closed to others.
int runFolder(fs::path& out) {
    out = dataFolder() / "run";
    if (::mkdir(out.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    struct stat st{};
    if (::lstat(out.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (st.st_uid != ::getuid()) return EACCES;
    if ((st.st_mode & 077) != 0 && ::chmod(out.c_str(), 0700) != 0) return errno;
    return 0;
}

// The lock's file, opened for reading and writing (made when missing, never through a link).
int openLockFile(std::string_view name, int& fd) {
    fd = -1;
    if (!validLockName(name)) return EINVAL;
    fs::path folder;
    if (const int rc = runFolder(folder)) return rc;
    const fs::path file = folder / (std::string(name) + ".lock");
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return errno;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        return EINVAL;
    }
    return 0;
}

// The process id the holder wrote; -1 when the file does not hold one (yet).
std::int64_t holderOf(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return -1;
    std::int64_t pid = 0;
    const auto [end, ec] = std::from_chars(buf, buf + n, pid);
    if (ec != std::errc() || pid <= 0) return -1;
    return pid;
}

}  // namespace

int prepareInstanceLock(std::string_view name) {
    std::lock_guard<std::mutex> guard(lockMutex());
    if (heldLocks().count(name)) return 0;
    int fd = -1;
    const int rc = openLockFile(name, fd);
    if (fd >= 0) ::close(fd);
    return rc;
}

InstanceLockAnswer acquireInstanceLock(std::string_view name) {
    std::lock_guard<std::mutex> guard(lockMutex());
    InstanceLockAnswer answer;
    if (heldLocks().count(name)) return answer;
    int fd = -1;
    if ((answer.error = openLockFile(name, fd)) != 0) return answer;
    int rc = 0;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        if (errno == EWOULDBLOCK) {
            answer.otherHolder = holderOf(fd);
        } else {
            answer.error = errno;
        }
        ::close(fd);
        return answer;
    }
    const std::string text = std::to_string(static_cast<long long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        // Held all the same; the others read an unknown holder.
    }
    heldLocks().emplace(std::string(name), fd);
    return answer;
}

bool instanceLockHeld(std::string_view name) {
    std::lock_guard<std::mutex> guard(lockMutex());
    return heldLocks().count(name) != 0;
}

void releaseInstanceLock(std::string_view name) {
    std::lock_guard<std::mutex> guard(lockMutex());
    auto it = heldLocks().find(name);
    if (it == heldLocks().end()) return;
    // Emptied first, so that nobody reads this process as the holder once it is free.
    if (::ftruncate(it->second, 0) != 0) {
    }
    ::close(it->second);
    heldLocks().erase(it);
}

}  // namespace platform::sys
