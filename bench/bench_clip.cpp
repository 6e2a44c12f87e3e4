// The polygon clipper against GEOS on the same input in the same run: union and intersection
// of two 10,000-vertex star polygons, and of two regions of 100 rings each.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/objects/PCLIP.h"

namespace {

using Ring = std::vector<gpc_point>;

// Star-shaped about its centre: n vertices at increasing angles, radii between r/3 and r.
Ring Star(std::mt19937_64& rng, double cx, double cy, double r, int n) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> angles(static_cast<std::size_t>(n));
    for (double& a : angles) a = unit(rng) * 2 * M_PI;
    std::sort(angles.begin(), angles.end());
    Ring ring;
    ring.reserve(angles.size());
    for (double a : angles) {
        const double radius = r * (1.0 / 3 + unit(rng) * 2.0 / 3);
        ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return ring;
}

struct Input {
    std::vector<Ring> subject;
    std::vector<Ring> clip;
};

// Two large stars, the second a little off the first.
Input Stars() {
    std::mt19937_64 rng(11);
    return {{Star(rng, 0, 0, 1000, 10000)}, {Star(rng, 150, 90, 1000, 10000)}};
}

// Two regions of 100 disjoint 40-vertex stars on a 10 x 10 grid, the second grid shifted by
// half a cell's width so that every ring meets rings of the other.
Input Regions() {
    std::mt19937_64 rng(12);
    Input in;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            in.subject.push_back(Star(rng, i * 100.0, j * 100.0, 49, 40));
            in.clip.push_back(Star(rng, i * 100.0 + 40, j * 100.0 + 25, 49, 40));
        }
    return in;
}

struct Polygon {
    gpc_polygon p{0, nullptr, nullptr};
    explicit Polygon(const std::vector<Ring>& rings) {
        for (const Ring& r : rings) {
            gpc_contour c{static_cast<std::int32_t>(r.size()), const_cast<gpc_point*>(r.data())};
            gpc_append_contour(&p, &c, 0);
        }
    }
    ~Polygon() { gpc_free_polygon(&p); }
    Polygon(const Polygon&) = delete;
    Polygon& operator=(const Polygon&) = delete;
};

GEOSGeometry* ToGeos(GEOSContextHandle_t h, const std::vector<Ring>& rings) {
    std::vector<GEOSGeometry*> parts;
    for (const Ring& r : rings) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size() + 1), 2);
        for (std::size_t k = 0; k <= r.size(); ++k)
            GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(k), r[k % r.size()].x, r[k % r.size()].y);
        parts.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0));
    }
    if (parts.size() == 1) return parts[0];
    return GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size()));
}

void RunOurs(benchmark::State& state, const Input& in, gpc_op op) {
    Polygon s(in.subject);
    Polygon c(in.clip);
    std::size_t vertices = 0;
    for (auto _ : state) {
        gpc_polygon result{0, nullptr, nullptr};
        gpc_polygon_clip(op, &s.p, &c.p, &result);
        vertices = 0;
        for (int i = 0; i < result.contour_count; ++i) vertices += static_cast<std::size_t>(result.contours[i].vertex_count);
        benchmark::DoNotOptimize(vertices);
        gpc_free_polygon(&result);
    }
    state.counters["out_vertices"] = static_cast<double>(vertices);
}

void RunGeos(benchmark::State& state, const Input& in, gpc_op op) {
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry* s = ToGeos(h, in.subject);
    GEOSGeometry* c = ToGeos(h, in.clip);
    int vertices = 0;
    for (auto _ : state) {
        GEOSGeometry* r = op == GPC_UNION ? GEOSUnion_r(h, s, c) : GEOSIntersection_r(h, s, c);
        vertices = GEOSGetNumCoordinates_r(h, r);
        benchmark::DoNotOptimize(vertices);
        GEOSGeom_destroy_r(h, r);
    }
    state.counters["out_vertices"] = vertices;
    GEOSGeom_destroy_r(h, s);
    GEOSGeom_destroy_r(h, c);
    GEOS_finish_r(h);
}

const Input& StarInput() {
    static const Input in = Stars();
    return in;
}
const Input& RegionInput() {
    static const Input in = Regions();
    return in;
}

void BM_Stars_Union_Ours(benchmark::State& s) { RunOurs(s, StarInput(), GPC_UNION); }
void BM_Stars_Union_Geos(benchmark::State& s) { RunGeos(s, StarInput(), GPC_UNION); }
void BM_Stars_Intersection_Ours(benchmark::State& s) { RunOurs(s, StarInput(), GPC_INT); }
void BM_Stars_Intersection_Geos(benchmark::State& s) { RunGeos(s, StarInput(), GPC_INT); }
void BM_Regions_Union_Ours(benchmark::State& s) { RunOurs(s, RegionInput(), GPC_UNION); }
void BM_Regions_Union_Geos(benchmark::State& s) { RunGeos(s, RegionInput(), GPC_UNION); }
void BM_Regions_Intersection_Ours(benchmark::State& s) { RunOurs(s, RegionInput(), GPC_INT); }
void BM_Regions_Intersection_Geos(benchmark::State& s) { RunGeos(s, RegionInput(), GPC_INT); }

}  // namespace

BENCHMARK(BM_Stars_Union_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stars_Union_Geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stars_Intersection_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stars_Intersection_Geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regions_Union_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regions_Union_Geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regions_Intersection_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regions_Intersection_Geos)->Unit(benchmark::kMillisecond);
