// The route search through taps: waypoints on features from the taps, then a greedy walk
// towards each waypoint in turn that backs out of dead ends and waypoints met out of turn.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/view/INTERRUPT.h"
#include "orbel/BASEKITS.h"

namespace {

struct Waypoint {
    clsDrawnObject* feature;  // none when two features have a vertex there
    clsDPoint point;
};

// Every so many steps a search with interval 0 asks.
constexpr std::int32_t DEFAULT_INTERVAL = 10;
// What a path off the target's feature pays on top of its turn.
constexpr double OFF_TARGET_FEATURE = 1e10;

// The waypoint under the tap: a feature with a vertex at the tap point, or with segments
// allowed the one feature the hit query narrows to, at its point nearest the tap. False
// when the tap lies on no feature.
bool ResolveTap(clsCoreDoc* doc, clsTapHitQuery* query, const clsTap& tap, bool alongSegments, Waypoint* out) {
    if (clsFeatureList* results = query->GetResults()) results->RemoveAll();
    query->SetDocument(doc);
    if (const std::int16_t sequence = doc->GetCurrentSequence(2); sequence != UNKNOWN_SEQUENCE)
        query->SetPropertyFilter(2, sequence);
    query->SetRect(tap.GetHitRectangle());
    doc->RunQuery(query, -1);
    const clsFeatureList* results = query->GetResults();
    if (results && results->GetCount() > 0) {
        clsFeaturePoint vertex(tap.GetPoint());
        if (query->FindCoincidentVertex(&vertex, true) == 0 && vertex.feature) {
            *out = {vertex.flag ? nullptr : vertex.feature, tap.GetPoint()};
            return true;
        }
    }
    if (!alongSegments) return false;
    clsHitSearch search;
    search.count = 1;
    if (query->Search(&search) != 0 || !search.found) return false;
    const auto* feature = dynamic_cast<const clsFeature*>(search.found);
    clsDPoint nearest;
    if (!feature || feature->SegmentNearest(tap.GetPoint(), &nearest, nullptr, false) < 0) return false;
    *out = {search.found, nearest};
    return true;
}

// |a - b| as a wrapping 32-bit difference, 0 to 2^31.
double TurnBetween(BinaryAngle a, BinaryAngle b) {
    const auto turn = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    return std::fabs(static_cast<double>(turn));
}

}  // namespace

std::int32_t clsNetworkTrace::BuildRouteFromTaps(const clsTapStack* taps, std::uint16_t routeFlags,
                                                 std::int32_t interval, const char* question) {
    const bool closed = (routeFlags & ROUTE_CLOSED) != 0;
    const std::int32_t least = closed ? 3 : 2;
    const std::int32_t count = taps ? taps->GetCount() : 0;
    if (count < least) return CAPTURE_TOO_FEW;
    clsCoreDoc* doc = GetGraph().GetDocument();
    if (!doc) return ROUTE_TAP_OFF_NETWORK;

    // Oldest tap first; a point repeating the one before is dropped.
    std::vector<Waypoint> waypoints;
    {
        clsTapHitQuery query;
        const bool alongSegments = (m_nTraceMode & trfVirtual) != 0;
        bool havePrevious = false;
        clsDPoint previous;
        for (std::int32_t i = count - 1; i >= 0; --i) {
            clsTap tap;
            Waypoint waypoint{};
            if (taps->GetAt(i, &tap) != 0 || !ResolveTap(doc, &query, tap, alongSegments, &waypoint))
                return ROUTE_TAP_OFF_NETWORK;
            waypoint.point.RoundToPrecision();
            const bool repeat = havePrevious && waypoint.point == previous;
            previous = waypoint.point;
            havePrevious = true;
            if (!repeat) waypoints.push_back(waypoint);
        }
    }
    // Too few places to go between: nothing has changed yet.
    if (static_cast<std::int32_t>(waypoints.size()) < least) return CAPTURE_TOO_FEW;
    if (closed && (waypoints.front().feature != waypoints.back().feature ||
                   waypoints.front().point != waypoints.back().point))
        waypoints.push_back(waypoints.front());
    for (const Waypoint& w : waypoints) GetGraph().AddStopPoint(w.point);
    if (!StartAt(waypoints.front().point)) return DOC_FAILED;

    const std::int32_t every = interval == 0 ? DEFAULT_INTERVAL : std::abs(interval);
    const auto last = waypoints.size() - 1;
    std::size_t reached = 0;
    bool needTarget = true;
    clsDPoint previousPoint;
    clsDPoint target;
    const clsDrawnObject* targetFeature = nullptr;
    std::int64_t steps = 0;
    bool done = false, exhausted = false, stopped = false;
    while (!done && !exhausted && !stopped) {
        if (needTarget) {
            previousPoint = waypoints[reached].point;
            target = waypoints[reached + 1].point;
            targetFeature = waypoints[reached + 1].feature;
            needTarget = false;
        }
        clsGraphJunction* here = GetCurrentJunction();
        const BinaryAngle aim = here->GetNode().BinaryAngleTo(target);
        // The straightest way towards the target; any path on the target's feature first.
        clsGraphPath* chosen = nullptr;
        double chosenCost = 0.0;
        for (clsGraphPath* p = here->NextPath(nullptr); p; p = here->NextPath(p)) {
            if (p->IsTraversed() || p->IsStub()) continue;
            const double offTarget = p->GetFeature() == targetFeature ? 0.0 : OFF_TARGET_FEATURE;
            const double cost = TurnBetween(aim, p->GetStartDirection()) + offTarget;
            if (!chosen || cost < chosenCost) {
                chosen = p;
                chosenCost = cost;
            }
        }
        const std::int32_t status = chosen ? Step(chosen) : TRAVERSE_NO_PATH_LEFT;

        bool backUp = false;
        if (status == TRAVERSE_STEPPED) {
            // A waypoint other than the target, met out of turn.
            const clsDPoint node = GetCurrentJunction()->GetNode();
            for (const Waypoint& w : waypoints)
                if (w.point == node) {
                    backUp = w.point != target;
                    break;
                }
        } else if (status == TRAVERSE_NO_PATH_LEFT) {
            backUp = true;
        } else if (status != TRAVERSE_TERMINAL && status != TRAVERSE_LOOP_CLOSED) {
            CORE_REPORT(CORE_ERROR, "Unexpected status code while traversing: %ld", static_cast<long>(status));
        }
        if (backUp) {
            const clsDPoint left = GetCurrentJunction()->GetNode();
            if (Backtrack() == TRAVERSE_NOTHING_TO_BACKTRACK) {
                exhausted = true;
            } else if (left == previousPoint && reached > 0) {
                // Back out of the waypoint reached last: it must be reached again.
                --reached;
                needTarget = true;
            }
        }
        if (!exhausted && GetCurrentJunction()->GetNode() == target) {
            ++reached;
            needTarget = reached < last;
            done = !needTarget;
        }
        ++steps;
        if (steps % every == 0) {
            if (interval < 0)
                stopped = true;
            else if (Ask(question ? question : ROUTE_QUESTION) == ANSWER_NO)
                stopped = true;
        }
        if (IsInterruptRequested()) stopped = true;
    }
    if (stopped) return ROUTE_STOPPED;
    if (exhausted) return ROUTE_NOT_FOUND;
    return ROUTE_FOUND;
}
