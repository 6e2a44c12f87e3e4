#include "platform/serial/ports.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/registry/registry.h"

namespace platform::serial {

std::string portValueName(int port) { return "COM" + std::to_string(port); }

std::string devicePath(int port) {
    if (port < 1) return {};
    if (auto key = registry::Key::open(registry::HKEY_LOCAL_MACHINE, kPortsKey)) {
        if (auto device = key->getString(portValueName(port)); device && !device->empty()) return *device;
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

std::string lockFolder() {
    const char* folder = std::getenv("ORBEL_SERIAL_LOCK_DIR");
    return folder && *folder ? folder : "/var/lock";
}

namespace {

std::string lockFileOf(const std::string& device) {
    const auto slash = device.find_last_of('/');
    return lockFolder() + "/LCK.." + (slash == std::string::npos ? device : device.substr(slash + 1));
}

// The process a lock file names: its first number, in the text form (ten columns) or the
// old binary form of four bytes; 0 when there is none.
pid_t lockOwner(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    // Four bytes that read as text ("123\n") are text: small process numbers are common.
    bool textForm = false;
    for (ssize_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') textForm = true;
        else if (c != ' ' && c != '\n') {
            textForm = false;
            break;
        }
    }
    if (n == 4 && !textForm) {
        std::int32_t binary = 0;
        std::memcpy(&binary, text, 4);
        return binary > 0 ? binary : 0;
    }
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 && pid < 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

bool alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// True when a live process holds the lock file; a stale one is removed on the way.
bool lockFileHeld(const std::string& file) {
    const pid_t owner = lockOwner(file);
    if (alive(owner)) return true;
    if (owner != 0 || ::access(file.c_str(), F_OK) == 0) ::unlink(file.c_str());
    return false;
}

}  // namespace

PortHold holdPort(int port, bool writeLockFile) {
    PortHold hold;
    const std::string device = devicePath(port);
    if (device.empty()) {
        hold.failure = PortHold::Failure::NoDevice;
        return hold;
    }
    const std::string lock = lockFileOf(device);
    if (lockFileHeld(lock)) {
        hold.failure = PortHold::Failure::Held;
        return hold;
    }
    // Non-blocking, so that a modem line without carrier does not hold the caller; never
    // the controlling terminal of this process. An exclusive hold elsewhere fails (EBUSY).
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        hold.failure = errno == EBUSY ? PortHold::Failure::Held : PortHold::Failure::NoDevice;
        return hold;
    }
    if (::isatty(fd) != 1) {
        ::close(fd);
        hold.failure = PortHold::Failure::NotTerminal;
        return hold;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        hold.failure = PortHold::Failure::Held;
        return hold;
    }
    if (writeLockFile) {
        const int lf = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (lf >= 0) {
            char text[16];
            const int n = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
            const bool written = ::write(lf, text, static_cast<std::size_t>(n)) == n;
            ::close(lf);
            if (written) hold.lockFile = lock;
            else ::unlink(lock.c_str());
        } else if (errno == EEXIST) {
            // Another process wrote it between the look and now.
            ::close(fd);
            hold.failure = PortHold::Failure::Held;
            return hold;
        }
    }
    hold.fd = fd;
    return hold;
}

void releasePort(PortHold& hold) {
    if (!hold.lockFile.empty()) {
        if (lockOwner(hold.lockFile) == ::getpid()) ::unlink(hold.lockFile.c_str());
        hold.lockFile.clear();
    }
    if (hold.fd >= 0) {
        ::flock(hold.fd, LOCK_UN);
        ::close(hold.fd);
        hold.fd = -1;
    }
}

bool canOpen(int port) {
    PortHold hold = holdPort(port, false);
    const bool ok = hold.fd >= 0;
    releasePort(hold);
    return ok;
}

}  // namespace platform::serial
