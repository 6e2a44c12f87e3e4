/*
 * Measures, intersects, trims and converts lines of points that are open or closed. Most methods
 * take a copy of the points with PointsOut, compute on that copy, and change the line only at the
 * end, through ReplacePoints or point by point between BeginGeometryChange and NotifyPoints.
 * IntersectSegment is the basic crossing test; IntersectObject, ExtendCutback and FindCutPoint
 * call it on another object with a collector of their own and choose among the crossings. States
 * from GetState belong to the caller until FreeState, while the render state is one shared buffer
 * that the next call overwrites. The lineal feature answers the same queries with fixed values.
 */
#include "core/objects/POLYLINE.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <typeinfo>
#include <memory>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/GEORECT.h"
#include "orbel/GEORECT_EDIT.h"
#include "orbel/LINE.h"

namespace {

// A crossing closer than this (5 cm) to the distance reference counts as the reference
// itself and is never chosen as a cut point.
constexpr double CUT_POINT_SELF_DISTANCE = 50000.0;
// Distance bonuses of FindCutPoint: a crossing on the preferred segment always wins, one on
// a neighbouring segment wins over any other.
constexpr double PREFERRED_SEGMENT_DISTANCE = -1e20;
// Subtracted from the distance instead of replacing it, so neighbouring segments still rank among
// themselves by distance: doubles just below 1e15 are 0.125 apart. For distances below 1e15 the
// result is negative, which also keeps it out of the self-distance range.
constexpr double NEIGHBOUR_SEGMENT_BONUS = 1e15;

// Owns a collector list for the length of one search.
using CollectorPtr = std::unique_ptr<clsList>;

// The collector's elements must have the layout of clsIntersectionEntry, as
// NewIntersectionCollector makes them, because GetAt writes straight into the vector's entries. An
// empty collector gives an empty vector.
std::vector<clsIntersectionEntry> EntriesOf(clsList* collector) {
    std::vector<clsIntersectionEntry> entries(static_cast<std::size_t>(collector->GetCount()));
    for (std::int32_t k = 0; k < collector->GetCount(); ++k) collector->GetAt(k, &entries[static_cast<std::size_t>(k)]);
    return entries;
}

// Segments next to each other; the last index and 0 count as neighbours too (the closing
// join of a ring).
bool AreNeighbourSegments(std::int32_t c, std::int32_t p, std::int32_t lastIndex) {
    // With lastIndex 5, the pairs 2 and 3, and 5 and 0, are neighbours; 2 and 4 are not, and
    // neither is a segment with itself.
    const std::int32_t lo = c < p ? c : p, hi = c < p ? p : c;
    return hi - lo == 1 || (hi == lastIndex && lo == 0);
}

// Whether c lies within the box of a and b, edges included.
bool InBox(const clsDPoint& c, const clsDPoint& a, const clsDPoint& b) {
    return std::fmin(a.x, b.x) <= c.x && c.x <= std::fmax(a.x, b.x) && std::fmin(a.y, b.y) <= c.y &&
           c.y <= std::fmax(a.y, b.y);
}

// The loops of a path that crosses itself, cut out: each segment is tested against every
// later one that does not touch it; at a crossing the path goes on from the crossing along
// the later segment, so the crossing point stays once. A closed path whose segment crosses
// the closing segment ends at that crossing.
std::vector<clsDPoint> WithoutSelfLoops(std::vector<clsDPoint> a, bool closed) {
    // For (0,0), (10,0), (10,10), (5,10), (5,-5) the first segment meets the last one at (5,0).
    // Point 3 becomes (5,0), the walk jumps to it, and the result is (0,0), (5,0), (5,-5).
    const auto n = static_cast<std::int32_t>(a.size());
    if (n < 2) return a;
    std::vector<clsDPoint> out{a[0]};
    std::int32_t i = 0;
    while (i < n - 1) {
        const clsDPoint start = a[static_cast<std::size_t>(i)];
        clsDPoint end = a[static_cast<std::size_t>(i) + 1];
        std::int32_t next = i + 1;
        // Starts at i + 2 because segment i + 1 shares a point with segment i. The search goes on
        // after a hit with the segment already shortened to the crossing, so a later segment that
        // crosses the remaining part cuts out a larger loop.
        for (std::int32_t j = i + 2; j <= n - 2; ++j) {
            clsDPoint crossing;
            const clsSegment later(a[static_cast<std::size_t>(j)], a[static_cast<std::size_t>(j) + 1]);
            if (clsSegment(start, end).Intersect(later, &crossing)) {
                // The later segment now begins at the crossing, and the walk resumes there. The
                // index is at least i + 2, so the walk always moves forward, and points 0 and n -
                // 1 are never overwritten: the closing segment tested below keeps its original
                // ends.
                a[static_cast<std::size_t>(j)] = crossing;
                end = crossing;
                next = j;
            }
        }
        bool last = false;
        if (closed && n >= 3) {
            clsDPoint crossing;
            const clsSegment closing(a[static_cast<std::size_t>(n) - 1], a[0]);
            // The first and last segments touch the closing one at a[0] and a[n - 1]. Those
            // meetings are ordinary joins, and without the two comparisons they would end the path
            // there.
            if (clsSegment(start, end).Intersect(closing, &crossing) && crossing != a[0] &&
                crossing != a[static_cast<std::size_t>(n) - 1]) {
                end = crossing;
                last = true;
            }
        }
        // The segment's end is stored even when it is a crossing; the next round uses the same
        // point as its start and does not store it again.
        out.push_back(end);
        if (last) break;
        i = next;
    }
    return out;
}

// The path with its start moved to where the first segment crosses a later segment (the
// earliest such segment wins) and the points after that segment dropped.
std::vector<clsDPoint> WithoutClosingOverlap(std::vector<clsDPoint> a) {
    // For (0,0), (10,0), (10,10), (2,10), (2,-3) the last segment crosses the first at (2,0). The
    // start moves there and point 4 is dropped, leaving (2,0), (10,0), (10,10), (2,10).
    const auto n = static_cast<std::int32_t>(a.size());
    if (n < 2) return a;
    const clsSegment first(a[0], a[1]);
    std::int32_t kept = n;
    // Segment k runs from point k - 1 to point k. The walk stops at 3 because segment 2 shares
    // point 1 with the first segment. Going downwards lets a lower k overwrite a higher one: hits
    // at 5 and 4 end with kept = 4, so points 0 to 3 remain.
    for (std::int32_t k = n - 1; k >= 3; --k) {
        const clsDPoint& p = a[static_cast<std::size_t>(k)];
        const clsDPoint& q = a[static_cast<std::size_t>(k) - 1];
        clsDPoint crossing;
        if (p != q && first.Intersect(clsSegment(p, q), &crossing)) {
            a[0] = crossing;
            kept = k;
        }
    }
    a.resize(static_cast<std::size_t>(kept));
    return a;
}

// The path without the segments that run opposite to the source's segment of the same
// index: such a segment's start is dropped, and in its place (inner segments only) goes
// the meeting point of the previous segment's line with the line of the segment after it.
// When the last segment is reversed the last point goes too.
std::vector<clsDPoint> WithoutReversedSegments(const std::vector<clsDPoint>& p, const std::vector<clsDPoint>& s) {
    // With four points and only segment 1 reversed, the result is point 0, the meeting point,
    // point 2 and point 3. When the first segment is reversed, point 0 goes with nothing in its
    // place.
    const auto n = static_cast<std::int32_t>(p.size());
    std::vector<clsDPoint> out;
    bool dropLast = false;
    for (std::int32_t k = 0; k + 1 < n; ++k) {
        const auto u = static_cast<std::size_t>(k);
        // A segment beyond the end of the source has nothing to be compared with and counts as not
        // reversed.
        const bool reversed = u + 1 < s.size() && clsLine(p[u], p[u + 1]).PointsOpposite(clsLine(s[u], s[u + 1]));
        if (!reversed) {
            out.push_back(p[u]);
        } else if (k == n - 2) {
            dropLast = true;
        } else if (k > 0) {
            // Points u - 1 and u + 2 both exist here, since the first and the last segment were
            // handled above. If the two lines do not meet, the start is dropped without a
            // replacement.
            clsDPoint meet;
            if (clsLine(p[u - 1], p[u]).Intersect(clsLine(p[u + 1], p[u + 2]), &meet)) out.push_back(meet);
        }
    }
    if (!dropLast && n > 0) out.push_back(p.back());
    return out;
}

// The device points of the shared render state, kept for the whole run.
struct RenderBuffer {
    // ToDevicePoints receives the addresses of points and capacity and may replace the array, so
    // the pointer inside state has to be set again after each conversion.
    clsPolylineRenderState state;
    clsDPoint* points = nullptr;
    std::int32_t capacity = 0;
    ~RenderBuffer() { FreePointArray(points); }
};

// Built at the first call and destroyed at program end. Every polyline fills this same buffer, so
// a render state must be used before the next one is requested.
RenderBuffer& SharedRenderBuffer() {
    static RenderBuffer buffer;
    return buffer;
}

// Both state kinds get the same type, so the size is what tells them apart; FreeState relies on
// it.
void FillClassHeader(clsTrevastObjectState* header, std::int32_t size) {
    header->version = POLYLINE_STATE_VERSION;
    header->size = size;
    header->stateType = CLSID_MapPolyline;
}

}  // namespace

