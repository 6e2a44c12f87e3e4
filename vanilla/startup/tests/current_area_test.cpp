// The current area's window over the real main window and engine document, with the form
// controls' list and combo: choosing the current area, creating areas through the engine (the
// main window's area report adds their rows), the overlay and the bounds, and the
// current-layer combos' services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/ini/ini.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "lib/units/UNITS.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmCurrentArea.h"
#include "vanilla/startup/tests/areas_testing.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// The current area's window over the program's main window, the distances in metres.
class CurrentAreaTest : public areas_testing::ProgramWindowTest {
protected:
    // The units library is reached through CONFIG_MODULE and keeps its unit between tests, so
    // metres are set again each time, once the base fixture has the program up. Expected label
    // texts and typed bounds depend on it: a bound of 5000 reads "05.000", and 2.5 typed in the
    // panel becomes 2500.
    void SetUp() override {
        ProgramWindowTest::SetUp();
        CONFIG_MODULE::UnitsLibrary().setCurrentDistanceUnits(units::DISTANCE_METERS);
    }
    // Undoes what a test may have left behind, even when an ASSERT ended it early: the golden test
    // pins the clock and one edge case switches to millimetres. Both are put back before the base
    // fixture takes the program down.
    void TearDown() override {
        vb::pinClock(std::nullopt);
        CONFIG_MODULE::UnitsLibrary().setCurrentDistanceUnits(units::DISTANCE_METERS);
        ProgramWindowTest::TearDown();
    }
    static std::string SourceName() { return vb::CStr(Source().get("SourceName")); }
    // Loads the form without showing it. The same instance comes back after an Unload, so a second
    // call loads the window again and a reference taken earlier still refers to it.
    frmCurrentArea& Window() {
        frmCurrentArea& window = forms::ThisModule().instance<frmCurrentArea>();
        window.Load();
        return window;
    }
    // An area made as the window makes one (the main window's report adds its row), with its
    // sheet; its id.
    std::int32_t MakeArea(const std::string& name, double left, double bottom, double width, double height) {
        const Late area(Document().call("NewAreaIn", {Variant::from_utf8(name), Variant::from_utf8(SourceName()),
                                                      Variant(std::int16_t{-1})}));
        // A function that returns a value cannot use ASSERT_TRUE, so the failure is recorded here
        // and the next line leaves with 0 before any property is put on an empty object.
        EXPECT_TRUE(area);
        if (!area) return 0;
        area.put("SheetLeft", Variant(left));
        area.put("SheetBottom", Variant(bottom));
        area.put("SheetWidth", Variant(width));
        area.put("SheetHeight", Variant(height));
        return vb::CLng(area.get("AreaID"));
    }
    // Writes the flag to the table row alone and does not touch the area object in the document. A
    // window that is already loaded needs its list filled again after this call for the entry's
    // mark to follow.
    static void SetRowReadOnly(std::int32_t id) {
        DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET ReadOnly = True WHERE AreaID = " + std::to_string(id));
    }
    // Each entry comes back with its leading mark character: \x01 before an ordinary area and \x02
    // before a read-only one.
    static std::vector<std::string> Entries(frmCurrentArea& window) {
        std::vector<std::string> entries;
        const std::int32_t n = vb::CLng(window.lstAreas().get("ListCount"));
        for (std::int32_t i = 0; i < n; ++i) entries.push_back(vb::CStr(window.lstAreas().get("List", {Variant(i)})));
        return entries;
    }
    // Answers with area ids from ItemData, not list positions, so an expectation holds wherever an
    // area stands in the list. The ids follow the order of the list.
    static std::vector<std::int32_t> SelectedIds(frmCurrentArea& window) {
        std::vector<std::int32_t> ids;
        const std::int32_t n = vb::CLng(window.lstAreas().get("ListCount"));
        for (std::int32_t i = 0; i < n; ++i)
            if (vb::CBool(window.lstAreas().get("Selected", {Variant(i)})))
                ids.push_back(vb::CLng(window.lstAreas().get("ItemData", {Variant(i)})));
        return ids;
    }
    // Writes the flag of every row, off as well as on, so an earlier selection never lingers and
    // an empty ids clears the list. An id that is not listed is passed over silently, which makes
    // a forgotten refill of the list look like an empty selection.
    static void Select(frmCurrentArea& window, const std::vector<std::int32_t>& ids) {
        const std::int32_t n = vb::CLng(window.lstAreas().get("ListCount"));
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t id = vb::CLng(window.lstAreas().get("ItemData", {Variant(i)}));
            const bool on = std::find(ids.begin(), ids.end(), id) != ids.end();
            window.lstAreas().put("Selected", Variant(on), {Variant(i)});
        }
    }
    // The label indexes run as NewAreaBounds does: 0 bottom, 1 left, 2 width, 3 height.
    static std::string Shown(frmCurrentArea& window, std::int16_t i) { return window.lblBounds()(i).Caption(); }
    // The text input panel's next showing is cancelled.
    void CancelTextInput() {
        // Must be called before the action that opens the panel: the panel is modal, so its answer
        // has to be waiting when it appears.
        answerModal<frmPopupIP>([](frmPopupIP& panel) { panel.cmdCancel().setValue(true); });
    }
    // Counts through the sqlite3 command line on the database file, so a row is seen only once it
    // has reached the disk. The condition is pasted into the statement as it stands, so text
    // values must bring their own quotes.
    std::int32_t AreaRowCount(const std::string& where) {
        return vb::CLng(Variant::from_utf8(docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath, "SELECT count(*) FROM Areas WHERE " + where + ";")));
    }
};

