// The map control's input: messages sent into a control hosted in a container, its events
// as a late-bound sink receives them, on the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/widget.h"
#include "core/view/BUSY.h"
#include "core/view/COREVIEW.h"
#include "core/view/CORESTR.h"
#include "core/view/OCX.h"
#include "core/view/tests/ocx_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/com/ole.h"
#include "platform/com/site.h"
#include "platform/sys/clock.h"
#include "platform/win/keystate.h"
#include "platform/window/control.h"

namespace ocxinput {

namespace com = platform::com;
namespace win = platform::win;
using win::MAKELPARAM;

// The events' dispatch identifiers (the type library's).
constexpr com::DISPID MOUSE_DOWN = 1, MOUSE_MOVE = 2, MOUSE_UP = 3, KEY_DOWN = 4, KEY_PRESS = 5, KEY_UP = 6,
                      SCRIBBLE = 20, TAP = 22;

// An event's argument as a number.
double Number(const com::Variant& v) {
    // The conversion runs on a copy, so the recorded event keeps its own type and value and can be
    // read again by a later check.
    com::Variant copy(v);
    // A failed conversion yields NaN, which equals nothing, itself included, so an EXPECT_EQ on it
    // cannot pass by accident.
    return copy.change_type(com::VT_R8) == com::S_OK ? copy.dblVal : std::nan("");
}
std::vector<double> Numbers(const ocxtest::RecordingSink::Event& e) {
    std::vector<double> out;
    for (const com::Variant& v : e.args) out.push_back(Number(v));
    return out;
}

// A client site of no container: it answers nothing but itself.
struct BareSite final : com::IOleClientSite {
    // The count is only bookkeeping: Release never deletes, because the test keeps this object on
    // its stack.
    com::ULONG refs = 1;
    com::HRESULT QueryInterface(com::REFIID iid, void** out) override {
        if (!out) return com::E_POINTER;
        *out = nullptr;
        // Asking for the control site interface fails here too, which is how the control finds no
        // one to convert its coordinates.
        if (iid != com::IID_IUnknown && iid != com::IID_IOleClientSite) return com::E_NOINTERFACE;
        *out = static_cast<com::IOleClientSite*>(this);
        AddRef();
        return com::S_OK;
    }
    com::ULONG AddRef() override { return ++refs; }
    com::ULONG Release() override { return --refs; }
    com::HRESULT GetAmbientProperty(com::DISPID, com::VARIANT*) override { return com::E_NOTIMPL; }
};

// A control in a container at a screen position away from the origin, its events going to
// a sink, on the manual clock.
class ControlInput : public ocxtest::ControlTest {
public:
    // The manual clock is on before the control exists, so its timers move only when a test
    // advances time. The sink is advised last, once the window is known to exist.
    void SetUp() override {
        ocxtest::ControlTest::SetUp();
        win::MessageLoop::useManualClock(true);
        control = ocxtest::NewControl();
        container = std::make_unique<win::ControlContainer>(320, 240);
        // With the container at 30,20 on the screen, client and screen points differ, so a test
        // that mixes them up fails instead of passing at the origin.
        win::MoveWindow(container->window(), 30, 20, 320, 240, true);
        ASSERT_EQ(container->embed(control->identity()), com::S_OK);
        hwnd = control->window();
        ASSERT_TRUE(win::IsWindow(hwnd));
        com::IConnectionPoint* point = nullptr;
        ASSERT_EQ(control->FindConnectionPoint(DIID__OrbelViewEvents, &point), com::S_OK);
        ASSERT_EQ(point->Advise(&sink, &cookie), com::S_OK);
        // FindConnectionPoint hands out a counted reference. The Advise made through it goes on
        // after this one is given back.
        point->Release();
        // Whatever the embedding posted is delivered now, so it cannot arrive in the middle of a
        // test.
        viewtest::Drain();
    }
    // Keys go up first, then the container lets go of the control before the fixture drops its own
    // reference. The drain runs while the clock is still manual, and real time comes back last.
    void TearDown() override {
        win::injectedKeys().releaseAll();
        container.reset();
        control = {};
        viewtest::Drain();
        win::MessageLoop::useManualClock(false);
    }

