// Taps that continue a line from one of its ends, and taps that replace a stretch of a line.
#include <algorithm>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/SELECTN.h"
#include "core/document/TAPCURVE.h"
#include "core/document/UNDO.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/POLYLINE.h"
#include "orbel/DRECT.h"

void coredtap::FindUnderRect(clsCoreDoc* doc, clsHitQuery* query, const Rectangle& rect) {
    query->SetDocument(doc);
    query->SetRect(rect);
    doc->RunQuery(query, -1);
}

void coredtap::FindEditableUnderTap(clsCoreDoc* doc, clsHitQuery* query, std::int32_t tap) {
    query->GetContext().SetEditableFilter(1);
    FindUnderRect(doc, query, doc->TapsGetHitRectangle(tap));
}

void coredtap::FindLinesUnderTap(clsCoreDoc* doc, clsHitQuery* query, std::int32_t tap) {
    FindEditableUnderTap(doc, query, tap);
    query->KeepResultsOfClass(CLASSID_POLYLINE);
}

namespace {

// The open line under the tap one of whose ends is the point, with that end's index; when
// several are, the one the active selection holds. False when there is no single such line.
bool FindLineEnd(clsCoreDoc* doc, std::int32_t tap, const clsDPoint& point, clsFeaturePoint* end) {
    clsFeatureList results;
    clsTapHitQuery query(&results);
    coredtap::FindLinesUnderTap(doc, &query, tap);
    *end = clsFeaturePoint(point);
    query.FindCoincidentEndVertex(end);
    if (end->feature && end->flag) {
        // Without an active selection nothing is left to choose from.
        query.KeepResultsInList(doc->GetActiveSelection());
        query.FindCoincidentEndVertex(end);
    }
    if (!end->feature || end->flag || end->feature->IsClosed()) return false;
    return end->index == 0 || end->index == end->feature->GetCount() - 1;
}

// Continues the line at the end found with the points after the first, all in one operation
// and one undo step; the line closes, without the repeated point, when the last point is its
// other end.
std::int32_t MergeOntoLineEnd(clsCoreDoc* doc, std::vector<clsDPoint> points, const clsFeaturePoint& end,
                              std::int32_t operation, std::int32_t undoLabel, bool recordChanged) {
    clsDrawnObject* line = end.feature;
    const auto count = static_cast<std::int32_t>(points.size());
    if (!doc->CheckFeatureEditable(line, Rectangle(points.data(), count), false)) return DOC_REFUSED;
    clsUndoManager& undo = doc->GetUndoManager();
    doc->BeginOperation(operation);
    undo.Begin(undoLabel);
    undo.Add(new clsFeatureChangeUndo(doc, line, 1));
    if (recordChanged) doc->AddToChangedFeatures(line);
    clsDPoint farEnd;
    line->GetPoint(line->GetCount() - 1 - end.index, &farEnd);
    const bool closes = points.back() == farEnd;
    if (closes) points.pop_back();
    const auto added = static_cast<std::int32_t>(points.size()) - 1;
    if (added > 0) {
        // At the start the line now begins at the last point and runs back to its old start.
        if (end.index == 0)
            line->InsertPoints(0, points.data() + 1, added, -1);
        else
            line->AddPoints(added, points.data() + 1);
    }
    line->SetClosed(closes);
    doc->CommitFeatureChange(line, 1);
    undo.End();
    doc->EndOperation();
    return DOC_DONE;
}

// The curve through the taps, thinned at the document's level; empty when the taps cannot
// carry one.
std::vector<clsDPoint> ThinnedCurve(const clsCoreDoc* doc, const std::vector<clsDPoint>& taps) {
    std::vector<clsDPoint> fitted = FitCurveThroughTaps(taps.data(), static_cast<std::int32_t>(taps.size()));
    ThinFittedPoints(doc->GetVertexFilterLevel(), &fitted);
    return fitted;
}

}  // namespace

std::int32_t clsCoreDoc::TapsToPolylineAndMerge(std::int32_t n) {
    std::vector<clsDPoint> taps = RecentTaps(m_Taps, n, 2);
    if (taps.empty()) return CAPTURE_TOO_FEW;
    clsFeaturePoint end;
    const auto first = static_cast<std::int32_t>(taps.size()) - 1;
    if (!FindLineEnd(this, first, taps.front(), &end)) return MERGE_END_NOT_FOUND;
    return MergeOntoLineEnd(this, std::move(taps), end, OPERATION_TAPS_MERGE_POLYLINE, UNDO_JOIN_MERGE, true);
}

std::int32_t clsCoreDoc::TapsToCurveAndMerge(std::int32_t n, std::int32_t) {
    const std::vector<clsDPoint> taps = RecentTaps(m_Taps, n, 3);
    if (taps.empty()) return CURVE_TOO_FEW_TAPS;
    if (!CurvePointsFit(taps.data(), static_cast<std::int32_t>(taps.size()))) return TAPS_UNFIT_FOR_CURVE;
    std::vector<clsDPoint> fitted = ThinnedCurve(this, taps);
    if (fitted.empty()) return TAPS_UNFIT_FOR_CURVE;
    clsFeaturePoint end;
    const auto first = static_cast<std::int32_t>(taps.size()) - 1;
    if (!FindLineEnd(this, first, fitted.front(), &end)) return MERGE_END_NOT_FOUND;
    return MergeOntoLineEnd(this, std::move(fitted), end, OPERATION_TAPS_MERGE_CURVE, UNDO_CURVE_MERGE, false);
}

