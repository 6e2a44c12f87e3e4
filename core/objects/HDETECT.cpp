/*
 * Decides exactly whether a drawn object touches the query's rectangle, and answers point and
 * segment questions about the objects already found. During a run Deliver passes a candidate to
 * HitTest, which picks a test by class; symbols go on through HitTestSymbol, HitTestShape and
 * HitTestMember, which call each other for nested shapes while a transform carries shape
 * coordinates to the map. The searches further down walk the results list instead, so they need a
 * finished run. Tests read the current rectangle through GetRect and share one point buffer
 * (m_pPoints, m_nCapacity), which the next CopyPointsOut overwrites, so copied points must be used
 * before another object is tested.
 */
#include "core/objects/HDETECT.h"

#include <algorithm>
#include <cmath>

#include "core/automation/OADOC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/MARKSTG.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DXFORM.h"
#include "orbel/GEORECT.h"
#include "orbel/GEORECT_ARC.h"
#include "orbel/LINE.h"

namespace {

// The rectangle's corners: bottom left, bottom right, top right, top left.
void CornersOf(const Rectangle& rect, clsDPoint out[4]) {
    out[0] = rect.BottomLeft();
    out[1] = rect.BottomRight();
    out[2] = rect.TopRight();
    out[3] = rect.TopLeft();
}

// Whether the circle crosses or touches a side of the rectangle at a direction (from the
// centre) within start..end.
bool CircleCrossesSideInRange(const Rectangle& rect, const clsDPoint& centre, double radius, BinaryAngle start,
                              BinaryAngle end) {
    // The circle meets the line of a side (at distance across from the centre) at two points,
    // half either way along it; each counts when it lies on the side itself.
    auto crosses = [&](double across, double lo, double hi, bool horizontal) {
        // Half the chord by Pythagoras: radius 5 and a side 3 from the centre give q = 16 and
        // crossings 4 either way. A tangent gives q = 0 and the same point twice. The negated
        // comparison below also turns away a NaN.
        const double q = radius * radius - across * across;
        if (!(q >= 0)) return false;
        const double half = std::sqrt(q);
        for (const double along : {-half, half}) {
            const double at = (horizontal ? centre.x : centre.y) + along;
            if (!(at >= lo && at <= hi)) continue;
            // The direction is taken from x and y differences. On a horizontal side the way along
            // it is x and the distance across is y; on a vertical side they change places.
            const BinaryAngle direction =
                horizontal ? DirectionToBinaryAngle(along, across) : DirectionToBinaryAngle(across, along);
            if (InCircularRange(start, end, direction)) return true;
        }
        return false;
    };
    // The distances across keep their sign, since the direction of a crossing depends on which
    // side of the centre the rectangle's side lies.
    return crosses(rect.MinY() - centre.y, rect.MinX(), rect.MaxX(), true) ||
           crosses(rect.MaxY() - centre.y, rect.MinX(), rect.MaxX(), true) ||
           crosses(rect.MinX() - centre.x, rect.MinY(), rect.MaxY(), false) ||
           crosses(rect.MaxX() - centre.x, rect.MinY(), rect.MaxY(), false);
}

// Null for a null object as well as for one of another class, so the searches can skip both with
// one check. The cast relies on the class test before it.
clsFeature* AsFeature(clsDrawnObject* object) {
    return object && object->IsKindOf(CLASSID_FEATURE) ? static_cast<clsFeature*>(object) : nullptr;
}

// The rings' edges, the last ring first; an entry that does not fit the points is passed
// over.
bool NTPolygonRingsHit(clsHitQuery& query, const clsNTPolygon* polygon, const clsDPoint* points, std::int32_t n) {
    for (std::int32_t i = polygon->GetRingCount() - 1; i >= 0; --i) {
        const clsRingRange ring = polygon->GetRing(i);
        // Tested before the ring's start is added to the array, so that a range reaching beyond
        // the n copied points is never read.
        if (!ring.LiesWithin(n)) continue;
        // Each ring is closed on itself. Running through the points as one line would add false
        // edges from the end of one ring to the start of the next.
        if (query.HitTestPolyline(points + ring.first, ring.count, true)) return true;
    }
    return false;
}

// The rings' edges; without an edge hit, the inside at the rectangle's centre when the
// interior mode asks for it: always, or for a solid polygon (no property set, or the
// polygon's effective property of the set filled).
bool NTPolygonHit(clsHitQuery& query, clsNTPolygon* polygon, const clsDPoint* points, std::int32_t n) {
    if (NTPolygonRingsHit(query, polygon, points, n)) return true;
    const std::int32_t mode = query.GetInteriorMode();
    if (mode != piAlways && mode != piIfSolid) return false;
    if (mode == piIfSolid) {
        const std::int32_t set = query.GetPropertyFilter();
        if (set != 0x7FFFFFFF) {
            const clsProperty* property = polygon->GetEffectiveProperty(set);
            // A polygon without an effective property in the set counts as unfilled, so only its
            // edges can be hit.
            if (!property || !property->IsFilled()) return false;
        }
    }
    // No tested edge touches the rectangle here, so the rectangle lies entirely on one side of
    // each of them and a single point of it answers for the whole.
    return polygon->ContainsPoint(query.GetRect().Centre());
}

// The text's box, corners in order round it.
void TextCorners(const clsText* text, clsDPoint out[4]) {
    // Relies on the four corner codes being consecutive from bottom left. The order round the box
    // matters, because HitTestText joins neighbouring corners as sides.
    for (std::int32_t i = 0; i < 4; ++i) text->GetCorner(TEXT_CORNER_BOTTOM_LEFT + i, &out[i]);
}

// The end of an arc's sweep; it wraps through the half turn like any binary angle.
BinaryAngle SweepEnd(BinaryAngle start, std::uint32_t sweep) {
    // Added as unsigned numbers, where running past the top is defined and wraps: 0xF0000000 plus
    // 0x20000000 gives 0x10000000. A signed sum could overflow.
    return static_cast<BinaryAngle>(static_cast<std::uint32_t>(start) + sweep);
}

}  // namespace