// The caller owns the list; the searches in this code hold it in a CollectorPtr, which deletes it
// on every return.
clsList* NewIntersectionCollector() {
    return new clsList(static_cast<std::int16_t>(sizeof(clsIntersectionEntry)), nullptr);
}

// Gives the point's place as a fraction of the way from a to b: for (0,0) to (10,0), the point
// (2.5,0) gives 0.25. A point off the segment gives false and leaves fraction unchanged.
bool PositionAlongSegment(const clsDPoint& a, const clsDPoint& b, const clsDPoint& point, double* fraction) {
    // The ends are compared before anything is measured, so they give exactly 0 and 1 free of
    // rounding, and a segment of no length still answers for a point equal to its ends.
    if (point == a) {
        *fraction = 0.0;
        return true;
    }
    if (point == b) {
        *fraction = 1.0;
        return true;
    }
    const clsSegment line(a, b);
    const double length = line.Length();
    // The length test comes first and keeps the division below from dividing by zero.
    if (length == 0.0 || !line.Contains(point)) return false;
    *fraction = a.Distance(point) / length;
    return true;
}

// The result lies between zero and a quarter turn, whatever the order of the arguments. Directions
// of 10 and 350 degrees differ by 340, which is 160 modulo a half turn and therefore gives 20.
BinaryAngle LineAngleBetween(BinaryAngle a, BinaryAngle b) {
    // Lines have no direction: the difference is taken modulo a half turn.
    const std::int64_t halfTurn = std::int64_t{1} << 31;
    // Both angles are widened to 64 bits before the subtraction, so the difference cannot wrap
    // round.
    std::int64_t d = std::llabs(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b)) % halfTurn;
    if (d > halfTurn / 2) d = halfTurn - d;
    return static_cast<BinaryAngle>(d);
}

// ---- clsPolyline ----

clsPolyline::clsPolyline() : clsFeature() {}

clsPolyline::clsPolyline(std::int32_t id) : clsFeature(id) {}

clsPolyline::clsPolyline(std::int32_t id, std::int32_t count, const clsDPoint* points, bool closed)
    : clsFeature(id, count, points, closed) {}

