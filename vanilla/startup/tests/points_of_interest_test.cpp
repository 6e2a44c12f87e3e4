// The points-of-interest window through the real main window, the engine's document, its
// undo and the attribute database made from the template: entries made from taps, renamed,
// deleted and undone, read back from the table; the list, the marker, the go-to and the
// book/sheet texts.
#include "vanilla/startup/tests/areas_testing.h"

#include <filesystem>

#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/GRIDREF_MODULE.h"
#include "vanilla/startup/frmPtsOfInterest.h"
#include "vanilla/startup/tests/toolbar_testing.h"

namespace {

using namespace areas_testing;
namespace dao = platform::dao;

class PointsOfInterest : public ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        const std::string path = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
        std::filesystem::remove(path);
        MDBGEN::MakeAttribsDatabase(path);
        ATTRMGR_MODULE::AttribsDB.reset();
        ATTRMGR_MODULE::InitAttribDatabase();
        ASSERT_TRUE(ATTRMGR_MODULE::AttribsDB);
        library_ = com::make_object<toolbar_testing::RecordingLibrary>();
        m::ObctrlsLibrary = com::Ptr<com::IDispatch>::retain_raw(library_.get());
        m::SetActiveViewForm(main_);
        keptEast_ = GRIDREF_MODULE::GridOriginEast;
        keptNorth_ = GRIDREF_MODULE::GridOriginNorth;
        // The national grid's false origin: 1,000 km west and 500 km south of the map's.
        GRIDREF_MODULE::GridOriginEast = -1E9;
        GRIDREF_MODULE::GridOriginNorth = -5E8;
        frmTrevast::MeasureDistance = false;
        Late(main_->View()).put("Zoom", Variant(1250.0));
    }
    void TearDown() override {
        if (window_ && window_->loaded()) window_->Unload();
        GRIDREF_MODULE::GridOriginEast = keptEast_;
        GRIDREF_MODULE::GridOriginNorth = keptNorth_;
        m::ObctrlsLibrary = {};
        m::SetActiveViewForm(nullptr);
        m::CurrentDatasourceGroup.clear();
        CONFIG_MODULE::UnitsLibrary().SetDistanceUnits(units::DISTANCE_METERS);
        ATTRMGR_MODULE::AttribsDB.reset();
        ProgramWindowTest::TearDown();
    }
    frmPtsOfInterest& Open() {
        main_->mnuViewPOI().click();
        window_ = &forms::ThisModule().instance<frmPtsOfInterest>();
        EXPECT_TRUE(window_->loaded());
        return *window_;
    }
    static void TapAt(double x, double y) { Document().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    static std::int32_t TapCount() { return vb::CLng(Document().get("TapCount")); }
    static Late Undo() { return Late(Document().get("Undo")); }
    // The table's rows as "Description@X,Y:Layer:ZoomLevel:BookSheet", by description.
    static std::string Rows() {
        return docdb_testing::sqlite3_cli(ATTRMGR_MODULE::AttribsDBPath,
                                          "SELECT group_concat(r, ' | ') FROM (SELECT Description || '@' || X || ',' || "
                                          "Y || ':' || Layer || ':' || ZoomLevel || ':' || BookSheet AS r FROM "
                                          "InterestPoints ORDER BY Description)");
    }
    // A create from the taps with the description typed.
    void Create(frmPtsOfInterest& w, const std::string& description) {
        boxes().expectInputBox(description);
        w.cmdCreate_Click();
    }
    std::vector<std::string> Shown(frmPtsOfInterest& w, std::int16_t column) {
        std::vector<std::string> cells;
        for (std::int32_t r = 1; r < w.grdPOI().Rows(); ++r) cells.push_back(w.grdPOI().TextMatrix(r, column));
        return cells;
    }
    std::int32_t MarkerCount() {
        const Late markers = ENGINECALL::ObjectOf(Document().get("Markers"));
        std::int32_t n = 0;
        markers.call("First");
        while (vb::CLng(markers.call("Next")) != -1) ++n;
        return n;
    }
    frmPtsOfInterest* window_ = nullptr;
    com::Ptr<toolbar_testing::RecordingLibrary> library_;
    double keptEast_ = 0, keptNorth_ = 0;
};

