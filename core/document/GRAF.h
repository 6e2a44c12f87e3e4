// The network graph: a connected view of the document's linear features that stores no
// topology. A junction is a node at a point; a path is a stretch of one feature's geometry
// leaving a junction. Both are made lazily while a traversal explores (JunctionAt,
// TraceToNextJunction), from what the graph point query finds at a node. The traversal
// walks the graph one path at a time and can go back; the network trace adds the route
// search through taps. Positions along a feature are vertex index plus fraction, and may lie
// outside the part's index range (a path once round a ring runs from p to p + count).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "core/objects/PLHOLDER.h"
#include "core/storage/GRAPHQ.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

class clsCoreDoc;
class clsDrawnObject;
class clsGraph;
class clsGraphJunction;
class clsNTPolygon;
class clsPolyline;
class clsTapStack;

// ---- Trace rules (TraceRulesFlags) ----
inline constexpr std::uint16_t trfDefault = 0;
// Paths end wherever another feature meets them at a vertex, not only at line ends.
inline constexpr std::uint16_t trfTX = 1;
// Junctions only where features end (or with trfTX have a vertex) exactly at the point.
inline constexpr std::uint16_t trfClean = 2;
inline constexpr std::uint16_t trfSelfIsect = 4;
// A point along a segment counts as well as a vertex.
inline constexpr std::uint16_t trfVirtual = 8;

// ---- Status codes of the traversal ----
inline constexpr std::int32_t TRAVERSE_STEPPED = 0;
// Stepped; the new junction is terminal (a dead end, or a node already known).
inline constexpr std::int32_t TRAVERSE_TERMINAL = 0x620001;
inline constexpr std::int32_t TRAVERSE_AT_ROOT = 0x620002;
// Stepped along a path that is no stub to a terminal junction at the root's node.
inline constexpr std::int32_t TRAVERSE_LOOP_CLOSED = 0x620003;
inline constexpr std::int32_t TRAVERSE_NOT_A_PATH = 0x620004;
inline constexpr std::int32_t TRAVERSE_NO_PATH_LEFT = 0x620005;
inline constexpr std::int32_t TRAVERSE_NOTHING_TO_BACKTRACK = 0x620006;

// ---- The route search through taps ----
inline constexpr std::int32_t ROUTE_FOUND = 0;
inline constexpr std::int32_t ROUTE_TAP_OFF_NETWORK = 0x62000A;
inline constexpr std::int32_t ROUTE_NOT_FOUND = 0x62000B;
inline constexpr std::int32_t ROUTE_STOPPED = 0x62000C;
// Route flag: the route comes back to the first waypoint.
inline constexpr std::uint16_t ROUTE_CLOSED = 2;
// The question a positive interval asks when the caller gives none.
inline constexpr const char* ROUTE_QUESTION = "No route found yet. Continue searching?";
// The answer No of a yes/no question.
inline constexpr int ANSWER_NO = 7;

// A place along a feature: vertex index plus fraction of the next segment, the fraction
// with the sign of the whole value (-1.25 is (-1, -0.25)).
class ORBEL_API clsPathPosition {
public:
    clsPathPosition() = default;
    clsPathPosition(std::int32_t index, double fraction) : m_nIndex(index), m_dFraction(fraction) {}
    static clsPathPosition FromDouble(double value);

    std::int32_t GetIndex() const { return m_nIndex; }
    double GetFraction() const { return m_dFraction; }
    bool IsSet() const { return m_nIndex != UNASSIGNED_LONG; }
    double AsDouble() const { return m_nIndex + m_dFraction; }
    std::int32_t Floor() const;
    std::int32_t Ceil() const;
    bool HasFraction() const { return m_dFraction != 0.0; }
    // Same index, fractions within 1e-8.
    bool Equal(const clsPathPosition& other) const;
    bool operator<(const clsPathPosition& other) const { return AsDouble() < other.AsDouble(); }
    bool operator>(const clsPathPosition& other) const { return AsDouble() > other.AsDouble(); }

private:
    std::int32_t m_nIndex = UNASSIGNED_LONG;
    double m_dFraction = 0.0;
};

