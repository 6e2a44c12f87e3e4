// The dimension: a drawn object that measures between vertices of other map objects (its
// targets) through point references, follows their edits, and, when its length or
// direction is set, moves, translates or rotates its end target. It carries the grid of
// construction lines along and across it, the state of the plus measurement and a ground
// measurement by which chainages and spacings are scaled. The surveying constructions on
// a dimension (DIM_CONS.cpp) and the network dimensions (DIM_NET) build on it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "core/document/UNDO.h"
#include "core/objects/DIMGRID.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/OBJKEY.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/LINE.h"

class clsCoreDoc;
class clsDimension;

// Notifications a dimension sends after a change of its geometry or state, and when it is
// marked for deletion.
inline constexpr std::int32_t NOTIFY_DIMENSION_CHANGED = 0x290001;
inline constexpr std::int32_t NOTIFY_DIMENSION_DELETED = 0x290002;
// A drag of the sender begins.
inline constexpr std::int32_t NOTIFY_DRAG_BEGIN = 0x30003;

// Effects of a length or direction change on the end target.
inline constexpr std::int32_t DIM_EFFECT_MOVE_NODE = 0;
inline constexpr std::int32_t DIM_EFFECT_MOVE_FEATURE = 1;
inline constexpr std::int32_t DIM_EFFECT_ROTATE_FEATURE = 2;

// Lengths above this are ignored by SetLength.
inline constexpr double DIM_MAX_LENGTH = 2e9;

// Undo labels of the dimension and its constructions.
inline constexpr std::int32_t UNDO_MOVE_NODE = 10102;
inline constexpr std::int32_t UNDO_MOVE_FEATURE = 10103;
inline constexpr std::int32_t UNDO_ROTATE_FEATURE = 10104;
inline constexpr std::int32_t UNDO_SQUARE_FEATURE = 10312;
inline constexpr std::int32_t UNDO_PART_SQUARE = 10313;
inline constexpr std::int32_t UNDO_CREATE_RECTANGLE = 10401;
inline constexpr std::int32_t UNDO_CREATE_PARALLEL = 10402;
inline constexpr std::int32_t UNDO_PLUS_MEASUREMENT = 10403;
inline constexpr std::int32_t UNDO_DIVIDE_LINE = 10405;
inline constexpr std::int32_t UNDO_ADD_GRID_PARALLEL = 10407;
inline constexpr std::int32_t UNDO_ADD_GRID_PERPENDICULAR = 10408;
inline constexpr std::int32_t UNDO_CLEAR_GRID = 10409;
inline constexpr std::int32_t UNDO_CHANGE_GRID_EXTENT = 10410;
inline constexpr std::int32_t UNDO_SET_DIMENSION_TARGET = 10414;

// Operation codes of the constructions.
inline constexpr std::int32_t OPERATION_PARALLEL = 301;
inline constexpr std::int32_t OPERATION_PLUS = 302;
inline constexpr std::int32_t OPERATION_RECTANGLE = 303;
inline constexpr std::int32_t OPERATION_DIVIDE = 304;
inline constexpr std::int32_t OPERATION_SQUARE = 305;

// Error codes of the constructions.
inline constexpr std::int32_t DIM_ERR_FAILED = -1;
inline constexpr std::int32_t DIM_ERR_ZERO_OFFSET = -5;
inline constexpr std::int32_t DIM_ERR_NO_TAP = -15;
inline constexpr std::int32_t DIM_ERR_REFUSED = -22;
inline constexpr std::int32_t DIM_ERR_HOST_DECLINED = -24;
inline constexpr std::int32_t DIM_ERR_NOTHING_FOUND = -25;
inline constexpr std::int32_t DIM_ERR_CUT_MISSED = -26;
inline constexpr std::int32_t DIM_ERR_TAP_ON_END = -30;
inline constexpr std::int32_t DIM_ERR_PART_SQUARE_PLAIN = -31;
inline constexpr std::int32_t DIM_ERR_NO_DIMENSION = -32;

