// The oblique stereographic projection judged by PROJ's sterea, its conformal sphere derived
// here from the origin's latitude as PROJ derives it; its properties and the reader's
// refusals read through transfrm.cfg as a client opens it; the origin and points that are
// not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/STEREOG.h"
#include "modules/DATUMSHIFT/tests/client_testing.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using namespace datumshift_testing;

namespace {

// An origin, and the sphere PROJ maps the ellipsoid onto for it.
struct StereoOrigin {
    double lat0, lon0, k0, fe, fn;  // degrees, metres
};

// Returns a record the caller owns: MakeStereo passes it on to a transform, while the
// configuration test keeps it in a unique_ptr. The sphere is derived from the latitude in degrees,
// whereas the record holds radians.
clsStereographicParameterSet* StereoRecord(const char* ellipsoid, const StereoOrigin& o) {
    std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> e(clsEllipsoidFactory::Instance().Create(ellipsoid));
    ConformalSphere s = ConformalSphereOf(*e, o.lat0);
    // Longitude enters twice with the same value, once for the ellipsoid and once for the sphere.
    // Latitude does not: the sphere has its own, phiS0, which belongs to the n, m and r given at
    // the end.
    return new clsStereographicParameterSet(ellipsoid, Radians(o.lat0), Radians(o.lon0), s.phiS0, Radians(o.lon0),
                                            o.k0, o.fe, o.fn, s.n, s.m, s.r);
}

TransformPtr MakeStereo(const char* type, const char* ellipsoid, const StereoOrigin& o) {
    TransformPtr t(clsTransformFactory::Instance().Create(type));
    // The record is not deleted here, and a fresh one is made for each transform, so two
    // transforms never hold the same pointer.
    t->SetParameters(StereoRecord(ellipsoid, o));
    return t;
}

// One origin in each hemisphere, so that a sign error in latitude or in the sphere's constants
// cannot pass unseen.
const StereoOrigin kStereoOrigins[] = {{52.15616055555555, 5.38763888888889, 0.9999079, 155000, 463000},
                                       {-33.5, 18.25, 0.9996, 50000, 3000000}};

}  // namespace

TEST(Stereographic, AgreesWithProjWithinFiveDegreesOfTheOrigin) {
    for (const char* ellipsoid : kEllipsoidNames)
        for (const StereoOrigin& o : kStereoOrigins) {
            std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> e(clsEllipsoidFactory::Instance().Create(ellipsoid));
            char definition[320];
            // The definition names only the axes and the origin. PROJ makes its own sphere from
            // them, so a mistake in the constants put into StereoRecord appears as a misfit
            // instead of being shared by both sides.
            std::snprintf(definition, sizeof definition,
                          "+proj=sterea %s +lat_0=%.17g +lon_0=%.17g +k=%.17g +x_0=%.17g +y_0=%.17g",
                          AxesOf(*e).c_str(), o.lat0, o.lon0, o.k0, o.fe, o.fn);
            std::vector<double> lat, lon;
            // A grid of 41 by 41 points at 0.25° without its centre, 1680 points for each origin
            // and ellipsoid.
            for (int i = -20; i <= 20; ++i)
                for (int j = -20; j <= 20; ++j)
                    if (i != 0 || j != 0) {  // the origin has a case of its own
                        lat.push_back(Radians(o.lat0 + 0.25 * i));
                        lon.push_back(Radians(o.lon0 + 0.25 * j));
                    }
            TransformPtr forward = MakeStereo("Stereographic", ellipsoid, o);
            TransformPtr inverse = MakeStereo("IStereographic", ellipsoid, o);
            Judged j = JudgeAgainst(Proj(definition), *forward, *inverse, lat, lon);
            std::string what = std::string(ellipsoid) + " lat0 " + std::to_string(o.lat0);
            j.Print(what);
            // A millimetre on the grid, in both directions.
            EXPECT_LE(j.east.value, 1e-3) << what;
            EXPECT_LE(j.north.value, 1e-3) << what;
            EXPECT_LE(j.lat.value, 1e-7) << what;
            EXPECT_LE(j.lon.value, 1e-7) << what;
        }
}