    // Sends straight to the window and returns its answer. Posted messages and timers still need
    // Wait or a drain.
    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        return win::SendMessage(hwnd, message, wParam, lParam);
    }
    void Down(int x, int y) {
        // The key state changes before the message goes out, so a handler sees the same button
        // state whether it reads wParam or asks for the key.
        win::injectedKeys().press(win::VK_LBUTTON);
        Send(win::WM_LBUTTONDOWN, win::MK_LBUTTON, MAKELPARAM(x, y));
    }
    void Up(int x, int y) {
        win::injectedKeys().release(win::VK_LBUTTON);
        Send(win::WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void Move(int x, int y, bool down) { Send(win::WM_MOUSEMOVE, down ? win::MK_LBUTTON : 0, MAKELPARAM(x, y)); }
    // Lets time pass and the loop deliver what fell due.
    void Wait(unsigned ms) {
        // Advancing only makes timers due; the drain is what runs their handlers, so after Wait
        // returns the events are already in the sink.
        win::MessageLoop::advance(ms);
        viewtest::Drain();
    }
    // The taps as "count hold x y".
    std::vector<std::string> Taps() const {
        std::vector<std::string> out;
        for (const ocxtest::RecordingSink::Event& e : sink.events) {
            if (e.id != TAP) continue;
            out.push_back(std::to_string(static_cast<int>(Number(e.args[0]))) + (Number(e.args[1]) ? " held " : " ") +
                          std::to_string(static_cast<int>(Number(e.args[2]))) + " " +
                          std::to_string(static_cast<int>(Number(e.args[3]))));
        }
        return out;
    }

    ocxtest::RecordingSink sink;  // first: it outlives the control that holds it
    com::Ptr<clsViewControl> control;
    std::unique_ptr<win::ControlContainer> container;
    // Belongs to the current embedding only. A test that removes the control and embeds it again
    // must read it anew before sending.
    win::HWND hwnd = 0;
    com::DWORD cookie = 0;
};

constexpr unsigned TIMEOUT = 500;  // the system's double-click time stands for the select timeout

TEST_F(ControlInput, PressesAreCountedIntoTaps) {
    struct Case {
        const char* name;
        // The fixture comes in as a parameter because the lambdas in the table capture nothing.
        std::function<void(ControlInput&)> run;
        std::vector<std::string> taps;
    };
    const Case cases[] = {
        {"one tap when the timer runs out",
         [](ControlInput& t) {
             t.Down(40, 50);
             t.Up(40, 50);
             // 499 ms after the press nothing may have come; the one millisecond that follows
             // reaches 500 and brings the Tap.
             t.Wait(TIMEOUT - 1);
             EXPECT_TRUE(t.Taps().empty()) << "not before the timeout";
             t.Wait(1);
         },
         {"1 40 50"}},
        {"a double tap within the timeout",
         [](ControlInput& t) {
             t.Down(40, 50);
             t.Up(40, 50);
             t.Wait(100);
             // The second press comes 100 ms after the first and one pixel away. Both count into a
             // single Tap, reported at 41 51 and not at the first point.
             t.Down(41, 51);
             t.Up(41, 51);
             t.Wait(TIMEOUT);
         },
         {"2 41 51"}},
        {"a press held over the timeout, then a fresh tap",
         [](ControlInput& t) {
             t.Down(40, 50);
             // The timer runs out with the button still down, so the Tap says held and counts 0
             // finished taps.
             t.Wait(TIMEOUT);
             t.Up(40, 50);  // counts nothing new
             t.Wait(TIMEOUT);
             t.Down(60, 70);
             t.Up(60, 70);
             t.Wait(TIMEOUT);
         },
         {"0 held 40 50", "1 60 70"}},
        {"a move past the double-click distance delivers the pending tap at once",
         [](ControlInput& t) {
             t.Down(40, 50);
             t.Up(40, 50);
             t.Move(44, 54, false);  // 4 pixels: still in the tap area
             EXPECT_TRUE(t.Taps().empty());
             // Five pixels from the press in x, one more than the move before, which was four in
             // both directions and still inside.
             t.Move(45, 50, false);
             EXPECT_EQ(t.Taps().size(), 1u) << "at once";
             // A timer left running would add a second Tap here, and the comparison with the one
             // expected entry would fail.
             t.Wait(TIMEOUT);  // and the timer is gone
         },
         {"1 40 50"}},
        {"TapEventOff: no Tap at all",
         [](ControlInput& t) {
             t.control->put_TapEventOff(com::VARIANT_TRUE);
             t.Down(40, 50);
             t.Up(40, 50);
             t.Wait(TIMEOUT);
             t.Move(41, 50, false);
             t.Wait(TIMEOUT);
         },
         {}},
    };
    // All cases share one control and one sink, so each round must start from a clean state and
    // leave none behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.events.clear();
        // The last case switches taps off; setting this in every round keeps the cases independent
        // of their order.
        control->put_TapEventOff(com::VARIANT_FALSE);
        c.run(*this);
        EXPECT_EQ(Taps(), c.taps);
        // Lets any timer a case left behind run out. An event it brings is dropped by the clear at
        // the top of the next round.
        Wait(TIMEOUT);
    }
}

TEST_F(ControlInput, AWindowThatGoesMidTapTakesTheTapStateWithIt) {
    // Read before the first tap, because showing a tap cursor replaces the cursor of the window
    // class.
    const win::HCURSOR classCursor = static_cast<win::HCURSOR>(win::GetClassLong(hwnd, win::GCL_HCURSOR));
    // The sink answers through the by-reference arguments: 111 in the count asks for a cursor, and
    // x carries the cursor's number.
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
        if (id != TAP) return;
        *ocxtest::Arg(params, 0).piVal = 111;
        *ocxtest::Arg(params, 2).piVal = 120;
    };
    Down(40, 50);
    Wait(TIMEOUT);  // held: the tap cursor is the class cursor now
    ASSERT_NE(control->TapCursor(), 0u);
    Down(40, 50);  // a new press with the timer running
    // The window goes with a tap cursor showing, a press down and its timer pending; all three
    // have to be dropped with it.
    container->remove();
    EXPECT_EQ(control->TapCursor(), 0u);
    ASSERT_EQ(container->embed(control->identity()), com::S_OK);
    hwnd = control->window();
    // The class cursor is shared by the windows of the class, so one that was not put back would
    // show up in the new window.
    EXPECT_EQ(static_cast<win::HCURSOR>(win::GetClassLong(hwnd, win::GCL_HCURSOR)), classCursor);
    // Without this the next Tap would be answered with 111 again, and the sink would record it
    // amid a new tap cursor.
    sink.onEvent = {};
    sink.events.clear();
    // A press remembered from the old window would raise the count above 1 or move the point away
    // from 10 10.
    Down(10, 10);
    Up(10, 10);
    Wait(TIMEOUT);
    EXPECT_EQ(Taps(), (std::vector<std::string>{"1 10 10"})) << "the new window taps again";
}

