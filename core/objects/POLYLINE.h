// The polyline: the feature made of straight segments through its points, open or closed,
// the main line and area feature of the map. Over the feature it gives the segment
// geometry, area, centroid and containment of closed polylines, the crossings of a segment
// or another object with it, the extension or cut-back of an end to another object,
// conversions into rectilinear shapes and circles, squaring, vertex thinning, the state
// records handed to export filters and external renderers, and the clean-up steps applied
// to a freshly built parallel. Beside it the lineal feature, a thin feature class that
// answers the segment operations with fixed values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "core/objects/FEATURE.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/com.h"

// ---- Records of the intersection and cut operations ----

// One crossing gathered by a probe's collector: the point, the angle between the two
// crossing lines (undirected, 0 to a quarter turn) and the segment index of the object
// crossed.
struct ORBEL_API clsIntersectionEntry {
    clsDPoint point;
    BinaryAngle angle = 0;
    std::int32_t segment = 0;
};
static_assert(sizeof(clsIntersectionEntry) == 40);

// A probe segment handed to an object's IntersectSegment, or (IntersectObject) an object
// whose segments are probed against the receiver. The results go into point, angle and
// segment; with a collector (a clsList of clsIntersectionEntry, the caller's) every crossing
// is also appended to it.
class ORBEL_API clsSegmentProbe {
public:
    clsDrawnObject* object = nullptr;  // IntersectObject: the other object
    clsDPoint start;
    clsDPoint end;
    Rectangle rect;                    // a crossing counts only inside it
    std::uint8_t infinite = 0;         // the probe counts as an unbounded line
    clsDPoint point;                   // out: the crossing
    BinaryAngle angle = 0;             // out: angle between the crossing lines
    clsList* collector = nullptr;
    std::int32_t segment = -1;         // out: segment index of the object crossed
};

// A new list for a probe's collector (the caller deletes it).
ORBEL_API clsList* NewIntersectionCollector();

// The smaller angle between two undirected lines given by their directions: 0 to a
// quarter turn.
ORBEL_API BinaryAngle LineAngleBetween(BinaryAngle a, BinaryAngle b);
// Where the point lies on the segment a-b: 0 at a, 1 at b, else the distance from a over the
// length when the segment holds the point. False when it does not (a zero-length segment
// holds only its own point).
ORBEL_API bool PositionAlongSegment(const clsDPoint& a, const clsDPoint& b, const clsDPoint& point, double* fraction);

// Modes of clsExtendCutbackRequest: mode 2 is refused.
inline constexpr std::int32_t EXTEND_CUTBACK_REFUSED_MODE = 2;

class ORBEL_API clsExtendCutbackRequest {
public:
    std::int32_t mode = 0;
    std::int32_t endIndex = 0;          // 0 the first point, otherwise the last
    clsDrawnObject* target = nullptr;
    Rectangle rect;
    clsDPoint point{UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE};  // in: hint (null: none); out: the crossing
    double distanceFromEnd = 0.0;
    double distanceFromNeighbour = 0.0;
    std::uint8_t cutback = 0;           // 1: cut back to the crossing; 0: extend to it
    std::int32_t targetSegment = 0;
};

// No preferred segment in clsCutPointRequest::targetSegment.
inline constexpr std::int32_t NO_PREFERRED_SEGMENT = 0x7fffffff;

class ORBEL_API clsCutPointRequest {
public:
    std::int32_t segment = 0;           // of this polyline
    clsDrawnObject* target = nullptr;
    clsDPoint lineStart;                // the reference line
    clsDPoint lineEnd;
    clsDPoint sideReference;            // crossings on its side of the reference line count
    clsDPoint distanceReference;        // the nearest crossing to it wins
    Rectangle rect;
    clsDPoint point;                    // out
    std::int32_t targetSegment = NO_PREFERRED_SEGMENT;  // in: preferred; out: chosen
};

// ---- State records ----

inline constexpr std::int32_t POLYLINE_STATE_VERSION = 256;

