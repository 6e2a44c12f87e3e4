/*
 * Keeps a drawn object's key, point list, properties, effects and annotation link, and carries its
 * edits to listeners and to the document. Reads forward to the list in the geometry holder. Most
 * point edits run between BeginGeometryChange and NotifyChange, which restamps the object and
 * sends the notice that lets dependents follow. Edits of the whole object go through BeginChange
 * and EndChange, or through ChangeID: they record an undo copy of a stored object first, so that a
 * refused edit can be put back. Relations and intersections have neutral answers here for derived
 * classes to override.
 */
#include "core/objects/DRAWNOBJ.h"

#include <cstdio>
#include <ctime>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/ANNOT.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"

// When not zero, this replaces GetClassID() in the reference report. Inside the base destructor a
// virtual call no longer reaches the derived class, so GetClassID() would give
// CLASSID_DRAWN_OBJECT for every object. Zero means no class is noted.
std::int32_t ClassIDBeingDestroyed = 0;

// Whole seconds since 1970 kept in 32 unsigned bits, so two changes within one second get the same
// stamp; the geometry stamp is what tells those apart.
void clsTimestamp::SetNow() { m_nSeconds = static_cast<std::uint32_t>(std::time(nullptr)); }

namespace {

// The zero string for no time, else what print makes of the local time.
template <class Print>
char* FormatStamp(std::uint32_t seconds, char* out, std::size_t size, const char* zeros, Print print) {
    // With nowhere to write, the pointer comes back as it was. Otherwise the caller's own buffer
    // is returned, so a call can stand directly as an argument.
    if (!out || size == 0) return out;
    // Unsigned all the way: times past 2038 stay ahead of 1970.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Zero counts as "no time" rather than as the first second of 1970. A time that localtime_r
    // cannot convert gives the zero string too, so the buffer always holds a terminated text.
    if (seconds == 0 || !localtime_r(&time, &local))
        std::snprintf(out, size, "%s", zeros);
    else
        print(out, size, local);
    return out;
}

}  // namespace

// tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 become 2024, 3 and 5, printed as
// 20240305. That takes 9 bytes with the terminator; a smaller buffer gets a cut text.
char* clsTimestamp::FormatYYYYMMDD(char* out, std::size_t size) const {
    return FormatStamp(m_nSeconds, out, size, "00000000", [](char* text, std::size_t room, const std::tm& t) {
        std::snprintf(text, room, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    });
}

// Only the last two digits of the year are kept: 2024 % 100 is 24, so 5 March 2024 gives 240305.
// Years a century apart print alike.
char* clsTimestamp::FormatYYMMDD(char* out, std::size_t size) const {
    return FormatStamp(m_nSeconds, out, size, "000000", [](char* text, std::size_t room, const std::tm& t) {
        std::snprintf(text, room, "%02d%02d%02d", (t.tm_year + 1900) % 100, t.tm_mon + 1, t.tm_mday);
    });
}

// A 24-hour local time. Midnight prints as 0000, the same text as no time at all, so the text
// alone cannot tell them apart.
char* clsTimestamp::FormatHHMM(char* out, std::size_t size) const {
    return FormatStamp(m_nSeconds, out, size, "0000", [](char* text, std::size_t room, const std::tm& t) {
        std::snprintf(text, room, "%02d%02d", t.tm_hour, t.tm_min);
    });
}

namespace {

// Both halves of the key must be set. The answer decides whether a change is recorded for undo and
// whether EndChange creates the object or commits it.
bool IsStored(const clsDrawnObject* object) {
    return object->GetAreaID() != UNASSIGNED_LONG && object->GetID() != UNASSIGNED_LONG;
}

// Null without an application or without a document in it; EndChange, ChangeID and IsUpdatable
// each have a path for that case.
clsCoreDoc* CoreAppDoc() {
    clsCoreApp* app = GetCoreApp();
    return app ? app->GetDoc() : nullptr;
}

// Files a held object under the key in the document's world; false when the world takes
// none under it (the object is then out of the world).
bool Refile(clsCoreDoc* doc, clsDrawnObject* object, std::int32_t areaID, std::int32_t id) {
    doc->RemoveFromWorld(object);
    object->SetAreaID(areaID);
    object->SetID(id);
    // On failure the object keeps the new key but is not filed, so the caller must call again with
    // the old key to bring it back, as ChangeID does.
    return doc->AddToWorld(object) == 0;
}

// The copy of an object from before a change, as its own undo transaction.
void RecordChangeUndo(clsCoreDoc* doc, clsDrawnObject* object) {
    clsUndoManager& undo = doc->GetUndoManager();
    // A transaction holding just this one record means that a single Undo() takes back this change
    // and nothing else. The refusal paths of EndChange and ChangeID depend on that.
    undo.Begin(UNDO_FEATURE_CHANGE);
    undo.Add(new clsFeatureChangeUndo(doc, object, 1));
    undo.End();
}

// Unlinks and frees the effect's entry wherever it stands (an effect stands at most once).
void UnlinkEffect(clsEffectEntry** head, const clsDisplayEffect* effect) {
    // The loop walks the pointers that lead to the entries, not the entries themselves, so the
    // head and a middle entry are unlinked by the same assignment.
    for (clsEffectEntry** link = head; *link; link = &(*link)->next) {
        if ((*link)->effect == effect) {
            clsEffectEntry* entry = *link;
            *link = entry->next;
            // Only the list entry is freed; the effect it points to is left alone.
            delete entry;
            return;
        }
    }
}

}  // namespace

// ---- Construction and destruction ----

void clsDrawnObject::InitFields() {
    m_Timestamp.SetNow();
    // A holder left without a list (no memory for the one asked for) gets an empty one, so
    // that every operation has a list to work on.
    if (!m_Geometry.GetList()) m_Geometry.Create(0, nullptr);
}

// The list has to exist before SetClosed, which reads the present state through it. An object that
// is to be closed goes through the ordinary change bracket, and virtual calls made here stop at
// this class.
clsDrawnObject::clsDrawnObject(std::int32_t id, std::int32_t count, const clsDPoint* points, bool closed)
    : m_nID(id) {
    m_Geometry.Create(count, points);
    InitFields();
    SetClosed(closed);
}

clsDrawnObject::clsDrawnObject(std::int32_t areaID, std::int32_t id, std::int32_t count, void* data,
                               std::size_t size, const Rectangle& bounds, bool closed)
    : m_nID(id), m_nAreaID(areaID) {
    // Bounds and the closed state are handed to the list with the stored points, so loading needs
    // no SetClosed call and sends no change notice.
    m_Geometry.CreateFromStored(count, data, size, bounds, closed);
    InitFields();
}

clsDrawnObject::~clsDrawnObject() {
    m_Liveness.Clear();
    // The report reads the wrapper's count, so it has to come before the wrapper is let go further
    // down.
    if (m_nRefCount >= 1 || (m_pWrapper && m_pWrapper->GetRefCount() >= 2)) ReportReferences("~clsDrawnObject");
    // ReportReferences resets this as well, but it is not called when nothing holds the object.
    // Without the reset here, a class noted for this object would be reported for the next one
    // destroyed.
    ClassIDBeingDestroyed = 0;
    while (m_pEffects) RemoveEffect(m_pEffects->effect);
    // A client may still hold the wrapper: it forgets this object now, so that its members
    // answer E_FAIL instead of reaching freed memory. Its core reference is not taken back.
    if (clsWrapperBase* wrapper = m_pWrapper) {
        // Cleared before the call, so a DetachWrapper reached from inside ObjectDestroyed would
        // find no wrapper and release nothing.
        m_pWrapper = nullptr;
        wrapper->ObjectDestroyed();
    }
}

// ---- Automation link ----

std::int32_t clsDrawnObject::AttachWrapper(clsWrapperBase* wrapper) {
    // The wrapper holds one count on the object, which DetachWrapper gives back. If the object
    // already had a count of 1, this one makes it 2 and sends NOTIFY_REFERENCED.
    m_pWrapper = wrapper;
    AddRef();
    return 0;
}

clsWrapperBase* clsDrawnObject::DetachWrapper() {
    clsWrapperBase* previous = m_pWrapper;
    // Cleared before Release, because the falling count may send NOTIFY_UNREFERENCED and a
    // listener should then see the object without its wrapper. The count falls only if a wrapper
    // was attached.
    m_pWrapper = nullptr;
    if (previous) Release();
    return previous;
}

clsWrapperBase* clsDrawnObject::CreateWrapper() { return NewMapObjectWrapper(); }

clsWrapperPool* clsDrawnObject::GetWrapperPool() { return GetObjectWrapperPool(); }

// ---- Geometry reads ----

clsPointIterator* clsDrawnObject::GetRangeIterator(clsPointIterator* out, std::int32_t from, std::int32_t to) const {
    *out = List()->GetRangeIterator(from, to);
    return out;
}

clsPointIterator* clsDrawnObject::GetIterator(clsPointIterator* out) const {
    *out = List()->GetIterator();
    return out;
}

void clsDrawnObject::Detach() {}

void clsDrawnObject::ReconnectAnnotation() {
    if (!IsAnnotated()) return;
    clsDrawnObject* annotation = TryFindFeatureInCurrentDoc(m_nAnnotationID, SYSTEM_AREA_ID, nullptr);
    if (!annotation) {
        // The annotation is no longer in the document, so its ID is dropped rather than left
        // pointing at nothing.
        m_nAnnotationID = UNASSIGNED_LONG;
        return;
    }
    // Taking the handler off first keeps repeated calls from registering the same annotation
    // twice.
    RemoveHandler(annotation);
    AddHandler(annotation, &NotifyCallback);
}

// Clone is virtual, so the copy has the derived type. The answer is null for a class that does not
// override Clone.
clsDrawnObject* clsDrawnObject::CopyForUndo() const { return Clone(nullptr); }

clsDrawnObject* clsDrawnObject::Clone(clsDrawnObject*) const {
    CORE_REPORT(CORE_ERROR, "clsDrawnObject::Clone unimplemented method call!");
    return nullptr;
}

// The key is copied too, so the copy answers to the same area and ID as its source. The reference
// count, wrapper, effects and annotation ID stay this object's own, and no notice is sent.
clsDrawnObject* clsDrawnObject::CopyFrom(const clsDrawnObject* other) {
    if (other == this) return this;
    m_nID = other->m_nID;
    m_nAreaID = other->m_nAreaID;
    m_Geometry = other->m_Geometry;
    // The stamp is raised, not copied: it counts changes of this object, and taking over the
    // source's value could repeat one already seen here.
    ++m_nGeometryStamp;
    m_Properties.Assign(other->m_Properties);
    m_Timestamp = other->m_Timestamp;
    m_nMarkupFilter = 0;
    return this;
}

std::int32_t clsDrawnObject::GetClassID() const { return CLASSID_DRAWN_OBJECT; }

bool clsDrawnObject::IsKindOf(std::int32_t classID) const { return classID == CLASSID_DRAWN_OBJECT; }

void clsDrawnObject::RoundToPrecision() {
    // The bracket opens before the list is touched and closes after it, so listeners that read the
    // object during the notice find the finished points.
    BeginGeometryChange();
    MutableList()->RoundToPrecision();
    NotifyChange();
}

void clsDrawnObject::MoveTo(const clsDPoint& point) {
    BeginGeometryChange();
    MutableList()->MoveTo(point);
    NotifyChange();
}

clsDPoint* clsDrawnObject::GetPosition(clsDPoint* out) const {
    List()->CopyPosition(out);
    return out;
}

Rectangle* clsDrawnObject::GetBounds(Rectangle* out) const {
    List()->CopyBounds(out);
    return out;
}

Rectangle* clsDrawnObject::GetExtent(Rectangle* out) const { return GetBounds(out); }

// The base has a single ring holding all points. With 5 points, any position from 0 to 5 gives the
// span 0 to 4, while -0.1 or 5.1 gives the default span.
clsRingSpan* clsDrawnObject::GetRingRange(clsRingSpan* out, double position) const {
    const std::int32_t n = GetCount();
    if (position < 0.0 || position > n) {
        *out = clsRingSpan{};
        return out;
    }
    out->first = 0;
    out->last = n - 1;
    out->closed = IsClosed() ? 1 : 0;
    return out;
}

Rectangle* clsDrawnObject::GetRangeBounds(Rectangle* out, std::int32_t from, std::int32_t to) const {
    *out = List()->GetRangeBounds(from, to);
    return out;
}

double clsDrawnObject::GetLength() const { return List()->GetLength(); }

double clsDrawnObject::GetLengthBetween(std::int32_t from, std::int32_t to) const {
    return List()->GetLengthBetween(from, to);
}

double clsDrawnObject::Area(std::uint8_t) const { return 0.0; }

// Adds up the signed turns from each segment to the next, in binary angle units. The turn at the
// first vertex is not counted, even when the object is closed. The sum is a double because a few
// quarter turns of 2^30 already exceed a signed 32-bit value.
double clsDrawnObject::TurningAngle() const {
    const std::int32_t n = GetCount();
    if (n < 3) return 0.0;
    clsDPoint previous;
    GetVertex(0, &previous);
    BinaryAngle previousDirection = 0;
    double sum = 0.0;
    for (std::int32_t i = 1; i < n; ++i) {
        clsDPoint point;
        GetVertex(i, &point);
        // A repeated point has no direction of its own; keeping the previous one makes its turn
        // zero instead of adding a false corner.
        const BinaryAngle direction = point == previous ? previousDirection : previous.BinaryAngleTo(point);
        // At i = 1 there is only one direction, so turns start at the second segment. Directions
        // 0x70000000 and 0x90000000 differ by 0x20000000, a small turn in the same sense although
        // the half turn lies between them.
        if (i >= 2) {
            // The turn as a signed 32-bit difference, wrapping through the half turn.
            const auto turn = static_cast<std::int32_t>(static_cast<std::uint32_t>(direction) -
                                                        static_cast<std::uint32_t>(previousDirection));
            sum += turn;
        }
        previousDirection = direction;
        previous = point;
    }
    return sum;
}

void clsDrawnObject::CopyGeometryTo(clsPointListHolder* holder, double) const {
    holder->Create(1, nullptr);
    *holder = m_Geometry;
}

std::int32_t clsDrawnObject::GetCount() const { return List()->GetCount(); }

std::int32_t clsDrawnObject::GetPoint(std::int32_t index, clsDPoint* out) const {
    // UNASSIGNED_LONG asks for the last point: index 4 of 5.
    if (index == UNASSIGNED_LONG) index = GetCount() - 1;
    return List()->GetPoint(index, out);
}

clsDPoint* clsDrawnObject::GetFirstPoint(clsDPoint* out) const {
    List()->GetFirstPoint(out);
    return out;
}

clsDPoint* clsDrawnObject::GetLastPoint(clsDPoint* out) const {
    List()->GetLastPoint(out);
    return out;
}

// The result code is dropped here, so callers keep the index within the count, as the loop in
// TurningAngle does.
void clsDrawnObject::GetVertex(std::int32_t index, clsDPoint* out) const { GetPoint(index, out); }

// ---- Geometry changes ----

std::int32_t clsDrawnObject::ReplacePoint(const clsDPoint& point, std::int32_t index) {
    // Unlike SetPoint, this works outside the change bracket: no timestamp, no geometry stamp, no
    // notice. A caller that wants dependents to follow has to send the change itself.
    return MutableList()->ReplacePoint(point, index);
}

std::int32_t clsDrawnObject::RemovePoint(std::int32_t index) {
    BeginGeometryChange();
    const std::int32_t result = MutableList()->RemovePoint(index);
    // The notice goes out whatever the list answered, so listeners may hear of a change when no
    // point was removed; the returned code tells the caller.
    NotifyChange();
    return result;
}

// One range removal sends one notice, where removing point by point would make dependents rebuild
// after every step.
std::int32_t clsDrawnObject::RemoveAllPoints() { return RemovePoints(0, GetCount() - 1); }

std::int32_t clsDrawnObject::RemovePoints(std::int32_t from, std::int32_t to) {
    BeginGeometryChange();
    const std::int32_t result = MutableList()->RemovePoints(from, to);
    NotifyChange();
    return result;
}

std::int32_t clsDrawnObject::SetPoint(std::int32_t index, const clsDPoint& point) {
    BeginGeometryChange();
    const std::int32_t result = MutableList()->SetPoint(index, point);
    NotifyChange();
    return result;
}

// The point is taken by value, so one that was read from this object's own list stays valid if
// adding it moves the list's storage.
void clsDrawnObject::AddPoint(clsDPoint point) {
    BeginGeometryChange();
    MutableList()->AddPoint(point);
    NotifyChange();
}

void clsDrawnObject::AddPoints(std::int32_t count, const clsDPoint* points) {
    BeginGeometryChange();
    MutableList()->AddPoints(count, points, false);
    NotifyChange();
}

void clsDrawnObject::AddPointsOf(const clsDrawnObject* other) { AddPointList(other->GetGeometry()); }

void clsDrawnObject::AddPointList(const clsPointListHolder* holder) {
    BeginGeometryChange();
    MutableList()->AddPointList(holder->GetList());
    NotifyChange();
}

void clsDrawnObject::AddPointsOfReversed(const clsDrawnObject* other) { AddPointListReversed(other->GetGeometry()); }

void clsDrawnObject::AddPointListReversed(const clsPointListHolder* holder) {
    BeginGeometryChange();
    MutableList()->AddPointListReversed(holder->GetList());
    NotifyChange();
}

void clsDrawnObject::InsertPoints(std::int32_t index, const clsDPoint* points, std::int32_t count,
                                  std::int32_t stride) {
    BeginGeometryChange();
    MutableList()->InsertPoints(index, points, count, stride);
    NotifyChange();
}

void clsDrawnObject::InsertPoint(std::int32_t index, const clsDPoint& point) { InsertPoints(index, &point, 1, 0); }

std::int32_t clsDrawnObject::OccurancesOf(const clsDPoint& point) const { return List()->CountOccurrences(point); }

std::int32_t clsDrawnObject::GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const {
    return List()->GetPoints(out, start, count);
}

std::int32_t clsDrawnObject::CopyPointsOut(clsDPoint** buffer, std::int32_t* capacity) const {
    return List()->CopyPointsOut(buffer, capacity);
}

std::size_t clsDrawnObject::GetPointBuffer(const void** out) const { return List()->GetRawData(out); }

std::int32_t clsDrawnObject::ToDevicePoints(const clsTransform& transform, clsDPoint** buffer,
                                            std::int32_t* capacity, std::int32_t limit) const {
    return List()->ToDevicePoints(transform, buffer, capacity, limit);
}

void clsDrawnObject::Transform(const clsTransform& transform, std::int32_t afterCode) {
    BeginGeometryChange();
    MutableList()->Transform(transform);
    // The code replaces the ordinary geometry notice; 0 sends NOTIFY_GEOMETRY_CHANGED as usual.
    NotifyChange(afterCode);
}

std::int32_t clsDrawnObject::ReversePoints() {
    // A closed object is refused with 1 before the bracket opens, so nothing is stamped or sent.
    if (IsClosed()) return 1;
    BeginGeometryChange();
    const std::int32_t result = MutableList()->Reverse();
    NotifyChange();
    return result;
}

// Like ReplacePoint, this changes the list without stamping or notifying.
std::int32_t clsDrawnObject::RotatePoints(std::int32_t k) { return MutableList()->Rotate(k); }

// -1 is the answer of a class without a shape to intersect, extend or cut; classes that can do so
// override these.
std::int32_t clsDrawnObject::IntersectSegment(clsSegmentProbe*) { return -1; }
std::int32_t clsDrawnObject::IntersectObject(clsSegmentProbe*) { return -1; }
std::int32_t clsDrawnObject::ExtendCutback(clsExtendCutbackRequest*) { return -1; }

bool clsDrawnObject::Is3D() const { return List()->Is3D(); }
bool clsDrawnObject::IsClosed() const { return List()->IsClosed(); }

void clsDrawnObject::SetClosed(bool closed) {
    // Asking for the state it already has costs nothing: no stamp, no notice, no rebuilding by
    // dependents.
    if (closed == IsClosed()) return;
    BeginGeometryChange();
    MutableList()->SetClosed(closed);
    NotifyChange();
}

// ---- Shape relations (the base knows no shape) ----

bool clsDrawnObject::ContainsPoint(const clsDPoint&) const { return false; }

clsDPoint* clsDrawnObject::Centroid(clsDPoint* out) const {
    *out = clsDPoint(DEFAULT_PRECISION);
    return out;
}

clsPolyRegion* clsDrawnObject::AsPolyRegion() const { return nullptr; }

std::int16_t clsDrawnObject::GetCharSize() const { return -2; }
void clsDrawnObject::SetCharSize(std::int8_t) {}

clsProperty* clsDrawnObject::GetOwnProperty(std::int32_t index) { return m_Properties.Find(index); }

clsProperty* clsDrawnObject::SetReferenceProperty(std::int32_t index, const clsProperty& property) {
    return m_Properties.Set(index, &property);
}

bool clsDrawnObject::Contains(const clsDrawnObject*) const { return false; }
// The question is turned round to the other object's virtual Contains, so a class that overrides
// Contains gets this answer as well.
bool clsDrawnObject::ContainedBy(const clsDrawnObject* other) const { return other->Contains(this); }
bool clsDrawnObject::Intersects(const clsDrawnObject*) const { return false; }
bool clsDrawnObject::Touches(const clsDrawnObject*) const { return false; }

bool clsDrawnObject::ContainsOrIntersects(const clsDrawnObject* other) const {
    return Contains(other) || Intersects(other);
}

// Touching alone does not count as overlapping.
bool clsDrawnObject::Overlaps(const clsDrawnObject* other) const {
    return Contains(other) || ContainedBy(other) || Intersects(other);
}

// The first relation that holds is the only one returned, so the order matters: a pair for which
// both Intersects and Contains are true gives REL_INTERSECTS.
std::int32_t clsDrawnObject::Relationship(const clsDrawnObject* other) const {
    if (Intersects(other)) return REL_INTERSECTS;
    if (Contains(other)) return REL_CONTAINS;
    if (ContainedBy(other)) return REL_CONTAINED_BY;
    if (Touches(other)) return REL_TOUCHES;
    return REL_DISJOINT;
}

bool clsDrawnObject::RelationshipHolds(const clsDrawnObject* other, std::int32_t mask) const {
    // The mask may combine several relations, but it is compared with the single one that
    // Relationship picked. Asking for REL_CONTAINS alone fails for a pair already classed as
    // intersecting.
    return (Relationship(other) & mask) > 0;
}

void clsDrawnObject::OnNotify(std::int32_t, void*, void*, bool*) {}

// ---- State records ----

HRESULT clsDrawnObject::GetState(clsTrevastObjectState** out, const GUID*) {
    // Nulled before failing, so a caller that overlooks E_FAIL is not left with an old pointer to
    // free.
    if (out) *out = nullptr;
    CORE_REPORT(CORE_ERROR,
                "ITrevastObject::GetState() called in clsDrawnObject. This should never happen and suggests a missing "
                "override in a derived class.");
    return E_FAIL;
}

HRESULT clsDrawnObject::FreeState(clsTrevastObjectState*) {
    CORE_REPORT(CORE_ERROR,
                "ITrevastObject::FreeState() called in clsDrawnObject. This should never happen and suggests a missing "
                "override in a derived class.");
    return E_FAIL;
}

HRESULT clsDrawnObject::GetRenderState(IUnknown* renderer, clsTrevastObjectState** state) {
    // The record must already exist: only its key is filled in here. The renderer has to be given
    // but is not otherwise used by the base.
    if (!state || !*state || !renderer) return E_INVALIDARG;
    (*state)->areaID = m_nAreaID;
    (*state)->id = m_nID;
    return S_OK;
}

void clsDrawnObject::FillStateHeader(clsTrevastObjectState* state) const {
    if (!state) return;
    state->areaID = m_nAreaID;
    state->id = m_nID;
    state->timestamp = m_Timestamp.GetValue();
}

// ---- Identity helpers ----

void clsDrawnObject::SetProperties(const clsPropertyList& list) { m_Properties.Assign(list); }

// Works outside the change bracket: the stamps stay as they are and listeners hear nothing. -1
// covers both a missing list and a list that reports failure.
std::int32_t clsDrawnObject::CompactPoints() {
    clsPointList* list = m_Geometry.GetMutableList();
    if (!list) return -1;
    return list->Compact() ? 0 : -1;
}

// ---- Reference counting ----

std::int32_t clsDrawnObject::AddRef() {
    // The notice marks the step from 1 to 2 only; further references are silent. Release sends the
    // counterpart on the way from 2 back to 1.
    if (++m_nRefCount == 2) Notify(NOTIFY_REFERENCED, this);
    return m_nRefCount;
}

// Reaching 0 does not delete the object; its lifetime is decided elsewhere. A negative count means
// more releases than references: it is reported, and the count stays negative.
std::int32_t clsDrawnObject::Release() {
    const std::int32_t count = --m_nRefCount;
    if (count == 1) Notify(NOTIFY_UNREFERENCED, this);
    if (count < 0)
        CORE_REPORT(CORE_ERROR, "%s Feature %ld:%ld reference count = %ld", DrawnObjectTypeName(GetClassID()),
                    static_cast<long>(m_nAreaID), static_cast<long>(m_nID), static_cast<long>(count));
    return count;
}

// ---- Notifications ----

void clsDrawnObject::NotifyChange(std::int32_t code, void* parameter) {
    // The entry of property set 3 is evaluated again for the changed geometry.
    m_Properties.SetEntrySequence(3, 0, false);
    // Both stamps are renewed before the notice goes out, so a listener that compares them during
    // the call already sees the change. The counter also separates changes within one second.
    m_Timestamp.SetNow();
    ++m_nGeometryStamp;
    // Code 0 stands for the plain geometry notice, and a null parameter for this object.
    Notify(code ? code : NOTIFY_GEOMETRY_CHANGED, parameter ? parameter : this);
}

// Brings the plain function that a handler needs back to the virtual OnNotify. The listener
// pointer must have been a clsDrawnObject pointer when it became void*, since the cast back does
// not adjust it.
void clsDrawnObject::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* listener, bool* stop) {
    static_cast<clsDrawnObject*>(listener)->OnNotify(code, parameter, sender, stop);
}

