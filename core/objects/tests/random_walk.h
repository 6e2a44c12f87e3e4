// Survey-like point sets shared by the point-list tests and the packed-stream benchmark.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "orbel/DPOINT.h"

// A random walk of n points near half a million metres east, steps of about `step` microns.
inline std::vector<clsDPoint> RandomWalk(std::int32_t n, std::uint32_t seed, double step = 5000.0) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, step);
    std::vector<clsDPoint> points;
    points.reserve(n);
    double x = 512345678.0, y = 187654321.0;
    for (std::int32_t i = 0; i < n; ++i) {
        x += d(rng);
        y += d(rng);
        points.emplace_back(x, y);
    }
    return points;
}
