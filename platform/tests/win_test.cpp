/*
 * Tests the platform::win calls for key state, display metrics, window handles and timer
 * resolution, first with nothing installed and then with sources the tests supply. An install call
 * takes ownership of a new source and returns the one it displaced; Installed turns that pair into
 * a scope, so a test leaves things as it found them. Tests keep a raw pointer to the source they
 * gave away and change it while it is installed. The window tests send and post to live, forged
 * and outdated handles, and unregister every target they register.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win/display.h"
#include "platform/win/keystate.h"
#include "platform/win/loop.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"

using namespace platform::win;

namespace {

// Installs a source for one test and puts back what was there.
template <class Source, class Install>
class Installed {
public:
    // One call does both jobs: it puts s in place and yields the displaced source, which is kept
    // here for the destructor. Null means nothing was installed.
    Installed(std::unique_ptr<Source> s, Install install) : install_(install), previous_(install(std::move(s))) {}
    // The call returns the test's own source, and dropping that result destroys it, so raw
    // pointers into it end with this scope.
    ~Installed() { install_(std::move(previous_)); }

private:
    Install install_;
    std::unique_ptr<Source> previous_;
};

// Taking the base type lets callers pass any derived source while Source is still deduced as
// KeyStateSource, the type the install function returns.
auto installKeys(std::unique_ptr<KeyStateSource> s) {
    // Installed can be neither copied nor moved, so this relies on the returned temporary being
    // built directly in the caller's variable.
    return Installed(std::move(s), &installKeyStateSource);
}

const int ENGINE_KEYS[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_SHIFT, VK_CONTROL, VK_MENU, VK_ESCAPE};

}  // namespace

TEST(KeyState, WithoutAWindowSystemNothingIsDown) {
    // Runs one step past each end of the byte-sized key codes, so -1 and 256 are covered too.
    for (int vk = -1; vk <= 256; ++vk) {
        EXPECT_FALSE(keyDown(vk)) << vk;
        EXPECT_FALSE(asyncKeyDown(vk)) << vk;
        EXPECT_EQ(GetKeyState(vk), 0) << vk;
        EXPECT_EQ(GetAsyncKeyState(vk), 0) << vk;
    }
}

TEST(KeyState, InstalledTableAnswersBothReadings) {
    auto table = std::make_unique<KeyStateTable>();
    KeyStateTable* keys = table.get();
    auto scope = installKeys(std::move(table));

    keys->press(VK_RBUTTON).press(VK_ESCAPE);
    for (int vk : ENGINE_KEYS) {
        const bool down = vk == VK_RBUTTON || vk == VK_ESCAPE;
        EXPECT_EQ(keyDown(vk), down) << vk;
        EXPECT_EQ(asyncKeyDown(vk), down) << vk;
        // The down state is the top bit of a 16-bit result. Callers test it by mask or by sign, so
        // both forms are checked.
        EXPECT_EQ((GetKeyState(vk) & 0x8000) != 0, down) << vk;
        EXPECT_EQ(GetAsyncKeyState(vk) < 0, down) << vk;
    }
    keys->release(VK_RBUTTON);
    EXPECT_FALSE(keyDown(VK_RBUTTON));
    keys->press(-1).press(256);  // ignored
    EXPECT_FALSE(keyDown(-1));
    EXPECT_FALSE(keyDown(256));
    keys->releaseAll();
    EXPECT_FALSE(keyDown(VK_ESCAPE));
}

TEST(KeyState, ModifiersAreDownWithEitherSide) {
    struct Case { int pressed; int generic; };
    const Case cases[] = {
        {VK_LSHIFT, VK_SHIFT}, {VK_RSHIFT, VK_SHIFT},
        {VK_LCONTROL, VK_CONTROL}, {VK_RCONTROL, VK_CONTROL},
        {VK_LMENU, VK_MENU}, {VK_RMENU, VK_MENU},
    };
    auto table = std::make_unique<KeyStateTable>();
    KeyStateTable* keys = table.get();
    auto scope = installKeys(std::move(table));
    for (const auto& c : cases) {
        // Without this the key of the previous case would stay down and its modifier would fail
        // the comparison below.
        keys->releaseAll();
        keys->press(c.pressed);
        for (int modifier : {VK_SHIFT, VK_CONTROL, VK_MENU})
            EXPECT_EQ(keyDown(modifier), modifier == c.generic) << c.pressed << " " << modifier;
    }
}

TEST(KeyState, MessageTimeAndLiveStateMayDiffer) {
    // The button went down after the message being handled was sent.
    struct Source : KeyStateSource {
        // The two readings disagree about VK_LBUTTON only, which shows that GetKeyState follows
        // keyDown and GetAsyncKeyState follows asyncKeyDown.
        bool keyDown(int) override { return false; }
        bool asyncKeyDown(int vk) override { return vk == VK_LBUTTON; }
    };
    auto scope = installKeys(std::make_unique<Source>());
    EXPECT_FALSE(keyDown(VK_LBUTTON));
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
    EXPECT_TRUE(asyncKeyDown(VK_LBUTTON));
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST(KeyState, InstallingGivesBackThePreviousSource) {
    auto first = std::make_unique<KeyStateTable>();
    first->press(VK_SHIFT);
    KeyStateTable* firstRaw = first.get();
    // The null result holds only if earlier tests have put back the empty state.
    EXPECT_EQ(installKeyStateSource(std::move(first)), nullptr);
    EXPECT_TRUE(keyDown(VK_SHIFT));
    auto back = installKeyStateSource(nullptr);
    EXPECT_EQ(back.get(), firstRaw);
    EXPECT_FALSE(keyDown(VK_SHIFT));
}

TEST(Display, FixedProfileWithoutAWindowSystem) {
    const DisplayProfile p = displayProfile();
    EXPECT_EQ(p.dpiX, 96);
    EXPECT_EQ(p.dpiY, 96);
    EXPECT_EQ(p.widthPixels, 1024);
    EXPECT_EQ(p.heightPixels, 768);
    EXPECT_EQ(p.penWindows, 0);  // no pen services
}

TEST(Display, InstalledSourceAndItsGaps) {
    auto fixed = std::make_unique<FixedDisplay>(DisplayProfile{1920, 1080, 120, 144});
    FixedDisplay* screen = fixed.get();
    // The cast to the base pointer makes Source deduce as DisplaySource; with FixedDisplay,
    // previous_ could not take what the install function returns.
    auto scope = Installed(std::unique_ptr<DisplaySource>(std::move(fixed)), &installDisplaySource);
    EXPECT_EQ(displayProfile(), (DisplayProfile{1920, 1080, 120, 144}));
    screen->set({2560, 1440, 192, 192});  // moved to another screen
    EXPECT_EQ(displayProfile(), (DisplayProfile{2560, 1440, 192, 192}));
    // A source that cannot tell never gives a zero to divide by.
    screen->set({0, -1, 0, 0});
    EXPECT_EQ(displayProfile(), (DisplayProfile{1024, 768, 96, 96}));
    // The pen metric is passed on as the source gives it.
    screen->set({0, 0, 0, 0, 1});
    EXPECT_EQ(displayProfile(), (DisplayProfile{1024, 768, 96, 96, 1}));
}

namespace {
struct Echo : WindowTarget {
    // Adding one makes a delivered message distinguishable from the 0 that a dead handle answers:
    // 41 gives 42.
    std::intptr_t deliver(std::uint32_t message, std::uintptr_t, std::intptr_t) override { return message + 1; }
    std::intptr_t deliverFromOtherThread(std::uint32_t m, std::uintptr_t w, std::intptr_t l) override {
        return deliver(m, w, l);
    }
};
}  // namespace

TEST(WindowHandles, ForgedAndStaleHandlesFindNothing) {
    Echo echo;
    const HWND live = registerWindowTarget(&echo);
    ASSERT_NE(live, 0u);
    EXPECT_LE(live, 0x7FFFFFFFu);  // a positive 32-bit long
    EXPECT_EQ(SendMessage(live, 41, 0, 0), 42);
    // This message stays queued until the pump at the end of the test, when its window is gone.
    EXPECT_TRUE(PostMessage(live, 1, 0, 0));

    // The low 20 bits are the slot and the generation sits above them. So live + 1 names another
    // slot, while flipping bit 20 keeps the slot but changes its generation.
    const HWND forged[] = {0, live + 1, live ^ (1u << 20), live | 0x80000000u, 0xFFFFFFFFu};
    for (HWND h : forged) {
        EXPECT_FALSE(IsWindow(h)) << h;
        EXPECT_EQ(SendMessage(h, 41, 0, 0), 0) << h;
        EXPECT_FALSE(PostMessage(h, 41, 0, 0)) << h;
    }
    unregisterWindowTarget(live);
    // The slot is used again under a new generation: the old handle stays dead.
    Echo other;
    const HWND next = registerWindowTarget(&other);
    EXPECT_NE(next, live);
    EXPECT_EQ(next & 0xFFFFF, live & 0xFFFFF);
    EXPECT_FALSE(IsWindow(live));
    EXPECT_EQ(SendMessage(live, 41, 0, 0), 0);
    unregisterWindowTarget(next);
    // The message posted while the window lived is dropped, not delivered to a stranger.
    EXPECT_NO_THROW(MessageLoop::pumpOnce());
}

TEST(WindowHandles, NoWindowIsGivenTheBroadcastHandle) {
    // Past the slot whose first generation would spell it.
    Echo echo;
    std::vector<HWND> made;
    for (int i = 0; i < 0x10000; ++i) {
        // All handles stay registered until the loop ends, so each one needs a slot of its own;
        // releasing them along the way would let slots be reused.
        made.push_back(registerWindowTarget(&echo));
        ASSERT_NE(made.back(), 0u);
        ASSERT_NE(made.back(), HWND_BROADCAST);
    }
    for (HWND h : made) unregisterWindowTarget(h);
    EXPECT_FALSE(IsWindow(HWND_BROADCAST));
}

TEST(TimerResolution, IsAlwaysGranted) {
    for (unsigned ms : {1u, 10u, 1000u}) {
        EXPECT_EQ(platform::win::timeBeginPeriod(ms), platform::win::TIMERR_NOERROR);
        EXPECT_EQ(platform::win::timeEndPeriod(ms), platform::win::TIMERR_NOERROR);
    }
}
