// The drawn object: the base of everything a map document holds and draws. It carries the
// object's key, its geometry behind a point-list holder, a time stamp, its own display
// properties, a core reference count that never deletes, the automation words, display
// effects, the annotation's ID and a notifier; every change of its geometry is bracketed by
// NOTIFY_GEOMETRY_CHANGING and NOTIFY_GEOMETRY_CHANGED.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/PROPERTY.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "orbel/NOTIFY.h"
#include "platform/com/com.h"

class clsAnnotation;
class clsPolyRegion;
class clsSegmentProbe;
class clsExtendCutbackRequest;
class clsWrapperBase;
class clsWrapperPool;

// ---- Class IDs ----
inline constexpr std::int32_t CLASSID_DRAWN_OBJECT = 0x50000;
inline constexpr std::int32_t CLASSID_FEATURE = 0x60000;
inline constexpr std::int32_t CLASSID_POLYLINE = 0xA0000;
inline constexpr std::int32_t CLASSID_SYMBOL = 0xB0000;
inline constexpr std::int32_t CLASSID_RASTER = 0x120000;
inline constexpr std::int32_t CLASSID_DIMENSION = 0x290000;
inline constexpr std::int32_t CLASSID_TEXT = 0x3E0000;
inline constexpr std::int32_t CLASSID_NETWORK_DIMENSION_BASE = 0x410000;
inline constexpr std::int32_t CLASSID_OBSOLETE_CIRCLE = 0x440000;
inline constexpr std::int32_t CLASSID_ANNOTATION = 0x510000;
inline constexpr std::int32_t CLASSID_CIRCULAR_ARC = 0x520000;
inline constexpr std::int32_t CLASSID_LINEAL_FEATURE = 0x530000;
inline constexpr std::int32_t CLASSID_NETWORK_DIMENSION = 0x900000;
inline constexpr std::int32_t CLASSID_USER_OBJECT = 0x910000;
inline constexpr std::int32_t CLASSID_NT_POLYGON = 0x940000;

// ---- Notification codes (class ID of the defining class plus the event number) ----
inline constexpr std::int32_t NOTIFY_REDRAW = 0x20001;               // &bounds
inline constexpr std::int32_t NOTIFY_GEOMETRY_CHANGING = 0x50001;    // the object
inline constexpr std::int32_t NOTIFY_GEOMETRY_CHANGED = 0x50002;     // the object
inline constexpr std::int32_t NOTIFY_EFFECTS_CHANGED = 0x50003;      // the object
inline constexpr std::int32_t NOTIFY_CHAR_SIZE_CHANGED = 0x50004;    // the object
inline constexpr std::int32_t NOTIFY_REFERENCED = 0x50005;           // count reached 2
inline constexpr std::int32_t NOTIFY_UNREFERENCED = 0x50006;         // count fell to 1
inline constexpr std::int32_t NOTIFY_REMOVING = 0x60002;             // the object leaves the document
inline constexpr std::int32_t NOTIFY_POINT_MOVED = 0x60004;          // clsFeatureChangeRecord
inline constexpr std::int32_t NOTIFY_POINTS_ADDED = 0x60005;         // clsFeatureChangeRecord
inline constexpr std::int32_t NOTIFY_POINTS_REMOVED = 0x60006;       // clsFeatureChangeRecord
inline constexpr std::int32_t NOTIFY_COMMITTED = 0x60007;            // the object
inline constexpr std::int32_t NOTIFY_MOVED = 0x60008;                // the object
inline constexpr std::int32_t NOTIFY_POINTS_HANDED_OVER = 0x60009;   // clsFeatureHandOverRecord
inline constexpr std::int32_t NOTIFY_POINTS_TAKEN_OVER = 0x6000A;    // clsFeatureHandOverRecord
inline constexpr std::int32_t NOTIFY_REVERSED = 0x6000B;             // clsFeatureChangeRecord
inline constexpr std::int32_t NOTIFY_ROTATED = 0x6000C;              // clsFeatureChangeRecord
inline constexpr std::int32_t NOTIFY_WRAPPER_REATTACH = 0x6000E;     // clsObjectReplacement {old, new}
inline constexpr std::int32_t NOTIFY_REMOVED = 0x6000F;              // wrappers detach
inline constexpr std::int32_t NOTIFY_KEY_CHANGED = 0x60011;          // clsKeyChange
inline constexpr std::int32_t NOTIFY_REBIND = 0x60017;               // clsFeatureChangeRecord, clsPointsAddedFrom
inline constexpr std::int32_t NOTIFY_TRACKING_MARKS = 0x60018;       // clsTrackingMarks
inline constexpr std::int32_t NOTIFY_MARKUP_FILTER_CHANGED = 0x60019;
inline constexpr std::int32_t NOTIFY_CLOSED_CHANGED = 0x6001E;       // clsFeatureChangeRecord
inline constexpr std::int32_t NOTIFY_TRANSFORMED = 0x6001F;          // the object
inline constexpr std::int32_t NOTIFY_FIND_ANNOTATION = 0x510001;     // clsDrawnObject** slot
inline constexpr std::int32_t NOTIFY_LEAVE_TARGET = 0x510002;        // the object

