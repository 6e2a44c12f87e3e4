// Ring nesting of 10,000 random non-crossing rings inserted in random order, against GEOS on
// the same rings in the same run: an STRtree of the ring envelopes and a prepared
// containment test of one vertex per ring, the smallest containing ring being the parent.
// Two layouts: stacks of nested rings in the cells of a grid, and a flat field of disjoint
// rings (every ring at the top level).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/objects/RINGNEST.h"

namespace {

using Pts = std::vector<std::pair<double, double>>;

constexpr std::size_t kRings = 10000;

// A star-shaped ring about (cx, cy) with radii in [low, high] (closed: vertex 0 repeated).
Pts StarRing(std::mt19937& rng, double cx, double cy, double low, double high) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int m = 12 + static_cast<int>(unit(rng) * 10);
    Pts pts;
    for (int k = 0; k < m; ++k) {
        const double angle = (k + 0.8 * unit(rng)) * 2.0 * M_PI / m;
        const double r = low + unit(rng) * (high - low);
        pts.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    pts.push_back(pts.front());
    return pts;
}

// Cells of a grid with two stacks of rings each, 1 to 5 deep, in disjoint radius bands (with
// 12 or more vertices no chord dips below 0.89 of a band's lowest radius), so no two cross.
std::vector<Pts> Stacks() {
    std::mt19937 rng(15);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Pts> rings;
    for (int cell = 0; rings.size() < kRings; ++cell) {
        const double cx = (cell % 60) * 1000.0;
        const double cy = (cell / 60) * 1000.0;
        for (int side = 0; side < 2; ++side) {
            const int depth = 1 + static_cast<int>(unit(rng) * 5);
            for (int d = 0; d < depth && rings.size() < kRings; ++d) {
                const double high = 240.0 * std::pow(0.7, d);
                rings.push_back(StarRing(rng, cx + 250.0 + side * 500.0, cy + 500.0, 0.9 * high, high));
            }
        }
    }
    return rings;
}

// One ring per cell of a 100 x 100 grid: all top-level.
std::vector<Pts> Flat() {
    std::mt19937 rng(16);
    std::vector<Pts> rings;
    for (std::size_t cell = 0; cell < kRings; ++cell)
        rings.push_back(StarRing(rng, (cell % 100) * 100.0, (cell / 100) * 100.0, 30.0, 45.0));
    return rings;
}

std::vector<Pts> Shuffled(std::vector<Pts> rings) {
    std::mt19937 rng(17);
    std::shuffle(rings.begin(), rings.end(), rng);
    return rings;
}

const std::vector<Pts>& Input(int layout) {
    static const std::vector<Pts> stacks = Shuffled(Stacks());
    static const std::vector<Pts> flat = Shuffled(Flat());
    return layout == 0 ? stacks : flat;
}

// Ours: the nodes made and filled, then inserted one by one under a root.
void BM_RingNest(benchmark::State& state) {
    const std::vector<Pts>& rings = Input(static_cast<int>(state.range(0)));
    std::int64_t topLevel = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<clsRingNode>> nodes;
        nodes.reserve(rings.size());
        clsRingNode root;
        for (std::size_t i = 0; i < rings.size(); ++i) {
            auto node = std::make_unique<clsRingNode>();
            node->SetRingNumber(static_cast<std::int16_t>(i));
            node->AllocPoints(static_cast<std::int32_t>(rings[i].size()));
            for (std::size_t k = 0; k < rings[i].size(); ++k)
                node->SetPoint(static_cast<std::int32_t>(k), rings[i][k].first, rings[i][k].second);
            root.Insert(node.get());
            nodes.push_back(std::move(node));
        }
        topLevel = root.GetChildCount();
        benchmark::DoNotOptimize(topLevel);
    }
    state.counters["top_level"] = static_cast<double>(topLevel);
}

// GEOS: polygons, an STRtree of their envelopes, then for each ring the candidates whose
// envelope holds its first vertex, tested by prepared containment; the smallest wins.
void BM_GeosNest(benchmark::State& state) {
    const std::vector<Pts>& rings = Input(static_cast<int>(state.range(0)));
    GEOSContextHandle_t h = GEOS_init_r();
    std::int64_t topLevel = 0;
    for (auto _ : state) {
        std::vector<GEOSGeometry*> polys;
        std::vector<const GEOSPreparedGeometry*> prepared;
        std::vector<double> areas;
        polys.reserve(rings.size());
        GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
        for (const Pts& ring : rings) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size()), 2);
            for (std::size_t k = 0; k < ring.size(); ++k)
                GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(k), ring[k].first, ring[k].second);
            GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
            polys.push_back(poly);
            prepared.push_back(GEOSPrepare_r(h, poly));
            double area = 0;
            GEOSArea_r(h, poly, &area);
            areas.push_back(area);
            GEOSSTRtree_insert_r(h, tree, poly, reinterpret_cast<void*>(polys.size() - 1));
        }
        struct Search {
            GEOSContextHandle_t h;
            const std::vector<const GEOSPreparedGeometry*>* prepared;
            const std::vector<double>* areas;
            const GEOSGeometry* point;
            std::size_t self;
            long best;
        };
        topLevel = 0;
        for (std::size_t i = 0; i < rings.size(); ++i) {
            GEOSGeometry* point = GEOSGeom_createPointFromXY_r(h, rings[i][0].first, rings[i][0].second);
            Search search{h, &prepared, &areas, point, i, -1};
            GEOSSTRtree_query_r(
                h, tree, point,
                [](void* item, void* data) {
                    auto* s = static_cast<Search*>(data);
                    const auto j = reinterpret_cast<std::size_t>(item);
                    if (j == s->self) return;
                    if (s->best >= 0 && (*s->areas)[j] >= (*s->areas)[static_cast<std::size_t>(s->best)]) return;
                    if (GEOSPreparedContainsProperly_r(s->h, (*s->prepared)[j], s->point) == 1)
                        s->best = static_cast<long>(j);
                },
                &search);
            if (search.best < 0) ++topLevel;
            GEOSGeom_destroy_r(h, point);
        }
        GEOSSTRtree_destroy_r(h, tree);
        for (const GEOSPreparedGeometry* p : prepared) GEOSPreparedGeom_destroy_r(h, p);
        for (GEOSGeometry* g : polys) GEOSGeom_destroy_r(h, g);
    }
    GEOS_finish_r(h);
    state.counters["top_level"] = static_cast<double>(topLevel);
}

}  // namespace

BENCHMARK(BM_RingNest)->Arg(0)->Arg(1)->ArgName("flat")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosNest)->Arg(0)->Arg(1)->ArgName("flat")->Unit(benchmark::kMillisecond);
