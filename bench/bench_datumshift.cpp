// A million points through transverse Mercator and UTM, both ways, through a datum shift
// alone and through CTransform's Do of a GPS-to-grid chain (the shift, then transverse
// Mercator), through Gauss-Krüger, the two-parallel Lambert, the stereographic, the oblique
// Mercator and a Lambert state plane zone, both ways, and the same points through PROJ's
// matching operations and pipelines; the answers are checked against each other first.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <functional>
#include <map>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/scratch_folder.h"
#include "modules/DATUMSHIFT/CTRANSFORM.h"
#include "modules/DATUMSHIFT/DATUM.h"
#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/GK.h"
#include "modules/DATUMSHIFT/LAMBERT.h"
#include "modules/DATUMSHIFT/OTM.h"
#include "modules/DATUMSHIFT/SPC.h"
#include "modules/DATUMSHIFT/STEREOG.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"

using namespace datumshift;

namespace {

// Every transform is compared with PROJ over a whole point set before its clock starts, and a
// benchmark that fails the comparison reports an error instead of a time. The point sets are built
// on first use and shared: PROJ's grid of a set is the expected answer going forward and the input
// going back. Our transforms are called point by point, PROJ with whole arrays that it overwrites,
// which is why its loops reload their input off the clock. Angles are radians throughout, except
// where a name or a PROJ definition has degrees.
constexpr std::size_t POINT_COUNT = 1000000;
// Multiplying by it turns degrees into radians, dividing turns radians into degrees.
constexpr double kDegree = kPi / 180;

// Zone 31 on GRS80: a fixed pseudo-random set within 3° of its meridian, latitudes within
// ±79.5°, made once outside every timed loop.
struct Points {
    std::vector<double> lat, lon;     // radians
    // Expected output of the forward transforms and input of the inverse ones, so both directions
    // are held to one reference.
    std::vector<double> east, north;  // PROJ's grid of them
};

// Both definitions describe one projection: UTM zone 31 has its meridian at 31 x 6 - 183 = 3° with
// scale 0.9996 and false easting 500,000. That is why the single set gridded with kTmerc can also
// check the UTM benchmarks.
const char* const kTmerc = "+proj=tmerc +a=6378137 +b=6356752.3141 +k_0=0.9996 +lat_0=0 +lon_0=3 +x_0=500000 +y_0=0";
const char* const kUtm = "+proj=utm +zone=31 +a=6378137 +b=6356752.3141";

class Proj {
public:
    // ctx_ is declared before pj_ and so is initialised first, which proj_create needs; swapping
    // the members would pass it an unset context. A definition PROJ rejects leaves pj_ null, which
    // ok() reports.
    explicit Proj(const char* definition) : ctx_(proj_context_create()), pj_(proj_create(ctx_, definition)) {}
    ~Proj() {
        proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    bool ok() const { return pj_ != nullptr; }
    // Works in place: the vectors hold the input before the call and the answers after it. Going
    // forward x is the longitude and y the latitude, the reverse of the GridPoint order our
    // transforms take. Both vectors must have the same length; height and time are left out by the
    // null pointers with count 0.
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
        // Longitudes 0° to 6° are the zone's 3° on either side of its meridian.
        std::uniform_real_distribution<double> lat(-79.5, 79.5), lon(0, 6);
        Points p;
        for (std::size_t i = 0; i < POINT_COUNT; ++i) {
            p.lat.push_back(lat(random) * kDegree);
            p.lon.push_back(lon(random) * kDegree);
        }
        // Trans overwrites its arguments, so the angles are copied into the grid vectors and lat
        // and lon stay as they are.
        p.east = p.lon;
        p.north = p.lat;
        Proj(kTmerc).Trans(PJ_FWD, p.east, p.north);
        return p;
    }();
    return set;
}

TransformPtr Tm(const char* type) {
    TransformPtr t(clsTransformFactory::Instance().Create(type));
    // The values mirror kTmerc: x_0 and y_0, then lon_0 in radians, lat_0 and k_0. Changing one
    // without the other makes Agrees fail.
    t->SetParameters(new clsTmParameterSet(500000, 0, 3 * kDegree, 0, 0.9996, "GRS80"));
    return t;
}

// One type name serves both ways; direction 0 takes angles to the grid and 1 takes the grid to
// angles, as the two UTM benchmarks use it. The parameter set is a local that ends with this
// function, unlike the heap object in Tm.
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
            // The test is written as a negated "within", not as "beyond", so that a NaN also
            // counts as a disagreement: every comparison with NaN is false.
            if (!(std::fabs(g.x - p.east[i]) <= 1e-3 && std::fabs(g.y - p.north[i]) <= 1e-3)) return false;
        } else {
            // An inverse is an object of its own whose Forward takes easting and northing and
            // gives the latitude in x and the longitude in y. The 2e-8 degrees allowed are about 2
            // mm on the ground.
            GridPoint g = t.Forward({p.east[i], p.north[i]});
            if (!(std::fabs(g.x - p.lat[i]) <= 2e-8 * kDegree && std::fabs(g.y - p.lon[i]) <= 2e-8 * kDegree))
                return false;
        }
    }
    return true;
}