clsPolyline::clsPolyline(std::int32_t areaID, std::int32_t id, std::int32_t count, void* data, std::size_t size,
                         const Rectangle& bounds, bool closed, std::int8_t charSize)
    : clsFeature(areaID, id, count, data, size, bounds, closed, charSize) {}

clsPolyline::~clsPolyline() {
    // The destructor of a derived class runs before this one and may have stored its own ID.
    // Writing only over zero keeps the ID that was stored first.
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_POLYLINE;
}

clsWrapperBase* clsPolyline::CreateWrapper() { return NewMapPolylineWrapper(); }

clsWrapperPool* clsPolyline::GetWrapperPool() { return GetPolylineWrapperPool(); }

// A null target makes a new polyline that the caller owns; a given target is filled and returned.
clsDrawnObject* clsPolyline::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsPolyline();
    auto* polyline = dynamic_cast<clsPolyline*>(target);
    // A target of another class takes what its own class can copy.
    if (!polyline) return clsFeature::Clone(target);
    polyline->CopyFrom(this);
    return target;
}

std::int32_t clsPolyline::GetClassID() const { return CLASSID_POLYLINE; }

bool clsPolyline::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_POLYLINE || clsFeature::IsKindOf(classID);
}

// An open line counts as having no area unless includeOpen is set; it is then measured as if its
// last point were joined to its first. The direction of the points does not matter, but lobes that
// wind in opposite directions cancel each other.
double clsPolyline::Area(std::uint8_t includeOpen) const {
    if (!includeOpen && !IsClosed()) return 0.0;
    const std::vector<clsDPoint> p = PointsOut();
    if (p.empty()) return 0.0;
    // The shoelace sum from the last vertex round, relative to the first vertex so that
    // survey coordinates keep their digits.
    const double ox = p[0].x, oy = p[0].y;
    // For (0,0), (4,0), (4,3), (0,3) the four terms are 0, 0, 12 and 12, so the sum is 24 and the
    // area 12.
    double sum = 0.0;
    const clsDPoint* previous = &p.back();
    for (const clsDPoint& current : p) {
        sum += (previous->x - ox) * (current.y - oy) - (current.x - ox) * (previous->y - oy);
        previous = &current;
    }
    return std::fabs(sum) / 2;
}

void clsPolyline::Transform(const clsTransform& transform, std::int32_t afterCode) {
    // No code and the general geometry code are both sent on as the transformed code; a more
    // specific code from the caller passes through unchanged.
    if (afterCode == 0 || afterCode == NOTIFY_GEOMETRY_CHANGED) afterCode = NOTIFY_TRANSFORMED;
    clsFeature::Transform(transform, afterCode);
}

// Returns 0 when a crossing was found, -3 when there is none and -1 without a probe. Without a
// collector the probe describes the first crossing along the line; with one, each crossing is
// added to it and the probe is left describing the last.
std::int32_t clsPolyline::IntersectSegment(clsSegmentProbe* probe) {
    if (!probe) return -1;
    const std::vector<clsDPoint> p = PointsOut();
    const auto n = static_cast<std::int32_t>(p.size());
    const clsSegment probeSegment(probe->start, probe->end);
    const std::int32_t last = IsClosed() ? n : n - 1;  // i == n: the closing segment
    bool found = false;
    for (std::int32_t i = 1; i <= last && n >= 2; ++i) {
        const clsDPoint& previous = p[static_cast<std::size_t>(i) - 1];
        // The modulo brings i == n back to point 0. In a ring of four points, round 4 tests the
        // segment from point 3 to point 0, which is reported as segment 3.
        const clsDPoint& current = p[static_cast<std::size_t>(i % n)];
        if (current == previous) continue;
        const clsSegment segment(previous, current);
        clsDPoint crossing;
        // The line version is called by name, so the two are intersected as unbounded lines. The
        // tests below then limit the crossing to the rectangle and this segment, and to the
        // probe's own length unless it is infinite.
        if (!segment.clsLine::Intersect(probeSegment, &crossing)) continue;
        if (!probe->rect.Contains(crossing) || !segment.Contains(crossing)) continue;
        if (!probe->infinite && !probeSegment.Contains(crossing)) continue;
        // This stands before the probe is written, so a second crossing ends the walk without
        // replacing the first.
        if (found && !probe->collector) break;
        found = true;
        probe->segment = i - 1;
        probe->point = crossing;
        probe->angle = LineAngleBetween(segment.GetBinaryAngle(), probeSegment.GetBinaryAngle());
        if (probe->collector) {
            const clsIntersectionEntry entry{crossing, probe->angle, i - 1};
            probe->collector->Add(&entry);
        }
    }
    return found ? 0 : -3;
}