// The arguments are button, shift state, x and y. The right button reports 2 and the middle one 4.
TEST_F(ControlInput, MouseEventsCarryTheButtonAndContainerUnitsFromTheSite) {
    Send(win::WM_RBUTTONDOWN, win::MK_RBUTTON, MAKELPARAM(10, 20));
    Send(win::WM_RBUTTONUP, 0, MAKELPARAM(10, 20));
    // The coordinates travel as 16-bit words and have to be read back signed: taken as unsigned,
    // -3 would become 65533.
    Send(win::WM_MBUTTONDOWN, win::MK_MBUTTON, MAKELPARAM(-3, 7));
    ASSERT_EQ(sink.ids(), (std::vector<com::DISPID>{MOUSE_DOWN, MOUSE_UP, MOUSE_DOWN}));
    // Twips from HIMETRIC from pixels, as the site converts them.
    com::POINTL himetric{com::pixels_to_himetric(10), com::pixels_to_himetric(20)};
    com::POINTF twips{};
    // The expected values come from the container's own site, so the test holds for whatever unit
    // scale that site uses.
    container->site().TransformCoords(&himetric, &twips, com::XFORMCOORDS_POSITION | com::XFORMCOORDS_HIMETRICTOCONTAINER);
    EXPECT_EQ(Numbers(sink.events[0]), (std::vector<double>{2, 0, twips.x, twips.y}));
    // The release was sent with wParam 0, so the button number has to come from the message itself
    // and not from the button flags.
    EXPECT_EQ(Numbers(sink.events[1])[0], 2);
    EXPECT_EQ(Numbers(sink.events[2])[0], 4);
    EXPECT_LT(Numbers(sink.events[2])[2], 0) << "a negative pixel under capture stays negative";
    EXPECT_TRUE(Taps().empty()) << "only the left button taps";

    // A site that cannot convert positions: no Mouse events, the rest goes on.
    BareSite bare;
    control->SetClientSite(&bare);
    sink.events.clear();
    Down(40, 50);
    Up(40, 50);
    Wait(TIMEOUT);
    EXPECT_EQ(Taps(), (std::vector<std::string>{"1 40 50"}));
    // The Tap is the only event: press and release were handled but fired nothing, as their
    // positions could not be converted.
    EXPECT_EQ(sink.events.size(), 1u);
    // The real site must be back before this scope ends, or the control would keep a pointer to a
    // dead stack object.
    control->SetClientSite(static_cast<com::IOleClientSite*>(&container->site()));
}

