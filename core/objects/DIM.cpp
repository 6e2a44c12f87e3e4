/*
 * Keeps a dimension, a line measured between points of other objects, in step with those objects,
 * and changes the objects when the measurement is edited. The references in m_Refs are the source,
 * and RebuildGeometry makes the drawn points from them. Notices from measured objects enter at
 * OnNotify, update the references and end in Conclude, which rebuilds and announces the dimension
 * or marks it deleted. Edits run the other way: SetLength and SetBearing work out a new end point,
 * and MoveRefWithEffect changes the target inside an undo transaction. m_Connected records the
 * holds on targets separately from the references, so the two must be kept in step.
 */
#include "core/objects/DIM.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM_internal.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/DXFORM.h"

namespace {

// The reference kept at its point with no object.
clsFeaturePointRef Unattached(const clsFeaturePointRef& reference) {
    // The point is kept so that the dimension can still be drawn where it was after its object has
    // gone.
    clsFeaturePointRef out;
    out.Set(reference.GetPoint(), UNASSIGNED_LONG, UNASSIGNED_LONG, UNASSIGNED_LONG);
    return out;
}

// The reference moved to another point, keeping its key and vertex.
clsFeaturePointRef MovedTo(const clsFeaturePointRef& reference, const clsDPoint& point) {
    clsFeaturePointRef out;
    out.Set(point, reference.GetKey().GetAreaID(), reference.GetKey().GetID(), reference.GetVertexIndex());
    return out;
}

double Direction(const clsDPoint& from, const clsDPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// The result lies in 0 to TWO_PI with both ends possible, since exactly TWO_PI is left alone. For
// example, -PI/2 becomes 3*PI/2.
double IntoFullTurn(double a) {
    while (a < 0.0) a += TWO_PI;
    while (a > TWO_PI) a -= TWO_PI;
    return a;
}

// Here -PI and PI both stay as they are, while 3*PI/2 becomes -PI/2.
double IntoHalfTurns(double a) {
    while (a < -PI) a += TWO_PI;
    while (a > PI) a -= TWO_PI;
    return a;
}

// The first usable point replaces the rectangle instead of joining it, so whatever the rectangle
// held before does not widen the result. Points with a null ordinate are skipped and leave the
// empty flag as it was.
void AddToRect(Rectangle* rect, bool* empty, const clsDPoint& p) {
    if (IsNullOrdinate(p.x) || IsNullOrdinate(p.y)) return;
    if (*empty) {
        *rect = Rectangle(p, 0.0, 0.0);
        *empty = false;
        return;
    }
    rect->Union(Rectangle(p, 0.0, 0.0));
}

}  // namespace

// ---- Construction ----

clsDimension::clsDimension() : clsDrawnObject(0) {
    // Two blank references give the list a start and an end from the outset, which SetEnds relies
    // on when it writes the first and the last entry.
    AddRef(clsFeaturePointRef());
    AddRef(clsFeaturePointRef());
}

clsDimension::clsDimension(std::int32_t id, const clsFeaturePointRef& start, const clsFeaturePointRef& end)
    : clsDrawnObject(id) {
    // The references must be in place before RebuildGeometry, which takes the points from them.
    AddRef(start);
    AddRef(end);
    RebuildGeometry();
}

clsDimension::~clsDimension() {
    // The handlers come off the targets first, so no target can call back into a destroyed
    // dimension. The class ID below is written just when it is still 0, which keeps the value a
    // derived destructor set earlier.
    DisconnectTargets();
    m_Refs.clear();
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_DIMENSION;
}

clsCoreDoc* clsDimension::CurrentDoc() const { return GetCurrentDoc(); }

// ---- Drawn-object operations ----

clsWrapperBase* clsDimension::CreateWrapper() { return NewMapDimensionWrapper(); }

clsWrapperPool* clsDimension::GetWrapperPool() { return GetDimensionWrapperPool(); }

// Runs through the references once their objects can be looked up. A reference that names an
// object but finds none is turned into a floating one at the same point, and the dimension is then
// marked deleted, after the loop, so the remaining references are still handled.
void clsDimension::ReconnectAnnotation() {
    bool lost = false;
    for (std::size_t i = 0; i < m_Refs.size(); ++i) {
        if (clsDrawnObject* object = m_Refs[i].GetObject()) {
            ConnectTarget(object);
        } else if (!m_Refs[i].IsUnattached()) {
            m_Refs[i] = Unattached(m_Refs[i]);
            lost = true;
        }
    }
    if (lost && !IsMarkedDeleted()) MarkDeleted();
    clsDrawnObject::ReconnectAnnotation();
}

// With no target given, the caller gets a new dimension to own. A target of another class is left
// to the base class.
clsDrawnObject* clsDimension::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsDimension();
    auto* dimension = dynamic_cast<clsDimension*>(target);
    if (!dimension) return clsDrawnObject::Clone(target);
    dimension->CopyFrom(this);
    return target;
}

clsDrawnObject* clsDimension::CopyFrom(const clsDrawnObject* other) {
    if (const auto* dimension = dynamic_cast<const clsDimension*>(other)) return CopyFrom(dimension);
    return clsDrawnObject::CopyFrom(other);
}

clsDimension* clsDimension::CopyFrom(const clsDimension* other) {
    if (!other || other == this) return this;
    if (IsMarkedDeleted()) CORE_REPORT(CORE_ERROR, "Cloning dimension marked for deletion");
    // The holds on the old targets go before the references are overwritten, and ConnectTargets
    // then takes new ones from the copied references. It also switches following on, so a copy
    // that must stay still needs StopFollowing afterwards.
    DisconnectTargets();
    CopyDimensionState(*other);
    ConnectTargets();
    clsDrawnObject::CopyFrom(other);
    return this;
}

