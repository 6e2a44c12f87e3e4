// The traversal of the network graph: steps, turns, going back, the route read out, and the
// visual feedback of each step.
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/view/INTERRUPT.h"
#include "core/view/SURFACE.h"

namespace {

// Colours (0x00BBGGRR) and pens of the visual feedback.
constexpr std::uint32_t FEEDBACK_RED = 0x0000FF;
constexpr std::uint32_t FEEDBACK_YELLOW = 0x00FFFF;
constexpr std::int32_t FEEDBACK_WIDE_PEN = -3;  // pixels
constexpr std::int32_t FEEDBACK_THIN_PEN = -1;
constexpr std::int32_t FEEDBACK_MARKER_SIZE = 5;

// A turn beyond this many degrees either way goes back the way one came.
constexpr double REVERSAL_DEGREES = 179.995;

// The sign is tested before the cast, because -1 would otherwise become a wait of 4294967295
// milliseconds.
void Pause(std::int32_t milliseconds) {
    if (milliseconds > 0) Wait(static_cast<std::uint32_t>(milliseconds));
}

}  // namespace

clsTraverse::clsTraverse(std::uint16_t traceRules) : m_Graph(static_cast<std::uint16_t>(traceRules | trfClean)) {}

clsTraverse::~clsTraverse() = default;

void clsTraverse::SetVisualFeedback(bool show, std::int32_t stepDelay, std::int32_t junctionDelay) {
    m_bFeedback = show;
    m_nStepDelay = stepDelay;
    m_nJunctionDelay = junctionDelay;
}

// Starts a new walk. When the graph gives no junction for the point, root and current are both
// null, and the stepping methods then refuse to move.
bool clsTraverse::StartAt(const clsDPoint& point) {
    clsDPoint start = point;
    start.RoundToPrecision();
    // The tolerance follows the precision of the start point: a step of 0.01 gives 0.15.
    m_Graph.SetTolerance(15 * start.GetPrecisionStep());
    // A walk takes every junction it meets that the graph already holds for one on its own way
    // (a loop closed): junctions left by an earlier walk would be dead ends to this one.
    m_Steps.clear();
    // The step records and the arrival path refer to the earlier walk, so they are cleared before
    // the graph drops its junctions.
    m_pArrival = nullptr;
    m_Graph.DropJunctions();
    m_pRoot = m_pCurrent = m_Graph.JunctionAt(start);
    return m_pRoot != nullptr;
}

// Unlike StartAt, this keeps the junctions already found, so the traversed marks must be cleared
// or Traverse would pass over the paths taken before.
void clsTraverse::Reset() {
    if (!m_pRoot) return;
    m_Steps.clear();
    m_Graph.ResetTraversed();
    m_pArrival = nullptr;
    m_pCurrent = m_pRoot;
}

// The only place where the walk moves forward: the other stepping methods choose a path and end
// here. A path that does not belong to the current junction is refused and the walk stays
// unchanged.
std::int32_t clsTraverse::Step(clsGraphPath* path) {
    if (!m_pCurrent || !m_pCurrent->HasPath(path)) return TRAVERSE_NOT_A_PATH;
    // Recorded before the move: the junction being left and the path that led to it (null at the
    // root) are the state that Backtrack restores.
    m_Steps.push_back({m_pArrival, m_pCurrent});
    m_pCurrent = m_Graph.TraceToNextJunction(m_pCurrent, path);
    m_pArrival = path;
    path->SetTraversed(true);
    // Drawn after m_pCurrent has moved on, because DrawStep marks the junction just reached.
    if (m_bFeedback) DrawStep(path);
    if (!m_pCurrent->IsTerminal()) return TRAVERSE_STEPPED;
    // Nodes are compared, not junction pointers, so a separate junction on the root's node also
    // closes the loop. A stub ending there counts as a plain terminal.
    if (m_pRoot && m_pCurrent->GetNode() == m_pRoot->GetNode() && !path->IsStub()) return TRAVERSE_LOOP_CLOSED;
    return TRAVERSE_TERMINAL;
}

std::int32_t clsTraverse::Traverse() {
    if (m_pCurrent)
        for (clsGraphPath* p = m_pCurrent->NextPath(nullptr); p; p = m_pCurrent->NextPath(p))
            if (!p->IsTraversed()) return Step(p);
    return TRAVERSE_NO_PATH_LEFT;
}

// The ID is looked up at the current junction only. Unlike Traverse, this also accepts a path
// already traversed.
std::int32_t clsTraverse::TraversePath(std::int32_t pathID) {
    clsGraphPath* path = m_pCurrent ? m_pCurrent->FindPath(pathID) : nullptr;
    return path ? Step(path) : TRAVERSE_NOT_A_PATH;
}

