// State plane zones of 1927 judged by PROJ's NAD27 zones: the thirteen values of each zone
// are derived here from the zone's parameters in PROJ's own database, on Clarke 1866; the
// zone's properties read through transfrm.cfg as a client opens it; the choice of the
// working class, its −1 answers and points that are not numbers.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/SPC.h"
#include "modules/DATUMSHIFT/tests/client_testing.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using namespace datumshift_testing;

namespace {

// Semi-axes in metres. The squared eccentricity and the eccentricity below follow from them as 1 −
// b²/a² and its root, so a change to either axis moves the radii and the cone values derived
// further down.
constexpr double kClarkeA = 6378206.4, kClarkeB = 6356583.8;
// The US survey foot, exactly 1200/3937 m, so Feet turns 1200 m into 3937. The international foot
// is two parts in a million shorter, which would move an easting of 500000 ft by about one foot.
constexpr double kFootInMetres = 1200.0 / 3937.0;
const double kClarkeE2 = 1 - (kClarkeB * kClarkeB) / (kClarkeA * kClarkeA);
const double kClarkeE = std::sqrt(kClarkeE2);
constexpr double kArcSecond = kPi / 180 / 3600;

// Radius of curvature in the prime vertical, in metres, for a latitude in radians. Rho below is
// the radius along the meridian; the product of the two gives the mean curvature that TmZoneValues
// needs.
double Nu(double phi) { return kClarkeA / std::sqrt(1 - kClarkeE2 * std::sin(phi) * std::sin(phi)); }
double Rho(double phi) {
    double w = 1 - kClarkeE2 * std::sin(phi) * std::sin(phi);
    return kClarkeA * (1 - kClarkeE2) / (w * std::sqrt(w));
}
double Feet(double metres) { return metres / kFootInMetres; }
double Seconds(double radians) { return radians / kArcSecond; }

// The latitude term φ″ − F(φ) as whole minutes and the seconds left.
void LatitudeTerm(double phi, double& minutes, double& seconds) {
    double term = Seconds(phi) - SpcForwardTerm(phi);
    // Rounding down keeps the seconds in [0, 60): a term of 110000.5 splits into 1833 minutes and
    // 20.5 seconds. LambertZoneValues joins the two again as 60 · minutes + seconds.
    minutes = std::floor(term / 60);
    seconds = term - 60 * minutes;
}

// A zone of PROJ's database: its parameters by name, its area, and the conversion from
// NAD27 longitude and latitude (degrees) to its grid (US survey feet).
class ProjZone {
public:
    // A failed step leaves its handle null instead of throwing, so ok() has to be asked before
    // Param or Trans is used. The area bounds stay 0 when the zone itself could not be created.
    explicit ProjZone(int epsg) : ctx_(proj_context_create()) {
        const std::string code = "EPSG:" + std::to_string(epsg);
        crs_ = proj_create(ctx_, code.c_str());
        op_ = crs_ ? proj_crs_get_coordoperation(ctx_, crs_) : nullptr;
        PJ* raw = proj_create_crs_to_crs(ctx_, "EPSG:4267", code.c_str(), nullptr);
        // EPSG:4267 puts latitude first. The normalized copy takes longitude first and gives
        // easting first, which is the order Trans passes its two vectors in. It is a new object,
        // so the raw one is destroyed straight away.
        trans_ = raw ? proj_normalize_for_visualization(ctx_, raw) : nullptr;
        proj_destroy(raw);
        if (crs_) proj_get_area_of_use(ctx_, crs_, &west, &south, &east, &north, nullptr);
    }
    // The context goes last because the three objects were created in it.
    ~ProjZone() {
        proj_destroy(trans_);
        proj_destroy(op_);
        proj_destroy(crs_);
        proj_context_destroy(ctx_);
    }
    // The class owns its four handles, and a copy would destroy them a second time.
    ProjZone(const ProjZone&) = delete;
    ProjZone& operator=(const ProjZone&) = delete;
    bool ok() const { return crs_ && op_ && trans_; }

