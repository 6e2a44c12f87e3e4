// Hit detection: whether a map object is hit by a small query rectangle around a tap or
// cursor, and the nearest-vertex, nearest-segment and coincident-vertex searches that
// editing tools run over the objects so found. The hit query is a feature query whose
// end-of-run step tests each candidate by its shape instead of its bounds; the query
// rectangle is the only tolerance. Coordinates are map units (microns).
#pragma once

#include <cstdint>
#include <memory>

#include "core/document/FQUERY.h"
#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

class clsDimension;
class clsDrawnObject;
class clsFeatureList;
class clsList;
class clsMarkerSearch;
class clsShape;
class clsSymbol;

inline constexpr std::int32_t HIT_QUERY_TYPE = 0x2D0000;
inline constexpr std::int32_t TAP_HIT_QUERY_TYPE = 0x470000;
inline constexpr std::int32_t DIMENSION_HIT_QUERY_TYPE = 0x460000;

// A class ID that matches every class (clsClassHitQuery).
inline constexpr std::int32_t ANY_CLASS = 0x7fffffff;

// Where a bitmap shape placed at a map point shows under a view (world to device): its
// bounds, in device pixels, laid at the point's device position and brought back to map
// units. A bitmap is drawn at its own size, so the symbol's scales and angle play no part.
ORBEL_API Rectangle GetBitmapScreenExtent(const clsShape* shape, const clsDPoint& placed, const clsTransform& view);

// The question and answer of the vertex and segment searches; callers keep one across
// calls. The flag marks an ambiguous answer (another object answered as well), or for
// FindNearestEnd a closed feature; it means something only when a feature was found.
struct ORBEL_API clsFeaturePoint {
    clsDrawnObject* exclude = nullptr;  // left out of the search; none leaves nothing out
    clsDrawnObject* feature = nullptr;  // answer; none when nothing was found
    clsDPoint point;                    // question, then the vertex or point found
    std::int32_t index = UNASSIGNED_LONG;
    double distance = 0.0;
    std::uint8_t flag = 0;

    clsFeaturePoint() = default;
    explicit clsFeaturePoint(const clsDPoint& asked) : point(asked) {}
    clsFeaturePoint(clsDrawnObject* found, const clsDPoint& at, std::int32_t i, double d)
        : feature(found), point(at), index(i), distance(d) {}
};

// The request of Search (and of FindFirstCrossedSegment, which answers its segment index
// in count).
struct ORBEL_API clsHitSearch {
    clsDrawnObject* exclude = nullptr;  // removed from the results first; none keeps all
    clsDrawnObject* found = nullptr;    // answer: the one object left, when one is wanted
    std::int32_t count = 1;             // wanted hits; on some failures the count available
};

class ORBEL_API clsHitQuery : public clsFeatureQuery {
public:
    // Without a list, Begin makes one that the query owns. The interior mode is the
    // process-wide PolygonInteriorMode of this moment.
    explicit clsHitQuery(clsFeatureList* results = nullptr, std::int16_t mode = FQ_BOUNDS_MEET);
    ~clsHitQuery() override;

    std::int32_t GetType() const override { return HIT_QUERY_TYPE; }
    // The feature query's Begin, then the hit list emptied.
    void Begin() override;
    // The shape test; a hit joins the results and the hit list. True (stop the run) only
    // when the test cleared its continue flag.
    bool Deliver(clsDrawnObject* object) override;

    // The hit objects in the order they were hit (no references held); made and owned by
    // the query on the first request. Elements are drawn-object pointers.
    clsList* GetObjectList();
    std::int32_t GetInteriorMode() const { return m_nInteriorMode; }

    // ---- Hit tests against the query rectangle ----
    // The test by class. With a flag, it is set to 1 (go on) first.
    bool HitTest(clsDrawnObject* object, bool* proceed);
    // A segment of the run meets the rectangle; closed adds the closing segment. One point
    // is tested as the point, closed or not; no points: no hit.
    bool HitTestPolyline(const clsDPoint* points, std::int32_t count, bool closed);
    // Corners in order round the box: an edge meets the rectangle, or the rectangle lies
    // wholly inside the box.
    bool HitTestText(const clsDPoint corners[4]);
    // By the outline: the rectangle holds the centre or the circle crosses its boundary; a
    // rectangle wholly inside the circle is not hit.
    bool HitTestCircle(const clsDPoint& centre, double radius);
    // The arc from start counter-clockwise to end (wrapping when end < start).
    bool HitTestArc(const clsDPoint& centre, double radius, BinaryAngle start, BinaryAngle end);
    // The symbol drawn through its shape, t taking shape units to map units: a vector or
    // template shape by its members, falling back on the placed insertion point (t of the
    // shape's origin); a bitmap by its screen extent under the query's view, or by that
    // point without a view; a proxy by each shape its rules choose now. Nesting deeper than
    // SHAPE_NESTING_LIMIT is not followed.
    bool HitTestSymbol(const clsSymbol* symbol, const clsTransform& t);
    // A dimension's grid of two or more lines: its lines, last first, then the edges of
    // its extent.
    bool HitTestGrid(const clsDimension* dimension);
    // The markers of the search: one counts when the view's record of its group passes the
    // context (TestMarkerProperty with the view's table), its extent meets the rectangle
    // (a bitmap under a view is judged by its screen extent alone) and its shape, placed at
    // its position with its scale and angle, is hit; without a shape, when its position
    // lies in the rectangle. The serial of the last that counts; 0 when none does.
    std::uint32_t HitTestMarkers(clsMarkerSearch* search, const clsMarkerProperty* groups);

