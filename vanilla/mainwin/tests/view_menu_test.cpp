// The View menu's commands on the real window, engine and bars: the colour scheme's marks, the
// toolbars' list, the zoom items over the sample map as a table of scales, Show All and Zoom
// To Taps, the gazetteer's and the database viewer's extensions (the recording fake and the
// real ones), the tool windows above the main window and the layer control's editor made
// once through the layer dialog's interfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/com/errorinfo.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/com/loader.h"
#include "platform/com/factory.h"
#include "platform/com/bstr.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/frmAnnotationSetup.h"
#include "vanilla/themes/frmThemeControl.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

constexpr const char* kNoGazetteer =
    "There are not enough resources to run the Gazetteer. Close some other applications and try again...";
constexpr const char* kNoViewer =
    "There are not enough resources to run the Database Viewer. Close some other applications and try again...";

class ViewMenu : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        Open(3);
        document = Late(m::MapDocument);
        view = W().View();
        // A view of 400 by 300 pixels at 1:1250 about (50000, 50000).
        W().tvxView().Move(0, 0, 6000, 4500);
        view.call("ZoomTo", {Variant(1250.0), Variant(50000.0), Variant(50000.0)});
    }
    void TearDown() override {
        host_testing::UnloadAll({"Gazetteer", "Tablebrowse"});
        for (forms::Form* tool : {static_cast<forms::Form*>(&forms::ThisModule().instance<frmThemeControl>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmAnnotationSetup>())})
            if (tool->loaded()) tool->Unload();
        m::ReleaseStyleEditorLib();
        m::CurrentDatasourceGroup.clear();
        document = {};
        view = {};
        ToolbarWindowTest::TearDown();
    }
    forms::Menu& Item(const char* name) { return W().MenuEntry(name); }
    // The item's command as the user's click runs it, whether or not the working mode shows it.
    void Click(const char* name) { Item(name).Click.raise(-1); }
    double Get(const char* name) { return vb::CDbl(view.get(name)); }
    double CentreX() { return Get("Left") + Get("Width") / 2; }
    double CentreY() { return Get("Bottom") + Get("Height") / 2; }

    Late document, view;
};

// The scheme items form a radio group whatever the order of the clicks, and each sets its
// property set on the view.
TEST_F(ViewMenu, EachColourSchemeItemLeavesItselfAloneTickedAndSetsItsPropertySet) {
    const struct {
        const char* item;
        std::int32_t propertySet;
    } clicks[] = {{"mnuViewAttribByLayer", 100},
                  {"mnuViewAttribDateRange", 3},
                  {"mnuViewAttribDeletions", 102},
                  {"mnuViewAttribDateRange", 3},
                  {"mnuViewAttribByLayer", 100}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.item);
        Click(c.item);
        for (const char* other : {"mnuViewAttribByLayer", "mnuViewAttribDateRange", "mnuViewAttribDeletions"})
            EXPECT_EQ(Item(other).Checked(), std::string(other) == c.item) << other;
        EXPECT_EQ(vb::CLng(view.get("PropertySet")), c.propertySet);
    }
}

// The list's index is the bar's: a ticked entry's click hides that bar and unticks it, the
// next shows it again; the other bars stay.
TEST_F(ViewMenu, AToolbarsEntryHidesAndShowsTheBarOfItsIndex) {
    const Late library(m::ObctrlsLibrary);
    ASSERT_GE(W().mnuViewToolbarsListCount(), 2);
    const std::int16_t at = 1;
    panelkit::ObToolbar& bar = W().bar()(at);
    ASSERT_EQ(vb::CStr(library.call("ObTBarName", {Variant::adopt(bar.dispatch().detach())})),
              W().mnuViewToolbarsList(at).Caption());
    ASSERT_TRUE(W().mnuViewToolbarsList(at).Checked());
    ASSERT_TRUE(bar.Visible());
    W().mnuViewToolbarsList(at).click();
    EXPECT_FALSE(W().mnuViewToolbarsList(at).Checked());
    EXPECT_FALSE(bar.Visible());
    EXPECT_TRUE(W().bar()(0).Visible()) << "the other bars stay";
    W().mnuViewToolbarsList(at).click();
    EXPECT_TRUE(W().mnuViewToolbarsList(at).Checked());
    EXPECT_TRUE(bar.Visible());
}

