// The surveying constructions on a dimension taken as a measured base line: chainage and
// offset, projection, vertex offsets and parallels, plus measurements, rectangles, division,
// checks, squaring and the grid commands.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM_internal.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/POLYSPLIT.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/GEORECT_EDIT.h"
#include "orbel/LINE.h"

namespace {

// An angle equal to this exact value makes ChainAndOffset go square off the line to the chosen
// side; a value even one step away counts as a direction of its own.
constexpr BinaryAngle RIGHT_ANGLE = 0x40000000;
// How far the cut of a split division reaches from the dimension line.
constexpr double DIVISION_CUT_LENGTH = 100000000.0;
// Offsets and heights closer to 0 than this make no rectangle.
constexpr double ZERO_OFFSET = 0.99999;
// Host question codes.
constexpr std::int32_t QUERY_RECTANGLE = 4;
constexpr std::int32_t QUERY_CHECK_LINE = 7;
constexpr std::int32_t QUERY_CHECK_MIDPOINT = 8;

// The index must lie in 0 to size - 1. The vector's operator does no range check, and a negative
// index would turn into a huge unsigned one in the cast, so callers clamp or bound their indices
// first.
const clsDPoint& At(const std::vector<clsDPoint>& p, std::int32_t i) { return p[static_cast<std::size_t>(i)]; }

// The foot of the perpendicular from q on the line through a and b (a itself when they meet).
clsDPoint FootOn(const clsDPoint& a, const clsDPoint& b, const clsDPoint& q) {
    // The fraction t is not held to 0..1, so the foot may lie past either end, which ProjectPoint
    // needs for points beyond the run. With a (0,0), b (10,0) and q (4,3), d2 is 100, the dot
    // product 40, t 0.4 and the foot (4,0).
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double d2 = dx * dx + dy * dy;
    if (d2 == 0.0) return clsDPoint(a.x, a.y);
    const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / d2;
    return clsDPoint(a.x + t * dx, a.y + t * dy);
}

// The offset point of vertex i of a run: at right angles through an end vertex of an open
// run, else the mitred corner of the two neighbouring segments shifted to the side.
clsDPoint OffsetVertex(const std::vector<clsDPoint>& p, std::int32_t index, double offset, std::int32_t side,
                       bool keepZ, bool spansClosed) {
    // An empty run gives a default point and an index out of range is taken as the nearest end. A
    // vertex without a usable segment stays where it is, apart from the rounding and the height
    // below.
    const auto n = static_cast<std::int32_t>(p.size());
    if (n == 0) return clsDPoint();
    index = std::clamp(index, 0, n - 1);
    const clsDPoint& v = At(p, index);
    const bool right = side != 0;
    clsDPoint result = v;
    if (n < 2) {
        // No segment to stand on.
    } else if (!spansClosed && (index == 0 || index == n - 1)) {
        const clsLine end = index == 0 ? clsLine(At(p, 0), At(p, 1)) : clsLine(At(p, n - 2), At(p, n - 1));
        result = end.PerpendicularPoint(v, offset, right);
    } else {
        std::int32_t prev = -1, next = -1;
        // The searches step over vertices that coincide with v, since a segment of no length has
        // no direction. In a closed square stored as five points, index 0 first meets point 4,
        // which repeats it, and so takes point 3 as its predecessor. If all points coincide, both
        // stay -1 and v is kept.
        for (std::int32_t k = 1; k < n && prev < 0; ++k)
            if (At(p, ((index - k) % n + n) % n) != v) prev = ((index - k) % n + n) % n;
        for (std::int32_t k = 1; k < n && next < 0; ++k)
            if (At(p, (index + k) % n) != v) next = (index + k) % n;
        if (prev >= 0 && next >= 0) {
            const clsLine in(At(p, prev), v);
            const clsLine out(v, At(p, next));
            clsDPoint corner = v;
            // On a straight continuation the two shifted lines have no single crossing, so the
            // point goes square off the incoming segment instead; the same happens when Intersect
            // finds nothing. At a right-angled corner with offset 2 the crossing lies 2 from both
            // segments, about 2.83 from the vertex.
            if (in.IsParallel(out) || !in.ParallelAtOffset(v, offset, right)
                                           .Intersect(out.ParallelAtOffset(v, offset, right), &corner))
                result = in.PerpendicularPoint(v, offset, right);
            else
                result = clsDPoint(corner.x, corner.y);
        }
    }
    // The height is set last, so whatever the construction left in z does not survive: the point
    // carries either the vertex's own height or the unassigned mark.
    result.RoundToPrecision();
    result.z = keepZ ? v.z : UNASSIGNED_DOUBLE;
    return result;
}

// The parallel polyline of a run (none when fewer than two points are left after the
// clean-up), owned by the caller.
clsPolyline* BuildParallel(const std::vector<clsDPoint>& source, double offset, std::int32_t side, bool keepZ,
                           bool spansClosed) {
    // A run round a closed feature repeats its first point at the end. That repeat gets no offset
    // point of its own, because the new polyline is closed by its flag: a square of five stored
    // points gives four.
    const auto n = static_cast<std::int32_t>(source.size());
    const std::int32_t count = spansClosed ? n - 1 : n;
    if (count < 2) return nullptr;
    std::vector<clsDPoint> points;
    points.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) points.push_back(OffsetVertex(source, i, offset, side, keepZ, spansClosed));
    auto parallel = std::make_unique<clsPolyline>(0, count, points.data(), spansClosed);
    // The clean-up compares against the source run, so this temporary line holds all n points,
    // including the repeated one of a closed run, and has to stay alive while its iterator is in
    // use.
    clsPolyline sourceLine(0, n, source.data(), false);
    parallel->TrimReversedSegments(sourceLine.GetGeometry()->GetList()->GetIterator());
    if (parallel->IsClosed()) parallel->TrimClosingOverlap();
    parallel->RemoveSelfLoops();
    // The count is tested again because the trimming above can take points away. On this return
    // the unique pointer frees the polyline; on success release hands it to the caller.
    if (parallel->GetCount() < 2) return nullptr;
    parallel->RoundToPrecision();
    return parallel.release();
}

// Assigns a new feature as one undoable step; the document keeps it on 0 and on a refusal
// (its pending list), otherwise it is deleted here.
std::int32_t AssignNew(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t label) {
    // The label becomes the name of the undo step. After a result other than done or refused the
    // pointer is dangling, so callers go on with the result code and not with the feature.
    const std::int32_t result = doc->AssignFeatureUndoable(feature, nullptr, label, 0);
    if (result != DOC_DONE && result != DOC_REFUSED) delete feature;
    return result;
}

// A parallel goes to the current document in its own operation, one undo step.
std::int32_t AssignParallel(clsPolyline* parallel) {
    // Ownership passes in on every path, including a missing document. A null parallel from
    // BuildParallel is reported here as a failure, so the two creating methods need no test of
    // their own, and deleting null does nothing.
    clsCoreDoc* doc = GetCurrentDoc();
    if (!parallel || !doc) {
        delete parallel;
        return DIM_ERR_FAILED;
    }
    doc->BeginOperation(OPERATION_PARALLEL);
    const std::int32_t result = AssignNew(doc, parallel, UNDO_CREATE_PARALLEL);
    doc->EndOperation();
    return result;
}