// m_Connected, m_bFollowing and m_nLastUndoSerial are not copied: they describe one dimension's
// own holds and undo bookkeeping. A copied m_Connected would lead to releases of references the
// copy never took.
void clsDimension::CopyDimensionState(const clsDimension& other) {
    m_Refs = other.m_Refs;
    m_Grid.Assign(other.m_Grid);
    m_nGridExtentVisible = other.m_nGridExtentVisible;
    m_bMarkedDeleted = other.m_bMarkedDeleted;
    m_bMadeReferenceMeasurement = other.m_bMadeReferenceMeasurement;
    m_dGroundMeasurement = other.m_dGroundMeasurement;
    m_nEffect = other.m_nEffect;
    m_Plus = other.m_Plus;
}

std::int32_t clsDimension::GetClassID() const { return CLASSID_DIMENSION; }

bool clsDimension::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_DIMENSION || clsDrawnObject::IsKindOf(classID);
}

clsDPoint* clsDimension::GetPosition(clsDPoint* out) const {
    ::Rectangle bounds;
    GetBounds(&bounds);
    *out = bounds.Origin();
    return out;
}

::Rectangle* clsDimension::GetBounds(::Rectangle* out) const {
    clsDrawnObject::GetBounds(out);
    if (m_Grid.GetExtentAcrossA() == 0.0 && m_Grid.GetExtentAlongMin() == 0.0 && m_Grid.GetExtentAcrossB() == 0.0 &&
        m_Grid.GetExtentAlongMax() == 0.0) {
        // An extent of four zeros counts as not yet set and gets a size from the length, even
        // though the method is const. A length of 12 gives -6, -4, 6 and 16: half the length to
        // either side and a third beyond each end.
        const double length = GetMeasurement();
        m_Grid.SetExtent(-length / 2, -length / 3, length / 2, length + length / 3);
        m_Grid.SetParallels(0.0, 0.0);
    }
    if (HasGrid() || m_nGridExtentVisible == 1) {
        clsDPoint corners[4];
        GetGridOutline(corners);
        // Without points the base bounds hold nothing to keep, so the first grid corner replaces
        // them.
        bool empty = GetCount() == 0;
        for (const clsDPoint& corner : corners) AddToRect(out, &empty, corner);
    }
    return out;
}

std::vector<clsDPoint> clsDimension::PointsOf(const clsDrawnObject& object) {
    const std::int32_t n = object.GetCount();
    std::vector<clsDPoint> p(static_cast<std::size_t>(std::max(n, 0)));
    // A partial read is treated as a failure and gives an empty vector, so callers never see
    // points that were not filled in.
    if (n > 0 && object.GetPoints(p.data(), 0, n) != n) p.clear();
    return p;
}

// Tests the probe against each piece of the path and answers 0 for a hit, -3 for none. With a
// collector every crossing is added and the probe ends up holding the last one; without one it
// holds the first along the path. Crossings on pieces 0 and 2 thus leave probe->segment at 2 or 0.
std::int32_t clsDimension::CrossPath(const std::vector<clsDPoint>& path, clsSegmentProbe* probe) {
    if (!probe) return -3;
    const clsSegment probeSegment(probe->start, probe->end);
    bool found = false;
    for (std::size_t i = 1; i < path.size(); ++i) {
        // Two equal points give no direction to intersect with.
        if (path[i] == path[i - 1]) continue;
        const clsSegment segment(path[i - 1], path[i]);
        clsDPoint crossing;
        // The intersection is taken between unbounded lines, so the tests that follow must narrow
        // it to the probe's rectangle, to this piece and, unless the probe is infinite, to the
        // stretch between its own ends.
        if (!segment.clsLine::Intersect(probeSegment, &crossing)) continue;
        if (!probe->rect.Contains(crossing) || !segment.Contains(crossing)) continue;
        if (!probe->infinite && !probeSegment.Contains(crossing)) continue;
        if (found && !probe->collector) break;
        found = true;
        probe->segment = static_cast<std::int32_t>(i - 1);
        probe->point = crossing;
        probe->angle = LineAngleBetween(segment.GetBinaryAngle(), probeSegment.GetBinaryAngle());
        if (probe->collector) {
            const clsIntersectionEntry entry{crossing, probe->angle, probe->segment};
            probe->collector->Add(&entry);
        }
    }
    return found ? 0 : -3;
}

// The dimension is tested as one straight line from first to last point; points in between play no
// part.
std::int32_t clsDimension::IntersectSegment(clsSegmentProbe* probe) {
    if (GetCount() < 2) return -3;
    clsDPoint first, last;
    GetFirstPoint(&first);
    GetLastPoint(&last);
    return CrossPath({first, last}, probe);
}

std::int32_t clsDimension::IntersectObject(clsSegmentProbe* probe) {
    // The caller fills in the object and the rest of the probe; just its start and end are
    // overwritten here with the ends of the dimension.
    if (!probe || !probe->object || GetCount() < 2) return -3;
    GetFirstPoint(&probe->start);
    GetLastPoint(&probe->end);
    return probe->object->IntersectSegment(probe) == 0 ? 0 : -3;
}

// ---- Following the targets ----