void clsDrawnObject::NotifyRemoved() {
    // Two separate rounds: the one for NOTIFY_REMOVING is finished before the one for
    // NOTIFY_REMOVED starts.
    Notify(NOTIFY_REMOVING, this);
    Notify(NOTIFY_REMOVED, this);
}

// Only asks for the present bounds to be redrawn and leaves the stamps alone. The rectangle lives
// on this stack frame, so a listener must copy it to keep it.
void clsDrawnObject::Changed() {
    Rectangle bounds;
    GetBounds(&bounds);
    Notify(NOTIFY_REDRAW, &bounds);
}

// ---- Display ----

namespace {

clsProperty& DefaultPropertyStore() {
    // Built on first use, so it is ready even for code that runs during static initialization. All
    // objects share this one.
    static clsProperty property;
    return property;
}

}  // namespace

const clsProperty& clsDrawnObject::DefaultProperty() { return DefaultPropertyStore(); }

void clsDrawnObject::SetDefaultProperty(const clsProperty& property) { DefaultPropertyStore() = property; }

const clsProperty& clsDrawnObject::MinusOneProperty() {
    static const clsProperty property;
    return property;
}

// Looks first at the object's own property, then at the class's, then at the shared default, so
// the result is never null before effects are asked. Index -1 returns at once and therefore
// bypasses the effects too.
const clsProperty* clsDrawnObject::GetEffectiveProperty(std::int32_t index) {
    if (index == -1) return &MinusOneProperty();
    const clsProperty* property = GetOwnProperty(index);
    if (!property) property = GetClassProperty(index);
    if (!property) property = &DefaultProperty();
    // A reference is followed through one Resolve call; if that finds nothing, the reference
    // itself is passed on.
    if (property->IsReference()) {
        if (const clsProperty* resolved = property->Resolve()) property = resolved;
    }
    // Only the head entry, the effect added last, is asked. It receives the property found so far
    // and its answer is returned as it is.
    if (m_pEffects) return m_pEffects->effect->GetEffectProperty(this, property, index);
    return property;
}

