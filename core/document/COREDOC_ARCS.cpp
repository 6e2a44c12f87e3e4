// The document's circle and arc makers. Without true arcs a circle or arc is a polyline of
// ARC_POLYLINE_POINTS points along it; the circular-arc feature class comes later, so with
// true arcs on nothing is made yet.
#include <cmath>

#include "core/document/COREDOC.h"
#include "core/objects/POLYLINE.h"
#include "orbel/GEORECT_ARC.h"

namespace {

// A radius that is negative, infinite or not a number makes no circle.
bool IsUsableRadius(double radius) { return std::isfinite(radius) && radius >= 0.0; }

// The points of the arc request, as a polyline with ID 0; null when none come out.
clsFeature* PolylineAlong(EllipticalArcSpec* spec, bool closed) {
    clsDPoint points[ARC_POLYLINE_POINTS];
    spec->points = points;
    spec->byCount = 1;
    spec->count = ARC_POLYLINE_POINTS;
    spec->circle = 1;
    if (ArcToPoints(spec) != 0 || spec->count <= 0) return nullptr;
    return new clsPolyline(0, spec->count, points, closed);
}

}  // namespace

clsFeature* clsCoreDoc::NewCircle(const clsDPoint& centre, double radius) {
    // Circular-arc features come with their own class.
    if (UseTrueArcs() || !IsUsableRadius(radius)) return nullptr;
    EllipticalArcSpec spec;
    spec.centre = centre;
    spec.a = radius;
    spec.b = radius;
    spec.start = WHOLE_ELLIPSE_START;
    spec.end = WHOLE_ELLIPSE_END;
    return PolylineAlong(&spec, true);
}

// The two angles are the arc's ends, low then high as the tap operations pass them; the
// flag `shorter` set asks for the shorter of the two arcs between them, clear for the
// longer. The points run counter-clockwise along the chosen arc.
clsFeature* clsCoreDoc::NewArc(const clsDPoint& centre, double radius, std::int32_t low, std::int32_t high,
                               std::uint8_t shorter) {
    // Circular-arc features come with their own class.
    if (UseTrueArcs() || !IsUsableRadius(radius)) return nullptr;
    EllipticalArcSpec spec;
    spec.centre = centre;
    spec.a = radius;
    spec.b = radius;
    spec.start = high;
    spec.end = low;
    spec.minor = shorter ? 1 : 0;
    return PolylineAlong(&spec, false);
}
