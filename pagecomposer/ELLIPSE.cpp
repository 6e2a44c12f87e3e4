// The ellipse graphic.
#include "pagecomposer/ELLIPSE.h"

#include <cmath>
#include <utility>

#include "orbel/GEORECT_ARC.h"

namespace pagecomposer {
namespace {

constexpr int kOutlinePoints = 64;

clsDPoint PlainPoint(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

}  // namespace

clsEllipseGraphic::clsEllipseGraphic(std::string name) : clsLineGraphic(std::move(name)) {}

clsEllipseGraphic::clsEllipseGraphic(const Rectangle& rect, std::string name) : clsLineGraphic(std::move(name)) {
    Rectangle r = rect;
    r.Normalize();
    m_Centre = PlainPoint(r.Centre().x, r.Centre().y);
    if (r.Height() <= r.Width()) {
        m_dRadiusA = r.Width() / 2, m_dRadiusB = r.Height() / 2, m_nAngle = 0;
    } else {
        m_dRadiusA = r.Height() / 2, m_dRadiusB = r.Width() / 2, m_nAngle = BINARY_ANGLE_NORTH;
    }
}

clsGraphic* clsEllipseGraphic::Clone() const {
    auto* copy = new clsEllipseGraphic(std::string("Ellipse"));
    copy->CopyFrom(*this);
    return copy;
}

clsEllipseGraphic& clsEllipseGraphic::CopyFrom(const clsEllipseGraphic& other) {
    m_Centre = other.m_Centre;
    m_dRadiusA = other.m_dRadiusA;
    m_dRadiusB = other.m_dRadiusB;
    m_nAngle = other.m_nAngle;
    m_bStale = other.m_bStale;
    clsLineGraphic::CopyFrom(other);
    return *this;
}

void clsEllipseGraphic::SetGeometry(const clsDPoint& centre, double a, double b, BinaryAngle angle) {
    m_Centre = PlainPoint(centre.x, centre.y);
    m_dRadiusA = a, m_dRadiusB = b, m_nAngle = angle;
    m_bStale = true;
}

void clsEllipseGraphic::RegeneratePoints() {
    // One buffer for every ellipse: the outline is copied out at once.
    static clsDPoint buffer[kOutlinePoints];
    EllipticalArcRequest request;
    request.centre = m_Centre;
    request.a = m_dRadiusA;
    request.b = m_dRadiusB;
    request.rotation = m_nAngle;
    request.start = WHOLE_ELLIPSE_START;
    request.end = WHOLE_ELLIPSE_END;
    request.circle = m_dRadiusA == m_dRadiusB ? 1 : 0;
    request.points = buffer;
    request.byCount = 1;
    request.count = kOutlinePoints;
    const std::int32_t answer = ArcToPoints(&request);
    const int n = answer == ARC_INPUT_REFUSED ? 0 : request.count;
    for (int i = 0; i < n; ++i) buffer[i] = PlainPoint(buffer[i].x, buffer[i].y);
    SetPoints(buffer, n);
    clsLineGraphic::Close();
    m_bStale = false;
}

void clsEllipseGraphic::EnsureOutline() const {
    if (m_bStale) const_cast<clsEllipseGraphic*>(this)->RegeneratePoints();
}

void clsEllipseGraphic::GetExtent(Rectangle* out) const {
    EnsureOutline();
    clsLineGraphic::GetExtent(out);
}

std::int16_t clsEllipseGraphic::HitTest(const Rectangle& probe) const {
    EnsureOutline();
    return clsLineGraphic::HitTest(probe);
}

void clsEllipseGraphic::Draw(DrawContext& context) {
    EnsureOutline();
    clsLineGraphic::Draw(context);
}

void clsEllipseGraphic::Axes(double* ax, double* ay, double* bx, double* by) const {
    const double t = BinaryAngleToRadians(m_nAngle);
    *ax = std::cos(t), *ay = std::sin(t);
    // The second axis points a quarter turn clockwise of the first.
    *bx = std::sin(t), *by = -std::cos(t);
}

bool clsEllipseGraphic::GetHandle(std::int16_t index, clsDPoint* out) const {
    if (index < 0 || index > 3) return false;
    double ax, ay, bx, by;
    Axes(&ax, &ay, &bx, &by);
    const double r = index < 2 ? m_dRadiusA : m_dRadiusB;
    const double sign = index % 2 == 0 ? 1.0 : -1.0;
    const double dx = index < 2 ? ax : bx, dy = index < 2 ? ay : by;
    *out = PlainPoint(m_Centre.x + sign * r * dx, m_Centre.y + sign * r * dy);
    return true;
}

void clsEllipseGraphic::MoveHandle(std::int16_t index, const clsDPoint& to) {
    if (index < 0 || index > 3) return;
    Notify(ntGeometryChanging, this);
    double ax, ay, bx, by;
    Axes(&ax, &ay, &bx, &by);
    const double dx = to.x - m_Centre.x, dy = to.y - m_Centre.y;
    if (index < 2)
        m_dRadiusA = std::fabs(dx * ax + dy * ay);
    else
        m_dRadiusB = std::fabs(dx * bx + dy * by);
    m_bStale = true;
    Changed();
}

void clsEllipseGraphic::MoveTo(const clsDPoint& point) {
    Rectangle extent;
    GetExtent(&extent);
    Notify(ntGeometryChanging, this);
    const double dx = point.x - extent.MinX(), dy = point.y - extent.MinY();
    m_Centre.Offset(dx, dy);
    if (!m_bStale) OffsetPoints(dx, dy);
    Changed();
}

void clsEllipseGraphic::Transform(const clsTransform& transform) {
    Notify(ntGeometryChanging, this);
    m_Centre = transform.TransformPoint(m_Centre);
    const double scale = std::hypot(transform.A(), transform.B());
    m_dRadiusA *= scale;
    m_dRadiusB *= scale;
    const BinaryAngle turn = RadiansToBinaryAngle(std::atan2(-transform.B(), transform.A()));
    m_nAngle = static_cast<BinaryAngle>(static_cast<std::uint32_t>(m_nAngle) + static_cast<std::uint32_t>(turn));
    if (!m_bStale) TransformPoints(transform);
    Changed();
}

}  // namespace pagecomposer
