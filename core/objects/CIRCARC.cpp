/*
 * Implements an arc or circle that is kept twice: as centre, radius, start and sweep, and as the
 * vertex list of the feature it derives from. SetAngles ties the two together by placing the end
 * vertices, dropping interior ones that fall outside the sweep and reading the radius back from
 * the first vertex. Moves go through TranslateBy and OffsetBy, scaling and turning through
 * Transform, so that both forms change together. Angles are 32-bit fractions of a turn, and a
 * sweep of 0 stands for the whole circle. Conversions to lines, regions and polygons take their
 * points from PointsAlong.
 */
#include "core/objects/CIRCARC.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DXFORM.h"
#include "orbel/GEORECT.h"
#include "orbel/GEORECT_ARC.h"

namespace {

constexpr double FULL_TURN_UNITS = 4294967296.0;  // 2^32

// The three-quarter direction is tested one unit short of 0xC0000000, as the bounds rule asks.
constexpr BinaryAngle THREE_QUARTER_TEST = static_cast<BinaryAngle>(0xBFFFFFFFu);

// Angle sums and differences are done on unsigned values, where passing a full turn wraps by
// definition, and are then turned back into the signed type. Three quarters plus a half,
// 0xC0000000 + 0x80000000, gives 0x40000000, a quarter.
BinaryAngle Wrap(std::uint32_t value) { return static_cast<BinaryAngle>(value); }

std::uint32_t Unsigned(BinaryAngle a) { return static_cast<std::uint32_t>(a); }

// A new list of feature pointers holding one feature.
clsList* ListOfOne(clsFeature* feature) {
    auto* list = new clsList(static_cast<std::int16_t>(sizeof(clsFeature*)), nullptr);
    list->Add(&feature);
    return list;
}

}  // namespace

// ---- Binary angles ----

double NormalizeRadians(double x) {
    // Infinities and NaN have no place on the circle and come back unchanged.
    if (!std::isfinite(x)) return x;
    x = std::fmod(x, TWO_PI);
    if (x < 0.0) x += TWO_PI;
    // fmod of a tiny negative value can round back up to a full turn.
    return x >= TWO_PI ? 0.0 : x;
}

double NormalizeDegrees(double x) {
    if (!std::isfinite(x)) return x;
    x = std::fmod(x, 360.0);
    // fmod keeps the sign of its argument, so -450 first becomes -90 and then 270.
    if (x < 0.0) x += 360.0;
    return x >= 360.0 ? 0.0 : x;
}

// ---- clsCircularArc ----

clsCircularArc::clsCircularArc() : clsFeature(), m_Centre(DEFAULT_PRECISION) {
    // One precision step rather than 0: SetAngles reads the radius back from the first vertex, and
    // SetRadius can't scale an arc whose radius is 0.
    m_dRadius = m_Centre.GetPrecisionStep();
    SetAngles(0, 0);
}

clsCircularArc::clsCircularArc(std::int32_t id, const clsDPoint& centre, double radius, BinaryAngle start,
                               std::uint32_t sweep)
    : clsFeature(id), m_Centre(centre), m_dRadius(radius) {
    SetAngles(start, sweep);
}

clsCircularArc::~clsCircularArc() {
    // Set only when still 0, so the value left by a derived class's destructor, which runs
    // earlier, is kept.
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_CIRCULAR_ARC;
}

void clsCircularArc::GetAngles(BinaryAngle* start, std::uint32_t* sweep) const {
    if (start) *start = m_nStart;
    if (sweep) *sweep = m_nSweep;
}

