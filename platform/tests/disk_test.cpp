/*
 * Compares the library's free space and mount point with what the df program reports for the same
 * paths, then checks paths that do not exist yet or are relative. df runs as a child process and
 * its output is parsed, so the expected values come from outside the library.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/sys/disk.h"
#include "platform/testing/testing.h"

namespace sys = platform::sys;
namespace fs = std::filesystem;

namespace {

// What df reports for a path: available bytes and the mount point.
struct DfAnswer {
    std::uint64_t available = 0;
    std::string mountedOn;
};
DfAnswer askDf(const fs::path& path) {
    DfAnswer a;
    const std::string command = "df -B1 --output=avail,target '" + path.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    std::istringstream lines(out);
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    // The row is a number, then the mount point. getline takes the rest of the line, so a mount
    // point with spaces stays whole. When df gives no output, mountedOn stays empty and the
    // caller's ASSERT stops the test.
    std::istringstream fields(row);
    fields >> a.available;
    std::getline(fields >> std::ws, a.mountedOn);
    return a;
}

}  // namespace

TEST(Disk, FreeSpaceAndMountPointAgreeWithDf) {
    const fs::path home = platform::testing::testHome();
    for (const fs::path& p : {home, fs::path("/"), fs::path("/proc"), fs::path("/dev/shm"), fs::path("/tmp")}) {
        const DfAnswer df = askDf(p);
        ASSERT_FALSE(df.mountedOn.empty()) << p;
        std::uint64_t bytes = 1;
        ASSERT_EQ(sys::freeSpace(p, bytes), 0) << p;
        // Other programs write meanwhile: within 1% or 64 MiB.
        const std::uint64_t slack = std::max<std::uint64_t>(df.available / 100, 64u << 20);
        // The smaller is taken from the larger because an unsigned difference would wrap. With 100
        // GiB available the slack is 1 GiB; with 1 GiB it is 64 MiB.
        EXPECT_LE(bytes > df.available ? bytes - df.available : df.available - bytes, slack) << p;
        EXPECT_EQ(sys::mountPoint(p), fs::path(df.mountedOn)) << p;
    }
}

TEST(Disk, APathNotThereYetCountsAsTheFolderAboveIt) {
    const fs::path home = platform::testing::testHome();
    const fs::path missing = home / "not" / "yet" / "there.txt";
    EXPECT_EQ(sys::mountPoint(missing), sys::mountPoint(home));
    EXPECT_EQ(sys::mountPoint(fs::path("relative-name")), sys::mountPoint(fs::current_path()));
    std::uint64_t a = 0, b = 0;
    ASSERT_EQ(sys::freeSpace(missing, a), 0);
    ASSERT_EQ(sys::freeSpace(home, b), 0);
    EXPECT_GT(a, 0u);
    const std::uint64_t slack = std::max<std::uint64_t>(b / 100, 64u << 20);
    EXPECT_LE(a > b ? a - b : b - a, slack);
    // a is above 0 here, so the 0 expected next must come from this call.
    EXPECT_EQ(sys::freeSpace(fs::path("/proc/self"), a), 0);
    EXPECT_EQ(a, 0u);
}