namespace {

// Writes the ten keys of a block, and can swap the value of one of them for any text. The name in
// replace must be one of the keys as written here; for another name the search fails and the
// string's replace throws.
std::string StereoKeys(const clsStereographicParameterSet& s, const std::string& replace = "",
                       const std::string& by = "") {
    // A double takes at most 24 characters in this format, so the ten lines need fewer than 500.
    char text[640];
    std::snprintf(text, sizeof text,
                  "        ECENTRALLATITUDE = %.17g\n        ECENTRALMERIDIAN = %.17g\n"
                  "        SCENTRALLATITUDE = %.17g\n        SCENTRALMERIDIAN = %.17g\n        SCALEFACTOR = %.17g\n"
                  "        FALSEEASTINGS = %.17g\n        FALSENORTHINGS = %.17g\n        N = %.17g\n"
                  "        M = %.17g\n        R = %.17g\n",
                  s.m_dECentralLatitude, s.m_dECentralMeridian, s.m_dSCentralLatitude, s.m_dSCentralMeridian,
                  s.m_dScaleFactor, s.m_dFalseEasting, s.m_dFalseNorthing, s.m_dN, s.m_dM, s.m_dR);
    std::string keys = text;
    if (!replace.empty()) {
        // The leading blanks and the equals sign belong to the search, so that N finds its own
        // line and not the letter inside another key. The line break stays outside the replaced
        // range.
        std::string::size_type at = keys.find("        " + replace + " = ");
        std::string::size_type end = keys.find('\n', at);
        keys.replace(at, end - at, "        " + replace + " = " + by);
    }
    return keys;
}

class StereographicClient : public ClientModule {
protected:
    void SetUp() override { Install(""); }
};

}  // namespace

