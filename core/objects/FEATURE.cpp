#include "core/objects/FEATURE.h"

#include <cmath>

#include "core/automation/OAWRAP.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"

// ---- Construction ----

clsFeature::clsFeature() : clsDrawnObject(0) {}

clsFeature::clsFeature(std::int32_t id) : clsDrawnObject(id) {}

clsFeature::clsFeature(std::int32_t id, std::int32_t count, const clsDPoint* points, bool closed)
    : clsDrawnObject(id, count, points, closed) {}

clsFeature::clsFeature(std::int32_t areaID, std::int32_t id, std::int32_t count, void* data, std::size_t size,
                       const Rectangle& bounds, bool closed, std::int8_t charSize)
    : clsDrawnObject(areaID, id, count, data, size, bounds, closed), m_nCharSize(charSize) {}

clsFeature::~clsFeature() {
    if (!ClassIDBeingDestroyed) ClassIDBeingDestroyed = CLASSID_FEATURE;
}

void clsFeature::NotifyPoints(std::int32_t code, std::int32_t first, std::int32_t count) {
    clsFeatureChangeRecord record{this, first, count, static_cast<std::uint8_t>(IsClosed() ? 1 : 0)};
    NotifyChange(code, &record);
}

// ---- Replaced drawn-object operations ----

clsWrapperBase* clsFeature::CreateWrapper() { return NewMapFeatureWrapper(); }

clsWrapperPool* clsFeature::GetWrapperPool() { return GetFeatureWrapperPool(); }

clsDrawnObject* clsFeature::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsFeature();
    if (target->IsKindOf(CLASSID_FEATURE))
        static_cast<clsFeature*>(target)->CopyFrom(this);
    else
        target->CopyFrom(static_cast<const clsDrawnObject*>(this));
    return target;
}

std::int32_t clsFeature::GetClassID() const { return CLASSID_FEATURE; }

bool clsFeature::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_FEATURE || clsDrawnObject::IsKindOf(classID);
}

void clsFeature::MoveTo(const clsDPoint& point) {
    BeginGeometryChange();
    MutableList()->MoveTo(point);
    NotifyChange(NOTIFY_MOVED);
}

std::int32_t clsFeature::RemovePoint(std::int32_t index) {
    BeginGeometryChange();
    const std::int32_t result = MutableList()->RemovePoint(index);
    NotifyPoints(NOTIFY_POINTS_REMOVED, index, 1);
    return result;
}

std::int32_t clsFeature::RemoveAllPoints() { return RemovePoints(0, GetCount() - 1); }

std::int32_t clsFeature::RemovePoints(std::int32_t from, std::int32_t to) {
    BeginGeometryChange();
    const std::int32_t result = MutableList()->RemovePoints(from, to);
    NotifyPoints(NOTIFY_POINTS_REMOVED, from, to + 1 - from);
    return result;
}

std::int32_t clsFeature::SetPoint(std::int32_t index, const clsDPoint& point) {
    BeginGeometryChange();
    const std::int32_t result = MutableList()->SetPoint(index, point);
    NotifyPoints(NOTIFY_POINT_MOVED, index, 1);
    return result;
}

void clsFeature::AddPoint(clsDPoint point) {
    const std::int32_t before = GetCount();
    BeginGeometryChange();
    MutableList()->AddPoint(point);
    NotifyPoints(NOTIFY_POINTS_ADDED, before, 1);
}

void clsFeature::AddPoints(std::int32_t count, const clsDPoint* points) {
    const std::int32_t before = GetCount();
    BeginGeometryChange();
    MutableList()->AddPoints(count, points, false);
    NotifyPoints(NOTIFY_POINTS_ADDED, before, GetCount() - before);
}

void clsFeature::AddPointList(const clsPointListHolder* holder) {
    const std::int32_t before = GetCount();
    BeginGeometryChange();
    MutableList()->AddPointList(holder->GetList());
    NotifyPoints(NOTIFY_POINTS_ADDED, before, GetCount() - before);
}

void clsFeature::InsertPoints(std::int32_t index, const clsDPoint* points, std::int32_t count, std::int32_t stride) {
    BeginGeometryChange();
    MutableList()->InsertPoints(index, points, count, stride);
    NotifyPoints(NOTIFY_POINTS_ADDED, index, count);
}

void clsFeature::Transform(const clsTransform& transform, std::int32_t afterCode) {
    if (afterCode == 0 || afterCode == NOTIFY_GEOMETRY_CHANGED || afterCode == NOTIFY_COMMITTED)
        afterCode = NOTIFY_TRANSFORMED;
    clsDrawnObject::Transform(transform, afterCode);
}

