// Grid references: 1,000,000 random positions of the national grid formatted at 1 m
// (twelve characters) and parsed back, through GRIDREF_MODULE (millimetres) and, in the same
// run, through GeographicLib's OSGB::GridReference (metres) on the same positions.
#include <benchmark/benchmark.h>

#include <GeographicLib/OSGB.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vanilla/startup/GRIDREF_MODULE.h"

namespace {

// Times the round trip from position to reference text and back, once through each library. Both
// benchmarks walk the same two arrays, filled on the first call of positions(), and add up the
// parsed coordinates. The sums differ in unit, millimetres against metres, and serve to keep the
// work from being optimised away.
constexpr int kPositions = 1000000;
// Five digits split a 100 km square into 1 m steps; with two letters the reference has 2 + 2 * 5 =
// 12 characters.
constexpr int kDigits = 5;  // per coordinate: squares of 1 m

struct Positions {
    Positions() {
        std::mt19937_64 random(134);
        std::uniform_real_distribution<double> east(-1000000000.0, 1500000000.0);
        std::uniform_real_distribution<double> north(-500000000.0, 2000000000.0);
        x.reserve(kPositions);
        y.reserve(kPositions);
        for (int i = 0; i < kPositions; ++i) {
            x.push_back(east(random));
            y.push_back(north(random));
        }
        // Module-wide settings, equal to the lower bounds drawn above. Building the positions sets
        // them, so positions() must run before the module is used.
        GRIDREF_MODULE::GridOriginEast = -1000000000.0;
        GRIDREF_MODULE::GridOriginNorth = -500000000.0;
    }
    std::vector<double> x, y;
};

const Positions& positions() {
    static const Positions p;
    return p;
}

void BM_GridRefModule(benchmark::State& state) {
    const Positions& p = positions();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kPositions; ++i) {
            const std::string reference = GRIDREF_MODULE::FormatGridReference(p.x[i], p.y[i], 2 + 2 * kDigits);
            double x = 0, y = 0;
            if (GRIDREF_MODULE::ParseGridReference(reference, x, y)) sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_GridRefModule)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GeographicLibOSGB(benchmark::State& state) {
    const Positions& p = positions();
    for (auto _ : state) {
        double sum = 0;
        // Declared outside the loop so that its buffer is reused from one position to the next.
        std::string reference;
        for (int i = 0; i < kPositions; ++i) {
            GeographicLib::OSGB::GridReference(p.x[i] / 1000, p.y[i] / 1000, kDigits, reference);
            double x = 0, y = 0;
            int precision = 0;
            // The final false asks for the square's south-west corner instead of its centre.
            GeographicLib::OSGB::GridReference(reference, x, y, precision, false);
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_GeographicLibOSGB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