// The top tap's point; false without a tap.
bool TopTap(clsCoreDoc* doc, clsTap* tap) {
    // GetAt answers 0 on success. Since a missing document already gives false, callers that got
    // true may use the document without testing it again.
    return doc && doc->GetTapStack()->GetCount() > 0 && doc->GetTapStack()->GetAt(0, tap) == 0;
}

// The first object a hit query finds under the tap, or none.
clsDrawnObject* FirstHit(clsCoreDoc* doc, clsHitQuery& query, const clsTap& tap) {
    query.SetRect(tap.GetHitRectangle());
    query.SetDocument(doc);
    doc->RunQuery(&query, -1);
    clsDrawnObject* first = nullptr;
    // A failed GetAt, as on an empty list, resets the pointer, so callers can tell a miss by null
    // alone.
    if (clsFeatureList* hits = query.GetResults(); hits && hits->GetAt(0, &first) != 0) first = nullptr;
    return first;
}

// A projection keeps distance and side apart, while the grid wants one number that is positive to
// the right. An offset of 3 on side 0 becomes -3, and on the other side it stays 3.
double SignedOffset(const clsProjectionResult& projection) {
    return projection.side == 0 ? -projection.offset : projection.offset;
}

// The rectangle through four corners, once the host has accepted its length or width.
std::int32_t CreateRectangle(clsCoreDoc* doc, double length, const clsDPoint corners[4]) {
    // The corners must follow the ring: 0 and 1 on the base line, 2 beside 1 and 3 beside 0. The
    // width is therefore the distance from corner 3 to corner 0, while the length is taken from
    // the caller. Both are divided by the unit factor before they go to the host.
    if (!doc) return DIM_ERR_FAILED;
    const double unit = GetUnitFactor();
    clsQueryInfo query(QUERY_RECTANGLE);
    query.SetValue1(length / unit);
    query.SetValue2(corners[3].Distance(corners[0]) / unit);
    doc->QueryHost(&query);
    // One non-zero answer is enough to go on. The question comes before the operation is opened
    // and the polyline made, so a refusal has nothing to clean up.
    if (!query.GetAnswer1() && !query.GetAnswer2()) return DIM_ERR_HOST_DECLINED;
    doc->BeginOperation(OPERATION_RECTANGLE);
    auto* rectangle = new clsPolyline(0, 4, corners, true);
    rectangle->RoundToPrecision();
    const std::int32_t result = AssignNew(doc, rectangle, UNDO_CREATE_RECTANGLE);
    doc->EndOperation();
    return result;
}

}  // namespace

// ---- Chainage, offset and projection ----

clsDPoint clsDimension::ChainAndOffset(double chainage, double offset, std::int32_t side, std::int32_t startAt,
                                       BinaryAngle angle) {
    // The status is set to failure first and cleared only at the end. A run of fewer than two
    // points returns a default point that looks like any other, so the document's status is what
    // tells a caller that it failed.
    clsCoreDoc* doc = GetCurrentDoc();
    if (doc) doc->SetErrorStatus(-1);
    const std::vector<clsDPoint> p = PointsOf(*this);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2) return clsDPoint();
    const double measurement = GetMeasurement();
    // Measured from the end, the chainage is added to the full length and gets no ground scaling,
    // so negative values lead back into the run. From the start it is converted from ground to
    // drawn length: with a measurement of 200 and a ground measurement of 100, chainage 25 becomes
    // 50.
    if (startAt == 1)
        chainage += measurement;
    else if (m_dGroundMeasurement > 0)
        chainage *= measurement / m_dGroundMeasurement;
    double before = 0.0;
    std::int32_t i = 0;
    // The walk stops at the last segment at the latest, so a chainage past the end prolongs that
    // segment, and a negative one stays on the first and runs backwards. With segments of 10 and
    // 20, chainage 14 passes the first and lands 4 into the second.
    for (; i < n - 2; ++i) {
        const double length = At(p, i).Distance(At(p, i + 1));
        if (before + length >= chainage) break;
        before += length;
    }
    const clsLine segment(At(p, i), At(p, i + 1));
    const clsDPoint foot = segment.PointAt(At(p, i), chainage - before);
    // The side counts only for the exact right angle. For other angles the offset is laid off from
    // the foot in the given direction and the side has no influence.
    clsDPoint result = angle == RIGHT_ANGLE ? segment.PerpendicularPoint(foot, offset, side != 0)
                                            : clsLine::PolarPoint(foot, offset, angle);
    result.RoundToPrecision();
    // The flag is raised only by a measurement from the start while the ground measurement is
    // exactly -1.0, a value that also keeps the scaling above from applying.
    if (m_dGroundMeasurement == -1.0 && startAt == 0) m_bMadeReferenceMeasurement = 1;
    if (doc) doc->SetErrorStatus(0);
    return result;
}

// The counterpart of a right-angled ChainAndOffset with the same startAt: the chainage is divided
// by the factor that method multiplies by. The offset comes back as a plain distance with the side
// beside it. A failure sets the document's status to -1 and returns a default result.
clsProjectionResult clsDimension::ProjectPoint(const clsDPoint& point, std::int32_t startAt) {
    clsCoreDoc* doc = GetCurrentDoc();
    if (doc) doc->SetErrorStatus(0);
    clsProjectionResult result;
    const std::vector<clsDPoint> p = PointsOf(*this);
    const auto n = static_cast<std::int32_t>(p.size());
    const double measurement = GetMeasurement();
    bool found = false;
    clsDPoint foot;
    clsSegment by;
    double along = 0.0;
    // The first segment that contains the foot decides, even if a later one passes closer to the
    // point. Segments of no length are skipped, because FootOn would return their start and give
    // no direction for the side.
    for (std::int32_t i = 0; i + 1 < n && !found; ++i) {
        const clsSegment segment(At(p, i), At(p, i + 1));
        const double length = segment.Length();
        if (length > 0.0) {
            foot = FootOn(At(p, i), At(p, i + 1), point);
            if (segment.Contains(foot)) {
                result.chainage = along + At(p, i).Distance(foot);
                by = segment;
                found = true;
            }
        }
        along += length;
    }
    // Beyond an end: the foot on the end segment's line, ahead of that end.
    auto beyond = [&](const clsDPoint& end, const clsDPoint& inner) {
        // A negative dot product puts the foot on the far side of the end, away from the run. For
        // end (0,0), inner point (10,0) and point (-3,4) the foot is (-3,0) and the product -30,
        // so at the start the chainage becomes -3 with an offset of 4.
        foot = FootOn(end, inner, point);
        return (foot.x - end.x) * (inner.x - end.x) + (foot.y - end.y) * (inner.y - end.y) < 0.0;
    };
    if (!found && n >= 2) {
        if (beyond(At(p, 0), At(p, 1))) {
            result.chainage = -At(p, 0).Distance(foot);
            by = clsSegment(At(p, 0), At(p, 1));
            found = true;
        } else if (beyond(At(p, n - 1), At(p, n - 2))) {
            result.chainage = measurement + At(p, n - 1).Distance(foot);
            by = clsSegment(At(p, n - 2), At(p, n - 1));
            found = true;
        }
    }
    // A point outside a bend can miss everything. For the run (0,0), (10,0), (10,10) and the point
    // (12,-3), the feet (12,0) and (10,-3) lie on neither segment, and neither is ahead of an end
    // of the run, so the projection fails.
    if (!found) {
        if (doc) doc->SetErrorStatus(-1);
        return clsProjectionResult{};
    }
    // From the end, positions inside the run come out negative: with a measurement of 200,
    // chainage 150 becomes -50. From the start with a ground measurement of 100 the same 150 is
    // divided by 2 and becomes 75.
    if (startAt == 1)
        result.chainage -= measurement;
    else if (m_dGroundMeasurement > 0)
        result.chainage /= measurement / m_dGroundMeasurement;
    // The foot and the segment belong together: both come from the branch that set found, so the
    // side is judged against the segment the distance was measured from.
    result.offset = point.Distance(foot);
    result.side = by.SideOf(point);
    return result;
}

