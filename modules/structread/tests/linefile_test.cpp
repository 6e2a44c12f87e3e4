// The line file: line ends, pieces of long lines, the last line, Peek across refills and
// SeekLine both ways.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "modules/structread/LINEFILE.h"
#include "modules/structread/tests/structread_testing.h"

using structread::clsLineFile;

namespace {

// Reads until ReadLine answers null. The size is also the longest piece plus its ending zero, so a
// small one turns a long line into several entries.
std::vector<std::string> readAll(clsLineFile& file, std::int32_t size = 1024) {
    std::vector<std::string> lines;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    while (char* line = file.ReadLine(buffer.data(), size)) lines.emplace_back(line);
    return lines;
}

std::unique_ptr<clsLineFile> fileOf(std::string_view bytes) {
    return clsLineFile::OpenForReading(structread_testing::writeFile("lines.txt", bytes));
}

}  // namespace

TEST(LineFile, LineEnds) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A line ends at LF, with a CR just before it dropped; a CR elsewhere stays in the text. A
    // final line feed opens no further empty line, and an empty file has no lines at all.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"\r\n\nx\n", {"", "", "x"}},
        {"last", {"last"}},  // a last line without a line feed is returned
        {"a\nb", {"a", "b"}},
        {"cr\rinside\n", {"cr\rinside"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        auto file = fileOf(c.bytes);
        ASSERT_TRUE(file);
        EXPECT_EQ(readAll(*file), c.lines) << c.bytes;
        // The count rises with the lines returned; the last call, which finds the end, does not
        // add to it.
        EXPECT_EQ(file->m_nLineCount, static_cast<std::int32_t>(c.lines.size()));
    }
}

TEST(LineFile, LongLinesComeInPieces) {
    auto file = fileOf("abcdefghij\r\nxyz\r\n");
    bool ended = true;
    // Five bytes hold four characters and the zero, so the ten letters come as "abcd", "efgh" and
    // "ij".
    char buffer[5];
    ASSERT_TRUE(file->ReadLine(buffer, 5, &ended));
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_FALSE(ended);
    EXPECT_EQ(readAll(*file, 5), (std::vector<std::string>{"efgh", "ij", "xyz"}));
    // A piece that stops just before CR LF ends the line: no empty line follows.
    file = fileOf("abc\r\nz\n");
    EXPECT_EQ(readAll(*file, 5), (std::vector<std::string>{"abc", "z"}));
}

TEST(LineFile, LinesAcrossManyBufferFulls) {
    std::string text;
    // The lengths vary with i % 37 and every third line ends in CR LF, so over some 140,000 bytes
    // the line ends fall at many different places relative to the buffer's bounds.
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x') + (i % 3 ? "\n" : "\r\n");
    auto file = fileOf(text);
    std::vector<std::string> expected;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline splits at LF alone, so the CR has to be taken off to match what ReadLine
        // returns.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        expected.push_back(line);
    }
    EXPECT_EQ(readAll(*file), expected);
}

TEST(LineFile, PeekCopiesThroughTheSpareBlockAcrossARefill) {
    // The marks sit on both sides of the first buffer-full: the run of four from FILE_BUFFER_SIZE
    // - 2 has two bytes before the boundary and two after it.
    std::string bytes(FILE_BUFFER_SIZE + 100, 'a');
    bytes[FILE_BUFFER_SIZE - 2] = 'X';
    bytes[FILE_BUFFER_SIZE + 1] = 'Y';
    auto file = fileOf(bytes);
    // Peek moves the position past the bytes it shows, so this call places the next one just
    // before the boundary. After the second, 98 bytes are left.
    ASSERT_TRUE(file->Peek(FILE_BUFFER_SIZE - 2));
    const char* run = file->Peek(4);
    ASSERT_TRUE(run);
    EXPECT_EQ(std::string(run, 4), "XaaY");
    EXPECT_EQ(file->GetPosition(), static_cast<std::uint64_t>(FILE_BUFFER_SIZE + 2));
    EXPECT_FALSE(file->Peek(1000));  // fewer are left
    EXPECT_FALSE(file->Peek(0));
}

TEST(LineFile, SeekLineByCountAndByOffset) {
    auto file = fileOf("one\ntwo\nthree\nfour\n");
    char buffer[64];
    // Lines count from 0 here, so 2 means the third line; an offset of -1 makes SeekLine find the
    // line by counting.
    EXPECT_EQ(file->SeekLine(2, -1), 2);
    EXPECT_STREQ(file->ReadLine(buffer, 64), "three");
    EXPECT_EQ(file->SeekLine(1, -1), 1);  // backwards: from the start
    EXPECT_STREQ(file->ReadLine(buffer, 64), "two");
    EXPECT_EQ(file->SeekLine(9, -1), -1);
    EXPECT_EQ(file->SeekLine(7, 8), 7);
    EXPECT_STREQ(file->ReadLine(buffer, 64), "three");
    EXPECT_EQ(file->m_nLineCount, 8);
    // The file has 19 bytes, so offset 1000 is refused.
    EXPECT_EQ(file->SeekLine(1, 1000), -1);
}

TEST(LineFile, OpensByAnyCaseAndEitherSeparator) {
    std::string path = structread_testing::writeFile("Sub/Lines.TXT", "x\n");
    std::string asked = (platform::testing::testHome() / "sub\\lines.txt").string();
    auto file = clsLineFile::OpenForReading(asked);
    ASSERT_TRUE(file);
    // The name kept is that of the file found on disk, not the spelling asked for.
    EXPECT_EQ(file->GetFileName(), path);
    EXPECT_FALSE(clsLineFile::OpenForReading((platform::testing::testHome() / "none.txt").string()));
    EXPECT_FALSE(clsLineFile::OpenForReading(platform::testing::testHome().string()));  // a folder
}
