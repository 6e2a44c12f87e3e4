// Geometry edits of the active selection: open and close, copy and move, flip, reflect,
// the two-point similarity transform, vertex thinning and squaring. Each is one operation
// and one undo step over the selection as it was when the edit began.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDOC_internal.h"
#include "core/document/SELECTN.h"
#include "core/document/TAPCURVE.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "orbel/DXFORM.h"

namespace {

// Below this a line's x difference counts as none: the line is vertical.
constexpr double VERTICAL_TOLERANCE = 1e-6;

// Binary angles wrap round the turn; their differences must too.
BinaryAngle AngleDifference(BinaryAngle a, BinaryAngle b) {
    return static_cast<BinaryAngle>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// The nearest point on half steps of the default precision. A flip about it takes points on
// their steps onto steps, so the rounding after the flip changes nothing and the inverse that
// the undo keeps brings them back exactly; about an origin off the half steps (the centre of
// a circle's extent, a transformation point between millimetres) each point would keep the
// rounding.
clsDPoint OnHalfSteps(const clsDPoint& p) {
    clsDPoint twice(2 * p.x, 2 * p.y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    twice.RoundToPrecision();
    return clsDPoint(twice.x / 2, twice.y / 2, p.z, p.precision);
}

// An offset whose z moves nothing, so that a null z does not wipe a feature's heights.
clsDPoint PlanarOffset(const clsDPoint& offset) {
    return clsDPoint(offset.x, offset.y, 0.0, offset.precision);
}

void TranslateObject(clsDrawnObject* object, const clsDPoint& offset) {
    if (object->IsKindOf(CLASSID_FEATURE)) {
        static_cast<clsFeature*>(object)->TranslateBy(offset);
        return;
    }
    object->Transform(clsTransform(1.0, 0.0, 0.0, 1.0, offset.x, offset.y), 0);
}

}  // namespace

namespace coredoc {

double PolylineExtent(const std::vector<clsDrawnObject*>& features) {
    double extent = 0.0;
    std::vector<clsDPoint> points;
    for (const clsDrawnObject* feature : features) {
        if (!feature->IsKindOf(CLASSID_POLYLINE)) continue;
        const std::int32_t count = feature->GetCount();
        if (count < 2) continue;
        points.resize(static_cast<std::size_t>(count));
        const std::int32_t read = feature->GetPoints(points.data(), 0, count);
        for (std::int32_t i = 1; i < read; ++i)
            extent = std::max(extent, points[0].Distance(points[static_cast<std::size_t>(i)]));
    }
    return extent;
}

bool HostAccepts(clsCoreDoc* doc, std::int32_t kind, double value1, double value2) {
    clsQueryInfo query(kind);
    query.SetValue1(value1);
    query.SetValue2(value2);
    doc->QueryHost(&query);
    return query.GetAnswer1() || query.GetAnswer2();
}

}  // namespace coredoc

// ---- Open and close ----

void clsCoreDoc::SelectionOpen() { SetSelectionClosed(false); }

void clsCoreDoc::SelectionClose() { SetSelectionClosed(true); }

void clsCoreDoc::SetSelectionClosed(bool closed) {
    clsFeatureList changed;
    std::vector<std::uint32_t> timestamps;
    for (clsDrawnObject* feature : SelectedFeatures()) {
        // Only plain polylines in the other state are asked about: a refusal is reported.
        if (feature->GetClassID() != CLASSID_POLYLINE || feature->IsClosed() == closed) continue;
        if (!CanModifyFeature(feature, 1)) continue;
        if (changed.GetCount() == 0) {
            BeginOperation(closed ? OPERATION_CLOSE_SELECTION : OPERATION_OPEN_SELECTION);
            m_pUndo->Begin(closed ? UNDO_CLOSE_FEATURES : UNDO_OPEN_FEATURES);
        }
        AddToChangedFeatures(feature);
        timestamps.push_back(feature->GetTimestamp().GetValue());
        feature->SetClosed(closed);
        changed.Add(feature);
    }
    if (changed.GetCount() == 0) return;
    m_pUndo->Add(new clsClosedFlagUndo(this, &changed, !closed, &timestamps));
    changed.RemoveAll();
    m_pUndo->End();
    EndOperation();
}

// ---- Copy and move ----

void clsCoreDoc::SelectionCopy(const clsDPoint& offset) {
    const std::vector<clsDrawnObject*> originals = SelectedFeatures();
    if (originals.empty()) return;
    // Mode 1 would make each copy the only member as it goes in.
    const std::int32_t newSelectMode = m_nNewSelectMode;
    if (newSelectMode == 1) m_nNewSelectMode = 0;
    const std::int32_t label = originals.size() == 1 ? UNDO_COPY_FEATURE : UNDO_COPY_FEATURES;
    const clsDPoint by = PlanarOffset(offset);
    clsDrawnObject* modObject = GetModObject();
    clsDrawnObject* newModObject = nullptr;
    clsFeatureList copies;  // not owning

    BeginOperation(OPERATION_COPY_SELECTION);
    m_pUndo->Begin(label);
    for (clsDrawnObject* feature : originals) {
        clsDrawnObject* clone = feature->Clone(nullptr);
        if (!clone) continue;
        clone->SetAreaID(UNASSIGNED_LONG);
        clone->SetID(0);
        if (m_pPropertyMap) clone->SetProperties(*m_pPropertyMap);
        TranslateObject(clone, by);
        const std::int32_t result = AssignFeatureUndoable(clone, feature, label, 0);
        // A refused clone waits on the pending list; one split among areas is held as its
        // pieces, which the selection cannot name through it.
        if (result != DOC_DONE || !HoldsFeature(clone)) continue;
        if (feature == modObject) newModObject = clone;
        copies.Add(clone);
    }
    m_pUndo->End();
    EndOperation();
    m_nNewSelectMode = newSelectMode;

    ClearSelection();
    if (clsSelection* active = GetActiveSelection()) {
        // As one list: each single addition would work out the whole extent again.
        active->AddList(&copies);
        active->Activate();
    }
    copies.RemoveAll();
    if (newModObject) SetModObject(newModObject);
}

void clsCoreDoc::SelectionMove(const clsDPoint& offset) {
    const std::vector<clsDrawnObject*> features = SelectedFeatures();
    if (features.empty()) return;
    const clsDPoint by = PlanarOffset(offset);
    BeginOperation(OPERATION_MOVE_SELECTION);
    m_pUndo->Begin(features.size() == 1 ? UNDO_MOVE_FEATURE : UNDO_MOVE_FEATURES);
    for (clsDrawnObject* feature : features) {
        AddToChangedFeatures(feature);
        clsDPoint position;
        feature->GetPosition(&position);
        m_pUndo->Add(new clsPointUndo(this, feature, position, UNDO_WHOLE_OBJECT));
        TranslateObject(feature, by);
    }
    m_pUndo->End();
    EndOperation();
    ClearSelection();
}

// ---- Flip, reflect and transform ----

void clsCoreDoc::SelectionFlip(std::uint8_t vertical) {
    const std::vector<clsDrawnObject*> features = SelectedFeatures();
    if (features.empty() || !CheckSelectionEditable(false)) return;
    BeginOperation(OPERATION_FLIP_SELECTION);
    m_pUndo->Begin(vertical ? UNDO_VERTICAL_FLIP : UNDO_HORIZONTAL_FLIP);
    clsDPoint origin;
    GetTransformationOrigin(&origin);
    origin = OnHalfSteps(origin);
    // A plain transform keeps its inverse, which the undo record takes back with.
    const clsTransform flip(vertical ? -1.0 : 1.0, vertical ? 1.0 : -1.0, 0, origin);
    m_pUndo->Add(new clsTransformUndo(this, GetActiveSelection(), nullptr, &flip));
    Notify(NOTIFY_EDIT_BEGINS, nullptr);
    for (clsDrawnObject* feature : features) {
        AddToChangedFeatures(feature);
        feature->Transform(flip, NOTIFY_GEOMETRY_CHANGED);
        feature->RoundToPrecision();
    }
    m_pUndo->End();
    std::int32_t cancelled = 0;
    Notify(NOTIFY_EDIT_ENDS, &cancelled);
    CheckSelectionEditable(true);
    EndOperation();
}

clsForwardTransform clsCoreDoc::BuildReflection(const clsDPoint& p1, const clsDPoint& p2) {
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    clsTransform reflection;
    if (std::fabs(dx) >= VERTICAL_TOLERANCE) {
        // About p1 rather than the line's crossing of x = 0: the same mirror, without the
        // huge offsets a nearly vertical line gives that crossing.
        const BinaryAngle angle = DirectionToBinaryAngle(dx, dy);
        reflection.Translate(clsDPoint(-p1.x, -p1.y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION));
        reflection.Rotate(AngleDifference(0, angle));
        reflection.Scale(1.0, -1.0);
        reflection.Rotate(angle);
        reflection.Translate(clsDPoint(p1.x, p1.y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION));
    } else {
        // The line's x at y = 0; coincident points give the line x = 0.
        const double c = std::fabs(dy) < VERTICAL_TOLERANCE ? 0.0 : p1.x - dx * p1.y / dy;
        reflection.Translate(clsDPoint(-c, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION));
        reflection.Scale(-1.0, 1.0);
        reflection.Translate(clsDPoint(c, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION));
    }
    return clsForwardTransform(reflection);
}

void clsCoreDoc::SelectionReflect(const clsDPoint& p1, const clsDPoint& p2) {
    if (SelectedFeatures().empty() || !CheckSelectionEditable(false)) return;
    TransformSelection(BuildReflection(p1, p2), OPERATION_REFLECT_SELECTION, UNDO_REFLECT_FEATURES);
}

std::int32_t clsCoreDoc::TapsSelectionReflect() {
    if (TapCount() < 2) return CAPTURE_TOO_FEW;
    if (SelectedFeatures().empty()) return DOC_DONE;
    BeginOperation(OPERATION_TAPS_REFLECT);
    SelectionReflect(TapsRetrieve(0), TapsRetrieve(1));
    EndOperation();
    return DOC_DONE;
}

std::int32_t clsCoreDoc::SelectionTransform(const clsDPoint& old1, const clsDPoint& old2, const clsDPoint& new1,
                                            const clsDPoint& new2, std::uint8_t reflect) {
    const std::vector<clsDrawnObject*> features = SelectedFeatures();
    if (features.empty() || !CheckSelectionEditable(false)) return DOC_FAILED;
    const double extent = coredoc::PolylineExtent(features);
    if (extent == 0.0) return DOC_FAILED;
    const double oldLength = old1.Distance(old2);
    const double newLength = new1.Distance(new2);
    // Coincident or unplaced pairs give no scale, or one that would crush every feature to a
    // point: nothing to ask the host about.
    if (!(oldLength > 0.0) || !(newLength > 0.0) || !std::isfinite(newLength / oldLength)) return DOC_FAILED;
    const double unit = GetUnitFactor();
    if (!coredoc::HostAccepts(this, QUERY_TRANSFORM_SELECTION, extent / unit, newLength / unit) ||
        !coredoc::HostAccepts(this, QUERY_TRANSFORM_LENGTHS, oldLength / unit, newLength / unit)) {
        SetErrorStatus(TRANSFORM_REFUSED_BY_HOST);
        return DOC_FAILED;
    }
    const double scale = newLength / oldLength;
    const BinaryAngle turn = AngleDifference(new1.BinaryAngleTo(new2), old1.BinaryAngleTo(old2));
    clsTransform transform;
    transform.ScaleRotateAbout(scale, scale, turn, old1);
    transform.Translate(clsDPoint(new1.x - old1.x, new1.y - old1.y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION));
    if (reflect) transform.Multiply(BuildReflection(new1, new2));
    TransformSelection(clsForwardTransform(transform), OPERATION_TRANSFORM_SELECTION, UNDO_TRANSFORM_FEATURES);
    return DOC_DONE;
}

void clsCoreDoc::TransformSelection(const clsForwardTransform& transform, std::int32_t operation,
                                    std::int32_t undoLabel) {
    const std::vector<clsDrawnObject*> features = SelectedFeatures();
    BeginOperation(operation);
    m_pUndo->Begin(undoLabel);
    m_pUndo->AddAsTransaction(undoLabel, new clsFeatureListChangeUndo(this, GetActiveSelection()));
    Notify(NOTIFY_EDIT_BEGINS, nullptr);
    for (clsDrawnObject* feature : features) {
        AddToChangedFeatures(feature);
        feature->Transform(transform, NOTIFY_GEOMETRY_CHANGED);
        feature->RoundToPrecision();
    }
    std::int32_t cancelled = 0;
    Notify(NOTIFY_EDIT_ENDS, &cancelled);
    m_pUndo->End();
    if (CheckSelectionEditable(true)) {
        m_pUndo->ReopenTransaction();
        CommitSelectionChanges(1);
        m_pUndo->End();
    }
    EndOperation();
}

// ---- Thinning and squaring ----

void clsCoreDoc::SetVertexFilterLevel(std::int32_t level) {
    m_nVertexFilterLevel = std::clamp(level, LOWEST_THINNING_LEVEL, HIGHEST_THINNING_LEVEL);
}

void clsCoreDoc::SelectionFilterVertices() {
    const std::vector<clsDrawnObject*> features = SelectedFeatures();
    if (features.empty() || !CheckSelectionEditable(false)) return;
    const clsThinningLevel& level =
        *ThinningLevel(std::clamp(m_nVertexFilterLevel, LOWEST_THINNING_LEVEL, HIGHEST_THINNING_LEVEL));
    const BinaryAngle tolerance = ThinningAngle(level);
    // Opened even when nothing loses a vertex: the step shows that the filter ran.
    BeginOperation(OPERATION_FILTER_SELECTION);
    m_pUndo->Begin(UNDO_FILTER_FEATURES);
    for (clsDrawnObject* feature : features) {
        if (!feature->IsKindOf(CLASSID_FEATURE)) continue;
        clsFeature* before = static_cast<clsFeature*>(feature)->FilterVertices(level.window, level.minimum, tolerance);
        if (!before) continue;
        // A polyline answers its copy whenever it finds breaks, also when no vertex lay
        // between them: only a thinned feature has a state to put back.
        if (before->GetCount() == feature->GetCount()) {
            delete before;
            continue;
        }
        // The copy carries the feature's key and its state before the thinning.
        AddToChangedFeatures(before);
        m_pUndo->Add(new clsFeatureChangeUndo(this, before, 0));
    }
    m_pUndo->End();
    EndOperation();
    CheckSelectionEditable(true);
}

std::int32_t clsCoreDoc::SelectionSquare() {
    SetErrorStatus(DOC_FAILED);
    const std::vector<clsDrawnObject*> features = SelectedFeatures();
    if (features.empty()) {
        SetErrorStatus(DOC_DONE);
        return DOC_FAILED;
    }
    if (!CheckSelectionEditable(false)) return DOC_FAILED;
    std::int32_t result = DOC_FAILED;
    bool opened = false;
    std::int32_t serial = 0;
    for (clsDrawnObject* feature : features) {
        if (feature->GetClassID() != CLASSID_POLYLINE) continue;
        clsDrawnObject* before = feature->Clone(nullptr);
        if (!opened) {
            BeginOperation(OPERATION_SQUARE_SELECTION);
            m_pUndo->Begin(UNDO_SQUARE_FEATURE);
            serial = m_pUndo->GetSerial();
            opened = true;
        }
        AddToChangedFeatures(feature);
        result = static_cast<clsPolyline*>(feature)->Square();
        m_pUndo->Add(new clsFeatureChangeUndo(this, before, 0));
    }
    SetErrorStatus(DOC_DONE);
    if (!opened) return result;
    m_pUndo->End();
    CheckSelectionEditable(true);
    // The step still newest: the post-check kept it.
    if (m_pUndo->GetSerial() == serial) {
        SetErrorStatus(SQUARING_KEPT);
        result = DOC_DONE;
    }
    EndOperation();
    return result;
}
