// Hit tests through the map control: presses on a hosted control become Tap events, and a
// late-bound host answers each Tap by asking the control's view, as a host's Tap handler
// asks its map view, on a window where a pixel is a millimetre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/COREDTAP_SNAP.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "core/view/tests/ocx_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/win/display.h"
#include "platform/win/keystate.h"
#include "platform/window/control.h"

namespace ocxhit {
namespace {

namespace com = platform::com;
namespace win = platform::win;
using viewtest::At;
using viewtest::Pixel;

constexpr com::DISPID TAP = 22;            // the type library's identifier of Tap
constexpr unsigned TAP_TIMEOUT = 500 + 10;  // past the double-click time, the select timeout

// The map control of the common fixture with the sink advised.
class ControlHits : public ocxtest::AdvisedMillimetreControl {
protected:
    void SetUp() override {
        // The host hands every Tap (Count, Hold, X, Y) to the test.
        sink.onEvent = [this](com::DISPID id, com::DISPPARAMS* params) {
            if (id == TAP && onTap)
                onTap(ocxtest::Short(ocxtest::Arg(params, 2)), ocxtest::Short(ocxtest::Arg(params, 3)));
        };
        AdvisedMillimetreControl::SetUp();
    }

    // A click at the pixel, then the wait after which the control delivers its tap.
    void Click(int x, int y) {
        const win::HWND window = control->window();
        win::injectedKeys().press(win::VK_LBUTTON);
        win::SendMessage(window, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(x, y));
        win::injectedKeys().release(win::VK_LBUTTON);
        win::SendMessage(window, win::WM_LBUTTONUP, 0, win::MAKELPARAM(x, y));
        win::MessageLoop::advance(TAP_TIMEOUT);
        viewtest::Drain();
    }

    int Taps() const { return static_cast<int>(sink.count(TAP)); }

    std::function<void(int x, int y)> onTap;
};

}  // namespace

// The host answers each Tap with the view's TapAt at the tap's pixel.
TEST_F(ControlHits, AClickBecomesATapThatTheHostSnaps) {
    // The click at pixel (100, 50); the snap square reaches 5 mm round it.
    const clsDPoint m = At(100, 50);
    const auto off = [&m](double dx, double dy) { return clsDPoint(m.x + dx, m.y + dy); };
    struct Case {
        const char* name;
        std::vector<clsDPoint> line;
        std::int32_t modes;
        double answer;
        bool tapped;
        clsDPoint tap;
    };
    const Case cases[] = {
        {"onto the vertex in the snap square", {off(2000, -1000), off(40000, -30000)}, snapVertex, 0.0, true,
         off(2000, -1000)},
        {"vertices outside: nothing", {off(6000, 6000), off(40000, 30000)}, snapVertex, 0.0, false, {}},
        {"vertices outside with snapFree: the pointer", {off(6000, 6000), off(40000, 30000)}, snapVertex | snapFree,
         0.0, true, m},
        // Candidate bounds 6001 x 6001 (each a 1 x 1 square) for a magnifier of 150 pixels.
        {"two spread both ways: the magnifier", {off(-3000, -3000), off(3000, 3000)}, snapVertex, -6001.0 / 150 / 200,
         false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsPolyline* line = AddLine(c.line);
        doc->SetTapSnappingModes(c.modes);
        doc->ClearTaps();
        double answer = 1.0;
        onTap = [&](int x, int y) { answer = view->TapAt(Pixel(x, y), true, false, false); };
        const int tapsBefore = Taps();
        Click(100, 50);
        ASSERT_EQ(Taps(), tapsBefore + 1) << "one Tap event";
        EXPECT_DOUBLE_EQ(answer, c.answer);
        ASSERT_EQ(doc->TapCount(), c.tapped ? 1 : 0);
        if (c.tapped) {
            EXPECT_EQ(doc->TapsRetrieve(0).x, c.tap.x);
            EXPECT_EQ(doc->TapsRetrieve(0).y, c.tap.y);
        }
        if (c.answer < 0) {
            EXPECT_DOUBLE_EQ(view->GetMagnifierCentre().x, m.x + 0.5);
            EXPECT_DOUBLE_EQ(view->GetMagnifierCentre().y, m.y + 0.5);
        }
        doc->DeleteFeature(line);
    }
}

// The host answers each Tap with SelectModObjAt at the tap's pixel.
TEST_F(ControlHits, ClicksOnOneSpotCycleTheModificationObjectThroughThreeOverlaps) {
    const std::vector<clsPolyline*> lines = {AddLine({At(80, 50), At(120, 50)}), AddLine({At(100, 30), At(100, 70)}),
                                             AddLine({At(80, 30), At(120, 70)})};
    std::vector<std::int32_t> answers;
    onTap = [&](int x, int y) { answers.push_back(view->SelectModObjAt(Pixel(x, y), false)); };
    std::vector<clsDrawnObject*> chosen;
    for (int i = 0; i < 4; ++i) {
        Click(100, 50);
        chosen.push_back(doc->GetModObject());
    }
    EXPECT_EQ(answers, (std::vector<std::int32_t>{-1, -1, -1, -1}));
    // Each of the three once, then the first again.
    ASSERT_EQ(chosen.size(), 4u);
    for (clsPolyline* line : lines) EXPECT_EQ(std::count(chosen.begin(), chosen.begin() + 3, line), 1);
    EXPECT_EQ(chosen[3], chosen[0]);
    // Only the first line lies under (85, 50): once it is the modification object it stays.
    answers.clear();
    Click(85, 50);
    Click(85, 50);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], 1);
    EXPECT_EQ(doc->GetModObject(), lines[0]);
}

}  // namespace ocxhit
