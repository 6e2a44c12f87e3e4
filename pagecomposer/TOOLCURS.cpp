// The module's cursor table: the tools' 32 x 32 black-and-white cursors (black outlines,
// white fills, the rest see-through), drawn here pixel by pixel.
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "pagecomposer/TOOLS.h"
#include "platform/gdi/dib.h"
#include "platform/win/resources.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace pagecomposer {
namespace {

constexpr int kSize = 32;

// One cursor picture: 0 see-through, 1 black, 2 white.
class CursorCanvas {
public:
    void Set(int x, int y, int ink) {
        if (x >= 0 && x < kSize && y >= 0 && y < kSize) m_Pixels[y][x] = static_cast<char>(ink);
    }
    void Line(int x0, int y0, int x1, int y1, int ink = 1) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i)
            Set(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), ink);
    }
    // A white box with a black frame, corners inclusive.
    void Box(int l, int t, int r, int b) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) Set(x, y, x == l || x == r || y == t || y == b ? 1 : 2);
    }
    // A white ellipse with a black outline inside the box.
    void Oval(int l, int t, int r, int b) {
        const double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                const double u = (x - cx) / rx, v = (y - cy) / ry, d = u * u + v * v;
                const double inner = ((std::fabs(x - cx) + 1) / rx) * ((std::fabs(x - cx) + 1) / rx) +
                                     ((std::fabs(y - cy) + 1) / ry) * ((std::fabs(y - cy) + 1) / ry);
                if (d <= 1.0) Set(x, y, inner > 1.0 ? 1 : 2);
            }
    }
    // The arrow pointer with its tip at (x, y): 12 rows, a white inside.
    void Arrow(int x, int y) {
        for (int r = 0; r < 12; ++r) {
            const int width = r < 9 ? r : 9 - (r - 9) * 3;
            for (int c = 0; c <= std::max(width, 0); ++c) Set(x + c, y + r, c == 0 || c == width ? 1 : 2);
        }
        Line(x, y + 11, x + 9, y + 9);
        Line(x + 3, y + 10, x + 6, y + 16);
        Line(x + 5, y + 9, x + 8, y + 15);
        Line(x + 6, y + 16, x + 8, y + 15);
    }
    // Cross-hair lines through the point, the length each way.
    void CrossHair(int x, int y, int length) {
        Line(x - length, y, x - 2, y);
        Line(x + 2, y, x + length, y);
        Line(x, y - length, x, y - 2);
        Line(x, y + 2, x, y + length);
    }

    win::CursorResource Resource(int hotX, int hotY) const {
        win::CursorResource out;
        out.hotX = hotX;
        out.hotY = hotY;
        out.picture = Pack([this](int x, int y) { return m_Pixels[y][x] != 1; });
        out.mask = Pack([this](int x, int y) { return m_Pixels[y][x] == 0; });
        return out;
    }