// An empty table: the heading only, the entry buttons greyed, no marker; the distance flag
// and the toolbar's DISTANCEMEASURE set while open and put back on closing, whatever the
// user did meanwhile.
TEST_F(PointsOfInterest, AnEmptyListAndTheMeasureFlagPutBack) {
    struct Case {
        bool before, meanwhile;
    } const cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    m::SaveLayout = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + "/" + std::to_string(c.meanwhile));
        library_->calls.clear();
        frmTrevast::MeasureDistance = c.before;
        frmPtsOfInterest& w = Open();
        EXPECT_EQ(w.Caption(), "Saved Views");
        EXPECT_EQ(w.grdPOI().Rows(), 1);
        EXPECT_EQ(w.CurrentRow, -1);
        EXPECT_FALSE(w.cmdGoTo().Enabled());
        EXPECT_FALSE(w.cmdDelete().Enabled());
        EXPECT_FALSE(w.cmdEdit().Enabled());
        EXPECT_FALSE(w.cmdCreate().Enabled());
        EXPECT_EQ(w.MarkerSerial, 0);
        EXPECT_EQ(MarkerCount(), 0);
        EXPECT_TRUE(frmTrevast::MeasureDistance);
        frmTrevast::MeasureDistance = c.meanwhile;
        w.Unload();
        EXPECT_EQ(frmTrevast::MeasureDistance, c.before);
        const std::string put = std::string("ObSetFunctionState Nothing DISTANCEMEASURE ") + (c.before ? "True" : "False");
        EXPECT_EQ(library_->calls,
                  (std::vector<std::string>{"ObSetFunctionState Nothing DISTANCEMEASURE True", put}));
    }
    EXPECT_NE(INIFILE_MODULE::GetINIFileString("Dialogs", frmPtsOfInterest::kPlacement, ""), "");
    m::SaveLayout = false;
}

