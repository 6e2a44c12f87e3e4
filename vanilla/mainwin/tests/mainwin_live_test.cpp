// The main window as a real X server shows it after the start on the sample (run under Xvfb):
// at 1024 x 768 in each working mode, a floating view, CAPTURE after a scale-spin step, and
// the File, Taps and View menus opened from the bar, each grabbed as its own window; a marquee
// mid-drag and the magnifier moved over the sample map, the pointer moved through XTest; and
// CAPTURE after the arrow keys and M typed on the map through XTest, and CAPTURE with a
// rebuilt symbol palette bar.
// ORBEL_UPDATE_GOLDEN=1 writes them afresh.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/testing/live_input.h"
#include "platform/sys/instancelock.h"
#include "platform/window/window.h"
#include "vanilla/docdb/BARSGEN.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/mainwin/tests/symbol_palette_testing.h"
#include "vanilla/editing/SYMBAR_MODULE.h"
#include "vanilla/host/Trevast.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/clsInstanceGuard.h"
#include "vanilla/services/frmSplash.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;

class MainWindowOnTheServer : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        makeUnitsLibraryOnce();
        // The default toolbars, whose layer list is the form controls' combo.
        std::string error;
        ASSERT_TRUE(BARSGEN::WriteDefaultToolbars(m::TrevastDir, &error)) << error;
        auto* controls = platform::com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(controls, nullptr) << error;
        ASSERT_EQ(controls->function<platform::com::DllRegisterServerFunction>("DllRegisterServer")(),
                  platform::com::S_OK);
        frmTrevast::OpensAtLoad = true;
    }
    void TearDown() override {
        // A floating view goes before the main window it belongs to.
        std::vector<frmTrevast*> views;
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (auto* view = dynamic_cast<frmTrevast*>(&loaded.Item(i)); view && view != window_.get())
                views.push_back(view);
        for (frmTrevast* view : views) view->Unload();
        forms::doEvents();
        frmTrevast::OpensAtLoad = false;
        frmTrevast::FixedDocument = false;
        m::OpMode = 0;
        MainWindowTest::TearDown();
    }
    // The start on the sample in the working mode, the window placed at 1024 x 768 by the
    // window state the settings keep, shown and completely painted.
    frmTrevast& Start(std::int16_t mode) {
        mainwin_testing::MakeSampleDocument(copies_++);
        for (const auto& [key, value] : {std::pair{"WinState", "0"}, {"Left", "0"}, {"Top", "0"},
                                         {"Width", "15360"}, {"Height", "11520"}})
            INIFILE_MODULE::SetINIFileString("MainView", key, value);
        m::OpMode = mode;
        window_ = std::make_unique<frmTrevast>(forms::ThisModule());
        window_->Show(forms::ShowMode::Modeless);
        EXPECT_TRUE(m::MapDocument);
        window_->WaitForPaint();
        return *window_;
    }
    int copies_ = 0;
    // The window's pixels once the server shows what it painted.
    static QImage OnTheServer(QWidget* window) {
        QImage server;
        for (int i = 0; i < 100; ++i) {
            forms::doEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            server = platform::testing::grabFromServer(window);
            if (!server.isNull() &&
                platform::testing::imagesMatch(platform::testing::grabFromWidget(window), server))
                break;
        }
        return server;
    }
};

TEST_F(MainWindowOnTheServer, EachWorkingModeLooksAsItsGolden) {
    const struct {
        std::int16_t mode;
        const char* golden;
    } cases[] = {{0, "mainwin_view"}, {1, "mainwin_redline"}, {2, "mainwin_query"}, {3, "mainwin_capture"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        frmTrevast& window = Start(c.mode);
        EXPECT_EQ(window.Width(), 15360);
        const QImage server = OnTheServer(window.widget());
        ASSERT_FALSE(server.isNull());
        EXPECT_TRUE(platform::testing::matchesGolden(server, c.golden));
        mainwin_testing::UnloadWindow(window);
        window_.reset();
        DBMGR_MODULE::CloseDocumentTables();
    }
}

TEST_F(MainWindowOnTheServer, AFloatingViewLooksAsItsGolden) {
    frmTrevast& window = Start(3);
    platform::com::Late view = window.View();
    m::FloatingViewMenu(view);
    auto* floating = dynamic_cast<frmTrevast*>(m::ActiveViewForm);
    ASSERT_NE(floating, nullptr);
    ASSERT_TRUE(floating->IsFloatingView());
    floating->WaitForPaint();
    const QImage server = OnTheServer(floating->widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "mainwin_floating"));
}

