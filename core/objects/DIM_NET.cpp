/*
 * Builds the measured path of a dimension that follows vertices of drawn objects, and keeps it in
 * step as those objects change. References are turned into steps of object and vertex index by
 * walking round a ring, and SetPathPoints turns the steps into the dimension's own points. The
 * base class handles one object with a start, a via that picks the direction, and an end. The
 * derived class chains runs over several objects, which must meet at coinciding points called
 * junctions. Inside a document operation it only flags a rebuild, and the end of the operation
 * validates the chain, deletes the dimension if a junction is broken, and otherwise rebuilds it.
 */
#include "core/objects/DIM_NET.h"

#include <memory>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/GEORECT_ARC.h"
#include "orbel/LINE.h"

namespace {

bool Undoing() {
    const clsCoreDoc* doc = GetCurrentDoc();
    return doc && doc->IsUndoing();
}

bool InDocumentOperation() {
    const clsCoreDoc* doc = GetCurrentDoc();
    return doc && doc->GetOperationDepth() > 0;
}

// Compares object key and index only, not coordinates, so two objects touching at one point still
// count as different vertices.
bool SameVertex(const clsFeaturePointRef& a, const clsFeaturePointRef& b) {
    return a.GetKey() == b.GetKey() && a.GetVertexIndex() == b.GetVertexIndex();
}

// k brought into the ring [first, first + count).
std::int32_t WrapIntoRing(std::int64_t k, std::int32_t first, std::int32_t count) {
    std::int64_t offset = (k - first) % count;
    // The remainder keeps the sign of the dividend, so stepping back past the first index needs
    // this correction. With first 5 and count 4, k = 4 gives offset -1, then 3, which is index 8,
    // the last of the ring. The count must not be zero.
    if (offset < 0) offset += count;
    return static_cast<std::int32_t>(first + offset);
}

bool InRing(std::int32_t k, std::int32_t first, std::int32_t count) {
    // The sum is taken in 64 bits so that a large first plus count cannot overflow.
    return k >= first && static_cast<std::int64_t>(k) < static_cast<std::int64_t>(first) + count;
}

// The steps from vertex s round the ring [first, first + count) by d (+1 or -1) up to goal,
// both included. Every index of the ring comes within one turn, so the walk ends.
void WalkRing(std::vector<clsDimensionPathStep>* steps, clsDrawnObject* object, std::int32_t s, std::int32_t goal,
              std::int32_t d, std::int32_t first, std::int32_t count) {
    // The start goes in before the loop, and the loop steps before it tests, so s equal to goal
    // means a full turn rather than a single step: in the ring 0 to 3 with s = goal = 1 and d = 1
    // the steps are 1, 2, 3, 0, 1. The goal must lie in the ring, or the loop never ends.
    steps->push_back({object, s});
    std::int32_t k = s;
    do {
        k = WrapIntoRing(static_cast<std::int64_t>(k) + d, first, count);
        steps->push_back({object, k});
    } while (k != goal);
}

// The junction rule of the path: wherever the references pass from one object to another
// after an attached reference.
std::vector<clsDimensionJunction> JunctionsOf(const std::vector<clsFeaturePointRef>& references) {
    std::vector<clsDimensionJunction> junctions;
    for (std::size_t i = 1; i < references.size(); ++i) {
        const clsFeaturePointRef& previous = references[i - 1];
        const clsFeaturePointRef& current = references[i];
        // The test looks at the earlier reference only. For A3, A7, B0, B4 the one junction is A7
        // to B0.
        if (current.GetKey() == previous.GetKey() || previous.IsUnattached()) continue;
        junctions.push_back({previous.GetObject(), previous.GetVertexIndex(), current.GetObject(),
                             current.GetVertexIndex()});
    }
    return junctions;
}

// A junction holds only if both objects exist, both vertices can be read and their points compare
// equal. An object that can no longer be found therefore breaks the chain.
bool JunctionHolds(const clsDimensionJunction& junction) {
    if (!junction.object || !junction.next) return false;
    clsDPoint a, b;
    return junction.object->GetPoint(junction.vertex, &a) == 0 && junction.next->GetPoint(junction.nextVertex, &b) == 0 &&
           a == b;
}

}  // namespace

