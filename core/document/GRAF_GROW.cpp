// Growth of the network graph: the node query, the paths that leave a new junction, where a
// path ends, and what a path that arrives at a known node leads to.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/OBJKEY.h"

namespace {

// Where a stop point lies on the feature: at a vertex, or with segments allowed along one.
bool PositionOf(const clsDrawnObject* object, const clsDPoint& point, bool alongSegments, clsPathPosition* out) {
    const auto* feature = dynamic_cast<const clsFeature*>(object);
    if (!feature) return false;
    clsFeaturePointRef ref(point, nullptr);
    if (feature->IndexOf(&ref, POINT_INDEX_START) == PL_DONE) {
        *out = clsPathPosition(ref.GetVertexIndex(), 0.0);
        return true;
    }
    std::int32_t segment = 0;
    double fraction = 0.0;
    if (alongSegments && feature->LocatePoint(point, &segment, &fraction) == 0) {
        *out = clsPathPosition(segment, fraction);
        return true;
    }
    return false;
}

clsPathPosition PositionOfHit(const clsGraphPointResult& hit) {
    return clsPathPosition(static_cast<std::int32_t>(hit.vertex), hit.position);
}

// A hit on the path's own part of its feature.
bool HitsOwnPart(const std::vector<clsGraphPointResult>& hits, const clsGraphPath* path) {
    return std::any_of(hits.begin(), hits.end(), [path](const clsGraphPointResult& hit) {
        return hit.feature == path->GetFeature() &&
               clsPartRange::Of(hit.feature, PositionOfHit(hit).AsDouble()) == path->GetPartRange();
    });
}

}  // namespace

void clsGraph::SetQueryPoint(clsGraphPointQuery* query, const clsDPoint& point) const {
    query->SetPoint(point, m_dTolerance);
    // The node's square reaches twice the tolerance each way.
    const double reach = 2 * query->GetTolerance();
    query->SetRect(Rectangle(point.x - reach, point.y - reach, 2 * reach, 2 * reach));
}

void clsGraph::BindQuery(clsGraphPointQuery* query) const {
    query->SetDocument(m_pDocument);
    if (!m_pDocument) return;
    // A document that does not know set 2 is searched without a filter, as its other queries are.
    if (const std::int16_t sequence = m_pDocument->GetCurrentSequence(2); sequence != UNKNOWN_SEQUENCE)
        query->SetPropertyFilter(2, sequence);
}

bool clsGraph::RunNodeQuery(clsGraphPointQuery* query, const clsDPoint& point) {
    if (!query) return false;
    SetQueryPoint(query, point);
    BindQuery(query);
    if (m_pDocument) m_pDocument->RunQuery(query, -1);
    return query->Search();
}

clsGraphJunction* clsGraph::JunctionAt(const clsDPoint& point) {
    clsGraphPointQuery query(m_pDocument, m_nNodeQueryFlags);
    clsDPoint node = point;
    node.RoundToPrecision();
    AddStopPoint(node);
    if (!RunNodeQuery(&query, node)) return nullptr;
    bool existed = false;
    clsGraphJunction* junction = GetOrCreateJunction(query.GetPoint(), false, &existed);
    if (!existed) BuildJunctionPaths(junction, query.GetResults(), nullptr);
    return junction;
}

void clsGraph::BuildJunctionPaths(clsGraphJunction* junction, const std::vector<clsGraphPointResult>& hits,
                                  clsGraphPath* arriving) {
    if (!junction) return;
    for (const clsGraphPointResult& hit : hits) {
        clsDrawnObject* feature = hit.feature;
        const clsPathPosition p = PositionOfHit(hit);
        const clsPartRange range = clsPartRange::Of(feature, p.AsDouble());
        const std::int32_t n = range.Count();
        if (!feature || n <= 0) continue;
        const bool ownFeature = arriving && feature == arriving->GetFeature();
        // The traversal came along this part: what is left of it goes on beyond the junction.
        const bool alongArriving = ownFeature && range == arriving->GetPartRange();
        if (n == 1) {
            if (!ownFeature) junction->AddPath(NewPath(feature, p, clsPathPosition(0, 0.0)));
            continue;
        }
        if (range.IsClosed()) {
            if (alongArriving) {
                clsPathPosition rest = arriving->GetEndPosition();
                SetPathEnd(p, arriving);
                const double a = arriving->GetEndPosition().AsDouble();
                const double w = range.Wrap(a);
                if (a != w) rest = clsPathPosition::FromDouble(rest.AsDouble() - (a - w));
                junction->AddPath(NewPath(feature, clsPathPosition::FromDouble(w), rest));
            } else {
                // Once round the ring each way.
                junction->AddPath(NewPath(feature, p, clsPathPosition::FromDouble(p.AsDouble() + n)));
                junction->AddPath(NewPath(feature, p, clsPathPosition::FromDouble(p.AsDouble() - n)));
            }
            continue;
        }
        const clsPathPosition first(range.GetFirst(), 0.0);
        const clsPathPosition last(range.GetLast(), 0.0);
        const bool inside = p.HasFraction() || (p.Floor() != range.GetFirst() && p.Floor() != range.GetLast());
        if (inside) {
            if (alongArriving) {
                const clsPathPosition rest = arriving->GetEndPosition();
                SetPathEnd(p, arriving);
                junction->AddPath(NewPath(feature, arriving->GetEndPosition(), rest));
            } else {
                junction->AddPath(NewPath(feature, p, first));
                junction->AddPath(NewPath(feature, p, last));
            }
            continue;
        }
        // An end of the line: the traversal that came along it to here cannot go on along it.
        if (alongArriving) continue;
        const clsPathPosition other = p.Floor() == range.GetFirst() ? last : first;
        junction->AddPath(NewPath(feature, p, other));
        clsDPoint a, b;
        feature->GetPoint(range.GetFirst(), &a);
        feature->GetPoint(range.GetLast(), &b);
        // A line closed by its geometry: it can be run the other way too.
        if (a == b) junction->AddPath(NewPath(feature, other, p));
    }
}