// Create, edit and delete read back from the table, and each undone; the tap at index 0 is
// the entry's, only that tap goes; the list follows, sorted by description, and the marker
// follows the selected entry.
TEST_F(PointsOfInterest, CreateEditDeleteAndTheirUndo) {
    frmPtsOfInterest& w = Open();
    m::CurrentDatasourceGroup = "Map";
    TapAt(1000, 2000);
    TapAt(334700000, 356300000);  // the most recent: index 0
    w.Signal().setText("TAPSMENU");
    EXPECT_TRUE(w.cmdCreate().Enabled());
    Create(w, "Quay");
    EXPECT_EQ(boxes().inputBoxes().back().prompt, "Please enter a value.");
    EXPECT_EQ(boxes().inputBoxes().back().title, "Enter Description of Saved View");
    EXPECT_EQ(Rows(), "Quay@334700000.0,356300000.0:Map:1250.0:Book: SJ3456/73");
    EXPECT_EQ(TapCount(), 1);
    std::int32_t tag = vb::CLng(Undo().get("Tag"));
    EXPECT_EQ(tag, -63);
    EXPECT_EQ(UNDO_MODULE::UndoTagToText(tag), "Create Point of Interest");
    Create(w, "Harbour");
    EXPECT_EQ(TapCount(), 0);
    EXPECT_EQ(Shown(w, 0), (std::vector<std::string>{"Harbour", "Quay"}));
    EXPECT_EQ(Shown(w, 1), (std::vector<std::string>{"Book: SV0000/00", "Book: SJ3456/73"}));
    // The selected entry is the first row, marked at its position.
    EXPECT_EQ(w.SelectedDescription, "Harbour");
    EXPECT_DOUBLE_EQ(w.SelectedX, 1000);
    EXPECT_DOUBLE_EQ(w.SelectedY, 2000);
    EXPECT_EQ(w.SelectedDatasource, "Map");
    EXPECT_DOUBLE_EQ(w.SelectedZoom, 1250);
    EXPECT_NE(w.MarkerSerial, 0);
    EXPECT_EQ(MarkerCount(), 1);
    EXPECT_TRUE(w.cmdDelete().Enabled());
    // Another row chosen: the marker moves, no second one.
    w.grdPOI().setRow(2);
    w.grdPOI_Click();
    EXPECT_EQ(w.SelectedDescription, "Quay");
    EXPECT_EQ(MarkerCount(), 1);

    struct Step {
        const char* what;
        std::function<void()> run;
        const char* after;
        const char* undone;  // nullptr: not undoable
    } const steps[] = {
        {"rename",
         [&] {
             boxes().expectInputBox("Pier");
             w.cmdEdit_Click();
         },
         "Harbour@1000.0,2000.0:Map:1250.0:Book: SV0000/00 | Pier@334700000.0,356300000.0:Map:1250.0:Book: SJ3456/73",
         nullptr},
        {"delete",
         [&] {
             w.grdPOI().setRow(1);
             w.grdPOI_SelChange();
             boxes().expect(6, "Are you sure you want to delete the Point of Interest with description 'Harbour'?");
             w.DeletePOI();
         },
         "Pier@334700000.0,356300000.0:Map:1250.0:Book: SJ3456/73",
         "Harbour@1000.0,2000.0:Map:1250.0:Book: SV0000/00 | Pier@334700000.0,356300000.0:Map:1250.0:Book: SJ3456/73"},
        {"delete refused",
         [&] {
             boxes().expect(7, "'Harbour'");
             w.DeletePOI();
         },
         "Harbour@1000.0,2000.0:Map:1250.0:Book: SV0000/00 | Pier@334700000.0,356300000.0:Map:1250.0:Book: SJ3456/73",
         nullptr},
        {"create",
         [&] {
             TapAt(5000, 6000);
             Create(w, "Slip");
         },
         "Harbour@1000.0,2000.0:Map:1250.0:Book: SV0000/00 | Pier@334700000.0,356300000.0:Map:1250.0:Book: SJ3456/73 | "
         "Slip@5000.0,6000.0:Map:1250.0:Book: SV0000/00",
         "Harbour@1000.0,2000.0:Map:1250.0:Book: SV0000/00 | Pier@334700000.0,356300000.0:Map:1250.0:Book: SJ3456/73"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        EXPECT_EQ(Rows(), s.after);
        EXPECT_EQ(boxes().pending(), 0u);
        if (!s.undone) continue;
        // The Undo item names the step by its tag.
        std::int32_t last = vb::CLng(Undo().get("Tag"));
        EXPECT_EQ(UNDO_MODULE::UndoTagToText(last),
                  std::string_view(s.what) == "delete" ? "Delete Point of Interest" : "Create Point of Interest");
        EXPECT_EQ(vb::CStr(main_->mnuEditUndo().get("Caption")), "Undo " + UNDO_MODULE::UndoTagToText(last));
        const std::int32_t serial = vb::CLng(Undo().get("Serial"));
        main_->mnuEditUndo().click();
        EXPECT_LT(vb::CLng(Undo().get("Serial")), serial);
        EXPECT_EQ(Rows(), s.undone);
        // The list follows the rows put back.
        EXPECT_EQ(w.grdPOI().Rows(), 3);
    }
}

// The refusals: no tap, an empty or cancelled description (nothing stored), a second entry
// of the same description at the same position (the table's key refuses it, and its undo
// group is ended, so the next step is undone alone), a rename to an empty text.
TEST_F(PointsOfInterest, RefusedCreatesLeaveNothingOpen) {
    frmPtsOfInterest& w = Open();
    boxes().expect(1, "You must place a tap to create a Point of Interest.");
    w.cmdCreate_Click();
    EXPECT_EQ(boxes().boxes().back().style(), 16);
    TapAt(1000, 2000);
    for (const std::optional<std::string>& answer : {std::optional<std::string>(""), std::optional<std::string>()}) {
        boxes().expectInputBox(answer);
        w.cmdCreate_Click();
    }
    EXPECT_EQ(Rows(), "");
    EXPECT_EQ(TapCount(), 1);
    Create(w, "Quay");
    TapAt(1000, 2000);
    const std::int32_t serial = vb::CLng(Undo().get("Serial"));
    boxes().expect(1, "Could not create Point of Interest: ");
    Create(w, "Quay");
    EXPECT_NE(boxes().boxes().back().text.find(dao::error_text(dao::err::DuplicateKey)), std::string::npos)
        << boxes().boxes().back().text;
    EXPECT_EQ(boxes().boxes().back().style(), 16);
    EXPECT_EQ(TapCount(), 1);
    EXPECT_EQ(Rows(), "Quay@1000.0,2000.0::1250.0:Book: SV0000/00");
    EXPECT_EQ(vb::CLng(Undo().get("Serial")), serial);
    // The next undoable step is a transaction of its own: undoing it leaves Quay.
    Create(w, "Slip");
    EXPECT_EQ(Rows(), "Quay@1000.0,2000.0::1250.0:Book: SV0000/00 | Slip@1000.0,2000.0::1250.0:Book: SV0000/00");
    main_->mnuEditUndo().click();
    EXPECT_EQ(Rows(), "Quay@1000.0,2000.0::1250.0:Book: SV0000/00");
    // An empty rename changes nothing.
    boxes().expectInputBox("");
    w.cmdEdit_Click();
    EXPECT_EQ(Rows(), "Quay@1000.0,2000.0::1250.0:Book: SV0000/00");
    EXPECT_EQ(boxes().pending(), 0u);
}

// A tap at a position the list shows in fewer digits than it has is still found again by the
// values read from the list.
TEST_F(PointsOfInterest, AnEntryAtAnyPositionCanBeDeleted) {
    frmPtsOfInterest& w = Open();
    TapAt(1234.5678901234567, 98765.432109876543);
    Create(w, "Odd");
    ASSERT_EQ(w.grdPOI().Rows(), 2);
    boxes().expect(6, "'Odd'");
    w.DeletePOI();
    EXPECT_EQ(Rows(), "");
    EXPECT_EQ(w.grdPOI().Rows(), 1);
}

// Go to: the active view at the saved zoom, centred on the saved position, in one step.
TEST_F(PointsOfInterest, GoToZoomsTheActiveViewOnTheEntry) {
    frmPtsOfInterest& w = Open();
    const Late view(main_->View());
    view.put("Zoom", Variant(2500.0));
    TapAt(40000, 30000);
    Create(w, "Quay");
    view.put("Zoom", Variant(10000.0));
    view.call("PanTo", {Variant(0.0), Variant(0.0)});
    const auto shown = [&] {
        return std::vector<double>{vb::CDbl(view.get("Zoom")), vb::CDbl(view.get("Left")), vb::CDbl(view.get("Bottom"))};
    };
    const std::vector<double> before = shown();
    w.grdPOI_DblClick();
    const std::vector<double> gone = shown();
    EXPECT_NE(gone, before);
    EXPECT_NEAR(gone[0], 2500, 1E-6);
    // The view's own zoom-to of the entry, from where the view was: the same place.
    view.put("Zoom", Variant(10000.0));
    view.call("PanTo", {Variant(0.0), Variant(0.0)});
    view.call("ZoomTo", {Variant(2500.0), Variant(40000.0), Variant(30000.0)});
    EXPECT_EQ(shown(), gone);
    // With no entry selected nothing moves and nothing is said.
    boxes().expect(6, "'Quay'");
    w.DeletePOI();
    w.cmdGoTo_Click();
    EXPECT_EQ(shown(), gone);
    EXPECT_EQ(boxes().pending(), 0u);
}

// The window's words: a new distance unit titles the X and Y columns anew; the databases
// closed hide the window and let the file go, opened again bind and show it.
TEST_F(PointsOfInterest, TheWindowsWords) {
    frmPtsOfInterest& w = Open();
    TapAt(12345, 6789);
    Create(w, "Quay");
    struct Case {
        units::DistanceType unit;
        const char* x;
        const char* y;
        const char* shown;
    } const cases[] = {{units::DISTANCE_MILLIMETERS, "X (mm)", "Y (mm)", "12345.0"},
                       {units::DISTANCE_METERS, "X (m)", "Y (m)", "12.3"}};
    for (const Case& c : cases) {
        CONFIG_MODULE::UnitsLibrary().SetDistanceUnits(c.unit);
        w.Signal().setText("UNITS");
        EXPECT_EQ(w.grdPOI().TextMatrix(0, 2), c.x);
        EXPECT_EQ(w.grdPOI().TextMatrix(0, 3), c.y);
        EXPECT_EQ(w.grdPOI().TextMatrix(1, 2), c.shown);
    }
    w.Signal().setText("closedatabases");
    EXPECT_EQ(w.POIData().DatabaseName(), "");
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Signal().Text(), "");
    w.Signal().setText("OPENDATABASES");
    EXPECT_EQ(w.POIData().DatabaseName(), ATTRMGR_MODULE::AttribsDBPath);
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.grdPOI().Rows(), 2);
    // Another entry written meanwhile shows at the next REFRESH.
    ATTRMGR_MODULE::AttribsDB->execute("INSERT INTO InterestPoints (Description, X, Y) VALUES ('Beach', 1, 2)");
    w.Signal().setText("REFRESH");
    EXPECT_EQ(Shown(w, 0), (std::vector<std::string>{"Beach", "Quay"}));
}

