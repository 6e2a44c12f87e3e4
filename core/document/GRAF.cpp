// Positions, part ranges, paths and their geometry, junctions, and the graph's junction set.
#include "core/document/GRAF.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/document/COREDOC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/view/COREAPP.h"

namespace {

// Process-wide: IDs keep rising across graphs and are never reused.
std::int32_t g_nLastPathID = 0;
// Counted apart from the path IDs, so a path and a junction can carry the same number.
std::int32_t g_nLastJunctionID = 0;

// Works on a copy. Nodes are rounded this way when stored and again when looked up, which is what
// lets the junction map compare coordinates exactly.
clsDPoint Rounded(clsDPoint point) {
    point.RoundToPrecision();
    return point;
}

}  // namespace

// ---- clsPathPosition ----

clsPathPosition clsPathPosition::FromDouble(double value) {
    // modf cuts towards zero and gives both parts the sign of the value, which keeps index plus
    // fraction equal to the value on either side of zero.
    double whole = 0.0;
    const double fraction = std::modf(value, &whole);
    return clsPathPosition(static_cast<std::int32_t>(whole), fraction);
}

// Taken from the whole value, not from the index: (-1, -0.25) has floor -2 and ceiling -1.
std::int32_t clsPathPosition::Floor() const { return static_cast<std::int32_t>(std::floor(AsDouble())); }

std::int32_t clsPathPosition::Ceil() const { return static_cast<std::int32_t>(std::ceil(AsDouble())); }

bool clsPathPosition::Equal(const clsPathPosition& other) const {
    return m_nIndex == other.m_nIndex && std::fabs(m_dFraction - other.m_dFraction) < 1e-8;
}

// ---- clsPartRange ----

clsPartRange clsPartRange::Of(const clsDrawnObject* feature, double position) {
    clsRingSpan span;
    if (!feature) return clsPartRange();
    feature->GetRingRange(&span, position);
    return clsPartRange(span.first, span.last, span.closed != 0);
}

std::int32_t clsPartRange::Count() const { return IsUnset() ? 0 : m_nLast - m_nFirst + 1; }

std::int32_t clsPartRange::Normalize(std::int32_t index) const {
    const std::int64_t n = Count();
    if (n <= 0) return index;
    // Whole counts at once: the same as adding or subtracting one count at a time.
    std::int64_t i = index;
    // Adding n - 1 before the division rounds the shift up to whole counts. For the range 0..3, n
    // is 4: index -1 moves up by 4 to 3, and index 5 moves down by 4 to 1.
    if (i < m_nFirst) i += (m_nFirst - i + n - 1) / n * n;
    if (i > m_nLast) i -= (i - m_nLast + n - 1) / n * n;
    return static_cast<std::int32_t>(i);
}

double clsPartRange::Wrap(double value) const {
    const double n = Count();
    if (n <= 0 || !std::isfinite(value)) return value;
    if (m_nFirst > value) value += std::ceil((m_nFirst - value) / n) * n;
    // The upper bound is exclusive, hence floor plus one rather than a ceiling: in the range 0..3
    // the value 4.0 goes to 0.0, while 3.5 stays.
    if (m_nLast + 1.0 <= value) value -= std::floor((value - (m_nLast + 1.0)) / n + 1.0) * n;
    return value;
}

bool clsPartRange::ContainsValue(double value) const {
    return !IsUnset() && m_nFirst <= value && value <= Upper();
}

// ---- clsGraphPath ----

clsGraphPath::clsGraphPath(clsDrawnObject* feature, const clsPathPosition& start, const clsPathPosition& end)
    : clsGraphPath(feature, start, end, nullptr) {}

