// Markers and points of interest, and the document's store of them: markers by serial
// number in 256 groups, a grid of spatial bags for rectangle searches, and the tracking
// index of the markers that follow a vertex of a feature.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "core/objects/OBJKEY.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"
#include "orbel/NOTIFY.h"
#include "orbel/SPATIALB.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"

class clsShape;
class clsDrawnObject;
class clsFeatureList;

// ---- Class IDs and flags ----
inline constexpr std::int32_t CLASSID_MARKER = 0x870000;
inline constexpr std::int32_t CLASSID_SHAPED_MARKER = 0x550000;
inline constexpr std::int32_t CLASSID_EXTENDED_MARKER = 0x650000;
inline constexpr std::int32_t CLASSID_TRACKING_MARKER = 0x660000;
inline constexpr std::int32_t CLASSID_POINT_OF_INTEREST = 0x880000;

inline constexpr std::uint16_t TRACK_MODE_MASK = 3;
// The modes under the mask: the marker keeps its angle, or takes the bearing of the segment
// to the next vertex, the bisector of the two, or that of the segment from the previous one.
inline constexpr std::uint16_t TRACK_MODE_KEEP = 0;
inline constexpr std::uint16_t TRACK_MODE_NEXT = 1;
inline constexpr std::uint16_t TRACK_MODE_BISECTOR = 2;
inline constexpr std::uint16_t TRACK_MODE_PREVIOUS = 3;

inline constexpr std::uint16_t TRACK_KEEP_INDEX = 4;          // no re-snapping when the geometry is replaced
inline constexpr std::uint16_t TRACK_DELETE_WITH_VERTEX = 8;
inline constexpr std::uint16_t TRACK_KEEP_ON_DESTROY = 0x10;
inline constexpr std::uint16_t TRACK_PENDING = 0x20;

// The store's change notice; the parameter is the Rectangle to redraw.
inline constexpr std::int32_t NOTIFY_MARKERS_CHANGED = 0x550001;

// A serial's top byte is its group, the rest its number in the group.
inline constexpr std::uint32_t MARKER_GROUP_COUNT = 256;
inline constexpr int MARKER_GROUP_SHIFT = 24;
inline constexpr std::uint32_t MARKER_NUMBER_MASK = 0xFFFFFF;
inline constexpr std::uint32_t POI_GROUP = 255;
// The group of a NOTIFY_TRACKING_MARKS notice that stands for every group.
inline constexpr std::int16_t TRACKING_MARKS_ALL_GROUPS = 0xFF;
inline constexpr std::int32_t MARKER_NO_INDEX = 0x7FFFFFFF;
inline constexpr std::int32_t MARKER_SCALE_ONE = 1000;

// ---- Markers ----

// A plain marker; the base of the others. The store makes them with new and owns them.
// A marker with a shape holds one core reference on it.
class ORBEL_API clsMarker {
public:
    clsMarker(std::uint32_t serial, const clsDPoint& point);
    virtual ~clsMarker();
    clsMarker(const clsMarker&) = delete;
    clsMarker& operator=(const clsMarker&) = delete;

    virtual std::int32_t GetClassID() const { return CLASSID_MARKER; }
    virtual bool IsScaleable() const { return false; }
    virtual bool IsTracking() const { return false; }
    virtual clsShape* GetShape() const { return nullptr; }
    virtual void SetShape(clsShape*) {}
    virtual void SetScale(double) {}
    virtual double GetScale() const { return 1.0; }
    virtual void SetAngle(BinaryAngle) {}
    virtual BinaryAngle GetAngle() const { return 0; }
    virtual bool IsTransformed() const { return false; }
    virtual void SetPointIndex(std::int32_t) {}
    virtual std::int32_t GetPointIndex() const { return MARKER_NO_INDEX; }
    virtual void SetFlags(std::uint16_t) {}
    virtual std::uint16_t GetFlags() const { return 0; }

    std::uint32_t GetID() const { return m_nSerial; }
    std::uint32_t GetGroup() const { return m_nSerial >> MARKER_GROUP_SHIFT; }
    // z unassigned, precision index 3.
    clsDPoint GetPosition() const;
    void SetPosition(const clsDPoint& point);
    // The rectangle in world units the marker covers when drawn; the default shape stands in
    // for a marker without one, the view transform is used by bitmap shapes only.
    Rectangle& GetExtent(Rectangle& out, clsShape* defaultShape = nullptr,
                         const clsViewTransform* view = nullptr) const;

protected:
    double m_dX;
    double m_dY;
    std::uint32_t m_nSerial;
};

class ORBEL_API clsShapedMarker : public clsMarker {
public:
    clsShapedMarker(std::uint32_t serial, const clsDPoint& point, clsShape* shape);
    ~clsShapedMarker() override;