// Square flags, as the dimension takes them (the point-array squaring routine has its own
// 16-bit names).
inline constexpr std::int32_t DIM_SQUARE_REFERENCE_POINTS = 1;
inline constexpr std::int32_t DIM_SQUARE_PART = 2;
inline constexpr std::int32_t DIM_SQUARE_WHOLE = 4;

// The state of the plus measurement: the leg the next step turns off, the total measured
// and the number of steps.
struct clsDimensionPlusRecord {
    clsDPoint from;
    clsDPoint to;
    double total = 0.0;
    std::int32_t count = 0;
};

// Where a point lies against a dimension: chainage along it, offset (never negative) and
// side (0 left, 1 right, 2 on the line).
struct clsProjectionResult {
    double chainage = 0.0;
    double offset = 0.0;
    std::int32_t side = 0;
};

// The document's list of dimensions, and the constrainer's: a feature list of dimensions,
// never owning them.
class ORBEL_API clsDimensionList : public clsFeatureList {
public:
    clsDimensionList() = default;
};

class ORBEL_API clsDimension : public clsDrawnObject {
public:
    // ID 0, no points, two unattached references (start and end), an empty grid.
    clsDimension();
    // The two references taken with AddRef (listening to their objects), then the geometry
    // rebuilt from them.
    clsDimension(std::int32_t id, const clsFeaturePointRef& start, const clsFeaturePointRef& end);
    ~clsDimension() override;

