/*
 * Moves a latitude and longitude from one ellipsoid to another by way of geocentric X, Y, Z: out
 * on the old ellipsoid, shifted in space, and back on the new one. The shift has a plain and a
 * centred form, chosen by whether a centre is set, and Unshift undoes either. SetParameters has to
 * come first, because it copies the record and gives the two held conversions their ellipsoids.
 * Calibrate changes only the translations in that record, which the next Forward or Inverse reads
 * directly, and WriteBlock puts the record out as text.
 */
#include "modules/DATUMSHIFT/DATUM.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "modules/DATUMSHIFT/internal.h"

namespace datumshift {

namespace {

// Converging input settles in a handful of rounds; the cap only stops input that never does.
constexpr int kMaxLatitudeRounds = 100;
// In radians; on an earth-sized ellipsoid this is about 6 mm along the meridian.
constexpr double kLatitudeTolerance = 1e-9;

struct Matrix {
    double m[3][3];
    SpacePoint Apply(const SpacePoint& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
    // Undoes Apply for a pure rotation, whose transpose is its inverse. It does not undo the
    // matrix of Centred, so Unshift solves equations for that one.
    SpacePoint ApplyTransposed(const SpacePoint& p) const {
        return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z, m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z,
                m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z};
    }
};

// R3(rz)·R2(ry)·R1(rx), the rotation of the axes.
Matrix Rotation(const clsDatumParameters& d) {
    double s1 = std::sin(d.m_dRotateX), c1 = std::cos(d.m_dRotateX);
    double s2 = std::sin(d.m_dRotateY), c2 = std::cos(d.m_dRotateY);
    double s3 = std::sin(d.m_dRotateZ), c3 = std::cos(d.m_dRotateZ);
    return {{{c2 * c3, c1 * s3 + s1 * s2 * c3, s1 * s3 - c1 * s2 * c3},
             {-c2 * s3, c1 * c3 - s1 * s2 * s3, s1 * c3 + c1 * s2 * s3},
             {s2, -s1 * c2, c1 * c2}}};
}

// The centred form's correction matrix.
Matrix Centred(const clsDatumParameters& d) {
    // Only the correction, without the identity: the callers subtract its product from the point.
    double s = d.m_dScale;
    return {{{s, -d.m_dRotateZ, d.m_dRotateY}, {d.m_dRotateZ, s, -d.m_dRotateX}, {-d.m_dRotateY, d.m_dRotateX, s}}};
}

bool Rotated(const clsDatumParameters& d) { return d.m_dRotateX != 0 || d.m_dRotateY != 0 || d.m_dRotateZ != 0; }
// The centre doubles as the switch between the two forms, so a centre of exactly (0, 0, 0) cannot
// be expressed: it selects the plain shift.
bool HasCentre(const clsDatumParameters& d) { return d.m_dX1 != 0 || d.m_dX2 != 0 || d.m_dX3 != 0; }

std::string Fixed3(double value) {
    // The largest double has 309 digits before the point, so with three decimals and the
    // terminator it still fits.
    char text[400];
    std::snprintf(text, sizeof text, "%.3f", std::fabs(value));
    return text;
}

// Tests the rounded text, not the value: -0.0004 gives 0.000 and loses its sign, -0.0006 gives
// 0.001 and keeps it.
bool RoundsToZero(const std::string& fixed) { return fixed == "0.000"; }

std::string EllipsoidName(const clsEllipsoid* ellipsoid) { return ellipsoid ? ellipsoid->GetName() : std::string(); }

}  // namespace

// The new ellipsoid is duplicated through the factory, so each record owns its own. A missing one
// stays missing, and a copy that fails for lack of memory leaves none either, which Usable detects
// later.
clsDatumParameters::clsDatumParameters(const clsDatumParameters& other)
    : clsTransformParameters(other),
      m_pNewEllipsoid(clsEllipsoidFactory::Instance().Copy(other.m_pNewEllipsoid.get())),
      m_dDeltaX(other.m_dDeltaX),
      m_dDeltaY(other.m_dDeltaY),
      m_dDeltaZ(other.m_dDeltaZ),
      m_dRotateX(other.m_dRotateX),
      m_dRotateY(other.m_dRotateY),
      m_dRotateZ(other.m_dRotateZ),
      m_dX1(other.m_dX1),
      m_dX2(other.m_dX2),
      m_dX3(other.m_dX3),
      m_dScale(other.m_dScale),
      m_nImproved(other.m_nImproved) {}

clsDatumParameters& clsDatumParameters::operator=(const clsDatumParameters& other) {
    if (this == &other) return *this;
    clsTransformParameters::operator=(other);
    m_pNewEllipsoid.reset(clsEllipsoidFactory::Instance().Copy(other.m_pNewEllipsoid.get()));
    m_dDeltaX = other.m_dDeltaX;
    m_dDeltaY = other.m_dDeltaY;
    m_dDeltaZ = other.m_dDeltaZ;
    m_dRotateX = other.m_dRotateX;
    m_dRotateY = other.m_dRotateY;
    m_dRotateZ = other.m_dRotateZ;
    m_dX1 = other.m_dX1;
    m_dX2 = other.m_dX2;
    m_dX3 = other.m_dX3;
    m_dScale = other.m_dScale;
    m_nImproved = other.m_nImproved;
    return *this;
}

SpacePoint GeographicToGeocentric(const clsEllipsoid& ellipsoid, SpacePoint p) {
    double e2 = ellipsoid.GetE() * ellipsoid.GetE();
    double nu = ellipsoid.PrimeVerticalRadius(p.x);
    double cphi = std::cos(p.x);
    return {(nu + p.z) * cphi * std::cos(p.y), (nu + p.z) * cphi * std::sin(p.y),
            ((1 - e2) * nu + p.z) * std::sin(p.x)};
}

// The latitude depends on the radius of curvature, which depends on the latitude, so both are
// refined in turn from latitude 0. A point on the equator settles in the first round, since z = 0
// gives 0 again. On the axis atan2 still yields a pole and longitude 0.
SpacePoint GeocentricToGeographic(const clsEllipsoid& ellipsoid, SpacePoint p) {
    double e2 = ellipsoid.GetE() * ellipsoid.GetE();
    double lambda = std::atan2(p.y, p.x);
    double r = std::sqrt(p.x * p.x + p.y * p.y);
    double phi = 0;
    for (int round = 0;; ++round) {
        // NaN coordinates end here too, because no comparison with NaN ever counts as settled.
        if (round == kMaxLatitudeRounds) return {std::nan(""), std::nan(""), std::nan("")};
        double nu = ellipsoid.PrimeVerticalRadius(phi);
        double next = std::atan2(p.z + nu * e2 * std::sin(phi), r);
        bool settled = std::fabs(next - phi) <= kLatitudeTolerance;
        phi = next;
        if (settled) break;
    }
    double nu = ellipsoid.PrimeVerticalRadius(phi);
    // The sine form near either pole, where the cosine vanishes.
    double h = std::fabs(phi) >= kQuarterPi ? p.z / std::sin(phi) - (1 - e2) * nu : r / std::cos(phi) - nu;
    return {phi, lambda, h};
}

int clsGeographicToGeocentric::SetParameters(clsTransformParameters* parameters) {
    if (parameters) m_Parameters.SetEllipsoid(clsEllipsoidFactory::Instance().Copy(parameters->GetEllipsoid()));
    return 0;
}

SpacePoint clsGeographicToGeocentric::Transform3D(SpacePoint p) {
    const clsEllipsoid* ellipsoid = m_Parameters.GetEllipsoid();
    return ellipsoid ? GeographicToGeocentric(*ellipsoid, p) : SpacePoint{};
}

int clsGeocentricToGeographic::SetParameters(clsTransformParameters* parameters) {
    if (parameters) m_Parameters.SetEllipsoid(clsEllipsoidFactory::Instance().Copy(parameters->GetEllipsoid()));
    return 0;
}

SpacePoint clsGeocentricToGeographic::Transform3D(SpacePoint p) {
    const clsEllipsoid* ellipsoid = m_Parameters.GetEllipsoid();
    return ellipsoid ? GeocentricToGeographic(*ellipsoid, p) : SpacePoint{};
}

clsDatumToDatum::clsDatumToDatum()
    : m_pToGeographic(clsTransformFactory::Instance().Create("GEOCENTRICTOGEOGRAPHIC")),
      m_pToGeocentric(clsTransformFactory::Instance().Create("GEOGRAPHICTOGEOCENTRIC")) {}

clsDatumToDatum::clsDatumToDatum(const clsDatumToDatum& other)
    : clsCoordinateTransform(other), m_Parameters(other.m_Parameters) {
    if (other.m_pToGeographic) m_pToGeographic.reset(clsTransformFactory::Instance().Copy(*other.m_pToGeographic));
    if (other.m_pToGeocentric) m_pToGeocentric.reset(clsTransformFactory::Instance().Copy(*other.m_pToGeocentric));
}

clsDatumToDatum::~clsDatumToDatum() = default;

// A null or foreign record is passed over and still answers 0, so the result does not tell whether
// anything was taken.
int clsDatumToDatum::SetParameters(clsTransformParameters* parameters) {
    auto* set = dynamic_cast<clsDatumParameters*>(parameters);
    if (!set) return 0;
    if (set != &m_Parameters) m_Parameters = *set;
    // Built from the record just stored, so the assignment above must come first. The old
    // ellipsoid serves the way into space and the new one the way out; swapping them would reverse
    // the datums.
    clsTransformParameters oldSide(m_Parameters.GetOldEllipsoid());
    clsTransformParameters newSide(m_Parameters.GetNewEllipsoid());
    if (m_pToGeocentric) m_pToGeocentric->SetParameters(&oldSide);
    if (m_pToGeographic) m_pToGeographic->SetParameters(&newSide);
    return 0;
}

// The conversions are checked as well, since the factory can return none when memory runs out.
bool clsDatumToDatum::Usable() const {
    return m_Parameters.GetOldEllipsoid() && m_Parameters.GetNewEllipsoid() && m_pToGeographic && m_pToGeocentric;
}

// The translations are subtracted here but added in the plain form, so a DeltaX changes its effect
// with the form. With DeltaX 10, Scale 0.001, X1 1000 and no rotation, X = 2000 becomes 2000 - 10
// - 0.001 * 1000 = 1989.
SpacePoint clsDatumToDatum::ShiftCentred(SpacePoint g) const {
    const clsDatumParameters& d = m_Parameters;
    SpacePoint c = Centred(d).Apply({g.x - d.m_dX1, g.y - d.m_dX2, g.z - d.m_dX3});
    return {g.x - d.m_dDeltaX - c.x, g.y - d.m_dDeltaY - c.y, g.z - d.m_dDeltaZ - c.z};
}

SpacePoint clsDatumToDatum::Shift(SpacePoint g) const {
    const clsDatumParameters& d = m_Parameters;
    if (HasCentre(d)) return ShiftCentred(g);
    // Rotation, scale and translation do not commute, and Unshift takes them back in the opposite
    // order. With DeltaX 10 and Scale 0.001 alone, X = 2000 becomes 2002 and then 2012.
    if (Rotated(d)) g = Rotation(d).Apply(g);
    if (d.m_dScale != 0) g = {g.x * (1 + d.m_dScale), g.y * (1 + d.m_dScale), g.z * (1 + d.m_dScale)};
    return {g.x + d.m_dDeltaX, g.y + d.m_dDeltaY, g.z + d.m_dDeltaZ};
}

GridPoint clsDatumToDatum::Forward(GridPoint p) {
    if (HasCentre(m_Parameters)) return ForwardCentred(p);
    if (!Usable()) return {};
    // The point is taken at height 0 on the old ellipsoid; the height that results on the new one
    // is discarded, which is what Inverse has to make up for.
    SpacePoint q = m_pToGeographic->Transform3D(Shift(m_pToGeocentric->Transform3D({p.x, p.y, 0})));
    return {q.x, q.y};
}

GridPoint clsDatumToDatum::ForwardCentred(GridPoint p) {
    if (!Usable()) return {};
    SpacePoint q = m_pToGeographic->Transform3D(ShiftCentred(m_pToGeocentric->Transform3D({p.x, p.y, 0})));
    return {q.x, q.y};
}

SpacePoint clsDatumToDatum::Unshift(SpacePoint g) const {
    const clsDatumParameters& d = m_Parameters;
    if (HasCentre(d)) {
        // P' = (I − M)·P − T + M·C, solved for P by Cramer's rule.
        Matrix m = Centred(d);
        SpacePoint mc = m.Apply({d.m_dX1, d.m_dX2, d.m_dX3});
        // For the example at ShiftCentred, 1989 + 10 - 1 = 1998, and 1998 / 0.999 gives back 2000.
        const double r[3] = {g.x + d.m_dDeltaX - mc.x, g.y + d.m_dDeltaY - mc.y, g.z + d.m_dDeltaZ - mc.z};
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] = (i == j ? 1.0 : 0.0) - m.m[i][j];
        auto det = [](const double x[3][3]) {
            return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) - x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
                   x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
        };
        // This equals (1 - Scale) * ((1 - Scale)² + the sum of the squared rotations), so it
        // vanishes only for a Scale of 1.
        double whole = det(a), out[3];
        for (int k = 0; k < 3; ++k) {
            double ak[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) ak[i][j] = j == k ? r[i] : a[i][j];
            // Putting the right side in place of column k yields coordinate k.
            out[k] = det(ak) / whole;
        }
        return {out[0], out[1], out[2]};
    }
    SpacePoint back{g.x - d.m_dDeltaX, g.y - d.m_dDeltaY, g.z - d.m_dDeltaZ};
    if (d.m_dScale != 0) back = {back.x / (1 + d.m_dScale), back.y / (1 + d.m_dScale), back.z / (1 + d.m_dScale)};
    if (Rotated(d)) back = Rotation(d).ApplyTransposed(back);
    return back;
}

