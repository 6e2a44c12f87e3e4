// The toolbar commands on the real window, document and toolbar library: the tags the
// commands are matched by (the cut at "|", any case, the events' suffixes), the menu items
// and actions they run, the prefixed tags, where the focus goes and the disabled menus; the
// magnifier and the two GPS switches.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/window/window.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/editing/frmEnquiry.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace win = platform::win;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Words = std::vector<std::string>;

class Commands : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        // The GPS status bar with its USEGPS button is built; GPS itself is off.
        m::GPSEnabled = true;
        Open(3);
        m::GPSEnabled = false;
        document = Late(m::MapDocument);
        // Every menu item a command runs records its name instead of acting.
        for (const char* name :
             {"mnuViewThemeControl", "mnuViewNavigate", "mnuViewGazetteer", "mnuViewPOI", "mnuFileConnections",
              "mnuToolsArea", "mnuFileNew", "mnuFileOpen", "mnuFileSave", "mnuFilePrint", "mnuFileImport",
              "mnuFileExport", "mnuEditDeselectall", "mnuViewZoomIn2", "mnuViewZoomOut2", "mnuViewFloatingview",
              "mnuHelpContents", "mnuTapsClear", "mnuOptionsSetattributes", "mnuDLDLoadFiles", "mnuFileReadonly",
              "mnuTapsClearLast", "mnuTapsJoin", "mnuTapsSplitatnode", "mnuTapsInsertPoints",
              "mnuTapsPolygonCreatePolygon", "mnuTapsPolygonCreateHole", "mnuTapsPolygonOperationXOR",
              "mnuTapsPolygonCreateIsland", "mnuTapsPolygonConvertPolygon", "mnuEditSymbolPalette"})
            W().MenuEntry(name).Click = [this, name] { ran.push_back(name); };
    }
    void TearDown() override {
        m::GPSEnabled = false;
        m::UseGPSState = false;
        m::GPSInput = false;
        m::GPSMarkSerial = 0;
        m::DocumentReadOnly = false;
        m::InMsgBox = false;
        frmTrevast::MeasureDistance = false;
        host_testing::UnloadAll({"DocSink", "Gps"});
        ToolbarWindowTest::TearDown();
    }
    win::HWND Map() { return static_cast<win::HWND>(W().tvxView().controlWindow()); }
    // The focus away from the map.
    void FocusElsewhere() {
        win::SetFocus(0);
        ASSERT_NE(win::GetFocus(), Map());
    }
    // The command as a toolbar hands it over; the tag as it comes back.
    std::string Run(const std::string& tag, std::int16_t down = 0) {
        std::string given = tag;
        W().RunToolbarCommand(given, down);
        return given;
    }
    // The messages the GPS extension was given (broadcasts to every extension left out).
    static Words Activations(const host_testing::FakeExtension& gps) {
        Words activations;
        for (const std::string& call : gps.calls)
            if (call.starts_with("Activate")) activations.push_back(call);
        return activations;
    }
    std::int32_t TapCount() { return vb::CLng(document.get("TapCount")); }

    Late document;
    Words ran;
};

