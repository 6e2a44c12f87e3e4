// The undo records of feature edits.
#include <algorithm>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SYMBOL.h"

namespace {

std::vector<clsDrawnObject*> MembersOf(const clsFeatureList* list) {
    std::vector<clsDrawnObject*> out;
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        if (list->GetAt(i, &object) == 0 && object) out.push_back(object);
    }
    return out;
}

clsDrawnObject* Find(const clsCoreDoc* doc, std::int32_t areaID, std::int32_t id) {
    return doc ? doc->TryFindFeature(id, areaID, nullptr) : nullptr;
}

// A copy keeps the insertion point its symbol had when it was taken.
void RefreshStoredInsertionPoint(clsDrawnObject* feature) {
    if (!feature || !feature->IsKindOf(CLASSID_SYMBOL)) return;
    clsDPoint position;
    feature->GetPosition(&position);
    static_cast<clsSymbol*>(feature)->SetSparePoint(position);
}

// So that a copy resolves its display properties as a live feature does. Entries it was
// cloned with are the feature's own and stay: written back, they must not be lost.
void GiveDocumentProperties(clsCoreDoc* doc, clsDrawnObject* copy) {
    clsPropertyList* map = doc ? doc->GetPropertyMap() : nullptr;
    if (copy && map && copy->GetPropertyRef()->GetCount() == 0) copy->SetProperties(*map);
}

// The document keeps no selection yet: every restored feature is marked for its display
// properties to be worked out again (entries valid for every sequence keep theirs).
void Reevaluate(clsDrawnObject* feature) { feature->GetPropertyRef()->SetSequence(0, false); }

// Through the document: destroyed now, or parked while something still refers to it. One
// the document holds is the document's.
void Release(clsCoreDoc* doc, clsDrawnObject* object) {
    if (!object) return;
    if (doc && doc->HoldsFeature(object)) return;
    if (doc)
        doc->ReleaseFeature(object);
    else if (object->GetRefCount() <= 0)
        delete object;
}

// What a record still keeps when it goes (a copy, a saved or deleted object). A dimension
// still names its targets: it lets go of them first.
void DestroyKept(clsCoreDoc* doc, clsDrawnObject* object) {
    if (!object || (doc && doc->HoldsFeature(object))) return;
    if (object->IsKindOf(CLASSID_DIMENSION)) static_cast<clsDimension*>(object)->DetachPointRefs();
    Release(doc, object);
}

// A restored feature's display properties are worked out again, its timestamp goes back and
// it announces the change as a whole.
void Settle(clsDrawnObject* feature, std::uint32_t timestamp) {
    Reevaluate(feature);
    feature->SetTimestamp(clsTimestamp(timestamp));
    feature->Notify(NOTIFY_COMMITTED, feature);
}

// Writes a copy's state into the live feature, which keeps its identity.
void WriteBack(const clsDrawnObject* copy, clsDrawnObject* live) {
    const std::uint32_t stamp = copy->GetTimestamp().GetValue();
    copy->Clone(live);
    Settle(live, stamp);
}

}  // namespace

// ---- Single-feature copies ----

clsFeatureChangeUndo::clsFeatureChangeUndo(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t copy)
    : m_pDoc(doc), m_pCopy(nullptr) {
    if (!feature) return;
    RefreshStoredInsertionPoint(feature);
    m_pCopy = copy ? feature->CopyForUndo() : feature;
    if (m_pCopy && !m_pCopy->IsKindOf(CLASSID_DIMENSION)) GiveDocumentProperties(m_pDoc, m_pCopy);
}

clsFeatureChangeUndo::~clsFeatureChangeUndo() { DestroyKept(m_pDoc, m_pCopy); }

std::int32_t clsFeatureChangeUndo::Undo() {
    if (!m_pCopy) return -1;
    clsDrawnObject* live = Find(m_pDoc, m_pCopy->GetAreaID(), m_pCopy->GetID());
    if (!live) return -1;
    Rectangle bounds;
    live->GetBounds(&bounds);
    m_pDoc->Notify(NOTIFY_REDRAW, &bounds);
    WriteBack(m_pCopy, live);
    return 0;
}

