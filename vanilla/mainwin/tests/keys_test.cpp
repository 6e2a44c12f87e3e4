// The map's keys, gestures and zoom report on the real window, engine and document: the key
// table by working mode and read-only state with its beeps, the arrows' panning, the
// magnifier's steps, the gestures and the first zoom's decision scale. Events come through
// the control's relay, as the control raises them; the pointer is the injected one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "platform/win/metrics.h"
#include "platform/window/host.h"
#include "platform/window/window.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// Not a type the handlers use: a beep of theirs (type 0) shows over it.
constexpr std::uint32_t kNoBeep = 0x40;

class MapKeys : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        document = Late(m::MapDocument);
        view = W().View();
        // Status 0 has no text to show, as in the shipped Errors table.
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (0, '')");
        // A view of 400 by 300 pixels at 1:1250.
        W().tvxView().Move(0, 0, 6000, 4500);
        Reset();
        Point(100, 80);
    }
    void TearDown() override {
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = loaded.Count() - 1; i >= 0; --i) {
            forms::Form& form = loaded.Item(i);
            if (&form != window_.get() && form.Name() != "frmMsgBox") form.Unload();
        }
        document = {};
        view = {};
        m::DocumentReadOnly = false;
        m::OpMode = 0;
        m::MinZoomScale = 50;
        MainWindowTest::TearDown();
    }
    frmTrevast& W() { return *window_; }
    // The view back at 1:1250 about (50000, 50000), no magnifier, no taps, no selection.
    void Reset() {
        view.put("Magnification", Variant(0.0));
        view.call("ZoomTo", {Variant(1250.0), Variant(50000.0), Variant(50000.0)});
        document.call("TapsClear");
        document.call("SelectionClear");
        m::TextInsertionX = m::TextInsertionY = 0;
    }
    // The pointer at (x, y) of the map control's client area.
    void Point(std::int32_t x, std::int32_t y) {
        win::POINT at{x, y};
        win::ClientToScreen(static_cast<win::HWND>(W().tvxView().controlWindow()), &at);
        win::setInjectedCursorPos(at);
    }
    void Raise(const char* event, std::vector<Variant> args) { W().tvxView_ObjectEvent(event, args); }
    void Press(std::int16_t keyAscii) { Raise("KeyPress", {Variant(keyAscii)}); }
    void Down(std::int16_t keyCode, std::int16_t shift = 0) { Raise("KeyDown", {Variant(keyCode), Variant(shift)}); }
    double Get(const char* name) { return vb::CDbl(view.get(name)); }
    double CentreX() { return Get("Left") + Get("Width") / 2; }
    double CentreY() { return Get("Bottom") + Get("Height") / 2; }
    std::int32_t Taps() { return vb::CLng(document.get("TapCount")); }
    // Beeps since the mark, the handlers' type checked.
    struct BeepMark {
        std::int32_t count = win::beepCount();
        BeepMark() {
            win::MessageBeep(kNoBeep);
            count = win::beepCount();
        }
        std::int32_t since() const {
            const std::int32_t n = win::beepCount() - count;
            if (n > 0) {
                EXPECT_EQ(win::lastBeepType(), 0u);
            }
            return n;
        }
    };
    Late document, view;
};

// What a key did, as seen from outside.
enum class Effect { None, Pans, ZoomsIn, ZoomsOut, Magnifies, TextPoint, TextCreate, Joins, Deletes, FloatingView };

