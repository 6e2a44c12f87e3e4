// MapPolyRegion.ContainsPoints over 100,000 random points passed as array handles of
// 20-byte records (four arrays of 25,000: an array's bounds stay within 0..32767), against GEOS's prepared containment of the same points in the same region
// (an 800-vertex star with a 200-vertex star hole), in the same run. The points spread over a
// square a little larger than the region, so that some lie inside, some in the hole and some
// outside. GEOS runs first; ours carries "x GEOS" (GEOS time / ours: above 1 is faster than
// GEOS) and how often the two agree (they may differ within a millimetre of a ring, where the
// region goes by the point's precision).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/geos_ring.h"
#include "bench/loop_clock.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OAPOINT.h"
#include "core/objects/PREGION.h"
#include "platform/com/safearray.h"

namespace {

constexpr int POINTS = 100000;
constexpr int PER_ARRAY = 25000;
constexpr int ARRAYS = POINTS / PER_ARRAY;

using Points = std::vector<clsDPoint>;

#pragma pack(push, 1)
struct PointInfo {
    double x, y;  // interface units (millimetres)
    std::int32_t inside;
};
#pragma pack(pop)
static_assert(sizeof(PointInfo) == 20);

// Star-shaped round (cx, cy) in metres, radii between r0 and r1, held to the millimetre
// (core units).
Points Star(std::mt19937_64& rng, double cx, double cy, double r0, double r1, int n) {
    std::uniform_real_distribution<double> radius(r0, r1);
    Points ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius(rng);
        ring.emplace_back(std::round((cx + r * std::cos(a)) * 1000) * 1000, std::round((cy + r * std::sin(a)) * 1000) * 1000);
    }
    return ring;
}

struct Fixture {
    Points outer, hole;
    IMapPolyRegion* region = nullptr;  // owns its core region
    SAFEARRAY* records[ARRAYS] = {};

    Fixture() {
        std::mt19937_64 rng(2026);
        outer = Star(rng, 5000, 5000, 3000, 4500, 800);
        hole = Star(rng, 5000, 5000, 800, 1500, 200);
        const clsPointRing outerRing(outer.data(), static_cast<std::int32_t>(outer.size()));
        const clsPointRing holeRing(hole.data(), static_cast<std::int32_t>(hole.size()));
        auto* core = new clsPolyRegion(outerRing);
        core->SubtractRing(holeRing);
        region = NewMapPolyRegion(core, true);

        std::uniform_real_distribution<double> at(0, 10000);
        for (SAFEARRAY*& array : records) {
            SafeArrayAllocDescriptor(1, &array);
            array->cbElements = sizeof(PointInfo);
            array->rgsabound[0].lLbound = 0;
            array->rgsabound[0].cElements = PER_ARRAY;
            SafeArrayAllocData(array);
            auto* info = static_cast<PointInfo*>(array->pvData);
            for (int i = 0; i < PER_ARRAY; ++i) info[i] = PointInfo{at(rng) * 1000, at(rng) * 1000, 0};
        }
    }
    ~Fixture() {
        region->Release();
        for (SAFEARRAY* array : records) SafeArrayDestroy(array);
    }
    const PointInfo& Info(int i) const { return static_cast<const PointInfo*>(records[i / PER_ARRAY]->pvData)[i % PER_ARRAY]; }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// The same polygon and points, in core units, made ahead: only the containment is timed.
struct Geos : GeosHoledPolygon {
    std::vector<GEOSGeometry*> points;

    Geos() : GeosHoledPolygon(Data().outer, Data().hole) {
        const Fixture& data = Data();
        const double f = GetUnitFactor();
        points.reserve(POINTS);
        for (int i = 0; i < POINTS; ++i)
            points.push_back(GEOSGeom_createPointFromXY_r(handle, data.Info(i).x * f, data.Info(i).y * f));
    }
    ~Geos() {
        for (GEOSGeometry* p : points) GEOSGeom_destroy_r(handle, p);
    }
};

Geos& GeosData() {
    static Geos geos;
    return geos;
}

std::vector<char> g_GeosInside;
double g_GeosSeconds = 0;  // per iteration; 0 until the GEOS benchmark ran

void BM_GeosPreparedContains(benchmark::State& state) {
    Geos& geos = GeosData();
    g_GeosInside.assign(geos.points.size(), 0);
    std::int64_t inside = 0;
    const LoopClock timer;
    for (auto _ : state) {
        inside = 0;
        for (std::size_t i = 0; i < geos.points.size(); ++i) {
            const bool in = GEOSPreparedContains_r(geos.handle, geos.prepared, geos.points[i]) == 1;
            g_GeosInside[i] = in ? 1 : 0;
            inside += in ? 1 : 0;
        }
        benchmark::DoNotOptimize(inside);
    }
    g_GeosSeconds = timer.PerIteration(state);
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * POINTS, benchmark::Counter::kIsRate);
    state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(BM_GeosPreparedContains)->Unit(benchmark::kMillisecond);

void BM_MapPolyRegionContainsPoints(benchmark::State& state) {
    Fixture& data = Data();
    VARIANT_BOOL done = VARIANT_TRUE;
    const LoopClock timer;
    for (auto _ : state) {
        for (SAFEARRAY* array : data.records) {
            VARIANT_BOOL filled = VARIANT_FALSE;
            data.region->ContainsPoints(reinterpret_cast<std::intptr_t>(array), PER_ARRAY, &filled);
            if (filled != VARIANT_TRUE) done = VARIANT_FALSE;
        }
        benchmark::DoNotOptimize(done);
    }
    const double ours = timer.PerIteration(state);
    std::int64_t inside = 0, same = 0;
    for (int i = 0; i < POINTS; ++i) {
        const bool in = data.Info(i).inside == -1;
        inside += in ? 1 : 0;
        if (!g_GeosInside.empty()) same += in == (g_GeosInside[static_cast<std::size_t>(i)] != 0) ? 1 : 0;
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * POINTS, benchmark::Counter::kIsRate);
    state.counters["inside"] = static_cast<double>(inside);
    if (done != VARIANT_TRUE) state.SkipWithError("ContainsPoints refused the records");
    if (g_GeosSeconds > 0 && ours > 0) {
        state.counters["x GEOS"] = g_GeosSeconds / ours;
        state.counters["agree %"] = 100.0 * static_cast<double>(same) / POINTS;
    }
}
BENCHMARK(BM_MapPolyRegionContainsPoints)->Unit(benchmark::kMillisecond);

}  // namespace
