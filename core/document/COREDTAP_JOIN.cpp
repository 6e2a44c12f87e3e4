// Joining two lines end to end: one named by keys after the host's validation, and two
// found at the newest taps, the line that stays chosen by the taps or the selection.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

namespace {

// Whether the line's first or last vertex is the point.
bool LineEndsAt(const clsDrawnObject* line, const clsDPoint& point) {
    const std::int32_t n = line->GetCount();
    if (n <= 0) return false;
    clsDPoint first, last;
    line->GetVertex(0, &first);
    line->GetVertex(n - 1, &last);
    return first == point || last == point;
}

bool SameKey(const clsDrawnObject* a, const clsDrawnObject* b) {
    return a->GetID() == b->GetID() && a->GetAreaID() == b->GetAreaID();
}

bool InSelection(const clsSelection* selection, const clsDrawnObject* feature) {
    return selection && selection->ContainsKey(feature->GetID(), feature->GetAreaID());
}

std::vector<clsDPoint> AllPointsOf(const clsDrawnObject* line) {
    std::vector<clsDPoint> points(static_cast<std::size_t>(line->GetCount()));
    if (!points.empty()) line->GetPoints(points.data(), 0, line->GetCount());
    return points;
}

// The vertex next to an end (0 or the last index), when the line has one.
void AddNeighbourOfEnd(const clsDrawnObject* line, std::int32_t end, std::vector<clsDPoint>* points) {
    clsDPoint next;
    if (line->GetPoint(end == 0 ? 1 : end - 1, &next) == 0) points->push_back(next);
}

// Where two joined points become one: x and y halfway, z only when both have one.
clsDPoint JoinMidpoint(const clsDPoint& a, const clsDPoint& b) {
    const double z = IsNullOrdinate(a.z) || IsNullOrdinate(b.z) ? UNASSIGNED_DOUBLE : (a.z + b.z) / 2;
    return clsDPoint((a.x + b.x) / 2, (a.y + b.y) / 2, z, 3);
}

// Another line than the one found with an end at the point, into *other: false when none.
bool FindOtherLineEnd(clsHitQuery* query, const clsFeaturePoint& found, const clsDPoint& point,
                      clsFeaturePoint* other) {
    *other = clsFeaturePoint(point);
    other->exclude = found.feature;
    query->FindCoincidentEndVertex(other);
    return other->feature != nullptr;
}

// The two lines of TapsOSMerge by key, the one that stays first, with their end indexes.
struct clsJoinKeys {
    std::int32_t masterAreaID;
    std::int32_t masterID;
    std::int32_t subAreaID;
    std::int32_t subID;
    std::int32_t masterIndex;
    std::int32_t subIndex;
};

}  // namespace

std::int32_t clsCoreDoc::CountLineEndsAt(const clsFeatureList* lines, const clsDPoint& point) {
    std::int32_t count = 0;
    clsDrawnObject* line = nullptr;
    for (std::int32_t i = 0; lines && lines->GetAt(i, &line) == 0; ++i)
        if (line && LineEndsAt(line, point)) ++count;
    return count;
}

