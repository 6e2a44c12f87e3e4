// One off-screen bitmap with its memory device context, for small drawings built pixel by
// pixel (the embossed look of disabled images).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/dc.h"

namespace panelkit {

class BitmapWrapper {
public:
    BitmapWrapper() = default;
    ~BitmapWrapper() { release(); }
    BitmapWrapper(const BitmapWrapper&) = delete;
    BitmapWrapper& operator=(const BitmapWrapper&) = delete;

    // Replaces what it holds: a monochrome bitmap, or one like hdc's, selected into a new
    // memory device context like hdc. A failure leaves handles of 0.
    void Create(platform::gdi::Handle hdc, std::int32_t ImageWidth, std::int32_t ImageHeight,
                bool IsMono = false);
    void FillRectangle(std::int32_t Left, std::int32_t Top, std::int32_t Right, std::int32_t Bottom,
                       platform::gdi::Handle hBrush);
    void FillSolidRect(std::int32_t Left, std::int32_t Top, std::int32_t Right, std::int32_t Bottom,
                       platform::gdi::Colour SolidColor);
    // Every pixel, column by column.
    void Fill(platform::gdi::Colour Color);
    platform::gdi::Handle hdc() const { return dc_ ? dc_->handle() : 0; }
    platform::gdi::Handle hBitmap() const { return bitmap_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

private:
    void release();

    platform::gdi::Handle bitmap_ = 0, previous_ = 0;
    std::unique_ptr<platform::gdi::DeviceContext> dc_;
    std::int32_t width_ = 0, height_ = 0;
};

}  // namespace panelkit
