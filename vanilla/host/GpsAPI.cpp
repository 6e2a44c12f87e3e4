/*
 * Serves the GPS members by reading and writing the main module's globals, switching menu items on
 * the main form and calling the map document late-bound. One member list feeds both the interface
 * description and the dispatch table that face() binds together. The mark members share
 * GPSMarkSerial: SetGPSMark fills it, the others pass it to the document, and 0 stands for no mark
 * in SetGPSMark and TurnGPSoff. Members that touch the form or the document run inside run(),
 * while the plain getters check their pointer and return directly.
 */
#include "vanilla/host/GpsAPI.h"

#include <array>
#include <string>

#include "phrasebook/DISPATCH.h"
#include "platform/com/method_invoker.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;

namespace {

namespace m = TREVAST_MODULE;

inline constexpr CLSID CLSID_GpsAPI{0x7A3D5E12, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};
inline constexpr GUID LIBID_GpsAPI{0x7A3D5E13, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};

template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("GpsAPI", std::forward<F>(body));
}

// Built afresh from the global on each call, so a document replaced between two calls is picked
// up.
Late document() { return Late(m::MapDocument); }

// The form is tested before its Controls are reached. The pointer form of dynamic_cast gives null
// for a control of another kind, which becomes a type mismatch instead of a bad reference.
platform::forms::Menu& mainMenu(const char* name) {
    if (!m::CurrentMainForm) platform::vb::raise(platform::vb::err::ObjectNotSet);
    auto* item = dynamic_cast<platform::forms::Menu*>(&m::CurrentMainForm->Controls(name));
    if (!item) platform::vb::raise(platform::vb::err::TypeMismatch);
    return *item;
}

