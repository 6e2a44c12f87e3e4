// The rectangle graphic: geometry, handles and the framed-box drawing.
#include "pagecomposer/RECTGR.h"

#include <utility>

#include "orbel/GEORECT.h"
#include "pagecomposer/STYLEDRAW.h"
#include "platform/gdi/gdi.h"

namespace pagecomposer {
namespace {

// Sides closer than this to their opposite side do not move.
constexpr double kMinSide = 1.0;

clsDPoint PlainPoint(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// The corners in order, reversed when c2 is not strictly left of c0 to c1.
void NormaliseInPlace(clsDPoint (&c)[4]) {
    const clsSegment base(c[0], c[1]);
    // Only c2 is tested, so c3 is taken to lie on the same side. Clockwise corners (0,10),
    // (10,10), (10,0), (0,0) become (0,0), (10,0), (10,10), (0,10): the outline stays, but the old
    // top side now counts as the bottom and the handle numbers change with it.
    if (base.SideOf(c[2]) != 0) {
        std::swap(c[0], c[3]);
        std::swap(c[1], c[2]);
    }
}

// Where the two lines cross; the corner keeps its place when they are parallel.
void MoveToCrossing(clsDPoint* corner, const clsLine& a, const clsLine& b) {
    // Intersect writes to a copy, so a failed crossing cannot disturb the corner.
    clsDPoint crossing = *corner;
    if (a.Intersect(b, &crossing)) *corner = crossing;
}

}  // namespace

clsRectGraphic::clsRectGraphic(std::string name) : clsGraphic(std::move(name)) {
    // Four equal corners make the box of no size that SetBoxSize treats as a case of its own.
    for (auto& c : m_Corners) c = PlainPoint(0.0, 0.0);
}

clsRectGraphic::clsRectGraphic(const Rectangle& rect, std::string name) : clsGraphic(std::move(name)) {
    Rectangle r = rect;
    r.Normalize();
    m_Corners[0] = PlainPoint(r.MinX(), r.MinY());
    m_Corners[1] = PlainPoint(r.MaxX(), r.MinY());
    m_Corners[2] = PlainPoint(r.MaxX(), r.MaxY());
    m_Corners[3] = PlainPoint(r.MinX(), r.MaxY());
    NormaliseCorners();
}

clsGraphic* clsRectGraphic::Clone() const {
    // The name is a placeholder that CopyFrom replaces; the new object passes to the caller.
    auto* copy = new clsRectGraphic(std::string("Rect"));
    copy->CopyFrom(*this);
    return copy;
}

clsRectGraphic& clsRectGraphic::CopyFrom(const clsRectGraphic& other) {
    for (int k = 0; k < 4; ++k) m_Corners[k] = other.m_Corners[k];
    clsGraphic::CopyFrom(other);
    return *this;
}

void clsRectGraphic::GetExtent(Rectangle* out) const { *out = Rectangle(m_Corners, 4); }

bool clsRectGraphic::ContainsPoint(const clsDPoint& p) const { return PointInQuadrilateral(p, m_Corners); }

std::int16_t clsRectGraphic::HitTest(const Rectangle& probe) const {
    const clsDPoint corners[4] = {PlainPoint(probe.MinX(), probe.MinY()), PlainPoint(probe.MaxX(), probe.MinY()),
                                  PlainPoint(probe.MaxX(), probe.MaxY()), PlainPoint(probe.MinX(), probe.MaxY())};
    int inside = 0;
    for (const auto& c : corners) inside += ContainsPoint(c) ? 1 : 0;
    if (inside == 0) return -1;
    // With all four probe corners inside, the probe has left the border behind, and an unfilled
    // box counts as a miss there. One to three corners inside give 1 whether or not the box is
    // filled.
    if (inside == 4) return IsFilled(GetStyle()) ? 2 : -1;
    return 1;
}

bool clsRectGraphic::GetHandle(std::int16_t index, clsDPoint* out) const {
    if (index < 0 || index >= 8) return false;
    // Even handles are corners and odd ones the midpoints after them: handle 4 is c2, handle 7
    // lies halfway from c3 round to c0.
    const int k = index / 2;
    if (index % 2 == 0)
        *out = m_Corners[k];
    else
        *out = m_Corners[k].Interpolate(m_Corners[(k + 1) % 4], 0.5);
    return true;
}

void clsRectGraphic::NormaliseCorners() { NormaliseInPlace(m_Corners); }

void clsRectGraphic::GetNormalisedCorners(clsDPoint (&out)[4]) const {
    for (int k = 0; k < 4; ++k) out[k] = m_Corners[k];
    NormaliseInPlace(out);
}

void clsRectGraphic::SetCorners(const clsDPoint (&corners)[4]) {
    // The changing notice goes out while the old corners still stand. Changed then runs with the
    // corners in the order given, and the reordering after it sends no notice of its own.
    Notify(ntGeometryChanging, this);
    for (int k = 0; k < 4; ++k) m_Corners[k] = corners[k];
    Changed();
    NormaliseCorners();
}

BoxSides clsRectGraphic::GetSides() const {
    // Works on a copy, so a box left reversed by a drag still yields its sides properly ordered.
    // Top and bottom both run left to right, left and right both run upwards; SetBoxSize and the
    // scale bar measure from those starting points.
    clsDPoint c[4] = {m_Corners[0], m_Corners[1], m_Corners[2], m_Corners[3]};
    NormaliseInPlace(c);
    return BoxSides{clsSegment(c[3], c[2]), clsSegment(c[0], c[1]), clsSegment(c[0], c[3]), clsSegment(c[1], c[2])};
}

void clsRectGraphic::GetBoxSize(double* width, double* height) const {
    const BoxSides sides = GetSides();
    if (width) *width = sides.bottom.Length();
    if (height) *height = sides.left.Length();
}

void clsRectGraphic::SetBoxSize(double width, double height) {
    // A box of no size at all (a text frame just made) has no sides to slide along, so no
    // handle could move: it grows from its corner along the paper's axes instead, each
    // dimension under the same 1 mm rule.
    if (m_Corners[1].EqualsXY(m_Corners[0]) && m_Corners[2].EqualsXY(m_Corners[0]) &&
        m_Corners[3].EqualsXY(m_Corners[0])) {
        const double w = width > kMinSide ? width : 0.0, h = height > kMinSide ? height : 0.0;
        if (w == 0.0 && h == 0.0) return;
        Notify(ntGeometryChanging, this);
        m_Corners[1].Offset(w, 0.0);
        m_Corners[2].Offset(w, h);
        m_Corners[3].Offset(0.0, h);
        Changed();
        return;
    }
    // Handles 3 and 5 are the right and top sides only in normalised order, the order in which
    // GetSides reports them, so the corners must be put right before either is moved.
    NormaliseCorners();
    const BoxSides sides = GetSides();
    clsDPoint p = sides.bottom.PointAt(sides.bottom.GetStart(), width);
    p.SetPrecision(0);
    MoveHandle(3, p);
    // The sides date from before the first move, which does no harm, as only the line through q
    // counts. A 20 by 10 box at (0,0) set to 30 by 5 gets p (30,0), which takes the right side to
    // x = 30, then q (20,5), which takes the top to y = 5.
    clsDPoint q = sides.right.PointAt(sides.right.GetStart(), height);
    q.SetPrecision(0);
    MoveHandle(5, q);
}

void clsRectGraphic::MoveHandle(std::int16_t index, const clsDPoint& to) {
    if (index < 0 || index >= 8) return;
    clsDPoint current;
    GetHandle(index, &current);
    if (current.EqualsXY(to)) return;
    Notify(ntGeometryChanging, this);
    clsDPoint* c = m_Corners;
    // Wraps the corner number both ways round, so k - 1 at corner 0 gives corner 3.
    auto at = [c](int k) -> clsDPoint& { return c[((k % 4) + 4) % 4]; };
    const int k = index / 2;
    if (index % 2 == 1) {
        const clsLine side(at(k), at(k + 1));
        const clsLine moved = side.ParallelThrough(to);
        // The side moves parallel to itself and its two corners slide along the neighbouring
        // sides, which keep their direction. The distance has no sign, so a side well past the
        // opposite one is accepted too.
        if (moved.DistanceTo(at(k + 2)) > kMinSide) {
            const clsLine before(at(k + 3), at(k)), after(at(k + 1), at(k + 2));
            MoveToCrossing(&at(k), moved, before);
            MoveToCrossing(&at(k + 1), moved, after);
        }
    } else {
        const clsLine a(at(k - 1), at(k)), b(at(k), at(k + 1));
        const clsLine pa = a.ParallelThrough(to), pb = b.ParallelThrough(to);
        const clsLine oppositeB(at(k + 2), at(k + 3)), oppositeA(at(k + 1), at(k + 2));
        // Each direction is judged by itself, so a corner too near one opposite side can still
        // move along the other. In a 20 by 10 box at (0,0), dragging c2 to (25, 0.5) fails farC
        // but passes farD: c2 goes to (25,10) and c1 to (25,0), the height staying 10.
        const bool farC = oppositeB.DistanceTo(to) > kMinSide, farD = oppositeA.DistanceTo(to) > kMinSide;
        if (farC && farD) {
            MoveToCrossing(&at(k), pa, pb);
            MoveToCrossing(&at(k + 3), oppositeB, pa);
            MoveToCrossing(&at(k + 1), oppositeA, pb);
        } else if (farC) {
            MoveToCrossing(&at(k), a, pb);
            MoveToCrossing(&at(k + 1), oppositeA, pb);
        } else if (farD) {
            MoveToCrossing(&at(k), b, pa);
            MoveToCrossing(&at(k + 3), oppositeB, pa);
        }
    }
    // Sent even when the distance rule refused the move, so that the changing notice above has its
    // counterpart. A flipped box keeps its reversed corners here; GetSides and
    // GetNormalisedCorners reorder copies when asked.
    Changed();
}

void clsRectGraphic::MoveTo(const clsDPoint& point) {
    clsDPoint origin;
    GetOrigin(&origin);
    const double dx = point.x - origin.x, dy = point.y - origin.y;
    if (dx == 0.0 && dy == 0.0) return;
    Notify(ntGeometryChanging, this);
    // One offset for all four corners keeps the size and the angle.
    for (auto& c : m_Corners) c.Offset(dx, dy);
    Changed();
}

void clsRectGraphic::Transform(const clsTransform& transform) {
    Notify(ntGeometryChanging, this);
    // A mirroring transform turns the corner order round, and it is not normalised here.
    for (auto& c : m_Corners) c = transform.TransformPoint(c);
    Changed();
}

// ---- framed-box drawing ----

namespace {
enum { kFill, kOutline, kShadow };
}

void clsRectGraphic::DrawCorners(DrawContext& context, const clsDPoint (&corners)[4], int what) {
    platform::gdi::PointL device[4];
    PaperToDevicePoints(context, corners, device, 4);
    if (what == kFill)
        FillFigure(context, GetStyle(), device, 4, true);
    else if (what == kOutline)
        StrokeFigure(context, GetStyle(), device, 4, true);
    else
        ShadowFigure(context, GetStyle(), device, 4, true);
}

void clsRectGraphic::DrawShadow(DrawContext& context) {
    if (!HasShadow(GetStyle())) return;
    const double d = context.shadowOffset;
    clsDPoint shifted[4];
    for (int k = 0; k < 4; ++k) {
        shifted[k] = m_Corners[k];
        // The shift follows the paper's axes, not the box's, so with a positive offset a rotated
        // box too casts its shadow right and down.
        shifted[k].Offset(d, -d);
    }
    DrawCorners(context, shifted, kShadow);
}

void clsRectGraphic::DrawFill(DrawContext& context) {
    // The shadow has to come first so that the fill covers the part under the box; it depends on
    // its own style test, not on the box being filled.
    DrawShadow(context);
    if (IsFilled(GetStyle())) DrawCorners(context, m_Corners, kFill);
}

void clsRectGraphic::DrawOutline(DrawContext& context) {
    if (HasLine(GetStyle())) DrawCorners(context, m_Corners, kOutline);
}

void clsRectGraphic::Draw(DrawContext& context) {
    DrawFill(context);
    DrawOutline(context);
}

}  // namespace pagecomposer