TEST_F(ControlInput, AnsweringATapWithCount111ShowsATapCursorUntilTheRelease) {
    struct Case {
        std::int16_t x;
        bool shown;
    };
    const win::HCURSOR arrow = win::LoadCursor(win::IDC_ARROW);
    // Every cursor of the table, and numbers the table lacks.
    const Case cases[] = {{120, true}, {107, false}, {110, true}, {105, true}, {106, true}, {108, true},
                          {109, true}, {111, true}, {104, true}, {126, true}, {128, true}, {129, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Set anew in each round, since the handler reads the cursor number of the current case by
        // reference.
        sink.onEvent = [&](com::DISPID id, com::DISPPARAMS* params) {
            if (id != TAP) return;
            *ocxtest::Arg(params, 0).piVal = 111;
            *ocxtest::Arg(params, 2).piVal = c.x;
        };
        // Gives every round the same known cursor, against which both the change and the restoring
        // are measured.
        win::SetCursor(arrow);
        Down(40, 50);
        Wait(TIMEOUT);  // held: the Tap comes while the button is down
        ASSERT_EQ(sink.count(TAP), 1u);
        const win::HCURSOR engine = win::LoadCursor(static_cast<win::HINSTANCE>(GetCoreResources()), c.x);
        // For 107 and 0 the answer of 111 has no effect: no tap cursor is kept and the arrow
        // stays.
        if (c.shown) {
            ASSERT_NE(engine, 0u) << "the engine has the cursor";
            EXPECT_EQ(control->TapCursor(), engine);
            EXPECT_EQ(win::GetCursor(), engine);
            EXPECT_EQ(static_cast<win::HCURSOR>(win::GetClassLong(hwnd, win::GCL_HCURSOR)), engine);
        } else {
            EXPECT_EQ(control->TapCursor(), 0u);
            EXPECT_EQ(win::GetCursor(), arrow);
        }
        // The release alone, with no time passing, must restore the current cursor and the class
        // cursor. For the numbers without a cursor it must change nothing.
        Up(40, 50);
        EXPECT_EQ(control->TapCursor(), 0u);
        EXPECT_EQ(win::GetCursor(), arrow);
        EXPECT_EQ(static_cast<win::HCURSOR>(win::GetClassLong(hwnd, win::GCL_HCURSOR)), arrow);
        // Cleared before the wait, not after: a late Tap from this round would then make the next
        // round's count 2 and stop the test.
        sink.events.clear();
        Wait(TIMEOUT);
    }
}

TEST_F(ControlInput, ADragDrawsFreehandInkAndItsEndIsAScribble) {
    ASSERT_TRUE(control->EnsureCoreView());
    ASSERT_NE(control->GetCoreView()->GetPenMode(), 0);
    viewtest::Drain();
    std::vector<std::vector<std::pair<int, int>>> seen;
    // The points are copied during the event, because the control drops the ink once the Scribble
    // has been delivered.
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS*) {
        if (id != SCRIBBLE || !control->StrokeInk()) return;
        const clsStrokeInk& ink = *control->StrokeInk();
        for (std::int32_t s = 0; s < ink.GetStrokeCount(); ++s) {
            seen.emplace_back();
            clsLPoint p;
            // GetPoint returns false past the last point, which ends the loop without a separate
            // point count.
            for (std::int32_t i = 0; ink.GetPoint(s, i, &p); ++i) seen.back().push_back({p.x, p.y});
        }
    };
    Down(20, 30);
    Move(22, 30, true);  // inside the tap area: no ink yet
    EXPECT_EQ(control->StrokeInk(), nullptr);
    // Twenty pixels from the press turns the drag into ink. The stroke starts at the press, 20 30;
    // the small move to 22 30 is not part of it.
    Move(40, 30, true);
    ASSERT_NE(control->StrokeInk(), nullptr);
    Move(40, 60, true);
    Up(40, 60);
    // 250 ms is half the timeout, so the ink is still open and the next press adds a stroke to it
    // instead of starting new ink.
    Wait(TIMEOUT / 2);
    Down(100, 100);  // a second stroke before the timer ends the ink
    Move(110, 100, true);
    Up(110, 100);
    EXPECT_EQ(sink.count(SCRIBBLE), 0u);
    // The ink shows in the window at once.
    const QImage& client = win::Window::fromHandle(hwnd)->clientImage();
    // 40,45 lies on the vertical part from 40,30 to 40,60, and 105,100 on the second stroke, so
    // both pixels must carry the ink colour before any Scribble.
    EXPECT_EQ(client.pixel(40, 45), qRgb(255, 0, 0));
    EXPECT_EQ(client.pixel(105, 100), qRgb(255, 0, 0));

    Wait(TIMEOUT);
    ASSERT_EQ(sink.count(SCRIBBLE), 1u);
    EXPECT_NE(Number(sink.last(SCRIBBLE)->args[0]), 0) << "the ink is handed over";
    EXPECT_EQ(sink.count(TAP), 0u) << "ink is no tap";
    EXPECT_EQ(sink.count(MOUSE_DOWN), 1u) << "only the press before the ink";
    EXPECT_EQ(sink.count(MOUSE_MOVE), 1u) << "only the move inside the tap area";
    EXPECT_EQ(sink.count(MOUSE_UP), 0u);
    // Screen points: the control's window is away from the screen's origin.
    win::POINT origin{0, 0};
    win::ClientToScreen(hwnd, &origin);
    ASSERT_NE(origin, (win::POINT{0, 0}));
    // Turns a client point into the screen point expected in the ink by adding the position of the
    // window's client origin.
    auto S = [&](int x, int y) { return std::pair<int, int>(origin.x + x, origin.y + y); };
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::vector<std::pair<int, int>>{S(20, 30), S(40, 30), S(40, 60)}));
    EXPECT_EQ(seen[1], (std::vector<std::pair<int, int>>{S(100, 100), S(110, 100)}));
    EXPECT_EQ(control->StrokeInk(), nullptr);
    // The ink's own box in the window was repainted: the ink is gone.
    EXPECT_NE(client.pixel(40, 45), qRgb(255, 0, 0));
    EXPECT_NE(client.pixel(105, 100), qRgb(255, 0, 0));

    // With TapEventOff every move leaves the tap area: a drag of one pixel is ink.
    control->put_TapEventOff(com::VARIANT_TRUE);
    Down(200, 200);
    Move(201, 200, true);
    EXPECT_NE(control->StrokeInk(), nullptr);
    Up(201, 200);
    Wait(TIMEOUT);
    // The events were not cleared in between, so this total is the first ink plus the one-pixel
    // drag.
    EXPECT_EQ(sink.count(SCRIBBLE), 2u);
}

