// The tap and selection counters and the measures on the taps, on the real main window, its
// map control and the engine's document: the words broadcast as the counts change (heard by an
// extension), the panels, the menus the main window enables in answer, the toolbar's
// TAPSCLEARLAST button (a recording toolbar library), the angle and the length along the taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/toolbar_testing.h"
#include "vanilla/startup/tests/calcarea_testing.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Words = std::vector<std::string>;


class Taps : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        makeUnitsLibraryOnce();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        library = com::make_object<toolbar_testing::RecordingLibrary>();
        m::ObctrlsLibrary = com::Ptr<com::IDispatch>::retain_raw(library.get());
        listener = host_testing::LoadFake("DocSink");
        listener->onSignal = [this](const std::string& word) { heard.push_back(word); };
    }
    void TearDown() override {
        m::ObctrlsLibrary = {};
        host_testing::UnloadAll({"DocSink"});
        document = {};
        MainWindowTest::TearDown();
    }
    void TapAt(double x, double y) { document.call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    std::int32_t TapCount() { return vb::CLng(document.get("TapCount")); }
    // The words broadcast since the last look.
    Words Heard() { return std::exchange(heard, {}); }
    // A probe item in a menu of the main window, enabled or greyed as its menu is.
    forms::Menu& Probe(forms::Menu& menu) { return window_->addMenu(menu.Name() + "Probe", "Probe", &menu); }

    Late document;
    com::Ptr<toolbar_testing::RecordingLibrary> library;
    com::Ptr<host_testing::FakeExtension> listener;
    Words heard;
};

// The taps made and cleared on the document: each change reaches the main window, whose
// counter, menu tag and words follow; none left disables the TAPSCLEARLAST buttons, and the
// main window's Taps items follow its own answer to the words.
TEST_F(Taps, TheTapCountAnnouncesNoneToSomeAndTheThresholdOfThree) {
    forms::Menu& tapItem = Probe(window_->mnuTaps());
    window_->EnableSelectionMenus();
    ASSERT_FALSE(tapItem.Enabled());
    const struct {
        const char* step;
        int taps;  // taps after the step (0: cleared)
        Words words;
        Words calls;  // the clearing's own, then the main window's answer to "TapsMenu"
    } cases[] = {
        {"0 to 1", 1, {"TapsMenu"}, {"ObSetButtonEnable TAPSCLEARLAST True"}},
        {"1 to 2", 2, {}, {}},
        {"2 to 3", 3, {"TAPSPOLYGON"}, {}},
        {"3 to 4", 4, {}, {}},
        {"4 to 0", 0, {"TapsMenu", "TAPSPOLYGON"},
         {"ObSetButtonEnable TAPSCLEARLAST False", "ObSetButtonEnable TAPSCLEARLAST False"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        if (c.taps == 0)
            document.call("TapsClear");
        else
            TapAt(10.0 * c.taps, 5);
        ASSERT_EQ(TapCount(), c.taps);
        EXPECT_EQ(Heard(), c.words);
        EXPECT_EQ(window_->TapCountPanel().Caption(), "Taps: " + std::to_string(c.taps));
        EXPECT_EQ(window_->mnuTaps().Tag(), std::to_string(c.taps));
        EXPECT_EQ(tapItem.Enabled(), c.taps > 0);
        EXPECT_EQ(library->calls, c.calls);
        library->calls.clear();
    }
}

// -1 asks the document; a count that changes nothing announces nothing and leaves the button.
TEST_F(Taps, MinusOneShowsTheDocumentsOwnCount) {
    TapAt(1, 1);
    TapAt(2, 2);
    Heard();
    library->calls.clear();
    window_->TapCountPanel().setCaption("");
    m::UpdateTapsStatus(-1);
    EXPECT_EQ(window_->TapCountPanel().Caption(), "Taps: 2");
    EXPECT_EQ(Heard(), Words{});
    EXPECT_TRUE(library->calls.empty());

    document.call("SelectionClear");
    window_->SelCountPanel().setCaption("");
    m::UpdateSelectionStatus(-1);
    EXPECT_EQ(window_->SelCountPanel().Caption(), "Sel: 0");
}

// The selection as the document changes it: empty to not empty and back sends "ToolsMenu" and
// "EditMEnu" once each; growing from 2 to 5 sends nothing. The main window's Tools items
// follow; its Undo item is none of the selection's business.
TEST_F(Taps, TheSelectionAnnouncesOnlyBetweenEmptyAndNot) {
    std::vector<Late> symbols;
    for (int i = 0; i < 5; ++i) symbols.push_back(host_testing::NewSymbol(document, 0, 100.0 + 10 * i, 100));
    // The tags start empty: the first count announces once, whatever it is.
    m::UpdateSelectionStatus(0);
    EXPECT_EQ(Heard(), (Words{"ToolsMenu", "EditMEnu"}));
    m::UpdateSelectionStatus(0);
    EXPECT_EQ(Heard(), Words{});
    forms::Menu& toolItem = Probe(window_->mnuTools());
    window_->EnableSelectionMenus();
    const bool undoEnabled = window_->mnuEditUndo().Enabled();
    const struct {
        const char* step;
        int selected;
        Words words;
    } cases[] = {
        {"0 to 1", 1, {"ToolsMenu", "EditMEnu"}},
        {"1 to 2", 2, {}},
        {"2 to 5", 5, {}},
        {"5 to 0", 0, {"ToolsMenu", "EditMEnu"}},
    };
    int selected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        if (c.selected == 0) document.call("SelectionClear");
        for (; selected < c.selected; ++selected)
            document.call("SelectFeature", {symbols[selected].get("AreaID"), symbols[selected].get("ID")});
        selected = c.selected;
        ASSERT_EQ(m::SelectionCount(), c.selected);
        EXPECT_EQ(Heard(), c.words);
        EXPECT_EQ(window_->SelCountPanel().Caption(), "Sel: " + std::to_string(c.selected));
        const std::string state = c.selected > 0 ? "-1" : "0";
        EXPECT_EQ(window_->mnuTools().Tag(), state);
        EXPECT_EQ(window_->mnuEdit().Tag(), state);
        EXPECT_EQ(toolItem.Enabled(), c.selected > 0);
        EXPECT_EQ(window_->mnuEditUndo().Enabled(), undoEnabled);
    }
}

// An open area calculation follows the edits and the selection: the main window tells the
// calculator after each change of the selection; a new feature's report is no edit of it.
TEST_F(Taps, TheAreaCalculatorHearsOfEditsAndTheSelection) {
    RecordingCalcArea calculator;
    const Late symbol = host_testing::NewSymbol(document, 0, 100, 100);
    const auto refreshes = [&] {
        const auto n = std::count(calculator.words.begin(), calculator.words.end(), "Refresh");
        calculator.words.clear();
        return n;
    };
    EXPECT_EQ(refreshes(), 0) << "the new feature's report";
    // The selection's own broadcast words reach every form; the calculator is told once more.
    document.call("SelectFeature", {symbol.get("AreaID"), symbol.get("ID")});
    EXPECT_EQ(refreshes(), 1);
    calculator.Unload();
}

// The angle from the last but one tap to the last, counter-clockwise from east, cut (not
// rounded) to one decimal; with clear both taps go.
TEST_F(Taps, TheAngleBetweenTheLastTwoTaps) {
    const double a = 45.29 * std::acos(-1.0) / 180;
    const struct {
        double x, y;  // tap 0; tap 1 is at the origin
        double degrees;
    } cases[] = {
        {0, 10, 90},     {-10, 0, 180},   {0, -10, 270},  {10, 10, 45},  {10, 0, 0},
        {10, -10, 315},  {100 * std::cos(a), 100 * std::sin(a), 45.2},
        {100 * std::cos(-0.0001), 100 * std::sin(-0.0001), 359.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        TapAt(500, 500);  // a tap before the two, which clear leaves
        TapAt(0, 0);
        TapAt(c.x, c.y);
        bool keep = false;
        EXPECT_EQ(m::TapsAngle(keep), c.degrees);
        EXPECT_EQ(TapCount(), 3);
        bool clear = true;
        EXPECT_EQ(m::TapsAngle(clear), c.degrees);
        EXPECT_EQ(TapCount(), 1);
        m::ClearTaps();
    }
    TapAt(0, 0);
    bool clear = true;
    EXPECT_EQ(m::TapsAngle(clear), 0) << "one tap";
    EXPECT_EQ(TapCount(), 1) << "nothing measured, nothing cleared";
}

// Two taps on one spot: the message, 0, and with clear the two taps gone all the same.
TEST_F(Taps, CoincidingTapsHaveNoAngle) {
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        m::ClearTaps();
        TapAt(7, 7);
        TapAt(7, 7);
        answerNextMessage(1, "The last two taps lie exactly on top of one another: there is no angle between them");
        EXPECT_EQ(m::TapsAngle(clear), 0);
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().boxes().back().style() & 0xF0, 64u);
        EXPECT_EQ(TapCount(), clear ? 0 : 2);
    }
}

