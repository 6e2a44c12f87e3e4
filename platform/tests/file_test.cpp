/*
 * Exercises File on real files in the test home: positioned and sequential access, failure causes,
 * links and locks. A failed Open returns false and fills in the exception it is handed, whereas
 * the other failing calls here throw FileException, so the tests check the two in different ways.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sys/file.h"
#include "platform/testing/testing.h"

using platform::sys::File;
using platform::sys::FileException;

TEST(File, ReadAtAndWriteAtLeaveThePosition) {
    auto path = (platform::testing::testHome() / "at.bin").string();
    File f;
    ASSERT_TRUE(f.Open(path, File::modeCreate | File::modeReadWrite));
    f.Write("hello world", 11);
    EXPECT_EQ(f.Seek(2, File::begin), 2u);
    char buf[16] = {};
    EXPECT_EQ(f.ReadAt(buf, 5, 6), 5u);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(f.GetPosition(), 2u);  // a positioned read moves nothing
    // The file has 11 bytes, so 2 are left from offset 9. At or past the end the count is 0 and no
    // exception is thrown.
    EXPECT_EQ(f.ReadAt(buf, 16, 9), 2u);  // short at the end
    EXPECT_EQ(std::string(buf, 2), "ld");
    EXPECT_EQ(f.ReadAt(buf, 4, 11), 0u);
    EXPECT_EQ(f.ReadAt(buf, 4, 100), 0u);
    EXPECT_EQ(f.Read(buf, 3), 3u);  // reading goes on where it was
    EXPECT_EQ(std::string(buf, 3), "llo");
    f.WriteAt("W", 1, 6);  // so does a positioned write
    // Offsets 11 and 12 become zero and "!" lands at 13, which makes the length 14. The position
    // stays 5, from the seek to 2 and the 3 bytes read.
    f.WriteAt("!", 1, 13);  // past the end: a gap of zeros
    EXPECT_EQ(f.GetPosition(), 5u);
    EXPECT_EQ(f.ReadAt(buf, 16, 0), 14u);
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop.
    EXPECT_EQ(std::string(buf, 14), std::string("hello World\0\0!", 14));
    f.Close();
    EXPECT_THROW(f.ReadAt(buf, 1, 0), FileException);
    EXPECT_THROW(f.WriteAt(buf, 1, 0), FileException);
}

TEST(File, WriteSeekReadAndLength) {
    auto path = (platform::testing::testHome() / "data.bin").string();
    File f;
    ASSERT_TRUE(f.Open(path, File::modeCreate | File::modeReadWrite));
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.Seek(6, File::begin), 6u);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 16), 5u);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Read(buf, 4), 0u);  // at the end
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(f.SeekToEnd(), 5u);
    f.Close();
    EXPECT_EQ(f.m_hFile, File::hFileNull);

    File again;  // modeNoTruncate keeps what is there
    // modeCreate without modeNoTruncate would empty the file, and the length below would be 0.
    ASSERT_TRUE(again.Open(path, File::modeCreate | File::modeNoTruncate | File::modeRead));
    EXPECT_EQ(again.GetLength(), 5u);
    auto dup = again.Duplicate();
    EXPECT_NE(dup->m_hFile, again.m_hFile);
    EXPECT_EQ(dup->GetFilePath(), path);
}

TEST(File, FailuresCarryTheirCause) {
    auto home = platform::testing::testHome();
    File f;
    FileException e;
    EXPECT_FALSE(f.Open((home / "missing.bin").string(), File::modeRead, &e));
    EXPECT_EQ(e.m_cause, FileException::fileNotFound);
    // A folder exists but cannot be opened as a file, which is reported as accessDenied and not as
    // fileNotFound.
    EXPECT_FALSE(f.Open(home.string(), File::modeRead, &e));
    EXPECT_EQ(e.m_cause, FileException::accessDenied);
    EXPECT_FALSE(f.Open((home / "no" / "dir.bin").string(), File::modeCreate | File::modeWrite, &e));
    EXPECT_EQ(e.m_cause, FileException::fileNotFound);
    try {
        f.Write("x", 1);
        FAIL() << "write on a closed file";
    } catch (const FileException& ex) {
        EXPECT_EQ(ex.m_cause, FileException::invalidFile);
    }
}

TEST(File, NoFollowRefusesALinkAndWritesNothingThroughIt) {
    auto home = platform::testing::testHome();
    const auto target = home / "target.bin";
    {
        File t;
        ASSERT_TRUE(t.Open(target.string(), File::modeCreate | File::modeWrite));
        t.Write("keep", 4);
    }
    std::filesystem::create_symlink(target, home / "link.bin");
    // Creating through this link would make nowhere.bin, which is why its absence is checked at
    // the end.
    std::filesystem::create_symlink(home / "nowhere.bin", home / "dangling.bin");
    for (const char* name : {"link.bin", "dangling.bin"}) {
        SCOPED_TRACE(name);
        for (unsigned mode : {File::modeRead | 0u, File::modeCreate | File::modeWrite,
                              File::modeCreate | File::modeNoTruncate | File::modeReadWrite}) {
            File f;
            FileException e;
            EXPECT_FALSE(f.Open((home / name).string(), mode | File::modeNoFollow, &e));
            EXPECT_EQ(e.m_cause, FileException::badPath);
        }
    }
    // Still 4 bytes: the creating mode without modeNoTruncate has not truncated the target through
    // the link.
    EXPECT_EQ(std::filesystem::file_size(target), 4u);
    EXPECT_FALSE(std::filesystem::exists(home / "nowhere.bin"));
    // A plain file opens as usual.
    File plain;
    EXPECT_TRUE(plain.Open(target.string(), File::modeRead | File::modeNoFollow));
}

TEST(File, LockedRangeRefusesASecondLock) {
    auto path = (platform::testing::testHome() / "lock.bin").string();
    File a, b;
    ASSERT_TRUE(a.Open(path, File::modeCreate | File::modeReadWrite));
    // Opened a second time in the same process: locks conflict between two open files, not just
    // between processes.
    ASSERT_TRUE(b.Open(path, File::modeReadWrite));
    a.LockRange(0, 10);
    try {
        // a holds bytes 0 to 9 and this asks for 5 to 14, so 5 to 9 clash. The later request for
        // 10 to 14 shares none.
        b.LockRange(5, 10);
        FAIL() << "overlapping lock granted";
    } catch (const FileException& ex) {
        EXPECT_EQ(ex.m_cause, FileException::lockViolation);
    }
    b.LockRange(10, 5);  // next to it is free
    a.UnlockRange(0, 10);
    // A refused lock throws, so getting past this line shows that the unlock freed the bytes.
    b.LockRange(0, 5);
}
