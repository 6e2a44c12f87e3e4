/*
 * Manages a dimension's grid lines and extents and ties its ends to other features. Grid line
 * members go through AddLine and the two target members through SetTarget, both built on
 * OnDimension; many bodies return nothing, which OnDimension turns into S_OK. A grid line that is
 * refused or a target that is not found is therefore reported in *pVal, not in the HRESULT. Target
 * features are looked up in the current document at each call, and Targets hands the dimension's
 * own targets back as a collection.
 */
#include "core/automation/OAFTR_DIMGRID.h"

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR_DIM.h"
#include "core/document/COREDOC.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/view/COREAPP.h"
#include "platform/com/com.h"

namespace com = platform::com;

namespace ftrdimgrid {
namespace {

// Stored in *pVal together with S_OK when there is no current document or the feature is not
// found; the caller cannot tell the two apart.
constexpr std::int32_t TARGET_NOT_SET = -1;

using ftrdim::OnDimension;

// A grid-line member's answer: whether the dimension took the line.
template <class F>
HRESULT AddLine(clsDrawnObject& object, VARIANT_BOOL* pVal, F&& add) {
    // The body returns nothing, so a dimension that does not take the line gives S_OK with a false
    // *pVal; only a wrong kind of object fails the call.
    return OnDimension(object, [&](clsDimension& dimension) { *pVal = ToVariantBool(add(dimension)); });
}

// The end set to point PointIndex of the feature (AID, FID) of the current document.
template <class F>
HRESULT SetTarget(clsDrawnObject& object, std::int32_t AID, std::int32_t FID, std::int32_t PointIndex,
                  std::int32_t* pVal, F&& set) {
    return OnDimension(object, [&](clsDimension& dimension) {
        clsCoreDoc* doc = GetCurrentDoc();
        // TryFindFeature takes FID before AID, the reverse of this function's own order. Both are
        // 32-bit integers, so a swap would compile and look up the wrong feature.
        clsDrawnObject* target = doc ? doc->TryFindFeature(FID, AID, nullptr) : nullptr;
        *pVal = target ? set(dimension, target, PointIndex) : TARGET_NOT_SET;
    });
}

}  // namespace

// ---- Grid ----

HRESULT IsGridded(clsDrawnObject& object, VARIANT_BOOL* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) { *pVal = ToVariantBool(dimension.HasGrid()); });
}

HRESULT GridParallel(clsDrawnObject& object, double Offset, std::int16_t Side, VARIANT_BOOL* pVal) {
    // The core gets the side as the sign of the offset: 2.5 with Side 0 becomes -2.5, and with any
    // other Side stays 2.5, before conversion. A negative Offset with Side 0 turns positive, so
    // -2.5 there means the same as 2.5 with Side 1.
    const double offset = ToCoreUnits(Side == 0 ? -Offset : Offset);
    return AddLine(object, pVal, [&](clsDimension& dimension) { return dimension.GridParallel(offset); });
}

HRESULT GridParallelThrough(clsDrawnObject& object, double X, double Y, VARIANT_BOOL* pVal) {
    return AddLine(object, pVal,
                   [&](clsDimension& dimension) { return dimension.GridParallelThrough(CorePointFromXY(X, Y)); });
}

HRESULT GridPerpendicular(clsDrawnObject& object, double Offset, VARIANT_BOOL* pVal) {
    // There is no Side here, so the sign of Offset reaches the core as the caller gave it.
    return AddLine(object, pVal,
                   [&](clsDimension& dimension) { return dimension.GridPerpendicular(ToCoreUnits(Offset)); });
}

HRESULT GridPerpendicularThrough(clsDrawnObject& object, double X, double Y, VARIANT_BOOL* pVal) {
    return AddLine(object, pVal,
                   [&](clsDimension& dimension) { return dimension.GridPerpendicularThrough(CorePointFromXY(X, Y)); });
}

