// Arcs turned into points, and a million points through a transform.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "orbel/DPOINT.h"
#include "orbel/DXFORM.h"
#include "orbel/GEORECT_ARC.h"

namespace {

// Seven benchmarks time point mappings and arc generation. The four mapping ones share the point
// set from Points() and the transform from ViewLike(), so their per-point figures compare the same
// work; the three arc ones fill a request and size their buffer by the benchmark argument. Output
// memory is allocated before the timed loop, and each pass ends by clobbering memory so that the
// stored results count as used.
constexpr std::size_t POINT_COUNT = 1000000;

// A fixed pseudo-random set in a 10 km square, made once outside every timed loop.
const std::vector<clsDPoint>& Points() {
    // Built on the first call, by whichever mapping benchmark runs first; later callers get the
    // same vector, so they must not change it.
    static const std::vector<clsDPoint> set = [] {
        std::mt19937_64 random(20240602);
        // A 10 km side written as 1e10 means that one unit is a micrometre.
        std::uniform_real_distribution<double> position(0, 1e10);
        std::vector<clsDPoint> v;
        v.reserve(POINT_COUNT);
        // The order in which the two draws are made is unspecified in C++, so another compiler may
        // swap x and y within a point.
        for (std::size_t i = 0; i < POINT_COUNT; ++i) v.emplace_back(position(random), position(random));
        return v;
    }();
    return set;
}

// A map-to-view mapping: shift, scale and a slight turn.
clsTransform ViewLike() {
    // At 1e-4 the 1e10 wide set becomes about a million view units wide; the opposite signs mirror
    // one axis.
    clsTransform t(clsDPoint(-5e9, -5e9), 1e-4, -1e-4, 0x01000000);
    t.Translate(clsDPoint(512, 384));
    return t;
}

void BM_TransformPoints(benchmark::State& state) {
    const auto& source = Points();
    std::vector<clsDPoint> destination(source.size());
    const clsTransform t = ViewLike();
    for (auto _ : state) {
        t.TransformPoints(source.data(), destination.data(), static_cast<std::int32_t>(source.size()));
        // Letting the pointer escape makes the buffer visible to the clobber below; without the
        // two the compiler could drop the stores.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_TransformPoints)->Unit(benchmark::kMillisecond);

void BM_InverseTransformPoints(benchmark::State& state) {
    const auto& source = Points();
    std::vector<clsDPoint> destination(source.size());
    const clsTransform t = ViewLike();
    for (auto _ : state) {
        // The inverse is fed the original set and not the forward results, so this is no round
        // trip.
        t.InverseTransformPoints(source.data(), destination.data(), static_cast<std::int32_t>(source.size()));
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_InverseTransformPoints)->Unit(benchmark::kMillisecond);

// The same affine mapping through PROJ's affine operation, for a ratio.
void BM_ProjAffinePoints(benchmark::State& state) {
    const auto& source = Points();
    const clsTransform t = ViewLike();
    char definition[512];
    // Seventeen significant digits carry a double through text unchanged, so PROJ works with
    // exactly the same six coefficients.
    std::snprintf(definition, sizeof definition,
                  "+proj=affine +xoff=%.17g +yoff=%.17g +s11=%.17g +s12=%.17g +s21=%.17g +s22=%.17g", t.Tx(),
                  t.Ty(), t.A(), t.B(), t.C(), t.D());
    PJ_CONTEXT* context = proj_context_create();
    PJ* affine = proj_create(context, definition);
    if (!affine) {
        state.SkipWithError("PROJ refused the affine operation");
        // The early return skips the clean-up at the end, so the context has to be released here.
        proj_context_destroy(context);
        return;
    }
    std::vector<double> x(source.size()), y(source.size());
    for (auto _ : state) {
        // PROJ writes its results over its input. Without this refill the second pass would
        // transform the output of the first; the pause keeps the copying out of the figure.
        state.PauseTiming();
        for (std::size_t i = 0; i < source.size(); ++i) x[i] = source[i].x, y[i] = source[i].y;
        state.ResumeTiming();
        proj_trans_generic(affine, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                           nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
    // The operation belongs to the context and so goes first.
    proj_destroy(affine);
    proj_context_destroy(context);
}
BENCHMARK(BM_ProjAffinePoints)->Unit(benchmark::kMillisecond);

// Map points to device pairs as drawing does, with the 16-bit coordinate limit.
void BM_ToDevicePoints(benchmark::State& state) {
    const auto& source = Points();
    // Two integers per point, side by side: point 3 fills elements 6 and 7.
    std::vector<std::int32_t> device(source.size() * 2);
    const clsTransform t = ViewLike();
    for (auto _ : state) {
        // The view is about a million units wide, so most points lie beyond the 32767 limit and
        // the limiting is part of what is timed.
        for (std::size_t i = 0; i < source.size(); ++i)
            t.ToDevicePoint(source[i], &device[2 * i], &device[2 * i + 1], 32767);
        benchmark::DoNotOptimize(device.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_ToDevicePoints)->Unit(benchmark::kMillisecond);

// The circle of a polygon ring: the whole ellipse by count (argument: points).
void BM_ArcToPointsWholeCircle(benchmark::State& state) {
    std::vector<clsDPoint> out(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Made afresh in each pass, so nothing a call leaves in the request can reach the next
        // one.
        EllipticalArcRequest request;
        request.centre = clsDPoint(1e9, 2e9);
        request.a = 25000;
        request.circle = 1;
        request.start = WHOLE_ELLIPSE_START;
        request.end = WHOLE_ELLIPSE_END;
        request.byCount = 1;
        // The count is 16 bits wide: an argument above 32767 would no longer match the buffer size
        // and the item count.
        request.count = static_cast<std::int16_t>(state.range(0));
        request.points = out.data();
        benchmark::DoNotOptimize(ArcToPoints(&request));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_ArcToPointsWholeCircle)->Arg(64)->Arg(1000);

// A partial ellipse arc by count, through the direction-to-parameter step.
void BM_ArcToPointsEllipseArc(benchmark::State& state) {
    std::vector<clsDPoint> out(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        EllipticalArcRequest request;
        request.centre = clsDPoint(1e9, 2e9);
        request.a = 40000;
        // With unequal half-axes a direction from the centre and the ellipse's parameter differ
        // everywhere but on the axes, so the conversion has real work to do.
        request.b = 15000;
        request.rotation = 0x12345678;
        request.start = -0x10000000;
        request.end = 0x50000000;
        request.minor = 1;
        request.byCount = 1;
        request.count = static_cast<std::int16_t>(state.range(0));
        request.points = out.data();
        benchmark::DoNotOptimize(ArcToPoints(&request));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_ArcToPointsEllipseArc)->Arg(64)->Arg(1000);

// Uses the separate circular request, with the centre, size and point counts of the whole-circle
// benchmark, so that the two can be set side by side.
void BM_CircularArcToPoints(benchmark::State& state) {
    std::vector<clsDPoint> out(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        CircularArcRequest request;
        request.centre = clsDPoint(1e9, 2e9);
        request.radius = 25000;
        request.start = 0.25;
        request.end = 0.25;
        request.byCount = 1;
        request.count = static_cast<std::int16_t>(state.range(0));
        request.points = out.data();
        benchmark::DoNotOptimize(CircularArcToPoints(&request));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_CircularArcToPoints)->Arg(64)->Arg(1000);

}  // namespace
