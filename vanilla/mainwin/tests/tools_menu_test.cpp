// The Tools and Trace menus through the real main window's items over the engine's document:
// the document calls each item makes (a recording stand-in passes every call on), the flip's
// and the merge's refusals, the merge's modification object, the filter level that stays, the
// locked-layer refusal of Selection to Polygon and the windows the items open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/object.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/frmCalcArea.h"
#include "vanilla/editing/frmShapeDefinition.h"
#include "vanilla/editing/frmTracer.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/proxy_document.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Calls = std::vector<std::string>;

// The three class numbers are passed to NewFeature to make a feature. Add also branches on
// kToolsText, because a text is placed by one point rather than by a list of vertices.
constexpr std::int32_t kToolsPolyline = 0xA0000;
constexpr std::int32_t kToolsText = 0x3E0000;
constexpr std::int32_t kToolsSymbol = 0xB0000;

// Turns one call argument into the text that the expected logs are written in. Doubles go through
// %g, so 1000.0 reads "1000" and 1E11 reads "1e+11". A type without a case gives "?", so it still
// holds its place in the logged argument list.
std::string ToolsArgText(const VARIANT& v) {
    // Late-bound callers may pass a pointer to another variant; one level is unwrapped so that
    // both forms log alike.
    const VARIANT& a = v.vt == (com::VT_VARIANT | com::VT_BYREF) ? *v.pvarVal : v;
    switch (a.vt) {
    case com::VT_I4: return std::to_string(a.lVal);
    case com::VT_I2: return std::to_string(a.iVal);
    case com::VT_R8: {
        char text[32];
        std::snprintf(text, sizeof text, "%g", a.dblVal);
        return text;
    }
    case com::VT_BOOL: return a.boolVal ? "True" : "False";
    default: return "?";
    }
}

// Every call logged as "Member(arguments)" and passed on to the real document.
class ToolsRecorder final : public ProxyDocument<ToolsRecorder> {
public:
    // The log is held by reference and belongs to the fixture, so it must outlive the recorder.
    ToolsRecorder(com::Ptr<com::IDispatch> real, Calls& log) : ProxyDocument(std::move(real)), log_(log) {}
    // Members logged but not passed on.
    std::vector<std::string> swallowed;
    // Returning nullopt lets the proxy carry the call on to the real document. Returning S_OK ends
    // it here with the result argument untouched, so only a member whose result the caller doesn't
    // need should be swallowed.
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS* params, com::VARIANT*) {
        std::string entry = name + "(";
        // IDispatch hands arguments over in reverse, the last one at index 0, so the loop counts
        // down to log them in the order written. For SetModObj(area, id), rgvarg[1] is the area
        // and comes first. The index is unsigned, so it stops at 1 and reads i - 1; a null params
        // logs as "Name()".
        for (com::UINT i = params ? params->cArgs : 0; i > 0; --i)
            entry += ToolsArgText(params->rgvarg[i - 1]) + (i > 1 ? ", " : "");
        // Logged before the swallowed list is looked at, so a swallowed call still appears in the
        // log.
        log_.push_back(entry + ")");
        for (const std::string& member : swallowed)
            if (member == name) return com::S_OK;
        return std::nullopt;
    }

private:
    Calls& log_;
};