// ---- clsNetworkDimensionBase ----

clsNetworkDimensionBase::clsNetworkDimensionBase() { AddRef(clsFeaturePointRef()); }

clsNetworkDimensionBase::clsNetworkDimensionBase(std::int32_t id, const clsFeaturePointRef& start,
                                                 const clsFeaturePointRef& via, const clsFeaturePointRef& end) {
    SetID(id);
    // The default base state may already hold references, so they are dropped to put start, via
    // and end at indexes 0, 1 and 2, where the other methods read them.
    ClearRefs();
    AddRef(start);
    AddRef(via);
    AddRef(end);
    RebuildGeometry();
}

clsNetworkDimensionBase::~clsNetworkDimensionBase() {
    // The most derived destructor runs first and its ID must stay, so a base destructor writes its
    // own only if none has been set yet.
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_NETWORK_DIMENSION_BASE;
}

// Creates the copy when no target is given. A target of another class gets only what its own
// CopyFrom takes over.
clsDrawnObject* clsNetworkDimensionBase::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsNetworkDimensionBase;
    if (target->IsKindOf(CLASSID_NETWORK_DIMENSION_BASE))
        static_cast<clsNetworkDimensionBase*>(target)->Assign(this);
    else
        target->CopyFrom(this);
    return target;
}

std::int32_t clsNetworkDimensionBase::GetClassID() const { return CLASSID_NETWORK_DIMENSION_BASE; }

bool clsNetworkDimensionBase::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_NETWORK_DIMENSION_BASE || clsDimension::IsKindOf(classID);
}

clsNetworkDimensionBase* clsNetworkDimensionBase::Assign(const clsDimension* other) {
    clsDimension::CopyFrom(other);
    return this;
}

void clsNetworkDimensionBase::SetRefs(const clsFeaturePointRef& start, const clsFeaturePointRef& via,
                                      const clsFeaturePointRef& end) {
    // Only the last reference goes through the rebuilding call, so that no path is built from a
    // mix of old and new references.
    SetRef(0, start);
    SetRef(1, via);
    SetRefAndRebuild(2, end);
}

void clsNetworkDimensionBase::RebuildGeometry() {
    // A default-constructed dimension holds a single reference and has no path yet. This and the
    // later early returns leave the present points as they are.
    if (GetRefCount() < 3) return;
    const clsFeaturePointRef start = GetRef(0);
    const clsFeaturePointRef via = GetRef(1);
    const clsFeaturePointRef end = GetRef(GetRefCount() - 1);
    clsDrawnObject* target = start.GetObject();
    if (!target) return;
    const std::int32_t s = start.GetVertexIndex();
    const std::int32_t e = end.GetVertexIndex();
    // The ring is the whole vertex list unless the target is a polygon with several rings; then
    // only the ring holding the start is walked. Other rings share the same index list, so first
    // need not be 0.
    clsRingRange ring(0, target->GetCount());
    if (target->IsKindOf(CLASSID_NT_POLYGON)) ring = static_cast<clsNTPolygon*>(target)->GetRingRangeOfPoint(s);
    // Both ends must lie in the ring, or the walk would never meet the end.
    if (ring.count <= 0 || !InRing(s, ring.first, ring.count) || !InRing(e, ring.first, ring.count)) return;
    // The via never becomes a goal of the walk; it only decides which of the two ways round leads
    // from start to end.
    const std::int32_t d =
        ValueInPeriodicRange(s, e, via.GetVertexIndex(), static_cast<double>(ring.first) + ring.count, ring.first);

    std::vector<clsDimensionPathStep> steps;
    WalkRing(&steps, target, s, e, d, ring.first, ring.count);
    Notify(NOTIFY_GEOMETRY_CHANGING, this);
    SetPathPoints(steps);
}

void clsNetworkDimensionBase::SetPathPoints(const std::vector<clsDimensionPathStep>& steps) {
    // Notifications stay off while the points are removed and added again, so listeners do not
    // react to a half-built path.
    SuspendNotifications();
    RemoveAllPoints();
    clsDPoint previous;
    bool any = false;
    for (const clsDimensionPathStep& step : steps) {
        clsDPoint point;
        if (step.object->GetPoint(step.vertex, &point) != 0) continue;
        // Only neighbours are compared. At a junction the last vertex of one object and the first
        // of the next coincide and give one point: A, B, B, C becomes A, B, C, while A, B, A keeps
        // all three.
        if (any && point == previous) continue;
        AddPoint(point);
        previous = point;
        any = true;
    }
    ResumeNotifications();
}