    // A parameter in radians, metres or unity, by its name.
    double Param(const char* wanted) const {
        int count = proj_coordoperation_get_param_count(ctx_, op_);
        for (int i = 0; i < count; ++i) {
            const char *name = nullptr, *unit = nullptr;
            double value = 0, toSi = 1;
            proj_coordoperation_get_param(ctx_, op_, i, &name, nullptr, nullptr, &value, nullptr, &toSi, &unit,
                                          nullptr, nullptr, nullptr);
            // PROJ returns the value in the parameter's own unit together with the factor to SI,
            // so degrees become radians and feet become metres here.
            if (name && std::string(name) == wanted) return value * toSi;
        }
        // A name that is not found marks the test as failed but lets it run on with 0, so later
        // misfits in the same run may only be a consequence of this one.
        ADD_FAILURE() << "no parameter " << wanted;
        return 0;
    }
    // Degrees in, feet out (and back), in place.
    void Trans(PJ_DIRECTION direction, std::vector<double>& x, std::vector<double>& y) const {
        // Both vectors must have the same length, and their contents are overwritten. Callers that
        // still need the input pass copies. The null pointers with zero strides and counts stand
        // for the absent height and time.
        proj_trans_generic(trans_, direction, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                           nullptr, 0, 0, nullptr, 0, 0);
    }