// The part range comes from the start position alone and is not worked out again when the end
// moves, so both positions have to refer to the same part.
clsGraphPath::clsGraphPath(clsDrawnObject* feature, const clsPathPosition& start, const clsPathPosition& end,
                           std::vector<clsDPoint>* buffer)
    : m_nID(++g_nLastPathID),
      m_pFeature(feature),
      m_Start(start),
      m_End(end),
      m_Range(clsPartRange::Of(feature, start.AsDouble())),
      m_pPoints(buffer) {
    // A buffer passed in is only borrowed and must outlive every use of the path's points.
    if (!m_pPoints) {
        m_pOwnPoints = std::make_unique<std::vector<clsDPoint>>();
        m_pPoints = m_pOwnPoints.get();
    }
    if (m_pFeature) m_pFeature->AddRef();
}

// The next junction is not told: a graph destroys its junctions in no particular order, and
// Untrace clears the links of the paths it destroys first.
clsGraphPath::~clsGraphPath() {
    // The feature is null once the graph has let go of it, so its reference is not dropped a
    // second time.
    if (m_pFeature) m_pFeature->Release();
}

std::unique_ptr<clsGraphPath> clsGraphPath::Copy() const {
    return std::make_unique<clsGraphPath>(m_pFeature, m_Start, m_End);
}

// Keeps each junction's arrival count equal to the paths pointing at it. The old junction is
// written to, so it must still exist when the link is changed or cleared.
void clsGraphPath::SetNextJunction(clsGraphJunction* junction) {
    if (m_pNextJunction) --m_pNextJunction->m_nArrivals;
    m_pNextJunction = junction;
    if (m_pNextJunction) ++m_pNextJunction->m_nArrivals;
}

// Positions may run past the part, so the index is wrapped first: on a ring 0..3, index 4 reads
// vertex 0 again.
clsDPoint clsGraphPath::VertexAt(std::int32_t index) const {
    clsDPoint point;
    if (m_pFeature) m_pFeature->GetPoint(m_Range.Normalize(index), &point);
    return point;
}

clsDPoint clsGraphPath::PointAt(const clsPathPosition& position) const {
    clsDPoint point;
    if (!position.HasFraction()) {
        point = VertexAt(position.GetIndex());
    } else {
        // For (-1, -0.25), a is vertex -2 and b is vertex -1, and the point lies a quarter of the
        // way from b back to a.
        const clsDPoint a = VertexAt(position.Floor());
        const clsDPoint b = VertexAt(position.Ceil());
        const double f = position.GetFraction();
        // A negative fraction counts back from the vertex above: the same place on A-B.
        point = f >= 0.0 ? a.Interpolate(b, f) : b.Interpolate(a, -f);
    }
    point.RoundToPrecision();
    return point;
}

const clsDPoint* clsGraphPath::GetPoints(std::int32_t* count) const {
    const std::int32_t d = Direction();
    // Whole vertices are those between the two positions, ends included. From 1.5 up to 4 they are
    // 2, 3 and 4, after the start point; from 3 down to 0.5 they are 3, 2 and 1, before the end
    // point. From 1.2 to 1.7 the count comes to 0, leaving just the two interpolated points.
    const std::int32_t first = d > 0 ? m_Start.Ceil() : m_Start.Floor();
    const std::int32_t last = d > 0 ? m_End.Floor() : m_End.Ceil();
    const std::int64_t vertices = std::max<std::int64_t>(0, (static_cast<std::int64_t>(last) - first) * d + 1);
    const std::int64_t needed = vertices + 2;
    // Count + 2 is enough for any path once round its part; the buffer never shrinks.
    const std::int64_t room = std::max<std::int64_t>(needed, m_Range.Count() + 2);
    // Growing can move the array, so this comes before the data pointer is taken. Paths of one
    // graph share the buffer: reading a second path's points overwrites those of the first.
    if (static_cast<std::int64_t>(m_pPoints->size()) < room) m_pPoints->resize(static_cast<std::size_t>(room));
    clsDPoint* out = m_pPoints->data();
    std::int32_t n = 0;
    if (m_Start.HasFraction()) out[n++] = GetStartPoint();
    for (std::int64_t k = 0; k < vertices; ++k) out[n++] = VertexAt(static_cast<std::int32_t>(first + k * d));
    if (m_End.HasFraction()) out[n++] = GetEndPoint();
    if (count) *count = n;
    return out;
}

