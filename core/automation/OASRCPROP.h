// MapDatasourceProperty: a view's display record of one data source (visibility, activity,
// scale range and priority that override the source's own in that view, where the record's
// override mask says so) published to clients through IMapView.DatasourceProperty.
//
// The object keeps no state of its own: every member reads the view's record afresh, and a
// put writes the whole record back at once, so changes made through other objects are never
// lost. It holds its view weakly: once the view is destroyed every member answers "Invalid
// object" (0x80040200) and touches nothing.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsCoreView;
struct clsDatasourceProperty;

inline constexpr IID IID_IMapDatasourceProperty{0xB80228DA, 0x8D9A, 0xCD8E, {0x69, 0x4D, 0x9A, 0xBD, 0x9B, 0x5E, 0x2B, 0x81}};

// The override bits a data source's display record may carry (omMinVScl, omMaxVScl,
// omVisible, omPriority, omActive).
inline constexpr std::uint32_t DATASOURCE_PROPERTY_OVERRIDES = 0x60380;

// In the published slot order.
struct IMapDatasourceProperty : IDispatch {
    // A put also redraws the whole view (with erasing); the others show at the next drawing.
    virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Active(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Active(VARIANT_BOOL value) = 0;
    virtual HRESULT get_MinScale(std::int32_t* pVal) = 0;
    virtual HRESULT put_MinScale(std::int32_t value) = 0;
    virtual HRESULT get_MaxScale(std::int32_t* pVal) = 0;
    virtual HRESULT put_MaxScale(std::int32_t value) = 0;
    virtual HRESULT get_Priority(std::int16_t* pVal) = 0;
    virtual HRESULT put_Priority(std::int16_t value) = 0;
    // OverrideFlags; a put keeps only DATASOURCE_PROPERTY_OVERRIDES.
    virtual HRESULT get_OverrideMask(std::int32_t* pVal) = 0;
    virtual HRESULT put_OverrideMask(std::int32_t value) = 0;
};

// A new MapDatasourceProperty over the view's record of the source, starting from the copy
// the view just gave; one reference for the caller, null when none can be made.
ORBEL_API IMapDatasourceProperty* NewMapDatasourceProperty(std::uint16_t sourceID,
                                                           const clsDatasourceProperty& record,
                                                           clsCoreView* view);
