// The active view and the floating views on the real main window, its map control and the
// engine's document: the limit of ten, the property set and zoom a new view takes, where it
// is placed (also on a screen too wide for 16-bit twips), its menus, the mark, key F and the
// focus, the class cursor of the map windows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/win/display.h"
#include "platform/window/host.h"
#include "platform/window/window.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Variant;

class Views : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Each change of the taps shows their distance in the user's unit.
        makeUnitsLibraryOnce();
        SCREEN_MODULE::ScreenTwipsPerPixelX = SCREEN_MODULE::ScreenTwipsPerPixelY = 15;
        SCREEN_MODULE::LoadAppCursors();
        m::MinZoomScale = 50;
        m::MaxZoomScale = 5000000;
        m::StoredPositionX = m::StoredPositionY = 0;
        OpenWindowDocument();
        window_->Show();
        MainView().put("Zoom", Variant(1000.0));
    }
    void TearDown() override {
        for (frmTrevast* view : FloatingViews()) view->Unload();
        forms::doEvents();
        m::ActiveViewForm = nullptr;
        m::ActiveMapView = {};
        frmTrevast::DragMode = 0;
        if (screen_) win::installDisplaySource(nullptr);
        host_testing::UnloadAll({"DocSink"});
        MainWindowTest::TearDown();
    }
    frmTrevast& Main() { return *window_; }
    com::Late MainView() { return Main().View(); }
    com::Late Document() { return com::Late(m::MapDocument); }
    static std::vector<frmTrevast*> FloatingViews() {
        std::vector<frmTrevast*> views;
        forms::FormsCollection& loaded = forms::ThisModule().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (auto* view = dynamic_cast<frmTrevast*>(&loaded.Item(i)); view && view->IsFloatingView())
                views.push_back(view);
        return views;
    }
    // The floating view opened last.
    static frmTrevast& Newest() { return *FloatingViews().back(); }
    void OpenFromMenu(frmTrevast& window) { window.mnuViewFloatingview().click(); }
    void VirtualScreen(int width, int height) {
        screen_ = true;
        win::installDisplaySource(std::make_unique<win::FixedDisplay>(win::DisplayProfile{width, height, 96, 96, 0}));
    }
    // The key F typed on the window's map control with the pointer at the screen point.
    static void PressF(frmTrevast& window, int screenX, int screenY, char key = 'F') {
        win::setInjectedCursorPos({screenX, screenY});
        win::SendMessage(static_cast<win::HWND>(window.tvxView().controlWindow()), win::WM_CHAR,
                         static_cast<std::uintptr_t>(key), 0);
    }
    static double Number(const com::Late& object, const char* name) { return vb::CDbl(object.get(name)); }
    bool screen_ = false;
};

// At most ten: the eleventh request says so and opens nothing; windows made through
// FloatingViewCreate count once they carry the floating-view caption, and only then.
TEST_F(Views, TenFloatingViewsThenTheRefusal) {
    const struct {
        const char* name;
        int made;              // windows FloatingViewCreate made and loaded
        const char* caption;   // their caption
        int opened;            // views opened through the menu before the request
        bool refused;
    } cases[] = {
        {"ten opened", 0, "", 10, true},
        {"nine opened", 0, "", 9, false},
        {"eleven made, captioned", 11, "Subview", 0, true},
        {"eleven made, captioned otherwise", 11, "Other", 0, false},
        {"made but never loaded", 0, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.made; ++i) m::FloatingViewCreate().setCaption(c.caption);
        if (std::string(c.name) == "made but never loaded")
            for (int i = 0; i < 12; ++i) m::FloatingViewCreate();
        for (int i = 0; i < c.opened; ++i) OpenFromMenu(Main());
        const std::size_t before = FloatingViews().size();
        if (c.refused) answerNextMessage(1, "The maximum number of floating views allowed is 10.");
        OpenFromMenu(c.opened ? Newest() : Main());
        EXPECT_EQ(FloatingViews().size(), before + (c.refused ? 0 : 1));
        if (c.refused && c.opened) {
            // One closed, the next request opens one.
            Newest().Unload();
            forms::doEvents();
            OpenFromMenu(Main());
            EXPECT_EQ(FloatingViews().size(), before);
        }
        for (frmTrevast* view : FloatingViews()) view->Unload();
        forms::doEvents();
    }
}

