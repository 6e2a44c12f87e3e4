// The soft keyboard against a stand-in keyboard program (skbwrap_stub.cpp) that logs the
// argument it was started with and answers through [SKB] as [SkbStub] tells it, or not at all.
#include "vanilla/services/SKB_MODULE.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/ini/ini.h"
#include "platform/sys/clock.h"
#include "platform/vb/datetime.h"
#include "platform/win/timers.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla_testing.h"

namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
namespace skb = SKB_MODULE;
namespace m = TREVAST_MODULE;

// A main window with a map control placed at 600, 300 twips.
class skbMainWindow final : public forms::Form {
public:
    skbMainWindow() : Form("frmSkbMainWindow", forms::ThisModule()) {}

protected:
    void createControls() override { add<forms::TextBox>("tvxView").Move(600, 300, 3000, 2000); }
};

// One start of the stub, as it logged it.
struct skbStart {
    std::string count, windowState, ownSession, argument;
};

class SkbTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        savedExeDir_ = m::ExeDir;
        savedX_ = SCREEN_MODULE::ScreenTwipsPerPixelX;
        savedY_ = SCREEN_MODULE::ScreenTwipsPerPixelY;
        SCREEN_MODULE::ScreenTwipsPerPixelX = SCREEN_MODULE::ScreenTwipsPerPixelY = 15;
        m::ExeDir = vanilla_testing::folderText(fs::path(SKBWRAP_STUB).parent_path());
    }
    void TearDown() override {
        platform::sys::useManualClock(false);
        m::ExeDir = savedExeDir_;
        SCREEN_MODULE::ScreenTwipsPerPixelX = savedX_;
        SCREEN_MODULE::ScreenTwipsPerPixelY = savedY_;
        AppTest::TearDown();
    }
    // What the stub answers from now on; an empty value leaves the key out.
    void stubAnswers(const std::string& type, const std::string& position = {}, bool silent = false) {
        const char* ini = m::MainIniPath.c_str();
        WritePrivateProfileString("SkbStub", nullptr, nullptr, ini);
        if (!type.empty()) WritePrivateProfileString("SkbStub", "TYPE", type.c_str(), ini);
        if (!position.empty()) WritePrivateProfileString("SkbStub", "POSITION", position.c_str(), ini);
        if (silent) WritePrivateProfileString("SkbStub", "Reply", "silent", ini);
    }
    fs::path logPath() const { return fs::path(m::MainIniPath).parent_path() / "skbwrap.log"; }
    std::vector<skbStart> starts() const {
        std::vector<skbStart> out;
        std::ifstream in(logPath());
        for (std::string line; std::getline(in, line);) {
            skbStart s;
            std::string* fields[] = {&s.count, &s.windowState, &s.ownSession};
            for (std::string* f : fields) {
                const std::size_t bar = line.find('|');
                *f = line.substr(0, bar);
                line = bar == std::string::npos ? std::string() : line.substr(bar + 1);
            }
            s.argument = line;
            out.push_back(s);
        }
        return out;
    }
    std::vector<std::string> arguments() const {
        std::vector<std::string> out;
        for (const skbStart& s : starts()) out.push_back(s.argument);
        return out;
    }
    // Runs the request on the manual clock pinned half a second past a whole second; answers
    // the milliseconds the clock moved.
    std::uint64_t onManualClock(const std::function<void()>& request) {
        platform::vb::pinClock(platform::vb::DateSerial(2024, 3, 1) + platform::vb::TimeSerial(10, 0, 0) +
                               0.5 / 86400.0);
        platform::sys::useManualClock(true);
        const std::uint64_t before = platform::sys::tickCount64();
        request();
        return platform::sys::tickCount64() - before;
    }
    std::string savedExeDir_;
    std::int16_t savedX_ = 0, savedY_ = 0;
};