void Run(benchmark::State& state, clsCoordinateTransform& t, bool forward) {
    // This pass also runs all the points once before the clock starts.
    if (!Agrees(t, forward)) {
        state.SkipWithError("the answers differ from PROJ's");
        return;
    }
    const Points& p = Set();
    // Allocated before the loop, so the timed part holds the transforms and the stores of their
    // results.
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
        // For kTmerc going forward this repeats the computation that made the set; for kUtm and
        // for the inverses it is an independent test.
        bool near = forward ? std::fabs(x[i] - p.east[i]) <= 1e-3 && std::fabs(y[i] - p.north[i]) <= 1e-3
                            : std::fabs(x[i] - p.lon[i]) <= 2e-8 * kDegree && std::fabs(y[i] - p.lat[i]) <= 2e-8 * kDegree;
        if (!near) {
            state.SkipWithError("PROJ's answers differ from the set");
            return;
        }
    }
    for (auto _ : state) {
        // Trans has overwritten the input, so it is loaded again each time; otherwise a second
        // forward pass would read metres as radians. The copying is kept off the clock.
        state.PauseTiming();
        x = forward ? p.lon : p.east;
        y = forward ? p.lat : p.north;
        state.ResumeTiming();
        proj.Trans(forward ? PJ_FWD : PJ_INV, x, y);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINT_COUNT));
}

// The temporary TransformPtr lives until the end of the full expression, so the reference passed
// to Run stays valid for the whole benchmark.
void BM_TransverseMercator(benchmark::State& state) { Run(state, *Tm("TransverseMercator"), true); }
void BM_ITransverseMercator(benchmark::State& state) { Run(state, *Tm("ITransverseMercator"), false); }
void BM_UTMForward(benchmark::State& state) { Run(state, *Utm(0), true); }
void BM_UTMInverse(benchmark::State& state) { Run(state, *Utm(1), false); }
void BM_ProjTmercForward(benchmark::State& state) { RunProj(state, kTmerc, true); }
void BM_ProjTmercInverse(benchmark::State& state) { RunProj(state, kTmerc, false); }
void BM_ProjUtmForward(benchmark::State& state) { RunProj(state, kUtm, true); }
void BM_ProjUtmInverse(benchmark::State& state) { RunProj(state, kUtm, false); }

// ---- the datum shift and the GPS-to-grid chain ----

