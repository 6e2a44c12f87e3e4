// Ellipsoids: the table by name, the scale, equality, and the radii and isometric latitude
// judged against what PROJ derives from the same axes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "modules/DATUMSHIFT/ELLIPSOID.h"
#include "modules/DATUMSHIFT/TRANSFORM.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using namespace datumshift_testing;

namespace {

using Owned = std::unique_ptr<clsEllipsoid, EllipsoidDestroyer>;

// The factory hands out a raw pointer that has to go back to it, so the deleter returns the
// ellipsoid when the Owned ends. A refused name leaves the Owned null, which lets the tests read
// it as a plain true or false.
Owned Make(const char* name) { return Owned(clsEllipsoidFactory::Instance().Create(name)); }

}  // namespace

TEST(Ellipsoid, TheTableByNameAndTheNamesItRefuses) {
    auto& prompter = platform::testing::scriptedPrompter();
    struct Row {
        const char* name;
        const char* table;
        double a, b, inverseFlattening;
    };
    const Row rows[] = {
        {"GRS80", "GRS80", 6378137.0, 6356752.3141, 298.2572215},
        {"airy", "AIRY", 6377563.396, 6356256.91, 299.3249753},
        {"Bessel", "BESSEL", 6377397.155, 6356078.962819, 299.1528128},
        {"clarke1866", "CLARKE1866", 6378206.4, 6356583.8, 294.9786982},
        {"HAYFORD", "HAYFORD", 6378388.0, 6356911.9, 296.9993621},
    };
    for (const Row& row : rows) {
        Owned e = Make(row.name);
        ASSERT_TRUE(e) << row.name;
        EXPECT_EQ(e->GetName(), row.table);
        EXPECT_EQ(e->GetA(), row.a) << row.name;
        EXPECT_EQ(e->GetB(), row.b) << row.name;
        EXPECT_EQ(e->GetScale(), 1.0);
        // 1/f is a/(a − b): for AIRY 6377563.396 / 21306.486 gives 299.32497. The column holds
        // seven decimals, and the tolerance of 5e-7 leaves room for its rounding.
        EXPECT_NEAR(1 / e->GetF(), row.inverseFlattening, 5e-7) << row.name;
        EXPECT_DOUBLE_EQ(e->GetE(), std::sqrt(1 - row.b * row.b / (row.a * row.a)));
        EXPECT_DOUBLE_EQ(e->GetE2nd(), std::sqrt(e->GetE() * e->GetE() / (1 - e->GetE() * e->GetE())));
        EXPECT_DOUBLE_EQ(e->GetN(), (row.a - row.b) / (row.a + row.b));
    }
    EXPECT_TRUE(*Make("airy") == *Make("AIRY"));
    EXPECT_FALSE(*Make("AIRY") == *Make("GRS80"));
    EXPECT_TRUE(prompter.boxes().empty());

    // "EMPTY" is silent; a name outside the table is not.
    EXPECT_FALSE(Make("EMPTY"));
    EXPECT_FALSE(Make("empty"));
    EXPECT_TRUE(prompter.boxes().empty());
    // The answer is queued before the call that raises the box. The two spellings of EMPTY above
    // run with nothing queued and must leave the list empty, so the single box counted below
    // belongs to WGS84.
    prompter.expect(platform::ui::IDOK, "An unsupported ellipsoid was requested");
    EXPECT_FALSE(Make("WGS84"));
    ASSERT_EQ(prompter.boxes().size(), 1u);
    EXPECT_EQ(prompter.boxes()[0].text, "An unsupported ellipsoid was requested");
    EXPECT_EQ(prompter.boxes()[0].caption, "DATUMSHIFT");
    EXPECT_EQ(prompter.boxes()[0].style(), 48u);

    clsEllipsoid empty;
    EXPECT_EQ(empty.GetScale(), 1.0);
    // An ellipsoid with no axes must give zeros, not the NaN that 0/0 would yield in a ratio of
    // the axes. One NaN among the six would make the sum NaN, and the comparison would fail.
    EXPECT_EQ(empty.GetA() + empty.GetB() + empty.GetE() + empty.GetE2nd() + empty.GetF() + empty.GetN(), 0.0);
}

TEST(Ellipsoid, ScaleCopyAndDestroy) {
    Owned e = Make("GRS80");
    const double e0 = e->GetE(), n0 = e->GetN();
    e->SetScale(0.9996);
    EXPECT_NEAR(e->GetA(), 6375585.7452, 1e-6);
    EXPECT_NEAR(e->GetB(), 6356752.3141 * 0.9996, 1e-6);
    EXPECT_EQ(e->GetScale(), 0.9996);
    // Eccentricity and n are ratios of the axes, so a common factor cancels and only rounding may
    // move them.
    EXPECT_NEAR(e->GetE(), e0, 1e-15);
    EXPECT_NEAR(e->GetN(), n0, 1e-15);
    const clsEllipsoid once = *e;
    // The scale is absolute and does not multiply the one before. Setting 0.9996 twice has to
    // leave a at 6375585.7452; compounding would shorten it by another 2550 m.
    e->SetScale(0.9996);
    EXPECT_EQ(e->GetA(), once.GetA());
    EXPECT_EQ(e->GetB(), once.GetB());
    EXPECT_EQ(e->GetE(), once.GetE());
    e->SetScale(1.0);
    // Neighbouring doubles near 6.4 million lie about 9.3e-10 apart, so 1e-9 lets an axis miss its
    // table value by one last-place step and no more.
    EXPECT_NEAR(e->GetA(), 6378137.0, 1e-9);
    EXPECT_NEAR(e->GetB(), 6356752.3141, 1e-9);

    // A copy is equal in every field, the scale too, and lives on its own.
    e->SetScale(0.9996);
    Owned copy(clsEllipsoidFactory::Instance().Copy(e.get()));
    // The original goes first, so the checks below would expose a copy that still leaned on it.
    // The value taken earlier at the same scale serves for comparison.
    e.reset();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(*copy == once);
    EXPECT_EQ(copy->GetScale(), 0.9996);
    EXPECT_EQ(copy->GetName(), "GRS80");
    EXPECT_EQ(clsEllipsoidFactory::Instance().Copy(nullptr), nullptr);
    clsEllipsoidFactory::Instance().Destroy(nullptr);
}