// A new view takes its source's property set (the matching colour-scheme item alone marked)
// and zoom, held within the document's zoom limits, and has nothing to undo; a view opened
// from a floating view takes that view's, not the main window's.
TEST_F(Views, ANewViewTakesItsSourcesPropertySetAndZoom) {
    const struct {
        std::int32_t propertySet;
        double zoom, expectedZoom;
        bool byLayer, byTimestamp, deletions;
        bool fromFloating;
    } cases[] = {
        {100, 2000, 2000, true, false, false, false},
        {3, 2000, 2000, false, true, false, false},
        {102, 2000, 2000, false, false, true, false},
        {7, 2000, 2000, false, false, false, false},
        {3, 10, 50, false, true, false, false},
        {100, 1e7, 5e6, true, false, false, false},
        {102, 1234, 1234, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.propertySet << " at " << c.zoom);
        frmTrevast* source = &Main();
        if (c.fromFloating) {
            OpenFromMenu(Main());
            source = &Newest();
        }
        // The main window keeps its own, so a view from a floating view shows where it came from.
        MainView().put("PropertySet", Variant(std::int32_t{100}));
        MainView().put("Zoom", Variant(5000.0));
        source->View().put("PropertySet", Variant(c.propertySet));
        source->View().put("Zoom", Variant(c.zoom));
        OpenFromMenu(*source);
        frmTrevast& view = Newest();
        ASSERT_NE(&view, source);
        EXPECT_EQ(vb::CLng(view.View().get("PropertySet")), c.propertySet);
        EXPECT_DOUBLE_EQ(Number(view.View(), "Zoom"), double(float(c.expectedZoom)));
        EXPECT_EQ(view.mnuViewAttribByLayer().Checked(), c.byLayer);
        EXPECT_EQ(view.mnuViewAttribDateRange().Checked(), c.byTimestamp);
        EXPECT_EQ(view.mnuViewAttribDeletions().Checked(), c.deletions);
        EXPECT_EQ(vb::CStr(com::Late(view.View().get("Undo")).get("Text")), "") << "nothing to undo";
        EXPECT_EQ(view.ScalePanel().Caption(), "1:" + std::to_string(std::lround(float(c.expectedZoom))));
        for (frmTrevast* floating : FloatingViews()) floating->Unload();
        forms::doEvents();
    }
}

