// A million points through transverse Mercator and UTM, both ways, and the same points
// through PROJ's matching operations; the answers are checked against each other first.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"

using namespace datumshift;

namespace {

constexpr std::size_t POINT_COUNT = 1000000;
constexpr double kDegree = kPi / 180;

// Zone 31 on GRS80: a fixed pseudo-random set within 3° of its meridian, latitudes within
// ±79.5°, made once outside every timed loop.
struct Points {
    std::vector<double> lat, lon;     // radians
    std::vector<double> east, north;  // PROJ's grid of them
};

const char* const kTmerc = "+proj=tmerc +a=6378137 +b=6356752.3141 +k_0=0.9996 +lat_0=0 +lon_0=3 +x_0=500000 +y_0=0";
const char* const kUtm = "+proj=utm +zone=31 +a=6378137 +b=6356752.3141";

class Proj {
public:
    explicit Proj(const char* definition) : ctx_(proj_context_create()), pj_(proj_create(ctx_, definition)) {}
    ~Proj() {
        proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    bool ok() const { return pj_ != nullptr; }
    void Trans(PJ_DIRECTION direction, std::vector<double>& x, std::vector<double>& y) const {
        proj_trans_generic(pj_, direction, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                           nullptr, 0, 0, nullptr, 0, 0);
    }

private:
    PJ_CONTEXT* ctx_;
    PJ* pj_;
};

const Points& Set() {
    static const Points set = [] {
        std::mt19937_64 random(20261231);
        std::uniform_real_distribution<double> lat(-79.5, 79.5), lon(0, 6);
        Points p;
        for (std::size_t i = 0; i < POINT_COUNT; ++i) {
            p.lat.push_back(lat(random) * kDegree);
            p.lon.push_back(lon(random) * kDegree);
        }
        p.east = p.lon;
        p.north = p.lat;
        Proj(kTmerc).Trans(PJ_FWD, p.east, p.north);
        return p;
    }();
    return set;
}

TransformPtr Tm(const char* type) {
    TransformPtr t(clsTransformFactory::Instance().Create(type));
    t->SetParameters(new clsTmParameterSet(500000, 0, 3 * kDegree, 0, 0.9996, "GRS80"));
    return t;
}

TransformPtr Utm(std::int32_t direction) {
    TransformPtr t(clsTransformFactory::Instance().Create("UTM"));
    clsUTMParameterSet set("GRS80", direction, 31, 0);
    t->SetParameters(&set);
    return t;
}

// Every answer within a millimetre forward and 2e-8 degrees inverse of PROJ's.
bool Agrees(clsCoordinateTransform& t, bool forward) {
    const Points& p = Set();
    for (std::size_t i = 0; i < POINT_COUNT; ++i) {
        if (forward) {
            GridPoint g = t.Forward({p.lat[i], p.lon[i]});
            if (!(std::fabs(g.x - p.east[i]) <= 1e-3 && std::fabs(g.y - p.north[i]) <= 1e-3)) return false;
        } else {
            GridPoint g = t.Forward({p.east[i], p.north[i]});
            if (!(std::fabs(g.x - p.lat[i]) <= 2e-8 * kDegree && std::fabs(g.y - p.lon[i]) <= 2e-8 * kDegree))
                return false;
        }
    }
    return true;
}

void Run(benchmark::State& state, clsCoordinateTransform& t, bool forward) {
    if (!Agrees(t, forward)) {
        state.SkipWithError("the answers differ from PROJ's");
        return;
    }
    const Points& p = Set();
    std::vector<GridPoint> out(POINT_COUNT);
    for (auto _ : state) {
        for (std::size_t i = 0; i < POINT_COUNT; ++i)
            out[i] = forward ? t.Forward({p.lat[i], p.lon[i]}) : t.Forward({p.east[i], p.north[i]});
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINT_COUNT));
}

void RunProj(benchmark::State& state, const char* definition, bool forward) {
    Proj proj(definition);
    if (!proj.ok()) {
        state.SkipWithError("PROJ refuses the definition");
        return;
    }
    const Points& p = Set();
    std::vector<double> x, y;
    // PROJ's own answers against the set, as ours are checked.
    x = forward ? p.lon : p.east;
    y = forward ? p.lat : p.north;
    proj.Trans(forward ? PJ_FWD : PJ_INV, x, y);
    for (std::size_t i = 0; i < POINT_COUNT; ++i) {
        bool near = forward ? std::fabs(x[i] - p.east[i]) <= 1e-3 && std::fabs(y[i] - p.north[i]) <= 1e-3
                            : std::fabs(x[i] - p.lon[i]) <= 2e-8 * kDegree && std::fabs(y[i] - p.lat[i]) <= 2e-8 * kDegree;
        if (!near) {
            state.SkipWithError("PROJ's answers differ from the set");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        x = forward ? p.lon : p.east;
        y = forward ? p.lat : p.north;
        state.ResumeTiming();
        proj.Trans(forward ? PJ_FWD : PJ_INV, x, y);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINT_COUNT));
}

void BM_TransverseMercator(benchmark::State& state) { Run(state, *Tm("TransverseMercator"), true); }
void BM_ITransverseMercator(benchmark::State& state) { Run(state, *Tm("ITransverseMercator"), false); }
void BM_UTMForward(benchmark::State& state) { Run(state, *Utm(0), true); }
void BM_UTMInverse(benchmark::State& state) { Run(state, *Utm(1), false); }
void BM_ProjTmercForward(benchmark::State& state) { RunProj(state, kTmerc, true); }
void BM_ProjTmercInverse(benchmark::State& state) { RunProj(state, kTmerc, false); }
void BM_ProjUtmForward(benchmark::State& state) { RunProj(state, kUtm, true); }
void BM_ProjUtmInverse(benchmark::State& state) { RunProj(state, kUtm, false); }

}  // namespace

BENCHMARK(BM_TransverseMercator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTmercForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ITransverseMercator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTmercInverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTMForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjUtmForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTMInverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjUtmInverse)->Unit(benchmark::kMillisecond);