// What the window's edge cases come to, each on a window opened afresh.
TEST_F(CurrentAreaTest, EdgeCases) {
    struct Case {
        const char* what;
        std::function<void(frmCurrentArea&)> run;
    };
    // The cases share one fixture, so their order matters. Areas made by one case are still there
    // for the next, which is why the case that expects Default alone comes first and the later
    // ones use area names of their own.
    const Case cases[] = {
        {"the Default area alone, selected, is made current by OK",
         [this](frmCurrentArea& w) {
             // Zeroed first, because the current area could already be 1 and the check after OK
             // would then prove nothing.
             AREAS_MODULE::CurrentAreaID = 0;
             // The literal is split after the mark because a hex escape takes in all the hex
             // digits that follow it: the D, e, f and a of Default would otherwise become part of
             // the character code.
             EXPECT_EQ(Entries(w), std::vector<std::string>{"\x01" "Default"});
             Select(w, {1});
             w.cmdOK1().setValue(true);
             EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), 1);
             EXPECT_FALSE(w.loaded());
             EXPECT_EQ(vb::CStr(m::GetDocumentProperty("General", "CurrentArea", "")), "1");
         }},
        {"a second expansion starts afresh",
         [this](frmCurrentArea& w) {
             // Three clicks on the same button: the first opens the panel, the second closes it
             // and the third opens it again. The edited name and the bounds 1, 2, 3, 4 must be
             // gone by then, replaced by the proposed name and the document's own extent.
             w.cmdNewArea().setValue(true);
             const std::string name = w.lblAreaName().Caption();
             w.lblAreaName().setCaption("Edited");
             w.NewAreaBounds = {1, 2, 3, 4};
             w.cmdNewArea().setValue(true);
             EXPECT_FALSE(w.NewAreaPanelOpen);
             w.cmdNewArea().setValue(true);
             EXPECT_EQ(w.lblAreaName().Caption(), name);
             const Late d = Document();
             EXPECT_EQ(w.NewAreaBounds[0], vb::CDbl(d.get("Bottom")));
             EXPECT_EQ(w.NewAreaBounds[1], vb::CDbl(d.get("Left")));
             EXPECT_EQ(w.NewAreaBounds[2], vb::CDbl(d.get("Width")));
             EXPECT_EQ(w.NewAreaBounds[3], vb::CDbl(d.get("Height")));
         }},
        {"a name loses what is not a letter, digit or blank",
         [this](frmCurrentArea& w) {
             w.cmdNewArea().setValue(true);
             w.NewAreaBounds = {0, 0, 100, 100};
             // The hyphen and the underscore are dropped. Blanks are allowed inside a name, but
             // those at either end go too, so what is stored is exactly MainStreet2.
             w.lblAreaName().setCaption("  Main-Street_2 ");
             w.cmdCreate().setValue(true);
             EXPECT_EQ(AreaRowCount("Name = 'MainStreet2'"), 1);
         }},
        {"a name of dropped characters only reaches the database empty, as NoName",
         [this](frmCurrentArea& w) {
             w.cmdNewArea().setValue(true);
             w.NewAreaBounds = {0, 0, 100, 100};
             w.lblAreaName().setCaption("___");
             w.cmdCreate().setValue(true);
             EXPECT_EQ(AreaRowCount("Name = 'NoName'"), 1);
             // A closed panel is the sign that Create succeeded; after a refusal it stays open.
             EXPECT_FALSE(w.NewAreaPanelOpen);
         }},
        {"no source takes new areas: an empty combo, the area asked for in Default",
         [this](frmCurrentArea& w) {
             // The window is unloaded before the capabilities change and loaded again after it, so
             // that its combo is filled from the new value. Neither this case nor the loop puts
             // the capabilities back, so the later cases run with 4 as well.
             w.Unload();
             Source().put("Capabilities", Variant(std::int16_t{4}));
             frmCurrentArea& again = Window();
             EXPECT_EQ(vb::CLng(again.cmbDatasource().get("ListCount")), 0);
             EXPECT_EQ(m::SelectedDatasourceName(again.cmbDatasource()), "Default");
             again.cmdNewArea().setValue(true);
             again.NewAreaBounds = {0, 0, 100, 100};
             again.lblAreaName().setCaption("Elsewhere");
             again.cmdCreate().setValue(true);
             std::int16_t loaded = 0;
             const std::int32_t id = AREAS_MODULE::GetAreaByName("Elsewhere", loaded);
             // A failed ASSERT leaves this lambda only; the loop then unloads the window and goes
             // on with the next case.
             ASSERT_GT(id, 1);
             const Late source(Document().call("DatasourceFor", {Variant(id)}));
             EXPECT_EQ(vb::CStr(source.get("SourceName")), "Default");
         }},
        {"a duplicate name refused by the user, or a source the document lacks: no area, the panel stays",
         [this](frmCurrentArea& w) {
             MakeArea("Twin", 0, 0, 10, 10);
             w.cmdNewArea().setValue(true);
             w.NewAreaBounds = {0, 0, 100, 100};
             w.lblAreaName().setCaption("Twin");
             // The answers are used in the order they are queued: first the question about the
             // duplicate is refused, then the notice that follows from it is acknowledged. No
             // message left pending shows that both appeared.
             answerNextMessage(7, "Area called 'Twin' already exists");
             answerNextMessage(1, "A new area cannot be created.");
             w.cmdCreate().setValue(true);
             EXPECT_EQ(boxes().pending(), 0u);
             EXPECT_TRUE(w.NewAreaPanelOpen);
             EXPECT_EQ(AreaRowCount("Name = 'Twin'"), 1);
             // The entry is built like the window's own, a name followed by a description in
             // brackets, but the document has no source called Nowhere. NewIndex gives the
             // position where the combo placed it, so the entry can be chosen without assuming it
             // is the last one.
             w.cmbDatasource().call("AddItem", {Variant::from_utf8("Nowhere (gone)")});
             w.cmbDatasource().put("ItemData", Variant(std::int32_t{7}), {w.cmbDatasource().get("NewIndex")});
             w.cmbDatasource().put("ListIndex", w.cmbDatasource().get("NewIndex"));
             w.lblAreaName().setCaption("Lost");
             answerNextMessage(1, "A new area cannot be created.");
             w.cmdCreate().setValue(true);
             EXPECT_EQ(boxes().pending(), 0u);
             EXPECT_TRUE(w.NewAreaPanelOpen);
             EXPECT_EQ(AreaRowCount("Name = 'Lost'"), 0);
         }},
        {"areas gone from the document are skipped; all gone, Create refuses",
         [this](frmCurrentArea& w) {
             const std::int32_t id = MakeArea("Gone", 100, 100, 50, 50);
             // The window was loaded before this area was made, so the list is emptied and filled
             // again to show it.
             w.lstAreas().call("Clear");
             w.FillAreaList();
             w.cmdNewArea().setValue(true);
             Select(w, {id});
             // The area is unloaded after it was selected, so the list still offers an id that the
             // document no longer knows.
             Document().call("UnloadArea", {Variant(id)});
             w.cmdOverlay().setValue(true);
             // With no area to measure, the starting values show through: bottom and left start at
             // 1E308, while the right and top edges start at 0. Width is right minus left, 0 -
             // 1E308 = -1E308, and height comes out likewise, so Create finds no positive size and
             // refuses.
             EXPECT_EQ(w.NewAreaBounds[0], 1E308);
             EXPECT_EQ(w.NewAreaBounds[1], 1E308);
             EXPECT_EQ(w.NewAreaBounds[2], -1E308);
             EXPECT_EQ(w.NewAreaBounds[3], -1E308);
             answerNextMessage(1, "positive width and height");
             w.cmdCreate().setValue(true);
             EXPECT_EQ(boxes().pending(), 0u);
         }},
        {"areas at negative coordinates: the overlay reaches to 0",
         [this](frmCurrentArea& w) {
             const std::int32_t a = MakeArea("West", -5000, -4000, 1000, 1000);
             const std::int32_t b = MakeArea("South", -3000, -2000, 500, 500);
             w.lstAreas().call("Clear");
             w.FillAreaList();
             w.cmdNewArea().setValue(true);
             Select(w, {a, b});
             w.cmdOverlay().setValue(true);
             // West spans -5000 to -4000 across and South -3000 to -2500, yet the width is 5000:
             // the right edge starts from 0 and no negative edge exceeds it, giving 0 - (-5000).
             // The height follows the same way, 0 - (-4000) = 4000.
             EXPECT_EQ(w.NewAreaBounds[0], -4000);
             EXPECT_EQ(w.NewAreaBounds[1], -5000);
             EXPECT_EQ(w.NewAreaBounds[2], 5000);
             EXPECT_EQ(w.NewAreaBounds[3], 4000);
             EXPECT_EQ(Shown(w, 2), "05.000");
         }},
        {"a cancelled bound edit keeps the bound as its label rounds it",
         [this](frmCurrentArea& w) {
             w.cmdNewArea().setValue(true);
             w.NewAreaBounds[2] = 1234.5678;
             // The label must show the new width before the edit, because the cancelled edit takes
             // its value from the label. 1234.5678 is shown in metres to three decimals, 1.235,
             // and is read back as 1235.
             w.ShowBounds();
             CancelTextInput();
             w.lblBounds()(2).DblClick.raise(2);
             EXPECT_EQ(w.NewAreaBounds[2], 1235);
         }},
        {"OK on a read-only area refuses, and the extensions still hear of it",
         [this](frmCurrentArea& w) {
             const std::int32_t id = MakeArea("Locked", 0, 0, 10, 10);
             SetRowReadOnly(id);
             w.lstAreas().call("Clear");
             w.FillAreaList();
             Select(w, {id});
             // The recorder is loaded just before OK, in time to hear the signal that OK sends
             // even when it refuses the area.
             const auto recorder = host_testing::LoadFake("Recorder");
             answerNextMessage(1, "A read-only area cannot be the current area!");
             w.cmdOK1().setValue(true);
             EXPECT_EQ(boxes().pending(), 0u);
             EXPECT_TRUE(w.loaded());
             EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), 1);
             // back() on an empty vector is undefined, so the case stops here if nothing was
             // recorded.
             ASSERT_FALSE(recorder->calls.empty());
             EXPECT_EQ(recorder->calls.back(), "Signal REFRESHCREATIONDATE|");
         }},
        {"OK with none or two selected refuses",
         [this](frmCurrentArea& w) {
             const std::int32_t id = MakeArea("Second", 0, 0, 10, 10);
             w.lstAreas().call("Clear");
             w.FillAreaList();
             for (const std::vector<std::int32_t>& chosen : {std::vector<std::int32_t>{}, {1, id}}) {
                 Select(w, chosen);
                 answerNextMessage(1, "You must select exactly 1 area");
                 w.cmdOK1().setValue(true);
                 EXPECT_EQ(boxes().pending(), 0u);
                 EXPECT_TRUE(w.loaded());
             }
         }},
        {"a signal word in lower case acts as its upper-case form",
         [](frmCurrentArea& w) {
             // The unit changes behind the window's back, and its labels follow only when the
             // signal text arrives. The text box is emptied once the word is handled. Millimetres
             // then stay set for the next case, which compares bounds and no label texts.
             CONFIG_MODULE::UnitsLibrary().setCurrentDistanceUnits(units::DISTANCE_MILLIMETERS);
             w.Signal().setText("units");
             EXPECT_EQ(w.lblUnits()(0).Caption(), CONFIG_MODULE::UnitsLibrary().mmString());
             EXPECT_EQ(w.Signal().Text(), "");
         }},
        {"Overlay with nothing selected refuses and keeps the bounds",
         [this](frmCurrentArea& w) {
             w.cmdNewArea().setValue(true);
             Select(w, {});
             const auto before = w.NewAreaBounds;
             answerNextMessage(1, "You must select at least 1 area.");
             w.cmdOverlay().setValue(true);
             EXPECT_EQ(boxes().pending(), 0u);
             EXPECT_EQ(w.NewAreaBounds, before);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmCurrentArea& window = Window();
        c.run(window);
        // A case that ended with a successful OK has already unloaded the window. Otherwise it is
        // unloaded here, so that the next case gets a fresh load, and area 1 is made current again
        // because several cases count on it.
        if (window.loaded()) window.Unload();
        AREAS_MODULE::SetCurrentArea(1);
    }
}

