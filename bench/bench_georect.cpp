// Point-in-ring on a ring of 10,000 vertices: ours against GEOS in the same run, so that
// the figures read as a ratio.
#include <benchmark/benchmark.h>

#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "orbel/GEORECT.h"

namespace {

// Times four point-in-polygon tests on one shared ring and point set: two of this library's ring
// functions, then GEOS with and without a prepared polygon. Data() builds the ring and points on
// its first call and Geos() copies them into GEOS objects, both before a timed loop starts. Each
// loop passes its hit count to DoNotOptimize so that the tests are not dropped as unused work.
// Items are points tested, so rates compare per point although the last benchmark tests fewer.
constexpr int RING_SIZE = 10000;
constexpr int QUERY_COUNT = 1000;

// A wobbly star-shaped outline about 200 m across, 500 km from the origin (microns), and
// query points spread over its bounding box. Made once, outside every timed loop.
struct Fixture {
    std::vector<clsDPoint> ring;
    std::vector<clsDPoint> queries;
    Fixture() {
        std::mt19937_64 random(1110);
        std::uniform_real_distribution<double> wobble(0.6, 1.0), unit(0, 1);
        const double cx = 5e11, cy = 6e11, radius = 1e8;
        for (int k = 0; k < RING_SIZE; ++k) {
            // The angle only grows with k, so the outline cannot cross itself whatever radius is
            // drawn. The first vertex is not repeated at the end.
            const double a = TWO_PI * k / RING_SIZE;
            const double r = radius * wobble(random);
            ring.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        // 2 * unit - 1 maps [0, 1) onto [-1, 1): a draw of 0.75 lands 5e7 from the centre.
        for (int k = 0; k < QUERY_COUNT; ++k)
            queries.emplace_back(cx + radius * (2 * unit(random) - 1), cy + radius * (2 * unit(random) - 1));
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

// GEOS objects for the same ring and queries, made outside the timed loops.
struct GeosFixture {
    GEOSContextHandle_t handle = GEOS_init_r();
    GEOSGeometry* polygon = nullptr;
    const GEOSPreparedGeometry* prepared = nullptr;
    std::vector<GEOSGeometry*> points;
    GeosFixture() {
        const auto& data = Data();
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, RING_SIZE + 1, 2);
        // GEOS needs a closed ring: at k = 10000 the index wraps to 0 and repeats the first
        // vertex.
        for (int k = 0; k <= RING_SIZE; ++k) {
            const clsDPoint& p = data.ring[k % RING_SIZE];
            GEOSCoordSeq_setXY_r(handle, seq, k, p.x, p.y);
        }
        // The ring takes over the sequence and the polygon takes over the ring, so the destructor
        // frees just the polygon.
        polygon = GEOSGeom_createPolygon_r(handle, GEOSGeom_createLinearRing_r(handle, seq), nullptr, 0);
        prepared = GEOSPrepare_r(handle, polygon);
        for (const auto& q : data.queries) points.push_back(GEOSGeom_createPointFromXY_r(handle, q.x, q.y));
    }
    // The prepared geometry refers to the polygon, so it goes first; the handle goes last because
    // the other calls need it.
    ~GeosFixture() {
        for (auto* p : points) GEOSGeom_destroy_r(handle, p);
        GEOSPreparedGeom_destroy_r(handle, prepared);
        GEOSGeom_destroy_r(handle, polygon);
        GEOS_finish_r(handle);
    }
};

GeosFixture& Geos() {
    static GeosFixture fixture;
    return fixture;
}

void BM_PointInPolygon(benchmark::State& state) {
    // The cast gives a non-const vertex pointer for PointRun. The fixture is a const object, so
    // nothing may write through it.
    auto& data = const_cast<Fixture&>(Data());
    const PointRun run{data.ring.data(), RING_SIZE};
    for (auto _ : state) {
        int inside = 0;
        for (const auto& q : data.queries) inside += PointInPolygon(&run, q);
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_PointInPolygon)->Unit(benchmark::kMicrosecond);

void BM_ClassifyPointInRing(benchmark::State& state) {
    auto& data = const_cast<Fixture&>(Data());
    const PointRun run{data.ring.data(), RING_SIZE};
    for (auto _ : state) {
        int inside = 0;
        for (const auto& q : data.queries) inside += ClassifyPointInRing(&run, q) == RING_INSIDE;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_ClassifyPointInRing)->Unit(benchmark::kMicrosecond);

void BM_GeosPreparedContains(benchmark::State& state) {
    auto& geos = Geos();
    for (auto _ : state) {
        int inside = 0;
        // GEOS returns 2 on an exception, so comparing with 1 keeps an error from counting as a
        // hit.
        for (auto* point : geos.points) inside += GEOSPreparedContains_r(geos.handle, geos.prepared, point) == 1;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * QUERY_COUNT);
}
BENCHMARK(BM_GeosPreparedContains)->Unit(benchmark::kMicrosecond);

// Unprepared, each query relates the whole polygon: a few queries suffice for the rate.
void BM_GeosContains(benchmark::State& state) {
    constexpr int SAMPLE = 10;
    auto& geos = Geos();
    for (auto _ : state) {
        int inside = 0;
        for (int k = 0; k < SAMPLE; ++k) inside += GEOSContains_r(geos.handle, geos.polygon, geos.points[k]) == 1;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * SAMPLE);
}
BENCHMARK(BM_GeosContains)->Unit(benchmark::kMicrosecond);

}  // namespace
