// The main window's marquee modes and the drags on its map, on the real window, engine and
// document: the capture switch and its broadcasts, the marquee's start and its end in each
// mode (selection, zoom, the view's copy on the clipboard, the all-purpose rectangle), the pan
// with its thresholds and edge scrolling and the magnifier's quick and full paints. The pointer
// and the left button are the injected ones, the time the manual clock.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/sys/bytes.h"
#include "platform/sys/clock.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/win/clipboard.h"
#include "platform/win/keystate.h"
#include "platform/window/host.h"
#include "platform/window/window.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// A form waiting for an all-purpose marquee: its Signal member records what it is handed.
class MarqueeTarget final : public com::ObjectBase<MarqueeTarget, com::DispatchImpl<MarqueeTarget, com::IDispatch>> {
public:
    std::vector<std::string> received;
    bool fails = false;  // Signal records, then fails
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<MarqueeTarget, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc one[] = {{"text", VT_BSTR}};
        static const Member members[] = {
            {"Signal", DISPID_AUTO, INVOKE_FUNC, one,
             [](void* s, const Call& c) {
                 auto& self = *static_cast<MarqueeTarget*>(s);
                 self.received.push_back(host_testing::ArgText(c.arg(0)));
                 return self.fails ? E_FAIL : S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

class Drags : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SCREEN_MODULE::ScreenTwipsPerPixelX = SCREEN_MODULE::ScreenTwipsPerPixelY = 15;
        platform::sys::useManualClock(true);
        OpenWindowDocument();
        document = Late(m::MapDocument);
        view = W().View();
        // A view of 400 by 300 pixels: edge bands of 60 and 30 pixels.
        W().tvxView().Move(0, 0, 6000, 4500);
        view.call("ZoomTo", {Variant(1250.0), Variant(50000.0), Variant(50000.0)});
        words = host_testing::LoadFake("Recorder");
    }
    void TearDown() override {
        win::injectedKeys().releaseAll();
        words = {};
        host_testing::UnloadAll({"Recorder"});
        document = {};
        view = {};
        frmTrevast::DragMode = 0;
        frmTrevast::InkMode = 0;
        m::aCmdFlag = 0;
        platform::sys::useManualClock(false);
        MainWindowTest::TearDown();
    }
    frmTrevast& W() { return *window_; }
    win::HWND Control() { return static_cast<win::HWND>(W().tvxView().controlWindow()); }
    // The pointer at (x, y) of the map control's client area.
    void Point(std::int32_t x, std::int32_t y) {
        win::POINT at{x, y};
        win::ClientToScreen(Control(), &at);
        win::setInjectedCursorPos(at);
    }
    void Press() { win::injectedKeys().press(win::VK_LBUTTON); }
    void Release() { win::injectedKeys().release(win::VK_LBUTTON); }
    // The drag timer's ticks, the clock moving on by a tick each.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            platform::sys::advanceManualClock(frmTrevast::kDragTickMs);
            if (W().tmrDrag().Enabled()) W().tmrDrag_Timer();
        }
    }
    // A marquee armed by its word and dragged from (x0, y0) to (x1, y1), then released.
    void Marquee(const char* word, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        W().SetMarqueeMode(word, true);
        Point(x0, y0);
        W().BeginMarqueeDrag();
        Point((x0 + x1) / 2, (y0 + y1) / 2);
        W().TrackMarqueeBox();
        Point(x1, y1);
        W().TrackMarqueeBox();
        W().EndMarquee();
    }
    double Get(const char* name) { return vb::CDbl(view.get(name)); }
    double Pixel() { return vb::CDbl(view.call("ToMapW", {Variant(std::int32_t{1})})); }
    // The words the broadcasts brought the extensions, then forgotten.
    std::vector<std::string> Heard() {
        std::vector<std::string> heard;
        for (const std::string& call : words->calls)
            if (call.rfind("Signal ", 0) == 0) heard.push_back(call.substr(7, call.find('|') - 7));
        words->calls.clear();
        return heard;
    }
    Late document;
    Late view;
    com::Ptr<host_testing::FakeExtension> words;
};

