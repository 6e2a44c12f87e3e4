// Device-independent bitmaps as bytes: a 40-byte info header, a colour table of 2, 16 or
// 256 entries (blue, green, red, 0) for 1, 4 and 8 bits a pixel and none for 24, then the
// rows, bottom-up (top-down when the height is negative), each padded to 4 bytes. Read and
// written field by field, every read bounds-checked: a header, table or rows that do not
// hold together are refused with a sentence saying why, never read past. Conversions to
// and from images (image.h), and BMP files (a 14-byte file header before the same bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/export.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"

namespace platform::gdi {

inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t DIB_INFO_HEADER_SIZE = 40;
inline constexpr std::uint32_t BMP_FILE_HEADER_SIZE = 14;

struct BitmapInfoHeader {
    std::uint32_t biSize = DIB_INFO_HEADER_SIZE;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // negative: rows stored top-down
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = BI_RGB;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    // Kept as read; the table's length follows the bit count alone. Writers write the whole
    // table and, unless this is 0, its length here.
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
    friend bool operator==(const BitmapInfoHeader&, const BitmapInfoHeader&) = default;
};

// A bitmap in the layout above. colours holds the table as colours (0x00BBGGRR); bits holds
// the rows exactly as stored, padding included.
struct PLATFORM_GDI_API Dib {
    BitmapInfoHeader header;
    std::vector<Colour> colours;
    std::vector<std::uint8_t> bits;

    int width() const { return header.biWidth; }
    // Rows, whichever order they are stored in.
    int height() const;
    bool topDown() const { return header.biHeight < 0; }
    std::size_t rowBytes() const;
    // The stored row that holds image row y (0 = top). y must be in range.
    const std::uint8_t* row(int y) const;
    std::uint8_t* row(int y);

    friend bool operator==(const Dib&, const Dib&) = default;
};

// Table entries for a bit count: 2, 16, 256, 0 for 24; -1 for any other.
PLATFORM_GDI_API int dibColourCount(int bitCount);
// ((width x bit count + 31) / 32) x 4; 0 when the width is not positive.
PLATFORM_GDI_API std::uint64_t dibRowBytes(std::int64_t width, int bitCount);
// The table a new bitmap gets: black and white; 16 greys in steps of 17; 256 greys.
PLATFORM_GDI_API std::vector<Colour> defaultDibColours(int bitCount);
// A bitmap of the size (a negative height stores the rows top-down), depth and table with
// every bit zero.
PLATFORM_GDI_API Dib blankDib(int width, int height, int bitCount, std::vector<Colour> colours);

// Pixel x of a row: the table index at 1, 4 and 8 bits, blue | green << 8 | red << 16 at 24.
inline std::uint32_t dibPixel(const std::uint8_t* row, int x, int bitCount) {
    switch (bitCount) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? row[x >> 1] & 0x0Fu : static_cast<std::uint32_t>(row[x >> 1] >> 4);
    case 8: return row[x];
    default: {
        const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
        return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    }
    }
}

// Sets pixel x of a row whose bits there are still zero, as dibPixel reads it.
inline void putDibPixel(std::uint8_t* row, int x, int bitCount, std::uint32_t value) {
    switch (bitCount) {
    case 1: row[x >> 3] |= static_cast<std::uint8_t>((value & 1u) << (7 - (x & 7))); break;
    case 4: row[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? (value & 0x0Fu) : (value & 0x0Fu) << 4); break;
    case 8: row[x] = static_cast<std::uint8_t>(value); break;
    default: {
        std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        p[2] = static_cast<std::uint8_t>(value >> 16);
    }
    }
}

// Whether the fields agree (40-byte header, one plane, BI_RGB, 1/4/8/24 bits, a positive
// width, a height other than 0, a full table, at least the rows' bytes). dibToImage,
// packedDib and the writers refuse a bitmap that does not.
PLATFORM_GDI_API bool validDib(const Dib& dib, std::string* error = nullptr);

// A packed bitmap: header, table, bits. Bytes after the rows are ignored. The header's
// image size is set to the rows' size, as the engine does when it takes a bitmap.
PLATFORM_GDI_API bool readPackedDib(std::span<const std::uint8_t> bytes, Dib& out, std::string* error = nullptr);
// Header (image size filled in, a colour count other than 0 set to the table's length), table,
// bits; empty for a bitmap that is not valid.
PLATFORM_GDI_API std::vector<std::uint8_t> packedDib(const Dib& dib);

// An 8 x 8 one-bit packed bitmap for pattern brushes from its rows, top to bottom, most
// significant bit left: black where a bit is set (a pattern brush draws it in the text
// colour), white elsewhere.
PLATFORM_GDI_API std::vector<std::uint8_t> packedPatternDib(const std::array<std::uint8_t, 8>& ink);

// The image of the bitmap (underneath, Format_Mono for 1 bit, Format_Indexed8 with the
// bitmap's table for 4 and 8 bits, Format_RGB32 for 24). Null for a bitmap that is not valid
// or too large.
PLATFORM_GDI_API Image dibToImage(const Dib& dib);

// A bottom-up bitmap of the image at 1, 4, 8 or 24 bits a pixel. For 1 to 8 bits: with a
// table (at most 2^bits entries, filled up with black), each pixel takes the entry of its
// colour, else the nearest one; without, an indexed image that fits keeps its indices and
// table, anything else goes to the nearest entry of the default table. Alpha is dropped.
PLATFORM_GDI_API bool imageToDib(const Image& image, int bitCount, Dib& out,
                                 const std::vector<Colour>* table = nullptr, std::string* error = nullptr);

// BMP files: "BM", the file size, two reserved words, the offset of the bits; then the
// packed bitmap. Reading checks the "BM"; a table shorter than the bit count allows (the
// header's colour count; 0 is the whole table) is filled up with black, and the bits are taken at the offset
// field when it lies inside the file past the table, else directly after the table.
PLATFORM_GDI_API bool readBmp(std::span<const std::uint8_t> bytes, Dib& out, std::string* error = nullptr);
PLATFORM_GDI_API std::vector<std::uint8_t> bmpBytes(const Dib& dib);
PLATFORM_GDI_API bool readBmpFile(const std::filesystem::path& path, Dib& out, std::string* error = nullptr);
// Replaces the file whole (readers see the old or the new one).
PLATFORM_GDI_API bool writeBmpFile(const std::filesystem::path& path, const Dib& dib, std::string* error = nullptr);

}  // namespace platform::gdi
