// MapPoints: a point list of the map object model published as a collection. A collection
// works on one point-list holder in core units and converts at its members; it owns the
// holder when the holder was made for it (the taps made into points), or shows a geometry
// that stays its owner's.
//
// Clients cannot make one; the engine does with NewMapPoints, and recognises one handed back
// to it with GetPointListOfMapPoints.
#pragma once

#include <cstdint>
#include <span>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "platform/com/dispatch.h"

class clsPointListHolder;

inline constexpr IID IID_IMapPoints{0xB6783BF9, 0x00E2, 0xFA61, {0x15, 0xCE, 0x56, 0xA8, 0xCF, 0xBD, 0x96, 0x06}};
inline constexpr CLSID CLSID_MapPoints{0xB6783BFA, 0x00E2, 0xFA61, {0x15, 0xCE, 0x56, 0xA8, 0xCF, 0xBD, 0x96, 0x06}};

// The members so far, in the published order. A collection over no holder fails every
// member with the invalid-object error (0x80040200).
struct IMapPoints : IDispatch {
    // The number of entries of the list.
    virtual HRESULT get_Count(std::int32_t* value) = 0;
};

// A new collection over the holder (which may be null), one reference for the caller; null
// when none can be made. An owning collection deletes the holder, and its list, with its
// last reference; one that does not own it leaves it to its owner, which must outlive it.
ORBEL_API IMapPoints* NewMapPoints(clsPointListHolder* holder, bool ownsHolder);
// A new collection that owns a new list of copies of the points (core units), in order; null
// when either cannot be made.
ORBEL_API IMapPoints* NewOwnedMapPoints(std::span<const clsDPoint> points);

// The holder behind a collection this engine made (which may be null), uncounted; false,
// the output untouched, when either argument is null or the object is no such collection.
ORBEL_API bool GetPointListOfMapPoints(IMapPoints* points, clsPointListHolder** holder);