// KEY_DOWN and KEY_UP carry the virtual key 'A', KEY_PRESS the character 'a' as its single
// argument. Afterwards the gesture point reads -1, -1.
TEST_F(ControlInput, KeysFireTheirEventsAndForgetTheGesture) {
    EXPECT_EQ(Send(win::WM_KEYDOWN, 'A'), 0);
    Send(win::WM_CHAR, 'a');
    Send(win::WM_KEYUP, 'A');
    ASSERT_EQ(sink.ids(), (std::vector<com::DISPID>{KEY_DOWN, KEY_PRESS, KEY_UP}));
    EXPECT_EQ(Numbers(sink.events[0])[0], 'A');
    EXPECT_EQ(Numbers(sink.events[1]), (std::vector<double>{'a'}));
    EXPECT_EQ(Numbers(sink.events[2])[0], 'A');
    EXPECT_EQ(control->GestureX(), -1);
    EXPECT_EQ(control->GestureY(), -1);
}

TEST_F(ControlInput, TheBusyTickRestartsTheWatchersCountAndThePenEventIsLeftAlone) {
    BeginBusy(hwnd, {}, 50, 3);
    // Two ticks of the watcher: the first posted the busy tick to the control's window.
    for (int i = 0; i < 2; ++i) {
        // Read before the clock moves; taken later, it could already include the tick and the wait
        // below would never see a change.
        const std::uint32_t before = GetBusyTicksTaken();
        platform::sys::advanceManualClock(100);
        // The watcher counts on another thread, so the test waits in real time for it, at most ten
        // seconds, although the tick itself hangs on the manual clock.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (GetBusyTicksTaken() == before && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_NE(GetBusyTicksTaken(), before);
    }
    // Still 2 because the message loop has not run since BeginBusy: the tick is posted, but the
    // control has not answered it.
    EXPECT_EQ(GetBusyState().tickCount, 2);
    win::MessageLoop::runReady();
    EXPECT_EQ(GetBusyState().tickCount, 0) << "the control answered the tick";
    EndBusy();
    // Sent directly, the busy tick is answered with 1, while the next message gets 0. Neither
    // reaches the sink as an event.
    EXPECT_EQ(Send(WM_BUSY_TICK), 1);
    EXPECT_EQ(Send(0x388 /* the pen event */), 0);
    EXPECT_TRUE(sink.events.empty());
}

}  // namespace ocxinput

