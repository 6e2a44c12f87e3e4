/*
 * Checks the folder functions against real files and folders in the test home. The functions
 * return 0 or an errno value and hand results back through reference arguments, so a test looks at
 * the code first and often at the disk next, to see that a refused call changed nothing. The first
 * test builds one tree step by step, and its later checks depend on the earlier ones.
 */
#include "platform/sys/folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/testing/testing.h"

namespace fs = std::filesystem;
using namespace platform::sys;

namespace {

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Folder, ListStatusMakeAndRemove) {
    const fs::path home = platform::testing::testHome();
    ASSERT_EQ(makeFolder(home / "f"), 0);
    EXPECT_EQ(makeFolder(home / "f"), EEXIST);
    EXPECT_EQ(makeFolder(home / "missing" / "f"), ENOENT);  // one level only
    put(home / "f" / "b.bin", "12345");
    ASSERT_EQ(makeFolder(home / "f" / "A"), 0);

    std::vector<FolderEntry> entries;
    ASSERT_EQ(listFolder(home / "f", entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    // The list is ordered by name, so "A" comes before "b.bin" though it was made later; the
    // indexes below rely on that order.
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_EQ(entries[1].name, "b.bin");
    EXPECT_FALSE(entries[1].isDirectory);
    EXPECT_EQ(listFolder(home / "nothing", entries), ENOENT);

    EntryStatus st;
    ASSERT_EQ(entryStatus(home / "f" / "b.bin", st), 0);
    EXPECT_TRUE(st.isRegular);
    EXPECT_EQ(st.size, 5u);
    // Nanoseconds are kept: a time set with them reads back whole.
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (home / "f" / "b.bin").c_str(), times, 0), 0);
    ASSERT_EQ(entryStatus(home / "f" / "b.bin", st), 0);
    // UTIME_OMIT left the access time alone. 1700000000 s times 1000000000 plus 123456789 ns gives
    // the expected number.
    EXPECT_EQ(st.modifiedNs, 1700000000123456789LL);
    EXPECT_EQ(entryStatus(home / "f" / "none", st), ENOENT);
    // Links: followed for the kind, and told apart; a dangling one is still there.
    fs::create_directory_symlink(home / "f" / "A", home / "f" / "toA");
    fs::create_symlink(home / "f" / "none", home / "f" / "dangling");
    ASSERT_EQ(entryStatus(home / "f" / "toA", st), 0);
    EXPECT_TRUE(st.isLink && st.isDirectory);
    ASSERT_EQ(entryStatus(home / "f" / "dangling", st), 0);
    // The call still returns 0 with the target gone: the entry exists, but there is nothing to
    // take a kind from.
    EXPECT_TRUE(st.isLink && !st.isDirectory && !st.isRegular);
    ASSERT_EQ(listFolder(home / "f", entries), 0);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[2].isLink);  // dangling
    EXPECT_TRUE(entries[3].isLink && entries[3].isDirectory);  // toA
    // Removes the link itself: folder A is still there to be removed at the end.
    EXPECT_EQ(removeFile(home / "f" / "toA"), 0);
    EXPECT_EQ(removeFile(home / "f" / "dangling"), 0);

    EXPECT_EQ(removeFolder(home / "f"), ENOTEMPTY);
    EXPECT_EQ(removeFile(home / "f" / "b.bin"), 0);
    EXPECT_EQ(removeFile(home / "f" / "b.bin"), ENOENT);
    EXPECT_EQ(removeFolder(home / "f" / "A"), 0);
    EXPECT_EQ(removeFolder(home / "f"), 0);
}

