// The units module: cUnitsFunctions as an automation class with its dual interface, the
// enumerations, the type library and the registry script.
#include "lib/units/UNITSLIB.h"

#include <optional>

#include "lib/units/UNITS.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

using namespace platform::com;
using phrasebook::guarded;
using phrasebook::i2Arg;
using phrasebook::i4Arg;
using phrasebook::r8Arg;
using phrasebook::returnText;
using phrasebook::runLate;
using phrasebook::textArg;

namespace units {
namespace {

// Shorthand for a by-reference parameter, which keeps the descriptor tables below to one line
// each.
constexpr unsigned R = PARAM_BYREF;
// Parameter lists for members that take nothing and only give back a value. The single entry is
// the return slot, so its type must agree with what the member's handler writes into the result.
constexpr ParamDesc retR8[] = {{"pVal", VT_R8, PARAM_RETVAL}};
constexpr ParamDesc retText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc retBool[] = {{"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc retI2[] = {{"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc retI4[] = {{"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc retVariant[] = {{"pVal", VT_VARIANT, PARAM_RETVAL}};
// One VT_R8 argument by reference and a number back. NAME is used twice: pasted into the array's
// identifier and turned into the parameter name that the type library shows.
// UNITS_NUMBER_PARAMS(FEET) therefore gives pFEET with a parameter called "FEET", and the spelling
// and case of NAME are visible to callers.
#define UNITS_NUMBER_PARAMS(NAME) constexpr ParamDesc p##NAME[] = {{#NAME, VT_R8, R}, {"pVal", VT_R8, PARAM_RETVAL}};
// The same shape with text back. The prefix is t instead of p, because MILLIMETERS, degs and rads
// exist in both forms and would otherwise collide.
#define UNITS_TEXT_PARAMS(NAME) constexpr ParamDesc t##NAME[] = {{#NAME, VT_R8, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
UNITS_NUMBER_PARAMS(MILLIMETERS)
UNITS_NUMBER_PARAMS(quantity)
UNITS_NUMBER_PARAMS(Bearing)
UNITS_NUMBER_PARAMS(degs)
UNITS_NUMBER_PARAMS(degrees)
UNITS_NUMBER_PARAMS(FEET)
UNITS_NUMBER_PARAMS(rads)
UNITS_NUMBER_PARAMS(gons)
UNITS_NUMBER_PARAMS(INCHES)
UNITS_NUMBER_PARAMS(METERS)
UNITS_TEXT_PARAMS(MILLIMETERS)
UNITS_TEXT_PARAMS(degs)
UNITS_TEXT_PARAMS(rads)
UNITS_TEXT_PARAMS(sqrmm)
#undef UNITS_NUMBER_PARAMS
#undef UNITS_TEXT_PARAMS
constexpr ParamDesc pGivenAngle[] = {{"f", VT_BSTR, R}, {"angUnits", VT_I2, R}, {"pVal", VT_R8, PARAM_RETVAL}};
constexpr ParamDesc pGivenDistance[] = {{"f", VT_BSTR, R}, {"distUnits", VT_I2, R}, {"pVal", VT_R8, PARAM_RETVAL}};
// The angle goes by value and both bounds by reference. The order fixes the argument indexes that
// the NormAngle handler reads: 0 is the angle, 1 the lower bound, 2 the upper.
constexpr ParamDesc pNormAngle[] = {
    {"angle", VT_R8}, {"lower", VT_R8, R}, {"upper", VT_R8, R}, {"pVal", VT_R8, PARAM_RETVAL}};
constexpr ParamDesc pAngleUnits[] = {{"AngleUnits", VT_I2, R}};
constexpr ParamDesc pDistanceUnits[] = {{"DistanceUnits", VT_I2, R}};
constexpr ParamDesc pLabel[] = {{"Label", VT_DISPATCH, R}};
constexpr ParamDesc pL[] = {{"l", VT_DISPATCH, R}};
// Shared by the property puts of both CurrentDistanceUnits and CurrentAngleUnits, since each takes
// one 32-bit enumeration value.
constexpr ParamDesc pDistanceType[] = {{"pVal", VT_I4}};
constexpr ParamDesc pClient[] = {{"pVal", VT_DISPATCH}};

// The member list as the type library sees it. F stands for a method, G for a property get, P for
// a put and PR for a put by reference; the caller supplies the macros. It names the same members
// in the same order as unitsMembers, with the same parameter arrays, so a member that is added,
// moved or retyped has to change in both places. A property that can be read and written appears
// twice under one name, as CurrentAngleUnits does, while UnitsClientInterface can only be set.
#define UNITS_MEMBERS(F, G, P, PR)                                                                                \
    F("BaseFromMillimeters", pMILLIMETERS) F("BaseFromMillimetersTxt", tMILLIMETERS)                               \
    F("BaseToMillimeters", pquantity) F("BearingToDegrees", pBearing) F("D2R", pdegs)                             \
    F("DegreesToBearing", pdegrees) F("DegreesToGons", pdegrees) F("DegreesToRadians", pdegs)                     \
    F("FeetToMillimeters", pFEET) F("FromDegrees", pdegrees) F("FromDegreesTxt", tdegs)                           \
    F("FromGivenAngleUnits", pGivenAngle) F("FromGivenDistanceUnits", pGivenDistance)                            \
    F("FromMillimeters", pMILLIMETERS) F("FromMillimetersTxt", tMILLIMETERS) F("FromRadians", prads)             \
    F("FromRadiansTxt", trads) F("FromSqrMillimetersTxt", tsqrmm) F("GetAngleUnits", retI4)                      \
    F("GetAngleUnitsTxt", retText) F("GetDistanceUnits", retI2) F("GetDistanceUnitsTxtShort", retVariant)        \
    F("GonsToDegrees", pgons) F("GonsToRadians", pgons) F("ImperialUnits", retBool)                              \
    F("InchesToMillimeters", pINCHES) F("InitUnits", {}) F("MetersToMillimeters", pMETERS)                      \
    F("MillimetersToFeet", pMILLIMETERS) F("MillimetersToInches", pMILLIMETERS)                                  \
    F("MillimetersToMeters", pMILLIMETERS) F("NormAngle", pNormAngle) F("R2D", prads)                            \
    F("RadiansToDegrees", prads) F("RadiansToGons", prads) F("SetAngleUnits", pAngleUnits)                       \
    F("SetAngleUnitsCaption", pLabel) F("SetAngleUnitsLabel", pLabel) F("SetDistanceUnits", pDistanceUnits)      \
    F("SetDistanceUnitsBaseLabel", pL) F("SetDistanceUnitsLabel", pLabel)                                        \
    F("SetDistanceUnitsShortLabel", pLabel) F("ToDegrees", pquantity) F("ToMillimeters", pquantity)             \
    F("ToRadians", pquantity) F("ToSqrMillimeters", pquantity) F("UpdateUnits", {}) F("UseDMS", retBool)         \
    G("PI", retR8) G("CurrentDistanceUnits", retI4) P("CurrentDistanceUnits", pDistanceType)                     \
    G("CurrentAngleUnits", retI4) P("CurrentAngleUnits", pDistanceType) PR("UnitsClientInterface", pClient)      \
    G("mmString", retText) G("meterString", retText) G("inchString", retText) G("feetString", retText)           \
    G("cmString", retText) G("micronString", retText) G("GetMinimumAngle", retR8) G("GetMaximumAngle", retR8)
// These four expand a list entry to a FuncDesc and differ only in the invoke kind. No dispatch id
// is written out, as DISPID_AUTO leaves the numbering to the platform.
#define UNITS_FUNC(NAME, PARAMS) {NAME, DISPID_AUTO, INVOKE_FUNC, PARAMS},
#define UNITS_GET(NAME, PARAMS) {NAME, DISPID_AUTO, INVOKE_PROPERTYGET, PARAMS},
#define UNITS_PUT(NAME, PARAMS) {NAME, DISPID_AUTO, INVOKE_PROPERTYPUT, PARAMS},
#define UNITS_PUTREF(NAME, PARAMS) {NAME, DISPID_AUTO, INVOKE_PROPERTYPUTREF, PARAMS},
constexpr FuncDesc unitsFuncs[] = {UNITS_MEMBERS(UNITS_FUNC, UNITS_GET, UNITS_PUT, UNITS_PUTREF)};

// Dual: callers can use the vtable or go through IDispatch by name. The description serves twice,
// in the type library and in the member table of UnitsObject.
constexpr InterfaceDesc unitsInterface{"_cUnitsFunctions", IID__cUnitsFunctions, InterfaceKind::Dual, unitsFuncs};
// The default flag makes _cUnitsFunctions the interface a client gets when it declares a variable
// of the class itself.
constexpr ImplDesc unitsImpls[] = {{&unitsInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr CoClassDesc coclasses[] = {{"cUnitsFunctions", CLSID_cUnitsFunctions, true, unitsImpls}};
constexpr const InterfaceDesc* interfaces[] = {&unitsInterface};
// The values come from the C++ enumerations, so the type library cannot drift from the numbers the
// conversions use. A new enumerator still has to be added here by hand to be seen by clients.
constexpr EnumValue distanceTypes[] = {{"DISTANCE_METERS", DISTANCE_METERS},
                                       {"DISTANCE_MILLIMETERS", DISTANCE_MILLIMETERS},
                                       {"DISTANCE_FEET", DISTANCE_FEET},
                                       {"DISTANCE_INCHES", DISTANCE_INCHES}};
constexpr EnumValue angleTypes[] = {
    {"ANGLE_DEGREES", ANGLE_DEGREES}, {"ANGLE_RADIANS", ANGLE_RADIANS}, {"ANGLE_GONS", ANGLE_GONS}};
constexpr EnumDesc enums[] = {{"DistanceType", distanceTypes}, {"AngleType", angleTypes}};
// Gathers the class, interface and enumeration tables above. All of them have static storage, so
// the references held here stay valid for as long as the module is loaded.
constexpr TypeLibDesc library{"units", LIBID_units, 1, 0, 0x409, "units", coclasses, interfaces, enums};

// The COM object around one cUnitsFunctions. The wrapped object is held by value, so it is built
// and destroyed together with its wrapper, and the base class is given this type so that it can
// find member_table.
class UnitsObject final : public phrasebook::DualObject<UnitsObject, IID__cUnitsFunctions> {
public:
    using DualObject::DualObject;
    // Only declared here: the table is made from handlers that need the complete class, so its
    // definition has to follow unitsMembers.
    static const MemberTable& member_table();
    cUnitsFunctions units;
};

// Turns the untyped pointer that a handler receives back into the wrapped object. The cast from
// void* adjusts nothing, so the pointer must have been made from a UnitsObject*, not from one of
// its bases.
cUnitsFunctions& u(void* p) { return static_cast<UnitsObject*>(p)->units; }
// Common wrapper of all the handlers below. The body runs inside guarded under the module's name,
// and the outcome goes back as an HRESULT, so an error raised by a conversion reaches a late-bound
// caller as a code: a bad range in NormAngle, error 5, arrives as 0x800A0005.
template <class F>
HRESULT run(F&& body) {
    return guarded("units", std::forward<F>(body));
}
// Writes a label text to the Caption of whatever object was passed, found by name, so a label, a
// form or any dispatch object with that property will do. An empty optional means the current unit
// has no text. The function then returns before it looks at the argument, and the old caption
// stays.
void putCaption(const Call& c, const std::optional<std::string>& text) {
    if (!text) return;
    const Late label(c.arg(0));
    runLate([&] { label.put("Caption", Variant::from_utf8(*text)); });
}
// Fills the result by hand as a 16-bit integer, the type retI2 declares. The earlier content is
// overwritten without being cleared, so the result must not own anything yet.
void returnI2(const Call& c, std::int16_t v) {
    c.result->vt = VT_I2;
    c.result->iVal = v;
}

// Builds a table entry whose handler evaluates EXPR and returns it as a double. EXPR is pasted
// into the lambda and may use its parameters: s for the object and c for the call. The outer
// lambda captures nothing, which lets it become a plain function pointer in a constexpr table, and
// the argument conversions inside EXPR also run under the guard.
#define UNITS_R8(NAME, PARAMS, EXPR) \
    {NAME, DISPID_AUTO, INVOKE_FUNC, PARAMS, [](void* s, const Call& c) { return run([&] { c.return_r8(EXPR); }); }}
#define UNITS_TXT(NAME, PARAMS, EXPR) \
    {NAME, DISPID_AUTO, INVOKE_FUNC, PARAMS, [](void* s, const Call& c) { return run([&] { returnText(c, EXPR); }); }}
// The general form for handlers that store their own result or have none. BODY is a braced block
// used as the body of the inner lambda. A comma in it must stand inside parentheses, or the
// preprocessor would split the block into two arguments. c is marked maybe_unused for bodies such
// as InitUnits that never touch it.
#define UNITS_DO(NAME, KIND, PARAMS, BODY) \
    {NAME, DISPID_AUTO, KIND, PARAMS, [](void* s, [[maybe_unused]] const Call& c) { return run([&] BODY); }}

// The handlers behind the names, in the order of UNITS_MEMBERS. Argument 0 is the first one
// declared, not the last as in a raw DISPPARAMS array. GetAngleUnits returns 32 bits but
// GetDistanceUnits 16, matching retI4 and retI2. The short distance label is copied with
// VariantCopy because the local Variant frees its own content when the block ends. UseDMS has no
// counterpart call here: it is true exactly when the angle unit is degrees.
constexpr Member unitsMembers[] = {
    UNITS_R8("BaseFromMillimeters", pMILLIMETERS, u(s).BaseFromMillimeters(r8Arg(c.arg(0)))),
    UNITS_TXT("BaseFromMillimetersTxt", tMILLIMETERS, u(s).BaseFromMillimetersTxt(r8Arg(c.arg(0)))),
    UNITS_R8("BaseToMillimeters", pquantity, u(s).BaseToMillimeters(r8Arg(c.arg(0)))),
    UNITS_R8("BearingToDegrees", pBearing, u(s).BearingToDegrees(r8Arg(c.arg(0)))),
    UNITS_R8("D2R", pdegs, u(s).D2R(r8Arg(c.arg(0)))),
    UNITS_R8("DegreesToBearing", pdegrees, u(s).DegreesToBearing(r8Arg(c.arg(0)))),
    UNITS_R8("DegreesToGons", pdegrees, u(s).DegreesToGons(r8Arg(c.arg(0)))),
    UNITS_R8("DegreesToRadians", pdegs, u(s).DegreesToRadians(r8Arg(c.arg(0)))),
    UNITS_R8("FeetToMillimeters", pFEET, u(s).FeetToMillimeters(r8Arg(c.arg(0)))),
    UNITS_R8("FromDegrees", pdegrees, u(s).FromDegrees(r8Arg(c.arg(0)))),
    UNITS_TXT("FromDegreesTxt", tdegs, u(s).FromDegreesTxt(r8Arg(c.arg(0)))),
    UNITS_R8("FromGivenAngleUnits", pGivenAngle, u(s).FromGivenAngleUnits(textArg(c.arg(0)), i2Arg(c.arg(1)))),
    UNITS_R8("FromGivenDistanceUnits", pGivenDistance,
             u(s).FromGivenDistanceUnits(textArg(c.arg(0)), i2Arg(c.arg(1)))),
    UNITS_R8("FromMillimeters", pMILLIMETERS, u(s).FromMillimeters(r8Arg(c.arg(0)))),
    UNITS_TXT("FromMillimetersTxt", tMILLIMETERS, u(s).FromMillimetersTxt(r8Arg(c.arg(0)))),
    UNITS_R8("FromRadians", prads, u(s).FromRadians(r8Arg(c.arg(0)))),
    UNITS_TXT("FromRadiansTxt", trads, u(s).FromRadiansTxt(r8Arg(c.arg(0)))),
    UNITS_TXT("FromSqrMillimetersTxt", tsqrmm, u(s).FromSqrMillimetersTxt(r8Arg(c.arg(0)))),
    UNITS_DO("GetAngleUnits", INVOKE_FUNC, retI4, { c.return_i4(u(s).GetAngleUnits()); }),
    UNITS_TXT("GetAngleUnitsTxt", retText, u(s).GetAngleUnitsTxt()),
    UNITS_DO("GetDistanceUnits", INVOKE_FUNC, retI2, { returnI2(c, u(s).GetDistanceUnits()); }),
    UNITS_DO("GetDistanceUnitsTxtShort", INVOKE_FUNC, retVariant,
             {
                 const Variant v = u(s).GetDistanceUnitsTxtShort();
                 VariantCopy(c.result, &v);
             }),
    UNITS_R8("GonsToDegrees", pgons, u(s).GonsToDegrees(r8Arg(c.arg(0)))),
    UNITS_R8("GonsToRadians", pgons, u(s).GonsToRadians(r8Arg(c.arg(0)))),
    UNITS_DO("ImperialUnits", INVOKE_FUNC, retBool, { c.return_bool(u(s).ImperialUnits()); }),
    UNITS_R8("InchesToMillimeters", pINCHES, u(s).InchesToMillimeters(r8Arg(c.arg(0)))),
    UNITS_DO("InitUnits", INVOKE_FUNC, {}, { u(s).InitUnits(); }),
    UNITS_R8("MetersToMillimeters", pMETERS, u(s).MetersToMillimeters(r8Arg(c.arg(0)))),
    UNITS_R8("MillimetersToFeet", pMILLIMETERS, u(s).MillimetersToFeet(r8Arg(c.arg(0)))),
    UNITS_R8("MillimetersToInches", pMILLIMETERS, u(s).MillimetersToInches(r8Arg(c.arg(0)))),
    UNITS_R8("MillimetersToMeters", pMILLIMETERS, u(s).MillimetersToMeters(r8Arg(c.arg(0)))),
    UNITS_R8("NormAngle", pNormAngle, u(s).NormAngle(r8Arg(c.arg(0)), r8Arg(c.arg(1)), r8Arg(c.arg(2)))),
    UNITS_R8("R2D", prads, u(s).R2D(r8Arg(c.arg(0)))),
    UNITS_R8("RadiansToDegrees", prads, u(s).RadiansToDegrees(r8Arg(c.arg(0)))),
    UNITS_R8("RadiansToGons", prads, u(s).RadiansToGons(r8Arg(c.arg(0)))),
    UNITS_DO("SetAngleUnits", INVOKE_FUNC, pAngleUnits, { u(s).SetAngleUnits(i2Arg(c.arg(0))); }),
    UNITS_DO("SetAngleUnitsCaption", INVOKE_FUNC, pLabel, { putCaption(c, u(s).angleUnitsCaptionText()); }),
    UNITS_DO("SetAngleUnitsLabel", INVOKE_FUNC, pLabel, { putCaption(c, u(s).angleUnitsLabelText()); }),
    UNITS_DO("SetDistanceUnits", INVOKE_FUNC, pDistanceUnits, { u(s).SetDistanceUnits(i2Arg(c.arg(0))); }),
    UNITS_DO("SetDistanceUnitsBaseLabel", INVOKE_FUNC, pL, { putCaption(c, u(s).distanceUnitsBaseLabelText()); }),
    UNITS_DO("SetDistanceUnitsLabel", INVOKE_FUNC, pLabel, { putCaption(c, u(s).distanceUnitsLabelText()); }),
    UNITS_DO("SetDistanceUnitsShortLabel", INVOKE_FUNC, pLabel,
             { putCaption(c, u(s).distanceUnitsShortLabelText()); }),
    UNITS_R8("ToDegrees", pquantity, u(s).ToDegrees(r8Arg(c.arg(0)))),
    UNITS_R8("ToMillimeters", pquantity, u(s).ToMillimeters(r8Arg(c.arg(0)))),
    UNITS_R8("ToRadians", pquantity, u(s).ToRadians(r8Arg(c.arg(0)))),
    UNITS_R8("ToSqrMillimeters", pquantity, u(s).ToSqrMillimeters(r8Arg(c.arg(0)))),
    UNITS_DO("UpdateUnits", INVOKE_FUNC, {}, { u(s).UpdateUnits(); }),
    UNITS_DO("UseDMS", INVOKE_FUNC, retBool, { c.return_bool(u(s).GetAngleUnits() == ANGLE_DEGREES); }),
    UNITS_DO("PI", INVOKE_PROPERTYGET, retR8, { c.return_r8(u(s).PI()); }),
    UNITS_DO("CurrentDistanceUnits", INVOKE_PROPERTYGET, retI4, { c.return_i4(u(s).CurrentDistanceUnits()); }),
    UNITS_DO("CurrentDistanceUnits", INVOKE_PROPERTYPUT, pDistanceType,
             { u(s).setCurrentDistanceUnits(static_cast<DistanceType>(i4Arg(c.arg(0)))); }),
    UNITS_DO("CurrentAngleUnits", INVOKE_PROPERTYGET, retI4, { c.return_i4(u(s).CurrentAngleUnits()); }),
    UNITS_DO("CurrentAngleUnits", INVOKE_PROPERTYPUT, pDistanceType,
             { u(s).setCurrentAngleUnits(static_cast<AngleType>(i4Arg(c.arg(0)))); }),
    UNITS_DO("UnitsClientInterface", INVOKE_PROPERTYPUTREF, pClient, { u(s).setUnitsClientInterface(Late(c.arg(0))); }),
    UNITS_DO("mmString", INVOKE_PROPERTYGET, retText, { returnText(c, u(s).mmString()); }),
    UNITS_DO("meterString", INVOKE_PROPERTYGET, retText, { returnText(c, u(s).meterString()); }),
    UNITS_DO("inchString", INVOKE_PROPERTYGET, retText, { returnText(c, u(s).inchString()); }),
    UNITS_DO("feetString", INVOKE_PROPERTYGET, retText, { returnText(c, u(s).feetString()); }),
    UNITS_DO("cmString", INVOKE_PROPERTYGET, retText, { returnText(c, u(s).cmString()); }),
    UNITS_DO("micronString", INVOKE_PROPERTYGET, retText, { returnText(c, u(s).micronString()); }),
    UNITS_DO("GetMinimumAngle", INVOKE_PROPERTYGET, retR8, { c.return_r8(u(s).GetMinimumAngle()); }),
    UNITS_DO("GetMaximumAngle", INVOKE_PROPERTYGET, retR8, { c.return_r8(u(s).GetMaximumAngle()); }),
};
#undef UNITS_R8
#undef UNITS_TXT
#undef UNITS_DO

const MemberTable& UnitsObject::member_table() {
    // Built on the first call and then shared by all objects of the class; initialization of a
    // local static is thread-safe.
    static const MemberTable table(unitsMembers, &unitsInterface);
    return table;
}

// The registration text for the class. The first identifier must spell the same class id as
// CLSID_cUnitsFunctions, or the registered name would lead to a class this module does not serve.
// The two names together form the "units.cUnitsFunctions" that clients create.
constexpr const char* kUnitsScript =
    PHRASEBOOK_CLASS_SCRIPT("units", "cUnitsFunctions", "{A8ABB4DA-9537-FCB3-CBAD-833861EE840E}",
                            "{A8ABB4D0-9537-FCB3-CBAD-833861EE840E}");

// The classes this module can create, each with its id, its maker and its script. A further
// creatable class needs an entry here as well as one in coclasses.
const ModuleClass classes[] = {{CLSID_cUnitsFunctions, &phrasebook::makeObject<UnitsObject>, false, kUnitsScript}};

}  // namespace
}  // namespace units

// Stands outside the namespaces and names the tables through units::, which works because members
// of an unnamed namespace are visible in the enclosing one within the same source file.
ORB_COM_MODULE(units::classes, &units::library)