// The extent on the map of a bitmap that keeps its size on the screen. The placing point goes to
// device coordinates, the shape's bounds are laid round it there, and the result is taken back to
// the map, so it changes with the view. Bounds starting at (-8, -8) round device point (100, 50)
// start at (92, 42).
Rectangle GetBitmapScreenExtent(const clsShape* shape, const clsDPoint& placed, const clsTransform& view) {
    const clsDPoint at = view.TransformPoint(placed);
    Rectangle r = shape ? shape->GetBounds() : Rectangle();
    r.SetOrigin(r.MinX() + at.x, r.MinY() + at.y);
    r = view.InverseTransformRect(r);
    // A view may flip an axis, which would leave the corners in the wrong order for an overlap
    // test.
    r.Normalize();
    return r;
}

// ---- Construction and run ----

clsHitQuery::clsHitQuery(clsFeatureList* results, std::int16_t mode)
    : clsFeatureQuery(results, mode), m_nInteriorMode(PolygonInteriorMode) {}

clsHitQuery::~clsHitQuery() {
    m_pHits.reset();
    // The buffer was filled through CopyPointsOut and so comes from AllocPointArray; it has to go
    // back through the matching function, not through delete.
    FreePointArray(m_pPoints);
}

void clsHitQuery::Begin() {
    clsFeatureQuery::Begin();
    // The list is emptied but not deleted, so a pointer obtained from GetObjectList still names
    // the same list in the next run.
    if (m_pHits) m_pHits->RemoveAll();
}

// The answer is true when the object asked for the run to end. That request and the hit are
// separate: an object that is hit and also asks to stop is still recorded first.
bool clsHitQuery::Deliver(clsDrawnObject* object) {
    bool proceed = true;
    if (object && HitTest(object, &proceed)) {
        if (clsFeatureList* results = GetResults()) results->Add(object);
        // The list holds pointers as its elements, so it is given the address of the pointer, not
        // the object's own address.
        if (m_pHits) m_pHits->Add(&object);
    }
    return !proceed;
}

// Hits are recorded only once this list exists, so it must be asked for before the run whose hits
// are wanted. The query keeps ownership; callers must not delete it.
clsList* clsHitQuery::GetObjectList() {
    if (!m_pHits) m_pHits.reset(new clsList(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr));
    return m_pHits.get();
}

// Narrows the base examination to one class and the kinds derived from it; ANY_CLASS lets every
// non-null object through to the base.
bool clsClassHitQuery::Examine(clsDrawnObject* object) {
    if (!object || (m_nClassID != ANY_CLASS && !object->IsKindOf(m_nClassID))) return false;
    return clsHitQuery::Examine(object);
}

clsClassHitQuery::clsClassHitQuery(std::int32_t classID, clsFeatureList* results, std::int16_t mode)
    : clsHitQuery(results, mode), m_nClassID(classID) {}

bool clsTapHitQuery::Examine(clsDrawnObject* object) {
    if (!object || !object->IsKindOf(CLASSID_FEATURE)) return false;
    return clsHitQuery::Examine(object);
}

bool clsDimensionHitQuery::Examine(clsDrawnObject* object) {
    if (!object || !object->IsKindOf(CLASSID_DIMENSION)) return false;
    return clsHitQuery::Examine(object);
}

// ---- Hit tests ----

