// Feeds arbitrary bytes to the Windows metafile calls: the placeable header is read, the
// bytes after it (or the bytes themselves) made into a metafile, which must give back
// exactly those bytes and play into a small surface without harm.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/wmf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace gdi = platform::gdi;
    std::span<const std::uint8_t> bytes(data, size);
    if (gdi::placeableHeader(bytes)) bytes = bytes.subspan(22);
    const gdi::Handle h = gdi::SetMetaFileBitsEx(static_cast<std::uint32_t>(bytes.size()), bytes.data());
    if (!h) return 0;
    std::vector<std::uint8_t> back(gdi::GetMetaFileBitsEx(h, 0, nullptr));
    if (back.size() != bytes.size() || gdi::GetMetaFileBitsEx(h, static_cast<std::uint32_t>(back.size()), back.data()) != back.size() ||
        !std::equal(back.begin(), back.end(), bytes.begin()))
        std::abort();
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateCompatibleBitmap(nullptr, 24, 24);
    dc->SelectObject(bitmap);
    dc->SetMapMode(gdi::MM_ANISOTROPIC);
    dc->SetWindowExtEx(1000, 1000);
    dc->SetViewportExtEx(24, 24);
    // Whatever the records made is gone again (the first playback may make stock objects).
    dc->PlayMetaFile(h);
    const std::size_t live = gdi::liveObjectCount();
    dc->PlayMetaFile(h);
    if (gdi::liveObjectCount() != live) std::abort();
    dc.reset();
    gdi::DeleteObject(bitmap);
    gdi::DeleteMetaFile(h);
    return 0;
}