clsDrawnObject* clsCoreDoc::FindLineUnderEndTaps(std::int32_t m) {
    // A tap that is not there would search round the origin.
    if (m < 1 || m > TapCount()) return nullptr;
    clsFeatureList underFirst;
    clsFeatureList underLast;
    clsTapHitQuery first(&underFirst);
    coredtap::FindLinesUnderTap(this, &first, m - 1);
    clsTapHitQuery last(&underLast);
    coredtap::FindLinesUnderTap(this, &last, 0);
    // Both lists run by area ID, then ID: the first shared one comes first in that order.
    clsDrawnObject* line = nullptr;
    for (std::int32_t i = 0; underFirst.GetAt(i, &line) == 0; ++i)
        if (line && underLast.ContainsKey(line->GetID(), line->GetAreaID())) return line;
    return nullptr;
}

std::int32_t clsCoreDoc::InsertPointsIntoLine(std::int32_t k, clsDPoint* points, clsDrawnObject* line,
                                              std::int32_t undoLabel) {
    auto* polyline = line && line->IsKindOf(CLASSID_POLYLINE) ? dynamic_cast<clsFeature*>(line) : nullptr;
    // The two places need a segment to lie on.
    if (!polyline || !points || k < 2 || polyline->GetCount() < 2) return DOC_FAILED;
    if (!CheckFeatureEditable(line, Rectangle(points, k), false)) return DOC_REFUSED;

    BeginOperation(OPERATION_INSERT_POINTS);
    // Joined to a caller's open step, a refusal takes back this call's records only.
    const bool joined = m_pUndo->IsTransactionOpen();
    m_pUndo->Begin(undoLabel);
    const std::int32_t mark = m_pUndo->GetOpenMark();
    m_pUndo->Add(new clsFeatureChangeUndo(this, line, 1));
    AddToChangedFeatures(line);
    auto takeBack = [&] {
        if (joined)
            m_pUndo->RollBackTo(mark);
        else
            m_pUndo->Undo();
        EndOperation();
    };

    std::int32_t direction = 1;
    std::int32_t i1 = 0;
    std::int32_t i2 = 0;
    const std::int32_t placedFirst = polyline->InsertVertexNear(points[0], &points[0], &i1, nullptr, false, false);
    const std::int32_t placedLast = polyline->InsertVertexNear(points[k - 1], &points[k - 1], &i2, nullptr, false, false);
    if (placedFirst == FEATURE_NOT_INSERTED || placedLast == FEATURE_NOT_INSERTED) {
        m_pUndo->End();
        takeBack();
        return DOC_FAILED;
    }
    if (placedLast == 0 && i2 <= i1) ++i1;
    if (i1 > i2) {
        std::swap(i1, i2);
        direction = -1;
    }
    if (polyline->IsClosed() && i1 != i2) {
        // The shorter way round is replaced: from i2 on through the start back to i1.
        const double forward = polyline->GetLengthBetween(i1, i2);
        const double around = polyline->GetLengthBetween(i2, i1);
        if (around < forward) {
            const std::int32_t count = polyline->GetCount();
            polyline->RotatePoints(count - (i1 + 1));
            const std::int32_t from = i2 - (i1 + 1);
            i2 = count - 1;
            i1 = from;
            direction = -direction;
        }
    }
    m_pUndo->End();

    // The stretch to be replaced may reach where the taps did not.
    std::vector<clsDPoint> stretch(static_cast<std::size_t>(i2 - i1 + 1));
    polyline->GetPoints(stretch.data(), i1, i2 - i1 + 1);
    if (!CheckFeatureEditable(line, Rectangle(stretch.data(), i2 - i1 + 1), false)) {
        // Refused after the two places were put in: the line goes back as it was.
        takeBack();
        return DOC_REFUSED;
    }

    m_pUndo->ReopenTransaction();
    if (i1 < i2 - 1)
        polyline->RemovePoints(i1 + 1, i2 - 1);
    else if (i1 == i2)
        polyline->InsertPoint(i1, points[k - 1]);
    if (k > 2) polyline->InsertPoints(i1 + 1, points + 1, k - 2, direction);
    CommitFeatureChange(line, 1);
    m_pUndo->End();
    EndOperation();
    return DOC_DONE;
}

std::int32_t clsCoreDoc::TapsToPolylineAndInsert(std::int32_t n) {
    std::vector<clsDPoint> taps = RecentTaps(m_Taps, n, 3);
    if (taps.empty()) return CAPTURE_TOO_FEW;
    const auto m = static_cast<std::int32_t>(taps.size());
    clsDrawnObject* line = FindLineUnderEndTaps(m);
    if (!line) return LINE_NOT_FOUND;
    return InsertPointsIntoLine(m, taps.data(), line, UNDO_JOIN_INSERT);
}

std::int32_t clsCoreDoc::TapsToCurveAndInsert(std::int32_t n, std::int32_t) {
    const std::vector<clsDPoint> taps = RecentTaps(m_Taps, n, 3);
    if (taps.empty()) return CURVE_TOO_FEW_TAPS;
    const auto m = static_cast<std::int32_t>(taps.size());
    if (!CurvePointsFit(taps.data(), m)) return TAPS_UNFIT_FOR_CURVE;
    std::vector<clsDPoint> fitted = ThinnedCurve(this, taps);
    if (fitted.size() < 2) return TAPS_UNFIT_FOR_CURVE;
    clsDrawnObject* line = FindLineUnderEndTaps(m);
    if (!line) return LINE_NOT_FOUND;
    BeginOperation(OPERATION_TAPS_INSERT_CURVE);
    const std::int32_t result =
        InsertPointsIntoLine(static_cast<std::int32_t>(fitted.size()), fitted.data(), line, UNDO_CURVE_INSERT);
    EndOperation();
    return result;
}