// Succeeds only when this line and the other object cross exactly once; none or several give -3.
// Of the caller's probe only the object and the rectangle are read, not its start and end.
std::int32_t clsPolyline::IntersectObject(clsSegmentProbe* probe) {
    if (!probe || !probe->object) return -1;
    const std::vector<clsDPoint> p = PointsOut();
    const auto n = static_cast<std::int32_t>(p.size());
    const std::int32_t last = IsClosed() ? n : n - 1;
    // Every crossing of a segment is collected: one segment crossing the other object
    // twice is two crossings, not one. A crossing at a vertex of this line is found by both
    // segments that meet there, and counts once.
    const CollectorPtr collector(NewIntersectionCollector());
    std::vector<clsDPoint> atVertices;
    std::int32_t crossings = 0;
    for (std::int32_t i = 1; i <= last && n >= 2 && crossings < 2; ++i) {
        const clsDPoint& previous = p[static_cast<std::size_t>(i) - 1];
        const clsDPoint& current = p[static_cast<std::size_t>(i % n)];
        if (current == previous) continue;
        clsSegmentProbe piece;
        piece.start = previous;
        piece.end = current;
        piece.rect = probe->rect;
        // The collector is shared by all rounds; left uncleared, the crossings of earlier segments
        // would be counted again.
        collector->RemoveAll();
        piece.collector = collector.get();
        if (probe->object->IntersectSegment(&piece) != 0) continue;
        // An object that reports success but adds nothing to the collector still counts as one
        // crossing.
        const std::int32_t found = collector->GetCount() > 1 ? collector->GetCount() : 1;
        // If the other object passes through point 1, segments 0 and 1 both report that point; the
        // second report is skipped and the count stays 1. Several crossings on one segment need no
        // such test, because they already rule out a single answer.
        if (found == 1 && (piece.point == previous || piece.point == current)) {
            if (std::find(atVertices.begin(), atVertices.end(), piece.point) != atVertices.end()) continue;
            atVertices.push_back(piece.point);
        }
        // The first crossing is written at once, so the probe is changed even when a later
        // crossing makes the result -3. The segment stored is the index reported by the other
        // object, not the index along this line.
        if (crossings == 0) {
            probe->point = piece.point;
            probe->angle = piece.angle;
            probe->segment = piece.segment;
        }
        crossings += found;
    }
    return crossings == 1 ? 0 : -3;
}

// Finds where the end segment, prolonged both ways, meets the target, and tells whether reaching
// it lengthens or shortens the line. For an end at (10,0), a neighbour at (0,0) and a crossing at
// (15,0) the distances are 5 and 15 and cutback is 0; a crossing at (7,0) gives 3, 7 and 1.
std::int32_t clsPolyline::ExtendCutback(clsExtendCutbackRequest* request) {
    if (!request) return -1;
    // The results are cleared before the first check that can fail, so a refused request carries
    // no values from an earlier call.
    request->distanceFromEnd = 0.0;
    request->distanceFromNeighbour = 0.0;
    request->cutback = 0;
    if (request->mode == EXTEND_CUTBACK_REFUSED_MODE || !request->target) return -1;

    const std::vector<clsDPoint> p = PointsOut();
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2) return -1;
    // Zero means the start of the line; any other value means its last point.
    const std::int32_t endIndex = request->endIndex == 0 ? 0 : n - 1;
    const std::int32_t step = endIndex == 0 ? 1 : -1;
    const clsDPoint end = p[static_cast<std::size_t>(endIndex)];
    // Points equal to the end are passed over, since a segment of no length gives no direction to
    // extend along. When every point equals the end, the walk runs off the line and the request is
    // refused.
    std::int32_t k = endIndex + step;
    while (k >= 0 && k < n && p[static_cast<std::size_t>(k)] == end) k += step;
    if (k < 0 || k >= n) return -1;
    const clsDPoint neighbour = p[static_cast<std::size_t>(k)];

    clsSegmentProbe probe;
    probe.start = end;
    probe.end = neighbour;
    // A crossing beyond the end can be found only because the probe is not limited to the segment
    // between its two points.
    probe.infinite = 1;
    probe.rect = request->rect;
    const CollectorPtr collector(NewIntersectionCollector());
    probe.collector = collector.get();
    const std::int32_t result = request->target->IntersectSegment(&probe);
    if (result != 0) return result;

    clsDPoint crossing = probe.point;
    std::int32_t segment = probe.segment;
    const std::vector<clsIntersectionEntry> entries = EntriesOf(collector.get());
    if (entries.size() > 1) {
        // The request's point is an input here and an output further down. It must be read as the
        // hint before the chosen crossing is stored in it.
        const clsDPoint& hint = request->point;
        const clsDPoint reference = IsNullOrdinate(hint.x) || IsNullOrdinate(hint.y) ? end : hint;
        double best = LARGEST_DOUBLE;
        for (const clsIntersectionEntry& entry : entries) {
            const double d = entry.point.Distance(reference);
            if (d < best) {
                best = d;
                crossing = entry.point;
                segment = entry.segment;
            }
        }
    }
    request->point = crossing;
    request->targetSegment = segment;
    request->distanceFromEnd = crossing.Distance(end);
    request->distanceFromNeighbour = crossing.Distance(neighbour);
    // The crossing already lies on the line through both points, so being inside their box is
    // enough to place it between them. A crossing exactly at the end also counts as a cutback.
    request->cutback = InBox(crossing, end, neighbour) ? 1 : 0;
    return 0;
}

