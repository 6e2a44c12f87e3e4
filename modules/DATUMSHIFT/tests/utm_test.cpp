// UTM judged by PROJ over every zone and both hemispheres for each table ellipsoid, and the
// zone's edges: its central meridian, false northing, the ±80° limit and the direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using namespace datumshift_testing;

namespace {

// The parameter set is a local that is gone on return, so the transform handed back must work
// without it. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value.
TransformPtr Zone(const char* ellipsoid, std::int32_t direction, std::int32_t zone, std::int32_t hemisphere) {
    TransformPtr t(clsTransformFactory::Instance().Create("UTM"));
    clsUTMParameterSet set(ellipsoid, direction, zone, hemisphere);
    EXPECT_EQ(t->SetParameters(&set), 0);
    return t;
}

}  // namespace

TEST(UTM, EveryZoneAgreesWithProj) {
    for (const char* ellipsoid : kEllipsoidNames) {
        std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> e(clsEllipsoidFactory::Instance().Create(ellipsoid));
        // One record of the worst difference per quantity, kept over all 60 zones and both
        // hemispheres. The limits are therefore checked once per ellipsoid, after the loops.
        Worst east, north, lat, lon;
        for (int zone = 1; zone <= 60; ++zone)
            for (int hemisphere = 0; hemisphere <= 1; ++hemisphere) {
                // Zone 1 gives -177, zone 31 gives 3 and zone 60 gives 177.
                const double meridian = 6.0 * zone - 183;
                std::vector<double> la, lo;
                // Steps of 0.5 are exact in binary, so both loops reach their end value: 319
                // latitudes by 13 longitudes, 4147 points a zone. The latitudes stop short of 80,
                // where the transform answers (0, 0) instead of a grid point.
                for (double d = -79.5; d <= 79.5; d += 0.5)
                    for (double dl = -3; dl <= 3; dl += 0.5) {
                        la.push_back(Radians(d));
                        lo.push_back(Radians(meridian + dl));
                    }
                Proj proj("+proj=utm +zone=" + std::to_string(zone) + (hemisphere ? " +south " : " ") + AxesOf(*e));
                // PROJ takes longitude first, the transforms here latitude first. Trans works in
                // place, so x and y turn from longitude and latitude into easting and northing.
                std::vector<double> x = lo, y = la;
                proj.Trans(PJ_FWD, x, y);
                // The inverse is fed PROJ's grid points and judged by PROJ's own inverse of them,
                // so an error of the forward transform under test cannot leak into its result.
                std::vector<double> backLon = x, backLat = y;
                proj.Trans(PJ_INV, backLon, backLat);
                // Both directions are called through Forward: 0 takes latitude and longitude to
                // the grid, 1 takes the grid to latitude (x) and longitude (y).
                TransformPtr forward = Zone(ellipsoid, 0, zone, hemisphere);
                TransformPtr inverse = Zone(ellipsoid, 1, zone, hemisphere);
                for (std::size_t i = 0; i < la.size(); ++i) {
                    GridPoint g = forward->Forward({la[i], lo[i]});
                    east.See(g.x - x[i], zone, Degrees(la[i]));
                    north.See(g.y - y[i], zone, Degrees(la[i]));
                    GridPoint p = inverse->Forward({x[i], y[i]});
                    lat.See(Degrees(p.x - backLat[i]), zone, Degrees(la[i]));
                    lon.See(Degrees(p.y - backLon[i]), zone, Degrees(la[i]));
                    // A sample of 42 points in each zone is enough here. The two results must be
                    // equal to the last bit, not just close.
                    if (i % 101 == 0) {  // Inverse is the other direction's forward
                        GridPoint q = forward->Inverse({x[i], y[i]});
                        ASSERT_EQ(q.x, p.x);
                        ASSERT_EQ(q.y, p.y);
                    }
                }
            }
        std::printf("%s: easting %.3g m, northing %.3g m, latitude %.3g deg, longitude %.3g deg\n", ellipsoid,
                    east.value, north.value, lat.value, lon.value);
        // A millimetre on the grid. The 2e-8 degrees allowed for the way back are about 2 mm on
        // the ground.
        EXPECT_LE(east.value, 1e-3) << ellipsoid << " zone " << east.at1 << " latitude " << east.at2;
        EXPECT_LE(north.value, 1e-3) << ellipsoid << " zone " << north.at1 << " latitude " << north.at2;
        EXPECT_LE(lat.value, 2e-8) << ellipsoid;
        EXPECT_LE(lon.value, 2e-8) << ellipsoid;
    }
}

