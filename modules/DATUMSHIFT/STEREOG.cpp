/*
 * Projects between geographic coordinates and a stereographic grid by way of a sphere. The forward
 * direction turns latitude into isometric latitude, maps it linearly with N and M onto the sphere
 * and projects from the sphere's origin; the inverse undoes these steps in reverse order. Both
 * work from the same type of record. The reader fills one from a block but leaves it without an
 * ellipsoid, so one has to be attached before either direction gives a real result.
 */
#include "modules/DATUMSHIFT/STEREOG.h"

#include <cmath>

namespace datumshift {

namespace {

constexpr const char* kStereoUnit = "modules/DATUMSHIFT/STEREOG.cpp";
constexpr double kE = 2.718281828459045;

}  // namespace

// The ten numbers are all doubles, so swapped arguments still compile; the ellipsoid's latitude
// and meridian come before the sphere's.
clsStereographicParameterSet::clsStereographicParameterSet(const std::string& ellipsoidName, double eCentralLatitude,
                                                           double eCentralMeridian, double sCentralLatitude,
                                                           double sCentralMeridian, double scaleFactor,
                                                           double falseEasting, double falseNorthing, double n,
                                                           double m, double r)
    : clsTransformParameters(ellipsoidName),
      m_dECentralLatitude(eCentralLatitude),
      m_dECentralMeridian(eCentralMeridian),
      m_dSCentralLatitude(sCentralLatitude),
      m_dSCentralMeridian(sCentralMeridian),
      m_dScaleFactor(scaleFactor),
      m_dFalseEasting(falseEasting),
      m_dFalseNorthing(falseNorthing),
      m_dN(n),
      m_dM(m),
      m_dR(r) {}

clsStereographic::clsStereographic() : clsRecordProjection("ISTEREOGRAPHIC", kStereoUnit) {}
clsInverseStereographic::clsInverseStereographic() : clsRecordProjection("STEREOGRAPHIC", kStereoUnit) {}

GridPoint clsStereographic::Forward(GridPoint p) {
    const clsStereographicParameterSet* set = Usable();
    if (!set) return {};
    double e = set->GetEllipsoid()->GetE();
    double sinPhi = std::sin(p.x);
    // Isometric latitude on the ellipsoid; the second logarithm corrects for eccentricity and
    // vanishes when e is 0. The poles lie outside its range, since 1 - sinPhi or 1 + sinPhi
    // reaches 0 there.
    double q = 0.5 * std::log((1 + sinPhi) / (1 - sinPhi)) - (e / 2) * std::log((1 + e * sinPhi) / (1 - e * sinPhi));
    double w = set->m_dN * q + set->m_dM;
    // Turns isometric latitude back into ordinary latitude on the sphere: w = 0 gives 2 * 45° -
    // 90° = 0°, the equator.
    double phiS = 2 * std::atan(std::exp(w)) - kPi / 2;
    double lambdaS = set->m_dN * (p.y - set->m_dECentralMeridian);
    double phi0 = set->m_dSCentralLatitude;

    double half = std::sin((phiS - phi0) / 2);
    double halfL = std::sin(lambdaS / 2);
    // This is sin² of half the angular distance psi from the origin. The half-angle form keeps its
    // precision close to the origin, where the cosine of psi would round to 1.
    double h = half * half + halfL * halfL * std::cos(phiS) * std::cos(phi0);
    double s = std::sqrt(h);
    // At the origin the direction is 0 / 0, and the distance is nil.
    if (s == 0) return {set->m_dFalseEasting, set->m_dFalseNorthing};
    double c = std::sqrt(1 - s * s);
    double tanHalf = s / c;
    double sinPsi = 2 * s * c;
    double cosPsi = 1 - 2 * s * s;
    double sinAlpha = std::sin(lambdaS) * std::cos(phiS) / sinPsi;
    double cosAlpha = (std::sin(phiS) - std::sin(phi0) * cosPsi) / (std::cos(phi0) * sinPsi);
    // At psi = 90° s equals c, so tanHalf is 1 and the point lies 2 * k0 * R from the origin.
    double r = 2 * set->m_dScaleFactor * set->m_dR * tanHalf;
    return {set->m_dFalseEasting + r * sinAlpha, set->m_dFalseNorthing + r * cosAlpha};
}

GridPoint clsInverseStereographic::Forward(GridPoint p) {
    const clsStereographicParameterSet* set = Usable();
    if (!set) return {};
    double x = p.x - set->m_dFalseEasting;
    double y = p.y - set->m_dFalseNorthing;
    double r = std::sqrt(x * x + y * y);
    // Solves the forward relation r = 2 * k0 * R * tan(psi / 2) for psi.
    double psi = 2 * std::atan(r / (2 * set->m_dScaleFactor * set->m_dR));
    double phi0 = set->m_dSCentralLatitude;
    // At the origin there is no direction: the sphere's origin itself.
    double dirX = r == 0 ? 0.0 : x / r;
    double dirY = r == 0 ? 0.0 : y / r;
    // At the origin psi is 0 as well, so this gives phi0 back and lambdaS becomes 0.
    double phiS = std::asin(std::cos(psi) * std::sin(phi0) + std::sin(psi) * std::cos(phi0) * dirY);
    double lambdaS = std::asin(std::sin(psi) * dirX / std::cos(phiS));
    double lon = set->m_dECentralMeridian + lambdaS / set->m_dN;
    // The logarithm is the w of the forward direction; taking off M and dividing by N restores q,
    // so N must not be 0.
    double q = (std::log(std::tan(phiS / 2 + kQuarterPi)) - set->m_dM) / set->m_dN;
    return {set->GetEllipsoid()->LatitudeFromIsometric(q, kE), lon};
}

std::unique_ptr<clsStereographicParameterSet> StereographicReader(structread::IStructuredFileReader& reader) {
    using Set = clsStereographicParameterSet;
    static const detail::SectionRules rules{"Stereographic Reader", kStereoUnit, true, true, true, false, false};
    // Each row ties a key to the field it fills, so a new field needs its own row here.
    return detail::ReadSection<Set>(reader,
                                    {{"ECENTRALLATITUDE", &Set::m_dECentralLatitude},
                                     {"ECENTRALMERIDIAN", &Set::m_dECentralMeridian},
                                     {"SCENTRALLATITUDE", &Set::m_dSCentralLatitude},
                                     {"SCENTRALMERIDIAN", &Set::m_dSCentralMeridian},
                                     {"SCALEFACTOR", &Set::m_dScaleFactor},
                                     {"FALSEEASTINGS", &Set::m_dFalseEasting},
                                     {"FALSENORTHINGS", &Set::m_dFalseNorthing},
                                     {"N", &Set::m_dN},
                                     {"M", &Set::m_dM},
                                     {"R", &Set::m_dR}},
                                    rules, [] { return std::make_unique<Set>(); });
}

}  // namespace datumshift
