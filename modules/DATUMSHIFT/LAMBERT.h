// The Lambert conformal conic projection with two standard parallels: geographic to grid
// (cls2PLambertForward) and back (cls2PLambertInverse); the record and its section's reader.
#pragma once

#include <memory>
#include <string>

#include "modules/DATUMSHIFT/internal.h"

namespace structread {
class IStructuredFileReader;
}

namespace datumshift {

class clsLambertParameters : public clsTransformParameters {
public:
    // All 0.0, no ellipsoid.
    clsLambertParameters() = default;
    clsLambertParameters(const std::string& ellipsoidName, double falseEasting, double falseNorthing, double phi1,
                         double phi2, double centralMeridian);
    clsLambertParameters(const clsLambertParameters& other) = default;
    clsLambertParameters& operator=(const clsLambertParameters& other) = default;

    double FalseEasting = 0;
    double FalseNorthing = 0;
    double Phi1 = 0;             // first standard parallel, radians
    double Phi2 = 0;             // second standard parallel, radians
    double CentralMeridian = 0;  // λ0, radians
};

// The cone's constants, derived from the record at every point.
struct LambertCone {
    double n;     // the cone constant, the sine of the central parallel
    double phi0;  // the central parallel, where the northing origin lies
    double psi0;  // its isometric latitude
    double rho0;  // its radius
};
LambertCone LambertConeOf(const clsLambertParameters& set);

// Both directions. Without a record, or one without an ellipsoid, they answer (0, 0).
class cls2PLambert : public detail::clsRecordProjection<clsLambertParameters> {
public:
    // A slot the class library reserved; it does nothing.
    virtual void Reserved() {}

protected:
    using clsRecordProjection::clsRecordProjection;
};

class cls2PLambertForward : public cls2PLambert {
public:
    cls2PLambertForward();
    cls2PLambertForward(const cls2PLambertForward& other) = default;
    // Geographic (φ, λ) to grid (E, N).
    GridPoint Forward(GridPoint p) override;
};

class cls2PLambertInverse : public cls2PLambert {
public:
    cls2PLambertInverse();
    cls2PLambertInverse(const cls2PLambertInverse& other) = default;
    // Grid (E, N) to geographic (φ, λ).
    GridPoint Forward(GridPoint p) override;
};

// The section's five keys into a record without an ellipsoid; none for an unknown or a
// missing key, any line but a key line, or (with its box) a value that is not a number.
std::unique_ptr<clsLambertParameters> ReadLambertSection(structread::IStructuredFileReader& reader);

}  // namespace datumshift