// Ranks the untraversed paths by direction minus start direction; left takes the smallest turn,
// right the largest. With direction 90 degrees, paths starting at 180 and 0 give turns of -90 and
// 90, so left takes the first and right the second. Through the wrap, 10 minus 350 degrees counts
// as 20, not -340.
std::int32_t clsTraverse::TurnAndStep(BinaryAngle direction, const clsGraphPath* reference, bool left) {
    if (!m_pCurrent) return TRAVERSE_NO_PATH_LEFT;
    clsGraphPath* chosen = nullptr;
    BinaryAngle chosenTurn = 0;
    for (clsGraphPath* p = m_pCurrent->NextPath(nullptr); p; p = m_pCurrent->NextPath(p)) {
        if (p->IsTraversed()) continue;
        // The difference wraps as a 32-bit angle.
        auto turn = static_cast<BinaryAngle>(static_cast<std::uint32_t>(direction) -
                                             static_cast<std::uint32_t>(p->GetStartDirection()));
        // A stub, or going back the way one came: only when nothing else is left.
        if (p->IsStub() || std::fabs(BinaryAngleToDegrees(turn)) > REVERSAL_DEGREES)
            turn = left ? INT32_MAX : INT32_MIN;
        const bool better = left ? turn < chosenTurn : turn > chosenTurn;
        // The first candidate is taken whatever its turn. On equal turns the earlier one stays,
        // unless a later one has the reference's ID.
        if (!chosen || better || (turn == chosenTurn && reference && p->GetID() == reference->GetID())) {
            chosen = p;
            chosenTurn = turn;
        }
    }
    return chosen ? Step(chosen) : TRAVERSE_NO_PATH_LEFT;
}

std::int32_t clsTraverse::TraverseLeftRelative(BinaryAngle direction, const clsGraphPath* reference) {
    return TurnAndStep(direction, reference, true);
}

std::int32_t clsTraverse::TraverseRightRelative(BinaryAngle direction, const clsGraphPath* reference) {
    return TurnAndStep(direction, reference, false);
}

// The heading is the end direction of the path just walked, or 0 at the root. After arriving at 90
// degrees, the way back starts at 270, a half turn, which TurnAndStep ranks last.
std::int32_t clsTraverse::TraverseLeft() {
    return TraverseLeftRelative(m_pArrival ? m_pArrival->GetEndDirection() : 0, m_pArrival);
}

std::int32_t clsTraverse::TraverseRight() {
    return TraverseRightRelative(m_pArrival ? m_pArrival->GetEndDirection() : 0, m_pArrival);
}

std::int32_t clsTraverse::Backtrack() {
    if (m_Steps.empty()) return TRAVERSE_NOTHING_TO_BACKTRACK;
    const StepRecord step = m_Steps.back();
    m_Steps.pop_back();
    // The abandoned path stays traversed, so that it is not taken again from where it left.
    if (m_pArrival) m_Graph.Untrace(m_pArrival);
    // Replaced only now, because Untrace needed the path being abandoned.
    m_pArrival = step.arrival;
    m_pCurrent = step.junction;
    return m_pCurrent == m_pRoot ? TRAVERSE_AT_ROOT : TRAVERSE_STEPPED;
}

// ---- The route ----

std::vector<const clsGraphPath*> clsTraverse::RoutePaths(const clsGraphJunction* from) const {
    std::vector<const clsGraphPath*> paths;
    if (!m_pArrival || !from || from == m_pCurrent) return paths;
    // With steps {null, A}, {p1, B}, {p2, C} and p3 as the present arrival, a route from B stops
    // the search at index 1 and yields p2, p3.
    std::size_t i = 0;
    while (i < m_Steps.size() && m_Steps[i].junction != from) ++i;
    // A junction that is not among the steps gives no route; one passed several times counts from
    // its first visit.
    if (i == m_Steps.size()) return paths;
    // Each later step's arrival path left the junction of the step before it.
    for (std::size_t j = i + 1; j < m_Steps.size(); ++j) paths.push_back(m_Steps[j].arrival);
    paths.push_back(m_pArrival);
    return paths;
}

// Answers null rather than an empty holder, which is why PointsOfHolder can use the list without
// testing it.
std::unique_ptr<clsPointListHolder> clsTraverse::RouteFromPoints(const clsGraphJunction* from,
                                                                 bool skipRepeats) const {
    const std::vector<const clsGraphPath*> paths = RoutePaths(from);
    if (paths.empty()) return nullptr;
    auto holder = std::make_unique<clsPointListHolder>();
    if (holder->Create(0, nullptr) != 0) return nullptr;
    for (const clsGraphPath* path : paths) path->AppendPointsTo(holder.get(), skipRepeats);
    if (!holder->GetList() || holder->GetList()->GetCount() == 0) return nullptr;
    return holder;
}

