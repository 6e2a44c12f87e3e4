// The document's operations that only manage taps. Tap indexes count back from the most
// recent tap; the editing by taps reads the same stack.
#include <cmath>

#include "core/document/COREDOC.h"

namespace {

// An ordinate the stack can take: a number below the "no value" mark.
bool IsTappableOrdinate(double v) { return std::isfinite(v) && v < UNASSIGNED_DOUBLE; }

}  // namespace

std::int32_t clsCoreDoc::TapAt(const clsDPoint& point, const clsDSize& hitSize) {
    if (!IsTappableOrdinate(point.x) || !IsTappableOrdinate(point.y)) return DOC_FAILED;
    // A hit size that is no number would spoil every redraw of the taps.
    if (!std::isfinite(hitSize.Width()) || !std::isfinite(hitSize.Height())) return DOC_FAILED;
    return m_Taps.Push(clsTap(point, hitSize)) == LIST_DONE ? DOC_DONE : DOC_FAILED;
}

std::int32_t clsCoreDoc::ClearTaps(std::int32_t n) {
    m_Taps.Clear(n);
    return DOC_DONE;
}

std::int32_t clsCoreDoc::TapsClearLast() {
    clsTap tap;
    return m_Taps.Pop(&tap);
}

std::int32_t clsCoreDoc::TapsReverse() {
    m_Taps.Reverse();
    return DOC_DONE;
}

std::int32_t clsCoreDoc::TapCount() const { return m_Taps.GetCount(); }

clsDPoint clsCoreDoc::TapsRetrieve(std::int32_t index) const {
    clsTap tap;
    m_Taps.GetAt(index, &tap);
    return tap.GetPoint();
}

Rectangle clsCoreDoc::TapsGetHitRectangle(std::int32_t index) const {
    clsTap tap;
    m_Taps.GetAt(index, &tap);
    return tap.GetHitRectangle();
}

double clsCoreDoc::TapsLeft() const {
    Rectangle bounds;
    m_Taps.GetBounds(&bounds);
    return bounds.MinX();
}

double clsCoreDoc::TapsBottom() const {
    Rectangle bounds;
    m_Taps.GetBounds(&bounds);
    return bounds.MinY();
}

double clsCoreDoc::TapsWidth() const {
    Rectangle bounds;
    m_Taps.GetBounds(&bounds);
    return bounds.Width();
}

double clsCoreDoc::TapsHeight() const {
    Rectangle bounds;
    m_Taps.GetBounds(&bounds);
    return bounds.Height();
}

void clsCoreDoc::RefreshTapStack() { m_Taps.Refresh(); }

clsProperty* clsCoreDoc::TapStackProperty(std::int32_t propertySetID) { return m_Taps.GetProperty(propertySetID); }