void clsDimension::OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) {
    clsCoreDoc* doc = CurrentDoc();
    // While the document is undoing, notices are dropped before any case runs, so that following a
    // restored object neither records a new change nor marks the dimension deleted.
    if (doc && doc->IsUndoing()) return;
    switch (code) {
        case NOTIFY_DRAG_BEGIN:
            RecordChange(false);
            return;
        case NOTIFY_GEOMETRY_CHANGED:
        case NOTIFY_COMMITTED:
        case NOTIFY_MOVED:
        case NOTIFY_TRANSFORMED:
            // The object concerned is the parameter when there is one, otherwise the sender.
            FollowObject(parameter ? parameter : sender);
            return;
        case NOTIFY_NTPOLYGON_MERGED:
            FollowObject(parameter ? static_cast<clsNTPolygonMergeRecord*>(parameter)->polygon : sender);
            return;
        case NOTIFY_REMOVING:
            DropTarget(parameter ? parameter : sender);
            return;
        case NOTIFY_WRAPPER_REATTACH:
            // The object replaced is the record's old one.
            DropTarget(parameter ? static_cast<clsObjectReplacement*>(parameter)->oldObject : sender);
            return;
        case NOTIFY_POINT_MOVED:
        case NOTIFY_POINTS_ADDED:
        case NOTIFY_REBIND:
        case NOTIFY_POINTS_REMOVED:
        case NOTIFY_REVERSED:
        case NOTIFY_ROTATED:
            FollowPointChange(code, parameter);
            return;
        case NOTIFY_POINTS_HANDED_OVER:
        case NOTIFY_POINTS_TAKEN_OVER:
            FollowHandOver(code, parameter);
            return;
        default:
            clsDrawnObject::OnNotify(code, parameter, sender, stop);
    }
}

namespace {
// After a change that moved references: invalid dimensions go, others are rebuilt.
void Conclude(clsDimension* dimension, bool changed) {
    // An unchanged dimension sends nothing, which spares its listeners needless work. For a
    // changed one the first notice goes out while the old points are still in place, and the
    // second after the rebuild, so listeners can deal with both the old and the new geometry.
    if (!changed || dimension->IsMarkedDeleted()) return;
    if (!dimension->IsValid()) {
        dimension->MarkDeleted();
        return;
    }
    dimension->Notify(NOTIFY_GEOMETRY_CHANGING, dimension);
    dimension->RebuildGeometry();
    dimension->Notify(NOTIFY_DIMENSION_CHANGED, dimension);
}
}  // namespace

void clsDimension::FollowObject(void* parameter) {
    // The undo record has to go in before a reference changes, or it would not describe the state
    // to return to.
    RecordChange(false);
    auto* object = static_cast<clsDrawnObject*>(parameter);
    if (!object || object->IsKindOf(CLASSID_DIMENSION)) return;
    bool changed = false;
    for (std::size_t i = 0; i < m_Refs.size(); ++i) {
        // The work is done on a copy because SetRef compares the stored reference with the new one
        // to decide whether the connection must change.
        clsFeaturePointRef reference = m_Refs[i];
        if (reference.Refresh(object) == POINTREF_CHANGED) {
            SetRef(static_cast<std::int32_t>(i), reference);
            changed = true;
        }
    }
    Conclude(this, changed);
}

void clsDimension::FollowPointChange(std::int32_t code, void* parameter) {
    if (!parameter) return;
    const auto& record = *static_cast<const clsFeatureChangeRecord*>(parameter);
    RecordChange(false);
    bool changed = false;
    for (std::size_t i = 0; i < m_Refs.size(); ++i) {
        clsFeaturePointRef reference = m_Refs[i];
        std::int32_t result;
        switch (code) {
            case NOTIFY_POINT_MOVED: result = reference.OnPointsMoved(record); break;
            case NOTIFY_POINTS_REMOVED: result = reference.OnPointsRemoved(record); break;
            // Added, rebound, reversed and rotated points all end here: the vertex numbers may
            // have shifted, so the reference is bound again to the nearest point.
            default: result = reference.RebindToNearest(record); break;
        }
        if (result == POINTREF_UNCHANGED) continue;
        if (result == POINTREF_CHANGED) {
            SetRef(static_cast<std::int32_t>(i), reference);
            changed = true;
            continue;
        }
        // The referenced vertex is gone.
        m_Refs[i] = Unattached(m_Refs[i]);
        clsDrawnObject* object = record.object;
        // The object may stand in m_Connected more than once, one entry per reference on it, so
        // the loop runs until no entry is left. The return that follows skips Conclude, as a
        // deleted dimension needs no rebuild.
        while (object && std::find(m_Connected.begin(), m_Connected.end(), object) != m_Connected.end())
            DisconnectTarget(object);
        if (!IsMarkedDeleted()) MarkDeleted();
        return;
    }
    Conclude(this, changed);
}

void clsDimension::FollowHandOver(std::int32_t code, void* parameter) {
    if (!parameter) return;
    const auto& record = *static_cast<const clsFeatureHandOverRecord*>(parameter);
    // Forced, so a record is added even when this transaction already has one for the dimension.
    RecordChange(true);
    bool changed = false;
    for (std::size_t i = 0; i < m_Refs.size(); ++i) {
        clsFeaturePointRef reference = m_Refs[i];
        const std::int32_t result = code == NOTIFY_POINTS_HANDED_OVER ? reference.OnPointsHandedOver(record)
                                                                      : reference.OnPointsTakenOver(record);
        if (result != POINTREF_UNCHANGED) {
            SetRef(static_cast<std::int32_t>(i), reference);
            changed = true;
        }
    }
    Conclude(this, changed);
}

