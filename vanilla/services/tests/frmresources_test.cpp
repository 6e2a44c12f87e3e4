// The resource monitor: byte counts and shares as the labels show them, the figures against
// the kernel's meminfo and df, the timer's disk-space check on the manual clock, the window's
// placement and signal words; the resource pictures the attribute forms take.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/forms/drivelist.h"
#include "platform/gdi/image_qt.h"
#include "platform/sys/disk.h"
#include "platform/sys/mounts.h"
#include "platform/vb/tests/vb_testing.h"
#include "platform/win/loop.h"
#include "vanilla/attribforms/FGSUPP_PICTURES.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/frmResources.h"
#include "vanilla/services/frmResourcesFree.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace forms = platform::forms;
namespace m = TREVAST_MODULE;
using platform::com::Variant;

namespace {

// The text the disk-space check must show; the timer test hands it to boxes().expect for each box
// it waits for.
constexpr const char* kLowSpace = "You are running low on disk space!";

// A meminfo value in bytes, read here by a reader of its own.
double resourcesMeminfo(const std::string& name) {
    // A file that can't be opened or a name that isn't listed ends in the 0 at the bottom, the
    // same value as a real zero such as SwapTotal on a machine without swap.
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        double kb = 0;
        // The key keeps its colon when read from the line, so the name is compared with one added.
        // The kernel counts in units of 1024 bytes: "MemTotal: 2048 kB" gives 2048 * 1024 =
        // 2097152.
        if (fields >> key >> kb && key == name + ":") return kb * 1024;
    }
    return 0;
}

// The bytes df reports available on the file system holding the path.
double resourcesDfAvailable(const std::string& path) {
    // -B1 makes df count in single bytes, and tail drops the heading that df prints above the
    // number. Error output is thrown away, so a path df rejects leaves the text empty and the
    // result 0.
    const std::string command = "df -B1 --output=avail '" + path + "' 2>/dev/null | tail -n 1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return std::atof(out.c_str());
}

// The megabytes of a label such as "12,345.678 Mb = 50%".
double resourcesLabelMb(const std::string& caption) {
    std::string digits;
    // The thousands commas must go because atof stops at the first one: "12,345.678 Mb = 50%"
    // becomes "12345.678", where the uncleaned text would read as 12. Only a label shown in Mb
    // gives megabytes; the unit itself isn't checked.
    for (char c : caption.substr(0, caption.find(" Mb")))
        if (c != ',') digits += c;
    return std::atof(digits.c_str());
}

class ResourcesTest : public vanilla_testing::AppTest {
protected:
    // Monitoring and the manual clock are switched through free and static functions, not through
    // the fixture, so a test that turned them on would otherwise leave them on for the next one.
    // Both go off before the base class tears down.
    void TearDown() override {
        m::MonitorResources(false);
        platform::win::MessageLoop::useManualClock(false);
        AppTest::TearDown();
    }
    // The module's own instance of the form rather than a new object, so that a test looks at the
    // same window the module's functions work on.
    frmResourcesFree& window() { return forms::ThisModule().instance<frmResourcesFree>(); }
    // Pinned for the whole life of the fixture: the expected texts and resourcesLabelMb both count
    // on a comma between thousands and a dot before the decimals.
    platform::vb::testing::PinnedLocale locale_{platform::vb::testing::dotLocale()};
};

}  // namespace

TEST_F(ResourcesTest, ByteCountsShowAsBytesKilobytesAndMegabytes) {
    struct Case {
        double bytes;
        const char* shown;
    };
    // The pairs stand on both sides of each change of unit. The unit is chosen from the byte count
    // before rounding, so 1048575 stays in Kb although 1023.999 rounds to 1,024.00.
    const Case cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 Kb"},
        {1536, "1.50 Kb"},
        {1048575, "1,024.00 Kb"},
        {1048576, "1.000 Mb"},
        {6442450944.0, "6,144.000 Mb"},  // 6 GiB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(frmResourcesFree::FormatByteCount(Variant(c.bytes)), c.shown);
    }
    // In the user's number format.
    const platform::vb::testing::PinnedLocale comma(platform::vb::testing::commaLocale());
    // The inner locale takes over from the fixture's until the end of the test. The same 6144 now
    // has a dot between thousands and a comma before its three decimals; Kb keeps two decimals.
    EXPECT_EQ(frmResourcesFree::FormatByteCount(Variant(6442450944.0)), "6.144,000 Mb");
    EXPECT_EQ(frmResourcesFree::FormatByteCount(Variant(1536.0)), "1,50 Kb");
}