    // ---- Drawn-object operations ----
    clsWrapperBase* CreateWrapper() override;
    clsWrapperPool* GetWrapperPool() override;
    // Looks each target up by its key and listens to it again; a target that is gone
    // marks the dimension deleted. Then the drawn object's annotation reconnect.
    void ReconnectAnnotation() override;
    void Reconnect() { ReconnectAnnotation(); }
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    // A clone that does not follow the targets (see StopFollowing).
    clsDrawnObject* CopyForUndo() const override;
    // A dimension copies the dimension's own state first, then the drawn object's.
    clsDrawnObject* CopyFrom(const clsDrawnObject* other) override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    clsDPoint* GetPosition(clsDPoint* out) const override;
    ::Rectangle* GetBounds(::Rectangle* out) const override;
    // The crossing of a probe segment with the line of the dimension's ends (FindCrossing):
    // 0 or -3.
    std::int32_t IntersectSegment(clsSegmentProbe* probe) override;
    // The dimension's segment handed to the probe's object (ProbeSegment): 0 or -3.
    std::int32_t IntersectObject(clsSegmentProbe* probe) override;
    std::int32_t FindCrossing(clsSegmentProbe* probe) { return IntersectSegment(probe); }
    std::int32_t ProbeSegment(clsSegmentProbe* probe) { return IntersectObject(probe); }
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) override;

    // ---- Dimension operations, in slot order ----
    virtual void RebuildGeometry();
    virtual bool IsValid() const;
    virtual bool IsValidNow();
    virtual clsDimension* CopyFrom(const clsDimension* other);
    // 0, or -1 when the object has no point at the index (nothing changed).
    virtual std::int32_t SetStartTarget(clsDrawnObject* object, std::int32_t vertex);
    virtual std::int32_t SetEndTarget(clsDrawnObject* object, std::int32_t vertex);
    virtual clsSegment GetSegment() const;
    virtual clsLine GetLine() const;
    virtual double GetMeasurement() const;
    virtual void SetLength(double length);
    virtual void SetBearing(BinaryAngle angle);
    virtual void Reverse();
    // Constructions (DIM_CONS.cpp).
    virtual clsDPoint ChainAndOffset(double chainage, double offset, std::int32_t side, std::int32_t startAt,
                                     BinaryAngle angle);
    // Reference points may be null (flag 1 clear).
    virtual std::int32_t Square(std::int32_t flags, const clsDPoint* reference1, const clsDPoint* reference2);
    virtual std::int32_t Divide(std::int32_t count, std::int32_t type, const char* shapeName);
    virtual std::int32_t MoveEnd();

    // ---- References and targets ----
    // Appends; listens to its object when attached. The new index.
    std::int32_t AddRef(const clsFeaturePointRef& reference);
    // Replaces the reference at the index, moving the listening from the old object to the
    // new one when they differ; nothing outside the list.
    void SetRef(std::int32_t index, const clsFeaturePointRef& reference);
    void SetRefAndRebuild(std::int32_t index, const clsFeaturePointRef& reference);
    void SetEnds(const clsFeaturePointRef& start, const clsFeaturePointRef& end);
    // Inserts before the index (appends at or past the end), listening to its object; the
    // network dimension's split references.
    void InsertRef(std::int32_t index, const clsFeaturePointRef& reference);
    // Removes the reference at the index and stops listening to its object; nothing
    // outside the list.
    void RemoveRef(std::int32_t index);
    // Every reference removed, after DisconnectTargets.
    void ClearRefs();
    std::int32_t GetRefCount() const { return static_cast<std::int32_t>(m_Refs.size()); }
    // A copy; the null reference outside the list.
    clsFeaturePointRef GetRef(std::int32_t index) const;
    const std::vector<clsFeaturePointRef>& GetRefs() const { return m_Refs; }
    // One core reference and one listener registration on the object (none: nothing).
    void ConnectTarget(clsDrawnObject* object);
    void DisconnectTarget(clsDrawnObject* object);
    void ConnectTargets();
    void DisconnectTargets();
    // Every reference unattached, keeping its point; the listening is not touched.
    void DetachPointRefs();
    // Stops following the targets until the next ConnectTargets (an undo record's copy):
    // the references keep their keys, so that the copy, written back into the live
    // dimension, puts its targets back.
    void StopFollowing();
    bool IsFollowing() const { return m_bFollowing; }
    // A new, non-owning list of the attached references' objects (the caller deletes it).
    clsFeatureList* GetTargets() const;
    clsFeaturePointRef GetStartRef() const;
    clsFeaturePointRef GetEndRef() const;
    bool IsFeatureInternal() const;
    bool IsStartFloating() const;
    bool IsEndFloating() const;
    bool HasGrid() const;
    // The grid brought up to date for GetSegment, then its corners (four points) or its
    // line segments (clsSegment elements; none before the grid has lines).
    void GetGridOutline(clsDPoint* corners) const;
    clsList* GetGridLines() const;
    bool SpansClosedFeature() const;

    // ---- State ----
    void MarkDeleted();
    bool IsMarkedDeleted() const { return m_bMarkedDeleted != 0; }
    std::int32_t GetEffect() const { return m_nEffect; }
    // 0, or -1 when the effect fell back (the fallback is stored).
    std::int32_t SetEffect(std::int32_t effect);
    double GetGroundMeasurement() const { return m_dGroundMeasurement; }
    void SetGroundMeasurement(double value);
    bool GetMadeReferenceMeasurement() const { return m_bMadeReferenceMeasurement != 0; }
    void SetMadeReferenceMeasurement(bool on) { m_bMadeReferenceMeasurement = on ? 1 : 0; }
    std::int16_t GetGridExtentVisible() const { return m_nGridExtentVisible; }
    void SetGridExtentVisible(std::int16_t value);
    std::int32_t GetPlusCount() const { return m_Plus.count; }
    double GetPlusTotalMeasurement() const { return m_Plus.total; }
    void ResetPlusInfo();
    const clsDimensionPlusRecord& GetPlusRecord() const { return m_Plus; }
    void SetPlusRecord(const clsDimensionPlusRecord& record) { m_Plus = record; }
    BinaryAngle GetBearing() const;
    clsDimensionGrid& GetGrid() { return m_Grid; }
    const clsDimensionGrid& GetGrid() const { return m_Grid; }
    std::int32_t GetLastUndoSerial() const { return m_nLastUndoSerial; }
    void SetLastUndoSerial(std::int32_t serial) { m_nLastUndoSerial = serial; }

    // ---- Changing the measured points ----
    void MoveRef(std::int32_t index, const clsDPoint& point, bool keepDirection);
    void MoveRefWithEffect(std::int32_t index, const clsDPoint& point, std::int32_t effect, bool keepDirection);
    // Adds one copy of the dimension to the open undo transaction, once per transaction
    // unless forced.
    void RecordChange(bool force);

    // ---- Constructions (DIM_CONS.cpp) ----
    clsProjectionResult ProjectPoint(const clsDPoint& point, std::int32_t startAt);
    clsDPoint VertexOffset(std::int32_t index, double offset, std::int32_t side, bool keepZ) const;
    std::int32_t CreateParallel(double offset, std::int32_t side, bool keepZ);
    std::int32_t CreateParallelBetween(double offset, std::int32_t side, double from, double to);
    clsDPoint PlusPoint(double measurement, std::int32_t side);
    std::int32_t Plus(double measurement, std::int32_t side);
    // The type ::Rectangle is named with its scope inside this class.
    std::int32_t Rectangle(double offset, std::int32_t side);
    std::int32_t RectangleTap(const clsDPoint& tap);
    std::int32_t Check(std::int32_t type);
    std::int32_t SquareToSelf(std::int32_t type);
    std::int32_t SquareToAlignment(std::int32_t type);
    bool GridParallel(double offset);
    bool GridParallelThrough(const clsDPoint& point);
    bool GridPerpendicular(double spacing);
    bool GridPerpendicularThrough(const clsDPoint& point);
    void ClearGrid();
    void SetGridExtent(const clsDPoint& point1, const clsDPoint& point2);
    void ResetGridExtent(double perpendicularMin, double perpendicularMax, double parallelMin, double parallelMax);
    void SetGridLimit(double perpendicularMin, double perpendicularMax, double parallelMin, double parallelMax);
    // Ask the current document (0x20007, requests 5 and 8) whether a feature's vertices
    // (words: area ID, ID, vertex indexes) or one linked vertex may change. True when
    // allowed; a list of exactly two words is allowed without asking.
    static bool ConfirmFeatureEdit(const std::vector<std::int32_t>& words);
    static bool ConfirmLinkedVertexMove(clsDrawnObject* feature, std::int32_t vertex);

