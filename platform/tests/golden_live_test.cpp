// The golden check's grab from a real X server (run under Xvfb): the server's pixels of a
// shown window equal the widget's own rendering within the tolerance.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/testing/golden.h"
#include "platform/tests/golden_widget.h"

TEST(GoldenLive, ServerGrabEqualsTheOffscreenGrab) {
    static int argc = 1;
    static char name[] = "platform_golden_live_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));

    goldentest::PictureWindow window;
    window.move(30, 40);
    window.show();
    // Until the server has shown and the window painted it.
    QImage server;
    for (int i = 0; i < 100; ++i) {
        app->processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        server = platform::testing::grabFromServer(&window);
        if (!server.isNull() && platform::testing::imagesMatch(goldentest::picture(), server)) break;
    }
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::imagesMatch(platform::testing::grabFromWidget(&window), server));
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabTopLevel(&window), "golden_check_window"));
}