// ---- the capture switch ----

// Each word arms its own mode alone and is broadcast as it is given, upper-cased; disabling
// any word resets both modes and still broadcasts it; ENDCAPTURE goes out as NOCAPTURE.
TEST_F(Drags, TheSwitchArmsOneModeAndBroadcastsItsWord) {
    const struct {
        const char* word;
        bool enable;
        std::int16_t dragMode, inkMode, cmdFlag;
        const char* heard;
    } cases[] = {
        {"MARQUEESELECT", true, 7, 0, -1, "MARQUEESELECT"},
        {"MARQUEEZOOM", true, 12, 0, -1, "MARQUEEZOOM"},  // the selection is no longer armed
        {"marqueezoom", true, 12, 0, -1, "MARQUEEZOOM"},
        {"COPYVIEW", true, 15, 0, -1, "COPYVIEW"},
        {"ALLUSEMARQUEE", true, 17, 0, -1, "ALLUSEMARQUEE"},
        {"ANNOTATE", true, 0, 1, -1, "ANNOTATE"},
        {"LassoSelect", true, 0, 2, -1, "LASSOSELECT"},
        {"COPYVIEW", false, 0, 0, 0, "COPYVIEW"},
        {"ENDCAPTURE", true, 0, 0, -1, "NOCAPTURE"},
        {"ENDCAPTURE", false, 0, 0, 0, "NOCAPTURE"},
        {"SOMETHINGELSE", true, 0, 0, -1, "SOMETHINGELSE"},
    };
    frmTrevast::InkMode = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.enable ? " on" : " off"));
        W().SetMarqueeMode(c.word, c.enable);
        EXPECT_EQ(frmTrevast::DragMode, c.dragMode);
        EXPECT_EQ(frmTrevast::InkMode, c.inkMode);
        EXPECT_EQ(m::aCmdFlag, c.cmdFlag);
        EXPECT_EQ(Heard(), std::vector<std::string>{c.heard});
    }
}

// A form that answers the broadcast by switching again is passed over while the switch runs;
// the switch works again afterwards. The all-purpose marquee keeps its target and arms.
TEST_F(Drags, ASwitchFromInsideItsBroadcastIsPassedOver) {
    words->onSignal = [&](const std::string& word) {
        if (word == "MARQUEEZOOM") W().SetMarqueeMode("COPYVIEW", true);
    };
    W().SetMarqueeMode("MARQUEEZOOM", true);
    EXPECT_EQ(frmTrevast::DragMode, 12);
    EXPECT_EQ(Heard(), std::vector<std::string>{"MARQUEEZOOM"});
    W().SetMarqueeMode("COPYVIEW", true);
    EXPECT_EQ(frmTrevast::DragMode, 15);

    const auto target = com::make_object<MarqueeTarget>();
    const Late client(com::Ptr<com::IDispatch>::retain_raw(target.get()));
    Heard();
    W().SetAllPurposeMarquee(true, client);
    EXPECT_EQ(W().MarqueeClient.object(), client.object());
    EXPECT_EQ(frmTrevast::DragMode, frmTrevast::kAllPurposeMarqueeArmed);
    EXPECT_EQ(Heard(), std::vector<std::string>{"ALLUSEMARQUEE"});
    W().SetAllPurposeMarquee(false, client);
    EXPECT_EQ(frmTrevast::DragMode, 0);
}

// ---- the marquee ----

