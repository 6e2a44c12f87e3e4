// The NT polygon: the map's area feature, a polygon with holes. All its rings live in the
// feature's one point list; a ring table says which consecutive run of points forms each
// ring (ring 0 the exterior, every later ring a hole). Rings are always taken as closed.
// Over the feature it keeps the table in step with point edits and answers containment,
// area, centroid, a label point, its own validity, relations with other objects and the
// region booleans (union, subtract, intersect, exclusive or).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "core/objects/FEATURE.h"
#include "orbel/GEORECT.h"

class clsList;
class clsPolyRegion;
class clsRingEdgeIndex;

// Sent after a region operation replaced the geometry; parameter clsNTPolygonMergeRecord.
inline constexpr std::int32_t NOTIFY_NTPOLYGON_MERGED = 0x940001;

enum NTPolygonMergeResults : std::int32_t {
    pmrNoIntersection = 0,
    pmrIntersection = 1,
    pmrInvalidOther = 2,
    pmrInvalidThis = 3,
    pmrEmptyResult = 4,
};

enum PolygonBooleanOperation : std::int32_t {
    pboUnion = 0,
    pboIntersect = 1,
    pboSubtract = 2,
    pboXOR = 3,
};

// Edge modes of the containment tests.
inline constexpr std::int32_t EDGE_PLAIN = 0;             // crossing test; a vertex counts as inside
inline constexpr std::int32_t EDGE_BOUNDARY_INSIDE = 1;
inline constexpr std::int32_t EDGE_BOUNDARY_OUTSIDE = 2;

class clsNTPolygon;

// The parameter of NOTIFY_NTPOLYGON_MERGED: the polygon, the PolygonBooleanOperation and
// the list of the other pieces (clsNTPolygon*) or null.
struct ORBEL_API clsNTPolygonMergeRecord {
    clsNTPolygon* polygon = nullptr;
    std::int32_t operation = pboUnion;
    clsList* pieces = nullptr;
};

class ORBEL_API clsNTPolygon : public clsFeature {
public:
    clsNTPolygon();
    explicit clsNTPolygon(std::int32_t id);
    // The points (closed flag 0, which IsClosed ignores), then the ring table.
    clsNTPolygon(std::int32_t id, const clsRingRange* rings, std::int32_t ringCount, std::int32_t pointCount,
                 const clsDPoint* points);
    // As read from a document store, with the stored ring table.
    clsNTPolygon(std::int32_t areaID, std::int32_t id, std::int32_t count, void* data, std::size_t size,
                 const Rectangle& bounds, std::int8_t charSize, const clsRingRange* rings, std::int32_t ringCount);
    ~clsNTPolygon() override;

    // ---- Replaced operations ----
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    // The ring that holds the position: (first, last, 1); (0x7fffffff, 0x7fffffff, 0) outside.
    clsRingSpan* GetRingRange(clsRingSpan* out, double position) const override;
    // Ring 0 from its first to its last point, no closing edge; 0.0 without rings.
    double GetLength() const override;
    // Exterior minus holes, each ring taken as closed; includeOpen is ignored.
    double Area(std::uint8_t includeOpen) const override;
    std::int32_t RemovePoint(std::int32_t index) override;
    std::int32_t RemovePoints(std::int32_t from, std::int32_t to) override;
    void InsertPoints(std::int32_t index, const clsDPoint* points, std::int32_t count, std::int32_t stride) override;
    // Refused: 1, nothing changed.
    std::int32_t ReversePoints() override;
    std::int32_t RotatePoints(std::int32_t k) override;
    bool IsClosed() const override;
    void SetClosed(bool closed) override;
    bool ContainsPoint(const clsDPoint& point) const override;
    // PolygonCentroid of ring 0; an empty point without rings or points.
    clsDPoint* Centroid(clsDPoint* out) const override;
    // Ring 0 less every hole; the caller owns it. Null without rings or points.
    clsPolyRegion* AsPolyRegion() const override;
    // Relations answer as the standard predicates: the other lies wholly in this polygon and
    // their interiors meet (touching the boundary from inside is held); interiors that do not
    // meet only touch. Touches: the boundaries meet.
    bool Contains(const clsDrawnObject* other) const override;
    bool Intersects(const clsDrawnObject* other) const override;
    bool Touches(const clsDrawnObject* other) const override;
    bool ContainsOrIntersects(const clsDrawnObject* other) const override;
    bool Overlaps(const clsDrawnObject* other) const override;
    clsFeature* FilterVertices(std::int16_t halfWindow, std::int16_t minimumCount, BinaryAngle tolerance) override;
    clsList* ToPolylines(std::int32_t curvePoints) override;
    clsList* ToCircles() override;
    clsDPoint* NearestPointOnSegment(clsDPoint* out, std::int32_t segment, const clsDPoint& point) const override;
    double DistanceToSegment(std::int32_t segment, const clsDPoint& point) const override;
    bool PositionOnSegment(std::int32_t segment, const clsDPoint& point, double* fraction) const override;

