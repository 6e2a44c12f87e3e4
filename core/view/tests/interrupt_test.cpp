#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/view/INTERRUPT.h"
#include "platform/sys/clock.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"

using platform::win::KeyStateTable;

namespace {

// A key table installed for the test; the source before it comes back afterwards.
class InterruptKeys : public ::testing::Test {
protected:
    void SetUp() override {
        auto table = std::make_unique<KeyStateTable>();
        keys = table.get();
        previous = platform::win::installKeyStateSource(std::move(table));
    }
    void TearDown() override {
        platform::win::installKeyStateSource(std::move(previous));
        ParseInterruptKeycodes("");
    }
    KeyStateTable* keys = nullptr;
    std::unique_ptr<platform::win::KeyStateSource> previous;
};

}  // namespace

TEST_F(InterruptKeys, CodesAreTheNumberedPiecesOfTheText) {
    struct Case {
        const char* text;
        std::vector<std::int16_t> codes;
    };
    const Case cases[] = {
        {"27,,2,", {27, 2}},
        {"27,2", {27, 2}},
        {"", {}},
        {",,", {}},
        {" 16 , 17x", {16, 17}},
        {"27,abc,0,2", {27, 2}},   // a 0 would end the array the codes are kept in
        {"65563", {27}},           // 16-bit codes
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        ParseInterruptKeycodes(c.text);
        EXPECT_EQ(GetInterruptKeycodes(), c.codes) << (c.text ? c.text : "(null)");
    }
}

TEST_F(InterruptKeys, AnInterruptIsAConfiguredKeyHeldDownNow) {
    ParseInterruptKeycodes("27,,2,");
    EXPECT_FALSE(IsInterruptRequested());
    keys->press(0x41);
    EXPECT_FALSE(IsInterruptRequested());  // not a configured key
    keys->press(2);
    EXPECT_TRUE(IsInterruptRequested());
    keys->release(2).press(27);
    EXPECT_TRUE(IsInterruptRequested());

    // New codes replace the old ones.
    ParseInterruptKeycodes("65");
    EXPECT_TRUE(IsInterruptRequested());
    keys->release(0x41);
    EXPECT_FALSE(IsInterruptRequested());

    // Without codes nothing interrupts, whatever is held.
    ParseInterruptKeycodes("");
    keys->press(27).press(2);
    EXPECT_FALSE(IsInterruptRequested());
}

TEST(InterruptWait, WaitsTheTimeLookingAtTheQueueAndNeverPastTheWrap) {
    platform::win::MessageLoop::useManualClock(true);
    const std::uint32_t start = platform::sys::GetTickCount();
    Wait(100);
    EXPECT_EQ(platform::sys::GetTickCount(), start + 100);
    // Waiting work is seen, not run: the wait still ends on time.
    bool ran = false;
    platform::win::MessageLoop::post([&ran] { ran = true; });
    Wait(30);
    EXPECT_EQ(platform::sys::GetTickCount(), start + 130);
    EXPECT_FALSE(ran);
    platform::win::MessageLoop::runReady();
    EXPECT_TRUE(ran);
    Wait(0);
    EXPECT_EQ(platform::sys::GetTickCount(), start + 130);
    // An end beyond the tick count's wrap: no wait at all.
    platform::sys::setManualTickCount(0xFFFFFFFFu - 10);
    Wait(50);
    EXPECT_EQ(platform::sys::GetTickCount(), 0xFFFFFFFFu - 10);
    Wait(5);
    EXPECT_EQ(platform::sys::GetTickCount(), 0xFFFFFFFFu - 5);
    platform::win::MessageLoop::useManualClock(false);
}
