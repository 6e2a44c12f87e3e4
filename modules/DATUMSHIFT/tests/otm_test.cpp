// The oblique Mercator judged by PROJ's two-point omerc on three central lines, with the
// origin of u moved to PROJ's; its properties and the reader's refusals read through
// transfrm.cfg as a client opens it; the constants and points that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/OTM.h"
#include "modules/DATUMSHIFT/tests/client_testing.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using namespace datumshift_testing;

namespace {

// Degrees as the file gives them: the longitudes west positive.
struct OtmLine {
    // The two points phi1, lambda1 and phi2, lambda2 fix the central line, lat0 the centre on it,
    // and k0 is the scale factor. A lambda of 100 means 100 degrees west and −10 means 10 degrees
    // east.
    double lat0, phi1, lambda1, phi2, lambda2, k0, fe, fn;
};

const OtmLine kOtmLines[] = {
    {40, 38, 100, 42, 95, 0.9996, 1000000, 100000},    // north-east
    {45, 44, -10, 46.5, -22, 0.9999, 500000, 200000},  // nearly east
    {30, 25, 85, 35, 84, 1.0001, 300000, 50000},       // nearly north
};

// Turns the angles into radians but leaves the longitudes west positive, as the record wants them.
// The bare pointer passes to whoever calls SetParameters with it.
clsOtmParameters* OtmRecord(const char* ellipsoid, const OtmLine& l) {
    auto* r = new clsOtmParameters;
    r->SetEllipsoid(clsEllipsoidFactory::Instance().Create(ellipsoid));
    r->FalseEasting = l.fe;
    r->FalseNorthing = l.fn;
    r->CentralLatitude = Radians(l.lat0);
    r->Phi1 = Radians(l.phi1);
    r->Phi2 = Radians(l.phi2);
    r->Lambda1 = Radians(l.lambda1);
    r->Lambda2 = Radians(l.lambda2);
    r->ScaleFactor = l.k0;
    return r;
}

TransformPtr MakeOtm(const char* type, const char* ellipsoid, const OtmLine& l) {
    TransformPtr t(clsTransformFactory::Instance().Create(type));
    // The record is filled in completely before it is handed over, since the constants B, AlphaC,
    // Gamma0 and the like are read from the transform straight afterwards.
    t->SetParameters(OtmRecord(ellipsoid, l));
    return t;
}

}  // namespace

// The library measures u from the natural origin, where the central line crosses the
// aposphere's equator; PROJ measures it from the projection's centre. Both rotate by αc, so
// PROJ's grid is moved by u0 = (A/B)·atan(√(D² − 1)/cos αc) along the rotated u axis first.
TEST(ObliqueMercator, AgreesWithProjNearItsCentralLine) {
    for (const char* ellipsoid : kEllipsoidNames)
        for (const OtmLine& l : kOtmLines) {
            TransformPtr forward = MakeOtm("OTM", ellipsoid, l);
            TransformPtr inverse = MakeOtm("IOTM", ellipsoid, l);
            // Gives access to the constants the transform has worked out. It refers into the
            // object that forward owns and is valid only as long as that object lives.
            const auto& c = static_cast<clsOTMForward&>(*forward);
            const clsEllipsoid& e = *c.GetParameters()->GetEllipsoid();
            const double u0 = OtmCentreOffset(c);
            char definition[400];
            // PROJ counts longitudes east positive, so both change sign: the first line's 100 and
            // 95 become −100 and −95.
            std::snprintf(definition, sizeof definition,
                          "+proj=omerc %s +lat_0=%.17g +lat_1=%.17g +lon_1=%.17g +lat_2=%.17g +lon_2=%.17g +k_0=%.17g "
                          "+x_0=%.17g +y_0=%.17g",
                          AxesOf(e).c_str(), l.lat0, l.phi1, -l.lambda1, l.phi2, -l.lambda2, l.k0, l.fe, l.fn);
            const Proj proj(definition);
            std::vector<double> lat, lon;
            // The longitude midway between the two points, east positive: −(100 + 95)/2 = −97.5
            // for the first line and −(−10 − 22)/2 = 16 for the second.
            const double middle = -(l.lambda1 + l.lambda2) / 2;
            // At most 21 by 21 points, 441, around the centre. A point counts only while B times
            // its longitude difference from Lambda0 stays within a quarter turn, where the cosine
            // in the formula for u is positive. The remainder folds the difference into −π to π
            // first, so a line near the 180th meridian isn't thrown out by a full turn.
            for (double dphi = -5; dphi <= 5 + 1e-9; dphi += 0.5)
                for (double dl = -5; dl <= 5 + 1e-9; dl += 0.5)
                    if (std::fabs(c.B * std::remainder(Radians(middle + dl) - c.Lambda0, 2 * kPi)) < kPi / 2) {
                        lat.push_back(Radians(l.lat0 + dphi));
                        lon.push_back(Radians(middle + dl));
                    }
            // Trans works in place, so the geographic points are copied and kept for comparison.
            std::vector<double> east = lon, north = lat;
            proj.Trans(PJ_FWD, east, north);
            Worst grid, geo;
            for (std::size_t i = 0; i < lat.size(); ++i) {
                // The u axis points AlphaC away from grid north, so the shift splits into a sine
                // part east and a cosine part north. With AlphaC at 30 degrees half of u0 goes
                // east and 0.866 of it north.
                east[i] += u0 * std::sin(c.AlphaC);
                north[i] += u0 * std::cos(c.AlphaC);
                GridPoint p = forward->Forward({lat[i], lon[i]});
                grid.See(std::hypot(p.x - east[i], p.y - north[i]), Degrees(lat[i]), Degrees(lon[i]));
                // Fed with PROJ's shifted point and not with p, so the inverse is judged by itself
                // and can't be helped by a matching forward error.
                GridPoint back = inverse->Forward({east[i], north[i]});
                geo.See(Degrees(std::fmax(std::fabs(back.x - lat[i]), std::fabs(back.y - lon[i]))), Degrees(lat[i]),
                        Degrees(lon[i]));
            }
            std::printf("%s line at %g: %zu points, forward %.3g m (%.1f, %.1f), inverse %.3g deg\n", ellipsoid,
                        l.lat0, lat.size(), grid.value, grid.at1, grid.at2, geo.value);
            EXPECT_LE(grid.value, 1e-3) << ellipsoid << " " << l.lat0;
            EXPECT_LE(geo.value, 1e-7) << ellipsoid << " " << l.lat0;
        }
}