    // ---- Own operations ----
    using clsFeature::CopyFrom;
    // The other's ring table, then the feature's copy.
    virtual clsNTPolygon* CopyFrom(const clsNTPolygon* other);
    virtual bool ContainsPointBoundaryInside(const clsDPoint& point) const;
    virtual bool ContainsPointBoundaryOutside(const clsDPoint& point) const;
    // Every point in ring 0 under the mode and in no hole under the opposite mode.
    virtual bool ContainsPoints(const clsDPoint* points, std::int32_t n, std::int32_t edgeMode) const;
    bool ContainsPointMode(const clsDPoint& point, std::int32_t edgeMode) const;
    // The midpoint of the longest stretch of a scan line through the centroid between
    // paired crossings with the rings; the empty point when there is none.
    virtual clsDPoint* SeedPoint(clsDPoint* out) const;
    // True when the polygon is not clean (short ring, self-crossing ring, hole outside the
    // exterior, holes inside one another).
    bool FindDefect() const;

    // ---- Ring table ----
    std::int32_t GetRingCount() const { return m_nRingCount; }
    // {0, 0} for a ring outside 0 .. count - 1.
    clsRingRange GetRing(std::int32_t i) const;
    const clsRingRange* GetRings() const { return m_pRings; }
    void SetRings(std::int32_t count, const clsRingRange* entries);
    void AddRingEntry(std::int32_t first, std::int32_t count);
    void AddRingOfLastPoints(std::int32_t n);
    void AddRingPoints(const clsDPoint* points, std::int32_t count);
    void AddRingFromPoints(const clsPointListHolder* holder);
    // Nothing for a ring outside 0 .. count - 1.
    void DeleteRing(std::int32_t i);
    // -1 when no ring holds the point index.
    std::int32_t RingOfPoint(std::int32_t pointIndex) const;
    clsRingRange GetRingRangeOfPoint(std::int32_t pointIndex) const;
    // The ring's point count with its points in the buffer (grown when short, freed with
    // clsPointRing::FreePoints); 0 for no such ring or when memory runs out.
    std::int32_t GetRingPoints(std::int32_t i, clsDPoint*& buffer, std::int32_t& capacity) const;
    Rectangle* GetRingBounds(std::int32_t i, Rectangle* out) const;
    bool GetRingSegment(std::int32_t vertex, clsDPoint* p1, clsDPoint* p2) const;
    bool RingContainsPoint(std::int32_t i, const clsDPoint& point) const;
    // -1 outside ring 0, else the first hole holding it, else 0.
    std::int32_t RingIDContaining(const clsDPoint& point) const;
    // The other's points and ring table, between NOTIFY_GEOMETRY_CHANGING and the resumed
    // notifications.
    void AssignGeometry(const clsNTPolygon* other);

    // ---- Relations ----
    // Every vertex of the other inside or on the boundary (a symbol: its first vertex inside).
    bool ContainsAllPointsOf(const clsDrawnObject* other) const;
    // The interiors meet and neither polygon holds the other; a line runs inside and outside.
    bool BoundariesCross(const clsDrawnObject* other) const;

    // ---- Region operations: pieces gets the caller's list of further pieces (or null) ----
    NTPolygonMergeResults Union(clsDrawnObject* other, clsList** pieces);
    NTPolygonMergeResults Subtract(clsDrawnObject* other, clsList** pieces);
    NTPolygonMergeResults Intersect(clsDrawnObject* other, clsList** pieces);
    NTPolygonMergeResults XOR(clsDrawnObject* other, clsList** pieces);
    NTPolygonMergeResults UnionRegion(const clsPolyRegion* region, clsList** pieces);
    NTPolygonMergeResults SubtractRegion(const clsPolyRegion* region, clsList** pieces);
    NTPolygonMergeResults IntersectRegion(const clsPolyRegion* region, clsList** pieces);
    NTPolygonMergeResults XorRegion(const clsPolyRegion* region, clsList** pieces);
    // Each piece to the current document as a new feature in one undo step; a piece it
    // refuses is deleted and taken out of the list.
    static void AddPiecesAsFeatures(clsList* pieces, clsDrawnObject* source);
    // The first piece with this polygon's first vertex as a vertex or inside (boundary
    // inside), taken out of the list; null when none.
    clsNTPolygon* FindPieceWithVertex(clsList* pieces) const;
    // Drops pieces of area 0.0 (deleted), then takes out the largest (the first of equal).
    static clsNTPolygon* TakeLargestPiece(clsList* pieces);

private:
    // The points copied out once for a test of several rings or points.
    std::vector<clsDPoint> CopyPoints() const;
    // Ring r's count grows by delta (shrinks when negative); every later ring moves by it.
    void ResizeRing(std::int32_t r, std::int32_t delta);
    // DeleteRing with an answer: 0; -1 for no such ring; the list's answer when it refuses
    // the removal, which leaves the table as it was.
    std::int32_t RemoveRing(std::int32_t i);
    // The lazily built edge index over all rings (null while it does not pay).
    const clsRingEdgeIndex* Index() const;
    // The ring table changed: the index goes.
    void DropIndex() const;

    clsRingRange m_Inline[2];
    clsRingRange* m_pRings = m_Inline;
    std::int32_t m_nRingCount = 0;

    mutable std::unique_ptr<clsRingEdgeIndex> m_pIndex;
    mutable std::uint64_t m_nIndexStamp = 0;
    mutable std::int32_t m_nQueriesOnStamp = 0;
};
