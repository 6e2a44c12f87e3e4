/*
 * Evaluates truncated power series between geographic and grid coordinates, with the meridian arc
 * as the backbone. Adopted() puts the scale factor into the ellipsoid, and both Forward methods
 * then take their radii from that ellipsoid. One direction adds MeridionalArc to the northing; the
 * other runs FootpointLatitude on the northing first and corrects from there. Reading a section is
 * separate and yields a record that still needs an ellipsoid.
 */
#include "modules/DATUMSHIFT/GK.h"

#include <cmath>

#include "modules/DATUMSHIFT/TM.h"

namespace datumshift {

namespace {

constexpr const char* kGkUnit = "modules/DATUMSHIFT/GK.cpp";

}  // namespace

// Five doubles follow the name, so two arguments in the wrong order still compile. The meridian
// comes before the latitude, unlike in the section's key table below.
clsGaussKrugerParameters::clsGaussKrugerParameters(const std::string& ellipsoidName, double falseEasting,
                                                   double falseNorthing, double centralMeridian,
                                                   double centralLatitude, double scaleFactor)
    : clsTransformParameters(ellipsoidName),
      FalseEasting(falseEasting),
      FalseNorthing(falseNorthing),
      CentralMeridian(centralMeridian),
      CentralLatitude(centralLatitude),
      ScaleFactor(scaleFactor) {}

// Neither series multiplies by ScaleFactor, so this hook has to run before the first point. A
// factor written into the series as well would count twice.
void clsGaussKrugerBase::Adopted() {
    // A copy's ellipsoid is already scaled; the same factor again changes nothing.
    if (m_pParameters && m_pParameters->GetEllipsoid()) m_pParameters->GetEllipsoid()->SetScale(m_pParameters->ScaleFactor);
}

// The names cross over: this direction passes the inverse's name to the base, and the inverse
// passes this one's.
clsGaussKruger::clsGaussKruger() : clsGaussKrugerBase("IGaussKruger", kGkUnit) {}
clsIGaussKruger::clsIGaussKruger() : clsGaussKrugerBase("GaussKruger", kGkUnit) {}

GridPoint clsGaussKruger::Forward(GridPoint p) {
    const clsGaussKrugerParameters* set = Usable();
    if (!set) return {};
    const clsEllipsoid& ellipsoid = *set->GetEllipsoid();
    double phi = p.x;
    double c = std::cos(phi);
    double t = std::sin(phi) / c;
    double t2 = t * t;
    double nu = ellipsoid.PrimeVerticalRadius(phi);
    // With the usual radii this equals e²cos²φ / (1 - e²), which is zero on a sphere.
    double eta2 = nu / ellipsoid.MeridianRadius(phi) - 1;
    double dl = p.y - set->CentralMeridian;
    // L is what the series climb in. At 50° latitude and 3° off the meridian, dl * c is 0.0337 and
    // L about 0.00113, so a further power of L counts roughly a thousandth of the one before.
    double L = (dl * c) * (dl * c);

    // The easting is odd in dl and the northing even: points mirrored across the central meridian
    // share a northing. With dl zero only the false easting is left here.
    double e = set->FalseEasting +
               nu * dl * c *
                   (1 + L * (1 - t2 + eta2) / 6 + L * L * (5 - 18 * t2 + t2 * t2 + 14 * eta2 - 58 * t2 * eta2) / 120 +
                    L * L * L * (61 - 479 * t2 + 179 * t2 * t2 - t2 * t2 * t2) / 5040);
    double n = set->FalseNorthing + MeridionalArc(ellipsoid, set->CentralLatitude, phi) +
               (nu * t / 2) * L *
                   (1 + L * (5 - t2 + 9 * eta2 + 4 * eta2 * eta2) / 12 +
                    L * L * (61 - 58 * t2 + t2 * t2 + 270 * eta2 - 330 * t2 * eta2) / 360);
    return {e, n};
}

GridPoint clsIGaussKruger::Forward(GridPoint p) {
    const clsGaussKrugerParameters* set = Usable();
    if (!set) return {};
    const clsEllipsoid& ellipsoid = *set->GetEllipsoid();
    double phi0 = set->CentralLatitude;
    double north = p.y - set->FalseNorthing;

    // The footpoint is the latitude on the central meridian whose arc from phi0 equals north. The
    // corrections below are evaluated there, not at the point's own latitude.
    const double phi = FootpointLatitude(ellipsoid, phi0, north);
    if (std::isnan(phi)) return {std::nan(""), std::nan("")};

    double t = std::tan(phi);
    double t2 = t * t;
    double nu = ellipsoid.PrimeVerticalRadius(phi);
    double rho = ellipsoid.MeridianRadius(phi);
    double eta2 = nu / rho - 1;
    double c = std::cos(phi);
    double de = p.x - set->FalseEasting;
    double de2 = de * de;

    // Even powers of de pull the latitude back from the footpoint and odd powers move the
    // longitude. For de = 100 km at 50° the first latitude term is about 0.000146 rad, or 30
    // seconds of arc.
    double lat = phi - de2 * t / (2 * rho * nu) +
                 de2 * de2 * t / (24 * rho * std::pow(nu, 3)) * (5 + 3 * t2 + eta2 - 9 * t2 * eta2) -
                 de2 * de2 * de2 * t / (720 * rho * std::pow(nu, 5)) * (61 + 90 * t2 + 45 * t2 * t2);
    double lon = set->CentralMeridian + de / (nu * c) - de2 * de / (6 * std::pow(nu, 3) * c) * (nu / rho + 2 * t2) +
                 de2 * de2 * de / (120 * std::pow(nu, 5) * c) * (5 + 28 * t2 + 24 * t2 * t2) -
                 de2 * de2 * de2 * de / (5040 * std::pow(nu, 7) * c) *
                     (61 + 662 * t2 + 1320 * t2 * t2 + 720 * t2 * t2 * t2);
    return {lat, lon};
}

std::unique_ptr<clsGaussKrugerParameters> ReadGaussKrugerSection(structread::IStructuredFileReader& reader) {
    using Set = clsGaussKrugerParameters;
    static const detail::SectionRules rules{"GK Reader", kGkUnit, false, true, false, false, true};
    return detail::ReadSection<Set>(reader,
                                    {{"CENTRALLATITUDE", &Set::CentralLatitude},
                                     {"CENTRALMERIDIAN", &Set::CentralMeridian},
                                     {"SCALEFACTOR", &Set::ScaleFactor},
                                     {"FALSENORTHING", &Set::FalseNorthing},
                                     {"FALSEEASTING", &Set::FalseEasting}},
                                    rules, [] { return std::make_unique<Set>("EMPTY", 0, 0, 0, 0, 0); });
}

}  // namespace datumshift
