// The main window's menu tree and its recent documents on the real window: the menus in the
// order they show, the entries in their menus, and the list of recent documents as it is
// built, moved, compacted and kept in [MRU].
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;

class MenuTree : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
    }
    frmTrevast& W() { return *window_; }
    std::vector<std::string> Names(const std::vector<forms::Menu*>& menus) {
        std::vector<std::string> names;
        for (forms::Menu* menu : menus) names.push_back(menu->Name());
        return names;
    }
    std::vector<std::string> TopLevel() {
        std::vector<forms::Menu*> menus;
        forms::ControlsCollection& controls = W().Controls();
        for (std::int16_t i = 0; i < controls.Count(); ++i)
            if (auto* menu = dynamic_cast<forms::Menu*>(&controls.Item(i)); menu && menu->topLevel())
                menus.push_back(menu);
        return Names(menus);
    }
};

TEST_F(MenuTree, TheMenusStandInTheirOrderAndThePopUpsAreHidden) {
    EXPECT_EQ(TopLevel(), (std::vector<std::string>{"mnuFile", "mnuEdit", "mnuView", "mnuOptions", "mnuTools",
                                                    "mnuTaps", "mnuTrace", "mnuGPS", "mnuExtensions", "mnuHelp",
                                                    "mnuScales", "mnuDLD", "mnuToolbar"}));
    for (const char* popUp : {"mnuScales", "mnuDLD", "mnuToolbar"}) EXPECT_FALSE(W().MenuEntry(popUp).Visible()) << popUp;
    EXPECT_FALSE(W().mnuDLD().Enabled());
}

