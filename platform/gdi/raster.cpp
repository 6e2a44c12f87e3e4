#include "platform/gdi/raster.h"

namespace platform::gdi {

bool DeviceContext::LineTo(int, int) { return false; }
bool DeviceContext::Polyline(const PointL*, int) { return false; }
bool DeviceContext::Polygon(const PointL*, int) { return false; }
bool DeviceContext::PolyPolygon(const PointL*, const int*, int) { return false; }
bool DeviceContext::Rectangle(int, int, int, int) { return false; }
bool DeviceContext::Ellipse(int, int, int, int) { return false; }
bool DeviceContext::Arc(int, int, int, int, int, int, int, int) { return false; }
bool DeviceContext::FillRect(const RectL&, Handle) { return false; }
bool DeviceContext::FrameRect(const RectL&, Handle) { return false; }
bool DeviceContext::DrawFocusRect(const RectL&) { return false; }
Colour DeviceContext::SetPixel(int, int, Colour) { return CLR_INVALID; }
Colour DeviceContext::GetPixel(int, int) const { return CLR_INVALID; }
bool DeviceContext::PatBlt(int, int, int, int, std::uint32_t) { return false; }
bool DeviceContext::BitBlt(int, int, int, int, const DeviceContext*, int, int, std::uint32_t) {
    return false;
}
bool DeviceContext::StretchBlt(int, int, int, int, const DeviceContext*, int, int, int, int,
                               std::uint32_t) {
    return false;
}
bool DeviceContext::drawMaskedBitmap(const RectL&, Handle, Handle) { return false; }
bool DeviceContext::fillTransparentPattern(const PointL*, const int*, int, Handle, Colour) {
    return false;
}

}  // namespace platform::gdi
