// Vertices put into the features nearest to the taps, and vertices under the taps taken out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/OBJKEY.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

std::int32_t coredtap::FirstVertexAt(const clsFeature* feature, const clsDPoint& point) {
    clsFeaturePointRef ref;
    ref.Set(point, feature->GetAreaID(), feature->GetID(), UNASSIGNED_LONG);
    return feature->IndexOf(&ref, POINT_INDEX_START) == PL_DONE ? ref.GetVertexIndex() : -1;
}

namespace {

// The editable features under tap i's hit rectangle join the query's results; symbols,
// texts and arcs have no vertices to edit at a tap. The query's Begin filters by property
// set 2 at its current sequence.
void FindVertexCandidates(clsCoreDoc* doc, clsHitQuery* query, std::int32_t tap) {
    coredtap::FindEditableUnderTap(doc, query, tap);
    query->DropResultsOfClass(CLASSID_SYMBOL);
    query->DropResultsOfClass(CLASSID_TEXT);
    query->DropResultsOfClass(CLASSID_CIRCULAR_ARC);
}

// The one feature of the active selection when the results hold it among others: the
// distance to go by is measured to it alone.
clsFeatureList* SoleSelectedAmong(const clsCoreDoc* doc, const clsFeatureList& results) {
    clsSelection* selection = doc->GetActiveSelection();
    clsDrawnObject* selected = nullptr;
    if (results.GetCount() < 2 || !selection || selection->GetCount() != 1 || selection->GetAt(0, &selected) != 0 ||
        !selected || !results.ContainsKey(selected->GetID(), selected->GetAreaID()))
        return nullptr;
    return selection;
}

// What taking out vertex k touches: the tap and the vertices the new edge joins, the
// neighbours within its part (wrapping round a closed ring), or the one neighbour of an
// open part's end.
Rectangle AroundRemovedVertex(const clsFeature* feature, std::int32_t k, const clsDPoint& tap) {
    clsRingSpan part;
    feature->GetRingRange(&part, k);
    std::int32_t before = k - 1;
    std::int32_t after = k + 1;
    if (part.closed) {
        if (k == part.first) before = part.last;
        if (k == part.last) after = part.first;
    } else if (k == part.first || k == part.last) {
        before = after = k > part.first ? k - 1 : k + 1;
    }
    clsDPoint around[3] = {tap, tap, tap};
    feature->GetPoint(before, &around[0]);
    feature->GetPoint(after, &around[1]);
    return Rectangle(around, 3);
}

// A vertex stays when its part would be left with too few to stand: 2 open, 3 closed.
bool PartCanLoseVertex(const clsFeature* feature, std::int32_t k) {
    clsRingSpan part;
    feature->GetRingRange(&part, k);
    return part.last - part.first + 1 > (part.closed ? 3 : 2);
}

struct PendingVertex {
    clsFeature* feature;
    clsDPoint tap;
};

}  // namespace