// ---- Vertex offsets and parallels ----

clsDPoint clsDimension::VertexOffset(std::int32_t index, double offset, std::int32_t side, bool keepZ) const {
    // An index out of range is clamped to the nearest end, and a dimension without points gives a
    // default point, so this does not report a failure.
    return OffsetVertex(PointsOf(*this), index, offset, side, keepZ, SpansClosedFeature());
}

std::int32_t clsDimension::CreateParallel(double offset, std::int32_t side, bool keepZ) {
    const std::vector<clsDPoint> p = PointsOf(*this);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2) return DIM_ERR_FAILED;
    // The parallel is built on the dimension's own run, closed only when it runs once round
    // its closed start target.
    const clsFeaturePointRef start = GetStartRef();
    const clsFeaturePointRef end = GetEndRef();
    clsDrawnObject* target = start.GetObject();
    // Once round means from vertex 0 to the last vertex of a closed target. A dimension that
    // covers a part of the ring, or starts at another vertex, is treated as open here.
    const bool closedRun = target && target->IsClosed() && start.GetVertexIndex() == 0 &&
                           end.GetVertexIndex() == target->GetCount() - 1;
    clsPointList* list = GetGeometry()->GetMutableList();
    const bool wasClosed = list && list->IsClosed();
    // The closed flag of the dimension's own list is changed just for the build and put back
    // before the parallel is assigned, so nothing that runs during the assignment sees the
    // borrowed state. The points were copied at the top and do not depend on it.
    if (list) list->SetClosed(closedRun);
    clsPolyline* parallel = BuildParallel(p, offset, side, keepZ, SpansClosedFeature());
    if (list) list->SetClosed(wasClosed);
    return AssignParallel(parallel);
}

std::int32_t clsDimension::CreateParallelBetween(double offset, std::int32_t side, double from, double to) {
    // An empty stretch has no direction to offset from, so equal positions fail. Reversed ones are
    // swapped, because the search below assumes from < to; the side keeps its meaning along the
    // dimension's own direction.
    if (from == to) return DIM_ERR_FAILED;
    if (from > to) std::swap(from, to);
    const double measurement = GetMeasurement();
    // The positions arrive in ground units, while the vertex positions below are drawn lengths.
    // With a measurement of 200 over a ground measurement of 100, the stretch 10 to 40 becomes 20
    // to 80.
    if (m_dGroundMeasurement > 0) {
        from *= measurement / m_dGroundMeasurement;
        to *= measurement / m_dGroundMeasurement;
    }
    const std::vector<clsDPoint> p = PointsOf(*this);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2) return DIM_ERR_FAILED;
    // Where each vertex lies along the run.
    std::vector<double> at(static_cast<std::size_t>(n), 0.0);
    // These are running totals, so they never decrease, and two coinciding vertices share one
    // value. The searches below rely on that order.
    for (std::int32_t i = 1; i < n; ++i)
        at[static_cast<std::size_t>(i)] = at[static_cast<std::size_t>(i - 1)] + At(p, i - 1).Distance(At(p, i));
    auto pointAt = [&](std::int32_t i, double position) {
        const double length = at[static_cast<std::size_t>(i + 1)] - at[static_cast<std::size_t>(i)];
        // A segment of no length takes its start point, which avoids a division by zero.
        const double t = length > 0.0 ? (position - at[static_cast<std::size_t>(i)]) / length : 0.0;
        return At(p, i).Interpolate(At(p, i + 1), t);
    };
    std::int32_t first = -1;
    // Both ends count as inside, so a start that falls exactly on a vertex belongs to the earlier
    // segment. A start before the run or past its end finds no segment and the call fails.
    for (std::int32_t i = 0; i + 1 < n && first < 0; ++i)
        if (at[static_cast<std::size_t>(i)] <= from && from <= at[static_cast<std::size_t>(i + 1)]) first = i;
    if (first < 0) return DIM_ERR_FAILED;
    // With vertices at 0, 10, 30 and 60 and the stretch 5 to 40, first is 0 and last moves on to
    // 2. The run then holds the points at 5, 10, 30 and 40.
    std::int32_t last = first;
    while (last < n - 2 && at[static_cast<std::size_t>(last + 1)] < to) ++last;
    std::vector<clsDPoint> run;
    run.push_back(pointAt(first, from));
    // The comparisons are strict so that a vertex lying exactly at from or to is not added next to
    // the interpolated point in the same place.
    for (std::int32_t k = first + 1; k <= last; ++k)
        if (from < at[static_cast<std::size_t>(k)] && at[static_cast<std::size_t>(k)] < to) run.push_back(At(p, k));
    run.push_back(pointAt(last, to));
    // A cut-out stretch is built as an open run whatever the dimension spans, so both its ends are
    // offset at right angles, and the new points get no heights.
    clsPolyline* parallel = BuildParallel(run, offset, side, false, false);
    return AssignParallel(parallel);
}

// ---- Plus measurements ----

clsDPoint clsDimension::PlusPoint(double measurement, std::int32_t side) {
    const std::vector<clsDPoint> p = PointsOf(*this);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2) return clsDPoint();
    // The first plus measurement starts from the dimension's last segment; later ones continue
    // from the leg the previous one left in the record.
    if (m_Plus.count == 0) {
        m_Plus.from = At(p, n - 2);
        m_Plus.to = At(p, n - 1);
    }
    // This copy goes to the undo record and is taken before the count and total move on. If this
    // is the first measurement its count is still 0, so after an undo the next call starts from
    // the dimension's last segment again.
    const clsDimensionPlusRecord old = m_Plus;
    ++m_Plus.count;
    m_Plus.total += std::fabs(measurement);
    // Each leg stands square on the previous one. After the leg from (0,0) to (10,0), a
    // measurement of 5 gives a point 5 away from (10,0) at right angles, and the following
    // measurement turns off that new leg.
    clsDPoint next = clsLine(m_Plus.from, m_Plus.to).PerpendicularPoint(m_Plus.to, measurement, side != 0);
    next.RoundToPrecision();
    // A zero measurement still counts, but the leg stays as it was: moving on would leave a leg
    // with equal ends and no direction for the next right angle.
    if (measurement != 0.0) {
        m_Plus.from = m_Plus.to;
        m_Plus.to = next;
    }
    // The record joins whatever transaction is open. Plus opens one first, so the symbol and the
    // advance of the record are undone together.
    if (clsCoreDoc* doc = GetCurrentDoc()) doc->GetUndoManager().Add(new clsDimensionPlusUndo(doc, this, old));
    return next;
}