std::int32_t clsCoreDoc::FeaturesOSMerge(std::int32_t masterAreaID, std::int32_t masterID, std::int32_t subAreaID,
                                         std::int32_t subID, std::int32_t masterIndex, std::int32_t subIndex) {
    clsDrawnObject* master = TryFindFeature(masterID, masterAreaID, nullptr);
    clsDrawnObject* sub = TryFindFeature(subID, subAreaID, nullptr);
    if (!master || !sub || !master->IsKindOf(CLASSID_POLYLINE) || !sub->IsKindOf(CLASSID_POLYLINE))
        return MERGE_TOO_FEW;
    auto* masterLine = dynamic_cast<clsFeature*>(master);
    // A line joined to itself would be taken out of the world it was just extended in; a
    // line of one point has no end to share.
    if (!masterLine || master == sub || master->GetCount() < 2 || sub->GetCount() < 2) return MERGE_TOO_FEW;

    // The check looks where the index says, even when that is not the end joined; an index
    // past the points stands for the last one, as it does for the join.
    clsDPoint checked;
    if (master->GetPoint(masterIndex, &checked) != 0) master->GetLastPoint(&checked);
    Rectangle affected(checked, 1, 1);
    if (!CheckFeatureEditable(master, affected, false)) return DOC_REFUSED;
    // Two first or two last points: the sub is turned round, all of it.
    const bool turnSub = (masterIndex == 0) == (subIndex == 0);
    if (turnSub) {
        Rectangle bounds;
        sub->GetBounds(&bounds);
        affected.Union(bounds);
    }
    if (!CheckFeatureEditable(sub, affected, false)) return DOC_REFUSED;

    clsFeatureList asked;
    asked.Add(master);
    asked.Add(sub);
    clsValidationRequest request{VALIDATE_TAPS_MERGE, &asked};
    Notify(NOTIFY_DOCUMENT_REQUEST, &request);
    asked.RemoveAll();
    if (request.operation == 0) return MERGE_REJECTED;

    BeginOperation(OPERATION_TAPS_MERGE);
    m_pUndo->Begin(UNDO_MERGE_LINES);
    m_pUndo->Add(new clsFeatureChangeUndo(this, master, 1));
    AddToChangedFeatures(master);
    const std::int32_t cm = master->GetCount();
    const std::int32_t cs = sub->GetCount();
    const bool atLast = masterIndex != 0;
    if (turnSub) {
        m_pUndo->Add(new clsFeatureChangeUndo(this, sub, 1));
        // A closed sub stays as it is.
        sub->ReversePoints();
    }
    // Now the sub starts at the master's last point, or ends at its first.
    const std::vector<clsDPoint> subPoints = AllPointsOf(sub);
    clsDPoint masterFirst, masterLast;
    master->GetVertex(0, &masterFirst);
    master->GetVertex(cm - 1, &masterLast);
    const bool closes = atLast ? masterFirst == subPoints.back() : masterLast == subPoints.front();

    // The shared point is the master's; a closing point is the master's other end.
    const std::int32_t from = atLast || closes ? 1 : 0;
    const std::int32_t count = closes ? cs - 2 : cs - 1;
    const std::int32_t at = atLast ? cm : 0;
    master->SuspendNotifications();
    if (count > 0) master->InsertPoints(at, subPoints.data() + from, count, 1);
    master->ResumeNotifications();
    clsPointsAddedFrom added{};
    added.object = masterLine;
    added.first = at;
    added.count = count;
    added.closed = static_cast<std::uint8_t>(master->IsClosed() ? 1 : 0);
    added.source = sub;
    added.sourceIndex = from;
    master->Notify(NOTIFY_REBIND, &added);
    master->SetClosed(closes);

    if (clsSelection* active = GetActiveSelection()) {
        const clsDrawnObject* focus = active->GetFocusObject();
        if (focus && SameKey(focus, sub)) active->SetFocusObject(master);
    }
    // A world that keeps the sub leaves the join as it is; its answer tells the caller.
    const std::int32_t result = TakeOutUndoable(sub);
    m_pUndo->End();
    EndOperation();
    return result;
}

std::int32_t clsCoreDoc::TapsMerge(std::int32_t) {
    std::int32_t c = TapCount();
    if (c == 0) return CAPTURE_TOO_FEW;
    clsSelection* active = GetActiveSelection();
    const clsDPoint p0 = TapsRetrieve(0);
    clsFeatureList under0;
    clsTapHitQuery q1(&under0);
    coredtap::FindLinesUnderTap(this, &q1, 0);
    clsFeaturePoint r1(p0);
    q1.FindCoincidentEndVertex(&r1);
    if (!r1.feature && c == 1) return MERGE_END_NOT_FOUND;
    if (r1.feature && r1.flag && CountLineEndsAt(&under0, p0) > 2) {
        // Of more than two lines ending here, the selected ones are meant.
        q1.KeepResultsInList(active);
        if (CountLineEndsAt(&under0, p0) > 2) return MERGE_END_NOT_FOUND;
        r1 = clsFeaturePoint(p0);
        q1.FindCoincidentEndVertex(&r1);
    }

    clsFeaturePoint r2;
    clsFeatureList under1;
    clsTapHitQuery q2(&under1);
    if (c == 1) {
        if (!FindOtherLineEnd(&q1, r1, p0, &r2)) return MERGE_NO_SECOND_LINE;
    } else {
        const clsDPoint p1 = TapsRetrieve(1);
        coredtap::FindLinesUnderTap(this, &q2, 1);
        if (!FindOtherLineEnd(&q2, r1, p1, &r2) && !r1.feature) return MERGE_NO_SECOND_LINE;
        if (r2.feature && r2.flag) {
            q2.KeepResultsInList(active);
            r2.exclude = nullptr;
            q2.FindCoincidentEndVertex(&r2);
            if (!r2.feature || r2.flag) return MERGE_END_NOT_FOUND;
        }
        // Both ends under one tap: the other tap only picked the line.
        if (!r1.feature) {
            if (!FindOtherLineEnd(&q2, r2, p1, &r1)) return MERGE_NO_SECOND_LINE;
            if (under0.ContainsKey(r2.feature->GetID(), r2.feature->GetAreaID())) std::swap(r1, r2);
            --c;
        } else if (!r2.feature) {
            if (!FindOtherLineEnd(&q1, r1, p0, &r2)) return MERGE_NO_SECOND_LINE;
            if (under1.ContainsKey(r2.feature->GetID(), r2.feature->GetAreaID())) std::swap(r1, r2);
            --c;
        }
    }
    clsDrawnObject* l1 = r1.feature;
    clsDrawnObject* l2 = r2.feature;
    if (SameKey(l1, l2)) return MERGE_NO_SECOND_LINE;
    if (l1->GetClassID() != CLASSID_POLYLINE || l2->GetClassID() != CLASSID_POLYLINE) return BAD_FEATURE_TYPE;

    // What the join touches: the joined ends (the tap itself when they are one point), the
    // vertices a merge style moves or drops, and each line that is turned round.
    const std::int32_t style = GetMergeStyle();
    std::vector<clsDPoint> touched;
    if (c == 1) {
        touched = {p0, clsDPoint(p0.x + 1, p0.y + 1)};
    } else {
        clsDPoint end1, end2;
        l1->GetVertex(r1.index, &end1);
        l2->GetVertex(r2.index, &end2);
        touched = {end1, end2};
        if (style == 1 || style == 2) AddNeighbourOfEnd(l1, r1.index, &touched);
        if (style == 2) AddNeighbourOfEnd(l2, r2.index, &touched);
    }
    if (r1.index == 0) {
        const std::vector<clsDPoint> whole = AllPointsOf(l1);
        touched.insert(touched.end(), whole.begin(), whole.end());
    }
    if (r2.index != 0) {
        const std::vector<clsDPoint> whole = AllPointsOf(l2);
        touched.insert(touched.end(), whole.begin(), whole.end());
    }
    const Rectangle affected(touched.data(), static_cast<std::int32_t>(touched.size()));
    if (!CheckFeatureEditable(l1, affected, false) || !CheckFeatureEditable(l2, affected, false)) return DOC_REFUSED;

    // The second line is read in the order it continues the first and never changes, so
    // that putting it back restores it as it was.
    std::vector<clsDPoint> appended = AllPointsOf(l2);
    if (r2.index != 0) std::reverse(appended.begin(), appended.end());

    BeginOperation(OPERATION_TAPS_MERGE);
    const bool joined = m_pUndo->IsTransactionOpen();
    m_pUndo->Begin(UNDO_MERGE_LINES);
    const std::int32_t mark = m_pUndo->GetOpenMark();
    m_pUndo->Add(new clsFeatureChangeUndo(this, l1, 1));
    AddToChangedFeatures(l1);
    if (TakeOutUndoable(l2) != DOC_DONE) {
        // The world kept the second line: nothing has changed, and no step is left for it.
        if (joined)
            m_pUndo->RollBackTo(mark);
        else
            m_pUndo->Abort();
        m_pUndo->End();
        EndOperation();
        return DOC_FAILED;
    }
    if (r1.index == 0) l1->ReversePoints();
    const std::int32_t c1 = l1->GetCount();
    if (c == 1 || style == 1) {
        appended.erase(appended.begin());
    } else if (style == 2) {
        clsDPoint last;
        l1->GetVertex(c1 - 1, &last);
        l1->SetPoint(c1 - 1, JoinMidpoint(last, appended.front()));
        appended.erase(appended.begin());
    }
    if (!appended.empty()) l1->InsertPoints(c1, appended.data(), static_cast<std::int32_t>(appended.size()), 1);
    m_pUndo->End();
    EndOperation();
    return DOC_DONE;
}

