// The map control's feature, area and edit reports as the main window handles them: the
// rows of the area tables read back from the document database after each report.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/calcarea_testing.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

// A stand-in for the dimension window: the words it is sent and the dimension the window
// could read at each.
class RecordingDimension : public forms::Form {
public:
    RecordingDimension() : Form("frmDimension", forms::ThisModule()) { Load(); }
    std::vector<std::string> words;
    std::vector<bool> hadFeature;

protected:
    void Signal_Change() override {
        const std::string word = Signal().Text();
        // Broadcasts to every form are not the window's business here.
        if (word == "Refresh" || word == "FreePending") {
            words.push_back(word);
            hadFeature.push_back(bool(TREVAST_MODULE::TargetDimension));
        }
        if (!word.empty()) Signal().setText("");
    }
};

class FeatureReports : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Each change of the taps shows their distance in the user's unit.
        makeUnitsLibraryOnce();
        shownBefore = boxes().boxes().size();
    }
    // The boxes shown since the set-up (which may have told of the units' translations).
    std::size_t Shown() { return boxes().boxes().size() - shownBefore; }
    std::size_t shownBefore = 0;
    void TearDown() override {
        feature = com::Late();
        MainWindowTest::TearDown();
    }
    frmTrevast& Window() { return *window_; }
    com::Late Document() const { return com::Late(TREVAST_MODULE::MapDocument); }

    // A feature of the class in area 1 through the window's relays (its row made), with
    // its points; texts get their text first.
    com::Late NewFeature(std::int32_t classID, std::vector<std::array<double, 2>> points,
                         const std::string& text = {}) {
        const Variant made = Document().call("NewFeature", {Variant(classID)});
        const com::Late f = ENGINECALL::ObjectOf(made);
        if (!text.empty()) {
            f.call("MoveTo", {Variant(points[0][0]), Variant(points[0][1])});
            f.put("Text", Variant::from_utf8(text));
        } else {
            for (const auto& p : points) f.call("AppendPoint", {Variant(p[0]), Variant(p[1]), Variant(0.0)});
        }
        f.put("AreaID", Variant(std::int32_t{1}));
        Document().call("AddFeature", {made});
        return f;
    }
    static std::int32_t Id(const com::Late& f) { return vb::CLng(f.get("ID")); }

    // The StateFlags of the feature's row in area 1's table as sqlite3 reads the database file;
    // none without a row.
    static std::optional<std::int32_t> RowFlags(std::int32_t id) {
        const std::string out = docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath, "SELECT StateFlags FROM Area0x00000001 WHERE FeatureID = " + std::to_string(id));
        if (out.empty()) return std::nullopt;
        return std::stoi(out);
    }
    static int AreaRows() {
        return std::stoi(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath, "SELECT COUNT(*) FROM Area0x00000001"));
    }
    bool RowModified(std::int32_t id) {
        const std::optional<std::int32_t> flags = RowFlags(id);
        return flags && (*flags & FEATURES_MODULE::FlagModified) != 0;
    }
    // The X of the text's gazetteer row.
    static double MapTextX(std::int32_t id) {
        const std::string out = docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath, "SELECT X FROM MapText WHERE AreaID = 1 AND FeatureID = " + std::to_string(id));
        return out.empty() ? -1 : std::stod(out);
    }
    bool HasAreasRow(std::int32_t id) {
        const std::array<Variant, 1> key{Variant(id)};
        return !DBMGR_MODULE::TrevastDB
                    ->open_recordset("SELECT AreaID FROM Areas WHERE AreaID = ?", dao::Database::Kind::Dynaset, 0, key)
                    ->eof();
    }

    // The engine's handle of a feature while it reports one of its own events: `trigger` makes
    // the engine raise `event`, whose first report goes to `body` with the handle found at
    // `argument` in place of the window's relay; every other report reaches the relay.
    void WithHandle(const char* event, std::size_t argument, const std::function<void()>& trigger,
                    const std::function<void(std::int32_t)>& body) {
        bool ran = false;
        forms::HostedControl& control = Window().tvxView();
        control.ObjectEvent = [&](const std::string& name, std::vector<Variant>& args) {
            if (ran || name != event || args.size() <= argument) return Window().tvxView_ObjectEvent(name, args);
            ran = true;
            body(vb::CLng(args[argument]));
        };
        trigger();
        control.ObjectEvent = [this](const std::string& name, std::vector<Variant>& args) {
            Window().tvxView_ObjectEvent(name, args);
        };
        EXPECT_TRUE(ran) << event;
    }
    // The handle of a feature in an area, lent while the engine reports a move of it.
    void WithFeatureHandle(const com::Late& f, const std::function<void(std::int32_t)>& body) {
        WithHandle("UpdateFeature", 1, [&] { f.call("TranslateBy", {Variant(10.0), Variant(0.0)}); }, body);
    }
    void Report(std::int32_t code, std::int32_t lp) {
        std::int32_t info = code, parent = 0, index = 0;
        Window().tvxView_UpdateFeature(info, lp, parent, index);
    }

    com::Late feature;
};