TEST_F(CurrentAreaTest, OpeningListsTheAreasWithTheirMarksAndSelectsTheCurrentOne) {
    const std::int32_t north = MakeArea("North", 0, 0, 10, 10);
    const std::int32_t locked = MakeArea("Locked", 0, 0, 10, 10);
    SetRowReadOnly(locked);
    // Set before the window is loaded, since it is loading that selects the current area's entry.
    AREAS_MODULE::SetCurrentArea(north);
    Source().put("Description", Variant::from_utf8("the survey"));
    frmCurrentArea& window = Window();
    EXPECT_EQ(window.Caption(), "Select Current Area");
    EXPECT_EQ(Entries(window), (std::vector<std::string>{"\x01" "Default", "\x01" "North", "\x02" "Locked"}));
    EXPECT_EQ(SelectedIds(window), std::vector<std::int32_t>{north});
    // An entry joins the source's name and its description in brackets; SelectedDatasourceName
    // must give back the name alone, as that is what the document knows a source by.
    EXPECT_EQ(vb::CStr(window.cmbDatasource().get("List", {Variant(std::int16_t{0})})), SourceName() + " (the survey)");
    EXPECT_EQ(m::SelectedDatasourceName(window.cmbDatasource()), SourceName());
    EXPECT_FALSE(window.NewAreaPanelOpen);
    EXPECT_EQ(window.ScaleWidth(), frmCurrentArea::kDividerX);
    EXPECT_EQ(window.lstAreas().Top() + window.lstAreas().Height(),
              window.cmbDatasource().Top() + window.cmbDatasource().Height());
    // A plain click while collapsed keeps the clicked entry alone.
    Select(window, {1, north});
    // Index 2 is Locked, the third entry. Default and North were selected before the click, so the
    // handler has to clear both as well as select the clicked one.
    window.lstAreas().put("ListIndex", Variant(std::int16_t{2}));
    window.lstAreas_Click();
    EXPECT_EQ(SelectedIds(window), std::vector<std::int32_t>{locked});
}

