/*
 * Checks the document storage class against bytes built by hand, against a separate reader of the
 * on-disk format, and against in-memory models. A typical test makes a file through a create
 * session closed by a commit, changes it in a second session, and then reopens it read-only to
 * compare the whole tree. The helpers at the top build header and directory bytes and relate the
 * live free list to the extents the file on disk refers to. Later tests repeat whole sessions
 * while failing one file call after another, so the sessions have to make the same calls on each
 * run. The last groups run seeded random operations and drive the page cache through write-back
 * failures. Expected message boxes are queued before the call that raises them.
 */
#include "core/storage/QDFSTG.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "core/storage/STGMGR.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/sys/faults.h"

using namespace stgtest;
using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// Builds the fixed 1024-byte header: six characters of magic and version, a 16-bit 42, the root
// directory's offset at byte 8, and a zero word at byte 12. The rest is zero filler, so the first
// usable byte of a document is 1024. The damage tests patch the root offset at byte 8 and rely on
// this layout.
std::string Header(std::uint32_t rootOffset) {
    std::string h = "QDOC42" + Le16(42) + Le32(rootOffset) + Le32(0);
    h.resize(1024, '\0');
    return h;
}

// Packs one directory entry. The stored name length counts the closing zero, so "A" is written as
// length 2, and the entry takes 2 + 2 + 4 + 4 + 2 = 14 bytes. With the 4-byte entry count in
// front, a directory holding one such entry is 18 bytes, a figure several tests use directly. A
// flags value of 1 marks a sub-storage, 0 a stream.
std::string DirEntry(const std::string& name, std::uint32_t offset, std::uint32_t length, std::uint16_t flags) {
    return Le16(static_cast<std::uint16_t>(name.size() + 1)) + name + '\0' + Le32(offset) + Le32(length) + Le16(flags);
}

// A file made fresh, with the given tree committed.
void MakeFile(const std::string& path, const Tree& tree) {
    clsQdfFile file;
    // A failed ASSERT here returns from this helper only. The calling test is marked as failed but
    // goes on, so its later checks may fail too.
    ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
    Build(file, tree);
    file.Close(0);
}

// Opens the file read-only so that looking at it can't change it. A failed open comes back as a
// tree with one marker element instead of an assertion, because an ASSERT can't be used in a
// function that returns a value; the caller's comparison then fails and shows the marker.
Tree Reopened(const std::string& path) {
    clsQdfFile file;
    if (!file.Open(path, STG_OPEN_READONLY)) return {{"<open failed>", ""}};
    return Snapshot(file);
}

// The reopened file's free list is exactly the bytes no directory refers to.
::testing::AssertionResult FreeListIsUnreferenced(clsQdfFile& file) {
    std::string bytes = FileBytes(file.GetPath());
    Parsed parsed = ParseQdf(bytes);
    if (!parsed.ok) return ::testing::AssertionFailure() << "file does not parse";
    std::vector<Extent> expected = Unreferenced(parsed, static_cast<std::int64_t>(bytes.size()));
    std::vector<Extent> got = FreeExtents(file);
    if (got == expected) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure() << "free list";
    for (auto& e : got) r << " " << e;
    r << " expected";
    for (auto& e : expected) r << " " << e;
    return r;
}

// No byte of the live free list is one the last commit (the file on disk) refers to.
::testing::AssertionResult FreeListSparesCommitted(clsQdfFile& file) {
    Parsed parsed = ParseQdf(FileBytes(file.GetPath()));
    if (!parsed.ok) return ::testing::AssertionFailure() << "file does not parse";
    for (const Extent& f : FreeExtents(file))
        for (const Extent& u : parsed.used)
            if (f.start < u.start + u.length && u.start < f.start + f.length)
                return ::testing::AssertionFailure() << "free " << f << " holds committed " << u;
    return ::testing::AssertionSuccess();
}

}  // namespace

// ---- The format, byte for byte ----