// Crosses the line through one segment of this polyline with the target and picks the crossing to
// cut at. The target must be of the polyline class itself or a kind of dimension. A nonzero result
// from the target's own search is returned as it is.
std::int32_t clsPolyline::FindCutPoint(clsCutPointRequest* request) {
    if (!request || !request->target) return -1;
    clsDrawnObject* target = request->target;
    if (target->GetClassID() != CLASSID_POLYLINE && !target->IsKindOf(CLASSID_DIMENSION)) return -1;
    // Read now because targetSegment is overwritten with the probe's segment before the choice is
    // made.
    const std::int32_t preferred = request->targetSegment;
    const std::vector<clsDPoint> p = PointsOut();
    const auto n = static_cast<std::int32_t>(p.size());
    const std::int32_t i = request->segment;
    if (n < 2 || i < 0 || i >= n) return -1;

    clsSegmentProbe probe;
    probe.start = p[static_cast<std::size_t>(i)];
    // The probe runs from point i back to the point before it; point 0 has none before it and uses
    // point 1.
    probe.end = p[static_cast<std::size_t>(i == 0 ? 1 : i - 1)];
    probe.infinite = 1;
    probe.rect = request->rect;
    const CollectorPtr collector(NewIntersectionCollector());
    probe.collector = collector.get();
    const std::int32_t result = target->IntersectSegment(&probe);
    if (result != 0) return result;

    // Unless a crossing is chosen below, the request takes the probe's own (last) one.
    request->point = probe.point;
    request->targetSegment = probe.segment;
    const std::vector<clsIntersectionEntry> entries = EntriesOf(collector.get());
    // A single crossing is taken as it is, without the side and distance tests below.
    if (entries.size() <= 1) return result;

    const clsSegment referenceLine(request->lineStart, request->lineEnd);
    // Only crossings on the same side of the reference line as sideReference can be chosen.
    const std::int32_t side = referenceLine.SideOf(request->sideReference);
    double best = LARGEST_DOUBLE;
    for (const clsIntersectionEntry& entry : entries) {
        if (referenceLine.SideOf(entry.point) != side) continue;
        double d = entry.point.Distance(request->distanceReference);
        if (preferred != NO_PREFERRED_SEGMENT) {
            if (entry.segment == preferred)
                d = PREFERRED_SEGMENT_DISTANCE;
            else if (AreNeighbourSegments(entry.segment, preferred, n - 1))
                d -= NEIGHBOUR_SEGMENT_BONUS;
        }
        // With distances 30000, 80000 and 120000 and no preference, 30000 is passed over and 80000
        // wins. If the crossing at 120000 lies on a neighbouring segment, its value becomes about
        // -1e15 and it wins instead. When nothing qualifies, the crossing set before the loop
        // stays.
        if (d < best && !(0.0 <= d && d <= CUT_POINT_SELF_DISTANCE)) {
            best = d;
            request->point = entry.point;
            request->targetSegment = entry.segment;
        }
    }
    return result;
}

bool clsPolyline::ContainsPoint(const clsDPoint& point) const {
    if (!IsClosed()) return false;
    std::vector<clsDPoint> p = PointsOut();
    // The run only points into the vector, so p must live as long as the run is in use.
    const PointRun run{p.data(), static_cast<std::int32_t>(p.size())};
    return PointInPolygon(&run, point);
}

clsDPoint* clsPolyline::Centroid(clsDPoint* out) const {
    std::vector<clsDPoint> p = PointsOut();
    if (p.empty()) {
        *out = clsDPoint();
        return out;
    }
    const PointRun run{p.data(), static_cast<std::int32_t>(p.size())};
    return PolygonCentroid(out, &run);
}

// Gives null for an open line or one without points; otherwise the new region is the caller's.
clsPolyRegion* clsPolyline::AsPolyRegion() const {
    if (!IsClosed()) return nullptr;
    std::vector<clsDPoint> p = PointsOut();
    if (p.empty()) return nullptr;
    return new clsPolyRegion(PointRun{p.data(), static_cast<std::int32_t>(p.size())});
}

bool clsPolyline::Contains(const clsDrawnObject*) const { return false; }

// The work is handed to the polygon with this line as its argument. Every other class, and a null
// object, answers false.
bool clsPolyline::Intersects(const clsDrawnObject* other) const {
    return other && other->GetClassID() == CLASSID_NT_POLYGON && other->Intersects(this);
}

bool clsPolyline::Touches(const clsDrawnObject* other) const {
    return other && other->GetClassID() == CLASSID_NT_POLYGON && other->Touches(this);
}

// The caller gets a separate record with its own copy of the points and returns it through
// FreeState. A missing or null stateType is accepted as well as the polyline's own; another type
// fails with out set to null.
HRESULT clsPolyline::GetState(clsTrevastObjectState** out, const GUID* stateType) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (stateType && !stateType->is_null() && *stateType != CLSID_MapPolyline) return E_FAIL;
    auto* state = new clsPolylineState;
    FillClassHeader(&state->header, static_cast<std::int32_t>(sizeof(clsPolylineState)));
    FillStateHeader(&state->header);
    state->closed = IsClosed() ? 1 : 0;
    GetBoundsRect(&state->bounds);
    std::int32_t capacity = 0;
    state->count = CopyPointsOut(&state->points, &capacity);
    *out = &state->header;
    return S_OK;
}

HRESULT clsPolyline::FreeState(clsTrevastObjectState* state) {
    if (!state) return E_INVALIDARG;
    // The shared render state carries the same type but is not the caller's to free.
    if (state->stateType != CLSID_MapPolyline || state->size != static_cast<std::int32_t>(sizeof(clsPolylineState)))
        return E_FAIL;
    // Works because out was given the address of the record's header, which must therefore stay
    // the first member of clsPolylineState.
    auto* record = reinterpret_cast<clsPolylineState*>(state);
    // The array goes first, since its address is held in the record.
    FreePointArray(record->points);
    delete record;
    return S_OK;
}

// Copies the renderer's transform for the caller. The state pointer is cleared before the other
// checks, so a caller that ignores the result finds null there.
HRESULT RendererTransform(IUnknown* renderer, clsTrevastObjectState** state, clsTransform* transform) {
    if (!state) return E_INVALIDARG;
    *state = nullptr;
    if (!renderer || !transform) return E_INVALIDARG;
    IMapCoreObject* core = nullptr;
    if (FAILED(renderer->QueryInterface(IID_IMapCoreObject, reinterpret_cast<void**>(&core))) || !core)
        return E_FAIL;
    // The coefficients are copied while the reference from QueryInterface is still held; the
    // transform stays usable after the release.
    transform->CopyCoefficients(core->GetRenderTransform());
    core->Release();
    return S_OK;
}

HRESULT clsPolyline::GetRenderState(IUnknown* renderer, clsTrevastObjectState** state) {
    clsTransform transform;
    if (const HRESULT hr = RendererTransform(renderer, state, &transform); FAILED(hr)) return hr;

    RenderBuffer& buffer = SharedRenderBuffer();
    FillClassHeader(&buffer.state.header, static_cast<std::int32_t>(sizeof(clsPolylineRenderState)));
    buffer.state.count = ToDevicePoints(transform, &buffer.points, &buffer.capacity, RENDER_DEVICE_LIMIT);
    // The device coordinates lie as 32-bit integers in the memory of the point array. The address
    // is taken only after the conversion, which may have replaced the array.
    buffer.state.devicePoints = reinterpret_cast<std::int32_t*>(buffer.points);
    buffer.state.closed = IsClosed() ? 1 : 0;
    *state = &buffer.state.header;
    return clsDrawnObject::GetRenderState(renderer, state);
}