bool clsHitQuery::HitTest(clsDrawnObject* object, bool* proceed) {
    // Set before any return, so only a user object's own answer can turn it to false. Callers that
    // merely count or filter pass null and do not hear of a stop request.
    if (proceed) *proceed = true;
    if (!object) return false;
    // Rasters and unturned texts are decided by the candidate step's bounds test alone (an
    // unturned text box is its bounds); dimension grids join with their class; the rest
    // without a case are tested by their points.
    switch (object->GetClassID()) {
    case CLASSID_RASTER:
        return true;
    case CLASSID_TEXT:
    case CLASSID_ANNOTATION:
        if (const auto* text = dynamic_cast<const clsText*>(object)) {
            if (text->GetAngle() == 0) return true;
            clsDPoint corners[4];
            TextCorners(text, corners);
            return HitTestText(corners);
        }
        // An object whose class id says text but which is not a clsText is tested by its points
        // instead.
        break;
    case CLASSID_SYMBOL:
        if (const auto* symbol = dynamic_cast<const clsSymbol*>(object)) {
            clsShape* shape = symbol->GetShape();
            // Without a shape there is nothing to draw round the insertion point, so the point
            // itself must lie in the rectangle.
            if (!shape) {
                clsDPoint position;
                symbol->GetPosition(&position);
                return GetRect().Contains(position);
            }
            switch (shape->GetClassID()) {
            case CLASSID_VECTOR_SHAPE:
            case CLASSID_BITMAP_SHAPE:
            case CLASSID_TEMPLATE_SHAPE:
            case CLASSID_PROXY_SHAPE:
                return HitTestSymbol(symbol, symbol->GetPlacingTransform());
            default:
                // The file and line shown are fixed, not this source's: users know the report by them.
                CoreError("HDETECT", 514, CORE_ERROR, "Unknown shape type!");
                return false;
            }
        }
        break;
    case CLASSID_CIRCULAR_ARC: {
        const auto* arc = static_cast<const clsCircularArc*>(object);
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        arc->GetAngles(&start, &sweep);
        // A sweep of zero stands for the full circle, not for an empty arc. Passed on as an arc it
        // would have equal start and end angles.
        if (sweep == 0) return HitTestCircle(arc->GetCentre(), arc->GetRadius());
        return HitTestArc(arc->GetCentre(), arc->GetRadius(), start, SweepEnd(start, sweep));
    }
    case CLASSID_DIMENSION:
    case CLASSID_NETWORK_DIMENSION_BASE:
    case CLASSID_NETWORK_DIMENSION: {
        const std::int32_t n = object->CopyPointsOut(&m_pPoints, &m_nCapacity);
        // The outline decides first. With no points copied it answers false, and the grid is still
        // tried.
        if (HitTestPolyline(m_pPoints, n, object->IsClosed())) return true;
        const auto* dimension = dynamic_cast<const clsDimension*>(object);
        return dimension && HitTestGrid(dimension);
    }
    case CLASSID_NT_POLYGON: {
        const std::int32_t n = object->CopyPointsOut(&m_pPoints, &m_nCapacity);
        return NTPolygonHit(*this, static_cast<clsNTPolygon*>(object), m_pPoints, n);
    }
    case CLASSID_USER_OBJECT: {
        const auto* user = dynamic_cast<const clsUserObject*>(object);
        IMapSelfHitDetect* self = user ? user->GetSelfHitDetect() : nullptr;
        // An object that brings no hit test of its own leaves the switch and is tested by its
        // points.
        if (!self) break;
        const Rectangle rect = GetRect();
        IMapRectangle* asked = NewMapRectangle(Rectangle(rect.MinX(), rect.MinY(), rect.Width(), rect.Height()));
        if (!asked) return false;
        // A component that fails without writing the answer must not leave a hit behind.
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = self->HitTestRectangle(asked, &answer);
        // Drops the reference held here, after the call has returned; by the rules of COM a
        // component that wants to keep the rectangle takes its own.
        asked->Release();
        // S_FALSE asks the run to end whatever the answer says, so a last object can be a hit and
        // a stop at once. Any other result, failures included, lets the run go on.
        if (hr == S_FALSE && proceed) *proceed = false;
        return answer != VARIANT_FALSE;
    }
    default:
        break;
    }
    const std::int32_t n = object->CopyPointsOut(&m_pPoints, &m_nCapacity);
    return HitTestPolyline(m_pPoints, n, object->IsClosed());
}

// Tests lines, not area: a rectangle lying wholly between grid lines is no hit. The inner lines
// may be missing, in which case the outline alone decides.
bool clsHitQuery::HitTestGrid(const clsDimension* dimension) {
    if (!dimension || !dimension->HasGrid()) return false;
    const Rectangle rect = GetRect();
    if (const clsList* lines = dimension->GetGridLines()) {
        for (std::int32_t i = lines->GetCount() - 1; i >= 0; --i) {
            clsSegment line;
            if (lines->GetAt(i, &line) != LIST_DONE) continue;
            if (rect.SegmentIntersects(line.GetStart(), line.GetEnd())) return true;
        }
    }
    clsDPoint c[4];
    dimension->GetGridOutline(c);
    return rect.SegmentIntersects(c[0], c[1]) || rect.SegmentIntersects(c[1], c[2]) ||
           rect.SegmentIntersects(c[2], c[3]) || rect.SegmentIntersects(c[3], c[0]);
}