bool clsNetworkDimensionBase::IsValid() const {
    if (GetRefCount() < 3) return false;
    const clsFeaturePointRef start = GetRef(0);
    const clsFeaturePointRef via = GetRef(1);
    const clsFeaturePointRef end = GetRef(GetRefCount() - 1);
    if (start.GetKey() != via.GetKey() || start.GetKey() != end.GetKey()) return false;
    // A via on either end could not tell the two directions apart. Start and end may be equal,
    // which measures a full turn.
    if (via.GetVertexIndex() == start.GetVertexIndex() || via.GetVertexIndex() == end.GetVertexIndex()) return false;
    const clsDrawnObject* target = start.GetObject();
    if (target && target->IsKindOf(CLASSID_NT_POLYGON)) {
        const auto* polygon = static_cast<const clsNTPolygon*>(target);
        // Vertices in different rings of one polygon have no walk between them, and a negative
        // ring number means the start is in no ring at all.
        const std::int32_t ring = polygon->RingOfPoint(start.GetVertexIndex());
        if (ring < 0 || polygon->RingOfPoint(via.GetVertexIndex()) != ring ||
            polygon->RingOfPoint(end.GetVertexIndex()) != ring)
            return false;
    }
    return true;
}

void clsNetworkDimensionBase::OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) {
    clsDimension::OnNotify(code, parameter, sender, stop);
    if (code != NOTIFY_POINT_MOVED || !parameter || Undoing() || IsMarkedDeleted()) return;
    const auto* record = static_cast<const clsFeatureChangeRecord*>(parameter);
    if (!record->object) return;
    // A referenced vertex went through the reference update; a moved vertex inside the
    // path changes the measurement all the same.
    const clsObjectKey key = record->object->GetKey();
    // There is no test whether the moved vertex lies on the path; any vertex not held by a
    // reference leads to a rebuild.
    for (const clsFeaturePointRef& ref : GetRefs())
        if (ref.GetKey() == key && ref.GetVertexIndex() == record->first) return;
    Notify(NOTIFY_GEOMETRY_CHANGING, this);
    RebuildGeometry();
    Notify(NOTIFY_DIMENSION_CHANGED, this);
}

// Returns -1 without change: the ends are set through references, together with a via, and not one
// at a time.
std::int32_t clsNetworkDimensionBase::SetStartTarget(clsDrawnObject*, std::int32_t) { return -1; }
std::int32_t clsNetworkDimensionBase::SetEndTarget(clsDrawnObject*, std::int32_t) { return -1; }

clsLine clsNetworkDimensionBase::GetLine() const {
    clsDPoint first;
    // Vertex 0 exists only once a path has been built, so an empty dimension falls back on the
    // inherited line.
    if (GetCount() == 0) return clsDimension::GetLine();
    GetVertex(0, &first);
    return clsLine(first, 1.0, 0.0);
}

// Length and bearing follow from the referenced vertices, so setting them has no effect.
void clsNetworkDimensionBase::SetLength(double) {}
void clsNetworkDimensionBase::SetBearing(BinaryAngle) {}

std::int32_t clsNetworkDimensionBase::Divide(std::int32_t count, std::int32_t type, const char* shapeName) {
    if (type != 0) return -1;
    return clsDimension::Divide(count, type, shapeName);
}

