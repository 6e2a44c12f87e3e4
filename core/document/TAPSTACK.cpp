#include "core/document/TAPSTACK.h"

Rectangle clsTap::GetHitRectangle() const {
    clsDPoint origin = m_Point;
    origin.x -= m_dHitWidth / 2;
    origin.y -= m_dHitHeight / 2;
    return Rectangle(origin, m_dHitWidth, m_dHitHeight);
}

clsTapStack::clsTapStack() : clsStack(static_cast<std::int16_t>(sizeof(clsTap))) {}

clsTapStack::~clsTapStack() = default;

std::int32_t clsTapStack::GetAt(std::int32_t index, clsTap* out) const {
    if (!out || index < 0) return LIST_NOT_FOUND;
    return Peek(index, out) == LIST_DONE ? LIST_DONE : LIST_NOT_FOUND;
}

std::int32_t clsTapStack::Push(const clsTap& tap) {
    clsTapCountChange change{GetCount(), 0};
    if (clsStack::Push(&tap) != LIST_DONE) return LIST_FAILED;
    change.after = GetCount();
    Notify(NOTIFY_TAPS_COUNT, &change);
    return LIST_DONE;
}

std::int32_t clsTapStack::TakeTop(clsTap* out) {
    clsTap tap;
    if (clsStack::Pop(&tap) != LIST_DONE) return LIST_NOT_FOUND;
    clsTapRemoval removal{tap.GetPoint(), tap.GetPoint()};
    clsTap top;
    if (Peek(0, &top) == LIST_DONE) removal.top = top.GetPoint();
    Notify(NOTIFY_TAP_REMOVED, &removal);
    if (out) *out = tap;
    return LIST_DONE;
}

std::int32_t clsTapStack::Pop(clsTap* out) {
    clsTapCountChange change{GetCount(), 0};
    if (TakeTop(out) != LIST_DONE) return LIST_NOT_FOUND;
    change.after = GetCount();
    Notify(NOTIFY_TAPS_COUNT, &change);
    return LIST_DONE;
}

std::int32_t clsTapStack::Clear(std::int32_t n) {
    clsTapCountChange change{GetCount(), 0};
    for (std::int32_t i = 0; i < n && GetCount() > 0; ++i) TakeTop(nullptr);
    change.after = GetCount();
    Notify(NOTIFY_TAPS_COUNT, &change);
    return LIST_DONE;
}

std::int32_t clsTapStack::Reverse() {
    clsStack::Reverse();
    return LIST_DONE;
}

void clsTapStack::GetBounds(Rectangle* out) const {
    if (!out) return;
    *out = Rectangle(0, 0, 0, 0);
    const std::int32_t n = GetCount();
    if (n == 0) return;
    std::unique_ptr<clsDPoint[]> points;
    GetPoints(&points);
    *out = Rectangle(points.get(), n);
}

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

void clsTapStack::Refresh() {
    Rectangle area;
    clsTap tap;
    for (std::int32_t i = 0; GetAt(i, &tap) == LIST_DONE; ++i) area.Union(tap.GetHitRectangle());
    Notify(NOTIFY_TAPS_REFRESH, &area);
}

void CopyTapsToPoints(const clsTapStack& stack, std::int32_t n, clsDPoint* points) {
    if (!points) return;
    clsTap tap;
    for (std::int32_t k = 0; k < n; ++k)
        if (stack.GetAt(n - 1 - k, &tap) == LIST_DONE) points[k] = tap.GetPoint();
}