TEST_F(StereographicClient, PropertiesAndRefusalsThroughTheConfigurationFile) {
    const StereoOrigin o = kStereoOrigins[0];
    // This record only supplies the text of the blocks and is given to no transform, so it is
    // released here.
    std::unique_ptr<clsStereographicParameterSet> set(StereoRecord("BESSEL", o));
    const double lon0 = Radians(o.lon0), lat0 = Radians(o.lat0);
    const std::string refused = "The transform S could not be created.";
    auto block = [](const char* type, const std::string& keys, const char* name = "S") {
        return ProjectionBlock(name, "BESSEL", type, keys);
    };
    struct Case {
        const char* what;
        std::string config;
        // Messages expected while the transform is opened, in the order in which they appear.
        std::vector<std::string> boxes;
        std::function<void(const platform::com::Late&)> check = {};  // none: refused
    };
    const Case cases[] = {
        {"the meridian of the origin", block("STEREOGRAPHIC", StereoKeys(*set)), {},
         [&](const platform::com::Late& t) {
             // Points due north of the origin have no east-west part, so the easting must equal
             // the false easting to the last bit, while the northing has to grow beyond the false
             // northing.
             for (double dphi : {0.001, 0.02, 0.08}) {
                 auto p = Do(t, lat0 + dphi, lon0);
                 EXPECT_EQ(p.first, o.fe) << dphi;
                 EXPECT_GT(p.second, o.fn) << dphi;
             }
             auto origin = Do(t, lat0, lon0);
             // At the origin itself the latitude passes through the sphere's formulas and may come
             // back with rounding, so a micrometre is allowed.
             EXPECT_NEAR(origin.first, o.fe, 1e-6);
             EXPECT_NEAR(origin.second, o.fn, 1e-6);
         }},
        {"due north of the false origin", block("ISTEREOGRAPHIC", StereoKeys(*set)), {},
         [&](const platform::com::Late& t) {
             for (double dy : {10.0, 25000.0, 300000.0}) EXPECT_EQ(Do(t, o.fe, o.fn + dy).second, lon0) << dy;
             auto origin = Do(t, o.fe, o.fn);  // no direction there: the origin itself
             EXPECT_NEAR(origin.first, lat0, 1e-7);
             EXPECT_EQ(origin.second, lon0);
         }},
        {"forward then inverse",
         block("STEREOGRAPHIC", StereoKeys(*set)) + block("ISTEREOGRAPHIC", StereoKeys(*set), "I"), {},
         [&](const platform::com::Late& t) {
             // A second client opens the other block of the same configuration, so the round trip
             // runs through two independently read transforms.
             platform::com::Late inverse = Create();
             ASSERT_TRUE(Open(inverse, u"I"));
             double worstLat = 0, worstLon = 0;
             for (double dphi = -0.08; dphi <= 0.08; dphi += 0.02)
                 for (double dl = -0.08; dl <= 0.08; dl += 0.02) {
                     auto g = Do(t, lat0 + dphi, lon0 + dl);
                     auto back = Do(inverse, g.first, g.second);
                     // The exact input is subtracted in two steps, leaving the error in radians.
                     // The offsets reach about 0.08 rad, or 4.6°, to each side of the origin.
                     worstLat = std::fmax(worstLat, std::fabs(back.first - lat0 - dphi));
                     worstLon = std::fmax(worstLon, std::fabs(back.second - lon0 - dl));
                 }
             std::printf("worst round trip: latitude %.3g rad, longitude %.3g rad\n", worstLat, worstLon);
             EXPECT_LE(worstLat, 1e-7);
             EXPECT_LE(worstLon, 1e-12);
         }},
        {"keys in any case", block("STEREOGRAPHIC", "        falseeastings = 1\n" + StereoKeys(*set)), {},
         [&](const platform::com::Late& t) { EXPECT_EQ(Do(t, lat0 + 0.01, lon0).first, o.fe); }},
        {"FALSEEASTINGS 0", block("STEREOGRAPHIC", StereoKeys(*set, "FALSEEASTINGS", "0")), {refused}},
        {"N 0.0", block("ISTEREOGRAPHIC", StereoKeys(*set, "N", "0.0")), {refused}},
        {"a key of another projection", block("STEREOGRAPHIC", StereoKeys(*set) + "        PHI1 = 0.9\n"), {refused}},
        {"R as text", block("STEREOGRAPHIC", StereoKeys(*set, "R", "'round'")),
         {"Stereographic Reader - Ole exception", refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool opened = false;
        platform::com::Late t = OpenWith(c.config, "S", c.boxes, &opened);
        // An empty check function means refusal is expected, so the same field tells both the
        // outcome and what to do after opening.
        EXPECT_EQ(opened, static_cast<bool>(c.check));
        if (c.check && opened) c.check(t);
    }
}

TEST(Stereographic, TheOriginBeforeParametersAndPointsThatAreNotNumbers) {
    TransformPtr forward(clsTransformFactory::Instance().Create("STEREOGRAPHIC"));
    TransformPtr inverse(clsTransformFactory::Instance().Create("ISTEREOGRAPHIC"));
    for (auto* t : {forward.get(), inverse.get()}) {
        EXPECT_EQ(t->Forward({0.9, 0.1}).x, 0.0);
        EXPECT_EQ(t->Inverse({0.9, 0.1}).y, 0.0);
        // A record with the ellipsoid EMPTY leaves the transform as it was before any parameters:
        // it answers 0 although every number in the record is usable.
        t->SetParameters(new clsStereographicParameterSet("EMPTY", 1, 1, 1, 1, 1, 1, 1, 1, 1, 1));
        EXPECT_EQ(t->Forward({0.9, 0.1}).x, 0.0);
    }
    // An origin on the equator of a sphere that is the ellipsoid's own: the origin lands on
    // (FE, FN) exactly, and (FE, FN) goes back to it, where the direction is 0 / 0.
    forward->SetParameters(new clsStereographicParameterSet("GRS80", 0, 0.2, 0, 0.2, 1, 1000, 2000, 1, 0, 6378137));
    inverse->SetParameters(new clsStereographicParameterSet("GRS80", 0, 0.2, 0, 0.2, 1, 1000, 2000, 1, 0, 6378137));
    GridPoint origin = forward->Forward({0, 0.2});
    EXPECT_EQ(origin.x, 1000.0);
    EXPECT_EQ(origin.y, 2000.0);
    GridPoint back = inverse->Forward({1000, 2000});
    EXPECT_EQ(back.x, 0.0);
    EXPECT_EQ(back.y, 0.2);

    forward = MakeStereo("STEREOGRAPHIC", "BESSEL", kStereoOrigins[0]);
    inverse = MakeStereo("ISTEREOGRAPHIC", "BESSEL", kStereoOrigins[0]);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    auto finite = [](GridPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (double bad : {nan, inf, -inf})
        for (GridPoint p : {GridPoint{bad, 0.1}, GridPoint{0.9, bad}}) {
            EXPECT_FALSE(finite(forward->Forward(p)));
            // The inverse expects metres, so the finite coordinate is scaled to a grid-sized
            // value: 0.9 becomes 90000. NaN and the infinities are unchanged by the factor.
            EXPECT_FALSE(finite(inverse->Forward({p.x * 1e5, p.y * 1e5})));
            EXPECT_FALSE(finite(forward->Inverse(p)));
        }
    // Bad points and missing parameters must be answered by return values alone, without a message
    // to the user.
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}