// Despite the name this writes: a missing entry is created, then given the sequence and marked not
// null. The sequence keeps 16 bits, so 65537 would be stored as 1. Null comes back only when no
// entry could be made.
clsProperty* clsDrawnObject::GetProperties(std::int32_t set, std::int32_t sequence) {
    clsProperty* property = GetOwnProperty(set);
    if (!property) {
        const clsProperty null;
        property = SetReferenceProperty(set, null);
    }
    if (property) {
        property->SetSequence(static_cast<std::uint16_t>(sequence));
        property->SetNull(false);
    }
    return property;
}

std::int32_t clsDrawnObject::PropertyChanged(std::int32_t set) {
    if (clsCoreDoc* doc = GetCurrentDoc()) doc->FeaturePropertyChanged(set, this, 1);
    return 0;
}

void clsDrawnObject::AddEffect(clsDisplayEffect* effect) {
    // The head effect is asked for every property shown: there must be one to ask.
    if (!effect) return;
    // Taking out an earlier entry first keeps each effect in the list once and moves it to the
    // front: adding B to the list A, B gives B, A.
    UnlinkEffect(&m_pEffects, effect);
    m_pEffects = new clsEffectEntry{effect, m_pEffects};
    Notify(NOTIFY_EFFECTS_CHANGED, this);
}