TEST_F(MenuTree, EntriesLieInTheirMenusInOrder) {
    const struct {
        const char* menu;
        std::vector<std::string> items;
    } cases[] = {
        {"mnuViewZoom",
         {"mnuViewZoomOverview", "mnuViewZoomOut10", "mnuViewZoomOut5", "mnuViewZoomOut1_5", "mnuViewZoomIn1_5",
          "mnuViewZoomIn5", "mnuViewZoomIn10", "mnuViewZoomShowall", "mnuViewZoomtotaps", "mnuViewZoomToAreas"}},
        {"mnuViewAttrib", {"mnuViewAttribByLayer", "mnuViewAttribDateRange", "mnuViewAttribDeletions"}},
        {"mnuTapsPolygon",
         {"mnuTapsPolygonCreatePolygon", "mnuTapsPolygonConvertPolygon", "mnuTapsPolygonCreateHole",
          "mnuTapsPolygonCreateIsland", "mnuTapsPolygonDeleteHole", "mnuTapsPolygonSep",
          "mnuTapsPolygonOperationUnion", "mnuTapsPolygonOperationSubtract", "mnuTapsPolygonOperationIntersect",
          "mnuTapsPolygonOperationXOR"}},
        {"mnuScales", {"mnuScaleList", "mnuScaleCentre", "mnuScaleCancel"}},
        {"mnuToolbar",
         {"mnuToolbarFloat", "mnuToolbarTop", "mnuToolbarLeft", "mnuToolbarRight", "mnuToolbarBottom",
          "mnuToolbarClose"}},
        {"mnuTrace", {"mnuTraceTraceNetwork", "mnuTraceClearMarkers"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        EXPECT_EQ(Names(W().MenuEntry(c.menu).items()), c.items);
    }
    // The recent documents stand between the File menu's last two separators, above Exit.
    const std::vector<std::string> file = Names(W().mnuFile().items());
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(file.end() - 4, file.end()),
              (std::vector<std::string>{"mnuFileSep3", "mnuFileMRU", "mnuFileSepMRU", "mnuFileExit"}));
    // The Taps menu's polygon commands follow its circles.
    const std::vector<std::string> taps = Names(W().mnuTaps().items());
    const auto at = [&](const char* name) { return std::find(taps.begin(), taps.end(), name) - taps.begin(); };
    EXPECT_EQ(at("mnuTapsPolygon"), at("mnuTapsCircleArc") + 1);
    EXPECT_EQ(at("mnuTapsInsertPoints"), at("mnuTapsPolygon") + 1);
}

TEST_F(MenuTree, EntriesStartHiddenOrGreyedAsTheTreeHasThem) {
    for (const char* hidden : {"mnuViewThemeControl", "mnuViewAnnotations", "mnuViewLayercontrol",
                               "mnuViewCreatenewlayer", "mnuViewDatabase", "mnuViewNavigate", "mnuViewForcerepaint",
                               "mnuViewZoom", "mnuViewAttrib", "mnuViewShowRP", "mnuTapsAdjustBackdrop",
                               "mnuTapsReflectselection", "mnuTapsSketch", "mnuTapsPhoto", "mnuTapsCreateSymbols",
                               "mnuToolsStraighten", "mnuGPS", "mnuExtensions"})
        EXPECT_FALSE(W().MenuEntry(hidden).Visible()) << hidden;
    for (const char* greyed : {"mnuViewUndo", "mnuViewCreatenewlayer", "mnuViewNavigate", "mnuTapsAdjustBackdrop",
                               "mnuToolsStraighten", "mnuEditUndo"})
        EXPECT_FALSE(W().MenuEntry(greyed).Enabled()) << greyed;
    EXPECT_EQ(W().MenuEntry("mnuViewDocs").Caption(), "&Documents && Other Information...");
}

// The recent documents over real files of the test's home.
class RecentDocuments : public MenuTree {
protected:
    void SetUp() override {
        MenuTree::SetUp();
        for (const char* name : {"a.qdf", "b.qdf", "c.qdf", "d.qdf", "e.qdf"}) {
            const std::string path = m::HomeDir + name;
            std::ofstream(path) << "x";
            paths.push_back(path);
        }
        m::CurrentMainForm = window_.get();
    }
    void TearDown() override {
        frmTrevast::FixedDocument = false;
        MenuTree::TearDown();
    }
    // The list as the main window's load builds it from the settings given.
    void Load(const std::string& size, const std::vector<std::string>& stored) {
        INIFILE_MODULE::SetINIFileString("General", "MRUListSize", size);
        for (std::size_t i = 0; i < stored.size(); ++i)
            INIFILE_MODULE::SetINIFileString("MRU", "File" + std::to_string(i), stored[i]);
        W().loading = true;
        W().LoadMRU(W());
        W().loading = false;
    }
    // The captions of the entries shown.
    std::vector<std::string> Shown() {
        std::vector<std::string> shown;
        for (std::int16_t i = 0; i < 30; ++i)
            if (W().mnuFileMRUExists(i) && W().mnuFileMRU(i).Visible()) shown.push_back(W().mnuFileMRU(i).Caption());
        return shown;
    }
    std::vector<std::string> Stored() {
        std::vector<std::string> stored;
        for (std::int16_t i = 0; i < W().MRUListSize; ++i)
            stored.push_back(INIFILE_MODULE::GetINIFileString("MRU", "File" + std::to_string(i), "?"));
        return stored;
    }
    std::vector<std::string> paths;
};

TEST_F(RecentDocuments, TheLoadKeepsTheFilesThatAreThereInOrderAndNumbersThemAgain) {
    const std::string gone = m::HomeDir + "gone.qdf";
    Load("4", {paths[0], gone, paths[1], ""});
    EXPECT_EQ(W().MRUListSize, 4);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"&1 " + paths[0], "&2 " + paths[1]}));
    // The missing file stays in the settings until the list is next written.
    EXPECT_EQ(Stored()[1], gone);
    for (std::int16_t i = 2; i < 4; ++i) {
        ASSERT_TRUE(W().mnuFileMRUExists(i));
        EXPECT_FALSE(W().mnuFileMRU(i).Visible());
    }
    // A folder counts as there.
    Load("2", {m::HomeDir, ""});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"&1 " + m::HomeDir}));
}

// A list longer than nine entries is nine long: each entry's access key is one digit.
TEST_F(RecentDocuments, ASizeAboveNineCountsAsNine) {
    for (const char* size : {"10", "25"}) {
        SCOPED_TRACE(size);
        Load(size, {});
        EXPECT_EQ(W().MRUListSize, 9);
        EXPECT_FALSE(W().mnuFileMRUExists(9));
    }
}

TEST_F(RecentDocuments, ASizeOfNoneBuildsAndWritesNothing) {
    for (const char* size : {"0", "abc"}) {
        SCOPED_TRACE(size);
        INIFILE_MODULE::SetINIFileString("MRU", "File0", paths[1]);
        Load(size, {});
        EXPECT_EQ(W().MRUListSize, 0);
        EXPECT_TRUE(Shown().empty());
        W().AddToMRU(paths[0]);
        W().CompactMRU();
        EXPECT_EQ(W().mnuFileMRU(0).Caption(), "&1 " + paths[0]);
        EXPECT_FALSE(W().mnuFileMRU(0).Visible());
        EXPECT_EQ(INIFILE_MODULE::GetINIFileString("MRU", "File0", ""), paths[1]) << "nothing written";
    }
}