// Each request starts the program folder's program once, detached and minimised, with one
// argument; a main INI path that a shell would split or expand reaches it as it stands.
TEST_F(SkbTest, EachRequestIsOneArgumentOfItsOwnProgram) {
    const fs::path folder = platform::testing::testHome() / "my keys; $(touch x) 'q'";
    fs::create_directories(folder);
    m::MainIniPath = (folder / "ORBELGIS.INI").string();
    const std::string ini = m::MainIniPath;
    stubAnswers("SKB_NUMPAD", "100,200,400,350");
    struct Case {
        const char* what;
        std::function<void()> request;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"GET_EXTENT",
         [] {
             const skb::SKBPosition at = skb::SKBGetExtent();
             EXPECT_EQ(at.x, 100);
             EXPECT_EQ(at.y, 200);
         },
         {"GET_EXTENT,0," + ini}},
        {"GET_TYPE", [] { EXPECT_EQ(skb::SKBGetType(), "1024"); }, {"GET_TYPE,0," + ini}},
        {"SET_TYPE", [] { skb::SKBSetType("BASIC"); }, {"SET_TYPE,0," + ini + ",BASIC"}},
        {"SET_VISIBLE shown", [] { skb::SKBSetVisible(true); }, {"GET_EXTENT,0," + ini, "SET_VISIBLE,0," + ini + ",-1"}},
        {"SET_VISIBLE hidden", [] { skb::SKBSetVisible(false); }, {"GET_EXTENT,0," + ini, "SET_VISIBLE,0," + ini + ",0"}},
        {"SHOW_AT", [] { skb::SKBShowAt({-12, 3400}, "NUMPAD"); }, {"SHOW_AT,0," + ini + ",NUMPAD,-12,3400"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(logPath());
        c.request();
        EXPECT_EQ(arguments(), c.arguments);
        for (const skbStart& s : starts()) {
            EXPECT_EQ(s.count, "2");
            EXPECT_EQ(s.windowState, "2") << "minimised with the focus";
            EXPECT_EQ(s.ownSession, "1") << "detached";
        }
    }
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_FALSE(fs::exists(folder / "x"));
}

// skbwrap with or without ".exe", whatever its case, in the program folder; nothing else.
TEST_F(SkbTest, TheProgramIsFoundWhateverItsCase) {
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {{"skbwrap", true}, {"SKBWRAP.EXE", true}, {"SkbWrap.Exe", true},
                          {"skbwrap.com", false}, {"skbwrap2", false}};
    stubAnswers("SKB_FULL");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = platform::testing::testHome() / (std::string("program files ") + c.name);
        fs::create_directories(folder);
        fs::copy_file(SKBWRAP_STUB, folder / c.name);
        m::ExeDir = vanilla_testing::folderText(folder);
        EXPECT_EQ(skb::SKBProgramPath(), c.found ? (folder / c.name).string() : std::string());
        if (c.found) EXPECT_EQ(skb::SKBGetType(), "256");
        else EXPECT_EQ(vanilla_testing::raisedError([] { skb::SKBGetType(); }), 53);
    }
    // A folder of the name is no program.
    const fs::path folder = platform::testing::testHome() / "folder only";
    fs::create_directories(folder / "skbwrap");
    m::ExeDir = vanilla_testing::folderText(folder);
    EXPECT_EQ(skb::SKBProgramPath(), "");
}

TEST_F(SkbTest, TypeCodes) {
    struct Case {
        const char* type;  // the stub's TYPE, "" for none
        const char* code;
    };
    const Case cases[] = {{"SKB_FULL", "256"},  {"SKB_BASIC", "512"}, {"SKB_NUMPAD", "1024"},
                          {"SKB_NONE", "0"},    {"", "512"},          {"skb_numpad", "512"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        stubAnswers(c.type);
        EXPECT_EQ(skb::SKBGetType(), c.code);
    }
}

// Hiding remembers the position in twips, top first; reading it back gives the pixels.
TEST_F(SkbTest, HidingRemembersThePosition) {
    struct Case {
        std::int16_t tx, ty;
        const char* stored;
    };
    const Case cases[] = {{15, 15, "3000,1500"}, {15, 12, "2400,1500"}};
    stubAnswers("SKB_FULL", "100,200,400,350");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SCREEN_MODULE::ScreenTwipsPerPixelX = c.tx;
        SCREEN_MODULE::ScreenTwipsPerPixelY = c.ty;
        skb::SKBSetVisible(false);
        EXPECT_EQ(platform::ini::readString(m::MainIniPath, "Dialogs", "SKB", ""), c.stored);
        const skb::SKBPosition at = skb::SKBSavedPosition();
        EXPECT_EQ(at.x, 100);
        EXPECT_EQ(at.y, 200);
    }
    // Showing leaves the remembered place alone.
    stubAnswers("SKB_FULL", "7,8,9,10");
    skb::SKBSetVisible(true);
    EXPECT_EQ(platform::ini::readString(m::MainIniPath, "Dialogs", "SKB", ""), "2400,1500");
}

