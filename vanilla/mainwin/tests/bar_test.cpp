// The toolbars' events on the real bars the toolbar library builds: clicks on push and toggle
// buttons and on the layer list, the scale spin's events, a press beside the buttons opening
// the Toolbar pop-up with its items set from the bar; the pop-up's docking, closing and
// floating; the Scale pop-up's entries and Centre; Options > Units.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "panelkit/BUTTON.h"
#include "panelkit/OBBUTTONS.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/window/window.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Words = std::vector<std::string>;

class Bars : public mainwin_testing::ToolbarWindowTest {
protected:
    void SetUp() override {
        ToolbarWindowTest::SetUp();
        Open(3);
        library = Late(m::ObctrlsLibrary);
    }
    void TearDown() override {
        forms::setPopupHandler({});
        frmTrevast::MeasureDistance = false;
        m::aCmdFlag = 0;
        m::CurrentDatasourceGroup.clear();
        host_testing::UnloadAll({"Options"});
        ToolbarWindowTest::TearDown();
    }
    // The bar of the window with that name.
    panelkit::ObToolbar& Bar(const std::string& name) {
        for (std::int16_t i = W().bar().LBound(); i <= W().bar().UBound(); ++i)
            if (W().bar().exists(i) && vb::CStr(library.call("ObTBarName", {Face(W().bar()(i))})) == name)
                return W().bar()(i);
        throw std::runtime_error("no bar " + name);
    }
    static Variant Face(panelkit::ObToolbar& bar) { return Variant::adopt(bar.dispatch().detach()); }
    // From now on the words written into the window's Signal box are kept, each before the
    // window takes it (the box is empty again after every word).
    Words& HearSignals() {
        W().Signal().Change = [this] {
            if (!W().Signal().Text().empty()) heard.push_back(W().Signal().Text());
            W().Signal_Change();
        };
        return heard;
    }
    Words heard;
    static panelkit::ButtonPtr Entry(panelkit::ObToolbar& bar, const std::string& command) {
        for (const auto& e : bar.buttons()->entries())
            if (e->Command() == command) return e;
        throw std::runtime_error("no entry " + command);
    }
    // A press and release of the left button in the middle of the entry.
    static void Click(panelkit::ObToolbar& bar, const std::string& command) {
        const auto e = Entry(bar, command);
        const float x = e->Left + e->Width / 2.0f, y = e->Top + e->Height / 2.0f;
        bar.picBarMouseDown(1, 0, x, y);
        bar.picBarMouseUp(1, 0, x, y);
    }
    std::string Prop(panelkit::ObToolbar& bar, const char* key) {
        return vb::CStr(library.call("ObTGetProp", {Face(bar), Variant::from_utf8(key), Variant::from_utf8("-")}));
    }
    void SetProp(panelkit::ObToolbar& bar, const char* key, const char* value) {
        library.call("ObTSetProp", {Face(bar), Variant::from_utf8(key), Variant::from_utf8(value)});
    }
    // The Toolbar pop-up as a press beside the bar's buttons opens it: the items' states,
    // and the item the user then chooses (none: the pop-up closes).
    struct Popup {
        bool opened = false;
        bool floatVisible = false;
        Words checked, enabled;
    };
    Popup PressBeside(panelkit::ObToolbar& bar, const char* choose = nullptr, std::int16_t button = 1) {
        Popup seen;
        forms::setPopupHandler([&](forms::Menu& menu) -> forms::Menu* {
            seen.opened = menu.Name() == "mnuToolbar";
            EXPECT_EQ(W().PopupToolbar, &bar);
            seen.floatVisible = W().MenuEntry("mnuToolbarFloat").Visible();
            for (const char* item : {"mnuToolbarTop", "mnuToolbarLeft", "mnuToolbarRight", "mnuToolbarBottom"}) {
                if (W().MenuEntry(item).Checked()) seen.checked.push_back(item);
                if (W().MenuEntry(item).Enabled()) seen.enabled.push_back(item);
            }
            return choose ? &W().MenuEntry(choose) : nullptr;
        });
        const auto& entries = bar.buttons()->entries();
        const float x = static_cast<float>(entries.back()->Right() + 20), y = entries.back()->Top + 2.0f;
        bar.picBarMouseDown(button, 0, x, y);
        bar.picBarMouseUp(button, 0, x, y);
        forms::setPopupHandler({});
        EXPECT_EQ(W().PopupToolbar, nullptr) << "cleared when the pop-up closes";
        return seen;
    }
    Late library;
};