    double west = 0, south = 0, east = 0, north = 0;  // degrees

private:
    PJ_CONTEXT* ctx_;
    PJ* crs_ = nullptr;
    PJ* op_ = nullptr;
    PJ* trans_ = nullptr;
};

// Fills slots 0 to 6 for a transverse Mercator zone and leaves 7 to 11 as the record's constructor
// made them. Lengths are in US survey feet. Slot 12, the direction, is set later by Zone or
// SpcConfig.
clsSPCParameterSet TmZoneValues(const ProjZone& zone) {
    clsSPCParameterSet set;
    double* v = set.m_dValues;
    const double phi0 = zone.Param("Latitude of natural origin"), k0 = zone.Param("Scale factor at natural origin");
    v[0] = 1.0;
    v[1] = Feet(zone.Param("False easting"));
    // Longitude is stored in seconds counted positive to the west, so a meridian of −86° becomes
    // 309600. The tests undo this with the same minus sign.
    v[2] = -Seconds(zone.Param("Longitude of natural origin"));
    LatitudeTerm(phi0, v[3], v[4]);
    v[5] = k0;
    // The curvature is taken once, at the middle latitude of the zone's area, and then serves the
    // whole zone.
    const double middle = (zone.south + zone.north) / 2 * kPi / 180;
    // In feet ρ·ν is near 4.4e14, so the factor 1e15 brings 1 / (6·k0²·ρ·ν) to a number of about
    // 0.38.
    v[6] = 1e15 / (6 * k0 * k0 * Feet(Rho(middle)) * Feet(Nu(middle)));
    return set;
}

// The cone of two standard parallels as PROJ computes it.
struct Cone {
    double n, f;  // ρ(φ) = a·f·t(φ)^n, metres
    // Falls from 1 at the equator to 0 at the north pole, so with a positive n the radius shrinks
    // northwards and vanishes at the cone's apex.
    static double T(double phi) {
        double es = kClarkeE * std::sin(phi);
        return std::tan(kPi / 4 - phi / 2) / std::pow((1 - es) / (1 + es), kClarkeE / 2);
    }
    static double M(double phi) { return std::cos(phi) / std::sqrt(1 - kClarkeE2 * std::sin(phi) * std::sin(phi)); }
    // The parallels must differ, or n becomes 0 / 0. The constant f is chosen so that n·ρ(φ1)
    // equals a·M(φ1), which makes the scale exactly 1 on the first parallel; the choice of n
    // carries that over to the second.
    Cone(double phi1, double phi2) {
        n = (std::log(M(phi1)) - std::log(M(phi2))) / (std::log(T(phi1)) - std::log(T(phi2)));
        f = M(phi1) / (n * std::pow(T(phi1), n));
    }
    double Radius(double phi) const { return kClarkeA * f * std::pow(T(phi), n); }  // metres
};

// Solves the least-squares problem columns·c ≈ target by Householder reflections.
std::vector<double> LeastSquares(std::vector<std::vector<double>> columns, std::vector<double> target) {
    // Each entry of columns is one column of the matrix. There must be at least as many rows as
    // columns, and the columns must be independent, or a division by zero follows. Both arguments
    // are taken by value because the reflections overwrite them.
    const std::size_t m = target.size(), k = columns.size();
    for (std::size_t j = 0; j < k; ++j) {
        double norm = 0;
        for (std::size_t i = j; i < m; ++i) norm += columns[j][i] * columns[j][i];
        norm = std::sqrt(norm);
        // Taking the sign opposite to the diagonal entry makes the subtraction in h[j] add
        // magnitudes, so no digits cancel. For a column (3, 4) the norm is 5, alpha is −5 and h is
        // (8, 4); reflecting the column with it gives (−5, 0).
        double alpha = columns[j][j] > 0 ? -norm : norm;
        std::vector<double> h(m, 0);
        for (std::size_t i = j; i < m; ++i) h[i] = columns[j][i];
        h[j] -= alpha;
        double hh = 0;
        for (std::size_t i = j; i < m; ++i) hh += h[i] * h[i];
        auto reflect = [&](std::vector<double>& c) {
            double dot = 0;
            for (std::size_t i = j; i < m; ++i) dot += h[i] * c[i];
            for (std::size_t i = j; i < m; ++i) c[i] -= 2 * dot / hh * h[i];
        };
        // Column j is reflected too, which puts alpha on its diagonal. What remains below the
        // diagonal is not read again.
        for (std::size_t q = j; q < k; ++q) reflect(columns[q]);
        // The target has to go through the same reflections as the columns; its first k entries
        // are then the right-hand side of the triangular system solved below.
        reflect(target);
    }
    std::vector<double> c(k);
    // Back substitution from the last unknown to the first. The test decrements after comparing,
    // so the unsigned index visits 3, 2, 1, 0 for four columns and stops without being used after
    // it wraps.
    for (std::size_t j = k; j-- > 0;) {
        double sum = target[j];
        for (std::size_t q = j + 1; q < k; ++q) sum -= columns[q][j] * c[q];
        c[j] = sum / columns[j][j];
    }
    return c;
}

// Fills slots 0 to 11. The closed-form values must come first, since the fit further down reads
// slots 3, 4, 7 and 8. The two optional results let a test compare the fitted scale with the one
// the cone predicts; null skips them.
clsSPCParameterSet LambertZoneValues(const ProjZone& zone, double* fittedK = nullptr, double* expectedK = nullptr) {
    clsSPCParameterSet set;
    double* v = set.m_dValues;
    const double phi1 = zone.Param("Latitude of 1st standard parallel");
    const double phi2 = zone.Param("Latitude of 2nd standard parallel");
    const double lon0 = zone.Param("Longitude of false origin");
    const Cone cone(phi1, phi2);
    // On a conformal cone the sine of the latitude of smallest scale equals n, so this latitude
    // lies between the two standard parallels. It is the base from which s is counted.
    const double phiC = std::asin(cone.n);
    v[0] = 2.0;
    v[1] = Feet(zone.Param("Easting at false origin"));
    v[2] = -Seconds(lon0);
    v[6] = cone.n;
    LatitudeTerm(phiC, v[7], v[8]);
    v[3] = Feet(cone.Radius(phiC));
    // Radius at the false origin plus the northing there is the northing of the cone's apex. On
    // the central meridian a point's northing is therefore this value minus its own radius.
    v[4] = Feet(cone.Radius(zone.Param("Latitude of false origin"))) + Feet(zone.Param("Northing at false origin"));

    // k, L3, L4 and L5 from PROJ's radius along the central meridian: R − R_b =
    // k·s + k·L3·s·u² − k·L4·s·u³ + k·L5·s·u⁴, s by the zone computation's own formula.
    const double low = std::fmin(phi1, phi2) - kPi / 180, high = std::fmax(phi1, phi2) + kPi / 180;
    std::vector<double> lon(200, lon0 * 180 / kPi), lat(200);
    for (int i = 0; i < 200; ++i) lat[i] = (low + (high - low) * i / 199) * 180 / kPi;
    std::vector<double> x = lon, y = lat;
    zone.Trans(PJ_FWD, x, y);
    std::vector<std::vector<double>> columns(4, std::vector<double>(200));
    std::vector<double> target(200);
    for (int i = 0; i < 200; ++i) {
        const double phi = lat[i] * kPi / 180;
        // Zero at the base latitude and positive to the south, like the growth of the radius it
        // has to explain. It must stay the formula of the zone computation, or the fitted
        // coefficients would belong to another series.
        const double s = ((60 * v[7] + v[8]) - Seconds(phi) + SpcForwardTerm(phi)) * 101.2794065;
        const double u = s * 1e-8;
        columns[0][i] = s;
        columns[1][i] = s * u * u;
        columns[2][i] = s * u * u * u;
        columns[3][i] = s * u * u * u * u;
        // Apex northing minus northing is PROJ's radius at this latitude; taking off the base
        // radius leaves what the four columns must add up to. The eastings are not needed on the
        // central meridian.
        target[i] = (v[4] - y[i]) - v[3];
    }
    std::vector<double> c = LeastSquares(columns, target);
    v[5] = c[0];
    // The series has k in front of each term, so the fitted coefficients are divided by it. The
    // cubic term is subtracted in the series, hence the minus sign on the next slot.
    v[9] = c[1] / c[0];
    v[10] = -c[2] / c[0];
    v[11] = c[3] / c[0];
    if (fittedK) *fittedK = c[0];
    // Point scale of the cone at the base latitude, n·R / (ν·cos φ). The radius changes with the
    // meridian arc at this rate there, so the leading coefficient has to match it.
    if (expectedK) *expectedK = cone.n * cone.Radius(phiC) / (Nu(phiC) * std::cos(phiC));
    return set;
}

// Works on a copy, so one set of values serves both directions. The record handed over is a local
// that ends with this function, while callers use the returned transform afterwards.
TransformPtr Zone(const clsSPCParameterSet& values, bool inverse) {
    clsSPCParameterSet set = values;
    set.m_dValues[12] = inverse ? 1 : 0;
    TransformPtr t(clsTransformFactory::Instance().Create("SPC"));
    t->SetParameters(&set);
    return t;
}

struct ZoneCase {
    int epsg;
    bool lambert;
    double halfWidth;  // degrees either side of the central meridian
    // Largest misfit allowed on the grid and in latitude or longitude.
    double metres, degrees;
};

}  // namespace

