// The rasteriser's scratch space, kept per device context so drawing allocates nothing once
// warmed up. Private to the library.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/dc.h"

namespace platform::gdi {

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
    std::vector<std::int32_t> spans;  // x0, x1 pairs of a row
};

}  // namespace platform::gdi
