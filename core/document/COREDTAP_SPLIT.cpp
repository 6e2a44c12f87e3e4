// Splitting a line at a vertex: an open line keeps its start and a new feature takes the rest,
// a closed one opens there. By index, at a vertex under the newest tap, or at the point of
// the nearest line next to it.
#include <algorithm>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/PROPERTY.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DRECT.h"

void coredtap::TakeBack(clsUndoManager& undo, bool joined, std::int32_t mark) {
    if (joined)
        undo.RollBackTo(mark);
    else
        undo.Undo();
    undo.End();
}

clsDrawnObject* coredtap::AddPieceOf(clsCoreDoc* doc, clsDrawnObject* line) {
    clsDrawnObject* piece = line->Clone(nullptr);
    if (clsPropertyList* properties = doc->GetPropertyMap()) piece->SetProperties(*properties);
    piece->SetID(0);
    if (doc->AddFeature(piece, line) != DOC_DONE) {
        delete piece;
        return nullptr;
    }
    doc->GetUndoManager().Add(new clsAddUndo(doc, piece));
    return piece;
}

namespace {

// Whether the segment found is the first or last of an open line and its nearest point that
// line's end: splitting there would leave a piece of one point.
bool NearestIsLineEnd(const clsFeaturePoint& entry) {
    const clsDrawnObject* line = entry.feature;
    if (line->IsClosed()) return false;
    const std::int32_t count = line->GetCount();
    clsDPoint end;
    if (entry.index == 0 && line->GetPoint(0, &end) == 0 && entry.point == end) return true;
    return entry.index == count - 2 && line->GetPoint(count - 1, &end) == 0 && entry.point == end;
}

// Objects whose points are no line to cut: a piece of a text, a symbol, an arc, a ring or a
// raster's corners by point index would be no such object at all.
bool SplitsByIndex(const clsDrawnObject* feature) {
    for (const std::int32_t kind :
         {CLASSID_TEXT, CLASSID_SYMBOL, CLASSID_CIRCULAR_ARC, CLASSID_NT_POLYGON, CLASSID_RASTER})
        if (feature->IsKindOf(kind)) return false;
    return true;
}

}  // namespace

std::int32_t clsCoreDoc::SplitFeatureAtIndex(clsDrawnObject* feature, std::int32_t index, clsDrawnObject** made) {
    if (made) *made = nullptr;
    if (!feature) return DOC_FAILED;
    if (!SplitsByIndex(feature)) return BAD_FEATURE_TYPE;
    const std::int32_t count = feature->GetCount();
    const bool closed = feature->IsClosed();
    // An open line split at an end would leave a piece of one point.
    if (index < 0 || index >= count || (!closed && (index == 0 || index == count - 1))) return BAD_FEATURE_POINT;

    BeginOperation(OPERATION_TAPS_SPLIT);
    const bool joined = m_pUndo->IsTransactionOpen();
    m_pUndo->Begin(UNDO_SPLIT_LINE);
    const std::int32_t mark = m_pUndo->GetOpenMark();
    m_pUndo->Add(new clsFeatureChangeUndo(this, feature, 1));

    if (closed) {
        AddToChangedFeatures(feature);
        // The ring keeps its order and now starts at the vertex, then ends there again.
        feature->RotatePoints(-index);
        clsDPoint start;
        feature->GetPoint(0, &start);
        feature->AddPoint(start);
        feature->SetClosed(false);
        m_pUndo->End();
        EndOperation();
        return DOC_DONE;
    }

    clsDrawnObject* piece = coredtap::AddPieceOf(this, feature);
    if (!piece) {
        // Without its far part the line must not be cut: it stays as it was.
        CORE_REPORT(CORE_ERROR, "Unexpected failure to Add new feature.");
        coredtap::TakeBack(*m_pUndo, joined, mark);
        EndOperation();
        return DOC_FAILED;
    }
    AddToChangedFeatures(feature);
    // What refers to vertices after the split vertex follows them onto the piece.
    auto* from = dynamic_cast<clsFeature*>(feature);
    auto* to = dynamic_cast<clsFeature*>(piece);
    if (from && to) {
        clsFeatureHandOverRecord record{};
        record.object = from;
        record.first = index + 1;
        record.count = count - 1 - index;
        record.closed = 0;
        record.second = to;
        feature->Notify(NOTIFY_POINTS_HANDED_OVER, &record);
    }
    feature->RemovePoints(index + 1, count - 1);
    piece->RemovePoints(0, index - 1);
    if (made) *made = piece;
    m_pUndo->End();
    EndOperation();
    return DOC_DONE;
}

