// What the map server's test and its second process agree on: the table of requests the
// peer sends, and the hex form records travel in on the command line and stdout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/automation/OASERVER.h"
#include "core/view/COREVIEW.h"
#include "platform/gdi/dc.h"
#include "platform/win/clipboard.h"

namespace mapserver_peer {

struct Case {
    std::int32_t selector, kind, device;
};
// The current view, the first and second other view, past the others, negative, the least
// selector, the selector that has no view, an output kind that is not the clipboard, an
// unknown device.
inline constexpr Case kCases[] = {{0, 1, 0},  {1, 1, 0},  {2, 1, 0}, {3, 1, 0},
                                  {4, 1, 0},  {5, 1, 0},  {-1, 1, 0}, {INT32_MIN, 1, 0},
                                  {1, 2, 0},  {1, 1, 7}};
inline constexpr std::int32_t kClipboardKinds[] = {0, 1, 2, 9};
inline constexpr int kServeWidth = 400, kServeHeight = 300;

// Keeps the session clipboard from the desktop's, in both processes.
class NoSystemClipboard : public platform::win::SystemClipboard {
public:
    platform::win::SystemClipboardContent read() override { return {}; }
    void write(const platform::win::SystemClipboardContent&) override {}
};

// No centre: the chosen view's centre, and for selectors but 0 its scale, come back.
inline clsCoreView::clsViewRequest CaseRequest(const Case& c) {
    clsCoreView::clsViewRequest r;
    r.selector = c.selector;
    r.scale = 5000;
    r.visibilityScale = 5000;
    r.centreX = r.centreY = clsCoreView::REQUEST_CENTRE_UNSET;
    r.width = 200;
    r.height = 150;
    return r;
}
inline clsMapServerPen CasePen() {
    clsMapServerPen pen;
    pen.lineWidth = 30;
    return pen;
}

// The view's whole window (client size given) at the view's own pixel on the screen.
inline clsCoreView::clsViewRequest WholeWindow(const clsCoreView& view, int width, int height) {
    const auto display = platform::gdi::DeviceContext::display();
    const double pixel =
        display->GetDeviceCaps(platform::gdi::HORZSIZE) * 1000.0 / display->GetDeviceCaps(platform::gdi::HORZRES);
    const double unit = view.GetTransform().GetUnitX();
    clsCoreView::clsViewRequest r;
    r.selector = 1;
    r.scale = r.visibilityScale = view.GetZoom() / (unit * pixel);
    r.centreX = view.GetCentre().x / 1000.0;
    r.centreY = view.GetCentre().y / 1000.0;
    r.width = width * view.GetZoom() / unit / 1000.0;
    r.height = height * view.GetZoom() / unit / 1000.0;
    return r;
}

inline std::string Hex(const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<const unsigned char*>(data)[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
inline bool FromHex(const std::string& text, void* data, std::size_t size) {
    if (text.size() != 2 * size) return false;
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(data)[i] = static_cast<unsigned char>(digit(text[2 * i]) << 4 | digit(text[2 * i + 1]));
    return true;
}

}  // namespace mapserver_peer
