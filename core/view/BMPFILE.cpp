/*
 * Builds a bitmap with its two masks from a BMP file, a resource or a header with its rows. A file
 * goes through ReadDIB, which splits it into header and rows, then CreateFromDIB, which joins them
 * again, decodes them and makes the bitmap. Every source ends in Attach, which takes ownership of
 * the handle, sizes the rectangle and calls BuildMasks. The masks depend on both the bitmap and
 * the transparent colour, so a change to either must rebuild them.
 */
#include "core/view/BMPFILE.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/view/CORESTR.h"
#include "core/view/DIB.h"
#include "orbel/BASEKITS.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"

namespace gdi = platform::gdi;

namespace {

// 32 bits a pixel, blue, green, red, unused: the colour layout CreateBitmap and
// GetBitmapBits share.
constexpr std::uint32_t PackedPixel(std::uint32_t colour) {
    // Swaps red and blue: 0x0000FF, pure red as 0x00BBGGRR, becomes 0xFF0000, the value that the
    // pixel bytes 00 00 FF give when read lowest byte first.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

std::uint32_t Le32(const std::uint8_t* p) {
    // The top byte is made unsigned before the shift, because shifting a byte of 0x80 or more by
    // 24 would not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A 1-bit image whose two colours are black and white becomes a monochrome bitmap; any
// other keeps its colours in a colour bitmap.
bool BlackAndWhite(const gdi::Dib& dib) {
    if (dib.header.biBitCount != 1 || dib.header.biPlanes != 1) return false;
    for (gdi::Colour c : dib.colours)
        if ((c & 0xFFFFFF) != 0 && (c & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
}

}  // namespace

clsBitmapTriple::clsBitmapTriple() = default;

clsBitmapTriple::~clsBitmapTriple() {
    DeleteMasks();
    if (m_hBitmap) gdi::DeleteObject(m_hBitmap);
}

void clsBitmapTriple::Attach(std::intptr_t bitmap) {
    DeleteMasks();
    // Attaching the handle already held must not delete it, as it stays in use.
    if (m_hBitmap && m_hBitmap != bitmap) gdi::DeleteObject(m_hBitmap);
    m_hBitmap = bitmap;
    gdi::BitmapInfo info;
    // Without a readable bitmap the size becomes 0 by 0, while the left and top stay.
    if (!bitmap || !gdi::GetObject(bitmap, info)) info = gdi::BitmapInfo{};
    m_Rect = clsLRect(clsLPoint(m_Rect.Left(), m_Rect.Top(), 0), clsLSize(info.bmWidth, info.bmHeight));
    BuildMasks();
}

std::intptr_t clsBitmapTriple::CopyForScreen(std::intptr_t bitmap) {
    gdi::BitmapInfo info;
    if (!bitmap || !gdi::GetObject(bitmap, info) || info.bmWidth <= 0 || info.bmHeight <= 0) return 0;
    const unsigned bits = info.bmBitsPixel == 1 ? 1 : 32;
    // One-bit rows are padded to 16-bit words: a width of 17 takes (17 + 15) / 16 * 2 = 4 bytes.
    // Other bitmaps take 4 bytes a pixel.
    const long size = bits == 1 ? static_cast<long>((info.bmWidth + 15) / 16 * 2) * info.bmHeight
                                : static_cast<long>(info.bmWidth) * info.bmHeight * 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size));
    if (gdi::GetBitmapBits(bitmap, size, pixels.data()) != size) return 0;
    return gdi::CreateBitmap(info.bmWidth, info.bmHeight, 1, bits, pixels.data());
}

void clsBitmapTriple::SetTransparentColour(std::uint32_t colour) {
    m_nTransparent = colour;
    BuildMasks();
}

void clsBitmapTriple::OffsetRect(std::int32_t dx, std::int32_t dy) {
    const auto add = [](std::int32_t a, std::int32_t b) {
        // Adding as unsigned makes an overflow wrap, where a signed overflow would be undefined.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    m_Rect = clsLRect(clsLPoint(add(m_Rect.Left(), dx), add(m_Rect.Top(), dy), 0),
                      clsLSize(m_Rect.Width(), m_Rect.Height()));
}

void clsBitmapTriple::DeleteMasks() {
    if (m_hMask) gdi::DeleteObject(m_hMask);
    if (m_hInverseMask) gdi::DeleteObject(m_hInverseMask);
    // Clearing the handles makes a second call harmless, as happens when Attach and then
    // BuildMasks both call this.
    m_hMask = m_hInverseMask = 0;
}

void clsBitmapTriple::BuildMasks() {
    DeleteMasks();
    // These values stand when the method returns early: with no usable bitmap there are no masks
    // and the holder counts as opaque.
    m_bOpaque = 1;
    m_bMonochrome = 0;
    gdi::BitmapInfo info;
    if (!m_hBitmap || !gdi::GetObject(m_hBitmap, info) || info.bmWidth <= 0 || info.bmHeight <= 0) return;
    m_bMonochrome = info.bmPlanes == 1 && info.bmBitsPixel == 1;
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
            // A set bit is white, so for white the bits already are the mask and for black they
            // are inverted. Any other colour cannot occur here, and the mask stays empty.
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
                // The fourth byte is left out, so whatever it holds cannot spoil the match with
                // the key.
                const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
                // The leftmost pixel is the highest bit: x = 10 falls in byte 1 with bit 0x80 >> 2
                // = 0x20.
                const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
                if (v == key)
                    mask[static_cast<std::size_t>(y) * maskRow + x / 8] |= bit;
                else
                    inverse[static_cast<std::size_t>(y) * maskRow + x / 8] |= bit;
            }
        }
    }
    // The last row and column are not examined.
    for (int y = 0; y + 1 < h && m_bOpaque; ++y)
        for (int x = 0; x + 1 < w; ++x)
            if (mask[static_cast<std::size_t>(y) * maskRow + x / 8] & (0x80 >> (x % 8))) {
                // One transparent pixel settles it: the break leaves the row and the cleared flag
                // ends the outer loop.
                m_bOpaque = 0;
                break;
            }
    m_hMask = gdi::CreateBitmap(w, h, 1, 1, mask.data());
    m_hInverseMask = gdi::CreateBitmap(w, h, 1, 1, inverse.data());
}