clsFeatureListChangeUndo::clsFeatureListChangeUndo(clsCoreDoc* doc, const clsFeatureList* features) : m_pDoc(doc) {
    for (clsDrawnObject* feature : MembersOf(features)) {
        RefreshStoredInsertionPoint(feature);
        clsDrawnObject* copy = feature->CopyForUndo();
        if (!copy) continue;
        GiveDocumentProperties(m_pDoc, copy);
        m_Copies.push_back(copy);
    }
}

clsSelectionUndo::clsSelectionUndo(clsCoreDoc* doc)
    : clsFeatureListChangeUndo(doc, doc ? doc->GetActiveSelection() : nullptr) {}

clsFeatureListChangeUndo::~clsFeatureListChangeUndo() {
    for (clsDrawnObject* copy : m_Copies) DestroyKept(m_pDoc, copy);
}

std::int32_t clsFeatureListChangeUndo::Undo() {
    Rectangle dirty;
    bool any = false;
    for (clsDrawnObject* copy : m_Copies) {
        clsDrawnObject* live = Find(m_pDoc, copy->GetAreaID(), copy->GetID());
        if (!live) continue;
        Rectangle bounds;
        live->GetBounds(&bounds);
        if (any)
            dirty.Union(bounds);
        else
            dirty = bounds;
        any = true;
        WriteBack(copy, live);
    }
    if (m_pDoc) m_pDoc->Notify(NOTIFY_REDRAW, &dirty);
    return 0;
}

// ---- Points ----

clsPointUndo::clsPointUndo(clsCoreDoc* doc, clsDrawnObject* object, const clsDPoint& oldPoint, std::int32_t vertex)
    : m_pDoc(doc),
      m_nAreaID(object ? object->GetAreaID() : UNASSIGNED_LONG),
      m_nID(object ? object->GetID() : UNASSIGNED_LONG),
      m_nVertex(vertex),
      m_OldPoint(oldPoint.x, oldPoint.y, oldPoint.z),
      m_nTimestamp(object ? object->GetTimestamp().GetValue() : 0) {
    if (object && object->IsKindOf(CLASSID_SYMBOL)) static_cast<clsSymbol*>(object)->SetSparePoint(m_OldPoint);
}

std::int32_t clsPointUndo::Undo() {
    clsDrawnObject* object = Find(m_pDoc, m_nAreaID, m_nID);
    if (!object) return -1;
    if (m_nVertex == UNDO_WHOLE_OBJECT) {
        // The recorded point is the object's position: an arc's MoveTo would put its centre
        // there instead.
        if (object->IsKindOf(CLASSID_FEATURE)) static_cast<clsFeature*>(object)->MovePositionTo(m_OldPoint);
        else object->MoveTo(m_OldPoint);
    } else if (object->IsKindOf(CLASSID_FEATURE)) {
        clsFeaturePointRef vertex;
        vertex.Set(m_OldPoint, m_nAreaID, m_nID, m_nVertex);
        static_cast<clsFeature*>(object)->MovePointTo(vertex);
    } else {
        object->SetPoint(m_nVertex, m_OldPoint);
    }
    Settle(object, m_nTimestamp);
    return 0;
}

// ---- Additions ----

clsAddUndo::clsAddUndo(clsCoreDoc* doc, const clsDrawnObject* feature)
    : m_pDoc(doc),
      m_nAreaID(feature ? feature->GetAreaID() : UNASSIGNED_LONG),
      m_nID(feature ? feature->GetID() : UNASSIGNED_LONG) {}