TEST_F(ResourcesTest, FreeFiguresShowTheirWholePercentOfTheTotal) {
    // The ull suffix keeps the products in 64 bits: 8 * kGiB is 8589934592, beyond the 32-bit
    // limit of 4294967295.
    constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
    struct Case {
        const char* name;
        std::uint64_t available, total;
        const char* shown;
    };
    // The share is available * 100 / total, rounded: 996 of 1000 is 99.6 and shows as 100%. A
    // share of 0.3 shows as <1% and not as 0%, and so does nothing free out of a real total. Plain
    // 0% is kept for a total of 0, where there is nothing to divide by.
    const Case cases[] = {
        {"0.3 % free", 3 * 1048576, 1000 * 1048576, "3.000 Mb = <1%"},
        {"none free", 0, 1000, "0 bytes = <1%"},
        {"half", 512, 1024, "512 bytes = 50%"},
        {"rounds up to all", 996, 1000, "996 bytes = 100%"},
        // 32-bit counts gave nonsense here.
        {"above 4 GiB", 6 * kGiB, 8 * kGiB, "6,144.000 Mb = 75%"},
        {"no swap at all", 0, 0, "0 bytes = 0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frmResourcesFree::FormatFreeFigure(c.available, c.total), c.shown);
    }
}

TEST_F(ResourcesTest, TheFiguresAreTheKernelsMemoryAndTheChosenDrivesFreeSpace) {
    frmResourcesFree& w = window();
    w.RefreshFigures();
    // The totals stay put between the two reads, so they can be compared as exact text, unlike the
    // free figures below.
    EXPECT_EQ(w.lblTotalMemory().Caption(), frmResourcesFree::FormatByteCount(Variant(resourcesMeminfo("MemTotal"))));
    EXPECT_EQ(w.lblTotalPageFile().Caption(), frmResourcesFree::FormatByteCount(Variant(resourcesMeminfo("SwapTotal"))));
    // Available memory moves between two reads: within 64 Mb and 2 %.
    const double total = resourcesMeminfo("MemTotal"), available = resourcesMeminfo("MemAvailable");
    const std::string freeMemory = w.lblFreeMemory().Caption();
    EXPECT_NEAR(resourcesLabelMb(freeMemory), available / 1048576, 64);
    // Skipping the three characters of " = " leaves "50%", which atof reads as 50. A share shown
    // as "<1%" reads as 0, still within the tolerance of 2 for a share that small.
    const double percent = std::atof(freeMemory.substr(freeMemory.find(" = ") + 3).c_str());
    EXPECT_NEAR(percent, available * 100 / total, 2);
    EXPECT_EQ(freeMemory.back(), '%');

    // Other programs write to the disk meanwhile: within 256 Mb.
    const std::string drive = w.Drive1().Drive();
    EXPECT_NEAR(resourcesLabelMb(w.labFreeSpace().Caption()), resourcesDfAvailable(drive) / 1048576, 256);
}

TEST_F(ResourcesTest, OpenedWithMonitoringOffTheFiguresChangeOnlyOnRequest) {
    platform::win::MessageLoop::useManualClock(true);
    frmResourcesFree& w = window();
    // As the Help command opens it.
    w.Signal().setText("Refresh");
    TOPMOST_MODULE::ShowTopmost(w);
    EXPECT_TRUE(w.Visible());
    // The window empties the signal box once it has read the word, so the same word can be sent
    // again.
    EXPECT_EQ(w.Signal().Text(), "");
    EXPECT_NE(w.lblTotalMemory().Caption(), "");
    // A timer with an interval of 0 never fires even when enabled; this is how monitoring is off
    // while the timer itself stays on.
    EXPECT_EQ(w.resourceTimer().Interval(), 0);
    EXPECT_TRUE(w.resourceTimer().Enabled());

    // The dash is a text no figure can produce, so a refresh shows even when the new figures equal
    // the old ones.
    const auto markAll = [&] {
        for (forms::Label* l : {&w.lblTotalMemory(), &w.lblFreeMemory(), &w.lblTotalPageFile(), &w.lblFreePageFile(),
                                &w.labFreeSpace()})
            l->setCaption("-");
    };
    const auto refreshed = [&] { return w.lblTotalMemory().Caption() != "-" && w.labFreeSpace().Caption() != "-"; };
    markAll();
    // More than three periods of 65000 ms, so a running timer would have refreshed by now.
    platform::win::MessageLoop::advance(200000);
    EXPECT_FALSE(refreshed());
    w.Signal().setText("WHATEVER");  // not a word of this window
    EXPECT_FALSE(refreshed());
    EXPECT_EQ(w.Signal().Text(), "");

    struct Request {
        const char* name;
        std::function<void()> make;
    };
    // Setting a button's value to true presses it, so the first request goes through the click
    // handler and the second through the signal box.
    const Request requests[] = {
        {"Refresh", [&] { w.cmdRefresh().setValue(true); }},
        {"signal in any case", [&] { w.Signal().setText("rEfReSh"); }},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.name);
        markAll();
        r.make();
        EXPECT_TRUE(refreshed());
        EXPECT_EQ(w.lblFreePageFile().Caption().back(), '%');
    }
    // A change of drive refreshes; choosing the same one again does not.
    markAll();
    w.Drive1().setDrive(w.Drive1().Drive());
    EXPECT_FALSE(refreshed());
    forms::DriveListBox& drives = w.Drive1();
    // With a single drive there is nothing to change to, and the check is left out.
    if (drives.ListCount() > 1) {
        // Index 0 goes to 1 and any other index to 0, so the choice always changes.
        drives.setListIndex(drives.ListIndex() == 0 ? 1 : 0);
        EXPECT_TRUE(refreshed());
    }
}

