// The plot control hosted offscreen: a 400 x 300 container on a 96 dpi screen holding one
// PageComposer with a recording sink on its events, its view read once, and a recording
// tool standing in for every identifier.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/PCCONTROL.h"
#include "pagecomposer/PCTOOL.h"
#include "platform/com/connpt.h"
#include "platform/com/variant.h"
#include "platform/testing/com_testing.h"
#include "platform/win/display.h"
#include "platform/window/application.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace pagecomposer_testing {

using namespace pagecomposer;

namespace com = platform::com;
namespace win = platform::win;

// Each event with its arguments as they stood during the call; onEvent may write them.
struct EventSink final : com::fakes::StackDispatch {
    struct Event {
        com::DISPID id;
        std::vector<com::Variant> args;
    };
    std::vector<Event> events;
    std::function<void(com::DISPID, com::DISPPARAMS*)> onEvent;

    com::HRESULT Invoke(com::DISPID id, com::REFIID, com::LCID, com::WORD, com::DISPPARAMS* params, com::VARIANT*,
                        com::EXCEPINFO*, com::UINT*) override {
        Event e{id, {}};
        // COM passes arguments last first, so counting down stores them in declared order. The
        // index is unsigned, which is why the test and the decrement are one step; a null params
        // gives an event without arguments.
        for (com::UINT i = params ? params->cArgs : 0; i-- > 0;) {
            com::Variant read;
            const com::VARIANT& v = params->rgvarg[i];
            // Dropping the by-reference bit makes the conversion follow the pointer and copy the
            // value. A short passed by reference arrives as a plain short, so tests can read iVal
            // either way.
            com::VariantChangeType(&read, &v, 0, static_cast<com::VARTYPE>(v.vt & ~com::VT_BYREF));
            e.args.push_back(std::move(read));
        }
        events.push_back(std::move(e));
        // Runs after the event is stored, so what a handler writes changes the control's copy and
        // not the record.
        if (onEvent) onEvent(id, params);
        return com::S_OK;
    }
    std::vector<com::DISPID> ids() const {
        std::vector<com::DISPID> out;
        for (const Event& e : events) out.push_back(e.id);
        return out;
    }
};

// What the view asked of its tool, as words ("down 10,20", "up", "move", "cancel").
inline std::vector<std::string>& ToolLog() {
    // One log for every tool in the process, whichever view made it; SetUp empties it for each
    // test.
    static std::vector<std::string> log;
    return log;
}

// Every call answers true, as a tool that handled the input, and logs it without calling the base
// class.
class RecordingTool final : public clsTool {
public:
    explicit RecordingTool(clsPlotView* view) : clsTool(view) {}
    bool OnButtonDown(std::uint32_t, std::int32_t x, std::int32_t y) override {
        ToolLog().push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    bool OnButtonUp(std::uint32_t, std::int32_t, std::int32_t) override {
        ToolLog().push_back("up");
        return true;
    }
    bool OnMouseMove(std::uint32_t, std::int32_t, std::int32_t) override {
        ToolLog().push_back("move");
        return true;
    }
    bool Cancel() override {
        ToolLog().push_back("cancel");
        return true;
    }
    bool IsTracking() const override { return tracking; }
    // Tells the view an action ended at the point.
    void EndAction(double x, double y) {
        ToolActionPoints points{x, y, x, y};
        // The points live on this stack frame, so a handler may use the pointer during the call
        // but must not keep it.
        GetNotifier().Notify(ntActionEnded, &points, this);
    }
    bool tracking = true;
};

// The arguments are static so that they outlive the call, and argv ends in null like that of main.
// SetUp comes here for every test, so starting must bear being repeated.
inline void StartGui() {
    static int argc = 1;
    static char name[] = "pagecomposer_tests";
    static char* argv[] = {name, nullptr};
    win::startGuiApplication(argc, argv);
}

class HostedControl : public ::testing::Test {
protected:
    // The order matters. Display and tool factory are in place before the control exists, so the
    // first view already sees 96 dpi and gets a recording tool. The sink is connected before
    // Configure and the embedding, so it misses no event from either.
    void SetUp() override {
        StartGui();
        win::DisplayProfile profile;
        profile.dpiX = profile.dpiY = 96;
        m_pScreen = win::installDisplaySource(std::make_unique<win::FixedDisplay>(profile));
        m_OldFactory = SetToolFactory([](std::int32_t, clsPlotView* view) -> clsTool* { return new RecordingTool(view); });
        ToolLog().clear();
        control = com::make_object<PageComposer>();
        control->FindConnectionPoint(DIID__PageComposerEvents, point.put());
        ASSERT_TRUE(point);
        ASSERT_EQ(point->Advise(&sink, &cookie), com::S_OK);
        Configure();
        container = std::make_unique<win::ControlContainer>(400, 300, win::ContainerUnits::pixels);
        ASSERT_EQ(container->embed(control->identity()), com::S_OK);
        if (readView) {
            IPageshow* raw = nullptr;
            ASSERT_EQ(control->get_View(&raw), com::S_OK);
            view = com::Ptr<IPageshow>::adopt(raw);
            // A plain pointer into the control, owned by nobody here; TearDown clears it before
            // the control goes.
            plot = control->GetPlotView();
        }
        win::waitForPaint(container->window());
    }
    void TearDown() override {
        plot = nullptr;
        view = {};
        // SetUp may have stopped at a failed assertion, and TearDown runs even then, so the point
        // can be null.
        if (point) point->Unadvise(cookie);
        point = {};
        container.reset();
        control = {};
        win::waitForPaint(0);
        // The former factory and display return after the control has gone, so it never meets them
        // while shutting down.
        SetToolFactory(m_OldFactory);
        win::installDisplaySource(std::move(m_pScreen));
    }
    // Before the control is embedded.
    virtual void Configure() {}

    win::HWND Window() const { return control->window(); }
    std::intptr_t Send(std::uint32_t message, std::uintptr_t w = 0, std::intptr_t l = 0) {
        return win::SendMessage(Window(), message, w, l);
    }
    // Packs a point as mouse messages carry it: At(10, 20) is 0x0014000A. The mask keeps the sign
    // bits of a negative x out of the y half.
    static std::intptr_t At(int x, int y) { return (y << 16) | (x & 0xFFFF); }
    // The cast is unchecked. It holds while the factory from SetUp is installed, and it needs
    // plot, which stays null when readView is false.
    RecordingTool* Tool() const { return static_cast<RecordingTool*>(plot->GetCurrentTool()); }

    bool readView = true;
    EventSink sink;  // outlives the control
    com::Ptr<PageComposer> control;
    com::Ptr<com::IConnectionPoint> point;
    com::DWORD cookie = 0;
    std::unique_ptr<win::ControlContainer> container;
    com::Ptr<IPageshow> view;
    clsPlotView* plot = nullptr;

private:
    std::unique_ptr<win::DisplaySource> m_pScreen;
    ToolFactory m_OldFactory = nullptr;
};

}  // namespace pagecomposer_testing
