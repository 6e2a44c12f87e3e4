// The crossing finder: where the segments of many polylines and rings cross, touch or
// overlap, found in one sweep over all their segments. Polylines are added inside a batch;
// the outermost EndBatch sorts the sweep events; ResolveCrossings runs the sweep, which hands
// each pair of segments whose key intervals overlap to one of three pair tests. A meeting
// becomes a crossing record on each of the two polylines (as Classify decides), which
// AddCrossing files in the crossings set, ordered by the compare given at construction.
// Subclasses change which crossings count (Classify) and what is done with them
// (AddCrossing).
#pragma once

#include <cstdint>
#include <vector>

#include "core/export.h"
#include "orbel/DPOINT.h"
#include "orbel/LINE.h"

// Event flags.
inline constexpr std::uint16_t SWEEP_PASSIVE = 1;  // the polyline was added as passive
inline constexpr std::uint16_t SWEEP_FIRST = 2;    // the first segment of its polyline
inline constexpr std::uint16_t SWEEP_LAST = 4;     // the last segment of its polyline
inline constexpr std::uint16_t SWEEP_CLOSED = 8;   // its polyline is closed
// The segment number of an event the sweep has consumed.
inline constexpr std::int32_t SWEEP_CONSUMED = -1;

// One end of a segment in the sweep: two per segment, identical but for the key.
struct ORBEL_API clsSweepEvent {
    clsSegment segment;
    std::int32_t owner = 0;           // as given with the polyline; never dereferenced
    std::int32_t vertexIndex = 0;     // of the segment's first vertex, offset by the first index
    // Where a meeting at the segment's end is placed: the vertex index of the segment that
    // follows it (round to the first for a closed polyline's last), or -1 after an open end.
    std::int32_t nextVertexIndex = -1;
    std::int32_t polyline = 0;        // 1, 2, ... in the batch
    std::int32_t segmentNumber = 0;   // 1, 2, ... in the batch; SWEEP_CONSUMED once consumed
    std::uint16_t flags = 0;
    double key = 0.0;                 // y of one end, widened by the key tolerance
    double minX = 0.0, maxX = 0.0;    // the segment's box
    double minY = 0.0, maxY = 0.0;
    double reach = 0.0;               // how far equality reaches: the coarser step of its ends

    bool IsPassive() const { return (flags & SWEEP_PASSIVE) != 0; }
    // The first or last segment of an open polyline.
    bool IsOpenEnd() const { return (flags & (SWEEP_FIRST | SWEEP_LAST)) != 0 && (flags & SWEEP_CLOSED) == 0; }
};

// A crossing as seen from one of the two polylines that meet there.
struct ORBEL_API clsSweepSegment {
    clsSegment segment;          // this polyline's segment that holds the point
    std::int32_t owner = 0;      // this polyline's owner
    double position = 0.0;       // vertex index + fraction along the segment
    clsDPoint point;             // where they meet (no height, precision 3)
    // The polyline met here, and what kind of meeting it is.
    std::int32_t polyline = 0;   // this polyline's number in the batch
    std::int32_t otherOwner = 0;
    std::int32_t otherPolyline = 0;
    double otherPosition = 0.0;
    bool touching = false;       // at an end of either segment, beyond one, or along both
};

// Strict orders of crossing records ("a goes before b"); records that neither orders are one
// record to the crossings set.
using CrossingOrder = bool (*)(const clsSweepSegment& a, const clsSweepSegment& b);

// The default: owner (read unsigned), then position.
ORBEL_API bool CompareOwnerPositions(const clsSweepSegment& a, const clsSweepSegment& b);
// y of the point descending, then x descending, then owner descending, then position
// descending.
ORBEL_API bool CompareCrossingPoints(const clsSweepSegment& a, const clsSweepSegment& b);
// Along each polyline in adding order: polyline, position, then the polyline met and the
// position on it.
ORBEL_API bool CompareAlongRuns(const clsSweepSegment& a, const clsSweepSegment& b);

class ORBEL_API clsCrossingFinder {
public:
    explicit clsCrossingFinder(CrossingOrder order = nullptr);
    virtual ~clsCrossingFinder();
    clsCrossingFinder(const clsCrossingFinder&) = delete;
    clsCrossingFinder& operator=(const clsCrossingFinder&) = delete;

    // Nests; the outermost call empties the events and the crossings and numbers polylines
    // and segments from 1 again.
    void BeginBatch();
    // Adds count points (copied) as one polyline: segment i runs from point i to i + 1, a
    // closed polyline has the segment from its last point back to its first. Vertex indexes
    // start at firstIndex. Segments whose ends are equal (within precision) make no events
    // but are counted by the vertex indexes; so are segments with an ordinate that is no
    // finite number. Passive polylines never meet one another. 0; -1 outside a batch, for a
    // negative count or for no points with a count above 0 (nothing added).
    std::int32_t AddPolyline(const clsDPoint* points, std::int32_t count, std::int32_t firstIndex, bool closed,
                             bool active, std::int32_t owner);
    // The outermost call sorts the events by key. An unmatched call does nothing.
    void EndBatch();
    // Runs the sweep over the sorted events once per batch (a second call, or one inside an
    // open batch, runs nothing). Without findAll it stops after the first run of equal keys
    // that left the crossings set non-empty. Answers whether the set holds any crossing.
    bool ResolveCrossings(bool findAll);

