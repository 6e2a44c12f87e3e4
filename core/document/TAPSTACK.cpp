/*
 * Holds the user's taps as a stack, with index 0 the newest, and keeps a line of the same points
 * beside it in the order they were made. Push, TakeTop and Reverse change both together, because
 * removal assumes that the line's last point belongs to the top tap. Listeners are told of
 * additions, removals and counts after the stack has changed. Each property set also has a drawing
 * property, with a shared default behind it.
 */
#include "core/document/TAPSTACK.h"

#include <algorithm>

namespace {

// Made when the module loads, gone when it unloads.
const clsProperty g_DefaultTapStackProperty(0, 0, 15, PROPERTY_NO_FILL, 1, 1, 0,
                                            clsPropertyFlags{true, true, true, false, false});

// Grows the rectangle to take in the other by plain minimum and maximum: a tap at (0, 0)
// with no hit size is a place like any other, not the empty rectangle of Rectangle::Union.
void ExtendToTake(Rectangle& r, const Rectangle& other) {
    // A point at (0, 0) joined with one at (5, 3) gives origin (0, 0), width 5 and height 3.
    const double left = std::min(r.MinX(), other.MinX());
    const double bottom = std::min(r.MinY(), other.MinY());
    const double right = std::max(r.MaxX(), other.MaxX());
    const double top = std::max(r.MaxY(), other.MaxY());
    clsDPoint origin = r.Origin();
    origin.x = left;
    origin.y = bottom;
    r = Rectangle(origin, right - left, top - bottom);
}

}  // namespace

const clsProperty& GetDefaultTapStackProperty() { return g_DefaultTapStackProperty; }

// The tap lies at the centre: a point at (10, 10) with hit width 4 and height 2 gives a rectangle
// from (8, 9) to (12, 11).
Rectangle clsTap::GetHitRectangle() const {
    clsDPoint origin = m_Point;
    origin.x -= m_dHitWidth / 2;
    origin.y -= m_dHitHeight / 2;
    return Rectangle(origin, m_dHitWidth, m_dHitHeight);
}

clsTapStack::clsTapStack() : clsStack(static_cast<std::int16_t>(sizeof(clsTap))) { m_Line.Create(0, nullptr); }

clsTapStack::~clsTapStack() = default;

// Every failure, a null out and a negative index included, is answered as LIST_NOT_FOUND.
std::int32_t clsTapStack::GetAt(std::int32_t index, clsTap* out) const {
    if (!out || index < 0) return LIST_NOT_FOUND;
    return Peek(index, out) == LIST_DONE ? LIST_DONE : LIST_NOT_FOUND;
}

std::int32_t clsTapStack::Push(const clsTap& tap) {
    // The count before is taken ahead of the push, and after is filled in once the tap is held by
    // both stack and line.
    clsTapCountChange change{GetCount(), 0};
    if (clsStack::Push(&tap) != LIST_DONE) return LIST_FAILED;
    // A tap the line cannot take goes again: the line must stay the taps' own.
    if (!Line() || Line()->AddPoint(tap.GetPoint()) != PL_DONE) {
        clsTap dropped;
        clsStack::Pop(&dropped);
        return LIST_FAILED;
    }
    change.after = GetCount();
    Notify(NOTIFY_TAPS_COUNT, &change);
    clsTapAddition addition{tap.GetPoint(), clsDPoint()};
    clsTap below;
    // For the first tap there is none below, and the field keeps its default point.
    if (GetAt(1, &below) == LIST_DONE) addition.below = below.GetPoint();
    Notify(NOTIFY_TAP_ADDED, &addition);
    return LIST_DONE;
}

// Removes one tap without a count notice, so that Pop and Clear can each send a single one. The
// removal notice goes out even when the stack was empty, then with default points.
std::int32_t clsTapStack::TakeTop(clsTap* out) {
    clsTap tap;
    clsTapRemoval removal{clsDPoint(), clsDPoint()};
    const std::int32_t result = clsStack::Pop(&tap) == LIST_DONE ? LIST_DONE : LIST_NOT_FOUND;
    if (result == LIST_DONE) {
        if (clsPointList* line = Line(); line && line->GetCount() > 0) line->RemovePoint(line->GetCount() - 1);
        // Top starts as the removed point and keeps that value when no tap is left beneath it.
        removal.removed = removal.top = tap.GetPoint();
        clsTap top;
        if (GetAt(0, &top) == LIST_DONE) removal.top = top.GetPoint();
    }
    Notify(NOTIFY_TAP_REMOVED, &removal);
    if (result == LIST_DONE && out) *out = tap;
    return result;
}