// Refills the buffer through GetPoints, so a caller must not be holding an array from an earlier
// call.
clsDPoint clsGraphPath::FirstPointApartFrom(const clsDPoint& point, bool backwards) const {
    std::int32_t n = 0;
    const clsDPoint* points = GetPoints(&n);
    for (std::int32_t k = 1; k < n; ++k)
        if (const clsDPoint& p = points[backwards ? n - 1 - k : k]; p != point) return p;
    return point;
}

BinaryAngle clsGraphPath::GetStartDirection() const {
    if (IsStub()) return 0;
    const std::int32_t d = Direction();
    // Going up, a start at 2.4 looks to vertex 3 and a start at 2 also to 3; going down they look
    // to 2 and 1. The vertex may lie beyond the path's end, but it is on the same segment, so the
    // direction is the same.
    const std::int32_t next =
        m_Start.HasFraction() ? (d > 0 ? m_Start.Ceil() : m_Start.Floor()) : m_Start.GetIndex() + d;
    const clsDPoint a = GetStartPoint();
    clsDPoint b = VertexAt(next);
    // A vertex on the start itself: the first point of the path that lies elsewhere.
    if (a == b) b = FirstPointApartFrom(a, false);
    return a.BinaryAngleTo(b);
}

BinaryAngle clsGraphPath::GetEndDirection() const {
    if (IsStub()) return 0;
    const std::int32_t d = Direction();
    // The mirror of the start: the vertex passed before the end, so that the angle points the way
    // the path travels on arrival. Going up, ends at 3.4 and at 4 both look back to vertex 3.
    const std::int32_t previous = m_End.HasFraction() ? (d > 0 ? m_End.Floor() : m_End.Ceil()) : m_End.GetIndex() - d;
    clsDPoint a = VertexAt(previous);
    const clsDPoint b = GetEndPoint();
    if (a == b) a = FirstPointApartFrom(b, true);
    return a.BinaryAngleTo(b);
}

double clsGraphPath::GetLength() const {
    if (IsStub()) return 0.0;
    std::int32_t n = 0;
    const clsDPoint* points = GetPoints(&n);
    double length = 0.0;
    for (std::int32_t i = 1; i < n; ++i) length += points[i - 1].Distance(points[i]);
    return length;
}

Rectangle clsGraphPath::GetBounds() const {
    // Tested first because a stub has no extent of its own, and the branch for other features
    // would answer with the bounds of the whole feature.
    if (IsStub()) return Rectangle(GetStartPoint(), 1.0, 1.0);
    if (m_pFeature && (m_pFeature->IsKindOf(CLASSID_POLYLINE) || m_pFeature->IsKindOf(CLASSID_NT_POLYGON))) {
        std::int32_t n = 0;
        const clsDPoint* points = GetPoints(&n);
        return Rectangle(points, n);
    }
    Rectangle bounds;
    if (m_pFeature) m_pFeature->GetBounds(&bounds);
    return bounds;
}

void clsGraphPath::AppendPointsTo(clsPointListHolder* holder, bool skipRepeats) const {
    // The holder gets its list before the stub test, so a stub still leaves the caller with an
    // empty list rather than none.
    if (!holder || (!holder->GetList() && holder->Create(0, nullptr) != 0) || IsStub()) return;
    if (m_pFeature && m_pFeature->IsKindOf(CLASSID_CIRCULAR_ARC)) {
        // The arc's whole geometry, whatever the positions.
        const auto* arc = static_cast<const clsCircularArc*>(m_pFeature);
        clsPointListHolder along;
        arc->CopyGeometryTo(&along, arc->GetRadius() / 50);
        if (!along.GetList()) return;
        // The geometry is copied in the feature's own order, so a path running down the indexes
        // needs it turned round.
        if (m_End.AsDouble() < m_Start.AsDouble()) along.GetMutableList()->Reverse();
        holder->GetMutableList()->AddPointList(along.GetList());
        return;
    }
    std::int32_t n = 0;
    const clsDPoint* points = GetPoints(&n);
    holder->GetMutableList()->AddPoints(n, points, skipRepeats);
}

