// MapArea: one area (map sheet) of a document published to clients. Each call of the
// document's area members makes a new object over the same core area.
//
// An object holds its document weakly and finds its area in it again on every member: once
// the document has gone, or the area has left it (unloaded), every member answers "Invalid
// object" (0x80040200), as does an object made without an area.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

class clsArea;
class clsCoreDoc;

inline constexpr IID IID_IMapArea{0xC389C64F, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapArea{0xC389C650, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// The members so far, in the published order.
struct IMapArea : IDispatch {
    virtual HRESULT get_SheetName(BSTR* pVal) = 0;
    virtual HRESULT get_AreaID(std::int32_t* pVal) = 0;
};

// A new MapArea over the area of the document (neither owned; either may be null), one
// reference for the caller; null when none can be made.
ORBEL_API IMapArea* NewMapArea(clsCoreDoc* doc, clsArea* area);

// The area behind a MapArea made here while it is still its document's; null for any other
// object.
ORBEL_API clsArea* MapAreaTarget(IUnknown* object);