TEST_F(Bars, AClickPassesTheButtonsStateAndTheBarItCameFrom) {
    Words ran;
    W().MenuEntry("mnuViewZoomIn2").Click = [&] { ran.push_back("zoom in"); };
    panelkit::ObToolbar& navigate = Bar("Navigate");
    struct Step {
        const char* command;
        std::int16_t flag;    // aCmdFlag after the click
        bool measuring;       // the distance flag after it
    };
    const Step steps[] = {
        {"DISTANCEMEASURE", 1, true},   // the toggle goes down
        {"ZOOMIN", 0, true},            // a push button is never left down
        {"DISTANCEMEASURE", 0, false},  // the toggle comes up
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        m::aCmdFlag = 7;
        Click(navigate, s.command);
        EXPECT_EQ(m::aCmdFlag, s.flag);
        EXPECT_EQ(frmTrevast::MeasureDistance, s.measuring);
        EXPECT_EQ(Late(library.get("aBar")).object(), navigate.dispatch().get()) << "aBar is the bar clicked";
    }
    EXPECT_EQ(ran, Words{"zoom in"});

    // The tap-trail toggle stores what the click passed it.
    const Late document(m::MapDocument);
    for (std::int32_t set : {2, 3, 100, 102}) document.call("RegisterPropertySet", {Variant(set)});
    document.call("CommitPropertySets");
    makeUnitsLibraryOnce();
    panelkit::ObToolbar& edit = Bar("Edit");
    Click(edit, "TAPSTRAIL");
    EXPECT_TRUE(vb::CBool(CONFIG_MODULE::GetConfigProperty("TapStackTrail")));
    Click(edit, "TAPSTRAIL");
    EXPECT_FALSE(vb::CBool(CONFIG_MODULE::GetConfigProperty("TapStackTrail")));
}