TEST_F(Commands, TagsAreCutAtTheBarMatchedInAnyCaseAndRunTheirMenuItem) {
    struct Case {
        const char* tag;
        const char* kept;  // the caller's tag afterwards
        Words menus;
        bool focus;  // the map has the focus afterwards
    };
    const Case cases[] = {
        {"ZOOMIN", "ZOOMIN", {"mnuViewZoomIn2"}, true},
        {"ZOOMIN|Zoom in closer", "ZOOMIN", {"mnuViewZoomIn2"}, true},
        {"zoomin", "zoomin", {"mnuViewZoomIn2"}, true},
        {"ZoomOut|", "ZoomOut", {"mnuViewZoomOut2"}, true},
        // A suffix an event added behind the "|" is cut with the rest.
        {"TAPSJOIN|Join_Change", "TAPSJOIN", {"mnuTapsJoin"}, true},
        {"SELCOUNT", "SELCOUNT", {"mnuEditDeselectall"}, true},
        {"DESELECTALL", "DESELECTALL", {"mnuEditDeselectall"}, true},
        {"TAPCOUNT", "TAPCOUNT", {"mnuTapsClear"}, true},
        {"TapsClearLast", "TapsClearLast", {"mnuTapsClearLast"}, true},
        {"TAPSSPLIT", "TAPSSPLIT", {"mnuTapsSplitatnode"}, true},
        {"TAPSADDVERTICES", "TAPSADDVERTICES", {"mnuTapsInsertPoints"}, true},
        {"IMPDLD", "IMPDLD", {"mnuDLDLoadFiles"}, true},
        {"READONLY", "READONLY", {"mnuFileReadonly"}, true},
        {"HELP", "HELP", {"mnuHelpContents"}, true},
        {"EDITSYMBOLPALETTE", "EDITSYMBOLPALETTE", {"mnuEditSymbolPalette"}, true},
        // The polygon commands go through the Taps menu's polygon items.
        {"TAPSTONTPOLYGON", "TAPSTONTPOLYGON", {"mnuTapsPolygonCreatePolygon"}, true},
        {"TAPSTONTPOLYGONHOLE", "TAPSTONTPOLYGONHOLE", {"mnuTapsPolygonCreateHole"}, true},
        {"TAPSPOLYGONXOR", "TAPSPOLYGONXOR", {"mnuTapsPolygonOperationXOR"}, true},
        {"TAPADDHOLEISLAND", "TAPADDHOLEISLAND", {"mnuTapsPolygonCreateIsland"}, true},
        {"TAPFEATURETONTPOLYGON", "TAPFEATURETONTPOLYGON", {"mnuTapsPolygonConvertPolygon"}, true},
        // The gazetteer keeps the focus for its own window.
        {"GAZETTEER", "GAZETTEER", {"mnuViewGazetteer"}, false},
        // Panels, spin changes and unknown tags do nothing, but the map takes the focus.
        {"MSG", "MSG", {}, true},
        {"SPINSCALE_CHANGE", "SPINSCALE_CHANGE", {}, true},
        {"NO SUCH COMMAND", "NO SUCH COMMAND", {}, true},
        {"ZOOMIN2", "ZOOMIN2", {}, true},
        {"GROUP:MAP;1250", "GROUP:MAP;1250", {}, true},
        {"", "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ran.clear();
        FocusElsewhere();
        EXPECT_EQ(Run(c.tag), c.kept);
        EXPECT_EQ(ran, c.menus);
        EXPECT_EQ(win::GetFocus() == Map(), c.focus);
    }
    // A menu item runs whatever it shows now: hidden or greyed, the toolbar still reaches it.
    W().MenuEntry("mnuViewZoomIn2").setVisible(false);
    W().MenuEntry("mnuViewZoomIn2").setEnabled(false);
    ran.clear();
    Run("ZOOMIN");
    EXPECT_EQ(ran, Words{"mnuViewZoomIn2"});
}

TEST_F(Commands, NothingHappensWhileTheMenusAreDisabledNotEvenTheFocus) {
    W().DisableMenus();
    FocusElsewhere();
    EXPECT_EQ(Run("ZOOMIN|Zoom in"), "ZOOMIN|Zoom in") << "the tag is not even cut";
    document.call("TapAt", {Variant(10.0), Variant(20.0), Variant(0.0)});
    Run("TAPSDISTANCE");
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(TapCount(), 1);
    EXPECT_NE(win::GetFocus(), Map());
    W().EnableMenus();
    Run("TAPSDISTANCE");
    EXPECT_EQ(TapCount(), 0);
    EXPECT_EQ(win::GetFocus(), Map());
}

TEST_F(Commands, TheCommandsOfTheirOwnActOnTheDocumentAndTheWindow) {
    // The tap-distance panel clears the taps.
    for (const auto& [x, y] : {std::pair{10.0, 20.0}, {30.0, 40.0}})
        document.call("TapAt", {Variant(x), Variant(y), Variant(0.0)});
    ASSERT_EQ(TapCount(), 2);
    Run("TapsDistance");
    EXPECT_EQ(TapCount(), 0);

    // Distance measuring switches on and off.
    Run("DISTANCEMEASURE");
    EXPECT_TRUE(frmTrevast::MeasureDistance);
    Run("DISTANCEMEASURE|Measure");
    EXPECT_FALSE(frmTrevast::MeasureDistance);

    // The Default data source is hidden and shown again.
    const auto defaultVisible = [&] {
        return vb::CBool(Late(document.call("Datasource", {Variant::from_utf8("Default")})).get("Visible"));
    };
    const bool visible = defaultVisible();
    Run("HIDEDATA");
    EXPECT_EQ(defaultVisible(), !visible);
    Run("hidedata");
    EXPECT_EQ(defaultVisible(), visible);

    // The tap-trail button stores its state (the property sets the configuration applies
    // to registered, as the opening registers them).
    for (std::int32_t set : {2, 3, 100, 102}) document.call("RegisterPropertySet", {Variant(set)});
    document.call("CommitPropertySets");
    makeUnitsLibraryOnce();
    Run("TAPSTRAIL", 1);
    EXPECT_TRUE(vb::CBool(CONFIG_MODULE::GetConfigProperty("TapStackTrail")));
    Run("TAPSTRAIL", 0);
    EXPECT_FALSE(vb::CBool(CONFIG_MODULE::GetConfigProperty("TapStackTrail")));
}

TEST_F(Commands, TheScaleSpinStepsAndZoomsOnlyToTheScaleItChose) {
    const Late view = W().View();
    view.put("Zoom", Variant(1000.0));
    W().PendingSpinScale = -1;
    // The spin's field written without a step chose no scale: the view stays.
    Run("SPINSCALE");
    EXPECT_EQ(vb::CDbl(view.get("Zoom")), 1000);
    // A step (its suffix after the "|" is cut) chooses; the plain tag zooms there, once.
    Run("SPINSCALE_SpinUp");
    ASSERT_GT(W().PendingSpinScale, 1000);
    const std::int32_t chosen = W().PendingSpinScale;
    EXPECT_EQ(vb::CDbl(view.get("Zoom")), 1000) << "a step alone never zooms";
    Run("SPINSCALE|Scale_SpinUp");
    EXPECT_NEAR(vb::CDbl(view.get("Zoom")), chosen, 1e-6);
    EXPECT_EQ(W().PendingSpinScale, -1);
    Run("SPINSCALE_SPINDOWN");
    EXPECT_LT(W().PendingSpinScale, chosen);
}

TEST_F(Commands, PrefixedTagsGoToDocSinkTheGpsExtensionOrTheScaleGroups) {
    const auto docSink = host_testing::LoadFake("DocSink");
    // DocSink gets the tag as written, and the focus stays where it was.
    FocusElsewhere();
    Run("rw_button;Survey|tip");
    EXPECT_EQ(docSink->calls, Words{"Fire RW_BUTTON rw_button;Survey"});
    EXPECT_NE(win::GetFocus(), Map());

    // A symbol button with GPS placing the symbols: the GPS extension gets it, nothing is made.
    const auto gps = host_testing::LoadFake("Gps");
    m::GPSEnabled = true;
    m::UseGPSState = true;
    document.call("TapAt", {Variant(10.0), Variant(20.0), Variant(0.0)});
    Run("Create Symbol:Tree");
    EXPECT_EQ(Activations(*gps), Words{"Activate CREATEMRSYMBOL;Create Symbol:Tree"});
    EXPECT_EQ(win::GetFocus(), Map());
    EXPECT_EQ(TapCount(), 1);

    // A DLD tag selects its scale group: the active view goes to its scale.
    m::SetActiveViewForm(&W());
    const Late view = W().View();
    view.put("Zoom", Variant(1000.0));
    Run("dld:Map;2500");
    EXPECT_NEAR(vb::CDbl(view.get("Zoom")), 2500, 1e-6);
    // Anything else with a ":" does nothing.
    Run("DLDX:Map;5000");
    EXPECT_NEAR(vb::CDbl(view.get("Zoom")), 2500, 1e-6);
    m::CurrentDatasourceGroup.clear();
}

TEST_F(Commands, ARefusedPolygonConversionTheDocumentsAndAnOpenBoxKeepTheFocusAway) {
    FocusElsewhere();
    answerNextMessage(1, "You must select feature(s) before you can perform this operation.");
    Run("SELECTIONTONTPOLYGONS");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().style(), 48u);
    EXPECT_NE(win::GetFocus(), Map());
    // The documents' viewer keeps the focus for itself (here it tells there is none).
    std::ofstream(m::MainIniPath) << "[Documents]\n";
    answerNextMessage(1, "No Document Viewer has been configured");
    Run("Docs");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_NE(win::GetFocus(), Map());
    // While a message box is open nothing takes the focus.
    m::InMsgBox = true;
    Run("ZOOMIN");
    EXPECT_NE(win::GetFocus(), Map());
}

