// The end-junction analysis: what happens at each end of the lines of one area (map sheet).
// Each end examined gets a junction number and a record: free, not free (the line closes on
// itself), on the edge of the area's coverage with or without a continuation in a
// neighbouring area of the same series; companion records name the other features with a
// vertex at that end. The records go into one process-wide table of 16-byte records, which
// the exported entry points read. Single-threaded: one analysis at a time.
#pragma once

#include <cstdint>
#include <set>

#include "core/export.h"
#include "core/objects/FLIST.h"
#include "core/storage/QUERY.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

class clsBlockArray;
class clsCoreDoc;
namespace platform::com {
struct SAFEARRAY;
}

// Flags of an end-junction record.
inline constexpr std::int16_t EJ_FREE = 0;            // a free end inside the area, or a companion
inline constexpr std::int16_t EJ_NOT_FREE = 1;        // closed, or the end recurs along the line
inline constexpr std::int16_t EJ_EDGE_OPEN = 2;       // on the coverage edge, no neighbour holds it
inline constexpr std::int16_t EJ_EDGE_CONTINUED = 3;  // on the coverage edge, a neighbour holds it

// The size of a stored record: junction number (int16), two zero bytes, area ID (int32),
// feature ID (int32), vertex index (int16), flag (int16), each little-endian.
inline constexpr std::int32_t END_JUNCTION_RECORD_SIZE = 16;
// The batch reader takes this junction number for "same end as the record before".
inline constexpr std::int16_t END_JUNCTION_CONTINUES = -1;
// The last junction number handed out before the counter starts again at 1.
inline constexpr std::uint16_t END_JUNCTION_LAST_NUMBER = 65534;
// Half the side of the square searched round an end on the coverage edge: 15 precision
// steps of precision index 4.
inline constexpr double END_JUNCTION_EDGE_HALF_SIDE = 15 * 10000.0;

struct ORBEL_API clsEndJunction {
    std::int16_t junction = 0;
    std::int32_t areaID = 0;
    std::int32_t featureID = 0;
    std::int16_t vertex = 0;
    std::int16_t flag = EJ_FREE;
    bool operator==(const clsEndJunction& other) const = default;
};

// The stored form of a record and back.
ORBEL_API void EncodeEndJunction(const clsEndJunction& record, std::uint8_t out[END_JUNCTION_RECORD_SIZE]);
ORBEL_API clsEndJunction DecodeEndJunction(const std::uint8_t in[END_JUNCTION_RECORD_SIZE]);

// Reads the relation mode from [Debug] EJPolicy of the settings file (0 when absent) and,
// when they are not there yet, makes the table (empty) and the neighbour list.
ORBEL_API void InitEndJunctions(const char* settingsFile);
// Destroys the table and the neighbour list.
ORBEL_API void ReleaseEndJunctions();
// The area of the current document under analysis: its coverage and the areas whose
// coverage meets it. An ID of no area leaves none, with no coverage.
ORBEL_API void SetEndJunctionArea(std::int32_t areaID);
// Examines the first and last point of each candidate that the rectangle holds (edges
// included) and adds their records; companions are looked for among the second list. With
// reset the table, the read cursor and the junction counter start again first. Progress
// goes to the current document's listeners when a span is set. The number of records in
// the table; -1, nothing done, without a table (before InitEndJunctions).
ORBEL_API std::int32_t ComputeEndJunctions(const Rectangle& rect, clsFeatureList* candidates,
                                           clsFeatureList* companions, bool reset);
// The records of an end on the coverage edge at the point: the end itself with flag 3 and
// the features of the first neighbouring area of the same series that holds the point and
// of the current area with a vertex there, or the end alone with flag 2. The record gives
// the end's junction number, area, feature and vertex; it is changed on the way.
ORBEL_API void FindEdgeContinuations(clsCoreDoc* doc, const clsDPoint& end, clsEndJunction* record);

// The module state the entry points read and set.
ORBEL_API clsBlockArray* GetEndJunctionTable();
ORBEL_API std::int32_t GetEndJunctionCount();
// Record i decoded; false when there is no such record.
ORBEL_API bool GetEndJunction(std::int32_t index, clsEndJunction* out);
ORBEL_API std::int32_t GetEndJunctionReadCursor();
ORBEL_API void SetEndJunctionReadCursor(std::int32_t cursor);
ORBEL_API std::int16_t GetEndJunctionRelationMode();
// Percentages of progress: the base and the span (0: none reported).
ORBEL_API void SetEndJunctionProgress(std::int16_t base, std::int16_t span);
ORBEL_API std::int32_t GetEndJunctionArea();