// ---- Pen input: the pen service's strokes and symbols on a control with a view ----

#include <QPointingDevice>
#include <QTabletEvent>

#include "orbel/PENLINK.h"
#include "platform/pen/pen.h"
#include "platform/sys/sys.h"
#include "platform/win/display.h"

namespace ocxinput {

constexpr com::DISPID GESTURE = 19;

// A control on a pen computer: the pen metric set, NO_PEN as the test says, the link bound.
class PenInput : public ControlInput {
public:
    // The order matters: InitPen decides from NO_PEN and the display's pen metric, so both are in
    // place before it runs. Clearing the sink drops what making the view may have fired.
    void SetUp() override {
        ControlInput::SetUp();
        savedNoPen = platform::sys::getEnv("NO_PEN");
        // A value set on the machine running the tests would otherwise keep the link off and fail
        // the InitPen check.
        platform::sys::unsetEnv("NO_PEN");
        win::DisplayProfile profile;
        profile.penWindows = 1;
        savedDisplay = win::installDisplaySource(std::make_unique<win::FixedDisplay>(profile));
        ASSERT_TRUE(InitPen());
        ASSERT_TRUE(control->EnsureCoreView());
        viewtest::Drain();
        sink.events.clear();
    }
    // The control goes first, while the pen service still runs, so its ink can be released there.
    // Then the link, the service, the display source and the environment are undone.
    void TearDown() override {
        ControlInput::TearDown();
        UnlinkPen();
        platform::pen::StopPenService();
        win::installDisplaySource(std::move(savedDisplay));
        // The optional tells a variable that was not set from one that was, so the environment is
        // left just as it was found.
        if (savedNoPen) platform::sys::setEnv("NO_PEN", *savedNoPen);
        else platform::sys::unsetEnv("NO_PEN");
        EXPECT_EQ(platform::pen::LiveHandleCount(), 0) << "the ink went with the control";
    }

    // The mode lives in the core view, so the view must have been made first, as SetUp does.
    void PenMode(std::int32_t mode) { control->GetCoreView()->SetPenMode(mode); }

    // A stroke of the pen through client points, as the tablet reports it.
    void PenStroke(const std::vector<QPoint>& points) {
        // Static, because the events refer to the device by pointer and one stylus serves all
        // strokes.
        static const QPointingDevice stylus("stylus", 7, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                                            QInputDevice::Capability::Position, 1, 2);
        QWidget* w = win::Window::fromHandle(hwnd);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The first point is the press, the last the release, the rest moves. A list needs two
            // points or more: a single one would press and never release.
            const QEvent::Type type = i == 0 ? QEvent::TabletPress
                                      : i + 1 == points.size() ? QEvent::TabletRelease
                                                                : QEvent::TabletMove;
            // Qt wants the button that changed and the buttons held afterwards: a move changes
            // none but holds the left one, a release changes the left one and holds none.
            const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
            const win::POINT screen = Screen(points[i].x(), points[i].y());
            const QPointF global(screen.x, screen.y);
            QTabletEvent e(type, &stylus, w->mapFromGlobal(global), global, 0.5, 0, 0, 0, 0, 0, Qt::NoModifier, button,
                           buttons);
            QApplication::sendEvent(w, &e);
            // Drained after each point, so that messages posted for one are handled before the
            // next arrives, as with a real stroke.
            viewtest::Drain();
        }
    }
    // The pen's ink and gestures are in screen points, while the tests give client points;
    // expected values pass through here.
    win::POINT Screen(int x, int y) const {
        win::POINT p{x, y};
        win::ClientToScreen(hwnd, &p);
        return p;
    }
    // The gestures as "code x y".
    std::vector<std::string> Gestures() const {
        std::vector<std::string> out;
        for (const ocxtest::RecordingSink::Event& e : sink.events) {
            if (e.id != GESTURE) continue;
            const std::vector<double> n = Numbers(e);
            out.push_back(std::to_string(static_cast<int>(n[0])) + " " + std::to_string(static_cast<int>(n[1])) + " " +
                          std::to_string(static_cast<int>(n[2])));
        }
        return out;
    }

