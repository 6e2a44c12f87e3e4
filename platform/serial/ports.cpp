#include "platform/serial/ports.h"

#include <fcntl.h>
#include <unistd.h>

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

bool canOpen(int port) {
    const std::string device = devicePath(port);
    if (device.empty()) return false;
    // Non-blocking, so that a modem line without carrier does not hold the caller; never
    // the controlling terminal of this process. An exclusive hold elsewhere fails (EBUSY).
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

}  // namespace platform::serial