// Goes through all the markers the search yields and does not stop at a hit, so with several hits
// the ID of the last one is returned. 0 means none was hit.
std::uint32_t clsHitQuery::HitTestMarkers(clsMarkerSearch* search, const clsMarkerProperty* groups) {
    if (!search) return 0;
    std::uint32_t found = 0;
    clsMarker* marker = nullptr;
    while (search->Next(&marker) == 0) {
        if (!marker) continue;
        if (GetContext().TestMarkerProperty(static_cast<std::int16_t>(marker->GetGroup()), groups) != qryMatch)
            continue;
        clsShape* shape = marker->GetShape();
        const clsDPoint at = marker->GetPosition();
        // With a view transform a bitmap's extent depends on the view, so the marker's stored
        // extent must not rule it out beforehand; HitTestShape works out the screen extent
        // instead.
        const bool screenBitmap = shape && shape->IsKindOf(CLASSID_BITMAP_SHAPE) && GetViewTransform();
        if (!screenBitmap) {
            Rectangle extent;
            if (!GetRect().Overlaps(marker->GetExtent(extent))) continue;
        }
        clsTransform t;
        // Scaling and turning come before the move, so they act about the shape's own origin.
        // After the move they would swing the marker's position as well.
        if (marker->IsTransformed()) t.ScaleRotate(marker->GetScale(), marker->GetScale(), marker->GetAngle());
        t.Translate(at);
        if (HitTestShape(shape, t, at)) found = marker->GetID();
    }
    return found;
}

// The transform must already contain the symbol's own placing. HitTest passes just that;
// HitTestMember passes it combined with the transform of the enclosing shape.
bool clsHitQuery::HitTestSymbol(const clsSymbol* symbol, const clsTransform& t) {
    if (!symbol) return false;
    // The shape's origin placed: the insertion point for a symbol on the map, its image
    // for a symbol inside another's shape.
    return HitTestShape(symbol->GetShape(), t, t.TransformPoint(clsDPoint()));
}

// The transform places the shape's members, while the separate point serves the cases where the
// position alone counts: no shape, a vector shape whose members are all missed, or a bitmap
// without a view.
bool clsHitQuery::HitTestShape(clsShape* shape, const clsTransform& t, const clsDPoint& placed) {
    if (!shape) return GetRect().Contains(placed);
    // A shape that reaches itself through its members or rules would never end.
    if (m_nShapeDepth >= SHAPE_NESTING_LIMIT) return false;
    // Counts the nesting for as long as the call lasts. The destructor takes the step back on
    // every return below; a missed one would use up the limit for later shapes. The count is a
    // member because the recursion passes through HitTestSymbol and HitTestMember.
    struct Depth {
        std::int32_t& n;
        explicit Depth(std::int32_t& count) : n(++count) {}
        ~Depth() { --n; }
    } depth(m_nShapeDepth);

    if (shape->IsKindOf(CLASSID_VECTOR_SHAPE)) {
        const clsFeatureList* members = shape->GetFeatureList();
        clsDrawnObject* member = nullptr;
        for (std::int32_t i = 0; members && members->GetAt(i, &member) == 0; ++i)
            if (member && HitTestMember(member, t)) return true;
        // A vector shape can also be picked at its placing point, even where no member is drawn or
        // the shape has no members.
        return GetRect().Contains(placed);
    }
    if (shape->IsKindOf(CLASSID_BITMAP_SHAPE)) {
        if (const clsTransform* view = GetViewTransform())
            return GetRect().Overlaps(GetBitmapScreenExtent(shape, placed, *view));
        return GetRect().Contains(placed);
    }
    if (shape->IsKindOf(CLASSID_PROXY_SHAPE)) {
        // Each shape the rules choose now, in rule order, placed as the symbol places its own.
        clsList* chosen = static_cast<clsProxyShape*>(shape)->ChooseShape(nullptr);
        bool hit = false;
        clsShape* candidate = nullptr;
        for (std::int32_t i = 0; !hit && chosen && chosen->GetAt(i, &candidate) == 0; ++i)
            hit = candidate && HitTestShape(candidate, t, placed);
        // The list of chosen shapes is this call's to delete. The loop therefore ends through the
        // hit flag, as a return from inside it would leak the list.
        delete chosen;
        return hit;
    }
    return false;
}

