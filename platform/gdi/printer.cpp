// Printer information contexts and printer device contexts: the device caps of a printer's
// page. The default printer is the first field of WIN.INI [windows] "device" in the data
// folder, else the built-in one, so there always is one. Which printers there are and their
// pages are platform/print's, through the metrics source it installs.
#include <cmath>
#include <mutex>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile_record.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/printpage_qt.h"
#include "platform/ini/ini.h"

namespace platform::gdi {

namespace {

// Strips spaces and tabs only, at both ends; inner blanks stay. " a b\t" gives a = 1, b = 3 and so
// "a b", while a blank or empty name gives an empty string.
std::string trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// Folds only the letters A to Z, whatever the locale; other bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::mutex& sourceMutex() {
    static std::mutex m;
    return m;
}
PrinterMetricsSource& metricsSource() {
    static PrinterMetricsSource source;
    return source;
}

std::optional<PrinterMetrics> metricsOf(std::string_view device) {
    PrinterMetricsSource source;
    {
        // The source is copied under the lock and called after it is released. The mutex is not
        // recursive, so a source that itself installs another would deadlock if called in here.
        const std::lock_guard lock(sourceMutex());
        source = metricsSource();
    }
    // An installed source has the last word, its nullopt included, and gets the name untrimmed.
    // The rules below apply only when none is installed.
    if (source) return source(device);
    const std::string name(trimmed(device));
    // Cheapest tests first: WIN.INI is read only for a name that is neither empty nor the built-in
    // one.
    if (!name.empty() && !sameName(name, kBuiltInPrinter) && !sameName(name, defaultPrinterName()))
        return std::nullopt;
    return PrinterMetrics{};
}

std::shared_ptr<DeviceContext::DeviceCaps> capsOf(const PrinterMetrics& m) {
    auto caps = std::make_shared<DeviceContext::DeviceCaps>();
    auto& v = caps->values;
    v[DRIVERVERSION] = 0x4000;
    v[TECHNOLOGY] = DT_RASPRINTER;
    v[HORZSIZE] = m.widthMm;
    v[VERTSIZE] = m.heightMm;
    v[HORZRES] = m.printableWidth;
    v[VERTRES] = m.printableHeight;
    v[PHYSICALWIDTH] = m.physicalWidth;
    v[PHYSICALHEIGHT] = m.physicalHeight;
    v[PHYSICALOFFSETX] = m.offsetX;
    v[PHYSICALOFFSETY] = m.offsetY;
    v[BITSPIXEL] = 24;
    v[PLANES] = 1;
    v[NUMBRUSHES] = v[NUMPENS] = v[NUMCOLORS] = -1;
    // No banding: a printer context draws whole pages.
    v[RASTERCAPS] = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
                    RC_STRETCHBLT | RC_STRETCHDIB;
    // Crossed on purpose, as a pixel's width shrinks when dpiX grows: at 600 x 300 dpi a pixel is
    // half as wide as it is tall, hence 300 to 600.
    v[ASPECTX] = m.dpiY;
    v[ASPECTY] = m.dpiX;
    // The pixel's diagonal in the same units: 600 x 600 gives 848.53, rounded to 849.
    v[ASPECTXY] = static_cast<int>(std::lround(std::hypot(m.dpiX, m.dpiY)));
    v[LOGPIXELSX] = m.dpiX;
    v[LOGPIXELSY] = m.dpiY;
    v[COLORRES] = 24;
    return caps;
}

std::shared_ptr<BitmapObject> noPixels() {
    auto surface = std::make_shared<BitmapObject>();
    qimage(surface->image) = QImage(1, 1, QImage::Format_RGB32);
    qimage(surface->image).fill(0xFFFFFFFFu);
    return surface;
}

}  // namespace

PrinterMetricsSource installPrinterMetricsSource(PrinterMetricsSource source) {
    const std::lock_guard lock(sourceMutex());
    // The swap leaves the previous source in the parameter, which goes back to the caller;
    // installing an empty one restores the fallback in metricsOf.
    metricsSource().swap(source);
    return source;
}

std::string defaultPrinterName() {
    const std::string device = ini::readString("WIN.INI", "windows", "device");
    // Without a comma find gives npos and the whole value is the name.
    std::string name = trimmed(std::string_view(device).substr(0, device.find(',')));
    return name.empty() ? std::string(kBuiltInPrinter) : name;
}

std::unique_ptr<DeviceContext> DeviceContext::printerInfo(std::string_view device) {
    const auto metrics = metricsOf(device);
    if (!metrics) return nullptr;
    std::unique_ptr<DeviceContext> dc(new DeviceContext(false, noPixels(), 0));
    dc->caps_ = capsOf(*metrics);
    return dc;
}

std::unique_ptr<DeviceContext> DeviceContext::printer(const PrinterMetrics& metrics,
                                                      std::shared_ptr<PrintSurface> surface) {
    // A null surface would leave print_ empty, and drawing would then take the raster path.
    if (!surface) return nullptr;
    std::unique_ptr<DeviceContext> dc(new DeviceContext(false, noPixels(), 0));
    dc->caps_ = capsOf(metrics);
    dc->print_ = std::move(surface);
    return dc;
}

std::unique_ptr<DeviceContext> CreateIC(std::string_view driver, std::string_view device) {
    (void)driver;  // the device name finds the printer
    return DeviceContext::printerInfo(device);
}

}  // namespace platform::gdi