TEST_F(CurrentAreaTest, ANewAreaLandsInTheAreasTableAndTheWritableRegion) {
    const std::int32_t older = MakeArea("Older", 0, 0, 10, 10);
    SetRowReadOnly(older);
    frmCurrentArea& window = Window();
    window.cmdNewArea().setValue(true);
    ASSERT_TRUE(window.NewAreaPanelOpen);
    window.lblAreaName().setCaption("Harbour");
    // The order is bottom, left, width, height, and the four values differ so that a swapped pair
    // would show in the sheet checks below.
    window.NewAreaBounds = {2000, 1000, 400, 300};
    window.cmdCreate().setValue(true);
    EXPECT_FALSE(window.NewAreaPanelOpen);
    std::int16_t loaded = 0;
    const std::int32_t id = AREAS_MODULE::GetAreaByName("Harbour", loaded);
    ASSERT_GT(id, 1);
    EXPECT_TRUE(loaded);
    const Late area(Document().call("Area", {Variant(id)}));
    EXPECT_EQ(vb::CDbl(area.get("SheetLeft")), 1000);
    EXPECT_EQ(vb::CDbl(area.get("SheetBottom")), 2000);
    EXPECT_EQ(vb::CDbl(area.get("SheetWidth")), 400);
    EXPECT_EQ(vb::CDbl(area.get("SheetHeight")), 300);
    EXPECT_EQ(SelectedIds(window), std::vector<std::int32_t>{id}) << "listed and selected, not yet current";
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), 1);
    // The writable region was made again: its walk over the loaded areas gave every area
    // object the read-only state of its row, the new one's and the older one's alike.
    EXPECT_FALSE(vb::CBool(area.get("ReadOnly")));
    EXPECT_TRUE(vb::CBool(Late(Document().call("Area", {Variant(older)})).get("ReadOnly")));
}

