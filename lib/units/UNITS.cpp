/*
 * Converts lengths and angles between the user's current unit and a fixed one, millimetres for
 * lengths and degrees or radians for angles, and supplies the printed texts and labels to go with
 * them. The unit-dependent methods switch on a number held in one static state, so a unit set
 * through one object changes the results of the others. Creating an object first points the
 * translator at its label file and then refills the shared labels, while the current units stay as
 * they were. Setting a unit notifies nobody: a caller who wants the client to know follows it with
 * UpdateUnits.
 */
#include "lib/units/UNITS.h"

#include <cmath>
#include <filesystem>

#include "lib/string/STDFMT_MODULE.h"
#include "phrasebook/DISPATCH.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/forms/object.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"

namespace vb = platform::vb;
using platform::com::Variant;

namespace units {
namespace {

// Holds the names as the last created object formed them. Centimetres and microns have a name but
// no unit number, so only cmString and micronString hand them out.
struct Labels {
    std::string mm, metres, inches, feet, cm, microns;
    std::string shortMm, shortMetres, shortInches, shortFeet;
    std::string radians, degrees, gons;
};

// The library's shared state.
struct UnitsState {
    // A plain number and not the enumeration, since SetDistanceUnits stores whatever it is given.
    // The switches below catch unknown values in their default branches.
    std::int16_t distance = DISTANCE_METERS;
    std::int16_t angle = ANGLE_DEGREES;
    Labels labels;
};

UnitsState& state() {
    // Built at the first call, so it is ready even for code that runs while other statics are
    // still being set up.
    static UnitsState s;
    return s;
}

// An overflow or an invalid operation in a conversion.
double checked(double value) {
    // Infinity and NaN both end as error 6: 1E+308 metres times 1000 no longer fits a double and
    // becomes infinite.
    if (!std::isfinite(value)) vb::raise(vb::err::Overflow);
    return value;
}

std::string label(const char* source) { return stringlib::StdFmtMsg(unitsTranslator(), source); }

std::string formatted(double value, const char* pattern) {
    return phrasebook::TypeConversion().XFormat(Variant(value), pattern);
}

// Restores a current unit when a conversion in another unit ends.
class UnitsScope {
public:
    // The initializer list saves the old unit before the body overwrites the slot; the other way
    // round the old unit would be lost.
    UnitsScope(std::int16_t& slot, std::int16_t value) : slot_(slot), saved_(slot) { slot_ = value; }
    // This also runs when the conversion throws, so bad input cannot leave the library in the
    // temporary unit.
    ~UnitsScope() { slot_ = saved_; }
    // A copy would restore the old unit a second time, perhaps after somebody had set a new one.
    UnitsScope(const UnitsScope&) = delete;
    UnitsScope& operator=(const UnitsScope&) = delete;

private:
    std::int16_t& slot_;
    std::int16_t saved_;
};

bool numericText(const std::string& f) { return vb::IsNumeric(Variant::from_utf8(f)); }

void putCaption(platform::forms::Object& label, const std::optional<std::string>& text) {
    // Only a missing text skips the caption; an empty one is still put.
    if (text) label.put("Caption", Variant::from_utf8(*text));
}

}  // namespace

phrasebook::Translator& unitsTranslator() {
    static phrasebook::Translator translator;
    return translator;
}

namespace {

// UNITS.LRT beside the library, else beside the program: an installation keeps its libraries
// in the program's folder, the build tree each in its own.
std::filesystem::path LabelDatabase() {
    const std::filesystem::path own = platform::sys::findPath(std::filesystem::path(vb::App().Path()) / "UNITS.LRT");
    std::error_code missing;
    // With an error_code, exists reports trouble without throwing, so a folder that cannot be read
    // counts as having no file and the search goes on beside the program.
    if (std::filesystem::exists(own, missing)) return own;
    const std::filesystem::path program =
        platform::sys::findPath(std::filesystem::path(vb::appOf(nullptr).Path()) / "UNITS.LRT");
    // If neither file exists, the path beside the library is the one handed to the translator.
    return std::filesystem::exists(program, missing) ? program : own;
}

}  // namespace

cUnitsFunctions::cUnitsFunctions() {
    // This must come before the labels, which are looked up through the translator right here and
    // afterwards only read from the shared state.
    unitsTranslator().setDatabaseName(LabelDatabase().string());
    Labels& l = state().labels;
    l.mm = label("mm");
    l.metres = label("metres");
    l.inches = label("inches");
    l.feet = label("feet");
    l.cm = label("cm");
    l.microns = label("microns");
    l.shortMm = label("mm");
    l.shortMetres = label("m");
    l.shortInches = label("in");
    l.shortFeet = label("ft");
    l.radians = label("radians");
    l.degrees = label("degrees");
    l.gons = label("gons");
}

double cUnitsFunctions::MetersToMillimeters(double meters) const { return checked(meters * 1000); }
double cUnitsFunctions::MillimetersToMeters(double mm) const { return checked(mm / 1000); }
double cUnitsFunctions::FeetToMillimeters(double feet) const { return checked(feet * 304.8); }
double cUnitsFunctions::MillimetersToFeet(double mm) const { return checked(mm / 304.8); }
double cUnitsFunctions::InchesToMillimeters(double inches) const { return checked(inches * 25.4); }
double cUnitsFunctions::MillimetersToInches(double mm) const { return checked(mm / 25.4); }
// D2R and R2D change the scale only: 90 degrees give π/2. DegreesToRadians below gives 0 for the
// same input, so the two must not be exchanged.
double cUnitsFunctions::D2R(double degs) const { return checked(kPi * degs / 180); }
double cUnitsFunctions::R2D(double rads) const { return checked(rads * 180 / kPi); }
// The decimals in 400.0 / 360.0 matter, as the integer division would give 1. 90 degrees give 100
// gons.
double cUnitsFunctions::DegreesToGons(double degrees) const { return checked((400.0 / 360.0) * degrees); }
double cUnitsFunctions::GonsToDegrees(double gons) const { return checked((360.0 / 400.0) * gons); }
// Turns a bearing, clockwise from north, into an angle counted anticlockwise from east: 0 gives
// π/2, 90 gives 0 and 180 gives -π/2. The result is not brought into a range.
double cUnitsFunctions::DegreesToRadians(double degs) const { return checked((90 - degs) * kRadiansPerDegree); }
double cUnitsFunctions::RadiansToDegrees(double rads) const { return checked((kPi / 2 - rads) * kDegreesPerRadian); }
// The same turn as for degrees, with 100 gons as the quarter circle: 100 gives 0 radians.
double cUnitsFunctions::GonsToRadians(double gons) const { return checked((100 - gons) * kRadiansPerGon); }
double cUnitsFunctions::RadiansToGons(double rads) const { return checked((kPi / 2 - rads) / kRadiansPerGon); }
// This and its inverse share one formula, because 90 - x undoes itself. A bearing of 180 gives
// -90, which NormAngle lifts to 270.
double cUnitsFunctions::BearingToDegrees(double bearing) const { return NormAngle(90 - bearing, 0, 360); }
double cUnitsFunctions::DegreesToBearing(double degrees) const { return NormAngle(90 - degrees, 0, 360); }

// The result lies from lower up to but not including upper, so 360 in the range 0 to 360 becomes
// 0.
double cUnitsFunctions::NormAngle(double angle, double lower, double upper) const {
    // A NaN in either bound makes r a NaN, and huge bounds can make it infinite, so testing r
    // covers both.
    const double r = upper - lower;
    // An empty range or an angle that is no number would never come in.
    if (!std::isfinite(angle) || !std::isfinite(r) || !(upper > lower)) vb::raise(vb::err::InvalidCall);
    // Far away: whole turns at once; near: turn by turn, as always.
    const double turns = std::floor((angle - lower) / r);
    // In 0 to 360, 7290 lies 20 turns off and drops by 7200 to 90 at once, while 725 lies 2 turns
    // off and is left to the loops. They also correct a result that rounding has left just outside
    // the range.
    if (std::fabs(turns) > 16) angle -= turns * r;
    while (angle < lower) angle += r;
    while (angle >= upper) angle -= r;
    return angle;
}

double cUnitsFunctions::ToMillimeters(double q) const {
    switch (state().distance) {
        case DISTANCE_METERS: return checked(q * 1000);
        case DISTANCE_MILLIMETERS: return q;
        case DISTANCE_FEET: return checked(q * 304.8);
        case DISTANCE_INCHES: return checked(q * 25.4);
        // An unknown unit gives 0, which the caller cannot tell from a length of zero.
        default: return 0;
    }
}

double cUnitsFunctions::FromMillimeters(double mm) const {
    switch (state().distance) {
        case DISTANCE_METERS: return MillimetersToMeters(mm);
        case DISTANCE_MILLIMETERS: return mm;
        case DISTANCE_FEET: return MillimetersToFeet(mm);
        case DISTANCE_INCHES: return MillimetersToInches(mm);
        default: return 0;
    }
}

// An area needs the length factor twice: 2 square metres give 2000000 and 1 square foot gives
// 92903.04.
double cUnitsFunctions::ToSqrMillimeters(double q) const {
    switch (state().distance) {
        case DISTANCE_METERS: return checked(q * 1000 * 1000);
        case DISTANCE_MILLIMETERS: return q;
        case DISTANCE_FEET: return checked(q * 304.8 * 304.8);
        case DISTANCE_INCHES: return checked(q * 25.4 * 25.4);
        default: return 0;
    }
}

// The base unit is the metre for both metric units and the foot for both imperial ones. With
// inches set, 2 is therefore read as feet and gives 609.6, not 50.8.
double cUnitsFunctions::BaseToMillimeters(double q) const {
    switch (state().distance) {
        case DISTANCE_METERS:
        case DISTANCE_MILLIMETERS: return MetersToMillimeters(q);
        case DISTANCE_FEET:
        case DISTANCE_INCHES: return FeetToMillimeters(q);
        default: return 0;
    }
}

double cUnitsFunctions::BaseFromMillimeters(double mm) const {
    switch (state().distance) {
        case DISTANCE_METERS:
        case DISTANCE_MILLIMETERS: return MillimetersToMeters(mm);
        case DISTANCE_FEET:
        case DISTANCE_INCHES: return MillimetersToFeet(mm);
        default: return 0;
    }
}

// Degrees and gons are both treated as bearings and differ only in scale, while radians also
// change origin and direction: 100 gons give 90 degrees, and so do 0 radians.
double cUnitsFunctions::ToDegrees(double q) const {
    switch (state().angle) {
        case ANGLE_DEGREES: return q;
        case ANGLE_RADIANS: return RadiansToDegrees(q);
        case ANGLE_GONS: return GonsToDegrees(q);
        default: return 0;
    }
}

double cUnitsFunctions::ToRadians(double q) const {
    switch (state().angle) {
        case ANGLE_DEGREES: return DegreesToRadians(q);
        case ANGLE_RADIANS: return q;
        case ANGLE_GONS: return GonsToRadians(q);
        default: return 0;
    }
}

double cUnitsFunctions::FromDegrees(double degrees) const {
    switch (state().angle) {
        case ANGLE_DEGREES: return degrees;
        case ANGLE_RADIANS: return DegreesToRadians(degrees);
        case ANGLE_GONS: return DegreesToGons(degrees);
        default: return 0;
    }
}

// The inverse of ToRadians: 0 radians give 90 degrees or 100 gons.
double cUnitsFunctions::FromRadians(double rads) const {
    switch (state().angle) {
        case ANGLE_DEGREES: return RadiansToDegrees(rads);
        case ANGLE_RADIANS: return rads;
        case ANGLE_GONS: return RadiansToGons(rads);
        default: return 0;
    }
}

double cUnitsFunctions::FromGivenDistanceUnits(const std::string& f, std::int16_t distUnits) const {
    // Text that is no number gives 0 before the unit is touched and never reaches XDbl.
    if (!numericText(f)) return 0;
    // ToMillimeters reads the shared unit, so distUnits is put there for this call: "2" with
    // DISTANCE_FEET gives 609.6. The scope needs its name, as an unnamed one would restore the
    // unit at once.
    UnitsScope scope(state().distance, distUnits);
    return ToMillimeters(phrasebook::TypeConversion().XDbl(Variant::from_utf8(f)));
}

double cUnitsFunctions::FromGivenAngleUnits(const std::string& f, std::int16_t angUnits) const {
    if (!numericText(f)) return 0;
    // "100" with ANGLE_GONS gives 90, whatever unit is current.
    UnitsScope scope(state().angle, angUnits);
    return ToDegrees(phrasebook::TypeConversion().XDbl(Variant::from_utf8(f)));
}

// The number of decimals follows the unit: three for metres and feet, two for inches, none for
// millimetres. With metres set, 1500 is formatted as 1.5.
std::string cUnitsFunctions::FromMillimetersTxt(double mm) const {
    switch (state().distance) {
        case DISTANCE_METERS: return formatted(mm / 1000, "##00.000");
        case DISTANCE_MILLIMETERS: return formatted(mm, "####000");
        case DISTANCE_FEET: return formatted(mm / 304.8, "##00.000");
        case DISTANCE_INCHES: return formatted(mm / 25.4, "###00.00");
        default: return {};
    }
}

std::string cUnitsFunctions::BaseFromMillimetersTxt(double mm) const {
    switch (state().distance) {
        case DISTANCE_METERS:
        case DISTANCE_MILLIMETERS: return formatted(mm / 1000, "##00.000");
        case DISTANCE_FEET:
        case DISTANCE_INCHES: return formatted(mm / 304.8, "##00.000");
        default: return {};
    }
}

std::string cUnitsFunctions::FromSqrMillimetersTxt(double sqrmm) const {
    switch (state().distance) {
        case DISTANCE_METERS: return formatted(sqrmm / 1E+6, "###00.000");
        case DISTANCE_MILLIMETERS: return formatted(sqrmm, "#####000");
        case DISTANCE_FEET: return formatted(sqrmm / kSqrMillimetersPerSqrFoot, "###00.000");
        // 645.16 is 25.4 squared, the square millimetres in a square inch.
        case DISTANCE_INCHES: return formatted(sqrmm / 645.16, "####00.00");
        default: return {};
    }
}

// The angle is converted first and normalised second, because the range belongs to the printed
// unit: 0 to a full turn in degrees and gons, -π to π in radians. A bearing of 180 is thus
// formatted as -π/2.
std::string cUnitsFunctions::FromDegreesTxt(double degs) const {
    switch (state().angle) {
        case ANGLE_DEGREES: return formatted(NormAngle(degs, 0, 360), "##0.00");
        case ANGLE_RADIANS: return formatted(NormAngle(DegreesToRadians(degs), -kPi, kPi), "#0.0000");
        case ANGLE_GONS: return formatted(NormAngle(DegreesToGons(degs), 0, 400), "##0.00");
        default: return {};
    }
}

std::string cUnitsFunctions::FromRadiansTxt(double rads) const {
    switch (state().angle) {
        case ANGLE_DEGREES: return formatted(NormAngle(RadiansToDegrees(rads), 0, 360), "##0.00");
        case ANGLE_RADIANS: return formatted(NormAngle(rads, -kPi, kPi), "#0.0000");
        case ANGLE_GONS: return formatted(NormAngle(RadiansToGons(rads), 0, 400), "##0.00");
        default: return {};
    }
}

// The enumeration has a fixed underlying type, so a stored number outside its names passes through
// the cast unchanged.
AngleType cUnitsFunctions::GetAngleUnits() const { return static_cast<AngleType>(state().angle); }
std::int16_t cUnitsFunctions::GetDistanceUnits() const { return state().distance; }
void cUnitsFunctions::SetAngleUnits(std::int16_t units) { state().angle = units; }
void cUnitsFunctions::SetDistanceUnits(std::int16_t units) { state().distance = units; }
DistanceType cUnitsFunctions::CurrentDistanceUnits() const { return static_cast<DistanceType>(state().distance); }
void cUnitsFunctions::setCurrentDistanceUnits(DistanceType units) { state().distance = units; }
AngleType cUnitsFunctions::CurrentAngleUnits() const { return static_cast<AngleType>(state().angle); }
void cUnitsFunctions::setCurrentAngleUnits(AngleType units) { state().angle = units; }

bool cUnitsFunctions::ImperialUnits() const {
    // An unknown unit counts as metric, so the base label is then metres although
    // BaseToMillimeters gives 0.
    return state().distance == DISTANCE_FEET || state().distance == DISTANCE_INCHES;
}

double cUnitsFunctions::GetMaximumAngle() const {
    switch (state().angle) {
        case ANGLE_DEGREES: return 360;
        case ANGLE_RADIANS: return 2 * kPi;
        case ANGLE_GONS: return 400;
        default: return 0;
    }
}

std::optional<std::string> cUnitsFunctions::angleUnitsLabelText() const {
    const Labels& l = state().labels;
    switch (state().angle) {
        case ANGLE_DEGREES: return l.degrees;
        case ANGLE_RADIANS: return l.radians;
        case ANGLE_GONS: return l.gons;
        default: return std::nullopt;
    }
}

std::optional<std::string> cUnitsFunctions::angleUnitsCaptionText() const {
    std::optional<std::string> text = angleUnitsLabelText();
    // "degrees" becomes "Degrees:". Mid counts from 1, so 2 is the rest after the first letter,
    // and a missing text stays missing.
    if (text) *text = vb::UCase(vb::Left(*text, 1)) + vb::Mid(*text, 2) + ":";
    return text;
}

std::optional<std::string> cUnitsFunctions::distanceUnitsLabelText() const {
    const Labels& l = state().labels;
    switch (state().distance) {
        case DISTANCE_METERS: return l.metres;
        case DISTANCE_MILLIMETERS: return l.mm;
        case DISTANCE_FEET: return l.feet;
        case DISTANCE_INCHES: return l.inches;
        default: return std::nullopt;
    }
}

std::optional<std::string> cUnitsFunctions::distanceUnitsShortLabelText() const {
    const Labels& l = state().labels;
    switch (state().distance) {
        case DISTANCE_METERS: return l.shortMetres;
        case DISTANCE_MILLIMETERS: return l.shortMm;
        case DISTANCE_FEET: return l.shortFeet;
        case DISTANCE_INCHES: return l.shortInches;
        default: return std::nullopt;
    }
}

std::string cUnitsFunctions::distanceUnitsBaseLabelText() const {
    return ImperialUnits() ? state().labels.feet : state().labels.metres;
}

std::string cUnitsFunctions::GetAngleUnitsTxt() const { return angleUnitsLabelText().value_or(std::string()); }

Variant cUnitsFunctions::GetDistanceUnitsTxtShort() const {
    const std::optional<std::string> text = distanceUnitsShortLabelText();
    // An unknown unit gives a default Variant here, where GetAngleUnitsTxt gives an empty text.
    return text ? Variant::from_utf8(*text) : Variant();
}

std::string cUnitsFunctions::mmString() const { return state().labels.mm; }
std::string cUnitsFunctions::meterString() const { return state().labels.metres; }
std::string cUnitsFunctions::inchString() const { return state().labels.inches; }
std::string cUnitsFunctions::feetString() const { return state().labels.feet; }
std::string cUnitsFunctions::cmString() const { return state().labels.cm; }
std::string cUnitsFunctions::micronString() const { return state().labels.microns; }

void cUnitsFunctions::SetAngleUnitsCaption(platform::forms::Object& l) const { putCaption(l, angleUnitsCaptionText()); }
void cUnitsFunctions::SetAngleUnitsLabel(platform::forms::Object& l) const { putCaption(l, angleUnitsLabelText()); }
void cUnitsFunctions::SetDistanceUnitsLabel(platform::forms::Object& l) const { putCaption(l, distanceUnitsLabelText()); }
void cUnitsFunctions::SetDistanceUnitsShortLabel(platform::forms::Object& l) const {
    putCaption(l, distanceUnitsShortLabelText());
}
void cUnitsFunctions::SetDistanceUnitsBaseLabel(platform::forms::Object& l) const {
    // The base text is never missing, so this setter replaces the caption even for an unknown
    // unit.
    putCaption(l, distanceUnitsBaseLabelText());
}

void cUnitsFunctions::UpdateUnits() const {
    // The client belongs to this one object, unlike the units, so one set on another object does
    // not count.
    if (!client_) vb::raise(vb::err::ObjectNotSet);
    // The client is told only that units changed, not which, and has to ask for the new ones
    // itself.
    phrasebook::runLate([&] { client_.call("Broadcast", {Variant::from_utf8("Units")}); });
}

}  // namespace units