std::int32_t clsTapStack::Pop(clsTap* out) {
    clsTapCountChange change{GetCount(), 0};
    const std::int32_t result = TakeTop(out);
    change.after = GetCount();
    // Sent for an empty stack as well, with 0 before and 0 after.
    Notify(NOTIFY_TAPS_COUNT, &change);
    return result;
}

// Takes up to n taps from the top. Five taps and n of 2 give two removal notices and one count
// notice from 5 to 3. An n of zero or less removes nothing but still sends the count.
std::int32_t clsTapStack::Clear(std::int32_t n) {
    clsTapCountChange change{GetCount(), 0};
    for (std::int32_t i = 0; i < n && GetCount() > 0; ++i) TakeTop(nullptr);
    change.after = GetCount();
    Notify(NOTIFY_TAPS_COUNT, &change);
    return LIST_DONE;
}

// Both orders are turned, so the line's last point is again that of the top tap. No notice is
// sent.
std::int32_t clsTapStack::Reverse() {
    if (clsPointList* line = Line()) line->Reverse();
    clsStack::Reverse();
    return LIST_DONE;
}

// Measures the tap points alone, without the hit sizes that Refresh takes in. The first tap seeds
// the rectangle, so the origin is not drawn in by mistake.
void clsTapStack::GetBounds(Rectangle* out) const {
    if (!out) return;
    *out = Rectangle(0, 0, 0, 0);
    clsTap tap;
    if (GetAt(0, &tap) != LIST_DONE) return;
    *out = Rectangle(tap.GetPoint(), 0, 0);
    for (std::int32_t i = 1; GetAt(i, &tap) == LIST_DONE; ++i) ExtendToTake(*out, Rectangle(tap.GetPoint(), 0, 0));
}

// Points come newest first, the reverse of CopyTapsToPoints. The caller owns the array, and any
// array passed in is released even when there are no taps.
std::int32_t clsTapStack::GetPoints(std::unique_ptr<clsDPoint[]>* out) const {
    if (!out) return 0;
    out->reset();
    const std::int32_t n = GetCount();
    if (n == 0) return 0;
    auto points = std::make_unique<clsDPoint[]>(static_cast<std::size_t>(n));
    clsTap tap;
    for (std::int32_t i = 0; i < n; ++i) {
        GetAt(i, &tap);
        points[static_cast<std::size_t>(i)] = tap.GetPoint();
    }
    *out = std::move(points);
    return n;
}

// Sends the area covering every hit rectangle, and stays silent when there are no taps to redraw.
void clsTapStack::Refresh() {
    clsTap tap;
    if (GetAt(0, &tap) != LIST_DONE) return;
    Rectangle area = tap.GetHitRectangle();
    for (std::int32_t i = 1; GetAt(i, &tap) == LIST_DONE; ++i) ExtendToTake(area, tap.GetHitRectangle());
    Notify(NOTIFY_TAPS_REFRESH, &area);
}

clsProperty* clsTapStack::GetProperty(std::int32_t propertySetID) { return m_Properties.Find(propertySetID); }

clsProperty* clsTapStack::SetProperty(std::int32_t propertySetID, const clsProperty& property) {
    return m_Properties.Set(propertySetID, &property);
}

void clsTapStack::OnNotify(std::int32_t, void*, void*, bool*) {}

void clsTapStack::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
    if (context) static_cast<clsTapStack*>(context)->OnNotify(code, parameter, sender, stop);
}

void clsTapStack::SetProperties(const clsPropertyList& list) {
    // Emptied first: a rebuilt list with more or fewer sets is expected here, not a fault
    // for the list to report.
    m_Properties.FreeEntries();
    m_Properties.Assign(list);
    // Only the sets are taken from the given list. Their looks are replaced by the default, which
    // also discards anything set earlier through SetProperty.
    for (std::int16_t i = 0; i < m_Properties.GetCount(); ++i)
        m_Properties.EntryAt(i)->property = g_DefaultTapStackProperty;
}

// The reference may lead into the property list, so it should not be kept across SetProperties,
// which empties that list.
const clsProperty& clsTapStack::GetDrawingProperty(std::int32_t propertySetID) const {
    const clsProperty* property = m_Properties.Find(propertySetID);
    if (!property) return g_DefaultTapStackProperty;
    if (const clsProperty* referenced = property->Resolve()) return *referenced;
    return *property;
}

void CopyTapsToPoints(const clsTapStack& stack, std::int32_t n, clsDPoint* points) {
    if (!points) return;
    clsTap tap;
    // Reads from the deepest of the n taps up to the top: for n of 3 the indexes are 2, 1, 0. If n
    // exceeds the taps held, the leading points are left untouched: with n of 5 and three taps,
    // points 0 and 1 keep their old values.
    for (std::int32_t k = 0; k < n; ++k)
        if (stack.GetAt(n - 1 - k, &tap) == LIST_DONE) points[k] = tap.GetPoint();
}