// GRS80 to AIRY by translation, then the national grid's transverse Mercator on AIRY.
const char* const kShiftConfig =
    "BEGIN GRID TRANSFORM ELLIPSOIDTOCARTESIAN\n"
    "    ELLIPSOID = \"AIRY\"\n"
    "    BEGIN PROJECTION \"TRANSVERSEMERCATOR\"\n"
    "        CENTRALLATITUDE = 0.8552113334772214\n"
    "        CENTRALMERIDIAN = -0.03490658503988659\n"
    "        SCALEFACTOR = 0.9996012717\n"
    "        FALSENORTHING = -100000\n"
    "        FALSEEASTING = 400000\n"
    "    END\n"
    "END\n"
    "BEGIN SHIFT TRANSFORM ELLIPSOIDTOELLIPSOID\n"
    "    OLDELLIPSOID = \"GRS80\"\n"
    "    DeltaX = -446.448\n"
    "    DeltaY = 125.157\n"
    "    DeltaZ = -542.060\n"
    "    NEWELLIPSOID = \"AIRY\"\n"
    "END\n"
    "BEGIN GPSTOGRID TRANSFORM CHAIN\n"
    "    TRANSFORM = \"SHIFT\"\n"
    "    TRANSFORM = \"GRID\"\n"
    "END\n";

// Semi-axes shared by the last step of the shift and the projection that follows it; both must be
// on the same ellipsoid.
const char* const kAiry = "+a=6377563.396 +b=6356256.91";
// Angles become geocentric x, y, z on the first ellipsoid, are moved by the three translations,
// and become angles again on the second. There are no rotations, so the rotation convention has no
// effect on the result. The translations repeat those in kShiftConfig and Shift() and must change
// with them.
const std::string kShiftPipeline =
    "+proj=pipeline +step +proj=cart +a=6378137 +b=6356752.3141 +step +proj=helmert +convention=coordinate_frame "
    "+x=-446.448 +y=125.157 +z=-542.06 +step +inv +proj=cart " + std::string(kAiry);
// Appends the projection to the shift, as the chain runs SHIFT before GRID. The 49 and -2 degrees
// here are the 0.8552 and -0.0349 radians of kShiftConfig. It reads kShiftPipeline while being
// initialised, so it has to stay below it.
const std::string kGridPipeline = kShiftPipeline +
                                  " +step +proj=tmerc " + kAiry +
                                  " +lat_0=49 +lon_0=-2 +k_0=0.9996012717 +x_0=400000 +y_0=-100000";

// Great Britain: latitudes 50° to 58°, longitudes within 3° of the grid's meridian.
struct GpsPoints {
    std::vector<double> lat, lon;
};

const GpsPoints& Gps() {
    static const GpsPoints set = [] {
        std::mt19937_64 random(20261231);
        // The grid's meridian is -2°, hence -5° to 1°.
        std::uniform_real_distribution<double> lat(50, 58), lon(-5, 1);
        GpsPoints p;
        for (std::size_t i = 0; i < POINT_COUNT; ++i) {
            p.lat.push_back(lat(random) * kDegree);
            p.lon.push_back(lon(random) * kDegree);
        }
        return p;
    }();
    return set;
}

// PROJ's answers for the set: (lon, lat) radians for the shift, (E, N) for the grid.
void ProjPipeline(const Proj& proj, std::vector<double>& x, std::vector<double>& y) {
    // Trans works in place, so it gets copies and the shared set stays as it is.
    x = Gps().lon;
    y = Gps().lat;
    proj.Trans(PJ_FWD, x, y);
}

// The direct counterpart of kShiftPipeline, without the module or the configuration file. Its
// result carries the shifted latitude in x and the longitude in y.
TransformPtr Shift() {
    TransformPtr t(clsTransformFactory::Instance().Create("DATUMTODATUM"));
    clsDatumParameters d;
    d.SetOldEllipsoid(clsEllipsoidFactory::Instance().Create("GRS80"));
    d.SetNewEllipsoid(clsEllipsoidFactory::Instance().Create("AIRY"));
    d.m_dDeltaX = -446.448;
    d.m_dDeltaY = 125.157;
    d.m_dDeltaZ = -542.06;
    t->SetParameters(&d);
    return t;
}