TEST(UTM, TheZoneEdges) {
    struct Case {
        const char* what;
        std::int32_t direction, zone, hemisphere;
        double lat, lon;  // degrees, or metres for direction 1
        double x, y;      // expected; NAN: a northing well away from 0
        double tolerance;
    };
    // Marks a northing of which only the size is checked.
    const double ok = NAN;
    // The latitude limit is exclusive: 80 itself already gives (0, 0), compared with tolerance 0,
    // while 79.9999 is still projected. For zone 61 the zone formula would give 183 degrees, but
    // the expected meridian is 0.
    const Case cases[] = {
        {"zone 31 at the equator", 0, 31, 0, 0, 3, 500000, 0, 1e-9},
        {"zone 1's meridian", 0, 1, 0, 0, -177, 500000, 0, 1e-9},
        {"zone 60's meridian", 0, 60, 0, 0, 177, 500000, 0, 1e-9},
        {"the equator in the south", 0, 31, 1, 0, 3, 500000, 10000000, 1e-9},
        {"exactly 80", 0, 31, 0, 80, 3, 0, 0, 0},
        {"exactly -80", 0, 31, 0, -80, 3, 0, 0, 0},
        {"beyond 80", 0, 31, 0, 85, 3, 0, 0, 0},
        {"79.9999", 0, 31, 0, 79.9999, 3, 500000, ok, 1e-9},
        {"-79.9999", 0, 31, 1, -79.9999, 3, 500000, ok, 1e-9},
        {"a zone outside 1 to 60 is on Greenwich", 0, 61, 0, 0, 0, 500000, 0, 1e-9},
    };
    for (const Case& c : cases) {
        GridPoint p = Zone("GRS80", c.direction, c.zone, c.hemisphere)->Forward({Radians(c.lat), Radians(c.lon)});
        EXPECT_NEAR(p.x, c.x, c.tolerance) << c.what;
        // NaN compares unequal to itself, so it has to be found with isnan. The southern case
        // clears 1e6 by little: 10000000 less about 8881600 leaves some 1118400.
        if (std::isnan(c.y))
            EXPECT_GT(std::fabs(p.y), 1e6) << c.what;
        else
            EXPECT_NEAR(p.y, c.y, c.tolerance) << c.what;
    }
    // Direction 1 takes any grid point, whatever latitude it comes to.
    TransformPtr grid = Zone("GRS80", 1, 31, 0);
    // Latitude 80 lies at a northing of about 8881600, so this point comes out near 85.5 degrees.
    GridPoint far = grid->Forward({500000, 9500000});
    EXPECT_GT(Degrees(far.x), 80);
    EXPECT_NEAR(Degrees(far.y), 3, 1e-9);
    // Latitude is compared in radians here, longitude in degrees.
    GridPoint origin = grid->Forward({500000, 0});
    EXPECT_NEAR(origin.x, 0, 1e-15);
    EXPECT_NEAR(Degrees(origin.y), 3, 1e-12);

    // In these cases a longitude on the edge of two zones goes to the one nearer Greenwich: 6 to
    // 3, -6 to -3, 180 to 177, -180 to -177. Longitude 0 goes to the zone west of it, and 181
    // wraps round to -179 and so to -177.
    clsUTM utm;
    for (auto [lon, meridian] : {std::pair{0.0, -3.0}, {6.0, 3.0}, {-6.0, -3.0}, {180.0, 177.0}, {181.0, -177.0},
                                 {2.5, 3.0}, {-0.5, -3.0}, {-180.0, -177.0}})
        EXPECT_NEAR(Degrees(utm.ZoneCentralMeridian(Radians(lon))), meridian, 1e-12) << lon;
}