void clsDimension::DropTarget(void* parameter) {
    auto* object = static_cast<clsDrawnObject*>(parameter);
    if (!object) return;
    // The reference is matched by key and the hold by pointer, because either can exist without
    // the other; a dimension that has stopped following, for instance, has references but no
    // holds.
    const clsObjectKey key = object->GetKey();
    const auto on = std::find_if(m_Refs.begin(), m_Refs.end(), [&](const clsFeaturePointRef& reference) {
        return !reference.IsUnattached() && reference.GetKey() == key;
    });
    const bool held = std::find(m_Connected.begin(), m_Connected.end(), object) != m_Connected.end();
    // A notice about an object the dimension does not measure changes nothing.
    if (on == m_Refs.end() && !held) return;
    if (on != m_Refs.end()) *on = Unattached(*on);
    // Every hold on the leaving object goes, so none is left on an object that may be
    // deleted next.
    while (std::find(m_Connected.begin(), m_Connected.end(), object) != m_Connected.end()) DisconnectTarget(object);
    if (!IsMarkedDeleted()) MarkDeleted();
}

// Adds at most one record per undo transaction unless forced. The first notice under serial 7 adds
// one, later ones under 7 return early, and serial 8 adds again. MoveRefWithEffect sets the same
// serial after adding its own copy, which keeps the notices its edit causes from recording the
// dimension twice.
void clsDimension::RecordChange(bool force) {
    clsCoreDoc* doc = CurrentDoc();
    if (IsMarkedDeleted() || !doc) return;
    clsUndoManager& undo = doc->GetUndoManager();
    if (!undo.IsTransactionOpen()) return;
    const std::int32_t serial = undo.GetSerial();
    if (serial == m_nLastUndoSerial && !force) return;
    m_nLastUndoSerial = serial;
    if (!IsValidNow()) return;
    undo.Add(new clsFeatureChangeUndo(doc, this, 1));
}

// ---- Dimension operations ----

void clsDimension::RebuildGeometry() {
    // Listeners would otherwise see an empty and then a half-built line. Callers that want the
    // change known send their own notices around this call.
    SuspendNotifications();
    RemoveAllPoints();
    for (const auto& reference : m_Refs) AddPoint(reference.GetPoint());
    ResumeNotifications();
}

// Invalid means that both ends sit on the same vertex of the same object. Vertex 2 to vertex 2 of
// one object fails, vertex 2 to vertex 3 passes, and a floating start or fewer than two references
// passes too.
bool clsDimension::IsValid() const {
    if (m_Refs.size() < 2) return true;
    const clsFeaturePointRef& start = m_Refs.front();
    const clsFeaturePointRef& end = m_Refs.back();
    if (start.IsUnattached()) return true;
    return !(start.GetKey() == end.GetKey() && start.GetVertexIndex() == end.GetVertexIndex());
}

bool clsDimension::IsValidNow() { return IsValid(); }

std::int32_t clsDimension::SetStartTarget(clsDrawnObject* object, std::int32_t vertex) {
    clsDPoint point;
    // A missing object or an unreadable vertex answers -1 before anything has changed.
    if (!object || object->GetPoint(vertex, &point) != 0) return -1;
    clsFeaturePointRef start;
    start.Set(point, object, vertex);
    // Both old ends are read before SetEnds overwrites them, since the undo record is built after
    // the change.
    const clsFeaturePointRef oldStart = GetStartRef(), oldEnd = GetEndRef();
    Notify(NOTIFY_GEOMETRY_CHANGING, this);
    SetEnds(start, oldEnd);
    Notify(NOTIFY_DIMENSION_CHANGED, this);
    if (clsCoreDoc* doc = CurrentDoc())
        doc->GetUndoManager().AddAsTransaction(UNDO_SET_DIMENSION_TARGET,
                                               new clsDimensionTargetUndo(doc, this, oldStart, oldEnd));
    return 0;
}

// Works as SetStartTarget does, with the start kept and the end replaced.
std::int32_t clsDimension::SetEndTarget(clsDrawnObject* object, std::int32_t vertex) {
    clsDPoint point;
    if (!object || object->GetPoint(vertex, &point) != 0) return -1;
    clsFeaturePointRef end;
    end.Set(point, object, vertex);
    const clsFeaturePointRef oldStart = GetStartRef(), oldEnd = GetEndRef();
    Notify(NOTIFY_GEOMETRY_CHANGING, this);
    SetEnds(oldStart, end);
    Notify(NOTIFY_DIMENSION_CHANGED, this);
    if (clsCoreDoc* doc = CurrentDoc())
        doc->GetUndoManager().AddAsTransaction(UNDO_SET_DIMENSION_TARGET,
                                               new clsDimensionTargetUndo(doc, this, oldStart, oldEnd));
    return 0;
}

// Joins the first and last points directly, whatever lies between them; without points it answers
// a default segment.
clsSegment clsDimension::GetSegment() const {
    if (GetCount() == 0) return clsSegment();
    clsDPoint first, last;
    GetFirstPoint(&first);
    GetLastPoint(&last);
    return clsSegment(first, last);
}

clsLine clsDimension::GetLine() const {
    if (GetCount() == 0) return clsLine();
    clsDPoint first, last;
    GetFirstPoint(&first);
    GetLastPoint(&last);
    return clsLine(first, last);
}

double clsDimension::GetMeasurement() const { return GetLength(); }

