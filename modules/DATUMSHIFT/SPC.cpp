/*
 * Projects with formulas that work in feet and seconds of arc, driven by a numbered array of
 * constants. clsSPC picks one of four working transforms from that array, gets it from the factory
 * and passes points on to it. The working classes each compute one direction in Forward and reach
 * the other through a partner object. Metres and radians appear only at the edges, and what an
 * array slot means depends on the projection.
 */
#include "modules/DATUMSHIFT/SPC.h"

#include <cmath>
#include <limits>

namespace datumshift {

namespace {

// The foot and second factors come in pairs of rounded reciprocals. Changing one without its
// partner spoils the round trip between the directions.
constexpr double kFeetPerMetre = 3.28083333333;
constexpr double kMetresPerFoot = 0.3048006099;
constexpr double kSecondsPerRadian = 206264.8062470963;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kFeetPerSecond = 101.2794065;
constexpr double kSecondsPerFoot = 0.0098736755523;
constexpr double kEquatorMetresPerSecond = 30.92241724;
constexpr double kE2 = 0.0067686579;

double Cube(double x) { return x * x * x; }
double Square(double x) { return x * x; }

// The non-convergence answers stand for a zero denominator too.
constexpr GridPoint kNone{-1, -1};

bool Finite(GridPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }
// A point that is not finite gives one back, never a -1 that looks like an answer.
constexpr GridPoint kNotFinite{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};

}  // namespace

// Seconds of arc to subtract from a latitude so that north-south distance becomes proportional to
// what is left. At 45° it is 525.33.
double SpcForwardTerm(double phi) {
    double c = std::cos(phi), s = std::sin(phi);
    return s * c * (1052.893882 - (4.483344 - 0.02352 * c * c) * c * c);
}

// The way back: takes the already reduced latitude and returns the seconds to add. For 45° less
// 525.33 seconds it gives 525.33 again, so no iteration is needed.
double SpcInverseTerm(double phi) {
    double c = std::cos(phi), s = std::sin(phi);
    return s * c * (1047.54671 + 6.19276 * c * c + 0.050912 * c * c * c * c);
}

// The working transform isn't shared: the copy builds its own from its own set. An empty type name
// means no set was ever taken, so there is nothing to build.
clsSPC::clsSPC(const clsSPC& other) : clsCoordinateTransform(other), m_set(other.m_set) {
    if (!other.m_workingType.empty()) MakeWorking();
}

void clsSPC::MakeWorking() {
    const bool inverse = m_set.m_dValues[12] != 0;
    // Slot 0 selects transverse Mercator only at exactly 1.0, and other values give Lambert. Slot
    // 12 selects the direction.
    if (m_set.m_dValues[0] == 1.0)
        m_workingType = inverse ? "SPCITransverseMercator" : "SPCTransverseMercator";
    else
        m_workingType = inverse ? "SPCILambertConformalConic" : "SPCLambertConformalConic";
    m_pWorking.reset(clsTransformFactory::Instance().Create(m_workingType));
    // The worker copies the set, so a later change to m_set reaches it only through another
    // MakeWorking().
    if (m_pWorking) m_pWorking->SetParameters(&m_set);
}

int clsSPC::SetParameters(clsTransformParameters* parameters) {
    auto* set = dynamic_cast<clsSPCParameterSet*>(parameters);
    // A set of another class is ignored and the earlier worker stays in place. The answer is 0
    // either way.
    if (!set) return 0;
    m_set = *set;
    MakeWorking();
    return 0;
}

GridPoint clsSPC::Forward(GridPoint p) { return m_pWorking ? m_pWorking->Forward(p) : GridPoint{}; }
GridPoint clsSPC::Inverse(GridPoint p) { return m_pWorking ? m_pWorking->Inverse(p) : GridPoint{}; }

int clsSPCWorking::SetParameters(clsTransformParameters* parameters) {
    if (auto* set = dynamic_cast<clsSPCParameterSet*>(parameters)) m_set = *set;
    return 0;
}

// Builds the opposite direction's transform for this one call, gives it the same constants and
// runs its Forward. The partner goes back to the factory on return.
GridPoint clsSPCWorking::Inverse(GridPoint p) {
    TransformPtr partner(clsTransformFactory::Instance().Create(m_partnerType));
    if (!partner) return {};
    partner->SetParameters(&m_set);
    return partner->Forward(p);
}

GridPoint clsSPCTransverseMercator::Forward(GridPoint p) {
    if (!Finite(p)) return kNotFinite;
    double* v = m_set.m_dValues;
    // Written into this object's own copy of the set. The Lambert formulas read the same slot as
    // minutes of latitude.
    v[7] = kE2;
    const double e2 = v[7];
    double phi = p.x;
    double phiSec = phi * kDegreesPerRadian * 3600;
    // Slot 2 is the central meridian in seconds, west positive, while p.y is east positive, hence
    // the sum. For 75° W and a point at 74.5° W: 270000 - 268200 = 1800 seconds east.
    double dl = v[2] + p.y * kDegreesPerRadian * 3600;
    double dl1 = dl - 3.9174 * Cube(dl / 10000);
    double sinPhi = std::sin(phi);
    double xm = dl1 / std::sqrt(1 - e2 * sinPhi * sinPhi) * std::cos(phi) * kEquatorMetresPerSecond;
    xm = xm + 4.0831 * Cube(xm / 100000);
    double xft = v[5] * kFeetPerMetre * xm;
    double x = (v[1] + xft + v[6] * Cube(xft / 100000)) / kFeetPerMetre;
    if (std::cos(phi) == 0) return {x, -1};

    double cOld = 0;
    // The latitude correction c depends on the latitude it corrects, so it is repeated until two
    // passes agree within 0.0001 seconds, about 3 mm. On the central meridian xm is 0 and the
    // first pass settles it. Without agreement in ten passes y is -1 and x is still given.
    for (int pass = 0; pass < 10; ++pass) {
        double phiC = phi + cOld / kSecondsPerRadian;
        double sinC = std::sin(phiC);
        double c = 25.52381e-10 * std::tan(phiC) * Square(1 - e2 * sinC * sinC) * xm * xm;
        if (std::fabs(cOld - c) <= 0.0001) {
            double phiF = phi + c / kSecondsPerRadian;
            double y = v[5] * kFeetPerSecond * ((phiSec + c) - 60 * v[3] - v[4] - SpcForwardTerm(phiF)) / kFeetPerMetre;
            return {x, y};
        }
        cOld = c;
    }
    return {x, -1};
}

GridPoint clsSPCITransverseMercator::Forward(GridPoint p) {
    if (!Finite(p)) return kNotFinite;
    const double* v = m_set.m_dValues;
    const double e2 = kE2;
    // Both the easting and the northing are divided by this scale.
    if (v[5] == 0) return kNone;
    double x1 = p.x * kFeetPerMetre - v[1];
    // Undoes Forward's cubic term by estimating twice: the first result goes back into the cube
    // for a better second one.
    double t = x1 / 100000;
    t = (x1 - v[6] * Cube(t)) / 100000;
    double x2 = x1 - v[6] * Cube(t);
    double xm = x2 / v[5] * kMetresPerFoot;

    double phi1Sec = (p.y * kFeetPerMetre) / v[5] * kSecondsPerFoot + 60 * v[3] + v[4];
    phi1Sec = phi1Sec + SpcInverseTerm(phi1Sec / kSecondsPerRadian);
    double phi1 = phi1Sec / kSecondsPerRadian;
    double sin1 = std::sin(phi1);
    // The same correction as in Forward's loop, but phi1 is already the latitude that loop ends
    // on, so one evaluation is enough.
    double phiSec = phi1Sec - xm * xm * 2.552381e-9 * std::tan(phi1) * Square(1 - e2 * sin1 * sin1);

    double phi = phiSec / 3600 * kRadiansPerDegree;
    if (std::cos(phi) == 0) return kNone;
    double sinPhi = std::sin(phi);
    // Two-step cube again. For xm = 200000 the first estimate takes off 32.665 and the second
    // 32.649, leaving 199967.351, which Forward's formula turns back into 200000.
    t = xm / 100000;
    t = (xm - 4.0831 * Cube(t)) / 100000;
    double x3 = xm - 4.0831 * Cube(t);
    double dl = x3 * std::sqrt(1 - e2 * sinPhi * sinPhi) / kEquatorMetresPerSecond / std::cos(phi);
    double u = dl / 10000;
    u = (3.9174 * Cube(u) + dl) / 10000;
    double dl2 = 3.9174 * Cube(u) + dl;
    double lonDeg = -(v[2] - dl2) / 3600;
    return {phi, lonDeg * kRadiansPerDegree};
}

GridPoint clsSPCLambertConformalConic::Forward(GridPoint p) {
    if (!Finite(p)) return kNotFinite;
    const double* v = m_set.m_dValues;
    double phiSec = p.x * kDegreesPerRadian * 3600;
    double lamSec = p.y * kDegreesPerRadian * 3600;
    // Distance in feet south of the reference latitude in slots 7 and 8, negative to the north.
    // That reference is stored already reduced by the term, so only the point's latitude needs it.
    double s = ((60 * v[7] + v[8]) - phiSec + SpcForwardTerm(p.x)) * kFeetPerSecond;
    double u = s * 1e-8;
    // Slot 3 is the radius at the reference latitude, where s is 0; slots 9 to 11 shape the small
    // departure from a straight proportion.
    double r = s * v[5] * (1 + u * u * (v[9] - v[10] * u + v[11] * u * u)) + v[3];
    double theta = (v[2] + lamSec) * v[6] / kSecondsPerRadian;
    return {(r * std::sin(theta) + v[1]) / kFeetPerMetre, (v[4] - r * std::cos(theta)) / kFeetPerMetre};
}

GridPoint clsSPCILambertConformalConic::Forward(GridPoint p) {
    if (!Finite(p)) return kNotFinite;
    const double* v = m_set.m_dValues;
    double xf = p.x * kFeetPerMetre;
    double yf = p.y * kFeetPerMetre;
    if (v[4] == yf || v[5] == 0 || v[6] == 0) return kNone;
    double theta = std::atan((xf - v[1]) / (v[4] - yf));
    double half = std::sin(theta / 2);
    // Since 2sin²(θ/2) is 1 - cos θ, the bracket comes to the point's radius less slot 3, and s0
    // is that difference without the scale.
    double s0 = ((v[4] - v[3]) - (yf - 2 * ((v[4] - yf) / std::cos(theta)) * half * half)) / v[5];
    double s = s0;
    // Solves s * (1 + f(s)) = s0. Plain division runs until a step is at most 0.1 ft; then 1 - f +
    // f² replaces 1 / (1 + f), and agreement within 0.01 ft ends it. For f = 0.0001 both factors
    // are 0.99990001. The two stages share the ten passes.
    for (int pass = 0; pass < 10; ++pass) {
        double u = s * 1e-8;
        double f = v[9] * u * u - v[10] * u * u * u + v[11] * u * u * u * u;
        double s1 = s0 / (1 + f);
        if (std::fabs(s1 - s) > 0.1) {
            s = s1;
            continue;
        }
        double s2 = s0 - (1 - f) * s0 * f;
        if (std::fabs(s2 - s) <= 0.01) {
            double phiSec = 60 * v[7] + v[8] - s2 * kSecondsPerFoot;
            double latDeg = (phiSec + SpcInverseTerm(phiSec / kSecondsPerRadian)) / 3600;
            double lonDeg = -(v[2] - (kSecondsPerRadian / v[6]) * theta) / 3600;
            return {latDeg * kRadiansPerDegree, lonDeg * kRadiansPerDegree};
        }
        s = s2;
    }
    return kNone;
}

}  // namespace datumshift
