// The customer edition's groups and scales on the real main window, its view and the engine's
// document with tile sources of three groups, the group buttons on a stand-in toolbar
// library: a group button's change and its undo, the scale limits through the map control's
// zoom report, the permitted scales, the notice, the buttons enabled at a point, the start.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panelkit/BUTTON.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/tests/fake_area_ids.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/tests/edition_testing.h"
#include "vanilla/startup/tests/proxy_document.h"

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Variant;
using edition_testing::Button;

void Ini(const char* section, const char* key, const char* value) {
    INIFILE_MODULE::SetINIFileString(section, key, value);
}

class Edition : public edition_testing::EditionTest {
protected:
    void SetUp() override {
        EditionTest::SetUp();
        // Group MAP in two cases, a group whose name only begins with MAP, and AERIAL.
        Connect({{"MAP:Base", 0, 0, 1000}, {"map:Roads", 0, 0, 1000}, {"MAPPING:Other", 5000, 5000, 100},
                 {"AERIAL:Photo", 0, 0, 2000}});
        names = SourceNames();
        ASSERT_EQ(names.size(), 5u);
        MarkMainWindowActive();
        auto& bars = UseLibrary();
        auto& groups = bars.addBar();
        map = &groups.add("dld:MAP;1250");
        aerial = &groups.add("dld:AERIAL;5000");
        other = &groups.add("Zoom In");
        detail = &groups.add("dld:DS;0");
        notice = &bars.addBar().add("OpNotice");
        m::StoredPositionX = 300;
        m::StoredPositionY = 400;
    }
    std::vector<bool> Visibilities() {
        std::vector<bool> shown;
        for (const std::string& name : names) shown.push_back(VisibleInView(name));
        return shown;
    }
    void SetVisibilities(const std::vector<bool>& shown) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const com::Late property(View().get("DatasourceProperty", {Variant::from_utf8(names[i])}));
            property.put("OverrideMask", Variant(std::int32_t{512}));
            property.put("Visible", Variant(static_cast<bool>(shown[i])));
        }
    }
    double Zoom() { return vb::CDbl(View().get("Zoom")); }
    double CentreX() { return vb::CDbl(View().get("Left")) + vb::CDbl(View().get("Width")) / 2; }
    double CentreY() { return vb::CDbl(View().get("Bottom")) + vb::CDbl(View().get("Height")) / 2; }
    com::Late Undo() { return com::Late(View().get("Undo")); }
    // The engine keeps the view's origin on whole pixels: a centre is good within one.
    double Pixel() { return vb::CDbl(View().get("Width")) / (window_->tvxView().Width() / 15); }
    std::vector<std::string> names;
    Button *map = nullptr, *aerial = nullptr, *other = nullptr, *detail = nullptr, *notice = nullptr;
};

// In the document's order: Default, MAP:Base, map:Roads, MAPPING:Other, AERIAL:Photo.
TEST_F(Edition, AGroupButtonShowsItsGroupZoomsAndIsUndoneInOneStep) {
    struct Case {
        const char* what;
        const char* command;
        const char* groupAfter;
        std::vector<bool> shown;
        double zoom;
        bool mapPressed, aerialPressed;
    } const cases[] = {
        {"the MAP group in any case, not MAPPING", "dld:MAP;1250", "MAP", {false, true, true, false, false}, 1250,
         true, false},
        {"the AERIAL group", "dld:AERIAL;5000", "AERIAL", {false, false, false, false, true}, 5000, false, true},
        {"a group no source carries: all hidden, the group kept, the zoom made", "dld:NONE;2500", "AERIAL",
         {false, false, false, false, false}, 2500, false, false},
    };
    const std::vector<bool> start{true, true, false, true, true};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVisibilities(start);
        m::CurrentDatasourceGroup = "AERIAL";
        View().put("Zoom", Variant(800.0));
        Undo().call("ClearTransactions");
        map->fields["Value"] = aerial->fields["Value"] = Variant(true);

        const std::size_t before = boxes().boxes().size();
        m::SelectScale(c.command);
        EXPECT_EQ(boxes().boxes().size(), before);
        EXPECT_EQ(m::CurrentDatasourceGroup, c.groupAfter);
        EXPECT_EQ(Visibilities(), c.shown);
        EXPECT_DOUBLE_EQ(Zoom(), c.zoom);
        EXPECT_NEAR(CentreX(), 300, Pixel());
        EXPECT_NEAR(CentreY(), 400, Pixel());
        EXPECT_EQ(map->value(), c.mapPressed);
        EXPECT_EQ(aerial->value(), c.aerialPressed);
        EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
        EXPECT_EQ(vb::CLng(Undo().get("Tag")), -75);

        // One undo: every source's visibility, the group and the scale as they were.
        m::CurrentDatasourceGroup = "SOMETHING ELSE";
        Undo().call("Undo");
        EXPECT_EQ(Visibilities(), start);
        EXPECT_EQ(m::CurrentDatasourceGroup, "AERIAL");
        EXPECT_DOUBLE_EQ(Zoom(), 800);
    }
}

