// Datum shifts judged by PROJ: geographic and geocentric coordinates both ways on the five
// ellipsoids, the seven-parameter shift and the centred form against PROJ's pipelines, the
// inverse undoing the forward, calibration and the shift's block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/CHAIN.h"
#include "modules/DATUMSHIFT/DATUM.h"
#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using datumshift_testing::AxesOf;
using datumshift_testing::Degrees;
using datumshift_testing::Proj;
using datumshift_testing::Radians;
using datumshift_testing::Worst;

namespace {

// One arc second in radians, about 4.848e-6. The module takes rotations in radians and PROJ in arc
// seconds, so the tests divide by this when they build a PROJ string.
constexpr double kArcSecond = kPi / 180 / 3600;

// Owns the ellipsoid and gives it back through EllipsoidDestroyer. The reference from operator* is
// good only while the wrapper lives. A temporary, as in AxesOf(*Ellipsoid(from)), lasts to the end
// of the full expression, which is long enough there.
struct Ellipsoid {
    std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> e;
    explicit Ellipsoid(const char* name) : e(clsEllipsoidFactory::Instance().Create(name)) {}
    const clsEllipsoid& operator*() const { return *e; }
};

// x1 to x3 are the pivot C of the centred form, in metres. Rows that leave them out get 0, which
// is how the plain shifts are written.
struct Shift {
    const char* what;
    double dx, dy, dz, rx, ry, rz, scale;  // metres, radians, dimensionless
    double x1 = 0, x2 = 0, x3 = 0;
};

// Makes new ellipsoids on each call and keeps no pointer to them, so records built from the same
// names do not share any.
clsDatumParameters Record(const char* from, const char* to, const Shift& s) {
    clsDatumParameters d;
    d.SetOldEllipsoid(clsEllipsoidFactory::Instance().Create(from));
    d.SetNewEllipsoid(clsEllipsoidFactory::Instance().Create(to));
    d.m_dDeltaX = s.dx;
    d.m_dDeltaY = s.dy;
    d.m_dDeltaZ = s.dz;
    d.m_dRotateX = s.rx;
    d.m_dRotateY = s.ry;
    d.m_dRotateZ = s.rz;
    d.m_dScale = s.scale;
    d.m_dX1 = s.x1;
    d.m_dX2 = s.x2;
    d.m_dX3 = s.x3;
    return d;
}

// The transform is given the address of a local copy that dies on return, so it must have taken
// over the contents by the end of SetParameters.
TransformPtr Datum(const clsDatumParameters& d) {
    TransformPtr t(clsTransformFactory::Instance().Create("DATUMTODATUM"));
    clsDatumParameters copy(d);
    t->SetParameters(&copy);
    return t;
}

// The cast is unchecked, so pass only transforms created as DATUMTODATUM.
clsDatumToDatum& AsDatum(const TransformPtr& t) { return static_cast<clsDatumToDatum&>(*t); }

// The 1° grid over 0°–60° N, 10° W–30° E, in radians.
void Grid(std::vector<double>& lat, std::vector<double>& lon) {
    // Appends 61 × 41 = 2501 points without clearing the vectors, so callers start with empty
    // ones.
    for (int phi = 0; phi <= 60; ++phi)
        for (int lambda = -10; lambda <= 30; ++lambda) {
            lat.push_back(Radians(phi));
            lon.push_back(Radians(lambda));
        }
}

// In the last row 1e-4 radians is about 20.6 arc seconds. Its square times the Earth's radius is
// some 6 cm, or 6e-7 degrees, so an inverse that merely flipped the signs would miss the limit of
// 1e-9 degrees.
const Shift kPlainShifts[] = {
    {"translations only", 446.448, -125.157, 542.06, 0, 0, 0, 0},
    {"seven parameters", 446.448, -125.157, 542.06, 0.15 * kArcSecond, 0.247 * kArcSecond, 0.842 * kArcSecond,
     -20.4894e-6},
    {"large rotations", -120, 80, 300, 1e-4, -1e-4, 1e-4, 5e-6},
};

}  // namespace