TEST_F(ResourcesTest, AfterCloseTheTimerStillChecksTheDiskEvery65Seconds) {
    platform::win::MessageLoop::useManualClock(true);
    m::MonitorResources(true);
    frmResourcesFree& w = window();
    TOPMOST_MODULE::ShowTopmost(w);
    w.cmdClose().setValue(true);
    // The Close button only hides the window; the form stays loaded, and its timer goes on
    // working.
    EXPECT_TRUE(w.loaded());
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.resourceTimer().Interval(), 65000);

    // Replaces the real disk's figure, so the warning doesn't depend on the machine running the
    // test.
    m::SetFreeSpaceSource([] { return 1000.0; });
    w.lblTotalMemory().setCaption("-");
    // One millisecond short of the period: no box may have appeared yet.
    platform::win::MessageLoop::advance(64999);
    EXPECT_EQ(boxes().boxes().size(), 0u);
    // The box opens while advance() runs the timer, so it has to be announced beforehand;
    // pending() back at 0 proves that it came.
    boxes().expect(1, kLowSpace);
    platform::win::MessageLoop::advance(1);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_NE(w.lblTotalMemory().Caption(), "-");  // the figures after the check
    boxes().expect(1, kLowSpace);
    // A second full period brings a second box: the warning is repeated for as long as space is
    // low, not given once.
    platform::win::MessageLoop::advance(65000);
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(w.Visible());
}

TEST_F(ResourcesTest, UnloadedThroughItsCloseBoxTheWindowKeepsMonitoring) {
    m::MonitorResources(true);
    frmResourcesFree& w = window();
    w.closeFromControlMenu();
    // Unlike the Close button, the control menu really unloads the form. The test stops here if it
    // didn't, as the timer checks below are about the state after unloading.
    ASSERT_FALSE(w.loaded());
    EXPECT_EQ(w.resourceTimer().Interval(), 65000);
    EXPECT_TRUE(w.resourceTimer().Enabled());
}