// The part of a feature that holds a position: the whole point list, or one ring of an NT
// polygon (always closed).
class ORBEL_API clsPartRange {
public:
    clsPartRange() = default;
    clsPartRange(std::int32_t first, std::int32_t last, bool closed)
        : m_nFirst(first), m_nLast(last), m_bClosed(closed) {}
    // The feature's part at the position (GetRingRange); unset outside its points.
    static clsPartRange Of(const clsDrawnObject* feature, double position);

    std::int32_t GetFirst() const { return m_nFirst; }
    std::int32_t GetLast() const { return m_nLast; }
    bool IsClosed() const { return m_bClosed; }
    bool IsUnset() const { return m_nFirst == UNASSIGNED_LONG || m_nLast == UNASSIGNED_LONG; }
    // Last - first + 1; 0 when unset.
    std::int32_t Count() const;
    // Last + 1 when closed (a ring's positions run up to its first vertex again), else last.
    std::int32_t Upper() const { return m_bClosed ? m_nLast + 1 : m_nLast; }
    // Into first..last by whole counts; unchanged when unset.
    std::int32_t Normalize(std::int32_t index) const;
    // Into [first, last + 1) by whole counts; unchanged when unset.
    double Wrap(double value) const;
    // first <= value <= Upper; false when unset.
    bool ContainsValue(double value) const;
    bool operator==(const clsPartRange& other) const {
        return m_nFirst == other.m_nFirst && m_nLast == other.m_nLast && m_bClosed == other.m_bClosed;
    }
    bool operator!=(const clsPartRange& other) const { return !(*this == other); }

private:
    std::int32_t m_nFirst = UNASSIGNED_LONG;
    std::int32_t m_nLast = UNASSIGNED_LONG;
    bool m_bClosed = false;
};

// A stretch of one feature from a start position (where it leaves its junction) to an end
// position (equal to the start for a stub). It holds a core reference on the feature while
// it lives. IDs come from one process-wide counter and are never reused.
class ORBEL_API clsGraphPath {
public:
    // A path of its own, reading its points into a buffer of its own.
    clsGraphPath(clsDrawnObject* feature, const clsPathPosition& start, const clsPathPosition& end);
    // A path of a graph, reading its points into the graph's buffer.
    clsGraphPath(clsDrawnObject* feature, const clsPathPosition& start, const clsPathPosition& end,
                 std::vector<clsDPoint>* buffer);
    ~clsGraphPath();
    clsGraphPath(const clsGraphPath&) = delete;
    clsGraphPath& operator=(const clsGraphPath&) = delete;
    // A new path (new ID, a buffer of its own) over the same feature, start and end.
    std::unique_ptr<clsGraphPath> Copy() const;

    std::int32_t GetID() const { return m_nID; }
    clsDrawnObject* GetFeature() const { return m_pFeature; }
    clsPathPosition GetStartPosition() const { return m_Start; }
    clsPathPosition GetEndPosition() const { return m_End; }
    clsPartRange GetPartRange() const { return m_Range; }
    void SetEndPosition(const clsPathPosition& position) { m_End = position; }
    void CollapseToStub() { m_End = m_Start; }
    clsGraphJunction* GetNextJunction() const { return m_pNextJunction; }
    void SetNextJunction(clsGraphJunction* junction);
    bool IsTraced() const { return m_pNextJunction != nullptr; }
    bool IsTraversed() const { return m_bTraversed; }
    void SetTraversed(bool traversed) { m_bTraversed = traversed; }
    std::int32_t GetData() const { return m_nData; }
    void SetData(std::int32_t value) { m_nData = value; }
    bool IsStub() const { return m_Start.Equal(m_End); }

