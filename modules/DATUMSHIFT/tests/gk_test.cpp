// Gauss-Krüger judged by PROJ's exact transverse Mercator over the five ellipsoids, its
// properties read through transfrm.cfg as a client opens it, its record's life and the
// reader's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/GK.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/tests/client_testing.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using namespace datumshift_testing;

namespace {

// The natural origin and the grid coordinates it is given: a point at lat0, lon0 comes out as x0,
// y0.
struct GkZone {
    double lat0, lon0, x0, y0;  // degrees, metres
};

// The first zone counts northings from the equator. The second starts at 47 degrees with a false
// northing, so the arc from the equator to lat0 and the shift both enter the result: (47, 12) must
// give (4500000, −200000).
const GkZone kGkZones[] = {{0, 9, 3500000, 0}, {47, 12, 4500000, -200000}};

TransformPtr Gk(const char* type, const char* ellipsoid, double k0, const GkZone& z) {
    TransformPtr t(clsTransformFactory::Instance().Create(type));
    // The record wants longitude before latitude, the reverse of GkZone, and both in radians. The
    // transform owns it from here on.
    t->SetParameters(
        new clsGaussKrugerParameters(ellipsoid, z.x0, z.y0, Radians(z.lon0), Radians(z.lat0), k0));
    return t;
}

std::string GkProjTmerc(const char* ellipsoid, double k0, const GkZone& z) {
    std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> e(clsEllipsoidFactory::Instance().Create(ellipsoid));
    char text[256];
    // %.17g carries each double through the text unchanged, so both sides work from the same
    // numbers. The axes go in unscaled and k0 separately, whereas the library's record has its
    // ellipsoid scaled by k0; scaled axes here would apply the factor twice.
    std::snprintf(text, sizeof text, "+proj=tmerc %s +k_0=%.17g +lat_0=%.17g +lon_0=%.17g +x_0=%.17g +y_0=%.17g",
                  AxesOf(*e).c_str(), k0, z.lat0, z.lon0, z.x0, z.y0);
    return text;
}

// Latitudes −80° to 80° by 1°, longitudes by 0.25° whose distance from the central meridian
// lies within [from, to] degrees.
Judged GkJudgeBand(const char* ellipsoid, double k0, const GkZone& z, double from, double to) {
    std::vector<double> lat, lon;
    for (int d = -80; d <= 80; ++d)
        for (double dl = -to; dl <= to + 1e-9; dl += 0.25)
            if (std::fabs(dl) >= from - 1e-9) {
                // From 0 to 3 degrees this gives 161 latitudes × 25 longitudes = 4025 points; from
                // 3 to 6 it takes both sides of the meridian, 161 × 26 = 4186. The 3 degree lines
                // belong to both bands.
                lat.push_back(Radians(d));
                lon.push_back(Radians(z.lon0 + dl));
            }
    TransformPtr forward = Gk("GaussKruger", ellipsoid, k0, z);
    TransformPtr inverse = Gk("IGaussKruger", ellipsoid, k0, z);
    // The temporary Proj lives until the full expression ends, so it outlasts the judging. Forward
    // and inverse each have their own record, because each scales the ellipsoid in the record it
    // is given.
    return JudgeAgainst(Proj(GkProjTmerc(ellipsoid, k0, z)), *forward, *inverse, lat, lon);
}

}  // namespace

TEST(GaussKruger, AgreesWithProjAcrossItsZone) {
    for (const char* ellipsoid : kEllipsoidNames)
        for (double k0 : {1.0, 0.9996})
            for (const GkZone& z : kGkZones) {
                std::string what = std::string(ellipsoid) + " k0 " + std::to_string(k0) + " lat0 " +
                                   std::to_string(z.lat0);
                Judged near = GkJudgeBand(ellipsoid, k0, z, 0, 3);
                near.Print(what + " within 3 deg");
                EXPECT_LE(near.east.value, 1e-3) << what;
                EXPECT_LE(near.north.value, 1e-3) << what;
                // In degrees: 2e-8 is about 2 mm on the ground, in keeping with the millimetre
                // allowed for the grid. The 3e-7 of the outer band is about 3 cm.
                EXPECT_LE(near.lat.value, 2e-8) << what;
                EXPECT_LE(near.lon.value, 2e-8) << what;
                // Farther out the truncated series depart from the exact projection, as given.
                Judged far = GkJudgeBand(ellipsoid, k0, z, 3, 6);
                far.Print(what + " 3 to 6 deg");
                EXPECT_LE(far.east.value, 1.5e-3) << what;
                EXPECT_LE(far.north.value, 1.5e-3) << what;
                EXPECT_LE(far.lat.value, 3e-7) << what;
                EXPECT_LE(far.lon.value, 3e-7) << what;
            }
}