TEST_F(Commands, ASecondMagnifierSwitchesItOffWhateverTheFirstSet) {
    const Late view = W().View();
    struct Case {
        const char* setting;  // [Tesmar Misc] Magnifier, nullptr for none
        double factor;
    };
    for (const Case& c : {Case{nullptr, 2}, Case{"3", 3}, Case{"1.5", 1.5}}) {
        SCOPED_TRACE(c.factor);
        std::ofstream(m::MainIniPath) << "[Tesmar Misc]\n" << (c.setting ? std::string("Magnifier=") + c.setting + "\n" : "");
        Run("MAGNIFIER");
        EXPECT_DOUBLE_EQ(vb::CDbl(view.get("Magnification")), c.factor);
        // At the view's centre.
        const double cx = vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2;
        const double cy = vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2;
        EXPECT_NEAR(vb::CDbl(view.get("MagnifierX")), cx, 1);
        EXPECT_NEAR(vb::CDbl(view.get("MagnifierY")), cy, 1);
        Run("Magnifier");
        EXPECT_EQ(vb::CDbl(view.get("Magnification")), 0);
    }
}

TEST_F(Commands, UseGpsSwitchesThePlacingByGpsButNotOnAReadOnlyDocument) {
    const Late library(m::ObctrlsLibrary);
    const auto pressed = [&] {
        return vb::CBool(library.call("ObGetFunctionState", {Variant::adopt(static_cast<com::IDispatch*>(nullptr)),
                                                             Variant::from_utf8("USEGPS")}));
    };
    // Without GPS nothing changes.
    Run("USEGPS");
    EXPECT_FALSE(m::UseGPSState);
    m::GPSEnabled = true;
    Run("USEGPS");
    EXPECT_TRUE(m::UseGPSState);
    EXPECT_TRUE(pressed());
    Run("USEGPS");
    EXPECT_FALSE(m::UseGPSState);
    EXPECT_FALSE(pressed());
    // Read-only: told, and the button pops back up.
    m::DocumentReadOnly = true;
    answerNextMessage(1, "The document is currently read only.");
    Run("USEGPS");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(m::UseGPSState);
    EXPECT_FALSE(pressed());
}