// Moves the end in one of two ways. Without a tap it goes as far as the target allows in the
// present direction; with a tap it goes to a vertex at the tapped place, inserted if need be.
// Every -1 return comes before anything has been changed.
std::int32_t clsNetworkDimensionBase::MoveEnd() {
    if (GetRefCount() < 3) return -1;
    clsFeaturePointRef start = GetRef(0);
    clsFeaturePointRef via = GetRef(1);
    clsFeaturePointRef end = GetRef(2);
    clsDrawnObject* target = start.GetObject();
    if (!target) return -1;
    clsCoreDoc* doc = GetCurrentDoc();
    clsTap tap;
    if (!doc || doc->GetTapStack()->GetAt(0, &tap) != 0) {
        const std::int32_t n = target->GetCount();
        // A closed target has no last vertex to stop at, so the end returns to the start and the
        // path becomes a full turn. On an open one, start 2 and via 3 run up to n - 1, while start
        // 3 and via 2 run down to 0.
        if (target->IsClosed()) {
            end = start;
        } else if (start.GetVertexIndex() < via.GetVertexIndex()) {
            clsDPoint last;
            target->GetPoint(n - 1, &last);
            end.Set(last, target, n - 1);
        } else {
            clsDPoint first;
            target->GetPoint(0, &first);
            end.Set(first, target, 0);
        }
    } else {
        clsFeatureList hits;
        clsTapHitQuery query(&hits);
        query.SetRect(tap.GetHitRectangle());
        doc->RunQuery(&query, -1);
        if (!hits.Contains(target) || !target->IsKindOf(CLASSID_FEATURE)) return -1;
        auto* feature = static_cast<clsFeature*>(target);
        // The record is created before the first insertion so that it can hold the feature as it
        // was. It goes to the undo manager if a vertex was added and is deleted otherwise.
        auto* record = new clsFeatureChangeUndo(doc, target, 1);
        bool inserted = false;
        clsDPoint tapped;
        std::int32_t tappedIndex = 0;
        std::int32_t next = 0;
        // Each pass puts the tap on a vertex and checks that it is not the start's direct
        // neighbour, because that neighbour becomes the via. With start 3 and direction +1, a tap
        // on vertex 4 makes a midpoint the new 4 and moves the tapped vertex to 5; the second pass
        // finds next = 4 and tappedIndex = 5 and stops.
        for (;;) {
            const std::int32_t put = feature->InsertVertexNear(tap.GetPoint(), &tapped, &tappedIndex, nullptr, false, false);
            if (put == FEATURE_NOT_INSERTED) break;
            if (put == 0) inserted = true;
            // The references followed the insertion.
            const std::int32_t s = GetRef(0).GetVertexIndex();
            const std::int32_t v = GetRef(1).GetVertexIndex();
            const std::int32_t e = GetRef(2).GetVertexIndex();
            const std::int32_t n = feature->GetCount();
            // Direction and neighbour are worked out again in each pass, since an insertion shifts
            // the indexes behind it.
            const std::int32_t d = ValueInPeriodicRange(s, e, v, n, 0);
            next = (s + d) % n;
            // Going backwards from vertex 0 gives -1, which stands for the last vertex.
            if (next < 0) next = n - 1;
            if (tappedIndex != next) break;
            // The tap is on the vertex right after the start: a vertex between them keeps
            // the via apart from the end.
            clsDPoint a, b;
            feature->GetPoint(s, &a);
            feature->GetPoint(next, &b);
            const clsDPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2, UNASSIGNED_DOUBLE, a.Precision());
            // Nothing inserted (the two vertices coincide, or the feature refuses the point):
            // stop rather than loop.
            if (feature->InsertVertexNear(middle, nullptr, nullptr, nullptr, false, false) != 0) break;
            inserted = true;
        }
        // The copy taken at the top may carry an old index after the insertions, so the start is
        // read again before it is passed to SetRefs.
        start = GetRef(0);
        clsDPoint nextPoint;
        feature->GetPoint(next, &nextPoint);
        via.Set(nextPoint, target, next);
        end.Set(tapped, target, tappedIndex);
        if (inserted)
            doc->GetUndoManager().AddAsTransaction(UNDO_INSERT_POINTS, record);
        else
            delete record;
    }
    SetRefs(start, via, end);
    Notify(NOTIFY_DIMENSION_CHANGED, this);
    return 0;
}

std::int32_t clsNetworkDimensionBase::IntersectSegment(clsSegmentProbe* probe) {
    return CrossPath(PointsOf(*this), probe);
}