    std::int32_t GetClassID() const override { return CLASSID_SHAPED_MARKER; }
    clsShape* GetShape() const override { return m_pShape; }
    void SetShape(clsShape* shape) override;

protected:
    clsShape* m_pShape = nullptr;
};

class ORBEL_API clsExtendedMarker : public clsShapedMarker {
public:
    clsExtendedMarker(std::uint32_t serial, const clsDPoint& point, clsShape* shape);

    std::int32_t GetClassID() const override { return CLASSID_EXTENDED_MARKER; }
    bool IsScaleable() const override { return true; }
    // Thousandths, truncated towards zero and held in 32 bits.
    void SetScale(double scale) override;
    double GetScale() const override { return m_nScale / 1000.0; }
    void SetAngle(BinaryAngle angle) override { m_nAngle = angle; }
    BinaryAngle GetAngle() const override { return m_nAngle; }
    bool IsTransformed() const override { return m_nAngle != 0 || m_nScale != MARKER_SCALE_ONE; }

protected:
    BinaryAngle m_nAngle = 0;
    std::int32_t m_nScale = MARKER_SCALE_ONE;
};

class ORBEL_API clsTrackingMarker : public clsExtendedMarker {
public:
    clsTrackingMarker(std::uint32_t serial, const clsDPoint& point, clsShape* shape);

    std::int32_t GetClassID() const override { return CLASSID_TRACKING_MARKER; }
    bool IsTracking() const override { return true; }
    // Clamped to 0..32767.
    void SetPointIndex(std::int32_t index) override;
    std::int32_t GetPointIndex() const override { return m_nPointIndex; }
    void SetFlags(std::uint16_t flags) override { m_nFlags = flags; }
    std::uint16_t GetFlags() const override { return m_nFlags; }

protected:
    std::int16_t m_nPointIndex = 0;
    std::uint16_t m_nFlags = 0;
};

class ORBEL_API clsPointOfInterest : public clsMarker {
public:
    clsPointOfInterest(std::uint32_t serial, const clsDPoint& point);
    // Ends the automation objects' links to it and takes it out of their lists.
    ~clsPointOfInterest() override;

    std::int32_t GetClassID() const override { return CLASSID_POINT_OF_INTEREST; }
    void SetMarkupFilter(std::int32_t filter) { m_nMarkupFilter = filter; }
    std::int32_t GetMarkupFilter() const { return m_nMarkupFilter; }
    void SetTag(std::int32_t tag) { m_nTag = tag; }
    std::int32_t GetTag() const { return m_nTag; }
    clsLiveness& GetLiveness() { return m_Liveness; }

protected:
    std::int32_t m_nMarkupFilter = 0;
    std::int32_t m_nTag = 0;
    clsLiveness m_Liveness;
};

// ---- The grid ----

// A cell's spatial bag: depth 5, 2 x 2 cells per level.
class ORBEL_API clsMarkerBag : public clsSpatialBag {
public:
    explicit clsMarkerBag(const Rectangle& cell);
    // The marker's extent; a bitmap-shaped marker whose bitmap rectangle does not start at
    // (0, 0) is unbounded, so that every search meets it.
    Rectangle& GetItemBounds(Rectangle& out, void* item) override;
};

// Column and row of a grid cell: 32-bit in memory, so the grid reaches far beyond the
// 16-bit numbering of cell keys.
struct clsMarkerCell {
    std::int32_t column = 0;
    std::int32_t row = 0;
    bool operator<(const clsMarkerCell& o) const { return row != o.row ? row < o.row : column < o.column; }
    bool operator==(const clsMarkerCell& o) const { return row == o.row && column == o.column; }
};

// Cells of one kilometre, made on demand around the first marker placed and never removed.
class ORBEL_API clsMarkerGrid {
public:
    clsMarkerGrid();
    ~clsMarkerGrid();
    clsMarkerGrid(const clsMarkerGrid&) = delete;
    clsMarkerGrid& operator=(const clsMarkerGrid&) = delete;

    // Files the marker in the cell of its position, making the cell (and, for the first
    // cell, setting the origin) when needed.
    bool Add(clsMarker* marker);
    // Takes the marker out of the cell of its position; false when it is not there.
    bool Remove(clsMarker* marker);
    // Clamped to the 32-bit range; a coordinate that is not a number gives column (row) 0.
    clsMarkerCell CellOf(double x, double y) const;
    Rectangle CellRect(const clsMarkerCell& cell) const;
    clsMarkerBag* FindCell(const clsMarkerCell& cell) const;
    // The existing cells inside the column and row ranges, rows ascending, then columns.
    std::vector<clsMarkerBag*> CellsIn(const clsMarkerCell& first, const clsMarkerCell& last) const;