TEST_F(CurrentAreaTest, TheNameAndBoundsAreEditedInTheInputPanel) {
    frmCurrentArea& window = Window();
    window.cmdNewArea().setValue(true);
    std::string title;
    // The answer is set up before the double click because the panel is modal and the click does
    // not return until it closes. The leading blanks typed here are trimmed from the name.
    answerModal<frmPopupIP>([&](frmPopupIP& panel) {
        title = panel.Caption();
        panel.setEditText("  Quay 7");
        panel.cmdOK().setValue(true);
    });
    window.lblAreaName().DblClick.raise(-1);
    EXPECT_EQ(title, "Edit Name");
    EXPECT_EQ(window.lblAreaName().Caption(), "Quay 7");
    answerModal<frmPopupIP>([&](frmPopupIP& panel) {
        title = panel.Caption();
        panel.setEditText("2.5");
        panel.cmdOK().setValue(true);
    });
    window.lblBounds()(3).DblClick.raise(3);
    EXPECT_EQ(title, "Enter New Bound");
    // The panel takes the bound in the current unit, metres, while the window keeps it in
    // millimetres: 2.5 becomes 2500.
    EXPECT_EQ(window.NewAreaBounds[3], 2500);
}

TEST_F(CurrentAreaTest, GetSourcesSupportingListsEachQualifyingSourceOnce) {
    Source().put("Description", Variant::from_utf8("main"));
    // The capabilities are tested as bits. 5 is 4 + 1, so it answers to 1 and to 4 but not to 2,
    // and 4 does not answer to 1. Asking for 0 of a source with 0 lists nothing, as no bit is
    // shared.
    const struct {
        std::int16_t capabilities, asked;
        bool listed;
    } cases[] = {{5, 1, true}, {5, 4, true}, {5, 2, false}, {4, 1, false}, {0, 0, false}};
    for (const auto& c : cases) {
        Source().put("Capabilities", Variant(c.capabilities));
        EXPECT_EQ(m::GetSourcesSupporting(c.asked), c.listed ? SourceName() + "|main|" : "")
            << c.capabilities << " asked " << c.asked;
    }
}