// Where a new window goes: by key F centred on the pointer and showing the map point under
// it, from the menu centred on the screen showing the stored position; then wholly on the
// screen. Twips are doubles, so a pointer beyond 2,184 pixels places the window as well.
TEST_F(Views, ANewWindowIsPlacedAndCentredWhereItWasAskedFor) {
    const struct {
        const char* name;
        int screenWidth, screenHeight;
        bool byKey;
        char key;
        int pointerX, pointerY;
        double left, top;
    } cases[] = {
        {"key F", 1024, 768, true, 'F', 300, 300, 300 * 15 - 2560, 300 * 15 - 1920},
        {"key f", 1024, 768, true, 'f', 400, 350, 400 * 15 - 2560, 350 * 15 - 1920},
        {"key F by the left edge", 1024, 768, true, 'F', 10, 300, 0, 300 * 15 - 1920},
        {"menu", 1024, 768, false, 0, 0, 0, 512 * 15 - 2560, 384 * 15 - 1920},
        {"menu on a wide screen", 2560, 1440, false, 0, 0, 0, 1280 * 15 - 6400, 720 * 15 - 3600},
        {"key F past 16-bit twips", 2560, 1440, true, 'F', 2200, 700, 2560 * 15 - 12800, 700 * 15 - 3600},
        {"key F inside 16-bit twips", 2560, 1440, true, 'F', 2000, 700, 2000 * 15 - 6400, 700 * 15 - 3600},
    };
    m::StoredPositionX = 40;
    m::StoredPositionY = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualScreen(c.screenWidth, c.screenHeight);
        double atX = m::StoredPositionX, atY = m::StoredPositionY;
        if (c.byKey) {
            // The map point under the pointer, as the main view converts it.
            win::POINT inView{c.pointerX, c.pointerY};
            win::ScreenToClient(static_cast<win::HWND>(Main().tvxView().controlWindow()), &inView);
            const Variant px(std::int32_t(inView.x)), py(std::int32_t(inView.y));
            atX = vb::CDbl(MainView().call("ToMapXAt", {px, py}));
            atY = vb::CDbl(MainView().call("ToMapYAt", {px, py}));
            PressF(Main(), c.pointerX, c.pointerY, c.key);
        } else {
            OpenFromMenu(Main());
        }
        ASSERT_EQ(FloatingViews().size(), 1u);
        frmTrevast& view = Newest();
        EXPECT_DOUBLE_EQ(view.Width(), c.screenWidth * 15 / 3.0);
        EXPECT_DOUBLE_EQ(view.Height(), c.screenHeight * 15 / 3.0);
        EXPECT_DOUBLE_EQ(view.Left(), c.left);
        EXPECT_DOUBLE_EQ(view.Top(), c.top);
        const com::Late shown = view.View();
        // The engine keeps its origin on whole pixels: the centre is the point within one.
        const double pixel = Number(shown, "Width") / (view.tvxView().Width() / 15);
        EXPECT_NEAR(Number(shown, "Left") + Number(shown, "Width") / 2, atX, pixel);
        EXPECT_NEAR(Number(shown, "Bottom") + Number(shown, "Height") / 2, atY, pixel);
        view.Unload();
        forms::doEvents();
    }
}

// With nothing selected and no taps the new window's Tools and Taps items are greyed, and
// the words TOOLSMENU and TAPSMENU follow the selection and the taps; its Options and Trace
// menus are absent, the main window's are there.
TEST_F(Views, ToolsAndTapsFollowTheDocumentOptionsAndTraceAreAbsent) {
    // The mode that offers both menus, the trace menu switched on.
    m::OpMode = 3;
    INIFILE_MODULE::SetINIFileString("General", "TraceNetworkEnabled", "1");
    struct ModeBack {
        ~ModeBack() { m::OpMode = 0; }
    } modeBack;
    Main().ApplyModeMenus(false);
    EXPECT_EQ(Main().mnuViewAttribByLayer().Checked(), vb::CLng(MainView().get("PropertySet")) == 100);
    OpenFromMenu(Main());
    frmTrevast& view = Newest();
    EXPECT_FALSE(view.mnuOptions().Visible());
    EXPECT_FALSE(view.mnuTrace().Visible());
    EXPECT_TRUE(Main().mnuOptions().Visible());
    EXPECT_TRUE(Main().mnuTrace().Visible());
    forms::Menu& tool = view.addMenu("mnuToolsProbe", "Probe", &view.mnuTools());
    forms::Menu& tap = view.addMenu("mnuTapsProbe", "Probe", &view.mnuTaps());
    view.EnableSelectionMenus();
    EXPECT_FALSE(tool.Enabled());
    EXPECT_FALSE(tap.Enabled());
    EXPECT_TRUE(view.mnuTools().Enabled()) << "the top-level entry stays";
    Document().call("TapAt", {Variant(10.0), Variant(10.0), Variant(1e308)});
    view.Signal().setText("TAPSMENU");
    EXPECT_TRUE(tap.Enabled());
    EXPECT_FALSE(tool.Enabled()) << "TAPSMENU is the Taps menu's alone";
    const com::Late symbol = host_testing::NewSymbol(Document(), 0, 10, 10);
    ASSERT_TRUE(symbol);
    Document().call("TapsClear");
    Document().call("SelectFeature", {symbol.get("AreaID"), symbol.get("ID")});
    ASSERT_GT(vb::CLng(Document().get("SelectionSize")), 0);
    view.Signal().setText("TOOLSMENU");
    view.Signal().setText("TAPSMENU");
    EXPECT_TRUE(tool.Enabled());
    EXPECT_FALSE(tap.Enabled());
}