std::int32_t clsCoreDoc::TapsSplit(std::int32_t n, clsDrawnObject** made) {
    if (made) *made = nullptr;
    if (std::min(n, TapCount()) < 1) return CAPTURE_TOO_FEW;
    const clsDPoint tap = TapsRetrieve(0);
    clsFeatureList results;
    clsTapHitQuery query(&results);
    coredtap::FindEditableUnderTap(this, &query, 0);
    clsFeaturePoint through(tap);
    query.FindFeatureThroughPoint(&through, true);
    if (through.feature && through.flag) {
        // Without an active selection nothing is left to choose from.
        query.KeepResultsInList(GetActiveSelection());
        query.FindFeatureThroughPoint(&through, true);
    }
    // An end of an open line is never a candidate: a tap there finds no line (-19), which is
    // what the host's error table expects, not the index refusal (-18).
    if (!through.feature || through.flag) return LINE_NOT_FOUND;
    if (through.feature->GetClassID() != CLASSID_POLYLINE) return BAD_FEATURE_TYPE;
    if (!CheckFeatureEditable(through.feature, Rectangle(tap, 1.0, 1.0), false)) return DOC_REFUSED;
    return SplitFeatureAtIndex(through.feature, through.index, made);
}

std::int32_t clsCoreDoc::TapsSplitNear(std::int32_t n, clsDrawnObject** made) {
    if (made) *made = nullptr;
    const std::int32_t m = std::min(n, TapCount());
    if (m < 1) return CAPTURE_TOO_FEW;
    const clsDPoint tap = TapsRetrieve(0);
    clsFeatureList results;
    clsHitQuery query(&results);
    coredtap::FindLinesUnderTap(this, &query, 0);
    clsList nearest(static_cast<std::int16_t>(sizeof(clsFeaturePoint)), nullptr);
    query.CollectNearestSegments(tap, &nearest, false);

    // The nearest line; of lines at one distance the first, unless a later one is selected.
    const clsSelection* active = GetActiveSelection();
    clsFeaturePoint chosen;
    double best = LARGEST_DOUBLE;
    clsFeaturePoint entry;
    for (std::int32_t i = 0; nearest.GetAt(i, &entry) == 0; ++i) {
        if (!entry.feature || NearestIsLineEnd(entry)) continue;
        if (entry.distance < best) {
            chosen = entry;
            best = entry.distance;
        } else if (entry.distance == best && active && active->Contains(entry.feature)) {
            chosen = entry;
        }
    }
    auto* line = dynamic_cast<clsFeature*>(chosen.feature);
    if (!line) return LINE_NOT_FOUND;
    if (!CheckFeatureEditable(line, Rectangle(chosen.point, 1.0, 1.0), false)) return DOC_REFUSED;

    BeginOperation(OPERATION_TAPS_SPLIT);
    const bool joined = m_pUndo->IsTransactionOpen();
    m_pUndo->Begin(UNDO_SPLIT_LINE);
    const std::int32_t mark = m_pUndo->GetOpenMark();
    // Where the tap falls on the line: a vertex there, or a new one put in.
    clsDPoint placed;
    std::int32_t index = 0;
    std::int32_t result = line->InsertVertexNear(tap, &placed, &index, nullptr, false, true);
    if (result == 0) {
        m_pUndo->Add(new clsFeatureChangeUndo(this, line, 1));
        AddToChangedFeatures(line);
        result = line->InsertVertexNear(tap, &placed, &index, nullptr, false, false);
    }
    if (result == FEATURE_NOT_INSERTED) {
        result = DOC_FAILED;
    } else {
        result = SplitFeatureAtIndex(line, index, made);
        if (result != DOC_DONE) CORE_REPORT(CORE_ERROR, "Unexpected failure of SplitFeatureAtIndex");
    }
    if (result != DOC_DONE) {
        // The vertex put in goes with the step; the taps stay for another try.
        coredtap::TakeBack(*m_pUndo, joined, mark);
        EndOperation();
        return result;
    }
    m_pUndo->End();
    EndOperation();
    ClearTaps(m);
    return DOC_DONE;
}
