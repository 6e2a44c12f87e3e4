// Pixels as the rest of the tree holds them: an image (RGB32, monochrome or indexed, as the
// drawing code made it) and a region of device pixels. Both keep their Qt value behind a
// private part, so that code outside platform/ holds, copies and compares them without Qt;
// the drawing code reaches the Qt value through image_qt.h. Copies share the pixels until
// one of them is written (the value underneath is shared that way).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/export.h"

namespace platform::gdi {

class PLATFORM_GDI_API Image {
public:
    struct Data;  // image_qt.h

    Image();  // null: no pixels
    ~Image();
    Image(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(const Image& other);
    Image& operator=(Image&& other) noexcept;

    bool isNull() const;
    int width() const;
    int height() const;
    // The pixel at x, y as 0xAARRGGBB; 0 outside the image.
    std::uint32_t pixel(int x, int y) const;
    // Same size, format and pixels.
    bool operator==(const Image& other) const;

    Data& data() { return *d_; }
    const Data& data() const { return *d_; }

private:
    std::unique_ptr<Data> d_;  // never null
};

// A set of device pixels, the union of rectangles (a clip, an update region).
class PLATFORM_GDI_API PixelRegion {
public:
    struct Data;  // image_qt.h

    PixelRegion();  // empty
    ~PixelRegion();
    PixelRegion(const PixelRegion& other);
    PixelRegion(PixelRegion&& other) noexcept;
    PixelRegion& operator=(const PixelRegion& other);
    PixelRegion& operator=(PixelRegion&& other) noexcept;

    bool isEmpty() const;
    bool operator==(const PixelRegion& other) const;

    Data& data() { return *d_; }
    const Data& data() const { return *d_; }

private:
    std::unique_ptr<Data> d_;  // never null
};

}  // namespace platform::gdi