// Undo labels (string-table IDs) and operation codes of the document edits.
inline constexpr std::int32_t UNDO_CREATE_FEATURE = 10200;
inline constexpr std::int32_t UNDO_FEATURE_CHANGE = 10204;
inline constexpr std::int32_t UNDO_CREATE_CIRCULAR_ARC = 10319;
inline constexpr std::int32_t UNDO_CREATE_TEXT = 10400;
inline constexpr std::int32_t OPERATION_REASSIGN = 10;
inline constexpr std::int32_t OPERATION_FIRE_EVENTS = 15;

// Relationship codes (the type library's GeometryRelationships).
inline constexpr std::int32_t REL_DISJOINT = 0;
inline constexpr std::int32_t REL_INTERSECTS = 1;
inline constexpr std::int32_t REL_CONTAINS = 2;
inline constexpr std::int32_t REL_CONTAINED_BY = 4;
inline constexpr std::int32_t REL_TOUCHES = 8;

// Seconds since 1970; 0 for no time.
class ORBEL_API clsTimestamp {
public:
    clsTimestamp() = default;
    explicit clsTimestamp(std::uint32_t seconds) : m_nSeconds(seconds) {}
    void SetNow();
    std::uint32_t GetValue() const { return m_nSeconds; }
    void SetValue(std::uint32_t seconds) { m_nSeconds = seconds; }
    // No time (0).
    void Clear() { m_nSeconds = 0; }

    // The fixed-width digit stamps of transfer files, in local time: year, month and day
    // ("%04d%02d%02d"), the same with the year's last two digits, hour and minute. An unset
    // time gives all zeros, although 0 is a time (1 January 1970). Each writes a terminated
    // string into out, cut to fit a smaller size, and answers out.
    static constexpr std::size_t YYYYMMDD_SIZE = 9;
    static constexpr std::size_t YYMMDD_SIZE = 7;
    static constexpr std::size_t HHMM_SIZE = 5;
    bool IsTimeUnset() const { return m_nSeconds == 0; }
    char* FormatYYYYMMDD(char* out, std::size_t size) const;
    char* FormatYYMMDD(char* out, std::size_t size) const;
    char* FormatHHMM(char* out, std::size_t size) const;

private:
    std::uint32_t m_nSeconds = 0;
};

// The header of every state record handed to export filters and external renderers;
// the class part follows at offset 40. Laid out as its readers expect on little-endian.
struct ORBEL_API clsTrevastObjectState {
    std::int32_t version = 0;
    std::int32_t size = 24;
    GUID stateType{};
    std::int32_t areaID = UNASSIGNED_LONG;
    std::int32_t id = UNASSIGNED_LONG;
    std::uint32_t timestamp = 0;
    std::int16_t charSize = 32767;
    std::uint8_t padding[2] = {0, 0};
};
static_assert(sizeof(clsTrevastObjectState) == 40);
static_assert(offsetof(clsTrevastObjectState, areaID) == 24);
static_assert(offsetof(clsTrevastObjectState, charSize) == 36);

// First and last index of a ring, and whether it is closed (GetRingRange's answer).
struct clsRingSpan {
    std::int32_t first = UNASSIGNED_LONG;
    std::int32_t last = UNASSIGNED_LONG;
    std::uint8_t closed = 0;
};

