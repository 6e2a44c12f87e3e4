// The main window's taps on its map: the decision by drag mode, Hold, Count, what lies under
// the tap, the working mode and read-only state, with the cursor replies; the right button,
// the mouse's release, the tap stack's follow-up and the deletions colouring's double tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/win/metrics.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/calcarea_testing.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

// A loaded form that keeps the words broadcast to it.
class Listener : public forms::Form {
public:
    Listener() : Form("frmListener", forms::ThisModule()) { Load(); }
    std::vector<std::string> words;

protected:
    void Signal_Change() override {
        if (Signal().Text().empty()) return;
        words.push_back(Signal().Text());
        Signal().setText("");
    }
};

class Taps : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        makeUnitsLibraryOnce();
        SCREEN_MODULE::ScreenTwipsPerPixelX = SCREEN_MODULE::ScreenTwipsPerPixelY = 15;
        OpenWindowDocument();
        // A view of 400 by 300 pixels over the symbol's corner of the map.
        Window().tvxView().Move(0, 0, 6000, 4500);
        View().call("ZoomTo", {Variant(100.0), Variant(200.0), Variant(200.0)});
        frmTrevast::DragMode = 0;
        TREVAST_MODULE::OpMode = 3;
        TREVAST_MODULE::DocumentReadOnly = false;
    }
    void TearDown() override {
        symbol = com::Late();
        frmTrevast::DragMode = 0;
        frmTrevast::MeasureDistance = false;
        frmTrevast::MagnifierOpenedByTap = false;
        TREVAST_MODULE::DocumentReadOnly = false;
        MainWindowTest::TearDown();
    }
    frmTrevast& Window() { return *window_; }
    com::Late Document() const { return com::Late(TREVAST_MODULE::MapDocument); }
    com::Late View() { return Window().View(); }
    std::int32_t PixelX(double x) { return vb::CLng(View().call("FromMapX", {Variant(x)})); }
    std::int32_t PixelY(double y) { return vb::CLng(View().call("FromMapY", {Variant(y)})); }
    std::int32_t Selected() { return vb::CLng(Document().get("SelectionSize")); }
    // A symbol in area 1 at (100, 100), on the current layer.
    void AddSymbol() { symbol = host_testing::NewSymbol(Document(), 1); }
    com::Late symbol;
};