// ---- clsGraphJunction ----

clsGraphJunction::clsGraphJunction(const clsDPoint& node) : m_nID(++g_nLastJunctionID), m_Node(Rounded(node)) {}

clsGraphJunction::~clsGraphJunction() {
    // The head moves on before the delete, since the link to the next path goes with the path.
    while (clsGraphPath* path = m_pFirstPath) {
        m_pFirstPath = path->m_pNextPath;
        delete path;
    }
}

clsGraphPath* clsGraphJunction::NextPath(const clsGraphPath* path) const {
    return path ? path->m_pNextPath : m_pFirstPath;
}

// Takes ownership of the path. New paths go in front, so a walk along the chain meets the latest
// added first.
void clsGraphJunction::AddPath(clsGraphPath* path) {
    if (!path) return;
    // Read before the push, because afterwards the chain is never empty. Whether a junction has
    // paths is part of its map key, so only the first path makes the graph move it.
    const bool wasTerminal = IsTerminal();
    path->m_pNextPath = m_pFirstPath;
    m_pFirstPath = path;
    if (wasTerminal && m_pGraph) m_pGraph->Rekey(this);
}

std::uint16_t clsGraphJunction::GetPathCount() const {
    std::uint16_t count = 0;
    for (const clsGraphPath* p = m_pFirstPath; p; p = p->m_pNextPath) ++count;
    return count;
}

std::uint16_t clsGraphJunction::GetUntraversedPathCount() const {
    std::uint16_t count = 0;
    for (const clsGraphPath* p = m_pFirstPath; p; p = p->m_pNextPath)
        if (!p->IsTraversed()) ++count;
    return count;
}

std::uint16_t clsGraphJunction::GetStubPathCount() const {
    std::uint16_t count = 0;
    for (const clsGraphPath* p = m_pFirstPath; p; p = p->m_pNextPath)
        if (p->IsStub()) ++count;
    return count;
}

clsGraphPath* clsGraphJunction::FindPath(std::int32_t id) const {
    for (clsGraphPath* p = m_pFirstPath; p; p = p->m_pNextPath)
        if (p->GetID() == id) return p;
    return nullptr;
}

bool clsGraphJunction::HasPath(const clsGraphPath* path) const {
    if (!path) return false;
    for (const clsGraphPath* p = m_pFirstPath; p; p = p->m_pNextPath)
        if (p == path) return true;
    return false;
}

// ---- clsGraph: the junction set ----

clsGraph::clsGraph(std::uint16_t traceRules) : m_pDocument(GetCurrentDoc()) {
    m_DocumentLink.Reset(m_pDocument);
    // Made up front because AddStopPoint does not create the list and would add nothing without
    // one.
    m_StopPoints.Create(0, nullptr);
    SetTraceRules(traceRules);
}

clsGraph::~clsGraph() {
    // The links to the graph end before its junctions are destroyed, so none is still live while
    // they go.
    m_Liveness.Clear();
    DropJunctions();
}

void clsGraph::ReleaseFeatures() {
    for (auto& [id, junction] : m_ByID)
        for (clsGraphPath* path = junction->m_pFirstPath; path; path = path->m_pNextPath)
            if (clsDrawnObject* feature = std::exchange(path->m_pFeature, nullptr)) feature->Release();
}

void clsGraph::DropJunctions() {
    // Made while its document was going, it never watched it: the features were not its own
    // to release.
    if (HasLostDocument())
        for (auto& [id, junction] : m_ByID)
            for (clsGraphPath* path = junction->m_pFirstPath; path; path = path->m_pNextPath) path->m_pFeature = nullptr;
    // This map holds plain pointers to junctions that the other one owns, so it is emptied first
    // and never points at destroyed ones.
    m_ByKey.clear();
    m_ByID.clear();
}

