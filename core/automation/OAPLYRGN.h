// MapPolyRegion: a polygon region of the map object model (a core clsPolyRegion in core
// units) published to clients. An object either owns its region (one made for it) or shows
// one that stays its owner's, such as an area's coverage; operations through it then act on
// the owner's region in place. An owner that can go while clients hold the object (an area
// that is unloaded) is asked for its region on every member instead.
//
// Clients cannot make one; the engine does with NewMapPolyRegion, and finds the region of one
// handed back to it with GetRegionOfMapPolyRegion.
#pragma once

#include <cstdint>
#include <functional>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsPolyRegion;

inline constexpr IID IID_IMapPolyRegion{0xC389C65F, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapPolyRegion{0xC389C660, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

struct IMapRectangle;
struct IMapFeatures;

// A region in interface units: every X, Y, size and distance given is times the unit factor
// (a point with z unassigned, precision 3). An object over no region fails every member with
// the invalid-object error (0x80040200). A region or rectangle argument that is not this
// engine's (or none, or a region object over no region) answers E_FAIL, the region as it was.
// Members in the type library's order.
struct IMapPolyRegion : IDispatch {
    // Inside an odd number of rings; false for a point with an unassigned (1e308) ordinate,
    // as for the two tests after it.
    virtual HRESULT ContainsPoint(double X, double Y, VARIANT_BOOL* pVal) = 0;
    // On the boundary of any ring, or else as ContainsPoint.
    virtual HRESULT ContainsPointInclusive(double X, double Y, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IsPointOnEdge(double X, double Y, VARIANT_BOOL* pVal) = 0;
    // pPointInfo is an array handle (hADToLong) of 20-byte records: X, Y doubles in, Inside
    // (32 bits) out, -1 inside and 0 outside. From the lower bound, at most Count records.
    // False, nothing written, for a handle that is no array of such records (bounds within
    // 0..32767, one element at least); an element that cannot be reached is reported and
    // gives false, the records before it written. Late-bound the handle crosses as a double.
    virtual HRESULT ContainsPoints(std::intptr_t pPointInfo, std::int32_t Count, VARIANT_BOOL* pVal) = 0;
    // The booleans act in place: an empty receiver takes a copy for Union and stays empty for
    // the others; an empty r changes nothing.
    virtual HRESULT Union(IMapPolyRegion* r) = 0;
    virtual HRESULT Subtract(IMapPolyRegion* r) = 0;
    virtual HRESULT Intersect(IMapPolyRegion* r) = 0;
    virtual HRESULT XOR(IMapPolyRegion* r) = 0;
    // With the rectangle's ring, in the core units the rectangle object holds.
    virtual HRESULT UnionRect(IMapRectangle* r) = 0;
    virtual HRESULT UnionRectImplicit(double X, double Y, double W, double H) = 0;
    // A ring of 100 points round the circle.
    virtual HRESULT UnionCircleImplicit(double cx, double cy, double r) = 0;
    virtual HRESULT SubtractRect(IMapRectangle* r) = 0;
    virtual HRESULT SubtractRectImplicit(double X, double Y, double W, double H) = 0;
    virtual HRESULT SubtractCircleImplicit(double cx, double cy, double r) = 0;
    virtual HRESULT Empty() = 0;
    // True when the region has no rings.
    virtual HRESULT get_IsEmpty(VARIANT_BOOL* pVal) = 0;
    // Edges move outwards by d, inwards for a negative d; a d the region cannot take (a ring
    // would cross itself or turn inside out) leaves it as it was.
    virtual HRESULT GrowBy(double d) = 0;
    // A new MapRectangle of the rings' bounds; the null rectangle for an empty region.
    virtual HRESULT get_Bounds(IMapRectangle** pVal) = 0;
    // The text form in whole core units: the ring count, then per ring " count ox,oy" (its
    // lower-left corner) and " dx,dy" per point from that corner.
    virtual HRESULT get_AsString(BSTR* pVal) = 0;
    // The region as new NT polygons, each added to the current document as its own undo step
    // "Create Feature"; the collection holds those the document took.
    virtual HRESULT get_AsFeatures(IMapFeatures** pVal) = 0;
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
