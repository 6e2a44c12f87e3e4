// Taps: points the user picked on the map, each with the size of the area around it within
// which a feature counts as hit. The document keeps them on one tap stack; index 0 is the
// most recent tap. The stack tells its listeners of every change in the count and of each
// tap taken off.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"

// Notifications of the tap stack, with the stack as sender.
inline constexpr std::int32_t NOTIFY_TAPS_REFRESH = 0x330001;  // Rectangle*: the hit rectangles' union
inline constexpr std::int32_t NOTIFY_TAPS_COUNT = 0x330002;    // clsTapCountChange*
inline constexpr std::int32_t NOTIFY_TAP_REMOVED = 0x330003;   // clsTapRemoval*

struct clsTapCountChange {
    std::int32_t before;
    std::int32_t after;
};

// The point of the tap just taken off, then that of the tap now on top (the removed point
// again when none is left).
struct clsTapRemoval {
    clsDPoint removed;
    clsDPoint top;
};

class ORBEL_API clsTap {
public:
    // At (0, 0), z unassigned, precision 3, with no hit size.
    clsTap() = default;
    clsTap(const clsDPoint& point, double hitWidth, double hitHeight)
        : m_Point(point), m_dHitWidth(hitWidth), m_dHitHeight(hitHeight) {}

    clsDPoint GetPoint() const { return m_Point; }
    double GetHitWidth() const { return m_dHitWidth; }
    double GetHitHeight() const { return m_dHitHeight; }
    // The hit size centred on the point (z kept): the usual rectangle of a hit query.
    Rectangle GetHitRectangle() const;

private:
    clsDPoint m_Point;
    double m_dHitWidth = 0.0;
    double m_dHitHeight = 0.0;
};

class ORBEL_API clsTapStack : public clsStack {
public:
    clsTapStack();
    ~clsTapStack() override;

    // Tap i counted from the top (0 = pushed last): 0, or -3 with the out tap untouched.
    std::int32_t GetAt(std::int32_t index, clsTap* out) const;
    // On top: 0, or -1 when the stack cannot grow.
    std::int32_t Push(const clsTap& tap);
    // The top tap taken off into out: 0, or -3 when the stack is empty.
    std::int32_t Pop(clsTap* out);
    // Takes off the min(n, count) most recent taps; 0.
    std::int32_t Clear(std::int32_t n);
    // The taps in the other order; no notification. 0.
    std::int32_t Reverse() override;
    // The smallest rectangle holding every tap point; all zero without taps.
    void GetBounds(Rectangle* out) const;
    // The tap points, most recent first; the count (0 and no array without taps).
    std::int32_t GetPoints(std::unique_ptr<clsDPoint[]>* out) const;
    // Asks the views to redraw the taps.
    void Refresh();

    void AddHandler(void* context, ::NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }

private:
    std::int32_t TakeTop(clsTap* out);

    clsNotifier m_Notifier;
};

// The points of the n most recent taps in the order they were tapped (the oldest of the n
// first) into the caller's array of n points; n must not exceed the count.
ORBEL_API void CopyTapsToPoints(const clsTapStack& stack, std::int32_t n, clsDPoint* points);
