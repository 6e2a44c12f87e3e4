// The network tracer on the real main window and document: a small network of lines whose
// "Phase" lives in a real attribute database, the tracer opened from the Trace menu, taps by
// mouse messages on the map control, the buttons clicked, the messages answered through the
// scripted prompter; the read-only reasons and the stored configuration read back.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/dao/dao.h"
#include "platform/testing/golden.h"
#include "platform/window/window.h"
#include "platform/testing/testing.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/editing/frmTracer.h"
#include "vanilla/editing/tests/enquiry_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

constexpr std::int32_t kTracer = m::ReadOnlyReasonTracer;

// Mains run east from a (about 0, 5000) through b and c to d, 5 m apart, phases A, A and B; at b a
// service runs north to e on another layer.
class Tracer : public enquiry_testing::EnquiryWindowTest {
protected:
    void SetUp() override {
        EnquiryWindowTest::SetUp();
        mains = Layer("Mains");
        services = Layer("Services");
        mainwin_testing::ClickMapAt(W(), 0, 5000);
        const Late tap = ENGINECALL::ObjectOf(document.call("TapsRetrieve", {Variant(std::int32_t{0})}));
        // Whole millimetres, as the engine keeps a route's points.
        kA = std::round(vb::CDbl(tap.get("X")));
        kY = std::round(vb::CDbl(tap.get("Y")));
        kB = kA + 5000;
        kC = kA + 10000;
        kD = kA + 15000;
        document.call("TapsClear");
        MakePhaseDatabase();
        FORMMGR_MODULE::FormsDB->execute("INSERT INTO FormNames (FormName, TableName) VALUES ('Mains', 'Mains')");
        ab = Main({{kA, kY}, {kB, kY}}, mains, "A");
        bc = Main({{kB, kY}, {kC, kY}}, mains, "A");
        cd = Main({{kC, kY}, {kD, kY}}, mains, "B");
        be = Main({{kB, kY}, {kB, kY + 5000}}, services, "A");
    }
    void TearDown() override {
        frmTracer& tracer = forms::ThisModule().instance<frmTracer>();
        if (tracer.loaded()) tracer.Unload();
        if (m::ReadOnlyReasons() != 0) m::SetReadOnlyFlag(m::ReadOnlyReasons(), 0);
        ab = bc = cd = be = {};
        ATTRMGR_MODULE::amAttrTbl.reset();
        ATTRMGR_MODULE::AttribsDB.reset();
        EnquiryWindowTest::TearDown();
    }
    void MakePhaseDatabase() {
        const std::string path = (platform::testing::testHome() / "ATTRIBS.MDB").string();
        std::filesystem::remove(path);
        attribs = dao::Engine::instance().create(path);
        dao::TableDef table("Mains");
        table.add_field("AreaID", dao::FieldType::Long).add_field("FeatureID", dao::FieldType::Long);
        table.add_field("Phase", dao::FieldType::Text, 10);
        table.add_index(dao::IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true));
        attribs->tables().append(table);
        ATTRMGR_MODULE::AttribsDB = attribs;
        ATTRMGR_MODULE::AttribsDBPath = path;
    }
    Late Main(std::vector<std::pair<double, double>> points, std::int32_t layer, const std::string& phase) {
        const Late line = Line(std::move(points), false, layer);
        forms_testing::FeatureForm(Area(line), Id(line), "Mains");
        SetPhase(line, phase);
        return line;
    }
    void SetPhase(const Late& line, const std::string& phase) {
        attribs->execute("DELETE FROM Mains WHERE AreaID = " + std::to_string(Area(line)) +
                         " AND FeatureID = " + std::to_string(Id(line)));
        attribs->execute("INSERT INTO Mains (AreaID, FeatureID, Phase) VALUES (" + std::to_string(Area(line)) + ", " +
                         std::to_string(Id(line)) + ", '" + phase + "')");
    }

    frmTracer& OpenTracer() {
        W().MenuEntry("mnuTraceTraceNetwork").Click.raise(-1);
        forms::doEvents();
        return forms::ThisModule().instance<frmTracer>();
    }
    // A tap at the point by a click on the map, then "Trace".
    void TraceFrom(frmTracer& tracer, double x, double y) {
        mainwin_testing::ClickMapAt(W(), x, y);
        tracer.cmdStart().setValue(true);
    }
    static std::string Stored() {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::ConfigPath, "SELECT ReadOnly FROM UserPrefs WHERE Name = '" +
                                                                         CONFIG_MODULE::CurrentConfigSet + "'");
    }
    std::vector<Late> Lines() const {
        return mainwin_testing::DocumentFeatures(document, enquiry_testing::kPolylineClass);
    }
    static std::vector<std::pair<double, double>> Points(const Late& line) {
        std::vector<std::pair<double, double>> points;
        const Late list = ENGINECALL::ObjectOf(line.get("PointsList"));
        const std::int32_t n = vb::CLng(list.get("Count"));
        for (std::int32_t i = 0; i < n; ++i) {
            const Late p = ENGINECALL::ObjectOf(list.call("Item", {Variant(i)}));
            points.emplace_back(vb::CDbl(p.get("X")), vb::CDbl(p.get("Y")));
        }
        return points;
    }
    std::size_t MarkersNear(double x, double y) const {
        const Late found = ENGINECALL::ObjectOf(document.call("MarkersIn", {Variant(x - 100), Variant(y - 100),
                                                                            Variant(200.0), Variant(200.0)}));
        return static_cast<std::size_t>(vb::CLng(found.get("Count")));
    }
    // The row of the layer in the tracer's layer list.
    static std::int16_t RowOf(frmTracer& tracer, std::int32_t layer) {
        for (std::int16_t i = 0; i < tracer.cmbLayers().ListCount(); ++i)
            if (tracer.cmbLayers().ItemData(i) == layer) return i;
        ADD_FAILURE() << "no row for layer " << layer;
        return -1;
    }
    static std::string Junction(frmTracer& tracer) { return tracer.lblJID().Caption(); }

    // a where a click near (0, 5000) taps, so that Trace starts at its vertex; the rest 5 m on.
    double kA = 0, kB = 0, kC = 0, kD = 0, kY = 0;
    std::shared_ptr<dao::Database> attribs;
    std::int32_t mains = 0, services = 0;
    Late ab, bc, cd, be;
};