// CAPTURE after two taps and one step of the scale spin: the "Scale" pane shows the
// pending scale, "TapsDistance" the taps' length; the view itself keeps its scale.
TEST_F(MainWindowOnTheServer, TheScaleAndDistancePanesAfterASpinStepLookAsTheirGolden) {
    namespace com = platform::com;
    namespace vb = platform::vb;
    using com::Variant;
    frmTrevast& window = Start(3);
    const com::Late view = window.View();
    const double zoom = vb::CDbl(view.get("Zoom"));
    const double left = vb::CDbl(view.get("Left")), bottom = vb::CDbl(view.get("Bottom"));
    const double width = vb::CDbl(view.get("Width")), height = vb::CDbl(view.get("Height"));
    const com::Late document(m::MapDocument);
    // Two taps a quarter of the view apart, on the middle row of the map.
    document.call("TapAt", {Variant(left + width * 0.375), Variant(bottom + height / 2), Variant(0.0)});
    document.call("TapAt", {Variant(left + width * 0.625), Variant(bottom + height / 2), Variant(0.0)});
    const std::int32_t savedCount = m::TapDistanceCount;
    m::TapDistanceCount = 2;
    window.ShowTapsDistance(&window);
    m::TapDistanceCount = savedCount;
    window.SpinScale(false);
    EXPECT_EQ(vb::CDbl(view.get("Zoom")), zoom) << "the spin zooms nothing yet";
    EXPECT_EQ(window.ScalePanel().Caption(), "1:" + std::to_string(window.PendingSpinScale));
    EXPECT_GT(window.PendingSpinScale, static_cast<std::int32_t>(zoom));
    EXPECT_EQ(window.TapsDistancePanel().Caption().rfind("Dist: ", 0), 0u);
    window.WaitForPaint();
    const QImage server = OnTheServer(window.widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "mainwin_capture_spin"));
}

TEST_F(MainWindowOnTheServer, TheOpenMenusLookAsTheirGoldens) {
    const struct {
        std::int16_t mode;
        const char* menu;
        const char* golden;
    } cases[] = {{0, "mnuFile", "mainwin_menu_file_view"},
                 {3, "mnuTaps", "mainwin_menu_taps_capture"},
                 {3, "mnuView", "mainwin_menu_view_capture"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        frmTrevast& window = Start(c.mode);
        // The Taps menu is offered while there are taps: shown as the user finds it.
        window.MenuEntry(c.menu).setEnabled(true);
        QWidget* dropDown = window.MenuEntry(c.menu).openDropDown(40, 40);
        ASSERT_NE(dropDown, nullptr);
        const QImage server = OnTheServer(dropDown);
        ASSERT_FALSE(server.isNull());
        EXPECT_TRUE(platform::testing::matchesGolden(server, c.golden));
        dropDown->close();
        mainwin_testing::UnloadWindow(window);
        window_.reset();
        DBMGR_MODULE::CloseDocumentTables();
    }
}

// The marquee mid-drag over the sample map, and the magnifier after a drag to another place,
// as the server shows them: the pointer moved by a second X client over the map control.
TEST_F(MainWindowOnTheServer, TheMarqueeAndTheMagnifierLookAsTheirGoldens) {
    platform::testing::FakeUser user;
    ASSERT_TRUE(user.connected());
    frmTrevast& window = Start(3);
    OnTheServer(window.widget());
    const auto control = static_cast<platform::win::HWND>(window.tvxView().controlWindow());
    // The pointer to (x, y) of the control's client area; the loop lets its motion in.
    const auto pointTo = [&](int x, int y) {
        platform::win::POINT at{x, y};
        platform::win::ClientToScreen(control, &at);
        user.moveTo(at.x, at.y);
        for (int i = 0; i < 5; ++i) forms::doEvents();
    };
    window.SetMarqueeMode("MARQUEEZOOM", true);
    pointTo(200, 150);
    window.BeginMarqueeDrag();
    pointTo(420, 330);
    window.TrackMarqueeBox();
    pointTo(520, 400);
    window.TrackMarqueeBox();
    QImage server = OnTheServer(window.widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "mainwin_marquee_live"));
    // Ended without a box: nothing zoomed.
    pointTo(200, 150);
    window.TrackMarqueeBox();
    window.EndMarquee();
    EXPECT_EQ(frmTrevast::DragMode, 0);

    platform::com::Late view = window.View();
    view.call("MagnifyAt", {platform::com::Variant(view.call("ToMapX", {platform::com::Variant(std::int32_t{300})})),
                            platform::com::Variant(view.call("ToMapY", {platform::com::Variant(std::int32_t{250})}))});
    view.put("Magnification", platform::com::Variant(2.0));
    window.WaitForPaint();
    OnTheServer(window.widget());
    frmTrevast::DragMode = 9;
    window.Drag.anchorX = window.Drag.anchorY = 0;
    // The button is not down on the server: the first call makes its pass, the next ends the
    // drag with its full paint.
    pointTo(560, 330);
    window.MagnifierDrag();
    window.MagnifierDrag();
    EXPECT_EQ(frmTrevast::DragMode, 0);
    window.WaitForPaint();
    server = OnTheServer(window.widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "mainwin_magnifier_live"));
}