void clsGraph::SetTraceRules(std::uint16_t rules) {
    m_nTraceRules = rules;
    m_nNodeQueryFlags = 0;
    if (rules & trfTX) m_nNodeQueryFlags |= GRAPHQ_ALONG_LINE;
    if (rules & trfClean) m_nNodeQueryFlags |= GRAPHQ_AT_VERTEX;
    if (rules & trfVirtual) m_nNodeQueryFlags |= GRAPHQ_SEGMENT_HITS;
}

clsGraphJunction* clsGraph::FindJunction(const clsDPoint& point, bool terminal) const {
    const clsDPoint probe = Rounded(point);
    // The key's last part says whether the junction has paths, the opposite of terminal. A node
    // can therefore hold a terminal junction and one with paths side by side, and the caller picks
    // which.
    const auto it = m_ByKey.find(Key{probe.x, probe.y, !terminal});
    return it == m_ByKey.end() ? nullptr : it->second;
}

clsGraphJunction* clsGraph::GetOrCreateJunction(const clsDPoint& point, bool terminal, bool* existed) {
    clsGraphJunction* junction = FindJunction(point, terminal);
    if (existed) *existed = junction != nullptr;
    if (junction) return junction;
    auto made = std::make_unique<clsGraphJunction>(point);
    junction = made.get();
    junction->m_pGraph = this;
    // A new junction has no paths, so it is filed as terminal even when the caller asked for one
    // with paths. Until its first AddPath, another call for a junction with paths at the same
    // point does not find it and makes a second one.
    m_ByKey.emplace(KeyOf(junction), junction);
    m_ByID.emplace(junction->GetID(), std::move(made));
    m_nPeakJunctions = std::max(m_nPeakJunctions, GetJunctionCount());
    return junction;
}

clsGraphJunction* clsGraph::FindJunctionByID(std::int32_t id) const {
    const auto it = m_ByID.find(id);
    return it == m_ByID.end() ? nullptr : it->second.get();
}

void clsGraph::AddStopPoint(const clsDPoint& point) {
    // The list keeps its points rounded, and its search tests its exact bounds first: the
    // point is looked for as it will be kept.
    const clsDPoint stop = Rounded(point);
    clsPointList* list = m_StopPoints.GetMutableList();
    if (list && list->CountOccurrences(stop) == 0) list->AddPoint(stop);
}

void clsGraph::ResetTraversed() {
    for (const auto& [id, junction] : m_ByID)
        for (clsGraphPath* p = junction->NextPath(nullptr); p; p = junction->NextPath(p)) p->SetTraversed(false);
}

// The caller owns the result until it hands it to a junction with AddPath. The path reads its
// points into the graph's buffer and so must not be used after the graph is gone.
clsGraphPath* clsGraph::NewPath(clsDrawnObject* feature, const clsPathPosition& start, const clsPathPosition& end) {
    return new clsGraphPath(feature, start, end, &m_Points);
}

void clsGraph::Rekey(clsGraphJunction* junction) {
    // By now the junction has its first path and KeyOf gives the new key, while the map still
    // files it under the old one; the old key has to be spelled out here.
    const Key was{junction->m_Node.x, junction->m_Node.y, false};
    const auto [from, to] = m_ByKey.equal_range(was);
    // Several terminal junctions can share the key, so the entry is told apart by its pointer.
    for (auto it = from; it != to; ++it)
        if (it->second == junction) {
            m_ByKey.erase(it);
            m_ByKey.emplace(KeyOf(junction), junction);
            // Erasing made the iterator invalid, so the loop must not go on.
            return;
        }
}

// Finds the entry by the junction's present key, which matches only because Rekey follows the
// change from no paths to some.
void clsGraph::Destroy(clsGraphJunction* junction) {
    const auto [from, to] = m_ByKey.equal_range(KeyOf(junction));
    for (auto it = from; it != to; ++it)
        if (it->second == junction) {
            m_ByKey.erase(it);
            break;
        }
    // This deletes the junction and its whole chain of paths, so it comes last. Links from other
    // paths to this junction, and the arrival counts of junctions its own paths lead to, are not
    // updated here.
    m_ByID.erase(junction->GetID());
}
