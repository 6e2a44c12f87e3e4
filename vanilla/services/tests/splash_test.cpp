/*
 * Loads the splash form in a test home folder and checks its window, version texts, working mode,
 * name plate, scaling and the rule that one copy runs at a time. A case prepares what the form
 * reads (ORBELGIS.INI, class keys, version files, the display) before Load, because the captions
 * and sizes are settled by the time Load returns. The form is one shared instance per module, so
 * cases that load it repeatedly unload it in between. The two-copy cases start a second program,
 * follow it through its log file and stop it with a ".stop" file beside that log.
 */
#include "vanilla/services/frmSplash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "phrasebook/TYPECONV.h"
#include "platform/forms/app.h"
#include "platform/gdi/font.h"
#include "platform/registry/registry.h"
#include "platform/sys/instancelock.h"
#include "platform/sys/process.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/testing/version_fixture.h"
#include "platform/vb/convert.h"
#include "platform/vb/locale.h"
#include "platform/win/display.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/clsInstanceGuard.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using vanilla_testing::ProgramEnded;

// A file that does not exist yet reads as empty text, so the log can be polled before the copy has
// written its first line.
std::string splashFileText(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Puts back the process-wide state a splash load changes: the instance lock, the twips per pixel
// and, where a test replaced it, the display source.
class SplashTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Load rewrites this global from the display's resolution (15 at 96 dots an inch, 12 at
        // 120), so the old value is kept for the tests that follow.
        savedTwips_ = SCREEN_MODULE::ScreenTwipsPerPixelX;
    }
    void TearDown() override {
        AppTest::TearDown();
        // The lock a loaded splash took stays with the process: each test starts without it.
        platform::sys::releaseInstanceLock(clsInstanceGuard::kLockName);
        SCREEN_MODULE::ScreenTwipsPerPixelX = savedTwips_;
        // The flag tells whether useDpi ran. Without it previousDisplay_ is still null, and
        // installing it would hand over an empty pointer as the display source.
        if (display_) platform::win::installDisplaySource(std::move(previousDisplay_));
    }
    frmSplash& splash() { return forms::ThisModule().instance<frmSplash>(); }
    fs::path home() const { return platform::testing::testHome(); }
    void writeIni(const std::string& text) { std::ofstream(home() / "ORBELGIS.INI") << text; }
    // Call this before Load and at most once in a test: a second call would overwrite
    // previousDisplay_ with the first fixed display, and TearDown would then leave that one
    // installed.
    void useDpi(int dpi) {
        display_ = true;
        previousDisplay_ = platform::win::installDisplaySource(
            std::make_unique<platform::win::FixedDisplay>(platform::win::DisplayProfile{1024, 768, dpi, dpi, 0}));
    }
    // The map engine control's class registered with its server file.
    void registerCore(const std::string& path) {
        auto key = platform::registry::Key::create(platform::registry::HKEY_CLASSES_ROOT,
                                                   std::string("CLSID\\") + frmSplash::kCoreClassID + "\\InprocServer32");
        // A failed assertion leaves this helper only, not the test that called it, so the test
        // runs on and fails again at its own checks.
        ASSERT_TRUE(key);
        // The empty name addresses the key's default value, which is where a class's
        // InprocServer32 key holds the path of its server file.
        ASSERT_TRUE(key->setString({}, path));
    }
    // Starts the copy program and answers its log once `until` is in it or it has ended.
    std::string runCopy(const std::string& mode, const fs::path& log, std::int64_t& pid, const std::string& until) {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(platform::sys::startProgram({SPLASH_COPY, mode, log.string()}, pid), 0);
        // 3000 rounds of 10 ms give the copy about 30 seconds before the wait counts as a failure.
        for (int i = 0; i < 3000; ++i) {
            const std::string text = splashFileText(log);
            // An empty `until` means waiting for the copy's end. It has to be tested first, since
            // searching for an empty string succeeds at position 0 and would return at once.
            if (!until.empty() && text.find(until) != std::string::npos) return text;
            // The log is read again here: the copy may have written its last lines between the
            // read above and its end, and `text` would lack them.
            if (!platform::sys::processAlive(pid)) return splashFileText(log);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the copy neither ended nor logged " << until;
        return splashFileText(log);
    }

private:
    std::int16_t savedTwips_ = 0;
    bool display_ = false;
    std::unique_ptr<platform::win::DisplaySource> previousDisplay_;
};

