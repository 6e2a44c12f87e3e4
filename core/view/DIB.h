// Device-independent bitmap held as bytes: one packed image (40-byte bitmap information
// header, colour table, bottom-up pixel rows) or none. No drawing library is involved, so
// the storage layer can keep and move images without a display.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "orbel/BASEKITS.h"

inline constexpr std::uint32_t DIB_HEADER_SIZE = 40;
inline constexpr std::int32_t DIB_ERROR = -1;          // malformed image or unsupported bit count
inline constexpr std::int32_t DIB_HOLDS_IMAGE = -44;   // Create on a bitmap that holds one
inline constexpr std::int32_t DIB_NO_MEMORY = -47;

class ORBEL_API clsDIB {
public:
    clsDIB() = default;
    virtual ~clsDIB();
    clsDIB(const clsDIB&) = delete;
    clsDIB& operator=(const clsDIB&) = delete;

    // Takes the packed image when its header, colour table and rows are whole: 0, else
    // DIB_ERROR and the bitmap is left as it was.
    virtual std::int32_t Attach(std::vector<std::uint8_t> packed);
    // The packed image, no longer held (empty when there was none).
    virtual std::vector<std::uint8_t> Detach();
    // A new image of 1, 4, 8 or 24 bits per pixel. Without colours a 1-bit image gets black
    // and white, 4 and 8 bits grey levels; without pixels the rows are zero.
    virtual std::int32_t Create(std::int32_t width, std::int32_t height, std::int32_t bitCount,
                                const std::uint32_t* colours, const std::uint8_t* pixels);
    virtual void Free();
    // u32 byte count and the packed image; false without an image.
    virtual bool Write(File* file);
    // Frees, reads the u32 count and that many bytes and attaches them.
    virtual bool Read(File* file);

    bool HasImage() const { return !m_Packed.empty(); }
    const std::vector<std::uint8_t>& GetPackedImage() const { return m_Packed; }
    // Pointer to the first colour entry (BGRX words), none without an image.
    const std::uint8_t* GetColourTable() const;
    std::int32_t GetColourCount() const;
    std::int32_t GetBitCount() const;
    std::int32_t GetImageWidth() const;
    std::int32_t GetImageHeight() const;

    // Bytes per pixel row, padded to 4.
    static std::uint32_t RowBytes(std::int32_t width, std::int32_t bitCount);
    // Entries of the colour table for the bit count (0 for 24).
    static std::int32_t ColoursFor(std::int32_t bitCount);

private:
    std::vector<std::uint8_t> m_Packed;
};
