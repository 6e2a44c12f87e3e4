// Helpers of the drawing surface's tests: small memory device contexts and their pixels as
// text, one character a pixel.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"

namespace gdi_testing {

namespace gdi = platform::gdi;

inline constexpr gdi::Colour kWhite = gdi::RGB(255, 255, 255);
inline constexpr gdi::Colour kBlack = gdi::RGB(0, 0, 0);
inline constexpr gdi::Colour kGrey = gdi::RGB(128, 128, 128);
inline constexpr gdi::Colour kRed = gdi::RGB(255, 0, 0);

// A memory device context holding a colour bitmap of the size, filled with a colour.
struct Canvas {
    std::unique_ptr<gdi::DeviceContext> dc;
    gdi::Handle bitmap = 0;

    Canvas(int width, int height, gdi::Colour fill = kWhite, bool mono = false) {
        dc = gdi::DeviceContext::memory();
        bitmap = mono ? gdi::CreateBitmap(width, height, 1, 1, nullptr)
                      : gdi::CreateCompatibleBitmap(nullptr, width, height);
        dc->SelectObject(bitmap);
        const gdi::Handle brush = gdi::CreateSolidBrush(fill);
        dc->FillRect({0, 0, width, height}, brush);
        gdi::DeleteObject(brush);
    }
    ~Canvas() {
        dc.reset();
        gdi::DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    gdi::DeviceContext* operator->() const { return dc.get(); }
};

// The surface's pixels as rows of text, whatever the mapping and the clip, one letter a
// colour as listed ('?' for any other).
inline std::string grid(const gdi::DeviceContext& dc, std::initializer_list<std::pair<gdi::Colour, char>> letters) {
    const QImage& img = qimage(dc.surface());
    std::string out;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb v = img.pixel(x, y);
            const gdi::Colour c = gdi::RGB(qRed(v), qGreen(v), qBlue(v));
            char letter = '?';
            for (const auto& [colour, l] : letters)
                if (colour == c) letter = l;
            out += letter;
        }
        out += '\n';
    }
    return out;
}
// '.' white, '#' black, 'o' grey, 'r' red, '?' anything else.
inline std::string grid(const gdi::DeviceContext& dc) {
    return grid(dc, {{kWhite, '.'}, {kBlack, '#'}, {kGrey, 'o'}, {kRed, 'r'}});
}

// Rows given one string each, joined as grid() writes them.
template <class... Rows>
std::string rows(Rows... r) {
    return ((std::string(r) + '\n') + ...);
}

// A surface of many colours (a different one at every pixel), for tests that show a figure
// leaves no trace or keeps what is under it.
inline void paintVaried(gdi::DeviceContext& dc) {
    QImage& img = qimage(dc.surface());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * y * 13 + 7) & 0xFF));
}

}  // namespace gdi_testing
