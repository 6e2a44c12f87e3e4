/*
 * Exercises the session clipboard, which keeps its formats as files in a store under the test's
 * data folder, so that processes with the same home share it. Tests open the clipboard, put or
 * read formats and close it; forked children play the other processes, and a fake system clipboard
 * plays the desktop. Changes reach the desktop at the close, and newer desktop content is taken in
 * at the next opening, so checks on the fake come after the clipboard has been closed. Some tests
 * write damaged files straight into the store to see them passed over.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/sys/atomicfile.h"
#include "platform/testing/testing.h"
#include "platform/sys/bytes.h"
#include "platform/win/clipboard.h"

using namespace platform::win;
namespace fs = std::filesystem;

namespace {

// A metafile stand-in with NULs and high bytes, so nothing treats it as text.
const std::string kMetafileBytes("EMF\0\x01\xff\x80 body\0end", 16);
// The length of 17 takes in the literal's closing NUL after 16 visible bytes, so a picture must
// come back with even a trailing NUL kept.
const std::string kPng("\x89PNG\r\n\x1a\n picture", 17);

// Gives each test a closed clipboard and no fake desktop to start from. TearDown also runs after a
// failed ASSERT left the clipboard open; where the test closed it already, CloseClipboard merely
// answers false, so the answer is not looked at.
class ClipboardTest : public ::testing::Test {
protected:
    void TearDown() override {
        CloseClipboard();
        setSystemClipboardForTests(nullptr);
    }
    // Lies in the test's own data folder, so nothing carries over from one test to the next.
    static fs::path store() { return platform::testing::testHome() / "clipboard"; }
};

// Runs body in a forked child; the answer is whether it returned true.
bool inChild(const std::function<bool()>& body) {
    // The child gets a copy of this process's memory, so only the store, pipes and the exit status
    // bring anything back. A failed EXPECT in the child would not reach the parent's results,
    // which is why bodies return a bool.
    const pid_t child = ::fork();
    if (child < 0) return false;
    // _exit skips static destructors and the flushing of buffers copied from the parent, and keeps
    // the child from running on into the remaining tests.
    if (child == 0) ::_exit(body() ? 0 : 1);
    int status = 0;
    // A child ended by a signal counts as false too.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readBytes(const fs::path& path) {
    std::string out;
    platform::sys::readWholeFile(path, out);
    return out;
}
// The stream is a temporary, so the file is flushed and closed before the function returns.
void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Stands in for the desktop's clipboard. A test assigns content directly to act as another
// program, and writes tells how often the session clipboard was mirrored out.
class FakeSystemClipboard : public SystemClipboard {
public:
    SystemClipboardContent read() override { return content; }
    void write(const SystemClipboardContent& c) override {
        content = c;
        ++writes;
    }
    SystemClipboardContent content;
    int writes = 0;
};

TEST_F(ClipboardTest, TextAndMetafileStayTogetherAndCopiesOutliveChanges) {
    ASSERT_TRUE(OpenClipboard(7));
    EXPECT_TRUE(SetClipboardData(CF_TEXT, "1;2"));
    EXPECT_TRUE(SetClipboardMetafile(kMetafileBytes, kPng));
    // Kept across the close and the later replacement, to show that it is a copy.
    const auto text = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(7));
    // The text was put as 3 bytes and comes back as 4, since CF_TEXT is given its closing NUL.
    EXPECT_EQ(GetClipboardData(CF_TEXT), std::string("1;2", 4));  // with its NUL
    EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), kMetafileBytes);
    EXPECT_EQ(GetClipboardMetafilePicture(), kPng);
    EXPECT_EQ(CountClipboardFormats(), 2);
    // Enumeration starts from 0, goes on from the format last returned and ends with 0. The order
    // is the order in which the formats were put.
    EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), CF_ENHMETAFILE);
    EXPECT_EQ(EnumClipboardFormats(CF_ENHMETAFILE), 0u);

    // Replacing the text keeps the metafile; the copy taken before does not change.
    EXPECT_TRUE(SetClipboardData(CF_TEXT, std::string("a.area;3;R\0tail", 15)));
    EXPECT_EQ(text, std::string("1;2", 4));
    // Text ends at its first NUL: of the 15 bytes put, the 10 before it and the NUL itself remain,
    // and "tail" is dropped.
    EXPECT_EQ(GetClipboardData(CF_TEXT), std::string("a.area;3;R", 11));
    EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), kMetafileBytes);
    EXPECT_EQ(EnumClipboardFormats(0), CF_ENHMETAFILE);  // the text is now the later one

    // A metafile put without a picture does not keep the old picture.
    EXPECT_TRUE(SetClipboardData(CF_ENHMETAFILE, "other"));
    // The old picture would show the old metafile, so it must go with it.
    EXPECT_EQ(GetClipboardMetafilePicture(), std::nullopt);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(2));
}

TEST_F(ClipboardTest, EmptyRemovesEveryFormatAndChangesNeedTheClipboardOpen) {
    // Registering a name works without the clipboard open.
    const unsigned custom = RegisterClipboardFormat("Area list");
    // Closed: nothing is read or changed.
    EXPECT_FALSE(SetClipboardData(CF_TEXT, "x"));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(CountClipboardFormats());

    auto clip = Clipboard::open(3);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->set(CF_TEXT, "x"));
    EXPECT_TRUE(clip->set(custom, "y"));
    EXPECT_TRUE(clip->setMetafile(kMetafileBytes, ""));
    // Format numbers run from 1 to 0xFFFF. Both neighbours of that range are refused, so the count
    // below stays at 3: text, custom and metafile.
    EXPECT_FALSE(clip->set(0, "zero"));
    EXPECT_FALSE(clip->set(0x10000, "beyond"));
    EXPECT_EQ(CountClipboardFormats(), 3);
    EXPECT_TRUE(clip->empty());
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_FALSE(clip->has(CF_TEXT));
    EXPECT_EQ(clip->get(custom), std::nullopt);
    EXPECT_EQ(clip->text(), "");
    EXPECT_EQ(EnumClipboardFormats(0), 0u);
    // Destroying the holder closes the clipboard; the opening below under another number would be
    // refused otherwise.
    clip.reset();
    EXPECT_EQ(GetClipboardData(CF_TEXT), std::nullopt);  // closed by the holder's end
    EXPECT_TRUE(OpenClipboard(4));
}

TEST_F(ClipboardTest, OpenFailsWhileAnotherHolderHasItAndADeadHolderIsForgotten) {
    ASSERT_TRUE(OpenClipboard(1));
    // The same holder may open again, and the single close further down undoes both openings: the
    // child can then open it as 9.
    EXPECT_TRUE(OpenClipboard(1));
    EXPECT_FALSE(OpenClipboard(2));
    // A child has not got its parent's clipboard open, and cannot open it either.
    EXPECT_TRUE(inChild([] { return !OpenClipboard(1) && !SetClipboardData(CF_TEXT, "child") && !CloseClipboard(); }));
    ASSERT_TRUE(CloseClipboard());

    // A child that ends while holding it leaves a holder file behind: nobody waits for it.
    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 0;
        // The read keeps the child alive until the parent has looked; it then ends without
        // CloseClipboard.
        const bool ok = OpenClipboard(9) && ::write(held[1], "h", 1) == 1 && ::read(release[0], &c, 1) == 1;
        ::_exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(held[0], &c, 1), 1);
    EXPECT_FALSE(OpenClipboard(1));
    ASSERT_EQ(::write(release[1], "r", 1), 1);
    int status = 0;
    // An ended child keeps its process number until it is waited for, so this has to come before
    // the opening that expects it gone.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The file is still there, so the next opening succeeds in spite of it and not because it was
    // tidied away.
    EXPECT_TRUE(fs::exists(store() / "holder"));
    EXPECT_TRUE(OpenClipboard(1));
    for (int fd : {held[0], held[1], release[0], release[1]}) ::close(fd);
}

TEST_F(ClipboardTest, SequenceMovesOnEachChangeInAnyProcess) {
    const std::uint32_t start = GetClipboardSequenceNumber();
    ASSERT_TRUE(OpenClipboard(1));
    EXPECT_EQ(GetClipboardSequenceNumber(), start);  // opening is no change
    SetClipboardData(CF_TEXT, "a");
    const std::uint32_t afterText = GetClipboardSequenceNumber();
    EXPECT_GT(afterText, start);
    SetClipboardData(CF_TEXT, "a");
    EXPECT_GT(GetClipboardSequenceNumber(), afterText);  // the same bytes again still count
    const std::uint32_t beforeEmpty = GetClipboardSequenceNumber();
    EmptyClipboard();
    EXPECT_GT(GetClipboardSequenceNumber(), beforeEmpty);
    GetClipboardData(CF_TEXT);
    // Taken before the close, so the comparison after it shows that closing is no change either.
    const std::uint32_t beforeChild = GetClipboardSequenceNumber();
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardSequenceNumber(), beforeChild);

    // The parent's own memory knows nothing of this change; the higher number has to come from the
    // store.
    EXPECT_TRUE(inChild([] { return OpenClipboard(5) && SetClipboardData(CF_TEXT, "child") && CloseClipboard(); }));
    EXPECT_GT(GetClipboardSequenceNumber(), beforeChild);
}

TEST_F(ClipboardTest, RegisteredFormatsAreTheSameInEveryProcess) {
    const unsigned areas = RegisterClipboardFormat("Orbel Areas");
    EXPECT_EQ(areas, kFirstRegisteredFormat);
    EXPECT_EQ(RegisterClipboardFormat("ORBEL AREAS"), areas);  // ASCII case ignored
    // The names file holds one number, tab and name per line, so a tab or line break inside a name
    // would spoil it. Refusal is answered with 0.
    for (const char* bad : {"", "tab\there", "line\nbreak"}) EXPECT_EQ(RegisterClipboardFormat(bad), 0u) << bad;

    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    // The numbers travel back through a pipe, since the child's variables are not the parent's.
    // The first name is known already; the second takes the next free number.
    EXPECT_TRUE(inChild([&] {
        const unsigned numbers[2] = {RegisterClipboardFormat("orbel areas"), RegisterClipboardFormat("Second")};
        return ::write(answer[1], numbers, sizeof numbers) == sizeof numbers;
    }));
    unsigned numbers[2] = {0, 0};
    ASSERT_EQ(::read(answer[0], numbers, sizeof numbers), static_cast<ssize_t>(sizeof numbers));
    EXPECT_EQ(numbers[0], areas);
    EXPECT_EQ(numbers[1], areas + 1);
    // Registered by the child alone and found by the parent, again whatever the case of its
    // letters.
    EXPECT_EQ(RegisterClipboardFormat("second"), areas + 1);
    EXPECT_EQ(GetClipboardFormatName(areas + 1), "Second");  // as first registered
    // Predefined formats have no registered name.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT), "");
    ::close(answer[0]);
    ::close(answer[1]);
}

TEST_F(ClipboardTest, AChildWithTheSameHomeReadsBothFormatsAndAnswers) {
    ASSERT_TRUE(OpenClipboard(1));
    ASSERT_TRUE(SetClipboardData(CF_TEXT, "4;17"));
    ASSERT_TRUE(SetClipboardMetafile(kMetafileBytes, kPng));
    ASSERT_TRUE(CloseClipboard());

    // The child answers beside the metafile without emptying, as the map server does.
    EXPECT_TRUE(inChild([] {
        // The holder goes out of scope when the body returns, which closes the clipboard before
        // _exit, where no destructor would run.
        auto clip = Clipboard::open(2);
        if (!clip || clip->text() != "4;17" || clip->get(CF_ENHMETAFILE) != kMetafileBytes) return false;
        if (GetClipboardMetafilePicture() != kPng) return false;
        // Setting one format leaves the others, so the parent finds its metafile and picture
        // beside the answer.
        return clip->set(CF_TEXT, "a.area;4;V|b.area;17;R");
    }));

    auto clip = Clipboard::open(1);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->text(), "a.area;4;V|b.area;17;R");
    EXPECT_EQ(clip->get(CF_ENHMETAFILE), kMetafileBytes);
    EXPECT_EQ(GetClipboardMetafilePicture(), kPng);
}

TEST_F(ClipboardTest, DamagedStoreFilesAreIgnored) {
    ASSERT_TRUE(OpenClipboard(1));
    ASSERT_TRUE(SetClipboardData(CF_TEXT, "kept"));
    ASSERT_TRUE(SetClipboardMetafile(kMetafileBytes, kPng));
    ASSERT_TRUE(CloseClipboard());
    // Store files are named after the format number: 14 is CF_ENHMETAFILE and 1 is CF_TEXT.
    const std::string sound = readBytes(store() / "format.14");
    // Makes sure that the edits at bytes 16 and 30 and the cuts below fall inside the file.
    ASSERT_GT(sound.size(), 40u);

    std::string flipped = sound;
    // One bit differs and the size stays the same, so checking lengths alone would not notice it.
    flipped[30] ^= 0x40;
    std::string longer = sound;
    longer[16] = '\x7f';  // a data length beyond the file
    // The damage ranges from no bytes at all to a file that is sound in itself but belongs to
    // another format, which the file name alone would not reveal.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in the header", sound.substr(0, 10)},
        {"cut in the data", sound.substr(0, 30)},
        {"cut in the picture", sound.substr(0, sound.size() - 1)},
        {"a byte changed", flipped},
        {"a length too long", longer},
        {"another format's file", readBytes(store() / "format.1")},
        {"text", "hello clipboard"},
    };
    for (const auto& c : cases) {
        writeBytes(store() / "format.14", c.bytes);
        ASSERT_TRUE(OpenClipboard(1)) << c.what;
        // A damaged file counts as an absent format in every call, while the text beside it stays
        // readable.
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE)) << c.what;
        EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), std::nullopt) << c.what;
        EXPECT_EQ(GetClipboardData(CF_TEXT), std::string("kept", 5)) << c.what;
        EXPECT_EQ(CountClipboardFormats(), 1) << c.what;
        EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u) << c.what;
        ASSERT_TRUE(CloseClipboard());
    }

    // Hostile holder, sequence and name files, a folder and stray names in the store.
    writeBytes(store() / "holder", "not a pid\n");
    writeBytes(store() / "sequence", "\xff\xfe garbage");
    // Only the first line is usable: the others have no number, one below the registered range,
    // one above 0xFFFF (65535) and an empty name. The last does not use up 49153 (0xC001), which
    // "Next" is given below.
    writeBytes(store() / "formats", "49152\tGood\nnonsense\n7\tLow\n70000\tHigh\n49153\t\n");
    fs::create_directory(store() / "format.2");
    // Sound content under a name that is no format number, or one beyond 0xFFFF, must not count as
    // a format.
    writeBytes(store() / "format.x", sound);
    writeBytes(store() / "format.99999", sound);
    // An unreadable sequence file counts as 0, and the next change moves on from there.
    EXPECT_EQ(GetClipboardSequenceNumber(), 0u);
    ASSERT_TRUE(OpenClipboard(1));
    // Just the text: format.14 still holds the last damaged case, and the folder format.2 is no
    // format file.
    EXPECT_EQ(CountClipboardFormats(), 1);
    EXPECT_FALSE(IsClipboardFormatAvailable(2));
    EXPECT_EQ(GetClipboardFormatName(0xC000), "Good");
    EXPECT_EQ(GetClipboardFormatName(7), "");
    EXPECT_EQ(RegisterClipboardFormat("Next"), 0xC001u);
    EXPECT_TRUE(SetClipboardMetafile(kMetafileBytes, ""));  // a sound file takes the damaged one's place
    EXPECT_GT(GetClipboardSequenceNumber(), 0u);
    EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), kMetafileBytes);
    EXPECT_TRUE(EmptyClipboard());  // unsound format files go too
    EXPECT_FALSE(fs::exists(store() / "format.x"));
}

TEST_F(ClipboardTest, WhatTheStoreCouldNotReadBackIsRefused) {
    // One byte more than the largest format file, read from untouched zero pages.
    constexpr std::size_t kLargest = std::size_t{1} << 30;
    // Reading untouched anonymous pages yields zeros without memory of their own being set aside,
    // so the gigabyte costs next to nothing. The string_view below avoids copying it.
    void* zeros = ::mmap(nullptr, kLargest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    const std::string_view huge(static_cast<const char*>(zeros), kLargest);
    const unsigned custom = RegisterClipboardFormat("Large");

    ASSERT_TRUE(OpenClipboard(1));
    // Content to lose: a refused put must leave the earlier data and picture in place.
    ASSERT_TRUE(SetClipboardData(custom, "before"));
    ASSERT_TRUE(SetClipboardMetafile(kMetafileBytes, kPng));
    const std::uint32_t sequence = GetClipboardSequenceNumber();
    // The three cases carry the same load of 2^30 - 27 bytes; for the picture that is 2 bytes of
    // metafile and 2^30 - 29 of picture, so the limit covers both together.
    const struct {
        const char* what;
        std::function<bool()> put;
    } cases[] = {
        {"data", [&] { return SetClipboardData(custom, huge.substr(27)); }},
        {"metafile", [&] { return SetClipboardMetafile(huge.substr(27), ""); }},
        {"picture", [&] { return SetClipboardMetafile("mf", huge.substr(29)); }},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.put()) << c.what;
    // A refusal is no change, so the number stands still.
    EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
    EXPECT_EQ(GetClipboardData(custom), "before");
    EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), kMetafileBytes);
    EXPECT_EQ(GetClipboardMetafilePicture(), kPng);
    ::munmap(zeros, kLargest);
}

TEST_F(ClipboardTest, AStoreFileThatIsALinkIsReplacedNotFollowed) {
    const fs::path outside = platform::testing::testHome() / "outside";
    writeBytes(outside, "untouched");
    ASSERT_TRUE(OpenClipboard(1));
    // Made after the opening, because the data folder starts empty and the store folder must exist
    // before a link can be put in it.
    fs::create_symlink(outside, store() / "format.1");
    EXPECT_TRUE(SetClipboardData(CF_TEXT, "new"));
    // The new file takes over the name in the store; writing through the link would have changed
    // this one.
    EXPECT_EQ(readBytes(outside), "untouched");
    EXPECT_EQ(GetClipboardData(CF_TEXT), std::string("new", 4));
}

// A bitmap without a metafile reaches the system clipboard as a PNG of its pixels; bytes that
// are no bitmap give no picture.
TEST_F(ClipboardTest, ABitmapIsMirroredAsAPicture) {
    FakeSystemClipboard system;
    setSystemClipboardForTests(&system);
    // Two pixels, 24 bits, bottom-up: red then blue; rows padded to four bytes.
    std::string dib(40, '\0');
    auto* h = reinterpret_cast<std::uint8_t*>(dib.data());
    // A 40-byte bitmap header: its own size, width 2 and height 1, where a positive height means
    // bottom-up, then 1 plane and 24 bits a pixel. The fields left alone stay 0.
    platform::sys::putLE32(h, 40);
    platform::sys::putLE32(h + 4, 2);
    platform::sys::putLE32(h + 8, 1);
    h[12] = 1;
    h[14] = 24;
    // Two pixels of 3 bytes make 6, padded to 8 for the row. Appending may move the string's
    // buffer, so h is not used after this.
    dib += std::string("\x00\x00\xff\xff\x00\x00\x00\x00", 8);
    const struct {
        const char* name;
        std::string bytes;
        bool picture;
    } cases[] = {{"a bitmap", dib, true}, {"no bitmap", "short", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto clip = Clipboard::open(1);
            ASSERT_TRUE(clip);
            // Clears the bitmap of the round before, so the second case cannot pass on an old
            // picture.
            clip->empty();
            clip->set(CF_DIB, c.bytes);
        }
        // Looked at after the block, since the holder's end is what mirrors the clipboard.
        EXPECT_EQ(system.content.png.has_value(), c.picture);
        if (!c.picture) continue;
        QImage image;
        ASSERT_TRUE(image.loadFromData(QByteArray(system.content.png->data(), static_cast<qsizetype>(system.content.png->size())), "PNG"));
        EXPECT_EQ(image.size(), QSize(2, 1));
        // The mask drops the alpha byte that QImage::pixel returns above the colour.
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
    }
}

TEST_F(ClipboardTest, TheSystemClipboardGetsTextAndMetafileAndIsTakenInWhenNewer) {
    FakeSystemClipboard system;
    setSystemClipboardForTests(&system);
    {
        auto clip = Clipboard::open(1);
        ASSERT_TRUE(clip);
        clip->set(CF_TEXT, "areas");
        clip->set(RegisterClipboardFormat("Private"), "ours only");
        clip->setMetafile(kMetafileBytes, kPng);
    }
    // Three puts make a single write, at the close.
    EXPECT_EQ(system.writes, 1);
    // The desktop gets the text without its NUL. The registered format has no place in this
    // content and stays in the store.
    EXPECT_EQ(system.content.text, "areas");
    EXPECT_EQ(system.content.metafile, kMetafileBytes);
    EXPECT_EQ(system.content.png, kPng);

    // Opening again finds our own content there: nothing is taken in, and an unchanged
    // clipboard is not written out again.
    const std::uint32_t sequence = GetClipboardSequenceNumber();
    ASSERT_TRUE(OpenClipboard(1));
    EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
    // Text, the private format and the metafile; taking the desktop's copy in again would have
    // lost the private one.
    EXPECT_EQ(CountClipboardFormats(), 3);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(system.writes, 1);

    // Another program copies text: it replaces the store at the next opening.
    system.content = SystemClipboardContent{std::string("from elsewhere"), std::nullopt, std::nullopt, std::nullopt};
    ASSERT_TRUE(OpenClipboard(1));
    // Taking in foreign content is a change like any other, so the sequence moves on.
    EXPECT_GT(GetClipboardSequenceNumber(), sequence);
    EXPECT_EQ(GetClipboardData(CF_TEXT), std::string("from elsewhere", 15));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    EXPECT_EQ(CountClipboardFormats(), 1);
    ASSERT_TRUE(CloseClipboard());

    // Our metafile coming back through the system clipboard keeps its picture.
    system.content = SystemClipboardContent{std::nullopt, std::string("peer metafile"), kPng, std::nullopt};
    ASSERT_TRUE(OpenClipboard(1));
    EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), "peer metafile");
    EXPECT_EQ(GetClipboardMetafilePicture(), kPng);
    EXPECT_TRUE(EmptyClipboard());
    ASSERT_TRUE(CloseClipboard());
    // The openings that took content in wrote nothing back; the second write is the emptying,
    // which clears the desktop as well.
    EXPECT_EQ(system.writes, 2);
    EXPECT_FALSE(system.content.text || system.content.metafile || system.content.png);
}

TEST_F(ClipboardTest, AnEmptySystemClipboardDoesNotWipeAStoreItNeverSaw) {
    ASSERT_TRUE(OpenClipboard(1));
    ASSERT_TRUE(SetClipboardData(CF_TEXT, "headless"));
    ASSERT_TRUE(CloseClipboard());  // no display: nothing mirrored

    FakeSystemClipboard system;
    // The fake starts empty and was never given this store's text, so its emptiness does not mean
    // that somebody cleared the clipboard.
    setSystemClipboardForTests(&system);
    ASSERT_TRUE(OpenClipboard(1));
    EXPECT_EQ(GetClipboardData(CF_TEXT), std::string("headless", 9));
}

}  // namespace

// A metafile picture goes to the desktop as a Windows metafile file whose placeable header
// carries its extents; one another program put there comes back as an anisotropic picture
// with the extents of its header, or 0 without one.
TEST_F(ClipboardTest, AMetafilePictureIsMirroredAsAWindowsMetafileFile) {
    FakeSystemClipboard system;
    setSystemClipboardForTests(&system);
    const std::string metafile("\x01\x00\x09\x00\x00\x03\x0c\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00"
                               "\x03\x00\x00\x00\x00\x00", 24);
    std::string picture(12, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(picture.data());
    // The 12-byte picture header: mapping mode 8 (anisotropic), then the x and y extents, each a
    // 32-bit little-endian number. The metafile follows it directly.
    platform::sys::putLE32(p, 8);
    platform::sys::putLE32(p + 4, 5000);
    platform::sys::putLE32(p + 8, 2500);
    {
        auto clip = Clipboard::open(1);
        ASSERT_TRUE(clip);
        clip->set(CF_METAFILEPICT, picture + metafile);
    }
    ASSERT_TRUE(system.content.wmf);
    const std::string& file = *system.content.wmf;
    ASSERT_EQ(file.size(), 22 + metafile.size());
    const auto* f = reinterpret_cast<const std::uint8_t*>(file.data());
    EXPECT_EQ(platform::sys::getLE32(f), 0x9AC6CDD7u);
    // The extents travel as the right and bottom edges of the header's bounding box, which are
    // 16-bit fields.
    EXPECT_EQ(platform::sys::getLE16(f + 10), 5000);
    EXPECT_EQ(platform::sys::getLE16(f + 12), 2500);
    std::uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, at offsets 0 to 18, and is stored
    // at offset 20.
    for (int i = 0; i < 20; i += 2) sum ^= platform::sys::getLE16(f + i);
    EXPECT_EQ(platform::sys::getLE16(f + 20), sum);
    EXPECT_EQ(file.substr(22), metafile);

    // The first case sends back the very file written above and expects its extents again; the
    // second has no placeable header, so both extents are 0.
    const struct {
        const char* name;
        std::string file;
        std::int32_t x, y;
    } cases[] = {{"placeable", file, 5000, 2500}, {"plain", metafile, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.content = {};
        system.content.wmf = c.file;
        // The placeable file is what this clipboard wrote itself, and its own content is not taken
        // in; the added text makes it look new.
        system.content.text = c.name;  // a change each time
        // Closed at the end of each round, so that the next round's content meets a fresh opening.
        auto clip = Clipboard::open(1);
        ASSERT_TRUE(clip);
        EXPECT_FALSE(clip->has(CF_DSPMETAFILEPICT));
        const auto got = clip->get(CF_METAFILEPICT);
        ASSERT_TRUE(got);
        // The 22-byte file header is taken off and the 12-byte picture header put in its place, so
        // both cases come out at the same size.
        ASSERT_EQ(got->size(), 12 + metafile.size());
        const auto* g = reinterpret_cast<const std::uint8_t*>(got->data());
        EXPECT_EQ(platform::sys::getLE32(g), 8u);
        EXPECT_EQ(static_cast<std::int32_t>(platform::sys::getLE32(g + 4)), c.x);
        EXPECT_EQ(static_cast<std::int32_t>(platform::sys::getLE32(g + 8)), c.y);
        EXPECT_EQ(got->substr(12), metafile);
    }
}
