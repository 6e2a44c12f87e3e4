// The pen service on real windows offscreen: tablet strokes a window takes become pen data
// and its pen events, a V stroke and the gestures recognised characters, and the calls refuse
// handles they did not give.
#include <QPointingDevice>
#include <QTabletEvent>
#include <QtGui/qtestsupport_gui.h>
#include <QtTest/qtesttouch.h>

#include "platform/pen/pen.h"
#include "platform/window/tests/window_testing.h"
#include "platform/window/widget.h"

using namespace wintest;
namespace pen = platform::pen;
using pen::PenPoint;

namespace {

// One static device serves each tablet event, so a press, its moves and its release come from the
// same pen.
const QPointingDevice* Stylus() {
    static const QPointingDevice device("stylus", 42, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    return &device;
}

// Sends one event straight to the widget; the window's handling has begun before this returns. The
// button names the cause and the buttons what is held after it: a press has left in both, a move
// has no cause but left still held, a release has left as cause and nothing held.
void Tablet(HWND h, QEvent::Type type, QPoint client) {
    QWidget* w = Window::fromHandle(h);
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent e(type, Stylus(), QPointF(client), QPointF(w->mapToGlobal(client)), 0.5, 0, 0, 0, 0, 0,
                   Qt::NoModifier, button, buttons);
    QApplication::sendEvent(w, &e);
}

// A pen stroke through the client points.
void Stroke(HWND h, const std::vector<QPoint>& points) {
    // The list must not be empty. Its first point is the press and its last the release, with a
    // move for each point between, so {10,10}, {20,30}, {30,10} makes exactly one move. Adding to
    // i, not subtracting from size(), keeps the unsigned bound from wrapping.
    Tablet(h, QEvent::TabletPress, points.front());
    for (std::size_t i = 1; i + 1 < points.size(); ++i) Tablet(h, QEvent::TabletMove, points[i]);
    Tablet(h, QEvent::TabletRelease, points.back());
}

// Ink is kept in screen pixels while the tests draw in client pixels, so expected points pass
// through here first.
PenPoint Screen(HWND h, QPoint client) {
    POINT p{client.x(), client.y()};
    ClientToScreen(h, &p);
    return {p.x, p.y};
}

// What a window made of its pen events, read through the calls as a pen window reads them.
struct PenEvents {
    std::vector<std::uintptr_t> codes;
    std::vector<std::vector<PenPoint>> strokes;  // of the ink at PE_ENDDATA
    std::string characters;                      // of the result at PE_RESULT
    // One entry for each symbol read, empty where the symbol has no hot spot, so it stays in step
    // with the symbols and not with the characters.
    std::vector<std::optional<PenPoint>> hotSpots;
};

// Must return void, because the ASSERT macros leave by a plain return. They end this reading only,
// not the test that caused the message.
void ReadPenEvent(const Message& m, PenEvents& out) {
    const auto hrc = static_cast<pen::HRC>(m.lParam);
    out.codes.push_back(m.wParam);
    if (m.wParam == pen::PE_ENDDATA) {
        // The ink belongs to the reader from here on. It needs its own DestroyPenData, or TearDown
        // finds a live handle.
        const pen::HPENDATA ink = CreatePenDataHRC(hrc);
        std::uint32_t strokes = 0;
        ASSERT_EQ(GetPenDataAttributes(ink, &strokes, pen::GPA_STROKES), 1);
        for (std::uint32_t s = 0; s < strokes; ++s) {
            std::uint32_t count = 0, down = 0;
            ASSERT_EQ(GetStrokeAttributes(ink, s, &count, pen::GSA_POINTS), 1);
            ASSERT_EQ(GetStrokeAttributes(ink, s, &down, pen::GSA_DOWN), 1);
            EXPECT_EQ(down, 1u);
            std::vector<PenPoint> points(count);
            // The call answers the number of points it copied, so asking for the whole count from
            // point 0 must give that same count back.
            EXPECT_EQ(GetPointsFromPenData(ink, s, 0, count, points.data()), static_cast<int>(count));
            out.strokes.push_back(points);
        }
        EXPECT_EQ(DestroyPenData(ink), 1);
        return;
    }
    pen::HRCRESULT result = 0;
    // Anything but 1 means there is no result to read and none to destroy, so what was collected
    // stays as it is.
    if (GetResultsHRC(hrc, 0, &result, 1) != 1) return;
    pen::SYV symbol = 0;
    // The symbols are asked for one at a time, and the first index past the last one ends the
    // loop. A result with no symbols runs it zero times and is still destroyed below.
    for (std::uint32_t i = 0; GetSymbolsHRCRESULT(result, i, &symbol, 1) == 1; ++i) {
        char c = 0;
        int converted = 0;
        if (SymbolToCharacter(&symbol, 1, &c, &converted)) out.characters += c;
        PenPoint spot;
        // No hot spot is an ordinary answer, as for a V drawn with the pen; symbols handed over by
        // DeliverSymbol have one.
        out.hotSpots.push_back(GetHotspotsHRCRESULT(result, i, &spot, 1) == 1 ? std::optional(spot) : std::nullopt);
    }
    EXPECT_EQ(DestroyHRCRESULT(result), 1);
}

class PenService : public Windows {
protected:
    void SetUp() override {
        Windows::SetUp();
        ASSERT_TRUE(pen::StartPenService());
    }
    // The count is checked last, after both the windows and the service are gone, so handles they
    // still held do not show up as leaks. One test has already stopped the service itself, so
    // stopping it again has to be harmless.
    void TearDown() override {
        Windows::TearDown();
        pen::StopPenService();
        EXPECT_EQ(pen::LiveHandleCount(), 0);
    }

    // A window that takes the pen's presses (when takes is true) and reads its pen events.
    HWND PenWindow(bool takes) {
        // The handler reads the fixture's lists through this. Leaving handled false lets the mouse
        // messages go on to their usual handling; the pen event alone is claimed.
        onMessage = [this, takes](HWND hw, const Message& m, bool& handled) -> std::intptr_t {
            handled = false;
            if (m.id == WM_LBUTTONDOWN) {
                extraInfo.push_back(GetMessageExtraInfo());
                // The extra information is what tells a pen press from a plain one. When a tap is
                // given back as a plain press its extra information is 0, so this test fails and
                // the window does not take the same tap over again.
                if (takes && IsPenEvent(m.id, GetMessageExtraInfo()))
                    taken.push_back(DoDefaultPenInput(hw, static_cast<std::uint32_t>(GetMessageExtraInfo())));
            } else if (m.id == WM_MOUSEMOVE || m.id == WM_LBUTTONUP) {
                extraInfo.push_back(GetMessageExtraInfo());
            } else if (m.id == pen::WM_PENEVENT) {
                ReadPenEvent(m, events);
                handled = true;
            }
            return 0;
        };
        return make();
    }

    // These lists grow over the whole test. A test that looks at a second stroke by itself must
    // reset events first.
    PenEvents events;
    std::vector<int> taken;
    std::vector<std::intptr_t> extraInfo;
};

}  // namespace

TEST(PenRecogniser, StrokesAndPinches) {
    struct Case {
        const char* what;
        std::vector<PenPoint> points;
        std::optional<char> symbol;
    };
    // Most refusals miss by one rule. In "arms too short" the bottom at 21 is 11 below the ends at
    // 10, one short of 12; in "one arm too short" the left arm is 30 - 25 = 5; in "the bottom
    // beside both ends" x is 40, outside 10 to 30. The wobble goes back by 2 pixels on each arm
    // and is still a V.
    const Case strokes[] = {
        {"a V", {{10, 10}, {15, 20}, {20, 30}, {25, 20}, {30, 10}}, 'V'},
        {"a V drawn right to left", {{30, 10}, {20, 30}, {10, 10}}, 'V'},
        {"a V with a hand's wobble", {{10, 10}, {14, 22}, {16, 20}, {20, 30}, {26, 19}, {28, 21}, {30, 12}}, 'V'},
        {"an upside-down V", {{10, 30}, {20, 10}, {30, 30}}, std::nullopt},
        {"a straight line", {{10, 10}, {20, 20}, {30, 30}}, std::nullopt},
        {"arms too short", {{10, 10}, {20, 21}, {30, 10}}, std::nullopt},
        {"one arm too short", {{10, 25}, {20, 30}, {30, 10}}, std::nullopt},
        {"the bottom beside both ends", {{10, 10}, {40, 30}, {30, 10}}, std::nullopt},
        {"a W", {{10, 10}, {15, 30}, {20, 10}, {25, 30}, {30, 10}}, std::nullopt},
        {"two points", {{10, 10}, {20, 30}}, std::nullopt},
        {"no points", {}, std::nullopt},
    };
    for (const Case& c : strokes) EXPECT_EQ(pen::RecogniseStroke(c.points), c.symbol) << c.what;

    // Both limits belong to their symbol: 1.25 is already a plus and 0.8 already a minus. Zero and
    // negative scales are below 0.8 too, but no pinch can have them, so they give nothing.
    const std::pair<double, std::optional<char>> pinches[] = {
        {2.0, '+'}, {1.25, '+'}, {1.2, std::nullopt}, {1.0, std::nullopt}, {0.85, std::nullopt},
        {0.8, '-'}, {0.3, '-'}, {0.0, std::nullopt}, {-1.0, std::nullopt},
    };
    for (const auto& [scale, symbol] : pinches) EXPECT_EQ(pen::SymbolOfPinch(scale), symbol) << scale;
}

TEST_F(PenService, AStrokeTheWindowTakesBecomesItsInkAndItsResult) {
    const HWND h = PenWindow(true);
    drain();
    const std::vector<QPoint> v = {{10, 10}, {15, 20}, {20, 30}, {25, 20}, {30, 10}};
    Stroke(h, v);
    drain();
    // One answer, since the handler asks for the input once, at the press.
    ASSERT_EQ(taken, std::vector<int>{pen::PCMR_OK});
    // The press came as the pen's; nothing after it reached the window as the mouse.
    EXPECT_EQ(messagesOf(h, WM_LBUTTONDOWN).size(), 1u);
    // Once the window has taken the press, the rest of the stroke goes to the ink. Moves or a
    // release arriving here would make the window handle the same stroke twice.
    EXPECT_TRUE(messagesOf(h, WM_MOUSEMOVE).empty());
    EXPECT_TRUE(messagesOf(h, WM_LBUTTONUP).empty());
    EXPECT_EQ(events.codes, (std::vector<std::uintptr_t>{pen::PE_ENDDATA, pen::PE_RESULT}));
    std::vector<PenPoint> expected;
    for (const QPoint& p : v) expected.push_back(Screen(h, p));
    ASSERT_EQ(events.strokes.size(), 1u);
    // All five points must be there in drawing order, the press and the release included.
    EXPECT_EQ(events.strokes[0], expected);
    EXPECT_EQ(events.characters, "V");
    EXPECT_EQ(events.hotSpots, std::vector<std::optional<PenPoint>>{std::nullopt});

    // A stroke of no shape gives ink and an empty result.
    events = {};
    // The pen ends 55 pixels to the right of its press, too far for a tap, and y only goes down
    // (5, 6, 8), so there is no second arm to make a V.
    Stroke(h, {{5, 5}, {50, 6}, {60, 8}});
    drain();
    EXPECT_EQ(events.codes, (std::vector<std::uintptr_t>{pen::PE_ENDDATA, pen::PE_RESULT}));
    ASSERT_EQ(events.strokes.size(), 1u);
    EXPECT_EQ(events.strokes[0].size(), 3u);
    EXPECT_EQ(events.characters, "");
}

TEST_F(PenService, ATapOfThePenComesBackAsAPlainPressAndRelease) {
    const HWND h = PenWindow(true);
    drain();
    Stroke(h, {{10, 10}, {12, 13}, {14, 14}});  // within the double-click distance
    drain();
    EXPECT_TRUE(events.codes.empty()) << "no ink";
    // The first press is the pen's own, which the window took; the second is the plain one given
    // back. The pen's release was swallowed, so there is a single release.
    ASSERT_EQ(messagesOf(h, WM_LBUTTONDOWN).size(), 2u);
    ASSERT_EQ(messagesOf(h, WM_LBUTTONUP).size(), 1u);
    // The press comes back where the pen went down and the release where it was lifted, not both
    // at one point.
    EXPECT_EQ(messagesOf(h, WM_LBUTTONDOWN)[1].lParam, MAKELPARAM(10, 10));
    EXPECT_EQ(messagesOf(h, WM_LBUTTONUP)[0].lParam, MAKELPARAM(14, 14));
    // The press the window took was the pen's; the two given back are plain.
    EXPECT_EQ(extraInfo, (std::vector<std::intptr_t>{PEN_MESSAGE_SIGNATURE, 0, 0}));
    EXPECT_EQ(taken, std::vector<int>{pen::PCMR_OK}) << "the plain press is not the pen's to take";
}

TEST_F(PenService, AStrokeNoWindowTakesStaysMouseInputMarkedAsThePens) {
    const HWND h = PenWindow(false);
    drain();
    Stroke(h, {{10, 10}, {20, 30}, {30, 10}});
    drain();
    EXPECT_EQ(messagesOf(h, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(messagesOf(h, WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(messagesOf(h, WM_LBUTTONUP).size(), 1u);
    EXPECT_TRUE(events.codes.empty());
    ASSERT_EQ(extraInfo.size(), 3u);
    // The comparison goes through the mask because the bits outside it are not part of the mark.
    for (std::intptr_t info : extraInfo) EXPECT_EQ(info & PEN_MESSAGE_SIGNATURE_MASK, PEN_MESSAGE_SIGNATURE);
    // Outside a message, and for the mouse, there is no extra information.
    EXPECT_EQ(GetMessageExtraInfo(), 0);
    EXPECT_EQ(IsPenEvent(WM_LBUTTONDOWN, 0), 0);
    // The mark alone is not enough: the message must also be one the pen can cause, and a key
    // press is not.
    EXPECT_EQ(IsPenEvent(WM_KEYDOWN, PEN_MESSAGE_SIGNATURE), 0);
    EXPECT_EQ(IsPenEvent(WM_LBUTTONDOWN, PEN_MESSAGE_SIGNATURE), 1);
    // Taking input the pen is not giving is refused.
    EXPECT_EQ(DoDefaultPenInput(h, static_cast<std::uint32_t>(PEN_MESSAGE_SIGNATURE)), pen::PEN_ERROR);
}

// The window is willing to take the stroke, so it is the service's answer that leaves the input as
// mouse messages, release included.
TEST_F(PenService, AStoppedServiceTakesNothing) {
    const HWND h = PenWindow(true);
    drain();
    pen::StopPenService();
    Stroke(h, {{10, 10}, {20, 30}, {30, 10}});
    drain();
    EXPECT_TRUE(taken.empty());  // IsPenEvent said no
    EXPECT_EQ(messagesOf(h, WM_LBUTTONUP).size(), 1u);
    EXPECT_TRUE(events.codes.empty());
}

TEST_F(PenService, ADeliveredSymbolIsAResultAloneWithItsHotSpot) {
    const HWND h = PenWindow(true);
    drain();
    pen::DeliverSymbol(h, '+', {12, 34});
    // Nothing may reach the window from inside DeliverSymbol itself; the event waits until the
    // loop runs.
    EXPECT_TRUE(events.codes.empty()) << "on the loop's next turn";
    drain();
    EXPECT_EQ(events.codes, std::vector<std::uintptr_t>{pen::PE_RESULT});
    EXPECT_EQ(events.characters, "+");
    EXPECT_EQ(events.hotSpots, (std::vector<std::optional<PenPoint>>{PenPoint{12, 34}}));
    // A window gone before the turn gets nothing, and nothing is left behind.
    pen::DeliverSymbol(h, '-', {1, 1});
    DestroyWindow(h);
    made.clear();
    drain();
    // Still the one event from the plus, so the minus for the destroyed window was dropped.
    EXPECT_EQ(events.codes.size(), 1u);
}

TEST_F(PenService, APinchOnTheScreenIsAPlusAtItsCentre) {
    const HWND h = PenWindow(true);
    QWidget* w = Window::fromHandle(h);
    // The fingers end at x 20 and 180, so the window has to be wide enough to hold the whole
    // gesture.
    w->resize(200, 200);
    drain();
    static QPointingDevice* screen = QTest::createTouchDevice();
    QTest::touchEvent(w, screen).press(0, {90, 100}).press(1, {110, 100});
    // The fingers start 20 pixels apart and move to 40, 80, 120 and then 160 apart. That is eight
    // times the start, well over 1.25, while the centre stays at x 100.
    for (int d = 20; d <= 80; d += 20) QTest::touchEvent(w, screen).move(0, {100 - d, 100}).move(1, {100 + d, 100});
    QTest::touchEvent(w, screen).release(0, {20, 100}).release(1, {180, 100});
    drain();
    ASSERT_EQ(events.codes, std::vector<std::uintptr_t>{pen::PE_RESULT});
    EXPECT_EQ(events.characters, "+");
    ASSERT_EQ(events.hotSpots.size(), 1u);
    ASSERT_TRUE(events.hotSpots[0]);
    // The hot spot is in whole client pixels worked out from the gesture, so a small difference is
    // allowed.
    EXPECT_NEAR(events.hotSpots[0]->x, 100, 2);
    EXPECT_NEAR(events.hotSpots[0]->y, 100, 2);
}

TEST(PenCalls, HandlesTheServiceNeverGaveAreRefused) {
    constexpr std::uintptr_t forged = 0x10000000 + 999999;
    std::uint32_t value = 0;
    pen::HRCRESULT result = 0;
    pen::SYV symbol = 0;
    PenPoint point;
    // The refusals differ by call: those that answer a status or a count give PEN_ERROR, while
    // CreatePenDataHRC, DestroyPenData and MetricScalePenData give 0. A caller cannot test them
    // all in the same way.
    EXPECT_EQ(DestroyHRC(forged), pen::PEN_ERROR);
    EXPECT_EQ(DestroyHRC(0), pen::PEN_ERROR);
    EXPECT_EQ(CreatePenDataHRC(forged), 0u);
    EXPECT_EQ(DestroyPenData(forged), 0);
    EXPECT_EQ(MetricScalePenData(forged, 0), 0);
    EXPECT_EQ(GetPenDataAttributes(forged, &value, pen::GPA_STROKES), pen::PEN_ERROR);
    EXPECT_EQ(GetPointsFromPenData(forged, 0, 0, 1, &point), pen::PEN_ERROR);
    EXPECT_EQ(GetStrokeAttributes(forged, 0, &value, pen::GSA_POINTS), pen::PEN_ERROR);
    EXPECT_EQ(GetResultsHRC(forged, 0, &result, 1), pen::PEN_ERROR);
    EXPECT_EQ(GetSymbolsHRCRESULT(forged, 0, &symbol, 1), pen::PEN_ERROR);
    EXPECT_EQ(GetHotspotsHRCRESULT(forged, 0, &point, 1), pen::PEN_ERROR);
    EXPECT_EQ(DestroyHRCRESULT(forged), pen::PEN_ERROR);
    EXPECT_EQ(SetAlphabetHRC(0, 0, nullptr), pen::PEN_ERROR);
    EXPECT_EQ(GetPenMiscInfo(pen::PMI_SYSFLAGS, 0), pen::PEN_ERROR);
    // A symbol of no character converts to nothing.
    pen::SYV symbols[2] = {pen::SymbolOfCharacter('a'), 0x00020001};
    char text[2] = {};
    int converted = -1;
    // The second symbol has class 0x00020000, not the character class, so its low word 1 must not
    // be read as a character code. Starting converted at -1 shows that the call writes the count
    // even when it converts nothing.
    EXPECT_EQ(SymbolToCharacter(symbols + 1, 1, text, &converted), 0);
    EXPECT_EQ(converted, 0);
    // One symbol that cannot be converted makes the answer 0 for the whole run, yet the 'a' before
    // it is written and counted.
    EXPECT_EQ(SymbolToCharacter(symbols, 2, text, &converted), 0);
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(text[0], 'a');
    EXPECT_EQ(pen::LiveHandleCount(), 0);
}