void clsDrawnObject::RemoveEffect(clsDisplayEffect* effect) {
    if (!m_pEffects) return;
    // The notice follows even if the effect was not in the list. The destructor's loop passes the
    // head's own effect, so each call there removes at least that entry and the loop ends.
    UnlinkEffect(&m_pEffects, effect);
    Notify(NOTIFY_EFFECTS_CHANGED, this);
}

const clsProperty* clsDrawnObject::GetClassProperty(std::int32_t index) const {
    const clsCoreApp* app = GetCoreApp();
    // Class properties are kept by the application under the virtual class ID, so each derived
    // class has its own set. Null lets GetEffectiveProperty fall through to the default.
    return app ? app->GetClassProperty(GetClassID(), index) : nullptr;
}

void clsDrawnObject::SetClassProperty(std::int32_t index, const clsProperty& property) const {
    if (clsCoreApp* app = GetCoreApp()) app->SetClassProperty(GetClassID(), index, property);
}

// ---- Annotation ----

clsAnnotation* clsDrawnObject::Annotate(const char* text, const char* font, double size, std::int16_t flags,
                                        const clsDPoint& offset) {
    // The position flags travel as 16 bits; the word keeps their bits as they are.
    const auto positionFlags = static_cast<std::uint32_t>(static_cast<std::uint16_t>(flags));
    // An existing annotation is changed in place and keeps its ID; a null font leaves the font it
    // has.
    if (auto* annotation = dynamic_cast<clsAnnotation*>(GetAnnotation())) {
        annotation->SetText(text);
        if (font) annotation->SetFont(font);
        annotation->SetFontSize(size);
        annotation->SetPosition(positionFlags, offset);
        return annotation;
    }
    auto* annotation = new clsAnnotation(0, this, text, font, size, positionFlags, offset);
    annotation->SetAreaID(SYSTEM_AREA_ID);
    if (AddFeatureToCurrentDoc(annotation, 0) != 0) {
        // Nobody would own it: it lets go of this object and goes.
        delete annotation;
        return nullptr;
    }
    // The ID is read only after the document has accepted the annotation, as adding it is what can
    // settle its key. The notice follows once the link is in place.
    m_nAnnotationID = annotation->GetID();
    Notify(NOTIFY_GEOMETRY_CHANGED, this);
    return annotation;
}