clsDPoint clsCircularArc::PointAt(BinaryAngle direction) const {
    const double s = BinaryAngleToRadians(direction);
    return m_Centre + clsDPoint(m_dRadius * std::cos(s), m_dRadius * std::sin(s), UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
}

void clsCircularArc::SetAngles(BinaryAngle start, std::uint32_t sweep) {
    // Announced before the list is touched; NotifyChange at the end closes the change.
    BeginGeometryChange();
    clsPointList* list = MutableList();
    std::int32_t n = list->GetCount();
    // The start vertex is rewritten only when its direction changes or it is missing, so an
    // unchanged end keeps its stored coordinates.
    if (start != m_nStart || n == 0) {
        const clsDPoint p = PointAt(start);
        if (n > 0)
            list->ReplacePoint(p, 0);
        else
            list->Append(p);
        n = list->GetCount();
    }
    const BinaryAngle end = Wrap(Unsigned(start) + sweep);
    // Compares with the end that the old members give, which is why m_nStart and m_nSweep are not
    // assigned until the vertices are done. Moving the start while keeping the end thus leaves the
    // last vertex alone.
    if (end != Wrap(Unsigned(m_nStart) + m_nSweep) || n < 2) {
        const clsDPoint p = PointAt(end);
        if (n > 1)
            list->ReplacePoint(p, n - 1);
        else
            list->Append(p);
        n = list->GetCount();
    }
    // Interior vertices whose direction no longer lies between start and end are dropped. The
    // index stays after a removal, because the next vertex has moved into its place.
    for (std::int32_t i = 1; i < n - 1;) {
        clsDPoint p;
        list->GetPoint(i, &p);
        if (!InCircularRange(start, end, m_Centre.BinaryAngleTo(p))) {
            list->RemovePoint(i);
            --n;
        } else {
            ++i;
        }
    }
    m_nStart = start;
    m_nSweep = sweep;
    clsDPoint first;
    list->GetPoint(0, &first);
    // The radius follows the first vertex as the list stores it, so the two forms agree even if
    // storing the point shifted it a little.
    m_dRadius = m_Centre.Distance(first);
    list->SetClosed(IsCircle());
    NotifyChange(NOTIFY_COMMITTED);
}

void clsCircularArc::SetCentre(const clsDPoint& centre) { TranslateBy(centre - m_Centre); }

void clsCircularArc::ScaleAndTurn(double factor, BinaryAngle turn) {
    // The arc's own centre is the fixed point, so the centre stays where it is.
    Transform(clsTransform(factor, factor, turn, m_Centre), NOTIFY_TRANSFORMED);
}

void clsCircularArc::SetRadius(double radius) {
    if (radius == 0.0 || std::isnan(radius)) return;
    // The radius is changed by scaling, so that the vertices follow: from 10 to 25 the factor is
    // 2.5.
    const double factor = radius / m_dRadius;
    // An arc whose radius is 0 cannot be scaled to another.
    if (!std::isfinite(factor)) return;
    ScaleAndTurn(factor, 0);
}

bool clsCircularArc::FitToPoints(const clsDPoint& p1, const clsDPoint& p2, const clsDPoint& p3) {
    // The points are solved relative to the lower left corner of their box. Large map coordinates
    // would otherwise lose digits when squared, and the origin is added back to the centre
    // afterwards.
    const clsDPoint origin(std::min({p1.x, p2.x, p3.x}), std::min({p1.y, p2.y, p3.y}), UNASSIGNED_DOUBLE,
                           DEFAULT_PRECISION);
    clsThreePointCircle rec;
    rec.points[0] = p1 - origin;
    rec.points[1] = p2 - origin;
    rec.points[2] = p3 - origin;
    // No circle through the three points: the arc has not been touched yet.
    if (CircleFromThreePoints(&rec) != 0) return false;
    clsDPoint centre = rec.centre + origin;
    const BinaryAngle a1 = rec.angles[0], a2 = rec.angles[1], a3 = rec.angles[2];
    // The signed turns from the second point to the other two, each within half a turn either way.
    // They are held in 64 bits so that their product can't overflow.
    const std::int64_t d1 = Wrap(Unsigned(a1) - Unsigned(a2));
    const std::int64_t d3 = Wrap(Unsigned(a3) - Unsigned(a2));
    bool fromFirst;
    // Picks the start so that the counter-clockwise arc passes the second point. At 10, 50 and 120
    // degrees the turns are -40 and 70, so it starts at the first point. At 30, 0 and 100 degrees
    // both are positive; the larger, 100, starts, and the arc runs 290 degrees through 0 to 30.
    if (d1 * d3 < 0)
        fromFirst = d1 < 0;
    else
        fromFirst = d1 >= d3;
    const BinaryAngle aStart = fromFirst ? a1 : a3;
    const BinaryAngle aEnd = fromFirst ? a3 : a1;
    centre.precision = m_Centre.precision;
    // The order matters: scaling works about the centre, and SetAngles places the ends from both
    // centre and radius.
    SetCentre(centre);
    SetRadius(rec.radius);
    SetAngles(aStart, Unsigned(aEnd) - Unsigned(aStart));
    return true;
}

clsCircularArc* clsCircularArc::CopyFrom(const clsCircularArc* other) {
    if (!other || other == this) return this;
    // The members are copied directly, not through SetAngles, which would edit the vertices and
    // send a notification.
    m_nStart = other->m_nStart;
    m_nSweep = other->m_nSweep;
    m_Centre = other->m_Centre;
    m_dRadius = other->m_dRadius;
    clsFeature::CopyFrom(static_cast<const clsFeature*>(other));
    return this;
}

clsWrapperBase* clsCircularArc::CreateWrapper() { return NewMapCircularArcWrapper(); }

clsWrapperPool* clsCircularArc::GetWrapperPool() { return GetCircularArcWrapperPool(); }

clsDrawnObject* clsCircularArc::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsCircularArc();
    auto* arc = dynamic_cast<clsCircularArc*>(target);
    // A target of another kind has no place for centre, radius and angles, so it gets what a plain
    // feature can give.
    if (!arc) return clsFeature::Clone(target);
    arc->CopyFrom(this);
    return target;
}

