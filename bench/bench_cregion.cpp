// The clip region's feature test (FeatureInUpdateRegion) over 100,000 random polylines
// against a region of 1,000 vertices (an 800-vertex star with a 200-vertex star hole),
// against GEOS's prepared polygon answering contains (the line within it) and crosses for
// the same lines in the same run, and contains and intersects (a touch is 2 here too). The
// lines are random walks of 2 to 12 points with steps up to 200 m, spread over a square a
// little larger than the region, so that some lie inside, some in the hole, some outside
// and some cross a ring. GEOS runs first; ours carries
// "x GEOS" and "x GEOS intersects" (GEOS time / ours: above 1 is faster than GEOS) and how
// often it agrees with within/crosses (they differ on lines that touch a ring, which belong
// to the region here).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/geos_ring.h"
#include "bench/loop_clock.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "core/view/CREGION.h"

namespace {

constexpr int LINES = 100000;
constexpr double METRE = 1e6;

using Points = std::vector<clsDPoint>;

// Star-shaped round (cx, cy) in metres, radii between r0 and r1, held to the millimetre.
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
    std::unique_ptr<clsPolyRegion> region;
    std::vector<Points> lines;
    std::vector<std::unique_ptr<clsPolyline>> features;

    Fixture() {
        std::mt19937_64 rng(2026);
        outer = Star(rng, 5000, 5000, 3000, 4500, 800);
        hole = Star(rng, 5000, 5000, 800, 1500, 200);
        clsPointRing outerRing(outer.data(), static_cast<std::int32_t>(outer.size()));
        clsPointRing holeRing(hole.data(), static_cast<std::int32_t>(hole.size()));
        region = std::make_unique<clsPolyRegion>(outerRing);
        region->SubtractRing(holeRing);

        std::uniform_real_distribution<double> at(0, 10000), step(-200, 200);
        std::uniform_int_distribution<int> count(2, 12);
        lines.reserve(LINES);
        features.reserve(LINES);
        for (int i = 0; i < LINES; ++i) {
            double x = at(rng), y = at(rng);
            Points line;
            for (int k = count(rng); k > 0; --k) {
                line.emplace_back(std::round(x * 1000) * 1000, std::round(y * 1000) * 1000);
                x += step(rng);
                y += step(rng);
            }
            features.push_back(std::make_unique<clsPolyline>(i + 1, static_cast<std::int32_t>(line.size()), line.data(), false));
            lines.push_back(std::move(line));
        }
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

struct Geos : GeosHoledPolygon {
    std::vector<GEOSGeometry*> lines;

    Geos() : GeosHoledPolygon(Data().outer, Data().hole) {
        const Fixture& data = Data();
        lines.reserve(data.lines.size());
        for (const Points& line : data.lines) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(handle, static_cast<unsigned>(line.size()), 2);
            for (std::size_t i = 0; i < line.size(); ++i)
                GEOSCoordSeq_setXY_r(handle, seq, static_cast<unsigned>(i), line[i].x, line[i].y);
            lines.push_back(GEOSGeom_createLineString_r(handle, seq));
        }
    }
    ~Geos() {
        for (GEOSGeometry* line : lines) GEOSGeom_destroy_r(handle, line);
    }
};

Geos& GeosData() {
    static Geos geos;
    return geos;
}

// GEOS's answers to within/crosses, as the feature test gives them: 1 within, 2 crosses,
// 0 otherwise.
std::vector<std::int32_t> g_GeosAnswers;
// Seconds per iteration; 0 until the GEOS benchmark ran.
double g_GeosSeconds = 0, g_GeosIndexedSeconds = 0;

// crosses: the asked predicate (GEOS answers it by a full relate of the line with the
// polygon). Else intersects, which GEOS answers from its segment index, for 2.
template <bool Crosses>
void GeosPrepared(benchmark::State& state, double* seconds) {
    Geos& geos = GeosData();
    if (Crosses) g_GeosAnswers.assign(geos.lines.size(), 0);
    std::int64_t counts[3] = {0, 0, 0};
    const LoopClock timer;
    for (auto _ : state) {
        counts[0] = counts[1] = counts[2] = 0;
        for (std::size_t i = 0; i < geos.lines.size(); ++i) {
            std::int32_t where = 0;
            if (GEOSPreparedContains_r(geos.handle, geos.prepared, geos.lines[i]) == 1) where = 1;
            else if ((Crosses ? GEOSPreparedCrosses_r : GEOSPreparedIntersects_r)(geos.handle, geos.prepared, geos.lines[i]) == 1)
                where = 2;
            if (Crosses) g_GeosAnswers[i] = where;
            ++counts[where];
        }
        benchmark::DoNotOptimize(counts);
    }
    *seconds = timer.PerIteration(state);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * LINES, benchmark::Counter::kIsRate);
    state.counters["inside"] = static_cast<double>(counts[1]);
    state.counters["crossing"] = static_cast<double>(counts[2]);
}

void BM_GeosPreparedWithinCrosses(benchmark::State& state) { GeosPrepared<true>(state, &g_GeosSeconds); }
BENCHMARK(BM_GeosPreparedWithinCrosses)->Unit(benchmark::kMillisecond);

void BM_GeosPreparedWithinIntersects(benchmark::State& state) { GeosPrepared<false>(state, &g_GeosIndexedSeconds); }
BENCHMARK(BM_GeosPreparedWithinIntersects)->Unit(benchmark::kMillisecond);

void BM_FeatureInUpdateRegion(benchmark::State& state) {
    const Fixture& data = Data();
    const clsClipRegion clip(data.region.get());
    std::vector<std::int32_t> answers(data.features.size(), 0);
    std::int64_t counts[3] = {0, 0, 0};
    const LoopClock timer;
    for (auto _ : state) {
        counts[0] = counts[1] = counts[2] = 0;
        for (std::size_t i = 0; i < data.features.size(); ++i) {
            const std::int32_t where = clip.FeatureInUpdateRegion(data.features[i].get());
            answers[i] = where;
            if (where >= 0 && where <= 2) ++counts[where];
        }
        benchmark::DoNotOptimize(counts);
    }
    const double ours = timer.PerIteration(state);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * LINES, benchmark::Counter::kIsRate);
    state.counters["inside"] = static_cast<double>(counts[1]);
    state.counters["crossing"] = static_cast<double>(counts[2]);
    if (g_GeosSeconds > 0 && ours > 0) {
        state.counters["x GEOS"] = g_GeosSeconds / ours;
        if (g_GeosIndexedSeconds > 0) state.counters["x GEOS intersects"] = g_GeosIndexedSeconds / ours;
        std::int64_t same = 0;
        for (std::size_t i = 0; i < answers.size(); ++i) same += answers[i] == g_GeosAnswers[i] ? 1 : 0;
        state.counters["agree %"] = 100.0 * static_cast<double>(same) / static_cast<double>(answers.size());
    }
}
BENCHMARK(BM_FeatureInUpdateRegion)->Unit(benchmark::kMillisecond);

}  // namespace
