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
