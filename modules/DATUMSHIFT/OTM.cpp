/*
 * Projects through a skewed pair of axes, u along the central line and v across it, then turns
 * them by AlphaC into easting and northing. Adopted() derives the constants from the record once,
 * and both Forward methods only read them, so they depend on that step having succeeded. The
 * reverse direction undoes the rotation first and ends with a short iteration for the latitude.
 */
#include "modules/DATUMSHIFT/OTM.h"

#include <cmath>

namespace datumshift {

namespace {

constexpr const char* kOtmUnit = "modules/DATUMSHIFT/OTM.cpp";

// Falls from 1 at the equator to 0 at the north pole and grows southward. With e = 0 it is tan(45°
// - φ/2), so 30° gives 0.577.
double T(double phi, double e) {
    double es = e * std::sin(phi);
    return std::tan((kPi / 2 - phi) * 0.5) / std::pow((1 - es) / (1 + es), e / 2);
}

// Toward zero by whole turns while beyond ±π.
double Reduce(double x) {
    // An infinity would keep the loop below running for ever, as subtracting 2π leaves it
    // infinite. Among ordinary values 4 becomes -2.283, and ±π itself stays as it is.
    if (!std::isfinite(x)) return x;
    // Far out, the whole turns are taken at once: adding 2π no longer changes such a number.
    if (std::fabs(x) > 1000) x = std::remainder(x, 2 * kPi);
    while (std::fabs(x) > kPi) x += x > 0 ? -2 * kPi : 2 * kPi;
    return x;
}

}  // namespace

void clsOTM::Adopted() {
    // Cleared before the record is looked at, so a record without an ellipsoid can't leave the
    // previous one's constants in use.
    A = B = E = Gamma0 = Lambda0 = AlphaC = 0;
    m_bConstants = false;
    const clsOtmParameters* set = Usable();
    if (!set) return;
    const clsEllipsoid& ellipsoid = *set->GetEllipsoid();
    double a = ellipsoid.GetA();
    double e = ellipsoid.GetE();
    double e2 = e * e;
    double phi0 = set->CentralLatitude;
    double k0 = set->ScaleFactor;
    double l1 = -set->Lambda1;
    double l2 = -set->Lambda2;
    double s0 = std::sin(phi0);
    double c0 = std::cos(phi0);

    // On a sphere B is 1 and A is simply a * k0.
    B = std::sqrt(1 + e2 * std::pow(c0, 4) / (1 - e2));
    A = a * B * k0 * std::sqrt(1 - e2) / (1 - e2 * s0 * s0);
    double t0 = T(phi0, e), t1 = T(set->Phi1, e), t2 = T(set->Phi2, e);
    double D = B * std::sqrt(1 - e2) / (c0 * std::sqrt(1 - e2 * s0 * s0));
    // For a centre on the equator D is exactly 1 in theory. Rounding may leave it a hair below,
    // and the square root in the next step would then be NaN.
    if (D * D < 1) D = 1;
    E = (D + std::sqrt(D * D - 1)) * std::pow(t0, B);
    double H = std::pow(t1, B);
    double L = std::pow(t2, B);
    double F = E / H;
    double G = (F - 1 / F) / 2;
    double J = (E * E - L * H) / (E * E + L * H);
    double P = (L - H) / (L + H);
    // Brings the two longitudes onto the same side of the ±180° line before they are averaged.
    // With l1 = 170° and l2 = -170°, l2 becomes 190°: the mean is 180° instead of 0°, and the
    // difference -20° instead of 340°.
    if (l1 - l2 < -kPi)
        l2 -= 2 * kPi;
    else if (l1 - l2 > kPi)
        l2 += 2 * kPi;
    Lambda0 = Reduce((l1 + l2) / 2 - std::atan(J * std::tan(B * (l1 - l2) / 2) / P) / B);
    Gamma0 = std::atan(std::sin(B * Reduce(l1 - Lambda0)) / G);
    // Gamma0 is the line's angle where u and v start, AlphaC its azimuth at the projection's
    // centre. The second one turns the axes into the grid.
    AlphaC = std::asin(D * std::sin(Gamma0));
    m_bConstants = true;
}

clsOTMForward::clsOTMForward() : clsOTM("IOTM", kOtmUnit) {}
clsOTMReverse::clsOTMReverse() : clsOTM("OTM", kOtmUnit) {}

GridPoint clsOTMForward::Forward(GridPoint p) {
    const clsOtmParameters* set = Usable();
    if (!set || !m_bConstants) return {};
    double phi = p.x;
    double u, v;
    // At the north pole T is zero and Q would divide by it, so both poles use the limiting values.
    // The match is exact; a latitude merely close to a pole takes the general branch.
    if (phi == kPi / 2 || phi == -kPi / 2) {
        u = A * phi / B;
        v = (A / B) * std::log(std::tan(kPi / 4 + (phi > 0 ? -Gamma0 : Gamma0) / 2));
    } else {
        double e = set->GetEllipsoid()->GetE();
        double Q = E / std::pow(T(phi, e), B);
        double S = (Q - 1 / Q) / 2;
        double Tq = (Q + 1 / Q) / 2;
        double dl = p.y - Lambda0;
        double V = std::sin(B * dl);
        double U = (S * std::sin(Gamma0) - V * std::cos(Gamma0)) / Tq;
        v = A * std::log((1 - U) / (1 + U)) / (2 * B);
        double c = std::cos(B * dl);
        u = c == 0 ? A * B * dl : A * std::atan((S * std::cos(Gamma0) + V * std::sin(Gamma0)) / c) / B;
    }
    // A rotation by AlphaC: at 0 the easting is v and the northing u, at 90° they are u and -v. No
    // offset is taken from u, so the false origin belongs to the point where u and v are zero, not
    // to the centre.
    return {v * std::cos(AlphaC) + u * std::sin(AlphaC) + set->FalseEasting,
            u * std::cos(AlphaC) - v * std::sin(AlphaC) + set->FalseNorthing};
}

GridPoint clsOTMReverse::Forward(GridPoint p) {
    const clsOtmParameters* set = Usable();
    if (!set || !m_bConstants) return {};
    double e = set->GetEllipsoid()->GetE();
    double x = p.x - set->FalseEasting;
    double y = p.y - set->FalseNorthing;
    double v = x * std::cos(AlphaC) - y * std::sin(AlphaC);
    double u = y * std::cos(AlphaC) + x * std::sin(AlphaC);
    double Q = std::exp(-B * v / A);
    double S = (Q - 1 / Q) / 2;
    double Tq = (Q + 1 / Q) / 2;
    double V = std::sin(B * u / A);
    double U = (V * std::cos(Gamma0) + S * std::sin(Gamma0)) / Tq;
    // The square root below would divide by zero or give zero here. Longitude has no meaning at a
    // pole, so Lambda0 stands in.
    if (std::fabs(U) == 1) return {U >= 0 ? kPi / 2 : -kPi / 2, Lambda0};
    double t = std::pow(E / std::sqrt((1 + U) / (1 - U)), 1 / B);
    double phi = kPi / 2 - 2 * std::atan(t);
    // Starts from the spherical latitude and feeds it back through the ellipsoid term. It stops
    // once a step is at most 1e-7 rad, about 0.6 m on the ground; the error left is much smaller,
    // since a round shrinks it by roughly e². The negated test also ends the loop on NaN.
    for (int round = 0; round < 15; ++round) {
        double es = e * std::sin(phi);
        double next = kPi / 2 - 2 * std::atan(t * std::pow((1 - es) / (1 + es), e / 2));
        double change = std::fabs(next - phi);
        phi = next;
        if (!(change > 1e-7)) break;
    }
    double lon = Lambda0 - std::atan((S * std::cos(Gamma0) - V * std::sin(Gamma0)) / std::cos(B * u / A)) / B;
    return {phi, lon};
}

// Give the record its ellipsoid before handing it to a projection, because the constants are
// worked out at that moment.
std::unique_ptr<clsOtmParameters> OtmReader(structread::IStructuredFileReader& reader) {
    using Set = clsOtmParameters;
    static const detail::SectionRules rules{nullptr, kOtmUnit, false, false, true, false, false};
    return detail::ReadSection<Set>(reader,
                                    {{"FALSEEASTINGS", &Set::FalseEasting},
                                     {"FALSENORTHINGS", &Set::FalseNorthing},
                                     {"CENTRALLATITUDE", &Set::CentralLatitude},
                                     {"PHI1", &Set::Phi1},
                                     {"PHI2", &Set::Phi2},
                                     {"LAMBDA1", &Set::Lambda1},
                                     {"LAMBDA2", &Set::Lambda2},
                                     {"SCALEFACTOR", &Set::ScaleFactor}},
                                    rules, [] { return std::make_unique<Set>(); });
}

}  // namespace datumshift