// The start turns an armed mode into its drag (any other mode stays), keeps the view's pen
// mode aside and sets both corners at the pointer, in twips.
TEST_F(Drags, TheMarqueeStartsAtThePointer) {
    const struct {
        std::int16_t before, after;
    } cases[] = {{7, 6}, {12, 11}, {15, 14}, {17, 16}, {0, 0}, {11, 11}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        frmTrevast::DragMode = c.before;
        view.put("PenMode", Variant(std::int32_t{2}));
        Point(40, 30);
        W().BeginMarqueeDrag();
        EXPECT_EQ(frmTrevast::DragMode, c.after);
        EXPECT_EQ(W().SavedPenMode, 2);
        EXPECT_EQ(vb::CLng(view.get("PenMode")), 0);
        EXPECT_EQ(W().Band.x0, 600);
        EXPECT_EQ(W().Band.y0, 450);
        EXPECT_TRUE(W().Band.Empty());
    }
    frmTrevast::DragMode = 0;
}

// The outline follows the pointer on the layer over the map and is gone after the release;
// the release ends the capture (NOCAPTURE heard, the pen mode back to 0).
TEST_F(Drags, TheOutlineFollowsThePointerAndGoesAtTheEnd) {
    W().Show(forms::ShowMode::Modeless);
    W().WaitForPaint();
    forms::doEvents();
    const auto grab = [&] { return platform::testing::grabFromWidget(W().widget()); };
    const QImage before = grab();
    // The all-purpose marquee without a waiting form: its end changes nothing on the map.
    W().SetMarqueeMode("ALLUSEMARQUEE", true);
    Point(50, 40);
    W().BeginMarqueeDrag();
    Point(150, 120);
    W().TrackMarqueeBox();
    const QImage first = grab();
    EXPECT_NE(first, before);
    Point(250, 200);
    W().TrackMarqueeBox();
    EXPECT_NE(grab(), first) << "the outline moved";
    EXPECT_EQ(W().Band.x1, 250 * 15);
    Heard();
    W().EndMarquee();
    EXPECT_EQ(grab(), before) << "the outline removed";
    EXPECT_EQ(frmTrevast::DragMode, 0);
    EXPECT_EQ(Heard(), std::vector<std::string>{"NOCAPTURE"});
    EXPECT_EQ(vb::CLng(view.get("PenMode")), 0);
}

