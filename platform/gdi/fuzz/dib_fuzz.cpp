// Feeds arbitrary bytes to the packed-bitmap and BMP readers. Beyond memory errors it checks
// that whatever is accepted holds together: it converts to an image of its size, and writing
// it out and reading that back gives the same bitmap, every colour of its table kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckAccepted(const platform::gdi::Dib& dib) {
    Check(platform::gdi::validDib(dib));
    // Keep conversions small: the reader already proved the rows are there.
    if (static_cast<std::uint64_t>(dib.width()) * static_cast<std::uint64_t>(dib.height()) <= (1u << 22)) {
        const QImage image = platform::gdi::dibToQImage(dib);
        Check(!image.isNull() && image.width() == dib.width() && image.height() == dib.height());
    }
    // Written and read back it is the same bitmap, table whole; its colour count is then that
    // of the entries written.
    platform::gdi::Dib written = dib;
    if (written.header.biClrUsed != 0) written.header.biClrUsed = static_cast<std::uint32_t>(dib.colours.size());
    platform::gdi::Dib again;
    Check(platform::gdi::readPackedDib(platform::gdi::packedDib(dib), again) && again == written);
    Check(platform::gdi::readBmp(platform::gdi::bmpBytes(dib), again) && again == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    platform::gdi::Dib dib;
    if (platform::gdi::readPackedDib(bytes, dib)) CheckAccepted(dib);
    if (platform::gdi::readBmp(bytes, dib)) CheckAccepted(dib);
    return 0;
}