// The counterpart of HitTest for an object inside a shape: its geometry is in shape coordinates
// and is carried to the map before testing. Members get no bounds test first, so texts are tested
// by their box here, turned or not.
bool clsHitQuery::HitTestMember(clsDrawnObject* member, const clsTransform& t) {
    switch (member->GetClassID()) {
    case CLASSID_TEXT:
    case CLASSID_ANNOTATION:
        // Turned by the symbol, so the box is tested whatever the text's own angle.
        if (const auto* text = dynamic_cast<const clsText*>(member)) {
            clsDPoint corners[4];
            TextCorners(text, corners);
            t.TransformPointsInPlace(corners, 4);
            return HitTestText(corners);
        }
        break;
    case CLASSID_SYMBOL:
        if (const auto* symbol = dynamic_cast<const clsSymbol*>(member)) {
            // Differs from HitTest on purpose of place: inside a shape, a symbol without a shape
            // of its own adds nothing to hit.
            if (!symbol->GetShape()) return false;
            clsTransform inner = symbol->GetPlacingTransform();
            // The member's own placing applies first and the enclosing transform after it. The
            // other order would place the inner symbol in map coordinates and then move it again.
            inner.Multiply(t);
            return HitTestSymbol(symbol, inner);
        }
        break;
    case CLASSID_CIRCULAR_ARC: {
        const auto* arc = static_cast<const clsCircularArc*>(member);
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        arc->GetAngles(&start, &sweep);
        clsDPoint centre = arc->GetCentre();
        double radius = arc->GetRadius();
        if (sweep == 0) return HitTestCircle(t.TransformPoint(centre), radius * t.GetScale());
        TransformArc(&centre, &radius, &start, sweep, t);
        // The end is worked out only now, because TransformArc has rewritten the start along with
        // the centre and radius.
        return HitTestArc(centre, radius, start, SweepEnd(start, sweep));
    }
    case CLASSID_NT_POLYGON: {
        // Edges only: the inside of a shape's polygon is not tested.
        const std::int32_t n = member->CopyPointsOut(&m_pPoints, &m_nCapacity);
        if (n > 0) t.TransformPointsInPlace(m_pPoints, n);
        return NTPolygonRingsHit(*this, static_cast<const clsNTPolygon*>(member), m_pPoints, n);
    }
    default:
        break;
    }
    const std::int32_t n = member->CopyPointsOut(&m_pPoints, &m_nCapacity);
    // Changes the query's copy, not the member's stored points, so the same shape can be tested
    // again for another symbol.
    if (n > 0) t.TransformPointsInPlace(m_pPoints, n);
    return HitTestPolyline(m_pPoints, n, member->IsClosed());
}

// Tests the line only, so a rectangle wholly inside a closed outline is not a hit. Four closed
// points give the segments 0-1, 1-2, 2-3 and the closing 3-0; open, the last one is left out.
bool clsHitQuery::HitTestPolyline(const clsDPoint* points, std::int32_t count, bool closed) {
    if (!points || count <= 0) return false;
    const Rectangle rect = GetRect();
    // One point is tested as the point, closed or not: a single-point list never keeps the
    // closed flag, so only this makes a one-point object hitable at all.
    if (count == 1) return rect.SegmentIntersects(points[0], points[0]);
    for (std::int32_t i = 0; i + 1 < count; ++i)
        if (rect.SegmentIntersects(points[i], points[i + 1])) return true;
    return closed && rect.SegmentIntersects(points[count - 1], points[0]);
}

// Unlike an outline, a text counts as a filled box. When no side is touched, the rectangle can
// still lie entirely inside, which holds only if all four of its corners do, so one corner outside
// settles it.
bool clsHitQuery::HitTestText(const clsDPoint corners[4]) {
    const Rectangle rect = GetRect();
    if (rect.SegmentIntersects(corners[0], corners[1]) || rect.SegmentIntersects(corners[1], corners[2]) ||
        rect.SegmentIntersects(corners[2], corners[3]) || rect.SegmentIntersects(corners[0], corners[3]))
        return true;
    clsDPoint own[4];
    CornersOf(rect, own);
    for (const clsDPoint& c : own)
        if (!PointInQuadrilateral(c, corners)) return false;
    return true;
}

bool clsHitQuery::HitTestCircle(const clsDPoint& centre, double radius) {
    const Rectangle rect = GetRect();
    // The centre can be picked like the outline, so a small rectangle there hits even a large
    // circle.
    if (rect.Contains(centre)) return true;
    clsDPoint corners[4];
    CornersOf(rect, corners);
    int inside = 0;
    for (const clsDPoint& c : corners)
        if (centre.Distance(c) <= radius) ++inside;
    // A disc is convex: with all four corners in it the whole rectangle is inside, away from the
    // outline. With some in and some out, a side must cross the outline.
    if (inside == 4) return false;
    if (inside > 0) return true;
    // Every corner outside: the outline still cuts a side when the rectangle's point
    // nearest the centre lies within the radius.
    const clsDPoint nearest(std::clamp(centre.x, rect.MinX(), rect.MaxX()),
                            std::clamp(centre.y, rect.MinY(), rect.MaxY()));
    // For centre (0, 0), radius 5 and a rectangle from (4, -10) to (8, 10), every corner is more
    // than 10 away, but the nearest point (4, 0) is only 4 away, so it is a hit. The clamping
    // needs a rectangle whose minimum does not exceed its maximum.
    return centre.Distance(nearest) <= radius;
}