// Handed out by GetState, freed by FreeState. The point array is the record's own. In
// memory the address field is pointer-sized, so the count and closed flag follow at 48 and
// 52; the bounds stay at 56 and the record at 104 bytes.
struct ORBEL_API clsPolylineState {
    clsTrevastObjectState header;
    clsDPoint* points = nullptr;
    std::int32_t count = 0;
    std::uint8_t closed = 0;
    Rectangle bounds;
};
static_assert(offsetof(clsPolylineState, points) == 40);
static_assert(offsetof(clsPolylineState, bounds) == 56);
static_assert(sizeof(clsPolylineState) == 104);

// One record shared by every polyline, valid until the next GetRenderState of any polyline.
// Its device points are pairs of 32-bit integers.
struct ORBEL_API clsPolylineRenderState {
    clsTrevastObjectState header;
    std::int32_t* devicePoints = nullptr;
    std::int32_t count = 0;
    std::uint8_t closed = 0;
};
static_assert(offsetof(clsPolylineRenderState, devicePoints) == 40);

// The core face of the transform object handed to an external renderer, which
// GetRenderState asks for: it carries the world-to-device transform of the device points.
inline constexpr IID IID_IMapCoreObject{0xEEF3BC30, 0xE4AD, 0x6C7F, {0xDA, 0x3A, 0xA9, 0x84, 0x51, 0xDF, 0x1A, 0x9E}};
class IMapCoreObject : public IUnknown {
public:
    virtual const clsTransform& GetRenderTransform() const = 0;

protected:
    ~IMapCoreObject() = default;
};

// Device coordinates are kept within this limit.
inline constexpr std::int32_t RENDER_DEVICE_LIMIT = 32767;

// The common start of a GetRenderState: the state cleared and the renderer's transform
// copied out. E_INVALIDARG without a state or a renderer, E_FAIL when the renderer has no
// core face.
ORBEL_API HRESULT RendererTransform(IUnknown* renderer, clsTrevastObjectState** state, clsTransform* transform);

// ---- The polyline ----

class ORBEL_API clsPolyline : public clsFeature {
public:
    clsPolyline();
    explicit clsPolyline(std::int32_t id);
    clsPolyline(std::int32_t id, std::int32_t count, const clsDPoint* points, bool closed);
    // As read from a document store.
    clsPolyline(std::int32_t areaID, std::int32_t id, std::int32_t count, void* data, std::size_t size,
                const Rectangle& bounds, bool closed, std::int8_t charSize);
    ~clsPolyline() override;

    // ---- Replaced operations ----
    clsWrapperBase* CreateWrapper() override;
    clsWrapperPool* GetWrapperPool() override;
    // A new polyline when no target is given; the target copies this one.
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    // 0.0 for an open polyline unless includeOpen; else the magnitude of the ring's area.
    double Area(std::uint8_t includeOpen) const override;
    void Transform(const clsTransform& transform, std::int32_t afterCode) override;
    // 0 with the first crossing (every crossing goes to a collector), -3 without one.
    std::int32_t IntersectSegment(clsSegmentProbe* probe) override;
    // 0 when the probe's object crosses this polyline exactly once, else -3.
    std::int32_t IntersectObject(clsSegmentProbe* probe) override;
    // 0 with the crossing of the end's line with the target, -1 refused; the target's
    // failure otherwise.
    std::int32_t ExtendCutback(clsExtendCutbackRequest* request) override;
    bool ContainsPoint(const clsDPoint& point) const override;
    clsDPoint* Centroid(clsDPoint* out) const override;
    clsPolyRegion* AsPolyRegion() const override;
    bool Contains(const clsDrawnObject* other) const override;
    bool Intersects(const clsDrawnObject* other) const override;
    bool Touches(const clsDrawnObject* other) const override;
    // E_INVALIDARG without out; E_FAIL for a state type other than null or the polyline's.
    HRESULT GetState(clsTrevastObjectState** out, const GUID* stateType) override;
    HRESULT FreeState(clsTrevastObjectState* state) override;
    HRESULT GetRenderState(IUnknown* renderer, clsTrevastObjectState** state) override;

