// The map control's ink conversions, driven as a host drives them: strokes drawn with mouse
// messages on a hosted control, converted from inside the Scribble event with the number it
// hands out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

#include "core/automation/OAEVENT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/UNDO.h"
#include "core/objects/PREGION.h"
#include "core/view/COREVIEW.h"
#include "core/view/OCX.h"
#include "core/view/tests/ocx_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/com/variant.h"
#include "platform/win/keystate.h"
#include "platform/window/control.h"

namespace ocxink_test {
namespace {

namespace com = platform::com;
namespace win = platform::win;
using win::MAKELPARAM;

constexpr com::DISPID SCRIBBLE = 20, VALIDATION = 24;
constexpr unsigned TIMEOUT = 500;  // the select timeout: the ink ends after it
constexpr std::int32_t OPERATION_INK_POLYLINES = 20;
constexpr std::int32_t UNDO_INK_POLYLINES = 10002;

using Pixel = std::pair<int, int>;
using Stroke = std::vector<Pixel>;

// n pixels round a circle, the last short of the first by one step.
Stroke Loop(int n, int cx = 100, int cy = 50, double r = 30) {
    Stroke out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        out.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))), cy + static_cast<int>(std::lround(r * std::sin(a)))});
    }
    return out;
}

// A pixel a millimetre, the control's window away from the screen's origin; strokes are drawn
// with the mouse and the Scribble event runs the test's conversion with its ink number.
class ControlInk : public ocxtest::AdvisedMillimetreControl {
protected:
    void SetUp() override {
        ocxtest::AdvisedMillimetreControl::SetUp();
        win::MoveWindow(container->window(), 30, 20, 200, 100, true);
        viewtest::Drain();
        ASSERT_NE(view->GetPenMode(), 0);
        sink.onEvent = [this](com::DISPID id, com::DISPPARAMS* params) {
            if (id == SCRIBBLE && onScribble) onScribble(*ocxtest::Arg(params, 0).plVal);
            if (id == VALIDATION) {
                ++validations;
                if (veto && validations >= veto) *ocxtest::Arg(params, 0).plVal = 0;
            }
        };
        doc->AddHandler(this, &Heard);
    }
    void TearDown() override {
        doc->RemoveHandler(this);
        ocxtest::AdvisedMillimetreControl::TearDown();
    }

    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
        return win::SendMessage(control->window(), message, wParam, lParam);
    }
    // The strokes as one ink: a press, the moves, a release each; then the timeout ends it.
    void Draw(const std::vector<Stroke>& strokes) {
        for (const Stroke& s : strokes) {
            win::injectedKeys().press(win::VK_LBUTTON);
            Send(win::WM_LBUTTONDOWN, win::MK_LBUTTON, MAKELPARAM(s.front().first, s.front().second));
            for (std::size_t i = 1; i < s.size(); ++i)
                Send(win::WM_MOUSEMOVE, win::MK_LBUTTON, MAKELPARAM(s[i].first, s[i].second));
            win::injectedKeys().release(win::VK_LBUTTON);
            Send(win::WM_LBUTTONUP, 0, MAKELPARAM(s.back().first, s.back().second));
        }
        win::MessageLoop::advance(TIMEOUT);
        viewtest::Drain();
    }
    // The ring of the ink drawn, as the Scribble's host would have it: its point count, or -1.
    int RingOf(const std::vector<Stroke>& strokes) {
        int points = -2;
        onScribble = [&](std::int32_t ink) {
            clsPointRing ring;
            const clsInk* drawn = LongToInk(ink);
            ASSERT_NE(drawn, nullptr);
            points = control->InkToRing(*drawn, &ring) ? ring.count : -1;
            // The region agrees with the ring.
            com::IDispatch* region = nullptr;
            ASSERT_EQ(control->InkToRegion(ink, &region), com::S_OK);
            EXPECT_EQ(region != nullptr, points > 0);
            if (region) region->Release();
        };
        Draw(strokes);
        onScribble = nullptr;
        return points;
    }

    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<ControlInk*>(context);
        if (code == NOTIFY_FEATURE_ADDED && parameter)
            self->added.push_back(static_cast<clsFeatureAdded*>(parameter)->feature);
        if (code == NOTIFY_OPERATION_BEGUN && parameter) self->operations.push_back(*static_cast<std::int32_t*>(parameter));
    }

    std::function<void(std::int32_t)> onScribble;
    int validations = 0;
    int veto = 0;  // the Validation that answers 0 (1 the first), none when 0
    std::vector<clsDrawnObject*> added;
    std::vector<std::int32_t> operations;
};