TEST_F(MapKeys, TheKeyTableByModeAndReadOnlyState) {
    constexpr std::int16_t kDelete = -46, kBackspace = -8;  // through KeyDown
    const struct Case {
        std::int16_t key;
        std::int16_t mode;
        bool readOnly;
        int beeps;
        Effect effect;
    } cases[] = {
        // A read-only document refuses the editing keys, Delete included, and only them.
        {'x', 3, true, 1, Effect::None},
        {'X', 3, true, 1, Effect::None},
        {kDelete, 3, true, 1, Effect::None},
        {'J', 3, true, 1, Effect::None},
        {'v', 3, true, 1, Effect::None},
        {'0', 3, true, 1, Effect::None},
        {26, 3, true, 1, Effect::None},
        {'c', 3, true, 0, Effect::Pans},
        {'F', 3, true, 0, Effect::FloatingView},
        {'M', 3, true, 0, Effect::Magnifies},
        {'T', 3, true, 0, Effect::ZoomsIn},
        // S is refused when read-only and has no command otherwise; keys outside the table beep.
        {'S', 0, false, 1, Effect::None},
        {'s', 3, false, 1, Effect::None},
        {'Q', 3, false, 1, Effect::None},
        {26, 3, false, 1, Effect::None},
        // A mode condition not met does nothing, silently.
        {'J', 0, false, 0, Effect::None},
        {'X', 0, false, 0, Effect::None},
        {kDelete, 0, false, 0, Effect::None},
        {'A', 1, false, 0, Effect::None},
        {'D', 2, false, 0, Effect::None},
        {'o', 0, false, 0, Effect::None},
        // V moves the text point in any mode; the text window comes in an editing mode.
        {'V', 0, false, 0, Effect::TextPoint},
        {'^', 3, false, 0, Effect::TextCreate},
        {'J', 1, false, 0, Effect::Joins},
        {'j', 3, false, 0, Effect::Joins},
        {'x', 2, false, 0, Effect::Deletes},
        {kBackspace, 3, false, 0, Effect::Deletes},
        {'A', 2, false, 0, Effect::None},
        {'+', 0, false, 0, Effect::ZoomsIn},
        {'-', 1, false, 0, Effect::ZoomsOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " mode " + std::to_string(c.mode) + (c.readOnly ? " read-only" : ""));
        Reset();
        document.call("TapAt", {Variant(49900.0), Variant(49950.0), Variant(0.0)});
        document.call("TapAt", {Variant(50100.0), Variant(50050.0), Variant(0.0)});
        m::OpMode = c.mode;
        m::DocumentReadOnly = c.readOnly;
        const std::int16_t formsBefore = forms::ThisModule().Forms().Count();
        const double pointerX = vb::CDbl(view.call("ToMapXAt", {Variant(std::int32_t{100}), Variant(std::int32_t{80})}));
        const double pointerY = vb::CDbl(view.call("ToMapYAt", {Variant(std::int32_t{100}), Variant(std::int32_t{80})}));
        const double x = CentreX(), y = CentreY(), zoom = Get("Zoom");
        if (c.effect == Effect::Deletes) boxes().expect(1, "There is nothing selected to delete.");
        const BeepMark mark;
        if (c.key < 0)
            Down(static_cast<std::int16_t>(-c.key));
        else
            Press(c.key);
        EXPECT_EQ(mark.since(), c.beeps);
        EXPECT_EQ(boxes().pending(), 0u);
        const bool pans = c.effect == Effect::Pans;
        EXPECT_NEAR(CentreX(), pans ? pointerX : x, 0.01);
        EXPECT_NEAR(CentreY(), pans ? pointerY : y, 0.01);
        const double zoomAfter = c.effect == Effect::ZoomsIn ? zoom / 2 : c.effect == Effect::ZoomsOut ? zoom * 2 : zoom;
        EXPECT_NEAR(Get("Zoom"), zoomAfter, 0.01);
        EXPECT_EQ(Get("Magnification") != 0, c.effect == Effect::Magnifies);
        const bool textPoint = c.effect == Effect::TextPoint || c.effect == Effect::TextCreate;
        EXPECT_EQ(m::TextInsertionX, textPoint ? x : 0.0);
        EXPECT_EQ(m::TextInsertionY, textPoint ? y : 0.0);
        // The join makes the polyline and the handler's status 0 clears the taps.
        EXPECT_EQ(Taps(), c.effect == Effect::Joins ? 0 : 2);
        const bool textShown = forms::ThisModule().instance<frmTextCreateEdit>().Visible();
        EXPECT_EQ(textShown, c.effect == Effect::TextCreate);
        if (textShown) {
            EXPECT_EQ(forms::ThisModule().instance<frmTextCreateEdit>().LastSignal, "Create");
        }
        forms::ThisModule().instance<frmTextCreateEdit>().Unload();
        const bool floating = m::ActiveViewForm && m::ActiveViewForm != window_.get();
        EXPECT_EQ(floating, c.effect == Effect::FloatingView);
        if (floating) m::ActiveViewForm->Unload();
        forms::doEvents();
        EXPECT_LE(forms::ThisModule().Forms().Count(), formsBefore + 1);
    }
}