TEST(DatumShift, GeographicAndGeocentricAgreeWithProjOnEveryEllipsoid) {
    // Declared outside the loop, so the three maxima and the places where they occurred cover all
    // the ellipsoids together.
    Worst xyz, angle, height;
    for (const char* name : datumshift_testing::kEllipsoidNames) {
        Ellipsoid e(name);
        std::vector<double> lon, lat, h;
        // The ranges take in both poles and the date line from both sides, with heights below and
        // above the ellipsoid.
        for (int phi = -90; phi <= 90; phi += 5)
            for (int lambda = -180; lambda <= 180; lambda += 5)
                for (double metres : {-100.0, 0.0, 1500.0, 9000.0}) {
                    lat.push_back(Radians(phi));
                    lon.push_back(Radians(lambda));
                    h.push_back(metres);
                }
        // PROJ wants longitude first, the module latitude first. Trans overwrites its arguments,
        // so it works on copies and lat, lon and h stay as the reference.
        std::vector<double> x = lon, y = lat, z = h;
        Proj cart("+proj=cart " + AxesOf(*e));
        cart.Trans(PJ_FWD, x, y, &z);
        TransformPtr there(clsTransformFactory::Instance().Create("GeographicToGeocentric"));
        TransformPtr back(clsTransformFactory::Instance().Create("GeocentricToGeographic"));
        clsTransformParameters record(name);
        there->SetParameters(&record);
        back->SetParameters(&record);
        for (std::size_t i = 0; i < lat.size(); ++i) {
            SpacePoint g = there->Transform3D({lat[i], lon[i], h[i]});
            xyz.See(g.x - x[i], lat[i], lon[i]);
            xyz.See(g.y - y[i], lat[i], lon[i]);
            xyz.See(g.z - z[i], lat[i], lon[i]);
            // The way back starts from PROJ's coordinates, not from g, so an error in one
            // direction cannot cancel one in the other.
            SpacePoint p = back->Transform3D({x[i], y[i], z[i]});
            angle.See(Degrees(p.x - lat[i]), lat[i], lon[i]);
            // At a pole all longitudes are the same point, so there only latitude and height are
            // compared.
            if (std::fabs(Degrees(lat[i])) != 90) {
                // Wraps the difference into -π to π. For a point at -180 degrees an answer of +180
                // differs by 2π, which becomes 0.
                double dl = std::remainder(p.y - lon[i], 2 * kPi);
                angle.See(Degrees(dl), lat[i], lon[i]);
            }
            height.See(p.z - h[i], lat[i], lon[i]);
        }
    }
    std::printf("geocentric: worst %.3g m; back: %.3g degrees, %.3g m in h\n", xyz.value, angle.value, height.value);
    EXPECT_LE(xyz.value, 1e-3) << Degrees(xyz.at1) << " " << Degrees(xyz.at2);
    // 1e-9 degrees is about 0.1 mm on the ground.
    EXPECT_LE(angle.value, 1e-9) << Degrees(angle.at1) << " " << Degrees(angle.at2);
    EXPECT_LE(height.value, 1e-3) << Degrees(height.at1) << " " << Degrees(height.at2);
}

