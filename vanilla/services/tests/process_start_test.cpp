/*
 * Starts real /bin/sh children through platform::sys and has each script write what it received to
 * a file in the test home. The tests poll processAlive until the child ends, at most 500 times
 * with 10 ms between, and only then read that file. Failed starts are judged by the errno value
 * returned and by the pid, which comes back as 0.
 */
#include "platform/sys/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
    // With -c, sh takes the first argument after the script as $0, so out is the redirect target
    // and "$@" holds the last three. printf repeats its format for each of them, so "a b" shows up
    // as one field.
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
    // The marker file would exist only if a shell had run the touch command held in the argument.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(StartProgram, FailuresAnswerTheirCause) {
    // Starts non-zero so that the 0 below must have been written by the failed call.
    std::int64_t pid = 7;
    EXPECT_EQ(platform::sys::startProgram({}, pid), EINVAL);
    EXPECT_EQ(pid, 0);
    EXPECT_EQ(platform::sys::startProgram({(platform::testing::testHome() / "none").string()}, pid), ENOENT);
    EXPECT_EQ(pid, 0);
    EXPECT_FALSE(platform::sys::processAlive(0));
}

// Detached: a session of its own, and the window state in the environment in place of the
// starter's own value.
TEST(StartProgram, DetachedInItsOwnSessionWithTheWindowState) {
    const std::string out = (platform::testing::testHome() / "detached.txt").string();
    ::setenv(platform::sys::kWindowStateVariable, "9", 1);
    std::int64_t pid = 0;
    const int rc = platform::sys::startProgramDetached(
        {"/bin/sh", "-c", "env | grep -c '^ORBEL_WINDOW_STATE=' > \"$0\"; echo \"$ORBEL_WINDOW_STATE\" >> \"$0\"; "
                          "cut -d' ' -f6 /proc/$$/stat >> \"$0\"; echo $$ >> \"$0\"; echo done >> \"$0\"",
         out},
        platform::sys::kWindowMinimizedFocus, pid);
    ::unsetenv(platform::sys::kWindowStateVariable);
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < 500 && platform::sys::processAlive(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string count, state, session, self, done;
    std::getline(in, count), std::getline(in, state), std::getline(in, session), std::getline(in, self),
        std::getline(in, done);
    // The script writes this line last, so finding it means the four lines before it are complete.
    EXPECT_EQ(done, "done");
    // A count of 1 shows that the "9" set above was replaced, not joined by a second entry.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(state, "2");
    // Field six of /proc/<pid>/stat is the session id, which equals the pid only for a session
    // leader.
    EXPECT_EQ(session, std::to_string(pid)) << "leads a session of its own";
    EXPECT_EQ(self, std::to_string(pid));
    EXPECT_EQ(platform::sys::startProgramDetached({(platform::testing::testHome() / "none").string()}, 2, pid), ENOENT);
    EXPECT_EQ(pid, 0);
}

}  // namespace