TEST_F(MapKeys, ArrowsPanByAFifthOfTheViewOrAWholeOneWithShift) {
    const double width = Get("Width"), height = Get("Height");
    const struct {
        std::int16_t key, shift;
        double dx, dy;
    } cases[] = {
        {38, 0, 0, height / 5}, {38, 1, 0, height},  {40, 0, 0, -height / 5}, {40, 2, 0, -height},
        {37, 0, -width / 5, 0}, {39, 4, width, 0}, {39, 0, width / 5, 0},    {65, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " shift " + std::to_string(c.shift));
        Reset();
        const double x = CentreX(), y = CentreY();
        const BeepMark mark;
        Down(c.key, c.shift);
        EXPECT_NEAR(CentreX() - x, c.dx, 0.01);
        EXPECT_NEAR(CentreY() - y, c.dy, 0.01);
        EXPECT_EQ(mark.since(), 0);
    }
}

TEST_F(MapKeys, TheMagnifierStepsHoldAtTheMinimumScale) {
    const struct {
        const char* what;
        double m, zoom, min;
        double more;
        bool moreBeeps;
        double less;
    } cases[] = {
        {"a factor grows and shrinks by 1.2", 2, 2500, 50, 2.4, false, 2 / 1.2},
        {"a factor held at zoom / minimum", 45, 2500, 50, 50, true, 45 / 1.2},
        {"a factor of 1.2 or less goes off", 1.2, 2500, 50, 1.44, false, 0},
        {"a fixed scale shrinks towards the minimum", -1000, 2500, 50, -1000 / 1.2, false, -1200},
        {"a fixed scale held at the minimum", -55, 2500, 50, -50, true, -66},
        {"a fixed scale past the zoom goes off", -2400, 2500, 50, -2000, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const frmTrevast::MagnifierStep more = frmTrevast::MagnifierMore(c.m, c.zoom, c.min);
        EXPECT_NEAR(more.magnification, c.more, 1e-9);
        EXPECT_EQ(more.beep, c.moreBeeps);
        EXPECT_NEAR(frmTrevast::MagnifierLess(c.m, c.zoom), c.less, 1e-9);
    }
}

// The key M with the setting "2" and a minimum scale of 50: the smaller of the setting and
// zoom / 50 becomes the factor; 1 or less beeps. A second M switches it off.
TEST_F(MapKeys, MagnifierOnTakesTheSmallerOfTheSettingAndTheZoomsRoom) {
    INIFILE_MODULE::SetINIFileString("Tesmar Misc", "Magnifier", "2");
    m::MinZoomScale = 50;
    const struct {
        double zoom;
        double magnification;
        int beeps;
    } cases[] = {{2500, 2, 0}, {60, 1.2, 0}, {40, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        view.put("Magnification", Variant(0.0));
        view.call("ZoomTo", {Variant(c.zoom), Variant(50000.0), Variant(50000.0)});
        ASSERT_NEAR(Get("Zoom"), c.zoom, 1e-6);
        const BeepMark mark;
        Press('M');
        EXPECT_NEAR(Get("Magnification"), c.magnification, 1e-9);
        EXPECT_EQ(mark.since(), c.beeps);
        if (c.magnification != 0) {
            Press('m');
            EXPECT_EQ(Get("Magnification"), 0.0);
        }
    }
    // Inside the magnifier T and - step it; outside they zoom the view about its centre.
    view.call("ZoomTo", {Variant(2500.0), Variant(50000.0), Variant(50000.0)});
    Press('M');
    Press('T');
    EXPECT_NEAR(Get("Magnification"), 2.4, 1e-9);
    Press('-');
    Press('-');
    EXPECT_NEAR(Get("Magnification"), 2 / 1.2, 1e-9);
    EXPECT_NEAR(Get("Zoom"), 2500, 1e-6);
}

TEST_F(MapKeys, GesturesZoomMagnifyAndEditText) {
    const struct Case {
        const char* what;
        std::int16_t code;
        bool inMagnifier, readOnly;
        std::int16_t mode;
        int beeps;
        double zoom, magnification;
        bool textCreate;
    } cases[] = {
        {"1 zooms in at the point", 1, false, false, 0, 0, 625, 0, false},
        {"2 zooms out at the point", 2, false, true, 0, 0, 2500, 0, false},
        {"1 in the magnifier magnifies more", 1, true, false, 0, 0, 1250, 2.4, false},
        {"2 in the magnifier magnifies less", 2, true, false, 0, 0, 1250, 2 / 1.2, false},
        {"3 read-only beeps", 3, false, true, 3, 1, 1250, 0, false},
        {"3 in VIEW does nothing", 3, false, false, 0, 0, 1250, 0, false},
        {"4 read-only beeps", 4, false, true, 3, 1, 1250, 0, false},
        {"4 in VIEW does nothing", 4, false, false, 0, 0, 1250, 0, false},
        {"4 creates a text", 4, false, false, 1, 0, 1250, 0, true},
        {"0 beeps", 0, false, false, 3, 1, 1250, 0, false},
        {"5 beeps", 5, false, false, 3, 1, 1250, 0, false},
    };
    // The point: (300, 200) of the view.
    const std::int16_t px = 300, py = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        m::OpMode = c.mode;
        m::DocumentReadOnly = c.readOnly;
        const double mapX = vb::CDbl(view.call("ToMapX", {Variant(std::int32_t{px})}));
        const double mapY = vb::CDbl(view.call("ToMapY", {Variant(std::int32_t{py})}));
        if (c.inMagnifier) {
            view.call("MagnifyAt", {Variant(mapX), Variant(mapY)});
            view.put("Magnification", Variant(2.0));
        }
        const BeepMark mark;
        Raise("Gesture", {Variant(c.code), Variant(px), Variant(py)});
        EXPECT_EQ(mark.since(), c.beeps);
        EXPECT_NEAR(Get("Zoom"), c.zoom, 0.01);
        EXPECT_NEAR(Get("Magnification"), c.magnification, 1e-9);
        if (c.zoom != 1250) {
            EXPECT_NEAR(CentreX(), mapX, 0.01);
            EXPECT_NEAR(CentreY(), mapY, 0.01);
        }
        frmTextCreateEdit& text = forms::ThisModule().instance<frmTextCreateEdit>();
        EXPECT_EQ(text.Visible(), c.textCreate);
        text.Unload();
    }
}

// The edition's main window takes the decision scale of [Tesmar Misc] LastDatasource ("Map"
// without one) at its first zoom, once; the standard edition takes no group.
TEST_F(MapKeys, TheFirstZoomOfTheMainWindowTakesTheLastDataSource) {
    INIFILE_MODULE::DeleteINISection("Tesmar Misc", m::MainIniPath);
    const struct {
        const char* edition;
        const char* setting;
        const char* group;
    } cases[] = {{"Map", nullptr, "Map"}, {"", "Roads", ""}, {"Map", "Roads", "Roads"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.group);
        INIFILE_MODULE::SetINIFileString("Tesmar Startup", "Layer", c.edition);
        if (c.setting) INIFILE_MODULE::SetINIFileString("Tesmar Misc", "LastDatasource", c.setting);
        W().firstZoomSeen = false;
        m::CurrentDatasourceGroup.clear();
        Raise("Zoomed", {Variant(1250.0), Variant(625.0)});
        EXPECT_EQ(m::CurrentDatasourceGroup, c.group);
        EXPECT_TRUE(W().firstZoomSeen);
        m::CurrentDatasourceGroup.clear();
        Raise("Zoomed", {Variant(625.0), Variant(1250.0)});
        EXPECT_EQ(m::CurrentDatasourceGroup, "");
    }
    INIFILE_MODULE::DeleteINISection("Tesmar Startup", m::MainIniPath);
}

}  // namespace