void clsDimension::SetLength(double length) {
    // The comparison is negated so that a length that is not a number is refused as well.
    if (!(length <= DIM_MAX_LENGTH) || GetCount() == 0 || m_Refs.empty()) return;
    Notify(NOTIFY_GEOMETRY_CHANGING, this);
    clsDPoint first;
    GetFirstPoint(&first);
    // The new end lies on the present line at the given distance from the start, so the bearing is
    // kept up to rounding. If the end is floating, MoveRef changes nothing, though both notices
    // still go out.
    clsDPoint end = GetLine().PointAt(first, length);
    end.RoundToPrecision();
    MoveRef(GetRefCount() - 1, end, false);
    Notify(NOTIFY_DIMENSION_CHANGED, this);
}

void clsDimension::SetBearing(BinaryAngle angle) {
    if (GetCount() == 0 || m_Refs.empty()) return;
    const double theta = BinaryAngleToRadians(angle);
    const double length = GetMeasurement();
    Notify(NOTIFY_GEOMETRY_CHANGING, this);
    clsDPoint first;
    GetFirstPoint(&first);
    // The length is kept and the end swings about the start: from (10, 10) with length 5, a
    // quarter turn gives (10, 15). Passing true to MoveRef tells a rotation to hit the direction
    // rather than the distance.
    clsDPoint end(first.x + length * std::cos(theta), first.y + length * std::sin(theta));
    end.RoundToPrecision();
    MoveRef(GetRefCount() - 1, end, true);
    Notify(NOTIFY_DIMENSION_CHANGED, this);
}

void clsDimension::Reverse() {
    Notify(NOTIFY_GEOMETRY_CHANGING, this);
    std::reverse(m_Refs.begin(), m_Refs.end());
    RebuildGeometry();
    ResetPlusInfo();
    // The grid is adjusted after the rebuild because GetSegment reads the new points. The holds
    // need no change, as the same objects are still measured.
    if (HasGrid()) m_Grid.AdjustForReverse(GetSegment());
    Notify(NOTIFY_DIMENSION_CHANGED, this);
}

std::int32_t clsDimension::MoveEnd() { return -1; }

// ---- References and targets ----

std::int32_t clsDimension::AddRef(const clsFeaturePointRef& reference) {
    // The drawn points are not touched; the caller rebuilds once its references are complete.
    m_Refs.push_back(reference);
    if (!reference.IsUnattached()) ConnectTarget(reference.GetObject());
    return GetRefCount() - 1;
}

void clsDimension::SetRef(std::int32_t index, const clsFeaturePointRef& reference) {
    if (index < 0 || index >= GetRefCount()) return;
    const clsFeaturePointRef old = m_Refs[static_cast<std::size_t>(index)];
    // A move to another vertex of the same object keeps the hold and the handler. Floating ends
    // need no test of their own, since connecting or disconnecting a null object does nothing. The
    // drawn points stay as they were until RebuildGeometry.
    if (old.GetKey() != reference.GetKey()) {
        clsDrawnObject* oldObject = old.GetObject();
        clsDrawnObject* newObject = reference.GetObject();
        if (oldObject != newObject) {
            DisconnectTarget(oldObject);
            ConnectTarget(newObject);
        }
    }
    m_Refs[static_cast<std::size_t>(index)] = reference;
}

void clsDimension::SetRefAndRebuild(std::int32_t index, const clsFeaturePointRef& reference) {
    SetRef(index, reference);
    RebuildGeometry();
}

void clsDimension::SetEnds(const clsFeaturePointRef& start, const clsFeaturePointRef& end) {
    // The start is stored without a rebuild, so the points are rebuilt once, with both new ends.
    SetRef(0, start);
    SetRefAndRebuild(GetRefCount() - 1, end);
}

void clsDimension::InsertRef(std::int32_t index, const clsFeaturePointRef& reference) {
    // Out-of-range positions are brought in: with two references, -1 inserts at 0 and 9 appends at
    // 2.
    const auto at = index < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(index), m_Refs.size());
    m_Refs.insert(m_Refs.begin() + static_cast<std::ptrdiff_t>(at), reference);
    if (!reference.IsUnattached()) ConnectTarget(reference.GetObject());
}

void clsDimension::RemoveRef(std::int32_t index) {
    if (index < 0 || index >= GetRefCount()) return;
    // Copied before the erase, because its object is still needed to give up the hold.
    const clsFeaturePointRef old = m_Refs[static_cast<std::size_t>(index)];
    m_Refs.erase(m_Refs.begin() + index);
    if (!old.IsUnattached()) DisconnectTarget(old.GetObject());
}

void clsDimension::ClearRefs() {
    DisconnectTargets();
    m_Refs.clear();
}

clsFeaturePointRef clsDimension::GetRef(std::int32_t index) const {
    if (index < 0 || index >= GetRefCount()) return clsFeaturePointRef();
    return m_Refs[static_cast<std::size_t>(index)];
}

// Takes one core reference and one entry per call, but one handler per object. With both ends on
// the same object there are two entries and one handler, so each notice arrives once. The search
// must come before push_back, or the handler would never be added.
void clsDimension::ConnectTarget(clsDrawnObject* object) {
    if (!object || !m_bFollowing) return;
    object->AddRef();
    if (std::find(m_Connected.begin(), m_Connected.end(), object) == m_Connected.end())
        object->AddHandler(this, GetNotifyCallback());
    m_Connected.push_back(object);
}

void clsDimension::DisconnectTarget(clsDrawnObject* object) {
    auto it = std::find(m_Connected.begin(), m_Connected.end(), object);
    if (!object || it == m_Connected.end()) return;
    // One entry goes per call, and the search after it shows whether another remains; the handler
    // leaves with the last. Release comes at the end because the object must still exist for
    // RemoveHandler.
    m_Connected.erase(it);
    if (std::find(m_Connected.begin(), m_Connected.end(), object) == m_Connected.end()) object->RemoveHandler(this);
    object->Release();
}

