// Gauss-Krüger: geographic to grid (clsGaussKruger) and back (clsIGaussKruger) by series in
// powers of the longitude difference and of the easting, over the meridian arc; the scale
// factor enters once, through the record's ellipsoid. The record and its section's reader.
#pragma once

#include <memory>
#include <string>

#include "modules/DATUMSHIFT/internal.h"

namespace structread {
class IStructuredFileReader;
}

namespace datumshift {

class clsGaussKrugerParameters : public clsTransformParameters {
public:
    // All 0.0, no ellipsoid.
    clsGaussKrugerParameters() = default;
    clsGaussKrugerParameters(const std::string& ellipsoidName, double falseEasting, double falseNorthing,
                             double centralMeridian, double centralLatitude, double scaleFactor);
    clsGaussKrugerParameters(const clsGaussKrugerParameters& other) = default;
    clsGaussKrugerParameters& operator=(const clsGaussKrugerParameters& other) = default;

    double FalseEasting = 0;
    double FalseNorthing = 0;
    double CentralMeridian = 0;  // λ0, radians
    double CentralLatitude = 0;  // φ0, the latitude of the northing origin, radians
    double ScaleFactor = 0;      // k0 on the central meridian
};

// Both directions: the record's ellipsoid is scaled by its factor when the record is set.
// Without a record, or one without an ellipsoid, they answer (0, 0).
class clsGaussKrugerBase : public detail::clsRecordProjection<clsGaussKrugerParameters> {
protected:
    using clsRecordProjection::clsRecordProjection;
    void Adopted() override;
};

class clsGaussKruger : public clsGaussKrugerBase {
public:
    clsGaussKruger();
    clsGaussKruger(const clsGaussKruger& other) = default;
    // Geographic (φ, λ) to grid (E, N).
    GridPoint Forward(GridPoint p) override;
};

class clsIGaussKruger : public clsGaussKrugerBase {
public:
    clsIGaussKruger();
    clsIGaussKruger(const clsIGaussKruger& other) = default;
    // Grid (E, N) to geographic (φ, λ); a footpoint that does not settle in 100 rounds gives NaN.
    GridPoint Forward(GridPoint p) override;
};

// The section's five keys into a record without an ellipsoid; none for an unknown or a
// missing key, or (with its box) for a value that is not a number.
std::unique_ptr<clsGaussKrugerParameters> ReadGaussKrugerSection(structread::IStructuredFileReader& reader);

}  // namespace datumshift