// South of the equator the library adds the root of E whatever the sign of φ0, which the
// published form subtracts there; the projection differs from PROJ's by design, so only its
// own round trip is shown.
TEST(ObliqueMercator, SouthOfTheEquatorItTakesItsOwnPointsBack) {
    // Two points at 140 and 146 degrees east, so the grid of test points below is centred on
    // longitude 143.
    const OtmLine south{-30, -32, -140, -28, -146, 0.9996, 400000, 9000000};
    TransformPtr forward = MakeOtm("OTM", "GRS80", south);
    TransformPtr inverse = MakeOtm("IOTM", "GRS80", south);
    double worst = 0;
    for (double dphi = -4; dphi <= 4; dphi += 1)
        for (double dl = -4; dl <= 4; dl += 1) {
            GridPoint geo{Radians(south.lat0 + dphi), Radians(143 + dl)};
            // Both objects are called through Forward: the IOTM type's Forward takes the grid
            // point and returns latitude and longitude.
            GridPoint back = inverse->Forward(forward->Forward(geo));
            worst = std::fmax(worst, std::fmax(std::fabs(back.x - geo.x), std::fabs(back.y - geo.y)));
        }
    std::printf("south: worst round trip %.3g rad\n", worst);
    EXPECT_LE(worst, 1e-7);
}

namespace {

// The extra text goes after the full set of keys. A case can thereby add a foreign key or repeat
// one, such as a second PHI2 of 0 after the good one, and leave the rest valid. Angles are written
// in radians, longitudes west positive.
std::string OtmKeys(const OtmLine& l, const std::string& extra = "") {
    char text[640];
    std::snprintf(text, sizeof text,
                  "        FALSEEASTINGS = %.17g\n        FALSENORTHINGS = %.17g\n        CENTRALLATITUDE = %.17g\n"
                  "        PHI1 = %.17g\n        PHI2 = %.17g\n        LAMBDA1 = %.17g\n        LAMBDA2 = %.17g\n"
                  "        SCALEFACTOR = %.17g\n",
                  l.fe, l.fn, Radians(l.lat0), Radians(l.phi1), Radians(l.phi2), Radians(l.lambda1),
                  Radians(l.lambda2), l.k0);
    return text + extra;
}

class ObliqueMercatorClient : public ClientModule {
protected:
    void SetUp() override { Install(""); }
};

}  // namespace