// The group change reads the notice off the view it changed, not off a view the program
// held before, and lets the program's view go when it ends.
TEST_F(Edition, TheGroupChangeJudgesTheNoticeOnTheActiveView) {
    Ini("Tesmar Decision", "MAP", "1250");
    // A second map control's view, held as the program's view.
    const com::Ptr<com::IDispatch> document = m::MapDocument;
    auto second = std::make_unique<docdb_testing::MapControl>();
    m::MapDocument = document;
    const com::Late secondControl(com::Ptr<com::IDispatch>::query(second->Control(), com::IID_IDispatch));
    const com::Late secondView(secondControl.get("View"));
    secondView.put("Zoom", Variant(5000.0));
    m::ActiveMapView = secondView;

    m::SelectScale("dld:MAP;1250");
    EXPECT_EQ(notice->caption(), "") << "the window's view is at the decision scale";
    EXPECT_DOUBLE_EQ(vb::CDbl(secondView.get("Zoom")), 5000);
    EXPECT_FALSE(m::ActiveMapView);
    m::ActiveMapView = {};
    second.reset();
    m::MapDocument = document;
}

// A step that fails after the undo group began is told, and the group is ended: the next
// undoable step is one of its own.
TEST_F(Edition, ASelectScaleFailingHalfWayLeavesNoOpenGroup) {
    Undo().call("ClearTransactions");
    aerial->broken = true;
    boxes().expect(1);
    m::SelectScale("dld:MAP;1250");
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
    EXPECT_EQ(m::CurrentDatasourceGroup, "MAP") << "what was done before the failure stays";
    const double before = Zoom();
    View().call("ZoomTo", {Variant(3000.0), Variant(0.0), Variant(0.0)});
    Undo().call("Undo");
    EXPECT_DOUBLE_EQ(Zoom(), before) << "the zoom was a step of its own";
    EXPECT_EQ(m::CurrentDatasourceGroup, "MAP");

    // A scale that is no number fails before any group begins.
    boxes().expect(1);
    m::SelectScale("dld:MAP;big");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(vb::CBool(Undo().get("TransactionIsOpen")));
}