std::int32_t clsFeature::ReversePoints() {
    if (IsClosed()) return 1;
    BeginGeometryChange();
    const std::int32_t result = MutableList()->Reverse();
    if (result != 0) return result;
    NotifyPoints(NOTIFY_REVERSED, UNASSIGNED_LONG, 0);
    return 0;
}

std::int32_t clsFeature::RotatePoints(std::int32_t k) {
    if (k == 0) return 0;
    BeginGeometryChange();
    const std::int32_t result = MutableList()->Rotate(k);
    if (result != 0) return result;
    NotifyPoints(NOTIFY_ROTATED, k, 0);
    return 0;
}

void clsFeature::SetClosed(bool closed) {
    if (closed == IsClosed()) return;
    BeginGeometryChange();
    MutableList()->SetClosed(closed);
    clsFeatureChangeRecord record{this, 0, 0, static_cast<std::uint8_t>(closed ? 1 : 0)};
    NotifyChange(NOTIFY_CLOSED_CHANGED, &record);
}

std::int16_t clsFeature::GetCharSize() const { return m_nCharSize; }

void clsFeature::SetCharSize(std::int8_t value) { m_nCharSize = value; }

// ---- Segment walk ----

namespace {

// Calls visit (segment index, start, end) for every segment of the feature's first n points
// in order, skipping zero-length ones; a closed feature's last segment joins point n - 1 to
// point 0.
template <class Visit>
void ForEachSegment(const clsFeature& feature, std::int32_t n, Visit visit) {
    const std::int32_t m = feature.IsClosed() ? n + 1 : n;
    clsDPoint previous;
    feature.GetVertex(0, &previous);
    for (std::int32_t i = 1; i < m; ++i) {
        clsDPoint current;
        feature.GetVertex(i % n, &current);
        if (current == previous) continue;
        visit(i - 1, previous, current);
        previous = current;
    }
}

}  // namespace

// ---- Feature operations ----

clsFeature* clsFeature::CopyFrom(const clsFeature* other) {
    if (other == this) return this;
    SetProperties(*other->GetPropertyRef());
    m_nCharSize = other->m_nCharSize;
    clsDrawnObject::CopyFrom(static_cast<const clsDrawnObject*>(other));
    return this;
}

clsSegment* clsFeature::GetBaseline(clsSegment* out) const {
    Rectangle bounds;
    GetBounds(&bounds);
    out->Set(bounds.BottomLeft(), bounds.BottomRight());
    return out;
}

void clsFeature::IndexOfNearest(clsPointPair* query, std::int32_t excluded) const {
    clsDPoint* points = nullptr;
    std::int32_t capacity = 0;
    const std::int32_t n = CopyPointsOut(&points, &capacity);
    double best = LARGEST_DOUBLE;
    for (std::int32_t i = 0; i < n; ++i) {
        if (i == excluded && n >= 2) continue;
        const double d = points[i].Distance(query->target);
        if (d < best) {
            best = d;
            query->distance = std::floor(d);
            query->found = points[i];
            query->index = i;
        }
    }
    FreePointArray(points);
}

std::int32_t clsFeature::MovePointTo(const clsFeaturePointRef& ref) {
    const std::int32_t index = ref.GetVertexIndex();
    BeginGeometryChange();
    MutableList()->SetPoint(index, ref.GetPoint());
    NotifyPoints(NOTIFY_POINT_MOVED, index, 1);
    return 0;
}

std::int32_t clsFeature::MovePositionTo(const clsDPoint& point) {
    BeginGeometryChange();
    MutableList()->MoveTo(point);
    NotifyChange(NOTIFY_MOVED);
    return 0;
}

std::int32_t clsFeature::TranslateBy(const clsDPoint& offset) {
    BeginGeometryChange();
    OffsetBy(offset);
    NotifyChange(NOTIFY_MOVED);
    return 0;
}

void clsFeature::OffsetBy(const clsDPoint& offset) {
    clsDPoint position;
    GetPosition(&position);
    MutableList()->MoveTo(position + offset);
}

std::int32_t clsFeature::IndexOf(clsFeaturePointRef* ref, std::int32_t start) const {
    std::int32_t index = UNASSIGNED_LONG;
    const std::int32_t result = List()->FindPoint(ref->GetPoint(), &index, start);
    if (result != PL_NOT_FOUND) ref->SetVertexIndex(index);
    return result;
}