// One entry of a ring table: the ring's first point index and its point count; its last
// index is first + count - 1.
struct clsRingRange {
    std::int32_t first = 0;
    std::int32_t count = 0;
    clsRingRange() = default;
    clsRingRange(std::int32_t firstIndex, std::int32_t pointCount) : first(firstIndex), count(pointCount) {}
    // Wraps in 32 bits: a table given from outside may hold any pair.
    std::int32_t Last() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(first) + static_cast<std::uint32_t>(count) - 1u);
    }
    // The run holds points and lies within a list of n points (a table out of step with its
    // points, stored or given from outside, fails this and is read as a ring of no points).
    bool LiesWithin(std::int32_t n) const { return first >= 0 && count > 0 && count <= n - first; }
};
static_assert(sizeof(clsRingRange) == 8);

// The parameter of NOTIFY_WRAPPER_REATTACH: the object being replaced and its replacement.
struct clsObjectReplacement {
    clsDrawnObject* oldObject;
    clsDrawnObject* newObject;
};

// Parameters of NOTIFY_KEY_CHANGED and NOTIFY_TRACKING_MARKS.
struct clsKeyChange {
    clsDrawnObject* object;
    std::int32_t oldAreaID;
    std::int32_t oldID;
};
struct clsTrackingMarks {
    clsDrawnObject* object;
    std::int16_t group;
};

// A display effect that the selection puts on its objects: asked for the property to show
// in place of the one the object would show.
class ORBEL_API clsDisplayEffect {
public:
    virtual ~clsDisplayEffect() = default;
    virtual const clsProperty* GetEffectProperty(const clsDrawnObject* object, const clsProperty* property,
                                                 std::int32_t index) = 0;
};

// One entry of an object's effect list; the head applies.
struct clsEffectEntry {
    clsDisplayEffect* effect;
    clsEffectEntry* next;
};

// The automation side's observer of BeginChange, EndChange and ChangeID.
class ORBEL_API clsChangeObserver {
public:
    virtual ~clsChangeObserver() = default;
    virtual void BeforeChange(std::int32_t id, std::int32_t areaID, std::int32_t reserved) = 0;
    virtual void AfterChange(clsDrawnObject* object) = 0;
};

// Set by a subclass destructor (when 0) so that the base destructor's reference report
// names the real class; the report sets it back to 0.
extern ORBEL_API std::int32_t ClassIDBeingDestroyed;

class ORBEL_API clsDrawnObject : public clsAutomationLink {
public:
    // Area ID unassigned, time stamp now; the geometry from the points, then the closed flag.
    explicit clsDrawnObject(std::int32_t id = 0, std::int32_t count = 0, const clsDPoint* points = nullptr,
                            bool closed = false);
    // As read from a document store: the holder takes over the packed block (see
    // clsPointListHolder::CreateFromStored).
    clsDrawnObject(std::int32_t areaID, std::int32_t id, std::int32_t count, void* data, std::size_t size,
                   const Rectangle& bounds, bool closed);
    clsDrawnObject(const clsDrawnObject&) = delete;
    clsDrawnObject& operator=(const clsDrawnObject&) = delete;