TEST_F(ViewMenu, ZoomToTapsNeedsTwoTapsAndThenShowsTheirRectangle) {
    const double zoom = Get("Zoom"), x = CentreX(), y = CentreY();
    document.call("TapAt", {Variant(51000.0), Variant(50500.0), Variant(0.0)});
    Click("mnuViewZoomtotaps");
    EXPECT_DOUBLE_EQ(Get("Zoom"), zoom) << "one tap: nothing";
    EXPECT_DOUBLE_EQ(CentreX(), x);
    EXPECT_DOUBLE_EQ(CentreY(), y);
    document.call("TapAt", {Variant(55000.0), Variant(52500.0), Variant(0.0)});
    Click("mnuViewZoomtotaps");
    // The view's 4:3 against the taps' 2:1: the width binds. Within a pixel (10 units).
    EXPECT_NEAR(CentreX(), 53000, 10);
    EXPECT_NEAR(CentreY(), 51500, 10);
    EXPECT_NEAR(Get("Width"), 4000, 40);
    EXPECT_GE(Get("Height"), 2000);
}

TEST_F(ViewMenu, OverviewOnlyTogglesItsMarkAndNavigateDoesNothing) {
    const double zoom = Get("Zoom"), x = CentreX();
    Click("mnuViewZoomOverview");
    EXPECT_TRUE(Item("mnuViewZoomOverview").Checked());
    Click("mnuViewNavigate");
    Click("mnuViewZoomOverview");
    EXPECT_FALSE(Item("mnuViewZoomOverview").Checked());
    EXPECT_DOUBLE_EQ(Get("Zoom"), zoom);
    EXPECT_DOUBLE_EQ(CentreX(), x);
}

// Undo takes back the view's last change, not the document's.
TEST_F(ViewMenu, UndoTakesBackTheLastViewChange) {
    Click("mnuViewZoomIn2");
    ASSERT_NEAR(Get("Zoom"), 625, 1e-6);
    Click("mnuViewUndo");
    EXPECT_NEAR(Get("Zoom"), 1250, 1e-6);
}

TEST_F(ViewMenu, TheToolWindowsShowAboveTheMainWindowOnceEach) {
    Click("mnuViewThemeControl");
    Click("mnuViewThemeControl");
    Click("mnuViewAnnotations");
    frmThemeControl& themes = forms::ThisModule().instance<frmThemeControl>();
    frmAnnotationSetup& annotations = forms::ThisModule().instance<frmAnnotationSetup>();
    EXPECT_TRUE(themes.Visible());
    EXPECT_TRUE(annotations.Visible());
    EXPECT_EQ(themes.Caption(), "Theme Control");
    EXPECT_EQ(annotations.Caption(), "Annotation Setup");
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(themes.widget()),
                                                 "theme_control_shown"));
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(annotations.widget()),
                                                 "annotation_setup_shown"));
    int instances = 0;
    for (std::int16_t i = 0; i < forms::ThisModule().Forms().Count(); ++i)
        instances += forms::ThisModule().Forms().Item(i).Name() == "frmThemeControl";
    EXPECT_EQ(instances, 1);
}

TEST_F(ViewMenu, CreateNewLayerMakesTheNewLayerCurrent) {
    const std::int32_t before = LAYERS_MODULE::GetCurrentLayer();
    Click("mnuViewCreatenewlayer");
    EXPECT_NE(LAYERS_MODULE::GetCurrentLayer(), before);
    EXPECT_GT(LAYERS_MODULE::GetCurrentLayer(), 0);
}