TEST_F(Commands, GpsInputStartsAndStopsTheInputAndRemovesThePositionMark) {
    const auto gps = host_testing::LoadFake("Gps");
    Run("GPSINPUT");
    EXPECT_FALSE(m::GPSInput);
    EXPECT_TRUE(Activations(*gps).empty());
    m::GPSEnabled = true;
    Run("GPSINPUT");
    EXPECT_TRUE(m::GPSInput);
    EXPECT_EQ(Activations(*gps), (Words{"Activate RESET", "Activate ENABLEGPS"}));
    // The position mark goes with the input.
    m::GPSMarkSerial =
        vb::CLng(document.call("Mark", {Variant(100.0), Variant(100.0), Variant::from_utf8("GPS")}));
    ASSERT_NE(m::GPSMarkSerial, 0);
    const std::int32_t serial = m::GPSMarkSerial;
    const auto marks = [&] {
        const Variant area[] = {Variant(0.0), Variant(0.0), Variant(200.0), Variant(200.0)};
        return vb::CLng(Late(document.call("MarkersIn", {area[0], area[1], area[2], area[3]})).get("Count"));
    };
    ASSERT_EQ(marks(), 1);
    gps->calls.clear();
    Run("GPSINPUT");
    EXPECT_FALSE(m::GPSInput);
    EXPECT_EQ(m::GPSMarkSerial, 0);
    EXPECT_EQ(marks(), 0) << serial;
    EXPECT_EQ(Activations(*gps), (Words{"Activate RESET", "Activate DISABLEGPS"}));
    // The read-out panels and the GPS commands without GPS do nothing.
    gps->calls.clear();
    for (const char* panel : {"SVS", "PDOP", "LAT"}) Run(panel);
    EXPECT_TRUE(Activations(*gps).empty());
    Run("GPSAUTOPAN");
    Run("EPOCHS");
    Run("GpsGrid");
    EXPECT_EQ(Activations(*gps), (Words{"Activate AUTOPAN", "Activate EPOCHCLICK", "Activate SHOW"}));
    m::GPSEnabled = false;
    gps->calls.clear();
    Run("AUTOPOP");
    EXPECT_TRUE(Activations(*gps).empty());
}

}  // namespace