std::int32_t clsDimension::Plus(double measurement, std::int32_t side) {
    clsCoreDoc* doc = GetCurrentDoc();
    // The point count is tested before the operation opens, because PlusPoint answers a shorter
    // run with a default point, which would otherwise be drawn as a symbol.
    if (!doc || GetCount() < 2) return DIM_ERR_FAILED;
    clsUndoManager& undo = doc->GetUndoManager();
    // This has to be copied before PlusPoint runs, since that call changes the record; it is what
    // the failure branch below puts back.
    const clsDimensionPlusRecord old = m_Plus;
    doc->BeginOperation(OPERATION_PLUS);
    undo.Begin(UNDO_PLUS_MEASUREMENT);
    const clsDPoint at = PlusPoint(measurement, side);
    // Without a dictionary the symbol is still created, with a null shape.
    clsShape* shape = doc->GetShapeDictionary() ? doc->GetShapeDictionary()->Find("Point A") : nullptr;
    const std::int32_t result = AssignNew(doc, new clsSymbol(0, at, shape, 1.0, 1.0), UNDO_PLUS_MEASUREMENT);
    if (result != DOC_DONE) {
        undo.Abort();
        // The step is dropped with its symbol: the record does not move on without it.
        m_Plus = old;
    }
    undo.End();
    doc->EndOperation();
    return result;
}

// ---- Rectangles ----

std::int32_t clsDimension::Rectangle(double offset, std::int32_t side) {
    if (std::fabs(offset) < ZERO_OFFSET) return DIM_ERR_ZERO_OFFSET;
    const std::vector<clsDPoint> p = PointsOf(*this);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2) return DIM_ERR_FAILED;
    const clsDPoint& first = At(p, 0);
    const clsDPoint& last = At(p, n - 1);
    // The rectangle stands on the straight line from the first point to the last, and vertices
    // between them play no part. The length shown to the host is the dimension's measurement,
    // which follows the run.
    const clsLine line(first, last);
    const clsDPoint corners[4] = {first, last, line.PerpendicularPoint(last, offset, side != 0),
                                  line.PerpendicularPoint(first, offset, side != 0)};
    return CreateRectangle(GetCurrentDoc(), GetMeasurement(), corners);
}

std::int32_t clsDimension::RectangleTap(const clsDPoint& tap) {
    const std::vector<clsDPoint> p = PointsOf(*this);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2) return DIM_ERR_FAILED;
    const clsDPoint& s = At(p, 0);
    const clsDPoint& e = At(p, n - 1);
    // A tap on an end would make one side of the triangle zero and leave the cosine below without
    // a value.
    if (tap == s || tap == e) return DIM_ERR_FAILED;
    const double a = e.Distance(tap), b = s.Distance(tap), c = s.Distance(e);
    if (c == 0.0) return DIM_ERR_FAILED;
    // The angle at s comes from the cosine rule. For s (0,0), e (10,0) and a tap at (3,4), a
    // squared is 65, b is 5 and c is 10, so the cosine is 0.6, the foot (3,0) and the height 4.
    // The clamp catches rounding just beyond 1, which would put a negative number under the root.
    const double cosA = std::clamp((a * a - b * b - c * c) / (-2.0 * b * c), -1.0, 1.0);
    const clsDPoint foot = clsLine(s, e).PointAt(s, b * cosA);
    const double height = b * std::sqrt(1.0 - cosA * cosA);
    // This test must come before the division by toTap: a tap on the line itself has its foot
    // under it and gives no direction for the height.
    if (std::fabs(height) < ZERO_OFFSET) return DIM_ERR_ZERO_OFFSET;
    const double toTap = foot.Distance(tap);
    const double ux = (tap.x - foot.x) / toTap, uy = (tap.y - foot.y) / toTap;
    const clsDPoint corners[4] = {s, e, clsDPoint(e.x + ux * height, e.y + uy * height),
                                  clsDPoint(s.x + ux * height, s.y + uy * height)};
    clsCoreDoc* doc = GetCurrentDoc();
    const std::int32_t result = CreateRectangle(doc, GetMeasurement(), corners);
    // The taps are cleared whether or not the rectangle was made; the earlier error returns leave
    // them in place.
    if (doc) doc->ClearTaps();
    return result;
}

// ---- Division ----

