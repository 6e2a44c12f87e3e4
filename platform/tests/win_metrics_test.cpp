#include <gtest/gtest.h>

#include <memory>

#include "platform/win/display.h"
#include "platform/win/metrics.h"

using namespace platform::win;

TEST(SystemMetrics, FixedValuesAndTheDisplayProfile) {
    const std::pair<int, int> fixed[] = {
        {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16}, {SM_CXDOUBLECLK, 4},
        {SM_CYDOUBLECLK, 4}, {SM_PENWINDOWS, 0}, {SM_CXEDGE, 2}, {SM_CYEDGE, 2}, {-1, 0}, {1000, 0},
    };
    for (const auto& [index, value] : fixed) EXPECT_EQ(GetSystemMetrics(index), value) << index;
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    EXPECT_EQ(GetDialogBaseUnits() & 0xFFFF, 8);
    EXPECT_EQ(GetDialogBaseUnits() >> 16, 16);

    DisplayProfile screen;
    screen.widthPixels = 1920;
    screen.heightPixels = 1080;
    screen.penWindows = 1;
    auto previous = installDisplaySource(std::make_unique<FixedDisplay>(screen));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 1);
    installDisplaySource(std::move(previous));
}