// The query of the lines of an area whose bounds the rectangle meets (relation mode 1:
// Overlaps, 2: OverlapsStrictly, any other: Touches), less the excluded IDs. It collects
// its own results as they are offered and takes nothing for the end of the run; its type
// is the base's.
class ORBEL_API clsEndJunctionQuery : public clsQuery {
public:
    // 0x7fffffff for any area.
    clsEndJunctionQuery(std::int32_t areaFilter, std::int16_t relationMode);
    ~clsEndJunctionQuery() override;

    // Empties the results, then the base's Begin.
    void Begin() override;
    // Always false.
    bool Examine(clsDrawnObject* object) override;

    clsFeatureList* GetResults() { return &m_Results; }
    std::set<std::uint32_t>* GetExcludedIDs() { return &m_Excluded; }

private:
    clsFeatureList m_Results;
    std::set<std::uint32_t> m_Excluded;
    std::int32_t m_nAreaFilter;
    std::int16_t m_nRelationMode;
};

// ---- The engine's C entry points ----
// A host runs the analysis over the current document and reads the table through these,
// passing its arrays as host array handles: ID arrays of 32-bit feature IDs, the record
// array of 16-byte records. Answers: the table's record count; -1 without a table (or
// without a current document); -2, -3, -4 for a handle that fails ValidateHAD (-3 also
// when the record array cannot hold one whole group); -5 for an element that cannot be
// reached, reported. Lines that are not polylines of the area are passed over.
extern "C" {
ORBEL_API void EndJunctionsSetProgress(std::int16_t base, std::int16_t span);
// The rectangle between (x1, y2) and (x2, y1), in the automation interface's units.
ORBEL_API std::int32_t EndJunctionsIn(std::int32_t areaID, std::int32_t propertySet, double x1, double x2, double y1,
                                      double y2);
// Along the area's coverage edge: every ring (neighbour 0), or the pieces shared with the
// neighbour (-1 or 0x7fffffff: with any).
ORBEL_API std::int32_t EndJunctionsEdges(std::int32_t areaID, std::int32_t propertySet, std::int32_t neighbour);
// Along the sides of the area's sheet the flags name: 1 top, 2 bottom, 4 right, 8 left.
ORBEL_API std::int32_t ObsoleteEndJunctionsEdges(std::int32_t areaID, std::int32_t propertySet, std::int16_t edges);
// The ends of the listed lines (elements 0 to count - 1).
ORBEL_API std::int32_t EndJunctionsFor(std::int32_t areaID, std::int32_t propertySet, platform::com::SAFEARRAY* ids,
                                       std::int16_t count);
// The ends of the first list's lines and of the lines near them, then those of the second
// list's lines; each list from its lower bound.
ORBEL_API std::int32_t EndJunctionsRelated(std::int32_t areaID, std::int32_t propertySet,
                                           platform::com::SAFEARRAY* ids, std::int16_t count,
                                           platform::com::SAFEARRAY* relatedIDs, std::int16_t relatedCount);
// The ends of the listed lines, the excluded IDs kept out of the search; 0, with the table
// as it was, when no listed line is found.
ORBEL_API std::int32_t EndJunctionsExcluded(std::int32_t areaID, std::int32_t propertySet,
                                            platform::com::SAFEARRAY* excludedIDs, std::int16_t excludedCount,
                                            platform::com::SAFEARRAY* ids, std::int16_t count);
ORBEL_API std::int32_t EndJunctionCount();
// The next records into the array, whole groups only (a record numbered other than -1 and
// the records numbered -1 after it): the number delivered, 0 when none is left. restart
// other than 0 reads from the first record again.
ORBEL_API std::int32_t EndJunctionsGet(platform::com::SAFEARRAY* records, std::int16_t restart);
// Bit 1: the line's first point lies on the area's coverage edge where a line of a
// neighbouring area of the same series goes on; bit 2: the same for its last point.
ORBEL_API std::int16_t EdgeFeatureCheck(std::int32_t areaID, std::int32_t featureID);
}  // extern "C"

// The half-width of the bands searched along a coverage edge: 30 precision steps of
// precision index 4.
inline constexpr double END_JUNCTION_BAND_HALF_WIDTH = 30 * 10000.0;
// The answer for an element the entry point could not reach.
inline constexpr std::int32_t END_JUNCTION_ARRAY_ACCESS = -5;
