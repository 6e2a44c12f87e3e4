// MapMarkerProperty: one view's record of one marker group (the shape its markers are drawn
// with, whether they show, whether they can be hit, between which scale steps they show)
// published to clients. IMapView.MarkerGroupProperty gives one.
//
// The object changes the view's record in place, so every object over the same group of the
// same view sees a change at once. Changes of the shape, the visibility or the scales of a
// visible group have the view recompute its largest marker and redraw; Hitable never
// redraws. The view is held weakly: once it is gone every member answers "Invalid object"
// (0x80040200) and touches nothing.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsCoreView;
struct clsMarkerProperty;

inline constexpr IID IID_IMapMarkerProperty{0xC389C671, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapMarkerProperty{0xC389C672, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// In the published slot order.
struct IMapMarkerProperty : IDispatch {
    // The shape's name, empty for none. A put looks the name up among the current document's
    // marker shapes: a name no shape has leaves the group without a shape.
    virtual HRESULT get_Shape(BSTR* pVal) = 0;
    virtual HRESULT put_Shape(BSTR value) = 0;
    // A put of the current value does nothing.
    virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
    // Scales are stored as steps of the shared scale table: one read back is the step the
    // table chose for the value written (0: no limit).
    virtual HRESULT get_MinScale(double* pVal) = 0;
    virtual HRESULT put_MinScale(double value) = 0;
    virtual HRESULT get_MaxScale(double* pVal) = 0;
    virtual HRESULT put_MaxScale(double value) = 0;
    virtual HRESULT get_Hitable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Hitable(VARIANT_BOOL value) = 0;
};

// A new MapMarkerProperty over the record inside the view (none: every member answers
// "Invalid object"); one reference for the caller, null when none can be made.
ORBEL_API IMapMarkerProperty* NewMapMarkerProperty(clsMarkerProperty* record, clsCoreView* view);

// A client's scale as the whole number the scale table holds: its absolute value, rounded
// (halves away from zero); the rounded reciprocal below 1; 0 when not above 1e-9 (or not a
// number); at most the largest 32-bit value.
ORBEL_API std::int32_t EncodeScale(double scale);
// A stored scale for a client: as it is from 0 up, a negative n as -1/n.
ORBEL_API double DecodeScale(std::int32_t stored);
