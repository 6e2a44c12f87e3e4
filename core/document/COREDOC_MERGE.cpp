// Merging the selection's open lines end to end, nearest ends first, and pulling a point onto
// the nearest vertex of an editable feature.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

namespace {

// One possible join: the end of A (0 or A's last index) to the end of B. A record whose
// feature A is none has been dropped.
struct clsEndPair {
    clsDrawnObject* featureA;
    std::int32_t indexA;
    clsDrawnObject* featureB;
    std::int32_t indexB;
    double distance;
};

std::int32_t LastIndex(const clsDrawnObject* feature) { return feature->GetCount() - 1; }

clsDPoint VertexAt(const clsDrawnObject* feature, std::int32_t index) {
    clsDPoint point;
    feature->GetVertex(index, &point);
    return point;
}

// The order of the sort: by distance only; equal distances compare equal.
int CompareEndPairs(const clsEndPair& a, const clsEndPair& b) {
    if (a.distance < b.distance) return -1;
    return a.distance > b.distance ? 1 : 0;
}

// Whether the two records name a common end, whichever of their sides it is on.
bool EndPairsShareEnd(const clsEndPair& a, const clsEndPair& b) {
    const auto same = [](const clsDrawnObject* f, std::int32_t i, const clsDrawnObject* g, std::int32_t j) {
        return f == g && i == j;
    };
    return same(a.featureA, a.indexA, b.featureA, b.indexA) || same(a.featureA, a.indexA, b.featureB, b.indexB) ||
           same(a.featureB, a.indexB, b.featureA, b.indexA) || same(a.featureB, a.indexB, b.featureB, b.indexB);
}

// Four records per pair of candidates, in the order start-start, start-end, end-start,
// end-end, sorted nearest first; of records that share an end only the nearest survives.
std::vector<clsEndPair> PairEnds(const std::vector<clsDrawnObject*>& lines) {
    std::vector<clsEndPair> pairs;
    pairs.reserve(2 * lines.size() * (lines.size() - 1));
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            clsDrawnObject* a = lines[i];
            clsDrawnObject* b = lines[j];
            for (const std::int32_t endA : {0, LastIndex(a)})
                for (const std::int32_t endB : {0, LastIndex(b)})
                    pairs.push_back({a, endA, b, endB, VertexAt(a, endA).Distance(VertexAt(b, endB))});
        }
    // Stable: equally near joins are taken in the order they were made, so a merge repeats.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const clsEndPair& a, const clsEndPair& b) { return CompareEndPairs(a, b) < 0; });
    for (std::size_t r = 0; r < pairs.size(); ++r) {
        if (!pairs[r].featureA) continue;
        for (std::size_t k = r + 1; k < pairs.size(); ++k)
            if (pairs[k].featureA && EndPairsShareEnd(pairs[r], pairs[k])) pairs[k].featureA = nullptr;
    }
    std::erase_if(pairs, [](const clsEndPair& p) { return p.featureA == nullptr; });
    return pairs;
}

// The two joined ends, and the whole of a line that will be reversed.
Rectangle JoinRegion(const clsEndPair& pair) {
    const clsDPoint ends[2] = {VertexAt(pair.featureA, pair.indexA), VertexAt(pair.featureB, pair.indexB)};
    Rectangle region(ends, 2);
    Rectangle bounds;
    if (pair.indexA == 0) {
        pair.featureA->GetBounds(&bounds);
        region.Union(bounds);
    }
    if (pair.indexB != 0) {
        pair.featureB->GetBounds(&bounds);
        region.Union(bounds);
    }
    return region;
}

}  // namespace

void clsCoreDoc::SelectionMerge() {
    std::vector<clsDrawnObject*> lines;
    for (clsDrawnObject* feature : SelectedFeatures())
        if (feature->IsKindOf(CLASSID_POLYLINE) && !feature->IsClosed() && feature->GetCount() > 0)
            lines.push_back(feature);
    if (lines.size() < 2) return;
    // The tap that asked for the merge is used up whether or not anything merges.
    if (TapCount() > 0) {
        clsTap tap;
        m_Taps.Pop(&tap);
    }
    if (lines.size() > static_cast<std::size_t>(MERGE_LINES_MAX)) return;
    std::vector<clsEndPair> pairs = PairEnds(lines);
    for (const clsEndPair& pair : pairs) {
        const Rectangle region = JoinRegion(pair);
        if (CheckEditRegion(pair.featureA, region, 1, 1) != 0 || CheckEditRegion(pair.featureB, region, 1, 1) != 0)
            return;
    }
    BeginOperation(OPERATION_MERGE_SELECTION);
    m_pUndo->Begin(UNDO_MERGE_LINES);
    for (std::size_t r = 0; r < pairs.size(); ++r) {
        clsDrawnObject* a = pairs[r].featureA;
        clsDrawnObject* b = pairs[r].featureB;
        // Earlier joins made one line of the two: joining it would close a ring.
        if (a == b) continue;
        // B is read in the order it joins A's last point, and is itself left as it was, so
        // that the record that puts it back restores it unchanged.
        std::vector<clsDPoint> appended(static_cast<std::size_t>(b->GetCount()));
        b->GetPoints(appended.data(), 0, b->GetCount());
        if (pairs[r].indexB != 0) std::reverse(appended.begin(), appended.end());
        // B goes first: a world that keeps it leaves both lines as they were, with no record
        // of a change to A.
        if (TakeOutUndoable(b) != DOC_DONE) continue;
        AddToChangedFeatures(a);
        m_pUndo->Add(new clsFeatureChangeUndo(this, a, 1));
        const bool reversed = pairs[r].indexA == 0;
        if (reversed) a->ReversePoints();
        a->InsertPoints(a->GetCount(), appended.data(), static_cast<std::int32_t>(appended.size()), 1);
        const std::int32_t last = LastIndex(a);
        for (std::size_t k = r + 1; k < pairs.size(); ++k) {
            clsEndPair& later = pairs[k];
            if (reversed) {
                if (later.featureA == a) later.indexA = later.indexA == 0 ? last : 0;
                if (later.featureB == a) later.indexB = later.indexB == 0 ? last : 0;
            }
            // B's free end is now A's last point.
            if (later.featureA == b) {
                later.featureA = a;
                later.indexA = last;
            }
            if (later.featureB == b) {
                later.featureB = a;
                later.indexB = last;
            }
        }
    }
    m_pUndo->End();
    EndOperation();
}

bool clsCoreDoc::FindNearestVertexInRect(clsFeaturePoint* record, const Rectangle& rect) {
    if (!record) return false;
    clsFeatureList results;
    clsHitQuery query(&results, 1);
    query.SetDocument(this);
    query.SetRect(rect);
    query.GetContext().SetEditableFilter(1);
    RunQuery(&query, -1);
    record->exclude = nullptr;
    record->point = clsDPoint(rect.MinX() + rect.Width() / 2, rect.MinY() + rect.Height() / 2, UNASSIGNED_DOUBLE, 3);
    return query.FindNearestVertex(record) == 0 && record->feature != nullptr;
}

clsDPoint clsCoreDoc::SnapToNearestVertex(const clsDPoint& point, const clsDSize& size) {
    const Rectangle square(point.x - size.Width() / 2, point.y - size.Height() / 2, size.Width(), size.Height());
    clsFeaturePoint record;
    if (FindNearestVertexInRect(&record, square) && square.Contains(record.point)) return record.point;
    return point;
}