bool clsHitQuery::HitTestArc(const clsDPoint& centre, double radius, BinaryAngle start, BinaryAngle end) {
    const Rectangle rect = GetRect();
    if (rect.Contains(centre)) return true;
    clsDPoint corners[4];
    CornersOf(rect, corners);
    int inside = 0;
    bool inRange = false;
    for (const clsDPoint& c : corners) {
        // Only corners within the circle are looked at further; the negated comparison puts a NaN
        // distance outside.
        if (!(centre.Distance(c) <= radius)) continue;
        ++inside;
        // Once one corner lies in the arc's range the answer stays true, but the loop goes on
        // because the count of inside corners is still needed below.
        if (!inRange) inRange = InCircularRange(start, end, centre.BinaryAngleTo(c));
    }
    // The rectangle wholly inside the circle: the outline is elsewhere.
    if (inside == 4) return false;
    if (inRange) return true;
    // By the outline: the arc crosses a side within its range, or lies in the rectangle
    // (then its ends do), even where no corner inside the circle lies in its range.
    if (CircleCrossesSideInRange(rect, centre, radius, start, end)) return true;
    return rect.Contains(clsLine::PolarPoint(centre, radius, start)) ||
           rect.Contains(clsLine::PolarPoint(centre, radius, end));
}

// ---- Searches ----

std::int32_t clsHitQuery::CountHits() {
    // Counts against the rectangle as it stands now and leaves the results untouched, so Search
    // can call it again after every change of the rectangle.
    clsFeatureList* results = GetResults();
    std::int32_t n = 0;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; results && results->GetAt(i, &object) == 0; ++i)
        if (HitTest(object, nullptr)) ++n;
    return n;
}

// Calls visit for the results in order until it returns true. The count returned includes the
// object that ended the walk, which lets callers compare it with the number they skipped.
template <class Visit>
std::int32_t clsHitQuery::ForEachResult(Visit visit) const {
    clsFeatureList* results = GetResults();
    std::int32_t n = 0;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; results && results->GetAt(i, &object) == 0; ++i) {
        ++n;
        if (visit(object)) break;
    }
    return n;
}

namespace {

// Keeps the smaller distance; an equal one marks the answer ambiguous.
void Consider(clsFeaturePoint* record, bool* found, clsDrawnObject* feature, const clsDPoint& point,
              std::int32_t index, double distance) {
    // Whether anything was found is kept apart from the record, whose distance may still hold an
    // old value. A strictly smaller distance also clears the flag: after 5, 3, 3 it is set, and a
    // following 2 clears it again.
    if (!*found || distance < record->distance) {
        *found = true;
        record->feature = feature;
        record->point = point;
        record->index = index;
        record->distance = distance;
        record->flag = 0;
    } else if (distance == record->distance) {
        record->flag = 1;
    }
}

}  // namespace

std::int32_t clsHitQuery::FindNearestVertex(clsFeaturePoint* record) {
    // The unassigned index means that no single vertex is left out, so an excluded feature is
    // passed over whole.
    return FindNearestOtherVertex(record, UNASSIGNED_LONG);
}

std::int32_t clsHitQuery::FindNearestOtherVertex(clsFeaturePoint* record, std::int32_t vertex) {
    record->feature = nullptr;
    // Copied because the record is both question and answer: Consider overwrites its point with
    // the best vertex so far, and later features must still be measured from the point asked for.
    const clsDPoint asked = record->point;
    bool found = false;
    ForEachResult([&](clsDrawnObject* object) {
        const clsFeature* feature = AsFeature(object);
        // Plain searches leave the excluded feature out; the other-vertex search looks at
        // it too, less the one vertex.
        if (!feature || (object == record->exclude && vertex == UNASSIGNED_LONG)) return false;
        clsPointPair pair;
        pair.target = asked;
        // Only the excluded feature has its one vertex left out; a vertex of the same index in
        // another feature remains a candidate.
        feature->IndexOfNearest(&pair, object == record->exclude ? vertex : UNASSIGNED_LONG);
        if (pair.index != UNASSIGNED_LONG) Consider(record, &found, object, pair.found, pair.index, pair.distance);
        return false;
    });
    return found ? 0 : -4;
}

std::int32_t clsHitQuery::FindNearestSegment(clsFeaturePoint* record, bool skipTouching) {
    record->feature = nullptr;
    record->flag = 0;
    const clsDPoint asked = record->point;
    bool found = false;
    ForEachResult([&](clsDrawnObject* object) {
        const clsFeature* feature = AsFeature(object);
        if (!feature || object == record->exclude) return false;
        clsDPoint nearest;
        double distance = 0.0;
        const std::int32_t segment = feature->SegmentNearest(asked, &nearest, &distance, skipTouching);
        if (segment >= 0) Consider(record, &found, object, nearest, segment, distance);
        return false;
    });
    return found ? 0 : -4;
}

