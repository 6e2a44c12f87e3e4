// One page from a scanner through SANE: the first device SANE lists, colour at 200 dpi where
// the device offers them (its own defaults otherwise), no device or option dialog. SANE is
// started for the scan and ended after it, so nothing of it is loaded or asked before a scan
// (listing devices may take seconds with network backends). What the device sends is outside
// input: a frame whose sizes do not hold together is refused, never written past.
#pragma once

#include <functional>
#include <string>

#include "platform/gdi/dib.h"
#include "platform/scan/export.h"

namespace platform::scan {

enum class ScanResult { Done, NoDevice, Cancelled, Failed };

// The page as a 24-bit top-down bitmap. pump runs between reads, so the user interface goes
// on; it may answer true to cancel the scan.
PLATFORM_SCAN_API ScanResult scanOnePage(gdi::Dib& out, const std::function<bool()>& pump, std::string* why = nullptr);

}  // namespace platform::scan
