// The intersection point from taps: the crossing of the lines or features the taps pick,
// confirmed by the host before it is handed back. Nothing in the document changes.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/COREDOC_internal.h"
#include "core/document/COREDTAP_internal.h"
#include "core/document/GRAF.h"
#include "core/document/SELECTN.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/POLYLINE.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/LINE.h"

double PointDistance(double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

namespace {

// The hit mode of the searches under a tap.
constexpr std::int16_t PICK_MODE = 1;

// Where parallel lines meet.
const clsDPoint kNowhere(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE);

bool IsNowhere(const clsDPoint& p) { return IsNullOrdinate(p.x) || IsNullOrdinate(p.y); }

// The value of the host's question about a crossing: its angle in degrees, 0 to 180.
double CrossingDegrees(BinaryAngle angle) { return std::fabs(std::fmod(BinaryAngleToDegrees(angle), 180.0)); }

bool HostConfirmsAngle(clsCoreDoc* doc, BinaryAngle angle) {
    return coredoc::HostAccepts(doc, QUERY_INTERSECTION, -1.0, CrossingDegrees(angle));
}

bool IsSelected(const clsCoreDoc* doc, const clsDrawnObject* feature) {
    const clsSelection* active = doc->GetActiveSelection();
    return active && active->Contains(feature);
}

// Narrows the query's hits to the wanted count: 0 when it could.
std::int32_t Narrow(clsHitQuery* query, std::int32_t wanted) {
    clsHitSearch search;
    search.count = wanted;
    return query->Search(&search);
}

// A list of 32-bit class IDs for KeepResultsOfClasses.
struct ClassList {
    clsList ids{static_cast<std::int16_t>(sizeof(std::int32_t)), nullptr};
    ClassList(std::initializer_list<std::int32_t> classes) {
        for (const std::int32_t id : classes) ids.Add(&id);
    }
};

// The crossings of one category: the first point, how many differ from it and the widest
// angle among them.
struct Tally {
    std::int32_t count = 0;
    clsDPoint point;
    BinaryAngle widest = 0;
    void Add(const clsDPoint& p, BinaryAngle angle) {
        if (count == 0) point = p;
        if (count == 0 || !(p == point)) ++count;
        widest = std::max(widest, angle);
    }
};

// The best category wins when it has exactly one point; a lower one only when every
// higher one has none. 0 with the point confirmed, or the status.
std::int32_t ChooseAndConfirm(clsCoreDoc* doc, const std::vector<Tally>& categories, clsDPoint* point) {
    for (auto c = categories.rbegin(); c != categories.rend(); ++c) {
        if (c->count == 0) continue;
        if (c->count > 1 || IsNowhere(c->point)) return INTERSECT_NONE;
        if (!HostConfirmsAngle(doc, c->widest)) return INTERSECT_REFUSED_BY_HOST;
        *point = c->point;
        return DOC_DONE;
    }
    return INTERSECT_NONE;
}

// ---- Two lines picked by two taps ----

struct PickedLine {
    clsLine line;
    bool selected;
};

// The straight lines tap i picks: the segment nearest the tap of each polyline or polygon,
// the line from first to last point of anything else. 0, or -19.
std::int32_t LinesUnderTap(clsCoreDoc* doc, std::int32_t tap, std::vector<PickedLine>* lines) {
    const Rectangle rect = doc->TapsGetHitRectangle(tap);
    clsFeatureList results;
    {
        clsHitQuery query(&results, PICK_MODE);
        coredtap::FindUnderRect(doc, &query, rect);
        for (const std::int32_t id : {CLASSID_CIRCULAR_ARC, CLASSID_DIMENSION, CLASSID_TEXT, CLASSID_SYMBOL})
            query.DropResultsOfClass(id);
        Narrow(&query, 1);
    }
    if (results.GetCount() == 0) {
        // Only where nothing else lies is a dimension's line taken.
        clsHitQuery query(&results, PICK_MODE);
        coredtap::FindUnderRect(doc, &query, rect);
        const ClassList linesAndDimensions{CLASSID_POLYLINE, CLASSID_DIMENSION};
        query.KeepResultsOfClasses(&linesAndDimensions.ids);
        if (Narrow(&query, 1) != 0) return LINE_NOT_FOUND;
    }
    if (results.GetCount() > INTERSECT_MOST_PICKED) return LINE_NOT_FOUND;

    const clsDPoint at = doc->TapsRetrieve(tap);
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; results.GetAt(i, &object) == 0; ++i) {
        if (!object) continue;
        const std::int32_t classID = object->GetClassID();
        clsDPoint a, b;
        if (classID == CLASSID_POLYLINE || classID == CLASSID_NT_POLYGON) {
            const auto* feature = dynamic_cast<const clsFeature*>(object);
            const std::int32_t s = feature ? feature->SegmentNearest(at, nullptr, nullptr, false) : -1;
            if (s < 0) continue;
            // The segment runs on within the ring that holds it.
            object->GetVertex(s, &a);
            object->GetVertex(clsPartRange::Of(object, s).Normalize(s + 1), &b);
            lines->push_back({clsLine(a, b), IsSelected(doc, object)});
        } else {
            object->GetFirstPoint(&a);
            object->GetLastPoint(&b);
            lines->push_back({clsLine(a, b), false});
        }
    }
    return DOC_DONE;
}

std::int32_t TwoPickedLines(clsCoreDoc* doc, clsDPoint* point) {
    std::vector<PickedLine> newer, older;
    for (std::int32_t tap = 0; tap < 2; ++tap) {
        const std::int32_t status = LinesUnderTap(doc, tap, tap == 0 ? &newer : &older);
        if (status != DOC_DONE) return status;
    }
    // By the number of selected lines in the pair.
    std::vector<Tally> categories(3);
    for (const PickedLine& a : older) {
        for (const PickedLine& b : newer) {
            clsDPoint crossing;
            if (!a.line.Intersect(b.line, &crossing)) crossing = kNowhere;
            const BinaryAngle angle = LineAngleBetween(a.line.GetBinaryAngle(), b.line.GetBinaryAngle());
            categories[(a.selected ? 1 : 0) + (b.selected ? 1 : 0)].Add(crossing, angle);
        }
    }
    return ChooseAndConfirm(doc, categories, point);
}

// ---- Features crossing near one tap ----

// Every listed class's results at the rectangle, narrowed to the wanted count: 0 when they
// could be.
std::int32_t PickCrossing(clsCoreDoc* doc, const Rectangle& rect, const ClassList& classes, std::int32_t wanted,
                          clsFeatureList* results) {
    results->RemoveAll();
    clsHitQuery query(results);
    coredtap::FindUnderRect(doc, &query, rect);
    query.KeepResultsOfClasses(&classes.ids);
    return Narrow(&query, wanted);
}

// The distance from the centre to the line through a side of the triangle, by the law of
// cosines at the side's near end.
double SideDistance(const clsDPoint& centre, const clsDPoint& nearEnd, const clsDPoint& farEnd) {
    const double a = PointDistance(centre.x, centre.y, farEnd.x, farEnd.y);
    const double b = PointDistance(nearEnd.x, nearEnd.y, centre.x, centre.y);
    const double c = PointDistance(nearEnd.x, nearEnd.y, farEnd.x, farEnd.y);
    if (b * c == 0.0) return 0.0;
    // Rounding takes the cosine of a flat triangle just past 1, where acos has no value.
    const double cosine = std::clamp((a * a - b * b - c * c) / (-2.0 * b * c), -1.0, 1.0);
    return b * std::sin(std::acos(cosine));
}

std::int32_t FeaturesCrossingNearTap(clsCoreDoc* doc, std::int32_t n, clsDPoint* point) {
    if (n != 2 && n != 3) return INTERSECT_BAD_FORM;
    Rectangle rect = doc->TapsGetHitRectangle(0);
    // Three lines rarely meet within a tap: look twice as wide and twice as high.
    if (n == 3) rect.Inflate(rect.Width() / 2, rect.Height() / 2);
    clsFeatureList results;
    if (PickCrossing(doc, rect, {CLASSID_POLYLINE}, n, &results) != 0 &&
        PickCrossing(doc, rect, {CLASSID_POLYLINE, CLASSID_DIMENSION}, n, &results) != 0)
        return INTERSECT_NONE;

    clsDrawnObject* features[3] = {};
    for (std::int32_t i = 0; i < n; ++i)
        if (results.GetAt(i, &features[i]) != 0 || !features[i]) return INTERSECT_NONE;
    clsDPoint crossings[3];
    const std::int32_t pairs = n == 2 ? 1 : 3;
    for (std::int32_t k = 0; k < pairs; ++k) {
        clsSegmentProbe request;
        request.object = features[k];
        request.rect = rect;
        if (features[(k + 1) % n]->IntersectObject(&request) != 0) return INTERSECT_NONE;
        crossings[k] = request.point;
        if (!HostConfirmsAngle(doc, request.angle)) return INTERSECT_REFUSED_BY_HOST;
    }
    if (n == 2) {
        *point = crossings[0];
        return DOC_DONE;
    }

    // The centre of the error triangle, down to a whole unit.
    const clsDPoint& p0 = crossings[0];
    const clsDPoint& p1 = crossings[1];
    const clsDPoint& p2 = crossings[2];
    const clsDPoint centre(std::floor(((p2.x + p1.x) / 2 - p0.x) * 2.0 / 3.0 + p0.x),
                           std::floor(((p2.y + p1.y) / 2 - p0.y) * 2.0 / 3.0 + p0.y));
    const double largest =
        std::max({SideDistance(centre, p0, p1), SideDistance(centre, p0, p2), SideDistance(centre, p1, p2)});
    if (!coredoc::HostAccepts(doc, QUERY_TRILATERATION, -1.0, largest / GetUnitFactor()))
        return INTERSECT_REFUSED_BY_HOST;
    *point = centre;
    return DOC_DONE;
}

// ---- The line through two taps across a feature at the third ----

std::int32_t LineAcrossFeature(clsCoreDoc* doc, clsDPoint* point) {
    const clsDPoint q0 = doc->TapsRetrieve(2);
    const clsDPoint q1 = doc->TapsRetrieve(1);
    const clsDPoint q2 = doc->TapsRetrieve(0);
    const Rectangle rect = doc->TapsGetHitRectangle(0);
    clsFeatureList results;
    {
        clsTapHitQuery query(&results);
        coredtap::FindUnderRect(doc, &query, rect);
        query.KeepResultsOfClass(CLASSID_POLYLINE);
        Narrow(&query, 1);
    }
    if (results.GetCount() == 0) {
        clsDimensionHitQuery query(&results);
        coredtap::FindUnderRect(doc, &query, rect);
        Narrow(&query, 1);
        if (results.GetCount() == 0) return LINE_NOT_FOUND;
    }
    if (results.GetCount() > INTERSECT_MOST_PICKED) return LINE_NOT_FOUND;

    const Rectangle everywhere(clsDPoint(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()),
                               clsDPoint(std::numeric_limits<double>::max(), std::numeric_limits<double>::max()));
    // Category 1: the feature is selected.
    std::vector<Tally> categories(2);
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; results.GetAt(i, &object) == 0; ++i) {
        if (!object) continue;
        std::unique_ptr<clsList> crossings(NewIntersectionCollector());
        clsSegmentProbe probe;
        probe.start = q0;
        probe.end = q1;
        probe.rect = everywhere;
        probe.infinite = 1;
        probe.collector = crossings.get();
        clsDPoint found = kNowhere;
        BinaryAngle angle = 0;
        if (object->IntersectSegment(&probe) == 0) {
            found = probe.point;
            angle = probe.angle;
        }
        if (crossings->GetCount() > 1) {
            // Of several crossings the one nearest the feature's tap; the first of equals.
            clsIntersectionEntry entry;
            double nearest = std::numeric_limits<double>::infinity();
            for (std::int32_t k = 0; crossings->GetAt(k, &entry) == 0; ++k) {
                const double d = entry.point.Distance(q2);
                if (d >= nearest) continue;
                nearest = d;
                found = entry.point;
                angle = entry.angle;
            }
        }
        categories[IsSelected(doc, object) ? 1 : 0].Add(found, angle);
    }
    return ChooseAndConfirm(doc, categories, point);
}

