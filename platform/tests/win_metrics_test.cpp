/*
 * Checks the system metrics against fixed numbers and an installed display profile, and the
 * full-window drag setting against values written to the user's registry. Both tests change state
 * shared by the process, the display source and a registry key, and put back or delete it at their
 * end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/registry/registry.h"
#include "platform/win/display.h"
#include "platform/win/metrics.h"

using namespace platform::win;

TEST(SystemMetrics, FixedValuesAndTheDisplayProfile) {
    // The screen size pairs hold for the display source in place at the start, so they are checked
    // before another is installed. The last two pairs show that an index out of range answers 0.
    const std::pair<int, int> fixed[] = {
        {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16}, {SM_CXDOUBLECLK, 4},
        {SM_CYDOUBLECLK, 4}, {SM_PENWINDOWS, 0}, {SM_CXEDGE, 2}, {SM_CYEDGE, 2}, {-1, 0}, {1000, 0},
    };
    for (const auto& [index, value] : fixed) EXPECT_EQ(GetSystemMetrics(index), value) << index;
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    // Two sizes are packed in one number: the low word holds the horizontal unit, 8, and the high
    // word the vertical one, 16.
    EXPECT_EQ(GetDialogBaseUnits() & 0xFFFF, 8);
    EXPECT_EQ(GetDialogBaseUnits() >> 16, 16);
    // The version word: 6.1, build 7601, the top bit (not the NT family) clear.
    static_assert(GetVersion() == 0x1DB10106u);
    static_assert((GetVersion() & 0x80000000u) == 0);

    DisplayProfile screen;
    screen.widthPixels = 1920;
    screen.heightPixels = 1080;
    screen.penWindows = 1;
    auto previous = installDisplaySource(std::make_unique<FixedDisplay>(screen));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_PENWINDOWS), 1);
    // Later tests in this process get the earlier display source back.
    installDisplaySource(std::move(previous));
}

TEST(SystemMetrics, DragFullWindowsIsTheUsersText1ReadAtEachCall) {
    namespace reg = platform::registry;
    struct Case {
        const char* what;
        reg::DWORD type;  // REG_NONE: the value is absent
        std::string data;
        std::int32_t answer;
    };
    const std::uint32_t one = 1;
    // The explicit lengths count the closing zero as part of the stored text, so "1" is two bytes.
    // "11" rules out a look at the first character alone, and the last case rules out an answer
    // remembered from the calls before.
    const Case cases[] = {
        {"absent", reg::REG_NONE, "", 0},
        {"text 1", reg::REG_SZ, std::string("1", 2), 1},
        {"text 0", reg::REG_SZ, std::string("0", 2), 0},
        {"text 11", reg::REG_SZ, std::string("11", 3), 0},
        {"number 1", reg::REG_DWORD, std::string(reinterpret_cast<const char*>(&one), 4), 0},
        {"text 1 again", reg::REG_SZ, std::string("1", 2), 1},
    };
    for (const Case& c : cases) {
        reg::HKEY key = nullptr;
        ASSERT_EQ(reg::RegCreateKeyEx(reg::HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                                      reg::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  reg::ERROR_SUCCESS);
        // The result is ignored because the value may not exist yet, as in the first case.
        if (c.type == reg::REG_NONE) reg::RegDeleteValue(key, "DragFullWindows");
        else reg::RegSetValueEx(key, "DragFullWindows", 0, c.type, reinterpret_cast<const reg::BYTE*>(c.data.data()),
                                static_cast<reg::DWORD>(c.data.size()));
        reg::RegCloseKey(key);
        // Neither expected answer is -1, so a call that reports success without writing is caught.
        std::int32_t on = -1;
        EXPECT_TRUE(SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &on, 0)) << c.what;
        EXPECT_EQ(on, c.answer) << c.what;
    }
    // Another action, or nowhere to answer: refused, nothing written.
    std::int32_t untouched = 7;
    EXPECT_FALSE(SystemParametersInfo(SPI_GETDRAGFULLWINDOWS + 1, 0, &untouched, 0));
    EXPECT_EQ(untouched, 7);
    EXPECT_FALSE(SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, nullptr, 0));
    reg::RegDeleteKey(reg::HKEY_CURRENT_USER, "Control Panel\\Desktop");
}