bool clsGraph::FindPathEnd(clsGraphPointQuery* query, const clsGraphPath* path, clsPathPosition* stop) {
    if (stop) *stop = clsPathPosition();
    if (!query || !path) return false;
    if (path->IsStub()) return RunNodeQuery(query, path->GetEndPoint());

    Rectangle bounds = path->GetBounds();
    bounds.Inflate(m_dTolerance, m_dTolerance);
    const clsPathPosition start = path->GetStartPosition();
    const clsPathPosition end = path->GetEndPosition();
    const double s = start.AsDouble();
    const double e = end.AsDouble();
    const double lo = std::min(s, e) - 1e-6;
    const double hi = std::max(s, e) + 1e-6;
    const clsPartRange range = path->GetPartRange();
    const double n = range.Count();
    const auto between = [lo, hi](double v) { return lo <= v && v <= hi; };

    // The stop point on the path nearest to its start, the newest first among equals.
    double best = 1e308;
    clsDPoint bestPoint;
    clsPathPosition bestPosition;
    const clsPointList* stops = m_StopPoints.GetList();
    for (std::int32_t i = stops ? stops->GetCount() - 1 : -1; i >= 0; --i) {
        clsDPoint q;
        if (stops->GetPoint(i, &q) != PL_DONE || !bounds.Contains(q)) continue;
        clsPathPosition position;
        if (!PositionOf(path->GetFeature(), q, (m_nTraceRules & trfVirtual) != 0, &position)) continue;
        if (!range.ContainsValue(position.Floor())) continue;
        double v = position.AsDouble();
        if (!between(v)) {
            if (range.IsClosed() && between(v + n))
                v += n;
            else if (range.IsClosed() && between(v - n))
                v -= n;
            else
                continue;
        }
        // A stop point at the start itself never ends the path.
        const double d = std::fabs(s - v);
        if (d < best && d > 1e-8) {
            best = d;
            bestPoint = q;
            bestPosition = position;
        }
    }
    const bool haveBest = best < 1e308;

    if (!(m_nTraceRules & trfTX)) {
        if (!haveBest) return RunNodeQuery(query, path->GetEndPoint());
        if (stop) *stop = bestPosition;
        return RunNodeQuery(query, bestPoint);
    }

    // Vertex by vertex, over the features met anywhere along the path, gathered once.
    BindQuery(query);
    query->SetRect(bounds);
    if (m_pDocument) m_pDocument->RunQuery(query, -1);
    const clsDPoint startPoint = path->GetStartPoint();
    const clsDPoint endPoint = path->GetEndPoint();
    const std::int32_t d = s < e ? 1 : -1;
    std::int64_t i = start.HasFraction() ? (d > 0 ? start.Ceil() : start.Floor()) : std::int64_t{start.Floor()} + d;
    const std::int64_t stopIndex = (d > 0 ? std::int64_t{end.Floor()} : std::int64_t{end.Ceil()}) + d;
    double cur = static_cast<double>(i);
    // Each turn moves i towards the stop index; two more reach the end point.
    for (std::int64_t turns = std::llabs(stopIndex - i) + 3; turns > 0; --turns) {
        if (haveBest && !(std::fabs(s - cur) < best)) {
            SetQueryPoint(query, bestPoint);
            query->Search();
            if (stop) *stop = bestPosition;
            break;
        }
        clsDPoint point;
        if (i == stopIndex) {
            point = endPoint;
        } else {
            point = path->VertexAt(static_cast<std::int32_t>(i));
            i += d;
            cur = static_cast<double>(i);
            // A vertex on the start point itself is no place to end.
            if (point == startPoint && i != stopIndex) continue;
        }
        SetQueryPoint(query, point);
        query->Search();
        // Another feature meets the path here.
        if (query->GetResults().size() > 1) break;
        if (i == stopIndex) {
            if (!end.HasFraction() || cur == e) break;
            cur = e;
        }
    }
    return !query->GetResults().empty();
}