// Each feature report on a text: whether its row is marked modified, its gazetteer row
// rewritten and the area calculator refreshed.
TEST_F(FeatureReports, EachFeatureReportKeepsTheRowsItsCodeNames) {
    OpenWindowDocument();
    struct Case {
        const char* name;
        std::int32_t code;
        bool modified, textRow, calculator;
    };
    const Case cases[] = {
        {"PointMoved", frmTrevast::kFeaturePointMoved, true, true, false},
        {"Changed", frmTrevast::kFeatureChanged, true, true, true},
        {"Moved", frmTrevast::kFeatureMoved, true, true, false},
        {"CrossEdge", frmTrevast::kFeatureCrossEdge, true, false, true},
        {"Created (By Undo)", frmTrevast::kFeatureCreatedByUndo, false, false, false},
        {"Changed (By Undo)", frmTrevast::kFeatureChangedByUndo, false, true, true},
        {"an unknown code", 0x60003, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feature = NewFeature(0x3E0000, {{{100, 100}}}, "Mill Lane");
        const std::int32_t id = Id(feature);
        ASSERT_TRUE(RowFlags(id));
        ASSERT_FALSE(RowModified(id));
        const double before = MapTextX(id);
        ASSERT_EQ(before, 100);
        RecordingCalcArea calculator;
        // The move itself is not handed on: only the report under test reaches the window.
        WithFeatureHandle(feature, [&](std::int32_t lp) { Report(c.code, lp); });
        EXPECT_EQ(RowModified(id), c.modified);
        EXPECT_EQ(MapTextX(id), c.textRow ? 110 : 100);
        EXPECT_EQ(calculator.words.empty(), !c.calculator);
        feature = com::Late();
    }
    EXPECT_EQ(Shown(), 0u);
}

// While the engine undoes, a report other than the three undo codes is told and still handled.
TEST_F(FeatureReports, AChangeDuringAnUndoIsToldAndStillKeepsTheRow) {
    OpenWindowDocument();
    feature = NewFeature(0xB0000, {{{100, 100}}});
    const std::int32_t id = Id(feature);
    std::int32_t code = frmTrevast::kUndoStarted, manager = 0;
    Window().tvxView_NewUndo(code, manager);
    ASSERT_EQ(UNDO_MODULE::GetUndoState(), 2);
    boxes().expect(1, "Invalid notification during undo!  393223");
    WithFeatureHandle(feature, [&](std::int32_t lp) { Report(frmTrevast::kFeatureChanged, lp); });
    ASSERT_EQ(Shown(), 1u);
    EXPECT_EQ(boxes().boxes().back().style(), 4144u);
    EXPECT_TRUE(RowModified(id));
    // The undo codes themselves are expected then.
    WithFeatureHandle(feature, [&](std::int32_t lp) { Report(frmTrevast::kFeatureChangedByUndo, lp); });
    EXPECT_EQ(Shown(), 1u);
    code = frmTrevast::kUndoEnded;
    Window().tvxView_NewUndo(code, manager);
}

// The point edits: the row follows each, the area calculator all but the cycle and the
// reversal. The engine's own reports where a script can make them, the cycle raised with
// the feature's handle.
TEST_F(FeatureReports, ThePointEditsMarkTheRowAndRefreshTheCalculatorButCycleAndReversal) {
    OpenWindowDocument();
    struct Case {
        const char* name;
        std::function<void(const com::Late&)> edit;
        bool calculator;
    };
    const Case cases[] = {
        {"moved", [](const com::Late& f) {
             f.call("MovePointTo", {Variant(150.0), Variant(120.0), Variant(0.0), Variant(std::int32_t{1})});
         }, true},
        {"reversed", [](const com::Late& f) { f.call("ReversePoints"); }, false},
        {"cycled", [&](const com::Late& f) {
             WithFeatureHandle(f, [&](std::int32_t lp) {
                 std::int32_t shift = 1;
                 Window().tvxView_FeaturePointsCycled(lp, shift);
             });
         }, false},
        {"added", [&](const com::Late& f) {
             WithFeatureHandle(f, [&](std::int32_t lp) {
                 std::int32_t first = 1, count = 1;
                 Window().tvxView_FeaturePointsAdded(lp, first, count);
             });
         }, true},
        {"deleted", [&](const com::Late& f) {
             WithFeatureHandle(f, [&](std::int32_t lp) {
                 std::int32_t first = 1, count = 1;
                 Window().tvxView_FeaturePointsDeleted(lp, first, count);
             });
         }, true},
        {"added from another", [&](const com::Late& f) {
             WithFeatureHandle(f, [&](std::int32_t lp) {
                 std::int32_t index = 1, count = 2, parent = 0, from = 0;
                 Window().tvxView_FeaturePointsAddedFrom(lp, index, count, parent, from);
             });
         }, true},
        {"closed", [&](const com::Late& f) {
             WithFeatureHandle(f, [&](std::int32_t lp) {
                 bool closed = true;
                 Window().tvxView_FeatureClosedFlagChanged(lp, closed);
             });
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feature = NewFeature(0xA0000, {{{100, 100}}, {{200, 100}}, {{200, 200}}});
        const std::int32_t id = Id(feature);
        ASSERT_FALSE(RowModified(id));
        RecordingCalcArea calculator;
        c.edit(feature);
        EXPECT_TRUE(RowModified(id));
        EXPECT_EQ(calculator.words.empty(), !c.calculator);
        feature = com::Late();
    }
}

// Created for an annotation adds no row; a report without a feature is passed over.
TEST_F(FeatureReports, AnAnnotationGetsNoRow) {
    OpenWindowDocument();
    const int before = AreaRows();
    const com::Late area(Document().get("Area", {Variant(std::int32_t{1})}));
    area.call("SetAnnotation", {Variant::from_utf8("note"), Variant(std::int16_t{0}), Variant(std::int16_t{0}),
                                Variant(100.0), Variant(100.0)});
    EXPECT_EQ(AreaRows(), before);
    std::vector<Variant> args{Variant(frmTrevast::kFeatureCreated), Variant(std::int32_t{0}),
                              Variant(std::int32_t{0}), Variant(std::int32_t{0})};
    Window().tvxView().ObjectEvent.raise(-1, "UpdateFeature", args);
    EXPECT_EQ(AreaRows(), before);
    EXPECT_EQ(Shown(), 0u);
}

// A dimension freed or changed: the dimension window is told while the dimension is the
// current one, which is cleared afterwards.
TEST_F(FeatureReports, TheDimensionWindowHearsOfItsDimension) {
    OpenWindowDocument();
    RecordingDimension dimension;
    // A new dimension's report, under the code given.
    const auto report = [&](std::int32_t code, double y) {
        Document().call("TapsClear");
        for (double x : {200.0, 260.0}) Document().call("TapAt", {Variant(x), Variant(y), Variant(1e308)});
        WithHandle("UpdateFeature", 1,
                   [&] { feature = ENGINECALL::ObjectOf(Document().call("CreateDimension", {Variant(std::int16_t{0})})); },
                   [&](std::int32_t lp) { Report(code, lp); });
        EXPECT_TRUE(feature);
    };
    // A document whose laser was never used: its bilateration table is empty.
    const std::string attribs = DBMGR_MODULE::DocDBPath + "ATTRIBS.MDB";
    std::filesystem::remove(attribs);
    MDBGEN::MakeAttribsDatabase(attribs);
    ATTRMGR_MODULE::AttribsDB = platform::dao::Engine::instance().open(attribs);
    std::vector<std::int32_t> uncaught;
    forms::setUncaughtErrorHandler([&](const vb::VbError& e) { uncaught.push_back(e.number()); });
    report(frmTrevast::kDimensionChanged, 200);
    EXPECT_EQ(dimension.words, std::vector<std::string>{"Refresh"});
    EXPECT_TRUE(uncaught.empty());
    // One of the laser's pair is the laser's business.
    Document().call("TapsClear");
    for (double x : {200.0, 260.0}) Document().call("TapAt", {Variant(x), Variant(250.0), Variant(1e308)});
    WithHandle("UpdateFeature", 1, [&] { Document().call("CreateDimension", {Variant(std::int16_t{0})}); },
               [&](std::int32_t lp) {
                   const com::Late made = ENGINECALL::ObjectOf(Window().View().call("LongToObject", {Variant(lp)}));
                   ATTRMGR_MODULE::AttribsDB->execute(
                       "INSERT INTO LaserBilat (noBilats, Dim1AID, Dim1FID) VALUES (1, " +
                       std::to_string(vb::CLng(made.get("AreaID"))) + ", " + std::to_string(Id(made)) + ")");
                   Report(frmTrevast::kDimensionChanged, lp);
               });
    EXPECT_EQ(dimension.words, std::vector<std::string>{"Refresh"});
    ATTRMGR_MODULE::AttribsDB.reset();
    report(frmTrevast::kFeatureFreePending, 300);
    EXPECT_EQ(dimension.words, (std::vector<std::string>{"Refresh", "FreePending"}));
    EXPECT_EQ(dimension.hadFeature, (std::vector<bool>{true, true}));
    EXPECT_FALSE(TREVAST_MODULE::TargetDimension);
}

// The protection report: one exclamation box whose text says why, read-only first.
TEST_F(FeatureReports, ARefusedEditGetsOneMessageSayingWhy) {
    OpenWindowDocument();
    // As the box shows them: its line breaks as blanks.
    const std::string readOnly = "The document is currently read only. Clear the Read-Only item on the File menu to "
                                 "allow changes to be made.";
    const std::string locked = "This feature is currently locked and cannot be modified";
    const std::string outside = "Feature cannot be modified since it lies outside the loaded write permission area "
                                "or is within 2m of the edge.";
    struct Case {
        bool readOnly;
        std::int32_t code;
        std::string text;
    };
    const Case cases[] = {
        {true, 0x3D0006, readOnly},   {true, 0x3D000A, readOnly}, {false, 0x3D0006, locked},
        {false, 0x3D0007, outside},   {false, 0x3D0008, outside},
        {false, 0x3D000A, "Error: Unrecognised pv code (3D000A)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TREVAST_MODULE::DocumentReadOnly = c.readOnly;
        boxes().expect(1);
        std::vector<Variant> args{Variant(c.code), Variant(std::int32_t{0})};
        Window().tvxView().ObjectEvent.raise(-1, "ProtectionViolation", args);
        ASSERT_FALSE(boxes().boxes().empty());
        EXPECT_EQ(boxes().boxes().back().text, c.text);
        EXPECT_EQ(boxes().boxes().back().style(), 48u);
    }
    TREVAST_MODULE::DocumentReadOnly = false;
    EXPECT_EQ(Shown(), std::size(cases));

    // A feature the engine has not placed in an area yet is a new one; one in an area is not.
    feature = NewFeature(0xB0000, {{{100, 100}}});
    const auto violation = [&](std::int32_t lp) {
        std::int32_t code = 0x3D0007;
        Window().tvxView_ProtectionViolation(code, lp);
    };
    boxes().expect(1, outside);
    WithFeatureHandle(feature, violation);
    const Variant made = Document().call("NewFeature", {Variant(std::int32_t{0xB0000})});
    com::Late(ENGINECALL::ObjectOf(made)).call("AppendPoint", {Variant(300.0), Variant(300.0), Variant(0.0)});
    boxes().expect(1, "New features must lie fully within the loaded write permission area, and be at least 2m "
                      "from the write permission edge.");
    WithHandle("AssignFeature", 1, [&] { Document().call("AddFeature", {made}); }, violation);
    EXPECT_EQ(boxes().pending(), 0u);
}

// The area reports: a new area's row, a refused one handing the id 0 back, a removal's last
// loaded area, the table opened only on its own code.
TEST_F(FeatureReports, TheAreaReportsKeepTheAreaRowsAndAnswerThroughTheId) {
    OpenWindowDocument();
    const auto raise = [&](std::int32_t code, const std::string& name, std::int32_t id) {
        std::vector<Variant> args{Variant(code), Variant::from_utf8(name), Variant(id)};
        Window().tvxView().ObjectEvent.raise(-1, "UpdateArea", args);
        return vb::CLng(args[2]);
    };
    const com::Late area(Document().call(
        "NewAreaIn", {Variant::from_utf8("Sheet"), Variant(std::int32_t{0}), Variant(std::int32_t{65535})}));
    ASSERT_TRUE(area);
    const std::int32_t id = vb::CLng(area.get("AreaID"));
    EXPECT_TRUE(HasAreasRow(id));
    EXPECT_EQ(IMPORT_MODULE::LoadedArea, id);

    // The same name again, declined: the id goes back as 0 and no row is made.
    boxes().expect(7, "Area called 'Sheet' already exists");
    EXPECT_EQ(raise(frmTrevast::kAreaCreated, "Sheet", id + 1), 0);
    EXPECT_FALSE(HasAreasRow(id + 1));
    EXPECT_EQ(IMPORT_MODULE::LoadedArea, 0);

    std::int32_t one = 1;
    AREAS_MODULE::OpenAreaTable(one);
    EXPECT_EQ(raise(0x2000A, "", id), id);
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 1) << "an emptied area's report opens nothing";
    EXPECT_EQ(raise(frmTrevast::kAreaOpened, "", id), id);
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, id);

    EXPECT_EQ(vb::CLng(Document().call("UnloadArea", {Variant(id)})), 0);
    EXPECT_FALSE(HasAreasRow(id));
    EXPECT_EQ(IMPORT_MODULE::LoadedArea, IMPORT_MODULE::NoArea);
    EXPECT_EQ(boxes().pending(), 0u);
}

// The engine's questions: the hooks' answers go back through the arguments; OperationStart
// and OperationEnd change nothing.
TEST_F(FeatureReports, TheEnginesQuestionsAreAnsweredThroughTheArguments) {
    OpenWindowDocument();
    std::vector<Variant> validation{Variant(std::int32_t{0x1F0003}), Variant(std::int32_t{0})};
    Window().tvxView().ObjectEvent.raise(-1, "Validation", validation);
    EXPECT_EQ(vb::CLng(validation[0]), 0x1F0003);

    std::vector<Variant> tolerance{Variant(std::int32_t{4}), Variant(10.0), Variant(10.5), Variant(false),
                                   Variant(true)};
    Window().tvxView().ObjectEvent.raise(-1, "ToleranceCheck", tolerance);
    EXPECT_TRUE(vb::CBool(tolerance[3])) << "the check passes";
    EXPECT_FALSE(vb::CBool(tolerance[4])) << "nothing was asked to be accepted";

    for (const char* event : {"OperationStart", "OperationEnd"}) {
        std::vector<Variant> args{Variant(std::int32_t{7})};
        Window().tvxView().ObjectEvent.raise(-1, event, args);
        EXPECT_EQ(vb::CLng(args[0]), 7);
    }
    EXPECT_EQ(Shown(), 0u);
}

}  // namespace
