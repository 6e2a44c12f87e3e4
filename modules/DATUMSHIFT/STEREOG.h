// The oblique stereographic projection in two steps, the ellipsoid mapped conformally onto a
// sphere (N, M) and the sphere projected from its origin: geographic to grid
// (clsStereographic) and back (clsInverseStereographic); the record and its block's reader.
#pragma once

#include <memory>
#include <string>

#include "modules/DATUMSHIFT/internal.h"

namespace structread {
class IStructuredFileReader;
}

namespace datumshift {

class clsStereographicParameterSet : public clsTransformParameters {
public:
    // All 0.0, no ellipsoid.
    clsStereographicParameterSet() = default;
    clsStereographicParameterSet(const std::string& ellipsoidName, double eCentralLatitude, double eCentralMeridian,
                                 double sCentralLatitude, double sCentralMeridian, double scaleFactor,
                                 double falseEasting, double falseNorthing, double n, double m, double r);
    clsStereographicParameterSet(const clsStereographicParameterSet& other) = default;
    clsStereographicParameterSet& operator=(const clsStereographicParameterSet& other) = default;

    double m_dECentralLatitude = 0;  // carried, not used
    double m_dECentralMeridian = 0;  // λ0, radians
    double m_dSCentralLatitude = 0;  // Φ0 on the sphere, radians
    double m_dSCentralMeridian = 0;  // carried, not used
    double m_dScaleFactor = 0;       // k0
    double m_dFalseEasting = 0;
    double m_dFalseNorthing = 0;
    double m_dN = 0;  // the exponent of the conformal mapping
    double m_dM = 0;  // its constant
    double m_dR = 0;  // the sphere's radius
};

// Without a record, or one without an ellipsoid, both answer (0, 0).
class clsStereographic : public detail::clsRecordProjection<clsStereographicParameterSet> {
public:
    clsStereographic();
    clsStereographic(const clsStereographic& other) = default;
    // Geographic (φ, λ) to grid (E, N); the origin itself is (FE, FN).
    GridPoint Forward(GridPoint p) override;
};

class clsInverseStereographic : public detail::clsRecordProjection<clsStereographicParameterSet> {
public:
    clsInverseStereographic();
    clsInverseStereographic(const clsInverseStereographic& other) = default;
    // Grid (E, N) to geographic (φ, λ); (FE, FN) is the origin.
    GridPoint Forward(GridPoint p) override;
};

// The block's ten keys into a record without an ellipsoid; none for an unknown key or a value
// of exactly 0.0, and (with its box) for a value that is not a number.
std::unique_ptr<clsStereographicParameterSet> StereographicReader(structread::IStructuredFileReader& reader);

}  // namespace datumshift