TEST_F(SplashTest, LoadShowsTheWindowCentredWithTheCoreVersion) {
    platform::testing::VersionFixture core;
    core.flags = 1;
    platform::testing::writeVersionFixture(home() / "ORBEL.OCX", core);
    registerCore((home() / "ORBEL.OCX").string());
    frmSplash& s = splash();
    s.Load();
    EXPECT_TRUE(s.Visible());
    EXPECT_FALSE(s.cmdOK().Visible());
    EXPECT_EQ(s.lblCore().Caption(), "2.5.0.17 (D)");
    EXPECT_EQ(s.GetCorePath(), (home() / "ORBEL.OCX").string());
    forms::ScreenObject& screen = forms::Screen();
    // The free width is split evenly, but only 40 percent of the free height goes above the
    // window: with 1000 twips to spare it opens at 400, a little above the middle.
    EXPECT_DOUBLE_EQ(s.Left(), (screen.Width() - s.Width()) / 2);
    EXPECT_DOUBLE_EQ(s.Top(), (screen.Height() - s.Height()) * 0.4);
    EXPECT_TRUE(platform::sys::instanceLockHeld(clsInstanceGuard::kLockName));
    // The About command shows the button; OK hides the window.
    s.cmdOK().setVisible(true);
    // Setting a command button's value to true clicks it, so this runs the OK handler. The form is
    // hidden by it but stays loaded.
    s.cmdOK().setValue(true);
    EXPECT_FALSE(s.Visible());
    EXPECT_TRUE(s.loaded());
}

TEST_F(SplashTest, VersionTextsAndClassLocations) {
    const fs::path debugFile = home() / "debug.ocx", releaseFile = home() / "release.ocx", bare = home() / "bare.ocx";
    platform::testing::VersionFixture debug;
    debug.parts[0] = 6;
    debug.parts[1] = 10;
    // The largest value a 16-bit part can hold; it has to print as 65535 and not as a negative
    // number.
    debug.parts[2] = 65535;
    debug.parts[3] = 0;
    // 0x21 is 0x20 plus 1, so the "(D)" expected below shows that the debug bit is tested alone
    // and not the whole value compared.
    debug.flags = 0x21;  // other flags besides debug
    platform::testing::writeVersionFixture(debugFile, debug);
    platform::testing::writeVersionFixture(releaseFile, platform::testing::VersionFixture{});
    platform::testing::VersionFixture none;
    // Without the note the file exists but carries no version, which must give the same empty text
    // as a missing file.
    none.withNote = false;
    platform::testing::writeVersionFixture(bare, none);
    frmSplash& s = splash();
    EXPECT_EQ(s.GetVersionString(debugFile.string()), "6.10.65535.0 (D)");
    EXPECT_EQ(s.GetVersionString(releaseFile.string()), "2.5.0.17 (R)");
    EXPECT_EQ(s.GetVersionString(bare.string()), "");
    EXPECT_EQ(s.GetVersionString((home() / "missing.ocx").string()), "");
    EXPECT_EQ(s.GetVersionString(""), "");
    // The version alone, as the component check records it.
    EXPECT_EQ(frmSplash::GetFileVersion(debugFile.string()), "6.10.65535.0");
    EXPECT_EQ(frmSplash::GetFileVersion(releaseFile.string()), "2.5.0.17");
    EXPECT_EQ(frmSplash::GetFileVersion(bare.string()), "");
    EXPECT_EQ(frmSplash::GetFileVersion((home() / "missing.ocx").string()), "");
    // Missing class, a class without a server key, then one with it.
    const std::string cls = "{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(s.GetModuleLocationByGUID(cls), "");
    // The core's class is not registered in this test, so its path is empty here and the label
    // stays empty after the Load at the end.
    EXPECT_EQ(s.GetCorePath(), "");
    ASSERT_TRUE(platform::registry::Key::create(platform::registry::HKEY_CLASSES_ROOT, "CLSID\\" + cls));
    EXPECT_EQ(s.GetModuleLocationByGUID(cls), "");
    auto server = platform::registry::Key::create(platform::registry::HKEY_CLASSES_ROOT, "CLSID\\" + cls + "\\InprocServer32");
    ASSERT_TRUE(server);
    server->setString({}, "/opt/x/server.so");
    EXPECT_EQ(s.GetModuleLocationByGUID(cls), "/opt/x/server.so");
    // A server path longer than the 1024-character buffer does not come back cut or at all.
    server->setString({}, std::string(2000, 'p'));
    EXPECT_EQ(s.GetModuleLocationByGUID(cls), "");
    // None of it loads the window.
    EXPECT_FALSE(s.loaded());
    // Without a core class the core label is empty.
    s.Load();
    EXPECT_EQ(s.lblCore().Caption(), "");
}