GridPoint clsDatumToDatum::Inverse(GridPoint p) {
    if (!Usable()) return {};
    const clsDatumParameters& d = m_Parameters;
    // Forward drops the height on the new datum, so the point sought is where the new datum's
    // normal through (φ, λ), taken back, meets the old ellipsoid: the height along it is
    // refined until the old point's own height is nil.
    double h = 0;
    SpacePoint q;
    for (int round = 0; round < kMaxLatitudeRounds; ++round) {
        // The free functions are used because the held conversions sit on the opposite ellipsoids:
        // here the way into space starts on the new one and ends on the old.
        q = GeocentricToGeographic(*d.GetOldEllipsoid(), Unshift(GeographicToGeocentric(*d.GetNewEllipsoid(), {p.x, p.y, h})));
        // Written as a negation so that a NaN height also ends the loop. If the cap is reached,
        // the last estimate is returned.
        if (!(std::fabs(q.z) > 1e-7)) break;
        // The two normals are nearly parallel, so a change of h moves the old height by almost as
        // much: an old height of 40 at h = 0 makes the next try h = -40.
        h -= q.z;
    }
    return {q.x, q.y};
}

// One point pair yields just three differences, enough for a translation but not for angles.
// Calibrate does not ask this itself.
bool clsDatumToDatum::CanCalibrate() { return !Rotated(m_Parameters); }

