// Transverse Mercator judged by PROJ's exact algorithm over each table ellipsoid and two
// scales, a known Airy grid point to the millimetre, the parameter set's life and the reader of its block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "modules/DATUMSHIFT/tests/reader_testing.h"
#include "modules/structread/tests/structread_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using namespace datumshift_testing;

namespace {

struct Origin {
    double lat0, lon0, x0, y0;  // degrees, metres
};

// The record takes longitude before latitude, the reverse of Origin, and wants radians. It is
// created with new because the transform takes it over and deletes it, as the test on ownership
// below relies on.
TransformPtr Tm(const char* type, const char* ellipsoid, double k0, const Origin& o) {
    TransformPtr t(clsTransformFactory::Instance().Create(type));
    t->SetParameters(new clsTmParameterSet(o.x0, o.y0, Radians(o.lon0), Radians(o.lat0), k0, ellipsoid));
    return t;
}

std::string ProjTmerc(const char* ellipsoid, double k0, const Origin& o) {
    // Only the axes are read from this ellipsoid. The scale goes to PROJ as a separate parameter,
    // so it must not already be contained in the axes, as it is in the ellipsoid of a parameter
    // set.
    std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> e(clsEllipsoidFactory::Instance().Create(ellipsoid));
    char text[256];
    std::snprintf(text, sizeof text, "+proj=tmerc %s +k_0=%.17g +lat_0=%.17g +lon_0=%.17g +x_0=%.17g +y_0=%.17g",
                  AxesOf(*e).c_str(), k0, o.lat0, o.lon0, o.x0, o.y0);
    return text;
}

// Largest misfits met so far, in metres for the grid and in degrees for latitude and longitude.
// Judge adds to the band it is given, so a fresh one is needed for each case.
struct Band {
    Worst east, north, lat, lon;
};

// Latitudes −80° to 80° by 1°, longitudes from the central meridian by 0.25° whose distance
// lies within [from, to] degrees.
void Judge(const char* ellipsoid, double k0, const Origin& o, double from, double to, Band& band) {
    // Points go through PROJ in one batch. For a band from 0 to 3 that is 161 latitudes by 25
    // longitudes, 4025 points; from 3 to 6 it is 26 longitudes, 13 on each side.
    std::vector<double> lat, lon;
    for (int d = -80; d <= 80; ++d)
        for (double dl = -to; dl <= to + 1e-9; dl += 0.25)
            if (std::fabs(dl) >= from - 1e-9) {
                lat.push_back(Radians(d));
                lon.push_back(Radians(o.lon0 + dl));
            }
    Proj proj(ProjTmerc(ellipsoid, k0, o));
    // Trans overwrites its input, so copies are sent: e starts as longitude and ends as easting, n
    // starts as latitude and ends as northing. The original lists are still needed for our own
    // forward call.
    std::vector<double> e = lon, n = lat;
    proj.Trans(PJ_FWD, e, n);
    // PROJ also takes its grid back to longitude and latitude, and that result, not the starting
    // point, is the measure for our inverse.
    std::vector<double> backLon = e, backLat = n;
    proj.Trans(PJ_INV, backLon, backLat);
    TransformPtr forward = Tm("TransverseMercator", ellipsoid, k0, o);
    TransformPtr inverse = Tm("ITransverseMercator", ellipsoid, k0, o);
    for (std::size_t i = 0; i < lat.size(); ++i) {
        GridPoint grid = forward->Forward({lat[i], lon[i]});
        band.east.See(grid.x - e[i], Degrees(lat[i]), Degrees(lon[i]));
        band.north.See(grid.y - n[i], Degrees(lat[i]), Degrees(lon[i]));
        // Fed with PROJ's grid, so errors of our forward projection do not enter the judgement of
        // the inverse.
        GridPoint geo = inverse->Forward({e[i], n[i]});
        band.lat.See(Degrees(geo.x - backLat[i]), Degrees(lat[i]), Degrees(lon[i]));
        band.lon.See(Degrees(geo.y - backLon[i]), Degrees(lat[i]), Degrees(lon[i]));
    }
}

void Print(const char* what, const Band& b) {
    std::printf("%s: easting %.3g m (%.2f, %.2f), northing %.3g m (%.2f, %.2f), latitude %.3g deg, longitude %.3g deg\n",
                what, b.east.value, b.east.at1, b.east.at2, b.north.value, b.north.at1, b.north.at2, b.lat.value,
                b.lon.value);
}

// The first origin has a northern latitude, a western meridian and a negative false northing; the
// second lies on the equator with a northing of 0, and it alone serves the wider band.
const Origin kOrigins[] = {{49, -2, 400000, -100000}, {0, 3, 500000, 0}};

// Degrees from degrees, minutes and seconds: 52, 39, 27.2531 gives 52.6575703. Minutes and seconds
// are added, so the form fits only angles that are not negative; −2, 30 would give −1.5.
double Dms(int d, int m, double s) { return d + m / 60.0 + s / 3600.0; }

}  // namespace

