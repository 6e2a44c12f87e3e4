/*
 * Moves the end point of one dimension so that it and the single other dimension meeting it there
 * take on given lengths or bearings. Dependents are collected first and the applicable constraints
 * derived from them; the four bilateration calls check that result and pass their two known values
 * to one solver with a mode. The solver holds the far ends of both dimensions fixed, finds up to
 * two places for the shared point, picks one and moves the feature or vertex behind the end under
 * undo. Notifications of the target and its dependents are suspended around the move, with redraws
 * sent before and after it.
 */
#include "core/objects/CONSTRNR.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/FEATURE.h"
#include "core/view/COREAPP.h"
#include "orbel/DRECT.h"
#include "orbel/GEORECT_ARC.h"
#include "orbel/LINE.h"

namespace {

// The dimensions of a list, in order; the walks go over such a copy so that a listener that
// changes the list cannot upset them.
std::vector<clsDimension*> DimensionsOf(const clsDimensionList* list) {
    std::vector<clsDimension*> out;
    const std::int32_t n = list->GetCount();
    out.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        clsDrawnObject* object = nullptr;
        // An entry that cannot be read or is null is left out, so the result may be shorter than
        // the list's count. The unchecked cast relies on the list holding dimensions only.
        if (list->GetAt(i, &object) == 0 && object) out.push_back(static_cast<clsDimension*>(object));
    }
    return out;
}

// Where the infinite line through the base along the bearing meets the circle: 0, 1 or 2
// points. Solved along the line's own direction, so that a bearing due north or south, whose
// second point lies off the vertical by rounding alone, meets the circle as any other does.
std::int32_t CutLineWithCircle(const clsDPoint& base, BinaryAngle bearing, const clsDPoint& centre, double radius,
                               clsDPoint out[2]) {
    // With direction (1, 0), base (0, 0), centre (5, 0) and radius 3, half is -5 and disc is 25 -
    // (25 - 9) = 9, giving (8, 0) and then (2, 0). Points behind the base are returned too;
    // callers that need one side filter them with KeepSolutionsOnBearing.
    const double angle = BinaryAngleToRadians(bearing);
    const double ux = std::cos(angle), uy = std::sin(angle);
    const double fx = base.x - centre.x, fy = base.y - centre.y;
    const double half = ux * fx + uy * fy;
    const double disc = half * half - (fx * fx + fy * fy - radius * radius);
    // Written as a negation so that a disc that is not a number also counts as a miss.
    if (!(disc >= 0.0)) return 0;
    const double root = std::sqrt(disc);
    out[0] = clsDPoint(base.x + (-half + root) * ux, base.y + (-half + root) * uy);
    if (root == 0.0) return 1;
    out[1] = clsDPoint(base.x + (-half - root) * ux, base.y + (-half - root) * uy);
    return 2;
}

}  // namespace

// Brings an angle into the range from -pi inclusive to pi exclusive: 3.5 becomes about -2.783, and
// pi itself becomes -pi. Infinities and NaN are returned unchanged, since subtracting turns from
// an infinity would never end.
double NormalizeRadiansSigned(double x) {
    if (!std::isfinite(x)) return x;
    constexpr double pi = std::numbers::pi;
    while (x < -pi) x += 2 * pi;
    while (x >= pi) x -= 2 * pi;
    return x;
}

clsConstrainer::clsConstrainer(clsDimension* target)
    : m_pTarget(target), m_pDependents(new clsDimensionList), m_pConstraints(new clsList(4, nullptr)) {
    // The dimension's own AddRef takes a point reference: the drawn object's count is meant.
    if (m_pTarget) m_pTarget->clsDrawnObject::AddRef();
    // The order matters: Update decides from the dependents that CollectDependents has just
    // gathered.
    CollectDependents();
    Update();
}

clsConstrainer::~clsConstrainer() {
    if (m_pTarget) m_pTarget->clsDrawnObject::Release();
    m_pDependents.reset();
    m_pConstraints.reset();
}

void clsConstrainer::SetTarget(clsDimension* target) {
    // The new target is referenced before the old one is released, so that setting the same target
    // again cannot drop its last reference in between.
    if (target) target->clsDrawnObject::AddRef();
    if (m_pTarget) m_pTarget->clsDrawnObject::Release();
    m_pTarget = target;
    ReUpdate();
}

