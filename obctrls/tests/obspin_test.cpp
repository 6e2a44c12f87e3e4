// The spin button: clicks, cycling and the bounds with their events and property
// notifications, the accelerating repeat and drag stepping on the manual clock, the end of a
// press (also when the capture is taken away), the members and the drawn control.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "obctrls/OBSPIN.h"
#include "obctrls/tests/obctrls_testing.h"
#include "platform/testing/golden.h"
#include "platform/win/loop.h"
#include "platform/window/control.h"
#include "platform/window/host.h"
#include "platform/window/window.h"

namespace obspin_test {

using namespace obtest;
namespace win = platform::win;
using com::HRESULT;
using com::Ptr;

// Counts OnChanged calls (and their DISPIDs).
class NotifySink final : public com::ObjectBase<NotifySink, com::IPropertyNotifySink> {
public:
    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {
            com::own<NotifySink, com::IPropertyNotifySink>(com::IID_IPropertyNotifySink)};
        return map;
    }
    // Kept in call order, so a test can compare the whole list of notifications and not just their
    // number.
    std::vector<com::DISPID> changed;
    // The bound puts are expected to leave this at 0: the control changes a property without
    // asking its sinks first.
    int requests = 0;
    HRESULT OnChanged(com::DISPID id) override {
        changed.push_back(id);
        return com::S_OK;
    }
    HRESULT OnRequestEdit(com::DISPID) override {
        ++requests;
        return com::S_OK;
    }
};

// The tag and the float member are set together, because vt tells the receiver which member of the
// variant holds the value.
com::Variant single(float v) {
    com::Variant out;
    out.vt = com::VT_R4;
    out.fltVal = v;
    return out;
}

// Two separate number spaces: this line holds property ids for PutProperty and GetProperty, the
// next one event ids as the event sink records them. The numbers overlap, for instance kMax and
// kChange are both 1, so the two sets must not be mixed.
constexpr com::DISPID kValue = 0, kMax = 1, kMin = 2, kCycle = 3, kClick = 4, kDPDistance = 13;
constexpr com::DISPID kChange = 1, kSpinUp = 2, kSpinDown = 3, kChanged = 4;

// A spin button of 20 x 40 pixels in place, with an event sink and a property sink, on the
// manual clock.
struct Spin {
    Ptr<ObSpin> spin;
    std::unique_ptr<win::ControlContainer> container;
    Ptr<ValueSink> sink = com::make_object<ValueSink>();
    Ptr<NotifySink> notify = com::make_object<NotifySink>();
    Ptr<com::IConnectionPoint> events, props;
    // Advise fills these in and the destructor hands them back to Unadvise.
    com::DWORD eventCookie = 0, propCookie = 0;