clsDrawnObject* clsDrawnObject::GetAnnotation() {
    if (!IsAnnotated()) return nullptr;
    clsDrawnObject* found = nullptr;
    // A connected annotation can answer by writing itself into found, which spares the search in
    // the document. Otherwise it is looked up by ID and connected again, so the next request can
    // be answered directly.
    if (Notify(NOTIFY_FIND_ANNOTATION, &found)) return found;
    if (clsDrawnObject* annotation = TryFindFeatureInCurrentDoc(m_nAnnotationID, SYSTEM_AREA_ID, nullptr)) {
        RemoveHandler(annotation);
        AddHandler(annotation, &NotifyCallback);
        found = annotation;
    }
    return found;
}

void clsDrawnObject::Unannotate() {
    // GetAnnotation does more than test here: it reconnects the annotation if needed, so that the
    // leave notice below has a listener to reach.
    if (!IsAnnotated() || !GetAnnotation()) return;
    Notify(NOTIFY_LEAVE_TARGET, this);
    m_nAnnotationID = UNASSIGNED_LONG;
    Notify(NOTIFY_GEOMETRY_CHANGED, this);
}

// ---- Document edits ----

std::int32_t clsDrawnObject::Reassign(std::int32_t flag) {
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return -1;
    // The operation stays open around the reassignment, so dependents that hold back while one is
    // open, as the network dimension does, rebuild after it.
    doc->BeginOperation(OPERATION_REASSIGN);
    const std::int32_t result = doc->ReassignFeature(this, flag);
    doc->EndOperation();
    return result;
}

