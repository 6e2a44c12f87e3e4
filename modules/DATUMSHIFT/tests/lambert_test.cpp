// The two-parallel Lambert conformal projection judged by PROJ's lcc on three pairs of
// parallels, its properties and the reader's refusals read through transfrm.cfg as a client
// opens it, and points that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/LAMBERT.h"
#include "modules/DATUMSHIFT/tests/client_testing.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using namespace datumshift_testing;

namespace {

// The angle is in degrees and the offsets in metres; LambertRecord converts the meridian to
// radians, while the PROJ definition takes it in degrees as it stands.
constexpr double kLambertFe = 600000, kLambertFn = 200000, kLambertLon0 = 3;

// Takes the parallels in degrees and hands back a bare owning pointer. The caller must either give
// it to a transform through SetParameters or hold it in a unique_ptr, as the tests do when they
// need just the ellipsoid and the cone.
clsLambertParameters* LambertRecord(const char* ellipsoid, double phi1, double phi2) {
    return new clsLambertParameters(ellipsoid, kLambertFe, kLambertFn, Radians(phi1), Radians(phi2), Radians(kLambertLon0));
}

// The type name picks the direction: a "2PLambertForward" object's Forward goes from latitude and
// longitude to the grid, a "2PLambertInverse" object's Forward goes from the grid back.
TransformPtr MakeLambert(const char* type, const char* ellipsoid, double phi1, double phi2) {
    TransformPtr t(clsTransformFactory::Instance().Create(type));
    t->SetParameters(LambertRecord(ellipsoid, phi1, phi2));
    return t;
}

}  // namespace

// The library takes e as 2.718281828 where it raises powers; the radius then departs from the
// exact one by about 1.7e-10 of each exponent it is raised to, which the bound allows.
TEST(TwoParallelLambert, AgreesWithProjAcrossItsZone) {
    // Raising kE9 to the power x gives exp(x·(1 − delta)), so to first order each such power is
    // wrong by the relative amount delta·x.
    const double delta = 1 - std::log(kE9);
    struct Pair {
        double phi1, phi2;
    };
    for (const char* ellipsoid : kEllipsoidNames)
        for (Pair pair : {Pair{33, 45}, Pair{49, 44}, Pair{-20, -40}}) {
            // The transforms built below own records of their own; this one serves to read the
            // ellipsoid and to work out the cone.
            std::unique_ptr<clsLambertParameters> set(LambertRecord(ellipsoid, pair.phi1, pair.phi2));
            const clsEllipsoid& e = *set->GetEllipsoid();
            const LambertCone cone = LambertConeOf(*set);
            char definition[320];
            // The record has no latitude of origin, but PROJ's lcc needs one, so lat_0 is the
            // cone's own phi0, where the northing equals the false northing. With 17 significant
            // digits a double survives the trip through text unchanged.
            std::snprintf(definition, sizeof definition,
                          "+proj=lcc %s +lat_1=%.17g +lat_2=%.17g +lat_0=%.17g +lon_0=%.17g +x_0=%.17g +y_0=%.17g",
                          AxesOf(e).c_str(), pair.phi1, pair.phi2, Degrees(cone.phi0), kLambertLon0, kLambertFe, kLambertFn);
            const Proj proj(definition);
            std::vector<double> lat, lon;
            // The pair 49/44 names its northern parallel first, hence fmin and fmax. It gives
            // latitudes 34 to 59 in half degrees, 51 of them, each on 31 meridians: 1581 points.
            const double low = std::fmin(pair.phi1, pair.phi2) - 10, high = std::fmax(pair.phi1, pair.phi2) + 10;
            for (double d = low; d <= high + 1e-9; d += 0.5)
                for (int dl = -15; dl <= 15; ++dl) {
                    lat.push_back(Radians(d));
                    lon.push_back(Radians(kLambertLon0 + dl));
                }
            // Trans overwrites its arguments, longitude or easting first, so it works on copies
            // and lat and lon stay usable for the comparison.
            std::vector<double> east = lon, north = lat;
            proj.Trans(PJ_FWD, east, north);
            TransformPtr forward = MakeLambert("2PLambertForward", ellipsoid, pair.phi1, pair.phi2);
            TransformPtr inverse = MakeLambert("2PLambertInverse", ellipsoid, pair.phi1, pair.phi2);
            Worst grid, exp9Free, geo;
            const double psi1 = e.IsometricLatitude(Radians(pair.phi1));
            for (std::size_t i = 0; i < lat.size(); ++i) {
                GridPoint p = forward->Forward({lat[i], lon[i]});
                // The cone's apex lies on the central meridian at northing kLambertFn + rho0, so
                // the distance from it to PROJ's point is that point's radius. At the origin this
                // comes to |rho0|.
                double rho = std::hypot(east[i] - kLambertFe, cone.rho0 - (north[i] - kLambertFn));
                // The first term is the error of the power that leads from psi0 to the point's
                // latitude, the second that of the power between psi1 and psi0, counted twice at
                // radius rho0. On the central parallel the first vanishes and the second remains.
                double allowance = delta * (std::fabs(rho * cone.n * (cone.psi0 - e.IsometricLatitude(lat[i]))) +
                                            2 * std::fabs(cone.rho0 * cone.n * (psi1 - cone.psi0)));
                double off = std::hypot(p.x - east[i], p.y - north[i]);
                grid.See(off, Degrees(lat[i]), Degrees(lon[i]));
                exp9Free.See(std::fmax(0.0, off - allowance), Degrees(lat[i]), Degrees(lon[i]));
                // The inverse is fed PROJ's grid point and not p, so an error of the forward
                // transform can't cancel one of the inverse. It answers latitude in x and
                // longitude in y.
                GridPoint back = inverse->Forward({east[i], north[i]});
                geo.See(Degrees(std::fmax(std::fabs(back.x - lat[i]), std::fabs(back.y - lon[i]))), Degrees(lat[i]),
                        Degrees(lon[i]));
            }
            std::printf("%s %g/%g: forward %.3g m (%.1f, %.1f), %.3g m beyond the exp9 allowance; inverse %.3g deg\n",
                        ellipsoid, pair.phi1, pair.phi2, grid.value, grid.at1, grid.at2, exp9Free.value, geo.value);
            // The bound is one millimetre on what the allowance leaves over, not on the raw
            // difference, which is merely printed.
            EXPECT_LE(exp9Free.value, 1e-3) << ellipsoid << " " << pair.phi1;
            // 1e-7 degree is about a centimetre on the ground.
            EXPECT_LE(geo.value, 1e-7) << ellipsoid << " " << pair.phi1;
        }
}

