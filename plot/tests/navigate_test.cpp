// The designer's application object as the toolbar library reaches it (late-bound, over the
// main window's mailbox and broadcast), and the navigation window's scale and position dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pagecomposer/TOOLS.h"
#include "pagecomposer/VFTOOLS.h"
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSWORKSPACE.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "platform/forms/controls.h"
#include "platform/vb/tests/vb_testing.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmCoords.h"
#include "plot/frmScale.h"
#include "plot/frmMainView.h"
#include "plot/tests/plot_testing.h"

namespace navigate_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;

// A loaded form that keeps each word written into its Signal box.
class ListeningForm : public forms::Form {
public:
    ListeningForm(forms::Module& module, std::string name) : Form(std::move(name), module) {}
    std::vector<std::string> heard;

protected:
    void Signal_Change() override {
        if (!Signal().Text().empty()) heard.push_back(Signal().Text());
    }
};

class DesignerStub : public ::testing::Test {
protected:
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        window.Mode = vmDesign;
        window.Title = "Sheetdesigner";
        window.Load();
        ASSERT_TRUE(window.pcView().object());
        window.Show();
        ASSERT_TRUE(window.OpenTemplate((fs::path(PLOT_TESTDATA) / "spool.lpt").string()));
    }
    void TearDown() override {
        if (window.loaded()) window.Unload();
    }
    std::int32_t Tool() {
        std::int32_t tool = -1;
        window.View()->get_CurrentTool(&tool);
        return tool;
    }
    com::Late Stub() { return com::Late(window.Application); }

    plot::frmMainView window{forms::ThisModule()};
};

TEST_F(DesignerStub, TheLibraryHoldsTheStubAndItsMailboxIsTheWindows) {
    barkit::ObctrlsLibrary& library = barkit::globalLibrary();
    library.ShellString("VFZOOMMARQUEE");
    library.ShellCmdFlag(1);
    EXPECT_EQ(window.CommandText, "VFZOOMMARQUEE") << "written through the stub the window handed over";
    EXPECT_EQ(window.CommandFlag, 1);
    window.CommandText = "ZOOMIN";
    window.CommandFlag = -3;
    EXPECT_EQ(library.ShellString(), "ZOOMIN");
    EXPECT_EQ(library.ShellCmdFlag(), -3);
}

TEST_F(DesignerStub, TheValueIsACopyOfTheSameType) {
    struct Case {
        com::Variant value;
        com::VARTYPE type;
    };
    Case cases[] = {{com::Variant(std::int16_t(7)), com::VT_I2},
                    {com::Variant(2.5), com::VT_R8},
                    {com::Variant::from_utf8("1250"), com::VT_BSTR},
                    {com::Variant(), com::VT_EMPTY}};
    for (Case& c : cases) {
        com::Variant given = c.value;
        Stub().put("aValue", given);
        given = com::Variant::from_utf8("changed after");
        EXPECT_EQ(window.CommandValue.vt, c.type);
        const com::Variant back = Stub().get("aValue");
        EXPECT_EQ(back.vt, c.type);
        if (c.type != com::VT_EMPTY) {
            EXPECT_EQ(platform::vb::CStr(back), platform::vb::CStr(c.value));
        }
    }
    // A text read back is a copy: changing the window's leaves it as it was.
    Stub().put("aValue", com::Variant::from_utf8("abc"));
    const com::Variant read = Stub().get("aValue");
    window.CommandValue = com::Variant::from_utf8("xyz");
    EXPECT_EQ(platform::vb::CStr(read), "abc");
}

TEST_F(DesignerStub, TheViewsAreNoObject) {
    for (const char* name : {"MainView", "tvxView"}) {
        const com::Variant v = Stub().get(name);
        EXPECT_EQ(v.vt, com::VT_DISPATCH) << name;
        EXPECT_EQ(v.pdispVal, nullptr) << name;
    }
}

TEST_F(DesignerStub, AnUnknownBroadcastLandsInEverySignalBox) {
    ListeningForm a(window.module(), "frmOne"), b(window.module(), "frmTwo");
    a.Load();
    b.Load();
    Stub().call("Broadcast", {com::Variant::from_utf8("NOSUCHWORD")});
    EXPECT_EQ(a.heard, std::vector<std::string>{"NOSUCHWORD"});
    EXPECT_EQ(b.heard, std::vector<std::string>{"NOSUCHWORD"});
    EXPECT_EQ(window.Signal().Text(), "NOSUCHWORD") << "the main window keeps a word it does not know";
    a.Unload();
    b.Unload();
}