// A box in selection mode selects what it holds (one feature becomes the one being edited,
// none clears the selection); a 3 x 3 click selects at its start point instead, adding to the
// selection there is.
TEST_F(Drags, ASelectionBoxOrClickSelects) {
    const double pixel = Pixel();
    const double left = Get("Left"), top = Get("Bottom") + Get("Height");
    // Symbols at the pixels (100, 100) and (300, 200).
    const Late near = host_testing::NewSymbol(document), far = host_testing::NewSymbol(document);
    ASSERT_TRUE(near && far);
    near.call("MoveTo", {Variant(left + 100 * pixel), Variant(top - 100 * pixel)});
    far.call("MoveTo", {Variant(left + 300 * pixel), Variant(top - 200 * pixel)});
    const struct {
        const char* name;
        bool farSelected;  // before the box
        std::int32_t x0, y0, x1, y1;
        std::int32_t selected;
        int edits;  // 1 the first symbol, 0 none, -1 not looked at
    } cases[] = {
        {"a box about the first", false, 80, 80, 130, 120, 1, 1},
        {"a box about both, drawn upwards", false, 350, 250, 60, 60, 2, 0},
        {"a box about neither", true, 150, 20, 250, 60, 0, 0},
        {"a 3 x 3 click on the first", true, 100, 100, 103, 103, 2, -1},
        {"a 3 x 3 click on nothing", true, 200, 20, 203, 23, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document.call("SelectionClear");
        if (c.farSelected) document.call("SelectFeature", {far.get("AreaID"), far.get("ID")});
        document.call("ClearModObj");
        Marquee("MARQUEESELECT", c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(vb::CLng(document.get("SelectionSize")), c.selected);
        const Late edited = ENGINECALL::ObjectOf(document.get("ModObj"));
        if (c.edits >= 0) {
            EXPECT_EQ(bool(edited) && vb::CLng(edited.get("ID")) == vb::CLng(near.get("ID")), c.edits == 1);
        }
        EXPECT_FALSE(vb::CBool(view.get("DoubleBuffer")));
        EXPECT_EQ(frmTrevast::DragMode, 0);
    }
}

// A zoom box shows the same rectangle from either corner; a box of 3 pixels or less changes
// nothing.
TEST_F(Drags, AZoomBoxShowsTheSameRectangleFromEitherCorner) {
    const double zoom = Get("Zoom");
    struct Shown {
        double x, y, zoom;
    };
    std::vector<Shown> shown;
    const struct {
        std::int32_t x0, y0, x1, y1;
    } boxes[] = {{100, 75, 300, 225}, {300, 225, 100, 75}, {300, 75, 100, 225}};
    for (const auto& b : boxes) {
        // Not byte-aligned, so that each box starts from the same view.
        view.put("ByteAlign", Variant(false));
        view.call("ZoomTo", {Variant(zoom), Variant(50000.0), Variant(50000.0)});
        // The centre's move (the engine's own zoom drifts by a few units each time).
        const double x = Get("Left") + Get("Width") / 2, y = Get("Bottom") + Get("Height") / 2;
        Marquee("MARQUEEZOOM", b.x0, b.y0, b.x1, b.y1);
        shown.push_back({Get("Left") + Get("Width") / 2 - x, Get("Bottom") + Get("Height") / 2 - y, Get("Zoom")});
        EXPECT_EQ(frmTrevast::DragMode, 0);
    }
    EXPECT_LT(shown[0].zoom, zoom) << "zoomed in";
    for (const Shown& s : shown) {
        EXPECT_DOUBLE_EQ(s.zoom, shown[0].zoom);
        EXPECT_NEAR(s.x, shown[0].x, 0.01);
        EXPECT_NEAR(s.y, shown[0].y, 0.01);
    }
    view.call("ZoomTo", {Variant(zoom), Variant(50000.0), Variant(50000.0)});
    const double left = Get("Left");
    Marquee("MARQUEEZOOM", 100, 100, 103, 102);
    EXPECT_DOUBLE_EQ(Get("Zoom"), zoom);
    EXPECT_DOUBLE_EQ(Get("Left"), left);
}

// A copy-view box puts a bitmap of its part of the view on the clipboard, its pixels the map
// rectangle at 4 x the zoom over the twips per pixel; the corners come in any order.
TEST_F(Drags, ACopyViewBoxPutsABitmapOfItsSize) {
    const auto header = [](const std::string& dib, int at) {
        return static_cast<std::int32_t>(platform::sys::getLE32(reinterpret_cast<const std::uint8_t*>(dib.data()) + at));
    };
    const double zoom = Get("Zoom");
    const double left = Get("Left"), top = Get("Bottom") + Get("Height"), pixel = Pixel();
    {
        const auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        win::SetClipboardData(win::CF_TEXT, "older");
    }
    Marquee("COPYVIEW", 40, 30, 240, 180);
    // The corners as the release rounds them, then the picture's size from them.
    const double x0 = std::round(left + 40 * pixel), x1 = std::round(left + 240 * pixel);
    const double y0 = std::round(top - 30 * pixel), y1 = std::round(top - 180 * pixel);
    const auto expected = [&](double a, double b) { return std::int32_t(std::lround(std::fabs(b - a) * 15 / (4 * zoom))); };
    {
        const auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        EXPECT_FALSE(clipboard->has(win::CF_TEXT)) << "emptied first";
        const auto dib = win::GetClipboardData(win::CF_DIB);
        ASSERT_TRUE(dib);
        EXPECT_EQ(header(*dib, 4), expected(x0, x1));
        EXPECT_EQ(header(*dib, 8), expected(y0, y1));
    }
    // The same part given corner first from the other side.
    W().CopyViewToClipboard(std::int32_t(x1), std::int32_t(y1), std::int32_t(x0), std::int32_t(y0));
    {
        const auto clipboard = win::Clipboard::open(0);
        const auto dib = win::GetClipboardData(win::CF_DIB);
        ASSERT_TRUE(dib);
        EXPECT_EQ(header(*dib, 4), expected(x0, x1));
        EXPECT_EQ(header(*dib, 8), expected(y0, y1));
    }
    // No whole pixel wide: the clipboard emptied, nothing put.
    W().CopyViewToClipboard(100, 100, 101, 5000);
    {
        const auto clipboard = win::Clipboard::open(0);
        EXPECT_FALSE(clipboard->has(win::CF_DIB));
    }
}

// The all-purpose box hands its waiting form the rectangle as "Marquee" and the lower-left
// and upper-right corners, each number with its leading blank; the form is served once.
TEST_F(Drags, TheAllPurposeBoxHandsItsTargetTheRectangleOnce) {
    // About one pixel a map unit; the pixels whose map positions round to the corners.
    view.put("ByteAlign", Variant(false));
    view.call("ZoomTo", {Variant(3.75), Variant(150.0), Variant(225.0)});
    const auto pixelOf = [&](const char* member, double at) {
        for (std::int32_t p = 0; p < 400; ++p)
            if (vb::CLng(view.call(member, {Variant(p)})) == std::int32_t(at)) return p;
        ADD_FAILURE() << member << " " << at;
        return 0;
    };
    const auto px = [&](double x) { return pixelOf("ToMapX", x); };
    const auto py = [&](double y) { return pixelOf("ToMapY", y); };
    const auto target = com::make_object<MarqueeTarget>();
    const Late client(com::Ptr<com::IDispatch>::retain_raw(target.get()));
    W().SetAllPurposeMarquee(true, client);
    Point(px(100), py(200));
    W().BeginMarqueeDrag();
    EXPECT_EQ(frmTrevast::DragMode, 16);
    Point(px(50), py(250));
    W().TrackMarqueeBox();
    W().EndMarquee();
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->received[0], "Marquee  50, 200, 100, 250");
    EXPECT_FALSE(W().MarqueeClient);
    // Armed again without a target: nothing to hand.
    Marquee("ALLUSEMARQUEE", px(100), py(200), px(50), py(250));
    EXPECT_EQ(target->received.size(), 1u);

    // A target whose Signal fails: the error reaches the caller, the capture ends all the same
    // and the target is let go.
    target->fails = true;
    W().SetAllPurposeMarquee(true, client);
    Point(px(100), py(200));
    W().BeginMarqueeDrag();
    Point(px(50), py(250));
    W().TrackMarqueeBox();
    Heard();
    EXPECT_THROW(W().EndMarquee(), vb::VbError);
    EXPECT_EQ(target->received.size(), 2u);
    EXPECT_EQ(frmTrevast::DragMode, 0);
    EXPECT_EQ(Heard(), std::vector<std::string>{"NOCAPTURE"});
    EXPECT_FALSE(W().MarqueeClient);
}

// ---- the pan ----

// A pan starts once the pointer is 5 pixels across or 4 down from the tap; the first move
// records the view before the drag for one undo step.
TEST_F(Drags, APanStartsBeyondTheThresholds) {
    const struct {
        std::int32_t dx, dy;
        bool starts;
    } cases[] = {{3, 3, false}, {4, 3, false}, {5, 0, true}, {0, 4, true}, {-5, 0, true}, {-4, -3, false}};
    Press();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        W().TapX = 200;
        W().TapY = 150;
        Point(200, 150);
        W().BeginPanDrag();
        EXPECT_EQ(frmTrevast::DragMode, 2);
        Point(200 + c.dx, 150 + c.dy);
        W().PanDrag();
        EXPECT_EQ(frmTrevast::DragMode, c.starts ? 1 : 2);
        EXPECT_EQ(W().tmrDrag().Enabled(), c.starts);
        W().tmrDrag().setEnabled(false);
    }
}

