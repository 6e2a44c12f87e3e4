/*
 * Works out where line features meet a point in two stages. While the document offers its objects,
 * an inner query gathers the features near the point; Search then walks that list and asks
 * FindPlace for at most one place on each. Both queries use the square made by SetPoint, which
 * Begin hands to the inner one, so the point has to be set before Begin. The results point at
 * features in the inner query's list, and Begin empties that list, so results of an earlier run
 * must not be used after a new Begin.
 */
#include "core/storage/GRAPHQ.h"

#include <cmath>

#include "core/document/FQUERY.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/OBJKEY.h"
#include "orbel/BASEKITS.h"
#include "orbel/DRECT.h"

clsGraphPointQuery::clsGraphPointQuery(clsCoreDoc* document, std::uint16_t mode) : m_nMode(mode) {
    SetDocument(document);
    // The inner query is fixed here, as the mode has no setter. Search reads the candidates the
    // same way from either kind.
    if (mode & GRAPHQ_SEGMENT_HITS) m_pInner = std::make_unique<clsHitQuery>(nullptr, FQ_BOUNDS_MEET);
    else m_pInner = std::make_unique<clsFeatureQuery>(nullptr, FQ_VERTEX_INSIDE);
    m_pInner->SetDocument(document);
}

clsGraphPointQuery::~clsGraphPointQuery() = default;

void clsGraphPointQuery::SetPoint(const clsDPoint& point, double tolerance) {
    // The isfinite test also catches NaN, which the comparison with 0 alone would let through into
    // the rectangle.
    if (!std::isfinite(tolerance) || tolerance < 0) {
        CORE_REPORT(CORE_ERROR, "Graph point query: tolerance %g is not a distance; 0 is used", tolerance);
        tolerance = 0.0;
    }
    m_Point = point;
    m_dTolerance = tolerance;
    // For the point (10, 5) and tolerance 2 this gives corner (8, 3) and sides of 4.
    SetRect(Rectangle(point.x - tolerance, point.y - tolerance, 2 * tolerance, 2 * tolerance));
}

void clsGraphPointQuery::Begin() {
    clsQuery::Begin();
    std::int16_t sequence = 0;
    const std::int32_t set = GetPropertyFilter(&sequence);
    // Handed over at every run, so that changes made to this query since the last run reach the
    // inner one.
    m_pInner->SetDocument(GetDocument());
    m_pInner->GetContext() = GetContext();
    m_pInner->SetPropertyFilter(set, sequence);
    m_pInner->SetRect(GetRect());
    // The inner query keeps its list across runs: each point starts from no candidates.
    if (clsFeatureList* candidates = m_pInner->GetResults()) candidates->RemoveAll();
    m_pInner->Begin();
}

void clsGraphPointQuery::End() {
    m_pInner->End();
    clsQuery::End();
}

bool clsGraphPointQuery::Examine(clsDrawnObject* object) {
    if (!object || object->IsKindOf(CLASSID_DIMENSION) || object->IsKindOf(CLASSID_TEXT)) return false;
    return m_pInner->Examine(object);
}

clsFeatureList* clsGraphPointQuery::GetCandidates() const { return m_pInner->GetResults(); }