    // The manual clock goes on before the control exists, so that no timer of the control can
    // start on the real one. Embedding comes before the sinks are connected, so what a test reads
    // from them starts with the control already in place.
    explicit Spin(int w = 20, int h = 40) {
        win::MessageLoop::useManualClock(true);
        spin = NewControl<ObSpin>();
        container = std::make_unique<win::ControlContainer>(w, h);
        EXPECT_EQ(container->embed(spin->identity()), com::S_OK);
        auto points = Ptr<com::IConnectionPointContainer>::query(spin->identity(), com::IID_IConnectionPointContainer);
        EXPECT_EQ(points->FindConnectionPoint(DIID__ObSpinEvents, events.put()), com::S_OK);
        EXPECT_EQ(points->FindConnectionPoint(IID_IPropertyNotifySink, props.put()), com::S_OK);
        events->Advise(sink->identity(), &eventCookie);
        EXPECT_EQ(props->Advise(notify->identity(), &propCookie), com::S_OK);
    }
    // The sinks are disconnected while the control is still embedded, and the container goes
    // before the real clock returns. The clock switch is static, so leaving it on would carry over
    // into later tests.
    ~Spin() {
        events->Unadvise(eventCookie);
        props->Unadvise(propCookie);
        container.reset();
        win::MessageLoop::useManualClock(false);
    }
    win::HWND w() const { return spin->window(); }
    // The y picks the half: on the default 40 pixel height 5 is upper and 30 is lower. SendMessage
    // returns after the message is handled, so a test can check the effects on its next line.
    void down(int y, int x = 10) { win::SendMessage(w(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(x, y)); }
    void up() { win::SendMessage(w(), win::WM_LBUTTONUP, 0, win::MAKELPARAM(10, 10)); }
    void move(int x, int y) { win::SendMessage(w(), win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(x, y)); }
    // The pointer where live input reads it, in client coordinates.
    void pointer(int x, int y) {
        // The injected cursor position is in screen coordinates, hence the conversion from the
        // client ones.
        win::POINT p{x, y};
        win::ClientToScreen(w(), &p);
        win::setInjectedCursorPos(p);
    }
    // The events since the last look: (DISPID, first argument).
    std::vector<std::pair<com::DISPID, double>> take() {
        std::vector<std::pair<com::DISPID, double>> out;
        // ids and events run in parallel, one entry of each per event. An event without arguments
        // is reported with 0.
        for (std::size_t i = 0; i < sink->ids.size(); ++i)
            out.emplace_back(sink->ids[i], sink->events[i].empty() ? 0 : sink->events[i][0]);
        // Clearing both lists keeps them in step and makes the next take() show just what happened
        // after this one.
        sink->ids.clear();
        sink->events.clear();
        return out;
    }
};

using Events = std::vector<std::pair<com::DISPID, double>>;
using SpinControl = Controls;

TEST_F(SpinControl, ClicksStepCycleAndEndWithChanged) {
    struct Case {
        const char* name;
        float value, min, max, click;
        bool cycle;
        int y;
        // The order matters: Change comes first and only if the value moved, then SpinUp or
        // SpinDown, and Changed on release. At the minimum the lower half still fires SpinDown,
        // but no Change.
        Events events;
        float after;
    } cases[] = {
        {"upper half", 0, 0, 100, 1, false, 5, {{kChange, 1}, {kSpinUp, 1}, {kChanged, 1}}, 1},
        {"lower half at the minimum", 0, 0, 100, 1, false, 30, {{kSpinDown, -1}, {kChanged, 0}}, 0},
        {"cycle past the maximum", 100, 0, 100, 1, true, 5, {{kChange, 0}, {kSpinUp, 1}, {kChanged, 0}}, 0},
        {"cycle below the minimum", 0, 0, 100, 150, true, 30, {{kChange, 100}, {kSpinDown, -150}, {kChanged, 100}}, 100},
        {"the middle row is upper", 0, 0, 100, 1, false, 20, {{kChange, 1}, {kSpinUp, 1}, {kChanged, 1}}, 1},
    };
    // Each row gets a fresh control. In the row that cycles below the minimum, 0 - 150 falls under
    // 0 and wraps to the maximum 100, while SpinDown still reports the raw step of -150.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spin s;
        // The fields are set directly and not through property puts, so nothing is clamped on the
        // way and take() later holds the click's events alone.
        s.spin->m_fValue = c.value;
        s.spin->m_fMinValue = c.min;
        s.spin->m_fMaxValue = c.max;
        s.spin->m_fClickChange = c.click;
        s.spin->m_bCycle = c.cycle;
        s.down(c.y);
        // Checked between press and release: the capture has to last as long as the press and be
        // given back by the release.
        EXPECT_EQ(win::GetCapture(), s.w());
        EXPECT_EQ(win::GetFocus(), s.w());
        s.up();
        EXPECT_EQ(s.take(), c.events);
        EXPECT_EQ(s.spin->m_fValue, c.after);
        EXPECT_EQ(win::GetCapture(), 0u);
        EXPECT_EQ(s.spin->m_nPressed, ObSpin::None);
    }

    // On the middle row the first move reverses the press.
    Spin s;
    // A press at y = 20 counts as upper, but a move to that same row counts as lower, so the
    // pointer need not travel for the half to change.
    s.down(20);
    EXPECT_EQ(s.spin->m_nPressed, ObSpin::Upper);
    s.move(10, 20);
    EXPECT_EQ(s.spin->m_nPressed, ObSpin::Lower);
    s.up();
}