TEST_F(CurrentAreaTest, TheWindowCollapsedAndExpandedLooksAsTheGoldens) {
    // The stored ID and the date are fixed before the window loads, so that nothing taken from
    // either can change the pictures from one run to the next.
    INIFILE_MODULE::SetINIFileString("General", "ID", "AB");
    vb::pinClock(vb::DateSerial(2000, 12, 15));
    const std::int32_t locked = MakeArea("Quayside", 0, 0, 10, 10);
    SetRowReadOnly(locked);
    MakeArea("Harbour", 0, 0, 10, 10);
    frmCurrentArea& window = Window();
    window.Move(0, 0);
    window.Show();
    // Pending events are handled before the grab so that the window is laid out and painted; the
    // same is needed again after the panel opens.
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window.widget()), "current_area"));
    window.cmdNewArea().setValue(true);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window.widget()),
                                                 "current_area_expanded"));
}

TEST_F(CurrentAreaTest, FileCurrentAreaCreatesAnAreaAndMakesItCurrentOnDisk) {
    main_->mnuFileCurrentArea().click();
    // Fetched without calling Load, unlike Window(), so that loaded() shows the menu itself opened
    // the form.
    frmCurrentArea& window = forms::ThisModule().instance<frmCurrentArea>();
    ASSERT_TRUE(window.loaded());
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(window.owner(), main_);
    window.cmdNewArea().setValue(true);
    window.lblAreaName().setCaption("Marina");
    window.NewAreaBounds = {0, 0, 1000, 1000};
    window.cmdCreate().setValue(true);
    std::int16_t loaded = 0;
    const std::int32_t id = AREAS_MODULE::GetAreaByName("Marina", loaded);
    ASSERT_GT(id, 1);
    window.cmdOK1().setValue(true);
    EXPECT_FALSE(window.loaded());
    EXPECT_EQ(AREAS_MODULE::GetCurrentArea(), id);
    // The choice is checked on disk in both places: the document property in DOCPROP.INI, and the
    // area's row, where the loaded flag is stored as -1 for True.
    EXPECT_EQ(platform::ini::readString(m::StatePath + "DOCPROP.INI", "General", "CurrentArea", ""),
              std::to_string(id));
    EXPECT_EQ(docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                         "SELECT Name, loaded FROM Areas WHERE AreaID = " + std::to_string(id) + ";"),
              "Marina|-1");
    // The menu opens the window again, its placement stored under its name.
    m::SaveLayout = true;
    main_->mnuFileCurrentArea().click();
    ASSERT_TRUE(window.loaded());
    EXPECT_EQ(SelectedIds(window), std::vector<std::int32_t>{id});
    // The placement is stored with the top first, so Move(600, 900), left then top, is written as
    // "900,600". Closing by Cancel stores it too.
    window.Move(600, 900);
    window.cmdCancel1().setValue(true);
    EXPECT_FALSE(window.loaded());
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", frmCurrentArea::kPlacement, ""), "900,600");
    // The flag belongs to the module and would outlive this test, so it is switched off again.
    m::SaveLayout = false;
}

}  // namespace