    // A copy as it was (the caller owns it) after the points strictly between direction
    // breaks are removed; null, nothing changed, when no breaks are found.
    clsFeature* FilterVertices(std::int16_t halfWindow, std::int16_t minimumCount, BinaryAngle tolerance) override;
    // A squared copy on axes snapped to the base direction (none: not snapped); null when
    // the outline cannot be squared.
    clsFeature* ToRectilinear(std::uint8_t closed, const BinaryAngle* baseDirection) override;
    // The circle fitted to the points (the midpoint of two, FitCircleToPoints for more),
    // made by the current document and carrying this polyline's key, display properties and
    // char size, in a new list of one clsFeature* (null when no circle is made; the caller
    // owns list and circle).
    clsList* ToCircles() override;
    clsFeature* ToNTPolygon() override;
    clsFeature* ToArc() override;
    clsDPoint* NearestPointOnSegment(clsDPoint* out, std::int32_t segment, const clsDPoint& point) const override;
    double DistanceToSegment(std::int32_t segment, const clsDPoint& point) const override;
    bool PositionOnSegment(std::int32_t segment, const clsDPoint& point, double* fraction) const override;
    // The feature's walk and answers (ties to the first segment), over the points read in
    // runs from the list, passing over segments whose box lies farther than the best so far.
    std::int32_t SegmentNearest(const clsDPoint& point, clsDPoint* nearest, double* distance,
                                bool skipEnds) const override;

    using clsFeature::CopyFrom;
    virtual clsPolyline* CopyFrom(const clsPolyline* other);
    // Not implemented: each reports "Fix me" and answers -1, changing nothing.
    virtual std::int32_t NotImplementedRange(void* a, void* b, void* c, std::int32_t first, std::int32_t last);
    virtual std::int32_t NotImplementedQuery(void* a, void* b, void* c);

    // ---- Non-virtual ----
    // The outline squared in place (a whole feature: no sideways limit); the squaring's
    // result (0, or -1 with nothing changed).
    std::int32_t Square();
    // 0 with the crossing of the probe line through this polyline's segment with a polyline
    // or dimension target, chosen by side and distance; -3 no crossing; -1 other targets.
    std::int32_t FindCutPoint(clsCutPointRequest* request);
    // Clean-up of a freshly built parallel: loops where the line crosses itself are cut out.
    void RemoveSelfLoops();
    // The start is moved back to where the first segment crosses a later one, and the
    // points after that crossing are dropped.
    void TrimClosingOverlap();
    // Segments that run opposite to their source segment are taken out.
    void TrimReversedSegments(clsPointIterator source);

private:
    // Every point, or an empty vector.
    std::vector<clsDPoint> PointsOut() const;
    // RemovePoints of all, then AddPoints.
    void ReplacePoints(const clsDPoint* points, std::int32_t count);
};

// ---- The lineal feature ----

class ORBEL_API clsLinealFeature : public clsFeature {
public:
    clsLinealFeature();
    explicit clsLinealFeature(std::int32_t id);
    clsLinealFeature(std::int32_t id, std::int32_t count, const clsDPoint* points, bool closed);
    ~clsLinealFeature() override;

    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    std::int32_t IntersectObject(clsSegmentProbe* probe) override;
    std::int32_t ExtendCutback(clsExtendCutbackRequest* request) override;
    // 0, writing nothing.
    std::int32_t SegmentNearest(const clsDPoint& point, clsDPoint* nearest, double* distance,
                                bool skipEnds) const override;
    clsDPoint* NearestPointOnSegment(clsDPoint* out, std::int32_t segment, const clsDPoint& point) const override;
    double DistanceToSegment(std::int32_t segment, const clsDPoint& point) const override;

    using clsFeature::CopyFrom;
    virtual clsLinealFeature* CopyFrom(const clsLinealFeature* other);
    // Not implemented: each answers -1.
    virtual std::int32_t NotImplementedRange(void* a, void* b, void* c, std::int32_t d);
    virtual std::int32_t NotImplementedQuery(void* a);
};