// The enquiry command asks at the taps on this window's view: the text there gets its
// class's enquiry window.
TEST_F(Commands, TheTapsEnquiryOpensTheEnquiryOfTheFeatureAtTheTap) {
    forms_testing::MakeFormsDatabase();
    forms_testing::ClassForm(0x3E0000, "TextEnquiry");
    const Variant made = document.call("NewFeature", {Variant(std::int32_t{0x3E0000})});
    const Late text(com::Ptr<com::IDispatch>::query(made.punkVal, com::IID_IDispatch));
    text.call("MoveTo", {Variant(5000.0), Variant(5000.0)});
    text.put("Text", Variant::from_utf8("A"));
    document.call("AddFeature", {made});
    W().View().call("ZoomTo", {Variant(1000.0), Variant(5000.0), Variant(5000.0)});
    document.call("TapAt", {Variant(5000.0), Variant(5000.0), Variant(0.0)});
    Run("TAPSENQUIRY");
    ASSERT_TRUE(m::FindEnquiry(vb::CLng(text.get("AreaID")), vb::CLng(text.get("ID"))));
    auto* window = dynamic_cast<frmEnquiry*>(m::aForm);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Kind, "TextEnquiry");
    EXPECT_TRUE(window->Visible());
    EXPECT_FALSE(FORMMGR_MODULE::CurrentFeature) << "no feature held past the window's load";
    window->Unload();
    FORMMGR_MODULE::FormsDB.reset();
}

// The marquee tags arm their mode while the button is down and disarm it when it comes up.
TEST_F(Commands, TheMarqueeTagsSwitchTheirModeWithTheButton) {
    const struct Case {
        const char* tag;
        std::int16_t down;
        std::int16_t dragMode, inkMode;
    } cases[] = {
        {"MARQUEEZOOM", -1, 12, 0}, {"MarqueeZoom|x", 0, 0, 0}, {"MARQUEESELECT", -1, 7, 0},
        {"COPYVIEW", -1, 15, 0},    {"ANNOTATE", -1, 0, 1},      {"LASSOSELECT", -1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Run(c.tag, c.down);
        EXPECT_EQ(frmTrevast::DragMode, c.dragMode);
        EXPECT_EQ(frmTrevast::InkMode, c.inkMode);
    }
    Run("LASSOSELECT", 0);
}
