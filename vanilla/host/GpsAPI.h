// GpsAPI: the application object's GPS sub-object (IGpsAPI) for the GPS extension: the GPS
// input state, the main window's GPS menu items and the GPS position mark on the map. It keeps
// no state: the GPS globals are the main module's. Late-bound callers reach every member also
// as "IGpsAPI_<member>".
#pragma once

#include "ifaces/OGISSHLL.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "vanilla/host/SubObjectFace.h"

inline constexpr platform::com::IID IID__GpsAPI{
    0x7A3D5E11, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};

class GpsAPI final : public platform::com::ObjectBase<GpsAPI, platform::com::DispatchImpl<GpsAPI, IGpsAPI>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const host_faces::SubObjectFace& face();

    HRESULT put_SetGPSInput(std::int16_t* value) override;
    // The main window's GPS menu items: enabled, or (warn) checked. Error 91 without a main window.
    HRESULT put_GPSSave(VARIANT_BOOL* value) override;
    HRESULT put_SetGPSMenu(VARIANT_BOOL* value) override;
    HRESULT put_SetTransformMenu(VARIANT_BOOL* value) override;
    HRESULT put_warn(VARIANT_BOOL* value) override;
    HRESULT get_GPSEnabled(VARIANT_BOOL* result) override;
    // GPS input is kept as switched on or off: -1 or 0.
    HRESULT get_GPSInput(std::int16_t* result) override;
    HRESULT get_ReadOnly(VARIANT_BOOL* result) override;
    HRESULT get_UsingGPS(std::int16_t* result) override;
    // The mark members call the map document with the stored serial, 0 included.
    HRESULT ChangeGPSMark(VARIANT* Mark) override;
    HRESULT GPSUnmark() override;
    HRESULT PositionGPSMark(double* X, double* Y) override;
    HRESULT ScaleGPSMark(double* ScaleFactor) override;
    // Only while GPS input is on: a mark there already changes its shape alone, else one is made.
    HRESULT SetGPSMark(double* X, double* Y, BSTR* Mark) override;
    // GPSINPUT released on the toolbars, the mark removed and GPS input off, "DISABLEGPS" to the
    // GPS extension.
    HRESULT TurnGPSoff() override;
    HRESULT PositionMark(double* X, double* Y, VARIANT_BOOL* result) override;
    HRESULT ResetMarkVal(std::int16_t* Value) override;
};