std::int32_t clsDimension::Divide(std::int32_t count, std::int32_t type, const char* shapeName) {
    // Type 1 cuts the feature under the tap into pieces, and the other types set symbols along the
    // run. Cutting is turned down for the network kinds of dimension.
    if (type == 1 && IsKindOf(CLASSID_NETWORK_DIMENSION_BASE)) return DIM_ERR_FAILED;
    clsCoreDoc* doc = GetCurrentDoc();
    const std::vector<clsDPoint> p = PointsOf(*this);
    const auto n = static_cast<std::int32_t>(p.size());
    if (!doc || count < 1 || n < 2) return DIM_ERR_FAILED;
    const double measurement = GetMeasurement();
    const double step = measurement / count;
    clsUndoManager& undo = doc->GetUndoManager();

    if (type != 1) {
        // An open run of 100 in four parts gets marks at 25, 50 and 75, its ends needing none. A
        // closed run gets a fourth at 100, where it meets its start.
        const std::int32_t points = SpansClosedFeature() ? count : count - 1;
        clsShape* shape = shapeName && doc->GetShapeDictionary() ? doc->GetShapeDictionary()->Find(shapeName) : nullptr;
        doc->BeginOperation(OPERATION_DIVIDE);
        bool first = true;
        // The segment index and the length before it carry over from mark to mark. That works
        // because the positions only grow, and one walk along the run serves all of them.
        std::int32_t i = 0;
        double before = 0.0;
        for (std::int32_t k = 1; k <= points; ++k) {
            const double position = k * step;
            // The last division of a closed run lands on its end, whatever the rounding.
            while (i < n - 2 && before + At(p, i).Distance(At(p, i + 1)) < position) {
                before += At(p, i).Distance(At(p, i + 1));
                ++i;
            }
            clsDPoint at = clsLine(At(p, i), At(p, i + 1)).PointAt(At(p, i), position - before);
            at.RoundToPrecision();
            if (AssignNew(doc, new clsSymbol(0, at, shape, 1.0, 1.0), UNDO_DIVIDE_LINE) != DOC_DONE) continue;
            // Each assignment makes an undo step of its own, and merging turns them into one for
            // the whole division. The first symbol placed is not merged, as it would be joined to
            // whatever step came before this command.
            if (!first) undo.MergeTransactions();
            first = false;
        }
        doc->EndOperation();
        return 0;
    }

    clsTap tap;
    if (!TopTap(doc, &tap)) return DIM_ERR_NO_TAP;
    clsDrawnObject* hit = nullptr;
    {
        // Features are looked for first, and dimensions only when no feature lies under the tap.
        clsTapHitQuery features;
        hit = FirstHit(doc, features, tap);
    }
    if (!hit) {
        clsDimensionHitQuery dimensions;
        hit = FirstHit(doc, dimensions, tap);
    }
    if (!hit) return DIM_ERR_NOTHING_FOUND;

    // The cuts go through a copy, so a missed cut leaves the feature as it was.
    const bool polyline = hit->IsKindOf(CLASSID_POLYLINE);
    // A hit that is no polyline gets no copy. Its cuts then all count as failed, no piece is made,
    // and the call ends with 0 before the document is touched.
    std::unique_ptr<clsPolyline> work(polyline ? static_cast<clsPolyline*>(hit->Clone(nullptr)) : nullptr);
    std::int32_t startSegment = -1;
    if (polyline) {
        clsDPoint nearest;
        double distance = 0.0;
        // The segment nearest the tap is found once, on the untouched feature, and handed to each
        // cut as its starting segment.
        startSegment = static_cast<const clsFeature*>(hit)->SegmentNearest(tap.GetPoint(), &nearest, &distance, false);
    }
    const clsLine line(At(p, 0), At(p, n - 1));
    std::vector<clsPolyline*> pieces;
    bool allCut = true;
    // One cut fewer than parts: a base of 90 in three is cut at 30 and 60. Each cut starts on the
    // straight line between the dimension's ends and reaches out to its left.
    for (std::int32_t i = 1; i < count; ++i) {
        const clsDPoint division = line.PointAt(At(p, 0), i * step);
        const clsDPoint reach = line.PerpendicularPoint(division, DIVISION_CUT_LENGTH, false);
        clsPolyline* piece = nullptr;
        const std::int32_t cut = work ? SplitPolylineByLine(work.get(), division, reach, startSegment, &piece)
                                      : SPLIT_FAILED;
        // The pieces are raw pointers owned here until AssignNew takes them, so every early return
        // once some exist has to delete them. A missed cut abandons the whole division, while
        // another failure is passed over and merely keeps the selection from being cleared at the
        // end.
        if (cut == 0) {
            pieces.push_back(piece);
        } else if (cut == SPLIT_MISSED) {
            for (clsPolyline* made : pieces) delete made;
            return DIM_ERR_CUT_MISSED;
        } else {
            allCut = false;
        }
    }
    if (pieces.empty()) return 0;

    ::Rectangle bounds;
    hit->GetBounds(&bounds);
    // The document is asked before the feature changes, so a refusal needs no undo: the pieces are
    // deleted and the working copy goes with its pointer.
    if (!doc->CheckFeatureEditable(hit, bounds, false)) {
        for (clsPolyline* made : pieces) delete made;
        return DIM_ERR_REFUSED;
    }
    doc->BeginOperation(OPERATION_DIVIDE);
    undo.Begin(UNDO_DIVIDE_LINE);
    // The order matters. The undo record is made while the feature still has its old shape, then
    // listeners are told, and only then does the shortened copy overwrite it. The pieces are
    // assigned in the same transaction, so one undo restores the whole feature.
    undo.Add(new clsFeatureChangeUndo(doc, hit, 1));
    hit->Notify(NOTIFY_GEOMETRY_CHANGING, hit);
    work->Clone(hit);
    hit->NotifyChange(NOTIFY_COMMITTED);
    doc->AddToChangedFeatures(hit);
    for (clsPolyline* piece : pieces) AssignNew(doc, piece, UNDO_DIVIDE_LINE);
    undo.End();
    doc->EndOperation();
    if (allCut) doc->ClearSelection();
    return 0;
}

// ---- Checks ----

std::int32_t clsDimension::Check(std::int32_t type) {
    clsCoreDoc* doc = GetCurrentDoc();
    clsTap tap;
    if (!TopTap(doc, &tap)) return DIM_ERR_NO_TAP;
    const std::vector<clsDPoint> p = PointsOf(*this);
    const auto n = static_cast<std::int32_t>(p.size());
    if (n < 2) return DIM_ERR_FAILED;
    const clsDPoint& a = At(p, 0);
    const clsDPoint& b = At(p, n - 1);
    const clsDPoint t = tap.GetPoint();
    // From an end the triangle is flat, so there would be nothing to measure.
    if (t == a || t == b) return DIM_ERR_TAP_ON_END;
    const std::int32_t side = clsSegment(a, b).SideOf(t);
    // The side of a triangle opposite an angle found by the cosine rule, as a height.
    auto height = [](double adjacent, double base, double opposite) {
        // The height is the adjacent side times the sine of its angle to the base. For ends (0,0)
        // and (12,0) and a tap at (6,8), all but the base of 12 are 10: the cosine is 0.6, the
        // sine 0.8 and the height 8. A zero side returns early, as it would be a divisor.
        if (adjacent == 0.0 || base == 0.0) return adjacent;
        const double cosine = std::clamp((opposite * opposite - adjacent * adjacent - base * base) /
                                             (-2.0 * adjacent * base), -1.0, 1.0);
        return adjacent * std::sin(std::acos(cosine));
    };
    double value = 0.0;
    std::int32_t code = 0;
    if (type == 0) {
        value = height(a.Distance(t), a.Distance(b), b.Distance(t));
        code = QUERY_CHECK_LINE;
    } else if (type == 1) {
        // Here the angle is taken at the midpoint, so the value is how far the end b lies from the
        // line through tap and midpoint. With ends (0,0) and (20,0) and a tap at (16,8), both
        // sides at the midpoint are 10, the sine is 0.8 and the value 8.
        const clsDPoint m((a.x + b.x) / 2, (a.y + b.y) / 2);
        const double tm = t.Distance(m);
        // A tap practically on the midpoint defines no line through it, so its tiny distance is
        // reported directly.
        value = tm < 0.0001 ? tm : height(b.Distance(m), tm, b.Distance(t));
        code = QUERY_CHECK_MIDPOINT;
    } else {
        CORE_REPORT(CORE_ERROR, "Bad Parameter to clsDimension::Check!");
        return DIM_ERR_FAILED;
    }
    // The side goes out as it is and only the length is converted to display units. The query
    // serves to show the result: no answer is read back.
    clsQueryInfo query(code);
    query.SetValue1(side);
    query.SetValue2(value / GetUnitFactor());
    doc->QueryHost(&query);
    return 0;
}

// ---- Asking the document ----

bool clsDimension::ConfirmFeatureEdit(const std::vector<std::int32_t>& words) {
    clsCoreDoc* doc = GetCurrentDoc();
    // Two words are just the area and the feature, with no vertex to ask about, so that counts as
    // allowed, as does having no document.
    if (!doc || words.size() == 2) return true;
    // Only the answer counts: the host's edits of the words go nowhere.
    std::vector<std::int32_t> asked = words;
    clsDocumentRequest request{REQUEST_FEATURE_EDIT, nullptr, &asked};
    doc->Notify(NOTIFY_DOCUMENT_REQUEST, &request);
    // The request doubles as the reply: a zero left in its operation after the notification means
    // refusal.
    return request.operation != 0;
}