std::int32_t clsFeature::SegmentNearest(const clsDPoint& point, clsDPoint* nearest, double* distance,
                                        bool skipEnds) const {
    if (distance) *distance = LARGEST_DOUBLE;
    const std::int32_t n = GetCount();
    if (n < 2) return -1;
    double best = LARGEST_DOUBLE;
    std::int32_t result = -1;
    ForEachSegment(*this, n, [&](std::int32_t segment, const clsDPoint& start, const clsDPoint& end) {
        if (skipEnds && (point == start || point == end)) return;
        const double d = DistanceToSegment(segment, point);
        if (d < best) {
            best = d;
            result = segment;
        }
    });
    if (result >= 0 && nearest) NearestPointOnSegment(nearest, result, point);
    if (distance) *distance = best;
    return result;
}

std::int32_t clsFeature::LocatePoint(const clsDPoint& point, std::int32_t* segment, double* fraction) const {
    const std::int32_t n = GetCount();
    if (n < 2) return PL_NOT_FOUND;
    *segment = -1;
    *fraction = 0.0;
    const std::int32_t segments = IsClosed() ? n : n - 1;
    for (std::int32_t i = 0; i < segments; ++i) {
        double f = 0.0;
        if (!PositionOnSegment(i, point, &f)) continue;
        if (f == 1.0) {
            // The end of a segment is the start of the next.
            *segment = (i + 1) % n;
            *fraction = 0.0;
        } else {
            *segment = i;
            *fraction = f;
        }
        return 0;
    }
    return PL_NOT_FOUND;
}

double clsFeature::DistanceTo(const clsDPoint& point) const {
    const std::int32_t n = GetCount();
    if (n < 2) return LARGEST_DOUBLE;
    double best = LARGEST_DOUBLE;
    ForEachSegment(*this, n, [&](std::int32_t segment, const clsDPoint& start, const clsDPoint&) {
        double d = DistanceToSegment(segment, point);
        if (d == LARGEST_DOUBLE) d = point.Distance(start);
        if (d < best) best = d;
    });
    if (!IsClosed()) {
        clsDPoint last;
        GetVertex(n - 1, &last);
        const double d = point.Distance(last);
        if (d < best) best = d;
    }
    return best;
}

namespace {

// The vertex segment s runs to: the next one, or the first of its ring for a ring's closing
// segment (a polygon's later rings follow in the same list).
std::int32_t SegmentEnd(const clsFeature& feature, std::int32_t s) {
    clsRingSpan part;
    feature.GetRingRange(&part, s);
    if (part.closed && s == part.last) return part.first;
    return (s + 1) % feature.GetCount();
}

}  // namespace

std::int32_t clsFeature::InsertVertexNear(const clsDPoint& point, clsDPoint* nearestOut, std::int32_t* indexOut,
                                          double* distanceOut, bool keepPoint, bool testOnly) {
    clsDPoint nearest;
    const std::int32_t s = SegmentNearest(point, &nearest, nullptr, false);
    // No segment to put a vertex on: nothing changes and nothing is written.
    if (s < 0) return FEATURE_ON_VERTEX;
    std::int32_t result = FEATURE_ON_VERTEX;
    if (keepPoint) nearest = point;
    nearest.SetPrecision(GetPrecision());
    nearest.RoundToPrecision();
    const std::int32_t n = GetCount();
    clsDPoint a, b;
    GetVertex(s, &a);
    const std::int32_t end = SegmentEnd(*this, s);
    GetVertex(end, &b);
    std::int32_t index = end;
    if (nearest == a) {
        index = s;
    } else if (nearest != b) {
        result = 0;
        if (!testOnly) {
            InsertPoint(s + 1, nearest);
            if (GetCount() == n) result = FEATURE_NOT_INSERTED;
        }
        index = s + 1;
    }
    if (distanceOut) *distanceOut = point.Distance(nearest);
    if (indexOut) *indexOut = index;
    if (nearestOut) *nearestOut = nearest;
    return result;
}

