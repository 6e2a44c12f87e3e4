// Printer information contexts. Until printing is built every printer is the built-in PDF
// printer: A4 at 600 dots per inch, the whole sheet printable. The default printer is the
// first field of WIN.INI [windows] "device" in the data folder, else the built-in one, so
// there always is one.
#include <cmath>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile_record.h"
#include "platform/gdi/printer.h"
#include "platform/ini/ini.h"

namespace platform::gdi {

namespace {

constexpr int kDpi = 600;
constexpr int kWidthMm = 210;
constexpr int kHeightMm = 297;

int pixels(int mm) { return static_cast<int>(std::lround(mm * kDpi / 25.4)); }

std::string trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string defaultPrinterName() {
    const std::string device = ini::readString("WIN.INI", "windows", "device");
    std::string name = trimmed(std::string_view(device).substr(0, device.find(',')));
    return name.empty() ? std::string(kBuiltInPrinter) : name;
}

std::unique_ptr<DeviceContext> DeviceContext::printerInfo(std::string_view device) {
    const std::string name(trimmed(device));
    if (!name.empty() && !sameName(name, kBuiltInPrinter) && !sameName(name, defaultPrinterName()))
        return nullptr;
    auto surface = std::make_shared<BitmapObject>();
    qimage(surface->image) = QImage(1, 1, QImage::Format_RGB32);
    qimage(surface->image).fill(0xFFFFFFFFu);
    std::unique_ptr<DeviceContext> dc(new DeviceContext(false, std::move(surface), 0));
    auto caps = std::make_shared<DeviceCaps>();
    auto& v = caps->values;
    v[DRIVERVERSION] = 0x4000;
    v[TECHNOLOGY] = DT_RASPRINTER;
    v[HORZSIZE] = kWidthMm;
    v[VERTSIZE] = kHeightMm;
    v[HORZRES] = v[PHYSICALWIDTH] = pixels(kWidthMm);
    v[VERTRES] = v[PHYSICALHEIGHT] = pixels(kHeightMm);
    v[BITSPIXEL] = 24;
    v[PLANES] = 1;
    v[NUMBRUSHES] = v[NUMPENS] = v[NUMCOLORS] = -1;
    v[RASTERCAPS] = RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
                    RC_STRETCHBLT | RC_STRETCHDIB;
    v[ASPECTX] = v[ASPECTY] = kDpi;
    v[ASPECTXY] = static_cast<int>(std::lround(kDpi * std::sqrt(2.0)));
    v[LOGPIXELSX] = v[LOGPIXELSY] = kDpi;
    v[COLORRES] = 24;
    dc->caps_ = std::move(caps);
    return dc;
}

std::unique_ptr<DeviceContext> CreateIC(std::string_view driver, std::string_view device) {
    (void)driver;  // one driver for every printer so far
    return DeviceContext::printerInfo(device);
}

}  // namespace platform::gdi
