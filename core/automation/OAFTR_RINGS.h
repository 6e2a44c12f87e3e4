// The ring members of the feature face, on the face's object: counting, reaching and
// measuring the rings of an NT polygon, building rings onto one, finding the ring of a vertex
// or a point, deleting a ring with undo, and the polygon's cleanness. The face's frame has
// already found the object and checked the result pointer; every member answers E_NOTIMPL on
// an object that is no NT polygon. Points and rectangles cross in core units (no factor).
//
// A ring index outside 0 .. RingCount - 1 is refused with E_INVALIDARG (Ring, RingBounds,
// DeleteRing), nothing written or recorded; the core would otherwise read past its table.
#pragma once

#include <cstdint>

#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

class clsDrawnObject;

namespace ftrring {

// Undo and operation codes of DeleteRing: the outer step the user sees, around the copy kept
// as a feature-change step of its own.
inline constexpr std::int32_t OPERATION_DELETE_RING = 225;
inline constexpr std::int32_t UNDO_DELETE_POLYGON_HOLE = 10420;

HRESULT RingCount(clsDrawnObject& object, std::int32_t* pVal);
// A ring object bound to ring 0, whether or not the polygon has one yet.
HRESULT ExteriorRing(clsDrawnObject& object, IDispatch** pVal);
HRESULT Ring(clsDrawnObject& object, std::int32_t Index, IDispatch** pVal);
HRESULT RingBounds(clsDrawnObject& object, std::int32_t Index, IMapRectangle** pVal);
// The ring's points (through its Count and Points) appended, then recorded as a new last
// ring. No undo. E_FAIL (nothing changed) when the argument is no ring.
HRESULT AddRing(clsDrawnObject& object, IDispatch* ring);
// A ring over points already in the list: the last Count of them without StartIndex, else
// (StartIndex, Count) when StartIndex reads as a long other than 0x7fffffff. The range is
// not checked against the points. No undo.
HRESULT AddRingIndirect(clsDrawnObject& object, std::int32_t Count, const VARIANT& StartIndex);
// The collection's points appended as a new last ring; the result is 0. E_FAIL, nothing
// written, for no collection or one this engine did not make.
HRESULT AddRingFromPoints(clsDrawnObject& object, IMapPoints* RingPoints, std::int32_t* pVal);
// -1 when no ring holds the vertex.
HRESULT RingIDOfPoint(clsDrawnObject& object, std::int32_t PointIndex, std::int32_t* pVal);
// A missing or foreign point is (0, 0). -1 outside ring 0, else the first hole holding the
// point (its boundary counts as inside), else 0.
HRESULT RingIDContaining(clsDrawnObject& object, IMapPoint* Point, std::int32_t* pVal);
// The document's edit check, then the ring and its points removed in one undo step. S_OK
// also when the check refuses (nothing changed); E_FAIL without a current document.
HRESULT DeleteRing(clsDrawnObject& object, std::int32_t Index);
HRESULT IsClean(clsDrawnObject& object, VARIANT_BOOL* pVal);

// The late-bound AddRingFromPoints: the collection as a script passes it, any object, asked
// for the collection's face.
template <class D>
HRESULT AddRingFromPointsCall(void* self, const platform::com::Call& c) {
    namespace com = platform::com;
    auto points = com::Ptr<IMapPoints>::query(c.arg(0).pdispVal, IID_IMapPoints);
    std::int32_t result = 0;
    const HRESULT hr = static_cast<D*>(self)->AddRingFromPoints(points.get(), &result);
    if (SUCCEEDED(hr)) c.return_i4(result);
    return hr;
}

// The late-bound RingIDContaining: the point as a script passes it, any object.
template <class D>
HRESULT RingIDContainingCall(void* self, const platform::com::Call& c) {
    namespace com = platform::com;
    auto point = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    std::int32_t ring = 0;
    const HRESULT hr = static_cast<D*>(self)->RingIDContaining(point.get(), &ring);
    if (SUCCEEDED(hr)) c.return_i4(ring);
    return hr;
}

}  // namespace ftrring