    std::int32_t GetCellCount() const { return static_cast<std::int32_t>(m_Cells.size()); }
    // The farthest any marker filed so far has reached out of its cell (never less): a
    // symbol near a cell's edge is drawn in the next cell too, so searches look that far.
    double GetReach() const { return m_dReach; }
    double GetCellWidth() const { return m_dCellWidth; }
    double GetCellHeight() const { return m_dCellHeight; }
    clsDPoint GetOrigin() const { return clsDPoint(m_dOriginX, m_dOriginY); }

private:
    std::map<clsMarkerCell, std::unique_ptr<clsMarkerBag>> m_Cells;
    double m_dCellWidth;
    double m_dCellHeight;
    double m_dInverseWidth;
    double m_dInverseHeight;
    double m_dOriginX = 0.0;
    double m_dOriginY = 0.0;
    double m_dReach = 0.0;
};

// Markers whose item bounds meet a rectangle, cell by cell (rows ascending, then columns),
// from every cell within the grid's reach of it.
class ORBEL_API clsMarkerSearch {
public:
    clsMarkerSearch(const clsMarkerGrid& grid, const Rectangle& rect);
    virtual ~clsMarkerSearch();
    // 0 with the next marker, -4 at the end.
    virtual std::int32_t Next(clsMarker** out);

protected:
    // A search that yields its markers itself (it overrides Next) and meets no cell.
    clsMarkerSearch() = default;

private:
    Rectangle m_Rect;
    Rectangle m_Reached;  // the rectangle grown by the grid's reach: what each cell is asked for
    std::vector<clsMarkerBag*> m_Cells;
    std::size_t m_nCell = 0;
    std::unique_ptr<clsSpatialBagSearch> m_pSearch;
};

// ---- The store ----

class clsMarkStore;

// The markers of the first n groups, group by group, each in serial order. It reads the
// store afresh on every step, so markers may be removed during the walk.
class ORBEL_API clsMarkerGroupIterator {
public:
    clsMarkerGroupIterator(const clsMarkStore& store, std::int32_t groups);
    // 0 with the next marker, -4 at the end.
    std::int32_t Next(clsMarker** out);

private:
    const clsMarkStore& m_Store;
    std::int32_t m_nGroups;
    std::uint64_t m_nNext = 0;  // the next serial to look from
};

class ORBEL_API clsMarkStore {
public:
    clsMarkStore();
    // Destroys every marker without change notices.
    virtual ~clsMarkStore();
    clsMarkStore(const clsMarkStore&) = delete;
    clsMarkStore& operator=(const clsMarkStore&) = delete;

    // ---- Creation: the serial made, or 0 (also for a position that is not finite) ----
    std::uint32_t CreateSimpleMarker(std::uint32_t serial, const clsDPoint& point, clsMarker** out = nullptr);
    std::uint32_t CreateMarker(std::uint32_t serial, const clsDPoint& point, clsShape* shape,
                               clsMarker** out = nullptr);
    std::uint32_t CreateExtendedMark(std::uint32_t serial, const clsDPoint& point, double scale, BinaryAngle angle,
                                     clsShape* shape, clsMarker** out = nullptr);
    // At (0, 0) and pending until its feature is found and it is placed.
    std::uint32_t CreateTrackingMark(std::uint32_t serial, const clsObjectKey& feature, std::int32_t pointIndex,
                                     std::uint16_t flags, clsShape* shape, clsMarker** out = nullptr);
    std::uint32_t CreatePointOfInterest(std::uint32_t serial, const clsDPoint& point, std::int32_t markupFilter,
                                        std::int32_t tag);

    // ---- Look-up ----
    clsMarker* FindMarker(std::uint32_t serial) const;
    bool MarkExists(std::uint32_t serial) const { return FindMarker(serial) != nullptr; }
    // A new set (the caller owns it) of the serials (4 bytes each) or of the marker pointers
    // of every marker from first to last, in serial order either way.
    std::unique_ptr<clsSortedSet> MarkersInRange(std::uint32_t first, std::uint32_t last, bool asMarkers) const;
    std::unique_ptr<clsMarkerSearch> SearchMarkers(const Rectangle& rect) const;
    // Every marker the store keeps apart from its grid (those detached for a drag), in
    // serial order, wherever they lie.
    std::unique_ptr<clsMarkerSearch> SearchSeparateMarkers() const;

    // ---- Removal: 1, or 0 for a marker the store does not hold ----
    std::int32_t RemoveMarker(clsMarker* marker);
    // The number removed.
    std::int32_t UnmarkRange(std::uint32_t first, std::uint32_t last);
    std::int32_t UnmarkGroup(std::uint32_t serial);

    // ---- Changes: 1, or 0 for a marker the store does not hold (or a position that is not finite) ----
    std::int32_t PositionMarker(clsMarker* marker, const clsDPoint& point);
    std::int32_t ChangeMarker(clsMarker* marker, clsShape* shape);
    std::int32_t SetMarkerScaleAndAngle(clsMarker* marker, double scale, BinaryAngle angle);