// Thins this line in place and returns a clone of it as it was before, owned by the caller. Null
// means that there were no points or that no breaks could be found, and the line is then
// unchanged.
clsFeature* clsPolyline::FilterVertices(std::int16_t halfWindow, std::int16_t minimumCount, BinaryAngle tolerance) {
    std::vector<clsDPoint> p = PointsOut();
    if (p.empty()) return nullptr;
    DirectionBreaks breaks;
    breaks.points = PointRun{p.data(), static_cast<std::int32_t>(p.size())};
    if (FindDirectionBreaks(&breaks, halfWindow, minimumCount, tolerance) != 0) return nullptr;

    // Must be cloned before the first removal, or the returned feature would lack the removed
    // points.
    auto* before = static_cast<clsFeature*>(Clone(nullptr));
    std::int32_t removed = 0;
    for (std::int32_t k = 1; k < breaks.breakCount; ++k) {
        // Points strictly between two breaks are removed, and later indices shift down by the
        // number already gone. For breaks 0, 4 and 7, points 1 to 3 go first; the original points
        // 5 and 6 are then found at 2 and 3. Adjacent breaks have nothing between them and are
        // skipped.
        const std::int32_t from = breaks.breaks[k - 1] + 1 - removed;
        const std::int32_t to = breaks.breaks[k] - 1 - removed;
        if (from > to) continue;
        RemovePoints(from, to);
        removed += to - from + 1;
    }
    std::free(breaks.breaks);
    std::free(breaks.directions);
    return before;
}

// Leaves this line alone and returns a squared clone, or null when it has no points or cannot be
// squared. Without a base direction the default divisions apply.
clsFeature* clsPolyline::ToRectilinear(std::uint8_t closed, const BinaryAngle* baseDirection) {
    std::vector<clsDPoint> p = PointsOut();
    const PointRun run{p.data(), static_cast<std::int32_t>(p.size())};
    AngleDivisions divisions;
    if (baseDirection) {
        divisions.base = *baseDirection;
        divisions.count = 4;
    }
    PointRun squared;
    if (p.empty() || SquareToSnappedAxes(&run, &squared, &divisions, closed) != 0) return nullptr;
    auto* copy = static_cast<clsPolyline*>(Clone(nullptr));
    copy->ReplacePoints(squared.points, squared.count);
    copy->SetClosed(closed != 0);
    // The squared points are a separate allocation, released only after they have been added to
    // the copy.
    std::free(squared.points);
    return copy;
}

// The list always holds exactly one pointer, which is null when no circle could be fitted or there
// is no current document, so callers must test the element. The list is the caller's.
clsList* clsPolyline::ToCircles() {
    std::vector<clsDPoint> p = PointsOut();
    clsDPoint centre;
    double radius = 0.0;
    bool fitted = false;
    if (p.size() == 2) {
        // Two points are taken as the ends of a diameter: (0,0) and (10,0) give centre (5,0) and
        // radius 5.
        centre = p[0].Interpolate(p[1], 0.5);
        radius = centre.Distance(p[0]);
        fitted = true;
    } else if (p.size() > 2) {
        const PointRun run{p.data(), static_cast<std::int32_t>(p.size())};
        fitted = FitCircleToPoints(&run, &centre, &radius) == 0;
    }
    clsFeature* circle = nullptr;
    clsCoreDoc* doc = fitted ? GetCurrentDoc() : nullptr;
    if (doc) circle = doc->NewCircle(centre, radius);
    if (circle) GiveIdentityTo(circle);
    auto* list = new clsList(static_cast<std::int16_t>(sizeof(clsFeature*)), nullptr);
    list->Add(&circle);
    return list;
}

clsFeature* clsPolyline::ToNTPolygon() {
    std::vector<clsDPoint> p = PointsOut();
    if (p.size() <= 2) return nullptr;
    const std::int32_t n = static_cast<std::int32_t>(p.size());
    // One ring covers all the points. The closed flag is not looked at, so an open line of three
    // or more points is converted too.
    const clsRingRange ring(0, n);
    auto* polygon = new clsNTPolygon(0, &ring, 1, n, p.data());
    GiveIdentityTo(polygon);
    return polygon;
}

// Three points with true arcs: the arc through them; otherwise the arc fitted to all the
// points, made by the document (a polyline along it without true arcs).
clsFeature* clsPolyline::ToArc() {
    std::vector<clsDPoint> p = PointsOut();
    clsCoreDoc* doc = GetCurrentDoc();
    clsFeature* arc = nullptr;
    if (doc && doc->UseTrueArcs() && p.size() == 3) {
        auto* through = new clsCircularArc();
        if (!through->FitToPoints(p[0], p[1], p[2])) {
            delete through;
            return nullptr;
        }
        arc = through;
    } else if (doc && !p.empty()) {
        const PointRun run{p.data(), static_cast<std::int32_t>(p.size())};
        clsDPoint centre;
        double radius = 0.0;
        BinaryAngle start = 0, end = 0;
        std::uint8_t shorter = 0;
        if (FitArcToPoints(&run, &centre, &radius, &start, &end, &shorter) != 0) return nullptr;
        // The smaller angle is passed first: a start of 3000 and an end of 1000 go in as 1000 and
        // 3000, with the shorter flag unchanged.
        arc = doc->NewArc(centre, radius, start < end ? start : end, start < end ? end : start, shorter);
    }
    if (!arc) return nullptr;
    GiveIdentityTo(arc);
    return arc;
}