// The decision: each row starts from its drag mode and what lies under the pointer, taps, and
// reads the drag mode, the reply and the held tap's rewrite, the beeps and the "TAPS"
// broadcast.
TEST_F(Taps, TheTapDecisionFollowsTheDragModeHoldCountAndWhatIsHit) {
    constexpr std::int32_t none = -1;
    enum class Under { Nothing, Selection, LockedSelection, TransformationPoint, Magnifier };
    struct Case {
        const char* name;
        std::int16_t dragMode;
        bool marqueeHold;
        Under under;
        bool hold;
        std::int32_t count;
        // What follows: the drag mode, Count and X as they come back (none: X as sent), Hold,
        // the marquee-hold flag, beeps, the broadcast, a box (the locked layer's).
        std::int16_t dragModeAfter;
        std::int32_t countAfter, cursor;
        bool holdAfter, marqueeHoldAfter;
        int beeps;
        bool taps, box;
    };
    const Case cases[] = {
        {"a held tap while a marquee drags", 6, false, Under::Nothing, true, 0, 6, 0, none, true, true, 0, false, false},
        {"a tap while a marquee drags", 11, false, Under::Nothing, false, 1, 11, 1, none, false, false, 0, false, false},
        {"an armed marquee starts", 7, false, Under::Nothing, false, 1, 6, 1, none, false, false, 0, false, false},
        {"an armed marquee, held", 17, false, Under::Nothing, true, 0, 16, 0, none, true, true, 0, false, false},
        {"the tap that ended a marquee", 13, false, Under::Nothing, false, 1, 0, 1, none, false, false, 0, false, false},
        {"a marquee that saw a held tap", 13, true, Under::Nothing, false, 1, 0, 1, none, false, false, 0, true, false},
        {"press-and-hold on empty map", 0, false, Under::Nothing, true, 0, 2, 111, 126, true, false, 0, false, false},
        {"press-and-hold in the magnifier", 0, false, Under::Magnifier, true, 0, 9, 111, 129, true, false, 0, false,
         false},
        {"press-and-hold on the selection", 0, false, Under::Selection, true, 0, 0, 111, 128, true, false, 0, false,
         false},
        {"press-and-hold on a locked selection", 0, false, Under::LockedSelection, true, 0, 0, 0, none, true, false, 0,
         false, true},
        {"press-and-hold on a transformation point, nothing selected", 0, false, Under::TransformationPoint, true, 0, 0,
         111, 128, true, false, 0, false, false},
        {"a held single tap is a double tap", 0, false, Under::Nothing, true, 1, 0, 2, none, false, false, 0, false,
         false},
        {"a held double tap pans", 0, false, Under::Nothing, true, 2, 2, 111, 126, true, false, 0, false, false},
        {"a held triple tap", 0, false, Under::Nothing, true, 3, 0, 3, none, true, false, 1, false, false},
        {"a single tap", 0, false, Under::Nothing, false, 1, 0, 1, none, false, false, 0, true, false},
        {"a fourth tap", 0, false, Under::Nothing, false, 4, 0, 4, none, false, false, 1, false, false},
        {"no tap", 0, false, Under::Nothing, false, 0, 0, 0, none, false, false, 0, false, false},
    };
    AddSymbol();
    const std::int32_t onX = PixelX(100), onY = PixelY(100);
    const std::int32_t offX = PixelX(300), offY = PixelY(300);
    ASSERT_NE(onX, offX);
    ASSERT_GT(offX, 0);
    ASSERT_LT(offX, 400);
    ASSERT_GT(offY, 0);
    ASSERT_LT(offY, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document().call("SelectionClear");
        View().call("HideTransformationPoint");
        View().put("Magnification", Variant(0.0));
        DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Locked = 0");
        std::int32_t x = offX, y = offY;
        switch (c.under) {
            case Under::Nothing: break;
            case Under::LockedSelection:
                DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Locked = 1");
                [[fallthrough]];
            case Under::Selection:
                x = onX;
                y = onY;
                View().call("SelectAt", {Variant(x), Variant(y), Variant::missing()});
                ASSERT_EQ(Selected(), 1);
                break;
            case Under::TransformationPoint:
                View().call("SetTransformationPoint", {Variant(x), Variant(y)});
                View().call("ShowTransformationPoint");
                break;
            case Under::Magnifier:
                View().call("MagnifyAt", {Variant(300.0), Variant(300.0)});
                View().put("Magnification", Variant(-5.0));
                ASSERT_TRUE(vb::CBool(View().call("IsPointInMagnifier", {Variant(x), Variant(y)})));
                break;
        }
        frmTrevast::DragMode = c.dragMode;
        Window().MarqueeHold = c.marqueeHold;
        Listener listener;
        const int beeps = platform::win::beepCount();
        if (c.box) boxes().expect(1, "At least one of the features in the selection is on a Locked layer");
        std::int32_t count = c.count, tx = x, ty = y;
        bool hold = c.hold;
        Window().tvxView_Tap(count, hold, tx, ty);
        EXPECT_EQ(frmTrevast::DragMode, c.dragModeAfter);
        EXPECT_EQ(count, c.countAfter);
        EXPECT_EQ(tx, c.cursor == none ? x : c.cursor);
        EXPECT_EQ(ty, y);
        EXPECT_EQ(hold, c.holdAfter);
        EXPECT_EQ(Window().MarqueeHold, c.marqueeHoldAfter);
        EXPECT_EQ(platform::win::beepCount() - beeps, c.beeps);
        EXPECT_EQ(listener.words == std::vector<std::string>{"TAPS"}, c.taps);
        EXPECT_EQ(boxes().pending(), 0u);
        frmTrevast::DragMode = 0;
        Window().MarqueeHold = false;
    }
    DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Locked = 0");
}

// A single tap acts in VIEW, in a writable document or with the tracer open; otherwise it
// only broadcasts "TAPS". A replayed right click sets the magnification from what the tap
// found: nothing closes a magnifier the taps opened.
TEST_F(Taps, ASingleTapActsByModeAndARightClickDrivesTheMagnifier) {
    const std::int32_t x = PixelX(300), y = PixelY(300);
    // Replayed right clicks on empty map: the tap finds nothing to magnify.
    frmTrevast::MeasureDistance = true;
    View().put("Magnification", Variant(-5.0));
    std::int16_t right = 2, shift = 0;
    float fx = static_cast<float>(x * 15), fy = static_cast<float>(y * 15);
    Window().tvxView_MouseDown(right, shift, fx, fy);
    EXPECT_EQ(vb::CDbl(View().get("Magnification")), -5) << "not opened by a tap: left as it is";
    frmTrevast::MagnifierOpenedByTap = true;
    Window().tvxView_MouseDown(right, shift, fx, fy);
    EXPECT_EQ(vb::CDbl(View().get("Magnification")), 0) << "the taps' magnifier closed";
    EXPECT_FALSE(Window().RightButtonTap);

    // QUERY with a read-only document and no tracer: the broadcast alone, the magnifier kept.
    TREVAST_MODULE::OpMode = 2;
    TREVAST_MODULE::DocumentReadOnly = true;
    View().put("Magnification", Variant(-5.0));
    Listener listener;
    Window().tvxView_MouseDown(right, shift, fx, fy);
    EXPECT_EQ(listener.words, std::vector<std::string>{"TAPS"});
    EXPECT_EQ(vb::CDbl(View().get("Magnification")), -5);
    // The tracer open lets it act.
    forms::Form tracer("frmTracer", forms::ThisModule());
    tracer.Load();
    Window().tvxView_MouseDown(right, shift, fx, fy);
    EXPECT_EQ(vb::CDbl(View().get("Magnification")), 0);
    tracer.Unload();
}