TEST_F(Bars, ACommandsErrorGoesToTheUncaughtHandlerAndTheWindowGoesOn) {
    Words reported;
    forms::setUncaughtErrorHandler([&](const vb::VbError& e) { reported.push_back(std::to_string(e.number())); });
    W().MenuEntry("mnuViewZoomIn2").Click = [] { vb::raise(5); };
    panelkit::ObToolbar& navigate = Bar("Navigate");
    platform::win::SetFocus(0);
    Click(navigate, "ZOOMIN");
    EXPECT_EQ(reported, Words{"5"});
    EXPECT_EQ(platform::win::GetFocus(), static_cast<platform::win::HWND>(W().tvxView().controlWindow()));
    // The bar still works.
    Click(navigate, "DISTANCEMEASURE");
    EXPECT_TRUE(frmTrevast::MeasureDistance);
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(Bars, AFloatingViewsBarRunsTheCommandInThatView) {
    frmTrevast floating(forms::ThisModule());
    floating.Load();
    floating.Show();
    panelkit::ObToolbar* navigate = nullptr;
    for (std::int16_t i = floating.bar().LBound(); i <= floating.bar().UBound(); ++i)
        if (floating.bar().exists(i) && vb::CStr(library.call("ObTBarName", {Face(floating.bar()(i))})) == "Navigate")
            navigate = &floating.bar()(i);
    ASSERT_NE(navigate, nullptr);
    Words ran;
    floating.MenuEntry("mnuViewZoomIn2").Click = [&] { ran.push_back("floating"); };
    W().MenuEntry("mnuViewZoomIn2").Click = [&] { ran.push_back("main"); };
    platform::win::SetFocus(0);
    Click(*navigate, "ZOOMIN");
    EXPECT_EQ(ran, Words{"floating"});
    EXPECT_EQ(platform::win::GetFocus(), static_cast<platform::win::HWND>(floating.tvxView().controlWindow()));
    floating.Unload();
}

TEST_F(Bars, TheLayerListsClickMakesItsLayerCurrentWithAFlagOfNone) {
    W().Signal().setText("RefreshLayers");
    panelkit::ObToolbar& edit = Bar("Edit");
    forms::Object& list = *W().CurrentLayerLists().at(0);
    const std::int32_t current = LAYERS_MODULE::GetCurrentLayer();
    std::int16_t other = -1;
    for (std::int16_t i = 0; i < vb::CInt(list.get("ListCount")) && other < 0; ++i) {
        std::int32_t layer = vb::CLng(list.get("ItemData", {Variant(i)}));
        if (layer != current && !LAYERS_MODULE::LayerIsLocked(layer)) other = i;
    }
    ASSERT_GE(other, 0);
    list.put("ListIndex", Variant(other));
    m::aCmdFlag = 7;
    edit.cboClick(0);
    EXPECT_EQ(m::aCmdFlag, 0);
    EXPECT_EQ(LAYERS_MODULE::GetCurrentLayer(), vb::CLng(list.get("ItemData", {Variant(other)})));
}

TEST_F(Bars, TheScaleSpinsEventsCarryTheirSuffixesValuesAndSteps) {
    panelkit::ObToolbar& navigate = Bar("Navigate");
    navigate.AddSpin("SPINSCALE", 0, 1000000, 1, 1, 10, "Scale");
    const auto spin = static_cast<std::int16_t>(navigate.spn().size() - 1);
    const Late view = W().View();
    view.put("Zoom", Variant(1000.0));
    W().PendingSpinScale = -1;

    // Either direction leaves both steps at the event's change; the step is the spin's.
    navigate.spnSpinUp(spin, 10);
    EXPECT_EQ(vb::CSng(library.get("aSpinUp")), 10);
    EXPECT_EQ(vb::CSng(library.get("aSpinDown")), 10);
    EXPECT_EQ(W().PendingSpinScale, 1100);
    navigate.spnSpinDown(spin, 20);
    EXPECT_EQ(vb::CSng(library.get("aSpinUp")), 20);
    EXPECT_EQ(vb::CSng(library.get("aSpinDown")), 20);
    EXPECT_EQ(W().PendingSpinScale, 917);
    EXPECT_EQ(vb::CDbl(view.get("Zoom")), 1000) << "the steps alone never zoom";

    // A change keeps its value as a single and does nothing else; changed zooms.
    navigate.spnChange(spin, 1234.5f);
    EXPECT_EQ(m::aValue.vt, com::VT_R4);
    EXPECT_EQ(vb::CSng(m::aValue), 1234.5f);
    EXPECT_EQ(vb::CDbl(view.get("Zoom")), 1000);
    EXPECT_EQ(W().PendingSpinScale, 917);
    navigate.spnChanged(spin, 917);
    EXPECT_NEAR(vb::CDbl(view.get("Zoom")), 917, 1e-6);
    EXPECT_EQ(W().PendingSpinScale, -1);
}

TEST_F(Bars, APressBesideTheButtonsOpensTheToolbarPopupSetFromTheBar) {
    panelkit::ObToolbar& navigate = Bar("Navigate");
    // The default configuration: docked at the top, no Allowvertical, no Floatable entry.
    for (std::int16_t button : {1, 2, 4}) {
        SCOPED_TRACE(button);
        const Popup popup = PressBeside(navigate, nullptr, button);
        EXPECT_TRUE(popup.opened);
        EXPECT_TRUE(popup.floatVisible);
        EXPECT_EQ(popup.checked, Words{"mnuToolbarTop"});
        EXPECT_EQ(popup.enabled, (Words{"mnuToolbarTop", "mnuToolbarBottom"})) << "left and right greyed";
    }
    // A vertical bar at the left, not floatable.
    SetProp(navigate, "Home", "left");
    SetProp(navigate, "Allowvertical", "yes");
    library.call("SetConfigValue", {Variant::from_utf8("Toolbar.Navigate"), Variant::from_utf8("Floatable"),
                                    Variant::from_utf8("false")});
    const Popup popup = PressBeside(navigate);
    EXPECT_FALSE(popup.floatVisible);
    EXPECT_EQ(popup.checked, Words{"mnuToolbarLeft"});
    EXPECT_EQ(popup.enabled, (Words{"mnuToolbarTop", "mnuToolbarLeft", "mnuToolbarRight", "mnuToolbarBottom"}));

    // A press on a button opens nothing.
    bool opened = false;
    forms::setPopupHandler([&](forms::Menu&) -> forms::Menu* { return opened = true, nullptr; });
    Click(navigate, "ZOOMOUT");
    EXPECT_FALSE(opened);
}

TEST_F(Bars, DockingStoresTheEdgeAndLaysOutOnlyWhenTheEdgeChanges) {
    panelkit::ObToolbar& navigate = Bar("Navigate");
    Words& words = HearSignals();
    SetProp(navigate, "Home", "top");
    PressBeside(navigate, "mnuToolbarTop");
    EXPECT_EQ(Prop(navigate, "Home"), "top");
    EXPECT_EQ(words, Words{}) << "no REFORMAT";

    const double mapTop = W().tvxView().Top();
    PressBeside(navigate, "mnuToolbarBottom");
    EXPECT_EQ(Prop(navigate, "Home"), "Bottom");
    EXPECT_EQ(words, Words{"REFORMAT"});
    EXPECT_EQ(W().Signal().Text(), "") << "REFORMAT taken";
    EXPECT_GT(navigate.Top(), W().tvxView().Top()) << "the bar below the map";
    EXPECT_LT(W().tvxView().Top(), mapTop) << "the map moved up into its place";

    // Without a pop-up toolbar the items do nothing.
    words.clear();
    W().MenuEntry("mnuToolbarTop").click();
    W().MenuEntry("mnuToolbarClose").click();
    EXPECT_EQ(Prop(navigate, "Home"), "Bottom");
    EXPECT_TRUE(navigate.Visible());
    EXPECT_EQ(words, Words{});
}

TEST_F(Bars, ClosingABarHidesItAndUnticksItsToolbarsEntry) {
    panelkit::ObToolbar& select = Bar("Select");
    ASSERT_EQ(W().mnuViewToolbarsList(1).Caption(), "Select");
    ASSERT_TRUE(W().mnuViewToolbarsList(1).Checked());
    PressBeside(select, "mnuToolbarClose");
    EXPECT_FALSE(select.Visible());
    EXPECT_EQ(Prop(select, "Visible"), "No");
    EXPECT_FALSE(W().mnuViewToolbarsList(1).Checked());
    EXPECT_TRUE(W().mnuViewToolbarsList(0).Checked()) << "the other entries stay";
    EXPECT_TRUE(W().mnuViewToolbarsList(2).Checked());
}

TEST_F(Bars, FloatingABarPutsItInAPaletteAndTheWindowLaysOutWithoutIt) {
    panelkit::ObToolbar& select = Bar("Select");
    Words& words = HearSignals();
    PressBeside(select, "mnuToolbarFloat");
    EXPECT_NE(std::find(words.begin(), words.end(), "REFORMAT"), words.end()) << "the library's REFORMAT";
    EXPECT_EQ(W().Signal().Text(), "") << "taken";
    EXPECT_FALSE(select.Visible());
    EXPECT_EQ(Prop(select, "State"), "Floating");
}

TEST_F(Bars, AScaleEntryZoomsToItsScaleAndTheDecisionScaleCentresTheView) {
    std::ofstream(m::MainIniPath) << "[Tesmar Scales]\nMap=1250,META:Town plan:5000,META:Broken:x,\n"
                                  << "[Tesmar Decision]\nMap=5000\n";
    m::CurrentDatasourceGroup = "Map";
    // In millimetres, as the view counts.
    m::StoredPositionX = 300000;
    m::StoredPositionY = 400000;
    m::SetActiveViewForm(&W());
    const Late view = W().View();
    // The scale, and whether the view shows the stored position.
    struct Place {
        double zoom;
        bool atStored;
        bool operator==(const Place&) const = default;
    };
    const auto place = [&] {
        const double left = vb::CDbl(view.get("Left")), bottom = vb::CDbl(view.get("Bottom"));
        const double zoom = std::round(vb::CDbl(view.get("Zoom")));
        const double x = m::StoredPositionX, y = m::StoredPositionY;
        return Place{zoom, left <= x && x <= left + vb::CDbl(view.get("Width")) && bottom <= y &&
                               y <= bottom + vb::CDbl(view.get("Height"))};
    };
    const auto expectPlace = [&](const Place& p, double zoom, bool atStored) {
        EXPECT_EQ(p.zoom, zoom);
        EXPECT_EQ(p.atStored, atStored);
    };
    const auto away = [&] {
        view.call("ZoomTo", {Variant(2000.0), Variant(-5e6), Variant(-5e6)});
        const Place p = place();
        EXPECT_FALSE(p.atStored);
        return p;
    };
    // The Scale panel's command lists the scales and the user picks the META entry: its scale,
    // then the view at the stored position.
    away();
    forms::setPopupHandler([&](forms::Menu& menu) -> forms::Menu* {
        EXPECT_EQ(menu.Name(), "mnuScales");
        EXPECT_EQ(W().ScaleListCount, 3);
        return &W().mnuScaleList(1);
    });
    std::string tag = "SCALE";
    std::int16_t down = 0;
    W().RunToolbarCommand(tag, down);
    forms::setPopupHandler({});
    expectPlace(place(), 5000, true);
    away();
    W().mnuScaleList(0).click();
    expectPlace(place(), 1250, true);

    // An entry that is no number zooms nothing and moves nothing; nor does Cancel.
    Place before = away();
    W().mnuScaleList(2).click();
    expectPlace(place(), before.zoom, false);
    W().MenuEntry("mnuScaleCancel").click();
    expectPlace(place(), before.zoom, false);

    // Centre: the view at the stored position, its scale kept.
    W().MenuEntry("mnuScaleCentre").click();
    expectPlace(place(), before.zoom, true);
    // The standard edition has no decision scale: Centre leaves the view.
    m::CurrentDatasourceGroup.clear();
    before = away();
    W().MenuEntry("mnuScaleCentre").click();
    expectPlace(place(), before.zoom, false);
}

TEST_F(Bars, UnitsAndTheTapStackOptionsOpenTheirOptionsPages) {
    const auto options = host_testing::LoadFake("Options");
    W().MenuEntry("mnuOptionsUnits").click();
    ASSERT_FALSE(options->calls.empty());
    EXPECT_EQ(options->calls.back(), "Activate UNI");
    std::string tag = "TAPOPTIONS";
    std::int16_t down = 0;
    W().RunToolbarCommand(tag, down);
    EXPECT_EQ(options->calls.back(), "Activate TAPSTACK");
}

}  // namespace