namespace {

// The two lines that end at the newest tap (the selected two of more), the one nearest
// first unless only the other is selected. False when there are not two.
bool FindLinesToJoin(clsCoreDoc* doc, clsJoinKeys* keys) {
    clsSelection* active = doc->GetActiveSelection();
    const clsDPoint p0 = doc->TapsRetrieve(0);
    clsFeatureList under;
    clsTapHitQuery query(&under);
    coredtap::FindLinesUnderTap(doc, &query, 0);
    clsFeatureList ending;
    clsDrawnObject* line = nullptr;
    for (std::int32_t i = 0; under.GetAt(i, &line) == 0; ++i)
        if (line && LineEndsAt(line, p0)) ending.Add(line);
    if (ending.GetCount() > 2) {
        for (std::int32_t i = ending.GetCount() - 1; i >= 0; --i)
            if (ending.GetAt(i, &line) == 0 && !InSelection(active, line)) ending.Remove(line);
        if (ending.GetCount() != 2) return false;
    }
    if (ending.GetCount() < 2) return false;

    clsTapHitQuery nearest(&ending);
    clsFeaturePoint a(p0);
    nearest.FindNearestEnd(&a);
    clsFeaturePoint b(p0);
    b.exclude = a.feature;
    if (!a.feature || nearest.FindNearestEnd(&b) != 0 || !b.feature) return false;
    if (InSelection(active, b.feature) && !InSelection(active, a.feature)) std::swap(a, b);
    *keys = {a.feature->GetAreaID(), a.feature->GetID(), b.feature->GetAreaID(), b.feature->GetID(), a.index, b.index};
    return true;
}

}  // namespace

std::int32_t clsCoreDoc::TapsOSMerge(std::int32_t n) {
    if (std::min(n, TapCount()) <= 0) return CAPTURE_TOO_FEW;
    clsJoinKeys keys{};
    // The lists of the search hold the lines only until the keys are known.
    if (!FindLinesToJoin(this, &keys)) return MERGE_TOO_FEW;
    return FeaturesOSMerge(keys.masterAreaID, keys.masterID, keys.subAreaID, keys.subID, keys.masterIndex,
                           keys.subIndex);
}