// The map point grabbed follows the pointer; held on the right edge the view scrolls 0.2 of
// its width a second by the monotonic clock; the release stops the passes; a pan begun in a
// band never scrolls that way.
TEST_F(Drags, ThePanFollowsThePointerAndScrollsAtTheEdges) {
    const double pixel = Pixel();
    const double left = Get("Left");
    Press();
    W().TapX = 200;
    W().TapY = 150;
    Point(200, 150);
    W().BeginPanDrag();
    Point(180, 150);
    W().PanDrag();
    ASSERT_EQ(frmTrevast::DragMode, 1);
    Ticks(3);
    // Byte-aligned while it follows the pointer: steps of 8 pixels.
    EXPECT_NEAR(Get("Left"), left + 20 * pixel, 8 * pixel);

    // On the right edge the map goes on moving with the pointer: the view west.
    Point(400, 150);
    W().PanDrag();
    const double start = Get("Left");
    Ticks(125);  // two seconds
    EXPECT_NEAR(start - Get("Left"), 0.2 * Get("Width") * 2.0, 2 * pixel);
    Release();
    Ticks(1);
    EXPECT_FALSE(W().tmrDrag().Enabled());
    const double after = Get("Left");
    Ticks(10);
    EXPECT_DOUBLE_EQ(Get("Left"), after);

    // Begun 20 pixels from the left edge: no horizontal scrolling, the vertical one still.
    Press();
    W().TapX = 20;
    W().TapY = 150;
    Point(20, 150);
    W().BeginPanDrag();
    Point(10, 150);
    W().PanDrag();
    ASSERT_EQ(frmTrevast::DragMode, 1);
    EXPECT_TRUE(W().Drag.noScrollX);
    EXPECT_FALSE(W().Drag.noScrollY);
    Ticks(2);
    Point(0, 300);
    W().PanDrag();
    const double held = Get("Left"), bottom = Get("Bottom");
    Ticks(60);
    EXPECT_NEAR(Get("Left"), held, 1e-6) << "not scrolled across";
    EXPECT_GT(Get("Bottom"), bottom + 10 * pixel) << "scrolled north";
    Release();
    Ticks(1);
}