// The transverse Mercator zones keep the 1927 computation's fixed series terms (3.9174 and
// 4.0831), which depart from PROJ's exact projection by design: centimetres at the zone's edge.
TEST(StatePlane, AgreesWithProjsNad27Zones) {
    const ZoneCase cases[] = {
        {26729, false, 1, 0.03, 2e-7},
        {26730, false, 1, 0.03, 2e-7},
        {26741, true, 3, 1e-3, 1e-8},
        {26753, true, 3, 1e-3, 1e-8},
    };
    for (const ZoneCase& c : cases) {
        ProjZone zone(c.epsg);
        ASSERT_TRUE(zone.ok()) << c.epsg;
        double fitted = 0, expected = 0;
        clsSPCParameterSet values = c.lambert ? LambertZoneValues(zone, &fitted, &expected) : TmZoneValues(zone);
        if (c.lambert) {
            // Guards the derivation itself: a poor fit would otherwise show up as a misfit of the
            // projection under test.
            EXPECT_NEAR(fitted, expected, 1e-8) << c.epsg;
        }
        const double lon0 = -values.m_dValues[2] / 3600;
        std::vector<double> lon, lat;
        // The steps of 0.1 add up with rounding, and the small allowance keeps the last row and
        // column from being dropped.
        for (double d = zone.south; d <= zone.north + 1e-9; d += 0.1)
            for (double dl = -c.halfWidth; dl <= c.halfWidth + 1e-9; dl += 0.1) {
                lat.push_back(d);
                lon.push_back(lon0 + dl);
            }
        std::vector<double> x = lon, y = lat;
        zone.Trans(PJ_FWD, x, y);
        // Direction lies in slot 12, so Forward is called on both objects; on the second one it
        // takes metres and returns latitude and longitude in radians.
        TransformPtr forward = Zone(values, false), inverse = Zone(values, true);
        Worst grid, geo;
        for (std::size_t i = 0; i < lat.size(); ++i) {
            const double phi = lat[i] * kPi / 180, lam = lon[i] * kPi / 180;
            GridPoint p = forward->Forward({phi, lam});
            grid.See(std::hypot(p.x - x[i] * kFootInMetres, p.y - y[i] * kFootInMetres), lat[i], lon[i]);
            // The inverse gets PROJ's grid point, not the result of the forward call, so an error
            // in one direction cannot hide or cause one in the other.
            GridPoint back = inverse->Forward({x[i] * kFootInMetres, y[i] * kFootInMetres});
            geo.See(std::fmax(std::fabs(back.x - phi), std::fabs(back.y - lam)) * 180 / kPi, lat[i], lon[i]);
        }
        std::printf("EPSG %d: %zu points, forward %.3g m (%.1f, %.1f), inverse %.3g deg (%.1f, %.1f)%s\n", c.epsg,
                    lat.size(), grid.value, grid.at1, grid.at2, geo.value, geo.at1, geo.at2,
                    c.lambert ? (", fitted k " + std::to_string(fitted)).c_str() : "");
        EXPECT_LE(grid.value, c.metres) << c.epsg;
        EXPECT_LE(geo.value, c.degrees) << c.epsg;
    }
}

