// The graph point query: which line features meet a point, and where (at an end, at a
// vertex, or along a segment). It is given a point and a tolerance, lets an inner query
// collect the candidates in the square around the point (a feature query that wants a
// vertex inside the square, or with GRAPHQ_SEGMENT_HITS a hit query that tests their
// shapes), and after the run Search works out one place per candidate feature. Texts and
// dimensions are never candidates. A run: SetPoint, Begin, the document offers its objects
// (Examine), End, Search.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "core/storage/QUERY.h"
#include "orbel/DPOINT.h"

class clsFeature;
class clsFeatureList;
class clsFeatureQuery;

inline constexpr std::int32_t GRAPH_POINT_QUERY_TYPE = 0x580000;

// Mode bits.
// Look along the whole line (nearest point, or a vertex at the point), not only at its ends.
inline constexpr std::uint16_t GRAPHQ_ALONG_LINE = 0x0001;
// Without GRAPHQ_AT_VERTEX: a place counts only within the tolerance of the point.
inline constexpr std::uint16_t GRAPHQ_WITHIN_TOLERANCE = 0x0002;
// The point must coincide with a vertex (an end, or with GRAPHQ_ALONG_LINE any vertex).
inline constexpr std::uint16_t GRAPHQ_AT_VERTEX = 0x0004;
// Candidates by a hit query; with no other place found, a segment the point lies on counts.
inline constexpr std::uint16_t GRAPHQ_SEGMENT_HITS = 0x0008;

// One place found: the feature (held by the candidate list until the next Begin or the
// query's end), the place, the vertex index, and the position along that vertex's segment
// (0 to below 1; 0 unless a segment hit gave one).
struct clsGraphPointResult {
    clsFeature* feature = nullptr;
    clsDPoint place;
    std::uint32_t vertex = 0;
    double position = 0.0;
};

class ORBEL_API clsGraphPointQuery : public clsQuery {
public:
    clsGraphPointQuery(clsCoreDoc* document, std::uint16_t mode);
    ~clsGraphPointQuery() override;

    std::int32_t GetType() const override { return GRAPH_POINT_QUERY_TYPE; }
    // The base's Begin; the inner query gets the document, this query's context, property
    // filter and rectangle, loses the candidates of the run before, and begins.
    void Begin() override;
    // Ends the inner query, then the base's End.
    void End() override;
    // Texts and dimensions are passed over; every other object goes to the inner query.
    bool Examine(clsDrawnObject* object) override;

    // Stores both and makes the query rectangle the square of side 2 x tolerance centred
    // on the point. A negative or non-finite tolerance is reported and taken as 0.
    void SetPoint(const clsDPoint& point, double tolerance);
    // Empties the results and fills them from the candidates. True when the mode has
    // GRAPHQ_WITHIN_TOLERANCE or GRAPHQ_AT_VERTEX and a place was found; the results are
    // filled whatever the answer.
    bool Search();

    // The inner query's result list (none before the first Begin).
    clsFeatureList* GetCandidates() const;
    const std::vector<clsGraphPointResult>& GetResults() const { return m_Results; }
    const clsDPoint& GetPoint() const { return m_Point; }
    double GetTolerance() const { return m_dTolerance; }
    std::uint16_t GetMode() const { return m_nMode; }

private:
    // The place of the point on one candidate; false when there is none.
    bool FindPlace(clsFeature* feature, clsGraphPointResult* result) const;

    std::unique_ptr<clsFeatureQuery> m_pInner;
    clsDPoint m_Point;
    double m_dTolerance = 0.0;
    std::uint16_t m_nMode;
    std::vector<clsGraphPointResult> m_Results;
};