bool clsDatumToDatum::Calibrate(GridPoint source, GridPoint target) {
    if (!Usable()) return false;
    clsDatumParameters& d = m_Parameters;
    SpacePoint s = m_pToGeocentric->Transform3D({source.x, source.y, 0});
    // The held conversion to geocentric is on the old ellipsoid, so the target goes through the
    // free function on the new one.
    SpacePoint t = GeographicToGeocentric(*d.GetNewEllipsoid(), {target.x, target.y, 0});
    SpacePoint diff{t.x - s.x, t.y - s.y, t.z - s.z};
    if (d.m_nImproved == 0) {
        d.m_dDeltaX = diff.x;
        d.m_dDeltaY = diff.y;
        d.m_dDeltaZ = diff.z;
        d.m_nImproved = 1;
    } else {
        // The newest measurement weighs half, so this is not the mean of them all: differences of
        // 10, 20 and 30 give 10, then 15, then 22.5. A record that arrives with the flag set is
        // averaged from its first calibration on.
        d.m_dDeltaX = (d.m_dDeltaX + diff.x) / 2;
        d.m_dDeltaY = (d.m_dDeltaY + diff.y) / 2;
        d.m_dDeltaZ = (d.m_dDeltaZ + diff.z) / 2;
    }
    // The numbers follow one another without a separator: BESSEL to GRS80 with 375, -111.25 and
    // 0.5 is named BESSELGRS80_375_000M111_2500_500.
    SetName(EllipsoidName(d.GetOldEllipsoid()) + EllipsoidName(d.GetNewEllipsoid()) + "_" + NameNumber(d.m_dDeltaX) +
            NameNumber(d.m_dDeltaY) + NameNumber(d.m_dDeltaZ));
    return true;
}

