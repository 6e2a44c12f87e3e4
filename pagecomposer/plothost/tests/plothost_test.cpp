// The small plot host: the sample it builds through the control's automation members, its
// window grabbed offscreen and its own screenshot taken under Xvfb, both the golden picture
// of the sample page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <QImage>
#include <QString>

#include "pagecomposer/plothost/PLOTHOST.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/sys.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/window/application.h"
#include "platform/window/widget.h"
#include "platform/window/window.h"

namespace {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace win = platform::win;
using namespace pagecomposer;

constexpr const char* GOLDEN = "plothost-page-800x600";

void StartGui() {
    static int argc = 1;
    static char name[] = "plothost_tests";
    static char* argv[] = {name, nullptr};
    win::startGuiApplication(argc, argv);
}

class PlotHost : public ::testing::Test {
protected:
    void SetUp() override {
        StartGui();
        std::string error;
        ASSERT_TRUE(host.Start(PLOTHOST_MODULE, &error)) << error;
        host.WaitForPaint();
    }
    plothost::clsPlotHost host;
};

}  // namespace

// The sample is what the window shows: checked here through the same members a plot program
// reads, so a box sized or moved wrongly shows as a number, not only as pixels.
TEST_F(PlotHost, BuildsAnA3LandscapePageWithARowOfBoxesForEveryLook) {
    ASSERT_NE(host.View(), nullptr);
    com::Ptr<IPlotTemplate> tpl;
    ASSERT_EQ(host.View()->get_Template(tpl.put()), com::S_OK);
    com::Ptr<IPlotPage> page;
    ASSERT_EQ(tpl->get_Page(page.put()), com::S_OK);
    double width = 0, height = 0;
    com::VARIANT_BOOL portrait = com::VARIANT_TRUE;
    std::int16_t type = 0;
    page->get_PaperWidth(&width);
    page->get_PaperHeight(&height);
    page->get_IsPortrait(&portrait);
    page->get_PaperType(&type);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 297);
    EXPECT_EQ(portrait, com::VARIANT_FALSE);
    EXPECT_EQ(type, 8) << "A3";
    double margins[4] = {};
    page->get_LeftMargin(&margins[0]);
    page->get_RightMargin(&margins[1]);
    page->get_TopMargin(&margins[2]);
    page->get_BottomMargin(&margins[3]);
    for (double m : margins) EXPECT_EQ(m, plothost::MARGIN);

    com::Ptr<IPlotGraphics> graphics, selection;
    ASSERT_EQ(tpl->get_Graphics(graphics.put()), com::S_OK);
    std::int32_t count = 0;
    graphics->get_Count(&count);
    EXPECT_EQ(count, plothost::SAMPLE_ROWS * plothost::SAMPLE_FILLS);
    graphics->First();
    for (com::Ptr<IPlotGraphic> box; graphics->Next(box.put()) == com::S_OK && box;) {
        double w = 0, h = 0;
        box->get_ExtentWidth(&w);
        box->get_ExtentHeight(&h);
        EXPECT_NEAR(w, 28, 1e-9);
        EXPECT_NEAR(h, 48, 1e-9);
    }
    // Every box moved to its place: its corner is on its outline, the gap beside it on none.
    std::set<std::string> found;
    for (int row = 0; row < plothost::SAMPLE_ROWS; ++row)
        for (int fill = 0; fill < plothost::SAMPLE_FILLS; ++fill) {
            const double x = 27 + fill * 38, y = 214 - row * 62;
            com::Ptr<IPlotGraphic> at, gap;
            ASSERT_EQ(tpl->GraphicAt(x, y, at.put()), com::S_OK);
            ASSERT_TRUE(at) << x << "," << y;
            com::BStr name;
            at->get_Name(name.receive());
            found.insert(name.utf8());
            ASSERT_EQ(tpl->GraphicAt(x - 5, y + 24, gap.put()), com::S_OK);
            EXPECT_FALSE(gap) << x - 5 << "," << y + 24;
        }
    EXPECT_EQ(found.size(), 40u);
    // None is left selected to show its handles.
    ASSERT_EQ(tpl->get_Selection(selection.put()), com::S_OK);
    count = -1;
    if (selection) selection->get_Count(&count);
    EXPECT_EQ(count, 0);

    // Zoomed to fit: the whole sheet in view, about its middle.
    double viewLeft = 0, viewRight = 0, viewBottom = 0, viewTop = 0;
    host.View()->get_Left(&viewLeft);
    host.View()->get_Right(&viewRight);
    host.View()->get_Bottom(&viewBottom);
    host.View()->get_Top(&viewTop);
    EXPECT_LT(viewLeft, 0);
    EXPECT_GT(viewRight, 420);
    EXPECT_LT(viewBottom, 0);
    EXPECT_GT(viewTop, 297);
    EXPECT_NEAR((viewLeft + viewRight) / 2, 210, 1);
    EXPECT_NEAR((viewBottom + viewTop) / 2, 148.5, 1);
}

TEST_F(PlotHost, ItsWindowGrabbedOffscreenIsTheGolden) {
    auto* window = win::Window::fromHandle(host.Window());
    ASSERT_NE(window, nullptr);
    const QImage picture = platform::testing::grabFromWidget(window);
    EXPECT_EQ(picture.width(), plothost::HOST_WIDTH);
    EXPECT_EQ(picture.height(), plothost::HOST_HEIGHT);
    EXPECT_TRUE(platform::testing::matchesGolden(picture, GOLDEN));
}

TEST(PlotHostProgram, ItsScreenshotUnderXvfbIsTheGolden) {
    const fs::path shot = platform::testing::testHome() / "screenshot.png";
    const fs::path printed = platform::testing::testHome() / "printed.txt";
    // The host runs on the X server, not offscreen. The search for a free server starts at a
    // number of this run's own, away from other Xvfb tests starting at the same moment.
    const std::size_t server = 200 + std::hash<std::string>{}(platform::testing::testHome().string()) % 500;
    const std::string command = "env -u QT_QPA_PLATFORM xvfb-run -a -n " + std::to_string(server) + " '" +
                                std::string(PLOTHOST_PROGRAM) + "' --screenshot '" + shot.string() + "' >'" +
                                printed.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string said;
    platform::sys::readWholeFile(printed, said);
    EXPECT_EQ(said, shot.string() + "\n");
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(shot.string()))) << shot;
    EXPECT_TRUE(platform::testing::matchesGolden(picture, GOLDEN));
}

TEST(PlotHostProgram, AnUnknownArgumentIsRefusedWithItsUsage) {
    const fs::path said = platform::testing::testHome() / "usage.txt";
    const std::string command = "'" + std::string(PLOTHOST_PROGRAM) + "' --zoom 3 2>'" + said.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string text;
    platform::sys::readWholeFile(said, text);
    EXPECT_EQ(text, "usage: plothost [--screenshot <file>]\n");
}