namespace {

// An SPC block of the values and a chain that holds it, as a client opens a zone.
std::string SpcConfig(const clsSPCParameterSet& set, double direction) {
    // Seventeen significant digits bring each double back unchanged from the text, which the exact
    // comparisons of the eastings depend on. Slot 12 is replaced while writing, so the set passed
    // in keeps its own direction.
    std::string text = "BEGIN Z TRANSFORM SPC\n";
    char line[96];
    for (int i = 0; i < kSpcValueCount; ++i) {
        std::snprintf(line, sizeof line, "    P%d = %.17g\n", i, i == 12 ? direction : set.m_dValues[i]);
        text += line;
    }
    return text + "END\nBEGIN C TRANSFORM CHAIN\n    TRANSFORM = \"Z\"\nEND\n";
}

class StatePlaneClient : public ClientModule {
protected:
    void SetUp() override { Install(""); }
};

// The longitude whose seconds are exactly the zone's central meridian, where there is one
// within a few units of the last place.
double ExactMeridian(double seconds) {
    double lam = -seconds / (57.29577951308232 * 3600);
    for (int i = 0; i < 16; ++i) {
        // The product is formed in a fixed order and compared bit for bit, because a longitude
        // that is merely close would leave a tiny offset from the meridian and spoil the exact
        // easting.
        if (lam * 57.29577951308232 * 3600 == -seconds) return lam;
        lam = std::nextafter(lam, lam * 57.29577951308232 * 3600 < -seconds ? 0.0 : -1.0);
    }
    // NaN says that no such longitude was met in the tries above; callers assert on it before they
    // use the result.
    return std::nan("");
}

}  // namespace