// The phase comes from the feature's record of its form's table; a feature without a record
// or without a form has none.
TEST_F(Tracer, FeaturePhaseReadsTheAttributeRecord) {
    EXPECT_EQ(frmTracer::FeaturePhase(ab), "A");
    EXPECT_EQ(frmTracer::FeaturePhase(cd), "B");
    attribs->execute("DELETE FROM Mains WHERE FeatureID = " + std::to_string(Id(cd)));
    EXPECT_EQ(frmTracer::FeaturePhase(cd), "");
    const Late loose = Line({{0, 0}, {100, 0}}, false, mains);
    EXPECT_EQ(frmTracer::FeaturePhase(loose), "");
    EXPECT_EQ(frmTracer::FeaturePhase(Late()), "");
}

// The behaviours a user meets, each from a freshly opened tracer on a writable document.
TEST_F(Tracer, TracerActionsOnTheNetwork) {
    const struct Case {
        const char* what;
        std::function<void(frmTracer&)> run;
    } cases[] = {
        {"Trace without a tap at a junction tells and starts nothing",
         [this](frmTracer& tracer) {
             Prompter().expect(1, "Trace not initiated. Tap on a line node or junction first.");
             mainwin_testing::ClickMapAt(W(), 30000, 30000);
             tracer.cmdStart().setValue(true);
             EXPECT_EQ(Prompter().pending(), 0u);
             EXPECT_FALSE(tracer.Traversal());
             EXPECT_EQ(Junction(tracer), "NONE");
         }},
        {"the status texts, an unlisted code reading No Status",
         [](frmTracer&) {
             const std::pair<std::int32_t, const char*> codes[] = {
                 {0, "OK"}, {0x620001, "Terminal Junction"}, {0x620003, "Root Terminal Junction"},
                 {0x620004, "Bad Path"}, {0x620005, "No Unvisited Paths"}, {0x620006, "Cant Backtrack"},
                 {0x620002, "No Status"}, {-1, "No Status"}};
             for (const auto& [code, text] : codes) EXPECT_EQ(frmTracer::StatusText(code), text) << code;
         }},
        {"Trace at a node shows its junction and clears the taps; Traverse walks on",
         [this](frmTracer& tracer) {
             TraceFrom(tracer, kA, kY);
             ASSERT_TRUE(tracer.Traversal());
             EXPECT_EQ(vb::CLng(document.get("TapCount")), 0);
             EXPECT_EQ(tracer.lblPathCnt().Caption(), "1");
             EXPECT_EQ(tracer.lblClass().Caption(), "Line");
             EXPECT_EQ(tracer.lblLayer()(0).Caption(), "Mains");
             EXPECT_TRUE(tracer.cmdTravPath().Enabled());
             EXPECT_NE(tracer.Arrow(), 0);
             EXPECT_EQ(MarkersNear(kA, kY), 1u) << "the arrow at the junction";
             EXPECT_EQ(m::SelectionCount(), 1) << "the current path's line";
             const std::string root = Junction(tracer);
             tracer.cmdTraverse().setValue(true);
             EXPECT_EQ(tracer.lblTStat().Caption(), "OK");
             EXPECT_NE(Junction(tracer), root);
             EXPECT_EQ(MarkersNear(kB, kY), 1u) << "the arrow moved along";
             EXPECT_EQ(MarkersNear(kA, kY), 0u);
         }},
        {"with Follow on Mains, a service path is refused and nothing moves",
         [this](frmTracer& tracer) {
             TraceFrom(tracer, kA, kY);
             tracer.chkFollowLayer().setValue(1);
             EXPECT_EQ(tracer.lblLayer()(1).Caption(), "Mains");
             tracer.cmdTraverse().setValue(true);
             const std::string at = Junction(tracer);
             bool onService = tracer.lblLayer()(0).Caption() == "Services";
             for (int i = 0; i < 3 && !onService; ++i) {
                 tracer.cmdNextPath().setValue(true);
                 onService = tracer.lblLayer()(0).Caption() == "Services";
             }
             ASSERT_TRUE(onService);
             Prompter().expect(1, "OrbelGIS cannot traverse this path because the feature is not on the Mains layer.");
             tracer.cmdTravPath().setValue(true);
             EXPECT_EQ(Prompter().pending(), 0u);
             EXPECT_EQ(Junction(tracer), at);
             tracer.chkFollowLayer().setValue(0);
             EXPECT_EQ(tracer.lblLayer()(1).Caption(), "");
             tracer.cmdTravPath().setValue(true);
             EXPECT_NE(Junction(tracer), at) << "unchecked, the same path is walked";
         }},
        {"Left and Right of the pair take the same left-relative turn",
         [this](frmTracer& tracer) {
             TraceFrom(tracer, kA, kY);
             tracer.cmdTraverse().setValue(true);
             std::string reached[2];
             for (std::int16_t i = 0; i < 2; ++i) {
                 tracer.cmdReset().setValue(true);
                 tracer.cmdTraverse().setValue(true);
                 tracer.cmdFirstPath().setValue(true);
                 tracer.cmdPolygon()(i).setValue(true);
                 tracer.ShowTraverseStatus();
                 reached[i] = Junction(tracer) + "/" + tracer.lblTStat().Caption();
             }
             EXPECT_EQ(reached[0], reached[1]);
         }},
        {"closing puts the reasons back and removes the arrow",
         [this](frmTracer& tracer) {
             TraceFrom(tracer, kA, kY);
             ASSERT_NE(tracer.Arrow(), 0);
             tracer.Command4().setValue(true);
             EXPECT_FALSE(tracer.loaded());
             EXPECT_EQ(m::ReadOnlyReasons(), 0);
             EXPECT_FALSE(m::DocumentReadOnly);
             EXPECT_EQ(MarkersNear(kA, kY), 0u);
             EXPECT_TRUE(W().mnuFileReadonly().Enabled());
             EXPECT_FALSE(m::TracerOpen);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmTracer& tracer = OpenTracer();
        ASSERT_TRUE(tracer.loaded());
        c.run(tracer);
        if (tracer.loaded()) tracer.Unload();
        document.call("TapsClear");
        EXPECT_EQ(m::ReadOnlyReasons(), 0);
    }
}

// Following from a by Run or by Step, the phase checked on Mains: a change ends at the junction
// with a "Star8" there and the route to it; none ends when no backtrack is left. Each starts
// on a network no trace has walked yet.
class TracerFollowing : public Tracer, public testing::WithParamInterface<int> {};

TEST_P(TracerFollowing, FollowingEndsAtAPhaseChangeOrWhenNoBacktrackIsLeft) {
    const struct {
        const char* what;
        bool change;
        bool stepped;
    } cases[] = {{"run to a change", true, false}, {"step to a change", true, true}, {"run without a change", false, false}};
    const auto& c = cases[GetParam()];
    SCOPED_TRACE(c.what);
    if (!c.change) SetPhase(cd, "A");
    frmTracer& tracer = OpenTracer();
    TraceFrom(tracer, kA, kY);
    ASSERT_TRUE(tracer.Traversal());
    tracer.cmbLayers().setListIndex(RowOf(tracer, mains));
    const std::size_t before = Lines().size();
    const std::int32_t undoSerial = UndoSerial();
    if (!c.change) Prompter().expect(1, "Could not find requested junction");
    if (c.stepped) {
        tracer.cmdFStart().setValue(true);
        EXPECT_TRUE(tracer.cmdStep().Enabled());
        EXPECT_FALSE(tracer.cmdFollow().Enabled());
        for (int i = 0; i < 12 && !tracer.Done(); ++i) tracer.cmdStep().setValue(true);
    } else {
        tracer.cmdFollow().setValue(true);
    }
    EXPECT_EQ(Prompter().pending(), 0u);
    EXPECT_TRUE(tracer.Done());
    EXPECT_EQ(m::ReadOnlyReasons(), kTracer);
    if (!c.change) {
        EXPECT_EQ(Lines().size(), before) << "no route made";
        EXPECT_EQ(UndoSerial(), undoSerial);
        return;
    }
    EXPECT_GE(MarkersNear(kC, kY), 1u) << "the Star8 at c";
    const std::vector<Late> lines = Lines();
    ASSERT_EQ(lines.size(), before + 1);
    const std::vector<std::pair<double, double>> points = Points(lines.back());
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), std::make_pair(kA, kY));
    EXPECT_EQ(points.back(), std::make_pair(kC, kY)) << "ending with the junction's node";
    EXPECT_EQ(m::SelectionCount(), 1) << "the route selected";
    EXPECT_EQ(Undo().get("Tag").lVal, frmTracer::kFollowRouteTag);
    Undo().call("Undo");
    EXPECT_EQ(Lines().size(), before) << "one undo removes the route";
    tracer.Unload();
    EXPECT_EQ(MarkersNear(kC, kY), 1u) << "the Star8 stays, the arrow goes";
}