TEST(UTM, ParametersInnerTransformAndCopies) {
    clsUTM utm;
    // Nothing set yet: the neutral point.
    EXPECT_EQ(utm.Forward({0.1, 0.05}).x, 0.0);
    EXPECT_EQ(utm.Inverse({500000, 0}).y, 0.0);
    EXPECT_EQ(utm.GetParameters().m_nZone, 30);
    EXPECT_EQ(utm.GetParameters().m_nDirection, 0);
    EXPECT_EQ(utm.GetParameters().m_nHemisphere, 0);

    clsUTMParameterSet set("AIRY", 0, 30, 0);
    utm.SetParameters(&set);
    // The direction picks the class of the inner transform: clsTransverseMercator for 0,
    // clsITransverseMercator for 1.
    const auto* inner = dynamic_cast<const clsTransverseMercator*>(utm.GetInner());
    ASSERT_TRUE(inner);
    const clsTmParameterSet* tm = inner->GetParameters();
    // The inner ellipsoid carries the scale 0.9996, so it must be another object than the
    // caller's, whose scale stays 1.
    EXPECT_NE(tm->GetEllipsoid(), set.GetEllipsoid());  // a fresh ellipsoid of the name
    EXPECT_EQ(tm->GetEllipsoid()->GetName(), "AIRY");
    EXPECT_EQ(tm->GetEllipsoid()->GetScale(), 0.9996);
    EXPECT_EQ(set.GetEllipsoid()->GetScale(), 1.0);  // the caller's set is left alone
    EXPECT_EQ(tm->m_dScaleFactor, 0.9996);
    EXPECT_EQ(tm->m_dFalseEasting, 500000.0);
    EXPECT_EQ(tm->m_dFalseNorthing, 0.0);
    EXPECT_EQ(tm->m_dCentralLatitude, 0.0);
    EXPECT_DOUBLE_EQ(tm->m_dCentralMeridian, Radians(-3));

    // Set again: the inner transform is replaced (the sanitizer build sees the old one go).
    clsUTMParameterSet south("AIRY", 1, 33, 1);
    // From here on inner and tm point into the replaced transform and must not be used. Zone 33
    // has the meridian 6 * 33 - 183 = 15.
    utm.SetParameters(&south);
    const auto* inverse = dynamic_cast<const clsITransverseMercator*>(utm.GetInner());
    ASSERT_TRUE(inverse);
    EXPECT_EQ(inverse->GetParameters()->m_dFalseNorthing, 10000000.0);
    EXPECT_DOUBLE_EQ(inverse->GetParameters()->m_dCentralMeridian, Radians(15));

    // A set without an ellipsoid: the zone answers (0, 0).
    clsUTMParameterSet bare("EMPTY", 0, 31, 0);
    utm.SetParameters(&bare);
    // The point is about 5.7 degrees north, well inside the latitude limit, so the zeros come from
    // the lack of an ellipsoid.
    EXPECT_EQ(utm.Forward({0.1, 0.05}).x, 0.0);
    EXPECT_EQ(utm.Forward({0.1, 0.05}).y, 0.0);

    // A copy holds its own inner transform.
    utm.SetParameters(&set);
    const GridPoint p{Radians(51), Radians(-1)};
    const GridPoint expected = utm.Forward(p);
    auto copy = std::make_unique<clsUTM>(utm);
    EXPECT_NE(copy->GetInner(), utm.GetInner());
    // The original is set again before the copy is asked. If the two shared an inner transform,
    // the copy would now answer for zone 33 or use one that is gone.
    utm.SetParameters(&south);
    EXPECT_EQ(copy->Forward(p).x, expected.x);
    EXPECT_EQ(copy->Forward(p).y, expected.y);
    // None of the steps above, the set without an ellipsoid included, may have put up a box.
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}
