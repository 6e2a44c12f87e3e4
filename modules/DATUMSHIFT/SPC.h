// State plane zones of the 1927 system on Clarke 1866, in US survey feet inside and metres at
// the interface: the thirteen values of a zone, the dispatcher clsSPC and its four working
// classes (transverse Mercator and Lambert conformal conic zones, each both ways).
#pragma once

#include <string>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace datumshift {

inline constexpr int kSpcValueCount = 13;

class clsSPCParameterSet : public clsTransformParameters {
public:
    // All thirteen 0.0; no ellipsoid.
    clsSPCParameterSet() = default;
    clsSPCParameterSet(const clsSPCParameterSet& other) = default;
    clsSPCParameterSet& operator=(const clsSPCParameterSet& other) = default;

    double m_dValues[kSpcValueCount] = {};
};

// The latitude series of Clarke 1866, seconds of arc from a latitude in radians.
double SpcForwardTerm(double phi);
double SpcInverseTerm(double phi);

// Picks its working class from the values (index 12 the direction, index 0 exactly 1.0 for
// transverse Mercator) and passes every point to it; without one it answers (0, 0).
class clsSPC : public clsCoordinateTransform {
public:
    clsSPC() = default;
    clsSPC(const clsSPC& other);
    clsSPC& operator=(const clsSPC&) = delete;

    GridPoint Forward(GridPoint p) override;
    GridPoint Inverse(GridPoint p) override;
    // Copies the set (the caller keeps it) and makes the working object; another kind of
    // record changes nothing. Returns 0.
    int SetParameters(clsTransformParameters* parameters) override;

    const clsSPCParameterSet& GetParameters() const { return m_set; }
    const std::string& GetWorkingType() const { return m_workingType; }
    const clsCoordinateTransform* GetWorking() const { return m_pWorking.get(); }

private:
    void MakeWorking();

    TransformPtr m_pWorking;
    clsSPCParameterSet m_set;
    std::string m_workingType;
};

// What the four working classes share: their own copy of the set and the partner run.
class clsSPCWorking : public clsCoordinateTransform {
public:
    int SetParameters(clsTransformParameters* parameters) override;
    GridPoint Inverse(GridPoint p) override;
    const clsSPCParameterSet& GetParameters() const { return m_set; }

protected:
    explicit clsSPCWorking(const char* partnerType) : m_partnerType(partnerType) {}
    clsSPCWorking(const clsSPCWorking& other) = default;

    clsSPCParameterSet m_set;

private:
    const char* m_partnerType;
};

// (φ, λ) to (x, y); (x, −1) when the latitude correction does not settle in 10 passes.
class clsSPCTransverseMercator : public clsSPCWorking {
public:
    clsSPCTransverseMercator() : clsSPCWorking("SPCITransverseMercator") {}
    clsSPCTransverseMercator(const clsSPCTransverseMercator& other) = default;
    GridPoint Forward(GridPoint p) override;
};

// (x, y) to (φ, λ).
class clsSPCITransverseMercator : public clsSPCWorking {
public:
    clsSPCITransverseMercator() : clsSPCWorking("SPCTransverseMercator") {}
    clsSPCITransverseMercator(const clsSPCITransverseMercator& other) = default;
    GridPoint Forward(GridPoint p) override;
};

// (φ, λ) to (x, y).
class clsSPCLambertConformalConic : public clsSPCWorking {
public:
    clsSPCLambertConformalConic() : clsSPCWorking("SPCILambertConformalConic") {}
    clsSPCLambertConformalConic(const clsSPCLambertConformalConic& other) = default;
    GridPoint Forward(GridPoint p) override;
};

// (x, y) to (φ, λ); (−1, −1) when the arc does not settle in 10 passes.
class clsSPCILambertConformalConic : public clsSPCWorking {
public:
    clsSPCILambertConformalConic() : clsSPCWorking("SPCLambertConformalConic") {}
    clsSPCILambertConformalConic(const clsSPCILambertConformalConic& other) = default;
    GridPoint Forward(GridPoint p) override;
};

}  // namespace datumshift
