// Interactive tools: what the view routes presses, moves and releases to. Each tool carries
// a use count (the view's reference and each input entry point running on it), the start
// and current device points of its action, and a notifier for its action notices. The base
// tracks a drag, reports it and answers the cursor; the null tool answers nothing. The
// tools themselves are in TOOLS.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/NOTIFY.h"
#include "platform/gdi/gdi.h"
#include "platform/window/messages.h"

namespace pagecomposer {

inline constexpr std::int32_t ntActionStarted = 0xD0001;
inline constexpr std::int32_t ntActionTracked = 0xD0002;
inline constexpr std::int32_t ntActionEnded = 0xD0003;

class clsPlotView;

// The device points of a tool notice: the start (ntActionStarted), the start and the
// current point (ntActionTracked), the current point as start (ntActionEnded).
struct ToolActionPoints {
    double startX = 0.0, startY = 0.0;
    double x = 0.0, y = 0.0;
};

class clsTool {
public:
    // A cursor resource of the module's table by number; 0 none.
    explicit clsTool(clsPlotView* view, int cursor = 0);
    virtual ~clsTool();
    clsTool(const clsTool&) = delete;
    clsTool& operator=(const clsTool&) = delete;

    void AddUse() { ++m_nUses; }
    void ReleaseUse() { --m_nUses; }
    int UseCount() const { return m_nUses; }

    // ---- virtual operations, in slot order ----
    virtual bool IsTracking() const { return m_bTracking; }
    virtual bool EndTrack(std::uint32_t keys, std::int32_t x, std::int32_t y);
    virtual bool Finish(std::uint32_t keys, std::int32_t x, std::int32_t y);
    virtual bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y);
    virtual bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y);
    virtual bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y);
    virtual bool OnSetCursor(std::int32_t x, std::int32_t y);
    // The action under way is given up.
    virtual bool Cancel() { return false; }
    // Passes a tracker's notice on to this tool's receivers.
    virtual bool OnNotify(std::int32_t code, void* data, void* sender, bool* stop);

    clsNotifier& GetNotifier() { return m_Notifier; }
    clsPlotView* GetView() const { return m_pView; }
    const clsDPoint& GetStart() const { return m_Start; }
    const clsDPoint& GetCurrent() const { return m_Current; }
    // The finished action moved less than 2 pixels either way.
    bool IsClick() const;
    // Between the start and the current point, normalised, truncated.
    platform::gdi::RectL BandRect() const;
    platform::win::HCURSOR GetCursor() const { return m_hCursor; }
    void SetSnaps(bool snaps) { m_bSnaps = snaps; }

    // Registers the tool with a tracker's notifier, so that its reports reach this tool's.
    void Follow(clsTool* tracker);
    static NotifyCallback GetNotifyCallback();

protected:
    // The device point, on the page grid when the tool and the view snap.
    clsDPoint ToolPoint(std::int32_t x, std::int32_t y) const;
    void Report(std::int32_t code, const clsDPoint& first, const clsDPoint& second);

    clsDPoint m_Start{0.0, 0.0, UNASSIGNED_DOUBLE, 0};
    clsDPoint m_Current{0.0, 0.0, UNASSIGNED_DOUBLE, 0};
    bool m_bTracking = false;
    bool m_bSnaps = false;

private:
    int m_nUses = 0;
    clsPlotView* m_pView;
    platform::win::HCURSOR m_hCursor = 0;
    clsNotifier m_Notifier;
};

// Tool 0 and every identifier without a tool: ignores all input.
class clsNullTool final : public clsTool {
public:
    explicit clsNullTool(clsPlotView* view) : clsTool(view) {}
    bool OnButtonDown(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool OnButtonUp(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
    bool OnMouseMove(std::uint32_t, std::int32_t, std::int32_t) override { return false; }
};

// The tool of an identifier.
clsTool* CreateTool(std::int32_t toolid, clsPlotView* view);
// Tests stand another factory in; answers the one before (null: the built-in one).
using ToolFactory = clsTool* (*)(std::int32_t toolid, clsPlotView* view);
ToolFactory SetToolFactory(ToolFactory factory);

// Holds one use of a tool for the length of an input entry point.
class ToolUse {
public:
    explicit ToolUse(clsTool* tool) : m_pTool(tool) {
        if (m_pTool) m_pTool->AddUse();
    }
    ~ToolUse() {
        if (m_pTool) m_pTool->ReleaseUse();
    }
    ToolUse(const ToolUse&) = delete;
    ToolUse& operator=(const ToolUse&) = delete;
    clsTool* operator->() const { return m_pTool; }
    explicit operator bool() const { return m_pTool != nullptr; }

private:
    clsTool* m_pTool;
};

}  // namespace pagecomposer
