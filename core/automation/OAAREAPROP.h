// MapAreaProperty: one of a view's area display records (whether the area is drawn, whether
// it is active, between which scales it shows) published to clients. IMapView.AreaProperty
// gives one for an area, IMapView.DefaultAreaProperty the one for the record that serves
// every area without its own.
//
// The object keeps no state of its own: every member reads the view's record afresh, and a
// put writes the whole record back at once, so two objects over one record always agree.
// It holds its view weakly: once the view is destroyed every member answers "Invalid
// object" (0x80040200) and touches nothing.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsCoreView;
struct clsAreaProperty;

inline constexpr IID IID_IMapAreaProperty{0x06838459, 0x90D4, 0xCDE4, {0xEE, 0xE1, 0x06, 0x56, 0x3F, 0x0A, 0xF2, 0x30}};
inline constexpr CLSID CLSID_MapAreaProperty{0x06838457, 0x90D4, 0xCDE4, {0xEE, 0xE1, 0x06, 0x56, 0x3F, 0x0A, 0xF2, 0x30}};

// In the published slot order. Scales are stored as given.
struct IMapAreaProperty : IDispatch {
    // A put also redraws the whole view (with erasing).
    virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Active(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Active(VARIANT_BOOL value) = 0;
    virtual HRESULT get_MinScale(std::int32_t* pVal) = 0;
    virtual HRESULT put_MinScale(std::int32_t value) = 0;
    virtual HRESULT get_MaxScale(std::int32_t* pVal) = 0;
    virtual HRESULT put_MaxScale(std::int32_t value) = 0;
};

// A new MapAreaProperty over the view's record of the area (0x7FFFFFFF: the default record),
// starting from the copy the view just gave; one reference for the caller, null when none
// can be made.
ORBEL_API IMapAreaProperty* NewMapAreaProperty(std::int32_t areaID, const clsAreaProperty& record,
                                               clsCoreView* view);
