#include "platform/serial/ports.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"

namespace {

namespace reg = platform::registry;
namespace serial = platform::serial;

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
    EXPECT_TRUE(serial::canOpen(5));
    ::close(held);
}

}  // namespace