TEST_F(SkbTest, SavedPositionNeedsTwoNumbers) {
    struct Case {
        const char* stored;  // nullptr: no key
        std::int32_t x, y;
    };
    const Case cases[] = {{nullptr, -1, -1},    {"", -1, -1},          {"abc,1500", -1, -1}, {"3000,x", -1, -1},
                          {"3000", -1, -1},     {"3000,1500,7", -1, -1}, {"1e12,0", -1, -1},  {"3000,1500", 100, 200},
                          {"3007,1493", 100, 200}, {" 45 ,-30", -2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        WritePrivateProfileString("Dialogs", "SKB", c.stored, m::MainIniPath.c_str());
        const skb::SKBPosition at = skb::SKBSavedPosition();
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

// No reply: the message once the run time's clock, which counts whole seconds, has moved on by
// three (2.5 s from half a second past one), and the reply keys read as their defaults.
TEST_F(SkbTest, SilenceTimesOut) {
    stubAnswers("SKB_FULL", "100,200,400,350", true);
    skb::SKBPosition at{5, 5};
    answerNextMessage(1, skb::kSKBTimedOutMessage);
    const std::uint64_t waited = onManualClock([&] { at = skb::SKBGetExtent(); });
    EXPECT_GE(waited, 2500u);
    EXPECT_LT(waited, 2510u);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].text, skb::kSKBTimedOutMessage);
    EXPECT_EQ(boxes().boxes()[0].icon, platform::ui::Icon::Exclamation);
}

// A clock set back while the program is silent ends the wait with the same message, rather
// than never.
TEST_F(SkbTest, AClockSetBackEndsTheWait) {
    stubAnswers("SKB_FULL", "100,200,400,350", true);
    answerNextMessage(1, skb::kSKBTimedOutMessage);
    std::uintptr_t timer = 0;
    timer = platform::win::startThreadTimer(500, [&](std::uintptr_t) {
        platform::win::killThreadTimer(timer);
        platform::vb::pinClock(platform::vb::DateSerial(2024, 3, 1) + platform::vb::TimeSerial(9, 0, 0));
    });
    const std::uint64_t waited = onManualClock([] { skb::SKBGetExtent(); });
    EXPECT_LT(waited, 2000u);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].text, skb::kSKBTimedOutMessage);
}

// The answer of an earlier request is gone before the next one starts.
TEST_F(SkbTest, StaleReplyNeverTaken) {
    stubAnswers("", "", true);
    WritePrivateProfileString("SKB", "SUCCESS", "1", m::MainIniPath.c_str());
    WritePrivateProfileString("SKB", "TYPE", "SKB_NUMPAD", m::MainIniPath.c_str());
    std::string type;
    answerNextMessage(1, skb::kSKBTimedOutMessage);
    onManualClock([&] { type = skb::SKBGetType(); });
    EXPECT_EQ(type, "512");
    EXPECT_EQ(boxes().pending(), 0u);
}

// ShowSoftKeyboard's branches by the keyboard's answer.
TEST_F(SkbTest, ShowSoftKeyboardBranches) {
    skbMainWindow main;
    main.Move(3000, 1500, 6000, 4000);
    main.Show();
    m::CurrentMainForm = &main;
    int ox = 0, oy = 0;
    ASSERT_TRUE(forms::ParentClientToScreen(main.Controls("tvxView"), ox, oy));
    const std::string ini = m::MainIniPath;
    const std::string corner = std::to_string(ox + 40) + "," + std::to_string(oy + 20);
    struct Case {
        const char* type;
        const char* saved;  // [Dialogs] SKB, nullptr for none
        std::string second;  // the request after GET_TYPE
    };
    const Case cases[] = {
        {"SKB_NONE", "3000,1500", "SHOW_AT,0," + ini + ",FULL,100,200"},
        {"SKB_NONE", nullptr, "SHOW_AT,0," + ini + ",FULL," + corner},
        {"SKB_NONE", "top,left", "SHOW_AT,0," + ini + ",FULL," + corner},
        {"SKB_FULL", nullptr, "SET_TYPE,0," + ini + ",FULL"},
        {"SKB_BASIC", nullptr, "SET_TYPE,0," + ini + ",BASIC"},
        {"SKB_NUMPAD", nullptr, "SET_TYPE,0," + ini + ",NUMPAD"},
        {"", nullptr, "SET_TYPE,0," + ini + ",BASIC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.saved ? c.saved : "(none)"));
        stubAnswers(c.type);
        WritePrivateProfileString("Dialogs", "SKB", c.saved, ini.c_str());
        fs::remove(logPath());
        skb::ShowSoftKeyboard(&main);
        EXPECT_EQ(arguments(), (std::vector<std::string>{"GET_TYPE,0," + ini, c.second}));
    }
    EXPECT_TRUE(boxes().boxes().empty());
    main.Unload();
}

// A keyboard program that is not there: the request fails, ShowSoftKeyboard says so.
TEST_F(SkbTest, MissingProgramMeansNoPenServices) {
    const fs::path folder = platform::testing::testHome() / "empty";
    fs::create_directories(folder);
    m::ExeDir = vanilla_testing::folderText(folder);
    EXPECT_EQ(vanilla_testing::raisedError([] { skb::SKBSetType("FULL"); }), 53);
    answerNextMessage(1, skb::kSKBNoPenServicesMessage);
    skb::ShowSoftKeyboard();
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].text, skb::kSKBNoPenServicesMessage);
    EXPECT_EQ(boxes().boxes()[0].icon, platform::ui::Icon::Information);
}

}  // namespace