// Without the distance measuring the right button opens the scale menu and never taps; the
// left button does nothing on its own.
TEST_F(Taps, ARightClickOpensTheScaleMenuUnlessItMeasures) {
    std::vector<std::string> popped;
    const forms::PopupHandler previous = forms::setPopupHandler([&](forms::Menu& menu) -> forms::Menu* {
        popped.push_back(menu.Name());
        return nullptr;
    });
    std::int16_t right = 2, left = 1, shift = 0;
    float x = 3000, y = 3000;
    Window().tvxView_MouseDown(left, shift, x, y);
    EXPECT_TRUE(popped.empty());
    Window().tvxView_MouseDown(right, shift, x, y);
    EXPECT_EQ(popped, std::vector<std::string>{"mnuScales"});
    EXPECT_EQ(vb::CLng(Document().get("TapCount")), 0);
    forms::setPopupHandler(previous);
}

// The release ends what the drag mode says; the tap that follows a marquee completed is
// passed over.
TEST_F(Taps, TheReleaseEndsTheDragOfItsMode) {
    struct Case {
        std::int16_t mode, after;
    };
    // A marquee's end leaves the capture switched off.
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{9, 0}, Case{7, 0}, Case{12, 0}, Case{3, 3}, Case{13, 13}}) {
        SCOPED_TRACE(c.mode);
        frmTrevast::DragMode = c.mode;
        std::int16_t button = 1, shift = 0;
        float x = 3000, y = 3000;
        Window().tvxView_MouseUp(button, shift, x, y);
        EXPECT_EQ(frmTrevast::DragMode, c.after);
    }
}

// A tap through the control's event: the reply goes back in the event's own 16-bit values.
TEST_F(Taps, TheCursorReplyGoesBackThroughTheEvent) {
    std::vector<Variant> args{Variant(std::int16_t{0}), Variant(true), Variant(static_cast<std::int16_t>(PixelX(300))),
                              Variant(static_cast<std::int16_t>(PixelY(300)))};
    Window().tvxView().ObjectEvent.raise(-1, "Tap", args);
    EXPECT_EQ(args[0].vt, com::VT_I2);
    EXPECT_EQ(vb::CInt(args[0]), 111);
    EXPECT_EQ(vb::CInt(args[2]), 126);
    EXPECT_EQ(frmTrevast::DragMode, 2);
}

// A change of the tap stack: the counter, the area calculator, the taps' distance.
TEST_F(Taps, ATapStackChangeRenewsTheCountCalculatorAndDistance) {
    RecordingCalcArea calculator;
    Window().TapsDistancePanel().setCaption("");
    Document().call("TapAt", {Variant(100.0), Variant(100.0), Variant(1e308)});
    Document().call("TapAt", {Variant(400.0), Variant(500.0), Variant(1e308)});
    EXPECT_NE(Window().TapCountPanel().Caption().find('2'), std::string::npos);
    EXPECT_EQ(std::count(calculator.words.begin(), calculator.words.end(), "REFRESH"), 2);
    EXPECT_EQ(Window().TapsDistancePanel().Caption().rfind("Dist: ", 0), 0u);
}

// The deletions colouring: a double tap may enquire a deleted feature, the deletions layer's
// property shown for it and hidden again afterwards; in another colouring it is not touched.
TEST_F(Taps, ADoubleTapInTheDeletionsColouringHidesTheLayerAgain) {
    namespace l = LAYERS_MODULE;
    REFPROPS_MODULE::CreateLayerReferenceProperties();
    for (const std::int32_t set : {102, 100}) {
        SCOPED_TRACE(set);
        const std::int32_t ref = REFPROPS_MODULE::MakeRef(REFPROPS_MODULE::RefLayer, l::DeletionsLayerID);
        const com::Late property = ENGINECALL::ObjectOf(Document().call("GetReferenceProperty", {Variant(ref)}));
        ASSERT_TRUE(property);
        property.put("Visible", Variant(true));
        View().put("PropertySet", Variant(set));
        std::int32_t count = 2, x = PixelX(300), y = PixelY(300);
        bool hold = false;
        Window().tvxView_Tap(count, hold, x, y);
        EXPECT_EQ(vb::CBool(property.get("Visible")), set != 102);
    }
}

}  // namespace

