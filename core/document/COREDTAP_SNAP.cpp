// Tap snapping: the snapping modes the document keeps on its tap stack, and the snap query
// the view runs around a new tap.
#include "core/document/COREDTAP_SNAP.h"

#include <algorithm>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/CROSSING.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"

bool clsCoreDoc::SetTapSnappingModes(std::int32_t modes) {
    m_Taps.SetTapSnappingModes(modes);
    return true;
}

std::int32_t clsCoreDoc::GetTapSnappingModes() const { return m_Taps.GetTapSnappingModes(); }

namespace {

// The query's results in their order.
std::vector<clsDrawnObject*> ResultsOf(const clsFeatureList* results) {
    std::vector<clsDrawnObject*> out;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; results && results->GetAt(i, &object) == 0; ++i) out.push_back(object);
    return out;
}

}  // namespace

clsSnapQuery::clsSnapQuery()
    : clsFeatureQuery(nullptr, FQ_BOUNDS_MEET), m_Candidates(static_cast<std::int16_t>(sizeof(clsSnapCandidate)), nullptr) {}

clsSnapQuery::~clsSnapQuery() = default;

clsSnapCandidate clsSnapQuery::GetCandidate(std::int32_t i) const {
    clsSnapCandidate c;
    m_Candidates.GetAt(i, &c);
    return c;
}

bool clsSnapQuery::HasCandidateOn(const clsDrawnObject* feature) const {
    for (std::int32_t i = 0; i < m_Candidates.GetCount(); ++i)
        if (GetCandidate(i).feature == feature) return true;
    return false;
}

void clsSnapQuery::AddCandidate(const clsDPoint& point, clsDrawnObject* feature) {
    clsSnapCandidate c;
    c.point = point;
    c.feature = feature;
    m_Candidates.Add(&c);
}

std::int32_t clsSnapQuery::Snap(const clsDPoint& tap, clsDPoint* snapped) {
    double best = LARGEST_DOUBLE;
    m_TapPoint = tap;
    // A second run of one query starts afresh.
    m_Candidates.RemoveAll();
    if (clsFeatureList* results = GetResults()) results->RemoveAll();
    // Data sets that answer only drawing queries answer this one too; the document's run
    // begins and ends the query. The document given, else the current one.
    const bool snapping = TapInProgress();
    SetTapInProgress(true);
    if (clsCoreDoc* doc = GetDocument() ? GetDocument() : GetCurrentDoc()) doc->RunQuery(this, -1);
    SetTapInProgress(snapping);

    if ((m_nSnapModes & snapVertex) != 0) AddVertexCandidates();
    if ((m_nSnapModes & snapIntersection) != 0) AddIntersectionCandidates();
    if ((m_nSnapModes & (snapMidpoint | snapSegment)) != 0) AddEdgeCandidates();

    // The nearest of all candidates, those outside the accept rectangle too.
    std::int32_t accepted = 0;
    for (std::int32_t i = 0; i < m_Candidates.GetCount(); ++i) {
        const clsSnapCandidate c = GetCandidate(i);
        if (m_AcceptRect.Contains(c.point)) ++accepted;
        const double d = c.point.Distance(m_TapPoint);
        if (d < best) {
            m_SnappedPoint = c.point;
            best = d;
        }
    }
    if (accepted == 0 && (m_nSnapModes & snapFree) != 0) {
        m_SnappedPoint = m_TapPoint;
        accepted = 1;
    }
    if (snapped) *snapped = m_SnappedPoint;
    const bool inside = m_AcceptRect.Contains(m_SnappedPoint);
    if (accepted == 1 && inside) return SNAP_ONE;
    if (accepted > 1 && inside) return SNAP_MANY;
    return SNAP_NONE;
}

void clsSnapQuery::AddVertexCandidates() {
    // The feature query's vertex walk, collecting: each feature's vertices inside the
    // rectangle are the ones it adds.
    const Rectangle rect = GetRect();
    for (clsDrawnObject* feature : ResultsOf(GetResults())) {
        const std::size_t before = GetFoundVertices().size();
        FindVerticesInRect(feature, rect, true);
        const std::vector<clsDPoint>& found = GetFoundVertices();
        for (std::size_t k = before; k < found.size(); ++k) AddCandidate(found[k], feature);
    }
}

