/*
 * Checks how a port number becomes a device path and when that device counts as free, using real
 * pseudo-terminals instead of hardware. The tests map port numbers to devices in the registry
 * store, then ask devicePath, canOpen or holdPort about them. The lock test points
 * ORBEL_SERIAL_LOCK_DIR at the test home and unsets it at its end, so its lock files stay out of
 * shared folders. A PseudoTerminal has to outlive the checks on its port, because its destructor
 * closes the far end.
 */
#include "platform/serial/ports.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/serial/testing/instrument.h"
#include "platform/testing/testing.h"

namespace {

namespace reg = platform::registry;
namespace serial = platform::serial;

// A failed assertion leaves only this helper, so the calling test goes on with the port unmapped.
void mapPort(int port, const std::string& device) {
    auto key = reg::Key::create(reg::HKEY_LOCAL_MACHINE, serial::kPortsKey);
    ASSERT_TRUE(key);
    key->setString(serial::portValueName(port), device);
}

// The far end of a pseudo-terminal stands in for an instrument; the near end is the port.
struct PseudoTerminal {
    int master = -1;
    std::string device;
    PseudoTerminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The device name is set only after all three steps succeed, so a test can tell a failed
        // setup by an empty device.
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) device = ::ptsname(master);
    }
    ~PseudoTerminal() {
        if (master >= 0) ::close(master);
    }
};

TEST(SerialPorts, DevicesComeFromTheStoreElseTheStandardName) {
    EXPECT_EQ(serial::devicePath(1), "/dev/ttyS0");
    EXPECT_EQ(serial::devicePath(9), "/dev/ttyS8");
    EXPECT_EQ(serial::devicePath(0), "");
    mapPort(3, "/dev/ttyUSB0");
    mapPort(4, "");
    EXPECT_EQ(serial::devicePath(3), "/dev/ttyUSB0");
    EXPECT_EQ(serial::devicePath(4), "/dev/ttyS3");
}

TEST(SerialPorts, OnlyATerminalThatOpensNowCounts) {
    PseudoTerminal line;
    ASSERT_FALSE(line.device.empty());
    // An ordinary file can be opened, so this case shows that opening alone is not enough.
    const std::filesystem::path plain = platform::testing::testHome() / "not-a-line";
    std::ofstream(plain) << "x";
    mapPort(1, line.device);
    mapPort(2, plain.string());
    mapPort(3, (platform::testing::testHome() / "missing").string());
    EXPECT_TRUE(serial::canOpen(1));
    EXPECT_FALSE(serial::canOpen(2));
    EXPECT_FALSE(serial::canOpen(3));
    EXPECT_FALSE(serial::canOpen(0));
}

TEST(SerialPorts, ALineHeldExclusivelyDoesNotOpen) {
    PseudoTerminal line;
    ASSERT_FALSE(line.device.empty());
    mapPort(5, line.device);
    const int held = ::open(line.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
    // Root passes an exclusive hold; the check only means something for other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(serial::canOpen(5));
    }
    ::ioctl(held, TIOCNXCL);
    // The other descriptor is still open, so an ordinary opening elsewhere must not make the port
    // count as taken.
    EXPECT_TRUE(serial::canOpen(5));
    ::close(held);
}

}  // namespace

std::string binaryPid(std::int32_t pid) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &pid, 4);
    return bytes;
}

TEST(SerialPorts, AnotherProcessesLockHoldsThePort) {
    const std::string folder = platform::testing::testHome().string();
    ::setenv("ORBEL_SERIAL_LOCK_DIR", folder.c_str(), 1);
    PseudoTerminal line;
    ASSERT_FALSE(line.device.empty());
    mapPort(6, line.device);
    // Only the last part of the device path names the lock file: /dev/pts/7 gives LCK..7.
    const std::string lockFile = folder + "/LCK.." + std::filesystem::path(line.device).filename().string();
    {
        platform::serial::testing::OtherProcess child(line.device);
        ASSERT_GT(child.pid(), 0);
        EXPECT_FALSE(serial::canOpen(6));
    }
    EXPECT_TRUE(serial::canOpen(6));

    struct Case {
        const char* name;
        std::string content;
        bool opens;
    };
    // Two spaces, a 1 and a newline name process 1, which is running; taken as a little-endian
    // number the same four bytes would be 170991648, no possible process, and the file would look
    // stale. 2147483646 fits a pid but lies above the Linux limit.
    const Case cases[] = {
        {"a live process", "  " + std::to_string(::getppid()) + "\n", false},
        {"this process", std::to_string(::getpid()) + "\n", false},
        // Four bytes of text, as a three-digit process number writes: not the binary form.
        {"four bytes of text", "  1\n", false},
        {"the binary form", binaryPid(::getpid()), false},
        {"no process", "2147483646\n", true},
        {"no number", "garbage", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(lockFile) << c.content;
        EXPECT_EQ(serial::canOpen(6), c.opens);
        // A stale lock file is cleared away; a live one is left alone.
        EXPECT_EQ(std::filesystem::exists(lockFile), !c.opens);
        std::filesystem::remove(lockFile);
    }

    // A hold writes the lock file with this process in it and removes it when released.
    serial::PortHold hold = serial::holdPort(6, true);
    ASSERT_GE(hold.fd, 0);
    EXPECT_EQ(hold.lockFile, lockFile);
    EXPECT_FALSE(serial::canOpen(6));
    serial::releasePort(hold);
    EXPECT_FALSE(std::filesystem::exists(lockFile));
    EXPECT_TRUE(serial::canOpen(6));

    // A lock folder that cannot be written costs only the file.
    ::setenv("ORBEL_SERIAL_LOCK_DIR", (folder + "/missing").c_str(), 1);
    hold = serial::holdPort(6, true);
    EXPECT_GE(hold.fd, 0);
    EXPECT_EQ(hold.lockFile, "");
    // No lock file was made this time, yet the port still refuses, so a hold rests on more than
    // the file.
    EXPECT_FALSE(serial::canOpen(6));
    serial::releasePort(hold);
    ::unsetenv("ORBEL_SERIAL_LOCK_DIR");
}