void clsDimension::ConnectTargets() {
    // Adds a hold for each attached reference without looking for earlier ones, so the old holds
    // must be dropped first, as CopyFrom does.
    m_bFollowing = true;
    for (const auto& reference : m_Refs)
        if (!reference.IsUnattached()) ConnectTarget(reference.GetObject());
}

void clsDimension::DisconnectTargets() {
    while (!m_Connected.empty()) DisconnectTarget(m_Connected.back());
}

void clsDimension::DetachPointRefs() {
    // This changes the references alone; the holds in m_Connected stay until DisconnectTargets.
    for (auto& reference : m_Refs) reference = Unattached(reference);
}

// The copy is a snapshot: if it followed its targets, their notices would alter the state that
// undo is to bring back. The caller owns it.
clsDrawnObject* clsDimension::CopyForUndo() const {
    auto* copy = static_cast<clsDimension*>(Clone(nullptr));
    if (copy) copy->StopFollowing();
    return copy;
}

void clsDimension::StopFollowing() {
    DisconnectTargets();
    // With the flag off, ConnectTarget does nothing, so later calls of SetRef or AddRef take no
    // holds either.
    m_bFollowing = false;
}

clsFeatureList* clsDimension::GetTargets() const {
    // The list is new at each call and passes to the caller. Floating ends add nothing.
    auto* list = new clsFeatureList();
    for (const auto& reference : m_Refs)
        if (clsDrawnObject* object = reference.GetObject()) list->Add(object);
    return list;
}

clsFeaturePointRef clsDimension::GetStartRef() const { return m_Refs.empty() ? clsFeaturePointRef() : m_Refs.front(); }

clsFeaturePointRef clsDimension::GetEndRef() const { return m_Refs.empty() ? clsFeaturePointRef() : m_Refs.back(); }

bool clsDimension::IsFeatureInternal() const {
    return !m_Refs.empty() && !m_Refs.front().IsUnattached() && m_Refs.front().GetKey() == m_Refs.back().GetKey();
}

bool clsDimension::IsStartFloating() const { return m_Refs.empty() || m_Refs.front().IsUnattached(); }

bool clsDimension::IsEndFloating() const { return m_Refs.empty() || m_Refs.back().IsUnattached(); }

bool clsDimension::HasGrid() const { return m_Grid.GetLineCount() >= 2; }

void clsDimension::GetGridOutline(clsDPoint* corners) const {
    // The grid is fitted to the present line on demand, so a change of the points need not update
    // it. The caller's array must have room for four corners.
    m_Grid.Rebuild(GetSegment());
    for (int i = 0; i < 4; ++i) corners[i] = m_Grid.GetCorners()[i];
}

clsList* clsDimension::GetGridLines() const {
    m_Grid.Rebuild(GetSegment());
    return m_Grid.GetLines();
}

bool clsDimension::SpansClosedFeature() const {
    if (m_Refs.empty()) return false;
    const clsDrawnObject* object = m_Refs.front().GetObject();
    return object && object->IsClosed() && GetCount() > 2 &&
           m_Refs.front().GetVertexIndex() == m_Refs.back().GetVertexIndex();
}

// ---- State ----

void clsDimension::MarkDeleted() {
    // The flag is set before the notice goes out, so code reached through it that tests
    // IsMarkedDeleted does not mark the dimension a second time.
    m_bMarkedDeleted = 1;
    // Only a dimension the document holds is handed over: the pending list owns what it
    // keeps, and a free dimension (a copy, a caller's own) is its owner's to delete.
    clsCoreDoc* doc = CurrentDoc();
    if (doc && doc->HoldsFeature(this)) doc->AddPending(this);
    Notify(NOTIFY_DIMENSION_DELETED, this);
}

std::int32_t clsDimension::SetEffect(std::int32_t effect) {
    std::int32_t result = 0;
    // When both ends are on one object, moving or turning the whole object carries both along and
    // cannot change the measurement, so moving the node takes its place. The answer -1 says that
    // another effect was stored than the one asked for.
    if ((effect == DIM_EFFECT_MOVE_FEATURE || effect == DIM_EFFECT_ROTATE_FEATURE) && IsFeatureInternal()) {
        effect = DIM_EFFECT_MOVE_NODE;
        result = -1;
    }
    if (effect == DIM_EFFECT_MOVE_NODE) {
        const clsDrawnObject* end = GetEndRef().GetObject();
        // An object of one point has no node to move apart from itself. Both rules can apply in
        // turn: moving the feature becomes moving the node and then moving the feature again, with
        // -1 as the answer.
        if (end && end->GetCount() <= 1) {
            effect = DIM_EFFECT_MOVE_FEATURE;
            result = -1;
        }
    }
    m_nEffect = effect;
    return result;
}

void clsDimension::SetGroundMeasurement(double value) {
    // Positive values and the special value -1 are taken; 0, other negative values and a value
    // that is not a number leave the old one in place.
    if (value == -1.0 || value > 0.0) m_dGroundMeasurement = value;
}

void clsDimension::SetGridExtentVisible(std::int16_t value) {
    m_nGridExtentVisible = value;
    Notify(NOTIFY_DIMENSION_CHANGED, this);
}

void clsDimension::ResetPlusInfo() {
    m_Plus.count = 0;
    m_Plus.total = 0.0;
}

BinaryAngle clsDimension::GetBearing() const { return GetLine().GetBinaryAngle(); }

// ---- Changing the measured points ----