    // ---- Searches over the results: 0 found, -3 nothing found, -4 nothing to search ----
    std::int32_t FindNearestVertex(clsFeaturePoint* record);
    // As FindNearestVertex, the record's excluded feature searched too, less that vertex.
    std::int32_t FindNearestOtherVertex(clsFeaturePoint* record, std::int32_t vertex);
    std::int32_t FindNearestSegment(clsFeaturePoint* record, bool skipTouching);
    // With all, a second match sets the flag; without, the first match ends the search.
    std::int32_t FindCoincidentVertex(clsFeaturePoint* record, bool all);
    // As FindCoincidentVertex, where the end vertices of open features do not count.
    std::int32_t FindFeatureThroughPoint(clsFeaturePoint* record, bool all);
    // Every feature with a coincident vertex into the list (a new one, the caller's, when
    // none is given); the list, or the given one untouched when there are no results.
    clsFeatureList* FindCoincidentVertices(clsFeaturePoint* record, clsFeatureList* list);
    std::int32_t FindCoincidentEndVertex(clsFeaturePoint* record);
    std::int32_t FindNearestEnd(clsFeaturePoint* record);
    std::int32_t FindFirstCrossedSegment(clsHitSearch* request);
    // Appends a clsFeaturePoint (feature, nearest point, segment, distance) per feature to
    // the list, whose elements are clsFeaturePoint records. 0, or -4 without results.
    std::int32_t CollectNearestSegments(const clsDPoint& point, clsList* list, bool skipTouching);
    // Keeps only the results hit by the current rectangle: 0, or -4 when none remain.
    std::int32_t KeepHits();
    // Narrows or widens the rectangle about its centre until the wanted count is hit: 0,
    // -4 without results, -1 when the count was not reached.
    std::int32_t Search(clsHitSearch* request);

private:
    // Candidate features of the searches: results that are features, other than the record's
    // exclusion; the visitor answers true to end the walk.
    template <class Visit>
    std::int32_t ForEachResult(Visit visit) const;
    std::int32_t FindCoincident(clsFeaturePoint* record, bool all, bool throughOnly, clsFeatureList* collect);
    std::int32_t CountHits();
    bool HitTestShape(clsShape* shape, const clsTransform& t, const clsDPoint& placed);
    bool HitTestMember(clsDrawnObject* member, const clsTransform& t);

    std::unique_ptr<clsList> m_pHits;
    clsDPoint* m_pPoints = nullptr;
    std::int32_t m_nCapacity = 0;
    std::int32_t m_nInteriorMode;
    std::int32_t m_nShapeDepth = 0;
};

// A hit query that looks only at objects of one class (ANY_CLASS: every class).
class ORBEL_API clsClassHitQuery : public clsHitQuery {
public:
    clsClassHitQuery(std::int32_t classID, clsFeatureList* results = nullptr, std::int16_t mode = FQ_BOUNDS_MEET);
    bool Examine(clsDrawnObject* object) override;
    std::int32_t GetClassFilter() const { return m_nClassID; }

private:
    std::int32_t m_nClassID;
};

// The hit query of taps: features only.
class ORBEL_API clsTapHitQuery : public clsHitQuery {
public:
    explicit clsTapHitQuery(clsFeatureList* results = nullptr) : clsHitQuery(results, FQ_BOUNDS_MEET) {}
    std::int32_t GetType() const override { return TAP_HIT_QUERY_TYPE; }
    bool Examine(clsDrawnObject* object) override;
};

// The hit query of dimensions only.
class ORBEL_API clsDimensionHitQuery : public clsHitQuery {
public:
    explicit clsDimensionHitQuery(clsFeatureList* results = nullptr) : clsHitQuery(results, FQ_BOUNDS_MEET) {}
    std::int32_t GetType() const override { return DIMENSION_HIT_QUERY_TYPE; }
    bool Examine(clsDrawnObject* object) override;
};