// The limits apply through the map control's zoom report: beyond them the scale is set back,
// at them it stays; ZOOMOUT and ZOOMIN follow the new scale.
TEST_F(Edition, TheScaleLimitsSetBackZoomsBeyondThem) {
    Ini("Tesmar Scale Limits", "MAP", " 500 , 10000 ");
    m::CurrentDatasourceGroup = "MAP";
    struct Case {
        double zoom, after;
        const char* zoomOut;
        const char* zoomIn;
    } const cases[] = {
        {20000, 1000, "ZOOMOUT False", "ZOOMIN True"}, {400, 1000, "ZOOMOUT True", "ZOOMIN False"},
        {500, 500, "ZOOMOUT True", "ZOOMIN False"},    {10000, 10000, "ZOOMOUT False", "ZOOMIN True"},
        {2000, 2000, "ZOOMOUT True", "ZOOMIN True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        View().put("Zoom", Variant(1000.0));
        library->calls.clear();
        View().put("Zoom", Variant(c.zoom));
        EXPECT_DOUBLE_EQ(Zoom(), c.after);
        EXPECT_FALSE(m::ScaleLimitGuard) << "the report of the setting back was taken";
        EXPECT_EQ(library->calls, (std::vector<std::string>{c.zoomOut, c.zoomIn}));
    }
    // Without an entry for the group no limit applies.
    m::CurrentDatasourceGroup = "AERIAL";
    library->calls.clear();
    View().put("Zoom", Variant(90000.0));
    EXPECT_DOUBLE_EQ(Zoom(), 90000);
    EXPECT_TRUE(library->calls.empty());
}

// The detail sheets' key with ignoreZoomOutLimit: no setting back above the zoom-out limit,
// still below the zoom-in limit.
TEST_F(Edition, TheDetailSheetsKeyMayIgnoreTheZoomOutLimit) {
    Ini("Tesmar Scale Limits", "DSMAP", "500,10000");
    m::CurrentDatasourceGroup = "MAP";
    View().put("Zoom", Variant(20000.0));
    HOOKS_MODULE::HookZoomed(*window_, View(), 1000, 20000, "DSMAP", true);
    EXPECT_DOUBLE_EQ(Zoom(), 20000);
    View().put("Zoom", Variant(300.0));
    HOOKS_MODULE::HookZoomed(*window_, View(), 20000, 300, "DSMAP", true);
    EXPECT_DOUBLE_EQ(Zoom(), 20000);
    EXPECT_FALSE(m::ScaleLimitGuard);
    View().put("Zoom", Variant(30000.0));
    HOOKS_MODULE::HookZoomed(*window_, View(), 20000, 30000, "DSMAP", false);
    EXPECT_DOUBLE_EQ(Zoom(), 20000) << "without the flag the zoom-out limit holds";
}

TEST_F(Edition, AllowedScaleTakesTheNearestStandardScale) {
    struct Case {
        const char* limits;
        const char* scales;
        double scale, allowed;
    } const cases[] = {
        {"200,5000", "500,1250,2500", 1000, 1250},
        {"200,5000", "500,1250,2500", 875, 500},
        {"200,5000", "500, META:Town:1250 ,2500", 1000, 1250},
        {"200,5000", "", 1000, 200},
        {"200,5000", "", 2600, 200},
        {"200,5000", "", 2700, 5000},
        {"200,5000", "abc,2500,", 2000, 2500},
        {"200,5000", "500,1250", 100000, 5000},
        {"", "500,1250", 1000, 1000},
        {"two,numbers", "500,1250", 1000, 1000},
        {"nan,5000", "inf,1250", 1000, 1000},
        {"200,5000", "inf,nan,1250", 1000, 1250},
    };
    m::CurrentDatasourceGroup = "MAP";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.limits) + " | " + c.scales + " | " + std::to_string(c.scale));
        Ini("Tesmar Scale Limits", "MAP", c.limits);
        Ini("Tesmar Scales", "MAP", c.scales);
        EXPECT_DOUBLE_EQ(m::AllowedScale(c.scale), c.allowed);
    }
    EXPECT_EQ(m::GetScaleListEntry(), "inf,nan,1250");
}

// The notice shows unless the view is at the current group's decision scale; only toolbars
// with a notice button are touched.
TEST_F(Edition, TheNoticeFollowsTheDecisionScale) {
    Ini("Tesmar Decision", "MAP", " 1 250 ");
    struct Case {
        const char* group;
        const char* restriction;
        double zoom;
        const char* caption;
    } const cases[] = {
        {"MAP", nullptr, 2500, "Non Operational View"},
        {"MAP", nullptr, 1250, ""},
        {"AERIAL", nullptr, 1250, "Non Operational View"},
        {"MAP", "Not for use", 1249, "Not for use"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.zoom));
        notice->fields["TextColor"] = Variant(std::int32_t{0});
        notice->fields["Caption"] = Variant::from_utf8("before");
        if (c.restriction) Ini("Tesmar Misc", "OpRestriction", c.restriction);
        m::CurrentDatasourceGroup = c.group;
        View().put("Zoom", Variant(c.zoom));
        m::UpdateOperationalNotice();
        EXPECT_EQ(notice->caption(), c.caption);
        EXPECT_EQ(notice->textColor(), *c.caption ? 255 : 0) << "the colour stays when the notice goes";
        EXPECT_NEAR(CentreX(), 300, Pixel()) << "the view pans to the stored position";
        EXPECT_EQ(other->caption(), "") << "no other button";
    }
}