TEST(DatumShift, TheSevenParameterShiftAgreesWithProjAndTheInverseUndoesIt) {
    std::vector<double> lat0, lon0;
    Grid(lat0, lon0);
    for (const Shift& s : kPlainShifts) {
        // The same parameters are used with the ellipsoids in both orders, so the test covers
        // growing and shrinking axes, not a shift and its reverse.
        for (auto [from, to] : {std::pair{"AIRY", "GRS80"}, std::pair{"GRS80", "AIRY"}}) {
            char helmert[512];
            // %.17g carries a double without loss. Rotations go over in arc seconds and the scale
            // in parts per million, so -20.4894e-6 is written as -20.4894. With +exact PROJ uses
            // the full rotation matrix; at 1e-4 radians the small-angle form would differ by
            // centimetres, far beyond the limit below.
            std::snprintf(helmert, sizeof helmert,
                          "+proj=helmert +exact +convention=coordinate_frame +x=%.17g +y=%.17g +z=%.17g +rx=%.17g "
                          "+ry=%.17g +rz=%.17g +s=%.17g",
                          s.dx, s.dy, s.dz, s.rx / kArcSecond, s.ry / kArcSecond, s.rz / kArcSecond, s.scale * 1e6);
            // Three steps: geographic to geocentric on the old ellipsoid, the shift, then back to
            // geographic on the new one.
            Proj pipeline("+proj=pipeline +step +proj=cart " + AxesOf(*Ellipsoid(from)) + " +step " + helmert +
                          " +step +inv +proj=cart " + AxesOf(*Ellipsoid(to)));
            std::vector<double> x = lon0, y = lat0, z(lat0.size(), 0.0);
            pipeline.Trans(PJ_FWD, x, y, &z);
            TransformPtr shift = Datum(Record(from, to, s));
            Worst forward, round;
            for (std::size_t i = 0; i < lat0.size(); ++i) {
                GridPoint p = shift->Forward({lat0[i], lon0[i]});
                // The crossing is intended: p.x is the latitude, while PROJ leaves latitude in y
                // and longitude in x.
                forward.See(Degrees(p.x - y[i]), lat0[i], lon0[i]);
                forward.See(Degrees(p.y - x[i]), lat0[i], lon0[i]);
                // A GridPoint has no height, so the one the shift gave the point is lost in p.
                // Inverse has to allow for it to return within 1e-9 degrees.
                GridPoint q = shift->Inverse(p);
                round.See(Degrees(q.x - lat0[i]), lat0[i], lon0[i]);
                round.See(Degrees(q.y - lon0[i]), lat0[i], lon0[i]);
            }
            std::printf("%s %s to %s: worst %.3g degrees, round trip %.3g degrees\n", s.what, from, to,
                        forward.value, round.value);
            EXPECT_LE(forward.value, 1e-9) << s.what << " " << from;
            EXPECT_LE(round.value, 1e-9) << s.what << " " << from;
        }
    }
}

// PROJ adds the shift about the pivot where the centred form subtracts it, so PROJ is given
// the translation and scale negated and the rotations as they are. PROJ scales the rotated
// difference by 1 + s, the centred form adds scale and rotation terms apart: PROJ's answer
// is the centred form's plus s·(B·D), B the rotation part of the centred matrix, D = P − C.
TEST(DatumShift, TheCentredFormAgreesWithProjsPivotedShift) {
    // The last three values put the pivot C at (3900000, -50000, 5000000) metres, which is what
    // makes this the centred form.
    const Shift s{"centred", -100, 50, 200, 2e-5, -3e-5, 4e-5, 1e-5, 3900000, -50000, 5000000};
    std::vector<double> lat0, lon0;
    Grid(lat0, lon0);
    char molobadekas[512];
    std::snprintf(molobadekas, sizeof molobadekas,
                  "+proj=molobadekas +convention=coordinate_frame +x=%.17g +y=%.17g +z=%.17g +rx=%.17g +ry=%.17g "
                  "+rz=%.17g +s=%.17g +px=%.17g +py=%.17g +pz=%.17g",
                  -s.dx, -s.dy, -s.dz, s.rx / kArcSecond, s.ry / kArcSecond, s.rz / kArcSecond, -s.scale * 1e6, s.x1,
                  s.x2, s.x3);
    Ellipsoid airy("AIRY"), grs("GRS80");
    Proj oldCart("+proj=cart " + AxesOf(*airy));
    Proj pivoted(molobadekas);
    Proj newCart("+proj=cart " + AxesOf(*grs));
    std::vector<double> x = lon0, y = lat0, z(lat0.size(), 0.0);
    oldCart.Trans(PJ_FWD, x, y, &z);
    // Keeps the geocentric points P before the pivoted shift overwrites them. They are needed for
    // D and as input to the module's own Shift.
    const std::vector<double> px = x, py = y, pz = z;
    pivoted.Trans(PJ_FWD, x, y, &z);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Takes s·(B·D) away from PROJ's answer, row by row, with (dx, dy, dz) as D. The term
        // reaches a few millimetres: 1e-5 × 5e-5 × 5.6e6 m is about 2.8 mm. Left in, it would far
        // exceed the limit of 1e-6 m.
        double dx = px[i] - s.x1, dy = py[i] - s.x2, dz = pz[i] - s.x3;
        x[i] -= s.scale * (-s.rz * dy + s.ry * dz);
        y[i] -= s.scale * (s.rz * dx - s.rx * dz);
        z[i] -= s.scale * (-s.ry * dx + s.rx * dy);
    }
    // Keeps the corrected geocentric result, because the next step turns x and y into longitude
    // and latitude in place.
    const std::vector<double> qx = x, qy = y, qz = z;
    newCart.Trans(PJ_INV, x, y, &z);

    TransformPtr shift = Datum(Record("AIRY", "GRS80", s));
    Worst geocentric, geographic, round;
    for (std::size_t i = 0; i < lat0.size(); ++i) {
        // Starts from PROJ's P, so this comparison tests the shift alone, without the module's
        // ellipsoid conversions.
        SpacePoint ours = AsDatum(shift).Shift({px[i], py[i], pz[i]});
        geocentric.See(ours.x - qx[i], lat0[i], lon0[i]);
        geocentric.See(ours.y - qy[i], lat0[i], lon0[i]);
        geocentric.See(ours.z - qz[i], lat0[i], lon0[i]);
        GridPoint p = shift->Forward({lat0[i], lon0[i]});
        GridPoint centred = AsDatum(shift).ForwardCentred({lat0[i], lon0[i]});
        // Exact equality shows that Forward takes the centred path by itself once the record has a
        // pivot.
        EXPECT_EQ(p.x, centred.x);
        geographic.See(Degrees(p.x - y[i]), lat0[i], lon0[i]);
        geographic.See(Degrees(p.y - x[i]), lat0[i], lon0[i]);
        GridPoint q = shift->Inverse(p);
        round.See(Degrees(q.x - lat0[i]), lat0[i], lon0[i]);
        round.See(Degrees(q.y - lon0[i]), lat0[i], lon0[i]);
    }
    std::printf("centred: worst %.3g m geocentric, %.3g degrees, round trip %.3g degrees\n", geocentric.value,
                geographic.value, round.value);
    EXPECT_LE(geocentric.value, 1e-6);
    EXPECT_LE(geographic.value, 1e-9);
    EXPECT_LE(round.value, 1e-9);
}

