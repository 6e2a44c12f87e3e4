// The printer list: every printer a program may choose, in a fixed order. First the
// system's printers (the CUPS destinations; the driver is "CUPS" and the port the
// destination's name again, CUPS having no ports), then the printers WIN.INI [Devices] of
// the data folder names ("name=driver,port") that are not listed yet, and last the
// built-in PDF printer, which is always there. Names are compared without regard to ASCII
// case; a name is listed once, where it first comes.
//
// A replaceable source stands in for the system's part (tests install a fixed list);
// without one the system is asked at each call, and a print service that does not answer
// within kSystemPrinterTimeoutMs is passed over for that call.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/export.h"

namespace platform::print {

struct PLATFORM_PRINT_API PrinterRecord {
    std::string deviceName;
    std::string driverName;
    std::string port;
    friend bool operator==(const PrinterRecord&, const PrinterRecord&) = default;
};

// The built-in printer's record: "Orbel PDF", driver "Orbel", port "PDF:".
PLATFORM_PRINT_API PrinterRecord builtInPrinter();

struct PrinterCapabilities;  // devmode.h

class PLATFORM_PRINT_API PrinterSource {
public:
    virtual ~PrinterSource() = default;
    // The system's printers, in the system's order.
    virtual std::vector<PrinterRecord> printers() = 0;
    // What one of them offers; none: ask the system (CUPS) as without a source.
    virtual std::optional<PrinterCapabilities> capabilities(const PrinterRecord& printer);
};

// Installs a source (null: back to the system's list) and returns the one it replaces.
PLATFORM_PRINT_API std::unique_ptr<PrinterSource> installPrinterSource(std::unique_ptr<PrinterSource> source);

// The source installed, null for the system's list.
PLATFORM_PRINT_API PrinterSource* currentPrinterSource();

// A source that answers a list the caller sets.
// Capabilities may be set for some of them by device name.
class PLATFORM_PRINT_API FixedPrinters : public PrinterSource {
public:
    explicit FixedPrinters(std::vector<PrinterRecord> list);
    ~FixedPrinters() override;
    std::vector<PrinterRecord> printers() override { return list_; }
    std::optional<PrinterCapabilities> capabilities(const PrinterRecord& printer) override;
    FixedPrinters& offer(const std::string& device, const PrinterCapabilities& capabilities);

private:
    std::vector<PrinterRecord> list_;
    std::map<std::string, std::shared_ptr<const PrinterCapabilities>> offered_;
};

// How long one reading of the system's printers may take.
inline constexpr int kSystemPrinterTimeoutMs = 2000;

// The whole list, the built-in printer last.
PLATFORM_PRINT_API std::vector<PrinterRecord> printers();

// The listed printer of that device name (ASCII case ignored), if there is one.
PLATFORM_PRINT_API std::optional<PrinterRecord> printerRecord(std::string_view deviceName);

// The default printer (platform/gdi's defaultPrinterName): its listed record, else the
// device, driver and port WIN.INI [windows] "device" gives for it.
PLATFORM_PRINT_API PrinterRecord defaultPrinter();

}  // namespace platform::print