// Keeps two views of one document: Real() reaches the engine directly for set-up and checks, while
// the program's own calls run through the recorder once Record() has been called. What a test does
// through Real() therefore never shows in the log.
class ToolsMenu : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        // Kept before any test puts a recorder in the global's place; TearDown puts it back from
        // here.
        real_ = m::MapDocument;
        // The whole plane may be changed.
        Real().call("ClearUpdateRegion");
        Real().call("AddToUpdateRegion", {Variant(-1E11), Variant(-1E11), Variant(2E11), Variant(2E11)});
        // The setting is a program-wide global, so its value is saved here and restored after each
        // test.
        allowCompound_ = m::AllowSelectionToCompound;
    }
    void TearDown() override {
        // The real document goes back before the base class tears down, so nothing there runs
        // through the recorder.
        m::MapDocument = real_;
        m::AllowSelectionToCompound = allowCompound_;
        // The windows are shared instances that outlive a test. Unloading them lets the next test
        // start from a closed window, which the area calculator test relies on when it expects
        // loaded() to be false. The casts give the list one common element type.
        for (forms::Form* form : {static_cast<forms::Form*>(&forms::ThisModule().instance<frmCalcArea>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmShapeDefinition>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmTracer>())})
            form->Unload();
        MainWindowTest::TearDown();
    }
    Late Real() const { return Late(real_); }
    // From now on the program reaches the document through the recorder.
    void Record() {
        // Each call starts an empty log and a new recorder, which wraps real_ and not the current
        // global, so repeated calls don't stack recorders. The new recorder swallows nothing, so
        // its list has to be filled after this call.
        log.clear();
        recorder_ = com::make_object<ToolsRecorder>(real_, log);
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(recorder_.get());
    }
    void Click(const char* item) { window_->MenuEntry(item).Click.raise(-1); }
    // Keeps the logged calls to the named members, in the order they were made and not in the
    // order of the list. The whole name before the bracket must match, so "Selection" does not
    // pick up "SelectionClose()".
    Calls Only(const std::vector<std::string_view>& members) const {
        Calls kept;
        for (const std::string& entry : log)
            for (std::string_view member : members)
                if (entry.compare(0, entry.find('('), member) == 0) kept.push_back(entry);
        return kept;
    }
    // The prompter's list of boxes keeps growing, so a test notes BoxCount() before a click and
    // reads from that index to get only the texts shown since.
    static Calls Shown(std::size_t from) {
        Calls texts;
        const auto& boxes = platform::testing::scriptedPrompter().boxes();
        for (std::size_t i = from; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
        return texts;
    }
    static std::size_t BoxCount() { return platform::testing::scriptedPrompter().boxes().size(); }

    // A feature the engine places as the user's.
    Late Add(std::int32_t classID, std::vector<std::pair<double, double>> points) {
        // The feature is filled in before AddFeature hands it to the document. A text uses only
        // the first point, so points must not be empty for it.
        const Variant made = Real().call("NewFeature", {Variant(classID)});
        const Late f = ENGINECALL::ObjectOf(made);
        if (classID == kToolsText) {
            f.call("MoveTo", {Variant(points[0].first), Variant(points[0].second)});
            f.put("Text", Variant::from_utf8("Mill Lane"));
        } else {
            for (const auto& [x, y] : points) f.call("AppendPoint", {Variant(x), Variant(y), Variant(0.0)});
        }
        Real().call("AddFeature", {made});
        return f;
    }
    // The feature of the class with the highest id.
    Late Last(std::int32_t classID) {
        const Late all = ENGINECALL::ObjectOf(Real().call(
            "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E9), Variant(2E9), Variant(2)}));
        all.call("SelectByClass", {Variant(classID)});
        all.call("First");
        Late last;
        for (Late f = ENGINECALL::ObjectOf(all.call("Next")); f; f = ENGINECALL::ObjectOf(all.call("Next")))
            if (!last || vb::CLng(f.get("ID")) > vb::CLng(last.get("ID"))) last = f;
        return last;
    }
    // Adds to the selection and leaves what was selected before; tests that need a fresh one call
    // SelectionClear first.
    void Select(const Late& f) { Real().call("SelectFeature", {f.get("AreaID"), f.get("ID")}); }
    // Asked of the real document, so counting leaves no entry in the log.
    std::int32_t Count(std::int32_t classID) {
        const Late all = ENGINECALL::ObjectOf(Real().call(
            "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E9), Variant(2E9), Variant(2)}));
        all.call("SelectByClass", {Variant(classID)});
        return vb::CLng(all.get("Count"));
    }

    // Declared ahead of recorder_, so it is destroyed after it and the recorder's reference stays
    // good.
    Calls log;
    com::Ptr<com::IDispatch> real_;
    // The typed pointer lets a test set the swallowed list; the program sees the same object only
    // as IDispatch.
    com::Ptr<ToolsRecorder> recorder_;
    bool allowCompound_ = false;
};

// Each one-step item makes its document call; the filters set their level first, and the
// level stays for the next thinning.
TEST_F(ToolsMenu, EachOneStepItemMakesItsDocumentCall) {
    Select(Add(kToolsPolyline, {{1000, 1000}, {1500, 1020}, {2000, 1000}, {2000, 2000}}));
    // The order of the rows matters. The medium filter leaves the level at 1, and the two
    // right-angle rows expect that same 1 without a level call of their own. The one selected
    // polyline is also carried from row to row.
    const struct {
        const char* item;
        Calls calls;
        std::int32_t level;  // the document's filter level afterwards (-1 unchecked)
    } cases[] = {
        {"mnuToolsClose", {"SelectionClose()"}, -1},
        {"mnuToolsOpen", {"SelectionOpen()"}, -1},
        {"mnuToolsFilterCoarse", {"VertexFilterLevel(2)", "SelectionFilterVertices()"}, 2},
        {"mnuToolsFilterFine", {"VertexFilterLevel(0)", "SelectionFilterVertices()"}, 0},
        {"mnuToolsFilterMedium", {"VertexFilterLevel(1)", "SelectionFilterVertices()"}, 1},
        {"mnuToolsClosedrightangles", {"SelectionToRectilinears(True)"}, 1},
        {"mnuToolsOpenrightangles", {"SelectionToRectilinears(False)"}, 1},
        {"mnuToolsPolyline", {"SelectionToPolylines()"}, -1},
        {"mnuToolsCircle", {"SelectionToCircles()"}, -1},
        {"mnuToolsCirculararc", {"SelectionToArcs()"}, -1},
    };
    // Names more members than the rows use, so a stray flip, merge or polygon call would fail the
    // comparison. Calls outside this list are ignored.
    const std::vector<std::string_view> commands = {
        "SelectionClose",       "SelectionOpen",        "VertexFilterLevel", "SelectionFilterVertices",
        "SelectionToRectilinears", "SelectionToPolylines", "SelectionToCircles", "SelectionToArcs",
        "SelectionToPolygons",  "SelectionFlip",        "SelectionMerge"};
    const std::size_t shown = BoxCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Record();
        Click(c.item);
        // The comparison includes order, so the level has to be set before the vertices are
        // filtered.
        EXPECT_EQ(Only(commands), c.calls);
        if (c.level >= 0) {
            EXPECT_EQ(vb::CLng(Real().get("VertexFilterLevel")), c.level);
        }
    }
    EXPECT_EQ(BoxCount(), shown) << "the selection commands tell nothing";
}

// Selection to Compound does nothing at all while the setting is off; with it the command
// takes the document's selection (an empty one makes no object).
TEST_F(ToolsMenu, SelectionToCompoundFollowsTheSetting) {
    m::AllowSelectionToCompound = false;
    Record();
    Click("mnuToolsSelToComp");
    // The whole log is checked, not just some members: with the setting off, the command must not
    // even ask for the selection.
    EXPECT_TRUE(log.empty());
    m::AllowSelectionToCompound = true;
    Click("mnuToolsSelToComp");
    EXPECT_EQ(Only({"Selection"}), Calls{"Selection()"});
    EXPECT_TRUE(Only({"NewFeature", "AddFeature"}).empty());
}

// A single selected text is not flipped, in either direction; a text with a line is flipped
// with it.
TEST_F(ToolsMenu, FlipRefusesASingleTextButFlipsItAmongOthers) {
    const Late text = Add(kToolsText, {{1000, 1000}});
    const Late line = Add(kToolsPolyline, {{1000, 1000}, {3000, 2000}});
    Select(text);
    const struct {
        const char* item;
        const char* refusal;
    } directions[] = {
        {"mnuToolsFlipV", "Sorry, you cannot flip single selected text features vertically."},
        {"mnuToolsFlipH", "Sorry, you cannot flip single selected text features horizontally."},
    };
    for (const auto& d : directions) {
        SCOPED_TRACE(d.item);
        Record();
        const std::size_t shown = BoxCount();
        // The expected box is scripted ahead of the click, because the click itself brings it up.
        boxes().expect(1, d.refusal);
        Click(d.item);
        EXPECT_EQ(Shown(shown), Calls{d.refusal});
        EXPECT_EQ(platform::testing::scriptedPrompter().boxes().back().style(), 48u);
        EXPECT_TRUE(Only({"SelectionFlip"}).empty());
    }
    // The text is still selected, so the selection now holds two features and the single-text
    // refusal no longer applies.
    Select(line);
    // Reads the line's first vertex afresh at each call, so the same lambda gives the position
    // before and after the flip.
    const auto point = [&] {
        return std::make_pair(vb::CDbl(line.get("PointX", {Variant(std::int32_t{0})})),
                              vb::CDbl(line.get("PointY", {Variant(std::int32_t{0})})));
    };
    const auto before = point();
    Record();
    const std::size_t shown = BoxCount();
    Click("mnuToolsFlipV");
    EXPECT_EQ(BoxCount(), shown);
    EXPECT_EQ(Only({"SelectionFlip"}), Calls{"SelectionFlip(True)"});
    EXPECT_NE(point(), before) << "the line was flipped";
    // Without a new log, the comparison below would also find the vertical flip's entry.
    Record();
    Click("mnuToolsFlipH");
    EXPECT_EQ(Only({"SelectionFlip"}), Calls{"SelectionFlip(False)"});
}

// Merge wants two features or more, all polylines; two polylines merge into one, which becomes
// the modification object.
TEST_F(ToolsMenu, SelectionMergeTakesPolylinesAlone) {
    const char* kTooFew =
        "Sorry, more than one feature is needed for Selection Merge, try selecting some more features.";
    const char* kOnlyPolylines =
        "Sorry, you are only allowed to merge polylines - text and other features are not allowed.";
    const Late first = Add(kToolsPolyline, {{1000, 1000}, {2000, 1000}});
    const Late second = Add(kToolsPolyline, {{2000, 1000}, {3000, 1500}});
    const Late symbol = Add(kToolsSymbol, {{5000, 5000}});
    std::size_t shown = BoxCount();
    Record();
    boxes().expect(1, kTooFew);
    Click("mnuToolsSelMerge");
    // One selected feature is refused with the same message as none.
    Select(first);
    boxes().expect(1, kTooFew);
    Click("mnuToolsSelMerge");
    EXPECT_EQ(Shown(shown), (Calls{kTooFew, kTooFew}));
    // The selection now holds three features, enough to pass the count check, so the symbol is
    // what brings the second refusal.
    Select(second);
    Select(symbol);
    shown = BoxCount();
    boxes().expect(1, kOnlyPolylines);
    Click("mnuToolsSelMerge");
    EXPECT_EQ(Shown(shown), Calls{kOnlyPolylines});
    // The log has run since before the first click, so this covers all three refusals.
    EXPECT_TRUE(Only({"SelectionMerge", "SetModObj"}).empty());
    EXPECT_EQ(Count(kToolsPolyline), 2);

    // The engine's own merge is its business: here the command's steps around it.
    Real().call("SelectionClear");
    Select(first);
    Select(second);
    Record();
    // Set after Record(), which makes a new recorder. SetModObj is still passed on, so the real
    // document's ModObj can be read below.
    recorder_->swallowed = {"SelectionMerge"};
    shown = BoxCount();
    Click("mnuToolsSelMerge");
    EXPECT_EQ(BoxCount(), shown);
    const Calls merged = Only({"SelectionMerge", "SetModObj"});
    // The modification object must be the first of the two selected polylines, named by area and
    // then id, and set after the merge.
    EXPECT_EQ(merged, (Calls{"SelectionMerge()", "SetModObj(" + std::to_string(vb::CLng(first.get("AreaID"))) +
                                                     ", " + std::to_string(vb::CLng(first.get("ID"))) + ")"}));
    const Late modified = ENGINECALL::ObjectOf(Real().get("ModObj"));
    ASSERT_TRUE(modified);
    EXPECT_EQ(vb::CLng(modified.get("ID")), vb::CLng(first.get("ID")));
}

// The calculator opens (and is told REFRESH) with a selection or three taps; two taps alone
// are refused.
TEST_F(ToolsMenu, TheAreaCalculatorWantsASelectionOrThreeTaps) {
    const char* kRefusal = "You must specify at least three tap positions, or select at least one feature before "
                           "you can use the Area Calculator.";
    const auto tap = [&](double x, double y) { Real().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); };
    frmCalcArea& calculator = forms::ThisModule().instance<frmCalcArea>();
    tap(1000, 1000);
    tap(2000, 1000);
    std::size_t shown = BoxCount();
    boxes().expect(1, kRefusal);
    Click("mnuToolsArea");
    EXPECT_EQ(Shown(shown), Calls{kRefusal});
    EXPECT_FALSE(calculator.loaded());

    // The third tap joins the two already placed, so the refused click must not have cleared them.
    tap(2000, 2000);
    Click("mnuToolsArea");
    ASSERT_TRUE(calculator.loaded());
    EXPECT_TRUE(calculator.Visible());
    EXPECT_EQ(calculator.Refreshes, 1);
    EXPECT_EQ(calculator.Signal().Text(), "");
    // Closed so that the second half proves a new opening; the refresh count is expected to be 1
    // again, not 2.
    calculator.Unload();

    // With the taps gone, the selected feature alone has to open the calculator.
    Real().call("TapsClear");
    Select(Add(kToolsPolyline, {{1000, 1000}, {2000, 1000}}));
    shown = BoxCount();
    Click("mnuToolsArea");
    EXPECT_EQ(BoxCount(), shown);
    ASSERT_TRUE(calculator.loaded());
    EXPECT_TRUE(calculator.Visible());
    EXPECT_EQ(calculator.Refreshes, 1);
}

// A feature on a locked layer stops Selection to Polygon with the locked-layer message.
TEST_F(ToolsMenu, SelectionToPolygonRefusesALockedLayer) {
    const Late open = Add(kToolsPolyline, {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 1000}});
    const Late held = Add(kToolsPolyline, {{5000, 5000}, {6000, 5000}, {6000, 6000}, {5000, 5000}});
    const std::int32_t locked = LAYERS_MODULE::GetOrCreateLayer("Fences");
    FEATURES_MODULE::SetFeatureLayer(held, vb::CLng(held.get("ID")), vb::CLng(held.get("AreaID")), locked);
    platform::dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
    // A DAO seek works on the current index, so it is chosen first. The seek is asserted because
    // edit needs a record to stand on, and the new value is stored only by update.
    layers.set_index("LayerIDIDX");
    ASSERT_TRUE(layers.seek("=", Variant(locked)));
    layers.edit();
    layers["Locked"].set_value(Variant(true));
    layers.update();
    // Only one of the two selected features is on the locked layer, and that is enough to stop the
    // command for both.
    Select(open);
    Select(held);
    Record();
    const std::size_t shown = BoxCount();
    boxes().expect(1, "At least one of the features in the selection is on a Locked layer, and cannot be moved.");
    Click("mnuToolsSelToPoly");
    EXPECT_EQ(Shown(shown),
              Calls{"At least one of the features in the selection is on a Locked layer, and cannot be moved."});
    EXPECT_TRUE(Only({"SelectionToPolygons"}).empty());
    EXPECT_EQ(Count(kToolsPolyline), 2);

    // The same command on the unlocked feature alone goes through, which shows that the lock
    // caused the refusal.
    Real().call("SelectionClear");
    Select(open);
    Record();
    Click("mnuToolsSelToPoly");
    EXPECT_EQ(Only({"SelectionToPolygons"}), Calls{"SelectionToPolygons()"});
}

// Selection to Shape and Trace Network open their one window above the main window, the same
// one each time; Clear Markers removes the document's marks.
TEST_F(ToolsMenu, TheShapeAndTracerWindowsOpenOnceAndTheMarkersClear) {
    const struct {
        const char* item;
        forms::Form* form;
    } windows[] = {
        {"mnuToolsSelToShape", &forms::ThisModule().instance<frmShapeDefinition>()},
        {"mnuTraceTraceNetwork", &forms::ThisModule().instance<frmTracer>()},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.item);
        Click(w.item);
        ASSERT_TRUE(w.form->loaded());
        EXPECT_TRUE(w.form->Visible());
        if (w.form->Name() == "frmShapeDefinition") {
            // Lets pending events, painting among them, run before the window's picture is taken.
            forms::doEvents();
            EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(w.form->widget()),
                                                         "shape_definition_shown"));
        }
        // Hiding leaves the form loaded, so the second click must show that same window again; a
        // second instance would raise the count.
        const std::int16_t count = forms::ThisModule().Forms().Count();
        w.form->Hide();
        Click(w.item);
        EXPECT_TRUE(w.form->Visible());
        EXPECT_EQ(forms::ThisModule().Forms().Count(), count);
    }
    Record();
    Click("mnuTraceClearMarkers");
    // Asserted because front() on an empty log is undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Markers()") << "the markers are the document's to clear";
}

}  // namespace