std::int32_t clsCircularArc::GetClassID() const { return CLASSID_CIRCULAR_ARC; }

bool clsCircularArc::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_CIRCULAR_ARC || clsFeature::IsKindOf(classID);
}

void clsCircularArc::RoundToPrecision() {
    m_Centre.RoundToPrecision();
    clsFeature::RoundToPrecision();
}

// The point is where the centre goes, while MovePositionTo takes the new origin of the bounds.
void clsCircularArc::MoveTo(const clsDPoint& point) { SetCentre(point); }

clsDPoint* clsCircularArc::GetPosition(clsDPoint* out) const {
    Rectangle bounds;
    GetBounds(&bounds);
    *out = bounds.Origin();
    return out;
}

Rectangle* clsCircularArc::GetBounds(Rectangle* out) const {
    const double cx = m_Centre.x, cy = m_Centre.y, r = m_dRadius;
    if (IsCircle()) {
        *out = Rectangle(clsDPoint(cx - r, cy - r, UNASSIGNED_DOUBLE, DEFAULT_PRECISION), 2.0 * r, 2.0 * r);
        return out;
    }
    // The box starts at the centre, so an open arc's bounds include the centre too. With radius 10
    // about (0, 0), an arc from 45 to 135 degrees gets a lowest y of 0 from the centre and a
    // highest y of 10 from the test for north.
    double minX = cx, maxX = cx, minY = cy, maxY = cy;
    auto widen = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    clsDPoint p;
    if (GetCount() > 0) {
        List()->GetPoint(0, &p);
        widen(p.x, p.y);
        List()->GetPoint(GetCount() - 1, &p);
        widen(p.x, p.y);
    }
    const BinaryAngle end = Wrap(Unsigned(m_nStart) + m_nSweep);
    // The curve reaches its full radius along an axis only where the sweep passes that direction;
    // elsewhere the ends set the edge.
    if (InCircularRange(m_nStart, end, BINARY_ANGLE_NORTH)) maxY = cy + r;
    if (InCircularRange(m_nStart, end, BINARY_ANGLE_WEST)) minX = cx - r;
    if (InCircularRange(m_nStart, end, THREE_QUARTER_TEST)) minY = cy - r;
    if (InCircularRange(m_nStart, end, BINARY_ANGLE_EAST)) maxX = cx + r;
    *out = Rectangle(clsDPoint(minX, minY, UNASSIGNED_DOUBLE, DEFAULT_PRECISION), maxX - minX, maxY - minY);
    return out;
}

double clsCircularArc::GetLength() const {
    const double circumference = TWO_PI * m_dRadius;
    if (IsCircle()) return circumference;
    // As a signed angle, a sweep over half a turn is negative, and normalizing puts it right:
    // 0xC0000000 reads as -90 degrees, becomes 270 and gives three quarters of the circumference.
    return circumference * NormalizeDegrees(BinaryAngleToDegrees(Wrap(m_nSweep))) / 360.0;
}

double clsCircularArc::GetLengthBetween(std::int32_t from, std::int32_t to) const {
    const std::int32_t n = GetCount();
    if (from < 0 || to < 0 || from >= n || to >= n) return 0.0;
    // Each vertex's turn from the start, in units: the ends are exact, interior points by
    // their direction.
    auto turnOf = [&](std::int32_t i) -> double {
        if (i == 0) return 0.0;
        // On a circle the last vertex lies in the start's direction, so measuring it would give 0
        // instead of a full turn.
        if (i == n - 1) return IsCircle() ? FULL_TURN_UNITS : static_cast<double>(m_nSweep);
        clsDPoint p;
        List()->GetPoint(i, &p);
        // The unsigned difference is the counter-clockwise turn even across direction 0: from a
        // start at 350 degrees, a vertex at 10 is 20 degrees on.
        return static_cast<double>(Unsigned(m_Centre.BinaryAngleTo(p)) - Unsigned(m_nStart));
    };
    // The absolute value makes the order of the two vertices irrelevant; the length doesn't run on
    // round the circle when from comes after to.
    return m_dRadius * std::fabs(turnOf(to) - turnOf(from)) * TWO_PI / FULL_TURN_UNITS;
}

