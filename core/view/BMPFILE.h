// The bitmap of a bitmap shape with its two masks, and the reader of BMP files into it. The
// masks are made from the transparent colour: the first is white where the bitmap shows that
// colour and black elsewhere, the second its inverse; the drawing code combines them with
// the bitmap so that the transparent colour lets the map show through.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/export.h"
#include "orbel/DRECT.h"

class ORBEL_API clsBitmapTriple {
public:
    // No bitmap, transparent colour white (0xFFFFFF), the empty rectangle.
    clsBitmapTriple();
    // Deletes the bitmap and both masks.
    virtual ~clsBitmapTriple();
    clsBitmapTriple(const clsBitmapTriple&) = delete;
    clsBitmapTriple& operator=(const clsBitmapTriple&) = delete;

    // Takes over the bitmap (a drawing-surface handle; 0 for none): the old one and its
    // masks are deleted, the rectangle keeps its left and top and takes the bitmap's size,
    // and the masks are made again.
    void Attach(std::intptr_t bitmap);
    // Makes the masks again for the colour (0x00BBGGRR).
    void SetTransparentColour(std::uint32_t colour);
    std::uint32_t GetTransparentColour() const { return m_nTransparent; }
    clsLRect GetRect() const { return m_Rect; }
    void OffsetRect(std::int32_t dx, std::int32_t dy);

    std::intptr_t GetBitmap() const { return m_hBitmap; }
    // A new bitmap of the same pixels for drawing on the screen (a monochrome bitmap stays
    // monochrome, any other becomes true colour); 0 when the handle is no bitmap.
    static std::intptr_t CopyForScreen(std::intptr_t bitmap);
    std::intptr_t GetMask() const { return m_hMask; }
    std::intptr_t GetInverseMask() const { return m_hInverseMask; }

    // Attaches a bitmap of the packed header and colour table and the rows (as ReadDIB
    // gives them): 0, or -1 when they do not make a bitmap (the holder is left as it was).
    std::int32_t CreateFromDIB(const std::vector<std::uint8_t>& header, const std::uint8_t* bits);
    // Makes both masks again from the bitmap and the transparent colour and sets the flags.
    // The opaque flag ignores the last row and column.
    void BuildMasks();
    // No pixel (the last row and column aside) has the transparent colour.
    bool IsOpaque() const { return m_bOpaque != 0; }
    // The bitmap has one plane of one bit.
    bool IsMonochrome() const { return m_bMonochrome != 0; }

private:
    void DeleteMasks();

    std::intptr_t m_hBitmap = 0;
    std::intptr_t m_hMask = 0;
    std::intptr_t m_hInverseMask = 0;
    std::uint32_t m_nTransparent = 0xFFFFFF;
    std::uint8_t m_bOpaque = 0;
    std::uint8_t m_bMonochrome = 0;
    clsLRect m_Rect;
};

// A BMP file on disk.
class ORBEL_API clsBmpFile {
public:
    explicit clsBmpFile(std::string path) : m_strPath(std::move(path)) {}

    // Reads the file (a 40-byte information header; 1, 4, 8 or 24 bits a pixel) and gives
    // the holder a bitmap of it: 0, or -1 (reported) when the file cannot be read or is not
    // such a bitmap; the holder is then left as it was.
    std::int32_t LoadBitmap(clsBitmapTriple* holder);
    // The file's info header and colour table in one block (40 + 4 x colours bytes) and its
    // rows in a zeroed block of AllocGlobalMemory (the caller frees it with
    // FreeGlobalMemory): 0, or -1 (reported, nothing allocated) when the file cannot be read
    // or is not such a bitmap.
    std::int32_t ReadDIB(std::uint8_t** bits, std::vector<std::uint8_t>* header);
    // Gives the holder a new bitmap of the engine module's bitmap resource: 0, or -1
    // (reported) when there is no such resource; the holder is then left as it was.
    static std::int32_t LoadBitmapResource(clsBitmapTriple* holder, std::uint32_t id);
    const std::string& GetPath() const { return m_strPath; }

private:
    std::string m_strPath;
};
