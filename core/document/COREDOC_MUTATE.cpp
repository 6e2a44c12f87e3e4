// Mutation of a feature into another that keeps its identity, and the conversions of the
// selection built on it: rectilinear lines, circles, arcs, polylines and polygons of nested
// rings.
#include <cstdint>
#include <map>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/RINGTREE.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

// The features a conversion list names, in order (a null element stays null).
std::vector<clsFeature*> ConvertedFeatures(const clsList* list) {
    std::vector<clsFeature*> out;
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
        clsFeature* feature = nullptr;
        list->GetAt(i, &feature);
        out.push_back(feature);
    }
    return out;
}

clsFeature* AsFeature(clsDrawnObject* object) {
    return object && object->IsKindOf(CLASSID_FEATURE) ? static_cast<clsFeature*>(object) : nullptr;
}

// Appends a ring to the polygon: its points after the polygon's, then the ring entry.
void AddRing(clsNTPolygon* polygon, const clsPolygonRingNode* node) {
    polygon->AddRingPoints(node->GetPoints(), node->GetCount());
}

// The sources of the holes of each outer ring, as RingTreeToPolygons nests them.
using HoleSources = std::map<const clsDrawnObject*, std::vector<clsDrawnObject*>>;
void CollectHoles(const clsPolygonRingNode* node, bool outer, HoleSources* holes) {
    const bool ring = node->GetCount() > 0;
    for (const clsPolygonRingNode* child : node->GetChildren()) {
        if (ring && outer) (*holes)[node->GetSource()].push_back(child->GetSource());
        CollectHoles(child, ring ? !outer : true, holes);
    }
}

}  // namespace

void clsCoreDoc::MutateFeature(clsDrawnObject* oldFeature, clsDrawnObject* newFeature, std::uint8_t reindex) {
    if (!oldFeature || !newFeature || oldFeature == newFeature) return;
    if (m_pUndo->IsUndoing()) {
        // An undo under way destroys records as they come: the old feature would go with one.
        delete newFeature;
        return;
    }
    if (oldFeature->GetClassID() == newFeature->GetClassID()) {
        m_pUndo->AddAsTransaction(UNDO_FEATURE_CHANGE, new clsFeatureChangeUndo(this, oldFeature, 1));
        Rectangle before;
        oldFeature->GetBounds(&before);
        newFeature->Clone(oldFeature);
        delete newFeature;
        oldFeature->Notify(NOTIFY_REDRAW, &before);
        oldFeature->Notify(NOTIFY_COMMITTED, oldFeature);
        return;
    }
    clsObjectReplacement pair{oldFeature, newFeature};
    if (!reindex) {
        // The world keeps the old feature: the record keeps a copy of it, never the live one.
        m_pUndo->AddAsTransaction(UNDO_FEATURE_CHANGE, new clsFeatureReplaceUndo(this, oldFeature, 1));
        oldFeature->Notify(NOTIFY_WRAPPER_REATTACH, &pair);
        newFeature->Notify(NOTIFY_COMMITTED, newFeature);
        return;
    }
    // The world is asked first: what it refuses leaves the document, the selections and
    // the undo steps as they were, and the new feature goes.
    if (RemoveFromWorld(oldFeature) != DOC_DONE) {
        CORE_REPORT(CORE_ERROR, "Feature %ld,%ld could not be replaced", static_cast<long>(oldFeature->GetAreaID()),
                    static_cast<long>(oldFeature->GetID()));
        delete newFeature;
        return;
    }
    if (AddToWorld(newFeature) != DOC_DONE) {
        CORE_REPORT(CORE_ERROR, "Feature %ld,%ld could not be replaced", static_cast<long>(oldFeature->GetAreaID()),
                    static_cast<long>(oldFeature->GetID()));
        delete newFeature;
        if (AddToWorld(oldFeature) == DOC_DONE) return;
        CORE_REPORT(CORE_ERROR, "Feature %ld,%ld could not be put back", static_cast<long>(oldFeature->GetAreaID()),
                    static_cast<long>(oldFeature->GetID()));
        // It is out of the world for good: an undo step keeps it, to put it back, and it
        // leaves the selections and the document's lists as a deleted feature does.
        m_pUndo->AddAsTransaction(UNDO_FEATURE_CHANGE, new clsDeleteUndo(this, oldFeature));
        oldFeature->NotifyRemoved();
        NotifySelf(NOTIFY_REMOVING, oldFeature);
        return;
    }
    m_pUndo->AddAsTransaction(UNDO_FEATURE_CHANGE, new clsFeatureReplaceUndo(this, oldFeature, 0));
    oldFeature->Notify(NOTIFY_WRAPPER_REATTACH, &pair);
    // Out of the world the old feature no longer reaches the document through it.
    NotifySelf(NOTIFY_WRAPPER_REATTACH, &pair);
    newFeature->Notify(NOTIFY_COMMITTED, newFeature);
}