// Looks for features with a vertex at the record's point. The result is -4 when no object came
// into question, an empty result list included, -3 when some were tested without a match, and 0 on
// a match; the flag tells of more than one.
std::int32_t clsHitQuery::FindCoincident(clsFeaturePoint* record, bool all, bool throughOnly,
                                         clsFeatureList* collect) {
    record->feature = nullptr;
    record->flag = 0;
    std::int32_t skipped = 0;
    std::int32_t matches = 0;
    const std::int32_t total = ForEachResult([&](clsDrawnObject* object) {
        const clsFeature* feature = AsFeature(object);
        if (!feature || object == record->exclude) {
            ++skipped;
            return false;
        }
        clsFeaturePointRef ref;
        ref.Set(record->point, object->GetAreaID(), object->GetID(), UNASSIGNED_LONG);
        if (feature->IndexOf(&ref, POINT_INDEX_START) != PL_DONE) return false;
        const std::int32_t index = ref.GetVertexIndex();
        // An end of an open feature does not pass through the point. In one of 5 vertices, indexes
        // 0 and 4 are turned away, and the feature counts as skipped, not as tested without
        // success.
        if (throughOnly && !feature->IsClosed() && (index == 0 || index == feature->GetCount() - 1)) {
            ++skipped;
            return false;
        }
        ++matches;
        if (collect) collect->Add(object);
        if (matches > 1) record->flag = 1;
        // Without a list the record keeps the first match; with a list it moves on and finally
        // names the last one collected.
        if (matches == 1 || collect) {
            record->feature = object;
            record->index = index;
            record->distance = 0.0;
        }
        if (collect) return false;
        // One match is enough unless all is set, and then the second one is, since it has already
        // set the flag.
        return matches > 1 || !all;
    });
    if (skipped == total) return -4;
    return matches > 0 ? 0 : -3;
}

std::int32_t clsHitQuery::FindCoincidentVertex(clsFeaturePoint* record, bool all) {
    return FindCoincident(record, all, false, nullptr);
}

std::int32_t clsHitQuery::FindFeatureThroughPoint(clsFeaturePoint* record, bool all) {
    return FindCoincident(record, all, true, nullptr);
}

// Returns the list passed in, or a new one that the caller must delete. Without results nothing is
// created, so a null list comes back as null; with results but no match a new list comes back
// empty.
clsFeatureList* clsHitQuery::FindCoincidentVertices(clsFeaturePoint* record, clsFeatureList* list) {
    clsFeatureList* results = GetResults();
    if (!results || results->GetCount() == 0) {
        record->feature = nullptr;
        record->flag = 0;
        return list;
    }
    if (!list) list = new clsFeatureList;
    FindCoincident(record, true, false, list);
    return list;
}

std::int32_t clsHitQuery::FindCoincidentEndVertex(clsFeaturePoint* record) {
    record->feature = nullptr;
    record->flag = 0;
    std::int32_t leftOut = 0;
    bool found = false;
    const std::int32_t total = ForEachResult([&](clsDrawnObject* object) {
        if (object == record->exclude || object->IsKindOf(CLASSID_DIMENSION)) {
            ++leftOut;
            return false;
        }
        const std::int32_t n = object->GetCount();
        // Closed and empty objects have no end to match, but they still count as examined, so they
        // lead to -3 and not to -4.
        if (object->IsClosed() || n <= 0) return false;
        clsDPoint vertex;
        std::int32_t index = -1;
        // The start is tried first, so an object whose two ends both lie at the point reports
        // index 0.
        if (object->GetPoint(0, &vertex) == 0 && vertex == record->point) index = 0;
        else if (object->GetPoint(n - 1, &vertex) == 0 && vertex == record->point) index = n - 1;
        if (index < 0) return false;
        // Every further match sets the flag and then replaces the record, which ends up naming the
        // last match.
        if (found) record->flag = 1;
        found = true;
        record->feature = object;
        record->index = index;
        record->distance = 0.0;
        return false;
    });
    if (leftOut == total) return -4;
    return found ? 0 : -3;
}

std::int32_t clsHitQuery::FindNearestEnd(clsFeaturePoint* record) {
    record->feature = nullptr;
    record->flag = 0;
    clsFeatureList* results = GetResults();
    const std::int32_t count = results ? results->GetCount() : 0;
    clsDrawnObject* candidate = nullptr;
    if (count > 1) {
        // The search runs on a copy, as it would replace the asked point by the nearest vertex,
        // and the distances to both ends are measured from the asked point below.
        clsFeaturePoint nearest = *record;
        if (FindNearestVertex(&nearest) != 0) return -4;
        candidate = nearest.feature;
        record->flag = nearest.flag;
    } else if (count == 1) {
        results->GetAt(0, &candidate);
        // A single result is taken without a distance search, so the exclusion has to be checked
        // here.
        if (candidate == record->exclude) return -4;
    }
    const std::int32_t n = candidate ? candidate->GetCount() : 0;
    if (n <= 0) return -4;
    clsDPoint first, last;
    candidate->GetVertex(0, &first);
    candidate->GetVertex(n - 1, &last);
    const double toFirst = record->point.Distance(first);
    const double toLast = record->point.Distance(last);
    record->feature = candidate;
    // At equal distance the last vertex is chosen. With a single vertex both are the same, and n -
    // 1 gives index 0.
    if (toFirst < toLast) {
        record->point = first;
        record->index = 0;
        record->distance = toFirst;
    } else {
        record->point = last;
        record->index = n - 1;
        record->distance = toLast;
    }
    // First and last vertex of a closed object are not real ends, so the answer is marked as
    // ambiguous.
    if (candidate->IsClosed()) record->flag = 1;
    return 0;
}

