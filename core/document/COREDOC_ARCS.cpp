// The document's circle and arc makers: a circular arc when the document uses true arcs,
// else a polyline of ARC_POLYLINE_POINTS points along it.
#include <algorithm>
#include <cmath>

#include "core/document/COREDOC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "orbel/GEORECT_ARC.h"

namespace {

// A radius that is negative, infinite or not a number makes no circle.
bool IsUsableRadius(double radius) { return std::isfinite(radius) && radius >= 0.0; }

// The points of the arc request, as a polyline with ID 0; null when none come out.
clsFeature* PolylineAlong(EllipticalArcRequest* arc, bool closed) {
    clsDPoint points[ARC_POLYLINE_POINTS];
    arc->points = points;
    arc->byCount = 1;
    arc->count = ARC_POLYLINE_POINTS;
    arc->circle = 1;
    if (ArcToPoints(arc) != 0 || arc->count <= 0) return nullptr;
    return new clsPolyline(0, arc->count, points, closed);
}

// The counter-clockwise sweep from `start` of the arc between the two angles that the arc
// generator draws for them: it orders them as signed numbers and goes the shorter way when
// `shorter` is set, else the longer. False for an empty arc (equal angles, shorter).
bool ArcBetween(BinaryAngle a, BinaryAngle b, bool shorter, BinaryAngle* start, std::uint32_t* sweep) {
    const BinaryAngle lo = std::min(a, b), hi = std::max(a, b);
    const std::uint32_t span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo);
    const bool upward = (span <= 0x7FFFFFFFu) == shorter;
    *start = upward ? lo : hi;
    *sweep = upward ? span : 0u - span;
    // Sweep 0 is a full circle: equal angles make one only when the longer way is asked.
    return *sweep != 0 || !shorter;
}

}  // namespace

clsFeature* clsCoreDoc::NewCircle(const clsDPoint& centre, double radius) {
    if (!IsUsableRadius(radius)) return nullptr;
    if (UseTrueArcs()) return new clsCircularArc(0, centre, radius, 0, 0);
    EllipticalArcRequest arc;
    arc.centre = centre;
    arc.a = radius;
    arc.b = radius;
    arc.start = WHOLE_ELLIPSE_START;
    arc.end = WHOLE_ELLIPSE_END;
    return PolylineAlong(&arc, true);
}

// The two angles are the arc's ends, low then high as the tap operations pass them; the
// flag `shorter` set asks for the shorter of the two arcs between them, clear for the
// longer. The points run counter-clockwise along the chosen arc.
clsFeature* clsCoreDoc::NewArc(const clsDPoint& centre, double radius, std::int32_t low, std::int32_t high,
                               std::uint8_t shorter) {
    if (!IsUsableRadius(radius)) return nullptr;
    if (UseTrueArcs()) {
        BinaryAngle start;
        std::uint32_t sweep;
        if (!ArcBetween(low, high, shorter != 0, &start, &sweep)) return nullptr;
        return new clsCircularArc(0, centre, radius, start, sweep);
    }
    EllipticalArcRequest arc;
    arc.centre = centre;
    arc.a = radius;
    arc.b = radius;
    arc.start = high;
    arc.end = low;
    arc.minor = shorter ? 1 : 0;
    return PolylineAlong(&arc, false);
}