namespace {

std::vector<clsDPoint> PointsOfHolder(const clsPointListHolder& holder) {
    const clsPointList* list = holder.GetList();
    std::vector<clsDPoint> points(static_cast<std::size_t>(list->GetCount()));
    if (!points.empty()) list->GetPoints(points.data(), 0, list->GetCount());
    return points;
}

}  // namespace

std::unique_ptr<clsPolyline> clsTraverse::RouteToPolyline(const clsGraphJunction* from, bool closed) const {
    const std::unique_ptr<clsPointListHolder> holder = RouteFromPoints(from, true);
    if (!holder) return nullptr;
    const std::vector<clsDPoint> points = PointsOfHolder(*holder);
    return std::make_unique<clsPolyline>(0, static_cast<std::int32_t>(points.size()), points.data(), closed);
}

std::unique_ptr<clsNTPolygon> clsTraverse::RouteToNTPolygon() const {
    const std::unique_ptr<clsPointListHolder> holder = RouteFromPoints(m_pRoot, true);
    if (!holder) return nullptr;
    const std::vector<clsDPoint> points = PointsOfHolder(*holder);
    const auto count = static_cast<std::int32_t>(points.size());
    const clsRingRange ring(0, count);
    return std::make_unique<clsNTPolygon>(0, &ring, 1, count, points.data());
}

// The result holds copies owned by the caller, so merging can move an end position without
// altering the walk's own paths.
std::vector<std::unique_ptr<clsGraphPath>> clsTraverse::GetRoute(const clsGraphJunction* from, bool merge) const {
    std::vector<std::unique_ptr<clsGraphPath>> route;
    for (const clsGraphPath* path : RoutePaths(from)) {
        clsGraphPath* previous = route.empty() ? nullptr : route.back().get();
        // Three successive paths on one feature, each starting where the one before ended, come
        // out as one, since the last entry is stretched each time. A gap or another feature starts
        // a new entry.
        if (merge && previous && previous->GetFeature() == path->GetFeature() &&
            previous->GetEndPosition().Equal(path->GetStartPosition())) {
            previous->SetEndPosition(path->GetEndPosition());
            continue;
        }
        route.push_back(path->Copy());
    }
    return route;
}

// ---- Visual feedback ----

void clsTraverse::DrawStep(const clsGraphPath* path) const {
    clsCoreDoc* doc = m_Graph.GetDocument();
    const std::unique_ptr<clsViewSurface> surface = NewViewSurface(doc ? doc->GetView() : nullptr);
    if (!surface) return;
    surface->SetPixelWidthMode(true);
    std::int32_t n = 0;
    const clsDPoint* buffer = path->GetPoints(&n);
    // The graph's buffer serves every path: the step keeps its own copy while it draws.
    const std::vector<clsDPoint> points(buffer, buffer + n);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const clsLPoint segment[2] = {surface->ToDevice(points[i - 1]), surface->ToDevice(points[i])};
            // The order matters: drawn second, the wide red line would cover the thin yellow one.
            surface->SetPen(SURFACE_PEN_SOLID, FEEDBACK_WIDE_PEN, FEEDBACK_RED);
            surface->Polyline(segment, 2);
            surface->SetPen(SURFACE_PEN_SOLID, FEEDBACK_THIN_PEN, FEEDBACK_YELLOW);
            surface->Polyline(segment, 2);
        }
        // The pause also follows the first point, so a path of 3 points gives 2 segments and 3
        // pauses.
        Pause(m_nStepDelay);
    }
    if (m_pCurrent) {
        surface->SetPen(SURFACE_PEN_SOLID, FEEDBACK_THIN_PEN, FEEDBACK_YELLOW);
        surface->SetBrush(FEEDBACK_RED);
        surface->DrawMarker(surface->ToDevice(m_pCurrent->GetNode()), FEEDBACK_MARKER_SIZE);
        Pause(m_nJunctionDelay);
    }
}

// ---- clsNetworkTrace ----

clsNetworkTrace::clsNetworkTrace(std::uint16_t traceMode) : clsTraverse(traceMode), m_nTraceMode(traceMode) {}

clsNetworkTrace::~clsNetworkTrace() = default;

// Replaces the remembered mode and the graph's rules together; the steps already recorded are not
// touched here.
void clsNetworkTrace::SetTraceRules(std::uint16_t rules) {
    m_nTraceMode = rules;
    GetGraph().SetTraceRules(rules);
}

int clsNetworkTrace::Ask(const char* question) { return NotImplementedStub(question); }
