// Serial ports by number: COM n is a device named in the registry store (HKEY_LOCAL_MACHINE
// "SOFTWARE\Orbel\Serial", text value "COM<n>", e.g. a USB adapter), /dev/ttyS(n-1) when
// the value is missing or empty.
#pragma once

#include <string>

#include "platform/serial/export.h"

namespace platform::serial {

// The store's key and the value name of a port.
inline constexpr const char* kPortsKey = "SOFTWARE\\Orbel\\Serial";
PLATFORM_SERIAL_API std::string portValueName(int port);

// The device of COM `port` (1 and above); empty for a port below 1.
PLATFORM_SERIAL_API std::string devicePath(int port);

// The folder of the UUCP lock files ("LCK..<device base name>"): $ORBEL_SERIAL_LOCK_DIR when
// set and not empty, else /var/lock.
PLATFORM_SERIAL_API std::string lockFolder();

// An open port's device and the holds on it. A hold is refused while another descriptor has
// a flock(LOCK_EX) on the device or a lock file names a live process (this one included).
struct PortHold {
    enum class Failure { None, NoDevice, NotTerminal, Held };
    int fd = -1;
    Failure failure = Failure::None;
    std::string lockFile;  // the lock file this hold wrote; empty when none
};

// Opens COM `port` for reading and writing without waiting for a carrier and without making
// it the controlling terminal, accepts only a terminal, and takes its flock; with
// writeLockFile also writes the lock file (where the folder lets it; a folder that cannot be
// written only costs the file). On failure fd is -1 and nothing is held.
PLATFORM_SERIAL_API PortHold holdPort(int port, bool writeLockFile);
// Drops the locks and closes the descriptor; safe on a failed or released hold.
PLATFORM_SERIAL_API void releasePort(PortHold& hold);

// Whether the port could be opened now: holdPort succeeds. The hold is released at once;
// nothing on the line changes.
PLATFORM_SERIAL_API bool canOpen(int port);

}  // namespace platform::serial
