// Reference ellipsoids: the five of the table made by name through the one ellipsoid factory,
// with the radii of curvature and the isometric latitude the projections share.
#pragma once

#include <string>

namespace datumshift {

// The numbers of the whole library, as its formulas use them.
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kQuarterPi = kPi / 180.0 * 45.0;
inline constexpr double kE9 = 2.718281828;  // e wherever an exponential is taken

class clsEllipsoid {
public:
    // An empty ellipsoid: scale 1.0, every other number 0.
    clsEllipsoid() = default;
    // a and b are multiplied by the scale.
    clsEllipsoid(std::string name, double a, double b, double scale);

    // Back to the unscaled axes, then multiplied by k; the same k twice changes nothing.
    void SetScale(double k);

    const std::string& GetName() const { return m_strName; }
    double GetA() const { return m_dA; }
    double GetB() const { return m_dB; }
    double GetE() const { return m_dE; }
    double GetE2nd() const { return m_dE2nd; }
    double GetF() const { return m_dF; }
    double GetN() const { return m_dN; }
    double GetScale() const { return m_dScale; }

    // Equal axes, compared exactly.
    bool operator==(const clsEllipsoid& other) const { return m_dA == other.m_dA && m_dB == other.m_dB; }

    // Functions of a latitude in radians, on the scaled axes.
    double PrimeVerticalRadius(double phi) const;
    double MeridianRadius(double phi) const;
    double IsometricLatitude(double phi) const;
    // The latitude of an isometric latitude, the exponential taken as base to the power psi;
    // NaN when it does not settle in 100 rounds.
    double LatitudeFromIsometric(double psi, double base = kE9) const;

private:
    void Derive();

    std::string m_strName;
    double m_dA = 0;
    double m_dB = 0;
    double m_dE = 0;
    double m_dE2nd = 0;
    double m_dF = 0;
    double m_dN = 0;
    double m_dScale = 1.0;
};

// The one process-wide factory. What it makes goes back through Destroy.
class clsEllipsoidFactory {
public:
    static clsEllipsoidFactory& Instance();

    // By table name, any case; none for "EMPTY" (silently) and for a name not in the table.
    clsEllipsoid* Create(const std::string& name);
    clsEllipsoid* Copy(const clsEllipsoid* ellipsoid);
    void Destroy(clsEllipsoid* ellipsoid);

private:
    clsEllipsoidFactory() = default;
};

// Gives an owned ellipsoid back to the factory.
struct EllipsoidDestroyer {
    void operator()(clsEllipsoid* ellipsoid) const { clsEllipsoidFactory::Instance().Destroy(ellipsoid); }
};

}  // namespace datumshift
