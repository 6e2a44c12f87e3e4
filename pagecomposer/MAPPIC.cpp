// The map picture over the platform's recorded metafiles.
#include "pagecomposer/MAPPIC.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/win/clipboard.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace pagecomposer {

clsMetafileHolder::~clsMetafileHolder() { Discard(); }

clsMetafileHolder::clsMetafileHolder(const clsMetafileHolder& other)
    : m_hMetafile(other.m_hMetafile ? gdi::CopyEnhMetaFile(other.m_hMetafile) : 0) {}

clsMetafileHolder& clsMetafileHolder::operator=(const clsMetafileHolder& other) {
    if (this != &other) {
        const gdi::Handle copy = other.m_hMetafile ? gdi::CopyEnhMetaFile(other.m_hMetafile) : 0;
        Discard();
        m_hMetafile = copy;
    }
    return *this;
}

clsMetafileHolder::clsMetafileHolder(clsMetafileHolder&& other) noexcept
    : m_hMetafile(std::exchange(other.m_hMetafile, 0)) {}

clsMetafileHolder& clsMetafileHolder::operator=(clsMetafileHolder&& other) noexcept {
    if (this != &other) {
        Discard();
        m_hMetafile = std::exchange(other.m_hMetafile, 0);
    }
    return *this;
}

void clsMetafileHolder::TakeFromClipboard() {
    Discard();
    // Our own bytes, parsed into a metafile of our own: nothing refers to the clipboard's
    // copy afterwards, and bytes that do not parse leave the holder empty.
    const std::optional<std::string> bytes = win::GetClipboardData(win::CF_ENHMETAFILE);
    if (!bytes || bytes->empty() || bytes->size() > UINT32_MAX) return;
    m_hMetafile = gdi::SetEnhMetaFileBits(static_cast<std::uint32_t>(bytes->size()),
                                          reinterpret_cast<const std::uint8_t*>(bytes->data()));
}

void clsMetafileHolder::Discard() {
    if (m_hMetafile) gdi::DeleteEnhMetaFile(m_hMetafile);
    m_hMetafile = 0;
}

namespace {

// Truncated toward zero and kept within what a device coordinate takes; no number reads 0.
std::int32_t Edge(double v) {
    if (!(v == v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(std::trunc(v));
}

}  // namespace

void clsMetafileHolder::Play(gdi::DeviceContext& dc, double left, double top, double right, double bottom) const {
    if (!m_hMetafile) return;
    const gdi::RectL rect{Edge(left), Edge(top), Edge(right), Edge(bottom)};
    dc.PlayEnhMetaFile(m_hMetafile, &rect);
}

}  // namespace pagecomposer