// An index outside 0 to n - 1 gives a default point.
clsDPoint* clsPolyline::NearestPointOnSegment(clsDPoint* out, std::int32_t segment, const clsDPoint& point) const {
    const std::int32_t n = GetCount();
    if (segment < 0 || segment >= n) {
        *out = clsDPoint();
        return out;
    }
    clsDPoint a, b;
    GetPoint(segment, &a);
    // For segment n - 1 the modulo takes the first point as the end. The closed flag is not
    // consulted here.
    GetPoint((segment + 1) % n, &b);
    return PerpendicularFoot(out, point, a, b);
}

double clsPolyline::DistanceToSegment(std::int32_t segment, const clsDPoint& point) const {
    const std::int32_t n = GetCount();
    // The largest double keeps an index without a segment from ever winning a search for the
    // smallest distance.
    if (segment < 0 || segment >= n) return LARGEST_DOUBLE;
    clsDPoint a, b;
    GetPoint(segment, &a);
    GetPoint((segment + 1) % n, &b);
    return PointDist(point, a, b);
}

// Walks the segments once and skips the exact distance wherever the segment's box already lies too
// far away. Returns the index of the nearest segment, or -1 with distance at the largest double
// and nearest untouched when there is none.
std::int32_t clsPolyline::SegmentNearest(const clsDPoint& point, clsDPoint* nearest, double* distance,
                                         bool skipEnds) const {
    // A derived line may measure its segments in its own way: it keeps the feature's walk.
    if (typeid(*this) != typeid(clsPolyline)) return clsFeature::SegmentNearest(point, nearest, distance, skipEnds);
    if (distance) *distance = LARGEST_DOUBLE;
    const clsPointList* list = List();
    const std::int32_t n = list->GetCount();
    if (n < 2) return -1;
    // PointDist answers only where the foot lies within the segment's box widened by the
    // coarser precision step of the points it compares; a box that far out can hold no foot
    // nearer than the best.
    const double stepOfPoint = point.GetPrecisionStep();
    double best = LARGEST_DOUBLE;
    // Starts at infinity so that the first segment can never be ruled out by its box.
    double bestSquared = std::numeric_limits<double>::infinity();
    std::int32_t result = -1;
    constexpr std::int32_t RUN = 512;
    clsDPoint run[RUN];
    // previous: the start of the segment as the walk sees it (a repeated point does not move
    // it); prior: the point before this one, which the segment's distance is measured from.
    clsDPoint previous, prior;
    // A closed line gets one more round that returns to point 0 and measures the closing segment,
    // reported as n - 1.
    const std::int32_t m = IsClosed() ? n + 1 : n;
    // Runs of points in order; a packed list decodes once and answers the later runs from its
    // decoded points.
    std::int32_t runStart = 0, runCount = 0;
    for (std::int32_t i = 0; i < m; ++i) {
        const std::int32_t index = i % n;
        // Points are fetched up to 512 at a time. In a closed line of more than 512 points the
        // last round needs point 0 again, which is outside the current run and is fetched anew.
        if (index < runStart || index >= runStart + runCount) {
            runStart = index;
            runCount = list->GetPoints(run, index, std::min(RUN, n - index));
            // A list that cannot hand its points out (a damaged stream) is read as before.
            if (runCount <= 0) return clsFeature::SegmentNearest(point, nearest, distance, skipEnds);
        }
        const clsDPoint current = run[index - runStart];
        if (i == 0) {
            previous = prior = current;
            continue;
        }
        // A repeated point makes a segment of no length and is not measured, but it still counts
        // in the indices.
        if (current == previous) {
            prior = current;
            continue;
        }
        // With skipEnds, segments that start or end at the point are left out; their distance of
        // zero would otherwise win.
        if (!(skipEnds && (point == previous || point == current))) {
            const double widen = 2 * std::max({stepOfPoint, prior.GetPrecisionStep(), current.GetPrecisionStep()});
            // The gap between the point and the widened box in x, zero inside it. For a box from 0
            // to 100, a widening of 2 and a point at 150, the gap is 48. The gap in y is found the
            // same way.
            const double dx = std::max({std::min(prior.x, current.x) - widen - point.x, 0.0,
                                        point.x - std::max(prior.x, current.x) - widen});
            const double dy = std::max({std::min(prior.y, current.y) - widen - point.y, 0.0,
                                        point.y - std::max(prior.y, current.y) - widen});
            if (dx * dx + dy * dy <= bestSquared) {
                const double d = PointDist(point, prior, current);
                // The comparison is strict, so of two equally near segments the earlier one is
                // kept.
                if (d < best) {
                    best = d;
                    // A margin for the rounding of both distances.
                    bestSquared = best * best * (1 + 1e-9) + 1.0;
                    result = i - 1;
                }
            }
        }
        previous = prior = current;
    }
    if (result >= 0 && nearest) NearestPointOnSegment(nearest, result, point);
    if (distance) *distance = best;
    return result;
}

bool clsPolyline::PositionOnSegment(std::int32_t segment, const clsDPoint& point, double* fraction) const {
    const std::int32_t n = GetCount();
    if (segment < 0 || segment >= n) return false;
    clsDPoint a, b;
    GetPoint(segment, &a);
    GetPoint((segment + 1) % n, &b);
    return PositionAlongSegment(a, b, point, fraction);
}

clsPolyline* clsPolyline::CopyFrom(const clsPolyline* other) {
    clsFeature::CopyFrom(static_cast<const clsFeature*>(other));
    return this;
}

std::int32_t clsPolyline::NotImplementedRange(void*, void*, void*, std::int32_t, std::int32_t) {
    // The file and line shown are fixed, not this source's: users know the report by them.
    CoreError("POLYLINE", 685, CORE_ERROR, "Fix me");
    return -1;
}