// Needs a feature with at least one vertex, which Search ensures: n - 1 and the remainder by n
// rely on it. The place found is not yet held against the tolerance or the square; Search does
// that.
bool clsGraphPointQuery::FindPlace(clsFeature* feature, clsGraphPointResult* result) const {
    const std::int32_t n = feature->GetCount();
    const bool closed = feature->IsClosed();
    const bool alongLine = (m_nMode & GRAPHQ_ALONG_LINE) != 0;
    result->feature = feature;
    result->position = 0.0;
    clsDPoint vertex;
    if (m_nMode & GRAPHQ_AT_VERTEX) {
        if (alongLine) {
            clsFeaturePointRef ref(m_Point, nullptr);
            if (feature->IndexOf(&ref, POINT_INDEX_START) == PL_DONE) {
                result->place = m_Point;
                result->vertex = static_cast<std::uint32_t>(ref.GetVertexIndex());
                return true;
            }
        } else if (!closed) {
            // The start is tried first, so it wins when both ends lie at the point. With a single
            // vertex both indexes are 0.
            for (const std::int32_t end : {0, n - 1}) {
                feature->GetVertex(end, &vertex);
                if (vertex == m_Point) {
                    result->place = vertex;
                    result->vertex = static_cast<std::uint32_t>(end);
                    return true;
                }
            }
        }
    } else if (alongLine) {
        clsDPoint nearest;
        double distance = 0.0;
        const std::int32_t segment = feature->SegmentNearest(m_Point, &nearest, &distance, false);
        if (segment >= 0) {
            result->place = nearest;
            result->vertex = static_cast<std::uint32_t>(segment);
            // A nearest point at the segment's far end is that vertex, not the segment's start.
            const std::int32_t next = (segment + 1) % n;
            // The index next wraps round for a closing segment: with 4 vertices, segment 3 ends at
            // (3 + 1) % 4 = vertex 0.
            feature->GetVertex(next, &vertex);
            if (nearest == vertex) result->vertex = static_cast<std::uint32_t>(next);
            return true;
        }
        // One point, or every point alike: no segment; the nearest vertex is the place.
        clsPointPair pair;
        pair.target = m_Point;
        feature->IndexOfNearest(&pair, UNASSIGNED_LONG);
        if (pair.index != UNASSIGNED_LONG) {
            result->place = pair.found;
            result->vertex = static_cast<std::uint32_t>(pair.index);
            return true;
        }
    } else if (!closed) {
        // The nearer end is taken however far away it is, and Search drops it when it is out of
        // reach. In this mode an open line therefore never gets to the segment test below.
        clsDPoint first, last;
        feature->GetVertex(0, &first);
        feature->GetVertex(n - 1, &last);
        // The last vertex on equal distances.
        const bool takeFirst = m_Point.Distance(first) < m_Point.Distance(last);
        result->place = takeFirst ? first : last;
        result->vertex = static_cast<std::uint32_t>(takeFirst ? 0 : n - 1);
        return true;
    }
    // Reached, for example, when no vertex matched, or when a closed line was looked at only by
    // its ends. The point itself becomes the place, and this is the one case that sets a position
    // along the segment.
    if (m_nMode & GRAPHQ_SEGMENT_HITS) {
        std::int32_t segment = 0;
        double fraction = 0.0;
        if (feature->LocatePoint(m_Point, &segment, &fraction) == PL_DONE) {
            result->place = m_Point;
            result->vertex = static_cast<std::uint32_t>(segment);
            result->position = fraction;
            return true;
        }
    }
    return false;
}

bool clsGraphPointQuery::Search() {
    m_Results.clear();
    clsFeatureList* candidates = GetCandidates();
    const Rectangle square = GetRect();
    // GRAPHQ_AT_VERTEX overrides the tolerance bit: its places are tested against the square.
    const bool byTolerance = (m_nMode & GRAPHQ_WITHIN_TOLERANCE) && !(m_nMode & GRAPHQ_AT_VERTEX);
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; candidates && candidates->GetAt(i, &object) == 0; ++i) {
        if (!object->IsKindOf(CLASSID_FEATURE) || object->GetCount() < 1) continue;
        auto* feature = static_cast<clsFeature*>(object);
        // Bounds grown by the tolerance: a horizontal line's bounds have no height, so a
        // point within the tolerance of its end would otherwise never reach it.
        Rectangle bounds;
        feature->GetBounds(&bounds);
        bounds.Inflate(m_dTolerance, m_dTolerance);
        if (!bounds.Contains(m_Point)) continue;
        clsGraphPointResult result;
        if (!FindPlace(feature, &result)) continue;
        // The two tests differ near the corners. With the point at (0, 0) and tolerance 1, a place
        // at (0.8, 0.8) is about 1.13 away: it fails by distance but lies inside the square.
        if (byTolerance ? m_Point.Distance(result.place) > m_dTolerance : !square.Contains(result.place)) continue;
        m_Results.push_back(result);
    }
    return (m_nMode & (GRAPHQ_WITHIN_TOLERANCE | GRAPHQ_AT_VERTEX)) != 0 && !m_Results.empty();
}
