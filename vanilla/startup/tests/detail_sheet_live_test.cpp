// The detail sheet's marquee mid-drag as a real X server shows it (run under Xvfb).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QImage>

#include "platform/forms/app.h"
#include "platform/testing/golden.h"
#include "vanilla/startup/frmDetailSheet.h"
#include "vanilla/startup/tests/detail_sheet_testing.h"

namespace {

using detail_sheet_testing::DetailSheetTest;

TEST_F(DetailSheetTest, TheMarqueeMidDragOnTheServerLooksAsTheGolden) {
    frmDetailSheet& window = OpenOnThree();
    window.Move(600, 600, 6200, 5400);
    window.LayoutSheet();
    window.ExecuteCommand("WHOLEAREA", 0);
    // Until the server shows what the window has painted.
    QImage server;
    const auto shown = [&] {
        for (int i = 0; i < 100; ++i) {
            platform::forms::doEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            server = platform::testing::grabFromServer(window.widget());
            if (!server.isNull() &&
                platform::testing::imagesMatch(platform::testing::grabFromWidget(window.widget()), server))
                return;
        }
    };
    shown();
    // The box dragged over the painted sheet.
    window.ExecuteCommand("MARQUEEZOOM", 1);
    std::int32_t count = 1, x = 60;
    window.dsView_Tap(count, true, x, 40);
    window.dsView_MouseMove(1, 0, 150 * 15, 100 * 15);
    window.dsView_MouseMove(1, 0, 260 * 15, 190 * 15);
    shown();
    ASSERT_FALSE(server.isNull());
    EXPECT_TRUE(platform::testing::matchesGolden(server, "detail_marquee_live"));
    window.dsView_MouseUp(1, 0, 260 * 15, 190 * 15);
}

}  // namespace