TEST_F(ControlInk, ARingNeedsAStrokeOfEightPointsThatClosesOnItself) {
    // A V whose ends lie 9 or 11 pixels apart: small beside the gap, so the pixels decide.
    const auto V = [](int right) {
        return Stroke{{100, 50}, {101, 56}, {102, 62}, {104, 66}, {106, 62}, {107, 58}, {108, 54}, {100 + right, 50}};
    };
    const Stroke hook{{100, 10}, {100, 20}, {100, 30}, {100, 40}, {100, 50}, {105, 58}, {110, 55}, {112, 48}};
    struct Case {
        const char* what;
        std::vector<Stroke> strokes;
        bool ring;
    };
    const Case cases[] = {
        {"a loop of 7 points", {Loop(7)}, false},
        {"a loop of 8 points", {Loop(8)}, true},
        {"a short stroke, then the loop", {Stroke{{10, 10}, {20, 10}, {30, 10}}, Loop(12)}, true},
        {"ends 9 pixels apart", {V(9)}, true},
        {"ends 11 pixels apart", {V(11)}, false},
        {"a hook", {hook}, false},
    };
    for (const Case& c : cases) {
        const int points = RingOf(c.strokes);
        EXPECT_NE(points, -2) << c.what << ": no Scribble";
        EXPECT_EQ(points > 0, c.ring) << c.what;
    }
}

TEST_F(ControlInk, TheLassoSelectsWhatLiesInsideTheLoopOnTheMap) {
    // Pixel (x, y) is map (x, 100 - y) mm: the loop round pixel (100, 50) holds the first line.
    clsPolyline* inside = AddLine({P(90, 45), P(110, 55)});
    clsPolyline* outside = AddLine({P(160, 45), P(170, 55)});
    std::vector<com::HRESULT> results;
    onScribble = [&](std::int32_t ink) {
        com::Variant text(std::u16string_view(u"many"));
        com::Variant huge(std::int32_t{70000});
        results.push_back(control->InkToSelectionLasso(ink, text));
        results.push_back(control->InkToSelectionLasso(ink, huge));
        EXPECT_EQ(doc->GetActiveSelection()->GetCount(), 0) << "a flag that is no short selects nothing";
        com::Variant missing;
        results.push_back(control->InkToSelectionLasso(ink, missing));
    };
    Draw({Loop(16, 100, 50, 30)});
    EXPECT_EQ(results, (std::vector<com::HRESULT>{com::E_FAIL, com::E_FAIL, com::S_OK}));
    EXPECT_TRUE(doc->GetActiveSelection()->Contains(inside));
    EXPECT_FALSE(doc->GetActiveSelection()->Contains(outside));
}

TEST_F(ControlInk, ThreeStrokesMakeThreePolylinesInOneOperationAndOneUndoStep) {
    const std::int32_t steps = doc->GetUndoManager().GetCount();
    onScribble = [&](std::int32_t ink) {
        EXPECT_EQ(control->InkToPolylines(ink, com::VARIANT_FALSE, com::Variant()), com::S_OK);
    };
    const std::vector<Stroke> strokes = {{{10, 10}, {20, 12}, {30, 10}}, {{10, 40}, {30, 40}}, {{10, 70}, {30, 75}, {40, 80}, {50, 70}}};
    Draw(strokes);
    ASSERT_EQ(added.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(added[i]->IsKindOf(CLASSID_POLYLINE));
        ASSERT_EQ(added[i]->GetCount(), static_cast<std::int32_t>(strokes[i].size()));
        clsDPoint first;
        added[i]->GetPoint(0, &first);
        EXPECT_NEAR(first.x, strokes[i][0].first * MILLIMETRE, 1) << i;
        EXPECT_NEAR(first.y, (100 - strokes[i][0].second) * MILLIMETRE, 1) << i;
    }
    EXPECT_EQ(operations, (std::vector<std::int32_t>{OPERATION_INK_POLYLINES}));
    ASSERT_EQ(doc->GetUndoManager().GetCount(), steps + 1);
    EXPECT_EQ(doc->GetUndoManager().GetNewest()->GetLabel(), UNDO_INK_POLYLINES);
}