void clsConstrainer::CollectDependents() {
    m_pDependents->RemoveAll();
    if (!m_pTarget) return;
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc) return;
    // Dependents are found by equal position at either of their ends, not by sharing a feature.
    // Without a target or a current document the list is left empty.
    const clsDPoint end = m_pTarget->GetEndRef().GetPoint();
    for (clsDimension* d : DimensionsOf(doc->GetDimensionList())) {
        // The target's own end equals itself, so without this test it would count as its own
        // dependent.
        if (d == m_pTarget) continue;
        if (d->GetStartRef().GetPoint() == end || d->GetEndRef().GetPoint() == end) m_pDependents->Add(d);
    }
}

// Bilateration applies only with exactly one dependent, and neither dimension may be of the
// network kind. With none, or with two or more, the constraint list stays empty and all four
// Bilateration calls answer BILATERATION_NOT_APPLICABLE.
void clsConstrainer::Update() {
    m_pConstraints->RemoveAll();
    if (!m_pTarget || m_pDependents->GetCount() != 1) return;
    clsDrawnObject* other = nullptr;
    m_pDependents->GetAt(0, &other);
    if (!other || other->IsKindOf(CLASSID_NETWORK_DIMENSION_BASE) ||
        m_pTarget->IsKindOf(CLASSID_NETWORK_DIMENSION_BASE))
        return;
    const std::int32_t type = CONSTRAINT_BILATERATION;
    m_pConstraints->Add(&type);
}

bool clsConstrainer::ApplicableConstraint(std::int32_t type) const { return m_pConstraints->Contains(&type); }

// Both lengths are known. The zero bearings are placeholders: the mode tells Solve which arguments
// to read, and the other three variants work the same way.
std::uint16_t clsConstrainer::Bilateration1(double targetLength, double otherLength, std::uint8_t cycle) {
    if (!ApplicableConstraint(CONSTRAINT_BILATERATION)) return BILATERATION_NOT_APPLICABLE;
    return Solve(targetLength, otherLength, 0, 0, cycle, BILATERATE_LENGTHS);
}

std::uint16_t clsConstrainer::Bilateration2(BinaryAngle targetBearing, BinaryAngle otherBearing, std::uint8_t cycle) {
    if (!ApplicableConstraint(CONSTRAINT_BILATERATION)) return BILATERATION_NOT_APPLICABLE;
    return Solve(0, 0, targetBearing, otherBearing, cycle, BILATERATE_BEARINGS);
}

std::uint16_t clsConstrainer::Bilateration3(double targetLength, BinaryAngle otherBearing, std::uint8_t cycle) {
    if (!ApplicableConstraint(CONSTRAINT_BILATERATION)) return BILATERATION_NOT_APPLICABLE;
    return Solve(targetLength, 0, 0, otherBearing, cycle, BILATERATE_LENGTH_BEARING);
}

std::uint16_t clsConstrainer::Bilateration4(BinaryAngle targetBearing, double otherLength, std::uint8_t cycle) {
    if (!ApplicableConstraint(CONSTRAINT_BILATERATION)) return BILATERATION_NOT_APPLICABLE;
    return Solve(0, otherLength, targetBearing, 0, cycle, BILATERATE_BEARING_LENGTH);
}

// Fills centres with the two points that stay put: the target's start and the end of the other
// dimension that is not shared. The flag reversed tells that the shared point is the other's
// start, so that its bearing runs from the shared point towards centres[1].
bool clsConstrainer::FindFixedEnds(const clsDimension* target, const clsDimension* other, clsDPoint centres[2],
                                   bool* reversed) {
    const clsDPoint end = target->GetEndRef().GetPoint();
    const clsDPoint otherStart = other->GetStartRef().GetPoint();
    const clsDPoint otherEnd = other->GetEndRef().GetPoint();
    centres[0] = target->GetStartRef().GetPoint();
    if (end == otherEnd) {
        centres[1] = otherStart;
        *reversed = false;
        return true;
    }
    if (end == otherStart) {
        centres[1] = otherEnd;
        *reversed = true;
        return true;
    }
    // Possible although the other was collected as a dependent, because the points are read afresh
    // here and may have moved since.
    return false;
}

// Filters in place and returns the number kept, packed at the front. If only the second candidate
// lies on the bearing, it moves to slot 0 and the result is 1. Writing never overtakes reading, as
// kept is at most i.
std::int32_t clsConstrainer::KeepSolutionsOnBearing(BinaryAngle bearing, const clsDPoint& origin,
                                                    clsDPoint candidates[2], std::int32_t count) {
    const double b = NormalizeRadiansSigned(BinaryAngleToRadians(bearing));
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < count && i < 2; ++i) {
        const double a = NormalizeRadiansSigned(std::atan2(candidates[i].y - origin.y, candidates[i].x - origin.x));
        // The difference is wrapped too: due west reads pi or -pi as rounding has it.
        if (std::fabs(NormalizeRadiansSigned(a - b)) < BILATERATION_BEARING_TOLERANCE)
            candidates[kept++] = candidates[i];
    }
    return kept;
}