TEST(TransverseMercator, WithinThreeDegreesAgreesWithProjToAMillimetre) {
    for (const char* ellipsoid : kEllipsoidNames)
        for (double k0 : {1.0, 0.9996})
            for (const Origin& o : kOrigins) {
                Band band;
                Judge(ellipsoid, k0, o, 0, 3, band);
                std::string what = std::string(ellipsoid) + " k0 " + std::to_string(k0) + " lat0 " +
                                   std::to_string(o.lat0);
                Print(what.c_str(), band);
                EXPECT_LE(band.east.value, 1e-3) << what;
                EXPECT_LE(band.north.value, 1e-3) << what;
                // On the ground 2e-8 degrees of latitude is about 2 mm, so the limits for the
                // angles are close to the millimetre asked of the grid.
                EXPECT_LE(band.lat.value, 2e-8) << what;
                EXPECT_LE(band.lon.value, 2e-8) << what;
            }
}

// The series is truncated: from 3° to 6° off the central meridian it departs from PROJ's
// exact algorithm by design, most at the equator 6° out.
TEST(TransverseMercator, FromThreeToSixDegreesTheTruncatedSeriesStaysNear) {
    for (const char* ellipsoid : kEllipsoidNames)
        for (double k0 : {1.0, 0.9996}) {
            Band band;
            Judge(ellipsoid, k0, kOrigins[1], 3, 6, band);
            std::string what = std::string(ellipsoid) + " k0 " + std::to_string(k0) + " 3-6 deg";
            Print(what.c_str(), band);
            // Fifteen times the limit of the inner band, and 3e-7 degrees, about 3 cm, for the
            // angles. These bounds catch a wrong series term while leaving room for the
            // truncation.
            EXPECT_LE(band.east.value, 15e-3) << what;
            EXPECT_LE(band.north.value, 15e-3) << what;
            EXPECT_LE(band.lat.value, 3e-7) << what;
            EXPECT_LE(band.lon.value, 3e-7) << what;
        }
}

TEST(TransverseMercator, AKnownGridPointAndTheCentralMeridian) {
    const Origin o{49, -2, 400000, -100000};
    TransformPtr forward = Tm("TransverseMercator", "AIRY", 0.9996012717, o);
    const GridPoint geo{Radians(Dms(52, 39, 27.2531)), Radians(Dms(1, 43, 4.5177))};
    GridPoint grid = forward->Forward(geo);
    // The expected coordinates are given to three decimals, so half a millimetre is all that their
    // rounding allows.
    EXPECT_NEAR(grid.x, 651409.903, 5e-4);
    EXPECT_NEAR(grid.y, 313177.270, 5e-4);
    const double arcSecond = Radians(1.0 / 3600);
    // Two routes lead back: the inverse class, and the forward object's own Inverse. Both must
    // return within 1e-4 of a second, about 3 mm on the ground.
    for (GridPoint back : {Tm("ITransverseMercator", "AIRY", 0.9996012717, o)->Forward(grid), forward->Inverse(grid)}) {
        EXPECT_NEAR(back.x, geo.x, 1e-4 * arcSecond);
        EXPECT_NEAR(back.y, geo.y, 1e-4 * arcSecond);
    }
    // The inverse class's own inverse is the forward projection, through a partner.
    GridPoint again = Tm("ITransverseMercator", "AIRY", 0.9996012717, o)->Inverse(geo);
    // Exact equality, because the partner has the same parameters and so must run the same
    // arithmetic as the forward object.
    EXPECT_EQ(again.x, grid.x);
    EXPECT_EQ(again.y, grid.y);

    // On the central meridian: exactly E0, and N0 plus the arc.
    auto& tm = static_cast<clsTransverseMercator&>(*forward);
    for (double lat : {-60.0, 0.0, 49.0, 55.5}) {
        GridPoint p = forward->Forward({Radians(lat), Radians(-2)});
        EXPECT_EQ(p.x, 400000.0) << lat;
        // The arc runs from the origin's latitude to the point and is negative south of 49°. It is
        // computed on the set's own ellipsoid, whose axes already contain k0, so no scale factor
        // appears in the expected value.
        EXPECT_EQ(p.y, -100000 + MeridionalArc(*tm.GetParameters()->GetEllipsoid(), Radians(49), Radians(lat))) << lat;
    }
    // A northing of exactly N0 with φ0 = 0 is the equator.
    GridPoint equator = Tm("ITransverseMercator", "GRS80", 1.0, {0, 3, 500000, 0})->Forward({500000, 0});
    EXPECT_EQ(equator.x, 0.0);
    EXPECT_NEAR(equator.y, Radians(3), 1e-15);
}