// An attribute database without the table: the opening says why and offers no entry; the
// program goes on. The window keeps its designed size as its least.
TEST_F(PointsOfInterest, AListThatCannotBeReadAndTheLeastSize) {
    ATTRMGR_MODULE::AttribsDB->execute("DROP TABLE InterestPoints");
    boxes().expect(1, "InterestPoints");
    frmPtsOfInterest& w = Open();
    EXPECT_EQ(boxes().boxes().back().style(), 16);
    EXPECT_FALSE(w.cmdEdit().Enabled());
    EXPECT_FALSE(w.cmdDelete().Enabled());
    EXPECT_FALSE(w.cmdGoTo().Enabled());
    boxes().expect(1, "InterestPoints");
    w.Signal().setText("REFRESH");
    EXPECT_EQ(boxes().pending(), 0u);

    const double width = w.Width(), height = w.Height();
    EXPECT_EQ(w.MinWidth, static_cast<std::int32_t>(width));
    w.Move(w.Left(), w.Top(), width - 1500, height - 900);
    EXPECT_EQ(w.Width(), width);
    EXPECT_EQ(w.Height(), height);
    w.Move(w.Left(), w.Top(), width + 1500, height + 900);
    const double pixel = 15;
    EXPECT_EQ(w.grdPOI().Width(), w.ScaleWidth() - w.grdPOI().Left() - 5 * pixel);
    EXPECT_EQ(w.grdPOI().Height(), w.ScaleHeight() - w.grdPOI().Top() - w.pnlButtons().Height() - 10 * pixel);
    EXPECT_EQ(w.pnlButtons().Top(), w.grdPOI().Top() + w.grdPOI().Height() + 5 * pixel);
}