// CTransform from a copy of the module in the bench's folder, with the chain's file beside it.
platform::com::Ptr<ICTransform> Client() {
    const std::filesystem::path folder = benchFolder("bench_datumshift");
    // Set before the modules are loaded and the chain is opened, replacing any value already in
    // the environment.
    setenv("ORBEL_HOME", folder.c_str(), 1);
    const std::filesystem::path module = folder / "datumshift.so";
    std::error_code ignored;
    // A copy that is already there is kept. An error is not looked at here; if no module results,
    // the load below fails and an empty pointer is returned.
    std::filesystem::copy_file(DATUMSHIFT_MODULE, module, std::filesystem::copy_options::skip_existing, ignored);
    // The unnamed stream is closed at the end of the statement, so the whole configuration is on
    // disk before Open is called.
    std::ofstream(folder / "transfrm.cfg", std::ios::binary | std::ios::trunc) << kShiftConfig;
    // Both servers have to be registered before the object is created by its class ID below. A
    // module that fails to load, lacks the entry point or refuses to register ends the function
    // with an empty pointer.
    for (const std::string& file : {std::string(STRUCTREAD_MODULE), module.string()}) {
        auto* library = platform::com::ModuleLoader::load(file);
        auto registerServer = library ? library->function<HRESULT (*)()>("DllRegisterServer") : nullptr;
        if (!registerServer || FAILED(registerServer())) return {};
    }
    platform::com::Ptr<ICTransform> client;
    if (FAILED(platform::com::Runtime::create(CLSID_CTransform, nullptr, IID_ICTransform, client.put_void())))
        return {};
    // Starts at 0 so that an Open which fails without writing to it counts as not built.
    std::int32_t built = 0;
    client->Open("GPSTOGRID", &built);
    return built ? client : platform::com::Ptr<ICTransform>{};
}

// One point through Do, read back from its position object.
bool DoPoint(ICTransform& client, double lat, double lon, double& x, double& y) {
    IDispatch* result = nullptr;
    if (FAILED(client.Do(lat, lon, &result)) || !result) return false;
    // The query takes a reference of its own, so the one handed out by Do can be released straight
    // after. Releasing first could destroy the object before it is asked for the interface.
    auto position = platform::com::Ptr<IDMPTPosition>::query(result, IID_IDMPTPosition);
    result->Release();
    // Nothing is read through an empty pointer: && stops at the first failure, and the caller gets
    // false.
    return position && SUCCEEDED(position->get_X(&x)) && SUCCEEDED(position->get_Y(&y));
}

void BM_DatumToDatum(benchmark::State& state) {
    TransformPtr shift = Shift();
    std::vector<double> x, y;
    ProjPipeline(Proj(kShiftPipeline.c_str()), x, y);
    const GpsPoints& p = Gps();
    for (std::size_t i = 0; i < POINT_COUNT; ++i) {
        GridPoint g = shift->Forward({p.lat[i], p.lon[i]});
        // The names cross over: PROJ's y holds the latitude, which is our g.x, and its x the
        // longitude, our g.y. The 1e-9 degrees allowed are about 0.1 mm on the ground, far tighter
        // than in Agrees.
        if (!(std::fabs(g.x - y[i]) <= 1e-9 * kDegree && std::fabs(g.y - x[i]) <= 1e-9 * kDegree)) {
            state.SkipWithError("the answers differ from PROJ's");
            return;
        }
    }
    std::vector<GridPoint> out(POINT_COUNT);
    for (auto _ : state) {
        for (std::size_t i = 0; i < POINT_COUNT; ++i) out[i] = shift->Forward({p.lat[i], p.lon[i]});
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINT_COUNT));
}

void BM_CTransformDo(benchmark::State& state) {
    // The module is loaded and the chain opened once, before the clock starts.
    platform::com::Ptr<ICTransform> client = Client();
    if (!client) {
        state.SkipWithError("CTransform cannot open the chain");
        return;
    }
    std::vector<double> x, y;
    ProjPipeline(Proj(kGridPipeline.c_str()), x, y);
    const GpsPoints& p = Gps();
    for (std::size_t i = 0; i < POINT_COUNT; ++i) {
        double e = 0, n = 0;
        // A failed Do ends the comparison as a difference does, so the timed loop starts after
        // every point has succeeded once.
        if (!DoPoint(*client, p.lat[i], p.lon[i], e, n) || !(std::fabs(e - x[i]) <= 1e-3 && std::fabs(n - y[i]) <= 1e-3)) {
            state.SkipWithError("the answers differ from PROJ's");
            return;
        }
    }
    std::vector<double> east(POINT_COUNT), north(POINT_COUNT);
    for (auto _ : state) {
        // The time covers everything a client pays per point: the Do call, the interface query,
        // the two property reads and the release of the result.
        for (std::size_t i = 0; i < POINT_COUNT; ++i) DoPoint(*client, p.lat[i], p.lon[i], east[i], north[i]);
        benchmark::DoNotOptimize(east.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINT_COUNT));
}

