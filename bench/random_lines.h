// Bounds of random lines for the spatial benchmarks: up to `span` long over a square of
// `extent`, in whole millimetres as stored points are, and the Z-curve key of a line's origin
// (the order in which an import of sheets hands lines out).
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

struct LineBox {
    double x0, y0, x1, y1;
};

inline std::vector<LineBox> RandomLineBoxes(std::int32_t count, std::uint64_t seed, double extent, double span) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> where(0.0, extent - span);
    std::uniform_real_distribution<double> length(1.0e6, span);
    std::vector<LineBox> boxes(static_cast<std::size_t>(count));
    for (LineBox& b : boxes) {
        b.x0 = std::floor(where(random) / 1000.0) * 1000.0;
        b.y0 = std::floor(where(random) / 1000.0) * 1000.0;
        b.x1 = b.x0 + std::floor(length(random) / 1000.0) * 1000.0;
        b.y1 = b.y0 + std::floor(length(random) / 1000.0) * 1000.0;
    }
    return boxes;
}

// The origin's cell interleaved bit by bit, column then row.
inline std::uint64_t ZOrderKey(const LineBox& b, double cell) {
    const auto column = static_cast<std::uint32_t>(b.x0 / cell);
    const auto row = static_cast<std::uint32_t>(b.y0 / cell);
    std::uint64_t code = 0;
    for (int bit = 0; bit < 16; ++bit) {
        code |= static_cast<std::uint64_t>((column >> bit) & 1u) << (2 * bit);
        code |= static_cast<std::uint64_t>((row >> bit) & 1u) << (2 * bit + 1);
    }
    return code;
}
