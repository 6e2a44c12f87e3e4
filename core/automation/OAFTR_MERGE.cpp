#include "core/automation/OAFTR_MERGE.h"

#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/STRCTRER.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "platform/com/com.h"

namespace com = platform::com;

namespace ftrmerge {
namespace {

enum class Combination { Union, Subtract, Intersect, XOR };

// The document operation and undo label of each combination.
struct Bracket {
    std::int32_t operation;
    std::int32_t label;
};
Bracket BracketOf(Combination which) {
    switch (which) {
        case Combination::Union: return {226, 10421};
        case Combination::Subtract: return {227, 10422};
        case Combination::Intersect: return {228, 10423};
        case Combination::XOR: return {229, 10424};
    }
    return {0, 0};
}

clsNTPolygon* PolygonOf(clsDrawnObject& object) {
    return object.IsKindOf(CLASSID_NT_POLYGON) ? static_cast<clsNTPolygon*>(&object) : nullptr;
}

NTPolygonMergeResults RunCore(Combination which, clsNTPolygon& polygon, clsDrawnObject* other, clsList** pieces) {
    switch (which) {
        case Combination::Union: return polygon.Union(other, pieces);
        case Combination::Subtract: return polygon.Subtract(other, pieces);
        case Combination::Intersect: return polygon.Intersect(other, pieces);
        case Combination::XOR: return polygon.XOR(other, pieces);
    }
    return pmrInvalidThis;
}

// Where an optional out argument is to be written: a script's variable by reference, or a
// caller's own VARIANT; null when the argument was left out or is by reference to something
// that cannot hold an object.
VARIANT* OutTarget(VARIANT* given) {
    if (!given) return nullptr;
    if (given->vt == (com::VT_BYREF | com::VT_VARIANT)) return given->pvarVal;
    if (given->vt & com::VT_BYREF) return nullptr;
    if (given->vt == com::VT_ERROR && given->scode == DISP_E_PARAMNOTFOUND) return nullptr;
    return given;
}

// The pieces the core gave the document, as the further fragments of the combination: null
// when it made no list, else a read-only collection that owns the list. The pieces stay the
// document's whatever becomes of the list.
void HandOutFragments(VARIANT* given, clsList* pieces) {
    VARIANT* target = OutTarget(given);
    if (!target) {
        delete pieces;
        return;
    }
    IMapFeatures* features = pieces ? NewMapFeaturesDeferred(pieces, true, 0) : nullptr;
    // Built now, the collection's feature list holds its features: an undo of their steps
    // before its first use would otherwise leave it pointing at deleted ones.
    if (features) MapFeaturesList(features);
    com::VariantClear(target);
    target->vt = com::VT_DISPATCH;
    target->pdispVal = features;
}

HRESULT Combine(Combination which, clsDrawnObject& object, IMapFeature* Ftr, VARIANT* fragments,
                std::int32_t* pVal) {
    clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    clsDrawnObject* other = FeatureBehind(Ftr);
    if (!other) {
        *pVal = pmrInvalidOther;
        return S_OK;
    }
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return E_FAIL;

    const Bracket bracket = BracketOf(which);
    clsUndoManager& undo = doc->GetUndoManager();
    doc->BeginOperation(bracket.operation);
    undo.Begin(bracket.label);
    undo.Add(new clsFeatureChangeUndo(doc, polygon, 1));
    clsList* pieces = nullptr;
    const NTPolygonMergeResults result = RunCore(which, *polygon, other, &pieces);
    *pVal = result;
    // What the combination consumed leaves the document within the step. A polygon combined
    // with itself consumed nothing but itself: it stays, holding the result.
    if (result == pmrIntersection && other != polygon) {
        doc->TakeOutUndoable(other);
    } else if (result == pmrEmptyResult && which == Combination::Subtract) {
        doc->TakeOutUndoable(other);
        doc->TakeOutUndoable(polygon);
    }
    if (which == Combination::Union) {
        doc->AddToChangedFeatures(polygon);
        // The core hands a union's further pieces back unplaced: they join the document in
        // this step, as the other combinations' pieces do, so none of the union is lost.
        // A piece the document refuses leaves the list; the rest are the document's.
        clsNTPolygon::AddPiecesAsFeatures(pieces, polygon);
        delete pieces;
        pieces = nullptr;
    }
    undo.End();
    doc->EndOperation();
    if (which != Combination::Union) HandOutFragments(fragments, pieces);
    return S_OK;
}

}  // namespace

HRESULT Union(clsDrawnObject& object, IMapFeature* Ftr, std::int32_t* pVal) {
    return Combine(Combination::Union, object, Ftr, nullptr, pVal);
}
HRESULT Subtract(clsDrawnObject& object, IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal) {
    return Combine(Combination::Subtract, object, Ftr, MinorFragments, pVal);
}
HRESULT Intersect(clsDrawnObject& object, IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal) {
    return Combine(Combination::Intersect, object, Ftr, MinorFragments, pVal);
}
HRESULT XOR(clsDrawnObject& object, IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal) {
    return Combine(Combination::XOR, object, Ftr, MinorFragments, pVal);
}

// The points are copied out first: the collection may be the receiver's own geometry, which
// the split rewrites.
HRESULT SplitWith(clsDrawnObject& object, IMapPoints* pts, IMapFeature** pVal) {
    clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    clsPointListHolder* holder = nullptr;
    if (!GetPointListOfMapPoints(pts, &holder)) return E_FAIL;
    std::vector<clsDPoint> route;
    if (const clsPointList* list = holder ? holder->GetList() : nullptr) {
        route.resize(static_cast<std::size_t>(list->GetCount()));
        if (!route.empty()) list->GetPoints(route.data(), 0, list->GetCount());
    }
    clsNTPolygon* part = nullptr;
    if (route.size() > 1) part = SplitPolygonWithLine(polygon, route.data(), static_cast<std::int32_t>(route.size()));
    return HandOutMapFeature(part, pVal);
}

HRESULT SeedPoint(clsDrawnObject& object, IMapPoint** pVal) {
    clsNTPolygon* polygon = PolygonOf(object);
    if (!polygon) return com::E_NOTIMPL;
    clsDPoint seed;
    polygon->SeedPoint(&seed);
    IMapPoint* point = NewMapPoint(seed);
    if (!point) return E_OUTOFMEMORY;
    *pVal = point;
    return S_OK;
}

}  // namespace ftrmerge
