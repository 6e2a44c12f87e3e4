// The Qt values under Image and PixelRegion, for platform/ only: the drawing code, the
// windows and the forms work on them directly (no copy of the pixels on the way).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QRegion>

#include "platform/gdi/export.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"

namespace platform::gdi {

struct Dib;  // dib.h

struct Image::Data {
    QImage q;
};

struct PixelRegion::Data {
    QRegion q;
};

inline QImage& qimage(Image& image) { return image.data().q; }
inline const QImage& qimage(const Image& image) { return image.data().q; }
inline QRegion& qregion(PixelRegion& region) { return region.data().q; }
inline const QRegion& qregion(const PixelRegion& region) { return region.data().q; }

inline Image toImage(QImage q) {
    Image image;
    qimage(image) = std::move(q);
    return image;
}
inline PixelRegion toRegion(QRegion q) {
    PixelRegion region;
    qregion(region) = std::move(q);
    return region;
}

// dibToImage and imageToDib of dib.h on the Qt values.
PLATFORM_GDI_API QImage dibToQImage(const Dib& dib);
PLATFORM_GDI_API bool imageToDib(const QImage& image, int bitCount, Dib& out,
                                 const std::vector<Colour>* table = nullptr, std::string* error = nullptr);

}  // namespace platform::gdi