double clsCircularArc::Area(std::uint8_t includeOpen) const {
    const double r2 = m_dRadius * m_dRadius;
    if (IsCircle()) return PI * r2;
    // An open arc encloses an area only if the caller wants it closed by its chord.
    if (!includeOpen) return 0.0;
    const double theta = NormalizeRadians(BinaryAngleToRadians(Wrap(m_nSweep)));
    // From half a turn on, the area is the circle less the segment beyond the chord. A half turn
    // with radius 2 leaves a rest of PI, giving 4 PI - 2 PI, half the disc.
    if (m_nSweep >= 0x80000000u) {
        const double rest = TWO_PI - theta;
        return PI * r2 - r2 / 2.0 * (rest - std::sin(rest));
    }
    return r2 / 2.0 * (theta - std::sin(theta));
}

std::int32_t clsCircularArc::GeometryPointCount(double tolerance) const {
    // Written as a negation so that NaN is caught along with zero and negative tolerances.
    if (!(tolerance > 0.0)) return ARC_GEOMETRY_MAX_POINTS;
    const double sweep = IsCircle() ? 4294967295.0 : static_cast<double>(m_nSweep);
    // The count grows with the sweep and with diameter over tolerance. Radius 10 and tolerance 1
    // give 19 points for a half turn and 38 for a circle, before the limits below.
    const double n = std::trunc((2.0 * m_dRadius - tolerance) * sweep / (2147483647.0 * tolerance));
    // Also catches NaN, and the negative count that results when the tolerance exceeds the
    // diameter.
    if (!(n > ARC_GEOMETRY_MIN_POINTS)) return ARC_GEOMETRY_MIN_POINTS;
    if (n > ARC_GEOMETRY_MAX_POINTS) return ARC_GEOMETRY_MAX_POINTS;
    return static_cast<std::int32_t>(n);
}

void clsCircularArc::CopyGeometryTo(clsPointListHolder* holder, double tolerance) const {
    // The curve goes out as straight segments through a temporary polyline, closed when the arc is
    // a circle.
    const std::vector<clsDPoint> points = PointsAlong(GeometryPointCount(tolerance));
    clsPolyline line(GetID(), static_cast<std::int32_t>(points.size()), points.data(), IsCircle());
    line.CopyGeometryTo(holder, tolerance);
}

std::int32_t clsCircularArc::GetPoint(std::int32_t index, clsDPoint* out) const {
    // Index -1 names the centre here and in IndexOf, IndexOfNearest and MovePointTo; it is not a
    // vertex of the list.
    if (index == -1) {
        *out = m_Centre;
        return 0;
    }
    return clsFeature::GetPoint(index, out);
}

void clsCircularArc::Transform(const clsTransform& transform, std::int32_t afterCode) {
    clsFeature::Transform(transform, afterCode);
    // The vertices have been transformed by now; this brings centre, radius and start into line.
    // The sweep goes in by value and keeps its size. A true answer asks for the vertices to be
    // turned round, so that the first one is at the start again.
    if (TransformArc(&m_Centre, &m_dRadius, &m_nStart, m_nSweep, transform)) ReversePoints();
    NotifyChange(NOTIFY_MOVED);
}