// The length along the last n taps: tap 0 at (0, 0), 1 at (3, 4), 2 at (3, 0). With clear the
// last n - 1 taps go and the line's first tap stays; a count beyond the stack measures the
// stack alone (it answers the origin beyond its end).
TEST_F(Taps, TheLengthAlongTheLastTaps) {
    const struct {
        std::int16_t n;
        bool clear;
        double length;
        int left;        // taps left
        double firstX, firstY;  // the last tap left
    } cases[] = {
        {-1, false, 9, 3, 0, 0}, {-1, true, 9, 1, 3, 0}, {2, false, 5, 3, 0, 0}, {2, true, 5, 2, 3, 4},
        {3, true, 9, 1, 3, 0},   {9, false, 9, 3, 0, 0}, {9, true, 9, 1, 3, 0},  {1, true, 0, 3, 0, 0},
        {0, true, 0, 3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.clear ? " clear" : ""));
        m::ClearTaps();
        TapAt(3, 0);
        TapAt(3, 4);
        TapAt(0, 0);
        bool clear = c.clear;
        EXPECT_DOUBLE_EQ(m::TapsDistance(clear, c.n), c.length);
        EXPECT_EQ(TapCount(), c.left);
        const Late last = ENGINECALL::ObjectOf(document.call("TapsRetrieve", {Variant(std::int32_t{0})}));
        EXPECT_DOUBLE_EQ(vb::CDbl(last.get("X")), c.firstX);
        EXPECT_DOUBLE_EQ(vb::CDbl(last.get("Y")), c.firstY);
    }
    m::ClearTaps();
    TapAt(3, 0);
    bool clear = true;
    EXPECT_EQ(m::TapsDistance(clear, -1), 0) << "one tap";
    EXPECT_EQ(TapCount(), 1);
    m::ClearTaps();
    EXPECT_EQ(TapCount(), 0);
}

}  // namespace
