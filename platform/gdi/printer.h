// Printers as far as drawing needs them: the default printer's name and information
// contexts (CreateIC) answering a printer's device caps.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/export.h"

namespace platform::gdi {

class DeviceContext;

// The printer there is when no other is named.
inline constexpr std::string_view kBuiltInPrinter = "Orbel PDF";

// The first field of WIN.INI [windows] "device" in the data folder, else the built-in printer.
PLATFORM_GDI_API std::string defaultPrinterName();
// An information context for a printer (DeviceContext::printerInfo); the driver is not
// consulted. An empty device is the default printer.
PLATFORM_GDI_API std::unique_ptr<DeviceContext> CreateIC(std::string_view driver, std::string_view device);

}  // namespace platform::gdi