// The mark: a new view takes it, the main window's map getting the focus takes it back (its
// scale shown), closing the active floating view gives it to the main window; the document
// and the main window stay.
TEST_F(Views, TheMarkFollowsTheFocusAndComesBackWhenAViewCloses) {
    const auto focus = [](frmTrevast& window) {
        win::SetFocus(static_cast<win::HWND>(window.tvxView().controlWindow()));
    };
    focus(Main());
    EXPECT_EQ(m::ActiveViewForm, &Main());
    EXPECT_EQ(Main().Caption(), "Orbel GIS*");
    EXPECT_EQ(Main().ScalePanel().Caption(), "1:1000");
    OpenFromMenu(Main());
    frmTrevast& view = Newest();
    EXPECT_EQ(m::ActiveViewForm, &view);
    EXPECT_EQ(view.Caption(), "Subview*");
    EXPECT_EQ(win::GetFocus(), static_cast<win::HWND>(view.tvxView().controlWindow())) << "its map takes the keys";
    EXPECT_EQ(static_cast<win::HWND>(win::GetWindowLong(view.hWnd(), win::GWL_HWNDPARENT)), Main().hWnd())
        << "owned by the main window, above it";
    EXPECT_EQ(Main().Caption(), "Orbel GIS");
    m::GetActiveView();
    // The view found is the marked window's own.
    m::ActiveMapView.put("PropertySet", Variant(std::int32_t{102}));
    EXPECT_EQ(vb::CLng(view.View().get("PropertySet")), 102);
    EXPECT_NE(vb::CLng(MainView().get("PropertySet")), 102);
    focus(Main());
    EXPECT_EQ(view.Caption(), "Subview");
    EXPECT_EQ(Main().Caption(), "Orbel GIS*");
    focus(view);
    const auto docSink = host_testing::LoadFake("DocSink");
    const com::Ptr<com::IDispatch> document = m::MapDocument;
    const auto handle = view.hWnd();
    view.Unload();
    forms::doEvents();
    EXPECT_EQ(m::ActiveViewForm, &Main());
    EXPECT_EQ(Main().Caption(), "Orbel GIS*");
    EXPECT_TRUE(FloatingViews().empty());
    EXPECT_EQ(m::MapDocument.get(), document.get()) << "the document stays";
    EXPECT_EQ(m::CurrentMainForm, &Main());
    EXPECT_TRUE(Main().loaded());
    EXPECT_EQ(docSink->calls, (std::vector<std::string>{"Fire UNLOAD_FORM " + std::to_string(handle)}));
    // No window marked: no active view.
    m::SetActiveViewForm(nullptr);
    m::GetActiveView();
    EXPECT_FALSE(m::ActiveMapView);
}

// A floating view's load binds its view to the one document and sets up its interface: a
// feature drawn in the document is in the new view too.
TEST_F(Views, AFloatingViewShowsTheOneDocument) {
    const com::Late symbol = host_testing::NewSymbol(Document(), 0, 10, 10);
    ASSERT_TRUE(symbol);
    const auto docSink = host_testing::LoadFake("DocSink");
    OpenFromMenu(Main());
    // Then its Extensions menu from what the sink left, and the counts' broadcasts.
    ASSERT_GE(docSink->calls.size(), 2u);
    EXPECT_EQ(docSink->calls[0], "Fire INITUSERINTERFACE " + std::to_string(Newest().hWnd()))
        << "the extensions set up their part of its interface";
    EXPECT_EQ(docSink->calls[1], "GetResult");
    const com::Late shown(Newest().View().get("Document"));
    EXPECT_EQ(vb::CStr(shown.get("FileName")), vb::CStr(Document().get("FileName")));
    EXPECT_TRUE(ENGINECALL::ObjectOf(shown.call("Feature", {symbol.get("AreaID"), symbol.get("ID")})));
    EXPECT_DOUBLE_EQ(Number(Newest().View(), "MinRenderSize"), 1.0);
}

