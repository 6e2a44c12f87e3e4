// The viewer: its main window over the real plot control with the main program's arguments
// (copies 2, "USER=jo", scale 2500), the preview with its meta-texts translated as it opens
// and as it is refreshed, File > Print on the PDF printer with the User tag translated by the
// built-in server, and the program's own screenshot under Xvfb.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pagecomposer/tests/metatext_module.h"
#include "platform/forms/controls.h"
#include "platform/print/job.h"
#include "platform/print/tests/print_testing.h"
#include "platform/sys/atomicfile.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "plot/frmMainView.h"
#include "plot/tests/plot_testing.h"

namespace pageshow_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;

std::string Sheet() { return (fs::path(PLOT_TESTDATA) / "spool.lpt").string(); }

// What the main program sends the viewer for a two-copy plot by jo at 1:2500.
std::vector<std::string> MainProgramArguments() {
    return {Sheet(), "/C", "2", "/M", "USER=jo", "/N", "/S", "2500"};
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        window.Copies = 2;
        window.TranslateInPreview = true;
        window.RodoDadier->UserName = "jo";
        window.Load();
        ASSERT_TRUE(window.pcView().object());
        window.Show();
    }
    void TearDown() override {
        if (window.loaded()) window.Unload();
    }
    plot::frmMainView window{forms::ThisModule()};
};

TEST_F(Viewer, OpensTheTemplateInPreviewWithTheServerLinkTaken) {
    EXPECT_EQ(window.Caption(), "Pageshow");
    ASSERT_TRUE(window.OpenTemplate(Sheet()));
    EXPECT_EQ(window.Caption(), "Pageshow - spool.lpt");
    ViewMode mode = vmDesign;
    window.View()->get_ViewMode(&mode);
    EXPECT_EQ(mode, vmPreview);
    EXPECT_TRUE(window.PlotServer) << "taken from the view as the window loaded";
    ASSERT_EQ(window.View()->put_PseudoRenderScale(2500), com::S_OK);
    // The control fills the client area.
    EXPECT_EQ(window.pcView().Width(), window.ScaleWidth());
    EXPECT_EQ(window.pcView().Height(), window.ScaleHeight());
    window.Move(0, 0, 9000, 7000);
    EXPECT_EQ(window.pcView().Width(), window.ScaleWidth());
    EXPECT_EQ(window.pcView().Height(), window.ScaleHeight());

    // A file it cannot read leaves the window without a template.
    const fs::path bad = platform::testing::testHome() / "bad.lpt";
    ASSERT_EQ(platform::sys::replaceFileAtomically(bad, "End\n"), 0);
    EXPECT_FALSE(window.OpenTemplate(bad.string()));
    EXPECT_FALSE(window.OpenTemplate(""));
    EXPECT_EQ(window.Caption(), "Pageshow");
}

TEST_F(Viewer, FilePrintPrintsTheCopiesWithTheUserTagAndPreviewThenShowsIt) {
    ASSERT_TRUE(window.OpenTemplate(Sheet()));
    window.mnuFilePrint().click();
    EXPECT_EQ(window.LastPrintResult, prOK);
    const fs::path pdf = platform::print::lastPdfFile();
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    const std::string text = printtest::commandOutput("pdftotext -layout " + printtest::quoted(pdf.string()) + " -");
    EXPECT_NE(text.find("Harbour survey"), std::string::npos) << text;
    EXPECT_NE(text.find("jo"), std::string::npos) << text;
    // Preview shows the last translation.
    window.WaitForPaint();
    auto* widget = window.widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(widget), "plot-pageshow-printed"));
}

// The preview shows the translations as it opens, before any print: the same pixels as the
// preview after a print.
TEST_F(Viewer, ThePreviewShowsTheUserTagTranslatedAsItOpens) {
    ASSERT_TRUE(window.OpenTemplate(Sheet()));
    window.WaitForPaint();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window.widget()),
                                                 "plot-pageshow-printed"));
}

// A frame served by a registered server and one the host answers: both translated when the
// template opens in preview, the server begun and ended once, and afresh at each refresh.
TEST_F(Viewer, ThePreviewTranslatesServedFramesAsItOpensAndAtEachRefresh) {
    const metatext_test::Module module = metatext_test::LoadModule();
    ASSERT_TRUE(module.log && module.clear) << module.error;
    const std::string served = (fs::path(PLOT_TESTDATA) / "served.lpt").string();
    ASSERT_TRUE(window.OpenTemplate(served));
    const std::string opened = module.log();
    EXPECT_NE(opened.find("counting begin; counting translate <SHEET>; counting end; counting freed"),
              std::string::npos)
        << opened;
    window.WaitForPaint();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window.widget()),
                                                 "plot-pageshow-served"));

    // A refresh asks again: the host's new answer shows, the server is made, begun and ended anew.
    module.clear();
    window.RodoDadier->UserName = "kim";
    window.RefreshPreview();
    const std::string refreshed = module.log();
    EXPECT_NE(refreshed.find("counting begin; counting translate <SHEET>; counting end"), std::string::npos)
        << refreshed;
    window.WaitForPaint();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(window.widget()),
                                                 "plot-pageshow-served-refreshed"));

    // The print program's window translates only when it prints.
    plot::frmMainView spool{forms::ThisModule()};
    spool.Load();
    module.clear();
    ASSERT_TRUE(spool.OpenTemplate(served));
    EXPECT_EQ(module.log(), std::string());
    spool.Unload();
}

