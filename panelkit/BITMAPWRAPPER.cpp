/*
 * Builds an off-screen bitmap selected into a memory device context and draws into it. Create
 * first lets go of what was held, and the drawing methods work through the context it leaves,
 * painting nothing when there is none. The bitmap and its context exist together or not at all.
 */
#include "panelkit/BITMAPWRAPPER.h"

#include "platform/gdi/objects.h"

namespace panelkit {

namespace gdi = platform::gdi;

void BitmapWrapper::release() {
    if (!bitmap_) return;
    // GDI won't delete a bitmap that is still selected, so the previous one goes back into the
    // context first.
    if (dc_) dc_->SelectObject(previous_);
    gdi::DeleteObject(bitmap_);
    dc_.reset();
    bitmap_ = previous_ = 0;
}

void BitmapWrapper::Create(gdi::Handle hdc, std::int32_t ImageWidth, std::int32_t ImageHeight,
                           bool IsMono) {
    release();
    dc_.reset();
    const auto* reference = gdi::DeviceContext::fromHandle(hdc);
    bitmap_ = IsMono ? gdi::CreateBitmap(ImageWidth, ImageHeight, 1, 1, nullptr)
                     : gdi::CreateCompatibleBitmap(reference, ImageWidth, ImageHeight);
    width_ = ImageWidth;
    height_ = ImageHeight;
    if (!bitmap_) return;
    dc_ = gdi::DeviceContext::memory(reference);
    previous_ = dc_ ? dc_->SelectObject(bitmap_) : 0;
    // A bitmap that can't be selected is given up too, so hBitmap and hdc both answer 0 after a
    // failure.
    if (!previous_) {
        dc_.reset();
        gdi::DeleteObject(bitmap_);
        bitmap_ = 0;
    }
}

void BitmapWrapper::FillRectangle(std::int32_t Left, std::int32_t Top, std::int32_t Right,
                                  std::int32_t Bottom, gdi::Handle hBrush) {
    if (dc_) dc_->FillRect(gdi::RectL{Left, Top, Right, Bottom}, hBrush);
}

void BitmapWrapper::FillSolidRect(std::int32_t Left, std::int32_t Top, std::int32_t Right,
                                  std::int32_t Bottom, gdi::Colour SolidColor) {
    const auto brush = gdi::CreateSolidBrush(SolidColor);
    FillRectangle(Left, Top, Right, Bottom, brush);
    gdi::DeleteObject(brush);
}

void BitmapWrapper::Fill(gdi::Colour Color) {
    if (!dc_) return;
    for (std::int32_t x = 0; x < width_; ++x)
        for (std::int32_t y = 0; y < height_; ++y) dc_->SetPixel(x, y, Color);
}

}  // namespace panelkit