void clsSnapQuery::AddIntersectionCandidates() {
    const std::vector<clsDrawnObject*> features = ResultsOf(GetResults());
    // Every polyline and polygon ring found, active; the owner is the feature's place in
    // the results.
    clsCrossingFinder finder;
    finder.SetUseEndRules(true);
    finder.BeginBatch();
    std::vector<clsDPoint> points;
    for (std::size_t i = 0; i < features.size(); ++i) {
        clsDrawnObject* feature = features[i];
        const auto owner = static_cast<std::int32_t>(i);
        if (feature->IsKindOf(CLASSID_POLYLINE)) {
            points.resize(static_cast<std::size_t>(std::max(feature->GetCount(), 0)));
            const std::int32_t n = points.empty() ? 0 : feature->GetPoints(points.data(), 0, feature->GetCount());
            finder.AddPolyline(points.data(), n, 0, feature->IsClosed(), true, owner);
        } else if (feature->IsKindOf(CLASSID_NT_POLYGON)) {
            const auto* polygon = static_cast<const clsNTPolygon*>(feature);
            for (std::int32_t r = 0; r < polygon->GetRingCount(); ++r) {
                const clsRingRange ring = polygon->GetRing(r);
                if (ring.count <= 0) continue;
                points.resize(static_cast<std::size_t>(ring.count));
                const std::int32_t n = polygon->GetPoints(points.data(), ring.first, ring.count);
                finder.AddPolyline(points.data(), n, ring.first, true, true, owner);
            }
        }
    }
    finder.EndBatch();
    finder.ResolveCrossings(true);
    // The first crossing along each feature that lies in the rectangle, unless the feature
    // has a candidate already.
    const Rectangle rect = GetRect();
    for (std::int32_t k = 0; k < finder.GetCrossingCount(); ++k) {
        const clsSweepSegment& crossing = finder.GetCrossing(k);
        clsDrawnObject* feature = features[static_cast<std::size_t>(crossing.owner)];
        if (!HasCandidateOn(feature) && rect.Contains(crossing.point)) AddCandidate(crossing.point, feature);
    }
}

void clsSnapQuery::AddEdgeCandidates() {
    const Rectangle rect = GetRect();
    const bool midpoints = (m_nSnapModes & snapMidpoint) != 0;
    const bool nearest = (m_nSnapModes & snapSegment) != 0;
    for (clsDrawnObject* object : ResultsOf(GetResults())) {
        const std::int32_t classID = object->GetClassID();
        if (classID != CLASSID_POLYLINE && classID != CLASSID_NT_POLYGON) continue;
        if (HasCandidateOn(object)) continue;
        const auto* feature = static_cast<const clsFeature*>(object);
        clsDPoint on;
        double distance = 0.0;
        const std::int32_t i = feature->SegmentNearest(m_TapPoint, &on, &distance, false);
        if (i < 0) continue;
        // The segment's far end: the next vertex, round its ring for a polygon.
        clsDPoint a, b;
        if (classID == CLASSID_NT_POLYGON) {
            if (!static_cast<const clsNTPolygon*>(object)->GetRingSegment(i, &a, &b)) continue;
        } else if (object->GetPoint(i, &a) != 0 || object->GetPoint((i + 1) % object->GetCount(), &b) != 0) {
            continue;
        }
        const clsDPoint middle = a.Interpolate(b, 0.5);
        if (!rect.Contains(on)) continue;
        clsDPoint point = midpoints ? middle : on;
        if (midpoints && nearest && !(middle.Distance(m_TapPoint) < on.Distance(m_TapPoint))) point = on;
        AddCandidate(point, object);
    }
}

const Rectangle* clsSnapQuery::GetCandidateBounds() {
    if (m_Candidates.GetCount() == 0) return nullptr;
    m_CandidateBounds = Rectangle();
    for (std::int32_t i = 0; i < m_Candidates.GetCount(); ++i)
        m_CandidateBounds.Union(Rectangle(GetCandidate(i).point, 1.0, 1.0));
    return &m_CandidateBounds;
}

const clsDPoint* clsSnapQuery::TakeFirstCandidate() {
    if (m_Candidates.GetCount() == 0) return nullptr;
    m_SnappedPoint = GetCandidate(0).point;
    return &m_SnappedPoint;
}