namespace {

// A replayed right click on two points close on the screen: the view answers how far to
// magnify, and an answer past -5 opens the magnifier at it as it stands.
TEST_F(Taps, ARightClickOnCloseFeaturesOpensTheMagnifier) {
    constexpr std::int32_t kVertices = 2;
    Document().put("TapSnappingModes", Variant(kVertices));
    frmTrevast::MeasureDistance = true;
    host_testing::NewSymbol(Document(), 1, 200, 200);
    host_testing::NewSymbol(Document(), 1, 9200, 9200);
    View().call("ZoomTo", {Variant(3000.0), Variant(200.0), Variant(200.0)});
    const std::int32_t x = PixelX(200), y = PixelY(200);
    const double answer = vb::CDbl(View().call("TapAt", {Variant(x), Variant(y), Variant::missing()}));
    ASSERT_LT(answer, -5);
    View().put("Magnification", Variant(0.0));
    std::int16_t right = 2, shift = 0;
    float fx = static_cast<float>(x * 15), fy = static_cast<float>(y * 15);
    Window().tvxView_MouseDown(right, shift, fx, fy);
    EXPECT_DOUBLE_EQ(vb::CDbl(View().get("Magnification")), answer);
    EXPECT_TRUE(frmTrevast::MagnifierOpenedByTap) << "opened by the tap";
}

}  // namespace

namespace {

// The control leaves the tap to its host: a left single tap lands on the tap stack at its
// point in every working mode, read-only or not; the gestures (a double or triple tap, a
// held tap, the tap that ended a marquee) add none, and a replayed right click makes its own
// one tap.
TEST_F(Taps, ALeftSingleTapGoesOnTheTapStackWhateverTheMode) {
    constexpr std::int32_t kFree = 1;
    Document().put("TapSnappingModes", Variant(kFree));
    struct Case {
        const char* name;
        std::int16_t mode;
        bool readOnly, hold, right;
        std::int32_t count;
        std::int16_t dragMode;
        std::int32_t added;
    };
    const Case cases[] = {
        {"a single tap in CAPTURE", 3, false, false, false, 1, 0, 1},
        {"a single tap in QUERY, read-only", 2, true, false, false, 1, 0, 1},
        {"a single tap in VIEW", 0, false, false, false, 1, 0, 1},
        {"a double tap", 3, false, false, false, 2, 0, 0},
        {"a triple tap", 3, false, false, false, 3, 0, 0},
        {"press-and-hold", 3, false, true, false, 0, 0, 0},
        {"the tap that ended a marquee", 3, false, false, false, 1, 13, 0},
        {"a replayed right click", 3, false, false, true, 1, 0, 1},
    };
    const double atX = 150, atY = 250;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document().call("TapsClear");
        TREVAST_MODULE::OpMode = c.mode;
        TREVAST_MODULE::DocumentReadOnly = c.readOnly;
        frmTrevast::DragMode = c.dragMode;
        std::int32_t count = c.count, x = PixelX(atX), y = PixelY(atY);
        bool hold = c.hold;
        if (c.right) {
            frmTrevast::MeasureDistance = true;
            std::int16_t right = 2, shift = 0;
            float fx = static_cast<float>(x * 15), fy = static_cast<float>(y * 15);
            Window().tvxView_MouseDown(right, shift, fx, fy);
            frmTrevast::MeasureDistance = false;
        } else {
            Window().tvxView_Tap(count, hold, x, y);
        }
        ASSERT_EQ(vb::CLng(Document().get("TapCount")), c.added);
        if (c.added == 1) {
            const com::Late tap(com::Late(Document().call("TapsToMapPoints")).call("Item", {Variant(std::int32_t{0})}));
            const double pixel = vb::CDbl(View().call("ToMapW", {Variant(std::int32_t{1})}));
            EXPECT_NEAR(vb::CDbl(tap.get("X")), atX, pixel);
            EXPECT_NEAR(vb::CDbl(tap.get("Y")), atY, pixel);
        }
        frmTrevast::DragMode = 0;
    }
    TREVAST_MODULE::OpMode = 3;
    TREVAST_MODULE::DocumentReadOnly = false;
}

}  // namespace