// ---- The pen on the main window's map: symbols the pen service recognised ----

#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>

#include "orbel/PENLINK.h"
#include "platform/pen/pen.h"
#include "platform/sys/sys.h"
#include "platform/win/display.h"
#include "platform/window/widget.h"
#include "vanilla/startup/ENGINECALL.h"

namespace {

// The main window on a pen computer: the pen metric set, the pen link bound, the map
// recognising the pen's symbols.
class MapPen : public MapKeys {
protected:
    void SetUp() override {
        MapKeys::SetUp();
        savedNoPen = platform::sys::getEnv("NO_PEN");
        platform::sys::unsetEnv("NO_PEN");
        win::DisplayProfile profile;
        profile.penWindows = 1;
        savedDisplay = win::installDisplaySource(std::make_unique<win::FixedDisplay>(profile));
        ASSERT_TRUE(InitPen());
        view.put("PenMode", Variant(std::int32_t{3}));
    }
    void TearDown() override {
        UnlinkPen();
        platform::pen::StopPenService();
        win::installDisplaySource(std::move(savedDisplay));
        if (savedNoPen) platform::sys::setEnv("NO_PEN", *savedNoPen);
        else platform::sys::unsetEnv("NO_PEN");
        MapKeys::TearDown();
    }
    // What a gesture on the map's client pixel (x, y) comes to, delivered as the pen service does.
    void Recognised(char symbol, std::int32_t x, std::int32_t y) {
        platform::pen::DeliverSymbol(static_cast<win::HWND>(W().tvxView().controlWindow()), symbol, {x, y});
        for (int i = 0; i < 3; ++i) forms::doEvents();
    }