std::vector<clsDPoint> clsCircularArc::PointsAlong(std::int32_t count) const {
    count = std::clamp(count, ARC_GEOMETRY_MIN_POINTS, ARC_GEOMETRY_MAX_POINTS);
    std::vector<clsDPoint> points(static_cast<std::size_t>(count), clsDPoint(m_Centre.precision));
    EllipticalArcRequest along;
    along.centre = m_Centre;
    along.a = m_dRadius;
    along.b = 0.0;
    along.rotation = 0;
    if (IsCircle()) {
        along.start = WHOLE_ELLIPSE_START;
        along.end = WHOLE_ELLIPSE_END;
    } else {
        along.start = m_nStart;
        along.end = Wrap(Unsigned(m_nStart) + m_nSweep);
    }
    // The generator runs between the lower and the higher signed angle, taking the shorter or
    // longer way by `minor`; choose it so the points run counter-clockwise from start to end.
    // Sweep under a half turn alone decides this wrongly for exactly a half turn that
    // crosses the signed wrap.
    if (!IsCircle()) {
        const bool ordered = along.start <= along.end;
        const std::uint32_t span = ordered ? Unsigned(along.end) - Unsigned(along.start)
                                           : Unsigned(along.start) - Unsigned(along.end);
        // From 170 to 190 degrees the end is -170 as a signed angle: not ordered, span 340, so
        // minor is 1 and the 20 degree way is taken. From 10 to 350 the span is 20 and not
        // ordered, so minor is 0 and the long way is taken. A half turn from 90 to 270 gets 1,
        // although its sweep is not under half a turn.
        along.minor = (span <= 0x7FFFFFFFu) == ordered ? 1 : 0;
    } else {
        along.minor = IsSweepUnderHalfTurn() ? 1 : 0;
    }
    along.circle = 1;
    along.byCount = 1;
    along.count = static_cast<std::int16_t>(count);
    along.points = points.data();
    // A failure gives an empty result, which callers that need a ring have to test for.
    if (ArcToPoints(&along) != 0) return {};
    // The generator reports in count how many points it made, and the buffer is cut to that.
    points.resize(static_cast<std::size_t>(std::max<std::int16_t>(along.count, 0)));
    return points;
}

clsPolyRegion* clsCircularArc::AsPolyRegion() const {
    if (!IsCircle()) return nullptr;
    std::vector<clsDPoint> ring = PointsAlong(ARC_RING_POINTS);
    if (ring.size() < 3) return nullptr;
    const PointRun run{ring.data(), static_cast<std::int32_t>(ring.size())};
    return new clsPolyRegion(run);
}

HRESULT clsCircularArc::GetState(clsTrevastObjectState** out, const GUID* stateType) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // A missing or null type asks for the one state there is.
    if (stateType && !stateType->is_null() && *stateType != CIRCULAR_ARC_STATE_TYPE) return E_FAIL;
    auto* state = new clsCircularArcState;
    state->header.version = CIRCULAR_ARC_STATE_VERSION;
    state->header.size = static_cast<std::int32_t>(sizeof(clsCircularArcState));
    state->header.stateType = CIRCULAR_ARC_STATE_TYPE;
    FillStateHeader(&state->header);
    state->centre = m_Centre;
    state->radius = m_dRadius;
    state->start = m_nStart;
    state->sweep = m_nSweep;
    GetBounds(&state->bounds);
    *out = &state->header;
    return S_OK;
}

HRESULT clsCircularArc::FreeState(clsTrevastObjectState* state) {
    if (!state) return E_INVALIDARG;
    // Tested before the cast, since the larger block may be assumed only for this type. The cast
    // also needs the header to be the first member of clsCircularArcState, as GetState hands out
    // the header's address.
    if (state->stateType != CIRCULAR_ARC_STATE_TYPE) return E_FAIL;
    delete reinterpret_cast<clsCircularArcState*>(state);
    return S_OK;
}

void clsCircularArc::IndexOfNearest(clsPointPair* query, std::int32_t excluded) const {
    // The vertices are tried first; the centre then replaces the best one only if it is strictly
    // nearer, so a tie stays with the vertex.
    clsFeature::IndexOfNearest(query, UNASSIGNED_LONG);
    if (excluded == -1) return;
    const double d = m_Centre.Distance(query->target);
    if (d < query->distance) {
        query->distance = std::floor(d);
        query->found = m_Centre;
        query->index = -1;
    }
}

std::int32_t clsCircularArc::MovePointTo(const clsFeaturePointRef& ref) {
    const std::int32_t index = ref.GetVertexIndex();
    const clsDPoint& point = ref.GetPoint();
    if (index == -1) return TranslateBy(point - m_Centre);
    const BinaryAngle direction = m_Centre.BinaryAngleTo(point);
    // A circle has no free ends, so dragging any vertex scales it to the new distance and turns it
    // by the angle between the point's direction and the start.
    if (IsCircle()) {
        const double factor = m_Centre.Distance(point) / m_dRadius;
        if (factor == 0.0 || !std::isfinite(factor)) return 0;
        ScaleAndTurn(factor, Wrap(Unsigned(direction) - Unsigned(m_nStart)));
    } else if (index == 0) {
        // The end stays fixed, so the sweep becomes the old end less the new start: an arc from 0
        // to 90 degrees whose start is dragged to 30 keeps 60. The point's distance from the
        // centre plays no part.
        SetAngles(direction, Unsigned(m_nStart) + m_nSweep - Unsigned(direction));
    } else if (index >= GetCount() - 1) {
        SetAngles(m_nStart, Unsigned(direction) - Unsigned(m_nStart));
    } else {
        // An interior vertex changes the radius alone; the point's direction is ignored.
        SetRadius(m_Centre.Distance(point));
    }
    return 0;
}