    // ---- Geometry, worked out from the feature at each call ----
    // The points in travel order: the start point when it lies along a segment, the
    // vertices passed, the end point when it lies along a segment. The array is the
    // buffer's, valid until its next use; the caller neither keeps nor frees it.
    const clsDPoint* GetPoints(std::int32_t* count) const;
    // The point at the position, interpolated along its segment, rounded to its precision.
    clsDPoint GetStartPoint() const { return PointAt(m_Start); }
    clsDPoint GetEndPoint() const { return PointAt(m_End); }
    // Direction of travel leaving the start and arriving at the end; 0 for a stub.
    BinaryAngle GetStartDirection() const;
    BinaryAngle GetEndDirection() const;
    // Along the points; 0 for a stub.
    double GetLength() const;
    // A stub: 1 x 1 at its start point. Lines and NT polygons: the points' bounds. Any other
    // feature: its own bounds.
    Rectangle GetBounds() const;
    // Appends the points to the holder's list (made empty first when it has none); a stub
    // appends nothing, a circular arc its whole geometry in travel order.
    void AppendPointsTo(clsPointListHolder* holder, bool skipRepeats) const;

    // ---- The chain of the junction that owns the path ----
    clsGraphPath* GetNextPath() const { return m_pNextPath; }

private:
    friend class clsGraph;
    friend class clsGraphJunction;
    clsDPoint VertexAt(std::int32_t index) const;
    clsDPoint PointAt(const clsPathPosition& position) const;
    // The first of the points after the first (before the last, backwards) that is not the
    // point; the point when all are.
    clsDPoint FirstPointApartFrom(const clsDPoint& point, bool backwards) const;
    // +1 when the path runs up the feature's indexes, else -1.
    std::int32_t Direction() const { return m_End.AsDouble() > m_Start.AsDouble() ? 1 : -1; }

    std::int32_t m_nID;
    clsDrawnObject* m_pFeature;
    clsPathPosition m_Start;
    clsPathPosition m_End;
    clsPartRange m_Range;
    clsGraphJunction* m_pNextJunction = nullptr;
    bool m_bTraversed = false;
    std::int32_t m_nData = 0;
    clsGraphPath* m_pNextPath = nullptr;
    std::vector<clsDPoint>* m_pPoints;
    std::unique_ptr<std::vector<clsDPoint>> m_pOwnPoints;
};

// A node of the graph. It owns the chain of paths leaving it (none for a terminal junction).
class ORBEL_API clsGraphJunction {
public:
    // A new ID; the node rounded to its precision; no paths.
    explicit clsGraphJunction(const clsDPoint& node);
    // Destroys the chain.
    ~clsGraphJunction();
    clsGraphJunction(const clsGraphJunction&) = delete;
    clsGraphJunction& operator=(const clsGraphJunction&) = delete;

    std::int32_t GetID() const { return m_nID; }
    clsDPoint GetNode() const { return m_Node; }
    bool IsTerminal() const { return m_pFirstPath == nullptr; }
    // The path after the given one; the first for none; none at the end.
    clsGraphPath* NextPath(const clsGraphPath* path) const;
    // Pushes the path (taken over) at the head of the chain.
    void AddPath(clsGraphPath* path);
    std::uint16_t GetPathCount() const;
    std::uint16_t GetUntraversedPathCount() const;
    std::uint16_t GetStubPathCount() const;
    // The first path of the chain with the ID; none.
    clsGraphPath* FindPath(std::int32_t id) const;
    bool HasPath(const clsGraphPath* path) const;
    // The traced paths that lead here.
    std::int32_t GetArrivalCount() const { return m_nArrivals; }

private:
    friend class clsGraph;
    friend class clsGraphPath;

    std::int32_t m_nID;
    clsDPoint m_Node;
    clsGraphPath* m_pFirstPath = nullptr;
    clsGraph* m_pGraph = nullptr;  // the graph that holds it, told when the chain fills
    std::int32_t m_nArrivals = 0;
};

