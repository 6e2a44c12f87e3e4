// The polygon clipper against GEOS's overlay on the same input in the same run: the four
// operations on two 10,000-vertex star polygons, on 1,000 pairs of small polygons and on two
// regions of 100 rings each.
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

// A simple star of n vertices: angles evenly spaced and jittered, so no gap reaches a half turn.
Ring SmallStar(std::mt19937_64& rng, double cx, double cy, double r, int n) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Ring ring;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * (k + 0.8 * unit(rng)) / n;
        const double radius = r * (1.0 / 3 + unit(rng) * 2.0 / 3);
        ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return ring;
}

// Small polygons as a user clips them one pair at a time: stars of 4 to 24 vertices in metres
// (held in microns), the second moved by up to its radius.
std::vector<Input> Pairs() {
    std::mt19937_64 rng(13);
    std::uniform_int_distribution<int> vertices(4, 24);
    std::uniform_real_distribution<double> shift(-1.0, 1.0);
    std::vector<Input> pairs;
    for (int i = 0; i < 1000; ++i) {
        const double r = 20e6;
        const double cx = 5e11 + shift(rng) * 1e9, cy = 2e11 + shift(rng) * 1e9;
        Input in;
        in.subject.push_back(SmallStar(rng, cx, cy, r, vertices(rng)));
        in.clip.push_back(SmallStar(rng, cx + shift(rng) * r, cy + shift(rng) * r, r, vertices(rng)));
        pairs.push_back(std::move(in));
    }
    return pairs;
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
    Polygon(Polygon&& o) noexcept : p(o.p) { o.p = gpc_polygon{0, nullptr, nullptr}; }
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

GEOSGeometry* GeosOverlay(GEOSContextHandle_t h, gpc_op op, const GEOSGeometry* a, const GEOSGeometry* b) {
    switch (op) {
    case GPC_DIFF: return GEOSDifference_r(h, a, b);
    case GPC_INT: return GEOSIntersection_r(h, a, b);
    case GPC_XOR: return GEOSSymDifference_r(h, a, b);
    default: return GEOSUnion_r(h, a, b);
    }
}

void RunOurs(benchmark::State& state, const std::vector<Input>& inputs, gpc_op op) {
    std::vector<Polygon> subjects, clips;
    for (const Input& in : inputs) {
        subjects.emplace_back(in.subject);
        clips.emplace_back(in.clip);
    }
    std::size_t vertices = 0;
    for (auto _ : state) {
        vertices = 0;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            gpc_polygon result{0, nullptr, nullptr};
            gpc_polygon_clip(op, &subjects[i].p, &clips[i].p, &result);
            for (int c = 0; c < result.contour_count; ++c)
                vertices += static_cast<std::size_t>(result.contours[c].vertex_count);
            gpc_free_polygon(&result);
        }
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["out_vertices"] = static_cast<double>(vertices);
}

void RunGeos(benchmark::State& state, const std::vector<Input>& inputs, gpc_op op) {
    GEOSContextHandle_t h = GEOS_init_r();
    std::vector<GEOSGeometry*> subjects, clips;
    for (const Input& in : inputs) {
        subjects.push_back(ToGeos(h, in.subject));
        clips.push_back(ToGeos(h, in.clip));
    }
    // GEOS counts each ring's closing vertex: taken off, so the two counts compare. An
    // overlay GEOS refuses (a topology exception) is counted apart.
    std::size_t vertices = 0, refused = 0;
    for (auto _ : state) {
        vertices = 0;
        refused = 0;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            GEOSGeometry* r = GeosOverlay(h, op, subjects[i], clips[i]);
            if (r == nullptr) {
                ++refused;
                continue;
            }
            vertices += static_cast<std::size_t>(GEOSGetNumCoordinates_r(h, r));
            for (int g = 0; g < GEOSGetNumGeometries_r(h, r); ++g) {
                const GEOSGeometry* part = GEOSGetGeometryN_r(h, r, g);
                vertices -= static_cast<std::size_t>(1 + GEOSGetNumInteriorRings_r(h, part));
            }
            GEOSGeom_destroy_r(h, r);
        }
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["out_vertices"] = static_cast<double>(vertices);
    if (refused != 0) state.counters["refused"] = static_cast<double>(refused);
    for (GEOSGeometry* g : subjects) GEOSGeom_destroy_r(h, g);
    for (GEOSGeometry* g : clips) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
}

const std::vector<Input>& StarInput() {
    static const std::vector<Input> in{Stars()};
    return in;
}
const std::vector<Input>& PairInput() {
    static const std::vector<Input> in = Pairs();
    return in;
}
const std::vector<Input>& RegionInput() {
    static const std::vector<Input> in{Regions()};
    return in;
}

#define CLIP_BENCH(input, Op, code)                                                                        \
    void BM_##input##_##Op##_Ours(benchmark::State& s) { RunOurs(s, input##Input(), code); }             \
    void BM_##input##_##Op##_Geos(benchmark::State& s) { RunGeos(s, input##Input(), code); }             \
    BENCHMARK(BM_##input##_##Op##_Ours)->Unit(benchmark::kMillisecond);                                  \
    BENCHMARK(BM_##input##_##Op##_Geos)->Unit(benchmark::kMillisecond);

CLIP_BENCH(Star, Difference, GPC_DIFF)
CLIP_BENCH(Star, Intersection, GPC_INT)
CLIP_BENCH(Star, Xor, GPC_XOR)
CLIP_BENCH(Star, Union, GPC_UNION)
CLIP_BENCH(Pair, Difference, GPC_DIFF)
CLIP_BENCH(Pair, Intersection, GPC_INT)
CLIP_BENCH(Pair, Xor, GPC_XOR)
CLIP_BENCH(Pair, Union, GPC_UNION)
CLIP_BENCH(Region, Difference, GPC_DIFF)
CLIP_BENCH(Region, Intersection, GPC_INT)
CLIP_BENCH(Region, Xor, GPC_XOR)
CLIP_BENCH(Region, Union, GPC_UNION)

}  // namespace