void clsDimension::MoveRef(std::int32_t index, const clsDPoint& point, bool keepDirection) {
    MoveRefWithEffect(index, point, m_nEffect, keepDirection);
}

void clsDimension::MoveRefWithEffect(std::int32_t index, const clsDPoint& point, std::int32_t effect,
                                     bool keepDirection) {
    if (index < 0 || index >= GetRefCount()) return;
    if (effect < DIM_EFFECT_MOVE_NODE || effect > DIM_EFFECT_ROTATE_FEATURE) return;
    clsCoreDoc* doc = CurrentDoc();
    clsFeaturePointRef reference = m_Refs[static_cast<std::size_t>(index)];
    // A floating end has no target to change.
    auto* target = dynamic_cast<clsFeature*>(reference.GetObject());
    if (!doc || !target) return;
    const clsDPoint old = reference.GetPoint();
    clsUndoManager& undo = doc->GetUndoManager();

    // Moving or turning the whole object needs its present extent to be editable before anything
    // changes. On refusal the notice lets listeners read the unchanged measurement again.
    if (effect != DIM_EFFECT_MOVE_NODE) {
        ::Rectangle extent;
        target->GetExtent(&extent);
        if (!doc->CheckFeatureEditable(target, extent, false)) {
            Notify(NOTIFY_DIMENSION_CHANGED, this);
            return;
        }
    }
    // The copy must be made while the dimension still has its old state. It is handed to an undo
    // record below, and each way out before that point deletes it.
    auto* copy = static_cast<clsDimension*>(CopyForUndo());
    reference = MovedTo(reference, point);
    ::Rectangle dirty;
    bool dirtyEmpty = true;

    if (effect == DIM_EFFECT_MOVE_NODE) {
        const std::int32_t vertex = reference.GetVertexIndex();
        undo.Begin(UNDO_MOVE_NODE);
        undo.Add(new clsPointUndo(doc, target, old, vertex));
        undo.Add(new clsFeatureChangeUndo(doc, copy, 0));
        // Noted before the target changes, so that RecordChange, reached through the target's
        // notices, finds the serial already used.
        m_nLastUndoSerial = undo.GetSerial();
        SetRefAndRebuild(index, reference);
        target->MovePointTo(reference);
        undo.End();
        const std::int32_t last = target->GetCount() - 1;
        const bool closed = target->IsClosed();
        // The two neighbours bound the pieces that change with the vertex. In a closed object with
        // last = 4, vertex 0 has neighbours 4 and 1, and vertex 4 has 3 and 0; in an open one, an
        // end vertex stands in for its own missing neighbour.
        const std::int32_t previous = vertex > 0 ? vertex - 1 : (closed ? last : 0);
        const std::int32_t next = vertex < last ? vertex + 1 : (closed ? 0 : vertex);
        clsDPoint p;
        AddToRect(&dirty, &dirtyEmpty, old);
        AddToRect(&dirty, &dirtyEmpty, point);
        if (target->GetPoint(previous, &p) == 0) AddToRect(&dirty, &dirtyEmpty, p);
        if (target->GetPoint(next, &p) == 0) AddToRect(&dirty, &dirtyEmpty, p);
    } else if (effect == DIM_EFFECT_MOVE_FEATURE) {
        clsDPoint position;
        target->GetPosition(&position);
        undo.Begin(UNDO_MOVE_FEATURE);
        undo.Add(new clsPointUndo(doc, target, position, UNDO_WHOLE_OBJECT));
        undo.Add(new clsFeatureChangeUndo(doc, copy, 0));
        m_nLastUndoSerial = undo.GetSerial();
        SetRefAndRebuild(index, reference);
        // The whole object shifts by as much as the measured point does: from (10, 10) to (13, 14)
        // is a shift of (3, 4).
        target->TranslateBy(clsDPoint(point.x - old.x, point.y - old.y));
        undo.End();
        target->GetExtent(&dirty);
    } else {
        clsDPoint pivot;
        // Without a transformation point set in the document, the object turns about the centre of
        // its bounds.
        if (!doc->GetTransformationPoint(&pivot)) {
            ::Rectangle bounds;
            target->GetBounds(&bounds);
            pivot = bounds.Centre();
        }
        const std::int32_t neighbourIndex = index > 0 ? index - 1 : index + 1;
        const clsDPoint q = GetRef(neighbourIndex).GetPoint();
        // A point on the pivot stays put however the object is turned, so there is nothing to do.
        if (old == pivot) {
            delete copy;
            return;
        }
        double aQ = 0.0;
        if (q == pivot) {
            // With the neighbouring point on the pivot, turning cannot change the distance between
            // the two points, so the object is moved instead.
            if (!keepDirection) {
                delete copy;
                MoveRefWithEffect(index, point, DIM_EFFECT_MOVE_FEATURE, false);
                return;
            }
        } else {
            aQ = Direction(pivot, q);
        }
        const double aP = Direction(pivot, old);
        // The present angle at the pivot from the measured point to its neighbour. phi will be the
        // angle wanted there, and turning the object by d - phi brings one to the other.
        const double d = IntoFullTurn(aQ - aP);
        double phi;
        const double r1 = pivot.Distance(old), r2 = pivot.Distance(q);
        if (!keepDirection) {
            const double r3 = point.Distance(q);
            // Law of cosines in the triangle of pivot, neighbour and measured point. With r1 = 3,
            // r2 = 4 and a wanted length of 5, c is 0 and phi is PI/2. A wanted length of 8 gives
            // c = -1.625: no turn reaches it, and the dimension is left as it was.
            const double c = (r2 * r2 + r1 * r1 - r3 * r3) / (2 * r2 * r1);
            if (!(std::fabs(c) <= 1.0)) {
                delete copy;
                return;
            }
            phi = std::acos(c);
        } else {
            const double alpha = IntoHalfTurns(Direction(old, pivot) - Direction(old, q));
            const bool obtuse = std::fabs(alpha) > PI / 2;
            const double beta = IntoFullTurn(Direction(q, point) - (aQ - PI));
            // Law of sines: beta is the angle at the neighbour between the wanted direction and
            // the pivot, and s is the sine of the angle at the moved point. Beyond 1 in size, the
            // wanted direction misses the circle on which the point turns, and nothing is changed.
            const double s = std::sin(beta) * r2 / r1;
            if (!(std::fabs(s) <= 1.0)) {
                delete copy;
                return;
            }
            double g = std::fabs(std::asin(s));
            if (obtuse && g + beta < PI / 2) g += PI / 2;
            phi = PI - g - beta;
        }
        clsTransform transform;
        transform.ScaleRotateAbout(1.0, 1.0, HalfTurnsToBinaryAngle((d - phi) / PI), pivot);
        undo.Begin(UNDO_ROTATE_FEATURE);
        undo.Add(new clsFeatureChangeUndo(doc, target, 1));
        undo.Add(new clsFeatureChangeUndo(doc, copy, 0));
        m_nLastUndoSerial = undo.GetSerial();
        // No reference is set in this branch: the NOTIFY_TRANSFORMED notice leads to FollowObject,
        // which refreshes the references from the turned object.
        target->Transform(transform, NOTIFY_TRANSFORMED);
        undo.End();
        target->GetExtent(&dirty);
    }

    if (doc->CheckFeatureEditable(target, dirty, true)) {
        // The commit goes into the transaction just ended, so that the edit and its commit are
        // undone together.
        undo.ReopenTransaction();
        doc->CommitFeatureChange(target, 0);
        undo.End();
    }
}

