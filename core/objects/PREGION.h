// Polygon regions: an area of the map made of closed point rings under the even-odd rule
// (a point is inside when it lies inside an odd number of rings, so a ring inside another
// is a hole). Booleans run through the polygon clipper; regions grow and shrink, test
// points, and travel as a text and as a binary record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/export.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/GEORECT.h"

class clsList;

namespace platform::sys {
class File;
}

// Classes of clsPointRing::Classify.
inline constexpr std::int32_t POINT_RING_INSIDE = 0;
inline constexpr std::int32_t POINT_RING_OUTSIDE = 1;
inline constexpr std::int32_t POINT_RING_ON_VERTEX = 2;

// One ring that owns its points: the point array and the count, in the layout of a
// PointRun, so the point-array routines take it as it is. Closed implicitly: the last point
// joins the first, which is not repeated.
class ORBEL_API clsPointRing : public PointRun {
public:
    // Arrays of ring points come from here and go back through FreePoints; null when the
    // memory cannot be had (or for n < 1).
    static clsDPoint* AllocPoints(std::int32_t n);
    static void FreePoints(clsDPoint* points);

    clsPointRing() = default;
    // n empty points; no points when the memory cannot be had.
    explicit clsPointRing(std::int32_t n);
    // A copy of the points.
    clsPointRing(const clsDPoint* points, std::int32_t n);
    // The four corners (x, y), (x, y + height), (x + width, y + height), (x + width, y),
    // z unassigned, precision 3.
    explicit clsPointRing(const Rectangle& rect);
    // 100 points round the circle, counter-clockwise, z unassigned, precision 3.
    clsPointRing(const clsDPoint& centre, double radius);
    clsPointRing(const clsPointRing& other);
    clsPointRing(clsPointRing&& other) noexcept;
    clsPointRing& operator=(const clsPointRing& other);
    clsPointRing& operator=(clsPointRing&& other) noexcept;
    ~clsPointRing();

    // POINT_RING_INSIDE or POINT_RING_OUTSIDE by the crossing-number test; POINT_RING_ON_VERTEX
    // when the point is one of the ring's vertices.
    std::int32_t Classify(const clsDPoint& p) const;
    // Hands the array to the caller (who frees it with FreePoints); the ring is left empty.
    clsDPoint* Release();
};

class ORBEL_API clsPolyRegion {
public:
    // Empty: no rings.
    clsPolyRegion();
    // An empty region united with the ring.
    explicit clsPolyRegion(const PointRun& ring);
    // Read from the text form (AsString). Text that does not follow the form leaves the
    // region empty and is reported (level 2); nothing past the view is read.
    explicit clsPolyRegion(std::string_view text);
    ~clsPolyRegion();
    clsPolyRegion(const clsPolyRegion&) = delete;
    clsPolyRegion& operator=(const clsPolyRegion&) = delete;

    bool IsEmpty() const { return m_Rings.GetCount() == 0; }
    // Frees every ring's points and removes the rings.
    void Empty();
    std::int32_t GetRingCount() const { return m_Rings.GetCount(); }
    // Copies ring entry i out: the points stay the region's. False for an index out of range.
    bool GetRing(PointRun* out, std::int32_t i) const;
    // Whether the rings changed since the last call; clears the flag.
    bool TakeDirtyFlag();

    // Makes this region a copy of the other. False when the memory for the copy cannot be
    // had; the region is then as it was.
    bool Assign(const clsPolyRegion& other);
    // Union of the rings' bounding boxes; the all-zero rectangle for an empty region.
    Rectangle GetBounds() const;

    // Booleans with another region: this becomes the result. An empty operand short-cuts as
    // the set operation says (union with an empty region copies or keeps; subtract,
    // intersect and exclusive-or with an empty side change nothing). False when the clipper
    // ran out of memory: the region keeps its rings.
    bool Union(const clsPolyRegion& other);
    bool Subtract(const clsPolyRegion& other);
    bool Intersect(const clsPolyRegion& other);
    bool XOR(const clsPolyRegion& other);
    // Union or difference with one ring, run also on an empty region.
    bool UnionRing(const PointRun& ring);
    bool SubtractRing(const PointRun& ring);