bool clsDimension::ConfirmLinkedVertexMove(clsDrawnObject* feature, std::int32_t vertex) {
    clsCoreDoc* doc = GetCurrentDoc();
    // Without a document the move is denied, unlike in ConfirmFeatureEdit; with a document but no
    // feature it is allowed.
    if (!doc || !feature) return doc != nullptr;
    std::vector<std::int32_t> words{feature->GetAreaID(), feature->GetID(), vertex};
    clsDocumentRequest request{REQUEST_LINKED_VERTEX_MOVE, nullptr, &words};
    doc->Notify(NOTIFY_DOCUMENT_REQUEST, &request);
    return request.operation != 0;
}

// ---- Squaring ----

namespace {

// The point-array squaring of the points in place, towards the direction from the first
// reference point to the second when the flags ask for it and both are given.
std::int32_t SquareInPlace(std::int32_t flags, std::vector<clsDPoint>* points, bool closed, const clsDPoint* reference1,
                           const clsDPoint* reference2) {
    // If the flag is set but a reference point is missing, the flags go on unchanged and default
    // points take the place of the references.
    const bool withReferences = (flags & DIM_SQUARE_REFERENCE_POINTS) && reference1 && reference2;
    return SquarePoints(static_cast<std::int16_t>(flags), points->data(), static_cast<std::int32_t>(points->size()),
                        closed ? 1 : 0, withReferences ? *reference1 : clsDPoint(),
                        withReferences ? *reference2 : clsDPoint());
}

// A feature joins the square's changed features: recorded as changed in the operation with
// a copy for undo, once however many of its vertices move.
void TakeForSquare(clsCoreDoc* doc, clsDrawnObject* feature, std::vector<clsDrawnObject*>* changed) {
    // This has to be called before the feature's first vertex moves, since the undo record must
    // hold the old shape. The order of joining matters too, because FinishSquare commits from the
    // front of the list.
    if (std::find(changed->begin(), changed->end(), feature) != changed->end()) return;
    doc->AddToChangedFeatures(feature);
    doc->GetUndoManager().Add(new clsFeatureChangeUndo(doc, feature, 1));
    changed->push_back(feature);
}

// The reference carries the new position together with the feature's own identity and vertex
// index, so the feature knows which of its points is to go there.
void MoveVertexTo(clsFeature* feature, std::int32_t vertex, const clsDPoint& point) {
    clsFeaturePointRef moved;
    moved.Set(point, feature->GetAreaID(), feature->GetID(), vertex);
    feature->MovePointTo(moved);
}

// Whether the vertex is an end of the feature that the move shifts in x or y; its links are
// collected where it stands before it moves.
bool EndMoves(const clsDrawnObject& feature, std::int32_t vertex, const clsDPoint& to) {
    if (vertex != 0 && vertex != feature.GetCount() - 1) return false;
    clsDPoint old;
    feature.GetPoint(vertex, &old);
    return old.x != to.x || old.y != to.y;
}

// A vertex linked to a squared end follows it when the document allows (request 8).
void MoveLinkedVertex(clsCoreDoc* doc, const clsFeatureStamp& link, const clsDPoint& to,
                      std::vector<clsDrawnObject*>* changed) {
    // The kind is tested before anything else, because the cast below is unchecked. A refused link
    // stays where it is and does not stop the square.
    if (!link.feature->IsKindOf(CLASSID_FEATURE) || !clsDimension::ConfirmLinkedVertexMove(link.feature, link.value))
        return;
    TakeForSquare(doc, link.feature, changed);
    MoveVertexTo(static_cast<clsFeature*>(link.feature), link.value, to);
}

// Ends the square's transaction and offers every changed feature to the document; a refusal
// undoes the transaction (-22). Otherwise the edit is finished inside the transaction and the
// first `committed` features are committed, each commit's step folded into the square's so
// that one undo reverses the whole square. Closes the operation the square opened. The
// first failing commit's result, else 0.
std::int32_t FinishSquare(clsCoreDoc* doc, const std::vector<clsDrawnObject*>& changed, std::size_t committed) {
    clsUndoManager& undo = doc->GetUndoManager();
    undo.End();
    bool accepted = true;
    // The asking ends with the first refusal. The transaction has already been closed by then, so
    // the features are judged in their squared state.
    for (std::size_t i = 0; accepted && i < changed.size(); ++i)
        accepted = doc->CheckFeatureEditable(changed[i], ::Rectangle(), true);
    if (!accepted) {
        std::int32_t cancelled = 1;
        doc->Notify(NOTIFY_EDIT_ENDS, &cancelled);
        doc->EndOperation();
        return DIM_ERR_REFUSED;
    }
    std::int32_t finished = 0;
    // Listeners may change things when the edit ends. Reopening the transaction puts those changes
    // into the square's own undo step.
    undo.ReopenTransaction();
    doc->Notify(NOTIFY_EDIT_ENDS, &finished);
    undo.End();
    const std::int32_t square = undo.GetSerial();
    std::int32_t result = 0;
    for (std::size_t i = 0; i < committed && i < changed.size(); ++i) {
        const std::int32_t done = doc->CommitFeatureChange(changed[i], 0);
        if (result == 0) result = done;
        const std::int32_t count = undo.GetCount();
        // A commit may add a step or none. Only when the top step is a different one and the step
        // right below is the square's are the two merged; with six steps, that means looking at
        // index 4. Otherwise the merge would swallow an unrelated step.
        if (undo.GetSerial() != square && count >= 2 && undo.GetAt(count - 2)->GetSerial() == square)
            undo.MergeTransactions();
    }
    doc->EndOperation();
    return result;
}

}  // namespace

