/*
 * Checks a per-name lock that one process at a time can hold, from the first taking to refusal,
 * recovery and failed set-up. The lock is a flock on the file run/<name>.lock under the data
 * folder, and the file's text is the holder's process id. A forked child takes the same lock
 * directly, so a test can see the answer a second process gets, with a pipe in each direction
 * keeping the two in step. The kernel's lock decides who holds it and the text merely names the
 * holder. Tests that take the lock release it before they end.
 */
#include "platform/sys/instancelock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace {

namespace sys = platform::sys;
namespace fs = std::filesystem;

fs::path lockFile(const std::string& name) { return sys::dataFolder() / "run" / (name + ".lock"); }

std::string fileText(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Another process holding the lock the way the lock's own code takes it (flock on its file,
// its id written in), until it is told to end through the pipe or killed.
struct Holder {
    // At 0 or below there is no child to reap, and end() does nothing.
    pid_t pid = -1;
    // Write end of the pipe the child waits on; closing it gives the child end of file, which is
    // its signal to leave.
    int toChild = -1;
    // Forks the holder and waits until it holds the lock.
    void start(const std::string& name) {
        // The child opens the file without O_CREAT, so the file has to exist before the fork.
        ASSERT_EQ(sys::prepareInstanceLock(name), 0);
        const std::string path = lockFile(name).string();
        // down tells the child to end; up brings back one byte once the child has the lock.
        int down[2], up[2];
        ASSERT_EQ(::pipe(down), 0);
        ASSERT_EQ(::pipe(up), 0);
        pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so no exit handlers or test code run in the copy; codes
        // 2, 3 and 4 tell which step failed.
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            // Opened after the fork because flock belongs to the open file description: one
            // inherited from the parent would be shared with it.
            const int fd = ::open(path.c_str(), O_RDWR);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(2);
            char text[32];
            const int n = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(::getpid()));
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, n, 0) != n) ::_exit(3);
            char c = 'r';
            // Sent after the lock is taken and the id written, so the parent cannot go on too
            // early.
            if (::write(up[1], &c, 1) != 1) ::_exit(4);
            (void)!::read(down[0], &c, 1);
            ::_exit(0);
        }
        ::close(down[0]);
        ::close(up[1]);
        toChild = down[1];
        char c = 0;
        // A child that failed has closed its end by exiting, so the read gives 0 instead of
        // waiting for good; this needs the parent's own copy of that end closed first.
        ASSERT_EQ(::read(up[0], &c, 1), 1) << "the holder did not take the lock";
        ::close(up[0]);
    }
    void end() {
        if (pid <= 0) return;
        ::close(toChild);
        // Waiting also makes sure the child's descriptors, and with them its lock, are gone before
        // the caller goes on.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Makes a second call, such as the destructor's, do nothing.
        pid = -1;
    }
    ~Holder() { end(); }
};

TEST(InstanceLock, TheFirstTakerHoldsItForTheProcess) {
    const sys::InstanceLockAnswer first = sys::acquireInstanceLock("orbeltest");
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(sys::instanceLockHeld("orbeltest"));
    // Asked again by its holder: still held, not another copy.
    EXPECT_TRUE(sys::acquireInstanceLock("orbeltest").held());
    EXPECT_EQ(fileText(lockFile("orbeltest")), std::to_string(::getpid()) + "\n");
    struct stat st{};
    ASSERT_EQ(::stat((sys::dataFolder() / "run").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the owner alone may enter.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Locks of other names are apart.
    EXPECT_FALSE(sys::instanceLockHeld("other"));
    sys::releaseInstanceLock("orbeltest");
    EXPECT_FALSE(sys::instanceLockHeld("orbeltest"));
    EXPECT_EQ(fileText(lockFile("orbeltest")), "");
}

TEST(InstanceLock, AnotherLiveHolderIsNamedAndItsEndFreesTheLock) {
    Holder other;
    // An ASSERT inside start() returns from start() alone; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(other.start("orbeltest"));
    const sys::InstanceLockAnswer refused = sys::acquireInstanceLock("orbeltest");
    // Being refused is not an error: error stays 0 and otherHolder carries the id.
    EXPECT_EQ(refused.error, 0);
    EXPECT_EQ(refused.otherHolder, other.pid);
    EXPECT_FALSE(sys::instanceLockHeld("orbeltest"));
    // Releasing here touches nothing of the holder's.
    sys::releaseInstanceLock("orbeltest");
    EXPECT_EQ(sys::acquireInstanceLock("orbeltest").otherHolder, other.pid);
    // A holder that dies leaves the lock free, whatever its file still says.
    ::kill(other.pid, SIGKILL);
    other.end();
    // A killed process had no chance to clear its text, so the old id is still there when the lock
    // is taken below.
    EXPECT_FALSE(fileText(lockFile("orbeltest")).empty());
    EXPECT_TRUE(sys::acquireInstanceLock("orbeltest").held());
    sys::releaseInstanceLock("orbeltest");
}

TEST(InstanceLock, AFileLeftByADeadProcessIsFree) {
    fs::create_directories(sys::dataFolder() / "run");
    // The number is above the highest process id Linux gives out (4194304), so no live process can
    // have it.
    std::ofstream(lockFile("orbeltest")) << "999999999\n";
    EXPECT_TRUE(sys::acquireInstanceLock("orbeltest").held());
    EXPECT_EQ(fileText(lockFile("orbeltest")), std::to_string(::getpid()) + "\n");
    sys::releaseInstanceLock("orbeltest");
}

TEST(InstanceLock, WhatCannotBeSetUpSaysWhy) {
    for (const char* bad : {"", "../x", "a/b", ".hidden", "sp ace"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(sys::acquireInstanceLock(bad).error, EINVAL);
        EXPECT_EQ(sys::prepareInstanceLock(bad), EINVAL);
    }
    // A run "folder" that is a file, and a lock file that is a link, are never used.
    std::ofstream(sys::dataFolder() / "run") << "x";
    EXPECT_EQ(sys::prepareInstanceLock("orbeltest"), ENOTDIR);
    const sys::InstanceLockAnswer answer = sys::acquireInstanceLock("orbeltest");
    EXPECT_EQ(answer.error, ENOTDIR);
    EXPECT_FALSE(answer.held());
    fs::remove(sys::dataFolder() / "run");
    fs::create_directories(sys::dataFolder() / "run");
    fs::create_symlink(sys::dataFolder() / "target", lockFile("orbeltest"));
    // Which error comes back is left open; that the link is not followed shows in its target not
    // having been created.
    EXPECT_NE(sys::acquireInstanceLock("orbeltest").error, 0);
    EXPECT_FALSE(fs::exists(sys::dataFolder() / "target"));
}

TEST(InstanceLock, AnOpenRunFolderIsClosedToOthers) {
    fs::create_directories(sys::dataFolder() / "run");
    // Starts at 0777, so the 0700 found below must come from taking the lock.
    fs::permissions(sys::dataFolder() / "run", fs::perms::all);
    EXPECT_TRUE(sys::acquireInstanceLock("orbeltest").held());
    struct stat st{};
    ASSERT_EQ(::stat((sys::dataFolder() / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    sys::releaseInstanceLock("orbeltest");
}

}  // namespace