// There is no comparison here because these pipelines supply the very answers that BM_DatumToDatum
// and BM_CTransformDo are checked against.
void RunPipeline(benchmark::State& state, const std::string& definition) {
    Proj proj(definition.c_str());
    if (!proj.ok()) {
        state.SkipWithError("PROJ refuses the pipeline");
        return;
    }
    std::vector<double> x, y;
    for (auto _ : state) {
        // The input is overwritten by each pass and is restored while the clock stands.
        state.PauseTiming();
        x = Gps().lon;
        y = Gps().lat;
        state.ResumeTiming();
        proj.Trans(PJ_FWD, x, y);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINT_COUNT));
}

void BM_ProjShiftPipeline(benchmark::State& state) { RunPipeline(state, kShiftPipeline); }
void BM_ProjGridPipeline(benchmark::State& state) { RunPipeline(state, kGridPipeline); }


// ---- Gauss-Krüger, two-parallel Lambert, stereographic, oblique Mercator, state plane ----

namespace dt = datumshift_testing;

// One projection and its PROJ definition (radians in, metres out), the box its points fill,
// the agreement asked for, and what PROJ's grid is moved by before comparing.
struct Projection {
    // Builds a new transform with its parameters at each call, forward or inverse.
    std::function<TransformPtr(bool inverse)> make;
    std::string definition;
    double latLow, latHigh, lonLow, lonHigh;  // degrees
    // The forward tolerance is a distance on the grid, the inverse one applies to latitude and
    // longitude separately.
    double metres, degrees;
    // Added to PROJ's grid by PointsOf and taken off again by RunProjProjection before PROJ
    // inverts it; zero where both put the origin in the same place.
    double shiftEast = 0, shiftNorth = 0;
};

// A fixed pseudo-random set in the box and PROJ's grid of it, made once outside every timed loop.
const Points& PointsOf(const std::string& name, const Projection& p) {
    // Keyed by name alone, so a name must always come with the same Projection. References into a
    // std::map stay valid when other entries are added, which lets callers hold on to the returned
    // set.
    static std::map<std::string, Points> sets;
    auto found = sets.find(name);
    if (found != sets.end()) return found->second;
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> lat(p.latLow, p.latHigh), lon(p.lonLow, p.lonHigh);
    Points set;
    for (std::size_t i = 0; i < POINT_COUNT; ++i) {
        set.lat.push_back(lat(random) * kDegree);
        set.lon.push_back(lon(random) * kDegree);
    }
    set.east = set.lon;
    set.north = set.lat;
    Proj(p.definition.c_str()).Trans(PJ_FWD, set.east, set.north);
    for (std::size_t i = 0; i < POINT_COUNT; ++i) {
        // From here on the grid is in our library's coordinates, not PROJ's.
        set.east[i] += p.shiftEast;
        set.north[i] += p.shiftNorth;
    }
    return sets.emplace(name, std::move(set)).first->second;
}

// Joins a forward and an inverse type name with a function that makes their parameters. Record
// must be named by the caller, since it cannot be deduced from a lambda. The result captures by
// value and so outlives the call; record() runs for each transform, so no two share a parameter
// object.
template <class Record>
std::function<TransformPtr(bool)> Maker(const char* forward, const char* inverse, std::function<Record*()> record) {
    return [=](bool backward) {
        TransformPtr t(clsTransformFactory::Instance().Create(backward ? inverse : forward));
        t->SetParameters(record());
        return t;
    };
}

