// Device-independent bitmap held as bytes: one packed image (40-byte bitmap information
// header, colour table, bottom-up pixel rows) or none. No drawing library is involved, so
// the storage layer can keep and move images without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "orbel/BASEKITS.h"

namespace platform::gdi {
class DeviceContext;
}

inline constexpr std::uint32_t DIB_HEADER_SIZE = 40;
inline constexpr std::int32_t DIB_ERROR = -1;          // malformed image or unsupported bit count
inline constexpr std::int32_t DIB_HOLDS_IMAGE = -44;   // Create on a bitmap that holds one
inline constexpr std::int32_t DIB_NO_MEMORY = -47;
// Bytes Create allocates past the header, table and rows.
inline constexpr std::uint32_t DIB_CREATE_SLACK = 8;

// Zeroed heap blocks for images handed between units; none when the size cannot be had.
// Freeing none does nothing.
ORBEL_API void* AllocGlobalMemory(std::size_t size);
ORBEL_API void FreeGlobalMemory(void* block);

class ORBEL_API clsDIB {
public:
    clsDIB() = default;
    virtual ~clsDIB();
    clsDIB(const clsDIB&) = delete;
    clsDIB& operator=(const clsDIB&) = delete;

    // Takes the packed image when its header, colour table and rows are whole: 0, else
    // DIB_ERROR (also when a required bit count is set and the image has another, which is
    // reported) or DIB_HOLDS_IMAGE, and the bitmap is left as it was. The header's image
    // size becomes the rows' size.
    virtual std::int32_t Attach(std::vector<std::uint8_t> packed);
    // The packed image, no longer held (empty when there was none).
    virtual std::vector<std::uint8_t> Detach();
    // A new image of 1, 4, 8 or 24 bits per pixel. Width and height are cut to 16 bits and
    // the block is sized from the header written (rows, table, 48 bytes). Without colours a
    // 1-bit image gets black and white, 4 and 8 bits grey levels; without pixels the rows
    // are zero.
    virtual std::int32_t Create(std::int32_t width, std::int32_t height, std::int32_t bitCount,
                                const std::uint32_t* colours, const std::uint8_t* pixels);
    virtual void Free();
    // u32 byte count n (header, table and rows) and those n bytes, the header's colour count
    // that of the table written (0 kept); false without an image.
    virtual bool Write(File* file);
    // Frees, reads the u32 count and that many bytes (in bounded pieces, so that a false
    // count allocates nothing up front) and attaches them.
    virtual bool Read(File* file);
    // A device bitmap of the image (true colour, so no palette is selected); 0 without an
    // image. The device context only says where it is to be drawn.
    virtual std::intptr_t ToDDB(const platform::gdi::DeviceContext* dc);
    // The bitmap's pixels as this image (1 bit for a monochrome bitmap, else 24): false when
    // a required bit count is set and differs, or the bitmap cannot be read.
    virtual bool SetFromDDB(const platform::gdi::DeviceContext* dc, std::intptr_t bitmap);
    // The palette for drawing the image: none, as drawing is true colour only.
    std::intptr_t CreateDibPalette() const { return 0; }

    // -1: any. Only raster tiles set it.
    void SetRequiredBitCount(std::int32_t bits) { m_nRequiredBitCount = bits; }
    std::int32_t GetRequiredBitCount() const { return m_nRequiredBitCount; }
    // Bytes of the rows, and the byte count n the file form holds.
    std::uint32_t GetImageSize() const;
    std::uint32_t GetPackedSize() const;

    bool HasImage() const { return !m_Packed.empty(); }
    const std::vector<std::uint8_t>& GetPackedImage() const { return m_Packed; }
    // Pointer to the first colour entry (BGRX words), none without an image.
    const std::uint8_t* GetColourTable() const;
    std::int32_t GetColourCount() const;
    std::int32_t GetBitCount() const;
    std::int32_t GetImageWidth() const;
    std::int32_t GetImageHeight() const;
    // The first byte of the stored pixel row (bits + row x row length); none without an
    // image or for a row outside it.
    const std::uint8_t* GetRowAddress(std::int32_t row) const;

    // Bytes per pixel row, padded to 4.
    static std::uint32_t RowBytes(std::int32_t width, std::int32_t bitCount);
    // Entries of the colour table for the bit count (0 for 24).
    static std::int32_t ColoursFor(std::int32_t bitCount);

private:
    bool RefusesBitCount(std::int32_t bits) const;

    std::vector<std::uint8_t> m_Packed;
    std::int32_t m_nRequiredBitCount = -1;
};
