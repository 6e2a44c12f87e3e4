// The areas dialog over the real main window and engine document, with the form controls' list:
// PickAreas answered through the modal hook, the Selected column read back from disk.
#include "vanilla/startup/tests/areas_testing.h"

namespace {

using namespace areas_testing;
using AreasDialogTest = AreasTest;

TEST_F(AreasDialogTest, EdgeCases) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::int32_t capabilities;
        std::function<void(frmAreas&, std::vector<std::int32_t>&)> answer;
        // The index of the made area PickAreas returns; -1 for NoID.
        int picked;
        bool cancelled;
    };
    std::vector<std::int32_t> made;
    const Case cases[] = {
        {"only the Default area: nothing listed, OK disabled, Cancel gives no "
         "area",
         [] {}, 4,
         [](frmAreas& w, std::vector<std::int32_t>&) {
             EXPECT_EQ(w.Caption(), "Unload Area...");
             EXPECT_TRUE(Entries(w).empty());
             EXPECT_FALSE(w.cmdOK().Enabled());
             w.cmdCancel().setValue(true);
         },
         -1, true},
        {"a row the document does not hold is not listed, and its Selected is "
         "reset",
         [&] {
             made.push_back(MakeArea("Harbour"));
             DBMGR_MODULE::TrevastDB->execute(
                 "INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) "
                 "VALUES ('Ghost', 77, -1, False, True)");
             DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET Selected = True WHERE AreaID = 1");
         },
         4,
         [](frmAreas& w, std::vector<std::int32_t>& ids) {
             EXPECT_EQ(Entries(w), std::vector<std::string>{"Harbour"});
             EXPECT_EQ(SelectedOnDisk(), "");
             Click(w, ids[0], true);
             w.cmdOK().setValue(true);
         },
         0, false},
        {"the filter 4 leaves out the areas of a source that cannot unload",
         [&] {
             made.push_back(MakeArea("Harbour"));
             Source().put("Capabilities", Variant(std::int16_t{1}));
         },
         4,
         [](frmAreas& w, std::vector<std::int32_t>&) {
             EXPECT_TRUE(Entries(w).empty());
             w.cmdCancel().setValue(true);
         },
         -1, true},
        {"no filter lists them all the same",
         [&] {
             made.push_back(MakeArea("Harbour"));
             Source().put("Capabilities", Variant(std::int16_t{1}));
         },
         0,
         [](frmAreas& w, std::vector<std::int32_t>&) {
             EXPECT_EQ(Entries(w), std::vector<std::string>{"Harbour"});
             w.cmdCancel().setValue(true);
         },
         -1, true},
        {"OK follows the selection: on at the first click, off when all are "
         "deselected",
         [&] {
             made.push_back(MakeArea("Harbour"));
             made.push_back(MakeArea("Quay"));
         },
         4,
         [](frmAreas& w, std::vector<std::int32_t>& ids) {
             EXPECT_FALSE(w.cmdOK().Enabled());
             Click(w, ids[0], true);
             EXPECT_TRUE(w.cmdOK().Enabled());
             Click(w, ids[1], true);
             Click(w, ids[0], false);
             EXPECT_TRUE(w.cmdOK().Enabled());
             Click(w, ids[1], false);
             EXPECT_FALSE(w.cmdOK().Enabled());
             // OK with nothing chosen (Enter) writes all false and gives no area.
             w.cmdOK_Click();
         },
         -1, false},
        {"closing from the control menu is Cancel: the choice is not written",
         [&] { made.push_back(MakeArea("Harbour")); }, 4,
         [](frmAreas& w, std::vector<std::int32_t>& ids) {
             Click(w, ids[0], true);
             w.closeFromControlMenu();
         },
         -1, true},
        {"two chosen, the later first: the one first in the table comes back",
         [&] {
             made.push_back(MakeArea("Harbour"));
             made.push_back(MakeArea("Quay"));
         },
         4,
         [](frmAreas& w, std::vector<std::int32_t>& ids) {
             Click(w, ids[1], true);
             Click(w, ids[0], true);
             w.cmdOK().setValue(true);
         },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        made.clear();
        c.setUp();
        av::AreaPickerSingleSelection = true;
        av::AreaPickerCancelled = !c.cancelled;
        const std::int32_t result = Pick([&](frmAreas& w) { c.answer(w, made); }, c.capabilities);
        EXPECT_EQ(result, c.picked < 0 ? NoID : made[static_cast<std::size_t>(c.picked)]);
        EXPECT_EQ(av::AreaPickerCancelled, c.cancelled);
        EXPECT_TRUE(av::AreaPickerSingleSelection);
        EXPECT_EQ(vb::CLng(av::AreaPickerCapabilities), c.capabilities);
        EXPECT_FALSE(forms::ThisModule().instance<frmAreas>().loaded());
        if (c.cancelled) {
            EXPECT_EQ(SelectedOnDisk(), "");
        }
        // A clean slate for the next case: the areas made unloaded, every row but Default's gone.
        for (const std::int32_t id : made) Document().call("UnloadArea", {Variant(id)});
        DBMGR_MODULE::TrevastDB->execute("DELETE FROM Areas WHERE AreaID <> 1");
        Source().put("Capabilities", Variant(std::int16_t{5}));
    }
}

TEST_F(AreasDialogTest, TwoChosenAreWrittenAndWalkedInTableOrder) {
    const std::int32_t first = MakeArea("Harbour"), second = MakeArea("Quay"), third = MakeArea("Marina");
    const std::int32_t picked = Pick([&](frmAreas& w) {
        Click(w, third, true);
        Click(w, first, true);
        w.cmdOK().setValue(true);
    });
    EXPECT_EQ(picked, first);
    EXPECT_EQ(SelectedOnDisk(), std::to_string(first) + "," + std::to_string(third));
    EXPECT_EQ(AREAS_MODULE::NextSelectedArea(first), third);
    EXPECT_EQ(AREAS_MODULE::NextSelectedArea(third), NoID);
    (void)second;
}

TEST_F(AreasDialogTest, OkWithTheAreasTableClosedSaysSoAndWritesNothing) {
    const std::int32_t id = MakeArea("Harbour");
    const std::int32_t picked = Pick([&](frmAreas& w) {
        Click(w, id, true);
        const DBMGR_MODULE::RecordsetPtr areas = DBMGR_MODULE::AreasTable;
        DBMGR_MODULE::AreasTable.reset();
        answerNextMessage(1, "AreasTable Nothing");
        w.cmdOK().setValue(true);
        EXPECT_TRUE(w.loaded());
        DBMGR_MODULE::AreasTable = areas;
        w.cmdCancel().setValue(true);
    });
    EXPECT_EQ(picked, NoID);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(SelectedOnDisk(), "");
}

TEST_F(AreasDialogTest, TheListOnlyWindowLooksAsTheGolden) {
    MakeArea("Harbour");
    MakeArea("Quay");
    m::SaveLayout = true;
    Pick([](frmAreas& w) {
        // The list moved past the split line, the window narrowed by it.
        EXPECT_EQ(w.lstAreas().Left(), 4560 - frmAreas::kSplitX - 15);
        EXPECT_EQ(w.Width(), 7560 - frmAreas::kSplitX);
        w.Move(0, 0);
        forms::doEvents();
        EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(w.widget()), "areas_dialog"));
        w.Move(300, 600);
        w.cmdCancel().setValue(true);
    });
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", frmAreas::kPlacement, ""), "600,300");
    m::SaveLayout = false;
}

}  // namespace
