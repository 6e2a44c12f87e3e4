// The packed coordinate stream on a million-point random walk: encoding and decoding
// throughput in points per second, the packed size against 24 bytes a raw point (x, y, z
// doubles), and drawing straight from the stream by the general and the integer path.
//
// The reference is a lean delta coder of the same points in the same run: each ordinate
// quantised to int64 millimetres as the stream does, differences zigzagged and written as
// LEB128 varints, one x and one y stream, and a z stream only when some point has a height
// (an unassigned z then travels as the least int64), led by one byte saying which; its
// decoder gives the int64 millimetres back in two or three arrays.
// Our encode and decode run the reference on the same points (and decode its stream of
// them) in every iteration, by turns with ours, so that both see the same load; they report
// their own time per run, the reference's beside it ("reference ms") and "x reference"
// (the one over the other: above 1 is faster than the reference); so does decoding into
// plain x and y arrays. Read ratios from those rows only: the reference benchmarks alone
// run at another moment of a shared machine, whose load moves their times by a third and
// more, and give only its absolute figures. The integer drawing path carries "x general"
// (the general path's time / its own, from the run before it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "bench/loop_clock.h"
#include "core/objects/COMPLIST.h"
#include "core/view/COREAPP.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/tests/random_walk.h"
#include "orbel/DXFORM.h"

namespace {

constexpr std::int32_t POINTS = 1000000;

// Survey-like steps of a few metres, z unassigned.
const std::vector<clsDPoint>& Walk() {
    static const std::vector<clsDPoint> points = RandomWalk(POINTS, 12345, 3e6);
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

void Counters(benchmark::State& state, std::size_t bytes) {
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * POINTS, benchmark::Counter::kIsRate);
    state.counters["bytes/point"] = static_cast<double>(bytes) / POINTS;
    state.counters["size vs raw"] = static_cast<double>(bytes) / (24.0 * POINTS);
}

// Seconds per iteration of the general drawing path (0: not run).
double g_GeneralDrawing = 0.0;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Ratio(benchmark::State& state, const char* name, double reference, double ours) {
    if (reference > 0 && ours > 0) state.counters[name] = reference / ours;
}

// ---- The reference coder ----

namespace reference {

// Unassigned ordinates (only z here) travel as this value.
constexpr std::int64_t UNASSIGNED = std::numeric_limits<std::int64_t>::min();

// Millimetres, rounded half away from zero as the stream rounds.
inline std::int64_t Quantise(double v) {
    if (IsNullOrdinate(v)) return UNASSIGNED;
    constexpr double half = PrecisionStep[DEFAULT_PRECISION] / 2;
    return static_cast<std::int64_t>((v > 0 ? v + half : v - half) * InversePrecisionStep[DEFAULT_PRECISION]);
}

struct Encoded {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

template <double clsDPoint::*Field>
std::uint8_t* EncodeAxis(const clsDPoint* points, std::int32_t n, std::uint8_t* w) {
    std::uint64_t previous = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const auto q = static_cast<std::uint64_t>(Quantise(points[i].*Field));
        const std::uint64_t delta = q - previous;
        previous = q;
        std::uint64_t zigzag = delta << 1 ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(delta) >> 63);
        while (zigzag >= 0x80) {
            *w++ = static_cast<std::uint8_t>(zigzag | 0x80);
            zigzag >>= 7;
        }
        *w++ = static_cast<std::uint8_t>(zigzag);
    }
    return w;
}

// A leading byte (1: heights follow), then the x, y and, with heights, z streams one after
// the other (a varint is at most 10 bytes). Never inlined, as Decode: every benchmark then
// times the one copy of its code, not a copy placed anew in each caller.
[[gnu::noinline]] Encoded Encode(const clsDPoint* points, std::int32_t n) {
    Encoded out;
    bool heights = false;
    for (std::int32_t i = 0; i < n && !heights; ++i) heights = !IsNullOrdinate(points[i].z);
    out.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(1 + (heights ? 30 : 20) * static_cast<std::size_t>(n));
    std::uint8_t* w = out.bytes.get();
    *w++ = heights ? 1 : 0;
    w = EncodeAxis<&clsDPoint::x>(points, n, w);
    w = EncodeAxis<&clsDPoint::y>(points, n, w);
    if (heights) w = EncodeAxis<&clsDPoint::z>(points, n, w);
    out.size = static_cast<std::size_t>(w - out.bytes.get());
    return out;
}

// Null when the stream ends early or a varint runs over 10 bytes.
const std::uint8_t* DecodeAxis(const std::uint8_t* p, const std::uint8_t* end, std::int32_t n, std::int64_t* out) {
    std::uint64_t running = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint64_t zigzag = 0;
        for (int shift = 0;; shift += 7) {
            if (p == end || shift > 63) return nullptr;
            const std::uint8_t b = *p++;
            zigzag |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (b < 0x80) break;
        }
        running += zigzag >> 1 ^ (~(zigzag & 1) + 1);
        out[i] = static_cast<std::int64_t>(running);
    }
    return p;
}

// x, y and (with heights) z into out[0..n-1], out[n..2n-1] and out[2n..3n-1]; false for a
// damaged stream.
[[gnu::noinline]] bool Decode(const std::uint8_t* data, std::size_t size, std::int32_t n, std::int64_t* out) {
    if (size == 0 || data[0] > 1) return false;
    const bool heights = data[0] == 1;
    const std::uint8_t* end = data + size;
    const std::uint8_t* p = DecodeAxis(data + 1, end, n, out);
    if (p != nullptr) p = DecodeAxis(p, end, n, out + n);
    if (p != nullptr && heights) p = DecodeAxis(p, end, n, out + 2 * n);
    return p == end;
}

