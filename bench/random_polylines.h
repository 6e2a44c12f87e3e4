// The 100,000 polylines of the benches of large documents: 2 to 12 vertices each, starting
// anywhere over a square (100 km unless asked otherwise) and stepping up to 50 m at a time
// (random, fixed seed), in metres, whole millimetres; and their entry into an engine document
// as a script makes them.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "platform/com/late.h"
#include "platform/com/variant.h"

namespace bench_polylines {

constexpr int kCount = 100000;
// The side of the square the lines start in by default, in metres.
constexpr double kExtent = 100000.0;
// The engine's polyline class.
constexpr std::int32_t kLineClass = 0xA0000;

using Polyline = std::vector<std::pair<double, double>>;

inline std::vector<Polyline> RandomPolylines(double extent = kExtent) {
    std::mt19937_64 random(20240517);
    std::uniform_real_distribution<double> where(0.0, extent);
    std::uniform_real_distribution<double> step(-50.0, 50.0);
    std::uniform_int_distribution<int> vertices(2, 12);
    std::vector<Polyline> lines(kCount);
    for (auto& line : lines) {
        double x = std::floor(where(random) * 1000) / 1000, y = std::floor(where(random) * 1000) / 1000;
        for (int n = vertices(random); n > 0; --n) {
            line.emplace_back(x, y);
            x += std::floor(step(random) * 1000) / 1000;
            y += std::floor(step(random) * 1000) / 1000;
        }
    }
    return lines;
}

// Each line through the document's automation face, late bound: NewFeature of the polyline
// class, its points in millimetres (AppendPoint), AddFeature. False when a feature was not
// made.
inline bool AddPolylines(const platform::com::Late& document, double extent = kExtent) {
    namespace com = platform::com;
    for (const Polyline& line : RandomPolylines(extent)) {
        const com::Variant made = document.call("NewFeature", {com::Variant(kLineClass)});
        if (made.vt != com::VT_UNKNOWN || !made.punkVal) return false;
        const com::Late feature(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        for (const auto& [x, y] : line)
            feature.call("AppendPoint", {com::Variant(x * 1000), com::Variant(y * 1000), com::Variant(0.0)});
        document.call("AddFeature", {made});
    }
    return true;
}

}  // namespace bench_polylines