std::int32_t clsHitQuery::FindFirstCrossedSegment(clsHitSearch* request) {
    request->found = nullptr;
    const Rectangle rect = GetRect();
    ForEachResult([&](clsDrawnObject* object) {
        if (object == request->exclude) return false;
        const std::int32_t n = object->CopyPointsOut(&m_pPoints, &m_nCapacity);
        for (std::int32_t i = 0; i + 1 < n; ++i) {
            if (!rect.SegmentIntersects(m_pPoints[i], m_pPoints[i + 1])) continue;
            request->found = object;
            // The count field carries the index of the crossed segment here, i meaning from point
            // i to point i + 1; Search uses the same field for a number of objects.
            request->count = i;
            return true;
        }
        return false;
    });
    return request->found ? 0 : -4;
}

// Adds at most one entry per feature, its segment nearest the point. The result is 0 as soon as
// there are results to look at, even if no entry was added.
std::int32_t clsHitQuery::CollectNearestSegments(const clsDPoint& point, clsList* list, bool skipTouching) {
    clsFeatureList* results = GetResults();
    if (!results || results->GetCount() == 0) return -4;
    ForEachResult([&](clsDrawnObject* object) {
        const clsFeature* feature = AsFeature(object);
        if (!feature) return false;
        clsDPoint nearest;
        double distance = 0.0;
        const std::int32_t segment = feature->SegmentNearest(point, &nearest, &distance, skipTouching);
        if (segment < 0) return false;
        const clsFeaturePoint entry(object, nearest, segment, distance);
        if (list) list->Add(&entry);
        return false;
    });
    return 0;
}

std::int32_t clsHitQuery::KeepHits() {
    clsFeatureList* results = GetResults();
    if (!results || results->GetCount() == 0) return -4;
    // The hits are gathered apart and then put back, because removing from the results during the
    // walk would shift the indexes still to come.
    clsFeatureList kept;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; results->GetAt(i, &object) == 0; ++i)
        if (HitTest(object, nullptr)) kept.Add(object);
    results->RemoveAll();
    results->AddList(&kept);
    return results->GetCount() > 0 ? 0 : -4;
}

// Resizes the rectangle until the wanted number of results is hit, then cuts the results down to
// the hits. The count field is the number wanted on entry; it is replaced by the number available
// when there are too few results.
std::int32_t clsHitQuery::Search(clsHitSearch* request) {
    clsFeatureList* results = GetResults();
    if (request->exclude && results) results->Remove(request->exclude);
    request->found = nullptr;
    std::int32_t n = results ? results->GetCount() : 0;
    const std::int32_t wanted = request->count;
    if (n == 0) {
        request->count = 0;
        return -4;
    }
    if (wanted > n) {
        request->count = n;
        return -1;
    }
    Rectangle r = GetRect();
    double w = r.Width(), h = r.Height();
    Rectangle best;
    bool improved = false;
    // Halving steps about the centre: shrink while too many are hit, grow while too few.
    while (n != wanted && std::min(w, h) > 6.0 && std::isfinite(w) && std::isfinite(h)) {
        // The step halves each time, so the search ends: a rectangle 64 wide and high allows steps
        // of 32, 16, 8 and 4, after which the smaller side is no longer above 6. An infinite size
        // would never get smaller, hence the finite check.
        w /= 2;
        h /= 2;
        if (n > wanted) r.Deflate(clsDSize(w, h));
        else r.Inflate(clsDSize(w, h));
        // Must come before the count, since the hit tests read the query's rectangle and not the
        // local one.
        AssignRect(r);
        n = CountHits();
        if (n > wanted) {
            best = r;
            improved = true;
        }
    }
    // When the last step leaves too few hits, the latest rectangle with too many is brought back,
    // so that the caller gets a surplus to choose from.
    if (improved && n < wanted) AssignRect(best);
    // Left until the size is settled: a rectangle that grows again must find objects that a
    // smaller one had missed, so the results stay complete during the loop.
    KeepHits();
    if (n == 1) results->GetAt(0, &request->found);
    return n == wanted ? 0 : -1;
}
