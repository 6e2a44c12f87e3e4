#include "platform/sys/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/testing/testing.h"

namespace {

// The arguments reach the program one by one, as given: no shell splits or expands them.
TEST(StartProgram, ArgumentsGoThroughUntouched) {
    const std::string out = (platform::testing::testHome() / "args.txt").string();
    const std::string marker = (platform::testing::testHome() / "marker").string();
    std::int64_t pid = 0;
    ASSERT_EQ(platform::sys::startProgram({"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b",
                                           "$(touch " + marker + ")", "*"},
                                          pid),
              0);
    EXPECT_GT(pid, 0);
    for (int i = 0; i < 500 && platform::sys::processAlive(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(platform::sys::processAlive(pid)) << "reaped when it ended";
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "a b|$(touch " + marker + ")|*|");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(StartProgram, FailuresAnswerTheirCause) {
    std::int64_t pid = 7;
    EXPECT_EQ(platform::sys::startProgram({}, pid), EINVAL);
    EXPECT_EQ(pid, 0);
    EXPECT_EQ(platform::sys::startProgram({(platform::testing::testHome() / "none").string()}, pid), ENOENT);
    EXPECT_EQ(pid, 0);
    EXPECT_FALSE(platform::sys::processAlive(0));
}

}  // namespace