void clsGraph::SetPathEnd(const clsPathPosition& position, clsGraphPath* path) {
    if (!path) return;
    const clsPartRange range = path->GetPartRange();
    if (!range.IsClosed()) {
        path->SetEndPosition(position);
        return;
    }
    const double s = path->GetStartPosition().AsDouble();
    const double e = path->GetEndPosition().AsDouble();
    const double lo = std::min(s, e) - 1e-6;
    const double hi = std::max(s, e) + 1e-6;
    const double n = range.Count();
    const double v = position.AsDouble();
    if (lo <= v && v <= hi && !position.Equal(path->GetStartPosition()))
        path->SetEndPosition(position);
    else if (lo <= v + n && v + n <= hi)
        path->SetEndPosition(clsPathPosition::FromDouble(v + n));
    else
        path->SetEndPosition(clsPathPosition::FromDouble(v - n));
}

void clsGraph::AdjustArrivingPath(const std::vector<clsGraphPointResult>& hits, clsGraphPath* path) {
    if (!path || !(m_nTraceRules & (trfTX | trfVirtual))) return;
    for (const clsGraphPointResult& hit : hits) {
        const clsPathPosition p = PositionOfHit(hit);
        if (hit.feature == path->GetFeature() && clsPartRange::Of(hit.feature, p.AsDouble()) == path->GetPartRange()) {
            SetPathEnd(p, path);
            return;
        }
    }
}

clsGraphJunction* clsGraph::TraceToNextJunction(clsGraphJunction* from, clsGraphPath* path) {
    if (!path) return nullptr;
    if (path->IsTraced()) return path->GetNextJunction();
    clsGraphPointQuery query(m_pDocument, m_nNodeQueryFlags);
    clsPathPosition stop;
    FindPathEnd(&query, path, &stop);
    const clsDPoint node = query.GetPoint();
    std::vector<clsGraphPointResult> hits = query.GetResults();
    // A path never runs past a stop point on it. Where the node query does not see the path's
    // own line at the stop point (it looks at line ends only), the stop point counts as a hit
    // on it, so that the path ends there and the rest of the line leaves the new junction.
    const bool unseen = stop.IsSet() && !HitsOwnPart(hits, path);
    bool existed = false;
    clsGraphJunction* junction = GetOrCreateJunction(node, false, &existed);
    if (!existed) {
        if (auto* feature = dynamic_cast<clsFeature*>(path->GetFeature()); unseen && feature) {
            clsGraphPointResult own;
            own.feature = feature;
            own.place = node;
            own.vertex = static_cast<std::uint32_t>(stop.GetIndex());
            own.position = stop.GetFraction();
            hits.push_back(own);
        }
        BuildJunctionPaths(junction, hits, path);
    } else if (clsGraphJunction* terminal = from ? FindJunction(from->GetNode(), true) : nullptr) {
        path->CollapseToStub();
        junction = terminal;
    } else {
        // A known node: the path leads to a terminal junction of its own there.
        junction = GetOrCreateJunction(node, true);
        AdjustArrivingPath(hits, path);
        if (unseen) SetPathEnd(stop, path);
    }
    path->SetNextJunction(junction);
    return junction;
}

void clsGraph::Untrace(clsGraphPath* path) {
    // Depth first, without recursion: a traced subtree can be as deep as a long walk.
    std::vector<clsGraphPath*> work{path};
    std::vector<clsGraphJunction*> doomed;
    while (!work.empty()) {
        clsGraphPath* p = work.back();
        work.pop_back();
        if (!p || !p->IsTraced()) continue;
        clsGraphJunction* next = p->GetNextJunction();
        p->SetNextJunction(nullptr);
        // A terminal junction reached by another path too stays for that one.
        if (next->GetArrivalCount() > 0) continue;
        doomed.push_back(next);
        for (clsGraphPath* q = next->NextPath(nullptr); q; q = next->NextPath(q)) work.push_back(q);
    }
    for (clsGraphJunction* junction : doomed) Destroy(junction);
}
