// The marker classes and their extent.
#include <cmath>
#include <cstdint>

#include "core/automation/OAPOI.h"
#include "core/objects/SHAPE.h"
#include "core/storage/MARKSTG.h"
#include "core/view/BMPFILE.h"

// Keeps marker positions, shapes and scales, works out the rectangle a marker covers, and packs or
// tidies the words that hold five 5-bit marker fields. GetExtent is where the parts meet: it takes
// the marker's own shape, or else the caller's default, and lays its bounds at the stored
// position. A shaped marker holds one counted reference to its shape, taken in SetShape and given
// back on replacement or destruction.
clsMarker::clsMarker(std::uint32_t serial, const clsDPoint& point) : m_dX(point.x), m_dY(point.y), m_nSerial(serial) {}

clsMarker::~clsMarker() = default;

clsDPoint clsMarker::GetPosition() const { return clsDPoint(m_dX, m_dY, UNASSIGNED_DOUBLE, 3); }

void clsMarker::SetPosition(const clsDPoint& point) {
    m_dX = point.x;
    m_dY = point.y;
}

Rectangle& clsMarker::GetExtent(Rectangle& out, clsShape* defaultShape, const clsViewTransform* view) const {
    const clsDPoint pos = GetPosition();
    clsShape* shape = GetShape();
    if (!shape) shape = defaultShape;
    if (!shape) {
        out = Rectangle(pos.x, pos.y, 1.0, 1.0);
        return out;
    }
    // Without a view there is no device scale to convert with, so a bitmap falls through to the
    // general case below and its bounds are used as they stand.
    if (shape->GetClassID() == CLASSID_BITMAP_SHAPE && view) {
        // A bitmap is drawn at its own size in device units, whatever the marker's scale.
        clsDPoint device;
        view->WorldToDevice(&device, pos);
        Rectangle r = shape->GetBounds();
        r.SetOrigin(r.MinX() + device.x, r.MinY() + device.y);
        clsDPoint corners[4] = {r.BottomLeft(), r.BottomRight(), r.TopLeft(), r.TopRight()};
        for (clsDPoint& c : corners) {
            clsDPoint world;
            view->DeviceToWorld(&world, c);
            c = world;
        }
        out = Rectangle(corners, 4);
        out.Normalize();
        return out;
    }
    Rectangle r = shape->GetBounds();
    // Scaling and turning come before the move to the marker's position; done after it, they would
    // act on the position too.
    if (IsTransformed()) {
        clsForwardTransform t;
        t.ScaleRotate(GetScale(), GetScale(), GetAngle());
        r = t.TransformRect(r);
    }
    r.SetOrigin(r.MinX() + pos.x, r.MinY() + pos.y);
    out = r;
    return out;
}

clsShapedMarker::clsShapedMarker(std::uint32_t serial, const clsDPoint& point, clsShape* shape)
    : clsMarker(serial, point) {
    SetShape(shape);
}

clsShapedMarker::~clsShapedMarker() { clsShape::ReleaseAndDestroy(m_pShape); }

void clsShapedMarker::SetShape(clsShape* shape) {
    if (shape == m_pShape) return;
    // The new shape gains its reference before the old one is released, so the member never points
    // to a shape this marker has no hold on.
    if (shape) shape->CoreAddRef();
    clsShape* old = m_pShape;
    m_pShape = shape;
    clsShape::ReleaseAndDestroy(old);
}

clsExtendedMarker::clsExtendedMarker(std::uint32_t serial, const clsDPoint& point, clsShape* shape)
    : clsShapedMarker(serial, point, shape) {}

void clsExtendedMarker::SetScale(double scale) {
    // Stored in thousandths, cut towards zero: 1.2345 becomes 1234 and -0.0004 becomes 0.
    const double thousandths = std::trunc(scale * 1000.0);
    // Out of the 32-bit range (or not a number) the nearest end is kept.
    if (std::isnan(thousandths)) m_nScale = 0;
    else if (thousandths < static_cast<double>(INT32_MIN)) m_nScale = INT32_MIN;
    else if (thousandths > static_cast<double>(INT32_MAX)) m_nScale = INT32_MAX;
    else m_nScale = static_cast<std::int32_t>(thousandths);
}

clsTrackingMarker::clsTrackingMarker(std::uint32_t serial, const clsDPoint& point, clsShape* shape)
    : clsExtendedMarker(serial, point, shape) {}

void clsTrackingMarker::SetPointIndex(std::int32_t index) {
    m_nPointIndex = static_cast<std::int16_t>(index < 0 ? 0 : index > 32767 ? 32767 : index);
}

clsPointOfInterest::clsPointOfInterest(std::uint32_t serial, const clsDPoint& point) : clsMarker(serial, point) {}

clsPointOfInterest::~clsPointOfInterest() {
    m_Liveness.Clear();
    clsPointOfInterestList::Forget(this);
}

// ---- Markup words ----

std::int32_t PackDefaultMarkerStyles() {
    std::int32_t word = 0;
    // Puts 2 in each of five 5-bit fields, which gives 0x210842.
    for (int level = 0; level < 5; ++level) word |= 2 << (5 * level);
    return word;
}

std::int32_t NormalizeMarkupFilter(std::int32_t word) {
    if ((word & 0x1FFFFFF) == 0) return word;
    std::uint32_t result = static_cast<std::uint32_t>(word);
    for (int level = 0; level < 5; ++level) {
        const std::uint32_t field = (result >> (5 * level)) & 31u;
        // Fields of 0 and 31 stay, others become 1: 0x45 holds 5 and 2 in its two lowest fields
        // and turns into 0x21. Bits above the 25 are kept.
        if (field != 0 && field != 31) result = (result & ~(31u << (5 * level))) | (1u << (5 * level));
    }
    return static_cast<std::int32_t>(result);
}