    std::optional<std::string> savedNoPen;
    std::unique_ptr<win::DisplaySource> savedDisplay;
};

TEST_F(PenInput, InInkModeAPenStrokeIsAScribbleOfItsScreenPoints) {
    PenMode(1);
    std::vector<std::pair<int, int>> seen;
    sink.onEvent = [&](com::DISPID id, com::DISPPARAMS*) {
        if (id != SCRIBBLE) return;
        // Read inside the event, where the control holds the finished ink.
        const clsPenInk& ink = *control->PenInk();
        ASSERT_EQ(ink.GetStrokeCount(), 1);
        EXPECT_TRUE(ink.IsPenDownStroke(0));
        clsLPoint p;
        for (std::int32_t i = 0; ink.GetPoint(0, i, &p); ++i) seen.push_back({p.x, p.y});
    };
    PenStroke({{20, 30}, {40, 30}, {40, 60}});
    ASSERT_EQ(sink.count(SCRIBBLE), 1u);
    EXPECT_NE(Number(sink.last(SCRIBBLE)->args[0]), 0) << "the ink is handed over";
    const auto S = [&](int x, int y) {
        const win::POINT p = Screen(x, y);
        return std::pair<int, int>(p.x, p.y);
    };
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{S(20, 30), S(40, 30), S(40, 60)}));
    // The pen system had the stroke: no mouse events, no tap, and the capture is given back.
    Wait(TIMEOUT);
    // The whole list is compared, so one stray mouse event or a late Tap within the timeout fails
    // the test.
    EXPECT_EQ(sink.ids(), std::vector<com::DISPID>{SCRIBBLE});
    EXPECT_EQ(win::GetCapture(), 0u);
    EXPECT_EQ(control->StrokeInk(), nullptr) << "no freehand ink of the mouse";
}

TEST_F(PenInput, InRecognitionModeAVStrokeIsGestureFourAtThePressOnTheScreen) {
    PenMode(3);
    // Down from 40,40 to 60,80 and up again to 80,40. The gesture is reported at the press, not at
    // the corner or the end.
    PenStroke({{40, 40}, {50, 60}, {60, 80}, {70, 60}, {80, 40}});
    const win::POINT press = Screen(40, 40);
    EXPECT_EQ(Gestures(), std::vector<std::string>{"4 " + std::to_string(press.x) + " " + std::to_string(press.y)});
    EXPECT_EQ(control->GestureX(), press.x);
    EXPECT_EQ(control->GestureY(), press.y);
    // Ink of no shape is neither a gesture nor a Scribble outside the ink mode.
    sink.events.clear();
    // Nearly a straight line, 80 pixels across and 5 down: too long for a tap and no known shape,
    // so nothing is fired.
    PenStroke({{40, 40}, {90, 42}, {120, 45}});
    Wait(TIMEOUT);
    EXPECT_TRUE(sink.events.empty());
    // A tap of the pen is a tap.
    PenStroke({{100, 90}, {101, 91}, {102, 90}});
    Wait(TIMEOUT);
    // The Tap is in client pixels, 100 90, unlike the gestures above, which are in screen pixels.
    EXPECT_EQ(Taps(), std::vector<std::string>{"1 100 90"});
    EXPECT_EQ(sink.count(MOUSE_DOWN), 1u);
    EXPECT_EQ(sink.count(MOUSE_UP), 1u);
    EXPECT_EQ(sink.count(GESTURE), 0u);
}

