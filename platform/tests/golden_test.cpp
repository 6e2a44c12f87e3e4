/*
 * Tests the golden-image check by comparing a fixed picture with a stored copy of it, then with
 * altered copies whose damage is known to the pixel. Folders first writes the golden under the
 * test's own home and clears the update variable, after which matchesGolden compares. The last
 * test grabs a shown window and passes no folders of its own.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/tests/golden_widget.h"

namespace fs = std::filesystem;
using platform::testing::GoldenFolders;
using platform::testing::matchesGolden;

namespace {

QApplication& goldenApp() {
    // QApplication keeps references to argc and argv, so both are static and outlive it. The
    // object is never deleted, so its destructor does not run at exit.
    static int argc = 1;
    static char name[] = "platform_golden_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Golden and failure folders inside the test's own folder, the golden written once.
struct Folders : GoldenFolders {
    Folders() {
        golden = platform::testing::testHome() / "golden";
        failures = platform::testing::testHome() / "failures";
        // The golden is written while this is set, so it must be cleared before the tests compare.
        setenv("ORBEL_UPDATE_GOLDEN", "1", 1);
        EXPECT_TRUE(matchesGolden(goldentest::picture(), "picture", *this));
        unsetenv("ORBEL_UPDATE_GOLDEN");
    }
};

}  // namespace

TEST(GoldenCheck, PassesOnTheSameImageAndFailsOnAOnePixelLine) {
    Folders folders;
    ASSERT_TRUE(fs::exists(folders.golden / "picture.png"));
    EXPECT_TRUE(matchesGolden(goldentest::picture(), "picture", folders));
    // Has to come before the failing comparison below, which creates this folder.
    EXPECT_FALSE(fs::exists(folders.failures));

    QImage line = goldentest::picture();
    // 40 black pixels on white ground, where 19 of 9600 may differ.
    for (int x = 70; x < 110; ++x) line.setPixel(x, 70, qRgb(0, 0, 0));
    EXPECT_FALSE(matchesGolden(line, "picture", folders));
    QImage actual(QString::fromStdString((folders.failures / "picture.actual.png").string()));
    // QImage equality also compares the pixel format, and a loaded PNG may come back in another
    // one.
    EXPECT_EQ(actual.convertToFormat(QImage::Format_RGB32), line);
    QImage diff(QString::fromStdString((folders.failures / "picture.diff.png").string()));
    ASSERT_FALSE(diff.isNull());
    EXPECT_EQ(diff.pixel(80, 70), qRgb(255, 0, 0));
    EXPECT_NE(diff.pixel(80, 60), qRgb(255, 0, 0));
}

TEST(GoldenCheck, ToleranceOfShareAndChannel) {
    Folders folders;
    // 9600 pixels: 19 may differ (0.2%), each by at most 8 in a channel.
    const struct {
        int pixels;
        int by;
        bool passes;
    } cases[] = {{19, 8, true}, {20, 1, false}, {1, 9, false}, {19, 1, true}};
    for (const auto& c : cases) {
        QImage img = goldentest::picture();
        for (int i = 0; i < c.pixels; ++i) {
            // Row 79 is plain white, so taking 8 from the red channel gives 247 and cannot wrap.
            const QRgb v = img.pixel(i, 79);
            img.setPixel(i, 79, qRgb(qRed(v) - c.by, qGreen(v), qBlue(v)));
        }
        EXPECT_EQ(static_cast<bool>(matchesGolden(img, "picture", folders)), c.passes)
            << c.pixels << " pixels by " << c.by;
    }
    EXPECT_FALSE(matchesGolden(goldentest::picture().copy(0, 0, 119, 80), "picture", folders)) << "size";
    EXPECT_FALSE(matchesGolden(goldentest::picture(), "missing", folders));
    EXPECT_TRUE(fs::exists(folders.failures / "missing.actual.png"));
}

TEST(GoldenCheck, OffscreenGrabOfATopLevel) {
    goldenApp();
    goldentest::PictureWindow window;
    window.show();
    QApplication::processEvents();
    const QImage grabbed = platform::testing::grabTopLevel(&window);
    EXPECT_EQ(grabbed, goldentest::picture());
    EXPECT_TRUE(platform::testing::grabFromServer(&window).isNull()) << "no X server offscreen";
    EXPECT_TRUE(matchesGolden(grabbed, "golden_check_window"));
}
