// The crossing finder on 100,000 segments against GEOS's noding of the same segments, in the
// same run. The finder meets marked runs with unmarked ones only, while noding meets every
// pair; so that both do the same job, the marked half of the segments is horizontal and the
// unmarked half vertical, each at its own random level: no two segments of one half meet,
// and every crossing joins the two halves.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <random>
#include <vector>

#include "core/document/CROSSING.h"

namespace {

constexpr int kSegments = 100000;

struct Segment {
    double x0, y0, x1, y1;
    bool marked;
};

// In a 1000 x 1000 square, lengths up to 20: about 250,000 crossings.
const std::vector<Segment>& Segments() {
    static const std::vector<Segment> segments = [] {
        std::mt19937_64 rng(31);
        std::uniform_real_distribution<double> at(0.0, 1000.0), length(0.0, 20.0);
        std::vector<Segment> out;
        out.reserve(kSegments);
        for (int i = 0; i < kSegments; ++i) {
            const double a = at(rng), b = at(rng), l = length(rng);
            if (i % 2 == 0) out.push_back({a, b, a + l, b, true});
            else out.push_back({b, a, b, a + l, false});
        }
        return out;
    }();
    return segments;
}

void BM_CrossingFinder(benchmark::State& state) {
    const std::vector<Segment>& segments = Segments();
    std::int64_t found = 0;
    for (auto _ : state) {
        clsCrossingFinder finder;
        finder.BeginBatch();
        for (int i = 0; i < kSegments; ++i) {
            const Segment& s = segments[static_cast<std::size_t>(i)];
            const clsDPoint run[2] = {clsDPoint(s.x0, s.y0), clsDPoint(s.x1, s.y1)};
            finder.AddRing(run, 2, false, s.marked, i);
        }
        finder.EndBatch();
        found = finder.ResolveCrossings(1);
        benchmark::DoNotOptimize(found);
    }
    // Two records per crossing, one on each segment.
    state.counters["crossings"] = static_cast<double>(found / 2);
}

void BM_GeosNode(benchmark::State& state) {
    const std::vector<Segment>& segments = Segments();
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

BENCHMARK(BM_CrossingFinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosNode)->Unit(benchmark::kMillisecond);