TEST_F(ObliqueMercatorClient, PropertiesAndRefusalsThroughTheConfigurationFile) {
    const OtmLine l = kOtmLines[0];
    // A twin of the projection in the file, with the same ellipsoid and the same values: the
    // client sees just coordinates, while the expected values need the constants AlphaC, Gamma0, A
    // and B.
    TransformPtr own = MakeOtm("OTM", "CLARKE1866", l);
    const auto& c = static_cast<clsOTMForward&>(*own);
    const std::string refused = "The transform O could not be created.";
    auto block = [](const char* type, const std::string& keys, const char* name = "O") {
        return ProjectionBlock(name, "CLARKE1866", type, keys);
    };
    // The cross-line coordinate v of a grid point.
    auto across = [&](std::pair<double, double> p) {
        // Undoes the rotation that gives easting = v·cos αc + u·sin αc and northing = u·cos αc −
        // v·sin αc, both less the false origin. Multiplying the first by cos αc and the second by
        // sin αc and subtracting cancels u and leaves v, which is zero on the central line.
        return (p.first - l.fe) * std::cos(c.AlphaC) - (p.second - l.fn) * std::sin(c.AlphaC);
    };
    struct Case {
        const char* what;
        std::string config;
        // The boxes the case must raise, in order. SCALEFACTOR as text raises the refusal alone
        // here, without a complaint from the reader, and a section inside the projection raises
        // nothing.
        std::vector<std::string> boxes;
        // Besides testing the open transform, this tells whether the section is to open at all.
        std::function<void(const platform::com::Late&)> check = {};  // none: refused
    };
    // OtmKeys turns degrees into radians, so the wanted radians 0.1 and 0.2 are first turned into
    // degrees and reach the file as 0.1 and 0.2, up to rounding.
    const OtmLine tenths{40, 38, Degrees(0.1), 42, Degrees(0.2), 0.9996, 1000000, 100000};
    const Case cases[] = {
        {"the two points lie on the central line", block("OTM", OtmKeys(l)), {},
         [&](const platform::com::Late& t) {
             // The file has the longitudes west positive, but the client's calls take them east
             // positive, hence the minus sign.
             EXPECT_NEAR(across(Do(t, Radians(l.phi1), -Radians(l.lambda1))), 0, 1e-6);
             EXPECT_NEAR(across(Do(t, Radians(l.phi2), -Radians(l.lambda2))), 0, 1e-6);
             // The counter-check: the same point without the minus sign, at 100 degrees east, must
             // lie more than 1000 km off the line, so a lost sign can't go unnoticed.
             EXPECT_GT(std::fabs(across(Do(t, Radians(l.phi1), Radians(l.lambda1)))), 1e6);
         }},
        {"LAMBDA1 0.1 and LAMBDA2 0.2 are the longitudes -0.1 and -0.2", block("OTM", OtmKeys(tenths)), {},
         [&](const platform::com::Late& t) {
             // This line has another azimuth than l, so it needs its own twin and its own v;
             // across would rotate by the wrong angle.
             TransformPtr mine = MakeOtm("OTM", "CLARKE1866", tenths);
             const auto& m = static_cast<clsOTMForward&>(*mine);
             auto v = [&](std::pair<double, double> p) {
                 return (p.first - tenths.fe) * std::cos(m.AlphaC) - (p.second - tenths.fn) * std::sin(m.AlphaC);
             };
             EXPECT_NEAR(v(Do(t, Radians(38), -0.1)), 0, 1e-6);
             EXPECT_NEAR(v(Do(t, Radians(42), -0.2)), 0, 1e-6);
         }},
        {"a pole takes the polar branch", block("OTM", OtmKeys(l)), {},
         [&](const platform::com::Late& t) {
             for (double pole : {kPi / 2, -kPi / 2}) {
                 // At a pole the general formula would need the tangent's limit, so u is simply
                 // A·φ/B and v depends on Gamma0 alone. Gamma0 enters with a minus sign in the
                 // north and a plus sign in the south.
                 double u = c.A * pole / c.B;
                 double v = (c.A / c.B) * std::log(std::tan(kPi / 4 + (pole > 0 ? -c.Gamma0 : c.Gamma0) / 2));
                 // The longitude 0.3 is arbitrary: it doesn't appear in the expected values, so
                 // the result must not depend on it.
                 auto p = Do(t, pole, 0.3);
                 EXPECT_NEAR(p.first, v * std::cos(c.AlphaC) + u * std::sin(c.AlphaC) + l.fe, 1e-6) << pole;
                 EXPECT_NEAR(p.second, u * std::cos(c.AlphaC) - v * std::sin(c.AlphaC) + l.fn, 1e-6) << pole;
             }
         }},
        {"forward then reverse", block("OTM", OtmKeys(l)) + block("IOTM", OtmKeys(l), "R"), {},
         [&](const platform::com::Late& t) {
             platform::com::Late reverse = Create();
             // Section R stands in the same configuration as O and has the same keys, differing in
             // type alone.
             ASSERT_TRUE(Open(reverse, u"R"));
             double worst = 0;
             // Steps of 0.02 radian up to 0.08, about 4.6 degrees, to each side of latitude 40 and
             // longitude −97.5, the middle of the central line.
             for (double dphi = -0.08; dphi <= 0.08; dphi += 0.02)
                 for (double dl = -0.08; dl <= 0.08; dl += 0.02) {
                     double phi = Radians(l.lat0) + dphi, lam = Radians(-97.5) + dl;
                     auto g = Do(t, phi, lam);
                     auto back = Do(reverse, g.first, g.second);
                     worst = std::fmax(worst, std::fmax(std::fabs(back.first - phi), std::fabs(back.second - lam)));
                 }
             std::printf("worst round trip %.3g rad\n", worst);
             // 1e-7 radian is about 0.6 m on the ground.
             EXPECT_LE(worst, 1e-7);
         }},
        {"PHI2 0", block("OTM", OtmKeys(l, "        PHI2 = 0\n")), {refused}},
        {"SCALEFACTOR as text", block("IOTM", OtmKeys(l, "        SCALEFACTOR = 'one'\n")), {refused}},
        {"a key of another projection", block("OTM", OtmKeys(l, "        CENTRALMERIDIAN = 0.2\n")), {refused}},
        {"a section inside is passed over", block("OTM", OtmKeys(l, "        BEGIN NOTE\n        END\n")), {},
         [&](const platform::com::Late& t) { EXPECT_NEAR(across(Do(t, Radians(l.phi1), -Radians(l.lambda1))), 0, 1e-6); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        bool opened = false;
        platform::com::Late t = OpenWith(k.config, "O", k.boxes, &opened);
        EXPECT_EQ(opened, static_cast<bool>(k.check));
        // Runs only on a transform that did open; a wrong outcome has already been reported by the
        // comparison above.
        if (k.check && opened) k.check(t);
    }
}

TEST(ObliqueMercator, ConstantsWithoutAnEllipsoidAndPointsThatAreNotNumbers) {
    TransformPtr forward(clsTransformFactory::Instance().Create("OTM"));
    // Before any record is set the answer is the zero point.
    EXPECT_EQ(forward->Forward({0.7, -1.7}).x, 0.0);
    // Kept without an ellipsoid, with no constants.
    auto* bare = new clsOtmParameters;
    bare->ScaleFactor = 1;
    forward->SetParameters(bare);
    // The very pointer comes back: the transform keeps the record itself and makes no copy, so the
    // test must not delete it.
    EXPECT_EQ(static_cast<clsOTM&>(*forward).GetParameters(), bare);
    // Without an ellipsoid nothing is derived and B stays 0, and the calls that follow give zero
    // points instead of dividing by it.
    EXPECT_EQ(static_cast<clsOTM&>(*forward).B, 0.0);
    EXPECT_EQ(forward->Forward({0.7, -1.7}).y, 0.0);
    EXPECT_EQ(forward->Inverse({1, 1}).y, 0.0);

    // At φ0 = 0, D is 1 and may round below it: raised to 1, E is t0^B and never NaN.
    OtmLine equator = kOtmLines[0];
    // On the equator t0 is tan(π/4), which is 1 up to rounding, so E must come out close to 1
    // whatever B is.
    equator.lat0 = 0;
    forward = MakeOtm("OTM", "GRS80", equator);
    // Refers to the transform held by forward just now. The next assignment to forward destroys
    // it, so the checks on c have to stay ahead of that.
    const auto& c = static_cast<clsOTM&>(*forward);
    EXPECT_TRUE(std::isfinite(c.E));
    // The tolerance is far above double precision because of the root: if D² is off from 1 by
    // 4e-16, its root √(D² − 1) is already 2e-8.
    EXPECT_NEAR(c.E, std::pow(std::tan(kPi / 4), c.B), 1e-7);

    forward = MakeOtm("OTM", "GRS80", kOtmLines[1]);
    TransformPtr reverse = MakeOtm("IOTM", "GRS80", kOtmLines[1]);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    auto finite = [](GridPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (double bad : {nan, inf, -inf})
        for (GridPoint p : {GridPoint{bad, 0.2}, GridPoint{0.8, bad}}) {
            EXPECT_FALSE(finite(forward->Forward(p)));
            // The factor lifts the sound partner to grid size, 0.8 to 80000 and 0.2 to 20000; NaN
            // and the infinities are unchanged by it.
            EXPECT_FALSE(finite(reverse->Forward({p.x * 1e5, p.y * 1e5})));
            EXPECT_FALSE(finite(forward->Inverse(p)));
        }
    // Longitudes far out of range in the file still give constants promptly.
    OtmLine far = kOtmLines[0];
    // In radians this is still about 1.7e298. Taking off 2π at a time would never change such a
    // number, since neighbouring doubles there lie much further apart, and a loop doing so would
    // not end.
    far.lambda1 = 1e300;
    TransformPtr wide = MakeOtm("OTM", "GRS80", far);
    // However far out the input was, the longitude of the natural origin must come back folded
    // into −π to π.
    EXPECT_LE(std::fabs(static_cast<clsOTM&>(*wide).Lambda0), kPi);
    // Neither the missing ellipsoid nor the bad numbers may raise a message box.
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}
