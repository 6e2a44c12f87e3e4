// The form controls clicked as a user clicks them, through XTest against a real X server
// (run under Xvfb): quick clicks on the spin button each step it; a double click on the
// list, the edit box and the grid fires one DblClick after the first click's events.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "obctrls/OBEDIT.h"
#include "obctrls/OBGRID.h"
#include "obctrls/OBLIST.h"
#include "obctrls/OBSPIN.h"
#include "obctrls/tests/obctrls_testing.h"
#include "platform/com/late.h"
#include "platform/testing/live_input.h"
#include "platform/window/control.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace controls_live_test {

using namespace obtest;
namespace win = platform::win;
using com::Ptr;
using platform::testing::FakeUser;
using platform::testing::runLoopFor;

// A control in place in a container of its own on the screen, its events recorded.
struct OnScreen {
    Ptr<com::IUnknown> control;
    std::unique_ptr<win::ControlContainer> container;
    Ptr<EventSink> sink = com::make_object<EventSink>();
    Ptr<com::IConnectionPoint> point;
    com::DWORD cookie = 0;

    OnScreen(Ptr<com::IUnknown> made, const com::IID& events, int width, int height) : control(std::move(made)) {
        container = std::make_unique<win::ControlContainer>(width, height, win::ContainerUnits::pixels);
        EXPECT_EQ(container->embed(control.get()), com::S_OK);
        auto points = Ptr<com::IConnectionPointContainer>::query(control.get(), com::IID_IConnectionPointContainer);
        EXPECT_EQ(points->FindConnectionPoint(events, point.put()), com::S_OK);
        point->Advise(sink->identity(), &cookie);
        EXPECT_TRUE(platform::testing::runLoopUntilExposed(win::Window::fromHandle(container->window())));
    }
    ~OnScreen() {
        point->Unadvise(cookie);
        container.reset();
        runLoopFor(20);
    }
    com::Late late() const { return com::Late(Ptr<com::IDispatch>::query(control.get(), com::IID_IDispatch)); }
    // count clicks at a point of the container's client area, gap ms apart, the loop running.
    void click(FakeUser& user, int x, int y, int count, unsigned gap = 120) {
        runLoopFor(650);  // no earlier click counts
        win::POINT p{x, y};
        win::ClientToScreen(container->window(), &p);
        for (int i = 0; i < count; ++i) {
            if (i) runLoopFor(gap);
            user.click(p.x, p.y);
        }
        runLoopFor(100);
    }
    // The events among those named, by name, in order.
    std::vector<std::string> named(const std::vector<std::pair<com::DISPID, std::string>>& names) const {
        std::vector<std::string> out;
        for (const auto& e : sink->events)
            for (const auto& [id, name] : names)
                if (e.id == id) out.push_back(name);
        return out;
    }
};

template <class D>
Ptr<com::IUnknown> made() {
    auto c = NewControl<D>();
    return Ptr<com::IUnknown>::retain_raw(c->identity());
}

class LiveControls : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        FormWidgetsAttach();
        ASSERT_TRUE(user.connected());
    }
    void TearDown() override { FormWidgetsDetach(); }
    FakeUser user;
};

TEST_F(LiveControls, QuickClicksOnASpinArrowStepItEachTime) {
    constexpr com::DISPID kSpinUp = 2, kSpinDown = 3;
    struct Case {
        const char* half;
        int y;
        com::DISPID event;
        float after;
    } cases[] = {{"upper", 5, kSpinUp, 3}, {"lower", 35, kSpinDown, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.half);
        OnScreen s(made<ObSpin>(), DIID__ObSpinEvents, 20, 40);
        auto* spin = static_cast<ObSpin*>(static_cast<com::IOleObject*>(s.control.get()));
        spin->m_fMinValue = -100;
        s.click(user, 10, c.y, 3);
        EXPECT_EQ(spin->m_fValue, c.after);
        EXPECT_EQ(s.named({{c.event, "step"}}), std::vector<std::string>(3, "step"));
    }
}

TEST_F(LiveControls, ADoubleClickFiresOneDblClickAfterTheFirstClick) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<OnScreen>()> place;
        int x, y;
        com::DISPID down, up, click, dbl;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"list item",
         [] {
             auto s = std::make_unique<OnScreen>(made<ObList>(), DIID__ObListEvents, 160, 120);
             for (const char* item : {"one", "two", "three"}) s->late().call("AddItem", {com::Variant::from_utf8(item)});
             return s;
         },
         20, 5, OBLIST_MOUSEDOWN, OBLIST_MOUSEUP, OBLIST_CLICK, OBLIST_DBLCLICK,
         // The first release clicks, and so does the selection it makes; the second press is
         // the double click.
         {"down", "up", "click", "click", "dbl", "up", "click"}},
        {"edit box", [] { return std::make_unique<OnScreen>(made<ObEdit>(), DIID__ObEditEvents, 160, 30); }, 20, 10, 4,
         6, 1, 2, {"down", "up", "click", "dbl", "up", "click"}},
        {"grid", [] { return std::make_unique<OnScreen>(made<ObGrid>(), DIID__ObGridEvents, 300, 200); }, 150, 100, 3,
         5, 1, 2, {"down", "up", "click", "dbl", "up", "click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = c.place();
        s->click(user, c.x, c.y, 2);
        EXPECT_EQ(s->named({{c.down, "down"}, {c.up, "up"}, {c.click, "click"}, {c.dbl, "dbl"}}), c.events);
        if (win::GetCapture()) win::ReleaseCapture();
    }
}

}  // namespace controls_live_test