namespace {

std::string GkBlock(const char* type, const std::string& keys, const char* name = "G") {
    return ProjectionBlock(name, "BESSEL", type, keys);
}

// The angles are written in radians, as the file expects them, and the false northing comes before
// the false easting in the argument list.
std::string GkKeys(double lat0, double lon0, double k0, double fn, double fe) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "        CENTRALLATITUDE = %.17g\n        CENTRALMERIDIAN = %.17g\n        SCALEFACTOR = %.17g\n"
                  "        FALSENORTHING = %.17g\n        FALSEEASTING = %.17g\n",
                  lat0, lon0, k0, fn, fe);
    return text;
}

class GaussKrugerClient : public ClientModule {
protected:
    void SetUp() override { Install(""); }
};

// Bessel's meridian arc, its axes scaled by k0.
double BesselArc(double k0, double phi0, double phi) {
    std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> e(clsEllipsoidFactory::Instance().Create("BESSEL"));
    e->SetScale(k0);
    // For a fixed eccentricity the arc is proportional to the axes, so scaling them gives k0 times
    // the true arc. The result is signed: from 0.8 to −0.5 it is negative.
    return MeridionalArc(*e, phi0, phi);
}

}  // namespace

TEST_F(GaussKrugerClient, PropertiesAndRefusalsThroughTheConfigurationFile) {
    const double lat0 = 0.8, lon0 = 0.2, fe = 3500000, fn = -100000;
    struct Case {
        const char* what;
        std::string config;
        std::vector<std::string> boxes;
        std::function<void(const platform::com::Late&)> check = {};  // none: the block is refused
    };
    const std::string refused = "The transform G could not be created.";
    const Case cases[] = {
        {"a point on the central meridian", GkBlock("GAUSSKRUGER", GkKeys(lat0, lon0, 0.9996, fn, fe)), {},
         [&](const platform::com::Late& t) {
             for (double phi : {-0.5, 0.0, 0.7, 1.2}) {
                 auto p = Do(t, phi, lon0);
                 // On the central meridian the longitude difference is exactly 0 and every easting
                 // term vanishes, so the false easting must come back to the last bit. The
                 // northing passes through the arc and gets a tolerance.
                 EXPECT_EQ(p.first, fe) << phi;
                 EXPECT_NEAR(p.second, fn + BesselArc(0.9996, lat0, phi), 1e-9) << phi;
             }
         }},
        {"the origin", GkBlock("GaussKruger", GkKeys(lat0, lon0, 0.9996, fn, fe)), {},
         [&](const platform::com::Late& t) {
             // At the origin the arc from lat0 to lat0 is zero as well, so both coordinates are
             // compared exactly.
             EXPECT_EQ(Do(t, lat0, lon0), std::make_pair(fe, fn));
         }},
        {"the scale enters once", GkBlock("GAUSSKRUGER", GkKeys(lat0, lon0, 1.0, fn, fe)), {},
         [&](const platform::com::Late& unit) {
             bool opened = false;
             platform::com::Late scaled =
                 OpenWith(GkBlock("GAUSSKRUGER", GkKeys(lat0, lon0, 0.9996, fn, fe)), "G", {}, &opened);
             ASSERT_TRUE(opened);
             for (double dl : {-0.05, 0.03}) {
                 auto one = Do(unit, 0.7, lon0 + dl), k = Do(scaled, 0.7, lon0 + dl);
                 // The false origin is taken off first because the scale must not touch it.
                 // Applied twice, the factor would be 0.9996² = 0.99920016, which at an offset of
                 // about 244 km is some 98 m, far beyond a relative 1e-9.
                 EXPECT_NEAR(k.first - fe, 0.9996 * (one.first - fe), 1e-9 * std::fabs(one.first - fe));
                 EXPECT_NEAR(k.second - fn, 0.9996 * (one.second - fn), 1e-9 * std::fabs(one.second - fn));
             }
         }},
        {"a key of another projection",
         GkBlock("GAUSSKRUGER", GkKeys(lat0, lon0, 1, fn, fe) + "        LATITUDEOFORIGIN = 0.8\n"), {refused}},
        {"a key missing", GkBlock("IGAUSSKRUGER", "        CENTRALLATITUDE = 0.8\n        SCALEFACTOR = 1\n"),
         {refused}},
        {"a value that is text", GkBlock("GAUSSKRUGER", "        SCALEFACTOR = 'one'\n"),
         {"GK Reader - Ole exception", refused}},
        {"a projection without its ellipsoid",
         "BEGIN G TRANSFORM ELLIPSOIDTOCARTESIAN\n BEGIN PROJECTION \"GAUSSKRUGER\"\n" +
             GkKeys(lat0, lon0, 1, fn, fe) + " END\nEND\n",
         {refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool opened = false;
        platform::com::Late t = OpenWith(c.config, "G", c.boxes, &opened);
        // A case without a check is one that must be refused, so the presence of the function is
        // itself the expected result. The guard on the next line keeps an empty function from
        // being called, which would throw.
        EXPECT_EQ(opened, static_cast<bool>(c.check));
        if (c.check && opened) c.check(t);
    }
}

TEST_F(GaussKrugerClient, ForwardThenInverseReturnsThePointWithinThreeDegrees) {
    struct Origin {
        double lat0, k0, fn;
    };
    for (const Origin& o : {Origin{0, 1, 0}, Origin{0.9, 0.9996, -5000000}, Origin{-0.4, 1.0002, 10000000}}) {
        WriteConfig(GkBlock("GAUSSKRUGER", GkKeys(o.lat0, 0.15, o.k0, o.fn, 500000), "F") +
                    GkBlock("IGAUSSKRUGER", GkKeys(o.lat0, 0.15, o.k0, o.fn, 500000), "I"));
        platform::com::Late forward = Create(), inverse = Create();
        ASSERT_TRUE(Open(forward, u"F"));
        ASSERT_TRUE(Open(inverse, u"I"));
        double worst = 0;
        for (double lat = -1.3; lat <= 1.3; lat += 0.1)
            for (double dl = -Radians(3); dl <= Radians(3) + 1e-12; dl += Radians(0.5)) {
                auto grid = Do(forward, lat, 0.15 + dl);
                auto back = Do(inverse, grid.first, grid.second);
                worst = std::fmax(worst, std::fmax(std::fabs(back.first - lat), std::fabs(back.second - 0.15 - dl)));
            }
        std::printf("lat0 %g k0 %g: worst round trip %.3g rad\n", o.lat0, o.k0, worst);
        // 1e-8 rad is about 6 cm on the ground.
        EXPECT_LE(worst, 1e-8);
    }
}

TEST(GaussKruger, RecordOwnedScaledOnceAndPointsThatAreNotNumbers) {
    TransformPtr t(clsTransformFactory::Instance().Create("GaussKruger"));
    // Without parameters both directions answer zeros and raise no box. A record whose ellipsoid
    // is "EMPTY" has none, and is treated the same way below.
    EXPECT_EQ(t->Forward({0.9, 0.1}).x, 0.0);  // nothing to work with
    EXPECT_EQ(t->Inverse({1, 1}).y, 0.0);
    t->SetParameters(new clsGaussKrugerParameters("EMPTY", 1, 2, 0, 0, 1));
    EXPECT_EQ(t->Forward({0.9, 0.1}).x, 0.0);

    auto* record = new clsGaussKrugerParameters("GRS80", 500000, 0, Radians(9), 0, 0.9996);
    t->SetParameters(record);
    // The pointer stays valid because the transform keeps this very record, and it scales the
    // ellipsoid in place: 6378137 × 0.9996 = 6375585.7452. The test may read the record but must
    // not delete it.
    EXPECT_NEAR(record->GetEllipsoid()->GetA(), 6378137.0 * 0.9996, 1e-6);
    // The partner gets a copy whose ellipsoid is already scaled; scaled again, the point
    // would come back kilometres away.
    const GridPoint geo{Radians(50), Radians(10.5)};
    GridPoint back = t->Inverse(t->Forward(geo));
    EXPECT_NEAR(back.x, geo.x, 1e-9);
    EXPECT_NEAR(back.y, geo.y, 1e-9);
    // Building the partner must leave the original's own record as it was, still scaled exactly
    // once.
    EXPECT_NEAR(record->GetEllipsoid()->GetA(), 6378137.0 * 0.9996, 1e-6);

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    TransformPtr inverse(clsTransformFactory::Instance().Create("IGaussKruger"));
    inverse->SetParameters(new clsGaussKrugerParameters("GRS80", 500000, 0, Radians(9), 0, 0.9996));
    auto finite = [](GridPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (double bad : {nan, inf, -inf})
        for (GridPoint p : {GridPoint{bad, 0.1}, GridPoint{0.7, bad}}) {
            EXPECT_FALSE(finite(t->Forward(p)));
            // The inverse takes metres, so the ordinary 0.1 becomes a northing of 100000, while
            // NaN and the infinities stay what they are when multiplied.
            EXPECT_FALSE(finite(inverse->Forward({p.x, p.y * 1e6})));  // the footpoint loop stops
            EXPECT_FALSE(finite(t->Inverse(p)));
        }
    // Bad points show only in the result: at least one coordinate is not finite, and the user sees
    // no box.
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}