std::int32_t clsBitmapTriple::CreateFromDIB(const std::vector<std::uint8_t>& header, const std::uint8_t* bits) {
    // The fixed offsets read below, up to byte 15, need a whole information header.
    if (header.size() < gdi::DIB_INFO_HEADER_SIZE || !bits) return -1;
    const std::int64_t width = static_cast<std::int32_t>(Le32(&header[4]));
    // The height may be negative. Taking it through 32 bits keeps the sign, and holding it in 64
    // lets abs work even for -2147483648.
    const std::int64_t height = static_cast<std::int32_t>(Le32(&header[8]));
    const int bitCount = header[14] | (header[15] << 8);
    const std::uint64_t rows = gdi::dibRowBytes(width, bitCount) * static_cast<std::uint64_t>(std::abs(height));
    // More than 1 GiB of rows is refused before anything is copied.
    if (rows > (1ull << 30)) return -1;
    // The rows follow the table, as a packed image holds them.
    std::vector<std::uint8_t> packed = header;
    // The pointer carries no length, so the caller must supply at least as many bytes as the
    // header's sizes imply.
    packed.insert(packed.end(), bits, bits + rows);
    gdi::Dib dib;
    if (!gdi::readPackedDib(packed, dib)) return -1;
    const gdi::Handle bitmap = gdi::CreateDIBitmap(dib, BlackAndWhite(dib));
    if (!bitmap) return -1;
    // Reached only once the new bitmap exists, so a failure above leaves the old one in place.
    Attach(bitmap);
    return 0;
}

std::int32_t clsBmpFile::ReadDIB(std::uint8_t** bits, std::vector<std::uint8_t>* header) {
    if (!bits || !header) return -1;
    gdi::Dib dib;
    std::string error;
    if (!gdi::readBmpFile(m_strPath, dib, &error)) {
        CORE_REPORT(CORE_ERROR, "Could not read bitmap file %s: %s", m_strPath.c_str(), error.c_str());
        return -1;
    }
    std::vector<std::uint8_t> packed = gdi::packedDib(dib);
    auto* rows = static_cast<std::uint8_t*>(AllocGlobalMemory(dib.bits.size()));
    if (packed.empty() || !rows) {
        CORE_REPORT(CORE_ERROR, "Could not read bitmap file %s: out of memory", m_strPath.c_str());
        return -1;
    }
    std::memcpy(rows, dib.bits.data(), dib.bits.size());
    // The rows are the tail of the packed image, so cutting off their length leaves the header and
    // colour table.
    packed.resize(packed.size() - dib.bits.size());
    *header = std::move(packed);
    *bits = rows;
    return 0;
}

std::int32_t clsBmpFile::LoadBitmap(clsBitmapTriple* holder) {
    if (!holder) return -1;
    std::uint8_t* bits = nullptr;
    std::vector<std::uint8_t> header;
    if (ReadDIB(&bits, &header) != 0) return -1;
    const std::int32_t status = holder->CreateFromDIB(header, bits);
    // CreateFromDIB works on its own copy of the rows, so the block is freed here whether it
    // succeeded or not.
    FreeGlobalMemory(bits);
    // Only a failed conversion is reported here, since ReadDIB has reported its own failures.
    if (status != 0) CORE_REPORT(CORE_ERROR, "Could not make a bitmap from %s", m_strPath.c_str());
    return status;
}

std::int32_t clsBmpFile::LoadBitmapResource(clsBitmapTriple* holder, std::uint32_t id) {
    if (!holder) return -1;
    const gdi::Handle bitmap = gdi::LoadBitmap(GetCoreResources(), id);
    if (!bitmap) {
        CORE_REPORT(CORE_ERROR, "Could not load bitmap resource %u", static_cast<unsigned>(id));
        return -1;
    }
    // The holder owns the loaded bitmap from here on and will delete it.
    holder->Attach(bitmap);
    return 0;
}
