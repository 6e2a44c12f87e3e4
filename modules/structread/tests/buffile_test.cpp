// The buffered file: reads through a small buffer, seeks inside and outside it, writes and
// reads back, and the shared buffer.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "modules/common/BUFFILE.h"
#include "modules/structread/tests/structread_testing.h"

using platform::sys::File;

namespace {

// Byte i is the letter 'a' + i % 26, so a byte tells where it came from: offset 4 holds 'e' and
// offset 29 holds 'd'. A read from a wrong place shows up as wrong letters.
std::string counting(std::size_t n) {
    std::string bytes(n, 0);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

}  // namespace

TEST(BufferedFile, ReadsAndSeeksThroughASmallBuffer) {
    const std::string bytes = counting(100);
    File inner;
    ASSERT_TRUE(inner.Open(structread_testing::writeFile("a.bin", bytes), File::modeRead));
    // With 7 bytes of buffer the 30-byte read below cannot be met from one filling.
    clsBufferedFile file(&inner, 7);
    std::string got(30, 0);
    EXPECT_EQ(file.Read(got.data(), 30), 30u);
    EXPECT_EQ(got, bytes.substr(0, 30));
    EXPECT_EQ(file.GetPosition(), 30u);
    // Back inside the buffer, then far away, then relative and from the end.
    EXPECT_EQ(file.Seek(29, File::begin), 29u);
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, bytes[29]);
    EXPECT_EQ(file.Seek(90, File::begin), 90u);
    EXPECT_EQ(file.Seek(-5, File::current), 85u);
    // Three before the end of 100 bytes is 97, so the next read of 10 is cut to 3 and leaves
    // FillBuffer nothing to fetch.
    EXPECT_EQ(file.Seek(-3, File::end), 97u);
    got.assign(10, 0);
    EXPECT_EQ(file.Read(got.data(), 10), 3u);
    EXPECT_EQ(got.substr(0, 3), bytes.substr(97));
    EXPECT_FALSE(file.FillBuffer());
    // The position is 100 here, so 200 back lies before the start of the file; that throws instead
    // of stopping at 0.
    EXPECT_THROW(file.Seek(-200, File::current), platform::sys::FileException);
    EXPECT_EQ(file.Detach(), &inner);
}

TEST(BufferedFile, PendingOutputGoesOutBeforeReading) {
    File inner;
    ASSERT_TRUE(inner.Open(structread_testing::writeFile("b.bin", counting(40)), File::modeReadWrite));
    clsBufferedFile file(&inner, 8);
    char head[4];
    ASSERT_EQ(file.Read(head, 4), 4u);
    file.Write("0123456789ABC", 13);  // at 4, over two buffer-fulls
    EXPECT_EQ(file.GetPosition(), 17u);
    file.Seek(2, File::begin);
    std::string got(20, 0);
    ASSERT_EQ(file.Read(got.data(), 20), 20u);
    // Offsets 2 and 3 still hold "cd", then come the 13 written bytes, 15 in all. Had the pending
    // bytes stayed in the buffer, the read would have found the old letters.
    EXPECT_EQ(got.substr(0, 15), "cd0123456789ABC");
    file.Write("##", 2);  // at 22
    file.Seek(0, File::end);
    file.Write("!", 1);  // the file grows
    // The length is asked before Flush and must already count the byte put at offset 40.
    EXPECT_EQ(file.GetLength(), 41u);
    file.Flush();
    EXPECT_EQ(inner.GetLength(), 41u);
    std::string all(41, 0);
    file.Seek(0, File::begin);
    ASSERT_EQ(file.Read(all.data(), 41), 41u);
    std::string expected = counting(40);
    expected.replace(4, 13, "0123456789ABC");
    expected.replace(22, 2, "##");
    EXPECT_EQ(all, expected + "!");
}

TEST(BufferedFile, TheFirstUserTakesTheSharedBuffer) {
    std::int32_t size = 0;
    std::uint8_t* first = AcquireFileBuffer(size);
    // The size goes in as a wish and comes out as the size granted: 0 becomes FILE_BUFFER_SIZE.
    EXPECT_EQ(size, FILE_BUFFER_SIZE);
    std::int32_t second = FILE_BUFFER_SIZE;
    std::uint8_t* other = AcquireFileBuffer(second);
    EXPECT_NE(other, first);
    std::int32_t large = 3 * FILE_BUFFER_SIZE;
    ReleaseFileBuffer(first);
    std::uint8_t* big = AcquireFileBuffer(large);  // too large for the static block
    EXPECT_EQ(large, 3 * FILE_BUFFER_SIZE);
    std::int32_t again = 100;
    // The first block was released above, so a small request gets that same address again, while
    // the large one was served from elsewhere.
    EXPECT_EQ(AcquireFileBuffer(again), first);
    ReleaseFileBuffer(first);
    ReleaseFileBuffer(other);
    ReleaseFileBuffer(big);
}
