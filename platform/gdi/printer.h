// Printers as far as drawing needs them: the default printer's name, a printer's page in
// device pixels, information contexts (CreateIC) answering a printer's device caps, and the
// surface a printer device context draws on (printpage_qt.h, for platform/print).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/export.h"

namespace platform::gdi {

class DeviceContext;

// The printer there is when no other is named.
inline constexpr std::string_view kBuiltInPrinter = "Orbel PDF";

// A printer's page: dots per inch, the sheet and its printable part in device pixels, the
// printable part's offset from the sheet's corner, and the sheet in millimetres.
struct PLATFORM_GDI_API PrinterMetrics {
    int dpiX = 600;
    int dpiY = 600;
    int physicalWidth = 4961;
    int physicalHeight = 7016;
    int offsetX = 0;
    int offsetY = 0;
    int printableWidth = 4961;
    int printableHeight = 7016;
    int widthMm = 210;
    int heightMm = 297;
};

// The metrics of a named printer (empty: the default one) in its current settings; none for
// a printer that is not there. platform/print installs the source that knows the printers;
// without it only the default and the built-in printer are there, as A4 at 600 dpi.
using PrinterMetricsSource = std::function<std::optional<PrinterMetrics>(std::string_view device)>;
PLATFORM_GDI_API PrinterMetricsSource installPrinterMetricsSource(PrinterMetricsSource source);

// The first field of WIN.INI [windows] "device" in the data folder, else the built-in printer.
PLATFORM_GDI_API std::string defaultPrinterName();
// An information context for a printer (DeviceContext::printerInfo); the driver is not
// consulted. An empty device is the default printer.
PLATFORM_GDI_API std::unique_ptr<DeviceContext> CreateIC(std::string_view driver, std::string_view device);

}  // namespace platform::gdi