protected:
    // Every point of the object, or none when they cannot be read.
    static std::vector<clsDPoint> PointsOf(const clsDrawnObject& object);
    // The crossing of the probe with the segments between consecutive distinct points of
    // the path, in order (FindCrossing): each hit keeps its point, the undirected angle and
    // its segment index in the probe and joins the probe's collector; without a collector
    // the first hit is kept and the walk ends at the second. 0 or -3.
    static std::int32_t CrossPath(const std::vector<clsDPoint>& path, clsSegmentProbe* probe);

private:
    clsCoreDoc* CurrentDoc() const;
    void CopyDimensionState(const clsDimension& other);
    // Following the targets: the reaction to one notification, and the end of it.
    void FollowObject(void* object);
    void FollowPointChange(std::int32_t code, void* parameter);
    void FollowHandOver(std::int32_t code, void* parameter);
    void DropTarget(void* object);

    std::vector<clsFeaturePointRef> m_Refs;
    // The objects listened to, once per core reference taken: what is let go is exactly
    // what was taken, even after a target left the document or changed its key.
    std::vector<clsDrawnObject*> m_Connected;
    // The bounds and the grid outline bring the grid up to date.
    mutable clsDimensionGrid m_Grid;
    std::int16_t m_nGridExtentVisible = 2;
    std::uint8_t m_bMarkedDeleted = 0;
    std::int32_t m_nEffect = DIM_EFFECT_MOVE_NODE;
    clsDimensionPlusRecord m_Plus;
    std::int32_t m_nLastUndoSerial = -1;
    std::uint8_t m_bMadeReferenceMeasurement = 0;
    double m_dGroundMeasurement = -1.0;
    bool m_bFollowing = true;
};