TEST(Ellipsoid, ParameterRecordsOwnACopy) {
    clsTransformParameters named("bessel");
    ASSERT_TRUE(named.GetEllipsoid());
    EXPECT_EQ(named.GetEllipsoid()->GetName(), "BESSEL");
    EXPECT_FALSE(clsTransformParameters("EMPTY").GetEllipsoid());
    EXPECT_FALSE(clsTransformParameters().GetEllipsoid());

    clsTransformParameters fromEllipsoid(named.GetEllipsoid());
    clsTransformParameters copied(named);
    clsTransformParameters assigned;
    assigned = named;
    for (const clsTransformParameters* p : {&fromEllipsoid, &copied, &assigned}) {
        ASSERT_TRUE(p->GetEllipsoid());
        // Equal values at different addresses show that constructing from an ellipsoid, copying a
        // record and assigning one each duplicate the ellipsoid. A shared one would let a change
        // of scale in one record move the numbers of another, which the last two lines try.
        EXPECT_NE(p->GetEllipsoid(), named.GetEllipsoid());
        EXPECT_TRUE(*p->GetEllipsoid() == *named.GetEllipsoid());
    }
    named.GetEllipsoid()->SetScale(2);
    EXPECT_EQ(copied.GetEllipsoid()->GetScale(), 1.0);
}

// ν from the geocentric X at λ = 0, h = 0 (X = ν cos φ), ψ from the Mercator northing
// (N = a ψ), ρ = ν³(1 − e²)/a² from that ν.
TEST(Ellipsoid, RadiiAndIsometricLatitudeAgreeWithProj) {
    for (const char* name : kEllipsoidNames) {
        Owned e = Make(name);
        Proj cart("+proj=cart " + AxesOf(*e));
        Proj merc("+proj=merc " + AxesOf(*e));
        std::vector<double> lat, lon, height, mx, my;
        // The range stops short of the poles because ν is recovered below by dividing X by cos φ.
        for (int d = -80; d <= 80; ++d) {
            lat.push_back(Radians(d));
            lon.push_back(0);
            height.push_back(0);
        }
        // Trans overwrites its arguments, so the grid is copied first and lat stays available for
        // the comparisons. PROJ takes longitude as x and latitude as y.
        std::vector<double> cx = lon, cy = lat;
        cart.Trans(PJ_FWD, cx, cy, &height);
        mx = lon;
        my = lat;
        merc.Trans(PJ_FWD, mx, my);
        const double a = e->GetA(), e2 = e->GetE() * e->GetE();
        for (std::size_t i = 0; i < lat.size(); ++i) {
            double nu = cx[i] / std::cos(lat[i]);
            double rho = nu * nu * nu * (1 - e2) / (a * a);
            double psi = my[i] / a;
            EXPECT_NEAR(e->PrimeVerticalRadius(lat[i]), nu, 1e-12 * nu) << name << " " << Degrees(lat[i]);
            EXPECT_NEAR(e->MeridianRadius(lat[i]), rho, 1e-12 * rho) << name << " " << Degrees(lat[i]);
            // The tolerance is relative, but at the equator ψ is 0 and a relative tolerance would
            // be 0 too; an absolute 1e-15 takes its place there.
            EXPECT_NEAR(e->IsometricLatitude(lat[i]), psi, lat[i] == 0 ? 1e-15 : 1e-12 * std::fabs(psi))
                << name << " " << Degrees(lat[i]);
            // The way back is held less tightly than the way out: 1e-7 rad is about 0.6 m on the
            // ground.
            EXPECT_NEAR(e->LatitudeFromIsometric(e->IsometricLatitude(lat[i])), lat[i], 1e-7)
                << name << " " << Degrees(lat[i]);
        }
        EXPECT_NEAR(e->IsometricLatitude(0), 0.0, 1e-15);  // π/4 as π/180 × 45 leaves a last bit
    }
}

TEST(Ellipsoid, AnIsometricLatitudeThatIsNotANumberEnds) {
    Owned e = Make("GRS80");
    // The call has to return as well as answer NaN. The infinities are the limits at the poles,
    // where the isometric latitude grows without bound, so they must give ±π/2 and not NaN.
    EXPECT_TRUE(std::isnan(e->LatitudeFromIsometric(std::nan(""))));
    EXPECT_NEAR(e->LatitudeFromIsometric(INFINITY), kPi / 2, 1e-12);
    EXPECT_NEAR(e->LatitudeFromIsometric(-INFINITY), -kPi / 2, 1e-12);
}