TEST(QdfFormat, GoldenBytes) {
    struct Case {
        const char* what;
        std::function<void(clsQdfFile&)> build;
        std::function<std::string()> expected;
    };
    // A new file is 1028 bytes: the header and an empty root directory of 4 bytes. The first
    // stream therefore starts at 1028, and its 4096 reserved bytes end at 5124, where the next
    // directory goes. With a sub-storage, its 18-byte directory sits at 5124 and the root follows
    // at 5142, so children are written before the directory that points to them.
    const Case cases[] = {
        {"new file", [](clsQdfFile&) {}, [] { return Header(1024) + Le32(0); }},
        {"one stream in the root",
         [](clsQdfFile& f) { WriteStream(f, "A", "hello"); },
         [] {
             // The stream got the default 4096 bytes after the first root directory; the new
             // root directory went to the end of the file.
             std::string b = Header(5124) + Le32(0) + "hello";
             b.resize(5124, '\0');
             return b + Le32(1) + DirEntry("A", 1028, 5, 0);
         }},
        {"a sub-storage with one stream",
         [](clsQdfFile& f) {
             auto sub = f.OpenStorage("S", STG_OPEN_CREATE);
             WriteStream(*sub, "x", "data");
         },
         [] {
             std::string b = Header(5142) + Le32(0) + "data";
             b.resize(5124, '\0');
             b += Le32(1) + DirEntry("x", 1028, 4, 0);
             return b + Le32(1) + DirEntry("S", 5124, 18, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = PathIn("golden.qdf");
        // A file left by the previous case would be opened instead of created, and its contents
        // would end up in the comparison.
        std::filesystem::remove(path);
        {
            clsQdfFile file;
            ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
            c.build(file);
            // The commit happens in this close; the block then ends so that the file is closed
            // before its bytes are read.
            file.Close(0);
        }
        // Compared as hex so that a mismatch is readable despite the zeros and control bytes.
        EXPECT_EQ(Hex(FileBytes(path)), Hex(c.expected()));
    }
}

// The probe needs just the six bytes of magic and version: "QDOC42" alone is accepted although it
// is far too short to open as a document. The comparison is case-sensitive, and a missing path, a
// folder or a null path gives false instead of an error.
TEST(QdfFormat, IsQdfFileTellsOurFilesFromOthers) {
    std::string good = Header(1024) + Le32(0);
    struct Case {
        const char* what;
        std::string bytes;  // "<none>": no file; "<dir>": a folder
        bool expected;
    };
    const Case cases[] = {
        {"a new document", good, true},
        {"magic and version only", "QDOC42", true},
        {"foreign", "PK\x03\x04" + std::string(100, 'x'), false},
        {"empty", "", false},
        {"cut in the magic", "QDO", false},
        {"cut in the version", "QDOC4", false},
        {"other version", "QDOC43" + good.substr(6), false},
        {"lower-case magic", "qdoc42" + good.substr(6), false},
        {"no file", "<none>", false},
        {"a folder", "<dir>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = PathIn("probe");
        // The folder case leaves a directory at this path, and remove_all clears either kind of
        // leftover before the next case.
        std::filesystem::remove_all(path);
        if (c.bytes == "<dir>")
            std::filesystem::create_directory(path);
        else if (c.bytes != "<none>")
            SetFileBytes(path, c.bytes);
        // Starts at a value no file can give, so a probe that returns true without filling in the
        // version is caught. For refused files the value isn't checked, and callers shouldn't read
        // it.
        int version = -1;
        EXPECT_EQ(IsQdfFile(path.c_str(), &version), c.expected);
        if (c.expected) {
            EXPECT_EQ(version, 42);
        }
    }
    EXPECT_FALSE(IsQdfFile(nullptr, nullptr));
}

// Create means "make it if there is none", not "replace what is there": a file with foreign
// content is refused even with the create flag, and its bytes stay as they were.
TEST(QdfFormat, ForeignFileIsNeitherOpenedNorTouched) {
    std::string path = PathIn("foreign.txt");
    SetFileBytes(path, "just some text, not a document");
    clsQdfFile file;
    EXPECT_FALSE(file.Open(path, STG_OPEN_CREATE));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(FileBytes(path), "just some text, not a document");
    // (An empty file is what a creation cut short leaves: see QdfCrash.LeftoversOfACreation.)
    EXPECT_FALSE(file.Open(PathIn("missing.qdf"), 0));  // without create nothing is made
    EXPECT_FALSE(std::filesystem::exists(PathIn("missing.qdf")));
}

// ---- A storage tree kept, read back and changed ----

TEST(QdfStorage, TreeRoundTrip) {
    std::string path = PathIn("doc.qdf");
    // In a Tree a key ending in a slash is a storage and has an empty value; other keys are
    // streams. "Empty" and "Blank/" are there because an empty stream and an empty storage must
    // both survive a commit and stay distinct from each other.
    Tree tree = {{"Version", "1"},
                 {"Document", Pattern(20000, 1)},
                 {"Empty", ""},
                 {"Area1/", ""},
                 {"Area1/Quad0", Pattern(5000, 2)},
                 {"Area1/Deep/", ""},
                 {"Area1/Deep/Leaf", Pattern(70000, 3)},
                 {"Blank/", ""}};
    MakeFile(path, tree);
    EXPECT_EQ(Reopened(path), tree);

    {
        // The changes below are made in a second session, so they work on elements that are
        // already committed, not on ones created moments before.
        clsQdfFile file;
        ASSERT_TRUE(file.Open(path, 0));
        EXPECT_TRUE(FreeListIsUnreferenced(file));
        clsElementInfo info;
        ASSERT_TRUE(file.GetElementInfo("document", &info));  // names ignore case
        EXPECT_EQ(info.name, "Document");
        EXPECT_EQ(info.size, 20000u);
        EXPECT_FALSE(info.IsStorage());
        ASSERT_TRUE(file.GetElementInfo("Area1", &info));
        EXPECT_TRUE(info.IsStorage());
        EXPECT_EQ(file.GetElementAttributes("AREA1"), STG_ELEMENT_STORAGE);
        EXPECT_EQ(file.GetElementAttributes("nothing"), 0);

        // Enumerate with a pattern: only that name, whatever its case.
        const clsElementInfo* found = file.FindElement("VERSION", 0);
        // A call with a pattern starts a walk and a call with null continues it. The null call
        // below gives null since just one element matches.
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, "Version");
        EXPECT_EQ(file.FindElement(nullptr, 0), nullptr);

        EXPECT_TRUE(file.RenameElement("Document", "Doc2"));
        EXPECT_FALSE(file.RenameElement("nothing", "x"));
        {
            // The inner block closes the sub-storage before the file is closed; an element still
            // open at that point would raise a report.
            auto area = file.OpenStorage("Area1", 0);
            ASSERT_TRUE(area);
            EXPECT_TRUE(area->DestroyElement("Deep"));
            EXPECT_FALSE(area->DestroyElement("Deep"));
            WriteStream(*area, "Quad1", "new quad");
        }
        EXPECT_TRUE(file.DestroyElement("Version"));
        file.Close(0);
    }
    // The expected tree is edited by hand to mirror the session: one stream gone, one renamed with
    // its content kept, and "Area1/Deep" removed together with the leaf inside it.
    tree.erase("Version");
    tree["Doc2"] = tree["Document"];
    tree.erase("Document");
    tree.erase("Area1/Deep/");
    tree.erase("Area1/Deep/Leaf");
    tree["Area1/Quad1"] = "new quad";
    EXPECT_EQ(Reopened(path), tree);

    // The bytes the removed elements held are free again and are used before the file grows.
    std::uint64_t length = FileBytes(path).size();
    {
        // A new session is needed here. Bytes released by the previous one were still part of the
        // committed state until its close, and they join the free list at this open.
        clsQdfFile file;
        ASSERT_TRUE(file.Open(path, 0));
        EXPECT_TRUE(FreeListIsUnreferenced(file));
        // The size hint reserves exactly 60000 bytes, which fit into the more than 70000 given up
        // by "Area1/Deep/Leaf". Without the hint the stream would start with 4096 bytes and have
        // to grow.
        WriteStream(file, "Reuse", Pattern(60000, 9), 60000);
        file.Close(0);
    }
    tree["Reuse"] = Pattern(60000, 9);
    EXPECT_EQ(Reopened(path), tree);
    EXPECT_LE(FileBytes(path).size(), length);
}

// The sign of the hint decides what it means. No hint reserves 4096 bytes with length 0; a
// negative hint of -100 reserves 100 bytes and leaves the length at 0; a positive 100 both
// reserves 100 and makes the stream 100 bytes long; zero reserves nothing.
TEST(QdfStorage, StreamReservations) {
    struct Case {
        std::int32_t hint;
        std::uint32_t length;
        std::uint32_t capacity;
    };
    const Case cases[] = {{STG_NO_SIZE_HINT, 0, 4096}, {-100, 0, 100}, {100, 100, 100}, {0, 0, 0}};
    clsQdfFile file;
    ASSERT_TRUE(file.Open(PathIn("r.qdf"), STG_OPEN_CREATE));
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        std::string name = "s" + std::to_string(i++);
        auto stream = file.OpenStream(name.c_str(), STG_OPEN_CREATE, c.hint);
        ASSERT_TRUE(stream);
        auto& entry = static_cast<clsQdfStream&>(*stream).GetEntry();
        EXPECT_EQ(stream->GetLength(), c.length);
        EXPECT_EQ(entry.capacity, c.capacity);
    }
}

// Capacity grows in steps of 4096. Writing 4096 bytes fills the first step exactly, and byte 4097
// takes the second, giving 8192. After the append of 5000 the length is 9097, which needs three
// steps, or 12288.
TEST(QdfStorage, GrowthInStepsAndInPlace) {
    clsQdfFile file;
    ASSERT_TRUE(file.Open(PathIn("g.qdf"), STG_OPEN_CREATE));
    auto stream = file.OpenStream("s", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
    // The reference stays bound to the directory entry, so the checks below see capacity and
    // offset change as the stream grows or moves.
    auto& entry = static_cast<clsQdfStream&>(*stream).GetEntry();
    std::string bytes = Pattern(4097, 4);
    stream->Write(bytes.data(), 4096);
    EXPECT_EQ(entry.capacity, 4096u);
    std::int32_t offset = entry.offset;
    stream->Write(bytes.data() + 4096, 1);
    EXPECT_EQ(entry.capacity, 8192u);
    EXPECT_EQ(entry.offset, offset);  // at the end of the file it grows where it is
    EXPECT_EQ(ReadAll(*stream), bytes);

    // Boxed in by another stream it moves, and its bytes come along.
    auto other = file.OpenStream("t", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
    other->Write("x", 1);
    // ReadAll has used the stream's position, so the append sets it to the end again instead of
    // relying on where the reading stopped.
    stream->Seek(0, platform::sys::File::end);
    std::string more = Pattern(5000, 5);
    stream->Write(more.data(), 5000);
    EXPECT_NE(entry.offset, offset);
    EXPECT_EQ(entry.capacity, 12288u);
    EXPECT_EQ(ReadAll(*stream), bytes + more);
}

// Committed bytes are never changed in place. An entry read from disk is not owned, and the first
// write gives the stream new room and copies it there, so one changed byte in a 3000-byte stream
// moves all 3000. Until the commit the header still leads to the old copy, and that is what lets
// an interrupted session fall back to it.
TEST(QdfStorage, FirstWriteMovesACommittedStream) {
    std::string path = PathIn("m.qdf");
    std::string original = Pattern(3000, 6);
    MakeFile(path, {{"s", original}});
    std::string before = FileBytes(path);
    {
        clsQdfFile file;
        ASSERT_TRUE(file.Open(path, 0));
        auto stream = file.OpenStream("s", 0, STG_NO_SIZE_HINT);
        auto& entry = static_cast<clsQdfStream&>(*stream).GetEntry();
        std::int32_t committedAt = entry.offset;
        // Not owned means the room belongs to the last commit. Once the flag is set, the room was
        // taken in this session and later writes may go straight into it.
        EXPECT_FALSE(entry.owned);
        stream->Write("Z", 1);
        EXPECT_TRUE(entry.owned);
        EXPECT_NE(entry.offset, committedAt);
        EXPECT_EQ(ReadAll(*stream), "Z" + original.substr(1));
        // The committed bytes are as they were, in the file, until the next commit.
        EXPECT_EQ(FileBytes(path).substr(committedAt, 3000), original);
        // An unchanged header means the root offset is unchanged too, so a reader of the file
        // would still find the committed tree.
        EXPECT_EQ(FileBytes(path).substr(0, 1024), before.substr(0, 1024));
        // The stream is released before the close, which would otherwise report an open element.
        stream.reset();
        file.Close(0);
    }
    EXPECT_EQ(Reopened(path), (Tree{{"s", "Z" + original.substr(1)}}));
}

TEST(QdfStorage, NewStreamsUnownedWhenReclaimIsOff) {
    // The switch is a global that other tests depend on. The destructor sets it back on each way
    // out of the test, including the early return of a failed ASSERT.
    struct Restore {
        ~Restore() { QDFNewStreamReclaimOK = true; }
    } restore;
    QDFNewStreamReclaimOK = false;
    clsQdfFile file;
    ASSERT_TRUE(file.Open(PathIn("n.qdf"), STG_OPEN_CREATE));
    auto stream = file.OpenStream("s", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
    auto& entry = static_cast<clsQdfStream&>(*stream).GetEntry();
    // With the switch off, a new stream starts out like a committed one: its reserved room isn't
    // owned, and the first write moves it elsewhere. The content is the same either way; just the
    // placement differs.
    EXPECT_FALSE(entry.owned);
    std::int32_t reservedAt = entry.offset;
    stream->Write("abc", 3);
    EXPECT_TRUE(entry.owned);
    EXPECT_NE(entry.offset, reservedAt);
    EXPECT_EQ(ReadAll(*stream), "abc");
}

// Follows one stream through position, length and capacity, three separate values. Seeking changes
// the position and may add capacity, while the length changes only through a write or SetLength.
TEST(QdfStorage, StreamPositionsLengthsAndGaps) {
    clsQdfFile file;
    ASSERT_TRUE(file.Open(PathIn("p.qdf"), STG_OPEN_CREATE));
    auto stream = file.OpenStream("s", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
    stream->Write("abcdef", 6);
    char buffer[16];
    // Past the length reads nothing.
    EXPECT_EQ(stream->Seek(100, platform::sys::File::begin), 100u);
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(stream->GetLength(), 6u);
    // Seeking past the capacity reserves room but does not change the length.
    stream->Seek(10000, platform::sys::File::begin);
    EXPECT_EQ(stream->GetLength(), 6u);
    EXPECT_GE(static_cast<clsQdfStream&>(*stream).GetEntry().capacity, 10000u);
    // A write past the end leaves zeros between.
    stream->Seek(-2, platform::sys::File::end);
    EXPECT_EQ(stream->GetPosition(), 4u);
    stream->Seek(10, platform::sys::File::current);
    stream->Write("Z", 1);
    EXPECT_EQ(ReadAll(*stream), std::string("abcdef") + std::string(8, '\0') + "Z");
    // Cutting to 3 and lengthening to 5 must give zeros at bytes 3 and 4, not the "de" that was
    // there before. The expected string is built with an explicit length because a plain literal
    // would end at its first zero.
    stream->SetLength(3);
    EXPECT_EQ(ReadAll(*stream), "abc");
    stream->SetLength(5);
    EXPECT_EQ(ReadAll(*stream), std::string("abc\0\0", 5));
    // Bad origins and positions before the start throw bad-seek.
    for (auto bad : {std::pair<std::int64_t, int>{0, 7}, {-1, 0}, {-10, 1}}) {
        try {
            stream->Seek(bad.first, static_cast<platform::sys::File::SeekPosition>(bad.second));
            ADD_FAILURE() << "no exception";
        } catch (const FileException& e) {
            EXPECT_EQ(e.m_cause, FileException::badSeek);
        }
    }
    // Offsets are 32-bit: room past 2^31 - 1 is refused as a full disk, and nothing is taken.
    std::uint64_t fileLength = FileBytes(file.GetPath()).size();
    // The first value is itself below the 32-bit limit, but the stream starts behind the 1024-byte
    // header, so its end in the file would pass 2147483647. Either the seek or the write may be
    // the call that throws; the test accepts both.
    for (std::int64_t far : {std::int64_t{0x7ffffff0}, std::int64_t{0x7fffffff}}) {
        try {
            stream->Seek(far, platform::sys::File::begin);
            char z = 'z';
            stream->Write(&z, 1);
            ADD_FAILURE() << "no exception at " << far;
        } catch (const FileException& e) {
            EXPECT_EQ(e.m_cause, FileException::diskFull);
        }
    }
    // A refused reservation must not leave the file longer than it was.
    EXPECT_EQ(FileBytes(file.GetPath()).size(), fileLength);
    // The duplicate has a position of its own, starting at 0, and counts as another open stream on
    // the file.
    auto copy = stream->Duplicate();
    EXPECT_EQ(copy->GetPosition(), 0u);
    EXPECT_EQ(ReadAll(*copy), std::string("abc\0\0", 5));
    EXPECT_EQ(file.GetOpenStreamCount(), 2u);
}

// Lookups ignore case but the stored spelling is kept. Renaming "a" to "B" therefore has to
// replace the existing "b", while renaming "S" to "s" hits the very element being renamed and must
// not delete it.
TEST(QdfStorage, RenameOntoExistingAndCaseOnly) {
    std::string path = PathIn("n.qdf");
    MakeFile(path, {{"a", "A"}, {"b", "B"}, {"S/", ""}, {"S/x", "X"}});
    {
        clsQdfFile file;
        ASSERT_TRUE(file.Open(path, 0));
        EXPECT_TRUE(file.RenameElement("a", "B"));     // replaces b
        EXPECT_TRUE(file.RenameElement("s", "s"));     // case only: renamed in place
        EXPECT_FALSE(file.RenameElement("a", "c"));    // a is gone
        int count = 0;
        // Walks by pattern to prove that one element is left under that name. If the replaced
        // stream were still listed beside the new one, the count would be 2.
        for (auto* e = file.FindElement("b", 0); e; e = file.FindElement(nullptr, 0)) {
            EXPECT_EQ(e->name, "B");
            ++count;
        }
        EXPECT_EQ(count, 1);
        file.Close(0);
    }
    EXPECT_EQ(Reopened(path), (Tree{{"B", "A"}, {"s/", ""}, {"s/x", "X"}}));
}

// Removing elements by wildcard changes the directory while it is being walked. The first pass is
// limited to streams and has to step over "S"; the second removes "S" with its content. A plain
// name that is already gone gives false.
TEST(QdfStorage, DestroyAllWhileWalking) {
    std::string path = PathIn("d.qdf");
    MakeFile(path, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"S/", ""}, {"S/x", "4"}});
    clsQdfFile file;
    ASSERT_TRUE(file.Open(path, 0));
    EXPECT_TRUE(file.DestroyElement("*", STG_COPY_STREAMS_ONLY));  // sub-storages stay
    EXPECT_EQ(Snapshot(file), (Tree{{"S/", ""}, {"S/x", "4"}}));
    EXPECT_TRUE(file.DestroyElement("*"));
    EXPECT_EQ(Snapshot(file), Tree{});
    EXPECT_FALSE(file.DestroyElement("a"));
}

TEST(QdfStorage, EdgeCasesOfOpening) {
    std::string path = PathIn("e.qdf");
    MakeFile(path, {{"s", "data"}});
    clsQdfFile file;
    ASSERT_TRUE(file.Open(path, 0));
    EXPECT_FALSE(file.Open(path, 0));  // already open
    // Each expectation covers the one call that reports. "S" matches the stream "s" because names
    // ignore case, and asking for it as a storage raises the message; the two missing names give
    // null without any message.
    scriptedPrompter().expect(ui::IDOK, "Attempted to open stream as substorage");
    EXPECT_EQ(file.OpenStorage("S", 0), nullptr);
    EXPECT_EQ(file.OpenStorage("missing", 0), nullptr);
    EXPECT_EQ(file.OpenStream("missing", 0, STG_NO_SIZE_HINT), nullptr);
    {
        auto sub = file.OpenStorage("Sub", STG_OPEN_CREATE);
        ASSERT_TRUE(sub);
        EXPECT_EQ(file.OpenStream("Sub", 0, STG_NO_SIZE_HINT), nullptr);  // a storage is no stream
        EXPECT_STREQ(sub->GetTypeDescriptor(), "Trevast Document Storage");
        // Open, Rename and Destroy act on a whole file, so a sub-storage answers them with false.
        EXPECT_FALSE(sub->Open(path, 0));
        EXPECT_FALSE(sub->Rename("x"));
        EXPECT_FALSE(sub->Destroy());
    }
    // A size hint for a stream that already exists, without the create flag, is reported and then
    // ignored: the stream opens with its content as it was.
    scriptedPrompter().expect(ui::IDOK, "Trying to preallocate storage for an existing stream!");
    auto stream = file.OpenStream("s", 0, 100);
    ASSERT_TRUE(stream);
    EXPECT_EQ(ReadAll(*stream), "data");
    EXPECT_STREQ(file.GetTypeDescriptor(), "qdf;2.0;Trevast Document");
    EXPECT_FALSE(file.SupportsFeature(STG_FEATURE_CHANGE_FLAGS));
    // A size given with create replaces the stream.
    auto fresh = file.OpenStream("s", STG_OPEN_CREATE, 10);
    // The length is 10, not the 4 of the old "data", which shows that the existing stream was
    // replaced and not reopened. The handle to the old one is still held at this point.
    EXPECT_EQ(fresh->GetLength(), 10u);
    stream.reset();
    fresh.reset();
    file.Close(0);
    // An empty sub-storage is written all the same.
    Parsed parsed = ParseQdf(FileBytes(path));
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.tree.count("Sub/"), 1u);
}

// Follows the bytes of a removed stream through three closes. In the session that removes it they
// are still committed and can't be cleared; at the next open they are free, and the kind of close
// then decides whether they stay or become zeros.
TEST(QdfStorage, FreeSpaceIsClearedAtCommitUnlessKept) {
    std::string path = PathIn("z.qdf");
    std::string secret = Pattern(9000, 7);
    // Streams of exactly their size: the secret's bytes begin a free extent once removed.
    {
        clsQdfFile file;
        ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
        WriteStream(file, "a_keep", "a", 1);
        WriteStream(file, "b_secret", secret, 9000);
        WriteStream(file, "c_keep", "c", 1);
        file.Close(0);
    }
    // The header ends at 1024, the first root directory takes 4 bytes, and "a_keep" takes one byte
    // at 1028, so the 9000 bytes begin at 1029.
    const std::int32_t at = 1029;
    // The comparison is made inside ASSERT_TRUE so that a mismatch doesn't print 9000 raw bytes
    // twice. It also confirms the computed offset before anything depends on it.
    ASSERT_TRUE(FileBytes(path).substr(at, 9000) == secret);
    {
        clsQdfFile file;
        ASSERT_TRUE(file.Open(path, 0));
        EXPECT_TRUE(file.DestroyElement("b_secret"));
        file.Close(0);
    }
    // The removed bytes become free at the next open; a close that keeps free space leaves
    // them, a plain close clears them.
    ASSERT_TRUE(FileBytes(path).substr(at, 9000) == secret);
    {
        clsQdfFile file;
        ASSERT_TRUE(file.Open(path, 0));
        // Extent 0 is the 4 bytes at 1024 that held the first root directory. The byte of "a_keep"
        // at 1028 keeps the two extents from merging, so the removed stream is extent 1 with
        // exactly its own size.
        EXPECT_EQ(FreeExtents(file).at(1), (Extent{at, 9000}));
        file.Close(QDF_CLOSE_KEEP_FREE_SPACE);
    }
    EXPECT_TRUE(FileBytes(path).substr(at, 9000) == secret);
    {
        clsQdfFile file;
        ASSERT_TRUE(file.Open(path, 0));
        file.Close(0);
    }
    EXPECT_TRUE(FileBytes(path).substr(at, 9000) == std::string(9000, '\0'));
    EXPECT_EQ(Reopened(path), (Tree{{"a_keep", "a"}, {"c_keep", "c"}}));
}

// In a read-only file the calls differ in how they refuse: a write or a change of length throws,
// creating an element returns null, and a seek past the capacity succeeds without reserving room.
// The file must be identical after the close.
TEST(QdfStorage, ReadOnlyOpenChangesNothing) {
    std::string path = PathIn("ro.qdf");
    MakeFile(path, {{"t", "data"}, {"S/", ""}});
    std::string before = FileBytes(path);
    {
        clsQdfFile file;
        ASSERT_TRUE(file.Open(path, STG_OPEN_READONLY));
        auto stream = file.OpenStream("t", 0, STG_NO_SIZE_HINT);
        ASSERT_TRUE(stream);
        EXPECT_THROW(stream->Write("x", 1), FileException);
        EXPECT_THROW(stream->SetLength(0), FileException);
        stream->Seek(100000, platform::sys::File::begin);  // no room is taken for it
        EXPECT_EQ(file.OpenStream("new", STG_OPEN_CREATE, STG_NO_SIZE_HINT), nullptr);
        EXPECT_EQ(file.OpenStorage("new", STG_OPEN_CREATE), nullptr);
        EXPECT_EQ(ReadAll(*stream), "data");
        stream.reset();
        file.Close(0);
    }
    EXPECT_EQ(FileBytes(path), before);
}

// Closing the file doesn't wait for open elements. It reports them, commits what they wrote, tells
// handlers that the storage is closing, and cuts the links. Afterwards a storage gives null and a
// stream throws; both objects must still be safe to destroy, even after the file object itself.
TEST(QdfStorage, CloseWithOpenElementsReportsAndDetaches) {
    std::string path = PathIn("c.qdf");
    // Held by pointer because the test destroys the file before the sub-storage and the stream,
    // the reverse of the usual order.
    auto file = std::make_unique<clsQdfFile>();
    ASSERT_TRUE(file->Open(path, STG_OPEN_CREATE));
    auto sub = file->OpenStorage("S", STG_OPEN_CREATE);
    auto stream = sub->OpenStream("x", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
    stream->Write("abc", 3);
    int closing = 0;
    // The handler is a plain function without captures, so the counter reaches it through the
    // context pointer. Other event codes are ignored; the count of 1 below shows that closing is
    // announced once.
    sub->AddHandler(&closing, [](std::int32_t code, void*, void*, void* context, bool*) {
        if (code == StorageClosing) ++*static_cast<int*>(context);
    });
    scriptedPrompter().expect(ui::IDOK, "QD Storage - streams/storages still open!");
    file->Close(0);
    EXPECT_EQ(closing, 1);
    EXPECT_FALSE(file->IsOpen());
    EXPECT_FALSE(sub->IsOpen());
    EXPECT_EQ(sub->OpenStream("x", 0, STG_NO_SIZE_HINT), nullptr);
    EXPECT_THROW(stream->Write("d", 1), FileException);
    char c;
    EXPECT_THROW(stream->Read(&c, 1), FileException);
    file.reset();  // the file goes before its stream and storage: nothing dangles
    stream.reset();
    sub.reset();
    EXPECT_EQ(Reopened(path), (Tree{{"S/", ""}, {"S/x", "abc"}}));
}

// The stream written here is never committed before the rename, so the test shows that a rename,
// whether it works or fails, carries pending changes along.
TEST(QdfStorage, RenameAndDestroyTheFile) {
    std::string path = PathIn("old.qdf");
    std::string moved = PathIn("new.qdf");
    clsQdfFile file;
    ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
    WriteStream(file, "s", "uncommitted");
    {
        auto stream = file.OpenStream("s", 0, STG_NO_SIZE_HINT);
        scriptedPrompter().expect(ui::IDOK, "Can't rename while streams or storages are open");
        EXPECT_FALSE(file.Rename(moved));
    }
    EXPECT_TRUE(file.Rename(moved));
    EXPECT_EQ(file.GetPath(), moved);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A rename that cannot be done is reported and keeps the file open where it is, changes and all.
    scriptedPrompter().expect(ui::IDOK, "Couldn't rename document file");
    EXPECT_FALSE(file.Rename(PathIn("no/such/folder/x.qdf")));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetPath(), moved);
    EXPECT_EQ(Snapshot(file), (Tree{{"s", "uncommitted"}}));
    file.Close(0);
    EXPECT_EQ(Reopened(moved), (Tree{{"s", "uncommitted"}}));

    ASSERT_TRUE(file.Open(moved, 0));
    EXPECT_TRUE(file.Destroy());
    EXPECT_FALSE(std::filesystem::exists(moved));
    // The first Destroy also closed the file, so there is nothing left for a second one to act on.
    EXPECT_FALSE(file.Destroy());
}

// The target must not be overwritten: the bytes of both files are compared after the refused
// rename. The session then writes and commits once more, to show that the refusal left the file
// object in working order.
TEST(QdfStorage, RenameOntoAnExistingFileFailsAndLeavesBoth) {
    const std::string path = PathIn("mine.qdf");
    const std::string other = PathIn("other.qdf");
    MakeFile(path, {{"s", "mine"}});
    MakeFile(other, {{"t", "theirs"}});
    const std::string mine = FileBytes(path);
    const std::string theirs = FileBytes(other);
    clsQdfFile file;
    ASSERT_TRUE(file.Open(path, 0));
    scriptedPrompter().expect(ui::IDOK, "Couldn't rename document file");
    EXPECT_FALSE(file.Rename(other));
    EXPECT_EQ(FileBytes(path), mine);
    EXPECT_EQ(FileBytes(other), theirs);
    // Still open at its own path, and usable there.
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetPath(), path);
    WriteStream(file, "u", "more");
    file.Close(0);
    EXPECT_EQ(Reopened(path), (Tree{{"s", "mine"}, {"u", "more"}}));
    EXPECT_EQ(FileBytes(other), theirs);
}

TEST(QdfStorage, FreeListDump) {
    std::string path = PathIn("f.qdf");
    MakeFile(path, {{"a", Pattern(100, 1)}, {"b", Pattern(200, 2)}});
    clsQdfFile file;
    ASSERT_TRUE(file.Open(path, 0));
    std::string dump = PathIn("free.txt");
    // Text that is already in the file shows that the dump appends to it instead of replacing it.
    SetFileBytes(dump, "before\r\n");
    ASSERT_TRUE(file.DumpFreeList(dump.c_str()));
    std::string expected = "before\r\n";
    for (const Extent& e : FreeExtents(file))
        expected += "Start " + std::to_string(e.start) + "  Size " + std::to_string(e.length) + "\r\n";
    expected += "---------------------\r\n";
    EXPECT_EQ(FileBytes(dump), expected);
    // Guards against a dump that passes simply because there was nothing to list. At least the
    // first root directory at 1024 is free, since the first commit wrote a larger one elsewhere.
    EXPECT_FALSE(FreeExtents(file).empty());
}

// ---- Damaged files ----

TEST(QdfDamage, DamagedFilesAreRefusedAndLeftAsTheyAre) {
    // A good file: a stream, a sub-storage with a stream; the offsets are read back so that
    // each case can damage one field.
    std::string path = PathIn("good.qdf");
    // The file holds one of each kind of reference: root directory, stream, sub-storage directory,
    // and a stream inside it. Each can then be pointed at another to make an overlap.
    MakeFile(path, {{"a", Pattern(3000, 1)}, {"S/", ""}, {"S/x", Pattern(2000, 2)}});
    const std::string good = FileBytes(path);
    const std::uint32_t root = U32(good, 8);
    // The root directory holds "a" and "S" in that order (by upper-cased name).
    const std::size_t entryA = root + 4;
    // Skips the entry for "a": 2 bytes of name length, 2 for the name and its zero, and 10 for
    // offset, length and flags. Within an entry with a one-letter name, the offset is thus at +4
    // and the length at +8, and the patches below use those positions.
    const std::size_t entryS = entryA + 2 + 2 + 10;
    const std::uint32_t subDir = U32(good, entryS + 4);

    // The string is taken by value, so each patch works on a copy and the good bytes stay intact
    // for the next case. Calls can be nested to damage two fields at once.
    auto put32 = [](std::string b, std::size_t at, std::uint32_t v) { return b.replace(at, 4, Le32(v)); };
    auto put16 = [](std::string b, std::size_t at, std::uint16_t v) { return b.replace(at, 2, Le16(v)); };
    struct Case {
        const char* what;
        std::string bytes;
        const char* report;
    };
    // The expected text tells where the damage is noticed. "damaged" comes from fields that make
    // no sense by themselves, while "Free list build failure!" comes from extents that overlap or
    // leave the file. Sixteen-bit 0xffff and 32-bit 0xfffffff0 are read as signed, -1 and -16. In
    // "two names alike" the 16-bit value of 'S' replaces both the letter and its zero, so the
    // first entry is also named "S".
    const Case cases[] = {
        {"header cut", good.substr(0, 600), "damaged"},
        {"root offset in the header", put32(good, 8, 16), "Couldn't mark header as free"},
        {"root offset past the end", put32(good, 8, static_cast<std::uint32_t>(good.size()) + 10), "damaged"},
        {"root offset negative", put32(good, 8, 0x80000000u), "damaged"},
        {"root directory cut", good.substr(0, root + 10), "damaged"},
        {"entry count too large", put32(good, root, 0x7fffffff), "damaged"},
        {"name length zero", put16(good, entryS, 0), "damaged"},
        {"name length negative", put16(good, entryS, 0xffff), "damaged"},
        {"name without its zero", put16(good, entryS, 1), "damaged"},
        {"stream past the end", put32(good, entryA + 2 + 2 + 4, 0x00100000), "Free list build failure!"},
        {"stream over the header", put32(good, entryA + 2 + 2, 10), "Free list build failure!"},
        {"stream over the root directory", put32(good, entryA + 2 + 2, root), "Free list build failure!"},
        {"stream at a negative offset", put32(good, entryA + 2 + 2, 0xfffffff0u), "Free list build failure!"},
        {"stream over the sub-storage's stream", put32(good, entryA + 2 + 2, U32(good, subDir + 4 + 4)),
         "Free list build failure!"},
        {"sub-storage is the root directory", put32(good, entryS + 4, root), "Free list build failure!"},
        {"sub-storage with no length", put32(good, entryS + 8, 0), "damaged"},
        {"sub-storage shorter than its directory", put32(good, entryS + 8, 10), "damaged"},
        {"two names alike", put16(good, entryA + 2, 'S'), "damaged"},
        {"directory in the header", put32(put32(good, entryS + 4, 8), entryS + 8, 0), "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFileBytes(path, c.bytes);
        scriptedPrompter().expect(ui::IDOK, c.report);
        clsQdfFile file;
        EXPECT_FALSE(file.Open(path, 0));
        EXPECT_FALSE(file.IsOpen());
        // The queued report has to be used up: a file refused silently fails here, even though
        // Open returned false.
        EXPECT_EQ(scriptedPrompter().pending(), 0u);
        EXPECT_EQ(FileBytes(path), c.bytes);
    }
}

TEST(QdfDamage, ASubStorageThatContainsItselfIsRefused) {
    // A hand-made file whose sub-storage's directory lists itself: the walk would not end.
    std::string bytes = Header(1024);
    // The root directory at 1024 has one entry, a sub-storage at 1024 with length 18. That is the
    // directory's own place and its true size (4 + 14), so the entry looks valid field by field,
    // and the overlap with the root itself is what gives it away.
    std::string dir = Le32(1) + DirEntry("S", 1024, 18, 1);
    bytes += dir;
    std::string path = PathIn("loop.qdf");
    SetFileBytes(path, bytes);
    scriptedPrompter().expect(ui::IDOK, "");
    clsQdfFile file;
    EXPECT_FALSE(file.Open(path, 0));
    EXPECT_EQ(FileBytes(path), bytes);
}

// ---- Crashes ----

namespace {

// Sessions of a document's life: each opens the file, changes it and closes it (a commit).
std::vector<std::function<void(clsQdfFile&)>> Sessions() {
    return {
        [](clsQdfFile& f) {
            WriteStream(f, "a", Pattern(300, 1));
            WriteStream(f, "b", Pattern(5000, 2));
            WriteStream(f, "e", "");
            auto s = f.OpenStorage("S", STG_OPEN_CREATE);
            WriteStream(*s, "c", Pattern(100, 3));
            s->OpenStorage("T", STG_OPEN_CREATE);
        },
        [](clsQdfFile& f) {
            auto a = f.OpenStream("a", 0, STG_NO_SIZE_HINT);
            a->Seek(10, platform::sys::File::begin);
            a->Write("changed", 7);
            auto b = f.OpenStream("b", 0, STG_NO_SIZE_HINT);
            // Appends 4000 bytes to the 5000 already committed. The next session cuts the
            // resulting 9000 to 100, so both directions are tried on committed data.
            b->Seek(0, platform::sys::File::end);
            std::string more = Pattern(4000, 4);
            b->Write(more.data(), 4000);
            auto s = f.OpenStorage("S", 0);
            s->RenameElement("c", "d");
            f.DestroyElement("e");
            WriteStream(f, "f", Pattern(20000, 5));
            auto u = f.OpenStorage("U", STG_OPEN_CREATE);
            WriteStream(*u, "g", Pattern(700, 6));
        },
        [](clsQdfFile& f) {
            f.DestroyElement("S");
            // "a" still exists at this point, so the rename also replaces an element.
            f.RenameElement("f", "a");
            f.OpenStream("b", 0, STG_NO_SIZE_HINT)->SetLength(100);
            auto u = f.OpenStorage("U", 0);
            auto g = u->OpenStream("g", 0, STG_NO_SIZE_HINT);
            g->Seek(0, platform::sys::File::end);
            g->Write("tail", 4);
        },
        [](clsQdfFile& f) {
            f.DestroyElement("*");
            WriteStream(f, "z", Pattern(12000, 7));
        },
    };
}

}  // namespace

// Runs the script once to learn how many file calls it makes and what tree each commit leaves,
// then once more for each call and each of four modes, with that call as the point of the crash.
// The result must be one of the two trees around the interrupted commit, never a mixture.
TEST(QdfCrash, EveryWriteInterruptedLeavesTheOldOrTheNewState) {
    const std::string path = PathIn("crash.qdf");
    const std::string start = PathIn("start.qdf");
    MakeFile(start, {});
    auto sessions = Sessions();

    // A run without faults gives the states and the file calls of the script.
    std::vector<Tree> states{Tree{}};
    int calls = 0;
    std::filesystem::copy_file(start, path, std::filesystem::copy_options::overwrite_existing);
    for (auto& session : sessions) {
        platform::sys::ScopedFaults counting;
        {
            clsQdfFile file;
            ASSERT_TRUE(file.Open(path, 0));
            session(file);
            file.Close(0);
        }
        // Added up before Reopened runs below, so its file calls can't enter the count; the
        // faulted runs contain no such extra opens, and the call numbers would no longer match.
        calls += counting.plan.total();
        states.push_back(Reopened(path));
    }
    ASSERT_GT(calls, 20);
    ASSERT_EQ(states.back(), (Tree{{"z", Pattern(12000, 7)}}));

    // Each call of the script fails or is cut, the process dies there, and a power cut may
    // take what was not flushed.
    for (int mode = 0; mode < 4; ++mode) {
        // The two low bits of the mode are independent: bit 0 cuts the call short instead of
        // failing it, bit 1 drops unflushed writes. Mode 3 does both.
        const bool cut = mode & 1;
        const bool loseUnflushed = mode & 2;
        for (int n = 1; n <= calls; ++n) {
            // Each run begins from the same bytes, as otherwise call n wouldn't be the same call
            // as in the counting run.
            std::filesystem::copy_file(start, path, std::filesystem::copy_options::overwrite_existing);
            std::size_t committed = 0;
            std::string faulted;
            {
                platform::sys::ScopedFaults faults({.failAt = n, .cut = cut});
                QuietReports quiet;
                try {
                    for (auto& session : sessions) {
                        clsQdfFile file;
                        ASSERT_TRUE(file.Open(path, 0));
                        session(file);
                        file.Close(0);
                        // Reached only if Close returned. When the fault hits inside Close, the
                        // commit may already be complete on disk while this count hasn't moved;
                        // that is why the check below also accepts the next state.
                        ++committed;
                    }
                } catch (const FileException&) {
                }
                // If the fault never fired, the run proved nothing, so it counts as a failure.
                // Calls are numbered from 1 and the log from 0, hence the n - 1 below.
                ASSERT_TRUE(faults.plan.faulted) << "call " << n;
                faulted = platform::sys::fileCallName(faults.plan.log[static_cast<std::size_t>(n) - 1].kind);
                // Done after the file object is gone and while the fault plan is still in place,
                // like a power cut that follows the death of the process.
                if (loseUnflushed) faults.loseUnflushedWrites();
            }
            SCOPED_TRACE("call " + std::to_string(n) + " (" + faulted + (cut ? ") cut" : ") failed") +
                         (loseUnflushed ? ", unflushed writes lost" : ""));
            // Reopening gives no report at all, and one whole state.
            clsQdfFile file;
            ASSERT_TRUE(file.Open(path, 0));
            Tree got = Snapshot(file);
            EXPECT_TRUE(got == states[committed] || got == states[committed + 1]) << "after " << committed << " commits";
            // Space taken by the interrupted session must be free again. Otherwise each crash
            // would leave bytes that nothing refers to and nothing can use.
            EXPECT_TRUE(FreeListIsUnreferenced(file));
            file.Close(0);
        }
    }
}

TEST(QdfCrash, AFailedCommitLeavesTheFileAsItWasAndIsPassedOn) {
    std::string path = PathIn("fc.qdf");
    MakeFile(path, {{"a", "old"}});
    std::string before = FileBytes(path);
    // Restricts the plan to write calls, so counting and failing ignore opens, flushes and the
    // rest.
    platform::sys::ScopedFaults faults({.kinds = platform::sys::fileCallBit(platform::sys::FileCall::write)});
    clsQdfFile file;
    ASSERT_TRUE(file.Open(path, 0));
    WriteStream(file, "a", "new");
    // Armed after the open and the session's own write, relative to what has been counted so far,
    // so the next write to reach the file fails.
    faults.plan.failAt = faults.plan.counted + 1;  // the first write of the commit
    // The exception goes on to the caller, but the file object still ends up closed, as the next
    // check shows. There is no second attempt to commit through the same object.
    EXPECT_THROW(file.Close(0), FileException);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Reopened(path), (Tree{{"a", "old"}}));
    // Only bytes the old state does not use were written.
    Parsed parsed = ParseQdf(FileBytes(path));
    // Comparing trees alone would miss a stray write that happened to be harmless, so each extent
    // the old state refers to is compared with its earlier bytes.
    for (const Extent& e : parsed.used)
        EXPECT_EQ(FileBytes(path).substr(e.start, e.length), before.substr(e.start, e.length));
}

namespace {

// The first life of a file: created, given a tree, closed (its first commit).
const Tree kFirstTree{{"a", Pattern(300, 1)}, {"S/", ""}, {"S/b", Pattern(6000, 2)}};

// Turns an Open that returns false into an exception. The crash loop then handles both ways of
// failing in one catch, and no assertion failure is recorded for a fault it caused on purpose.
void CreateAndFill(const std::string& path) {
    clsQdfFile file;
    if (!file.Open(path, STG_OPEN_CREATE)) throw FileException(FileException::genericException, 0, path);
    Build(file, kFirstTree);
    file.Close(0);
}

}  // namespace

// A new file is built under a temporary name and renamed into place, so the target path never
// shows a half-written file. After each interruption the path has to be usable again, and a
// leftover temporary must not stand in the way.
TEST(QdfCrash, ACreationCutShortNeverBlocksThePath) {
    const std::string path = PathIn("first.qdf");
    const std::string temp = clsQdfFile::CreationTempPath(path);
    int calls = 0;
    {
        platform::sys::ScopedFaults counting;
        CreateAndFill(path);
        calls = counting.plan.total();
    }
    ASSERT_GE(calls, 5);  // the temporary's creation, its writes and flush, the rename, the commit
    EXPECT_FALSE(std::filesystem::exists(temp));

    for (int mode = 0; mode < 4; ++mode) {
        const bool cut = mode & 1;
        const bool loseUnflushed = mode & 2;
        for (int n = 1; n <= calls; ++n) {
            // Only the target is removed. The temporary needs no clean-up here, because the end of
            // the previous round has checked that it is gone.
            std::filesystem::remove(path);
            std::string faulted;
            {
                platform::sys::ScopedFaults faults({.failAt = n, .cut = cut});
                QuietReports quiet;
                try {
                    CreateAndFill(path);
                } catch (const FileException&) {
                }
                ASSERT_TRUE(faults.plan.faulted) << "call " << n;
                faulted = platform::sys::fileCallName(faults.plan.log[static_cast<std::size_t>(n) - 1].kind);
                if (loseUnflushed) faults.loseUnflushedWrites();
            }
            SCOPED_TRACE("call " + std::to_string(n) + " (" + faulted + (cut ? ") cut" : ") failed") +
                         (loseUnflushed ? ", unflushed writes lost" : ""));
            // The target is missing or a whole file: empty, or as the first commit left it.
            if (std::filesystem::exists(path)) {
                const Tree got = Reopened(path);
                EXPECT_TRUE(got == Tree{} || got == kFirstTree) << got.size() << " elements";
            }
            // Creating again at the path works, clears the temporary and keeps a committed state.
            clsQdfFile file;
            ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
            // Both trees are allowed: the fault may have come before the first commit took effect,
            // or after it.
            const Tree got = Snapshot(file);
            EXPECT_TRUE(got == Tree{} || got == kFirstTree);
            EXPECT_TRUE(FreeListIsUnreferenced(file));
            file.Close(0);
            EXPECT_FALSE(std::filesystem::exists(temp));
        }
    }
}

TEST(QdfCrash, ACreateNeverOverwritesACommittedState) {
    // A create at a path that holds a document opens it; cut at any call, the document keeps
    // its state or the session's.
    const std::string path = PathIn("kept.qdf");
    const std::string start = PathIn("kept-start.qdf");
    MakeFile(start, {{"old", Pattern(5000, 3)}});
    // The states are taken from a clean reopen instead of being written out again, and the
    // expected new state is the old one plus the single stream the session adds.
    const Tree before = Reopened(start);
    Tree after = before;
    after["new"] = "session";
    // Opens with the create flag although the document exists. The flag must have no effect on a
    // valid file, even when a file call fails on the way.
    auto session = [&] {
        clsQdfFile file;
        if (!file.Open(path, STG_OPEN_CREATE)) throw FileException(FileException::genericException, 0, path);
        WriteStream(file, "new", "session");
        file.Close(0);
    };
    std::filesystem::copy_file(start, path, std::filesystem::copy_options::overwrite_existing);
    int calls = 0;
    {
        platform::sys::ScopedFaults counting;
        session();
        calls = counting.plan.total();
    }
    // Makes sure that the session without faults gives the expected state; the check in the loop
    // would otherwise accept the old state each time and hide a session that does nothing.
    ASSERT_EQ(Reopened(path), after);
    for (const bool cut : {false, true}) {
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE("call " + std::to_string(n) + (cut ? " cut" : " failed"));
            std::filesystem::copy_file(start, path, std::filesystem::copy_options::overwrite_existing);
            {
                platform::sys::ScopedFaults faults({.failAt = n, .cut = cut});
                QuietReports quiet;
                try {
                    session();
                } catch (const FileException&) {
                }
                // Unflushed writes are lost in each run here, so anything the commit relies on has
                // to have been flushed before the header leads to it.
                faults.loseUnflushedWrites();
            }
            clsQdfFile file;
            ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
            const Tree got = Snapshot(file);
            EXPECT_TRUE(got == before || got == after);
            file.Close(0);
        }
    }
}

// Tells a creation that never finished from a file that may hold someone's data. Content that is a
// proper beginning of the new file's own image, or all zeros, can't hold anything committed and is
// replaced; anything else is refused and kept.
TEST(QdfCrash, LeftoversOfACreation) {
    // The complete image of a new file is 1028 bytes. The cut cases are prefixes of it: 600 ends
    // inside the header, 1024 right after it, and 1026 halfway through the entry count.
    const std::string image = Header(1024) + Le32(0);
    const std::string path = PathIn("left.qdf");
    const std::string temp = clsQdfFile::CreationTempPath(path);
    struct Case {
        const char* what;
        std::string bytes;
        bool made;  // a create makes a new file there; else the file is refused and left as it is
    };
    std::string damaged = image + Pattern(100, 4);
    // The file is 1128 bytes long, so a root at 5000 lies past its end. Since the offset isn't the
    // 1024 of a new file, a commit must have happened, and the damage may not be taken for an
    // unfinished creation.
    damaged.replace(8, 4, Le32(5000));  // a committed root directory that is gone
    const Case cases[] = {
        {"empty", "", true},
        {"part of the magic", "QDO", true},
        {"part of the header", image.substr(0, 600), true},
        {"the header alone", image.substr(0, 1024), true},
        {"a torn root directory", image.substr(0, 1026), true},
        {"zeros a power cut left", std::string(1024, '\0'), true},
        {"a foreign short file", "text", false},
        {"a header that is not the new file's", Header(2000).substr(0, 1024), false},
        {"a committed state that is damaged", damaged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFileBytes(path, c.bytes);
        {
            // Without create, and read-only, nothing is made.
            QuietReports quiet;
            clsQdfFile file;
            EXPECT_FALSE(file.Open(path, 0));
            EXPECT_FALSE(file.Open(path, STG_OPEN_CREATE | STG_OPEN_READONLY));
            EXPECT_EQ(FileBytes(path), c.bytes);
        }
        // A temporary a crash left beside the target is cleared whatever it holds.
        SetFileBytes(temp, "stale");
        QuietReports quiet;
        clsQdfFile file;
        EXPECT_EQ(file.Open(path, STG_OPEN_CREATE), c.made);
        if (c.made) {
            EXPECT_EQ(Snapshot(file), Tree{});
            file.Close(0);
            // A close without changes leaves the file exactly as the creation wrote it.
            EXPECT_EQ(FileBytes(path), image);
            EXPECT_FALSE(std::filesystem::exists(temp));
        } else {
            EXPECT_EQ(FileBytes(path), c.bytes);
        }
        // The refused cases may leave the temporary in place. It has to go before the next case
        // and also before the link is made below, because create_symlink fails if the name is
        // taken.
        std::filesystem::remove(temp);
    }
    // A temporary that is a link is removed, never followed.
    const std::string other = PathIn("other.txt");
    SetFileBytes(other, "keep");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(other, temp);
    clsQdfFile file;
    ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
    file.Close(0);
    EXPECT_EQ(FileBytes(other), "keep");
    EXPECT_FALSE(std::filesystem::exists(temp));
    // Needed besides the check above: exists() follows a link and would also give false for one
    // whose target is missing, while is_symlink looks at the link itself.
    EXPECT_FALSE(std::filesystem::is_symlink(temp));
}

// ---- Random work against a model ----

namespace {

// Mirrors a document as one flat sorted map: "S1/N/" is a storage and "S1/a" a stream. Keys here
// are case-sensitive although the file's names aren't, so the names used by the test must differ
// by more than case.
struct Model {
    Tree tree;

    static std::string Dir(const std::string& storage) { return storage.empty() ? "" : storage + "/"; }
    // Handles streams and storages alike. The exact key removes a stream; for a storage,
    // everything that starts with "name/" lies together in the sorted map, beginning at
    // lower_bound, so the loop stops at the first key without the prefix.
    void RemoveElement(const std::string& dir, const std::string& name) {
        tree.erase(dir + name);
        std::string prefix = dir + name + "/";
        for (auto it = tree.lower_bound(prefix); it != tree.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
            it = tree.erase(it);
    }
    // Collects the moved entries under their new keys first, then removes both the source and
    // whatever had the target name, and inserts last. Inserting before the removal would wipe out
    // the entries just moved.
    void Rename(const std::string& dir, const std::string& from, const std::string& to) {
        Tree moved;
        std::string prefix = dir + from + "/";
        for (auto& [key, value] : tree) {
            if (key == dir + from) moved[dir + to] = value;
            else if (key.compare(0, prefix.size(), prefix) == 0) moved[dir + to + "/" + key.substr(prefix.size())] = value;
        }
        RemoveElement(dir, from);
        RemoveElement(dir, to);
        tree.insert(moved.begin(), moved.end());
    }
    bool Has(const std::string& dir, const std::string& name) const {
        return tree.count(dir + name) || tree.count(dir + name + "/");
    }
};

}  // namespace

// Applies the same random operation to the file and to the model, with checks after a step and at
// each reopen. The seed is named in the trace, so a failing sequence can be run again.
TEST(QdfRandom, OperationsAgainstAModel) {
    // "N" and "S2" are also names of storages in the second list, so removals and renames hit
    // whole sub-trees, and a stream can take a name that is later wanted for a storage.
    const char* names[] = {"a", "b", "c", "N", "S2"};
    const char* storages[] = {"", "S1", "S2", "S1/N"};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string path = PathIn(("rand" + std::to_string(seed) + ".qdf").c_str());
        std::mt19937 rng(seed);
        Model model;
        auto file = std::make_unique<clsQdfFile>();
        ASSERT_TRUE(file->Open(path, STG_OPEN_CREATE));
        for (int step = 0; step < 250; ++step) {
            std::string where = storages[rng() % 4];
            std::string dir = Model::Dir(where);
            std::string name = names[rng() % 5];
            // Open the storage (making its parents as the model needs them).
            std::vector<std::unique_ptr<clsStorage>> chain;
            clsStorage* storage = file.get();
            std::string sofar;
            bool reachable = true;
            // Takes the path apart at the slashes. For "S1/N" the first round opens "S1" and moves
            // to index 3; the second finds no slash, opens "N" and leaves the loop. For the root
            // the loop doesn't run at all.
            for (std::size_t at = 0; !where.empty() && at <= where.size();) {
                std::size_t slash = where.find('/', at);
                std::string part = where.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
                if (model.tree.count(sofar + part) && !model.tree.count(sofar + part + "/")) {
                    reachable = false;  // a stream has that name
                    break;
                }
                chain.push_back(storage->OpenStorage(part.c_str(), STG_OPEN_CREATE));
                ASSERT_TRUE(chain.back()) << sofar + part;
                // The bare lookup adds the storage to the model with an empty value, because the
                // call above may have just created it in the file.
                model.tree[sofar + part + "/"];
                storage = chain.back().get();
                sofar += part + "/";
                if (slash == std::string::npos) break;
                at = slash + 1;
            }
            // A storage opened on the way stays in both the file and the model, so skipping the
            // rest of the step leaves them equal.
            if (!reachable) continue;
            bool isStorage = model.tree.count(dir + name + "/") > 0;
            switch (rng() % 8) {
            case 0:
            case 1:
            case 2: {  // write somewhere in a stream
                if (isStorage) break;
                auto stream = storage->OpenStream(name.c_str(), STG_OPEN_CREATE, STG_NO_SIZE_HINT);
                ASSERT_TRUE(stream);
                std::string& content = model.tree[dir + name];
                std::size_t at = rng() % (content.size() + 100);
                std::string bytes = Pattern(rng() % 9000, static_cast<unsigned>(rng()));
                stream->Seek(static_cast<std::int64_t>(at), platform::sys::File::begin);
                stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
                // A write of no bytes past the end doesn't lengthen the stream, so the model
                // changes only for real data. The gap is filled with zeros first; then, with 10
                // bytes of content and 5 written at 8, two are replaced and three added, giving
                // 13.
                if (!bytes.empty()) {
                    if (content.size() < at) content.resize(at, '\0');
                    content.replace(at, std::min(bytes.size(), content.size() - at), bytes);
                }
                break;
            }
            case 3: {  // cut or lengthen
                if (isStorage || !model.tree.count(dir + name)) break;
                auto stream = storage->OpenStream(name.c_str(), 0, STG_NO_SIZE_HINT);
                std::string& content = model.tree[dir + name];
                std::size_t length = rng() % (content.size() + 2000);
                stream->SetLength(length);
                content.resize(length, '\0');
                break;
            }
            case 4:  // remove
                // The answer is compared before the model is changed in the next line, while Has
                // still tells whether the element was there.
                EXPECT_EQ(storage->DestroyElement(name.c_str()), model.Has(dir, name));
                model.RemoveElement(dir, name);
                break;
            case 5: {  // rename, perhaps onto another element
                std::string to = names[rng() % 5];
                EXPECT_EQ(storage->RenameElement(name.c_str(), to.c_str()), model.Has(dir, name));
                // Renaming an element to its own name succeeds but changes nothing, so the model
                // is left alone.
                if (model.Has(dir, name) && to != name) model.Rename(dir, name, to);
                break;
            }
            case 6:  // a commit with the file still open
                chain.clear();
                file->Commit(rng() % 2);
                break;
            case 7:  // close and reopen
                chain.clear();
                file->Close(rng() % 2);
                file = std::make_unique<clsQdfFile>();
                ASSERT_TRUE(file->Open(path, 0));
                ASSERT_EQ(Snapshot(*file), model.tree) << "step " << step;
                ASSERT_TRUE(FreeListIsUnreferenced(*file));
                break;
            }
            // Closes the storages before the free list is looked at, also on the paths that
            // haven't cleared them yet.
            chain.clear();
            ASSERT_TRUE(FreeListSparesCommitted(*file)) << "step " << step;
        }
        file->Close(0);
        EXPECT_EQ(Reopened(path), model.tree);
    }
}

// A commit can also be started by the class itself when the last open element goes away. After it,
// streams written earlier in the session count as committed and have to move again on their next
// write.
TEST(QdfRandom, AutoCommitLeavesNothingOwned) {
    std::string path = PathIn("auto.qdf");
    std::string original = Pattern(3000, 8);
    clsQdfFile file;
    ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
    auto stream = file.OpenStream("x", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
    stream->Write(original.data(), 3000);
    auto& entry = static_cast<clsQdfStream&>(*stream).GetEntry();
    EXPECT_TRUE(entry.owned);
    // The commit waits until nothing is open, so this stream mustn't be held during the loop
    // below.
    stream.reset();
    // More than 7000 cached directories and nothing open: the last close commits by itself.
    std::string before = FileBytes(path).substr(0, 1024);
    {
        auto parent = file.OpenStorage("Many", STG_OPEN_CREATE);
        // Each sub-storage is opened and released at once, but the parent stays open until the
        // block ends, so that is the moment at which the commit can happen.
        for (int i = 0; i < 7001; ++i) parent->OpenStorage(("s" + std::to_string(i)).c_str(), STG_OPEN_CREATE);
    }
    // A commit writes a new root offset, so a changed header shows that one took place without any
    // call to Commit or Close.
    EXPECT_NE(FileBytes(path).substr(0, 1024), before);
    EXPECT_LE(file.GetCacheSize(), QDF_CACHE_TRIM_ABOVE);
    Parsed parsed = ParseQdf(FileBytes(path));
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.tree["x"], original);
    EXPECT_EQ(parsed.tree.count("Many/s7000/"), 1u);

    // What the auto-commit wrote is not written in place afterwards.
    stream = file.OpenStream("x", 0, STG_NO_SIZE_HINT);
    stream->Write("Z", 1);
    // The file on disk still gives the old content after the write. Had the entry kept its owned
    // mark from before the commit, the new byte could have gone into committed room.
    EXPECT_EQ(ParseQdf(FileBytes(path)).tree["x"], original);
    stream.reset();
    file.m_bCommitOnClose = false;  // as if the program died here
    file.Close(0);
    Tree reopened = Reopened(path);
    EXPECT_EQ(reopened["x"], original);
}

// ---- The page cache ----

// Streams kept open across commits are written, cut, destroyed, flushed and read at random,
// while commits drop the pages and reverts (a close without commit) go back to the last
// commit: every read answers what the model holds, whichever pages the cache kept, evicted
// or has not written out yet; after a flush each open stream's bytes are in the file, and
// after every commit, close and revert the file itself holds the model's committed tree. A
// rename (which closes and reopens the data file) keeps every change.
TEST(QdfPageCache, ReadsAgreeWithAModelThroughWritesCommitsAndReverts) {
    std::string path = PathIn("pages.qdf");
    const std::string otherPath = PathIn("pages-renamed.qdf");
    // A rename onto an existing file is refused, so a file left at the second name would make the
    // first rename step fail.
    std::filesystem::remove(otherPath);
    const char* names[] = {"a", "b", "c", "S\\d", "big"};
    // Holds streams by path, with a backslash between storage and stream as OpenStreamByPath takes
    // it. The separate reader uses forward slashes, so names are converted before comparing.
    std::map<std::string, std::string> model;
    // The streams of the file on disk, read by the independent reader, against the model.
    auto onDiskAgrees = [&](const std::map<std::string, std::string>& want) -> ::testing::AssertionResult {
        Parsed parsed = ParseQdf(FileBytes(path));
        if (!parsed.ok) return ::testing::AssertionFailure() << "the file does not parse";
        // Storages and empty streams are left out on both sides. Looking up a name adds an empty
        // entry to the model even when the file has no such stream, and opening a stream for
        // reading may create an empty one, so the two can differ there without any data being
        // wrong.
        std::map<std::string, std::string> got;
        for (const auto& [name, bytes] : parsed.tree)
            if (name.back() != '/' && !bytes.empty()) got[name] = bytes;
        std::map<std::string, std::string> expected;
        for (const auto& [name, bytes] : want) {
            std::string key = name;
            std::replace(key.begin(), key.end(), '\\', '/');
            if (!bytes.empty()) expected[key] = bytes;
        }
        if (got == expected) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the file holds other streams than the model";
    };
    auto file = std::make_unique<clsQdfFile>();
    ASSERT_TRUE(file->Open(path, STG_OPEN_CREATE));
    // More pages than the cache holds, so that reads of it evict.
    model["big"] = Pattern(QDF_PAGE_SIZE * (QDF_PAGE_CACHE_PAGES + 64) + 100, 5);
    {
        auto big = file->OpenStream("big", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
        big->Write(model["big"].data(), static_cast<std::uint32_t>(model["big"].size()));
    }
    file->Commit(0);
    std::map<std::string, std::string> committed = model;
    std::map<std::string, std::unique_ptr<File>> open;
    // Opens a stream on first use and then hands out the same object, so that it lives across
    // commits. The reference is valid until the entry is erased from the map or the map is
    // cleared.
    auto streamOf = [&](const std::string& name) -> File& {
        std::unique_ptr<File>& s = open[name];
        if (!s) s = OpenStreamByPath(file.get(), name, STG_OPEN_CREATE);
        return *s;
    };
    std::mt19937 rng(11);
    for (int step = 0; step < 3000; ++step) {
        const std::string name = names[rng() % 5];
        const std::string& content = model[name];  // a stream not there reads as empty
        switch (rng() % 15) {
        case 0:
        case 1:
        case 2: {  // write, mostly a few bytes, sometimes past the reads the cache takes
            // The position may lie up to 49 bytes past the end, so some writes leave a gap that
            // has to read as zeros.
            const std::size_t at = rng() % (content.size() + 50);
            const std::size_t n = rng() % 4 == 0 ? rng() % 20000 : rng() % 64;
            const std::string bytes = Pattern(n, static_cast<unsigned>(step));
            File& s = streamOf(name);
            s.Seek(static_cast<std::int64_t>(at), File::begin);
            s.Write(bytes.data(), static_cast<std::uint32_t>(n));
            std::string& c = model[name];
            if (n > 0) {
                if (c.size() < at) c.resize(at, '\0');
                c.replace(at, std::min(n, c.size() - at), bytes);
            }
            break;
        }
        case 11: {  // flush: the stream's bytes are in the file, where its entry says
            // A flush goes through an open stream, so a name without one is skipped.
            if (!open.count(name)) break;
            File& s = streamOf(name);
            s.Flush();
            EXPECT_EQ(file->GetDirtyPageCount(), 0u);
            const clsQdfDirEntry& entry = static_cast<clsQdfStream&>(s).GetEntry();
            // Reads the raw file at the entry's offset instead of parsing it: the directory on
            // disk still describes the last commit and may not know this placement yet.
            ASSERT_EQ(FileBytes(path).substr(static_cast<std::size_t>(entry.offset), entry.length), model[name])
                << "step " << step << ": " << name;
            break;
        }
        case 3:
        case 4:
        case 5:
        case 6:
        case 12:
        case 13: {  // read
            const std::size_t at = rng() % (content.size() + 10);
            const std::size_t n = rng() % 5 == 0 ? rng() % 12000 : rng() % 600;
            File& s = streamOf(name);
            std::string got(n, '\0');
            s.Seek(static_cast<std::int64_t>(at), File::begin);
            got.resize(s.Read(got.data(), static_cast<std::uint32_t>(n)));
            // At or past the end a read gives nothing. The test on the position is also needed
            // because substr throws for a start beyond the end.
            const std::string want = at < content.size() ? content.substr(at, n) : std::string();
            ASSERT_EQ(got, want) << "step " << step << ": " << name << " at " << at << ", " << n << " bytes";
            break;
        }
        case 7: {  // cut or lengthen
            const std::size_t length = rng() % (content.size() + 3000);
            streamOf(name).SetLength(length);
            model[name].resize(length, '\0');
            break;
        }
        case 8:  // destroy: its room is given to the next streams that need some
            // The large stream is never destroyed, although a change of length may still shorten
            // it.
            if (name == "big") break;
            // Drops the held object first, or streamOf would later hand out a stream whose element
            // is gone.
            open.erase(name);
            DestroyElementByPath(file.get(), name);
            model.erase(name);
            break;
        case 9:  // commit with the streams open
            file->Commit(static_cast<std::uint16_t>(rng() % 2));
            // A commit leaves no pages behind, so the reads that follow through the streams still
            // open must fetch their bytes from the file again.
            EXPECT_EQ(file->GetCachedPageCount(), 0u);
            committed = model;
            ASSERT_TRUE(onDiskAgrees(committed)) << "step " << step;
            break;
        case 10: {  // revert, or close and reopen
            open.clear();
            const bool revert = rng() % 2 == 0;
            // Closing without a commit is how the test throws away a session. The model then goes
            // back to its last committed copy, and a new file object is opened on the result.
            file->m_bCommitOnClose = !revert;
            file->Close(0);
            if (revert) model = committed;
            else committed = model;
            ASSERT_TRUE(onDiskAgrees(committed)) << "step " << step;
            file = std::make_unique<clsQdfFile>();
            ASSERT_TRUE(file->Open(path, 0));
            break;
        }
        case 14: {  // rename, with changes waiting in the pages: every stream reads as before
            // A rename is refused while streams are open, so all of them are closed; their changes
            // may still be waiting in the pages.
            open.clear();
            const std::string to = path == otherPath ? PathIn("pages.qdf") : otherPath;
            ASSERT_TRUE(file->Rename(to));
            // The comparison with the disk reads this variable by reference, so it has to follow
            // the file to its new name.
            path = to;
            for (const auto& [n, bytes] : model) {
                std::unique_ptr<File> s = OpenStreamByPath(file.get(), n, 0);
                // A stream that isn't in the file counts as empty, matching the empty entries that
                // lookups leave in the model.
                ASSERT_EQ(s ? ReadAll(*s) : std::string(), bytes) << "step " << step << ": " << n;
            }
            break;
        }
        }
        // Checked after each step, so the limit holds through long writes and reads, not just at
        // the end.
        ASSERT_LE(file->GetCachedPageCount(), QDF_PAGE_CACHE_PAGES);
    }
    open.clear();
    file->Close(0);
}

// A small write waits in the pages (the file gets it at the next flush, commit or eviction),
// so a write-back that fails or is cut fails that flush, commit or read: the pages keep the
// changes, reads still answer them, nothing is lost, and the next try writes them out.
TEST(QdfPageCache, AFailedWriteBackKeepsTheChanges) {
    // The four ways in which waiting changes reach the file. The first three pass the failure on
    // as an exception; a rename reports it and returns false.
    enum class When { flush, commit, eviction, rename };
    const struct {
        When when;
        bool cut;
    } cases[] = {{When::flush, false},    {When::flush, true},    {When::commit, false}, {When::commit, true},
                 {When::eviction, false}, {When::eviction, true}, {When::rename, false}, {When::rename, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << static_cast<int>(c.when) << (c.cut ? " cut" : " failed"));
        const std::string path = PathIn("writeback.qdf");
        std::filesystem::remove(path);
        auto plan = std::make_shared<FaultPlan>();
        // The file gets its disk access through the plan, which counts the calls and can be armed
        // later. Sharing the pointer lets the test change the plan while the file is open.
        clsQdfFile file(Faulty(plan));
        ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
        // More pages than the cache holds, for the eviction.
        std::string wantBig = Pattern(QDF_PAGE_SIZE * (QDF_PAGE_CACHE_PAGES + 8), 9);
        WriteStream(file, "big", wantBig);
        auto stream = file.OpenStream("x", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
        std::string want = Pattern(10000, 1);
        stream->Write(want.data(), 10000);
        // Reads the stream as ten pieces of 1000 bytes rather than in one long read. It captures
        // the stream variable by reference, so it still works after the rename case has closed and
        // reopened the stream.
        auto readAll = [&] {
            std::string got;
            for (std::uint32_t at = 0; at < 10000; at += 1000) {
                char piece[1000];
                stream->Seek(at, File::begin);
                got.append(piece, stream->Read(piece, 1000));
            }
            return got;
        };
        ASSERT_EQ(readAll(), want);
        const int writes = plan->writes;
        const std::string after = Pattern(3000, 2);
        stream->Seek(100, File::begin);
        stream->Write(after.data(), 3000);
        want.replace(100, 3000, after);
        EXPECT_EQ(plan->writes, writes);  // not yet in the file
        EXPECT_GT(file.GetDirtyPageCount(), 0u);
        ASSERT_EQ(readAll(), want);

        plan->cut = c.cut;
        // Set relative to the writes already made, so the next one to reach the file fails,
        // whichever operation causes it.
        plan->failAt = plan->writes + 1;
        switch (c.when) {
        case When::flush: EXPECT_THROW(stream->Flush(), FileException); break;
        case When::commit: EXPECT_THROW(file.Commit(0), FileException); break;
        case When::eviction: {
            // A byte into every page: once every page held has changes, one is written out.
            auto big = file.OpenStream("big", 0, STG_NO_SIZE_HINT);
            auto changeEveryPage = [&] {
                for (std::size_t at = 0; at < wantBig.size(); at += QDF_PAGE_SIZE) {
                    big->Seek(static_cast<std::int64_t>(at), File::begin);
                    big->Write("e", 1);
                    // Recorded only after the write has returned. The write that throws must
                    // therefore have changed nothing, or the final comparison of the whole stream
                    // would fail.
                    wantBig[at] = 'e';
                }
            };
            EXPECT_THROW(changeEveryPage(), FileException);
            break;
        }
        case When::rename: {  // reported; the file stays open where it was
            // Closed because a rename with an open stream would be refused for that reason and
            // never get as far as writing the pages.
            stream.reset();
            const std::string to = PathIn("writeback-renamed.qdf");
            QuietReports quiet;
            EXPECT_FALSE(file.Rename(to));
            EXPECT_TRUE(Saw(quiet, "Couldn't rename document file"));
            EXPECT_TRUE(file.IsOpen());
            EXPECT_FALSE(std::filesystem::exists(to));
            stream = file.OpenStream("x", 0, STG_NO_SIZE_HINT);
            break;
        }
        }
        // The failed write must not mark its page as written; pages that still count as changed
        // are what the next attempt works from.
        EXPECT_GT(file.GetDirtyPageCount(), 0u);
        // The disk works again: nothing was lost, and the next try writes the changes out.
        plan->dead = false;
        plan->failAt = 0;
        // Checked before the close, so the answer comes from the still open file and not from a
        // state that was just written out.
        ASSERT_EQ(readAll(), want);
        stream.reset();
        file.Close(0);
        EXPECT_EQ(Reopened(path), (Tree{{"big", wantBig}, {"x", want}}));
    }
}

// Small reads of the same bytes reach the file once (one positioned read of a page); a
// commit drops the pages; long reads go to the file each time.
TEST(QdfPageCache, RepeatedReadsReachTheFileOnce) {
    const std::string path = PathIn("once.qdf");
    auto plan = std::make_shared<FaultPlan>();
    plan->failReadAt = 1 << 30;  // counts reads, fails none
    clsQdfFile file(Faulty(plan));
    ASSERT_TRUE(file.Open(path, STG_OPEN_CREATE));
    const std::string bytes = Pattern(20000, 3);
    WriteStream(file, "x", bytes);
    // Drops the pages left from writing, so the count below starts with nothing cached.
    file.Commit(0);
    auto stream = file.OpenStream("x", STG_OPEN_READONLY, STG_NO_SIZE_HINT);
    std::mt19937 rng(4);
    auto probe = [&](std::uint32_t at, std::uint32_t n) {
        std::string got(n, '\0');
        stream->Seek(at, File::begin);
        got.resize(stream->Read(got.data(), n));
        return got == bytes.substr(at, n);
    };
    // Only differences of this counter are used, since opening and writing the file may have made
    // reads of their own.
    int reads = plan->reads;
    for (int i = 0; i < 200; ++i) {
        // The highest start is 5991, and eight bytes from there end at 5998, so each probe stays
        // within the first 6000 bytes.
        const std::uint32_t at = static_cast<std::uint32_t>(rng() % 5992);
        ASSERT_TRUE(probe(at, 8)) << at;
    }
    // Its first 6000 bytes touch at most three pages.
    EXPECT_GE(plan->reads - reads, 2);
    EXPECT_LE(plan->reads - reads, 3);
    file.Commit(0);
    EXPECT_EQ(file.GetCachedPageCount(), 0u);
    reads = plan->reads;
    ASSERT_TRUE(probe(0, 8));
    ASSERT_TRUE(probe(0, 8));
    // The first probe after the commit fetches the page and the second is answered from it, so two
    // probes cost one read.
    EXPECT_EQ(plan->reads - reads, 1);
    reads = plan->reads;
    // One byte above the limit for cached reads, so neither call uses the pages nor leaves them
    // filled for the other, and each costs a read.
    ASSERT_TRUE(probe(0, QDF_PAGE_READ_MAX + 1));
    ASSERT_TRUE(probe(0, QDF_PAGE_READ_MAX + 1));
    EXPECT_EQ(plan->reads - reads, 2);
    stream.reset();
}