const Encoded& Walk() {
    static const Encoded encoded = Encode(::Walk().data(), POINTS);
    return encoded;
}

}  // namespace reference

void BM_ReferenceEncode(benchmark::State& state) {
    const auto& points = Walk();
    std::size_t bytes = 0;
    for (auto _ : state) {
        reference::Encoded e = reference::Encode(points.data(), POINTS);
        bytes = e.size;
        benchmark::DoNotOptimize(e.bytes.get());
    }
    Counters(state, bytes);
}
BENCHMARK(BM_ReferenceEncode)->Unit(benchmark::kMillisecond);

void BM_ReferenceDecode(benchmark::State& state) {
    const reference::Encoded& e = reference::Walk();
    std::vector<std::int64_t> out(3 * POINTS);
    for (auto _ : state) {
        const bool ok = reference::Decode(e.bytes.get(), e.size, POINTS, out.data());
        if (!ok) state.SkipWithError("reference stream did not decode");
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    Counters(state, e.size);
}
BENCHMARK(BM_ReferenceDecode)->Unit(benchmark::kMillisecond);

// ---- Ours ----

// Runs the reference and ours by turns, a few runs of each at a time (so that what one run
// leaves in the caches, such as the reference's written output, weighs on the other's first
// run only), and reports our time per run, the reference's ("reference ms", timed the same
// way over the same stretch of the run) and their ratio over the whole benchmark.
template <class Theirs, class Ours>
void Paired(benchmark::State& state, Theirs theirs, Ours ours) {
    constexpr int RUNS = 8;
    double theirSeconds = 0.0;
    double ourSeconds = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < RUNS; ++i) theirs();
        theirSeconds += Since(start);
        start = Clock::now();
        for (int i = 0; i < RUNS; ++i) ours();
        const double seconds = Since(start);
        ourSeconds += seconds;
        state.SetIterationTime(seconds / RUNS);
    }
    Ratio(state, "x reference", theirSeconds, ourSeconds);
    if (state.iterations() > 0)
        state.counters["reference ms"] = 1e3 * theirSeconds / (static_cast<double>(state.iterations()) * RUNS);
}

void BM_Encode(benchmark::State& state) {
    const auto& points = Walk();
    Paired(
        state,
        [&] {
            reference::Encoded e = reference::Encode(points.data(), POINTS);
            benchmark::DoNotOptimize(e.bytes.get());
        },
        [&] {
            std::uint8_t* s = EncodeCoordinateStream(points.data(), POINTS);
            benchmark::DoNotOptimize(s);
            FreePackedStream(s);
        });
    Counters(state, WalkPacked().size);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Our decode against the reference's of the same walk, in pairs.
template <class Ours>
void DecodeAgainstReference(benchmark::State& state, Ours ours) {
    const Packed& packed = WalkPacked();
    const reference::Encoded& e = reference::Walk();
    std::vector<std::int64_t> referenceOut(3 * POINTS);
    bool ok = true;
    Paired(
        state,
        [&] {
            ok &= reference::Decode(e.bytes.get(), e.size, POINTS, referenceOut.data());
            benchmark::ClobberMemory();
        },
        [&] {
            ok &= ours(packed);
            benchmark::ClobberMemory();
        });
    if (!ok) state.SkipWithError("stream did not decode");
    Counters(state, packed.size);
}

void BM_Decode(benchmark::State& state) {
    std::vector<clsDPoint> out(POINTS);
    DecodeAgainstReference(state, [&](const Packed& packed) {
        return DecodeCoordinateStream(packed.stream, packed.size, POINTS, 3, out.data());
    });
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The same into plain x and y arrays of doubles (16 bytes a point, as the reference's two
// arrays of int64), for callers that want no heights.
void BM_DecodeXY(benchmark::State& state) {
    std::vector<double> x(POINTS), y(POINTS);
    DecodeAgainstReference(state, [&](const Packed& packed) {
        return DecodeCoordinateXY(packed.stream, packed.size, POINTS, 3, x.data(), y.data());
    });
}
BENCHMARK(BM_DecodeXY)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Arg 0: the general path; 1: the integer path (FastDrawingSwitch on).
void BM_DecodeToDevicePoints(benchmark::State& state) {
    const Packed& packed = WalkPacked();
    std::vector<clsDPoint> out(POINTS);
    const clsTransform view(1.0 / 2345.6, 0, 0, -1.0 / 2345.6, -218000, 80000);
    const bool fast = state.range(0) != 0;
    FastDrawingSwitch = fast ? 1 : 0;
    const LoopClock clock;
    for (auto _ : state) {
        const bool ok = DecodeToDevicePoints(packed.stream, packed.size, POINTS, out.data(), view, 32767);
        if (!ok) state.SkipWithError("stream did not draw");
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    FastDrawingSwitch = 0;
    if (fast) Ratio(state, "x general", g_GeneralDrawing, clock.PerIteration(state));
    else g_GeneralDrawing = clock.PerIteration(state);
    Counters(state, packed.size);
}
BENCHMARK(BM_DecodeToDevicePoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
