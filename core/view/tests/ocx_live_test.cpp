// The map control clicked as a user clicks it, through XTest against a real X server (run
// under Xvfb), on the real clock: every press is a MouseDown and counts into the tap, so a
// double click is one Tap of Count 2 and quick digitising clicks are each a tap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "core/view/tests/ocx_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/testing/live_input.h"
#include "platform/window/control.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace ocxlive {

namespace com = platform::com;
namespace win = platform::win;
using platform::testing::FakeUser;
using platform::testing::runLoopFor;

constexpr com::DISPID MOUSE_DOWN = 1, MOUSE_UP = 3, TAP = 22;

int Whole(const com::Variant& v) {
    com::Variant copy(v);
    return copy.change_type(com::VT_I4) == com::S_OK ? copy.lVal : -999;
}

TEST(LiveMapControl, EveryQuickPressCountsIntoTheTap) {
    viewtest::QtApp();
    FakeUser user;
    ASSERT_TRUE(user.connected());
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> clicks;  // client points, 120 ms apart
        std::vector<std::string> taps;            // "count x y"
    };
    const Case cases[] = {
        {"double click", {{40, 50}, {40, 50}}, {"2 40 50"}},
        {"three quick clicks", {{40, 50}, {41, 50}, {40, 51}}, {"3 40 51"}},
        {"digitising two points", {{40, 50}, {90, 50}}, {"1 40 50", "1 90 50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetCoreApp()->SetDoc(nullptr);
        ocxtest::RecordingSink sink;
        {
            auto advised = ocxtest::Advised(sink);
            win::ControlContainer container(200, 100, win::ContainerUnits::pixels);
            ASSERT_EQ(container.embed(advised->control->identity()), com::S_OK);
            ASSERT_TRUE(advised->control->EnsureCoreView());  // the map window takes the presses too
            ASSERT_TRUE(platform::testing::runLoopUntilExposed(win::Window::fromHandle(container.window())));
            runLoopFor(650);  // no earlier click counts
            for (std::size_t i = 0; i < c.clicks.size(); ++i) {
                if (i) runLoopFor(120);
                win::POINT p{c.clicks[i].first, c.clicks[i].second};
                win::ClientToScreen(advised->control->window(), &p);
                user.click(p.x, p.y);
            }
            runLoopFor(800);  // past the tap timer
            std::vector<std::string> taps;
            for (const auto& e : sink.events)
                if (e.id == TAP)
                    taps.push_back(std::to_string(Whole(e.args[0])) + " " + std::to_string(Whole(e.args[2])) + " " +
                                   std::to_string(Whole(e.args[3])));
            EXPECT_EQ(taps, c.taps);
            EXPECT_EQ(sink.count(MOUSE_DOWN), c.clicks.size());
            EXPECT_EQ(sink.count(MOUSE_UP), c.clicks.size());
            container.remove();
        }
        runLoopFor(20);
    }
    GetCoreApp()->SetDoc(nullptr);
}

}  // namespace ocxlive