std::int32_t clsAddUndo::Undo() {
    clsDrawnObject* feature = Find(m_pDoc, m_nAreaID, m_nID);
    if (!feature) return -1;
    Rectangle bounds;
    feature->GetBounds(&bounds);
    feature->NotifyRemoved();
    const bool removed = m_pDoc->RemoveFromWorld(feature) == DOC_DONE ||
                         m_pDoc->RemoveFromWorldByKey(m_nAreaID, m_nID) == DOC_DONE;
    m_pDoc->Notify(NOTIFY_REDRAW, &bounds);
    // One the world still holds is the world's: releasing it would leave the world a
    // dangling entry.
    if (!removed) return -1;
    m_pDoc->ReleaseFeature(feature);
    return 0;
}

clsDimensionAddUndo::clsDimensionAddUndo(clsCoreDoc* doc, const clsDrawnObject* dimension)
    : m_pDoc(doc),
      m_nAreaID(dimension ? dimension->GetAreaID() : UNASSIGNED_LONG),
      m_nID(dimension ? dimension->GetID() : UNASSIGNED_LONG) {}

std::int32_t clsDimensionAddUndo::Undo() {
    clsDrawnObject* found = Find(m_pDoc, m_nAreaID, m_nID);
    if (!found || !found->IsKindOf(CLASSID_DIMENSION)) return -1;
    auto* dimension = static_cast<clsDimension*>(found);
    dimension->MarkDeleted();
    dimension->Changed();
    return 0;
}

// ---- Deleted features ----

clsFeatureSetUndo::clsFeatureSetUndo(clsCoreDoc* doc, clsDrawnObject* feature) : m_pDoc(doc), m_bSingle(true) {
    if (feature) m_Features.push_back(feature);
}

clsFeatureSetUndo::clsFeatureSetUndo(clsCoreDoc* doc, const clsFeatureList* features)
    : m_pDoc(doc), m_Features(MembersOf(features)), m_bSingle(false) {}

std::int32_t clsFeatureSetUndo::Undo() {
    std::vector<clsDrawnObject*> kept;
    for (clsDrawnObject* feature : m_Features)
        if (!m_pDoc || !UndoFeature(feature)) kept.push_back(feature);
    m_Features = std::move(kept);
    return 0;
}

void clsFeatureSetUndo::Forget(const clsDrawnObject* feature) {
    m_Features.erase(std::remove(m_Features.begin(), m_Features.end(), feature), m_Features.end());
}

clsDeleteUndo::~clsDeleteUndo() {
    for (clsDrawnObject* feature : m_Features) Release(m_pDoc, feature);
}

bool clsDeleteUndo::UndoFeature(clsDrawnObject* feature) {
    if (!m_pDoc->HoldsFeature(feature) && m_pDoc->AddToWorld(feature) != DOC_DONE) return false;
    m_pDoc->AnnounceAdded(feature);
    return true;
}

bool clsReinsertUndo::UndoFeature(clsDrawnObject* feature) {
    // The delete record owns the features either way; it puts back what this one could not.
    m_pDoc->AddToWorld(feature);
    return true;
}

clsDimensionDeleteUndo::clsDimensionDeleteUndo(clsCoreDoc* doc, clsDrawnObject* dimension) : m_pDoc(doc) {
    if (!dimension) return;
    dimension->AddRef();
    m_Dimensions.push_back(dimension);
}

clsDimensionDeleteUndo::~clsDimensionDeleteUndo() {
    for (clsDrawnObject* dimension : m_Dimensions) {
        dimension->Release();
        DestroyKept(m_pDoc, dimension);
    }
}

std::int32_t clsDimensionDeleteUndo::Undo() {
    std::int32_t result = 0;
    std::vector<clsDrawnObject*> kept;
    for (clsDrawnObject* dimension : m_Dimensions) {
        if (!m_pDoc || m_pDoc->AddToWorld(dimension) != DOC_DONE) {
            result = -1;
            kept.push_back(dimension);
            continue;
        }
        clsDimensionList* list = m_pDoc->GetDimensionList();
        if (list && !list->Contains(dimension)) list->Add(dimension);
        m_pDoc->AnnounceAdded(dimension);
        // Back in the document it goes on following its targets.
        dimension->Release();
    }
    m_Dimensions = std::move(kept);
    return result;
}

// ---- Replacement ----