std::int32_t clsCoreDoc::TapsInsertPoints(std::int32_t n, bool forceExact) {
    SetErrorStatus(DOC_DONE);
    const std::int32_t m = std::max(0, std::min(n, TapCount()));
    // The features found accumulate over the taps: a later tap away from every line still
    // reaches the lines an earlier one found.
    clsFeatureList found;
    std::vector<PendingVertex> pending;
    for (std::int32_t i = 0; i < m; ++i) {
        const clsDPoint tap = TapsRetrieve(i);
        clsTapHitQuery query(&found);
        FindVertexCandidates(this, &query, i);
        if (clsFeatureList* selected = SoleSelectedAmong(this, found)) query.UseResultList(selected);
        clsFeaturePoint nearest(tap);
        // Segments ending at the tap are left out: on a vertex nothing is measured.
        const bool measured = query.FindNearestSegment(&nearest, true) == 0;
        query.UseResultList(&found);
        if (!measured) continue;
        clsList segments(static_cast<std::int16_t>(sizeof(clsFeaturePoint)), nullptr);
        query.CollectNearestSegments(tap, &segments, false);
        clsFeaturePoint entry;
        for (std::int32_t k = 0; segments.GetAt(k, &entry) == 0; ++k) {
            // Every feature as near as the nearest, so that a shared boundary gets the vertex
            // in each of its features.
            if (std::fabs(nearest.distance - entry.distance) > entry.point.GetPrecisionStep()) continue;
            auto* feature = dynamic_cast<clsFeature*>(entry.feature);
            if (!feature || feature->InsertVertexNear(tap, nullptr, nullptr, nullptr, forceExact, true) != 0) continue;
            pending.push_back({feature, tap});
        }
    }
    if (pending.empty()) {
        ClearTaps(m);
        return 0;
    }

    for (const PendingVertex& p : pending) {
        clsDPoint at;
        p.feature->InsertVertexNear(p.tap, &at, nullptr, nullptr, forceExact, true);
        if (!CheckFeatureEditable(p.feature, Rectangle(at, 1, 1), false)) {
            SetErrorStatus(DOC_REFUSED);
            ClearTaps(m);
            return 0;
        }
    }

    BeginOperation(OPERATION_TAPS_INSERT_POINTS);
    m_pUndo->Begin(UNDO_INSERT_POINTS);
    std::int32_t inserted = 0;
    for (const PendingVertex& p : pending) {
        // Two taps at one place: the first one's vertex is already there.
        if (p.feature->InsertVertexNear(p.tap, nullptr, nullptr, nullptr, forceExact, true) != 0) continue;
        AddToChangedFeatures(p.feature);
        m_pUndo->Add(new clsFeatureChangeUndo(this, p.feature, 1));
        // The nearest segment is found again: several taps on one feature insert in turn.
        if (p.feature->InsertVertexNear(p.tap, nullptr, nullptr, nullptr, forceExact, false) == 0) ++inserted;
    }
    m_pUndo->End();
    EndOperation();
    ClearTaps(m);
    return inserted;
}

std::int32_t clsCoreDoc::TapsDeletePoints(std::int32_t n) {
    const std::int32_t m = std::max(0, std::min(n, TapCount()));
    std::vector<clsFeature*> under(static_cast<std::size_t>(m), nullptr);
    bool any = false;
    for (std::int32_t i = m - 1; i >= 0; --i) {
        const clsDPoint tap = TapsRetrieve(i);
        clsFeatureList results;
        clsTapHitQuery query(&results);
        FindVertexCandidates(this, &query, i);
        clsFeaturePoint hit(tap);
        query.FindCoincidentVertex(&hit, true);
        clsDrawnObject* feature = hit.feature;
        if (feature && hit.flag) {
            // Several have the vertex: the selection may choose, else the first in key order.
            query.KeepResultsInList(GetActiveSelection());
            if (query.FindCoincidentVertex(&hit, false) == 0 && hit.feature) feature = hit.feature;
        }
        under[static_cast<std::size_t>(i)] = dynamic_cast<clsFeature*>(feature);
        any = any || under[static_cast<std::size_t>(i)];
    }
    if (!any) return LINE_NOT_FOUND;

    for (std::int32_t i = m - 1; i >= 0; --i) {
        clsFeature* feature = under[static_cast<std::size_t>(i)];
        if (!feature) continue;
        const clsDPoint tap = TapsRetrieve(i);
        const std::int32_t k = coredtap::FirstVertexAt(feature, tap);
        if (k < 0) continue;
        if (!CheckFeatureEditable(feature, AroundRemovedVertex(feature, k, tap), false)) return DOC_REFUSED;
    }

    // Opened at the first vertex that goes: a call that takes none out leaves no step.
    bool opened = false;
    for (std::int32_t i = m - 1; i >= 0; --i) {
        clsFeature* feature = under[static_cast<std::size_t>(i)];
        if (!feature) continue;
        // Looked up again: an earlier tap of this call may have taken it out.
        const std::int32_t k = coredtap::FirstVertexAt(feature, TapsRetrieve(i));
        if (k < 0 || !PartCanLoseVertex(feature, k)) continue;
        if (!opened) {
            BeginOperation(OPERATION_TAPS_DELETE_POINTS);
            m_pUndo->Begin(UNDO_DELETE_POINTS);
            opened = true;
        }
        AddToChangedFeatures(feature);
        m_pUndo->Add(new clsFeatureChangeUndo(this, feature, 1));
        feature->RemovePoint(k);
        if (feature->IsClosed() && feature->GetCount() < 3) feature->SetClosed(false);
    }
    ClearTaps(m);
    if (opened) {
        m_pUndo->End();
        EndOperation();
    }
    return DOC_DONE;
}