// Succeeds only if exactly one piece of the path meets the object. The search stops at the second
// hit, since the answer is then settled. The first hit is written to the probe at once, so its
// point, angle and segment mean something only when 0 is returned; both no hit and several hits
// give -3.
std::int32_t clsNetworkDimensionBase::IntersectObject(clsSegmentProbe* probe) {
    if (!probe || !probe->object) return -1;
    const std::vector<clsDPoint> p = PointsOf(*this);
    std::int32_t accepted = 0;
    for (std::size_t i = 1; i < p.size() && accepted < 2; ++i) {
        // Two equal points span no segment and give the probe no direction.
        if (p[i] == p[i - 1]) continue;
        clsSegmentProbe piece;
        piece.start = p[i - 1];
        piece.end = p[i];
        piece.rect = probe->rect;
        piece.infinite = probe->infinite;
        if (probe->object->IntersectSegment(&piece) != 0) continue;
        if (++accepted == 1) {
            probe->point = piece.point;
            probe->angle = piece.angle;
            probe->segment = piece.segment;
        }
    }
    return accepted == 1 ? 0 : -3;
}

// ---- clsNetworkDimension ----

clsNetworkDimension::clsNetworkDimension() : m_bDeferred(InDocumentOperation() ? 1 : 0) {}

// The default constructor runs first, so m_bDeferred already tells whether an operation is open
// when RebuildGeometry is called below. A dimension created in mid-operation would otherwise miss
// the deferral, as the begin notification has already gone out.
clsNetworkDimension::clsNetworkDimension(std::int32_t id, const std::vector<clsFeaturePointRef>& references)
    : clsNetworkDimension() {
    SetID(id);
    ClearRefs();
    for (const clsFeaturePointRef& ref : references) AddRef(ref);
    // A deferred dimension keeps its rebuild pending, so that the end of the operation
    // builds its first path.
    RebuildGeometry();
}

clsNetworkDimension::~clsNetworkDimension() {
    m_Junctions.clear();
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_NETWORK_DIMENSION;
}

clsDrawnObject* clsNetworkDimension::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsNetworkDimension;
    // Tries the most derived class first, so that a target of this class goes through its own
    // Assign; a plain base target takes the base one.
    if (target->IsKindOf(CLASSID_NETWORK_DIMENSION))
        static_cast<clsNetworkDimension*>(target)->Assign(this);
    else if (target->IsKindOf(CLASSID_NETWORK_DIMENSION_BASE))
        static_cast<clsNetworkDimensionBase*>(target)->Assign(this);
    else
        target->CopyFrom(this);
    return target;
}

std::int32_t clsNetworkDimension::GetClassID() const { return CLASSID_NETWORK_DIMENSION; }

bool clsNetworkDimension::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_NETWORK_DIMENSION || clsNetworkDimensionBase::IsKindOf(classID);
}

// Neither m_Junctions nor the deferral flags are copied here.
clsNetworkDimension* clsNetworkDimension::Assign(const clsNetworkDimension* other) {
    clsNetworkDimensionBase::Assign(other);
    return this;
}

std::int32_t clsNetworkDimension::MoveEnd() { return -1; }

void clsNetworkDimension::SetNodes() { CORE_REPORT(CORE_ERROR, "clsNetworkDimension::SetNodes() NIY"); }

// Appends the walk over one object. An unattached end means the run has only two distinct
// vertices: via is then the goal itself. With three, end is the goal and via only picks the
// direction. On false nothing has been appended.
bool clsNetworkDimension::AppendRun(std::vector<clsDimensionPathStep>* steps, const clsFeaturePointRef& start,
                                    const clsFeaturePointRef& via, const clsFeaturePointRef& end) {
    clsDrawnObject* target = start.GetObject();
    if (!target) return false;
    const std::int32_t n = target->GetCount();
    const auto inList = [n](std::int32_t k) { return k >= 0 && k < n; };
    // An index no vertex has (a point the reference no longer finds) gives no walk.
    if (!inList(start.GetVertexIndex()) || !inList(via.GetVertexIndex()) ||
        (!end.IsUnattached() && !inList(end.GetVertexIndex())))
        return false;
    clsRingSpan span;
    // The ring is taken from the via, and the other indexes are folded into it below, so the goal
    // is sure to be met.
    target->GetRingRange(&span, via.GetVertexIndex());
    if (span.first == UNASSIGNED_LONG || span.last < span.first) return false;
    const std::int32_t first = span.first;
    const std::int32_t count = span.last - span.first + 1;
    const std::int32_t s = WrapIntoRing(start.GetVertexIndex(), first, count);
    const std::int32_t v = WrapIntoRing(via.GetVertexIndex(), first, count);
    std::int32_t goal = v;
    // With two vertices the walk follows index order and does not cross the seam of the ring: 2 to
    // 5 gives 2, 3, 4, 5, and 5 to 2 gives the reverse.
    std::int32_t d = s < v ? 1 : -1;
    if (!end.IsUnattached()) {
        goal = WrapIntoRing(end.GetVertexIndex(), first, count);
        d = ValueInPeriodicRange(s, goal, v, static_cast<double>(first) + count, 0);
    }
    WalkRing(steps, target, s, goal, d, first, count);
    return true;
}

