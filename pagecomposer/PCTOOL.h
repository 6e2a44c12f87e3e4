// Interactive tools: what the view routes presses, moves and releases to. Each tool carries
// a use count (the view's reference and each input entry point running on it) and a
// notifier for its action notices. The mouse tools come with their own work; until then
// every identifier makes the null tool, which answers nothing.
#pragma once

#include <cstdint>

#include "orbel/NOTIFY.h"
#include "platform/window/messages.h"

namespace pagecomposer {

inline constexpr std::int32_t ntActionStarted = 0xD0001;
inline constexpr std::int32_t ntActionTracked = 0xD0002;
inline constexpr std::int32_t ntActionEnded = 0xD0003;

class clsPlotView;

// The device points of a tool notice: the start (ntActionStarted, ntActionEnded) and, for
// ntActionTracked, the current point.
struct ToolActionPoints {
    double startX = 0.0, startY = 0.0;
    double x = 0.0, y = 0.0;
};

class clsTool {
public:
    explicit clsTool(clsPlotView* view) : m_pView(view) {}
    virtual ~clsTool() = default;
    clsTool(const clsTool&) = delete;
    clsTool& operator=(const clsTool&) = delete;

    void AddUse() { ++m_nUses; }
    void ReleaseUse() { --m_nUses; }
    int UseCount() const { return m_nUses; }

    virtual bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y) {
        (void)keys, (void)x, (void)y;
        return false;
    }
    virtual bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y) {
        (void)keys, (void)x, (void)y;
        return false;
    }
    virtual bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y) {
        (void)keys, (void)x, (void)y;
        return false;
    }
    virtual bool OnSetCursor(std::int32_t x, std::int32_t y) {
        (void)x, (void)y;
        return false;
    }
    // The action under way is given up.
    virtual bool Cancel() { return false; }
    virtual bool IsTracking() const { return false; }

    clsNotifier& GetNotifier() { return m_Notifier; }
    clsPlotView* GetView() const { return m_pView; }

private:
    clsPlotView* m_pView;
    clsNotifier m_Notifier;
    int m_nUses = 0;
};

// The tool of an identifier; every identifier makes the null tool for now.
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