// Book/sheet texts: the 1 km square and the 100 m column and row inside it; a position off
// the grid gives six stars.
TEST_F(PointsOfInterest, BookSheetTexts) {
    struct Case {
        double x, y;
        const char* text;
    } const cases[] = {
        {334700000, 356300000, "Book: SJ3456/73"},
        {334000000, 356000000, "Book: SJ3456/00"},
        {334999999, 356999999, "Book: SJ3456/99"},
        {1000000, 1000000, "Book: SV0101/00"},
        {-1000000001, 0, "Book: ******"},
    };
    for (const Case& c : cases) {
        const std::string text = frmPtsOfInterest::BuildBookSheet(c.x, c.y);
        if (std::string_view(c.text).ends_with("******"))
            EXPECT_TRUE(text.starts_with(c.text)) << text;
        else
            EXPECT_EQ(text, c.text) << c.x << "," << c.y;
    }
}

// The window with a few entries, as the user sees it.
TEST_F(PointsOfInterest, TheWindowWithEntriesLooksAsTheGolden) {
    frmPtsOfInterest& w = Open();
    m::CurrentDatasourceGroup = "Map";
    for (const auto& [x, y, name] : {std::tuple{334700000.0, 356300000.0, "Quay"}, std::tuple{1000.0, 2000.0, "Harbour"},
                                     std::tuple{5000000.0, 6000000.0, "Lighthouse steps"}}) {
        TapAt(x, y);
        Create(w, name);
    }
    // The taps all used: Create greyed.
    w.Signal().setText("TAPSMENU");
    EXPECT_FALSE(w.cmdCreate().Enabled());
    w.Move(0, 0);
    forms::doEvents();
    // The list holds the focus, as after a click on it.
    w.grdPOI().SetFocus();
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(w.widget()), "points_of_interest"));
}

}  // namespace
