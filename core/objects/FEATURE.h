// The feature: the drawn object that stands on a map layer, base of every feature class.
// Its point-changing operations say which points changed (clsFeatureChangeRecord with the
// NOTIFY_POINT... codes), and it measures and edits along its segments: segment i runs from
// point i to point (i + 1) modulo the count, so an open feature of n points has n - 1
// segments and a closed one n.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/LINE.h"

class clsList;

// The parameter of the feature change notifications.
struct clsFeatureChangeRecord {
    clsFeature* object;
    std::int32_t first;
    std::int32_t count;
    std::uint8_t closed;  // the object's IsClosed after the change
};

// Split and merge hand-overs: points pass between the record's object and a second one.
struct clsFeatureHandOverRecord : clsFeatureChangeRecord {
    clsFeature* second;
};

// Points a line took from another (NOTIFY_REBIND, sent by the line that took them): where the
// first now is and how many, the line they came from and the index there of the first.
struct clsPointsAddedFrom : clsFeatureChangeRecord {
    clsDrawnObject* source;
    std::int32_t sourceIndex;
};

// The nearest-point query record shared with hit detection and the document.
struct clsPointPair {
    double distance = 1.7976931348623157e308;
    clsDPoint target;
    clsDPoint found;
    std::int32_t index = UNASSIGNED_LONG;
};

inline constexpr double LARGEST_DOUBLE = 1.7976931348623157e308;
inline constexpr std::int8_t DEFAULT_CHAR_SIZE = -3;

// Results of the segment searches.
inline constexpr std::int32_t FEATURE_ON_VERTEX = -2;
// The point list took no point (a damaged stored stream refuses changes).
inline constexpr std::int32_t FEATURE_NOT_INSERTED = -1;

class ORBEL_API clsFeature : public clsDrawnObject {
public:
    clsFeature();
    explicit clsFeature(std::int32_t id);
    clsFeature(std::int32_t id, std::int32_t count, const clsDPoint* points, bool closed);
    // As read from a document store.
    clsFeature(std::int32_t areaID, std::int32_t id, std::int32_t count, void* data, std::size_t size,
               const Rectangle& bounds, bool closed, std::int8_t charSize);
    ~clsFeature() override;

    // ---- Replaced drawn-object operations ----
    clsWrapperBase* CreateWrapper() override;
    clsWrapperPool* GetWrapperPool() override;
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    void MoveTo(const clsDPoint& point) override;
    std::int32_t RemovePoint(std::int32_t index) override;
    std::int32_t RemoveAllPoints() override;
    std::int32_t RemovePoints(std::int32_t from, std::int32_t to) override;
    std::int32_t SetPoint(std::int32_t index, const clsDPoint& point) override;
    void AddPoint(clsDPoint point) override;
    void AddPoints(std::int32_t count, const clsDPoint* points) override;
    void AddPointList(const clsPointListHolder* holder) override;
    void InsertPoints(std::int32_t index, const clsDPoint* points, std::int32_t count, std::int32_t stride) override;
    // NOTIFY_TRANSFORMED in place of NOTIFY_GEOMETRY_CHANGED or NOTIFY_COMMITTED.
    void Transform(const clsTransform& transform, std::int32_t afterCode) override;
    std::int32_t ReversePoints() override;
    std::int32_t RotatePoints(std::int32_t k) override;
    void SetClosed(bool closed) override;
    std::int16_t GetCharSize() const override;
    void SetCharSize(std::int8_t value) override;

    // ---- Feature operations, in slot order ----
    // Display properties and char size of the other feature, then the drawn object's copy.
    using clsDrawnObject::CopyFrom;
    virtual clsFeature* CopyFrom(const clsFeature* other);
    virtual clsSegment* GetBaseline(clsSegment* out) const;
    // The vertex nearest to the query's target, skipping `excluded` when there are at
    // least two points; the query is left alone when none qualifies.
    virtual void IndexOfNearest(clsPointPair* query, std::int32_t excluded) const;
    virtual std::int32_t MovePointTo(const clsFeaturePointRef& ref);
    virtual std::int32_t MovePositionTo(const clsDPoint& point);
    virtual std::int32_t TranslateBy(const clsDPoint& offset);
    // The move of TranslateBy without notifications.
    virtual void OffsetBy(const clsDPoint& offset);
    // Point-list FindPoint for the reference's point; the found index goes into the reference.
    virtual std::int32_t IndexOf(clsFeaturePointRef* ref, std::int32_t start) const;
    // The nearest segment's index (the first of equal distances), or -1.
    virtual std::int32_t SegmentNearest(const clsDPoint& point, clsDPoint* nearest, double* distance,
                                        bool skipEnds) const;
    // 0 with the segment that holds the point and the fraction along it, or -3.
    virtual std::int32_t LocatePoint(const clsDPoint& point, std::int32_t* segment, double* fraction) const;
    virtual double DistanceTo(const clsDPoint& point) const;
    // 0 when a vertex was (or, testing, would be) inserted; -2 when the point falls on a vertex;
    // -1 when the point list refused the vertex.
    virtual std::int32_t InsertVertexNear(const clsDPoint& point, clsDPoint* nearest, std::int32_t* index,
                                          double* distance, bool keepPoint, bool testOnly);
    virtual std::int32_t AddVertex(double x, double y);
    // The conversions answer null in the base: the caller owns what they give.
    virtual clsFeature* FilterVertices(std::int16_t halfWindow, std::int16_t minimumCount, BinaryAngle tolerance);
    virtual clsFeature* ToRectilinear(std::uint8_t closed, const BinaryAngle* baseDirection);
    virtual clsList* ToCircles();
    virtual clsFeature* ToNTPolygon();
    virtual clsFeature* ToArc();
    virtual clsList* ToPolylines(std::int32_t curvePoints);
    virtual clsDPoint* NearestPointOnSegment(clsDPoint* out, std::int32_t segment, const clsDPoint& point) const;
    virtual double DistanceToSegment(std::int32_t segment, const clsDPoint& point) const;
    virtual bool PositionOnSegment(std::int32_t segment, const clsDPoint& point, double* fraction) const;

    // ---- Non-virtual ----
    Rectangle* GetBoundsRect(Rectangle* out) const { return GetBounds(out); }
    std::int16_t GetPrecision() const;
    void FillStateHeader(clsTrevastObjectState* state) const;
    // A feature made from this one (a conversion) takes its ID, area ID, display properties
    // and char size.
    void GiveIdentityTo(clsFeature* made) const;
    // Places a text or symbol relative to the target; other features are left alone.
    void AutoPosition(clsDrawnObject* target, std::int32_t flags, const clsDPoint& offset);
    // The position flags with the defaults the target's kind gives to the fields left 0. An
    // absolute offset becomes one relative to the target's position: the flags say relative
    // and *offset is moved.
    static std::int32_t ResolvePositionFlags(const clsDrawnObject* target, std::int32_t flags, clsDPoint* offset);
    // The text alignment (vertical, horizontal) the position flags ask for.
    static void AlignmentFromFlags(std::int32_t flags, std::int32_t* vertical, std::int32_t* horizontal);

protected:
    // Record {this, first, count, IsClosed()} sent through NotifyChange.
    void NotifyPoints(std::int32_t code, std::int32_t first, std::int32_t count);

private:
    std::int8_t m_nCharSize = DEFAULT_CHAR_SIZE;
};