std::int32_t clsDrawnObject::BeginChange(clsDrawnObject** slot, clsChangeObserver* observer, bool fire) {
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc || !slot || !*slot) return -1;
    clsDrawnObject* object = *slot;
    // An object without a full key has no stored state to return to, so no copy is taken;
    // EndChange will create it instead.
    if (IsStored(object)) RecordChangeUndo(doc, object);
    // This operation is left open on purpose: EndChange closes it, so the two calls have to be
    // paired when fire is set.
    if (fire) doc->BeginOperation(OPERATION_FIRE_EVENTS);
    if (observer) observer->BeforeChange(object->GetID(), object->GetAreaID(), 0);
    return 0;
}

std::int32_t clsDrawnObject::EndChange(clsDrawnObject** slot, clsChangeObserver* observer, clsDrawnObject* parent) {
    if (!slot || !*slot) return -1;
    clsDrawnObject* object = *slot;
    clsCoreDoc* doc = CoreAppDoc();
    // Without a full key the object is new and is assigned to the document as an undoable
    // creation; the class only chooses the label. With one, it is an edit to be checked and
    // committed.
    if (!IsStored(object)) {
        std::int32_t label = UNDO_CREATE_FEATURE;
        switch (object->GetClassID()) {
            case CLASSID_TEXT: label = UNDO_CREATE_TEXT; break;
            case CLASSID_CIRCULAR_ARC: label = UNDO_CREATE_CIRCULAR_ARC; break;
            case CLASSID_OBSOLETE_CIRCLE: CORE_REPORT(CORE_ERROR, "EndChange called for OBSOLETE cidCircle class"); break;
            default: break;
        }
        if (doc) doc->AssignFeatureUndoable(object, parent, label, 0);
    } else {
        // The observer is told before the check and the commit, so it hears of the change even if
        // that is then refused.
        if (observer) observer->AfterChange(object);
        if (doc && doc->CheckFeatureEditable(object, Rectangle(), true)) {
            // A refused commit puts back the copy that BeginChange took.
            if (doc->CommitFeatureChange(object, 0) != 0)
                doc->GetUndoManager().Undo();
            else
                object->Notify(NOTIFY_COMMITTED, object);
        }
    }
    // Closes what BeginChange opened, after the commit. Only an innermost OPERATION_FIRE_EVENTS is
    // ended, so an operation of another kind opened by a caller stays open.
    if (doc && doc->IsChangedInOperation(nullptr)) {
        std::int32_t outer = 0, inner = 0;
        doc->GetOperations(&outer, &inner);
        if (inner == OPERATION_FIRE_EVENTS) doc->EndOperation();
    }
    return 0;
}