// The junctions and their paths, the stop points at which paths end, the node query's
// tolerance and the trace rules. Made on the current document.
class ORBEL_API clsGraph {
public:
    explicit clsGraph(std::uint16_t traceRules);
    // Every junction (and so every path) goes, then the stop points.
    ~clsGraph();
    clsGraph(const clsGraph&) = delete;
    clsGraph& operator=(const clsGraph&) = delete;

    clsCoreDoc* GetDocument() const { return m_pDocument; }
    // Made on a document that has gone since: its features are freed, nothing may walk it.
    bool HasLostDocument() const { return m_pDocument && !m_DocumentLink.Get(); }
    // Ends the automation links to the graph (its junction objects) when it goes.
    clsLiveness& GetLiveness() { return m_Liveness; }
    std::uint16_t GetTraceRules() const { return m_nTraceRules; }
    // Stores the rules and derives the node-query flags from them.
    void SetTraceRules(std::uint16_t rules);
    // trfTX gives GRAPHQ_ALONG_LINE, trfClean GRAPHQ_AT_VERTEX, trfVirtual GRAPHQ_SEGMENT_HITS.
    std::uint16_t GetNodeQueryFlags() const { return m_nNodeQueryFlags; }
    double GetTolerance() const { return m_dTolerance; }
    void SetTolerance(double tolerance) { m_dTolerance = tolerance; }

    // ---- The junction set ----
    // The junction at the point (rounded to its precision) that is terminal, or has paths,
    // as asked; none.
    clsGraphJunction* FindJunction(const clsDPoint& point, bool terminal) const;
    // The junction FindJunction finds, else a new one at the point with no paths.
    clsGraphJunction* GetOrCreateJunction(const clsDPoint& point, bool terminal, bool* existed = nullptr);
    clsGraphJunction* FindJunctionByID(std::int32_t id) const;
    std::int32_t GetJunctionCount() const { return static_cast<std::int32_t>(m_ByID.size()); }
    // The most junctions the graph has held at once.
    std::int32_t GetPeakJunctionCount() const { return m_nPeakJunctions; }
    // Unless an equal point is there already.
    void AddStopPoint(const clsDPoint& point);
    const clsPointList* GetStopPoints() const { return m_StopPoints.GetList(); }
    // Clears the traversed flag of every path.
    void ResetTraversed();
    // Every junction (and so every path) goes; the stop points stay.
    void DropJunctions();

    // ---- Growth ----
    // Runs the query at the point over the document (property set 2), then its Search:
    // whether hits were found, which only the flag of trfClean makes true.
    bool RunNodeQuery(clsGraphPointQuery* query, const clsDPoint& point);
    // The junction where features meet the point (the point becomes a stop point); none
    // where the node query finds nothing.
    clsGraphJunction* JunctionAt(const clsDPoint& point);
    // Runs the query at the far end of the path (its end, the nearest stop point on it, or
    // with trfTX the first vertex where another feature meets it). When that is a stop point
    // its position goes into *stop (left unset otherwise). Whether the last search hit.
    bool FindPathEnd(clsGraphPointQuery* query, const clsGraphPath* path, clsPathPosition* stop = nullptr);
    // Pushes onto the new junction the paths leaving it along each hit's feature; the rest
    // of the arriving path's own line or ring is one path beyond it.
    void BuildJunctionPaths(clsGraphJunction* junction, const std::vector<clsGraphPointResult>& hits,
                            clsGraphPath* arriving);
    // The end becomes the position, for a ring the one of p, p + count, p - count that lies
    // on the path.
    static void SetPathEnd(const clsPathPosition& position, clsGraphPath* path);
    // With trfTX or trfVirtual: the first hit on the path's own part ends it.
    void AdjustArrivingPath(const std::vector<clsGraphPointResult>& hits, clsGraphPath* path);
    // The path's far junction, traced now when it was not.
    clsGraphJunction* TraceToNextJunction(clsGraphJunction* from, clsGraphPath* path);
    // The subtree beyond the path goes; the path keeps its traversed flag.
    void Untrace(clsGraphPath* path);

private:
    friend class clsGraphJunction;
    // x, y, has paths.
    using Key = std::tuple<double, double, bool>;
    static Key KeyOf(const clsGraphJunction* junction) {
        return {junction->m_Node.x, junction->m_Node.y, junction->m_pFirstPath != nullptr};
    }
    clsGraphPath* NewPath(clsDrawnObject* feature, const clsPathPosition& start, const clsPathPosition& end);
    // The junction's chain has just received its first path: it moves to its new key.
    void Rekey(clsGraphJunction* junction);
    void Destroy(clsGraphJunction* junction);
    // The query at the point with the tolerance, its square twice the tolerance each way.
    void SetQueryPoint(clsGraphPointQuery* query, const clsDPoint& point) const;
    // The query on the document with property set 2 at its current sequence.
    void BindQuery(clsGraphPointQuery* query) const;

