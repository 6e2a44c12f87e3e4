/*
 * Makes ellipsoids from a fixed table of axes and computes on them the radii of curvature and the
 * isometric latitude. The two axes, kept already scaled, are the source of everything else: Derive
 * has to run after each change to them, and the latitude functions read its results. The factory
 * hands out plain pointers that their holder gives back through Destroy.
 */
#include "modules/DATUMSHIFT/ELLIPSOID.h"

#include <cmath>
#include <new>
#include <utility>

#include "modules/DATUMSHIFT/internal.h"
#include "platform/sys/sys.h"

namespace datumshift {

namespace {

struct TableRow {
    const char* name;
    double a;
    double b;
};

// Defined by a and b; the flattening follows from them.
constexpr TableRow kEllipsoids[] = {
    {"GRS80", 6378137.0, 6356752.3141},
    {"AIRY", 6377563.396, 6356256.91},
    {"BESSEL", 6377397.155, 6356078.962819},
    {"CLARKE1866", 6378206.4, 6356583.8},
    {"HAYFORD", 6378388.0, 6356911.9},
};

constexpr int kMaxRounds = 100;

// Fetched when the library loads, so that it exists before anything is read.
[[maybe_unused]] clsEllipsoidFactory& s_ellipsoidFactory = clsEllipsoidFactory::Instance();

}  // namespace

clsEllipsoid::clsEllipsoid(std::string name, double a, double b, double scale)
    : m_strName(std::move(name)), m_dA(a * scale), m_dB(b * scale), m_dScale(scale) {
    Derive();
}

// All four results are ratios and so do not depend on the scale. For a = 5 and b = 4 they are e =
// 0.6, second e = 0.75, f = 0.2 and n = 1/9.
void clsEllipsoid::Derive() {
    if (m_dA == 0) {  // an empty ellipsoid keeps its zeros
        m_dE = m_dE2nd = m_dF = m_dN = 0;
        return;
    }
    m_dE = std::sqrt(1 - (m_dB * m_dB) / (m_dA * m_dA));
    m_dE2nd = std::sqrt((m_dE * m_dE) / (1 - m_dE * m_dE));
    m_dF = (m_dA - m_dB) / m_dA;
    m_dN = (m_dA - m_dB) / (m_dA + m_dB);
}

// The old scale is divided out first, so scales replace one another: 2 and then 3 gives three
// times the table axes, not six. A scale must not be 0, since the next change divides by it.
void clsEllipsoid::SetScale(double k) {
    if (k == m_dScale) return;  // what the division and the product would give back
    m_dA /= m_dScale;
    m_dB /= m_dScale;
    m_dScale = k;
    m_dA *= k;
    m_dB *= k;
    Derive();
}

double clsEllipsoid::PrimeVerticalRadius(double phi) const {
    double s = std::sin(phi);
    return m_dA / std::sqrt(1 - m_dE * m_dE * s * s);
}

double clsEllipsoid::MeridianRadius(double phi) const {
    double s = std::sin(phi);
    return m_dA * (1 - m_dE * m_dE) / std::sqrt(std::pow(1 - m_dE * m_dE * s * s, 3));
}

// It is 0 at the equator and grows without bound towards the poles.
double clsEllipsoid::IsometricLatitude(double phi) const {
    double es = m_dE * std::sin(phi);
    return std::log(std::tan(kQuarterPi + phi / 2) * std::pow((1 - es) / (1 + es), m_dE / 2));
}

// Starting from latitude 0 makes the first round the solution for a sphere; later rounds feed the
// eccentricity in. A NaN psi never settles and comes back as NaN.
double clsEllipsoid::LatitudeFromIsometric(double psi, double base) const {
    double exp9 = std::pow(base, psi);
    double phi = 0;
    for (int round = 0; round < kMaxRounds; ++round) {
        double es = m_dE * std::sin(phi);
        double next = 2 * (std::atan(exp9 * std::pow((1 + es) / (1 - es), m_dE / 2)) - kQuarterPi);
        if (std::fabs(next - phi) <= 1e-7) return next;
        phi = next;
    }
    return std::nan("");
}

// Built on the first call, so static initialisers in other files can use it in whatever order they
// run.
clsEllipsoidFactory& clsEllipsoidFactory::Instance() {
    static clsEllipsoidFactory factory;
    return factory;
}

clsEllipsoid* clsEllipsoidFactory::Create(const std::string& name) {
    for (const TableRow& row : kEllipsoids) {
        if (!platform::sys::equalsNoCase(name, row.name)) continue;
        try {
            // The table's spelling becomes the name, so "bessel" gives an ellipsoid named BESSEL,
            // as the calibrated names and blocks then show.
            return new clsEllipsoid(row.name, row.a, row.b, 1.0);
        } catch (const std::bad_alloc&) {
            detail::OutOfMemory("modules/DATUMSHIFT/ELLIPSOID.cpp");
            return nullptr;
        }
    }
    if (!platform::sys::equalsNoCase(name, "EMPTY")) detail::Message("An unsupported ellipsoid was requested");
    return nullptr;
}

// Keeps the scale along with the scaled axes. None in gives none out, which lets records copy an
// ellipsoid they may not have.
clsEllipsoid* clsEllipsoidFactory::Copy(const clsEllipsoid* ellipsoid) {
    if (!ellipsoid) return nullptr;
    try {
        return new clsEllipsoid(*ellipsoid);
    } catch (const std::bad_alloc&) {
        detail::OutOfMemory("modules/DATUMSHIFT/ELLIPSOID.cpp");
        return nullptr;
    }
}

void clsEllipsoidFactory::Destroy(clsEllipsoid* ellipsoid) { delete ellipsoid; }

}  // namespace datumshift