TEST_F(ViewMenu, TheGazetteerIsSentItsTableWordWithTheCurrentDataSource) {
    m::CurrentDatasourceGroup = "Map";
    const auto gazetteer = host_testing::LoadFake("Gazetteer");
    Click("mnuViewGazetteer");
    EXPECT_EQ(gazetteer->calls.back(), "Signal GAZTAB:Map|");
    EXPECT_EQ(gazetteer->calls.front(), "ShellApplicationObject object");
}

// An extension that runs out of memory as it starts is told in the menu's words, and it
// hears nothing more.
TEST_F(ViewMenu, AnExtensionOutOfMemoryIsToldAsNotEnoughResources) {
    const struct {
        const char* item;
        const char* extension;
        const char* message;
    } cases[] = {{"mnuViewGazetteer", "Gazetteer", kNoGazetteer}, {"mnuViewDatabase", "Tablebrowse", kNoViewer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const auto fake = host_testing::LoadFake(c.extension);
        fake->activateFailure = com::E_OUTOFMEMORY;
        const auto& boxes = platform::testing::scriptedPrompter().boxes();
        const std::size_t before = boxes.size();
        platform::testing::scriptedPrompter().expect(1, c.message);
        Click(c.item);
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, c.message);
        EXPECT_EQ(boxes.back().style(), 48u) << "the exclamation icon";
        EXPECT_EQ(fake->calls.back(), "Activate") << "nothing after the failed activation";
        host_testing::UnloadAll({c.extension});
    }
}

TEST_F(ViewMenu, TheDatabaseViewerIsActivatedOnceMoreAfterItsStart) {
    const auto viewer = host_testing::LoadFake("Tablebrowse");
    Click("mnuViewDatabase");
    // The manager's Load asks whether it is active before handing the loaded one out.
    ASSERT_EQ(viewer->calls.size(), 4u);
    EXPECT_EQ(viewer->calls[1], "Activate");
    EXPECT_EQ(viewer->calls[2], "IsActive");
    EXPECT_EQ(viewer->calls[3], "Activate");
}