// ---- Two lines through four taps ----

std::int32_t LinesThroughFourTaps(clsCoreDoc* doc, clsDPoint* point) {
    const clsLine a(doc->TapsRetrieve(3), doc->TapsRetrieve(2));
    const clsLine b(doc->TapsRetrieve(1), doc->TapsRetrieve(0));
    clsDPoint crossing;
    if (!a.Intersect(b, &crossing)) return INTERSECT_NONE;
    const auto turn = static_cast<BinaryAngle>(static_cast<std::uint32_t>(a.GetBinaryAngle()) -
                                               static_cast<std::uint32_t>(b.GetBinaryAngle()));
    if (!HostConfirmsAngle(doc, turn)) return INTERSECT_REFUSED_BY_HOST;
    *point = crossing;
    return DOC_DONE;
}

}  // namespace

clsDPoint clsCoreDoc::Intersect(clsDPoint* out, std::int32_t n) {
    SetErrorStatus(DOC_DONE);
    const std::int32_t taps = TapCount();
    clsDPoint found;
    std::int32_t status;
    if (taps == 0)
        status = CAPTURE_TOO_FEW;
    else if (taps < 3 || n == 3)
        status = taps == 2 && n == 2 ? TwoPickedLines(this, &found) : FeaturesCrossingNearTap(this, n, &found);
    else
        status = taps == 3 ? LineAcrossFeature(this, &found) : LinesThroughFourTaps(this, &found);
    SetErrorStatus(status);
    // The answer carries x and y alone, at the empty point's precision; a failure answers
    // the empty point itself.
    clsDPoint point;
    if (status == DOC_DONE) {
        point.x = found.x;
        point.y = found.y;
        point.Round();
    }
    if (out) *out = point;
    return point;
}
