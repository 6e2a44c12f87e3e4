/*
 * Checks the buffered file classes: the block file, its text and stream variants, and the line
 * file. The first three wrap a memory file that counts the calls reaching it and can fail a write
 * part way, so the tests see when bytes really pass through the buffer; the line file runs on
 * files on disk. Small buffers, mostly of 16 bytes, make ordinary texts cross buffer boundaries.
 * Written bytes may stay in a buffer until a flush, a seek, a close or destruction, so the inner
 * contents are compared after one of these.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/storage/BLKFILE.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/sys/memfile.h"
#include "platform/testing/testing.h"

using platform::sys::FileException;
using platform::testing::scriptedPrompter;
using stgtest::FileBytes;
using stgtest::PathIn;
using stgtest::SetFileBytes;
namespace ui = platform::ui;

namespace {

// A file in memory that counts the calls reaching it; writes can be made to fail, after
// storing part of their bytes.
class CountingFile : public platform::sys::MemoryFile {
public:
    using platform::sys::MemoryFile::MemoryFile;

    // Counts calls, not bytes, so a test can tell an answer from the buffer from one that needed
    // the inner file.
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        ++reads;
        return platform::sys::MemoryFile::Read(buffer, count);
    }
    // A failing write stores the first storedByFailingWrite bytes, which also moves the position,
    // and then throws. Each failure uses up one of failingWrites, so with 1 set the next try
    // succeeds.
    void Write(const void* buffer, std::uint32_t count) override {
        ++writes;
        if (failingWrites == 0) return platform::sys::MemoryFile::Write(buffer, count);
        --failingWrites;
        platform::sys::MemoryFile::Write(buffer, std::min(count, storedByFailingWrite));
        throw FileException(FileException::diskFull);
    }
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override {
        ++seeks;
        return platform::sys::MemoryFile::Seek(offset, from);
    }

    int Calls() const { return reads + writes + seeks; }

    int reads = 0, writes = 0, seeks = 0;
    int failingWrites = 0;
    std::uint32_t storedByFailingWrite = 0;
};

// Neighbouring runs of 26 letters are shifted by one: byte 0 is 'a' and byte 26 is 'b'. The
// pattern repeats only after 676 bytes, so text read from a slightly wrong place does not compare
// equal.
std::string Letters(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

// ---- Block file ----

TEST(BlockFile, WritesAndReadsBackAcrossBufferBoundariesInAnyRunSize) {
    for (std::int32_t bufferSize : {16, 100, 16384}) {
        // 99, 100 and 101 lie just below, at and just above the middle buffer size; 40,000 is
        // larger than any of the buffers.
        for (std::uint32_t run : {1u, 7u, 99u, 100u, 101u, 5000u, 40000u}) {
            SCOPED_TRACE("buffer " + std::to_string(bufferSize) + " run " + std::to_string(run));
            // With the 16-byte buffer this is 40,065 bytes, so even the longest run fits into the
            // text once.
            const std::string text = Letters(3 * static_cast<std::size_t>(bufferSize) + 40017);
            CountingFile inner;
            {
                clsBlockFile file(&inner, bufferSize);
                for (std::size_t at = 0; at < text.size(); at += run)
                    file.WriteBytes(text.data() + at, static_cast<std::uint32_t>(std::min<std::size_t>(run, text.size() - at)));
                EXPECT_EQ(file.GetLength(), text.size());
                EXPECT_EQ(file.GetPosition(), text.size());
                // Flushed here so that the comparison below does not depend on what the destructor
                // does.
                file.Flush();
            }
            ASSERT_EQ(inner.Text(), text);

            // A block file starts at the position its inner file has, so the file is rewound
            // before each new reader.
            inner.pos = 0;
            clsBlockFile bytes(&inner, bufferSize);
            std::string back;
            std::vector<char> chunk(run);
            while (std::uint32_t got = bytes.ReadBytes(chunk.data(), run)) back.append(chunk.data(), got);
            EXPECT_EQ(back, text);
            // The loop ended with a read that got nothing, and such a read leaves the file no
            // longer good.
            EXPECT_FALSE(bytes.IsGood());

            inner.pos = 0;
            clsBlockFile pointers(&inner, bufferSize);
            std::string viaPointers;
            // Stops before a last run that would be short, since ReadPointer gives all the bytes
            // asked for or none. Only the part gathered is compared afterwards.
            for (std::size_t at = 0; at + run <= text.size(); at += run) {
                const std::uint8_t* p = pointers.ReadPointer(run);
                ASSERT_NE(p, nullptr) << at;
                // Copied at once, as the next call may refill the memory the pointer leads to.
                viaPointers.append(reinterpret_cast<const char*>(p), run);
            }
            EXPECT_EQ(viaPointers, text.substr(0, viaPointers.size()));
            EXPECT_EQ(pointers.GetPosition(), viaPointers.size());
        }
    }
}

TEST(BlockFile, ReadPointerRefusesRunsTheFileDoesNotHoldAndStaysPut) {
    CountingFile inner(Letters(50));
    clsBlockFile file(&inner, 16);
    ASSERT_NE(file.ReadPointer(10), nullptr);
    // A damaged count: nothing is allocated or read, the position stays.
    EXPECT_EQ(file.ReadPointer(0x7fffffff), nullptr);
    // 40 bytes are left after the first 10, so 41 is one too many. The same call with 40 succeeds,
    // although that is more than the buffer holds.
    EXPECT_EQ(file.ReadPointer(41), nullptr);
    EXPECT_EQ(file.GetPosition(), 10u);
    const std::uint8_t* p = file.ReadPointer(40);  // past the buffer: the scratch copy
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 40), Letters(50).substr(10));
    // The file is now at its end, where neither an empty run nor one more byte gives a pointer.
    EXPECT_EQ(file.ReadPointer(0), nullptr);
    EXPECT_EQ(file.ReadPointer(1), nullptr);
}

TEST(BlockFile, ReadAnswersTheBytesReadNotTheCountAsked) {
    CountingFile inner("0123456789");
    clsBlockFile file(&inner, 4);
    // Called through the base class, whose callers rely on a short count to notice the end of the
    // file.
    File& asFile = file;
    char buffer[32] = {};
    EXPECT_EQ(asFile.Read(buffer, 6), 6u);
    // Six of the ten bytes are gone, so 32 asked for gives 4.
    EXPECT_EQ(asFile.Read(buffer, 32), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(asFile.Read(buffer, 32), 0u);
    EXPECT_EQ(FileRead(&file, buffer, 1), 0u);
}

TEST(BlockFile, SeekWhileReadingMovesInsideTheBufferOrRefillsAtTheTarget) {
    const std::string text = Letters(100);
    struct Case {
        std::int64_t offset;
        File::SeekPosition from;
        std::uint64_t position;
        bool touchesInner;
    };
    // The buffer holds bytes 20 to 35 when each seek is made, the position is 25.
    const Case cases[] = {
        {20, File::begin, 20, false},   {35, File::begin, 35, false}, {36, File::begin, 36, true},
        {19, File::begin, 19, true},    {0, File::begin, 0, true},    {5, File::current, 30, false},
        {-5, File::current, 20, false}, {-6, File::current, 19, true}, {-70, File::end, 30, false},
        {-10, File::end, 90, true},     {0, File::end, 100, true},    {30, File::current, 55, true},
        {70, File::end, 30, false},     {10, File::end, 90, true},  // a positive offset counts back too
    };
    // A fresh pair of files for each case, because a seek that leaves the buffer replaces what it
    // holds.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.from));
        CountingFile inner(text);
        // The first read fills the 16-byte buffer from here, which gives bytes 20 to 35, and then
        // hands out five of them.
        inner.pos = 20;
        clsBlockFile file(&inner, 16);
        char skip[5];
        ASSERT_EQ(file.ReadBytes(skip, 5), 5u);
        // Taken after the first fill, so any further call comes from the seek itself.
        const int calls = inner.reads + inner.seeks;
        EXPECT_EQ(file.Seek(c.offset, c.from), c.position);
        EXPECT_EQ(inner.reads + inner.seeks != calls, c.touchesInner);
        EXPECT_EQ(file.GetPosition(), c.position);
        char byte = 0;
        // The byte read shows that the data matches the position reported. At 100, the end of the
        // text, there is nothing to read.
        EXPECT_EQ(file.ReadBytes(&byte, 1), c.position < text.size() ? 1u : 0u);
        if (c.position < text.size()) {
            EXPECT_EQ(byte, text[c.position]);
        }
    }
    CountingFile inner(text);
    clsBlockFile file(&inner, 16);
    file.ReadPointer(0);
    EXPECT_THROW(file.Seek(-1, File::begin), FileException);
    // One more than the 100 bytes there are: the target would be -1, and the seek throws instead
    // of stopping at 0.
    EXPECT_THROW(file.Seek(-101, File::end), FileException);
}

TEST(BlockFile, SeekWhileWritingPassesTheBufferedBytesOnFirst) {
    // Ten bytes written, back to 0, two more: ten bytes with the first two replaced.
    CountingFile inner;
    {
        clsBlockFile file(&inner, 16);
        file.WriteBytes("0123456789", 10);
        // Ten bytes fit into the buffer of 16, so nothing has reached the inner file yet.
        EXPECT_TRUE(inner.data.empty());
        EXPECT_EQ(file.Seek(0, File::begin), 0u);
        EXPECT_EQ(inner.Text(), "0123456789");
        file.WriteBytes("ab", 2);
        EXPECT_EQ(file.GetPosition(), 2u);
        // The length is 10, so three back from the end is 7. A negative offset counts back here;
        // "XY" then replaces bytes 7 and 8.
        EXPECT_EQ(file.Seek(-3, File::end), 7u);  // from the end as any file counts it
        file.WriteBytes("XY", 2);
        EXPECT_EQ(file.GetLength(), 10u);
        // The position was 9, so this goes to 13, three bytes past the end. The write after it
        // makes the file 14 bytes long, with zeros at 10 to 12.
        EXPECT_EQ(file.Seek(4, File::current), 13u);
        file.WriteBytes("!", 1);
        EXPECT_EQ(file.GetLength(), 14u);
    }
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    EXPECT_EQ(inner.Text(), std::string("ab23456XY9\0\0\0!", 14));
}

TEST(BlockFile, SwitchingBetweenReadingAndWritingKeepsThePosition) {
    CountingFile inner(Letters(40));
    {
        clsBlockFile file(&inner, 16);
        char three[3];
        ASSERT_EQ(file.ReadBytes(three, 3), 3u);  // the buffer has read ahead to 16
        file.WriteBytes("##", 2);                   // lands at 3, not at 16
        EXPECT_EQ(file.GetPosition(), 5u);
        char next = 0;
        ASSERT_EQ(file.ReadBytes(&next, 1), 1u);  // the pending bytes go out first
        EXPECT_EQ(next, Letters(40)[5]);
        EXPECT_EQ(inner.Text().substr(0, 6), Letters(40).substr(0, 3) + "##" + Letters(40)[5]);
        // Raw transfers go past the buffer at the same position.
        file.WriteBytes("++", 2);
        // The "++" is still in the buffer at 6 and 7. It has to go out before the raw bytes, which
        // belong at 8 and 9.
        EXPECT_EQ(file.WriteRaw("==", 2), 2u);
        EXPECT_EQ(file.GetPosition(), 10u);
        ASSERT_EQ(file.ReadBytes(&next, 1), 1u);
        EXPECT_EQ(next, Letters(40)[10]);
        char raw[2];
        // The buffer has read ahead of position 11, so the inner file must be moved back before
        // the raw read.
        EXPECT_EQ(file.ReadRaw(raw, 2), 2u);
        EXPECT_EQ(std::string(raw, 2), Letters(40).substr(11, 2));
        EXPECT_EQ(file.GetPosition(), 13u);
    }
    EXPECT_EQ(inner.Text().substr(6, 4), "++==");
    // Everything written replaced bytes in place; a write at the read-ahead position could have
    // made the file longer.
    EXPECT_EQ(inner.data.size(), 40u);
}

TEST(BlockFile, AttachStartsAtTheFilePositionAndDetachLeavesTheFileWhereReadingStopped) {
    CountingFile inner(Letters(64));
    inner.pos = 7;
    clsBlockFile file(&inner, 16);
    EXPECT_EQ(file.GetPosition(), 7u);
    char two[2];
    ASSERT_EQ(file.ReadBytes(two, 2), 2u);
    // 7 plus a whole buffer of 16, although only two bytes were asked for.
    EXPECT_EQ(inner.pos, 23u);  // read ahead
    EXPECT_EQ(file.Detach(), &inner);
    // Detach gives up the bytes read ahead: 7 and the two bytes handed out make 9.
    EXPECT_EQ(inner.pos, 9u);
    EXPECT_EQ(file.GetInnerFile(), nullptr);
    // Without an inner file reads answer as at the end of a file, while writes and seeks throw, so
    // that no data is lost silently.
    EXPECT_EQ(file.ReadBytes(two, 2), 0u);
    EXPECT_EQ(file.ReadLine(two, 2, nullptr), nullptr);
    EXPECT_THROW(file.WriteBytes("x", 1), FileException);
    EXPECT_THROW(file.Seek(0, File::begin), FileException);

    // A second file: what was written for the first is passed on before it is let go.
    CountingFile other;
    ASSERT_TRUE(file.Attach(&inner, 16));
    file.WriteBytes("!!", 2);
    EXPECT_TRUE(file.Attach(&other, 16));
    EXPECT_EQ(inner.Text().substr(9, 2), "!!");
    EXPECT_FALSE(file.Attach(nullptr, 16));
}

TEST(BlockFile, OnlyOneFileAtATimeHoldsTheSharedBuffer) {
    CountingFile a, b, c;
    // Held by pointer so that it can be destroyed, and its buffer given up, while the second file
    // still lives.
    auto first = std::make_unique<clsBlockFile>(&a, 16384);
    clsBlockFile second(&b, 16384);
    EXPECT_TRUE(first->HoldsSharedBuffer());
    EXPECT_FALSE(second.HoldsSharedBuffer());
    first.reset();
    clsBlockFile third(&c, 16384);
    EXPECT_TRUE(third.HoldsSharedBuffer());
    third.Detach();
    // The larger one is made first, while the shared buffer is free. It is refused for its size
    // alone, one byte over, and not because another file holds the buffer.
    clsBlockFile larger(&c, 16385), smaller(&c, 100);
    EXPECT_FALSE(larger.HoldsSharedBuffer());
    EXPECT_TRUE(smaller.HoldsSharedBuffer());
    EXPECT_EQ(smaller.GetBufferSize(), 100);
    // A size of 0 stands for the usual buffer size.
    clsBlockFile unsized(&c, 0);
    EXPECT_EQ(unsized.GetBufferSize(), BLOCK_BUFFER_SIZE);
}

TEST(BlockFile, FindByteLooksBeyondTheBufferWithoutMovingThePosition) {
    // The literal is split where the first 16-byte buffer ends. '#' is byte 20, in the second
    // fill.
    const std::string text = "0123456789abcdef" "ghij#klmnopqrest";
    CountingFile inner(text);
    clsBlockFile file(&inner, 16);
    EXPECT_EQ(file.FindInBuffer('#'), -1);  // nothing read yet
    char ten[10];
    ASSERT_EQ(file.ReadBytes(ten, 10), 10u);
    // Distances count from the position, here 10: 'c' is byte 12 and gives 2, and '#' gives 10
    // once the search may leave the buffer.
    EXPECT_EQ(file.FindInBuffer('c'), 2);
    EXPECT_EQ(file.FindInBuffer('#'), -1);
    EXPECT_EQ(file.FindByte('#'), 10);
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_EQ(file.FindByte('$'), -1);
    std::string rest(text.size() - 10, '\0');
    // Reading on gives all the remaining 22 bytes, so the search beyond the buffer has dropped
    // none of them.
    EXPECT_EQ(file.ReadBytes(rest.data(), static_cast<std::uint32_t>(rest.size())), rest.size());
    EXPECT_EQ(rest, text.substr(10));
}

TEST(BlockFile, AFailedWriteOutKeepsTheBytesForAnotherTry) {
    CountingFile inner;
    clsBlockFile file(&inner, 16);
    file.WriteBytes("head", 4);
    // Puts "head" into the inner file for good, so the failing write below starts at 4.
    file.Flush();
    // The inner file stores part of the buffer, then fails.
    inner.failingWrites = 1;
    // The inner file ends up at 9 with half of the text stored. The next try has to go back to 4,
    // or the text would read "head012340123456789".
    inner.storedByFailingWrite = 5;
    file.WriteBytes("0123456789", 10);
    EXPECT_THROW(file.Flush(), FileException);
    EXPECT_FALSE(file.IsGood());
    // The position counts all bytes accepted, 4 and 10, whether or not they have been written out.
    EXPECT_EQ(file.GetPosition(), 14u);
    file.Flush();  // the second try writes the bytes where they belong, once
    file.WriteBytes("!", 1);
    file.Flush();
    EXPECT_EQ(inner.Text(), "head0123456789!");

    // A run as large as the buffer goes straight through; its failure is thrown too.
    inner.failingWrites = 1;
    EXPECT_THROW(file.WriteBytes(Letters(40).data(), 40), FileException);
    EXPECT_FALSE(file.IsGood());
}

TEST(BlockFile, BytesThatCannotBeWrittenAtDestructionAreReported) {
    CountingFile inner;
    {
        clsBlockFile file(&inner, 16);
        file.WriteBytes("lost", 4);
        inner.failingWrites = 1;
        // The destructor runs at the closing brace and tells the user instead of throwing, so the
        // expected prompt must be registered before that.
        scriptedPrompter().expect(ui::IDOK, "Buffered bytes could not be written");
    }
    // Nothing pending means that the prompt did appear.
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
}

TEST(BlockFile, TheFileInterfaceDoesNothingThatBelongsToTheInnerFile) {
    CountingFile inner("abc");
    clsBlockFile file(&inner, 16);
    // The block file works only on a file handed to it, so opening by name is refused.
    EXPECT_FALSE(file.Open("x", File::modeRead));
    EXPECT_EQ(file.Duplicate(), nullptr);
    file.SetFilePath("name.txt");
    EXPECT_EQ(file.GetFilePath(), "name.txt");
    // Neither this nor Abort may reach the inner file, whose text must stay "abc".
    file.SetLength(0);
    file.LockRange(0, 1);
    file.UnlockRange(0, 1);
    file.Abort();
    EXPECT_EQ(inner.Text(), "abc");
    // Close passes written bytes on and leaves the inner file usable.
    file.Seek(0, File::end);
    file.WriteBytes("d", 1);
    file.Close();
    EXPECT_EQ(inner.Text(), "abcd");
    // The block file still takes bytes after Close, and the length counts the one that may still
    // be in the buffer.
    FileWrite(&file, "e", 1);
    EXPECT_EQ(file.GetLength(), 5u);
}

// ---- Lines through a block file ----

struct LineCase {
    const char* name;
    std::string text;
    // The size of the caller's buffer with its terminator, so a piece of a line has at most max -
    // 1 bytes.
    std::int32_t max;
    std::vector<std::pair<std::string, bool>> lines;  // text and complete, in order
};

std::vector<LineCase> LineCases() {
    const std::string longLine = Letters(2000);
    // A line of exactly max - 1 bytes fills the buffer before its end is seen: it comes as
    // incomplete, and an empty piece then completes it. At the end of the file the same 1,023
    // bytes are complete at once. With a max of 4, "abcdef" comes as "abc", "def" and an empty
    // piece.
    return {
        {"LF ends", "a\nbb\nccc\n", 1024, {{"a", true}, {"bb", true}, {"ccc", true}}},
        {"CR LF ends", "one\r\ntwo\r\n\r\n", 1024, {{"one", true}, {"two", true}, {"", true}}},
        {"last line without end", "a\nlast", 1024, {{"a", true}, {"last", true}}},
        {"empty lines", "\n\nx\n", 1024, {{"", true}, {"", true}, {"x", true}}},
        {"lone end-of-text mark", "x\r\n\x1A", 1024, {{"x", true}}},
        {"end-of-text mark in a line", "x\n\x1Ay", 1024, {{"x", true}, {"\x1Ay", true}}},
        {"a CR inside a line stays", "a\rb\n", 1024, {{"a\rb", true}}},
        {"long line in pieces", longLine + "\nnext\n", 1024,
         {{longLine.substr(0, 1023), false}, {longLine.substr(1023), true}, {"next", true}}},
        {"line one short of max with LF", std::string(1022, 'q') + "\n", 1024, {{std::string(1022, 'q'), true}}},
        {"line of max - 1 with LF", std::string(1023, 'q') + "\nz\n", 1024,
         {{std::string(1023, 'q'), false}, {"", true}, {"z", true}}},
        {"last line of max - 1 without end", "a\n" + std::string(1023, 'q'), 1024,
         {{"a", true}, {std::string(1023, 'q'), true}}},
        {"small max", "abcdef\r\n", 4, {{"abc", false}, {"def", false}, {"", true}}},
        {"empty file", "", 1024, {}},
    };
}

TEST(BlockFileLines, ReadLineGivesEachLineOnceWhateverTheBufferSize) {
    for (const LineCase& c : LineCases()) {
        // A buffer of 3 splits nearly every line, and often a CR from its LF, over two fills.
        for (std::int32_t bufferSize : {3, 16, 16384}) {
            SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(bufferSize));
            CountingFile inner(c.text);
            clsBlockFile file(&inner, bufferSize);
            std::vector<char> buffer(static_cast<std::size_t>(c.max));
            for (const auto& [text, whole] : c.lines) {
                // Starts as the opposite of the expected answer, so the call must set it.
                bool complete = !whole;
                ASSERT_EQ(file.ReadLine(buffer.data(), c.max, &complete), buffer.data());
                EXPECT_EQ(std::string(buffer.data()), text);
                EXPECT_EQ(complete, whole);
            }
            bool complete = true;
            // The end is told by null alone. An empty line gives the buffer with an empty text.
            EXPECT_EQ(file.ReadLine(buffer.data(), c.max, &complete), nullptr);
            EXPECT_FALSE(complete);
        }
    }
}

TEST(BlockFileLines, WriteLineEndsEachTextWithCrLf) {
    CountingFile inner;
    {
        clsBlockFile file(&inner, 16);
        file.WriteLine("first");
        file.WriteLine("");
        // Longer than the buffer, so the text and its line end reach the inner file in more than
        // one write.
        file.WriteLine(Letters(40).c_str());
    }
    EXPECT_EQ(inner.Text(), "first\r\n\r\n" + Letters(40) + "\r\n");
}

// ---- Text block file ----

std::string NumberedLines(int n) {
    std::string s;
    // Numbers start at 0, so a line's text tells how many lines stand before it, which is what the
    // line count must be when that line is next.
    for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

std::string NextLine(clsTextBlockFile& file) {
    char buffer[1024];
    // The marker keeps the end of the file apart from an empty line.
    return file.ReadLine(buffer, sizeof buffer, nullptr) ? buffer : "<none>";
}

TEST(TextBlockFile, CountsWholeLinesReadAndWritten) {
    CountingFile inner("short\n" + Letters(3000) + "\nthird\nlast");
    clsTextBlockFile file(&inner, 16);
    EXPECT_EQ(file.GetLineCount(), 0u);
    char buffer[1024];
    // The line of 3,000 letters comes in pieces of 1,023, 1,023 and 954, and only the last piece
    // may raise the count.
    while (file.ReadLine(buffer, sizeof buffer, nullptr)) {
    }
    EXPECT_EQ(file.GetLineCount(), 4u);  // the long line once, the last line without end too

    CountingFile out;
    clsTextBlockFile writer(&out, 16);
    writer.SetLineCount(10);
    writer.WriteLine("a");
    writer.WriteLine("b");
    EXPECT_EQ(writer.GetLineCount(), 12u);
    // Writing on from an unknown line must not turn the marker into a number.
    writer.SetLineCount(clsTextBlockFile::LINE_UNKNOWN);
    writer.WriteLine("c");
    EXPECT_EQ(writer.GetLineCount(), clsTextBlockFile::LINE_UNKNOWN);
}

TEST(TextBlockFile, SeekToLineReadsForwardOrRewinds) {
    struct Case {
        int readFirst;      // lines read before the call
        std::int32_t line;  // asked for
        std::int32_t answer;
        std::string next;  // the line read after it
    };
    const Case cases[] = {
        {10, 0, 0, "line 0"},  {0, 7, 7, "line 7"},   {3, 7, 7, "line 7"}, {8, 2, 2, "line 2"},
        {5, 5, 5, "line 5"},   {0, 12, 12, "<none>"}, {4, 13, -1, "<none>"}, {0, -1, -1, "line 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("after " + std::to_string(c.readFirst) + " to " + std::to_string(c.line));
        CountingFile inner(NumberedLines(12));
        clsTextBlockFile file(&inner, 16);
        for (int i = 0; i < c.readFirst; ++i) NextLine(file);
        EXPECT_EQ(file.SeekToLine(c.line, -1), c.answer);
        // A search that ran into the end no longer knows its line. A refused negative number is
        // left out, as nothing was read for it.
        if (c.answer < 0 && c.line >= 0) {
            EXPECT_EQ(file.GetLineCount(), clsTextBlockFile::LINE_UNKNOWN);
        }
        EXPECT_EQ(NextLine(file), c.next);
    }
    // A line past the end of a three-line file: not found, and the count becomes unknown.
    CountingFile three(NumberedLines(3));
    clsTextBlockFile file(&three, 16);
    EXPECT_EQ(file.SeekToLine(5, -1), -1);
    EXPECT_EQ(file.GetLineCount(), clsTextBlockFile::LINE_UNKNOWN);
    EXPECT_EQ(file.SeekToLine(1, -1), 1);  // an unknown count rewinds
    EXPECT_EQ(NextLine(file), "line 1");
}

TEST(TextBlockFile, SeekToLineAtAKnownPositionTakesTheLineAsGiven) {
    CountingFile inner(NumberedLines(30));
    clsTextBlockFile file(&inner, 16);
    for (int i = 0; i < 20; ++i) NextLine(file);
    const std::uint64_t at20 = file.GetPosition();
    NextLine(file);
    // With a position given, the file goes there and takes the number on trust: it counts from 3
    // although the first line of the text comes next.
    EXPECT_EQ(file.SeekToLine(3, 0), 3);  // the caller's numbering is kept
    EXPECT_EQ(NextLine(file), "line 0");
    EXPECT_EQ(file.SeekToLine(20, static_cast<std::int64_t>(at20)), 20);
    EXPECT_EQ(NextLine(file), "line 20");
    // 20 was set by the seek and one line has been read since.
    EXPECT_EQ(file.GetLineCount(), 21u);
    EXPECT_EQ(file.SeekToLine(25, -1), 25);
    EXPECT_EQ(NextLine(file), "line 25");

    // A plain seek elsewhere loses the count; one to the start sets it to 0.
    file.Seek(5, File::begin);
    EXPECT_EQ(file.GetLineCount(), clsTextBlockFile::LINE_UNKNOWN);
    file.Seek(0, File::begin);
    EXPECT_EQ(file.GetLineCount(), 0u);
    // -1 means that no position is known; another negative position is refused.
    EXPECT_EQ(file.SeekToLine(2, -2), -1);
}

TEST(StreamBlockFile, CarriesACompressionLevelAndWritesOutWhenDestroyed) {
    CountingFile stream;
    {
        clsStreamBlockFile file(&stream, 16);
        EXPECT_EQ(file.GetStream(), &stream);
        EXPECT_EQ(file.GetInnerFile(), &stream);
        EXPECT_EQ(file.GetCompressionLevel(), 99);
        file.SetCompressionLevel(6);
        EXPECT_EQ(file.GetCompressionLevel(), 6);
        // Four bytes stay in the buffer of 16 until the closing brace destroys the file.
        file.WriteBytes("kept", 4);
    }
    EXPECT_EQ(stream.Text(), "kept");
}

// ---- Line file ----

struct LineFileCase {
    const char* name;
    std::string text;
    std::int32_t max;
    bool block;  // ReadBlock instead of ReadLine
    // The number is the answer of the call: 0 for a line with its end, 1 for a piece cut at max -
    // 1 bytes, 2 when the file ended. A 2 may still carry the text of a last line without an end.
    std::vector<std::pair<std::int32_t, std::string>> answers;  // through the end
};

TEST(LineFile, ReadsLinesWithAnyLineEnd) {
    const std::string longLine = Letters(100);
    // LF followed by CR is one line end just as CR LF is, but two LF are two. ReadLine drops the
    // spaces around a line and ReadBlock keeps them. Unlike in the block file, a line of exactly
    // max - 1 bytes is whole at once if its end follows. The 100 letters with a max of 40 come as
    // 39, 39 and 22.
    const LineFileCase cases[] = {
        {"spaces dropped", "  abc  \r\n", 1024, false, {{0, "abc"}, {2, ""}}},
        {"spaces kept by blocks", "  abc  \r\nx", 1024, true, {{0, "  abc  "}, {2, "x"}}},
        {"tabs stay", "\tx\t\n", 1024, false, {{0, "\tx\t"}, {2, ""}}},
        {"every line end", "a\nb\rc\r\nd\n\re", 1024, false, {{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}, {2, "e"}}},
        {"empty lines", "a\n\nb\r\n\r\n", 1024, false, {{0, "a"}, {0, ""}, {0, "b"}, {0, ""}, {2, ""}}},
        {"last line without end", "one\r\nlast", 1024, false, {{0, "one"}, {2, "last"}, {2, ""}}},
        {"cut at max - 1", longLine + "\r\n", 40, true,
         {{1, longLine.substr(0, 39)}, {1, longLine.substr(39, 39)}, {0, longLine.substr(78)}, {2, ""}}},
        {"max - 1 bytes and the end", "abc\r\nd", 4, false, {{0, "abc"}, {2, "d"}}},
        {"empty file", "", 1024, false, {{2, ""}}},
    };
    for (const LineFileCase& c : cases) {
        // The small buffer makes the longer texts need several fills; the answers must not depend
        // on it.
        for (std::uint32_t bufferSize : {16u, 32768u}) {
            SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(bufferSize));
            const std::string path = PathIn("lines.txt");
            SetFileBytes(path, c.text);
            clsLineFile file(bufferSize);
            ASSERT_TRUE(file.Open(path, File::modeRead));
            EXPECT_EQ(file.GetMode(), clsLineFile::modeReading);
            std::vector<char> buffer(static_cast<std::size_t>(c.max));
            for (const auto& [answer, text] : c.answers) {
                const std::int32_t got = c.block ? file.ReadBlock(buffer.data(), c.max) : file.ReadLine(buffer.data(), c.max);
                EXPECT_EQ(got, answer);
                EXPECT_EQ(std::string(buffer.data()), text);
            }
            file.Close();
        }
    }
}

TEST(LineFile, CrLfSplitByARefillIsOneLineEnd) {
    // With a 16-byte buffer the CR is the last byte of the first fill.
    const std::string path = PathIn("split.txt");
    // The CR is byte 15 and the LF byte 16, the first of the second fill. Taken on its own, the LF
    // would give an empty line before "next".
    SetFileBytes(path, std::string(15, 'x') + "\r\nnext\r\n");
    clsLineFile file(16);
    ASSERT_TRUE(file.Open(path, File::modeRead));
    char buffer[64];
    EXPECT_EQ(file.ReadLine(buffer, 64), 0);
    EXPECT_EQ(std::string(buffer), std::string(15, 'x'));
    EXPECT_EQ(file.ReadLine(buffer, 64), 0);
    EXPECT_EQ(std::string(buffer), "next");
    // The whole file: 15 letters, two line ends of 2 bytes and "next".
    EXPECT_EQ(file.GetPosition(), 23u);
    // A seek drops what was read ahead.
    EXPECT_EQ(file.Seek(17, File::begin), 17u);
    EXPECT_EQ(file.ReadLine(buffer, 64), 0);
    EXPECT_EQ(std::string(buffer), "next");
}

TEST(LineFile, WritesLinesLongTextsThroughAndKeepsTheOrder) {
    const std::string path = PathIn("out.txt");
    const std::string longText = Letters(100);
    {
        clsLineFile file(16);
        ASSERT_TRUE(file.Open(path, File::modeCreate | File::modeWrite));
        EXPECT_EQ(file.GetMode(), clsLineFile::modeWriting);
        EXPECT_EQ(file.WriteLine("a"), 0);
        EXPECT_EQ(file.WriteString("bc"), 0);
        // 102 bytes with the line end do not fit the buffer. The five bytes still waiting must be
        // written first, or the text would overtake them.
        EXPECT_EQ(file.WriteLine(longText.c_str()), 0);
        EXPECT_EQ(file.WriteLine("0123456789"), 0);
        // 119 bytes, counted with those still in the buffer; the length below must agree.
        EXPECT_EQ(file.GetPosition(), 3u + 2u + 102u + 12u);
        EXPECT_EQ(file.GetLength(), 3u + 2u + 102u + 12u);
        file.Write("raw", 3);
        file.Close();
    }
    EXPECT_EQ(FileBytes(path), "a\r\nbc" + longText + "\r\n0123456789\r\nraw");
    {
        clsLineFile file(16);  // closing at destruction writes out the rest
        ASSERT_TRUE(file.Open(path, File::modeCreate | File::modeWrite));
        EXPECT_EQ(file.WriteLine("tail"), 0);
    }
    EXPECT_EQ(FileBytes(path), "tail\r\n");
    clsLineFile reader(16);
    ASSERT_TRUE(reader.Open(path, File::modeRead));
    // A file opened for reading refuses texts through the answer and does not throw.
    EXPECT_EQ(reader.WriteLine("no"), clsLineFile::WRITE_FAILED);
}

TEST(LineFile, AFailedWriteOutRefusesLaterTextsAndIsThrownByFlushAndClose) {
    clsLineFile file(16);
    // A Linux device that accepts an open but fails every write for want of space.
    ASSERT_TRUE(file.Open("/dev/full", File::modeWrite));
    EXPECT_EQ(file.WriteLine("0123456"), 0);  // buffered
    // Nine bytes are waiting and nine more exceed the buffer of 16, so the first ones have to be
    // written out.
    EXPECT_EQ(file.WriteLine("0123456"), 3);  // the write-out fails
    // This would fit into the buffer, but the failure is remembered and later texts are refused.
    EXPECT_EQ(file.WriteLine("x"), 3);        // would leave a gap
    EXPECT_EQ(file.WriteLine(Letters(40).c_str()), 3);
    try {
        file.Flush();
        FAIL() << "flush after a failed write-out";
    } catch (const FileException& e) {
        EXPECT_EQ(e.m_cause, FileException::diskFull);
    }
    EXPECT_THROW(file.Close(), FileException);
    // Close lets go of the file even though it throws, so the second call finds nothing to write
    // and stays silent.
    EXPECT_EQ(file.m_hFile, File::hFileNull);
    file.Close();  // closed: nothing more to say

    // A text written through fails as well; left unclosed, the destructor reports it.
    {
        clsLineFile direct(16);
        ASSERT_TRUE(direct.Open("/dev/full", File::modeWrite));
        // 42 bytes with the line end skip the buffer, so the failure shows in this very call.
        EXPECT_EQ(direct.WriteLine(Letters(40).c_str()), 3);
        // Registered before the closing brace, where the destructor meets the failed write and can
        // only report it.
        scriptedPrompter().expect(ui::IDOK, "Buffered lines could not be written");
    }
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
}

}  // namespace