private:
    // A 1-bit top-down DIB, bit 1 (white) where the test holds.
    template <class White>
    static std::vector<std::uint8_t> Pack(White white) {
        gdi::Dib dib;
        dib.header.biWidth = kSize;
        dib.header.biHeight = -kSize;
        dib.header.biBitCount = 1;
        dib.colours = {0x000000, 0xFFFFFF};
        dib.bits.assign(kSize * 4, 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (white(x, y)) dib.bits[y * 4 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        dib.header.biSizeImage = static_cast<std::uint32_t>(dib.bits.size());
        return gdi::packedDib(dib);
    }
    std::array<std::array<char, kSize>, kSize> m_Pixels{};
};

win::ResourceTable CursorTable() {
    win::ResourceTable table;
    {  // an arrow pointer over a large diagonal cross
        CursorCanvas c;
        c.Line(2, 2, 29, 29), c.Line(29, 2, 2, 29), c.Line(3, 2, 29, 28), c.Line(28, 2, 2, 28);
        c.Arrow(11, 6);
        table.cursors[kCursorViewFrame] = c.Resource(11, 6);
    }
    {  // a closed hand with small arrows up, down, left and right
        CursorCanvas c;
        c.Oval(10, 10, 22, 22);
        for (int k = 0; k < 4; ++k) c.Line(12 + 2 * k, 11, 12 + 2 * k, 15);
        c.Line(16, 1, 16, 7), c.Line(14, 3, 16, 1), c.Line(18, 3, 16, 1);
        c.Line(16, 25, 16, 30), c.Line(14, 28, 16, 30), c.Line(18, 28, 16, 30);
        c.Line(1, 16, 7, 16), c.Line(3, 14, 1, 16), c.Line(3, 18, 1, 16);
        c.Line(25, 16, 30, 16), c.Line(28, 14, 30, 16), c.Line(28, 18, 30, 16);
        table.cursors[kCursorDragScroll] = c.Resource(16, 16);
    }
    {  // a cross-hair circle with an arrow pointer below and to the right
        CursorCanvas c;
        c.Oval(2, 2, 14, 14);
        c.Oval(4, 4, 12, 12);
        c.CrossHair(8, 8, 7);
        c.Arrow(15, 15);
        table.cursors[kCursorPickup] = c.Resource(8, 8);
    }
    {  // long cross-hair lines with a magnifying glass below and to the right
        CursorCanvas c;
        c.CrossHair(11, 11, 10);
        c.Oval(15, 15, 25, 25);
        c.Line(24, 24, 30, 30), c.Line(25, 24, 31, 30), c.Line(24, 25, 30, 31);
        table.cursors[kCursorZoom] = c.Resource(11, 11);
    }
    {  // an arrow pointer with a small rectangle, an upright ellipse, a zigzag or a letter A
       // above and to the right of it
        for (int kind = 0; kind < 4; ++kind) {
            CursorCanvas c;
            c.Arrow(7, 8);
            if (kind == 0) c.Box(18, 1, 28, 8);
            if (kind == 1) c.Oval(19, 0, 27, 12);
            if (kind == 2) c.Line(17, 9, 21, 1), c.Line(21, 1, 25, 9), c.Line(25, 9, 29, 1);
            if (kind == 3) c.Line(18, 11, 23, 0), c.Line(23, 0, 28, 11), c.Line(20, 7, 26, 7);
            static constexpr int ids[4] = {kCursorRect, kCursorEllipse, kCursorLine, kCursorText};
            table.cursors[static_cast<std::uint16_t>(ids[kind])] = c.Resource(7, 8);
        }
    }
    {  // long cross-hair lines with a hatched frame below and to the right
        CursorCanvas c;
        c.CrossHair(11, 11, 10);
        c.Box(15, 15, 29, 27);
        for (int k = 17; k < 40; k += 4) c.Line(k, 16, k - 11, 27);
        c.Box(18, 18, 26, 24);
        table.cursors[kCursorMask] = c.Resource(11, 11);
    }
    {  // an hourglass with a lightning flash
        CursorCanvas c;
        c.Line(3, 1, 15, 1), c.Line(3, 23, 15, 23);
        for (int y = 2; y < 23; ++y) {
            const int half = std::abs(y - 12) * 6 / 11;
            for (int x = 9 - half; x <= 9 + half; ++x) c.Set(x, y, x == 9 - half || x == 9 + half ? 1 : 2);
        }
        c.Line(24, 10, 19, 19), c.Line(19, 19, 25, 19), c.Line(25, 19, 20, 29);
        table.cursors[kCursorRendering] = c.Resource(9, 12);
    }
    return table;
}

}  // namespace

win::HINSTANCE ToolCursorModule() {
    static constexpr std::string_view kModule = "pagecomposer";
    // Another copy of this library in the process (the module beside the tests) may hold
    // the name already; either table is this one.
    static const win::ModuleResources resources(kModule, CursorTable());
    return win::GetModuleHandle(kModule);
}

}  // namespace pagecomposer