TEST_F(PenInput, RecognisedCharactersAreGesturesOrKeyPresses) {
    PenMode(2);
    struct Case {
        char character;
        std::vector<std::string> gestures;
        // Empty when the character must not come through as a key press.
        std::vector<double> keyPress;
    };
    Down(5, 6);  // the press point the V gesture reports
    Up(5, 6);
    // Lets the tap of this press finish, so that its events are not still pending when the symbols
    // are delivered.
    Wait(TIMEOUT);
    const win::POINT press = Screen(5, 6);
    const std::string v = "4 " + std::to_string(press.x) + " " + std::to_string(press.y);
    // Most symbols report the point they were delivered at, 12 34. V and v report the last press
    // instead, which has to survive the symbols before them. Other characters become key presses
    // with their case kept.
    const Case cases[] = {
        {'+', {"1 12 34"}, {}}, {'T', {"1 12 34"}, {}}, {'t', {"1 12 34"}, {}}, {'-', {"2 12 34"}, {}},
        {'0', {"3 12 34"}, {}}, {'O', {"3 12 34"}, {}}, {'o', {"3 12 34"}, {}}, {'V', {v}, {}},
        {'v', {v}, {}},         {'x', {}, {'x'}},       {'S', {}, {'S'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.character));
        sink.events.clear();
        platform::pen::DeliverSymbol(hwnd, c.character, {12, 34});
        viewtest::Drain();
        EXPECT_EQ(Gestures(), c.gestures);
        // With no key press recorded, last gives null, and the empty vector below matches the
        // cases that expect none.
        const ocxtest::RecordingSink::Event* key = sink.last(KEY_PRESS);
        EXPECT_EQ(key ? Numbers(*key) : std::vector<double>{}, c.keyPress);
    }
}

TEST_F(PenInput, WithoutRecognitionOrWithoutPenTheSymbolsAndStrokesDoNothingOfThePen) {
    // Symbols count only in the recognition modes; with the pen off or in plain ink mode they are
    // dropped without an event.
    for (std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        PenMode(mode);
        sink.events.clear();
        platform::pen::DeliverSymbol(hwnd, '+', {12, 34});
        viewtest::Drain();
        EXPECT_TRUE(sink.events.empty());
    }
    // Pen mode 0: the pen is a mouse.
    PenMode(0);
    // Stays within one pixel of the press, so the mouse path sees a tap at 20 30 and no ink.
    PenStroke({{20, 30}, {21, 30}, {21, 31}});
    Wait(TIMEOUT);
    EXPECT_EQ(sink.count(MOUSE_DOWN), 1u);
    EXPECT_EQ(sink.count(MOUSE_UP), 1u);
    EXPECT_EQ(Taps(), std::vector<std::string>{"1 20 30"});

    // NO_PEN: the link stays off, whatever the pen service hands the window.
    platform::sys::setEnv("NO_PEN", "1");
    // The link was on from SetUp; asking again with NO_PEN set must refuse it.
    EXPECT_FALSE(InitPen());
    PenMode(3);
    sink.events.clear();
    platform::pen::DeliverSymbol(hwnd, '+', {12, 34});
    viewtest::Drain();
    EXPECT_TRUE(sink.events.empty());
    // The same V that mode 3 reports as gesture 4 when linked. Here it is a mouse drag: its first
    // move, 10 by 20 pixels, leaves the tap area and starts freehand ink.
    PenStroke({{40, 40}, {50, 60}, {60, 80}, {70, 60}, {80, 40}});
    Wait(TIMEOUT);
    EXPECT_EQ(sink.count(MOUSE_DOWN), 1u) << "a plain press";
    EXPECT_EQ(sink.count(SCRIBBLE), 1u) << "the control's own freehand ink of the drag";
    EXPECT_EQ(sink.count(GESTURE), 0u);
}

TEST_F(PenInput, AMapWindowMadeWhileTheLinkIsOffDecidesItAgain) {
    // The engine's start decided the link before the GUI could tell of a pen.
    UnlinkPen();
    // Removing and embedding the same control makes a new window, and making it is what decides
    // the link again, without a call to InitPen here.
    container->remove();
    ASSERT_EQ(container->embed(control->identity()), com::S_OK);
    EXPECT_EQ(PenAvailable, 1);
    // NO_PEN keeps it off whatever window is made.
    platform::sys::setEnv("NO_PEN", "");
    // Turns the link off again, so that the next window has the decision to make and does not just
    // find the earlier one.
    UnlinkPen();
    container->remove();
    ASSERT_EQ(container->embed(control->identity()), com::S_OK);
    EXPECT_EQ(PenAvailable, 0);
    // The old handle died with the removed window.
    hwnd = control->window();
}

}  // namespace ocxinput