TEST_F(StatePlaneClient, ZonePropertiesThroughTheConfigurationFile) {
    ProjZone alabama(26729), california(26741);
    ASSERT_TRUE(alabama.ok() && california.ok());
    const clsSPCParameterSet tm = TmZoneValues(alabama), lcc = LambertZoneValues(california);
    struct Case {
        const char* what;
        std::string config;
        std::function<void(const platform::com::Late&)> check;
    };
    const Case cases[] = {
        {"a transverse Mercator point on the central meridian", SpcConfig(tm, 0),
         [&](const platform::com::Late& t) {
             // With no offset from the meridian, easting is nothing but the false easting turned
             // into metres, whatever the latitude, so equality is demanded instead of a tolerance.
             const double lam = ExactMeridian(tm.m_dValues[2]);
             ASSERT_FALSE(std::isnan(lam));
             for (double lat : {31.0, 33.5, 35.0})
                 EXPECT_EQ(Do(t, Radians(lat), lam).first, tm.m_dValues[1] / 3.28083333333) << lat;
         }},
        {"a Lambert point on the central meridian at the base latitude", SpcConfig(lcc, 0),
         [&](const platform::com::Late& t) {
             const double phiB = std::asin(lcc.m_dValues[6]);
             const double lam = ExactMeridian(lcc.m_dValues[2]);
             ASSERT_FALSE(std::isnan(lam));
             auto p = Do(t, phiB, lam);
             EXPECT_EQ(p.first, lcc.m_dValues[1] / 3.28083333333);
             // At the base latitude the radius is slot 3, so the northing is apex minus radius.
             // The splitting into minutes and seconds may leave a trace of rounding, hence the
             // tolerance here and not on the easting.
             EXPECT_NEAR(p.second, (lcc.m_dValues[4] - lcc.m_dValues[3]) / 3.28083333333, 1e-6);
         }},
        {"the inverse direction of a zone", SpcConfig(tm, 1),
         [&](const platform::com::Late& t) {
             // The origin of the grid's northing lies on the zone's origin latitude.
             auto geo = Do(t, tm.m_dValues[1] / 3.28083333333, 0);
             EXPECT_NEAR(geo.first, alabama.Param("Latitude of natural origin"), 1e-9);
             EXPECT_NEAR(geo.second, alabama.Param("Longitude of natural origin"), 1e-12);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool opened = false;
        platform::com::Late t = OpenWith(c.config, "C", {}, &opened);
        ASSERT_TRUE(opened);
        c.check(t);
    }
}

TEST(StatePlane, TheWorkingClassItsMinusOneAnswersAndPointsThatAreNotNumbers) {
    struct Choice {
        double kind, direction;
        const char* type;
    };
    for (Choice c : {Choice{1.0, 0, "SPCTransverseMercator"}, Choice{1.0, 2, "SPCITransverseMercator"},
                     Choice{1.0000001, 0, "SPCLambertConformalConic"}, Choice{2, -1, "SPCILambertConformalConic"},
                     Choice{0, 0, "SPCLambertConformalConic"}}) {
        clsSPCParameterSet set;
        set.m_dValues[0] = c.kind;
        set.m_dValues[12] = c.direction;
        TransformPtr zone(clsTransformFactory::Instance().Create("SPC"));
        zone->SetParameters(&set);
        const auto& spc = static_cast<clsSPC&>(*zone);
        EXPECT_EQ(spc.GetWorkingType(), c.type) << c.kind;
        ASSERT_TRUE(spc.GetWorking());
        TransformPtr same(clsTransformFactory::Instance().Create(c.type));
        // Compares the dynamic types of the objects, so the reported name and the object really at
        // work are tested separately.
        EXPECT_TRUE(typeid(*spc.GetWorking()) == typeid(*same)) << c.type;
    }
    // Without a working object: (0, 0).
    TransformPtr empty(clsTransformFactory::Instance().Create("SPC"));
    EXPECT_EQ(empty->Forward({0.6, -1.5}).x, 0.0);
    EXPECT_EQ(empty->Inverse({0.6, -1.5}).y, 0.0);

    ProjZone alabama(26729), california(26741);
    ASSERT_TRUE(alabama.ok() && california.ok());
    clsSPCParameterSet tm = TmZoneValues(alabama);
    // Index 7 is e² at every call, whatever it held.
    tm.m_dValues[7] = 5;
    // Two transforms that differ only in slot 7, holding 5 and 0, must give the identical
    // northing.
    TransformPtr forward = Zone(tm, false);
    const GridPoint geo{Radians(33), Radians(-86)};
    const GridPoint grid = forward->Forward(geo);
    tm.m_dValues[7] = 0;
    EXPECT_EQ(Zone(tm, false)->Forward(geo).y, grid.y);
    const auto* working = static_cast<const clsSPCWorking*>(static_cast<clsSPC&>(*forward).GetWorking());
    EXPECT_EQ(working->GetParameters().m_dValues[7], 0.0067686579);
    // Its own Inverse runs the counterpart.
    GridPoint back = forward->Inverse(grid);
    EXPECT_NEAR(back.x, geo.x, 1e-8);
    EXPECT_NEAR(back.y, geo.y, 1e-8);

    // Far from the meridian the latitude correction never settles: (x, −1).
    GridPoint far = forward->Forward({Radians(70), Radians(-86 + 90)});
    EXPECT_TRUE(std::isfinite(far.x));
    EXPECT_EQ(far.y, -1.0);
    // A zero denominator gives the same answers as non-convergence.
    clsSPCParameterSet lcc = LambertZoneValues(california);
    TransformPtr lccInverse = Zone(lcc, true);
    // Slot 4 in metres is the northing of the cone's apex, so the distance to it along the
    // meridian, which the angle is divided by, vanishes.
    GridPoint apex = lccInverse->Forward({600000, lcc.m_dValues[4] / 3.28083333333});
    EXPECT_EQ(apex.x, -1.0);
    EXPECT_EQ(apex.y, -1.0);
    lcc.m_dValues[5] = 0;
    GridPoint noScale = Zone(lcc, true)->Forward({600000, 100000});
    EXPECT_EQ(noScale.x, -1.0);
    EXPECT_EQ(noScale.y, -1.0);
    tm.m_dValues[5] = 0;
    EXPECT_EQ(Zone(tm, true)->Forward({150000, 100000}).x, -1.0);

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    auto finite = [](GridPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    // Both sets had their scale zeroed above. Without a usable scale the loop below would meet the
    // −1 answers, which are finite, instead of the points it is about.
    tm.m_dValues[5] = 0.99996;
    lcc = LambertZoneValues(california);
    for (const clsSPCParameterSet& values : {tm, lcc})
        for (bool inverse : {false, true}) {
            TransformPtr t = Zone(values, inverse);
            for (double bad : {nan, inf, -inf})
                for (GridPoint p : {GridPoint{bad, 0.1}, GridPoint{0.6, bad}}) {
                    // One coordinate is bad at a time, and it is enough that one of the two
                    // results is not finite.
                    EXPECT_FALSE(finite(t->Forward(p))) << values.m_dValues[0] << inverse;
                    EXPECT_FALSE(finite(t->Inverse(p))) << values.m_dValues[0] << inverse;
                }
        }
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}