// The real extensions, made by their [Shell Extensions] lines from the libraries beside the
// program.
TEST_F(ViewMenu, TheRealGazetteerAndViewerTakeTheMenusCalls) {
    for (const char* file : {PLACEFINDER_MODULE_FILE, TABLEBROWSE_MODULE_FILE}) {
        std::string error;
        auto* library = com::ModuleLoader::load(file, &error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    }
    INIFILE_MODULE::SetINIFileString("Shell Extensions", "Gazetteer", "Orbel.Gazetteer");
    INIFILE_MODULE::SetINIFileString("Shell Extensions", "Tablebrowse", "Orbel.Tablebrowse");
    ShellExtensionManager().Configure("Gazetteer", "Orbel.Gazetteer");
    ShellExtensionManager().Configure("Tablebrowse", "Orbel.Tablebrowse");
    m::CurrentDatasourceGroup = "Map";
    Click("mnuViewGazetteer");
    const com::Ptr<com::IDispatch> gazetteer = ShellExtensionManager().GetInstance("Gazetteer");
    ASSERT_TRUE(gazetteer);
    EXPECT_EQ(vb::CStr(Late(gazetteer).get("Datasource")), "Map");
    EXPECT_TRUE(vb::CBool(Late(gazetteer).get("Shown")));
    // The gazetteer set-up's reconnection reaches it by that name.
    Late(gazetteer).call("ConnectToDB");
    EXPECT_EQ(vb::CLng(Late(gazetteer).get("Connections")), 1);
    Click("mnuViewDatabase");
    Click("mnuViewDatabase");
    const com::Ptr<com::IDispatch> viewer = ShellExtensionManager().GetInstance("Tablebrowse");
    ASSERT_TRUE(viewer);
    // The first click's start activates it, then the menu's own call; the second click the
    // host's activation of a loaded extension and the menu's own call.
    EXPECT_EQ(vb::CLng(Late(viewer).get("Opened")), 2 + 2);
    ShellExtensionManager().Unload("Gazetteer");
    ShellExtensionManager().Unload("Tablebrowse");
}

// The layer control reaches the library and its editor through their slots alone: the
// stand-in's objects have no members by name. The editor is made the first time only.
TEST_F(ViewMenu, TheLayerControlMakesTheByLayerEditorOnceThroughTheInterfaces) {
    host_testing::RegisterTestExtension({});
    (void)host_testing::TestStyleLibraryCalls();
    Click("mnuViewLayercontrol");
    EXPECT_EQ(host_testing::TestStyleLibraryCalls(),
              "GetStyleEditor BYLAYER; NewStyleEditor BYLAYER; BYLAYER.StyleFilter filter; BYLAYER.Visible True");
    Click("mnuViewLayercontrol");
    EXPECT_EQ(host_testing::TestStyleLibraryCalls(),
              "GetStyleEditor BYLAYER; BYLAYER.StyleFilter filter; BYLAYER.Visible True");
    m::ReleaseStyleEditorLib();
    host_testing::ForgetTestStyleLibraryShell();
}

// The real library: the editor's window is the layer control, shown; a second click finds
// the same editor shown, and a closed editor is made anew.
TEST_F(ViewMenu, TheLayerControlShowsTheRealLibrarysEditorWindow) {
    std::string error;
    auto* library = com::ModuleLoader::load(LAYERPANEL_MODULE_FILE, &error);
    ASSERT_NE(library, nullptr) << error;
    ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    Click("mnuViewLayercontrol");
    const com::Ptr<IStyleEditorLibrary> styles = m::GetStyleEditorLib();
    const com::BStr id(u"bylayer");
    com::Ptr<IStyleEditor> editor;
    ASSERT_EQ(styles->GetStyleEditor(id.get(), editor.put()), com::S_OK);
    ASSERT_TRUE(editor) << "found whatever the case of the id";
    com::VARIANT_BOOL visible = com::VARIANT_FALSE;
    ASSERT_EQ(editor->get_Visible(&visible), com::S_OK);
    EXPECT_EQ(visible, com::VARIANT_TRUE);
    Click("mnuViewLayercontrol");
    com::Ptr<IStyleEditor> again;
    ASSERT_EQ(styles->GetStyleEditor(id.get(), again.put()), com::S_OK);
    EXPECT_EQ(again.get(), editor.get()) << "the same editor";
    // A second editor of that id is refused with the library's words.
    com::Ptr<IStyleEditor> second;
    const com::HRESULT refused = styles->NewStyleEditor(id.get(), second.put());
    EXPECT_EQ(refused, com::make_hresult(0x80040000u | 1234u));
    const com::Ptr<com::IErrorInfo> info = com::take_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(com::read_error_info(info.get()).description, "Style Editor with that ID already exists.");
    EXPECT_FALSE(second);
    // Closed, it leaves the register; the next click makes a new one.
    ASSERT_EQ(editor->put_Visible(com::VARIANT_FALSE), com::S_OK);
    ASSERT_EQ(editor->get_Visible(&visible), com::S_OK);
    EXPECT_EQ(visible, com::VARIANT_FALSE);
    ASSERT_EQ(styles->GetStyleEditor(id.get(), again.put()), com::S_OK);
    EXPECT_FALSE(again);
    Click("mnuViewLayercontrol");
    ASSERT_EQ(styles->GetStyleEditor(id.get(), again.put()), com::S_OK);
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), editor.get());
    editor = {};
    again = {};
}