TEST_F(SpinControl, BoundPutsClampAndTellPropertySinks) {
    struct Case {
        const char* name;
        com::DISPID id;
        float min, max, value, put;
        float minAfter, maxAfter, valueAfter;
        // Counts what the put dragged along, not the put itself: 2 if the other bound and the
        // value both moved, 1 if just the value did, 0 if nothing had to give way. With 10..100
        // and value 20, a maximum of 5 pulls the minimum and the value to 5, which makes 2.
        int notifications;
        Events events;
    } cases[] = {
        {"max below min", kMax, 10, 100, 20, 5, 5, 5, 5, 2, {{kChange, 5}}},
        {"min above max", kMin, 0, 10, 5, 50, 50, 50, 50, 2, {{kChange, 50}}},
        {"max below the value", kMax, 0, 100, 50, 30, 0, 30, 30, 1, {{kChange, 30}}},
        {"min above the value", kMin, 0, 100, 50, 60, 60, 100, 60, 1, {{kChange, 60}}},
        {"nothing to clamp", kMax, 0, 100, 50, 70, 0, 70, 50, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spin s;
        s.spin->m_fMinValue = c.min;
        s.spin->m_fMaxValue = c.max;
        s.spin->m_fValue = c.value;
        ASSERT_EQ(PutProperty(*s.spin, c.id, single(c.put)), com::S_OK);
        EXPECT_EQ(s.spin->m_fMinValue, c.minAfter);
        EXPECT_EQ(s.spin->m_fMaxValue, c.maxAfter);
        EXPECT_EQ(s.spin->m_fValue, c.valueAfter);
        // -1 is DISPID_UNKNOWN: the sink learns that something changed but not which property, so
        // it has to read them again.
        EXPECT_EQ(s.notify->changed, std::vector<com::DISPID>(static_cast<std::size_t>(c.notifications), -1));
        EXPECT_EQ(s.take(), c.events);
        EXPECT_EQ(s.notify->requests, 0);
        EXPECT_TRUE(s.spin->dirty());
    }

    // Value put clamps; the same value again fires nothing but still marks dirty.
    Spin s;
    // The default maximum is 100, so 500 is stored as 100. Putting 500 again ends at the same 100,
    // which is why no second Change follows.
    ASSERT_EQ(PutProperty(*s.spin, kValue, single(500)), com::S_OK);
    EXPECT_EQ(s.take(), (Events{{kChange, 100}}));
    s.spin->set_dirty(false);
    PutProperty(*s.spin, kValue, single(500));
    EXPECT_TRUE(s.take().empty());
    EXPECT_TRUE(s.spin->dirty());
    // DPDistance is a single read and written as an Integer.
    PutProperty(*s.spin, kDPDistance, com::Variant(std::int16_t{7}));
    EXPECT_EQ(GetProperty(*s.spin, kDPDistance).iVal, 7);
    // 50.9 reads back as 50: the fraction is dropped, not rounded.
    s.spin->m_fDPDistance = 50.9f;
    EXPECT_EQ(GetProperty(*s.spin, kDPDistance).iVal, 50);
    EXPECT_EQ(GetProperty(*s.spin, kCycle).vt, com::VT_BOOL);
    // The control's member table must agree with entry 9 of the library's interfaces, so
    // reordering that list breaks this check.
    EXPECT_TRUE(com::member_table_differences(ObSpin::member_table(), *FormWidgetsLibrary.interfaces[9]).empty());
}

// The saved value comes before the saved bounds: a value outside the default range comes
// back whole from a property bag and from a stream, and an inconsistent one is bounded once.
TEST_F(SpinControl, SavedValuesOutsideTheDefaultRangeSurviveALoad) {
    struct Case {
        const char* name;
        // If the value were clamped to the default 0..100 as it is read, -1500 would become 0 and
        // then end at -1000 once the saved bounds arrive. Expecting -1500 shows that the clamp
        // waits for the bounds.
        float min, max, value, loaded;
    } cases[] = {
        {"above 100", 0, 1000, 500, 500},
        {"below 0", -100, 100, -50, -50},
        {"below both defaults", -2000, -1000, -1500, -1500},
        {"outside its own bounds", 0, 400, 900, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing the fields directly is what allows the inconsistent row, 900 with a maximum of
        // 400, to be saved at all.
        Spin saved;
        saved.spin->m_fMinValue = c.min;
        saved.spin->m_fMaxValue = c.max;
        saved.spin->m_fValue = c.value;
        auto bag = com::PropertyBag::make();
        auto stream = com::MemStream::make();
        ASSERT_EQ(Ptr<com::IPersistPropertyBag>::query(saved.spin->identity(), com::IID_IPersistPropertyBag)
                      ->Save(bag.get(), 1, 1),
                  com::S_OK);
        ASSERT_EQ(Ptr<com::IPersistStreamInit>::query(saved.spin->identity(), com::IID_IPersistStreamInit)
                      ->Save(stream.get(), 1),
                  com::S_OK);
        // Save leaves the position behind the written data, so without this rewind Load would
        // start at the end.
        stream->Seek(0, com::STREAM_SEEK_SET, nullptr);

        Spin fromBag, fromStream;
        ASSERT_EQ(Ptr<com::IPersistPropertyBag>::query(fromBag.spin->identity(), com::IID_IPersistPropertyBag)
                      ->Load(bag.get(), nullptr),
                  com::S_OK);
        ASSERT_EQ(Ptr<com::IPersistStreamInit>::query(fromStream.spin->identity(), com::IID_IPersistStreamInit)
                      ->Load(stream.get()),
                  com::S_OK);
        for (Spin* loaded : {&fromBag, &fromStream}) {
            EXPECT_EQ(loaded->spin->m_fMinValue, c.min);
            EXPECT_EQ(loaded->spin->m_fMaxValue, c.max);
            EXPECT_EQ(loaded->spin->m_fValue, c.loaded);
            // A put after the load clamps again.
            ASSERT_EQ(PutProperty(*loaded->spin, kValue, single(c.max + 1)), com::S_OK);
            // One above the maximum has to come back as the maximum, so the clamping held off
            // during the load is in force again.
            EXPECT_EQ(loaded->spin->m_fValue, c.max);
        }
    }
}

// The interval in force after each change while a half is held, with the time of the change.
std::vector<std::pair<int, int>> RepeatSchedule(Spin& s, int ms) {
    // Presses the upper half and leaves it held, so the caller must call up(). An interval that
    // follows an equal one adds no entry.
    std::vector<std::pair<int, int>> changes;
    s.down(5);
    int last = s.spin->m_nCurrentInterval;
    changes.emplace_back(0, last);
    for (int t = 1; t <= ms; ++t) {
        // Steps of one millisecond give the exact time of each change; a single long advance would
        // show just the last interval.
        win::MessageLoop::advance(1);
        if (s.spin->m_nCurrentInterval != last) {
            last = s.spin->m_nCurrentInterval;
            changes.emplace_back(t, last);
        }
    }
    return changes;
}

TEST_F(SpinControl, HeldHalfRepeatsFasterAndSettlesAt72) {
    {
        Spin s;
        // The changes fall on ticks: from 250 three ticks of 187 lead to 811, three of 160 to
        // 1291, three of 137 to 1702, four of 117 to 2170 and five of 95 to 2645. From there 72
        // holds up to 4000.
        const auto schedule = RepeatSchedule(s, 4000);
        EXPECT_EQ(schedule, (std::vector<std::pair<int, int>>{
                                {0, 250}, {250, 187}, {811, 160}, {1291, 137}, {1702, 117}, {2170, 95}, {2645, 72}}));
        // One step a tick: the click, then ticks at 250, 437, 624, 811, ...
        EXPECT_GT(s.spin->m_fValue, 20);
        s.up();
    }
    {
        // Without acceleration the slow interval holds after the first repeat.
        Spin s;
        s.spin->m_nAccelerateTime = 0;
        // The first wait is still the 250 ms delay; after it the interval stays at 200 for the
        // rest of the second.
        EXPECT_EQ(RepeatSchedule(s, 1000), (std::vector<std::pair<int, int>>{{0, 250}, {250, 200}}));
        s.up();
    }
    {
        // Delays below 10 ms, negative ones too, run the timer at 10 ms.
        Spin s;
        s.spin->m_nPreRepeatDelay = -5;
        s.spin->m_nSlowRepeatDelay = 3;
        s.spin->m_nFastRepeatDelay = 3;
        const auto schedule = RepeatSchedule(s, 100);
        // A single entry, because the first delay and the repeat delays all come out as 10 and no
        // change is seen.
        EXPECT_EQ(schedule, (std::vector<std::pair<int, int>>{{0, 10}}));
        EXPECT_EQ(s.spin->m_fValue, 11) << "the click and ten repeats";
        s.up();
    }
}

TEST_F(SpinControl, DragStepsGrowWithTheDistance) {
    struct Case {
        const char* name;
        float change, power, granularity;
        int below;
        // The change of the value in one drag tick, negative because the pointer is below. The
        // rows fit change * (distance / 50) ^ power, cut down to a multiple of the granularity:
        // 100 pixels give 10 * 2 = 20, or 40 when squared, and 25 pixels give 5, which granularity
        // 3 cuts to 3.
        float step;
    } cases[] = {
        {"100 pixels below", 10, 1, 1, 100, -20},
        {"squared", 10, 2, 1, 100, -40},
        {"granularity 3 at 25 pixels", 10, 1, 3, 25, -3},
        {"granularity 0 counts as 1", 10, 1, 0, 25, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spin s;
        // Far from both bounds, so that no step is cut short by the clamp.
        s.spin->m_fValue = 500;
        s.spin->m_fMaxValue = 1000;
        s.spin->m_fDPChange = c.change;
        s.spin->m_fDPPower = c.power;
        s.spin->m_fDPGranularity = c.granularity;
        s.down(5);
        // The press itself already steps up once, so the drag step is measured from here and not
        // from 500.
        const float afterClick = s.spin->m_fValue;
        // The live position is moved before the message is sent, so both agree when the control
        // handles the move. The control is 40 high, so 40 + below lies that far under its edge.
        s.pointer(10, 40 + c.below);
        s.move(10, 40 + c.below);
        EXPECT_TRUE(s.spin->m_bDragMode);
        EXPECT_EQ(s.spin->m_nPressed, ObSpin::Lower) << "the half follows the pointer";
        EXPECT_EQ(s.spin->m_nCurrentInterval, 55);
        // Exactly one drag interval, hence exactly one step.
        win::MessageLoop::advance(55);
        EXPECT_FLOAT_EQ(s.spin->m_fValue, afterClick + c.step);
        // Back inside: drag mode stays, no distance, no steps.
        s.pointer(10, 30);
        s.move(10, 30);
        const float inside = s.spin->m_fValue;
        // More than three drag intervals, so a step that still ran inside the control would show.
        win::MessageLoop::advance(200);
        EXPECT_EQ(s.spin->m_fValue, inside);
        EXPECT_TRUE(s.spin->m_bDragMode);
        s.up();
        EXPECT_FALSE(s.spin->m_bDragMode);
    }
}

TEST_F(SpinControl, PressEndsWhenTheCaptureIsTakenAway) {
    Spin s;
    s.down(5);
    // Drops the events of the click, so the next look holds just what losing the capture causes.
    s.take();
    const win::HWND other = s.container->window();
    win::SetCapture(other);
    // Longer than the 250 ms before the first repeat, so a timer left running would show up as a
    // step.
    win::MessageLoop::advance(300);
    EXPECT_EQ(s.take(), (Events{{kChanged, 1}})) << "no step after the capture went; Changed as on release";
    EXPECT_EQ(s.spin->m_nPressed, ObSpin::None);
    // The control must not release the capture while it ends the press, since by then it belongs
    // to the other window.
    EXPECT_EQ(win::GetCapture(), other) << "the other window keeps it";
    win::MessageLoop::advance(500);
    EXPECT_TRUE(s.take().empty());
    win::ReleaseCapture();

    // Losing the focus while captured ends the press too.
    s.down(30);
    s.take();
    win::SetFocus(s.container->window());
    EXPECT_EQ(s.take(), (Events{{kChanged, 0}}));
}

// ---- drawing ----

QImage Picture(Spin& s) {
    // Invalidating and then updating makes the window paint before the image is read.
    win::InvalidateRect(s.w(), nullptr, true);
    win::UpdateWindow(s.w());
    // The copy keeps its pixels when the window is painted again later.
    return win::Window::fromHandle(s.w())->clientImage().copy();
}

TEST_F(SpinControl, DrawnHalvesPressedAndDisabled) {
    Spin s(17, 34);
    EXPECT_TRUE(platform::testing::matchesGolden(Picture(s), "obspin_idle"));
    s.down(5);
    EXPECT_TRUE(platform::testing::matchesGolden(Picture(s), "obspin_upper_pressed"));
    // The press is still held here, so the move alone switches the drawn half.
    s.move(10, 30);
    EXPECT_TRUE(platform::testing::matchesGolden(Picture(s), "obspin_lower_pressed"));
    s.up();
    // -514 is the stock property DISPID_ENABLED. The put has to reach the window itself as well as
    // read back as false.
    PutProperty(*s.spin, -514, com::Variant(false));
    EXPECT_FALSE(win::IsWindowEnabled(s.w()));
    EXPECT_EQ(GetProperty(*s.spin, -514).boolVal, 0);
    EXPECT_TRUE(platform::testing::matchesGolden(Picture(s), "obspin_disabled"));

    // Too small for arrows: the halves alone; without a window the extent gives the size.
    Spin tiny(8, 10);
    const QImage t = Picture(tiny);
    // An arrow would make these neighbours near the middle of the upper half differ; the plain
    // face leaves them equal.
    EXPECT_EQ(t.pixel(4, 2), t.pixel(3, 2)) << "no arrow";
}

}  // namespace obspin_test
