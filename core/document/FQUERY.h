// The feature query: the spatial query that collects the objects it finds into a feature
// list, under one of three tests: the object's bounds meet the rectangle (mode 0), lie
// inside it (mode 1), or one of its vertices lies inside it (mode 2). Objects that pass the
// candidate step wait by drawing priority and are tested and collected at the end of the
// run. Hit detection and the document's spatial searches build on it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "core/storage/QUERY.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

class clsFeatureList;
class clsList;
class clsTransform;

inline constexpr std::int32_t FEATURE_QUERY_TYPE = 0x2C0000;

inline constexpr std::int16_t FQ_BOUNDS_MEET = 0;
inline constexpr std::int16_t FQ_BOUNDS_ENCLOSED = 1;
inline constexpr std::int16_t FQ_VERTEX_INSIDE = 2;

class ORBEL_API clsFeatureQuery : public clsQuery {
public:
    // Without a list, Begin makes one that the query owns.
    explicit clsFeatureQuery(clsFeatureList* results = nullptr, std::int16_t mode = FQ_BOUNDS_MEET);
    // Deletes the result list when it owns it.
    ~clsFeatureQuery() override;

    std::int32_t GetType() const override { return FEATURE_QUERY_TYPE; }
    // The base's Begin; a result list when there is none; the found vertices emptied and
    // the coincide flag set; the default property filter; visible and hitable objects only,
    // whatever the caller set on the context.
    void Begin() override;
    // The base's End; then in mode 2 the vertices inside the rectangle collected from every
    // result.
    void End() override;
    // The candidate step: area, test bounds meeting the rectangle, display property; a
    // passing object waits by its drawing priority (or is held back when its property
    // belongs to another sequence). Always false.
    bool Examine(clsDrawnObject* object) override;
    // The rectangle; with a view transform symbols aside (their test bounds may be their
    // bitmap's). Subclasses that look past the candidate step's bounds test answer
    // CANDIDATES_ALL.
    std::int32_t GetCandidateWindow(Rectangle* window) const override;
    // The mode's test; an object that passes joins the results. Always false.
    bool Deliver(clsDrawnObject* object) override;

    clsFeatureList* GetResults() const { return m_pResults; }
    // Deletes the list it owns, then takes this one without owning it; its own list given
    // back changes nothing.
    void UseResultList(clsFeatureList* list);
    void SetResults(clsFeatureList* list) { UseResultList(list); }
    bool OwnsResults() const { return m_bOwnsResults; }
    std::int16_t GetTestMode() const { return m_nMode; }
    // The view's world-to-device transform, none when the query runs without a view.
    const clsTransform* GetViewTransform() const { return m_pViewTransform; }
    void SetViewTransform(const clsTransform* transform) { m_pViewTransform = transform; }
    // The bounds the candidate step tests: the object's bounds, or with a view transform a
    // bitmap symbol's extent where its bitmap lands on screen.
    Rectangle GetTestBounds(clsDrawnObject* object) const;
    // Whether a vertex of the object lies inside or on the rectangle (a circular arc's
    // centre counts, and so does a crossing of a dimension's grid lines, rounded to its
    // precision); with collect, every such vertex is recorded and the answer is whether any
    // was recorded so far.
    bool FindVerticesInRect(clsDrawnObject* object, const Rectangle& rect, bool collect);
    const std::vector<clsDPoint>& GetFoundVertices() const { return m_FoundVertices; }
    const clsDPoint& GetFirstFoundVertex() const { return m_FirstFound; }
    // Whether every vertex found equals the first one.
    bool FoundVerticesCoincide() const { return m_bCoincide; }

    // Result filters: 0 when results remain, -4 when the list is or ends empty.
    std::int32_t KeepResultsOfClass(std::int32_t classID);
    std::int32_t DropResultsOfClass(std::int32_t classID);
    std::int32_t KeepResultsOfArea(std::int32_t areaID);
    std::int32_t DropResultsOfArea(std::int32_t areaID);
    // Keeps the objects of any class of the list (32-bit class IDs, IsKindOf, first match
    // wins); a missing list, or one of other elements, names no class.
    std::int32_t KeepResultsOfClasses(const clsList* classIDs);
    // Keeps the objects whose key the other list holds; a missing list holds none.
    std::int32_t KeepResultsInList(const clsFeatureList* other);
    // Drops the results whose display property the query's property set refuses under the
    // visible filter alone (every other filter any); objects of another sequence stay. The
    // context is as it was afterwards.
    std::int32_t ApplyPropertyFilterToResults();
    // Keeps the results the query's property set passes with the visible filter 1 (the
    // other filters as they stand, the visible filter put back afterwards); those of another
    // sequence leave the results for the held-back list (AddUnmatched).
    std::int32_t RefilterResults();

private:
    clsFeatureList* m_pResults;
    const clsTransform* m_pViewTransform = nullptr;
    bool m_bOwnsResults = false;
    std::int16_t m_nMode;
    clsDPoint m_FirstFound;
    bool m_bCoincide = true;
    std::vector<clsDPoint> m_FoundVertices;
};

// The query of the open lines that start or end at a point: each offered line of the
// polyline family, open, whose bounds meet the rectangle, whose display property the
// property filter passes and whose first or last point equals the end point (within the
// coarser precision of the two) joins the result list at once; nothing is collected for
// the end of the run. The type is the base's.
class ORBEL_API clsEndPointQuery : public clsQuery {
public:
    // The list stays the caller's; the point is kept at precision index 3.
    clsEndPointQuery(clsFeatureList* results, const clsDPoint& point);
    ~clsEndPointQuery() override;

    // Empties the result list and keeps a copy of the rectangle, then the base's Begin.
    void Begin() override;
    // Always false. An object whose property belongs to another sequence is held back, so
    // that the base's end of run looks at it again once brought up to date.
    bool Examine(clsDrawnObject* object) override;

    clsFeatureList* GetResults() const { return m_pResults; }
    const clsDPoint& GetEndPoint() const { return m_EndPoint; }

private:
    clsFeatureList* m_pResults;
    Rectangle m_KeptRect;
    clsDPoint m_EndPoint;
};
