// The host as `make run` shows it: its window grabbed offscreen, and its own screenshot
// taken under Xvfb, both the golden picture of the sample.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QImage>
#include <QString>

#include "core/view/maphost/MAPHOST.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/sys.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/window/widget.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* GOLDEN = "sample-800x600";

// The host changes the current folder to its working copy: put it back.
class MapHost : public ::testing::Test {
protected:
    void SetUp() override { viewtest::QtApp(); }
    void TearDown() override { platform::sys::setCurrentFolder(m_Folder); }

private:
    fs::path m_Folder = platform::sys::currentFolder();
};

}  // namespace

TEST_F(MapHost, ItsWindowShowsTheWholeSampleAsTheGolden) {
    maphost::clsMapHost host;
    std::string error;
    ASSERT_TRUE(host.Start(platform::testing::testData() / "sample", &error)) << error;
    host.WaitForPaint();
    auto* window = platform::win::Window::fromHandle(host.Window());
    ASSERT_NE(window, nullptr);
    const QImage picture = platform::testing::grabFromWidget(window);
    EXPECT_EQ(picture.width(), maphost::HOST_WIDTH);
    EXPECT_EQ(picture.height(), maphost::HOST_HEIGHT);
    EXPECT_TRUE(platform::testing::matchesGolden(picture, GOLDEN));
}

TEST_F(MapHost, ItsScreenshotUnderXvfbIsTheGolden) {
    const fs::path shot = platform::testing::testHome() / "screenshot.png";
    const fs::path printed = platform::testing::testHome() / "printed.txt";
    // The host runs on the X server, not offscreen; it finds the sample itself. The search
    // for a free server starts at a number of this run's own, away from other Xvfb tests
    // starting at the same moment.
    const std::size_t server = 200 + std::hash<std::string>{}(platform::testing::testHome().string()) % 500;
    const std::string command = "env -u QT_QPA_PLATFORM xvfb-run -a -n " + std::to_string(server) + " '" +
                                std::string(MAPHOST_PROGRAM) +
                                "' --screenshot '" + shot.string() + "' >'" + printed.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string said;
    platform::sys::readWholeFile(printed, said);
    EXPECT_EQ(said, shot.string() + "\n");
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(shot.string()))) << shot;
    EXPECT_TRUE(platform::testing::matchesGolden(picture, GOLDEN));
}