TEST_F(SplashTest, TheWorkingModeShownFollowsTheSetting) {
    struct Case {
        const char* ini;
        const char* shown;
    };
    // A missing setting and an unknown one differ: no Mode key gives View, while "Survey" and an
    // empty value both end at Capture. Letter case does not matter, and the caption has its own
    // spelling whatever the file holds.
    const Case cases[] = {
        {"", "View"},
        {"[Functionality]\nMode=redline\n", "Redline"},
        {"[Functionality]\nMode=CAPTURE\n", "Capture"},
        {"[Functionality]\nMode=Query\n", "Query"},
        {"[Functionality]\nMode=view\n", "View"},
        {"[Functionality]\nMode=Survey\n", "Capture"},
        {"[Functionality]\nMode=\n", "Capture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        frmSplash& s = splash();
        s.Load();
        EXPECT_EQ(s.lblMode().Caption(), c.shown);
        // The next round needs a fresh Load to read the INI file again; on a form still loaded the
        // old caption would stand.
        s.Unload();
    }
}

TEST_F(SplashTest, TheNamePlateTakesItsTextAndFontFromTheSettings) {
    struct Case {
        const char* ini;
        const char* caption;
        const char* font;
        double size;
        bool bold;
    };
    // A missing FontSize gives 9.75, but one that cannot be used ("big" or -3) leaves 8.25.
    // FontBold is a number and not a word: 7 and -1 both mean bold, 0 does not, and "yes please"
    // leaves the plate unbold.
    const Case cases[] = {
        {"", frmSplash::kDefaultNamePlate, "Arial", 9.75, false},
        {"[Splash]\nString1=Survey data (c) County Council\nFontName=Times New Roman\nFontSize=10.5\nFontBold=1\n",
         "Survey data (c) County Council", "Times New Roman", 10.5, true},
        {"[Splash]\nFontBold=7\n", frmSplash::kDefaultNamePlate, "Arial", 9.75, true},
        {"[Splash]\nFontBold=-1\nFontSize=12\n", frmSplash::kDefaultNamePlate, "Arial", 12, true},
        {"[Splash]\nFontBold=0\n", frmSplash::kDefaultNamePlate, "Arial", 9.75, false},
        // Values that do not read are passed over; the rest still applies.
        {"[Splash]\nFontBold=yes please\nFontSize=big\nString1=Kept\n", "Kept", "Arial", 8.25, false},
        {"[Splash]\nFontSize=-3\n", frmSplash::kDefaultNamePlate, "Arial", 8.25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        frmSplash& s = splash();
        s.Load();
        EXPECT_EQ(s.NamePlate().Caption(), c.caption);
        EXPECT_EQ(s.NamePlate().FontName(), c.font);
        EXPECT_DOUBLE_EQ(s.NamePlate().FontSize(), c.size);
        EXPECT_EQ(s.NamePlate().FontBold(), c.bold);
        EXPECT_TRUE(s.Visible()) << "the window shows whatever the name plate met";
        s.Unload();
    }
    // The default face is drawn with the metric-compatible sans face.
    EXPECT_EQ(platform::gdi::mapFace("Arial", 0), platform::gdi::FontFamily::Sans);
}

// A thread reads its locale record once (phrasebook/TYPECONV.h), and the cases before this
// one in the process read it in the English locale: the case runs in a child process of
// its own, where the record is first read in the comma locale.
TEST_F(SplashTest, TheNamePlateSizeIsReadInTheEnglishFormatInACommaLocale) {
    constexpr const char* kCommaRun = "ORBEL_SPLASH_COMMA_LOCALE_RUN";
    // The parent run finds the variable unset, starts this program again for this one test and
    // returns. The child finds it set and goes on to the real checks below.
    if (!platform::sys::getEnv(kCommaRun)) {
        const auto run = platform::testing::runThisProgram(
            kCommaRun, "SplashTest.TheNamePlateSizeIsReadInTheEnglishFormatInACommaLocale");
        EXPECT_EQ(run.status, 0) << run.output;
        // The exit status alone is not enough: a filter that matches no test also ends with 0, for
        // instance after this test is renamed. The summary line proves that one test ran.
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << run.output;
        return;
    }
    // The destructor puts the locale back also when one of the assertions below leaves the test
    // early. The member saves the locale when the object is made, so it must stand before
    // setUserLocale.
    struct Restore {
        platform::vb::Locale saved = platform::vb::userLocale();
        ~Restore() { platform::vb::setUserLocale(saved); }
    } restore;
    platform::vb::Locale comma = restore.saved;
    comma.decimalSeparator = ",";
    comma.thousandSeparator = ".";
    platform::vb::setUserLocale(comma);
    // This first read fixes the record for the thread, so it has to come after setUserLocale.
    ASSERT_EQ(phrasebook::localeSettings().decimalSeparator, ",") << "the record is read in the comma locale";
    ASSERT_DOUBLE_EQ(platform::vb::CDbl(platform::com::Variant::from_utf8("10,5")), 10.5) << "the locale is in force";
    writeIni("[Splash]\nFontSize=10.5\n");
    frmSplash& s = splash();
    s.Load();
    EXPECT_DOUBLE_EQ(s.NamePlate().FontSize(), 10.5);
}

// Load takes 1440 twips an inch divided by the dots an inch: 1440 / 96 = 15 and 1440 / 120 = 12.
// With the smaller value the form cuts itself to its border lines and scales its labels.
TEST_F(SplashTest, LargeFontsShrinkTheWindowToItsBorderLinesAndItsLabels) {
    // At 96 dots an inch nothing moves.
    {
        frmSplash& s = splash();
        s.Load();
        EXPECT_EQ(SCREEN_MODULE::ScreenTwipsPerPixelX, 15);
        EXPECT_DOUBLE_EQ(s.Width(), 5910);
        EXPECT_DOUBLE_EQ(s.Label5().FontSize(), 8.25);
        EXPECT_DOUBLE_EQ(s.Label5().Left(), 120);
        // The second half needs a new Load under the other display, since the scaling is done
        // there.
        s.Unload();
    }
    useDpi(120);
    frmSplash& s = splash();
    s.Load();
    EXPECT_EQ(SCREEN_MODULE::ScreenTwipsPerPixelX, 12);
    EXPECT_DOUBLE_EQ(s.Width(), s.linRight().X1());
    EXPECT_DOUBLE_EQ(s.Height(), s.linBottom().Y1());
    EXPECT_DOUBLE_EQ(s.Width(), 5820);
    EXPECT_DOUBLE_EQ(s.Height(), 2370);
    struct Expected {
        forms::Label& label;
        double size, left, top;
    };
    // Sizes and places as they stand at 96 dots an inch. Fonts shrink by 0.89 and positions by
    // 0.8, which is 12 / 15: Label5 goes from 120, 330 to 96, 264 and from 8.25 to 7.3425 points.
    const Expected labels[] = {
        {s.Label5(), 8.25, 120, 330},   {s.lblMode(), 8.25, 1200, 330},   {s.Label8(), 8.25, 120, 330},
        {s.lblCore(), 8.25, 780, 330},  {s.lblVersion(), 8.25, 120, 1800}, {s.NamePlate(), 9.75, 120, 2070},
    };
    for (const Expected& e : labels) {
        SCOPED_TRACE(e.label.Name());
        EXPECT_DOUBLE_EQ(e.label.FontSize(), e.size * 0.89);
        EXPECT_DOUBLE_EQ(e.label.Left(), e.left * 0.8);
        EXPECT_DOUBLE_EQ(e.label.Top(), e.top * 0.8);
    }
    // Only labels change.
    EXPECT_DOUBLE_EQ(s.cmdOK().Left(), 4800);
    EXPECT_DOUBLE_EQ(s.Frame1().Left(), 3000);
}

// This process is the running copy; the copy started beside it is refused with one message
// and ends, and this one runs on holding the lock.
TEST_F(SplashTest, ASecondCopyIsRefusedWithOneMessageWhileTheFirstRunsOn) {
    frmSplash& s = splash();
    s.Load();
    ASSERT_TRUE(platform::sys::instanceLockHeld(clsInstanceGuard::kLockName));
    // Two refusals in a row show that the first one left this process's lock in place.
    for (int copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy);
        const fs::path log = home() / ("copy" + std::to_string(copy) + ".log");
        std::int64_t pid = 0;
        const std::string text = runCopy("start", log, pid, {});
        EXPECT_FALSE(platform::sys::processAlive(pid));
        // The text has no "started" line, because the refusal ends the copy inside Load. "ended"
        // comes from the end-of-program hook, after the message was answered.
        EXPECT_EQ(text, std::string("message|48|") + frmSplash::kAlreadyOpen + "\nended\n");
    }
    EXPECT_TRUE(s.loaded());
    EXPECT_TRUE(s.Visible());
    EXPECT_TRUE(platform::sys::instanceLockHeld(clsInstanceGuard::kLockName));
    // Shown again in this copy (the About command): never refused.
    s.Unload();
    // The process still holds its own lock here and must not take it for another copy's.
    s.Load();
    EXPECT_TRUE(s.Visible());
}

// Here the other process runs first: this copy is refused until that one has ended.
TEST_F(SplashTest, ThisCopyIsRefusedWhileAnotherRunsAndStartsOnceItHasEnded) {
    const fs::path log = home() / "first.log";
    std::int64_t pid = 0;
    ASSERT_EQ(runCopy("hold", log, pid, "started\n"), "started\n");
    ASSERT_TRUE(platform::sys::processAlive(pid));
    // The answer is set up before Load, because the message box opens inside it. Ending the
    // program shows up in the tests as the ProgramEnded exception.
    answerNextMessage(1, frmSplash::kAlreadyOpen);
    EXPECT_THROW(splash().Load(), ProgramEnded);
    EXPECT_FALSE(platform::sys::instanceLockHeld(clsInstanceGuard::kLockName));
    EXPECT_TRUE(platform::sys::processAlive(pid)) << "the running copy is not disturbed";
    // The refused Load was broken off by the exception; unloading lets the later Load start from
    // the beginning.
    splash().Unload();
    // The holding copy looks for this file about every 10 ms and leaves its loop when it appears.
    // The lock is free only once that process is gone, hence the wait before the next Load.
    std::ofstream(log.string() + ".stop") << "";
    for (int i = 0; i < 3000 && platform::sys::processAlive(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(platform::sys::processAlive(pid));
    splash().Load();
    EXPECT_TRUE(splash().Visible());
    EXPECT_TRUE(platform::sys::instanceLockHeld(clsInstanceGuard::kLockName));
}

TEST_F(SplashTest, AGuardThatCannotBeMadeLetsTheProgramStart) {
    // A plain file takes the name where a folder is needed, so the guard cannot be created. The
    // splash must then start without a lock instead of refusing.
    std::ofstream(platform::sys::dataFolder() / "run") << "not a folder";
    platform::com::Ptr<IInstanceGuard> guard;
    EXPECT_TRUE(FAILED(CreateProgramClassObject(CLSID_InstanceGuard, IID_IInstanceGuard, guard.put_void())));
    EXPECT_FALSE(guard);
    frmSplash& s = splash();
    s.Load();
    EXPECT_TRUE(s.Visible());
    EXPECT_FALSE(platform::sys::instanceLockHeld(clsInstanceGuard::kLockName));
}

TEST_F(SplashTest, TheGuardIsMadeByItsClassAlone) {
    platform::com::Ptr<IInstanceGuard> guard;
    ASSERT_EQ(CreateProgramClassObject(CLSID_InstanceGuard, IID_IInstanceGuard, guard.put_void()), platform::com::S_OK);
    // `result` starts at 5 so that the 0 expected below has to be written by CheckInstance.
    std::int32_t window = 0, result = 5;
    EXPECT_EQ(guard->CheckInstance(&window, &result), platform::com::S_OK);
    EXPECT_EQ(result, 0);
    // The lock outlives the guard object.
    guard.reset();
    EXPECT_TRUE(platform::sys::instanceLockHeld(clsInstanceGuard::kLockName));
    platform::com::Ptr<platform::com::IUnknown> other;
    // An interface's identifier is passed where a class's is expected, which stands for a class
    // the program does not know.
    EXPECT_EQ(CreateProgramClassObject(IID_IInstanceGuard, platform::com::IID_IUnknown, other.put_void()),
              platform::com::REGDB_E_CLASSNOTREG);
}

}  // namespace
