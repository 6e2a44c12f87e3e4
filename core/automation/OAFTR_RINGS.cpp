#include "core/automation/OAFTR_RINGS.h"

#include "core/automation/OABASE.h"
#include "core/automation/OARING.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PLHOLDER.h"
#include "core/view/COREAPP.h"
#include "orbel/COMUTIL.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/com.h"

namespace com = platform::com;

namespace ftrring {
namespace {

// A StartIndex that reads as this names no start.
constexpr std::int32_t NO_START = 0x7fffffff;

clsNTPolygon* PolygonOf(clsDrawnObject& object) {
    return object.IsKindOf(CLASSID_NT_POLYGON) ? static_cast<clsNTPolygon*>(&object) : nullptr;
}

bool HasRing(const clsNTPolygon& polygon, std::int32_t index) {
    return index >= 0 && index < polygon.GetRingCount();
}

// A new value object, or the out-of-memory answer when none can be made.
template <class T, class Out>
HRESULT GiveOut(T* made, Out** out) {
    if (!made) return E_OUTOFMEMORY;
    *out = made;
    return S_OK;
}

}  // namespace

HRESULT RingCount(clsDrawnObject& object, std::int32_t* pVal) {
    const clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    *pVal = polygon->GetRingCount();
    return S_OK;
}

HRESULT ExteriorRing(clsDrawnObject& object, IDispatch** pVal) {
    clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    return GiveOut(NewMapNTPolygonRing(polygon, 0), pVal);
}

HRESULT Ring(clsDrawnObject& object, std::int32_t Index, IDispatch** pVal) {
    clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    if (!HasRing(*polygon, Index)) return com::E_INVALIDARG;
    return GiveOut(NewMapNTPolygonRing(polygon, Index), pVal);
}

HRESULT RingBounds(clsDrawnObject& object, std::int32_t Index, IMapRectangle** pVal) {
    const clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    if (!HasRing(*polygon, Index)) return com::E_INVALIDARG;
    ::Rectangle bounds;
    polygon->GetRingBounds(Index, &bounds);
    return GiveOut(NewMapRectangle(bounds), pVal);
}

HRESULT AddRing(clsDrawnObject& object, IDispatch* ring) {
    clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    const auto source = com::Ptr<IMapNTPolygonRing>::query(ring, IID_IMapNTPolygonRing);
    if (!source) return E_FAIL;
    // The ring's own answers are not looked at: a count it does not give is none.
    std::int32_t n = 0;
    source->get_Count(&n);
    const std::int32_t before = polygon->GetCount();
    for (std::int32_t i = 0; i < n; ++i) {
        IMapPoint* point = nullptr;
        source->get_Points(i, &point);
        clsDPoint p;
        MapPointToPoint(point, &p);
        polygon->AddPoint(p);
        if (point) point->Release();
    }
    // The ring is the points the polygon took: every one of them unless its list refused.
    polygon->AddRingOfLastPoints(polygon->GetCount() - before);
    return S_OK;
}

HRESULT AddRingIndirect(clsDrawnObject& object, std::int32_t Count, const VARIANT& StartIndex) {
    clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    if (VariantIsMissing(StartIndex)) {
        // The last Count points; a count past the points gives a start before them, which
        // wraps in 32 bits as the ring's indexes do rather than overflowing.
        const auto first = static_cast<std::uint32_t>(polygon->GetCount()) - static_cast<std::uint32_t>(Count);
        polygon->AddRingEntry(static_cast<std::int32_t>(first), Count);
        return S_OK;
    }
    // Read from a copy: the argument is the caller's, and converting it in place would free
    // a text it still owns.
    std::int32_t start = NO_START;
    if (ReadOptionalLong(StartIndex, NO_START, &start) && start != NO_START) polygon->AddRingEntry(start, Count);
    return S_OK;
}

HRESULT AddRingFromPoints(clsDrawnObject& object, IMapPoints* RingPoints, std::int32_t* pVal) {
    clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    clsPointListHolder* holder = nullptr;
    if (!GetPointListOfMapPoints(RingPoints, &holder)) return E_FAIL;
    // The core copies the points out before it appends them, so the collection may show
    // this polygon's own geometry.
    polygon->AddRingFromPoints(holder);
    *pVal = 0;
    return S_OK;
}

HRESULT RingIDOfPoint(clsDrawnObject& object, std::int32_t PointIndex, std::int32_t* pVal) {
    const clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    *pVal = polygon->RingOfPoint(PointIndex);
    return S_OK;
}

HRESULT RingIDContaining(clsDrawnObject& object, IMapPoint* Point, std::int32_t* pVal) {
    const clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    clsDPoint p(0.0, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    MapPointToPoint(Point, &p);
    *pVal = polygon->RingIDContaining(p);
    return S_OK;
}

// The polygon is not put on the operation's changed-feature list: the copy record restores
// it, and the document hears of the change through the polygon's own notifications.
HRESULT DeleteRing(clsDrawnObject& object, std::int32_t Index) {
    clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    if (!HasRing(*polygon, Index)) return com::E_INVALIDARG;
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return E_FAIL;
    ::Rectangle bounds;
    polygon->GetBounds(&bounds);
    if (!doc->CheckFeatureEditable(polygon, bounds, false)) return S_OK;
    clsUndoManager& undo = doc->GetUndoManager();
    doc->BeginOperation(OPERATION_DELETE_RING);
    undo.Begin(UNDO_DELETE_POLYGON_HOLE);
    // Nested in the open step, so one undo takes the copy back with it.
    undo.AddAsTransaction(UNDO_FEATURE_CHANGE, new clsFeatureChangeUndo(doc, polygon, 1));
    // A ring a script recorded past the points keeps its entry: the point list would refuse
    // to remove points it does not hold, so the core is not asked (its range arithmetic and
    // its removal notice would run past 32 bits).
    const clsRingRange ring = polygon->GetRing(Index);
    if (ring.count <= 0 || ring.LiesWithin(polygon->GetCount())) polygon->DeleteRing(Index);
    undo.End();
    doc->EndOperation();
    return S_OK;
}

HRESULT IsClean(clsDrawnObject& object, VARIANT_BOOL* pVal) {
    const clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    *pVal = polygon->FindDefect() ? com::VARIANT_FALSE : com::VARIANT_TRUE;
    return S_OK;
}

}  // namespace ftrring
