// The line graphic: points, extent, handles, hit test and drawing.
#include "pagecomposer/LINEGRAPH.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "orbel/BASEKITS_LIST.h"
#include "orbel/GEORECT.h"
#include "pagecomposer/STYLEDRAW.h"

namespace gdi = platform::gdi;

namespace pagecomposer {
namespace {

constexpr std::int32_t kMaxPoints = 32767;

std::int32_t CapacityOf(std::int32_t n) { return (n / 10 + 1) * 10; }

// Device points of one draw: figures of up to 512 points share this buffer; the process
// draws on one thread.
gdi::PointL* SharedDeviceBuffer() {
    static gdi::PointL buffer[512];
    return buffer;
}

}  // namespace

clsLineGraphic::clsLineGraphic(std::string name) : clsGraphic(std::move(name)) {}

clsLineGraphic::clsLineGraphic(const clsList& points, bool closed, std::string name) : clsGraphic(std::move(name)) {
    const std::int32_t n = std::min(points.GetCount(), kMaxPoints);
    SetPointCount(n);
    for (std::int32_t i = 0; i < n; ++i) points.GetAt(i, &m_pPoints[i]);
    m_bClosed = closed;
}

clsGraphic* clsLineGraphic::Clone() const {
    auto* copy = new clsLineGraphic(std::string("Line"));
    copy->CopyFrom(*this);
    return copy;
}

clsLineGraphic& clsLineGraphic::CopyFrom(const clsLineGraphic& other) {
    if (&other == this) return *this;
    SetPointCount(other.m_nCount);
    std::copy(other.m_pPoints.get(), other.m_pPoints.get() + other.m_nCount, m_pPoints.get());
    m_bClosed = other.m_bClosed;
    m_Extent = other.m_Extent;
    m_bExtentStale = other.m_bExtentStale;
    clsGraphic::CopyFrom(other);
    return *this;
}

void clsLineGraphic::SetPointCount(std::int32_t n) {
    n = std::clamp(n, 0, kMaxPoints);
    if (!m_pPoints || m_nCapacity < CapacityOf(n)) {
        auto grown = std::make_unique<clsDPoint[]>(CapacityOf(n));
        if (m_pPoints) std::copy(m_pPoints.get(), m_pPoints.get() + m_nCount, grown.get());
        m_pPoints = std::move(grown);
        m_nCapacity = CapacityOf(n);
    }
    m_nCount = static_cast<std::int16_t>(n);
}

void clsLineGraphic::SetPoints(const clsDPoint* points, std::int32_t n) {
    SetPointCount(n);
    if (points) std::copy(points, points + m_nCount, m_pPoints.get());
    m_bExtentStale = true;
}

void clsLineGraphic::GetExtent(Rectangle* out) const {
    if (m_bExtentStale) {
        double minX = 1e308, minY = 1e308, maxX = -1e308, maxY = -1e308;
        for (std::int16_t i = 0; i < m_nCount; ++i) {
            const clsDPoint& p = m_pPoints[i];
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        m_Extent = m_nCount > 0 ? Rectangle(minX, minY, maxX - minX, maxY - minY) : Rectangle();
        m_bExtentStale = false;
    }
    *out = m_Extent;
}

void clsLineGraphic::Close() {
    if (m_bClosed || m_nCount < 3) return;
    m_bClosed = true;
    Changed();
}

void clsLineGraphic::Open() {
    if (!m_bClosed) return;
    m_bClosed = false;
    Changed();
}

bool clsLineGraphic::GetHandle(std::int16_t index, clsDPoint* out) const {
    if (index < 0 || index >= m_nCount) return false;
    *out = m_pPoints[index];
    return true;
}

std::int16_t clsLineGraphic::HitTest(const Rectangle& probe) const {
    Rectangle extent;
    GetExtent(&extent);
    if (m_nCount == 0 || !extent.Overlaps(probe)) return -1;
    bool inside = false, outside = false;
    if (m_bClosed && IsFilled(GetStyle())) {
        // At the finest precision: a corner counts as on a vertex only within that step.
        auto corner = [](double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); };
        const clsDPoint corners[4] = {corner(probe.MinX(), probe.MinY()), corner(probe.MaxX(), probe.MinY()),
                                      corner(probe.MaxX(), probe.MaxY()), corner(probe.MinX(), probe.MaxY())};
        const PointRun run{m_pPoints.get(), m_nCount};
        for (const clsDPoint& c : corners) {
            if (PointInPolygon(&run, c))
                inside = true;
            else
                outside = true;
            if (inside && outside) break;
        }
    } else {
        const std::int16_t segments = m_bClosed ? m_nCount : static_cast<std::int16_t>(m_nCount - 1);
        for (std::int16_t i = 0; i < segments; ++i) {
            if (probe.SegmentIntersects(m_pPoints[i], m_pPoints[(i + 1) % m_nCount])) {
                inside = outside = true;
                break;
            }
        }
    }
    if (!inside) return -1;
    return outside ? 1 : 2;
}

void clsLineGraphic::Draw(DrawContext& context) {
    if (!context.dc || m_nCount == 0) return;
    std::vector<gdi::PointL> own;
    gdi::PointL* device = SharedDeviceBuffer();
    if (m_nCount > 512) {
        own.resize(m_nCount);
        device = own.data();
    }
    const GraphicStyle& style = GetStyle();
    if (HasShadow(style)) {
        const double d = context.shadowOffset;
        std::vector<clsDPoint> shifted(m_pPoints.get(), m_pPoints.get() + m_nCount);
        for (auto& p : shifted) p.Offset(d, -d);
        PaperToDevicePoints(context, shifted.data(), device, m_nCount);
        ShadowFigure(context, style, device, m_nCount, m_bClosed);
    }
    PaperToDevicePoints(context, m_pPoints.get(), device, m_nCount);
    FillFigure(context, style, device, m_nCount, m_bClosed);
    StrokeFigure(context, style, device, m_nCount, m_bClosed);
}

void clsLineGraphic::MoveHandle(std::int16_t index, const clsDPoint& to) {
    if (index < 0 || index >= m_nCount) return;
    Notify(ntGeometryChanging, this);
    m_pPoints[index] = to;
    m_bExtentStale = true;
    Changed();
}

void clsLineGraphic::OffsetPoints(double dx, double dy) {
    for (std::int16_t i = 0; i < m_nCount; ++i) m_pPoints[i].Offset(dx, dy);
    if (!m_bExtentStale) m_Extent.SetOrigin(m_Extent.MinX() + dx, m_Extent.MinY() + dy);
}

void clsLineGraphic::TransformPoints(const clsTransform& transform) {
    for (std::int16_t i = 0; i < m_nCount; ++i) m_pPoints[i] = transform.TransformPoint(m_pPoints[i]);
    m_bExtentStale = true;
}

void clsLineGraphic::MoveTo(const clsDPoint& point) {
    Rectangle extent;
    GetExtent(&extent);
    Notify(ntGeometryChanging, this);
    OffsetPoints(point.x - extent.MinX(), point.y - extent.MinY());
    Changed();
}

void clsLineGraphic::Transform(const clsTransform& transform) {
    Notify(ntGeometryChanging, this);
    TransformPoints(transform);
    Changed();
}

}  // namespace pagecomposer
