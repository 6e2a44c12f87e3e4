// Datum shifts: geographic and geocentric coordinates converted on one ellipsoid, and the
// seven-parameter shift (plain or centred on a point) from one datum to another through them,
// calibrated from one point known on both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace datumshift {

// The base record's ellipsoid is the old one.
class clsDatumParameters : public clsTransformParameters {
public:
    // No ellipsoids, every number 0.
    clsDatumParameters() = default;
    clsDatumParameters(const clsDatumParameters& other);
    clsDatumParameters& operator=(const clsDatumParameters& other);

    clsEllipsoid* GetOldEllipsoid() const { return GetEllipsoid(); }
    void SetOldEllipsoid(clsEllipsoid* ellipsoid) { SetEllipsoid(ellipsoid); }
    clsEllipsoid* GetNewEllipsoid() const { return m_pNewEllipsoid.get(); }
    // Takes the ellipsoid over.
    void SetNewEllipsoid(clsEllipsoid* ellipsoid) { m_pNewEllipsoid.reset(ellipsoid); }

    std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> m_pNewEllipsoid;
    double m_dDeltaX = 0, m_dDeltaY = 0, m_dDeltaZ = 0;        // metres
    double m_dRotateX = 0, m_dRotateY = 0, m_dRotateZ = 0;     // radians
    double m_dX1 = 0, m_dX2 = 0, m_dX3 = 0;                    // the centre; all 0: the plain shift
    double m_dScale = 0;                                       // the factor is 1 + Scale
    std::int32_t m_nImproved = 0;                              // calibrations average once set
};

// Geographic (φ, λ, h) to geocentric (X, Y, Z) on an ellipsoid, and back; the back way stops
// after 100 rounds with NaN when the latitude does not settle.
SpacePoint GeographicToGeocentric(const clsEllipsoid& ellipsoid, SpacePoint p);
SpacePoint GeocentricToGeographic(const clsEllipsoid& ellipsoid, SpacePoint p);

// The conversions as transforms: Transform3D converts, Forward and Inverse leave the point.
// Without an ellipsoid they answer (0, 0, 0).
class clsGeographicToGeocentric : public clsCoordinateTransform {
public:
    clsGeographicToGeocentric() = default;
    clsGeographicToGeocentric(const clsGeographicToGeocentric& other) = default;
    // A copy of the record's ellipsoid; the caller keeps the record.
    int SetParameters(clsTransformParameters* parameters) override;
    SpacePoint Transform3D(SpacePoint p) override;
    const clsEllipsoid* GetEllipsoid() const { return m_Parameters.GetEllipsoid(); }

private:
    clsTransformParameters m_Parameters;
};

class clsGeocentricToGeographic : public clsCoordinateTransform {
public:
    clsGeocentricToGeographic() { SetName("GeocentricToGeographic"); }
    clsGeocentricToGeographic(const clsGeocentricToGeographic& other) = default;
    int SetParameters(clsTransformParameters* parameters) override;
    SpacePoint Transform3D(SpacePoint p) override;
    const clsEllipsoid* GetEllipsoid() const { return m_Parameters.GetEllipsoid(); }

private:
    clsTransformParameters m_Parameters;
};

// From the old datum (φ, λ) to the new. Without both ellipsoids it answers (0, 0).
class clsDatumToDatum : public clsCoordinateTransform {
public:
    // Both conversions come from the factory.
    clsDatumToDatum();
    clsDatumToDatum(const clsDatumToDatum& other);
    clsDatumToDatum& operator=(const clsDatumToDatum&) = delete;
    ~clsDatumToDatum() override;

    // Copies a clsDatumParameters record (the caller keeps it); anything else is ignored.
    int SetParameters(clsTransformParameters* parameters) override;
    // R3·R2·R1 (when rotated), 1 + Scale (when scaled), then the translation.
    GridPoint Forward(GridPoint p) override;
    // The shift about the centre (X1, X2, X3): P − T − M·(P − C).
    virtual GridPoint ForwardCentred(GridPoint p);
    // Undoes Forward (and the centred form) exactly.
    GridPoint Inverse(GridPoint p) override;
    // Only a shift without rotations.
    bool CanCalibrate() override;
    // Sets the translation to the measured difference, or averages it in once improved, and
    // renames the shift after its ellipsoids and translations.
    bool Calibrate(GridPoint source, GridPoint target) override;
    bool WriteBlock(const std::string& blockName) override;

    // The geocentric step of Forward: old-datum X, Y, Z to new-datum X, Y, Z.
    SpacePoint Shift(SpacePoint geocentric) const;
    // Its exact inverse.
    SpacePoint Unshift(SpacePoint geocentric) const;

    const clsDatumParameters& GetParameters() const { return m_Parameters; }
    const clsCoordinateTransform* GetToGeographic() const { return m_pToGeographic.get(); }
    const clsCoordinateTransform* GetToGeocentric() const { return m_pToGeocentric.get(); }

private:
    bool Usable() const;
    SpacePoint ShiftCentred(SpacePoint geocentric) const;

    clsDatumParameters m_Parameters;
    TransformPtr m_pToGeographic;  // on the new ellipsoid
    TransformPtr m_pToGeocentric;  // on the old ellipsoid
};

// A value as the calibrated names write it: 375_000, M111_250, 0_500.
std::string NameNumber(double value);
// A value as the blocks write it: fixed, three decimals; a value that rounds to 0 has no sign.
std::string BlockNumber(double value);

}  // namespace datumshift