    // ---- Options, for the next sweep ----
    // Parallel segments go to TestOverlap (else the plain test, which finds nothing there).
    void SetTestParallel(bool on) { m_bTestParallel = on; }
    // Pairs with the first or last segment of an open polyline go to TestNearEnds.
    void SetUseEndRules(bool on) { m_bUseEndRules = on; }
    // Each segment's key interval grows by half the tolerance at either end.
    void SetKeyTolerance(double tolerance) { m_dKeyTolerance = tolerance; }
    // How far beyond an open end TestNearEnds reaches.
    void SetIntersectTolerance(double tolerance) { m_dIntersectTolerance = tolerance; }
    // A polyline meets itself where two segments that do not follow one another meet.
    void SetCheckSelfCrossings(bool on) { m_bCheckSelfCrossings = on; }
    // Active polylines meet one another (the default); off, an active polyline meets passive
    // ones only, for callers comparing one side with another.
    void SetActiveMeetEachOther(bool on) { m_bActiveMeet = on; }

    bool GetTestParallel() const { return m_bTestParallel; }
    bool GetUseEndRules() const { return m_bUseEndRules; }
    double GetKeyTolerance() const { return m_dKeyTolerance; }
    double GetIntersectTolerance() const { return m_dIntersectTolerance; }
    bool GetCheckSelfCrossings() const { return m_bCheckSelfCrossings; }
    bool GetActiveMeetEachOther() const { return m_bActiveMeet; }

    bool InBatch() const { return m_nDepth > 0; }
    std::int32_t GetEventCount() const { return static_cast<std::int32_t>(m_Events.size()); }
    // The crossings set after the sweep, in the finder's order.
    std::int32_t GetCrossingCount() const { return static_cast<std::int32_t>(m_Crossings.size()); }
    const clsSweepSegment& GetCrossing(std::int32_t i) const { return m_Crossings[static_cast<std::size_t>(i)]; }

protected:
    // ---- The pair tests; the event being added to the active list comes first. A pair
    // whose boxes lie further apart than any test reaches (the precision steps of the ends,
    // and the intersect tolerance with end rules) is not handed to a test ----
    // Parallel segments: each end of either that lies on the other (distinct points, at most
    // four) is a meeting.
    virtual void TestOverlap(const clsSweepEvent& event, const clsSweepEvent& active);
    // With an open end involved: the meeting within the intersect tolerance, rounded to its
    // precision; outside a segment it counts only beyond an open end of that segment.
    virtual void TestNearEnds(const clsSweepEvent& event, const clsSweepEvent& active);
    // The plain test: where the two segments meet, exactly: a crossing, or an end on the
    // other.
    virtual void TestSegments(const clsSweepEvent& event, const clsSweepEvent& active);
    // Which records of a meeting to keep: 1 a's, 2 b's; 0 ignores the meeting. The base: 3.
    virtual std::int32_t Classify(const clsSweepEvent& a, const clsSweepEvent& b);
    // The base files a copy in the crossings set.
    virtual void AddCrossing(const clsSweepSegment& crossing);

    // Position of p on the event's segment: its vertex index plus the fraction along it. The
    // segment's end is the start of the segment that follows, so that each place along a
    // polyline has one position.
    static double PositionOn(const clsSweepEvent& event, const clsDPoint& p);
    static double PositionAt(const clsSweepEvent& event, double fraction);
    // Hands the records of a meeting at p to AddCrossing as the mask (Classify's) says.
    void Record(const clsSweepEvent& a, double positionA, const clsSweepEvent& b, double positionB,
                const clsDPoint& p, bool touching, std::int32_t mask);

private:
    void Sweep(bool findAll);
    // Whether the sweep hands the pair to a test at all.
    bool Meets(const clsSweepEvent& event, const clsSweepEvent& active) const;
    void TestPair(const clsSweepEvent& event, const clsSweepEvent& active);
    std::int32_t Insert(const clsSweepEvent& event);
    void Remove(std::int32_t segmentNumber);

    CrossingOrder m_Order;
    std::vector<clsSweepEvent> m_Events;
    std::int32_t m_nNextPolyline = 1;
    std::int32_t m_nNextSegment = 1;
    std::vector<clsSweepSegment> m_Crossings;
    bool m_bTestParallel = false;
    bool m_bUseEndRules = false;
    double m_dKeyTolerance = 0.0;
    double m_dIntersectTolerance = 0.0;
    bool m_bCheckSelfCrossings = false;
    bool m_bActiveMeet = true;
    std::int16_t m_nDepth = 0;
    bool m_bSorted = false;  // the outermost EndBatch sorted the events and no sweep ran yet

    // The active list: copies of the events whose segment the sweep is in; a free slot has
    // SWEEP_CONSUMED as its segment number.
    std::vector<clsSweepEvent> m_Active;
    std::int32_t m_nActiveCount = 0;
    std::vector<std::int32_t> m_FreeSlots;  // a heap: the highest free slot on top
    std::vector<std::int32_t> m_SlotOf;     // by segment number: its slot, or -1
};