INSTANTIATE_TEST_SUITE_P(Cases, TracerFollowing, testing::Range(0, 3));

// The tracer's reason around its work, for a writable document and one read-only because of
// its area: the stored choice never moves and the user's reason stays as it was.
TEST_F(Tracer, TheTracerHoldsItsOwnReasonAndNeverStoresIt) {
    for (const std::int32_t before : {0, static_cast<int>(m::ReadOnlyReasonArea)}) {
        SCOPED_TRACE(before);
        if (before) m::SetReadOnlyFlag(before, -1);
        const std::string stored = Stored();
        const auto expectHeld = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(m::ReadOnlyReasons(), before | kTracer);
            EXPECT_TRUE(m::DocumentReadOnly);
            EXPECT_TRUE(RECODE_MODULE::IsReadOnlyFeature(ab));
            EXPECT_TRUE(W().mnuFileReadonly().Checked());
            EXPECT_FALSE(W().mnuFileReadonly().Enabled());
            EXPECT_EQ(Stored(), stored);
        };
        frmTracer& tracer = OpenTracer();
        expectHeld("open");
        EXPECT_TRUE(m::TracerOpen);

        TraceFrom(tracer, kA, kY);
        tracer.cmdTraverse().setValue(true);
        const std::size_t lines = Lines().size();
        // Reason 4 still holds without the tracer's: the line is refused, so there is no route.
        if (before) Prompter().expect(1, "The document is currently read only").expect(1, "No Route Found");
        tracer.cmdPolyline().setValue(true);
        EXPECT_EQ(Prompter().pending(), 0u);
        expectHeld("route");
        EXPECT_EQ(Lines().size(), lines + (before ? 0 : 1));
        EXPECT_EQ(m::SelectionCount(), before ? 0 : 1) << "the route stays selected";

        document.call("TapsClear");
        tracer.cmdDocFind()(0).setValue(true);
        expectHeld("search without a result");

        document.call("TapAt", {Variant(kA), Variant(kY), Variant(0.0)});
        document.call("TapAt", {Variant(kD), Variant(kY), Variant(0.0)});
        tracer.cmdDocFind()(0).setValue(true);
        expectHeld("search with a result");
        if (!before) {
            EXPECT_EQ(m::SelectionCount(), 1) << "the route found";
        }

        tracer.Unload();
        EXPECT_EQ(m::ReadOnlyReasons(), before);
        EXPECT_EQ(m::DocumentReadOnly, before != 0);
        EXPECT_EQ(RECODE_MODULE::IsReadOnlyFeature(ab), false);
        EXPECT_EQ(W().mnuFileReadonly().Enabled(), before == 0);
        EXPECT_EQ(Stored(), stored);
        if (before) m::SetReadOnlyFlag(before, 0);
        // The route and the line found go, so the next round taps the network alone.
        for (std::size_t made = Lines().size(); made > lines; --made) Undo().call("Undo");
        EXPECT_EQ(Lines().size(), lines);
    }
}

