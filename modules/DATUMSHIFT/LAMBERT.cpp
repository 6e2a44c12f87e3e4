/*
 * Maps latitude to a radius and longitude to an angle around a cone's apex, and back again. Both
 * directions first call LambertConeOf, so no constants are cached and a changed record counts from
 * the next point on. Isometric latitude links the two: radius is exponential in it, which is why
 * the inverse takes a logarithm.
 */
#include "modules/DATUMSHIFT/LAMBERT.h"

#include <cmath>

namespace datumshift {

namespace {

constexpr const char* kLambertUnit = "modules/DATUMSHIFT/LAMBERT.cpp";

}  // namespace

clsLambertParameters::clsLambertParameters(const std::string& ellipsoidName, double falseEasting,
                                           double falseNorthing, double phi1, double phi2, double centralMeridian)
    : clsTransformParameters(ellipsoidName),
      FalseEasting(falseEasting),
      FalseNorthing(falseNorthing),
      Phi1(phi1),
      Phi2(phi2),
      CentralMeridian(centralMeridian) {}

// The record must have an ellipsoid, since it is dereferenced unchecked; the callers here get
// theirs through Usable(). The parallels must differ and must not mirror each other across the
// equator, or there is no cone to derive.
LambertCone LambertConeOf(const clsLambertParameters& set) {
    const clsEllipsoid& e = *set.GetEllipsoid();
    double m1 = e.PrimeVerticalRadius(set.Phi1) * std::cos(set.Phi1);
    double m2 = e.PrimeVerticalRadius(set.Phi2) * std::cos(set.Phi2);
    double psi1 = e.IsometricLatitude(set.Phi1);
    // Demands true scale on both parallels. On a sphere with parallels at 30° and 60° this is
    // 0.5493 / 0.7677 = 0.7155, which puts the central parallel at 45.7°.
    double n = (std::log(m1) - std::log(m2)) / (e.IsometricLatitude(set.Phi2) - psi1);
    LambertCone cone{};
    cone.phi0 = std::asin(n);
    cone.n = std::sin(cone.phi0);
    cone.psi0 = e.IsometricLatitude(cone.phi0);
    double nu0 = e.PrimeVerticalRadius(cone.phi0);
    // k is the scale on the central parallel, about 0.966 in the same example. It goes into rho0,
    // so the projection formulas need no separate scale.
    double k = m1 / (nu0 * std::cos(cone.phi0)) * std::pow(kE9, cone.n * (psi1 - cone.psi0));
    cone.rho0 = k * nu0 * (1 / std::tan(cone.phi0));
    return cone;
}

cls2PLambertForward::cls2PLambertForward() : cls2PLambert("2PLambertInverse", kLambertUnit) {}
cls2PLambertInverse::cls2PLambertInverse() : cls2PLambert("2PLambertForward", kLambertUnit) {}

GridPoint cls2PLambertForward::Forward(GridPoint p) {
    const clsLambertParameters* set = Usable();
    if (!set) return {};
    LambertCone cone = LambertConeOf(*set);
    // Longitude differences shrink by the cone constant: with n = 0.7155, 10° of longitude become
    // 7.16° around the apex. For southern parallels n and rho0 are both negative, and the signs
    // cancel so that east stays east.
    double theta = cone.n * (p.y - set->CentralMeridian);
    double rho = cone.rho0 * std::pow(kE9, cone.n * (cone.psi0 - set->GetEllipsoid()->IsometricLatitude(p.x)));
    return {set->FalseEasting + rho * std::sin(theta), set->FalseNorthing + cone.rho0 - rho * std::cos(theta)};
}

GridPoint cls2PLambertInverse::Forward(GridPoint p) {
    const clsLambertParameters* set = Usable();
    if (!set) return {};
    // An infinite coordinate would land on a pole or the cone's edge as if it were a point.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {std::nan(""), std::nan("")};
    LambertCone cone = LambertConeOf(*set);
    double de = p.x - set->FalseEasting;
    double q = cone.rho0 - (p.y - set->FalseNorthing);
    // A plain atan of the quotient suits southern cones too, where q and rho0 are both negative;
    // atan2 would turn the angle by half a circle there.
    double theta = std::atan(de / q);
    double lon = set->CentralMeridian + theta / cone.n;
    // Dividing by the cosine keeps the sign of q, so rho / rho0 is positive on the cone's own side
    // of the apex and the logarithm below is defined.
    double rho = q / std::cos(theta);
    double psi = cone.psi0 - std::log(rho / cone.rho0) / cone.n;
    return {set->GetEllipsoid()->LatitudeFromIsometric(psi), lon};
}

std::unique_ptr<clsLambertParameters> ReadLambertSection(structread::IStructuredFileReader& reader) {
    using Set = clsLambertParameters;
    static const detail::SectionRules rules{"2PLamb Reader", kLambertUnit, false, true, false, true, true};
    // The two false-origin keys end in S here, unlike those of the Gauss-Krüger section. The
    // record comes back without an ellipsoid and gives (0, 0) until it has one.
    return detail::ReadSection<Set>(reader,
                                    {{"PHI1", &Set::Phi1},
                                     {"PHI2", &Set::Phi2},
                                     {"FALSEEASTINGS", &Set::FalseEasting},
                                     {"FALSENORTHINGS", &Set::FalseNorthing},
                                     {"CENTRALMERIDIAN", &Set::CentralMeridian}},
                                    rules, [] { return std::make_unique<Set>("EMPTY", 0, 0, 0, 0, 0); });
}

}  // namespace datumshift