TEST_F(RecentDocuments, AnOpenedDocumentMovesToTheHead) {
    const struct {
        const char* name;
        std::vector<std::string> before;
        std::string opened;
        std::vector<std::string> stored, shown;
    } cases[] = {
        {"the head again changes nothing else", {"a", "b", "c"}, "a", {"a", "b", "c", ""}, {"&2 b", "&3 c"}},
        {"one further down moves up", {"a", "b", "c"}, "c", {"c", "a", "b", ""}, {"&2 a", "&3 b"}},
        {"a new one pushes the last off", {"a", "b", "c", "d"}, "e", {"e", "a", "b", "c"}, {"&2 a", "&3 b", "&4 c"}},
        {"the path is compared exactly", {"a", "b"}, "A", {"A", "a", "b", ""}, {"&2 a", "&3 b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto full = [&](const std::string& letter) {
            if (letter.empty()) return std::string();
            if (letter == "A") return m::HomeDir + "A.qdf";
            return paths[static_cast<std::size_t>(letter[0] - 'a')];
        };
        std::vector<std::string> before;
        for (const std::string& b : c.before) before.push_back(full(b));
        before.resize(4);
        Load("4", before);
        W().MenuEntry("mnuFileSepMRU").setVisible(true);
        W().AddToMRU(full(c.opened));
        W().CompactMRU();
        std::vector<std::string> stored, shown;
        for (const std::string& s : c.stored) stored.push_back(full(s));
        for (const std::string& s : c.shown) shown.push_back(s.substr(0, 3) + full(s.substr(3)));
        EXPECT_EQ(Stored(), stored);
        EXPECT_EQ(Shown(), shown);
        EXPECT_FALSE(W().mnuFileMRU(0).Visible()) << "the open document's entry";
        EXPECT_FALSE(W().MenuEntry("mnuFileSepMRU").Visible());
    }
}

TEST_F(RecentDocuments, ARemovedEntryLeavesItsGapUntilTheListIsCompacted) {
    Load("4", {paths[0], paths[1], paths[2], ""});
    W().RemoveFromMRU(paths[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"&1 " + paths[0], "&3 " + paths[2]}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{paths[0], "", paths[2], ""}));
    W().RemoveFromMRU(m::HomeDir + "none.qdf");
    W().CompactMRU();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"&1 " + paths[0], "&2 " + paths[2]}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{paths[0], paths[2], "", ""}));
}

TEST_F(RecentDocuments, AFixedDocumentOrAWindowNotLoadingBuildsNoList) {
    frmTrevast::FixedDocument = true;
    Load("4", {paths[0], paths[1]});
    EXPECT_EQ(W().MRUListSize, 0);
    frmTrevast::FixedDocument = false;
    // Outside the main window's load the list is not built either.
    INIFILE_MODULE::SetINIFileString("General", "MRUListSize", "4");
    W().LoadMRU(W());
    EXPECT_EQ(W().MRUListSize, 0);
    EXPECT_TRUE(Shown().empty());
}

// The opening's last step: the system area's row gets its Created time once.
TEST_F(MenuTree, TheSystemAreasRowGetsItsCreatedTimeOnce) {
    auto& db = *DBMGR_MODULE::TrevastDB;
    db.execute("DELETE FROM Areas WHERE AreaID = 1");
    W().StampSystemAreaCreated();  // no row: nothing
    db.execute("INSERT INTO Areas (AreaID, Name) VALUES (1, 'System')");
    const auto created = [&] {
        return (*db.open_recordset("SELECT Created FROM Areas WHERE AreaID = 1",
                                   platform::dao::Database::Kind::Snapshot))["Created"]
            .value();
    };
    ASSERT_EQ(created().vt, platform::com::VT_NULL);
    W().StampSystemAreaCreated();
    const platform::com::Variant first = created();
    ASSERT_NE(first.vt, platform::com::VT_NULL);
    const double stamped = platform::vb::CDbl(first);
    EXPECT_NEAR(stamped, platform::vb::Now(), 1.0 / 24 / 60);
    db.execute("UPDATE Areas SET Created = #2001-02-03# WHERE AreaID = 1");
    W().StampSystemAreaCreated();
    EXPECT_LT(platform::vb::CDbl(created()), stamped - 1000) << "a Created time stays";
}

}  // namespace