// The tool words set the class cursor of every map window from the tool mode; the
// all-purpose marquee keeps its client and takes pen mode 2.
TEST_F(Views, ToolWordsSetTheMapWindowsCursor) {
    OpenFromMenu(Main());
    frmTrevast& view = Newest();
    const auto& cursors = SCREEN_MODULE::MapCursors;
    ASSERT_NE(cursors[0], 0u);
    const auto cursorOf = [](frmTrevast& window) {
        return static_cast<std::uint32_t>(
            win::GetClassLong(static_cast<win::HWND>(window.tvxView().controlWindow()), win::GCL_HCURSOR));
    };
    const struct {
        std::int16_t mode;
        const char* word;
        int cursor;  // index into MapCursors
    } cases[] = {
        {7, "MARQUEESELECT", 0}, {15, "COPYVIEW", 0}, {12, "MARQUEEZOOM", 1}, {0, "NOCAPTURE", 4}, {0, "ANNOTATE", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        frmTrevast::DragMode = c.mode;
        Main().Signal().setText(c.word);
        EXPECT_EQ(cursorOf(Main()), cursors[c.cursor]);
        EXPECT_EQ(cursorOf(view), cursors[c.cursor]);
    }
    const com::Late client = Main().View();
    m::SetActiveViewForm(&view);
    m::DrawMarquee(true, client);
    EXPECT_EQ(view.MarqueeClient.object(), client.object());
    EXPECT_FALSE(Main().MarqueeClient);
    EXPECT_EQ(frmTrevast::DragMode, frmTrevast::kAllPurposeMarqueeArmed);
    EXPECT_EQ(cursorOf(Main()), cursors[0]);
    EXPECT_EQ(vb::CLng(view.View().get("PenMode")), 2);
    m::DrawMarquee(false, client);
    EXPECT_EQ(frmTrevast::DragMode, 0);
    EXPECT_EQ(cursorOf(view), cursors[4]);
    // Without a marked window the marquee goes to nobody.
    m::SetActiveViewForm(nullptr);
    m::DrawMarquee(true, {});
    EXPECT_EQ(frmTrevast::DragMode, 0);
}

// What the user sees: the main window over a few lines and a floating view beside it, its
// caption marked, at twice the main view's scale.
TEST_F(Views, AFloatingViewBesideTheMainWindowLooksAsTheGolden) {
    // The colour schemes as a document's opening registers them, whatever ran before.
    m::RegisterColourSchemes();
    for (int i = 0; i < 5; ++i) {
        const Variant made = Document().call("NewFeature", {Variant(std::int32_t{0xA0000})});
        const com::Late line(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
        line.call("AppendPoint", {Variant(-40000.0 + 20000 * i), Variant(-30000.0), Variant(0.0)});
        line.call("AppendPoint", {Variant(-30000.0 + 15000 * i), Variant(30000.0), Variant(0.0)});
        Document().call("AddFeature", {made});
    }
    MainView().call("ZoomTo", {Variant(400.0), Variant(0.0), Variant(0.0)});
    OpenFromMenu(Main());
    frmTrevast& view = Newest();
    view.View().call("ZoomTo", {Variant(200.0), Variant(0.0), Variant(0.0)});
    view.Signal().setText("SHOWZOOM");
    Main().Signal().setText("SHOWZOOM");
    Main().WaitForPaint();
    view.WaitForPaint();
    const QImage main = platform::testing::grabFromWidget(Main().widget());
    const QImage floating = platform::testing::grabFromWidget(view.widget());
    QImage both(main.width() + 10 + floating.width(), std::max(main.height(), floating.height()),
                QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawImage(0, 0, main);
    painter.drawImage(main.width() + 10, 0, floating);
    painter.end();
    EXPECT_TRUE(platform::testing::matchesGolden(both, "floating_view"));
}

}  // namespace