std::int32_t clsCircularArc::MovePositionTo(const clsDPoint& point) {
    clsDPoint position;
    GetPosition(&position);
    return TranslateBy(point - position);
}

std::int32_t clsCircularArc::TranslateBy(const clsDPoint& offset) {
    BeginGeometryChange();
    OffsetBy(offset);
    NotifyChange(NOTIFY_MOVED);
    return 0;
}

// Moves vertices and centre without announcing it, so the caller has to frame it as TranslateBy
// does. Radius and angles do not depend on the position.
void clsCircularArc::OffsetBy(const clsDPoint& offset) {
    // By whole steps: the points land on their steps, and a centre moved by the bare offset
    // would part from them; a move undone (by the difference of two positions, off the steps
    // with the radius) would round its points to another step than the one they left.
    clsDPoint by(offset.x, offset.y, offset.z, m_Centre.Precision());
    by.RoundToPrecision();
    // The points move by the list's own position: the arc's position is its bounds'.
    MutableList()->MoveTo(List()->GetPosition() + by);
    m_Centre = m_Centre + by;
}

std::int32_t clsCircularArc::IndexOf(clsFeaturePointRef* ref, std::int32_t start) const {
    // The centre is tested ahead of the vertices, by x and y alone and whatever start says.
    if (ref->GetPoint().EqualsXY(m_Centre)) {
        ref->SetVertexIndex(-1);
        return 0;
    }
    return clsFeature::IndexOf(ref, start);
}

clsFeature* clsCircularArc::ToRectilinear(std::uint8_t closed, const BinaryAngle*) {
    Rectangle b;
    GetBounds(&b);
    const double left = b.MinX(), bottom = b.MinY(), right = b.MaxX(), top = b.MaxY();
    // Clockwise from the top left. For an open arc this is the box that includes the centre, so it
    // can be larger than the curve.
    const clsDPoint corners[4] = {clsDPoint(left, top, UNASSIGNED_DOUBLE, m_Centre.precision),
                                  clsDPoint(right, top, UNASSIGNED_DOUBLE, m_Centre.precision),
                                  clsDPoint(right, bottom, UNASSIGNED_DOUBLE, m_Centre.precision),
                                  clsDPoint(left, bottom, UNASSIGNED_DOUBLE, m_Centre.precision)};
    auto* line = new clsPolyline(GetID(), 4, corners, closed != 0);
    GiveIdentityTo(line);
    return line;
}

clsList* clsCircularArc::ToCircles() {
    if (IsCircle()) return nullptr;
    auto* circle = static_cast<clsCircularArc*>(Clone(nullptr));
    // The clone keeps its start, and a sweep of 0 makes it whole; this arc is not changed.
    circle->SetAngles(m_nStart, 0);
    return ListOfOne(circle);
}

clsFeature* clsCircularArc::ToArc() {
    if (!IsCircle()) return nullptr;
    auto* arc = static_cast<clsCircularArc*>(Clone(nullptr));
    // One unit short of a full turn, the largest sweep that is not a circle.
    arc->SetAngles(m_nStart, 0xFFFFFFFFu);
    return arc;
}

clsFeature* clsCircularArc::ToNTPolygon() {
    std::vector<clsDPoint> points = PointsAlong(ARC_RING_POINTS);
    if (points.empty()) return nullptr;
    const std::int32_t n = static_cast<std::int32_t>(points.size());
    // One ring over all n points; an open arc is accepted as well and becomes a ring of its own
    // points.
    const clsRingRange ring(0, n);
    auto* polygon = new clsNTPolygon(0, &ring, 1, n, points.data());
    GiveIdentityTo(polygon);
    return polygon;
}

clsList* clsCircularArc::ToPolylines(std::int32_t curvePoints) {
    // Small requests are raised to the minimum here, and PointsAlong applies the upper limit.
    const std::vector<clsDPoint> points = PointsAlong(std::max(curvePoints, ARC_GEOMETRY_MIN_POINTS));
    auto* line = new clsPolyline(GetID(), static_cast<std::int32_t>(points.size()), points.data(), IsCircle());
    GiveIdentityTo(line);
    return ListOfOne(line);
}