std::int32_t clsDimension::Square(std::int32_t flags, const clsDPoint* reference1, const clsDPoint* reference2) {
    // A plain dimension can only square its whole target; a part square needs one of the other
    // dimension kinds.
    if (GetClassID() == CLASSID_DIMENSION && !(flags & DIM_SQUARE_WHOLE)) return DIM_ERR_PART_SQUARE_PLAIN;
    clsCoreDoc* doc = GetCurrentDoc();
    clsDrawnObject* object = GetEndRef().GetObject();
    if (!doc || !object || object->GetClassID() != CLASSID_POLYLINE) return DIM_ERR_FAILED;
    auto* target = static_cast<clsFeature*>(object);
    const bool whole = (flags & DIM_SQUARE_WHOLE) != 0;

    std::vector<clsDPoint> points = whole ? PointsOf(*target) : PointsOf(*this);
    const auto n = static_cast<std::int32_t>(points.size());
    // A part square is treated as closed only when the dimension has as many points as its closed
    // target. Otherwise the first and last points are ends of an open run.
    const bool closed = whole ? target->IsClosed() : target->IsClosed() && target->GetCount() == n;
    std::vector<std::int32_t> words{target->GetAreaID(), target->GetID()};
    std::vector<std::int32_t> vertices;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t vertex = i;
        // For a whole square, points and vertices have the same index. For a part square each
        // dimension point is looked up on the target, and one that is not found there ends the
        // call while nothing has been changed.
        if (!whole) {
            clsFeaturePointRef probe(At(points, i), nullptr);
            if (target->IndexOf(&probe, 0x7fffffff) == PL_NOT_FOUND) return DIM_ERR_FAILED;
            vertex = probe.GetVertexIndex();
        }
        vertices.push_back(vertex);
        words.push_back(vertex);
    }
    if (n < 2 || !ConfirmFeatureEdit(words)) return DIM_ERR_FAILED;
    // The squaring works on copied points, so a failure can simply return its code: no operation
    // is open and the feature is untouched.
    const std::int32_t squared = SquareInPlace(flags, &points, closed, reference1, reference2);
    if (squared != 0) return squared;

    doc->BeginOperation(OPERATION_SQUARE);
    doc->GetUndoManager().Begin(whole ? UNDO_SQUARE_FEATURE : UNDO_PART_SQUARE);
    std::vector<clsDrawnObject*> changed;
    // The target is taken first and so stands at the front of the list, which is what lets
    // FinishSquare commit it alone with a count of 1.
    TakeForSquare(doc, target, &changed);
    doc->Notify(NOTIFY_EDIT_BEGINS, nullptr);
    const std::int32_t lastVertex = target->GetCount() - 1;
    std::vector<clsFeatureStamp> atFirst, atLast;
    for (std::int32_t i = 0; i < n; ++i) {
        // Links have to be collected before their end moves, because they are found at the place
        // where it still stands. They are kept in two lists by end and moved after the loop.
        const std::int32_t vertex = vertices[static_cast<std::size_t>(i)];
        if (EndMoves(*target, vertex, At(points, i)))
            doc->CollectLinkedFeatures(target, vertex, vertex == 0 ? &atFirst : &atLast);
        MoveVertexTo(target, vertex, At(points, i));
    }
    for (const auto* list : {&atLast, &atFirst}) {
        clsDPoint end;
        // The end is read back from the target after all its vertices have moved, so the linked
        // vertices go to where it really came to rest.
        target->GetPoint(list == &atLast ? lastVertex : 0, &end);
        for (const clsFeatureStamp& link : *list) MoveLinkedVertex(doc, link, end, &changed);
    }
    // The linked features are offered with the target; only the target is committed.
    return FinishSquare(doc, changed, 1);
}

std::int32_t clsNetworkDimension::Square(std::int32_t flags, const clsDPoint* reference1,
                                         const clsDPoint* reference2) {
    std::vector<clsDimensionPathStep> steps;
    std::vector<clsDimensionJunction> junctions;
    if (!BuildPath(GetRefs(), &steps, &junctions) || steps.empty()) return DIM_ERR_FAILED;
    const auto onFirst = [&](const clsDimensionPathStep& step) { return step.object == steps.front().object; };
    // A path that stays on one feature is squared like an ordinary part or whole; the rest of this
    // method is for paths that cross from feature to feature.
    if (std::all_of(steps.begin(), steps.end(), onFirst))
        return clsNetworkDimensionBase::Square(flags, reference1, reference2);
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return DIM_ERR_FAILED;

    // The path's points as a rebuild draws them (equal neighbours once), read from the
    // features now rather than from points a deferred rebuild may not have refreshed; each
    // step's vertex goes to the squared point at its position among them.
    std::vector<clsDPoint> points;
    std::vector<std::size_t> position;
    for (const clsDimensionPathStep& step : steps) {
        clsDPoint point;
        // The kind test also covers the unchecked casts to clsFeature further down.
        if (!step.object->IsKindOf(CLASSID_FEATURE) || step.object->GetPoint(step.vertex, &point) != 0)
            return DIM_ERR_FAILED;
        // Where two features meet, both their vertices give the same point. Steps at P, Q, Q, R
        // give the points P, Q, R and the positions 0, 1, 1, 2, so both vertices at Q go to one
        // squared point and the features stay joined.
        if (points.empty() || !(point == points.back())) points.push_back(point);
        position.push_back(points.size() - 1);
    }
    if (points.size() < 2) return DIM_ERR_FAILED;
    // Each run asks for its own feature's vertices; the first refusal ends the asking.
    for (std::size_t i = 0; i < steps.size();) {
        clsDrawnObject* feature = steps[i].object;
        std::vector<std::int32_t> words{feature->GetAreaID(), feature->GetID()};
        // The inner loop moves the outer index on, so each round takes one unbroken stretch of
        // steps on the same feature. A feature the path returns to later is asked about again,
        // with the vertices of that stretch.
        for (; i < steps.size() && steps[i].object == feature; ++i) words.push_back(steps[i].vertex);
        if (!ConfirmFeatureEdit(words)) return DIM_ERR_FAILED;
    }
    const std::int32_t squared = SquareInPlace(flags, &points, false, reference1, reference2);
    if (squared != 0) return squared;

    doc->BeginOperation(OPERATION_SQUARE);
    doc->GetUndoManager().Begin((flags & DIM_SQUARE_WHOLE) ? UNDO_SQUARE_FEATURE : UNDO_PART_SQUARE);
    doc->Notify(NOTIFY_EDIT_BEGINS, nullptr);
    std::vector<clsDrawnObject*> changed;
    using Vertex = std::pair<clsDrawnObject*, std::int32_t>;
    std::set<Vertex> onPath;
    // This loop is finished before any vertex moves: the undo records need the old shapes, and the
    // link filter below needs the complete set of path vertices.
    for (const clsDimensionPathStep& step : steps) {
        TakeForSquare(doc, step.object, &changed);
        onPath.insert({step.object, step.vertex});
    }
    // A vertex linked to an end that moves follows that end's squared point, unless the path
    // moves it already or another end collected it first.
    struct Link {
        clsFeatureStamp vertex;
        std::size_t point;
    };
    std::vector<Link> links;
    std::set<Vertex> moved, handled;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        auto* feature = static_cast<clsFeature*>(steps[i].object);
        const std::int32_t vertex = steps[i].vertex;
        // Round a ring the closing vertex comes twice: it moves with its first position.
        if (!moved.insert({feature, vertex}).second) continue;
        const clsDPoint& to = points[position[i]];
        // The handled set holds both the moving ends and the links they collected, so a vertex
        // shared by several ends is assigned to the first of them only. Links that lie on the path
        // are left out, since their own step moves them.
        if (EndMoves(*feature, vertex, to) && handled.insert({feature, vertex}).second) {
            std::vector<clsFeatureStamp> found;
            doc->CollectLinkedFeatures(feature, vertex, &found);
            for (const clsFeatureStamp& link : found)
                if (!onPath.count({link.feature, link.value}) && handled.insert({link.feature, link.value}).second)
                    links.push_back({link, position[i]});
        }
        MoveVertexTo(feature, vertex, to);
    }
    // Linked vertices wait until the loop is done, so that each collection still finds them at
    // their old places. They may bring further features into the changed list.
    for (const Link& link : links) MoveLinkedVertex(doc, link.vertex, points[link.point], &changed);
    // The size is read after the links have joined, so here every changed feature is committed,
    // not just the first.
    return FinishSquare(doc, changed, changed.size());
}

