// The rasteriser: spans and pixels mixed into the surface with a ROP2 mode, clipped, and
// the scratch space kept per device context so drawing allocates nothing once warmed up.
// Private to the library.
#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

#include "platform/gdi/dc.h"

namespace platform::gdi {

// What a pen or brush lays down: one colour, or a tile repeated from an origin (a tile pixel
// with alpha 0 leaves the destination as it is).
struct Paint {
    bool none = false;
    std::uint32_t colour = 0;          // QRgb when there is no tile
    const std::uint32_t* tile = nullptr;
    int tileWidth = 0;
    int tileHeight = 0;
    int originX = 0;
    int originY = 0;

    std::uint32_t at(int x, int y) const {
        if (!tile) return colour;
        int tx = (x - originX) % tileWidth;
        int ty = (y - originY) % tileHeight;
        if (tx < 0) tx += tileWidth;
        if (ty < 0) ty += tileHeight;
        return tile[ty * tileWidth + tx];
    }
};

struct DeviceContext::Raster {
    struct Edge {
        double x0, y0, x1, y1;
        int dir;  // +1 downwards, -1 upwards
    };
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Edge> edges;
    std::vector<Crossing> crossings;
    std::vector<PointL> points;
    std::vector<std::uint32_t> brushTile;
    std::vector<std::uint32_t> penTile;
    // The clip of the call being drawn: rectangles of device pixels (inclusive QRects).
    std::vector<QRect> clip;
    QRect clipBounds;
    bool banded = true;  // the rectangles in bands, as a region gives them
    std::uint64_t asked = 0;  // spans and pixels asked of the surface: the work a call did
};

}  // namespace platform::gdi