// Cuts the references into runs on the same object and walks each in turn. A3, A7, B0, B4 gives
// the steps A3 to A7, then B0 to B4. An empty list, or a run that cannot be walked, returns false,
// and steps may then hold the earlier runs, so the caller must drop them.
bool clsNetworkDimension::BuildPath(const std::vector<clsFeaturePointRef>& references,
                                    std::vector<clsDimensionPathStep>* steps,
                                    std::vector<clsDimensionJunction>* junctions) {
    steps->clear();
    *junctions = JunctionsOf(references);
    clsFeaturePointRef previous;
    clsFeaturePointRef start, via, end;
    std::int32_t distinct = 0;
    bool open = false;
    const auto closeRun = [&]() {
        // One vertex alone on an object gives no stretch to measure, so the whole path fails.
        if (distinct < 2) return false;
        return AppendRun(steps, start, via, end);
    };
    for (const clsFeaturePointRef& current : references) {
        if (open && current.GetKey() == previous.GetKey()) {
            // A repeat of the preceding vertex is not counted. From the third distinct one on,
            // each overwrites the end, so the last wins and the second stays the via.
            if (current.GetVertexIndex() != previous.GetVertexIndex()) {
                ++distinct;
                if (distinct == 2)
                    via = current;
                else
                    end = current;
            }
        } else {
            if (open && !closeRun()) return false;
            start = current;
            via = clsFeaturePointRef();
            end = clsFeaturePointRef();
            distinct = 1;
            open = true;
        }
        previous = current;
    }
    // The loop closes a run only when the next one starts, so the last run is closed here.
    return open && closeRun();
}

void clsNetworkDimension::RebuildGeometry() {
    // References can be in an unfinished state during an operation; the flag makes EndDeferral do
    // the work once they have settled.
    if (m_bDeferred) {
        m_bRebuildPending = 1;
        return;
    }
    std::vector<clsDimensionPathStep> steps;
    std::vector<clsDimensionJunction> junctions;
    // A path that cannot be walked would measure only part of the chain: the last good
    // points stay.
    if (!BuildPath(GetRefs(), &steps, &junctions)) return;
    // Stored only after a successful build, so the list belongs to the same path as the points. A
    // failed build also leaves m_bRebuildPending as it was.
    m_Junctions = std::move(junctions);
    Notify(NOTIFY_GEOMETRY_CHANGING, this);
    SetPathPoints(steps);
    Notify(NOTIFY_GEOMETRY_CHANGED, this);
    m_bRebuildPending = 0;
}

bool clsNetworkDimension::IsValid() const {
    // Objects may be apart for a while during an operation, so no verdict is given until it ends.
    // Afterwards a chain on a single object has no junctions and passes.
    if (m_bDeferred) return true;
    // The junctions as the references give them now: a stored list from the last path
    // would still name vertex indexes that an insertion or a split has since moved.
    for (const clsDimensionJunction& junction : JunctionsOf(GetRefs()))
        if (!JunctionHolds(junction)) return false;
    return true;
}

// Lifts the deferral for one check, because IsValid would otherwise answer true without looking,
// and then puts the flag back.
bool clsNetworkDimension::IsValidNow() {
    const std::uint8_t deferred = m_bDeferred;
    m_bDeferred = 0;
    const bool valid = IsValid();
    m_bDeferred = deferred;
    return valid;
}

