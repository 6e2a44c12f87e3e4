// Deleting features, one, a list or the selection: each is told that it leaves, taken out of
// the world and kept by the undo step that puts it back with its identity.
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/storage/DATASET.h"
#include "orbel/BASEKITS.h"

void clsCoreDoc::DeleteFeature(clsDrawnObject* feature) {
    // Only what the world holds is the document's to give to an undo record.
    if (!feature || m_pUndo->IsUndoing() || !HoldsFeature(feature) || !CanModifyFeature(feature, 1)) return;
    BeginOperation(OPERATION_DELETE_FEATURES);
    m_pUndo->Begin(UNDO_DELETE_FEATURES);
    TakeOutUndoable(feature);
    m_pUndo->End();
    EndOperation();
}

void clsCoreDoc::DeleteFeatures(clsFeatureList* features) {
    DeleteListed(features, UNASSIGNED_LONG);
}

void clsCoreDoc::SelectionDelete() { DeleteListed(GetActiveSelection(), UNASSIGNED_LONG); }

void clsCoreDoc::SelectionDeleteFromArea(std::int32_t areaID) {
    // The unassigned area names every area to DeleteListed; no selected feature has it.
    if (areaID == UNASSIGNED_LONG) return;
    DeleteListed(GetActiveSelection(), areaID);
}

void clsCoreDoc::DeleteListed(clsFeatureList* features, std::int32_t areaID) {
    if (!features || features->CountInArea(UNASSIGNED_LONG) == 0 || m_pUndo->IsUndoing()) return;
    // A snapshot: each feature leaves the selections, the list itself perhaps, as it is told.
    std::vector<clsDrawnObject*> members;
    for (std::int32_t i = 0; i < features->GetCount(); ++i) {
        clsDrawnObject* feature = nullptr;
        if (features->GetAt(i, &feature) == 0 && feature) members.push_back(feature);
    }
    struct Taken {
        clsDrawnObject* feature;
        clsDeleteUndo* deleted;
        clsReinsertUndo* reinserted;
    };
    std::vector<Taken> taken;
    clsFeatureList going;
    for (clsDrawnObject* feature : members) {
        if (areaID != UNASSIGNED_LONG && feature->GetAreaID() != areaID) continue;
        if (!HoldsFeature(feature) || !CanModifyFeature(feature, 1)) continue;
        if (taken.empty()) {
            BeginOperation(OPERATION_DELETE_FEATURES);
            m_pUndo->Begin(UNDO_DELETE_FEATURES);
        }
        auto* deleted = new clsDeleteUndo(this, feature);
        m_pUndo->Add(deleted);
        feature->NotifyRemoved();
        going.Add(feature);
        auto* reinserted = new clsReinsertUndo(this, feature);
        m_pUndo->Add(reinserted);
        taken.push_back({feature, deleted, reinserted});
    }
    if (taken.empty()) return;
    if (clsDataset* world = GetWorldDataSource()) world->RemoveFeatures(&going);
    for (const Taken& t : taken) {
        if (HoldsFeature(t.feature)) {
            // The world kept it: it stays the world's, and no record may destroy it.
            t.deleted->Forget(t.feature);
            t.reinserted->Forget(t.feature);
            CORE_REPORT(CORE_ERROR, "Feature %ld,%ld could not be deleted", static_cast<long>(t.feature->GetAreaID()),
                        static_cast<long>(t.feature->GetID()));
        } else if (t.feature->IsKindOf(CLASSID_DIMENSION) && m_pDimensions->Contains(t.feature)) {
            m_pDimensions->Remove(t.feature);
        }
    }
    going.RemoveAll();
    m_pUndo->End();
    EndOperation();
}