TEST(TransverseMercator, ParametersOwnedScaledAndReplaced) {
    TransformPtr t(clsTransformFactory::Instance().Create("TransverseMercator"));
    // Nothing to work with: the neutral point, without a box.
    GridPoint none = t->Forward({0.9, 0.1});
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
    EXPECT_EQ(t->Inverse({400000, 100000}).x, 0.0);
    // SetParameters reports 0 for the EMPTY ellipsoid too, so the return value does not tell
    // whether the transform can work; the calls after it still give the neutral point.
    EXPECT_EQ(t->SetParameters(new clsTmParameterSet(0, 0, 0, 0, 0.9996, "EMPTY")), 0);
    EXPECT_EQ(t->Forward({0.9, 0.1}).x, 0.0);
    EXPECT_EQ(t->Inverse({1, 1}).y, 0.0);

    // The transform owns the record from the next line on. The raw pointer is kept only to look
    // inside and is valid until another record replaces it.
    auto* first = new clsTmParameterSet(0, 0, 0, 0, 0.9996, "GRS80");
    t->SetParameters(first);
    EXPECT_EQ(first->GetEllipsoid()->GetScale(), 0.9996);
    // The semi-major axis is stored already scaled: 6378137 · 0.9996 = 6375585.7452.
    EXPECT_NEAR(first->GetEllipsoid()->GetA(), 6375585.7452, 1e-6);
    auto* second = new clsTmParameterSet(0, 0, 0, 0, 0.5, "GRS80");
    t->SetParameters(second);  // the first set is deleted (the sanitizer build sees a leak otherwise)
    const auto& tm = static_cast<clsTransverseMercator&>(*t);
    EXPECT_EQ(tm.GetParameters(), second);
    EXPECT_EQ(second->GetEllipsoid()->GetScale(), 0.5);
    // Handing in the pointer already held must not release it first, or the set would be read
    // after its deletion.
    t->SetParameters(second);  // the same set again stays
    EXPECT_EQ(tm.GetParameters(), second);
    // A record of another kind is taken and dropped.
    t->SetParameters(new clsUTMParameterSet());
    // The earlier set does not survive a record of the wrong kind: the transform is left with no
    // parameters at all.
    EXPECT_EQ(tm.GetParameters(), nullptr);
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}

TEST(TransverseMercator, PointsThatAreNotNumbersComeBackAsSuch) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Origin o{0, 3, 500000, 0};
    TransformPtr forward = Tm("TransverseMercator", "GRS80", 0.9996, o);
    TransformPtr inverse = Tm("ITransverseMercator", "GRS80", 0.9996, o);
    TransformPtr utm(clsTransformFactory::Instance().Create("UTM"));
    // These two records live on the stack, and their addresses are passed on, unlike the heap
    // records that Tm gives away.
    clsUTMParameterSet zone("GRS80", 0, 31, 0);
    utm->SetParameters(&zone);
    TransformPtr utmInverse(clsTransformFactory::Instance().Create("UTM"));
    clsUTMParameterSet gridZone("GRS80", 1, 31, 0);
    utmInverse->SetParameters(&gridZone);
    auto finite = [](GridPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (double bad : {nan, inf, -inf}) {
        // Latitude alone, longitude alone and both together are spoiled; the finite values, 0.7
        // and 0.05 rad, lie near the meridian of 3° used here.
        for (GridPoint p : {GridPoint{bad, 0.05}, GridPoint{0.7, bad}, GridPoint{bad, bad}}) {
            EXPECT_FALSE(finite(forward->Forward(p))) << p.x << " " << p.y;
            EXPECT_FALSE(finite(forward->Inverse(p))) << p.x << " " << p.y;
            EXPECT_FALSE(finite(utmInverse->Forward(p))) << p.x << " " << p.y;
            EXPECT_FALSE(finite(utm->Inverse(p))) << p.x << " " << p.y;
            // Only infinite latitudes are left out. NaN is not infinite, so it still has to come
            // back as a result that is not finite.
            if (!std::isinf(p.x)) {
                EXPECT_FALSE(finite(utm->Forward(p))) << p.x << " " << p.y;
            }
        }
        // The finite coordinate is grid-sized here, so the spoiled one is the only reason for the
        // result.
        EXPECT_FALSE(finite(inverse->Forward({500000, bad})));
        EXPECT_FALSE(finite(inverse->Forward({bad, 4e6})));
    }
    // An infinite latitude lies beyond ±80°: the zone's (0, 0).
    EXPECT_EQ(utm->Forward({inf, 0.05}).x, 0.0);
}

