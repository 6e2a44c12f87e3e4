/*
 * Checks file replacement, whole-file reading and exclusive locking against real files in the
 * test's own data folder. Each test sets up its files, calls the library and then looks at the
 * outcome through separate means such as stat, a folder count or a second flock, so the library's
 * own answer is not the sole evidence. Descriptors handed back belong to the test, which closes
 * them.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sys/atomicfile.h"
#include "platform/testing/testing.h"

namespace fs = std::filesystem;
namespace sys = platform::sys;

namespace {

// Reads raw bytes, newlines unchanged. A file that cannot be opened gives an empty string, which
// fails a comparison with any expected text.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Counts direct entries, names starting with a dot included, so a hidden temporary left behind
// would raise the number.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// Whether another opening of path could take the lock at once (it is given back).
bool lockIsFree(const fs::path& path) {
    // flock belongs to the opening, not the process, so a fresh open conflicts with a lock this
    // same process holds through another descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Saved before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    // Only EWOULDBLOCK means somebody holds the lock; another error must show up as a failure and
    // not pass for a held lock.
    if (!free) {
        EXPECT_EQ(err, EWOULDBLOCK);
    }
    return free;
}

}  // namespace

TEST(AtomicFile, ReplaceKeepsModeFollowsLinksAndLeavesNoTemporary) {
    const auto home = platform::testing::testHome();
    fs::create_directories(home / "real");
    const auto real = home / "real" / "a.txt";
    std::ofstream(real) << "old";
    // 0640 differs from the 0600 mkstemp gives and from the 0644 usual for new files, so a mode
    // that was not carried over shows.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, home / "link.txt");

    // A marker: success must leave the caller's error text alone.
    std::string error = "untouched";
    ASSERT_EQ(sys::replaceFileAtomically(home / "link.txt", "new\nbytes", &error), 0);
    EXPECT_EQ(error, "untouched");
    EXPECT_TRUE(fs::is_symlink(home / "link.txt"));
    EXPECT_EQ(readText(real), "new\nbytes");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(home / "real"), 1u);

    // A new file is made; the descriptor handed back is the file written.
    int fd = -1;
    ASSERT_EQ(sys::replaceFileAtomically(home / "real" / "b.txt", "", nullptr, &fd), 0);
    struct stat opened {}, named {};
    ASSERT_EQ(::fstat(fd, &opened), 0);
    ::close(fd);
    ASSERT_EQ(::stat((home / "real" / "b.txt").c_str(), &named), 0);
    // Equal inode numbers show that the descriptor and the name lead to the same file.
    EXPECT_EQ(opened.st_ino, named.st_ino);

    // A failure answers its errno, says why and leaves nothing.
    EXPECT_EQ(sys::replaceFileAtomically(home / "missing" / "c.txt", "x", &error), ENOENT);
    EXPECT_NE(error.find((home / "missing").string()), std::string::npos) << error;
    fs::create_directory(home / "real" / "d.txt");  // a folder cannot be renamed over
    EXPECT_NE(sys::replaceFileAtomically(home / "real" / "d.txt", "x", &error), 0);
    // The three are a.txt, b.txt and the folder d.txt; a fourth would be a temporary from the
    // failed rename.
    EXPECT_EQ(entries(home / "real"), 3u);
}

TEST(AtomicFile, ReplaceWithATemporaryKeepsTheOldModeOrFailsLeavingIt) {
    const auto home = platform::testing::testHome();
    std::ofstream(home / "a.txt") << "old";
    ASSERT_EQ(::chmod((home / "a.txt").c_str(), 0640), 0);
    std::ofstream(home / ".a.tmp") << "new";
    ASSERT_EQ(sys::replaceFileWith(home / "a.txt", home / ".a.tmp"), 0);
    EXPECT_EQ(readText(home / "a.txt"), "new");
    EXPECT_EQ(fs::status(home / "a.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(fs::exists(home / ".a.tmp"));
    // Nowhere to go: the temporary stays for its writer to remove.
    std::ofstream(home / ".b.tmp") << "x";
    EXPECT_EQ(sys::replaceFileWith(home / "missing" / "b.txt", home / ".b.tmp"), ENOENT);
    EXPECT_TRUE(fs::exists(home / ".b.tmp"));
}

TEST(AtomicFile, ReadWholeFileReadsRegularFilesOnlyAndNeverWaits) {
    const auto home = platform::testing::testHome();
    const std::string big(200000, 'x');  // more than one read
    std::ofstream(home / "big.txt", std::ios::binary) << big;
    // Old content in the output must be replaced, not added to.
    std::string text = "stale";
    int fd = -1;
    struct stat status {};
    ASSERT_EQ(sys::readWholeFile(home / "big.txt", text, &fd, &status), 0);
    EXPECT_EQ(text, big);
    ASSERT_GE(fd, 0);
    struct stat opened {};
    ASSERT_EQ(::fstat(fd, &opened), 0);
    ::close(fd);
    EXPECT_EQ(opened.st_ino, status.st_ino);
    EXPECT_EQ(status.st_size, static_cast<off_t>(big.size()));

    ASSERT_EQ(::mkfifo((home / "pipe").c_str(), 0600), 0);  // no writer: an open would wait
    struct Case { const char* name; int err; };
    for (const Case& c : {Case{"missing", ENOENT}, Case{".", EISDIR}, Case{"pipe", EINVAL}}) {
        // Reset for each case, so that -1 afterwards shows a failed read handed out no descriptor.
        fd = -1;
        EXPECT_EQ(sys::readWholeFile(home / c.name, text, &fd), c.err) << c.name;
        EXPECT_EQ(fd, -1) << c.name;
    }
}

TEST(AtomicFile, ExclusiveLockHoldsOthersOffUntilDestroyed) {
    const auto home = platform::testing::testHome();
    const auto lockFile = home / "hive.lock";
    {
        sys::ExclusiveLock missing(lockFile);  // not made unless asked
        EXPECT_FALSE(missing.locked());
        EXPECT_EQ(missing.errorCode(), ENOENT);
        EXPECT_NE(missing.error().find(lockFile.string()), std::string::npos);
    }
    // Holds nothing yet; it outlives the block below, so the lock must survive the end of the
    // object it was moved from.
    sys::ExclusiveLock held;
    {
        sys::ExclusiveLock made(lockFile, true);
        ASSERT_TRUE(made.locked());
        held = std::move(made);  // moving hands the lock over without a gap
    }
    EXPECT_TRUE(held.locked());
    EXPECT_FALSE(lockIsFree(lockFile));
    // Assigning an empty lock gives up the one held.
    held = sys::ExclusiveLock();
    EXPECT_TRUE(lockIsFree(lockFile));

    const sys::ExclusiveLock folder(home);
    ASSERT_TRUE(folder.locked());
    EXPECT_FALSE(lockIsFree(home));
}
