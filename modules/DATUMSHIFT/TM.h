// Transverse Mercator: geographic to grid (clsTransverseMercator) and back
// (clsITransverseMercator) by the truncated series of the meridional arc and the terms I to
// XIIA, the scale factor folded into the ellipsoid's axes; the parameter set both share and
// the reader of its block.
#pragma once

#include <memory>
#include <string>

#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace structread {
class IStructuredFileReader;
}

namespace datumshift {

class clsTmParameterSet : public clsTransformParameters {
public:
    // All values 0.0, no ellipsoid.
    clsTmParameterSet() = default;
    clsTmParameterSet(double falseEasting, double falseNorthing, double centralMeridian, double centralLatitude,
                      double scaleFactor, const std::string& ellipsoidName);
    clsTmParameterSet(const clsTmParameterSet& other) = default;
    clsTmParameterSet& operator=(const clsTmParameterSet& other) = default;

    double m_dFalseEasting = 0;     // E0
    double m_dFalseNorthing = 0;    // N0
    double m_dCentralMeridian = 0;  // λ0, radians
    double m_dCentralLatitude = 0;  // φ0, the latitude of the true origin, radians
    double m_dScaleFactor = 0;      // F0 on the central meridian
};

// What both directions hold: an owned parameter set. Without a set, or with a set without an
// ellipsoid, they answer (0, 0).
class clsTmTransform : public clsCoordinateTransform {
public:
    ~clsTmTransform() override;

    // Takes the record over (a record of another kind is deleted and leaves none), drops the
    // set held before and scales the set's ellipsoid by its scale factor.
    int SetParameters(clsTransformParameters* parameters) override;
    GridPoint Inverse(GridPoint p) override;
    const clsTmParameterSet* GetParameters() const { return m_pParameters.get(); }

protected:
    explicit clsTmTransform(const char* partnerType) : m_partnerType(partnerType) {}
    clsTmTransform(const clsTmTransform& other);
    clsTmTransform& operator=(const clsTmTransform&) = delete;
    // The set and its ellipsoid, or none when the transform has nothing to work with.
    const clsTmParameterSet* Usable() const;

private:
    const char* m_partnerType;
    std::unique_ptr<clsTmParameterSet> m_pParameters;
};

class clsTransverseMercator : public clsTmTransform {
public:
    clsTransverseMercator() : clsTmTransform("ITransverseMercator") {}
    clsTransverseMercator(const clsTransverseMercator& other) = default;
    // Geographic (φ, λ) to grid (E, N).
    GridPoint Forward(GridPoint p) override;
};

class clsITransverseMercator : public clsTmTransform {
public:
    clsITransverseMercator() : clsTmTransform("TransverseMercator") {}
    clsITransverseMercator(const clsITransverseMercator& other) = default;
    // Grid (E, N) to geographic (φ, λ); a footpoint that does not settle in 100 rounds gives NaN.
    GridPoint Forward(GridPoint p) override;
};

// The meridional arc from φ0 to φ on the ellipsoid (its b and n, already scaled).
double MeridionalArc(const clsEllipsoid& ellipsoid, double phi0, double phi);
// The footpoint latitude of a northing above the central latitude's arc: refined at least
// once, until the arc is within a millimetre; NaN when it does not settle in 100 rounds.
double FootpointLatitude(const clsEllipsoid& ellipsoid, double phi0, double north);

// Reads the items of the block the reader stands on: a new set without an ellipsoid, or
// none (with a box for an exception). A failed read is the end of the data.
std::unique_ptr<clsTmParameterSet> TmReader(structread::IStructuredFileReader& reader);

}  // namespace datumshift