std::int32_t clsCoreDoc::SelectionToRectilinear(std::uint8_t closed, const BinaryAngle* baseDirection) {
    const bool converted = ConvertSelectionToOne(
        OPERATION_TO_RECTILINEAR, closed ? UNDO_TO_CLOSED_RECTILINEAR : UNDO_TO_OPEN_RECTILINEAR,
        [&](clsFeature* feature) { return feature->ToRectilinear(closed, baseDirection); });
    return converted ? DOC_DONE : DOC_FAILED;
}

void clsCoreDoc::SelectionToArcs() {
    ConvertSelectionToOne(OPERATION_TO_ARCS, UNDO_TO_ARCS, [](clsFeature* feature) { return feature->ToArc(); });
}

bool clsCoreDoc::ConvertSelectionToOne(std::int32_t operation, std::int32_t undoLabel,
                                       const std::function<clsFeature*(clsFeature*)>& convert) {
    const std::vector<clsDrawnObject*> selected = SelectedFeatures();
    if (selected.empty() || !CheckSelectionEditable(false)) return false;
    bool converted = false;
    for (clsDrawnObject* object : selected) {
        clsFeature* feature = AsFeature(object);
        clsFeature* made = feature ? convert(feature) : nullptr;
        if (!made) continue;
        if (!converted) {
            BeginOperation(operation);
            m_pUndo->Begin(undoLabel);
            converted = true;
        }
        AddToChangedFeatures(feature);
        MutateFeature(feature, made, 1);
    }
    if (!converted) return false;
    m_pUndo->End();
    CheckSelectionEditable(true);
    EndOperation();
    return true;
}

void clsCoreDoc::SelectionToCircles() { ConvertSelectionToMany(false); }

void clsCoreDoc::SelectionToPolylines() { ConvertSelectionToMany(true); }

void clsCoreDoc::ConvertSelectionToMany(bool toPolylines) {
    const std::vector<clsDrawnObject*> selected = SelectedFeatures();
    if (selected.empty()) return;
    bool converted = false;
    for (clsDrawnObject* object : selected) {
        clsFeature* feature = AsFeature(object);
        if (!feature || feature->IsKindOf(CLASSID_SYMBOL) || feature->IsKindOf(CLASSID_TEXT)) continue;
        clsList* list = toPolylines ? feature->ToPolylines(ARC_POLYLINE_POINTS) : feature->ToCircles();
        std::vector<clsFeature*> made = ConvertedFeatures(list);
        delete list;
        if (made.empty() || !made.front()) {
            for (clsFeature* extra : made) delete extra;
            continue;
        }
        if (!converted) {
            BeginOperation(toPolylines ? OPERATION_TO_POLYLINES : OPERATION_TO_CIRCLES);
            m_pUndo->Begin(toPolylines ? UNDO_TO_POLYLINES : UNDO_TO_CIRCLES);
            converted = true;
        }
        for (std::size_t i = 1; i < made.size(); ++i) {
            clsFeature* extra = made[i];
            if (!extra) continue;
            extra->SetAreaID(feature->GetAreaID());
            if (AddFeature(extra, feature) != DOC_DONE) {
                // Only a feature that went in is recorded: a refused key may be another's.
                CORE_REPORT(CORE_ERROR, "Converted feature could not be added to area %ld",
                            static_cast<long>(feature->GetAreaID()));
                delete extra;
                continue;
            }
            m_pUndo->Add(new clsAddUndo(this, extra));
        }
        AddToChangedFeatures(feature);
        MutateFeature(feature, made.front(), 1);
    }
    if (!converted) return;
    m_pUndo->End();
    CheckSelectionEditable(true);
    EndOperation();
}