    // Inside an odd number of rings (a vertex counts as outside its ring).
    bool ContainsPoint(const clsDPoint& p) const;
    // On the edge of a ring, or inside an odd number of rings.
    bool ContainsPointInclusive(const clsDPoint& p) const;
    bool IsPointOnEdge(const clsDPoint& p) const;

    // ---- Segment index ----
    // Segment k of a ring runs from its point k to point k + 1 (the last to the first).
    struct SegmentRef {
        std::int32_t ring;
        std::int32_t segment;
    };
    // At least every segment within 2 x max(reach, the step of either of its ends) of the
    // box on both axes (segments of rings without points excepted), sorted by ring, then
    // segment; the caller applies its own exact test. False (out untouched) when the box
    // lies beyond the index's range: the caller walks the rings itself.
    bool FindSegmentsNear(double minX, double maxX, double minY, double maxY, double reach,
                          std::vector<SegmentRef>* out) const;

    // Moves every boundary by d: outer boundaries outwards and holes into themselves for a
    // positive d (the region grows), the other way for a negative one. Each offset vertex is
    // the meeting point of its two edges moved by d, rounded to its precision. False, with
    // the region as it was, when an offset ring would cross itself or turn inside out, or for
    // a d that is not finite; true (nothing to do) for d = 0 or an empty region.
    bool GrowBy(double d);

    // A new list (clsFeature* elements) of new NT polygons, one per outer boundary with the
    // rings directly inside it as its holes, by the nesting of the rings; islands inside
    // holes start polygons of their own. The caller owns the list and the polygons. Null
    // when the memory for the nesting cannot be had.
    clsList* AsFeatures() const;

    // "n" rings, each " count ox,oy" (its box's lower-left corner) and " dx,dy" per point as
    // offsets from it, all rounded to whole units, in the English number format.
    std::string AsString() const;
    // The binary record, little-endian: ring count (u32), then per ring its point count
    // (u32) and 32 bytes per point (x, y, z doubles, precision index byte, 7 zero bytes).
    // False when the file fails.
    bool Write(platform::sys::File& file) const;
    // Empties the region, then reads the record. False, with the region empty, when the file
    // fails or the record's counts need more bytes than the file has left, or a point is not
    // finite; nothing past the record's counts is read.
    bool Read(platform::sys::File& file);

private:
    enum class ClipOp { Difference, Intersection, ExclusiveOr, Union };

    // Runs the clipper with this region as the subject and the other region, or else the one
    // ring, as the clip.
    bool Clip(ClipOp op, const clsPolyRegion* other, const PointRun* ring);
    // Takes the rings over: the arrays become the region's. False (nothing taken) when the
    // array cannot grow.
    bool AdoptRings(PointRun* rings, std::int32_t count);
    bool ParseText(std::string_view text);
    PointRun* RingAt(std::int32_t i);
    const PointRun* RingAt(std::int32_t i) const;

    // Every change of the rings goes through here: sets the dirty flag and drops the index.
    void Changed();
    struct SegmentIndex;
    const SegmentIndex& Index() const;
    // The ring walks of the point tests, for points the index does not take.
    bool WalkContainsPoint(const clsDPoint& p) const;
    bool WalkContainsPointInclusive(const clsDPoint& p) const;
    bool WalkIsPointOnEdge(const clsDPoint& p) const;
    Rectangle WalkBounds() const;

    clsBlockArray m_Rings;  // PointRun entries, each array owned by the region
    std::uint8_t m_bChanged = 0;
    // Built by the first question that needs it, dropped by Changed. The view asks on one
    // thread only, so the const questions build it without a lock.
    mutable std::unique_ptr<SegmentIndex> m_pIndex;
    // The bounds as last worked out, kept on the same terms.
    mutable Rectangle m_Bounds;
    mutable bool m_bBoundsKept = false;
};

// The region of one rectangle: its four corners as the one ring.
class ORBEL_API clsPolyRegionID : public clsPolyRegion {
public:
    explicit clsPolyRegionID(const Rectangle& rect) : clsPolyRegion(clsPointRing(rect)) {}
};
