// Image and PixelRegion over QImage and QRegion.
#include "platform/gdi/image.h"

#include "platform/gdi/image_qt.h"

namespace platform::gdi {

Image::Image() : d_(std::make_unique<Data>()) {}
Image::~Image() = default;
// Copies Data itself, but the QImage inside shares its pixels until one side writes, so no pixels
// are duplicated here.
Image::Image(const Image& other) : d_(std::make_unique<Data>(*other.d_)) {}
// The moved-from image stays valid (null), as a moved-from QImage does.
Image::Image(Image&& other) noexcept : d_(std::make_unique<Data>()) { d_->q.swap(other.d_->q); }
Image& Image::operator=(const Image& other) {
    d_->q = other.d_->q;
    return *this;
}
// Swapping hands the former pixels of this image to other, so after an assignment other need not
// be null, unlike after move construction.
Image& Image::operator=(Image&& other) noexcept {
    d_->q.swap(other.d_->q);
    return *this;
}

bool Image::isNull() const { return d_->q.isNull(); }
int Image::width() const { return d_->q.width(); }
int Image::height() const { return d_->q.height(); }
// Coordinates are checked first because QImage::pixel has no usable result outside the image. A
// fully transparent black pixel also gives 0.
std::uint32_t Image::pixel(int x, int y) const { return d_->q.valid(x, y) ? d_->q.pixel(x, y) : 0; }
bool Image::operator==(const Image& other) const { return d_->q == other.d_->q; }

PixelRegion::PixelRegion() : d_(std::make_unique<Data>()) {}
PixelRegion::~PixelRegion() = default;
PixelRegion::PixelRegion(const PixelRegion& other) : d_(std::make_unique<Data>(*other.d_)) {}
// Swaps with fresh Data rather than taking the pointer, so d_ stays non-null on both sides and
// other ends up empty.
PixelRegion::PixelRegion(PixelRegion&& other) noexcept : d_(std::make_unique<Data>()) {
    d_->q.swap(other.d_->q);
}
PixelRegion& PixelRegion::operator=(const PixelRegion& other) {
    d_->q = other.d_->q;
    return *this;
}
PixelRegion& PixelRegion::operator=(PixelRegion&& other) noexcept {
    d_->q.swap(other.d_->q);
    return *this;
}

bool PixelRegion::isEmpty() const { return d_->q.isEmpty(); }
bool PixelRegion::operator==(const PixelRegion& other) const { return d_->q == other.d_->q; }

}  // namespace platform::gdi