TEST_F(Viewer, TheOpenDialogAsksForATemplateWhenNoneIsGiven) {
    platform::ui::FileDialogAnswer chosen;
    chosen.cancelled = false;
    chosen.file = Sheet();
    platform::testing::scriptedPrompter().expectFileDialog(chosen);
    EXPECT_TRUE(window.AskTemplate());
    EXPECT_EQ(window.Caption(), "Pageshow - spool.lpt");
    platform::testing::scriptedPrompter().expectFileDialog(platform::ui::FileDialogAnswer::cancel());
    EXPECT_FALSE(window.AskTemplate());
}

struct Started {
    int code = -1;
    std::string out, err;
};

Started Start(const std::vector<std::string>& arguments, bool underXvfb, const char* viewer = PAGESHOW_PROGRAM) {
    QStringList list;
    QString program = viewer;
    if (underXvfb) {
        // The search for a free server starts at a number of this run's own, away from other
        // Xvfb tests starting at the same moment.
        const std::size_t server =
            300 + std::hash<std::string>{}(platform::testing::testHome().string()) % 500;
        list << "-u" << "QT_QPA_PLATFORM" << "xvfb-run" << "-a" << "-n" << QString::number(server) << viewer;
        program = "env";
    }
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    QProcess child;
    child.start(program, list);
    Started s;
    if (!child.waitForFinished(120000)) return s;
    s.code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    s.out = child.readAllStandardOutput().toStdString();
    s.err = child.readAllStandardError().toStdString();
    return s;
}

TEST(PageshowProgram, ItsScreenshotUnderXvfbWithTheMainProgramsArgumentsIsTheGolden) {
    const fs::path shot = platform::testing::testHome() / "pageshow.png";
    std::vector<std::string> arguments = MainProgramArguments();
    arguments.insert(arguments.end(), {"--screenshot", shot.string()});
    const Started s = Start(arguments, true);
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_EQ(s.out, shot.string() + "\n");
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(shot.string()))) << shot;
    EXPECT_TRUE(platform::testing::matchesGolden(picture, "plot-pageshow-screenshot"));
}

// The program itself, started as the main program starts it: the served frame and the User
// tag show translated in its first preview, as in the window above.
TEST(PageshowProgram, ItsFirstPreviewShowsAServedFrameTranslated) {
    const metatext_test::Module module = metatext_test::LoadModule();
    ASSERT_TRUE(module.log) << module.error;
    const fs::path shot = platform::testing::testHome() / "served.png";
    const Started s = Start({(fs::path(PLOT_TESTDATA) / "served.lpt").string(), "/C", "2", "/M", "USER=jo", "/N",
                             "--screenshot", shot.string()},
                            true);
    ASSERT_EQ(s.code, 0) << s.err;
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(shot.string()))) << shot;
    EXPECT_TRUE(platform::testing::matchesGolden(picture, "plot-pageshow-served"));
}

// The designer is the viewer's build in design: the meta-text frame shows its tag inverted.
TEST(PageshowProgram, TheDesignerShowsTheSameSheetInDesign) {
    const fs::path shot = platform::testing::testHome() / "designer.png";
    const Started s = Start({Sheet(), "/M", "USER=jo", "--screenshot", shot.string()}, false, SHEETDESIGNER_PROGRAM);
    ASSERT_EQ(s.code, 0) << s.err;
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(shot.string()))) << shot;
    EXPECT_TRUE(platform::testing::matchesGolden(picture, "plot-sheetdesigner-screenshot"));
}

TEST(PageshowProgram, ABadArgumentEndsItWithTheUsage) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/C"}, {Sheet(), "/C", "many"}, {Sheet(), "/X"}, {"a.lpt", "b.lpt"}}) {
        const Started s = Start(arguments, false);
        EXPECT_EQ(s.code, 3);
        EXPECT_NE(s.err.find("usage: pageshow [TEMPLATE | /D]"), std::string::npos) << s.err;
    }
}

}  // namespace pageshow_test