namespace {

struct Read {
    std::unique_ptr<clsTmParameterSet> set;
    std::string next;  // what the reader stands on afterwards
};

// Puts the body between the lines that open and close a block and adds one entry after it. That
// entry shows whether the reader stopped exactly at the end of the block.
Read ReadBlock(const std::string& body) {
    std::string path = structread_testing::writeFile("t.cfg", "Begin PROJECTION TM\n" + body + "End\nafter = 1\n");
    auto reader = datumshift_testing::NewReader();
    EXPECT_EQ(reader->Open(path.c_str()), S_OK);
    std::int32_t type = 0;
    // Moves onto the opening of the block, which is where TmReader has to be called.
    reader->MoveNext(&type);
    EXPECT_EQ(type, structread::etSubSection);
    Read r;
    r.set = TmReader(*reader);
    // One step further must land on the entry behind the block. Had TmReader stopped early or read
    // too far, another name or none would be found.
    reader->MoveNext(&type);
    clsNamedValue item;
    reader->GetElement(0, &item);
    r.next = item.GetName() ? item.GetName() : "";
    return r;
}

}  // namespace

TEST(TransverseMercator, TheReaderTakesTheFiveKeys) {
    Read all = ReadBlock(
        " centrallatitude = 0.8552113334772214\n CentralMeridian = -0.03490658503988659\n"
        " SCALEFACTOR = 0.9996012717\n FALSENORTHING = -100000\n FalseEasting = 400000\n");
    // An assertion, not an expectation, because the lines below dereference the set.
    ASSERT_TRUE(all.set);
    EXPECT_EQ(all.set->m_dCentralLatitude, 0.8552113334772214);
    EXPECT_EQ(all.set->m_dCentralMeridian, -0.03490658503988659);
    EXPECT_EQ(all.set->m_dScaleFactor, 0.9996012717);
    EXPECT_EQ(all.set->m_dFalseNorthing, -100000.0);
    EXPECT_EQ(all.set->m_dFalseEasting, 400000.0);
    // The block carries no ellipsoid, so the reader leaves it unset.
    EXPECT_EQ(all.set->GetEllipsoid(), nullptr);
    EXPECT_EQ(all.next, "after");

    // Keys that are missing are no reason to refuse: the false easting stays 0. The End of the
    // inner section must not be taken for the end of the block.
    Read some = ReadBlock(" SCALEFACTOR = 1\n Begin Note\n x = 'y'\n End\n");  // a section inside is passed over
    ASSERT_TRUE(some.set);
    EXPECT_EQ(some.set->m_dScaleFactor, 1.0);
    EXPECT_EQ(some.set->m_dFalseEasting, 0.0);
    EXPECT_EQ(some.next, "after");
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}

TEST(TransverseMercator, TheReaderRefusesWhatItCannotTake) {
    auto& prompter = platform::testing::scriptedPrompter();
    // An unknown key is refused without a message, in contrast to the text value below, which
    // brings one up.
    EXPECT_FALSE(ReadBlock(" SCALEFACTOR = 1\n ZONE = 30\n").set);
    EXPECT_TRUE(prompter.boxes().empty());
    // The answer has to be queued before the read that opens the box.
    prompter.expect(platform::ui::IDOK);
    EXPECT_FALSE(ReadBlock(" FALSEEASTING = 'far'\n").set);
    // Stops the test if no box appeared, since the lines below index the first one.
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text, "TM Reader - Ole exception");
    EXPECT_EQ(prompter.boxes()[0].caption, "DATUMSHIFT");
    EXPECT_EQ(prompter.boxes()[0].style(), 48u);

    // The file ends inside the block.
    std::string path = structread_testing::writeFile("open.cfg", "Begin PROJECTION TM\n SCALEFACTOR = 1\n");
    auto reader = datumshift_testing::NewReader();
    ASSERT_EQ(reader->Open(path.c_str()), S_OK);
    std::int32_t type = 0;
    reader->MoveNext(&type);
    // Without an End the keys read so far do not count, and no set is returned.
    EXPECT_FALSE(TmReader(*reader));
    // Still the single box from the text value, so a block cut short is refused silently.
    EXPECT_EQ(prompter.boxes().size(), 1u);
}