// ---- the magnifier ----

// The magnifier follows the pointer; once a full paint takes longer than FastMagnifyTimeout
// the moves paint quickly, and a pointer at rest for exactly the time-out is refined; the
// release paints it fully and drops the backdrop.
TEST_F(Drags, TheMagnifierPaintsQuicklyOnceFullPaintsAreSlow) {
    INIFILE_MODULE::SetINIFileString("General", "FastMagnifyTimeout", "125");
    view.call("MagnifyAt", {Variant(50000.0), Variant(50000.0)});
    view.put("Magnification", Variant(2.0));
    const double pixel = Pixel();
    // Each reading of the drag's clock a fixed time after the last: paints take that long.
    double t = 100, step = 0;
    W().Drag.clock = [&] { return t += step; };
    Press();
    frmTrevast::DragMode = 9;
    W().Drag.anchorX = W().Drag.anchorY = 0;
    Point(200, 150);
    const double x0 = vb::CDbl(view.call("ToMapX", {Variant(std::int32_t{200})}));
    W().MagnifierDrag();
    EXPECT_TRUE(vb::CBool(view.get("Backdrop")));
    EXPECT_TRUE(W().Drag.fullPaint) << "fast full paints";
    EXPECT_FALSE(W().Drag.slow);
    step = 0.0625;  // a paint now takes 62.5 ms, then 250 ms
    Point(210, 150);
    W().MagnifierDrag();
    EXPECT_FALSE(W().Drag.slow);
    step = 0.25;
    Point(220, 150);
    W().MagnifierDrag();
    EXPECT_TRUE(W().Drag.slow);
    step = 0;
    Point(230, 150);
    W().MagnifierDrag();
    EXPECT_FALSE(W().Drag.fullPaint) << "a quick paint";
    EXPECT_NEAR(vb::CDbl(view.get("MagnifierX")), x0 + 30 * pixel, pixel);
    t += 0.0625;
    W().tmrDrag_Timer();
    EXPECT_FALSE(W().Drag.fullPaint) << "not yet at rest long enough";
    t += 0.0625;
    W().tmrDrag_Timer();
    EXPECT_TRUE(W().Drag.fullPaint) << "refined at exactly the time-out";
    // The refinement painted fast: the moves paint fully again.
    EXPECT_FALSE(W().Drag.slow);
    step = 0.25;
    Point(240, 150);
    W().tmrDrag_Timer();
    EXPECT_TRUE(W().Drag.fullPaint);
    EXPECT_TRUE(W().Drag.slow);
    step = 0;
    Point(250, 150);
    W().tmrDrag_Timer();
    EXPECT_FALSE(W().Drag.fullPaint);
    Release();
    W().tmrDrag_Timer();
    EXPECT_TRUE(W().Drag.fullPaint) << "the last paint a full one";
    EXPECT_EQ(frmTrevast::DragMode, 0);
    EXPECT_FALSE(W().tmrDrag().Enabled());
    EXPECT_FALSE(vb::CBool(view.get("Backdrop")));
    EXPECT_FALSE(vb::CBool(view.get("DoubleBuffer")));
    EXPECT_FALSE(vb::CBool(view.get("SelectionOnly")));
    EXPECT_NEAR(vb::CDbl(view.get("MagnifierX")), x0 + 50 * pixel, pixel);
    EXPECT_DOUBLE_EQ(Get("Magnification"), 2.0);
    W().Drag.clock = {};
}

