// The crossing finder: the places where runs of points of one side (marked) cross or touch
// runs of the other side (unmarked). Runs are added inside a batch; the outermost EndBatch
// finds the crossings and sorts their records; ResolveCrossings hands the records that count
// to the finder's hook (by default into its result list).
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "orbel/DPOINT.h"

// One crossing as seen from one of the two runs that meet there; every crossing gives two
// records, one on each run.
struct ORBEL_API clsCrossingRecord {
    clsDPoint point;              // where the segments meet (z unassigned, precision 3)
    double position = 0.0;        // along this record's run: segment index + fraction
    double otherPosition = 0.0;   // the same along the other run
    clsDPoint segmentStart;       // the segment of this record's run that holds the point
    clsDPoint segmentEnd;
    std::int32_t runID = 0;       // the ID (owner tag) given with this record's run
    std::int32_t otherRunID = 0;  // the ID of the run met here
    std::int32_t run = 0;         // this run's number in its batch (0, 1, ... in adding order)
    std::int32_t otherRun = 0;
    bool marked = false;          // this record's run is on the marked side
    bool touching = false;        // the point is an end of one of the segments, or they overlap
    bool first = false;           // on the segment of the pair that was added first
    std::int32_t pair = 0;        // the two records of one meeting share this number
};

// Strict orders of records ("a goes before b").
using CrossingOrder = bool (*)(const clsCrossingRecord& a, const clsCrossingRecord& b);

// y of the point descending, then x descending, then run ID descending, then position
// descending.
ORBEL_API bool CompareCrossingPoints(const clsCrossingRecord& a, const clsCrossingRecord& b);
// The finder's own order: along each run in adding order (run ascending, then position
// ascending, then the other run and its position ascending).
ORBEL_API bool CompareAlongRuns(const clsCrossingRecord& a, const clsCrossingRecord& b);

class ORBEL_API clsCrossingFinder {
public:
    explicit clsCrossingFinder(CrossingOrder order = CompareAlongRuns);
    virtual ~clsCrossingFinder();
    clsCrossingFinder(const clsCrossingFinder&) = delete;
    clsCrossingFinder& operator=(const clsCrossingFinder&) = delete;

    // Nests; the outermost call empties the runs, the crossing records and the results.
    void BeginBatch();
    // Adds a run of count points (copied). Segment k runs from point k to k + 1; a closed
    // run has the closing segment n - 1 from its last point to its first. Zero-length
    // segments are skipped. 0 done; -1 outside a batch, for a negative count, or for null
    // points with a count above 0 (nothing added).
    std::int32_t AddRing(const clsDPoint* points, std::int32_t count, bool closed, bool marked,
                         std::int32_t runID);
    // The outermost call finds the crossings between marked and unmarked runs and sorts
    // their records in the finder's order. An unmatched call does nothing.
    void EndBatch();
    // Clears the results, then passes every record that counts, in order, to Deliver.
    // Mode 1: every record (crossings and touches); mode 0: proper crossings only (the point
    // inside both segments). At the first record of each meeting DecidePair is asked once;
    // the record on the first-added segment counts for its bit 0, the other for bit 1.
    // Answers the number of records delivered.
    std::int32_t ResolveCrossings(std::int32_t mode);

    // Options, for the next batch (set them before its runs are added). Marked runs meet
    // each other as well as unmarked runs (unmarked runs still never meet each other).
    void SetMarkedMeetEachOther(bool on) { m_bMarkedMeet = on; }
    // With the above: a marked run meets itself where two segments that do not follow one
    // another meet.
    void SetSelfCrossings(bool on) { m_bSelfCrossings = on; }

    bool InBatch() const { return m_depth > 0; }
    // The sorted records of the last batch.
    std::int32_t GetCrossingCount() const { return static_cast<std::int32_t>(m_records.size()); }
    const clsCrossingRecord& GetCrossing(std::int32_t i) const { return m_records[static_cast<std::size_t>(i)]; }
    // What the default Deliver collected in the last ResolveCrossings.
    std::int32_t GetResultCount() const { return static_cast<std::int32_t>(m_results.size()); }
    const clsCrossingRecord& GetResult(std::int32_t i) const { return m_results[static_cast<std::size_t>(i)]; }

protected:
    // The hook that receives each record that counts; the default appends it to the results.
    virtual void Deliver(const clsCrossingRecord& record);
    // Which records of a meeting count: bit 0 the one on the first-added segment's run
    // (firstRunID), bit 1 the other's. The default, 3, keeps both.
    virtual std::int32_t DecidePair(std::int32_t firstRunID, std::int32_t secondRunID);

private:
    struct Segment {
        clsDPoint a;
        clsDPoint b;
        double minX, maxX, minY, maxY;
        std::int32_t run;
        std::int32_t index;    // segment index within its run
        std::int32_t ordinal;  // among the run's segments of non-zero length
    };
    struct Run {
        std::int32_t runID;
        std::int32_t lastSegment;  // index of its last segment of non-zero length, -1 none
        std::int32_t segments;     // of non-zero length
        bool wraps;                // closed with a closing segment: its last end is its first start
        bool marked;
    };

    void FindCrossings();
    void AddPair(const Segment& s, const Segment& t);
    // Two segments of one run that follow one another (round a closed run too).
    bool AreNeighbours(const Segment& s, const Segment& t) const;
    void AddRecordPair(const Segment& s, double ts, const Segment& t, double tt, double x, double y,
                       bool touching);

    CrossingOrder m_order;
    std::int32_t m_depth = 0;
    bool m_bMarkedMeet = false;
    bool m_bSelfCrossings = false;
    std::vector<Run> m_runs;
    std::vector<Segment> m_segments;
    std::vector<clsCrossingRecord> m_records;
    std::vector<clsCrossingRecord> m_results;
};