// The attribute makes the compiler check the arguments against the format string, as it does for
// printf.
std::string Definition(const char* text, ...) __attribute__((format(printf, 1, 2)));
std::string Definition(const char* text, ...) {
    // vsnprintf cuts off what does not fit; the definitions built here stay well below 512
    // characters.
    char buffer[512];
    va_list args;
    va_start(args, text);
    std::vsnprintf(buffer, sizeof buffer, text, args);
    va_end(args);
    return buffer;
}

Projection GaussKruger() {
    Projection p;
    // Same meridian, false easting and scale as the PROJ definition below; the two are kept in
    // step by hand.
    p.make = Maker<clsGaussKrugerParameters>("GAUSSKRUGER", "IGAUSSKRUGER", [] {
        return new clsGaussKrugerParameters("BESSEL", 3500000, 0, 9 * kDegree, 0, 1.0);
    });
    p.definition = "+proj=tmerc +a=6377397.155 +b=6356078.962819 +k_0=1 +lat_0=0 +lon_0=9 +x_0=3500000 +y_0=0";
    p.latLow = 47, p.latHigh = 55, p.lonLow = 6, p.lonHigh = 12;
    p.metres = 1e-3, p.degrees = 2e-8;
    return p;
}

Projection Lambert() {
    Projection p;
    auto record = [] { return new clsLambertParameters("GRS80", 700000, 6600000, 49 * kDegree, 44 * kDegree, 3 * kDegree); };
    p.make = Maker<clsLambertParameters>("2PLAMBERTFORWARD", "2PLAMBERTINVERSE", record);
    // An extra record, used just to work out the cone and then destroyed.
    std::unique_ptr<clsLambertParameters> set(record());
    // The parameters name two parallels but no latitude of origin, while PROJ needs one for the
    // false northing. It is taken from the library's own cone and turned from radians into
    // degrees; %.17g keeps every digit of the double.
    p.definition = Definition(
        "+proj=lcc +a=6378137 +b=6356752.3141 +lat_1=49 +lat_2=44 +lat_0=%.17g +lon_0=3 +x_0=700000 +y_0=6600000",
        LambertConeOf(*set).phi0 / kDegree);
    p.latLow = 42, p.latHigh = 51, p.lonLow = -2, p.lonHigh = 8;
    p.metres = 1e-3, p.degrees = 1e-7;
    return p;
}

Projection Stereographic() {
    Projection p;
    // In degrees, as the PROJ definition, the box and ConformalSphereOf take them; the parameter
    // set gets them times kDegree.
    const double lat0 = 52.15616055555555, lon0 = 5.38763888888889;
    // The sphere's latitude and its constants n, m and r are derived from the ellipsoid each time
    // a transform is made. The captures are copies because the function object outlives this call.
    p.make = Maker<clsStereographicParameterSet>("STEREOGRAPHIC", "ISTEREOGRAPHIC", [=] {
        std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> e(clsEllipsoidFactory::Instance().Create("BESSEL"));
        dt::ConformalSphere s = dt::ConformalSphereOf(*e, lat0);
        return new clsStereographicParameterSet("BESSEL", lat0 * kDegree, lon0 * kDegree, s.phiS0, lon0 * kDegree,
                                                0.9999079, 155000, 463000, s.n, s.m, s.r);
    });
    p.definition = Definition(
        "+proj=sterea +a=6377397.155 +b=6356078.962819 +lat_0=%.17g +lon_0=%.17g +k=0.9999079 +x_0=155000 "
        "+y_0=463000",
        lat0, lon0);
    p.latLow = lat0 - 3, p.latHigh = lat0 + 3, p.lonLow = lon0 - 3, p.lonHigh = lon0 + 3;
    p.metres = 1e-3, p.degrees = 1e-7;
    return p;
}

