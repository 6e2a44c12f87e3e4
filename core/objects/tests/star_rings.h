// Star-shaped rings shared by the edge index tests and the containment benchmark.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "orbel/DPOINT.h"

// n vertices at even angles round (cx, cy); radii drawn at random between inner and outer,
// so that neighbouring vertices jump in and out.
inline std::vector<clsDPoint> JaggedStar(std::int32_t n, std::uint32_t seed, double inner = 4e8,
                                         double outer = 1e9, double cx = 5e11, double cy = 2e11) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> radius(inner, outer);
    std::vector<clsDPoint> points;
    points.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n, r = radius(rng);
        points.emplace_back(std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a)));
    }
    return points;
}

// n vertices on a wavy circle: `lobes` gentle arms, neighbours close together.
inline std::vector<clsDPoint> SmoothStar(std::int32_t n, std::int32_t lobes = 7, double radius = 1e9,
                                         double cx = 5e11, double cy = 2e11) {
    std::vector<clsDPoint> points;
    points.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n, r = radius * (1 + 0.3 * std::sin(lobes * a));
        points.emplace_back(std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a)));
    }
    return points;
}