namespace {

std::string LambertBlock(const char* type, const std::string& keys, const char* name = "L") {
    return ProjectionBlock(name, "GRS80", type, keys);
}

// Unlike LambertRecord this takes the parallels in radians, as the file holds them. The 17 digits
// matter: the meridian read back must be the very double the test uses, or the exact comparison of
// eastings would fail.
std::string LambertKeys(double phi1, double phi2) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "        PHI1 = %.17g\n        PHI2 = %.17g\n        FALSEEASTINGS = %.17g\n"
                  "        FALSENORTHINGS = %.17g\n        CENTRALMERIDIAN = %.17g\n",
                  phi1, phi2, kLambertFe, kLambertFn, Radians(kLambertLon0));
    return text;
}

class LambertClient : public ClientModule {
protected:
    // The fixture does no more than install the module; each case brings its own configuration
    // through OpenWith.
    void SetUp() override { Install(""); }
};

}  // namespace

TEST_F(LambertClient, PropertiesAndRefusalsThroughTheConfigurationFile) {
    const double phi1 = Radians(49), phi2 = Radians(44), lon0 = Radians(kLambertLon0);
    // The same projection as in the file, but given in degrees, so that the expected values can be
    // worked out beside the client.
    std::unique_ptr<clsLambertParameters> set(LambertRecord("GRS80", 49, 44));
    const LambertCone cone = LambertConeOf(*set);
    const double nu1 = set->GetEllipsoid()->PrimeVerticalRadius(phi1);
    const std::string refused = "The transform L could not be created.";
    struct Case {
        const char* what;
        std::string config;
        // The message boxes the case must raise, in order. PHI1 as text raises the reader's own
        // complaint and then the refusal; the other refused cases raise the refusal alone.
        std::vector<std::string> boxes;
        std::function<void(const platform::com::Late&)> check = {};  // none: refused
    };
    const Case cases[] = {
        {"the central meridian and the central parallel", LambertBlock("2PLAMBERTFORWARD", LambertKeys(phi1, phi2)), {},
         [&](const platform::com::Late& t) {
             // On the central meridian the longitude difference is exactly zero and so is its
             // sine, so the easting is compared for equality and not within a tolerance.
             for (double phi : {0.6, 0.8, 1.0}) EXPECT_EQ(Do(t, phi, lon0).first, kLambertFe) << phi;
             auto origin = Do(t, cone.phi0, lon0);
             EXPECT_EQ(origin.first, kLambertFe);
             EXPECT_NEAR(origin.second, kLambertFn, 1e-8);
         }},
        {"the scale on both standard parallels is 1", LambertBlock("2PLambertForward", LambertKeys(phi1, phi2)), {},
         [&](const platform::com::Late& t) {
             for (double phi : {phi1, phi2}) {
                 // Two points 1e-6 radian apart on one parallel: at scale 1 their grid distance
                 // equals the arc ν·cos φ·1e-6 on the ellipsoid, about 4.19 m at 49 degrees.
                 // Standing 0.01 radian off the central meridian makes both coordinates change.
                 auto a = Do(t, phi, lon0 + 0.01), b = Do(t, phi, lon0 + 0.01 + 1e-6);
                 double expected = set->GetEllipsoid()->PrimeVerticalRadius(phi) * std::cos(phi) * 1e-6;
                 EXPECT_NEAR(std::hypot(b.first - a.first, b.second - a.second), expected, 1e-9 * expected) << phi;
             }
             EXPECT_GT(nu1, 0);
         }},
        {"west of the central meridian", LambertBlock("2PLAMBERTFORWARD", LambertKeys(phi1, phi2)), {},
         [&](const platform::com::Late& t) {
             // A thousandth of a radian to either side is enough to catch a longitude difference
             // taken with the wrong sign.
             EXPECT_LT(Do(t, 0.8, lon0 - 0.001).first, kLambertFe);
             EXPECT_GT(Do(t, 0.8, lon0 + 0.001).first, kLambertFe);
         }},
        {"forward then inverse",
         LambertBlock("2PLAMBERTFORWARD", LambertKeys(phi1, phi2)) + LambertBlock("2PLAMBERTINVERSE", LambertKeys(phi1, phi2), "I"), {},
         [&](const platform::com::Late& t) {
             platform::com::Late inverse = Create();
             // A failed ASSERT leaves this lambda alone; the loop over the cases goes on.
             ASSERT_TRUE(Open(inverse, u"I"));
             double worst = 0;
             for (double phi = 0.4; phi <= 1.2; phi += 0.1)
                 for (double dl = -0.2; dl <= 0.2; dl += 0.05) {
                     auto g = Do(t, phi, lon0 + dl);
                     auto back = Do(inverse, g.first, g.second);
                     worst = std::fmax(worst, std::fmax(std::fabs(back.first - phi), std::fabs(back.second - lon0 - dl)));
                 }
             std::printf("worst round trip %.3g rad\n", worst);
             // 1e-7 radian is about 0.6 m on the ground, a wider bound than the 1e-7 degree asked
             // of the inverse against PROJ.
             EXPECT_LE(worst, 1e-7);
         }},
        {"a key of another projection", LambertBlock("2PLAMBERTFORWARD", "        LATITUDEOFORIGIN = 0.8\n" + LambertKeys(phi1, phi2)),
         {refused}},
        {"PHI1 as text", LambertBlock("2PLAMBERTFORWARD", "        PHI1 = 'north'\n"), {"2PLamb Reader - Ole exception", refused}},
        {"a key missing", LambertBlock("2PLAMBERTINVERSE", "        PHI1 = 0.8\n        PHI2 = 0.7\n"), {refused}},
        {"a section inside the section",
         LambertBlock("2PLAMBERTFORWARD", LambertKeys(phi1, phi2) + "        BEGIN NOTE\n        END\n"), {refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool opened = false;
        platform::com::Late t = OpenWith(c.config, "L", c.boxes, &opened);
        // An empty check stands for a refusal, so one field tells both whether the section must
        // open and what to try on it.
        EXPECT_EQ(opened, static_cast<bool>(c.check));
        // Without the second condition a section that wrongly failed to open would be called
        // through an object that was never obtained.
        if (c.check && opened) c.check(t);
    }
}

TEST(TwoParallelLambert, WithoutAnEllipsoidAndPointsThatAreNotNumbers) {
    TransformPtr forward(clsTransformFactory::Instance().Create("2PLambertForward"));
    // No record has been set yet, and the answer is the zero point. The next lines ask the same of
    // a record whose ellipsoid name is EMPTY.
    EXPECT_EQ(forward->Forward({0.8, 0.05}).x, 0.0);
    forward->SetParameters(new clsLambertParameters("EMPTY", kLambertFe, kLambertFn, 0.8, 0.7, 0));
    EXPECT_EQ(forward->Forward({0.8, 0.05}).x, 0.0);
    EXPECT_EQ(forward->Inverse({kLambertFe, kLambertFn}).y, 0.0);
    static_cast<cls2PLambert&>(*forward).Reserved();  // the reserved slot does nothing

    // The assignment destroys the previous transform; from here on both directions have a full
    // record.
    forward = MakeLambert("2PLambertForward", "GRS80", 49, 44);
    TransformPtr inverse = MakeLambert("2PLambertInverse", "GRS80", 49, 44);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    auto finite = [](GridPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (double bad : {nan, inf, -inf})
        for (GridPoint p : {GridPoint{bad, 0.05}, GridPoint{0.8, bad}}) {
            EXPECT_FALSE(finite(forward->Forward(p)));
            // Scaling turns the good partner into a distance of grid size, 0.8 into 800000 and
            // 0.05 into 50000, while NaN and the infinities stay what they are.
            EXPECT_FALSE(finite(inverse->Forward({p.x * 1e6, p.y * 1e6})));
            // Inverse on the inverse type takes latitude and longitude again, so p goes in
            // unscaled.
            EXPECT_FALSE(finite(inverse->Inverse(p)));
        }
    // Bad numbers and absent parameters are answered through the returned point, without a message
    // box.
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}
