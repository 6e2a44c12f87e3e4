// cUnitsFunctions: distances between millimetres and the user's unit, angles between
// bearings in degrees, radians and the user's angle unit, quantities printed by fixed
// patterns, the unit labels (translated through UNITS.LRT at each creation) and the client
// told when the units change. The current units and the labels are the library's, shared by
// every object. Failures throw vb::VbError: 6 overflow, 5 a NormAngle range that is empty
// or an angle that is no number, 438 a label without Caption, 91 no client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/units/export.h"
#include "platform/com/late.h"
#include "platform/com/variant.h"

namespace platform::forms {
class Object;
}
namespace phrasebook {
class Translator;
}

namespace units {

enum DistanceType : std::int16_t {
    DISTANCE_METERS = 0,
    DISTANCE_MILLIMETERS = 1,
    DISTANCE_FEET = 2,
    DISTANCE_INCHES = 3,
};
enum AngleType : std::int16_t {
    ANGLE_DEGREES = 0,
    ANGLE_RADIANS = 1,
    ANGLE_GONS = 2,
};

// π as the library has always written it (fourteen decimals), and the constants from it.
inline constexpr double kPi = 3.14159265358979;
inline constexpr double kRadiansPerDegree = 0.017453292519943278;
inline constexpr double kDegreesPerRadian = 57.29577951308238;
inline constexpr double kRadiansPerGon = 0.01570796326794895;
inline constexpr double kSqrMillimetersPerSqrFoot = 92903.04000000001;

// The library's own translator (UNITS.LRT once a cUnitsFunctions is created).
UNITS_API phrasebook::Translator& unitsTranslator();

class UNITS_API cUnitsFunctions {
public:
    // Sets the translator's database and forms every label anew.
    cUnitsFunctions();

    double BaseFromMillimeters(double mm) const;
    std::string BaseFromMillimetersTxt(double mm) const;
    double BaseToMillimeters(double quantity) const;
    double BearingToDegrees(double bearing) const;
    double D2R(double degs) const;
    double DegreesToBearing(double degrees) const;
    double DegreesToGons(double degrees) const;
    double DegreesToRadians(double degs) const;
    double FeetToMillimeters(double feet) const;
    double FromDegrees(double degrees) const;
    std::string FromDegreesTxt(double degs) const;
    double FromGivenAngleUnits(const std::string& f, std::int16_t angUnits) const;
    double FromGivenDistanceUnits(const std::string& f, std::int16_t distUnits) const;
    double FromMillimeters(double mm) const;
    std::string FromMillimetersTxt(double mm) const;
    double FromRadians(double rads) const;
    std::string FromRadiansTxt(double rads) const;
    std::string FromSqrMillimetersTxt(double sqrmm) const;
    AngleType GetAngleUnits() const;
    std::string GetAngleUnitsTxt() const;
    std::int16_t GetDistanceUnits() const;
    platform::com::Variant GetDistanceUnitsTxtShort() const;
    double GonsToDegrees(double gons) const;
    double GonsToRadians(double gons) const;
    bool ImperialUnits() const;
    double InchesToMillimeters(double inches) const;
    void InitUnits() {}
    double MetersToMillimeters(double meters) const;
    double MillimetersToFeet(double mm) const;
    double MillimetersToInches(double mm) const;
    double MillimetersToMeters(double mm) const;
    double NormAngle(double angle, double lower, double upper) const;
    double R2D(double rads) const;
    double RadiansToDegrees(double rads) const;
    double RadiansToGons(double rads) const;
    void SetAngleUnits(std::int16_t units);
    void SetDistanceUnits(std::int16_t units);
    double ToDegrees(double quantity) const;
    double ToMillimeters(double quantity) const;
    double ToRadians(double quantity) const;
    double ToSqrMillimeters(double quantity) const;
    double PI() const { return kPi; }
    DistanceType CurrentDistanceUnits() const;
    void setCurrentDistanceUnits(DistanceType units);
    AngleType CurrentAngleUnits() const;
    void setCurrentAngleUnits(AngleType units);
    std::string mmString() const;
    std::string meterString() const;
    std::string inchString() const;
    std::string feetString() const;
    std::string cmString() const;
    std::string micronString() const;
    double GetMinimumAngle() const { return 0; }
    double GetMaximumAngle() const;

    // The Caption each label setter puts; nothing when the current unit is outside its
    // enumeration (the caption is then left as it is).
    std::optional<std::string> angleUnitsCaptionText() const;
    std::optional<std::string> angleUnitsLabelText() const;
    std::optional<std::string> distanceUnitsLabelText() const;
    std::optional<std::string> distanceUnitsShortLabelText() const;
    std::string distanceUnitsBaseLabelText() const;
    // The setters on our forms' labels (any object with Caption, by name).
    void SetAngleUnitsCaption(platform::forms::Object& label) const;
    void SetAngleUnitsLabel(platform::forms::Object& label) const;
    void SetDistanceUnitsLabel(platform::forms::Object& label) const;
    void SetDistanceUnitsShortLabel(platform::forms::Object& label) const;
    void SetDistanceUnitsBaseLabel(platform::forms::Object& label) const;

    // The client is a dispatch object told through Broadcast("Units").
    void setUnitsClientInterface(platform::com::Late client) { client_ = std::move(client); }
    void UpdateUnits() const;

private:
    platform::com::Late client_;
};

}  // namespace units