constexpr ParamDesc letShort[] = {{"value", VT_I2, PARAM_BYREF}};
constexpr ParamDesc letBool[] = {{"value", VT_BOOL, PARAM_BYREF}};
constexpr ParamDesc getBool[] = {{"result", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc getShort[] = {{"result", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc inMark[] = {{"Mark", VT_VARIANT, PARAM_BYREF}};
constexpr ParamDesc inXY[] = {{"X", VT_R8, PARAM_BYREF}, {"Y", VT_R8, PARAM_BYREF}};
constexpr ParamDesc inScale[] = {{"ScaleFactor", VT_R8, PARAM_BYREF}};
constexpr ParamDesc inXYMark[] = {{"X", VT_R8, PARAM_BYREF}, {"Y", VT_R8, PARAM_BYREF}, {"Mark", VT_BSTR, PARAM_BYREF}};
constexpr ParamDesc inXYBool[] = {{"X", VT_R8, PARAM_BYREF}, {"Y", VT_R8, PARAM_BYREF}, {"result", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc inValue[] = {{"Value", VT_I2, PARAM_BYREF}};

constexpr std::array<ParamDesc, 0> none{};

// One row per member: exposed name, invoke kind, parameter table, C++ method. The list is expanded
// twice, so funcs and members cannot drift apart in names or order. The row for warn, for example,
// yields the name "warn" and a call to put_warn with letBool. A parameter table must match its
// method's signature.
#define GPS_MEMBERS(X)                                          \
    X(SetGPSInput, INVOKE_PROPERTYPUT, letShort, put_SetGPSInput) \
    X(GPSSave, INVOKE_PROPERTYPUT, letBool, put_GPSSave)          \
    X(SetGPSMenu, INVOKE_PROPERTYPUT, letBool, put_SetGPSMenu)    \
    X(SetTransformMenu, INVOKE_PROPERTYPUT, letBool, put_SetTransformMenu) \
    X(warn, INVOKE_PROPERTYPUT, letBool, put_warn)                \
    X(GPSEnabled, INVOKE_PROPERTYGET, getBool, get_GPSEnabled)    \
    X(GPSInput, INVOKE_PROPERTYGET, getShort, get_GPSInput)       \
    X(ReadOnly, INVOKE_PROPERTYGET, getBool, get_ReadOnly)        \
    X(UsingGPS, INVOKE_PROPERTYGET, getShort, get_UsingGPS)       \
    X(ChangeGPSMark, INVOKE_FUNC, inMark, ChangeGPSMark)          \
    X(GPSUnmark, INVOKE_FUNC, none, GPSUnmark)                    \
    X(PositionGPSMark, INVOKE_FUNC, inXY, PositionGPSMark)        \
    X(ScaleGPSMark, INVOKE_FUNC, inScale, ScaleGPSMark)           \
    X(SetGPSMark, INVOKE_FUNC, inXYMark, SetGPSMark)              \
    X(TurnGPSoff, INVOKE_FUNC, none, TurnGPSoff)                  \
    X(PositionMark, INVOKE_FUNC, inXYBool, PositionMark)          \
    X(ResetMarkVal, INVOKE_FUNC, inValue, ResetMarkVal)

#define GPS_FUNC(name, kind, params, method) {#name, DISPID_AUTO, kind, params},
#define GPS_MEMBER(name, kind, params, method) {#name, DISPID_AUTO, kind, params, &call_method<&GpsAPI::method, params>},
constexpr FuncDesc funcs[] = {GPS_MEMBERS(GPS_FUNC)};
constexpr Member members[] = {GPS_MEMBERS(GPS_MEMBER)};
#undef GPS_FUNC
#undef GPS_MEMBER
#undef GPS_MEMBERS
constexpr InterfaceDesc gpsInterface{"IGpsAPI", IID_IGpsAPI, InterfaceKind::Dual, funcs};

}  // namespace

const host_faces::SubObjectFace& GpsAPI::face() {
    static const host_faces::SubObjectFace f(members, gpsInterface, "GpsAPI", IID__GpsAPI, CLSID_GpsAPI, LIBID_GpsAPI);
    return f;
}

// All three interface IDs lead to the same IGpsAPI face, which also serves as the IDispatch.
InterfaceMap GpsAPI::interface_map() {
    static const InterfaceEntry map[] = {own<GpsAPI, IGpsAPI>(IID_IGpsAPI), own<GpsAPI, IGpsAPI>(IID__GpsAPI),
                                         own<GpsAPI, IGpsAPI>(IID_IDispatch)};
    return map;
}

const MemberTable& GpsAPI::member_table() { return face().all(); }

// Only zero or nonzero survives: putting 5 stores true, and get_GPSInput then answers -1.
HRESULT GpsAPI::put_SetGPSInput(std::int16_t* value) {
    return run([&] { m::GPSInput = *value != 0; });
}

HRESULT GpsAPI::put_GPSSave(VARIANT_BOOL* value) {
    return run([&] { mainMenu("mnuGPSSave").setEnabled(*value != 0); });
}

HRESULT GpsAPI::put_SetGPSMenu(VARIANT_BOOL* value) {
    return run([&] { mainMenu("mnuGPS").setEnabled(*value != 0); });
}

HRESULT GpsAPI::put_SetTransformMenu(VARIANT_BOOL* value) {
    return run([&] { mainMenu("mnuGPSTransform").setEnabled(*value != 0); });
}

HRESULT GpsAPI::put_warn(VARIANT_BOOL* value) {
    return run([&] { mainMenu("mnuGPSIgnorWarn").setChecked(*value != 0); });
}

HRESULT GpsAPI::get_GPSEnabled(VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = variant_bool(m::GPSEnabled);
    return S_OK;
}

HRESULT GpsAPI::get_GPSInput(std::int16_t* result) {
    if (!result) return E_POINTER;
    *result = m::GPSInput ? -1 : 0;
    return S_OK;
}

HRESULT GpsAPI::get_ReadOnly(VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = variant_bool(m::DocumentReadOnly);
    return S_OK;
}

HRESULT GpsAPI::get_UsingGPS(std::int16_t* result) { return get_GPSInput(result); }

HRESULT GpsAPI::ChangeGPSMark(VARIANT* Mark) {
    return run([&] {
        const Variant name = Variant(phrasebook::valueOf(*Mark));
        ENGINECALL::Engine([&] { document().call("ChangeMark", {Variant(m::GPSMarkSerial), name}); });
    });
}

HRESULT GpsAPI::GPSUnmark() {
    return run([] { ENGINECALL::Engine([] { document().call("UnMark", {Variant(m::GPSMarkSerial)}); }); });
}

HRESULT GpsAPI::PositionGPSMark(double* X, double* Y) {
    return run([&] {
        ENGINECALL::Engine(
            [&] { document().call("PositionMark", {Variant(m::GPSMarkSerial), Variant(*X), Variant(*Y)}); });
    });
}

HRESULT GpsAPI::ScaleGPSMark(double* ScaleFactor) {
    return run([&] {
        ENGINECALL::Engine([&] { document().call("ScaleMark", {Variant(m::GPSMarkSerial), Variant(*ScaleFactor)}); });
    });
}

// Has three outcomes: nothing while input is off, a changed name for an existing mark, or a new
// mark whose serial is kept.
HRESULT GpsAPI::SetGPSMark(double* X, double* Y, BSTR* Mark) {
    return run([&] {
        // Leaving here still counts as success, so the caller gets no sign that no mark was set.
        if (!m::GPSInput) return;
        // A null Mark pointer is taken as an empty name.
        const Variant name = Variant::from_utf8(Mark ? bstr_to_utf8(*Mark) : std::string());
        // X and Y are not used on this path; moving an existing mark takes PositionGPSMark.
        if (m::GPSMarkSerial != 0) {
            ENGINECALL::Engine([&] { document().call("ChangeMark", {Variant(m::GPSMarkSerial), name}); });
            return;
        }
        const Variant serial = ENGINECALL::Engine([&] {
            return document().call("CreateExtendedMark",
                                   {Variant(std::int32_t{0}), Variant(*X), Variant(*Y), Variant(1.0), Variant(0.0), name});
        });
        // Stored only once the creation has returned. If that raises, the serial stays 0 and the
        // next call tries to create again; after a stored 7, the next call changes mark 7.
        m::GPSMarkSerial = platform::vb::CLng(serial);
    });
}

HRESULT GpsAPI::TurnGPSoff() {
    return run([] {
        // The toolbar library is optional; without it the rest still runs.
        if (m::ObctrlsLibrary)
            ENGINECALL::Engine([] {
                // The first argument is an object variant holding no object, which differs from an
                // empty variant.
                Late(m::ObctrlsLibrary)
                    .call("ObSetFunctionState", {Variant::adopt(static_cast<IDispatch*>(nullptr)),
                                                 Variant::from_utf8("GPSINPUT"), Variant(false)});
            });
        if (m::GPSMarkSerial != 0) {
            // Must come before the serial is cleared, since the document finds the mark by it. An
            // exception here skips the remaining steps and leaves the serial in place.
            ENGINECALL::Engine([] { document().call("UnMark", {Variant(m::GPSMarkSerial)}); });
            m::GPSInput = false;
            m::GPSMarkSerial = 0;
        }
        // Sent whether or not there was a mark to remove.
        m::GPSMessage("DISABLEGPS");
    });
}

// The result is written only on success and may be null; after a failure the caller's variable
// keeps its old value.
HRESULT GpsAPI::PositionMark(double* X, double* Y, VARIANT_BOOL* result) {
    const HRESULT hr = PositionGPSMark(X, Y);
    if (SUCCEEDED(hr) && result) *result = VARIANT_TRUE;
    return hr;
}

// Changes the stored serial alone and leaves the document's marks as they are. After 0 the next
// SetGPSMark creates a mark, after 12 it changes mark 12.
HRESULT GpsAPI::ResetMarkVal(std::int16_t* Value) {
    return run([&] { m::GPSMarkSerial = *Value; });
}