TEST_F(ControlInk, FilterLevelsSimplifyAndOtherFiltersLeaveTheStrokeAsDrawn) {
    // A wobbly stroke along a line; its first move leaves the tap area.
    Stroke wobbly{{4, 50}};
    for (int i = 0; i < 60; ++i) wobbly.push_back({10 + 3 * i, 50 + (i % 2)});
    const auto drawn = static_cast<std::int32_t>(wobbly.size());
    struct Case {
        const char* what;
        com::Variant filter;
        bool simplified;
    };
    const Case cases[] = {
        {"0", com::Variant(std::int32_t{0}), true},
        {"2", com::Variant(std::int32_t{2}), true},
        {"3", com::Variant(std::int32_t{3}), false},
        {"a text", com::Variant(std::u16string_view(u"smooth")), false},
        {"missing", com::Variant(), false},
    };
    for (const Case& c : cases) {
        added.clear();
        onScribble = [&](std::int32_t ink) { control->InkToPolylines(ink, com::VARIANT_FALSE, c.filter); };
        Draw({wobbly});
        ASSERT_EQ(added.size(), 1u) << c.what;
        EXPECT_EQ(added[0]->GetCount() < drawn, c.simplified) << c.what << ": " << added[0]->GetCount();
    }
}

TEST_F(ControlInk, SnappedEndsMoveToFeaturesAndAVetoDropsTheStrokeAndTheRest) {
    clsPolyline* target = AddLine({P(20, 90), P(60, 90)});
    added.clear();
    const std::vector<Stroke> strokes = {{{21, 11}, {40, 30}, {59, 11}}, {{10, 50}, {30, 50}}, {{10, 70}, {30, 70}}};
    onScribble = [&](std::int32_t ink) { control->InkToPolylines(ink, com::VARIANT_TRUE, com::Variant()); };
    Draw(strokes);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(validations, 6) << "each end of each stroke asks";
    clsDPoint first, last, vertex;
    added[0]->GetPoint(0, &first);
    added[0]->GetPoint(2, &last);
    target->GetPoint(0, &vertex);
    EXPECT_EQ(first.x, vertex.x);
    EXPECT_EQ(first.y, vertex.y);
    target->GetPoint(1, &vertex);
    EXPECT_EQ(last.x, vertex.x);

    // The host answers the second stroke's first end with 0: only the first stroke is made.
    added.clear();
    operations.clear();
    validations = 0;
    veto = 3;
    const std::int32_t steps = doc->GetUndoManager().GetCount();
    Draw(strokes);
    EXPECT_EQ(validations, 3);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(operations.size(), 1u);
    EXPECT_EQ(doc->GetUndoManager().GetCount(), steps + 1) << "the step of the first stroke is closed";

    // A veto at the first end makes nothing and opens nothing.
    added.clear();
    operations.clear();
    validations = 0;
    veto = 1;
    Draw(strokes);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(operations.empty());
}

TEST_F(ControlInk, ANumberThatIsNotTheRunningInksIsRefusedAndDoesNothing) {
    clsPolyline* inside = AddLine({P(90, 45), P(110, 55)});
    added.clear();
    std::int32_t kept = 0;
    onScribble = [&](std::int32_t ink) {
        kept = ink;
        const std::int32_t forged[] = {0, ink + 1, -ink, 0x12345};
        for (std::int32_t n : forged) {
            com::IDispatch* region = reinterpret_cast<com::IDispatch*>(1);
            EXPECT_EQ(control->InkToPolylines(n, com::VARIANT_FALSE, com::Variant()), com::E_INVALIDARG) << n;
            EXPECT_EQ(control->InkToSelectionLasso(n, com::Variant()), com::E_INVALIDARG) << n;
            EXPECT_EQ(control->InkToRegion(n, &region), com::E_INVALIDARG) << n;
            EXPECT_EQ(region, nullptr);
        }
    };
    const std::int32_t steps = doc->GetUndoManager().GetCount();
    Draw({Loop(16, 100, 50, 30)});
    ASSERT_NE(kept, 0);
    // After its event the ink's own number is stale too.
    com::IDispatch* region = nullptr;
    EXPECT_EQ(control->InkToRegion(kept, &region), com::E_INVALIDARG);
    EXPECT_EQ(control->InkToPolylines(kept, com::VARIANT_FALSE, com::Variant()), com::E_INVALIDARG);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(operations.empty());
    EXPECT_EQ(doc->GetUndoManager().GetCount(), steps);
    EXPECT_FALSE(doc->GetActiveSelection()->Contains(inside));
}

}  // namespace
}  // namespace ocxink_test