    // Features die with their document whatever their counts: its end has the graph let go
    // of them while they all live, so a graph outliving it (a client's traversal) holds none.
    struct DocumentTie final : clsWatchedLink<clsCoreDoc> {
        explicit DocumentTie(clsGraph& owner) : graph(owner) {}
        void Ended() override { graph.ReleaseFeatures(); }
        clsGraph& graph;
    };
    // Every path's reference on its feature dropped, the path left on none.
    void ReleaseFeatures();

    clsCoreDoc* m_pDocument;
    DocumentTie m_DocumentLink{*this};
    // Equal keys can meet: a junction enters without paths beside a terminal one at its
    // node; the older comes first.
    std::multimap<Key, clsGraphJunction*> m_ByKey;
    std::map<std::int32_t, std::unique_ptr<clsGraphJunction>> m_ByID;  // owned
    clsPointListHolder m_StopPoints;
    double m_dTolerance = 0.0;
    std::uint16_t m_nTraceRules = 0;
    std::uint16_t m_nNodeQueryFlags = 0;
    std::int32_t m_nPeakJunctions = 0;
    std::vector<clsDPoint> m_Points;  // the paths' GetPoints buffer
    clsLiveness m_Liveness;
};

// A walk through the graph from a root junction, one path at a time, that records the way
// it came (one step per path: the arrival path and junction before the move) and can go
// back. With visual feedback on, each step is drawn over the document's view.
class ORBEL_API clsTraverse {
public:
    // The graph takes the rules plus trfClean.
    explicit clsTraverse(std::uint16_t traceRules);
    virtual ~clsTraverse();
    clsTraverse(const clsTraverse&) = delete;
    clsTraverse& operator=(const clsTraverse&) = delete;

    clsGraph& GetGraph() { return m_Graph; }
    // Delays in milliseconds: after each vertex drawn, after the junction's marker.
    void SetVisualFeedback(bool show, std::int32_t stepDelay, std::int32_t junctionDelay);
    bool IsVisualFeedbackOn() const { return m_bFeedback; }
    std::int32_t GetStepDelay() const { return m_nStepDelay; }
    std::int32_t GetJunctionDelay() const { return m_nJunctionDelay; }