TEST(DatumShift, EdgePointsOfTheGeocentricConversion) {
    Ellipsoid grs("GRS80");
    // With the ellipsoid's own half axes, (a, 0, 0) and (0, 0, b) lie exactly on its surface and
    // must give height 0.
    const double a = (*grs).GetA(), b = (*grs).GetB();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        SpacePoint geocentric;
        double phi, h;  // NaN: not a finite answer
    };
    // The point near the south pole is 1 mm off the axis and 10 m below the surface. That puts its
    // latitude about 1.6e-10 radians from the pole, within the tolerance of 1e-9, so -π/2 is still
    // the expected value.
    const Case cases[] = {
        {"equator", {a, 0, 0}, 0, 0},
        {"north pole", {0, 0, b}, kPi / 2, 0},
        {"south pole", {0, 0, -b}, -kPi / 2, 0},
        {"near the south pole", {1e-3, 0, -b - 10}, -kPi / 2, 10},
        {"not a number", {nan, 0, 0}, nan, nan},
        {"infinite", {std::numeric_limits<double>::infinity(), 0, 1}, nan, nan},
    };
    for (const Case& c : cases) {
        SpacePoint p = GeocentricToGeographic(*grs, c.geocentric);
        // NaN equals nothing, not even itself, so these rows are recognised with isnan. One
        // non-finite value among latitude and height is enough, but the call must return.
        if (std::isnan(c.phi)) {
            EXPECT_FALSE(std::isfinite(p.x) && std::isfinite(p.z)) << c.what;
            continue;
        }
        EXPECT_NEAR(p.x, c.phi, 1e-9) << c.what;
        // The finite rows have y = 0 and x not negative, so the longitude must be exactly 0, also
        // on the axis where it has no meaning.
        EXPECT_EQ(p.y, 0.0) << c.what;
        EXPECT_NEAR(p.z, c.h, 1e-6) << c.what;
    }
}

