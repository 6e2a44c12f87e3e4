// The packed coordinate stream on a million-point random walk: encoding and decoding
// throughput in points per second, the packed size against 24 bytes a raw point (x, y, z
// doubles), and drawing straight from the stream by the general and the integer path.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/objects/COMPLIST.h"
#include "core/view/COREAPP.h"
#include "core/objects/PACKCOORD.h"
#include "orbel/DXFORM.h"

namespace {

constexpr std::int32_t POINTS = 1000000;

// Millimetre-rounded survey-like steps of a few metres, z unassigned.
const std::vector<clsDPoint>& Walk() {
    static const std::vector<clsDPoint> points = [] {
        std::mt19937 rng(12345);
        std::normal_distribution<double> step(0.0, 3e6);
        std::vector<clsDPoint> p;
        p.reserve(POINTS);
        double x = 512345678.0, y = 187654321.0;
        for (std::int32_t i = 0; i < POINTS; ++i) {
            x += step(rng);
            y += step(rng);
            p.emplace_back(x, y);
        }
        return p;
    }();
    return points;
}

struct Packed {
    std::uint8_t* stream;
    std::size_t size;
};

const Packed& WalkPacked() {
    static const Packed packed = [] {
        std::uint8_t* s = EncodeCoordinateStream(Walk().data(), POINTS);
        return Packed{s, PackedStreamBlockSize(s)};
    }();
    return packed;
}

void Counters(benchmark::State& state) {
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * POINTS, benchmark::Counter::kIsRate);
    state.counters["bytes/point"] = static_cast<double>(WalkPacked().size) / POINTS;
    state.counters["size vs raw"] = static_cast<double>(WalkPacked().size) / (24.0 * POINTS);
}

void BM_Encode(benchmark::State& state) {
    const auto& points = Walk();
    for (auto _ : state) {
        std::uint8_t* s = EncodeCoordinateStream(points.data(), POINTS);
        benchmark::DoNotOptimize(s);
        FreePackedStream(s);
    }
    Counters(state);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
    const Packed& packed = WalkPacked();
    std::vector<clsDPoint> out(POINTS);
    for (auto _ : state) {
        const bool ok = DecodeCoordinateStream(packed.stream, packed.size, POINTS, 3, out.data());
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    Counters(state);
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// Arg 0: the general path; 1: the integer path (FastDrawingSwitch on).
void BM_DecodeToDevicePoints(benchmark::State& state) {
    const Packed& packed = WalkPacked();
    std::vector<clsDPoint> out(POINTS);
    const clsTransform view(1.0 / 2345.6, 0, 0, -1.0 / 2345.6, -218000, 80000);
    FastDrawingSwitch = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        const bool ok = DecodeToDevicePoints(packed.stream, packed.size, POINTS, out.data(), view, 32767);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    FastDrawingSwitch = 0;
    Counters(state);
}
BENCHMARK(BM_DecodeToDevicePoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