// The group buttons at a point: those of the groups with an area there; a button of the
// detail sheets where a sheet of the current group lies.
TEST_F(Edition, GroupButtonsAreEnabledWhereTheirGroupsHaveAreas) {
    struct Case {
        double x, y;
        bool map, aerial;
    } const cases[] = {{500, 500, true, true}, {1500, 1500, false, true}, {9000, 9000, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x));
        m::EnableGroupButtonsAt(c.x, c.y, true);
        EXPECT_EQ(map->enabled(), c.map);
        EXPECT_EQ(aerial->enabled(), c.aerial);
        EXPECT_FALSE(detail->enabled());
    }
    // In view pixels: about the point under the view's centre (the control's frame aside),
    // where only AERIAL has an area.
    View().call("ZoomTo", {Variant(50.0), Variant(1500.0), Variant(1500.0)});
    const double centreX = window_->tvxView().Width() / 15 / 2, centreY = window_->tvxView().Height() / 15 / 2;
    m::EnableGroupButtonsAt(centreX + 0.4, centreY - 0.4, false);
    EXPECT_FALSE(map->enabled());
    EXPECT_TRUE(aerial->enabled());

    m::CurrentDatasourceGroup = "MAP";
    m::EnableGroupButtons("MAP:Base;DS;AERIAL:Photo;");
    EXPECT_TRUE(map->enabled());
    EXPECT_TRUE(aerial->enabled());
    EXPECT_TRUE(detail->enabled());
}

// The engine's document answering the areas at a point from a list of the test's.
class AreasAtPoint final : public ProxyDocument<AreasAtPoint> {
public:
    using ProxyDocument::ProxyDocument;
    std::vector<std::int32_t> areas;
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS*, com::VARIANT* result) {
        if (name != "AreasContaining") return std::nullopt;
        com::Ptr<fake_area_ids::FakeIntegers> list = com::make_object<fake_area_ids::FakeIntegers>();
        list->values = areas;
        edition_testing::DispatchValue(list).detach(result);
        return com::S_OK;
    }
};

// An area whose source the document does not hold is told and passed over; the others count.
TEST_F(Edition, AnAreaWithoutItsSourceIsToldAndPassedOver) {
    const com::Ptr<com::IDispatch> real = m::MapDocument;
    com::Ptr<AreasAtPoint> proxy = com::make_object<AreasAtPoint>(real);
    proxy->areas = {1, 9 << 16 | 1, SourceID("AERIAL:Photo") << 16 | 1};
    m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(proxy.get());
    boxes().expect(1, "Area / Datasource mismatch.  Please report this to your system administrator.");
    m::EnableGroupButtonsAt(0, 0, true);
    m::MapDocument = real;
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().size(), 1u);
    EXPECT_FALSE(map->enabled());
    EXPECT_TRUE(aerial->enabled());
}

// A form with two of the toolbar controls: the group buttons on one, the notice on the other.
class BarsForm final : public platform::forms::Form {
public:
    BarsForm() : Form("frmBars", platform::forms::ThisModule()) {}
    panelkit::ObToolbar* groups = nullptr;
    panelkit::ObToolbar* notices = nullptr;

protected:
    void createControls() override {
        groups = &add<panelkit::ObToolbar>("tbGroups");
        notices = &add<panelkit::ObToolbar>("tbNotice");
    }
};

// The members the edition drives are the toolbar control's own.
TEST_F(Edition, TheToolbarControlsButtonsTakeTheGroupsAndTheNotice) {
    BarsForm form;
    form.Load();
    const auto mapButton = form.groups->AddToggleButton("dld:MAP;1250", "", "Map");
    const auto aerialButton = form.groups->AddToggleButton("dld:AERIAL;5000", "", "Aerial");
    const auto zoomIn = form.groups->AddPushButton("ZOOMIN", "", "In");
    const auto noticeButton = form.notices->AddPanel("OpNotice", "Non Operational View");
    library->bars = {form.groups->dispatch(), form.notices->dispatch()};

    std::string group = "aerial";
    m::PressGroupButton(group);
    EXPECT_EQ(group, "AERIAL");
    EXPECT_FALSE(mapButton->Value());
    EXPECT_TRUE(aerialButton->Value());
    m::EnableGroupButtons("map:Roads;");
    EXPECT_TRUE(mapButton->Enabled());
    EXPECT_FALSE(aerialButton->Enabled());
    EXPECT_TRUE(zoomIn->Enabled());
    m::ShowOpNotice(true);
    EXPECT_EQ(noticeButton->Caption(), "Non Operational View");
    EXPECT_EQ(noticeButton->TextColor(), 255);
    m::ShowOpNotice(false);
    EXPECT_EQ(noticeButton->Caption(), "");
    EXPECT_EQ(zoomIn->Caption(), "In");
    library->bars.clear();
    form.Unload();
}

