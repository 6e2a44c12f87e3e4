// The rectangle graphic's geometry.
#include "pagecomposer/RECTGR.h"

#include <utility>

namespace pagecomposer {

clsRectGraphic::clsRectGraphic(std::string name) : clsGraphic(std::move(name)) {
    for (auto& c : m_Corners) c = clsDPoint(0.0, 0.0, UNASSIGNED_DOUBLE, 0);
}

clsRectGraphic::clsRectGraphic(const Rectangle& rect, std::string name) : clsGraphic(std::move(name)) {
    Rectangle r = rect;
    r.Normalize();
    m_Corners[0] = clsDPoint(r.MinX(), r.MinY(), UNASSIGNED_DOUBLE, 0);
    m_Corners[1] = clsDPoint(r.MaxX(), r.MinY(), UNASSIGNED_DOUBLE, 0);
    m_Corners[2] = clsDPoint(r.MaxX(), r.MaxY(), UNASSIGNED_DOUBLE, 0);
    m_Corners[3] = clsDPoint(r.MinX(), r.MaxY(), UNASSIGNED_DOUBLE, 0);
}

clsGraphic* clsRectGraphic::Clone() const {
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

// The extent stands for the outline until the style drawing lands.
std::int16_t clsRectGraphic::HitTest(const Rectangle& probe) const { return Intersects(probe) ? 1 : -1; }

bool clsRectGraphic::GetHandle(std::int16_t index, clsDPoint* out) const {
    if (index < 0 || index >= 8) return false;
    const int k = index / 2;
    if (index % 2 == 0)
        *out = m_Corners[k];
    else
        *out = m_Corners[k].Interpolate(m_Corners[(k + 1) % 4], 0.5);
    return true;
}

void clsRectGraphic::Draw(DrawContext&) {}

void clsRectGraphic::MoveHandle(std::int16_t index, const clsDPoint& to) {
    if (index < 0 || index >= 8 || index % 2 != 0) return;
    Notify(ntGeometryChanging, this);
    m_Corners[index / 2].SetXY(to.x, to.y);
    Changed();
}

void clsRectGraphic::MoveTo(const clsDPoint& point) {
    clsDPoint origin;
    GetOrigin(&origin);
    const double dx = point.x - origin.x, dy = point.y - origin.y;
    if (dx == 0.0 && dy == 0.0) return;
    Notify(ntGeometryChanging, this);
    for (auto& c : m_Corners) c.Offset(dx, dy);
    Changed();
}

void clsRectGraphic::Transform(const clsTransform& transform) {
    Notify(ntGeometryChanging, this);
    for (auto& c : m_Corners) c = transform.TransformPoint(c);
    Changed();
}

}  // namespace pagecomposer