    // A stroke of the pen over the map's client points, as the tablet reports it.
    void PenStroke(const std::vector<std::pair<int, int>>& points) {
        static const QPointingDevice stylus("stylus", 9, QInputDevice::DeviceType::Stylus,
                                            QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position, 1, 2);
        const auto map = static_cast<win::HWND>(W().tvxView().controlWindow());
        QWidget* w = win::Window::fromHandle(map);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QEvent::Type type = i == 0 ? QEvent::TabletPress
                                      : i + 1 == points.size() ? QEvent::TabletRelease
                                                                : QEvent::TabletMove;
            win::POINT screen{points[i].first, points[i].second};
            win::ClientToScreen(map, &screen);
            const QPointF global(screen.x, screen.y);
            QTabletEvent e(type, &stylus, w->mapFromGlobal(global), global, 0.5, 0, 0, 0, 0, 0, Qt::NoModifier,
                           type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
            QApplication::sendEvent(w, &e);
            for (int k = 0; k < 3; ++k) forms::doEvents();
        }
    }

    std::optional<std::string> savedNoPen;
    std::unique_ptr<win::DisplaySource> savedDisplay;
};

TEST_F(MapPen, APinchZoomsTheViewInAndOutAtItsCentre) {
    for (const auto& [symbol, zoom] : {std::pair{'+', 625.0}, std::pair{'-', 2500.0}}) {
        SCOPED_TRACE(std::string(1, symbol));
        Reset();
        const double mapX = vb::CDbl(view.call("ToMapX", {Variant(std::int32_t{300})}));
        const double mapY = vb::CDbl(view.call("ToMapY", {Variant(std::int32_t{200})}));
        Recognised(symbol, 300, 200);
        EXPECT_NEAR(Get("Zoom"), zoom, 0.01);
        EXPECT_NEAR(CentreX(), mapX, 0.01);
        EXPECT_NEAR(CentreY(), mapY, 0.01);
    }
}

TEST_F(MapPen, AHoldOrASwipeInAReadOnlyDocumentBeeps) {
    m::DocumentReadOnly = true;
    m::OpMode = 3;
    for (const char symbol : {'O', 'V'}) {
        SCOPED_TRACE(std::string(1, symbol));
        const BeepMark mark;
        Recognised(symbol, 300, 200);
        EXPECT_EQ(mark.since(), 1);
        EXPECT_NEAR(Get("Zoom"), 1250, 0.01);
    }
    // A V drawn with the pen on the map is the same gesture.
    {
        const BeepMark mark;
        PenStroke({{200, 100}, {210, 120}, {220, 140}, {230, 120}, {240, 100}});
        EXPECT_EQ(mark.since(), 1);
    }
    // A pinch still zooms a read-only map.
    const BeepMark mark;
    Recognised('+', 300, 200);
    EXPECT_EQ(mark.since(), 0);
    EXPECT_NEAR(Get("Zoom"), 625, 0.01);
}

// Annotating with the pen: the ink reaches HookScribble as the control's ink handle and
// becomes a polyline through the pen's points; the capture ends.
TEST_F(MapPen, PenInkWhileAnnotatingBecomesAPolyline) {
    m::OpMode = 3;
    const auto featuresInView = [&] {
        const Late found = ENGINECALL::ObjectOf(document.call(
            "FeaturesIntersecting", {Variant(Get("Left")), Variant(Get("Bottom")), Variant(Get("Width")),
                                     Variant(Get("Height")), Variant(std::int32_t{0})}));
        return found ? vb::CLng(found.get("Count")) : -1;
    };
    const std::int32_t before = featuresInView();
    ASSERT_GE(before, 0);
    frmTrevast::InkMode = 1;
    view.put("PenMode", Variant(std::int32_t{1}));
    PenStroke({{100, 100}, {150, 120}, {200, 100}, {250, 160}});
    EXPECT_EQ(featuresInView(), before + 1);
    EXPECT_EQ(frmTrevast::InkMode, 0);
    EXPECT_EQ(vb::CLng(view.get("PenMode")), 0);
}

}  // namespace
