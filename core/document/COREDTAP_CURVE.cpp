// Taps to curves, circles and arcs: the curved captures of the document.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/TAPCURVE.h"
#include "core/objects/POLYLINE.h"
#include "orbel/GEORECT_ARC.h"

namespace {

// No circle reaches further than the longest distance points measure (the root of their
// guard): the host's "no radius" of 1e308 must not make one whose bounds overflow.
constexpr double LONGEST_RADIUS = 1e77;

// A centre carries the x and y worked out and no height.
clsDPoint CentreAt(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 3); }

// The circle through the three points, worked on copies moved so that their smallest x and
// y lie at 0 (survey coordinates squared would swamp a small circle's digits), its centre
// moved back: 0, or CIRCLE_POINTS_COLLINEAR.
std::int32_t CircleThrough(const clsDPoint* points, clsThreePointCircle* circle) {
    const double dx = std::min({points[0].x, points[1].x, points[2].x});
    const double dy = std::min({points[0].y, points[1].y, points[2].y});
    for (int k = 0; k < 3; ++k) {
        circle->points[k] = points[k];
        circle->points[k].x -= dx;
        circle->points[k].y -= dy;
    }
    const std::int32_t result = CircleFromThreePoints(circle);
    if (result != 0) return result;
    circle->centre = CentreAt(circle->centre.x + dx, circle->centre.y + dy);
    return 0;
}

}  // namespace

std::int32_t clsCoreDoc::TapsToCurve(std::int32_t n, std::int32_t filter) {
    std::vector<clsDPoint> taps = RecentTaps(m_Taps, n, 3);
    if (taps.empty()) return CURVE_TOO_FEW_TAPS;
    const auto m = static_cast<std::int32_t>(taps.size());
    if (!CurvePointsFit(taps.data(), m)) return TAPS_UNFIT_FOR_CURVE;
    std::vector<clsDPoint> points = FitCurveThroughTaps(taps.data(), m);
    if (points.size() < 2) return DOC_FAILED;
    const bool closed = points.size() > 2 && points.front() == points.back();
    if (closed) points.pop_back();
    auto* line = new clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), closed);
    if (const clsThinningLevel* level = ThinningLevel(filter))
        delete line->FilterVertices(level->window, level->minimum, ThinningAngle(*level));
    return AssignNew(this, line, OPERATION_TAPS_TO_CURVE, UNDO_CREATE_CURVE);
}

std::int32_t clsCoreDoc::TapsToCircle(std::int32_t mode, double radius) {
    const double r = std::fabs(radius);
    // Not a number or beyond every distance is as unusable as none.
    if (mode == 1 && !(r > 0.0 && r <= LONGEST_RADIUS)) return CIRCLE_BAD_RADIUS;
    const std::int32_t count = m_Taps.GetCount();
    switch (mode) {
        case 1:
            if (count < 1) return CIRCLE_1_TAP_REQUIRED;
            break;
        case 2:
            if (count < 2) return CIRCLE_2_TAPS_REQUIRED;
            break;
        case 3:
            if (count < 3) return CIRCLE_3_TAPS_REQUIRED;
            break;
        default:
            return DOC_FAILED;
    }
    const std::vector<clsDPoint> taps = RecentTaps(m_Taps, mode, mode);
    clsDPoint centre;
    double size = r;
    if (mode == 1) {
        centre = CentreAt(taps[0].x, taps[0].y);
    } else if (mode == 2) {
        // Two taps at one place give no circle, as a zero radius does not.
        if (taps[0] == taps[1]) return CIRCLE_BAD_RADIUS;
        centre = CentreAt(taps[0].x, taps[0].y);
        size = std::hypot(taps[1].x - taps[0].x, taps[1].y - taps[0].y);
    } else {
        clsThreePointCircle circle;
        if (CircleThrough(taps.data(), &circle) != 0) return DOC_FAILED;
        centre = circle.centre;
        size = circle.radius;
    }
    clsFeature* feature = NewCircle(centre, size);
    if (!feature) return DOC_FAILED;
    return AssignNew(this, feature, OPERATION_TAPS_TO_CIRCLE, UNDO_CREATE_CIRCLE);
}

std::int32_t clsCoreDoc::TapsToArc() {
    const std::vector<clsDPoint> taps = RecentTaps(m_Taps, 3, 3);
    if (taps.empty()) return ARC_TOO_FEW_TAPS;
    clsThreePointCircle circle;
    const std::int32_t fitted = CircleThrough(taps.data(), &circle);
    if (fitted != 0) {
        if (UseTrueArcs()) return fitted;
        auto* line = new clsPolyline(0, 3, taps.data(), false);
        return AssignNew(this, line, OPERATION_TAPS_TO_ARC, UNDO_CREATE_CIRCLE);
    }
    const BinaryAngle a = circle.angles[0], b = circle.angles[1], c = circle.angles[2];
    const BinaryAngle lo = std::min(a, c), hi = std::max(a, c);
    const bool inside = lo <= b && b <= hi;
    const bool underHalf = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) <= 0x7FFFFFFFu;
    // Set when the arc through the middle tap is the shorter of the two between the ends.
    const bool shorter = underHalf == inside;
    clsFeature* feature = NewArc(circle.centre, circle.radius, lo, hi, shorter ? 1 : 0);
    if (!feature) return DOC_FAILED;
    return AssignNew(this, feature, OPERATION_TAPS_TO_ARC, UNDO_CREATE_ARC);
}
