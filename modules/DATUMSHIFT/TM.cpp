/*
 * Converts between geographic coordinates and a transverse Mercator grid with series in the
 * distance from the central meridian. SetParameters takes over a set and scales its ellipsoid, and
 * the formulas then use those scaled axes without reading the scale factor again. The forward
 * direction starts from the meridional arc; the inverse first iterates that same arc to a
 * footpoint latitude and corrects from there. Inverse on either class hands the point to the
 * partner type. TmReader builds a set from a block, to be completed with an ellipsoid before it is
 * passed to SetParameters.
 */
#include "modules/DATUMSHIFT/TM.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/internal.h"
#include "modules/structread/STRUCTREAD.h"
#include "platform/com/late.h"
#include "platform/sys/sys.h"

namespace datumshift {

namespace {

constexpr const char* kTmUnit = "modules/DATUMSHIFT/TM.cpp";
// Converging input settles in a handful of rounds; the cap only stops input that never does.
constexpr int kMaxFootpointRounds = 100;

}  // namespace

// The central meridian comes before the central latitude, and the compiler cannot catch a swap
// because both are doubles.
clsTmParameterSet::clsTmParameterSet(double falseEasting, double falseNorthing, double centralMeridian,
                                     double centralLatitude, double scaleFactor, const std::string& ellipsoidName)
    : clsTransformParameters(ellipsoidName),
      m_dFalseEasting(falseEasting),
      m_dFalseNorthing(falseNorthing),
      m_dCentralMeridian(centralMeridian),
      m_dCentralLatitude(centralLatitude),
      m_dScaleFactor(scaleFactor) {}

// Series in n, cut off after the third power. The result is signed: 0 for phi equal to phi0 and
// negative below it. With n = 0 only b * d remains, so b = 6371000 and d = 0.1 give 637100.
double MeridionalArc(const clsEllipsoid& ellipsoid, double phi0, double phi) {
    double n = ellipsoid.GetN();
    double b = ellipsoid.GetB();
    double ma = 1 + n + 1.25 * std::pow(n, 2) * (1 + n);
    double mb = 3 * n * ((1 + n) + 0.875 * std::pow(n, 2));
    double mc = 1.875 * std::pow(n, 2) * (1 + n);
    double md = 1.4583333333333333 * std::pow(n, 3);
    double d = phi - phi0;
    double s = phi + phi0;
    return b * (ma * d - mb * std::sin(d) * std::cos(s) + mc * std::sin(2 * d) * std::cos(2 * s) -
                md * std::sin(3 * d) * std::cos(3 * s));
}

double FootpointLatitude(const clsEllipsoid& ellipsoid, double phi0, double north) {
    const double a = ellipsoid.GetA();
    // First guess: treats the arc as a circle of radius a. For north = 0 this is already phi0.
    double phi = north / a + phi0;
    double m = MeridionalArc(ellipsoid, phi0, phi);
    int round = 0;
    do {
        if (++round > kMaxFootpointRounds) return std::nan("");
        // Turns the remaining arc error into an angle. Dividing by a is only approximately right,
        // so each round leaves a small remainder for the next.
        phi = (north - m) / a + phi;
        m = MeridionalArc(ellipsoid, phi0, phi);
    } while (!(std::fabs(north - m) <= 0.001));
    return phi;
}

clsTmTransform::~clsTmTransform() = default;

clsTmTransform::clsTmTransform(const clsTmTransform& other)
    : clsCoordinateTransform(other), m_partnerType(other.m_partnerType) {
    // The copy gets a set of its own, so either transform can be destroyed first; with no set in
    // the source it has none either.
    if (!other.m_pParameters) return;
    try {
        m_pParameters = std::make_unique<clsTmParameterSet>(*other.m_pParameters);
    } catch (const std::bad_alloc&) {
        detail::OutOfMemory(kTmUnit);
    }
}

int clsTmTransform::SetParameters(clsTransformParameters* parameters) {
    auto* set = dynamic_cast<clsTmParameterSet*>(parameters);
    if (parameters && !set) delete parameters;
    // Resetting a unique_ptr to the pointer it already holds would delete the set and keep a
    // dangling pointer, hence the comparison. Null or a record of another kind clears the held
    // set.
    if (set != m_pParameters.get()) m_pParameters.reset(set);
    // The only place where the scale factor takes effect: changing it in the set later, or
    // attaching an ellipsoid later, does nothing to the axes until SetParameters runs again.
    if (set && set->GetEllipsoid()) set->GetEllipsoid()->SetScale(set->m_dScaleFactor);
    return 0;
}

const clsTmParameterSet* clsTmTransform::Usable() const {
    return m_pParameters && m_pParameters->GetEllipsoid() ? m_pParameters.get() : nullptr;
}

GridPoint clsTmTransform::Inverse(GridPoint p) {
    // The set passed on is null when this transform holds none.
    return detail::ThroughPartner(m_partnerType, m_pParameters.get(), kTmUnit, p);
}

GridPoint clsTransverseMercator::Forward(GridPoint p) {
    const clsTmParameterSet* set = Usable();
    if (!set) return {};
    const clsEllipsoid& ellipsoid = *set->GetEllipsoid();
    double phi = p.x;
    double s = std::sin(phi);
    double c = std::cos(phi);
    double t = s / c;
    // A plain difference in radians with no wrap at 180°, so the longitude and the central
    // meridian must be counted on the same turn.
    double dl = p.y - set->m_dCentralMeridian;
    double nu = ellipsoid.PrimeVerticalRadius(phi);
    double rho = ellipsoid.MeridianRadius(phi);
    double eta2 = nu / rho - 1;

    double I = set->m_dFalseNorthing + MeridionalArc(ellipsoid, set->m_dCentralLatitude, phi);
    double II = (nu / 2) * s * c;
    double III = (nu / 24) * s * std::pow(c, 3) * (5 - std::pow(t, 2) + 9 * eta2);
    double IIIA = (nu / 720) * s * std::pow(c, 5) * (61 - 58 * std::pow(t, 2) + std::pow(t, 4));
    double IV = nu * c;
    double V = (nu / 6) * std::pow(c, 3) * (nu / rho - std::pow(t, 2));
    double VI = (nu / 120) * std::pow(c, 5) *
                (5 - 18 * std::pow(t, 2) + std::pow(t, 4) + 14 * eta2 - 58 * std::pow(t, 2) * eta2);

    // Northing is symmetric about the central meridian and takes the even powers of dl; easting
    // takes the odd ones. At dl = 0 the result is the false easting and I.
    double n = I + II * std::pow(dl, 2) + III * std::pow(dl, 4) + IIIA * std::pow(dl, 6);
    double e = set->m_dFalseEasting + IV * dl + V * std::pow(dl, 3) + VI * std::pow(dl, 5);
    return {e, n};
}

GridPoint clsITransverseMercator::Forward(GridPoint p) {
    const clsTmParameterSet* set = Usable();
    if (!set) return {};
    const clsEllipsoid& ellipsoid = *set->GetEllipsoid();
    double phi0 = set->m_dCentralLatitude;
    double north = p.y - set->m_dFalseNorthing;

    const double phi = FootpointLatitude(ellipsoid, phi0, north);
    // NaN in both parts sets a footpoint that did not settle apart from the (0, 0) given for a
    // missing set.
    if (std::isnan(phi)) return {std::nan(""), std::nan("")};

    double t = std::tan(phi);
    double nu = ellipsoid.PrimeVerticalRadius(phi);
    double rho = ellipsoid.MeridianRadius(phi);
    double eta2 = nu / rho - 1;
    double sec = 1 / std::cos(phi);
    double de = p.x - set->m_dFalseEasting;

    double VII = t / (2 * rho * nu);
    double VIII = t / (24 * rho * std::pow(nu, 3)) *
                  (5 + 3 * std::pow(t, 2) + eta2 - 9 * std::pow(t, 2) * eta2);
    double IX = t / (720 * rho * std::pow(nu, 5)) * (61 + 90 * std::pow(t, 2) + 45 * std::pow(t, 4));
    double X = sec / nu;
    double XI = sec / (6 * std::pow(nu, 3)) * (nu / rho + 2 * std::pow(t, 2));
    double XII = sec / (120 * std::pow(nu, 5)) * (5 + 28 * std::pow(t, 2) + 24 * std::pow(t, 4));
    double XIIA = sec / (5040 * std::pow(nu, 7)) *
                  (61 + 662 * std::pow(t, 2) + 1320 * std::pow(t, 4) + 720 * std::pow(t, 6));

    // Corrects the footpoint latitude by even powers of the easting offset, and the longitude by
    // odd powers. On the central meridian de is 0 and the footpoint itself is the latitude.
    double lat = phi - VII * std::pow(de, 2) + VIII * std::pow(de, 4) - IX * std::pow(de, 6);
    double lon = set->m_dCentralMeridian + X * de - XI * std::pow(de, 3) + XII * std::pow(de, 5) -
                 XIIA * std::pow(de, 7);
    return {lat, lon};
}

std::unique_ptr<clsTmParameterSet> TmReader(structread::IStructuredFileReader& reader) {
    using Set = clsTmParameterSet;
    static const detail::SectionRules rules{"TM Reader", kTmUnit, true, true, false, false, false};
    return detail::ReadSection<Set>(reader,
                                    {{"CENTRALLATITUDE", &Set::m_dCentralLatitude},
                                     {"CENTRALMERIDIAN", &Set::m_dCentralMeridian},
                                     {"SCALEFACTOR", &Set::m_dScaleFactor},
                                     {"FALSENORTHING", &Set::m_dFalseNorthing},
                                     {"FALSEEASTING", &Set::m_dFalseEasting}},
                                    rules, [] { return std::make_unique<Set>(0.0, 0.0, 0.0, 0.0, 0.0, "EMPTY"); });
}

}  // namespace datumshift