// Returns the number of solutions found (1 or 2) even though only one is applied, 0 when the
// geometry has none, and BILATERATION_NOT_APPLICABLE when the ends do not meet or the move is
// refused.
std::uint16_t clsConstrainer::Solve(double targetLength, double otherLength, BinaryAngle targetBearing,
                                    BinaryAngle otherBearing, std::uint8_t cycle, std::int32_t mode) {
    if (!m_pTarget || m_pDependents->GetCount() < 1) return BILATERATION_NOT_APPLICABLE;
    clsDrawnObject* first = nullptr;
    m_pDependents->GetAt(0, &first);
    const auto* other = static_cast<const clsDimension*>(first);
    clsDPoint centres[2];
    bool reversed = false;
    if (!other || !FindFixedEnds(m_pTarget, other, centres, &reversed)) return BILATERATION_NOT_APPLICABLE;

    // A length that is negative or no number has no solution (a circle's radius squared
    // would hide the sign).
    const auto noLength = [](double length) { return !(length >= 0.0) || !std::isfinite(length); };
    // Only lengths the mode uses are checked; the others arrive as placeholder zeros. A given
    // length of zero passes.
    const bool targetLengthGiven = mode == BILATERATE_LENGTHS || mode == BILATERATE_LENGTH_BEARING;
    const bool otherLengthGiven = mode == BILATERATE_LENGTHS || mode == BILATERATE_BEARING_LENGTH;
    if ((targetLengthGiven && noLength(targetLength)) || (otherLengthGiven && noLength(otherLength))) return 0;

    clsDPoint candidates[2];
    std::int32_t count = 0;
    switch (mode) {
        case BILATERATE_LENGTHS: {
            // Radii and centres pair up by index: the target's length goes with its own start, the
            // other's length with its far end.
            const double radii[2] = {targetLength, otherLength};
            count = IntersectCircles(centres, radii, candidates);
            break;
        }
        case BILATERATE_BEARINGS: {
            clsLine targetLine, otherLine;
            targetLine.SetPolar(centres[0], targetBearing);
            otherLine.SetPolar(centres[1], otherBearing);
            if (targetLine.Intersect(otherLine, &candidates[0])) count = 1;
            break;
        }
        case BILATERATE_LENGTH_BEARING: {
            count = CutLineWithCircle(centres[1], otherBearing, centres[0], targetLength, candidates);
            // The shared point lies behind the other's bearing when it is the other's start;
            // unsigned so that the half turn wraps.
            const auto behind = static_cast<BinaryAngle>(static_cast<std::uint32_t>(otherBearing) - 0x80000000u);
            // The half turn in 32 bits: 0x20000000 becomes 0xA0000000, and 0xA0000000 wraps back
            // to 0x20000000.
            const BinaryAngle along = reversed ? behind : otherBearing;
            count = KeepSolutionsOnBearing(along, centres[1], candidates, count);
            break;
        }
        case BILATERATE_BEARING_LENGTH: {
            count = CutLineWithCircle(centres[0], targetBearing, centres[1], otherLength, candidates);
            // No reversal is needed here: the shared point is always the target's end, so it lies
            // ahead of centres[0] along the target's bearing.
            count = KeepSolutionsOnBearing(targetBearing, centres[0], candidates, count);
            break;
        }
        default: break;
    }
    // Leaves before BracketChange, so a case without solution sends no notification and touches no
    // undo.
    if (count <= 0) return 0;

    const clsFeaturePointRef endRef = m_pTarget->GetEndRef();
    const clsDPoint present = endRef.GetPoint();
    clsDPoint moved = candidates[0];
    if (count >= 2) {
        const double d0 = present.Distance(candidates[0]);
        const double d1 = present.Distance(candidates[1]);
        const double tolerance = 10.0 * present.GetPrecisionStep();
        const bool nearer0 = d0 < d1;
        // Normally the nearer solution wins, and on a tie the second. With cycle set and the end
        // already on one of them, the farther is taken: distances 0 and 6 choose candidates[1], so
        // repeated calls can alternate. The tolerance of ten precision steps absorbs rounding of
        // the stored point.
        if (cycle && (d0 < tolerance || d1 < tolerance))
            moved = nearer0 ? candidates[1] : candidates[0];
        else
            moved = nearer0 ? candidates[0] : candidates[1];
    }
    // The construction is in plan: the point keeps its height.
    moved.z = present.z;

    // Must be matched by the closing call below. The refusals in between therefore set result and
    // fall through; an early return would leave the dimensions suspended.
    BracketChange(true, true);
    std::uint16_t result = static_cast<std::uint16_t>(count);
    clsCoreDoc* doc = GetCurrentDoc();
    // Only features move by vertex or position; an end on nothing, or on no feature, is as
    // good as a refusal.
    auto* feature = dynamic_cast<clsFeature*>(endRef.GetObject());
    if (!doc || !feature) {
        result = BILATERATION_NOT_APPLICABLE;
    } else if (m_pTarget->GetEffect() == DIM_EFFECT_MOVE_FEATURE && !m_pTarget->IsFeatureInternal()) {
        // In plan only, so that the heights stay as they are.
        const clsDPoint offset(moved.x - present.x, moved.y - present.y, 0.0);
        Rectangle before;
        feature->GetBounds(&before);
        // The same box shifted by the offset: both the place the feature leaves and the one it
        // enters must be editable.
        const Rectangle after(clsDPoint(before.MinX() + offset.x, before.MinY() + offset.y), before.Width(),
                              before.Height());
        if (!doc->CheckFeatureEditable(feature, before, false) || !doc->CheckFeatureEditable(feature, after, false)) {
            result = BILATERATION_NOT_APPLICABLE;
        } else {
            clsDPoint position;
            feature->GetPosition(&position);
            clsUndoManager& undo = doc->GetUndoManager();
            undo.Begin(UNDO_MOVE_FEATURE);
            // Recorded before the move, with the position read beforehand, because afterwards the
            // old position could no longer be read from the feature.
            undo.Add(new clsPointUndo(doc, feature, position, UNDO_WHOLE_OBJECT));
            // The whole feature shifts by the offset of the end point: an end going from (10, 5)
            // to (12, 4) moves the position by (2, -1).
            feature->MovePositionTo(position + offset);
            undo.End();
        }
    } else {
        const std::int32_t vertex = endRef.GetVertexIndex();
        // A reference that lost its vertex has nothing to move.
        if (vertex < 0 || vertex >= feature->GetCount() ||
            !doc->CheckVertexMoveAllowed(feature, vertex, present, moved, false)) {
            result = BILATERATION_NOT_APPLICABLE;
        } else {
            clsUndoManager& undo = doc->GetUndoManager();
            undo.Begin(UNDO_MOVE_NODE);
            undo.Add(new clsPointUndo(doc, feature, present, vertex));
            // By key: attaching by object would look for the new point among the old ones.
            clsFeaturePointRef to;
            to.Set(moved, feature->GetAreaID(), feature->GetID(), vertex);
            feature->MovePointTo(to);
            undo.End();
        }
    }
    BracketChange(false, true);
    // Sent after the suspension has ended, and also when the move was refused.
    NotifyDependents(NOTIFY_DIMENSION_CHANGED);
    return result;
}