    // Starts a new walk at the junction at the point (tolerance 15 precision steps) on a graph
    // grown afresh, keeping only its stop points; true when there is one.
    bool StartAt(const clsDPoint& point);
    // Back to the root, keeping the graph but clearing every traversed flag.
    void Reset();
    // Moves along a path of the current junction.
    std::int32_t Step(clsGraphPath* path);
    // Along the first path not yet traversed.
    std::int32_t Traverse();
    std::int32_t TraversePath(std::int32_t pathID);
    // Along the sharpest turn to the left (right) from the direction; a reversal or a stub
    // only when nothing else is left. On equal turns the path with the reference's ID wins.
    std::int32_t TraverseLeftRelative(BinaryAngle direction, const clsGraphPath* reference);
    std::int32_t TraverseRightRelative(BinaryAngle direction, const clsGraphPath* reference);
    // Relative to the direction of arrival (east at the root).
    std::int32_t TraverseLeft();
    std::int32_t TraverseRight();
    // One step back; the subtree beyond the abandoned path goes.
    std::int32_t Backtrack();
    clsGraphJunction* GetRootJunction() const { return m_pRoot; }
    clsGraphJunction* GetCurrentJunction() const { return m_pCurrent; }
    clsGraphPath* GetArrivalPath() const { return m_pArrival; }
    std::int32_t GetStepCount() const { return static_cast<std::int32_t>(m_Steps.size()); }

    // ---- The route from a junction: the paths followed after leaving it ----
    // A new generic list of the route's points; none without a route.
    std::unique_ptr<clsPointListHolder> RouteFromPoints(const clsGraphJunction* from, bool skipRepeats) const;
    // A new polyline (ID 0) of the route's points; none without a route.
    std::unique_ptr<clsPolyline> RouteToPolyline(const clsGraphJunction* from, bool closed) const;
    // A new NT polygon (ID 0) of one ring, the route from the root; none without a route.
    std::unique_ptr<clsNTPolygon> RouteToNTPolygon() const;
    // Copies of the route's paths; with merge, a path continuing the one before along the
    // same feature lengthens it instead. Empty without a route.
    std::vector<std::unique_ptr<clsGraphPath>> GetRoute(const clsGraphJunction* from, bool merge) const;

private:
    struct StepRecord {
        clsGraphPath* arrival;
        clsGraphJunction* junction;
    };
    // The route's paths in order; empty when there is none.
    std::vector<const clsGraphPath*> RoutePaths(const clsGraphJunction* from) const;
    std::int32_t TurnAndStep(BinaryAngle direction, const clsGraphPath* reference, bool left);
    void DrawStep(const clsGraphPath* path) const;

    std::vector<StepRecord> m_Steps;
    clsGraph m_Graph;
    clsGraphJunction* m_pRoot = nullptr;
    clsGraphPath* m_pArrival = nullptr;
    clsGraphJunction* m_pCurrent = nullptr;
    bool m_bFeedback = false;
    std::int32_t m_nStepDelay = 100;
    std::int32_t m_nJunctionDelay = 150;
};

// The traversal with a trace mode (the rules it was made with) and the route search.
class ORBEL_API clsNetworkTrace : public clsTraverse {
public:
    explicit clsNetworkTrace(std::uint16_t traceMode);
    ~clsNetworkTrace() override;

    std::uint16_t GetTraceRules() const { return m_nTraceMode; }
    // The mode and the graph's rules both become the rules (no trfClean added).
    void SetTraceRules(std::uint16_t rules);

    // Finds a way through the network passing the taps' points in tap order, oldest first
    // (ROUTE_CLOSED: back to the first). Every |interval| search steps (0: 10) a negative
    // interval stops the search and a positive one asks the question (none: ROUTE_QUESTION),
    // an answer of No stopping it; an interrupt key held stops it too. ROUTE_FOUND with the
    // route in the steps; -15 too few taps or waypoints, -1 no junction at the first,
    // ROUTE_TAP_OFF_NETWORK, ROUTE_NOT_FOUND, ROUTE_STOPPED.
    std::int32_t BuildRouteFromTaps(const clsTapStack* taps, std::uint16_t routeFlags, std::int32_t interval,
                                    const char* question);

protected:
    // The yes/no question of a positive interval: the core's question service.
    virtual int Ask(const char* question);

private:
    std::uint16_t m_nTraceMode;
};