TEST_F(DesignerStub, MsgBoxSubShowsTheStyleAndGivesNoAnswer) {
    platform::ui::ScriptedPrompter& boxes = platform::testing::scriptedPrompter();
    const std::size_t before = boxes.boxes().size();
    boxes.expect(7, "Replace the bar?");
    const com::Variant answer =
        Stub().call("MsgBoxSub", {com::Variant::from_utf8("Replace the bar?"), com::Variant(std::int16_t(4))});
    ASSERT_EQ(boxes.boxes().size(), before + 1);
    EXPECT_EQ(boxes.boxes().back().buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(boxes.boxes().back().caption, "Sheetdesigner");
    EXPECT_EQ(answer.vt, com::VT_EMPTY) << "the caller cannot learn which was pressed";
}

TEST_F(DesignerStub, ExecuteCommandRunsTheStoredCommandWithItsFlag) {
    barkit::ObctrlsLibrary& library = barkit::globalLibrary();
    library.ShellString("VFDRAGSCROLL");
    library.ShellCmdFlag(1);
    window.Signal().setText("executecommand");
    EXPECT_EQ(Tool(), toolVFDragScroll);
    EXPECT_EQ(window.Signal().Text(), "") << "a word it knows is emptied";
    window.Signal().setText("REFORMAT");
    EXPECT_EQ(window.Signal().Text(), "");
    EXPECT_EQ(window.pcView().Width(), window.ScaleWidth()) << "the view fills the window again";
}


namespace vbt = platform::vb::testing;

TEST(ScaleDialog, OkIsEnabledOnlyForAScaleFrom50To1000000) {
    plot_testing::StartGui();
    const vbt::PinnedLocale point(vbt::dotLocale());
    plot::frmScale d(forms::ThisModule());
    d.Load();
    EXPECT_EQ(d.Tag(), "CANCEL");
    struct Case {
        const char* text;
        bool enabled;
    } cases[] = {{"49", false}, {"50", true},  {"1000000", true}, {"1000001", false},
                 {"", false},   {"12a", false}, {"2500", true},    {"-100", false}};
    for (const Case& c : cases) {
        d.txtScale().setText("x");
        d.txtScale().setText(c.text);
        EXPECT_EQ(d.cmdOK().Enabled(), c.enabled) << c.text;
    }
    d.cmdOK().Click.raise(-1);
    EXPECT_EQ(d.Tag(), "OK");
    d.Unload();
}

TEST(CoordsDialog, MetresAreWrittenWithTwoDecimalsInTheUsersSeparator) {
    struct Case {
        double mapUnits;
        const char* point;
        const char* comma;
    } cases[] = {{2512345.6, "2512.35", "2512,35"}, {500, ".50", ",50"},     {-500, "-.50", "-,50"},
                 {0, ".00", ",00"},                  {1250, "1.25", "1,25"}, {-2000000, "-2000.00", "-2000,00"}};
    for (const Case& c : cases) {
        {
            const vbt::PinnedLocale point(vbt::dotLocale());
            EXPECT_EQ(plot::frmCoords::MetresText(c.mapUnits), c.point);
        }
        const vbt::PinnedLocale comma(vbt::commaLocale());
        EXPECT_EQ(plot::frmCoords::MetresText(c.mapUnits), c.comma);
    }
}

// What MetresText wrote reads back to the same map units under either record, and "." is
// read under both.
TEST(CoordsDialog, BoxesReadInTheSeparatorTheyAreWrittenIn) {
    struct Case {
        const char* text;
        bool comma;
        std::optional<double> mapUnits;
    } cases[] = {
        {"2512,35", true, 2512350},   {"2512.35", true, 2512350}, {"2512.35", false, 2512350},
        {"1.25", false, 1250},        {",50", true, 500},         {" 7 ", false, 7000},
        {"12a", false, std::nullopt}, {"12a", true, std::nullopt}, {"", true, std::nullopt},
        {"1,2.3", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const vbt::PinnedLocale pinned(c.comma ? vbt::commaLocale() : vbt::dotLocale());
        const std::optional<double> read = plot::frmCoords::MapUnits(c.text);
        ASSERT_EQ(read.has_value(), c.mapUnits.has_value()) << c.text << (c.comma ? " comma" : " point");
        if (read) {
            EXPECT_NEAR(*read, *c.mapUnits, 1e-6) << c.text;
        }
    }
    const vbt::PinnedLocale comma(vbt::commaLocale());
    for (double units : {2512350.0, 500.0, -123456780.0})
        EXPECT_NEAR(*plot::frmCoords::MapUnits(plot::frmCoords::MetresText(units)), units, 1e-6);
}

TEST(CoordsDialog, OkRefusesANonNumericBoxWithItsMessage) {
    plot_testing::StartGui();
    const vbt::PinnedLocale point(vbt::dotLocale());
    platform::ui::ScriptedPrompter& boxes = platform::testing::scriptedPrompter();
    plot::frmCoords d(forms::ThisModule());
    d.Load();
    EXPECT_EQ(d.Tag(), "CANCEL");
    struct Case {
        const char* east;
        const char* north;
        const char* message;
    } cases[] = {{"12a", "5", "East coordinate is not a numeric value"},
                 {"1.25", "x", "North coordinate is not a numeric value"},
                 {"", "", "East coordinate is not a numeric value"}};
    for (const Case& c : cases) {
        d.txtEast().setText(c.east);
        d.txtNorth().setText(c.north);
        const std::size_t before = boxes.boxes().size();
        boxes.expect(2, c.message);  // Cancel: the same as OK
        d.cmdOK().Click.raise(-1);
        ASSERT_EQ(boxes.boxes().size(), before + 1) << c.east;
        EXPECT_EQ(boxes.boxes().back().buttons, platform::ui::Buttons::OKCancel);
        EXPECT_EQ(boxes.boxes().back().icon, platform::ui::Icon::Information);
        EXPECT_EQ(d.Tag(), "CANCEL") << "stays open";
    }
    d.txtEast().setText("1.25");
    d.txtNorth().setText("3");
    d.cmdOK().Click.raise(-1);
    EXPECT_EQ(d.Tag(), "OK");
    d.Unload();
    d.Load();
    d.cmdCancel().Click.raise(-1);
    EXPECT_EQ(d.Tag(), "CANCEL");
    d.Unload();
}

}  // namespace navigate_test