TEST_F(ResourcesTest, TheWindowCentresOnTheMainWindowUnlessAPlacementIsSaved) {
    forms::Form& main = forms::ThisModule().instance<frmTrevast>();
    // Left, top, width and height: the centre lies at 1500 + 4500 = 6000 across and 900 + 3000 =
    // 3900 down. A window 3000 high would get a top of 2400.
    main.Move(1500, 900, 9000, 6000);
    frmResourcesFree& w = window();
    w.Load();
    EXPECT_DOUBLE_EQ(w.Top(), 900 + 3000 - w.Height() / 2);
    EXPECT_DOUBLE_EQ(w.Left(), 1500 + 4500 - w.Width() / 2);
    EXPECT_EQ(w.owner(), &main);

    // The placement goes under [Dialogs] "Resources" as it unloads and comes back at the next load.
    m::SaveLayout = true;
    w.Move(330, 660);
    w.Unload();
    // Saving is off again before the load, which shows that a saved placement is restored whatever
    // this switch says.
    m::SaveLayout = false;
    // The top is stored first, the reverse of Move's order of left and top.
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", "Resources", ""), "660,330");
    w.Load();
    EXPECT_DOUBLE_EQ(w.Top(), 660);
    EXPECT_DOUBLE_EQ(w.Left(), 330);
}

TEST_F(ResourcesTest, TheDesignTexts) {
    frmResourcesFree& w = window();
    EXPECT_EQ(w.Caption(), "Free Resources");
    EXPECT_EQ(w.Frame1().Caption(), "My Computer");
    EXPECT_EQ(w.Frame2().Caption(), "Free Space");
    const char* names[] = {"Total Memory:", "Free Memory:", "Total Page File:", "Free Page File:"};
    // A wrong count ends the test before the loop asks for a label that doesn't exist.
    ASSERT_EQ(w.Label10().Count(), 4);
    for (std::int16_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w.Label10()(i).Caption(), names[i]);
        EXPECT_TRUE(w.Label10()(i).Visible());
    }
    EXPECT_EQ(w.Label6().Caption(), "Free Disk Space:");
    EXPECT_EQ(w.cmdRefresh().Caption(), "Refresh");
    EXPECT_EQ(w.cmdClose().Caption(), "Close");
}

TEST_F(ResourcesTest, TheFieldButtonPicturesComeFromTheNeverShownPicturesForm) {
    frmResources& pictures = forms::ThisModule().instance<frmResources>();
    // Must come before the first picture is asked for, since that request is what loads the form.
    EXPECT_FALSE(pictures.loaded());
    const QImage up = qimage(FGSUPP_MODULE::FG_AutoIncPicture("A"));
    EXPECT_TRUE(pictures.loaded());
    EXPECT_FALSE(pictures.Visible());
    EXPECT_EQ(pictures.Caption(), "Run-Time Resources");
    EXPECT_EQ(up, qimage(pictures.imgAutoInc().Picture()));
    EXPECT_EQ(qimage(FGSUPP_MODULE::FG_AutoIncPicture("D")), qimage(pictures.imgAutoDec().Picture()));
    // Only exactly "A" and "D" have pictures of their own; the empty text, lower case and longer
    // texts all fall back to imgAutoNone.
    for (const char* other : {"", "a", "N", "AD"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(qimage(FGSUPP_MODULE::FG_AutoIncPicture(other)), qimage(pictures.imgAutoNone().Picture()));
    }
    EXPECT_EQ(qimage(FGSUPP_MODULE::FG_DatePicture(true)), qimage(pictures.imgDate().Picture()));
    EXPECT_EQ(qimage(FGSUPP_MODULE::FG_DatePicture(false)), qimage(pictures.imgDateTime().Picture()));
    // Five different pictures of 15 by 15 pixels.
    const QImage all[] = {qimage(pictures.imgAutoInc().Picture()), qimage(pictures.imgAutoDec().Picture()),
                          qimage(pictures.imgAutoNone().Picture()), qimage(pictures.imgDate().Picture()),
                          qimage(pictures.imgDateTime().Picture())};
    // Each pair is compared once, ten in all. Without this the equalities above would prove
    // little, as they would also hold if the pictures were all alike.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(all[i].width(), 15);
        EXPECT_EQ(all[i].height(), 15);
        for (std::size_t j = i + 1; j < 5; ++j) EXPECT_NE(all[i], all[j]) << i << " " << j;
    }
    pictures.Unload();
    EXPECT_FALSE(pictures.loaded());
}