std::int32_t clsFeature::AddVertex(double x, double y) {
    const clsDPoint point(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
    clsDPoint nearest;
    const std::int32_t s = SegmentNearest(point, &nearest, nullptr, false);
    if (s < 0) return FEATURE_ON_VERTEX;
    nearest.SetPrecision(GetPrecision());
    nearest.RoundToPrecision();
    clsDPoint a, b;
    GetVertex(s, &a);
    GetVertex(SegmentEnd(*this, s), &b);
    if (nearest == a || nearest == b) return FEATURE_ON_VERTEX;
    const std::int32_t n = GetCount();
    InsertPoint(s + 1, nearest);
    return GetCount() == n ? FEATURE_NOT_INSERTED : 0;
}

clsFeature* clsFeature::FilterVertices(std::int16_t, std::int16_t, BinaryAngle) { return nullptr; }
clsFeature* clsFeature::ToRectilinear(std::uint8_t, const BinaryAngle*) { return nullptr; }
clsList* clsFeature::ToCircles() { return nullptr; }
clsFeature* clsFeature::ToNTPolygon() { return nullptr; }
clsFeature* clsFeature::ToArc() { return nullptr; }
clsList* clsFeature::ToPolylines(std::int32_t) { return nullptr; }

clsDPoint* clsFeature::NearestPointOnSegment(clsDPoint* out, std::int32_t, const clsDPoint&) const {
    *out = clsDPoint(DEFAULT_PRECISION);
    return out;
}

double clsFeature::DistanceToSegment(std::int32_t, const clsDPoint&) const { return LARGEST_DOUBLE; }

bool clsFeature::PositionOnSegment(std::int32_t, const clsDPoint&, double* fraction) const {
    *fraction = 0.0;
    return false;
}

// ---- Non-virtual ----

std::int16_t clsFeature::GetPrecision() const { return List()->GetPrecision(); }

void clsFeature::GiveIdentityTo(clsFeature* made) const {
    made->SetID(GetID());
    made->SetAreaID(GetAreaID());
    made->SetProperties(*GetPropertyRef());
    made->SetCharSize(static_cast<std::int8_t>(GetCharSize()));
}

void clsFeature::FillStateHeader(clsTrevastObjectState* state) const {
    if (!state) return;
    clsDrawnObject::FillStateHeader(state);
    state->charSize = m_nCharSize;
}

// ---- AutoPosition ----

namespace {

// Fields of the position flags.
constexpr std::int32_t POSITION_AUTOMATIC = 0x1;
constexpr std::int32_t POSITION_RELATIVE = 0x2;
constexpr std::int32_t POSITION_ABSOLUTE_OFFSET = 0x4;
constexpr std::int32_t POSITION_MODE_MASK = 0xF;
constexpr std::int32_t POSITION_VERTICAL_MASK = 0xF0;
constexpr std::int32_t POSITION_HORIZONTAL_AND_PART_MASK = 0xFF00;
constexpr std::int32_t POSITION_PART_MASK = 0xF000;
constexpr std::int32_t POSITION_TOP = 0x10;
constexpr std::int32_t POSITION_MIDDLE = 0x20;
constexpr std::int32_t POSITION_ANNOTATION_VERTICAL = 0x40;
constexpr std::int32_t POSITION_LEFT = 0x100;
constexpr std::int32_t POSITION_CENTRE = 0x200;
constexpr std::int32_t POSITION_OTHER_HORIZONTAL = 0x400;
constexpr std::int32_t POSITION_FIRST_SEGMENT = 0x1000;
constexpr std::int32_t POSITION_MIDDLE_SEGMENT = 0x2000;
constexpr std::int32_t POSITION_LAST_SEGMENT = 0x3000;
constexpr std::int32_t POSITION_CENTROID = 0x4000;
constexpr std::int32_t POSITION_SEED_POINT = 0x5000;

bool IsLineTarget(const clsDrawnObject* target) {
    return target->IsKindOf(CLASSID_POLYLINE) || target->IsKindOf(CLASSID_DIMENSION) ||
           target->IsKindOf(CLASSID_NETWORK_DIMENSION_BASE) || target->IsKindOf(CLASSID_NETWORK_DIMENSION);
}

}  // namespace

// The fields are judged after the part bits a target does not use are dropped, so a part
// alone still gets the default.
std::int32_t clsFeature::ResolvePositionFlags(const clsDrawnObject* target, std::int32_t flags, clsDPoint* offset) {
    if ((flags & POSITION_MODE_MASK) == 0) flags |= POSITION_AUTOMATIC;
    std::int32_t vertical = POSITION_MIDDLE;
    std::int32_t horizontal = POSITION_OTHER_HORIZONTAL;
    if (IsLineTarget(target)) {
        vertical = POSITION_TOP;
        horizontal = POSITION_MIDDLE_SEGMENT;
    } else if (target->IsKindOf(CLASSID_ANNOTATION)) {
        flags &= ~POSITION_PART_MASK;
        vertical = POSITION_ANNOTATION_VERTICAL;
        horizontal = POSITION_CENTRE;
    } else if (target->IsKindOf(CLASSID_NT_POLYGON)) {
        vertical = POSITION_TOP;
        horizontal = POSITION_SEED_POINT;
    } else {
        flags &= ~POSITION_PART_MASK;
    }
    if ((flags & POSITION_VERTICAL_MASK) == 0) flags |= vertical;
    if ((flags & POSITION_HORIZONTAL_AND_PART_MASK) == 0) flags |= horizontal;
    if (flags & POSITION_ABSOLUTE_OFFSET) {
        flags = (flags & ~POSITION_MODE_MASK) | POSITION_RELATIVE;
        clsDPoint at;
        target->GetPosition(&at);
        *offset = clsDPoint(offset->x - at.x, offset->y - at.y, UNASSIGNED_DOUBLE, offset->precision);
    }
    return flags;
}

void clsFeature::AlignmentFromFlags(std::int32_t flags, std::int32_t* vertical, std::int32_t* horizontal) {
    if ((flags & POSITION_AUTOMATIC) == 0) {
        *vertical = TEXT_VALIGN_BASELINE;
        *horizontal = TEXT_HALIGN_LEFT;
        return;
    }
    if ((flags & POSITION_FIRST_SEGMENT) || (flags & POSITION_CENTROID)) {
        *vertical = TEXT_VALIGN_MID_ASCENDER;
        *horizontal = TEXT_HALIGN_CENTRE;
        return;
    }
    *vertical = (flags & POSITION_TOP)      ? TEXT_VALIGN_DESCENDER
                : (flags & POSITION_MIDDLE) ? TEXT_VALIGN_BASELINE
                                            : TEXT_VALIGN_TOP;
    if (flags & POSITION_PART_MASK)
        *horizontal = TEXT_HALIGN_CENTRE;
    else
        *horizontal = (flags & POSITION_LEFT)     ? TEXT_HALIGN_RIGHT
                      : (flags & POSITION_CENTRE) ? TEXT_HALIGN_CENTRE
                                                  : TEXT_HALIGN_LEFT;
}

void clsFeature::AutoPosition(clsDrawnObject* target, std::int32_t flags, const clsDPoint& offset) {
    auto* text = dynamic_cast<clsText*>(this);
    auto* symbol = dynamic_cast<clsSymbol*>(this);
    if (!target || (!text && !symbol)) return;

    clsDPoint shift = offset;
    flags = ResolvePositionFlags(target, flags, &shift);
    if (text) {
        std::int32_t vertical = 0, horizontal = 0;
        AlignmentFromFlags(flags, &vertical, &horizontal);
        text->SetAlignment(vertical, horizontal);
    }

    const std::int32_t part = flags & POSITION_PART_MASK;
    const auto* ntPolygon = dynamic_cast<const clsNTPolygon*>(target);
    const std::int32_t count = target->GetCount();
    clsDPoint place;
    bool turn = false;
    BinaryAngle angle = 0;
    if ((flags & POSITION_AUTOMATIC) == 0) {
        target->GetPosition(&place);
    } else if (ntPolygon && part == POSITION_CENTROID) {
        target->Centroid(&place);
    } else if (ntPolygon && part == POSITION_SEED_POINT) {
        ntPolygon->SeedPoint(&place);
    } else if ((IsLineTarget(target) || ntPolygon != nullptr) && part != 0) {
        if (count < 2) {
            // No segment to sit on: the target's position.
            target->GetPosition(&place);
        } else {
            const std::int32_t j = part == POSITION_FIRST_SEGMENT  ? 0
                                   : part == POSITION_LAST_SEGMENT ? count - 2
                                                                   : count / 2 - 1;
            clsDPoint a, b;
            target->GetPoint(j, &a);
            target->GetPoint(j + 1, &b);
            place = a.Interpolate(b, 0.5);
            // Turned along the segment, but never upside down.
            angle = a.BinaryAngleTo(b);
            if (angle < -0x40000000 || angle > 0x40000000)
                angle = static_cast<BinaryAngle>(static_cast<std::uint32_t>(angle) - 0x80000000u);
            turn = true;
        }
    } else {
        Rectangle bounds;
        target->GetBounds(&bounds);
        const clsDPoint centre = bounds.Centre();
        const double y = (flags & POSITION_TOP)      ? bounds.MaxY()
                         : (flags & POSITION_MIDDLE) ? centre.y
                                                     : bounds.MinY();
        const double x = (flags & POSITION_LEFT)     ? bounds.MinX()
                         : (flags & POSITION_CENTRE) ? centre.x
                                                     : bounds.MaxX();
        place = clsDPoint(x, y);
    }

    clsDPoint anchor;
    GetPoint(0, &anchor);
    // z 0 in the move keeps the item's own height.
    TranslateBy(clsDPoint(place.x + shift.x - anchor.x, place.y + shift.y - anchor.y, 0.0, anchor.precision));
    if (turn) {
        if (text)
            text->SetAngle(angle);
        else
            symbol->SetAngle(angle);
    }
}