// ---- Undo records ----

clsDimensionUndoBase::clsDimensionUndoBase(clsCoreDoc* doc, const clsDimension* dimension)
    : m_pDoc(doc),
      m_nAreaID(dimension ? dimension->GetAreaID() : UNASSIGNED_LONG),
      m_nID(dimension ? dimension->GetID() : UNASSIGNED_LONG) {}

// The dimension is looked up by its IDs at the time of undo, not kept as a pointer, since the
// object may have been deleted in the meantime. Null makes the Undo methods answer -1 without a
// change.
clsDimension* clsDimensionUndoBase::FindDimension() const {
    if (!m_pDoc) return nullptr;
    clsDrawnObject* object = m_pDoc->TryFindFeature(m_nID, m_nAreaID, nullptr);
    return object && object->IsKindOf(CLASSID_DIMENSION) ? dynamic_cast<clsDimension*>(object) : nullptr;
}

clsDimensionTargetUndo::clsDimensionTargetUndo(clsCoreDoc* doc, const clsDimension* dimension,
                                               const clsFeaturePointRef& oldStart, const clsFeaturePointRef& oldEnd)
    : clsDimensionUndoBase(doc, dimension), m_OldStart(oldStart), m_OldEnd(oldEnd) {}

std::int32_t clsDimensionTargetUndo::Undo() {
    clsDimension* dimension = FindDimension();
    if (!dimension) return -1;
    // SetRef also moves the holds and handlers back to the old targets; the points are rebuilt
    // once both ends are restored.
    dimension->SetRef(0, m_OldStart);
    dimension->SetRef(1, m_OldEnd);
    dimension->RebuildGeometry();
    return 0;
}

clsDimensionGridUndo::clsDimensionGridUndo(clsCoreDoc* doc, const clsDimension* dimension)
    : clsDimensionUndoBase(doc, dimension) {
    // The grid is taken as it stands at construction, so the record must be made before the grid
    // is changed.
    if (dimension) m_Grid.Assign(dimension->GetGrid());
}

std::int32_t clsDimensionGridUndo::Undo() {
    clsDimension* dimension = FindDimension();
    if (!dimension) return -1;
    dimension->Notify(NOTIFY_GEOMETRY_CHANGING, dimension);
    dimension->GetGrid().Assign(m_Grid);
    dimension->Notify(NOTIFY_DIMENSION_CHANGED, dimension);
    return 0;
}

clsDimensionGridLineUndo::clsDimensionGridLineUndo(clsCoreDoc* doc, const clsDimension* dimension,
                                                   std::int32_t handle)
    : clsDimensionUndoBase(doc, dimension), m_nHandle(handle) {}

std::int32_t clsDimensionGridLineUndo::Undo() {
    clsDimension* dimension = FindDimension();
    if (!dimension) return -1;
    dimension->Notify(NOTIFY_GEOMETRY_CHANGING, dimension);
    // Undoes the adding of a line by removing it again, so the handle must be that of the line
    // added.
    dimension->GetGrid().RemoveLine(m_nHandle);
    dimension->Notify(NOTIFY_DIMENSION_CHANGED, dimension);
    return 0;
}

clsDimensionPlusUndo::clsDimensionPlusUndo(clsCoreDoc* doc, const clsDimension* dimension,
                                           const clsDimensionPlusRecord& old)
    : clsDimensionUndoBase(doc, dimension), m_Old(old) {}

std::int32_t clsDimensionPlusUndo::Undo() {
    clsDimension* dimension = FindDimension();
    if (!dimension) return -1;
    // The old record comes from the caller, who must have read it before changing the dimension.
    dimension->SetPlusRecord(m_Old);
    return 0;
}
