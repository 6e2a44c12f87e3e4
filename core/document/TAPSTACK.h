// Taps: points the user picked on the map, each with the size of the area around it within
// which a feature counts as hit. The document keeps them on one tap stack; index 0 is the
// most recent tap. The stack mirrors its points as a line, oldest first, which is what the
// views draw, keeps one display property per property set for that drawing, and tells its
// listeners of every change in the count and of each tap put on or taken off.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/PROPERTY.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"

// Notifications of the tap stack, with the stack as sender.
inline constexpr std::int32_t NOTIFY_TAPS_REFRESH = 0x330001;  // Rectangle*: the hit rectangles' union
inline constexpr std::int32_t NOTIFY_TAPS_COUNT = 0x330002;    // clsTapCountChange*
inline constexpr std::int32_t NOTIFY_TAP_REMOVED = 0x330003;   // clsTapRemoval*
inline constexpr std::int32_t NOTIFY_TAP_ADDED = 0x330004;     // clsTapAddition*

struct clsTapCountChange {
    std::int32_t before;
    std::int32_t after;
};

// The point of the tap just taken off, then that of the tap now on top (the removed point
// again when none is left; both empty when the stack was empty).
struct clsTapRemoval {
    clsDPoint removed;
    clsDPoint top;
};

// The point of the tap just below the new one (the new tap's own when it is the only one),
// then an empty point: the views redraw the stretch of line that the new tap ends.
struct clsTapAddition {
    clsDPoint below;
    clsDPoint empty;
};

class ORBEL_API clsTap {
public:
    // At (0, 0), z unassigned, precision 3, with no hit size.
    clsTap() = default;
    clsTap(const clsDPoint& point, double hitWidth, double hitHeight)
        : m_Point(point), m_dHitWidth(hitWidth), m_dHitHeight(hitHeight) {}
    clsTap(const clsDPoint& point, const clsDSize& hitSize)
        : m_Point(point), m_dHitWidth(hitSize.Width()), m_dHitHeight(hitSize.Height()) {}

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

// The property the taps are drawn with where a property set has none of its own: black,
// thin, solid, unfilled, visible, hitable and selectable, node bitmap 1 at the taps. One for
// the process, living as long as the module.
ORBEL_API const clsProperty& GetDefaultTapStackProperty();

class ORBEL_API clsTapStack : public clsStack {
public:
    clsTapStack();
    ~clsTapStack() override;

    // Tap i counted from the top (0 = pushed last): 0, or -3 with the out tap untouched.
    std::int32_t GetAt(std::int32_t index, clsTap* out) const;
    // On top, its point at the end of the line: 0, or -1 when the stack cannot grow
    // (nothing changed, nothing sent).
    std::int32_t Push(const clsTap& tap);
    // The top tap taken off into out: 0, or -3 when the stack is empty (out untouched; the
    // listeners still hear of it, with empty points and no change in the count).
    std::int32_t Pop(clsTap* out);
    // Takes off the min(n, count) most recent taps; 0.
    std::int32_t Clear(std::int32_t n);
    // The taps and the line in the other order; no notification. 0.
    std::int32_t Reverse() override;
    // The smallest rectangle holding every tap point; all zero without taps.
    void GetBounds(Rectangle* out) const;
    // The tap points, most recent first; the count (0 and no array without taps).
    std::int32_t GetPoints(std::unique_ptr<clsDPoint[]>* out) const;
    // Asks the views to redraw the taps; nothing without taps.
    void Refresh();

    // The tap points as a line in tapping order, oldest first; none only when no list could
    // be made. Valid until the stack next changes.
    const clsPointList* GetLine() const { return m_Line.GetList(); }

    // ---- Drawing properties, one per property set ----
    // The property stored for the set; none when the set has no entry.
    virtual clsProperty* GetProperty(std::int32_t propertySetID);
    // Stores a copy for the set and answers it; none (nothing stored) when the set has no
    // entry.
    virtual clsProperty* SetProperty(std::int32_t propertySetID, const clsProperty& property);
    // The tap stack listens to no one.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);
    // The callback that hands a notification to the stack (the context) as OnNotify.
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);

    // One entry for each property set of the list, each holding the default property.
    void SetProperties(const clsPropertyList& list);
    const clsPropertyList& GetProperties() const { return m_Properties; }
    // What views of the set draw the taps with: the stored property, else the default one;
    // a reference is followed to the property it names.
    const clsProperty& GetDrawingProperty(std::int32_t propertySetID) const;

    void AddHandler(void* context, ::NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }

private:
    // Takes off the top tap and its point and tells of it; -3 when the stack is empty.
    std::int32_t TakeTop(clsTap* out);
    clsPointList* Line() { return m_Line.GetMutableList(); }

    clsPropertyList m_Properties;
    clsPointListHolder m_Line;
    clsNotifier m_Notifier;

    // ---- Tap snapping: the modes the view snaps new taps by (0 at first), kept as given ----
public:
    void SetTapSnappingModes(std::int32_t modes) { m_nTapSnappingModes = modes; }
    std::int32_t GetTapSnappingModes() const { return m_nTapSnappingModes; }

private:
    std::int32_t m_nTapSnappingModes = 0;
};

// The points of the n most recent taps in the order they were tapped (the oldest of the n
// first) into the caller's array of n points; n must not exceed the count.
ORBEL_API void CopyTapsToPoints(const clsTapStack& stack, std::int32_t n, clsDPoint* points);
