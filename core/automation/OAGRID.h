// MapGrid: the document's map grid setting (the sheet outline, the major and minor grid lines,
// their spacing, whether the grid is drawn in front, and the grid references) published to
// clients. IMapDocument.Grid gives one.
//
// The object works on a copy taken when it is made. Spacing, MajorSpacing, DrawAtFront and
// the three display properties reach the current document only through Changed; a
// GridLegend put applies the whole copy at once (but not the pending property changes).
// The property objects it hands out act on its copies and hold the MapGrid alive.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

struct IMapProperty;

inline constexpr IID IID_IMapGrid{0xC389C65B, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapGrid{0xC389C65C, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// In the published slot order. Lengths are internal units, unconverted, except in the legend.
struct IMapGrid : IDispatch {
    virtual HRESULT get_OutlineProperty(IMapProperty** pVal) = 0;
    virtual HRESULT get_MinorProperty(IMapProperty** pVal) = 0;
    virtual HRESULT get_MajorProperty(IMapProperty** pVal) = 0;
    virtual HRESULT get_Spacing(double* pVal) = 0;
    virtual HRESULT put_Spacing(double value) = 0;
    // Values below 1 are stored as 1.
    virtual HRESULT get_MajorSpacing(std::int16_t* pVal) = 0;
    virtual HRESULT put_MajorSpacing(std::int16_t value) = 0;
    virtual HRESULT get_DrawAtFront(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DrawAtFront(VARIANT_BOOL value) = 0;
    // "spacing,font,size,colour": the label spacing in interface units, the label font, the
    // label size in font units and the colour, numbers without decimals. A put takes the
    // fields present (empty ones skipped), keeps the others, and an empty text clears all.
    virtual HRESULT get_GridLegend(BSTR* pVal) = 0;
    virtual HRESULT put_GridLegend(BSTR value) = 0;
    // The property copies into the grid copy, then the copy into the current document, whose
    // views all redraw.
    virtual HRESULT Changed() = 0;
};

// A new MapGrid over a copy of the current document's grid (the default grid without one);
// one reference for the caller, null when none can be made.
ORBEL_API IMapGrid* NewMapGrid();
