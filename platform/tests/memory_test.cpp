/*
 * Checks the readers of the system's memory figures and mount table, first on fixed texts whose
 * results are known and then on the running kernel's own. The fixed texts cover missing,
 * unreadable and cut-off lines; the live part compares with a second, simpler reader or with
 * bounds that hold on a running system.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sys/memory.h"
#include "platform/sys/mounts.h"
#include "platform/testing/testing.h"

namespace sys = platform::sys;

namespace {

// The ull makes the product 64 bits wide, so multiples such as 16 GiB do not overflow.
constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

// The value of one meminfo line in bytes, read here by a reader of its own.
std::uint64_t meminfoBytes(const std::string& name) {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kb = 0;
        // The key is read with its colon, so "MemTotal" matches "MemTotal:" and no longer name.
        // Lines without a number in second place are passed over.
        if (fields >> key >> kb && key == name + ":") return kb * 1024;
    }
    // Also the answer when the line is not there.
    return 0;
}

}  // namespace

TEST(MemoryFigures, CountsFromMeminfoTextsAre64Bit) {
    struct Case {
        const char* name;
        const char* text;
        sys::MemoryFigures want;
    };
    // The page file figures come from the swap lines. 8388608 kB times 1024 is 8 GiB, too much for
    // 32 bits. Without MemAvailable the figure is 100 + 20 + 3 = 123 kB; an unreadable value
    // counts as 0.
    const Case cases[] = {
        {"above 4 GiB", "MemTotal:        8388608 kB\nMemFree:  100 kB\nMemAvailable:    6291456 kB\n"
                        "SwapTotal:      16777216 kB\nSwapFree:         5 kB\n",
         {8 * kGiB, 6 * kGiB, 16 * kGiB, 5 * 1024}},
        {"no MemAvailable: free, buffers and cache", "MemTotal: 4000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 3 kB\n",
         {4000 * 1024, 123 * 1024, 0, 0}},
        {"no swap, unreadable and foreign lines", "MemTotal: 2048 kB\nMemAvailable: x kB\nnonsense\nHugePages_Total: 7\n"
                                                  "SwapTotal: 0 kB\nSwapFree: 0 kB",
         {2048 * 1024, 0, 0, 0}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sys::MemoryFigures got = sys::memoryFiguresFrom(c.text);
        EXPECT_EQ(got.totalPhysical, c.want.totalPhysical);
        EXPECT_EQ(got.availablePhysical, c.want.availablePhysical);
        EXPECT_EQ(got.totalPageFile, c.want.totalPageFile);
        EXPECT_EQ(got.availablePageFile, c.want.availablePageFile);
    }
}

TEST(MemoryFigures, TheKernelsFiguresAndAMissingFile) {
    sys::MemoryFigures f;
    ASSERT_EQ(sys::readMemoryFigures(f), 0);
    EXPECT_EQ(f.totalPhysical, meminfoBytes("MemTotal"));
    EXPECT_EQ(f.totalPageFile, meminfoBytes("SwapTotal"));
    // Available memory moves between two reads, so it is held to bounds and not compared exactly.
    EXPECT_GT(f.availablePhysical, 0u);
    EXPECT_LE(f.availablePhysical, f.totalPhysical);
    EXPECT_LE(f.availablePageFile, f.totalPageFile);

    EXPECT_EQ(sys::readMemoryFigures(f, platform::testing::testHome() / "no-such-meminfo"), ENOENT);
    // f still held the figures of the read above, so 0 shows that a failure clears them.
    EXPECT_EQ(f.totalPhysical, 0u);
}

TEST(MountedFileSystems, OnlyFileSystemsThatHoldFilesEachOnceInPathOrder) {
    // Kernel tables such as proc, sysfs and cgroup are dropped, and so is /dev/shm, while the
    // tmpfs on /run stays. "/" is mounted twice but listed once, a bound folder counts under its
    // own path, \040 is an octal escape for a space, and the cut line is skipped.
    const char* table =
        "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
        "23 1 0:22 / /sys rw shared:7 - sysfs sysfs rw\n"
        "30 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "31 23 0:26 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
        "32 1 0:27 / /dev/shm rw - tmpfs tmpfs rw\n"
        "33 1 0:28 / /run rw,nosuid master:2 - tmpfs tmpfs rw\n"
        "34 1 8:17 / /mnt/my\\040disk rw - vfat /dev/sdb1 rw\n"
        "35 1 8:1 /home /srv/bound rw - ext4 /dev/sda1 rw\n"
        "36 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
        "37 1 0:40 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw\n"
        "cut short\n";
    const auto points = sys::mountPointsFrom(table);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], "/");
    EXPECT_EQ(points[1], "/mnt/my disk");
    EXPECT_EQ(points[2], "/run");
    EXPECT_EQ(points[3], "/srv/bound");

    const auto mounted = sys::mountedFileSystems();
    ASSERT_FALSE(mounted.empty());
    // Path order puts the root first.
    EXPECT_EQ(mounted.front(), "/");
}