Projection ObliqueMercator() {
    Projection p;
    auto record = [] {
        auto* r = new clsOtmParameters;
        r->SetEllipsoid(clsEllipsoidFactory::Instance().Create("CLARKE1866"));
        r->FalseEasting = 1000000, r->FalseNorthing = 100000, r->CentralLatitude = 40 * kDegree;
        // The two meridians are entered as positive degrees west, 100 and 95 for PROJ's -100 and
        // -95, while the points themselves have negative longitudes.
        r->Phi1 = 38 * kDegree, r->Phi2 = 42 * kDegree, r->Lambda1 = 100 * kDegree, r->Lambda2 = 95 * kDegree;
        r->ScaleFactor = 0.9996;
        return r;
    };
    p.make = Maker<clsOtmParameters>("OTM", "IOTM", record);
    p.definition = "+proj=omerc +a=6378206.4 +b=6356583.8 +lat_0=40 +lat_1=38 +lon_1=-100 +lat_2=42 +lon_2=-95 "
                   "+k_0=0.9996 +x_0=1000000 +y_0=100000";
    // The library's u starts at the natural origin, PROJ's at the centre.
    TransformPtr forward = p.make(false);
    // The cast holds because make(false) creates the "OTM" type; the reference is used while
    // `forward` still owns the object.
    const auto& c = static_cast<const clsOTM&>(*forward);
    const double u0 = dt::OtmCentreOffset(c);
    // Splits the offset along the centre line into grid axes by the line's azimuth: an offset of
    // 1000 at 30° would be 500 east and 866 north.
    p.shiftEast = u0 * std::sin(c.AlphaC), p.shiftNorth = u0 * std::cos(c.AlphaC);
    p.latLow = 35, p.latHigh = 45, p.lonLow = -102.5, p.lonHigh = -92.5;
    p.metres = 1e-3, p.degrees = 1e-7;
    return p;
}

// California zone I of 1927, its thirteen values derived from PROJ's database as the tests
// derive them.
Projection StatePlane() {
    Projection p;
    p.make = [](bool inverse) {
        static const double values[kSpcValueCount] = {2, 2000000.0000000005, 439200, 24245358.691765413,
                                                      24792436.612351649, 0.9998946405330994, 0.65388430934375275,
                                                      2441, 26.755741806293372, 3.809916355807037,
                                                      3.8701047704407783, 31.451427860609058, 0};
        clsSPCParameterSet set;
        for (int i = 0; i < kSpcValueCount; ++i) set.m_dValues[i] = values[i];
        // The last value selects the direction, so it replaces the table's entry: 0 for forward, 1
        // for inverse.
        set.m_dValues[12] = inverse ? 1 : 0;
        TransformPtr t(clsTransformFactory::Instance().Create("SPC"));
        t->SetParameters(&set);
        return t;
    };
    p.definition = "+proj=lcc +a=6378206.4 +b=6356583.8 +lat_1=41.666666666666667 +lat_2=40 +lat_0=39.333333333333333 "
                   "+lon_0=-122 +x_0=609601.21920243837 +y_0=0";
    // The longitudes reach 3° to either side of the meridian at -122°.
    p.latLow = 39.6, p.latHigh = 42, p.lonLow = -125, p.lonHigh = -119;
    p.metres = 1e-3, p.degrees = 1e-8;
    return p;
}

const Projection& Named(const std::string& name) {
    // The first call builds all five, whichever benchmark asks. An unknown name makes at() throw.
    static const std::map<std::string, Projection> all = {{"GaussKruger", GaussKruger()},
                                                           {"Lambert", Lambert()},
                                                           {"Stereographic", Stereographic()},
                                                           {"ObliqueMercator", ObliqueMercator()},
                                                           {"StatePlane", StatePlane()}};
    return all.at(name);
}

void RunProjection(benchmark::State& state, const std::string& name, bool inverse) {
    const Projection& projection = Named(name);
    const Points& p = PointsOf(name, projection);
    TransformPtr t = projection.make(inverse);
    for (std::size_t i = 0; i < POINT_COUNT; ++i) {
        GridPoint g = inverse ? t->Forward({p.east[i], p.north[i]}) : t->Forward({p.lat[i], p.lon[i]});
        // Going forward the distance counts, not each axis as in Agrees: 0.8 mm off in both is
        // 1.13 mm and fails. A NaN fails either way.
        bool near = inverse ? std::fabs(g.x - p.lat[i]) <= projection.degrees * kDegree &&
                                  std::fabs(g.y - p.lon[i]) <= projection.degrees * kDegree
                            : std::hypot(g.x - p.east[i], g.y - p.north[i]) <= projection.metres;
        if (!near) {
            state.SkipWithError("the answers differ from PROJ's");
            return;
        }
    }
    std::vector<GridPoint> out(POINT_COUNT);
    for (auto _ : state) {
        for (std::size_t i = 0; i < POINT_COUNT; ++i)
            out[i] = inverse ? t->Forward({p.east[i], p.north[i]}) : t->Forward({p.lat[i], p.lon[i]});
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINT_COUNT));
}