std::int32_t clsPolyline::NotImplementedQuery(void*, void*, void*) {
    // The file and line shown are fixed, not this source's: users know the report by them.
    CoreError("POLYLINE", 690, CORE_ERROR, "Fix me");
    return -1;
}

// The points are squared in a copy, so a failure returns its code with the line unchanged. The
// change is announced once for the whole range after the last point is set.
std::int32_t clsPolyline::Square() {
    std::vector<clsDPoint> p = PointsOut();
    const auto n = static_cast<std::int32_t>(p.size());
    if (n == 0) return -1;
    const std::int32_t result =
        SquarePoints(SQUARE_WHOLE, p.data(), n, IsClosed() ? 1 : 0, clsDPoint(), clsDPoint());
    if (result != 0) return result;
    BeginGeometryChange();
    // The list is asked for again at each point because SetPoint may make it replace itself with
    // another kind, and a pointer kept from before would then be stale.
    for (std::int32_t i = 0; i < n; ++i) MutableList()->SetPoint(i, p[static_cast<std::size_t>(i)]);
    NotifyPoints(NOTIFY_POINT_MOVED, 0, n);
    return result;
}

void clsPolyline::RemoveSelfLoops() {
    const std::vector<clsDPoint> p = PointsOut();
    if (p.size() < 2) return;
    const std::vector<clsDPoint> kept = WithoutSelfLoops(p, IsClosed());
    ReplacePoints(kept.data(), static_cast<std::int32_t>(kept.size()));
}

void clsPolyline::TrimClosingOverlap() {
    const std::vector<clsDPoint> p = PointsOut();
    if (p.size() < 2) return;
    const std::vector<clsDPoint> kept = WithoutClosingOverlap(p);
    ReplacePoints(kept.data(), static_cast<std::int32_t>(kept.size()));
}

// The source is read to its end before this line changes. When all the segments are reversed, as
// both may be in a line of three points, nothing is kept and the line ends up empty.
void clsPolyline::TrimReversedSegments(clsPointIterator source) {
    const std::vector<clsDPoint> p = PointsOut();
    if (p.size() < 3) return;
    std::vector<clsDPoint> s;
    clsDPoint point;
    while (source.Next(&point) == PL_DONE) s.push_back(point);
    const std::vector<clsDPoint> kept = WithoutReversedSegments(p, s);
    ReplacePoints(kept.data(), static_cast<std::int32_t>(kept.size()));
}

std::vector<clsDPoint> clsPolyline::PointsOut() const {
    const std::int32_t n = GetCount();
    std::vector<clsDPoint> p(static_cast<std::size_t>(n > 0 ? n : 0));
    // The vector is cut to the number of points actually handed out, so callers take their count
    // from the vector and not from GetCount.
    if (n > 0) p.resize(static_cast<std::size_t>(GetPoints(p.data(), 0, n)));
    return p;
}

// The old points are removed before the new ones are added, so the array must not lie in this
// line's own list. The range given to RemovePoints includes both ends, and a count of zero simply
// empties the line.
void clsPolyline::ReplacePoints(const clsDPoint* points, std::int32_t count) {
    if (GetCount() > 0) RemovePoints(0, GetCount() - 1);
    if (count > 0) AddPoints(count, points);
}

// ---- clsLinealFeature ----

clsLinealFeature::clsLinealFeature() : clsFeature() {}

clsLinealFeature::clsLinealFeature(std::int32_t id) : clsFeature(id) {}

clsLinealFeature::clsLinealFeature(std::int32_t id, std::int32_t count, const clsDPoint* points, bool closed)
    : clsFeature(id, count, points, closed) {}

clsLinealFeature::~clsLinealFeature() {
    // Follows the same rule as the polyline: an ID already stored by a derived class is kept.
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_LINEAL_FEATURE;
}

clsDrawnObject* clsLinealFeature::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsLinealFeature();
    auto* lineal = dynamic_cast<clsLinealFeature*>(target);
    // A target that is not a lineal feature receives only what the feature class can copy.
    if (!lineal) return clsFeature::Clone(target);
    lineal->CopyFrom(this);
    return target;
}

std::int32_t clsLinealFeature::GetClassID() const { return CLASSID_LINEAL_FEATURE; }

bool clsLinealFeature::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_LINEAL_FEATURE || clsFeature::IsKindOf(classID);
}

// Crossing and cutback requests are refused without touching the probe or the request.
std::int32_t clsLinealFeature::IntersectObject(clsSegmentProbe*) { return -1; }

std::int32_t clsLinealFeature::ExtendCutback(clsExtendCutbackRequest*) { return -1; }

// Answers index 0 whatever the point is and leaves nearest and distance as the caller set them.
std::int32_t clsLinealFeature::SegmentNearest(const clsDPoint&, clsDPoint*, double*, bool) const { return 0; }

clsDPoint* clsLinealFeature::NearestPointOnSegment(clsDPoint* out, std::int32_t, const clsDPoint&) const {
    *out = clsDPoint();
    return out;
}

// Matches the polyline's answer for an index without a segment, so no segment of this class can
// win a search for the smallest distance.
double clsLinealFeature::DistanceToSegment(std::int32_t, const clsDPoint&) const { return LARGEST_DOUBLE; }

clsLinealFeature* clsLinealFeature::CopyFrom(const clsLinealFeature* other) {
    clsFeature::CopyFrom(static_cast<const clsFeature*>(other));
    return this;
}

// These two refuse with -1 and, unlike the polyline's versions, report no error.
std::int32_t clsLinealFeature::NotImplementedRange(void*, void*, void*, std::int32_t) { return -1; }

std::int32_t clsLinealFeature::NotImplementedQuery(void*) { return -1; }
