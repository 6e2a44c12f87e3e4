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

// Whether the port could be opened now: its device opens for reading and writing without
// waiting for a carrier, is a terminal, and no other user holds it exclusively. It is
// closed again at once; nothing on the line changes.
PLATFORM_SERIAL_API bool canOpen(int port);

}  // namespace platform::serial