clsFeatureReplaceUndo::clsFeatureReplaceUndo(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t copy)
    : m_pDoc(doc), m_pSaved(nullptr) {
    if (!feature) return;
    RefreshStoredInsertionPoint(feature);
    m_pSaved = copy ? feature->CopyForUndo() : feature;
    if (!m_pSaved) return;
    m_pSaved->SetTimestamp(feature->GetTimestamp());
    GiveDocumentProperties(m_pDoc, m_pSaved);
    Reevaluate(m_pSaved);
}

clsFeatureReplaceUndo::~clsFeatureReplaceUndo() { DestroyKept(m_pDoc, m_pSaved); }

std::int32_t clsFeatureReplaceUndo::Undo() {
    if (!m_pSaved) return -1;
    clsDrawnObject* live = Find(m_pDoc, m_pSaved->GetAreaID(), m_pSaved->GetID());
    if (!live) return -1;
    clsObjectReplacement pair{live, m_pSaved};
    live->Notify(NOTIFY_WRAPPER_REATTACH, &pair);
    if (m_pDoc->RemoveFromWorld(live) != DOC_DONE) return -1;
    if (m_pDoc->AddToWorld(m_pSaved) != DOC_DONE) {
        // Nothing may be lost: the live feature goes back and the record keeps its object.
        m_pDoc->AddToWorld(live);
        return -1;
    }
    clsDrawnObject* saved = m_pSaved;
    m_pSaved = nullptr;
    m_pDoc->Notify(NOTIFY_COMMITTED, saved);
    // The replaced object is the document's no more; it goes once nothing refers to it.
    m_pDoc->ReleaseFeature(live);
    return 0;
}

// ---- Timestamped sets ----

clsTimestampedSetUndo::clsTimestampedSetUndo(clsCoreDoc* doc, const clsFeatureList* features,
                                             const std::vector<std::uint32_t>* timestamps)
    : m_pDoc(doc) {
    bool reported = false;
    for (clsDrawnObject* feature : MembersOf(features)) {
        m_Keys.emplace_back(feature->GetAreaID(), feature->GetID());
        const std::size_t i = m_Timestamps.size();
        if (timestamps && i < timestamps->size()) {
            m_Timestamps.push_back((*timestamps)[i]);
            continue;
        }
        if (timestamps && !reported) {
            CORE_REPORT(CORE_ERROR, "Timestamps out of synch in undo construction!");
            reported = true;
        }
        m_Timestamps.push_back(feature->GetTimestamp().GetValue());
    }
}

std::int32_t clsTimestampedSetUndo::Undo() {
    for (std::size_t i = 0; i < m_Keys.size(); ++i) {
        clsDrawnObject* feature = Find(m_pDoc, m_Keys[i].first, m_Keys[i].second);
        if (!feature) continue;
        if (i >= m_Timestamps.size()) {
            CORE_REPORT(CORE_ERROR, "Timestamps out of synch on undo!\n");
            continue;
        }
        UndoFeature(feature);
        Settle(feature, m_Timestamps[i]);
    }
    return 0;
}

clsTransformUndo::clsTransformUndo(clsCoreDoc* doc, const clsFeatureList* features,
                                   const std::vector<std::uint32_t>* timestamps, const clsTransform* transform)
    : clsTimestampedSetUndo(doc, features, timestamps) {
    if (!transform || !transform->IsInvertible()) return;
    m_Inverse.CopyCoefficients(*transform);
    m_Inverse.Invert();
}

void clsTransformUndo::UndoFeature(clsDrawnObject* feature) { feature->Transform(m_Inverse, NOTIFY_TRANSFORMED); }

clsClosedFlagUndo::clsClosedFlagUndo(clsCoreDoc* doc, const clsFeatureList* features, bool closed,
                                     const std::vector<std::uint32_t>* timestamps)
    : clsTimestampedSetUndo(doc, features, timestamps), m_bClosed(closed) {}

void clsClosedFlagUndo::UndoFeature(clsDrawnObject* feature) { feature->SetClosed(m_bClosed); }