TEST(DatumShift, NeutralAndIncompleteShifts) {
    // All parameters 0 between equal ellipsoids: the input comes back.
    TransformPtr none = Datum(Record("AIRY", "AIRY", {"zero", 0, 0, 0, 0, 0, 0, 0}));
    // The second point, 33° S 151° E, lies outside the range that Grid covers.
    for (GridPoint p : {GridPoint{Radians(52), Radians(-1)}, GridPoint{Radians(-33), Radians(151)}}) {
        GridPoint q = none->Forward(p);
        EXPECT_NEAR(q.x, p.x, 1e-9);
        EXPECT_NEAR(q.y, p.y, 1e-9);
    }
    SpacePoint unchanged = none->Transform3D({1, 2, 3});
    EXPECT_EQ(unchanged.z, 3.0);

    // A record without its new ellipsoid, or none at all: (0, 0).
    clsDatumParameters half = Record("AIRY", "GRS80", kPlainShifts[0]);
    half.SetNewEllipsoid(nullptr);
    TransformPtr incomplete = Datum(half);
    TransformPtr empty(clsTransformFactory::Instance().Create("DATUMTODATUM"));
    // Both transforms must answer with zeros and refuse calibration instead of reaching for an
    // ellipsoid they do not have. The raw pointers only borrow; the two TransformPtr keep
    // ownership.
    for (auto* t : {incomplete.get(), empty.get()}) {
        GridPoint q = t->Forward({0.9, 0.1});
        EXPECT_EQ(q.x, 0.0);
        EXPECT_EQ(q.y, 0.0);
        q = t->Inverse({0.9, 0.1});
        EXPECT_EQ(q.x, 0.0);
        EXPECT_FALSE(t->Calibrate({0.9, 0.1}, {0.9, 0.1}));
    }

    // A copy keeps the record and both conversions and outlives its original.
    TransformPtr shift = Datum(Record("AIRY", "GRS80", kPlainShifts[1]));
    shift->SetName("OSGB");
    // Taken before the original is destroyed. The copy runs the same arithmetic on the same
    // record, so the later comparisons can be exact.
    const GridPoint expected = shift->Forward({0.9, -0.02});
    TransformPtr copy(clsTransformFactory::Instance().Copy(*shift));
    ASSERT_TRUE(copy);
    // Destroys the original first, so a copy that still leaned on its ellipsoids or conversions
    // would be using freed objects.
    shift.reset();
    EXPECT_EQ(copy->GetName(), "OSGB");
    EXPECT_EQ(copy->Forward({0.9, -0.02}).x, expected.x);
    EXPECT_EQ(copy->Forward({0.9, -0.02}).y, expected.y);
    EXPECT_EQ(AsDatum(copy).GetToGeographic()->GetName(), "GeocentricToGeographic");
}