// A redraw goes out once, through the target, with the union of all bounds. A change goes to each
// dependent first and to the target last. Other codes do nothing.
void clsConstrainer::NotifyDependents(std::int32_t code) {
    if (!m_pTarget) return;
    const std::vector<clsDimension*> dependents = DimensionsOf(m_pDependents.get());
    if (code == NOTIFY_REDRAW) {
        Rectangle area;
        m_pTarget->GetBounds(&area);
        for (clsDimension* d : dependents) {
            Rectangle bounds;
            d->GetBounds(&bounds);
            area.Union(bounds);
        }
        m_pTarget->Notify(NOTIFY_REDRAW, &area);
    } else if (code == NOTIFY_DIMENSION_CHANGED) {
        for (clsDimension* d : dependents) d->Notify(NOTIFY_DIMENSION_CHANGED, d);
        m_pTarget->Notify(NOTIFY_DIMENSION_CHANGED, m_pTarget);
    }
}

// The opening redraw is sent before suspending and covers the old bounds; the closing one is sent
// after resuming and covers the new. The dependents must stay the same between the two calls, or
// suspended and resumed dimensions would not match.
void clsConstrainer::BracketChange(bool begin, bool redraw) {
    if (!m_pTarget) return;
    if (begin && redraw) NotifyDependents(NOTIFY_REDRAW);
    for (clsDimension* d : DimensionsOf(m_pDependents.get())) {
        if (begin)
            d->SuspendNotifications();
        else
            d->ResumeNotifications();
    }
    if (begin)
        m_pTarget->SuspendNotifications();
    else
        m_pTarget->ResumeNotifications();
    if (!begin && redraw) NotifyDependents(NOTIFY_REDRAW);
}
