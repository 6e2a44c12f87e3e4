// The buffered file's modes and seeks over a real file, and the DGN element reader over
// generated files, a file GDAL wrote, and damaged files.
#include "modules/common/DGNFILE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "modules/common/tests/dgn_fixture.h"
#include "platform/testing/testing.h"

using dgnfixture::Bytes;
using dgnfixture::Look;
using dgnfixture::Writer;
using platform::sys::File;

namespace {

std::string TestPath(const std::string& name) { return (platform::testing::testHome() / "dgn" / name).string(); }

// The stream is a temporary, so it is flushed and closed before the path is returned, and a caller
// can open or measure the file at once. A file already there under that name is truncated, which
// lets the damaged cases share one name.
std::string WriteBytes(const std::string& name, const std::string& bytes) {
    const std::string path = TestPath(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// An inner file that counts the seeks and reads that reach it.
class CountingFile : public File {
public:
    // Both overrides count first and forward after, so a call that fails in File is counted too.
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override {
        ++seeks;
        return File::Seek(offset, from);
    }
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        ++reads;
        return File::Read(buffer, count);
    }
    int seeks = 0, reads = 0;
};

// A buffered file that shows its buffer.
struct ExposedFile : clsBufferedFile {
    using clsBufferedFile::clsBufferedFile;
    const std::uint8_t* Buffer() const { return m_pBuffer; }
};

// What one pass over a file saw: the element types in file order, the end marker's included, and
// the sum of the linkages over those elements.
struct Walk {
    std::vector<int> types;
    std::size_t linkages = 0;
    bool ended = false;  // the end marker was read
};
// Reads from the current position to the end marker, the end of the data or the first element that
// ReadElement refuses; only the marker sets ended. The caller owns body, and ReadElement may grow
// it, so body.data() has to be taken anew after each read. The bytes that belong to the element
// are the first length ones, not body.size().
Walk WalkFile(clsDGNFile& file, std::vector<std::uint8_t>& body) {
    Walk walk;
    std::uint8_t header[dgn::HEADER_SIZE];
    std::uint32_t length = 0;
    // The guard stops the walk after 100000 elements, so a reader that failed to advance would
    // fail a test rather than hang it.
    for (int guard = 0; guard < 100000 && file.HasMoreData(); ++guard) {
        if (!file.ReadElement(header, body, length)) break;
        const dgn::ElementHeader h = dgn::ParseHeader(header);
        walk.types.push_back(h.Type());
        walk.linkages += dgn::WalkLinkages(dgn::clsElementView(header, body.data(), length)).size();
        if (h.Type() == dgn::END_OF_DESIGN) {
            walk.ended = true;
            break;
        }
    }
    return walk;
}

}  // namespace

// The cases run in table order over one shared plain.bin. In each, the inner files are declared
// before the buffered ones and so destroyed after them: a buffered file never outlives the file it
// wraps.
TEST(BufferedFile, StatedCasesOverARealFile) {
    // Longer than the static block, so a seek can leave the buffer.
    std::string bytes(40000, 0);
    // The pattern repeats every 251 bytes, which does not divide a power of two, so data taken
    // from the wrong buffer block shows up as a wrong byte: offset 0 holds 0, but offset 16384
    // holds 69.
    for (int i = 0; i < 40000; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i % 251);
    const std::string path = WriteBytes("plain.bin", bytes);
    struct Case {
        const char* what;
        // ASSERT macros need a function returning void, and a failed one leaves just this lambda,
        // so the remaining cases still run.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"two files at once: the first has the static block, the second one of the heap",
         [&] {
             File a, b, c;
             ASSERT_TRUE(a.Open(path, File::modeRead));
             ASSERT_TRUE(b.Open(path, File::modeRead));
             ASSERT_TRUE(c.Open(path, File::modeRead));
             // Held by pointer so that it can be destroyed halfway through the case, while second
             // is still alive and keeps its own block.
             auto first = std::make_unique<ExposedFile>(&a);
             ExposedFile second(&b);
             const std::uint8_t* shared = first->Buffer();
             EXPECT_NE(second.Buffer(), shared);
             first.reset();  // gives the static block back
             ExposedFile third(&c);
             EXPECT_EQ(third.Buffer(), shared);
         }},
        {"a request of 16385 bytes is a heap block",
         [] {
             // The size is passed as a variable and checked again after the call: a request above
             // the static block's size must come back unchanged.
             std::int32_t size = FILE_BUFFER_SIZE + 1;
             std::uint8_t* big = AcquireFileBuffer(size);
             std::int32_t small = FILE_BUFFER_SIZE;
             std::uint8_t* shared = AcquireFileBuffer(small);  // still free for the next user
             EXPECT_EQ(size, FILE_BUFFER_SIZE + 1);
             EXPECT_NE(big, shared);
             ReleaseFileBuffer(shared);
             ReleaseFileBuffer(big);
         }},
        {"a seek inside the buffered bytes does not touch the inner file",
         [&] {
             CountingFile inner;
             ASSERT_TRUE(inner.Open(path, File::modeRead));
             clsBufferedFile file(&inner, 64);
             char c[10];
             ASSERT_EQ(file.Read(c, 10), 10u);
             // The counts are taken after the first read, because that read has to reach the inner
             // file to fill the buffer.
             const int seeks = inner.seeks, reads = inner.reads;
             EXPECT_EQ(file.Seek(50, File::begin), 50u);
             // Relative to the logical position, 50 - 45 = 5, and not to where the inner file
             // stands after filling the buffer. The byte at offset 5 is 5, which proves the
             // position.
             EXPECT_EQ(file.Seek(-45, File::current), 5u);
             ASSERT_EQ(file.Read(c, 1), 1u);
             EXPECT_EQ(c[0], 5);
             EXPECT_EQ(inner.seeks, seeks);
             EXPECT_EQ(inner.reads, reads);
             EXPECT_EQ(file.Seek(30000, File::begin), 30000u);  // past the buffer: the inner file moves
             EXPECT_GT(inner.seeks, seeks);
             ASSERT_EQ(file.Read(c, 1), 1u);
             // 30000 % 251 is 131, above the range of a signed char, so the expected value needs
             // the same cast as the one used to fill the file.
             EXPECT_EQ(c[0], static_cast<char>(30000 % 251));
         }},
        {"a seek from the end by -10 is the length less 10, in every mode",
         [&] {
             File inner;
             ASSERT_TRUE(inner.Open(path, File::modeReadWrite));
             clsBufferedFile file(&inner, 16);
             // 40000 - 10 = 39990. The seek is repeated after a read and after a write because the
             // logical end and position must come out the same whatever the buffer holds at that
             // moment.
             EXPECT_EQ(file.Seek(-10, File::end), 39990u);  // no mode yet
             char c = 0;
             ASSERT_EQ(file.Read(&c, 1), 1u);
             EXPECT_EQ(c, static_cast<char>(39990 % 251));
             EXPECT_EQ(file.Seek(-10, File::end), 39990u);  // reading
             EXPECT_EQ(file.GetPosition(), 39990u);
             // This write targets offset 39990 of the shared plain.bin, so a case placed after
             // this one must not expect the pattern's byte there. The next case starts at 39995
             // for its checks.
             file.Write("Z", 1);
             EXPECT_EQ(file.Seek(-10, File::end), 39990u);  // writing
         }},
        {"reading past the end gives what was there and ends the data",
         [&] {
             File inner;
             ASSERT_TRUE(inner.Open(path, File::modeRead));
             clsBufferedFile file(&inner, 32);
             // Five bytes are left, 39995 to 39999, so a request for 20 returns 5 and the last one
             // lands in c[4].
             file.Seek(39995, File::begin);
             char c[20];
             EXPECT_TRUE(file.HasMoreData());
             EXPECT_EQ(file.Read(c, 20), 5u);
             EXPECT_EQ(c[4], static_cast<char>(39999 % 251));
             EXPECT_FALSE(file.HasMoreData());
             EXPECT_EQ(file.Read(c, 1), 0u);
         }},
        {"a write followed by a read writes the pending bytes out first",
         [&] {
             // Works on a copy, since the other cases compare plain.bin with the pattern.
             const std::string copy = WriteBytes("copy.bin", bytes);
             CountingFile inner;
             ASSERT_TRUE(inner.Open(copy, File::modeReadWrite));
             clsBufferedFile file(&inner, 16);
             file.Write("ABCD", 4);
             // Four bytes written over the start leave the length at 40000, whether they are still
             // pending or already on disk.
             EXPECT_EQ(std::filesystem::file_size(copy), 40000u);
             file.Seek(0, File::begin);
             char c[6] = {};
             ASSERT_EQ(file.Read(c, 6), 6u);
             // The last two bytes are the pattern's own at offsets 4 and 5, so the write replaced
             // four bytes and no more.
             EXPECT_EQ(std::string(c, 6), std::string("ABCD\x04\x05", 6));
             // A separate, unbuffered handle shows that the bytes are in the file itself while the
             // buffered file is still open, not merely served back from its buffer.
             File check;
             ASSERT_TRUE(check.Open(copy, File::modeRead));
             char d[4];
             ASSERT_EQ(check.Read(d, 4), 4u);
             EXPECT_EQ(std::string(d, 4), "ABCD");
         }},
        {"locking and duplication are accepted and do nothing",
         [&] {
             File inner;
             ASSERT_TRUE(inner.Open(path, File::modeRead));
             clsBufferedFile file(&inner, 8);
             EXPECT_NO_THROW(file.LockRange(0, 10));
             EXPECT_NO_THROW(file.UnlockRange(0, 10));
             EXPECT_EQ(file.Duplicate(), nullptr);
             // Set to 1 so that reading the 0 at offset 0 is visible; it also shows that the three
             // calls above left the position alone.
             char c = 1;
             ASSERT_EQ(file.Read(&c, 1), 1u);
             EXPECT_EQ(c, 0);
         }},
        {"attaching nothing leaves no mode and more data; detaching hands the file back",
         [&] {
             File inner;
             ASSERT_TRUE(inner.Open(path, File::modeRead));
             clsBufferedFile file(&inner, 8);
             // Runs the data out first, so that the true after Attach(nullptr) is a reset and not
             // a leftover.
             file.Seek(0, File::end);
             char c;
             file.Read(&c, 1);
             EXPECT_FALSE(file.HasMoreData());
             EXPECT_EQ(file.Detach(), &inner);
             EXPECT_FALSE(file.Attach(nullptr));
             // With no file attached HasMoreData still says true, so a loop must also test what
             // the read returns, as WalkFile does.
             EXPECT_TRUE(file.HasMoreData());
             EXPECT_EQ(file.Read(&c, 1), 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

TEST(DgnFile, ReadsEveryElementToTheEndMarker) {
    Writer w;
    w.Start();
    Look deleted;
    deleted.deleted = true;
    w.Line({0, 0}, {1, 1}, deleted);
    w.Text("x", {0, 0});
    w.End();
    w.Line({5, 5}, {6, 6});  // after the end marker: never read
    clsDGNFile file;
    // A failed Open leaves the object usable: the same one opens a real file two lines on.
    EXPECT_FALSE(file.Open(TestPath("missing.dgn")));
    EXPECT_FALSE(file.Open(platform::testing::testHome().string()));  // a folder
    ASSERT_TRUE(file.Open(w.Save(TestPath("small.dgn"))));
    std::vector<std::uint8_t> body(dgn::INITIAL_BODY_SIZE);
    Walk walk = WalkFile(file, body);
    EXPECT_TRUE(walk.ended);
    // Start gives the 9 and the 8. The deleted line is there as type 3: the reader passes deleted
    // elements on, and skipping them is left to the caller.
    EXPECT_EQ(walk.types, (std::vector<int>{9, 8, 3, 17, 127}));
    EXPECT_EQ(body.size(), dgn::INITIAL_BODY_SIZE);  // nothing needed more

    // The end marker's complex and deleted bits are cleared, and it has no body.
    file.Rewind();
    std::uint8_t header[dgn::HEADER_SIZE];
    // Starts at 99 so that the 0 below can come only from ReadElement.
    std::uint32_t length = 99;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(file.ReadElement(header, body, length));
    // The top bit of each byte is the flag: 0xFFFF without both is 0x7F7F, which leaves type 127.
    EXPECT_EQ(dgn::GetWord(header), 0x7F7F);
    EXPECT_EQ(length, 0u);

    // Rewound after a whole walk, it reads the same again.
    file.Rewind();
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(WalkFile(file, body).types, walk.types);
    file.Close();
    EXPECT_FALSE(file.ReadElement(header, body, length));
}

TEST(DgnFile, ABodyLongerThanTheBufferGrowsIt) {
    Writer w;
    w.Start();
    std::vector<dgnfixture::Point> points;
    for (int i = 0; i < 1000; ++i) points.push_back({double(i), double(-i)});
    w.Vertices(dgn::LINE_STRING, points);  // 8010 bytes of body
    w.Line({0, 0}, {1, 1});
    w.End();
    clsDGNFile file;
    ASSERT_TRUE(file.Open(w.Save(TestPath("long.dgn"))));
    std::vector<std::uint8_t> body(dgn::INITIAL_BODY_SIZE);
    std::uint8_t header[dgn::HEADER_SIZE];
    std::uint32_t length = 0;
    // Two elements from Start, then the line string.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(file.ReadElement(header, body, length));
    // 8 bytes ahead of the data, 2 for the vertex count and 8 for each of the 1000 vertices make
    // 8010.
    EXPECT_EQ(length, 8 + 2 + 8000u);
    EXPECT_EQ(body.size(), length);
    std::vector<dgn::Vertex> v;
    ASSERT_TRUE(dgn::ReadVertices(dgn::clsElementView(header, body.data(), length), v));
    ASSERT_EQ(v.size(), 1000u);
    EXPECT_EQ(v[999].y, -999);
    ASSERT_TRUE(file.ReadElement(header, body, length));  // a short one after: never shrunk
    EXPECT_EQ(body.size(), 8010u);
    // 8 bytes ahead of the data and two points of 8 bytes each. The other 7986 bytes of body are
    // left from the line string, so a caller has to go by length.
    EXPECT_EQ(length, 24u);
}

TEST(DgnFile, WalksAFileGdalWrote) {
    const std::filesystem::path seed = "/usr/share/gdal/seed_2d.dgn";
    if (!std::filesystem::exists(seed) || std::system("command -v ogr2ogr >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ogr2ogr or its 2D seed is missing";
    // One line, one polygon and one point with text, which must come out as one line string, one
    // shape and one text element.
    const std::string json = WriteBytes(
        "gdal.geojson",
        R"({"type":"FeatureCollection","features":[)"
        R"({"type":"Feature","properties":{"Level":3},"geometry":{"type":"LineString","coordinates":[[1,2],[3,4],[5,7]]}},)"
        R"({"type":"Feature","properties":{"Level":5},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,0]]]}},)"
        R"({"type":"Feature","properties":{"Text":"hi"},"geometry":{"type":"Point","coordinates":[2,2]}}]})");
    const std::string out = TestPath("gdal.dgn");
    // Removes the result of an earlier run, so the file read below is the one this command makes.
    std::filesystem::remove(out);
    const std::string command = "ogr2ogr -f DGN -dsco SEED=" + seed.string() + " '" + out + "' '" + json + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    clsDGNFile file;
    ASSERT_TRUE(file.Open(out));
    std::vector<std::uint8_t> body(dgn::INITIAL_BODY_SIZE);
    const Walk walk = WalkFile(file, body);
    EXPECT_TRUE(walk.ended);
    // The two header elements and three features.
    ASSERT_GE(walk.types.size(), 5u);
    EXPECT_EQ(walk.types[0], dgn::DESIGN_FILE);
    EXPECT_EQ(walk.types[1], dgn::DIGITISER_SETUP);
    const auto count = [&](int type) { return std::count(walk.types.begin(), walk.types.end(), type); };
    EXPECT_EQ(count(dgn::LINE_STRING), 1);
    EXPECT_EQ(count(dgn::SHAPE), 1);
    EXPECT_EQ(count(dgn::TEXT), 1);
    EXPECT_GE(walk.linkages, 3u);  // OGR gives each feature a user-data linkage
}

TEST(DgnFile, DamagedFilesNeverReadOutside) {
    Writer start;
    start.Start();
    const Bytes good = start.Contents();
    // Puts the tail behind two whole elements, with no end marker. A case that expects 2 elements
    // therefore says the tail was refused, and one that expects 3 says it was read.
    const auto with = [&](const Bytes& tail) {
        Bytes b = good;
        dgnfixture::Append(b, tail);
        return b;
    };
    // The count of 5 words gives an element of 4 + 10 = 14 bytes, shorter than a header; 12 words
    // make 28. All 28 bytes are present, so the count alone is the reason to refuse it.
    const Bytes fewerThanTwelve = {0x00, 0x03, 0x05, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    Bytes pastTheFile = {0x00, 0x03, 0xFF, 0x7F};  // 65535 words to follow
    // Padded to 64 bytes so that the header is whole and the body is what falls short.
    pastTheFile.resize(64, 1);
    // A line whose second linkage claims more than the element holds.
    Writer linked;
    Look look;
    look.linkages = {dgnfixture::AssociationLinkage(1), dgnfixture::FrammeLinkage(2)};
    linked.Line({0, 0}, {1, 1}, look);
    Bytes linkagePast = linked.Contents();
    // The second linkage takes the last 8 bytes, and its first byte counts the words after its
    // opening one. 0x7F claims 254 bytes where 6 remain, so the walk keeps the first linkage and
    // stops: one is expected.
    linkagePast[linkagePast.size() - 8] = 0x7F;
    // A line whose attribute index points beyond its body.
    Bytes indexBeyond = linked.Contents();
    // Offset 30 counts from the start of the element, which is the start of these bytes because
    // linked was written without Start. The element is still read; it just yields no linkages.
    dgn::PutWord(indexBeyond.data() + 30, 4000);
    // Level names that count more entries than the element holds.
    Writer names;
    names.LevelNames({{1, "One"}, {2, "Two"}}, 200);
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t elements;  // read before the walk stops
        std::size_t linkages, levelNames;
        bool ended;
    };
    // A fault in an element's framing ends the walk before that element is counted, while one
    // inside its body costs only the linkages or names behind it.
    const Case cases[] = {
        {"empty", {}, 0, 0, 0, false},
        {"a short header", Bytes(good.begin(), good.begin() + 20), 0, 0, 0, false},
        {"a body cut short", Bytes(good.begin(), good.begin() + 1000), 0, 0, 0, false},
        {"words to follow below 12", with(fewerThanTwelve), 2, 0, 0, false},
        {"words to follow past the file", with(pastTheFile), 2, 0, 0, false},
        {"a header after the last element cut short", with({0x00, 0x03, 0x0E}), 2, 0, 0, false},
        {"a linkage past its element", with(linkagePast), 3, 1, 0, false},
        {"an attribute index beyond the body", with(indexBeyond), 3, 0, 0, false},
        {"a level-name count beyond the body", with(names.Contents()), 3, 0, 2, false},
        {"an end marker with no whole header after it", with({0xFF, 0xFF}), 3, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteBytes("damaged.dgn", std::string(c.bytes.begin(), c.bytes.end()));
        clsDGNFile file;
        // Opening succeeds even for the empty file; damage shows up only when elements are read.
        ASSERT_TRUE(file.Open(path));
        std::vector<std::uint8_t> body(dgn::INITIAL_BODY_SIZE);
        std::uint8_t header[dgn::HEADER_SIZE];
        std::uint32_t length = 0;
        std::size_t elements = 0, linkages = 0, levelNames = 0;
        bool ended = false;
        while (file.HasMoreData() && file.ReadElement(header, body, length)) {
            // Counted before the marker is tested for, so the end marker is one of the 3 in the
            // last case.
            ++elements;
            // Only the element's own bytes: a copy of exactly its length, so ASan sees any
            // read past it.
            const std::vector<std::uint8_t> exact(body.begin(), body.begin() + length);
            const dgn::clsElementView e(header, exact.data(), length);
            // The marker has length 0 and exact is then empty, so the loop ends before anything
            // looks into the body.
            if (e.Type() == dgn::END_OF_DESIGN) {
                ended = true;
                break;
            }
            linkages += dgn::WalkLinkages(e).size();
            if (e.Type() == dgn::APPLICATION) levelNames += dgn::ReadLevelNames(e).size();
        }
        EXPECT_EQ(elements, c.elements);
        EXPECT_EQ(linkages, c.linkages);
        EXPECT_EQ(levelNames, c.levelNames);
        EXPECT_EQ(ended, c.ended);
    }
}
