// Rectangle intersection over a million rectangles.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "orbel/DRECT.h"

namespace {

constexpr std::size_t RECTANGLE_COUNT = 1000000;

// A fixed pseudo-random set in a 10 km square, sizes up to 500 m: neighbouring pairs
// mostly miss, the window below takes a mix. Made once, outside every timed loop.
const std::vector<Rectangle>& Rectangles() {
    static const std::vector<Rectangle> set = [] {
        std::mt19937_64 random(20240601);
        std::uniform_real_distribution<double> position(0, 1e10), size(0, 5e8);
        std::vector<Rectangle> v;
        v.reserve(RECTANGLE_COUNT);
        for (std::size_t i = 0; i < RECTANGLE_COUNT; ++i)
            v.emplace_back(position(random), position(random), size(random), size(random));
        return v;
    }();
    return set;
}

// Each rectangle with its neighbour in the set.
void BM_RectangleIntersectPairs(benchmark::State& state) {
    const auto& rects = Rectangles();
    for (auto _ : state) {
        std::size_t meeting = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            Rectangle r = rects[i];
            meeting += r.Intersect(rects[(i + 1) % rects.size()]);
            benchmark::DoNotOptimize(r);
        }
        benchmark::DoNotOptimize(meeting);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rects.size()));
}
BENCHMARK(BM_RectangleIntersectPairs)->Unit(benchmark::kMillisecond);

// Each rectangle with one query window covering a quarter of the area, as a view does.
void BM_RectangleIntersectWindow(benchmark::State& state) {
    const auto& rects = Rectangles();
    const Rectangle window(2.5e9, 2.5e9, 5e9, 5e9);
    for (auto _ : state) {
        std::size_t meeting = 0;
        for (const auto& rect : rects) {
            Rectangle r = rect;
            meeting += r.Intersect(window);
            benchmark::DoNotOptimize(r);
        }
        benchmark::DoNotOptimize(meeting);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rects.size()));
}
BENCHMARK(BM_RectangleIntersectWindow)->Unit(benchmark::kMillisecond);

}  // namespace