void clsNetworkDimension::OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) {
    clsNetworkDimensionBase::OnNotify(code, parameter, sender, stop);
    if (Undoing()) return;
    switch (code) {
        // A split is followed at once, even while rebuilds are deferred, because the record
        // describes the state right after the hand-over.
        case NOTIFY_POINTS_HANDED_OVER: FollowSplit(parameter); break;
        case NOTIFY_OPERATION_BEGUN: m_bDeferred = 1; break;
        case NOTIFY_OPERATION_ENDED: EndDeferral(); break;
        default: break;
    }
}

// Keeps the chain joined when a feature is split in two, by adding a reference to the split point
// on each half. With A2, B7 left after the split and the split point at A5 and B0, the list
// becomes A2, A5, B0, B7, so that A5 and B0 form a valid junction.
void clsNetworkDimension::FollowSplit(void* parameter) {
    if (!parameter) return;
    // Comes before the references are touched, so that the change is recorded from their old
    // state.
    RecordChange(false);
    const auto* record = static_cast<const clsFeatureHandOverRecord*>(parameter);
    clsFeature* split = record->object;
    clsFeature* piece = record->second;
    if (!split || !piece) {
        // The flag is set even when the split cannot be followed, so that EndDeferral checks the
        // chain and removes the dimension if it no longer holds together.
        m_bRebuildPending = 1;
        return;
    }
    const clsObjectKey splitKey = split->GetKey();
    const clsObjectKey pieceKey = piece->GetKey();
    const std::vector<clsFeaturePointRef>& refs = GetRefs();
    std::size_t at = 0;
    while (at < refs.size() && refs[at].GetKey() != splitKey && refs[at].GetKey() != pieceKey) ++at;
    clsDPoint point;
    // The vertex at first + count on the split feature supplies the split point; without it, or
    // without a reference to either half, there is nothing to insert.
    if (at == refs.size() ||
        split->GetPoint(static_cast<std::int32_t>(static_cast<std::int64_t>(record->first) + record->count), &point) !=
            0) {
        m_bRebuildPending = 1;
        return;
    }
    // Moves past the first run on either half; the new references go directly behind it, before
    // whatever follows in the chain.
    const clsObjectKey runKey = refs[at].GetKey();
    while (at < refs.size() && refs[at].GetKey() == runKey) ++at;

    // Each feature's reference at the split point, the one continuing the run first.
    clsFeaturePointRef onSplit, onPiece;
    // The index is left unassigned and then looked up from the point, since each half numbers its
    // vertices separately.
    onSplit.Set(point, splitKey.GetAreaID(), splitKey.GetID(), UNASSIGNED_LONG);
    split->IndexOf(&onSplit, POINT_INDEX_START);
    onPiece.Set(point, pieceKey.GetAreaID(), pieceKey.GetID(), UNASSIGNED_LONG);
    piece->IndexOf(&onPiece, POINT_INDEX_START);
    const clsFeaturePointRef ordered[2] = {runKey == pieceKey ? onPiece : onSplit,
                                           runKey == pieceKey ? onSplit : onPiece};
    auto position = static_cast<std::int32_t>(at);
    for (const clsFeaturePointRef& ref : ordered) {
        bool held = false;
        // The list is read afresh for each candidate, so an earlier insertion is seen too. A
        // reference already held is skipped, and the position advances only on insertion.
        for (const clsFeaturePointRef& existing : GetRefs()) held = held || SameVertex(existing, ref);
        if (held) continue;
        InsertRef(position++, ref);
    }
    m_bRebuildPending = 1;
}

void clsNetworkDimension::EndDeferral() {
    // Must be cleared first: while it is set, IsValid answers true and RebuildGeometry merely sets
    // the pending flag again.
    m_bDeferred = 0;
    if (!m_bRebuildPending) return;
    // Validity is checked before the rebuild, so a chain whose objects no longer meet is deleted
    // instead of measured.
    if (!IsMarkedDeleted() && !IsValid()) MarkDeleted();
    if (IsMarkedDeleted()) return;
    // Runs from the back so that a removal does not shift the pairs still to be compared. In A2,
    // A5, A5, B0 the second A5 goes and the earlier one stays.
    for (std::int32_t i = GetRefCount() - 1; i >= 1; --i)
        if (SameVertex(GetRef(i), GetRef(i - 1))) RemoveRef(i);
    RebuildGeometry();
}
