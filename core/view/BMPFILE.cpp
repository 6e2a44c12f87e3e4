#include "core/view/BMPFILE.h"

#include <cstdint>
#include <vector>

#include "core/view/CORESTR.h"
#include "orbel/BASEKITS.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"

namespace gdi = platform::gdi;

namespace {

// 32 bits a pixel, blue, green, red, unused: the colour layout CreateBitmap and
// GetBitmapBits share.
constexpr std::uint32_t PackedPixel(std::uint32_t colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The colour (0x00BBGGRR) of pixel x of a stored row.
std::uint32_t DibPixel(const gdi::Dib& dib, const std::uint8_t* row, int x) {
    const int bits = dib.header.biBitCount;
    if (bits == 24) {
        const std::uint8_t* p = row + 3 * x;
        return gdi::RGB(p[2], p[1], p[0]);
    }
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    const unsigned index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
    return index < dib.colours.size() ? dib.colours[index] : 0;
}

}  // namespace

clsBitmapTriple::clsBitmapTriple() = default;

clsBitmapTriple::~clsBitmapTriple() {
    DeleteMasks();
    if (m_hBitmap) gdi::DeleteObject(m_hBitmap);
}

void clsBitmapTriple::Attach(std::intptr_t bitmap) {
    DeleteMasks();
    if (m_hBitmap && m_hBitmap != bitmap) gdi::DeleteObject(m_hBitmap);
    m_hBitmap = bitmap;
    gdi::BitmapInfo info;
    if (!bitmap || !gdi::GetObject(bitmap, info)) info = gdi::BitmapInfo{};
    m_Rect = clsLRect(clsLPoint(m_Rect.Left(), m_Rect.Top(), 0), clsLSize(info.bmWidth, info.bmHeight));
    MakeMasks();
}

std::intptr_t clsBitmapTriple::CopyForScreen(std::intptr_t bitmap) {
    gdi::BitmapInfo info;
    if (!bitmap || !gdi::GetObject(bitmap, info) || info.bmWidth <= 0 || info.bmHeight <= 0) return 0;
    const unsigned bits = info.bmBitsPixel == 1 ? 1 : 32;
    const long size = bits == 1 ? static_cast<long>((info.bmWidth + 15) / 16 * 2) * info.bmHeight
                                : static_cast<long>(info.bmWidth) * info.bmHeight * 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size));
    if (gdi::GetBitmapBits(bitmap, size, pixels.data()) != size) return 0;
    return gdi::CreateBitmap(info.bmWidth, info.bmHeight, 1, bits, pixels.data());
}

void clsBitmapTriple::SetTransparentColour(std::uint32_t colour) {
    m_nTransparent = colour;
    DeleteMasks();
    MakeMasks();
}

void clsBitmapTriple::OffsetRect(std::int32_t dx, std::int32_t dy) {
    const auto add = [](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    m_Rect = clsLRect(clsLPoint(add(m_Rect.Left(), dx), add(m_Rect.Top(), dy), 0),
                      clsLSize(m_Rect.Width(), m_Rect.Height()));
}

void clsBitmapTriple::DeleteMasks() {
    if (m_hMask) gdi::DeleteObject(m_hMask);
    if (m_hInverseMask) gdi::DeleteObject(m_hInverseMask);
    m_hMask = m_hInverseMask = 0;
}

void clsBitmapTriple::MakeMasks() {
    gdi::BitmapInfo info;
    if (!m_hBitmap || !gdi::GetObject(m_hBitmap, info) || info.bmWidth <= 0 || info.bmHeight <= 0) return;
    const int w = info.bmWidth;
    const int h = info.bmHeight;
    const int maskRow = (w + 15) / 16 * 2;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskRow) * h, 0);
    std::vector<std::uint8_t> inverse(mask.size(), 0);
    if (info.bmBitsPixel == 1) {
        // A monochrome bitmap: its own bits are the colours black and white.
        std::vector<std::uint8_t> bits(mask.size());
        gdi::GetBitmapBits(m_hBitmap, static_cast<long>(bits.size()), bits.data());
        const bool whiteTransparent = (m_nTransparent & 0xFFFFFF) == 0xFFFFFF;
        const bool blackTransparent = (m_nTransparent & 0xFFFFFF) == 0;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            const std::uint8_t t = whiteTransparent ? bits[i] : blackTransparent ? std::uint8_t(~bits[i]) : 0;
            mask[i] = t;
            inverse[i] = static_cast<std::uint8_t>(~t);
        }
    } else {
        const long colourBytes = static_cast<long>(w) * h * 4;
        std::vector<std::uint8_t> colour(static_cast<std::size_t>(colourBytes));
        if (gdi::GetBitmapBits(m_hBitmap, colourBytes, colour.data()) != colourBytes) return;
        const std::uint32_t key = PackedPixel(m_nTransparent & 0xFFFFFF);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &colour[(static_cast<std::size_t>(y) * w + x) * 4];
                const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
                const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
                if (v == key)
                    mask[static_cast<std::size_t>(y) * maskRow + x / 8] |= bit;
                else
                    inverse[static_cast<std::size_t>(y) * maskRow + x / 8] |= bit;
            }
        }
    }
    m_hMask = gdi::CreateBitmap(w, h, 1, 1, mask.data());
    m_hInverseMask = gdi::CreateBitmap(w, h, 1, 1, inverse.data());
}

std::int32_t clsBmpFile::LoadBitmap(clsBitmapTriple* holder) {
    if (!holder) return -1;
    gdi::Dib dib;
    std::string error;
    if (!gdi::readBmpFile(m_strPath, dib, &error)) {
        CORE_REPORT(CORE_ERROR, "Could not read bitmap file %s: %s", m_strPath.c_str(), error.c_str());
        return -1;
    }
    const int w = dib.width();
    const int h = dib.height();
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = dib.row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = DibPixel(dib, row, x);
            std::uint8_t* p = &bits[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(gdi::GetBValue(c));
            p[1] = static_cast<std::uint8_t>(gdi::GetGValue(c));
            p[2] = static_cast<std::uint8_t>(gdi::GetRValue(c));
            p[3] = 0;
        }
    }
    const gdi::Handle bitmap = gdi::CreateBitmap(w, h, 1, 32, bits.data());
    if (!bitmap) {
        CORE_REPORT(CORE_ERROR, "Could not make a bitmap of %dx%d pixels from %s", w, h, m_strPath.c_str());
        return -1;
    }
    holder->Attach(bitmap);
    return 0;
}

std::int32_t clsBmpFile::LoadBitmapResource(clsBitmapTriple* holder, std::uint32_t id) {
    if (!holder) return -1;
    const gdi::Handle bitmap = gdi::LoadBitmap(GetCoreResources(), id);
    if (!bitmap) {
        CORE_REPORT(CORE_ERROR, "Could not load bitmap resource %u", static_cast<unsigned>(id));
        return -1;
    }
    holder->Attach(bitmap);
    return 0;
}