// Without reference points the shape is squared on its own directions. Type 0 asks for the part
// square, which a plain dimension turns down.
std::int32_t clsDimension::SquareToSelf(std::int32_t type) {
    return Square(type != 0 ? DIM_SQUARE_WHOLE : DIM_SQUARE_PART, nullptr, nullptr);
}

std::int32_t clsDimension::SquareToAlignment(std::int32_t type) {
    clsCoreDoc* doc = GetCurrentDoc();
    clsTap tap;
    if (!TopTap(doc, &tap)) return DIM_ERR_NO_TAP;
    clsDimensionHitQuery query;
    clsDrawnObject* hit = FirstHit(doc, query, tap);
    // The class must match exactly, so a network dimension under the tap does not serve as an
    // alignment.
    if (!hit || hit->GetClassID() != CLASSID_DIMENSION) return DIM_ERR_NO_DIMENSION;
    clsDPoint start, end;
    hit->GetFirstPoint(&start);
    hit->GetLastPoint(&end);
    // The direction runs from the tapped dimension's first point to its last, whatever bends lie
    // between them.
    return Square((type != 0 ? DIM_SQUARE_WHOLE : DIM_SQUARE_PART) + DIM_SQUARE_REFERENCE_POINTS, &start, &end);
}

// ---- Grid commands ----

namespace {

// Adds the undo record as a transaction of its own in the current document, if any.
void RecordGridUndo(clsUndoRecord* record, std::int32_t label) {
    clsCoreDoc* doc = GetCurrentDoc();
    if (doc)
        doc->GetUndoManager().AddAsTransaction(label, record);
    else
        delete record;
}

// A grid line added by `add` (its handle, 0 when none) after the change notice; a line
// added is recorded for undo and announced. True when a line was added.
template <class Add>
bool AddGridLine(clsDimension* dimension, std::int32_t label, Add add) {
    // Listeners hear of the change before the grid is touched. The undo record needs just the
    // handle, so it is made after the line exists. A line turned down by the limit or already
    // present leaves no undo step and no closing notification.
    dimension->Notify(NOTIFY_GEOMETRY_CHANGING, dimension);
    const std::int32_t handle = add();
    if (!handle) return false;
    RecordGridUndo(new clsDimensionGridLineUndo(GetCurrentDoc(), dimension, handle), label);
    dimension->Notify(NOTIFY_DIMENSION_CHANGED, dimension);
    return true;
}

// The grid changed by `change` after a copy of it is recorded for undo, between the change
// notifications.
template <class Change>
void ChangeGrid(clsDimension* dimension, std::int32_t label, Change change) {
    // The undo record copies the whole grid, so it has to be made before the change runs;
    // afterwards it would hold the new state.
    dimension->Notify(NOTIFY_GEOMETRY_CHANGING, dimension);
    RecordGridUndo(new clsDimensionGridUndo(GetCurrentDoc(), dimension), label);
    change();
    dimension->Notify(NOTIFY_DIMENSION_CHANGED, dimension);
}

}  // namespace

bool clsDimension::GridParallel(double offset) {
    // The offset is positive to the right of the dimension and negative to the left. The chainage
    // of 0 is only checked against the limit and does not place the line.
    return AddGridLine(this, UNDO_ADD_GRID_PARALLEL, [&] { return m_Grid.SetParallels(offset, 0.0); });
}

bool clsDimension::GridParallelThrough(const clsDPoint& point) {
    const clsProjectionResult at = ProjectPoint(point, 0);
    return AddGridLine(this, UNDO_ADD_GRID_PARALLEL,
                       [&] { return m_Grid.SetParallels(SignedOffset(at), at.chainage); });
}

bool clsDimension::GridPerpendicular(double spacing) {
    // The spacing comes in ground units and the grid stores drawn lengths. With a measurement of
    // 200 and a ground measurement of 100, a spacing of 30 is stored as 60.
    if (m_dGroundMeasurement > 0) spacing *= GetMeasurement() / m_dGroundMeasurement;
    return AddGridLine(this, UNDO_ADD_GRID_PERPENDICULAR, [&] { return m_Grid.SetPerpendiculars(spacing, 0.0); });
}

bool clsDimension::GridPerpendicularThrough(const clsDPoint& point) {
    const clsProjectionResult at = ProjectPoint(point, 0);
    double chainage = at.chainage;
    // This undoes the division ProjectPoint made: a foot 60 along such a run comes back as 30 and
    // is stored as 60 again. The offset is handed over only for the limit check.
    if (m_dGroundMeasurement > 0) chainage *= GetMeasurement() / m_dGroundMeasurement;
    return AddGridLine(this, UNDO_ADD_GRID_PERPENDICULAR,
                       [&] { return m_Grid.SetPerpendiculars(chainage, SignedOffset(at)); });
}

void clsDimension::ClearGrid() {
    ChangeGrid(this, UNDO_CLEAR_GRID, [&] {
        m_Grid.ClearLines();
        // The grid is not left bare: the parallel at offset 0, which is the base line itself, is
        // put back if the limit allows it, within the same undo step as the clearing.
        m_Grid.SetParallels(0.0, 0.0);
    });
}

void clsDimension::SetGridExtent(const clsDPoint& point1, const clsDPoint& point2) {
    // Both points are projected before the grid is touched. They may be any two opposite corners,
    // since SetExtent sorts the offsets and chainages itself.
    const clsProjectionResult a = ProjectPoint(point1, 0);
    const clsProjectionResult b = ProjectPoint(point2, 0);
    ChangeGrid(this, UNDO_CHANGE_GRID_EXTENT,
               [&] { m_Grid.SetExtent(SignedOffset(a), a.chainage, SignedOffset(b), b.chainage); });
}

void clsDimension::ResetGridExtent(double perpendicularMin, double perpendicularMax, double parallelMin,
                                   double parallelMax) {
    // The parameters are grouped by direction, while SetExtent wants offset and chainage in pairs.
    // A call with 0, 50, -10, 10 passes on -10, 0, 10, 50, which covers chainages 0 to 50 and
    // offsets -10 to 10 before the limit is applied.
    ChangeGrid(this, UNDO_CHANGE_GRID_EXTENT,
               [&] { m_Grid.SetExtent(parallelMin, perpendicularMin, parallelMax, perpendicularMax); });
}

void clsDimension::SetGridLimit(double perpendicularMin, double perpendicularMax, double parallelMin,
                                double parallelMax) {
    // SetLimit takes the chainage range first, so the arguments keep their order here. A new limit
    // can also shrink the extent, and the undo copy of the grid brings both back.
    ChangeGrid(this, UNDO_CHANGE_GRID_EXTENT,
               [&] { m_Grid.SetLimit(perpendicularMin, perpendicularMax, parallelMin, parallelMax); });
}