std::int32_t clsDrawnObject::ChangeID(clsDrawnObject** slot, clsChangeObserver* observer, std::int32_t newAreaID,
                                      std::int32_t newID) {
    if (!slot || !*slot) return -1;
    clsDrawnObject* object = *slot;
    clsCoreDoc* doc = CoreAppDoc();
    // The old key is caught before anything changes. It serves the way back on a refusal and tells
    // listeners of NOTIFY_KEY_CHANGED which key to replace.
    clsKeyChange change{object, object->GetAreaID(), object->GetID()};
    // The world files a feature by its key: a held one leaves under the old key and comes
    // back under the new one.
    const bool held = doc && doc->HoldsFeature(object);
    if (doc) {
        // The copy is taken while the object still carries the old key, so undoing restores that
        // key.
        if (IsStored(object)) RecordChangeUndo(doc, object);
        if (observer) observer->BeforeChange(change.oldID, change.oldAreaID, 0);
    }
    if (!held) {
        object->SetAreaID(newAreaID);
        object->SetID(newID);
    } else if (!Refile(doc, object, newAreaID, newID)) {
        // The new key is taken or its area missing: the object stays under its old key.
        Refile(doc, object, change.oldAreaID, change.oldID);
        return -1;
    }
    if (!doc) return 0;
    if (observer) observer->AfterChange(object);
    if (!doc->CheckFeatureEditable(object, Rectangle(), false)) {
        // Refused: under its old key again, the copy taken above finds it to be put back.
        if (held) Refile(doc, object, change.oldAreaID, change.oldID);
        doc->GetUndoManager().Undo();
        // A refusal also returns 0; -1 is kept for an empty slot and for a key under which the
        // object could not be filed.
        return 0;
    }
    doc->ReassignFeature(object, 0);
    // The slot is read again because the notice goes out only if it still holds an object after
    // the reassignment.
    if (*slot) object->Notify(NOTIFY_KEY_CHANGED, &change);
    return 0;
}

bool clsDrawnObject::IsLocked() {
    clsCoreDoc* doc = GetCurrentDoc();
    // Without a document nothing locks the object.
    return doc && doc->CanModifyFeature(this, 0) < 1;
}

bool clsDrawnObject::IsUpdatable() {
    clsCoreDoc* doc = CoreAppDoc();
    if (!doc) return true;
    // Objects in the system area, where annotations are put, are judged by the feature's own
    // permission; all others by the edit region. Without a document the answer is yes.
    if (m_nAreaID == SYSTEM_AREA_ID) return doc->CanModifyFeature(this, 0) > 0;
    return doc->CheckEditRegion(this, Rectangle(), 0, 0) == 0;
}

void clsDrawnObject::DestroyTrackingMarks(std::int16_t group) {
    // The request lives on the stack for the length of the call; whoever draws the marks has to
    // act on it before returning.
    clsTrackingMarks marks{this, group};
    Notify(NOTIFY_TRACKING_MARKS, &marks);
}

// ---- Reference report ----

void clsDrawnObject::ReportReferences(const char* context) {
    const std::int32_t mode = GetCoreGlobal(ReferenceReportMode);
    // Switched off before reporting, so later objects stay silent, while the local copy of the
    // mode still lets this one through.
    if (mode == REFERENCE_REPORT_FIRST) SetCoreGlobal(ReferenceReportMode, REFERENCE_REPORT_NONE);
    if (mode == REFERENCE_REPORT_ALL || mode == REFERENCE_REPORT_FIRST) {
        // The wrapper's count as one AddRef and one Release would give it, read without
        // the pair: at count 1 that Release would detach the wrapper.
        const long comCount = m_pWrapper ? static_cast<long>(m_pWrapper->GetRefCount()) : 0;
        const std::int32_t type = ClassIDBeingDestroyed ? ClassIDBeingDestroyed : GetClassID();
        clsCharBuffer buffer(1024);
        std::snprintf(buffer.GetBuffer(), 1024,
                      "Feature %ld:%ld ref'd on destruction\nType=0x%lx RefCount=%ld COMRefCount=%ld\nIn %s",
                      static_cast<long>(m_nAreaID), static_cast<long>(m_nID),
                      static_cast<unsigned long>(static_cast<std::uint32_t>(type)), static_cast<long>(m_nRefCount),
                      comCount, context ? context : "");
        // The text goes in as an argument, so a percent sign in the context is printed and not
        // read as a format.
        CORE_REPORT(CORE_ERROR, "%s", buffer.GetBuffer());
    }
    // Reset even when the mode suppressed the report, so that the noted class does not outlive
    // this object.
    ClassIDBeingDestroyed = 0;
}
