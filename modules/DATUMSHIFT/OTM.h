// The oblique Mercator (Hotine form, a central line through two points) on an ellipsoid:
// geographic to grid (clsOTMForward) and back (clsOTMReverse); the record, the constants
// derived from it and its section's reader.
#pragma once

#include <memory>

#include "modules/DATUMSHIFT/internal.h"

namespace structread {
class IStructuredFileReader;
}

namespace datumshift {

class clsOtmParameters : public clsTransformParameters {
public:
    // All 0.0, no ellipsoid.
    clsOtmParameters() = default;
    clsOtmParameters(const clsOtmParameters& other) = default;
    clsOtmParameters& operator=(const clsOtmParameters& other) = default;

    double FalseEasting = 0;
    double FalseNorthing = 0;
    double CentralLatitude = 0;  // φ0, the projection's centre, radians
    double Phi1 = 0;             // the central line's first point
    double Phi2 = 0;             // and its second
    double Lambda1 = 0;          // longitudes, west positive: taken with the sign reversed
    double Lambda2 = 0;
    double ScaleFactor = 0;      // k0 on the central line
};

// Both directions hold the constants of their record. A record without an ellipsoid is kept
// but gives no constants: Forward answers (0, 0), as without a record.
class clsOTM : public detail::clsRecordProjection<clsOtmParameters> {
public:
    double A = 0, B = 0, E = 0;
    double Gamma0 = 0, Lambda0 = 0, AlphaC = 0;

protected:
    using clsRecordProjection::clsRecordProjection;
    clsOTM(const clsOTM& other) = default;
    void Adopted() override;
    bool m_bConstants = false;
};

class clsOTMForward : public clsOTM {
public:
    clsOTMForward();
    clsOTMForward(const clsOTMForward& other) = default;
    // Geographic (φ, λ) to grid (E, N).
    GridPoint Forward(GridPoint p) override;
};

class clsOTMReverse : public clsOTM {
public:
    clsOTMReverse();
    clsOTMReverse(const clsOTMReverse& other) = default;
    // Grid (E, N) to geographic (φ, λ); the longitude is not brought within ±π.
    GridPoint Forward(GridPoint p) override;
};

// The section's eight keys into a record without an ellipsoid; none for an unknown key or a
// value that is not a number or exactly 0.0 (no box).
std::unique_ptr<clsOtmParameters> OtmReader(structread::IStructuredFileReader& reader);

}  // namespace datumshift
