// The working modes' menus on the real window and document: which entries each mode leaves
// visible, on the main window and a floating view, with and without a fixed document and GPS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;

class ModeMenus : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
    }
    void TearDown() override {
        m::OpMode = 0;
        m::GPSEnabled = false;
        m::AllowSelectionToCompound = false;
        frmTrevast::FixedDocument = false;
        MainWindowTest::TearDown();
    }
    frmTrevast& W() { return *window_; }
    // Every entry shown and enabled, as before any mode acted.
    void ShowEverything() {
        forms::ControlsCollection& controls = W().Controls();
        for (std::int16_t i = 0; i < controls.Count(); ++i)
            if (auto* menu = dynamic_cast<forms::Menu*>(&controls.Item(i))) {
                menu->setVisible(true);
                menu->setEnabled(true);
            }
    }
    bool Shown(const std::string& name) { return W().MenuEntry(name).Visible(); }
};

TEST_F(ModeMenus, EachModeLeavesItsEntries) {
    struct Case {
        const char* name;
        std::int16_t mode;
        bool floating, fixed, gps;
        const char* trace;
        std::vector<std::string> shown, hidden;
    };
    const Case cases[] = {
        {"view",
         0, false, false, false, "0",
         {"mnuFile", "mnuFileSave", "mnuFileImport", "mnuView", "mnuOptions", "mnuHelp", "mnuViewPOI",
          "mnuOptionsSetattributes"},
         {"mnuEdit", "mnuTools", "mnuTaps", "mnuTrace", "mnuGPS", "mnuDLD", "mnuFileCheckpoint", "mnuFileExport",
          "mnuFileExportStationLog", "mnuFileValidate", "mnuFileReadonly", "mnuFileCurrentArea", "mnuViewAttrib",
          "mnuViewShowRP", "mnuViewDatabase", "mnuOptionsExport", "mnuOptionsCopyLast", "mnuGPSHelp", "mnuHelpLaser"}},
        {"redline",
         1, false, false, false, "0",
         {"mnuEdit", "mnuTaps", "mnuTapsClear", "mnuTapsJoin", "mnuTapsSep1", "mnuFileExport", "mnuViewAttrib",
          "mnuOptionsExport", "mnuFileReadonly"},
         {"mnuTools", "mnuTrace", "mnuGPS", "mnuEditDuplicate", "mnuEditDelDim", "mnuEditDelObj", "mnuTapsMerge",
          "mnuTapsIntersect", "mnuTapsImage", "mnuTapsSelect", "mnuTapsSep2", "mnuViewDatabase", "mnuOptionsCopyLast",
          "mnuOptionsSetattributes", "mnuFileCheckpoint"}},
        {"query",
         2, false, false, false, "0",
         {"mnuEdit", "mnuTaps", "mnuViewDatabase", "mnuOptionsCopyLast", "mnuOptionsSetattributes"},
         {"mnuTapsSep1", "mnuTapsMerge", "mnuEditDuplicate", "mnuTools", "mnuFileValidate"}},
        {"capture, fixed document",
         3, false, true, false, "0",
         {"mnuFileCheckpoint", "mnuFileCompact", "mnuFileSep0", "mnuEdit", "mnuTools", "mnuTaps", "mnuTapsMerge",
          "mnuTapsAddText", "mnuFileValidate"},
         {"mnuFileNew", "mnuFileOpen", "mnuFileSave", "mnuFileSaveas", "mnuFileSep99", "mnuTrace", "mnuGPS",
          "mnuGPSHelp", "mnuToolsSelToComp"}},
        {"capture, a document of the user's",
         3, false, false, false, "1",
         {"mnuFileNew", "mnuFileOpen", "mnuFileSave", "mnuFileSaveas", "mnuFileSep99", "mnuTrace"},
         {"mnuFileCheckpoint", "mnuFileCompact", "mnuFileSep0"}},
        {"capture, a trace switch that is no 1", 3, false, false, false, "yes", {}, {"mnuTrace"}},
        {"capture with GPS", 3, false, false, true, "0", {"mnuGPS", "mnuGPSHelp"}, {}},
        {"a floating view in capture", 3, true, false, false, "0", {"mnuView", "mnuTaps"},
         {"mnuFile", "mnuEdit", "mnuHelp"}},
        {"a floating view in view", 0, true, false, false, "0", {"mnuView"}, {"mnuFile", "mnuEdit", "mnuHelp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowEverything();
        m::OpMode = c.mode;
        frmTrevast::FixedDocument = c.fixed;
        m::GPSEnabled = c.gps;
        INIFILE_MODULE::SetINIFileString("General", "TraceNetworkEnabled", c.trace);
        W().ApplyModeMenus(c.floating);
        for (const std::string& name : c.shown)
            EXPECT_TRUE(Shown(name)) << name;
        for (const std::string& name : c.hidden) EXPECT_FALSE(Shown(name)) << name;
        // The plot viewer is not there: no printing in any mode.
        EXPECT_FALSE(Shown("mnuFilePrint"));
    }
}

TEST_F(ModeMenus, SaveFollowsTheDocumentAndTheMenusTheTapsAndSelection) {
    for (std::int16_t mode : {0, 3}) {
        SCOPED_TRACE(mode);
        ShowEverything();
        m::OpMode = mode;
        W().ApplyModeMenus(false);
        // A new document may be written.
        EXPECT_TRUE(W().mnuFileSave().Enabled());
        // No taps and no selection: their menus' items greyed.
        EXPECT_FALSE(W().MenuEntry("mnuTapsClear").Enabled());
        EXPECT_FALSE(W().MenuEntry("mnuToolsArea").Enabled());
    }
    // Selection to Compound only where the settings allow it.
    ShowEverything();
    m::AllowSelectionToCompound = true;
    W().ApplyModeMenus(false);
    EXPECT_TRUE(Shown("mnuToolsSelToComp"));
}

TEST_F(ModeMenus, TheViewModeLeavesNoSeparatorOpeningAMenuOrFollowingAnother) {
    ShowEverything();
    m::OpMode = 0;
    W().ApplyModeMenus(false);
    const auto check = [](forms::Menu& menu) {
        bool previousSeparator = true;  // the title
        for (forms::Menu* item : menu.items()) {
            if (!item->Visible()) continue;
            const bool separator = item->Caption() == "-";
            EXPECT_FALSE(separator && previousSeparator) << item->Name();
            previousSeparator = separator;
        }
    };
    for (forms::Menu* menu : {&W().mnuFile(), &W().mnuView(), &W().mnuOptions()}) check(*menu);
}

}  // namespace
