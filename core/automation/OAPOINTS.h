// MapPoints: a point list of the map object model published as a collection. A collection
// works on one point-list holder in core units and converts at its members; it owns the
// holder when the holder was made for it (the taps made into points, a new empty list), or
// shows the geometry of a drawn object, whose points it then changes in place, without
// notifications or undo.
//
// Clients cannot make one; the engine does with NewMapPoints or NewMapPointsOfFeature, and
// recognises one handed back to it with GetPointListOfMapPoints.
#pragma once

#include <cstdint>
#include <span>

#include "core/automation/OAPOINT.h"
#include "core/export.h"
#include "orbel/DPOINT.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsDrawnObject;
class clsPointListHolder;

inline constexpr IID IID_IMapPoints{0xB6783BF9, 0x00E2, 0xFA61, {0x15, 0xCE, 0x56, 0xA8, 0xCF, 0xBD, 0x96, 0x06}};
inline constexpr CLSID CLSID_MapPoints{0xB6783BFA, 0x00E2, 0xFA61, {0x15, 0xCE, 0x56, 0xA8, 0xCF, 0xBD, 0x96, 0x06}};

// The members in the published order. X, Y and Z are interface units. A collection over no
// holder, or over a drawn object that is gone, fails every member with the invalid-object
// error (0x80040200) and changes nothing.
struct IMapPoints : IDispatch {
    // A point bound to entry Index (from 0; not checked: an index at or past the end reads
    // the empty point, and a write through it appends).
    virtual HRESULT Item(std::int32_t Index, IMapPoint** pVal) = 0;
    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    // Appends (X, Y) with no z, or (X, Y, Z); the result is bound to the new entry.
    virtual HRESULT Add(double X, double Y, IMapPoint** pVal) = 0;
    virtual HRESULT Add3D(double X, double Y, double Z, IMapPoint** pVal) = 0;
    virtual HRESULT AppendPoint(double X, double Y, double Z) = 0;
    // An index outside the list changes nothing (and answers S_OK).
    virtual HRESULT Remove(std::int32_t Index) = 0;
    // Entries equal to (X, Y) within the coarser precision; Z is not compared.
    virtual HRESULT OccurancesOf(double X, double Y, double Z, std::int32_t* pVal) = 0;
    virtual HRESULT get_Closed(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Closed(VARIANT_BOOL value) = 0;
    // Squares the corners: 0 when squared, -1 (list unchanged) when it could not be, also
    // for more than 32,767 points.
    virtual HRESULT Square(std::int32_t* pVal) = 0;
    // Replaces the points by a smooth curve through them, thinned to its corners at filter
    // level 0, 1 or 2 when one is given (E_FAIL, list unchanged, for any other value or one
    // that is no number, and for points where one repeats the one before it or the one
    // before that). Fewer than three points are left as they are.
    virtual HRESULT ToCurve(VARIANT filter) = 0;
    // DISPID -4: an enumerator of free-standing copies of the entries, which holds a
    // reference on this collection.
    virtual HRESULT NewEnum(IUnknown** pVal) = 0;
};

// A new collection over the holder (which may be null), one reference for the caller; null
// when none can be made. An owning collection deletes the holder, and its list, with its
// last reference; one that does not own it leaves it to its owner, which must outlive it.
ORBEL_API IMapPoints* NewMapPoints(clsPointListHolder* holder, bool ownsHolder);
// A new collection that owns a new list of copies of the points (core units), in order; null
// when either cannot be made.
ORBEL_API IMapPoints* NewOwnedMapPoints(std::span<const clsDPoint> points);
// A new collection over the geometry of a drawn object, linked through the object's wrapper:
// once the object is destroyed (or its wrapper let go of it) the members answer "Invalid
// object"; after the object is replaced (a mutation) they work on its successor. Null for a
// null object or one that gives no wrapper.
ORBEL_API IMapPoints* NewMapPointsOfFeature(clsDrawnObject* object);

// The holder behind a collection this engine made (which may be null; for a collection over
// a drawn object, that object's geometry while it lives), uncounted; false, the output
// untouched, when either argument is null or the object is no such collection.
ORBEL_API bool GetPointListOfMapPoints(IMapPoints* points, clsPointListHolder** holder);