bool clsDatumToDatum::WriteBlock(const std::string& blockName) {
    // Without an output file there is nothing to write, which counts as success.
    if (!GetOutputFile()) return true;
    const clsDatumParameters& d = m_Parameters;
    try {
        // The whole block is gathered before WriteOutput, so a failure while composing it leaves
        // no partial block in the file.
        std::string text = "BEGIN " + blockName + " TRANSFORM ELLIPSOIDTOELLIPSOID\n";
        text += std::string("    IMPROVED = ") + (d.m_nImproved != 0 ? "1" : "0") + "\n";
        text += "    OLDELLIPSOID = \"" + EllipsoidName(d.GetOldEllipsoid()) + "\"\n";
        auto line = [&text](const char* key, double value) {
            text += std::string("    ") + key + " = " + BlockNumber(value) + "\n";
        };
        line("DeltaX", d.m_dDeltaX);
        line("DeltaY", d.m_dDeltaY);
        line("DeltaZ", d.m_dDeltaZ);
        line("RotateX", d.m_dRotateX);
        line("RotateY", d.m_dRotateY);
        line("RotateZ", d.m_dRotateZ);
        if (HasCentre(d)) {
            line("X1", d.m_dX1);
            line("X2", d.m_dX2);
            line("X3", d.m_dX3);
        }
        line("Scale", d.m_dScale);
        text += "    NEWELLIPSOID = \"" + EllipsoidName(d.GetNewEllipsoid()) + "\"\n";
        text += "END\n\n";
        WriteOutput(text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::string NameNumber(double value) {
    std::string fixed = Fixed3(value);
    std::string::size_type point = fixed.find('.');
    // The texts for NaN and infinity have no point to replace.
    if (point != std::string::npos) fixed[point] = '_';
    // The value is formatted afresh for the zero test, because the text in hand has already lost
    // its point and would never match.
    return (value < 0 && !RoundsToZero(Fixed3(value)) ? "M" : "") + fixed;
}

std::string BlockNumber(double value) {
    std::string fixed = Fixed3(value);
    return (value < 0 && !RoundsToZero(fixed) ? "-" : "") + fixed;
}

}  // namespace datumshift