// After a drag the magnifier's old place shows the map again (the backdrop under the
// selection-only paints), not the background.
TEST_F(Drags, TheMagnifierLeavesTheMapWhereItWas) {
    // A cross of lines over the whole view, so every part of it shows some map.
    const double left = Get("Left"), bottom = Get("Bottom"), width = Get("Width"), height = Get("Height");
    for (int i = 0; i <= 20; ++i) {
        const Variant made = document.call("NewFeature", {Variant(std::int32_t{0xA0000})});
        const Late f = ENGINECALL::ObjectOf(made);
        ASSERT_TRUE(f);
        const bool across = i % 2 == 0;
        const double at = (i / 2) / 10.0;
        f.call("AppendPoint", {Variant(across ? left : left + at * width), Variant(across ? bottom + at * height : bottom),
                               Variant(0.0)});
        f.call("AppendPoint", {Variant(across ? left + width : left + at * width),
                               Variant(across ? bottom + at * height : bottom + height), Variant(0.0)});
        document.call("AddFeature", {made});
    }
    W().Show(forms::ShowMode::Modeless);
    view.call("Paint", {Variant(std::int32_t{-1})});
    W().WaitForPaint();
    // The square about the magnifier's first place, in the window's pixels.
    win::POINT control{0, 0}, form{0, 0};
    win::ClientToScreen(Control(), &control);
    win::ClientToScreen(static_cast<win::HWND>(W().hWnd()), &form);
    const int ox = control.x - form.x, oy = control.y - form.y;
    const auto grab = [&] { return platform::testing::grabFromWidget(W().widget()).copy(ox + 60, oy + 50, 60, 60); };
    const QImage plain = grab();
    const auto x = [&](std::int32_t p) { return vb::CDbl(view.call("ToMapX", {Variant(p)})); };
    const auto y = [&](std::int32_t p) { return vb::CDbl(view.call("ToMapY", {Variant(p)})); };
    view.call("MagnifyAt", {Variant(x(90)), Variant(y(80))});
    view.put("Magnification", Variant(2.0));
    view.call("Paint", {Variant(std::int32_t{-1})});
    W().WaitForPaint();
    ASSERT_NE(grab(), plain) << "the magnifier there";
    Press();
    frmTrevast::DragMode = 9;
    W().Drag.anchorX = W().Drag.anchorY = 0;
    Point(90, 80);
    W().MagnifierDrag();
    Point(300, 220);
    W().tmrDrag_Timer();
    Release();
    W().tmrDrag_Timer();
    ASSERT_EQ(frmTrevast::DragMode, 0);
    W().WaitForPaint();
    EXPECT_EQ(grab(), plain);
}

}  // namespace
