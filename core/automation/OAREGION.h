// MapPolyRegion: a polygon region of the map object model (a core clsPolyRegion in core
// units) published to clients. An object either owns its region (one made for it) or shows
// one that stays its owner's, such as an area's coverage; operations through it then act on
// the owner's region in place. An owner that can go while clients hold the object (an area
// that is unloaded) is asked for its region on every member instead.
//
// Clients cannot make one; the engine does with NewMapPolyRegion, and finds the region of one
// handed back to it with GetRegionOfMapPolyRegion.
#pragma once

#include <functional>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsPolyRegion;

inline constexpr IID IID_IMapPolyRegion{0xC389C65F, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapPolyRegion{0xC389C660, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// The members so far. An object over no region fails every member with the invalid-object
// error (0x80040200).
struct IMapPolyRegion : IDispatch {
    // True when the region has no rings.
    virtual HRESULT get_IsEmpty(VARIANT_BOOL* pVal) = 0;
};

// A new object over the region (which may be null), one reference for the caller; null when
// none can be made. An owning object deletes the region with its last reference; one that
// does not leaves it to its owner, which must outlive it.
ORBEL_API IMapPolyRegion* NewMapPolyRegion(clsPolyRegion* region, bool ownsRegion);
// A new object over a region its owner keeps and may drop while a client still holds the
// object: `find` answers the region afresh on every member, null once the owner has gone
// (the members then answer the invalid-object error). One reference; null when none can be
// made.
ORBEL_API IMapPolyRegion* NewMapPolyRegionOf(std::function<clsPolyRegion*()> find);

// The region behind an object this engine made, uncounted; null for null, for any other
// object, and for an engine object that holds none.
ORBEL_API clsPolyRegion* GetRegionOfMapPolyRegion(IUnknown* object);