HRESULT ClearGrid(clsDrawnObject& object) {
    return OnDimension(object, [](clsDimension& dimension) { dimension.ClearGrid(); });
}

HRESULT SetGridExtent(clsDrawnObject& object, double X1, double Y1, double X2, double Y2) {
    // The extent is given as two points in interface units, unlike ResetGridExtent and
    // SetGridLimit, which take four separate distances.
    return OnDimension(object, [&](clsDimension& dimension) {
        dimension.SetGridExtent(CorePointFromXY(X1, Y1), CorePointFromXY(X2, Y2));
    });
}

HRESULT ResetGridExtent(clsDrawnObject& object, double perpMin, double perpMax, double parMin, double parMax) {
    return OnDimension(object, [&](clsDimension& dimension) {
        // Perpendicular range first, then parallel, as in SetGridLimit. All four are doubles, so
        // the compiler would not notice a changed order, and nothing here checks that a minimum
        // lies below its maximum.
        dimension.ResetGridExtent(ToCoreUnits(perpMin), ToCoreUnits(perpMax), ToCoreUnits(parMin),
                                  ToCoreUnits(parMax));
    });
}

HRESULT SetGridLimit(clsDrawnObject& object, double perpMin, double perpMax, double parMin, double parMax) {
    return OnDimension(object, [&](clsDimension& dimension) {
        dimension.SetGridLimit(ToCoreUnits(perpMin), ToCoreUnits(perpMax), ToCoreUnits(parMin), ToCoreUnits(parMax));
    });
}

HRESULT GetGridExtentVisible(clsDrawnObject& object, std::int16_t* pVal) {
    // The 16-bit value crosses as the core holds it, without ToVariantBool, and the setter passes
    // it on just as directly.
    return OnDimension(object, [&](clsDimension& dimension) { *pVal = dimension.GetGridExtentVisible(); });
}

HRESULT PutGridExtentVisible(clsDrawnObject& object, std::int16_t newVal) {
    return OnDimension(object, [&](clsDimension& dimension) { dimension.SetGridExtentVisible(newVal); });
}

// ---- Ends and targets ----

HRESULT IsStartFloating(clsDrawnObject& object, VARIANT_BOOL* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) { *pVal = ToVariantBool(dimension.IsStartFloating()); });
}

HRESULT IsEndFloating(clsDrawnObject& object, VARIANT_BOOL* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) { *pVal = ToVariantBool(dimension.IsEndFloating()); });
}

HRESULT SetStartTarget(clsDrawnObject& object, std::int32_t AID, std::int32_t FID, std::int32_t PointIndex,
                       std::int32_t* pVal) {
    // The lambda only picks which end is set; the lookup and the answer for a missing feature are
    // shared with SetEndTarget.
    return SetTarget(object, AID, FID, PointIndex, pVal, [](clsDimension& d, clsDrawnObject* target, std::int32_t i) {
        return d.SetStartTarget(target, i);
    });
}

HRESULT SetEndTarget(clsDrawnObject& object, std::int32_t AID, std::int32_t FID, std::int32_t PointIndex,
                     std::int32_t* pVal) {
    return SetTarget(object, AID, FID, PointIndex, pVal, [](clsDimension& d, clsDrawnObject* target, std::int32_t i) {
        return d.SetEndTarget(target, i);
    });
}

HRESULT Targets(clsDrawnObject& object, IMapFeatures** pVal) {
    if (!object.IsKindOf(CLASSID_DIMENSION)) return com::E_NOTIMPL;
    // The collection owns the list from here, even when it cannot be made.
    IMapFeatures* targets = NewMapFeatures(static_cast<clsDimension&>(object).GetTargets(), true, 1);
    // Nothing is freed on this path because the list has already changed hands; deleting it here
    // would free it twice.
    if (!targets) return E_OUTOFMEMORY;
    *pVal = targets;
    return S_OK;
}

}  // namespace ftrdimgrid