void RunProjProjection(benchmark::State& state, const std::string& name, bool inverse) {
    const Projection& projection = Named(name);
    const Points& p = PointsOf(name, projection);
    Proj proj(projection.definition.c_str());
    if (!proj.ok()) {
        state.SkipWithError("PROJ refuses the definition");
        return;
    }
    std::vector<double> x, y;
    // Starts from the stored set every time, so the shift is subtracted once per load however
    // often it runs. Without the subtraction PROJ would invert points displaced by the library's
    // different origin.
    auto load = [&] {
        x = inverse ? p.east : p.lon;
        y = inverse ? p.north : p.lat;
        if (inverse)
            for (std::size_t i = 0; i < POINT_COUNT; ++i) x[i] -= projection.shiftEast, y[i] -= projection.shiftNorth;
    };
    load();
    proj.Trans(inverse ? PJ_INV : PJ_FWD, x, y);
    // Going forward there is nothing to compare, since this definition produced the set. The
    // inverse has to return the original angles to 1e-9 degrees, which also proves that the shift
    // was undone correctly.
    if (inverse)
        for (std::size_t i = 0; i < POINT_COUNT; ++i)
            if (!(std::fabs(x[i] - p.lon[i]) <= 1e-9 * kDegree && std::fabs(y[i] - p.lat[i]) <= 1e-9 * kDegree)) {
                state.SkipWithError("PROJ's inverse does not take its grid back");
                return;
            }
    for (auto _ : state) {
        state.PauseTiming();
        // Loading, with its loop over the shift, stays off the clock.
        load();
        state.ResumeTiming();
        proj.Trans(inverse ? PJ_INV : PJ_FWD, x, y);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * POINT_COUNT));
}

// Defines and registers four benchmarks, ours next to PROJ's in each direction. The argument is
// pasted into the function names and also used as text, so it must be a key of Named: Lambert
// gives BM_LambertForward, BM_ProjLambertForward and their inverses. The last line has no
// semicolon because the place of use supplies it.
#define PROJECTION_BENCH(name)                                                                             \
    void BM_##name##Forward(benchmark::State& state) { RunProjection(state, #name, false); }              \
    void BM_Proj##name##Forward(benchmark::State& state) { RunProjProjection(state, #name, false); }      \
    void BM_##name##Inverse(benchmark::State& state) { RunProjection(state, #name, true); }               \
    void BM_Proj##name##Inverse(benchmark::State& state) { RunProjProjection(state, #name, true); }       \
    BENCHMARK(BM_##name##Forward)->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK(BM_Proj##name##Forward)->Unit(benchmark::kMillisecond);                                      \
    BENCHMARK(BM_##name##Inverse)->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK(BM_Proj##name##Inverse)->Unit(benchmark::kMillisecond)

// Registered ahead of the list at the end of the file, so these run first.
PROJECTION_BENCH(GaussKruger);
PROJECTION_BENCH(Lambert);
PROJECTION_BENCH(Stereographic);
PROJECTION_BENCH(ObliqueMercator);
PROJECTION_BENCH(StatePlane);

}  // namespace

// Each of our transforms is registered directly before its PROJ counterpart, so the two times to
// compare stand side by side in the report.
BENCHMARK(BM_TransverseMercator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTmercForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ITransverseMercator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTmercInverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTMForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjUtmForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UTMInverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjUtmInverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatumToDatum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjShiftPipeline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CTransformDo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjGridPipeline)->Unit(benchmark::kMillisecond);
