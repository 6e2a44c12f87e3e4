// Containment of many points in one 10,000-vertex polygon, a jagged and a smooth star:
// through the ring edge index, through the NT polygon (which builds the index itself on
// repeated queries), through the plain crossing walk on fewer points, and through GEOS
// prepared geometry on the same points, all in the same run. Rates are points per second.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/objects/NTPOLY.h"
#include "core/objects/RINGINDEX.h"
#include "core/objects/tests/star_rings.h"
#include "orbel/GEORECT.h"

namespace {

constexpr std::int32_t VERTICES = 10000;
constexpr std::size_t POINTS = 1000000;
// The plain walk and GEOS take a prefix of the same points: the rate is what is compared.
constexpr std::size_t PLAIN_POINTS = 20000;
// Must not exceed POINTS, nor may PLAIN_POINTS: the loops index the shared points with no bounds
// check.
constexpr std::size_t GEOS_POINTS = 200000;

// The ring is stored without repeating its first vertex at the end. The cases pass VERTICES as its
// length instead of asking the vector, so it must hold that many.
struct Input {
    std::vector<clsDPoint> ring;
    std::vector<clsDPoint> points;
};

// The seeds are fixed, so a run can be repeated, and the generator starts afresh on each call,
// which gives both stars the same points.
Input MakeInput(bool jagged) {
    Input in;
    in.ring = jagged ? JaggedStar(VERTICES, 21) : SmoothStar(VERTICES);
    // Points over the star's bounds.
    std::mt19937 rng(5);
    // A square 2.6e9 wide centred on (5e11, 2e11): x runs from 4.987e11 to 5.013e11.
    std::uniform_real_distribution<double> ux(5e11 - 1.3e9, 5e11 + 1.3e9), uy(2e11 - 1.3e9, 2e11 + 1.3e9);
    in.points.reserve(POINTS);
    for (std::size_t k = 0; k < POINTS; ++k) in.points.emplace_back(ux(rng), uy(rng));
    return in;
}

// The first call builds both inputs, whichever is asked for. The cases call it ahead of their
// loops, so that cost is not timed. 0 picks the jagged star, anything else the smooth one; Label
// must keep the same mapping.
const Input& Shape(std::int64_t which) {
    static const Input jagged = MakeInput(true), smooth = MakeInput(false);
    return which == 0 ? jagged : smooth;
}

void Label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "jagged star" : "smooth star"); }

void BM_EdgeIndex(benchmark::State& state) {
    const Input& in = Shape(state.range(0));
    const clsRingRange rings[] = {{0, VERTICES}};
    // Built once before the loop, so this case measures queries alone; BM_EdgeIndexBuild measures
    // the construction.
    const clsRingEdgeIndex index(in.ring.data(), VERTICES, rings, 1);
    for (auto _ : state) {
        std::size_t inside = 0;
        // Each hit adds 1. Handing the sum to DoNotOptimize keeps the compiler from dropping the
        // queries.
        for (const clsDPoint& p : in.points) inside += index.PointInPolygon(0, p);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.points.size()));
    Label(state);
}

// Each iteration constructs and destroys an index, so both are in the time. No item count is set,
// so no rate appears.
void BM_EdgeIndexBuild(benchmark::State& state) {
    const Input& in = Shape(state.range(0));
    const clsRingRange rings[] = {{0, VERTICES}};
    for (auto _ : state) {
        clsRingEdgeIndex index(in.ring.data(), VERTICES, rings, 1);
        benchmark::DoNotOptimize(index.RingCount());
    }
    Label(state);
}

void BM_NTPolygonContainsPoint(benchmark::State& state) {
    const Input& in = Shape(state.range(0));
    const clsRingRange rings[] = {{0, VERTICES}};
    // Made outside the loop and kept across iterations, so whatever it prepares during its queries
    // is timed once and then reused.
    clsNTPolygon polygon(1, rings, 1, VERTICES, in.ring.data());
    for (auto _ : state) {
        std::size_t inside = 0;
        for (const clsDPoint& p : in.points) inside += polygon.ContainsPoint(p);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.points.size()));
    Label(state);
}

void BM_PlainWalk(benchmark::State& state) {
    const Input& in = Shape(state.range(0));
    // A private, writable copy, since the shared input is const.
    std::vector<clsDPoint> ring = in.ring;
    PointRun run{ring.data(), VERTICES};
    for (auto _ : state) {
        std::size_t inside = 0;
        for (std::size_t k = 0; k < PLAIN_POINTS; ++k) inside += PointInPolygon(&run, in.points[k]);
        benchmark::DoNotOptimize(inside);
    }
    // Counts only the prefix that was walked: 3 iterations make 60,000 items, which keeps the rate
    // comparable with the cases that use all points.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * PLAIN_POINTS));
    Label(state);
}

void BM_GeosPrepared(benchmark::State& state) {
    const Input& in = Shape(state.range(0));
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, VERTICES + 1, 2);
    // GEOS needs a closed ring, hence one extra coordinate: at k = 10000 the modulo gives 0 and
    // the first vertex is repeated.
    for (std::int32_t k = 0; k <= VERTICES; ++k) {
        const clsDPoint& v = in.ring[static_cast<std::size_t>(k % VERTICES)];
        GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(k), v.x, v.y);
    }
    // The ring takes over the sequence and the polygon takes over the ring, so only the polygon is
    // destroyed below.
    GEOSGeometry* polygon = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, polygon);
    std::vector<GEOSGeometry*> points;
    points.reserve(GEOS_POINTS);
    // The point geometries are created ahead of the loop, so their allocation stays out of the
    // rate.
    for (std::size_t k = 0; k < GEOS_POINTS; ++k) points.push_back(GEOSGeom_createPointFromXY_r(h, in.points[k].x, in.points[k].y));
    for (auto _ : state) {
        std::size_t inside = 0;
        // GEOS answers 1 for true, 0 for false and 2 for an error; the comparison keeps an error
        // from counting as a hit. Points on the boundary are not properly contained.
        for (const GEOSGeometry* p : points) inside += GEOSPreparedContainsProperly_r(h, prepared, p) == 1;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * GEOS_POINTS));
    for (GEOSGeometry* p : points) GEOSGeom_destroy_r(h, p);
    // The prepared geometry refers to the polygon and so goes before it; the context goes last
    // because each destroy call uses it.
    GEOSPreparedGeom_destroy_r(h, prepared);
    GEOSGeom_destroy_r(h, polygon);
    GEOS_finish_r(h);
    Label(state);
}

}  // namespace

// Each case runs twice, with 0 for the jagged star and 1 for the smooth one.
BENCHMARK(BM_EdgeIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NTPolygonContainsPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosPrepared)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeIndexBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
