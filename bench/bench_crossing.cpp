// The crossing finder on 100,000 segments against GEOS's noding of the same segments, in the
// same run. Every segment is its own active polyline, so the finder meets every pair, as
// noding does. Two layouts in a 1 km square with lengths up to 20 m: half the segments
// horizontal and half vertical (no two of one half meet), and segments in any direction.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/document/CROSSING.h"

namespace {

constexpr int kSegments = 100000;
constexpr double kMetre = 1e6;  // map units

struct Segment {
    double x0, y0, x1, y1;
};

// Half horizontal, half vertical: about 250,000 crossings.
std::vector<Segment> AxisParallel() {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> at(0.0, 1000.0), length(0.0, 20.0);
    std::vector<Segment> out;
    out.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        const double a = at(rng) * kMetre, b = at(rng) * kMetre, l = length(rng) * kMetre;
        if (i % 2 == 0) out.push_back({a, b, a + l, b});
        else out.push_back({b, a, b, a + l});
    }
    return out;
}

std::vector<Segment> AnyDirection() {
    std::mt19937_64 rng(37);
    std::uniform_real_distribution<double> at(0.0, 1000.0), length(0.0, 20.0), turn(0.0, 6.283185307179586);
    std::vector<Segment> out;
    out.reserve(kSegments);
    for (int i = 0; i < kSegments; ++i) {
        const double x = at(rng) * kMetre, y = at(rng) * kMetre, l = length(rng) * kMetre, a = turn(rng);
        out.push_back({x, y, x + l * std::cos(a), y + l * std::sin(a)});
    }
    return out;
}

// Layout 0 axis-parallel, 1 any direction.
const std::vector<Segment>& Segments(int layout) {
    static const std::vector<Segment> segments[2] = {AxisParallel(), AnyDirection()};
    return segments[layout];
}

void BM_CrossingFinder(benchmark::State& state) {
    const std::vector<Segment>& segments = Segments(static_cast<int>(state.range(0)));
    std::int64_t found = 0;
    for (auto _ : state) {
        clsCrossingFinder finder;
        finder.BeginBatch();
        for (int i = 0; i < kSegments; ++i) {
            const Segment& s = segments[static_cast<std::size_t>(i)];
            const clsDPoint run[2] = {clsDPoint(s.x0, s.y0), clsDPoint(s.x1, s.y1)};
            finder.AddPolyline(run, 2, 0, false, true, i);
        }
        finder.EndBatch();
        finder.ResolveCrossings(true);
        found = finder.GetCrossingCount();
        benchmark::DoNotOptimize(found);
    }
    // Two records per crossing, one on each segment.
    state.counters["crossings"] = static_cast<double>(found / 2);
}

void BM_GeosNode(benchmark::State& state) {
    const std::vector<Segment>& segments = Segments(static_cast<int>(state.range(0)));
    GEOSContextHandle_t h = GEOS_init_r();
    std::int64_t pieces = 0;
    for (auto _ : state) {
        std::vector<GEOSGeometry*> lines;
        lines.reserve(segments.size());
        for (const Segment& s : segments) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 2, 2);
            GEOSCoordSeq_setXY_r(h, seq, 0, s.x0, s.y0);
            GEOSCoordSeq_setXY_r(h, seq, 1, s.x1, s.y1);
            lines.push_back(GEOSGeom_createLineString_r(h, seq));
        }
        GEOSGeometry* all =
            GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
        GEOSGeometry* noded = GEOSNode_r(h, all);
        pieces = noded ? GEOSGetNumGeometries_r(h, noded) : -1;
        benchmark::DoNotOptimize(pieces);
        if (noded) GEOSGeom_destroy_r(h, noded);
        GEOSGeom_destroy_r(h, all);
    }
    GEOS_finish_r(h);
    // Each crossing inside both segments cuts two of them: pieces = segments + 2 x crossings.
    state.counters["crossings"] = static_cast<double>((pieces - kSegments) / 2);
}

}  // namespace

BENCHMARK(BM_CrossingFinder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosNode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
