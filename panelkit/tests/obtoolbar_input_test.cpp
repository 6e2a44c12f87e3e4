/*
 * Sends mouse events, timer ticks and control notifications to the toolbar and compares the events
 * it raises, the looks it draws and the state it keeps. Pointer input goes to the widget of
 * picBar, the bar finds the entry under the point, and the handlers installed by record write what
 * is raised into a shared log. DeprecatedMode picks the older or the newer family of events, so
 * the event tables are run once for each. Tests that depend on time put the message loop on a
 * manual clock and advance it themselves. The last tests host registered controls in place of the
 * fake ones.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "panelkit/OBTOOLBAR.h"
#include "panelkit_testing.h"
#include "platform/testing/golden.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/forms/hosted.h"
#include "platform/sys/clock.h"
#include "platform/vb/convert.h"
#include "platform/win/loop.h"
#include "platform/window/host.h"
#include "platform/window/messages.h"
#include "platform/window/stdcontrols.h"

namespace vb = platform::vb;
namespace win = platform::win;
using namespace panelkit;
using namespace panelkit::testing;
using platform::com::Variant;

namespace {

std::string commandOf(const ButtonPtr& b) { return b ? b->Command() : "-"; }

// Every event a bar raises, as text; the older family's entry is the current button.
void record(ObToolbar& bar, std::vector<std::string>& log) {
    // Read when an event fires and not when record runs, because the older events carry no entry
    // of their own. bar and log are held by reference, so both have to outlive the handlers.
    const auto current = [&bar] { return vb::CStr(bar.ButtonTag()); };
    bar.BarClick = [&log](ButtonPtr b) { log.push_back("BarClick " + commandOf(b)); };
    bar.BarDropDown = [&log](ButtonPtr b) { log.push_back("BarDropDown " + commandOf(b)); };
    const auto valued = [&log](const char* name) {
        return [&log, name](ButtonPtr b, float v) {
            log.push_back(std::string(name) + " " + commandOf(b) + " " + vb::CStr(Variant(v)));
        };
    };
    bar.BarChange = valued("BarChange");
    bar.BarSpinUp = valued("BarSpinUp");
    bar.BarSpinDown = valued("BarSpinDown");
    bar.BarChanged = valued("BarChanged");
    const auto barMouse = [&log](const char* name) {
        return [&log, name](ButtonPtr b, std::int16_t, std::int16_t, float x, float y) {
            log.push_back(std::string(name) + " " + commandOf(b) + " " + vb::CStr(Variant(x)) + "," +
                          vb::CStr(Variant(y)));
        };
    };
    bar.BarMouseDown = barMouse("BarMouseDown");
    bar.BarMouseUp = barMouse("BarMouseUp");
    bar.MouseDown = [&log](std::int16_t, std::int16_t, float, float) { log.push_back("MouseDown"); };
    bar.MouseUp = [&log](std::int16_t, std::int16_t, float, float) { log.push_back("MouseUp"); };
    bar.Click = [&log, current] { log.push_back("Click " + current()); };
    const auto plain = [&log, current](const char* name) {
        // current is copied into the handler, since the local it comes from is gone once record
        // returns.
        return [&log, current, name](float v) { log.push_back(std::string(name) + " " + current() + " " + vb::CStr(Variant(v))); };
    };
    bar.Change = plain("Change");
    bar.SpinUp = plain("SpinUp");
    bar.SpinDown = plain("SpinDown");
    bar.changed = plain("changed");
}

class ObToolbarInputTest : public ToolbarTest {
protected:
    // The manual clock is a setting of the loop as a whole, so it is undone here for the tests
    // that turn it on, even when one of them stops at a failed ASSERT.
    void TearDown() override {
        win::MessageLoop::useManualClock(false);
        ToolbarTest::TearDown();
    }
    // A bar with a push button, a toggle, a gap, a panel and a disabled push button.
    ObToolbar& populated(formstest::frmBare& f) {
        auto& bar = make(f);
        // The two zeros are the repeat delays, which RepeaterSchedule sets to 400 and 80.
        open = bar.AddPushButton("Open", "", "Open", "Open a file|Opens a document from disk", 0, 0, 40, 20);
        grid = bar.AddToggleButton("Grid", "", "Grid", "Grid", 40, 20);
        gap = bar.AddGap();
        status = bar.AddPanel("Status", "Ready and waiting", false, "Ready");
        off = bar.AddPushButton("Off", "", "Off", "", 0, 0, 40, 20);
        off->Enabled(false);
        // The layout gives the entries the positions from which cx and cy work out where to press.
        // The handlers are installed after it, so nothing raised during setup is logged.
        bar.layout().UpdateLayout();
        record(bar, log);
        return bar;
    }
    QWidget* surface(ObToolbar& bar) { return bar.picBar().widget(); }
    static int cx(const ButtonPtr& b) { return b->Left + b->Width / 2; }
    static int cy(const ButtonPtr& b) { return b->Top + b->Height / 2; }
    void press(ObToolbar& bar, int x, int y) { mouse(surface(bar), QEvent::MouseButtonPress, x, y); }
    void move(ObToolbar& bar, int x, int y) { mouse(surface(bar), QEvent::MouseMove, x, y); }
    void release(ObToolbar& bar, int x, int y) { mouse(surface(bar), QEvent::MouseButtonRelease, x, y); }
    void click(ObToolbar& bar, const ButtonPtr& b) {
        press(bar, cx(b), cy(b));
        release(bar, cx(b), cy(b));
    }

    ButtonPtr open, grid, gap, status, off;
    std::vector<std::string> log;
};

}  // namespace

// Each gesture in both families: which events, with which entry, in which order.
TEST_F(ObToolbarInputTest, GesturesRaiseTheirFamilysEvents) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = populated(f);
    const auto at = [&](const ButtonPtr& b) { return std::pair{cx(b), cy(b)}; };
    // Where the press falls in the entry, and on the surface.
    const auto inOpen = std::to_string(cx(open) - open->Left) + "," + std::to_string(cy(open) - open->Top);
    const auto onSurface = [&](const ButtonPtr& b) { return std::to_string(cx(b)) + "," + std::to_string(cy(b)); };
    // older and newer are the complete logs expected from run in the two families; an extra event
    // fails as much as a missing one.
    struct Case {
        const char* gesture;
        std::function<void()> run;
        std::vector<std::string> older, newer;
    };
    // The cases share one bar and run in this order, so each has to leave no entry pressed for the
    // next. In the newer family a push button raises BarMouseDown and BarMouseUp around BarClick,
    // with coordinates relative to the entry, while a toggle raises BarClick alone. Where the
    // release finds no pressed entry, BarMouseUp carries a null entry and surface coordinates.
    const Case cases[] = {
        {"click a push button", [&] { click(bar, open); },
         {"Click Open"},
         {"BarMouseDown Open " + inOpen, "BarClick Open", "BarMouseUp Open " + inOpen}},
        {"click a toggle", [&] { click(bar, grid); }, {"Click Grid"}, {"BarClick Grid"}},
        // The panel is clicked at the press; the release finds nothing pressed.
        {"click a panel", [&] { click(bar, status); },
         {"Click Status", "MouseUp"},
         {"BarClick Status", "BarMouseUp - " + onSurface(status)}},
        {"click a gap", [&] { click(bar, gap); }, {"MouseDown", "MouseUp"}, {"MouseDown", "BarMouseUp - " + onSurface(gap)}},
        {"click empty space",
         [&] {
             press(bar, 395, 25);
             release(bar, 395, 25);
         },
         {"MouseDown", "MouseUp"},
         {"MouseDown", "BarMouseUp - 395,25"}},
        {"press a push button, release outside",
         [&] {
             // The button stays the pressed entry while the pointer is away, so the release
             // outside still belongs to it and raises neither a click nor a mouse-up in either
             // family.
             press(bar, cx(open), cy(open));
             move(bar, 395, 25);
             EXPECT_FALSE(open->IsDown) << "drawn up as soon as the pointer leaves";
             release(bar, 395, 25);
         },
         {},
         {"BarMouseDown Open " + inOpen}},
        {"press a disabled button", [&] { click(bar, off); }, {"MouseUp"},
         {"BarMouseUp - " + onSurface(off)}},
        {"double click a push button",
         [&] {
             // The double click stands in for the second press, so the whole sequence of a click
             // is raised twice.
             click(bar, open);
             const auto [x, y] = at(open);
             mouse(surface(bar), QEvent::MouseButtonDblClick, x, y);
             release(bar, x, y);
         },
         {"Click Open", "Click Open"},
         {"BarMouseDown Open " + inOpen, "BarClick Open", "BarMouseUp Open " + inOpen, "BarMouseDown Open " + inOpen,
          "BarClick Open", "BarMouseUp Open " + inOpen}},
    };
    for (const bool older : {true, false}) {
        bar.DeprecatedMode = older;
        for (const auto& c : cases) {
            log.clear();
            c.run();
            EXPECT_EQ(log, older ? c.older : c.newer) << c.gesture << (older ? " (older)" : " (newer)");
            EXPECT_EQ(bar.pressed(), nullptr) << c.gesture;
        }
    }
    EXPECT_FALSE(grid->Value()) << "clicked twice";
}

TEST_F(ObToolbarInputTest, ToggleLatchesOnlyWhenReleasedOnIt) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = populated(f);
    // IsDown is the look and Value the latch. While the button is held the look follows the
    // pointer, and Value changes at a release over the entry.
    press(bar, cx(grid), cy(grid));
    EXPECT_TRUE(grid->IsDown);
    move(bar, 395, 25);
    EXPECT_FALSE(grid->IsDown) << "outside it shows its value";
    move(bar, cx(grid), cy(grid));
    EXPECT_TRUE(grid->IsDown);
    release(bar, cx(grid), cy(grid));
    EXPECT_TRUE(grid->Value());
    EXPECT_TRUE(grid->IsDown);
    EXPECT_EQ(bar.current(), grid);

    // The same from the latched state: dragging off shows Value again, which is now true, so the
    // look does not change. The release outside raises no event.
    log.clear();
    press(bar, cx(grid), cy(grid));
    move(bar, 395, 25);
    EXPECT_TRUE(grid->IsDown) << "latched: its value is down";
    release(bar, 395, 25);
    EXPECT_TRUE(grid->Value()) << "released outside it keeps its state";
    EXPECT_TRUE(log.empty());
}

// One click on a toggle and the pointer gone: the screen shows it latched, as a whole
// repaint draws it.
TEST_F(ObToolbarInputTest, ToggleClickedAndLeftIsShownLatched) {
    formstest::frmBare f(module);
    f.Load();
    f.Move(0, 0, 420 * 15, 80 * 15);
    auto& bar = populated(f);
    f.Show();
    QWidget* w = surface(bar);
    const QImage before = shown(w);
    hover(w, cx(grid), cy(grid));
    ASSERT_EQ(bar.hot(), grid) << "the pointer passing over lights it";
    click(bar, grid);
    // Two neighbours inside the latched area: one black and one white halftone pixel.
    const auto halftone = [&](const QImage& img) {
        // The halftone alternates from pixel to pixel, so neighbours in a row differ; on the plain
        // face they are equal.
        return img.pixel(grid->Left + 4, grid->Top + 4) != img.pixel(grid->Left + 5, grid->Top + 4);
    };
    EXPECT_FALSE(halftone(shown(w))) << "latched under the pointer: on the button face";
    hover(w, 395, 25);
    ASSERT_EQ(bar.hot(), nullptr);
    ASSERT_TRUE(grid->Value());
    // Taken before Refresh, so it holds what the redraw of single entries left on the screen; the
    // image after Refresh is the reference for it.
    const QImage left = shown(w);
    EXPECT_NE(left, before) << "the click reached the screen";
    EXPECT_TRUE(halftone(left)) << "latched and left: on the halftone";
    bar.Refresh();
    EXPECT_EQ(left, shown(w)) << "the screen after the click differs from the whole bar";
    EXPECT_TRUE(platform::testing::matchesGolden(left, "panelkit_toolbar_latched"));
}

// After each change of an entry's state the screen shows what a whole repaint of the bar
// draws: the entries redrawn alone draw the same looks, and reach the screen.
TEST_F(ObToolbarInputTest, EveryStateChangeIsShownAsTheWholeBarDrawsIt) {
    // Timers stand still until a step advances the clock, so the pointer-exit check cannot drop
    // the highlight in the middle of a step.
    win::MessageLoop::useManualClock(true);
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    open = bar.AddPushButton("Open", "", "Open", "", 0, 0, 40, 20);
    grid = bar.AddToggleButton("Grid", "", "Grid", "", 40, 20);
    auto snap = bar.AddToggleButton("Snap", "", "Snap", "", 40, 20);
    snap->Value(true);
    // Three toggles the host keeps as options: one latched at a time.
    std::vector<ButtonPtr> options{bar.AddToggleButton("Select", "", "Select", "", 40, 20),
                                   bar.AddToggleButton("Pan", "", "Pan", "", 40, 20),
                                   bar.AddToggleButton("Zoom", "", "Zoom", "", 40, 20)};
    options[0]->Value(true);
    bar.layout().UpdateLayout();
    f.Move(0, 0, 420 * 15, 80 * 15);
    // Setting Value on the options also changes entries that are not under the pointer, and these
    // have to be redrawn too. A click on an entry outside the group returns early.
    bar.Click = [&] {
        const auto chosen = bar.current();
        if (std::find(options.begin(), options.end(), chosen) == options.end()) return;
        for (const auto& o : options) o->Value(o == chosen);
    };
    f.Show();
    QWidget* w = surface(bar);
    const QPoint away{395, 25};
    const auto over = [&](const ButtonPtr& b) { hover(w, cx(b), cy(b)); };
    const auto leave = [&] { hover(w, away.x(), away.y()); };
    struct Step {
        const char* transition;
        std::function<void()> run;
        ButtonPtr hot;
    };
    // Each step starts from the state the one before it left, so the order matters. Grid is
    // latched by its first click and up again after the second; Snap stays latched throughout. A
    // pressed entry stays hot while the pointer is dragged off it. A toggle disabled under the
    // pointer stays hot until the pointer moves, and being enabled again under the pointer does
    // not make it hot by itself.
    const Step steps[] = {
        {"onto a toggle that is up", [&] { over(grid); }, grid},
        {"off a toggle that is up", leave, nullptr},
        {"onto a latched toggle", [&] { over(snap); }, snap},
        {"off a latched toggle", leave, nullptr},
        {"a click latches the toggle under the pointer", [&] { over(grid), click(bar, grid); }, grid},
        {"off the toggle just latched", leave, nullptr},
        {"a second click and off: up again", [&] { over(grid), click(bar, grid), leave(); }, nullptr},
        {"a push button pressed", [&] { over(open), press(bar, cx(open), cy(open)); }, open},
        {"the push button released", [&] { release(bar, cx(open), cy(open)); }, open},
        {"a push button pressed and dragged off", [&] { press(bar, cx(open), cy(open)), move(bar, away.x(), away.y()); }, open},
        {"released off it, the pointer gone", [&] { release(bar, away.x(), away.y()), leave(); }, nullptr},
        {"a latched toggle pressed and dragged off", [&] { over(snap), press(bar, cx(snap), cy(snap)), move(bar, away.x(), away.y()); }, snap},
        {"released off it: still latched", [&] { release(bar, away.x(), away.y()), leave(); }, nullptr},
        {"a hot latched toggle disabled", [&] { over(snap), snap->Enabled(false); }, snap},
        {"off the disabled toggle", leave, nullptr},
        {"onto the disabled toggle", [&] { over(snap); }, nullptr},
        {"enabled again", [&] { snap->Enabled(true); }, nullptr},
        {"an option chosen", [&] { leave(), over(options[1]), click(bar, options[1]); }, options[1]},
        {"off the chosen option", leave, nullptr},
        {"another option chosen and left", [&] { over(options[2]), click(bar, options[2]), leave(); }, nullptr},
        {"the pointer leaves the bar from a latched toggle", [&] {
             // No move event tells the bar that the pointer has gone. The exit timer has to find
             // the cursor elsewhere, and 50 ms is enough for it to run.
             over(options[2]);
             win::setInjectedCursorPos({-500, -500});
             win::MessageLoop::advance(50);
         }, nullptr},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.transition);
        step.run();
        EXPECT_EQ(bar.hot(), step.hot);
        // The screen has to be read before Refresh, which draws the whole bar for comparison. That
        // full drawing is also where the next step starts, so a mismatch shows up at the step that
        // caused it.
        const QImage partial = shown(w);
        bar.Refresh();
        EXPECT_EQ(partial, shown(w));
    }
    EXPECT_TRUE(snap->Value() && !grid->Value());
    EXPECT_EQ(std::count_if(options.begin(), options.end(), [](const ButtonPtr& o) { return o->Value(); }), 1);
    EXPECT_TRUE(options[2]->Value());
}

// InitialRepeatDelay 400 then RepeatDelay 80: Click at the press, then Click and BarClick at
// each repeat (after the short flash), paused outside the button, nothing at the release.
TEST_F(ObToolbarInputTest, RepeaterSchedule) {
    win::MessageLoop::useManualClock(true);
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    auto zoom = bar.AddPushButton("Zoom", "", "Zoom", "", 400, 80, 40, 20);
    bar.layout().UpdateLayout();
    std::vector<std::uint64_t> clicks, barClicks;
    const auto start = platform::sys::tickCount64();
    bar.Click = [&] { clicks.push_back(platform::sys::tickCount64() - start); };
    bar.BarClick = [&](ButtonPtr b) {
        EXPECT_EQ(b, zoom);
        EXPECT_TRUE(b->IsDown) << "down again after the flash";
        barClicks.push_back(platform::sys::tickCount64() - start);
    };
    // One millisecond at a time, so that the tick count a handler reads is that of the moment its
    // timer fell due.
    const auto run = [](int ms) {
        for (int i = 0; i < ms; ++i) win::MessageLoop::advance(1);
    };
    press(bar, cx(zoom), cy(zoom));
    EXPECT_EQ(clicks, std::vector<std::uint64_t>{0});
    // The first repeat begins at 400 by letting the button up. At 405 it is still up, so the flash
    // has to last longer than 5 ms.
    run(405);
    EXPECT_FALSE(zoom->IsDown) << "the flash";
    run(300);  // to 705
    const auto f0 = static_cast<std::uint64_t>(ObToolbar::kRepeatFlashMs);
    // Repeats begin 80 ms apart and each click follows after the flash. The one begun at 640 is
    // done by 705; the next would begin at 720.
    const std::vector<std::uint64_t> repeats{400 + f0, 480 + f0, 560 + f0, 640 + f0};
    EXPECT_EQ(barClicks, repeats);
    EXPECT_EQ(clicks.size(), 5u);
    EXPECT_EQ(clicks.back(), repeats.back());

    move(bar, 395, 25);
    run(300);  // to 1005: paused outside
    EXPECT_EQ(barClicks.size(), 4u);
    move(bar, cx(zoom), cy(zoom));
    run(100);
    EXPECT_EQ(barClicks.size(), 5u) << "resumed inside";
    release(bar, cx(zoom), cy(zoom));
    run(500);
    EXPECT_EQ(barClicks.size(), 5u);
    EXPECT_EQ(clicks.size(), 6u) << "nothing at the release, nothing after";
}

// A handler that unloads the bar while it repeats ends the tick; nothing touches the bar again.
TEST_F(ObToolbarInputTest, HandlerUnloadsTheBarDuringARepeat) {
    win::MessageLoop::useManualClock(true);
    formstest::frmBare f(module);
    f.Load();
    // An element of a control array can be unloaded while the form stays loaded.
    auto& bars = f.addArray<ObToolbar>("bar");
    auto& bar = bars.Load(1);
    bar.Move(0, 0, 400 * 15, 30 * 15);
    auto zoom = bar.AddPushButton("Zoom", "", "Zoom", "", 100, 50, 40, 20);
    bar.layout().UpdateLayout();
    int clicks = 0, barClicks = 0;
    // The first click comes from the press, the second from the first repeat. That second one
    // unloads the bar inside its own event, so from there on the reference bar must not be used;
    // the checks below ask the array and the local counters.
    bar.Click = [&] {
        if (++clicks == 2) bars.Unload(1);
    };
    bar.BarClick = [&](ButtonPtr) { ++barClicks; };
    move(bar, cx(zoom), cy(zoom));
    press(bar, cx(zoom), cy(zoom));
    for (int i = 0; i < 400; ++i) win::MessageLoop::advance(1);
    EXPECT_FALSE(bars.exists(1));
    EXPECT_EQ(clicks, 2);
    // BarClick follows Click within a repeat, so it is not reached.
    EXPECT_EQ(barClicks, 0) << "the tick ended with the bar";
}

TEST_F(ObToolbarInputTest, HotEntryTooltipAndPointerExit) {
    win::MessageLoop::useManualClock(true);
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    // A real window over the bar's surface for the embedded combo: the pointer on it is
    // outside the bar.
    bar.picBar();
    auto& cbo = f.add<formstest::ComboBox>("cbo", &bar);
    // The empty owner makes this a pointer without ownership: the form keeps the combo, and
    // dropping the bar's pointer does not delete it.
    bar.setEmbeddedFactory([&](ControlTypes, const std::string&) {
        return EmbeddedPtr(std::shared_ptr<void>(), static_cast<formstest::Object*>(&cbo));
    });
    open = bar.AddPushButton("Open", "", "Open", "Open a file|Opens a document from disk", 0, 0, 40, 20);
    status = bar.AddPanel("Status", "Ready and waiting", false, "Ready");
    auto scale = bar.AddCombo("Scale", "1:100000", "Scale");
    bar.layout().UpdateLayout();
    f.Show();
    cbo.Move(300 * 15, 0, 60 * 15, 21 * 15);
    // The exit check goes by the cursor's position and not by move events, so a test of it has to
    // set the cursor as well as send the move.
    const auto cursorAt = [](QWidget* w, int x, int y) {
        const QPoint p = w->mapToGlobal(QPoint(x, y));
        win::setInjectedCursorPos({p.x(), p.y()});
    };

    cursorAt(surface(bar), cx(open), cy(open));
    move(bar, cx(open), cy(open));
    EXPECT_EQ(bar.hot(), open);
    EXPECT_TRUE(open->EdgeDrawing);
    EXPECT_EQ(bar.picBar().ToolTipText(), "Open a file") << "the part before the bar";
    EXPECT_TRUE(bar.mouseInside());
    win::MessageLoop::advance(120);
    EXPECT_EQ(bar.hot(), open) << "still over the surface";

    // A panel has a tip but does not become hot, and moving onto it takes the highlight off the
    // button.
    move(bar, cx(status), cy(status));
    EXPECT_EQ(bar.hot(), nullptr);
    EXPECT_FALSE(open->EdgeDrawing);
    EXPECT_EQ(bar.picBar().ToolTipText(), "Ready") << "a tip without a bar shows whole";
    move(bar, cx(open), cy(open));
    EXPECT_EQ(bar.hot(), open);

    // The cursor changes place with no move sent to the bar, so the timer alone has to notice.
    // Having done so, it is switched off.
    cursorAt(cbo.widget(), 5, 5);
    win::MessageLoop::advance(50);
    EXPECT_EQ(bar.hot(), nullptr) << "onto the embedded combo: the highlight goes within 50 ms";
    EXPECT_FALSE(open->EdgeDrawing);
    EXPECT_FALSE(bar.mouseInside());
    EXPECT_FALSE(bar.timMouseExit().Enabled());
    EXPECT_EQ(vb::CStr(cbo.get("Tag")), scale->Command());
}

// The embedded controls' events in both families, for the entry whose Command is the
// control's Tag; a control whose Tag names no entry raises nothing.
TEST_F(ObToolbarInputTest, EmbeddedControlEvents) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    bar.AddCombo("Scale", "1:100000", "Scale");
    bar.AddCombo("Wide", "1:100000 and much more", "Wide");
    bar.AddSpin("Angle", -90, 90);
    record(bar, log);
    // Combos and spins are numbered separately from 0, so Angle is spin 0 although it is the third
    // entry.
    EXPECT_EQ(bar.cbo().size(), 2u);
    EXPECT_EQ(bar.spn().size(), 1u);
    EXPECT_GT(vb::CLng(controls[1]->props["Width"]), vb::CLng(controls[0]->props["Width"]))
        << "as wide as the example text and WWW";
    struct Case {
        std::function<void()> run;
        const char* older;
        const char* newer;
    };
    const Case cases[] = {
        {[&] { bar.cboDropDown(0); }, "BarDropDown Scale", "BarDropDown Scale"},
        {[&] { bar.cboClick(1); }, "Click Wide", "BarClick Wide"},
        {[&] { bar.spnChange(0, 12); }, "Change Angle 12", "BarChange Angle 12"},
        {[&] { bar.spnSpinUp(0, 5); }, "SpinUp Angle 5", "BarSpinUp Angle 5"},
        {[&] { bar.spnSpinDown(0, 2.5f); }, "SpinDown Angle 2.5", "BarSpinDown Angle 2.5"},
        {[&] { bar.spnChanged(0, 7); }, "changed Angle 7", "BarChanged Angle 7"},
    };
    for (const bool older : {true, false}) {
        bar.DeprecatedMode = older;
        for (const auto& c : cases) {
            log.clear();
            // The current entry is reset first, so the older events, which name the current one,
            // come out right only if the handler has changed it.
            bar.buttonIndex(0);
            c.run();
            EXPECT_EQ(log, std::vector<std::string>{older ? c.older : c.newer});
        }
    }
    log.clear();
    // The Tag is changed without telling the bar, so the lookup by Command finds nothing. Index 7
    // has no control at all and is passed over just as quietly.
    controls[0]->props["Tag"] = Variant::from_utf8("Nothing here");
    bar.cboDropDown(0);
    bar.cboClick(0);
    bar.cboClick(7);
    EXPECT_TRUE(log.empty());
}

TEST_F(ObToolbarInputTest, MoveControlsToButtonsAndPointInBar) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = make(f);
    auto a = bar.AddPushButton("A", "", "A", "", 0, 0, 30, 20);
    auto b = bar.AddPushButton("B", "", "B", "", 0, 0, 50, 20);
    bar.layout().UpdateLayout();
    auto first = std::make_shared<FakeControl>(), second = std::make_shared<FakeControl>();
    // Here a Tag is the entry's position counted from 1, so the first control goes to B and the
    // second to A.
    first->props["Tag"] = Variant::from_utf8("2");
    second->props["Tag"] = Variant::from_utf8("1");
    // The null in the list is passed over, and the control listed twice is placed twice with the
    // same result.
    ObToolbar::MoveControlsToButtons({first, second, nullptr, first}, *bar.buttons());
    EXPECT_EQ(vb::CLng(first->props["Left"]), b->Left);
    EXPECT_EQ(vb::CLng(first->props["Width"]), b->Width);
    EXPECT_EQ(vb::CLng(second->props["Left"]), a->Left);
    EXPECT_EQ(vb::CLng(second->props["Top"]), a->Top);

    // The bar's area includes its left and top edges and excludes the far ones: w - 1 is inside, w
    // is outside.
    const double w = bar.picBar().Left() + bar.picBar().Width(), h = bar.picBar().Top() + bar.picBar().Height();
    EXPECT_TRUE(bar.PointInBar(0, 0));
    EXPECT_TRUE(bar.PointInBar(static_cast<float>(w - 1), static_cast<float>(h - 1)));
    EXPECT_FALSE(bar.PointInBar(static_cast<float>(w), 0));
    EXPECT_FALSE(bar.PointInBar(-1, 0));
}

namespace {

// The form controls' library registered in the test home, as an installation registers it.
class HostedControlsTest : public ObToolbarInputTest {
protected:
    // The library is registered before each test, so a test that unregisters it does not affect
    // the next. A failed load ends the setup there, before entry would use the null library_.
    void SetUp() override {
        ObToolbarInputTest::SetUp();
        std::string error;
        library_ = platform::com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(library_, nullptr) << error;
        ASSERT_EQ(entry("DllRegisterServer")(), platform::com::S_OK);
    }
    platform::com::DllRegisterServerFunction entry(const char* name) {
        return library_->function<platform::com::DllRegisterServerFunction>(name);
    }
    // Fetches element 0 of the named control array on the form. The cast to a reference throws if
    // the element is of another type, so a test cannot go on with a null.
    static forms::HostedControl& element(formstest::frmBare& f, const char* array) {
        return dynamic_cast<forms::HostedControl&>(f.object(array, {Variant(std::int16_t{0})}));
    }
    platform::sys::NativeLibrary* library_ = nullptr;
};

}  // namespace

// Without a factory the bar hosts the real combo box and spin control: placed on the
// surface, measured, their events in both families, the members the bar reads.
TEST_F(HostedControlsTest, RealComboAndSpinPlacedHeardAndRead) {
    formstest::frmBare f(module);
    f.Load();
    auto& bar = f.add<ObToolbar>("tbr");
    bar.Move(0, 0, 400 * 15, 30 * 15);
    bar.AddPushButton("Open", "", "Open", "", 0, 0, 40, 20);
    auto scale = bar.AddCombo("Scale", "1:100000", "Map scale");
    auto angle = bar.AddSpin("Angle", -90, 90, 5, 10, 20, "Angle");
    bar.layout().UpdateLayout();
    record(bar, log);
    ASSERT_EQ(bar.cbo().size(), 1u);
    ASSERT_EQ(bar.spn().size(), 1u);
    forms::HostedControl& combo = element(f, "tbr_cbo");
    forms::HostedControl& spin = element(f, "tbr_spn");
    EXPECT_EQ(TypeName(*bar.cbo()[0]), "ObCombo");
    EXPECT_EQ(TypeName(*bar.spn()[0]), "ObSpin");
    EXPECT_EQ(combo.widget()->parentWidget(), bar.picBar().widget()) << "on the bar's surface";

    // Measured from the example text and "WWW", then moved onto its entry, in pixels.
    const auto width = vb::CLng(bar.cbo()[0]->get("Width"));
    EXPECT_GT(width, 40);
    EXPECT_EQ(scale->Width, width);
    EXPECT_EQ(combo.widget()->geometry().left(), scale->Left);
    EXPECT_EQ(combo.widget()->width(), width);
    EXPECT_EQ(spin.widget()->geometry().left(), angle->Left);
    EXPECT_EQ(vb::CStr(bar.cbo()[0]->get("Tag")), "Scale");
    EXPECT_EQ(vb::CStr(bar.spn()[0]->get("ToolTipText")), "Angle");

    // The spin's state from its entry, on the real control.
    auto& s = *bar.spn()[0];
    EXPECT_EQ(vb::CSng(s.get("MinValue")), -90);
    EXPECT_EQ(vb::CSng(s.get("MaxValue")), 90);
    EXPECT_EQ(vb::CSng(s.get("ClickChange")), 5);
    EXPECT_EQ(vb::CSng(s.get("RepeatChange")), 10);
    EXPECT_EQ(vb::CSng(s.get("DPChange")), 20);

    // The combo's list as state copying and ButtonListIndex read it.
    auto& c = *bar.cbo()[0];
    c.call("Clear");
    c.call("AddItem", {Variant::from_utf8("1:50000")});
    c.call("AddItem", {Variant::from_utf8("1:100000")});
    // NewIndex is the row of the item added last, so 7 belongs to 1:100000. Row 0 below being
    // 1:50000 shows that the list keeps the order of adding.
    c.put("ItemData", Variant(std::int32_t{7}), {c.get("NewIndex")});
    c.put("ListIndex", Variant(std::int16_t{1}));
    EXPECT_EQ(vb::CLng(c.get("ListCount")), 2);
    EXPECT_EQ(vb::CStr(c.get("List", {Variant(std::int16_t{0})})), "1:50000");
    EXPECT_EQ(vb::CLng(c.get("ItemData", {Variant(std::int16_t{1})})), 7);
    EXPECT_EQ(vb::CLng(c.get("ListIndex")), 1);
    // Entries count from 1 here: Open is 1, Scale 2, Angle 3. List rows count from 0, so the
    // selected second row reads as 1.
    bar.buttonIndex(2);
    EXPECT_EQ(bar.ButtonListIndex(), 1);

    // Events raised on the real controls reach the bar's events of the family in use.
    namespace win = platform::win;
    const auto comboWindow = static_cast<win::HWND>(combo.controlWindow());
    const auto spinWindow = static_cast<win::HWND>(spin.controlWindow());
    struct Case {
        const char* gesture;
        std::function<void()> run;
        std::vector<std::string> older, newer;
    };
    // The combo cases send the notification that a combo box gives its parent, with the code in
    // the high word of wParam.
    const Case cases[] = {
        {"combo selection", [&] { win::SendMessage(comboWindow, win::WM_COMMAND, win::MAKEWPARAM(0, win::CBN_SELCHANGE), 0); },
         {"Click Scale"}, {"BarClick Scale"}},
        {"combo drop-down", [&] { win::SendMessage(comboWindow, win::WM_COMMAND, win::MAKEWPARAM(0, win::CBN_DROPDOWN), 0); },
         {"BarDropDown Scale"}, {"BarDropDown Scale"}},
        {"spin value", [&] { bar.spn()[0]->put("Value", Variant(12.0)); }, {"Change Angle 12"}, {"BarChange Angle 12"}},
        {"spin upper half pressed and let go",
         [&] {
             // The point 2,1 lies in the upper half. Starting from 0, the click adds the
             // ClickChange of 5, and the value change is raised before SpinUp; changed closes the
             // sequence.
             win::SendMessage(spinWindow, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(2, 1));
             win::SendMessage(spinWindow, win::WM_LBUTTONUP, 0, win::MAKELPARAM(2, 1));
         },
         {"Change Angle 5", "SpinUp Angle 5", "changed Angle 5"},
         {"BarChange Angle 5", "BarSpinUp Angle 5", "BarChanged Angle 5"}},
    };
    for (const bool older : {true, false}) {
        bar.DeprecatedMode = older;
        for (const auto& k : cases) {
            // Zero first, so that 12 and the step of 5 are real changes. This assignment can raise
            // events and change the current entry itself, so the current entry is set and the log
            // cleared after it.
            bar.spn()[0]->put("Value", Variant(0.0));
            bar.buttonIndex(1);
            log.clear();
            k.run();
            EXPECT_EQ(log, older ? k.older : k.newer) << k.gesture << (older ? ", older family" : ", newer family");
            // The first letter of the gesture tells the combo cases from the spin ones, so a new
            // case has to keep to that naming.
            EXPECT_EQ(commandOf(bar.current()), k.gesture[0] == 'c' ? "Scale" : "Angle") << "made current";
        }
    }
}

// Without the library's registration the hand-out fails with a run-time error.
TEST_F(HostedControlsTest, UnregisteredControlsRaise429) {
    ASSERT_EQ(entry("DllUnregisterServer")(), platform::com::S_OK);
    formstest::frmBare f(module);
    f.Load();
    auto& bar = f.add<ObToolbar>("tbr");
    EXPECT_EQ(formstest::errorOf([&] { bar.GetNewCombo("1:100000"); }), 429);
    EXPECT_EQ(formstest::errorOf([&] { bar.GetNewSpin(); }), 429);
    // A failed hand-out leaves no half-made element in the array.
    EXPECT_TRUE(bar.cbo().empty());
    // Puts the registration back as SetUp left it, which the hand-out below needs.
    ASSERT_EQ(entry("DllRegisterServer")(), platform::com::S_OK);
    EXPECT_NE(bar.GetNewCombo("1:100000"), nullptr) << "a later hand-out tries again";
    EXPECT_EQ(bar.cbo().size(), 1u);
}
