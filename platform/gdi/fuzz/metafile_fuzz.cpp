// Feeds arbitrary bytes to the metafile reader. Whatever it accepts must write out as bytes
// that read back to the same metafile, and must play into a small surface.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace gdi = platform::gdi;
    const auto m = gdi::Metafile::parse(std::span<const std::uint8_t>(data, size));
    if (!m) return 0;
    const auto bytes = m->serialise();
    const auto again = gdi::Metafile::parse(bytes);
    if (!again || again->serialise() != bytes) std::abort();
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateCompatibleBitmap(nullptr, 24, 24);
    dc->SelectObject(bitmap);
    dc->playMetafile(*m, {0, 0, 24, 24});
    dc.reset();
    gdi::DeleteObject(bitmap);
    return 0;
}