    // ---- Tracking ----
    std::int32_t TargetMark(std::uint32_t serial, const clsObjectKey& feature, std::int32_t pointIndex,
                            std::uint16_t flags);
    std::int32_t TargetMarkIndex(std::uint32_t serial, std::int32_t pointIndex, std::uint16_t flags);
    std::int32_t UntargetMarker(clsMarker* marker);
    // The feature a marker tracks; false when it tracks none.
    bool GetTarget(const clsMarker* marker, clsObjectKey* out) const;
    void OnFeatureNotify(std::int32_t code, void* parameter);
    void PlacePending(clsDrawnObject* feature);
    void DetachMarkersOf(const clsFeatureList& features);
    void ReattachMarkers();

    // ---- Notices ----
    void AddHandler(void* context, NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }

    // ---- Inspection ----
    std::int32_t GetMarkerCount() const;
    std::int32_t GetTrackingCount() const { return static_cast<std::int32_t>(m_Tracking.size()); }
    // The count pendingFeatures keeps for the feature.
    std::int32_t GetPendingCount(const clsObjectKey& feature) const;
    bool IsDetached(const clsMarker* marker) const;
    const clsMarkerGrid& GetGrid() const { return m_Grid; }

private:
    using FeatureKey = std::pair<std::int32_t, std::int32_t>;  // area ID, feature ID: compared as values
    using Group = std::map<std::uint32_t, clsMarker*>;

    std::uint32_t ChooseSerial(std::uint32_t serial) const;
    std::uint32_t AddNew(clsMarker* marker, clsMarker** out);
    void GridAdd(clsMarker* marker);
    void GridRemove(clsMarker* marker);
    bool Holds(const clsMarker* marker) const;
    // Out of the tracking index, the grid or the detached list and the group; deleted. The
    // extent goes into the union when one is given.
    void Discard(clsMarker* marker, Rectangle* unionOut);
    void Announce(const Rectangle& rect);
    std::int32_t Target(clsMarker* marker, const clsObjectKey& feature, std::int32_t pointIndex, std::uint16_t flags,
                        bool isNew);
    void PlaceOnFeature(clsMarker* marker, clsDrawnObject* feature);
    std::vector<clsMarker*> TrackersOf(const FeatureKey& key) const;
    bool Tracks(const FeatureKey& key, clsMarker* marker) const;
    void Drop(clsDrawnObject* feature);
    void Replace(clsDrawnObject* feature);
    void PointsMoved(clsDrawnObject* feature, std::int32_t first, std::int32_t count);
    void PointsDeleted(clsDrawnObject* feature, std::int32_t first, std::int32_t count);
    void RemoveTrackers(clsDrawnObject* feature, std::int16_t group);
    std::int32_t NearestIndex(clsDrawnObject* feature, clsMarker* marker) const;

    friend class clsMarkerGroupIterator;

    Group m_Groups[MARKER_GROUP_COUNT];
    clsMarkerGrid m_Grid;
    std::multimap<FeatureKey, clsMarker*> m_Tracking;
    std::map<FeatureKey, std::uint16_t> m_PendingFeatures;
    std::map<std::uint32_t, clsMarker*> m_Detached;
    clsNotifier m_Notifier;
};

// ---- Records of the automation's array calls ----

// One marker to make. serial goes back with the serial made, or 0.
struct MARK_INFO {
    std::uint32_t serial;
    std::int32_t classID;
    double x;
    double y;
    BSTR shapeName;  // not owned; no text or one longer than 511 bytes counts as empty
    std::int32_t areaID;
    std::int32_t featureID;
    std::int32_t pointIndex;
    std::uint16_t trackingFlags;
    std::uint16_t reserved;
    double scale;
    double angle;  // degrees
};

struct POI_INFO {
    std::uint32_t serial;
    double x;
    double y;
    std::int32_t markupFilter;
    std::int32_t tag;
};

// Markers (points of interest) from an array of MARK_INFO (POI_INFO) records, from the lower
// bound on, at most count of them; positions are in interface units, shapes named in the
// current document's marker dictionary. The number made; 0, reported, for an array that is
// not one of such records.
ORBEL_API std::int32_t NewMarkersFromHAD(clsMarkStore& store, SAFEARRAY* array, std::int32_t count);
ORBEL_API std::int32_t NewPointsOfInterestFromHAD(clsMarkStore& store, SAFEARRAY* array, std::int32_t count);

// ---- Markup words: five 5-bit level fields ----
// Every field 2: 0x210842.
ORBEL_API std::int32_t PackDefaultMarkerStyles();
// A word whose low 25 bits are 0 stays; otherwise every field other than 0 and 31 becomes 1.
ORBEL_API std::int32_t NormalizeMarkupFilter(std::int32_t word);
