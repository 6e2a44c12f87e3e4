// The base of every transform of the library, the base of their parameter records, the
// points they work on and the one output file that writing transforms goes to.
#pragma once

#include <memory>
#include <string>

#include "modules/DATUMSHIFT/ELLIPSOID.h"

namespace platform::sys {
class File;
}

namespace datumshift {

// Geographic: x latitude, y longitude (radians); grid: x easting, y northing (metres).
struct GridPoint {
    double x = 0;
    double y = 0;
};

// Geographic: latitude, longitude (radians), ellipsoidal height; geocentric: X, Y, Z (metres).
struct SpacePoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

class clsTransformParameters;

// Abstract (by its destructor); the bodies here are the defaults the concrete classes keep.
// Transforms are made, copied and destroyed by clsTransformFactory.
class clsCoordinateTransform {
public:
    virtual ~clsCoordinateTransform() = 0;

    virtual SpacePoint Transform3D(SpacePoint p) { return p; }
    virtual GridPoint Forward(GridPoint p) { return p; }
    // Returns 0. Projections take ownership of the record; see each class.
    virtual int SetParameters(clsTransformParameters* parameters);
    virtual bool CanCalibrate() { return false; }
    virtual bool Calibrate(GridPoint source, GridPoint target);
    virtual GridPoint Inverse(GridPoint p) { return p; }
    virtual bool WriteBlock(const std::string& blockName);

    std::string GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

protected:
    clsCoordinateTransform() = default;
    clsCoordinateTransform(const clsCoordinateTransform&) = default;
    clsCoordinateTransform& operator=(const clsCoordinateTransform&) = default;

    std::string m_name;
};

// The base of every parameter record: its own ellipsoid, given back to the ellipsoid factory.
class clsTransformParameters {
public:
    clsTransformParameters() = default;
    // "EMPTY" gives no ellipsoid.
    explicit clsTransformParameters(const std::string& ellipsoidName);
    // A copy of the ellipsoid (none for none).
    explicit clsTransformParameters(const clsEllipsoid* ellipsoid);
    clsTransformParameters(const clsTransformParameters& other);
    clsTransformParameters& operator=(const clsTransformParameters& other);
    virtual ~clsTransformParameters() = default;

    clsEllipsoid* GetEllipsoid() const { return m_pEllipsoid.get(); }
    // Takes the ellipsoid over; the one held before goes back to the factory.
    void SetEllipsoid(clsEllipsoid* ellipsoid) { m_pEllipsoid.reset(ellipsoid); }

private:
    std::unique_ptr<clsEllipsoid, EllipsoidDestroyer> m_pEllipsoid;
};

// The process-wide file that transforms write their blocks to while the settings are saved;
// none outside a save. The saving side opens it, sets it here and clears it afterwards.
platform::sys::File* GetOutputFile();
void SetOutputFile(platform::sys::File* file);
// Writes text to the output file, each line feed as CR LF; throws what the file throws.
void WriteOutput(const std::string& text);

}  // namespace datumshift