void clsCoreDoc::SelectionToPolygons() {
    clsSelection* selection = GetActiveSelection();
    if (!selection || selection->GetCount() == 0) return;
    clsPolygonRingNode root;
    clsFeatureList sources;  // not owning
    for (clsDrawnObject* object : SelectedFeatures()) {
        clsPolygonRingNode* node = nullptr;
        if (object->IsKindOf(CLASSID_POLYLINE)) {
            if (object->GetCount() < 3) continue;
            std::vector<clsDPoint> points(static_cast<std::size_t>(object->GetCount()));
            object->GetPoints(points.data(), 0, object->GetCount());
            node = new clsPolygonRingNode(object, points.data(), object->GetCount());
        } else if (object->IsKindOf(CLASSID_CIRCULAR_ARC)) {
            clsList* list = static_cast<clsFeature*>(object)->ToPolylines(ARC_POLYLINE_POINTS);
            std::vector<clsFeature*> lines = ConvertedFeatures(list);
            delete list;
            const clsFeature* first = lines.empty() ? nullptr : lines.front();
            // A ring needs three points; fewer would hold every other ring.
            if (first && first->GetCount() >= 3) {
                std::vector<clsDPoint> points(static_cast<std::size_t>(first->GetCount()));
                first->GetPoints(points.data(), 0, first->GetCount());
                node = new clsPolygonRingNode(object, points.data(), first->GetCount());
            }
            for (clsFeature* line : lines) delete line;
        }
        if (!node) continue;
        root.Insert(node);
        sources.Add(object);
    }
    if (sources.GetCount() == 0) return;
    clsList polygons(static_cast<std::int16_t>(sizeof(clsNTPolygon*)), nullptr);
    RingTreeToPolygons(&root, &polygons, nullptr);
    if (polygons.GetCount() == 0) return;
    HoleSources holes;
    CollectHoles(&root, true, &holes);
    BeginOperation(OPERATION_TO_POLYGONS);
    m_pUndo->Begin(UNDO_TO_POLYGONS);
    for (std::int32_t i = 0; i < polygons.GetCount(); ++i) {
        clsNTPolygon* polygon = nullptr;
        polygons.GetAt(i, &polygon);
        if (!polygon) continue;
        clsDrawnObject* source = selection->FindObject(polygon->GetID(), polygon->GetAreaID());
        if (!source) {
            delete polygon;
            continue;
        }
        sources.Remove(source);
        AddToChangedFeatures(source);
        MutateFeature(source, polygon, 1);
        // Refused: the outer line stays, and so do the lines that were to be its holes.
        if (HoldsFeature(source))
            for (clsDrawnObject* hole : holes[source]) sources.Remove(hole);
    }
    // Rings that became holes, and sources that gave no polygon, go in the same step.
    DeleteFeatures(&sources);
    m_pUndo->End();
    EndOperation();
}

void clsCoreDoc::RingTreeToPolygons(clsPolygonRingNode* node, clsList* polygons, clsNTPolygon* current) {
    if (!node || !polygons) return;
    if (current) {
        AddRing(current, node);
        // A ring inside a hole is the outer ring of a polygon of its own.
        for (clsPolygonRingNode* child : node->GetChildren()) RingTreeToPolygons(child, polygons, nullptr);
        return;
    }
    clsNTPolygon* made = nullptr;
    if (node->GetCount() > 0) {
        made = new clsNTPolygon();
        AddRing(made, node);
        if (clsFeature* source = AsFeature(node->GetSource())) {
            source->GiveIdentityTo(made);
        } else if (clsDrawnObject* other = node->GetSource()) {
            made->SetID(other->GetID());
            made->SetAreaID(other->GetAreaID());
        }
        polygons->Add(&made);
    }
    for (clsPolygonRingNode* child : node->GetChildren()) RingTreeToPolygons(child, polygons, made);
}