TEST(Folder, RenameNeverReplacesButChangesCaseInPlace) {
    const fs::path home = platform::testing::testHome();
    put(home / "a", "A");
    put(home / "b", "B");
    EXPECT_EQ(renameNoReplace(home / "a", home / "b"), EEXIST);
    // Both contents are read back, as EEXIST alone would not show that b was left as it was.
    EXPECT_EQ(get(home / "a"), "A");
    EXPECT_EQ(get(home / "b"), "B");
    EXPECT_EQ(renameNoReplace(home / "a", home / "A"), 0);
    EXPECT_FALSE(fs::exists(home / "a"));
    EXPECT_EQ(get(home / "A"), "A");
    EXPECT_EQ(renameNoReplace(home / "gone", home / "c"), ENOENT);
}

TEST(Folder, HardLinkGivesTheSameFileASecondNameAndNeverReplaces) {
    const fs::path home = platform::testing::testHome();
    put(home / "a", "bytes");
    put(home / "taken", "other");
    ASSERT_EQ(makeHardLink(home / "a", home / "b"), 0);
    EntryStatus a, b;
    ASSERT_EQ(entryStatus(home / "a", a), 0);
    ASSERT_EQ(entryStatus(home / "b", b), 0);
    // Equal inode numbers on one filesystem mean one file with two names; a copy would have its
    // own.
    EXPECT_EQ(a.inode, b.inode);
    EXPECT_EQ(makeHardLink(home / "a", home / "taken"), EEXIST);
    EXPECT_EQ(get(home / "taken"), "other");
    EXPECT_EQ(makeHardLink(home / "none", home / "c"), ENOENT);
}

TEST(Folder, MoveFileReplacesTheTarget) {
    const fs::path home = platform::testing::testHome();
    put(home / "a", "new");
    put(home / "b", "old and longer");
    // The old content is longer than the new: writing over it without truncating would give "new
    // and longer".
    EXPECT_EQ(moveFile(home / "a", home / "b"), 0);
    EXPECT_FALSE(fs::exists(home / "a"));
    EXPECT_EQ(get(home / "b"), "new");
    EXPECT_EQ(moveFile(home / "a", home / "c"), ENOENT);
}

// Needs a second filesystem: /dev/shm is a memory filesystem on Linux, and when the test's
// home is on it (make test puts it there) one of the disk's temporary folders is the other.
TEST(Folder, MoveFileAcrossFilesystemsCopiesThenRemoves) {
    const fs::path home = platform::testing::testHome();
    EntryStatus a, b;
    ASSERT_EQ(entryStatus(home, a), 0);
    fs::path other;
    for (const char* parent : {"/dev/shm", "/var/tmp", "/tmp"}) {
        std::string pattern = std::string(parent) + "/orbel-move-XXXXXX";
        // mkdtemp replaces the X characters in pattern itself, so pattern then names the new
        // folder. It returns null where none can be made, and the next parent is tried.
        if (!::mkdtemp(pattern.data())) continue;
        // A differing device number means another filesystem, where a plain rename fails with
        // EXDEV and the data has to be copied.
        if (entryStatus(pattern, b) == 0 && a.device != b.device) {
            other = pattern;
            break;
        }
        fs::remove_all(pattern);
    }
    if (other.empty()) GTEST_SKIP() << "no second filesystem";
    const std::string bytes(200000, 'x');
    put(home / "a", bytes);
    put(other / "b", "old");
    EXPECT_EQ(moveFile(home / "a", other / "b"), 0);
    EXPECT_FALSE(fs::exists(home / "a"));
    EXPECT_EQ(get(other / "b"), bytes);
    std::vector<FolderEntry> entries;
    listFolder(other, entries);
    EXPECT_EQ(entries.size(), 1u);  // no temporary file left
    // A target folder that cannot take the file: the source stays.
    put(home / "c", "keep");
    // The folder none does not exist, so the copy cannot be made and the source must not be
    // removed.
    EXPECT_NE(moveFile(home / "c", other / "none" / "c"), 0);
    EXPECT_EQ(get(home / "c"), "keep");
    // other lies outside the test home, so the test removes it itself.
    fs::remove_all(other);
}