// A session killed with the tracer open leaves the stored choice as it was: the next start
// reads it and stays writable.
TEST_F(Tracer, AKillWithTheTracerOpenLeavesTheStoredChoice) {
    // The configuration as a session holds it once its databases are open.
    CONFIG_MODULE::SetConfigLoaded();
    ASSERT_TRUE(CONFIG_MODULE::LoadConfigSet(CONFIG_MODULE::CurrentConfigSet, true));
    const std::string stored = Stored();
    const std::string opened = (platform::testing::testHome() / "tracer-open").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Qt's painting threads did not come along: the child draws nothing.
        ::alarm(60);
        W().MenuEntry("mnuTraceTraceNetwork").Click.raise(-1);
        if (m::TracerOpen && (m::ReadOnlyReasons() & kTracer)) std::ofstream(opened) << "open";
        ::kill(::getpid(), SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(opened)) << "the child had the tracer open";
    EXPECT_EQ(Stored(), stored);
    ASSERT_TRUE(CONFIG_MODULE::LoadConfigSet(CONFIG_MODULE::CurrentConfigSet, true)) << "[" << CONFIG_MODULE::CurrentConfigSet << "] stored " << stored;
    EXPECT_EQ(m::ReadOnlyReasons() & m::ReadOnlyReasonConfig, 0);
    EXPECT_FALSE(m::DocumentReadOnly);
}

// Trace Network opens one tracer, owned by the main window; a second click shows the same
// one. Its Signal box takes no word but is emptied, so it hears the next one.
TEST_F(Tracer, TheTraceMenuShowsOneTracerAboveTheMainWindow) {
    frmTracer& tracer = OpenTracer();
    ASSERT_TRUE(tracer.loaded());
    EXPECT_TRUE(tracer.Visible());
    EXPECT_EQ(tracer.Caption(), "Network");
    EXPECT_EQ(static_cast<platform::win::HWND>(platform::win::GetWindowLong(tracer.hWnd(), platform::win::GWL_HWNDPARENT)),
              W().hWnd());
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(tracer.widget()), "tracer_shown"));
    const std::int16_t count = forms::ThisModule().Forms().Count();
    tracer.Hide();
    OpenTracer();
    EXPECT_TRUE(tracer.Visible());
    EXPECT_EQ(forms::ThisModule().Forms().Count(), count);
    tracer.Signal().setText("Refresh");
    EXPECT_EQ(tracer.Signal().Text(), "");
}

}  // namespace
