// How features leave the document: destroyed at once for the host, dimensions deleted as an
// undo step, and the pending objects disposed of once the edit or drag that gave them up is
// over.
#include <algorithm>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/storage/DATASET.h"
#include "orbel/DRECT.h"

void clsCoreDoc::DestroyFeature(std::int32_t areaID, std::int32_t id) {
    // Only what the world holds: a feature of the import batch is the batch's.
    clsDrawnObject* feature = TryFindFeature(id, areaID, nullptr);
    if (!feature || !HoldsFeature(feature)) return;
    BeginOperation(OPERATION_DESTROY_FEATURE);
    if (feature->IsKindOf(CLASSID_DIMENSION)) {
        // Drawing may still use it: it leaves at the next flush.
        static_cast<clsDimension*>(feature)->MarkDeleted();
        // Marking hands it to the current document, which need not be this one.
        AddPending(feature);
    } else {
        feature->NotifyRemoved();
        // Released only once out of the world, which would otherwise keep a dangling entry.
        if (RemoveFromWorld(feature) == DOC_DONE) ReleaseFeature(feature);
    }
    EndOperation();
}

std::int32_t clsCoreDoc::DeleteDimension(clsDrawnObject* dimension) {
    // The record takes ownership: only a dimension the world holds may be handed to it.
    if (!dimension || !dimension->IsKindOf(CLASSID_DIMENSION) || !HoldsFeature(dimension)) return DOC_FAILED;
    if (m_pDimensions->Contains(dimension)) m_pDimensions->Remove(dimension);
    m_pUndo->Begin(UNDO_DELETE_DIMENSION);
    dimension->NotifyRemoved();
    if (RemoveFromWorld(dimension) != DOC_DONE) {
        m_pUndo->End();
        return DOC_FAILED;
    }
    m_pUndo->Add(new clsDimensionDeleteUndo(this, dimension));
    m_pUndo->End();
    return DOC_DONE;
}

void clsCoreDoc::FlushPendingFeatures() {
    // The records being undone may bring back what waits here.
    if (IsUndoing()) return;
    PurgeReferencedList();
    if (m_Pending.empty()) return;
    bool any = false;
    double left = 0, bottom = 0, right = 0, top = 0;
    // Taken out one at a time: an announcement may hand further objects to the list.
    while (!m_Pending.empty()) {
        clsDrawnObject* object = m_Pending.front();
        if (object->IsKindOf(CLASSID_DIMENSION) && m_pDimensions->Contains(object)) m_pDimensions->Remove(object);
        object->NotifyRemoved();
        if (object->GetAreaID() != UNASSIGNED_AREA_ID && HoldsFeature(object)) RemoveFromWorld(object);
        Rectangle bounds;
        object->GetBounds(&bounds);
        // Plain minimum and maximum: a union with the empty rectangle would lose a point at 0.
        const double l = bounds.MinX(), b = bounds.MinY(), r = bounds.MaxX(), t = bounds.MaxY();
        if (!any) {
            left = l, bottom = b, right = r, top = t;
            any = true;
        } else {
            left = std::min(left, l), bottom = std::min(bottom, b);
            right = std::max(right, r), top = std::max(top, t);
        }
        auto at = std::find(m_Pending.begin(), m_Pending.end(), object);
        if (at != m_Pending.end()) m_Pending.erase(at);
        ReleaseFeature(object);
    }
    Rectangle redraw(left, bottom, right - left, top - bottom);
    Notify(NOTIFY_REDRAW, &redraw);
}
