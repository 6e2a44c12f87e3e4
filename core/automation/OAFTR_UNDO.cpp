#include "core/automation/OAFTR_UNDO.h"

#include "core/automation/OABASE.h"
#include "core/document/COREDOC.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/POLYLINE.h"
#include "core/view/COREAPP.h"
#include "orbel/DPOINT.h"
#include "platform/com/com.h"

namespace com = platform::com;

clsReverseUndo::clsReverseUndo(clsCoreDoc* doc, const clsDrawnObject* feature)
    : m_pDoc(doc), m_nAreaID(feature->GetAreaID()), m_nID(feature->GetID()) {}

std::int32_t clsReverseUndo::Undo() {
    if (!m_pDoc) return 0;
    if (clsDrawnObject* feature = m_pDoc->TryFindFeature(m_nID, m_nAreaID, nullptr)) feature->ReversePoints();
    return 0;
}

namespace ftrundo {
namespace {

constexpr std::int32_t SQUARE_NOT_A_POLYLINE = -1;
constexpr std::int32_t VERTEX_NO_SEGMENT = -1;

clsPolyline* PolylineOf(clsDrawnObject& object) {
    return object.IsKindOf(CLASSID_POLYLINE) ? dynamic_cast<clsPolyline*>(&object) : nullptr;
}

// The frame of an edit with undo: the document's edit check over the object's bounds, then
// operation and transaction around the change. A refusal changes and records nothing.
template <class F>
void EditWithUndo(clsCoreDoc& doc, clsDrawnObject& object, std::int32_t operation, std::int32_t label, F&& change) {
    ::Rectangle bounds;
    object.GetBounds(&bounds);
    if (!doc.CheckFeatureEditable(&object, bounds, false)) return;
    clsUndoManager& undo = doc.GetUndoManager();
    doc.BeginOperation(operation);
    undo.Begin(label);
    change(undo);
    undo.End();
    doc.EndOperation();
}

}  // namespace

HRESULT ReversePoints(clsDrawnObject& object) { return static_cast<HRESULT>(object.ReversePoints()); }

// A closed polyline passes the check and gets its transaction, though the core leaves its
// points as they are.
HRESULT Reverse(clsDrawnObject& object) {
    if (object.IsKindOf(CLASSID_POLYLINE)) {
        // Without a document there is no check to pass and no stack to record on.
        clsCoreDoc* doc = GetCurrentDoc();
        if (!doc) return E_FAIL;
        EditWithUndo(*doc, object, OPERATION_REVERSE_FEATURE, UNDO_REVERSE_FEATURE, [&](clsUndoManager& undo) {
            undo.Add(new clsReverseUndo(doc, &object));
            doc->AddToChangedFeatures(&object);
            object.ReversePoints();
        });
    } else if (object.IsKindOf(CLASSID_DIMENSION)) {
        if (auto* dimension = dynamic_cast<clsDimension*>(&object)) dimension->Reverse();
    }
    return S_OK;
}

HRESULT SetClosedWithUndo(clsDrawnObject& object, bool closed) {
    if (!object.IsKindOf(CLASSID_POLYLINE) || object.IsClosed() == closed) return S_OK;
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return E_FAIL;
    const std::int32_t operation = closed ? OPERATION_CLOSE_FEATURE : OPERATION_OPEN_FEATURE;
    EditWithUndo(*doc, object, operation, UNDO_FEATURE_CHANGE, [&](clsUndoManager& undo) {
        undo.Add(new clsFeatureChangeUndo(doc, &object, 1));
        doc->AddToChangedFeatures(&object);
        object.SetClosed(closed);
    });
    return S_OK;
}

// No edit check and no operation; a transaction whose vertex was not inserted still holds
// its copy. A feature without a segment has nowhere to put a vertex: nothing is recorded.
HRESULT AddVertex(clsDrawnObject& object, double X, double Y, std::int32_t* pVal) {
    auto* feature = dynamic_cast<clsFeature*>(&object);
    if (!feature) return com::E_NOTIMPL;
    if (feature->GetCount() < 2) {
        *pVal = VERTEX_NO_SEGMENT;
        return S_OK;
    }
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return E_FAIL;
    clsUndoManager& undo = doc->GetUndoManager();
    undo.Begin(UNDO_INSERT_POINTS);
    undo.Add(new clsFeatureChangeUndo(doc, feature, 1));
    *pVal = feature->AddVertex(ToCoreUnits(X), ToCoreUnits(Y));
    undo.End();
    return S_OK;
}

// A missing or foreign point is the empty point; the document's operation makes its own
// check, operation and undo step.
HRESULT DeletePart(clsDrawnObject& object, IMapPoint* start, IMapPoint* end, std::int32_t* pVal) {
    clsDPoint a(0.0, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    clsDPoint b = a;
    MapPointToPoint(start, &a);
    MapPointToPoint(end, &b);
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return E_FAIL;
    *pVal = doc->DeletePart(a, b, &object, nullptr);
    return S_OK;
}

HRESULT Square(clsDrawnObject& object, std::int32_t* pVal) {
    clsPolyline* line = PolylineOf(object);
    *pVal = line ? line->Square() : SQUARE_NOT_A_POLYLINE;
    return S_OK;
}

}  // namespace ftrundo