// CAPTURE after the keys Right, Up and M typed on the map through the X server: the view
// panned a fifth of its width right and a fifth of its height up, and the magnifier shown at
// the pointer with the default factor.
TEST_F(MainWindowOnTheServer, TheMapAfterTheArrowKeysAndTheMagnifierKeyLooksAsItsGolden) {
    namespace com = platform::com;
    namespace vb = platform::vb;
    platform::testing::FakeUser user;
    ASSERT_TRUE(user.connected());
    frmTrevast& window = Start(3);
    OnTheServer(window.widget());
    const com::Late view = window.View();
    const double left = vb::CDbl(view.get("Left")), bottom = vb::CDbl(view.get("Bottom"));
    const double width = vb::CDbl(view.get("Width")), height = vb::CDbl(view.get("Height"));
    user.focus(static_cast<xcb_window_t>(window.widget()->winId()));
    for (int i = 0; i < 5; ++i) forms::doEvents();
    window.FocusMap();
    const auto control = static_cast<platform::win::HWND>(window.tvxView().controlWindow());
    platform::win::POINT at{300, 250};
    platform::win::ClientToScreen(control, &at);
    user.moveTo(at.x, at.y);
    const auto typeKey = [&](xcb_keysym_t keysym) {
        const xcb_keycode_t code = user.keycode(keysym);
        ASSERT_NE(code, 0);
        user.key(code, true);
        user.key(code, false);
        for (int i = 0; i < 10; ++i) forms::doEvents();
        window.WaitForPaint();
    };
    typeKey(0xFF53);  // Right
    typeKey(0xFF52);  // Up
    typeKey('m');
    // The view's centre lands on a whole pixel.
    const double pixel = vb::CDbl(view.call("ToMapW", {com::Variant(std::int32_t{1})}));
    EXPECT_NEAR(vb::CDbl(view.get("Left")), left + width / 5, pixel);
    EXPECT_NEAR(vb::CDbl(view.get("Bottom")), bottom + height / 5, pixel);
    EXPECT_EQ(vb::CDbl(view.get("Magnification")), 2.0);
    const QImage server = OnTheServer(window.widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "mainwin_capture_keys"));
}

// The sample map coloured by time stamp and by deletions, chosen from the View menu's
// colour-scheme items, the item marked. The sample's features were read before the view
// settings registered the property sets, so they hold no property of a set and the engine
// draws them with its fallback in every set (the paint asks the window for nothing).
TEST_F(MainWindowOnTheServer, TheSampleColouredByTimeAndByDeletionsLooksAsItsGoldens) {
    frmTrevast& window = Start(0);
    const struct {
        platform::forms::Menu& item;
        const char* golden;
    } cases[] = {{window.mnuViewAttribDateRange(), "mainwin_colour_time"},
                 {window.mnuViewAttribDeletions(), "mainwin_colour_deletions"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        c.item.Click.raise(-1);
        window.WaitForPaint();
        EXPECT_TRUE(c.item.Checked());
        const QImage server = OnTheServer(window.widget());
        ASSERT_FALSE(server.isNull());
        EXPECT_TRUE(platform::testing::matchesGolden(server, c.golden));
    }
}

// Help > About: the splash window with its OK button, not modal, over the main window on
// the sample, the main window grabbed from the server with the about box on it.
TEST_F(MainWindowOnTheServer, TheAboutBoxOverTheMainWindowLooksAsItsGolden) {
    frmTrevast& window = Start(0);
    window.MenuEntry("mnuAboutTrevast").click();
    frmSplash& splash = forms::ThisModule().instance<frmSplash>();
    ASSERT_TRUE(splash.Visible());
    // The server holds both windows once two grabs in a row agree.
    QImage server;
    for (int i = 0; i < 100; ++i) {
        forms::doEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const QImage next = platform::testing::grabFromServer(window.widget());
        if (!next.isNull() && !server.isNull() && i >= 5 && platform::testing::imagesMatch(server, next)) break;
        server = next;
    }
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "mainwin_about"));
    splash.Unload();
    // The lock the splash's first load took stays with the process otherwise.
    platform::sys::releaseInstanceLock(clsInstanceGuard::kLockName);
}

// CAPTURE on the sample with a symbol palette beside its bars, rewritten for the sample's
// "Tree" on its own layer and a symbol the document lacks, at 30-pixel buttons, drawn
// through the program's own application object.
TEST_F(MainWindowOnTheServer, TheRebuiltSymbolPaletteLooksAsItsGolden) {
    std::ofstream(m::TrevastDir + "BARS.INI", std::ios::binary | std::ios::trunc)
        << BARSGEN::DefaultBarsIni();
    frmTrevast& window = Start(3);
    const auto application = platform::com::make_object<Trevast>();
    barkit::globalLibrary().ShellApplicationObject(application.get());
    SYMBAR_MODULE::SymbolPaletteSetup setup;
    setup.barName = "Symbols";
    setup.symbolNames = {"Post", "Tree"};
    setup.symbolChecked = {true, true};
    setup.symbolLayer = {"", "Trees"};
    setup.buttonSize = 30;
    SYMBAR_MODULE::WriteSymbolPalette(setup);
    window.WaitForPaint();
    const QImage server = OnTheServer(window.widget());
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "mainwin_capture_symbol_palette"));
}

}  // namespace