    // ---- Virtual operations, in slot order ----
    ~clsDrawnObject() override;
    // The attached wrapper holds one core reference: taken here, dropped by DetachWrapper.
    std::int32_t AttachWrapper(clsWrapperBase* wrapper) override;
    clsWrapperBase* DetachWrapper() override;
    // GetInterface: the automation link's.
    clsWrapperBase* CreateWrapper() override;
    clsWrapperPool* GetWrapperPool() override;
    virtual clsPointIterator* GetRangeIterator(clsPointIterator* out, std::int32_t from, std::int32_t to) const;
    virtual clsPointIterator* GetIterator(clsPointIterator* out) const;
    virtual void Detach();
    virtual void ReconnectAnnotation();
    // The target (a new object when null) made a copy of this one; the base reports and
    // answers null.
    virtual clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const;
    // A copy kept by an undo record: a clone that takes no part in what the original follows.
    virtual clsDrawnObject* CopyForUndo() const;
    virtual clsDrawnObject* CopyFrom(const clsDrawnObject* other);
    virtual std::int32_t GetClassID() const;
    virtual bool IsKindOf(std::int32_t classID) const;
    virtual void RoundToPrecision();
    virtual void MoveTo(const clsDPoint& point);
    virtual clsDPoint* GetPosition(clsDPoint* out) const;
    virtual Rectangle* GetBounds(Rectangle* out) const;
    virtual Rectangle* GetExtent(Rectangle* out) const;
    virtual clsRingSpan* GetRingRange(clsRingSpan* out, double position) const;
    virtual Rectangle* GetRangeBounds(Rectangle* out, std::int32_t from, std::int32_t to) const;
    virtual double GetLength() const;
    virtual double GetLengthBetween(std::int32_t from, std::int32_t to) const;
    virtual double Area(std::uint8_t includeOpen) const;
    // Sum of the turns between successive segments, in binary-angle units (left turns
    // positive); the turn back to the first segment is not counted.
    virtual double TurningAngle() const;
    virtual void CopyGeometryTo(clsPointListHolder* holder, double tolerance) const;
    virtual std::int32_t GetCount() const;
    // Index 0x7fffffff means the last point. 0 or -3.
    virtual std::int32_t GetPoint(std::int32_t index, clsDPoint* out) const;
    virtual clsDPoint* GetFirstPoint(clsDPoint* out) const;
    virtual clsDPoint* GetLastPoint(clsDPoint* out) const;
    virtual void GetVertex(std::int32_t index, clsDPoint* out) const;
    // No notifications.
    virtual std::int32_t ReplacePoint(const clsDPoint& point, std::int32_t index);
    virtual std::int32_t RemovePoint(std::int32_t index);
    virtual std::int32_t RemoveAllPoints();
    virtual std::int32_t RemovePoints(std::int32_t from, std::int32_t to);
    virtual std::int32_t SetPoint(std::int32_t index, const clsDPoint& point);
    virtual void AddPoint(clsDPoint point);
    virtual void AddPoints(std::int32_t count, const clsDPoint* points);
    virtual void AddPointsOf(const clsDrawnObject* other);
    virtual void AddPointList(const clsPointListHolder* holder);
    virtual void AddPointsOfReversed(const clsDrawnObject* other);
    virtual void AddPointListReversed(const clsPointListHolder* holder);
    virtual void InsertPoints(std::int32_t index, const clsDPoint* points, std::int32_t count, std::int32_t stride);
    virtual void InsertPoint(std::int32_t index, const clsDPoint& point);
    virtual std::int32_t OccurancesOf(const clsDPoint& point) const;
    virtual std::int32_t GetPoints(clsDPoint* out, std::int32_t start, std::int32_t count) const;
    virtual std::int32_t CopyPointsOut(clsDPoint** buffer, std::int32_t* capacity) const;
    virtual std::size_t GetPointBuffer(const void** out) const;
    virtual std::int32_t ToDevicePoints(const clsTransform& transform, clsDPoint** buffer, std::int32_t* capacity,
                                        std::int32_t limit) const;
    // afterCode 0 means NOTIFY_GEOMETRY_CHANGED.
    virtual void Transform(const clsTransform& transform, std::int32_t afterCode);
    // 1, nothing changed, on a closed object.
    virtual std::int32_t ReversePoints();
    // No notifications.
    virtual std::int32_t RotatePoints(std::int32_t k);
    virtual std::int32_t IntersectSegment(clsSegmentProbe* probe);
    virtual std::int32_t IntersectObject(clsSegmentProbe* probe);
    virtual std::int32_t ExtendCutback(clsExtendCutbackRequest* request);
    virtual bool Is3D() const;
    virtual bool IsClosed() const;
    virtual void SetClosed(bool closed);
    virtual bool ContainsPoint(const clsDPoint& point) const;
    virtual clsDPoint* Centroid(clsDPoint* out) const;
    // The caller owns the region.
    virtual clsPolyRegion* AsPolyRegion() const;
    virtual std::int16_t GetCharSize() const;
    virtual void SetCharSize(std::int8_t value);
    virtual clsProperty* GetOwnProperty(std::int32_t index);
    virtual clsProperty* SetReferenceProperty(std::int32_t index, const clsProperty& property);
    virtual bool Contains(const clsDrawnObject* other) const;
    virtual bool ContainedBy(const clsDrawnObject* other) const;
    virtual bool Intersects(const clsDrawnObject* other) const;
    virtual bool Touches(const clsDrawnObject* other) const;
    virtual bool ContainsOrIntersects(const clsDrawnObject* other) const;
    virtual bool Overlaps(const clsDrawnObject* other) const;
    virtual std::int32_t Relationship(const clsDrawnObject* other) const;
    virtual bool RelationshipHolds(const clsDrawnObject* other, std::int32_t mask) const;
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);
    virtual HRESULT GetState(clsTrevastObjectState** out, const GUID* stateType);
    virtual HRESULT FreeState(clsTrevastObjectState* state);
    virtual HRESULT GetRenderState(IUnknown* renderer, clsTrevastObjectState** state);

    // ---- Identity ----
    std::int32_t GetID() const { return m_nID; }
    void SetID(std::int32_t id) { m_nID = id; }
    std::int32_t GetAreaID() const { return m_nAreaID; }
    void SetAreaID(std::int32_t areaID) { m_nAreaID = areaID; }
    clsObjectKey GetKey() const { return clsObjectKey(m_nAreaID, m_nID); }
    const clsTimestamp& GetTimestamp() const { return m_Timestamp; }
    void SetTimestamp(const clsTimestamp& timestamp) { m_Timestamp = timestamp; }
    std::int32_t GetMarkupFilter() const { return m_nMarkupFilter; }
    void SetMarkupFilter(std::int32_t filter) { m_nMarkupFilter = filter; }
    std::int32_t GetClientData() const { return m_nClientData; }
    void SetClientData(std::int32_t data) { m_nClientData = data; }
    // Callers that take the holder for changing may change the points: the stamp moves.
    clsPointListHolder* GetGeometry() {
        ++m_nGeometryStamp;
        return &m_Geometry;
    }
    const clsPointListHolder* GetGeometry() const { return &m_Geometry; }
    clsPropertyList* GetPropertyRef() { return &m_Properties; }
    const clsPropertyList* GetPropertyRef() const { return &m_Properties; }
    void SetProperties(const clsPropertyList& list);
    // Point-list Compact: 0, or -1 when no list results.
    std::int32_t CompactPoints();
    clsDPoint* CopyOrigin(clsDPoint* out) const { return GetPosition(out); }
    std::int32_t GetAnnotationID() const { return m_nAnnotationID; }
    // As read from a store; the annotation is found again when the reading is done.
    void SetAnnotationID(std::int32_t id) { m_nAnnotationID = id; }
    const clsEffectEntry* GetEffects() const { return m_pEffects; }

    // ---- Reference counting (never deletes) ----
    std::int32_t AddRef();
    std::int32_t Release();
    std::int32_t GetRefCount() const { return m_nRefCount; }

    // ---- Notifications ----
    void AddHandler(void* listener, ::NotifyCallback callback) { m_Notifier.AddHandler(listener, callback); }
    void RemoveHandler(void* listener) { m_Notifier.RemoveHandler(listener); }
    // True when a listener stopped the delivery.
    bool Notify(std::int32_t code, void* parameter) {
        if (code == NOTIFY_GEOMETRY_CHANGING) ++m_nGeometryStamp;
        return m_Notifier.Notify(code, parameter, this);
    }
    // Moves whenever the points may have changed (before and after a geometry change,
    // whenever the list or holder is taken for changing, and when the holder names another
    // list: a compaction puts its list in place without the object, and rounds the points):
    // what is derived from the points and kept is good while the stamp it was made at is the
    // current one.
    std::uint64_t GetGeometryStamp() const {
        if (m_Geometry.GetList() != m_pStampedList) {
            m_pStampedList = m_Geometry.GetList();
            ++m_nGeometryStamp;
        }
        return m_nGeometryStamp;
    }
    // After a geometry change: property set 3 re-evaluated, time stamp now, then the code
    // (0 means NOTIFY_GEOMETRY_CHANGED) with the parameter (null means the object).
    void NotifyChange(std::int32_t code = 0, void* parameter = nullptr);
    void SuspendNotifications() { m_Notifier.Suspend(); }
    void ResumeNotifications() { m_Notifier.Resume(); }
    const clsNotifier& GetNotifier() const { return m_Notifier; }
    // The token automation objects that borrow the object or its parts (a ring, a display
    // property) link to weakly; cleared first when the object is destroyed.
    clsLiveness& GetLiveness() { return m_Liveness; }
    // The callback that passes a notification to a listening drawn object's OnNotify.
    static ::NotifyCallback GetNotifyCallback() { return &NotifyCallback; }
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* listener, bool* stop);
    void NotifyRemoved();
    // The same when the document moves the object between areas.
    void NotifyReassigned() { NotifyRemoved(); }
    void Changed();

    // ---- Display ----
    const clsProperty* GetEffectiveProperty(std::int32_t index);
    clsProperty* GetProperties(std::int32_t set, std::int32_t sequence);
    std::int32_t PropertyChanged(std::int32_t set);
    void AddEffect(clsDisplayEffect* effect);
    void RemoveEffect(clsDisplayEffect* effect);
    const clsProperty* GetClassProperty(std::int32_t index) const;
    void SetClassProperty(std::int32_t index, const clsProperty& property) const;

    // ---- Annotation ----
    // Annotate changes the annotation there is, or makes one in the system area of the
    // current document (null without a document that takes it). GetAnnotation asks the
    // listeners, then the current document.
    clsAnnotation* Annotate(const char* text, const char* font, double size, std::int16_t flags,
                            const clsDPoint& offset);
    void Unannotate();
    clsDrawnObject* GetAnnotation();
    bool IsAnnotated() const { return m_nAnnotationID != UNASSIGNED_LONG; }

    // ---- Document edits (through the current document) ----
    // The object slot is the address of a drawn-object pointer; the observer may be null.
    std::int32_t Reassign(std::int32_t flag);
    static std::int32_t BeginChange(clsDrawnObject** slot, clsChangeObserver* observer, bool fire);
    static std::int32_t EndChange(clsDrawnObject** slot, clsChangeObserver* observer, clsDrawnObject* parent);
    // A held object is filed again under its new key; -1 when the world takes none under it
    // (the key taken, the area missing): the old key stays.
    static std::int32_t ChangeID(clsDrawnObject** slot, clsChangeObserver* observer, std::int32_t newAreaID,
                                 std::int32_t newID);
    bool IsLocked();
    bool IsUpdatable();
    void DestroyTrackingMarks(std::int16_t group);

    // ---- State and reporting ----
    void FillStateHeader(clsTrevastObjectState* state) const;
    void ReportReferences(const char* context);

    // The static null properties of the default and of index -1.
    static const clsProperty& DefaultProperty();
    // The process-wide default changes (committing a document's property sets does).
    static void SetDefaultProperty(const clsProperty& property);
    static const clsProperty& MinusOneProperty();

protected:
    // Change bracket helpers: the list taken for changing, and the notifications around it.
    clsPointList* MutableList() {
        ++m_nGeometryStamp;
        return m_Geometry.GetMutableList();
    }
    const clsPointList* List() const { return m_Geometry.GetList(); }
    void BeginGeometryChange() { Notify(NOTIFY_GEOMETRY_CHANGING, this); }

private:
    void InitFields();

    clsPointListHolder m_Geometry;
    std::int32_t m_nID = 0;
    std::int32_t m_nAreaID = UNASSIGNED_LONG;
    clsTimestamp m_Timestamp;
    clsPropertyList m_Properties;
    std::int32_t m_nRefCount = 0;
    std::int32_t m_nMarkupFilter = 0;
    std::int32_t m_nClientData = UNASSIGNED_LONG;
    clsEffectEntry* m_pEffects = nullptr;
    std::int32_t m_nAnnotationID = UNASSIGNED_LONG;
    clsNotifier m_Notifier;
    clsLiveness m_Liveness;
    mutable std::uint64_t m_nGeometryStamp = 0;
    // The list the stamp last saw; a compacted list is made before its source goes, so a
    // replacement never reads as the same list.
    mutable const clsPointList* m_pStampedList = nullptr;
};