// The main window's unload lets the library go, and with it the editor's window, while the
// application still stands.
TEST_F(ViewMenu, TheMainWindowsUnloadClosesTheLayerControl) {
    std::string error;
    auto* library = com::ModuleLoader::load(LAYERPANEL_MODULE_FILE, &error);
    ASSERT_NE(library, nullptr) << error;
    ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    Click("mnuViewLayercontrol");
    com::Ptr<IStyleEditor> editor;
    const com::BStr id(u"BYLAYER");
    ASSERT_EQ(m::GetStyleEditorLib()->GetStyleEditor(id.get(), editor.put()), com::S_OK);
    ASSERT_TRUE(editor);
    document = {};
    view = {};
    W().Unload();
    com::VARIANT_BOOL visible = com::VARIANT_TRUE;
    ASSERT_EQ(editor->get_Visible(&visible), com::S_OK);
    EXPECT_EQ(visible, com::VARIANT_FALSE);
}

// The zoom items over the sample map as it opens: each scales the view about its centre by
// its factor; Show All then brings back the document's extent.
class SampleViewZooms : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        mainwin_testing::MakeSampleDocument(0);
        frmTrevast::OpensAtLoad = true;
        window_ = std::make_unique<frmTrevast>(forms::ThisModule());
        window_->Move(0, 0, 12000, 9000);
        window_->Show();
        ASSERT_TRUE(m::MapDocument);
    }
    void TearDown() override {
        frmTrevast::OpensAtLoad = false;
        MainWindowTest::TearDown();
    }
};

TEST_F(SampleViewZooms, EachZoomItemScalesTheSampleViewAboutItsCentre) {
    const Late view = window_->View();
    const Late document(m::MapDocument);
    // 1:1000 about the sample's middle: every step stays within the zoom limits (1:50 to
    // 1:10000 here).
    const double zoom = 1000;
    const double x = vb::CDbl(document.get("Left")) + vb::CDbl(document.get("Width")) / 2;
    const double y = vb::CDbl(document.get("Bottom")) + vb::CDbl(document.get("Height")) / 2;
    ASSERT_GE(m::MaxZoomScale, zoom * 10);
    ASSERT_LE(m::MinZoomScale, zoom / 10);
    const struct {
        const char* item;
        double scale;  // of the opening's
    } cases[] = {{"mnuViewZoomIn2", 1 / 2.0},   {"mnuViewZoomIn1_5", 1 / 1.5}, {"mnuViewZoomIn5", 1 / 5.0},
                 {"mnuViewZoomIn10", 1 / 10.0}, {"mnuViewZoomOut2", 2.0},      {"mnuViewZoomOut1_5", 1.5},
                 {"mnuViewZoomOut5", 5.0},      {"mnuViewZoomOut10", 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The view aligns its start to its pixels: the centre is the one it then shows.
        view.call("ZoomTo", {Variant(zoom), Variant(x), Variant(y)});
        const double startX = vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2;
        const double startY = vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2;
        window_->MenuEntry(c.item).Click.raise(-1);
        EXPECT_NEAR(vb::CDbl(view.get("Zoom")), zoom * c.scale, zoom * c.scale * 1e-5);
        // The view keeps its centre to within a pixel of the new scale.
        const double pixel = vb::CDbl(view.get("Width")) / (window_->tvxView().Width() / 15);
        EXPECT_NEAR(vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2, startX, pixel);
        EXPECT_NEAR(vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2, startY, pixel);
    }
    window_->MenuEntry("mnuViewZoomIn10").Click.raise(-1);
    window_->MenuEntry("mnuViewZoomShowall").Click.raise(-1);
    const double left = vb::CDbl(document.get("Left")), bottom = vb::CDbl(document.get("Bottom"));
    const double width = vb::CDbl(document.get("Width")), height = vb::CDbl(document.get("Height"));
    const double pixel = vb::CDbl(view.get("Width")) / (window_->tvxView().Width() / 15);
    EXPECT_NEAR(vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2, left + width / 2, pixel);
    EXPECT_NEAR(vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2, bottom + height / 2, pixel);
    EXPECT_GE(vb::CDbl(view.get("Width")) + 1, width);
    EXPECT_GE(vb::CDbl(view.get("Height")) + 1, height);
}

}  // namespace