// Showing a group without undo, the first visible source naming the group, and the undo of one
// source's visibility pressing its group's button.
TEST_F(Edition, ShowingAndFindingTheGroup) {
    Ini("Tesmar Decision", "AERIAL", "5000");
    m::ShowDatasourceGroup("aerial", true);
    EXPECT_EQ(Visibilities(), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(m::CurrentDatasourceGroup, "aerial");
    EXPECT_TRUE(aerial->value());
    EXPECT_DOUBLE_EQ(Zoom(), 5000);
    m::ShowDatasourceGroup("MAP", true);
    EXPECT_DOUBLE_EQ(Zoom(), 10000) << "no decision entry";

    m::CurrentDatasourceGroup = "AERIAL";
    m::FindVisibleDatasourceGroup();
    EXPECT_EQ(m::CurrentDatasourceGroup, "MAP");

    // The standard edition has no group: its sources stay as they are.
    SetVisibilities({true, true, false, true, true});
    m::CurrentDatasourceGroup.clear();
    m::FindVisibleDatasourceGroup();
    m::ShowDatasourceGroup(m::CurrentDatasourceGroup, false);
    EXPECT_EQ(m::CurrentDatasourceGroup, "");
    EXPECT_EQ(Visibilities(), (std::vector<bool>{true, true, false, true, true}));

    m::UndoDatasourceVisibility(View(), -75, "AERIAL:Photo;True");
    EXPECT_TRUE(VisibleInView("AERIAL:Photo"));
    EXPECT_TRUE(aerial->value());
    EXPECT_FALSE(map->value());
}

// The main window's start takes [Tesmar Startup]: the group shown, the stored position and
// the scale; without Layer nothing of the edition happens.
TEST_F(Edition, TheMainWindowsStartTakesTheStartupSection) {
    m::ActiveViewForm = nullptr;
    SetVisibilities({true, true, true, true, true});
    window_->LoadEditionStart();
    EXPECT_EQ(Visibilities(), (std::vector<bool>{true, true, true, true, true}));

    Ini("Tesmar Startup", "Layer", "Map");
    Ini("Tesmar Startup", "X", "250.5");
    Ini("Tesmar Startup", "Y", "-40");
    Ini("Tesmar Startup", "Level", "2500");
    Ini("Tesmar Scales", "Map", "1250,META:Town:5000");
    window_->LoadEditionStart();
    EXPECT_EQ(m::CurrentDatasourceGroup, "Map");
    EXPECT_DOUBLE_EQ(m::StoredPositionX, 250.5);
    EXPECT_DOUBLE_EQ(m::StoredPositionY, -40);
    EXPECT_EQ(Visibilities(), (std::vector<bool>{false, true, true, false, false}));
    EXPECT_DOUBLE_EQ(Zoom(), 2500);
    EXPECT_NEAR(CentreX(), 250.5, Pixel());
    ASSERT_EQ(window_->ScaleListCount, 2);
    // Values beyond the numbers read as 0, as a value that is no number does; the scale is
    // held at the least zoom.
    Ini("Tesmar Startup", "X", "1e999");
    Ini("Tesmar Startup", "Level", "big");
    window_->LoadEditionStart();
    EXPECT_DOUBLE_EQ(m::StoredPositionX, 0);
    EXPECT_DOUBLE_EQ(Zoom(), m::MinZoomScale);
    EXPECT_EQ(window_->ScaleListCount, 2) << "rebuilt, not added to";
    EXPECT_EQ(window_->mnuScaleList(0).Caption(), "1:1250");
    EXPECT_EQ(window_->mnuScaleList(1).Caption(), "Town");
    EXPECT_EQ(window_->mnuScaleList(1).Tag(), "META:Town:5000");
}

}  // namespace