TEST(DatumShift, CalibrationSetsThenAveragesTheTranslation) {
    Ellipsoid airy("AIRY"), grs("GRS80");
    // The starting translation of 1, 2, 3 m must leave no trace: the first calibration replaces it
    // and does not average with it.
    TransformPtr shift = Datum(Record("AIRY", "GRS80", {"start", 1, 2, 3, 0, 0, 0, 0}));
    ASSERT_TRUE(shift->CanCalibrate());
    const GridPoint source{Radians(52), Radians(-1)};
    const GridPoint target1{Radians(52.001), Radians(-1.002)}, target2{Radians(51.999), Radians(-0.998)};
    // The translation that takes the source on the old ellipsoid to the target on the new one,
    // both at height 0, in geocentric metres.
    auto difference = [&](GridPoint target) {
        SpacePoint s = GeographicToGeocentric(*airy, {source.x, source.y, 0});
        SpacePoint t = GeographicToGeocentric(*grs, {target.x, target.y, 0});
        return SpacePoint{t.x - s.x, t.y - s.y, t.z - s.z};
    };
    SpacePoint d1 = difference(target1), d2 = difference(target2);
    EXPECT_TRUE(shift->Calibrate(source, target1));
    // A reference to the transform's live record, not a copy, so the checks after the second
    // calibration read the new values through it.
    const clsDatumParameters& p = AsDatum(shift).GetParameters();
    EXPECT_EQ(p.m_nImproved, 1);
    EXPECT_NEAR(p.m_dDeltaX, d1.x, 1e-6);
    EXPECT_NEAR(p.m_dDeltaY, d1.y, 1e-6);
    EXPECT_NEAR(p.m_dDeltaZ, d1.z, 1e-6);
    // Calibrated, the shift takes the source onto the target.
    GridPoint onto = shift->Forward(source);
    // Without rotation or scale the shift only adds the translation, and that was set to target
    // minus source, so the target comes back almost exactly.
    EXPECT_NEAR(onto.x, target1.x, 1e-9);
    EXPECT_NEAR(onto.y, target1.y, 1e-9);
    EXPECT_TRUE(shift->Calibrate(source, target2));
    // The second calibration gives both observations equal weight, so the shift now meets neither
    // target exactly but lies halfway between them.
    EXPECT_NEAR(p.m_dDeltaX, (d1.x + d2.x) / 2, 1e-6);
    EXPECT_NEAR(p.m_dDeltaY, (d1.y + d2.y) / 2, 1e-6);
    EXPECT_NEAR(p.m_dDeltaZ, (d1.z + d2.z) / 2, 1e-6);
    EXPECT_EQ(shift->GetName(), "AIRYGRS80_" + NameNumber(p.m_dDeltaX) + NameNumber(p.m_dDeltaY) +
                                    NameNumber(p.m_dDeltaZ));

    // A rotation, however small, rules calibration out, also for a chain holding the shift.
    TransformPtr rotated = Datum(Record("AIRY", "GRS80", {"rotated", 375, -111, 431, 0, 0, 1e-6, 0}));
    EXPECT_FALSE(rotated->CanCalibrate());
    TransformPtr chain(clsTransformFactory::Instance().Create("CHAIN", 1));
    chain->SetName("GPS");
    // release hands the shift to the chain and leaves rotated empty, so it must not be used after
    // this line.
    ASSERT_TRUE(static_cast<clsChain&>(*chain).AddMember(rotated.release()));
    auto& prompter = platform::testing::scriptedPrompter();
    // The chain reports its refusal in a message box, so an answer must be waiting. The text
    // carries the chain's name, GPS, not that of the member that caused it.
    prompter.expect(platform::ui::IDOK);
    EXPECT_FALSE(chain->Calibrate(source, target1));
    EXPECT_EQ(prompter.boxes().back().text, "The Transform, GPS, cannot be calibrated.");
}

TEST(DatumShift, TheNameNumberFormat) {
    struct Case {
        double value;
        const char* name;
        const char* block;
    };
    // Three decimals, rounded: -431.0006 becomes -431.001, and in a name M431_001, with M for the
    // minus and an underscore for the point. The sign is settled after rounding, so -0.0001 gives
    // 0_000 without an M.
    const Case cases[] = {
        {375.0, "375_000", "375.000"},     {-111.25, "M111_250", "-111.250"}, {0.5, "0_500", "0.500"},
        {-0.25, "M0_250", "-0.250"},       {0.0000035, "0_000", "0.000"},     {-0.0001, "0_000", "0.000"},
        {12345.6789, "12345_679", "12345.679"}, {-431.0006, "M431_001", "-431.001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameNumber(c.value), c.name) << c.value;
        EXPECT_EQ(BlockNumber(c.value), c.block) << c.value;
    }
    // An improved shift whose average comes to (375, -111, 431) is named after it.
    Ellipsoid airy("AIRY"), grs("GRS80");
    const GridPoint source{Radians(52), Radians(-1)}, target{Radians(52.001), Radians(-1.002)};
    SpacePoint s = GeographicToGeocentric(*airy, {source.x, source.y, 0});
    SpacePoint t = GeographicToGeocentric(*grs, {target.x, target.y, 0});
    // Chosen so that the average comes out in round numbers whatever the measured difference d is:
    // ((750 - d) + d) / 2 = 375, and likewise -222 / 2 = -111 and 862 / 2 = 431.
    clsDatumParameters d = Record("AIRY", "GRS80", {"improved", 750 - (t.x - s.x), -222 - (t.y - s.y),
                                                    862 - (t.z - s.z), 0, 0, 0, 0});
    // Marks the record as already calibrated once. Left at 0, Calibrate would replace the
    // translation with d, and the name would not show the chosen numbers.
    d.m_nImproved = 1;
    TransformPtr shift = Datum(d);
    EXPECT_TRUE(shift->Calibrate(source, target));
    // The three numbers follow one another with no separator, so 431_000 comes straight after the
    // 000 of M111_000.
    EXPECT_EQ(shift->GetName(), "AIRYGRS80_375_000M111_000431_000");
}
